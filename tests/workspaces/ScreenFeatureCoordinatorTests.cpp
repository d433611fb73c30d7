#include "workspaces/ScreenFeatureCoordinator.h"

#include "model/CharacterGraphics.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"
#include "model/AtariPalette.h"
#include "model/files/ProjectFileLimits.h"
#include "model/files/ProjectScreensSection.h"
#include "model/files/ScreenWorldFiles.h"
#include "platform/BinaryIO.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/TestFolder.h"
#include "support/ProjectFileRoundTrip.h"
#include "workspaces/WorldMapWorkspaceController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace orvik::screen_feature_coordinator_tests {
namespace {

using enum TEditorWorkspaceState;
using enum TWorldMapCommand;

// Shows the work in the log: its start, and its end with whether the progress got to the end.
class TWorkLog : public IWorkIndicator {
public:
    // The log is held by reference, so these entries fall in sequence among those of the callbacks
    // and dialogs.
    explicit TWorkLog(std::vector<std::string>& ALog) : FLog(ALog) { FLog.push_back("work begins"); }
    // The end is logged on destruction, so "work ends" marks the moment the coordinator lets go of
    // the indicator, on an early exit as well as on a normal one.
    ~TWorkLog() override { FLog.push_back(FAllDone ? "work ends, all done" : "work ends"); }
    // The last report decides: 3 of 7 followed by 7 of 7 ends as "all done", while 7 of 7 followed
    // by 3 of 7 does not. A total of 0 does not count as finished, even though done and total are
    // then equal.
    void Progress(std::int64_t ADone, std::int64_t ATotal) override { FAllDone = ATotal > 0 && ADone == ATotal; }

private:
    std::vector<std::string>& FLog;
    // Stays false when no progress is reported, so work that ends without a report logs the plain
    // "work ends".
    bool FAllDone = false;
};

// Screen 1 is active and bound to the live picture, screen 2 another screen; maps "Las" and "Gory".
class ScreenFeatureFixture : public testing::Test {
public:
    // The order gives the ids the tests write as literals: the bound screen is 1 and the next one
    // 2. The live document is bound before the default screen is set up on it, and the coordinator
    // is built last, over a project that already holds two screens and two maps.
    void SetUp() override
    {
        Session.BindLiveDocument();
        Context().ResetDefaultBoundScreen("Ekran 1");
        Second = Project().AddScreen("Ekran 2", 160, 192).Id();
        Forest = Project().AddMap("Las", 3, 2).Id();
        Project().AddMap("Gory", 2, 2);
        Make();
    }
    // Builds the callbacks and the three ports and hands them to a new coordinator. The lambdas
    // capture this and read the fixture's fields when called, so a test can change an answer after
    // the coordinator exists.
    void Make()
    {
        TScreenFeatureCallbacks callbacks;
        // Pushes a genuine step besides logging it, so UndoCount() shows how many steps exist and
        // the Log shows where among the other calls they came.
        callbacks.OnPushUndo = [this](const std::string& AText) {
            Session.PushUndoStep(AText);
            Log.push_back("undo " + AText);
        };
        // Performs the switch for real before logging, so tests can check the active screen
        // afterwards. The entry appears when the coordinator asks for the switch, not when a test
        // calls the context directly.
        callbacks.OnActivateScreen = [this](std::uint32_t AId) {
            Context().ActivateBoundScreen(AId);
            Log.push_back("activate " + std::to_string(AId));
        };
        // Logs the request without switching screens; after a "leave 2" entry the active screen is
        // still the earlier one, which the world map cases below rely on.
        callbacks.OnLeaveWorldMapEditor = [this](std::uint32_t AId, bool ARestore, bool AOffer) {
            Log.push_back("leave " + std::to_string(AId) + (ARestore ? " restore" : "") + (AOffer ? " offer" : ""));
        };
        callbacks.OnToggleTileEditor = [this] { Log.push_back("tile off"); };
        callbacks.OnEnterWorldMapEditor = [this] { Log.push_back("enter map"); };
        callbacks.OnCaptureActiveScreen = [this] { Log.push_back("capture"); };
        callbacks.OnSaveSettings = [this] { ++Saves; };
        // Image and mask are resized together, so the two keep the same dimensions.
        callbacks.OnResizeCanvas = [this](int AWidth, int AHeight) {
            Session.Image().Resize(AWidth, AHeight, true);
            Session.Mask().Resize(AWidth, AHeight, true);
            Log.push_back("resize");
        };
        callbacks.OnSetGraphicsMode = [this](TAtariGraphicsMode, bool) { Log.push_back("mode"); };
        callbacks.OnSetScreenGeometry = [this](const TAtariScreenGeometry&) { Log.push_back("geometry"); };
        // By default the request is logged and supplies nothing, which lets a test see how the
        // coordinator copes when there is still no character set afterwards.
        callbacks.OnPrepareCharacterDocument = [this](bool) {
            Log.push_back("prepare");
            if (SupplyCharacterSet) Session.CharacterDocument().AddCharacterSet();
        };
        // Writes the new view into Screens itself, so a later query of the preferred view shows
        // whether the transition was reached.
        callbacks.OnApplyScreenViewTransition = [this](TScreenViewTransitionAction AAction) {
            const bool layout = AAction == TScreenViewTransitionAction::svtaEnterLayout;
            Screens.SetLayoutView(layout);
            Log.push_back(layout ? "to layout" : "to graphics");
        };
        TScreenFeatureUiPort ui;
        // The window's veto: false means the current context may not be left, and the coordinator
        // is expected to stop there.
        ui.PrepareContextChange = [this] { return Allow; };
        ui.BeginWork = [this] { return std::make_unique<TWorkLog>(Log); };
        TScreenFeatureDialogPort dialogs;
        dialogs.ShowInformation = [this](const std::string& AText) { Log.push_back("info " + AText); };
        dialogs.ShowError = [this](const std::string& AText) { Log.push_back("error " + AText); };
        dialogs.Confirm = [this](const std::string& AText) {
            Log.push_back("ask " + AText);
            return true;
        };
        // An empty Answer plays a cancelled query. Blanks such as "   " are not empty, so they
        // pass through the owner's check like typed text.
        dialogs.InputQuery = [this](const std::string&, const std::string&,
                                    const TDialogAcceptCheck<std::string>& ACheck, std::string& AValue) {
            if (Answer.empty()) return false;
            return DialogAccepts(Answer, ACheck, AValue);
        };
        // Plays the dialog in one of two ways. With NewScreenTries filled it runs the check on
        // those entries, logs each verdict and cancels; otherwise it confirms the proposal with
        // the fixture's width and height put in.
        dialogs.ExecuteNewScreenDialog = [this](const TNewScreenOptions& ADefaults,
                                                const TDialogAcceptCheck<TNewScreenOptions>& ACheck,
                                                TNewScreenOptions& AResult) {
            // Kept before anything else happens, so a test can inspect the proposed size whatever
            // the outcome of the dialog.
            NewScreenDefaults = ADefaults;
            if (!NewScreenTries.empty()) {
                // Entries tried one after another in the open dialog, which is then cancelled.
                for (const TNewScreenOptions& tried : NewScreenTries) {
                    // A fresh string for each entry, so the text logged for one refusal cannot be
                    // left over from the entry before it.
                    std::string error;
                    Log.push_back(ACheck(tried, error) ? "fits" : error);
                }
                return false;
            }
            // Name, mode and geometry stay as proposed; the size is what the fixture replaces.
            TNewScreenOptions typed = ADefaults;
            typed.Width = NewScreenWidth;
            typed.Height = NewScreenHeight;
            return DialogAccepts(typed, ACheck, AResult);
        };
        dialogs.ChooseScreenLoadFile = [this](std::string& AFile) {
            AFile = ChosenFile;
            return !AFile.empty();
        };
        dialogs.ExecuteScreenPropertiesDialog = [this](const TNewScreenOptions& ADefaults,
                                                       const TDialogAcceptCheck<TNewScreenOptions>& ACheck,
                                                       TNewScreenOptions& AResult) {
            // A complete PropertiesAnswer is taken as it is. Without one, the current properties
            // come back with Answer as the name, which makes a change of name alone.
            TNewScreenOptions typed = PropertiesAnswer.value_or(ADefaults);
            if (!PropertiesAnswer) typed.Name = Answer;
            return DialogAccepts(typed, ACheck, AResult);
        };
        dialogs.ExecuteWorldMapDefinitionDialog = [this](const std::string&, bool, bool,
                                                         const TWorldMapDialogOptions& ADefaults,
                                                         const TDialogAcceptCheck<TWorldMapDialogOptions>& ACheck,
                                                         TWorldMapDialogOptions& AResult) {
            Defaults = ADefaults;
            // An empty name together with width 0 means "press OK on what is proposed". A
            // MapAnswer with a name or a width replaces the whole proposal, so such an answer has
            // to carry the name and both dimensions.
            return DialogAccepts(MapAnswer.Name.empty() && MapAnswer.Width == 0 ? ADefaults : MapAnswer, ACheck,
                                 AResult);
        };
        dialogs.ChooseWorldMapLoadFile = [this](std::string& AFile) {
            AFile = ChosenFile;
            return !AFile.empty();
        };
        dialogs.ChooseWorldMapSaveFile = [this](const TWorldMapSaveChoice& AChoice, std::string& AFile) {
            // Recorded before the file is chosen, so the suggestion can be checked even when an
            // empty ChosenFile cancels the save.
            SaveChoice = AChoice;
            AFile = ChosenFile;
            return !AFile.empty();
        };
        // Accepts the export options unchanged, so the exports below run with what the coordinator
        // passes in.
        dialogs.ExecuteWorldMapExportDialog = [](TWorldMapExportOptions&) { return true; };
        dialogs.ChooseWorldMapExportFile =
            [this](const std::string& ASuggested,
                   const std::function<std::optional<std::string>(const std::string&)>& AQuestion,
                   std::string& AFile) {
                Log.push_back("export as " + ASuggested);
                AFile = ChosenFile;
                // As the file dialog does: a name whose file exists gets the caller's question; No
                // leaves the dialog open, and the person cancels it.
                if (!AFile.empty() && std::filesystem::exists(AFile)) {
                    // When the caller gives no question of its own, the log says "its own
                    // question"; a test can thus tell the export's text from the dialog's standard
                    // one.
                    const std::optional<std::string> question = AQuestion ? AQuestion(AFile) : std::nullopt;
                    Log.push_back("dialog asks " + question.value_or("its own question"));
                    return ReplaceAnswer;
                }
                return !AFile.empty();
            };
        // Calls the real planner with the fixture's project and palette. The list of files in a
        // replace question therefore comes from an actual plan, and the "plan" entry shows when it
        // was made relative to the question.
        dialogs.PlanWorldMapExport = [this](const std::string& AFile, const TWorldMap* AMap,
                                            const TWorldMapExportOptions& AOptions) {
            Log.push_back("plan");
            return PlanWorldMapExport(AFile, AMap, &Project(), AOptions, &Palette);
        };
        // Logged as "replace?", unlike the "dialog asks" of the file dialog, so the log shows
        // which of the two put the question. Both take their answer from ReplaceAnswer.
        dialogs.ConfirmReplace = [this](const std::string& AText) {
            Log.push_back("replace? " + AText);
            return ReplaceAnswer;
        };
        TScreenFeatureWindowPort windows;
        windows.PreviewWindowExists = [this] { return PreviewExists; };
        windows.PreviewWindowVisible = [this] { return PreviewVisible; };
        windows.StartRefreshTimer = [this] { Log.push_back("timer"); };
        // The edge is logged by its enumerator's number, hence entries such as "dock 2".
        // WindowMoves plays a window that did or did not move.
        windows.DockPreviewWindow = [this](TDockEdge AEdge) {
            Log.push_back("dock " + std::to_string(static_cast<int>(AEdge)));
            return WindowMoves;
        };
        windows.FloatPreviewWindow = [this] {
            Log.push_back("float");
            return WindowMoves;
        };
        // The workspace is passed as a function reading State, so a case can switch workspace
        // without building the coordinator again. Session, Screens and WorldMaps are passed as
        // pointers and must outlive it.
        Feature = std::make_unique<TScreenFeatureCoordinator>(
            TScreenFeatureParts{&Session, &Screens, &WorldMaps, [this] { return State; }}, std::move(callbacks), ui,
            dialogs, windows);
        // Supplies the ways out of the tile and map editors. The tile one also puts State back to
        // graphics, so what the coordinator does next finds the graphics workspace.
        Feature->ConfigureTileMapEditors(
            [this] {
                Log.push_back("tile off");
                State = ewsGraphics;
            },
            [this] { Log.push_back("map off"); });
    }
    // As the dialogs do: entries the owner's check refuses are told and stay in the open dialog,
    // which the person then cancels.
    template <typename TOptions>
    bool DialogAccepts(const TOptions& ATyped, const TDialogAcceptCheck<TOptions>& ACheck, TOptions& AResult)
    {
        // On a refusal AResult is left untouched and the reason goes to the log with a prefix that
        // tells it from an error shown after the dialog.
        std::string error;
        // A dialog opened without a check accepts what was typed.
        if (ACheck && !ACheck(ATyped, error)) {
            Log.push_back("dialog keeps its entries: " + error);
            return false;
        }
        AResult = ATyped;
        return true;
    }
    TActiveScreenContext& Context() { return Session.ActiveScreenContext(); }
    TScreenWorldProject& Project() { return Context().Project(); }
    // Counts the session's own steps, including those a test pushes directly without the callback.
    int UndoCount() const { return Session.UndoManager().Count(); }

