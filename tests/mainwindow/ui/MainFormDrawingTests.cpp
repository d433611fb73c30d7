// Drawing on the real main window: tools, selections, blocks, undo, scrolling and the keyboard,
// driven through the window's own widgets.
#include "mainwindow/ui/MainForm.h"
#include "MainFormFixture.h"

#include "canvas/GraphicsWorkspaceHost.h"
#include "canvas/MainCanvasController.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "mainwindow/coordinators/NewImageOptions.h"
#include "model/CharacterGraphics.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/SelectionRegion.h"
#include "platform/qt/AppEvents.h"
#include "platform/qt/AppMessageBox.h"
#include "support/ProgramFolder.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvik::main_form_drawing_tests {
namespace {

// Helpers for stroking the real canvas. Test coordinates are picture pixels, and At turns them
// into widget positions just before an event is sent, so a test doesn't depend on the zoom. Mouse
// input goes to the canvas and chords go to the scroll box. Results are read back through the
// session, the picture and the main canvas controller.
class MainFormDrawingTest : public test::TMainFormFixture {
public:
    TMainCanvasController& Main() const { return Form->MainCanvas(); }
    // Tests that draw while setting up take this count first and compare the difference, so their
    // own preparation doesn't count as a step of the action under test.
    int UndoCount() const { return Form->Session().UndoManager().Count(); }
    // Modifiers pressed in order, as a hand does: QTest presses Shift first, and Shift alone is a
    // draw key.
    void Chord(const std::vector<Qt::Key>& keys)
    {
        // Keys go straight to the scroll box, so a chord doesn't depend on which widget has the
        // focus.
        QWidget* target = Form->UiControls().ScrollBox;
        Qt::KeyboardModifiers held;
        auto modifierOf = [](Qt::Key key) {
            switch (key) {
            case Qt::Key_Control: return Qt::ControlModifier;
            case Qt::Key_Shift: return Qt::ShiftModifier;
            case Qt::Key_Alt: return Qt::AltModifier;
            default: return Qt::NoModifier;
            }
        };
        for (Qt::Key key : keys) {
            // A modifier joins held only after its own press has been sent. For Ctrl, Shift, Z the
            // presses carry nothing, then Ctrl, then Ctrl and Shift.
            QTest::simulateEvent(target, true, key, held, QString(), false);
            held |= modifierOf(key);
        }
        // Released in reverse order. The modifier leaves held first but is added back for its own
        // release event, so for Ctrl, Shift, Z the releases carry Ctrl and Shift, again Ctrl and
        // Shift, then Ctrl. For a plain key modifierOf gives no modifier, and held stays as it is.
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
            held &= ~modifierOf(*it);
            QTest::simulateEvent(target, false, *it, held | modifierOf(*it), QString(), false);
        }
    }
    void Click(int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(Canvas(), button, modifiers, At(x, y));
    }
    void Button(TIconButtonId id) { QTest::mouseClick(Form->UiShell().GetButton(id), Qt::LeftButton); }
    // A drag through every given pixel, pressed at the first and released at the last.
    void DragPath(const std::vector<QPoint>& pixels, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  Qt::MouseButton button = Qt::LeftButton)
    {
        // The list must hold at least one pixel, since front and back are read unconditionally.
        // The first pixel gets a move right after the press, and the last one gets a move before
        // the release, so a tool has already seen the end point when the button goes up.
        QTest::mousePress(Canvas(), button, modifiers, At(pixels.front().x(), pixels.front().y()));
        for (const QPoint& p : pixels) MoveHeld(At(p.x(), p.y()), button, modifiers);
        QTest::mouseRelease(Canvas(), button, modifiers, At(pixels.back().x(), pixels.back().y()));
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              Qt::MouseButton button = Qt::LeftButton)
    {
        // The midpoint gives the tool a move between the two ends, as a real drag would. QPoint
        // division rounds to whole pixels: from (10, 10) to (13, 20) the drag passes through (12,
        // 15).
        DragPath({from, (from + to) / 2, to}, modifiers, button);
    }
    // QTest's move carries no held button; the tools need it.
    void MoveHeld(QPoint where, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A move event has no button that caused it, hence NoButton, while the held one goes into
        // the buttons state. Passing NoButton as the held button makes this a plain hover, which
        // the keyboard tests use to place the cursor. sendEvent delivers at once, so a check may
        // follow directly.
        QMouseEvent event(QEvent::MouseMove, QPointF(where), QPointF(Canvas()->mapToGlobal(where)), Qt::NoButton,
                          button, modifiers);
        QApplication::sendEvent(Canvas(), &event);
    }
    std::vector<std::uint8_t> Pixels() const
    {
        // Row by row from the top left, so two snapshots of a picture of the same size compare
        // equal exactly when no pixel differs.
        std::vector<std::uint8_t> pixels;
        for (int y = 0; y < Image().Height(); ++y)
            for (int x = 0; x < Image().Width(); ++x) pixels.push_back(Image().GetPixel(x, y));
        return pixels;
    }
    void Select(int left, int top, int right, int bottom)
    {
        // Call this with no selection present. While one exists the A key may just drop it and
        // leave the current tool active, and the drag would then draw with that tool. Both corners
        // belong to the selection: 2 to 6 across gives a rectangle from 2 up to the exclusive edge
        // 7.
        Key(Qt::Key_A);
        Drag({left, top}, {right, bottom});
    }
};

// One row of the drawing table. Set lists pixels that must hold the active colour afterwards,
// Clear lists pixels that must still be background, and Steps is the number of undo steps the
// whole action adds.
struct TToolCase {
    const char* Name;
    std::function<void(MainFormDrawingTest&)> Draw;
    std::vector<QPoint> Set;
    std::vector<QPoint> Clear;
    int Steps = 1;
};

// The parameter is an index into TToolCases::All(). The table is built anew for the test body and
// for the test's name, so its order must not vary between calls.
class MainFormToolTest : public MainFormDrawingTest, public ::testing::WithParamInterface<int> {};

