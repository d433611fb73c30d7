#include "model/DialogAcceptCheck.h"

#include "model/CharacterGraphics.h"
#include "platform/AppText.h"

#include <algorithm>

namespace orvik {

std::string DialogProposalNote()
{
    return AppMessageText("W polach rozmiaru jest teraz najwiekszy rozmiar, ktory sie miesci.");
}

std::optional<TUnitSize> ProposeFittingSize(int AColumns, int ARows, const std::function<bool(int, int)>& AFits)
{
    if (!AFits || AColumns < 1 || ARows < 1) return std::nullopt;
    for (int rows = ARows - 1; rows >= 1; --rows)
        if (AFits(AColumns, rows)) return TUnitSize{AColumns, rows};
    for (int columns = AColumns - 1; columns >= 1; --columns) {
        if (!AFits(columns, 1)) continue;
        for (int rows = ARows; rows > 1; --rows)
            if (AFits(columns, rows)) return TUnitSize{columns, rows};
        return TUnitSize{columns, 1};
    }
    return std::nullopt;
}

std::optional<TUnitSize> ProposePictureSize(TAtariGraphicsMode AMode, int AWidth, int AHeight,
                                            const std::function<bool(int, int)>& AFits)
{
    if (!AFits) return std::nullopt;
    const bool characters = GetAtariGraphicsModeInfo(AMode).CharacterMode;
    const int cellWidth = characters ? CharacterCellWidth(AMode) : 1;
    const int cellHeight = characters ? CharacterCellHeight(AMode) : 1;
    const int columns = std::max(AWidth / cellWidth, 1);
    const int rows = std::max(AHeight / cellHeight, 1);
    const auto fits = [&](int AColumns, int ARows) { return AFits(AColumns * cellWidth, ARows * cellHeight); };
    // Taken down to whole cells, the size typed may fit as it is.
    if ((columns * cellWidth != AWidth || rows * cellHeight != AHeight) && fits(columns, rows))
        return TUnitSize{columns * cellWidth, rows * cellHeight};
    const std::optional<TUnitSize> cells = ProposeFittingSize(columns, rows, fits);
    if (!cells) return std::nullopt;
    return TUnitSize{cells->Columns * cellWidth, cells->Rows * cellHeight};
}

} // namespace orvik
