/*
 * Drives a real TDliFeatureCoordinator, built on a live session, palette and workspace, through
 * its public calls and through the events it hands to its windows. Everything it would ask of the
 * main window comes from two structs of lambdas that read and write the fixture's members, so a
 * test sets up an answer by assigning a member and sees the effect as strings in Undo, Log and
 * Told. Windows are fakes that count refreshes and record requests without editing any data.
 * Timers never fire on their own: the fixture notes which ones run, and a test calls the tick
 * methods itself.
 */
#include "dli_pmg/DliFeatureCoordinator.h"

#include "dli_pmg/DliFileRoom.h"
#include "dli_pmg/DliTableImport.h"
#include "model/AtariPalette.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"
#include "platform/Errors.h"
#include "support/DliScreens.h"
#include "support/ProjectFileRoundTrip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvik::dli_feature_coordinator_tests {
namespace {

using enum TAtariColorRegister;
using enum TDliPmgRegister;
using enum TWorkWindowId;

// The part before the colon is added by the fixture's PushProjectUndo lambda, so these match a
// named project step. A step taken through PushUndo is recorded as "plain" instead, which lets a
// test tell the two kinds apart.
constexpr const char* DliUndo = "project:Zmiana DLI lub automatyzacji";
constexpr const char* CopyUndo = "project:Kopiowanie automatyzacji DLI";

// Stands in for a DLI window. Path edits are written to Log and not carried out, so after a logged
// "delete 1" the path still has all its points and a test can go on using them.
class TFakeWindow : public IDliFeatureWindow {
public:
    // ALog is the fixture's own Log, so calls to the window and calls to the ports land in one
    // list in the order they happened.
    TFakeWindow(std::vector<std::string>& ALog, TDliFeatureWindowEvents AEvents) : Log(ALog), Events(std::move(AEvents)) {}
    bool Visible() const override { return Shown; }
    void UpdateData(const TDliWindowData& AData) override
    {
        ++Updates;
        Data = AData;
        // Runs last, after the count and the data are stored, so that a hook which asks the
        // coordinator for another refresh finds this one already recorded.
        if (OnUpdate) OnUpdate();
    }
    // Selections go to their own vectors and not to Log, so a test can require an empty Log to
    // show that nothing was edited even though a line or point was selected.
    void SelectLine(int ALine) override { SelectedLines.push_back(ALine); }
    void SelectPath(int) override {}
    void SelectPathPoint(int APointIndex) override { SelectedPoints.push_back(APointIndex); }
    void AddPathPoint(int ALine, int AValue) override { Log.push_back(Text("add", ALine, AValue)); }
    void DeletePathPoint(int APointIndex) override { Log.push_back(Text("delete", APointIndex)); }
    void MovePathPoint(int APointIndex, int ALine, int AValue) override
    {
        Log.push_back(Text("move", APointIndex, ALine, AValue));
    }
    void ConfigureIconAppearance(TIconColorMode, TColor AColor) override { IconColor = AColor; }

    // Joins a name and its numbers with single spaces through a fold over the arguments:
    // Text("move", 1, 29, 130) gives "move 1 29 130".
    template <typename... A>
    static std::string Text(const std::string& AName, A... AValues)
    {
        std::string text = AName;
        ((text += " " + std::to_string(AValues)), ...);
        return text;
    }

    std::vector<std::string>& Log;
    TDliFeatureWindowEvents Events;
    // A fake counts as visible from the moment it is made; a test hides it by clearing this flag.
    bool Shown = true;
    int Updates = 0;
    TDliWindowData Data;
    std::vector<int> SelectedLines;
    std::vector<int> SelectedPoints;
    TColor IconColor = 0;
    std::function<void()> OnUpdate;
};

// A 160 x 192 picture bound to screen 1; the character-rows bar shows two pixels per line and
// the canvas is zoomed 3 x 3.
class DliFeatureCoordinatorTest : public ::testing::Test {
protected:
    // The document is bound and given its screen before the modified flag is cleared, so each test
    // starts from an unmodified session. The coordinator comes last, when the session has its
    // screen.
    DliFeatureCoordinatorTest()
    {
        Session.BindLiveDocument();
        Session.ActiveScreenContext().ResetDefaultBoundScreen("Ekran 1");
        Session.SetModified(false);
        // Two registers get distinct non-zero values so that a colour taken from the base can be
        // told from one set by an entry: 0x02 is what COLBK shows above the first entry that
        // changes it.
        Base[acrCOLBK] = 0x02;
        Base[acrCOLPF0] = 0x28;
        Coordinator = std::make_unique<TDliFeatureCoordinator>(&Session, &Palette, &Workspace, Ui(), Host());
    }

    // The lambdas capture the fixture and not its values, so a test can change Base or
    // ScreenTiming after construction and the next query sees the change.
    TDliFeatureUiPort Ui()
    {
        TDliFeatureUiPort ui;
        ui.PushProjectUndo = [this](const std::string& AText) { Undo.push_back("project:" + AText); };
        ui.PushUndo = [this] { Undo.push_back("plain"); };
        ui.CaptureActiveScreen = [this] { Log.push_back("capture"); };
        ui.SaveSettings = [this] { Log.push_back("settings"); };
        ui.RefreshScreenPreview = [this] { Log.push_back("screens"); };
        ui.ShowError = [this](const std::string& AText) { Told.push_back("error:" + AText); };
        ui.QueryBaseColorRegisters = [this] { return Base; };
        ui.QueryDliScreenTiming = [this] { return ScreenTiming; };
        ui.QueryLineAtHeaderY = [](int Y, int& ALine) {
            ALine = Y / 2;
            return Y >= 0 && ALine < 192;
        };
        ui.QueryPixelScreenWidth = [] { return 3; };
        ui.QueryPixelScreenHeight = [] { return 3; };
        return ui;
    }

