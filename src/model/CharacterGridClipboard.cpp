/*
 * Copies, cuts, pastes, mirrors, rolls and rotates rectangles of character cells, which refer to
 * glyphs by set index and character index. A copied block carries its own copy of the source
 * document, so its references can still be resolved when it is pasted elsewhere. A paste inside
 * one document writes the references unchanged; a paste across documents maps them to the target's
 * sets, working on copies that are committed at the end. The transformations first read the
 * clipped rectangle into an array, because they overwrite the cells they read from.
 */
#include "model/CharacterGridClipboard.h"

#include "platform/AppText.h"
#include "platform/Format.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace orvik {

namespace {

// Row-major index for rows of w cells, computed in 64 bits. The caller keeps x and y inside the
// block, since a negative result would wrap to a huge index.
std::size_t CellAt(std::int64_t x, std::int64_t y, std::int64_t w) { return static_cast<std::size_t>(x + y * w); }

// The rectangle clipped to the grid; false when nothing remains.
bool ClipToGrid(const TCharacterCellGrid& AGrid, const TRect& ARect, TRect& AClipped)
{
    // Right and Bottom are exclusive. On a 40 x 4 grid, {-2, 1, 3, 9} becomes {0, 1, 3, 4}.
    AClipped = TRect{std::max(ARect.Left, 0), std::max(ARect.Top, 0),
                     std::min<std::int32_t>(ARect.Right, AGrid.WidthChars()),
                     std::min<std::int32_t>(ARect.Bottom, AGrid.HeightChars())};
    return AClipped.Left < AClipped.Right && AClipped.Top < AClipped.Bottom;
}

// Expects a rectangle already inside the grid. Cells come out row by row, the order CellAt assumes
// with w set to the rectangle's width.
TCharacterCellRefArray ReadCells(const TCharacterCellGrid& AGrid, const TRect& r)
{
    TCharacterCellRefArray cells;
    cells.reserve(static_cast<std::size_t>(r.Width()) * static_cast<std::size_t>(r.Height()));
    for (std::int32_t y = r.Top; y < r.Bottom; ++y)
        for (std::int32_t x = r.Left; x < r.Right; ++x) cells.push_back(AGrid.GetCell(x, y));
    return cells;
}

// Writes a w x h block at (left, top); cells outside the grid are dropped.
void WriteCells(TCharacterCellGrid& AGrid, const TCharacterCellRefArray& ACells, std::int32_t w, std::int32_t h,
                std::int64_t left, std::int64_t top)
{
    for (std::int32_t r = 0; r < h; ++r) {
        // The sum is made in 64 bits, so a destination near the 32-bit limits cannot overflow
        // before the range test.
        const std::int64_t y = top + r;
        if (y < 0 || y >= AGrid.HeightChars()) continue;
        for (std::int32_t c = 0; c < w; ++c) {
            const std::int64_t x = left + c;
            const std::size_t i = CellAt(c, r, w);
            if (x < 0 || x >= AGrid.WidthChars() || i >= ACells.size()) continue;
            AGrid.SetCell(static_cast<int>(x), static_cast<int>(y), ACells[i]);
        }
    }
}

// Compares only the used glyphs and their order. Names, flags, group ids and bytes past Count()
// may differ, because cells that refer to used characters look the same with either set.
bool SameUsedCharacters(const TCharacterSet& a, const TCharacterSet& b)
{
    if (a.Count() != b.Count()) return false;
    for (int i = 0; i < a.Count(); ++i)
        if (!a.TileAt(i).Equals(b.TileAt(i))) return false;
    return true;
}

[[noreturn]] void RaiseMissingSet(int ASetIndex)
{
    throw ETileGraphicsError(AppMessageTextFmt("Schowek wskazuje nieistniejacy charset %d.", {ASetIndex}));
}

[[noreturn]] void RaiseMissingCharacter(int ACharacter, int ASetIndex)
{
    throw ETileGraphicsError(
        AppMessageTextFmt("Schowek wskazuje nieistniejacy znak %d w charsecie %d.", {ACharacter, ASetIndex}));
}

// Works on copies of the document and the grid's cells, committed only when every row succeeded.
void PasteAcrossDocuments(TCharacterCellGrid& AGrid, TCharacterDocument* ATargetDocument,
                          const TCharacterGridClipboardBlock& ABlock, const TPoint& ADest,
                          TCharacterCellPasteMode APasteMode, const TCharacterGridBeforeChangeProc& ABeforeChange)
{
    using enum TCharacterCellPasteMode;
    if (ATargetDocument == nullptr)
        throw ETileGraphicsError(AppMessageText("Brak danych potrzebnych do wklejenia komorek znakowych."));
    // The row pointers below step through Cells by Width, so the size must match exactly.
    const std::int32_t bw = ABlock.Width, bh = ABlock.Height;
    if (bw < 1 || bh < 1 || ABlock.Cells.size() != static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh))
        throw ETileGraphicsError(AppMessageText("Schowek komorek znakowych ma niepoprawny rozmiar."));

