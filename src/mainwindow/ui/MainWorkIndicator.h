#pragma once
// Long work of the main window (the screens of a split map, the files of a world map's export):
// a busy pointer and a progress bar at the right end of the status line while it lasts. The
// window is painted again between steps of the work; meanwhile every key, click, wheel turn and
// close request aimed at the program's windows is dropped, so that nothing is pressed twice, and
// timers wait until the work has ended, so that what they do (a preview's capture, a thumbnail)
// never meets work half done. A close of the main window (Alt+F4, the window manager's close) is
// not forgotten: the window stays, and once the work has ended the indicator tells its owner.
#include "platform/WorkProgress.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>

class QProgressBar;
class QWidget;

namespace orvik {

class TMainWorkIndicator final : public QObject, public IWorkIndicator {
public:
    // AStatusLine's window is the main window; AOnCloseDropped runs at the end of the work when its
    // close was asked for meanwhile.
    TMainWorkIndicator(QWidget& AStatusLine, std::function<void()> AOnCloseDropped);
    ~TMainWorkIndicator() override;
    TMainWorkIndicator(const TMainWorkIndicator&) = delete;
    TMainWorkIndicator& operator=(const TMainWorkIndicator&) = delete;

    void Progress(std::int64_t ADone, std::int64_t ATotal) override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void PlaceBar();
    bool IsMainWindowClose(QObject* AWatched, QEvent* AEvent) const;

    QPointer<QWidget> FStatusLine;
    QPointer<QWidget> FMainWindow;
    std::function<void()> FOnCloseDropped;
    bool FCloseDropped = false;
    QPointer<QProgressBar> FBar;
    QElapsedTimer FSincePainted;
};

} // namespace orvik
