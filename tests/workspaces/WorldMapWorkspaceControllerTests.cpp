/*
 * Drives the world map controller without a window, first through its two static planning
 * functions and then through the edits on a small project. A planning function takes a set of
 * facts about the pointer and returns what should happen, so those tests are plain tables. The
 * edits run on a map that is read back row by row as a flat list of screen ids, with 0 for an
 * empty cell. An edit gets a callback to call before it changes the map, and counting those calls
 * shows whether an undo step would have been made. Rectangles are half open: right and bottom lie
 * one past the last cell.
 */
#include "workspaces/WorldMapWorkspaceController.h"

#include "model/ScreenWorldModel.h"
#include "model/ThrowsMessage.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvik::world_map_workspace_controller_tests {
namespace {

using enum TWorldMapPointerButton;
using enum TWorldMapPointerDownAction;
using enum TDrawTool;

// Screens 1..3 share one output size, screen 4 is wider; map 1 is 4 x 3, map 2 is 2 x 2.
class WorldMapFixture : public testing::Test {
protected:
    // Ids are handed out from 1 in the order of these calls. The tests write them as plain
    // numbers, so reordering the calls would change what those numbers mean.
    void SetUp() override
    {
        for (const char* name : {"A", "B", "C"}) Project.AddScreen(name, 16, 8);
        Project.AddScreen("Wide", 32, 8);
        // This pointer is kept while a second map is added, so the fixture relies on AddMap
        // leaving the address of an earlier map valid.
        Map = &Project.AddMap("Map", 4, 3);
        Other = &Project.AddMap("Other", 2, 2);
    }
    std::vector<std::uint32_t> Cells() const { return {Map->ScreenIds().begin(), Map->ScreenIds().end()}; }
    // Row by row, 4 cells each.
    void Lay(std::initializer_list<std::uint32_t> AIds)
    {
        // The index becomes a cell by the fixed width 4: index 6 goes to column 2 of row 1. Cells
        // past the end of the list keep what they held. SetScreenId takes ids of screens that do
        // not exist, which the refused moves below depend on.
        int i = 0;
        for (std::uint32_t id : AIds) {
            Map->SetScreenId(i % 4, i / 4, id);
            ++i;
        }
    }
    // The callback holds the fixture's this pointer and adds to one shared counter, so a test that
    // checks several edits sets BeforeChangeCalls back to 0 between them.
    TBeforeChangeProc Counter() { return [this] { ++BeforeChangeCalls; }; }

