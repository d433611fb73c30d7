// Cell edits of the tile and map editors on a real session, with a port that counts undo steps
// and commits and keeps the messages shown.
#include "workspaces/TileMapCellCommands.h"

#include "model/files/ProjectFileLimits.h"

#include "model/EditorSession.h"
#include "platform/AppText.h"
#include "support/CharacterCells.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/StampWorkspaceController.h"
#include "workspaces/TileWorkspaceController.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orvik::tile_map_cell_commands_tests {
namespace {

using test::Cell;
using enum TEditorWorkspaceState;
using enum TCharacterCellPasteMode;

// The selected character is (0,5); the background is (0,0).
const TCharacterCellRef Ink = Cell(0, 5);
const TCharacterCellRef Background = Cell(0, 0);

// The port lambdas and the message handler capture this, so the fixture must stay where it was
// built. The unique_ptr member and the declared destructor keep it from being copied or moved.
struct TCellFixture {
    explicit TCellFixture(int AMapWidth = 40, int AMapHeight = 24)
    {
        Session.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
        // With 128 used characters, all that NumberMap writes (0 to 127) and the selected
        // character 5 are in the used range.
        Session.CharacterDocument().AddCharacterSet().SetUsedCount(128);
        TTileSet& set = Session.TileProject().AddTileSet("S");
        Tile = &set.AddTile("T", 2, 2, Background);
        Map = &Session.TileProject().AddMap("M", TCharacterMapKind::cmkAtariScreen, AMapWidth, AMapHeight);
        // Together with the only character set, index 5 makes painted cells equal Ink, which is
        // what the shape and fill tests search for.
        Stamp.SetSelectedCharacterIndex(5);
        SetAppMessageBoxHandler([this](const TAppMessageBox& ABox) {
            Messages.push_back(ABox.Text);
            return mrOk;
        });
        TTileMapCellCommandsPort port;
        // State, Tile and Map are read through this on each call, so a test can change State after
        // construction and the next command sees it.
        port.WorkspaceState = [this] { return State; };
        port.ActiveTile = [this] { return Tile; };
        port.ActiveMap = [this] { return Map; };
        // Undo steps and commits are counted separately, so a test can tell a refused edit
        // (neither) from a completed one (one of each).
        port.BeforeChange = [this] { ++Undos; };
        port.CommitGridChange = [this] { ++Commits; };
        port.UpdateCanvasSize = [this](bool) { ++CanvasResizes; };
        port.SelectTool = [this](int ATool) { SelectedTools.push_back(ATool); };
        // A false answer returns before AMode is written, which plays the user cancelling the
        // dialog. The offered mode is recorded first, so cancelled dialogs also appear in
        // OfferedModes.
        port.ChoosePasteMode = [this](TCharacterCellPasteMode ACurrent, TCharacterCellPasteMode& AMode) {
            OfferedModes.push_back(ACurrent);
            if (!PasteAnswer.first) return false;
            AMode = PasteAnswer.second;
            return true;
        };
        // Built last, after the session has its character set, tile and map and the port has all
        // its callbacks.
        Cells = std::make_unique<TTileMapCellCommands>(Session, Stamp, TileWorkspace, MapWorkspace, std::move(port));
    }
    // The installed handler holds a pointer to this fixture. Without the reset, a message box
    // shown after the test would write into a destroyed Messages vector.
    ~TCellFixture() { SetAppMessageBoxHandler({}); }

    // Scans the whole map, so comparing the result with an expected set also proves that no other
    // cell received the value.
    std::set<std::pair<int, int>> MapCellsHolding(const TCharacterCellRef& AValue) const
    {
        std::set<std::pair<int, int>> cells;
        for (int y = 0; y < Map->HeightChars(); ++y)
            for (int x = 0; x < Map->WidthChars(); ++x)
                if (Map->GetCell(x, y) == AValue) cells.insert({x, y});
        return cells;
    }
    // Row by row copy: cell (x, y) is at index x + y * width. Tests that index it must use the
    // width the map had when the copy was taken.
    std::vector<TCharacterCellRef> MapCells() const
    {
        std::vector<TCharacterCellRef> cells;
        for (int y = 0; y < Map->HeightChars(); ++y)
            for (int x = 0; x < Map->WidthChars(); ++x) cells.push_back(Map->GetCell(x, y));
        return cells;
    }
    // Cell (x, y) holds character x + y of set 0, so moved and rotated cells show where they came from.
    void NumberMap()
    {
        // The formula is x + 3 * y, modulo 128. On the default 40 x 24 map the largest value is 39
        // + 69 = 108, so nothing wraps. Values do repeat: (3,0) and (0,1) both hold 3, so a single
        // matching cell doesn't identify its source by itself.
        for (int y = 0; y < Map->HeightChars(); ++y)
            for (int x = 0; x < Map->WidthChars(); ++x) Map->SetCell(x, y, Cell(0, (x + 3 * y) % 128));
    }

