/*
 * Decides which parts of the editor window need repainting and gathers the editor state that the
 * canvas, the side strips, the rulers and the header are painted from. State comes from the
 * session, the workspace controllers and two sets of optional callbacks, the geometry port and the
 * render port; where a callback or object is missing, a default is used or the step is skipped.
 * The Invalidate methods turn image pixels into canvas units and only request a repaint. The Paint
 * methods later read the current state afresh, fill a presentation record and hand it to free
 * functions or port callbacks that draw. Both halves share the same pixel size, playfield offset
 * and tool lookups, so what is invalidated has to match where things are drawn.
 */
#include "mainwindow/coordinators/MainRenderCoordinator.h"

#include "canvas/Canvas.h"
#include "canvas/EditorViewport.h"
#include "canvas/GraphicsWorkspaceHost.h"
#include "canvas/MainCanvasBarsPresenter.h"
#include "canvas/MainCanvasController.h"
#include "canvas/MainCanvasPresenter.h"
#include "dli_pmg/DliWorkspaceController.h"
#include "dli_pmg/PmgWorkspaceController.h"
#include "mainwindow/MainFormToolRules.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainProjectCommands.h"
#include "mainwindow/coordinators/MainStatusText.h"
#include "model/AtariGraphicsModes.h"
#include "model/BrushDefinition.h"
#include "model/BrushPreviewPalette.h"
#include "model/CanvasGuides.h"
#include "model/CharacterGraphics.h"
#include "model/DrawingToolPatterns.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"
#include "shell/AppFont.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace orvik {

using enum TDrawTool;
using enum TMainCanvasStrip;
using enum TMainViewRegion;

