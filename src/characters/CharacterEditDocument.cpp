/*
 * Edits a chosen group of characters on working copies of their tiles and writes them back to the
 * source document on Commit. The selection is laid out as a grid of cells, and canvas coordinates
 * pass through TryLocate to a tile, a row byte and a column in that byte. Area operations split
 * their rectangle with OperationRects, read a piece into a buffer, compute a second buffer and
 * write it back through SetPixel. The original tiles, kept beside the working ones, are the
 * baseline for change counts, Reset and conflict detection. Selection, original tiles and working
 * tiles run in parallel by index and must be replaced together.
 */
#include "characters/CharacterEditDocument.h"

#include "platform/AppText.h"
#include "platform/Format.h"
#include "platform/Rounding.h"

#include <algorithm>

namespace orvik::character_edit_document_cpp {
namespace {

bool IsCharacterMode(TAtariGraphicsMode AMode)
{
    return GetAtariGraphicsModeInfo(AMode).CharacterMode;
}

// Rounds up for a non-negative A and a positive B: 8 over 4 gives 11 / 4 = 2, while 9 over 4 gives
// 12 / 4 = 3.
int CeilDiv(int A, int B)
{
    return (A + B - 1) / B;
}

bool Contains(const TCharacterSelection& ASelection, const TCharacterSelectionItem& AItem)
{
    return std::find(ASelection.begin(), ASelection.end(), AItem) != ASelection.end();
}

// Normalised, then clamped to the canvas.
TRect ClampedRect(const TRect& ARect, int AWidth, int AHeight)
{
    // A rectangle dragged backwards is put in order first: Left 12 and Right -3 on a canvas 8 wide
    // become 0 and 8. One wholly outside collapses onto the edge, so 10..14 becomes 8..8, which
    // callers recognise as empty.
    TRect r;
    r.Left = std::clamp(std::min(ARect.Left, ARect.Right), 0, AWidth);
    r.Right = std::clamp(std::max(ARect.Left, ARect.Right), 0, AWidth);
    r.Top = std::clamp(std::min(ARect.Top, ARect.Bottom), 0, AHeight);
    r.Bottom = std::clamp(std::max(ARect.Top, ARect.Bottom), 0, AHeight);
    return r;
}

// Rectangles that don't meet give a right edge left of the left edge, or a bottom above the top,
// so the caller has to test IsEmpty before using the result.
TRect Intersection(const TRect& A, const TRect& B)
{
    return {std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
            std::min(A.Bottom, B.Bottom)};
}

// Both rectangles must have an area. An empty one at the origin would still stretch the result to
// 0,0, which is why ChangedRectComparedTo starts from its first changed cell.
TRect Union(const TRect& A, const TRect& B)
{
    return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
            std::max(A.Bottom, B.Bottom)};
}

} // namespace
} // namespace orvik::character_edit_document_cpp

