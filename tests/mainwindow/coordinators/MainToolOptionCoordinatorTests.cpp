/*
 * Checks what the tool option coordinator does when a button's options are asked for: which popup
 * request it builds, and which port calls and state changes follow the answer. A test hands Run a
 * button and an Answer; ShowOptions fills a request from the session, the form state and the
 * queried controls, the port's ShowPopup lets Answer edit it, and the coordinator applies it if
 * that returns true. The calls land in Log in the order they were made, while lasting effects are
 * read back from Session and State.
 */
#include "mainwindow/coordinators/MainToolOptionCoordinator.h"

#include "canvas/MainCanvasController.h"
#include "dli_pmg/DliWorkspaceController.h"
#include "mainwindow/MainFormState.h"
#include "mainwindow/WorkspaceStateController.h"
#include "model/BrushDefinition.h"
#include "model/EditorSession.h"
#include "platform/Errors.h"
#include "workspaces/StampWorkspaceController.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvik::main_tool_option_coordinator_tests {
namespace {

using enum TIconButtonId;

// The popup is played by Answer, which edits the request and says whether it was confirmed; the
// window's side of the port writes what it is asked to do into Log.
class ToolOptionsFixture : public testing::Test {
protected:
    // Coordinator is the last member, so the objects whose addresses it takes are already
    // constructed. MakePort runs during that initialisation, but its lambdas touch the fixture
    // only when called. The two null arguments are collaborators these tests do without.
    ToolOptionsFixture()
        : Coordinator(&Session, nullptr, &Dli, &Canvas, &Workspace, &Stamp, &Brush, nullptr, MakePort())
    {
        Coordinator.AttachState(&State);
    }

    TMainToolOptionPort MakePort()
    {
        TMainToolOptionPort port;
        // The request is copied before Answer edits it, so Requests shows what the coordinator
        // filled in, not what the user chose. With no Answer set the popup counts as cancelled.
        port.ShowPopup = [this](TIconButtonId, TToolOptionPopupRequest& ARequest) {
            Log.push_back("popup " + std::to_string(ARequest.Kind));
            Requests.push_back(ARequest);
            return Answer ? Answer(ARequest) : false;
        };
        // These values stand for the live window controls; index 2 selects "4x", the last of the
        // three zoom items.
        port.QueryControls = [] {
            TMainToolOptionControls controls;
            controls.ZoomItems = {"1x", "2x", "4x"};
            controls.ZoomIndex = 2;
            controls.BrushSize = {true, 1, 16, 3};
            return controls;
        };
        port.SelectTool = [this](TDrawTool ATool) { Log.push_back("tool " + std::to_string(static_cast<int>(ATool))); };
        port.SaveSettings = [this] { Log.push_back("save"); };
        port.UpdateStatus = [this] { Log.push_back("status"); };
        port.InvalidateViews = [this] { Log.push_back("invalidate"); };
        port.CaptureActiveScreen = [this] { Log.push_back("capture"); };
        port.SetGraphicsMode = [this](TAtariGraphicsMode AMode, bool) {
            Log.push_back("mode " + std::to_string(static_cast<int>(AMode)));
        };
        port.SetMaskOpacityTrack = [this](std::int32_t AValue) { Log.push_back("opacity " + std::to_string(AValue)); };
        port.MaskOpacityChanged = [this](TIconButtonId) { Log.push_back("opacity changed"); };
        port.SetBrushSizeTrack = [this](std::int32_t AValue) { Log.push_back("brush size " + std::to_string(AValue)); };
        port.UndoSteps = [this](int ASteps) { Log.push_back("undo " + std::to_string(ASteps)); };
        port.RedoSteps = [this](int ASteps) { Log.push_back("redo " + std::to_string(ASteps)); };
        // The nested ShowOptions call has to be refused by the coordinator's own guard; without it
        // the two would call each other without end.
        port.ShowCanvasGuidesPopup = [this](TIconButtonId AButton, TCanvasGuideCollection&) {
            Log.push_back("guides");
            // Pressed again while its popup is open.
            Coordinator.ShowOptions(AButton);
        };
        return port;
    }