    // The live picture is 160 x 192, the same size as screen 2; pixel counts in the growth cases
    // build on this, as in 160 * 192 = 30,720 for a duplicate.
    TEditorSession Session{160, 192};
    TScreenWorkspaceController Screens;
    TWorldMapWorkspaceController WorldMaps;
    // Declared after the session and the two controllers, so it is destroyed before the objects it
    // points to.
    std::unique_ptr<TScreenFeatureCoordinator> Feature;
    // Set by the tests, and changed by the tile editor's exit as well; a loop over cases has to
    // set it anew each time.
    TEditorWorkspaceState State = ewsGraphics;
    std::uint32_t Second = 0;
    std::uint32_t Forest = 0;
    bool Allow = true;
    bool SupplyCharacterSet = false;
    bool PreviewExists = false;
    bool PreviewVisible = false;
    bool WindowMoves = true;
    int Saves = 0;
    std::string Answer;
    std::string ChosenFile;
    int NewScreenWidth = 160;
    int NewScreenHeight = 192;
    TNewScreenOptions NewScreenDefaults;
    // When filled, switches the New screen dialog to trying entries and then cancelling, so no
    // screen results.
    std::vector<TNewScreenOptions> NewScreenTries;
    // Left empty for a change of name; set it when size, mode or geometry should change too.
    std::optional<TNewScreenOptions> PropertiesAnswer;
    bool ReplaceAnswer = true;
    const TAtariPalette Palette;
    // The initial empty name and zero width mean "accept the proposal".
    TWorldMapDialogOptions MapAnswer{"", 0, 0};
    TWorldMapDialogOptions Defaults;
    TWorldMapSaveChoice SaveChoice;
    std::vector<std::string> Log;
};

// Each attempt spoils one part, the session pointer or the workspace function, and keeps the other
// parts valid. Callbacks and ports are empty in both, so the exception has to come from the check
// of the parts.
TEST_F(ScreenFeatureFixture, AMissingCollaboratorIsRefused)
{
    EXPECT_THROW(TScreenFeatureCoordinator(TScreenFeatureParts{nullptr, &Screens, &WorldMaps, [] { return ewsGraphics; }},
                                           {}, {}, {}, {}),
                 EArgumentNilException);
    EXPECT_THROW(TScreenFeatureCoordinator(TScreenFeatureParts{&Session, &Screens, &WorldMaps, nullptr}, {}, {}, {}, {}),
                 EArgumentNilException);
}

// The way to a screen depends on the workspace shown: graphics activates it directly, the tile
// editor is closed first, and the world map hands the request to its own leave procedure. A veto
// or an unknown id such as 99 has no effect at all.
TEST_F(ScreenFeatureFixture, OpeningAScreenByWorkspace)
{
    struct TCase {
        TEditorWorkspaceState State;
        bool Allow;
        std::uint32_t Target; // 0: the second screen
        std::vector<std::string> Log;
        std::uint32_t ActiveAfter;
    };
    // In the tile row "tile off" must precede "activate 2", since the editor has to be left before
    // the picture beneath it changes. In the world map row the active screen stays 1 because the
    // leave callback here just logs.
    const TCase cases[] = {
        {ewsGraphics, true, 0, {"activate 2"}, 2},
        {ewsGraphics, false, 0, {}, 1},
        {ewsGraphics, true, 99, {}, 1},
        {ewsWorldMap, true, 0, {"leave 2 restore offer"}, 1},
        {ewsTile, true, 0, {"tile off", "activate 2"}, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.State) << " " << c.Allow << " " << c.Target);
        // An earlier row may have left screen 2 active; without going back to 1 a row that should
        // do nothing would be measured from the wrong start.
        Context().ActivateBoundScreen(1);
        Log.clear();
        State = c.State;
        Allow = c.Allow;
        Feature->OpenScreen(c.Target == 0 ? Second : c.Target);
        EXPECT_EQ(Log, c.Log);
        EXPECT_EQ(Context().ActiveScreenId(), c.ActiveAfter);
    }
}