    TScreenWorldProject Project;
    TWorldMap* Map = nullptr;
    TWorldMap* Other = nullptr;
    TWorldMapWorkspaceController Controller;
    int BeforeChangeCalls = 0;
};

// The middle button pans even outside the map. The first flag of the plan is set where a waiting
// placement is dropped, the last where the new one goes into an empty cell. The middle flag
// follows Pending, except in the row outside the map and in the double click that opens a screen,
// where it stays false although a placement waits.
TEST(WorldMapWorkspaceController, PointerDownPlans)
{
    struct TCase {
        TWorldMapPointerButton Button;
        bool CellValid, Double, TargetExists, SelectedExists, Same, Pending;
        TDrawTool Tool;
        TWorldMapPointerDownPlan Plan;
    };
    const TCase cases[] = {
        {wmpbMiddle, false, false, false, false, false, true, dtPoint, {wmpdaBeginPan, false, true, false}},
        {wmpbMiddle, false, false, false, false, false, false, dtPoint, {wmpdaBeginPan, false, false, false}},
        // Outside the map nothing happens, a waiting placement included.
        {wmpbRight, false, false, true, true, false, true, dtPoint, {wmpdaNone, false, false, false}},
        // A double click on a placed screen opens it with any tool and drops the queued placement.
        {wmpbLeft, true, true, true, true, false, true, dtFill, {wmpdaOpenScreen, true, false, false}},
        {wmpbLeft, true, true, false, true, false, true, dtPoint, {wmpdaQueuePlacement, false, true, true}},
        {wmpbRight, true, false, true, true, false, true, dtPoint, {wmpdaPickScreen, false, true, false}},
        {wmpbRight, true, false, false, true, false, true, dtPoint, {wmpdaNone, false, true, false}},
        {wmpbLeft, true, false, true, true, false, false, dtSelect, {wmpdaBeginSelection, false, false, false}},
        {wmpbLeft, true, false, true, true, false, true, dtMove, {wmpdaBeginMoveOrPan, false, true, false}},
        {wmpbLeft, true, false, true, true, false, false, dtFill, {wmpdaFill, false, false, false}},
        // The point tool: at once on an empty cell, waiting on an occupied one, nothing on the same screen.
        {wmpbLeft, true, false, false, true, false, false, dtPoint, {wmpdaQueuePlacement, false, false, true}},
        {wmpbLeft, true, false, true, true, false, false, dtPoint, {wmpdaQueuePlacement, false, false, false}},
        {wmpbLeft, true, false, true, true, true, true, dtPoint, {wmpdaNone, false, true, false}},
        {wmpbLeft, true, false, false, false, false, false, dtPoint, {wmpdaNone, false, false, false}},
        {wmpbOther, true, true, true, true, false, true, dtPoint, {wmpdaNone, false, true, false}},
    };
    int row = 0;
    // The trace shows the index of the row, counted from 0, since the rows have no names.
    for (const TCase& c : cases) {
        SCOPED_TRACE(row++);
        EXPECT_EQ(TWorldMapWorkspaceController::PlanPointerDown(c.Button, c.CellValid, c.Double, c.TargetExists,
                                                                c.SelectedExists, c.Same, c.Pending, c.Tool),
                  c.Plan);
    }
}

// Several states are true at once in most rows, so the table fixes their rank. Panning beats a
// pointer outside the map, and a selection being drawn beats a block being moved. Both of those
// need the left button: with it up, the same flags give a cursor update. Outside the map the
// cursor is cleared once, and with no further change nothing is done.
TEST(WorldMapWorkspaceController, PointerMovePlans)
{
    using enum TWorldMapPointerMoveAction;
    struct TCase {
        bool Pan, CellValid, Left, Selecting, Moving, CursorChanged;
        TWorldMapPointerMoveAction Action;
    };
    const TCase cases[] = {
        {true, false, true, true, true, true, wmpmaPan},
        {false, false, true, true, true, true, wmpmaClearCursor},
        {false, false, true, true, true, false, wmpmaNone},
        {false, true, true, true, true, true, wmpmaUpdateSelection},
        {false, true, true, false, true, true, wmpmaUpdateMove},
        {false, true, false, true, true, true, wmpmaUpdateCursor},
        {false, true, true, false, false, false, wmpmaNone},
    };
    int row = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(row++);
        EXPECT_EQ(TWorldMapWorkspaceController::PlanPointerMove(c.Pan, c.CellValid, c.Left, c.Selecting, c.Moving,
                                                                c.CursorChanged),
                  c.Action);
    }
}