// Drag helpers take pixels; the case table keeps them readable.
struct TToolCases {
    static std::vector<TToolCase> All()
    {
        using T = MainFormDrawingTest;
        auto drag = [](TIconButtonId id, QPoint a, QPoint b, Qt::KeyboardModifiers m = Qt::NoModifier) {
            // Captured by value, because the returned function runs long after the arguments of
            // this call are gone.
            return [=](T& t) {
                t.Button(id);
                t.Drag(a, b, m);
            };
        };
        // Expected pixels follow from the corners. A rectangle dragged from (10, 10) to (13, 20)
        // is 3 by 10; Shift takes the longer side for both, so the far corner becomes (20, 20).
        // The ellipse from (10, 10) to (30, 14) likewise grows to 20 by 20 and touches (20, 30)
        // and (10, 20). An unsquared ellipse from (10, 10) to (30, 20) touches its box at the
        // middle of each side, (20, 10) or (10, 15) for example, and leaves the corners empty.
        return {
            {"Point", [](T& t) { t.Key(Qt::Key_P); t.Click(7, 8); }, {{7, 8}}, {{8, 8}, {7, 9}}},
            {"Brush", [](T& t) { t.Key(Qt::Key_B); t.Drag({10, 10}, {20, 10}); }, {{10, 10}, {13, 10}, {17, 10}, {20, 10}},
             {{10, 30}}},
            {"LineIsNotSquaredByShift", drag(TIconButtonId::ibToolLine, {10, 10}, {13, 20}, Qt::ShiftModifier),
             {{10, 10}, {13, 20}}, {{20, 20}}},
            {"RectangleOutline", drag(TIconButtonId::ibToolRectangle, {10, 10}, {20, 16}),
             {{10, 10}, {20, 16}, {15, 10}, {10, 13}}, {{15, 13}, {21, 16}}},
            {"RectangleFilled", drag(TIconButtonId::ibToolFilledRectangle, {10, 10}, {20, 16}),
             {{10, 10}, {15, 13}, {20, 16}}, {{21, 16}, {9, 10}}},
            {"RectangleSquaredByShift", drag(TIconButtonId::ibToolRectangle, {10, 10}, {13, 20}, Qt::ShiftModifier),
             {{20, 20}, {20, 10}, {10, 20}}, {{13, 15}, {15, 15}}},
            {"EllipseOutline", drag(TIconButtonId::ibToolEllipse, {10, 10}, {30, 20}),
             {{20, 10}, {20, 20}, {10, 15}, {30, 15}}, {{20, 15}, {10, 10}, {30, 20}}},
            {"EllipseFilled", drag(TIconButtonId::ibToolFilledEllipse, {10, 10}, {30, 20}),
             {{20, 10}, {20, 15}, {10, 15}}, {{10, 10}, {30, 20}}},
            {"EllipseSquaredByShift", drag(TIconButtonId::ibToolEllipse, {10, 10}, {30, 14}, Qt::ShiftModifier),
             {{20, 30}, {10, 20}}, {{20, 14}}},
            {"FillStaysInsideAnOutline",
             [](T& t) {
                 // The outline is a stroke of its own, so this row expects two steps. The fill
                 // starts in the middle at (15, 13) and has to reach the inner corners (11, 11)
                 // and (19, 15) without leaking to the pixels just beyond the border.
                 t.Button(TIconButtonId::ibToolRectangle);
                 t.Drag({10, 10}, {20, 16});
                 t.Key(Qt::Key_F);
                 t.Click(15, 13);
             },
             {{11, 11}, {19, 15}, {15, 13}}, {{9, 13}, {21, 13}, {15, 17}}, 2},
        };
    }
};

TEST_P(MainFormToolTest, DrawsWithTheActiveColourInOneUndoStep)
{
    // Copied, not referenced: All() returns a temporary vector that is gone at the end of this
    // statement.
    const TToolCase c = TToolCases::All()[static_cast<std::size_t>(GetParam())];
    // A pixel stores the number of the slot it was drawn with, so slot 2 is told apart from the
    // background, which is 0.
    Form->Session().SetActiveSlot(2);
    const int before = UndoCount();
    c.Draw(*this);
    for (const QPoint& p : c.Set) EXPECT_EQ(Image().GetPixel(p.x(), p.y()), 2) << c.Name << " " << p.x() << "," << p.y();
    for (const QPoint& p : c.Clear)
        EXPECT_EQ(Image().GetPixel(p.x(), p.y()), 0) << c.Name << " " << p.x() << "," << p.y();
    EXPECT_EQ(UndoCount() - before, c.Steps) << c.Name;
}

