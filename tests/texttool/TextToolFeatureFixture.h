/*
 * Builds the surroundings in which tests drive a real text tool coordinator without a window
 * system. The constructor prepares the session and fills the port with callbacks that record,
 * answer from a field of the fixture or reach the session. The coordinator, input and timer are
 * made by the first C() call, while the window fake appears once the coordinator calls the port's
 * CreateWindow. Ownership of the fakes is handed over, so the fixture keeps raw pointers for tests
 * to inspect. A typical test calls Place, which activates, anchors and types, and then reads the
 * coordinator's state or what the fakes recorded.
 */
#pragma once
// The text tool coordinator over a bound editor session whose active screen (id 1, "Ekran") is a
// 40 x 6 character screen with one letter set, behind fakes of the window, the hidden input, the
// caret timer and the main window's port.
#include "TextTestSupport.h"
#include "model/CharacterGraphics.h"
#include "model/EditorSession.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "texttool/TextToolFeatureCoordinator.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvik::text_tool_feature_test {

// Records what the coordinator pushes to its window. The setters with empty bodies drop their
// data, so a test that needs one of those values must store it here first.
struct FakeWindow : ITextToolWindow {
    bool Shown = false;
    int Refreshes = 0;
    int TransformRefreshes = 0;
    std::vector<std::string> CharsetItems;
    std::vector<std::uint32_t> CharsetScreenIds;
    std::vector<std::int32_t> CharsetIndices;
    std::uint32_t SelectedScreenId = 0;
    // Starts at -2, so that a stored 0 or -1 shows that SetCharsetChoices has run.
    std::int32_t SelectedIndex = -2;
    std::vector<TColor> EffectColors;

    void ShowNear() override { Shown = true; }
    void Hide() override { Shown = false; }
    bool Visible() const override { return Shown; }
    void SetEvents(const TTextToolWindowEvents&) override {}
    void RefreshFromSession() override { ++Refreshes; }
    void RefreshTransformFromSession() override { ++TransformRefreshes; }
    void RefreshTextFromSession() override {}
    void RefreshPatternChoices() override {}
    void SetPatternDefinition(const TBrushDefinition*) override {}
    void SetEffectColors(const std::vector<TColor>& AColors) override { EffectColors = AColors; }
    void SetMaximumColorIndex(int) override {}
    void SetSourceAvailability(bool, bool) override {}
    // Copies the three parallel lists, because the references belong to the caller. The first of
    // the three trailing numbers is unnamed and dropped, so tests cannot see it.
    void SetCharsetChoices(const std::vector<std::string>& AItems, const std::vector<std::uint32_t>& AScreenIds,
                           const std::vector<std::int32_t>& AIndices, std::uint32_t, std::uint32_t ASelectedScreenId,
                           std::int32_t ASelectedIndex) override
    {
        CharsetItems = AItems;
        CharsetScreenIds = AScreenIds;
        CharsetIndices = AIndices;
        SelectedScreenId = ASelectedScreenId;
        SelectedIndex = ASelectedIndex;
    }
    void SetRasterPreviewInfo(const std::string&, int, int) override {}
    void ResetProjectContext() override {}
    void ConfigureIcons(bool, TIconColorMode, TColor) override {}
};

// Like the real edit, it reports a change also when the program sets its text.
struct FakeInput : ITextToolTextInput {
    std::u16string Value;
    std::int32_t Start = 0;
    std::int32_t Length = 0;
    bool HasFocus = false;
    std::function<void()> OnChange;

