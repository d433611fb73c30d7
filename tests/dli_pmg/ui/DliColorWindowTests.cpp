// The DLI windows on their real widgets, driven by clicks and typed text, with a small fake owner
// in place of the feature coordinator that counts the change events.
#include "dli_pmg/ui/DliColorWindow.h"

#include "dli_pmg/DliAutomationPresets.h"
#include "dli_pmg/DliWorkspaceController.h"
#include "dli_pmg/ui/DliControls.h"
#include "dli_pmg/ui/PmgObjectControls.h"
#include "dli_pmg/ui/StatusLine.h"
#include "model/AtariPalette.h"
#include "platform/AppText.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/TestFolder.h"
#include "platform/TextFiles.h"
#include "platform/qt/AppMessageBox.h"
#include "shell/AppTextCatalog.h"
#include "shell/ui/DockableWorkWindow.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/PalettePicker.h"
#include "shell/ui/PickerGrid.h"
#include "support/DliLineGradients.h"
#include "support/DliScreens.h"
#include "support/ModalAnswer.h"
#include "support/Palettes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvik::dli_color_window_tests {
namespace {

using R = TDliPmgRegister;
using C = TAtariColorRegister;

struct TSpan {
    int Start, End;
    bool Visible;
    bool operator==(const TSpan&) const = default;
};

// A dock pane of the main window's kind, the window docked in it as the work-window manager does.
struct TDockedPane {
    TDockedPane(TDliColorWindow& AWindow, int AWidth, int AHeight)
        : Dock(AWindow.Form(), AWindow.ContentControl(), [&AWindow] { AWindow.Hide(); }, [] {}, [] {})
    {
        // The pane gets its layout, size and visibility before the window is attached. Without
        // margins the content is exactly as wide as the pane, which the tests of the 900-pixel
        // limit rely on.
        Pane.setLayout(new QVBoxLayout);
        Pane.layout()->setContentsMargins(0, 0, 0, 0);
        Pane.resize(AWidth, AHeight);
        Pane.show();
        Dock.AttachToDock(&Pane);
    }
    // Pane is declared before Dock, so it is made first and destroyed last. Tests detach before
    // the end of the scope, because a QWidget deletes the children it still has.
    QWidget Pane;
    TDockableWorkWindowAdapter Dock;
};

// Plays the window's owner: it holds the palette, program and automations the window is given
// pointers to, and counts what the window reports. A test that changes this data directly raises
// no event and calls UpdateData to let the window see it.
class DliWindow : public ::testing::Test {
protected:
    DliWindow()
    {
        // The texts come before any window, which takes its captions from them. The overrides file
        // does not exist at this point unless a test writes it and creates the texts again.
        CreateAppTexts(FFolder / "orvik.text-overrides.json", {});
        InstallAppMessageBoxAdapter();
        FBase = DefaultColorRegisters();
    }
    ~DliWindow() override
    {
        // Teardown goes backwards through the set-up: first the window, which uses the texts and
        // calls back into this fixture, then the message box handler, and the texts last.
        FWindow.reset();
        SetAppMessageBoxHandler({});
        FreeAppTextLocalizer();
        FreeAppTexts();
    }

    // The reference lasts until FWindow is reset. A test that opens a second window resets the
    // first beforehand, since the assignment below would otherwise build the new one while the old
    // still lives.
    TDliColorWindow& Open(TDliColorWindowMode AMode = TDliColorWindowMode::dcwmDli)
    {
        TDliColorWindowEvents events;
        events.Controller.OnBeforeChange = [this] { ++FBefore; };
        events.Controller.OnChanged = [this] {
            ++FChanged;
            // As the feature coordinator does: the program goes back to the window after each change.
            if (FRebindOnChange) FWindow->UpdateData(&FPalette, FBase, FBasePmg, 192, &FProgram, &FAutomations);
        };
        events.Controller.OnSelectionChanged = [this](int AStart, int AEnd, bool AVisible) {
            FSpans.push_back({AStart, AEnd, AVisible});
        };
        events.OnClose = [this] { ++FClosed; };
        TDliColorWindowOptions options;
        // Both settings files lie in the test's own folder, so a test can prepare them before
        // opening and read back what the window wrote.
        options.SettingsFile = FFolder / "orvik.ini";
        options.IconLayoutFile = FFolder / "icons.ini";
        FWindow = std::make_unique<TDliColorWindow>(nullptr, &FPalette, AMode, events, options);
        // The data is bound before the window is shown. A height of 192 makes 0 to 191 the valid
        // lines, which is where the 191 in many expectations comes from.
        FWindow->UpdateData(&FPalette, FBase, FBasePmg, 192, &FProgram, &FAutomations);
        FWindow->ShowNear(nullptr);
        return *FWindow;
    }

    TDliColorDialogController& Ctl() const { return FWindow->Controller(); }
    // A missing widget is reported by its name here, but the null pointer still goes to the
    // caller.
    template <typename T = QWidget>
    T* Find(const char* AName) const
    {
        // Docked, the controls live in the dock pane with the content panel.
        T* widget = FWindow->ContentControl()->findChild<T*>(QString::fromLatin1(AName));
        EXPECT_NE(widget, nullptr) << AName;
        return widget;
    }
    void Click(const char* AName) { QTest::mouseClick(Find<QAbstractButton>(AName), Qt::LeftButton); }
    // Reads the list as displayed, top to bottom: column 0 holds the lines, column 1 the register
    // changes.
    std::vector<std::string> Rows(int AColumn = 0) const
    {
        std::vector<std::string> rows;
        for (int i = 0; i < Ctl().ListView->topLevelItemCount(); ++i)
            rows.push_back(Ctl().ListView->topLevelItem(i)->text(AColumn).toStdString());
        return rows;
    }
    std::string Status() const { return Ctl().HardwareStatusBar->Line().toStdString(); }
    void TypeLine(const QString& AText)
    {
        QLineEdit* edit = Ctl().LineEdit;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, AText);
    }
    // Writes to the program past the window, so no event is counted. The reference points into
    // FProgram and ends with its Clear.
    TDliColorEntry& AddEntry(int ALine)
    {
        TDliColorEntry& entry = FProgram.Add();
        entry.Line = static_cast<std::uint16_t>(ALine);
        return entry;
    }
    // Called after the set-up so that later counts cover just the steps under test. FClosed is
    // left as it is.
    void ResetCounts()
    {
        FBefore = FChanged = 0;
        FSpans.clear();
    }