namespace orvik {

namespace cedoc = character_edit_document_cpp;

// An absent coverage array means a fully covered block. With a coverage array that is too short,
// the pixels past its end count as not covered instead of being read out of bounds.
bool TCharacterPixelBlock::Covers(int AX, int AY) const
{
    if (AX < 0 || AY < 0 || AX >= Width || AY >= Height) return false;
    if (CoverageBits.empty()) return true;
    const std::size_t index = static_cast<std::size_t>(AX) + static_cast<std::size_t>(AY) * static_cast<std::size_t>(Width);
    return index < CoverageBits.size() && CoverageBits[index] != 0;
}

// The arguments are checked before the source is touched, and a failure raises. The source has to
// outlive the session, because conflict checks, Reconfigure and Commit go back to it.
TCharacterEditDocument::TCharacterEditDocument(TCharacterDocument* ASource, TAtariGraphicsMode AGraphicsMode,
                                               const TCharacterSelection& ASelection, int AColumns)
{
    if (ASource == nullptr) throw EArgumentNilException(AppMessageText("Brak zrodlowego dokumentu znakowego."));
    if (ASelection.empty()) throw EArgumentException(AppMessageText("Nalezy wybrac co najmniej jeden znak."));
    if (AColumns < 1) throw EArgumentOutOfRangeException(AppMessageText("Liczba kolumn musi byc wieksza od zera."));
    if (!cedoc::IsCharacterMode(AGraphicsMode))
        throw EArgumentException(AppMessageText("Studio Znakow wymaga aktywnego trybu znakowego."));
    // The source must be set before CheckSelection, which asks it for the number of character
    // sets.
    FSource = ASource;
    FSetNumbering = ASource->SetNumbering();
    FGraphicsMode = AGraphicsMode;
    FTileWidth = CharacterCellWidth(AGraphicsMode);
    FTileHeight = CharacterCellHeight(AGraphicsMode);
    CheckSelection(ASelection);
    FSelection = ASelection;
    // The layout is derived from the size of FSelection, so it can be computed only after the
    // selection is stored and known not to be empty.
    ApplyLayout(AColumns);
    // Both copies start equal, so a new session reports no changes. They are pushed in selection
    // order, which keeps the three arrays parallel.
    for (const TCharacterSelectionItem& item : FSelection) {
        const TCharacterTile tile = FSource->GetCharacterSet(item.CharacterSetIndex).TileAt(item.CharacterIndex);
        FOriginalTiles.push_back(tile);
        FWorkingTiles.push_back(tile);
    }
}

// The tile bytes stay as they are and are merely read differently from now on. The cell size has
// to change along with the mode, since the canvas mapping divides by it. Selection and column
// count are kept.
void TCharacterEditDocument::SetGraphicsMode(TAtariGraphicsMode AValue)
{
    if (!cedoc::IsCharacterMode(AValue))
        throw EArgumentException(AppMessageText("Studio Znakow wymaga trybu znakowego."));
    if (AValue == FGraphicsMode) return;
    FGraphicsMode = AValue;
    FTileWidth = CharacterCellWidth(AValue);
    FTileHeight = CharacterCellHeight(AValue);
}

// Raises for an empty selection, an index out of range or a repeated character, and changes
// nothing, so callers run it before they replace their own state.
void TCharacterEditDocument::CheckSelection(const TCharacterSelection& ASelection) const
{
    if (ASelection.empty()) throw EArgumentException(AppMessageText("Nalezy wybrac co najmniej jeden znak."));
    const int setCount = FSource->CharacterSetCount();
    for (std::size_t i = 0; i < ASelection.size(); ++i) {
        const TCharacterSelectionItem& item = ASelection[i];
        if (item.CharacterSetIndex < 0 || item.CharacterSetIndex >= setCount)
            throw EArgumentOutOfRangeException(
                AppMessageTextFmt("Indeks zestawu znakow poza zakresem: %d.", {item.CharacterSetIndex}));
        if (item.CharacterIndex < 0 || item.CharacterIndex >= CharacterSetCapacity)
            throw EArgumentOutOfRangeException(
                AppMessageTextFmt("Indeks znaku poza zakresem: %d.", {item.CharacterIndex}));
        // A character may appear once. Two working copies of the same slot could be edited
        // differently, and Commit would let the later one overwrite the earlier.
        for (std::size_t j = 0; j < i; ++j)
            if (ASelection[j] == item)
                throw EArgumentException(AppMessageTextFmt("Znak #%d z zestawu #%d zostal wybrany wiecej niz raz.",
                                                           {item.CharacterIndex, item.CharacterSetIndex}));
    }
}

// Needs a non-empty selection, otherwise the column count would be 0 and the division would fail.
// Five characters with 8 columns asked for give 5 columns and 1 row; with 3 columns they give 3
// columns and 2 rows, leaving the last grid cell without a character.
void TCharacterEditDocument::ApplyLayout(int AColumns)
{
    const int count = SelectionCount();
    FColumns = std::min(AColumns, count);
    FRows = cedoc::CeilDiv(count, FColumns);
}

// Changes the selection or its order without losing edits to characters that stay. Returns how
// many edited characters left the selection, whose unsaved changes are thereby gone.
int TCharacterEditDocument::Reconfigure(const TCharacterSelection& ASelection, int AColumns)
{
    CheckSelection(ASelection);
    if (AColumns <= 0) throw EArgumentOutOfRangeException(AppMessageText("Liczba kolumn musi byc wieksza od zera."));
    int dropped = 0;
    // Counted against the old selection and tiles, so this has to come before they are replaced
    // below.
    for (int i = 0; i < SelectionCount(); ++i)
        if (IsItemChanged(i) && !cedoc::Contains(ASelection, FSelection[static_cast<std::size_t>(i)])) ++dropped;

    // The new arrays are built aside, so an exception while reading the source leaves the session
    // as it was.
    TCharacterTileArray originals, workings;
    for (const TCharacterSelectionItem& item : ASelection) {
        const auto it = std::find(FSelection.begin(), FSelection.end(), item);
        // A kept character brings its original as well as its working tile. Taking the original
        // afresh from the source would hide a change made there meanwhile from the conflict check.
        if (it != FSelection.end()) {
            const auto k = static_cast<std::size_t>(it - FSelection.begin());
            originals.push_back(FOriginalTiles[k]);
            workings.push_back(FWorkingTiles[k]);
        } else {
            const TCharacterTile tile = FSource->GetCharacterSet(item.CharacterSetIndex).TileAt(item.CharacterIndex);
            originals.push_back(tile);
            workings.push_back(tile);
        }
    }
    FSelection = ASelection;
    FOriginalTiles = std::move(originals);
    FWorkingTiles = std::move(workings);
    ApplyLayout(AColumns);
    return dropped;
}

void TCharacterEditDocument::CheckItemIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex >= SelectionCount())
        throw EArgumentOutOfRangeException(AppMessageTextFmt("Indeks znaku sesji poza zakresem: %d.", {AIndex}));
}

TCharacterSelectionItem TCharacterEditDocument::GetSelectionItem(int AIndex) const
{
    CheckItemIndex(AIndex);
    return FSelection[static_cast<std::size_t>(AIndex)];
}

TCharacterTile TCharacterEditDocument::GetTile(int AIndex) const
{
    CheckItemIndex(AIndex);
    return FWorkingTiles[static_cast<std::size_t>(AIndex)];
}

void TCharacterEditDocument::SetTile(int AIndex, const TCharacterTile& AValue)
{
    CheckItemIndex(AIndex);
    FWorkingTiles[static_cast<std::size_t>(AIndex)] = AValue;
}