// Range leaves out its upper end, so the indices run from 0 to size - 1 and a new row in the table
// becomes a test without a change here.
INSTANTIATE_TEST_SUITE_P(Tools, MainFormToolTest, ::testing::Range(0, static_cast<int>(TToolCases::All().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // GoogleTest builds the test's name from this, so the names in the
                             // table must be unique and made of letters, digits or underscores.
                             return std::string(TToolCases::All()[static_cast<std::size_t>(info.param)].Name);
                         });

TEST_F(MainFormDrawingTest, SprayChangesSomePixelsOnlyInsideItsRadius)
{
    Form->Session().SetActiveSlot(1);
    Key(Qt::Key_S);
    // Read from the track bar, so the test keeps to whatever radius the window starts with.
    const int radius = Form->UiControls().SprayRadiusTrack->value();
    for (int i = 0; i < 5; ++i) Click(60, 60);
    // Counted so that a spray that drew nothing can't pass: the distance checks below run just for
    // pixels that changed.
    int inside = 0;
    for (int y = 0; y < Image().Height(); ++y)
        for (int x = 0; x < Image().Width(); ++x) {
            if (Image().GetPixel(x, y) == 0) continue;
            // Each axis is checked by itself, which bounds the spray to a square around (60, 60)
            // and not to a circle.
            EXPECT_LE(std::abs(x - 60), radius) << x << "," << y;
            EXPECT_LE(std::abs(y - 60), radius) << x << "," << y;
            ++inside;
        }
    EXPECT_GT(inside, 0);
    // Five clicks on the same spot are still five strokes, each with its own step.
    EXPECT_EQ(UndoCount(), 5);
}

TEST_F(MainFormDrawingTest, TheRightButtonPicksTheColourUnderThePointerWithoutDrawing)
{
    Form->Session().SetActiveSlot(3);
    // Leaves a single pixel of colour 3 as the thing to pick; the count at the end shows it is
    // still the only one.
    Click(5, 5);
    Form->Session().SetActiveSlot(1);
    const int steps = UndoCount();
    for (Qt::Key tool : {Qt::Key_P, Qt::Key_L, Qt::Key_B}) {
        Key(tool);
        // Back to slot 1 for each tool, or a pick that did nothing would go unnoticed with 3 still
        // active from before. The second pick, on empty background, then has to change 3 to 0.
        Form->Session().SetActiveSlot(1);
        Click(5, 5, Qt::NoModifier, Qt::RightButton);
        EXPECT_EQ(Form->Session().ActiveSlot(), 3) << tool;
        Click(6, 6, Qt::NoModifier, Qt::RightButton);
        EXPECT_EQ(Form->Session().ActiveSlot(), 0) << tool;
    }
    EXPECT_EQ(Image().GetPixel(6, 6), 0);
    EXPECT_EQ(CountPixels(3), 1);
    EXPECT_EQ(UndoCount(), steps);
}

TEST_F(MainFormDrawingTest, ADragSelectsAndTheSelectButtonClickedAgainDropsTheSelection)
{
    Select(6, 5, 2, 2); // dragged backwards
    EXPECT_TRUE(Main().GetHasSelection());
    // The corners are put in order and the right and bottom edges are exclusive: columns 2 to 6
    // and rows 2 to 5 give {2, 2, 7, 6}.
    EXPECT_EQ(Main().GetSelectionRect(), (TRect{2, 2, 7, 6}));
    EXPECT_EQ(UndoCount(), 0);

    // Tools draw only inside the selection.
    Form->Session().SetActiveSlot(1);
    Key(Qt::Key_L);
    // The line runs across the whole selection and out on both sides. Of columns 0 to 10 just 2 to
    // 6 may change, so 4 is drawn while 1 and 8 stay empty.
    Drag({0, 4}, {10, 4});
    EXPECT_EQ(Image().GetPixel(4, 4), 1);
    EXPECT_EQ(Image().GetPixel(1, 4), 0);
    EXPECT_EQ(Image().GetPixel(8, 4), 0);

    // With a selection present the button acts as a drop and doesn't switch tools, which is why
    // the line tool is still active afterwards.
    Button(TIconButtonId::ibToolSelect);
    EXPECT_FALSE(Main().GetHasSelection());
    EXPECT_EQ(Form->QueryDrawTool(), TDrawTool::dtLine);
}

struct TMoveCase {
    const char* Name;
    Qt::KeyboardModifiers Modifiers;
    std::uint8_t UnderBackground; // what a background pixel of the block leaves at (13, 4)
};

class MainFormMoveTest : public MainFormDrawingTest, public ::testing::WithParamInterface<TMoveCase> {};

TEST_P(MainFormMoveTest, TheHandMovesTheSelectionAndAltKeepsTheActiveColourTransparent)
{
    const TMoveCase c = GetParam();
    Form->Session().SetActiveSlot(2);
    Click(3, 3);
    Form->Session().SetActiveSlot(3);
    // This pixel lies outside the selection and 10 to the right of (3, 4), so the moved block's
    // empty pixel lands on it and shows whether that pixel was written or skipped.
    Click(13, 4); // under the block's background pixel (3, 4) after the move
    Select(2, 2, 4, 4);
    // The active colour is the one Alt leaves out of the move. With slot 0 active the block's
    // background becomes transparent: the 3 at (13, 4) survives with Alt and turns to 0 without
    // it.
    Form->Session().SetActiveSlot(0);
    Key(Qt::Key_H);
    const int before = UndoCount();
    // The block moves by the drag's distance, here 10 to the right. Its selection {2, 2, 5, 5}
    // travels along and becomes {12, 2, 15, 5}.
    Drag({3, 3}, {13, 3}, c.Modifiers);
    EXPECT_EQ(Image().GetPixel(3, 3), 0) << c.Name;
    EXPECT_EQ(Image().GetPixel(13, 3), 2) << c.Name;
    EXPECT_EQ(Image().GetPixel(13, 4), c.UnderBackground) << c.Name;
    EXPECT_EQ(Main().GetSelectionRect(), (TRect{12, 2, 15, 5})) << c.Name;
    EXPECT_EQ(UndoCount() - before, 1) << c.Name;

    // Dropped where it started: nothing changes and no undo step.
    Drag({13, 3}, {13, 3}, c.Modifiers);
    EXPECT_EQ(UndoCount() - before, 1) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(Hand, MainFormMoveTest,
                         ::testing::Values(TMoveCase{"Opaque", Qt::NoModifier, 0},
                                           TMoveCase{"AltTransparent", Qt::AltModifier, 3}),
                         [](const ::testing::TestParamInfo<TMoveCase>& info) { return std::string(info.param.Name); });

TEST_F(MainFormDrawingTest, ScalpelFreehandSelectsTheEnclosedShapeShiftAddsAltSubtracts)
{
    Button(TIconButtonId::ibToolScalpel);
    ASSERT_EQ(Form->QueryDrawTool(), TDrawTool::dtScalpel);
    // The path isn't led back to its start: the release at (10, 30) closes it to (10, 10), which
    // makes a square with (20, 20) in its middle.
    DragPath({{10, 10}, {30, 10}, {30, 30}, {10, 30}});
    const TSelectionRegion& region = Main().SelectionRegion();
    EXPECT_TRUE(region.Contains(20, 20));
    EXPECT_FALSE(region.Contains(40, 20));
    EXPECT_FALSE(Main().Dragging());

    // A square apart from the first one, so the region now has two pieces and both middles must be
    // inside.
    DragPath({{40, 10}, {50, 10}, {50, 20}, {40, 20}}, Qt::ShiftModifier);
    EXPECT_TRUE(Main().SelectionRegion().Contains(20, 20));
    EXPECT_TRUE(Main().SelectionRegion().Contains(45, 15));

    // This square overlaps the first one in its upper left part, up to 22. The point (15, 15)
    // falls out, (27, 27) stays, and the separate piece on the right is not touched.
    DragPath({{8, 8}, {22, 8}, {22, 22}, {8, 22}}, Qt::AltModifier);
    EXPECT_FALSE(Main().SelectionRegion().Contains(15, 15));
    EXPECT_TRUE(Main().SelectionRegion().Contains(27, 27));
    EXPECT_TRUE(Main().SelectionRegion().Contains(45, 15));

    // Drawing follows the shape, not its bounds.
    Form->Session().SetActiveSlot(1);
    Key(Qt::Key_P);
    Click(27, 27);
    // The point (15, 15) is in the cut-out part but still within the region's bounding rectangle,
    // so a check against the bounds alone would let it be drawn.
    Click(15, 15);
    EXPECT_EQ(Image().GetPixel(27, 27), 1);
    EXPECT_EQ(Image().GetPixel(15, 15), 0);
}

TEST_F(MainFormDrawingTest, ScalpelPolygonTakesANodePerClickAndADoubleClickClosesIt)
{
    Form->SetScalpelMode(TScalpelInputMode::simPolygon);
    Button(TIconButtonId::ibToolScalpel);
    // Three clicks are three nodes and nothing more: without the closing double click there is no
    // selection, however much area the nodes already enclose.
    for (QPoint p : {QPoint(10, 10), QPoint(30, 10), QPoint(30, 30)}) Click(p.x(), p.y());
    EXPECT_FALSE(Main().GetHasSelection()) << "open until closed";
    EXPECT_EQ(Form->GraphicsWorkspace().GetScalpelNodeCount(), 3);
    Click(10, 30);
    QTest::mouseDClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(10, 30));
    EXPECT_TRUE(Main().SelectionRegion().Contains(20, 20));
    EXPECT_FALSE(Main().SelectionRegion().Contains(35, 20));

    // Shift adds a second polygon, Alt cuts a piece out.
    for (QPoint p : {QPoint(40, 10), QPoint(50, 10), QPoint(50, 20)}) Click(p.x(), p.y(), Qt::ShiftModifier);
    // The double click supplies the fourth corner itself, so no single click comes before it here.
    // The modifier is sent with the clicks and with the closing double click alike.
    QTest::mouseDClick(Canvas(), Qt::LeftButton, Qt::ShiftModifier, At(40, 20));
    EXPECT_TRUE(Main().SelectionRegion().Contains(20, 20));
    EXPECT_TRUE(Main().SelectionRegion().Contains(45, 15));
    for (QPoint p : {QPoint(15, 15), QPoint(25, 15), QPoint(25, 25)}) Click(p.x(), p.y(), Qt::AltModifier);
    // Cuts the square from 15 to 25 out of the first polygon: its middle (20, 20) goes, while (12,
    // 12) near the corner and the second polygon stay.
    QTest::mouseDClick(Canvas(), Qt::LeftButton, Qt::AltModifier, At(15, 25));
    EXPECT_FALSE(Main().SelectionRegion().Contains(20, 20));
    EXPECT_TRUE(Main().SelectionRegion().Contains(12, 12));
    EXPECT_TRUE(Main().SelectionRegion().Contains(45, 15));
}

// A polygon half drawn with the scalpel ends when the canvas stops editing the picture's pixels:
// under player editing and in the layout view, and it does not come back with the picture.
TEST_F(MainFormDrawingTest, AHalfDrawnScalpelPolygonEndsWhenThePictureIsLeft)
{
    struct TLeave {
        const char* Name;
        std::function<void()> Leave, Return;
    };
    // Alt+1 switches player editing on and off again, so the same function serves for leaving and
    // for returning.
    const auto playerEditing = [this] { Key(Qt::Key_1, Qt::AltModifier); };
    const TLeave leaves[] = {
        {"player editing", playerEditing, playerEditing},
        {"layout view", [this] { Button(TIconButtonId::ibScreenLayoutView); },
         [this] { Button(TIconButtonId::ibScreenGraphicsView); }},
    };
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    Form->UpdateModeSpecificControls();
    Form->SyncCharacterDocument(true);
    Form->SetScalpelMode(TScalpelInputMode::simPolygon);
    for (const TLeave& leave : leaves) {
        SCOPED_TRACE(leave.Name);
        Button(TIconButtonId::ibToolScalpel);
        ASSERT_EQ(Form->QueryDrawTool(), TDrawTool::dtScalpel);
        // The tests treat an armed mouse guard as something that keeps clicks from working, so
        // wait it out before setting nodes.
        WaitForGuard();
        for (QPoint p : {QPoint(10, 10), QPoint(30, 10), QPoint(30, 30)}) Click(p.x(), p.y());
        // Asserted, since a zero after leaving proves nothing unless there were nodes to lose.
        ASSERT_EQ(Form->GraphicsWorkspace().GetScalpelNodeCount(), 3);

        leave.Leave();
        EXPECT_EQ(Form->GraphicsWorkspace().GetScalpelNodeCount(), 0);
        leave.Return();
        ASSERT_TRUE(Form->WorkspaceState().IsGraphics());
        // Checked a second time after the return: nodes that were merely put aside while away
        // would show up again here.
        EXPECT_EQ(Form->GraphicsWorkspace().GetScalpelNodeCount(), 0);
        EXPECT_FALSE(Main().Dragging());
        EXPECT_FALSE(Main().GetHasSelection());
    }
}

TEST_F(MainFormDrawingTest, CutCopyAndPasteTheSelectionOneUndoStepEachChange)
{
    Form->Session().SetActiveSlot(2);
    Click(1, 1);
    // Two pixels on a diagonal, so the paste is checked for its offset in both directions.
    Click(2, 2);
    Select(0, 0, 3, 3);
    const int before = UndoCount();
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(UndoCount(), before) << "a copy changes nothing";
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(CountPixels(2), 0);
    EXPECT_EQ(UndoCount(), before + 1);

    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(Main().PastePreviewActive());
    EXPECT_EQ(UndoCount(), before + 1) << "the preview is no change yet";
    // The preview follows the pointer; the click places it there, whatever the tool.
    QTest::mouseMove(Canvas(), At(20, 30));
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(20, 30));
    EXPECT_FALSE(Main().PastePreviewActive());
    // The block's top left corner lands on the clicked pixel (20, 30), so the pixels cut from (1,
    // 1) and (2, 2) arrive at (21, 31) and (22, 32).
    EXPECT_EQ(Image().GetPixel(21, 31), 2);
    EXPECT_EQ(Image().GetPixel(22, 32), 2);
    EXPECT_EQ(CountPixels(2), 2);
    EXPECT_EQ(UndoCount(), before + 2);

    // The right button drops a preview without pasting.
    Key(Qt::Key_V, Qt::ControlModifier);
    QTest::mouseClick(Canvas(), Qt::RightButton, Qt::NoModifier, At(40, 40));
    EXPECT_FALSE(Main().PastePreviewActive());
    EXPECT_EQ(CountPixels(2), 2);
}