    test::TTestFolder FFolder;
    // Each code's colour tells the code.
    TAtariPalette FPalette = test::PaletteOf([](int ACode) { return RGBToColor(static_cast<std::uint8_t>(ACode), 0x20, 0x80); });
    TAtariColorRegisters FBase{};
    TDliPmgRegisters FBasePmg{};
    TDliColorProgram FProgram;
    TDliAutomationCollection FAutomations;
    std::unique_ptr<TDliColorWindow> FWindow;
    int FBefore = 0, FChanged = 0, FClosed = 0;
    std::vector<TSpan> FSpans;
    // Off by default, so most tests see what the window refreshes by itself after an edit, without
    // help from its owner.
    bool FRebindOnChange = false;
};

// Picks the code in the picker the way a user does.
TModalAnswer PickColour(int ACode, int& AShown)
{
    // The code is captured by value because this function has returned by the time the picker
    // opens; the counter is the caller's and must outlive the answer. The caller keeps the
    // returned object in a variable until its click is done.
    return TModalAnswer([ACode, &AShown](QWidget& AWindow) {
        ++AShown;
        auto* picker = qobject_cast<TPalettePickerForm*>(&AWindow);
        ASSERT_NE(picker, nullptr);
        // The grid has 16 codes in a row: 0x94 is 148, so column 148 % 16 = 4 and row 148 / 16 =
        // 9.
        QTest::mouseClick(picker->Grid(), Qt::LeftButton, {}, picker->Grid()->CellRect(ACode % 16, ACode / 16).center());
        picker->OkButton()->click();
    });
}

TEST_F(DliWindow, MainRoadByClicksAndTypedText)
{
    TDliColorWindow& window = Open();
    EXPECT_EQ(window.Form()->windowTitle(), "DLI - rejestry i PMG");
    EXPECT_EQ(Status(), "Status: Wpisy: 0 | Brak wpisow DLI.");

    Click("DliAddButton");
    EXPECT_EQ(Rows(0), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows(1), std::vector<std::string>{"bez zmian rejestrow"});
    EXPECT_EQ(Status(), "Status: Wpisy: 1 | Brak aktywnych zmian rejestrow.");
    EXPECT_EQ(Ctl().StatusTextColor(), RGBToColor(128, 255, 128));
    EXPECT_EQ(FBefore, 1);
    EXPECT_EQ(FChanged, 1);

    TypeLine("96");
    EXPECT_EQ(Rows(0), std::vector<std::string>{"96"});
    EXPECT_EQ(FProgram.GetEntry(0).Line, 96);

    ResetCounts();
    // Ticking the box makes one step and picking the colour a second one, which is why the count
    // is 1 here and 2 after the picker.
    QTest::mouseClick(Find<QCheckBox>("DliCOLBKCheck"), Qt::LeftButton);
    EXPECT_TRUE(FProgram.GetEntry(0).RegisterMask.Contains(C::acrCOLBK));
    EXPECT_EQ(FBefore, 1);

    int shown = 0;
    {
        // The block ends the answer right after the click, so it cannot take the next picker,
        // which is to be cancelled.
        TModalAnswer answer = PickColour(0x94, shown);
        Click("DliCOLBKColorButton");
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Rows(1), std::vector<std::string>{"COLBK=$94"});
    // The label shows the same value twice, in hex and decimal: 9 * 16 + 4 = 148.
    EXPECT_EQ(Find<QLabel>("DliCOLBKValueLabel")->text(), "$94 / 148");
    EXPECT_EQ(Find<TColorSwatch>("DliCOLBKColorPanel")->Color(), FPalette.Color(0x94));
    EXPECT_EQ(FBefore, 2);
    EXPECT_EQ(FChanged, 2);
    ASSERT_FALSE(FSpans.empty());
    // No entry follows, so the highlight runs from the entry's line to the height of the image.
    EXPECT_EQ(FSpans.back(), (TSpan{96, 192, true}));

    // A cancelled picker changes nothing.
    {
        TModalAnswer answer([](QWidget& AWindow) { qobject_cast<TPalettePickerForm*>(&AWindow)->CancelButton()->click(); });
        Click("DliCOLPF0ColorButton");
    }
    EXPECT_EQ(FBefore, 2);
    EXPECT_FALSE(FProgram.GetEntry(0).RegisterMask.Contains(C::acrCOLPF0));
}

// A status line longer than the window is wide stays one line of the bar's height inside the
// window, which keeps its size: its end gives way to an ellipsis and the tooltip holds all of it.
TEST_F(DliWindow, ALongStatusLineStaysOneLineInsideTheWindow)
{
    TDliColorWindow& window = Open();
    QWidget* form = window.Form();
    const QSize size = form->size();
    Click("DliAddButton");
    QTest::mouseClick(Find<QCheckBox>("DliCOLBKCheck"), Qt::LeftButton);
    QTest::mouseClick(Find<QCheckBox>("DliCOLPF0Check"), Qt::LeftButton);
    // Lets pending layout and resize events through, so the sizes measured below are the settled
    // ones.
    QCoreApplication::processEvents();

    TStatusLine* status = Ctl().HardwareStatusBar;
    const QString line = QString::fromStdString(Status());
    // The test has a point only if the whole line is wider than the bar. Status() gives that whole
    // line, while text() further down is the shortened one on display.
    ASSERT_GT(status->fontMetrics().horizontalAdvance(line), status->width()) << Status();
    EXPECT_EQ(status->height(), 24);
    EXPECT_EQ(form->size(), size);
    // The bar's rectangle is mapped to the form's coordinates first, since its own position is
    // relative to its parent.
    EXPECT_TRUE(form->rect().contains(QRect(status->mapTo(form, QPoint(0, 0)), status->size())));
    EXPECT_TRUE(status->text().endsWith(QChar(0x2026))) << status->text().toStdString();
    EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()), status->contentsRect().width());
    EXPECT_TRUE(status->toolTip().startsWith(line + "\n")) << status->toolTip().toStdString();
}