namespace {

// Port callbacks may be left unset, and calling an empty std::function throws, so queries with a
// plain default go through here. ADefault is what the caller sees when nothing is connected.
template <typename T>
T RenderAsk(const std::function<T()>& AQuery, T ADefault)
{
    return AQuery ? AQuery() : ADefault;
}

void RenderRun(const std::function<void()>& AAction)
{
    if (AAction) AAction();
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647, so a far-off edge stays on its own
// side of the canvas.
std::int32_t RenderClampInt(std::int64_t AValue)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(AValue, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The rows [top, bottom) of a drag or brush, cut to the image.
void RenderClampLineRange(std::int32_t& ATop, std::int32_t& ABottom, std::int32_t AImageHeight)
{
    // For an image 192 rows high, -5 to 10 becomes 0 to 10, while 200 to 210 becomes 192 to 192,
    // an empty range that the palette loops skip.
    ATop = std::clamp(ATop, 0, std::max(0, AImageHeight));
    // Must follow the clamp of ATop, whose new value is the lower bound here. The inner max keeps
    // the upper bound from falling below the lower one, which std::clamp requires.
    ABottom = std::clamp(ABottom, ATop, std::max(ATop, AImageHeight));
}

} // namespace

// Stores the pointers as given, without checks, so the methods test for null where they can do
// without an object. FView and FGraphicsWorkspace are not set from these parameters, and the
// methods using them allow for null as well.
TMainRenderCoordinator::TMainRenderCoordinator(TEditorSession* ASession, TAtariPalette* APalette,
                                               TWorkspaceStateController* AWorkspaceState,
                                               TMainCanvasController* AMainCanvas,
                                               TDliWorkspaceController* ADliWorkspace,
                                               TPmgWorkspaceController* APmgWorkspace,
                                               TBrushDefinition* ABrushDefinition,
                                               TDrawingToolPatternState* ADrawingPatternState,
                                               TMainFormState* AViewState, TMainRenderGeometryPort AGeometry,
                                               TMainRenderPort APort, std::int32_t ACharacterHeaderWidth,
                                               std::int32_t AColorBarColumnWidth, std::int32_t AGridHeaderHeight)
    : FSession(ASession), FPalette(APalette), FWorkspaceState(AWorkspaceState), FMainCanvas(AMainCanvas),
      FDliWorkspace(ADliWorkspace), FPmgWorkspace(APmgWorkspace), FBrushDefinition(ABrushDefinition),
      FDrawingPatternState(ADrawingPatternState), FViewState(AViewState), FGeometry(std::move(AGeometry)),
      FPort(std::move(APort)), FCharacterHeaderWidth(ACharacterHeaderWidth),
      FColorBarColumnWidth(AColorBarColumnWidth), FGridHeaderHeight(AGridHeaderHeight)
{
}

std::int32_t TMainRenderCoordinator::PixelWidth() const
{
    // Falls back to one canvas unit per image pixel, so scaled coordinates stay usable when no
    // geometry is connected.
    return RenderAsk<std::int32_t>(FGeometry.PixelScreenWidth, 1);
}

std::int32_t TMainRenderCoordinator::PixelHeight() const
{
    return RenderAsk<std::int32_t>(FGeometry.PixelScreenHeight, 1);
}

TPoint TMainRenderCoordinator::PlayfieldOffset() const
{
    // Measured in image pixels, not canvas units: callers multiply it by PixelWidth and
    // PixelHeight.
    return RenderAsk<TPoint>(FGeometry.PlayfieldOffset, {});
}

TAtariColorRegisters TMainRenderCoordinator::BaseColorRegisters() const
{
    // The port takes precedence over the session's own registers; default registers are returned
    // only when both are absent.
    if (FGeometry.BaseColorRegisters) return FGeometry.BaseColorRegisters();
    return FSession != nullptr ? FSession->ColorRegisters() : TAtariColorRegisters{};
}

TMainSystemColors TMainRenderCoordinator::SystemColors() const
{
    return RenderAsk<TMainSystemColors>(FPort.SystemColors, {});
}

bool TMainRenderCoordinator::CharacterMode() const
{
    // Without a session this is false, which also keeps CurrentDrawTool from returning
    // dtCharacterCell in that case.
    return FSession != nullptr && GetAtariGraphicsModeInfo(FSession->GraphicsMode()).CharacterMode;
}

bool TMainRenderCoordinator::PmgCanvasEditActive() const
{
    return RenderAsk<bool>(FPort.PmgCanvasEditActive, false);
}

TDrawTool TMainRenderCoordinator::CurrentDrawTool() const
{
    // Values beyond dtText are treated as dtPoint, so a tool added after dtText in the enum needs
    // this limit moved before it can reach the painting code.
    const TDrawTool tool = RenderAsk<TDrawTool>(FGeometry.QueryDrawTool, dtPoint);
    if (static_cast<int>(tool) > static_cast<int>(dtText)) return dtPoint;
    // The character cell tool has no meaning in a mode without character cells. Falling back here
    // lets the callers use cell sizes without testing the mode again.
    if (tool == dtCharacterCell && !CharacterMode()) return dtPoint;
    return tool;
}

TRect TMainRenderCoordinator::ContentClientRect() const
{
    // Keeps only the size of the view's content and moves the origin to (0, 0). With no view the
    // rectangle is empty.
    if (FView == nullptr) return {};
    const TRect content = FView->ContentRect();
    return {0, 0, content.Width(), content.Height()};
}

TPoint TMainRenderCoordinator::CanvasPointToStrip(TMainCanvasStrip AStrip, TPoint APoint) const
{
    // With no mapping connected, strip and canvas are taken to share one coordinate system and the
    // point comes back unchanged.
    return FPort.CanvasPointToStrip ? FPort.CanvasPointToStrip(AStrip, APoint) : APoint;
}

// Invalidation.

void TMainRenderCoordinator::InvalidateViewRegions(TMainViewRegions ARegions)
{
    // Runs on each call, whichever regions are asked for, and before any of them is invalidated,
    // so the selection state is refreshed ahead of the repaint requests.
    RenderRun(FGeometry.UpdateSelectionState);
    const auto strip = [this](TMainCanvasStrip AStrip) {
        if (FPort.InvalidateStrip) FPort.InvalidateStrip(AStrip);
    };
    if (ARegions.Contains(mvrScreenInfo)) strip(mcsScreenInfo);
    if (ARegions.Contains(mvrCharacterRows)) strip(mcsCharacterRows);
    if (ARegions.Contains(mvrDliTiming)) strip(mcsDliTiming);
    // The corner and both rulers are one region and are invalidated together; there is no way to
    // ask for just one of them here.
    if (ARegions.Contains(mvrGuideRulers)) {
        strip(mcsGuideCorner);
        strip(mcsHorizontalRuler);
        strip(mcsVerticalRuler);
    }
    if (ARegions.Contains(mvrCanvas) && FView != nullptr) {
        const TRect client = ContentClientRect();
        if (!client.IsEmpty()) FView->InvalidateContent(client);
    }
    if (ARegions.Contains(mvrTilePreview)) RenderRun(FPort.InvalidateTilePreview);
    // A missing HasThumbnailPaintBox query counts as yes. The cached view is marked invalid before
    // the timer is consulted, so the mark is set whether the repaint is requested now or left for
    // later.
    if (ARegions.Contains(mvrThumbnail) && RenderAsk<bool>(FPort.HasThumbnailPaintBox, true)) {
        if (FViewState != nullptr) FViewState->LastThumbnailViewValid = false;
        // The running refresh timer finds the view marked and repaints at its next tick.
        if (!RenderAsk<bool>(FPort.ThumbnailRefreshPending, false)) RenderRun(FPort.InvalidateThumbnailPaintBox);
    }
}

void TMainRenderCoordinator::InvalidateCanvasRect(std::int64_t ALeft, std::int64_t ATop, std::int64_t ARight,
                                                  std::int64_t ABottom)
{
    if (FView == nullptr) return;
    const TRect client = ContentClientRect();
    // Cuts the request to the client area while still in 64 bits and narrows afterwards. A request
    // wholly outside ends with crossed edges: 400 to 500 against a client width of 320 gives left
    // 400 and right 320, which the IsEmpty test has to drop.
    const TRect rect{RenderClampInt(std::max<std::int64_t>(ALeft, client.Left)),
                     RenderClampInt(std::max<std::int64_t>(ATop, client.Top)),
                     RenderClampInt(std::min<std::int64_t>(ARight, client.Right)),
                     RenderClampInt(std::min<std::int64_t>(ABottom, client.Bottom))};
    if (!rect.IsEmpty()) FView->InvalidateContent(rect);
}

void TMainRenderCoordinator::InvalidateMappedRect(const TRect& AImageRect, std::int32_t ALeadMargin,
                                                  std::int32_t ATrailMargin)
{
    // The scale factors are held in 64 bits so that the products below cannot overflow for large
    // coordinates or zoom.
    const std::int64_t pw = PixelWidth();
    const std::int64_t ph = PixelHeight();
    const TPoint offset = PlayfieldOffset();
    // Adds the playfield offset in image pixels, scales, then widens by margins in canvas units.
    // With pixel width 2, offset 16 and margins 4 and 5, image columns 10 to 12 become 2 * 26 - 4
    // = 48 to 2 * 28 + 5 = 61.
    InvalidateCanvasRect(pw * (std::int64_t(AImageRect.Left) + offset.X) - ALeadMargin,
                         ph * (std::int64_t(AImageRect.Top) + offset.Y) - ALeadMargin,
                         pw * (std::int64_t(AImageRect.Right) + offset.X) + ATrailMargin,
                         ph * (std::int64_t(AImageRect.Bottom) + offset.Y) + ATrailMargin);
}

void TMainRenderCoordinator::InvalidateImageRect(const TRect& ARect)
{
    if (FSession == nullptr) return;
    const std::int32_t width = FSession->Image().Width();
    const std::int32_t height = FSession->Image().Height();
    TRect rect;
    // Left and Top are cut first because they become the lower bounds for Right and Bottom, so the
    // result is never inverted. On an image 160 wide, columns -3 to 5 become 0 to 5, and 170 to
    // 180 becomes 160 to 160, which is empty.
    rect.Left = std::clamp(ARect.Left, 0, width);
    rect.Top = std::clamp(ARect.Top, 0, height);
    rect.Right = std::clamp(ARect.Right, rect.Left, width);
    rect.Bottom = std::clamp(ARect.Bottom, rect.Top, height);
    if (rect.IsEmpty()) return;
    InvalidateMappedRect(rect, 4, 5);
    // The thumbnail shows the image too, so a changed area outdates it. An empty area returns
    // earlier and leaves it alone. This call also refreshes the selection state.
    InvalidateViewRegions({mvrThumbnail});
}

void TMainRenderCoordinator::InvalidateToolPreviewRect(const TRect& ARect)
{
    // In contrast to InvalidateImageRect, the area is not cut to the image and the thumbnail is
    // left alone; only the canvas client area limits it.
    InvalidateMappedRect(ARect, 4, 5);
}

TRect TMainRenderCoordinator::StampCursorPixelRect(TPoint APixel) const
{
    // Needs a session, and a pixel inside the image: integer division rounds towards zero, so a
    // small negative coordinate would land in cell 0. InvalidatePixelCell checks both before
    // calling.
    const TAtariGraphicsMode mode = FSession->GraphicsMode();
    // At least 1, since the size is used as a divisor just below.
    const std::int32_t cw = std::max(1, CharacterCellWidth(mode));
    const std::int32_t ch = std::max(1, CharacterCellHeight(mode));
    const TPoint cell{APixel.X / cw, APixel.Y / ch};
    // The stamp may cover more than one cell, so the port can widen the area; without it the
    // single cell under the pixel is used. With cells 8 pixels wide, pixel 19 lies in cell 2,
    // which gives columns 16 to 24.
    const TRect cells = FPort.StampCursorCellRect ? FPort.StampCursorCellRect(cell)
                                                  : TRect{cell.X, cell.Y, cell.X + 1, cell.Y + 1};
    // Stamps near an edge can reach past the image, so the block is cut to it.
    return {std::max(0, cw * cells.Left), std::max(0, ch * cells.Top),
            std::min(FSession->Image().Width(), cw * cells.Right),
            std::min(FSession->Image().Height(), ch * cells.Bottom)};
}

// Invalidates what the cursor covers at one image pixel. The order of the cases matters: PMG
// editing comes before everything else, then the occurrence overlay, then the tools with a large
// cursor, and last the plain single-pixel cursor.
void TMainRenderCoordinator::InvalidatePixelCell(TPoint APixel)
{
    if (FSession == nullptr) return;
    const std::int32_t width = FSession->Image().Width();
    const std::int32_t height = FSession->Image().Height();
    const TDrawTool tool = CurrentDrawTool();
    if (PmgCanvasEditActive()) {
        TRect rect;
        // The port's rectangle is already in canvas units, so it gets a margin of 3 but no scaling
        // or offset. If the port is missing or returns false, the pixel's own cell is used with a
        // zero playfield offset, unlike the ordinary case at the end.
        if (FView != nullptr && FPort.PmgCursorScreenRect && FPort.PmgCursorScreenRect(APixel, rect))
            InvalidateCanvasRect(std::int64_t(rect.Left) - 3, std::int64_t(rect.Top) - 3,
                                 std::int64_t(rect.Right) + 3, std::int64_t(rect.Bottom) + 3);
        else
            InvalidatePixelCellRect(FView, APixel, width, height, {}, PixelWidth(), PixelHeight());
        return;
    }
    // Occurrence marks may lie anywhere on the canvas, so the rectangle of one cell is not enough
    // and the whole canvas is repainted.
    if (FViewState != nullptr && FViewState->CharacterOccurrenceOverlayVisible && CharacterMode()) {
        InvalidateViewRegions({mvrCanvas});
        return;
    }
    // A brush stamp can span many pixels around the cursor, so its full bounds are invalidated,
    // including parts beyond the image edge.
    if (tool == dtBrush && FBrushDefinition != nullptr) {
        InvalidateMappedRect(FBrushDefinition->StampBounds(APixel.X, APixel.Y), 4, 5);
        return;
    }
    if (tool == dtCharacterCell) {
        // Has to come before StampCursorPixelRect, which expects a pixel inside the image.
        if (APixel.X < 0 || APixel.Y < 0 || APixel.X >= width || APixel.Y >= height) return;
        InvalidateMappedRect(StampCursorPixelRect(APixel), 3, 4);
        return;
    }
    InvalidatePixelCellRect(FView, APixel, width, height, PlayfieldOffset(), PixelWidth(), PixelHeight());
}

void TMainRenderCoordinator::ClearScrollBoxBackground()
{
    FillScrollBoxBackground(FView);
}

// Painting.

void TMainRenderCoordinator::PaintWorkspace(TCanvas& ACanvas)
{
    using enum TEditorWorkspaceState;
    // With no workspace controller the graphics canvas is painted, so the coordinator works
    // without one.
    const TEditorWorkspaceState state = FWorkspaceState != nullptr ? FWorkspaceState->State() : ewsGraphics;
    switch (state) {
    case ewsTile:
        if (FPort.DrawTileWorkspace) FPort.DrawTileWorkspace(ACanvas);
        break;
    case ewsScreenLayout:
    case ewsMap:
        if (FPort.DrawMapWorkspace) FPort.DrawMapWorkspace(ACanvas);
        break;
    case ewsWorldMap:
        // The world map callback takes its colours from the view state, so both must be present;
        // otherwise nothing is drawn.
        if (FPort.DrawWorldMapWorkspace && FViewState != nullptr)
            FPort.DrawWorldMapWorkspace(ACanvas, FViewState->SelectionColor, FViewState->KeyboardCursorColor);
        break;
    case ewsGraphics: PaintGraphicsCanvas(ACanvas); break;
    }
}

// Fills a single presentation record from the current state and then paints the layers in a fixed
// order. The record holds pointers into the session and the controllers, so none of them may be
// replaced before the last paint call returns.
void TMainRenderCoordinator::PaintGraphicsCanvas(TCanvas& ACanvas)
{
    if (FSession == nullptr || FView == nullptr || FViewState == nullptr) return;
    const TActiveScreenContext& context = FSession->ActiveScreenContext();
    const TPixelImage* image = context.CurrentImage();
    if (image == nullptr) return;
    const TScreenDocument* screen = context.ActiveScreen();
    const TAtariGraphicsMode mode = context.CurrentGraphicsMode();
    const bool characterMode = GetAtariGraphicsModeInfo(mode).CharacterMode;
    // When the port is connected its answer is final: a null from it means no program and does not
    // fall back to the one in the context.
    const TDliColorProgram* dliProgram =
        FPort.DliActiveRenderProgram ? FPort.DliActiveRenderProgram() : context.CurrentDliProgram();
    // The image and the PMG layer can use different programs. A path preview replaces the program
    // and the automations for PMG only, while a preset preview replaces just the automations. If
    // both are active, the path preview wins.
    const TDliColorProgram* pmgDliProgram = dliProgram;
    const TDliAutomationCollection* automations = context.CurrentDliAutomations();
    if (FDliWorkspace != nullptr && FDliWorkspace->PathPreviewActive()) {
        pmgDliProgram = &FDliWorkspace->PathPreviewProgram();
        automations = &FDliWorkspace->PathPreviewAutomations();
    } else if (FDliWorkspace != nullptr && FDliWorkspace->PresetPreviewActive()) {
        automations = &FDliWorkspace->PresetPreviewAutomations();
    }
    const TPoint offset = PlayfieldOffset();
    const std::int32_t pw = PixelWidth();
    const std::int32_t ph = PixelHeight();
    const TDrawTool tool = CurrentDrawTool();
    const bool pmg = PmgCanvasEditActive();
    const TMainFormState& view = *FViewState;
    // The drag previews further down depend on this; the paste preview does not.
    const bool dragging = FMainCanvas != nullptr && FMainCanvas->Dragging();

    TMainCanvasPresentation p;
    p.Canvas = &ACanvas;
    p.Image = image;
    p.Mask = context.CurrentMask();
    p.CharacterDocument = context.CurrentCharacterDocument();
    p.PmgDocument = context.CurrentPmgDocument();
    p.GraphicsMode = mode;
    p.ColorRegisters = context.CurrentColorRegisters();
    p.ScreenGeometry = context.CurrentScreenGeometry();
    p.ProportionalPixels = context.CurrentProportionalPixels();
    p.Palette = FPalette;
    p.DliProgram = dliProgram;
    p.PmgDliProgram = pmgDliProgram;
    // These come from BaseColorRegisters, where the port may override the session, whereas
    // ColorRegisters above is read from the active screen context.
    p.PmgColorRegisters = BaseColorRegisters();
    p.PmgRegisters = FPort.PmgBaseRegisters ? FPort.PmgBaseRegisters() : ClearDliPmgRegisters();
    p.PixelWidth = pw;
    p.PixelHeight = ph;
    p.PlayfieldOffset = offset;
    p.ViewMode = QueryViewMode(view.ViewImageVisible, view.ViewMaskVisible, RenderAsk<int>(FGeometry.ViewModeIndex, -1));
    p.ViewImageVisible = view.ViewImageVisible;
    p.ViewMaskVisible = view.ViewMaskVisible;
    p.MaskOverlayColor = view.MaskOverlayColor;
    p.MaskOpacity = view.MaskOpacity;
    p.PixelGridVisible = view.PixelGridVisible;
    p.PixelGridColor = view.PixelGridColor;
    // The view switch can stay on while the mode has no characters, so the mode is tested as well.
    // The occurrence and attribute overlays follow the same rule.
    p.CharacterGridVisible = view.CharacterCellGridVisible && characterMode;
    p.CharacterGridColor = view.CharacterGridColor;
    p.TileGridVisible = view.TileGridVisible;
    p.TileGridColor = view.TileGridColor;
    p.TileWidth = FSession->TileWidth();
    p.TileHeight = FSession->TileHeight();
    p.DliOverlayVisible = FDliWorkspace != nullptr && FDliWorkspace->OverlayVisible();
    p.CharacterOccurrenceVisible = view.CharacterOccurrenceOverlayVisible && characterMode;
    p.CharacterAttributeVisible = view.CharacterAttributeOverlayVisible && characterMode;
    // Occurrences are tied to a selected cell only when the character cell tool stamps characters.
    // With a tile as the source there is no such cell, and SelectedCharacterCell is not asked.
    p.CharacterOccurrenceForCell = p.CharacterOccurrenceVisible && tool == dtCharacterCell &&
                                   !RenderAsk<bool>(FPort.StampSourceUsesTile, false);
    if (p.CharacterOccurrenceForCell && FPort.SelectedCharacterCell) p.OccurrenceCell = FPort.SelectedCharacterCell();
    if (FMainCanvas != nullptr) {
        p.KeyboardCursor = FMainCanvas->KeyboardCursor();
        p.KeyboardCursorValid = FMainCanvas->KeyboardCursorValid();
    }
    // The path editor needs the PMG layer as its background, so opening it shows the layer even
    // when the PMG view is switched off.
    p.ShowPmgOverlay = view.PmgViewVisible || (FDliWorkspace != nullptr && FDliWorkspace->PathEditorVisible());
    p.PmgSoloActiveObjectOnly = FPmgWorkspace != nullptr && FPmgWorkspace->SoloMode();
    // Receives the program from the context rather than the port's override, together with the
    // automations chosen above, so an active preview affects the horizontal positions.
    PreparePmgHposSources(p, context.CurrentDliProgram(), automations, image->Height());
    // Only these four tools use the shared drag preview; scalpel and move have their own further
    // down. A selection dragged while PMG editing is active is left out.
    p.ToolPreviewVisible = dragging && (tool == dtSelect || tool == dtLine || tool == dtRectangle || tool == dtEllipse) &&
                           !(pmg && tool == dtSelect);
    p.DrawTool = tool;
    if (FMainCanvas != nullptr) {
        p.DragStartPixel = FMainCanvas->DragStartPixel();
        p.DragCurrentPixel = FMainCanvas->DragCurrentPixel();
    }
    p.FillShape = RenderAsk<bool>(FGeometry.FillShape, false);
    p.PatternDefinition = FBrushDefinition;
    p.PatternSource = RenderAsk<bool>(FGeometry.PatternSourceSelected, false) ? TDrawingPatternSource::dpsPattern
                                                                        : TDrawingPatternSource::dpsColor;
    p.PatternAnchor = FDrawingPatternState != nullptr ? FDrawingPatternState->Anchor() : TBrushPatternAnchor::bpaCanvas;
    // Brush palettes are costly to build for many lines, so they are prepared only when a pattern
    // will really be previewed.
    if (p.ToolPreviewVisible && p.PatternSource == TDrawingPatternSource::dpsPattern && ToolUsesDrawingPattern(tool) &&
        FBrushDefinition != nullptr) {
        const std::int32_t slot = FSession->ActiveSlot();
        const bool perLine = static_cast<bool>(FPort.DliEffectiveColorRegistersForLine);
        // Registers can change from line to line. The default palette takes those of the line
        // where the drag began, or the session's registers when no per-line source is connected.
        const TAtariColorRegisters registers =
            perLine ? FPort.DliEffectiveColorRegistersForLine(p.DragStartPixel.Y) : FSession->ColorRegisters();
        p.PatternDefaultPalette = BuildBrushPreviewPalette(FPalette, FSession->GraphicsMode(), registers, slot);
        std::int32_t top = std::min(p.DragStartPixel.Y, p.DragCurrentPixel.Y);
        std::int32_t bottom = std::max(p.DragStartPixel.Y, p.DragCurrentPixel.Y) + 1;
        RenderClampLineRange(top, bottom, FSession->Image().Height());
        // Entry i of PatternPalettesByLine belongs to line top + i. The first line must therefore
        // be the clamped value, and the loop may not skip a line.
        p.PatternPaletteFirstLine = top;
        if (perLine) {
            // Fetched once before the loop, so a connected register cache is filled once and not
            // for each line.
            const auto lineRegisters = LineRegisters();
            for (std::int32_t line = top; line < bottom; ++line)
                p.PatternPalettesByLine.push_back(
                    BuildBrushPreviewPalette(FPalette, FSession->GraphicsMode(), lineRegisters(line), slot));
        }
    }
    if (FMainCanvas != nullptr) {
        p.SelectionVisible = FMainCanvas->GetHasSelection();
        p.SelectionRect = FMainCanvas->GetSelectionRect();
        p.SelectionRegion = &FMainCanvas->SelectionRegion();
    }
    const TGraphicsWorkspaceHost* host = FGraphicsWorkspace;
    // The contour lives in the workspace host and is read only while a scalpel drag is running
    // outside PMG editing.
    p.ScalpelPreviewVisible = dragging && tool == dtScalpel && !pmg && host != nullptr;
    if (p.ScalpelPreviewVisible) {
        p.ScalpelContour = host->GetScalpelContour();
        p.ScalpelNodeCount = host->GetScalpelNodeCount();
        p.ScalpelActiveNodeIndex = host->ScalpelNodeDragIndex();
    }
    p.SelectionColor = view.SelectionColor;
    const TClipboardBlock* moveBlock = host != nullptr ? host->MoveBlock() : nullptr;
    // The image preview gives way only when PMG editing is active and the PMG workspace holds a
    // move block of its own.
    p.MovePreviewVisible = dragging && tool == dtMove && moveBlock != nullptr &&
                           !(pmg && FPmgWorkspace != nullptr && FPmgWorkspace->MoveBlock() != nullptr);
    p.MoveBlock = moveBlock;
    if (FMainCanvas != nullptr) {
        const TRect preview = FMainCanvas->MovePreviewRect();
        p.MovePosition = {preview.Left, preview.Top};
    }
    const TClipboardBlock* clipboard = host != nullptr ? host->ClipboardBlock() : nullptr;
    // Pasting is not tied to a drag: an active paste preview and a clipboard block are enough.
    p.PastePreviewVisible = FMainCanvas != nullptr && FMainCanvas->PastePreviewActive() && clipboard != nullptr;
    p.PasteBlock = clipboard;
    if (FMainCanvas != nullptr) p.PastePosition = FMainCanvas->PastePreviewPos();
    // The active slot is treated as see-through in both the moved and the pasted block; -1 means
    // that no slot is.
    const int transparent = host != nullptr && host->TransparentBlockPreview() ? FSession->ActiveSlot() : -1;
    p.MoveTransparentPixel = transparent;
    p.PasteTransparentPixel = transparent;
    // The blink phase is part of the condition, so the highlight is absent from repaints made
    // during the off phase and the fields keep their defaults.
    if (FDliWorkspace != nullptr && FDliWorkspace->HighlightVisible() && FDliWorkspace->HighlightBlinkOn()) {
        p.DliHighlightVisible = true;
        p.DliHighlightStartLine = FDliWorkspace->HighlightStartLine();
        p.DliHighlightEndLine = FDliWorkspace->HighlightEndLine();
    }
    p.CanvasClientRect = ContentClientRect();
    // Guides belong to a screen document, so an image shown without an active screen has none.
    p.Guides = screen != nullptr ? &screen->Guides() : nullptr;
    p.GuideColor = view.SelectionColor;
    p.GuidePreviewActive = RenderAsk<bool>(FPort.GuideDragging, false);
    p.GuidePreviewId = RenderAsk<std::uint32_t>(FPort.GuideDragId, 0);
    p.GuidePreviewPosition = RenderAsk<std::int32_t>(FPort.GuidePreviewPosition, 0);

    // From here on order is what the user sees, since later layers cover earlier ones: image, PMG
    // overlay, guide lines, tool previews and cursor, then the path editor, and the export frame
    // on top.
    PaintCanvasImageLayers(p);
    if (p.ShowPmgOverlay) {
        PaintCanvasPmgOverlay(p);
        if (FPort.DrawPmgHposDragPreview) FPort.DrawPmgHposDragPreview(ACanvas, tool == dtMove);
        if (FPort.DrawPmgMovePreview) FPort.DrawPmgMovePreview(ACanvas, tool == dtMove);
    }
    PaintCanvasGuideLines(p);
    {
        // Image pixel (0, 0) at the playfield's corner.
        const TCanvasStateGuard guard(ACanvas);
        // The previews below use image coordinates without the offset, so the origin is moved
        // instead: offset 8 at pixel width 2 shifts by 16 units. The guard is confined to this
        // block because the drawing after it expects the unshifted canvas.
        ACanvas.MoveOrigin(offset.X * pw, offset.Y * ph);
        PaintCanvasToolPreviews(p);
        if (tool == dtText && FPort.DrawTextToolPreview) FPort.DrawTextToolPreview(ACanvas, pw, ph, view.SelectionColor);
        // The ordinary cursor is drawn within the shifted origin. The PMG cursor waits until after
        // the block, because its rectangle is already in canvas coordinates.
        if (!pmg) PaintKeyboardCursor(ACanvas, tool, false);
        PaintCanvasDliHighlight(p);
    }
    if (FPort.DrawDliPathEditor) FPort.DrawDliPathEditor(ACanvas);
    // While PMG editing is active but the PMG view is hidden, neither of the two cursor calls
    // runs.
    if (pmg && view.PmgViewVisible) PaintKeyboardCursor(ACanvas, tool, true);
    if (FPort.DrawAtariExportFrame) FPort.DrawAtariExportFrame(ACanvas);
}

std::function<TAtariColorRegisters(std::int32_t ALine)> TMainRenderCoordinator::LineRegisters() const
{
    // Without a cache the per-line port is returned as it is, and it may be empty. Callers
    // therefore test DliEffectiveColorRegistersForLine before they use the result.
    if (!FPort.DliLineRegisterCache) return FPort.DliEffectiveColorRegistersForLine;
    // Shared ownership keeps the filled cache alive for as long as the returned function exists
    // and lets copies of that function use the same data.
    auto cache = std::make_shared<TDliLineRegisterCache>();
    FPort.DliLineRegisterCache(*cache);
    const TAtariColorRegisters base = BaseColorRegisters();
    return [cache, base](std::int32_t ALine) {
        // An empty cache gives the base registers for any line, which also protects the size minus
        // 1 below.
        if (cache->empty()) return base;
        return (*cache)[static_cast<std::size_t>(std::clamp<std::int64_t>(ALine, 0, std::int64_t(cache->size()) - 1))];
    };
}

// Picks the cursor shape for the tool and draws it at the keyboard position. It uses FSession
// without a test, so it may only be called once a session is known to exist, as
// PaintGraphicsCanvas ensures. The caller also sets the canvas origin that goes with APmg.
void TMainRenderCoordinator::PaintKeyboardCursor(TCanvas& ACanvas, TDrawTool ATool, bool APmg)
{
    if (FMainCanvas == nullptr || FViewState == nullptr || FView == nullptr) return;
    const TPoint cursor = FMainCanvas->KeyboardCursor();
    const bool valid = FMainCanvas->KeyboardCursorValid();
    const TColor color = FViewState->KeyboardCursorColor;
    const std::int32_t pw = PixelWidth();
    const std::int32_t ph = PixelHeight();
    const std::int32_t width = FSession->Image().Width();
    const std::int32_t height = FSession->Image().Height();
    if (APmg) {
        // Selecting and moving show no keyboard cursor during PMG editing, and neither does an
        // invalid position.
        if (ATool == dtSelect || ATool == dtMove || !valid) return;
        TRect rect;
        // The port supplies a finished screen rectangle. If it cannot, a plain one-pixel cursor is
        // drawn at the same position.
        if (FPort.PmgCursorScreenRect && FPort.PmgCursorScreenRect(cursor, rect))
            PaintSelectionFrameRect(ACanvas, rect, color);
        else
            PaintKeyboardCursorRect(ACanvas, cursor, valid, color, pw, ph);
        return;
    }
    const TAtariGraphicsMode mode = FSession->GraphicsMode();
    if (ATool == dtCharacterCell && valid) {
        const std::int32_t cw = CharacterCellWidth(mode);
        const std::int32_t ch = CharacterCellHeight(mode);
        const TPoint cell = PointToCell(cursor, cw, ch);
        // Uses the same port and the same single-cell fallback as StampCursorPixelRect, so the
        // drawn cursor and the area invalidated for it agree.
        const TRect cells = FPort.StampCursorCellRect ? FPort.StampCursorCellRect(cell)
                                                      : TRect{cell.X, cell.Y, cell.X + 1, cell.Y + 1};
        TCharacterCursorRange range;
        // A character range applies only when characters are being stamped. For a tile source, or
        // with no query connected, a null range is passed on.
        const bool hasRange = !RenderAsk<bool>(FPort.StampSourceUsesTile, false) && FGeometry.QueryCharacterRange;
        if (hasRange) range = FGeometry.QueryCharacterRange();
        PaintCharacterSelectionCursor(BuildCharacterSelectionCursor(&ACanvas, cells, hasRange ? &range : nullptr, color,
                                                                    pw, ph, cw, ch, width, height));
        return;
    }
    if (ATool == dtBrush && FBrushDefinition != nullptr) {
        // During a stroke the pattern origin stays at the point stored by the workspace, so the
        // preview does not slide against what is already painted. Otherwise the cursor itself is
        // the origin.
        const TPoint origin = FGraphicsWorkspace != nullptr && FGraphicsWorkspace->GetBrushStrokeActive()
                                  ? FGraphicsWorkspace->GetBrushStrokeOrigin()
                                  : cursor;
        const bool perLine = static_cast<bool>(FPort.DliEffectiveColorRegistersForLine);
        // The default palette uses the registers of the cursor's line, and the base registers when
        // no per-line source is connected.
        const TAtariColorRegisters registers =
            perLine ? FPort.DliEffectiveColorRegistersForLine(cursor.Y) : BaseColorRegisters();
        const std::int32_t slot = FSession->ActiveSlot();
        TBrushCursorPresentation brush = BuildBrushCursorPresentation(
            &ACanvas, cursor, valid, FBrushDefinition, BuildBrushPreviewPalette(FPalette, mode, registers, slot), color,
            width, height, pw, ph, origin);
        // One palette per covered row, indexed from PreviewPaletteFirstLine. A stamp from row -2
        // to 6 is cut to 0 to 6, giving six palettes with the first line at 0.
        if (perLine) {
            const TRect bounds = FBrushDefinition->StampBounds(cursor.X, cursor.Y);
            std::int32_t top = bounds.Top;
            std::int32_t bottom = bounds.Bottom;
            RenderClampLineRange(top, bottom, height);
            brush.PreviewPaletteFirstLine = top;
            const auto lineRegisters = LineRegisters();
            for (std::int32_t line = top; line < bottom; ++line)
                brush.PreviewPalettesByLine.push_back(
                    BuildBrushPreviewPalette(FPalette, mode, lineRegisters(line), slot));
        }
        PaintBrushCursor(brush);
        return;
    }
    // Reached by the remaining tools, by a brush without a definition, and by the character cell
    // tool when the position is invalid.
    PaintKeyboardCursorRect(ACanvas, cursor, valid, color, pw, ph);
}

void TMainRenderCoordinator::PaintScreenInfo(TCanvas& ACanvas, const TRect& AClientRect)
{
    const TEditorWorkspaceState state =
        FWorkspaceState != nullptr ? FWorkspaceState->State() : TEditorWorkspaceState::ewsGraphics;
    const TScreenDocument* screen = FSession != nullptr ? FSession->ActiveScreenContext().ActiveScreen() : nullptr;
    // The screen, tile and map pointers may each be null here, for instance when there is no
    // session or their query is not connected.
    const TMainWorkspaceHeaderPresentation header =
        BuildWorkspaceHeaderPresentation(state, screen, RenderAsk<const TMapTileDefinition*>(FPort.ActiveTile, nullptr),
                                         RenderAsk<const TWorldMap*>(FPort.ActiveWorldMap, nullptr),
                                         RenderAsk<const TCharacterMap*>(FPort.ActiveMap, nullptr));
    std::int32_t textLeft = 8;
    std::int32_t buttonRight = 0;
    // Leaves room for the back button when the port reports one: a right edge of 90 puts the text
    // at 98, otherwise it starts at 8.
    if (FPort.WorldMapBackButtonRight && FPort.WorldMapBackButtonRight(buttonRight)) textLeft = buttonRight + 8;
    const TMainSystemColors colors = SystemColors();
    TMainWorkspaceHeaderPaint paint;
    paint.Canvas = &ACanvas;
    paint.ClientRect = AClientRect;
    paint.BackgroundColor = colors.BtnFace;
    paint.TextColor = colors.BtnText;
    paint.BorderColor = colors.BtnShadow;
    paint.TextLeft = textLeft;
    paint.Text = FormatWorkspaceHeader(header);
    PaintWorkspaceHeader(paint);
}

// Paints the strip left of the canvas, which can hold character row numbers, DLI rows and colour
// register bars side by side. Each part is switched on separately, and the data is prepared in
// full before anything is drawn.
void TMainRenderCoordinator::PaintCharacterRows(TCanvas& ACanvas, const TRect& AClientRect)
{
    if (FSession == nullptr) return;
    const TMainSystemColors colors = SystemColors();
    const std::int32_t ph = PixelHeight();
    const TAtariGraphicsMode mode = FSession->GraphicsMode();
    const std::int32_t imageHeight = FSession->Image().Height();
    TMainLeftBarPresentation p;
    p.Canvas = &ACanvas;
    p.ClientRect = AClientRect;
    p.ClipRect = ACanvas.ClipRect();
    p.ControlHeight = AClientRect.Height();
    p.BackgroundColor = colors.BtnFace;
    // The background must be set before these three calls, because each colour is adjusted against
    // it.
    p.TextColor = ContrastingBarColor(colors.BtnText, p.BackgroundColor, 112);
    p.BorderColor = ContrastingBarColor(colors.BtnShadow, p.BackgroundColor, 40);
    p.DliColor = ContrastingBarColor(colors.Highlight, p.BackgroundColor, 88);
    p.FontName = AppFontName();
    p.ShowCharacterRows =
        GetAtariGraphicsModeInfo(mode).CharacterMode && FSession->CharacterDocument().Screen().Height() > 0;
    p.ShowDliRows = FDliWorkspace != nullptr && FDliWorkspace->OverlayVisible() && imageHeight > 0;
    p.ShowColorRegisters =
        RenderAsk<bool>(FGeometry.ColorRegisterBarVisible, false) && imageHeight > 0 && FPalette != nullptr;
    // The header column is shared by the character and DLI rows. If neither is shown it shrinks to
    // 0 and the colour bars get the whole strip; a strip of 60 with a header of 40 leaves them 20.
    p.HeaderWidth = p.ShowCharacterRows || p.ShowDliRows ? FCharacterHeaderWidth : 0;
    p.PlayfieldTop = RenderAsk<std::int32_t>(FGeometry.PlayfieldTopInCharacterHeader, 0);
    p.PixelHeight = ph;
    p.CharacterCellHeight = ph * CharacterCellHeight(mode);
    p.ColorBarLeft = p.HeaderWidth;
    p.ColorBarWidth = AClientRect.Width() - p.HeaderWidth;
    p.ColorBarColumnWidth = FColorBarColumnWidth;
    p.ImageHeight = imageHeight;
    const TActiveScreenContext& context = FSession->ActiveScreenContext();
    const TPixelImage* current = context.CurrentImage();
    const TDliColorProgram* registerProgram = nullptr;
    // The details for the register bars are filled only when there is something to draw and scale;
    // otherwise registerProgram stays null.
    if (p.ShowColorRegisters && FView != nullptr && ph > 0 && current != nullptr && current->Height() > 0) {
        const bool layout = FWorkspaceState != nullptr && FWorkspaceState->IsScreenLayout();
        p.Palette = FPalette;
        // Replaces the height taken from the session's image with that of the image on the active
        // screen, which is the one the colour bars follow.
        p.ImageHeight = current->Height();
        p.OverscanTop = context.CurrentScreenGeometry().OverscanTop;
        p.ScreenLayout = layout;
        // In the screen layout a grid header sits above the picture, so canvas row 0 is not its
        // first line. The header height is put into the point before it is mapped to the strip.
        p.ColorScreenTop = CanvasPointToStrip(mcsCharacterRows, {0, layout ? FGridHeaderHeight : 0}).Y;
        p.ColorScreenLineCount = layout ? current->Height() : RenderAsk<std::int32_t>(FGeometry.ScreenPixelHeight, 0);
        p.BaseRegisters = BaseColorRegisters();
        registerProgram =
            FPort.DliActiveRenderProgram ? FPort.DliActiveRenderProgram() : context.CurrentDliProgram();
    }
    PrepareLeftBarData(p, &FSession->CharacterDocument(), &FSession->DliProgram(), registerProgram);
    PaintLeftBar(p);
}

void TMainRenderCoordinator::PaintDliTiming(TCanvas& ACanvas, const TRect& AClientRect)
{
    const TMainSystemColors colors = SystemColors();
    const std::int32_t ph = PixelHeight();
    TMainDliTimingBarPresentation p;
    p.Canvas = &ACanvas;
    p.ClientRect = AClientRect;
    p.ClipRect = ACanvas.ClipRect();
    p.BackgroundColor = colors.BtnFace;
    p.BorderColor = colors.BtnShadow;
    p.TextColor = colors.BtnText;
    p.NormalColor = RGBToColor(64, 176, 96);
    p.WarningColor = RGBToColor(224, 177, 42);
    p.DeadlineColor = RGBToColor(212, 72, 68);
    p.FontName = AppFontName();
    p.PixelHeight = ph;
    p.BarLeft = 8;
    // The 16 units are the left inset of 8 and the same on the right: a strip of 100 gives 84. A
    // very narrow strip still gets a width of 1.
    p.BarMaxWidth = std::max(1, AClientRect.Width() - 16);
    p.ScaleCycles = 24;
    if (FSession != nullptr) {
        const TActiveScreenContext& context = FSession->ActiveScreenContext();
        const TPixelImage* current = context.CurrentImage();
        const TDliColorProgram* program =
            FPort.DliActiveRenderProgram ? FPort.DliActiveRenderProgram() : context.CurrentDliProgram();
        // Without an image, a program or a view, the timing data is left out and PaintDliTimingBar
        // receives only the colours and sizes.
        if (current != nullptr && current->Height() > 0 && program != nullptr && ph > 0 && FView != nullptr) {
            const bool layout = FWorkspaceState != nullptr && FWorkspaceState->IsScreenLayout();
            p.ImageHeight = current->Height();
            p.ScreenTop = CanvasPointToStrip(mcsDliTiming, {0, layout ? FGridHeaderHeight : 0}).Y;
            // Converted from image pixels to canvas units here. The screen layout draws without
            // overscan, so the playfield then starts at 0.
            p.PlayfieldTop = layout ? 0 : PlayfieldOffset().Y * ph;
            PrepareDliTimingChanges(p, program);
            p.Screen = SessionDliScreenTiming(*FSession);
            // Points to a member of this coordinator rather than a local, so the storage outlives
            // this paint call.
            p.ScreenMisses = &FDliScreenMisses;
        }
    }
    PaintDliTimingBar(p);
}

void TMainRenderCoordinator::PaintGuideCorner(TCanvas& ACanvas, const TRect& AClientRect)
{
    const TMainSystemColors colors = SystemColors();
    // The drawing is left entirely to the port, and only the system colours are supplied here;
    // without the port the corner stays unpainted.
    if (FPort.PaintGuideCorner) FPort.PaintGuideCorner(ACanvas, AClientRect, colors.BtnFace, colors.BtnShadow);
}

void TMainRenderCoordinator::PaintHorizontalGuideRuler(TCanvas& ACanvas, const TRect& AClientRect)
{
    PaintGuideRuler(ACanvas, AClientRect, true);
}

void TMainRenderCoordinator::PaintVerticalGuideRuler(TCanvas& ACanvas, const TRect& AClientRect)
{
    PaintGuideRuler(ACanvas, AClientRect, false);
}

// Serves both directions, which differ only in the axis measured, the origin and the label
// spacing. It draws nothing without an active screen, because guides are stored in the screen
// document.
void TMainRenderCoordinator::PaintGuideRuler(TCanvas& ACanvas, const TRect& AClientRect, bool AHorizontal)
{
    if (FSession == nullptr || FView == nullptr || !FPort.PaintGuideRuler) return;
    const TActiveScreenContext& context = FSession->ActiveScreenContext();
    const TPixelImage* image = context.CurrentImage();
    if (context.ActiveScreen() == nullptr || image == nullptr) return;
    const bool layout = FWorkspaceState != nullptr && FWorkspaceState->IsScreenLayout();
    const TAtariScreenGeometry geometry = context.CurrentScreenGeometry();
    const TMainSystemColors colors = SystemColors();
    TMainGuideRulerPaint p;
    p.Canvas = &ACanvas;
    p.ClientRect = AClientRect;
    p.Horizontal = AHorizontal;
    if (AHorizontal) {
        // The overscan margins extend the axis beyond the image in the normal view. The screen
        // layout shows none, so both are 0 there and the axis covers the image alone.
        p.Axis = BuildCanvasGuideAxisMetrics(image->Width(), layout ? 0 : geometry.OverscanLeft,
                                             layout ? 0 : geometry.OverscanRight, PixelWidth());
        p.ContentOrigin = CanvasPointToStrip(mcsHorizontalRuler, {0, 0}).X;
    } else {
        p.Axis = BuildCanvasGuideAxisMetrics(image->Height(), layout ? 0 : geometry.OverscanTop,
                                             layout ? 0 : geometry.OverscanBottom, PixelHeight());
        // The grid header height is added after the mapping and for the vertical ruler only, as
        // the header takes space above the picture.
        p.ContentOrigin = CanvasPointToStrip(mcsVerticalRuler, {0, 0}).Y + (layout ? FGridHeaderHeight : 0);
    }
    p.BackgroundColor = colors.BtnFace;
    p.TextColor = ContrastingBarColor(colors.BtnText, p.BackgroundColor, 112);
    p.BorderColor = ContrastingBarColor(colors.BtnShadow, p.BackgroundColor, 40);
    p.MarkerColor = ContrastingBarColor(colors.BtnText, p.BackgroundColor, 88);
    // Uses the selection colour, as the guide lines on the canvas do, adjusted to stand out from
    // the bar. The system highlight colour takes over when there is no view state.
    p.HotMarkerColor = ContrastingBarColor(FViewState != nullptr ? FViewState->SelectionColor : colors.Highlight,
                                           p.BackgroundColor, 88);
    p.MinimumMajorPixels = AHorizontal ? 52 : 42;
    p.MarkerSize = 9;
    FPort.PaintGuideRuler(p);
}

} // namespace orvik