// The starting pixel (0, 1) is off both diagonals and both middle lines of the block, so
// mirroring, rolling and rotating each move it somewhere that can be checked.
struct TTransformCase {
    TIconButtonId Button;
    QPoint To; // where the pixel at (0, 1) of the 4x4 selection lands
};

class MainFormTransformTest : public MainFormDrawingTest, public ::testing::WithParamInterface<TTransformCase> {};

TEST_P(MainFormTransformTest, TheButtonTransformsOnlyTheSelectionInOneUndoStep)
{
    const TTransformCase c = GetParam();
    Form->Session().SetActiveSlot(1);
    Click(0, 1);
    Click(5, 1); // outside the selection: never touched
    Select(0, 0, 3, 3);
    const int before = UndoCount();
    Button(c.Button);
    // Still two pixels: the one inside was moved, neither lost at the edge nor doubled, and the
    // one outside is still there.
    EXPECT_EQ(CountPixels(1), 2);
    EXPECT_EQ(Image().GetPixel(c.To.x(), c.To.y()), 1) << c.To.x() << "," << c.To.y();
    EXPECT_EQ(Image().GetPixel(5, 1), 1);
    EXPECT_EQ(Main().GetSelectionRect(), (TRect{0, 0, 4, 4}));
    EXPECT_EQ(UndoCount() - before, 1);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Image().GetPixel(0, 1), 1);
}

