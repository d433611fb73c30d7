/*
 * Checks the controller that keeps the main canvas's interaction state: selection, drag, paste
 * preview, keyboard cursor, view pan and a few one-shot flags. State is set through setters, can
 * be carried elsewhere as a snapshot by capture and apply, and some flags are cleared by the very
 * call that reads them. Scrolling, panning and the wheel work on a fake scroll view that records
 * its position. Cursor plans, paint rectangles and workspace dispatch are static, so their results
 * depend on the arguments alone.
 */
#include "canvas/MainCanvasController.h"

#include "canvas/FakeScrollView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvik {
namespace {

using test::TFakeScrollView;

// A 3 x 2 mask over (4, 4)..(7, 6) with a hole: an irregular selection.
TSelectionRegion MaskRegion()
{
    // The bits run row by row, three to a row, so the single 0 is the hole at (6, 4). Right and
    // bottom are exclusive: 7 - 4 = 3 columns, 6 - 4 = 2 rows.
    const std::uint8_t bits[] = {1, 1, 0, 1, 1, 1};
    return TSelectionRegion::Mask({4, 4, 7, 6}, bits);
}

TEST(MainCanvasController, StartsResetAndResetsAgain)
{
    TMainCanvasController c;
    EXPECT_FALSE(c.GetViewPanActive());
    EXPECT_FALSE(c.ConsumeSuppressedMouseInput());
    EXPECT_FALSE(c.KeyboardScrollMouseGuard());
    EXPECT_FALSE(c.KeyboardCursorValid());
    EXPECT_FALSE(c.Dragging());
    EXPECT_FALSE(c.GetHasSelection());
    EXPECT_FALSE(c.PastePreviewActive());
    EXPECT_TRUE(c.MoveStartRect().IsEmpty());
    EXPECT_FALSE(c.ConsumeStatusUpdateRequest());

    // State is moved away from its starting values first, so that the checks after Reset cannot
    // pass merely because nothing was ever set.
    c.SetKeyboardCursorState({3, 4}, true);
    c.SetDragging(true);
    c.SetSelectionRect({1, 1, 5, 5});
    c.SetPastePreviewActive(true);
    c.SetPastePreviewPos({9, 9});
    c.SetMoveStartRect({1, 2, 3, 4});
    c.SuppressWorkspaceMouseInput();
    c.RequestStatusUpdate();
    c.BeginKeyboardScrollMouseGuard({1, 1});
    c.Reset();
    EXPECT_FALSE(c.KeyboardCursorValid());
    EXPECT_EQ(c.KeyboardCursor(), (TPoint{}));
    EXPECT_FALSE(c.Dragging());
    EXPECT_FALSE(c.GetHasSelection());
    EXPECT_FALSE(c.PastePreviewActive());
    EXPECT_EQ(c.PastePreviewPos(), (TPoint{}));
    EXPECT_EQ(c.MoveStartRect(), (TRect{}));
    EXPECT_FALSE(c.ConsumeSuppressedMouseInput());
    EXPECT_FALSE(c.ConsumeStatusUpdateRequest());
    EXPECT_FALSE(c.KeyboardScrollMouseGuard());
}

TEST(MainCanvasController, SelectionSetters)
{
    TMainCanvasController c;
    // The flag cannot create a selection: with no region there is nothing to switch on. With a
    // region it leaves the rectangle as it is, and false removes the selection.
    c.SetHasSelection(true); // nothing to select
    EXPECT_FALSE(c.GetHasSelection());

    c.SetSelectionRect({2, 3, 6, 8});
    EXPECT_TRUE(c.GetHasSelection());
    EXPECT_EQ(c.GetSelectionRect(), (TRect{2, 3, 6, 8}));
    c.SetHasSelection(true);
    EXPECT_EQ(c.GetSelectionRect(), (TRect{2, 3, 6, 8}));
    c.SetHasSelection(false);
    EXPECT_FALSE(c.GetHasSelection());

    // Left 6 lies beyond right 2, so the rectangle is empty and counts as no selection rather than
    // being turned round.
    c.SetSelectionRect({6, 3, 2, 8}); // inverted
    EXPECT_FALSE(c.GetHasSelection());

    c.SetSelectionRegion(MaskRegion());
    EXPECT_TRUE(c.SelectionRegion().IsMask());
    EXPECT_EQ(c.GetSelectionRect(), (TRect{4, 4, 7, 6}));
    c.ClearSelection();
    EXPECT_FALSE(c.GetHasSelection());
}

TEST(MainCanvasController, CaptureAndApplyKeepAnIrregularSelectionOnlyWhileItsRectangleStays)
{
    TMainCanvasController c;
    c.SetSelectionRegion(MaskRegion());
    c.SetDragging(true);
    c.SetDragStartPixel({1, 2});
    c.SetDragCurrentPixel({3, 4});
    c.SetPastePreviewActive(true);
    c.SetPastePreviewPos({-2, 5});
    c.SetMoveStartRect({0, 0, 2, 2});
    c.SetMovePreviewRect({1, 1, 3, 3});

    // The snapshot carries the selection twice, as a bounding rectangle and as a region. Applying
    // it keeps the region while its bounds equal the rectangle; that is how the hole at (6, 4)
    // survives the trip to the other controller.
    TMainCanvasInteractionState state = c.CaptureInteractionState();
    EXPECT_TRUE(state.HasSelection);
    EXPECT_EQ(state.SelectionRect, (TRect{4, 4, 7, 6}));
    EXPECT_TRUE(state.SelectionRegion.IsMask());

    TMainCanvasController other;
    other.ApplyInteractionState(state);
    EXPECT_TRUE(other.SelectionRegion().IsMask());
    EXPECT_FALSE(other.SelectionRegion().Contains(6, 4));
    EXPECT_TRUE(other.Dragging());
    EXPECT_EQ(other.DragStartPixel(), (TPoint{1, 2}));
    EXPECT_EQ(other.DragCurrentPixel(), (TPoint{3, 4}));
    EXPECT_TRUE(other.PastePreviewActive());
    EXPECT_EQ(other.PastePreviewPos(), (TPoint{-2, 5}));
    EXPECT_EQ(other.MoveStartRect(), (TRect{0, 0, 2, 2}));
    EXPECT_EQ(other.MovePreviewRect(), (TRect{1, 1, 3, 3}));

    // The region in the snapshot still spans (4, 4) to (7, 6) while the rectangle now ends at 8.
    // The rectangle wins and the mask is dropped, so code that changes just the rectangle loses an
    // irregular shape.
    state.SelectionRect = {4, 4, 8, 6}; // a handler changed the rectangle
    other.ApplyInteractionState(state);
    EXPECT_EQ(other.SelectionRegion().Kind(), TSelectionRegionKind::srkRectangle);
    EXPECT_EQ(other.GetSelectionRect(), (TRect{4, 4, 8, 6}));

    // The flag overrules the rectangle and region, which are both still filled in.
    state.HasSelection = false;
    other.ApplyInteractionState(state);
    EXPECT_FALSE(other.GetHasSelection());

    // A rectangle without a region of its own selects the rectangle.
    TMainCanvasInteractionState rectangle;
    rectangle.HasSelection = true;
    rectangle.SelectionRect = {1, 1, 3, 3};
    // Applying replaces the whole interaction state. The drag that was on ends here because a
    // fresh snapshot has Dragging off.
    other.ApplyInteractionState(rectangle);
    EXPECT_EQ(other.GetSelectionRect(), (TRect{1, 1, 3, 3}));
    EXPECT_FALSE(other.Dragging());

    other.SetDragging(true);
    other.SetPastePreviewActive(true);
    // Cancelling ends the drag and the paste preview but leaves the selection in place.
    other.CancelInteraction();
    EXPECT_FALSE(other.Dragging());
    EXPECT_FALSE(other.PastePreviewActive());
    EXPECT_TRUE(other.GetHasSelection());
    EXPECT_EQ(other.MovePreviewRect(), (TRect{}));
}

TEST(MainCanvasController, OneShotFlags)
{
    TMainCanvasController c;
    c.SuppressWorkspaceMouseInput();
    EXPECT_TRUE(c.ConsumeSuppressedMouseInput());
    EXPECT_FALSE(c.ConsumeSuppressedMouseInput());
    c.SuppressWorkspaceMouseInput();
    c.ReleaseWorkspaceMouseInput();
    EXPECT_FALSE(c.ConsumeSuppressedMouseInput());

    c.RequestStatusUpdate();
    // Starting a capture discards a request made earlier, so what is consumed afterwards belongs
    // to the captured stretch. Several requests in that stretch count as one.
    c.BeginStatusUpdateCapture();
    EXPECT_FALSE(c.ConsumeStatusUpdateRequest());
    c.RequestStatusUpdate();
    c.RequestStatusUpdate();
    EXPECT_TRUE(c.ConsumeStatusUpdateRequest());
    EXPECT_FALSE(c.ConsumeStatusUpdateRequest());
}

TEST(MainCanvasController, KeyboardScrollGuardIgnoresOnlyTheMoveAtTheRememberedPosition)
{
    TMainCanvasController c;
    EXPECT_FALSE(c.IgnoreMouseMoveAt({10, 10}));

    // Begin remembers the mouse position and tells whether the guard was already on at that place.
    // End takes that answer back as its first argument, and whether a scroll happened as its
    // second. A scroll switches the guard on; without one the earlier state returns. The two calls
    // belong together, and Begin's result has to be passed on unchanged.
    EXPECT_FALSE(c.BeginKeyboardScrollMouseGuard({10, 10}));
    c.EndKeyboardScrollMouseGuard(false, true);
    EXPECT_TRUE(c.IgnoreMouseMoveAt({10, 10}));
    EXPECT_TRUE(c.IgnoreMouseMoveAt({10, 10}));
    // A move to another position is a real one: it is let through and also ends the guard, so a
    // later return to (10, 10) is no longer ignored.
    EXPECT_FALSE(c.IgnoreMouseMoveAt({11, 10}));
    EXPECT_FALSE(c.IgnoreMouseMoveAt({10, 10})); // switched off by the other position

    // Without a scroll the guard goes back to what it was.
    EXPECT_FALSE(c.BeginKeyboardScrollMouseGuard({10, 10}));
    c.EndKeyboardScrollMouseGuard(false, false);
    EXPECT_FALSE(c.KeyboardScrollMouseGuard());
    c.BeginKeyboardScrollMouseGuard({10, 10});
    c.EndKeyboardScrollMouseGuard(false, true);
    EXPECT_TRUE(c.BeginKeyboardScrollMouseGuard({10, 10})); // still at the same place
    c.EndKeyboardScrollMouseGuard(true, false);
    EXPECT_TRUE(c.KeyboardScrollMouseGuard());
    // The guard was on for (10, 10), but at a new place Begin answers false. Ending without a
    // scroll therefore leaves it off.
    EXPECT_FALSE(c.BeginKeyboardScrollMouseGuard({20, 20})); // a new place is remembered
    c.EndKeyboardScrollMouseGuard(false, false);
    EXPECT_FALSE(c.KeyboardScrollMouseGuard());

    c.BeginKeyboardScrollMouseGuard({20, 20});
    c.ReleaseKeyboardScrollMouseGuard();
    EXPECT_FALSE(c.IgnoreMouseMoveAt({20, 20}));
}

TEST(MainCanvasController, EnsurePaintRectVisibleArmsTheGuardOnlyWhenItScrolls)
{
    TFakeScrollView view;
    TMainCanvasController c;
    // The first rectangle is already in view, so nothing scrolls and a mouse move at (150, 80) is
    // still handled. The second lies at x 300, outside the view, and makes it scroll.
    EXPECT_FALSE(c.EnsurePaintRectVisible(&view, {10, 10, 11, 11}, {}, {150, 80}));
    EXPECT_FALSE(c.IgnoreMouseMoveAt({150, 80}));

    EXPECT_TRUE(c.EnsurePaintRectVisible(&view, {300, 10, 301, 11}, {}, {150, 80}));
    EXPECT_GT(view.Horz, 0);
    EXPECT_TRUE(c.IgnoreMouseMoveAt({150, 80}));
}

TEST(MainCanvasController, KeyboardCursorMovePlan)
{
    struct Case { int Dx, Dy; bool Pmg, Stamp; TKeyboardCursorMovePlan Expected; };
    // The stamp multiplies each step by the cell size, 1 x 4 across and -1 x 8 down. With both
    // flags set the PMG canvas decides: steps stay single pixels and the bounds become 192 x 120
    // instead of 160 x 96.
    const Case cases[] = {
        {1, 0, false, false, {{1, 0}, 160, 96}},
        {1, 0, false, true, {{4, 0}, 160, 96}},   // the stamp walks whole 4 x 8 cells
        {0, -1, false, true, {{0, -8}, 160, 96}},
        {1, -1, true, true, {{1, -1}, 192, 120}}, // the PMG canvas walks screen pixels
    };
    for (const Case& c : cases) {
        const auto plan = TMainCanvasController::BuildKeyboardCursorMovePlan(c.Dx, c.Dy, c.Pmg, c.Stamp, 160, 96, 192,
                                                                             120, 4, 8);
        EXPECT_EQ(plan.Delta, c.Expected.Delta) << c.Dx << "," << c.Dy << " " << c.Pmg << c.Stamp;
        EXPECT_EQ(plan.BoundsWidth, c.Expected.BoundsWidth);
        EXPECT_EQ(plan.BoundsHeight, c.Expected.BoundsHeight);
    }
}

TEST(MainCanvasController, CursorPaintRectangles)
{
    // The rectangle is moved by the offset, then scaled, and right and bottom get one extra pixel:
    // left (2 + 1) x 4 = 12, right (4 + 1) x 4 + 1 = 21, top (3 + 2) x 2 = 10, bottom (5 + 2) x 2
    // + 1 = 15.
    EXPECT_EQ(TMainCanvasController::BuildImageCursorPaintRect({2, 3, 4, 5}, {1, 2}, 4, 2),
              (TRect{12, 10, 21, 15}));
    // Cells of 16 x 8 start 28 pixels down: top 28 + 2 x 8 = 44 and bottom 28 + 4 x 8 + 1 = 61.
    // The left edge has no such offset, 1 x 16 = 16.
    EXPECT_EQ(TMainCanvasController::BuildGridCursorPaintRect({1, 2, 3, 4}, 16, 8, 28), (TRect{16, 44, 49, 61}));
}

TEST(MainCanvasController, KeyboardCursorRoutines)
{
    TMainCanvasController c;
    // A cursor that is not yet valid is placed at the top left of the rectangle passed in.
    c.EnsureKeyboardCursor({30, 20, 60, 40}, 50, 25);
    EXPECT_TRUE(c.KeyboardCursorValid());
    EXPECT_EQ(c.KeyboardCursor(), (TPoint{30, 20}));

    TPoint old;
    bool oldValid = false;
    // The target 130 is clamped to the last column, 49. The return value says whether the cursor
    // really moved, so the next step right answers false at the edge. The old position and its
    // validity come back through the last two arguments.
    EXPECT_TRUE(c.MoveKeyboardCursor(100, 0, 50, 25, old, oldValid));
    EXPECT_EQ(c.KeyboardCursor(), (TPoint{49, 20}));
    EXPECT_EQ(old, (TPoint{30, 20}));
    EXPECT_TRUE(oldValid);
    EXPECT_FALSE(c.MoveKeyboardCursor(1, 0, 50, 25, old, oldValid));

    EXPECT_FALSE(c.UpdateKeyboardCursorAtPixel({49, 20}, old, oldValid));
    EXPECT_TRUE(c.UpdateKeyboardCursorAtPixel({3, 4}, old, oldValid));
    EXPECT_EQ(old, (TPoint{49, 20}));
    c.ClearKeyboardCursor();
    EXPECT_FALSE(c.KeyboardCursorValid());
    EXPECT_TRUE(c.UpdateKeyboardCursorAtPixel({0, 0}, old, oldValid)); // the same place, but it was invalid
    EXPECT_FALSE(oldValid);
    c.SetKeyboardCursor({7, 7});
    EXPECT_TRUE(c.KeyboardCursorValid());
    EXPECT_EQ(c.KeyboardCursor(), (TPoint{7, 7}));
}

TEST(MainCanvasController, WorkspaceInputGoesToItsHandlers)
{
    std::vector<std::string> log;
    TMainCanvasWorkspaceInputHandlers h;
    // The factories build handlers that write into the shared log. The name is captured by value
    // because the factory's parameter is gone by the time the handler runs; the log is captured by
    // reference and has to outlive the handlers.
    const auto down = [&log](const char* name) {
        return [&log, name](TEditorMouseButton b, TShiftState, std::int32_t x, std::int32_t y) {
            log.push_back(std::string(name) + std::to_string(int(b)) + ":" + std::to_string(x) + "," +
                          std::to_string(y));
        };
    };
    const auto move = [&log](const char* name) {
        return [&log, name](TShiftState, std::int32_t, std::int32_t) { log.push_back(name); };
    };
    const auto key = [&log](const char* name, bool result) {
        return [&log, name, result](const TEditorKeyAction&) {
            log.push_back(name);
            return result;
        };
    };
    h.TileMouseDown = down("tileDown");
    h.MapMouseDown = down("mapDown");
    h.WorldMapMouseDown = down("worldDown");
    h.TileMouseMove = move("tileMove");
    h.MapMouseMove = move("mapMove");
    h.WorldMapMouseMove = move("worldMove");
    h.TileMouseUp = down("tileUp");
    h.MapMouseUp = down("mapUp");
    h.WorldMapMouseUp = down("worldUp");
    // The key handlers return different results, so the table can tell whether the dispatcher
    // passes on the handler's answer. For the mouse it reports instead whether the workspace has a
    // handler group at all.
    h.TileKeyAction = key("tileKey", true);
    h.MapKeyAction = key("mapKey", false);
    h.WorldMapKeyAction = key("worldKey", true);

    using W = TEditorWorkspaceState;
    struct Case { W Workspace; bool Handled; bool KeyHandled; std::vector<std::string> Log; };
    // The graphics workspace reaches no handler and reports false, which leaves the input to the
    // caller. The screen layout shares the map's handlers.
    const Case cases[] = {
        {W::ewsGraphics, false, false, {}},
        {W::ewsScreenLayout, true, false, {"mapDown1:5,6", "mapMove", "mapUp1:5,6", "mapKey"}},
        {W::ewsMap, true, false, {"mapDown1:5,6", "mapMove", "mapUp1:5,6", "mapKey"}},
        {W::ewsTile, true, true, {"tileDown1:5,6", "tileMove", "tileUp1:5,6", "tileKey"}},
        {W::ewsWorldMap, true, true, {"worldDown1:5,6", "worldMove", "worldUp1:5,6", "worldKey"}},
    };
    const TEditorKeyAction action{};
    for (const Case& c : cases) {
        log.clear();
        const TEditorMouseButton right = TEditorMouseButton::embRight;
        EXPECT_EQ(TMainCanvasController::DispatchWorkspaceMouseDown(c.Workspace, right, {}, 5, 6, h), c.Handled);
        EXPECT_EQ(TMainCanvasController::DispatchWorkspaceMouseMove(c.Workspace, {}, 5, 6, h), c.Handled);
        EXPECT_EQ(TMainCanvasController::DispatchWorkspaceMouseUp(c.Workspace, right, {}, 5, 6, h), c.Handled);
        EXPECT_EQ(TMainCanvasController::DispatchWorkspaceKeyAction(c.Workspace, action, h), c.KeyHandled);
        EXPECT_EQ(log, c.Log) << int(c.Workspace);
    }

    // Unassigned handlers: the mouse still counts as handled, a key does not.
    const TMainCanvasWorkspaceInputHandlers none;
    EXPECT_TRUE(TMainCanvasController::DispatchWorkspaceMouseDown(W::ewsTile, {}, {}, 0, 0, none));
    EXPECT_TRUE(TMainCanvasController::DispatchWorkspaceMouseMove(W::ewsMap, {}, 0, 0, none));
    EXPECT_TRUE(TMainCanvasController::DispatchWorkspaceMouseUp(W::ewsWorldMap, {}, {}, 0, 0, none));
    EXPECT_FALSE(TMainCanvasController::DispatchWorkspaceKeyAction(W::ewsTile, action, none));
}

TEST(MainCanvasController, WheelZoomsOnlyInsideTheViewWithAHandler)
{
    TFakeScrollView view;
    TMainCanvasController c;
    std::vector<std::int32_t> deltas;
    const TMainCanvasZoomHandler zoom = [&deltas](std::int32_t d, TPoint p) {
        deltas.push_back(d);
        EXPECT_EQ(p, (TPoint{150, 80}));
    };
    // Each of these four calls lacks one condition: the enabling flag, the handler, a point inside
    // the view, and the view itself. The last call meets them all and passes its delta of -360 on
    // in one piece.
    EXPECT_FALSE(c.HandleMouseWheel(false, &view, 120, {150, 80}, zoom));
    EXPECT_FALSE(c.HandleMouseWheel(true, &view, 120, {150, 80}, {}));
    EXPECT_FALSE(c.HandleMouseWheel(true, &view, 120, {50, 80}, zoom));
    EXPECT_FALSE(c.HandleMouseWheel(true, nullptr, 120, {150, 80}, zoom));
    EXPECT_TRUE(deltas.empty());
    EXPECT_TRUE(c.HandleMouseWheel(true, &view, -360, {150, 80}, zoom));
    EXPECT_EQ(deltas, (std::vector<std::int32_t>{-360}));
}

TEST(MainCanvasController, TouchpadWheelDeltasGatherIntoSteps)
{
    struct Case { std::vector<std::int32_t> Deltas; std::vector<std::int32_t> Zooms; std::int32_t Pending; };
    // Deltas add up until their sum reaches 60 in either direction; then the whole sum is passed
    // on and counting restarts at 0. Five times 15 zooms by 60 at the fourth and leaves 15. In the
    // last case 59 + 1 zooms by 60, and 200 goes through whole rather than as steps of 60.
    const Case cases[] = {
        {{120, 120}, {120, 120}, 0},             // a mouse wheel zooms at every notch
        {{15, 15, 15}, {}, 45},                  // a touchpad flick below the threshold waits
        {{15, 15, 15, 15, 15}, {60}, 15},        // and zooms once the sum reaches 60
        {{-20, -20, -20}, {-60}, 0},
        {{40, -30, 50}, {60}, 0},                // opposite deltas cancel
        {{59, 1, 200}, {60, 200}, 0},
    };
    TFakeScrollView view;
    for (const Case& c : cases) {
        // A new controller for each case, because the unspent remainder stays in the controller
        // between calls.
        TMainCanvasController controller;
        std::vector<std::int32_t> zooms;
        const TMainCanvasZoomHandler zoom = [&zooms](std::int32_t d, TPoint) { zooms.push_back(d); };
        // The wheel counts as handled even when the sum is too small to zoom yet.
        for (std::int32_t d : c.Deltas) EXPECT_TRUE(controller.HandleMouseWheel(true, &view, d, {150, 80}, zoom));
        EXPECT_EQ(zooms, c.Zooms) << c.Deltas.size();
        EXPECT_EQ(controller.PendingWheelDelta(), c.Pending);
    }
}

TEST(MainCanvasController, ViewPanRunsOnlyBetweenBeginAndEnd)
{
    TFakeScrollView view;
    TMainCanvasController c;
    c.UpdateViewPan(&view, 0, 0);
    EXPECT_EQ(view.Horz, 0);
    c.EndViewPan(&view);
    EXPECT_FALSE(view.PanCursor);

    // Begin takes a point in the view, the updates take screen coordinates. Going from (144, 84)
    // to (104, 64) scrolls by 40 and 20: the position grows as the mouse moves left and up, so the
    // picture follows the mouse.
    c.BeginViewPan(&view, 40, 30); // screen (144, 84)
    EXPECT_TRUE(c.GetViewPanActive());
    c.UpdateViewPan(&view, 104, 64);
    EXPECT_EQ(view.Horz, 40);
    EXPECT_EQ(view.Vert, 20);
    c.EndViewPan(&view);
    EXPECT_FALSE(c.GetViewPanActive());
    EXPECT_FALSE(view.Captured);
    // After the end an update has no effect, and the view stays where the pan left it.
    c.UpdateViewPan(&view, 0, 0);
    EXPECT_EQ(view.Horz, 40);
}

} // namespace
} // namespace orvik
