/*
 * Shows a small picture of the whole document with the main view framed on it, and turns clicks
 * and drags on that picture into recentring of the main view. Graphics workspaces take their size
 * and view from the port's screen queries; the others derive both from the active cell grid.
 * Painting stores the framed rectangle in the form state together with a valid flag, and the timer
 * compares that rectangle with the current one. Resizing, closing and reopening clear the flag, so
 * the stored rectangle no longer counts.
 */
#include "mainwindow/coordinators/MainThumbnailCoordinator.h"

#include "canvas/Canvas.h"
#include "canvas/ThumbnailGeometry.h"
#include "dli_pmg/PmgWorkspaceController.h"
#include "mainwindow/MainFormState.h"
#include "mainwindow/WorkspaceStateController.h"
#include "model/CellGridPreview.h"
#include "model/CharacterGraphics.h"
#include "model/EditorSession.h"
#include "model/PixelImage.h"
#include "platform/AppText.h"
#include "platform/Errors.h"

#include <algorithm>

namespace orvik {

namespace main_thumbnail_coordinator_cpp {

// Calls a query slot, or returns the caller's default when the slot is empty. Callers spell out T
// because the default alone may not give it, as with nullptr for a grid pointer.
template <typename T, typename... A>
T ThumbAsk(const std::function<T(A...)>& ASlot, T ADefault, A... AArgs)
{
    return ASlot ? ASlot(AArgs...) : ADefault;
}

// The argument types B are deduced apart from the slot's own A, so a local such as width can be
// passed as an lvalue to a slot declared with plain values.
template <typename... A, typename... B>
void ThumbRun(const std::function<void(A...)>& ASlot, B&&... AArgs)
{
    if (ASlot) ASlot(std::forward<B>(AArgs)...);
}

} // namespace main_thumbnail_coordinator_cpp

using namespace main_thumbnail_coordinator_cpp;

// Of the pointers only the PMG workspace may be null; Paint then leaves solo mode off.
TMainThumbnailCoordinator::TMainThumbnailCoordinator(TEditorSession* ASession, TAtariPalette* APalette,
                                                     TWorkspaceStateController* AWorkspaceState,
                                                     TPmgWorkspaceController* APmgWorkspace,
                                                     TMainFormState* AFormState, TMainThumbnailPort APort)
    : FSession(ASession), FPalette(APalette), FWorkspaceState(AWorkspaceState), FPmgWorkspace(APmgWorkspace),
      FFormState(AFormState), FPort(std::move(APort))
{
    if (FSession == nullptr) throw EArgumentNilException(AppMessageText("Brak sesji edytora."));
    if (FPalette == nullptr) throw EArgumentNilException(AppMessageText("Brak palety."));
    if (FWorkspaceState == nullptr) throw EArgumentNilException(AppMessageText("Brak stanu obszaru roboczego."));
    if (FFormState == nullptr) throw EArgumentNilException(AppMessageText("Brak stanu okna glownego."));
}

std::int32_t TMainThumbnailCoordinator::PixelSize() const
{
    // An empty slot gives 2, and an answer of zero or less is raised to 1, so the scales built
    // from it stay positive.
    return std::max(ThumbAsk<std::int32_t>(FPort.WindowPixelSize, 2), 1);
}

// Both aspects are filled in before the workspace is examined. A graphics screen with a side below
// 1 gives false, and the callers then stop before touching the window or the main view.
bool TMainThumbnailCoordinator::DocumentGeometry(std::int32_t& AWidth, std::int32_t& AHeight, std::int32_t& AAspectX,
                                                 std::int32_t& AAspectY) const
{
    AAspectX = std::max(ThumbAsk<std::int32_t>(FPort.QueryPixelAspectX, 1), 1);
    AAspectY = std::max(ThumbAsk<std::int32_t>(FPort.QueryPixelAspectY, 1), 1);
    if (FWorkspaceState->IsGraphics()) {
        AWidth = ThumbAsk<std::int32_t>(FPort.QueryScreenPixelWidth, 0);
        AHeight = ThumbAsk<std::int32_t>(FPort.QueryScreenPixelHeight, 0);
        return AWidth >= 1 && AHeight >= 1;
    }
    const TCharacterCellGrid* grid = ThumbAsk<const TCharacterCellGrid*>(FPort.ActiveGrid, nullptr);
    const TAtariGraphicsMode mode = FSession->GraphicsMode();
    // The products are formed in 64 bits and clamped afterwards, so a huge grid ends at INT32_MAX
    // instead of overflowing. With 40 characters of 8 pixels the width is 320. Without a grid both
    // sides are 0 and become 1, so this branch still returns true.
    const std::int64_t width = grid != nullptr ? std::int64_t(grid->WidthChars()) * CharacterCellWidth(mode) : 0;
    const std::int64_t height = grid != nullptr ? std::int64_t(grid->HeightChars()) * CharacterCellHeight(mode) : 0;
    AWidth = static_cast<std::int32_t>(std::clamp<std::int64_t>(width, 1, INT32_MAX));
    AHeight = static_cast<std::int32_t>(std::clamp<std::int64_t>(height, 1, INT32_MAX));
    return true;
}

void TMainThumbnailCoordinator::UpdateSize()
{
    std::int32_t width = 0, height = 0, aspectX = 1, aspectY = 1;
    if (!DocumentGeometry(width, height, aspectX, aspectY)) return;
    // The rectangle remembered by the last paint belongs to the old picture size, so it is dropped
    // before the window learns the new one.
    FFormState->LastThumbnailViewValid = false;
    ThumbRun(FPort.UpdateWindowImageSize, width, height, aspectX, aspectY);
}

TRect TMainThumbnailCoordinator::CurrentViewRect() const
{
    if (FWorkspaceState->IsGraphics()) return ThumbAsk<TRect>(FPort.QueryVisibleScreenRect, TRect{});
    const TCharacterCellGrid* grid = ThumbAsk<const TCharacterCellGrid*>(FPort.ActiveGrid, nullptr);
    TPoint topLeft, bottomRight;
    // Without a grid, or when the corners cannot be told, the view is an empty rectangle rather
    // than an error, and the painters and the timer go on with that.
    if (grid == nullptr || !FPort.MainViewCorners || !FPort.MainViewCorners(topLeft, bottomRight)) return {};
    const TAtariGraphicsMode mode = FSession->GraphicsMode();
    return VisibleImageRectInCells(grid->WidthChars() * CharacterCellWidth(mode),
                                   grid->HeightChars() * CharacterCellHeight(mode),
                                   std::max(ThumbAsk<std::int32_t>(FPort.QueryPixelScreenWidth, 1), 1),
                                   std::max(ThumbAsk<std::int32_t>(FPort.QueryPixelScreenHeight, 1), 1), 28, topLeft,
                                   bottomRight);
}

// Asks for the current view on each tick and only invalidates; the stored rectangle is left to the
// paint, so a repaint that has not happened yet is still seen as due on the next tick.
void TMainThumbnailCoordinator::TimerTick()
{
    if (ThumbnailNeedsRepaint(ThumbAsk<bool>(FPort.WindowVisible, false), FFormState->LastThumbnailViewValid,
                              CurrentViewRect(), FFormState->LastThumbnailViewRect))
        ThumbRun(FPort.InvalidateWindow);
}

void TMainThumbnailCoordinator::Paint(TCanvas& ACanvas, std::int32_t AClientWidth, std::int32_t AClientHeight)
{
    if (!FWorkspaceState->IsGraphics()) {
        PaintGrid(ACanvas, AClientWidth, AClientHeight);
        return;
    }
    // The view is read once, and the same value is both remembered and drawn. Asking again for the
    // frame could record one position and show another.
    const TRect view = ThumbAsk<TRect>(FPort.QueryVisibleScreenRect, TRect{});
    FFormState->LastThumbnailViewRect = view;
    FFormState->LastThumbnailViewValid = true;
    const std::int32_t aspectX = std::max(ThumbAsk<std::int32_t>(FPort.QueryPixelAspectX, 1), 1);
    TScreenPictureInput input;
    input.OutputWidth = AClientWidth;
    input.OutputHeight = AClientHeight;
    // The image, mask, palette and documents go in as pointers to the live objects, so the picture
    // shows their present content without copying them.
    input.Image = &FSession->Image();
    input.Mask = &FSession->Mask();
    input.Palette = FPalette;
    input.GraphicsMode = FSession->GraphicsMode();
    input.ColorRegisters = FSession->ColorRegisters();
    input.Scale = PixelSize();
    input.AspectX = aspectX;
    input.AspectY = std::max(ThumbAsk<std::int32_t>(FPort.QueryPixelAspectY, 1), 1);
    input.ViewMode = ThumbAsk<TMaskViewMode>(FPort.QueryViewMode, TMaskViewMode::vmImage);
    input.MaskOverlayColor = FFormState->MaskOverlayColor;
    input.MaskOpacity = FFormState->MaskOpacity;
    input.TileGridVisible = FFormState->TileGridVisible;
    input.TileWidth = FSession->TileWidth();
    input.TileHeight = FSession->TileHeight();
    input.TileGridColor = FFormState->TileGridColor;
    input.ViewRectColor = FFormState->ThumbnailViewColor;
    input.ViewRect = view;
    input.Geometry = FSession->ScreenGeometry();
    input.CharacterDocument = &FSession->CharacterDocument();
    // A program supplied by the port takes precedence; a null answer or an empty slot falls back
    // to the session's own.
    const TDliColorProgram* program = ThumbAsk<const TDliColorProgram*>(FPort.ActiveRenderProgram, nullptr);
    input.DliProgram = program != nullptr ? program : &FSession->DliProgram();
    input.PmgDocument = &FSession->PmgDocument();
    input.ProportionalPixels = FSession->ProportionalPixels();
    input.SoloActiveObject = FPmgWorkspace != nullptr && FPmgWorkspace->SoloMode();
    PaintScreenPicture(ACanvas, input);
}

// Counterpart of Paint for the cell grid workspaces. It has to record the view as well, or the
// timer would compare against a stale rectangle.
void TMainThumbnailCoordinator::PaintGrid(TCanvas& ACanvas, std::int32_t AClientWidth, std::int32_t AClientHeight)
{
    const TRect view = CurrentViewRect();
    FFormState->LastThumbnailViewRect = view;
    FFormState->LastThumbnailViewValid = true;
    TCharacterPreviewBuffer buffer;
    TCharacterGridThumbnailPresentation p;
    p.Canvas = &ACanvas;
    p.ClipRect = ACanvas.ClipRect();
    // Only the right and bottom edges are cut to the client area; the left and top stay as the
    // canvas reports them.
    p.ClipRect.Right = std::min(p.ClipRect.Right, AClientWidth);
    p.ClipRect.Bottom = std::min(p.ClipRect.Bottom, AClientHeight);
    p.Grid = ThumbAsk<const TCharacterCellGrid*>(FPort.ActiveGrid, nullptr);
    p.Document = &FSession->CharacterDocument();
    p.Palette = FPalette;
    p.GraphicsMode = FSession->GraphicsMode();
    p.Buffer = &buffer;
    // One document pixel covers the window's pixel size times the aspect: size 2 with aspects 2
    // and 1 gives blocks 4 wide and 2 high.
    p.PixelWidth = PixelSize() * std::max(ThumbAsk<std::int32_t>(FPort.QueryPixelAspectX, 1), 1);
    p.PixelHeight = PixelSize() * std::max(ThumbAsk<std::int32_t>(FPort.QueryPixelAspectY, 1), 1);
    p.ViewRect = view;
    p.ViewColor = FFormState->ThumbnailViewColor;
    p.BackgroundColor = RGBToColor(0x10, 0x10, 0x10);
    PaintCharacterGridThumbnail(p);
}

void TMainThumbnailCoordinator::MouseDown(bool ALeftButton, std::int32_t AX, std::int32_t AY)
{
    // A left press is handled as the first step of a drag, so a single click already moves the
    // main view.
    if (ALeftButton) MouseMove(true, AX, AY);
}

void TMainThumbnailCoordinator::MouseMove(bool ALeftHeld, std::int32_t AX, std::int32_t AY)
{
    if (!ALeftHeld) return;
    std::int32_t width = 0, height = 0, aspectX = 1, aspectY = 1;
    if (!DocumentGeometry(width, height, aspectX, aspectY)) return;
    TPoint pixel;
    // The mapping uses the same size, scale and aspects as the picture. A point it rejects leaves
    // the main view where it is.
    if (ThumbnailMouseToPixel(PixelSize(), width, height, aspectX, aspectY, AX, AY, pixel))
        ThumbRun(FPort.CenterMainViewOnPixel, pixel.X, pixel.Y);
}

// Does not hide the window itself; a caller that closes a window still on screen must hide it
// first, as DockAction does.
void TMainThumbnailCoordinator::WindowClose()
{
    ThumbRun(FPort.WindowClosed);
    FFormState->LastThumbnailViewValid = false;
    ThumbRun(FPort.SetRefreshTimer, false);
    ThumbRun(FPort.SetButtonDown, false);
    ThumbRun(FPort.SaveSettings);
}

void TMainThumbnailCoordinator::DockAction(TWorkspaceDockAction AAction)
{
    if (AAction == TWorkspaceDockAction::wdaNone) return;
    if (AAction == TWorkspaceDockAction::wdaClose) {
        // Closing from the title buttons is closing, docked or not.
        ThumbRun(FPort.HideWindow);
        WindowClose();
        return;
    }
    // A refused docking, or an empty slot, changes nothing and writes no settings. Only a
    // successful one refreshes the window and saves.
    if (!ThumbAsk<bool>(FPort.DockWindow, false, AAction)) return;
    RefreshWindow();
    ThumbRun(FPort.SaveSettings);
}

// The timer starts and the window is invalidated even when UpdateSize stops early for lack of a
// document size.
void TMainThumbnailCoordinator::RefreshWindow()
{
    UpdateSize();
    ThumbRun(FPort.SetRefreshTimer, true);
    ThumbRun(FPort.InvalidateWindow);
}

// Chooses between raising a covered window, hiding a visible one and showing a hidden one. Raising
// returns early, since neither the button nor the settings change.
void TMainThumbnailCoordinator::ToggleThumbnailCommand()
{
    std::int32_t width = 0, height = 0, aspectX = 1, aspectY = 1;
    if (!DocumentGeometry(width, height, aspectX, aspectY)) return;
    // A window the person cannot see is not one to hide: it comes to the front instead.
    if (ThumbAsk<bool>(FPort.WindowVisible, false) && ThumbAsk<bool>(FPort.WindowCovered, false)) {
        ThumbRun(FPort.BringWindowToFront);
        return;
    }
    if (ThumbAsk<bool>(FPort.WindowVisible, false)) {
        // The position is captured while the window is still shown, before hiding it.
        ThumbRun(FPort.CaptureWindowPosition);
        ThumbRun(FPort.HideWindow);
        ThumbRun(FPort.SetRefreshTimer, false);
        ThumbRun(FPort.SetButtonDown, false);
    } else {
        // The picture size is set before the window appears, so that it opens with the current
        // document's dimensions.
        FFormState->LastThumbnailViewValid = false;
        ThumbRun(FPort.UpdateWindowImageSize, width, height, aspectX, aspectY);
        ThumbRun(FPort.ShowWindow);
        ThumbRun(FPort.SetRefreshTimer, true);
        ThumbRun(FPort.SetButtonDown, true);
        ThumbRun(FPort.InvalidateWindow);
        // Visibility is asked again because showing may not have succeeded; only a window that is
        // really up has its position captured.
        if (ThumbAsk<bool>(FPort.WindowVisible, false)) ThumbRun(FPort.CaptureWindowPosition);
    }
    ThumbRun(FPort.SaveSettings);
}

void TMainThumbnailCoordinator::ShowThumbnailOptions()
{
    // The popup edits local copies, so cancelling leaves the form state as it was.
    int index = FFormState->ThumbnailPixelIndex;
    bool onTop = FFormState->ThumbnailAlwaysOnTop;
    if (!FPort.ShowOptions || !FPort.ShowOptions(index, onTop)) return;
    // The index is clamped before it is stored, and the window receives the stored value, so both
    // agree.
    FFormState->ThumbnailPixelIndex = ClampThumbnailPixelIndex(index);
    FFormState->ThumbnailAlwaysOnTop = onTop;
    ThumbRun(FPort.ApplyWindowOptions, FFormState->ThumbnailPixelIndex, onTop);
    UpdateSize();
    ThumbRun(FPort.SaveSettings);
}

} // namespace orvik
