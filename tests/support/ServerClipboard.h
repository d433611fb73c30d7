#pragma once
// Another program on the X server that takes the clipboard and the primary selection: it either
// leaves at once, so that nobody owns them (as after a fresh login, or once the program that copied
// has closed), or stays and never answers a request for what they hold, as a hung program would;
// the program asking then waits for Qt's limit of some seconds. Off X11 Available() is false.
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#ifdef ORVIK_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#endif

namespace orvik::test {

class TServerClipboardOwner final {
public:
    enum class TKind { Gone, Silent };

    explicit TServerClipboardOwner(TKind AKind)
    {
#ifdef ORVIK_HAVE_XCB
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) return;
        FConnection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(FConnection) != 0) {
            xcb_disconnect(FConnection);
            FConnection = nullptr;
            return;
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data;
        const xcb_window_t window = xcb_generate_id(FConnection);
        xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        FOwned = true;
        for (const xcb_atom_t selection : {Atom("CLIPBOARD"), xcb_atom_t(XCB_ATOM_PRIMARY)}) {
            xcb_set_selection_owner(FConnection, window, selection, XCB_CURRENT_TIME);
            xcb_get_selection_owner_reply_t* owner =
                xcb_get_selection_owner_reply(FConnection, xcb_get_selection_owner(FConnection, selection), nullptr);
            FOwned = FOwned && owner != nullptr && owner->owner == window;
            std::free(owner);
        }
        // Leaving ends the ownership with the window.
        if (AKind == TKind::Gone) Leave();
        // The program hears that it lost the clipboard, if it had it.
        QTest::qWait(50);
#else
        (void)AKind;
#endif
    }
    ~TServerClipboardOwner() { Leave(); }
    TServerClipboardOwner(const TServerClipboardOwner&) = delete;
    TServerClipboardOwner& operator=(const TServerClipboardOwner&) = delete;

    bool Available() const { return FOwned; }

    // How often the program has asked this owner what the clipboard or the selection holds; a
    // silent owner leaves each question to wait out Qt's limit.
    int Questions()
    {
#ifdef ORVIK_HAVE_XCB
        if (FConnection == nullptr) return FQuestions;
        while (xcb_generic_event_t* event = xcb_poll_for_event(FConnection)) {
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) ++FQuestions;
            std::free(event);
        }
#endif
        return FQuestions;
    }

private:
#ifdef ORVIK_HAVE_XCB
    xcb_atom_t Atom(const char* AName)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            FConnection, xcb_intern_atom(FConnection, 0, static_cast<std::uint16_t>(std::strlen(AName)), AName),
            nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }
    void Leave()
    {
        if (FConnection == nullptr) return;
        xcb_disconnect(FConnection);
        FConnection = nullptr;
    }

    xcb_connection_t* FConnection = nullptr;
#else
    void Leave() {}
#endif
    bool FOwned = false;
    int FQuestions = 0;
};

} // namespace orvik::test