TEST_F(DliWindow, TypedLineMovesTheEntryThroughEachPrefixAndKeepsTheCaret)
{
    // The second entry lies between two of the typed prefixes: the moved entry is above it at 1
    // and 12 and below it at 120, so the list has to be reordered in the middle of typing.
    AddEntry(5);
    AddEntry(50);
    Open();
    Ctl().SelectEntryByLine(5);
    ResetCounts();

    QLineEdit* edit = Ctl().LineEdit;
    edit->setFocus();
    edit->selectAll();
    std::vector<int> lines;
    for (const char* key : {"1", "2", "0"}) {
        QTest::keyClicks(edit, key);
        lines.push_back(Ctl().SelectedEntry()->Line);
        // The form's focusWidget names the child that holds its focus even when the form is not
        // the active window, which a test run cannot count on.
        EXPECT_EQ(FWindow->Form()->focusWidget(), edit) << "after " << key;
        EXPECT_EQ(edit->cursorPosition(), edit->text().size());
    }
    EXPECT_EQ(lines, (std::vector<int>{1, 12, 120}));
    EXPECT_EQ(Rows(0), (std::vector<std::string>{"50", "120"}));
    EXPECT_EQ(edit->text(), "120");
    EXPECT_EQ(FBefore, 3);

    TypeLine("12a");
    // The keys 1 and 2 each move the entry; the text 12a cannot be read as a number, so the last
    // valid line stays.
    EXPECT_EQ(Ctl().SelectedEntry()->Line, 12) << "12, then 12a is no number";
    TypeLine("300");
    // 3 and 30 are taken as they are, 300 is brought down to the last line, and the field is
    // rewritten to show it.
    EXPECT_EQ(Ctl().SelectedEntry()->Line, 191);
    EXPECT_EQ(edit->text(), "191");

    // The up arrow moves the entry to an earlier line.
    Ctl().LineUpDown->Click(+1);
    // A step of +1 takes one from the line number, 191 to 190, because earlier lines are higher on
    // the screen.
    EXPECT_EQ(Ctl().SelectedEntry()->Line, 190);
}

TEST_F(DliWindow, StatusColourFollowsTheTimingOfTheSelectedEntry)
{
    // The number of written registers sets the colour: none is green, four gold, five red. The
    // last case mixes three colours with one player position and is gold again, so both kinds
    // count towards the same total.
    struct TCase {
        std::vector<C> Colours;
        std::vector<R> Pmg;
        TColor Expected;
    } cases[] = {
        {{}, {}, RGBToColor(128, 255, 128)},
        {{C::acrCOLPF0, C::acrCOLPF1, C::acrCOLPF2, C::acrCOLBK}, {}, RGBToColor(255, 215, 0)},
        {{C::acrCOLPF0, C::acrCOLPF1, C::acrCOLPF2, C::acrCOLPF3, C::acrCOLBK}, {}, RGBToColor(255, 56, 56)},
        {{C::acrCOLPF0, C::acrCOLPF1, C::acrCOLBK}, {R::dprHPOSP0}, RGBToColor(255, 215, 0)},
    };
    Open();
    for (const TCase& c : cases) {
        FProgram.Clear();
        TDliColorEntry& entry = AddEntry(30);
        for (C reg : c.Colours) entry.RegisterMask.Include(reg);
        for (R reg : c.Pmg) entry.PmgRegisterMask.Include(reg);
        // The program was cleared and refilled behind the window's back, so it is handed over
        // again before the line is selected; the old selection pointed at an entry that is gone.
        FWindow->UpdateData(&FPalette, FBase, FBasePmg, 192, &FProgram, &FAutomations);
        FWindow->SelectLine(30);
        EXPECT_EQ(Ctl().StatusTextColor(), c.Expected) << c.Colours.size() << " + " << c.Pmg.size();
    }
    // Nothing selected: silver.
    Ctl().ListView->clearSelection();
    EXPECT_EQ(Ctl().StatusTextColor(), RGBToColor(192, 192, 192));
    EXPECT_EQ(Status(), "Status: Wpisy: 1 | Wybierz wpis DLI.");
}

// A person's own text for the status of a selected entry, kept in the overrides file the program
// starts with, is the one shown.
TEST_F(DliWindow, TheStatusOfASelectedEntryTakesThePersonsOwnText)
{
    // The fixture has already created the texts without this file, so they are dropped and read
    // again once it is written, and before the window opens.
    FreeAppTexts();
    const std::filesystem::path overrides = FFolder / "orvik.text-overrides.json";
    // The first placeholder takes the number of entries and the second the rating, so the whole
    // line is replaced, its usual opening word included.
    test::WriteFile(overrides, AppTextOverridesFileBytes({{"status.dli.summary", "Wpisow %d, linia: %s"}}));
    CreateAppTexts(overrides, DefaultAppTextCatalogSources());
    Open();
    AddEntry(30).RegisterMask = {C::acrCOLPF0, C::acrCOLBK};
    FWindow->UpdateData(&FPalette, FBase, FBasePmg, 192, &FProgram, &FAutomations);
    FWindow->SelectLine(30);
    EXPECT_EQ(Status(), "Wpisow 1, linia: OK: HBlank ~8 z ~46 cykli | PF 2, PMG 0, +0");
}

// On a wide character screen with players, three registers on a row's first line leave the next
// line's handler too few cycles: the status rates that line's entry a deadline and says why (the
// row's first line above it), the first line's stays as it was; without the screen the entries
// rate as before.
TEST_F(DliWindow, StatusRatesAnEntryTheScreenMakesLate)
{
    Open();
    // Both entries write the same three registers, so a difference in their rating can come only
    // from where their lines lie on the screen.
    for (const int line : {8, 9}) AddEntry(line).RegisterMask = {C::acrCOLPF0, C::acrCOLPF1, C::acrCOLBK};
    const TDliScreenTiming screen = test::WideCharacterScreenTiming(true);
    struct TCase {
        std::optional<TDliScreenTiming> Screen;
        int Line;
        TColor Expected;
        bool Names;
    } cases[] = {
        {screen, 9, RGBToColor(255, 56, 56), true},
        {screen, 8, RGBToColor(128, 255, 128), false},
        {std::nullopt, 9, RGBToColor(128, 255, 128), false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        // The screen travels in this struct; the longer argument list used elsewhere has no place
        // for it. A fresh one for each case keeps the last case, without a screen, free of the
        // earlier one.
        TDliWindowData data;
        data.Palette = &FPalette;
        data.ImageHeight = 192;
        data.Program = &FProgram;
        data.Automations = &FAutomations;
        data.Screen = c.Screen;
        FWindow->UpdateData(data);
        FWindow->SelectLine(c.Line);
        EXPECT_EQ(Ctl().StatusTextColor(), c.Expected);
        // The word for a deadline has to be present in the late case and absent in the others, so
        // both directions are checked with one comparison.
        EXPECT_EQ(Status().find("DeadLine") != std::string::npos, c.Names) << Status();
        EXPECT_EQ(Ctl().HardwareStatusBar->toolTip().contains("Linia pod pierwsza linia wiersza znakow"), c.Names);
    }
}

// The window rates an entry on the program the canvas draws and the export writes: a gradient on a
// wide character row's first line, four registers with players on, leaves the two of the hand entry
// below it too few cycles, as it does in the export.
TEST_F(DliWindow, StatusRatesAnEntryWithTheAutomationsMergedIn)
{
    Open();
    AddEntry(9).RegisterMask = {C::acrCOLPF0, C::acrCOLBK};
    TDliAutomation& gradient = FAutomations.Add(TDliAutomationKind::dakColorGradient, "G");
    gradient.SetStartLine(8);
    gradient.SetEndLine(8);
    for (const C reg : {C::acrCOLPF0, C::acrCOLPF1, C::acrCOLPF2, C::acrCOLBK}) {
        TDliAutomationTrack& track = gradient.AddTrack(TDliAutomationTarget::ForColor(reg));
        // Two code steps between neighbouring registers give each track a value of its own; the
        // register numbered 3, for instance, gets 0x26.
        track.AddPoint(8, static_cast<std::uint8_t>(0x20 + 2 * static_cast<int>(reg)));
    }
    TDliWindowData data;
    data.Palette = &FPalette;
    data.ImageHeight = 192;
    data.Program = &FProgram;
    data.Automations = &FAutomations;
    data.Screen = test::WideCharacterScreenTiming(true);
    // The off case comes first as the baseline. The flag is the one thing that changes between the
    // two, so the late rating is due to the gradient alone.
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "the gradient on" : "the gradient off");
        gradient.SetEnabled(enabled);
        // Switching the gradient on or off here goes past the window, which rates again once it
        // gets the data.
        FWindow->UpdateData(data);
        FWindow->SelectLine(9);
        EXPECT_EQ(Status().find("DeadLine") != std::string::npos, enabled) << Status();
        EXPECT_EQ(Ctl().HardwareStatusBar->toolTip().contains("Linia pod pierwsza linia wiersza znakow"), enabled);
    }
}

