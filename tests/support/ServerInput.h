#pragma once
// Input as a person gives it: keys and clicks made by the X server itself (its XTEST extension), so
// they reach the program where the server has the keyboard and the pointer, and the program sees
// them as it sees a hand's: a press on a window that is not active asks for the keyboard, say.
// Qt's test events skip the server and all that follows from it. Off X11, or where the server has
// no XTEST, nothing is sent and Available() is false.
#include <QPoint>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#ifdef ORVIK_HAVE_XCB
#include "platform/qt/X11Connection.h"

#include <xcb/xcbext.h>

#include <sys/uio.h>
#endif

namespace orvik::test {

// Keysyms of the keys the tests type.
namespace keysym {
constexpr std::uint32_t Escape = 0xff1b;
constexpr std::uint32_t Return = 0xff0d;
constexpr std::uint32_t F1 = 0xffbe;
constexpr std::uint32_t F2 = 0xffbf;
constexpr std::uint32_t F4 = 0xffc1;
constexpr std::uint32_t F8 = 0xffc5;
constexpr std::uint32_t F9 = 0xffc6;
constexpr std::uint32_t ControlL = 0xffe3;
constexpr std::uint32_t AltL = 0xffe9;
// Letters and digits are their own lower-case ASCII codes.
constexpr std::uint32_t Of(char AChar) { return static_cast<unsigned char>(AChar); }
} // namespace keysym

class TServerInput final {
public:
    TServerInput()
    {
#ifdef ORVIK_HAVE_XCB
        FConnection = X11Connection();
        if (FConnection == nullptr) return;
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(FConnection, &Extension());
        if (extension == nullptr || extension->present == 0) FConnection = nullptr;
#endif
    }

    // A key still held by Hold() is let go, and the button held by PressAt(): a key left down would
    // repeat into the next test, a button would hold the pointer.
    ~TServerInput()
    {
#ifdef ORVIK_HAVE_XCB
        if (!Available() || (FHeld.empty() && !FButtonHeld)) return;
        for (const std::uint8_t code : FHeld) Fake(KeyRelease, code);
        if (FButtonHeld) Fake(ButtonRelease, 1);
        xcb_flush(FConnection);
#endif
    }
    TServerInput(const TServerInput&) = delete;
    TServerInput& operator=(const TServerInput&) = delete;

    bool Available() const
    {
#ifdef ORVIK_HAVE_XCB
        return FConnection != nullptr;
#else
        return false;
#endif
    }

    // The key pressed and released with the modifiers (their keysyms) held around it, and handled.
    void Type(std::uint32_t AKeysym, std::initializer_list<std::uint32_t> AModifiers = {})
    {
        Send(AKeysym, AModifiers);
#ifdef ORVIK_HAVE_XCB
        if (Available()) Arrive();
#endif
    }
    // The same on its way only: the program handles it in whatever event loop runs next.
    void Send(std::uint32_t AKeysym, std::initializer_list<std::uint32_t> AModifiers = {})
    {
#ifdef ORVIK_HAVE_XCB
        if (!Available()) return;
        for (const std::uint32_t modifier : AModifiers) Fake(KeyPress, KeyCode(modifier));
        Fake(KeyPress, KeyCode(AKeysym));
        Fake(KeyRelease, KeyCode(AKeysym));
        for (auto it = std::rbegin(AModifiers); it != std::rend(AModifiers); ++it) Fake(KeyRelease, KeyCode(*it));
        xcb_flush(FConnection);
#else
        (void)AKeysym;
        (void)AModifiers;
#endif
    }

    // The key pressed and kept down, on its way: the server repeats it until Release().
    void Hold(std::uint32_t AKeysym)
    {
#ifdef ORVIK_HAVE_XCB
        if (!Available()) return;
        const std::uint8_t code = KeyCode(AKeysym);
        Fake(KeyPress, code);
        FHeld.push_back(code);
        xcb_flush(FConnection);
#else
        (void)AKeysym;
#endif
    }
    // A key held by Hold() let go, and handled.
    void Release(std::uint32_t AKeysym)
    {
#ifdef ORVIK_HAVE_XCB
        if (!Available()) return;
        const std::uint8_t code = KeyCode(AKeysym);
        Fake(KeyRelease, code);
        FHeld.erase(std::remove(FHeld.begin(), FHeld.end(), code), FHeld.end());
        xcb_flush(FConnection);
        Arrive();
#else
        (void)AKeysym;
#endif
    }

