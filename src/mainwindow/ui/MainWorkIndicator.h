#pragma once
// Long work of the main window (the screens of a split map, the files of a world map's export):
// a busy pointer and a progress bar at the right end of the status line while it lasts. The
// window is painted again between steps of the work; meanwhile every key, click, wheel turn and
// close request aimed at the program's windows is dropped, so that nothing is pressed twice, and
// timers wait until the work has ended, so that what they do (a preview's capture, a thumbnail)
// never meets work half done.
#include "platform/WorkProgress.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QProgressBar;
class QWidget;

namespace orvik {

class TMainWorkIndicator final : public QObject, public IWorkIndicator {
public:
    explicit TMainWorkIndicator(QWidget& AStatusLine);
    ~TMainWorkIndicator() override;
    TMainWorkIndicator(const TMainWorkIndicator&) = delete;
    TMainWorkIndicator& operator=(const TMainWorkIndicator&) = delete;

    void Progress(std::int64_t ADone, std::int64_t ATotal) override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void PlaceBar();

    QPointer<QWidget> FStatusLine;
    QPointer<QProgressBar> FBar;
    QElapsedTimer FSincePainted;
};

} // namespace orvik