// The status rates the selected entry's line as the timing bar and the export's question do: with
// the other changes on that line, the screen's gradients among them, and not the entry's own alone.
TEST_F(DliWindow, StatusRatesTheEntrysLineWithTheGradientsOnIt)
{
    struct TCase {
        const char* Name;
        int Line;
        std::vector<C> Entry;
        std::function<void(TDliAutomationCollection&)> AddGradient;
        std::string Rating;
        TColor Colour;
        // With COLPF0 unticked.
        std::string Unticked;
    };
    // First case: two registers of the entry and three of the gradient make 5, a deadline; without
    // COLPF0 it is 4, a risk. Second case: three and the rainbow's COLBK make 4, a risk, and
    // unticking leaves 3, which is fine.
    const TCase cases[] = {
        {"COLBK and COLPF0, a gradient on COLPF1 to COLPF3 over the line", 50, {C::acrCOLBK, C::acrCOLPF0},
         test::AddGradientOnLine50, "Status: Wpisy: 1 | DeadLine: HBlank ~24 z ~70 cykli | PF 5, PMG 0, +0",
         RGBToColor(255, 56, 56), "Status: Wpisy: 1 | Ryzyko: HBlank ~18 z ~64 cykli | PF 4, PMG 0, +0"},
        {"COLPF0 to COLPF2, the full palette's rainbow on COLBK changing on the line and the one above", 63,
         {C::acrCOLPF0, C::acrCOLPF1, C::acrCOLPF2}, test::AddFullPaletteRainbow,
         "Status: Wpisy: 1 | Ryzyko: HBlank ~18 z ~64 cykli | PF 4, PMG 0, +0", RGBToColor(255, 215, 0),
         "Status: Wpisy: 1 | OK: HBlank ~12 z ~58 cykli | PF 3, PMG 0, +0"},
    };
    Open();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both collections start empty for each case, or the gradient of the case before would be
        // counted on the line as well.
        FProgram.Clear();
        FAutomations.Clear();
        TDliColorEntry& entry = AddEntry(c.Line);
        for (const C reg : c.Entry) entry.RegisterMask.Include(reg);
        c.AddGradient(FAutomations);
        FWindow->UpdateData(&FPalette, FBase, FBasePmg, 192, &FProgram, &FAutomations);
        FWindow->SelectLine(c.Line);
        EXPECT_EQ(Status(), c.Rating);
        EXPECT_EQ(Ctl().StatusTextColor(), c.Colour);

        // An edit by the window's own box is rated on the line at once, the gradient still on it.
        QTest::mouseClick(Find<QCheckBox>("DliCOLPF0Check"), Qt::LeftButton);
        // No UpdateData comes between the click and this check, so the window has to work out the
        // new rating, gradient included, by itself.
        EXPECT_EQ(Status(), c.Unticked);
    }
}

// Duplicate selects the copy, also where another entry already has the copy's line and the owner
// rebinds the program after the change, as the feature coordinator does: the next edit by the
// window's controls (a colour's box, a typed line) changes the copy and leaves the others alone.
TEST_F(DliWindow, DuplicateSelectsTheCopyForTheNextEdit)
{
    struct TCase {
        const char* Name;
        std::vector<int> Lines;
        int Source;
        int CopyLine;
    } cases[] = {
        {"onto the line of another entry", {0, 1}, 0, 1},
        {"onto a free line", {0, 5}, 0, 1},
        {"onto another entry's line with one more below", {5, 6, 7}, 5, 6},
        {"at the last line, onto its own source's line", {100, 191}, 191, 191},
    };
    FRebindOnChange = true;
    Open();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FProgram.Clear();
        // Entries can share a line here, so they are told apart by address. This relies on an
        // entry keeping its address while others are added.
        std::vector<const TDliColorEntry*> others;
        for (const int line : c.Lines) {
            TDliColorEntry& entry = AddEntry(line);
            entry.RegisterMask = {C::acrCOLBK};
            entry.RegisterValues[C::acrCOLBK] = static_cast<std::uint8_t>(line);
            others.push_back(&entry);
        }
        FWindow->UpdateData(&FPalette, FBase, FBasePmg, 192, &FProgram, &FAutomations);
        FWindow->SelectLine(c.Source);
        ResetCounts();

        Click("DliDuplicateButton");
        ASSERT_EQ(FProgram.Count(), static_cast<int>(c.Lines.size()) + 1);
        const TDliColorEntry* copy = nullptr;
        // Whatever is not among the remembered addresses is the copy.
        for (int i = 0; i < FProgram.Count(); ++i)
            if (std::find(others.begin(), others.end(), &FProgram.GetEntry(i)) == others.end()) copy = &FProgram.GetEntry(i);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->Line, c.CopyLine);
        EXPECT_EQ(copy->RegisterValues[C::acrCOLBK], c.Source) << "a copy of the source";
        EXPECT_EQ(Ctl().SelectedEntry(), copy);
        EXPECT_EQ(Ctl().LineEdit->text(), QString::number(c.CopyLine));
        // Adding the copy and moving it to its line are one step for the owner, not two.
        EXPECT_EQ(FBefore, 1);

        QTest::mouseClick(Find<QCheckBox>("DliCOLPF0Check"), Qt::LeftButton);
        TypeLine("150");
        EXPECT_TRUE(copy->RegisterMask.Contains(C::acrCOLPF0));
        EXPECT_EQ(copy->Line, 150);
        EXPECT_EQ(Ctl().SelectedEntry(), copy);
        for (std::size_t i = 0; i < others.size(); ++i) {
            EXPECT_EQ(others[i]->Line, c.Lines[i]);
            EXPECT_EQ(others[i]->RegisterMask, TAtariColorRegisterSet{C::acrCOLBK});
        }
    }
}

