// A work window stays where the person left it: moved partly off the screen by its frame, it is not
// moved back by what the program then refreshes in it; only its next show fits it to the screen.
// The window is dragged by hand through the server, so these cases need a window manager; they
// run on a screen short enough that the window has no place beside the canvas (CMakeLists.txt).
#include "ProgramFixture.h"

#include "support/ServerInput.h"

#include <QScreen>
#include <QTest>

namespace orvik::program_persons_place_tests {
namespace {

using test::Describe;

class ProgramPersonsPlaceTest : public test::TProgramFixture {};

// The character-set preview (F8) dragged half below the screen's bottom edge stays there through
// strokes on the canvas; closed and opened again by F8 it is back on the screen.
TEST_F(ProgramPersonsPlaceTest, TheCharacterSetPreviewStaysWhereItWasDragged)
{
    test::TServerInput input;
    if (!input.Available() || !test::WindowManagerRuns())
        GTEST_SKIP() << "a window dragged by its frame's title";
    UseSettings("[Settings]\nvcl_style=system\n");
    StartProgram();
    NewCharacterPicture();
    Press(Qt::Key_F8);
    QWidget* preview = FormOf(TWorkWindowId::wwCharacterPreview);
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
    const QRect area = preview->screen()->availableGeometry();
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->frameGeometry().contains(preview->geometry()) &&
                                             preview->frameGeometry() != preview->geometry(); }, 3000))
        << "framed by the window manager";
    ASSERT_TRUE(QTest::qWaitFor([&] { return area.contains(preview->frameGeometry()); }, 3000));

    // Its title held and moved down until half of it lies below the screen.
    const QRect frame = preview->frameGeometry();
    const QPoint title(frame.center().x(), (frame.top() + preview->geometry().top()) / 2);
    const int down = area.bottom() - frame.top() - frame.height() / 2;
    input.Drag(*preview, title, title + QPoint(0, down));
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->frameGeometry().bottom() > area.bottom() + frame.height() / 4; }, 3000))
        << "dragged to " << Describe(preview->frameGeometry()) << " on " << Describe(area);
    const QRect left = preview->frameGeometry();

    // Dots drawn on the canvas with the point tool, as strokes of the person's.
    ClickCanvas(2, 2);
    ClickCanvas(6, 10);
    QTest::qWait(150);
    EXPECT_EQ(preview->frameGeometry(), left);

    Press(Qt::Key_F8);
    ASSERT_FALSE(preview->isVisible());
    Press(Qt::Key_F8);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
    EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(preview->frameGeometry()); }, 3000))
        << Describe(preview->frameGeometry()) << " on " << Describe(area);
    StopProgram();
}

} // namespace
} // namespace orvik::program_persons_place_tests
