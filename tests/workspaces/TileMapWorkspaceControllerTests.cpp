/*
 * Checks the tile and map workspace controllers as plain objects, on grids, maps and documents
 * built in place and without a window. The pointer planners are static: flags and a tool go in and
 * a plan comes out, so tables can cover their priorities. The other tests follow state kept
 * between calls. A begin call opens a selection, painting, shape or move, updates count while it
 * is open, and an end, cancel or reset closes it. The map controller also keeps validation counts,
 * and the later tests show when it must count again.
 */
#include "workspaces/MapWorkspaceController.h"

#include "model/CharacterGraphics.h"
#include "support/CharacterCells.h"

#include <gtest/gtest.h>

namespace orvik::tile_map_workspace_controller_tests {
namespace {

using test::Cell;
using enum TGridPointerButton;
using enum TDrawTool;

// Two sets with 4 and 2 used characters.
void FillDocument(TCharacterDocument& ADocument)
{
    // The used count decides which characters validation accepts: character 5 of set 0 is invalid
    // here and becomes valid once that count grows to 6.
    ADocument.AddCharacterSet().SetUsedCount(4);
    ADocument.AddCharacterSet().SetUsedCount(2);
}

TEST(TileWorkspaceController, PointerDownPlans)
{
    using enum TTilePointerDownAction;
    // The middle button pans even without a valid cell, while left and right do nothing without
    // one. Right picks a cell even when the selection tool is active. Fill and text both start
    // painting here, unlike in the map controller, where fill has its own action and text does
    // nothing.
    struct TCase {
        TGridPointerButton Button;
        bool CellValid;
        TDrawTool Tool;
        TTilePointerDownAction Action;
    };
    const TCase cases[] = {
        {gpbMiddle, false, dtPoint, tpdaBeginPan},     {gpbLeft, false, dtPoint, tpdaNone},
        {gpbRight, false, dtPoint, tpdaNone},          {gpbRight, true, dtSelect, tpdaPickCell},
        {gpbLeft, true, dtSelect, tpdaBeginSelection}, {gpbLeft, true, dtFill, tpdaBeginPainting},
        {gpbLeft, true, dtText, tpdaBeginPainting},    {gpbOther, true, dtPoint, tpdaNone},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Button) << " " << c.CellValid << " " << int(c.Tool));
        EXPECT_EQ(TTileWorkspaceController::PlanPointerDown(c.Button, c.CellValid, c.Tool), c.Action);
    }
}

TEST(TileWorkspaceController, PointerMovePlans)
{
    struct TCase {
        bool Pan, CellValid, Left, Selecting, CursorChanged, ShouldPaint;
        TTilePointerMovePlan Plan;
    };
    // Rows with many flags set show which one wins: panning first, then an invalid cell, then a
    // running selection, then cursor and paint. A selection update suppresses the cursor update,
    // but cursor and paint can go together. With the left button up, neither selection nor
    // painting goes on, even if their flags are set.
    const TCase cases[] = {
        {true, false, true, true, true, true, {.PanView = true}},
        {false, false, true, true, true, true, {.ClearCursor = true}},
        {false, false, false, false, false, false, {}},
        {false, true, true, true, true, true, {.UpdateSelection = true}},
        {false, true, true, false, true, true, {.UpdateCursor = true, .PaintCell = true}},
        {false, true, false, true, true, true, {.UpdateCursor = true}},
        {false, true, true, false, false, false, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Pan << c.CellValid << c.Left << c.Selecting << c.CursorChanged
                                        << c.ShouldPaint);
        // Plans are compared whole, so a flag set in addition to the expected one fails as well.
        EXPECT_EQ(TTileWorkspaceController::PlanPointerMove(c.Pan, c.CellValid, c.Left, c.Selecting, c.CursorChanged,
                                                            c.ShouldPaint),
                  c.Plan);
    }
}

