#pragma once
// Whether a window that is shown takes the keyboard. A window a person asks for comes forward and
// takes it; one the program shows by itself (brought back by an undo step, beside an editor that
// opened) is shown without activating, and the keyboard stays where the person left it. And where
// the keyboard goes when a window that has it is hidden.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace orvik {

// Raises the shown window and activates it, unless it is shown without activating
// (Qt::WA_ShowWithoutActivating).
void BringShownWindowForward(QWidget& AWindow);

// Gives the widget the focus and asks for the keyboard in its window, also when Qt counts that
// window active: Qt learns where the keyboard is only from the window system, and a press by hand
// on another window asks for the keyboard there before the press's work wants it back.
void TakeKeyboardInto(QWidget& AWidget);

// While it lives the window shows without activating; its own setting comes back afterwards.
class TShowWithoutActivating final {
public:
    explicit TShowWithoutActivating(QWidget& AWindow);
    ~TShowWithoutActivating();
    TShowWithoutActivating(const TShowWithoutActivating&) = delete;
    TShowWithoutActivating& operator=(const TShowWithoutActivating&) = delete;

private:
    QPointer<QWidget> FWindow;
    bool FWas;
};

// For one modal run of a window (a box, a dialog, a popup): a window hidden while it has the
// keyboard gives it back, as its run ends, to the window that had it as the run began, as long as
// that one is still shown. Left alone, the window manager hands it to the window the modal belongs
// to (the main window, say), or to nobody; and asked while the modal is still there, it hands it
// to the modal again. A modal that lost the keyboard before it was hidden (a click on another
// window) leaves it where it went.
class TKeyboardBackAfterModal final : public QObject {
public:
    explicit TKeyboardBackAfterModal(QWidget& AModal);
    // The run has ended, its window hidden.
    void RunEnded();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QPointer<QWidget> FBefore;
    bool FHiddenWithKeyboard = false;
};

// Hands the keyboard to a home widget when a watched window that has it is hidden; left alone, the
// window system hands it to whatever it likes, or to nobody. The home's window is asked for the
// keyboard, as long as that window is shown, and the focus there stays where it was (the text being
// typed, a field); the home takes it when nothing there can hold it. A window the person
// activated meanwhile keeps the keyboard. A hidden watched window never keeps it either.
// A watched window that goes away while it has the keyboard is asked only what any QWidget tells
// (it may be inside its destructor then); the home is asked more, so its window clears the home
// before it starts going away.
class TKeyboardReturn final : public QObject {
public:
    explicit TKeyboardReturn(QObject* AParent = nullptr);
    void SetHome(QWidget* AHome) { FHome = AHome; }
    void Watch(QWidget& AWidget);
    void Unwatch(QWidget& AWidget);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void HandToHome();

    QPointer<QWidget> FHome;
    std::vector<QPointer<QWidget>> FWatched;
};

} // namespace orvik
