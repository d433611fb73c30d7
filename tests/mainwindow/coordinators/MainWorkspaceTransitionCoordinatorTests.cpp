/*
 * Checks how the transition coordinator moves between the graphics, layout, tile, map and world
 * map workspaces. The fixture gives it real controllers and a port whose callbacks write to one
 * log, so most tests compare the exact order of the calls. Some callbacks call the coordinator
 * again, which places the steps of leaving one editor inside those of entering another. Tools,
 * form state and the way back from the world map are shared between transitions, so tests reset
 * them or build on what an earlier transition left.
 */
#include "mainwindow/coordinators/MainWorkspaceTransitionCoordinator.h"

#include "dli_pmg/PmgWorkspaceController.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"
#include "model/ThrowsMessage.h"
#include "model/TileGraphics.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/TileWorkspaceController.h"
#include "workspaces/WorldMapWorkspaceController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orvik::main_workspace_transition_coordinator_tests {
namespace {

using enum TDrawTool;
using enum TEditorWorkspaceState;
using enum TScreenViewTransitionAction;
using enum TTileMapEditorTransition;
using TLog = std::vector<std::string>;

// The enumerator's value is used as the index, so the table must keep the order of TDrawTool and
// grow with it. An index past the end is not caught.
std::string ToolName(TDrawTool ATool)
{
    static const char* const names[] = {"select", "move",  "point", "line", "rectangle", "ellipse",
                                        "fill",   "brush", "spray", "cell", "scalpel",   "text"};
    return names[static_cast<int>(ATool)];
}

// Depends on the order of TEditorWorkspaceState in the same way, with one name for each of the
// five workspaces.
std::string WorkspaceName(TEditorWorkspaceState AState)
{
    static const char* const names[] = {"graphics", "layout", "tile", "map", "world"};
    return names[static_cast<int>(AState)];
}

// A session of two screens of one size (ids 1 and 2, screen 1 active) and a 2 x 2 world map,
// with the form played by a port that logs every call in order. Opening the layout update logs
// the workspace just entered, so the log shows where the state changed. The fake features call
// back into the coordinator as the real ones do when they leave an editor.
class TransitionFixture : public testing::Test {
protected:
    // The document and the default screen come first, because the second screen and the world map
    // are added to the project of that context. The port is configured in the body, when the log
    // and the other members its lambdas use have been constructed.
    TransitionFixture()
    {
        Session.BindLiveDocument();
        TActiveScreenContext& context = Session.ActiveScreenContext();
        context.ResetDefaultBoundScreen("A");
        context.Project().AddScreen("B", 16, 8);
        World = &context.Project().AddMap("World", 2, 2);
        Coordinator.ConfigureRuntime(MakePort());
    }

    // Captures the name by value, so the callback keeps its own copy after the caller's string is
    // gone.
    std::function<void()> Logger(const std::string& AName)
    {
        return [this, AName] { Log.push_back(AName); };
    }

