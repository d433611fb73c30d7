/*
 * Tests the editor's mouse handling in three layers: coordinate helpers, Decide functions that
 * pick an action, and Handle functions that carry the action out. The handlers work through
 * TEditorMouseContext, which refers to state owned by the fixture, and pass the work on through
 * callbacks. Each fixture callback writes a line to Log, so a test can compare both the calls and
 * their order. A press may start a drag, moves update its preview, and the release commits or ends
 * it, so the order of Down, Move and Up matters within a test.
 */
#include "canvas/EditorMouseController.h"

#include "model/PixelImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvik {
namespace {

using B = TEditorMouseButton;
using T = TDrawTool;
using TShift = TShiftStateItem;

std::string Text(TPoint P)
{
    return std::to_string(P.X) + "," + std::to_string(P.Y);
}

// Right and Bottom are exclusive, so the single pixel 10,10 reads 10,10-11,11.
std::string Text(const TRect& R)
{
    return Text(TPoint{R.Left, R.Top}) + "-" + Text(TPoint{R.Right, R.Bottom});
}

TEST(EditorMouseGeometry, MouseToPixelRoundsTowardMinusInfinity)
{
    struct Case { int X, Y, W, H; bool Ok; TPoint Pixel; };
    // Truncating division would put -1 into pixel 0 and let a point left of the picture act on its
    // first column. Flooring gives -1 for -1 / 4 and -2 for -5 / 4. A pixel size of zero or less
    // fails and sets the output to (0, 0).
    const Case cases[] = {
        {-1, -1, 4, 4, true, {-1, -1}},
        {0, 7, 4, 4, true, {0, 1}},
        {-4, -5, 4, 4, true, {-1, -2}},
        {13, 9, 6, 3, true, {2, 3}},
        {5, 5, 0, 4, false, {0, 0}},
        {5, 5, 4, -1, false, {0, 0}},
    };
    for (const Case& c : cases) {
        TPoint pixel{77, 77};
        EXPECT_EQ(MouseToPixel(c.X, c.Y, c.W, c.H, pixel), c.Ok) << c.X << "," << c.Y;
        EXPECT_EQ(pixel, c.Pixel) << c.X << "," << c.Y;
    }
    TPoint pixel;
    EXPECT_FALSE(TryMouseToImagePixel({-1, -1}, 4, 4, 10, 10, pixel));
    EXPECT_EQ(pixel, (TPoint{-1, -1}));
    // 39 div 4 = 9 is the last of 10 pixels; 40 gives 10 and is outside.
    EXPECT_TRUE(TryMouseToImagePixel({39, 39}, 4, 4, 10, 10, pixel));
    EXPECT_FALSE(TryMouseToImagePixel({40, 0}, 4, 4, 10, 10, pixel));
    EXPECT_FALSE(TryMouseToImagePixel({4, 4}, 0, 4, 10, 10, pixel));
}

TEST(EditorMouseGeometry, SnapToTheNearerEndOfTheGridCell)
{
    struct Case { int V, Step, Expected; };
    // With step 8 one cell runs from 0 to 7 and the next starts at 8. 5 is 2 from the end and 5
    // from the start, so it goes to 7; -6 lies in the cell from -8 to -1 and goes to -8. Steps of
    // 1 and 0 leave the value alone.
    const Case cases[] = {{5, 8, 7}, {3, 8, 0},  {4, 8, 7}, {-1, 8, -1}, {-6, 8, -8},
                          {9, 8, 8}, {1, 3, 0},  {5, 1, 5}, {5, 0, 5}}; // 1 of 0..2 is a tie: the first wins
    for (const Case& c : cases) EXPECT_EQ(SnapToStep(c.V, c.Step), c.Expected) << c.V << "/" << c.Step;

    // Pixel (2, 5) at 3 x 2 canvas units: x snaps to 3, y to 7 on a 4 x 8 grid; back in canvas units.
    EXPECT_EQ(SnapMouseToGrid({7, 11}, 3, 2, 4, 8), (TPoint{9, 14}));
    EXPECT_EQ(SnapMouseToGrid({7, 11}, 3, 2, 0, 8), (TPoint{7, 11}));
    EXPECT_EQ(SnapMouseToGrid({7, 11}, 0, 2, 4, 8), (TPoint{7, 11}));
}

TEST(EditorMouseGeometry, RectFromPointsAndShapeConstraint)
{
    // Both points are included whatever their order, so the far side gets 1 added: 5 + 1 = 6 and 7
    // + 1 = 8.
    EXPECT_EQ(RectFromPoints({5, 7}, {2, 3}, 10, 10), (TRect{2, 3, 6, 8}));
    EXPECT_EQ(RectFromPoints({-3, 4}, {12, 4}, 10, 10), (TRect{0, 4, 10, 5}));
    EXPECT_EQ(RectFromPoints({20, 20}, {30, 30}, 10, 10), (TRect{10, 10, 10, 10}));

    const TShiftState shift{TShift::ssShift};
    struct Case { TPoint Current; T Tool; TShiftState Shift; TPoint Expected; };
    // The longer of the two distances becomes the side. From (10, 10) to (13, 20) they are 3 and
    // 10, so the corner goes to (20, 20). For (4, 12) they are -6 and 2, which gives y = 10 + 6 =
    // 16.
    const Case cases[] = {
        {{13, 20}, T::dtRectangle, shift, {20, 20}},
        {{13, 20}, T::dtEllipse, shift, {20, 20}},
        {{13, 20}, T::dtLine, shift, {13, 20}},
        {{13, 20}, T::dtRectangle, {}, {13, 20}},
        {{4, 12}, T::dtRectangle, shift, {4, 16}},  // left and down: the signs follow
        {{10, 7}, T::dtRectangle, shift, {13, 7}},  // a zero difference counts as positive
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConstrainShapePoint({10, 10}, c.Current, c.Tool, c.Shift), c.Expected) << Text(c.Current);
}

TEST(EditorMouseDecisions, MouseDown)
{
    using A = TEditorMouseDownAction;
    struct Case { B Button; bool Paste, Inside; T Tool; bool InSel, HasSel, Pixels; A Expected; };
    // The middle button wins even over a paste preview and outside the picture, a paste preview
    // wins over the tool, and otherwise a press outside does nothing. Editing the mask gives the
    // right button a drawing role in place of the eyedropper, but the move tool still ignores it.
    const Case cases[] = {
        {B::embMiddle, true, false, T::dtPoint, false, false, true, A::emdViewPan},
        {B::embLeft, true, false, T::dtMove, false, false, true, A::emdPastePlacement},
        {B::embRight, true, true, T::dtSelect, false, false, true, A::emdPastePlacement},
        {B::embLeft, false, false, T::dtPoint, false, false, true, A::emdNone},
        {B::embRight, false, true, T::dtSelect, false, false, true, A::emdEyedropper},
        {B::embRight, false, true, T::dtSelect, false, false, false, A::emdDragStart}, // the mask is edited
        {B::embLeft, false, true, T::dtSelect, false, false, true, A::emdDragStart},
        {B::embLeft, false, true, T::dtLine, false, false, true, A::emdDragStart},
        {B::embLeft, false, true, T::dtRectangle, false, false, true, A::emdDragStart},
        {B::embRight, false, true, T::dtEllipse, false, false, false, A::emdDragStart},
        {B::embLeft, false, true, T::dtFill, false, false, true, A::emdPointTool},
        {B::embLeft, false, true, T::dtBrush, false, false, true, A::emdPointTool},
        {B::embRight, false, true, T::dtText, false, false, false, A::emdPointTool},
        {B::embLeft, false, true, T::dtMove, true, true, true, A::emdMoveStart},
        {B::embLeft, false, true, T::dtMove, false, true, true, A::emdNone},
        {B::embRight, false, true, T::dtMove, true, true, false, A::emdNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideMouseDownAction(c.Button, c.Paste, c.Inside, c.Tool, c.InSel, c.HasSel, c.Pixels),
                  c.Expected)
            << int(c.Button) << " tool " << int(c.Tool) << " pixels " << c.Pixels;
}

TEST(EditorMouseDecisions, MouseMoveAndTheMaskToolValue)
{
    using A = TEditorMouseMoveAction;
    const TShiftState left{TShift::ssLeft};
    const TShiftState right{TShift::ssRight};
    struct Case { bool Pan, Paste, Clip; T Tool; TShiftState Shift; bool Pixels, Drag; A Expected; int Mask; };
    // Mask is the value expected in the output argument, and 9 means it was left untouched. When
    // the mask is edited, a held left button gives 1 and a held right button 0, even for
    // dtCharacterCell, where the action is still none.
    const Case cases[] = {
        {true, true, true, T::dtPoint, left, true, true, A::emmViewPan, 9},
        {false, true, true, T::dtPoint, left, true, true, A::emmPastePreview, 9},
        {false, true, false, T::dtPoint, {}, true, true, A::emmDragPreview, 9}, // no block: no preview
        {false, false, false, T::dtBrush, left, true, false, A::emmPointTool, 9},
        {false, false, false, T::dtCharacterCell, left, true, false, A::emmPointTool, 9},
        {false, false, false, T::dtFill, left, true, false, A::emmNone, 9},
        {false, false, false, T::dtBrush, right, true, false, A::emmNone, 9},
        {false, false, false, T::dtSpray, left, false, false, A::emmPointTool, 1},
        {false, false, false, T::dtPoint, right, false, false, A::emmPointTool, 0},
        {false, false, false, T::dtCharacterCell, left, false, false, A::emmNone, 1},
        {false, false, false, T::dtBrush, {}, false, false, A::emmNone, 9},
    };
    for (const Case& c : cases) {
        std::uint8_t mask = 9;
        EXPECT_EQ(DecideMouseMoveAction(c.Pan, c.Paste, c.Clip, mask, c.Tool, c.Shift, c.Pixels, c.Drag), c.Expected)
            << "tool " << int(c.Tool) << " pixels " << c.Pixels;
        EXPECT_EQ(mask, c.Mask) << "tool " << int(c.Tool);
    }
}

TEST(EditorMouseDecisions, MouseUp)
{
    using A = TEditorMouseUpAction;
    struct Case { bool Pan, Drag, PixelOk; T Tool; A Expected; };
    // Ending a pan comes before a drag. A move commits without a pixel under the pointer, because
    // a block may be dropped outside the picture, while a line needs one.
    const Case cases[] = {
        {true, true, true, T::dtSelect, A::emuEndPan},
        {false, false, true, T::dtSelect, A::emuNone},
        {false, true, false, T::dtMove, A::emuMoveCommit},
        {false, true, false, T::dtLine, A::emuDragWithoutPixel},
        {false, true, true, T::dtLine, A::emuShapeCommit},
        {false, true, true, T::dtSelect, A::emuSelectionCommit},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideMouseUpAction(c.Pan, c.Drag, c.PixelOk, c.Tool), c.Expected) << int(c.Tool);
}

// A 16 x 8 picture at 2 x 2 canvas units per pixel, every callback written to a log.
class EditorMouseHandlers : public ::testing::Test {
protected:
    // The body runs after Context is built, so the callbacks can be filled in here. The lambdas
    // capture the fixture and read its members when they are called.
    EditorMouseHandlers() : Image(16, 8)
    {
        Image.SetMaxPixelValue(3);
        for (int x = 0; x < 16; ++x) Image.SetPixel(x, 2, static_cast<std::uint8_t>(x % 4));
        Clipboard.Width = Clipboard.Height = 2;
        Clipboard.Pixels.assign(4, 1);
        Clipboard.MaskBits.assign(4, 0);
        auto& cb = Context.Callbacks;
        cb.ClearActiveControl = [this] { Log.push_back("clearFocus"); };
        cb.BeginViewPan = [this](std::int32_t x, std::int32_t y) { Log.push_back("beginPan " + Text(TPoint{x, y})); };
        cb.UpdateViewPan = [this](std::int32_t x, std::int32_t y) { Log.push_back("pan " + Text(TPoint{x, y})); };
        cb.EndViewPan = [this] { Log.push_back("endPan"); };
        cb.PushUndo = [this] { Log.push_back("undo"); };
        cb.InvalidateViews = [this] { Log.push_back("invalidate"); };
        cb.UpdateStatus = [this] { Log.push_back("status"); };
        cb.UpdateSlotPanels = [this] { Log.push_back("slots"); };
        cb.InvalidatePixelCell = [this](TPoint p) { Log.push_back("cell " + Text(p)); };
        cb.InvalidateToolPreview = [this](const TRect& r) { Log.push_back("preview " + Text(r)); };
        // The mask value is logged as it stands at the call, which shows that the handler sets it
        // before applying the tool.
        cb.ApplyToolAtPixel = [this](TPoint p, TShiftState) {
            Log.push_back("apply " + Text(p) + " mask " + std::to_string(MaskValue));
        };
        cb.ApplyDragTool = [this](TPoint a, TPoint b) { Log.push_back("shape " + Text(a) + " " + Text(b)); };
        cb.CaptureRectToBlock = [this](const TRect& r) {
            Log.push_back("capture " + Text(r));
            auto block = std::make_unique<TClipboardBlock>();
            block->Width = r.Width();
            block->Height = r.Height();
            return block;
        };
        cb.FreeMoveBlock = [this] {
            Log.push_back("free");
            MoveBlock.reset();
        };
        cb.ClearRectContent = [this](const TRect& r) { Log.push_back("clear " + Text(r)); };
        cb.PasteBlockAt = [this](const TClipboardBlock* b, std::int32_t x, std::int32_t y, std::int32_t t) {
            Log.push_back("pasteBlock " + std::to_string(b ? b->Width : 0) + " at " + Text(TPoint{x, y}) + " t " +
                          std::to_string(t));
        };
        cb.PasteClipboardAt = [this](std::int32_t x, std::int32_t y, std::int32_t t) {
            Log.push_back("paste " + Text(TPoint{x, y}) + " t " + std::to_string(t));
        };
    }

    TEditorMouseDownAction Down(B AButton, int X, int Y, TShiftState AShift = {})
    {
        // The helpers empty the log first, so an expectation covers a single event.
        Log.clear();
        return HandleEditorMouseDown(Context, AButton, AShift, X, Y);
    }
    TEditorMouseMoveAction Move(int X, int Y, TShiftState AShift = {})
    {
        Log.clear();
        return HandleEditorMouseMove(Context, AShift, X, Y);
    }
    TEditorMouseUpAction Up(B AButton, int X, int Y, TShiftState AShift = {})
    {
        Log.clear();
        return HandleEditorMouseUp(Context, AButton, AShift, X, Y);
    }
    void Select(const TRect& R)
    {
        State.HasSelection = true;
        State.SelectionRect = R;
    }

    TPixelImage Image;
    TClipboardBlock Clipboard;
    std::vector<std::string> Log;
    TMainCanvasInteractionState State;
    TPoint Cursor;
    bool CursorValid = false;
    std::unique_ptr<TClipboardBlock> MoveBlock;
    // Starts true so that a press is seen to clear it. MaskValue starts at 7 for the same reason,
    // as the handlers are expected to write 0 or 1.
    bool StrokeUndo = true;
    std::uint8_t MaskValue = 7;
    bool Modified = false;
    std::int32_t Slot = 2;
    // Declared after the members it refers to. Writes through it land in the fixture, where the
    // tests read them. At 2 x 2 units to a pixel, canvas point (6, 5) is pixel (3, 2).
    TEditorMouseContext Context{&Image, 2, 2, {}, State, Cursor, CursorValid, MoveBlock, nullptr, StrokeUndo,
                                MaskValue, Modified, Slot, T::dtPoint, true, false};
};

using TLines = std::vector<std::string>;

TEST_F(EditorMouseHandlers, MiddleButtonPansWithoutTakingTheFocus)
{
    Context.Tool = T::dtBrush;
    // A pan gets raw canvas coordinates, so a point outside the picture is accepted, and the focus
    // and the cursor stay untouched.
    EXPECT_EQ(Down(B::embMiddle, 300, -20), TEditorMouseDownAction::emdViewPan);
    EXPECT_EQ(Log, (TLines{"beginPan 300,-20"}));
    Context.ViewPanActive = true;
    EXPECT_EQ(Move(310, -25, {TShift::ssLeft}), TEditorMouseMoveAction::emmViewPan);
    EXPECT_EQ(Log, (TLines{"pan 310,-25"}));
    EXPECT_EQ(Up(B::embMiddle, 310, -25), TEditorMouseUpAction::emuEndPan);
    EXPECT_EQ(Log, (TLines{"endPan"}));
    EXPECT_FALSE(CursorValid);
}

TEST_F(EditorMouseHandlers, RightClickPicksTheColourOnPixelsAndStartsADragOnTheMask)
{
    Context.Tool = T::dtSelect;
    EXPECT_EQ(Down(B::embRight, 6, 5), TEditorMouseDownAction::emdEyedropper); // pixel (3, 2) holds 3
    EXPECT_EQ(Slot, 3);
    EXPECT_EQ(Log, (TLines{"clearFocus", "status", "slots"}));
    EXPECT_EQ(Cursor, (TPoint{3, 2}));
    EXPECT_TRUE(CursorValid);
    EXPECT_FALSE(State.Dragging);

    // The same click on the mask draws instead: the right button sets the mask value 0 and the
    // drag begins at the clicked pixel.
    Context.EditingPixels = false;
    EXPECT_EQ(Down(B::embRight, 6, 5), TEditorMouseDownAction::emdDragStart);
    EXPECT_TRUE(State.Dragging);
    EXPECT_EQ(MaskValue, 0);
    EXPECT_FALSE(StrokeUndo);
    EXPECT_EQ(State.DragStartPixel, (TPoint{3, 2}));
    EXPECT_EQ(Log, (TLines{"clearFocus", "status", "invalidate"}));
}

TEST_F(EditorMouseHandlers, PressOutsideThePictureOnlyTakesTheFocus)
{
    EXPECT_EQ(Down(B::embLeft, -1, -1), TEditorMouseDownAction::emdNone);
    EXPECT_EQ(Log, (TLines{"clearFocus"}));
    EXPECT_FALSE(CursorValid);
}

TEST_F(EditorMouseHandlers, PastePreviewPlacesOrCancelsWhateverTheTool)
{
    Context.ClipboardBlock = &Clipboard;
    Context.Tool = T::dtFill;
    State.PastePreviewActive = true;
    EXPECT_EQ(Move(9, 3), TEditorMouseMoveAction::emmPastePreview);
    EXPECT_EQ(State.PastePreviewPos, (TPoint{4, 1}));
    EXPECT_EQ(Log, (TLines{"cell 4,1", "status", "invalidate", "status"}));
    Move(-7, -1); // hangs over the corner
    // -7 / 2 is rounded down to -4, and the preview position is not clamped to the picture.
    EXPECT_EQ(State.PastePreviewPos, (TPoint{-4, -1}));

    // With Alt the last paste argument is 2, the same number as the fixture's Slot, and without it
    // -1. The undo step has to be saved before the paste changes the picture.
    EXPECT_EQ(Down(B::embLeft, 9, 3, {TShift::ssAlt}), TEditorMouseDownAction::emdPastePlacement);
    EXPECT_EQ(Log, (TLines{"clearFocus", "undo", "paste 4,1 t 2", "invalidate", "status"}));
    EXPECT_FALSE(State.PastePreviewActive);
    EXPECT_TRUE(Modified);

    State.PastePreviewActive = true;
    Modified = false;
    // Pixel 20 lies right of the 16-pixel picture, and the paste is still carried out there.
    Down(B::embLeft, 40, 3);
    EXPECT_EQ(Log, (TLines{"clearFocus", "undo", "paste 20,1 t -1", "invalidate", "status"}));

    State.PastePreviewActive = true;
    Modified = false;
    EXPECT_EQ(Down(B::embRight, 9, 3), TEditorMouseDownAction::emdPastePlacement);
    EXPECT_EQ(Log, (TLines{"clearFocus", "invalidate", "status"}));
    EXPECT_FALSE(State.PastePreviewActive);
    EXPECT_FALSE(Modified);
}

TEST_F(EditorMouseHandlers, MoveDroppedAtItsStartChangesNothingButFreesTheBlock)
{
    Context.Tool = T::dtMove;
    Select({2, 1, 6, 4});
    EXPECT_EQ(Down(B::embLeft, 8, 4), TEditorMouseDownAction::emdMoveStart);
    // The holder is freed before the new block is captured, and the picture is not cleared until
    // the drop.
    EXPECT_EQ(Log, (TLines{"clearFocus", "status", "free", "capture 2,1-6,4", "invalidate", "status"}));
    ASSERT_TRUE(MoveBlock);
    EXPECT_TRUE(State.Dragging);
    EXPECT_EQ(State.MovePreviewRect, (TRect{2, 1, 6, 4}));

    // Pressed at pixel (4, 2) and now at (5, 2): the preview follows the difference, one pixel to
    // the right.
    Move(10, 4, {TShift::ssLeft});
    EXPECT_EQ(State.MovePreviewRect, (TRect{3, 1, 7, 4}));
    Move(8, 4, {TShift::ssLeft});
    EXPECT_EQ(Up(B::embLeft, 8, 4), TEditorMouseUpAction::emuMoveCommit);
    EXPECT_EQ(Log, (TLines{"free", "invalidate", "status"}));
    EXPECT_FALSE(MoveBlock);
    EXPECT_FALSE(Modified);
    EXPECT_FALSE(State.Dragging);
    EXPECT_EQ(State.SelectionRect, (TRect{2, 1, 6, 4}));
}

TEST_F(EditorMouseHandlers, MoveCommitPastesTheBlockAndClipsTheSelection)
{
    Context.Tool = T::dtMove;
    Select({2, 1, 6, 4});
    Down(B::embLeft, 8, 4);
    Move(30, 12, {TShift::ssLeft}); // by (11, 4): the block hangs over the right and bottom edges
    EXPECT_EQ(State.MovePreviewRect, (TRect{13, 5, 17, 8}));
    EXPECT_EQ(Up(B::embLeft, 30, 12, {TShift::ssAlt}), TEditorMouseUpAction::emuMoveCommit);
    // Undo comes first to keep the old picture. The source is cleared before the paste, or a drop
    // overlapping it would lose part of the block. The block is freed once it has been pasted.
    EXPECT_EQ(Log, (TLines{"undo", "clear 2,1-6,4", "pasteBlock 4 at 13,5 t 2", "free", "invalidate", "status"}));
    EXPECT_EQ(State.SelectionRect, (TRect{13, 5, 16, 8}));
    EXPECT_TRUE(State.HasSelection);
    EXPECT_TRUE(Modified);

    // Dropped wholly outside: no selection is left.
    Select({2, 1, 6, 4});
    Down(B::embLeft, 8, 4);
    // Pixel 40 moves the block by 36 to columns 38 to 41, past the last column, 15.
    Move(80, 4, {TShift::ssLeft});
    Up(B::embLeft, 80, 4);
    EXPECT_FALSE(State.HasSelection);
    EXPECT_EQ(State.SelectionRect, (TRect{}));
}

TEST_F(EditorMouseHandlers, MoveNeedsAPressInsideTheSelection)
{
    Context.Tool = T::dtMove;
    Select({2, 1, 6, 4});
    // Pixel 6 equals the exclusive right edge of the selection, so it counts as outside.
    EXPECT_EQ(Down(B::embLeft, 12, 4), TEditorMouseDownAction::emdNone);
    EXPECT_FALSE(State.Dragging);
    EXPECT_EQ(Log, (TLines{"clearFocus"}));
}

TEST_F(EditorMouseHandlers, ShiftDraggedRectangleBecomesASquare)
{
    Context.Tool = T::dtRectangle;
    // The drag reaches pixel (20, 20), which the 16 x 8 picture does not have.
    Image.Resize(32, 32, true);
    EXPECT_EQ(Down(B::embLeft, 20, 20), TEditorMouseDownAction::emdDragStart);
    EXPECT_EQ(Log, (TLines{"clearFocus", "status", "preview 10,10-11,11"}));
    EXPECT_EQ(MaskValue, 1);

    EXPECT_EQ(Move(26, 40, {TShift::ssLeft, TShift::ssShift}), TEditorMouseMoveAction::emmDragPreview);
    // The pointer is at pixel (13, 20) and the cursor cells follow it. The drag end alone is
    // constrained, to 10 pixels along both axes.
    EXPECT_EQ(State.DragCurrentPixel, (TPoint{20, 20}));
    EXPECT_EQ(Log, (TLines{"cell 10,10", "cell 13,20", "status", "preview 10,10-21,21"}));

    EXPECT_EQ(Up(B::embLeft, 26, 40, {TShift::ssShift}), TEditorMouseUpAction::emuShapeCommit);
    EXPECT_EQ(Log, (TLines{"preview 10,10-21,21", "shape 10,10 20,20"}));
    EXPECT_FALSE(State.Dragging);

    Context.Tool = T::dtLine;
    Down(B::embLeft, 20, 20);
    // No move came before, so the end (13, 20) is taken from the release itself. Shift does not
    // constrain a line.
    Up(B::embLeft, 26, 40, {TShift::ssShift});
    EXPECT_EQ(Log, (TLines{"preview 10,10-14,21", "shape 10,10 13,20"}));
}

TEST_F(EditorMouseHandlers, SelectionDragSetsTheSelectionRectangle)
{
    Context.Tool = T::dtSelect;
    // An earlier mask region is set up so that the commit is seen to replace it with a plain
    // rectangle.
    State.SelectionRegion = TSelectionRegion::Mask({1, 1, 3, 3}, std::vector<std::uint8_t>{1, 0, 0, 1});
    Down(B::embLeft, 2, 2);
    Move(10, 14, {TShift::ssLeft});
    EXPECT_EQ(Log, (TLines{"cell 1,1", "cell 5,7", "status", "invalidate"})); // no shape preview for a selection
    // Pixel (3, 3) of the release counts, not the last move at (5, 7). With the exclusive edge the
    // rectangle ends at 4.
    EXPECT_EQ(Up(B::embLeft, 6, 6), TEditorMouseUpAction::emuSelectionCommit);
    EXPECT_EQ(State.SelectionRect, (TRect{1, 1, 4, 4}));
    EXPECT_TRUE(State.HasSelection);
    EXPECT_EQ(State.SelectionRegion.Kind(), TSelectionRegionKind::srkRectangle);
    EXPECT_EQ(Log, (TLines{"invalidate", "status"}));

    // Released without a picture: the drag only ends.
    Down(B::embLeft, 2, 2);
    // With no picture no pixel can be worked out, but the drag must still end, or later moves
    // would go on treating it as active.
    Context.Image = nullptr;
    EXPECT_EQ(Up(B::embLeft, 6, 6), TEditorMouseUpAction::emuDragWithoutPixel);
    EXPECT_EQ(Log, (TLines{"invalidate"}));
    EXPECT_FALSE(State.Dragging);
}

TEST_F(EditorMouseHandlers, BrushStrokeSkipsThePathOutsideThePicture)
{
    Context.Tool = T::dtBrush;
    EXPECT_EQ(Down(B::embLeft, 4, 4), TEditorMouseDownAction::emdPointTool);
    EXPECT_EQ(Log, (TLines{"clearFocus", "status", "apply 2,2 mask 1"}));
    EXPECT_FALSE(StrokeUndo);

    // The action is still the point tool, but outside the picture nothing is applied and the
    // cursor keeps its last pixel.
    EXPECT_EQ(Move(-3, 4, {TShift::ssLeft}), TEditorMouseMoveAction::emmPointTool);
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(Cursor, (TPoint{2, 2}));

    EXPECT_EQ(Move(6, 4, {TShift::ssLeft}), TEditorMouseMoveAction::emmPointTool);
    // The skipped stretch is not filled in: there is one apply, for the new pixel. This move on
    // pixels leaves 0 in the mask value, although the press had set it to 1.
    EXPECT_EQ(Log, (TLines{"cell 2,2", "cell 3,2", "status", "apply 3,2 mask 0"}));
    // Without a button the pointer still carries the keyboard cursor.
    EXPECT_EQ(Move(8, 4), TEditorMouseMoveAction::emmNone);
    EXPECT_EQ(Log, (TLines{"cell 3,2", "cell 4,2", "status"}));
    Move(9, 5);
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(Up(B::embLeft, 9, 5), TEditorMouseUpAction::emuNone);
}

TEST_F(EditorMouseHandlers, MaskStrokesTakeTheValueFromTheHeldButton)
{
    Context.Tool = T::dtSpray;
    Context.EditingPixels = false;
    CursorValid = true;
    // Puts the cursor on the pixel the moves hit, so no cell or status lines appear. The spray is
    // applied again even though the pixel has not changed.
    Cursor = {1, 1};
    EXPECT_EQ(Move(2, 2, {TShift::ssRight}), TEditorMouseMoveAction::emmPointTool);
    EXPECT_EQ(Log, (TLines{"apply 1,1 mask 0"}));
    EXPECT_EQ(Move(2, 2, {TShift::ssLeft}), TEditorMouseMoveAction::emmPointTool);
    EXPECT_EQ(Log, (TLines{"apply 1,1 mask 1"}));
    EXPECT_EQ(Move(2, 2), TEditorMouseMoveAction::emmNone);
    // Without a button the mask value goes back to 0 and does not keep the 1 of the move before.
    EXPECT_EQ(MaskValue, 0);
}

TEST_F(EditorMouseHandlers, EmptyCallbacksAreSkipped)
{
    Context.Callbacks = {};
    Context.Tool = T::dtMove;
    Select({2, 1, 6, 4});
    EXPECT_EQ(Down(B::embLeft, 8, 4), TEditorMouseDownAction::emdMoveStart);
    // The block comes from the capture callback, so without it the drag starts with nothing to
    // move, and the release changes nothing.
    EXPECT_FALSE(MoveBlock);
    Move(12, 4, {TShift::ssLeft});
    EXPECT_EQ(State.MovePreviewRect, (TRect{2, 1, 6, 4})); // nothing held, nothing moves
    EXPECT_EQ(Up(B::embLeft, 12, 4), TEditorMouseUpAction::emuMoveCommit);
    EXPECT_FALSE(Modified);
    Context.Tool = T::dtRectangle;
    Down(B::embLeft, 4, 4);
    EXPECT_EQ(Up(B::embLeft, 8, 8), TEditorMouseUpAction::emuShapeCommit);
}

} // namespace
} // namespace orvik
