// The screen layout view and the picture through the real main window: what is done in one view
// is what the other shows, through undo and redo too.
#include "MainFormFixture.h"

#include "mainwindow/WorkspaceStateController.h"
#include "model/CharacterGraphics.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "shell/ui/DimensionSpinEdit.h"
#include "support/ModalAnswer.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvik::test {
namespace {

// Fixture for tests that act through the window's own buttons and dialogs, then compare two
// things: the canvas picture from Image() and the active screen's character layout.
class MainFormScreenLayoutTest : public TMainFormFixture {
protected:
    MainFormScreenLayoutTest()
    {
        // Each box is noted and answered OK at once, so none blocks a test; an empty Messages
        // later proves that nothing was refused.
        SetAppMessageBoxHandler([this](const TAppMessageBox& ABox) {
            Messages.push_back(ABox.Text);
            return mrOk;
        });
    }

    TScreenWorldProject& Project() { return Form->Session().ActiveScreenContext().Project(); }
    TScreenDocument& ActiveScreen() { return *Form->Session().ActiveScreenContext().ActiveScreen(); }

    void ChooseMode(TAtariGraphicsMode AMode)
    {
        // The answer has to be in place before the click, because the click opens the dialog and
        // the answer works inside it. The button is found by the mode's number: value 7 gives
        // "GraphicsMode7Button".
        TModalAnswer answer([AMode](QWidget& AWindow) {
            const QString button = QStringLiteral("GraphicsMode%1Button").arg(static_cast<int>(AMode));
            QTest::mouseClick(AWindow.findChild<QPushButton*>(button), Qt::LeftButton);
            QTest::mouseClick(AWindow.findChild<QPushButton*>("GraphicsModeApplyButton"), Qt::LeftButton);
        });
        ClickButton(TIconButtonId::ibGraphicsMode, Qt::RightButton);
    }

    void ClickButton(TIconButtonId AButton, Qt::MouseButton AMouse = Qt::LeftButton)
    {
        QTest::mouseClick(Form->UiShell().GetButton(AButton), AMouse);
        // Work the click has queued is done here, so the caller can check the result at once.
        QApplication::processEvents();
    }

    // Both corners belong to the rectangle: {150, 180} to {159, 191} fills 10 x 12 pixels. The
    // colour slot is set before the drag that draws with it.
    void FilledRectangle(std::uint8_t AColour, QPoint AFrom, QPoint ATo)
    {
        Form->Session().SetActiveSlot(AColour);
        ClickButton(TIconButtonId::ibToolFilledRectangle);
        Drag(At(AFrom.x(), AFrom.y()), At(ATo.x(), ATo.y()));
    }

    void CanvasSize(int AWidth, int AHeight)
    {
        TModalAnswer answer([AWidth, AHeight](QWidget& AWindow) {
            AWindow.findChild<TDimensionSpinEdit*>("CanvasWidthEdit")->SetValuePixels(AWidth);
            AWindow.findChild<TDimensionSpinEdit*>("CanvasHeightEdit")->SetValuePixels(AHeight);
            AWindow.findChild<QPushButton*>("CanvasSizeOkButton")->click();
        });
        ClickButton(TIconButtonId::ibResizeCanvas);
    }

    // A copy, so a picture taken before an edit can be compared after it. It reads the canvas,
    // which can be ahead of the image stored in the screen document.
    std::vector<std::uint8_t> Pixels() const
    {
        return {Image().PixelData().begin(), Image().PixelData().end()};
    }

    // The top-left AWidth x AHeight block of a picture AFullWidth pixels wide.
    static std::vector<std::uint8_t> TopLeft(const std::vector<std::uint8_t>& APixels, int AFullWidth, int AWidth,
                                             int AHeight)
    {
        // Pixels lie row by row, so (x, y) is at y * AFullWidth + x: in a picture 160 wide, row 1
        // starts at 160. The block must fit inside the picture; nothing here checks it.
        std::vector<std::uint8_t> block;
        for (int y = 0; y < AHeight; ++y)
            for (int x = 0; x < AWidth; ++x) block.push_back(APixels[std::size_t(y * AFullWidth + x)]);
        return block;
    }

