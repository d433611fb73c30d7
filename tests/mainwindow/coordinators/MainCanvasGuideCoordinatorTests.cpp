/*
 * Drives the guide coordinator with mouse events on the rulers and the character header, and
 * checks the guides, undo steps, messages and cursor that result. The session, workspace and DLI
 * controllers are real, while the form's side is a port of lambdas that write to the fixture's
 * fields. Ruler clicks become picture positions, which may lie in the overscan; header clicks
 * become lines and are passed on through the port. A completed guide edit is expected to leave an
 * undo step, a refused or abandoned one none.
 */
#include "mainwindow/coordinators/MainCanvasGuideCoordinator.h"

#include "dli_pmg/DliWorkspaceController.h"
#include "mainwindow/MainFormState.h"
#include "mainwindow/WorkspaceStateController.h"
#include "model/DliColorProgram.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvik::main_canvas_guide_coordinator_tests {
namespace {

using enum TCanvasGuideOrientation;
using enum TMainStripButton;

// A 160 x 192 screen with 8 points of overscan left and right and 4 above and below, shown at
// 2 x 2 points per pixel; the canvas starts at ruler point 0 and the playfield at canvas y 8. The
// undo steps, errors and status texts the form would see are logged.
class GuideFixture : public testing::Test {
protected:
    GuideFixture()
    {
        (void)Session.BindLiveDocument();
        Session.ActiveScreenContext().ResetDefaultBoundScreen("A");
        TAtariScreenGeometry geometry;
        geometry.OverscanLeft = geometry.OverscanRight = 8;
        geometry.OverscanTop = geometry.OverscanBottom = 4;
        Session.SetScreenGeometry(geometry);
        // Cleared after the setup, so that Modified() in a test tells only of what came later.
        Session.SetModified(false);
        TMainCanvasGuidePort port;
        port.PixelScreenWidth = [] { return 2; };
        port.PixelScreenHeight = [] { return 2; };
        // In screen pixels, matching the left and top overscan set above; at 2 points per pixel
        // the playfield starts at canvas point (16, 8).
        port.PlayfieldOffset = [] { return TPoint{8, 4}; };
        // With an origin of 0 a ruler point is also a canvas point. Column 20 therefore lies at
        // (20 + 8) * 2 = 56 on its ruler and row 10 at (10 + 4) * 2 = 28 on the other.
        port.RulerCanvasOrigin = [](TCanvasGuideOrientation, std::int32_t& AOrigin) {
            AOrigin = 0;
            return true;
        };
        port.PushProjectUndo = [this](const std::string& AText) { Undo.push_back(AText); };
        port.ShowError = [this](const std::string& AText) { Errors.push_back(AText); };
        port.SetStatusText = [this](const std::string& AText) { Status = AText; };
        // The DLI feature as the header sees it: one entry, on line 30, whose marker shows with
        // the overlay.
        port.DliEntryIndexAtHeaderY = [this](std::int32_t AY, int& ALine) {
            return Dli.OverlayVisible() && Coordinator->QueryLineAtHeaderY(AY, ALine) && ALine == 30 ? 0 : -1;
        };
        // Unlike the lookup by header y, this one ignores the overlay, so an entry whose marker is
        // hidden can still be found by its line.
        port.DliEntryIndexAtLine = [](int ALine) { return ALine == 30 ? 0 : -1; };
        port.AddDliEntryAtLine = [this](int ALine) { Log.push_back("add " + std::to_string(ALine)); };
        port.BeginDliMarkerDrag = [this](int AIndex, int ALine) {
            Log.push_back("drag " + std::to_string(AIndex) + " from " + std::to_string(ALine));
            // Puts the real controller into its dragging state, which the tests read through
            // DraggingMarker; the log alone would not do that.
            Dli.BeginMarkerDrag(&Marker, ALine);
        };
        port.UpdateDliMarkerDrag = [this](std::int32_t AY) { Log.push_back("to y " + std::to_string(AY)); };
        port.EndDliMarkerDrag = [this] {
            Log.push_back("drop");
            Dli.EndMarkerDrag();
        };
        port.EditDliColors = [this](int ALine) { Log.push_back("colours " + std::to_string(ALine)); };
        port.SetHeaderCursor = [this](TMainStripCursor ACursor) { Cursor = ACursor; };
        Coordinator = std::make_unique<TMainCanvasGuideCoordinator>(&Session, &Workspace, &Dli, &State, port);
    }