// The header height is taken off y before dividing by the cell size. With a header of 28 and cells
// of 16, the point (159, 107) gives 159 / 16 = 9 and 79 / 16 = 4, the last cell of a 10 x 5 grid.
// One pixel further in either direction is outside.
TEST(TileWorkspaceController, CellAtPoint)
{
    const TCharacterCellGrid grid(10, 5, {});
    struct TCase {
        const TCharacterCellGrid* Grid;
        int X, Y, CellWidth, CellHeight;
        bool Result;
        TPoint Cell;
    };
    // A false result comes in two forms. Past the right or bottom edge the computed cell is still
    // reported, such as column 10 for x = 160. Above the grid, left of it, with a zero cell width
    // or without a grid the cell becomes (-1, -1).
    const TCase cases[] = {
        {&grid, 0, 28, 16, 16, true, {0, 0}},
        {&grid, 159, 28 + 79, 16, 16, true, {9, 4}},
        {&grid, 50, 27, 16, 16, false, {-1, -1}}, // inside the header band
        {&grid, 160, 40, 16, 16, false, {10, 0}}, // right of the last column: the column is reported
        {&grid, 10, 28 + 80, 16, 16, false, {0, 5}},
        {&grid, -1, 40, 16, 16, false, {-1, -1}},
        {&grid, 10, 40, 0, 16, false, {-1, -1}},
        {nullptr, 10, 40, 16, 16, false, {-1, -1}},
    };
    TTileWorkspaceController controller;
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        // A start value that no row expects, so an output left unwritten would be noticed.
        TPoint cell{7, 7};
        EXPECT_EQ(controller.CellAtPoint(c.Grid, c.X, c.Y, c.CellWidth, c.CellHeight, 28, cell), c.Result);
        EXPECT_EQ(cell, c.Cell);
    }
}

TEST(TileWorkspaceController, CursorMovement)
{
    const TCharacterCellGrid grid(4, 3, {});
    const TCharacterCellGrid* none = nullptr;
    TTileWorkspaceController controller;
    // Without a grid there is nowhere to go: the move is refused and the cursor stays invalid.
    EXPECT_FALSE(controller.MoveCursor(none, {1, 0}));
    EXPECT_FALSE(controller.CursorValid());

    // An invalid cursor lands on (0,0) and counts as a move, even without a delta.
    EXPECT_TRUE(controller.MoveCursor(&grid, {0, 0}));
    EXPECT_EQ(controller.Cursor(), (TPoint{0, 0}));
    EXPECT_TRUE(controller.CursorValid());

    // The target is clamped to the last cell, (3, 2) on a 4 x 3 grid. A further step down and
    // right is clamped to the same cell, so it does not count as a move.
    EXPECT_TRUE(controller.MoveCursor(&grid, {10, 10}));
    EXPECT_EQ(controller.Cursor(), (TPoint{3, 2}));
    EXPECT_FALSE(controller.MoveCursor(&grid, {1, 1}));

    // Clearing drops the validity but keeps the old position. The next move starts over at (0, 0)
    // and ignores its delta, so it does not arrive at (2, 2).
    controller.ClearCursor();
    EXPECT_EQ(controller.Cursor(), (TPoint{3, 2}));
    EXPECT_TRUE(controller.MoveCursor(&grid, {-1, 0}));
    EXPECT_EQ(controller.Cursor(), (TPoint{0, 0}));

    // Activating follows the grid: none makes the cursor invalid, and a grid makes it valid again
    // without a move.
    controller.Activate(none);
    EXPECT_FALSE(controller.CursorValid());
    controller.Activate(&grid);
    EXPECT_TRUE(controller.CursorValid());
}

