/*
 * Checks that the undo coordinator takes snapshots of picture, selection and, where needed, the
 * project, and puts them back through the window's port. PushUndo or PushProjectUndo must run
 * before an edit, since the snapshot holds the state to return to; UndoSteps and RedoSteps then
 * restore the newest entry and move the present state to the opposite stack. The fixture joins a
 * real session, world map and workspace state with a port that records calls and can be made to
 * fail, so the tests can compare both stacks, the live image and the image stored in the project
 * after each step.
 */
#include "mainwindow/coordinators/MainUndoCoordinator.h"

#include "mainwindow/WorkspaceStateController.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"
#include "model/ThrowsMessage.h"
#include "workspaces/WorldMapWorkspaceController.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvik::main_undo_coordinator_tests {
namespace {

using enum TEditorWorkspaceState;

// Each case leaves out one of the three objects and must fail in the constructor with the same
// message, so a missing object is reported at start and not at the first undo.
TEST(MainUndoCoordinator, NeedsTheWholeDocumentState)
{
    TEditorSession session(8, 4);
    TWorldMapWorkspaceController worldMap;
    TWorkspaceStateController state;
    struct Case { TEditorSession* Session; TWorldMapWorkspaceController* WorldMap; TWorkspaceStateController* State; };
    const Case cases[] = {{nullptr, &worldMap, &state}, {&session, nullptr, &state}, {&session, &worldMap, nullptr}};
    for (const Case& c : cases)
        EXPECT_TRUE(ThrowsMessage<EArgumentNilException>([&] { TMainUndoCoordinator(c.Session, c.WorldMap, c.State); },
                                                         "Koordynator Undo wymaga kompletnego stanu dokumentu."));
}

// A bound 8 x 4 session whose project holds the active screen; the window's side records what it
// is asked to do and holds the canvas selection.
class MainUndoFixture : public testing::Test {
protected:
    MainUndoFixture()
    {
        (void)Session.BindLiveDocument();
        Context().ResetDefaultBoundScreen("Ekran 1");
    }

    TMainUndoUiPort Port()
    {
        TMainUndoUiPort port;
        // Writes the live image into the active screen of the project, so that a snapshot of the
        // project has the latest pixels. The check matters for a project without screens, where
        // nothing is active.
        port.CaptureActiveScreen = [this] {
            if (Context().ActiveScreen() != nullptr) Context().CaptureBoundScreen(nullptr);
        };
        port.QueryDescription = [this](std::string& ADescription) { ADescription = Description; };
        port.SyncCharacterDocument = [this](bool) { Calls.push_back("sync characters"); };
        port.SyncActiveScreenLayout = [this] { Calls.push_back("sync layout"); };
        // Unlike the recording callbacks, this one really switches the state, so a test can see
        // which workspace an undo ends in.
        port.SetWorkspaceState = [this](TEditorWorkspaceState AState) { State.TransitionTo(AState); };
        port.CanvasFreeMoveBlock = [this] { Calls.push_back("free block"); };
        port.CanvasSetPastePreview = [this](bool AActive) { Calls.push_back(AActive ? "paste on" : "paste off"); };
        port.CanvasSelection = [this] { return CanvasRegion; };
        port.CanvasTakeSelection = [this](const TSelectionRegion& ARegion) { CanvasRegion = ARegion; };
        port.ShowImageSize = [this](std::int32_t AWidth, std::int32_t AHeight) { ShownSize = {AWidth, AHeight}; };
        // The status update is the last call of a restore, so throwing here fails the step when
        // picture and selection have already been put back. That is what makes it a test of the
        // rollback.
        port.UpdateStatus = [this] {
            if (FailStatus) throw Exception("Pasek stanu zniknal.");
            Calls.push_back("status");
        };
        return port;
    }
    TActiveScreenContext& Context() { return Session.ActiveScreenContext(); }
    // Reads the copy kept in the project, which may differ from the live Session.Image() until the
    // active screen is captured.
    std::uint8_t StoredPixel(int AX, int AY) { return Context().ActiveScreen()->Image().GetPixel(AX, AY); }
    int UndoCount() const { return Session.UndoManager().Count(); }
    int RedoCount() const { return Session.RedoManager().Count(); }

