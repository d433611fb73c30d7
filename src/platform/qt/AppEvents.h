#pragma once
// The application-events hub: one object that tells the program when the application is idle,
// loses activation or sees a window enabled again; lets hooks see mouse presses and key-downs
// before their targets; hands key events to the key previews of windows; reads the clipboard for
// a paste into a single-line field (SingleLinePaste.h); and counts the modal runs, every one of
// which goes through TModalSession.
#include "platform/ModalResult.h"
#include "platform/qt/WindowActivation.h"

#include <QEvent>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <vector>

class QDialog;
class QWidget;

namespace orvik {

// Sees a mouse press (also non-client and double-click presses) or a key-down at its first target
// widget, before that widget; true swallows the event.
using TInputHook = std::function<bool(QWidget& AReceiver, QEvent& AEvent)>;

class TAppEvents final : public QObject {
    Q_OBJECT
public:
    // The hub of the running QApplication, created on first use. Raises EInvalidOperation without one.
    static TAppEvents& Instance();

    // Modal runs in progress (popups included).
    int ModalLevel() const { return FModalLevel; }

    // The newest hook is asked first; the first that swallows ends the round.
    std::uint64_t AddInputHook(TInputHook AHook);
    void RemoveInputHook(std::uint64_t AId);
    // Hooks that see mouse moves and button releases the same way, for drags that must follow the
    // mouse wherever it goes.
    std::uint64_t AddPointerHook(TInputHook AHook);
    void RemovePointerHook(std::uint64_t AId);

    // For tests: called with every modal window right after it is shown, before its loop runs; it
    // may set the window's result or click its buttons. An empty hook removes it.
    void SetModalShownHook(std::function<void(QWidget& AWindow)> AHook);

signals:
    // Once per idle phase: after a burst of events, when the queue has run dry.
    void Idle();
    void ApplicationDeactivated();
    // A top-level window that was disabled is enabled again.
    void WindowReenabled(QWidget* AWindow);
    // Emitted with ModalLevel() already raised or lowered.
    void ModalBegin();
    void ModalEnd();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    explicit TAppEvents(QObject* AParent);
    friend class TModalSession;

    bool IsPropagatedDelivery(QWidget& AReceiver, QEvent& AEvent);
    // APointer: the pointer hooks, else the press hooks.
    bool FilterInput(QWidget& AReceiver, QEvent& AEvent, bool APointer);
    bool RunInputHooks(bool APointer, QWidget& AReceiver, QEvent& AEvent);
    bool DispatchKeyPreviews(QWidget& AReceiver, QEvent& AEvent);
    void BeginModal();
    void EndModal();
    void EmitIdle();

    struct THookEntry {
        std::uint64_t Id;
        TInputHook Hook;
    };
    // The last input event seen at a widget, to tell a new event from one on its way up to the
    // parents of its target (Qt hands that on as the same or an equal event).
    struct TDelivery {
        QEvent::Type Type = QEvent::None;
        const QEvent* Event = nullptr;
        std::uint64_t Timestamp = 0;
        int Code = 0; // the key or the mouse button
        QPointF Global;
        QPointer<QWidget> Receiver;
    };

    int FModalLevel = 0;
    std::vector<THookEntry> FHooks;
    std::vector<THookEntry> FPointerHooks;
    std::uint64_t FNextHookId = 1;
    std::function<void(QWidget&)> FModalShownHook;
    TDelivery FLastDelivery;
    QTimer FIdleTimer;
    bool FInIdle = false;
    bool FActive = false;
};

// One modal run of a window. The constructor raises the modal level and announces the begin; the
// destructor lowers it and announces the end on every way out, exceptions included; a window hidden
// while it had the keyboard gives it back then to the window that had it as the run began.
class TModalSession final {
public:
    explicit TModalSession(QWidget& AWindow);
    ~TModalSession() noexcept(false);
    TModalSession(const TModalSession&) = delete;
    TModalSession& operator=(const TModalSession&) = delete;

    // Call once the window is shown: runs the test hook, then a nested event loop until the window
    // is hidden or destroyed or the application quits.
    void Run();

private:
    QPointer<QWidget> FWindow;
    QPointer<TKeyboardBackAfterModal> FKeyboardBack;
    int FUncaught;
};

// Runs the dialog application-modal through a TModalSession and returns its result; a dialog
// rejected, closed or destroyed without a result gives mrCancel. If the run raises, the dialog is
// hidden before the exception goes on.
TModalResult ExecModal(QDialog& ADialog);

} // namespace orvik