    const TCharacterDocument& source = ABlock.SourceCharacterDocument;
    TCharacterDocument work;
    work.Assign(ATargetDocument);
    // Guarantees that set 0 exists, which the fallback for a line with an invalid set index relies
    // on.
    if (work.CharacterSetCount() == 0) work.AddCharacterSet();
    const std::int32_t gw = AGrid.WidthChars(), gh = AGrid.HeightChars();
    TCharacterCellRefArray cells = ReadCells(AGrid, TRect{0, 0, gw, gh});
    TCharacterScreen& screen = work.Screen();
    // -1 means the source set has no counterpart yet. Each source set is resolved once per paste,
    // so rows using the same one end up on the same target set.
    std::vector<int> mappedSets(static_cast<std::size_t>(source.CharacterSetCount()), -1);

    for (std::int32_t r = 0; r < bh; ++r) {
        const std::int64_t y = std::int64_t(ADest.Y) + r;
        if (y < 0 || y >= gh) continue;
        const bool onScreen = y < screen.Height();
        // Grid rows below the screen's height have no line entry, so their set is read from the
        // first cell of the row.
        int lineSet = onScreen ? screen.GetLineCharacterSet(static_cast<int>(y)) : cells[CellAt(0, y, gw)].CharacterSetIndex;
        if (lineSet >= work.CharacterSetCount()) lineSet = 0;
        // The whole line, on screen and in the map row, switches to another set.
        auto switchLine = [&](int ASet) {
            lineSet = ASet;
            if (onScreen) screen.SetLineCharacterSet(static_cast<int>(y), static_cast<std::uint16_t>(ASet));
            // Cells beside the pasted block switch too, because a line has one set. They keep
            // their character numbers and so show whatever the new set holds there.
            for (std::int32_t x = 0; x < gw; ++x)
                cells[CellAt(x, y, gw)].CharacterSetIndex = static_cast<std::uint16_t>(ASet);
        };
        const TCharacterCellRef* row = ABlock.Cells.data() + CellAt(0, r, bw);

        if (APasteMode == ccpmSourceCharacterSets) {
            // A line can show one set only, so a source row mixing sets is refused. The whole row
            // is checked, including columns that would fall outside the grid.
            const int sourceSet = row[0].CharacterSetIndex;
            for (std::int32_t c = 1; c < bw; ++c)
                if (row[c].CharacterSetIndex != sourceSet)
                    throw ETileGraphicsError(AppMessageText(
                        "Jeden wiersz schowka korzysta z wielu charsetow i nie moze zachowac jednego zestawu "
                        "zrodlowego."));
            if (sourceSet >= source.CharacterSetCount()) RaiseMissingSet(sourceSet);
            // A reference into the table, so the result found below is remembered for later rows.
            int& mapped = mappedSets[static_cast<std::size_t>(sourceSet)];
            if (mapped < 0) {
                const TCharacterSet& set = source.GetCharacterSet(sourceSet);
                // The search includes sets added earlier in this paste, so two source sets with
                // the same used glyphs share one copy.
                for (int s = 0; s < work.CharacterSetCount() && mapped < 0; ++s)
                    if (SameUsedCharacters(work.GetCharacterSet(s), set)) mapped = s;
                if (mapped < 0) {
                    TCharacterSet& copy = work.AddCharacterSet();
                    copy.Assign(&set);
                    // Assign brought the source's group id along; the copy goes back to the
                    // default 0.
                    copy.SetSharedGroupId(0);
                    mapped = work.CharacterSetCount() - 1;
                }
            }
            switchLine(mapped);
        }

        for (std::int32_t c = 0; c < bw; ++c) {
            const std::int64_t x = std::int64_t(ADest.X) + c;
            if (x < 0 || x >= gw) continue;
            TCharacterCellRef cell = row[c];
            if (cell.CharacterSetIndex >= source.CharacterSetCount()) RaiseMissingSet(cell.CharacterSetIndex);
            int character = cell.CharacterIndex;
            if (APasteMode == ccpmSourceCharacterSets) {
                // The line's set has the same used glyphs as the source set, by match or by copy,
                // so its count is the right limit for the source's character number.
                if (character >= work.GetCharacterSet(lineSet).Count())
                    RaiseMissingCharacter(character, cell.CharacterSetIndex);
            } else if (APasteMode == ccpmTargetCharacterSets) {
                const TCharacterSet& sourceSet = source.GetCharacterSet(cell.CharacterSetIndex);
                if (character >= sourceSet.Count()) RaiseMissingCharacter(character, cell.CharacterSetIndex);
                const TCharacterTile glyph = sourceSet.TileAt(character);
                const TCharacterSet& line = work.GetCharacterSet(lineSet);
                int found;
                // Tried before the search so that a cell keeps its number when the line has
                // duplicates: with the same glyph at 5 and 9, a cell using 9 stays 9, while
                // FindTile would return 5.
                if (cell.CharacterSetIndex == lineSet && character < line.Count() && line.TileAt(character) == glyph) {
                    // the same glyph at the same place
                } else if (line.FindTile(glyph, found)) {
                    character = found;
                } else {
                    if (line.PreserveOnOptimization()) {
                        // A preserved set must keep its glyphs, so the line gets its own copy.
                        TCharacterSet& copy = work.AddCharacterSet();
                        // lineSet still names the preserved set here, so the copy must be filled
                        // before switchLine moves the line to it. With the flag off, further new
                        // glyphs in this row go into the same copy; a later row still on the
                        // preserved set gets one of its own.
                        copy.Assign(&work.GetCharacterSet(lineSet));
                        copy.SetPreserveOnOptimization(false);
                        copy.SetSourceFileName("");
                        copy.SetSharedGroupId(0);
                        switchLine(work.CharacterSetCount() - 1);
                    }
                    // The set is looked up again because line still refers to the old set after a
                    // switch. AddTile raises when the set already has 128 characters, and the
                    // target is untouched then, since only the working copies have changed.
                    character = work.GetCharacterSet(lineSet).AddTile(glyph);
                }
            }
            // Every pasted cell takes the line's set, and its character number is the source's
            // unless it was mapped above. Other parts of the cell come through from the block
            // unchanged.
            cell.CharacterSetIndex = static_cast<std::uint16_t>(lineSet);
            cell.CharacterIndex = static_cast<std::uint8_t>(character);
            cells[CellAt(x, y, gw)] = cell;
        }
    }