// Right and bottom are exclusive in these rectangles. The active rectangle is the selection if
// there is one and otherwise the whole grid, and it is empty without a grid.
TEST(TileWorkspaceController, SelectionAndActiveRect)
{
    const TCharacterCellGrid grid(8, 6, {});
    TTileWorkspaceController controller;
    EXPECT_EQ(controller.ActiveRect(&grid), (TRect{0, 0, 8, 6}));
    EXPECT_EQ(controller.ActiveRect(nullptr), TRect{});

    controller.UpdateSelection({3, 3}); // ignored: no drag running
    EXPECT_FALSE(controller.HasSelection());

    // The starting cell alone is already a selection of 1 x 1.
    controller.BeginSelection({5, 5});
    EXPECT_EQ(controller.SelectionRect(), (TRect{5, 5, 6, 6}));
    // Dragging up and left keeps the starting cell inside: from (5, 5) to (2, 3) the right and
    // bottom edges stay at 6.
    controller.UpdateSelection({2, 3});
    EXPECT_EQ(controller.SelectionRect(), (TRect{2, 3, 6, 6}));
    controller.EndSelection();
    EXPECT_FALSE(controller.Selecting());
    EXPECT_TRUE(controller.HasSelection());
    EXPECT_EQ(controller.ActiveRect(&grid), (TRect{2, 3, 6, 6}));

    // A selection may reach past the grid; ActiveRect cuts 20 back to the grid's 8 columns and 6
    // rows.
    controller.SetSelection({6, 4, 20, 20});
    EXPECT_EQ(controller.ActiveRect(&grid), (TRect{6, 4, 8, 6}));

    // Left equals right, so the width is 0 and this counts as no selection, whatever the height.
    controller.SetSelection({3, 3, 3, 9});
    EXPECT_FALSE(controller.HasSelection());
    EXPECT_EQ(controller.ActiveRect(&grid), (TRect{0, 0, 8, 6}));
}

// ShouldPaint says yes only between BeginPainting and EndPainting, and no for the cell just
// marked. The caller has to call MarkPainted after it paints, or the same cell would be offered
// again while the pointer rests on it.
TEST(TileWorkspaceController, PaintingVisitsEachCellOnce)
{
    TTileWorkspaceController controller;
    EXPECT_FALSE(controller.ShouldPaint({1, 1}));
    controller.BeginPainting();
    EXPECT_TRUE(controller.ShouldPaint({1, 1}));
    controller.MarkPainted({1, 1});
    EXPECT_FALSE(controller.ShouldPaint({1, 1}));
    EXPECT_TRUE(controller.ShouldPaint({2, 1}));
    controller.EndPainting();
    EXPECT_FALSE(controller.ShouldPaint({2, 1}));
    // Ending the gesture forgets the last cell, so a new one can begin on the cell where this one
    // stopped.
    EXPECT_EQ(controller.LastPaintCell(), (TPoint{-1, -1}));
}

TEST(TileWorkspaceController, ApplyCellWritesOnlyChanges)
{
    TCharacterCellGrid grid(3, 3, {});
    TTileWorkspaceController controller;
    int calls = 0;
    // Counts how often the controller announces a change. Writing the same value again and writing
    // to column 3 of a 3 x 3 grid must both return false without a call.
    auto before = [&] { ++calls; };
    EXPECT_TRUE(controller.ApplyCell(&grid, {1, 2}, Cell(0, 5), before));
    EXPECT_EQ(grid.GetCell(1, 2), Cell(0, 5));
    EXPECT_FALSE(controller.ApplyCell(&grid, {1, 2}, Cell(0, 5), before));
    EXPECT_FALSE(controller.ApplyCell(&grid, {3, 0}, Cell(0, 5), before));
    EXPECT_EQ(calls, 1);
    // The flags take part in the comparison.
    TCharacterCellRef transparent = Cell(0, 5);
    transparent.Flags = CharacterCellFlagTransparent;
    // The stored cell has the same set and character, so the flag alone makes this a change. The
    // empty callback is accepted.
    EXPECT_TRUE(controller.ApplyCell(&grid, {1, 2}, transparent, {}));

    // Starts with something other than the background, to show that a failed read overwrites the
    // output.
    TCharacterCellRef value = Cell(1, 1);
    EXPECT_FALSE(controller.TryGetCell(&grid, {-1, 0}, value));
    EXPECT_EQ(value, TCharacterCellRef::Background());
}