// Compares contents, so a tile edited and then drawn back to its original state counts as
// unchanged.
bool TCharacterEditDocument::IsItemChanged(int AIndex) const
{
    CheckItemIndex(AIndex);
    const auto i = static_cast<std::size_t>(AIndex);
    return !FWorkingTiles[i].Equals(FOriginalTiles[i]);
}

// Answers false outside the canvas and in grid cells past the last character. With 8 x 8 cells, 3
// columns and 5 characters, pixel 9,10 gives item 1 + 1 * 3 = 4, row 2, column 1; pixel 17,10
// gives item 2 + 3 = 5, which does not exist. In the second case the location has been filled in
// already, so it must not be used without looking at the result.
bool TCharacterEditDocument::TryLocate(int AX, int AY, TPixelLocation& ALocation) const
{
    if (AX < 0 || AY < 0 || AX >= CanvasWidth() || AY >= CanvasHeight()) return false;
    ALocation.Item = AX / FTileWidth + (AY / FTileHeight) * FColumns;
    ALocation.Row = AY % FTileHeight;
    ALocation.Column = AX % FTileWidth;
    return ALocation.Item < SelectionCount();
}

// The raising form of TryLocate, with separate messages for a position off the canvas and for a
// grid cell that holds no character.
TCharacterEditDocument::TPixelLocation TCharacterEditDocument::Locate(int AX, int AY) const
{
    if (AX < 0 || AY < 0 || AX >= CanvasWidth() || AY >= CanvasHeight())
        throw EArgumentOutOfRangeException(AppMessageTextFmt("Piksel Studia Znakow poza zakresem: %d,%d.", {AX, AY}));
    TPixelLocation location;
    if (!TryLocate(AX, AY, location))
        throw EArgumentOutOfRangeException(AppMessageTextFmt("Pozycja %d,%d nie wskazuje wybranego znaku.", {AX, AY}));
    return location;
}

// Raises for a pixel without a character, so loops over a whole rectangle ask IsPixelMapped first.
std::uint8_t TCharacterEditDocument::PixelAt(int AX, int AY) const
{
    const TPixelLocation at = Locate(AX, AY);
    const std::uint8_t rowByte = FWorkingTiles[static_cast<std::size_t>(at.Item)].Data[static_cast<std::size_t>(at.Row)];
    return CharacterPixelFromByte(FGraphicsMode, rowByte, at.Column);
}

bool TCharacterEditDocument::IsPixelMapped(int AX, int AY) const
{
    TPixelLocation location;
    return TryLocate(AX, AY, location);
}

// Judges the low byte of the value, the same byte that SetPixel goes on to store.
void TCharacterEditDocument::CheckValue(int AValue) const
{
    if (static_cast<std::uint8_t>(AValue) > CharacterMaxPixelValue(FGraphicsMode))
        throw EArgumentOutOfRangeException(
            AppMessageTextFmt("Indeks piksela %d jest nieprawidlowy dla aktywnego trybu.",
                              {static_cast<int>(static_cast<std::uint8_t>(AValue))}));
}

void TCharacterEditDocument::SetPixel(int AX, int AY, int AValue)
{
    CheckValue(AValue);
    const TPixelLocation at = Locate(AX, AY);
    // A reference into the working tile: the assignment below changes the tile itself.
    std::uint8_t& rowByte = FWorkingTiles[static_cast<std::size_t>(at.Item)].Data[static_cast<std::size_t>(at.Row)];
    // The bits of the largest pixel value at this column mark the whole field of the pixel.
    // Clearing them first keeps bits of the old value from mixing with the new one, while the
    // neighbouring pixels in the byte survive.
    const std::uint8_t mask = CharacterPixelBits(FGraphicsMode, at.Column, CharacterMaxPixelValue(FGraphicsMode));
    rowByte = static_cast<std::uint8_t>((rowByte & ~mask) |
                                        CharacterPixelBits(FGraphicsMode, at.Column, static_cast<std::uint8_t>(AValue)));
}

// Right and bottom are exclusive. With 3 columns and 8 x 8 cells, item 4 lies in column 1, row 1
// and gives 8,8,16,16. Relies on FColumns being at least 1.
TRect TCharacterEditDocument::CellRect(int AItem) const
{
    const int col = AItem % FColumns;
    const int row = AItem / FColumns;
    return {col * FTileWidth, row * FTileHeight, (col + 1) * FTileWidth, (row + 1) * FTileHeight};
}

// Decides what an area operation treats as one picture. For the whole block it is the clamped
// rectangle in one piece; otherwise it is one piece per character touched, each handled on its
// own. With 8 x 8 cells side by side, 6,0,10,8 becomes 6,0,8,8 and 8,0,10,8. An empty area gives
// no pieces, so the operations then do nothing.
std::vector<TRect> TCharacterEditDocument::OperationRects(const TRect& ARect, TCharacterEditScope AScope) const
{
    const TRect clamped = cedoc::ClampedRect(ARect, CanvasWidth(), CanvasHeight());
    std::vector<TRect> rects;
    if (clamped.IsEmpty()) return rects;
    if (AScope == TCharacterEditScope::cesWholeBlock) {
        rects.push_back(clamped);
        return rects;
    }
    // Going through characters and not grid cells leaves out the unused cells at the end of the
    // last row.
    for (int n = 0; n < SelectionCount(); ++n) {
        const TRect piece = cedoc::Intersection(CellRect(n), clamped);
        if (!piece.IsEmpty()) rects.push_back(piece);
    }
    return rects;
}