    // Returns a fresh port each time, so a test can replace one callback and configure the
    // coordinator again with the rest unchanged.
    TMainWorkspaceTransitionPort MakePort()
    {
        TMainWorkspaceTransitionPort port;
        // Pairs the address of each plain callback with the text to log for it. The loop below
        // fills them all, and only callbacks with arguments, results or side effects are written
        // out separately.
        for (auto [slot, name] : std::initializer_list<std::pair<TMainTransitionAction*, const char*>>{
                 {&port.CaptureActiveScreen, "CaptureActiveScreen"},
                 {&port.SyncActiveScreenLayoutFromDocument, "SyncLayoutFromDocument"},
                 {&port.SyncActiveScreenLayoutToDocument, "SyncLayoutToDocument"},
                 {&port.CancelTransientState, "CancelTransientState"},
                 {&port.UpdateTopModeButtons, "UpdateTopModeButtons"},
                 {&port.UpdateModeSpecificControls, "UpdateModeSpecificControls"},
                 {&port.InvalidateViews, "InvalidateViews"},
                 {&port.UpdateStatus, "UpdateStatus"},
                 {&port.EndViewPan, "EndViewPan"},
                 {&port.MainCanvasEndDragging, "EndCanvasDragging"},
                 {&port.TileMapEndPaintGesture, "EndPaintGesture"},
                 {&port.TileMapResetEditingState, "ResetEditingState"},
                 {&port.TileMapEnsureDefaultTile, "EnsureDefaultTile"},
                 {&port.TileMapShowTilePreview, "ShowTilePreview"},
                 {&port.ScreenRememberActiveScreenViewMode, "RememberScreenViewMode"},
                 {&port.ScreenShowPreview, "ShowScreenPreview"},
                 {&port.ScreenSaveWorldMapViewState, "SaveWorldMapViewState"},
                 {&port.ScreenEndWorldMapPan, "EndWorldMapPan"},
                 {&port.DliClearHighlight, "ClearDliHighlight"},
                 {&port.WorldMapHostCancelPendingPlacement, "CancelPendingPlacement"},
                 {&port.WorldMapHostCommitPendingPlacement, "CommitPendingPlacement"},
             })
            *slot = Logger(name);
        port.QueryDrawTool = [this] { return Tool; };
        // Stores the tool as well as logging it, so the next QueryDrawTool returns what the
        // coordinator has just selected, as it would with a real tool bar.
        port.SelectTool = [this](int AValue) {
            Tool = static_cast<TDrawTool>(AValue);
            Log.push_back("SelectTool " + ToolName(Tool));
        };
        // The plus sign marks a true argument, which lets a plain text comparison tell the two
        // kinds of call apart.
        port.UpdateCanvasSize = [this](bool AValue) {
            Log.push_back(AValue ? "UpdateCanvasSize+" : "UpdateCanvasSize");
        };
        // The request is logged even when it is refused, so a test can show that it was made and
        // that nothing followed it.
        port.PrepareContextChange = [this] {
            Log.push_back("PrepareContextChange");
            return AllowContextChange;
        };
        port.SetCanvasScrollPosition = [this](TPoint AValue) {
            Log.push_back("Scroll " + std::to_string(AValue.X) + "," + std::to_string(AValue.Y));
        };
        port.PlaceWorldMapBackButton = [this](bool AValue) {
            BackButtonVisible = AValue;
            Log.push_back(AValue ? "BackButton shown" : "BackButton hidden");
        };
        // Counts up here and down in EndLayoutUpdate, so zero afterwards means that every opened
        // update was closed again.
        port.BeginLayoutUpdate = [this] {
            ++OpenLayoutUpdates;
            Log.push_back("Workspace " + WorkspaceName(Workspace.State()));
        };
        port.EndLayoutUpdate = [this] { --OpenLayoutUpdates; };
        // Kept out of the log and in its own map, because the tests care about the final
        // availability of each window and not about the order.
        port.SetWindowAvailable = [this](TWorkWindowId AId, bool AValue) { Available[AId] = AValue; };
        // Only an unforced request for the map list gets the expected name. Any other window, or a
        // forced hide, logs a text that no expected list contains and so fails the comparison.
        port.HideWindow = [this](TWorkWindowId AId, bool AForce) {
            Log.push_back(AId == TWorkWindowId::wwMapList && !AForce ? "HideMapList" : "HideWindow?");
        };
        port.TileMapActiveMap = [this] { return &ScreenLayout; };
        // Leaves the tile editor through the coordinator, so the steps of that transition land in
        // the log directly after this entry. Outside the tile workspace it only logs.
        port.TileMapToggleTileEditor = [this] {
            Log.push_back("ToggleTileEditor");
            if (Workspace.IsTile()) Coordinator.ApplyTileMapEditorTransition(tmetLeaveTile);
        };
        port.TileMapToggleMapEditor = [this] {
            Log.push_back("ToggleMapEditor");
            if (Workspace.IsMap()) Coordinator.ApplyTileMapEditorTransition(tmetLeaveMap);
        };
        // Going back to graphics re-enters the coordinator while a transition may already be under
        // way. The state check keeps it from leaving a layout that is not open.
        port.ScreenChangeScreenView = [this](bool ALayoutView) {
            Log.push_back(ALayoutView ? "ChangeScreenView layout" : "ChangeScreenView graphics");
            if (!ALayoutView && Workspace.IsScreenLayout()) Coordinator.ApplyScreenViewTransition(svtaEnterGraphics);
        };
        port.ScreenRestoreScreenViewMode = [this](std::uint32_t AId) {
            Log.push_back("RestoreScreenViewMode " + std::to_string(AId));
        };
        return port;
    }

    TActiveScreenContext& Context() { return Session.ActiveScreenContext(); }
    // Compares whole entries, so a name with an argument has to be given together with that
    // argument.
    bool Contains(const std::string& AEntry) const { return std::find(Log.begin(), Log.end(), AEntry) != Log.end(); }
    // Opens the world map from the graphics view and forgets the log.
    void OpenWorldMap()
    {
        // The coordinator refuses to enter without a selected map that exists, so the selection
        // has to come first.
        WorldMap.SetSelectedMapId(World->Id());
        Coordinator.EnterWorldMapEditor();
        // A failed assertion returns from this helper only, and the calling test goes on. The
        // macro also requires the function to return void.
        ASSERT_TRUE(Workspace.IsWorldMap());
        Log.clear();
    }