// The graphics mode is checked first: a mode without characters is refused with no attempt to
// prepare a set. In a character mode the set is asked for once, and the view changes if one is
// there afterwards.
TEST_F(ScreenFeatureFixture, LayoutViewRefusalsAndTheCharacterSetSupply)
{
    struct TCase {
        TAtariGraphicsMode Mode;
        bool Supply;
        std::vector<std::string> Log;
    };
    const TCase cases[] = {
        {TAtariGraphicsMode::agmFourColorWide, false,
         {"info Widok ukladu ekranu wymaga znakowego trybu graficznego."}},
        {TAtariGraphicsMode::agmFiveColorChar, false,
         {"prepare", "info Brak charsetu potrzebnego do edycji ukladu ekranu."}},
        {TAtariGraphicsMode::agmFiveColorChar, true, {"prepare", "to layout"}},
    };
    for (const TCase& c : cases) {
        // Packs mode and supply into one number for the trace; the last digit tells whether a set
        // was supplied.
        SCOPED_TRACE(static_cast<int>(c.Mode) * 10 + c.Supply);
        // Removes the sets an earlier row left behind, so that whether one exists depends on this
        // row's Supply.
        Session.CharacterDocument().Clear();
        Session.SetGraphicsMode(c.Mode);
        SupplyCharacterSet = c.Supply;
        Log.clear();
        Feature->ChangeScreenView(true);
        EXPECT_EQ(Log, c.Log);
        // The view is reached in the row that supplies a set and in no other, so Supply doubles as
        // the expected preference.
        EXPECT_EQ(Screens.PreferredLayoutView(1, true), c.Supply);
    }
}

// The dialog returns the current properties with a new name. The exact log shows that no resize,
// mode or geometry call was made for values that did not change, and that the undo step is taken
// before the capture.
TEST_F(ScreenFeatureFixture, ANameOnlyPropertiesChangeIsOneUndoStepWithoutGeometryCalls)
{
    Answer = "Zamek";
    Feature->EditScreenProperties(1);
    EXPECT_EQ(Log, (std::vector<std::string>{"undo Parametry ekranu", "capture"}));
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_EQ(Project().FindScreenById(1)->Name(), "Zamek");
    EXPECT_TRUE(Session.Modified());
}

// Editing a screen that is not active first activates it. The activation comes before the undo
// step and adds none of its own, so the count ends at 1.
TEST_F(ScreenFeatureFixture, PropertiesOfAnotherScreenGoThroughTheWindowsActivation)
{
    Answer = "Zamek";
    Allow = false;
    Feature->EditScreenProperties(Second);
    // Answer is already filled, so a dialog opened in spite of the veto would go on to log an undo
    // step.
    EXPECT_TRUE(Log.empty()) << "the veto stops it before the dialog";

    Allow = true;
    Feature->EditScreenProperties(Second);
    EXPECT_EQ(Log, (std::vector<std::string>{"activate 2", "undo Parametry ekranu", "capture"}));
    EXPECT_EQ(Context().ActiveScreenId(), Second);
    EXPECT_EQ(Project().FindScreenById(Second)->Name(), "Zamek");
    EXPECT_EQ(UndoCount(), 1);
}

// The name queries of screens and world maps refuse a name the project file cannot hold while
// the query is open, so the entry stays to be shortened and nothing changes; the longest name the
// file holds is taken, and the project saves and reads back with it.
TEST_F(ScreenFeatureFixture, NameQueriesKeepANameTheFileCannotHold)
{
    // The euro sign takes three bytes in UTF-8, and 21,845 x 3 = 65,535. A limit counted in
    // characters instead of bytes would let far longer names through and fail the check below.
    std::string longest;
    for (int i = 0; i < 21845; ++i) longest += "\u20ac"; // 65,535 bytes
    // Duplicates are added at the end, so the last screen, like the last map below, is the copy
    // once the step is done.
    const auto lastScreen = [this] { return Project().GetScreen(Project().ScreenCount() - 1).Name(); };
    const auto lastMap = [this] { return Project().GetMap(Project().MapCount() - 1).Name(); };
    // Pairs a command with a reader of the name it affects: the renamed item itself, or the last
    // one for a duplicate.
    const struct {
        const char* Name;
        std::function<void()> Run;
        // The name the step gives.
        std::function<std::string()> Named;
    } cases[] = {
        {"rename screen", [this] { Feature->RenameScreen(Second); },
         [this] { return Project().FindScreenById(Second)->Name(); }},
        {"duplicate screen", [this] { Feature->DuplicateScreen(Second); }, lastScreen},
        {"rename world map", [this] { Feature->RunWorldMapCommand(wmcRename, Forest); },
         [this] { return Project().FindMapById(Forest)->Name(); }},
        {"duplicate world map", [this] { Feature->RunWorldMapCommand(wmcDuplicate, Forest); }, lastMap},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Screen, modified flag and undo steps go back to a known start, so the zeros expected
        // after the refusal and the single step after the success belong to this case alone.
        Context().ActivateBoundScreen(1);
        Session.SetModified(false);
        Session.UndoManager().Clear();
        const int screens = Project().ScreenCount();
        const int maps = Project().MapCount();
        const std::string named = c.Named();
        Log.clear();
        // One byte more than fits: 65,535 + 1 = 65,536, the number the message has to name.
        Answer = longest + "x";
        c.Run();
        // Stops the case here when nothing was logged, since Log[0] is read next.
        ASSERT_FALSE(Log.empty());
        EXPECT_EQ(Log[0], Format("dialog keeps its entries: Nazwa ma %s bajtow w UTF-8, a plik projektu zapisuje "
                                 "nazwy do %s bajtow. Skroc ja.",
                                 {AppNumberText(65536), AppNumberText(65535)}));
        EXPECT_EQ(c.Named(), named);
        EXPECT_EQ(Project().ScreenCount(), screens);
        EXPECT_EQ(Project().MapCount(), maps);
        EXPECT_EQ(UndoCount(), 0);
        EXPECT_FALSE(Session.Modified());

        // With its blanks this entry has 65,537 bytes and is still accepted, which shows that
        // blanks at the ends are removed before the length is judged.
        Answer = " " + longest + " ";
        c.Run();
        EXPECT_EQ(UndoCount(), 1);
        EXPECT_EQ(c.Named(), longest);
        EXPECT_NO_THROW(test::SaveAndReadBack(Session));
        // Puts the short names back for the next case. Screen 2 is the last screen when the
        // duplicate case begins; were it still carrying the longest name, the final check would
        // pass even if no copy had been made.
        Project().FindScreenById(Second)->SetName("Ekran 2");
        Project().FindMapById(Forest)->SetName("Las");
    }
}

// Opening from the preview is navigation: the existing undo step survives and no new one is added.
// The map selected when the preview was shown becomes the way back.
TEST_F(ScreenFeatureFixture, OpeningFromThePreviewKeepsUndoAndSetsTheWayBack)
{
    // Pushed straight into the session, so it counts in UndoCount() but leaves no entry in the
    // Log.
    Session.PushUndoStep("earlier");
    WorldMaps.SetSelectedMapId(Forest);
    Feature->ShowPreview();
    Feature->PreviewOpenScreen(Second);
    EXPECT_EQ(Log, (std::vector<std::string>{"activate 2"}));
    EXPECT_EQ(Context().ActiveScreenId(), Second);
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_EQ(WorldMaps.ReturnMapId(), Forest);
    EXPECT_EQ(WorldMaps.SelectedScreenId(), Second);

    Log.clear();
    // With the world map shown, the preview takes the same route as the screen list does, through
    // the map editor's leave procedure.
    State = ewsWorldMap;
    Feature->PreviewOpenScreen(1);
    EXPECT_EQ(Log, (std::vector<std::string>{"leave 1 restore offer"}));
}

