/*
 * Works out where the main canvas, its rulers and its side strips sit in the window, and keeps
 * them in step with zoom, scrolling, panning and cursor moves. ComputeCanvasStripLayout and
 * CanvasPaintBoxSize are plain arithmetic, while the coordinator gathers their input from the
 * session, the view and the UI callbacks and applies the result. A zoom change is stored in the
 * slot of the current workspace, then the content is resized, and then the strips are laid out
 * from the new size and scroll position. Whatever moves the view must therefore end with
 * UpdateCharacterRowsLayout, or the strips and the paint box stay at the old position.
 */
#include "mainwindow/coordinators/MainViewportCoordinator.h"

#include "canvas/EditorViewport.h"
#include "canvas/GraphicsWorkspaceHost.h"
#include "canvas/MainCanvasController.h"
#include "dli_pmg/DliWorkspaceController.h"
#include "mainwindow/WorkspaceStateController.h"
#include "model/AtariGraphicsModes.h"
#include "model/CanvasGuides.h"
#include "model/CharacterGraphics.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Rounding.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/TileWorkspaceController.h"
#include "workspaces/WorldMapWorkspaceController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace orvik {

using enum TEditorWorkspaceState;
using enum TMainCanvasStrip;

namespace {

// Height of the header row above the cells of a grid view, used when centring and when building a
// grid cursor's rectangle. UpdateCanvasSize takes its header from FLayoutState.ScreenInfoHeight
// instead, so the two values have to be changed together.
constexpr std::int32_t ViewportGridHeaderHeight = 28;

// UI callbacks are optional: an empty one is skipped, so callers need no test of their own.
void ViewportRun(const std::function<void()>& AAction)
{
    if (AAction) AAction();
}

// The enumerator's value is the index into Strips and StripVisible, and ApplyCanvasStripLayout
// casts the loop counter back the same way. The enumerators must therefore run from 0 without gaps
// up to MainCanvasStripCount - 1.
std::size_t ViewportStripIndex(TMainCanvasStrip AStrip)
{
    return static_cast<std::size_t>(AStrip);
}

// Clears a guard also when an error passes through.
class TViewportFlagGuard {
public:
    explicit TViewportFlagGuard(bool& AFlag) : FFlag(AFlag) { FFlag = true; }
    // Writes false rather than the value found at construction, so a second guard on the same flag
    // inside the first would clear it too early.
    ~TViewportFlagGuard() { FFlag = false; }
    TViewportFlagGuard(const TViewportFlagGuard&) = delete;
    TViewportFlagGuard& operator=(const TViewportFlagGuard&) = delete;

private:
    bool& FFlag;
};

} // namespace

