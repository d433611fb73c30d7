/*
 * Tests for the coordinator between the editor session and the character preview window. The
 * fixture replaces the window and the surrounding program with callbacks that write short words
 * into one shared log, so a test can check what happened and in what order. Control runs both
 * ways: a test calls the coordinator as the program would, or fires the stored window events as
 * the window would. Replacement callbacks are put into the port before the coordinator is first
 * requested, because that request builds it.
 */
#include "characters/CharacterPreviewCoordinator.h"
#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"
#include "model/EditorSession.h"
#include "model/TileGraphics.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvik::character_preview_coordinator_tests {
namespace {

using enum TAtariGraphicsMode;
using enum TCharacterPreviewAction;

// Stands in for the real window and shares the fixture's log, so its calls appear in sequence with
// those of the port. Methods with no effect here stay silent, which keeps the exact log
// comparisons short.
struct FakeWindow : ICharacterPreviewWindow {
    // A reference, so the log must outlive the window.
    std::vector<std::string>& Log;
    bool Shown = false;
    bool Optimization = true;
    int Set = 0;
    int Character = 0;
    // Starts at -2 because -1 is a real answer, sent when there is no valid cursor; a test can
    // thus tell that answer from no call at all.
    int ContextLine = -2;
    bool ContextAttribute = false;
    explicit FakeWindow(std::vector<std::string>& ALog) : Log(ALog) {}

    bool Visible() const override { return Shown; }
    void SetAlwaysOnTop(bool) override {}
    bool OptimizationEnabled() const override { return Optimization; }
    void SetOptimizationEnabled(bool AValue) override { Optimization = AValue; }
    void UpdateDocument(TCharacterDocument*, const TAtariPalette*, bool) override { Log.push_back("update"); }
    void RefreshLayout() override {}
    // Keeps just the line and the attribute flag; the other arguments are dropped, so these tests
    // say nothing about them.
    void UpdateStudioContext(TAtariGraphicsMode, const TAtariColorRegisters&, const TDliColorProgram*, int ALine,
                             bool AAttribute, const TScreenWorldProject*, std::uint32_t, const TTileProject*) override
    {
        ContextLine = ALine;
        ContextAttribute = AAttribute;
    }
    void SelectCharacter(int ASet, int ACharacter) override { Log.push_back("select " + std::to_string(ASet) + " " + std::to_string(ACharacter)); }
    int SelectedCharacterSetIndex() const override { return Set; }
    int SelectedCharacterIndex() const override { return Character; }
    void Invalidate() override {}
    void ExecuteSetCommand(TCharacterPreviewAction AAction) override
    {
        Log.push_back("command " + std::to_string(static_cast<int>(AAction)));
    }
};

// A five-colour session of 20 x 6 characters with ASets sets; the fake window coordinator shows
// the window after running the before-show callback.
struct Fixture {
    // 80 x 48 pixels match 20 x 6 characters of 4 x 8 pixels.
    TEditorSession Session{80, 48};
    TAtariPalette Palette;
    bool AlwaysOnTop = false, Optimization = true, Dirty = false;
    std::vector<std::string> Log;
    // Watches the window without owning it. It stays null until CreateWindow runs, so tests must
    // open the window before using it.
    FakeWindow* Window = nullptr;
    // The handlers passed to CreateWindow, kept so that tests can fire them as the window would.
    // They are empty until a window has been created.
    TCharacterPreviewFeatureEvents Events;
    int StampSet = 0, StampCharacter = 5;
    bool ScreenLayout = false;
    std::uint32_t ActiveMap = 0;
    bool SyncThrows = false;
    bool ConfirmAnswer = false;
    TMainCharacterPreviewPort Port;
    // Declared last so that it is destroyed first, while the session, the options and the log it
    // and its window refer to still exist.
    std::unique_ptr<TMainCharacterPreviewCoordinator> Coordinator;