// Commits placements on one map that carries over from case to case. A queued placement is used up
// by the commit whether it succeeds, is turned down or throws, so a refused one cannot come back
// with a later commit.
TEST_F(WorldMapFixture, PendingPlacementCommits)
{
    // Gives (0,0) a screen for the second case to replace, and gives the map an output size
    // against which the wide screen is refused at the end.
    Lay({2});
    struct TCase {
        const char* Name;
        std::uint32_t MapId;
        TPoint Cell;
        std::uint32_t ScreenId;
        bool Committed;
    };
    // The order matters: the first case puts screen 3 at (1,1), and the third finds it there and
    // has nothing to change. The fourth is queued for map 2 while map 1 is passed to the commit.
    // Column 4 is the first one outside a map of width 4.
    const TCase cases[] = {
        {"placed", 1, {1, 1}, 3, true},        {"replaces another", 1, {0, 0}, 1, true},
        {"same screen", 1, {1, 1}, 3, false},  {"other map", 2, {0, 1}, 3, false},
        {"outside", 1, {4, 0}, 3, false},      {"missing screen", 1, {2, 2}, 9, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        BeforeChangeCalls = 0;
        Controller.QueuePlacement(c.MapId, c.Cell, c.ScreenId);
        EXPECT_TRUE(Controller.HasPendingPlacement());
        EXPECT_EQ(Controller.CommitPendingPlacement(&Project, Map, Counter()), c.Committed);
        EXPECT_FALSE(Controller.HasPendingPlacement());
        EXPECT_EQ(BeforeChangeCalls, c.Committed ? 1 : 0);
        if (c.Committed) {
            EXPECT_EQ(Map->GetScreenId(c.Cell.X, c.Cell.Y), c.ScreenId);
        }
    }
    // With nothing queued the commit returns false.
    EXPECT_FALSE(Controller.CommitPendingPlacement(&Project, Map, Counter()));

    // The model refuses a screen of another size after the undo was asked for.
    Controller.QueuePlacement(1, {3, 2}, 4);
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { Controller.CommitPendingPlacement(&Project, Map, Counter()); },
                                                 "Ekrany na jednej mapie musza miec identyczny rozmiar wynikowy."));
    EXPECT_FALSE(Controller.HasPendingPlacement());
}

// The fill replaces cells that hold the same id as the start cell and are joined to it by a side.
TEST_F(WorldMapFixture, FloodFillStaysInsideTheConnectedRegion)
{
    Lay({0, 0, 2, 0,  //
         2, 2, 0, 0,  //
         0, 0, 2, 0});
    EXPECT_TRUE(Controller.FloodFill(&Project, Map, {0, 0}, 1, Counter()));
    EXPECT_EQ(BeforeChangeCalls, 1);
    // Stops at the placed screens; (2,1) touches (1,0) only diagonally.
    EXPECT_EQ(Cells(), (std::vector<std::uint32_t>{1, 1, 2, 0, 2, 2, 0, 0, 0, 0, 2, 0}));

    // From (3,0) the empty region runs down to (3,1) and on to (2,1) and (3,2), which are list
    // positions 3, 7, 6 and 11. The empty cells (0,2) and (1,2) stay: screen 2 at (2,2) cuts them
    // off in their row, and (1,2) meets (2,1) only at a corner.
    EXPECT_TRUE(Controller.FloodFill(&Project, Map, {3, 0}, 3, Counter()));
    EXPECT_EQ(Cells(), (std::vector<std::uint32_t>{1, 1, 2, 3, 2, 2, 3, 3, 0, 0, 2, 3}));

    const std::vector<std::uint32_t> before = Cells();
    BeforeChangeCalls = 0;
    // The refusals in order: the region already holds screen 1, screen 9 does not exist, the start
    // lies outside the map, and there is no project. They return false instead of throwing.
    EXPECT_FALSE(Controller.FloodFill(&Project, Map, {0, 0}, 1, Counter()));
    EXPECT_FALSE(Controller.FloodFill(&Project, Map, {0, 0}, 9, Counter()));
    EXPECT_FALSE(Controller.FloodFill(&Project, Map, {4, 0}, 1, Counter()));
    EXPECT_FALSE(Controller.FloodFill(nullptr, Map, {0, 0}, 1, Counter()));
    // A wrong size throws here before the callback runs, so the count stays 0. A queued placement
    // differs: there the callback has already run when the model refuses.
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { Controller.FloodFill(&Project, Map, {0, 2}, 4, Counter()); },
                                                 "Ekrany na jednej mapie musza miec identyczny rozmiar wynikowy."));
    EXPECT_EQ(BeforeChangeCalls, 0);
    EXPECT_EQ(Cells(), before);
}