    TCanvasGuideCollection& Guides() { return *Coordinator->ActiveCanvasGuides(); }

    // Session, Workspace, Dli and State are handed to the coordinator by pointer. They are
    // declared before it, so they are destroyed after it.
    TEditorSession Session{160, 192};
    TWorkspaceStateController Workspace;
    TDliWorkspaceController Dli;
    TMainFormState State;
    std::unique_ptr<TMainCanvasGuideCoordinator> Coordinator;
    std::vector<std::string> Undo;
    std::vector<std::string> Errors;
    std::string Status;
    TDliColorEntry Marker;
    std::vector<std::string> Log;
    TMainStripCursor Cursor = TMainStripCursor::mscDefault;
};

TEST_F(GuideFixture, DoubleClickOnARulerAddsAGuideOnceAndThenSelectsIt)
{
    // Ruler x 57 is canvas pixel 28, picture column 20.
    Coordinator->RulerMouseDown(cgoVertical, msbLeft, true, 57);
    ASSERT_EQ(Guides().Count(), 1);
    const TCanvasGuide& guide = Guides().Items(0);
    EXPECT_EQ(guide.Orientation(), cgoVertical);
    EXPECT_EQ(guide.Position(), 20);
    EXPECT_EQ(Undo, std::vector<std::string>{"Dodaj linie pomocnicza z linijki"});
    EXPECT_TRUE(Session.Modified());
    EXPECT_EQ(Coordinator->Controller().HoverGuideId(), guide.Id());
    EXPECT_EQ(Status, "Linia pomocnicza: Pionowa | Pozycja: 20");

    Coordinator->RulerMouseDown(cgoVertical, msbLeft, true, 56);
    EXPECT_EQ(Guides().Count(), 1) << "the same column selects the guide there";
    EXPECT_EQ(Undo.size(), 1u);

    // Far beyond the picture: the last row of the bottom overscan.
    Coordinator->RulerMouseDown(cgoHorizontal, msbLeft, true, 100000);
    ASSERT_EQ(Guides().Count(), 2);
    EXPECT_EQ(Guides().Items(1).Position(), 192 + 4 - 1);
    EXPECT_EQ(Status, "Linia pomocnicza: Pozioma | Pozycja: 195");

    // A single left click on empty ruler does nothing.
    Coordinator->RulerMouseDown(cgoVertical, msbLeft, false, 200);
    EXPECT_EQ(Guides().Count(), 2);
    EXPECT_EQ(Undo.size(), 2u);
}

TEST_F(GuideFixture, RightClickDeletesOnlyAGuideWithinFivePoints)
{
    const std::uint32_t id = Guides().Add(cgoVertical, 20).Id(); // at ruler x 56
    // Point 62 is six points from the guide and misses it; 61 below is five away and still hits,
    // so the limit is inclusive.
    Coordinator->RulerMouseDown(cgoVertical, msbRight, false, 62);
    EXPECT_EQ(Guides().Count(), 1);
    EXPECT_TRUE(Undo.empty());
    Coordinator->RulerMouseDown(cgoHorizontal, msbRight, false, 56);
    EXPECT_EQ(Guides().Count(), 1) << "the other ruler holds no such guide";
    Coordinator->RulerMouseDown(cgoVertical, msbRight, false, 61);
    EXPECT_EQ(Guides().FindById(id), nullptr);
    EXPECT_EQ(Undo, std::vector<std::string>{"Usun linie pomocnicza"});
    EXPECT_TRUE(Session.Modified());
}

TEST_F(GuideFixture, DragRecordsOneStepForAMoveAndNoneWhenReleasedWhereItBegan)
{
    const std::uint32_t id = Guides().Add(cgoHorizontal, 10).Id(); // at ruler y 28
    // Two points off the guide is near enough to take hold of it. Moving to 60 gives 60 / 2 - 4 =
    // 26, and 29 gives 14 - 4 = 10, the starting row again although the mouse is not back at 30.
    Coordinator->RulerMouseDown(cgoHorizontal, msbLeft, false, 30);
    ASSERT_TRUE(Coordinator->Controller().Dragging());
    Coordinator->RulerMouseMove(cgoHorizontal, 60);
    EXPECT_EQ(Status, "Linia pomocnicza: Pozioma | Pozycja: 26");
    Coordinator->RulerMouseMove(cgoHorizontal, 29);
    Coordinator->RulerMouseUp(cgoHorizontal, msbLeft);
    // The step depends on where the guide is released, not on whether the mouse moved. Adding the
    // guide directly left the session unmodified too, so Modified() speaks for the drag alone.
    EXPECT_TRUE(Undo.empty());
    EXPECT_FALSE(Session.Modified());
    EXPECT_EQ(Guides().FindById(id)->Position(), 10);

    Coordinator->RulerMouseDown(cgoHorizontal, msbLeft, false, 28);
    Coordinator->RulerMouseMove(cgoVertical, 90);
    EXPECT_EQ(Coordinator->Controller().PreviewPosition(), 10) << "the other ruler's moves leave it";
    // 90 / 2 - 4 = 41 is the row that the left button's release has to store.
    Coordinator->RulerMouseMove(cgoHorizontal, 90);
    Coordinator->RulerMouseUp(cgoHorizontal, msbRight);
    EXPECT_TRUE(Coordinator->Controller().Dragging()) << "only the left button ends it";
    Coordinator->RulerMouseUp(cgoHorizontal, msbLeft);
    EXPECT_EQ(Guides().FindById(id)->Position(), 41);
    EXPECT_EQ(Undo, std::vector<std::string>{"Przesun linie pomocnicza"});
    EXPECT_TRUE(Session.Modified());
}

TEST_F(GuideFixture, LosingTheMouseMidDragLeavesTheGuideWhereItWas)
{
    const std::uint32_t id = Guides().Add(cgoVertical, 20).Id();
    Coordinator->RulerMouseDown(cgoVertical, msbLeft, false, 56);
    // The drag stands at column 120 / 2 - 8 = 52 when the capture is lost, yet the guide has to
    // end up at 20.
    Coordinator->RulerMouseMove(cgoVertical, 120);
    Coordinator->RulerCaptureLost();
    EXPECT_FALSE(Coordinator->Controller().Dragging());
    // With the drag already over, a late release must neither move the guide nor record a step.
    Coordinator->RulerMouseUp(cgoVertical, msbLeft);
    EXPECT_EQ(Guides().FindById(id)->Position(), 20);
    EXPECT_TRUE(Undo.empty());
}

TEST_F(GuideFixture, AGuidePastTheLimitIsRefusedBeforeTheUndoStep)
{
    // Fills the collection with horizontal guides only. The click that follows is on the vertical
    // ruler, so no existing guide can be selected in place of adding one.
    for (int i = 0; i < MaxCanvasGuides; ++i) Guides().Add(cgoHorizontal, i);
    // Shows that the refusal comes before an id is given out; the count alone would not reveal an
    // id used up by a failed attempt.
    const std::uint32_t nextId = Guides().NextGuideId();
    Coordinator->RulerMouseDown(cgoVertical, msbLeft, true, 57);
    EXPECT_EQ(Guides().Count(), MaxCanvasGuides);
    EXPECT_EQ(Guides().NextGuideId(), nextId);
    EXPECT_TRUE(Undo.empty());
    EXPECT_EQ(Errors, std::vector<std::string>{"Ekran nie moze miec wiecej niz 4096 linii pomocniczych."});
    EXPECT_FALSE(Session.Modified());

    // A place that holds a guide still selects it.
    Coordinator->RulerMouseDown(cgoHorizontal, msbLeft, true, 2 * (4 + 5));
    EXPECT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Coordinator->Controller().HoverGuideId(), Guides().FindAt(cgoHorizontal, 5)->Id());
}

