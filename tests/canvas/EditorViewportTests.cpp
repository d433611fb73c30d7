/*
 * Checks the functions that zoom, scroll and pan a pixel editor's view, move its keyboard cursor
 * and turn key actions into callbacks. Many cases sit in tables: a loop sets up a fresh view,
 * cursor or recorder for a row, makes the call and compares the outcome. A fake scroll view takes
 * the place of a real window. Unless a test changes it, its client area starts at screen (100, 50)
 * and the content lies 4 pixels in from the scrolled origin, so content x = screen x - 100 + Horz
 * - 4 and content y = screen y - 50 + Vert - 4. The expected positions rest on these offsets.
 */
#include "canvas/EditorViewport.h"

#include "canvas/CanvasTestSupport.h"
#include "canvas/FakeScrollView.h"
#include "model/PixelImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace orvik {
namespace {

using test::TFakeScrollView;

// Builds an action from just the parts a case cares about. Slot and tool default to -1, which
// ekcSelectColor refuses as a slot, so a colour case that forgets its slot cannot pass as handled.
TEditorKeyAction Key(TEditorKeyCommand ACommand, std::int32_t ASlot = -1, std::int32_t ATool = -1, TPoint ADelta = {},
                     bool ADraw = false)
{
    return {ACommand, ASlot, ATool, ADelta, ADraw};
}

// The two tables are inverses only for the eight real steps. Outside them, index to factor returns
// the caller's fallback, while factor to index settles on a fixed step.
TEST(EditorViewportZoom, IndexAndFactorTables)
{
    // The fallback 99 is not a zoom factor, so the rows for -1 and 8 show that it was handed back
    // and not read from the table.
    const std::vector<std::pair<int, int>> factorOfIndex{{-1, 99}, {0, 1},  {1, 2},  {2, 4},  {3, 8},
                                                         {4, 12},  {5, 16}, {6, 24}, {7, 32}, {8, 99}};
    for (const auto& [index, factor] : factorOfIndex) EXPECT_EQ(ZoomFactorOfIndex(index, 99), factor) << index;

    // 3 and 0 are not zoom factors and both give index 5, the step of factor 16.
    const std::vector<std::pair<int, int>> indexOfFactor{{1, 0}, {2, 1},  {4, 2},  {8, 3},  {12, 4},
                                                         {24, 6}, {32, 7}, {16, 5}, {3, 5},  {0, 5}};
    for (const auto& [factor, index] : indexOfFactor) EXPECT_EQ(ZoomIndexOfFactor(factor), index) << factor;
}

// A notch is 120. Whole notches are counted by dropping the remainder, with at least one step
// taken: 239 gives one step, from 2 to 3, and -60 still gives one, from 2 to 1.
TEST(EditorViewportZoom, WheelSteps)
{
    struct Case { int Index, Count, Delta, Expected; };
    // With a count of 0 there is no valid range to clamp to, so the index comes back as it was.
    const Case cases[] = {
        {2, 8, 360, 5},  // three notches
        {2, 8, -60, 1},  // a part of a notch is still one step
        {7, 8, 120, 7},  // clamped at the top
        {0, 8, -240, 0}, // and at the bottom
        {2, 8, 0, 1},    // zero counts as down
        {2, 8, 239, 3},
        {3, 0, 120, 3},  // no steps at all
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepZoomIndexByWheel(c.Index, c.Count, c.Delta), c.Expected) << c.Index << " " << c.Delta;
}

// Zooming takes three steps in a fixed order: capture the anchor at the old pixel size, resize the
// content, then apply the anchor at the new size. In the first row client x 50 with Horz 40 is
// content x 86, image x 21.5. At 8 pixels that is content x 172, so Horz must become 172 + 4 - 50
// = 126.
TEST(EditorViewportZoom, AnchorKeepsTheImagePointUnderTheMouse)
{
    struct Case { TPoint Mouse; int OldPixel, NewPixel, Horz, Vert; };
    const Case cases[] = {
        {{150, 90}, 4, 8, 40, 30},   // zoom in, scrolled
        {{121, 61}, 2, 4, 0, 0},     // unscrolled, near the client corner
        {{290, 140}, 8, 4, 200, 100}, // zoom out
        {{237, 77}, 3, 12, 17, 9},   // fractional pixel under the mouse
    };
    for (const Case& c : cases) {
        TFakeScrollView view;
        // The content is an image of 256 x 192 at the old zoom, so the scroll range fits the row's
        // starting position.
        view.ContentWidth = 256 * c.OldPixel;
        view.ContentHeight = 192 * c.OldPixel;
        view.Horz = c.Horz;
        view.Vert = c.Vert;
        TZoomAnchor anchor;
        ASSERT_TRUE(CaptureZoomAnchor(&view, c.Mouse, c.OldPixel, c.OldPixel, anchor));
        EXPECT_EQ(anchor.ClientPoint, (TPoint{c.Mouse.X - 100, c.Mouse.Y - 50}));
        // Must be read before the resize and the new scroll position, since both change what lies
        // under the mouse.
        const TPoint before = view.ScreenToContent(c.Mouse);

        // The scroll limits follow from the content size, so the new size has to be in place
        // before the anchor sets a position.
        view.SetContentSize(256 * c.NewPixel, 192 * c.NewPixel);
        ApplyZoomAnchor(&view, c.Mouse, c.NewPixel, c.NewPixel, anchor);

        const TPoint after = view.ScreenToContent(c.Mouse);
        // Scroll positions are whole pixels, so the image point may be off by up to one screen
        // pixel, which is 1 / NewPixel of an image pixel.
        EXPECT_NEAR(double(after.X) / c.NewPixel, double(before.X) / c.OldPixel, 1.0 / c.NewPixel) << c.Mouse.X;
        EXPECT_NEAR(double(after.Y) / c.NewPixel, double(before.Y) / c.OldPixel, 1.0 / c.NewPixel) << c.Mouse.Y;
    }
}

// The client area is half open: screen x 100 to 299 and y 50 to 149 are inside, 300 and 150 are
// not. A pixel size of zero or less is refused in either direction.
TEST(EditorViewportZoom, AnchorNeedsAViewAPixelSizeAndTheMouseInside)
{
    TFakeScrollView view;
    TZoomAnchor anchor;
    EXPECT_FALSE(CaptureZoomAnchor(nullptr, {150, 90}, 4, 4, anchor));
    EXPECT_FALSE(CaptureZoomAnchor(&view, {150, 90}, 0, 4, anchor));
    EXPECT_FALSE(CaptureZoomAnchor(&view, {150, 90}, 4, -1, anchor));
    EXPECT_FALSE(CaptureZoomAnchor(&view, {99, 90}, 4, 4, anchor));
    EXPECT_FALSE(CaptureZoomAnchor(&view, {300, 90}, 4, 4, anchor)); // x = client width
    EXPECT_TRUE(CaptureZoomAnchor(&view, {299, 149}, 4, 4, anchor));
    EXPECT_FALSE(IsPointInScrollBox(nullptr, {150, 90}));
    EXPECT_TRUE(IsPointInScrollBox(&view, {100, 50}));
    EXPECT_FALSE(IsPointInScrollBox(&view, {100, 150}));
}

TEST(EditorViewportGeometry, CenterViewOnCellPutsTheCellInTheMiddle)
{
    TFakeScrollView view; // 200 x 100 client, 800 x 600 paint box
    // Horz becomes 404 + 4 - 100 = 308 and Vert 324 + 4 - 50 = 278, both within the scroll range,
    // so the centre is met exactly.
    CenterViewOnCell(&view, 50, 40, 8, 8, 100, 75);
    // Cell (50, 40) spans 400..408 x 320..328; its centre (404, 324) at client (100, 50).
    EXPECT_EQ(view.ScreenToClient(view.ContentToScreen({404, 324})), (TPoint{100, 50}));

    // A cell beyond the grid is taken as the last one; the far corner cannot scroll further.
    CenterViewOnCell(&view, 500, 500, 8, 8, 100, 75);
    // The last cell is (99, 74) with its centre at (796, 596). Centring it would need Horz 700 and
    // Vert 550, but the range ends at 608 and 508.
    EXPECT_EQ(view.Horz, view.HorzMaximum());
    EXPECT_EQ(view.Vert, view.VertMaximum());
    // Column -3 is taken as column 0, whose centre would need Horz 4 + 4 - 100 = -92, so the view
    // stops at 0.
    CenterViewOnCell(&view, -3, 0, 8, 8, 100, 75);
    EXPECT_EQ(view.Horz, 0);
}

// A half page is half the client size, 100 across and 50 down. In the second row the view shows
// content x -4 to 196. One step gives 96 to 296, still short of 301, and the second gives 196 to
// 396. The return value tells whether the view moved, not whether the rectangle is visible.
TEST(EditorViewportGeometry, EnsureRectVisibleScrollsByHalfPages)
{
    struct Case { TRect Rect; TRect Padding; bool Scrolled; int Horz, Vert; };
    // Padding narrows the area that counts as visible. With 150 on the left and right of a 200
    // wide client nothing remains, and no scrolling could help, so the view must stay put.
    const Case cases[] = {
        {{10, 10, 20, 20}, {}, false, 0, 0},           // already visible
        {{300, 10, 301, 11}, {}, true, 200, 0},         // two half pages of 100 to the right
        {{10, 120, 11, 121}, {}, true, 0, 50},          // below: one half page of 50 is enough
        {{0, 0, 4, 4}, {8, 8, 0, 0}, false, 0, 0},      // padding beyond the top left cannot scroll back
        {{5, 5, 5, 9}, {}, false, 0, 0},                // empty rectangle
        {{10, 10, 20, 20}, {150, 0, 150, 0}, false, 0, 0}, // padding leaves nothing visible
    };
    for (const Case& c : cases) {
        TFakeScrollView view;
        EXPECT_EQ(EnsureRectVisible(&view, c.Rect, c.Padding), c.Scrolled) << c.Rect.Left << "," << c.Rect.Top;
        EXPECT_EQ(view.Horz, c.Horz) << c.Rect.Left;
        EXPECT_EQ(view.Vert, c.Vert) << c.Rect.Top;
    }
    EXPECT_FALSE(EnsureRectVisible(nullptr, {0, 0, 1, 1}, {}));
}

// Starts at Horz 400, where the view shows content x 396 to 596. One step back to 300 shows 296 to
// 496, which takes in the rectangle at 300. Vert stays, as rows 296 to 396 already hold it.
TEST(EditorViewportGeometry, EnsureRectVisibleScrollsBackLeftAndUp)
{
    TFakeScrollView view;
    view.Horz = 400;
    view.Vert = 300;
    // Left of the view: one half page of 100 back is enough.
    EXPECT_TRUE(EnsureRectVisible(&view, {300, 310, 301, 311}, {}));
    EXPECT_EQ(view.Horz, 300);
    EXPECT_EQ(view.Vert, 300);
    // A far rectangle needs more than one call.
    EXPECT_TRUE(EnsureRectVisible(&view, {0, 0, 1, 1}, {}));
    EXPECT_TRUE(EnsureRectVisible(&view, {0, 0, 1, 1}, {}));
    EXPECT_TRUE(EnsureRectVisible(&view, {0, 0, 1, 1}, {}));
    EXPECT_EQ(view.Horz, 0);
    EXPECT_EQ(view.Vert, 0);
}

// The right and bottom of the range are exclusive and rounded up, so a partly visible cell counts.
// With Horz 100 and Vert 40 the content runs from (96, 36) to (296, 136), and dividing by 8 gives
// columns 12 to 37 and rows 4.5 to 17, hence {12, 4, 37, 17}.
TEST(EditorViewportGeometry, VisibleCellRange)
{
    struct Case { int Horz, Vert; TRect Expected; };
    const Case cases[] = {
        {0, 0, {0, 0, 25, 12}},      // client 200 x 100 from paint box (-4, -4): cells 0..24.5, 0..12
        {100, 40, {12, 4, 37, 17}},
        {404, 404, {50, 50, 75, 63}}, // clamped to the grid's columns
    };
    for (const Case& c : cases) {
        TFakeScrollView view;
        view.ContentWidth = 600;
        view.ContentHeight = 800;
        view.Horz = c.Horz;
        view.Vert = c.Vert;
        EXPECT_EQ(VisibleCellRange(&view, 75, 100, 8, 8), c.Expected) << c.Horz << "," << c.Vert;
    }
    // Without a view the whole grid is returned, so a caller that paints this range leaves nothing
    // out.
    EXPECT_EQ(VisibleCellRange(nullptr, 75, 100, 8, 8), (TRect{0, 0, 75, 100}));

    // A view with no width or height still names one cell; one beyond the grid cannot.
    TFakeScrollView view;
    view.Width = 0;
    view.Height = 0;
    EXPECT_EQ(VisibleCellRange(&view, 10, 10, 8, 8), (TRect{0, 0, 1, 1}));
    // This offset puts the client corner at content (500, 500), cell 62, past a grid of 10. Both
    // ends clamp to 10 and the range is empty, so the minimum of one cell does not hold here.
    view.ContentOffset = {-500, -500};
    EXPECT_EQ(VisibleCellRange(&view, 10, 10, 8, 8), (TRect{10, 10, 10, 10}));
}

// The rectangle reaches 3 pixels before the cell and 4 past it. The offset counts in cells, not
// pixels: (1, 2) at 4 pixels per cell moves the result by (4, 8). A cell outside the image
// invalidates nothing, which the empty lists check.
TEST(EditorViewportGeometry, InvalidatePixelCellRectLeavesRoomAndClips)
{
    struct Case { TPoint Cell; TPoint Offset; std::vector<TRect> Expected; };
    const Case cases[] = {
        {{2, 3}, {0, 0}, {{5, 9, 16, 20}}},     // [8 - 3, 12 + 4) x [12 - 3, 16 + 4)
        {{2, 3}, {1, 2}, {{9, 17, 20, 28}}},    // playfield offset
        {{0, 0}, {0, 0}, {{0, 0, 8, 8}}},       // clipped at the paint box's corner
        {{99, 0}, {0, 0}, {{393, 0, 400, 8}}},  // the last column clipped at the paint box's right edge
        {{100, 0}, {0, 0}, {}},                 // outside the image
        {{-1, 0}, {0, 0}, {}},
    };
    for (const Case& c : cases) {
        TFakeScrollView view;
        view.ContentWidth = 400;
        view.ContentHeight = 200;
        InvalidatePixelCellRect(&view, c.Cell, 100, 50, c.Offset, 4, 4);
        EXPECT_EQ(view.Invalidated, c.Expected) << c.Cell.X << "," << c.Cell.Y;
    }
}

// Only an invalid cursor is moved to the visible corner. Either way the result is clamped to the
// 100 x 50 image and marked valid, so (150, 90) becomes (99, 49).
TEST(EditorViewportCursor, EnsureCursorInRect)
{
    struct Case { TPoint Cursor; bool Valid; TRect Visible; TPoint Expected; };
    const Case cases[] = {
        {{0, 0}, false, {10, 20, 50, 60}, {10, 20}},   // an invalid cursor starts at the visible corner
        {{0, 0}, false, {150, 90, 160, 99}, {99, 49}}, // clamped into the image
        {{5, 6}, true, {10, 20, 50, 60}, {5, 6}},      // a valid one stays, even out of view
        {{120, -4}, true, {0, 0, 10, 10}, {99, 0}},
    };
    for (const Case& c : cases) {
        TPoint cursor = c.Cursor;
        bool valid = c.Valid;
        EnsureCursorInRect(cursor, valid, c.Visible, 100, 50);
        EXPECT_TRUE(valid);
        EXPECT_EQ(cursor, c.Expected) << c.Cursor.X << "," << c.Cursor.Y;
    }
}

// The old position and validity are handed back along with the change flag. A change means a
// different position or a cursor that was not valid before, so a move stopped by the edge reports
// none unless it also makes the cursor valid.
TEST(EditorViewportCursor, MoveCursorByClampsAndReportsChange)
{
    struct Case { TPoint Cursor; bool Valid; TPoint Delta; TPoint Expected; bool Changed; };
    const Case cases[] = {
        {{5, 5}, true, {1, 0}, {6, 5}, true},
        {{99, 5}, true, {1, 0}, {99, 5}, false}, // at the right edge
        {{99, 5}, false, {1, 0}, {99, 5}, true}, // becoming valid is a change
        {{3, 3}, true, {-10, 100}, {0, 49}, true},
        {{0, 0}, true, {0, 0}, {0, 0}, false},
    };
    for (const Case& c : cases) {
        TPoint cursor = c.Cursor;
        bool valid = c.Valid;
        // Starting values that differ from the expected ones, so the checks below fail if the call
        // leaves either output unwritten.
        TPoint oldCursor{-7, -7};
        bool oldValid = !c.Valid;
        EXPECT_EQ(MoveCursorBy(cursor, valid, c.Delta, 100, 50, oldCursor, oldValid), c.Changed) << c.Cursor.X;
        EXPECT_EQ(cursor, c.Expected);
        EXPECT_TRUE(valid);
        EXPECT_EQ(oldCursor, c.Cursor);
        EXPECT_EQ(oldValid, c.Valid);
    }
}

TEST(EditorViewportCursor, PaintsADottedFrameAroundTheCell)
{
    constexpr TColor Ink = 0x00FF00;
    test::TTestCanvas canvas(16, 16, 0);
    canvas.Canvas.Brush.Color = 0x123456;
    // Cell (1, 1) at 4 pixels covers 4 to 7. The frame goes one pixel further, to 8, on the right
    // and bottom.
    PaintKeyboardCursorRect(canvas.Canvas, {1, 1}, true, Ink, 4, 4);
    // Frame [4, 9) x [4, 9): only its border, not every pixel of it, nothing inside or outside.
    int onFrame = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if (canvas.At(x, y) != Ink) continue;
            const bool border = x >= 4 && x <= 8 && y >= 4 && y <= 8 && (x == 4 || x == 8 || y == 4 || y == 8);
            EXPECT_TRUE(border) << x << "," << y;
            ++onFrame;
        }
    // The border of a 5 x 5 square has 16 pixels. The limits demand more than a few dots yet less
    // than a solid line, without fixing the dot pattern.
    EXPECT_GT(onFrame, 4);
    EXPECT_LT(onFrame, 16);
    EXPECT_EQ(canvas.Canvas.Brush.Color, 0x123456u); // the caller's canvas state is kept

