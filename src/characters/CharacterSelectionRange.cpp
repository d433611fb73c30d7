/*
 * Arranges a set of chosen characters as a rectangle of cells, either packed together or in their
 * source positions with holes between. Build is the way in: it validates, sorts, works out a place
 * for each character, then fills the full cell grid and a list of the occupied cells. The
 * accessors read those two and change nothing. GetCell and GetOccupiedCell throw outside their
 * bounds, whereas HasCell answers false.
 */
#include "characters/CharacterSelectionRange.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>

namespace orvik {

std::unique_ptr<TCharacterSelectionRange> TCharacterSelectionRange::Build(
    int ACharacterSetIndex, const TCharacterRangeIndexArray& ACharacterIndices, int ASourceColumns,
    int AActiveCharacterIndex, TCharacterRangeLayoutMode ALayoutMode, bool AAttribute, int ACompactColumns)
{
    if (ACharacterSetIndex < 0)
        throw EArgumentOutOfRangeException(AppMessageText("Indeks zestawu znakow nie moze byc ujemny."));
    if (ASourceColumns <= 0)
        throw EArgumentOutOfRangeException(AppMessageText("Liczba kolumn zrodla musi byc dodatnia."));
    // Sorting a copy makes the result independent of the order of picking and brings duplicates
    // side by side for the check below. Two equal indices would claim the same cell in the
    // position-preserving layout.
    TCharacterRangeIndexArray indices = ACharacterIndices;
    for (int index : indices)
        if (index < 0 || index > 127)
            throw EArgumentOutOfRangeException(AppMessageTextFmt("Indeks znaku poza zakresem: %d.", {index}));
    std::sort(indices.begin(), indices.end());
    const auto twin = std::adjacent_find(indices.begin(), indices.end());
    if (twin != indices.end()) throw EArgumentException(AppMessageTextFmt("Powtorzony indeks znaku: %d.", {*twin}));

    std::unique_ptr<TCharacterSelectionRange> range(new TCharacterSelectionRange());
    range->FLayoutMode = ALayoutMode;
    if (indices.empty()) return range;

    const int count = static_cast<int>(indices.size());
    const auto active = std::find(indices.begin(), indices.end(), AActiveCharacterIndex);
    // An active character outside the selection falls back to the lowest selected one, so the
    // anchor always lies on an occupied cell.
    const int e = active == indices.end() ? 0 : static_cast<int>(active - indices.begin());
    const int activeIndex = indices[static_cast<std::size_t>(e)];
    const auto sourcePosition = [&](int i) { return TPoint{i % ASourceColumns, i / ASourceColumns}; };

    std::vector<TPoint> places;
    if (ALayoutMode == TCharacterRangeLayoutMode::crlmCompact) {
        // Without a requested width the row holds as many as fit the source columns. Five
        // characters with a width of 2 give (5 + 1) / 2 = 3 rows, the last with one empty cell;
        // the third character sits at column 0, row 1.
        const int w = ACompactColumns <= 0 ? std::min(count, ASourceColumns) : std::clamp(ACompactColumns, 1, count);
        range->FWidth = w;
        range->FHeight = (count + w - 1) / w;
        range->FAnchor = {e % w, e / w};
        for (int k = 0; k < count; ++k) places.push_back({k % w, k / w});
    } else {
        // The start values lie outside the possible columns, so the first character replaces both.
        // Characters 1 and 18 at 16 columns span columns 1 to 2 and rows 0 to 1, a 2 by 2 block;
        // with 18 active the anchor is (1, 1).
        int minX = ASourceColumns, minY = indices.front() / ASourceColumns, maxX = -1, maxY = minY;
        for (int i : indices) {
            const TPoint p = sourcePosition(i);
            minX = std::min(minX, p.X);
            maxX = std::max(maxX, p.X);
            minY = std::min(minY, p.Y);
            maxY = std::max(maxY, p.Y);
        }
        range->FWidth = maxX - minX + 1;
        range->FHeight = maxY - minY + 1;
        range->FAnchor = {sourcePosition(activeIndex).X - minX, sourcePosition(activeIndex).Y - minY};
        for (int i : indices) places.push_back({sourcePosition(i).X - minX, sourcePosition(i).Y - minY});
    }

    range->FCells.assign(static_cast<std::size_t>(range->FWidth) * static_cast<std::size_t>(range->FHeight),
                         TCharacterRangeCell::Empty());
    // Places were pushed in the order of the sorted indices, so k pairs the two. The cell also
    // records its position in the source grid, not its place in this range.
    for (int k = 0; k < count; ++k) {
        const int i = indices[static_cast<std::size_t>(k)];
        const TPoint place = places[static_cast<std::size_t>(k)];
        range->FCells[static_cast<std::size_t>(place.Y * range->FWidth + place.X)] =
            TCharacterRangeCell::Create(ACharacterSetIndex, i, AAttribute, sourcePosition(i));
    }
    // Row by row, which in both layouts is ascending character order.
    for (const TCharacterRangeCell& cell : range->FCells)
        if (cell.Occupied) range->FOccupiedCells.push_back(cell);
    return range;
}

const TCharacterRangeCell& TCharacterSelectionRange::GetCell(int AX, int AY) const
{
    if (AX < 0 || AY < 0 || AX >= FWidth || AY >= FHeight)
        throw EArgumentOutOfRangeException(AppMessageTextFmt("Komorka zakresu poza obszarem: %d,%d.", {AX, AY}));
    return FCells[static_cast<std::size_t>(AY * FWidth + AX)];
}

const TCharacterRangeCell& TCharacterSelectionRange::GetOccupiedCell(int AIndex) const
{
    if (AIndex < 0 || AIndex >= OccupiedCount())
        throw EArgumentOutOfRangeException(AppMessageTextFmt("Indeks zajetej komorki poza zakresem: %d.", {AIndex}));
    return FOccupiedCells[static_cast<std::size_t>(AIndex)];
}

bool TCharacterSelectionRange::HasCell(int AX, int AY) const
{
    // The bounds must be tested first, as they guard the index into the cells.
    return AX >= 0 && AY >= 0 && AX < FWidth && AY < FHeight && FCells[static_cast<std::size_t>(AY * FWidth + AX)].Occupied;
}

// Means free of holes, not adjacent in the source: 1 and 18 packed into one row qualify, but in
// their own positions they fill two of four cells.
bool TCharacterSelectionRange::IsRectangular() const
{
    return FWidth > 0 && FHeight > 0 && OccupiedCount() == FWidth * FHeight;
}

} // namespace orvik
