#include "platform/qt/X11Connection.h"

#ifdef ORVIK_HAVE_XCB
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <cstdlib>

namespace orvik {

xcb_connection_t* X11Connection()
{
    auto* app = qGuiApp;
    if (app == nullptr || QGuiApplication::platformName() != QStringLiteral("xcb")) return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_connection_t* X11ConnectionFor(const QWidget& AWindow)
{
    if (!AWindow.testAttribute(Qt::WA_WState_Created) || AWindow.windowHandle() == nullptr) return nullptr;
    return X11Connection();
}

xcb_atom_t ServerAtom(xcb_connection_t* AConnection, std::string_view AName)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        AConnection, xcb_intern_atom(AConnection, 1, static_cast<std::uint16_t>(AName.size()), AName.data()), nullptr);
    if (reply == nullptr) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

bool ServerKeyboardIn(xcb_connection_t* AConnection, xcb_window_t AWindow)
{
    xcb_get_input_focus_reply_t* focus =
        xcb_get_input_focus_reply(AConnection, xcb_get_input_focus(AConnection), nullptr);
    if (focus == nullptr) return false;
    xcb_window_t at = focus->focus;
    std::free(focus);
    // The focus may rest on a window inside it; the root, none and "under the pointer" end the walk.
    while (at != XCB_NONE && at != XCB_INPUT_FOCUS_POINTER_ROOT) {
        if (at == AWindow) return true;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(AConnection, xcb_query_tree(AConnection, at), nullptr);
        if (tree == nullptr) return false;
        const bool top = tree->parent == XCB_NONE || tree->parent == tree->root;
        at = top ? XCB_NONE : tree->parent;
        std::free(tree);
    }
    return false;
}

} // namespace orvik
#endif
