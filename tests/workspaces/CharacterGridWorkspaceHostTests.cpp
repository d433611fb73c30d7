/*
 * Drives the character grid's host with mouse and key events and checks what it asks of its
 * surroundings. The fixture gives the host callbacks that act on the fixture's own map, options
 * and paste state and log text entries, and the tests compare those entries or read the controller
 * and the paste cell. Events are given in canvas pixels. One host serves a whole test, so each
 * event builds on the state left by the ones before it.
 */
#include "workspaces/CharacterGridWorkspaceHost.h"

#include "model/EditorSession.h"
#include "support/CharacterCells.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/StampWorkspaceController.h"
#include "support/KeyActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvik::character_grid_host_tests {
namespace {

using test::Cell;
using enum TEditorMouseButton;
using enum TDrawTool;

const TShiftState LeftHeld = TShiftState{TShiftStateItem::ssLeft};

// A 10 x 6 map in a hi-res session at pixel size 2: cells of 16 x 16 canvas pixels, the first
// row starting at y = 28. The feature is a small stand-in that paints the map and keeps the
// gesture's undo flag as the real one does; every call is logged.
class GridHost : public testing::Test {
protected:
    GridHost() : Session(80, 48), Map(1, "M", TCharacterMapKind::cmkMap, 10, 6, Cell(0, 0))
    {
        Session.SetGraphicsMode(TAtariGraphicsMode::agmHiresChar);
        Options.PixelWidth = Options.PixelHeight = 2;
    }

    // Builds the host on the first call and returns the same one afterwards, so gesture state
    // carries over from event to event. The callbacks read the fixture's members when they are
    // called, which is why a test may change Options or PasteActive after the host exists.
    TCharacterGridWorkspaceHost& Host()
    {
        if (FHost) return *FHost;
        TCharacterGridFeaturePort f;
        f.ActiveMap = [this] { return &Map; };
        f.ActiveGrid = [this] { return &Map; };
        f.PastePreviewActive = [this] { return PasteActive; };
        f.PastePreviewCell = [this] { return PasteCell; };
        f.SetPastePreviewCell = [this](TPoint ACell) { PasteCell = ACell; };
        f.CancelPastePreview = [this] {
            Log("CancelPaste");
            PasteActive = false;
        };
        f.CommitPastePreview = [this] { Log("CommitPaste " + Text(PasteCell)); };
        f.BeginPaintGesture = [this] {
            Log("BeginGesture");
            Pending = false;
        };
        f.EndPaintGesture = [this] {
            Log("EndGesture");
            Pending = false;
        };
        f.PaintChangePending = [this] { return Pending; };
        // Logs a commit only for a gesture that wrote something and has not ended yet, so a late
        // cancel adds no second entry.
        f.CancelPaintGesture = [this] {
            if (Pending) Log("Commit");
            Pending = false;
        };
        f.CommitGridChange = [this] { Log("Commit"); };
        f.ClearGridRect = [this](const TRect& R) { Log("Clear " + Text({R.Left, R.Top}) + "-" + Text({R.Right, R.Bottom})); };
        // The request is logged before the early return, so a test can count how often a cell was
        // asked for apart from how often it was written. A cell that already holds (0, 5) gives
        // false and leaves Pending alone. Painting two fresh cells logs Paint, Undo, Paint: the
        // undo step comes with the first write.
        f.SetMapCharacterCell = [this](TPoint ACell) {
            Log("Paint " + Text(ACell));
            if (Map.GetCell(ACell.X, ACell.Y) == Cell(0, 5)) return false;
            if (!Pending) Log("Undo");
            Pending = true;
            Map.SetCell(ACell.X, ACell.Y, Cell(0, 5));
            return true;
        };
        f.TryPickMapCell = [this](TPoint ACell, TCharacterCellRef& AValue) {
            Log("Pick " + Text(ACell));
            AValue = Map.GetCell(ACell.X, ACell.Y);
            return true;
        };
        f.ApplyMapLine = [this](TPoint A, TPoint B) {
            Log("Line " + Text(A) + "-" + Text(B));
            return true;
        };
        f.BeginMapMove = [this](TPoint ACell) {
            Log("BeginMove " + Text(ACell));
            return true;
        };
        f.RefreshTilePreview = [this] { Log("RefreshTiles"); };
        TCharacterGridPaintBoxPort box;
        box.ClientRect = [] { return TRect{0, 0, 400, 300}; };
        box.Invalidate = [this] { Log("InvalidateAll"); };
        box.InvalidateRect = [this](const TRect& R) { Log("Invalidate " + Text({R.Left, R.Top}) + "-" + Text({R.Right, R.Bottom})); };
        TCharacterGridWorkspaceUiPort ui;
        ui.QueryOptions = [this] { return Options; };
        ui.BeginPan = [this](std::int32_t X, std::int32_t Y) { Log("BeginPan " + Text({X, Y})); };
        ui.PushUndo = [this] { Log("Undo"); };
        ui.SelectCharacter = [this](int ASet, int ACharacter, bool, bool) { Log("Select " + Text({ASet, ACharacter})); };
        FHost = std::make_unique<TCharacterGridWorkspaceHost>(&Session, &Stamp, &Tile, &MapController, &Canvas,
                                                              nullptr, f, box, ui);
        return *FHost;
    }

