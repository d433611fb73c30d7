/*
 * Exercises the viewport coordinator against a fake scroll box, with real session and workspace
 * controllers and a set of lambdas in place of the form. The fixture's zoom fields are shared with
 * the coordinator by pointer, so tests change them directly and read the results back. Most
 * fixture tests first lay out the canvas through UpdateCanvasSize, because scrolling, panning and
 * centring work on the ranges and content size it sets. Two free functions, CanvasPaintBoxSize and
 * ComputeCanvasStripLayout, are tested on plain numbers without a fixture. Expected positions are
 * written out as sums of margins, strips and cell sizes.
 */
#include "mainwindow/coordinators/MainViewportCoordinator.h"

#include "canvas/GraphicsWorkspaceHost.h"
#include "canvas/MainCanvasController.h"
#include "dli_pmg/DliWorkspaceController.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/FakeCanvasView.h"
#include "model/AtariPalette.h"
#include "model/CanvasGuides.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"
#include "model/ThrowsMessage.h"
#include "model/TileGraphics.h"
#include "platform/Errors.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/TileWorkspaceController.h"
#include "workspaces/WorldMapWorkspaceController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvik::main_viewport_coordinator_tests {
namespace {

using enum TEditorWorkspaceState;
using enum TMainCanvasStrip;
using test::TFakeCanvasView;

// The largest signed 32-bit value, which is where a side too long for a point coordinate has to
// stop.
constexpr std::int32_t MaxInt = 2147483647;

// Holds what the latest PlaceStrip call passed for one strip, so a test can compare it with the
// coordinator's own answer from StripBounds.
struct TPlacedStrip {
    bool Visible = false;
    TRect Rect;
};

// A bound 160 x 192 session in the wide four-colour mode (pixels twice as wide as high) on a
// 400 x 300 scroll box, with an eight-step zoom combo; the form's side is played by ports.
class ViewportFixture : public testing::Test {
protected:
    // The session needs its live document and a bound screen before a coordinator is built on it.
    // Coordinator stays null until Make has returned, which the zoom lambda below has to allow
    // for.
    ViewportFixture()
    {
        (void)Session.BindLiveDocument();
        Session.ActiveScreenContext().ResetDefaultBoundScreen("A");
        // The DLI bars come on by default; the tests that want them say so.
        Dli.SetOverlayVisible(false);
        Dli.SetTimingBarVisible(false);
        Coordinator = Make(Session);
    }

    // Builds a coordinator on the given session, with every other collaborator, the zoom fields,
    // the view and the port state taken from the fixture. A second coordinator made this way
    // therefore differs from the first in its session alone.
    std::unique_ptr<TMainViewportCoordinator> Make(TEditorSession& ASession)
    {
        TMainViewportUiPort ui;
        ui.UpdateStatus = [this] { Log.push_back("status"); };
        ui.ClearActiveControl = [this] { Log.push_back("clear active control"); };
        ui.ZoomItemCount = [] { return 8; };
        ui.ZoomItemIndex = [this] { return ComboIndex; };
        // Calls back into the coordinator while the coordinator is still setting the index. This
        // re-entry shows whether a change made by the program is mistaken for one made by the
        // user. The null check covers calls that come before the fixture's own coordinator is
        // assigned.
        ui.SetZoomItemIndex = [this](int AIndex) {
            ComboIndex = AIndex;
            ++ComboSets;
            // A combo that announces every change, as Qt's does.
            if (Coordinator) Coordinator->ZoomControlChanged();
        };
        // Keeps one entry per strip, so a later placement replaces an earlier one and the map size
        // tells how many different strips were placed.
        ui.PlaceStrip = [this](TMainCanvasStrip AStrip, bool AVisible, const TRect& ARect) {
            Strips[AStrip] = {AVisible, ARect};
        };
        ui.QueryDrawTool = [this] { return Tool; };
        ui.ActiveTile = [this] { return ActiveTile; };
        ui.ActiveMap = [this] { return ActiveMap; };
        ui.ActiveWorldMap = [this] { return ActiveWorldMap; };
        ui.WorldMapReferenceScreen = [this] { return ReferenceScreen; };
        // With StampCells empty the stamp is the one cell asked for: cell (3, 2) gives 3, 2, 4, 3,
        // with right and bottom exclusive. A filled StampCells is returned whatever the cell,
        // which lets a test put the stamp far from the cursor.
        ui.StampCursorCellRect = [this](TPoint ACell) {
            return StampCells.IsEmpty() ? TRect{ACell.X, ACell.Y, ACell.X + 1, ACell.Y + 1} : StampCells;
        };
        // These are addresses of fixture members, so the coordinator writes its zoom straight into
        // the fields the tests check, and the fixture has to outlive it.
        TMainViewportZoomState zoom{&Zoom, &ImageZoom, &TileZoom, &MapZoom, &WorldMapZoom};
        TMainViewportLayoutState layout;
        // Only the colour register bar gets a field here; the remaining layout state keeps its
        // defaults.
        layout.ColorRegisterBarVisible = &ColorBar;
        auto coordinator = std::make_unique<TMainViewportCoordinator>(&ASession, &Palette, &Workspace, &Canvas, &Tiles,
                                                                       &Maps, &WorldMaps, &Dli, zoom, layout, ui);
        coordinator->AttachCanvasView(&View);
        coordinator->AttachGraphicsWorkspace(&Host);
        return coordinator;
    }