    // A left click at the point of the widget (its centre by default), and handled.
    void Click(QWidget& AWidget, QPoint APoint = QPoint(-1, -1))
    {
        SendClick(AWidget, APoint);
#ifdef ORVIK_HAVE_XCB
        if (Available()) Arrive();
#endif
    }
    // The same on its way only.
    void SendClick(QWidget& AWidget, QPoint APoint = QPoint(-1, -1))
    {
#ifdef ORVIK_HAVE_XCB
        if (!Available()) return;
        const QPoint local = APoint.x() < 0 ? AWidget.rect().center() : APoint;
        const QPoint global = AWidget.mapToGlobal(local) * AWidget.devicePixelRatioF();
        Fake(MotionNotify, 0, static_cast<std::int16_t>(global.x()), static_cast<std::int16_t>(global.y()));
        Fake(ButtonPress, 1);
        Fake(ButtonRelease, 1);
        xcb_flush(FConnection);
#else
        (void)AWidget;
        (void)APoint;
#endif
    }

    // The left button pressed at the point of the widget and kept down, and handled: the start of
    // a drag that MoveTo() goes on with.
    void PressAt(QWidget& AWidget, QPoint APoint)
    {
#ifdef ORVIK_HAVE_XCB
        if (!Available()) return;
        MovePointer(AWidget, APoint);
        Fake(ButtonPress, 1);
        FButtonHeld = true;
        xcb_flush(FConnection);
        Arrive();
#else
        (void)AWidget;
        (void)APoint;
#endif
    }
    // The pointer moved to the point of the widget, with whatever button is down, and handled.
    void MoveTo(QWidget& AWidget, QPoint APoint)
    {
#ifdef ORVIK_HAVE_XCB
        if (!Available()) return;
        MovePointer(AWidget, APoint);
        xcb_flush(FConnection);
        Arrive();
#else
        (void)AWidget;
        (void)APoint;
#endif
    }

    // A left click at a pixel of the screen as the server counts them (device pixels), handled.
    void ClickAtScreenPixel(QPoint APixel)
    {
#ifdef ORVIK_HAVE_XCB
        if (!Available()) return;
        Fake(MotionNotify, 0, static_cast<std::int16_t>(APixel.x()), static_cast<std::int16_t>(APixel.y()));
        Fake(ButtonPress, 1);
        Fake(ButtonRelease, 1);
        xcb_flush(FConnection);
        Arrive();
#else
        (void)APixel;
#endif
    }
    // The wheel turned ANotches at a pixel of the screen, towards the screen's top for a positive
    // count, and handled.
    void WheelAtScreenPixel(QPoint APixel, int ANotches)
    {
#ifdef ORVIK_HAVE_XCB
        if (!Available()) return;
        Fake(MotionNotify, 0, static_cast<std::int16_t>(APixel.x()), static_cast<std::int16_t>(APixel.y()));
        // The server gives the wheel the buttons 4 (up) and 5 (down).
        const std::uint8_t button = ANotches > 0 ? 4 : 5;
        for (int notch = 0; notch < std::abs(ANotches); ++notch) {
            Fake(ButtonPress, button);
            Fake(ButtonRelease, button);
        }
        xcb_flush(FConnection);
        Arrive();
#else
        (void)APixel;
        (void)ANotches;
#endif
    }

