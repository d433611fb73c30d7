/*
 * Turns editor gestures and commands into cell changes on the active character grid: the active
 * tile in the tile state, the active map in the map and screen layout states. Planner functions
 * first compute plain cell lists and rectangles. The executor methods then apply them through the
 * stamp, tile and map controllers, with the session as the shared document. The port's slots
 * supply the current state and receive notifications. A change runs in a fixed order: checks, the
 * before-change callback, the edit, then the commit or refresh slots. Map moves and paste previews
 * span several calls and keep their block, position and mode in members between them.
 */
#include "workspaces/TileMapCellCommands.h"

#include "model/AtariGraphicsModes.h"
#include "model/CharacterConverter.h"
#include "model/CharacterGraphics.h"
#include "model/DrawingTools.h"
#include "model/EditorSession.h"
#include "model/files/ProjectFileLimits.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/StampWorkspaceController.h"
#include "workspaces/TileStepGrowth.h"
#include "workspaces/TileWorkspaceController.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <optional>
#include <utility>

namespace orvik {

namespace tile_map_cell_commands_cpp {

bool InsideGrid(const TCharacterCellGrid& AGrid, TPoint ACell)
{
    // Width and height are exclusive bounds, so on a 40 by 24 grid the last cell inside is (39,
    // 23).
    return ACell.X >= 0 && ACell.Y >= 0 && ACell.X < AGrid.WidthChars() && ACell.Y < AGrid.HeightChars();
}

TRect WholeGrid(const TCharacterCellGrid& AGrid) { return TRect{0, 0, AGrid.WidthChars(), AGrid.HeightChars()}; }

void ShowInformation(const std::string& AText)
{
    AppMessageDlg(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

void Call(const std::function<void()>& ASlot)
{
    // An unset slot is skipped, because invoking an empty std::function throws
    // std::bad_function_call.
    if (ASlot) ASlot();
}

} // namespace tile_map_cell_commands_cpp

using namespace tile_map_cell_commands_cpp;

// ---- Planners -------------------------------------------------------------------------------

std::vector<TPoint> PlanGridLineCells(TPoint AStart, TPoint AEnd)
{
    // This is Bresenham's line, with both end points included. From (0,0) to (3,1) the error
    // starts at 3 - 1 = 2 and the cells come out as (0,0), (1,0), (2,1), (3,1). Equal end points
    // give one cell.
    std::vector<TPoint> cells;
    // The work is done in 64 bits because the distance between two 32-bit coordinates, and twice
    // the error below, can exceed 32 bits.
    std::int64_t x = AStart.X, y = AStart.Y;
    const std::int64_t dx = std::llabs(std::int64_t(AEnd.X) - AStart.X);
    const std::int64_t dy = -std::llabs(std::int64_t(AEnd.Y) - AStart.Y);
    const int sx = AStart.X < AEnd.X ? 1 : -1;
    const int sy = AStart.Y < AEnd.Y ? 1 : -1;
    std::int64_t err = dx + dy;
    for (;;) {
        cells.push_back(TPoint{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
        if (x == AEnd.X && y == AEnd.Y) break;
        // Both tests must use this one saved value, since the first of them changes err. When both
        // pass, x and y step together and the line moves diagonally, so neighbouring cells may
        // touch only at a corner.
        const std::int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    return cells;
}

std::vector<TPoint> PlanGridRectangleCells(TPoint AStart, TPoint AEnd, bool AFilled)
{
    // The corners may come in any order, and both belong to the rectangle. Corners (3,1) and (1,3)
    // give nine cells when filled and eight as an outline, without (2,2).
    const std::int32_t left = std::min(AStart.X, AEnd.X), right = std::max(AStart.X, AEnd.X);
    const std::int32_t top = std::min(AStart.Y, AEnd.Y), bottom = std::max(AStart.Y, AEnd.Y);
    std::vector<TPoint> cells;
    // The 64-bit counters let the loops end even when bottom or right is the largest 32-bit value;
    // a 32-bit counter would overflow on its last increment.
    for (std::int64_t y = top; y <= bottom; ++y)
        for (std::int64_t x = left; x <= right; ++x)
            if (AFilled || x == left || x == right || y == top || y == bottom)
                cells.push_back(TPoint{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
    return cells;
}

// Steps past either end land on the opposite end and are not taken modulo the count: with 10
// tiles, 8 + 5 gives 0 and 1 - 5 gives 9. The count must be above zero for the result to be a
// usable index, which ChangeSelectedTile checks first.
int WrapTileIndex(int ACurrent, int ADelta, int ACount)
{
    const std::int64_t index = std::int64_t(ACurrent) + ADelta;
    if (index < 0) return ACount - 1;
    if (index >= ACount) return 0;
    return static_cast<int>(index);
}

TRect PlacedBlockRect(TPoint ADest, int AWidth, int AHeight, int AGridWidth, int AGridHeight)
{
    // Clips the placed block to the grid. A 5 by 4 block at (-2,3) on a 20 by 10 grid gives left
    // 0, top 3, right 3, bottom 7. The sums are 64-bit so that a far destination cannot overflow.
    // A block wholly past the right edge comes out with its right below its left.
    return TRect{std::max(0, ADest.X), std::max(0, ADest.Y),
                 static_cast<std::int32_t>(std::min<std::int64_t>(AGridWidth, std::int64_t(ADest.X) + AWidth)),
                 static_cast<std::int32_t>(std::min<std::int64_t>(AGridHeight, std::int64_t(ADest.Y) + AHeight))};
}

// The left and top edges round down and the right and bottom edges round up, so a cell that is
// only partly touched still counts. With cells 8 pixels wide, pixels 5 to 17 give columns 0 to 3,
// the right one exclusive.
TRect CellsCoveringPixels(const TRect& APixels, int ACellWidth, int ACellHeight, int AScreenWidth, int AScreenHeight)
{
    // A cell size of zero or less is raised to 1 so that the divisions below stay defined.
    const int cw = std::max(1, ACellWidth), ch = std::max(1, ACellHeight);
    // Integer division truncates toward zero, so negative values need their own branch:
    // floorDiv(-3, 8) gives -1 and ceilDiv(-3, 8) gives 0. The clamp then brings results outside
    // the screen to its edges.
    const auto ceilDiv = [](std::int64_t a, std::int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); };
    const auto floorDiv = [](std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const auto clamp = [](std::int64_t v, int hi) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, hi)); };
    return TRect{clamp(floorDiv(APixels.Left, cw), AScreenWidth), clamp(floorDiv(APixels.Top, ch), AScreenHeight),
                 clamp(ceilDiv(APixels.Right, cw), AScreenWidth), clamp(ceilDiv(APixels.Bottom, ch), AScreenHeight)};
}

TGridPastePlan PlanGridPaste(bool AClipboardHasData, bool AMapGrid, bool ACursorValid, TPoint ACursor,
                             bool AHasSelection, const TRect& ASelectionRect)
{
    TGridPastePlan plan;
    if (!AClipboardHasData) return plan;
    // On a map grid the user first picks a mode and places a preview, while in a tile the paste
    // happens at once.
    plan.Action = AMapGrid ? TGridPasteAction::gpaChooseMode : TGridPasteAction::gpaPasteNow;
    // A valid cursor wins over the selection's top-left corner. With neither, the position keeps
    // the plan's default.
    if (ACursorValid)
        plan.Position = ACursor;
    else if (AHasSelection)
        plan.Position = TPoint{ASelectionRect.Left, ASelectionRect.Top};
    return plan;
}

// ---- Executors ------------------------------------------------------------------------------

TTileMapCellCommands::TTileMapCellCommands(TEditorSession& ASession, TStampWorkspaceController& AStampWorkspace,
                                           TTileWorkspaceController& ATileWorkspace,
                                           TMapWorkspaceController& AMapWorkspace, TTileMapCellCommandsPort APort)
    : FSession(ASession), FStampWorkspace(AStampWorkspace), FTileWorkspace(ATileWorkspace),
      FMapWorkspace(AMapWorkspace), FPort(std::move(APort))
{
}

TTileMapCellCommands::~TTileMapCellCommands() = default;

TEditorWorkspaceState TTileMapCellCommands::State() const
{
    // Without the slot the state counts as graphics, where ActiveGrid is null and the grid
    // commands have nothing to work on.
    return FPort.WorkspaceState ? FPort.WorkspaceState() : TEditorWorkspaceState::ewsGraphics;
}

bool TTileMapCellCommands::IsMapGridState() const
{
    const TEditorWorkspaceState state = State();
    return state == TEditorWorkspaceState::ewsScreenLayout || state == TEditorWorkspaceState::ewsMap;
}

TMapTileDefinition* TTileMapCellCommands::ActiveTile() const { return FPort.ActiveTile ? FPort.ActiveTile() : nullptr; }

TCharacterMap* TTileMapCellCommands::ActiveMap() const { return FPort.ActiveMap ? FPort.ActiveMap() : nullptr; }

// The result is null outside the tile, map and screen layout states, and also when the state fits
// but no tile or map is active, so callers have to check it.
TCharacterCellGrid* TTileMapCellCommands::ActiveGrid() const
{
    if (IsMapGridState()) return ActiveMap();
    if (State() == TEditorWorkspaceState::ewsTile) return ActiveTile();
    return nullptr;
}

bool TTileMapCellCommands::HasGridSelection() const
{
    // The selection belongs to the controller and can be set while no tile is active. Requiring
    // the object too lets TileSelectionSource use the grid without another null check.
    if (State() == TEditorWorkspaceState::ewsTile) return FTileWorkspace.HasSelection() && ActiveTile() != nullptr;
    if (IsMapGridState()) return FMapWorkspace.HasSelection() && ActiveMap() != nullptr;
    return false;
}

TRect TTileMapCellCommands::ActiveGridRect() const
{
    const TCharacterCellGrid* grid = ActiveGrid();
    if (grid == nullptr) return {};
    // The cast gives both branches one type, so the conditional binds a reference to either
    // controller.
    const TTileWorkspaceController& controller =
        State() == TEditorWorkspaceState::ewsTile ? FTileWorkspace : static_cast<const TTileWorkspaceController&>(FMapWorkspace);
    // The controller's rectangle is cut to the grid's present size, so a selection reaching past
    // the edge cannot lead the commands outside it.
    return IntersectCellRect(controller.ActiveRect(grid), WholeGrid(*grid));
}

TPoint TTileMapCellCommands::ActiveGridCursor() const
{
    // Every state other than the tile state reads the map controller, so the value only means
    // something when ActiveGridCursorValid returns true.
    return State() == TEditorWorkspaceState::ewsTile ? FTileWorkspace.Cursor() : FMapWorkspace.Cursor();
}

TRect TTileMapCellCommands::ActiveGridSelectionRect() const
{
    return State() == TEditorWorkspaceState::ewsTile ? FTileWorkspace.SelectionRect() : FMapWorkspace.SelectionRect();
}

bool TTileMapCellCommands::ActiveGridCursorValid() const
{
    if (State() == TEditorWorkspaceState::ewsTile) return FTileWorkspace.CursorValid();
    return IsMapGridState() && FMapWorkspace.CursorValid();
}

bool TTileMapCellCommands::ActiveGridHasSelection() const
{
    // Unlike HasGridSelection, this asks the controller alone and does not require an active tile
    // or map.
    if (State() == TEditorWorkspaceState::ewsTile) return FTileWorkspace.HasSelection();
    return IsMapGridState() && FMapWorkspace.HasSelection();
}

void TTileMapCellCommands::SetActiveGridCursor(TPoint ACell)
{
    if (State() == TEditorWorkspaceState::ewsTile)
        FTileWorkspace.SetCursor(ACell, true);
    else if (IsMapGridState())
        FMapWorkspace.SetCursor(ACell, true);
}

void TTileMapCellCommands::SetActiveGridSelection(const TRect& ARect)
{
    if (State() == TEditorWorkspaceState::ewsTile)
        FTileWorkspace.SetSelection(ARect);
    else if (IsMapGridState())
        FMapWorkspace.SetSelection(ARect);
}

std::unique_ptr<TCharacterGridClipboardBlock> TTileMapCellCommands::CaptureGridBlock(const TRect& ARect) const
{
    // The result may be null, which BeginMapMove takes as nothing to move.
    return CopyCharacterGridBlock(ActiveGrid(), &FSession.CharacterDocument(), FSession.GraphicsMode(), ARect);
}

void TTileMapCellCommands::ClearGridRect(const TRect& ARect)
{
    // Cleared cells take the project's background cell, the same value that a cut leaves behind.
    FillCharacterGridRect(ActiveGrid(), ARect, FSession.TileProject().BackgroundCell());
}

void TTileMapCellCommands::PasteGridBlock(const TCharacterGridClipboardBlock* ABlock, TPoint ADest,
                                          TCharacterCellPasteMode APasteMode)
{
    // The layout flag is read from the state at the moment of the paste. CommitMapMove passes
    // false instead when it puts cells back.
    PasteCharacterGridBlock(ActiveGrid(), &FSession.CharacterDocument(), FSession.GraphicsMode(), ABlock, ADest,
                            State() == TEditorWorkspaceState::ewsScreenLayout, APasteMode);
}

// Painting calls this before each cell it may change, but only the first call with the flag down
// reaches the before-change slot. A whole stroke therefore becomes one undo step.
void TTileMapCellCommands::EnsurePaintUndo()
{
    if (FPaintUndoPushed) return;
    NotifyBeforeChange();
    FPaintUndoPushed = true;
}

void TTileMapCellCommands::NotifyBeforeChange() { Call(FPort.BeforeChange); }

void TTileMapCellCommands::ResetEditingState()
{
    EndPaintGesture();
    FMapMoveBlock.reset();
    ResetPastePreview();
}

void TTileMapCellCommands::CommitGridChange() { Call(FPort.CommitGridChange); }
void TTileMapCellCommands::UpdateStatus() { Call(FPort.UpdateStatus); }
void TTileMapCellCommands::InvalidateViews() { Call(FPort.InvalidateViews); }
void TTileMapCellCommands::UpdateCaption() { Call(FPort.UpdateCaption); }

void TTileMapCellCommands::UpdateCanvasSize(bool AInvalidate)
{
    if (FPort.UpdateCanvasSize) FPort.UpdateCanvasSize(AInvalidate);
}

// ---- Stamps ---------------------------------------------------------------------------------

TCharacterCellRef TTileMapCellCommands::SelectedCharacterCell()
{
    // The sync has to come first, because the stamp controller then clamps the selection it holds
    // to the document and stores it back. That storing is why this method is not const.
    Call(FPort.SyncSelectedCharacter);
    return FStampWorkspace.SelectedCharacterCell(&FSession.CharacterDocument());
}

bool TTileMapCellCommands::StampSourceUsesTile() const
{
    return FStampWorkspace.StampSourceUsesTile(State() == TEditorWorkspaceState::ewsTile, ActiveTile());
}

void TTileMapCellCommands::StampCursorCellRect(TPoint AAnchorCell, TRect& ARect) const
{
    FStampWorkspace.StampCursorCellRect(AAnchorCell, State() == TEditorWorkspaceState::ewsTile, ActiveTile(), ARect);
}

void TTileMapCellCommands::SelectStampSource(TStampSourceKind ASource, bool ASelectStampTool)
{
    FStampWorkspace.SelectStampSource(ASource);
    const TEditorWorkspaceState state = State();
    // The tool switches only when the caller asks for it, the mode is a character mode and the
    // state is graphics or a map grid. In the tile state the source changes but the current tool
    // stays. The refresh and the saving of settings below happen in any case.
    if (ASelectStampTool && GetAtariGraphicsModeInfo(FSession.GraphicsMode()).CharacterMode &&
        (state == TEditorWorkspaceState::ewsGraphics || IsMapGridState()) && FPort.SelectTool)
        FPort.SelectTool(static_cast<int>(TDrawTool::dtCharacterCell));
    InvalidateViews();
    UpdateStatus();
    Call(FPort.SaveSettings);
}

bool TTileMapCellCommands::ChangeSelectedTile(int ADelta)
{
    TTileProject& project = FSession.TileProject();
    if (ADelta == 0 || project.TileSetCount() == 0) return false;
    // The stored set index may point past the last set, for example after sets were removed. The
    // clamp is valid because the count was checked to be above zero.
    const int setIndex = std::clamp(FStampWorkspace.SelectedTileSetIndex(), 0, project.TileSetCount() - 1);
    FStampWorkspace.SetSelectedTileSetIndex(setIndex);
    const int count = project.GetTileSet(setIndex).Count();
    if (count == 0) return false;
    // In a set of 4 tiles, one step forward from tile 3 selects tile 0, and one step back from
    // tile 0 selects tile 3.
    FStampWorkspace.SetSelectedTileIndex(WrapTileIndex(FStampWorkspace.SelectedTileIndex(), ADelta, count));
    Call(FPort.SelectCurrentTile);
    SelectStampSource(TStampSourceKind::sskTile, true);
    UpdateCanvasSize(true);
    return true;
}

bool TTileMapCellCommands::StampMapSource(TPoint ACell)
{
    const auto beforeChange = [this] { EnsurePaintUndo(); };
    // The character path hands the undo step over as a callback, so it is taken only if a cell is
    // about to change.
    if (!StampSourceUsesTile()) return FStampWorkspace.ApplyCharacterRangeToMap(ActiveMap(), ACell, beforeChange);
    TCharacterMap* map = ActiveMap();
    const TMapTileDefinition* tile = ActiveTile();
    if (map == nullptr || tile == nullptr) return false;
    // The step is taken before stamping even when the stamp turns out to change nothing.
    EnsurePaintUndo();
    // Whether the stamp changed anything is read from the map's revision counter, so it must be
    // saved before the stamp.
    const std::uint32_t revision = map->Revision();
    FSession.TileProject().StampTile(tile, map, ACell.X, ACell.Y, true);
    return map->Revision() != revision;
}

bool TTileMapCellCommands::SprayMap(TPoint ACell, int ARadius, int ADensity)
{
    return FStampWorkspace.SprayCharacterRangeToMap(ActiveMap(), ACell, ARadius, ADensity,
                                                    [this] { EnsurePaintUndo(); });
}

bool TTileMapCellCommands::ApplySelectedTileToCharacterCells(TPoint APixel)
{
    const TAtariGraphicsMode mode = FSession.GraphicsMode();
    TCharacterDocument& document = FSession.CharacterDocument();
    // Only character modes have character cells to stamp into, and without a character set those
    // cells would have nothing to refer to.
    if (!GetAtariGraphicsModeInfo(mode).CharacterMode || document.CharacterSetCount() == 0) return false;
    if (!FStampWorkspace.ApplySelectedTileToCharacterCells(&document, mode, ActiveTile(), APixel)) return false;
    // The character document is the source and the picture is derived from it, so the picture is
    // rebuilt only after the stamp succeeded. No before-change slot is called here; a caller that
    // wants an undo step must take it before this call.
    CharacterDocumentToImage(&document, &FSession.Image());
    FSession.Image().SetMaxPixelValue(MaxPixelValueForMode(mode));
    FSession.SetModified(true);
    return true;
}

std::string TTileMapCellCommands::StampSourceStatusText(const std::string& ACharacterAttributeLabel)
{
    if (StampSourceUsesTile()) {
        const TMapTileDefinition* tile = ActiveTile();
        return AppTextFmt("status.stamp.tile", "Tile: %s (%dx%d)",
                          {tile->Name(), int(tile->WidthChars()), int(tile->HeightChars())});
    }
    // This call runs the sync slot, which may replace the controller's range, so the range pointer
    // is fetched only afterwards.
    const TCharacterCellRef cell = SelectedCharacterCell();
    const TCharacterSelectionRange* range = FStampWorkspace.CharacterRange();
    // A range with fewer than two occupied cells is described as the single selected character.
    // Two or more are shown as a count with the range's width and height.
    if (range == nullptr || range->OccupiedCount() < 2)
        return AppTextFmt("status.stamp.character", "Znak: set:%d chr:%d %s:%d",
                          {int(cell.CharacterSetIndex), int(cell.CharacterIndex), ACharacterAttributeLabel,
                           cell.Attribute ? 1 : 0});
    return AppTextFmt("status.stamp.character_range", "Zakres znakow: %d (%dx%d)",
                      {range->OccupiedCount(), range->Width(), range->Height()});
}

bool TTileMapCellCommands::CanCreateTileFromSelection()
{
    // A tile goes into a tile set: without one there is nothing to choose in the dialog.
    if (FSession.TileProject().TileSetCount() == 0) return false;
    // Checks the sources in the order grid selection, picture region, character range. The port is
    // asked for the last two only when no grid selection settles the answer.
    if (HasGridSelection()) return true;
    std::unique_ptr<TCharacterSelectionRange> range;
    TSelectionRegion region = TSelectionRegion::Empty();
    if (FPort.QueryTileCreationSelection) FPort.QueryTileCreationSelection(range, region);
    if (!region.IsEmpty()) return true;
    return range && range->OccupiedCount() > 0;
}

TTileMapCellCommands::TTileSelectionSource
TTileMapCellCommands::TileSelectionSource(const TCharacterSelectionRange* ACharacterRange,
                                          const TSelectionRegion& AImageSelection)
{
    TTileSelectionSource source;
    const bool fromGrid = HasGridSelection();
    // The conditions exclude one another, so at most one source is picked: a grid selection beats
    // a picture region, which beats a character range.
    source.FromPicture = !fromGrid && !AImageSelection.IsEmpty();
    source.FromRange = !fromGrid && !source.FromPicture && ACharacterRange != nullptr &&
                       ACharacterRange->OccupiedCount() > 0;
    source.Any = fromGrid || source.FromPicture || source.FromRange;
    if (source.FromRange) {
        // The rectangle's coordinates depend on the source: cells within the range here, screen
        // cells for a picture, and grid cells for a tile or map. Grid is set only in the last
        // case.
        source.Rect = TRect{0, 0, ACharacterRange->Width(), ACharacterRange->Height()};
    } else if (source.FromPicture) {
        const TCharacterDocument& document = FSession.CharacterDocument();
        const TAtariGraphicsMode mode = FSession.GraphicsMode();
        source.Rect = CellsCoveringPixels(AImageSelection.Bounds(), CharacterCellWidth(mode),
                                          CharacterCellHeight(mode), document.Screen().Width(),
                                          document.Screen().Height());
    } else if (fromGrid && State() == TEditorWorkspaceState::ewsTile) {
        source.Grid = ActiveTile();
        source.Rect = FTileWorkspace.ActiveRect(source.Grid);
    } else if (fromGrid) {
        source.Grid = ActiveMap();
        // The cut to the map can leave an empty rectangle even though Any is true, so users of the
        // result have to check both.
        source.Rect = IntersectCellRect(FMapWorkspace.SelectionRect(), WholeGrid(*source.Grid));
    }
    return source;
}

TUnitSize TTileMapCellCommands::TileFromSelectionSize(const TCharacterSelectionRange* ACharacterRange,
                                                     const TSelectionRegion& AImageSelection)
{
    const TRect rect = TileSelectionSource(ACharacterRange, AImageSelection).Rect;
    // An empty rectangle gives a default-constructed size.
    return rect.IsEmpty() ? TUnitSize{} : TUnitSize{rect.Width(), rect.Height()};
}

void TTileMapCellCommands::CreateTileFromSelection(int ATileSetIndex, const std::string& ATileName,
                                                   const TCharacterSelectionRange* ACharacterRange,
                                                   const TSelectionRegion& AImageSelection)
{
    const TTileSelectionSource source = TileSelectionSource(ACharacterRange, AImageSelection);
    if (!source.Any) {
        ShowInformation(AppMessageText("Zaznacz znaki w Podgladzie charsetow albo obszar znakow w obszarze roboczym."));
        return;
    }
    TTileProject& project = FSession.TileProject();
    // An index outside the project's sets ends the call before the selection is touched.
    if (ATileSetIndex < 0 || ATileSetIndex >= project.TileSetCount()) return;
    FStampWorkspace.SetSelectedTileSetIndex(ATileSetIndex);
    // The controller builds the tile from its own range: bring it up to date first.
    if (source.FromRange) Call(FPort.SyncSelectedCharacter);
    // This check comes before the undo step, so an empty area leaves no step behind.
    if (source.Rect.IsEmpty()) return;

    TTileSet& set = project.GetTileSet(ATileSetIndex);
    // The project's size is measured before anything is added, as the base for the growth check.
    const TProjectFileTotals start =
        TileStepStart([this] { return MeasureProjectFile(FSession); }, project, ATileSetIndex);
    // The growth is measured on a throwaway project holding a tile of the same name and size. A
    // refusal therefore leaves the real project unchanged and records no undo step.
    TTileProject aside;
    TTileSet& into = aside.AddTileSet(set.Name());
    const TProjectFileTotals added = TileStepGrowth(start, aside, [&] {
        into.AddTile(ATileName, source.Rect.Width(), source.Rect.Height(), project.BackgroundCell());
    });
    const std::optional<std::string> refusal =
        ProjectFileGrowthRefusal(start, added, AppMessageText("Tile z zaznaczenia"));
    if (refusal) {
        AppMessageDlg(*refusal, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    // From here on the real set is changed, so the before-change slot runs now, after the checks
    // that can still refuse.
    NotifyBeforeChange();
    TCharacterDocument& document = FSession.CharacterDocument();
    const TMapTileDefinition* tile = FStampWorkspace.TilePreviewCreateFromSelection(
        &set, ATileName, project.BackgroundCell(), source.Rect, source.Grid, &document, source.FromRange,
        source.FromPicture ? &AImageSelection : nullptr);
    if (tile == nullptr) return;
    // The new tile is appended, so its index is the last one: in a set that now holds 5 tiles it
    // is 4.
    FStampWorkspace.SetSelectedTileIndex(set.Count() - 1);
    FSession.SetModified(true);
    UpdateCaption();
    Call(FPort.RefreshTilePreview);
    UpdateCanvasSize(true);
    UpdateStatus();
}

// ---- Painting -------------------------------------------------------------------------------

bool TTileMapCellCommands::SetTileCell(TPoint ACell)
{
    TMapTileDefinition* tile = ActiveTile();
    const TCharacterDocument& document = FSession.CharacterDocument();
    if (tile == nullptr || document.CharacterSetCount() == 0) return false;
    const TCharacterCellRef value = SelectedCharacterCell();
    // A cell must refer to an existing set that has characters, otherwise nothing is painted and
    // no undo step is taken.
    if (value.CharacterSetIndex >= document.CharacterSetCount() ||
        document.GetCharacterSet(value.CharacterSetIndex).Count() == 0)
        return false;
    // The undo step goes in as a callback, and a false result skips both the modified mark and the
    // caption update.
    if (!FTileWorkspace.ApplyCell(tile, ACell, value, [this] { EnsurePaintUndo(); })) return false;
    FSession.SetModified(true);
    UpdateCaption();
    return true;
}

bool TTileMapCellCommands::TryPickTileCell(TPoint ACell, TCharacterCellRef& AValue) const
{
    if (!FTileWorkspace.TryGetCell(ActiveTile(), ACell, AValue)) return false;
    // A stored cell can name a set the document no longer has, so such a cell is not picked. A
    // false result may still have left its value in AValue, so use AValue only after true.
    return AValue.CharacterSetIndex < FSession.CharacterDocument().CharacterSetCount() && AValue.CharacterIndex < 128;
}

bool TTileMapCellCommands::SetMapCharacterCell(TPoint ACell)
{
    const TCharacterCellRef value = SelectedCharacterCell();
    // Nothing is committed here. The line and rectangle methods commit once after their last cell,
    // not once per cell.
    return FMapWorkspace.ApplyCell(ActiveMap(), ACell, value, [this] { EnsurePaintUndo(); });
}

bool TTileMapCellCommands::TryPickMapCell(TPoint ACell, TCharacterCellRef& AValue) const
{
    if (!FMapWorkspace.TryGetCell(ActiveMap(), ACell, AValue)) return false;
    return AValue.CharacterSetIndex < FSession.CharacterDocument().CharacterSetCount() && AValue.CharacterIndex < 128;
}

bool TTileMapCellCommands::ApplyMapLine(TPoint AStartCell, TPoint AEndCell)
{
    BeginPaintGesture();
    bool changed = false;
    // The call stands to the left of the || on purpose: with changed first, short-circuiting would
    // stop painting after the first changed cell.
    for (const TPoint cell : PlanGridLineCells(AStartCell, AEndCell)) changed = SetMapCharacterCell(cell) || changed;
    EndPaintGesture();
    if (changed) CommitGridChange();
    return changed;
}

bool TTileMapCellCommands::ApplyMapRectangle(TPoint AStartCell, TPoint AEndCell, bool AFilled)
{
    BeginPaintGesture();
    bool changed = false;
    for (const TPoint cell : PlanGridRectangleCells(AStartCell, AEndCell, AFilled))
        changed = SetMapCharacterCell(cell) || changed;
    // The gesture ends even when no cell changed, but the commit happens only after a real change.
    EndPaintGesture();
    if (changed) CommitGridChange();
    return changed;
}

bool TTileMapCellCommands::FillMapRectWithTile(TPoint AStartCell, TPoint AEndCell)
{
    TCharacterMap* map = ActiveMap();
    const TMapTileDefinition* tile = ActiveTile();
    // Apart from the missing objects, a tile with no width or height is turned away because the
    // remainders below would divide by zero.
    if (map == nullptr || tile == nullptr || tile->WidthChars() == 0 || tile->HeightChars() == 0) return false;
    // The corner is taken before cells outside the map are dropped, so the pattern does not shift
    // at the map's edge. With left at -2 and a tile 3 wide, map column 0 shows tile column 2.
    const std::int32_t left = std::min(AStartCell.X, AEndCell.X), top = std::min(AStartCell.Y, AEndCell.Y);
    BeginPaintGesture();
    bool changed = false;
    for (const TPoint cell : PlanGridRectangleCells(AStartCell, AEndCell, true)) {
        if (!InsideGrid(*map, cell)) continue;
        // The tile repeats from the rectangle's top-left corner.
        const TCharacterCellRef value = tile->GetCell(static_cast<int>((std::int64_t(cell.X) - left) % tile->WidthChars()),
                                                      static_cast<int>((std::int64_t(cell.Y) - top) % tile->HeightChars()));
        // Equal cells are skipped before the undo step, so a fill that alters nothing records no
        // step and does not commit.
        if (map->GetCell(cell.X, cell.Y) == value) continue;
        EnsurePaintUndo();
        map->SetCell(cell.X, cell.Y, value);
        changed = true;
    }
    EndPaintGesture();
    if (changed) CommitGridChange();
    return changed;
}

bool TTileMapCellCommands::FloodFillMap(TPoint AStartCell)
{
    TCharacterMap* map = ActiveMap();
    if (map == nullptr || !InsideGrid(*map, AStartCell)) return false;
    const TCharacterCellRef target = map->GetCell(AStartCell.X, AStartCell.Y);
    const TCharacterCellRef replacement = SelectedCharacterCell();
    // This is more than a shortcut: the fill marks visited cells by their new value, so with equal
    // values it would revisit cells without end.
    if (target == replacement) return false;
    BeginPaintGesture();
    // The start cell is sure to change by now, so the step can be taken at once, ahead of the
    // first write.
    EnsurePaintUndo();
    std::deque<TPoint> queue;
    // A set cell no longer equals the target, so each cell is set and queued once.
    const auto visit = [&](std::int32_t x, std::int32_t y) {
        if (!InsideGrid(*map, TPoint{x, y}) || !(map->GetCell(x, y) == target)) return;
        map->SetCell(x, y, replacement);
        queue.push_back(TPoint{x, y});
    };
    visit(AStartCell.X, AStartCell.Y);
    // The fill spreads in four directions, so areas touching only at a corner stay separate. An
    // explicit queue holds the pending cells, and large areas do not deepen the call stack.
    // Neighbours beyond the edge are rejected in visit.
    while (!queue.empty()) {
        const TPoint cell = queue.front();
        queue.pop_front();
        visit(cell.X - 1, cell.Y);
        visit(cell.X + 1, cell.Y);
        visit(cell.X, cell.Y - 1);
        visit(cell.X, cell.Y + 1);
    }
    EndPaintGesture();
    CommitGridChange();
    return true;
}

bool TTileMapCellCommands::BeginMapMove(TPoint ACell)
{
    // The block is captured when the drag starts, and the map stays unchanged until CommitMapMove.
    // Without a block the move does not begin.
    FMapMoveBlock = CaptureGridBlock(FMapWorkspace.SelectionRect());
    if (!FMapMoveBlock) return false;
    FMapWorkspace.BeginMove(FMapWorkspace.SelectionRect(), ACell);
    return true;
}

bool TTileMapCellCommands::CommitMapMove(TRect& AMovedRect)
{
    AMovedRect = TRect{};
    // The move ends and the block goes whatever happens below.
    struct TEndMove {
        TTileMapCellCommands& Self;
        // Runs on each return path, after the body's last use of the block, so no exit can leave
        // the move open.
        ~TEndMove() { Self.CancelMapMove(); }
    } endMove{*this};

    const TPoint dest = FMapWorkspace.MoveDestination();
    const TRect source = FMapWorkspace.MoveSourceRect();
    TCharacterMap* map = ActiveMap();
    // Dropping the block where it came from is not a change, so it returns before the undo step.
    if (map == nullptr || !FMapMoveBlock || dest == TPoint{source.Left, source.Top}) return false;
    NotifyBeforeChange();
    // The source is cleared before the paste because the two areas may overlap. Moving columns 2
    // to 5 so that they start at 4 shares columns 4 and 5, and clearing afterwards would erase
    // them there.
    ClearGridRect(source);
    try {
        PasteGridBlock(FMapMoveBlock.get(), dest, TCharacterCellPasteMode::ccpmTargetCharacterSets);
    } catch (const Exception& e) {
        // The block is a copy of the cleared cells: written back as they are, the map is as before.
        PasteCharacterGridBlock(map, &FSession.CharacterDocument(), FSession.GraphicsMode(), FMapMoveBlock.get(),
                                TPoint{source.Left, source.Top}, false, TCharacterCellPasteMode::ccpmCellsOnly);
        AppMessageDlg(e.what(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    // The reported and selected area is only the part that fits on the map.
    AMovedRect = PlacedBlockRect(dest, FMapMoveBlock->Width, FMapMoveBlock->Height, map->WidthChars(),
                                 map->HeightChars());
    FMapWorkspace.SetSelection(AMovedRect);
    CommitGridChange();
    return true;
}

void TTileMapCellCommands::CancelMapMove()
{
    FMapWorkspace.EndMove();
    FMapMoveBlock.reset();
}

// ---- Clipboard and transforms ---------------------------------------------------------------

void TTileMapCellCommands::ExecuteGridClipboardCommand(TWorkspaceEditCommand ACommand)
{
    TCharacterDocument& document = FSession.CharacterDocument();
    const TAtariGraphicsMode mode = FSession.GraphicsMode();
    switch (ACommand) {
    case TWorkspaceEditCommand::wecCopy:
        // The preview stands for the present clipboard contents, so it is cancelled before they
        // are replaced.
        CancelPastePreview();
        FGridClipboard.CopyFrom(ActiveGrid(), &document, mode, ActiveGridRect());
        UpdateStatus();
        break;
    case TWorkspaceEditCommand::wecCut: {
        const TRect rect = ActiveGridRect();
        // An empty area returns before the preview is cancelled, so both the preview and the
        // clipboard stay as they are.
        if (rect.IsEmpty()) return;
        CancelPastePreview();
        if (FGridClipboard.CutFrom(ActiveGrid(), &document, mode, rect, FSession.TileProject().BackgroundCell(),
                                   [this] { NotifyBeforeChange(); }))
            CommitGridChange();
        break;
    }
    case TWorkspaceEditCommand::wecPaste: {
        const TGridPastePlan plan = PlanGridPaste(FGridClipboard.HasData(), IsMapGridState(), ActiveGridCursorValid(),
                                                  ActiveGridCursor(), ActiveGridHasSelection(), ActiveGridSelectionRect());
        if (plan.Action == TGridPasteAction::gpaEmptyClipboard) {
            ShowInformation(AppMessageText("Schowek komorek znakowych jest pusty."));
            return;
        }
        if (plan.Action == TGridPasteAction::gpaPasteNow) {
            TRect pasted;
            if (FGridClipboard.PasteTo(ActiveGrid(), &document, mode, plan.Position, false,
                                       TCharacterCellPasteMode::ccpmTargetCharacterSets,
                                       [this] { NotifyBeforeChange(); }, pasted)) {
                // The pasted area becomes the selection before the commit, so the commit slot
                // already sees the new selection.
                SetActiveGridSelection(pasted);
                CommitGridChange();
            }
            return;
        }
        TCharacterCellPasteMode chosen = FPasteMode;
        // If the user dismisses the choice, the method leaves with the remembered mode unchanged
        // and no new preview started. Without the slot, the remembered mode is used.
        if (FPort.ChoosePasteMode && !FPort.ChoosePasteMode(FPasteMode, chosen)) return;
        FPasteMode = chosen;
        // The map is not changed yet. These members hold the pending paste until
        // CommitPastePreview or CancelPastePreview ends it.
        FPastePreviewCell = plan.Position;
        FPastePreviewActive = true;
        SetActiveGridCursor(plan.Position);
        InvalidateViews();
        UpdateStatus();
        break;
    }
    default: break;
    }
}

void TTileMapCellCommands::ApplyGridTransform(const TWorkspaceCommandPlan& APlan)
{
    TCharacterCellGrid* grid = ActiveGrid();
    const TRect rect = ActiveGridRect();
    if (grid == nullptr || rect.IsEmpty()) return;
    NotifyBeforeChange();
    bool resized = false;
    TRect result;
    // A refused transform skips the selection, the commit and the canvas update, although the
    // before-change slot has already run.
    if (!ApplyCharacterGridTransform(APlan, grid, rect, FSession.TileProject().BackgroundCell(), resized, result))
        return;
    // A selection follows the transformed area, but none is created when the transform worked
    // without one.
    if (ActiveGridHasSelection()) SetActiveGridSelection(result);
    CommitGridChange();
    if (resized) UpdateCanvasSize(true);
}

void TTileMapCellCommands::CancelPastePreview()
{
    // Returning early when no preview is showing spares callers such as copy and cut a needless
    // redraw.
    if (!FPastePreviewActive) return;
    ResetPastePreview();
    InvalidateViews();
    UpdateStatus();
}

void TTileMapCellCommands::CommitPastePreview()
{
    TCharacterCellGrid* grid = ActiveGrid();
    // The clipboard and the grid are checked again because either may have changed since the
    // preview began.
    if (!FPastePreviewActive || !FGridClipboard.HasData() || grid == nullptr) return;
    TRect pasted;
    try {
        // A failed paste keeps the preview, so the user can move it or cancel.
        if (!FGridClipboard.PasteTo(grid, &FSession.CharacterDocument(), FSession.GraphicsMode(), FPastePreviewCell,
                                    State() == TEditorWorkspaceState::ewsScreenLayout, FPasteMode,
                                    [this] { NotifyBeforeChange(); }, pasted))
            return;
    } catch (const Exception& e) {
        AppMessageDlg(e.what(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    // The preview ends only after a successful paste, and the mode stays remembered for the next
    // one.
    FPastePreviewActive = false;
    SetActiveGridSelection(pasted);
    CommitGridChange();
}

} // namespace orvik
