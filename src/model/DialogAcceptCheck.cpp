#include "model/DialogAcceptCheck.h"

#include "model/CharacterGraphics.h"
#include "platform/AppText.h"

#include <algorithm>

namespace orvik {

std::string DialogProposalNote()
{
    return AppMessageText("W polach rozmiaru jest teraz najwiekszy rozmiar, ktory sie miesci.");
}

std::optional<TUnitSize> ProposeFittingSize(int AColumns, int ARows, const std::function<bool(int, int)>& AFits,
                                            TUnitSize AKeep)
{
    const int keepColumns = std::max(AKeep.Columns, 1);
    const int keepRows = std::max(AKeep.Rows, 1);
    // Every size the search tries lies between what is kept and what was typed.
    if (!AFits || AColumns < keepColumns || ARows < keepRows) return std::nullopt;
    for (int rows = ARows - 1; rows >= keepRows; --rows)
        if (AFits(AColumns, rows)) return TUnitSize{AColumns, rows};
    for (int columns = AColumns - 1; columns >= keepColumns; --columns) {
        if (!AFits(columns, keepRows)) continue;
        for (int rows = ARows; rows > keepRows; --rows)
            if (AFits(columns, rows)) return TUnitSize{columns, rows};
        return TUnitSize{columns, keepRows};
    }
    return std::nullopt;
}

namespace {

// The most of [ALow, AHigh] that AFits takes, AFits(ALow) known true and AFits taking every value
// below one it takes: halving, so a count that stages a picture runs a few times, not once a row.
int MostThatFits(int ALow, int AHigh, const std::function<bool(int)>& AFits)
{
    while (ALow < AHigh) {
        const int middle = ALow + (AHigh - ALow + 1) / 2;
        if (AFits(middle)) ALow = middle;
        else AHigh = middle - 1;
    }
    return ALow;
}

// ProposeFittingSize for an AFits that takes every size below one it takes.
std::optional<TUnitSize> ProposeGrowingSize(int AColumns, int ARows, const std::function<bool(int, int)>& AFits,
                                            TUnitSize AKeep)
{
    const int keepColumns = std::max(AKeep.Columns, 1);
    const int keepRows = std::max(AKeep.Rows, 1);
    if (AColumns < keepColumns || ARows < keepRows) return std::nullopt;
    if (ARows > keepRows && AFits(AColumns, keepRows))
        return TUnitSize{AColumns,
                         MostThatFits(keepRows, ARows - 1, [&](int ARowsTried) { return AFits(AColumns, ARowsTried); })};
    if (AColumns == keepColumns || !AFits(keepColumns, keepRows)) return std::nullopt;
    const int columns =
        MostThatFits(keepColumns, AColumns - 1, [&](int AColumnsTried) { return AFits(AColumnsTried, keepRows); });
    return TUnitSize{columns, MostThatFits(keepRows, ARows, [&](int ARowsTried) { return AFits(columns, ARowsTried); })};
}

} // namespace

std::optional<TUnitSize> ProposePictureSize(TAtariGraphicsMode AMode, int AWidth, int AHeight,
                                            const std::function<bool(int, int)>& AFits, TUnitSize AKeep)
{
    if (!AFits) return std::nullopt;
    const bool characters = GetAtariGraphicsModeInfo(AMode).CharacterMode;
    const int cellWidth = characters ? CharacterCellWidth(AMode) : 1;
    const int cellHeight = characters ? CharacterCellHeight(AMode) : 1;
    const int columns = std::max(AWidth / cellWidth, 1);
    const int rows = std::max(AHeight / cellHeight, 1);
    // A part cell of the picture there is kept whole.
    const TUnitSize keep{(std::max(AKeep.Columns, 1) + cellWidth - 1) / cellWidth,
                         (std::max(AKeep.Rows, 1) + cellHeight - 1) / cellHeight};
    const auto fits = [&](int AColumns, int ARows) { return AFits(AColumns * cellWidth, ARows * cellHeight); };
    // Taken down to whole cells, the size typed may fit as it is.
    if ((columns * cellWidth != AWidth || rows * cellHeight != AHeight) && columns >= keep.Columns &&
        rows >= keep.Rows && fits(columns, rows))
        return TUnitSize{columns * cellWidth, rows * cellHeight};
    const std::optional<TUnitSize> cells = ProposeGrowingSize(columns, rows, fits, keep);
    if (!cells) return std::nullopt;
    return TUnitSize{cells->Columns * cellWidth, cells->Rows * cellHeight};
}

} // namespace orvik
