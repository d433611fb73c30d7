/*
 * Runs a real coordinator over a real session and real stamp, tile and map controllers, with its
 * callbacks and window ports replaced by lambdas that write into fixture members. A test toggles
 * an editor or calls a handler on Feature; the coordinator reads the workspace state through a
 * lambda, and its transition callback moves that same state. The tests then read the project, the
 * session's modified flag and the recorded messages, tools and window states. Build creates
 * Feature at the end of SetUp, so a test finds it ready.
 */
#include "workspaces/TileMapFeatureCoordinator.h"

#include "model/CharacterGraphics.h"
#include "model/DrawingTools.h"
#include "model/EditorSession.h"
#include "model/files/ProjectFileLimits.h"
#include "platform/Errors.h"
#include "support/CharacterCells.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/StampWorkspaceController.h"
#include "workspaces/TileWorkspaceController.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace orvik::tile_map_feature_coordinator_tests {
namespace {

using enum TAtariGraphicsMode;
using enum TEditorWorkspaceState;

// The main window as the coordinator sees it: a workspace state that the transitions move, two
// windows that exist once shown, and a record of messages, undo steps and refreshes.
class FeatureFixture : public testing::Test {
protected:
    // Starts in a character mode with one character set, because the editors refuse to open when
    // either is missing.
    void SetUp() override
    {
        Session.SetGraphicsMode(agmFiveColorChar);
        Session.CharacterDocument().SetGraphicsMode(agmFiveColorChar);
        Session.CharacterDocument().AddCharacterSet().SetUsedCount(4);
        // Cleared after the set is added, so Modified() in a test reports what the feature did and
        // not this preparation.
        Session.SetModified(false);
        Build();
    }

    // The lambdas capture this and use the members when they are called, so a test can change
    // State, PopupOpens or PreviewScale after Build and the coordinator sees the new value on its
    // next call.
    void Build()
    {
        TTileMapFeatureCallbacks callbacks;
        callbacks.OnLeaveScreenLayout = [this] {
            Log.push_back("leave layout");
            State = ewsGraphics;
        };
        // Records the call and adds no character set, so an empty document stays empty and the
        // editor still has to refuse.
        callbacks.OnPrepareCharacterDocument = [this](bool) { Log.push_back("prepare"); };
        // Entering an editor gives ewsTile or ewsMap; any other transition falls back to
        // ewsGraphics, which is how leaving an editor shows up in State.
        callbacks.OnApplyEditorTransition = [this](TTileMapEditorTransition t) {
            Transitions.push_back(t);
            State = t == TTileMapEditorTransition::tmetEnterTile  ? ewsTile
                    : t == TTileMapEditorTransition::tmetEnterMap ? ewsMap
                                                                  : ewsGraphics;
        };
        callbacks.OnBeforeChange = [this] { ++UndoSteps; };
        callbacks.OnSelectTool = [this](int tool) { SelectedTool = tool; };
        callbacks.OnSaveSettings = [this] { ++SettingsSaves; };
        TTileMapFeatureUiPort ui;
        ui.UpdateCaption = [this] { ++Captions; };
        ui.UpdateTopModeButtons = [this] { ++ModeButtonUpdates; };
        TTileMapFeatureDialogPort dialogs;
        dialogs.ShowInformation = [this](const std::string& text) { Messages.push_back(text); };
        // The prefix keeps errors apart from plain information in the shared Messages list.
        dialogs.ShowError = [this](const std::string& text) { Messages.push_back("error " + text); };
        TTileMapWindowPort windows;
        windows.EnsureWindow = [this](TWorkWindowId id) { return Exists[id] = true; };
        // operator[] adds a missing id as false, so a window that was not shown yet reads as
        // absent and hidden without any setup.
        windows.WindowExists = [this](TWorkWindowId id) { return Exists[id]; };
        windows.WindowVisible = [this](TWorkWindowId id) { return Visible[id]; };
        // Showing a window calls back into the coordinator, which can then bring the window's
        // scale or selection up to date. The call goes through Feature, so it needs the pointer
        // that Build assigns last. Any id other than the tile preview counts as the map list.
        windows.ShowWindow = [this](TWorkWindowId id) {
            Exists[id] = Visible[id] = true;
            if (id == TWorkWindowId::wwTilePreview) Feature->SynchronizeTilePreviewWindow();
            else Feature->SynchronizeMapListWindow();
        };
        windows.HideWindow = [this](TWorkWindowId id) { Visible[id] = false; };
        // The edge is stored as its integer value and an undock as -1, so one vector keeps the
        // order of both.
        windows.DockWindow = [this](TWorkWindowId, TDockEdge edge) {
            Docked.push_back(static_cast<int>(edge));
            return true;
        };
        windows.UndockWindow = [this](TWorkWindowId) {
            Docked.push_back(-1);
            return true;
        };
        // PreviewSet and PreviewTile are the selection of the pretended preview window. The
        // coordinator writes them here, and a test writes the members directly to play a user's
        // click.
        windows.SelectTile = [this](int set, int tile) {
            PreviewSet = set;
            PreviewTile = tile;
        };
        windows.QueryTilePreviewSelection = [this](int& set, int& tile) {
            set = PreviewSet;
            tile = PreviewTile;
        };
        windows.SetTilePreviewScale = [this](int scale) { PreviewScale = scale; };
        windows.QueryTilePreviewScale = [this] { return PreviewScale; };
        windows.SelectMap = [this](int index) { ListedMap = index; };
        windows.QueryMapListSelection = [this] { return ListedMap; };
        // The result tells the coordinator whether a set was opened from the popup, so a test
        // fixes the answer in advance through PopupOpens.
        windows.ShowTileSetListPopup = [this](TIconButtonId) { return PopupOpens; };
        Feature = std::make_unique<TTileMapFeatureCoordinator>(
            TTileMapFeatureParts{&Session, &Stamp, &Tiles, &Maps, [this] { return State; }}, callbacks, ui, dialogs,
            windows);
    }