// Pure function of its input: the same sizes, flags and scroll position give the same layout.
// ApplyCanvasStripLayout relies on this to run it twice, and StripBounds and CanvasFrame to ask
// for the layout without moving anything.
TMainCanvasStripLayout ComputeCanvasStripLayout(const TMainCanvasStripInput& AInput)
{
    // A negative size counts as zero, so it cannot pull a strip across its neighbour.
    const auto size = [](std::int32_t AValue) { return std::max(0, AValue); };
    const TMainViewportLayoutState& s = AInput.Sizes;
    const std::int32_t m = size(s.Margin);
    const std::int32_t screenInfoHeight = size(s.ScreenInfoHeight);
    const std::int32_t dliTimingWidth = size(s.DliTimingWidth);
    // Outside these two views the side bar, rulers and timing strip are all off, which leaves lb,
    // g and rw at zero and the canvas right at the margin.
    const bool allowed = AInput.State == ewsGraphics || AInput.State == ewsScreenLayout;
    // The rulers sit under the header strip wherever they show; in the screen layout view the
    // paint box's own header row slides under both, so the grid starts right below the ruler.
    const std::int32_t top = allowed ? screenInfoHeight : 0;
    // The screen layout's content carries its own header row, so the paint box is raised by that
    // height. With margin 8, header 28 and ruler 16 the box starts at 8 + 28 + 16 - 28 = 24, its
    // header row ends at 52, and 52 is also where the canvas frame begins.
    const std::int32_t canvasHeader = AInput.State == ewsScreenLayout ? screenInfoHeight : 0;
    const bool image = AInput.ImageHeight > 0;

    TMainCanvasStripLayout r;
    r.CharacterRowsShown = allowed && AInput.CharacterMode && AInput.CharacterScreenHeight > 0;
    r.DliRowsShown = allowed && AInput.DliOverlayVisible && AInput.HasDliProgram && image;
    r.ColorRegistersShown = allowed && AInput.ColorRegisterBarVisible && image && AInput.HasPalette;
    r.DliTimingShown = allowed && AInput.DliTimingVisible && AInput.HasDliProgram && image;
    // Character rows and DLI rows share one column, so the header width is added once even when
    // both show. The colour registers add a column of their own.
    r.LeftBarShown = allowed && (r.CharacterRowsShown || r.DliRowsShown || r.ColorRegistersShown);
    if (r.LeftBarShown)
        r.LeftBarWidth = (r.CharacterRowsShown || r.DliRowsShown ? size(s.CharacterHeaderWidth) : 0) +
                         (r.ColorRegistersShown ? size(s.ColorRegisterWidth) : 0);
    r.GuidesShown = allowed && AInput.GuidesVisible;
    const std::int32_t lb = r.LeftBarWidth;
    const std::int32_t g = r.GuidesShown ? size(s.GuideRulerSize) : 0;
    // The timing strip takes its width plus one more margin, the gap that keeps it apart from the
    // canvas.
    const std::int32_t rw = r.DliTimingShown ? dliTimingWidth + m : 0;
    // Left edge of the canvas, after margin, side bar and ruler. With margin 8, bar 40 and ruler
    // 16 it is 64.
    const std::int32_t cl = m + lb + g;
    const std::int32_t w = AInput.ClientWidth;
    const std::int32_t h = AInput.ClientHeight;

    // Scrolling moves the paint box the opposite way: with the left edge at 64 and a scroll
    // position of 100 the box sits at -36.
    r.PaintBoxPosition = {cl - AInput.HorzPosition, m + top + g - canvasHeader - AInput.VertPosition};
    // The ranges do not depend on the scroll position, which lets ApplyCanvasStripLayout set them
    // from a first pass. With left edge 64, a box 641 wide, margin 8 and 68 kept for timing, the
    // range is 781.
    r.HorzRange = cl + size(AInput.PaintBoxWidth) + m + rw;
    r.VertRange = m + top + g - canvasHeader + size(AInput.PaintBoxHeight) + m;

    const std::int32_t frameTop = m + top + g;
    // In a window too small for the margins the frame shrinks to zero size at its top left corner
    // instead of turning inside out. In a client width of 800 with margin 8 and a timing strip of
    // 60, it ends at 800 - 8 - 68 = 724 and the strip starts at 732.
    r.CanvasFrame = {cl, frameTop, std::max(cl, w - m - rw), std::max(frameTop, h - m)};
    const std::int32_t timingLeft = std::max(m, w - m - dliTimingWidth);
    r.Strips[ViewportStripIndex(mcsScreenInfo)] = {cl, m, std::max(cl + 1, w - m), m + std::max(1, screenInfoHeight)};
    r.Strips[ViewportStripIndex(mcsCharacterRows)] = {m, m, m + lb, std::max(m + 1, h - m)};
    r.Strips[ViewportStripIndex(mcsDliTiming)] = {timingLeft, m, timingLeft + std::max(1, dliTimingWidth),
                                          std::max(m + 1, h - m)};
    r.Strips[ViewportStripIndex(mcsGuideCorner)] = {m + lb, m + top, m + lb + g, m + top + g};
    r.Strips[ViewportStripIndex(mcsHorizontalRuler)] = {cl, m + top, std::max(cl + 1, w - m - rw), m + top + g};
    r.Strips[ViewportStripIndex(mcsVerticalRuler)] = {m + lb, m + top + g, m + lb + g, std::max(m + top + g + 1, h - m)};
    // The info strip shows in every workspace; the others follow the flags worked out above.
    r.StripVisible[ViewportStripIndex(mcsScreenInfo)] = true;
    r.StripVisible[ViewportStripIndex(mcsCharacterRows)] = r.LeftBarShown;
    r.StripVisible[ViewportStripIndex(mcsDliTiming)] = r.DliTimingShown;
    r.StripVisible[ViewportStripIndex(mcsGuideCorner)] = r.GuidesShown;
    r.StripVisible[ViewportStripIndex(mcsHorizontalRuler)] = r.GuidesShown;
    r.StripVisible[ViewportStripIndex(mcsVerticalRuler)] = r.GuidesShown;
    return r;
}

// Size of the content in window pixels: the header, the cells and one pixel more. 40 columns of 16
// pixels give 641 across, and 24 rows of 16 under a header of 28 give 28 + 384 + 1 = 413 down.
// With nothing to show the box is 1 by 1, never empty.
TPoint CanvasPaintBoxSize(bool AHasExtent, std::int64_t AColumns, std::int64_t ARows, std::int64_t ACellWidth,
                          std::int64_t ACellHeight, std::int64_t AHeaderHeight)
{
    if (!AHasExtent) return {1, 1};
    constexpr std::int64_t limit = std::numeric_limits<std::int32_t>::max();
    // Each factor fits 32 bits, so the products fit 64 bits; the sum is cut before it can grow.
    const auto side = [limit](std::int64_t ACount, std::int64_t ACell, std::int64_t AHeader) {
        const std::int64_t count = std::clamp<std::int64_t>(ACount, 0, limit);
        const std::int64_t cell = std::clamp<std::int64_t>(ACell, 0, limit);
        const std::int64_t header = std::clamp<std::int64_t>(AHeader, 0, limit);
        // The largest product is just under 2 to the 62nd, so adding the header and the extra
        // pixel still fits 64 bits, and only the finished sum is cut to the 32-bit range.
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(header + count * cell + 1, 1, limit));
    };
    return {side(AColumns, ACellWidth, 0), side(ARows, ACellHeight, AHeaderHeight)};
}