// Row by row, with the width of the rectangle as the stride, which is the layout the index
// arithmetic of the operations expects. Pixels without a character stay 0. The rectangle must
// already be normalised, because its width and height size the buffer.
std::vector<std::uint8_t> TCharacterEditDocument::ReadBuffer(const TRect& ARect) const
{
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(ARect.Width()) * static_cast<std::size_t>(ARect.Height()));
    std::size_t k = 0;
    for (int y = ARect.Top; y < ARect.Bottom; ++y)
        for (int x = ARect.Left; x < ARect.Right; ++x, ++k)
            if (IsPixelMapped(x, y)) buffer[k] = PixelAt(x, y);
    return buffer;
}

// Takes a buffer laid out as ReadBuffer makes it, for the same rectangle. Values that land where
// there is no character are dropped, but k still advances so that later pixels stay aligned.
void TCharacterEditDocument::WriteBuffer(const TRect& ARect, const std::vector<std::uint8_t>& ABuffer)
{
    std::size_t k = 0;
    for (int y = ARect.Top; y < ARect.Bottom; ++y)
        for (int x = ARect.Left; x < ARect.Right; ++x, ++k)
            if (IsPixelMapped(x, y)) SetPixel(x, y, ABuffer[k]);
}

void TCharacterEditDocument::FillRect(const TRect& ARect, int AValue, TCharacterEditScope AScope)
{
    // Checked before the rectangle is split, so a bad value raises even when the area is empty.
    CheckValue(AValue);
    for (const TRect& r : OperationRects(ARect, AScope))
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (IsPixelMapped(x, y)) SetPixel(x, y, AValue);
}

void TCharacterEditDocument::ClearRect(const TRect& ARect, TCharacterEditScope AScope)
{
    FillRect(ARect, 0, AScope);
}