    // With an invalid cursor nothing may be drawn.
    test::TTestCanvas untouched(16, 16, 0);
    PaintKeyboardCursorRect(untouched.Canvas, {1, 1}, false, Ink, 4, 4);
    EXPECT_EQ(untouched.Count(Ink), 0);
}

// Writes down callbacks as short strings in the order they arrive, so one comparison checks which
// ones ran, with what arguments and in what order.
struct TKeyRecorder {
    std::vector<std::string> Log;
    // The lambdas hold a pointer to this recorder, so it must stay alive and in place as long as
    // the returned callbacks are in use.
    TEditorKeyCallbacks Callbacks()
    {
        TEditorKeyCallbacks c;
        // Logs the numeric value of the command, so the expected "edit1" to "edit4" depend on the
        // order of the enum and change if it is renumbered.
        c.EditCommand = [this](TEditorKeyCommand cmd) { Log.push_back("edit" + std::to_string(int(cmd))); };
        c.CancelTransientState = [this] { Log.push_back("cancel"); };
        c.UpdateSlotPanels = [this] { Log.push_back("slots"); };
        c.SelectTool = [this](std::int32_t i) { Log.push_back("tool" + std::to_string(i)); };
        c.MoveKeyboardCursor = [this](std::int32_t dx, std::int32_t dy, bool draw) {
            Log.push_back("move" + std::to_string(dx) + "," + std::to_string(dy) + (draw ? "d" : ""));
        };
        c.DrawAtKeyboardCursor = [this] { Log.push_back("draw"); };
        c.EnsureKeyboardCursor = [this] { Log.push_back("ensure"); };
        c.ApplyToolAtPixel = [this](TPoint p) {
            Log.push_back("apply" + std::to_string(p.X) + "," + std::to_string(p.Y));
        };
        c.PushUndo = [this] { Log.push_back("undo"); };
        c.InvalidateViews = [this] { Log.push_back("invalidate"); };
        c.UpdateStatus = [this] { Log.push_back("status"); };
        return c;
    }
};