// The session, the workspace state and the five zoom fields are used later without a test, so a
// null one is refused here. The palette, the canvas and the workspace controllers may be null; the
// methods that use them check first.
TMainViewportCoordinator::TMainViewportCoordinator(
    TEditorSession* ASession, TAtariPalette* APalette, TWorkspaceStateController* AWorkspaceState,
    TMainCanvasController* AMainCanvas, TTileWorkspaceController* ATileWorkspace,
    TMapWorkspaceController* AMapWorkspace, TWorldMapWorkspaceController* AWorldMapWorkspace,
    TDliWorkspaceController* ADliWorkspace, TMainViewportZoomState AZoomState, TMainViewportLayoutState ALayoutState,
    TMainViewportUiPort AUi)
    : FSession(ASession), FPalette(APalette), FWorkspaceState(AWorkspaceState), FMainCanvas(AMainCanvas),
      FTileWorkspace(ATileWorkspace), FMapWorkspace(AMapWorkspace), FWorldMapWorkspace(AWorldMapWorkspace),
      FDliWorkspace(ADliWorkspace), FZoomState(AZoomState), FLayoutState(ALayoutState), FUi(std::move(AUi))
{
    if (FSession == nullptr || FWorkspaceState == nullptr || FZoomState.Current == nullptr ||
        FZoomState.Image == nullptr || FZoomState.Tile == nullptr || FZoomState.Map == nullptr ||
        FZoomState.WorldMap == nullptr)
        throw EArgumentNilException(
            AppMessageText("Koordynator widoku wymaga sesji, stanu workspace i pol powiekszenia."));
}

// Geometry.

std::int32_t TMainViewportCoordinator::PixelAspectX() const
{
    const TActiveScreenContext& context = FSession->ActiveScreenContext();
    // Proportional display drops the mode's horizontal stretch. PixelAspectY has no such case, so
    // the vertical factor of the mode still applies.
    if (context.CurrentProportionalPixels()) return 1;
    return GetAtariGraphicsModeInfo(context.CurrentGraphicsMode()).PixelAspectX;
}

std::int32_t TMainViewportCoordinator::PixelAspectY() const
{
    return GetAtariGraphicsModeInfo(FSession->ActiveScreenContext().CurrentGraphicsMode()).PixelAspectY;
}

std::int32_t TMainViewportCoordinator::PixelScreenWidth() const
{
    // Window pixels for one screen pixel: zoom 3 with a horizontal aspect of 2 gives 6. A zoom of
    // zero or less counts as 1, so the result is not zero for a positive aspect.
    return std::max(1, *FZoomState.Current) * PixelAspectX();
}

std::int32_t TMainViewportCoordinator::PixelScreenHeight() const
{
    return std::max(1, *FZoomState.Current) * PixelAspectY();
}

std::int32_t TMainViewportCoordinator::ScreenPixelWidth() const
{
    // Width in Atari pixels with the overscan on both sides: an image of 160 with 8 on each side
    // gives 176. Zero means there is no image, while any image gives at least 1.
    const TActiveScreenContext& context = FSession->ActiveScreenContext();
    const TPixelImage* image = context.CurrentImage();
    if (image == nullptr) return 0;
    const TAtariScreenGeometry geometry = context.CurrentScreenGeometry();
    return std::max(1, image->Width() + geometry.OverscanLeft + geometry.OverscanRight);
}

std::int32_t TMainViewportCoordinator::ScreenPixelHeight() const
{
    const TActiveScreenContext& context = FSession->ActiveScreenContext();
    const TPixelImage* image = context.CurrentImage();
    if (image == nullptr) return 0;
    const TAtariScreenGeometry geometry = context.CurrentScreenGeometry();
    return std::max(1, image->Height() + geometry.OverscanTop + geometry.OverscanBottom);
}

TPoint TMainViewportCoordinator::PlayfieldOffset() const
{
    const TAtariScreenGeometry geometry = FSession->ActiveScreenContext().CurrentScreenGeometry();
    return {geometry.OverscanLeft, geometry.OverscanTop};
}

