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
        Session.SetModified(false);
        TMainCanvasGuidePort port;
        port.PixelScreenWidth = [] { return 2; };
        port.PixelScreenHeight = [] { return 2; };
        port.PlayfieldOffset = [] { return TPoint{8, 4}; };
        port.RulerCanvasOrigin = [](TCanvasGuideOrientation, std::int32_t& AOrigin) {
            AOrigin = 0;
            return true;
        };
        port.PushProjectUndo = [this](const std::string& AText) { Undo.push_back(AText); };
        port.PushUndo = [this] { Undo.push_back("(picture)"); };
        port.ShowError = [this](const std::string& AText) { Errors.push_back(AText); };
        port.SetStatusText = [this](const std::string& AText) { Status = AText; };
        port.EditDliColors = [this](int ALine) { EditedLines.push_back(ALine); };
        Coordinator = std::make_unique<TMainCanvasGuideCoordinator>(&Session, &Workspace, &Dli, &State, port);
    }

    TCanvasGuideCollection& Guides() { return *Coordinator->ActiveCanvasGuides(); }

    TEditorSession Session{160, 192};
    TWorkspaceStateController Workspace;
    TDliWorkspaceController Dli;
    TMainFormState State;
    std::unique_ptr<TMainCanvasGuideCoordinator> Coordinator;
    std::vector<std::string> Undo;
    std::vector<std::string> Errors;
    std::vector<int> EditedLines;
    std::string Status;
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
    Coordinator->RulerMouseDown(cgoHorizontal, msbLeft, false, 30);
    ASSERT_TRUE(Coordinator->Controller().Dragging());
    Coordinator->RulerMouseMove(cgoHorizontal, 60);
    EXPECT_EQ(Status, "Linia pomocnicza: Pozioma | Pozycja: 26");
    Coordinator->RulerMouseMove(cgoHorizontal, 29);
    Coordinator->RulerMouseUp(cgoHorizontal, msbLeft);
    EXPECT_TRUE(Undo.empty());
    EXPECT_FALSE(Session.Modified());
    EXPECT_EQ(Guides().FindById(id)->Position(), 10);

    Coordinator->RulerMouseDown(cgoHorizontal, msbLeft, false, 28);
    Coordinator->RulerMouseMove(cgoVertical, 90);
    EXPECT_EQ(Coordinator->Controller().PreviewPosition(), 10) << "the other ruler's moves leave it";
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
    Coordinator->RulerMouseMove(cgoVertical, 120);
    Coordinator->RulerCaptureLost();
    EXPECT_FALSE(Coordinator->Controller().Dragging());
    Coordinator->RulerMouseUp(cgoVertical, msbLeft);
    EXPECT_EQ(Guides().FindById(id)->Position(), 20);
    EXPECT_TRUE(Undo.empty());
}

TEST_F(GuideFixture, AGuidePastTheLimitIsRefusedBeforeTheUndoStep)
{
    for (int i = 0; i < MaxCanvasGuides; ++i) Guides().Add(cgoHorizontal, i);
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
    EXPECT_EQ(Coordinator->QueryCanvasGuidePosition(cgoVertical), 80);
    EXPECT_EQ(Coordinator->QueryCanvasGuidePosition(cgoHorizontal), 96);
    // Canvas (37, 13): column 18 - 8 = 10, row 6 - 4 = 2.
    Coordinator->TrackCanvasGuideCursor(37, 13);
    EXPECT_EQ(Coordinator->QueryCanvasGuidePosition(cgoVertical), 10);
    EXPECT_EQ(Coordinator->QueryCanvasGuidePosition(cgoHorizontal), 2);
    Coordinator->TrackCanvasGuideCursor(2 * 176, 13);
    EXPECT_EQ(Coordinator->QueryCanvasGuidePosition(cgoVertical), 80) << "beyond the canvas forgets the cursor";
    Coordinator->TrackCanvasGuideCursor(0, 0);
    EXPECT_EQ(Coordinator->QueryCanvasGuidePosition(cgoVertical), -8);
    Workspace.TransitionTo(TEditorWorkspaceState::ewsTile);
    Coordinator->TrackCanvasGuideCursor(37, 13);
    EXPECT_FALSE(State.LastCanvasGuideCursorValid);
}