TEST(EditorViewportKeys, CommandsDispatchToTheirCallbacks)
{
    using K = TEditorKeyCommand;
    struct Case { TEditorKeyAction Action; bool Handled; std::vector<std::string> Log; int Slot; };
    // The final argument of the call below is 3, the highest slot accepted: 3 is stored and
    // reported, while 4 and -1 leave the slot at 1 and return false.
    const Case cases[] = {
        {Key(K::ekcNone), false, {}, 1},
        {Key(K::ekcUndo), true, {"edit1"}, 1},
        {Key(K::ekcCut), true, {"edit2"}, 1},
        {Key(K::ekcCopy), true, {"edit3"}, 1},
        {Key(K::ekcPaste), true, {"edit4"}, 1},
        {Key(K::ekcCancel), true, {"cancel"}, 1},
        {Key(K::ekcSelectColor, 3), true, {"slots"}, 3},
        {Key(K::ekcSelectColor, 4), false, {}, 1}, // above the mode's last slot: passes on
        {Key(K::ekcSelectColor, -1), false, {}, 1},
        {Key(K::ekcSelectTool, -1, 6), true, {"tool6"}, 1},
        {Key(K::ekcMoveCursor, -1, -1, {0, -1}, true), true, {"move0,-1d"}, 1},
        {Key(K::ekcDrawAtCursor), true, {"draw"}, 1},
    };
    for (const Case& c : cases) {
        TKeyRecorder recorder;
        TPoint cursor{2, 1};
        bool modified = false, strokeUndo = true;
        std::uint8_t maskValue = 1;
        std::int32_t slot = 1;
        // The image is null, so these commands must work without a picture.
        EXPECT_EQ(HandleEditorKeyAction(TCanvasFocus::cfCanvas, nullptr, recorder.Callbacks(), cursor, modified,
                                        strokeUndo, maskValue, slot, false, c.Action, 3),
                  c.Handled)
            << int(c.Action.Command);
        EXPECT_EQ(recorder.Log, c.Log) << int(c.Action.Command);
        EXPECT_EQ(slot, c.Slot);
        EXPECT_FALSE(modified);
    }
}

