/*
 * Filters the events of the whole application from one object and runs modal windows in nested
 * event loops. A tracked mouse or key event is taken at its first target, then offered in turn to
 * the hooks, the key previews and the single-line paste until one takes it. Other events may
 * restart the idle timer or become signals. A modal session brackets its run with a begin and an
 * end on the hub, which holds the modal level. Handlers may delete widgets, so QPointers watch
 * those still needed.
 */
#include "platform/qt/AppEvents.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/KeyPreview.h"
#include "platform/qt/OrvikApplication.h"
#include "platform/qt/SingleLinePaste.h"
#include "platform/qt/WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <exception>

namespace orvik {

namespace {

bool IsPressEvent(QEvent::Type AType)
{
    switch (AType) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress: return true;
    default: return false;
    }
}

bool IsPointerEvent(QEvent::Type AType)
{
    return AType == QEvent::MouseMove || AType == QEvent::MouseButtonRelease ||
           AType == QEvent::NonClientAreaMouseMove || AType == QEvent::NonClientAreaMouseButtonRelease;
}

bool IsTrackedInput(QEvent::Type AType)
{
    return IsPressEvent(AType) || AType == QEvent::MouseButtonRelease || AType == QEvent::NonClientAreaMouseButtonRelease ||
           AType == QEvent::KeyRelease;
}

// Ends a nested loop when its window is hidden (not minimised) or destroyed.
class TWindowEndWatch final : public QObject {
public:
    // Hide and destruction need separate ways out: a filter sees the hide event, while a destroyed
    // window reaches the loop through its signal, without FWindow being touched.
    TWindowEndWatch(QWidget& AWindow, QEventLoop& ALoop) : FWindow(AWindow), FLoop(ALoop)
    {
        AWindow.installEventFilter(this);
        connect(&AWindow, &QObject::destroyed, &ALoop, &QEventLoop::quit);
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    try {
        // A spontaneous hide, as when minimising, leaves isVisible() true, so the loop runs on.
        if (AEvent->type() == QEvent::Hide && !FWindow.isVisible()) FLoop.quit();
        return false;
    } catch (const std::exception& error) {
        ReportHandlerError(AWatched, error);
        return false;
    }

private:
    QWidget& FWindow;
    QEventLoop& FLoop;
};

} // namespace

TAppEvents::TAppEvents(QObject* AParent) : QObject(AParent)
{
    FIdleTimer.setSingleShot(true);
    FIdleTimer.setInterval(0);
    GuardedConnect(&FIdleTimer, &QTimer::timeout, this, &TAppEvents::EmitIdle);
    FActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    QCoreApplication::instance()->installEventFilter(this);
    FIdleTimer.start();
}

TAppEvents& TAppEvents::Instance()
{
    // The hub is a child of the application object and dies with it; the QPointer then turns null
    // and a later application gets a new hub.
    static QPointer<TAppEvents> instance;
    if (!instance) {
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (!app) throw EInvalidOperation(AppMessageText("Zdarzenia aplikacji wymagaja obiektu QApplication."));
        instance = new TAppEvents(app);
    }
    return *instance;
}

std::uint64_t TAppEvents::AddInputHook(TInputHook AHook)
{
    const std::uint64_t id = FNextHookId++;
    FHooks.push_back({id, std::move(AHook)});
    return id;
}

void TAppEvents::RemoveInputHook(std::uint64_t AId)
{
    std::erase_if(FHooks, [AId](const THookEntry& AEntry) { return AEntry.Id == AId; });
}

std::uint64_t TAppEvents::AddPointerHook(TInputHook AHook)
{
    const std::uint64_t id = FNextHookId++;
    FPointerHooks.push_back({id, std::move(AHook)});
    return id;
}

void TAppEvents::RemovePointerHook(std::uint64_t AId)
{
    std::erase_if(FPointerHooks, [AId](const THookEntry& AEntry) { return AEntry.Id == AId; });
}

void TAppEvents::SetModalShownHook(std::function<void(QWidget&)> AHook) { FModalShownHook = std::move(AHook); }

bool TAppEvents::eventFilter(QObject* AWatched, QEvent* AEvent)
try {
    // Any event but the idle timer's own starts a new idle phase, except those the idle handlers
    // cause themselves (idle would never end).
    if (!FInIdle && AWatched != &FIdleTimer && !FIdleTimer.isActive()) FIdleTimer.start();

    const QEvent::Type type = AEvent->type();
    if (type == QEvent::ApplicationStateChange) {
        const bool active = static_cast<QApplicationStateChangeEvent*>(AEvent)->applicationState() == Qt::ApplicationActive;
        const bool deactivated = FActive && !active;
        FActive = active;
        if (deactivated) emit ApplicationDeactivated();
        return false;
    }
    if (type == QEvent::EnabledChange) {
        if (AWatched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(AWatched);
            if (widget->isWindow() && widget->isEnabled()) emit WindowReenabled(widget);
        }
        return false;
    }
    if (type == QEvent::ContextMenu && AWatched->isWidgetType()) {
        bool shown = false;
        TOrvikApplication::RunHandler(AWatched, [&] { shown = ShowSingleLineFieldMenu(*static_cast<QWidget*>(AWatched), *AEvent); });
        return shown;
    }
    // Mouse moves are many: they are looked at only while a pointer hook wants them.
    const bool pointer = IsPointerEvent(type) && !FPointerHooks.empty();
    if ((!IsTrackedInput(type) && !pointer) || !AWatched->isWidgetType()) return false;
    QWidget& receiver = *static_cast<QWidget*>(AWatched);
    // The hooks and previews had their turn at the first target; false lets Qt deliver the event
    // to this parent as usual.
    if (IsPropagatedDelivery(receiver, *AEvent)) return false;
    // The hooks and key handlers are the program's: an error of theirs is reported here, and the
    // event that raised it goes no further.
    bool filtered = true;
    TOrvikApplication::RunHandler(&receiver, [&] { filtered = FilterInput(receiver, *AEvent, pointer); });
    return filtered;
} catch (const std::exception& error) {
    ReportHandlerError(AWatched, error);
    return false;
}

bool TAppEvents::FilterInput(QWidget& AReceiver, QEvent& AEvent, bool APointer)
{
    const QEvent::Type type = AEvent.type();
    // Each step may run code that deletes the receiver; true is then returned so that Qt does not
    // deliver to a widget that is gone.
    QPointer<QWidget> alive(&AReceiver);
    if (IsPressEvent(type) && RunInputHooks(false, AReceiver, AEvent)) return true;
    if (!alive) return true;
    if (APointer && RunInputHooks(true, AReceiver, AEvent)) return true;
    if (!alive) return true;
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && DispatchKeyPreviews(AReceiver, AEvent)) return true;
    if (!alive) return true;
    // What is left of a paste key or button goes to the field through the one clipboard reader.
    return PasteIntoSingleLineField(AReceiver, AEvent);
}