TEST_F(GuideFixture, NewGuidesGoUnderTheLastCanvasPositionElseToTheMiddle)
{
    // No cursor has been tracked yet, so the middle of the picture is used: 160 / 2 = 80 and 192 /
    // 2 = 96, with the overscan left out.
    EXPECT_EQ(Coordinator->QueryCanvasGuidePosition(cgoVertical), 80);
    EXPECT_EQ(Coordinator->QueryCanvasGuidePosition(cgoHorizontal), 96);
    // Canvas (37, 13): column 18 - 8 = 10, row 6 - 4 = 2.
    Coordinator->TrackCanvasGuideCursor(37, 13);
    EXPECT_EQ(Coordinator->QueryCanvasGuidePosition(cgoVertical), 10);
    EXPECT_EQ(Coordinator->QueryCanvasGuidePosition(cgoHorizontal), 2);
    // The canvas is 8 + 160 + 8 = 176 pixels wide, so 2 * 176 is the first point outside it;
    // having y inside is not enough.
    Coordinator->TrackCanvasGuideCursor(2 * 176, 13);
    EXPECT_EQ(Coordinator->QueryCanvasGuidePosition(cgoVertical), 80) << "beyond the canvas forgets the cursor";
    // The overscan counts as canvas: point 0 is pixel 0 and so column -8, a negative but valid
    // position.
    Coordinator->TrackCanvasGuideCursor(0, 0);
    EXPECT_EQ(Coordinator->QueryCanvasGuidePosition(cgoVertical), -8);
    Workspace.TransitionTo(TEditorWorkspaceState::ewsTile);
    // The same point gave column 10 above; in the tile workspace it is not accepted, and the
    // cursor tracked before it is forgotten as well.
    Coordinator->TrackCanvasGuideCursor(37, 13);
    EXPECT_FALSE(State.LastCanvasGuideCursorValid);
}

