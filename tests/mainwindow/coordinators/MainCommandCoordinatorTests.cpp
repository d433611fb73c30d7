/*
 * Drives the main-window command coordinator with icon clicks, direct actions and key presses, and
 * compares what reaches its execution slots as lines of text. The fixture joins three parts: a
 * shortcut profile with only the bindings a test adds, a set of flags saying which buttons are
 * available, and a log that fills the slots. A call passes through the profile lookup or button
 * table, then the availability check, and ends as log lines in call order. Flags are read when the
 * coordinator asks, so tests change them between calls. The coordinator remembers held keys, so
 * pressing the same key afresh needs ReleaseKey or Reset first.
 */
#include "mainwindow/coordinators/MainCommandCoordinator.h"

#include "shell/ShortcutProfiles.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace orvik {
namespace {

using enum TShortcutAction;
using enum TIconButtonId;
using enum TMainShortcutStage;
using enum TShortcutModifier;
using enum TShiftStateItem;
using Calls = std::vector<std::string>;

// The id is the action's stable text, for example "pmg.solo" for saPmgSolo. Several expectations
// spell these ids out, so changing an id breaks them.
std::string Id(TShortcutAction AAction) { return GetShortcutActionInfo(AAction).Id; }
// The enum number is enough here because the log and the expected lists both build their text
// through this helper, so renumbering the tools changes both sides alike.
std::string Tool(TDrawTool ATool) { return "tool " + std::to_string(static_cast<int>(ATool)); }
std::string Workspace(TWorkspaceEditCommand ACommand)
{
    return "workspace " + std::to_string(static_cast<int>(ACommand));
}

// Each slot of the execution port writes one line.
struct TPortLog {
    // Kept in call order, so a comparison also checks which slot ran first, as with the shape
    // option before its tool.
    Calls Lines;
    // The three results are what the option, dock and step slots answer. The slots read them when
    // called, so a test can flip one after Configure and the next call already sees it.
    bool OptionResult = true;
    bool DockResult = true;
    bool StepResult = true;

    // The lambdas hold a pointer to this log, so it must stay in place and outlive every
    // coordinator configured with the port. Tests also take a fresh port and null one slot to see
    // how an empty slot is treated.
    TMainShortcutExecutionPort Port()
    {
        TMainShortcutExecutionPort port;
        port.ExecuteOption = [this](TShortcutAction AAction) {
            Lines.push_back("option " + Id(AAction));
            return OptionResult;
        };
        port.ExecutePmg = [this](TShortcutAction AAction, int AIndex) {
            Lines.push_back("pmg " + Id(AAction) + " " + std::to_string(AIndex));
        };
        port.ExecuteDli = [this](TShortcutAction AAction) { Lines.push_back("dli " + Id(AAction)); };
        port.ExecuteDock = [this](TShortcutAction AAction) {
            Lines.push_back("dock " + Id(AAction));
            return DockResult;
        };
        port.ShowExtension = [this](TIconButtonId AButton) { Lines.push_back("extension " + IconButtonKey(AButton)); };
        port.ExecuteWorkspace = [this](TWorkspaceEditCommand ACommand) { Lines.push_back(Workspace(ACommand)); };
        port.SelectTool = [this](TDrawTool ATool) { Lines.push_back(Tool(ATool)); };
        port.ToggleSelection = [this] { Lines.push_back("toggle selection"); };
        port.ToggleScalpel = [this] { Lines.push_back("toggle scalpel"); };
        // Writes the sender beside the button, which lets a test tell a command sent in the name
        // of a button from one that still carries the owner as sender.
        port.ExecuteIcon = [this](TIconButtonId AButton, const TMainCommandSender& ASender) {
            Lines.push_back("icon " + IconButtonKey(AButton) + " from " +
                            (ASender.FromIconButton ? IconButtonKey(ASender.ButtonId) : "owner"));
        };
        port.SelectColor = [this](int ASlot) { Lines.push_back("color " + std::to_string(ASlot)); };
        port.ChangeCharacter = [this](int AStep) {
            Lines.push_back("character " + std::to_string(AStep));
            return StepResult;
        };
        port.ChangeTile = [this](int AStep) {
            Lines.push_back("tile " + std::to_string(AStep));
            return StepResult;
        };
        return port;
    }

    // Leaves the log empty, so each comparison covers only the calls made since the previous one.
    // A step that skips this hands its lines on to the next check.
    Calls Take() { return std::exchange(Lines, {}); }
};

// Backs the port through which the coordinator asks what is available. A default instance answers
// no to every question, so a test has to switch on what it needs.
struct TButtonState {
    std::set<TIconButtonId> Available;
    // Holds object indices from 0 to 7, with the missiles after the players: missile 3 is index 7,
    // not 3.
    std::set<int> PmgEdit;
    bool Solo = false;