    // Registering a window stores its factory without running it. The window comes into being when
    // one of the show lambdas, EnsureWindow or the test itself calls the stored function.
    TDliFeatureHostPort Host()
    {
        TDliFeatureHostPort host;
        host.RegisterFactory = [this](TWorkWindowId AId, std::function<void()> AFactory) { Factories[AId] = AFactory; };
        host.UnregisterWindow = [this](TWorkWindowId AId) { Factories.erase(AId); };
        host.CreateWindow = [this](TWorkWindowId AId, const TDliFeatureWindowEvents& AEvents,
                                   const TDliFeatureWindowOptions&) {
            auto window = std::make_unique<TFakeWindow>(Log, AEvents);
            // The raw pointer is taken before ownership moves to the caller. It lets tests look
            // into the window, and is good only for as long as the receiver keeps the window
            // alive.
            Windows[AId] = window.get();
            return std::unique_ptr<IDliFeatureWindow>(std::move(window));
        };
        const auto show = [this](TWorkWindowId AId, const std::function<void()>& ABeforeShow) {
            // The factory runs before ABeforeShow, so the callback finds a window to fill. It runs
            // on every show, which is why the factory itself has to put up with being called for a
            // window that exists. An unregistered id throws from at().
            Factories.at(AId)();
            if (ABeforeShow) ABeforeShow();
            return true;
        };
        host.PrepareWindow = show;
        host.ShowWindowNear = show;
        host.EnsureWindow = [this](TWorkWindowId AId) {
            Factories.at(AId)();
            return true;
        };
        // The outcome is set by the test, so a refused dock can be played without any real docking
        // layout.
        host.DockWindow = [this](TWorkWindowId, TWorkspaceDockAction) { return DockSucceeds; };
        host.IsGraphicsWorkspace = [this] { return Graphics; };
        host.ShowHint = [this](const TAtariPalette*, const TDliColorEntry& AEntry, TPoint) {
            Log.push_back(TFakeWindow::Text("hint", AEntry.Line));
        };
        host.HideHint = [this] { Log.push_back("hide hint"); };
        // A running timer is a key in the map and its interval is the value. Starting it again
        // replaces the interval, which is how the hint test sees the change from the delay to the
        // polling interval.
        host.StartTimer = [this](TDliFeatureTimer ATimer, int AInterval) { Timers[ATimer] = AInterval; };
        host.StopTimer = [this](TDliFeatureTimer ATimer) { Timers.erase(ATimer); };
        host.TimerRunning = [this](TDliFeatureTimer ATimer) { return Timers.contains(ATimer); };
        host.CharacterRowsMouse = [this](TPoint& APoint) {
            // An empty RowsMouse means the mouse is off the character-rows bar; APoint is then
            // left untouched.
            if (!RowsMouse) return false;
            APoint = *RowsMouse;
            return true;
        };
        // As the dialog: a refused target is told and not returned, unless the test lets it through.
        host.ChooseCopyTarget = [this](const TDliAutomation&, const TDliCopyTargetCheck& ACheck,
                                       std::uint32_t& ATarget) {
            // No target set plays a cancelled dialog.
            if (!CopyTarget) return false;
            // ACheck may be an empty function, which counts as no refusal; calling it without the
            // test would throw.
            if (const std::optional<std::string> refusal = ACheck ? ACheck(*CopyTarget) : std::nullopt) {
                Told.push_back("dialog:" + *refusal);
                // With DialogIgnoresCheck set the refusal is still told, but the target is
                // returned as well, so the coordinator's own check is the next thing to meet it.
                if (!DialogIgnoresCheck) return false;
            }
            ATarget = *CopyTarget;
            return true;
        };
        return host;
    }

    // ACount automations of one COLBK track each, APoints key points on lines 0, 1, 2, ...
    static void FillAutomations(TDliAutomationCollection& AInto, int ACount, int APoints)
    {
        // Every point has the same value because only the number of points matters here: 31
        // automations of 2048 points make 63488.
        const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(APoints), 0x24);
        for (int i = 0; i < ACount; ++i)
            CreateStepAutomationFromBytes(&AInto, TDliAutomationKind::dakColorGradient, "T" + std::to_string(i),
                                          TDliAutomationTarget::ForColor(acrCOLBK), bytes, 0, 1);
    }
    // A table import's automation of ABytes bytes from line 0, made apart from the screen.
    static const TDliAutomation& Table(TDliAutomationCollection& AApart, int ABytes)
    {
        // Emptying the collection first keeps the new automation at index 0. It also means that a
        // reference from an earlier call must not be used after the next one.
        AApart.Clear();
        FillAutomations(AApart, 1, ABytes);
        return AApart.GetItem(0);
    }

    TDliColorProgram& Program() { return Session.DliProgram(); }
    TDliAutomationCollection& Automations() { return Session.ActiveScreenContext().ActiveScreen()->DliAutomations(); }

    // Writes straight into the program, past the coordinator, so it leaves no undo step and
    // anything recorded afterwards comes from the call under test.
    TDliColorEntry& AddEntry(int ALine, TAtariColorRegister ARegister, std::uint8_t AValue)
    {
        TDliColorEntry& entry = Program().Add();
        entry.Line = static_cast<std::uint16_t>(ALine);
        entry.RegisterMask.Include(ARegister);
        entry.RegisterValues[ARegister] = AValue;
        Program().SortByLine();
        // The reference is handed back after the sort, and tests use its address to name the
        // entry. They depend on sorting, and on adding further entries, leaving existing entry
        // objects where they are.
        return entry;
    }

    // Spans the whole 192-line screen on COLPF1, a register that neither the fixture's base values
    // nor the manual entries here set, so its colours can be traced to the gradient alone.
    TDliAutomation& AddGradient(std::uint8_t AFrom, std::uint8_t ATo)
    {
        TDliAutomation& gradient = Automations().Add(TDliAutomationKind::dakColorGradient, "Gradient 0");
        gradient.SetStartLine(0);
        gradient.SetEndLine(191);
        TDliAutomationTrack& track = gradient.AddTrack(TDliAutomationTarget::ForColor(acrCOLPF1));
        track.AddPoint(0, AFrom);
        track.AddPoint(191, ATo);
        return gradient;
    }

    // A P/M path of three points at lines 10, 20, 30 on HPOS 100, 120, 110, shown on the canvas.
    TDliAutomation& ShowPath()
    {
        // Takes index 0, so the path gets index 1 and a test can also point the editor at an
        // automation that is not a path. It is disabled.
        Automations().Add(TDliAutomationKind::dakColorGradient, "g").SetEnabled(false);
        TDliAutomation& path = Automations().Add(TDliAutomationKind::dakPmgPath, "P/M 1");
        path.SetStartLine(10);
        path.SetEndLine(30);
        TDliAutomationTrack& track = path.AddTrack(TDliAutomationTarget::ForPmg(dprHPOSP0));
        track.AddPoint(10, 100);
        track.AddPoint(20, 120);
        track.AddPoint(30, 110);
        Coordinator->ShowPaths();
        Windows.at(wwDliPaths)->Events.OnPathEditor(1, 1, true);
        return path;
    }

