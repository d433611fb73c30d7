#pragma once
// The hidden multi-line edit that receives the text tool's typing, and the caret's blink timer.
// The edit lies outside the visible part of its owner, yet is shown and focusable, so that keys
// and composed input (dead keys, input methods) reach it as they reach any edit.
#include "platform/ShiftState.h"
#include "platform/qt/PlainTextMemo.h"
#include "texttool/TextToolFeatureCoordinator.h"

#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace orvik {

// Empty slots are skipped; an empty OnKeyDown lets every key reach the edit.
struct TTextToolCanvasInputEvents {
    std::function<void()> OnChange;
    // True consumes the key.
    std::function<bool(TTextInputKey AKey, TShiftState AShift)> OnKeyDown;
    std::function<void()> OnKeyUp;
    std::function<void()> OnEnter;
    std::function<void()> OnExit;
};

class TTextToolCanvasInputMemo final : public TPlainTextMemo {
    Q_OBJECT
public:
    // Named "TextToolCanvasInputMemo", a child of AOwner at (-32, -32), 8 x 8.
    TTextToolCanvasInputMemo(QWidget* AOwner, TTextToolCanvasInputEvents AEvents);

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void keyReleaseEvent(QKeyEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;

private:
    TTextToolCanvasInputEvents FEvents;
};

// Return and Escape (also on the keypad) as the coordinator names them.
TTextInputKey TextInputKeyOf(int AQtKey);

// The memo as the coordinator drives it; it frees the memo unless the owner already has.
class TQtTextToolTextInput final : public ITextToolTextInput {
public:
    explicit TQtTextToolTextInput(TTextToolCanvasInputMemo* AMemo) : FMemo(AMemo) {}
    ~TQtTextToolTextInput() override;
    TQtTextToolTextInput(const TQtTextToolTextInput&) = delete;
    TQtTextToolTextInput& operator=(const TQtTextToolTextInput&) = delete;

    // A seam for tests, which type into the memo.
    TTextToolCanvasInputMemo* Memo() const { return FMemo.data(); }

    std::u16string Text() const override;
    void SetText(std::u16string_view AText) override;
    std::int32_t SelectionStart() const override;
    std::int32_t SelectionLength() const override;
    void SetSelection(std::int32_t AStart, std::int32_t ALength) override;
    bool Focused() const override;
    bool CanFocus() const override;
    void SetFocus() override;
    void ReturnFocusToOwner() override;

private:
    QPointer<TTextToolCanvasInputMemo> FMemo;
};

class TQtTextToolCaretTimer final : public ITextToolCaretTimer {
public:
    // AOnTick runs on every tick.
    explicit TQtTextToolCaretTimer(std::function<void()> AOnTick);

    void Start(int AInterval) override;
    void Stop() override;

private:
    QTimer FTimer;
};

// The system's full caret flash cycle in ms (0: the caret does not blink).
int SystemCaretFlashTime();

} // namespace orvik
