#pragma once
// The one place that knows the work windows and the main window's own placement. Features register
// a factory per work window, the window registers itself once built, and from then on every show,
// hide, dock and undock goes through here, which keeps the floating positions, the docking model
// and the dock host in step. Also keeps the main window's bounds, maximised and full-screen state.
#include "platform/qt/KeyPreview.h"
#include "platform/qt/WindowActivation.h"
#include "shell/WorkWindowDocking.h"
#include "shell/WorkspaceDockLayout.h"
#include "shell/ui/DockableWorkWindow.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvik {

class TWorkspaceDockHost;

using TWorkWindowShowProc = std::function<void(QWidget* AOwnerForm)>;
using TWorkWindowActionProc = std::function<void()>;
using TWorkWindowCreateProc = std::function<void()>;

struct TManagedWorkWindow {
    bool Registered = false;
    QPointer<QWidget> Form;
    TWorkWindowShowProc ShowNear;
    TWorkWindowActionProc Hide;
    bool ApplySize = false;
    std::shared_ptr<IDockableWorkWindow> Dockable; // dockable ids registered with a content widget
    TWorkWindowActionProc Synchronize;
};

// The screen's work area around a widget (the primary screen's without one).
QRect DesktopWorkArea(const QWidget* ANear);

class TMainWindowCoordinator {
public:
    TMainWindowCoordinator();
    ~TMainWindowCoordinator();
    TMainWindowCoordinator(const TMainWindowCoordinator&) = delete;
    TMainWindowCoordinator& operator=(const TMainWindowCoordinator&) = delete;

    bool FullScreen() const { return FFullScreen; }
    // A seam for tests, which read where the windows were docked.
    const TWorkspaceDockingModel& Docking() const { return FDocking; }
    TManagedWorkWindow GetWindow(TWorkWindowId AWindowId) const { return Window(AWindowId); }

    // Registration.
    void RegisterFactory(TWorkWindowId AWindowId, TWorkWindowCreateProc AFactory);
    bool EnsureWindow(TWorkWindowId AWindowId);
    // Made when needed, then brought up to date (ABeforeShow, else the window's Synchronize).
    bool PrepareWindow(TWorkWindowId AWindowId, const TWorkWindowActionProc& ABeforeShow);
    // A missing form unregisters the id. Raises EInvalidOperation when the id is held by another form
    // or another content widget; the same form again replaces the callbacks and keeps its adapter.
    void RegisterWindow(TWorkWindowId AWindowId, QWidget* AForm, TWorkWindowShowProc AShowNear,
                        TWorkWindowActionProc AHide, bool AApplySize, QWidget* AContentControl = nullptr,
                        TWorkWindowActionProc ASynchronize = {}, TWorkWindowActionProc ABeforeReparent = {},
                        TWorkWindowActionProc AAfterReparent = {});
    void UnregisterWindow(TWorkWindowId AWindowId);
    // Hears the key-downs of the registered windows, docked or floating, that the window's own
    // handler left: before the window's controls (ABeforeControls), and again when no control used
    // them.
    using TWindowKeyHandler = std::function<bool(const TKeyInput& AKey, bool ABeforeControls)>;
    void SetWindowKeyHandler(TWindowKeyHandler AHandler) { FWindowKeyHandler = std::move(AHandler); }
    // The same for a window of the program's that is no work window (the Character Studio).
    void HandKeysOn(QWidget& AWindow);
    // Where the keyboard goes when a registered window that has it is hidden or closed, however that
    // happens (the main window's canvas); none leaves it to the window system.
    void SetKeyboardHome(QWidget* AHome) { FKeyboardReturn.SetHome(AHome); }
    bool IsRegistered(TWorkWindowId AWindowId) const;
    bool IsWindowAvailable(TWorkWindowId AWindowId) const;
    // While the workspace makes a window pointless: a visible floating one is hidden and comes back
    // when it is available again; docked ones leave their sites meanwhile.
    void SetWindowAvailable(TWorkWindowId AWindowId, bool AAvailable);
    bool SupportsDocking(TWorkWindowId AWindowId) const;

    // Showing and hiding. A window shows without taking the keyboard while a TQuietShows lives.
    bool ShowWindowNear(TWorkWindowId AWindowId, QWidget* AOwnerForm, const QRect& ADesktopRect,
                        const TWorkWindowActionProc& ABeforeShow = {});
    bool HideWindow(TWorkWindowId AWindowId, bool AForceCapture);
    bool IsVisible(TWorkWindowId AWindowId) const;
    void CaptureWindow(TWorkWindowId AWindowId, bool AForce);
    void CaptureAll();
    // The user closed a floating work window.
    void WindowClosed(TWorkWindowId AWindowId);
    void BringVisibleWindowsToFront();

