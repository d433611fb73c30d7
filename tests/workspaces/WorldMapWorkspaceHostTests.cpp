/*
 * Runs the world map host against a real session, controller and screen coordinator, with the
 * window replaced by small callbacks that write what they are asked into Log. Mouse presses, keys
 * and clipboard commands go in at the host, and results are read from the map, the log and the
 * number of undo steps. No clock runs: a test calls ClickTimerFired itself where the double click
 * time would have passed. The last two tests leave the host aside and check the renderer's cell
 * arithmetic and the pixels it draws.
 */
#include "workspaces/WorldMapWorkspaceHost.h"

#include "canvas/Canvas.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"
#include "model/files/ProjectFileLimits.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/WorldMapWorkspaceRenderer.h"
#include "support/KeyActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvik::world_map_workspace_host_tests {
namespace {

using enum TWorldMapPointerButton;

// Screens 1 and 2 share the picture's size, screen 3 is wider; a 3 x 2 map of 100 x 50 cells below
// the header holds screen 1 at (0,0) and the wide screen 3 at (2,1) -- placed past the checks.
class WorldMapHostFixture : public testing::Test {
protected:
    // The coordinator and the host get plain pointers to the fixture's members, so the coordinator
    // is built before the host that uses it. Tool, State and DoubleClickTime are read through
    // callbacks at the time of the call, so a test changes them by plain assignment.
    void SetUp() override
    {
        Session.BindLiveDocument();
        Context().ResetDefaultBoundScreen("Ekran 1");
        Project().AddScreen("Ekran 2", 160, 192);
        Project().AddScreen("Szeroki", 320, 192);
        Map = &Project().AddMap("Las", 3, 2);
        Map->SetScreenId(0, 0, 1);
        WorldMaps.SetSelectedMapId(Map->Id());
        WorldMaps.SetSelectedScreenId(2);
        TScreenFeatureDialogPort dialogs;
        // The coordinator's errors get their own prefix, which lets a test tell them from errors
        // the host shows itself.
        dialogs.ShowError = [this](const std::string& AText) { Log.push_back("feature error " + AText); };
        Feature = std::make_unique<TScreenFeatureCoordinator>(
            TScreenFeatureParts{&Session, &Screens, &WorldMaps, [this] { return State; }}, TScreenFeatureCallbacks{},
            TScreenFeatureUiPort{}, dialogs, TScreenFeatureWindowPort{});
        TWorldMapWorkspaceUiPort ui;
        ui.QueryCellSize = [](int& AWidth, int& AHeight) {
            AWidth = 100;
            AHeight = 50;
        };
        ui.QueryTool = [this] { return Tool; };
        ui.LeaveEditor = [this](std::uint32_t AId, bool, bool) { Log.push_back("open " + std::to_string(AId)); };
        // These two work on the session's real undo list, so UndoCount shows what is left after a
        // refused edit is rolled back.
        ui.PushUndo = [this] { Session.PushUndoStep("Mapa swiata"); };
        ui.RollBackUndo = [this] { Session.RollBackUndoStep(); };
        ui.ShowError = [this](const std::string& AText) { Log.push_back("error " + AText); };
        ui.ShowInformation = [this](const std::string& AText) { Log.push_back("info " + AText); };
        ui.QueryDoubleClickTime = [this] { return DoubleClickTime; };
        // The timer is logged and not started.
        ui.StartClickTimer = [this](int AMs) { Log.push_back("timer " + std::to_string(AMs)); };
        Host = std::make_unique<TWorldMapWorkspaceHost>(&Session, Feature.get(), &WorldMaps, [this] { return State; },
                                                        ui);
    }
    TActiveScreenContext& Context() { return Session.ActiveScreenContext(); }
    TScreenWorldProject& Project() { return Context().Project(); }
    int UndoCount() const { return Session.UndoManager().Count(); }
    // The middle of a cell on the canvas.
    static int X(int ACell) { return ACell * 100 + 50; }
    // Row 1 lies at the header height plus 50 + 25.
    static int Y(int ACell) { return WorldMapHeaderHeight + ACell * 50 + 25; }