TEST_F(ScreenFeatureFixture, WorldMapLoadPushesUndoOnlyOnSuccess)
{
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const auto folder = std::filesystem::temp_directory_path() / ("orvik_scrfeat_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto bad = folder / "zly.orvworld";
    // The temporary stream is closed at the end of this statement, so the broken file is complete
    // on disk before it is loaded.
    std::ofstream(bad) << "{ nie json";
    const auto good = folder / "las.orvworld";
    // Gives the saved map one placement, so the good file holds a map that shows a screen and not
    // just empty cells.
    Project().FindMapById(Forest)->SetScreenId(1, 1, Second);
    SaveWorldMapFile(good, Project().FindMapById(Forest), &Project());

    // A witness in the redo history: if the failed load began an undoable step or cleared the
    // history, the count of 1 below would change.
    Session.RedoManager().PushWithRegion(Session.LiveDocument(), {});
    const int maps = Project().MapCount();
    ChosenFile = bad.string();
    Feature->RunWorldMapCommand(wmcLoad, 0);
    ASSERT_FALSE(Log.empty());
    // rfind with start 0 looks at the beginning alone, so 0 means the entry starts with "error ".
    // The wording after that is left open.
    EXPECT_EQ(Log.back().rfind("error ", 0), 0u);
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_EQ(Session.RedoManager().Count(), 1);
    EXPECT_EQ(Project().MapCount(), maps);

    Log.clear();
    ChosenFile = good.string();
    Feature->RunWorldMapCommand(wmcLoad, 0);
    EXPECT_EQ(Log.front(), "undo Zmiana mapy swiata");
    EXPECT_EQ(UndoCount(), 1);
    // An assertion that ends the test, because the next line reads the map at index maps, which
    // exists once the load has added one.
    ASSERT_EQ(Project().MapCount(), maps + 1);
    EXPECT_EQ(WorldMaps.SelectedMapId(), Project().GetMap(maps).Id());
    std::filesystem::remove_all(folder);
}

TEST_F(ScreenFeatureFixture, WorldMapCommands)
{
    // A new map in a project of two maps.
    Feature->RunWorldMapCommand(wmcNew, 0);
    EXPECT_EQ(Defaults, (TWorldMapDialogOptions{"Mapa swiata 3", 4, 4}));
    ASSERT_EQ(Project().MapCount(), 3);
    EXPECT_EQ(WorldMaps.SelectedMapId(), Project().GetMap(2).Id());
    // The undo step is taken before the editor opens, so undoing returns to the project without
    // the new map.
    EXPECT_EQ(Log, (std::vector<std::string>{"undo Zmiana mapy swiata", "enter map"}));

    struct TCase {
        TWorldMapCommand Command;
        std::string Answer;
        TWorldMapDialogOptions Size;
        // Expected both as the command's return value and as one more undo step; a command that
        // changes nothing has to report false and leave the history alone.
        bool Done;
    };
    // The rows share one map and run in order. The resize to 3 x 2 is no change because the map
    // still has that size at that point, and the later 5 x 1 is one.
    const TCase cases[] = {
        {wmcRename, "LAS", {}, false},       // the same name in other letter case
        {wmcRename, "   ", {}, false},
        {wmcResize, "", {"Las", 3, 2}, false}, // the current size
        {wmcRename, " Puszcza ", {}, true},
        {wmcResize, "", {"Las", 5, 1}, true},
        {wmcDuplicate, "Kopia", {}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Command));
        const int undo = UndoCount();
        Answer = c.Answer;
        MapAnswer = c.Size;
        EXPECT_EQ(Feature->RunWorldMapCommand(c.Command, Forest), c.Done);
        EXPECT_EQ(UndoCount(), undo + (c.Done ? 1 : 0));
    }
    // The second resize answered with the name "Las" after the map had become "Puszcza". That the
    // name stands shows that a resize takes the dimensions and leaves the name; the blanks typed
    // around it are gone too.
    EXPECT_EQ(Project().FindMapById(Forest)->Name(), "Puszcza");
    EXPECT_EQ(Project().FindMapById(Forest)->WidthScreens(), 5);
    EXPECT_EQ(Project().GetMap(Project().MapCount() - 1).Name(), "Kopia");

    while (Project().MapCount() > 0) Feature->RunWorldMapCommand(wmcDelete, Project().GetMap(0).Id());
    // With the last map deleted no id is left to select, and 0 stands for none. Saving in that
    // state returns false.
    EXPECT_EQ(WorldMaps.SelectedMapId(), 0u);
    EXPECT_FALSE(Feature->RunWorldMapCommand(wmcSave, 0));
}

// A slash in the map's name would read as a folder in a path, so the suggestion has an underscore
// in its place. The map itself keeps its name.
TEST_F(ScreenFeatureFixture, SaveAndExportSuggestSafeNames)
{
    TWorldMap* map = Project().FindMapById(Forest);
    map->SetName("Las/Polnoc");
    map->SetScreenId(0, 0, 1);
    map->SetScreenId(2, 1, Second);
    // ChosenFile is still empty, so this save is cancelled at the file dialog; the suggestion is
    // what matters here.
    Feature->RunWorldMapCommand(wmcSave, Forest);
    EXPECT_EQ(SaveChoice.SuggestedFileName, "Las_Polnoc.orvworld");
    // Two of the six cells of the 3 x 2 map hold a screen; empty cells are not counted.
    EXPECT_EQ(SaveChoice.Placements, 2);
    EXPECT_EQ(SaveChoice.Width, 3);

    // In a fresh folder there is nothing to replace, so the expected log goes from the plan to the
    // work with no question between.
    const test::TTestFolder folder;
    ChosenFile = (folder / "x.worldmap.json").string();
    Log.clear();
    Feature->RunWorldMapCommand(wmcExport, Forest);
    // The capture comes first, ahead of the name and the plan, so the active screen has been taken
    // over before the export looks at the project. The message follows the end of the work, not
    // its start.
    EXPECT_EQ(Log, (std::vector<std::string>{"capture", "export as Las_Polnoc.worldmap.json", "plan", "work begins",
                                             "work ends, all done", "info Eksport mapy swiata zostal zakonczony."}));
}

// Before it writes anything the export names, in one question, the files it would replace: the
// file dialog asks it when the manifest exists, the export itself when only other files of the set
// do. No writes nothing; Yes makes and writes the files while the work is shown.
TEST_F(ScreenFeatureFixture, WorldMapExportAsksOnceBeforeItReplacesFiles)
{
    // One placed screen keeps the set small: seven files, counting the manifest.
    Project().FindMapById(Forest)->SetScreenId(0, 0, Second);
    const test::TTestFolder folder;
    ChosenFile = (folder / "las.worldmap.json").string();
    // The file names hold the screen's id and its name, with the blank of "Ekran 2" turned into an
    // underscore.
    const std::string prefix = "las_screen_" + std::to_string(Second) + "_Ekran_2";
    const std::filesystem::path source = folder / (prefix + ".dli.asm");
    // Recognisable contents: finding them unchanged proves that the file was not written, which
    // its mere existence would not.
    const std::string handEdited = "; moje poprawki\r\n";
    const std::string info = "info Eksport mapy swiata zostal zakonczony.";
    const std::string work = "work begins", worked = "work ends, all done";
    const std::string oneFile =
        "Eksport mapy swiata zastapi 1 istniejacych plikow:\r\n\r\n" + prefix + ".dli.asm\r\n\r\nZastapic je?";
    // A question lists up to five names and sums up the rest: 7 files give five lines and "...i 2
    // innych". The manifest is one of those two.
    const std::string allFiles = "Eksport mapy swiata zastapi 7 istniejacych plikow:\r\n\r\nlas.screenids\r\n" +
                                 prefix + ".orvscreen\r\n" + prefix + ".gfx\r\n" + prefix + ".dli.asm\r\n" + prefix +
                                 ".png\r\n...i 2 innych\r\n\r\nZastapic je?";
    struct TStep {
        const char* Name;
        bool Answer;
        std::vector<std::string> Log;
        bool Written;
    };
    // The order matters: the second step writes the seven files that the last two need in order to
    // find the whole set in place.
    const TStep steps[] = {
        {"only the hand-edited source exists, No", false, {"plan", "replace? " + oneFile}, false},
        {"only the hand-edited source exists, Yes", true, {"plan", "replace? " + oneFile, work, worked, info}, true},
        {"the whole set exists, No", false, {"plan", "dialog asks " + allFiles}, false},
        {"the whole set exists, Yes", true, {"plan", "dialog asks " + allFiles, work, worked, info}, true},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        // The second step overwrites this file, so it is put back before each step; otherwise the
        // comparison below could not show a later refusal.
        test::WriteFile(source, handEdited);
        // The default-made directory iterator is the end, so this counts the folder's entries: 1
        // before the first two steps, 7 before the others.
        const std::size_t before = std::distance(std::filesystem::directory_iterator(folder.Path()), {});
        ReplaceAnswer = step.Answer;
        Log.clear();
        Feature->RunWorldMapCommand(wmcExport, Forest);
        // These two entries open every step; the rest comes from the table. The suggestion follows
        // the map's name, "Las", while the file chosen is in lower case.
        std::vector<std::string> expected = {"capture", "export as Las.worldmap.json"};
        expected.insert(expected.end(), step.Log.begin(), step.Log.end());
        EXPECT_EQ(Log, expected);
        EXPECT_EQ(test::ReadFile(source) == handEdited, !step.Written);
        const std::size_t after = std::distance(std::filesystem::directory_iterator(folder.Path()), {});
        // After a No the count must be what it was, so no part of the set was left behind. After a
        // Yes it is 7, with or without earlier files, so replacing adds no extra names.
        EXPECT_EQ(after, step.Written ? 7u : before);
    }
}

// The three uses are two cells on "Las" and one on "Gory", so the number in the question has to be
// summed over the maps. The screen is also the active one, which forces a switch to the remaining
// screen.
TEST_F(ScreenFeatureFixture, DeletingAScreenUsedThreeTimes)
{
    TWorldMap* forest = Project().FindMapById(Forest);
    forest->SetScreenId(0, 0, 1);
    forest->SetScreenId(1, 0, 1);
    Project().GetMap(1).SetScreenId(1, 1, 1);
    EXPECT_TRUE(Feature->DeleteScreen(1));
    // The question comes first and the undo step before the removal, so one step covers the screen
    // and the cells it empties. The activation of screen 2 follows.
    EXPECT_EQ(Log, (std::vector<std::string>{
                       "ask Usunac ekran \"Ekran 1\"?\n\nEkran wystepuje na mapach 3 razy. Te komorki stana sie puste.",
                       "undo Usuniecie ekranu", "activate 2"}));
    EXPECT_EQ(Project().FindScreenById(1), nullptr);
    // Both maps are summed, so a single leftover cell on either one would make this differ from 0.
    EXPECT_EQ(Project().FindMapById(Forest)->CountScreenUsages(1) + Project().GetMap(1).CountScreenUsages(1), 0);
    EXPECT_EQ(UndoCount(), 1);

    Log.clear();
    // One screen is left, so the request is turned down with a message and without a question; the
    // undo count stays where the first deletion put it.
    EXPECT_FALSE(Feature->DeleteScreen(Second));
    EXPECT_EQ(Log, (std::vector<std::string>{"info Projekt musi zawierac co najmniej jeden ekran."}));
    EXPECT_EQ(UndoCount(), 1);
}