// In a block of 4 by 4 mirroring turns x into 3 - x, or y into 3 - y. Rolling wraps around, so one
// step left takes column 0 to column 3. Rotating left takes (x, y) to (y, 3 - x), which sends (0,
// 1) to (1, 3); rotating right takes it to (3 - y, x), which is (2, 0).
INSTANTIATE_TEST_SUITE_P(Blocks, MainFormTransformTest,
                         ::testing::Values(TTransformCase{TIconButtonId::ibMirrorH, {3, 1}},
                                           TTransformCase{TIconButtonId::ibMirrorV, {0, 2}},
                                           TTransformCase{TIconButtonId::ibRollLeft, {3, 1}},
                                           TTransformCase{TIconButtonId::ibRollRight, {1, 1}},
                                           TTransformCase{TIconButtonId::ibRollUp, {0, 0}},
                                           TTransformCase{TIconButtonId::ibRollDown, {0, 2}},
                                           TTransformCase{TIconButtonId::ibRotateLeft, {1, 3}},
                                           TTransformCase{TIconButtonId::ibRotateRight, {2, 0}}));

struct TUndoKeysCase {
    const char* Name;
    std::vector<Qt::Key> Redo;
};

class MainFormUndoKeysTest : public MainFormDrawingTest, public ::testing::WithParamInterface<TUndoKeysCase> {};

TEST_P(MainFormUndoKeysTest, UndoAndRedoKeysStepThroughStrokes)
{
    const TUndoKeysCase c = GetParam();
    Form->Session().SetActiveSlot(1);
    Key(Qt::Key_B);
    Drag({10, 10}, {20, 10});
    Drag({10, 12}, {20, 12});
    const std::vector<std::uint8_t> drawn = Pixels();
    EXPECT_EQ(UndoCount(), 2);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Image().GetPixel(15, 12), 0);
    EXPECT_EQ(Image().GetPixel(15, 10), 1);
    Key(Qt::Key_Z, Qt::ControlModifier);
    // An empty picture: the number of background pixels equals the number of all pixels.
    EXPECT_EQ(CountPixels(0), Image().Width() * Image().Height());
    Key(Qt::Key_Z, Qt::ControlModifier); // nothing left: no harm
    // Sent as a chord because the brush is still active, and a Shift that arrived without Ctrl
    // would count as its draw key. Two redos match the two undos that had something to undo.
    Chord(c.Redo);
    Chord(c.Redo);
    EXPECT_EQ(Pixels(), drawn) << c.Name;
    EXPECT_EQ(Form->Session().RedoManager().Count(), 0) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(Keys, MainFormUndoKeysTest,
                         ::testing::Values(TUndoKeysCase{"CtrlY", {Qt::Key_Control, Qt::Key_Y}},
                                           TUndoKeysCase{"CtrlShiftZ", {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Z}}),
                         [](const ::testing::TestParamInfo<TUndoKeysCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST_F(MainFormDrawingTest, SixtyFourStatesAreKeptAndTheOldestStrokeCannotBeUndone)
{
    Form->Session().SetActiveSlot(1);
    Key(Qt::Key_P);
    // The clicks hit 65 different pixels: i from 0 to 59 fills row 1, and 60 to 64 go to columns 0
    // to 4 of row 2. Each is therefore a real change with a step of its own.
    for (int i = 0; i < 65; ++i) Click(i % 60, 1 + i / 60);
    EXPECT_EQ(UndoCount(), 64);
    // More undos than there are steps. The first 64 work and the other 6 find nothing, so just the
    // pixel of the first click, whose step was pushed out, remains.
    for (int i = 0; i < 70; ++i) Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Image().GetPixel(0, 1), 1) << "the first stroke stays";
    EXPECT_EQ(CountPixels(1), 1);
    EXPECT_EQ(Form->Session().RedoManager().Count(), 64);
}

TEST_F(MainFormDrawingTest, UndoThenRedoRestoresThePixelsAndTheSelection)
{
    Form->Session().SetActiveSlot(2);
    Select(2, 2, 20, 20);
    Key(Qt::Key_F);
    Click(5, 5);
    const std::vector<std::uint8_t> filled = Pixels();
    Key(Qt::Key_A); // under the fill tool this only drops the selection
    EXPECT_FALSE(Main().GetHasSelection());
    // Select presses A again; with the old selection gone it now chooses the select tool, and the
    // drag makes a new selection.
    Select(30, 30, 40, 40); // no undo step of its own
    EXPECT_EQ(UndoCount(), 1);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(CountPixels(2), 0);
    // The selection of the moment the step was taken comes back with it.
    EXPECT_EQ(Main().GetSelectionRect(), (TRect{2, 2, 21, 21}));
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Pixels(), filled);
    // Redo brings back the selection that was there when undo was pressed, not the one the fill
    // was made in: 30 to 40 inclusive gives the exclusive edge 41.
    EXPECT_EQ(Main().GetSelectionRect(), (TRect{30, 30, 41, 41}));
}