    // Docking. AOnLayoutChanged hears when docking changed the room left for the canvas.
    void AttachDockHost(TWorkspaceDockHost* AHost, std::function<void()> AOnLayoutChanged);
    void DetachDockHost() { AttachDockHost(nullptr, {}); }
    // A seam for tests, which drive the host's own controls.
    TWorkspaceDockHost* DockHost() const;
    void ApplyDockingLayout();
    void RestoreDockedWindows();
    void RefreshDockingAppearance();
    void BeginLayoutUpdate();
    void EndLayoutUpdate();
    // The site grows to the window's least usable size across the edge (its window's minimum, or
    // its content's), and toward the size its content asks for as far as there is room; false,
    // nothing changes and the person is told, when the main window has no room for the least.
    bool DockWindow(TWorkWindowId AWindowId, TDockEdge AEdge, std::int32_t AOrder);
    // Whether the main window has room for the window docked at that edge now.
    bool CanDockAt(TWorkWindowId AWindowId, TDockEdge AEdge) const;
    bool UndockWindow(TWorkWindowId AWindowId, QWidget* AOwnerForm, const QRect& ADesktopRect);
    void SetDockExtent(TDockEdge AEdge, std::int32_t AExtent);
    void SetDockLayout(TDockEdge AEdge, TDockSiteLayout ALayout);
    void SetDockWindowOrder(TWorkWindowId AWindowId, std::int32_t AOrder);
    // What the dock menus ask for one registered window (also a feature's own dock button): dock at
    // an edge after the others there, float near its owner, or close; false when nothing happened.
    bool ExecuteDockAction(TWorkWindowId AWindowId, TWorkspaceDockAction AAction);
    // The keyboard's dock commands, for the work window that holds the focus: a docked one whose
    // content holds it, a floating one that is the active window, else the active window of the
    // site that holds it.
    bool ExecuteFocusedDockAction(QWidget* AOwnerForm, TWorkspaceDockAction AAction);
    // What a window's title strip reports while it is dragged.
    void HandleWindowDockDrag(TWorkWindowId AWindowId, TWorkspaceDockDragPhase APhase, TPoint AScreenPoint);

    // The main window.
    void LoadPositions(const std::filesystem::path& AFileName);
    void SavePositions(std::vector<std::string>& ALines, QWidget* AMainForm);
    void CaptureMainWindow(QWidget* AForm);
    void RestoreMainWindow(QWidget* AForm);
    // The new full-screen state (the current one for a missing form).
    bool ToggleFullScreen(QWidget* AForm);

private:
    TManagedWorkWindow& Window(TWorkWindowId id) { return FWindows[static_cast<std::size_t>(id)]; }
    const TManagedWorkWindow& Window(TWorkWindowId id) const { return FWindows[static_cast<std::size_t>(id)]; }
    QWidget* MainForm() const;
    QWidget* OwnerFormOf(TWorkWindowId id) const;
    QString CaptionOf(TWorkWindowId id) const;
    // The site extent (96-dpi pixels) the window needs docked at that edge; 0 when it names no minimum.
    std::int32_t DockedMinimumExtent(TWorkWindowId AWindowId, TDockEdge AEdge) const;
    // The site extent its content asks for to show all it holds; 0 when it asks for nothing.
    std::int32_t DockedWantedExtent(TWorkWindowId AWindowId, TDockEdge AEdge) const;
    // The most the edge's site can grow to now, in 96-dpi pixels.
    std::int32_t DockSiteRoom(TDockEdge AEdge) const;
    void ShowForm(TWorkWindowId id, QWidget* AOwnerForm, bool AQuiet = false);
    void ConnectHost();

    bool FFullScreen = false;
    QRect FFullScreenRestoreBounds;   // as stored: the frame's place and the window's size
    QRect FFullScreenRestoreGeometry; // as Qt puts it back: the client area
    bool FFullScreenRestoreMaximized = false;
    TMainWindowPlacement FMainWindow;
    TWorkWindowPositionStore FPositions;
    TWorkspaceDockingModel FDocking;
    QPointer<TWorkspaceDockHost> FDockHost;
    std::function<void()> FDockLayoutChanged;
    TWindowKeyHandler FWindowKeyHandler;
    TKeyboardReturn FKeyboardReturn;
    std::array<TManagedWorkWindow, WorkWindowCount> FWindows;
    std::array<TWorkWindowCreateProc, WorkWindowCount> FFactories;
    std::array<bool, WorkWindowCount> FWindowAvailable{};
    std::array<bool, WorkWindowCount> FRestoreFloatingWindow{};
    // Title strips outlive the coordinator at times: their drag handlers hold this weakly.
    std::shared_ptr<TMainWindowCoordinator*> FSelf;
    int FQuietShows = 0;
    friend class TQuietShows;
};

// While one lives, the work windows shown are shown by the program, not asked for: they leave the
// keyboard where it is (an undo step that brings an editor back, a window beside an editor).
class TQuietShows final {
public:
    explicit TQuietShows(TMainWindowCoordinator& ACoordinator) : FCoordinator(ACoordinator) { ++FCoordinator.FQuietShows; }
    ~TQuietShows() { --FCoordinator.FQuietShows; }
    TQuietShows(const TQuietShows&) = delete;
    TQuietShows& operator=(const TQuietShows&) = delete;

private:
    TMainWindowCoordinator& FCoordinator;
};

} // namespace orvik