    // Changes the workspace and then updates the canvas. The tests rely on this pair alone to
    // bring back the workspace's own zoom, with no separate restore call.
    void Enter(TEditorWorkspaceState AState)
    {
        Workspace.TransitionTo(AState);
        Coordinator->UpdateCanvasSize(false);
    }

    TEditorSession Session{160, 192};
    TAtariPalette Palette;
    TWorkspaceStateController Workspace;
    TMainCanvasController Canvas;
    TTileWorkspaceController Tiles;
    TMapWorkspaceController Maps;
    TWorldMapWorkspaceController WorldMaps;
    TDliWorkspaceController Dli;
    // Declared ahead of Host, whose initialiser takes its address.
    TFakeCanvasView View;
    TGraphicsWorkspaceHost Host{&Session, &Canvas, {}, {}, &View};
    // The zoom in force, while the four fields after it keep the value remembered for each kind of
    // workspace. All start at 4, which the combo shows as index 2.
    std::int32_t Zoom = 4;
    std::int32_t ImageZoom = 4;
    std::int32_t TileZoom = 4;
    std::int32_t MapZoom = 4;
    std::int32_t WorldMapZoom = 4;
    bool ColorBar = false;
    int ComboIndex = 2;
    // Counts calls to SetZoomItemIndex, including those that set the index already shown, so
    // needless sets can be detected.
    int ComboSets = 0;
    TDrawTool Tool = TDrawTool::dtPoint;
    const TMapTileDefinition* ActiveTile = nullptr;
    const TCharacterMap* ActiveMap = nullptr;
    const TWorldMap* ActiveWorldMap = nullptr;
    const TScreenDocument* ReferenceScreen = nullptr;
    TRect StampCells;
    std::map<TMainCanvasStrip, TPlacedStrip> Strips;
    std::vector<std::string> Log;
    // Declared last so that it is destroyed first, while the session, controllers and zoom fields
    // it points to still exist.
    std::unique_ptr<TMainViewportCoordinator> Coordinator;
};

// Each step enters a workspace, may pick a zoom there, and then expects both the factor and the
// combo index. Later steps return to earlier workspaces to show that picks made elsewhere did not
// disturb them.
TEST_F(ViewportFixture, EachWorkspaceComesBackToItsOwnZoomAndTheLayoutSharesTheImageZoom)
{
    struct TStep {
        TEditorWorkspaceState State;
        int SetIndex; // -1: only enter the workspace
        std::int32_t Zoom;
        int Combo;
    };
    // Graphics goes to index 3, factor 8; the tile view still opens at 4 and is then set to 1. The
    // layout opens at 8 because it reads the image zoom, not a field of its own. The map is set to
    // 24 and the world map stays at 4, before the tile view, map and graphics return at 1, 24 and
    // 8.
    const TStep steps[] = {
        {ewsGraphics, 3, 8, 3},     {ewsTile, -1, 4, 2},    {ewsTile, 0, 1, 0},        {ewsScreenLayout, -1, 8, 3},
        {ewsMap, 6, 24, 6},         {ewsWorldMap, -1, 4, 2}, {ewsTile, -1, 1, 0},       {ewsMap, -1, 24, 6},
        {ewsGraphics, -1, 8, 3},
    };
    for (const TStep& step : steps) {
        Enter(step.State);
        if (step.SetIndex >= 0) Coordinator->SetZoomByIndex(step.SetIndex, true);
        EXPECT_EQ(Zoom, step.Zoom) << static_cast<int>(step.State);
        EXPECT_EQ(ComboIndex, step.Combo) << static_cast<int>(step.State);
    }
    // The remembered fields are checked as well as the zoom in force, since a right value on
    // screen could still have been stored under the wrong workspace.
    EXPECT_EQ(ImageZoom, 8);
    EXPECT_EQ(TileZoom, 1);
    EXPECT_EQ(MapZoom, 24);
    EXPECT_EQ(WorldMapZoom, 4);
}

// Restoring raises a stored factor below one to 1 but otherwise keeps it as it is, even when the
// combo has no entry for it.
TEST_F(ViewportFixture, ARestoredZoomIsAtLeastOneAndAnUnlistedFactorShowsIndexFive)
{
    struct TCase {
        std::int32_t Stored;
        std::int32_t Zoom;
        int Combo;
    };
    // 0 and -3 both become 1 at index 0, and the listed factors 12, 16 and 32 find their indices
    // 4, 5 and 7. Factor 3 is not listed: the zoom remains 3 while the combo shows index 5, the
    // same index as for 16.
    for (const TCase& c : {TCase{0, 1, 0}, TCase{-3, 1, 0}, TCase{16, 16, 5}, TCase{3, 3, 5}, TCase{32, 32, 7},
                           TCase{12, 12, 4}}) {
        ImageZoom = c.Stored;
        Coordinator->RestoreWorkspaceZoom();
        EXPECT_EQ(Zoom, c.Zoom) << c.Stored;
        EXPECT_EQ(ComboIndex, c.Combo) << c.Stored;
    }
    // An index that is already shown is not set again.
    const int sets = ComboSets;
    // The last case left factor 12 at index 4, so restoring it again finds the combo already right
    // and the counter must not move.
    Coordinator->RestoreWorkspaceZoom();
    EXPECT_EQ(ComboSets, sets);
}

// SetZoomByIndex moves the combo, and the fake combo answers with ZoomControlChanged. Exactly one
// status entry shows that this echo was not handled as a second zoom change.
TEST_F(ViewportFixture, TheZoomComboSetByTheProgramIsNoUserChange)
{
    Coordinator->SetZoomByIndex(5, false);
    EXPECT_EQ(Zoom, 16);
    EXPECT_EQ(Log, (std::vector<std::string>{"status"}));

    // The user's own pick goes through.
    ComboIndex = 1;
    Log.clear();
    // The index was written to the field directly, not through the port, so this call plays the
    // event that a user's pick would raise. Index 1 stands for factor 2, which must also reach the
    // remembered image zoom.
    Coordinator->ZoomControlChanged();
    EXPECT_EQ(Zoom, 2);
    EXPECT_EQ(ImageZoom, 2);
    EXPECT_EQ(Log, (std::vector<std::string>{"status"}));
}

// The wheel moves the combo index, not the factor itself, and both ends of the eight entries act
// as stops.
TEST_F(ViewportFixture, TheWheelStepsTheZoomByWholeNotchesWithinTheCombo)
{
    Coordinator->UpdateCanvasSize(false);
    // Built through the view because ZoomAtMouse takes screen coordinates; the point lies well
    // within the 400 x 300 box.
    const TPoint inside = View.ClientToScreen({150, 120});
    struct TCase {
        int StartIndex;
        std::int32_t Delta;
        TPoint Mouse;
        int EndIndex;
    };
    // A delta of 60, half a notch of 120, still moves one entry, and 360 moves three, from 2 to 5.
    // From 2 a delta of -360 would reach -1 and stops at 0, while 7 cannot go higher. The last two
    // mice lie just outside the box, at x 400 and x -1, where the wheel does nothing.
    const TCase cases[] = {
        {2, 60, inside, 3},    {2, -60, inside, 1},  {2, 360, inside, 5},
        {2, -360, inside, 0},  {7, 120, inside, 7},  {0, -120, inside, 0},
        {2, 0, inside, 2},     {2, 120, View.ClientToScreen({400, 10}), 2},
        {2, 120, View.ClientToScreen({-1, 10}), 2},
    };
    for (const TCase& c : cases) {
        Coordinator->SetZoomByIndex(c.StartIndex, false);
        // Setting the start index leaves a status entry of its own, so the records are emptied
        // afterwards and hold only what the wheel caused.
        Log.clear();
        View.WholeRepaints = 0;
        View.RedrawChanges.clear();
        Coordinator->ZoomAtMouse(c.Delta, c.Mouse);
        EXPECT_EQ(ComboIndex, c.EndIndex) << c.StartIndex << " " << c.Delta;
        const bool zoomed = c.EndIndex != c.StartIndex;
        // An unchanged index redraws nothing.
        EXPECT_EQ(View.WholeRepaints > 0, zoomed) << c.StartIndex << " " << c.Delta;
        // Redrawing must be switched off once and on again once around a zoom, which hides the
        // steps between the new size and the new scroll position. With no zoom it must not be
        // touched at all.
        const std::vector<bool> suspended{false, true};
        EXPECT_EQ(View.RedrawChanges, zoomed ? suspended : std::vector<bool>());
        EXPECT_EQ(Log.empty(), !zoomed);
    }
}

// Checks that the picture point under the mouse stays put while the zoom changes. The steps build
// on each other: indices 2, 3, 5, 4 give factors 4, 8, 16 and 12.
TEST_F(ViewportFixture, TheWheelKeepsTheImagePointUnderTheMouse)
{
    Coordinator->UpdateCanvasSize(false);
    // Starting away from the top left corner leaves room to scroll both ways, so the point is not
    // held back by an end of the range.
    View.SetHorzPosition(200);
    View.SetVertPosition(100);
    Coordinator->UpdateCharacterRowsLayout();
    const TPoint mouse = View.ClientToScreen({150, 120});
    for (std::int32_t delta : {120, 240, -120}) {
        // Measured before the zoom and divided by the pixel size then in force, which gives a
        // picture position independent of the factor. On the first pass the paint box starts at
        // 28, 56, so content x is 150 - 28 + 200 = 322, or pixel 40.25 at 8 points each.
        const TPoint before = View.ScreenToContent(mouse);
        const double x = static_cast<double>(before.X) / Coordinator->PixelScreenWidth();
        const double y = static_cast<double>(before.Y) / Coordinator->PixelScreenHeight();
        Coordinator->ZoomAtMouse(delta, mouse);
        const TPoint after = View.ScreenToContent(mouse);
        // The pixel size is now the new one: 40.25 at 16 points expects content x 644. One point
        // of tolerance is allowed because scroll positions are whole numbers.
        EXPECT_LE(std::abs(after.X - x * Coordinator->PixelScreenWidth()), 1.0) << delta;
        EXPECT_LE(std::abs(after.Y - y * Coordinator->PixelScreenHeight()), 1.0) << delta;
    }
}

// The extent comes from the object that the current workspace edits, times its cell size, plus one
// point per side. Grid workspaces add a header 28 points high.
TEST_F(ViewportFixture, ThePaintBoxCoversTheWorkspaceExtentWithOneMorePointForTheClosingLine)
{
    TCharacterMap map(1, "M", TCharacterMapKind::cmkMap, 5, 4, TCharacterCellRef{});
    TMapTileDefinition tile(1, "T", 2, 3, TCharacterCellRef{});
    TWorldMap world(1, "W", 3, 2);
    TAtariScreenGeometry overscan = Session.ScreenGeometry();
    // 16 pixels on each side turn the 160 x 192 picture into 192 x 224, so the box grows to 1537 x
    // 897 points at zoom 4.
    overscan.OverscanLeft = overscan.OverscanRight = overscan.OverscanTop = overscan.OverscanBottom = 16;
    struct TCase {
        const char* Name;
        TEditorWorkspaceState State;
        bool Overscan;
        bool Proportional;
        const TMapTileDefinition* Tile;
        const TCharacterMap* Map;
        const TWorldMap* World;
        std::int32_t Width, Height;
    };
    // Zoom 4: an image pixel is 8 x 4 points, a character cell 32 x 32, a world-map cell 160 x 96.
    const TCase cases[] = {
        {"picture", ewsGraphics, false, false, nullptr, nullptr, nullptr, 160 * 8 + 1, 192 * 4 + 1},
        {"picture with overscan", ewsGraphics, true, false, nullptr, nullptr, nullptr, 192 * 8 + 1, 224 * 4 + 1},
        {"proportional pixels", ewsGraphics, false, true, nullptr, nullptr, nullptr, 160 * 4 + 1, 192 * 4 + 1},
        {"tile", ewsTile, false, false, &tile, nullptr, nullptr, 2 * 32 + 1, 28 + 3 * 32 + 1},
        {"no tile", ewsTile, false, false, nullptr, &map, nullptr, 1, 1},
        {"map", ewsMap, false, false, nullptr, &map, nullptr, 5 * 32 + 1, 28 + 4 * 32 + 1},
        {"screen layout", ewsScreenLayout, false, false, &tile, &map, nullptr, 5 * 32 + 1, 28 + 4 * 32 + 1},
        {"world map", ewsWorldMap, false, false, nullptr, nullptr, &world, 3 * 160 + 1, 28 + 2 * 96 + 1},
        {"no world map", ewsWorldMap, false, false, &tile, &map, nullptr, 1, 1},
    };
    for (const TCase& c : cases) {
        // Geometry and pixel shape are set for each case, also back to their defaults, so that
        // overscan does not carry over into the next one.
        Session.SetScreenGeometry(c.Overscan ? overscan : TAtariScreenGeometry{});
        Session.SetProportionalPixels(c.Proportional);
        ActiveTile = c.Tile;
        ActiveMap = c.Map;
        ActiveWorldMap = c.World;
        Enter(c.State);
        EXPECT_EQ(View.ContentWidth, c.Width) << c.Name;
        EXPECT_EQ(View.ContentHeight, c.Height) << c.Name;
    }
}

// The sum for each side is cells times cell size plus header plus one, taken in 64 bits and then
// limited to the range from 1 to MaxInt.
TEST(CanvasPaintBoxSizeTest, SidesSaturateAndNeverFallBelowOnePoint)
{
    struct TCase {
        bool HasExtent;
        std::int64_t Columns, Rows, CellWidth, CellHeight, Header;
        TPoint Size;
    };
    // 10 columns of 4 give 41, and 20 rows of 2 with a header of 28 give 69. 2^20 cells of 4096
    // points make 2^32, which stops at MaxInt. Negative or zero sizes end at 1, and without an
    // extent the other numbers are ignored.
    const TCase cases[] = {
        {false, 10, 10, 4, 4, 0, {1, 1}},
        {true, 10, 20, 4, 2, 28, {41, 69}},
        {true, 1 << 20, 1 << 20, 4096, 4096, 28, {MaxInt, MaxInt}},
        {true, MaxInt, 1, MaxInt, 1, MaxInt, {MaxInt, MaxInt}},
        {true, -5, -5, 4, 4, -28, {1, 1}},
        {true, 0, 0, 0, 0, 0, {1, 1}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(CanvasPaintBoxSize(c.HasExtent, c.Columns, c.Rows, c.CellWidth, c.CellHeight, c.Header), c.Size)
            << c.Columns << "x" << c.Rows;
}

// Gives a layout input at scroll position zero. The DLI program and the palette are present either
// way, so AAllOn decides about the optional strips as far as the workspace has them.
TMainCanvasStripInput StripInput(TEditorWorkspaceState AState, bool AAllOn)
{
    TMainCanvasStripInput input;
    input.State = AState;
    input.CharacterMode = AAllOn;
    input.CharacterScreenHeight = 24;
    input.HasDliProgram = true;
    input.ImageHeight = 192;
    input.HasPalette = true;
    input.DliOverlayVisible = AAllOn;
    input.DliTimingVisible = AAllOn;
    input.ColorRegisterBarVisible = AAllOn;
    input.GuidesVisible = AAllOn;
    input.ClientWidth = 400;
    input.ClientHeight = 300;
    input.PaintBoxWidth = 100;
    input.PaintBoxHeight = 50;
    return input;
}

// Expected rectangles are listed in the order of the strip enumeration, since the result arrays
// are indexed by it.
TEST(CanvasStripLayoutTest, StripsSurroundThePaintBoxOnlyWhereTheWorkspaceHasThem)
{
    const TMainCanvasStripLayout all = ComputeCanvasStripLayout(StripInput(ewsGraphics, true));
    // Margin 4, header 28, left bar 32 + 56, rulers 24, timing bar 72.
    EXPECT_EQ(all.PaintBoxPosition, (TPoint{116, 56}));
    // Left edge 116 is 4 + 88 + 24. The range adds the box width of 100, the margin of 4 and 76
    // for the timing bar with its gap, so the last column can be scrolled clear of that bar.
    EXPECT_EQ(all.HorzRange, 116 + 100 + 4 + 76);
    EXPECT_EQ(all.VertRange, 56 + 50 + 4);
    const std::array<TRect, MainCanvasStripCount> rects{
        TRect{116, 4, 396, 32}, TRect{4, 4, 92, 296},   TRect{324, 4, 396, 296},
        TRect{92, 32, 116, 56}, TRect{116, 32, 320, 56}, TRect{92, 56, 116, 296}};
    // Right edges come from the client size: 400 - 4 = 396. The timing bar takes 72 points, from
    // 324 to 396, and the horizontal ruler stops at 320 to leave a gap of 4. The two rulers meet
    // at the corner square from 92, 32 to 116, 56.
    EXPECT_EQ(all.Strips, rects);
    EXPECT_EQ(all.StripVisible, (std::array<bool, MainCanvasStripCount>{true, true, true, true, true, true}));

    struct TCase {
        TEditorWorkspaceState State;
        TPoint PaintBox;
        std::array<bool, MainCanvasStripCount> Visible;
    };
    // The header strip pushes the paint box down only over the picture.
    const TCase cases[] = {
        {ewsScreenLayout, {116, 28}, {true, true, true, true, true, true}},
        {ewsTile, {4, 4}, {true, false, false, false, false, false}},
        {ewsMap, {4, 4}, {true, false, false, false, false, false}},
        {ewsWorldMap, {4, 4}, {true, false, false, false, false, false}},
    };
    // All switches are on in every case, so a strip that is missing here is missing because of the
    // workspace. In the tile, map and world map views the paint box then starts at the bare
    // margin, 4, 4.
    for (const TCase& c : cases) {
        const TMainCanvasStripLayout layout = ComputeCanvasStripLayout(StripInput(c.State, true));
        EXPECT_EQ(layout.PaintBoxPosition, c.PaintBox) << static_cast<int>(c.State);
        EXPECT_EQ(layout.StripVisible, c.Visible) << static_cast<int>(c.State);
    }

    // The screen layout's grid header slides under the header strip and the ruler: the strips stand
    // as over the picture and the grid's first row begins at the ruler's foot.
    const TMainCanvasStripLayout layout = ComputeCanvasStripLayout(StripInput(ewsScreenLayout, true));
    EXPECT_EQ(layout.Strips, all.Strips);
    // The paint box starts at 28 and its grid header takes 28 more, which ends at 56, exactly the
    // lower edge of the ruler.
    EXPECT_EQ(layout.PaintBoxPosition.Y + 28, layout.Strips[static_cast<std::size_t>(mcsHorizontalRuler)].Bottom);

    TMainCanvasStripInput scrolled = StripInput(ewsGraphics, false);
    scrolled.HorzPosition = 30;
    scrolled.VertPosition = 20;
    const TMainCanvasStripLayout plain = ComputeCanvasStripLayout(scrolled);
    // Scrolling moves only the paint box, here to -26, 12. The range stays at 108, because it is
    // counted from the unscrolled position.
    EXPECT_EQ(plain.PaintBoxPosition, (TPoint{4 - 30, 4 + 28 - 20}));
    EXPECT_EQ(plain.HorzRange, 4 + 100 + 4);
    EXPECT_EQ(plain.StripVisible, (std::array<bool, MainCanvasStripCount>{true, false, false, false, false, false}));
}

// The canvas's frame is where the paint box lies at either end of the scroll range, and no strip
// covers any of it.
TEST(CanvasStripLayoutTest, TheCanvasFrameHoldsThePaintBoxAtBothEndsOfTheScrollRange)
{
    for (const TEditorWorkspaceState state : {ewsGraphics, ewsScreenLayout, ewsTile, ewsWorldMap})
        for (const bool allOn : {false, true}) {
            SCOPED_TRACE(static_cast<int>(state) * 2 + (allOn ? 1 : 0));
            TMainCanvasStripInput input = StripInput(state, allOn);
            // Larger than the 400 x 300 client in both directions, so both scroll positions
            // computed below are positive and the two ends really differ.
            input.PaintBoxWidth = 1000;
            input.PaintBoxHeight = 800;
            const TMainCanvasStripLayout start = ComputeCanvasStripLayout(input);
            const TRect frame = start.CanvasFrame;
            // The screen layout's grid header lies under the strips, out of the frame.
            const std::int32_t header = state == ewsScreenLayout ? 28 : 0;
            EXPECT_EQ((TPoint{frame.Left, frame.Top}), (TPoint{start.PaintBoxPosition.X, start.PaintBoxPosition.Y + header}));
            // The furthest scroll position is the range less the client. Over the picture with all
            // strips on this is 1196 - 400 = 796, which puts the box's right edge at 116 - 796 +
            // 1000 = 320, the right side of the frame.
            input.HorzPosition = start.HorzRange - input.ClientWidth;
            input.VertPosition = start.VertRange - input.ClientHeight;
            const TPoint end = ComputeCanvasStripLayout(input).PaintBoxPosition;
            EXPECT_EQ((TPoint{end.X + input.PaintBoxWidth, end.Y + input.PaintBoxHeight}),
                      (TPoint{frame.Right, frame.Bottom}));
            for (int i = 0; i < MainCanvasStripCount; ++i) {
                const TRect& strip = start.Strips[static_cast<std::size_t>(i)];
                // The strict comparisons count only a real overlap. A ruler ending at 116 and a
                // frame starting at 116 share an edge and do not meet.
                const bool meets = strip.Left < frame.Right && frame.Left < strip.Right && strip.Top < frame.Bottom &&
                                   frame.Top < strip.Bottom;
                // In the tile and map views the header strip lies over the grid's top, as it always did.
                if (state == ewsGraphics || state == ewsScreenLayout || i != static_cast<int>(mcsScreenInfo)) {
                    EXPECT_FALSE(start.StripVisible[static_cast<std::size_t>(i)] && meets) << i;
                }
            }
        }
}

// With ten points of client, the header strip would run from 116 back to 6. Widths and heights
// must be held at one point or more, so that no strip turns inside out.
TEST(CanvasStripLayoutTest, AClientNarrowerThanTheStripsLeavesEachStripAtLeastOnePoint)
{
    TMainCanvasStripInput input = StripInput(ewsGraphics, true);
    input.ClientWidth = 10;
    input.ClientHeight = 10;
    const TMainCanvasStripLayout layout = ComputeCanvasStripLayout(input);
    for (const TRect& strip : layout.Strips) {
        EXPECT_GE(strip.Width(), 1);
        EXPECT_GE(strip.Height(), 1);
    }
}

// Runs the whole path from the layout calculation through the fake view to the strip port. It also
// checks that StripBounds reports the rectangles that were placed.
TEST_F(ViewportFixture, TheLayoutSetsTheRangesThenPlacesPaintBoxAndStripsAtTheClampedPositions)
{
    ColorBar = true;
    Dli.SetOverlayVisible(true);
    Dli.SetTimingBarVisible(true);
    Session.ActiveScreenContext().ActiveScreen()->Guides().SetVisible(true);
    Coordinator->UpdateCanvasSize(false);
    // Positions that ran past the ends are clamped to the new ranges.
    View.Horz = 5000;
    View.Vert = 5000;
    Coordinator->UpdateCharacterRowsLayout();
    // Left bar 32 (DLI rows) + 56 (colour registers), rulers 24, timing bar 72 + 4.
    const std::int32_t cl = 4 + 88 + 24;
    // This comes to 116 + 1281 + 4 + 76 = 1477, where 1281 is 160 pixels of 8 points and the
    // closing line. The horizontal position is then clamped to 1477 - 400 = 1077.
    EXPECT_EQ(View.HorzRange, cl + 1281 + 4 + 76);
    EXPECT_EQ(View.Horz, View.HorzRange - View.Width);
    EXPECT_EQ(View.ContentRect().Left, cl - View.Horz);
    EXPECT_EQ(View.ContentRect().Top, 4 + 28 + 24 - View.Vert);
    ASSERT_EQ(Strips.size(), static_cast<std::size_t>(MainCanvasStripCount));
    for (const auto& [strip, placed] : Strips) {
        EXPECT_TRUE(placed.Visible) << static_cast<int>(strip);
        // What the graphics workspace asks for to keep its cursor clear of the strips.
        TRect bounds;
        EXPECT_TRUE(Coordinator->StripBounds(strip, bounds));
        EXPECT_EQ(bounds, placed.Rect);
    }

    Enter(ewsTile);
    EXPECT_TRUE(Strips[mcsScreenInfo].Visible);
    EXPECT_FALSE(Strips[mcsCharacterRows].Visible);
    EXPECT_FALSE(Strips[mcsHorizontalRuler].Visible);
    TRect bounds;
    // A hidden strip yields false, so a caller must look at the result before it uses the
    // rectangle.
    EXPECT_FALSE(Coordinator->StripBounds(mcsCharacterRows, bounds));
}

// A cell is 40 points wide per zoom step, and its height follows the proportions of the reference
// screen. It cannot become lower than 24 points per zoom step.
TEST_F(ViewportFixture, TheWorldMapCellFollowsTheReferenceScreensShape)
{
    TEditorSession empty{160, 192};
    // This session is never bound to a screen, so its coordinator has to fall back to a default
    // shape.
    const auto withoutScreens = Make(empty);
    TScreenDocument& tall = Session.ActiveScreenContext().Project().AddScreen("B", 16, 64);
    tall.SetGraphicsMode(TAtariGraphicsMode::agmMonoHires);
    TScreenDocument& flat = Session.ActiveScreenContext().Project().AddScreen("C", 100, 10);
    flat.SetGraphicsMode(TAtariGraphicsMode::agmMonoHires);
    struct TCase {
        const char* Name;
        TMainViewportCoordinator* Coordinator;
        std::int32_t Zoom;
        const TScreenDocument* Reference;
        std::uint32_t SelectedScreen;
        std::int32_t Width, Height;
    };
    // At zoom 2 screen A gives 80 x 80 * 192 / 320 = 48. The tall screen gives 40 * 64 / 16 = 160,
    // while the flat one would give 40 * 10 / 100 = 4 and is raised to 24. Zoom 0 counts as 1. The
    // reference screen from the port goes before the selected one.
    const TCase cases[] = {
        // Screen A: 160 x 192 wide pixels shows 320 x 192.
        {"first screen", Coordinator.get(), 2, nullptr, 0, 80, 48},
        {"no screen", withoutScreens.get(), 2, nullptr, 0, 80, 48},
        {"no screen at zoom 1", withoutScreens.get(), 1, nullptr, 0, 40, 24},
        {"selected screen", Coordinator.get(), 1, nullptr, tall.Id(), 40, 160},
        {"reference before selection", Coordinator.get(), 1, &flat, tall.Id(), 40, 24},
        {"zoom 0", withoutScreens.get(), 0, nullptr, 0, 40, 24},
    };
    for (const TCase& c : cases) {
        Zoom = c.Zoom;
        ReferenceScreen = c.Reference;
        WorldMaps.SetSelectedScreenId(c.SelectedScreen);
        std::int32_t width = 0;
        std::int32_t height = 0;
        c.Coordinator->WorldMapCellSize(width, height);
        EXPECT_EQ(width, c.Width) << c.Name;
        EXPECT_EQ(height, c.Height) << c.Name;
    }
}

// Updates before the start and after the end of a pan must leave the scroll position alone.
TEST_F(ViewportFixture, AViewPanScrollsOnlyWhileItRuns)
{
    Coordinator->UpdateCanvasSize(false);
    Coordinator->UpdateViewPan(0, 0);
    EXPECT_EQ(View.Horz, 0);

    const std::int32_t left = View.ContentRect().Left;
    Coordinator->BeginViewPan(300, 200);
    EXPECT_EQ(Log, (std::vector<std::string>{"clear active control"}));
    // BeginViewPan takes content coordinates but UpdateViewPan takes screen coordinates. The start
    // is converted before anything scrolls, since the same content point lies elsewhere on the
    // screen afterwards.
    const TPoint start = View.ContentToScreen({300, 200});
    // Moving the mouse 40 left and 25 up drags the content along, so the scroll positions rise by
    // the same amounts.
    Coordinator->UpdateViewPan(start.X - 40, start.Y - 25);
    EXPECT_EQ(View.Horz, 40);
    EXPECT_EQ(View.Vert, 25);
    EXPECT_EQ(View.ContentRect().Left, left - 40);

    Log.clear();
    Coordinator->EndViewPan();
    EXPECT_EQ(Log, (std::vector<std::string>{"status"}));
    Log.clear();
    // Ending twice is harmless: the second call reports no status, and the late mouse move would
    // have scrolled to 80 had the pan still been running.
    Coordinator->EndViewPan();
    Coordinator->UpdateViewPan(start.X - 80, start.Y);
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(View.Horz, 40);
}

TEST_F(ViewportFixture, TheCursorIsScrolledIntoViewWithTheCellsTheToolCovers)
{
    // At 32 points per cell the tile is 1280 points wide, much larger than the box, so it has
    // cells that can only be reached by scrolling.
    TMapTileDefinition tile(1, "T", 40, 30, TCharacterCellRef{});
    ActiveTile = &tile;
    struct TCase {
        const char* Name;
        TEditorWorkspaceState State;
        TAtariGraphicsMode Mode;
        TDrawTool Tool;
        TPoint TileCursor;
        bool Scrolls;
    };
    // The keyboard cursor at pixel (5, 4) is in view; the stamp covers the picture's far corner.
    StampCells = {38, 22, 40, 24};
    // Tile cell (30, 20) begins at x 960 and y 668, outside the 400 x 300 box, whereas cell (2, 1)
    // begins at 64, 60. The stamp's cells count only with the cell tool in a character mode;
    // otherwise pixel (5, 4) is what must be visible.
    const TCase cases[] = {
        {"pixel", ewsGraphics, TAtariGraphicsMode::agmFourColorWide, TDrawTool::dtPoint, {}, false},
        {"stamp cells", ewsGraphics, TAtariGraphicsMode::agmFiveColorChar, TDrawTool::dtCharacterCell, {}, true},
        {"stamp outside a character mode", ewsGraphics, TAtariGraphicsMode::agmFourColorWide,
         TDrawTool::dtCharacterCell, {}, false},
        {"near tile cell", ewsTile, TAtariGraphicsMode::agmFourColorWide, TDrawTool::dtPoint, {2, 1}, false},
        {"far tile cell", ewsTile, TAtariGraphicsMode::agmFourColorWide, TDrawTool::dtPoint, {30, 20}, true},
    };
    for (const TCase& c : cases) {
        Session.SetGraphicsMode(c.Mode);
        Tool = c.Tool;
        Canvas.SetKeyboardCursorState({5, 4}, true);
        Tiles.SetCursor(c.TileCursor, true);
        Enter(c.State);
        View.SetHorzPosition(0);
        View.SetVertPosition(0);
        // Both calls run in every case. The cursor that the case is not about stays near the
        // origin, so it cannot be the cause of a scroll.
        Coordinator->EnsureKeyboardCursorVisible();
        Coordinator->EnsureTileCursorVisible();
        // The two checks together demand a scroll along both axes or along neither; movement along
        // one axis alone fails in every case.
        EXPECT_EQ(View.Horz > 0 && View.Vert > 0, c.Scrolls) << c.Name;
        EXPECT_EQ(View.Horz == 0 && View.Vert == 0, !c.Scrolls) << c.Name;
    }
    // An invalid cursor is not looked for.
    Session.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    Tool = TDrawTool::dtCharacterCell;
    Enter(ewsGraphics);
    View.SetHorzPosition(0);
    View.SetVertPosition(0);
    // Everything else matches the stamp case that did scroll, so the cleared cursor is the only
    // reason for staying at zero.
    Canvas.ClearKeyboardCursor();
    Coordinator->EnsureKeyboardCursorVisible();
    EXPECT_EQ(View.Horz, 0);
    EXPECT_EQ(View.Vert, 0);
}

TEST_F(ViewportFixture, CentringPutsThePixelInTheMiddleOfTheScrollBox)
{
    Coordinator->UpdateCanvasSize(false);
    // A fixed screen point. Converting it to content after each call tells which pixel has arrived
    // there.
    const TPoint middle = View.ClientToScreen({View.Width / 2, View.Height / 2});
    struct TCase {
        TPoint Pixel;
        TPoint Shown; // the screen pixel under the middle afterwards
    };
    // 8 x 4 points per pixel; pixels near the edges stop where the scroll range ends.
    for (const TCase& c : {TCase{{100, 120}, {100, 120}}, TCase{{60, 90}, {60, 90}}, TCase{{0, 0}, {21, 23}},
                           TCase{{500, -3}, {135, 23}}}) {
        // The paint box starts at 28, 56, so at scroll zero the middle shows (200 - 28) / 8 = 21
        // and (150 - 56) / 4 = 23. Pixel x 500 scrolls to the end of the range, 1313 - 400 = 913,
        // where the middle shows (172 + 913) / 8 = 135.
        Coordinator->CenterMainViewOnScreenPixel(c.Pixel.X, c.Pixel.Y);
        const TPoint content = View.ScreenToContent(middle);
        EXPECT_EQ(content.X / Coordinator->PixelScreenWidth(), c.Shown.X) << c.Pixel.X << "," << c.Pixel.Y;
        EXPECT_EQ(content.Y / Coordinator->PixelScreenHeight(), c.Shown.Y) << c.Pixel.X << "," << c.Pixel.Y;
    }
    EXPECT_EQ(Log.back(), "status");
}

// Tells required collaborators from optional ones by passing null for them in turn.
TEST_F(ViewportFixture, ConstructionNeedsTheSessionTheStateAndEveryZoomField)
{
    TMainViewportZoomState zoom{&Zoom, &ImageZoom, &TileZoom, nullptr, &WorldMapZoom};
    EXPECT_THROW(TMainViewportCoordinator(&Session, &Palette, &Workspace, &Canvas, &Tiles, &Maps, &WorldMaps, &Dli,
                                          zoom, {}, {}),
                 EArgumentNilException);
    // Filled in so that the null session is the only thing left to object to.
    zoom.Map = &MapZoom;
    EXPECT_THROW(TMainViewportCoordinator(nullptr, &Palette, &Workspace, &Canvas, &Tiles, &Maps, &WorldMaps, &Dli,
                                          zoom, {}, {}),
                 EArgumentNilException);
    // The palette, the canvas and all the feature controllers may be null, and the layout state
    // and the port may be empty.
    EXPECT_NO_THROW(TMainViewportCoordinator(&Session, nullptr, &Workspace, nullptr, nullptr, nullptr, nullptr,
                                             nullptr, zoom, {}, {}));
}

} // namespace
} // namespace orvik::main_viewport_coordinator_tests