    // Called once all checks have passed and before the first write, so the callback still sees
    // the old document and grid and is not called for a paste that was refused above.
    if (ABeforeChange) ABeforeChange();
    ATargetDocument->Assign(&work);
    // The whole grid is written back, not just the block, because switched lines changed cells
    // outside it.
    WriteCells(AGrid, cells, gw, gh, 0, 0);
}

} // namespace

// ---------------------------------------------------------------------------------------------

void TCharacterGridClipboard::Clear() { FBlock.reset(); }

// The old block is dropped first, so a null grid or a rectangle outside it leaves the clipboard
// empty and returns false.
bool TCharacterGridClipboard::CopyFrom(const TCharacterCellGrid* AGrid, const TCharacterDocument* ACharacterDocument,
                                       TAtariGraphicsMode AGraphicsMode, const TRect& ARect)
{
    Clear();
    FBlock = CopyCharacterGridBlock(AGrid, ACharacterDocument, AGraphicsMode, ARect);
    return FBlock != nullptr;
}

bool TCharacterGridClipboard::CutFrom(TCharacterCellGrid* AGrid, const TCharacterDocument* ACharacterDocument,
                                      TAtariGraphicsMode AGraphicsMode, const TRect& ARect,
                                      const TCharacterCellRef& ABackground,
                                      const TCharacterGridBeforeChangeProc& ABeforeChange)
{
    // Copying comes before the callback and the fill: if nothing could be copied, the grid is left
    // alone and no change is announced.
    if (!CopyFrom(AGrid, ACharacterDocument, AGraphicsMode, ARect)) return false;
    if (ABeforeChange) ABeforeChange();
    FillCharacterGridRect(AGrid, ARect, ABackground);
    return true;
}