TEST_F(GuideFixture, TheScreenLayoutIgnoresTheOverscanAndShiftsRowsByTheHeader)
{
    Workspace.TransitionTo(TEditorWorkspaceState::ewsScreenLayout);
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
    Coordinator->ToggleCanvasGuidesCommand();
    EXPECT_FALSE(Guides().Visible());
    EXPECT_EQ(Undo, std::vector<std::string>{"Pokaz/ukryj linie pomocnicze"});
    Coordinator->ToggleCanvasGuidesCommand();
    EXPECT_TRUE(Guides().Visible());
    EXPECT_TRUE(Session.Modified());
}

TEST_F(GuideFixture, CharacterHeaderAddsAnEntryOnAnEmptyLineAndOpensTheColoursOfAnEntry)
{
    // The playfield starts at header y 8; a line is 2 points high.
    Coordinator->CharacterHeaderMouseDown(msbRight, false, 10, 8 + 2 * 30);
    ASSERT_EQ(Session.DliProgram().Count(), 1);
    EXPECT_EQ(Session.DliProgram().Entries(0).Line, 30);
    EXPECT_EQ(Undo, std::vector<std::string>{"(picture)"});
    EXPECT_TRUE(EditedLines.empty());

    Coordinator->CharacterHeaderMouseDown(msbRight, false, 10, 8 + 2 * 30 + 1);
    EXPECT_EQ(Session.DliProgram().Count(), 1);
    EXPECT_EQ(EditedLines, std::vector<int>{30});
    Coordinator->CharacterHeaderMouseDown(msbLeft, true, 10, 8 + 2 * 30);
    EXPECT_EQ(EditedLines, (std::vector<int>{30, 30})) << "a double click opens it too";

    struct Case { const char* Name; TEditorWorkspaceState State; std::int32_t X, Y; };
    const Case ignored[] = {
        {"right of the markers", TEditorWorkspaceState::ewsGraphics, 32, 8 + 2 * 50},
        {"above the playfield", TEditorWorkspaceState::ewsGraphics, 10, 7},
        {"below the picture", TEditorWorkspaceState::ewsGraphics, 10, 8 + 2 * 192},
        {"tile editor", TEditorWorkspaceState::ewsTile, 10, 8 + 2 * 50},
        {"map editor", TEditorWorkspaceState::ewsMap, 10, 8 + 2 * 50},
        {"world map", TEditorWorkspaceState::ewsWorldMap, 10, 8 + 2 * 50},
    };
    for (const Case& c : ignored) {
        Workspace.TransitionTo(c.State);
        Coordinator->CharacterHeaderMouseDown(msbRight, false, c.X, c.Y);
        EXPECT_EQ(Session.DliProgram().Count(), 1) << c.Name;
    }
    EXPECT_EQ(Undo.size(), 1u);
}

TEST_F(GuideFixture, DraggingAMarkerMovesItsEntryWithOneUndoStep)
{
    TDliColorEntry& entry = Session.DliProgram().Add();
    entry.Line = 10;
    Coordinator->CharacterHeaderMouseDown(msbLeft, false, 5, 8 + 20);
    ASSERT_TRUE(Dli.DraggingMarker());
    Coordinator->CharacterHeaderMouseMove(5, 8 + 20 + 1);
    EXPECT_TRUE(Undo.empty()) << "still line 10";
    Coordinator->CharacterHeaderMouseMove(5, 8 + 40);
    Coordinator->CharacterHeaderMouseMove(5, 8 + 2 * 500);
    EXPECT_EQ(entry.Line, 191) << "kept on the picture";
    Coordinator->CharacterHeaderMouseUp(msbLeft);
    EXPECT_FALSE(Dli.DraggingMarker());
    EXPECT_EQ(Undo, std::vector<std::string>{"(picture)"});
    EXPECT_TRUE(Session.Modified());
}

} // namespace
} // namespace orvik::main_canvas_guide_coordinator_tests