    // Switches on every button ordinal, all eight PMG objects and solo. A refusal after this call
    // therefore comes from the command or the stage, not from a missing button.
    void AllAvailable()
    {
        for (int b = 0; b < IconButtonCount; ++b)
            Available.insert(static_cast<TIconButtonId>(b));
        PmgEdit = {0, 1, 2, 3, 4, 5, 6, 7};
        Solo = true;
    }

    // The order of the three lambdas is fixed by the port's members: button, PMG object, solo.
    // They capture this object and look at its sets on each question, so changes made later take
    // effect at once.
    TMainCommandButtonsPort Port()
    {
        return {[this](TIconButtonId AButton) { return Available.contains(AButton); },
                [this](int AIndex) { return PmgEdit.contains(AIndex); }, [this] { return Solo; }};
    }
};

class MainCommandCoordinatorTest : public ::testing::Test {
protected:
    // The members are complete before this body runs, so the profile can be emptied and the
    // coordinator configured here. Bindings left in the profile could win a key that a test means
    // to use for its own action.
    MainCommandCoordinatorTest()
    {
        // A profile of the test's own bindings only.
        for (int i = 0; i < ShortcutActionCount; ++i)
            FProfile->ClearBindings(static_cast<TShortcutAction>(i));
        FCoordinator.Configure(FLog.Port());
    }

    // Adds a binding and leaves earlier ones in place, so one action can have several keys and one
    // key several actions. Loops that reuse a key clear the previous action's bindings, because a
    // shared key goes to the lowest ordinal.
    void Bind(TShortcutAction AAction, std::uint16_t AKey, TShortcutModifiers AModifiers = {})
    {
        FProfile->AddBinding(AAction, TShortcutBinding::Create(AKey, AModifiers));
    }
    // Passes the fixture's context as it stands at that moment, so context changes belong before
    // the call. An accepted press also marks the key as held until ReleaseKey or Reset.
    bool Key(TMainShortcutStage AStage, std::uint16_t AKey, TShiftState AShift = {})
    {
        return FCoordinator.ExecuteShortcut(AStage, AKey, AShift, FContext);
    }