bool TCharacterGridClipboard::PasteTo(TCharacterCellGrid* AGrid, TCharacterDocument* ATargetCharacterDocument,
                                      TAtariGraphicsMode ATargetGraphicsMode, const TPoint& ADest,
                                      bool APasteAcrossDocuments, TCharacterCellPasteMode APasteMode,
                                      const TCharacterGridBeforeChangeProc& ABeforeChange, TRect& APastedRect)
{
    // Reset first, so a paste that returns false or raises reports an empty rectangle.
    APastedRect = TRect{};
    if (!HasData() || AGrid == nullptr) return false;
    PasteCharacterGridBlock(AGrid, ATargetCharacterDocument, ATargetGraphicsMode, FBlock.get(), ADest,
                            APasteAcrossDocuments, APasteMode, ABeforeChange);
    // Right and Bottom stop at the grid's edge: a block 5 wide pasted at X = 38 on a grid 40 wide
    // gives Right = 40. The sums are 64-bit and are narrowed only after the minimum is taken.
    APastedRect = TRect{ADest.X, ADest.Y,
                        static_cast<std::int32_t>(std::min<std::int64_t>(AGrid->WidthChars(),
                                                                         std::int64_t(ADest.X) + FBlock->Width)),
                        static_cast<std::int32_t>(std::min<std::int64_t>(AGrid->HeightChars(),
                                                                         std::int64_t(ADest.Y) + FBlock->Height))};
    return true;
}

bool TCharacterGridClipboard::HasData() const
{
    return FBlock != nullptr && FBlock->Width > 0 && FBlock->Height > 0 &&
           FBlock->Cells.size() == static_cast<std::size_t>(FBlock->Width) * static_cast<std::size_t>(FBlock->Height);
}

// ---------------------------------------------------------------------------------------------

std::unique_ptr<TCharacterGridClipboardBlock> CopyCharacterGridBlock(const TCharacterCellGrid* AGrid,
                                                                     const TCharacterDocument* ADocument,
                                                                     TAtariGraphicsMode AGraphicsMode,
                                                                     const TRect& ARect)
{
    TRect r;
    if (AGrid == nullptr || !ClipToGrid(*AGrid, ARect, r)) return nullptr;
    auto block = std::make_unique<TCharacterGridClipboardBlock>();
    block->Width = r.Width();
    block->Height = r.Height();
    block->Cells = ReadCells(*AGrid, r);
    block->SourceGraphicsMode = AGraphicsMode;
    // The block gets sets of its own, so later edits to the source do not reach the clipboard.
    // Without a document it has no sets, and pasting its cells across documents raises the
    // missing-set error.
    if (ADocument != nullptr) block->SourceCharacterDocument.Assign(ADocument);
    return block;
}

void FillCharacterGridRect(TCharacterCellGrid* AGrid, const TRect& ARect, const TCharacterCellRef& ACell)
{
    TRect r;
    if (AGrid == nullptr || !ClipToGrid(*AGrid, ARect, r)) return;
    for (std::int32_t y = r.Top; y < r.Bottom; ++y)
        for (std::int32_t x = r.Left; x < r.Right; ++x) AGrid->SetCell(x, y, ACell);
}

void PasteCharacterGridBlock(TCharacterCellGrid* AGrid, TCharacterDocument* ATargetDocument,
                             TAtariGraphicsMode ATargetGraphicsMode, const TCharacterGridClipboardBlock* ABlock,
                             const TPoint& ADest, bool APasteAcrossDocuments, TCharacterCellPasteMode APasteMode,
                             const TCharacterGridBeforeChangeProc& ABeforeChange)
{
    if (AGrid == nullptr || ABlock == nullptr) return;
    if (APasteAcrossDocuments) {
        // Checked before anything is prepared, because the same row byte means different pixels in
        // the two layouts.
        if (ATargetGraphicsMode != ABlock->SourceGraphicsMode)
            throw ETileGraphicsError(
                AppMessageText("Nie mozna wkleic komorek miedzy ekranami o roznych trybach znakowych."));
        PasteAcrossDocuments(*AGrid, ATargetDocument, *ABlock, ADest, APasteMode, ABeforeChange);
        return;
    }
    // Within one document the set and character indices already fit, so cells are written as they
    // are and the target document is not used.
    if (ABeforeChange) ABeforeChange();
    WriteCells(*AGrid, ABlock->Cells, ABlock->Width, ABlock->Height, ADest.X, ADest.Y);
}

