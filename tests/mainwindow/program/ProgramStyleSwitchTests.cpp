// A style chosen in the settings window re-frames the windows already open at once, both ways: the
// GEM title bar of the program's own in the retro look, the window manager's frame in the other.
#include "ProgramFixture.h"

#include "platform/qt/ServerWindowPlace.h"
#include "shell/RetroLook.h"
#include "shell/ui/TitleBarButtons.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <optional>
#include <string>
#include <string_view>

namespace orvik::program_style_switch_tests {
namespace {

class ProgramStyleSwitchTest : public test::TProgramFixture {
protected:
    // Set by tests/support/on-x-server.sh when it started a window manager.
    const bool Managed = test::WindowManagerRuns();
};

TEST_F(ProgramStyleSwitchTest, OpenWindowsTakeTheNewStylesFrameBothWays)
{
    UseSettings("[Settings]\nvcl_style=Atari ST GEM\n");
    StartProgram();
    ShowWorkWindow(TWorkWindowId::wwScreenPreview);
    QWidget* work = Form->WindowCoordinator().GetWindow(TWorkWindowId::wwScreenPreview).Form;
    ASSERT_NE(work, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(work));
    for (const std::string_view style : {SystemStyleName, RetroStyleName}) {
        SCOPED_TRACE(std::string(style));
        const bool retro = style == RetroStyleName;
        ChooseStyle(style);
        for (QWidget* window : {static_cast<QWidget*>(Form), work}) {
            SCOPED_TRACE(window->objectName().toStdString());
            EXPECT_EQ(window->windowFlags().testFlag(Qt::FramelessWindowHint), retro);
            const TAppTextTitleButtonBinding* binding = FindTitleButtonBinding(window);
            ASSERT_NE(binding, nullptr);
            EXPECT_EQ(binding->GemTitleBar(), retro);
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        // Under a window manager the system style's windows get its frame, the GEM ones none (as the
        // window manager tells it: Qt keeps the frame it saw first).
        if (!Managed) continue;
        for (QWidget* window : {static_cast<QWidget*>(Form), work}) {
            SCOPED_TRACE(window->objectName().toStdString());
            const auto framed = [window] {
                const std::optional<QMargins> frame = ServerWindowFrame(*window);
                return frame.has_value() && !frame->isNull();
            };
            EXPECT_TRUE(QTest::qWaitFor([&] { return framed() == !retro; }, 2000))
                << (retro ? "a frame around the GEM title bar" : "no frame in the system style");
        }
    }
    StopProgram();
}

// The frame is where the person put it, whichever style the round trip goes through.
TEST_F(ProgramStyleSwitchTest, TheMainWindowKeepsItsPlaceThroughAStyleRoundTrip)
{
    if (!Managed) GTEST_SKIP() << "without a window manager no frame comes or goes";
    const std::string_view trips[][2] = {{SystemStyleName, RetroStyleName}, {RetroStyleName, SystemStyleName}};
    for (const auto& trip : trips) {
        SCOPED_TRACE(std::string(trip[0]) + " -> " + std::string(trip[1]) + " -> " + std::string(trip[0]));
        UseSettings("[Settings]\nvcl_style=" + std::string(trip[0]) + "\n");
        StartProgram();
        // Framed by the window manager (the system style) or not (the retro one), and still.
        const bool framed = trip[0] == SystemStyleName;
        std::optional<QPoint> before, last;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                before = ServerFramePosition(*Form);
                const bool still = before.has_value() && before == last;
                last = before;
                return still && !ServerWindowFrame(*Form).value_or(QMargins()).isNull() == framed;
            },
            3000));
        ChooseStyle(trip[1]);
        ChooseStyle(trip[0]);
        std::optional<QPoint> after;
        // What the wait came to is checked below, with the place it ended at.
        static_cast<void>(QTest::qWaitFor([&] { return (after = ServerFramePosition(*Form)) == before; }, 2000));
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(*after, *before) << after->x() << "," << after->y() << " instead of " << before->x() << ","
                                   << before->y();
        StopProgram();
    }
}

} // namespace
} // namespace orvik::program_style_switch_tests