    static std::string Text(TPoint P) { return std::to_string(P.X) + "," + std::to_string(P.Y); }
    void Log(const std::string& AEntry) { Calls.push_back(AEntry); }
    int Count(const std::string& AEntry) const { return static_cast<int>(std::count(Calls.begin(), Calls.end(), AEntry)); }
    // Cell (x, y)'s centre on the canvas.
    static std::int32_t CX(int X) { return X * 16 + 8; }
    // The 28 is the header band above the cells: CY(1) is 28 + 16 + 8 = 52, while CX(2) is simply
    // 40.
    static std::int32_t CY(int Y) { return 28 + Y * 16 + 8; }

    TEditorSession Session;
    TCharacterMap Map;
    TStampWorkspaceController Stamp;
    TTileWorkspaceController Tile;
    TMapWorkspaceController MapController;
    TMainCanvasController Canvas;
    TCharacterGridWorkspaceOptions Options;
    bool PasteActive = false;
    TPoint PasteCell;
    bool Pending = false;
    std::vector<std::string> Calls;

private:
    // Declared last and so destroyed first, while the session, the controllers and the log that
    // its pointers and callbacks refer to still exist.
    std::unique_ptr<TCharacterGridWorkspaceHost> FHost;
};

TEST_F(GridHost, HitTestFloorsAndLeavesTheCellAloneAboveTheCells)
{
    struct TCase {
        std::int32_t X, Y;
        bool Inside;
        TPoint Cell;
    };
    // The cells cover x 0 to 159 and y 28 to 123. At x = -3 the column must be floor(-3 / 16) =
    // -1, since truncation would give 0 and mistake the point for the first column. Points right
    // of or below the cells still yield a cell, such as (2, 6) for y = 124, though they are not
    // inside.
    const TCase cases[] = {
        {0, 28, true, {0, 0}},      {15, 43, true, {0, 0}},   {16, 44, true, {1, 1}},
        {-3, 40, false, {-1, 0}},   {159, 123, true, {9, 5}}, {160, 40, false, {10, 0}},
        {40, 27, false, {-7, -7}},  {40, 124, false, {2, 6}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Text({c.X, c.Y}));
        // A marker that no point here maps to; at y = 27 it must come back unchanged, which shows
        // the output was not written.
        TPoint cell{-7, -7};
        EXPECT_EQ(Host().MapCellAtMouse(c.X, c.Y, cell), c.Inside);
        EXPECT_EQ(cell, c.Cell);
    }
}

TEST_F(GridHost, HeaderBandPressPaintsNothingButTheMiddleButtonPans)
{
    Host().MapMouseDown(embLeft, LeftHeld, CX(2), 20);
    Host().MapMouseMove(LeftHeld, CX(2), 22);
    Host().MapMouseUp(embLeft, {}, CX(2), 22);
    EXPECT_EQ(Count("BeginGesture"), 0);
    EXPECT_EQ(Count("Paint 2,0"), 0);
    EXPECT_FALSE(MapController.CursorValid());

    Calls.clear();
    Host().MapMouseDown(embMiddle, {}, 30, 10);
    EXPECT_EQ(Calls, std::vector<std::string>{"BeginPan 30,10"});
}

// Cell (0, 1) covers x 0 to 16 and y 44 to 60. The expected area adds 3 pixels above and 4 to the
// right and below; on the left it stops at 0, the edge of the client area.
TEST_F(GridHost, PointerLeftOfTheMapClearsTheCursorAndPaintsNothing)
{
    Host().MapMouseDown(embLeft, LeftHeld, CX(0), CY(1));
    ASSERT_EQ(Count("Paint 0,1"), 1);
    ASSERT_TRUE(MapController.CursorValid());
    Calls.clear();
    // Column -1 with the left button still held: the move has to drop the cursor and paint
    // nothing.
    Host().MapMouseMove(LeftHeld, -3, CY(1));
    EXPECT_FALSE(MapController.CursorValid());
    for (const std::string& call : Calls) EXPECT_NE(call.rfind("Paint", 0), 0u) << call;
    // The old cursor cell is repainted with its frame's margin.
    EXPECT_EQ(Count("Invalidate 0,41-20,64"), 1);
}

// The press writes (1, 1), so the return to it finds the value already there: the callback is
// asked a second time, gives false, and the undo count stays at one.
TEST_F(GridHost, OnePaintGestureMakesOneUndoStepAndOneCommit)
{
    Host().MapMouseDown(embLeft, LeftHeld, CX(1), CY(1));
    Host().MapMouseMove(LeftHeld, CX(1) + 3, CY(1));  // the same cell: not painted again
    Host().MapMouseMove(LeftHeld, CX(2), CY(1));
    Host().MapMouseMove(LeftHeld, CX(1), CY(1));      // back: asked again, writes nothing
    Host().MapMouseUp(embLeft, {}, CX(1), CY(1));
    EXPECT_EQ(Count("Paint 1,1"), 2);
    EXPECT_EQ(Count("Paint 2,1"), 1);
    EXPECT_EQ(Count("Undo"), 1);
    EXPECT_EQ(Count("BeginGesture"), 1);
    EXPECT_EQ(Count("Commit"), 1);
    EXPECT_EQ(Calls.back(), "RefreshTiles");
}

TEST_F(GridHost, CancelKeyDuringPaintingCommitsThePaintedCellsOnce)
{
    Host().MapMouseDown(embLeft, LeftHeld, CX(3), CY(2));
    Host().MapMouseMove(LeftHeld, CX(4), CY(2));
    // The key comes while the button is down. The next move still reports it held, so the host has
    // to know by itself that the gesture is over, and the release finds nothing left to commit.
    EXPECT_TRUE(Host().MapKeyAction(test::KeyCommand(TEditorKeyCommand::ekcCancel)));
    EXPECT_EQ(Count("Commit"), 1);
    EXPECT_FALSE(MapController.Painting());
    Host().MapMouseMove(LeftHeld, CX(5), CY(2));
    Host().MapMouseUp(embLeft, {}, CX(5), CY(2));
    EXPECT_EQ(Count("Paint 5,2"), 0);
    EXPECT_EQ(Count("Commit"), 1);
}

TEST_F(GridHost, RightClickAnywhereCancelsThePastePreview)
{
    struct TCase {
        const char* Where;
        std::int32_t X, Y;
    };
    const TCase cases[] = {{"cell", CX(4), CY(3)}, {"header band", CX(4), 10}, {"right of the map", 300, CY(1)}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Where);
        // Set again for each case because the cancel callback clears it.
        PasteActive = true;
        Calls.clear();
        Host().MapMouseDown(embRight, {}, c.X, c.Y);
        EXPECT_EQ(Calls, std::vector<std::string>{"CancelPaste"});
    }
}