TEST_F(DliWindow, PlayerPositionIsRecordedOnlyWhereItDiffersFromTheInheritedOne)
{
    TDliColorEntry& earlier = AddEntry(10);
    earlier.PmgRegisterValues[R::dprHPOSP0] = 0x60;
    earlier.PmgRegisterMask.Include(R::dprHPOSP0);
    AddEntry(50);
    Open();
    // The player fields are on another page, which is brought to the front before anything is
    // typed there.
    Ctl().MainPageControl->setCurrentWidget(Ctl().PmgTab);
    FWindow->SelectLine(50);
    ResetCounts();
    TPmgObjectSettingsControl* p0 = Find<TPmgObjectSettingsControl>("DliP0Settings");
    EXPECT_EQ(p0->HPosEdit()->text(), "96") << "the effective position at the entry's line";
    QCheckBox* check = Find<QCheckBox>("DliP0EnabledCheck");
    EXPECT_FALSE(check->isChecked());

    p0->HPosEdit()->selectAll();
    // The prefixes 1 and 10 also differ from the inherited 96 and are recorded on the way; 100 is
    // what stays, listed as $64, since 6 * 16 + 4 = 100.
    QTest::keyClicks(p0->HPosEdit(), "100");
    const TDliColorEntry& entry = *Ctl().SelectedEntry();
    EXPECT_TRUE(entry.PmgRegisterMask.Contains(R::dprHPOSP0));
    EXPECT_EQ(entry.PmgRegisterValues[R::dprHPOSP0], 100);
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(Rows(1)[1], "HPOSP0=$64");

    p0->HPosEdit()->selectAll();
    QTest::keyClicks(p0->HPosEdit(), "96");
    // 96 is the inherited position again, so the bit is taken out and the box unticks itself; the
    // value needs no record of its own.
    EXPECT_FALSE(entry.PmgRegisterMask.Contains(R::dprHPOSP0));
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(Rows(1)[1], "bez zmian rejestrow");
    // Every report before a change has its report after it. Five keys were typed in all, and
    // prefixes such as 9 count as edits too.
    EXPECT_EQ(FBefore, FChanged);
    EXPECT_GE(FBefore, 4);

    // Ticking the box of an object at its inherited place records nothing.
    QTest::mouseClick(check, Qt::LeftButton);
    // The click ticks the box, the window finds the position equal to the inherited one, and the
    // box falls back to unticked.
    EXPECT_FALSE(entry.PmgRegisterMask.Contains(R::dprHPOSP0));
    EXPECT_FALSE(check->isChecked());
}

TEST_F(DliWindow, ProgrammaticUpdatesNeverBecomeEdits)
{
    for (int line : {10, 40, 80}) AddEntry(line).RegisterMask.Include(C::acrCOLBK);
    TDliColorWindow& window = Open();
    FWindow->SelectLine(40);
    ResetCounts();

    // Undo hands over another program object holding a copy: the selection is found by line.
    TDliColorProgram copy;
    copy.Assign(&FProgram);
    // The order matters: the view is noted while the old program is still bound, then the data is
    // swapped, then the noted line is looked up in the new program.
    window.CaptureViewState();
    window.UpdateData(&FPalette, FBase, FBasePmg, 192, &copy, &FAutomations);
    window.RestoreViewState();
    EXPECT_EQ(Ctl().SelectedEntry(), &copy.GetEntry(1));
    EXPECT_EQ(Ctl().LineEdit->text(), "40");

    // Docking moves the content into a pane and back.
    QWidget pane;
    pane.setLayout(new QVBoxLayout);
    pane.resize(900, 700);
    pane.show();
    // The last callback notes the view state, so the selection can be restored after the content
    // has moved to another parent.
    TDockableWorkWindowAdapter dock(window.Form(), window.ContentControl(),
                                    [&] { window.Hide(); }, [] {}, [&] { window.CaptureViewState(); });
    dock.AttachToDock(&pane);
    QApplication::processEvents();
    EXPECT_TRUE(window.Docked());
    window.RestoreViewState();
    // The content goes back to the window before the local pane reaches the end of its scope.
    dock.DetachFromDock();
    QApplication::processEvents();
    EXPECT_FALSE(window.Docked());

    // A screen switch: another height and base registers.
    FBase[C::acrCOLBK] = 0x22;
    window.UpdateData(&FPalette, FBase, FBasePmg, 100, &copy, &FAutomations);
    // The counts were last cleared before the program swap, so these zeros cover the swap, the
    // docking both ways and the screen switch together.
    EXPECT_EQ(FBefore, 0);
    EXPECT_EQ(FChanged, 0);
    EXPECT_EQ(Ctl().LineEdit->text(), "40");
}

TEST_F(DliWindow, DockedNineHundredWideShowsListLeftAndPagesRight)
{
    TDliColorWindow& window = Open();
    TDockedPane docked(window, 900, 700);
    QWidget& pane = docked.Pane;
    TDockableWorkWindowAdapter& dock = docked.Dock;
    QApplication::processEvents();

    QTabWidget* pages = Ctl().MainPageControl;
    QWidget* group = Find<QWidget>("DliOperationsGroup");
    const auto rowTop = [&](const char* AName) { return Find<QWidget>(AName)->y(); };
    const auto twoColumns = [&] {
        return rowTop("DliCOLPF1Check") == rowTop("DliCOLPF0Check") &&
               Find<QWidget>("DliP1Settings")->y() == Find<QWidget>("DliP0Settings")->y();
    };
    // Beside the list means that the pages start right of the group's edge and above its bottom.
    // The two tests of position also hold while the rows are still in a single column.
    const auto wide = [&] { return pages->x() > group->geometry().right() && pages->y() < group->geometry().bottom(); };
    const auto stacked = [&] {
        return pages->y() > group->geometry().bottom() && rowTop("DliCOLPF1Check") > rowTop("DliCOLPF0Check") &&
               Find<QWidget>("DliP1Settings")->y() > Find<QWidget>("DliP0Settings")->y();
    };
    // Confirms that the content is as wide as the pane, so 900 and 899 below are the two sides of
    // the limit itself.
    ASSERT_EQ(window.ContentControl()->width(), 900);
    EXPECT_TRUE(wide());
    pane.resize(899, 700);
    QApplication::processEvents();
    EXPECT_TRUE(stacked());
    // The rows split into two columns once the pages beside the list are wide enough for them.
    pane.resize(1200, 700);
    QApplication::processEvents();
    EXPECT_TRUE(wide());
    EXPECT_TRUE(twoColumns());
    // Back in its own window the content is stacked again, whatever width it had in the pane.
    dock.DetachFromDock();
    QApplication::processEvents();
    EXPECT_TRUE(stacked());
    // Being laid out again several times is not an edit.
    EXPECT_EQ(FBefore, 0);
}

