#pragma once
// Whether a window that is shown takes the keyboard. A window a person asks for comes forward and
// takes it; one the program shows by itself (brought back by an undo step, beside an editor that
// opened) is shown without activating, and the keyboard stays where the person left it.
#include <QPointer>
#include <QWidget>

namespace orvik {

// Raises the shown window and activates it, unless it is shown without activating
// (Qt::WA_ShowWithoutActivating).
void BringShownWindowForward(QWidget& AWindow);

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

} // namespace orvik