TEST(MapWorkspaceController, PointerDownPlans)
{
    using enum TMapPointerDownAction;
    // The paste preview is decided first and changes what left and right do. Without it the tool
    // chooses the action for the left button: brush starts a shape just as line and rectangle do,
    // fill has an action of its own, and ellipse, scalpel and text do nothing on a map.
    struct TCase {
        TGridPointerButton Button;
        bool CellValid, PastePreview;
        TDrawTool Tool;
        TMapPointerDownAction Action;
    };
    const TCase cases[] = {
        // With a paste preview: right cancels anywhere, middle pans, left commits on a valid cell only.
        {gpbRight, false, true, dtPoint, mpdaCancelPaste},
        {gpbMiddle, true, true, dtPoint, mpdaBeginPan},
        {gpbLeft, true, true, dtSelect, mpdaCommitPaste},
        {gpbLeft, false, true, dtPoint, mpdaNone},
        {gpbOther, true, true, dtPoint, mpdaNone},
        // Without one.
        {gpbMiddle, false, false, dtPoint, mpdaBeginPan},
        {gpbLeft, false, false, dtPoint, mpdaNone},
        {gpbRight, true, false, dtPoint, mpdaPickCell},
        {gpbOther, true, false, dtPoint, mpdaNone},
        {gpbLeft, true, false, dtSelect, mpdaBeginSelection},
        {gpbLeft, true, false, dtMove, mpdaBeginMoveOrPan},
        {gpbLeft, true, false, dtPoint, mpdaBeginPainting},
        {gpbLeft, true, false, dtSpray, mpdaBeginPainting},
        {gpbLeft, true, false, dtCharacterCell, mpdaBeginPainting},
        {gpbLeft, true, false, dtLine, mpdaBeginShape},
        {gpbLeft, true, false, dtRectangle, mpdaBeginShape},
        {gpbLeft, true, false, dtBrush, mpdaBeginShape},
        {gpbLeft, true, false, dtFill, mpdaFill},
        {gpbLeft, true, false, dtEllipse, mpdaNone},
        {gpbLeft, true, false, dtScalpel, mpdaNone},
        {gpbLeft, true, false, dtText, mpdaNone},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Button) << " " << c.CellValid << c.PastePreview << " "
                                        << int(c.Tool));
        EXPECT_EQ(TMapWorkspaceController::PlanPointerDown(c.Button, c.CellValid, c.PastePreview, c.Tool), c.Action);
    }
}

TEST(MapWorkspaceController, PointerMovePlans)
{
    using enum TMapPointerMoveAction;
    struct TCase {
        bool Pan, CellValid, Paste, PasteCellChanged, Left, Selecting, Moving, Shape, ShouldPaint, CursorChanged;
        TMapPointerMoveAction Action;
    };
    // Each block of rows drops the flag that won before, which spells out the order: pan, invalid
    // cell, paste preview, selection, move, shape, paint, cursor. A paste preview whose cell did
    // not change ends in no action and does not fall through to the gestures. With the left button
    // up the gesture flags are ignored and just a changed cursor counts.
    const TCase cases[] = {
        {true, false, true, true, true, true, true, true, true, true, mpmaPan},
        {false, false, true, true, true, true, true, true, true, true, mpmaClearCursor},
        {false, false, true, true, true, true, true, true, true, false, mpmaNone},
        {false, true, true, true, true, true, true, true, true, true, mpmaMovePastePreview},
        {false, true, true, false, true, true, true, true, true, true, mpmaNone},
        {false, true, false, false, true, true, true, true, true, true, mpmaUpdateSelection},
        {false, true, false, false, true, false, true, true, true, true, mpmaUpdateMove},
        {false, true, false, false, true, false, false, true, true, true, mpmaUpdateShape},
        {false, true, false, false, true, false, false, false, true, true, mpmaPaint},
        {false, true, false, false, true, false, false, false, false, true, mpmaUpdateCursor},
        {false, true, false, false, false, true, true, true, true, true, mpmaUpdateCursor},
        {false, true, false, false, false, true, true, true, true, false, mpmaNone},
    };
    int row = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(row++);
        // Ten flags are passed by position, so swapping two of them would still compile and shows
        // up only as a wrong action. The row number in the trace tells which row failed.
        EXPECT_EQ(TMapWorkspaceController::PlanPointerMove({c.Pan, c.CellValid, c.Paste, c.PasteCellChanged, c.Left,
                                                            c.Selecting, c.Moving, c.Shape, c.ShouldPaint,
                                                            c.CursorChanged}),
                  c.Action);
    }
}