    TEditorSession Session{160, 192};
    TStampWorkspaceController Stamp;
    TTileWorkspaceController TileWorkspace;
    TMapWorkspaceController MapWorkspace;
    TEditorWorkspaceState State = ewsMap;
    TMapTileDefinition* Tile = nullptr;
    TCharacterMap* Map = nullptr;
    int Undos = 0;
    int Commits = 0;
    int CanvasResizes = 0;
    std::vector<std::string> Messages;
    std::vector<int> SelectedTools;
    std::vector<TCharacterCellPasteMode> OfferedModes;
    // First is whether the paste dialog is accepted, second the mode it then returns. The second
    // is ignored when the first is false.
    std::pair<bool, TCharacterCellPasteMode> PasteAnswer{true, ccpmTargetCharacterSets};
    // Declared last so that it is destroyed first, while the session and controllers passed to its
    // constructor still exist.
    std::unique_ptr<TTileMapCellCommands> Cells;
};

using TCellSet = std::set<std::pair<int, int>>;

TEST(TileMapCellCommands, ShapesPaintTheirCellsInOneUndoStep)
{
    struct Case {
        const char* Name;
        TPoint Start, End;
        int Kind; // 0 line, 1 outline, 2 filled rectangle
        TCellSet Expected;
    };
    // Both corners belong to the rectangle: columns 2 to 5 and rows 3 to 5 give 12 cells. The
    // outline case drops the two inner cells (3,4) and (4,4), leaving 10.
    TCellSet filled;
    for (int y = 3; y <= 5; ++y)
        for (int x = 2; x <= 5; ++x) filled.insert({x, y});
    TCellSet outline = filled;
    outline.erase({3, 4});
    outline.erase({4, 4});
    // The rectangle cases pass the bottom right corner first, so the commands have to order the
    // corners themselves. The line starting at x = -2 must paint only its part on the map, (0,0)
    // and (1,0), without being refused.
    const Case cases[] = {
        {"line", {0, 0}, {3, 1}, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {"line in one cell", {7, 7}, {7, 7}, 0, {{7, 7}}},
        {"line from outside the map", {-2, 0}, {1, 0}, 0, {{0, 0}, {1, 0}}},
        {"outline", {5, 5}, {2, 3}, 1, outline},
        {"filled", {5, 5}, {2, 3}, 2, filled},
    };
    for (const Case& c : cases) {
        // A new fixture for each case starts the map and the counters afresh, so a count of 1
        // belongs to this shape alone.
        TCellFixture f;
        const bool changed = c.Kind == 0 ? f.Cells->ApplyMapLine(c.Start, c.End)
                                         : f.Cells->ApplyMapRectangle(c.Start, c.End, c.Kind == 2);
        EXPECT_TRUE(changed) << c.Name;
        EXPECT_EQ(f.MapCellsHolding(Ink), c.Expected) << c.Name;
        EXPECT_EQ(f.Undos, 1) << c.Name;
        EXPECT_EQ(f.Commits, 1) << c.Name;
        // A shape is a complete edit: no EndPaintGesture call is needed to leave the pending
        // state, unlike stamping within a gesture.
        EXPECT_FALSE(f.Cells->PaintChangePending()) << c.Name;
    }
}

TEST(TileMapCellCommands, GesturesThatChangeNothingMakeNoUndoStep)
{
    // Each entry prepares its own state by writing to the model directly, which adds nothing to
    // the counters, and returns the result of the one command under test.
    const std::pair<const char*, std::function<bool(TCellFixture&)>> cases[] = {
        {"line over the same character",
         [](TCellFixture& f) {
             f.Map->SetCell(0, 0, Ink);
             f.Map->SetCell(1, 0, Ink);
             return f.Cells->ApplyMapLine({0, 0}, {1, 0});
         }},
        {"flood fill of the same character",
         [](TCellFixture& f) {
             f.Map->Clear(Ink);
             return f.Cells->FloodFillMap({3, 3});
         }},
        {"zero move",
         [](TCellFixture& f) {
             f.MapWorkspace.SetSelection({2, 2, 4, 4});
             EXPECT_TRUE(f.Cells->BeginMapMove({2, 2}));
             f.MapWorkspace.UpdateMove({2, 2});
             // Starts with a non-empty value so that the check below proves CommitMapMove resets
             // it, even when the block has not moved.
             TRect moved{1, 1, 1, 1};
             const bool result = f.Cells->CommitMapMove(moved);
             EXPECT_EQ(moved, TRect{});
             // A move that goes nowhere must still end. Both the workspace's drag state and the
             // commands' own move state have to be cleared, or the next gesture would begin inside
             // the old one.
             EXPECT_FALSE(f.MapWorkspace.MovingSelection());
             EXPECT_FALSE(f.Cells->MoveActive());
             return result;
         }},
        {"tile cell with an empty character set",
         [](TCellFixture& f) {
             f.State = ewsTile;
             // The tile workspace is active and the character set has no used characters, so there
             // is no character to place and the command has to refuse.
             f.Session.CharacterDocument().GetCharacterSet(0).SetUsedCount(0);
             return f.Cells->SetTileCell({0, 0});
         }},
    };
    for (const auto& [name, run] : cases) {
        TCellFixture f;
        EXPECT_FALSE(run(f)) << name;
        EXPECT_EQ(f.Undos, 0) << name;
        EXPECT_EQ(f.Commits, 0) << name;
        // This also relies on the fixture's own setup and the direct model writes leaving the
        // session unmodified.
        EXPECT_FALSE(f.Session.Modified()) << name;
    }
}

TEST(TileMapCellCommands, FloodFillStaysInsideFourConnectedCells)
{
    TCellFixture f(6, 4);
    const TCharacterCellRef wall = Cell(0, 1);
    // A full-height wall in column 3 closes off the right side. The fill starting at (2,2) may
    // only reach columns 0 to 2.
    for (int y = 0; y < 4; ++y) f.Map->SetCell(3, y, wall);
    // (0,0) touches (1,1) only at a corner.
    f.Map->SetCell(1, 0, wall);
    f.Map->SetCell(0, 1, wall);
    EXPECT_TRUE(f.Cells->FloodFillMap({2, 2}));
    TCellSet expected;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) expected.insert({x, y});
    // Of the 12 cells left of the wall, two are wall cells and (0,0) is cut off by them, so 9 are
    // filled. A fill that also went diagonally would leak from (1,1) into (0,0).
    expected.erase({0, 0});
    expected.erase({1, 0});
    expected.erase({0, 1});
    EXPECT_EQ(f.MapCellsHolding(Ink), expected);
    EXPECT_EQ(f.Map->GetCell(0, 0), Background);
    EXPECT_EQ(f.Undos, 1);
    EXPECT_EQ(f.Commits, 1);
}

TEST(TileMapCellCommands, TileFillRepeatsTheTileFromTheRectanglesCornerAndStopsAtTheEdge)
{
    TCellFixture f(6, 4);
    f.Tile->SetCell(0, 0, Cell(0, 1));
    f.Tile->SetCell(1, 0, Cell(0, 2));
    f.Tile->SetCell(0, 1, Cell(0, 3));
    // The transparent flag is stored in the map with the cell: the fill writes this cell like the
    // others and does not leave the old map cell showing.
    f.Tile->SetCell(1, 1, Cell(0, 4, false, CharacterCellFlagTransparent));
    // The corners come in reverse order, yet the pattern is counted from the top left one, (1,1).
    // Map cell (3,3) therefore gets tile cell ((3 - 1) % 2, (3 - 1) % 2) = (0,0). Counting from
    // the map's origin would put tile cell (1,1) at (1,1) instead.
    EXPECT_TRUE(f.Cells->FillMapRectWithTile({3, 3}, {1, 1}));
    const TCharacterCellRef expected[3][3] = {{Cell(0, 1), Cell(0, 2), Cell(0, 1)},
                                              {Cell(0, 3), Cell(0, 4, false, 1), Cell(0, 3)},
                                              {Cell(0, 1), Cell(0, 2), Cell(0, 1)}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(f.Map->GetCell(1 + x, 1 + y), expected[y][x]) << x << "," << y;
    EXPECT_EQ(f.Undos, 1);

    // Past the right edge: filled up to it.
    EXPECT_TRUE(f.Cells->FillMapRectWithTile({4, 0}, {9, 0}));
    EXPECT_EQ(f.Map->GetCell(4, 0), Cell(0, 1));
    EXPECT_EQ(f.Map->GetCell(5, 0), Cell(0, 2));
    EXPECT_EQ(f.Undos, 2);
}

TEST(TileMapCellCommands, ABlockMovedPastTheTopLeftKeepsItsVisiblePartAndSelectsIt)
{
    TCellFixture f(10, 10);
    f.NumberMap();
    const std::vector<TCharacterCellRef> before = f.MapCells();
    // Selection rectangles exclude their right and bottom edges: this one is 4 x 4 cells, columns
    // and rows 4 to 7.
    f.MapWorkspace.SetSelection({4, 4, 8, 8});
    ASSERT_TRUE(f.Cells->BeginMapMove({4, 4}));
    // Grabbed at (4,4) and dropped at (-2,-2), the block shifts by -6 both ways and covers (-2,-2)
    // to (2,2). Only its lower right 2 x 2 cells stay on the map, and those came from (6,6).
    f.MapWorkspace.UpdateMove({-2, -2});
    TRect moved;
    ASSERT_TRUE(f.Cells->CommitMapMove(moved));
    EXPECT_EQ(moved, (TRect{0, 0, 2, 2}));
    EXPECT_EQ(f.MapWorkspace.SelectionRect(), (TRect{0, 0, 2, 2}));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(f.Map->GetCell(x, y), before[(6 + x) + (6 + y) * 10]);
    // The whole old place becomes background, including the cells whose content fell off the map.
    for (int y = 4; y < 8; ++y)
        for (int x = 4; x < 8; ++x) EXPECT_EQ(f.Map->GetCell(x, y), Background);
    // The first cell diagonally beyond the visible part keeps its value, so the paste did not
    // write more than the 2 x 2 cells.
    EXPECT_EQ(f.Map->GetCell(2, 2), before[2 + 2 * 10]);
    EXPECT_EQ(f.Undos, 1);
    EXPECT_EQ(f.Commits, 1);
    EXPECT_FALSE(f.Cells->MoveActive());
}

TEST(TileMapCellCommands, AMoveWhosePasteFailsPutsTheBlockBackAndShowsTheError)
{
    TCellFixture f(10, 10);
    f.State = ewsScreenLayout;
    f.NumberMap();
    // A cell of a set the document does not have cannot be brought into the screen.
    f.Map->SetCell(3, 3, Cell(4, 1));
    const std::vector<TCharacterCellRef> before = f.MapCells();
    // The block covers (2,2) to (4,4), so the cell with the unknown set at (3,3) is inside it and
    // makes the paste step fail.
    f.MapWorkspace.SetSelection({2, 2, 5, 5});
    ASSERT_TRUE(f.Cells->BeginMapMove({2, 2}));
    f.MapWorkspace.UpdateMove({6, 6});
    TRect moved{1, 1, 2, 2};
    EXPECT_FALSE(f.Cells->CommitMapMove(moved));
    // Comparing every cell checks both ends of the move: the source block is restored and nothing
    // of the failed paste remains at the target.
    EXPECT_EQ(f.MapCells(), before);
    EXPECT_EQ(moved, TRect{});
    ASSERT_EQ(f.Messages.size(), 1u);
    EXPECT_NE(f.Messages[0].find("charset 4"), std::string::npos) << f.Messages[0];
    // A failed move ends the drag just as a successful one does, so the user is not left holding a
    // block that cannot be dropped.
    EXPECT_FALSE(f.MapWorkspace.MovingSelection());
    EXPECT_FALSE(f.Cells->MoveActive());
    EXPECT_EQ(f.Commits, 0);
}

TEST(TileMapCellCommands, PasteStartsAtTheCursorThenTheSelection)
{
    struct Case {
        bool HasData, MapGrid, CursorValid, HasSelection;
        TGridPasteAction Action;
        TPoint Position;
    };
    const TPoint cursor{10, 5};
    const TRect selection{2, 2, 6, 6};
    // The order of preference is cursor, then the selection's top left corner, then (0,0). The
    // second row passes the cursor point with its valid flag off, proving the point is then
    // ignored. An empty clipboard yields (0,0) whatever else is set.
    const Case cases[] = {
        {true, true, true, true, TGridPasteAction::gpaChooseMode, {10, 5}},
        {true, true, false, true, TGridPasteAction::gpaChooseMode, {2, 2}},
        {true, true, false, false, TGridPasteAction::gpaChooseMode, {0, 0}},
        {true, false, false, true, TGridPasteAction::gpaPasteNow, {2, 2}},
        {false, true, true, true, TGridPasteAction::gpaEmptyClipboard, {0, 0}},
    };
    for (const Case& c : cases) {
        const TGridPastePlan plan = PlanGridPaste(c.HasData, c.MapGrid, c.CursorValid, cursor, c.HasSelection, selection);
        EXPECT_EQ(plan.Action, c.Action);
        EXPECT_EQ(plan.Position, c.Position);
    }
}

TEST(TileMapCellCommands, APreviewCommittedAtTheMapsCornerPastesWhatFits)
{
    TCellFixture f;
    f.NumberMap();
    f.MapWorkspace.SetSelection({0, 0, 5, 5});
    f.Cells->ExecuteGridClipboardCommand(TWorkspaceEditCommand::wecCopy);
    EXPECT_EQ(f.Undos, 0);
    // On the 40 x 24 map only columns 38 and 39 and rows 22 and 23 remain from here, so just 2 x 2
    // cells of the copied 5 x 5 block fit.
    f.MapWorkspace.SetCursor({38, 22}, true);
    f.Cells->ExecuteGridClipboardCommand(TWorkspaceEditCommand::wecPaste);
    ASSERT_TRUE(f.Cells->PastePreviewActive());
    EXPECT_EQ(f.Cells->PastePreviewCell(), (TPoint{38, 22}));
    // Starting the preview leaves the undo count alone. The step is taken only by
    // CommitPastePreview, so a cancelled preview leaves no empty step behind.
    EXPECT_EQ(f.Undos, 0);

    f.Cells->CommitPastePreview();
    EXPECT_FALSE(f.Cells->PastePreviewActive());
    // The selection is cut to the pasted part as well, so later commands act on cells that exist.
    EXPECT_EQ(f.MapWorkspace.SelectionRect(), (TRect{38, 22, 40, 24}));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(f.Map->GetCell(38 + x, 22 + y), Cell(0, x + 3 * y));
    EXPECT_EQ(f.Undos, 1);
    EXPECT_EQ(f.Commits, 1);
}

TEST(TileMapCellCommands, ThePasteDialogOffersTheLastChosenMode)
{
    TCellFixture f;
    // With no selection the copy still fills the clipboard; otherwise the pastes below would never
    // reach the dialog.
    f.Cells->ExecuteGridClipboardCommand(TWorkspaceEditCommand::wecCopy);
    f.PasteAnswer = {true, ccpmSourceCharacterSets};
    f.Cells->ExecuteGridClipboardCommand(TWorkspaceEditCommand::wecPaste);
    f.Cells->CancelPastePreview();
    // The refused answer carries a different mode on purpose. If it were remembered despite the
    // refusal, the third dialog would offer ccpmCellsOnly.
    f.PasteAnswer = {false, ccpmCellsOnly};
    f.Cells->ExecuteGridClipboardCommand(TWorkspaceEditCommand::wecPaste);
    EXPECT_FALSE(f.Cells->PastePreviewActive());
    f.Cells->ExecuteGridClipboardCommand(TWorkspaceEditCommand::wecPaste);
    EXPECT_EQ(f.OfferedModes,
              (std::vector<TCharacterCellPasteMode>{ccpmTargetCharacterSets, ccpmSourceCharacterSets,
                                                    ccpmSourceCharacterSets}));
    EXPECT_EQ(f.Cells->PasteMode(), ccpmSourceCharacterSets);
    EXPECT_EQ(f.Undos, 0);
}

TEST(TileMapCellCommands, ATilePasteHappensAtOnceWithoutTheDialog)
{
    TCellFixture f;
    f.State = ewsTile;
    f.Tile->SetCell(0, 0, Cell(0, 9));
    f.TileWorkspace.SetSelection({0, 0, 1, 1});
    f.Cells->ExecuteGridClipboardCommand(TWorkspaceEditCommand::wecCopy);
    f.TileWorkspace.SetCursor({1, 1}, true);
    f.Cells->ExecuteGridClipboardCommand(TWorkspaceEditCommand::wecPaste);
    // Here only the map grid asks for a mode and shows a preview; a tile paste writes straight
    // away, takes its undo step and selects the pasted cell.
    EXPECT_TRUE(f.OfferedModes.empty());
    EXPECT_FALSE(f.Cells->PastePreviewActive());
    EXPECT_EQ(f.Tile->GetCell(1, 1), Cell(0, 9));
    EXPECT_EQ(f.TileWorkspace.SelectionRect(), (TRect{1, 1, 2, 2}));
    EXPECT_EQ(f.Undos, 1);
    EXPECT_EQ(f.Commits, 1);
}

TEST(TileMapCellCommands, PasteProblemsAreToldAndAFailedCommitKeepsThePreview)
{
    TCellFixture f;
    f.Cells->ExecuteGridClipboardCommand(TWorkspaceEditCommand::wecPaste);
    EXPECT_EQ(f.Messages, std::vector<std::string>{"Schowek komorek znakowych jest pusty."});
    EXPECT_FALSE(f.Cells->PastePreviewActive());

    // Copied from a map, committed into a screen layout of another character mode.
    f.Cells->ExecuteGridClipboardCommand(TWorkspaceEditCommand::wecCopy);
    f.State = ewsScreenLayout;
    // The block was copied in the five colour mode, so the changed mode makes source and target
    // differ when the preview is committed.
    f.Session.SetGraphicsMode(TAtariGraphicsMode::agmHiresChar);
    f.Cells->ExecuteGridClipboardCommand(TWorkspaceEditCommand::wecPaste);
    f.Cells->CommitPastePreview();
    ASSERT_EQ(f.Messages.size(), 2u);
    EXPECT_EQ(f.Messages[1], "Nie mozna wkleic komorek miedzy ekranami o roznych trybach znakowych.");
    // Two messages in total show that the mismatch is reported at commit, not when the preview
    // starts. The preview stays active so the user can still cancel it or try again.
    EXPECT_TRUE(f.Cells->PastePreviewActive());
    EXPECT_EQ(f.Commits, 0);
}

TEST(TileMapCellCommands, CutLeavesTheBackgroundInOneUndoStepAndCopyMakesNone)
{
    for (const TWorkspaceEditCommand command : {TWorkspaceEditCommand::wecCut, TWorkspaceEditCommand::wecCopy}) {
        const bool cut = command == TWorkspaceEditCommand::wecCut;
        TCellFixture f;
        f.NumberMap();
        const std::vector<TCharacterCellRef> before = f.MapCells();
        f.MapWorkspace.SetSelection({4, 4, 7, 6});
        f.Cells->ExecuteGridClipboardCommand(command);
        ASSERT_TRUE(f.Cells->GridClipboard().HasData());
        // The selection {4, 4, 7, 6} excludes its far edges, giving 7 - 4 = 3 columns and 6 - 4 =
        // 2 rows.
        EXPECT_EQ(f.Cells->GridClipboard().Block()->Width, 3);
        EXPECT_EQ(f.Cells->GridClipboard().Block()->Height, 2);
        EXPECT_EQ(f.Undos, cut ? 1 : 0);
        EXPECT_EQ(f.Commits, cut ? 1 : 0);
        for (int y = 4; y < 6; ++y)
            for (int x = 4; x < 7; ++x)
                EXPECT_EQ(f.Map->GetCell(x, y), cut ? Background : before[x + y * 40]) << cut;
    }
}

TEST(TileMapCellCommands, TransformsActOnTheSelectionOrTheWholeGrid)
{
    // Rotating the whole map turns it round and resizes the canvas.
    TCellFixture f;
    f.NumberMap();
    // Turning right moves the bottom left cell to the top left. It holds 0 + 3 * 23 = 69, and the
    // 40 x 24 map becomes 24 x 40.
    const TCharacterCellRef corner = f.Map->GetCell(0, 23);
    f.Cells->ApplyGridTransform(PlanWorkspaceEditCommand(TWorkspaceEditCommand::wecRotateRight, 1, false, true, false));
    EXPECT_EQ(f.Map->WidthChars(), 24);
    EXPECT_EQ(f.Map->HeightChars(), 40);
    EXPECT_EQ(f.Map->GetCell(0, 0), corner);
    EXPECT_EQ(f.CanvasResizes, 1);
    EXPECT_EQ(f.Undos, 1);
    EXPECT_EQ(f.Commits, 1);

    // Mirroring without a selection mirrors the whole grid; with one, only the selection.
    TCellFixture g(4, 2);
    g.NumberMap();
    // The rows are 0 1 2 3 and 3 4 5 6. Mirrored whole, the first becomes 3 2 1 0 and the last
    // cell of the second becomes 4, which is before[4].
    const std::vector<TCharacterCellRef> before = g.MapCells();
    g.Cells->ApplyGridTransform(PlanWorkspaceEditCommand(TWorkspaceEditCommand::wecMirrorHorizontal, 1, false, true, false));
    EXPECT_EQ(g.Map->GetCell(0, 0), before[3]);
    EXPECT_EQ(g.Map->GetCell(3, 1), before[4]);
    // Only the first two cells of the row are selected now, so 3 2 1 0 becomes 2 3 1 0. Cell (2,0)
    // still holds 1, showing that the mirror stayed inside.
    g.MapWorkspace.SetSelection({0, 0, 2, 1});
    g.Cells->ApplyGridTransform(PlanWorkspaceEditCommand(TWorkspaceEditCommand::wecMirrorHorizontal, 1, false, true, false));
    EXPECT_EQ(g.Map->GetCell(0, 0), before[2]);
    EXPECT_EQ(g.Map->GetCell(2, 0), before[1]);
    EXPECT_EQ(g.MapWorkspace.SelectionRect(), (TRect{0, 0, 2, 1}));
    // Mirroring keeps the grid's size, so the canvas is not resized, unlike after the rotation.
    EXPECT_EQ(g.CanvasResizes, 0);
    EXPECT_EQ(g.Undos, 2);
}

TEST(TileMapCellCommands, TileStepsWrapOnceAroundTheSet)
{
    struct Case {
        int Current, Delta, Expected;
        bool Result;
    };
    // The fixture's tile and four added ones make five, indexes 0 to 4. A step past an end lands
    // on the opposite end without carrying the excess: 4 + 3 gives 0, not 7 % 5 = 2. A step of 0
    // keeps the tile and returns false.
    const Case cases[] = {{0, -1, 4, true}, {4, 3, 0, true}, {1, 2, 3, true}, {2, 0, 2, false}};
    for (const Case& c : cases) {
        TCellFixture f;
        TTileSet& set = f.Session.TileProject().GetTileSet(0);
        for (int i = 1; i < 5; ++i) set.AddTile("T" + std::to_string(i), 1, 1, Background);
        f.Stamp.SetSelectedTileIndex(c.Current);
        EXPECT_EQ(f.Cells->ChangeSelectedTile(c.Delta), c.Result) << c.Current << c.Delta;
        EXPECT_EQ(f.Stamp.SelectedTileIndex(), c.Expected) << c.Current << c.Delta;
        if (c.Result) {
            EXPECT_EQ(f.Stamp.SourceKind(), TStampSourceKind::sskTile);
        }
    }
}

TEST(TileMapCellCommands, ChoosingTheStampSourceSwitchesToTheStampToolOnlyWhereItDraws)
{
    struct Case {
        TEditorWorkspaceState State;
        TAtariGraphicsMode Mode;
        bool Switches;
    };
    // Both conditions matter: the tile and world map workspaces don't switch even in a character
    // mode, and the graphics workspace does not switch in the last mode.
    const Case cases[] = {
        {ewsGraphics, TAtariGraphicsMode::agmFiveColorChar, true},
        {ewsMap, TAtariGraphicsMode::agmFiveColorChar, true},
        {ewsScreenLayout, TAtariGraphicsMode::agmHiresChar, true},
        {ewsTile, TAtariGraphicsMode::agmFiveColorChar, false},
        {ewsWorldMap, TAtariGraphicsMode::agmFiveColorChar, false},
        {ewsGraphics, TAtariGraphicsMode::agmFourColorWide, false},
    };
    for (const Case& c : cases) {
        TCellFixture f;
        f.State = c.State;
        f.Session.SetGraphicsMode(c.Mode);
        f.Cells->SelectStampSource(TStampSourceKind::sskTile, true);
        // The source itself changes in every case; only the switch of tool depends on workspace
        // and mode.
        EXPECT_EQ(f.Stamp.SourceKind(), TStampSourceKind::sskTile);
        EXPECT_EQ(f.SelectedTools, c.Switches ? std::vector<int>{static_cast<int>(TDrawTool::dtCharacterCell)}
                                              : std::vector<int>{})
            << static_cast<int>(c.State) << static_cast<int>(c.Mode);
    }
}

TEST(TileMapCellCommands, TheStampStatusNamesTheTileTheCharacterOrTheRange)
{
    TCellFixture f;
    f.Stamp.SetSelectedCharacterAttribute(true);
    EXPECT_EQ(f.Cells->StampSourceStatusText("Inv"), "Znak: set:0 chr:5 Inv:1");
    // With 16 characters to a row, 1 and 2 lie directly above 17 and 18, so the range is a 2 x 2
    // block. While set, it takes the place of the single character in the text.
    f.Stamp.RefreshCharacterStampRange(TCharacterSelectionRange::Build(0, {1, 2, 17, 18}, 16, 1,
                                                                       TCharacterRangeLayoutMode::crlmPreservePositions,
                                                                       false, 0),
                                       16);
    EXPECT_EQ(f.Cells->StampSourceStatusText("Inv"), "Zakres znakow: 4 (2x2)");
    f.Stamp.SelectStampSource(TStampSourceKind::sskTile);
    EXPECT_EQ(f.Cells->StampSourceStatusText("Inv"), "Tile: T (2x2)");
}

TEST(TileMapCellCommands, ATileStampTakesItsUndoStepOncePerGestureEvenWhenNothingChanges)
{
    TCellFixture f;
    f.Stamp.SelectStampSource(TStampSourceKind::sskTile);
    f.Tile->SetCell(0, 0, Cell(0, 7));
    f.Cells->BeginPaintGesture();
    EXPECT_TRUE(f.Cells->StampMapSource({3, 3}));
    // The second stamp finds the same cells in place and returns false, but the gesture stays
    // pending because the first one changed the map.
    EXPECT_FALSE(f.Cells->StampMapSource({3, 3}));
    EXPECT_TRUE(f.Cells->PaintChangePending());
    f.Cells->EndPaintGesture();
    EXPECT_EQ(f.Map->GetCell(3, 3), Cell(0, 7));
    EXPECT_EQ(f.Undos, 1);

    f.Cells->BeginPaintGesture();
    EXPECT_FALSE(f.Cells->StampMapSource({3, 3}));
    // The undo step is taken before it is known whether the stamp changes anything, so this
    // gesture costs one even though it returns false. Lines and flood fills behave differently and
    // take none.
    EXPECT_EQ(f.Undos, 2);
}

TEST(TileMapCellCommands, ATileIsMadeFromTheGridSelectionOrNothingIsThereToTakeIt)
{
    TCellFixture f;
    EXPECT_FALSE(f.Cells->CanCreateTileFromSelection());
    f.Cells->CreateTileFromSelection(0, "N", nullptr, TSelectionRegion::Empty());
    EXPECT_EQ(f.Messages.size(), 1u);
    EXPECT_EQ(f.Undos, 0);

    f.NumberMap();
    // The rectangle reaches past the 40 x 24 map. Only columns 38 and 39 and rows 22 and 23 exist,
    // so the tile comes out 2 x 2 and its cell (1,1) is map cell (39,23).
    f.MapWorkspace.SetSelection({38, 22, 42, 25});
    ASSERT_TRUE(f.Cells->CanCreateTileFromSelection());
    f.Cells->CreateTileFromSelection(0, "N", nullptr, TSelectionRegion::Empty());
    const TTileSet& set = f.Session.TileProject().GetTileSet(0);
    ASSERT_EQ(set.Count(), 2);
    const TMapTileDefinition& tile = set.GetTile(1);
    EXPECT_EQ(tile.Name(), "N");
    EXPECT_EQ(tile.WidthChars(), 2);
    EXPECT_EQ(tile.HeightChars(), 2);
    EXPECT_EQ(tile.GetCell(1, 1), f.Map->GetCell(39, 23));
    // The new tile is appended after the fixture's own and becomes the selected one, ready for
    // stamping.
    EXPECT_EQ(f.Stamp.SelectedTileIndex(), 1);
    EXPECT_TRUE(f.Session.Modified());
    EXPECT_EQ(f.Undos, 1);
}

// The map's selection of 2 x 2 cells makes a tile of 4 cells: with the tile and map cells 3 short
// of what the project file holds it is refused before anything changes; with 4 short it is made.
TEST(TileMapCellCommands, ATileFromTheSelectionMustFitTheProjectFile)
{
    for (const std::int64_t room : {3, 4}) {
        SCOPED_TRACE(room);
        TCellFixture f;
        TTileProject& project = f.Session.TileProject();
        // The cells already in the project, 4 in the tile and 960 in the map, are measured and
        // subtracted, so the maps added below leave exactly the wanted room.
        std::int64_t left = ProjectMaxTileCells - room - MeasureProjectFile(nullptr, &project).TileCells;
        // Filling goes from large to small: whole 1024 x 1024 maps, then full rows of 1024, then
        // one row for the rest. A remainder of 5000 would become 1024 x 4 = 4096 cells plus 904 x
        // 1.
        for (; left >= 1024 * 1024; left -= 1024 * 1024) project.AddMap("Duza", TCharacterMapKind::cmkMap, 1024, 1024);
        project.AddMap("Pas", TCharacterMapKind::cmkMap, 1024, static_cast<int>(left / 1024));
        project.AddMap("Reszta", TCharacterMapKind::cmkMap, static_cast<int>(left % 1024), 1);
        // Cleared after the filling so that the later Modified check reflects only the tile
        // creation.
        f.Session.SetModified(false);
        f.MapWorkspace.SetSelection({10, 10, 12, 12});

        f.Cells->CreateTileFromSelection(0, "N", nullptr, TSelectionRegion::Empty());
        // Needing exactly the 4 free cells is allowed, so the limit itself is inclusive. A refusal
        // must leave the tile count, the undo count and the modified flag untouched.
        EXPECT_EQ(project.GetTileSet(0).Count(), room == 4 ? 2 : 1);
        EXPECT_EQ(f.Undos, room == 4 ? 1 : 0);
        EXPECT_EQ(f.Session.Modified(), room == 4);
        if (room == 3) {
            ASSERT_EQ(f.Messages.size(), 1u);
            EXPECT_NE(f.Messages[0].find("Krok \"Tile z zaznaczenia\""), std::string::npos) << f.Messages[0];
            EXPECT_NE(f.Messages[0].find("wolne jeszcze 3, krok dodaje 4."), std::string::npos) << f.Messages[0];
        }
    }
}

} // namespace
} // namespace orvik::tile_map_cell_commands_tests