TPoint TMainViewportCoordinator::ScreenMouseToImageMouse(std::int32_t X, std::int32_t Y) const
{
    // Removes the overscan but keeps window pixels, so the caller still has to divide by the pixel
    // size. With 6 window pixels per pixel and an overscan of 8, X = 60 becomes 12. A point in the
    // left or top overscan comes out negative.
    const TPoint offset = PlayfieldOffset();
    return {X - PixelScreenWidth() * offset.X, Y - PixelScreenHeight() * offset.Y};
}

TRect TMainViewportCoordinator::VisibleScreenRect() const
{
    return VisibleCellRange(FView, ScreenPixelWidth(), ScreenPixelHeight(), PixelScreenWidth(), PixelScreenHeight());
}

TRect TMainViewportCoordinator::VisibleImageRect() const
{
    // Shifts the visible screen cells into image coordinates and cuts them to the image. With an
    // offset of 8 and an image 160 wide, columns 0 to 20 become 0 to 12. If only the right
    // overscan is in view, both sides end at 160.
    const TRect screen = VisibleScreenRect();
    const TPoint offset = PlayfieldOffset();
    const TPixelImage& image = FSession->Image();
    TRect r;
    r.Left = std::clamp(screen.Left - offset.X, 0, image.Width());
    r.Top = std::clamp(screen.Top - offset.Y, 0, image.Height());
    // The lower bound is the left side just found, so the rectangle can be empty but not inverted.
    r.Right = std::clamp(screen.Right - offset.X, r.Left, image.Width());
    r.Bottom = std::clamp(screen.Bottom - offset.Y, r.Top, image.Height());
    return r;
}

// A cell is 40 pixels wide per zoom step and its height follows the proportions of one reference
// screen, so all cells of the map have the same size. At zoom 3 the width is 120, and a reference
// of 320 by 192 gives a height of 72.
void TMainViewportCoordinator::WorldMapCellSize(std::int32_t& AWidth, std::int32_t& AHeight) const
{
    const std::int32_t zoom = *FZoomState.Current;
    AWidth = std::max(40, zoom * 40);
    const TScreenDocument* reference = FUi.WorldMapReferenceScreen ? FUi.WorldMapReferenceScreen() : nullptr;
    const TScreenWorldProject& project = FSession->ActiveScreenContext().Project();
    // The reference is looked for in order: the one the UI names, the screen selected in the world
    // map, then the first of the project. With none of them the height falls back to 24 per zoom
    // step.
    if (reference == nullptr && FWorldMapWorkspace != nullptr)
        reference = project.FindScreenById(FWorldMapWorkspace->SelectedScreenId());
    if (reference == nullptr && project.ScreenCount() > 0) reference = &project.GetScreen(0);
    if (reference == nullptr) {
        AHeight = std::max(24, zoom * 24);
        return;
    }
    const TScreenOutputSize output = reference->OutputSize();
    const double ratio = static_cast<double>(output.HeightPixels) / std::max(1, output.WidthPixels);
    AHeight = std::max<std::int32_t>(24, static_cast<std::int32_t>(RoundHalfEven(AWidth * ratio)));
}

// Zoom.

std::int32_t& TMainViewportCoordinator::ZoomSlot(TEditorWorkspaceState AState) const
{
    // Graphics and screen layout share the image slot, so a zoom set in one carries over to the
    // other. The result refers to the owner's own field, and writing to it changes what is
    // remembered.
    switch (AState) {
    case ewsTile: return *FZoomState.Tile;
    case ewsMap: return *FZoomState.Map;
    case ewsWorldMap: return *FZoomState.WorldMap;
    case ewsGraphics:
    case ewsScreenLayout: break;
    }
    return *FZoomState.Image;
}

bool TMainViewportCoordinator::HasZoomCombo() const
{
    return FUi.ZoomItemCount && FUi.ZoomItemCount() > 0;
}

void TMainViewportCoordinator::SetComboIndex(int AIndex)
{
    // With no way to read the index, current is -1 and a valid index is still set. The guard makes
    // ZoomControlChanged ignore a notice the combo sends while it is set from code; without it the
    // change would start SetZoomByIndex again.
    const int current = FUi.ZoomItemIndex ? FUi.ZoomItemIndex() : -1;
    if (current == AIndex || !FUi.SetZoomItemIndex) return;
    const TViewportFlagGuard guard(FUpdatingZoom);
    FUi.SetZoomItemIndex(AIndex);
}

void TMainViewportCoordinator::RememberWorkspaceZoom()
{
    ZoomSlot(FWorkspaceState->State()) = *FZoomState.Current;
}

void TMainViewportCoordinator::RestoreWorkspaceZoom()
{
    // An empty slot, holding zero or less, gives zoom 1. The combo index is cut to the items the
    // combo really has.
    const std::int32_t remembered = ZoomSlot(FWorkspaceState->State());
    *FZoomState.Current = remembered > 0 ? remembered : 1;
    if (!HasZoomCombo()) return;
    SetComboIndex(std::clamp(ZoomIndexOfFactor(*FZoomState.Current), 0, FUi.ZoomItemCount() - 1));
}