    std::u16string Text() const override { return Value; }
    void SetText(std::u16string_view AText) override
    {
        // Text and caret are updated before OnChange runs, so the handler reads the new state:
        // u"AB" leaves Start 2 and Length 0. In the fixture the handler calls TextInputChange, so
        // a SetText made by the coordinator comes back into it before returning.
        Value = AText;
        Start = static_cast<std::int32_t>(Value.size());
        Length = 0;
        if (OnChange) OnChange();
    }
    std::int32_t SelectionStart() const override { return Start; }
    std::int32_t SelectionLength() const override { return Length; }
    // Stores the range as given, without clamping it to the text and without calling OnChange.
    void SetSelection(std::int32_t AStart, std::int32_t ALength) override
    {
        Start = AStart;
        Length = ALength;
    }
    bool Focused() const override { return HasFocus; }
    bool CanFocus() const override { return true; }
    void SetFocus() override { HasFocus = true; }
    void ReturnFocusToOwner() override { HasFocus = false; }
    // What a user's typing does: the text changes, the caret follows.
    void Type(std::u16string_view AText)
    {
        // Replaces the whole text instead of appending: Type(u"A") followed by Type(u"B") leaves
        // "B".
        Value = AText;
        Start = static_cast<std::int32_t>(Value.size());
        Length = 0;
        if (OnChange) OnChange();
    }
};

// Never ticks by itself and only remembers the last Start. Interval keeps its value after Stop, so
// On tells whether the timer runs.
struct FakeTimer : ITextToolCaretTimer {
    int Interval = 0;
    bool On = false;
    void Start(int AInterval) override
    {
        Interval = AInterval;
        On = true;
    }
    void Stop() override { On = false; }
};

// 'A' and 'B' (screen codes 33 and 34) as full blocks of AValue, every other character blank.
inline void FillLetterSet(TCharacterSet& ASet, char AValue)
{
    ASet.SetUsedCount(CharacterSetCapacity);
    // Four pixels a row and eight rows make each letter 4 x 8, the size behind the pixel numbers
    // in the tests.
    const std::string row(4, AValue);
    const TCharacterTile block = text_test::TileFromRows(TAtariGraphicsMode::agmFiveColorChar,
                                                         {row, row, row, row, row, row, row, row});
    ASet.SetTile(33, block);
    ASet.SetTile(34, block);
}

// The callbacks capture this, so a fixture must stay at its address once built. Members are
// destroyed in reverse order: Coordinator is last here and goes first, while the Session it was
// given by address still exists.
struct Fixture {
    // 40 columns of 4 pixels and 6 rows of 8 pixels give 160 x 48.
    TEditorSession Session{160, 48};
    TTextToolUiPort Port;
    // Counts both kinds of undo step. Only a project undo also leaves a line in Log, which tells
    // the two apart.
    int Undo = 0;
    std::vector<std::string> Log;
    std::vector<std::string> Messages;
    // What ShowMessage returns. Set it before the action that asks, or from DuringMessage, which
    // runs after the text is recorded and before the answer is read.
    TModalResult Answer = mrYes;
    std::function<void()> DuringMessage;
    bool RasterAllowed = true;
    // These three do not own their objects. Window is null until CreateWindow has run, Input and
    // Timer until C() has run.
    FakeWindow* Window = nullptr;
    FakeInput* Input = nullptr;
    FakeTimer* Timer = nullptr;
    std::unique_ptr<TTextToolFeatureCoordinator> Coordinator;