bool TAppEvents::IsPropagatedDelivery(QWidget& AReceiver, QEvent& AEvent)
{
    // Qt hands an ignored key event on to the parent as the same object, a mouse event as a copy
    // with the same time stamp, button and screen position.
    TDelivery delivery;
    delivery.Type = AEvent.type();
    delivery.Event = &AEvent;
    delivery.Receiver = &AReceiver;
    bool isMouse = false;
    if (delivery.Type == QEvent::KeyPress || delivery.Type == QEvent::KeyRelease) {
        const auto& key = static_cast<const QKeyEvent&>(AEvent);
        delivery.Timestamp = key.timestamp();
        delivery.Code = key.key();
    } else {
        const auto& mouse = static_cast<const QMouseEvent&>(AEvent);
        delivery.Timestamp = mouse.timestamp();
        delivery.Code = static_cast<int>(mouse.button());
        delivery.Global = mouse.globalPosition();
        isMouse = true;
    }
    const TDelivery& last = FLastDelivery;
    // A press on a label inside a panel is new at the label and stored; at the panel the stored
    // receiver's parent is the panel and the data match, so it counts as passed on. A window ends
    // the climb.
    const bool propagated = last.Receiver && !last.Receiver->isWindow() && last.Receiver->parentWidget() == &AReceiver &&
                            last.Type == delivery.Type && last.Code == delivery.Code &&
                            last.Timestamp == delivery.Timestamp &&
                            (isMouse ? last.Global == delivery.Global : last.Event == delivery.Event);
    // Stored for passed-on events too, so that the next parent up is compared with this one;
    // "last" refers to this field, so the comparison must come first.
    FLastDelivery = delivery;
    return propagated;
}

bool TAppEvents::RunInputHooks(bool APointer, QWidget& AReceiver, QEvent& AEvent)
{
    const std::vector<THookEntry>& live = APointer ? FPointerHooks : FHooks;
    const std::vector<THookEntry> hooks = live; // a hook may add or remove hooks
    QPointer<QWidget> alive(&AReceiver);
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
        // The copy keeps the iteration valid while the live list shows what is still registered: a
        // hook removed by an earlier one is skipped, and one added meanwhile waits for the next
        // event.
        const bool registered = std::any_of(live.begin(), live.end(),
                                            [&](const THookEntry& AEntry) { return AEntry.Id == it->Id; });
        if (!registered) continue;
        if (it->Hook(AReceiver, AEvent)) {
            // Qt offers an ignored event to the parent even when a filter took it, so it is
            // accepted as well.
            AEvent.accept();
            return true;
        }
        if (!alive) return true;
    }
    return false;
}

