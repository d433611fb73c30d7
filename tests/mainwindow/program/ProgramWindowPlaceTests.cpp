// Where the started program first puts its work windows over the main window.
#include "ProgramFixture.h"

#include <QTest>

#include <gtest/gtest.h>

namespace orvik::program_window_place_tests {
namespace {

class ProgramWindowPlaceTest : public test::TProgramFixture {};

// At its first place the DLI registers window stands over the work area of the main window at its
// own size: nothing of the bottom bar (the colours, the P/M buttons up to "Solo", the status bar)
// lies under it, and it starts no higher than the main window.
TEST_F(ProgramWindowPlaceTest, TheDliWindowAtItsFirstPlaceCoversNothingOfTheBottomBar)
{
    StartProgram();
    Click(Form->UiShell().GetButton(TIconButtonId::ibDliColors));
    auto* window = Form->findChild<QWidget*>(QStringLiteral("DliRegistersWindow"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QWidget* bar = Form->UiControls().BottomPanel;
    const QRect barOnScreen(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    const QRect frame = window->frameGeometry();
    EXPECT_FALSE(frame.intersects(barOnScreen))
        << "the window ends at " << frame.bottom() << ", the bar starts at " << barOnScreen.top();
    EXPECT_GE(frame.top(), Form->frameGeometry().top());
}

} // namespace
} // namespace orvik::program_window_place_tests