    explicit Fixture(TAtariGraphicsMode AMode = TAtariGraphicsMode::agmFiveColorChar)
    {
        Session.SetGraphicsMode(AMode);
        TCharacterDocument& live = Session.CharacterDocument();
        live.SetGraphicsMode(AMode);
        live.Screen().Resize(40, 6);
        FillLetterSet(live.AddCharacterSet(), '1');
        (void)Session.BindLiveDocument();
        Session.ActiveScreenContext().ResetDefaultBoundScreen("Ekran");
        Port.PushUndo = [this] { ++Undo; };
        Port.PushProjectUndo = [this](const std::string& AText) {
            ++Undo;
            Log.push_back("project undo " + AText);
        };
        Port.CaptureActiveScreen = [this] { Session.ActiveScreenContext().CaptureBoundScreen(nullptr); };
        // Both commits drop the rectangle and only log, so tests can check which kind ran and in
        // what order, but not the area.
        Port.CommitCharacterChanges = [this](const TRect&) { Log.push_back("cells"); };
        Port.CommitRasterChanges = [this](const TRect&) { Log.push_back("pixels"); };
        Port.CloseTool = [this] { Log.push_back("close tool"); };
        Port.RasterPlacementAllowed = [this] { return RasterAllowed; };
        Port.CreateWindow = [this](const TTextToolWindowEvents&) {
            auto window = std::make_unique<FakeWindow>();
            // The raw pointer is taken before the move, which empties the local unique_ptr. A
            // second CreateWindow call would make Window point to the newer fake.
            Window = window.get();
            return std::unique_ptr<ITextToolWindow>(std::move(window));
        };
        // Uses Window without a check, so CreateWindow must have run before. HideWindow has the
        // same precondition.
        Port.ShowWindowNear = [this] {
            Window->Shown = true;
            return true;
        };
        Port.HideWindow = [this] {
            Window->Shown = false;
            return true;
        };
        // A fixed number keeps the tests independent of the system's caret setting.
        Port.QueryCaretFlashTime = [] { return 1000; };
        Port.ShowMessage = [this](const std::string& AText, TMsgDlgType, TMsgDlgButtons) {
            Messages.push_back(AText);
            if (DuringMessage) DuringMessage();
            return Answer;
        };
    }

    // Made on first use, so that a test can change the port before.
    TTextToolFeatureCoordinator& C()
    {
        // Coordinator is assigned before the input exists, because the OnChange handler goes
        // through it. The handler in turn is set before AttachTextInput, so a change made while
        // attaching is already reported.
        if (!Coordinator) {
            Coordinator = std::make_unique<TTextToolFeatureCoordinator>(&Session, nullptr, nullptr, nullptr, Port);
            auto input = std::make_unique<FakeInput>();
            Input = input.get();
            Input->OnChange = [this] { Coordinator->TextInputChange(); };
            Coordinator->AttachTextInput(std::move(input));
            auto timer = std::make_unique<FakeTimer>();
            Timer = timer.get();
            Coordinator->AttachCaretTimer(std::move(timer));
        }
        return *Coordinator;
    }

    TScreenWorldProject& Project() { return Session.ActiveScreenContext().Project(); }
    TCharacterDocument& Live() { return Session.CharacterDocument(); }

    // Another screen of the project with ASets letter sets of the value AValue.
    TScreenDocument& AddScreen(const std::string& AName, TAtariGraphicsMode AMode, int ASets, char AValue = '2')
    {
        TScreenDocument& screen = Project().AddScreen(AName, 160, 48);
        screen.SetGraphicsMode(AMode);
        TCharacterDocument& document = screen.CharacterDocument();
        document.SetGraphicsMode(AMode);
        document.Screen().Resize(40, 6);
        // With ASets 0 no letter set is added here. The default '2' differs from the '1' of the
        // live screen, so the pixels show which screen the letters came from.
        for (int i = 0; i < ASets; ++i) FillLetterSet(document.AddCharacterSet(), AValue);
        return screen;
    }

    // Changes a copy of the current options and writes it back, so fields that AChange leaves
    // alone keep their values. Tests that need the new layout afterwards call RebuildPreview or
    // WindowPreviewChanged.
    void SetOptions(const std::function<void(TTextPlacementOptions&)>& AChange)
    {
        TTextPlacementOptions options = C().PlacementSession().Options();
        AChange(options);
        C().PlacementSession().SetOptions(options);
    }

    // Activates the tool, places the anchor and types the text.
    void Place(TPoint AAnchor, std::u16string_view AText)
    {
        // This must come first: C() creates the Input that Type uses below.
        C().Activate();
        C().SetAnchorAtPixel(AAnchor);
        Input->Type(AText);
    }
};

} // namespace orvik::text_tool_feature_test