TEST_F(ScreenFeatureFixture, ScreenCommands)
{
    // A failed load leaves no undo step and keeps the redo history.
    Session.RedoManager().PushWithRegion(Session.LiveDocument(), {});
    // Loading by path passes the failure on to its caller as an exception, where the command run
    // through the file dialog would have to report it.
    EXPECT_ANY_THROW(Feature->LoadScreenFromFile("/nonexistent/ekran.orvscreen"));
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_EQ(Session.RedoManager().Count(), 1);

    struct TCase {
        std::string Answer;
        int UndoSteps;
        std::string Name;
    };
    // A name that differs in letter case alone counts as unchanged, and blanks alone are no name.
    // The row that does rename comes last, because the first two expect "Ekran 2" to be still
    // there.
    const TCase renames[] = {{"EKRAN 2", 0, "Ekran 2"}, {"  ", 0, "Ekran 2"}, {" Zamek ", 1, "Zamek"}};
    for (const TCase& c : renames) {
        SCOPED_TRACE(c.Answer);
        const int undo = UndoCount();
        Answer = c.Answer;
        Feature->RenameScreen(Second);
        EXPECT_EQ(UndoCount(), undo + c.UndoSteps);
        EXPECT_EQ(Project().FindScreenById(Second)->Name(), c.Name);
    }
    Log.clear();
    Answer = "Kopia";
    Feature->DuplicateScreen(Second);
    EXPECT_EQ(Project().ScreenCount(), 3);
    // The front of the log is checked so that the undo step is known to come before the other work
    // of the duplicate.
    EXPECT_EQ(Log.front(), "undo Duplikowanie ekranu");
}

// ---- what the project file can hold ----

// The fixture filled up to a limit of the project file. The fillers add whole screens or maps of
// the total they fill, so that no other total comes near its limit.
class ScreenGrowthFixture : public ScreenFeatureFixture {
public:
    // Screens of 1 x 1 pixels up to ACount screens in all.
    void FillScreensTo(std::int64_t ACount)
    {
        while (Project().ScreenCount() < ACount) Project().AddScreen("Punkt", 1, 1);
    }
    // Screens whose pixels bring the project's to ATotal.
    void FillPixelsTo(std::int64_t ATotal)
    {
        // The missing pixels are laid out as full squares, then one strip of whole rows, then one
        // row for the rest. For 5,000,000 missing: one 2048 x 2048 leaves 805,696, a strip of 393
        // rows takes 804,864, and a screen of 832 x 1 finishes. A total already reached adds
        // nothing.
        std::int64_t left = ATotal - MeasureProjectFile(Session).ScreenPixels;
        for (; left >= 2048 * 2048; left -= 2048 * 2048) Project().AddScreen("Duzy", 2048, 2048);
        // After the loop fewer than 2048 x 2048 pixels are left, so the strip is at most 2047 rows
        // high.
        if (left >= 2048) Project().AddScreen("Pas", 2048, static_cast<int>(left / 2048));
        if (left % 2048 > 0) Project().AddScreen("Reszta", static_cast<int>(left % 2048), 1);
    }
    void FillWorldMapsTo(std::int64_t ACount)
    {
        while (Project().MapCount() < ACount) Project().AddMap("Kropka", 1, 1);
    }
    // Maps whose cells bring the world maps' to ATotal.
    void FillWorldMapCellsTo(std::int64_t ATotal)
    {
        // One strip 4096 cells wide and one row for the remainder: 10,000 missing cells become a
        // map of 4096 x 2 and one of 1808 x 1. Two maps at most are added, which keeps the count
        // of maps far from its own limit.
        std::int64_t left = ATotal - MeasureProjectFile(Session).WorldMapCells;
        if (left >= 4096) Project().AddMap("Pas", 4096, static_cast<int>(left / 4096));
        if (left % 4096 > 0) Project().AddMap("Reszta", static_cast<int>(left % 4096), 1);
    }
    // Screens of 1 x 1 pixels whose layouts bring the layouts' cells to ATotal.
    void FillLayoutCellsTo(std::int64_t ATotal)
    {
        std::int64_t left = ATotal - MeasureProjectFile(Session).LayoutCells;
        while (left > 0) {
            // Takes whole rows of 1024 while they fit, then one shorter row. For 1,050,000 missing
            // cells: 1024 x 1024 leaves 1,424, a row of 1024 leaves 400, and a row of 400 ends it.
            const int rows = static_cast<int>(std::min<std::int64_t>(left / 1024, 1024));
            const int width = rows > 0 ? 1024 : static_cast<int>(left);
            // rows is 0 in the last pass, when fewer than 1024 cells are missing; the layout then
            // needs a height of 1.
            const TCharacterMap layout(1, "Uklad", TCharacterMapKind::cmkAtariScreen, width, std::max(rows, 1),
                                       TCharacterCellRef::Background());
            Project().AddScreen("Uklad", 1, 1).SetCharacterLayout(&layout);
            // Subtracts what the layout really holds, at least one cell a pass, so the loop comes
            // to its end.
            left -= layout.CellCount();
        }
    }
    void GiveSecondALayout(int AWidthChars, int AHeightChars)
    {
        const TCharacterMap layout(1, "Uklad", TCharacterMapKind::cmkAtariScreen, AWidthChars, AHeightChars,
                                   TCharacterCellRef::Background());
        Project().FindScreenById(Second)->SetCharacterLayout(&layout);
    }
    // Screen 2 in a character mode as the text tool makes it: no layout until it is opened, then
    // one of 40 x 24 cells.
    void MakeSecondACharacterScreenWithoutLayout()
    {
        // Sets the mode directly on the stored screen, without opening it. The assertion below
        // ends this helper alone and not the calling test, though the test is still marked as
        // failed.
        Project().FindScreenById(Second)->SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
        ASSERT_EQ(Project().FindScreenById(Second)->CharacterLayout(), nullptr);
    }
    std::string SaveForestWithSecond()
    {
        // The placement is what makes the saved file carry screen 2 along, and the growth case
        // about screens counts on that.
        Project().FindMapById(Forest)->SetScreenId(1, 1, Second);
        const std::filesystem::path file = Folder.Path() / "las.orvworld";
        SaveWorldMapFile(file, Project().FindMapById(Forest), &Project());
        return file.string();
    }

    // Holds the files a growth case writes while filling and reads back while running; it belongs
    // to the fixture, so it is there for both phases.
    test::TTestFolder Folder;
};

struct TScreenGrowthCase {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters and
    // digits.
    const char* Name;
    // The step's name and the total its refusal names.
    const char* Step;
    // The label as the refusal shows it to the person; it has to belong to the same total as
    // Limit, because the two are checked separately.
    const char* Total;
    TProjectFileLimit Limit;
    // Brings the project to ARoom units under the limit the step meets.
    std::function<void(ScreenGrowthFixture& AFixture, std::int64_t ARoom)> Fill;
    // What the step adds to that total.
    std::int64_t Needs;
    // Receives the fixture as an argument because the table is built before any fixture exists.
    std::function<void(ScreenGrowthFixture& AFixture)> Run;
};

// Picks from the measured totals the one a limit applies to. A limit not listed gives -1, which no
// real count equals, so the check after filling fails at once instead of comparing the wrong
// total.
std::int64_t TotalOf(const TProjectFileTotals& ATotals, TProjectFileLimit ALimit)
{
    using L = TProjectFileLimit;
    switch (ALimit) {
    case L::pflScreens: return ATotals.Screens;
    case L::pflWorldMaps: return ATotals.WorldMaps;
    case L::pflScreenPixels: return ATotals.ScreenPixels;
    case L::pflLayoutCells: return ATotals.LayoutCells;
    case L::pflWorldMapCells: return ATotals.WorldMapCells;
    default: return -1;
    }
}

// Combines the growth fixture with a table row and a flag: false runs the row one unit past its
// limit, true exactly at it.
class ScreenGrowth : public ScreenGrowthFixture,
                     public testing::WithParamInterface<std::tuple<TScreenGrowthCase, bool>> {};