TEST_F(WorldMapFixture, ClipboardCutAndPaste)
{
    Lay({1, 2, 3, 0,  //
         3, 2, 1, 0});
    // A selection partly outside the map copies and clears only the inside part.
    EXPECT_TRUE(Controller.CutToClipboard(Map, {1, -1, 9, 1}, Counter()));
    EXPECT_EQ(BeforeChangeCalls, 1);
    const TWorldMapClipboardBlock* block = Controller.ClipboardBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->Width, 3);
    EXPECT_EQ(block->Height, 1);
    EXPECT_EQ(block->ScreenIds, (std::vector<std::uint32_t>{2, 3, 0}));
    EXPECT_EQ(Cells(), (std::vector<std::uint32_t>{1, 0, 0, 0, 3, 2, 1, 0, 0, 0, 0, 0}));

    // A 3 x 2 block pasted at a cursor in the last column writes one column and selects it.
    EXPECT_TRUE(Controller.CopyToClipboard(Map, {0, 0, 3, 2}));
    Controller.SetCursor({3, 1}, true);
    TRect pasted;
    EXPECT_TRUE(Controller.PasteClipboardAtCurrentTarget(&Project, Map, Counter(), pasted));
    EXPECT_EQ(pasted, (TRect{3, 1, 4, 3}));
    EXPECT_EQ(Controller.SelectionRect(), pasted);
    EXPECT_TRUE(Controller.HasSelection());
    // Empty block cells are written too.
    EXPECT_EQ(Cells(), (std::vector<std::uint32_t>{1, 0, 0, 0, 3, 2, 1, 1, 0, 0, 0, 3}));

    // Without a cursor the selection's corner is the target, without either (0,0).
    Controller.ClearCursor();
    Controller.SetSelection({1, 2, 2, 3});
    // The corner (1,2) leaves room for one of the block's two rows. An empty callback is accepted.
    EXPECT_TRUE(Controller.PasteClipboardAtCurrentTarget(&Project, Map, {}, pasted));
    EXPECT_EQ(pasted, (TRect{1, 2, 4, 3}));
    // A paste selects what it wrote, so the selection must be cleared before the fallback to (0,0)
    // can show.
    Controller.ClearSelection();
    EXPECT_TRUE(Controller.PasteClipboardAtCurrentTarget(&Project, Map, {}, pasted));
    EXPECT_EQ(pasted, (TRect{0, 0, 3, 2}));

    // A copy that captures nothing leaves the clipboard empty.
    EXPECT_FALSE(Controller.CopyToClipboard(Map, {5, 5, 6, 6}));
    EXPECT_FALSE(Controller.HasClipboard());
    BeforeChangeCalls = 0;
    EXPECT_FALSE(Controller.PasteClipboardAtCurrentTarget(&Project, Map, Counter(), pasted));
    EXPECT_EQ(BeforeChangeCalls, 0);
    EXPECT_EQ(pasted, TRect{});
}

// Follows a block from the grab to the drop. The grabbed cell keeps its place under the pointer:
// taken at (1,0) in a block that starts at (0,0), it puts the corner one column left of the
// pointer.
TEST_F(WorldMapFixture, BlockMoveLandsInsideTheMap)
{
    Lay({1, 2, 0, 0});
    // The view is activated before the selection is set, because switching the view to another map
    // clears the selection.
    Controller.ActivateView(Map);
    Controller.SetSelection({0, 0, 2, 1});
    EXPECT_FALSE(Controller.BeginMoveAt(Map, {3, 2})); // outside the selection
    EXPECT_FALSE(Controller.MovingSelection());
    ASSERT_TRUE(Controller.BeginMoveAt(Map, {1, 0}));
    // Pointer (5,1) less the offset (1,0) gives the corner (4,1). A block two cells wide fits a
    // map of four columns no further right than column 2, so the drop lands at (2,1).
    Controller.UpdateMove({5, 1});
    // The outline follows the pointer; the drop is pulled back inside.
    EXPECT_EQ(Controller.MovePreviewRect(), (TRect{4, 1, 6, 2}));
    TRect moved;
    EXPECT_TRUE(Controller.CommitCurrentMove(&Project, Map, moved, Counter()));
    EXPECT_EQ(BeforeChangeCalls, 1);
    EXPECT_EQ(moved, (TRect{2, 1, 4, 2}));
    EXPECT_EQ(Controller.SelectionRect(), moved);
    EXPECT_EQ(Cells(), (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0}));
    // The caller ends the move.
    EXPECT_TRUE(Controller.HasMoveBlock());
    Controller.CancelMove();
    EXPECT_FALSE(Controller.HasMoveBlock());
    // Once the block is cancelled there is nothing to commit, and the call returns false.
    EXPECT_FALSE(Controller.CommitCurrentMove(&Project, Map, moved, Counter()));
}

