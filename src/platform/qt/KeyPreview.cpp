#include "platform/qt/KeyPreview.h"

#include "platform/qt/AppEvents.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/VirtualKeys.h"

#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace orvik {

namespace {

const QString KeyPreviewName = QStringLiteral("OrvKeyPreview");

} // namespace

TKeyPreview::TKeyPreview(QWidget& AWindow) : QObject(&AWindow)
{
    setObjectName(KeyPreviewName);
    // Keys released while another window had the focus never reach this one.
    AWindow.installEventFilter(this);
}

TKeyPreview& TKeyPreview::Of(QWidget& AWindow)
{
    TAppEvents::Instance();
    if (TKeyPreview* preview = Find(AWindow)) return *preview;
    return *new TKeyPreview(AWindow);
}

TKeyPreview* TKeyPreview::Find(const QWidget& AWindow)
{
    for (QObject* child : AWindow.children())
        if (child->objectName() == KeyPreviewName)
            if (auto* preview = dynamic_cast<TKeyPreview*>(child)) return preview;
    return nullptr;
}

bool TKeyPreview::IsPressed(std::uint16_t AKey) const { return AKey < FPressed.size() && FPressed.test(AKey); }

bool TKeyPreview::Dispatch(const QKeyEvent& AEvent)
{
    TKeyInput input{VirtualKeyFromKeyEvent(AEvent), ShiftStateFromKeyEvent(AEvent), false, &AEvent};
    const bool tracked = input.Key != 0 && input.Key < FPressed.size();
    if (AEvent.type() == QEvent::KeyPress) {
        // The platform repeats a held key as a release and a press at one instant. Qt's repeat flag
        // is no help: it may be missing on both halves, and X11 may set it on a fresh press whose
        // last release went elsewhere. Events made without a time (0) pair with nothing.
        const bool repeatPair = FRepeatRelease.Key == input.Key && AEvent.timestamp() != 0 &&
                                AEvent.timestamp() == FRepeatRelease.Time;
        const bool downHere = FRepeatRelease.WasDown;
        FRepeatRelease = {};
        if (tracked && repeatPair && !downHere) return true;
        if (tracked) {
            input.Repeat = repeatPair || FPressed.test(input.Key);
            FPressed.set(input.Key);
        }
        FLastKeyDown = input.Key;
        FLastKeyDownRepeat = input.Repeat;
        const THandler handler = OnKeyDown; // the handler may replace itself or close the window
        QPointer<TKeyPreview> alive(this);
        if (handler && handler(input)) return true;
        if (!alive) return true;
        const THandler next = OnKeyDownBeforeControls;
        return next && next(input);
    }
    FRepeatRelease = {input.Key, AEvent.timestamp(), tracked && FPressed.test(input.Key)};
    // A release Qt knows for the first half of a repeat: the key stays down.
    if (AEvent.isAutoRepeat()) return false;
    if (tracked) FPressed.reset(input.Key);
    const THandler handler = OnKeyUp;
    return handler && handler(input);
}

bool TKeyPreview::UnusedKeyDown(const QKeyEvent& AEvent)
{
    const THandler handler = OnUnusedKeyDown;
    if (!handler) return false;
    TKeyInput input{VirtualKeyFromKeyEvent(AEvent), ShiftStateFromKeyEvent(AEvent), false, &AEvent};
    if (input.Key == 0) return false;
    // The key was dispatched on its way here, which told whether it was down already.
    input.Repeat = input.Key == FLastKeyDown && FLastKeyDownRepeat;
    return handler(input);
}

bool TKeyPreview::eventFilter(QObject* AWatched, QEvent* AEvent)
try {
    if (AEvent->type() == QEvent::WindowDeactivate) ResetPressed();
    // The key reaches the window itself: it was aimed at it, or every control on its way let it pass.
    if (AEvent->type() == QEvent::KeyPress && AWatched == parent()) {
        auto& key = *static_cast<QKeyEvent*>(AEvent);
        if (UnusedKeyDown(key)) {
            key.accept();
            return true;
        }
    }
    return false;
} catch (const std::exception& error) {
    ReportHandlerError(AWatched, error);
    return false;
}

} // namespace orvik