// One past a limit, a step is refused before anything changes: the message names the step, the
// total, the limit and the room left; no undo step, the modified flag as it was. At the limit the
// step is taken and the project saves and reads back whole.
TEST_P(ScreenGrowth, OnePastALimitIsRefusedAndAtTheLimitTheProjectSaves)
{
    const auto& [c, atTheLimit] = GetParam();
    // One unit of room makes the whole difference between the two runs. For the new screen of 2048
    // x 2018 pixels the room is 4,132,864 at the limit and 4,132,863 one past it.
    const std::int64_t room = atTheLimit ? c.Needs : c.Needs - 1;
    c.Fill(*this, room);
    const TProjectFileTotals before = MeasureProjectFile(Session);
    // Makes sure the filler landed exactly; if it were off by a unit, both outcomes below would be
    // judged at the wrong place.
    ASSERT_EQ(TotalOf(before, c.Limit), ProjectFileLimitValue(c.Limit) - room);
    Log.clear();
    c.Run(*this);
    if (!atTheLimit) {
        // Matched as parts of the last entry, because a refusal may reach the person inside a
        // dialog or as an error, and the log puts a different prefix before each.
        const std::string refusal = Format("Krok \"%s\"", {c.Step});
        const std::string total = Format("\n%s: limit pliku %s, wolne jeszcze %s, krok dodaje %s.",
                                         {c.Total, AppNumberText(ProjectFileLimitValue(c.Limit)),
                                          AppNumberText(room), AppNumberText(c.Needs)});
        ASSERT_FALSE(Log.empty());
        EXPECT_NE(Log.back().find(refusal), std::string::npos) << Log.back();
        EXPECT_NE(Log.back().find(total), std::string::npos) << Log.back();
        // Compares the totals as a whole, so a step that was refused for one total but had already
        // raised another would be found.
        EXPECT_EQ(MeasureProjectFile(Session), before);
        EXPECT_EQ(UndoCount(), 0);
        EXPECT_FALSE(Session.Modified());
        return;
    }
    // When the step was not taken, the failure prints the last log entry, usually the refusal that
    // explains it.
    EXPECT_EQ(UndoCount(), 1) << (Log.empty() ? "" : Log.back());
    EXPECT_TRUE(Session.Modified());
    const TProjectFileTotals after = MeasureProjectFile(Session);
    // Reaching the limit exactly confirms Needs as well: a step adding less or more than the row
    // says would miss it.
    EXPECT_EQ(TotalOf(after, c.Limit), ProjectFileLimitValue(c.Limit));
    // The writers' agreement on the totals of cells and pixels is the model's test; here the
    // counts, which are cheap to write, go through a real save.
    if (c.Limit == TProjectFileLimit::pflScreens || c.Limit == TProjectFileLimit::pflWorldMaps) {
        EXPECT_EQ(test::SaveAndReadBack(Session), after);
    }
}

// The rows differ in Needs, which is what the step adds and not the size of its result: growing a
// screen or a map counts the difference, and a screen that will gain a layout once opened counts
// that layout's 40 x 24 = 960 cells.
const TScreenGrowthCase ScreenGrowthCases[] = {
    {"NewScreenScreens", "Nowy ekran", "Ekrany", TProjectFileLimit::pflScreens,
     [](ScreenGrowthFixture& f, std::int64_t r) { f.FillScreensTo(ProjectMaxScreens - r); }, 1,
     [](ScreenGrowthFixture& f) {
         // Just 64 pixels, so the count of screens is what stops the step and not the pixels.
         f.NewScreenWidth = 8;
         f.NewScreenHeight = 8;
         f.Feature->NewScreen();
     }},
    {"NewScreenPixels", "Nowy ekran", "Piksele ekranow", TProjectFileLimit::pflScreenPixels,
     [](ScreenGrowthFixture& f, std::int64_t r) { f.FillPixelsTo(ProjectMaxScreenPixels - r); }, 2048 * 2018,
     [](ScreenGrowthFixture& f) {
         f.NewScreenWidth = 2048;
         f.NewScreenHeight = 2018;
         f.Feature->NewScreen();
     }},
    {"DuplicateScreenPixels", "Duplikowanie ekranu", "Piksele ekranow", TProjectFileLimit::pflScreenPixels,
     [](ScreenGrowthFixture& f, std::int64_t r) { f.FillPixelsTo(ProjectMaxScreenPixels - r); }, 160 * 192,
     [](ScreenGrowthFixture& f) {
         f.Answer = "Kopia";
         f.Feature->DuplicateScreen(f.Second);
     }},
    {"DuplicateScreenLayoutCells", "Duplikowanie ekranu", "Komorki ukladow znakowych ekranow",
     TProjectFileLimit::pflLayoutCells,
     [](ScreenGrowthFixture& f, std::int64_t r) {
         // Comes before the filling, which measures what is already there; given afterwards, these
         // 960 cells would push the total past the mark.
         f.GiveSecondALayout(40, 24);
         f.FillLayoutCellsTo(ProjectMaxLayoutCells - r);
     },
     40 * 24,
     [](ScreenGrowthFixture& f) {
         f.Answer = "Kopia";
         f.Feature->DuplicateScreen(f.Second);
     }},
    // A copy of a character screen without a layout gains one once opened.
    {"DuplicateScreenGainsALayout", "Duplikowanie ekranu", "Komorki ukladow znakowych ekranow",
     TProjectFileLimit::pflLayoutCells,
     [](ScreenGrowthFixture& f, std::int64_t r) {
         // The source has no layout and adds nothing to the total so far. The 960 cells are those
         // the copy will have after it is opened.
         f.MakeSecondACharacterScreenWithoutLayout();
         f.FillLayoutCellsTo(ProjectMaxLayoutCells - r);
     },
     40 * 24,
     [](ScreenGrowthFixture& f) {
         f.Answer = "Kopia";
         f.Feature->DuplicateScreen(f.Second);
     }},
    // Deleting the screen shown opens another; the live picture, not a character one, had no layout.
    {"DeleteScreenOpensOneThatGainsALayout", "Usuniecie ekranu", "Komorki ukladow znakowych ekranow",
     TProjectFileLimit::pflLayoutCells,
     [](ScreenGrowthFixture& f, std::int64_t r) {
         f.MakeSecondACharacterScreenWithoutLayout();
         f.FillLayoutCellsTo(ProjectMaxLayoutCells - r);
     },
     40 * 24, [](ScreenGrowthFixture& f) { f.Feature->DeleteScreen(1); }},
    // A character screen of a file without layouts, as older files are.
    {"LoadScreenGainsALayout", "Wczytanie ekranu", "Komorki ukladow znakowych ekranow",
     TProjectFileLimit::pflLayoutCells,
     [](ScreenGrowthFixture& f, std::int64_t r) {
         // Built in a project of its own and saved from there, so the screen counts for nothing in
         // the project under test until it is loaded.
         TScreenWorldProject elsewhere;
         TScreenDocument& screen = elsewhere.AddScreen("Obcy", 160, 192);
         screen.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
         SaveScreenFile(f.Folder.Path() / "obcy.orvscreen", &screen);
         f.ChosenFile = (f.Folder.Path() / "obcy.orvscreen").string();
         f.FillLayoutCellsTo(ProjectMaxLayoutCells - r);
     },
     40 * 24, [](ScreenGrowthFixture& f) { f.Feature->LoadScreen(); }},
    {"LoadScreenPixels", "Wczytanie ekranu", "Piksele ekranow", TProjectFileLimit::pflScreenPixels,
     [](ScreenGrowthFixture& f, std::int64_t r) {
         TScreenWorldProject elsewhere;
         SaveScreenFile(f.Folder.Path() / "obcy.orvscreen", &elsewhere.AddScreen("Obcy", 2048, 2019));
         f.ChosenFile = (f.Folder.Path() / "obcy.orvscreen").string();
         f.FillPixelsTo(ProjectMaxScreenPixels - r);
     },
     2048 * 2019, [](ScreenGrowthFixture& f) { f.Feature->LoadScreen(); }},
    // The live 160 x 192 picture grows to 2048 x 2034.
    {"ScreenPropertiesPixels", "Parametry ekranu", "Piksele ekranow", TProjectFileLimit::pflScreenPixels,
     [](ScreenGrowthFixture& f, std::int64_t r) { f.FillPixelsTo(ProjectMaxScreenPixels - r); },
     2048 * 2034 - 160 * 192,
     [](ScreenGrowthFixture& f) {
         // Mode and geometry are copied from the session, so the change comes down to the size:
         // 4,165,632 new pixels less the 30,720 they replace.
         TNewScreenOptions options;
         options.Name = "Ekran 1";
         options.Width = 2048;
         options.Height = 2034;
         options.GraphicsMode = f.Session.GraphicsMode();
         options.Geometry = f.Session.ScreenGeometry();
         f.PropertiesAnswer = options;
         f.Feature->EditScreenProperties(f.Context().ActiveScreenId());
     }},
    {"NewWorldMapMaps", "Nowa mapa swiata", "Mapy swiata", TProjectFileLimit::pflWorldMaps,
     [](ScreenGrowthFixture& f, std::int64_t r) { f.FillWorldMapsTo(ProjectMaxWorldMaps - r); }, 1,
     [](ScreenGrowthFixture& f) {
         f.MapAnswer = {"Nowa", 1, 1};
         f.Feature->RunWorldMapCommand(wmcNew, 0);
     }},
    // The largest map the dialog takes fills the cells alone: beside any other map it is refused.
    {"NewWorldMapCells", "Nowa mapa swiata", "Komorki map swiata", TProjectFileLimit::pflWorldMapCells,
     [](ScreenGrowthFixture& f, std::int64_t r) {
         while (f.Project().MapCount() > 0) f.Project().DeleteMapById(f.Project().GetMap(0).Id());
         // With the maps deleted the filler starts from zero cells. In the one-past run it adds a
         // single 1 x 1 map, and that one cell is enough to have the largest map refused.
         f.FillWorldMapCellsTo(ProjectMaxWorldMapCells - r);
     },
     4096 * 4096,
     [](ScreenGrowthFixture& f) {
         f.MapAnswer = {"Swiat", 4096, 4096};
         f.Feature->RunWorldMapCommand(wmcNew, 0);
     }},
    {"DuplicateWorldMapCells", "Duplikowanie mapy swiata", "Komorki map swiata", TProjectFileLimit::pflWorldMapCells,
     [](ScreenGrowthFixture& f, std::int64_t r) { f.FillWorldMapCellsTo(ProjectMaxWorldMapCells - r); }, 3 * 2,
     [](ScreenGrowthFixture& f) {
         f.Answer = "Kopia";
         f.Feature->RunWorldMapCommand(wmcDuplicate, f.Forest);
     }},
    {"DuplicateWorldMapMaps", "Duplikowanie mapy swiata", "Mapy swiata", TProjectFileLimit::pflWorldMaps,
     [](ScreenGrowthFixture& f, std::int64_t r) { f.FillWorldMapsTo(ProjectMaxWorldMaps - r); }, 1,
     [](ScreenGrowthFixture& f) {
         f.Answer = "Kopia";
         f.Feature->RunWorldMapCommand(wmcDuplicate, f.Forest);
     }},
    {"ResizeWorldMapCells", "Zmiana rozmiaru mapy swiata", "Komorki map swiata", TProjectFileLimit::pflWorldMapCells,
     [](ScreenGrowthFixture& f, std::int64_t r) { f.FillWorldMapCellsTo(ProjectMaxWorldMapCells - r); }, 5 * 2 - 3 * 2,
     [](ScreenGrowthFixture& f) {
         // From 3 x 2 to 5 x 2 is 10 cells in place of 6, so the step needs 4.
         f.MapAnswer = {"Las", 5, 2};
         f.Feature->RunWorldMapCommand(wmcResize, f.Forest);
     }},
    {"LoadWorldMapMaps", "Wczytanie mapy swiata", "Mapy swiata", TProjectFileLimit::pflWorldMaps,
     [](ScreenGrowthFixture& f, std::int64_t r) {
         // The file is saved before the project is filled, so loading it is the step that adds a
         // map. The original map stays in the project beside the loaded one.
         f.ChosenFile = f.SaveForestWithSecond();
         f.FillWorldMapsTo(ProjectMaxWorldMaps - r);
     },
     1, [](ScreenGrowthFixture& f) { f.Feature->RunWorldMapCommand(wmcLoad, 0); }},
    // The map's file brings the screen it shows along.
    {"LoadWorldMapScreens", "Wczytanie mapy swiata", "Ekrany", TProjectFileLimit::pflScreens,
     [](ScreenGrowthFixture& f, std::int64_t r) {
         f.ChosenFile = f.SaveForestWithSecond();
         f.FillScreensTo(ProjectMaxScreens - r);
     },
     1, [](ScreenGrowthFixture& f) { f.Feature->RunWorldMapCommand(wmcLoad, 0); }},
};

