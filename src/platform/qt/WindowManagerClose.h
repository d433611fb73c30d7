#pragma once
// The window manager's requests to close one of the program's windows (Alt+F4, a frame's close
// button: WM_DELETE_WINDOW on X11), seen as they come from the server, before Qt takes them. Qt
// drops such a request without a word while a modal window blocks its window; a filter may keep
// it instead. Off X11 there are no such requests to see.
#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <functional>

class QWindow;

namespace orvik {

class TWindowManagerCloseFilter final : public QAbstractNativeEventFilter {
public:
    // AOnClose is asked about each request for a window of the program: true takes the request
    // from Qt, false lets Qt handle it as it would.
    explicit TWindowManagerCloseFilter(std::function<bool(QWindow& AWindow)> AOnClose);
    ~TWindowManagerCloseFilter() override;
    TWindowManagerCloseFilter(const TWindowManagerCloseFilter&) = delete;
    TWindowManagerCloseFilter& operator=(const TWindowManagerCloseFilter&) = delete;

    bool nativeEventFilter(const QByteArray& AEventType, void* AMessage, qintptr* AResult) override;

private:
    std::function<bool(QWindow& AWindow)> FOnClose;
    // The server's names of the request; 0 off X11.
    std::uint32_t FProtocols = 0;
    std::uint32_t FDeleteWindow = 0;
};

} // namespace orvik