// Docked, the registers scroll only when the pane is shorter than their rows: beside the list,
// the pages end far above the stacked rows' bottom.
TEST_F(DliWindow, DockedTheRegistersScrollOnlyWhenTheirRowsNeedIt)
{
    struct Case {
        const char* Name;
        int Width, Height;
        bool Scrolls;
    };
    // The first and last cases share a height of 340: beside the list the rows fit, stacked under
    // it they do not. The middle case keeps the arrangement and takes away height.
    const Case cases[] = {
        {"beside the list, taller than its rows", 1200, 340, false},
        {"beside the list, shorter than its rows", 1200, 200, true},
        {"stacked under the list", 899, 340, true},
    };
    TDliColorWindow& window = Open();
    TDockedPane docked(window, 1200, 340);
    QWidget& pane = docked.Pane;
    TDockableWorkWindowAdapter& dock = docked.Dock;
    auto* scroll = window.ContentControl()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        pane.resize(c.Width, c.Height);
        QApplication::processEvents();
        EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), c.Scrolls) << scroll->widget()->height();
        // What scrolls reaches the pages' last row.
        const int bottom = Ctl().MainPageControl->geometry().bottom();
        EXPECT_GT(scroll->widget()->height(), bottom);
        // Narrow or not, the rows follow the width of the pane, so there is nothing to scroll
        // sideways.
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    }
    dock.DetachFromDock();
}

// Docked narrow, an automation page stands in one column: the fields every automation has at its
// head and foot, the page's own between, nothing overlapping and nothing below the page's end.
TEST_F(DliWindow, DockedNarrowTheAutomationPagesStandInOneColumn)
{
    // Both pages name their widgets alike, so a prefix and a suffix give the full name:
    // DliGradient, Register and Combo make DliGradientRegisterCombo.
    struct TCase {
        TDliColorWindowMode Mode;
        const char* Prefix;
        const char* Target;
        const char* OwnField;
    };
    const TCase pages[] = {
        {TDliColorWindowMode::dcwmGradients, "DliGradient", "Register", "DitherEdit"},
        {TDliColorWindowMode::dcwmPaths, "DliPath", "Target", "PointHPosEdit"},
    };
    for (const TCase& page : pages) {
        // The old window goes before one of the other mode is opened. The pane of the round before
        // is already gone by then, having been detached at the end of that round.
        FWindow.reset();
        TDliColorWindow& window = Open(page.Mode);
        TDockedPane docked(window, 700, 700);
        Click((std::string(page.Prefix) + "AddButton").c_str());
        const auto field = [&](const std::string& AName) { return Find<QWidget>((page.Prefix + AName).c_str()); };
        const std::string target = page.Target;
        // The expected order from top to bottom, as a label and its field. An empty label marks a
        // field that has none of its own.
        const std::vector<std::pair<std::string, std::string>> column = {
            {"", "EnabledCheck"},
            {target + "Label", target + "Combo"},
            {"StepLabel", "StepEdit"},
            {"InterpolationLabel", "InterpolationCombo"},
            {"", page.OwnField},
            {"RepeatModeLabel", "RepeatModeCombo"},
            {"RepeatCountLabel", "RepeatCountEdit"},
            {"PhaseLabel", "PhaseEdit"},
        };
        for (const int width : {700, 420, 250}) {
            SCOPED_TRACE(std::string(page.Prefix) + " " + std::to_string(width));
            docked.Pane.resize(width, 700);
            QApplication::processEvents();
            QWidget* tab = Ctl().MainPageControl->currentWidget();
            // The lowest edge reached so far. A label may not start above it, and its field may
            // not start above the label's end; the field's bottom then becomes the new edge.
            int below = 0;
            for (const auto& [label, name] : column) {
                QWidget* f = field(name);
                EXPECT_EQ(f->x(), 8) << name;
                EXPECT_GE(f->y(), below) << name;
                if (!label.empty()) {
                    EXPECT_EQ(field(label)->x(), 8) << label;
                    EXPECT_LE(field(label)->geometry().bottom(), f->y()) << label;
                    EXPECT_GE(field(label)->y(), below) << label;
                }
                below = f->geometry().bottom();
            }
            // right() is the last pixel inside the field, so one more is where the arrows start
            // when they touch it without a gap.
            EXPECT_EQ(field("StepUpDown")->geometry().left(), field("StepEdit")->geometry().right() + 1);
            // The column's own fields meet nothing else, and the page ends below all it shows.
            std::vector<QWidget*> shared;
            // The page's own field is left out: it stands for a block of fields that differs
            // between the pages, and its place in the column is checked above.
            for (const auto& [label, name] : column)
                if (name != page.OwnField)
                    for (const std::string& n : {label, name})
                        if (!n.empty()) shared.push_back(field(n));
            for (const char* upDown : {"StepUpDown", "RepeatCountUpDown", "PhaseUpDown"}) shared.push_back(field(upDown));
            // Direct children share the page's coordinates, so their rectangles can be compared as
            // they are; those deeper down are relative to other parents.
            for (QWidget* w : tab->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // A hidden widget keeps some old rectangle that would give false overlaps.
                if (!w->isVisibleTo(tab)) continue;
                EXPECT_LT(w->geometry().bottom(), tab->height()) << w->objectName().toStdString();
                for (QWidget* f : shared)
                    EXPECT_TRUE(w == f || !w->geometry().intersects(f->geometry()))
                        << w->objectName().toStdString() << " " << f->objectName().toStdString();
            }
        }
        docked.Dock.DetachFromDock();
    }
}