// Runs each row twice, once for each value of the flag, and names the pair, for example
// NewScreenPixelsOnePast and NewScreenPixelsAtTheLimit.
INSTANTIATE_TEST_SUITE_P(Steps, ScreenGrowth, testing::Combine(testing::ValuesIn(ScreenGrowthCases), testing::Bool()),
                         [](const testing::TestParamInfo<ScreenGrowth::ParamType>& AInfo) {
                             return std::string(std::get<0>(AInfo.param).Name) +
                                    (std::get<1>(AInfo.param) ? "AtTheLimit" : "OnePast");
                         });

// Opening a character screen that has no layout gives it one. One cell past the limit the opening
// is refused, however it is asked for, before anything changes: the screen shown stays shown, the
// way back to a world map is not set, and the message names the step, the total and the room
// left. At the limit the screen opens; an opening is no undo step either way.
TEST_F(ScreenGrowthFixture, OpeningAScreenThatGainsALayoutIsRefusedOnePastTheLimit)
{
    MakeSecondACharacterScreenWithoutLayout();
    const std::uint32_t mapId = Project().GetMap(1).Id();
    struct TCase {
        const char* Name;
        TEditorWorkspaceState State;
        std::function<void()> Open;
        // What the fixture logs of an opening that goes ahead.
        std::string Opened;
    };
    const TCase cases[] = {
        {"screen list", ewsGraphics, [&] { Feature->OpenScreen(Second); }, "activate 2"},
        {"screen list, world map shown", ewsWorldMap, [&] { Feature->OpenScreen(Second); },
         "leave 2 restore offer"},
        {"screen preview", ewsGraphics,
         [&] {
             // Gives the preview a map to return to, so that a refused opening which set the way
             // back regardless would show in the check of ReturnScreenId.
             WorldMaps.SetScreenPreviewMapId(mapId);
             Feature->PreviewOpenScreen(Second);
         },
         "activate 2"},
    };
    // At the limit first: the filler only adds.
    for (const bool atTheLimit : {true, false}) {
        // The layout needs 40 x 24 = 960 cells; the second pass leaves 959, so the filler adds one
        // cell between the passes.
        const std::int64_t room = atTheLimit ? 40 * 24 : 40 * 24 - 1;
        Context().ActivateBoundScreen(1);
        FillLayoutCellsTo(ProjectMaxLayoutCells - room);
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.Name << (atTheLimit ? ", at the limit" : ", one past"));
            Context().ActivateBoundScreen(1);
            // An opening that goes ahead may leave a return target; clearing it makes the 0
            // expected after a refusal a result of this case.
            WorldMaps.ClearReturnTarget();
            State = c.State;
            Log.clear();
            const TProjectFileTotals before = MeasureProjectFile(Session);
            c.Open();
            EXPECT_EQ(UndoCount(), 0);
            EXPECT_FALSE(Session.Modified());
            if (atTheLimit) {
                EXPECT_EQ(Log, std::vector<std::string>{c.Opened});
                // In the world map case the leave callback just logs, so the screen is not opened
                // and the total does not move.
                if (c.State != ewsWorldMap) {
                    EXPECT_EQ(Context().ActiveScreenId(), Second);
                    EXPECT_EQ(MeasureProjectFile(Session).LayoutCells, ProjectMaxLayoutCells);
                }
                continue;
            }
            const std::string refusal =
                Format("error Krok \"Otwarcie ekranu\" nie zostal wykonany: po nim projektu nie daloby sie "
                       "zapisac.\nKomorki ukladow znakowych ekranow: limit pliku %s, wolne jeszcze %s, krok dodaje %s.",
                       {AppNumberText(ProjectMaxLayoutCells), AppNumberText(room), AppNumberText(40 * 24)});
            // The log must hold this single entry: no "activate" or "leave" before it, so the
            // refusal came before the opening started.
            EXPECT_EQ(Log, std::vector<std::string>{refusal});
            EXPECT_EQ(Context().ActiveScreenId(), 1u);
            EXPECT_EQ(MeasureProjectFile(Session), before);
            EXPECT_EQ(WorldMaps.ReturnScreenId(), 0u);
        }
    }
}

