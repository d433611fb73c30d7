/*
 * Turns mouse and key input on a character grid into edits of the active tile or map, and paints
 * both views. A mouse handler reads fresh options, converts the pixel position to a cell and,
 * outside the text tool, lets a workspace controller plan the action; the host then carries it out
 * through its callbacks and requests the repaint. A paint stroke spans several events: the press
 * opens the gesture, moves add cells, the left release closes it. An empty callback is skipped.
 * The session, controllers, canvas and palette are borrowed pointers and must outlive the host.
 */
#include "workspaces/CharacterGridWorkspaceHost.h"

#include "characters/CharacterSelectionRange.h"
#include "model/CharacterGraphics.h"
#include "model/CharacterGridClipboard.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/MapWorkspacePresenter.h"
#include "workspaces/StampWorkspaceController.h"
#include "workspaces/TileWorkspacePresenter.h"

#include <algorithm>

namespace orvik {

namespace grid_host_cpp {

// Buttons other than the three named ones fall through to gpbOther, so the planners still receive
// a defined value.
TGridPointerButton ToGridPointerButton(TEditorMouseButton AButton)
{
    switch (AButton) {
    case TEditorMouseButton::embLeft: return TGridPointerButton::gpbLeft;
    case TEditorMouseButton::embRight: return TGridPointerButton::gpbRight;
    case TEditorMouseButton::embMiddle: return TGridPointerButton::gpbMiddle;
    }
    return TGridPointerButton::gpbOther;
}

// C++ division truncates toward zero, so the quotient is lowered by one when there is a remainder
// and the signs differ. With B = 8, A = -1 gives 0 and becomes -1, while A = -8 has no remainder
// and stays -1. B must not be zero.
std::int32_t HostFloorDiv(std::int32_t A, std::int32_t B)
{
    const std::int32_t q = A / B;
    return (A % B != 0 && (A < 0) != (B < 0)) ? q - 1 : q;
}

// Runs an optional callback and drops its result. Code that has to know whether something changed
// uses Ask instead.
template <typename F, typename... A>
void Call(const F& AFunction, A&&... AArgs)
{
    if (AFunction) AFunction(std::forward<A>(AArgs)...);
}

// An empty callback counts as a false answer, so callers treat a missing feature like an edit that
// did nothing. Arguments are forwarded as references where the caller passes a variable, which is
// how the TryPick callbacks can fill in their value.
template <typename F, typename... A>
bool Ask(const F& AFunction, A&&... AArgs)
{
    return AFunction && AFunction(std::forward<A>(AArgs)...);
}

// The text tool counts only in screen layout. On a plain map the same tool setting goes on to the
// normal map planning.
bool IsTextTool(const TCharacterGridWorkspaceOptions& AOptions)
{
    return AOptions.ScreenLayout && AOptions.DrawTool == TDrawTool::dtText;
}

} // namespace grid_host_cpp


// The five pointers that are used without a later null check must be present, or construction
// fails with an exception. The palette is not checked here; it is only handed on to the painters.
TCharacterGridWorkspaceHost::TCharacterGridWorkspaceHost(
    TEditorSession* ASession, TStampWorkspaceController* AStampWorkspace, TTileWorkspaceController* ATileWorkspace,
    TMapWorkspaceController* AMapWorkspace, TMainCanvasController* AMainCanvas, const TAtariPalette* APalette,
    TCharacterGridFeaturePort AFeature, TCharacterGridPaintBoxPort APaintBox, TCharacterGridWorkspaceUiPort AUi)
    : FSession(ASession), FStampWorkspace(AStampWorkspace), FTileWorkspace(ATileWorkspace),
      FMapWorkspace(AMapWorkspace), FMainCanvas(AMainCanvas), FPalette(APalette), FFeature(std::move(AFeature)),
      FPaintBox(std::move(APaintBox)), FUi(std::move(AUi))
{
    if (FSession == nullptr || FStampWorkspace == nullptr || FTileWorkspace == nullptr || FMapWorkspace == nullptr ||
        FMainCanvas == nullptr)
        throw EArgumentNilException(AppMessageText("Host siatki znakow wymaga sesji, kontrolerow i plotna."));
}

// Options, geometry and refresh

TCharacterGridWorkspaceOptions TCharacterGridWorkspaceHost::ResolveOptions() const
{
    // Options are queried anew on each call, so a handler should take one copy and use it
    // throughout. The pixel sizes are raised to at least 1 because they scale the cell size that
    // mouse positions are divided by: a zoom of 0 would give a cell width of 0.
    TCharacterGridWorkspaceOptions options;
    if (FUi.QueryOptions) options = FUi.QueryOptions();
    options.PixelWidth = std::max(options.PixelWidth, 1);
    options.PixelHeight = std::max(options.PixelHeight, 1);
    return options;
}

// Screen size of one character cell in the session's graphics mode. If a mode has cells of 4 by 8
// pixels and the zoom is 3 by 2, the result is 12 by 16.
void TCharacterGridWorkspaceHost::CellPixelSize(std::int32_t& AWidth, std::int32_t& AHeight) const
{
    const TCharacterGridWorkspaceOptions options = ResolveOptions();
    AWidth = CharacterCellWidth(FSession->GraphicsMode()) * options.PixelWidth;
    AHeight = CharacterCellHeight(FSession->GraphicsMode()) * options.PixelHeight;
}

void TCharacterGridWorkspaceHost::InvalidateWorkspace() const { grid_host_cpp::Call(FPaintBox.Invalidate); }

void TCharacterGridWorkspaceHost::UpdateWorkspaceNow() const { grid_host_cpp::Call(FPaintBox.Update); }

// Common ending of the handled key commands. The cursor is brought into view before the repaint is
// requested, and the plain workspace repaint is only the fallback for a UI without the combined
// canvas and thumbnail callback.
void TCharacterGridWorkspaceHost::RefreshAfterKeyAction() const
{
    grid_host_cpp::Call(FUi.EnsureCursorVisible);
    if (FUi.InvalidateCanvasAndThumbnail) FUi.InvalidateCanvasAndThumbnail();
    else InvalidateWorkspace();
    grid_host_cpp::Call(FUi.UpdateStatus);
}

bool TCharacterGridWorkspaceHost::PastePreviewActive() const { return grid_host_cpp::Ask(FFeature.PastePreviewActive); }

// The controller decides, also when there is no active tile and it gets nullptr. DrawMapWorkspace
// uses the answer to leave out the character range while a tile is being stamped.
bool TCharacterGridWorkspaceHost::UsesTileStamp() const
{
    const TMapTileDefinition* tile = FFeature.ActiveTile ? FFeature.ActiveTile() : nullptr;
    return FStampWorkspace->StampSourceUsesTile(false, tile);
}

void TCharacterGridWorkspaceHost::InvalidateSelectedTile() const
{
    grid_host_cpp::Call(FFeature.InvalidateTile, FStampWorkspace->SelectedTileSetIndex(), FStampWorkspace->SelectedTileIndex());
}

// Needs no null check for the tile here, as the pointer goes to the controller as it is. The
// controller also receives the header height, so X and Y stay in paint box coordinates.
bool TCharacterGridWorkspaceHost::TileCellAtMouse(std::int32_t X, std::int32_t Y, TPoint& ACell) const
{
    std::int32_t cw = 0, ch = 0;
    CellPixelSize(cw, ch);
    const TMapTileDefinition* tile = FFeature.ActiveTile ? FFeature.ActiveTile() : nullptr;
    return FTileWorkspace->CellAtPoint(tile, X, Y, cw, ch, GridHeaderHeight, ACell);
}

// Subtracts the header and divides by the cell size. With cells 16 wide, X = 35 is column 2 and X
// = -1 is column -1, which fails the bounds test. ACell is written even for a cell outside the
// grid; it stays untouched only without a grid or when the pointer is in the header.
bool TCharacterGridWorkspaceHost::MapCellAtMouse(std::int32_t X, std::int32_t Y, TPoint& ACell) const
{
    const TCharacterCellGrid* grid = FFeature.ActiveGrid ? FFeature.ActiveGrid() : nullptr;
    if (grid == nullptr || Y < GridHeaderHeight) return false;
    std::int32_t cw = 0, ch = 0;
    CellPixelSize(cw, ch);
    // Floor, not truncation: a pointer just left of the map is in column -1, not column 0.
    ACell = {grid_host_cpp::HostFloorDiv(X, cw), grid_host_cpp::HostFloorDiv(Y - GridHeaderHeight, ch)};
    return CellInRect({0, 0, grid->WidthChars(), grid->HeightChars()}, ACell);
}

// Repaints only the area around one cell, or around the whole stamp when AIncludeStamp is set and
// the controller widens the rectangle. It does nothing without a map or without either paint box
// callback. For cell (2, 1) with 16 by 16 cells, the area runs from 29 to 52 across, and from 13
// to 36 plus the header height down.
void TCharacterGridWorkspaceHost::InvalidateMapCell(TPoint ACell, bool AIncludeStamp)
{
    const TCharacterMap* map = FFeature.ActiveMap ? FFeature.ActiveMap() : nullptr;
    if (map == nullptr || !FPaintBox.ClientRect || !FPaintBox.InvalidateRect) return;
    TRect cells{ACell.X, ACell.Y, ACell.X + 1, ACell.Y + 1};
    if (AIncludeStamp) {
        const TMapTileDefinition* tile = FFeature.ActiveTile ? FFeature.ActiveTile() : nullptr;
        FStampWorkspace->StampCursorCellRect(ACell, false, tile, cells);
    }
    // A stamp near the right or bottom edge can reach past the map, so its rectangle is cut to the
    // map size before it is turned into pixels.
    cells.Right = std::min<std::int32_t>(cells.Right, map->WidthChars());
    cells.Bottom = std::min<std::int32_t>(cells.Bottom, map->HeightChars());
    std::int32_t cw = 0, ch = 0;
    CellPixelSize(cw, ch);
    // The margin covers the cursor frame, which straddles the cell border.
    const TRect area{cells.Left * cw - 3, cells.Top * ch + GridHeaderHeight - 3, cells.Right * cw + 4,
                     cells.Bottom * ch + GridHeaderHeight + 4};
    // Clipping to the visible client area can leave nothing, for instance when the cell is
    // scrolled out of view; no repaint is requested then.
    const TRect client = FPaintBox.ClientRect();
    const TRect dirty{std::max(area.Left, client.Left), std::max(area.Top, client.Top),
                      std::min(area.Right, client.Right), std::min(area.Bottom, client.Bottom)};
    if (!dirty.IsEmpty()) FPaintBox.InvalidateRect(dirty);
}

// Paints one cell with the tools that work cell by cell; a true result tells the caller to mark or
// commit the change. Tools such as line, rectangle and fill return false here, because they are
// applied elsewhere from the press or the release.
bool TCharacterGridWorkspaceHost::PaintMapCellWithTool(TPoint ACell,
                                                       const TCharacterGridWorkspaceOptions& AOptions) const
{
    switch (AOptions.DrawTool) {
    case TDrawTool::dtPoint: return grid_host_cpp::Ask(FFeature.SetMapCharacterCell, ACell);
    case TDrawTool::dtSpray: return grid_host_cpp::Ask(FFeature.SprayMap, ACell, AOptions.SprayRadius, AOptions.SprayDensity);
    case TDrawTool::dtCharacterCell: return grid_host_cpp::Ask(FFeature.StampMapSource, ACell);
    default: return false;
    }
}

// Drawing

void TCharacterGridWorkspaceHost::DrawTileWorkspace(TCanvas& ACanvas, const TRect& AClientRect)
{
    const TCharacterGridWorkspaceOptions o = ResolveOptions();
    // The tile and map views share FPreviewBuffer, so the presentation borrows it only for the
    // duration of this paint call.
    TTileWorkspacePresentation p = BuildTilePresentation(
        &ACanvas, AClientRect, FFeature.ActiveTile ? FFeature.ActiveTile() : nullptr, o.PixelWidth, o.PixelHeight,
        GridHeaderHeight, FSession->GraphicsMode(), FPalette, &FSession->CharacterDocument(), &FPreviewBuffer,
        FTileWorkspace);
    p.PixelGridVisible = o.PixelGridVisible;
    p.PixelGridColor = o.PixelGridColor;
    p.CharacterGridVisible = o.CharacterGridVisible;
    p.CharacterGridColor = o.CharacterGridColor;
    p.CharacterAttributeVisible = o.CharacterAttributeVisible;
    p.SelectionColor = o.SelectionColor;
    p.CursorColor = o.CursorColor;
    p.WindowColor = o.WindowColor;
    p.FaceColor = o.FaceColor;
    PaintTileWorkspace(p);
}

void TCharacterGridWorkspaceHost::DrawMapWorkspace(TCanvas& ACanvas)
{
    const TCharacterGridWorkspaceOptions o = ResolveOptions();
    const TMapTileDefinition* tile = FFeature.ActiveTile ? FFeature.ActiveTile() : nullptr;
    // A range and a selected character matter only while stamping characters. For other tools and
    // for a tile stamp they keep their neutral values, null and the background reference.
    const TCharacterSelectionRange* range = nullptr;
    TCharacterCellRef selected = TCharacterCellRef::Background();
    if (o.DrawTool == TDrawTool::dtCharacterCell && !UsesTileStamp()) {
        range = FUi.QueryCharacterRange ? FUi.QueryCharacterRange() : nullptr;
        if (o.CharacterOccurrenceVisible && FFeature.SelectedCharacterCell) selected = FFeature.SelectedCharacterCell();
    }
    TMapWorkspacePresentation p;
    p.Canvas = &ACanvas;
    p.Map = FFeature.ActiveMap ? FFeature.ActiveMap() : nullptr;
    p.Controller = FMapWorkspace;
    p.PreviewBuffer = &FPreviewBuffer;
    p.Image = &FSession->Image();
    p.Mask = &FSession->Mask();
    p.Palette = FPalette;
    p.CharacterDocument = &FSession->CharacterDocument();
    p.DliProgram = &FSession->DliProgram();
    p.PmgDocument = &FSession->PmgDocument();
    p.GraphicsMode = FSession->GraphicsMode();
    p.ColorRegisters = FSession->ColorRegisters();
    p.PmgColorRegisters = o.PmgColorRegisters;
    p.PmgRegisters = o.PmgRegisters;
    p.ScreenGeometry = o.ScreenGeometry;
    p.ProportionalPixels = FSession->ProportionalPixels();
    p.PixelWidth = o.PixelWidth;
    p.PixelHeight = o.PixelHeight;
    // Worked out from the options copy taken at the start instead of through CellPixelSize, which
    // would query the options again and could disagree with the zoom used in the rest of this
    // presentation.
    p.CellWidth = CharacterCellWidth(p.GraphicsMode) * o.PixelWidth;
    p.CellHeight = CharacterCellHeight(p.GraphicsMode) * o.PixelHeight;
    p.PlayfieldOffset = o.PlayfieldOffset;
    p.ScreenLayout = o.ScreenLayout;
    p.DliOverlayVisible = o.DliOverlayVisible;
    p.PmgViewVisible = o.PmgViewVisible;
    p.PmgSoloActiveObjectOnly = o.PmgSoloActiveObjectOnly;
    p.MaskOverlayColor = o.MaskOverlayColor;
    p.CharacterGridVisible = o.CharacterGridVisible;
    p.CharacterGridColor = o.CharacterGridColor;
    p.CharacterAttributeVisible = o.CharacterAttributeVisible;
    p.CharacterOccurrenceVisible = o.CharacterOccurrenceVisible;
    p.SelectionColor = o.SelectionColor;
    p.DrawTool = o.DrawTool;
    p.CursorColor = o.CursorColor;
    p.GuideColor = o.SelectionColor;
    p.GuidePreviewActive = o.GuidePreviewActive;
    p.GuidePreviewId = o.GuidePreviewId;
    p.GuidePreviewPosition = o.GuidePreviewPosition;
    p.WindowColor = o.WindowColor;
    p.FaceColor = o.FaceColor;
    // Guides belong to a screen document, so they are set only in screen layout and only when a
    // screen is active.
    if (o.ScreenLayout) {
        if (const TScreenDocument* screen = FSession->ActiveScreenContext().ActiveScreen()) p.Guides = &screen->Guides();
    }
    // The cursor data is prepared first because the map painter receives the same presentation.
    // Painting then goes from bottom to top: map, paste preview, text preview, and the cursor last
    // so that the previews don't cover it.
    PrepareMapCursorPresentation(p, FStampWorkspace, tile, range, selected);
    PaintMapWorkspace(p);
    DrawPastePreview(ACanvas, o);
    if (grid_host_cpp::IsTextTool(o)) grid_host_cpp::Call(FUi.DrawTextPreview);
    PaintMapCursor(p);
}

void TCharacterGridWorkspaceHost::DrawPastePreview(TCanvas& ACanvas, const TCharacterGridWorkspaceOptions& AOptions)
{
    const TCharacterGridClipboard* clipboard = FFeature.GridClipboard ? FFeature.GridClipboard() : nullptr;
    const TCharacterCellGrid* grid = FFeature.ActiveGrid ? FFeature.ActiveGrid() : nullptr;
    // All four conditions are needed: an active preview, a clipboard, data in it and a grid to
    // paste into. The block is read only after HasData has confirmed it.
    if (!PastePreviewActive() || clipboard == nullptr || !clipboard->HasData() || grid == nullptr) return;
    TPastePreviewPresentation p;
    p.Canvas = &ACanvas;
    p.Grid = grid;
    p.Block = clipboard->Block();
    p.PreviewBuffer = &FPreviewBuffer;
    p.Palette = FPalette;
    p.GraphicsMode = FSession->GraphicsMode();
    const TPoint cell = FFeature.PastePreviewCell ? FFeature.PastePreviewCell() : TPoint{};
    p.PreviewColumn = cell.X;
    p.PreviewRow = cell.Y;
    p.CellWidth = CharacterCellWidth(p.GraphicsMode) * AOptions.PixelWidth;
    p.CellHeight = CharacterCellHeight(p.GraphicsMode) * AOptions.PixelHeight;
    PaintMapPastePreview(p);
}

// Tile editor

void TCharacterGridWorkspaceHost::TileMouseDown(TEditorMouseButton AButton, TShiftState, std::int32_t X,
                                                std::int32_t Y)
{
    const TCharacterGridWorkspaceOptions options = ResolveOptions();
    TPoint cell{-1, -1};
    // The middle button never yields a valid cell, because it skips the hit test. Starting a pan
    // therefore leaves the tile cursor where it was.
    const bool valid = AButton != TEditorMouseButton::embMiddle && TileCellAtMouse(X, Y, cell);
    const TTilePointerDownAction action =
        TTileWorkspaceController::PlanPointerDown(grid_host_cpp::ToGridPointerButton(AButton), valid, options.DrawTool);
    // The cursor moves before the action runs, so picking, selecting and painting all start with
    // the cursor on the pressed cell.
    if (valid) FTileWorkspace->SetCursor(cell, true);
    switch (action) {
    case TTilePointerDownAction::tpdaNone: return;
    case TTilePointerDownAction::tpdaBeginPan: grid_host_cpp::Call(FUi.BeginPan, X, Y); return;
    // A successful pick makes the cell's set, index and attribute the current character. If the
    // pick fails, the current character is kept.
    case TTilePointerDownAction::tpdaPickCell: {
        TCharacterCellRef value;
        if (grid_host_cpp::Ask(FFeature.TryPickTileCell, cell, value)) {
            grid_host_cpp::Call(FUi.SelectCharacter, value.CharacterSetIndex, value.CharacterIndex, value.Attribute, true);
            grid_host_cpp::Call(FUi.UpdateStatus);
        }
        break;
    }
    case TTilePointerDownAction::tpdaBeginSelection:
        FTileWorkspace->BeginSelection(cell);
        InvalidateWorkspace();
        grid_host_cpp::Call(FUi.UpdateSelection);
        break;
    // The gesture is opened before the first write, so that write belongs to it just like those
    // TileMouseMove adds later. A cell is marked as painted, and the view refreshed, only if the
    // write reported success.
    case TTilePointerDownAction::tpdaBeginPainting:
        FTileWorkspace->BeginPainting();
        grid_host_cpp::Call(FFeature.BeginPaintGesture);
        if (grid_host_cpp::Ask(FFeature.SetTileCell, cell)) {
            FTileWorkspace->MarkPainted(cell);
            InvalidateWorkspace();
            InvalidateSelectedTile();
        }
        break;
    }
    grid_host_cpp::Call(FUi.UpdateStatus);
}

void TCharacterGridWorkspaceHost::TileMouseMove(TShiftState AShift, std::int32_t X, std::int32_t Y)
{
    const bool panActive = FMainCanvas->GetViewPanActive();
    TPoint cell{-1, -1};
    // While the view is panned the hit test is skipped, so the pointer counts as being off the
    // tile and no cell is painted or selected.
    const bool valid = !panActive && TileCellAtMouse(X, Y, cell);
    // On the tile, a change means a new cell or no cursor so far; off the tile, it means there is
    // still a cursor to clear. Moving within (2, 1) gives false, the first move outside gives
    // true, and further moves outside give false again.
    const bool cursorChanged =
        valid ? (!FTileWorkspace->CursorValid() || !(cell == FTileWorkspace->Cursor())) : FTileWorkspace->CursorValid();
    const bool shouldPaint = valid && FTileWorkspace->ShouldPaint(cell);
    const TTilePointerMovePlan plan =
        TTileWorkspaceController::PlanPointerMove(panActive, valid, AShift.Contains(TShiftStateItem::ssLeft),
                                                  FTileWorkspace->Selecting(), cursorChanged, shouldPaint);
    if (plan.PanView) {
        grid_host_cpp::Call(FUi.UpdatePan, X, Y);
        return;
    }
    if (plan.ClearCursor) {
        FTileWorkspace->ClearCursor();
        InvalidateWorkspace();
        grid_host_cpp::Call(FUi.UpdateStatus);
        return;
    }
    if (plan.UpdateSelection) {
        FTileWorkspace->UpdateSelection(cell);
        InvalidateWorkspace();
        grid_host_cpp::Call(FUi.UpdateStatus);
        return;
    }
    if (plan.UpdateCursor) {
        FTileWorkspace->SetCursor(cell, true);
        InvalidateWorkspace();
        grid_host_cpp::Call(FUi.UpdateStatus);
    }
    // Painting is not an alternative to the cursor update above: a drag onto a new cell can do
    // both in one event. Panning, clearing and selecting have already returned by now.
    if (plan.PaintCell && grid_host_cpp::Ask(FFeature.SetTileCell, cell)) {
        FTileWorkspace->MarkPainted(cell);
        InvalidateWorkspace();
        InvalidateSelectedTile();
    }
}

void TCharacterGridWorkspaceHost::TileMouseUp(TEditorMouseButton AButton, TShiftState, std::int32_t, std::int32_t)
{
    if (AButton == TEditorMouseButton::embMiddle) grid_host_cpp::Call(FUi.EndPan);
    if (AButton != TEditorMouseButton::embLeft) return;
    // Selection and painting are both ended without asking which one was active, so a left release
    // leaves neither open whatever the press had started.
    FTileWorkspace->EndSelection();
    FTileWorkspace->EndPainting();
    // No commit here: a tile cell edit marks the session modified itself.
    grid_host_cpp::Call(FFeature.EndPaintGesture);
    InvalidateSelectedTile();
    grid_host_cpp::Call(FUi.UpdateStatus);
}

// Returns true only for commands handled here. Without an active tile, or for another command, it
// returns false before anything is repainted.
bool TCharacterGridWorkspaceHost::TileKeyAction(const TEditorKeyAction& AAction)
{
    TMapTileDefinition* tile = FFeature.ActiveTile ? FFeature.ActiveTile() : nullptr;
    if (tile == nullptr) return false;
    switch (AAction.Command) {
    case TEditorKeyCommand::ekcCancel:
        FTileWorkspace->ClearSelection();
        grid_host_cpp::Call(FUi.UpdateSelection);
        break;
    case TEditorKeyCommand::ekcMoveCursor: FTileWorkspace->MoveCursor(tile, AAction.MoveDelta); break;
    // One key press is a complete gesture around a single cell. The commit runs only if the write
    // succeeded, and before the gesture is closed.
    case TEditorKeyCommand::ekcDrawAtCursor:
        grid_host_cpp::Call(FFeature.BeginPaintGesture);
        if (grid_host_cpp::Ask(FFeature.SetTileCell, FTileWorkspace->Cursor())) grid_host_cpp::Call(FFeature.CommitGridChange);
        grid_host_cpp::Call(FFeature.EndPaintGesture);
        break;
    // Clears the selection if there is one, otherwise the single cursor cell; right and bottom are
    // exclusive, so a cursor at (3, 2) gives the rectangle 3, 2, 4, 3. Undo is pushed before
    // clearing, while the old cells are still in place.
    case TEditorKeyCommand::ekcDeleteAtCursor: {
        const TPoint c = FTileWorkspace->Cursor();
        const TRect rect = FTileWorkspace->HasSelection() ? FTileWorkspace->SelectionRect() : TRect{c.X, c.Y, c.X + 1, c.Y + 1};
        grid_host_cpp::Call(FUi.PushUndo);
        grid_host_cpp::Call(FFeature.ClearGridRect, rect);
        grid_host_cpp::Call(FFeature.CommitGridChange);
        break;
    }
    default: return false;
    }
    FTileWorkspace->SetCursor(FTileWorkspace->Cursor(), true);
    RefreshAfterKeyAction();
    return true;
}

// Map editor and screen layout

void TCharacterGridWorkspaceHost::MapMouseDown(TEditorMouseButton AButton, TShiftState AShift, std::int32_t X,
                                               std::int32_t Y)
{
    const TCharacterGridWorkspaceOptions options = ResolveOptions();
    const TDrawTool tool = options.DrawTool;
    TPoint cell{-1, -1};
    const bool valid = AButton != TEditorMouseButton::embMiddle && MapCellAtMouse(X, Y, cell);
    // The text tool is handled before any planning, so the map planner and its paste handling
    // don't see these presses.
    if (grid_host_cpp::IsTextTool(options)) {
        if (AButton == TEditorMouseButton::embMiddle) {
            grid_host_cpp::Call(FUi.BeginPan, X, Y);
            return;
        }
        // The text code gets the press first. If it takes a left press, the mouse is captured so
        // that a drag keeps reporting outside the paint box; MapMouseUp releases it. If it
        // declines, a left press on a valid cell moves the text anchor there, and anything else
        // ends without a repaint.
        if (grid_host_cpp::Ask(FUi.TextMouseDown, AButton, AShift, X, Y)) {
            if (AButton == TEditorMouseButton::embLeft) grid_host_cpp::Call(FPaintBox.SetCapture);
            InvalidateWorkspace();
        } else if (AButton == TEditorMouseButton::embLeft && valid) {
            FMapWorkspace->SetCursor(cell, true);
            grid_host_cpp::Call(FUi.SetTextAnchor, cell.X, cell.Y);
            InvalidateWorkspace();
        } else {
            return;
        }
        UpdateWorkspaceNow();
        grid_host_cpp::Call(FUi.UpdateStatus);
        return;
    }

    const TMapPointerDownAction action =
        TMapWorkspaceController::PlanPointerDown(grid_host_cpp::ToGridPointerButton(AButton), valid, PastePreviewActive(), tool);
    if (valid) FMapWorkspace->SetCursor(cell, true);
    switch (action) {
    // The actions that return from this switch skip the repaint and status update at the end of
    // the method.
    case TMapPointerDownAction::mpdaNone: return;
    case TMapPointerDownAction::mpdaCancelPaste: grid_host_cpp::Call(FFeature.CancelPastePreview); return;
    case TMapPointerDownAction::mpdaBeginPan: grid_host_cpp::Call(FUi.BeginPan, X, Y); return;
    // The commit takes no position of its own, so the preview must be moved to the pressed cell
    // first. Otherwise the block would land where the preview was last placed.
    case TMapPointerDownAction::mpdaCommitPaste:
        grid_host_cpp::Call(FFeature.SetPastePreviewCell, cell);
        grid_host_cpp::Call(FFeature.CommitPastePreview);
        return;
    // Picking from the map also prepares stamping: the picked character becomes current, the stamp
    // source is set to characters, and the character cell tool is selected by its own call, which
    // is why SelectStampSource gets false. A failed pick changes none of these.
    case TMapPointerDownAction::mpdaPickCell: {
        TCharacterCellRef value;
        if (grid_host_cpp::Ask(FFeature.TryPickMapCell, cell, value)) {
            grid_host_cpp::Call(FUi.SelectCharacter, value.CharacterSetIndex, value.CharacterIndex, value.Attribute, true);
            grid_host_cpp::Call(FFeature.SelectStampSource, TStampSourceKind::sskCharacter, false);
            grid_host_cpp::Call(FUi.SelectTool, static_cast<int>(TDrawTool::dtCharacterCell));
            grid_host_cpp::Call(FUi.UpdateStatus);
        }
        return;
    }
    case TMapPointerDownAction::mpdaBeginSelection:
        FMapWorkspace->BeginSelection(cell);
        grid_host_cpp::Call(FUi.UpdateSelection);
        break;
    // Dragging inside the selection moves it; a press elsewhere, or without a selection, pans the
    // view. That pan is held by the left button, so MapMouseUp has to end it on a left release
    // too.
    case TMapPointerDownAction::mpdaBeginMoveOrPan:
        if (FMapWorkspace->HasSelection() && CellInRect(FMapWorkspace->SelectionRect(), cell))
            grid_host_cpp::Call(FFeature.BeginMapMove, cell);
        else
            grid_host_cpp::Call(FUi.BeginPan, X, Y);
        break;
    // Only the start of the shape is recorded here. The cells are changed in MapMouseUp, once the
    // end is known.
    case TMapPointerDownAction::mpdaBeginShape: FMapWorkspace->BeginShape(cell); break;
    case TMapPointerDownAction::mpdaFill: grid_host_cpp::Call(FFeature.FloodFillMap, cell); break;
    // As in the tile editor, the gesture opens before the first write. The layout preview is
    // synced only after a successful write, and spraying repaints the whole workspace because it
    // can change cells around the pressed one, beyond the small area repainted below.
    case TMapPointerDownAction::mpdaBeginPainting:
        FMapWorkspace->BeginPainting();
        grid_host_cpp::Call(FFeature.BeginPaintGesture);
        if (PaintMapCellWithTool(cell, options)) {
            grid_host_cpp::Call(FUi.SyncScreenLayoutPreview);
            FMapWorkspace->MarkPainted(cell);
            if (tool == TDrawTool::dtSpray) InvalidateWorkspace();
        }
        break;
    }
    // A character stamp covers the stamp's cells, a tile or a range alike.
    if (tool == TDrawTool::dtPoint || tool == TDrawTool::dtSpray || tool == TDrawTool::dtCharacterCell)
        InvalidateMapCell(cell, tool == TDrawTool::dtCharacterCell);
    else
        InvalidateWorkspace();
    UpdateWorkspaceNow();
    grid_host_cpp::Call(FUi.UpdateStatus);
}

void TCharacterGridWorkspaceHost::MapMouseMove(TShiftState AShift, std::int32_t X, std::int32_t Y)
{
    const TCharacterGridWorkspaceOptions options = ResolveOptions();
    const bool panActive = FMainCanvas->GetViewPanActive();
    TPoint cell{-1, -1};
    const bool valid = !panActive && MapCellAtMouse(X, Y, cell);
    TMapWorkspaceController& map = *FMapWorkspace;

    if (grid_host_cpp::IsTextTool(options)) {
        if (panActive) {
            grid_host_cpp::Call(FUi.UpdatePan, X, Y);
            return;
        }
        // If the text code doesn't use the move, only a step onto another valid cell is worth a
        // repaint; movement within the same cell returns early.
        if (!grid_host_cpp::Ask(FUi.TextMouseMove, AShift, X, Y)) {
            if (!valid || (map.CursorValid() && cell == map.Cursor())) return;
            map.SetCursor(cell, true);
        }
        InvalidateWorkspace();
        UpdateWorkspaceNow();
        grid_host_cpp::Call(FUi.UpdateStatus);
        return;
    }

    const bool pasteActive = PastePreviewActive();
    // Collects all the planner needs before anything is changed, so its decision rests on the
    // state from before this move. The cursor test follows the same rule as in TileMouseMove.
    TMapPointerMoveState state;
    state.PanActive = panActive;
    state.CellValid = valid;
    state.PastePreviewActive = pasteActive;
    state.PasteCellChanged = valid && !(cell == (FFeature.PastePreviewCell ? FFeature.PastePreviewCell() : TPoint{}));
    state.LeftPressed = AShift.Contains(TShiftStateItem::ssLeft);
    state.Selecting = map.Selecting();
    state.MovingSelection = map.MovingSelection();
    state.DraggingShape = map.DraggingShape();
    state.ShouldPaint = valid && map.ShouldPaint(cell);
    state.CursorChanged = valid ? (!map.CursorValid() || !(cell == map.Cursor())) : map.CursorValid();
    const TMapPointerMoveAction action = TMapWorkspaceController::PlanPointerMove(state);
    // The old cursor is saved because SetCursor and ClearCursor overwrite it, and its frame still
    // has to be repainted away afterwards.
    const TPoint oldCursor = map.Cursor();
    const bool oldCursorValid = map.CursorValid();
    const bool stampFrame = options.DrawTool == TDrawTool::dtCharacterCell;

    if (action == TMapPointerMoveAction::mpmaPan) {
        grid_host_cpp::Call(FUi.UpdatePan, X, Y);
        return;
    }
    // Off the map only clearing the cursor has an effect. The old cursor area is enough to repaint
    // unless character occurrences are shown, in which case the whole workspace is redrawn.
    if (!valid) {
        if (action != TMapPointerMoveAction::mpmaClearCursor) return;
        map.ClearCursor();
        if (options.CharacterOccurrenceVisible) InvalidateWorkspace();
        else InvalidateMapCell(oldCursor, stampFrame);
    } else if (action == TMapPointerMoveAction::mpmaMovePastePreview) {
        grid_host_cpp::Call(FFeature.SetPastePreviewCell, cell);
        map.SetCursor(cell, true);
        InvalidateWorkspace();
    } else if (pasteActive) {
        return;
    } else {
        switch (action) {
        case TMapPointerMoveAction::mpmaUpdateSelection: map.UpdateSelection(cell); break;
        case TMapPointerMoveAction::mpmaUpdateMove: map.UpdateMove(cell); break;
        case TMapPointerMoveAction::mpmaUpdateShape: map.UpdateShape(cell); break;
        case TMapPointerMoveAction::mpmaPaint:
            if (PaintMapCellWithTool(cell, options)) {
                grid_host_cpp::Call(FUi.SyncScreenLayoutPreview);
                map.MarkPainted(cell);
                if (options.DrawTool == TDrawTool::dtSpray) InvalidateWorkspace();
            }
            break;
        default: break;
        }
        // The cursor follows the pointer after the gesture step, whichever action was planned, and
        // also when there was none.
        map.SetCursor(cell, true);
        // A selection, a move or a shape can cover many cells, so the whole workspace is
        // repainted. Otherwise two small areas do: for a step from (4, 2) to (5, 2), one around
        // each of these cells.
        if (map.Selecting() || map.MovingSelection() || map.DraggingShape() || options.CharacterOccurrenceVisible) {
            InvalidateWorkspace();
        } else {
            if (oldCursorValid) InvalidateMapCell(oldCursor, stampFrame);
            InvalidateMapCell(cell, stampFrame);
        }
    }
    UpdateWorkspaceNow();
    grid_host_cpp::Call(FUi.UpdateStatus);
}

void TCharacterGridWorkspaceHost::MapMouseUp(TEditorMouseButton AButton, TShiftState, std::int32_t X, std::int32_t Y)
{
    const TCharacterGridWorkspaceOptions options = ResolveOptions();
    // Comes before the text branch, so a middle-button pan ends with the text tool as well.
    if (AButton == TEditorMouseButton::embMiddle) grid_host_cpp::Call(FUi.EndPan);
    if (grid_host_cpp::IsTextTool(options) && grid_host_cpp::Ask(FUi.TextMouseUp, AButton)) {
        grid_host_cpp::Call(FPaintBox.ReleaseCapture);
        InvalidateWorkspace();
        UpdateWorkspaceNow();
        grid_host_cpp::Call(FUi.UpdateStatus);
        return;
    }
    if (AButton != TEditorMouseButton::embLeft) return;
    if (FMainCanvas->GetViewPanActive()) grid_host_cpp::Call(FUi.EndPan);
    TMapWorkspaceController& map = *FMapWorkspace;
    // At most one of the three endings runs: a move is committed, a shape is applied, or painted
    // cells are committed. The move is tested first.
    if (map.MovingSelection()) {
        TRect moved;
        grid_host_cpp::Call(FFeature.CommitMapMove, moved);
    } else if (map.DraggingShape()) {
        // Released above the cells the line ends at the last cell the drag visited.
        TPoint end = map.ShapeCurrentCell();
        // The result is ignored on purpose of the drag's end: below the header the released cell
        // is taken even if it lies beyond the grid, for example column -1 to the left of it.
        if (Y >= GridHeaderHeight) MapCellAtMouse(X, Y, end);
        const TPoint start = map.ShapeStartCell();
        // Start and end are read before the controller closes the shape, and the local copies are
        // used from here on.
        map.EndShape();
        switch (options.DrawTool) {
        case TDrawTool::dtLine: grid_host_cpp::Call(FFeature.ApplyMapLine, start, end); break;
        case TDrawTool::dtRectangle: grid_host_cpp::Call(FFeature.ApplyMapRectangle, start, end, options.FillShape); break;
        case TDrawTool::dtBrush: grid_host_cpp::Call(FFeature.FillMapRectWithTile, start, end); break;
        default: break;
        }
    } else if (map.Painting() && grid_host_cpp::Ask(FFeature.PaintChangePending)) {
        grid_host_cpp::Call(FFeature.CommitGridChange);
    }
    // These calls run after every left release that gets this far, whichever ending was taken, so
    // no selection or paint state is carried into the next press.
    map.EndSelection();
    map.EndPainting();
    grid_host_cpp::Call(FFeature.EndPaintGesture);
    InvalidateWorkspace();
    UpdateWorkspaceNow();
    grid_host_cpp::Call(FFeature.RefreshTilePreview);
    grid_host_cpp::Call(FUi.UpdateStatus);
}

bool TCharacterGridWorkspaceHost::MapKeyAction(const TEditorKeyAction& AAction)
{
    const TCharacterGridWorkspaceOptions options = ResolveOptions();
    TCharacterCellGrid* grid = FFeature.ActiveGrid ? FFeature.ActiveGrid() : nullptr;
    if (grid == nullptr) return false;
    TMapWorkspaceController& map = *FMapWorkspace;
    const bool pasteActive = PastePreviewActive();
    // Cancelling a paste takes precedence over the text tool and the general cancel. It returns at
    // once and leaves the selection alone, so a second cancel is needed to clear that.
    if (pasteActive && AAction.Command == TEditorKeyCommand::ekcCancel) {
        grid_host_cpp::Call(FFeature.CancelPastePreview);
        return true;
    }
    if (grid_host_cpp::IsTextTool(options)) {
        switch (AAction.Command) {
        case TEditorKeyCommand::ekcCancel: grid_host_cpp::Call(FUi.CancelText); break;
        // With the text tool the anchor follows the keyboard cursor, so the text moves along with
        // the arrow commands. The delete command is not handled in this branch and returns false.
        case TEditorKeyCommand::ekcMoveCursor:
            map.MoveCursor(grid, AAction.MoveDelta);
            grid_host_cpp::Call(FUi.SetTextAnchor, map.Cursor().X, map.Cursor().Y);
            break;
        case TEditorKeyCommand::ekcDrawAtCursor: grid_host_cpp::Call(FUi.SetTextAnchor, map.Cursor().X, map.Cursor().Y); break;
        default: return false;
        }
    } else {
        switch (AAction.Command) {
        case TEditorKeyCommand::ekcCancel:
            // Cells a broken-off gesture already painted are committed, or closing would lose them.
            grid_host_cpp::Call(FFeature.CancelPaintGesture);
            // The controller and the feature each keep part of a running gesture, so both are
            // told: the controller drops its selection and gestures, the feature its map move. The
            // UI hears of the selection last, when it is already gone.
            map.ClearSelection();
            map.CancelGestures();
            grid_host_cpp::Call(FFeature.CancelMapMove);
            grid_host_cpp::Call(FUi.UpdateSelection);
            break;
        case TEditorKeyCommand::ekcMoveCursor:
            map.MoveCursor(grid, AAction.MoveDelta);
            // The preview is placed at the cursor's position after the move, so it stays in step
            // with whatever limits the controller applied.
            if (pasteActive) grid_host_cpp::Call(FFeature.SetPastePreviewCell, map.Cursor());
            break;
        case TEditorKeyCommand::ekcDrawAtCursor:
            // During a paste preview the draw command places the block at the cursor and returns,
            // so the current tool doesn't paint on top of it.
            if (pasteActive) {
                grid_host_cpp::Call(FFeature.SetPastePreviewCell, map.Cursor());
                grid_host_cpp::Call(FFeature.CommitPastePreview);
                return true;
            }
            grid_host_cpp::Call(FFeature.BeginPaintGesture);
            // With a tool that doesn't paint single cells this returns false, so the gesture opens
            // and closes without a commit.
            if (PaintMapCellWithTool(map.Cursor(), options)) grid_host_cpp::Call(FFeature.CommitGridChange);
            grid_host_cpp::Call(FFeature.EndPaintGesture);
            break;
        // Follows the same order as in the tile editor: choose the selection or the one cursor
        // cell, push undo, clear, commit. Pushing undo after the clear would store the cells
        // already emptied.
        case TEditorKeyCommand::ekcDeleteAtCursor: {
            const TPoint c = map.Cursor();
            const TRect rect = map.HasSelection() ? map.SelectionRect() : TRect{c.X, c.Y, c.X + 1, c.Y + 1};
            grid_host_cpp::Call(FUi.PushUndo);
            grid_host_cpp::Call(FFeature.ClearGridRect, rect);
            grid_host_cpp::Call(FFeature.CommitGridChange);
            break;
        }
        default: return false;
        }
    }
    map.SetCursor(map.Cursor(), true);
    RefreshAfterKeyAction();
    return true;
}

} // namespace orvik