    explicit Fixture(int ASets, TAtariGraphicsMode AMode = agmFiveColorChar)
    {
        Session.SetGraphicsMode(AMode);
        Session.CharacterDocument().SetGraphicsMode(AMode);
        Session.CharacterDocument().Screen().Resize(20, 6);
        for (int i = 0; i < ASets; ++i) Session.CharacterDocument().AddCharacterSet();
        // Makes a callback that logs one fixed word. The inner lambda captures the text pointer by
        // value, because the outer one's parameter is gone when the callback runs. Like the other
        // callbacks it holds this, so a fixture must stay where it was built.
        const auto log = [this](const char* AText) { return [this, AText] { Log.push_back(AText); }; };
        Port.PushUndo = log("undo");
        Port.CaptureActiveScreen = log("capture");
        Port.InvalidateViews = log("views");
        Port.UpdateStatus = log("status");
        Port.SaveSettings = log("save settings");
        Port.RefreshStampRange = log("stamp range");
        Port.RefreshTilePreview = log("all tiles");
        // Logs before it may throw, so a failed rebuild still shows up as an attempt. The fake
        // adds no sets, so a session without sets stays empty afterwards.
        Port.SyncCharacterDocument = [this](bool AForce) {
            Log.push_back(AForce ? "rebuild forced" : "rebuild");
            if (SyncThrows) throw Exception("zle dane");
        };
        Port.CreateWindow = [this](const TCharacterPreviewFeatureEvents& AEvents) {
            Events = AEvents;
            auto window = std::make_unique<FakeWindow>(Log);
            // Has to be read before the pointer is moved into the return value.
            Window = window.get();
            return std::unique_ptr<ICharacterPreviewWindow>(std::move(window));
        };
        // The callback fills the window while it is still hidden, so its update and selection come
        // first in the log.
        Port.ShowWindowNear = [this](const std::function<void()>& ABeforeShow) {
            ABeforeShow();
            Window->Shown = true;
            return true;
        };
        Port.HideWindow = [this] {
            Window->Shown = false;
            return true;
        };
        Port.SetIconButtonDown = [this](bool ADown) { Log.push_back(ADown ? "icon down" : "icon up"); };
        Port.IsScreenLayoutWorkspace = [this] { return ScreenLayout; };
        Port.IsGraphicsWorkspace = [this] { return !ScreenLayout; };
        Port.QueryStampCharacter = [this](int& ASet, int& ACharacter) {
            ASet = StampSet;
            ACharacter = StampCharacter;
        };
        Port.SetStampCharacterSet = [this](int ASet) { StampSet = ASet; };
        Port.SetStampCharacter = [this](int ACharacter) { StampCharacter = ACharacter; };
        Port.InvalidateTile = [this](int ASet, int ATile) {
            Log.push_back("tile " + std::to_string(ASet) + " " + std::to_string(ATile));
        };
        // Map id 0 stands for no active map, and the return value says the same.
        Port.QueryActiveMapId = [this](std::uint32_t& AId) {
            AId = ActiveMap;
            return ActiveMap != 0;
        };
        Port.InvalidateMapCell = [this](TPoint ACell) {
            Log.push_back("cell " + std::to_string(ACell.X) + " " + std::to_string(ACell.Y));
        };
        Port.ShowInformation = [this](const std::string& AText) { Log.push_back("info: " + AText); };
        Port.ShowWarning = [this](const std::string& AText) { Log.push_back("warning: " + AText); };
        Port.ShowError = [this](const std::string& AText) { Log.push_back("error: " + AText); };
        Port.Confirm = [this](const std::string& AText) {
            Log.push_back("ask: " + AText);
            return ConfirmAnswer;
        };
    }
    // Builds the coordinator on first use rather than in the constructor, which gives a test time
    // to change port callbacks and the session.
    TMainCharacterPreviewCoordinator& C()
    {
        if (!Coordinator)
            Coordinator = std::make_unique<TMainCharacterPreviewCoordinator>(&Session, &Palette, &AlwaysOnTop,
                                                                             &Optimization, &Dirty, Port);
        return *Coordinator;
    }
    // Ignores position and repetition; tests that care about order compare the whole log instead.
    bool Logged(const std::string& AText) const { return std::find(Log.begin(), Log.end(), AText) != Log.end(); }
};

// The preview needs a character mode and at least one set. When either is lacking, the user gets a
// message and no window is made; an exception from the rebuild ends as an error message and does
// not leave Toggle.
TEST(CharacterPreviewCoordinator, ToggleRefusesOrShowsAndHides)
{
    struct Case {
        const char* Name;
        TAtariGraphicsMode Mode;
        int Sets;
        bool SyncThrows;
        std::string Message;
    };
    // Neither of the last two cases starts with a set, so both get as far as the rebuild; they
    // differ in whether it returns or throws.
    const Case cases[] = {
        {"bitmap mode", agmFourColorWide, 1, false,
         "info: Podglad charsetow jest dostepny po utworzeniu lub przelaczeniu obrazka na tryb znakowy."},
        {"no sets after the rebuild", agmFiveColorChar, 0, false, "info: Brak danych znakowych do podgladu."},
        {"the rebuild fails", agmFiveColorChar, 0, true, "error: zle dane"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Fixture f(c.Sets, c.Mode);
        f.SyncThrows = c.SyncThrows;
        f.C().Toggle();
        EXPECT_TRUE(f.Logged(c.Message));
        EXPECT_EQ(f.C().Window(), nullptr) << "nothing opens";
    }

    Fixture f(2);
    f.StampSet = 1;
    f.C().Toggle();
    ASSERT_NE(f.Window, nullptr);
    EXPECT_TRUE(f.Window->Shown);
    // No rebuild is logged, since the session already has sets. The stamp's set and character
    // become the selection, and the icon changes after the window is filled.
    EXPECT_EQ(f.Log, (std::vector<std::string>{"update", "select 1 5", "icon down"}));
    f.Log.clear();
    f.C().Toggle();
    EXPECT_FALSE(f.Window->Shown);
    // Settings are saved on hiding but not on showing.
    EXPECT_EQ(f.Log, (std::vector<std::string>{"icon up", "save settings"}));
}

// A set command acts on the window's selection, so the window is opened before the command reaches
// it. The empty action must not open anything.
TEST(CharacterPreviewCoordinator, ActionsOpenTheWindowFirst)
{
    Fixture f(1);
    f.C().ExecuteAction(cpaNone);
    EXPECT_EQ(f.C().Window(), nullptr);
    f.C().ExecuteAction(cpaDeleteSelectedSet);
    EXPECT_TRUE(f.Window->Shown);
    // The command is the last entry, after the update and the selection that opening brings.
    EXPECT_EQ(f.Log.back(), "command " + std::to_string(static_cast<int>(cpaDeleteSelectedSet)));

    Fixture bitmap(1, agmFourColorWide);
    // If the mode keeps the window from opening, the action is dropped without a crash on the
    // absent window.
    bitmap.C().ExecuteAction(cpaNewSet);
    EXPECT_EQ(bitmap.C().Window(), nullptr);
}

// Docking needs the same character mode as showing, and additionally fills the window before
// placing it. Floating just releases the dock, so it works without a window having been created,
// but does nothing when docking is unsupported.
TEST(CharacterPreviewCoordinator, DockActions)
{
    struct Case {
        const char* Name;
        TAtariGraphicsMode Mode;
        TWorkspaceDockAction Action;
        bool DockingSupported;
        std::vector<std::string> Log;
    };
    // Complete logs, so an empty list means the action had no visible effect, not even a message.
    const Case cases[] = {
        {"dock right", agmFiveColorChar, TWorkspaceDockAction::wdaRight, true,
         {"update", "select 0 5", "dock 1", "icon down", "save settings"}},
        {"no docking in a bitmap mode", agmFourColorWide, TWorkspaceDockAction::wdaLeft, true, {}},
        {"float", agmFiveColorChar, TWorkspaceDockAction::wdaFloat, true, {"undock", "icon up", "save settings"}},
        {"float without docking support", agmFiveColorChar, TWorkspaceDockAction::wdaFloat, false, {}},
        {"none", agmFiveColorChar, TWorkspaceDockAction::wdaNone, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Fixture f(1, c.Mode);
        f.Port.SupportsDocking = [&] { return c.DockingSupported; };
        // Unlike ShowWindowNear this leaves the window hidden; DockWindow shows it afterwards.
        f.Port.PrepareWindow = [&f](const std::function<void()>& ABeforeShow) {
            ABeforeShow();
            return true;
        };
        f.Port.DockWindow = [&f](TDockEdge AEdge) {
            f.Log.push_back("dock " + std::to_string(static_cast<int>(AEdge)));
            f.Window->Shown = true;
            return true;
        };
        f.Port.UndockWindow = [&f] {
            f.Log.push_back("undock");
            return true;
        };
        f.C().ExecuteDockAction(c.Action);
        EXPECT_EQ(f.Log, c.Log);
    }
}

// One character is used by a tile and by the same cell of two maps. A change should repaint the
// places that use it and are on screen, instead of everything.
TEST(CharacterPreviewCoordinator, ChangesRepaintOnlyWhatUsesThem)
{
    Fixture f(1);
    TTileProject& tiles = f.Session.TileProject();
    tiles.AddTileSet("t").AddTile("a", 1, 1, TCharacterCellRef::Create(0, 4, false));
    for (std::uint32_t id : {7u, 8u})
        tiles.AddMapWithId(id, "m", TCharacterMapKind::cmkMap, 2, 2).SetCell(1, 1, TCharacterCellRef::Create(0, 4, false));
    f.ActiveMap = 8;
    f.C().Toggle();
    // Cleared after setup so that the flag checked below can come from the change event alone.
    f.Session.SetModified(false);

    f.Log.clear();
    // The same character is listed twice, yet the tile and the cell appear once each. Map 7 uses
    // it too, but a second cell entry would break the comparison.
    f.Events.OnChanged({{0, 4}, {0, 4}});
    EXPECT_TRUE(f.Session.Modified());
    EXPECT_EQ(f.Log, (std::vector<std::string>{"capture", "views", "update", "tile 0 0", "cell 1 1", "status"}))
        << "one tile, and the cell of the active map only";

    f.Log.clear();
    // An empty list names no characters, so the narrow repaint has nothing to go by and the whole
    // tile preview is redrawn instead.
    f.Events.OnChanged({});
    EXPECT_TRUE(f.Logged("all tiles")) << "an edit in the preview itself repaints every tile";
    EXPECT_FALSE(f.Logged("tile 0 0"));
}

// Deleting a set shifts the indexes above it, so references to higher sets block it as well.
// Unprotecting shifts nothing, so there just the set itself matters.
TEST(CharacterPreviewCoordinator, SetDeletionAndUnprotectionGuards)
{
    Fixture f(4);
    TCharacterMap& map = f.Session.TileProject().AddMap("m", TCharacterMapKind::cmkMap, 5, 1);
    // Five cells refer to set 3, which gives the count of 5 in the refusal.
    for (int x = 0; x < 5; ++x) map.SetCell(x, 0, TCharacterCellRef::Create(3, 1, false));
    const std::string refusal =
        "warning: Nie mozna usunac zestawu %d, poniewaz tilesy lub mapy korzystaja z niego albo z zestawu o wyzszym "
        "indeksie (5 komorek).\r\nUsuniecie przesuneloby ich indeksy. Najpierw zastap te odwolania.";
    struct Case {
        int Set;
        bool Allowed;
    };
    // Set 1 is unused itself, but deleting it would turn set 3 into set 2 under the five cells.
    // Set 3 is refused because they use it directly.
    for (const Case c : {Case{1, false}, Case{3, false}}) {
        SCOPED_TRACE(c.Set);
        f.Log.clear();
        EXPECT_EQ(f.C().CanDeleteCharacterSet(c.Set), c.Allowed);
        std::string expected = refusal;
        expected.replace(expected.find("%d"), 2, std::to_string(c.Set));
        EXPECT_EQ(f.Log, std::vector<std::string>{expected});
    }
    // The same deletion is allowed when no tile or map refers to any set, so the refusal above
    // comes from the references.
    Fixture free(4);
    EXPECT_TRUE(free.C().CanDeleteCharacterSet(1));

    f.Log.clear();
    // Set 3 above it is in use, yet no question is asked.
    EXPECT_TRUE(f.C().CanUnprotectCharacterSet(2));
    EXPECT_TRUE(f.Log.empty()) << "an unused set asks nothing";
    // The prepared answer is no, and the result passes it on; with the answer changed to yes the
    // same call allows it.
    EXPECT_FALSE(f.C().CanUnprotectCharacterSet(3));
    EXPECT_EQ(f.Log, std::vector<std::string>{"ask: Zestaw 3 jest uzywany przez tilesy lub mapy.\r\nPo wylaczeniu "
                                              "ochrony jego odwolania beda migrowane podczas optymalizacji. "
                                              "Kontynuowac?"});
    f.ConfirmAnswer = true;
    EXPECT_TRUE(f.C().CanUnprotectCharacterSet(3));
}

// The window is told which screen line the cursor is on and whether the cell under it has its top
// bit set. The value 0x85 has that bit.
TEST(CharacterPreviewCoordinator, AtariContextFollowsTheKeyboardCursor)
{
    Fixture f(1);
    f.Session.CharacterDocument().Screen().SetCell(3, 4, 0x85);
    // 13 / 4 = 3 and 37 / 8 = 4, so the cursor lies in the cell written above. The line is passed
    // in pixels, as 37, not as cell row 4.
    TPoint cursor{13, 37};
    bool cursorValid = true;
    f.Port.QueryKeyboardCursor = [&](TPoint& APixel) {
        APixel = cursor;
        return cursorValid;
    };
    f.C().Toggle();
    EXPECT_EQ(f.Window->ContextLine, 37);
    EXPECT_TRUE(f.Window->ContextAttribute);
    cursor = {17, 37}; // cell (4, 4)
    f.C().RefreshAtariContext();
    EXPECT_FALSE(f.Window->ContextAttribute);
    // The point is still filled in, so the coordinator must go by the returned flag and report
    // line -1.
    cursorValid = false;
    f.C().RefreshAtariContext();
    EXPECT_EQ(f.Window->ContextLine, -1);
}

// The stamp takes over the preview's choice, limited to what exists. Character and set are handled
// separately, so a bad set does not stop a good character.
TEST(CharacterPreviewCoordinator, SelectionFollowsIntoTheStamp)
{
    Fixture f(3);
    f.C().Toggle();
    f.Window->Set = 2;
    // Limited to the last character, 127. Masking off the top bit would have given 72 instead.
    f.Window->Character = 200;
    f.Log.clear();
    f.Events.OnSelectionChanged();
    EXPECT_EQ(f.StampSet, 2);
    EXPECT_EQ(f.StampCharacter, 127);
    EXPECT_TRUE(f.Logged("stamp range"));

    f.Window->Set = 9; // not a set: the stamp keeps its own
    f.Window->Character = 3;
    f.Events.OnSelectionChanged();
    EXPECT_EQ(f.StampSet, 2);
    EXPECT_EQ(f.StampCharacter, 3);
}

// Errors in these two paths must end as messages, since no caller is prepared for them, and the
// related flags must already have their new values.
TEST(CharacterPreviewCoordinator, OptionsAndFinalisationReportErrors)
{
    Fixture f(1);
    f.C().Toggle();
    f.Window->Optimization = false;
    f.SyncThrows = true;
    f.Log.clear();
    f.Events.OnOptionsChanged();
    // The new option stays in force although the rebuild that should apply it failed.
    EXPECT_FALSE(f.Optimization);
    EXPECT_EQ(f.Log, (std::vector<std::string>{"rebuild forced", "error: zle dane"}));

    Fixture g(1);
    g.Dirty = true;
    g.Port.CaptureActiveScreen = [] { throw Exception("pelny dysk"); };
    g.C().FinalizeCharacterCellDrawing();
    // The flag is cleared even though the capture failed.
    EXPECT_FALSE(g.Dirty);
    EXPECT_TRUE(g.Logged("error: pelny dysk"));
}

// Choosing a row in the sharing list may change the set's group. Undo must be recorded for a real
// change and not for picking what is already true.
TEST(CharacterPreviewCoordinator, SharingLinksOnlyARealChange)
{
    Fixture f(2);
    f.Session.BindLiveDocument();
    f.Session.ActiveScreenContext().ResetDefaultBoundScreen("Ekran");
    // Copies the live document into the bound screen, so both hold the same sets when the group is
    // looked up. Installed before the first C(), like the other replacements here.
    f.Port.CaptureActiveScreen = [&f] { f.Session.ActiveScreenContext().CaptureBoundScreen(nullptr); };
    std::vector<std::string> undo;
    f.Port.PushProjectUndo = [&undo](const std::string& AText) { undo.push_back(AText); };
    std::vector<std::string> offered;
    int answer = 0;
    // A negative answer accepts the preselected row, which also tests that the coordinator
    // preselects the right one. Other answers are row numbers: 0 for independent, 1 for a new
    // group, existing groups after that.
    f.Port.ChooseCharacterSetSharing = [&](const std::vector<std::string>& AItems, int AIndex, int& AChosen) {
        offered = AItems;
        AChosen = answer < 0 ? AIndex : answer;
        return true;
    };
    f.C().Toggle();
    f.Window->Set = 1; // the preview's set becomes the stamp's
    // Reads the group from the stored screen, not from the live document, so the checks below can
    // show that both received the link.
    const auto group = [&f] {
        return f.Session.ActiveScreenContext().ActiveScreen()->CharacterDocument().GetCharacterSet(1).SharedGroupId();
    };

    answer = 0; // independent, as it is
    f.Events.OnManageSharing();
    EXPECT_TRUE(undo.empty());
    answer = 1; // a new shared set
    f.Events.OnManageSharing();
    ASSERT_EQ(undo, std::vector<std::string>{"Wspoldzielenie charsetu"});
    const std::uint32_t created = group();
    EXPECT_NE(created, 0u);
    // If just one side had the new group, the next capture or load could lose the link.
    EXPECT_EQ(f.Session.CharacterDocument().GetCharacterSet(1).SharedGroupId(), created);
    answer = -1; // the preselected row: the group it is in
    f.Events.OnManageSharing();
    ASSERT_EQ(offered.size(), 3u);
    // The group made in the previous step is now offered as row 2, labelled with its id, the
    // screen name and the set number.
    EXPECT_EQ(offered[2], "@" + std::to_string(created) + " - Ekran / #1");
    EXPECT_EQ(undo.size(), 1u) << "the same group changes nothing";
}

} // namespace
} // namespace orvik::character_preview_coordinator_tests
