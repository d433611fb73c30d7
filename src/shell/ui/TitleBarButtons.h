#pragma once
// The title strip of the program's windows: a strip of ours across the top of the window. With the
// retro look the window is frameless, the strip is its whole title bar (caption, close, maximise,
// minimise and dock boxes) and its edges and corners resize it; otherwise the native frame stays and the strip holds only the dock
// button and, in developer mode, the "Edytuj" button. Dragging the strip moves the window and
// reports the dock-drag phases; the dock keys of the active profile reach the window's dock handler.
#include "shell/TitleBarLayout.h"
#include "shell/WorkWindowDocking.h"
#include "shell/ui/WindowResizeGrips.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QMenu>

namespace orvik {

using TAppWindowDockActionEvent = std::function<void(TWorkspaceDockAction AAction)>;
using TAppWindowDockDragEvent =
    std::function<void(TWorkWindowId AWindowId, TWorkspaceDockDragPhase APhase, TPoint AScreenPoint)>;
// The "Edytuj" button: edit the texts of the window with that localisation scope.
using TEditFormTextsEvent = std::function<void(QWidget* AForm, const std::string& AScope)>;

// The text override editor puts this Tag on its own window: no "Edytuj" button there.
inline constexpr std::int32_t TextOverrideEditorTag = -94721;

class TAppTextTitleButtonBinding;

// The strip widget, a child of its window named "AppTitleStrip".
class TAppTextTitleStrip final : public QWidget {
    Q_OBJECT
public:
    TAppTextTitleStrip(QWidget& AForm, TAppTextTitleButtonBinding& ABinding);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;

private:
    void SetHot(TGemTitleButtonKind AKind, bool ADeveloper);

    TAppTextTitleButtonBinding& FBinding;
    TGemTitleButtonKind FHot = TGemTitleButtonKind::gtbkNone;
    bool FDeveloperHot = false;
};

class TAppTextTitleButtonBinding final : public QObject {
    Q_OBJECT
public:
    TAppTextTitleButtonBinding(QObject* AOwner, QWidget& AForm, bool ADeveloperMode);
    ~TAppTextTitleButtonBinding() override;

    QWidget* Form() const { return FForm; }
    const std::string& Scope() const { return FScope; }
    bool GemTitleBar() const { return FGemTitleBar; }
    // The room the strip takes at the top of the window; 0 while it is hidden.
    int StripSpace() const { return FStripSpace; }
    bool HasDockActionHandler() const { return static_cast<bool>(FOnDockAction); }
    // The strip's buttons in strip coordinates.
    TTitleStripLayout Layout() const;

    // Seams for tests, which press the strip's buttons and drag it as a person does, and see what
    // came of it. The dock menu: nullptr before its first opening.
    TAppTextTitleStrip* Strip() const { return FStrip; }
    QMenu* DockMenu() const { return FDockMenu; }
    bool HasDeveloperButton() const { return FHasDeveloperButton; }
    bool DockDragActive() const { return FDrag.Dragging(); }

    void ConfigureDocking(TAppWindowDockActionEvent AOnDockAction);
    void ConfigureDockDrag(TWorkWindowId AWindowId, TAppWindowDockDragEvent AOnDockDrag);
    // Calls the dock handler (when set) with the action.
    void DockAction(TWorkspaceDockAction AAction);
    // After a style switch: the GEM title bar and grips in the retro look, the window manager's
    // frame otherwise.
    void FollowActiveStyle();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    friend class TAppTextTitleStrip;
    void UpdateStripSpace();
    void PlaceStrip();
    void PressBox(TGemTitleButtonKind AKind);
    void PressDeveloperButton();
    void OpenDockMenu();
    void BeginPress(const QPoint& AGlobal);
    void DragMove(const QPoint& AGlobal, Qt::MouseButtons AButtons);
    void DragRelease(const QPoint& AGlobal);
    void CancelDrag();
    void Report(TWorkspaceDockDragPhase APhase, TPoint ACursor);
    void StopWatchingDrag();