// A move that throws halfway must leave the map as it was, including source cells that the block
// had already been written over.
TEST_F(WorldMapFixture, RefusedMovePutsTheMapBack)
{
    struct TCase {
        const char* Name;
        std::initializer_list<std::uint32_t> Layout;
        TRect Source;
        TPoint Dest;
        const char* Message;
    };
    // Screen 9 no longer exists and screen 4 has another output size: the paste stops there after
    // writing the cells before it. Restoring writes the cells back without the placement checks,
    // which would refuse screen 9 again.
    const TCase cases[] = {
        {"apart", {1, 9, 0, 0, 0, 0, 0, 3}, {0, 0, 2, 1}, {2, 1}, "Nie istnieje ekran o Id 9."},
        {"overlapping", {1, 9, 2, 0, 0, 0, 0, 3}, {0, 0, 2, 1}, {1, 0}, "Nie istnieje ekran o Id 9."},
        {"other size", {4, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 1, 1}, {1, 0},
         "Ekrany na jednej mapie musza miec identyczny rozmiar wynikowy."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each layout has eight ids and so rewrites the two upper rows completely. The third row
        // is empty throughout.
        Lay(c.Layout);
        const std::vector<std::uint32_t> before = Cells();
        BeforeChangeCalls = 0;
        ASSERT_TRUE(Controller.BeginMove(Map, c.Source));
        TRect moved;
        EXPECT_TRUE(ThrowsMessage<EScreenWorldError>(
            [&] { Controller.CommitMove(&Project, Map, c.Source, c.Dest, moved, Counter()); }, c.Message));
        // The callback has run although the map ends up unchanged, so the caller has to take back
        // the undo step itself.
        EXPECT_EQ(BeforeChangeCalls, 1);
        EXPECT_EQ(Cells(), before);
        // After a refusal the result names the source rectangle, where the block still lies.
        EXPECT_EQ(moved, c.Source);
        Controller.CancelMove();
    }
}

// The same refusal through the current move, here with the corner dropped at (1,2). The exception
// leaves both the selection and the move in place, so the caller still has to end the move.
TEST_F(WorldMapFixture, RefusedCurrentMoveKeepsTheSelection)
{
    Lay({1, 9, 0, 0});
    const std::vector<std::uint32_t> before = Cells();
    Controller.SetSelection({0, 0, 2, 1});
    ASSERT_TRUE(Controller.BeginMoveAt(Map, {0, 0}));
    Controller.UpdateMove({1, 2});
    TRect moved;
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>(
        [&] { Controller.CommitCurrentMove(&Project, Map, moved, Counter()); }, "Nie istnieje ekran o Id 9."));
    EXPECT_EQ(Cells(), before);
    EXPECT_EQ(Controller.SelectionRect(), (TRect{0, 0, 2, 1}));
    EXPECT_TRUE(Controller.MovingSelection());
}