void TMainViewportCoordinator::SetZoomByIndex(int AIndex, bool AInvalidate)
{
    if (!HasZoomCombo()) return;
    const int index = std::clamp(AIndex, 0, FUi.ZoomItemCount() - 1);
    *FZoomState.Current = ZoomFactorOfIndex(index, *FZoomState.Current);
    // Must come before UpdateCanvasSize, which begins by reading the zoom back from the slot:
    // without this the old factor would replace the one just chosen.
    RememberWorkspaceZoom();
    SetComboIndex(index);
    UpdateCanvasSize(AInvalidate);
    ViewportRun(FUi.UpdateStatus);
}

void TMainViewportCoordinator::ZoomControlChanged()
{
    // Only a choice made by the user gets past this test; a change made by SetComboIndex arrives
    // with the flag set.
    if (FUpdatingZoom || !FUi.ZoomItemIndex) return;
    SetZoomByIndex(FUi.ZoomItemIndex(), true);
}

void TMainViewportCoordinator::ZoomAtMouse(std::int32_t AWheelDelta, TPoint AMousePos)
{
    if (FView == nullptr || AWheelDelta == 0) return;
    TZoomAnchor anchor;
    // The anchor must be captured with the old pixel size, before the zoom changes.
    // ApplyZoomAnchor below then gets the new pixel size, so the point under the mouse can stay in
    // place.
    if (!CaptureZoomAnchor(FView, AMousePos, PixelScreenWidth(), PixelScreenHeight(), anchor)) return;
    const bool combo = HasZoomCombo();
    const int index = combo && FUi.ZoomItemIndex ? FUi.ZoomItemIndex() : ZoomIndexOfFactor(*FZoomState.Current);
    const int count = combo ? FUi.ZoomItemCount() : ZoomStepCount;
    const int next = StepZoomIndexByWheel(index, count, AWheelDelta);
    if (next == index) return;
    // Resizing and scrolling are separate steps, and drawing between them would show the canvas
    // jump. SetZoomByIndex is therefore told not to invalidate, and everything is repainted once
    // at the end.
    FView->SetRedrawEnabled(false);
    try {
        SetZoomByIndex(next, false);
        ApplyZoomAnchor(FView, AMousePos, PixelScreenWidth(), PixelScreenHeight(), anchor);
        // ApplyZoomAnchor moved the scroll position after the last layout, so the strips and the
        // paint box are placed again.
        UpdateCharacterRowsLayout();
    } catch (...) {
        // Without this an error would leave the view with drawing switched off.
        FView->SetRedrawEnabled(true);
        throw;
    }
    FView->SetRedrawEnabled(true);
    if (FRender != nullptr) FRender->ClearScrollBoxBackground();
    FView->InvalidateAll();
    InvalidateViews();
    ViewportRun(FUi.UpdateStatus);
}

// Size and strips.

void TMainViewportCoordinator::UpdateCanvasSize(bool AInvalidate)
{
    // Loads the zoom of the workspace now shown, so a switch of workspace needs no zoom step of
    // its own. The pixel sizes below are right only after it.
    RestoreWorkspaceZoom();
    UpdateCharacterRowsLayout();
    const TEditorWorkspaceState state = FWorkspaceState->State();
    const TAtariGraphicsMode mode = FSession->GraphicsMode();
    const std::int64_t pw = PixelScreenWidth();
    const std::int64_t ph = PixelScreenHeight();
    const std::int64_t header = FLayoutState.ScreenInfoHeight;
    // Stays 1 by 1 when the workspace has no tile, map or world map to show.
    TPoint size{1, 1};
    switch (state) {
    case ewsTile:
    case ewsScreenLayout:
    case ewsMap: {
        const TCharacterCellGrid* grid = nullptr;
        if (state == ewsTile && FUi.ActiveTile) grid = FUi.ActiveTile();
        if (state != ewsTile && FUi.ActiveMap) grid = FUi.ActiveMap();
        if (grid != nullptr)
            size = CanvasPaintBoxSize(true, grid->WidthChars(), grid->HeightChars(), CharacterCellWidth(mode) * pw,
                                      CharacterCellHeight(mode) * ph, header);
        break;
    }
    case ewsWorldMap: {
        const TWorldMap* map = FUi.ActiveWorldMap ? FUi.ActiveWorldMap() : nullptr;
        if (map != nullptr) {
            std::int32_t cellWidth = 0;
            std::int32_t cellHeight = 0;
            WorldMapCellSize(cellWidth, cellHeight);
            size = CanvasPaintBoxSize(true, map->WidthScreens(), map->HeightScreens(), cellWidth, cellHeight, header);
        }
        break;
    }
    case ewsGraphics:
        // The graphics view has no header row inside its content, hence the zero. Its size counts
        // the overscan as well as the image.
        size = CanvasPaintBoxSize(FSession->ActiveScreenContext().CurrentImage() != nullptr, ScreenPixelWidth(),
                                  ScreenPixelHeight(), pw, ph, 0);
        break;
    }
    // The size must be set before the next layout, because StripInput reads it back from the
    // view's content rectangle.
    if (FView != nullptr) FView->SetContentSize(size.X, size.Y);
    // The scroll ranges follow the new size.
    UpdateCharacterRowsLayout();
    ViewportRun(FUi.UpdateThumbnailSize);
    if (!AInvalidate) return;
    if (FView != nullptr) {
        if (FRender != nullptr) FRender->ClearScrollBoxBackground();
        FView->InvalidateAll();
    }
    InvalidateViews();
}

