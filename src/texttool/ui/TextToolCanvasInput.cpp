/*
 * Takes typing through a hidden memo and lets the text tool read and steer it. Key presses go to
 * the OnKeyDown hook first and reach the edit only when it declines them; changes, key releases
 * and focus moves are reported after the edit has handled them. The text input wraps the memo in a
 * QPointer, since the owner widget may destroy it first, and its methods then fall back to empty
 * results or do nothing. The caret timer and the system flash time stand beside this and share no
 * state with it.
 */
#include "texttool/ui/TextToolCanvasInput.h"

#include "platform/qt/HandlerGuard.h"
#include "platform/qt/VirtualKeys.h"
#include "platform/qt/WindowActivation.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyleHints>
#include <QTextCursor>

#include <algorithm>
#include <utility>

namespace orvik {

TTextToolCanvasInputMemo::TTextToolCanvasInputMemo(QWidget* AOwner, TTextToolCanvasInputEvents AEvents)
    : TPlainTextMemo(AOwner), FEvents(std::move(AEvents))
{
    setObjectName(QStringLiteral("TextToolCanvasInputMemo"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab is typed into the text instead of moving the focus on.
    setTabChangesFocus(false);
    // The text tool keeps the typing's steps itself, under the program's own undo and redo keys.
    setUndoRedoEnabled(false);
    // Taken only on request: Tab never walks into it.
    setFocusPolicy(Qt::ClickFocus);
    setGeometry(-32, -32, 8, 8);
    // textChanged follows a change made from code as well as one typed, so OnChange also runs when
    // SetText replaces the text.
    GuardedConnect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (FEvents.OnChange) FEvents.OnChange();
    });
    // A child added to an owner that is already on screen stays hidden until shown, and a hidden
    // widget cannot take the focus.
    show();
}

// A consumed key is accepted, so it neither changes the text nor travels on to the parent widget.
// The catch around the whole body keeps a hook's std::exception from passing through Qt's event
// dispatch; the other handlers do the same.
void TTextToolCanvasInputMemo::keyPressEvent(QKeyEvent* AEvent)
try {
    if (FEvents.OnKeyDown && FEvents.OnKeyDown(TextInputKeyOf(AEvent->key()), ShiftStateFromKeyEvent(*AEvent))) {
        AEvent->accept();
        return;
    }
    TPlainTextMemo::keyPressEvent(AEvent);
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

// The edit goes first, so the hook finds the text and selection as the key left them.
void TTextToolCanvasInputMemo::keyReleaseEvent(QKeyEvent* AEvent)
try {
    TPlainTextMemo::keyReleaseEvent(AEvent);
    if (FEvents.OnKeyUp) FEvents.OnKeyUp();
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TTextToolCanvasInputMemo::focusInEvent(QFocusEvent* AEvent)
try {
    TPlainTextMemo::focusInEvent(AEvent);
    if (FEvents.OnEnter) FEvents.OnEnter();
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TTextToolCanvasInputMemo::focusOutEvent(QFocusEvent* AEvent)
try {
    TPlainTextMemo::focusOutEvent(AEvent);
    if (FEvents.OnExit) FEvents.OnExit();
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

TTextInputKey TextInputKeyOf(int AQtKey)
{
    switch (AQtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return TTextInputKey::tikReturn;
    case Qt::Key_Escape: return TTextInputKey::tikEscape;
    default: return TTextInputKey::tikOther;
    }
}

// The QPointer turns null when the owner has already destroyed the memo, and deleting null does
// nothing, so the memo is freed once either way.
TQtTextToolTextInput::~TQtTextToolTextInput() { delete FMemo.data(); }

std::u16string TQtTextToolTextInput::Text() const
{
    return FMemo ? FMemo->toPlainText().toStdU16String() : std::u16string();
}

void TQtTextToolTextInput::SetText(std::u16string_view AText)
{
    if (FMemo) FMemo->setPlainText(QString::fromUtf16(AText.data(), static_cast<qsizetype>(AText.size())));
}

// With nothing selected this is the caret's position, and SelectionLength is 0.
std::int32_t TQtTextToolTextInput::SelectionStart() const
{
    return FMemo ? static_cast<std::int32_t>(FMemo->textCursor().selectionStart()) : 0;
}

std::int32_t TQtTextToolTextInput::SelectionLength() const
{
    if (!FMemo) return 0;
    const QTextCursor cursor = FMemo->textCursor();
    return static_cast<std::int32_t>(cursor.selectionEnd() - cursor.selectionStart());
}

void TQtTextToolTextInput::SetSelection(std::int32_t AStart, std::int32_t ALength)
{
    if (!FMemo) return;
    QTextCursor cursor = FMemo->textCursor();
    // characterCount includes the closing paragraph mark, so an empty document counts 1 and the
    // last valid position is one less than the count.
    const int length = static_cast<int>(FMemo->document()->characterCount()) - 1;
    const int start = std::clamp<int>(AStart, 0, std::max(length, 0));
    // In "abc" a start of 2 with length 5 ends at 3; a negative length gives a bare caret at
    // start. Start is clamped first because it is the lower bound here.
    const int end = std::clamp<int>(AStart + std::max(ALength, 0), start, std::max(length, 0));
    cursor.setPosition(start);
    // The anchor stays at start and the caret lands at end.
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    FMemo->setTextCursor(cursor);
}

bool TQtTextToolTextInput::Focused() const { return FMemo && FMemo->hasFocus(); }

// The memo counts as visible although it lies outside its owner's area, because Qt's isVisible
// tells whether a widget is shown, not whether it can be seen.
bool TQtTextToolTextInput::CanFocus() const
{
    if (!FMemo || !FMemo->isEnabled() || !FMemo->isVisible()) return false;
    const QWidget* owner = FMemo->window();
    return owner != nullptr && owner->isVisible();
}

void TQtTextToolTextInput::SetFocus()
{
    if (!FMemo) return;
    // The tool window may have taken the activation when it showed; typing belongs to the canvas.
    if (QWidget* owner = FMemo->window(); owner != nullptr && !owner->isActiveWindow()) owner->activateWindow();
    FMemo->setFocus(Qt::OtherFocusReason);
}

// Moves the focus only when the memo holds it or is its window's remembered focus widget; focus
// that sits elsewhere is left alone.
void TQtTextToolTextInput::ReturnFocusToOwner()
{
    if (!FMemo) return;
    // An inactive window still remembers its focus widget and hands it the keys when it is activated again.
    if (!FMemo->hasFocus() && FMemo->window()->focusWidget() != FMemo) return;
    QWidget* owner = FMemo->parentWidget();
    // An owner that is hidden or disabled could not take the keys, so the focus stays where it is.
    if (owner == nullptr || !owner->isVisible() || !owner->isEnabled()) return;
    // A click on the tool window's buttons took the activation there, or is asking for it; while
    // the program has the keyboard at all, the keys come back to the canvas with it.
    if (QApplication::activeWindow() != nullptr) TakeKeyboardInto(*owner);
    else owner->setFocus(Qt::OtherFocusReason);
}

TQtTextToolCaretTimer::TQtTextToolCaretTimer(std::function<void()> AOnTick)
{
    // The timer is also the connection's context, so the callback goes away together with it. An
    // empty callback is skipped.
    GuardedConnect(&FTimer, &QTimer::timeout, &FTimer, [tick = std::move(AOnTick)] {
        if (tick) tick();
    });
}

// Starting a running timer restarts it, so the next tick comes a full AInterval after this call.
void TQtTextToolCaretTimer::Start(int AInterval)
{
    FTimer.setInterval(AInterval);
    FTimer.start();
}

void TQtTextToolCaretTimer::Stop() { FTimer.stop(); }

int SystemCaretFlashTime()
{
    const QStyleHints* hints = QGuiApplication::styleHints();
    return hints != nullptr ? hints->cursorFlashTime() : 0;
}

} // namespace orvik
