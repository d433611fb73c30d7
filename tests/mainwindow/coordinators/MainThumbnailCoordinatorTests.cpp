/*
 * Checks how the thumbnail coordinator turns mouse positions, timer ticks, button presses and
 * docking actions into calls on its port. The fixture builds it over a real session and form
 * state, while the port answers from the View, Visible and Covered fields and writes its requests
 * into one Log, with recentring kept apart in Centred. A test sets those fields, calls the
 * coordinator and compares the log, which pins the order of the requests as well as their
 * presence. Painting and the timer are linked through the last view rectangle kept in State.
 */
#include "mainwindow/coordinators/MainThumbnailCoordinator.h"

#include "canvas/CanvasTestSupport.h"
#include "dli_pmg/PmgWorkspaceController.h"
#include "mainwindow/MainFormState.h"
#include "mainwindow/WorkspaceStateController.h"
#include "model/EditorSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvik::main_thumbnail_coordinator_tests {
namespace {

// A 160 x 96 screen at aspect 2 x 1 in a thumbnail of pixel size 2; the window and the viewport
// are played by the port, which logs what it is asked to do.
class ThumbnailFixture : public testing::Test {
protected:
    // The lambdas capture the fixture, not the local port, so they stay valid after the
    // constructor returns. The coordinator is created in the body, when the members declared after
    // it are initialised too.
    ThumbnailFixture()
    {
        TMainThumbnailPort port;
        port.QueryScreenPixelWidth = [] { return 160; };
        port.QueryScreenPixelHeight = [] { return 96; };
        port.QueryPixelAspectX = [] { return 2; };
        port.QueryPixelAspectY = [] { return 1; };
        port.QueryVisibleScreenRect = [this] { return View; };
        port.CenterMainViewOnPixel = [this](std::int32_t AX, std::int32_t AY) { Centred.push_back({AX, AY}); };
        port.SaveSettings = [this] { Log.push_back("save"); };
        port.WindowVisible = [this] { return Visible; };
        port.WindowPixelSize = [] { return 2; };
        port.UpdateWindowImageSize = [this](std::int32_t AW, std::int32_t AH, std::int32_t AX, std::int32_t AY) {
            Log.push_back("size " + std::to_string(AW) + "x" + std::to_string(AH) + " " + std::to_string(AX) + ":" +
                          std::to_string(AY));
        };
        port.InvalidateWindow = [this] { Log.push_back("repaint"); };
        port.SetRefreshTimer = [this](bool AActive) { Log.push_back(AActive ? "timer on" : "timer off"); };
        // Showing and hiding also flip Visible, so a second toggle in the same test sees the state
        // the first one left.
        port.ShowWindow = [this] {
            Visible = true;
            Log.push_back("show");
        };
        port.HideWindow = [this] {
            Visible = false;
            Log.push_back("hide");
        };
        port.WindowCovered = [this] { return Covered; };
        port.BringWindowToFront = [this] { Log.push_back("front"); };
        port.WindowClosed = [this] { Log.push_back("closed"); };
        port.DockWindow = [this](TWorkspaceDockAction AAction) {
            Log.push_back("dock " + std::to_string(static_cast<int>(AAction)));
            return true;
        };
        port.SetButtonDown = [this](bool ADown) { Log.push_back(ADown ? "button down" : "button up"); };
        Coordinator = std::make_unique<TMainThumbnailCoordinator>(&Session, &Palette, &Workspace, &Pmg, &State, port);
    }