TEST_F(DliWindow, NewAutomationsAndCopiesGetFreeNames)
{
    // Both gradients are in the collection before the path window opens, yet its list shows one
    // item: a list holds just its own kind.
    FAutomations.Add(TDliAutomationKind::dakColorGradient, "Niebo");
    FAutomations.Add(TDliAutomationKind::dakColorGradient, "Fala");
    Open(TDliColorWindowMode::dcwmPaths);
    EXPECT_EQ(FWindow->Form()->windowTitle(), "Sciezki P/M");
    Click("DliPathAddButton");
    ASSERT_EQ(Ctl().PathList->count(), 1);
    // The path gets number 2 with two automations already present, and the gradient below gets
    // number 3 with three.
    EXPECT_EQ(Ctl().PathList->item(0)->text(), "P/M 2  [HPOSP0 0-191]");
    EXPECT_EQ(FBefore, 1);

    FWindow.reset();
    Open(TDliColorWindowMode::dcwmGradients);
    Click("DliGradientAddButton");
    EXPECT_EQ(Ctl().GradientList->item(2)->text(), "Gradient 3  [COLBK 0-191]");
    std::vector<std::string> names;
    for (int i = 0; i < 2; ++i) {
        // The row is chosen again in each round because duplicating moves the selection to the
        // copy, whose name is read below. Otherwise the second round would copy the copy.
        Ctl().GradientList->setCurrentRow(1);
        Click("DliGradientDuplicateButton");
        names.push_back(Ctl().SelectedGradient()->Name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Fala - kopia", "Fala - kopia 2"}));

    // Renaming to another letter case only is not applied.
    ResetCounts();
    Ctl().GradientList->setCurrentRow(0);
    // The first answer differs from the current name in letter case alone and makes no step. The
    // second belongs to another gradient, so the name gets a number, Fala 2, and that is the one
    // step counted.
    for (const char* answer : {"niebo", "Fala"}) {
        TModalAnswer modal([answer](QWidget& AWindow) {
            auto* query = qobject_cast<QDialog*>(&AWindow);
            ASSERT_NE(query, nullptr);
            auto* edit = query->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            edit->setText(QString::fromLatin1(answer));
            query->accept();
        });
        Click("DliGradientRenameButton");
    }
    EXPECT_EQ(FAutomations.GetItem(0).Name(), "Fala 2");
    EXPECT_EQ(FBefore, 1);
}

// Integrating asks first where the lines it makes would be late: five registers a line from a
// gradient are too many for the wide character screen with players, not for a normal bitmap one;
// with no screen to run on, the count of registers decides.
TEST_F(DliWindow, IntegrationAsksOnlyWhereTheScreenMakesTheLinesLate)
{
    TDliScreenTiming bitmap;
    bitmap.ModeLines = 192;
    struct TCase {
        const char* Name;
        std::optional<TDliScreenTiming> Screen;
        bool Asked;
    };
    const TCase cases[] = {
        {"no screen", std::nullopt, true},
        {"a normal bitmap screen", bitmap, false},
        {"a wide character screen with players", test::WideCharacterScreenTiming(true), true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FProgram.Clear();
        FAutomations.Clear();
        TDliAutomation& gradient = FAutomations.Add(TDliAutomationKind::dakColorGradient, "G");
        gradient.SetStartLine(9);
        gradient.SetEndLine(30);
        for (const C reg : {C::acrCOLPF0, C::acrCOLPF1, C::acrCOLPF2, C::acrCOLPF3, C::acrCOLBK}) {
            TDliAutomationTrack& track = gradient.AddTrack(TDliAutomationTarget::ForColor(reg));
            track.AddPoint(9, 0x10);
            track.AddPoint(30, 0x1E);
        }
        // One window serves all the cases; it is opened in the first and gets the later data
        // through UpdateData.
        if (!FWindow) Open(TDliColorWindowMode::dcwmGradients);
        TDliWindowData data;
        data.Palette = &FPalette;
        data.ImageHeight = 192;
        data.Program = &FProgram;
        data.Automations = &FAutomations;
        data.Screen = c.Screen;
        FWindow->UpdateData(data);
        int asked = 0;
        {
            TModalAnswer no([&asked](QWidget& AWindow) {
                ++asked;
                qobject_cast<QMessageBox*>(&AWindow)->button(QMessageBox::No)->click();
            });
            Click("DliGradientIntegrateButton");
        }
        // Without a question the answer does not run, the count stays 0 and the gradient is taken
        // into the program, which empties the collection.
        EXPECT_EQ(asked, c.Asked ? 1 : 0);
        EXPECT_EQ(FAutomations.Count(), c.Asked ? 1 : 0) << "No keeps the gradient";
    }
}

// An automation's name goes into the project file, which holds 65,535 bytes of one: a longer name
// typed in the rename question keeps the question open with it, and a copy whose suffix would take
// its name past that is refused; neither makes a step.
TEST_F(DliWindow, ANameTheFileCannotHoldMakesNoStep)
{
    // The suffix " - kopia" has 8 bytes, so a copy of this name would need 65538, three more than
    // fit.
    const std::string longName(65530, 'g');
    FAutomations.Add(TDliAutomationKind::dakColorGradient, "Niebo");
    FAutomations.Add(TDliAutomationKind::dakColorGradient, longName);
    Open(TDliColorWindowMode::dcwmGradients);
    ResetCounts();
    // A line edit takes at most 32,767 characters; euro signs take three bytes each.
    const QString typed(21846, QChar(0x20AC));
    std::vector<std::string> boxes;
    std::vector<QString> asked;
    TModalAnswer modal([&](QWidget& AWindow) {
        // Message boxes and name questions arrive in turn at the same answer: the question, the
        // refusal, the question again, and later the refusal of the copy.
        if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
            boxes.push_back(box->text().toStdString());
            return box->button(QMessageBox::Ok)->click();
        }
        auto* query = qobject_cast<QInputDialog*>(&AWindow);
        ASSERT_NE(query, nullptr);
        asked.push_back(query->textValue());
        // The second question is cancelled, which ends the asking; the same long name would be
        // refused again and again.
        if (asked.size() > 1) return query->reject();
        query->setTextValue(typed);
        query->accept();
    });
    Ctl().GradientList->setCurrentRow(0);
    Click("DliGradientRenameButton");
    Ctl().GradientList->setCurrentRow(1);
    Click("DliGradientDuplicateButton");

    const std::string refusal = "Nazwa ma %s bajtow w UTF-8, a plik projektu zapisuje nazwy do %s bajtow. Skroc ja.";
    // Both refusals read the same because the typed name and the copy's name come to the same
    // 65538 bytes.
    EXPECT_EQ(boxes, (std::vector<std::string>(2, Format(refusal, {AppNumberText(65538), AppNumberText(65535)}))));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], typed);
    EXPECT_EQ(FAutomations.Count(), 2);
    EXPECT_EQ(FAutomations.GetItem(0).Name(), "Niebo");
    EXPECT_EQ(FBefore, 0);
}

