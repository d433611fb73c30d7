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
    const std::optional<TUnitSize> cells = ProposeFittingSize(columns, rows, fits, keep);
    if (!cells) return std::nullopt;
    return TUnitSize{cells->Columns * cellWidth, cells->Rows * cellHeight};
}

} // namespace orvik
