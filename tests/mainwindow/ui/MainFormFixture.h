#pragma once
// A real main window, shown offscreen with the canvas focused, its settings in a folder of the
// test's own and its message boxes shown through the modal runner.
#include "mainwindow/ui/MainForm.h"

#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/PixelImage.h"
#include "platform/AppText.h"
#include "platform/qt/AppMessageBox.h"
#include "support/DesktopScreen.h"
#include "support/ProgramFolder.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvik::test {

// The colour a swatch is filled with: its fill outweighs its frame and caption. Of a part of the
// widget when an area is given.
inline QColor DominantColour(QWidget& AWidget, const QRect& AArea = QRect(QPoint(0, 0), QSize(-1, -1)))
{
    const QImage image = AWidget.grab(AArea).toImage();
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
    if (counts.empty()) return {};
    return QColor(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                      return a.second < b.second;
                  })->first);
}

class TMainFormFixture : public ::testing::Test {
public:
    TMainFormFixture()
    {
        InstallAppMessageBoxAdapter();
        Form = std::make_unique<TMainForm>(std::vector<std::string>{"orvik"});
        Form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        Canvas()->setFocus();
    }
    ~TMainFormFixture() override
    {
        Form.reset();
        SetAppMessageBoxHandler({});
    }

    QWidget* Canvas() const { return Form->UiControls().PaintBox; }
    TPixelImage& Image() const { return Form->Session().Image(); }

    // The centre of an image pixel on the canvas, scrolled into view first.
    QPoint At(int x, int y) const
    {
        TMainViewportCoordinator& viewport = Form->ViewportCoordinator();
        const std::int32_t pw = viewport.PixelScreenWidth(), ph = viewport.PixelScreenHeight();
        const TPoint offset = viewport.PlayfieldOffset();
        const QPoint point((offset.X + x) * pw + pw / 2, (offset.Y + y) * ph + ph / 2);
        Form->UiControls().ScrollBox->ensureVisible(point.x(), point.y(), 40, 40);
        return point;
    }

    // The centre of a character cell of the tile, map or layout editor; cells lie under the
    // 28-point header.
    QPoint GridCell(int AX, int AY) const
    {
        const int w = Form->ViewportCoordinator().PixelScreenWidth() * 4;
        const int h = Form->ViewportCoordinator().PixelScreenHeight() * 8;
        return {AX * w + w / 2, 28 + AY * h + h / 2};
    }

    // A pointer move over the canvas with AButtons held (a QTest move holds none).
    void MoveOverCanvas(QPoint APoint, Qt::MouseButtons AButtons = Qt::NoButton) const
    {
        QMouseEvent move(QEvent::MouseMove, APoint, Canvas()->mapToGlobal(APoint), Qt::NoButton, AButtons,
                         Qt::NoModifier);
        QApplication::sendEvent(Canvas(), &move);
    }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Form->UiControls().ScrollBox, key, modifiers);
    }

    // A click or drag right after another waits until the workspace takes mouse input again.
    void WaitForGuard() { ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->WorkspaceMouseGuardArmed(); }, 2000)); }

    void ClickButton(TIconButtonId AButton)
    {
        QTest::mouseClick(Form->UiShell().GetButton(AButton), Qt::LeftButton);
        QApplication::processEvents();
    }

    void Drag(QPoint AFrom, QPoint ATo)
    {
        WaitForGuard();
        QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, AFrom);
        QTest::mouseMove(Canvas(), ATo);
        QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, ATo);
    }

    int CountPixels(std::uint8_t value) const
    {
        int count = 0;
        for (int y = 0; y < Image().Height(); ++y)
            for (int x = 0; x < Image().Width(); ++x) count += Image().GetPixel(x, y) == value ? 1 : 0;
        return count;
    }

    TProgramFolder Program;
    std::unique_ptr<TMainForm> Form;
};

} // namespace orvik::test