    TEditorSession Session{160, 96};
    TAtariPalette Palette = test::ColourfulPalette();
    TWorkspaceStateController Workspace;
    TPmgWorkspaceController Pmg;
    TMainFormState State;
    std::unique_ptr<TMainThumbnailCoordinator> Coordinator;
    TRect View{10, 20, 50, 60};
    bool Visible = true;
    bool Covered = false;
    std::vector<TPoint> Centred;
    std::vector<std::string> Log;
};

// One picture pixel covers 2 x 2 = 4 window pixels across and 2 x 1 = 2 down, and the remainder is
// dropped: (33, 10) gives (8, 5) and (37, 12) gives (9, 6).
TEST_F(ThumbnailFixture, ClicksAndLeftDragsRecentreTheMainViewInsideThePictureOnly)
{
    Coordinator->MouseDown(true, 33, 10);
    Coordinator->MouseMove(true, 37, 12);
    Coordinator->MouseMove(false, 80, 80);
    Coordinator->MouseDown(false, 80, 80);
    // Column 640 is the first one past the picture, as 640 / 4 = 160, and row 193 gives 96, one
    // past the last row 95. Such positions are dropped, not clamped to the edge.
    Coordinator->MouseDown(true, 4 * 160, 10);
    Coordinator->MouseMove(true, 10, 2 * 96 + 1);
    EXPECT_EQ(Centred, (std::vector<TPoint>{{8, 5}, {9, 6}}));
}

TEST_F(ThumbnailFixture, TheTimerRepaintsOnlyWhenTheMainViewMoved)
{
    test::TTestCanvas canvas(4 * 160 + 1, 2 * 96 + 1);
    Coordinator->Paint(canvas.Canvas, canvas.Image.Width, canvas.Image.Height);
    EXPECT_TRUE(State.LastThumbnailViewValid);
    EXPECT_EQ(State.LastThumbnailViewRect, View);
    // The view's corner (10, 20) lands on window pixel (40, 40), so (40, 45) lies on the left line
    // of the frame, just below the corner.
    EXPECT_EQ(canvas.At(4 * 10, 2 * 20 + 5), State.ThumbnailViewColor) << "the view is framed";
    Coordinator->TimerTick();
    EXPECT_TRUE(Log.empty());
    View.Left = 11;
    Coordinator->TimerTick();
    EXPECT_EQ(Log, std::vector<std::string>{"repaint"});
    Coordinator->Paint(canvas.Canvas, canvas.Image.Width, canvas.Image.Height);
    // The Paint above has recorded the current view, so a tick that only compared rectangles would
    // find nothing to do; UpdateSize must drop the record.
    Coordinator->UpdateSize();
    EXPECT_FALSE(State.LastThumbnailViewValid) << "a new size forces the next tick";
    Coordinator->TimerTick();
    EXPECT_EQ(Log, (std::vector<std::string>{"repaint", "size 160x96 2:1", "repaint"}));
    Visible = false;
    // The view moves once more, so only the hidden window can be the reason that the log stays at
    // three entries.
    View.Left = 12;
    Coordinator->TimerTick();
    EXPECT_EQ(Log.size(), 3u) << "a hidden window is left alone";
}

TEST_F(ThumbnailFixture, TheButtonTogglesTheWindowAndEveryWayOfClosingReleasesIt)
{
    Visible = false;
    Coordinator->ToggleThumbnailCommand();
    EXPECT_EQ(Log, (std::vector<std::string>{"size 160x96 2:1", "show", "timer on", "button down", "repaint", "save"}));
    Log.clear();
    Coordinator->ToggleThumbnailCommand();
    EXPECT_EQ(Log, (std::vector<std::string>{"hide", "timer off", "button up", "save"}));

    // Shown but under another window, it comes to the front instead of going; hidden, covered
    // means nothing.
    for (const bool visible : {true, false}) {
        Log.clear();
        // Bringing the window to the front changes no setting, hence no save, and leaves timer and
        // button alone.
        Visible = visible;
        Covered = true;
        Coordinator->ToggleThumbnailCommand();
        const std::vector<std::string> expected =
            visible ? std::vector<std::string>{"front"}
                    : std::vector<std::string>{"size 160x96 2:1", "show", "timer on", "button down", "repaint", "save"};
        EXPECT_EQ(Log, expected) << visible;
    }
    Covered = false;

    struct Case { const char* Name; std::function<void()> Close; std::vector<std::string> Log; };
    // WindowClose answers a window that is already closing, so no hide is expected; DockAction has
    // to hide it first. After that both follow the same steps.
    const Case cases[] = {
        {"its close box", [this] { Coordinator->WindowClose(); }, {"closed", "timer off", "button up", "save"}},
        // The title buttons' close request closes it; it does not dock it.
        {"the title buttons", [this] { Coordinator->DockAction(TWorkspaceDockAction::wdaClose); },
         {"hide", "closed", "timer off", "button up", "save"}},
    };
    for (const Case& c : cases) {
        Log.clear();
        Visible = true;
        // Set beforehand, so that the check below proves the close cleared it.
        State.LastThumbnailViewValid = true;
        c.Close();
        EXPECT_EQ(Log, c.Log) << c.Name;
        EXPECT_FALSE(State.LastThumbnailViewValid) << c.Name;
    }
}

TEST_F(ThumbnailFixture, DockingRefreshesTheWindowAndSavesWhenTheWindowMoved)
{
    // No action ends before the port is asked at all, so not even a dock entry appears.
    Coordinator->DockAction(TWorkspaceDockAction::wdaNone);
    EXPECT_TRUE(Log.empty());
    Coordinator->DockAction(TWorkspaceDockAction::wdaLeft);
    EXPECT_EQ(Log, (std::vector<std::string>{"dock 1", "size 160x96 2:1", "timer on", "repaint", "save"}));
}

} // namespace
} // namespace orvik::main_thumbnail_coordinator_tests