TEST_F(MainFormDrawingTest, AMiddleButtonDragScrollsTheView)
{
    // Zoomed in far enough for both bars.
    while (Form->State().Zoom < 16) {
        // Worked out anew on each pass, because the widget position of pixel (10, 10) changes with
        // the zoom. An angle of 120 is one notch of an ordinary wheel.
        const QPoint where = At(10, 10);
        QWheelEvent event(QPointF(where), QPointF(Canvas()->mapToGlobal(where)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Canvas(), &event);
    }
    QScrollBar* horizontal = Form->UiControls().ScrollBox->horizontalScrollBar();
    QScrollBar* vertical = Form->UiControls().ScrollBox->verticalScrollBar();
    ASSERT_GT(horizontal->maximum(), 0);
    ASSERT_GT(vertical->maximum(), 0);
    // Starting from the middle leaves room to scroll either way, so the full distance of the drag
    // isn't cut off at an end of the bar.
    horizontal->setValue(horizontal->maximum() / 2);
    vertical->setValue(vertical->maximum() / 2);
    const int h = horizontal->value(), v = vertical->value();
    const std::vector<std::uint8_t> before = Pixels();

    QWidget* viewport = Form->UiControls().ScrollBox->viewport();
    // The canvas is larger than the visible part at this zoom, so the press is placed at the
    // middle of the viewport and converted to canvas coordinates.
    const QPoint start = Canvas()->mapFrom(viewport, viewport->rect().center());
    QTest::mousePress(Canvas(), Qt::MiddleButton, Qt::NoModifier, start);
    MoveHeld(start + QPoint(-60, -40), Qt::MiddleButton);
    EXPECT_TRUE(Main().GetViewPanActive());
    // The box moved under the pointer: release where the pointer is on the screen now.
    const QPoint end = Canvas()->mapFromGlobal(Canvas()->mapToGlobal(start) + QPoint(-60, -40));
    QTest::mouseRelease(Canvas(), Qt::MiddleButton, Qt::NoModifier, end);
    EXPECT_FALSE(Main().GetViewPanActive());
    // The picture follows the pointer: dragging 60 to the left and 40 up raises the scroll values
    // by 60 and 40.
    EXPECT_EQ(horizontal->value(), h + 60);
    EXPECT_EQ(vertical->value(), v + 40);
    EXPECT_EQ(Pixels(), before);
    EXPECT_EQ(UndoCount(), 0);
}

struct TDrawKeyCase {
    const char* Name;
    Qt::Key DrawKey;
};

class MainFormCursorKeysTest : public MainFormDrawingTest, public ::testing::WithParamInterface<TDrawKeyCase> {};

TEST_P(MainFormCursorKeysTest, ArrowsMoveTheCursorAndTheDrawKeyDrawsThereOneUndoStepEach)
{
    const TDrawKeyCase c = GetParam();
    Form->Session().SetActiveSlot(3);
    Key(Qt::Key_P);
    // Hovering places the keyboard cursor, which gives the arrows a known starting point.
    MoveHeld(At(10, 10), Qt::NoButton);
    ASSERT_EQ(Main().KeyboardCursor(), (TPoint{10, 10}));
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    Key(Qt::Key_Down);
    EXPECT_EQ(Main().KeyboardCursor(), (TPoint{12, 11})) << c.Name;
    EXPECT_EQ(CountPixels(3), 0) << "moving alone draws nothing";
    Key(c.DrawKey);
    EXPECT_EQ(Image().GetPixel(12, 11), 3) << c.Name;
    Key(Qt::Key_Left);
    Key(c.DrawKey);
    EXPECT_EQ(Image().GetPixel(11, 11), 3) << c.Name;
    EXPECT_EQ(UndoCount(), 2) << c.Name;

    // The brush too: each press of the key is its own stroke.
    Key(Qt::Key_B);
    // The cursor kept its place at (11, 11) when the tool changed, so the two presses of Up lead
    // to rows 10 and 9. With the two points from before that makes four steps.
    Key(Qt::Key_Up);
    Key(c.DrawKey);
    Key(Qt::Key_Up);
    Key(c.DrawKey);
    EXPECT_EQ(Image().GetPixel(11, 10), 3) << c.Name;
    EXPECT_EQ(Image().GetPixel(11, 9), 3) << c.Name;
    EXPECT_EQ(UndoCount(), 4) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(DrawKeys, MainFormCursorKeysTest,
                         ::testing::Values(TDrawKeyCase{"Space", Qt::Key_Space}, TDrawKeyCase{"Enter", Qt::Key_Return}),
                         [](const ::testing::TestParamInfo<TDrawKeyCase>& info) { return std::string(info.param.Name); });

// Ctrl held through a rectangle's press, move and release snaps both corners to the nearer
// edge of their character cell (4 or 8 pixels wide, 8 high), whatever the zoom; a bitmap
// mode has no cells to snap to.
struct TSnapCase {
    const char* Name;
    TAtariGraphicsMode Mode;
    int Width;
    // An index into the zoom steps, not a factor; going by the case names, 0 stands for zoom 1 and
    // 1 for zoom 2.
    int ZoomIndex;
    QPoint Start; // where the rectangle's corners land
    QPoint End;
};

class MainFormSnapTest : public MainFormDrawingTest, public ::testing::WithParamInterface<TSnapCase> {};

TEST_P(MainFormSnapTest, CtrlSnapsThePressAndTheReleaseToTheCharacterCell)
{
    const TSnapCase& c = GetParam();
    Form->NewDocument({.Width = c.Width, .GraphicsMode = c.Mode});
    Form->ViewportCoordinator().SetZoomByIndex(c.ZoomIndex, true);
    Form->Session().SetActiveSlot(1);
    Button(TIconButtonId::ibToolRectangle);
    WaitForGuard();
    // Ctrl goes with the press, the moves and the release, since both ends have to snap.
    DragPath({{13, 21}, {20, 30}, {30, 40}}, Qt::ControlModifier);

    // Starts inside out, with the left edge at the picture's width and the right edge at 0, so the
    // first drawn pixel sets all four sides. If nothing was drawn it stays that way and can't
    // match the expected corners.
    TRect drawn{Image().Width(), Image().Height(), 0, 0};
    for (int y = 0; y < Image().Height(); ++y)
        for (int x = 0; x < Image().Width(); ++x)
            if (Image().GetPixel(x, y) != 0)
                drawn = {std::min(drawn.Left, x), std::min(drawn.Top, y), std::max(drawn.Right, x + 1),
                         std::max(drawn.Bottom, y + 1)};
    // Compared as text so that a failure prints readable corners. The right and bottom edges are
    // exclusive, so 1 is taken off to name the last drawn pixel; the expected rectangle below gets
    // 1 added for the same reason.
    const auto corners = [](const TRect& ARect) {
        return std::to_string(ARect.Left) + "," + std::to_string(ARect.Top) + " - " + std::to_string(ARect.Right - 1) +
               "," + std::to_string(ARect.Bottom - 1);
    };
    EXPECT_EQ(corners(drawn), corners({c.Start.x(), c.Start.y(), c.End.x() + 1, c.End.y() + 1}));
}

// The press is at (13, 21) and the release at (30, 40). With cells 4 wide, 13 lies in 12 to 15 and
// goes to 12, while 30 lies in 28 to 31 and goes to 31. With cells 8 wide, 13 lies in 8 to 15 and
// goes to 15. Down the picture, 21 lies in 16 to 23 and goes to 23, and 40 already is the top of
// its cell. The bitmap case keeps the corners as dragged.
INSTANTIATE_TEST_SUITE_P(
    Modes, MainFormSnapTest,
    ::testing::Values(TSnapCase{"FiveColourDefaultZoom", TAtariGraphicsMode::agmFiveColorChar, 160, 2, {12, 23}, {31, 40}},
                      TSnapCase{"FiveColourZoom1", TAtariGraphicsMode::agmFiveColorChar, 160, 0, {12, 23}, {31, 40}},
                      TSnapCase{"HiresCharacterZoom2", TAtariGraphicsMode::agmHiresChar, 320, 1, {15, 23}, {31, 40}},
                      TSnapCase{"HiresCharacterZoom1", TAtariGraphicsMode::agmHiresChar, 320, 0, {15, 23}, {31, 40}},
                      TSnapCase{"Bitmap", TAtariGraphicsMode::agmFourColorWide, 160, 2, {13, 21}, {30, 40}}),
    [](const ::testing::TestParamInfo<TSnapCase>& AInfo) { return std::string(AInfo.param.Name); });

TEST_F(MainFormDrawingTest, EscapeCancelsADragInProgress)
{
    Form->Session().SetActiveSlot(1);
    for (Qt::Key tool : {Qt::Key_L, Qt::Key_R, Qt::Key_A}) {
        Key(tool);
        QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, At(10, 10));
        MoveHeld(At(30, 20), Qt::LeftButton);
        // Makes sure there is a drag to cancel, or the checks after Escape would pass for nothing.
        ASSERT_TRUE(Main().Dragging()) << tool;
        Key(Qt::Key_Escape);
        EXPECT_FALSE(Main().Dragging()) << tool;
        // The button is still down when Escape is pressed, so its release arrives afterwards and
        // must not finish the cancelled shape or selection.
        QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, At(30, 20));
        EXPECT_EQ(CountPixels(1), 0) << tool;
        EXPECT_FALSE(Main().GetHasSelection()) << tool;
    }
    EXPECT_EQ(UndoCount(), 0);
}

