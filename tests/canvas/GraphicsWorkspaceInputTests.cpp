// Pointer, scalpel, keyboard and layer input of the graphics workspace host.
#include "GraphicsHostTestRig.h"
#include "support/KeyActions.h"

#include <gtest/gtest.h>

namespace orvik::graphics_input_tests {
namespace {

using test::ShapeRegion;
using test::TGraphicsHostRig;
using test::TPictureRows;
using enum TDrawTool;
using enum TEditorMouseButton;
using enum TShiftStateItem;
using enum TScalpelInputMode;

// With pixels being edited, the right button picks the slot under the pointer, here 2 at (1, 1),
// and leaves the document alone, hence no undo step. With the mask being edited it clears the bit
// there instead, which is an edit and costs one step.
TEST(GraphicsWorkspaceInput, RightButtonPicksTheColourOrErasesTheMask)
{
    struct TCase {
        const char* Name;
        bool EditPixels;
        std::int32_t Slot;
        TPictureRows Bits;
        int Undo;
    };
    const TCase cases[] = {
        {"pixels: eyedropper", true, 2, {"111", "111"}, 0},
        {"mask: erases", false, 1, {"111", "1.1"}, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGraphicsHostRig rig({"...", ".2."});
        // The mask starts all set, so a cleared bit shows up as a dot. On an empty mask the
        // erasing case would look the same as no action.
        rig.Session.Mask().Clear(true);
        rig.Settings.EditPixels = c.EditPixels;
        rig.Drag({{1, 1}}, {}, embRight);
        EXPECT_EQ(rig.Session.ActiveSlot(), c.Slot);
        EXPECT_EQ(rig.Pixels(), (TPictureRows{"...", ".2."}));
        EXPECT_EQ(rig.Bits(), c.Bits);
        EXPECT_EQ(rig.UndoCount(), c.Undo);
    }
}

// Both corners belong to the selection: dragging between (1, 1) and (3, 2) selects columns 1 to 3
// of rows 1 and 2. The second case swaps start and end, so the corners have to be put in order
// before the rectangle is built.
TEST(GraphicsWorkspaceInput, SelectToolDragsARectangle)
{
    struct TCase {
        TPoint From;
        TPoint To;
    };
    for (const TCase& c : {TCase{{1, 1}, {3, 2}}, TCase{{3, 2}, {1, 1}}}) {
        TGraphicsHostRig rig({".....", ".....", "....."});
        // An irregular selection is set first to prove that the drag replaces it with a plain
        // rectangle and that pixel (0, 0) drops out.
        rig.Canvas.SetSelectionRegion(ShapeRegion({"X....", ".....", "....."}));
        rig.Settings.Tool = dtSelect;
        const TGraphicsMouseUpPlan plan = rig.Drag({c.From, c.To});
        EXPECT_TRUE(plan.UpdateSelection);
        EXPECT_EQ(rig.Selection(), (TPictureRows{".....", ".XXX.", ".XXX."}));
        EXPECT_FALSE(rig.Canvas.SelectionRegion().IsMask());
        EXPECT_EQ(rig.UndoCount(), 0);
    }
}

// The selected rectangle {0, 0, 2, 1} excludes its right and bottom edges and so holds the pixels
// 1 and 2. Moved by (2, 1), they land on the two 3s of row 1. Opaque, they overwrite both; with
// Alt the 1 counts as transparent, so the first 3 survives and the result is "32". The source
// pixels are cleared in both cases.
TEST(GraphicsWorkspaceInput, HandToolMovesTheSelectedBlock)
{
    struct TCase {
        const char* Name;
        TShiftState Shift;
        TPictureRows After;
    };
    const TCase cases[] = {
        {"opaque", {}, {"......", "..12..", "......"}},
        {"Alt: the active colour is transparent", {ssAlt}, {"......", "..32..", "......"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGraphicsHostRig rig({"12....", "..33..", "......"});
        rig.Canvas.SetSelectionRect({0, 0, 2, 1});
        rig.Settings.Tool = dtMove;
        rig.Down({0, 0}, embLeft, c.Shift);
        // The carried block exists from the press until the release, after which the host must
        // have dropped it again.
        EXPECT_NE(rig.Host.MoveBlock(), nullptr);
        // A copy, because the case is const. The left button is part of the state during the move,
        // while the release gets the bare modifiers again.
        TShiftState held = c.Shift;
        rig.Move({2, 1}, held.Include(ssLeft));
        const TGraphicsMouseUpPlan plan = rig.Up({2, 1}, c.Shift);
        EXPECT_EQ(rig.Pixels(), c.After);
        EXPECT_EQ(rig.Canvas.GetSelectionRect(), (TRect{2, 1, 4, 2}));
        EXPECT_TRUE(plan.UpdateSelection);
        EXPECT_TRUE(plan.SchedulePreview);
        EXPECT_TRUE(plan.FlushPreview);
        EXPECT_EQ(rig.Host.MoveBlock(), nullptr);
        EXPECT_EQ(rig.UndoCount(), 1);
    }
}

// The shape selects three of the four 1s and leaves out (1, 0), so that pixel has to stay behind
// in each case. Moved by (2, 1), the three land on (2, 1), (2, 2) and (3, 2).
TEST(GraphicsWorkspaceInput, MovingAnIrregularSelectionKeepsItsShapeOnThePicture)
{
    const TPictureRows before{"11....", "11....", "......", "......"};
    const TPictureRows shape{"X.....", "XX....", "......", "......"};
    struct TCase {
        const char* Name;
        TPoint From;
        TPoint To;
        TPictureRows Pixels;
        TPictureRows Selection;
    };
    // Pixels carried past an edge are lost together with their part of the selection. A shift of
    // (5, 3) keeps just the pixel from (0, 0), now at (5, 3); a shift of (-1, 0) keeps just the
    // one from (1, 1), now at (0, 1).
    const TCase cases[] = {
        {"inside the picture", {0, 0}, {2, 1}, {".1....", "..1...", "..11..", "......"},
         {"......", "..X...", "..XX..", "......"}},
        {"partly off the right and bottom", {0, 0}, {5, 3}, {".1....", "......", "......", ".....1"},
         {"......", "......", "......", ".....X"}},
        {"partly off the left", {1, 1}, {0, 1}, {".1....", "1.....", "......", "......"},
         {"......", "X.....", "......", "......"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGraphicsHostRig rig(before);
        rig.Canvas.SetSelectionRegion(ShapeRegion(shape));
        rig.Settings.Tool = dtMove;
        const TGraphicsMouseUpPlan plan = rig.Drag({c.From, c.To});
        EXPECT_EQ(rig.Pixels(), c.Pixels);
        EXPECT_EQ(rig.Selection(), c.Selection);
        // The region stays a mask even when a single pixel of it is left, so clipping must not
        // turn it into a rectangle.
        EXPECT_TRUE(rig.Canvas.SelectionRegion().IsMask());
        EXPECT_TRUE(plan.SchedulePreview);
    }
}

TEST(GraphicsWorkspaceInput, HandToolIgnoresPressesBesideAnIrregularShape)
{
    TGraphicsHostRig rig({"11..", "11.."});
    rig.Canvas.SetSelectionRegion(ShapeRegion({"X...", "XX.."}));
    rig.Settings.Tool = dtMove;
    // (1, 0) lies inside the bounding box of the shape but is not part of it, so the press must be
    // tested against the region itself. A test against the bounds would start a move here.
    rig.Drag({{1, 0}, {3, 1}});
    EXPECT_EQ(rig.Pixels(), (TPictureRows{"11..", "11.."}));
    EXPECT_EQ(rig.UndoCount(), 0);
    EXPECT_FALSE(rig.Canvas.Dragging());
    EXPECT_EQ(rig.Host.MoveBlock(), nullptr);
}

// The clipboard holds the pixels 1 and 2, and the click at (3, 2) puts them on columns 3 and 4.
// With Alt the active colour, 1, is left out, so the 3 already there stays and row 2 ends in "32".
// The source row is unchanged because it was copied, not cut.
TEST(GraphicsWorkspaceInput, PastePreviewIsPlacedByAClick)
{
    struct TCase {
        const char* Name;
        TShiftState Shift;
        TPictureRows After;
    };
    const TCase cases[] = {
        {"opaque", {}, {"12...", ".....", "...12"}},
        {"Alt: the active colour is transparent", {ssAlt}, {"12...", ".....", "...32"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGraphicsHostRig rig({"12...", ".....", "...3."});
        rig.Canvas.SetSelectionRect({0, 0, 2, 1});
        // An assertion that ends the test, since without a copied block the placing steps below
        // would prove nothing.
        ASSERT_TRUE(rig.Host.CopyImageSelection({0, 0, 2, 1}, true));
        rig.Host.BeginClipboardPaste();
        rig.Settings.Tool = dtLine; // any tool: the preview takes the click
        // No button is down here: the preview follows the bare pointer until the click fixes it.
        rig.Move({3, 2}, {});
        EXPECT_EQ(rig.Canvas.PastePreviewPos(), (TPoint{3, 2}));
        rig.Down({3, 2}, embLeft, c.Shift);
        rig.Up({3, 2}, c.Shift);
        EXPECT_EQ(rig.Pixels(), c.After);
        EXPECT_FALSE(rig.Canvas.PastePreviewActive());
        EXPECT_EQ(rig.UndoCount(), 1);
    }
}

// The old selection is the 2 x 2 block at the top left, and the square covers columns and rows 1
// to 3, borders included, so the two share the one pixel (1, 1). Adding yields the union,
// subtracting takes out that pixel, and with both modifiers held subtraction wins. Both ways of
// drawing the square must give the same result.
TEST(GraphicsWorkspaceInput, ScalpelCombinesItsShapeWithTheSelection)
{
    const std::vector<TPoint> square{{1, 1}, {3, 1}, {3, 3}, {1, 3}};
    struct TCase {
        const char* Name;
        TShiftState Shift;
        TPictureRows Selection;
    };
    const TCase cases[] = {
        {"replace", {}, {".....", ".XXX.", ".XXX.", ".XXX."}},
        {"Shift adds", {ssShift}, {"XX...", "XXXX.", ".XXX.", ".XXX."}},
        {"Alt subtracts", {ssAlt}, {"XX...", "X....", ".....", "....."}},
        {"Alt wins over Shift", {ssAlt, ssShift}, {"XX...", "X....", ".....", "....."}},
    };
    for (TScalpelInputMode mode : {simFreehand, simPolygon}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (mode == simFreehand ? " freehand" : " polygon"));
            TGraphicsHostRig rig({".....", ".....", ".....", "....."});
            rig.Canvas.SetSelectionRect({0, 0, 2, 2});
            rig.Settings.Tool = dtScalpel;
            rig.Host.SetScalpelMode(mode);
            if (mode == simFreehand) {
                EXPECT_TRUE(rig.Drag(square, c.Shift).UpdateSelection);
            } else {
                // The loop stops one short and clicks three of the four corners. The last one, (1,
                // 3), is left to the pointer and is added by the completing call.
                for (std::size_t i = 0; i + 1 < square.size(); ++i) {
                    rig.Down(square[i], embLeft, c.Shift);
                    rig.Up(square[i], c.Shift);
                }
                EXPECT_EQ(rig.Host.GetScalpelNodeCount(), 3);
                rig.Move(square.back(), {});
                EXPECT_EQ(rig.Host.GetScalpelContour().size(), 4u) << "the pointer follows as a rubber band";
                // The modifiers went in with the clicks and are not repeated here, so the gesture
                // has to remember its operation until it is completed.
                EXPECT_TRUE(rig.Host.CompleteScalpelPolygon(rig.Mouse(square.back()), test::RigPixelWidth,
                                                            test::RigPixelHeight, rig.Callbacks()));
            }
            EXPECT_EQ(rig.Selection(), c.Selection);
            EXPECT_FALSE(rig.Canvas.Dragging());
            // The operation falls back to replacing once the gesture has ended, so a modifier held
            // for one shape does not carry over into the next.
            EXPECT_EQ(rig.Host.ScalpelOperation(), TScalpelSelectionOperation::ssoReplace);
            EXPECT_EQ(rig.Pixels(), (TPictureRows{".....", ".....", ".....", "....."}));
            EXPECT_EQ(rig.UndoCount(), 0);
        }
    }
}

TEST(GraphicsWorkspaceInput, PolygonNodesCanBeDraggedAndDeleted)
{
    TGraphicsHostRig rig({".....", ".....", ".....", "....."});
    rig.Canvas.SetSelectionRect({0, 0, 1, 1});
    rig.Settings.Tool = dtScalpel;
    rig.Host.SetScalpelMode(simPolygon);
    for (TPoint p : {TPoint{1, 1}, TPoint{3, 1}}) {
        rig.Down(p);
        rig.Up(p);
    }
    // Dragging the second node elsewhere.
    rig.Down({3, 1});
    // The press hit the existing node 1, so it grabs that node instead of adding a third. The -1
    // after the release means that none is held.
    EXPECT_EQ(rig.Host.ScalpelNodeDragIndex(), 1);
    rig.Move({4, 2});
    rig.Up({4, 2});
    EXPECT_EQ(rig.Host.ScalpelNodeDragIndex(), -1);
    // Still two points: the moved node keeps its place in the order, and the drag leaves no
    // rubber-band point behind.
    EXPECT_EQ(rig.Host.GetScalpelContour(), (TScalpelContour{{1, 1}, {4, 2}}));
    EXPECT_FALSE(rig.PreviewRects.empty());

    // A right click off the nodes does nothing; on the nodes it deletes them, and the last one
    // ends the gesture with the old selection back.
    rig.Down({2, 3}, embRight);
    EXPECT_EQ(rig.Host.GetScalpelNodeCount(), 2);
    rig.Down({4, 2}, embRight);
    EXPECT_EQ(rig.Host.GetScalpelNodeCount(), 1);
    EXPECT_TRUE(rig.Canvas.Dragging());
    // Clearing the selection in mid-gesture makes the restore visible: the {0, 0, 1, 1} expected
    // at the end can then come only from what the gesture had saved.
    rig.Canvas.ClearSelection();
    rig.Down({1, 1}, embRight);
    EXPECT_EQ(rig.Host.GetScalpelNodeCount(), 0);
    EXPECT_FALSE(rig.Canvas.Dragging());
    EXPECT_EQ(rig.Canvas.GetSelectionRect(), (TRect{0, 0, 1, 1}));
}

// One click leaves an unfinished polygon, so the gesture is still open after the release. A real
// change of mode has to end it and bring back the earlier selection.
TEST(GraphicsWorkspaceInput, ChangingTheScalpelModeCancelsTheGesture)
{
    TGraphicsHostRig rig({"....", "...."});
    rig.Canvas.SetSelectionRect({0, 0, 1, 1});
    rig.Settings.Tool = dtScalpel;
    rig.Host.SetScalpelMode(simPolygon);
    rig.Down({2, 1});
    rig.Up({2, 1});
    // Emptied on purpose, so that the final rectangle proves a restore and not merely an untouched
    // selection.
    rig.Canvas.ClearSelection();
    rig.Host.SetScalpelMode(simPolygon);
    EXPECT_TRUE(rig.Canvas.Dragging()) << "the same mode changes nothing";
    rig.Host.SetScalpelMode(simFreehand);
    EXPECT_FALSE(rig.Canvas.Dragging());
    EXPECT_EQ(rig.Canvas.GetSelectionRect(), (TRect{0, 0, 1, 1}));
    EXPECT_FALSE(rig.Host.CancelScalpelGesture()) << "nothing left to cancel";
}

// The pixels all have slot 3, so comparing slots alone would select the whole picture. The screen
// decides the colour: the inverse bit of a cell turns slot 3 into the fifth colour. Five-colour
// cells are 4 pixels wide, so the 8 x 8 picture is two cells, and a click selects just the half it
// lands in.
TEST(GraphicsWorkspaceInput, MagneticScalpelTellsTheFifthColourApart)
{
    struct TCase {
        TPoint Click;
        TPictureRows Selection;
    };
    const TCase cases[] = {
        {{1, 0}, TPictureRows(8, "XXXX....")},
        {{6, 7}, TPictureRows(8, "....XXXX")},
    };
    for (const TCase& c : cases) {
        TGraphicsHostRig rig(TPictureRows(8, "33333333"), TAtariGraphicsMode::agmFiveColorChar);
        TCharacterDocument& document = rig.Session.CharacterDocument();
        document.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
        document.Screen().Resize(2, 1);
        document.Screen().SetCell(1, 0, 0x80);
        rig.Settings.Tool = dtScalpel;
        rig.Host.SetScalpelMode(simMagnetic);
        // Matching is not limited to connected pixels, so the split between the halves can come
        // from nothing but the colour.
        rig.Host.SetScalpelMagneticConnectedOnly(false);
        // The press alone completes a magnetic selection: no release is sent, and no gesture may
        // stay open.
        rig.Down(c.Click);
        EXPECT_EQ(rig.Selection(), c.Selection);
        EXPECT_FALSE(rig.Canvas.Dragging());
    }
}

// The press starts a pan and captures the mouse, and the scalpel must not open a gesture on it.
// The release has to end both the pan and the capture.
TEST(GraphicsWorkspaceInput, MiddleButtonPansWhateverTheTool)
{
    TGraphicsHostRig rig({"....", "...."});
    rig.Settings.Tool = dtScalpel;
    rig.Down({1, 1}, embMiddle);
    EXPECT_TRUE(rig.Canvas.GetViewPanActive());
    EXPECT_TRUE(rig.View.Captured);
    EXPECT_FALSE(rig.Canvas.Dragging());
    rig.Up({1, 1});
    EXPECT_FALSE(rig.Canvas.GetViewPanActive());
    EXPECT_FALSE(rig.View.Captured);
}

TEST(GraphicsWorkspaceInput, LayersTakeEventsInOrder)
{
    std::vector<std::string> calls;
    std::string taker;
    // Builds a handler for any event signature that logs its name and claims the event if it is
    // the taker. The name is captured by value because the parameter is gone once the outer lambda
    // returns; taker is captured by reference, so each case below can change who claims.
    auto layer = [&](const char* AName) {
        return [&, AName](auto&&...) {
            calls.push_back(AName);
            return taker == AName;
        };
    };
    TGraphicsLayerInputHandlers layers;
    layers.ExportMouseDown = layer("export");
    layers.ExportMouseMove = layer("export");
    layers.ExportMouseUp = layer("export");
    layers.DliMouseDown = layer("dli");
    layers.DliMouseMove = layer("dli");
    layers.DliMouseUp = layer("dli");
    // This handler returns nothing, so it cannot claim a move. It logs where in the order it runs:
    // after the export and DLI layers have declined and before the PMG ones.
    layers.UpdatePointerCursor = [&](std::int32_t, std::int32_t) { calls.push_back("cursor"); };
    layers.PmgMoveMouseDown = layer("pmg move");
    layers.PmgMoveMouseMove = layer("pmg move");
    layers.PmgMoveMouseUp = layer("pmg move");
    layers.PmgPaintMouseDown = layer("pmg paint");
    layers.PmgPaintMouseMove = layer("pmg paint");
    layers.FinishPmgPaintStroke = [&] { calls.push_back("finish"); };
    const TMainCanvasWorkspaceInputHandlers workspaces;
    TGraphicsHostRig rig({"...."});
    using enum TEditorWorkspaceState;

    struct TCase {
        const char* Taker;
        std::vector<std::string> Down;
        std::vector<std::string> Move;
        std::vector<std::string> Up;
    };
    // Each list ends at the layer that takes the event, because the later ones must not see it. In
    // the last case nobody takes it: down and move go on to PMG paint, and up ends by finishing
    // the paint stroke, which claims nothing, so the dispatch returns false.
    const TCase cases[] = {
        {"export", {"export"}, {"export"}, {"export"}},
        {"dli", {"export", "dli"}, {"export", "dli"}, {"export", "dli"}},
        {"pmg move", {"export", "dli", "pmg move"}, {"export", "dli", "cursor", "pmg move"},
         {"export", "dli", "pmg move"}},
        {"", {"export", "dli", "pmg move", "pmg paint"}, {"export", "dli", "cursor", "pmg move", "pmg paint"},
         {"export", "dli", "pmg move", "finish"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Taker);
        taker = c.Taker;
        const bool taken = !taker.empty();
        calls.clear();
        EXPECT_EQ(rig.Host.DispatchLayerMouseDown(ewsGraphics, embLeft, {}, 1, 1, workspaces, layers), taken);
        EXPECT_EQ(calls, c.Down);
        calls.clear();
        EXPECT_EQ(rig.Host.DispatchLayerMouseMove(ewsGraphics, {}, 1, 1, workspaces, layers), taken);
        EXPECT_EQ(calls, c.Move);
        calls.clear();
        EXPECT_EQ(rig.Host.DispatchLayerMouseUp(ewsGraphics, embLeft, {}, 1, 1, workspaces, layers), taken);
        EXPECT_EQ(calls, c.Up);
    }

    // The middle button is never a layer's; the other workspaces take everything.
    calls.clear();
    EXPECT_FALSE(rig.Host.DispatchLayerMouseDown(ewsGraphics, embMiddle, {}, 1, 1, workspaces, layers));
    EXPECT_TRUE(rig.Host.DispatchLayerMouseDown(ewsTile, embLeft, {}, 1, 1, workspaces, layers));
    // The log covers both presses together, so at most the export layer was asked. The tile press
    // still returned true although no layer claimed it and no tile handler is set: the graphics
    // tools must not act on it.
    EXPECT_EQ(calls, (std::vector<std::string>{"export"}));
    // Nothing while the view pans.
    rig.Host.BeginViewPan(0, 0);
    calls.clear();
    EXPECT_FALSE(rig.Host.DispatchLayerMouseMove(ewsGraphics, {}, 1, 1, workspaces, layers));
    EXPECT_FALSE(rig.Host.DispatchLayerMouseUp(ewsGraphics, embLeft, {}, 1, 1, workspaces, layers));
    EXPECT_TRUE(calls.empty());
}

// The main window's keyboard side: moving the cursor, drawing at it with the current tool.
TEditorKeyCallbacks KeyCallbacks(TGraphicsHostRig& ARig, std::vector<std::string>& ACalls)
{
    // The callbacks hold references to the rig and to the call log, so both must outlive them.
    TEditorKeyCallbacks k;
    auto draw = [&ARig] {
        // The flag is up just while the tool runs, which marks the stroke as coming from the
        // keyboard. The host still reports that mark after the flag is down again.
        ARig.Host.SetKeyboardStrokeInput(true);
        // The copy takes its mask value from MaskToolValue, where any non-zero value means set,
        // and leaves the rig's own settings alone.
        TGraphicsToolSettings settings = ARig.Settings;
        settings.MaskValue = ARig.MaskToolValue != 0;
        ARig.Host.ExecuteToolAtPixel(ARig.Host.ActiveRect(), settings, ARig.PushUndo(), {}, {}, nullptr, false,
                                     ARig.Canvas.KeyboardCursor());
        ARig.Host.SetKeyboardStrokeInput(false);
    };
    k.DrawAtKeyboardCursor = draw;
    // The move comes first, so that drawing hits the new position. The draw lambda is captured by
    // copy because the local is gone when this function returns.
    k.MoveKeyboardCursor = [&ARig, draw](std::int32_t ADx, std::int32_t ADy, bool ADraw) {
        ARig.Host.MoveKeyboardCursor(ADx, ADy, false, false, ARig.Width(), ARig.Height(), 0, 0, 8, 8);
        if (ADraw) draw();
    };
    // A cursor that is not placed yet goes to the top left corner of this rectangle, (2, 1). The
    // deletions in the KeyActions test set no cursor and therefore hit that pixel.
    k.EnsureKeyboardCursor = [&ARig] { ARig.Host.EnsureKeyboardCursor({2, 1, 4, 2}, ARig.Width(), ARig.Height()); };
    // Unlike draw, this takes its point from the caller and does not raise the keyboard flag.
    k.ApplyToolAtPixel = [&ARig](TPoint APoint) {
        TGraphicsToolSettings settings = ARig.Settings;
        settings.MaskValue = ARig.MaskToolValue != 0;
        ARig.Host.ExecuteToolAtPixel(ARig.Host.ActiveRect(), settings, ARig.PushUndo(), {}, {}, nullptr, false,
                                     APoint);
    };
    k.PushUndo = ARig.PushUndo();
    k.UpdateSlotPanels = [&ARig, &ACalls] { ACalls.push_back("slot " + std::to_string(ARig.Session.ActiveSlot())); };
    k.InvalidateViews = [&ACalls] { ACalls.push_back("views"); };
    return k;
}

// Starting at (0, 1), the three keys draw at (0, 1), (1, 1) and (2, 0), the last one by a step of
// (1, -1). The separate key presses count as one stroke and share one undo step.
TEST(GraphicsWorkspaceInput, KeyboardCursorDrawsOneStroke)
{
    TGraphicsHostRig rig({"....", "...."});
    std::vector<std::string> calls;
    const TEditorKeyCallbacks keys = KeyCallbacks(rig, calls);
    rig.Settings.Tool = dtBrush;
    rig.Canvas.SetKeyboardCursorState({0, 1}, true);
    auto key = [&](TEditorKeyAction AAction) {
        return rig.Host.HandleKeyAction(TCanvasFocus::cfCanvas, 3, keys, rig.MaskToolValue, false, AAction);
    };
    EXPECT_TRUE(key(test::KeyCommand(TEditorKeyCommand::ekcDrawAtCursor)));
    EXPECT_TRUE(rig.Host.GetBrushStrokeFromKeyboard());
    EXPECT_TRUE(key({TEditorKeyCommand::ekcMoveCursor, -1, -1, {1, 0}, true}));
    EXPECT_TRUE(key({TEditorKeyCommand::ekcMoveCursor, -1, -1, {1, -1}, true}));
    EXPECT_EQ(rig.Pixels(), (TPictureRows{"..1.", "11.."}));
    EXPECT_EQ(rig.UndoCount(), 1);
    EXPECT_EQ(rig.Canvas.KeyboardCursor(), (TPoint{2, 0}));
}

TEST(GraphicsWorkspaceInput, KeyActions)
{
    struct TCase {
        const char* Name;
        TCanvasFocus Focus;
        bool EditingMask;
        TEditorKeyAction Action;
        bool Handled;
        TPictureRows Pixels;
        TPictureRows Bits;
        std::vector<std::string> Calls;
    };
    const TPictureRows pixels{"1111", "1111"};
    const TPictureRows bits{"1111", "1111"};
    const TEditorKeyAction deleteAt = test::KeyCommand(TEditorKeyCommand::ekcDeleteAtCursor);
    // The focus decides first: with the canvas or nothing focused the key gets through, while
    // another control keeps it. Slot 2 is accepted and reported to the panels; slot 5 is refused
    // without any call.
    const TCase cases[] = {
        {"an edit field has the focus", TCanvasFocus::cfOther, false, deleteAt, false, pixels, bits, {}},
        {"delete a pixel", TCanvasFocus::cfCanvas, false, deleteAt, true, {"1111", "11.1"}, bits, {"views"}},
        {"delete in the mask", TCanvasFocus::cfNone, true, deleteAt, true, pixels, {"1111", "11.1"}, {}},
        {"a slot the mode has", TCanvasFocus::cfCanvas, false, {TEditorKeyCommand::ekcSelectColor, 2, -1, {}, false},
         true, pixels, bits, {"slot 2"}},
        {"a slot the mode lacks", TCanvasFocus::cfCanvas, false, {TEditorKeyCommand::ekcSelectColor, 5, -1, {}, false},
         false, pixels, bits, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGraphicsHostRig rig(pixels);
        rig.Session.Mask().Clear(true);
        std::vector<std::string> calls;
        const TEditorKeyCallbacks keys = KeyCallbacks(rig, calls);
        rig.Settings.EditPixels = !c.EditingMask;
        const TGraphicsKeyRouteResult result =
            rig.Host.DispatchKeyAction(TEditorWorkspaceState::ewsGraphics, c.Focus, {}, keys, {}, rig.MaskToolValue,
                                       c.EditingMask, true, false, c.Action, 3);
        EXPECT_EQ(result.Handled, c.Handled);
        // This says merely that the key went down the generic route. It holds for the refused keys
        // too, so success has to be read from Handled.
        EXPECT_TRUE(result.ExecutedGenericAction);
        EXPECT_EQ(rig.Pixels(), c.Pixels);
        EXPECT_EQ(rig.Bits(), c.Bits);
        EXPECT_EQ(calls, c.Calls);
        // The condition spans both comparisons, so one undo step is expected exactly in the cases
        // whose pixels or mask bits change.
        EXPECT_EQ(rig.UndoCount(), c.Pixels != pixels || c.Bits != bits ? 1 : 0);
    }
}

TEST(GraphicsWorkspaceInput, KeyRoutingToPlayerMissilesAndOtherWorkspaces)
{
    TGraphicsHostRig rig({"11", "11"});
    std::vector<std::int32_t> pmgValues;
    const TGraphicsPmgDrawHandler pmgDraw = [&](std::int32_t AValue, const TEditorKeyAction&) {
        pmgValues.push_back(AValue);
    };
    TMainCanvasWorkspaceInputHandlers workspaces;
    workspaces.TileKeyAction = [](const TEditorKeyAction&) { return true; };
    const TEditorKeyAction deleteAt = test::KeyCommand(TEditorKeyCommand::ekcDeleteAtCursor);
    std::uint8_t mask = 1;

    TGraphicsKeyRouteResult r = rig.Host.DispatchKeyAction(TEditorWorkspaceState::ewsGraphics, TCanvasFocus::cfCanvas,
                                                           pmgDraw, {}, workspaces, mask, false, true, true,
                                                           deleteAt, 3);
    EXPECT_TRUE(r.Handled && r.DeletedAtCursor && !r.ExecutedGenericAction);
    // Deleting on the player/missile layer means drawing the value 0 there, and the generic route
    // is then skipped.
    EXPECT_EQ(pmgValues, (std::vector<std::int32_t>{0}));

    // With the move tool the picture's own deletion runs.
    r = rig.Host.DispatchKeyAction(TEditorWorkspaceState::ewsGraphics, TCanvasFocus::cfCanvas, pmgDraw, {},
                                   workspaces, mask, false, false, true, deleteAt, 3);
    EXPECT_TRUE(r.ExecutedGenericAction);
    EXPECT_FALSE(r.DeletedAtCursor);
    // No second value arrived: the picture's deletion bypasses the player/missile handler even
    // though one is passed in.
    EXPECT_EQ(pmgValues.size(), 1u);

    // The flags are those of the first call, but now the tile workspace is active. Its own key
    // handler claims the key, so the generic route does not run.
    r = rig.Host.DispatchKeyAction(TEditorWorkspaceState::ewsTile, TCanvasFocus::cfCanvas, pmgDraw, {}, workspaces,
                                   mask, false, true, true, deleteAt, 3);
    EXPECT_TRUE(r.Handled);
    EXPECT_FALSE(r.ExecutedGenericAction);
}

TEST(GraphicsWorkspaceInput, PmgCursorFollowsTheLocator)
{
    TGraphicsHostRig rig({"....", "...."});
    std::int32_t line = -1;
    std::int32_t subX = -1;
    // Tells a located cell from a forgotten one, because line and subX keep their old numbers when
    // the details are cleared.
    bool detailsValid = false;
    TGraphicsPmgWorkspacePort pmg;
    pmg.SetCursorDetails = [&](std::int32_t ALine, std::int32_t ASubX) {
        line = ALine;
        subX = ASubX;
        detailsValid = true;
    };
    pmg.ClearCursorDetails = [&] { detailsValid = false; };
    pmg.CursorDetails = [&](std::int32_t& ALine, std::int32_t& ASubX) {
        ALine = line;
        ASubX = subX;
        return detailsValid;
    };
    // This host shares the rig's session and canvas, so the cursor it moves can be read back from
    // rig.Canvas.
    TGraphicsWorkspaceHost host(&rig.Session, &rig.Canvas, pmg, {});
    std::vector<TPoint> invalidated;
    int statusUpdates = 0;
    const TEditorMousePointCallback invalidate = [&](TPoint P) { invalidated.push_back(P); };
    const TEditorMouseSimpleCallback status = [&] { ++statusUpdates; };
    const TGraphicsPmgCursorLocator locator = [](std::int32_t X, std::int32_t Y, std::int32_t& ALine,
                                                 std::int32_t& ASubX, TPoint& APixel) {
        if (X < 0) return false;
        ALine = 20 + Y;
        ASubX = X * 2;
        APixel = {X, Y};
        return true;
    };

    EXPECT_FALSE(host.UpdatePmgCursorAtMouse(1, 1, {}, invalidate, status));
    EXPECT_FALSE(host.UpdatePmgCursorAtMouse(-1, 1, locator, invalidate, status));
    EXPECT_TRUE(host.UpdatePmgCursorAtMouse(1, 1, locator, invalidate, status));
    // No cell was located before, so just the new one is repainted. The later step to (2, 0)
    // repaints (1, 1) as well, to remove the cursor from its old place.
    EXPECT_EQ(invalidated, (std::vector<TPoint>{{1, 1}}));
    EXPECT_EQ(line, 21);
    EXPECT_EQ(subX, 2);
    EXPECT_TRUE(host.UpdatePmgCursorAtMouse(1, 1, locator, invalidate, status));
    EXPECT_EQ(statusUpdates, 1) << "the same cell changes nothing";
    EXPECT_TRUE(host.UpdatePmgCursorAtMouse(2, 0, locator, invalidate, status));
    EXPECT_EQ(invalidated, (std::vector<TPoint>{{1, 1}, {1, 1}, {2, 0}}));
    EXPECT_EQ(rig.Canvas.KeyboardCursor(), (TPoint{2, 0}));

    // A keyboard move on the player/missile canvas forgets the located cell.
    const TGraphicsCursorMoveResult moved = host.MoveKeyboardCursor(1, 0, true, false, 4, 2, 4, 2, 8, 8);
    EXPECT_TRUE(moved.Moved);
    EXPECT_EQ(moved.OldCursor, (TPoint{2, 0}));
    EXPECT_FALSE(detailsValid);
}

TEST(GraphicsWorkspaceInput, CursorVisibilityLeavesRoomForTheBars)
{
    // Client 200 x 100 at scroll 0; the paint box starts at 4, 4.
    struct TCase {
        const char* Name;
        bool RowsBar;
        bool InfoStrip;
        bool TimingBar;
        TRect PaintRect;
        bool Scrolled;
    };
    // With the paint box at 4, a rectangle from 40 to 50 spans 44 to 54 in the client and so lies
    // partly under the 50 pixels wide rows bar. The strip reaches down to 30 and the timing bar
    // starts at 150, which covers the other two in the same way.
    const TCase cases[] = {
        {"clear of every edge", false, false, false, {40, 40, 50, 50}, false},
        {"under the character-rows bar", true, false, false, {40, 40, 50, 50}, true},
        {"under the screen-info strip", false, true, false, {60, 20, 70, 30}, true},
        {"under the DLI timing bar", false, false, true, {160, 40, 170, 50}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGraphicsHostRig rig({"...."});
        // The scroll position and the shift of the rectangle cancel out, so the table can give
        // places as seen at scroll 0. Starting at 100 also leaves room to scroll left and up,
        // which uncovering a cursor from the left bar or the top strip needs.
        rig.View.Horz = 100;
        rig.View.Vert = 100;
        const TRect paint{c.PaintRect.Left + 100, c.PaintRect.Top + 100, c.PaintRect.Right + 100,
                          c.PaintRect.Bottom + 100};
        // Each callback fills in its band whether or not it is shown and reports that by its
        // return value. The first two cases use the same rectangle, so their different results
        // prove that the area of a hidden band is ignored.
        rig.Host.AttachViewportBands(
            [&](TRect& R) {
                R = {0, 0, 50, 100};
                return c.RowsBar;
            },
            [&](TRect& R) {
                R = {0, 0, 200, 30};
                return c.InfoStrip;
            },
            [&](TRect& R) {
                R = {150, 0, 200, 100};
                return c.TimingBar;
            });
        EXPECT_EQ(rig.Host.EnsureCursorVisible(paint, {0, 0}), c.Scrolled);
    }
    TGraphicsHostRig rig({"...."});
    // Without controls there is nothing to scroll, and the call has to report that instead of
    // failing.
    rig.Host.AttachControls(nullptr);
    EXPECT_FALSE(rig.Host.EnsureCursorVisible({0, 0, 1, 1}, {0, 0}));
}

} // namespace
} // namespace orvik::graphics_input_tests