    // Log starts empty for each run, but Requests keeps growing, so a test that indexes it has to
    // count the runs before.
    std::vector<std::string> Run(TIconButtonId AButton, std::function<bool(TToolOptionPopupRequest&)> AAnswer)
    {
        Log.clear();
        Answer = std::move(AAnswer);
        Coordinator.ShowOptions(AButton);
        return Log;
    }

    TEditorSession Session{16, 8};
    TMainCanvasController Canvas;
    TWorkspaceStateController Workspace;
    TDliWorkspaceController Dli;
    TStampWorkspaceController Stamp;
    TBrushDefinition Brush;
    TMainFormState State;
    std::function<bool(TToolOptionPopupRequest&)> Answer;
    std::vector<std::string> Log;
    std::vector<TToolOptionPopupRequest> Requests;
    TMainToolOptionCoordinator Coordinator;
};

TEST_F(ToolOptionsFixture, AConfirmedPopupIsAppliedByItsButtonAndACancelledOneChangesNothing)
{
    // Turns an edit of the request into an Answer that confirms. AEdit is captured by copy because
    // the returned lambda outlives the call that made it.
    const auto confirm = [](std::function<void(TToolOptionPopupRequest&)> AEdit) {
        return [AEdit](TToolOptionPopupRequest& ARequest) {
            AEdit(ARequest);
            return true;
        };
    };
    struct TCase {
        TIconButtonId Button;
        std::function<bool(TToolOptionPopupRequest&)> Answer;
        std::vector<std::string> Log;
        bool Modified = false;
    };
    // The cases share one fixture and run in order, so a value applied by one is the live value
    // for the next. Numbers in the log are the enum or kind values, so renumbering those changes
    // the expectations. The copy button has no options, hence not even a popup entry.
    const TCase cases[] = {
        {ibMaskOverlay, confirm([](TToolOptionPopupRequest& r) { r.MaskOpacity = 0; }),
         {"popup 15", "opacity 0", "opacity changed"}},
        {ibRollDown, confirm([](TToolOptionPopupRequest& r) { r.RollStep = 8; }), {"popup 17", "save", "status"}},
        {ibRedo, confirm([](TToolOptionPopupRequest& r) { r.HistorySteps = 2; }), {"popup 3", "redo 2"}},
        // The tool's own popups select the tool first, the zoom popup does not.
        {ibToolSpray, [](TToolOptionPopupRequest&) { return false; }, {"tool 8", "popup 24"}},
        {ibToolBrush, confirm([](TToolOptionPopupRequest&) {}), {"tool 7", "popup 23", "save", "status"}},
        {ibZoom, [](TToolOptionPopupRequest&) { return false; }, {"popup 4"}},
        // A graphics mode popup confirmed with the session's own mode sets nothing.
        {ibGraphicsMode, confirm([](TToolOptionPopupRequest&) {}), {"popup 5"}},
        {ibGraphicsMode, confirm([](TToolOptionPopupRequest& r) { r.GraphicsMode = TAtariGraphicsMode::agmMonoHires; }),
         {"popup 5", "mode 1"}},
        // Unchanged tile size: no modification, no save.
        {ibTileGrid, confirm([](TToolOptionPopupRequest&) {}), {"popup 9"}},
        {ibTileGrid, confirm([](TToolOptionPopupRequest& r) { r.TileWidth = 16; }),
         {"popup 9", "capture", "save", "invalidate", "status"},
         true},
        {ibCopy, confirm([](TToolOptionPopupRequest&) {}), {}},
    };
    for (const TCase& c : cases) {
        // Cleared before each case, so a change made by an earlier one cannot pass for this one's.
        // Of the cases here only the new tile width alters the document; roll step and brush
        // options are merely saved as settings.
        Session.SetModified(false);
        EXPECT_EQ(Run(c.Button, c.Answer), c.Log) << static_cast<int>(c.Button);
        EXPECT_EQ(Session.Modified(), c.Modified) << static_cast<int>(c.Button);
    }
    // The log shows only that something was saved; these two lines prove the edited values reached
    // the form state and the session.
    EXPECT_EQ(State.RollStep, 8);
    EXPECT_EQ(Session.TileWidth(), 16);
}

TEST_F(ToolOptionsFixture, TheRequestStartsFromTheLiveValues)
{
    // Each value set here is meant to differ from what a freshly built request would hold, so a
    // field that is not copied from its source shows up below.
    State.AutoMaskBorder = 5;
    State.ViewMaskVisible = false;
    Dli.SetTimingBarVisible(false);
    Session.SetGraphicsMode(TAtariGraphicsMode::agmGtiaNineColor);
    // Both popups are cancelled, since only the starting values matter. Undo and redo differ in
    // the history they offer: each must get its own manager, compared by address.
    Run(ibUndo, [](TToolOptionPopupRequest&) { return false; });
    Run(ibRedo, [](TToolOptionPopupRequest&) { return false; });
    ASSERT_EQ(Requests.size(), 2u);
    const TToolOptionPopupRequest& undo = Requests[0];
    EXPECT_EQ(undo.UndoManager, &Session.UndoManager());
    EXPECT_EQ(Requests[1].UndoManager, &Session.RedoManager());
    EXPECT_EQ(undo.AutoMaskBorder, 5);
    EXPECT_FALSE(undo.ViewFlags.MaskVisible);
    EXPECT_FALSE(undo.ViewFlags.DliTimingBarVisible);
    EXPECT_EQ(undo.GraphicsMode, TAtariGraphicsMode::agmGtiaNineColor);
    EXPECT_EQ(undo.ZoomItems, (std::vector<std::string>{"1x", "2x", "4x"}));
    EXPECT_EQ(undo.ZoomIndex, 2);
}

TEST_F(ToolOptionsFixture, TheBrushSliderFollowsTheBrushEvenWhenThePopupIsCancelled)
{
    // The edited position is handed to the slider although the answer is false, and no save or
    // status follows. Confirming without an edit, as the table above does for the same button,
    // sends no slider value.
    EXPECT_EQ(Run(ibToolBrush,
                  [](TToolOptionPopupRequest& r) {
                      r.BrushSize.Position = 9;
                      return false;
                  }),
              (std::vector<std::string>{"tool 7", "popup 23", "brush size 9"}));
}

TEST_F(ToolOptionsFixture, TheGuidesButtonOpensItsPopupOnceAndOnlyForAnActiveScreen)
{
    // No screen is active yet, so the button does nothing. The empty Answer plays no part here,
    // because the guides have their own popup slot.
    EXPECT_EQ(Run(ibCanvasGuides, {}), std::vector<std::string>{});
    (void)Session.BindLiveDocument();
    Session.ActiveScreenContext().ResetDefaultBoundScreen("A");
    EXPECT_EQ(Run(ibCanvasGuides, {}), std::vector<std::string>{"guides"});
    // The guard is down again afterwards.
    EXPECT_EQ(Run(ibCanvasGuides, {}), std::vector<std::string>{"guides"});
}

TEST_F(ToolOptionsFixture, RequiredCollaborators)
{
    // Each call leaves out just one of session, canvas and workspace, so it is that pointer which
    // must raise the exception. The others may be null, as the coordinator built further down
    // shows.
    EXPECT_THROW(TMainToolOptionCoordinator(nullptr, nullptr, nullptr, &Canvas, &Workspace, nullptr, nullptr, nullptr, {}),
                 EArgumentNilException);
    EXPECT_THROW(TMainToolOptionCoordinator(&Session, nullptr, nullptr, nullptr, &Workspace, nullptr, nullptr, nullptr, {}),
                 EArgumentNilException);
    EXPECT_THROW(TMainToolOptionCoordinator(&Session, nullptr, nullptr, &Canvas, nullptr, nullptr, nullptr, nullptr, {}),
                 EArgumentNilException);
    // Without a popup slot nothing opens and nothing is applied.
    TMainToolOptionCoordinator bare(&Session, nullptr, nullptr, &Canvas, &Workspace, nullptr, nullptr, nullptr, {});
    // With an empty port the call has to return quietly, and the tile width stays at the session's
    // initial 8.
    bare.ShowOptions(ibTileGrid);
    EXPECT_EQ(Session.TileWidth(), 8);
}

} // namespace
} // namespace orvik::main_tool_option_coordinator_tests