    TEditorSession Session{16, 8};
    TWorkspaceStateController Workspace;
    TScreenWorkspaceController Screen;
    TWorldMapWorkspaceController WorldMap;
    TTileWorkspaceController Tile;
    TMapWorkspaceController Map;
    TPmgWorkspaceController Pmg;
    TMainFormState FormState;
    // Declared after the eight objects whose addresses it takes, so they are constructed before it
    // and destroyed after it.
    TMainWorkspaceTransitionCoordinator Coordinator{&Session, &Workspace, &Screen, &WorldMap,
                                                    &Tile,    &Map,       &Pmg,    &FormState};
    // Points to a map owned by the project; it is valid as long as the map stays there.
    TWorldMap* World = nullptr;
    TCharacterMap ScreenLayout{1, "Layout", TCharacterMapKind::cmkAtariScreen, 2, 2, {}};

    TLog Log;
    // Brush is neither the point nor the cell tool that the editors select on entry, so a change
    // of tool and its return can both be seen.
    TDrawTool Tool = dtBrush;
    bool AllowContextChange = true;
    bool BackButtonVisible = false;
    int OpenLayoutUpdates = 0;
    std::map<TWorkWindowId, bool> Available;
};

// Builds the coordinator eight times, each time with a different argument set to null, and expects
// the same exception and message in all eight cases.
TEST(MainWorkspaceTransitionCoordinator, EveryCollaboratorIsRequired)
{
    TEditorSession session(8, 8);
    TWorkspaceStateController workspace;
    TScreenWorkspaceController screen;
    TWorldMapWorkspaceController worldMap;
    TTileWorkspaceController tile;
    TMapWorkspaceController map;
    TPmgWorkspaceController pmg;
    TMainFormState state;
    for (int missing = 0; missing < 8; ++missing) {
        // Takes any pointer type and returns either that pointer or null, so a single call
        // expression serves for every missing position.
        auto pick = [missing](int AIndex, auto* AValue) { return AIndex == missing ? nullptr : AValue; };
        EXPECT_TRUE(ThrowsMessage<EArgumentNilException>(
            [&] {
                TMainWorkspaceTransitionCoordinator(pick(0, &session), pick(1, &workspace), pick(2, &screen),
                                                    pick(3, &worldMap), pick(4, &tile), pick(5, &map), pick(6, &pmg),
                                                    pick(7, &state));
            },
            "Koordynator przejsc wymaga kompletnego stanu workspace."))
            << missing;
    }
}

TEST_F(TransitionFixture, WorkWindowsAreAvailablePerWorkspace)
{
    using enum TWorkWindowId;
    struct TCase {
        TEditorWorkspaceState State;
        bool GraphicsWindows, TilePreview;
    };
    // Graphics is listed twice on purpose. The second pass changes nothing about the state, yet
    // the windows must be reported again, since Available was emptied before it.
    const TCase cases[] = {
        {ewsScreenLayout, false, true}, {ewsTile, false, true},    {ewsMap, false, true},
        {ewsWorldMap, false, false},    {ewsGraphics, true, false}, {ewsGraphics, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(WorkspaceName(c.State));
        Available.clear();
        Coordinator.SetWorkspaceState(c.State);
        EXPECT_EQ(Workspace.State(), c.State);
        // The whole map is compared, so a window left out fails the test just as much as a wrong
        // value or a window that should not be reported.
        const std::map<TWorkWindowId, bool> expected = {
            {wwDliColors, c.GraphicsWindows}, {wwDliGradients, c.GraphicsWindows}, {wwDliPaths, c.GraphicsWindows},
            {wwPmg, c.GraphicsWindows},       {wwTilePreview, c.TilePreview},
        };
        EXPECT_EQ(Available, expected);
        EXPECT_EQ(OpenLayoutUpdates, 0);
        // The screen controller's own view flag has to follow the workspace: it is set for the
        // layout and cleared for every other state.
        EXPECT_EQ(Screen.LayoutView(), c.State == ewsScreenLayout);
    }
}

// An exception in the middle of a state change must still close the layout update before it
// reaches the caller.
TEST_F(TransitionFixture, LayoutUpdateEndsWhenAWindowFails)
{
    TMainWorkspaceTransitionPort port = MakePort();
    // Throws on the first window, by which time the update is already open.
    port.SetWindowAvailable = [](TWorkWindowId, bool) { throw EInvalidOperation("okno"); };
    Coordinator.ConfigureRuntime(port);
    EXPECT_THROW(Coordinator.SetWorkspaceState(ewsTile), EInvalidOperation);
    EXPECT_EQ(OpenLayoutUpdates, 0);
}

// No runtime port is configured on this coordinator, so each step that needs one has to be
// skipped. Entering the tile editor then also goes ahead without asking anyone for permission.
TEST_F(TransitionFixture, WithoutThePortOnlyTheStateChanges)
{
    TMainWorkspaceTransitionCoordinator bare(&Session, &Workspace, &Screen, &WorldMap, &Tile, &Map, &Pmg, &FormState);
    bare.SetWorkspaceState(ewsScreenLayout);
    bare.ApplyTileMapEditorTransition(tmetEnterTile);
    EXPECT_TRUE(Workspace.IsTile());
    // Passing from the layout straight to the tile editor must clear the layout flag without any
    // help from the port.
    EXPECT_FALSE(Screen.LayoutView());
    EXPECT_TRUE(Log.empty());
}

TEST_F(TransitionFixture, LeavingAWorkspaceEndsItsGestures)
{
    struct TCase {
        TEditorWorkspaceState From, To;
        bool TileEnded, MapEnded, WorldMapEnded, PmgEnded;
        TLog Log;
    };
    // Each row names the one group of gestures that ends on the way out. The layout counts as a
    // map here: leaving it ends map gestures just as leaving the map editor does. Only the tile
    // editor logs an end of painting, and only graphics an end of canvas dragging.
    const TCase cases[] = {
        {ewsTile, ewsGraphics, true, false, false, false,
         {"EndPaintGesture", "ResetEditingState", "Workspace graphics"}},
        {ewsScreenLayout, ewsMap, false, true, false, false, {"ResetEditingState", "Workspace map"}},
        {ewsMap, ewsScreenLayout, false, true, false, false, {"ResetEditingState", "Workspace layout"}},
        {ewsWorldMap, ewsGraphics, false, false, true, false, {"ResetEditingState", "Workspace graphics"}},
        {ewsGraphics, ewsScreenLayout, false, false, false, true,
         {"EndCanvasDragging", "ResetEditingState", "Workspace layout"}},
        // The same workspace again cancels nothing and keeps the thumbnail's view rectangle.
        {ewsGraphics, ewsGraphics, false, false, false, false, {"Workspace graphics"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(WorkspaceName(c.From) + " to " + WorkspaceName(c.To));
        // Sets the state behind the coordinator's back, so no cleanup runs and the starting point
        // is the same for each row.
        Workspace.TransitionTo(c.From);
        // Gestures are started in all four features whatever the starting workspace. That way the
        // test also shows that a transition leaves the gestures of the other features running.
        Tile.BeginPainting();
        Tile.BeginSelection({0, 0});
        Map.BeginShape({0, 0});
        WorldMap.BeginPan({0, 0}, {0, 0});
        WorldMap.QueuePlacement(World->Id(), {0, 0}, 1);
        Pmg.BeginPainting(true);
        Pmg.SetCursorDetails(3, 4);
        FormState.LastThumbnailViewValid = true;
        Log.clear();

        Coordinator.SetWorkspaceState(c.To);
        EXPECT_EQ(Log, c.Log);
        EXPECT_EQ(!Tile.Painting() && !Tile.Selecting(), c.TileEnded);
        EXPECT_EQ(!Map.DraggingShape(), c.MapEnded);
        EXPECT_EQ(!WorldMap.PanActive() && !WorldMap.HasPendingPlacement(), c.WorldMapEnded);
        EXPECT_EQ(!Pmg.Painting() && !Pmg.CursorNativeLineValid(), c.PmgEnded);
        // The remembered thumbnail rectangle is dropped by every change of workspace and survives
        // only when the same one is set again.
        EXPECT_EQ(FormState.LastThumbnailViewValid, c.From == c.To);
    }
}

// Each case brings the workspace to its starting point, clears the log and then compares the
// complete sequence caused by a single transition.
TEST_F(TransitionFixture, StepsRunInOrder)
{
    struct TCase {
        const char* What;
        std::function<void()> Setup;
        std::function<void()> Act;
        TLog Log;
    };
    // A change from the map to the layout passes through graphics: the map editor is left first,
    // which brings the brush back, and then the same steps follow as from graphics.
    // ResetEditingState shows up before the state change as part of ending the old workspace, and
    // some transitions call it again afterwards.
    const TCase cases[] = {
        {"graphics to layout", [] {}, [this] { Coordinator.ApplyScreenViewTransition(svtaEnterLayout); },
         {"CaptureActiveScreen", "SyncLayoutFromDocument", "CancelTransientState", "ClearDliHighlight",
          "EnsureDefaultTile", "EndCanvasDragging", "ResetEditingState", "Workspace layout", "SelectTool point",
          "HideMapList", "ShowTilePreview"}},
        {"layout to graphics", [this] { Coordinator.ApplyScreenViewTransition(svtaEnterLayout); },
         [this] { Coordinator.ApplyScreenViewTransition(svtaEnterGraphics); },
         {"SyncLayoutToDocument", "CaptureActiveScreen", "ResetEditingState", "Workspace graphics",
          "ResetEditingState", "EndViewPan", "SelectTool brush"}},
        {"map to layout", [this] { Coordinator.ApplyTileMapEditorTransition(tmetEnterMap); },
         [this] { Coordinator.ApplyScreenViewTransition(svtaEnterLayout); },
         {"ToggleMapEditor", "ResetEditingState", "Workspace graphics", "ResetEditingState", "EndViewPan",
          "SelectTool brush", "CaptureActiveScreen", "SyncLayoutFromDocument", "CancelTransientState",
          "ClearDliHighlight", "EnsureDefaultTile", "EndCanvasDragging", "ResetEditingState", "Workspace layout",
          "SelectTool point", "HideMapList", "ShowTilePreview"}},
        {"enter tile", [] {}, [this] { Coordinator.ApplyTileMapEditorTransition(tmetEnterTile); },
         {"PrepareContextChange", "CancelTransientState", "EndCanvasDragging", "ResetEditingState", "Workspace tile",
          "SelectTool cell"}},
        {"leave tile", [this] { Coordinator.ApplyTileMapEditorTransition(tmetEnterTile); },
         [this] { Coordinator.ApplyTileMapEditorTransition(tmetLeaveTile); },
         {"EndPaintGesture", "ResetEditingState", "Workspace graphics", "EndViewPan", "SelectTool brush"}},
        {"enter map", [] {}, [this] { Coordinator.ApplyTileMapEditorTransition(tmetEnterMap); },
         {"PrepareContextChange", "CancelTransientState", "EndCanvasDragging", "ResetEditingState", "Workspace map",
          "SelectTool point"}},
        {"leave map", [this] { Coordinator.ApplyTileMapEditorTransition(tmetEnterMap); },
         [this] { Coordinator.ApplyTileMapEditorTransition(tmetLeaveMap); },
         {"ResetEditingState", "Workspace graphics", "ResetEditingState", "EndViewPan", "SelectTool brush"}},
        {"rejected views", [] {}, [this] {
             // These three results mean that no change of view takes place, so none of them may
             // reach the port.
             for (auto action : {svtaNone, svtaRejectNonCharacterMode, svtaRejectMissingCharacterSet})
                 Coordinator.ApplyScreenViewTransition(action);
         },
         {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // The earlier case may have ended in another workspace, so the state goes back first. Form
        // state and tool are reset after it because the transition itself may change the form
        // state.
        Coordinator.SetWorkspaceState(ewsGraphics);
        FormState = {};
        Tool = dtBrush;
        c.Setup();
        Log.clear();
        c.Act();
        EXPECT_EQ(Log, c.Log);
    }
}

// A remembered map tool is checked on entry, and one that the editor lacks is replaced before it
// is selected.
TEST_F(TransitionFixture, MapEditorsReplaceToolsTheyDoNotHave)
{
    struct TCase {
        TDrawTool Remembered;
        TScreenViewTransitionAction ViaLayout; // svtaNone: the map editor
        TDrawTool Selected;
    };
    // Ellipse and scalpel turn into point on the way into the map editor, and spray and text turn
    // into the cell tool on the way into the layout. Line and fill exist there and pass through
    // unchanged.
    const TCase cases[] = {
        {dtEllipse, svtaNone, dtPoint},
        {dtSpray, svtaEnterLayout, dtCharacterCell},
        {dtText, svtaEnterLayout, dtCharacterCell},
        {dtScalpel, svtaNone, dtPoint},
        {dtLine, svtaNone, dtLine},
        {dtFill, svtaEnterLayout, dtFill},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(ToolName(c.Remembered));
        Coordinator.SetWorkspaceState(ewsGraphics);
        FormState.MapTool = c.Remembered;
        Tool = dtBrush;
        if (c.ViaLayout == svtaNone)
            Coordinator.ApplyTileMapEditorTransition(tmetEnterMap);
        else
            Coordinator.ApplyScreenViewTransition(c.ViaLayout);
        EXPECT_EQ(Tool, c.Selected);
        // The replacement is also stored, so the tool the editor cannot use does not return on the
        // next visit. The brush in use before is kept separately as the graphics tool.
        EXPECT_EQ(FormState.MapTool, c.Selected);
        EXPECT_EQ(FormState.ImageToolBeforeTile, dtBrush);
    }
}

// The port's TileMapActiveMap hands over the fixture's 2 x 2 layout map. A valid cursor afterwards
// shows that the map controller was activated with it.
TEST_F(TransitionFixture, ScreenLayoutActivatesTheFeaturesMap)
{
    Coordinator.ApplyScreenViewTransition(svtaEnterLayout);
    EXPECT_TRUE(Map.CursorValid());
}

TEST_F(TransitionFixture, ToolsComeBackOnTheWayOut)
{
    // Select stands for the last tool that was neither select nor scalpel.
    FormState.PreviousNonSelectionTool = dtFill;
    Tool = dtSelect;
    Coordinator.ApplyScreenViewTransition(svtaEnterLayout);
    // Select was active before the layout, but fill comes back, because the layout stored the last
    // drawing tool in its place.
    Coordinator.ApplyScreenViewTransition(svtaEnterGraphics);
    EXPECT_EQ(Tool, dtFill);

    // The tile editor, twice.
    Tool = dtLine;
    // The second pass would fail if the cell tool of the first visit had been stored as the
    // graphics tool.
    for (int pass = 0; pass < 2; ++pass) {
        Coordinator.ApplyTileMapEditorTransition(tmetEnterTile);
        EXPECT_EQ(Tool, dtCharacterCell);
        Coordinator.ApplyTileMapEditorTransition(tmetLeaveTile);
        EXPECT_EQ(Tool, dtLine) << pass;
    }

    // The map tool is kept on the way out of the map editor and of the layout, also into the
    // tile editor, whose tool never becomes the graphics tool.
    Coordinator.ApplyTileMapEditorTransition(tmetEnterMap);
    // Stands for the user picking another tool inside the map editor. Leaving must store rectangle
    // for maps and return line to graphics.
    Tool = dtRectangle;
    Coordinator.ApplyTileMapEditorTransition(tmetLeaveMap);
    EXPECT_EQ(Tool, dtLine);
    Coordinator.ApplyScreenViewTransition(svtaEnterLayout);
    EXPECT_EQ(Tool, dtRectangle);
    Tool = dtBrush;
    // Goes directly from the layout to the tile editor. Brush is stored as the map tool, while the
    // graphics tool is still line from before the layout, and that is what the last transition
    // brings back.
    Coordinator.ApplyTileMapEditorTransition(tmetEnterTile);
    EXPECT_EQ(FormState.MapTool, dtBrush);
    Coordinator.ApplyTileMapEditorTransition(tmetLeaveTile);
    EXPECT_EQ(Tool, dtLine);
}

TEST_F(TransitionFixture, ARefusedContextChangeLeavesAllAsItWas)
{
    // Without a selected world map the third entry would stop before asking for permission, and
    // its log would be empty.
    WorldMap.SetSelectedMapId(World->Id());
    AllowContextChange = false;
    const std::function<void()> entries[] = {
        [this] { Coordinator.ApplyTileMapEditorTransition(tmetEnterTile); },
        [this] { Coordinator.ApplyTileMapEditorTransition(tmetEnterMap); },
        [this] { Coordinator.EnterWorldMapEditor(); },
    };
    for (const auto& enter : entries) {
        Log.clear();
        enter();
        EXPECT_EQ(Log, TLog{"PrepareContextChange"});
        EXPECT_TRUE(Workspace.IsGraphics());
        EXPECT_EQ(Tool, dtBrush);
        // The default value is still there, so the brush was not stored as a tool to return to.
        // Storing happens only after permission is given.
        EXPECT_EQ(FormState.ImageToolBeforeTile, dtPoint);
    }

    // Leaving is never refused.
    Workspace.TransitionTo(ewsTile);
    // Permission is still set to refused here, and the state was set directly because entering
    // would have failed. Leaving must go through without asking.
    Coordinator.ApplyTileMapEditorTransition(tmetLeaveTile);
    EXPECT_TRUE(Workspace.IsGraphics());
}

TEST_F(TransitionFixture, TheWorldMapNeedsAnActiveWorldMap)
{
    // Zero means that nothing is selected, and the id after the only map belongs to none. Both
    // must be turned away before the context change is requested, as the empty log shows.
    for (std::uint32_t mapId : {0u, World->Id() + 1}) {
        WorldMap.SetSelectedMapId(mapId);
        Coordinator.EnterWorldMapEditor();
        EXPECT_TRUE(Log.empty()) << mapId;
        EXPECT_TRUE(Workspace.IsGraphics()) << mapId;
    }
}

// The longest sequence: the layout is left through the screen feature, and only then does the
// world map's own entry go on.
TEST_F(TransitionFixture, EnteringTheWorldMapFromTheScreenLayout)
{
    Coordinator.ApplyScreenViewTransition(svtaEnterLayout);
    WorldMap.SetSelectedMapId(World->Id());
    WorldMap.ActivateView(World);
    // Scroll position and tool are given to the world map controller beforehand, and entering must
    // apply both. They appear in the log as Scroll 30,40 and SelectTool fill.
    WorldMap.SetScroll({30, 40});
    WorldMap.SetTool(dtFill);
    // A way back left over from an earlier visit. Entering must clear it, which is why the button
    // is hidden early and the return id is 0 at the end.
    WorldMap.SetReturnTarget(World->Id(), 1, false);
    Tool = dtCharacterCell;
    Log.clear();

    Coordinator.EnterWorldMapEditor();
    // The view mode is remembered before ChangeScreenView runs. In the other order the layout
    // would already be closed and the screen would be remembered in the graphics view.
    const TLog expected = {
        "PrepareContextChange", "BackButton hidden", "CancelPendingPlacement", "RememberScreenViewMode",
        "ChangeScreenView graphics",
        // The screen feature leaves the layout through the coordinator.
        "SyncLayoutToDocument", "CaptureActiveScreen", "ResetEditingState", "Workspace graphics",
        "ResetEditingState", "EndViewPan", "SelectTool brush",
        // Back in the world map's entry.
        "CaptureActiveScreen", "CancelTransientState", "EndCanvasDragging", "ResetEditingState",
        "Workspace world", "SelectTool fill", "ShowScreenPreview", "UpdateTopModeButtons", "UpdateCanvasSize+",
        "Scroll 30,40", "UpdateStatus"};
    EXPECT_EQ(Log, expected);
    EXPECT_TRUE(Workspace.IsWorldMap());
    EXPECT_EQ(WorldMap.ReturnMapId(), 0u);
    // The screen is remembered in the view it was left in, and the map tool as the layout's tool.
    EXPECT_TRUE(Screen.PreferredLayoutView(1, true));
    EXPECT_EQ(FormState.MapTool, dtCharacterCell);
}

// Only the editor that is open may be toggled. Starting from graphics, no toggle and no change of
// view is expected.
TEST_F(TransitionFixture, EnteringTheWorldMapLeavesTheCurrentEditor)
{
    struct TCase {
        std::function<void()> Setup;
        std::string Leave; // empty: nothing to leave
    };
    const TCase cases[] = {
        {[] {}, ""},
        {[this] { Coordinator.ApplyTileMapEditorTransition(tmetEnterTile); }, "ToggleTileEditor"},
        {[this] { Coordinator.ApplyTileMapEditorTransition(tmetEnterMap); }, "ToggleMapEditor"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Leave);
        Coordinator.SetWorkspaceState(ewsGraphics);
        // Plants an outdated layout preference. Entering from a workspace other than the layout
        // must overwrite it, as the last check of the loop confirms.
        Screen.RememberView(1, true);
        c.Setup();
        Log.clear();
        WorldMap.SetSelectedMapId(World->Id());
        Coordinator.EnterWorldMapEditor();
        EXPECT_TRUE(Workspace.IsWorldMap());
        // Each bool counts as 0 or 1, so the sum is the number of editors that were left, and a
        // second one would make it 2.
        EXPECT_EQ(Contains("ToggleTileEditor") + Contains("ToggleMapEditor") + Contains("ChangeScreenView graphics"),
                  c.Leave.empty() ? 0 : 1);
        EXPECT_TRUE(c.Leave.empty() || Contains(c.Leave));
        EXPECT_FALSE(Screen.PreferredLayoutView(1, true));
    }
}

// Leaves the world map for screen 2 with the way back offered, and then follows the button through
// the other workspaces.
TEST_F(TransitionFixture, LeavingTheWorldMapOpensAScreenWithTheWayBack)
{
    OpenWorldMap();
    Coordinator.LeaveWorldMapEditor(2, true, true);
    // A pending placement is committed before the view state is saved and the workspace changes.
    // The screen's own view mode is restored only after graphics has been entered, and the button
    // is placed after the canvas has its new size.
    const TLog expected = {"CommitPendingPlacement", "SaveWorldMapViewState", "ResetEditingState",
                           "Workspace graphics", "EndWorldMapPan", "RestoreScreenViewMode 2",
                           "UpdateModeSpecificControls", "UpdateTopModeButtons", "UpdateCanvasSize+",
                           "BackButton shown", "InvalidateViews", "UpdateStatus"};
    EXPECT_EQ(Log, expected);
    EXPECT_EQ(Context().ActiveScreenId(), 2u);
    // The way back holds both the map and the screen, because the button belongs to that screen
    // only.
    EXPECT_EQ(WorldMap.ReturnMapId(), World->Id());
    EXPECT_EQ(WorldMap.ReturnScreenId(), 2u);
    EXPECT_EQ(WorldMap.ScreenPreviewMapId(), World->Id());

    // The button shows in both views of that screen and nowhere else.
    struct TCase {
        TEditorWorkspaceState State;
        bool Visible;
    };
    const TCase cases[] = {
        {ewsScreenLayout, true}, {ewsTile, false}, {ewsMap, false}, {ewsWorldMap, false}, {ewsGraphics, true},
    };
    for (const TCase& c : cases) {
        Coordinator.SetWorkspaceState(c.State);
        // Changing the state does not by itself move the button in this test; each check asks for
        // the update first.
        Coordinator.UpdateWorldMapBackButton();
        EXPECT_EQ(BackButtonVisible, c.Visible) << WorkspaceName(c.State);
    }
    // The workspace is still graphics here, so only the different active screen can be what hides
    // the button.
    Context().ActivateBoundScreen(1);
    Coordinator.UpdateWorldMapBackButton();
    EXPECT_FALSE(BackButtonVisible);
}

TEST_F(TransitionFixture, LeavingTheWorldMapWithoutAWayBack)
{
    struct TCase {
        const char* What;
        std::uint32_t SelectedMapId, OpenScreenId;
        bool Offer;
        std::uint32_t ActiveScreenId;
        bool Restored;
    };
    // In the first two rows the screen opens but no way back is set, either because none was
    // offered or because map 9 does not exist. In the last two the screen id leads nowhere, so
    // screen 1 stays active and no view mode is restored, although a way back was offered in
    // neither.
    const TCase cases[] = {
        {"no offer", 1, 2, false, 2, true},
        {"map gone", 9, 2, true, 2, true},
        {"unknown screen", 1, 7, false, 1, false},
        {"no screen", 1, 0, false, 1, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        if (Context().ActiveScreenId() != 1) Context().ActivateBoundScreen(1);
        Coordinator.SetWorkspaceState(ewsGraphics);
        OpenWorldMap();
        // Set after OpenWorldMap, because entering clears the return target and would remove this
        // one. Leaving without a way back has to clear it again.
        WorldMap.SetReturnTarget(World->Id(), 1, false);
        // Changed only now, since the world map could not have been opened with id 9 selected.
        WorldMap.SetSelectedMapId(c.SelectedMapId);

        Coordinator.LeaveWorldMapEditor(c.OpenScreenId, true, c.Offer);
        EXPECT_TRUE(Workspace.IsGraphics());
        EXPECT_EQ(Context().ActiveScreenId(), c.ActiveScreenId);
        // The id is part of the logged text, so for screens 7 and 0 this also shows that no
        // restore was attempted with the bad id.
        EXPECT_EQ(Contains("RestoreScreenViewMode " + std::to_string(c.OpenScreenId)), c.Restored);
        EXPECT_EQ(WorldMap.ReturnMapId(), 0u);
        EXPECT_FALSE(BackButtonVisible);
    }

    // Only the world map is left this way.
    Log.clear();
    // Graphics is already active at this point, so the call must return before it commits a
    // placement, activates screen 2 or offers the way back.
    Coordinator.LeaveWorldMapEditor(2, true, true);
    EXPECT_TRUE(Log.empty());
    EXPECT_TRUE(Workspace.IsGraphics());
}

} // namespace
} // namespace orvik::main_workspace_transition_coordinator_tests
