#include "platform/qt/ServerWindowPlace.h"

#include "platform/qt/HandlerGuard.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

#ifdef ORVIK_HAVE_XCB
#include "platform/qt/X11Connection.h"

#include <cstdint>
#include <cstdlib>
#endif

namespace orvik::server_window_place_cpp {
namespace {

// The timer that waits to give a frameless window its place, and its property holding that place.
constexpr const char* FramelessPlaceName = "orvikFramelessPlace";
// Set on a window from its return from minimised to its next activation.
constexpr const char* RestoredName = "orvikRestoredFromMinimised";

// Its own handler may be running: it goes later, and is no longer found at once.
void Done(QTimer* APoll)
{
    APoll->stop();
    APoll->setObjectName(QString());
    APoll->deleteLater();
}

// Watches the whole application: popups as they show, windows as they are activated.
class TPopupPlaceKeeper final : public QObject {
public:
    explicit TPopupPlaceKeeper(QObject* AParent) : QObject(AParent) { AParent->installEventFilter(this); }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    try {
        const QEvent::Type type = AEvent->type();
        if ((type != QEvent::Show && type != QEvent::WindowActivate && type != QEvent::WindowStateChange) ||
            !AWatched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(AWatched);
        if (!widget->isWindow()) return false;
        // A window coming back from minimised goes back to its place, where Qt believes it is; the
        // window manager may still be drawing it on its way there (openbox does) as it activates it.
        if (type == QEvent::WindowStateChange) {
            const bool wasMinimised = static_cast<QWindowStateChangeEvent*>(AEvent)->oldState() & Qt::WindowMinimized;
            if (wasMinimised && !(widget->windowState() & Qt::WindowMinimized)) widget->setProperty(RestoredName, true);
            return false;
        }
        if (type == QEvent::WindowActivate) {
            const bool restoring = (widget->windowState() & Qt::WindowMinimized) || widget->property(RestoredName).toBool();
            widget->setProperty(RestoredName, QVariant());
            if (widget->windowType() != Qt::Popup && !restoring) SyncWindowPositionWithServer(*widget);
            return false;
        }
        if (widget->windowType() != Qt::Popup || widget->parentWidget() == nullptr) return false;
        // Placed already, from what Qt believed of the owner; shown (mapped) only after this event.
        QWidget* owner = widget->parentWidget()->window();
        if (owner == widget) return false;
        const QPoint off = SyncWindowPositionWithServer(*owner);
        if (!off.isNull()) widget->move(widget->pos() + off);
        return false;
    } catch (const std::exception& error) {
        ReportHandlerError(AWatched, error);
        return false;
    }
};

} // namespace
} // namespace orvik::server_window_place_cpp

namespace orvik {

std::optional<QPoint> ServerWindowPosition(const QWidget& AWindow)
{
#ifdef ORVIK_HAVE_XCB
    const QWidget* window = AWindow.window();
    xcb_connection_t* connection = X11ConnectionFor(*window);
    if (connection == nullptr) return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (screens.rem == 0) return std::nullopt;
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, screens.data->root, 0, 0), nullptr);
    if (reply == nullptr) return std::nullopt;
    const QPoint place(reply->dst_x, reply->dst_y);
    std::free(reply);
    // Server pixels; Qt's logical ones differ by the scale factor.
    return place / window->windowHandle()->devicePixelRatio();
#else
    (void)AWindow;
    return std::nullopt;
#endif
}

std::optional<QMargins> ServerWindowFrame(const QWidget& AWindow)
{
#ifdef ORVIK_HAVE_XCB
    const QWidget* window = AWindow.window();
    xcb_connection_t* connection = X11ConnectionFor(*window);
    if (connection == nullptr) return std::nullopt;
    const xcb_atom_t extents = ServerAtom(connection, "_NET_FRAME_EXTENTS");
    if (extents == XCB_ATOM_NONE) return std::nullopt;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(window->winId()), extents, XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    if (reply == nullptr) return std::nullopt;
    std::optional<QMargins> frame;
    if (reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // Left, right, top, bottom.
        frame = QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3]));
    }
    std::free(reply);
    return frame;
#else
    (void)AWindow;
    return std::nullopt;
#endif
}

std::optional<int> ServerStackingIndex(const QWidget& AWindow)
{
#ifdef ORVIK_HAVE_XCB
    const QWidget* window = AWindow.window();
    xcb_connection_t* connection = X11ConnectionFor(*window);
    if (connection == nullptr) return std::nullopt;
    // Up to the child of the root that holds the window: itself, or the frame it was put into.
    auto id = static_cast<xcb_window_t>(window->winId());
    xcb_window_t root = XCB_WINDOW_NONE;
    for (;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr);
        if (tree == nullptr) return std::nullopt;
        root = tree->root;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == root || parent == XCB_WINDOW_NONE) break;
        id = parent;
    }
    // The root's children come lowest first.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (tree == nullptr) return std::nullopt;
    std::optional<int> index;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    for (int i = 0; i < count; ++i)
        if (children[i] == id) index = i;
    std::free(tree);
    return index;