// Any key is left alone when the focus is on another control, but cfNone is treated like the
// canvas. A command without a callback still counts as handled.
TEST(EditorViewportKeys, FocusElsewhereTakesNoKeyAndEmptyCallbacksAreSkipped)
{
    TKeyRecorder recorder;
    TPoint cursor;
    bool modified = false, strokeUndo = false;
    std::uint8_t maskValue = 0;
    std::int32_t slot = 0;
    const TEditorKeyAction undo = Key(TEditorKeyCommand::ekcUndo);
    EXPECT_FALSE(HandleEditorKeyAction(TCanvasFocus::cfOther, nullptr, recorder.Callbacks(), cursor, modified,
                                       strokeUndo, maskValue, slot, false, undo, 3));
    EXPECT_TRUE(recorder.Log.empty());
    EXPECT_TRUE(HandleEditorKeyAction(TCanvasFocus::cfNone, nullptr, recorder.Callbacks(), cursor, modified,
                                      strokeUndo, maskValue, slot, false, undo, 3));
    EXPECT_TRUE(HandleEditorKeyAction(TCanvasFocus::cfCanvas, nullptr, {}, cursor, modified, strokeUndo, maskValue,
                                      slot, false, undo, 3));
    EXPECT_FALSE(IsFocusOnCanvas(TCanvasFocus::cfOther));
}