bool MirrorCharacterGridRect(TCharacterCellGrid* AGrid, const TRect& ARect, bool AHorizontal)
{
    TRect r;
    if (AGrid == nullptr || !ClipToGrid(*AGrid, ARect, r)) return false;
    const std::int32_t w = r.Width(), h = r.Height();
    // Targets overwrite cells that are still to be read, so the source must be a copy. With w = 4,
    // column 0 takes column 3 and column 1 takes column 2. Only the cells change places; the
    // glyphs themselves are not flipped.
    const TCharacterCellRefArray copy = ReadCells(*AGrid, r);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            AGrid->SetCell(r.Left + x, r.Top + y,
                           AHorizontal ? copy[CellAt(w - 1 - x, y, w)] : copy[CellAt(x, h - 1 - y, w)]);
    return true;
}

// Shifts the cells inside the clipped rectangle; those pushed out on one side come back on the
// other. A positive delta moves right or down: with w = 4 and ADeltaX = 1, column 0 takes column
// 3.
bool RollCharacterGridRect(TCharacterCellGrid* AGrid, const TRect& ARect, std::int32_t ADeltaX, std::int32_t ADeltaY)
{
    TRect r;
    if (AGrid == nullptr || !ClipToGrid(*AGrid, ARect, r)) return false;
    const std::int32_t w = r.Width(), h = r.Height();
    const TCharacterCellRefArray copy = ReadCells(*AGrid, r);
    // In C++ % keeps the sign of the dividend, so n is added and the remainder taken again: v = -1
    // with n = 4 gives -1, then 3, then 3. Deltas larger than the rectangle work as well.
    auto wrap = [](std::int64_t v, std::int64_t n) { return ((v % n) + n) % n; };
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            AGrid->SetCell(r.Left + x, r.Top + y,
                           copy[CellAt(wrap(std::int64_t(x) - ADeltaX, w), wrap(std::int64_t(y) - ADeltaY, h), w)]);
    return true;
}

// Rotates the arrangement of cells by a quarter turn, not the glyphs inside them. The result keeps
// the top-left corner of the clipped rectangle.
bool RotateCharacterGridRect(TCharacterCellGrid* AGrid, const TRect& ARect, bool AClockwise,
                             const TCharacterCellRef& AFillCell, TRect& AResultRect, bool& AResized)
{
    AResultRect = TRect{};
    AResized = false;
    TRect r;
    if (AGrid == nullptr || !ClipToGrid(*AGrid, ARect, r)) return false;
    const std::int32_t w = r.Width(), h = r.Height();
    const TCharacterCellRefArray copy = ReadCells(*AGrid, r);
    // The turned block is h wide and w high.
    TCharacterCellRefArray turned(copy.size());
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            // The stride is h, the turned block's width. For w = 3 and h = 2, cell (0, 0) goes to
            // (1, 0), index 1, clockwise, and to (0, 2), index 4, the other way.
            const std::size_t target = AClockwise ? CellAt(h - 1 - y, x, h) : CellAt(y, w - 1 - x, h);
            turned[target] = copy[CellAt(x, y, w)];
        }
    // When the rectangle is the whole grid, the grid itself changes to h x w, so no cell is lost.
    if (r.Left == 0 && r.Top == 0 && w == AGrid->WidthChars() && h == AGrid->HeightChars()) {
        AResized = true;
        AGrid->Resize(h, w, TTileResizeAnchor::traTopLeft, AFillCell);
    } else {
        // Must run before the turned block is written, or it would erase it. The block can reach
        // past the old rectangle: 4 x 2 cells become 2 x 4 and overwrite two rows below, and what
        // falls off the grid is dropped.
        FillCharacterGridRect(AGrid, r, AFillCell);
    }
    WriteCells(*AGrid, turned, h, w, r.Left, r.Top);
    // Clipped to the grid's size after a possible resize, so it covers just the turned cells that
    // were written.
    AResultRect = TRect{r.Left, r.Top, std::min<std::int32_t>(AGrid->WidthChars(), r.Left + h),
                        std::min<std::int32_t>(AGrid->HeightChars(), r.Top + w)};
    return true;
}

} // namespace orvik