// Each piece is turned over within its own bounds: in a piece 8 wide, column 0 takes column 7 and
// column 1 takes column 6. Doing it twice restores the picture where the piece lies fully on
// characters.
void TCharacterEditDocument::MirrorRect(const TRect& ARect, bool AHorizontal, TCharacterEditScope AScope)
{
    for (const TRect& r : OperationRects(ARect, AScope)) {
        const int w = r.Width(), h = r.Height();
        // The operation reads from this copy and writes into a second buffer, so pixels already
        // moved are not picked up again.
        const std::vector<std::uint8_t> src = ReadBuffer(r);
        std::vector<std::uint8_t> dst(src.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                dst[static_cast<std::size_t>(y * w + x)] =
                    AHorizontal ? src[static_cast<std::size_t>(y * w + (w - 1 - x))]
                                : src[static_cast<std::size_t>((h - 1 - y) * w + x)];
        WriteBuffer(r, dst);
    }
}

// Pixels pushed out on one side come back on the other. Each target looks up its source: with a
// width of 8 and ADx of 3, column 1 takes 1 - 3 = -2, which wraps to 6. A plain remainder would
// stay negative and index before the buffer.
void TCharacterEditDocument::RollRect(const TRect& ARect, int ADx, int ADy, TCharacterEditScope AScope)
{
    for (const TRect& r : OperationRects(ARect, AScope)) {
        const int w = r.Width(), h = r.Height();
        const std::vector<std::uint8_t> src = ReadBuffer(r);
        std::vector<std::uint8_t> dst(src.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                dst[static_cast<std::size_t>(y * w + x)] =
                    src[static_cast<std::size_t>(PositiveModulo(std::int64_t{y} - ADy, h) * w + PositiveModulo(std::int64_t{x} - ADx, w))];
        WriteBuffer(r, dst);
    }
}

// Like RollRect, but without wrapping: what leaves the piece is lost and the freed pixels become
// 0. With ADx of 2, column 5 takes column 3, while columns 0 and 1 have no source and keep the
// zero of the new buffer.
void TCharacterEditDocument::ShiftRect(const TRect& ARect, int ADx, int ADy, TCharacterEditScope AScope)
{
    for (const TRect& r : OperationRects(ARect, AScope)) {
        const int w = r.Width(), h = r.Height();
        const std::vector<std::uint8_t> src = ReadBuffer(r);
        std::vector<std::uint8_t> dst(src.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // 64 bits: a huge shift must not wrap back into the rectangle.
                const std::int64_t sx = std::int64_t{x} - ADx, sy = std::int64_t{y} - ADy;
                if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                    dst[static_cast<std::size_t>(y * w + x)] = src[static_cast<std::size_t>(sy * w + sx)];
            }
        WriteBuffer(r, dst);
    }
}

void TCharacterEditDocument::RotateRect(const TRect& ARect, bool AClockwise, TCharacterEditScope AScope)
{
    for (const TRect& r : OperationRects(ARect, AScope)) {
        const int w = r.Width(), h = r.Height();
        // The result goes back into the same rectangle, which a quarter turn fits only when width
        // and height are equal.
        if (w != h) throw EArgumentException(AppMessageText("Obrot o 90 stopni wymaga kwadratowego zakresu pikseli."));
        const std::vector<std::uint8_t> src = ReadBuffer(r);
        std::vector<std::uint8_t> dst(src.size());
        // Clockwise, the target at column x, row y takes column y, row h - 1 - x. In a 3 x 3 piece
        // the top left pixel thus lands at the top right; the other way round it lands at the
        // bottom left.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                dst[static_cast<std::size_t>(y * w + x)] =
                    AClockwise ? src[static_cast<std::size_t>((h - 1 - x) * w + y)]
                               : src[static_cast<std::size_t>(x * w + (w - 1 - y))];
        WriteBuffer(r, dst);
    }
}

// Exchanges two values and leaves others alone. It can work in place without a buffer, because
// each pixel is visited once and a swapped value is not met again.
void TCharacterEditDocument::SwapColors(const TRect& ARect, int AFirst, int ASecond, TCharacterEditScope AScope)
{
    const std::uint8_t maxValue = CharacterMaxPixelValue(FGraphicsMode);
    const auto first = static_cast<std::uint8_t>(AFirst), second = static_cast<std::uint8_t>(ASecond);
    if (first > maxValue || second > maxValue)
        throw EArgumentOutOfRangeException(AppMessageText("Kolor zamiany jest poza zakresem aktywnego trybu."));
    if (first == second) return;
    for (const TRect& r : OperationRects(ARect, AScope))
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) {
                if (!IsPixelMapped(x, y)) continue;
                const std::uint8_t v = PixelAt(x, y);
                if (v == first) SetPixel(x, y, second);
                else if (v == second) SetPixel(x, y, first);
            }
}

// Finds the bounding box of the non-zero pixels and moves it to the middle of the piece, with 0
// around it.
void TCharacterEditDocument::CenterRect(const TRect& ARect, TCharacterEditScope AScope)
{
    for (const TRect& r : OperationRects(ARect, AScope)) {
        const int w = r.Width(), h = r.Height();
        const std::vector<std::uint8_t> src = ReadBuffer(r);
        // The starting values lie outside the piece on the opposite sides, so the first non-zero
        // pixel sets all four. If maxX is still -1 afterwards, the piece is blank and is left
        // alone.
        int minX = w, minY = h, maxX = -1, maxY = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (src[static_cast<std::size_t>(y * w + x)] != 0) {
                    minX = std::min(minX, x);
                    minY = std::min(minY, y);
                    maxX = std::max(maxX, x);
                    maxY = std::max(maxY, y);
                }
        if (maxX < 0) continue;
        // An odd remainder goes to the right and the bottom: a box 3 wide in a piece 8 wide starts
        // at column (8 - 3) / 2 = 2, leaving 2 free columns before it and 3 after.
        const int ox = (w - (maxX - minX + 1)) / 2;
        const int oy = (h - (maxY - minY + 1)) / 2;
        std::vector<std::uint8_t> dst(src.size());
        for (int by = minY; by <= maxY; ++by)
            for (int bx = minX; bx <= maxX; ++bx)
                dst[static_cast<std::size_t>((oy + by - minY) * w + (ox + bx - minX))] =
                    src[static_cast<std::size_t>(by * w + bx)];
        WriteBuffer(r, dst);
    }
}

// Moves the drawing to the top left corner of the piece; the size of the piece does not change. If
// the first used column is 2 and the first used row is 1, the pixel at 2,1 goes to 0,0 and the
// vacated right and bottom edges become 0.
void TCharacterEditDocument::TrimRect(const TRect& ARect, TCharacterEditScope AScope)
{
    for (const TRect& r : OperationRects(ARect, AScope)) {
        const int w = r.Width(), h = r.Height();
        const std::vector<std::uint8_t> src = ReadBuffer(r);
        int minX = w, minY = h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (src[static_cast<std::size_t>(y * w + x)] != 0) {
                    minX = std::min(minX, x);
                    minY = std::min(minY, y);
                }
        if (minX == w) continue;
        std::vector<std::uint8_t> dst(src.size());
        for (int y = 0; y + minY < h; ++y)
            for (int x = 0; x + minX < w; ++x)
                dst[static_cast<std::size_t>(y * w + x)] = src[static_cast<std::size_t>((y + minY) * w + x + minX)];
        WriteBuffer(r, dst);
    }
}

// Colours the empty pixels that touch a drawn one, diagonals included. A lone pixel inside a piece
// gets 8 outline pixels, one in the corner gets 3. Value 0 would draw background on background, so
// it ends early.
void TCharacterEditDocument::OutlineRect(const TRect& ARect, int AValue, TCharacterEditScope AScope)
{
    if (static_cast<std::uint8_t>(AValue) > CharacterMaxPixelValue(FGraphicsMode))
        throw EArgumentOutOfRangeException(AppMessageText("Kolor konturu jest poza zakresem aktywnego trybu."));
    if (static_cast<std::uint8_t>(AValue) == 0) return;
    for (const TRect& r : OperationRects(ARect, AScope)) {
        const int w = r.Width(), h = r.Height();
        const std::vector<std::uint8_t> src = ReadBuffer(r);
        std::vector<std::uint8_t> dst = src;
        // Neighbours are looked up in the unchanged source. Reading from dst would make fresh
        // outline pixels count as drawn and spread the outline across the piece.
        const auto at = [&](int x, int y) { return src[static_cast<std::size_t>(y * w + x)]; };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (at(x, y) != 0) continue;
                bool touches = false;
                for (int dy = -1; dy <= 1 && !touches; ++dy)
                    for (int dx = -1; dx <= 1 && !touches; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        // Neighbours beyond the piece are ignored, so with a split by character a
                        // drawing does not outline into the next cell.
                        if ((dx != 0 || dy != 0) && nx >= 0 && ny >= 0 && nx < w && ny < h && at(nx, ny) != 0)
                            touches = true;
                    }
                if (touches) dst[static_cast<std::size_t>(y * w + x)] = static_cast<std::uint8_t>(AValue);
            }
        WriteBuffer(r, dst);
    }
}