    QPointer<QWidget> FForm;
    QPointer<TAppTextTitleStrip> FStrip;
    // Without a frame the edges and corners resize the window.
    std::unique_ptr<TWindowResizeGrips> FResizeGrips;
    QPointer<QMenu> FDockMenu;
    std::string FScope;
    bool FHasDeveloperButton = false;
    bool FGemTitleBar = false;
    TGemTitleBoxes FGemBoxes;
    bool FHasDockButton = false;
    TAppWindowDockActionEvent FOnDockAction;
    TAppWindowDockDragEvent FOnDockDrag;
    TWorkWindowId FDockDragWindowId = TWorkWindowId::wwThumbnail;
    TDockDragTracker FDrag;
    int FStripSpace = 0; // the room given to the strip at the top of the window
    std::uint64_t FEscapeHook = 0;
    std::vector<QMetaObject::Connection> FDragWatch;
};

class TAppTextTitleButtonManager final : public QObject {
    Q_OBJECT
public:
    explicit TAppTextTitleButtonManager(bool ADeveloperMode);
    ~TAppTextTitleButtonManager() override;

    bool DeveloperMode() const { return FDeveloperMode; }
    // Only ever switched on.
    void EnableDeveloperMode() { FDeveloperMode = true; }

    // A binding for a bordered window that is not a popup and has none yet; the existing one
    // otherwise; nullptr when the window gets none.
    TAppTextTitleButtonBinding* EnsureBinding(QWidget* AForm);
    TAppTextTitleButtonBinding* Find(const QWidget* AForm) const;
    void ConfigureDocking(QWidget* AForm, TAppWindowDockActionEvent AOnDockAction);
    void ConfigureDockDrag(QWidget* AForm, TWorkWindowId AWindowId, TAppWindowDockDragEvent AOnDockDrag);
    // Re-framed from the lowest window up, so the windows keep their order; only AKeyboardWindow
    // takes the keyboard (none: no window takes it).
    void FollowActiveStyle(QWidget* AKeyboardWindow = nullptr);

    // The "Edytuj" button's handler; nothing happens while it is empty.
    TEditFormTextsEvent OnEditFormTexts;

private:
    void FreeBindingsOfGoneForms();
    bool DockKeyDown(QWidget& AReceiver, QEvent& AEvent);

    std::vector<std::unique_ptr<TAppTextTitleButtonBinding>> FBindings;
    bool FDeveloperMode = false;
    std::uint64_t FKeyHook = 0;
};

// The manager, created on first use; nullptr while there is none.
TAppTextTitleButtonManager* TitleButtonManager();
void FreeTitleButtonManager();
TAppTextTitleButtonBinding* FindTitleButtonBinding(const QWidget* AForm);

// Every window shown through ShowLocalized or ShowModalLocalized gets a binding from now on; AForm
// gets one now. Developer mode, once on, stays on.
void EnableTitleBarButtons(QWidget* AForm, bool ADeveloperMode);
// Every window with a title strip takes the frame of the style now active (call after switching).
// The windows keep their order, and the keyboard stays with AKeyboardWindow.
void ReframeWindowsForActiveStyle(QWidget* AKeyboardWindow = nullptr);
void EnableDockTitleButton(QWidget* AForm, TAppWindowDockActionEvent AOnDockAction);
void EnableTitleDockDrag(QWidget* AForm, TWorkWindowId AWindowId, TAppWindowDockDragEvent AOnDockDrag);
void SetEditFormTextsHandler(TEditFormTextsEvent AHandler);

// A window's own size, which is what is saved of it: without the title strip put on top of it.
QSize WindowOwnSize(const QWidget& AForm);
// The window's height added on top of its own one by its title strip; 0 without one.
int TitleStripSpace(const QWidget& AForm);
// Resizes the window to that own size with its title strip on top, no larger than its screen's
// work area.
void ResizeWindowOwn(QWidget& AForm, QSize AOwnSize);

} // namespace orvik