// On the mask a shape writes what the button that began it chose: the left button sets the bits
// it covers, the right clears them. The same drag again changes nothing and adds no undo step.
TEST_F(MainFormDrawingTest, AShapeOnTheMaskSetsItsBitsWithTheLeftButtonAndClearsThemWithTheRight)
{
    struct Case {
        const char* Name;
        TIconButtonId Tool;
        // The middle of the shape's box is (15, 13) and the middle of its top side is (15, 10).
        // The line passes through the first, the two outlines through the second, and the filled
        // rectangle covers its middle but not column 21.
        QPoint On, Off; // of the shape from (10,10) to (20,16)
    };
    const Case cases[] = {
        {"line", TIconButtonId::ibToolLine, {15, 13}, {15, 10}},
        {"rectangle", TIconButtonId::ibToolRectangle, {15, 10}, {15, 13}},
        {"filled rectangle", TIconButtonId::ibToolFilledRectangle, {15, 13}, {21, 13}},
        {"ellipse", TIconButtonId::ibToolEllipse, {15, 10}, {15, 13}},
    };
    const TMaskLayer& mask = Form->Session().Mask();
    Button(TIconButtonId::ibEditMode);
    ASSERT_TRUE(Form->QueryEditMode());
    Form->Session().SetActiveSlot(1);
    for (const Case& c : cases) {
        for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
            const bool sets = button == Qt::LeftButton;
            SCOPED_TRACE(std::string(c.Name) + (sets ? ", left" : ", right"));
            // The mask starts full of the opposite value, all clear for the left button and all
            // set for the right, so a written bit stands out from the untouched ones in both
            // directions.
            Form->Session().Mask().Clear(!sets);
            Button(c.Tool);
            const int steps = UndoCount();
            Drag({10, 10}, {20, 16}, Qt::NoModifier, button);
            EXPECT_EQ(mask.GetBit(c.On.x(), c.On.y()), sets);
            EXPECT_EQ(mask.GetBit(c.Off.x(), c.Off.y()), !sets);
            EXPECT_EQ(UndoCount(), steps + 1);
            Drag({10, 10}, {20, 16}, Qt::NoModifier, button);
            EXPECT_EQ(UndoCount(), steps + 1) << "the same shape again changes nothing";
        }
    }
    EXPECT_EQ(CountPixels(1), 0) << "the mask's shapes leave the pixels alone";
}

// A shape that changes nothing, on the pixels as on the mask, leaves no undo step and keeps what
// can be redone.
TEST_F(MainFormDrawingTest, AShapeThatChangesNothingKeepsTheHistoryAsItWas)
{
    Form->Session().SetActiveSlot(1);
    Button(TIconButtonId::ibToolRectangle);
    Drag({10, 10}, {20, 16});
    Drag({30, 30}, {40, 36});
    // Leaves one step to undo and one to redo, the state the shapes below must not disturb.
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(Image().GetPixel(30, 30), 0);

    Drag({10, 10}, {20, 16});
    Button(TIconButtonId::ibEditMode);
    // The right button clears bits on the mask, which changes nothing here because none have been
    // set under the rectangle.
    Drag({10, 10}, {20, 16}, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_EQ(Form->Session().RedoManager().Count(), 1);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Image().GetPixel(30, 30), 1) << "the undone rectangle comes back";
    EXPECT_EQ(Image().GetPixel(10, 10), 1);
}