TMainCanvasStripInput TMainViewportCoordinator::StripInput() const
{
    TMainCanvasStripInput input;
    input.State = FWorkspaceState->State();
    const TAtariGraphicsMode mode = FSession->GraphicsMode();
    input.CharacterMode = GetAtariGraphicsModeInfo(mode).CharacterMode;
    input.CharacterScreenHeight = FSession->CharacterDocument().Screen().Height();
    // The session always holds a DLI program, empty or not.
    input.HasDliProgram = true;
    input.ImageHeight = FSession->Image().Height();
    input.HasPalette = FPalette != nullptr;
    input.DliOverlayVisible = FDliWorkspace != nullptr && FDliWorkspace->OverlayVisible();
    input.DliTimingVisible = FDliWorkspace != nullptr && FDliWorkspace->TimingBarVisible();
    input.ColorRegisterBarVisible = FLayoutState.ColorRegisterBarVisible != nullptr && *FLayoutState.ColorRegisterBarVisible;
    const TScreenDocument* screen = FSession->ActiveScreenContext().ActiveScreen();
    input.GuidesVisible = screen != nullptr && screen->Guides().Visible();
    input.Sizes = FLayoutState;
    // Without a view the positions and sizes keep the defaults of the input structure.
    if (FView != nullptr) {
        input.ClientWidth = FView->ClientWidth();
        input.ClientHeight = FView->ClientHeight();
        input.HorzPosition = FView->HorzPosition();
        input.VertPosition = FView->VertPosition();
        const TRect content = FView->ContentRect();
        input.PaintBoxWidth = content.Width();
        input.PaintBoxHeight = content.Height();
    }
    return input;
}

void TMainViewportCoordinator::UpdateCharacterRowsLayout()
{
    // Setting ranges and positions can bring a scroll notice back here; a call that arrives while
    // a layout is being applied returns at once instead of recursing.
    if (FUpdatingLayout) return;
    const TViewportFlagGuard guard(FUpdatingLayout);
    if (FView != nullptr) ApplyCanvasStripLayout(StripInput());
    ViewportRun(FUi.UpdateWorldMapBackButton);
}

// Needs a view. The first pass only supplies the scroll ranges, the second places everything from
// the positions the view then reports. If the content shrank and the position fell from 500 to
// 300, the first pass would have put the paint box 200 pixels too far left.
void TMainViewportCoordinator::ApplyCanvasStripLayout(TMainCanvasStripInput AInput)
{
    TMainCanvasStripLayout layout = ComputeCanvasStripLayout(AInput);
    FView->SetScrollRange(layout.HorzRange, layout.VertRange);
    // The view may have clamped the positions to the new ranges.
    AInput.HorzPosition = FView->HorzPosition();
    AInput.VertPosition = FView->VertPosition();
    layout = ComputeCanvasStripLayout(AInput);
    const TRect content = FView->ContentRect();
    // The content is moved only when its corner really differs, which spares the view a needless
    // move.
    if (TPoint{content.Left, content.Top} != layout.PaintBoxPosition) FView->SetContentPosition(layout.PaintBoxPosition);
    if (FUi.ShowGuidesState) FUi.ShowGuidesState(AInput.GuidesVisible);
    if (!FUi.PlaceStrip) return;
    for (int i = 0; i < MainCanvasStripCount; ++i)
        FUi.PlaceStrip(static_cast<TMainCanvasStrip>(i), layout.StripVisible[static_cast<std::size_t>(i)],
                       layout.Strips[static_cast<std::size_t>(i)]);
}

bool TMainViewportCoordinator::StripBounds(TMainCanvasStrip AStrip, TRect& ABounds) const
{
    // Returns false without touching ABounds when there is no view or the strip is hidden, so the
    // caller must test the result before using the rectangle.
    if (FView == nullptr) return false;
    const TMainCanvasStripLayout layout = ComputeCanvasStripLayout(StripInput());
    const auto index = ViewportStripIndex(AStrip);
    if (!layout.StripVisible[index]) return false;
    ABounds = layout.Strips[index];
    return true;
}