    // Members are destroyed in reverse order: the host goes before the coordinator, and both
    // before the session and controllers they point to.
    TEditorSession Session{160, 192};
    TScreenWorkspaceController Screens;
    TWorldMapWorkspaceController WorldMaps;
    std::unique_ptr<TScreenFeatureCoordinator> Feature;
    std::unique_ptr<TWorldMapWorkspaceHost> Host;
    TWorldMap* Map = nullptr;
    TEditorWorkspaceState State = TEditorWorkspaceState::ewsWorldMap;
    TDrawTool Tool = TDrawTool::dtPoint;
    int DoubleClickTime = 400;
    std::vector<std::string> Log;
};

TEST_F(WorldMapHostFixture, AClickPlacesAfterTheDoubleClickTimeAndADoubleClickOpens)
{
    // Cell (0,0) already holds screen 1 and screen 2 is selected, so the placement has to wait:
    // this press might be the first half of a double click that opens screen 1.
    Host->MouseDown(wmpbLeft, {true, false}, X(0), Y(0));
    EXPECT_EQ(Log, (std::vector<std::string>{"timer 400"}));
    EXPECT_EQ(Map->GetScreenId(0, 0), 1u) << "not before the timer";
    Host->ClickTimerFired();
    EXPECT_EQ(Map->GetScreenId(0, 0), 2u);
    EXPECT_EQ(UndoCount(), 1);

    // The interval is read again at each start; the second press of a double click opens.
    Map->SetScreenId(0, 0, 1);
    DoubleClickTime = 250;
    Log.clear();
    Host->MouseDown(wmpbLeft, {true, false}, X(0), Y(0));
    // The second flag marks the second press. It drops the waiting placement, so the timer that
    // fires late below changes nothing and the count stays at the one step of the first click.
    Host->MouseDown(wmpbLeft, {true, true}, X(0), Y(0));
    EXPECT_EQ(Log, (std::vector<std::string>{"timer 250", "open 1"}));
    Host->ClickTimerFired();
    EXPECT_EQ(Map->GetScreenId(0, 0), 1u);
    EXPECT_EQ(UndoCount(), 1);
}

// A double click on a character screen that has no layout opens it only when the project file can
// hold the layout it then gains; refused, the world map stays shown.
TEST_F(WorldMapHostFixture, ADoubleClickOnAScreenThatGainsALayoutPastTheLimitLeavesTheMapShown)
{
    // Screen 2 now has a character mode but no layout, so opening it would add 40 x 24 = 960 cells
    // to the project file.
    Project().FindScreenById(2)->SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    Map->SetScreenId(1, 0, 2);
    // Layouts of other screens up to one cell short of the 40 x 24 the screen gains.
    const TCharacterMap full(1, "Uklad", TCharacterMapKind::cmkAtariScreen, 1024, 1024, TCharacterCellRef::Background());
    // The fifteen layouts hold 15,728,640 cells, the next one 1,047,552 and the last 65, together
    // 16,776,257.
    for (int i = 0; i < 15; ++i) Project().AddScreen("Uklad", 1, 1).SetCharacterLayout(&full);
    const TCharacterMap most(1, "Uklad", TCharacterMapKind::cmkAtariScreen, 1024, 1023, TCharacterCellRef::Background());
    Project().AddScreen("Uklad", 1, 1).SetCharacterLayout(&most);
    const TCharacterMap last(1, "Uklad", TCharacterMapKind::cmkAtariScreen, 1024 - 40 * 24 + 1, 1,
                             TCharacterCellRef::Background());
    Project().AddScreen("Uklad", 1, 1).SetCharacterLayout(&last);
    // Leaves room for 959 cells, one fewer than needed. The exact figure is asserted so that a
    // changed limit shows up here and not as a puzzling failure further down.
    ASSERT_EQ(MeasureProjectFile(Session).LayoutCells, ProjectMaxLayoutCells - 40 * 24 + 1);

    // The first click on the screen already chosen places nothing.
    Host->MouseDown(wmpbLeft, {true, false}, X(1), Y(0));
    Host->MouseDown(wmpbLeft, {true, true}, X(1), Y(0));
    // A single entry means that no timer was started and no screen opened. The text is compared by
    // its beginning, as rfind with position 0 matches nowhere else.
    ASSERT_EQ(Log.size(), 1u);
    EXPECT_EQ(Log[0].rfind("feature error Krok \"Otwarcie ekranu\"", 0), 0u) << Log[0];

    // With room for the layout it opens.
    Project().DeleteScreenById(Project().GetScreen(Project().ScreenCount() - 1).Id());
    Log.clear();
    Host->MouseDown(wmpbLeft, {true, false}, X(1), Y(0));
    Host->MouseDown(wmpbLeft, {true, true}, X(1), Y(0));
    EXPECT_EQ(Log, (std::vector<std::string>{"open 2"}));
}

TEST_F(WorldMapHostFixture, APendingPlacementAfterLeavingIsDropped)
{
    Host->MouseDown(wmpbLeft, {true, false}, X(0), Y(0));
    // The workspace changes between the click and the timer. The placement is then thrown away
    // without touching the map or the undo list.
    State = TEditorWorkspaceState::ewsGraphics;
    Host->ClickTimerFired();
    EXPECT_EQ(Map->GetScreenId(0, 0), 1u);
    EXPECT_FALSE(WorldMaps.HasPendingPlacement());
    EXPECT_EQ(UndoCount(), 0);
}

// The same refusal is reached by mouse, fill and keyboard. An edit may have pushed its undo step
// before the model refuses, so the host has to take that step back as well as show the message.
TEST_F(WorldMapHostFixture, RefusedEditsShowTheMessageAndLeaveNoUndoStep)
{
    // Screen 3 has another output size than screen 1 on the map.
    WorldMaps.SetSelectedScreenId(3);
    struct TCase {
        const char* Name;
        std::function<void()> Run;
    };
    const TCase cases[] = {
        {"click", [&] { Host->MouseDown(wmpbLeft, {true, false}, X(1), Y(0)); }},
        {"fill",
         [&] {
             // The fill tool stays set for the key case that follows.
             Tool = TDrawTool::dtFill;
             Host->MouseDown(wmpbLeft, {true, false}, X(1), Y(1));
         }},
        {"key",
         [&] {
             WorldMaps.SetCursor({2, 0}, true);
             Host->KeyAction(test::KeyCommand(TEditorKeyCommand::ekcDrawAtCursor));
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Log.clear();
        c.Run();
        // The prefix at position 0 shows that the host reported the error, as the coordinator's
        // messages begin with another word.
        EXPECT_EQ(Log.back().rfind("error ", 0), 0u);
        EXPECT_EQ(UndoCount(), 0);
        // Rolling the step back replaces the project, so the map is looked up again.
        const TWorldMap* map = Feature->ActiveWorldMap();
        // Stops the test here on null, because the map is read in the next statement.
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(std::vector<std::uint32_t>(map->ScreenIds().begin(), map->ScreenIds().end()),
                  (std::vector<std::uint32_t>{1, 0, 0, 0, 0, 0}));
    }
}

TEST_F(WorldMapHostFixture, KeysAndItsOwnClipboard)
{
    // Pasting with nothing copied gives a message and no undo step.
    Host->ExecuteClipboardCommand(TWorkspaceEditCommand::wecPaste);
    EXPECT_EQ(Log, (std::vector<std::string>{"info Schowek mapy swiata jest pusty."}));
    EXPECT_EQ(UndoCount(), 0);

    WorldMaps.SetSelection({0, 0, 1, 1});
    Host->ExecuteClipboardCommand(TWorkspaceEditCommand::wecCopy);
    // The test sets no cursor, so the paste goes to the corner of this selection and puts screen 1
    // at (1,1).
    WorldMaps.SetSelection({1, 1, 2, 2});
    Host->ExecuteClipboardCommand(TWorkspaceEditCommand::wecPaste);
    EXPECT_EQ(Map->GetScreenId(1, 1), 1u);

    // Delete with a selection clears only its cells.
    Map->SetScreenId(2, 1, 2);
    WorldMaps.SetSelection({1, 1, 2, 2});
    EXPECT_TRUE(Host->KeyAction(test::KeyCommand(TEditorKeyCommand::ekcDeleteAtCursor)));
    EXPECT_EQ(std::vector<std::uint32_t>(Map->ScreenIds().begin(), Map->ScreenIds().end()),
              (std::vector<std::uint32_t>{1, 0, 0, 0, 0, 2}));
    // One step is for the paste and one for the delete. Copying makes none, nor does writing to
    // the map directly.
    EXPECT_EQ(UndoCount(), 2);
    // False means that the host did not handle the key.
    EXPECT_FALSE(Host->KeyAction(test::KeyCommand(TEditorKeyCommand::ekcSelectTool)));
}

// The range is the clip rectangle divided by the cell size once the header is taken off, with the
// end rounded up and both ends held to the map where the clip passes them on that side.
TEST(WorldMapWorkspaceRenderer, VisibleCellsAndTheCellsOfOneScreen)
{
    TScreenWorldProject project;
    TWorldMap& map = project.AddMap("M", 4, 3);
    map.SetScreenId(1, 0, 7);
    map.SetScreenId(3, 2, 7);
    struct TCase {
        TRect Clip;
        TRect Range;
    };
    // In the third row the bottom 77 less the header 28 is 49, still inside the first row. In the
    // last the start is (1000 / 100, 472 / 50) = (10, 9) while the end stays at (4,3), so a loop
    // from start to end does not run at all.
    const TCase cases[] = {
        {{0, 0, 400, 178}, {0, 0, 4, 3}},
        {{150, 28, 151, 29}, {1, 0, 2, 1}},
        {{-50, -100, 99, 77}, {0, 0, 1, 1}}, // above the header and left of the map
        {{1000, 500, 1200, 600}, {10, 9, 4, 3}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Clip.Left);
        EXPECT_EQ(WorldMapVisibleCellRange(&map, c.Clip, 100, 50, 28), c.Range);
    }
    // A cell width of 0 gives an empty range, with no division by it.
    EXPECT_EQ(WorldMapVisibleCellRange(&map, {0, 0, 10, 10}, 0, 50, 28), TRect{});
    // Screen 7 is at (1,0) and (3,2), and the second cell starts at 3 * 100 and 28 + 2 * 50. A
    // range that ends before column 3 leaves it out. Id 0 finds nothing, although ten cells of the
    // map are empty.
    EXPECT_EQ(CollectWorldMapScreenRects(&map, 7, {0, 0, 4, 3}, 100, 50, 28),
              (TWorldMapCanvasRects{{100, 28, 200, 78}, {300, 128, 400, 178}}));
    EXPECT_EQ(CollectWorldMapScreenRects(&map, 7, {0, 0, 3, 3}, 100, 50, 28).size(), 1u);
    EXPECT_TRUE(CollectWorldMapScreenRects(&map, 0, {0, 0, 4, 3}, 100, 50, 28).empty());
}

// Draws one row of four cells: a normal screen, an id without a screen, a screen of another size
// and an empty cell. The first one sets the size that the third is measured against.
TEST(WorldMapWorkspaceRenderer, MissingScreensAreCrossedAndOtherSizesMarked)
{
    TScreenWorldProject project;
    const std::uint32_t small = project.AddScreen("A", 160, 192).Id();
    const std::uint32_t wide = project.AddScreen("B", 320, 192).Id();
    TWorldMap& map = project.AddMap("M", 4, 1);
    map.SetScreenId(0, 0, small);
    map.SetScreenId(1, 0, 77); // deleted
    map.SetScreenId(2, 0, wide);
    // One plain blue picture serves as the thumbnail for any id, so a pixel of another colour must
    // come from the marks drawn around or over it.
    const TRgbImage thumbnail(8, 8, ColorToRgbPixel(RGBToColor(0, 0, 200)));
    TWorldMapPaintContext context;
    context.Project = &project;
    context.Map = &map;
    context.CellWidth = 100;
    context.CellHeight = 50;
    context.HeaderHeight = 28;
    context.ButtonFace = RGBToColor(192, 192, 192);
    context.Window = RGBToColor(255, 255, 255);
    context.ButtonShadow = RGBToColor(128, 128, 128);
    context.Thumbnail = [&](std::uint32_t, bool) { return &thumbnail; };
    // Four cells of 100 across, and the header of 28 plus one row of 50 down.
    TRgbImage target(400, 78);
    TRgbCanvasSurface surface(target);
    TCanvas canvas(surface);
    DrawWorldMapWorkspace(canvas, context);
    const TColor amber = RGBToColor(255, 192, 0);
    EXPECT_EQ(target.ColorAt(50, 53), RGBToColor(0, 0, 200)) << "the first screen is the reference";
    EXPECT_EQ(target.ColorAt(190, 33), RGBToColor(92, 18, 18));
    EXPECT_EQ(target.ColorAt(150, 53), RGBToColor(255, 96, 96)) << "the cross through the middle";
    EXPECT_EQ(target.ColorAt(202, 60), amber) << "the frame";
    EXPECT_EQ(target.ColorAt(207, 34), amber) << "the badge";
    // The middle of the wide screen's cell still shows its thumbnail, as the frame and the badge
    // cover just its border and corner.
    EXPECT_EQ(target.ColorAt(250, 53), RGBToColor(0, 0, 200));
    // The empty cell's checkerboard starts in the window colour at its corner.
    EXPECT_EQ(target.ColorAt(302, 30), RGBToColor(255, 255, 255));
    EXPECT_EQ(target.ColorAt(302 + 6, 30), RGBToColor(192, 192, 192));
}

} // namespace
} // namespace orvik::world_map_workspace_host_tests