// Normalize returns whether it had to change anything. Ids of deleted maps and screens are
// replaced or set to 0, which stands for none.
TEST_F(WorldMapFixture, NormalizeRepairsIds)
{
    Controller.SetSelectedMapId(2);
    Controller.SetSelectedScreenId(3);
    Controller.ActivateView(Other);
    Controller.SetReturnTarget(2, 3, true);
    EXPECT_FALSE(Controller.Normalize(&Project, 1));

    // From here on Other names a deleted map, so the rest of the test works with ids alone.
    Project.DeleteMapById(2);
    Project.DeleteScreenById(3);
    EXPECT_TRUE(Controller.Normalize(&Project, 2));
    // The selected map falls to the one that is left, and the selected screen to 2, the id passed
    // in. The view, the return target and the preview get no substitute and drop to 0.
    EXPECT_EQ(Controller.SelectedMapId(), 1u);
    EXPECT_EQ(Controller.SelectedScreenId(), 2u);
    EXPECT_EQ(Controller.ViewMapId(), 0u);
    EXPECT_EQ(Controller.ReturnMapId(), 0u);
    EXPECT_EQ(Controller.ScreenPreviewMapId(), 0u);

    // A return target with one half missing is dropped.
    Controller.SetReturnTarget(1, 0, false);
    EXPECT_TRUE(Controller.Normalize(&Project, 2));
    EXPECT_EQ(Controller.ReturnMapId(), 0u);

    // Without maps every call reports a change.
    Project.DeleteMapById(1);
    EXPECT_TRUE(Controller.Normalize(&Project, 2));
    EXPECT_TRUE(Controller.Normalize(&Project, 2));
    EXPECT_EQ(Controller.SelectedMapId(), 0u);

    // Unlike a project without maps, a null project settles: the first call still changes
    // something, the second finds nothing to do.
    EXPECT_TRUE(Controller.Normalize(nullptr, 0));
    EXPECT_FALSE(Controller.Normalize(nullptr, 0));
}

// Cursor, selection and scroll are kept while the same map is activated again and start afresh
// with another one. Negative scroll values are raised to 0 for each axis on its own.
TEST_F(WorldMapFixture, ViewStateBelongsToOneMap)
{
    Controller.ActivateView(Map);
    EXPECT_TRUE(Controller.CursorValid());
    Controller.SetCursor({2, 1}, true);
    Controller.SetSelection({0, 0, 2, 2});
    Controller.SetScroll({-5, 40});
    EXPECT_EQ(Controller.Scroll(), (TPoint{0, 40}));

    Controller.ActivateView(Map);
    EXPECT_EQ(Controller.Cursor(), (TPoint{2, 1}));
    EXPECT_TRUE(Controller.HasSelection());
    EXPECT_EQ(Controller.Scroll(), (TPoint{0, 40}));

    Controller.ActivateView(Other);
    EXPECT_EQ(Controller.Cursor(), (TPoint{0, 0}));
    EXPECT_TRUE(Controller.CursorValid());
    EXPECT_FALSE(Controller.HasSelection());
    EXPECT_EQ(Controller.Scroll(), (TPoint{0, 0}));
    Controller.ActivateView(nullptr);
    EXPECT_FALSE(Controller.CursorValid());
}

TEST_F(WorldMapFixture, CursorHitTestAndPan)
{
    EXPECT_FALSE(Controller.MoveCursor(nullptr, {1, 0}));
    // Even a step of zero reports a change on this first call. The last step, which is held in the
    // corner where the cursor already stands, reports none.
    EXPECT_TRUE(Controller.MoveCursor(Map, {0, 0}));
    EXPECT_TRUE(Controller.MoveCursor(Map, {9, 9}));
    EXPECT_EQ(Controller.Cursor(), (TPoint{3, 2}));
    EXPECT_FALSE(Controller.MoveCursor(Map, {1, 0}));

    TPoint cell;
    // The cell size is 32 x 16 and the map starts at y 28, so y 20 lies above it and gives
    // (-1,-1). For (100,68) the division gives column 100 / 32 = 3 and row 40 / 16 = 2. At x 128
    // the column is 4, one past the end: the call returns false but still hands out that cell.
    EXPECT_FALSE(Controller.CellAtPoint(Map, 10, 20, 32, 16, 28, cell));
    EXPECT_EQ(cell, (TPoint{-1, -1}));
    EXPECT_TRUE(Controller.CellAtPoint(Map, 100, 28 + 40, 32, 16, 28, cell));
    EXPECT_EQ(cell, (TPoint{3, 2}));
    EXPECT_FALSE(Controller.CellAtPoint(Map, 128, 28, 32, 16, 28, cell));
    EXPECT_EQ(cell, (TPoint{4, 0}));

    TPoint scroll;
    // Without BeginPan there is no start point, so the call returns false.
    EXPECT_FALSE(Controller.UpdatePan({0, 0}, {100, 100}, scroll));
    // Scroll is the starting scroll plus the way from the pointer back to the start point, held
    // between 0 and the limit. Pointer (30,80) gives 10 + 20 = 30, cut to 25, and 10 - 30 = -20,
    // raised to 0. The next call counts from the same start again: 15 and 20, where the limit -3
    // forces x to 0.
    Controller.BeginPan({50, 50}, {10, 10});
    EXPECT_TRUE(Controller.UpdatePan({30, 80}, {25, 100}, scroll));
    EXPECT_EQ(scroll, (TPoint{25, 0}));
    EXPECT_TRUE(Controller.UpdatePan({45, 40}, {-3, 100}, scroll));
    EXPECT_EQ(scroll, (TPoint{0, 20}));
    Controller.EndPan();
    EXPECT_FALSE(Controller.PanActive());
}