TEST_F(GridHost, PastePreviewFollowsThePointerCellByCellAndCommitsOnClick)
{
    PasteActive = true;
    PasteCell = {2, 2};
    // x = 45 is still column 2, the cell the preview is in already, so there is nothing to redraw.
    Host().MapMouseMove({}, CX(2) + 5, CY(2));
    EXPECT_EQ(Count("InvalidateAll"), 0);
    Host().MapMouseMove({}, CX(6), CY(4));
    EXPECT_EQ(PasteCell, (TPoint{6, 4}));
    EXPECT_EQ(MapController.Cursor(), (TPoint{6, 4}));
    EXPECT_EQ(Count("InvalidateAll"), 1);
    // The click lands on a cell that no move has visited, so the preview has to go to (7, 5)
    // before the commit, which logs PasteCell. The commit callback leaves PasteActive set, and the
    // cancel key below relies on that.
    Host().MapMouseDown(embLeft, LeftHeld, CX(7), CY(5));
    EXPECT_EQ(Calls.back(), "CommitPaste 7,5");
    // With the preview up, the cancel key ends only the preview.
    MapController.SetSelection({1, 1, 3, 3});
    EXPECT_TRUE(Host().MapKeyAction(test::KeyCommand(TEditorKeyCommand::ekcCancel)));
    EXPECT_TRUE(MapController.HasSelection());
}