bool TAppEvents::DispatchKeyPreviews(QWidget& AReceiver, QEvent& AEvent)
{
    auto& key = static_cast<QKeyEvent&>(AEvent);
    QPointer<QWidget> widget(&AReceiver);
    // Goes up from the receiver to its window, so the innermost preview is asked first; the
    // window's owner is not asked.
    while (widget) {
        if (TKeyPreview* preview = TKeyPreview::Find(*widget)) {
            if (preview->Dispatch(key)) {
                key.accept();
                return true;
            }
            if (!widget) return true; // the handler closed and freed the window
        }
        if (widget->isWindow()) break;
        widget = widget->parentWidget();
    }
    return false;
}

void TAppEvents::BeginModal()
{
    ++FModalLevel;
    // If a ModalBegin handler throws, the session's constructor fails and its destructor never
    // runs, so the level is lowered here.
    try {
        emit ModalBegin();
    } catch (...) {
        --FModalLevel;
        throw;
    }
}

void TAppEvents::EndModal()
{
    --FModalLevel;
    emit ModalEnd();
}

void TAppEvents::EmitIdle()
{
    // The destructor clears the flag even when a handler throws; left set, it would stop the idle
    // timer from being started again.
    struct TIdleFlag {
        bool& Flag;
        explicit TIdleFlag(bool& AFlag) : Flag(AFlag) { Flag = true; }
        ~TIdleFlag() { Flag = false; }
    } flag(FInIdle);
    emit Idle();
}

// FUncaught keeps the number of exceptions under way at the start; the destructor compares with
// it, so a session opened during an unwinding still tells a new exception from the old one.
TModalSession::TModalSession(QWidget& AWindow)
    : FWindow(&AWindow), FKeyboardBack(new TKeyboardBackAfterModal(AWindow)), FUncaught(std::uncaught_exceptions())
{
    TAppEvents::Instance().BeginModal();
}

TModalSession::~TModalSession() noexcept(false)
{
    if (FKeyboardBack) {
        FKeyboardBack->RunEnded();
        delete FKeyboardBack;
    }
    // A ModalEnd handler's error goes on, unless another one is already on its way.
    if (std::uncaught_exceptions() > FUncaught) {
        // A second exception leaving a destructor during unwinding would end the program, so this
        // one is dropped.
        try {
            TAppEvents::Instance().EndModal();
        } catch (...) {
        }
        return;
    }
    TAppEvents::Instance().EndModal();
}

void TModalSession::Run()
{
    TAppEvents& hub = TAppEvents::Instance();
    if (FWindow && FWindow->isVisible() && hub.FModalShownHook) {
        // Copied, because the hook may replace or clear itself while it runs.
        const auto hook = hub.FModalShownHook;
        hook(*FWindow);
    }
    // A hook may have closed the window already; the loop would then wait for a hide that does not
    // come.
    if (!FWindow || !FWindow->isVisible() || QCoreApplication::closingDown()) return;
    QEventLoop loop;
    TWindowEndWatch watch(*FWindow, loop);
    loop.exec(QEventLoop::DialogExec);
}

TModalResult ExecModal(QDialog& ADialog)
{
    TModalSession session(ADialog);
    QPointer<QDialog> dialog(&ADialog);
    const bool wasShowModal = ADialog.testAttribute(Qt::WA_ShowModal);
    try {
        ADialog.setAttribute(Qt::WA_ShowModal, true);
        // Clears the result of an earlier run: a dialog can be shown again, as an input box is
        // after a refused value.
        ADialog.setResult(0);
        CentreOnOwnerWhenShown(ADialog);
        ADialog.show();
        session.Run();
    } catch (...) {
        // The session lives outside the try block, so the dialog is hidden before the session's
        // end is announced.
        if (dialog) {
            dialog->hide();
            dialog->setAttribute(Qt::WA_ShowModal, wasShowModal);
        }
        throw;
    }
    if (!dialog) return mrCancel;
    dialog->setAttribute(Qt::WA_ShowModal, wasShowModal);
    const int result = dialog->result();
    // A dialog closed without a result still has the 0 set above, which equals QDialog::Rejected;
    // other values pass unchanged.
    return result == QDialog::Rejected ? mrCancel : result;
}

} // namespace orvik
