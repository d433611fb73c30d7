/*
 * Holds what is chosen for stamping and writes it into character screens, maps and tile sets. The
 * range stamps read the stored range and not the selected character, so a newly selected character
 * reaches them through RefreshCharacterStampRange. The stamping methods clip to their target,
 * compare each cell before writing it and return whether anything changed. Those that write to a
 * map also announce the change just before the first differing cell, so the owner can keep the old
 * state; those that write to a character screen take no such callback and leave that to their
 * caller.
 */
#include "workspaces/StampWorkspaceController.h"

#include "model/CharacterGraphics.h"
#include "model/SelectionRegion.h"
#include "platform/Rounding.h"

#include <algorithm>

namespace orvik {

namespace stamp_workspace_controller_cpp {
namespace {

TCharacterCellRef RangeCellValue(const TCharacterRangeCell& ACell)
{
    // Clamping comes before the narrowing casts because a cast alone wraps: index 300 becomes 255
    // here, where a bare cast to eight bits would give 44.
    return TCharacterCellRef::Create(static_cast<std::uint16_t>(std::clamp(ACell.CharacterSetIndex, 0, 65535)),
                                     static_cast<std::uint8_t>(std::clamp(ACell.CharacterIndex, 0, 255)),
                                     ACell.Attribute);
}

bool InsideScreen(const TCharacterScreen& AScreen, TPoint ACell)
{
    return ACell.X >= 0 && ACell.Y >= 0 && ACell.X < AScreen.Width() && ACell.Y < AScreen.Height();
}

bool InsideGrid(const TCharacterCellGrid& AGrid, TPoint ACell)
{
    return ACell.X >= 0 && ACell.Y >= 0 && ACell.X < AGrid.WidthChars() && ACell.Y < AGrid.HeightChars();
}

// Pixels left of or above the picture belong to no cell.
TPoint CellOfPixel(TPoint APixel, TAtariGraphicsMode AMode)
{
    // Floor division keeps negative pixels in negative cells. With cells 8 pixels wide, x = -1
    // gives column -1, while plain integer division would give 0 and stamp into the first column.
    return {static_cast<std::int32_t>(FloorDiv(APixel.X, CharacterCellWidth(AMode))),
            static_cast<std::int32_t>(FloorDiv(APixel.Y, CharacterCellHeight(AMode)))};
}

// The screen stamps rely on at least one character set being there: they limit set numbers to the
// range 0 to count - 1, which is no valid range when the count is 0. The null test must stay
// first, as the other tests read the document or follow from it.
bool UsableCharacterTarget(const TCharacterDocument* ADocument, TAtariGraphicsMode AMode)
{
    return ADocument != nullptr && ADocument->CharacterSetCount() > 0 && GetAtariGraphicsModeInfo(AMode).CharacterMode;
}

} // namespace
} // namespace stamp_workspace_controller_cpp

TStampWorkspaceController::TStampWorkspaceController(TRandomIntSource ARandom) : FRandom(std::move(ARandom)) {}

// Spraying takes both its points and its cells from here, so a source given to the constructor
// governs the whole result; with an empty one the default generator is used.
std::int32_t TStampWorkspaceController::Random(std::int32_t ARange) const
{
    return FRandom ? FRandom(ARange) : DefaultRandomInt(ARange);
}

// Only negative indices are corrected here, since no project is at hand to give the upper limits.
// EnsureDefaultTile applies those later.
void TStampWorkspaceController::ConfigureTile(int ATileSetIndex, int ATileIndex)
{
    FSelectedTileSetIndex = std::max(0, ATileSetIndex);
    FSelectedTileIndex = std::max(0, ATileIndex);
}

void TStampWorkspaceController::RefreshCharacterStampRange(std::unique_ptr<TCharacterSelectionRange> ASelectedRange,
                                                           int ASourceColumns)
{
    FCharacterRange = std::move(ASelectedRange);
    // A given range wins, even over a valid selected character. Without one, a range is built from
    // the single selected character; if either index is negative the range stays null, and the
    // methods that need it do nothing.
    if (FCharacterRange || FSelectedCharacterSetIndex < 0 || FSelectedCharacterIndex < 0) return;
    FCharacterRange = TCharacterSelectionRange::Build(
        FSelectedCharacterSetIndex, {FSelectedCharacterIndex}, std::max(1, ASourceColumns), FSelectedCharacterIndex,
        TCharacterRangeLayoutMode::crlmPreservePositions, FSelectedCharacterAttribute, 0);
}

// Makes sure the project has a tile to select, adding a tile set, a tile or both as needed. The
// result is true only when something was added, but both selected indices are brought into range
// in either case.
bool TStampWorkspaceController::EnsureDefaultTile(TTileProject* AProject, const std::string& ATileSetName,
                                                  const std::string& ATileName, int ADefaultWidth,
                                                  int ADefaultHeight, const TBeforeChangeProc& ABeforeChange)
{
    if (AProject == nullptr) return false;
    bool created = false;
    if (AProject->TileSetCount() == 0) {
        CallBeforeChange(ABeforeChange);
        AProject->AddTileSet(ATileSetName);
        created = true;
    }
    // This has to follow the adding of a set: with no sets the upper limit would be -1, below the
    // lower one.
    FSelectedTileSetIndex = std::clamp(FSelectedTileSetIndex, 0, AProject->TileSetCount() - 1);
    TTileSet& set = AProject->GetTileSet(FSelectedTileSetIndex);
    if (set.Count() == 0) {
        // One announcement covers both additions. If the set was added just above, the callback
        // has already run, and a second call would come when the project is already half changed.
        if (!created) CallBeforeChange(ABeforeChange);
        set.AddTile(ATileName, std::max(1, ADefaultWidth), std::max(1, ADefaultHeight), AProject->BackgroundCell());
        created = true;
    }
    FSelectedTileIndex = std::clamp(FSelectedTileIndex, 0, set.Count() - 1);
    return created;
}

TCharacterCellRef TStampWorkspaceController::SelectedCharacterCellIn(const TCharacterDocument* ADocument) const
{
    int set = FSelectedCharacterSetIndex;
    int character = FSelectedCharacterIndex;
    if (ADocument != nullptr && ADocument->CharacterSetCount() > 0) {
        // The set is limited first because the character's limit depends on it. With 3 sets, a
        // selected set 5 becomes 2, and the character is then held to the used characters of set
        // 2, or to the full capacity when that set is empty.
        set = std::clamp(set, 0, ADocument->CharacterSetCount() - 1);
        const int used = ADocument->GetCharacterSet(set).Count();
        character = std::clamp(character, 0, used > 0 ? used - 1 : CharacterSetCapacity - 1);
    }
    // Without a usable document only the limits of the cell's own fields apply, so an index of -1
    // becomes 0.
    return TCharacterCellRef::Create(static_cast<std::uint16_t>(std::clamp(set, 0, 65535)),
                                     static_cast<std::uint8_t>(std::clamp(character, 0, 255)),
                                     FSelectedCharacterAttribute);
}

TCharacterCellRef TStampWorkspaceController::SelectedCharacterCell(const TCharacterDocument* ADocument)
{
    const TCharacterCellRef cell = SelectedCharacterCellIn(ADocument);
    // The corrected indices are stored only when a document supplied the limits. Otherwise the
    // selection is left as it was, so a missing document does not lose it. SelectedCharacterCellIn
    // gives the same cell without storing anything.
    if (ADocument != nullptr && ADocument->CharacterSetCount() > 0) {
        FSelectedCharacterSetIndex = cell.CharacterSetIndex;
        FSelectedCharacterIndex = cell.CharacterIndex;
    }
    return cell;
}

// Choosing the tile source is not enough: in the tile workspace, or with no active tile, the
// cursor takes the shape of the character range instead.
bool TStampWorkspaceController::StampSourceUsesTile(bool AIsTileWorkspace, const TMapTileDefinition* AActiveTile) const
{
    return FSourceKind == TStampSourceKind::sskTile && !AIsTileWorkspace && AActiveTile != nullptr;
}

void TStampWorkspaceController::StampCursorCellRect(TPoint AAnchorCell, bool AIsTileWorkspace,
                                                    const TMapTileDefinition* AActiveTile, TRect& ARect) const
{
    if (StampSourceUsesTile(AIsTileWorkspace, AActiveTile)) {
        ARect = {AAnchorCell.X, AAnchorCell.Y, AAnchorCell.X + std::max<int>(1, AActiveTile->WidthChars()),
                 AAnchorCell.Y + std::max<int>(1, AActiveTile->HeightChars())};
        return;
    }
    int width = 1, height = 1;
    TPoint anchor;
    if (FCharacterRange) {
        width = std::max(1, FCharacterRange->Width());
        height = std::max(1, FCharacterRange->Height());
        anchor = FCharacterRange->Anchor();
    }
    // The range's own anchor sits under the cursor, not its top left cell. For cursor cell (10, 5)
    // and a 3 by 2 range anchored at (1, 0), the rectangle runs from (9, 5) to (12, 7), with right
    // and bottom exclusive. A tile, in contrast, hangs from its top left cell.
    const TPoint topLeft{AAnchorCell.X - anchor.X, AAnchorCell.Y - anchor.Y};
    ARect = {topLeft.X, topLeft.Y, topLeft.X + width, topLeft.Y + height};
}

bool TStampWorkspaceController::ApplySelectedCharacterToCell(TCharacterDocument* ADocument, TAtariGraphicsMode AMode,
                                                             TPoint APixel)
{
    using namespace stamp_workspace_controller_cpp;
    if (!UsableCharacterTarget(ADocument, AMode) || !HasOccupiedRange()) return false;
    TCharacterScreen& screen = ADocument->Screen();
    const TPoint anchor = CellOfPixel(APixel, AMode);
    // The cell under the cursor must be on the screen, or nothing is stamped, even if other cells
    // of the range would land inside it.
    if (!InsideScreen(screen, anchor)) return false;
    const TPoint rangeAnchor = FCharacterRange->Anchor();
    bool changed = false;
    for (int y = 0; y < FCharacterRange->Height(); ++y)
        for (int x = 0; x < FCharacterRange->Width(); ++x) {
            if (!FCharacterRange->HasCell(x, y)) continue;
            const TPoint target{anchor.X + x - rangeAnchor.X, anchor.Y + y - rangeAnchor.Y};
            if (!InsideScreen(screen, target)) continue;
            const TCharacterRangeCell& cell = FCharacterRange->GetCell(x, y);
            const auto set =
                static_cast<std::uint16_t>(std::clamp(cell.CharacterSetIndex, 0, ADocument->CharacterSetCount() - 1));
            // A screen byte holds the character in its low seven bits and the attribute in the top
            // bit, hence the limit of 127. Character 65 with the attribute gives 0x41 | 0x80 =
            // 0xC1.
            const auto value = static_cast<std::uint8_t>(std::clamp(cell.CharacterIndex, 0, 127) |
                                                         (cell.Attribute ? 0x80 : 0));
            // The set belongs to the whole screen row, so changing it also changes how the row's
            // other cells are shown.
            if (screen.GetLineCharacterSet(target.Y) != set) {
                screen.SetLineCharacterSet(target.Y, set);
                changed = true;
            }
            if (screen.GetCell(target.X, target.Y) != value) {
                screen.SetCell(target.X, target.Y, value);
                changed = true;
            }
        }
    return changed;
}

bool TStampWorkspaceController::ApplySelectedTileToCharacterCells(TCharacterDocument* ADocument,
                                                                  TAtariGraphicsMode AMode,
                                                                  const TMapTileDefinition* ATile, TPoint APixel)
{
    using namespace stamp_workspace_controller_cpp;
    if (!UsableCharacterTarget(ADocument, AMode) || ATile == nullptr) return false;
    TCharacterScreen& screen = ADocument->Screen();
    const TPoint anchor = CellOfPixel(APixel, AMode);
    bool changed = false;
    for (int ty = 0; ty < ATile->HeightChars(); ++ty) {
        const int row = anchor.Y + ty;
        if (row < 0 || row >= screen.Height()) continue;
        // The leftmost cell that is not transparent decides the row's set. For a tile row of
        // transparent, set 2, set 0, the screen row takes set 2 and the last cell is left out. A
        // fully transparent tile row keeps -1 and is skipped.
        int rowSet = -1;
        for (int tx = 0; tx < ATile->WidthChars() && rowSet < 0; ++tx) {
            const TCharacterCellRef cell = ATile->GetCell(tx, ty);
            if (!cell.IsTransparent()) rowSet = cell.CharacterSetIndex;
        }
        // A set the document lacks skips the whole row, where the range stamp would use the
        // nearest existing set.
        if (rowSet < 0 || rowSet >= ADocument->CharacterSetCount()) continue;
        if (screen.GetLineCharacterSet(row) != rowSet) {
            screen.SetLineCharacterSet(row, static_cast<std::uint16_t>(rowSet));
            changed = true;
        }
        // A screen row shows one set: cells of other sets are left out.
        for (int tx = 0; tx < ATile->WidthChars(); ++tx) {
            const int column = anchor.X + tx;
            if (column < 0 || column >= screen.Width()) continue;
            const TCharacterCellRef cell = ATile->GetCell(tx, ty);
            // Characters from 128 up do not fit the seven bits of a screen byte and are left out.
            if (cell.IsTransparent() || cell.CharacterSetIndex != rowSet || cell.CharacterIndex >= 128) continue;
            if (screen.GetCell(column, row) != cell.ScreenByte()) {
                screen.SetCell(column, row, cell.ScreenByte());
                changed = true;
            }
        }
    }
    return changed;
}

// A map cell carries its own set, so ranges mixing several sets arrive unchanged and no row
// setting is involved. The target cell may lie outside the map; whatever part of the range
// overlaps it is still written.
bool TStampWorkspaceController::ApplyCharacterRangeToMap(TCharacterMap* AMap, TPoint ACell,
                                                         const TBeforeChangeProc& ABeforeChange)
{
    using namespace stamp_workspace_controller_cpp;
    if (AMap == nullptr || !FCharacterRange) return false;
    const TPoint rangeAnchor = FCharacterRange->Anchor();
    bool changed = false;
    for (int y = 0; y < FCharacterRange->Height(); ++y)
        for (int x = 0; x < FCharacterRange->Width(); ++x) {
            if (!FCharacterRange->HasCell(x, y)) continue;
            const TPoint target{ACell.X + x - rangeAnchor.X, ACell.Y + y - rangeAnchor.Y};
            if (!InsideGrid(*AMap, target)) continue;
            const TCharacterCellRef value = RangeCellValue(FCharacterRange->GetCell(x, y));
            if (AMap->GetCell(target.X, target.Y) == value) continue;
            // Called once, and only after a differing cell is found, so stamping the same content
            // again announces nothing.
            if (!changed) CallBeforeChange(ABeforeChange);
            AMap->SetCell(target.X, target.Y, value);
            changed = true;
        }
    return changed;
}

bool TStampWorkspaceController::SprayCharacterRangeToMap(TCharacterMap* AMap, TPoint ACell, int ARadius,
                                                         int ADensity, const TBeforeChangeProc& ABeforeChange)
{
    using namespace stamp_workspace_controller_cpp;
    // An occupied cell is needed because the random choice below would otherwise draw from a count
    // of zero.
    if (AMap == nullptr || !HasOccupiedRange() || !InsideGrid(*AMap, ACell)) return false;
    bool changed = false;
    // The shared spray draws dx, then dy, and redraws samples outside the disc; the occupied cell
    // of an accepted sample inside the map is drawn right after it.
    SprayPoints(
        ACell.X, ACell.Y, ARadius,
        [&](std::int32_t x, std::int32_t y) {
            if (!InsideGrid(*AMap, {x, y})) return;
            // Each point gets a single randomly chosen cell, not the whole range. The draw comes
            // before the comparison, so a point uses up its random number even when the map
            // already holds that value; skipping it would shift all later draws.
            const TCharacterCellRef value =
                RangeCellValue(FCharacterRange->GetOccupiedCell(Random(FCharacterRange->OccupiedCount())));
            if (AMap->GetCell(x, y) == value) return;
            if (!changed) CallBeforeChange(ABeforeChange);
            AMap->SetCell(x, y, value);
            changed = true;
        },
        ADensity, [this](std::int32_t ARange) { return Random(ARange); });
    return changed;
}

TMapTileDefinition* TStampWorkspaceController::TilePreviewCreateFromSelection(
    TTileSet* ATileSet, const std::string& ATileName, const TCharacterCellRef& ABackgroundCell,
    const TRect& ASourceRect, const TCharacterCellGrid* ASourceGrid, const TCharacterDocument* ADocument,
    bool AUseCharacterRange, const TSelectionRegion* AImageSelection) const
{
    using namespace stamp_workspace_controller_cpp;
    if (ATileSet == nullptr) return nullptr;
    int width = 0, height = 0;
    if (AUseCharacterRange) {
        if (!HasOccupiedRange()) return nullptr;
        width = FCharacterRange->Width();
        height = FCharacterRange->Height();
    } else {
        if (ASourceRect.IsEmpty() || (ASourceGrid == nullptr && ADocument == nullptr)) return nullptr;
        width = ASourceRect.Width();
        height = ASourceRect.Height();
    }
    // All refusals come before this line, so a failed call leaves the tile set without a half-made
    // tile. The new tile belongs to the set, and the caller only gets a pointer to it.
    TMapTileDefinition& tile = ATileSet->AddTile(ATileName, width, height, ABackgroundCell);
    int cellWidth = 1, cellHeight = 1;
    if (ADocument != nullptr && GetAtariGraphicsModeInfo(ADocument->GraphicsMode()).CharacterMode) {
        cellWidth = CharacterCellWidth(ADocument->GraphicsMode());
        cellHeight = CharacterCellHeight(ADocument->GraphicsMode());
    }
    // A copy of the background with the flag added, so an unselected cell keeps the background's
    // other values while being marked transparent.
    TCharacterCellRef transparent = ABackgroundCell;
    transparent.Flags |= CharacterCellFlagTransparent;

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            TCharacterCellRef value = ABackgroundCell;
            const TPoint source{ASourceRect.Left + x, ASourceRect.Top + y};
            if (AUseCharacterRange) {
                // Gaps in the range keep the background value; they are not made transparent.
                if (FCharacterRange->HasCell(x, y)) value = RangeCellValue(FCharacterRange->GetCell(x, y));
            } else if (ASourceGrid != nullptr) {
                // Cells beyond the grid keep the background.
                if (InsideGrid(*ASourceGrid, source)) value = ASourceGrid->GetCell(source.X, source.Y);
            } else {
                // Without a mask the whole rectangle counts as selected. With one, a single
                // selected pixel is enough to take the cell: for 8 by 8 cells, cell (3, 2) is
                // tested over pixels 24 to 31 across and 16 to 23 down.
                bool covered = true;
                if (AImageSelection != nullptr && AImageSelection->IsMask()) {
                    covered = false;
                    for (int py = 0; py < cellHeight && !covered; ++py)
                        for (int px = 0; px < cellWidth && !covered; ++px)
                            covered = AImageSelection->Contains(source.X * cellWidth + px, source.Y * cellHeight + py);
                }
                const TCharacterScreen& screen = ADocument->Screen();
                if (!covered)
                    value = transparent;
                else if (InsideScreen(screen, source)) {
                    const std::uint8_t b = screen.GetCell(source.X, source.Y);
                    // Undoes the screen byte's packing: 0xC1 becomes character 0x41 with the
                    // attribute on, and the set comes from the row. Selected cells beyond the
                    // screen keep the background.
                    value = TCharacterCellRef::Create(screen.GetLineCharacterSet(source.Y),
                                                      static_cast<std::uint8_t>(b & 0x7F), b >= 0x80);
                }
            }
            tile.SetCell(x, y, value);
        }
    return &tile;
}

} // namespace orvik