TEST_F(GuideFixture, TheScreenLayoutIgnoresTheOverscanAndShiftsRowsByTheHeader)
{
    Workspace.TransitionTo(TEditorWorkspaceState::ewsScreenLayout);
    // The port still reports an offset of (8, 4), so it is the coordinator that leaves it out
    // here: 41 / 2 = 20 is the column as it stands. Rows first lose the 28 points of header, (69 -
    // 28) / 2 = 20.
    Coordinator->RulerMouseDown(cgoVertical, msbLeft, true, 41);
    Coordinator->RulerMouseDown(cgoHorizontal, msbLeft, true, 28 + 41);
    ASSERT_EQ(Guides().Count(), 2);
    EXPECT_EQ(Guides().Items(0).Position(), 20);
    EXPECT_EQ(Guides().Items(1).Position(), 20);
    Coordinator->TrackCanvasGuideCursor(41, 28 + 9);
    EXPECT_EQ(Coordinator->QueryCanvasGuidePosition(cgoHorizontal), 4);
}

TEST_F(GuideFixture, TheGuidesButtonShowsAndHidesThemAsOneUndoStep)
{
    // Guides start out visible, so the first call hides them and the second brings them back.
    Coordinator->ToggleCanvasGuidesCommand();
    EXPECT_FALSE(Guides().Visible());
    EXPECT_EQ(Undo, std::vector<std::string>{"Pokaz/ukryj linie pomocnicze"});
    Coordinator->ToggleCanvasGuidesCommand();
    EXPECT_TRUE(Guides().Visible());
    EXPECT_TRUE(Session.Modified());
}

