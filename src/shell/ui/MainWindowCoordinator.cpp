/*
 * Keeps the work windows in step with the main window: where they float, where they are docked and
 * which of them show. Window(id) holds a window's form and callbacks, FDocking is the model of
 * edges, order and states, and FPositions keeps the floating bounds. An operation changes the
 * model and attaches or detaches the content, then ApplyDockingLayout carries the model over to
 * the contents and the host. A window has to be registered, directly or by its factory, before it
 * can be shown or docked. The main window's own placement, full screen included, is captured,
 * saved and restored here too.
 */
#include "shell/ui/MainWindowCoordinator.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/SettingsStore.h"
#include "platform/TextFiles.h"
#include "platform/qt/WindowActivation.h"
#include "shell/WorkspaceDockLayout.h"
#include "shell/ui/TitleBarButtons.h"
#include "shell/ui/WorkspaceDockHost.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <optional>
#include <string>
#include <system_error>

namespace orvik {

namespace main_window_coordinator_cpp {
namespace {

TWorkWindowId IdAt(int i) { return static_cast<TWorkWindowId>(i); }


// A floating form as the position store sees it: its frame's place and its own size.
class TFormBounds final : public IWorkWindowForm {
public:
    explicit TFormBounds(QWidget& AForm) : FForm(AForm) {}
    bool Visible() const override { return FForm.isVisible(); }
    // The window's own size, as it is kept: without its title strip.
    TRect Bounds() const override { return DockToTRect(QRect(FForm.pos(), WindowOwnSize(FForm))); }
    std::int32_t MinWidth() const override { return FForm.minimumWidth(); }
    // The form's minimum includes the title strip while the stored sizes do not: a minimum of 320
    // with a strip of 30 is passed on as 290. A strip higher than the minimum gives 0, not a
    // negative height.
    std::int32_t MinHeight() const override { return std::max(0, FForm.minimumHeight() - TitleStripSpace(FForm)); }
    // Takes the same mixture that Bounds gives, the frame's place and the size without the strip,
    // so capturing and applying again does not make the window grow by the strip each time.
    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) override
    {
        FForm.move(left, top);
        ResizeWindowOwn(FForm, QSize(width, height));
    }

private:
    QWidget& FForm;
};

// One host update around a multi-step change, ended also when an exception passes.
class TLayoutUpdate {
public:
    explicit TLayoutUpdate(TWorkspaceDockHost* AHost) : FHost(AHost)
    {
        // Updates nest: DockWindow holds one while ApplyDockingLayout opens its own, so each
        // BeginUpdate needs exactly one EndUpdate.
        if (FHost) FHost->BeginUpdate();
    }
    ~TLayoutUpdate()
    {
        if (FHost) FHost->EndUpdate();
    }
    TLayoutUpdate(const TLayoutUpdate&) = delete;
    TLayoutUpdate& operator=(const TLayoutUpdate&) = delete;

private:
    // A guarded pointer, since the host may be destroyed while the update is open; the destructor
    // then has nothing to end.
    QPointer<TWorkspaceDockHost> FHost;
};

// The form's bounds in the normal state, also while it is maximised or full screen, with its own
// size: without its title strip.
QRect NormalBounds(const QWidget& form)
{
    QRect bounds(form.pos(), form.size());
    // In these states the current size is not the one to come back to: a maximised window would be
    // remembered as large as the screen. normalGeometry keeps the size from before.
    if (form.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        bounds = form.normalGeometry();
    bounds.setHeight(bounds.height() - TitleStripSpace(form));
    return bounds;
}

// The host's pixels per inch, the standard 96 while it knows none.
std::int32_t DockPpi(const TWorkspaceDockHost* AHost)
{
    return AHost != nullptr && AHost->CurrentPpi() > 0 ? AHost->CurrentPpi() : 96;
}

} // namespace
} // namespace main_window_coordinator_cpp

using namespace main_window_coordinator_cpp;

QRect DesktopWorkArea(const QWidget* ANear)
{
    QScreen* screen = ANear ? ANear->screen() : nullptr;
    // The primary screen stands in for a missing widget or screen, and a fixed rectangle for no
    // screen at all, so callers still have an area to fit windows into.
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// FSelf is a life token. Callbacks left in forms and key previews hold it weakly and lock it
// before use; once the coordinator is gone the lock fails and they do nothing.
TMainWindowCoordinator::TMainWindowCoordinator() : FSelf(std::make_shared<TMainWindowCoordinator*>(this))
{
    FWindowAvailable.fill(true);
}

TMainWindowCoordinator::~TMainWindowCoordinator() { DetachDockHost(); }

// ---- registration ----

void TMainWindowCoordinator::RegisterFactory(TWorkWindowId AWindowId, TWorkWindowCreateProc AFactory)
{
    FFactories[static_cast<std::size_t>(AWindowId)] = std::move(AFactory);
}

bool TMainWindowCoordinator::EnsureWindow(TWorkWindowId AWindowId)
{
    const TWorkWindowCreateProc& factory = FFactories[static_cast<std::size_t>(AWindowId)];
    // The factory is expected to call RegisterWindow itself. Success is therefore read from the
    // registration afterwards, and a factory that registers nothing makes this return false.
    if (!IsRegistered(AWindowId) && factory) factory();
    return IsRegistered(AWindowId);
}

bool TMainWindowCoordinator::PrepareWindow(TWorkWindowId AWindowId, const TWorkWindowActionProc& ABeforeShow)
{
    if (!EnsureWindow(AWindowId)) return false;
    // The caller's action replaces the window's own Synchronize; the two do not both run.
    if (ABeforeShow) ABeforeShow();
    else if (Window(AWindowId).Synchronize) Window(AWindowId).Synchronize();
    return true;
}

void TMainWindowCoordinator::RegisterWindow(TWorkWindowId AWindowId, QWidget* AForm, TWorkWindowShowProc AShowNear,
                                            TWorkWindowActionProc AHide, bool AApplySize, QWidget* AContentControl,
                                            TWorkWindowActionProc ASynchronize, TWorkWindowActionProc ABeforeReparent,
                                            TWorkWindowActionProc AAfterReparent)
{
    if (!AForm) {
        UnregisterWindow(AWindowId);
        return;
    }
    TManagedWorkWindow& w = Window(AWindowId);
    const int number = static_cast<int>(AWindowId);
    // Registering the same form again is allowed and renews its callbacks. Another form or another
    // content is refused, because the adapter made the first time is tied to the earlier ones.
    if (IsRegistered(AWindowId)) {
        if (w.Form != AForm)
            throw EInvalidOperation("Work window " + std::to_string(number) + " is already registered by another form.");
        if (AContentControl && w.Dockable && w.Dockable->GetContentControl() != AContentControl)
            throw EInvalidOperation("Work window " + std::to_string(number) +
                                    " is already registered with another content control.");
    }
    w.Registered = true;
    w.Form = AForm;
    w.ShowNear = std::move(AShowNear);
    // Copied while the others are moved: the adapter below takes AHide for the docked case, and
    // HideWindow needs this copy for a floating window.
    w.Hide = AHide;
    w.ApplySize = AApplySize;
    w.Synchronize = std::move(ASynchronize);
    // Made once per record. A repeated registration keeps the adapter with its first hide and
    // reparent callbacks, and does not hook up title dragging a second time.
    if (IsDockableWorkWindow(AWindowId) && AContentControl && !w.Dockable) {
        w.Dockable = std::make_shared<TDockableWorkWindowAdapter>(AForm, AContentControl, std::move(AHide),
                                                                  std::move(AAfterReparent), std::move(ABeforeReparent));
        std::weak_ptr<TMainWindowCoordinator*> self = FSelf;
        EnableTitleDockDrag(AForm, AWindowId, [self](TWorkWindowId AId, TWorkspaceDockDragPhase APhase, TPoint APoint) {
            if (const auto alive = self.lock()) (*alive)->HandleWindowDockDrag(AId, APhase, APoint);
        });
    }
    HandKeysOn(*AForm);
    if (AContentControl) HandKeysOn(*AContentControl);
    FKeyboardReturn.Watch(*AForm);
    // The availability may have been set while the window was not registered, so the host is told
    // the kept value, not simply true.
    if (FDockHost && IsDockableWorkWindow(AWindowId)) FDockHost->SetWindowAvailable(AWindowId, IsWindowAvailable(AWindowId));
}

// Docked, the content stands in the main window; floating, the key passes the content on its way
// to the form. Either way the main window looks up what the window has no use for.
void TMainWindowCoordinator::HandKeysOn(QWidget& AWindow)
{
    std::weak_ptr<TMainWindowCoordinator*> self = FSelf;
    // Makes the two hooks of one key preview. They differ in the flag handed to the handler: true
    // before the window's controls have seen the key, false when nothing in the window used it.
    const auto handOn = [self](bool ABeforeControls) {
        return [self, ABeforeControls](const TKeyInput& AKey) {
            const auto alive = self.lock();
            if (!alive) return false;
            // A copy, so the function stays alive during the call even if the key makes the
            // program set another handler.
            const TWindowKeyHandler handler = (*alive)->FWindowKeyHandler;
            return handler && handler(AKey, ABeforeControls);
        };
    };
    TKeyPreview& preview = TKeyPreview::Of(AWindow);
    preview.OnKeyDownBeforeControls = handOn(true);
    preview.OnUnusedKeyDown = handOn(false);
}

void TMainWindowCoordinator::UnregisterWindow(TWorkWindowId AWindowId)
{
    TManagedWorkWindow& w = Window(AWindowId);
    if (w.Form) FKeyboardReturn.Unwatch(*w.Form);
    // The content has to leave the dock before the record is cleared, since the adapter that can
    // take it out goes with the record.
    if (IsRegistered(AWindowId) && w.Dockable && w.Dockable->IsDocked()) {
        try {
            w.Dockable->DetachFromDock();
        } catch (...) {
            // The record goes in any case.
        }
    }
    // Form, callbacks and adapter are dropped together. FDocking is not told, so a window that was
    // docked stays docked in the model, and RestoreDockedWindows can put it back after it is
    // registered again.
    w = TManagedWorkWindow{};
    FRestoreFloatingWindow[static_cast<std::size_t>(AWindowId)] = false;
    if (FDockHost && IsDockableWorkWindow(AWindowId)) {
        FDockHost->SetWindowAvailable(AWindowId, false);
        ApplyDockingLayout();
    }
}

bool TMainWindowCoordinator::IsRegistered(TWorkWindowId AWindowId) const
{
    // A record whose form has become null counts as not registered, even with the flag still set;
    // the methods that test this may then use the form.
    return Window(AWindowId).Registered && Window(AWindowId).Form;
}

bool TMainWindowCoordinator::IsWindowAvailable(TWorkWindowId AWindowId) const
{
    return FWindowAvailable[static_cast<std::size_t>(AWindowId)];
}

bool TMainWindowCoordinator::SupportsDocking(TWorkWindowId AWindowId) const
{
    return IsRegistered(AWindowId) && FDockHost && Window(AWindowId).Dockable;
}

void TMainWindowCoordinator::SetWindowAvailable(TWorkWindowId AWindowId, bool AAvailable)
{
    const auto index = static_cast<std::size_t>(AWindowId);
    if (FWindowAvailable[index] == AAvailable) return;
    // Opened after the test for no change, and kept to the end so that the host lays out once for
    // the availability, the layout and a window coming back.
    TLayoutUpdate update(FDockHost);
    FWindowAvailable[index] = AAvailable;
    if (FDockHost && IsDockableWorkWindow(AWindowId)) FDockHost->SetWindowAvailable(AWindowId, AAvailable);
    if (!IsRegistered(AWindowId)) {
        ApplyDockingLayout();
        return;
    }
    TManagedWorkWindow& w = Window(AWindowId);
    const bool floating = FDocking.GetWindowState(AWindowId).State == TDockWindowStateKind::dwsFloating;
    if (!AAvailable) {
        // Only a window that was floating in sight is marked to come back. It is hidden directly
        // and not through HideWindow, so the model keeps it as floating; HideWindow would also
        // clear the mark.
        FRestoreFloatingWindow[index] = floating && w.Form->isVisible();
        if (FRestoreFloatingWindow[index]) w.Form->hide();
        ApplyDockingLayout();
        return;
    }
    ApplyDockingLayout();
    if (!FRestoreFloatingWindow[index]) return;
    FRestoreFloatingWindow[index] = false;
    // A window that was docked in the meantime needs no showing of its own: ApplyDockingLayout has
    // just dealt with its content.
    if (!floating) return;
    if (w.Synchronize) w.Synchronize();
    // Back because the workspace allows it again, not because anybody asked for it.
    ShowForm(AWindowId, MainForm(), true);
}

// ---- showing and hiding ----

QWidget* TMainWindowCoordinator::MainForm() const
{
    return FDockHost && FDockHost->RootPanel() ? FDockHost->RootPanel()->window() : nullptr;
}

// The form's owner window, else the main window.
QWidget* TMainWindowCoordinator::OwnerFormOf(TWorkWindowId id) const
{
    const QWidget* form = Window(id).Form;
    if (form && form->parentWidget()) return form->parentWidget()->window();
    // ShowWindowNear ties a form to its owner by the native window alone, so the form may have no
    // parent widget. A QWindow does not lead back to its widget, hence the search through the
    // top-level widgets.
    if (form && form->windowHandle() && form->windowHandle()->transientParent())
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == form->windowHandle()->transientParent()) return top;
    return MainForm();
}

QString TMainWindowCoordinator::CaptionOf(TWorkWindowId id) const
{
    const QWidget* form = Window(id).Form;
    return form ? form->windowTitle() : QString();
}

void TMainWindowCoordinator::ShowForm(TWorkWindowId id, QWidget* AOwnerForm, bool AQuiet)
{
    TManagedWorkWindow& w = Window(id);
    // Lives until the method returns, so that it covers the showing whether ShowNear does it or
    // the plain show and raise below. It is used when this call is quiet or quiet shows are in
    // force.
    std::optional<TShowWithoutActivating> quiet;
    if ((AQuiet || FQuietShows > 0) && w.Form) quiet.emplace(*w.Form);
    if (w.ShowNear) {
        w.ShowNear(AOwnerForm);
    } else if (w.Form) {
        w.Form->show();
        w.Form->raise();
    }
}

bool TMainWindowCoordinator::ShowWindowNear(TWorkWindowId AWindowId, QWidget* AOwnerForm, const QRect& ADesktopRect,
                                            const TWorkWindowActionProc& ABeforeShow)
{
    if (!PrepareWindow(AWindowId, ABeforeShow)) return false;
    if (FDocking.GetWindowState(AWindowId).State == TDockWindowStateKind::dwsHidden) FDocking.ShowWindow(AWindowId);
    TManagedWorkWindow& w = Window(AWindowId);
    // Read again, because ShowWindow has just changed the state of a hidden window, and the way it
    // goes on depends on whether it is now docked or floating.
    const TDockWindowState state = FDocking.GetWindowState(AWindowId);
    if (state.State == TDockWindowStateKind::dwsDocked && SupportsDocking(AWindowId)) {
        TLayoutUpdate update(FDockHost);
        FDocking.SetActiveWindow(state.Edge, AWindowId);
        w.Dockable->AttachToDock(FDockHost->WindowDockTarget(state.Edge, AWindowId, CaptionOf(AWindowId)));
        ApplyDockingLayout();
        return true;
    }
    // Docked in the model but with no host or adapter to dock it: the model is changed to
    // floating, so that it agrees with what is about to be shown.
    if (state.State == TDockWindowStateKind::dwsDocked) FDocking.FloatWindow(AWindowId);
    if (!w.Form) return false;
    TFormBounds bounds(*w.Form);
    // Placed before it is shown, so that it does not appear in one place and jump to another.
    FPositions.Apply(AWindowId, &bounds, DockToTRect(ADesktopRect), w.ApplySize);
    // Kept above its owner without the owner owning it: the form belongs to its feature.
    if (AOwnerForm && AOwnerForm != w.Form) {
        // Asking for the id makes Qt create the native window; before its first showing
        // windowHandle would be null and no owner could be set.
        w.Form->winId();
        if (w.Form->windowHandle() && AOwnerForm->window()->windowHandle())
            w.Form->windowHandle()->setTransientParent(AOwnerForm->window()->windowHandle());
    }
    ShowForm(AWindowId, AOwnerForm);
    return true;
}

bool TMainWindowCoordinator::HideWindow(TWorkWindowId AWindowId, bool AForceCapture)
{
    if (!IsRegistered(AWindowId)) return false;
    // A window hidden on request must not come back by itself when SetWindowAvailable allows it
    // again.
    FRestoreFloatingWindow[static_cast<std::size_t>(AWindowId)] = false;
    TManagedWorkWindow& w = Window(AWindowId);
    if (w.Dockable && w.Dockable->IsDocked()) {
        TLayoutUpdate update(FDockHost);
        w.Dockable->Hide();
        FDocking.HideWindow(AWindowId);
        ApplyDockingLayout();
        return true;
    }
    // Captured while the form still shows, because TFormBounds also tells the store whether it is
    // visible. The docked branch above captures nothing: the floating bounds kept from before
    // docking remain.
    CaptureWindow(AWindowId, AForceCapture);
    if (w.Hide) w.Hide();
    else w.Form->hide();
    return true;
}

bool TMainWindowCoordinator::IsVisible(TWorkWindowId AWindowId) const
{
    if (!IsRegistered(AWindowId) || !IsWindowAvailable(AWindowId)) return false;
    const TManagedWorkWindow& w = Window(AWindowId);
    if (w.Dockable && w.Dockable->IsDocked()) {
        const QWidget* content = w.Dockable->GetContentControl();
        // isHidden tells whether the content itself was hidden. isVisible would also be false
        // while the main window is not shown yet, although the window has its place in the dock.
        return content && !content->isHidden() && FDockHost &&
               FDockHost->GetSiteVisible(FDocking.GetWindowState(AWindowId).Edge);
    }
    return w.Form->isVisible();
}

void TMainWindowCoordinator::CaptureWindow(TWorkWindowId AWindowId, bool AForce)
{
    if (!IsRegistered(AWindowId)) return;
    const TManagedWorkWindow& w = Window(AWindowId);
    // The form of a docked window has lost its content, and its bounds would overwrite the place
    // to which the window floats back.
    if (w.Dockable && w.Dockable->IsDocked()) return;
    TFormBounds bounds(*w.Form);
    FPositions.Capture(AWindowId, &bounds, AForce);
}

void TMainWindowCoordinator::CaptureAll()
{
    for (int i = 0; i < WorkWindowCount; ++i) CaptureWindow(IdAt(i), false);
}

void TMainWindowCoordinator::WindowClosed(TWorkWindowId AWindowId)
{
    CaptureWindow(AWindowId, true);
    if (!Window(AWindowId).Dockable) return;
    FDocking.HideWindow(AWindowId);
    ApplyDockingLayout();
}

void TMainWindowCoordinator::BringVisibleWindowsToFront()
{
    // Windows are raised in the order of their ids, so where they overlap the one with the highest
    // id ends on top. Docked ones have no form of their own in sight and are skipped.
    for (int i = 0; i < WorkWindowCount; ++i) {
        const TManagedWorkWindow& w = Window(IdAt(i));
        if (!IsRegistered(IdAt(i)) || (w.Dockable && w.Dockable->IsDocked())) continue;
        if (w.Form->isVisible()) w.Form->raise();
    }
}

// ---- docking ----

void TMainWindowCoordinator::AttachDockHost(TWorkspaceDockHost* AHost, std::function<void()> AOnLayoutChanged)
{
    if (FDockHost) {
        // The handlers set by ConnectHost capture this coordinator directly. The old host may live
        // on, so it must not keep them.
        FDockHost->OnLayoutChanged = {};
        FDockHost->OnSiteExtentChanged = {};
        FDockHost->OnDockAction = {};
        FDockHost->OnActiveWindowChanged = {};
        FDockHost->OnSiteLayoutChanged = {};
        FDockHost->OnWindowOrderChanged = {};
    }
    FDockHost = AHost;
    FDockLayoutChanged = std::move(AOnLayoutChanged);
    if (!FDockHost) return;
    ConnectHost();
    ApplyDockingLayout();
}

void TMainWindowCoordinator::ConnectHost()
{
    TWorkspaceDockHost& host = *FDockHost;
    for (int i = 0; i < WorkWindowCount; ++i)
        if (IsDockableWorkWindow(IdAt(i))) host.SetWindowAvailable(IdAt(i), IsWindowAvailable(IdAt(i)));
    host.OnLayoutChanged = [this] {
        if (FDockLayoutChanged) FDockLayoutChanged();
    };
    // The new extent goes into the model alone. It comes from the host, which already shows it, so
    // no layout is applied.
    host.OnSiteExtentChanged = [this](TDockEdge AEdge, std::int32_t AExtent) { FDocking.SetDockExtent(AEdge, AExtent, 0); };
    host.OnDockAction = [this](TWorkWindowId AId, TWorkspaceDockAction AAction) { ExecuteDockAction(AId, AAction); };
    host.OnActiveWindowChanged = [this](TDockEdge AEdge, TWorkWindowId AId) {
        FDocking.SetActiveWindow(AEdge, AId);
        ApplyDockingLayout();
    };
    host.OnSiteLayoutChanged = [this](TDockEdge AEdge, TDockSiteLayout ALayout) { SetDockLayout(AEdge, ALayout); };
    host.OnWindowOrderChanged = [this](TDockEdge AEdge, TWorkWindowId AId, std::int32_t AOrder) {
        const TDockWindowState state = FDocking.GetWindowState(AId);
        // An order reported for a window that has since left this edge is ignored; it would
        // otherwise change its place at another edge.
        if (state.State == TDockWindowStateKind::dwsDocked && state.Edge == AEdge) SetDockWindowOrder(AId, AOrder);
    };
}

void TMainWindowCoordinator::ApplyDockingLayout()
{
    if (!FDockHost) return;
    TLayoutUpdate update(FDockHost);
    const auto usable = [this](TWorkWindowId id) { return IsRegistered(id) && IsWindowAvailable(id); };
    std::array<std::optional<TWorkWindowId>, DockEdgeCount> chosen;
    // Chosen once per edge before anything is shown, since the visibility of the contents and the
    // active window given to the host have to agree.
    for (TDockEdge e : AllDockEdges) chosen[static_cast<std::size_t>(e)] = ChooseDockSiteActiveWindow(FDocking, e, usable);
    for (int i = 0; i < WorkWindowCount; ++i) {
        const TWorkWindowId id = IdAt(i);
        const TManagedWorkWindow& w = Window(id);
        if (!IsRegistered(id) || !w.Dockable || !w.Dockable->IsDocked()) continue;
        const TDockWindowState state = FDocking.GetWindowState(id);
        const bool split = FDocking.GetSiteState(state.Edge).Layout == TDockSiteLayout::dslSplit;
        // At a split edge each docked, available window shows its content; otherwise just the
        // chosen one does. With two windows on the left and the second chosen, the first one's
        // content is hidden until the site is split or the choice changes. An edge with nothing
        // chosen shows none unless it is split.
        const bool shown = IsWindowAvailable(id) && state.State == TDockWindowStateKind::dwsDocked &&
                           (split || chosen[static_cast<std::size_t>(state.Edge)] == id);
        if (QWidget* content = w.Dockable->GetContentControl()) content->setVisible(shown);
    }
    FDockHost->ApplyModel(&FDocking);
    for (TDockEdge e : AllDockEdges) {
        const std::optional<TWorkWindowId> id = chosen[static_cast<std::size_t>(e)];
        if (id) FDockHost->SetActiveWindow(e, *id, CaptionOf(*id));
        else FDockHost->ClearActiveWindow(e);
    }
}

void TMainWindowCoordinator::RestoreDockedWindows()
{
    if (!FDockHost) return;
    TLayoutUpdate update(FDockHost);
    for (int i = 0; i < WorkWindowCount; ++i) {
        const TWorkWindowId id = IdAt(i);
        const TDockWindowState state = FDocking.GetWindowState(id);
        if (!IsDockableWorkWindow(id) || state.State != TDockWindowStateKind::dwsDocked) continue;
        // Creates the window through its factory when it does not exist yet, so the model has to
        // be loaded and the host attached before this runs. A window that still cannot be docked
        // is left out, and its state in the model stays as it was.
        PrepareWindow(id, {});
        if (SupportsDocking(id))
            Window(id).Dockable->AttachToDock(FDockHost->WindowDockTarget(state.Edge, id, CaptionOf(id)));
    }
    ApplyDockingLayout();
}

void TMainWindowCoordinator::RefreshDockingAppearance()
{
    if (!FDockHost) return;
    TLayoutUpdate update(FDockHost);
    // Captions are read from the forms again, so a changed window title reaches the dock headers.
    for (int i = 0; i < WorkWindowCount; ++i)
        if (IsRegistered(IdAt(i)) && Window(IdAt(i)).Dockable) FDockHost->SetWindowCaption(IdAt(i), CaptionOf(IdAt(i)));
    ApplyDockingLayout();
}

void TMainWindowCoordinator::BeginLayoutUpdate()
{
    if (FDockHost) FDockHost->BeginUpdate();
}

void TMainWindowCoordinator::EndLayoutUpdate()
{
    if (FDockHost) FDockHost->EndUpdate();
}

std::int32_t TMainWindowCoordinator::DockedMinimumExtent(TWorkWindowId AWindowId, TDockEdge AEdge) const
{
    const TManagedWorkWindow& w = Window(AWindowId);
    const bool heights = IsHorizontalDockEdge(AEdge);
    int least = 0;
    // A docked window has no title strip, so the strip is taken off the form's minimum height, and
    // the larger of form and content counts. A form minimum of 230 with a strip of 30 and a
    // content minimum of 180 gives 200 before unscaling.
    if (w.Form) least = heights ? w.Form->minimumHeight() - TitleStripSpace(*w.Form) : w.Form->minimumWidth();
    if (const QWidget* content = w.Dockable ? w.Dockable->GetContentControl() : nullptr)
        least = std::max(least, heights ? content->minimumHeight() : content->minimumWidth());
    if (least <= 0) return 0;
    // The content stands below the site's (or its pane's) header.
    return UnscaleDockSize(least, main_window_coordinator_cpp::DockPpi(FDockHost)) + (heights ? DockHeaderHeight : 0);
}

std::int32_t TMainWindowCoordinator::DockedWantedExtent(TWorkWindowId AWindowId, TDockEdge AEdge) const
{
    const TManagedWorkWindow& w = Window(AWindowId);
    const QWidget* content = w.Dockable ? w.Dockable->GetContentControl() : nullptr;
    if (!content) return 0;
    const bool heights = IsHorizontalDockEdge(AEdge);
    const QSize wanted = DockedSizeWanted(*content);
    const int across = heights ? wanted.height() : wanted.width();
    // Zero means that the content has no wish. The header is not added to it, so that DockWindow
    // falls back on the minimum alone.
    if (across <= 0) return 0;
    return UnscaleDockSize(across, main_window_coordinator_cpp::DockPpi(FDockHost)) + (heights ? DockHeaderHeight : 0);
}

std::int32_t TMainWindowCoordinator::DockSiteRoom(TDockEdge AEdge) const
{
    if (!FDockHost) return 0;
    // Unscaled in the same way as the minimum and wanted extents, so that they can be compared.
    // Without a host the room is 0.
    return UnscaleDockSize(FDockHost->MaximumSiteSize(AEdge), main_window_coordinator_cpp::DockPpi(FDockHost));
}

bool TMainWindowCoordinator::CanDockAt(TWorkWindowId AWindowId, TDockEdge AEdge) const
{
    return SupportsDocking(AWindowId) && DockedMinimumExtent(AWindowId, AEdge) <= DockSiteRoom(AEdge);
}

bool TMainWindowCoordinator::DockWindow(TWorkWindowId AWindowId, TDockEdge AEdge, std::int32_t AOrder)
{
    if (!SupportsDocking(AWindowId)) return false;
    // A site too small to use the window in is no place for it: the dock is refused, and why.
    const auto refuse = [] {
        AppMessageDlg("Za malo miejsca, aby zadokowac to okno przy tej krawedzi okna glownego. Powieksz okno "
                      "glowne albo wybierz inna krawedz.",
                      TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    };
    if (!CanDockAt(AWindowId, AEdge)) return refuse();
    TManagedWorkWindow& w = Window(AWindowId);
    // The model is changed first, because ApplyDockingLayout shows the content according to the
    // model's state, edge and order. It serves both the docking and the way back.
    const auto dockAt = [&](TDockEdge AAt, std::int32_t AAtOrder) {
        FDocking.DockWindow(AWindowId, AAt, AAtOrder);
        w.Dockable->AttachToDock(FDockHost->WindowDockTarget(AAt, AWindowId, CaptionOf(AWindowId)));
        ApplyDockingLayout();
    };
    const bool wasDocked = w.Dockable->IsDocked();
    // Kept for the way back: a window that was already docked returns to this edge and order if
    // the new place turns out too small.
    const TDockWindowState before = FDocking.GetWindowState(AWindowId);
    // The last moment at which the form has its floating place; undocking and a refused dock both
    // put the window back there.
    if (!wasDocked) CaptureWindow(AWindowId, true);
    {
        TLayoutUpdate update(FDockHost);
        dockAt(AEdge, AOrder);
    }
    // Content that lays itself out for the docked place may ask for more once it is there.
    const std::int32_t room = DockSiteRoom(AEdge);
    if (DockedMinimumExtent(AWindowId, AEdge) > room) {
        // Back to where it was.
        {
            // Closed before the window is shown floating below, so the host has finished taking it
            // out by then.
            TLayoutUpdate update(FDockHost);
            if (wasDocked) {
                dockAt(before.Edge, before.Order);
            } else {
                w.Dockable->DetachFromDock();
                FDocking.FloatWindow(AWindowId);
                ApplyDockingLayout();
            }
        }
        // At the place it had floating.
        if (!wasDocked) {
            QWidget* owner = OwnerFormOf(AWindowId);
            ShowWindowNear(AWindowId, owner, DesktopWorkArea(owner));
        }
        return refuse();
    }
    // What it needs, and what its content asks for as far as there is room: beyond that it scrolls.
    const std::int32_t extent =
        std::max(DockedMinimumExtent(AWindowId, AEdge), std::min(DockedWantedExtent(AWindowId, AEdge), room));
    // With a need of 120, a wish of 300 and room for 250 the extent is 250; with a wish of 80 it
    // is 120. A site that is already larger keeps its size, as other windows may be docked there.
    if (extent > FDocking.GetSiteState(AEdge).Extent) SetDockExtent(AEdge, extent);
    return true;
}

bool TMainWindowCoordinator::UndockWindow(TWorkWindowId AWindowId, QWidget* AOwnerForm, const QRect& ADesktopRect)
{
    if (!SupportsDocking(AWindowId)) return false;
    {
        TLayoutUpdate update(FDockHost);
        Window(AWindowId).Dockable->DetachFromDock();
        // With the state now floating, ShowWindowNear takes its floating branch and applies the
        // kept bounds instead of docking the window again.
        FDocking.FloatWindow(AWindowId);
        ApplyDockingLayout();
    }
    return ShowWindowNear(AWindowId, AOwnerForm, ADesktopRect, {});
}

void TMainWindowCoordinator::SetDockExtent(TDockEdge AEdge, std::int32_t AExtent)
{
    FDocking.SetDockExtent(AEdge, AExtent, 0);
    if (!FDockHost) return;
    FDockHost->SetSiteExtent(AEdge, FDocking.GetSiteState(AEdge).Extent);
    // The host may settle on another extent than the one asked for. Reading it back keeps the
    // model, and what SavePositions writes, equal to what is on the screen.
    FDocking.SetDockExtent(AEdge, FDockHost->GetSiteExtent(AEdge), 0);
}

void TMainWindowCoordinator::SetDockLayout(TDockEdge AEdge, TDockSiteLayout ALayout)
{
    FDocking.SetSiteLayout(AEdge, ALayout);
    ApplyDockingLayout();
    if (FDockLayoutChanged) FDockLayoutChanged();
}

void TMainWindowCoordinator::SetDockWindowOrder(TWorkWindowId AWindowId, std::int32_t AOrder)
{
    FDocking.SetWindowOrder(AWindowId, AOrder);
    ApplyDockingLayout();
    if (FDockLayoutChanged) FDockLayoutChanged();
}

bool TMainWindowCoordinator::ExecuteDockAction(TWorkWindowId AWindowId, TWorkspaceDockAction AAction)
{
    if (!IsRegistered(AWindowId)) return false;
    switch (AAction) {
    case TWorkspaceDockAction::wdaNone: return false;
    case TWorkspaceDockAction::wdaLeft: return DockWindow(AWindowId, TDockEdge::deLeft, -1);
    case TWorkspaceDockAction::wdaRight: return DockWindow(AWindowId, TDockEdge::deRight, -1);
    case TWorkspaceDockAction::wdaTop: return DockWindow(AWindowId, TDockEdge::deTop, -1);
    case TWorkspaceDockAction::wdaBottom: return DockWindow(AWindowId, TDockEdge::deBottom, -1);
    case TWorkspaceDockAction::wdaFloat: {
        QWidget* owner = OwnerFormOf(AWindowId);
        return UndockWindow(AWindowId, owner, DesktopWorkArea(owner));
    }
    case TWorkspaceDockAction::wdaClose: return HideWindow(AWindowId, true);
    }
    return false;
}

bool TMainWindowCoordinator::ExecuteFocusedDockAction(QWidget* AOwnerForm, TWorkspaceDockAction AAction)
{
    if (AAction == TWorkspaceDockAction::wdaNone) return false;
    QWidget* focus = QApplication::focusWidget();
    QWidget* active = QApplication::activeWindow();
    std::optional<TWorkWindowId> target;
    // Docked content lies inside the main window, so it is recognised by the keyboard focus within
    // it; a floating window is recognised by being the active window. The first match ends the
    // search.
    for (int i = 0; i < WorkWindowCount && !target; ++i) {
        const TWorkWindowId id = IdAt(i);
        const TManagedWorkWindow& w = Window(id);
        if (!IsDockableWorkWindow(id) || !w.Dockable) continue;
        const TDockWindowStateKind state = FDocking.GetWindowState(id).State;
        const QWidget* content = w.Dockable->GetContentControl();
        if (state == TDockWindowStateKind::dwsDocked && content && focus &&
            (content == focus || content->isAncestorOf(focus)))
            target = id;
        else if (state == TDockWindowStateKind::dwsFloating && w.Form && w.Form->isVisible() && w.Form == active)
            target = id;
    }
    for (TDockEdge e : AllDockEdges) {
        if (target || !FDockHost || !focus) break;
        const TDockSiteState site = FDocking.GetSiteState(e);
        // Reached when no content holds the focus but some other part of a dock site does, such as
        // its header. The action then goes to the site's active window.
        if (site.HasActiveWindow && FDockHost->GetSite(e)->isAncestorOf(focus)) target = site.ActiveWindowId;
    }
    if (!target || !SupportsDocking(*target)) return false;
    switch (AAction) {
    // The caller's form becomes the owner here, whereas ExecuteDockAction would look one up with
    // OwnerFormOf.
    case TWorkspaceDockAction::wdaFloat: return UndockWindow(*target, AOwnerForm, DesktopWorkArea(AOwnerForm));
    case TWorkspaceDockAction::wdaClose: return HideWindow(*target, true);
    default: return ExecuteDockAction(*target, AAction);
    }
}

void TMainWindowCoordinator::HandleWindowDockDrag(TWorkWindowId AWindowId, TWorkspaceDockDragPhase APhase,
                                                  TPoint AScreenPoint)
{
    if (!FDockHost || !SupportsDocking(AWindowId)) return;
    const QPoint point(AScreenPoint.X, AScreenPoint.Y);
    switch (APhase) {
    case TWorkspaceDockDragPhase::wddBegin:
        // The host asks this about an edge during the drag, so it can tell edges with too little
        // room from the others by the same rule that DockWindow applies at the end.
        FDockHost->BeginWindowDockDrag(CaptionOf(AWindowId),
                                       [this, AWindowId](TDockEdge AEdge) { return CanDockAt(AWindowId, AEdge); });
        break;
    case TWorkspaceDockDragPhase::wddMove: FDockHost->UpdateWindowDockDrag(point); break;
    case TWorkspaceDockDragPhase::wddEnd: {
        TDockEdge edge = TDockEdge::deLeft;
        std::optional<TDockEdge> refused;
        // Let go over an edge with no room for it: the window stays where it was dropped, and says why.
        if (FDockHost->EndWindowDockDrag(point, edge, &refused)) DockWindow(AWindowId, edge, -1);
        else if (refused) DockWindow(AWindowId, *refused, -1);
        break;
    }
    case TWorkspaceDockDragPhase::wddCancel: FDockHost->CancelWindowDockDrag(); break;
    }
}

// ---- the main window ----

void TMainWindowCoordinator::LoadPositions(const std::filesystem::path& AFileName)
{
    FPositions.LoadFromFile(AFileName);
    // Model and main window placement are cleared before the file is read, so a missing file
    // leaves the defaults and not the state of an earlier load.
    FDocking.Reset();
    FMainWindow = {};
    const std::optional<TTextFileContent> content = ReadSettingsFile(AFileName);
    if (!content) return;
    const std::vector<std::string> lines = SplitLines(content->Text);
    FDocking.LoadFromStrings(lines);
    FMainWindow = ReadMainWindowPlacement(lines);
}

void TMainWindowCoordinator::SavePositions(std::vector<std::string>& ALines, QWidget* AMainForm)
{
    // The live state is captured before anything is written; otherwise the lines would hold the
    // places from the last capture. All three writers add to the same lines.
    if (AMainForm) CaptureMainWindow(AMainForm);
    CaptureAll();
    FPositions.SaveToStrings(ALines);
    FDocking.SaveToStrings(ALines);
    WriteMainWindowPlacement(ALines, FMainWindow);
}

void TMainWindowCoordinator::CaptureMainWindow(QWidget* AForm)
{
    if (!AForm) return;
    // In full screen the form's own geometry is the screen's, so the bounds and the maximised flag
    // that ToggleFullScreen put aside are recorded instead.
    if (FFullScreen) {
        FMainWindow.Bounds = DockToTRect(FFullScreenRestoreBounds);
        FMainWindow.Maximized = FFullScreenRestoreMaximized;
        FMainWindow.FullScreen = true;
    } else {
        FMainWindow.Bounds = DockToTRect(NormalBounds(*AForm));
        // A minimised window comes back normal.
        FMainWindow.Maximized = AForm->isMaximized();
        FMainWindow.FullScreen = false;
    }
    // Empty bounds are not marked as assigned, and RestoreMainWindow then leaves the window as it
    // is.
    FMainWindow.Assigned = FMainWindow.Bounds.Width() > 0 && FMainWindow.Bounds.Height() > 0;
}

void TMainWindowCoordinator::RestoreMainWindow(QWidget* AForm)
{
    if (!AForm || !FMainWindow.Assigned) return;
    const int strip = TitleStripSpace(*AForm);
    const TRect bounds = FitBoundsToDesktop(FMainWindow.Bounds, AForm->minimumWidth(), AForm->minimumHeight() - strip,
                                            DockToTRect(DesktopWorkArea(AForm)));
    // The normal state comes first so that the move and the resize set the normal bounds.
    // Maximising afterwards keeps them as the size the window returns to.
    AForm->setWindowState(Qt::WindowNoState);
    AForm->move(bounds.Left, bounds.Top);
    ResizeWindowOwn(*AForm, QSize(bounds.Width(), bounds.Height()));
    if (FMainWindow.Maximized) AForm->setWindowState(Qt::WindowMaximized);
    // Last, because ToggleFullScreen records the bounds and the maximised state it finds; leaving
    // full screen then leads back to what was just restored.
    if (FMainWindow.FullScreen && !FFullScreen) ToggleFullScreen(AForm);
}

bool TMainWindowCoordinator::ToggleFullScreen(QWidget* AForm)
{
    if (!AForm) return FFullScreen;
    if (!FFullScreen) {
        FFullScreenRestoreBounds = NormalBounds(*AForm);
        // Kept beside the bounds because the two are measured differently: the bounds are for
        // saving, without the title strip, while this is the client area that setGeometry takes
        // when full screen ends.
        FFullScreenRestoreGeometry = AForm->isMaximized() ? AForm->normalGeometry() : AForm->geometry();
        FFullScreenRestoreMaximized = AForm->isMaximized();
        FFullScreen = true;
        AForm->setWindowState(Qt::WindowFullScreen);
    } else {
        FFullScreen = false;
        if (FFullScreenRestoreMaximized) {
            AForm->setWindowState(Qt::WindowMaximized);
        } else {
            // The client area: the frame's size is not known again yet when full screen ends.
            AForm->setWindowState(Qt::WindowNoState);
            AForm->setGeometry(FFullScreenRestoreGeometry);
        }
    }
    return FFullScreen;
}

TWorkspaceDockHost* TMainWindowCoordinator::DockHost() const { return FDockHost; }

} // namespace orvik
