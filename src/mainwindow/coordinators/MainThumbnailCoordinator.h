#pragma once
// Drives the thumbnail work window: keeps its picture size and aspect up to date, paints the whole
// screen with the main view framed, repaints from the window's 200 ms timer only when the main
// view moved, recentres the main view where the thumbnail is clicked or dragged, and handles the
// thumbnail button, its options and the window's closing and docking. The window itself, the
// viewport and the window coordinator are reached through the port.
#include "canvas/EditorRenderer.h"
#include "model/Geometry.h"
#include "shell/WorkWindowDocking.h"

#include <cstdint>
#include <functional>

namespace orvik {

class TAtariPalette;
class TCanvas;
class TCharacterCellGrid;
class TDliColorProgram;
class TEditorSession;
class TPmgWorkspaceController;
class TWorkspaceStateController;
struct TMainFormState;

// Every slot may be empty and is then skipped; an empty query answers 0, none or false (the pixel
// aspects 1).
struct TMainThumbnailPort {
    // Viewport.
    std::function<std::int32_t()> QueryScreenPixelWidth;
    std::function<std::int32_t()> QueryScreenPixelHeight;
    std::function<std::int32_t()> QueryPixelScreenWidth;
    std::function<std::int32_t()> QueryPixelScreenHeight;
    std::function<std::int32_t()> QueryPixelAspectX;
    std::function<std::int32_t()> QueryPixelAspectY;
    std::function<TRect()> QueryVisibleScreenRect;
    std::function<TMaskViewMode()> QueryViewMode;
    std::function<void(std::int32_t AX, std::int32_t AY)> CenterMainViewOnPixel;
    std::function<void()> SaveSettings;
    // The grid of the tile and map workspaces, and the main scroll box's client corners in the
    // main paint box's points.
    std::function<const TCharacterCellGrid*()> ActiveGrid;
    std::function<bool(TPoint& ATopLeft, TPoint& ABottomRight)> MainViewCorners;
    // Without it the screen's own program is shown.
    std::function<const TDliColorProgram*()> ActiveRenderProgram;

    // The window, through the window coordinator where it may be docked.
    std::function<bool()> WindowVisible;
    std::function<std::int32_t()> WindowPixelSize;
    std::function<void(std::int32_t AWidth, std::int32_t AHeight, std::int32_t AAspectX, std::int32_t AAspectY)>
        UpdateWindowImageSize;
    std::function<void()> InvalidateWindow;
    std::function<void(bool AActive)> SetRefreshTimer;
    std::function<void()> ShowWindow;
    std::function<void()> HideWindow;
    // Whether the shown floating window lies under another window of the program, and bringing
    // it in front of them.
    std::function<bool()> WindowCovered;
    std::function<void()> BringWindowToFront;
    std::function<void()> CaptureWindowPosition;
    // The user closed the floating window.
    std::function<void()> WindowClosed;
    std::function<bool(TWorkspaceDockAction AAction)> DockWindow;
    std::function<void(bool ADown)> SetButtonDown;
    // The options popup; true with the chosen values.
    std::function<bool(int& APixelIndex, bool& AAlwaysOnTop)> ShowOptions;
    std::function<void(int APixelIndex, bool AAlwaysOnTop)> ApplyWindowOptions;
};

class TMainThumbnailCoordinator {
public:
    // Raises EArgumentNilException without the session, the palette, the workspace state or the
    // form state (which holds the last view, the colours and the options).
    TMainThumbnailCoordinator(TEditorSession* ASession, TAtariPalette* APalette,
                              TWorkspaceStateController* AWorkspaceState, TPmgWorkspaceController* APmgWorkspace,
                              TMainFormState* AFormState, TMainThumbnailPort APort);

    // The size in picture pixels of what the thumbnail shows, and the pixel aspect; false for an
    // empty document.
    bool DocumentGeometry(std::int32_t& AWidth, std::int32_t& AHeight, std::int32_t& AAspectX,
                          std::int32_t& AAspectY) const;
    void UpdateSize();
    // What the main view shows, in the thumbnail's picture pixels.
    TRect CurrentViewRect() const;
    // The refresh timer: repaints only when the main view moved since the last paint.
    void TimerTick();
    // Paints the thumbnail picture over the paint box's client area and remembers the view it framed.
    void Paint(TCanvas& ACanvas, std::int32_t AClientWidth, std::int32_t AClientHeight);
    void MouseDown(bool ALeftButton, std::int32_t AX, std::int32_t AY);
    void MouseMove(bool ALeftHeld, std::int32_t AX, std::int32_t AY);
    // The floating window was closed: the button comes up, the timer stops, the settings are written.
    void WindowClose();
    // The window's title buttons; a close request closes the window.
    void DockAction(TWorkspaceDockAction AAction);
    void RefreshWindow();

    // The thumbnail button and its options.
    void ToggleThumbnailCommand();
    void ShowThumbnailOptions();

private:
    std::int32_t PixelSize() const;
    void PaintGrid(TCanvas& ACanvas, std::int32_t AClientWidth, std::int32_t AClientHeight);

    TEditorSession* FSession;
    TAtariPalette* FPalette;
    TWorkspaceStateController* FWorkspaceState;
    TPmgWorkspaceController* FPmgWorkspace;
    TMainFormState* FFormState;
    TMainThumbnailPort FPort;
};

} // namespace orvik