    // Declaration order matters in this block: the coordinator is built from the profile manager
    // and the button state, so both must come before it. It is then also destroyed before them.
    TShortcutProfileManager FProfiles{""};
    TShortcutProfile* FProfile = FProfiles.CreateProfile("test", nullptr);
    TButtonState FButtons;
    TPortLog FLog;
    TMainShortcutContext FContext{true, false, false, false, 4};
    TMainCommandCoordinator FCoordinator{&FProfiles, FButtons.Port()};
};

TEST_F(MainCommandCoordinatorTest, IconButtonClickReachesOneSlot)
{
    using enum TDrawTool;
    using enum TWorkspaceEditCommand;
    FButtons.AllAvailable();
    // Filled and outlined shapes share one draw tool, so the fill option has to be set before the
    // tool is selected. A click on the filled rectangle gives "option option.shape.filled" and
    // then the rectangle tool; the outline button differs in the first line only.
    const std::pair<TIconButtonId, Calls> cases[] = {
        {ibToolFilledRectangle, {"option option.shape.filled", Tool(dtRectangle)}},
        {ibToolRectangle, {"option option.shape.outline", Tool(dtRectangle)}},
        {ibToolFilledEllipse, {"option option.shape.filled", Tool(dtEllipse)}},
        {ibToolEllipse, {"option option.shape.outline", Tool(dtEllipse)}},
        {ibToolSelect, {"toggle selection"}},
        {ibToolScalpel, {"toggle scalpel"}},
        {ibToolBrush, {Tool(dtBrush)}},
        {ibToolCharacterCell, {Tool(dtCharacterCell)}},
        {ibRollUp, {Workspace(wecRollUp)}},
        {ibRedo, {Workspace(wecRedo)}},
        {ibInvertMask, {Workspace(wecInvertMask)}},
        {ibSave, {"icon save from save"}},
        {ibDliColors, {"dli dli.toggle_window"}},
        {ibExportPng, {"icon export_png from export_png"}},
    };
    for (const auto& [button, expected] : cases) {
        FCoordinator.IconButtonClick(button);
        EXPECT_EQ(FLog.Take(), expected) << IconButtonKey(button);
    }
}

TEST_F(MainCommandCoordinatorTest, ClickOnUnavailableButtonDoesNothingButButtonsWithoutActionGoStraightToTheIcon)
{
    // Both buttons have an action, and with an empty availability set that action is refused, so
    // no slot runs. The two buttons further down have no action to check, so their clicks reach
    // the icon slot although they are not in the set either.
    FCoordinator.IconButtonClick(ibSave);
    FCoordinator.IconButtonClick(ibToolPoint);
    EXPECT_EQ(FLog.Take(), Calls{});
    FCoordinator.IconButtonClick(ibExportPng);
    FCoordinator.IconButtonClick(ibImport2bpp);
    EXPECT_EQ(FLog.Take(), (Calls{"icon export_png from export_png", "icon import_2bpp from import_2bpp"}));
}

TEST_F(MainCommandCoordinatorTest, FailedShapeOptionSelectsNoTool)
{
    FButtons.AllAvailable();
    FLog.OptionResult = false;
    // The option runs first and its failure ends the action: the log holds the option line but no
    // tool line, and the result is false. Otherwise the rectangle tool would start with the wrong
    // fill.
    EXPECT_FALSE(FCoordinator.ExecuteAction(saToolFilledRectangle, TMainCommandSender::Owner(), true));
    EXPECT_EQ(FLog.Take(), Calls{"option option.shape.filled"});

    // Configure replaces the slots set by the fixture. With the option slot empty, the ellipse
    // counts as failed just as if the option had answered false, and nothing is logged.
    TMainShortcutExecutionPort port = FLog.Port();
    port.ExecuteOption = nullptr;
    FCoordinator.Configure(port);
    EXPECT_FALSE(FCoordinator.ExecuteAction(saToolEllipse, TMainCommandSender::Owner(), true));
    EXPECT_EQ(FLog.Take(), Calls{});
    // Tools without a shape need no option.
    EXPECT_TRUE(FCoordinator.ExecuteAction(saToolLine, TMainCommandSender::Owner(), true));
    EXPECT_EQ(FLog.Take(), Calls{Tool(TDrawTool::dtLine)});
}

TEST_F(MainCommandCoordinatorTest, CanExecuteAsksTheButtonsOfTheRoute)
{
    struct TCase {
        const char* Name;
        TShortcutAction Action;
        bool Screen;
        std::set<TIconButtonId> Available;
        std::set<int> PmgEdit;
        bool Solo;
        bool Expected;
    };
    // Each row gives only the availability named in it, so the answer shows which question the
    // route asks. Missile 3 passes with object 7 alone and fails with object 3 even when solo is
    // on. The overlay depends on the screen flag and not on the DLI button, while the cursor line
    // is the reverse. A colour has no route and is refused whatever is available.
    const TCase cases[] = {
        {"button available", saAppSave, true, {ibSave}, {}, false, true},
        {"button unavailable", saAppSave, true, {ibOpen, ibZoom}, {}, false, false},
        {"extension needs its button", saExtensionZoom, true, {ibZoom}, {}, false, true},
        {"option needs its popup's button", saOptionZoom2x, true, {ibZoom}, {}, false, true},
        {"option without its popup's button", saOptionZoom2x, true, {ibSave}, {}, false, false},
        {"solo without its button", saPmgSolo, true, {}, {0, 1, 2, 3, 4, 5, 6, 7}, false, false},
        {"solo with its button", saPmgSolo, true, {}, {}, true, true},
        {"missile 3 is object 7", saPmgMissile3, true, {}, {7}, false, true},
        {"missile 3 is not object 3", saPmgMissile3, true, {}, {3}, true, false},
        {"overlay in a screen workspace", saDliToggleOverlay, true, {}, {}, false, true},
        {"overlay elsewhere", saDliToggleOverlay, false, {ibDliColors}, {}, false, false},
        {"DLI line needs the DLI button", saDliEditCursorLine, false, {ibDliColors}, {}, false, true},
        {"DLI line without the DLI button", saDliEditCursorLine, true, {ibSave}, {}, false, false},
        {"no route", saColor0, true, {ibSave}, {}, true, false},
    };
    // All three parts of the button state are overwritten for every row, so nothing carries over
    // from the row before.
    for (const TCase& c : cases) {
        FButtons.Available = c.Available;
        FButtons.PmgEdit = c.PmgEdit;
        FButtons.Solo = c.Solo;
        EXPECT_EQ(FCoordinator.CanExecute(c.Action, c.Screen), c.Expected) << c.Name;
    }
}

TEST_F(MainCommandCoordinatorTest, DockingNeedsItsSlotAndEmptyButtonSlotsRefuse)
{
    // Docking belongs to no button; it can run when its execution slot is filled, which the
    // fixture has done. The flag for a screen workspace plays no part in it.
    EXPECT_TRUE(FCoordinator.CanExecute(saDockWindowFloat, false));
    // Has neither button questions nor execution slots. Empty questions count as no, so save, solo
    // and player 0 are refused, but the overlay needs only the screen flag and still passes.
    TMainCommandCoordinator unconfigured(&FProfiles, {});
    EXPECT_FALSE(unconfigured.CanExecute(saDockWindowFloat, true));
    EXPECT_FALSE(unconfigured.CanExecute(saAppSave, true));
    EXPECT_FALSE(unconfigured.CanExecute(saPmgSolo, true));
    EXPECT_FALSE(unconfigured.CanExecute(saPmgPlayer0, true));
    EXPECT_TRUE(unconfigured.CanExecute(saDliToggleOverlay, true));
}

TEST_F(MainCommandCoordinatorTest, ExecuteActionByKind)
{
    using enum TWorkspaceEditCommand;
    FButtons.AllAvailable();
    struct TCase {
        TShortcutAction Action;
        bool Result;
        Calls Expected;
    };
    // Solo carries -1 because it names no single object, while missile 3 carries its index 7. The
    // roll step popup belongs to four buttons and is opened through roll left. Colour 3 has no
    // route, so it returns false and logs nothing.
    const TCase cases[] = {
        // A key's command is sent as if its button were pressed.
        {saAppSave, true, {"icon save from save"}},
        {saExtensionZoom, true, {"extension zoom"}},
        {saExtensionRollStep, true, {"extension roll_left"}},
        {saOptionZoom4x, true, {"option " + Id(saOptionZoom4x)}},
        {saPmgMissile3, true, {"pmg pmg.missile3 7"}},
        {saPmgSolo, true, {"pmg pmg.solo -1"}},
        {saDliEditCursorLine, true, {"dli dli.edit_cursor_line"}},
        {saDockWindowTop, true, {"dock window.dock.top"}},
        {saEditMirrorHorizontal, true, {Workspace(wecMirrorHorizontal)}},
        {saEditPaste, true, {Workspace(wecPaste)}},
        {saColor3, false, {}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(FCoordinator.ExecuteAction(c.Action, TMainCommandSender::Owner(), true), c.Result) << Id(c.Action);
        EXPECT_EQ(FLog.Take(), c.Expected) << Id(c.Action);
    }

    // Options and docking answer with their slot's result.
    FLog.OptionResult = false;
    FLog.DockResult = false;
    EXPECT_FALSE(FCoordinator.ExecuteAction(saOptionZoom4x, TMainCommandSender::Owner(), true));
    EXPECT_FALSE(FCoordinator.ExecuteAction(saDockWindowTop, TMainCommandSender::Owner(), true));
    // With its button gone, save is refused before the icon slot is reached. That is why the log
    // below holds only the option and dock lines, whose slots did run and answered false.
    FButtons.Available.erase(ibSave);
    EXPECT_FALSE(FCoordinator.ExecuteAction(saAppSave, TMainCommandSender::Owner(), true));
    EXPECT_EQ(FLog.Take(), (Calls{"option " + Id(saOptionZoom4x), "dock window.dock.top"}));
}

TEST_F(MainCommandCoordinatorTest, HeldKeyWithoutRepeatActsOnce)
{
    FButtons.AllAvailable();
    Bind(saToolPoint, 'P');
    // The first press selects the tool. The next two still answer true, which keeps the key from
    // being offered elsewhere, but they select nothing, so one line is logged for three presses.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Key(mssEditToolColor, 'P'));
    EXPECT_EQ(FLog.Take(), Calls{Tool(TDrawTool::dtPoint)});

    // ReleaseKey ends the hold of one key and Reset ends all holds. The press after each of them
    // acts again, which accounts for the two lines expected below.
    FCoordinator.ReleaseKey('P');
    EXPECT_TRUE(Key(mssEditToolColor, 'P'));
    FCoordinator.Reset();
    EXPECT_TRUE(Key(mssEditToolColor, 'P'));
    EXPECT_EQ(FLog.Take(), (Calls{Tool(TDrawTool::dtPoint), Tool(TDrawTool::dtPoint)}));

    // An action that allows repeat acts on every auto-repeat.
    Bind(saTileNext, vk::CloseBracket);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Key(mssStampSelection, vk::CloseBracket));
    EXPECT_EQ(FLog.Take(), (Calls{"tile 1", "tile 1", "tile 1"}));

    // Codes beyond the 256 tracked keys are never held.
    EXPECT_TRUE(FCoordinator.AcceptPress(300, saToolPoint));
    EXPECT_TRUE(FCoordinator.AcceptPress(300, saToolPoint));
}

TEST_F(MainCommandCoordinatorTest, ColourSlotMustExistInTheMode)
{
    struct TCase {
        TShortcutAction Action;
        int ColorCount;
        bool Handled;
    };
    // A slot exists when its number is below the colour count. With 4 colours, slot 3 is the last
    // one and slot 4 is already refused; with 16, slot 15 is the last.
    const TCase cases[] = {
        {saColor5, 4, false}, {saColor4, 4, false}, {saColor3, 4, true}, {saColor0, 2, true}, {saColor15, 16, true},
    };
    for (const TCase& c : cases) {
        Bind(c.Action, 'K');
        FContext.LogicalColorCount = c.ColorCount;
        // Every row presses the same key, so the hold left by the previous row must end here or
        // this row's press would count as an auto-repeat.
        FCoordinator.Reset();
        EXPECT_EQ(Key(mssEditToolColor, 'K'), c.Handled) << Id(c.Action);
        // Held: still handled, but selected once.
        EXPECT_EQ(Key(mssEditToolColor, 'K'), c.Handled) << Id(c.Action);
        // Cuts the six-character prefix from the action's id and keeps the slot number, so
        // saColor15 expects "color 15". One line is expected for two presses because the second is
        // a held key.
        const Calls expected = c.Handled ? Calls{"color " + Id(c.Action).substr(6)} : Calls{};
        EXPECT_EQ(FLog.Take(), expected) << Id(c.Action);
        // Without this, the last row would find slot 0 still bound to the same key, and the lower
        // ordinal would win over slot 15.
        FProfile->ClearBindings(c.Action);
    }
    // Colours are no icon commands.
    Bind(saColor1, 'K');
    EXPECT_FALSE(Key(mssMainIcon, 'K'));
}

TEST_F(MainCommandCoordinatorTest, PmgAndDliStagesTakeOnlyTheirCommandsWhenAvailable)
{
    Bind(saPmgSolo, '0', {smAlt});
    Bind(saDliToggleOverlay, 'N', {smAlt});
    Bind(saAppNew, 'N');
    FButtons.Available = {ibDliColors, ibNew};

    // Solo is not available yet, so the stage refuses. A refused press does not mark the key as
    // held: the same key acts two lines further on without a Reset between them.
    EXPECT_FALSE(Key(mssPmg, '0', {ssAlt}));
    FButtons.Solo = true;
    EXPECT_TRUE(Key(mssPmg, '0', {ssAlt}));
    EXPECT_FALSE(Key(mssDli, '0', {ssAlt}));

    FContext.IsScreenWorkspace = false;
    // The overlay is refused outside a screen workspace although the DLI button is available, and
    // passes as soon as the flag is set. The PMG stage then refuses the same key because its
    // action is a DLI command.
    EXPECT_FALSE(Key(mssDli, 'N', {ssAlt}));
    FContext.IsScreenWorkspace = true;
    EXPECT_TRUE(Key(mssDli, 'N', {ssAlt}));
    EXPECT_FALSE(Key(mssPmg, 'N', {ssAlt}));

    // Without Alt the key finds the New command, whose button is available. Both refusals
    // therefore come from the stage, which takes only its own kind of command.
    EXPECT_FALSE(Key(mssPmg, 'N'));
    EXPECT_FALSE(Key(mssDli, 'N'));
    EXPECT_EQ(FLog.Take(), (Calls{"pmg pmg.solo -1", "dli dli.toggle_overlay"}));
}

TEST_F(MainCommandCoordinatorTest, TopBarTakesOnlyPlainTopBarButtons)
{
    using enum TWorkspaceEditCommand;
    FButtons.AllAvailable();
    // The code five above F1 is F6. Plain F6 is bound to the zoom button and Shift+F6 to its
    // popup, so the same key tells a plain button from an extension.
    Bind(saAppZoom, vk::F1 + 5);
    Bind(saExtensionZoom, vk::F1 + 5, {smShift});
    Bind(saEditUndo, 'Z', {smCtrl});

    EXPECT_TRUE(Key(mssTopBar, vk::F1 + 5));
    // Holds are kept by key code without the modifiers, so F6 is released before Shift+F6 is
    // pressed as a new key.
    FCoordinator.ReleaseKey(vk::F1 + 5);
    EXPECT_FALSE(Key(mssTopBar, vk::F1 + 5, {ssShift}));
    EXPECT_TRUE(Key(mssMainIcon, vk::F1 + 5, {ssShift}));
    // Undo is a plain button command with its button available, yet it is not one of the top
    // bar's. The tool and colour stage takes it instead, so stage membership and not availability
    // decides here.
    EXPECT_FALSE(Key(mssTopBar, 'Z', {ssCtrl}));
    EXPECT_TRUE(Key(mssEditToolColor, 'Z', {ssCtrl}));
    EXPECT_EQ(FLog.Take(), (Calls{"icon zoom from zoom", "extension zoom", Workspace(wecUndo)}));

    FButtons.Available.erase(ibZoom);
    // A held key answers true without acting, so the hold has to end before the missing zoom
    // button can show as a refusal.
    FCoordinator.Reset();
    EXPECT_FALSE(Key(mssTopBar, vk::F1 + 5));
    EXPECT_EQ(FLog.Take(), Calls{});
}

TEST_F(MainCommandCoordinatorTest, DockStageAndTheLowestOrdinalOfASharedBinding)
{
    Bind(saDockWindowLeft, 'Q', {smCtrl});
    EXPECT_TRUE(Key(mssDock, 'Q', {ssCtrl}));
    FLog.DockResult = false;
    // Ends the hold so that the second press reaches the dock slot. It logs its line again, and
    // its answer of false becomes the result of the key.
    FCoordinator.Reset();
    EXPECT_FALSE(Key(mssDock, 'Q', {ssCtrl}));
    EXPECT_EQ(FLog.Take(), (Calls{"dock window.dock.left", "dock window.dock.left"}));

    // A tool-window action on the same key comes first here, and the stage rejects it without
    // looking further; so does an action of a lower ordinal.
    for (TShortcutAction first : {saTilePreviewAdd, saAppHelp}) {
        Bind(first, 'Q', {smCtrl});
        FCoordinator.Reset();
        EXPECT_FALSE(Key(mssDock, 'Q', {ssCtrl})) << Id(first);
        FProfile->ClearBindings(first);
    }
    EXPECT_EQ(FLog.Take(), Calls{});
}

// A key in a tool window is looked up as tool windows look keys up: the global commands and copy
// and paste answer as in the main window; what the tool windows do not share with the main window,
// and the window's own close and tile keys, stay out. Before the window's controls only global
// commands on keys no control types are taken (a combo box would take Alt+D and F4 for itself).
TEST_F(MainCommandCoordinatorTest, ToolWindowKeysAnswerWithTheGlobalAndTheToolWindowsCommands)
{
    using enum TWorkspaceEditCommand;
    FButtons.AllAvailable();
    // BeforeControls is the result expected when the key is offered before the window's controls
    // see it, and Unused the result once no control has taken it. A plain letter such as M is
    // false and then true, because an edit field must be able to receive it first.
    struct TCase {
        TShortcutAction Action;
        std::uint16_t Key;
        TShortcutModifiers Modifiers;
        TShiftState Shift;
        bool BeforeControls;
        bool Unused;
        Calls Log;
    };
    // Undo is refused here in both passes although copy is accepted; ExecuteToolWindowHistoryKey
    // is the way in for the history keys. Tools and colours are refused as well, since they act in
    // the main window only.
    const TCase cases[] = {
        {saAppHelp, vk::F1, {}, {}, true, true, {"icon help from help"}},
        {saAppNew, vk::F1 + 1, {}, {}, true, true, {"icon new from new"}},
        {saAppSettings, vk::F1 + 11, {smShift}, {ssShift}, true, true, {"icon settings from settings"}},
        {saDliToggleWindow, 'D', {smAlt}, {ssAlt}, true, true, {"dli dli.toggle_window"}},
        // A global command on a key a field types waits until no control took it.
        {saAppThumbnail, 'M', {}, {}, false, true, {"icon thumbnail from thumbnail"}},
        {saAppPixelGrid, 'G', {smCtrl, smAlt}, {ssCtrl, ssAlt}, false, true, {"icon pixel_grid from pixel_grid"}},
        {saEditCopy, 'C', {smCtrl}, {ssCtrl}, false, true, {Workspace(wecCopy)}},
        {saEditUndo, 'Z', {smCtrl}, {ssCtrl}, false, false, {}},
        {saToolPoint, 'P', {}, {}, false, false, {}},
        {saColor7, '7', {}, {}, false, false, {}},
        {saCloseToolWindow, vk::Esc, {}, {}, false, false, {}},
        {saTilePreviewAdd, vk::F1 + 3, {smAlt}, {ssAlt}, false, false, {}},
    };
    for (const TCase& c : cases) {
        Bind(c.Action, c.Key, c.Modifiers);
        // No Reset is needed between the two passes: this entry point takes the held state as an
        // argument, here false, and does not use the coordinator's own record of held keys.
        for (const bool before : {true, false}) {
            const bool handled = before ? c.BeforeControls : c.Unused;
            EXPECT_EQ(FCoordinator.ExecuteToolWindowShortcut(c.Key, c.Shift, false, before, FContext), handled)
                << Id(c.Action) << " " << before;
            EXPECT_EQ(FLog.Take(), handled ? c.Log : Calls{}) << Id(c.Action) << " " << before;
        }
        FProfile->ClearBindings(c.Action);
    }

    // The window tells a held key: an auto-repeat of a command without repeat is swallowed.
    Bind(saAppHelp, vk::F1);
    // The held flag is true, so the key is consumed with a result of true but the help command
    // does not run.
    EXPECT_TRUE(FCoordinator.ExecuteToolWindowShortcut(vk::F1, {}, true, true, FContext));
    EXPECT_EQ(FLog.Take(), Calls{});
    // Nor does the main window's own count of held keys stop it: that window never saw the key.
    EXPECT_TRUE(Key(mssTopBar, vk::F1));
    EXPECT_TRUE(FCoordinator.ExecuteToolWindowShortcut(vk::F1, {}, false, true, FContext));
    // One line comes from the main window's key and one from the tool window's, which shows that
    // the hold recorded by the first did not stop the second.
    EXPECT_EQ(FLog.Take(), (Calls{"icon help from help", "icon help from help"}));

    // Without its button, help answers false instead of swallowing the key, so the caller can
    // still pass the key on.
    FButtons.Available.erase(ibHelp);
    EXPECT_FALSE(FCoordinator.ExecuteToolWindowShortcut(vk::F1, {}, false, true, FContext));
    EXPECT_EQ(FLog.Take(), Calls{});
}

// From a tool window the history keys reach the main history as their buttons would; other keys
// of the main window stay out, a held key repeats nothing, and a step whose button is off does
// nothing.
TEST_F(MainCommandCoordinatorTest, ToolWindowHistoryKeysStepThroughTheMainHistory)
{
    using enum TWorkspaceEditCommand;
    FButtons.AllAvailable();
    // Redo gets two bindings, Ctrl+Y and Ctrl+Shift+Z, and both must work. Ctrl+Z differs from the
    // second only by Shift, so the lookup has to compare the modifiers exactly.
    Bind(saEditUndo, 'Z', {smCtrl});
    Bind(saEditRedo, 'Y', {smCtrl});
    Bind(saEditRedo, 'Z', {smCtrl, smShift});
    Bind(saToolPoint, 'P');
    const TShiftState ctrl{ssCtrl};
    EXPECT_TRUE(FCoordinator.ExecuteToolWindowHistoryKey('Z', ctrl, false, FContext));
    EXPECT_TRUE(FCoordinator.ExecuteToolWindowHistoryKey('Y', ctrl, false, FContext));
    EXPECT_TRUE(FCoordinator.ExecuteToolWindowHistoryKey('Z', {ssCtrl, ssShift}, false, FContext));
    EXPECT_EQ(FLog.Take(), (Calls{Workspace(wecUndo), Workspace(wecRedo), Workspace(wecRedo)}));

    // P is bound, but to a tool, and Ctrl+X is bound to nothing; both answer false. A held Ctrl+Z
    // answers true without stepping, so holding the key does not run through the history.
    EXPECT_FALSE(FCoordinator.ExecuteToolWindowHistoryKey('P', {}, false, FContext));
    EXPECT_FALSE(FCoordinator.ExecuteToolWindowHistoryKey('X', ctrl, false, FContext));
    EXPECT_TRUE(FCoordinator.ExecuteToolWindowHistoryKey('Z', ctrl, true, FContext)) << "a held key is swallowed";
    FButtons.Available.erase(ibUndo);
    EXPECT_FALSE(FCoordinator.ExecuteToolWindowHistoryKey('Z', ctrl, false, FContext));
    EXPECT_EQ(FLog.Take(), Calls{});
}

TEST_F(MainCommandCoordinatorTest, SelectionStepsInTheCharacterAndTileSets)
{
    Bind(saCharacterPrevious, vk::OpenBracket);
    Bind(saCharacterUp, vk::Up, {smCtrl});
    Bind(saCharacterDown, vk::Down, {smCtrl});
    Bind(saTilePrevious, vk::Left, {smCtrl, smShift});
    struct TCase {
        std::uint16_t Key;
        TShiftState Shift;
        bool Characters;
        bool Proportional;
        bool Handled;
        Calls Expected;
    };
    // Up and down move by one row of the character set: 16 places normally and 32 with
    // proportional pixels, negative for up. Previous and next move by a single place. The tile
    // step works without a character context, while the character steps are refused.
    const TCase cases[] = {
        {vk::OpenBracket, {}, true, false, true, {"character -1"}},
        {vk::Down, {ssCtrl}, true, false, true, {"character 16"}},
        {vk::Down, {ssCtrl}, true, true, true, {"character 32"}},
        {vk::Up, {ssCtrl}, true, false, true, {"character -16"}},
        // Character steps belong to the character context alone.
        {vk::Down, {ssCtrl}, false, false, false, {}},
        {vk::Left, {ssCtrl, ssShift}, false, false, true, {"tile -1"}},
    };
    for (const TCase& c : cases) {
        // The Down key comes back in several rows, so each row starts with no key held.
        FCoordinator.Reset();
        FContext.CharacterSelectionAvailable = c.Characters;
        FContext.ProportionalPixels = c.Proportional;
        EXPECT_EQ(Key(mssStampSelection, c.Key, c.Shift), c.Handled) << c.Key;
        EXPECT_EQ(FLog.Take(), c.Expected) << c.Key;
    }

    // The step's own answer decides; an empty slot answers no.
    FLog.StepResult = false;
    FCoordinator.Reset();
    EXPECT_FALSE(Key(mssStampSelection, vk::Left, {ssCtrl, ssShift}));
    TMainShortcutExecutionPort port = FLog.Port();
    port.ChangeTile = nullptr;
    FCoordinator.Configure(port);
    FCoordinator.Reset();
    EXPECT_FALSE(Key(mssStampSelection, vk::Left, {ssCtrl, ssShift}));
}

TEST_F(MainCommandCoordinatorTest, ResolveEditorActionWithTheDrawAtCursorModifier)
{
    using enum TEditorKeyCommand;
    Bind(saDrawAtCursor, vk::Shift);
    Bind(saCursorLeft, vk::Left);
    Bind(saTilePrevious, vk::Up, {smShift});
    Bind(saCursorUp, vk::Up);
    Bind(saEditRedo, 'Y', {smCtrl});
    struct TCase {
        std::uint16_t Key;
        TShiftState Shift;
        bool Found;
        TShortcutAction Action;
        TEditorKeyAction KeyAction;
    };
    // Shift+Left has no binding of its own, so the draw modifier, here Shift, is taken away and
    // plain Left is found with the drawing flag set. Ctrl+Left gets no such second try. Shift
    // pressed alone finds its own action with the flag clear. Ctrl+Y is bound, but redo is not an
    // editor key command, so it is not resolved.
    const TCase cases[] = {
        {vk::Left, {}, true, saCursorLeft, {ekcMoveCursor, -1, -1, {-1, 0}, false}},
        {vk::Left, {ssShift}, true, saCursorLeft, {ekcMoveCursor, -1, -1, {-1, 0}, true}},
        {vk::Left, {ssCtrl}, false, saCursorLeft, {}},
        {vk::Shift, {ssShift}, true, saDrawAtCursor, {ekcDrawAtCursor, -1, -1, {}, false}},
        // Bound with Shift itself: no fallback to the plain cursor key.
        {vk::Up, {ssShift}, false, saTilePrevious, {}},
        {'Y', {ssCtrl}, false, saEditRedo, {}},
        {'Q', {}, false, saAppHelp, {}},
    };
    for (const TCase& c : cases) {
        // Both outputs start with values that no successful row expects, so a success that failed
        // to write them would show up. For rows that are not found, the outputs are not compared.
        TShortcutAction action = saAppHelp;
        TEditorKeyAction keyAction{ekcCut, 1, 1, {}, false};
        EXPECT_EQ(FCoordinator.ResolveEditorAction(c.Key, c.Shift, action, keyAction), c.Found) << c.Key;
        if (c.Found) {
            EXPECT_EQ(action, c.Action) << c.Key;
            EXPECT_EQ(keyAction, c.KeyAction) << c.Key;
        }
    }

    // The modifier that is taken away is the one the profile binds.
    FProfile->ClearBindings(saDrawAtCursor);
    // With Ctrl as the draw modifier, Ctrl+Left now resolves to drawing while moving, and
    // Shift+Left, which worked above, no longer resolves.
    Bind(saDrawAtCursor, vk::Ctrl);
    TShortcutAction action;
    TEditorKeyAction keyAction;
    // Must stop the test on failure, since the outputs start without a value and the next line
    // reads one of them.
    ASSERT_TRUE(FCoordinator.ResolveEditorAction(vk::Left, {ssCtrl}, action, keyAction));
    EXPECT_TRUE(keyAction.DrawWhileMoving);
    EXPECT_FALSE(FCoordinator.ResolveEditorAction(vk::Left, {ssShift}, action, keyAction));
}

TEST_F(MainCommandCoordinatorTest, ProfileQueries)
{
    Bind(saPointerTransparentOperation, vk::Alt);
    Bind(saToolPoint, 'P');
    std::uint16_t modifier = 0;
    // The modifiers must match exactly: Alt alone activates the action, while Alt with Shift does
    // not. The second query also hands back the code of the bound modifier key.
    EXPECT_TRUE(FCoordinator.HoldActionActive(saPointerTransparentOperation, {ssAlt}));
    EXPECT_FALSE(FCoordinator.HoldActionActive(saPointerTransparentOperation, {ssAlt, ssShift}));
    EXPECT_TRUE(FCoordinator.ModifierActionActive(saPointerTransparentOperation, {ssAlt}, modifier));
    EXPECT_EQ(modifier, vk::Alt);
    EXPECT_TRUE(FCoordinator.IsActionKey('P', {}, saToolPoint));
    EXPECT_FALSE(FCoordinator.IsActionKey('P', {}, saToolLine));
    EXPECT_FALSE(FCoordinator.IsActionKey('P', {ssShift}, saToolPoint));
}

TEST_F(MainCommandCoordinatorTest, WithoutProfileManagerNoKeyHasAnAction)
{
    Bind(saPointerTransparentOperation, vk::Alt);
    Bind(saAppZoom, vk::F1 + 5);
    Bind(saCursorLeft, vk::Left);
    FButtons.AllAvailable();
    // The fixture's profile has bindings for all the keys tried below and the buttons are
    // available, so each refusal can only come from the missing manager.
    TMainCommandCoordinator coordinator(nullptr, FButtons.Port());
    coordinator.Configure(FLog.Port());
    for (TMainShortcutStage stage : {mssTopBar, mssDock, mssMainIcon, mssStampSelection, mssEditToolColor, mssPmg,
                                     mssDli})
        EXPECT_FALSE(coordinator.ExecuteShortcut(stage, vk::F1 + 5, {}, FContext));
    TShortcutAction action;
    TEditorKeyAction keyAction;
    // Starts at a value other than zero so that the check below proves the query clears the output
    // even when it answers false.
    std::uint16_t modifier = 7;
    EXPECT_FALSE(coordinator.ResolveEditorAction(vk::Left, {}, action, keyAction));
    EXPECT_FALSE(coordinator.HoldActionActive(saPointerTransparentOperation, {ssAlt}));
    EXPECT_FALSE(coordinator.ModifierActionActive(saPointerTransparentOperation, {ssAlt}, modifier));
    EXPECT_EQ(modifier, 0);
    EXPECT_FALSE(coordinator.IsActionKey(vk::Left, {}, saCursorLeft));
    EXPECT_EQ(FLog.Take(), Calls{});
    // Clicks need no profile.
    coordinator.IconButtonClick(ibZoom);
    EXPECT_EQ(FLog.Take(), Calls{"icon zoom from zoom"});
}

} // namespace
} // namespace orvik