// The flag before the action picks the path. When false, the pixel is set to 0 through undo,
// repaint and status. When true, the work goes to the tool callback with a mask value of 0.
TEST(EditorViewportKeys, DeleteAtCursorClearsThePixelOrErasesTheMask)
{
    TPixelImage image(8, 4);
    image.SetMaxPixelValue(3);
    // Filled with 2 so that a cleared pixel differs from its neighbours.
    image.Clear(2);
    const TEditorKeyAction del = Key(TEditorKeyCommand::ekcDeleteAtCursor);

    TKeyRecorder pixels;
    // The recorder's EnsureKeyboardCursor only logs, so the cursor keeps the position given here.
    TPoint cursor{5, 3};
    bool modified = false, strokeUndo = true;
    std::uint8_t maskValue = 1;
    std::int32_t slot = 1;
    EXPECT_TRUE(HandleEditorKeyAction(TCanvasFocus::cfCanvas, &image, pixels.Callbacks(), cursor, modified,
                                      strokeUndo, maskValue, slot, false, del, 3));
    EXPECT_EQ(pixels.Log, (std::vector<std::string>{"ensure", "undo", "invalidate", "status"}));
    EXPECT_EQ(image.GetPixel(5, 3), 0);
    EXPECT_EQ(image.GetPixel(4, 3), 2);
    EXPECT_TRUE(modified);
    EXPECT_EQ(maskValue, 1);

    TKeyRecorder mask;
    modified = false;
    EXPECT_TRUE(HandleEditorKeyAction(TCanvasFocus::cfCanvas, &image, mask.Callbacks(), cursor, modified, strokeUndo,
                                      maskValue, slot, true, del, 3));
    EXPECT_EQ(mask.Log, (std::vector<std::string>{"ensure", "apply5,3"}));
    // The mask value and the stroke flag are passed by reference and changed for the caller. The
    // modified flag stays false, as this path leaves the edit to ApplyToolAtPixel, which here only
    // logs.
    EXPECT_EQ(maskValue, 0);
    EXPECT_FALSE(strokeUndo);
    EXPECT_FALSE(modified);

    // Without a picture, or with the cursor off it, nothing is written.
    TKeyRecorder none;
    // Column 8 is one past the last column of the 8 wide image. The key is still handled and the
    // cursor still ensured, but no undo step is asked for.
    cursor = {8, 0};
    EXPECT_TRUE(HandleEditorKeyAction(TCanvasFocus::cfCanvas, &image, none.Callbacks(), cursor, modified, strokeUndo,
                                      maskValue, slot, false, del, 3));
    EXPECT_TRUE(HandleEditorKeyAction(TCanvasFocus::cfCanvas, nullptr, none.Callbacks(), cursor, modified,
                                      strokeUndo, maskValue, slot, false, del, 3));
    EXPECT_EQ(none.Log, (std::vector<std::string>{"ensure", "ensure"}));
    EXPECT_FALSE(modified);
}