// Draws a displaced copy in one colour behind the picture. With an offset of 0,0 the shadow would
// be hidden entirely, so nothing is done.
void TCharacterEditDocument::ShadowRect(const TRect& ARect, int AValue, int ADx, int ADy, TCharacterEditScope AScope)
{
    if (static_cast<std::uint8_t>(AValue) > CharacterMaxPixelValue(FGraphicsMode))
        throw EArgumentOutOfRangeException(AppMessageText("Kolor cienia jest poza zakresem aktywnego trybu."));
    if (static_cast<std::uint8_t>(AValue) == 0 || (ADx == 0 && ADy == 0)) return;
    for (const TRect& r : OperationRects(ARect, AScope)) {
        const int w = r.Width(), h = r.Height();
        const std::vector<std::uint8_t> src = ReadBuffer(r);
        std::vector<std::uint8_t> dst = src;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (src[static_cast<std::size_t>(y * w + x)] == 0) continue;
                const std::int64_t tx = std::int64_t{x} + ADx, ty = std::int64_t{y} + ADy;
                // The shadow is cut at the edge of the piece: from column 6 with ADx of 3 it would
                // fall on column 9 of 8. The sum is taken in 64 bits so that a large offset cannot
                // overflow.
                if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
                const auto k = static_cast<std::size_t>(ty * w + tx);
                // Tested against the source, so the shadow fills empty pixels and never covers the
                // drawing.
                if (src[k] == 0) dst[k] = static_cast<std::uint8_t>(AValue);
            }
        WriteBuffer(r, dst);
    }
}

// Copies the clamped area into a block owned by the caller. An area off the canvas gives a block
// without pixels, not null. Grid cells without a character come out as 0.
std::unique_ptr<TCharacterPixelBlock> TCharacterEditDocument::CaptureRect(const TRect& ARect) const
{
    const TRect r = cedoc::ClampedRect(ARect, CanvasWidth(), CanvasHeight());
    auto block = std::make_unique<TCharacterPixelBlock>();
    block->MaxPixelValue = CharacterMaxPixelValue(FGraphicsMode);
    if (r.IsEmpty()) return block;
    block->Width = r.Width();
    block->Height = r.Height();
    block->Pixels = ReadBuffer(r);
    return block;
}

// Puts the block with its top left corner at the given position, which may be negative; the parts
// that hang over are cut off. A null block is ignored.
void TCharacterEditDocument::PasteBlock(const TCharacterPixelBlock* ABlock, int ALeft, int ATop)
{
    if (ABlock == nullptr) return;
    // The block's declared limit decides, not the pixels really in it. A block from a mode with
    // fewer values may go into one with more, but not the reverse.
    if (ABlock->MaxPixelValue > CharacterMaxPixelValue(FGraphicsMode))
        throw EArgumentException(AppMessageText("Schowek zawiera indeksy kolorow niedostepne w aktywnym trybie."));
    // The fields are open: a block whose pixel array does not match its size is refused whole.
    if (ABlock->Width < 0 || ABlock->Height < 0 ||
        ABlock->Pixels.size() != static_cast<std::size_t>(ABlock->Width) * static_cast<std::size_t>(ABlock->Height))
        throw EArgumentException(AppMessageText("Blok pikseli ma niespojny rozmiar."));
    for (int i = 0; i < ABlock->Height; ++i)
        for (int j = 0; j < ABlock->Width; ++j) {
            // Worked out in 64 bits and narrowed to int only after the canvas check. Pixels the
            // block doesn't cover leave what is on the canvas untouched.
            const std::int64_t x = std::int64_t{ALeft} + j, y = std::int64_t{ATop} + i;
            if (x < 0 || y < 0 || x >= CanvasWidth() || y >= CanvasHeight()) continue;
            if (!IsPixelMapped(static_cast<int>(x), static_cast<int>(y)) || !ABlock->Covers(j, i)) continue;
            SetPixel(static_cast<int>(x), static_cast<int>(y),
                     ABlock->Pixels[static_cast<std::size_t>(i) * static_cast<std::size_t>(ABlock->Width) +
                                    static_cast<std::size_t>(j)]);
        }
}

int TCharacterEditDocument::ChangedCount() const
{
    int count = 0;
    for (int i = 0; i < SelectionCount(); ++i)
        if (IsItemChanged(i)) ++count;
    return count;
}