// The screen list selects the screen it opens; an opening refused, by the project file or by the
// window's veto, leaves the selection on the screen shown, so the next list opens on it.
TEST_F(ScreenGrowthFixture, ARefusedOpeningLeavesTheListOnTheScreenShown)
{
    MakeSecondACharacterScreenWithoutLayout();
    // Leaves 960 - 1 = 959 cells, one fewer than the layout screen 2 would gain.
    FillLayoutCellsTo(ProjectMaxLayoutCells - 40 * 24 + 1);
    const struct {
        const char* Name;
        bool Allow;
        bool Fits;
    } cases[] = {
        {"no room for the layout it gains", true, false},
        {"vetoed", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Context().ActivateBoundScreen(1);
        // The list's selection is kept apart from the active screen, so both are set back to 1
        // before the attempt.
        Screens.SelectScreen(&Project(), 1);
        Allow = c.Allow;
        // In a mode without characters screen 2 gains no layout, so the veto is the one reason
        // left for refusing it.
        if (c.Fits) Project().FindScreenById(Second)->SetGraphicsMode(TAtariGraphicsMode::agmFourColorWide);
        Feature->OpenScreen(Second);
        EXPECT_EQ(Context().ActiveScreenId(), 1u);
        EXPECT_EQ(Screens.SelectedScreenId(), 1u);
    }
    // The same request without a veto now goes through, which shows that the earlier cases failed
    // for their stated reasons and that selection and active screen move together.
    Allow = true;
    Feature->OpenScreen(Second);
    EXPECT_EQ(Context().ActiveScreenId(), Second);
    EXPECT_EQ(Screens.SelectedScreenId(), Second);
}

// A dialog's entries that would be refused are told while it is open, so the person keeps what
// was typed; a step no entry could help is refused before the dialog opens.
TEST_F(ScreenGrowthFixture, ADialogKeepsTheEntriesItWouldBeRefusedFor)
{
    // Room for 100 cells: a new map of 20 x 10 needs 200, and growing "Las" from 3 x 2 to 20 x 10
    // needs 194. Smaller entries would fit, so both are refused inside the dialog.
    FillWorldMapCellsTo(ProjectMaxWorldMapCells - 100);
    MapAnswer = {"Duza", 20, 10};
    EXPECT_FALSE(Feature->RunWorldMapCommand(wmcNew, 0));
    MapAnswer = {"Las", 20, 10};
    EXPECT_FALSE(Feature->RunWorldMapCommand(wmcResize, Forest));
    ASSERT_EQ(Log.size(), 2u);
    for (const std::string& entry : Log) EXPECT_EQ(entry.rfind("dialog keeps its entries: Krok \"", 0), 0u) << entry;

    Log.clear();
    // With no cell left even a 1 x 1 map is too large. The entry then starts with "error" and not
    // with the dialog's prefix, which shows that the dialog was not opened.
    FillWorldMapCellsTo(ProjectMaxWorldMapCells);
    EXPECT_FALSE(Feature->RunWorldMapCommand(wmcNew, 0));
    ASSERT_EQ(Log.size(), 1u);
    EXPECT_EQ(Log[0].rfind("error Krok \"Nowa mapa swiata\"", 0), 0u) << Log[0];
    EXPECT_EQ(UndoCount(), 0);
}

// The New screen dialog proposes the live picture's size when it fits, else the tallest picture
// of that width that does (whole character rows in a character mode).
TEST_F(ScreenGrowthFixture, TheNewScreenDialogProposesASizeThatFits)
{
    struct TCase {
        const char* Name;
        std::int64_t Room;
        TAtariGraphicsMode Mode;
        int Width, Height;
    };
    // With 30,620 pixels free, 30,620 / 160 gives 191 whole rows. With 100 free not even one row
    // of 160 fits, so the width shrinks to 100. With 16,000 free, 100 rows would fit, but a
    // character mode rounds down to whole rows of 8, giving 96.
    const TCase cases[] = {
        {"room for the live picture", 160 * 192, TAtariGraphicsMode::agmFourColorWide, 160, 192},
        {"100 pixels short", 160 * 192 - 100, TAtariGraphicsMode::agmFourColorWide, 160, 191},
        {"not one row", 100, TAtariGraphicsMode::agmFourColorWide, 100, 1},
        {"character rows", 160 * 100, TAtariGraphicsMode::agmFiveColorChar, 160, 96},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TProjectFileTotals now;
        now.ScreenPixels = ProjectMaxScreenPixels - c.Room;
        int width = 160;
        int height = 192;
        FitNewScreenSize(now, c.Mode, width, height);
        EXPECT_EQ(width, c.Width);
        EXPECT_EQ(height, c.Height);
    }

    // The same shortage of 100 pixels as in the second row, now met by the command itself, to see
    // that the dialog receives the fitted size.
    FillPixelsTo(ProjectMaxScreenPixels - (160 * 192 - 100));
    NewScreenWidth = 160;
    NewScreenHeight = 191;
    Feature->NewScreen();
    EXPECT_EQ(NewScreenDefaults.Width, 160);
    EXPECT_EQ(NewScreenDefaults.Height, 191);
    EXPECT_EQ(UndoCount(), 1);
    // Of the 30,620 pixels free, 160 x 191 = 30,560 are used, which leaves 60: too few for another
    // row.
    EXPECT_EQ(MeasureProjectFile(Session).ScreenPixels, ProjectMaxScreenPixels - 60);
}

// One New screen dialog's check counts each entry tried as the screen made with it, whatever was
// tried before: another size, another mode, another name. The new screen's layout takes the room.
TEST_F(ScreenGrowthFixture, TheNewScreenDialogCountsEachEntryTriedAsTheScreenItMakes)
{
    using enum TAtariGraphicsMode;
    // Sets the new character screens copy.
    Session.CharacterDocument().AddCharacterSet().SetSourceFileName("zestaw.fnt");
    Session.CharacterDocument().AddCharacterSet();
    // Leaves 500 cells of layout, a number that some of the entries below exceed, one meets
    // exactly and others stay under.
    FillLayoutCellsTo(ProjectMaxLayoutCells - 500);
    const auto entries = [](const char* AName, TAtariGraphicsMode AMode, int AWidth, int AHeight) {
        TNewScreenOptions options;
        options.Name = AName;
        options.GraphicsMode = AMode;
        options.Width = AWidth;
        options.Height = AHeight;
        return options;
    };
    // Builds the full refusal for a given need. The room is 500 in every message because trying an
    // entry must not use any of it up.
    const auto refused = [](std::int64_t ACells) {
        return Format("Krok \"Nowy ekran\" nie zostal wykonany: po nim projektu nie daloby sie zapisac.\n"
                      "Komorki ukladow znakowych ekranow: limit pliku %s, wolne jeszcze %s, krok dodaje %s.",
                      {AppNumberText(ProjectMaxLayoutCells), AppNumberText(std::int64_t{500}), AppNumberText(ACells)});
    };
    // At 4 pixels a cell, 160 x 192 needs 960 cells, 80 x 96 needs 240 and 160 x 200 needs 1,000.
    // The mode without characters needs none, however large. At 8 pixels a cell the two hires
    // character entries need 480 and exactly 500. The first entry returns at the end and must be
    // refused again, so no earlier verdict is reused.
    NewScreenTries = {
        entries("Nowy", agmFiveColorChar, 160, 192), entries("Nowy", agmFiveColorChar, 80, 96),
        entries("Nowy", agmFiveColorChar, 160, 200), entries("Nowy", agmMonoHires, 2048, 2048),
        entries("Nowy", agmHiresChar, 160, 192),     entries("Nowy ekran tekstu", agmHiresChar, 160, 200),
        entries("Nowy", agmFiveColorChar, 160, 192),
    };
    Log.clear();
    Feature->NewScreen();
    const std::vector<std::string> expected = {refused(40 * 24), "fits", refused(40 * 25), "fits",
                                               "fits",           "fits", refused(40 * 24)};
    EXPECT_EQ(Log, expected);
    // The dialog is cancelled after the tries, and the checks alone leave no undo step.
    EXPECT_EQ(UndoCount(), 0);
}

TEST_F(ScreenFeatureFixture, PreviewCaptureIsThrottled)
{
    // A request made while the preview is hidden starts no timer but is remembered, as the capture
    // on the flush below shows.
    Feature->SchedulePreviewRefresh();
    EXPECT_TRUE(Log.empty()) << "no timer while the preview is hidden";
    Feature->FlushPreviewRefresh();
    EXPECT_EQ(Log, (std::vector<std::string>{"capture"}));

    // Both are set, since the window has to exist and be visible for the timer to start.
    PreviewExists = PreviewVisible = true;
    Log.clear();
    Feature->SchedulePreviewRefresh();
    Feature->SchedulePreviewRefresh();
    EXPECT_EQ(Log, (std::vector<std::string>{"timer"})) << "a running timer is not restarted";
    // Cancelling drops the request as well as the wait, so the following flush finds nothing to
    // capture.
    Feature->CancelPreviewRefresh();
    Feature->FlushPreviewRefresh();
    EXPECT_EQ(Log, (std::vector<std::string>{"timer"})) << "a cancelled capture is dropped";
}

// Settings are saved when the window reports that it moved. The same dock action is run with and
// without a move, and the none and close actions neither move the window nor save.
TEST_F(ScreenFeatureFixture, PreviewDockActionsSaveSettingsOnlyAfterAMove)
{
    struct TCase {
        TWorkspaceDockAction Action;
        bool Moves;
        std::vector<std::string> Log;
        int Saves;
    };
    const TCase cases[] = {
        {TWorkspaceDockAction::wdaLeft, true, {"dock 0"}, 1},
        {TWorkspaceDockAction::wdaRight, true, {"dock 1"}, 1},
        {TWorkspaceDockAction::wdaTop, true, {"dock 2"}, 1},
        {TWorkspaceDockAction::wdaBottom, true, {"dock 3"}, 1},
        {TWorkspaceDockAction::wdaFloat, true, {"float"}, 1},
        {TWorkspaceDockAction::wdaRight, false, {"dock 1"}, 0},
        {TWorkspaceDockAction::wdaNone, true, {}, 0},
        {TWorkspaceDockAction::wdaClose, true, {}, 0},
    };
    for (const TCase& c : cases) {
        Log.clear();
        // Saves is a running counter, so it is set back for each action; otherwise the expected 1
        // would hold for the first row alone.
        Saves = 0;
        WindowMoves = c.Moves;
        Feature->ExecutePreviewDockAction(c.Action);
        EXPECT_EQ(Log, c.Log) << static_cast<int>(c.Action);
        EXPECT_EQ(Saves, c.Saves) << static_cast<int>(c.Action);
    }
}

} // namespace
} // namespace orvik::screen_feature_coordinator_tests
