// Where the started program first puts its work windows over the main window.
#include "ProgramFixture.h"

#include <QScreen>
#include <QTest>

#include <string>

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

// Moved and resized, the thumbnail (F9) comes back where and as large as it was left, after a
// restart too, in either style.
TEST_F(ProgramWindowPlaceTest, TheThumbnailComesBackWhereAndAsLargeAsItWasLeft)
{
    for (const char* style : {"system", "Atari ST GEM"}) {
        SCOPED_TRACE(style);
        UseSettings(std::string("[Settings]\nvcl_style=") + style + "\n");
        StartProgram();
        const auto thumbnail = [this] { return FormOf(TWorkWindowId::wwThumbnail); };
        Press(Qt::Key_F9);
        ASSERT_NE(thumbnail(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(thumbnail()));
        // A place and a size of the person's own, away from where the program puts it first.
        const QRect area = thumbnail()->screen()->availableGeometry();
        const QPoint place = area.topLeft() + QPoint(99, area.height() / 2);
        const QSize size = thumbnail()->size() + QSize(40, 30);
        thumbnail()->move(place);
        thumbnail()->resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return thumbnail()->pos() == place && thumbnail()->size() == size; }, 3000));
        StopProgram();

        StartProgram();
        Activate(Form);
        Press(Qt::Key_F9);
        ASSERT_NE(thumbnail(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(thumbnail()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return thumbnail()->pos() == place && thumbnail()->size() == size; }, 3000))
            << "at " << thumbnail()->x() << "," << thumbnail()->y() << ", " << thumbnail()->width() << " x "
            << thumbnail()->height();
        StopProgram();
    }
}

} // namespace
} // namespace orvik::program_window_place_tests