    // Session, Palette and Workspace are handed to the coordinator by address, so they are
    // declared before it and outlive it.
    TEditorSession Session{160, 192};
    TAtariPalette Palette;
    TDliWorkspaceController Workspace;
    TAtariColorRegisters Base{};
    // The DMA the export's handlers would run against; none for a screen the export refuses.
    std::optional<TDliScreenTiming> ScreenTiming;
    std::vector<std::string> Undo;
    std::vector<std::string> Log;
    std::map<TWorkWindowId, std::function<void()>> Factories;
    std::map<TWorkWindowId, TFakeWindow*> Windows;
    std::map<TDliFeatureTimer, int> Timers;
    std::optional<TPoint> RowsMouse;
    std::optional<std::uint32_t> CopyTarget;
    bool DialogIgnoresCheck = false;
    // Messages shown to the user: "dialog:" marks a refusal told by the copy dialog, "error:" one
    // told through ShowError.
    std::vector<std::string> Told;
    bool Graphics = true;
    bool DockSucceeds = true;
    // Declared last and therefore destroyed first: its destructor calls UnregisterWindow, which
    // erases from Factories, so that map has to be alive still.
    std::unique_ptr<TDliFeatureCoordinator> Coordinator;
};

TEST_F(DliFeatureCoordinatorTest, ConstructionNeedsItsCollaboratorsAndRegistersTheThreeWindows)
{
    // The ports are empty here, so these failed constructions register nothing, and the three
    // factories counted below belong to the fixture's coordinator.
    EXPECT_THROW(TDliFeatureCoordinator(&Session, nullptr, &Workspace, {}, {}), EArgumentNilException);
    EXPECT_THROW(TDliFeatureCoordinator(nullptr, &Palette, &Workspace, {}, {}), EArgumentNilException);
    EXPECT_THROW(TDliFeatureCoordinator(&Session, &Palette, nullptr, {}, {}), EArgumentNilException);
    ASSERT_EQ(Factories.size(), 3u);
    Coordinator.reset();
    EXPECT_TRUE(Factories.empty());
}

TEST_F(DliFeatureCoordinatorTest, EachWindowGetsTheEventsOfItsKind)
{
    for (const TWorkWindowId id : {wwDliColors, wwDliGradients, wwDliPaths}) Factories.at(id)();
    Factories.at(wwDliColors)(); // a second call makes nothing new
    ASSERT_EQ(Windows.size(), 3u);
    // Copy covers two events, OnCopyAutomation and OnAutomationPreview, which the windows with
    // automations have and the colour window lacks.
    struct Case { TWorkWindowId Id; bool Selection, Path, Copy; };
    const Case cases[] = {{wwDliColors, true, false, false}, {wwDliGradients, false, false, true},
                          {wwDliPaths, false, true, true}};
    for (const Case& c : cases) {
        const TDliFeatureWindowEvents& e = Windows.at(c.Id)->Events;
        EXPECT_TRUE(e.OnBeforeChange && e.OnChanged && e.OnClose);
        // std::function converts to bool only explicitly, so the cast is needed before it can be
        // compared.
        EXPECT_EQ(bool(e.OnSelectionChanged), c.Selection);
        EXPECT_EQ(bool(e.OnPathEditor), c.Path);
        EXPECT_EQ(bool(e.OnCopyAutomation), c.Copy);
        EXPECT_EQ(bool(e.OnAutomationPreview), c.Copy);
    }
    // Called when all three windows are already open, so this checks that the new colour reaches
    // existing windows.
    Coordinator->ConfigureIcons(TIconColorMode::icmCustom, 0x123456);
    for (const auto& [id, window] : Windows) EXPECT_EQ(window->IconColor, 0x123456);
}

