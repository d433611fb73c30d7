// Minimising a work window where a window manager does it: openbox minimises a tool window together
// with the main window it belongs to, and brings them back together, drawing them on their way.
#include "ProgramFixture.h"

#include "platform/qt/ServerWindowPlace.h"
#include "platform/qt/X11Connection.h"

#include <QScreen>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <optional>

#include <gtest/gtest.h>

#ifdef ORVIK_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace orvik::program_minimise_tests {
namespace {

using test::Describe;

class ProgramMinimiseTest : public test::TProgramFixture {
protected:
    // What the window manager's minimise button of the window does: the ICCCM request to iconify it.
    static void MinimiseByWindowManager(const QWidget& AWindow) { AskWindowManager(AWindow, "WM_CHANGE_STATE", 3); }
    // What a window switcher or a task bar does to bring the window back: the request to activate it
    // (2: on a person's behalf).
    static void AskToActivate(const QWidget& AWindow) { AskWindowManager(AWindow, "_NET_ACTIVE_WINDOW", 2); }

private:
    static void AskWindowManager(const QWidget& AWindow, const char* AMessage, std::uint32_t AValue)
    {
#ifdef ORVIK_HAVE_XCB
        xcb_connection_t* connection = X11Connection();
        if (connection == nullptr) return;
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(AMessage)), AMessage), nullptr);
        if (atom == nullptr) return;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = static_cast<xcb_window_t>(AWindow.winId());
        message.type = atom->atom;
        message.data.data32[0] = AValue;
        std::free(atom);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection);
#else
        (void)AWindow;
        (void)AMessage;
        (void)AValue;
#endif
    }
};

// The tile preview minimised takes the main window along; brought back as Alt+Tab or a task bar
// does it, the program comes back whole: the main window where it was (not where the window manager
// drew it on its way back), on the screen, and the tile preview where it was.
TEST_F(ProgramMinimiseTest, AfterAToolWindowsMinimiseTheProgramComesBackWhereItWas)
{
    if (!test::WindowManagerRuns()) GTEST_SKIP() << "minimising is the window manager's";
    UseSettings("[Settings]\nvcl_style=system\n");
    StartProgram();
    ShowWorkWindow(TWorkWindowId::wwTilePreview);
    QWidget* tool = FormOf(TWorkWindowId::wwTilePreview);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tool));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ServerWindowFrame(*tool).value_or(QMargins()) != QMargins(); }, 3000));
    const QPoint mainPlace = Form->pos(), toolPlace = tool->pos();

    MinimiseByWindowManager(*tool);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (tool->windowState() & Qt::WindowMinimized) != 0; }, 3000));
    // Gone from the screen (openbox takes the main window along), a moment later.
    QTest::qWait(1000);
    AskToActivate(*Form);
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == Form; }, 3000));
    EXPECT_FALSE(Form->windowState() & Qt::WindowMinimized);
    // The window manager's answer to whatever the program asked on the way.
    QTest::qWait(500);
    EXPECT_EQ(ServerWindowPosition(*Form), std::optional<QPoint>(Form->geometry().topLeft()))
        << "Qt believes the main window at " << Describe(Form->geometry());
    EXPECT_EQ(Form->pos(), mainPlace) << "the main window at " << Describe(Form->frameGeometry());
    EXPECT_TRUE(Form->screen()->availableGeometry().contains(Form->frameGeometry()))
        << "the main window at " << Describe(Form->frameGeometry());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool->isVisible() && !(tool->windowState() & Qt::WindowMinimized); }, 3000));
    EXPECT_EQ(tool->pos(), toolPlace);
    StopProgram();
}

} // namespace
} // namespace orvik::program_minimise_tests