TEST(MapWorkspaceController, ShapeAndMoveGestures)
{
    TMapWorkspaceController controller;
    controller.UpdateShape({4, 4}); // ignored: no drag
    EXPECT_EQ(controller.ShapeCurrentCell(), (TPoint{0, 0}));
    controller.BeginShape({1, 2});
    controller.UpdateShape({5, 6});
    EXPECT_TRUE(controller.DraggingShape());
    EXPECT_EQ(controller.ShapeStartCell(), (TPoint{1, 2}));
    EXPECT_EQ(controller.ShapeCurrentCell(), (TPoint{5, 6}));

    // An empty source rectangle starts no move, so there is no preview either.
    controller.BeginMove({}, {3, 3});
    EXPECT_FALSE(controller.MovingSelection());
    EXPECT_EQ(controller.MovePreviewRect(), TRect{});

    controller.SetSelection({2, 2, 5, 4});
    // The grab point (3, 3) lies one cell right of and one below the corner (2, 2), and that
    // offset is kept. With the pointer at (1, 7) the corner goes to (0, 6), and the 3 x 2 size
    // gives the preview (0, 6, 3, 8).
    controller.BeginMove(controller.SelectionRect(), {3, 3});
    controller.UpdateMove({1, 7});
    EXPECT_EQ(controller.MoveDestination(), (TPoint{0, 6}));
    EXPECT_EQ(controller.MovePreviewRect(), (TRect{0, 6, 3, 8}));

    controller.BeginPainting();
    // Cancels the shape, the move and the painting begun above in one call. The selection and the
    // last shape cell survive it; Reset below clears those as well.
    controller.CancelGestures();
    EXPECT_FALSE(controller.DraggingShape());
    EXPECT_FALSE(controller.MovingSelection());
    EXPECT_FALSE(controller.Painting());
    EXPECT_EQ(controller.MoveSourceRect(), TRect{});
    EXPECT_TRUE(controller.HasSelection());
    EXPECT_EQ(controller.ShapeCurrentCell(), (TPoint{5, 6}));

    controller.Reset();
    EXPECT_FALSE(controller.HasSelection());
    EXPECT_EQ(controller.ShapeCurrentCell(), (TPoint{0, 0}));
}