#else
    (void)AWindow;
    return std::nullopt;
#endif
}

bool ServerWindowCovered(const QWidget& AWindow)
{
    const QWidget* window = AWindow.window();
    const auto outline = [](const QWidget& AOf) -> std::optional<QRect> {
        const std::optional<QPoint> place = ServerWindowPosition(AOf);
        if (!place) return std::nullopt;
        return QRect(*place, AOf.size()).marginsAdded(ServerWindowFrame(AOf).value_or(QMargins()));
    };
    const std::optional<int> level = ServerStackingIndex(*window);
    const std::optional<QRect> area = outline(*window);
    if (!level || !area) return false;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible() || other->windowType() == Qt::ToolTip) continue;
        const std::optional<int> otherLevel = ServerStackingIndex(*other);
        if (!otherLevel || *otherLevel <= *level) continue;
        const std::optional<QRect> otherArea = outline(*other);
        if (otherArea && otherArea->intersects(*area)) return true;
    }
    return false;
}

std::optional<QPoint> ServerFramePosition(const QWidget& AWindow)
{
    const std::optional<QPoint> client = ServerWindowPosition(AWindow);
    if (!client) return std::nullopt;
    // The frame in server pixels, the place in Qt's logical ones.
    const QMargins frame = ServerWindowFrame(AWindow).value_or(QMargins());
    const QWindow* handle = AWindow.window()->windowHandle();
    const qreal ratio = handle != nullptr ? handle->devicePixelRatio() : 1.0;
    return *client - QPoint(qRound(frame.left() / ratio), qRound(frame.top() / ratio));
}

QPoint SyncWindowPositionWithServer(QWidget& AWindow)
{
    QWidget* window = AWindow.window();
    if (!window->isVisible()) return {};
    const std::optional<QPoint> server = ServerWindowPosition(*window);
    QWindow* handle = window->windowHandle();
    if (!server || handle == nullptr) return {};
    const QPoint off = *server - handle->position();
    // Asking for the place the window already has makes the window manager confirm it, and Qt
    // takes it over at once.
    if (!off.isNull()) handle->setPosition(*server);
    return off;
}

void PutFramelessWindowAt(QWidget& AWindow, QPoint APlace)
{
    using namespace server_window_place_cpp;
    if (!ServerWindowPosition(AWindow).has_value()) return;
    if (auto* pending = AWindow.findChild<QTimer*>(FramelessPlaceName, Qt::FindDirectChildrenOnly)) Done(pending);
    constexpr int PollMs = 10;
    constexpr int WaitMs = 1000;
    auto* poll = new QTimer(&AWindow);
    poll->setObjectName(FramelessPlaceName);
    poll->setProperty(FramelessPlaceName, APlace);
    poll->setInterval(PollMs);
    QPointer<QWidget> window(&AWindow);
    GuardedConnect(poll, &QTimer::timeout, poll, [poll, window, APlace, rounds = 0]() mutable {
        const bool late = ++rounds * PollMs >= WaitMs;
        if (!window || !window->isVisible() || !window->windowFlags().testFlag(Qt::FramelessWindowHint) || late) {
            Done(poll);
            return;
        }
        QWindow* handle = window->windowHandle();
        const std::optional<QPoint> place = ServerWindowPosition(*window);
        // Until the window manager has shown the window without its frame.
        if (handle == nullptr || !handle->isExposed() || !place ||
            !ServerWindowFrame(*window).value_or(QMargins()).isNull())
            return;
        if (*place != APlace) {
            // Qt may still believe the place it asked for, and would not ask again.
            SyncWindowPositionWithServer(*window);
            handle->setPosition(APlace);
        }
        Done(poll);
    });
    poll->start();
}

std::optional<QPoint> PendingFramelessPlace(const QWidget& AWindow)
{
    using namespace server_window_place_cpp;
    const auto* poll = AWindow.findChild<QTimer*>(FramelessPlaceName, Qt::FindDirectChildrenOnly);
    if (poll == nullptr) return std::nullopt;
    return poll->property(FramelessPlaceName).toPoint();
}

void KeepPopupsAtTheirOwners()
{
#ifdef ORVIK_HAVE_XCB
    static QPointer<QObject> keeper;
    if (keeper || X11Connection() == nullptr) return;
    keeper = new server_window_place_cpp::TPopupPlaceKeeper(QCoreApplication::instance());
#endif
}

} // namespace orvik