TCharacterSelection TCharacterEditDocument::ChangedSelectionItems() const
{
    TCharacterSelection items;
    for (int i = 0; i < SelectionCount(); ++i)
        if (IsItemChanged(i)) items.push_back(FSelection[static_cast<std::size_t>(i)]);
    return items;
}

// The state holds full copies of the tiles, so later edits do not reach it. The cell size is left
// out because RestoreState derives it from the mode.
std::unique_ptr<TCharacterEditState> TCharacterEditDocument::CaptureState() const
{
    auto state = std::make_unique<TCharacterEditState>();
    state->FGraphicsMode = FGraphicsMode;
    state->FSelection = FSelection;
    state->FOriginalTiles = FOriginalTiles;
    state->FWorkingTiles = FWorkingTiles;
    state->FColumns = FColumns;
    return state;
}

void TCharacterEditDocument::RestoreState(const TCharacterEditState* AState)
{
    if (AState == nullptr) throw EArgumentNilException(AppMessageText("Brak stanu edycji znakow."));
    // The indices are checked again, as the source may have lost character sets since the state
    // was taken. The tests all come before the first assignment, so a refused state leaves the
    // session unchanged.
    CheckSelection(AState->FSelection);
    if (AState->FColumns <= 0)
        throw EArgumentOutOfRangeException(AppMessageText("Liczba kolumn stanu edycji musi byc wieksza od zera."));
    if (AState->FOriginalTiles.size() != AState->FSelection.size() ||
        AState->FWorkingTiles.size() != AState->FSelection.size())
        throw EArgumentException(AppMessageText("Stan edycji znakow jest niespojny."));
    if (!cedoc::IsCharacterMode(AState->FGraphicsMode))
        throw EArgumentException(AppMessageText("Stan edycji nie zawiera trybu znakowego."));
    FGraphicsMode = AState->FGraphicsMode;
    FSelection = AState->FSelection;
    FOriginalTiles = AState->FOriginalTiles;
    FWorkingTiles = AState->FWorkingTiles;
    // Has to follow the assignment of FSelection, whose size determines the number of rows.
    ApplyLayout(AState->FColumns);
    FTileWidth = CharacterCellWidth(FGraphicsMode);
    FTileHeight = CharacterCellHeight(FGraphicsMode);
}

// Compares the original tiles too. After a Commit that wrote something, an earlier state therefore
// no longer matches, even if the working tiles do.
bool TCharacterEditDocument::StateEquals(const TCharacterEditState* AState) const
{
    return AState != nullptr && AState->FGraphicsMode == FGraphicsMode && AState->FColumns == FColumns &&
           AState->FSelection == FSelection && AState->FOriginalTiles == FOriginalTiles &&
           AState->FWorkingTiles == FWorkingTiles;
}

// Gives an area covering the cells that look different, in whole cells, so that a view can redraw
// just that part. When mode, columns or counts differ, cells no longer correspond and the whole
// canvas is returned. A difference in the original tiles alone is not reported, since it doesn't
// show.
TRect TCharacterEditDocument::ChangedRectComparedTo(const TCharacterEditState* AState) const
{
    const TRect whole{0, 0, CanvasWidth(), CanvasHeight()};
    if (AState == nullptr || AState->FGraphicsMode != FGraphicsMode || AState->FColumns != FColumns ||
        AState->FSelection.size() != FSelection.size() || AState->FWorkingTiles.size() != FWorkingTiles.size())
        return whole;
    TRect changed;
    bool any = false;
    for (std::size_t n = 0; n < FSelection.size(); ++n) {
        if (AState->FSelection[n] == FSelection[n] && AState->FWorkingTiles[n] == FWorkingTiles[n]) continue;
        const TRect cell = CellRect(static_cast<int>(n));
        changed = any ? cedoc::Union(changed, cell) : cell;
        any = true;
    }
    return changed;
}

// Returns to the baseline, which after a Commit is the committed picture and not the one the
// session began with. Selection, layout and mode stay.
void TCharacterEditDocument::Reset()
{
    FWorkingTiles = FOriginalTiles;
}

// A conflict needs three different versions: an edited tile whose source now matches neither the
// original nor the edit. If the source already equals the edit, writing it loses nothing. An
// unedited tile is not in conflict, because Commit does not write it.
bool TCharacterEditDocument::InConflict(int AIndex) const
{
    if (!IsItemChanged(AIndex)) return false;
    const auto i = static_cast<std::size_t>(AIndex);
    const TCharacterSelectionItem& item = FSelection[i];
    const TCharacterTile stored = FSource->GetCharacterSet(item.CharacterSetIndex).TileAt(item.CharacterIndex);
    return !stored.Equals(FOriginalTiles[i]) && !stored.Equals(FWorkingTiles[i]);
}

TCharacterSelection TCharacterEditDocument::ConflictingSelectionItems() const
{
    // Sets may have been removed from the source since the session began; this raises before an
    // outdated index is used to fetch one.
    CheckSelection(FSelection);
    TCharacterSelection items;
    for (int i = 0; i < SelectionCount(); ++i)
        if (InConflict(i)) items.push_back(FSelection[static_cast<std::size_t>(i)]);
    return items;
}