    TEditorSession Session{8, 4};
    TWorldMapWorkspaceController WorldMap;
    TWorkspaceStateController State;
    // Takes the addresses of the members above, so it has to stay declared after them. The port is
    // missing until a test calls ConfigureRuntime.
    TMainUndoCoordinator Undo{&Session, &WorldMap, &State};
    std::string Description;
    std::vector<std::string> Calls;
    TSelectionRegion CanvasRegion;
    TPoint ShownSize;
    bool FailStatus = false;
};

TEST_F(MainUndoFixture, UndoAndRedoBringBackPictureAndSelection)
{
    Undo.ConfigureRuntime(Port());
    const std::uint8_t maskBits[] = {1, 0, 0, 1};
    CanvasRegion = TSelectionRegion::Rectangle({1, 1, 3, 3});
    Description = "Olowek";
    // The snapshot holds the rectangle and an untouched picture; the pixel and the mask set below
    // belong to the state that undo moves to the redo stack.
    Undo.PushUndo();
    Session.Image().SetPixel(2, 1, 3);
    CanvasRegion = TSelectionRegion::Mask({4, 0, 6, 2}, maskBits);

    Undo.UndoSteps(1);
    EXPECT_EQ(Session.Image().GetPixel(2, 1), 0);
    EXPECT_EQ(CanvasRegion.Kind(), TSelectionRegionKind::srkRectangle);
    EXPECT_EQ(CanvasRegion.Bounds(), (TRect{1, 1, 3, 3}));
    EXPECT_EQ(UndoCount(), 0);
    ASSERT_EQ(RedoCount(), 1);
    // The description travels with the step, so the redo list can name it as the undo list did.
    EXPECT_EQ(Session.RedoManager().Newest()->Description, "Olowek");
    EXPECT_TRUE(Session.Modified());
    EXPECT_EQ(ShownSize, (TPoint{8, 4}));
    EXPECT_EQ(Calls, (std::vector<std::string>{"free block", "paste off", "sync characters", "status"}));
    // The restored picture is the active screen's content from now on.
    EXPECT_EQ(StoredPixel(2, 1), 0);

    Undo.RedoSteps(1);
    EXPECT_EQ(Session.Image().GetPixel(2, 1), 3);
    EXPECT_TRUE(CanvasRegion.IsMask());
    EXPECT_EQ(CanvasRegion.Bounds(), (TRect{4, 0, 6, 2}));
    // The mask covers 2 x 2 pixels and its bits 1, 0, 0, 1 select two of them, so the count shows
    // that the bits came back and not just the bounds.
    EXPECT_EQ(CanvasRegion.SelectedCount(), 2);
    EXPECT_EQ(StoredPixel(2, 1), 3);
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_EQ(RedoCount(), 0);
}

TEST_F(MainUndoFixture, EmptyStacksSuppressionAndStepCounts)
{
    Undo.ConfigureRuntime(Port());
    // Stepping on empty stacks must have no side effects: the session is not marked as modified
    // and the window is not called.
    Undo.UndoSteps(1);
    Undo.RedoSteps(3);
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_EQ(RedoCount(), 0);
    EXPECT_FALSE(Session.Modified());
    EXPECT_TRUE(Calls.empty());

    // Each push precedes its edit, so the snapshots hold 0, 1 and 2 while the picture ends at 3.
    // Two steps back then lead from 3 over 2 to 1.
    for (std::uint8_t value : {1, 2, 3}) {
        Undo.PushUndo();
        Session.Image().SetPixel(0, 0, value);
    }
    Undo.UndoSteps(2);
    EXPECT_EQ(Session.Image().GetPixel(0, 0), 1);
    // Undo on an empty stack leaves redo alone.
    Undo.UndoSteps(5);
    EXPECT_EQ(Session.Image().GetPixel(0, 0), 0);
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_EQ(RedoCount(), 3);
    Undo.UndoSteps(1);
    EXPECT_EQ(RedoCount(), 3);

    // While suppressed, a push does nothing at all: it adds no entry and also keeps the redo
    // stack, which an ordinary push empties, as the last two lines show.
    Undo.SetCaptureSuppressed(true);
    Undo.PushUndo();
    Undo.PushProjectUndo("Nowy ekran");
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_EQ(RedoCount(), 3);
    Undo.SetCaptureSuppressed(false);
    Undo.PushUndo();
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_EQ(RedoCount(), 0);
}

// The layout view edits the active screen's layout, which lives in the project.
TEST_F(MainUndoFixture, TheProjectGoesWithWorldMapLayoutAndProjectPushesOnly)
{
    // Pushing works without ConfigureRuntime; only restoring needs the window. The project is left
    // out of an ordinary picture step, and the null pointer is what marks such a step.
    Undo.PushUndo();
    EXPECT_EQ(Session.UndoManager().Newest()->ScreenWorldProject, nullptr);
    Undo.PushProjectUndo("Nowy ekran");
    ASSERT_NE(Session.UndoManager().Newest()->ScreenWorldProject, nullptr);
    EXPECT_EQ(Session.UndoManager().Newest()->Description, "Nowy ekran");
    // Tile and map editing do not alter the project, so their steps stay without it like those of
    // the picture.
    for (TEditorWorkspaceState workspace : {ewsTile, ewsMap}) {
        State.TransitionTo(workspace);
        Undo.PushUndo();
        EXPECT_EQ(Session.UndoManager().Newest()->ScreenWorldProject, nullptr) << static_cast<int>(workspace);
    }
    for (TEditorWorkspaceState workspace : {ewsWorldMap, ewsScreenLayout}) {
        State.TransitionTo(workspace);
        Undo.PushUndo();
        EXPECT_NE(Session.UndoManager().Newest()->ScreenWorldProject, nullptr) << static_cast<int>(workspace);
    }
}

// The map is 2 x 1 and the screen sits in its second cell (1, 0), so the check after the undo
// covers the contents of the map as well as its existence.
TEST_F(MainUndoFixture, WorldMapUndoRestoresTheMapsAndTheirSelection)
{
    Undo.ConfigureRuntime(Port());
    TScreenWorldProject& project = Context().Project();
    const std::uint32_t yard = project.AddScreen("Dziedziniec", 8, 4).Id();
    const std::uint32_t castle = project.AddMap("Zamek", 2, 1).Id();
    project.PlaceScreen(project.FindMapById(castle), 1, 0, yard);
    State.TransitionTo(ewsWorldMap);
    WorldMap.SelectMap(&project, castle);
    WorldMap.SelectScreen(&project, yard);
    Undo.PushUndo();

    project.DeleteMapById(castle);
    project.DeleteScreenById(yard);
    // Normalize moves the selection off the deleted map and screen. The ids found after the undo
    // must therefore come from the snapshot and not be left over.
    WorldMap.Normalize(&project, Context().ActiveScreenId());
    Undo.UndoSteps(1);
    const TScreenWorldProject& restored = Context().Project();
    ASSERT_NE(restored.FindMapById(castle), nullptr);
    EXPECT_EQ(restored.FindMapById(castle)->GetScreenId(1, 0), yard);
    EXPECT_EQ(WorldMap.SelectedMapId(), castle);
    EXPECT_EQ(WorldMap.SelectedScreenId(), yard);
    EXPECT_TRUE(State.IsWorldMap());

    // A step back to a project without maps leaves the world-map workspace.
    Session.RedoManager().Clear();
    Session.UndoManager().Clear();
    project.DeleteMapById(castle);
    WorldMap.Normalize(&Context().Project(), Context().ActiveScreenId());
    // This snapshot is taken in the world-map workspace but holds no map. Undoing the added map
    // leaves nothing to show there, so the selection becomes 0 and the state goes back to
    // graphics.
    Undo.PushUndo();
    WorldMap.SelectMap(&Context().Project(), Context().Project().AddMap("Las", 1, 1).Id());
    Undo.UndoSteps(1);
    EXPECT_EQ(Context().Project().MapCount(), 0);
    EXPECT_EQ(WorldMap.SelectedMapId(), 0u);
    EXPECT_TRUE(State.IsGraphics());
}

TEST_F(MainUndoFixture, CharacterSyncFollowsTheRestoredMode)
{
    Undo.ConfigureRuntime(Port());
    struct Case {
        const char* What;
        TAtariGraphicsMode Mode;
        bool CharacterSet;
        TEditorWorkspaceState PushedIn;
        TEditorWorkspaceState Workspace;
        std::vector<std::string> Syncs;
    };
    // The character data is synchronised from the picture in a bitmap mode or when no set exists.
    // With a set, only a picture step undone in the layout view needs work, because then the
    // layout has to follow the restored pixels.
    const Case cases[] = {
        {"pixels", TAtariGraphicsMode::agmFourColorWide, false, ewsGraphics, ewsGraphics, {"sync characters"}},
        {"characters without a set", TAtariGraphicsMode::agmFiveColorChar, false, ewsGraphics, ewsGraphics,
         {"sync characters"}},
        {"characters in the graphics view", TAtariGraphicsMode::agmFiveColorChar, true, ewsGraphics, ewsGraphics, {}},
        // The restored picture is what the layout must show.
        {"a picture step in the layout view", TAtariGraphicsMode::agmHiresChar, true, ewsGraphics, ewsScreenLayout,
         {"sync layout"}},
        // The layout came back with its screen.
        {"a layout step in the layout view", TAtariGraphicsMode::agmHiresChar, true, ewsScreenLayout, ewsScreenLayout,
         {}},
    };
    for (const Case& c : cases) {
        Session.SetGraphicsMode(c.Mode);
        // The cases share one session, so the character document is rebuilt each time; otherwise
        // the set of an earlier case would change the result.
        Session.CharacterDocument().Clear();
        if (c.CharacterSet) Session.CharacterDocument().AddCharacterSet();
        // The workspace at the time of the push decides whether the step carries the project, the
        // one at the time of the undo decides what has to be refreshed. The two are therefore set
        // separately.
        State.TransitionTo(c.PushedIn);
        Undo.PushUndo();
        State.TransitionTo(c.Workspace);
        Calls.clear();
        Undo.UndoSteps(1);
        std::vector<std::string> syncs;
        // Only the sync calls are compared; the block, paste and status calls made by a step are
        // not the subject here.
        for (const std::string& call : Calls)
            if (call.starts_with("sync")) syncs.push_back(call);
        EXPECT_EQ(syncs, c.Syncs) << c.What;
    }
}

// A tile, map or layout editor whose grid the step took away, or whose mode lost its characters,
// is left rather than shown empty; other workspaces are not asked.
TEST_F(MainUndoFixture, AnEditorWithoutItsGridIsLeft)
{
    struct Case {
        const char* What;
        TEditorWorkspaceState Workspace;
        TAtariGraphicsMode Mode;
        bool GridExists;
        bool Left;
    };
    // The bitmap case leaves the layout although the grid exists, so the mode is a reason of its
    // own. The picture case has no grid and must stay, as graphics does not depend on one.
    const Case cases[] = {
        {"tile gone", ewsTile, TAtariGraphicsMode::agmFiveColorChar, false, true},
        {"tile there", ewsTile, TAtariGraphicsMode::agmFiveColorChar, true, false},
        {"map gone", ewsMap, TAtariGraphicsMode::agmFiveColorChar, false, true},
        {"map there", ewsMap, TAtariGraphicsMode::agmFiveColorChar, true, false},
        {"layout gone", ewsScreenLayout, TAtariGraphicsMode::agmFiveColorChar, false, true},
        {"layout in a bitmap mode", ewsScreenLayout, TAtariGraphicsMode::agmFourColorWide, true, true},
        {"picture", ewsGraphics, TAtariGraphicsMode::agmFiveColorChar, false, false},
    };
    bool gridExists = true;
    int leaves = 0;
    TMainUndoUiPort port = Port();
    port.EditedGridExists = [&] { return gridExists; };
    // The callback itself has to change the workspace; the counter shows that it is asked once and
    // not repeatedly within a step.
    port.LeaveGridEditor = [&] {
        ++leaves;
        State.TransitionTo(ewsGraphics);
    };
    Undo.ConfigureRuntime(port);
    for (const Case& c : cases) {
        Session.SetGraphicsMode(c.Mode);
        Session.CharacterDocument().Clear();
        Session.CharacterDocument().AddCharacterSet();
        // The push is made in graphics so that the step carries no project. The grid disappears
        // only afterwards, as if the undo had removed it.
        State.TransitionTo(ewsGraphics);
        Undo.PushUndo();
        State.TransitionTo(c.Workspace);
        gridExists = c.GridExists;
        leaves = 0;
        Undo.UndoSteps(1);
        EXPECT_EQ(leaves, c.Left ? 1 : 0) << c.What;
        EXPECT_EQ(State.State(), c.Left ? ewsGraphics : c.Workspace) << c.What;
    }
}

// One notice per step tells the views what came back: the picture and its documents, the project
// only with a state that holds it, and the history either way.
TEST_F(MainUndoFixture, EachStepTellsTheSessionsObserversWhatCameBack)
{
    using enum TEditorSessionChangePart;
    Undo.ConfigureRuntime(Port());
    std::vector<TEditorSessionChange> notices;
    // Only notices that touch the history are kept, and the list is emptied before each step, so
    // those sent by the pushes do not count.
    const TEditorSessionSubscription subscription = Session.Subscribe([&](const TEditorSessionChange& AChange) {
        if (AChange.Affects({escHistory})) notices.push_back(AChange);
    });
    Undo.PushUndo();
    Undo.PushProjectUndo("Nowy ekran");
    // Steps come off in reverse order: undo meets the project step first, then the picture step,
    // and redo meets them the other way round. A redo of the project step must announce the
    // project too, so the entry made during its undo has to hold one.
    const struct {
        bool Redo;
        bool Project;
    } steps[] = {{false, true}, {false, false}, {true, false}, {true, true}};
    for (const auto& step : steps) {
        notices.clear();
        step.Redo ? Undo.RedoSteps(1) : Undo.UndoSteps(1);
        ASSERT_EQ(notices.size(), 1u) << step.Redo << step.Project;
        EXPECT_TRUE(notices[0].Affects({escImage})) << step.Redo << step.Project;
        EXPECT_TRUE(notices[0].Affects({escTileData})) << step.Redo << step.Project;
        EXPECT_EQ(notices[0].Affects({escScreenContext}), step.Project) << step.Redo << step.Project;
    }
}

// A step of the picture goes back into the screen it was taken on, shown first, and never into
// the screen that happens to be shown: here a step on A, then one on B, taken back from A.
TEST_F(MainUndoFixture, APictureStepGoesBackOnlyIntoItsOwnScreen)
{
    const std::uint32_t a = Context().ActiveScreenId();
    const std::uint32_t b = Context().Project().AddScreen("Ekran 2", 8, 4).Id();
    // The shown screen's latest pixels are in the live image, so it is captured before the project
    // is read. The cast keeps a failed comparison readable as a number and not as a character.
    const auto stored = [this](std::uint32_t AId, int AX, int AY) {
        Context().CaptureBoundScreen(nullptr);
        return static_cast<int>(Context().Project().FindScreenById(AId)->Image().GetPixel(AX, AY));
    };
    struct Case {
        const char* Name;
        // What showing a screen does; AShow activates it.
        std::function<void(std::uint32_t AId, const std::function<void()>& AShow)> Open;
        bool DeleteB;
        std::uint32_t Shown;
        int UndoLeft, RedoLeft;
        // Afterwards: A's pixel (0,0), B's pixel (1,1), A's pixel (2,2).
        std::vector<int> Pixels;
    };
    bool pushed = false;
    // Each case starts with two undo steps, A's below B's, and pixels 1 on A and 2 on B. A refused
    // opening leaves both counts and pixels alone. A deleted screen makes B's step drop out
    // without a redo entry, so the counts end at 0 and 1.
    const Case cases[] = {
        {"shown first", [](std::uint32_t, const std::function<void()>& AShow) { AShow(); }, false, b, 1, 1, {1, 0, 0}},
        // The text tool may keep the screen: nothing is taken back.
        {"refused", [](std::uint32_t, const std::function<void()>&) {}, false, a, 2, 0, {1, 2, 0}},
        // B's step has nowhere to go; the step before it, on A, is the one taken back.
        {"screen gone", nullptr, true, a, 0, 1, {0, 0, 0}},
        // Showing B first applies a pending text on A as a step of its own: B's step is still the
        // one taken back, and the text's step stays the newest, with the text on A.
        {"a step added while showing",
         [&](std::uint32_t AId, const std::function<void()>& AShow) {
             if (AId == b && !pushed) {
                 pushed = true;
                 Undo.PushUndo();
                 Session.Image().SetPixel(2, 2, 3);
             }
             AShow();
         },
         false, b, 2, 1, {1, 0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Session.UndoManager().Clear();
        Session.RedoManager().Clear();
        // The case before may have deleted B. It returns under the same id, because b and the
        // steps on it refer to the screen by number.
        if (Context().Project().FindScreenById(b) == nullptr) Context().Project().AddScreenWithId(b, "Ekran 2", 8, 4);
        Context().ActivateBoundScreen(a);
        Session.Image().Clear(0);
        // The step on A is pushed while A is active and the one on B while B is, which is how each
        // step gets its screen. A is shown again at the end, so the newest step belongs to a
        // hidden screen.
        Undo.PushUndo();
        Session.Image().SetPixel(0, 0, 1);
        Context().ActivateBoundScreen(b);
        Session.Image().Clear(0);
        Undo.PushUndo();
        Session.Image().SetPixel(1, 1, 2);
        Context().ActivateBoundScreen(a);
        pushed = false;
        TMainUndoUiPort port = Port();
        // Without an Open function the port slot stays empty; the case with the deleted screen
        // needs none, since the step it takes back is on the shown screen.
        if (c.Open)
            port.OpenScreen = [&](std::uint32_t AId) {
                c.Open(AId, [&] { Context().ActivateBoundScreen(AId); });
            };
        Undo.ConfigureRuntime(port);
        if (c.DeleteB) Context().Project().DeleteScreenById(b);

        Undo.UndoSteps(1);
        EXPECT_EQ(Context().ActiveScreenId(), c.Shown);
        EXPECT_EQ(UndoCount(), c.UndoLeft);
        EXPECT_EQ(RedoCount(), c.RedoLeft);
        EXPECT_EQ(stored(a, 0, 0), c.Pixels[0]);
        // B's pixel can only be read if the screen still exists, so the middle value of the
        // deleted case is not used.
        if (!c.DeleteB) {
            EXPECT_EQ(stored(b, 1, 1), c.Pixels[1]);
        }
        EXPECT_EQ(stored(a, 2, 2), c.Pixels[2]);
    }
}

// Showing the screen of the step aimed at applies a pending text on the screen left, as a step of
// its own; the key still takes back the step aimed at, whichever of the two took the project, and
// the text stays as the newest step, which undoes only the text. Redo brings both back.
TEST_F(MainUndoFixture, AStepAddedWhileShowingStaysAboveTheOneTakenBack)
{
    const std::uint32_t a = Context().ActiveScreenId();
    const std::uint32_t b = Context().Project().AddScreen("Ekran 2", 8, 4).Id();
    // A's pixel (2,2) is the text, B's pixel (1,1) the step aimed at.
    const auto stored = [this, a, b] {
        // Captures first, so the pair is right whichever of the two screens is shown.
        Context().CaptureBoundScreen(nullptr);
        return std::vector<int>{Context().Project().FindScreenById(a)->Image().GetPixel(2, 2),
                                Context().Project().FindScreenById(b)->Image().GetPixel(1, 1)};
    };
    struct Case {
        const char* Name;
        bool StepTakesProject;
        bool TextTakesProject;
    };
    // A project snapshot holds both screens, so restoring it whole would undo too much: the step's
    // snapshot predates the text and would erase it, and the text's snapshot still has B's pixel
    // at 2 and would bring it back.
    const Case cases[] = {
        {"pictures", false, false},
        {"the step with the project", true, false},
        {"the text with the project", false, true},
        {"both with the project", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Session.UndoManager().Clear();
        Session.RedoManager().Clear();
        Context().ActivateBoundScreen(a);
        Session.Image().Clear(0);
        Context().ActivateBoundScreen(b);
        Session.Image().Clear(0);
        if (c.StepTakesProject) Undo.PushProjectUndo("Krok");
        else Undo.PushUndo();
        Session.Image().SetPixel(1, 1, 2);
        Context().ActivateBoundScreen(a);
        TMainUndoUiPort port = Port();
        port.OpenScreen = [&](std::uint32_t AId) {
            // The text is applied once, on leaving A while its pixel is still 0. Later openings
            // find B shown or the text present and only switch the screen, so no further step
            // disturbs the counts.
            if (Context().ActiveScreenId() == a && Session.Image().GetPixel(2, 2) == 0) {
                if (c.TextTakesProject) Undo.PushProjectUndo("Tekst");
                else Undo.PushUndo();
                Session.Image().SetPixel(2, 2, 3);
            }
            Context().ActivateBoundScreen(AId);
        };
        Undo.ConfigureRuntime(port);

        // The text's step is added during this call, yet B's step is the one removed: one entry is
        // left for undo and one for redo, and the pixels read 3 and 0.
        Undo.UndoSteps(1);
        EXPECT_EQ(Context().ActiveScreenId(), b);
        EXPECT_EQ(stored(), (std::vector<int>{3, 0}));
        EXPECT_EQ(UndoCount(), 1);
        EXPECT_EQ(RedoCount(), 1);

        // Now the text is the newest step, and its screen A has to be shown again. B's pixel must
        // stay 0, even if the text's snapshot was taken when it was 2.
        Undo.UndoSteps(1);
        EXPECT_EQ(stored(), (std::vector<int>{0, 0}));
        EXPECT_EQ(UndoCount(), 0);

        // Redo runs in the opposite order of the two undos, so the text returns first, giving 3
        // and 0, and B's pixel second, giving 3 and 2.
        Undo.RedoSteps(1);
        EXPECT_EQ(stored(), (std::vector<int>{3, 0}));
        Undo.RedoSteps(1);
        EXPECT_EQ(stored(), (std::vector<int>{3, 2}));
        EXPECT_EQ(UndoCount(), 2);
        EXPECT_EQ(RedoCount(), 0);
    }
}

TEST_F(MainUndoFixture, RestoreNeedsTheWindowAndKeepsTheStepWithout)
{
    // The push succeeds without a port, but the undo must refuse before it takes the step off the
    // stack. The same step then works as soon as the window is connected.
    Undo.PushUndo();
    Session.Image().SetPixel(1, 1, 2);
    EXPECT_TRUE(ThrowsMessage<EInvalidOperation>([&] { Undo.UndoSteps(1); },
                                                 "Koordynator Undo nie zostal polaczony z obszarem roboczym."));
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_EQ(RedoCount(), 0);
    Undo.ConfigureRuntime(Port());
    Undo.UndoSteps(1);
    EXPECT_EQ(Session.Image().GetPixel(1, 1), 0);
}

// A restore that fails leaves the stacks, the session, the project and the canvas as they were,
// and the step can be taken again once the cause is gone.
TEST_F(MainUndoFixture, AFailingWindowUpdateKeepsTheStepInBothDirections)
{
    Undo.ConfigureRuntime(Port());
    for (bool redo : {false, true}) {
        Session.UndoManager().Clear();
        Session.RedoManager().Clear();
        Session.Image().SetPixel(3, 2, 0);
        CanvasRegion = TSelectionRegion::Rectangle({0, 0, 2, 2});
        Undo.PushUndo();
        Session.Image().SetPixel(3, 2, 3);
        CanvasRegion = TSelectionRegion::Rectangle({5, 1, 8, 4});
        // For the redo round the step is undone once, so the pixel starts at 0 with one entry to
        // redo; the undo round starts at 3 with one entry to undo.
        if (redo) Undo.UndoSteps(1);
        // Brings the stored copy level with the live image, so that one expected value serves for
        // both after the failure. Modified is cleared for the same reason: a failed step must not
        // leave it set.
        Context().CaptureBoundScreen(nullptr);
        Session.SetModified(false);
        const std::uint8_t pixel = Session.Image().GetPixel(3, 2);
        const TRect region = CanvasRegion.Bounds();
        const int undoCount = UndoCount();
        const int redoCount = RedoCount();

        FailStatus = true;
        // The same call is used for the failing and the successful attempt, which shows that
        // nothing of the first remains to disturb the second.
        const auto step = [&] { redo ? Undo.RedoSteps(1) : Undo.UndoSteps(1); };
        EXPECT_TRUE(ThrowsMessage<Exception>(step, "Pasek stanu zniknal.")) << redo;
        EXPECT_EQ(UndoCount(), undoCount) << redo;
        EXPECT_EQ(RedoCount(), redoCount) << redo;
        EXPECT_EQ(Session.Image().GetPixel(3, 2), pixel) << redo;
        EXPECT_EQ(StoredPixel(3, 2), pixel) << redo;
        EXPECT_EQ(CanvasRegion.Bounds(), region) << redo;
        EXPECT_FALSE(Session.Modified()) << redo;

        FailStatus = false;
        step();
        // The pixel switches between 0 and 3, so 3 - pixel is the other value: 0 after the undo
        // and 3 after the redo. The counts move by one in opposite directions.
        EXPECT_EQ(Session.Image().GetPixel(3, 2), 3 - pixel) << redo;
        EXPECT_EQ(UndoCount(), undoCount + (redo ? 1 : -1)) << redo;
        EXPECT_EQ(RedoCount(), redoCount + (redo ? -1 : 1)) << redo;
    }
}

TEST_F(MainUndoFixture, AFailingProjectStepKeepsTheModeOfThePicture)
{
    Undo.ConfigureRuntime(Port());
    Session.SetGraphicsMode(TAtariGraphicsMode::agmMonoHires);
    Session.Image().SetMaxPixelValue(1);
    // The snapshot belongs to a picture limited to values 0 and 1, while the picture edited
    // afterwards uses the value 3. Undo therefore has to change mode and limit along with the
    // pixels.
    Undo.PushProjectUndo("Hires");
    Session.SetGraphicsMode(TAtariGraphicsMode::agmFourColorWide);
    Session.Image().SetMaxPixelValue(3);
    Session.Image().SetPixel(0, 0, 3);

    // The restored screen brings its hires picture before the window fails.
    FailStatus = true;
    EXPECT_THROW(Undo.UndoSteps(1), Exception);
    // All three must return together. Under a limit of 1 the pixel could not keep its value 3, so
    // a rollback has to bring back the limit as well as the pixels.
    EXPECT_EQ(Session.GraphicsMode(), TAtariGraphicsMode::agmFourColorWide);
    EXPECT_EQ(Session.Image().MaxPixelValue(), 3);
    EXPECT_EQ(Session.Image().GetPixel(0, 0), 3);
    EXPECT_EQ(UndoCount(), 1);
}

TEST_F(MainUndoFixture, AStateTheSessionCannotRestoreLeavesEverythingAsItWas)
{
    Undo.ConfigureRuntime(Port());
    // A project snapshot without screens names no active screen, which the session refuses.
    Context().Project().Clear();
    // Pushed while no screen is active. The project then gets a screen again, so the present state
    // is valid and only the snapshot cannot be restored.
    Undo.PushProjectUndo("Pusty projekt");
    Context().ResetDefaultBoundScreen("Ekran 1");
    Session.Image().SetPixel(0, 3, 2);
    // Stores the pixel as 2 in the project before the limit is lowered to 1. From then on the live
    // image and the stored screen differ on purpose.
    Context().CaptureBoundScreen(nullptr);
    Session.SetGraphicsMode(TAtariGraphicsMode::agmMonoHires);
    Session.Image().SetMaxPixelValue(1);

    EXPECT_THROW(Undo.UndoSteps(1), EScreenWorldError);
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_EQ(RedoCount(), 0);
    EXPECT_EQ(Session.UndoManager().Newest()->Description, "Pusty projekt");
    // The live pixel reads 1 because the lower limit cut it down from 2. The stored one further
    // down must still be 2, so the failed undo may not leave the live image written over the
    // screen.
    EXPECT_EQ(Session.Image().GetPixel(0, 3), 1);
    EXPECT_EQ(Session.Image().MaxPixelValue(), 1);
    EXPECT_EQ(Session.GraphicsMode(), TAtariGraphicsMode::agmMonoHires);
    ASSERT_EQ(Context().Project().ScreenCount(), 1);
    EXPECT_EQ(Context().ActiveScreenId(), Context().Project().GetScreen(0).Id());
    EXPECT_EQ(StoredPixel(0, 3), 2);
    EXPECT_FALSE(Session.Modified());
}

} // namespace
} // namespace orvik::main_undo_coordinator_tests