// The playfield starts at header y 8; a line is 2 points high.
TEST_F(GuideFixture, TheCharacterHeaderHandsItsClicksToTheDliFeatureInThePictureOnly)
{
    using enum TEditorWorkspaceState;
    using enum TAtariGraphicsMode;
    // One press and the log it should leave; an empty Log means that the DLI feature is not asked
    // to do anything. X and Y are header points. In the picture, y 8 + 2 * 30 + 1 = 69 gives (69 -
    // 8) / 2 = 30, so the lower half of a line still belongs to it.
    struct Case {
        const char* Name;
        TEditorWorkspaceState State;
        bool Overlay;
        TAtariGraphicsMode Mode;
        TMainStripButton Button;
        bool Double;
        std::int32_t X, Y;
        std::vector<std::string> Log;
    };
    constexpr TAtariGraphicsMode bitmap = agmFourColorWide, characters = agmFiveColorChar;
    // X 32 already lies right of the markers, and y 7 is the last point above the playfield. Lines
    // run from 0 to 191, which makes 8 + 2 * 192 the first point below the picture.
    const Case cases[] = {
        {"right click on a free line", ewsGraphics, true, bitmap, msbRight, false, 10, 8 + 2 * 50, {"add 50"}},
        {"right click on a marker", ewsGraphics, true, bitmap, msbRight, false, 10, 8 + 2 * 30 + 1, {"colours 30"}},
        {"double click on a marker", ewsGraphics, true, bitmap, msbLeft, true, 10, 8 + 2 * 30, {"colours 30"}},
        {"double click on a free line", ewsGraphics, true, bitmap, msbLeft, true, 10, 8 + 2 * 50, {}},
        {"left press on a free line", ewsGraphics, true, bitmap, msbLeft, false, 10, 8 + 2 * 50, {}},
        {"right of the markers", ewsGraphics, true, bitmap, msbRight, false, 32, 8 + 2 * 50, {}},
        {"above the playfield", ewsGraphics, true, bitmap, msbRight, false, 10, 7, {}},
        {"below the picture", ewsGraphics, true, bitmap, msbRight, false, 10, 8 + 2 * 192, {}},
        {"overlay hidden", ewsGraphics, false, bitmap, msbRight, false, 10, 8 + 2 * 50, {}},
        // The rows of a character mode answer with the overlay hidden: a line's entry is there
        // though its marker is not shown, and no marker can be dragged.
        {"overlay hidden, character mode", ewsGraphics, false, characters, msbRight, false, 10, 8 + 2 * 50, {"add 50"}},
        {"overlay hidden, character mode, a line with an entry", ewsGraphics, false, characters, msbRight, false, 10,
         8 + 2 * 30, {"colours 30"}},
        {"overlay hidden, character mode, double click", ewsGraphics, false, characters, msbLeft, true, 10, 8 + 2 * 30,
         {"colours 30"}},
        {"overlay hidden, character mode, left press", ewsGraphics, false, characters, msbLeft, false, 10, 8 + 2 * 30,
         {}},
        {"screen layout", ewsScreenLayout, true, characters, msbRight, false, 10, 28 + 2 * 50, {}},
        {"tile editor", ewsTile, true, characters, msbRight, false, 10, 8 + 2 * 50, {}},
        {"map editor", ewsMap, true, characters, msbRight, false, 10, 8 + 2 * 50, {}},
        {"world map", ewsWorldMap, true, characters, msbRight, false, 10, 8 + 2 * 50, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The rows share one fixture, so workspace, overlay and mode are all set anew and the log
        // is emptied before each press.
        Workspace.TransitionTo(c.State);
        Dli.SetOverlayVisible(c.Overlay);
        Session.SetGraphicsMode(c.Mode);
        Log.clear();
        Coordinator->CharacterHeaderMouseDown(c.Button, c.Double, c.X, c.Y);
        EXPECT_EQ(Log, c.Log);
        // No row presses the left button once on a visible marker, which is what starts a drag in
        // the next test.
        EXPECT_FALSE(Dli.DraggingMarker());
    }
}

TEST_F(GuideFixture, AMarkerDragRunsThroughTheDliFeatureFromPressToRelease)
{
    Dli.SetOverlayVisible(true);
    Coordinator->CharacterHeaderMouseDown(msbLeft, false, 5, 8 + 2 * 30);
    EXPECT_EQ(Cursor, TMainStripCursor::mscSizeNS);
    // Every move goes to the feature, which decides on the line, also left of the markers' column.
    Coordinator->CharacterHeaderMouseMove(5, 8 + 2 * 40);
    Coordinator->CharacterHeaderMouseMove(60, 8 + 2 * 500);
    Coordinator->CharacterHeaderMouseUp(msbRight);
    EXPECT_TRUE(Dli.DraggingMarker()) << "only the left button ends it";
    Coordinator->CharacterHeaderMouseUp(msbLeft);
    EXPECT_EQ(Log, (std::vector<std::string>{"drag 0 from 30", "to y 88", "to y 1008", "drop"}));
    EXPECT_EQ(Cursor, TMainStripCursor::mscDefault);
    EXPECT_TRUE(Undo.empty()) << "the feature takes the undo step";

    // Outside the picture a move reaches no drag.
    Log.clear();
    Coordinator->CharacterHeaderMouseDown(msbLeft, false, 5, 8 + 2 * 30);
    Workspace.TransitionTo(TEditorWorkspaceState::ewsScreenLayout);
    Coordinator->CharacterHeaderMouseMove(5, 28 + 2 * 40);
    // The release still counts in the screen layout. Without that, a drag begun in the picture
    // would stay open after the workspace changed.
    Coordinator->CharacterHeaderMouseUp(msbLeft);
    EXPECT_EQ(Log, (std::vector<std::string>{"drag 0 from 30", "drop"}));
}

} // namespace
} // namespace orvik::main_canvas_guide_coordinator_tests