bool TCharacterEditDocument::HasSourceConflicts() const
{
    CheckSelection(FSelection);
    for (int i = 0; i < SelectionCount(); ++i)
        if (InConflict(i)) return true;
    return false;
}

// Writes the edited tiles to the source and returns how many there were. Unedited ones are
// skipped, so changes made to them elsewhere are preserved.
int TCharacterEditDocument::Commit()
{
    // The whole selection is tested before the first write, so a conflict leaves the source as it
    // was, not half updated.
    if (HasSourceConflicts())
        throw ECharacterEditConflict(AppMessageText("Edytowany znak zostal zmieniony poza biezaca sesja."));
    int written = 0;
    for (int i = 0; i < SelectionCount(); ++i) {
        if (!IsItemChanged(i)) continue;
        const auto k = static_cast<std::size_t>(i);
        const TCharacterSelectionItem& item = FSelection[k];
        FSource->GetCharacterSet(item.CharacterSetIndex).SetTile(item.CharacterIndex, FWorkingTiles[k]);
        // The written tile becomes the new baseline. Without this it would still count as changed,
        // and a later outside edit would be judged against an outdated original.
        FOriginalTiles[k] = FWorkingTiles[k];
        ++written;
    }
    return written;
}

// Answers false and changes nothing when the session edits a character of the deleted set, since
// those tiles no longer have a place to go. Otherwise the indices are adjusted and the session
// goes on.
bool TCharacterEditDocument::FollowCharacterSetDeletion(int ADeletedIndex)
{
    for (const TCharacterSelectionItem& item : FSelection)
        if (item.CharacterSetIndex == ADeletedIndex) return false;
    // The qualifier is needed: inside the class, the plain name finds this method and hides the
    // free function.
    orvik::FollowCharacterSetDeletion(FSelection, ADeletedIndex);
    FSetNumbering = FSource->SetNumbering();
    return true;
}

// Sets behind the deleted one move down by one. After deleting set 1, indices 0, 2 and 3 become 0,
// 1 and 2. Items of the deleted set itself are not removed here, so the caller has to deal with
// them.
void FollowCharacterSetDeletion(TCharacterSelection& ASelection, int ADeletedIndex)
{
    for (TCharacterSelectionItem& item : ASelection)
        if (item.CharacterSetIndex > ADeletedIndex) --item.CharacterSetIndex;
}

// Picks slots in one set for a block of ACount characters and reports how many of them are already
// in use. The results are cleared first and filled in last, so after an exception the selection is
// empty and the count 0.
void AllocateCharacterSlots(const TCharacterDocument* ADocument, int ACharacterSetIndex, int AFirstSlot, int ACount,
                            bool AFreeSlotsOnly, TCharacterSelection& ASelection, int& AExistingCount)
{
    ASelection.clear();
    AExistingCount = 0;
    if (ADocument == nullptr) throw EArgumentNilException(AppMessageText("Brak dokumentu znakowego."));
    if (ACharacterSetIndex < 0 || ACharacterSetIndex >= ADocument->CharacterSetCount())
        throw EArgumentOutOfRangeException(AppMessageText("Indeks zestawu znakow jest poza zakresem."));
    if (AFirstSlot < 0 || AFirstSlot >= CharacterSetCapacity)
        throw EArgumentOutOfRangeException(AppMessageText("Pierwszy slot znaku jest poza zakresem."));
    if (ACount < 1 || ACount > CharacterSetCapacity)
        throw EArgumentOutOfRangeException(AppMessageText("Liczba znakow bloku jest poza zakresem."));
    // Slots below this count are treated as occupied and the rest as free.
    const int used = ADocument->GetCharacterSet(ACharacterSetIndex).Count();
    TCharacterSelection items;
    int existing = 0;
    if (!AFreeSlotsOnly) {
        if (AFirstSlot + ACount > CharacterSetCapacity)
            throw EArgumentException(
                AppMessageTextFmt("Blok %d znakow od slotu #%d przekracza limit 128 znakow.", {ACount, AFirstSlot}));
        // A consecutive run, occupied or not. With 10 characters in the set, first slot 8 and a
        // count of 4, it takes 8 to 11 and reports 2 existing ones, which lets the caller warn
        // before overwriting.
        for (int slot = AFirstSlot; slot < AFirstSlot + ACount; ++slot) {
            items.push_back(TCharacterSelectionItem::Create(ACharacterSetIndex, slot));
            if (slot < used) ++existing;
        }
    } else {
        int found = 0;
        // Occupied slots are passed over, so the same request for free slots takes 10 to 13 and
        // the existing count stays 0. The search does not turn back to slots before AFirstSlot.
        // Too few free slots raise instead of giving a partial selection.
        for (int slot = AFirstSlot; slot < CharacterSetCapacity && found < ACount; ++slot)
            if (slot >= used) {
                items.push_back(TCharacterSelectionItem::Create(ACharacterSetIndex, slot));
                ++found;
            }
        if (found < ACount)
            throw EArgumentException(
                AppMessageTextFmt("Brak wolnych slotow: potrzeba %d, dostepne %d.", {ACount, found}));
    }
    ASelection = std::move(items);
    AExistingCount = existing;
}

} // namespace orvik