    std::vector<std::string> Messages;
};

// Two rectangles, one across column 20, cut to 80 x 64 pixels in the layout view: the layout and
// the picture shrink together, the graphics view shows the kept corner, and undo and redo give
// the states before and after, taken in either view.
TEST_F(MainFormScreenLayoutTest, ACanvasSizeInTheLayoutViewResizesLayoutAndPictureTogether)
{
    ChooseMode(TAtariGraphicsMode::agmFiveColorChar);
    ASSERT_EQ(Form->Session().GraphicsMode(), TAtariGraphicsMode::agmFiveColorChar);
    FilledRectangle(1, {4, 8}, {15, 30});
    // The cut at 80 x 64 runs through this rectangle: only x 60..79 and y 40..63 of it stay, while
    // the first one is kept whole.
    FilledRectangle(2, {60, 40}, {110, 90});
    const std::vector<std::uint8_t> before = Pixels();
    const std::vector<std::uint8_t> after = TopLeft(before, 160, 80, 64);
    // Taken before any resize: neither the cut nor its undo and redo may leave an extra character
    // set behind.
    const int sets = Form->Session().CharacterDocument().CharacterSetCount();
    const auto layoutSize = [this] {
        const TCharacterMap* layout = ActiveScreen().CharacterLayout();
        // A missing layout reads as 0 x 0, so the size check fails instead of following a null
        // pointer.
        return layout == nullptr ? std::pair(0, 0) : std::pair<int, int>(layout->WidthChars(), layout->HeightChars());
    };
    const auto showLayout = [this](bool ALayout) {
        ClickButton(ALayout ? TIconButtonId::ibScreenLayoutView : TIconButtonId::ibScreenGraphicsView);
        // A failed ASSERT in a lambda leaves only the lambda; the test itself runs on.
        ASSERT_EQ(Form->WorkspaceState().IsScreenLayout(), ALayout);
    };
    for (const bool historyInLayout : {false, true}) {
        SCOPED_TRACE(historyInLayout ? "undo and redo in the layout view" : "undo and redo in the graphics view");
        showLayout(true);
        CanvasSize(80, 64);
        ASSERT_TRUE(Messages.empty()) << Messages.front();
        // A cell is 4 x 8 pixels here, so 80 x 64 gives 20 x 8 cells and the full 160 x 192 gives
        // 40 x 24.
        EXPECT_EQ(layoutSize(), std::pair(20, 8));
        EXPECT_EQ(Pixels(), after) << "the layout view";
        EXPECT_EQ(Form->StatusText().find("Bledne odwolania"), std::string::npos) << Form->StatusText();

        showLayout(false);
        // The size is checked apart from the pixels, since 80 x 64 and 160 x 32 hold equally many.
        ASSERT_EQ(Image().Width(), 80);
        ASSERT_EQ(Image().Height(), 64);
        EXPECT_EQ(Pixels(), after) << "the graphics view";
        EXPECT_EQ(Form->Session().CharacterDocument().CharacterSetCount(), sets);

        showLayout(historyInLayout);
        // The layout view shows the tile preview, which takes the keyboard: its undo is the icon's.
        const auto step = [&](bool ARedo) {
            if (historyInLayout)
                ClickButton(ARedo ? TIconButtonId::ibRedo : TIconButtonId::ibUndo);
            else
                Key(ARedo ? Qt::Key_Y : Qt::Key_Z, Qt::ControlModifier);
        };
        step(false);
        EXPECT_EQ(Pixels(), before) << "undo";
        EXPECT_EQ(layoutSize(), std::pair(40, 24)) << "undo";
        step(true);
        EXPECT_EQ(Pixels(), after) << "redo";
        EXPECT_EQ(layoutSize(), std::pair(20, 8)) << "redo";
        // Both rounds end in the graphics view. The first goes through the layout view and back;
        // the second leaves the layout view, then clicks the icon of the view already shown.
        showLayout(!historyInLayout);
        showLayout(false);
        EXPECT_EQ(Pixels(), after) << "a view switch changes nothing";
        // Stores the canvas in the screen document, whose image is compared next.
        Form->CaptureActiveScreen();
        EXPECT_EQ(std::vector<std::uint8_t>(ActiveScreen().Image().PixelData().begin(),
                                            ActiveScreen().Image().PixelData().end()),
                  after)
            << "what a save writes";
        EXPECT_EQ(Form->Session().CharacterDocument().CharacterSetCount(), sets);
        // Takes the cut back, so the next round starts from the full picture again.
        ClickButton(TIconButtonId::ibUndo);
        ASSERT_EQ(Pixels(), before);
    }
    EXPECT_TRUE(Messages.empty());
}

// A larger canvas in the layout view keeps every cell where it was and adds background cells.
TEST_F(MainFormScreenLayoutTest, ALargerCanvasInTheLayoutViewAddsBackgroundCells)
{
    ChooseMode(TAtariGraphicsMode::agmFiveColorChar);
    // Drawn in the bottom right corner of the 160 x 192 picture, where a shifted row or column of
    // cells would show.
    FilledRectangle(3, {150, 180}, {159, 191});
    const std::vector<std::uint8_t> before = Pixels();
    ClickButton(TIconButtonId::ibScreenLayoutView);
    ASSERT_TRUE(Form->WorkspaceState().IsScreenLayout());
    // A copy of the layout, to compare with after the resize.
    const TCharacterMap kept = *ActiveScreen().CharacterLayout();

    CanvasSize(200, 208);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    const TCharacterMap& layout = *ActiveScreen().CharacterLayout();
    ASSERT_EQ(layout.WidthChars(), 50);
    ASSERT_EQ(layout.HeightChars(), 26);
    // The old 40 x 24 cells must be unchanged and the rest background: (39, 23) is compared with
    // the kept layout, (40, 0) with the background cell.
    for (int y = 0; y < layout.HeightChars(); ++y)
        for (int x = 0; x < layout.WidthChars(); ++x)
            ASSERT_TRUE(layout.GetCell(x, y).Equals(x < 40 && y < 24 ? kept.GetCell(x, y)
                                                                     : Form->Session().TileProject().BackgroundCell()))
                << x << "," << y;
    ClickButton(TIconButtonId::ibScreenGraphicsView);
    ASSERT_EQ(Image().Width(), 200);
    EXPECT_EQ(TopLeft(Pixels(), 200, 160, 192), before);
    // Counted over the whole picture, so the added area holds none of colour 3.
    EXPECT_EQ(CountPixels(3), 10 * 12);
}

} // namespace
} // namespace orvik::test
