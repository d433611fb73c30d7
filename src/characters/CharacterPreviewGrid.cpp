/*
 * Turns character indices into grid places and back, keeps the selection rules and moves blocks of
 * characters through a clipboard. The geometry fixes its sizes once in the constructor, and both
 * drawing rectangles and hit tests derive from them. Copying hands the selected indices to
 * TCharacterSelectionRange, which yields their bounding block with holes; pasting later maps that
 * block onto slots. Selection and clipboard copy must be given the same column count as the
 * geometry, or rows will not match what is shown.
 */
#include "characters/CharacterPreviewGrid.h"

#include "characters/CharacterSelectionRange.h"

#include <algorithm>

namespace orvik {

namespace {

constexpr int LastCharacter = CharacterSetCapacity - 1;

bool IsCharacter(int AIndex) { return AIndex >= 0 && AIndex <= LastCharacter; }

} // namespace

TCharacterPreviewGridGeometry::TCharacterPreviewGridGeometry(TAtariGraphicsMode AMode, bool AProportionalPixels,
                                                             int AScale, bool ACompact)
    : FColumns(CharacterPreviewColumnCount(AProportionalPixels)), FCompact(ACompact)
{
    const int scale = std::clamp(AScale, 1, 4);
    FRows = (CharacterSetCapacity + FColumns - 1) / FColumns;
    // The mode's horizontal aspect widens a pixel unless proportional pixels are on, which leaves
    // it square; the lower bound of 1 keeps the cell from collapsing to no width.
    FPixelWidth = scale * (AProportionalPixels ? 1 : std::max(1, GetAtariGraphicsModeInfo(AMode).PixelAspectX));
    FPixelHeight = scale;
    FCellWidth = FPixelWidth * CharacterCellWidth(AMode);
    FCellHeight = FPixelHeight * 8;
    FMargin = ACompact ? 4 : 8;
    FGap = ACompact ? 0 : 8;
    FLabelHeight = ACompact ? 0 : 14;
}

int TCharacterPreviewGridGeometry::Width() const { return (FCellWidth + FGap) * FColumns + 2 * FMargin; }

int TCharacterPreviewGridGeometry::Height() const
{
    return (FCellHeight + FGap + FLabelHeight) * FRows + 2 * FMargin;
}

TPoint TCharacterPreviewGridGeometry::LabelPosition(int ACharacter) const
{
    return {FMargin + (ACharacter % FColumns) * (FCellWidth + FGap),
            FMargin + (ACharacter / FColumns) * (FCellHeight + FGap + FLabelHeight)};
}

TRect TCharacterPreviewGridGeometry::ImageRect(int ACharacter) const
{
    const TPoint label = LabelPosition(ACharacter);
    const int top = label.Y + FLabelHeight;
    return {label.X, top, label.X + FCellWidth, top + FCellHeight};
}

// With labels, the gap is 8, so neighbouring rectangles just meet. In compact mode there is no gap
// and they overlap the neighbours by 4 pixels, while the margin of 4 keeps the first one from
// starting below 0.
TRect TCharacterPreviewGridGeometry::RepaintRect(int ACharacter) const
{
    const TPoint label = LabelPosition(ACharacter);
    const TRect image = ImageRect(ACharacter);
    return {label.X - 4, label.Y - 4, image.Right + 4, image.Bottom + 4};
}

int TCharacterPreviewGridGeometry::HitTest(int AX, int AY) const
{
    // Must come before the divisions: they truncate towards zero, so a point just inside the
    // margin would otherwise count as column or row 0.
    if (AX < FMargin || AY < FMargin) return -1;
    const int strideX = FCellWidth + FGap;
    const int strideY = FCellHeight + FGap + FLabelHeight;
    const int column = (AX - FMargin) / strideX;
    const int row = (AY - FMargin) / strideY;
    if (column >= FColumns) return -1;
    // The gap right of and below a character hits nothing, but its label does. At scale 2 with
    // labels the row stride is 16 + 8 + 14 = 38, so y = 50 gives row 1 with remainder 4, inside
    // the label.
    if ((AX - FMargin) % strideX >= FCellWidth || (AY - FMargin) % strideY >= FCellHeight + FLabelHeight) return -1;
    const int index = FColumns * row + column;
    // Also rejects points below the last row, since the row has no check of its own.
    return index <= LastCharacter ? index : -1;
}

void TCharacterPreviewSelection::Single(int ACharacter)
{
    Flags.fill(false);
    if (IsCharacter(ACharacter)) {
        Flags[ACharacter] = true;
        Current = ACharacter;
        Anchor = ACharacter;
    } else {
        // The anchor keeps its old value here, unlike in the valid case.
        Current = -1;
    }
}

// Ends may come in either order and are clamped to the set. Range(20, 10) selects 10 to 20 and
// makes 10 current; the anchor is untouched, so a further range can start from the same place.
void TCharacterPreviewSelection::Range(int AFrom, int ATo, bool AAdd)
{
    const int lo = std::clamp(std::min(AFrom, ATo), 0, LastCharacter);
    const int hi = std::clamp(std::max(AFrom, ATo), 0, LastCharacter);
    if (!AAdd) Flags.fill(false);
    for (int i = lo; i <= hi; ++i) Flags[i] = true;
    Current = std::clamp(ATo, 0, LastCharacter);
}

// Both indices must already be valid characters, as Current takes ATo unclamped. With 16 columns,
// 18 and 35 are row 1 column 2 and row 2 column 3, which selects 18, 19, 34 and 35.
void TCharacterPreviewSelection::Rectangle(int AFrom, int ATo, bool AToggle, const TCharacterSelectionBits& ABase,
                                           int AColumns)
{
    // Starting again from the base state gives characters their earlier state back when a drag
    // shrinks away from them.
    Flags = ABase;
    const int row0 = std::min(AFrom / AColumns, ATo / AColumns);
    const int row1 = std::max(AFrom / AColumns, ATo / AColumns);
    const int col0 = std::min(AFrom % AColumns, ATo % AColumns);
    const int col1 = std::max(AFrom % AColumns, ATo % AColumns);
    for (int row = row0; row <= row1; ++row)
        for (int column = col0; column <= col1; ++column) {
            const int index = column + AColumns * row;
            if (index <= LastCharacter) Flags[index] = AToggle ? !ABase[index] : true;
        }
    Current = ATo;
}

void TCharacterPreviewSelection::SelectAll()
{
    Flags.fill(true);
    if (Current == -1) Current = 0;
    Anchor = Current;
}

void TCharacterPreviewSelection::Normalise(bool AHasSet)
{
    if (!AHasSet) {
        Flags.fill(false);
        Current = -1;
        return;
    }
    // Current is repaired first because the anchor may copy it. With nothing selected it becomes
    // -1.
    if (!IsCharacter(Current) || !Flags[Current]) Current = LowestSelected();
    if (!IsCharacter(Anchor)) Anchor = Current;
}

int TCharacterPreviewSelection::LowestSelected() const
{
    const auto it = std::find(Flags.begin(), Flags.end(), true);
    return it == Flags.end() ? -1 : static_cast<int>(it - Flags.begin());
}

int TCharacterPreviewSelection::SelectedCount() const
{
    return static_cast<int>(std::count(Flags.begin(), Flags.end(), true));
}

TCharacterIndexArray TCharacterPreviewSelection::Indices() const
{
    TCharacterIndexArray result;
    for (int i = 0; i <= LastCharacter; ++i)
        if (Flags[i]) result.push_back(i);
    return result;
}

// Tests the signs before the product, so a negative size never reaches the cast.
bool TCharacterPreviewClipboard::Valid() const
{
    return Width >= 1 && Height >= 1 && Count >= 1 && Cells.size() == static_cast<std::size_t>(Width) * Height;
}

bool TCharacterPreviewClipboard::Copy(const TCharacterSet& ASet, const TCharacterIndexArray& ASelected, int AColumns,
                                      int ACurrent)
{
    if (ASelected.empty()) return false;
    // The set index 0 is a mere placeholder, as the tiles are read from ASet below. Build throws
    // on a duplicate or out-of-range index.
    const auto range = TCharacterSelectionRange::Build(0, ASelected, AColumns, ACurrent,
                                                       TCharacterRangeLayoutMode::crlmPreservePositions, false, 0);
    if (!range || range->Width() < 1 || range->Height() < 1) return false;
    std::vector<TCharacterPreviewClipboardCell> cells(static_cast<std::size_t>(range->Width()) * range->Height());
    for (int y = 0; y < range->Height(); ++y)
        for (int x = 0; x < range->Width(); ++x) {
            const TCharacterRangeCell& source = range->GetCell(x, y);
            if (!source.Occupied) continue;
            auto& cell = cells[static_cast<std::size_t>(y) * range->Width() + x];
            cell.Occupied = true;
            cell.Tile = ASet.TileAt(source.CharacterIndex);
        }
    // The fields are written last, so an early return or an exception from Build leaves the
    // previous contents whole.
    Width = range->Width();
    Height = range->Height();
    Count = range->OccupiedCount();
    Cells = std::move(cells);
    return true;
}

// Block mode keeps the holes and sequential mode closes them. Characters 1 and 18 copied at 16
// columns form a 2 by 2 block; pasted at 40 they land on 40 and 57 as a block, or on 40 and 41 in
// sequence.
std::vector<TCharacterPreviewPasteTarget> CharacterPreviewPasteTargets(const TCharacterPreviewClipboard& AClipboard,
                                                                       int APosition, TCharacterPreviewPasteMode AMode,
                                                                       int AColumns)
{
    std::vector<TCharacterPreviewPasteTarget> result;
    if (!AClipboard.Valid()) return result;
    const int base = std::clamp(APosition, 0, LastCharacter);
    const int column0 = base % AColumns;
    const int row0 = base / AColumns;
    int occupied = 0;
    for (int y = 0; y < AClipboard.Height; ++y)
        for (int x = 0; x < AClipboard.Width; ++x) {
            const auto& cell = AClipboard.Cells[static_cast<std::size_t>(y) * AClipboard.Width + x];
            if (!cell.Occupied) continue;
            int slot = -1;
            if (AMode == TCharacterPreviewPasteMode::cppmSequential)
                slot = base + occupied;
            else if (column0 + x < AColumns)
                slot = column0 + x + AColumns * (row0 + y);
            ++occupied;
            // Drops the -1 slots and whatever runs past the last character.
            if (IsCharacter(slot)) result.push_back({slot, cell.Tile});
        }
    return result;
}

} // namespace orvik
