#include "mainwindow/WorkspaceStateController.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace orvik::workspace_state_controller_tests {
namespace {

using enum TEditorWorkspaceState;

// The record with the named flags set; Changed also sets the two flags that equal it.
TWorkspaceTransition Expected(TEditorWorkspaceState AFrom, TEditorWorkspaceState ATo,
                              const std::set<std::string>& AFlags)
{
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
    const TTransitionCase cases[] = {
        {ewsMap, ewsMap, {}},
        {ewsGraphics, ewsGraphics, {}},
        {ewsGraphics, ewsScreenLayout, {"Changed", "EnteredCharacterGrid", "CancelPmg"}},
        {ewsScreenLayout, ewsMap, {"Changed", "LeftScreen", "CancelMap"}},
        {ewsMap, ewsScreenLayout, {"Changed", "EnteredScreen", "CancelMap"}},
        {ewsTile, ewsWorldMap, {"Changed", "LeftCharacterGrid", "CancelTile"}},
        {ewsWorldMap, ewsGraphics, {"Changed", "EnteredScreen", "CancelWorldMap"}},
        {ewsWorldMap, ewsTile, {"Changed", "EnteredCharacterGrid", "CancelWorldMap"}},
        {ewsGraphics, ewsWorldMap, {"Changed", "LeftScreen", "CancelPmg"}},
        {ewsScreenLayout, ewsGraphics, {"Changed", "LeftCharacterGrid", "CancelMap"}},
        {ewsTile, ewsMap, {"Changed", "CancelTile"}},
    };
    for (const TTransitionCase& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.From)) + " -> " + std::to_string(int(c.To)));
        TWorkspaceStateController controller;
        controller.TransitionTo(c.From);
        EXPECT_EQ(controller.TransitionTo(c.To), Expected(c.From, c.To, c.Flags));
        EXPECT_EQ(controller.State(), c.To);
    }
}

TEST(WorkspaceStateController, Predicates)
{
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