TEST_F(DliWindow, IntegrationRefusesDisabledAndConflictingAutomationsAndChangesNothing)
{
    // The gradient's first line always carries a generated value.
    TDliColorEntry& manual = AddEntry(0);
    manual.RegisterValues[C::acrCOLBK] = 0x10;
    manual.RegisterMask.Include(C::acrCOLBK);
    TDliAutomation& gradient = FAutomations.Add(TDliAutomationKind::dakColorGradient, "G");
    gradient.SetStartLine(0);
    gradient.SetEndLine(191);
    TDliAutomationTrack& track = gradient.AddTrack(TDliAutomationTarget::ForColor(C::acrCOLBK));
    track.AddPoint(0, 0x00);
    track.AddPoint(191, 0x0E);
    gradient.SetMergePolicy(TDliAutomationMergePolicy::dampAdd);
    gradient.SetEnabled(false);
    Open(TDliColorWindowMode::dcwmGradients);
    ResetCounts();

    std::vector<std::string> boxes;
    const auto answerOk = [&](QWidget& AWindow) {
        auto* box = qobject_cast<QMessageBox*>(&AWindow);
        ASSERT_NE(box, nullptr);
        boxes.push_back(box->text().toStdString());
        box->button(QMessageBox::Ok)->click();
    };
    {
        TModalAnswer modal(answerOk);
        Click("DliGradientIntegrateButton");
        // Enabled directly between the clicks, so the second one gets past the first refusal and
        // reaches the check for conflicts.
        gradient.SetEnabled(true);
        Click("DliGradientIntegrateButton");
    }
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Wlacz automatyzacje przed zintegrowaniem jej z DLI.");
    EXPECT_NE(boxes[1].find("Integracja zostala zatrzymana"), std::string::npos);
    EXPECT_NE(boxes[1].find("(pierwszy w linii 0)"), std::string::npos) << boxes[1];
    EXPECT_EQ(FAutomations.Count(), 1);
    EXPECT_EQ(FProgram.Count(), 1);
    EXPECT_EQ(FBefore, 0);
    // The window has not been told that the gradient is enabled now; the new data makes it count
    // the conflicts and enable their button.
    FWindow->UpdateData(&FPalette, FBase, FBasePmg, 192, &FProgram, &FAutomations);
    EXPECT_TRUE(Find<QPushButton>("DliGradientConflictButton")->isEnabled());
    // Finding the text at position 0 means that the caption starts with it, whatever number
    // follows.
    EXPECT_EQ(Find<QPushButton>("DliGradientConflictButton")->text().toStdString().rfind("Konflikty: ", 0), 0u);

    // With the merge policy the manual entry wins no more: one step takes the automation in.
    gradient.SetMergePolicy(TDliAutomationMergePolicy::dampReplace);
    Click("DliGradientIntegrateButton");
    EXPECT_EQ(FAutomations.Count(), 0);
    EXPECT_GT(FProgram.Count(), 1);
    EXPECT_EQ(FBefore, 1);
    EXPECT_EQ(FChanged, 1);
    EXPECT_EQ(Ctl().GradientList->count(), 0);
}

TEST_F(DliWindow, ClearAsksOnlyWhenThereAreEntries)
{
    AddEntry(3);
    Open();
    // Counted over both blocks: once for No, once for Yes, and not for the last click, when the
    // program is already empty.
    int asked = 0;
    {
        TModalAnswer modal([&](QWidget& AWindow) {
            ++asked;
            auto* box = qobject_cast<QMessageBox*>(&AWindow);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), "Wyczyscic wszystkie wpisy DLI?");
            box->button(QMessageBox::No)->click();
        });
        Click("DliClearButton");
        EXPECT_EQ(FProgram.Count(), 1);
        EXPECT_EQ(FBefore, 0);
    }
    {
        TModalAnswer modal([&](QWidget& AWindow) {
            ++asked;
            qobject_cast<QMessageBox*>(&AWindow)->button(QMessageBox::Yes)->click();
        });
        Click("DliClearButton");
        EXPECT_EQ(FProgram.Count(), 0);
        Click("DliClearButton");
    }
    EXPECT_EQ(asked, 2);
    // The confirmed clearing is one step. The click on the empty program asks nothing but still
    // reports one, and the refused one reported none.
    EXPECT_EQ(FBefore, 2);
}

TEST_F(DliWindow, AutomationIconPlacesMoveOnceFromTheFloatingToTheDockedSection)
{
    const std::string key = IconButtonKey(TIconButtonId::ibDliAutomationAdd);
    // Both sections have a left value for the button, 4 and 12, but only the floating one has a
    // top. The docked left must win, and the missing top must be filled in from the floating 8.
    const std::string original = "[Settings]\nx=1\n[DliGradientIcons]\n" + key + ".left=4\n" + key +
                                 ".top=8\n[DliGradientDockedIcons]\n" + key + ".left=12\n";
    // The file is written before the window opens, since the move happens while it opens.
    WriteTextFile(FFolder / "orvik.ini", original, false);
    Open(TDliColorWindowMode::dcwmGradients);
    TIniLines ini = TIniLines::LoadFromFile(FFolder / "orvik.ini");
    const auto value = [&](const char* ASection, const std::string& AKey) {
        return FirstIniValue(ini.ReadSection(ASection), AKey).value_or("-");
    };
    EXPECT_EQ(value("DliGradientDockedIcons", key + ".left"), "12") << "the docked value stays";
    EXPECT_EQ(value("DliGradientDockedIcons", key + ".top"), "8");
    EXPECT_TRUE(ini.ReadSection("DliGradientIcons").empty());
    // This mark records that the gradients' places have been moved, so the move is not made a
    // second time.
    EXPECT_EQ(value("DliIconLayoutProfiles", "gradients"), "1");
    EXPECT_EQ(value("Settings", "x"), "1");

    // A second start changes nothing.
    const std::string migrated = ini.ToText();
    FWindow.reset();
    Open(TDliColorWindowMode::dcwmGradients);
    // The whole text is compared, so even a reordered or repeated key would show.
    EXPECT_EQ(TIniLines::LoadFromFile(FFolder / "orvik.ini").ToText(), migrated);
}

TEST_F(DliWindow, ClosingHidesTheWindowAndTheHighlight)
{
    AddEntry(3);
    TDliColorWindow& window = Open();
    window.SelectLine(3);
    ASSERT_TRUE(FSpans.back().Visible);
    // Closing the form hides it and leaves the window object alive, so it can still be asked for
    // its state below.
    window.Form()->close();
    EXPECT_FALSE(window.Visible());
    // The last report withdraws the highlight, so the canvas is not left with a span from a window
    // that is no longer shown.
    EXPECT_EQ(FSpans.back(), (TSpan{-1, -1, false}));
    EXPECT_EQ(FClosed, 1);
    EXPECT_EQ(FBefore, 0);
}

} // namespace
} // namespace orvik::dli_color_window_tests
