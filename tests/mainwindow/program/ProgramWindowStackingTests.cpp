// Where the windows stand on the X server: a style switch leaves the work windows above the main
// window, F9 brings a covered thumbnail to the front instead of hiding it, and popups come without
// a window manager's frame. Offscreen there is no server to ask.
#include "ProgramFixture.h"

#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "platform/qt/PopupForm.h"
#include "platform/qt/ServerWindowPlace.h"
#include "shell/RetroLook.h"
#include "shell/ui/MainWindowCoordinator.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <optional>
#include <string>
#include <string_view>

namespace orvik::program_window_stacking_tests {
namespace {

class ProgramWindowStackingTest : public test::TProgramFixture {
protected:
    // Set by tests/support/on-x-server.sh when it started a window manager.
    const bool Managed = test::WindowManagerRuns();

    // The window manager's answers to what the program asked of it are in by then.
    static void Settle() { QTest::qWait(300); }
};

// The thumbnail and the DLI window stay above the main window through both switches.
TEST_F(ProgramWindowStackingTest, AStyleSwitchKeepsTheWorkWindowsAboveTheMainWindow)
{
    UseSettings("[Settings]\nvcl_style=" + std::string(RetroStyleName) + "\n");
    StartProgram();
    if (!ServerStackingIndex(*Form)) {
        StopProgram();
        GTEST_SKIP() << "no X server to ask";
    }
    const TWorkWindowId open[] = {TWorkWindowId::wwThumbnail, TWorkWindowId::wwDliColors};
    for (const TWorkWindowId id : open) {
        ShowWorkWindow(id);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FormOf(id)));
    }
    for (const std::string_view style : {SystemStyleName, RetroStyleName}) {
        SCOPED_TRACE(std::string(style));
        ChooseStyle(style);
        Settle();
        const std::optional<int> main = ServerStackingIndex(*Form);
        ASSERT_TRUE(main.has_value());
        for (const TWorkWindowId id : open) {
            SCOPED_TRACE(WorkWindowStorageName(id));
            ASSERT_TRUE(FormOf(id)->isVisible());
            const std::optional<int> level = ServerStackingIndex(*FormOf(id));
            ASSERT_TRUE(level.has_value());
            EXPECT_GT(*level, *main);
        }
    }
    StopProgram();
}

// F9 on a thumbnail that another window covers brings it to the front; on one in sight it hides it.
TEST_F(ProgramWindowStackingTest, F9BringsACoveredThumbnailToTheFront)
{
    StartProgram();
    if (!ServerStackingIndex(*Form)) {
        StopProgram();
        GTEST_SKIP() << "no X server to ask";
    }
    Click(Form->UiShell().GetButton(TIconButtonId::ibThumbnail));
    QWidget* thumbnail = FormOf(TWorkWindowId::wwThumbnail);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(thumbnail));
    Settle();
    // Under the main window as far as the server goes; a window manager may keep it above.
    thumbnail->lower();
    Form->raise();
    Settle();
    if (ServerWindowCovered(*thumbnail)) {
        Click(Form->UiShell().GetButton(TIconButtonId::ibThumbnail));
        Settle();
        EXPECT_TRUE(thumbnail->isVisible());
        EXPECT_FALSE(ServerWindowCovered(*thumbnail));
    } else {
        EXPECT_TRUE(Managed) << "without a window manager nothing keeps the thumbnail above";
    }
    Click(Form->UiShell().GetButton(TIconButtonId::ibThumbnail));
    EXPECT_FALSE(thumbnail->isVisible());
    StopProgram();
}

// In the system style too, the tool bar's Zoom popup comes without a frame of the window manager.
TEST_F(ProgramWindowStackingTest, ThePopupsComeWithoutAFrame)
{
    if (!Managed) GTEST_SKIP() << "frames come from a window manager";
    for (const std::string_view style : {SystemStyleName, RetroStyleName}) {
        SCOPED_TRACE(std::string(style));
        UseSettings("[Settings]\nvcl_style=" + std::string(style) + "\n");
        StartProgram();
        std::optional<QMargins> frame;
        bool shown = false;
        Answer = [&](QWidget& AWindow) {
            auto* popup = qobject_cast<TRetroPopupForm*>(&AWindow);
            ASSERT_NE(popup, nullptr) << AWindow.objectName().toStdString();
            shown = true;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(popup));
            Settle();
            frame = ServerWindowFrame(*popup);
            popup->SetModalResult(mrCancel);
        };
        // A right click on the Zoom button opens its options.
        Click(Form->UiShell().GetButton(TIconButtonId::ibZoom), Qt::RightButton);
        Answer = {};
        ASSERT_TRUE(shown);
        EXPECT_TRUE(!frame.has_value() || frame->isNull())
            << frame->left() << "," << frame->top() << "," << frame->right() << "," << frame->bottom();
        StopProgram();
    }
}

} // namespace
} // namespace orvik::program_window_stacking_tests