    // The left button pressed at one point of the screen (global, in the window's own pixels), the
    // pointer moved in steps to another and released there, as a person drags a window by its
    // frame's title; handled.
    void Drag(const QWidget& AWindow, QPoint AFrom, QPoint ATo)
    {
#ifdef ORVIK_HAVE_XCB
        if (!Available()) return;
        const qreal ratio = AWindow.devicePixelRatioF();
        const auto moveTo = [this, ratio](QPoint APoint) {
            const QPoint device = APoint * ratio;
            Fake(MotionNotify, 0, static_cast<std::int16_t>(device.x()), static_cast<std::int16_t>(device.y()));
            xcb_flush(FConnection);
            // The window manager follows the pointer as it comes.
            QTest::qWait(20);
        };
        moveTo(AFrom);
        Fake(ButtonPress, 1);
        constexpr int Steps = 8;
        for (int step = 1; step <= Steps; ++step) moveTo(AFrom + (ATo - AFrom) * step / Steps);
        Fake(ButtonRelease, 1);
        xcb_flush(FConnection);
        Arrive();
#else
        (void)AWindow;
        (void)AFrom;
        (void)ATo;
#endif
    }

private:
#ifdef ORVIK_HAVE_XCB
    static constexpr std::uint8_t KeyPress = 2;
    static constexpr std::uint8_t KeyRelease = 3;
    static constexpr std::uint8_t ButtonPress = 4;
    static constexpr std::uint8_t ButtonRelease = 5;
    static constexpr std::uint8_t MotionNotify = 6;

    static xcb_extension_t& Extension()
    {
        static xcb_extension_t extension{"XTEST", 0};
        return extension;
    }

    // The request FakeInput as the extension defines it.
    struct TFakeInput {
        std::uint8_t MajorOpcode;
        std::uint8_t MinorOpcode;
        std::uint16_t Length;
        std::uint8_t Type;
        std::uint8_t Detail;
        std::uint8_t Pad0[2];
        std::uint32_t Time;
        xcb_window_t Root;
        std::uint8_t Pad1[8];
        std::int16_t RootX;
        std::int16_t RootY;
        std::uint8_t Pad2[7];
        std::uint8_t DeviceId;
    };
    static_assert(sizeof(TFakeInput) == 36);

    void Fake(std::uint8_t AType, std::uint8_t ADetail, std::int16_t AX = 0, std::int16_t AY = 0)
    {
        TFakeInput request{};
        request.Type = AType;
        request.Detail = ADetail;
        request.Time = XCB_CURRENT_TIME;
        request.Root = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
        request.RootX = AX;
        request.RootY = AY;
        // libxcb fills in the opcodes and the length, and uses the two parts before the request.
        iovec parts[4]{};
        parts[2].iov_base = &request;
        parts[2].iov_len = sizeof(request);
        const xcb_protocol_request_t protocol{1, &Extension(), 2, 1};
        xcb_send_request(FConnection, 0, parts + 2, &protocol);
    }

    void MovePointer(QWidget& AWidget, QPoint APoint)
    {
        const QPoint global = AWidget.mapToGlobal(APoint) * AWidget.devicePixelRatioF();
        Fake(MotionNotify, 0, static_cast<std::int16_t>(global.x()), static_cast<std::int16_t>(global.y()));
    }

    // The first key code that gives the keysym without Shift.
    std::uint8_t KeyCode(std::uint32_t AKeysym) const
    {
        const xcb_setup_t* setup = xcb_get_setup(FConnection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            FConnection, xcb_get_keyboard_mapping(FConnection, setup->min_keycode, static_cast<std::uint8_t>(count)),
            nullptr);
        if (mapping == nullptr) return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
        std::uint8_t found = 0;
        for (int code = 0; code < count && found == 0; ++code)
            if (syms[code * mapping->keysyms_per_keycode] == AKeysym)
                found = static_cast<std::uint8_t>(setup->min_keycode + code);
        std::free(mapping);
        return found;
    }

    // The server's events are in and handled: a round trip, then the program's queue run dry.
    void Arrive()
    {
        std::free(xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr));
        QTest::qWait(100);
    }

    xcb_connection_t* FConnection = nullptr;
    std::vector<std::uint8_t> FHeld;
    bool FButtonHeld = false;
#endif
};

} // namespace orvik::test