    TTileProject& Project() { return Session.TileProject(); }

    TEditorSession Session{160, 192};
    TStampWorkspaceController Stamp;
    TTileWorkspaceController Tiles;
    TMapWorkspaceController Maps;
    TEditorWorkspaceState State = ewsGraphics;
    // Built from the addresses of the session and controllers above. Members are destroyed in
    // reverse order of declaration, so the coordinator goes before the objects it was given.
    std::unique_ptr<TTileMapFeatureCoordinator> Feature;

    std::vector<std::string> Log;
    std::vector<TTileMapEditorTransition> Transitions;
    std::vector<std::string> Messages;
    std::map<TWorkWindowId, bool> Exists;
    std::map<TWorkWindowId, bool> Visible;
    std::vector<int> Docked;
    int UndoSteps = 0;
    int Captions = 0;
    int ModeButtonUpdates = 0;
    int SettingsSaves = 0;
    // Here and in the indices below, -1 means that nothing was reported yet, since 0 would be a
    // valid index.
    int SelectedTool = -1;
    int PreviewSet = -1;
    int PreviewTile = -1;
    int PreviewScale = 2;
    int ListedMap = -1;
    bool PopupOpens = false;
};

// The first case leaves the state function empty and the second passes a null stamp controller.
// The other parts are supplied in both, which ties the exception to the missing one.
TEST_F(FeatureFixture, MissingCollaboratorIsRefused)
{
    EXPECT_THROW(TTileMapFeatureCoordinator(TTileMapFeatureParts{&Session, &Stamp, &Tiles, &Maps, {}}, {}, {}, {}, {}),
                 EArgumentNilException);
    EXPECT_THROW(TTileMapFeatureCoordinator(TTileMapFeatureParts{&Session, nullptr, &Tiles, &Maps, [] {
                                                return ewsGraphics;
                                            }},
                                            {}, {}, {}, {}),
                 EArgumentNilException);
}

// The tile and map cells full: the default tile (2 x 2) and map (40 x 24) that the editors give a
// project without them are refused, and the editor stays closed; with room for the tile alone the
// tile editor opens and the map editor does not.
TEST_F(FeatureFixture, TheEditorsDefaultsMustFitTheProjectFile)
{
    // The three sizes end three cells short of the limit: 15 x 1048576 + 1047552 + 1021 =
    // 16777213, against 16777216. A 2 x 2 tile needs four cells.
    for (int i = 0; i < 15; ++i) Project().AddMap("Kraina", TCharacterMapKind::cmkMap, 1024, 1024);
    Project().AddMap("Prawie", TCharacterMapKind::cmkMap, 1024, 1023);
    Project().AddMap("Reszta", TCharacterMapKind::cmkMap, 1024 - 3, 1);
    // Checks that sum with the measuring function and stops the test here if it no longer holds,
    // as the refusal below depends on it.
    ASSERT_EQ(MeasureProjectFile(nullptr, &Project()).TileCells, ProjectMaxTileCells - 3);
    // The refusal has to come before anything is touched: no tile set left behind, no undo step
    // and no modified flag.
    Feature->ToggleTileEditor();
    EXPECT_EQ(State, ewsGraphics);
    EXPECT_EQ(Project().TileSetCount(), 0);
    EXPECT_EQ(UndoSteps, 0);
    EXPECT_FALSE(Session.Modified());
    ASSERT_EQ(Messages.size(), 1u);
    // With position 0, rfind can match only at the very start, so this is a prefix test and the
    // rest of the message stays free to change.
    EXPECT_EQ(Messages[0].rfind("error Krok \"Nowy tile\"", 0), 0u) << Messages[0];

    // Replacing the last map by one that is a cell smaller leaves exactly four free cells. The
    // tile then brings the total to the limit itself, which is still allowed.
    Project().DeleteMap(Project().MapCount() - 1);
    Project().AddMap("Reszta", TCharacterMapKind::cmkMap, 1024 - 4, 1);
    Feature->ToggleTileEditor();
    EXPECT_EQ(State, ewsTile);
    EXPECT_EQ(MeasureProjectFile(nullptr, &Project()).TileCells, ProjectMaxTileCells);
    // This second toggle leaves the tile editor, so the map editor below is entered from the
    // graphics view.
    Feature->ToggleTileEditor();

    // Full, the map list has maps, so the map editor needs none.
    Messages.clear();
    Feature->ToggleMapEditor();
    EXPECT_EQ(State, ewsMap);
    EXPECT_TRUE(Messages.empty());
}

// The tile and map cells full and no tile at all: the map editor opens with its maps and an empty
// stamp, quietly, and the tile stamp does nothing. Making room inside it, by shrinking a map as the
// map list does, lets the tile editor make its tile, which then stamps.
TEST_F(FeatureFixture, TheMapEditorOpensWithItsMapsWhenNoDefaultTileFits)
{
    for (int i = 0; i < 16; ++i) Project().AddMap("Kraina", TCharacterMapKind::cmkMap, 1024, 1024);
    ASSERT_EQ(MeasureProjectFile(nullptr, &Project()).TileCells, ProjectMaxTileCells);
    // Selected before entry, to show that opening the editor keeps the chosen map and does not go
    // back to map 0.
    Feature->SetSelectedMapIndex(2);
    Feature->ToggleMapEditor();
    EXPECT_EQ(State, ewsMap);
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(Feature->ActiveGrid(), &Project().GetMap(2));
    EXPECT_TRUE(Feature->MapListVisible());
    EXPECT_EQ(ListedMap, 2);
    EXPECT_EQ(Project().TileSetCount(), 0);
    EXPECT_EQ(Feature->ActiveTile(), nullptr);
    EXPECT_EQ(UndoSteps, 0);
    EXPECT_FALSE(Session.Modified());

    TCharacterMap& map = Project().GetMap(2);
    Feature->SelectStampSource(TStampSourceKind::sskTile, true);
    // An unchanged revision shows that no cell was written, without comparing a million cells.
    const std::uint32_t revision = map.Revision();
    EXPECT_FALSE(Feature->CellCommands().StampMapSource({3, 3}));
    EXPECT_EQ(map.Revision(), revision);
    EXPECT_EQ(UndoSteps, 0);

    // A change from the map list is bracketed by two calls. The first records the undo step while
    // the old cells are still in place, and MapListChanged afterwards marks the session modified.
    Feature->MapListBeforeChange();
    // Dropping 24 rows of 1024 cells frees 24576, more than enough for the default tile.
    map.Resize(1024, 1000, TTileResizeAnchor::traTopLeft, Project().BackgroundCell());
    Feature->MapListChanged();
    EXPECT_EQ(UndoSteps, 1);
    EXPECT_TRUE(Session.Modified());
    EXPECT_EQ(State, ewsMap);

    // Goes straight from the map editor to the tile editor, without passing through the graphics
    // view; the toggle further down goes back the same way.
    Feature->ToggleTileEditor();
    ASSERT_EQ(State, ewsTile);
    ASSERT_NE(Feature->ActiveTile(), nullptr);
    EXPECT_EQ(Feature->ActiveTile()->Name(), "Tile 1");
    Feature->ToggleMapEditor();
    ASSERT_EQ(State, ewsMap);
    Feature->SelectStampSource(TStampSourceKind::sskTile, true);
    // The tile's top left cell gets a known value. Finding it at (3, 3) after a stamp at (3, 3)
    // shows that the stamp is anchored at that corner.
    Feature->ActiveTile()->SetCell(0, 0, TCharacterCellRef::Create(0, 3, false));
    EXPECT_TRUE(Feature->CellCommands().StampMapSource({3, 3}));
    EXPECT_EQ(map.GetCell(3, 3), TCharacterCellRef::Create(0, 3, false));
    EXPECT_TRUE(Messages.empty());
}

// One toggle on an empty project has to supply both things the map editor works with: a tile to
// stamp and a map to stamp it on.
TEST_F(FeatureFixture, FirstMapEditorEntryCreatesTheDefaultsAndMarksTheSessionModified)
{
    Feature->ToggleMapEditor();

    ASSERT_EQ(Project().TileSetCount(), 1);
    EXPECT_EQ(Project().GetTileSet(0).Name(), "Tileset 1");
    ASSERT_EQ(Project().GetTileSet(0).Count(), 1);
    const TMapTileDefinition& tile = Project().GetTileSet(0).GetTile(0);
    EXPECT_EQ(tile.Name(), "Tile 1");
    EXPECT_EQ(tile.WidthChars(), 2);
    EXPECT_EQ(tile.HeightChars(), 2);
    ASSERT_EQ(Project().MapCount(), 1);
    const TCharacterMap& map = Project().GetMap(0);
    EXPECT_EQ(map.Name(), "Ekran 1");
    EXPECT_EQ(map.Kind(), TCharacterMapKind::cmkAtariScreen);
    EXPECT_EQ(map.WidthChars(), 40);
    EXPECT_EQ(map.HeightChars(), 24);

    EXPECT_TRUE(Session.Modified());
    EXPECT_EQ(Feature->SelectedMapIndex(), 0);
    EXPECT_EQ(State, ewsMap);
    EXPECT_EQ(Feature->ActiveGrid(), &Project().GetMap(0));
    EXPECT_TRUE(Feature->TilePreviewVisible());
    EXPECT_TRUE(Feature->MapListVisible());
    EXPECT_EQ(ListedMap, 0);
    // The number of steps is left open; the test asks just that creating the defaults was
    // recorded.
    EXPECT_GT(UndoSteps, 0);

    // A second entry after leaving creates nothing more and records no undo step.
    Feature->ToggleMapEditor();
    EXPECT_EQ(State, ewsGraphics);
    EXPECT_FALSE(Feature->MapListVisible());
    // Read after leaving, so the comparison below covers the second entry alone.
    const int undoSteps = UndoSteps;
    Feature->ToggleMapEditor();
    EXPECT_EQ(Project().MapCount(), 1);
    EXPECT_EQ(UndoSteps, undoSteps);
}

// The rows share one fixture, and clearing the character sets is not undone between them, so the
// rows that keep the set come first.
TEST_F(FeatureFixture, EditorsRefuseABitmapModeOrAMissingCharacterSet)
{
    struct Case {
        const char* Name;
        bool MapEditor;
        TAtariGraphicsMode Mode;
        bool DropCharacterSets;
        std::string Message;
    };
    const Case cases[] = {
        {"tile, bitmap", false, agmFourColorWide, false, "Edytor tilesow wymaga znakowego trybu graficznego."},
        {"map, bitmap", true, agmGtiaNineColor, false, "Edytor ekranow i map wymaga znakowego trybu graficznego."},
        {"tile, no set", false, agmFiveColorChar, true, "Brak charsetu potrzebnego do edycji tilesow."},
        {"map, no set", true, agmHiresChar, true, "Brak charsetu potrzebnego do edycji ekranu lub mapy."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Session.SetGraphicsMode(c.Mode);
        if (c.DropCharacterSets) Session.CharacterDocument().Clear();
        Messages.clear();
        Transitions.clear();
        Log.clear();
        ModeButtonUpdates = 0;

        // State is still ewsGraphics after each refused row, so both toggles are attempts to enter
        // an editor. A refusal shows a single message and refreshes the mode buttons once.
        c.MapEditor ? Feature->ToggleMapEditor() : Feature->ToggleTileEditor();

        EXPECT_EQ(Messages, std::vector<std::string>{c.Message});
        EXPECT_TRUE(Transitions.empty());
        EXPECT_EQ(State, ewsGraphics);
        EXPECT_EQ(Project().TileSetCount(), 0);
        EXPECT_EQ(Project().MapCount(), 0);
        EXPECT_FALSE(Session.Modified());
        EXPECT_EQ(ModeButtonUpdates, 1);
        // Preparing the document is tried only in a character mode.
        EXPECT_EQ(Log, c.DropCharacterSets ? std::vector<std::string>{"prepare"} : std::vector<std::string>{});
        EXPECT_FALSE(Feature->TilePreviewVisible());
    }
}

// The toggles differ here. From the layout view the map toggle stops once it has left that view,
// while the tile toggle leaves it and enters the tile editor in the same call.
TEST_F(FeatureFixture, ScreenLayoutViewIsLeftFirst)
{
    State = ewsScreenLayout;
    Feature->ToggleMapEditor();
    EXPECT_EQ(Log, std::vector<std::string>{"leave layout"});
    EXPECT_TRUE(Transitions.empty());

    // The leave callback moved State to ewsGraphics, so the layout view has to be set again.
    State = ewsScreenLayout;
    Log.clear();
    Feature->ToggleTileEditor();
    EXPECT_EQ(Log, std::vector<std::string>{"leave layout"});
    EXPECT_EQ(Transitions, std::vector<TTileMapEditorTransition>{TTileMapEditorTransition::tmetEnterTile});
    EXPECT_EQ(State, ewsTile);
    EXPECT_EQ(Feature->ActiveGrid(), Feature->ActiveTile());
    EXPECT_TRUE(Feature->TilePreviewVisible());
}

// The active grid depends on State, but ActiveMap gives map 0 in all four states although no map
// was selected. Pointers are compared, so the coordinator must hand out the project's own objects
// and not copies.
TEST_F(FeatureFixture, ActiveGridFollowsTheWorkspace)
{
    Project().AddMap("M", TCharacterMapKind::cmkMap, 5, 5);
    Project().AddTileSet("S").AddTile("T", 1, 1, {});
    const struct {
        TEditorWorkspaceState State;
        const TCharacterCellGrid* Grid;
    } cases[] = {
        {ewsGraphics, nullptr},
        {ewsWorldMap, nullptr},
        {ewsMap, &Project().GetMap(0)},
        {ewsTile, &Project().GetTileSet(0).GetTile(0)},
    };
    for (const auto& c : cases) {
        State = c.State;
        EXPECT_EQ(Feature->ActiveGrid(), c.Grid) << static_cast<int>(c.State);
        EXPECT_EQ(Feature->ActiveMap(), &Project().GetMap(0));
    }
}

// A step past one end lands on the opposite end, however far it would have gone: with five tiles,
// 4 + 3 gives 0 and not 7 mod 5 = 2, and 0 - 1 gives 4. Steps that stay inside are plain
// additions. A delta of 0 returns false and keeps the tile.
TEST_F(FeatureFixture, TileShortcutsStepWithOneWrapAround)
{
    TTileSet& set = Project().AddTileSet("S");
    for (int i = 0; i < 5; ++i) set.AddTile("T", 1, 1, {});
    const struct {
        int Start;
        int Delta;
        bool Result;
        int Expected;
    } cases[] = {
        {0, -1, true, 4}, {4, 3, true, 0}, {2, 1, true, 3}, {3, -2, true, 1}, {2, 0, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Start << " by " << c.Delta);
        Stamp.ConfigureTile(0, c.Start);
        // Reset so that the tool chosen in the row before cannot satisfy the check below.
        SelectedTool = -1;
        EXPECT_EQ(Feature->ChangeSelectedTile(c.Delta), c.Result);
        EXPECT_EQ(Stamp.SelectedTileIndex(), c.Expected);
        if (c.Result) {
            EXPECT_EQ(Stamp.SourceKind(), TStampSourceKind::sskTile);
            EXPECT_EQ(PreviewTile, c.Expected);
            EXPECT_EQ(SelectedTool, static_cast<int>(TDrawTool::dtCharacterCell));
        }
    }
    // A set without tiles has no index to land on, so the step is refused.
    Project().AddTileSet("empty");
    Stamp.ConfigureTile(1, 0);
    EXPECT_FALSE(Feature->ChangeSelectedTile(1));
}

TEST_F(FeatureFixture, BrokenOffPaintGestureCommitsWhatItPainted)
{
    Feature->ToggleMapEditor();
    // Entering the editor created the defaults and set the flag; it is cleared so that a later
    // change must come from painting.
    Session.SetModified(false);
    const int captions = Captions;

    // Nothing painted: breaking off changes nothing.
    Feature->BeginPaintGesture();
    Feature->CancelPaintGesture();
    EXPECT_FALSE(Session.Modified());

    for (const char* how : {"cancel", "reset"}) {
        SCOPED_TRACE(how);
        Session.SetModified(false);
        Feature->BeginPaintGesture();
        // The undo step is requested before the cell is written, because it has to hold the old
        // cell.
        Feature->CellCommands().EnsurePaintUndo();
        Feature->CellCommands().EnsurePaintUndo();
        Project().GetMap(0).SetCell(1, 1, test::Cell(0, 3));
        ASSERT_TRUE(Feature->PaintChangePending());
        // The conversion to std::string makes this compare the text; two character pointers would
        // compare addresses.
        std::string(how) == "cancel" ? Feature->CancelPaintGesture() : Feature->ResetEditingState();
        EXPECT_TRUE(Session.Modified());
        EXPECT_FALSE(Feature->PaintChangePending());
    }
    EXPECT_GT(Captions, captions);
}

TEST_F(FeatureFixture, TileSetListPopupEntersTheTileEditorOnlyWhenASetIsOpened)
{
    // False goes first, because State carries over to the next round and an opened set would leave
    // the tile editor active.
    for (bool opened : {false, true}) {
        PopupOpens = opened;
        Feature->ShowTileSetList(TIconButtonId::ibTileEditor);
        EXPECT_TRUE(Feature->TilePreviewVisible());
        EXPECT_EQ(State, opened ? ewsTile : ewsGraphics);
    }
    // The list itself made the default tile, so a project never shows an empty preview.
    EXPECT_EQ(Project().TileSetCount(), 1);
    // Opening a set while the tile editor is already active does not leave it.
    Feature->ShowTileSetList(TIconButtonId::ibTileEditor);
    EXPECT_EQ(State, ewsTile);
}

TEST_F(FeatureFixture, ChoosingATileInTheMapEditorMakesItTheStamp)
{
    Feature->ToggleMapEditor();
    Project().GetTileSet(0).AddTile("second", 1, 1, {});
    // Placed away from the origin, so that the move to (0, 0) below can be seen.
    Maps.SetCursor({7, 7}, true);
    // The handler takes no arguments and asks the window for its selection, so the click is set up
    // before the call.
    PreviewSet = 0;
    PreviewTile = 1;
    Feature->TilePreviewSelectionChanged();
    EXPECT_EQ(Stamp.SelectedTileIndex(), 1);
    EXPECT_EQ(Stamp.SourceKind(), TStampSourceKind::sskTile);
    EXPECT_EQ(Maps.Cursor(), (TPoint{0, 0}));
    EXPECT_TRUE(Maps.CursorValid());
    EXPECT_EQ(SelectedTool, static_cast<int>(TDrawTool::dtCharacterCell));
}

TEST_F(FeatureFixture, WindowSettingsAreClamped)
{
    // The scale is kept between 1 and 4: 9 is stored as 4, 0 as 1, and 3 stays.
    const struct {
        int Given;
        int Stored;
    } scales[] = {{9, 4}, {0, 1}, {3, 3}};
    for (const auto& c : scales) {
        Feature->SetTilePreviewScale(c.Given);
        EXPECT_EQ(Feature->TilePreviewScale(), c.Stored);
    }
    // Closing keeps the zoom the user chose for the next time the window opens.
    Feature->ShowTilePreview();
    // Changed in the window alone; the coordinator picks the value up when the preview closes.
    PreviewScale = 1;
    Feature->TilePreviewClose();
    EXPECT_EQ(Feature->TilePreviewScale(), 1);
    // A different value in the closed window, so the 1 read after reopening must have been put
    // there by the coordinator.
    PreviewScale = 4;
    Feature->ShowTilePreview();
    EXPECT_EQ(PreviewScale, 1);
}

// Without maps the selection is -1. With two maps the last index is 1, so a request for 7 ends as
// 1, both in the coordinator and in the list window after the refresh.
TEST_F(FeatureFixture, MapListSelectionIsClampedToTheMaps)
{
    Feature->ShowMapList();
    EXPECT_EQ(Feature->SelectedMapIndex(), -1);
    Project().AddMap("A", TCharacterMapKind::cmkMap, 2, 2);
    Project().AddMap("B", TCharacterMapKind::cmkMap, 2, 2);
    Feature->SetSelectedMapIndex(7);
    Feature->RefreshMapList();
    EXPECT_EQ(Feature->SelectedMapIndex(), 1);
    EXPECT_EQ(ListedMap, 1);
}

// The -1 is the undock record. Closing docks the window to the right edge, just as wdaRight does,
// while wdaNone moves nothing and saves no settings.
TEST_F(FeatureFixture, DockActionsGoToTheirEdges)
{
    const struct {
        TWorkspaceDockAction Action;
        std::vector<int> Docked;
    } cases[] = {
        {TWorkspaceDockAction::wdaNone, {}},
        {TWorkspaceDockAction::wdaFloat, {-1}},
        {TWorkspaceDockAction::wdaLeft, {static_cast<int>(TDockEdge::deLeft)}},
        {TWorkspaceDockAction::wdaTop, {static_cast<int>(TDockEdge::deTop)}},
        {TWorkspaceDockAction::wdaBottom, {static_cast<int>(TDockEdge::deBottom)}},
        {TWorkspaceDockAction::wdaRight, {static_cast<int>(TDockEdge::deRight)}},
        {TWorkspaceDockAction::wdaClose, {static_cast<int>(TDockEdge::deRight)}},
    };
    for (const auto& c : cases) {
        Docked.clear();
        SettingsSaves = 0;
        Feature->ExecuteTilePreviewDockAction(c.Action);
        EXPECT_EQ(Docked, c.Docked) << static_cast<int>(c.Action);
        EXPECT_EQ(SettingsSaves, c.Docked.empty() ? 0 : 1);
    }
}

} // namespace
} // namespace orvik::tile_map_feature_coordinator_tests