TEST_F(DliFeatureCoordinatorTest, UndoStepsOfTheEdits)
{
    // Added once, outside the cases, and not emptied between them, so the count at the end covers
    // the copies of all cases together. The active screen stays the 192-line one.
    Session.ActiveScreenContext().Project().AddScreen("Ekran 2", 160, 96);
    struct Case {
        const char* Name;
        std::function<void()> Act;
        std::vector<std::string> Undo;
        bool Modified;
    };
    const Case cases[] = {
        {"window edit", [this] {
             // Line -1 opens the window without selecting a line. The events below play one edit:
             // told before and after the change, the coordinator takes a single named undo step
             // and marks the session modified.
             Coordinator->EditColors(-1);
             Windows.at(wwDliColors)->Events.OnBeforeChange();
             Windows.at(wwDliColors)->Events.OnChanged();
         }, {DliUndo}, true},
        {"new entry", [this] { Coordinator->AddEntryAtLine(96); }, {"plain"}, true},
        {"entry already there", [this] {
             // The entry is put in after the loop has cleared the modified flag and without going
             // through the coordinator, so an undo step or a set flag could come only from
             // AddEntryAtLine.
             AddEntry(96, acrCOLBK, 0x94);
             Coordinator->AddEntryAtLine(96);
         }, {}, false},
        {"line below the image", [this] { Coordinator->AddEntryAtLine(192); }, {}, false},
        {"copy to screen 2", [this] {
             CopyTarget = 2;
             Coordinator->CopyAutomationToScreen(&AddGradient(0x10, 0x1E));
         }, {CopyUndo}, true},
        {"copy cancelled", [this] { Coordinator->CopyAutomationToScreen(&AddGradient(0x10, 0x1E)); }, {}, false},
        {"copy to a missing screen", [this] {
             // The project holds screens 1 and 2. The dialog check has no way to stop the test
             // from choosing 9 if it raises no refusal, and the copy must still end without an
             // undo step.
             CopyTarget = 9;
             Coordinator->CopyAutomationToScreen(&AddGradient(0x10, 0x1E));
         }, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Program().Clear();
        Automations().Clear();
        // Cleared after the program and the automations are emptied, so that preparing a case
        // can't leave the flag set for it.
        Session.SetModified(false);
        Undo.clear();
        CopyTarget.reset();
        c.Act();
        EXPECT_EQ(Undo, c.Undo);
        EXPECT_EQ(Session.Modified(), c.Modified);
    }
    // Of the three copy cases one goes through, hence one automation.
    EXPECT_EQ(Session.ActiveScreenContext().Project().FindScreenById(2)->DliAutomations().Count(), 1);
}

TEST_F(DliFeatureCoordinatorTest, NewEntryStartsWithTheColoursInEffectAndChangesNothing)
{
    AddEntry(40, acrCOLBK, 0x94);
    Coordinator->EditColors(-1);
    // Hidden on purpose, to show that adding an entry brings the overlay back.
    Workspace.SetOverlayVisible(false);
    Coordinator->AddEntryAtLine(96);
    ASSERT_EQ(Program().Count(), 2);
    // Index 1 because entries are kept in line order, 40 before 96.
    const TDliColorEntry& entry = Program().GetEntry(1);
    EXPECT_EQ(entry.Line, 96);
    // The entry carries the colours in effect but marks no register as set, so the picture stays
    // as it was until the user picks one.
    EXPECT_TRUE(entry.RegisterMask.IsEmpty());
    EXPECT_EQ(entry.RegisterValues[acrCOLBK], 0x94);
    EXPECT_EQ(entry.RegisterValues[acrCOLPF0], 0x28);
    EXPECT_TRUE(Workspace.OverlayVisible());
    EXPECT_EQ(Windows.at(wwDliColors)->SelectedLines, (std::vector<int>{96}));

    // On a line that has one: selected, nothing else.
    Log.clear();
    Coordinator->AddEntryAtLine(40);
    EXPECT_EQ(Program().Count(), 2);
    EXPECT_EQ(Windows.at(wwDliColors)->SelectedLines, (std::vector<int>{96, 40}));
    // Log was emptied just before, so even a screen capture or a preview refresh would show up
    // here.
    EXPECT_EQ(Log, std::vector<std::string>{});
}

TEST_F(DliFeatureCoordinatorTest, MarkerDrags)
{
    // Y is twice the line; entries on lines 10 and 50, the one on 10 dragged.
    struct Case {
        const char* Name;
        std::vector<int> Ys;
        int FinalLine;
        int UndoSteps;
    };
    const Case cases[] = {
        {"two moves, one step", {40, 60}, 30, 1},
        {"never left its line", {20, 21}, 10, 0},
        {"onto another entry", {100}, 10, 0},
        {"past another entry's line", {40, 100, 102}, 51, 1},
        {"outside the bar and the image", {-4, 400}, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Program().Clear();
        AddEntry(10, acrCOLBK, 0x94);
        AddEntry(50, acrCOLPF0, 0x36);
        Session.SetModified(false);
        Undo.clear();
        Log.clear();
        Coordinator->BeginMarkerDrag(0, 10);
        const TDliColorEntry* dragged = Workspace.DragEntry();
        for (const int y : c.Ys) Coordinator->UpdateMarkerDrag(y);
        Coordinator->EndMarkerDrag();
        EXPECT_FALSE(Workspace.DraggingMarker());
        EXPECT_EQ(dragged->Line, c.FinalLine);
        EXPECT_EQ(int(Undo.size()), c.UndoSteps);
        EXPECT_EQ(Session.Modified(), c.UndoSteps > 0);
        // The active screen is captured as often as an undo step is taken: once for a drag that
        // moves the entry, however many moves it has, and not at all for one that does not.
        EXPECT_EQ(std::count(Log.begin(), Log.end(), "capture"), c.UndoSteps);
        // Kept in line order.
        EXPECT_LE(Program().GetEntry(0).Line, Program().GetEntry(1).Line);
    }
}

TEST_F(DliFeatureCoordinatorTest, ActiveRenderProgram)
{
    struct Case {
        const char* Name;
        std::function<void()> Arrange;
        // Programs are told apart by address: the session's own, the workspace's preview, or, for
        // Merged, something other than the session's own.
        enum { Manual, Merged, Preset } Expected;
    };
    const Case cases[] = {
        {"no automations: the manual program itself", [] {}, Case::Manual},
        {"a gradient: the merge", [this] { AddGradient(0x10, 0x1E); }, Case::Merged},
        {"only disabled automations: still the merge", [this] { AddGradient(0x10, 0x1E).SetEnabled(false); },
         Case::Merged},
        {"a preset preview wins, also without automations", [this] {
             TDliAutomation preset(TDliAutomationKind::dakColorGradient, "preset");
             preset.AddTrack(TDliAutomationTarget::ForColor(acrCOLBK)).AddPoint(0, 0x44);
             // The preset is a local that is gone when this lambda returns, while the program is
             // asked for afterwards. The preview must therefore not depend on the automation it
             // was made from.
             Coordinator->PreviewAutomation(&preset);
         }, Case::Preset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Automations().Clear();
        // Passing null ends the preview, so a preset shown by one case does not win in the next.
        Coordinator->PreviewAutomation(nullptr);
        c.Arrange();
        const TDliColorProgram* program = Coordinator->ActiveRenderProgram();
        switch (c.Expected) {
        case Case::Manual: EXPECT_EQ(program, &Program()); break;
        case Case::Merged: EXPECT_NE(program, &Program()); break;
        case Case::Preset: EXPECT_EQ(program, &Workspace.PresetPreviewProgram()); break;
        }
    }
    // The merge follows the automations on every call.
    Automations().Clear();
    // The last case left its preset showing, and a preset wins over the merge, so it has to go
    // before the merge can be seen.
    Coordinator->PreviewAutomation(nullptr);
    AddGradient(0x10, 0x10);
    EXPECT_EQ(Coordinator->EffectiveColorRegistersForLine(100)[acrCOLPF1], 0x10);
    // The points are changed directly in the data with no event raised, so a merge kept from the
    // previous call would still answer 0x10.
    Automations().GetItem(0).GetTrack(0).UpdatePoint(0, 0, 0x80);
    Automations().GetItem(0).GetTrack(0).UpdatePoint(1, 191, 0x80);
    EXPECT_EQ(Coordinator->EffectiveColorRegistersForLine(100)[acrCOLPF1], 0x80);
}

TEST_F(DliFeatureCoordinatorTest, RegistersPerLine)
{
    AddEntry(96, acrCOLBK, 0x94);
    AddGradient(0x10, 0x1E);
    struct Case { int Line; int ExpectedLine; };
    const Case cases[] = {{-5, 0}, {95, 95}, {96, 96}, {500, 191}};
    TDliLineRegisterCache cache;
    Coordinator->BuildLineRegisterCache(cache);
    ASSERT_EQ(cache.size(), 192u);
    for (const Case& c : cases)
        EXPECT_EQ(Coordinator->EffectiveColorRegistersForLine(c.Line), cache[std::size_t(c.ExpectedLine)]) << c.Line;
    EXPECT_EQ(cache[95][acrCOLBK], 0x02);
    EXPECT_EQ(cache[96][acrCOLBK], 0x94);
    EXPECT_EQ(cache[191][acrCOLBK], 0x94);
    // The two ends differ because of the gradient, which shows that the cache holds automations as
    // well as manual entries.
    EXPECT_NE(cache[0][acrCOLPF1], cache[191][acrCOLPF1]);
    // Every line of the one-pass cache matches the per-line answer.
    for (int line = 0; line < 192; ++line)
        ASSERT_EQ(cache[std::size_t(line)], Coordinator->EffectiveColorRegistersForLine(line)) << line;
}

TEST_F(DliFeatureCoordinatorTest, HighlightSpanAndBlink)
{
    struct Case { int Start, End; bool Visible; int OutStart, OutEnd; };
    // The end line is exclusive. An end past the image is cut to 192, and an end before the start
    // still gives one line, 20 to 21. A start outside the image, or a request with the flag off,
    // gives no highlight and -1 for both lines. Nothing is reset between cases, so {192, 200} also
    // shows that the span left by {20, 5} is dropped.
    const Case cases[] = {{96, 192, true, 96, 192}, {190, 500, true, 190, 192}, {20, 5, true, 20, 21},
                          {192, 200, false, -1, -1}, {-1, 10, false, -1, -1}, {10, 20, false, -1, -1}};
    Coordinator->EditColors(-1);
    for (const Case& c : cases) {
        // The last case alone starts at 10, so it alone passes false for the visible flag.
        Windows.at(wwDliColors)->Events.OnSelectionChanged(c.Start, c.End, c.Start != 10);
        EXPECT_EQ(Workspace.HighlightVisible(), c.Visible) << c.Start;
        EXPECT_EQ(Workspace.HighlightStartLine(), c.OutStart);
        EXPECT_EQ(Workspace.HighlightEndLine(), c.OutEnd);
        // The blink timer runs exactly while there is something to blink.
        EXPECT_EQ(Timers.contains(TDliFeatureTimer::dftHighlight), c.Visible);
    }
    // The last case left no highlight, so a fresh one is needed. It starts in the lit phase: one
    // tick turns it off, the second on again.
    Coordinator->HighlightLines(96, 192, true);
    EXPECT_EQ(Timers.at(TDliFeatureTimer::dftHighlight), DliHighlightInterval);
    Coordinator->HighlightTimerTick();
    EXPECT_FALSE(Workspace.HighlightBlinkOn());
    Coordinator->HighlightTimerTick();
    EXPECT_TRUE(Workspace.HighlightBlinkOn());
    // Closing the window ends it.
    Windows.at(wwDliColors)->Events.OnClose();
    EXPECT_FALSE(Workspace.HighlightVisible());
    EXPECT_FALSE(Timers.contains(TDliFeatureTimer::dftHighlight));
}

TEST_F(DliFeatureCoordinatorTest, MarkerHintWaitsForTheMouseToRest)
{
    TDliColorEntry& entry = AddEntry(40, acrCOLBK, 0x94);
    TDliColorEntry& other = AddEntry(60, acrCOLBK, 0x96);
    // Showing does not draw the hint yet; it starts the delay timer, and the tick decides by where
    // the mouse is then.
    Coordinator->ShowMarkerHint(&entry, {300, 200});
    EXPECT_EQ(Timers.at(TDliFeatureTimer::dftHint), DliHintDelay);
    // The mouse moved on to another marker meanwhile: nothing is shown.
    RowsMouse = TPoint{5, 120};
    Coordinator->HintTimerTick();
    EXPECT_EQ(Log, (std::vector<std::string>{"hide hint", "hide hint"}));
    EXPECT_FALSE(Timers.contains(TDliFeatureTimer::dftHint));

    Log.clear();
    Coordinator->ShowMarkerHint(&other, {300, 240});
    Coordinator->HintTimerTick();
    EXPECT_EQ(Log, (std::vector<std::string>{"hide hint", "hint 60"}));
    // Once the hint is up, the same timer goes on at the polling interval to notice when the mouse
    // leaves.
    EXPECT_EQ(Timers.at(TDliFeatureTimer::dftHint), DliHintPollInterval);
    // Resting on it keeps it; leaving the marker hides it.
    Coordinator->HintTimerTick();
    EXPECT_TRUE(Workspace.HintShownFor(&other));
    RowsMouse.reset();
    Coordinator->HintTimerTick();
    EXPECT_FALSE(Workspace.HintShown());
    EXPECT_EQ(Log.back(), "hide hint");
    // A hidden overlay has no markers to rest on.
    Log.clear();
    Workspace.SetOverlayVisible(false);
    RowsMouse = TPoint{5, 120};
    Coordinator->ShowMarkerHint(&other, {300, 240});
    Coordinator->HintTimerTick();
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "hint 60"), 0);
}

TEST_F(DliFeatureCoordinatorTest, PathEditorOnTheCanvas)
{
    ShowPath();
    TFakeWindow& paths = *Windows.at(wwDliPaths);
    ASSERT_TRUE(Workspace.PathEditorVisible());
    // Zoom 3, aspect 2 of the default mode, normal width: HPOS 100 of line 10 lies at x 3 * (2 * 52) / 2.
    const int x0 = 156, y0 = 31;
    const int x1 = 3 * (2 * 72) / 2, y1 = 61;
    const TShiftState left = TShiftState{TShiftStateItem::ssLeft};

    // A right click on an end point deletes nothing; on an inner one it deletes it.
    EXPECT_TRUE(Coordinator->HandlePathMouseDown(TDliMouseButton::dmbRight, {}, x0, y0));
    EXPECT_TRUE(Coordinator->HandlePathMouseDown(TDliMouseButton::dmbRight, {}, x1, y1));
    EXPECT_EQ(Log, (std::vector<std::string>{"delete 1"}));
    // A double click and a click beside the points are swallowed; the middle button is not.
    EXPECT_TRUE(Coordinator->HandlePathMouseDown(TDliMouseButton::dmbLeft, TShiftState{TShiftStateItem::ssDouble}, x1, y1));
    EXPECT_TRUE(Coordinator->HandlePathMouseDown(TDliMouseButton::dmbLeft, {}, 5, 5));
    EXPECT_FALSE(Coordinator->HandlePathMouseDown(TDliMouseButton::dmbMiddle, {}, x1, y1));
    EXPECT_FALSE(Workspace.PathDragActive());

    // Dragging the middle point previews; the drop makes one move.
    Log.clear();
    EXPECT_TRUE(Coordinator->HandlePathMouseDown(TDliMouseButton::dmbLeft, {}, x1, y1));
    EXPECT_EQ(paths.SelectedPoints, (std::vector<int>{1}));
    EXPECT_TRUE(Workspace.PathDragActive());
    EXPECT_TRUE(Coordinator->HandlePathMouseMove(left, x1 + 30, 3 * 25 + 1));
    EXPECT_TRUE(Workspace.PathPreviewActive());
    EXPECT_EQ(Workspace.PathPreviewLine(), 25);
    EXPECT_EQ(Workspace.PathPreviewValue(), 130);
    EXPECT_EQ(Coordinator->BuildPathStatus().Line, 25);
    // Not past its neighbour on line 30.
    Coordinator->HandlePathMouseMove(left, x1 + 30, 3 * 40 + 1);
    EXPECT_EQ(Workspace.PathPreviewLine(), 29);
    // Until the button is released the drag lives in the workspace alone: no edit request has gone
    // to the window and no undo step has been taken.
    EXPECT_TRUE(Log.empty());
    EXPECT_TRUE(Undo.empty());
    EXPECT_TRUE(Coordinator->HandlePathMouseUp(TDliMouseButton::dmbLeft));
    EXPECT_EQ(Log, (std::vector<std::string>{"move 1 29 130"}));
    EXPECT_FALSE(Workspace.PathPreviewActive());
    EXPECT_FALSE(Workspace.PathDragActive());

    // A press without a move changes nothing.
    Log.clear();
    Coordinator->HandlePathMouseDown(TDliMouseButton::dmbLeft, {}, x1, y1);
    Coordinator->HandlePathMouseUp(TDliMouseButton::dmbLeft);
    EXPECT_TRUE(Log.empty());

    // Closing the paths window hides the editor and gives the canvas its clicks back.
    paths.Events.OnClose();
    EXPECT_FALSE(Workspace.PathEditorVisible());
    EXPECT_FALSE(Coordinator->HandlePathMouseDown(TDliMouseButton::dmbLeft, {}, x1, y1));
    EXPECT_FALSE(Coordinator->BuildPathStatus().Visible);
}

TEST_F(DliFeatureCoordinatorTest, PathStatusAndAddingPoints)
{
    ShowPath();
    const TDliPathStatus status = Coordinator->BuildPathStatus();
    EXPECT_TRUE(status.Visible);
    EXPECT_EQ(status.RegisterName, DliPmgRegisterName(dprHPOSP0));
    EXPECT_TRUE(status.PointValid);
    EXPECT_EQ(status.PointIndex, 1);
    EXPECT_EQ(status.PointCount, 3);
    EXPECT_EQ(status.Line, 20);
    EXPECT_EQ(status.Value, 120);
    EXPECT_TRUE(Coordinator->AddPathPointAtMouse(156, 3 * 15 + 1));
    EXPECT_EQ(Log, (std::vector<std::string>{"add 15 100"}));
    // A gradient is no path: the editor stays hidden.
    Windows.at(wwDliPaths)->Events.OnPathEditor(0, 0, true);
    EXPECT_FALSE(Workspace.PathEditorVisible());
    // The same spot that took a point above is now refused, because the editor is hidden.
    EXPECT_FALSE(Coordinator->AddPathPointAtMouse(156, 46));
}

TEST_F(DliFeatureCoordinatorTest, WindowsShowOnlyInTheGraphicsWorkspaceAndRefreshWhenVisible)
{
    Graphics = false;
    Coordinator->EditColors(5);
    Coordinator->ShowGradients();
    // The fake host would make a window for any request, so none existing means the coordinator
    // asked about the workspace first.
    EXPECT_TRUE(Windows.empty());
    Graphics = true;
    Coordinator->EditColors(5);
    Coordinator->ShowGradients();
    TFakeWindow& colors = *Windows.at(wwDliColors);
    TFakeWindow& gradients = *Windows.at(wwDliGradients);
    EXPECT_EQ(colors.SelectedLines, (std::vector<int>{5}));
    EXPECT_EQ(colors.Data.Program, &Program());
    EXPECT_EQ(colors.Data.ImageHeight, 192);
    EXPECT_EQ(colors.Data.BaseRegisters, Base);
    gradients.Shown = false;
    const int before = gradients.Updates;
    Coordinator->RefreshWindows();
    EXPECT_EQ(gradients.Updates, before);
    // One refresh from opening the window and one from RefreshWindows.
    EXPECT_EQ(colors.Updates, 2);
    EXPECT_TRUE(Coordinator->ColorWindowVisible());

    // Docking refreshes the window and keeps the settings; a refused dock does neither.
    Log.clear();
    Coordinator->HandleWindowDockAction(wwDliColors, TWorkspaceDockAction::wdaRight);
    EXPECT_EQ(colors.Updates, 3);
    DockSucceeds = false;
    Coordinator->HandleWindowDockAction(wwDliColors, TWorkspaceDockAction::wdaFloat);
    Coordinator->HandleWindowDockAction(wwDliColors, TWorkspaceDockAction::wdaNone);
    EXPECT_EQ(colors.Updates, 3);
    // Three dock requests give one settings save: the first docks, the second is refused by the
    // host, and wdaNone changes nothing.
    EXPECT_EQ(Log, (std::vector<std::string>{"settings"}));
}

// The windows rate their lines on the screen the export runs its handlers on, which drawing may
// change without an edit of the DLI data (a stamp that moves a row's character set). Asked to follow
// it, every visible window given another screen is brought up to date once, also where its refresh
// invalidates the views and so asks again, as in the main window; the same screen changes nothing.
TEST_F(DliFeatureCoordinatorTest, AnotherScreenReachesEachVisibleWindowOnce)
{
    Coordinator->EditColors(-1);
    TFakeWindow& colors = *Windows.at(wwDliColors);
    int nested = 0;
    // Plays a refresh that leads back to FollowScreen. The coordinator has to note the new screen
    // before it updates the windows, or the nested call would see a change again: the count would
    // then rise by 3 and not by 1. The limit of 3 keeps such a loop finite.
    colors.OnUpdate = [&] {
        if (++nested < 3) Coordinator->FollowScreen();
        --nested;
    };
    const int shown = colors.Updates;
    // The screen is the one the window was opened with, so nothing is refreshed.
    Coordinator->FollowScreen();
    EXPECT_EQ(colors.Updates, shown);

    ScreenTiming = test::WideCharacterScreenTiming(false);
    ScreenTiming->CharacterSetSwitches = {{32, 0x58}};
    Coordinator->FollowScreen();
    EXPECT_EQ(colors.Updates, shown + 1);
    EXPECT_EQ(colors.Data.Screen, ScreenTiming);
    // The stamp joins row 4 to row 3's set.
    ScreenTiming->CharacterSetSwitches.clear();
    Coordinator->FollowScreen();
    EXPECT_EQ(colors.Updates, shown + 2);
    EXPECT_EQ(colors.Data.Screen, ScreenTiming);
    Coordinator->FollowScreen();
    EXPECT_EQ(colors.Updates, shown + 2);

    // A hidden window is brought up to date when it shows again.
    colors.Shown = false;
    // The change arrives while the window is hidden and leaves its count alone; opening the window
    // again then delivers the current screen as the third refresh.
    ScreenTiming.reset();
    Coordinator->FollowScreen();
    EXPECT_EQ(colors.Updates, shown + 2);
    colors.Shown = true;
    Coordinator->EditColors(-1);
    EXPECT_EQ(colors.Updates, shown + 3);
    EXPECT_EQ(colors.Data.Screen, std::nullopt);
}

} // namespace
} // namespace orvik::dli_feature_coordinator_tests