// The expected scroll position is the one at the start minus the mouse's distance from StartMouse,
// limited to the scroll range. For mouse (44, -26) that is 100 - (44 - 54) = 110 and 100 - (-26 +
// 6) = 120.
TEST(EditorViewportPan, FollowsTheMouseAndReleasesAtTheEnd)
{
    TFakeScrollView view;
    view.Horz = 100;
    view.Vert = 100;
    TViewPanState pan;
    // The start is given in paint box coordinates but kept in screen coordinates, the same kind
    // UpdatePanState takes. Content moves under the mouse while panning, so a content position
    // would not be a fixed reference.
    BeginPanState(&view, 50, 40, pan); // paint box (50, 40) = client (-46, -56) = screen (54, -6)
    EXPECT_TRUE(pan.Active);
    EXPECT_EQ(pan.StartMouse, (TPoint{54, -6}));
    EXPECT_TRUE(view.Captured);
    EXPECT_TRUE(view.PanCursor);

    struct Step { TPoint Mouse; int Horz, Vert; };
    const Step steps[] = {
        {{44, -26}, 110, 120},  // dragging up-left scrolls right-down
        {{84, 14}, 70, 80},
        {{5000, -6}, 0, 100},   // clamped
        {{-5000, -5000}, 608, 508},
    };
    for (const Step& s : steps) {
        UpdatePanState(&view, s.Mouse.X, s.Mouse.Y, pan);
        EXPECT_EQ(view.Horz, s.Horz) << s.Mouse.X;
        EXPECT_EQ(view.Vert, s.Vert) << s.Mouse.Y;
    }

    EndPanState(&view, pan);
    EXPECT_FALSE(pan.Active);
    EXPECT_FALSE(view.Captured);
    EXPECT_FALSE(view.PanCursor);
    // Had the pan still been active, mouse x 0 would have moved Horz to 100 + 54 = 154.
    UpdatePanState(&view, 0, 0, pan); // no pan: nothing moves
    EXPECT_EQ(view.Horz, 608);
}

} // namespace
} // namespace orvik
