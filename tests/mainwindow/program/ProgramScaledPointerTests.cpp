// Clicks by hand on the canvas of a scaled screen (the X-server runs, also at scale 2): the pixel
// drawn under the pointer is the one painted and the one the status line names.
#include "ProgramFixture.h"

#include "canvas/MainCanvasController.h"
#include "model/PixelImage.h"
#include "support/ServerInput.h"

#include <QScreen>
#include <QTest>
#include <QScrollArea>

#include <string>

namespace orvik {
namespace {

class ProgramScaledPointerTest : public test::TProgramFixture {
protected:
    // What the screen shows at a device pixel (a part of the screen is asked for in points).
    QRgb ScreenAt(QPoint APixel) const
    {
        // The pixels the window painted last are on the screen once the server has them.
        QTest::qWait(50);
        return Form->screen()->grabWindow(0).toImage().pixel(APixel);
    }
    // The only picture pixel of colour 3, or (-1, -1).
    QPoint PaintedPixel() const
    {
        const TPixelImage& image = Form->Session().Image();
        QPoint found(-1, -1);
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x)
                if (image.GetPixel(x, y) == 3) {
                    if (found.x() >= 0) return {-1, -1};
                    found = {x, y};
                }
        return found;
    }
    void ClearPicture()
    {
        Form->Session().Image().Clear(0);
        Form->MainCanvas().ClearKeyboardCursor();
        Form->UiControls().PaintBox->repaint();
    }
    // A new picture with the point tool in colour 3.
    void StartPointTool(std::string_view ASettings)
    {
        UseSettings(ASettings);
        StartProgram();
        Answer = [](QWidget& AWindow) {
            QTest::mouseClick(AWindow.findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
        };
        Form->ExecuteNew();
        Answer = {};
        Press(Qt::Key_P);
        Press(Qt::Key_3);
        ASSERT_EQ(Form->QueryDrawTool(), TDrawTool::dtPoint);
        ASSERT_EQ(Form->Session().ActiveSlot(), 3);
    }
    // The window's place on the screen unchanged for a while.
    void WaitForSettledPlace()
    {
        QRect last = Form->frameGeometry();
        for (int round = 0; round < 40; ++round) {
            QTest::qWait(100);
            const QRect now = Form->frameGeometry();
            if (now == last && round >= 2) return;
            last = now;
        }
    }
    // The pixel the pointer's click painted and the status line names it.
    QPoint ClickAt(test::TServerInput& AInput, QPoint APixel)
    {
        WaitForGuard();
        ClearPicture();
        AInput.ClickAtScreenPixel(APixel);
        const QPoint painted = PaintedPixel();
        if (painted.x() < 0) {
            ADD_FAILURE() << "not one pixel painted";
            return painted;
        }
        const std::string named = "Kursor: " + std::to_string(painted.x()) + "," + std::to_string(painted.y());
        EXPECT_NE(Form->StatusText().find(named), std::string::npos) << Form->StatusText();
        // The cursor's frame around the pixel would hide it.
        Form->MainCanvas().ClearKeyboardCursor();
        Form->UiControls().PaintBox->repaint();
        return painted;
    }
};

TEST_F(ProgramScaledPointerTest, AClickPaintsThePixelUnderThePointerAndTheStatusNamesIt)
{
    test::TServerInput input;
    if (!input.Available()) GTEST_SKIP() << "clicks through an X server";
    // The grid's lines lie over the pixels' edges: without them the screen shows the pixels alone.
    StartPointTool("[Settings]\npixel_grid_visible=0\n");

    QWidget* canvas = Form->UiControls().PaintBox;
    const qreal ratio = canvas->devicePixelRatioF();
    const QWidget* view = Form->UiControls().ScrollBox->viewport();
    // A window manager places the window after it is shown; until the program hears where, the
    // window's idea of its place (and so of the middle of the canvas) is the old one.
    WaitForSettledPlace();
    const QPoint middle = view->mapToGlobal(view->rect().center()) * ratio;
    int lineHeight = Form->ViewportCoordinator().PixelScreenHeight();
    // From the first zoom one notch of the wheel out, then as far as a line two device pixels tall
    // (the points of a line at scale 2 are four and two device pixels there).
    for (int notch = 0; notch < 2; ++notch) {
        input.WheelAtScreenPixel(middle, -1);
        const int before = lineHeight;
        // The notch passes the X server and the window manager: on a busy machine it may come
        // later than a round trip and a short wait.
        static_cast<void>(
            QTest::qWaitFor([&] { return Form->ViewportCoordinator().PixelScreenHeight() < before; }, 5000));
        lineHeight = Form->ViewportCoordinator().PixelScreenHeight();
        ASSERT_LT(lineHeight, before) << "the wheel zooms out";
        SCOPED_TRACE("a line " + std::to_string(lineHeight * ratio) + " device pixels tall");
        // Consecutive device pixels down and across from a pixel's corner: a line's last one among them.
        const QPoint corner = canvas->mapToGlobal(CanvasPoint(20, 20)) * ratio;
        for (const QPoint step : {QPoint(0, 1), QPoint(1, 0)})
            for (int i = 0; i < 6; ++i) {
                const QPoint at = corner + step * i;
                SCOPED_TRACE("device pixel " + std::to_string(at.x()) + "," + std::to_string(at.y()));
                WaitForGuard();
                ClearPicture();
                const QRgb before = ScreenAt(at);
                const QPoint painted = ClickAt(input, at);
                ASSERT_GE(painted.x(), 0);
                EXPECT_NE(ScreenAt(at), before) << "pixel " << painted.x() << "," << painted.y()
                                                << " is painted beside the pointer";
            }
    }
    StopProgram();
}

// With the pixel grid on (zoom 4: a pixel 8 x 4 points), a line is drawn on the first points of the
// pixel after it: a click on any device pixel of the line paints that pixel and the status names it,
// and a click on the device pixel before the line paints the pixel before. Across a column line and
// down a row line; which pixel was painted shows in the middle of each pixel, clear of the lines.
TEST_F(ProgramScaledPointerTest, AClickOnAGridLinePaintsThePixelTheLineIsDrawnOn)
{
    test::TServerInput input;
    if (!input.Available()) GTEST_SKIP() << "clicks through an X server";
    StartPointTool("[Settings]\npixel_grid_visible=1\npixel_grid_color=$D0D0D0\n");
    ASSERT_EQ(Form->ViewportCoordinator().PixelScreenWidth(), 8);
    ASSERT_EQ(Form->ViewportCoordinator().PixelScreenHeight(), 4);
    QWidget* canvas = Form->UiControls().PaintBox;
    const qreal ratio = canvas->devicePixelRatioF();
    const QRgb grid = qRgb(0xD0, 0xD0, 0xD0);
    const QPoint corner = canvas->mapToGlobal(CanvasPoint(20, 20)) * ratio;
    for (const QPoint step : {QPoint(1, 0), QPoint(0, 1)}) {
        SCOPED_TRACE(step.x() != 0 ? "a column line" : "a row line");
        // Clear of the other lines: half a pixel along the other axis.
        const QPoint across(static_cast<int>(step.y() * 8 * ratio / 2), static_cast<int>(step.x() * 4 * ratio / 2));
        const int half = static_cast<int>((step.x() != 0 ? 8 : 4) * ratio / 2);
        // The line near the corner, as the screen shows it: its first and last device pixel.
        ClearPicture();
        const QImage shown = Form->screen()->grabWindow(0).toImage();
        int first = 0;
        while (first < 8 && (shown.pixel(corner + across + step * (first - 4)) & 0xFFFFFF) != (grid & 0xFFFFFF)) ++first;
        ASSERT_LT(first, 8) << "no line near the pixel's corner";
        const QPoint line = corner + across + step * (first - 4);
        int width = 1;
        while ((shown.pixel(line + step * width) & 0xFFFFFF) == (grid & 0xFFFFFF)) ++width;
        ASSERT_LE(width, 2);
        const QPoint before = line - step * half, after = line + step * (width + half);
        const QRgb black = ScreenAt(after);
        ASSERT_EQ(ScreenAt(before), black);
        for (int i = -1; i < width; ++i) {
            const QPoint at = line + step * i;
            SCOPED_TRACE("device pixel " + std::to_string(at.x()) + "," + std::to_string(at.y()));
            const QPoint painted = ClickAt(input, at);
            ASSERT_GE(painted.x(), 0);
            const bool lineClicked = i >= 0;
            EXPECT_EQ(ScreenAt(after) != black, lineClicked) << "the pixel after the line";
            EXPECT_EQ(ScreenAt(before) != black, !lineClicked) << "the pixel before the line";
        }
    }
    StopProgram();
}

} // namespace
} // namespace orvik