bool TMainViewportCoordinator::CanvasFrame(TRect& AFrame) const
{
    if (FView == nullptr) return false;
    AFrame = ComputeCanvasStripLayout(StripInput()).CanvasFrame;
    return true;
}

void TMainViewportCoordinator::InvalidateViews()
{
    if (FRender != nullptr) FRender->InvalidateViews();
}

void TMainViewportCoordinator::InvalidateCanvasAndThumbnail()
{
    if (FRender != nullptr) FRender->InvalidateCanvasAndThumbnail();
}

// Centring and cursors.

void TMainViewportCoordinator::CenterMainViewOnScreenPixel(std::int32_t AX, std::int32_t AY)
{
    const std::int32_t pw = PixelScreenWidth();
    const std::int32_t ph = PixelScreenHeight();
    // In the graphics view the target is counted in screen pixels with overscan. Elsewhere it is
    // counted in pixels of the active grid, whose extent is its cells times the character size: 40
    // cells of 8 pixels make 320.
    if (FWorkspaceState->IsGraphics()) {
        CenterViewOnCell(FView, AX, AY, pw, ph, ScreenPixelWidth(), ScreenPixelHeight());
    } else {
        const TCharacterCellGrid* grid = FUi.ActiveGrid ? FUi.ActiveGrid() : nullptr;
        if (grid == nullptr) return;
        const TAtariGraphicsMode mode = FSession->GraphicsMode();
        CenterViewOnCell(FView, AX, AY, pw, ph, grid->WidthChars() * CharacterCellWidth(mode),
                         grid->HeightChars() * CharacterCellHeight(mode));
        // The grid starts below its header.
        if (FView != nullptr) FView->SetVertPosition(std::clamp(FView->VertPosition() + ViewportGridHeaderHeight, 0,
                                                                FView->VertMaximum()));
    }
    UpdateCharacterRowsLayout();
    InvalidateCanvasAndThumbnail();
    ViewportRun(FUi.UpdateStatus);
}

TDrawTool TMainViewportCoordinator::CurrentDrawTool() const
{
    return FUi.QueryDrawTool ? FUi.QueryDrawTool() : TDrawTool::dtPoint;
}

void TMainViewportCoordinator::EnsureKeyboardCursor()
{
    if (FGraphicsWorkspace == nullptr) return;
    // While PMG is edited on the canvas the cursor may stand anywhere on the screen, overscan
    // included, so the screen rectangle and size are passed. Otherwise it is held to the image.
    if (FUi.PmgCanvasEditActive && FUi.PmgCanvasEditActive())
        FGraphicsWorkspace->EnsureKeyboardCursor(VisibleScreenRect(), ScreenPixelWidth(), ScreenPixelHeight());
    else
        FGraphicsWorkspace->EnsureKeyboardCursor(VisibleImageRect(), FSession->Image().Width(),
                                                 FSession->Image().Height());
}

bool TMainViewportCoordinator::EnsureCursorVisible(const TRect& APaintRect)
{
    const TPoint mouse = FUi.MouseScreenPosition ? FUi.MouseScreenPosition() : TPoint{};
    // Uses FGraphicsWorkspace without a test; both callers below return early when it is null.
    return FGraphicsWorkspace->EnsureCursorVisible(APaintRect, mouse);
}

// Takes the result of EnsureCursorVisible, so a cursor that was already in view costs no layout
// and no repaint.
void TMainViewportCoordinator::ScrolledIntoView(bool AScrolled)
{
    if (!AScrolled) return;
    UpdateCharacterRowsLayout();
    InvalidateCanvasAndThumbnail();
}

