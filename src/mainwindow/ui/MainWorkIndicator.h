#pragma once
// Long work of the main window (the screens of a split map, the files of a world map's export):
// a busy pointer and a progress bar at the right end of the status line while it lasts. The
// window is painted again between steps of the work; meanwhile every key, click, wheel turn and
// close request aimed at the program's windows is dropped, so that nothing is pressed twice, and
// timers wait until the work has ended, so that what they do (a preview's capture, a thumbnail)
// never meets work half done. A close of the main window (Alt+F4, the window manager's close) is
// not forgotten: the window stays, and once the work has ended the indicator tells its owner.
// TMainWorkEnd then keeps a close that comes as the work ends until its closing message is read.
#include "platform/WorkProgress.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QProgressBar;
class QWidget;
class QWindow;

namespace orvik {

class TWindowManagerCloseFilter;

class TMainWorkIndicator final : public QObject, public IWorkIndicator {
public:
    // AStatusLine's window is the main window; AOnEnded runs as the work ends, ACloseAsked when
    // the main window's close was asked for meanwhile.
    TMainWorkIndicator(QWidget& AStatusLine, std::function<void(bool ACloseAsked)> AOnEnded);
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
    std::function<void(bool ACloseAsked)> FOnEnded;
    bool FCloseDropped = false;
    QPointer<QProgressBar> FBar;
    QElapsedTimer FSincePainted;
};

// The moments after long work has ended until its closing message (the next modal window: what the
// work made, or why it failed) has been answered, or until the program waits for input again when
// no message comes. A close of the main window asked meanwhile (Alt+F4 pressed as the work ended)
// is kept, and asked only once the message has been read: a close the window would take, the
// window manager's close of the main window, which Qt drops while the message blocks the window,
// and the window manager's close of the message itself within a second of the message taking the
// keyboard, which the key pressed as the message came up meant for the main window: the message
// stays. The object frees itself at the end, and then runs AOnClose when a close was kept (also the
// one the work's indicator kept: ACloseAsked).
class TMainWorkEnd final : public QObject {
public:
    // How long after the message takes the keyboard its window manager's close is the main window's.
    static constexpr int MessageCloseGraceMs = 1000;

    TMainWorkEnd(QWidget& AMainWindow, bool ACloseAsked, std::function<void()> AOnClose);
    ~TMainWorkEnd() override;
    TMainWorkEnd(const TMainWorkEnd&) = delete;
    TMainWorkEnd& operator=(const TMainWorkEnd&) = delete;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    bool KeepWindowManagerClose(QWindow& AWindow);
    void End();

    QPointer<QWidget> FMainWindow;
    std::function<void()> FOnClose;
    bool FCloseKept;
    int FModalLevel; // the level the work ended at
    bool FMessageBegun = false;
    QPointer<QWidget> FMessage;
    QElapsedTimer FMessageShown; // since the message took the keyboard (or showed)
    std::unique_ptr<TWindowManagerCloseFilter> FWindowManagerCloses;
    QMetaObject::Connection FModalBeginConnection;
    QMetaObject::Connection FModalEndConnection;
    bool FEnded = false;
};

} // namespace orvik