namespace orvik::dli_feature_coordinator_tests {
namespace {

// The windows learn the active screen's room for a new automation's points and ask before the
// table import adds one: the room is what the project file still takes, so a table that fills it
// is let through and one byte more is refused, naming the step and the limit.
TEST_F(DliFeatureCoordinatorTest, TheTableImportIsHeldToTheActiveScreensRoom)
{
    using L = TProjectFileLimit;
    struct Case {
        const char* Name;
        int Automations, PointsEach;
        TDliAutomationRoom Room;
        std::string Limit; // named by the refusal of one byte past the room, when a picture has the lines
    };
    // The second case leaves 2047 points: 31 * 2048 = 63488 are used out of the 65535 a screen
    // takes. In the third the number of automations is the limit reached, so there is no room for
    // points at all.
    const Case cases[] = {
        {"an empty screen", 0, 0, {ProjectMaxDliTrackPoints, L::pflDliTrackPoints}, ""},
        // 31 imports of a 2048-byte table on a 2048-line picture: the 32nd has one point too many.
        {"31 tables of 2048 bytes", 31, 2048, {2047, L::pflDliPoints}, "Punkty automatyzacji DLI ekranu"},
        {"all the automations a screen takes", ProjectMaxDliAutomations, 1, {0, L::pflDliAutomations},
         "Automatyzacje DLI ekranu"},
    };
    Coordinator->ShowGradients();
    const TDliFeatureWindowEvents& events = Windows.at(wwDliGradients)->Events;
    ASSERT_TRUE(events.QueryAutomationRoom && events.CheckAddAutomation);
    // Tables are built apart from the screen, so that making one does not use up the room being
    // measured.
    TDliAutomationCollection apart;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Automations().Clear();
        FillAutomations(Automations(), c.Automations, c.PointsEach);
        const TDliAutomationRoom room = events.QueryAutomationRoom();
        EXPECT_EQ(room, c.Room);
        // A table is no longer than a picture's lines.
        const int fits = std::min(room.Points, ProjectMaxPictureSide);
        // With no room there is no table that fits, so the screen holding all its automations is
        // checked for the refusal alone.
        if (fits > 0) {
            EXPECT_EQ(events.CheckAddAutomation(Table(apart, fits), "Import"), std::nullopt);
        }
        if (c.Limit.empty()) continue;
        const std::optional<std::string> refusal = events.CheckAddAutomation(Table(apart, room.Points + 1), "Import");
        ASSERT_TRUE(refusal.has_value());
        // rfind with position 0 can match at the very start and nowhere else, so a result of 0
        // means the message begins with this text.
        EXPECT_EQ(refusal->rfind("Krok \"Import\" nie zostal wykonany", 0), 0u) << *refusal;
        // The limit's name starts a line of its own and is followed by a colon.
        EXPECT_NE(refusal->find("\n" + c.Limit + ": "), std::string::npos) << *refusal;
    }
    // Asking is free of side effects: the checks leave neither an undo step nor a modified
    // session.
    EXPECT_TRUE(Undo.empty());
    EXPECT_FALSE(Session.Modified());
}

// A screen filled to its room by an import saves and opens again whole.
TEST_F(DliFeatureCoordinatorTest, AScreenFilledToItsRoomSavesAndReopens)
{
    // Uses 63488 points, so the table added below has 2047 and brings the screen to 65535 exactly.
    FillAutomations(Automations(), 31, 2048);
    const TDliAutomationRoom room = Coordinator->AutomationRoom();
    TDliAutomationCollection apart;
    ASSERT_EQ(Coordinator->AddAutomationRefusal(Table(apart, room.Points), "Import"), std::nullopt);
    Automations().AddCopy(&apart.GetItem(0));
    EXPECT_EQ(Coordinator->AutomationRoom().Points, 0);

    const TProjectFileTotals read = test::SaveAndReadBack(Session);
    EXPECT_EQ(read.DliPoints, ProjectMaxDliPoints);
    EXPECT_EQ(read.DliAutomations, 32);
    // The longest track and not the sum: the imported ones have 2048 points each and the last one
    // 2047.
    EXPECT_EQ(read.DliTrackPoints, 2048);
}

// Integrating an automation gives the manual program the automation's entries: a program that would
// pass the entries a screen's file section takes is refused before the step; one at the limit is not.
TEST_F(DliFeatureCoordinatorTest, IntegratingIsHeldToTheScreensEntries)
{
    // Leaves room for two more entries. The remainder keeps every line inside the image whatever
    // the limit is.
    for (int i = 0; i < ProjectMaxDliEntries - 2; ++i) Program().Add().Line = static_cast<std::uint16_t>(i % 192);
    Coordinator->ShowGradients();
    const TDliFeatureWindowEvents& events = Windows.at(wwDliGradients)->Events;
    ASSERT_TRUE(events.CheckReplaceProgram);
    // A separate copy plays the outcome of an integration: two more entries reach the limit and
    // pass, the third goes over it and is refused.
    TDliColorProgram result;
    result.Assign(&Program());
    result.Add().Line = 10;
    result.Add().Line = 11;
    EXPECT_EQ(events.CheckReplaceProgram(result, nullptr, "Integracja"), std::nullopt);
    result.Add().Line = 12;
    const std::optional<std::string> refusal = events.CheckReplaceProgram(result, nullptr, "Integracja");
    ASSERT_TRUE(refusal.has_value());
    EXPECT_NE(refusal->find("\nWpisy DLI ekranu: "), std::string::npos) << *refusal;
    EXPECT_EQ(Program().Count(), ProjectMaxDliEntries - 2);
    EXPECT_TRUE(Undo.empty());
}

// What a copy counts it adds to the file is what the file gains: the automation's bytes in its
// screen.
TEST_F(DliFeatureCoordinatorTest, TheBytesACopyCountsAreWhatTheFileGains)
{
    TScreenDocument& other = Session.ActiveScreenContext().Project().AddScreen("Poziom 2", 160, 96);
    const TDliAutomation& gradient = AddGradient(0x10, 0x1E);
    // Measured with the gradient already in the active screen, so the later difference is due to
    // the copy alone.
    const std::int64_t before = MeasureProjectFile(Session).FileBytes;
    // Worked out before the copy is made, from what the target holds at that point.
    const TProjectFileTotals copy =
        DliAutomationGrowth(gradient, MeasureScreenDli(&other.DliProgram(), &other.DliAutomations()));
    other.DliAutomations().AddCopy(&gradient);
    // Keeps the comparison below from passing on two zeros.
    EXPECT_GT(copy.FileBytes, 0);
    EXPECT_EQ(MeasureProjectFile(Session).FileBytes - before, copy.FileBytes);
}

// Copying is held to the target screen's room: the dialog is told which screen has none and the
// copy does not happen; a dialog that lets such a target through meets the same refusal before any
// undo step. A screen with room takes the copy.
TEST_F(DliFeatureCoordinatorTest, ACopyIsRefusedForAScreenWithoutRoomNamingIt)
{
    TScreenWorldProject& project = Session.ActiveScreenContext().Project();
    TScreenDocument& full = project.AddScreen("Poziom 2", 160, 96);
    FillAutomations(full.DliAutomations(), ProjectMaxDliAutomations, 1);
    TScreenDocument& nearlyFull = project.AddScreen("Poziom 3", 160, 96);
    FillAutomations(nearlyFull.DliAutomations(), 31, 2048);
    // Adds 65535 - 1 - 63488 = 2046 points, so the screen has 65534 and room for one more, while
    // the gradient to be copied has two.
    FillAutomations(nearlyFull.DliAutomations(), 1, ProjectMaxDliPoints - 1 - 31 * 2048);
    TScreenDocument& empty = project.AddScreen("Poziom 4", 160, 96);
    const TDliAutomation& gradient = AddGradient(0x10, 0x1E); // two points

    struct Case {
        const char* Name;
        std::uint32_t Target;
        bool DialogIgnoresCheck;
        std::vector<std::string> ToldStarts; // each told message starts so
        std::string Limit;
        bool Copied;
    };
    const std::string fullStep = "dialog:Krok \"Kopiowanie automatyzacji do ekranu #" + std::to_string(full.Id()) +
                                 " (Poziom 2)\" nie zostal wykonany";
    // Without the "dialog:" prefix, unlike fullStep, because the same text is expected from the
    // dialog and from ShowError.
    const std::string pointsStep = "Krok \"Kopiowanie automatyzacji do ekranu #" + std::to_string(nearlyFull.Id()) +
                                   " (Poziom 3)\" nie zostal wykonany";
    const Case cases[] = {
        {"a screen with all its automations", full.Id(), false, {fullStep}, "Automatyzacje DLI ekranu", false},
        {"one point short of room", nearlyFull.Id(), false, {"dialog:" + pointsStep},
         "Punkty automatyzacji DLI ekranu", false},
        {"a dialog that lets it through", nearlyFull.Id(), true, {"dialog:" + pointsStep, "error:" + pointsStep},
         "Punkty automatyzacji DLI ekranu", false},
        {"a screen with room", empty.Id(), false, {}, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TScreenDocument& target = *project.FindScreenById(c.Target);
        // Taken anew for each case, since the target screens keep their contents from one case to
        // the next.
        const int before = target.DliAutomations().Count();
        Told.clear();
        Undo.clear();
        Session.SetModified(false);
        CopyTarget = c.Target;
        DialogIgnoresCheck = c.DialogIgnoresCheck;
        Coordinator->CopyAutomationToScreen(&gradient);
        // Stops the test on a mismatch, since the loop below uses one index for both lists.
        ASSERT_EQ(Told.size(), c.ToldStarts.size());
        for (std::size_t i = 0; i < Told.size(); ++i) {
            EXPECT_EQ(Told[i].rfind(c.ToldStarts[i], 0), 0u) << Told[i];
            EXPECT_NE(Told[i].find("\n" + c.Limit + ": "), std::string::npos) << Told[i];
        }
        EXPECT_EQ(target.DliAutomations().Count(), before + (c.Copied ? 1 : 0));
        // A refused copy leaves no undo step, also when the dialog let the target through, so the
        // check has to come before the step is taken.
        EXPECT_EQ(Undo, c.Copied ? std::vector<std::string>{CopyUndo} : std::vector<std::string>{});
        EXPECT_EQ(Session.Modified(), c.Copied);
    }
}

} // namespace
} // namespace orvik::dli_feature_coordinator_tests