void TMainViewportCoordinator::EnsureKeyboardCursorVisible()
{
    if (!FWorkspaceState->IsGraphics() || FMainCanvas == nullptr || !FMainCanvas->KeyboardCursorValid() ||
        FView == nullptr || FGraphicsWorkspace == nullptr)
        return;
    const TPoint cursor = FMainCanvas->KeyboardCursor();
    const std::int32_t pw = PixelScreenWidth();
    const std::int32_t ph = PixelScreenHeight();
    TRect paint;
    if (FUi.PmgCanvasEditActive && FUi.PmgCanvasEditActive()) {
        // When the UI gives no PMG rectangle, one screen pixel around the cursor is used, plus one
        // window pixel. At 6 window pixels per pixel, X = 10 gives 60 to 67. No playfield offset
        // is added, as the cursor already counts in screen pixels here.
        if (!FUi.PmgCursorScreenRect || !FUi.PmgCursorScreenRect(cursor, paint))
            paint = {pw * cursor.X, ph * cursor.Y, pw * (cursor.X + 1) + 1, ph * (cursor.Y + 1) + 1};
    } else {
        TRect logical{cursor.X, cursor.Y, cursor.X + 1, cursor.Y + 1};
        const TAtariGraphicsMode mode = FSession->GraphicsMode();
        if (CurrentDrawTool() == TDrawTool::dtCharacterCell && GetAtariGraphicsModeInfo(mode).CharacterMode &&
            FUi.StampCursorCellRect) {
            const std::int32_t cw = std::max(1, CharacterCellWidth(mode));
            const std::int32_t ch = std::max(1, CharacterCellHeight(mode));
            // The stamp covers whole characters, so the cursor is first divided down to its cell:
            // with cells 4 wide, X = 10 lies in cell 2. If the stamp spans cells 2 to 5, the image
            // range becomes 8 to 20, then is cut to the image so that no part beyond its edge is
            // scrolled to.
            const TRect cells = FUi.StampCursorCellRect({cursor.X / cw, cursor.Y / ch});
            logical = {std::max(0, cw * cells.Left), std::max(0, ch * cells.Top),
                       std::min(FSession->Image().Width(), cw * cells.Right),
                       std::min(FSession->Image().Height(), ch * cells.Bottom)};
        }
        // The rectangle is in image pixels up to this point, so the playfield offset is passed
        // along to account for the overscan.
        paint = TMainCanvasController::BuildImageCursorPaintRect(logical, PlayfieldOffset(), pw, ph);
    }
    ScrolledIntoView(EnsureCursorVisible(paint));
}

void TMainViewportCoordinator::EnsureTileCursorVisible()
{
    const TEditorWorkspaceState state = FWorkspaceState->State();
    if (state == ewsGraphics || FView == nullptr || FGraphicsWorkspace == nullptr) return;
    TPoint cursor;
    bool valid = false;
    if (state == ewsWorldMap) {
        if (FWorldMapWorkspace != nullptr) {
            cursor = FWorldMapWorkspace->Cursor();
            valid = FWorldMapWorkspace->CursorValid();
        }
    } else {
        // Screen layout and map share the map controller. The cast gives both branches of the
        // choice one common type.
        const TTileWorkspaceController* controller =
            state == ewsTile ? FTileWorkspace : static_cast<const TTileWorkspaceController*>(FMapWorkspace);
        if (controller != nullptr) {
            cursor = controller->Cursor();
            valid = controller->CursorValid();
        }
    }
    if (!valid) return;
    std::int32_t cellWidth = 0;
    std::int32_t cellHeight = 0;
    if (state == ewsWorldMap) {
        WorldMapCellSize(cellWidth, cellHeight);
    } else {
        const TAtariGraphicsMode mode = FSession->GraphicsMode();
        cellWidth = CharacterCellWidth(mode) * PixelScreenWidth();
        cellHeight = CharacterCellHeight(mode) * PixelScreenHeight();
    }
    TRect cells{cursor.X, cursor.Y, cursor.X + 1, cursor.Y + 1};
    // A stamp can cover several cells, and the whole of it should come into view. In the tile and
    // world map views the cursor is always a single cell.
    if ((state == ewsScreenLayout || state == ewsMap) && CurrentDrawTool() == TDrawTool::dtCharacterCell &&
        FUi.StampCursorCellRect)
        cells = FUi.StampCursorCellRect(cursor);
    ScrolledIntoView(EnsureCursorVisible(
        TMainCanvasController::BuildGridCursorPaintRect(cells, cellWidth, cellHeight, ViewportGridHeaderHeight)));
}

// View pan.

void TMainViewportCoordinator::BeginViewPan(std::int32_t X, std::int32_t Y)
{
    if (FGraphicsWorkspace != nullptr) FGraphicsWorkspace->BeginViewPan(X, Y);
    ClearActiveControl();
}

void TMainViewportCoordinator::UpdateViewPan(std::int32_t X, std::int32_t Y)
{
    // Moves that arrive without a pan in progress are ignored, so the mouse handler may call this
    // freely.
    if (FMainCanvas == nullptr || !FMainCanvas->GetViewPanActive() || FGraphicsWorkspace == nullptr) return;
    FGraphicsWorkspace->UpdateViewPan(X, Y);
    UpdateCharacterRowsLayout();
    InvalidateCanvasAndThumbnail();
}

void TMainViewportCoordinator::EndViewPan()
{
    if (FMainCanvas == nullptr || !FMainCanvas->GetViewPanActive() || FGraphicsWorkspace == nullptr) return;
    FGraphicsWorkspace->EndViewPan();
    // The strips are placed once more for the final position, and the status is refreshed only now
    // rather than on each move.
    UpdateCharacterRowsLayout();
    ViewportRun(FUi.UpdateStatus);
}

void TMainViewportCoordinator::ClearActiveControl()
{
    ViewportRun(FUi.ClearActiveControl);
}

} // namespace orvik