TEST_F(WorldMapFixture, ReturnTargetAndSelectionOfIds)
{
    // The target is a pair, map 1 for screen 2. With the last argument false no preview map is
    // set. Asking about another screen only answers no, while validating for another screen clears
    // both halves.
    Controller.SetReturnTarget(1, 2, false);
    EXPECT_EQ(Controller.ScreenPreviewMapId(), 0u);
    EXPECT_TRUE(Controller.CanReturnToMap(&Project, 2));
    EXPECT_FALSE(Controller.CanReturnToMap(&Project, 3));
    EXPECT_FALSE(Controller.CanReturnToMap(nullptr, 2));
    Controller.ValidateReturnForScreen(2);
    EXPECT_EQ(Controller.ReturnMapId(), 1u);
    Controller.ValidateReturnForScreen(3);
    EXPECT_EQ(Controller.ReturnMapId(), 0u);
    EXPECT_EQ(Controller.ReturnScreenId(), 0u);

    EXPECT_FALSE(Controller.SelectMap(&Project, 7));
    EXPECT_TRUE(Controller.SelectMap(&Project, 2));
    EXPECT_EQ(Controller.ActiveMap(&Project), Other);
    EXPECT_FALSE(Controller.SelectScreen(&Project, 0));
    EXPECT_TRUE(Controller.SelectScreen(&Project, 4));

    // Reset keeps the tool and the clipboard.
    Controller.SetTool(dtFill);
    // Nothing has been placed on the map, so this copies one empty cell. That still counts as
    // clipboard content.
    ASSERT_TRUE(Controller.CopyToClipboard(Map, {0, 0, 1, 1}));
    Controller.Reset();
    EXPECT_EQ(Controller.SelectedMapId(), 0u);
    EXPECT_EQ(Controller.Tool(), dtFill);
    EXPECT_TRUE(Controller.HasClipboard());
}

TEST(WorldMapWorkspaceController, ToolsWithoutAWorldMapFormBecomePoint)
{
    const TDrawTool kept[] = {dtSelect, dtMove, dtPoint, dtFill};
    const TDrawTool replaced[] = {dtLine, dtRectangle, dtEllipse, dtBrush, dtSpray, dtCharacterCell, dtScalpel, dtText};
    TWorldMapWorkspaceController controller;
    EXPECT_EQ(controller.Tool(), dtPoint);
    for (TDrawTool tool : kept) {
        controller.SetTool(tool);
        EXPECT_EQ(controller.Tool(), tool);
    }
    for (TDrawTool tool : replaced) {
        // Select is set first so that the point tool found afterwards must come from the call
        // under test and not from the tool before it.
        controller.SetTool(dtSelect);
        controller.SetTool(tool);
        EXPECT_EQ(controller.Tool(), dtPoint);
    }
}

} // namespace
} // namespace orvik::world_map_workspace_controller_tests