// The character-set signature the validation cache is keyed by: FNV-1a steps over the set count
// and each set's used count, so only those change it.
TEST(MapWorkspaceController, CharacterSetSignatureValues)
{
    // The fixed values pin the exact calculation. The order of the sets matters, as 4, 2 and 2, 4
    // differ, and so does a change of one in a single count. A missing document gives 0, which is
    // not the value of an empty one.
    const struct {
        std::vector<int> UsedCounts;
        std::uint64_t Signature;
    } cases[] = {
        {{}, 0xAF63BD4C8601B7DFull},           {{128}, 0x082FA207B4E96644ull},
        {{128, 128}, 0xEC528818774FE80Dull},   {{4, 2}, 0xEA926E1875D39D03ull},
        {{2, 4}, 0xEAA6D01875E4EC93ull},       {{4, 3}, 0xEA926D1875D39B50ull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.UsedCounts));
        TCharacterDocument document;
        for (int used : c.UsedCounts) document.AddCharacterSet().SetUsedCount(used);
        EXPECT_EQ(TMapWorkspaceController::CharacterSetSignature(&document), c.Signature);
        // A glyph edit leaves it.
        if (!c.UsedCounts.empty()) {
            // Needs a first set to edit, so the row without sets skips this step.
            TCharacterTile tile;
            tile.Data.fill(0x55);
            document.GetCharacterSet(0).SetTile(1, tile);
            EXPECT_EQ(TMapWorkspaceController::CharacterSetSignature(&document), c.Signature);
        }
    }
    EXPECT_EQ(TMapWorkspaceController::CharacterSetSignature(nullptr), 0u);
}

// A conflict is a row of a screen whose valid cells come from more than one set. Invalid cells are
// counted but take no part in conflicts, and a row is left as soon as its conflict is found.
TEST(MapWorkspaceController, ValidationCountsConflictRowsAndInvalidCells)
{
    TCharacterDocument document;
    FillDocument(document);
    TCharacterMap layout(1, "L", TCharacterMapKind::cmkAtariScreen, 4, 3, Cell(0, 0));
    // Row 0: valid in set 0, invalid, valid in set 1, invalid: the scan ends at the conflict.
    layout.SetCell(1, 0, Cell(0, 9));
    layout.SetCell(2, 0, Cell(1, 0));
    layout.SetCell(3, 0, Cell(0, 99));
    // Row 1: an unknown set and a character beyond the used count, no conflict.
    layout.SetCell(0, 1, Cell(5, 0));
    layout.SetCell(3, 1, Cell(1, 3));
    TMapWorkspaceController controller;
    // Both outputs start at -1, which no count can be, so a value left unwritten would show.
    int conflicts = -1, invalid = -1;
    controller.ValidationStatus(&layout, &document, conflicts, invalid);
    EXPECT_EQ(conflicts, 1);
    // One from row 0, where the scan stops before Cell(0, 99), and two from row 1. Row 2 still
    // holds the valid fill cell.
    EXPECT_EQ(invalid, 3);

    // Every cell here names an unknown set, yet both counts are 0, because a map of kind cmkMap is
    // not validated.
    const TCharacterMap map(2, "M", TCharacterMapKind::cmkMap, 2, 2, Cell(7, 0));
    controller.ValidationStatus(&map, &document, conflicts, invalid);
    EXPECT_EQ(conflicts, 0);
    EXPECT_EQ(invalid, 0);
    controller.ValidationStatus(&layout, nullptr, conflicts, invalid);
    EXPECT_EQ(invalid, 0);
}

// Counts are kept between calls. Outside a gesture an edited map is counted again, during painting
// the old counts are returned, and a change in the character sets overrides even that.
TEST(MapWorkspaceController, ValidationCacheFollowsRevisionSetsAndPainting)
{
    TCharacterDocument document;
    FillDocument(document);
    TCharacterMap layout(1, "L", TCharacterMapKind::cmkAtariScreen, 3, 1, Cell(0, 0));
    layout.SetCell(2, 0, Cell(0, 5)); // beyond the 4 used characters of set 0
    TMapWorkspaceController controller;
    int conflicts = 0, invalid = 0;
    controller.ValidationStatus(&layout, &document, conflicts, invalid);
    EXPECT_EQ(invalid, 1);

    // While painting the counts from before the gesture stay.
    controller.BeginPainting();
    // A second invalid cell: set 1 has just two used characters. It is missing from the count
    // until painting ends, when the total goes from 1 to 2.
    layout.SetCell(1, 0, Cell(1, 7));
    controller.ValidationStatus(&layout, &document, conflicts, invalid);
    EXPECT_EQ(invalid, 1);
    controller.EndPainting();
    controller.ValidationStatus(&layout, &document, conflicts, invalid);
    EXPECT_EQ(invalid, 2);

    // A set that grows its used count forces a rescan even during a gesture.
    controller.BeginPainting();
    // With six characters in use Cell(0, 5) becomes valid, while Cell(1, 7) stays invalid. The
    // result is 1, where the kept count would have said 2.
    document.GetCharacterSet(0).SetUsedCount(6);
    controller.ValidationStatus(&layout, &document, conflicts, invalid);
    EXPECT_EQ(invalid, 1);
}

