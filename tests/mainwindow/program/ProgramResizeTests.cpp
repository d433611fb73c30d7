// In the retro look windows have no frame of the system's; their own edges and corners resize
// them with the mouse, showing the resize cursors, never below their minimum size.
#include "ProgramFixture.h"

#include "shell/ui/MainWindowCoordinator.h"

#include <QCursor>
#include <QTest>

#include <string>

namespace orvik::program_resize_tests {
namespace {

class ProgramResizeTest : public test::TProgramFixture {
protected:
    void SetUp() override
    {
        UseSettings("[Settings]\nvcl_style=Atari ST GEM\n");
        StartProgram();
    }
    void TearDown() override { StopProgram(); }

    QWidget* ShowFloatingScreenPreview()
    {
        ShowWorkWindow(TWorkWindowId::wwScreenPreview);
        QWidget* window = Form->WindowCoordinator().GetWindow(TWorkWindowId::wwScreenPreview).Form;
        if (window != nullptr) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        return window;
    }

    // A press on what lies at the window's edge or corner, a drag by ADelta and the release.
    static void DragBorder(QWidget& AWindow, QPoint AAt, QPoint ADelta)
    {
        QWidget* under = AWindow.childAt(AAt);
        ASSERT_NE(under, nullptr);
        // Not the grip's own top-left pixel: the test library takes (0, 0) for its centre.
        ASSERT_NE(under->mapFrom(&AWindow, AAt), QPoint(0, 0));
        const QPoint start = AWindow.mapToGlobal(AAt);
        QTest::mousePress(under, Qt::LeftButton, Qt::NoModifier, under->mapFromGlobal(start));
        for (const QPoint& step : {ADelta / 2, ADelta})
            QTest::mouseMove(under, under->mapFromGlobal(start + step));
        QTest::mouseRelease(under, Qt::LeftButton, Qt::NoModifier, under->mapFromGlobal(start + ADelta));
    }

    static bool GeometryBecomes(QWidget& AWindow, const QRect& AGeometry)
    {
        return QTest::qWaitFor([&] { return AWindow.geometry() == AGeometry; }, 2000);
    }

    // The cursor shown over each corner and the middle of each side, then drags from the
    // bottom-right and the top-left corner, and one past the minimum size.
    static void CheckBorder(QWidget& AWindow)
    {
        ASSERT_TRUE(AWindow.windowFlags().testFlag(Qt::FramelessWindowHint)) << "no frame of the system's";
        const int r = AWindow.width() - 1, b = AWindow.height() - 1;
        struct Spot {
            QPoint At;
            Qt::CursorShape Cursor;
        };
        const Spot spots[] = {
            {{0, 0}, Qt::SizeFDiagCursor},      {{r, b}, Qt::SizeFDiagCursor},     {{r, 0}, Qt::SizeBDiagCursor},
            {{0, b}, Qt::SizeBDiagCursor},      {{r / 2, 0}, Qt::SizeVerCursor},   {{r / 2, b}, Qt::SizeVerCursor},
            {{0, b / 2}, Qt::SizeHorCursor},    {{r, b / 2}, Qt::SizeHorCursor},
        };
        for (const Spot& spot : spots) {
            QWidget* under = AWindow.childAt(spot.At);
            ASSERT_NE(under, nullptr) << spot.At.x() << "," << spot.At.y();
            EXPECT_EQ(under->cursor().shape(), spot.Cursor) << spot.At.x() << "," << spot.At.y();
        }

        // A window manager takes the drag over from the program and follows the real pointer,
        // which these events do not move (set by tests/support/on-x-server.sh).
        if (test::WindowManagerRuns()) return;
        const QRect before = AWindow.geometry();
        DragBorder(AWindow, QPoint(r, b), QPoint(60, 40));
        EXPECT_TRUE(GeometryBecomes(AWindow, QRect(before.topLeft(), before.size() + QSize(60, 40))))
            << "bottom-right: " << AWindow.width() << " x " << AWindow.height();

        const QRect grown = AWindow.geometry();
        DragBorder(AWindow, QPoint(1, 1), QPoint(-30, -20));
        EXPECT_TRUE(GeometryBecomes(AWindow, grown.adjusted(-30, -20, 0, 0)))
            << "top-left: " << AWindow.x() << "," << AWindow.y() << " " << AWindow.width() << " x " << AWindow.height();

        const QSize minimum = AWindow.minimumSize();
        ASSERT_GT(minimum.width(), 100);
        ASSERT_GT(minimum.height(), 100);
        const QRect large = AWindow.geometry();
        DragBorder(AWindow, QPoint(AWindow.width() - 1, AWindow.height() - 1), QPoint(-3000, -3000));
        EXPECT_TRUE(GeometryBecomes(AWindow, QRect(large.topLeft(), minimum)))
            << "past the minimum: " << AWindow.width() << " x " << AWindow.height();
    }
};

TEST_F(ProgramResizeTest, TheMainWindowIsResizedByItsEdgesAndCorners)
{
    CheckBorder(*Form);
}

// Docked and floating again first: its content came back into the window meanwhile.
TEST_F(ProgramResizeTest, AFloatingWorkWindowIsResizedByItsEdgesAndCorners)
{
    QWidget* window = ShowFloatingScreenPreview();
    ASSERT_NE(window, nullptr);
    TMainWindowCoordinator& windows = Form->WindowCoordinator();
    for (TWorkspaceDockAction action : {TWorkspaceDockAction::wdaRight, TWorkspaceDockAction::wdaFloat})
        ASSERT_TRUE(windows.ExecuteDockAction(TWorkWindowId::wwScreenPreview, action));
    ASSERT_TRUE(window->isVisible());
    CheckBorder(*window);
}

} // namespace
} // namespace orvik::program_resize_tests
