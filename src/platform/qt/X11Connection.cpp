/*
 * Asks the X server directly about the program's windows, over the connection Qt already holds.
 * Callers get that connection first and pass it to the other functions, which check the server's
 * replies but not the connection itself. The lookups wait for the server's answer, so each costs a
 * round trip, and a null reply counts as a no. Replies are allocated by xcb and must be released
 * here with std::free.
 */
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
    // Both are checked, so a widget without a native window of its own gets no connection.
    if (!AWindow.testAttribute(Qt::WA_WState_Created) || AWindow.windowHandle() == nullptr) return nullptr;
    return X11Connection();
}

xcb_atom_t ServerAtom(xcb_connection_t* AConnection, std::string_view AName)
{
    // The 1 asks for an existing atom only, so a lookup adds no new name to the server.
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
        // A window directly below the root is the last one compared. With the focus in C, C inside
        // B and B on the root, C and then B are compared.
        const bool top = tree->parent == XCB_NONE || tree->parent == tree->root;
        at = top ? XCB_NONE : tree->parent;
        std::free(tree);
    }
    return false;
}

bool AskWindowManagerToActivate(xcb_connection_t* AConnection, xcb_window_t AWindow, xcb_window_t ACurrent)
{
    const xcb_atom_t check = ServerAtom(AConnection, "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t active = ServerAtom(AConnection, "_NET_ACTIVE_WINDOW");
    if (check == XCB_ATOM_NONE || active == XCB_ATOM_NONE) return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(AConnection)).data->root;
    // A window manager that speaks these requests names a window of its own on the root.
    xcb_get_property_reply_t* manager = xcb_get_property_reply(
        AConnection, xcb_get_property(AConnection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    // One 32-bit window id takes 4 bytes; an absent property has length 0.
    const bool managed = manager != nullptr && xcb_get_property_value_length(manager) == 4;
    std::free(manager);
    if (!managed) return false;
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = AWindow;
    request.type = active;
    request.data.data32[0] = 1; // asked for by an application
    request.data.data32[1] = XCB_CURRENT_TIME; // the window manager takes the window's last user time
    request.data.data32[2] = ACurrent;
    // The event goes to the root with the substructure masks because that is where a window
    // manager listens. It is flushed at once, as no awaited reply would push it out.
    xcb_send_event(AConnection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(AConnection);
    return true;
}

} // namespace orvik
#endif