// An undo clicked while the draw key still holds a keyboard stroke: the stroke so far is its
// step, and what the key draws afterwards is a stroke with a step of its own.
TEST_F(MainFormDrawingTest, AnUndoDuringAKeyboardStrokeEndsTheStrokeFirst)
{
    Form->Session().SetActiveSlot(1);
    Key(Qt::Key_B);
    MoveHeld(At(10, 10), Qt::NoButton);
    QWidget* keys = Form->UiControls().ScrollBox;
    // Right is pressed and released while Shift stays down: the event carries the Shift modifier
    // but no Shift key event of its own, so the stroke goes on.
    const auto shiftRight = [keys] {
        QTest::simulateEvent(keys, true, Qt::Key_Right, Qt::ShiftModifier, QString(), false);
        QTest::simulateEvent(keys, false, Qt::Key_Right, Qt::ShiftModifier, QString(), false);
    };
    QTest::simulateEvent(keys, true, Qt::Key_Shift, Qt::NoModifier, QString(), false);
    shiftRight();
    shiftRight();
    ASSERT_EQ(Image().GetPixel(12, 10), 1);
    // The stroke already counts as one step while the key is still held, which is what gives the
    // undo button something to take back.
    ASSERT_EQ(UndoCount(), 1);

    Button(TIconButtonId::ibUndo);
    EXPECT_EQ(CountPixels(1), 0);
    // Shift was never released, so this goes on from column 12 and draws at 13 as part of a new
    // stroke. The undo emptied the history, so the count is 1 again.
    shiftRight();
    QTest::simulateEvent(keys, false, Qt::Key_Shift, Qt::ShiftModifier, QString(), false);
    EXPECT_EQ(Image().GetPixel(13, 10), 1);
    EXPECT_EQ(UndoCount(), 1);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(CountPixels(1), 0);
}

TEST_F(MainFormDrawingTest, LeavingTheApplicationCancelsAStrokeWithoutArmingTheMouseGuard)
{
    Form->Session().SetActiveSlot(1);
    Key(Qt::Key_L);
    QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, At(10, 10));
    MoveHeld(At(30, 10), Qt::LeftButton);
    // The signal is raised directly, so the test needs no real change of the active application.
    emit TAppEvents::Instance().ApplicationDeactivated();
    EXPECT_FALSE(Main().Dragging());
    EXPECT_FALSE(Form->WorkspaceMouseGuardArmed());
    // The late release of a button pressed before the switch must not draw the cancelled line.
    QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, At(30, 10));
    EXPECT_EQ(CountPixels(1), 0);
    EXPECT_EQ(UndoCount(), 0);

    // A brush stroke ends too: the next point is a new stroke with its own undo step.
    Key(Qt::Key_B);
    QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, At(5, 5));
    emit TAppEvents::Instance().ApplicationDeactivated();
    // The button is still reported as held, so this move goes on drawing after the cut. The point
    // at (5, 5) stays as the first step, and what follows is the second.
    MoveHeld(At(5, 8), Qt::LeftButton);
    QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, At(5, 8));
    EXPECT_EQ(Image().GetPixel(5, 5), 1);
    EXPECT_EQ(UndoCount(), 2);

    // The very next click draws at once.
    Key(Qt::Key_P);
    Click(40, 40);
    EXPECT_EQ(Image().GetPixel(40, 40), 1);
}

TEST_F(MainFormDrawingTest, WithAnEditFieldFocusedTheCanvasTakesNoKey)
{
    Form->Session().SetActiveSlot(1);
    Key(Qt::Key_P);
    MoveHeld(At(10, 10), Qt::NoButton);
    // An edit field of a docked tool window.
    auto* edit = new QLineEdit(Form.get());
    edit->show();
    edit->setFocus();
    // Without the focus the test would prove nothing, so it stops here if the field didn't get it.
    ASSERT_TRUE(edit->hasFocus());
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Space, Qt::Key_Return, Qt::Key_L, Qt::Key_2})
        QTest::keyClick(edit, key);
    // Each key has a trace to check: the arrows would move the cursor, Space and Return would
    // draw, L would choose the line tool, and 2 is checked against the active slot.
    EXPECT_EQ(Main().KeyboardCursor(), (TPoint{10, 10}));
    EXPECT_EQ(CountPixels(1), 0);
    EXPECT_EQ(Form->QueryDrawTool(), TDrawTool::dtPoint);
    EXPECT_EQ(Form->Session().ActiveSlot(), 1);
    EXPECT_EQ(UndoCount(), 0);
}

TEST_F(MainFormDrawingTest, TheCharacterStampWritesTheChosenCharacterIntoThePicturesScreen)
{
    TNewImageOptions options;
    options.GraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
    Form->NewDocument(options);
    TCharacterDocument& document = Form->Session().CharacterDocument();
    // Eight characters in use take in number 5, whose eight bytes are 40 to 47. The byte 0xAA is
    // 10 10 10 10 in binary, four pixels of two bits with the value 2.
    document.GetCharacterSet(0).SetUsedCount(8);
    // Character 5 is all colour 2, so the stamp shows on the picture too.
    for (int y = 0; y < 8; ++y) document.GetCharacterSet(0).SetByte(5 * 8 + y, 0xAA);
    Form->SelectCharacter(0, 5, false, false);
    Button(TIconButtonId::ibToolCharacterCell);
    ASSERT_EQ(Form->QueryDrawTool(), TDrawTool::dtCharacterCell);
    // Waits up to two seconds for the mouse guard to disarm, so that the click below reaches the
    // tool.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->WorkspaceMouseGuardArmed(); }, 2000));
    const int undo = UndoCount();

    // Cells of this mode are four pixels wide and eight lines high.
    Click(9, 9);
    // Pixel (9, 9) is in column 9 / 4 = 2 and row 9 / 8 = 1, both rounded down. The cell to its
    // left stays 0, so the stamp wrote no wider than its own cell.
    EXPECT_EQ(document.Screen().GetCell(2, 1), 5);
    EXPECT_EQ(document.Screen().GetCell(1, 1), 0);
    EXPECT_EQ(Image().GetPixel(9, 9), 2);
    EXPECT_EQ(UndoCount(), undo + 1);
}

} // namespace
} // namespace orvik::main_form_drawing_tests
