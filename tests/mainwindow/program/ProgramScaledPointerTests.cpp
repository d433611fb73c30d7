// Clicks by hand on the canvas of a scaled screen (the X-server runs, also at scale 2): the pixel
// drawn under the pointer is the one painted and the one the status line names.
#include "ProgramFixture.h"

#include "canvas/MainCanvasController.h"
#include "model/PixelImage.h"
#include "support/ServerInput.h"

#include <QScreen>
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
};

TEST_F(ProgramScaledPointerTest, AClickPaintsThePixelUnderThePointerAndTheStatusNamesIt)
{
    test::TServerInput input;
    if (!input.Available()) GTEST_SKIP() << "clicks through an X server";
    // The grid's lines lie over the pixels' edges: without them the screen shows the pixels alone.
    UseSettings("[Settings]\npixel_grid_visible=0\n");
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

    QWidget* canvas = Form->UiControls().PaintBox;
    const qreal ratio = canvas->devicePixelRatioF();
    const QWidget* view = Form->UiControls().ScrollBox->viewport();
    const QPoint middle = view->mapToGlobal(view->rect().center()) * ratio;
    int lineHeight = Form->ViewportCoordinator().PixelScreenHeight();
    // From the first zoom one notch of the wheel out, then as far as a line two device pixels tall
    // (the points of a line at scale 2 are four and two device pixels there).
    for (int notch = 0; notch < 2; ++notch) {
        input.WheelAtScreenPixel(middle, -1);
        const int before = lineHeight;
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
                input.ClickAtScreenPixel(at);
                const QPoint painted = PaintedPixel();
                ASSERT_GE(painted.x(), 0) << "one pixel painted";
                const std::string named = "Kursor: " + std::to_string(painted.x()) + "," + std::to_string(painted.y());
                EXPECT_NE(Form->StatusText().find(named), std::string::npos) << Form->StatusText();
                // The cursor's frame around the pixel would hide it.
                Form->MainCanvas().ClearKeyboardCursor();
                canvas->repaint();
                EXPECT_NE(ScreenAt(at), before) << "pixel " << painted.x() << "," << painted.y()
                                                << " is painted beside the pointer";
            }
    }
    StopProgram();
}

} // namespace
} // namespace orvik
