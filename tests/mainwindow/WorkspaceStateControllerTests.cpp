/*
 * Checks the workspace state controller as a small state machine: where it starts, what each
 * transition returns and what its predicates answer. A table row names only the flags that should
 * be set; Expected turns it into a full record, which is compared whole with the one TransitionTo
 * returned, so a flag set by mistake fails as surely as one left out. A record depends on the
 * state left as well as the state entered, so each row first brings a fresh controller to its
 * starting state.
 */
#include "mainwindow/WorkspaceStateController.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace orvik::workspace_state_controller_tests {
namespace {

using enum TEditorWorkspaceState;

// The record with the named flags set; Changed also sets the two flags that equal it.
TWorkspaceTransition Expected(TEditorWorkspaceState AFrom, TEditorWorkspaceState ATo,
                              const std::set<std::string>& AFlags)
{
    // Flags are looked up by exact text, and a misspelt name is simply not found. The field it was
    // meant for then stays false, and the comparison fails if the controller sets it.
    TWorkspaceTransition t;
    t.PreviousState = AFrom;
    t.CurrentState = ATo;
    t.Changed = AFlags.contains("Changed");
    t.LeftScreen = AFlags.contains("LeftScreen");
    t.EnteredScreen = AFlags.contains("EnteredScreen");
    t.LeftCharacterGrid = AFlags.contains("LeftCharacterGrid");
    t.EnteredCharacterGrid = AFlags.contains("EnteredCharacterGrid");
    t.CancelTileGestures = AFlags.contains("CancelTile");
    t.CancelMapGestures = AFlags.contains("CancelMap");
    t.CancelWorldMapGestures = AFlags.contains("CancelWorldMap");
    t.CancelPmgGestures = AFlags.contains("CancelPmg");
    t.ClearCharacterGridPreview = t.Changed;
    t.InvalidateViewportCache = t.Changed;
    return t;
}

// A name left out of Flags is a claim that its field is false, so the empty set describes a
// transition to the same state, which reports no change at all.
struct TTransitionCase {
    TEditorWorkspaceState From;
    TEditorWorkspaceState To;
    std::set<std::string> Flags;
};

TEST(WorkspaceStateController, StartsInGraphics)
{
    TWorkspaceStateController controller;
    EXPECT_EQ(controller.State(), ewsGraphics);
    EXPECT_TRUE(controller.IsGraphics());
}

TEST(WorkspaceStateController, TransitionRecords)
{
    // Every pair of workspaces, grouped by the state left.
    const TTransitionCase cases[] = {
        {ewsGraphics, ewsGraphics, {}},
        {ewsGraphics, ewsScreenLayout, {"Changed", "EnteredCharacterGrid", "CancelPmg"}},
        {ewsGraphics, ewsTile, {"Changed", "LeftScreen", "EnteredCharacterGrid", "CancelPmg"}},
        {ewsGraphics, ewsMap, {"Changed", "LeftScreen", "EnteredCharacterGrid", "CancelPmg"}},
        {ewsGraphics, ewsWorldMap, {"Changed", "LeftScreen", "CancelPmg"}},

        {ewsScreenLayout, ewsGraphics, {"Changed", "LeftCharacterGrid", "CancelMap"}},
        {ewsScreenLayout, ewsScreenLayout, {}},
        {ewsScreenLayout, ewsTile, {"Changed", "LeftScreen", "CancelMap"}},
        {ewsScreenLayout, ewsMap, {"Changed", "LeftScreen", "CancelMap"}},
        {ewsScreenLayout, ewsWorldMap, {"Changed", "LeftScreen", "LeftCharacterGrid", "CancelMap"}},

        {ewsTile, ewsGraphics, {"Changed", "EnteredScreen", "LeftCharacterGrid", "CancelTile"}},
        {ewsTile, ewsScreenLayout, {"Changed", "EnteredScreen", "CancelTile"}},
        {ewsTile, ewsTile, {}},
        {ewsTile, ewsMap, {"Changed", "CancelTile"}},
        {ewsTile, ewsWorldMap, {"Changed", "LeftCharacterGrid", "CancelTile"}},

        {ewsMap, ewsGraphics, {"Changed", "EnteredScreen", "LeftCharacterGrid", "CancelMap"}},
        {ewsMap, ewsScreenLayout, {"Changed", "EnteredScreen", "CancelMap"}},
        {ewsMap, ewsTile, {"Changed", "CancelMap"}},
        {ewsMap, ewsMap, {}},
        {ewsMap, ewsWorldMap, {"Changed", "LeftCharacterGrid", "CancelMap"}},

        {ewsWorldMap, ewsGraphics, {"Changed", "EnteredScreen", "CancelWorldMap"}},
        {ewsWorldMap, ewsScreenLayout, {"Changed", "EnteredScreen", "EnteredCharacterGrid", "CancelWorldMap"}},
        {ewsWorldMap, ewsTile, {"Changed", "EnteredCharacterGrid", "CancelWorldMap"}},
        {ewsWorldMap, ewsMap, {"Changed", "EnteredCharacterGrid", "CancelWorldMap"}},
        {ewsWorldMap, ewsWorldMap, {}},
    };
    std::set<std::pair<int, int>> covered;
    for (const TTransitionCase& c : cases) {
        covered.insert({int(c.From), int(c.To)});
        SCOPED_TRACE(std::to_string(int(c.From)) + " -> " + std::to_string(int(c.To)));
        // A new controller starts in Graphics, so the first call only sets the state to leave and
        // its record is ignored. For a row from Graphics that call is itself a transition to the
        // same state.
        TWorkspaceStateController controller;
        controller.TransitionTo(c.From);
        EXPECT_EQ(controller.TransitionTo(c.To), Expected(c.From, c.To, c.Flags));
        EXPECT_EQ(controller.State(), c.To);
    }
    // Five states left times five entered make 25 pairs. A repeated row adds nothing to the set,
    // so a duplicate cannot hide a pair that was dropped.
    EXPECT_EQ(covered.size(), 25u);
}

TEST(WorkspaceStateController, Predicates)
{
    // Screen holds for Graphics and ScreenLayout, CharacterGrid for ScreenLayout, Tile and Map.
    // MapGrid is wider than Map, as it also holds for ScreenLayout.
    struct TCase {
        TEditorWorkspaceState State;
        bool Graphics, ScreenLayout, Tile, Map, MapGrid, WorldMap, Screen, CharacterGrid;
    };
    const TCase cases[] = {
        {ewsGraphics, true, false, false, false, false, false, true, false},
        {ewsScreenLayout, false, true, false, false, true, false, true, true},
        {ewsTile, false, false, true, false, false, false, false, true},
        {ewsMap, false, false, false, true, true, false, false, true},
        {ewsWorldMap, false, false, false, false, false, true, false, false},
    };
    // One controller takes the rows in turn, so an answer left over from the previous state would
    // show up here.
    TWorkspaceStateController controller;
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.State));
        controller.TransitionTo(c.State);
        EXPECT_EQ(controller.IsGraphics(), c.Graphics);
        EXPECT_EQ(controller.IsScreenLayout(), c.ScreenLayout);
        EXPECT_EQ(controller.IsTile(), c.Tile);
        EXPECT_EQ(controller.IsMap(), c.Map);
        EXPECT_EQ(controller.IsMapGrid(), c.MapGrid);
        EXPECT_EQ(controller.IsWorldMap(), c.WorldMap);
        EXPECT_EQ(controller.IsScreen(), c.Screen);
        EXPECT_EQ(controller.IsCharacterGrid(), c.CharacterGrid);
    }
}

} // namespace
} // namespace orvik::workspace_state_controller_tests