// An undo or a load puts other cells into the same map object with the same revision.
TEST(MapWorkspaceController, ValidationCacheSeesCellsRestoredAtTheSameRevision)
{
    TCharacterDocument document;
    FillDocument(document);
    TCharacterMap layout(1, "L", TCharacterMapKind::cmkAtariScreen, 3, 1, Cell(0, 0));
    // Same id, name, kind and size as the other map, so nothing but the cells can tell the two
    // apart.
    TCharacterMap snapshot(1, "L", TCharacterMapKind::cmkAtariScreen, 3, 1, Cell(0, 0));
    layout.SetCell(2, 0, Cell(0, 5));
    // Set 1 then set 0 in one row: a conflict the first cells did not have.
    snapshot.SetCell(0, 0, Cell(1, 1));
    snapshot.SetCell(1, 0, Cell(1, 9));
    // Both maps started alike and each changed cell raises the revision by one: one change against
    // two. The next write brings the two revisions level, which is the case under test.
    ASSERT_EQ(layout.Revision(), snapshot.Revision() - 1);
    layout.SetCell(1, 0, Cell(0, 1));
    ASSERT_EQ(layout.Revision(), snapshot.Revision());
    TMapWorkspaceController controller;
    int conflicts = 0, invalid = 0;
    controller.ValidationStatus(&layout, &document, conflicts, invalid);
    EXPECT_EQ(invalid, 1);
    EXPECT_EQ(conflicts, 0);
    // The invalid count is 1 before and after, first for Cell(0, 5) and then for Cell(1, 9). Only
    // the conflict count, going from 0 to 1, reveals whether the new cells were scanned.
    layout.Assign(&snapshot);
    controller.ValidationStatus(&layout, &document, conflicts, invalid);
    EXPECT_EQ(invalid, 1);
    EXPECT_EQ(conflicts, 1);
}

// The result tells whether a map was created, and the index is corrected in every case: -1 without
// a project, 0 for the new map, and otherwise clamped to the maps that exist.
TEST(MapWorkspaceController, EnsureDefaultMap)
{
    int index = 3;
    EXPECT_FALSE(TMapWorkspaceController::EnsureDefaultMap(nullptr, index, "Mapa", {}));
    EXPECT_EQ(index, -1);

    TTileProject project;
    int calls = 0;
    // A negative index, to show that it is replaced by the index of the new map.
    index = -4;
    EXPECT_TRUE(TMapWorkspaceController::EnsureDefaultMap(&project, index, "Ekran", [&] { ++calls; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(index, 0);
    ASSERT_EQ(project.MapCount(), 1);
    EXPECT_EQ(project.GetMap(0).Name(), "Ekran");
    EXPECT_EQ(project.GetMap(0).Kind(), TCharacterMapKind::cmkAtariScreen);
    EXPECT_EQ(project.GetMap(0).WidthChars(), 40);
    EXPECT_EQ(project.GetMap(0).HeightChars(), 24);

    project.AddMap("Druga", TCharacterMapKind::cmkMap, 2, 2);
    // With two maps, 7 is clamped to 1. Nothing is created, so the callback is not called again
    // and its count stays at 1.
    index = 7;
    EXPECT_FALSE(TMapWorkspaceController::EnsureDefaultMap(&project, index, "Ekran", [&] { ++calls; }));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace orvik::tile_map_workspace_controller_tests