TEST_F(GridHost, MoveToolStartsABlockMoveInsideTheSelectionElsePans)
{
    Options.DrawTool = dtMove;
    // (3, 3) lies within this rectangle and (6, 3) to the right of it. The block move is given the
    // cell, the pan the canvas point (104, 84).
    MapController.SetSelection({2, 2, 5, 4});
    Host().MapMouseDown(embLeft, LeftHeld, CX(3), CY(3));
    Host().MapMouseDown(embLeft, LeftHeld, CX(6), CY(3));
    EXPECT_EQ(Count("BeginMove 3,3"), 1);
    EXPECT_EQ(Count("BeginPan " + Text({CX(6), CY(3)})), 1);
}

TEST_F(GridHost, LineReleasedInTheHeaderBandEndsAtTheLastVisitedCell)
{
    Options.DrawTool = dtLine;
    Host().MapMouseDown(embLeft, LeftHeld, CX(1), CY(3));
    Host().MapMouseMove(LeftHeld, CX(4), CY(0));
    // y = 12 belongs to no row, so the line ends at the cursor left at (4, 0) by the move, not in
    // column 6 under the pointer.
    Host().MapMouseUp(embLeft, {}, CX(6), 12);
    EXPECT_EQ(Count("Line 1,3-4,0"), 1);
    // Released below the map the line ends outside it, where the pointer is.
    Host().MapMouseDown(embLeft, LeftHeld, CX(1), CY(3));
    Host().MapMouseUp(embLeft, {}, CX(2), CY(8));
    EXPECT_EQ(Count("Line 1,3-2,8"), 1);
}

TEST_F(GridHost, KeysDrawAndClearAtTheCursorEvenAfterThePointerLeft)
{
    Host().MapMouseMove({}, CX(3), CY(1));
    // Leaving makes the cursor invalid but keeps its position; the draw key uses that position and
    // makes the cursor valid again.
    Host().MapMouseMove({}, -3, CY(1));
    ASSERT_FALSE(MapController.CursorValid());
    EXPECT_TRUE(Host().MapKeyAction(test::KeyCommand(TEditorKeyCommand::ekcDrawAtCursor)));
    EXPECT_EQ(Count("Paint 3,1"), 1);
    EXPECT_TRUE(MapController.CursorValid());
    EXPECT_EQ(Count("Commit"), 1);

    Calls.clear();
    // The cleared rectangle excludes its right and bottom edges: 3,1-4,2 is the single cell (3,
    // 1).
    EXPECT_TRUE(Host().MapKeyAction(test::KeyCommand(TEditorKeyCommand::ekcDeleteAtCursor)));
    EXPECT_EQ(Count("Undo"), 1);
    EXPECT_EQ(Count("Clear 3,1-4,2"), 1);
    EXPECT_EQ(Count("Commit"), 1);
    EXPECT_FALSE(Host().MapKeyAction(test::KeyCommand(TEditorKeyCommand::ekcUndo)));
}

TEST_F(GridHost, EyedropperSelectsTheCellsCharacter)
{
    Map.SetCell(2, 1, Cell(0, 9));
    Host().MapMouseDown(embRight, {}, CX(2), CY(1));
    EXPECT_EQ(Count("Pick 2,1"), 1);
    EXPECT_EQ(Count("Select 0,9"), 1);
}

} // namespace
} // namespace orvik::character_grid_host_tests
