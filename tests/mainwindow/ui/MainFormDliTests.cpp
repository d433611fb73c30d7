// The DLI feature through the real main window: its keys, the DLI icon and its options popup, the
// registers window driven by clicks and typed text, the canvas it colours, undo, the project file
// and the XEX built from the program, and the markers on the character-rows bar.
#include "mainwindow/ui/MainForm.h"
#include "MainFormFixture.h"
#include "ShownXexInputs.h"
#include "DliPathOnCanvas.h"

#include "canvas/MainCanvasController.h"
#include "dli_pmg/DliAutomationPresets.h"
#include "dli_pmg/DliFeatureCoordinator.h"
#include "dli_pmg/DliTableImport.h"
#include "dli_pmg/DliWorkspaceController.h"
#include "dli_pmg/PmgCanvasOverlay.h"
#include "dli_pmg/ui/DliMarkerHintWindow.h"
#include "dli_pmg/ui/StatusLine.h"
#include "exchange/XexDliCode.h"
#include "exchange/XexViewerProgram.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainDocumentWorkflow.h"
#include "mainwindow/coordinators/ui/MainFormLayout.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/AtariPalette.h"
#include "platform/AppText.h"
#include "platform/Format.h"
#include "platform/Json.h"
#include "platform/TestFolder.h"
#include "platform/qt/QtColor.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "shell/ui/PalettePicker.h"
#include "shell/ui/PickerGrid.h"
#include "shell/ui/TitleBarButtons.h"
#include "shell/ui/VisualStyles.h"
#include "support/DliLineGradients.h"
#include "support/ModalAnswer.h"
#include "support/ProjectFileRoundTrip.h"
#include "support/XexScan.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvik::main_form_dli_tests {
namespace {

namespace fs = std::filesystem;
using enum TAtariColorRegister;

const char* const DliUndo = "Zmiana DLI lub automatyzacji";

class MainFormDliTest : public test::TMainFormFixture {
protected:
    MainFormDliTest()
    {
        Form->SetFileDialogRunner([this](const TOrvFileDialogRequest&, TOrvFileDialogResult& AResult) {
            if (!NextFile) return false;
            AResult.Accepted = true;
            AResult.FileNames = {NextFile->string()};
            AResult.SelectedFilterId = AResult.SelectedFormatId = TOrvFileFormatId::offProject;
            return true;
        });
    }

    // A DLI window by its form's name, when it is shown.
    QWidget* ShownWindow(const char* AName) const
    {
        QWidget* window = Form->findChild<QWidget*>(QString::fromLatin1(AName));
        return window != nullptr && window->isVisible() ? window : nullptr;
    }
    QWidget* Registers() const { return ShownWindow("DliRegistersWindow"); }
    // The gradients window, opened from the DLI button's popup as a person does.
    QWidget* OpenGradients()
    {
        TModalAnswer open([](QWidget& APopup) {
            QTest::mouseClick(APopup.findChild<QAbstractButton*>("DliGradientWindowButton"), Qt::LeftButton);
        });
        QTest::mouseClick(Form->UiShell().GetButton(TIconButtonId::ibDliColors), Qt::RightButton);
        return ShownWindow("DliGradientsWindow");
    }
    template <typename T = QWidget>
    T* In(QWidget* AWindow, const char* AName) const
    {
        T* child = AWindow != nullptr ? AWindow->findChild<T*>(QString::fromLatin1(AName)) : nullptr;
        EXPECT_NE(child, nullptr) << AName;
        return child;
    }
    void Click(QWidget* AWindow, const char* AName) { QTest::mouseClick(In<QAbstractButton>(AWindow, AName), Qt::LeftButton); }
    std::vector<std::string> Column(int AColumn) const
    {
        std::vector<std::string> rows;
        const QTreeWidget* list = In<QTreeWidget>(Registers(), "DliEntryListView");
        for (int i = 0; list != nullptr && i < list->topLevelItemCount(); ++i)
            rows.push_back(list->topLevelItem(i)->text(AColumn).toStdString());
        return rows;
    }
    std::string SelectedRow() const
    {
        const QTreeWidget* list = In<QTreeWidget>(Registers(), "DliEntryListView");
        return list != nullptr && list->currentItem() != nullptr ? list->currentItem()->text(0).toStdString() : "";
    }
    void TypeLine(const QString& AText)
    {
        QLineEdit* edit = In<QLineEdit>(Registers(), "DliLineEdit");
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, AText);
    }
    int UndoCount() const { return Form->Session().UndoManager().Count(); }
    std::string UndoTop() const
    {
        const TUndoState* state = Form->Session().UndoManager().Newest();
        return state != nullptr ? state->Description : "";
    }
    TDliColorProgram& Program() const { return Form->Session().DliProgram(); }
    int EntryLine(int AIndex) const { return Program().GetEntry(AIndex).Line; }
    QColor CanvasColor(int AX, int ALine) const
    {
        const QPoint point = At(AX, ALine);
        return Canvas()->grab().toImage().pixelColor(point);
    }
    QColor AtariColor(std::uint8_t ACode) const { return ToQColor(Form->Palette().Color(ACode)); }

    TRetroPaintBox* Rows() const { return Form->UiControls().CharacterRowsPaintBox; }
    // The middle of an image line on the character-rows bar.
    QPoint RowsAt(int ALine) const
    {
        At(0, ALine);
        TMainViewportCoordinator& viewport = Form->ViewportCoordinator();
        const int ph = viewport.PixelScreenHeight();
        const QPoint canvas(0, (viewport.PlayfieldOffset().Y + ALine) * ph);
        return QPoint(4, Rows()->mapFromGlobal(Canvas()->mapToGlobal(canvas)).y() + ph / 2);
    }
    TDliColorEntry& AddEntry(int ALine, TAtariColorRegister ARegister, std::uint8_t AValue)
    {
        TDliColorEntry& entry = Program().Add();
        entry.Line = static_cast<std::uint16_t>(ALine);
        entry.RegisterMask.Include(ARegister);
        entry.RegisterValues[ARegister] = AValue;
        Program().SortByLine();
        Form->CaptureActiveScreen();
        Form->UpdateTopModeButtons();
        return entry;
    }

    test::TTestFolder Folder;
    std::optional<fs::path> NextFile;
};

// Picks the code in the Atari colour picker the way a user does.
TModalAnswer PickColour(int ACode)
{
    return TModalAnswer([ACode](QWidget& AWindow) {
        auto* picker = qobject_cast<TPalettePickerForm*>(&AWindow);
        ASSERT_NE(picker, nullptr);
        QTest::mouseClick(picker->Grid(), Qt::LeftButton, {}, picker->Grid()->CellRect(ACode % 16, ACode / 16).center());
        picker->OkButton()->click();
    });
}

TEST_F(MainFormDliTest, MainRoadFromTheKeyToTheExecutable)
{
    Key(Qt::Key_D, Qt::AltModifier);
    QWidget* window = Registers();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "DLI - rejestry i PMG");

    Click(window, "DliAddButton");
    EXPECT_EQ(Column(0), std::vector<std::string>{"0"});
    EXPECT_EQ(Column(1), std::vector<std::string>{"bez zmian rejestrow"});
    EXPECT_EQ(In<QLabel>(window, "DliStatusBar")->text(), "Status: Wpisy: 1 | Brak aktywnych zmian rejestrow.");
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_EQ(UndoTop(), DliUndo);
    EXPECT_TRUE(Form->Session().Modified());

    TypeLine("96");
    EXPECT_EQ(Column(0), std::vector<std::string>{"96"});
    QTest::mouseClick(In<QCheckBox>(window, "DliCOLBKCheck"), Qt::LeftButton);
    const int before = UndoCount();
    {
        TModalAnswer answer = PickColour(0x94);
        Click(window, "DliCOLBKColorButton");
    }
    EXPECT_EQ(UndoCount(), before + 1);
    EXPECT_EQ(UndoTop(), DliUndo);
    EXPECT_EQ(Column(1), std::vector<std::string>{"COLBK=$94"});
    EXPECT_EQ(In<QLabel>(window, "DliCOLBKValueLabel")->text(), "$94 / 148");

    // The canvas: from line 96 on in $94, the line above in the picture's own background.
    const std::uint8_t background = Form->QueryBaseColorRegisters()[acrCOLBK];
    EXPECT_EQ(CanvasColor(80, 95), AtariColor(background));
    EXPECT_EQ(CanvasColor(80, 96), AtariColor(0x94));
    EXPECT_EQ(CanvasColor(80, 150), AtariColor(0x94));

    // The selected span blinks.
    TDliWorkspaceController& workspace = Form->DliWorkspace();
    EXPECT_TRUE(workspace.HighlightVisible());
    EXPECT_EQ(workspace.HighlightStartLine(), 96);
    EXPECT_EQ(workspace.HighlightEndLine(), 192);
    const bool phase = workspace.HighlightBlinkOn();
    // Looked at as soon as it turns: a fixed wait may see it turn twice on a busy machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspace.HighlightBlinkOn() != phase; }, 10 * DliHighlightInterval));

    // Ctrl+Z takes back the colour; the window keeps its selection.
    Key(Qt::Key_Z, Qt::ControlModifier);
    QTest::qWait(0);
    EXPECT_EQ(UndoCount(), before);
    EXPECT_EQ(Program().GetEntry(0).RegisterValues[acrCOLBK], background);
    EXPECT_EQ(Column(1), std::vector<std::string>{QString::asprintf("COLBK=$%02X", background).toStdString()});
    EXPECT_EQ(SelectedRow(), "96");
    Key(Qt::Key_Y, Qt::ControlModifier);
    QTest::qWait(0);
    EXPECT_EQ(Program().GetEntry(0).RegisterValues[acrCOLBK], 0x94);

    // Save, lose it, open again: the entry is back, also in the window.
    NextFile = Folder / "dli.orv";
    Form->DocumentWorkflow().ExecuteSave();
    ASSERT_TRUE(fs::exists(*NextFile));
    Program().Clear();
    Form->Session().SetModified(false);
    Form->DocumentWorkflow().ExecuteOpen();
    ASSERT_EQ(Program().Count(), 1);
    EXPECT_EQ(EntryLine(0), 96);
    EXPECT_EQ(Program().GetEntry(0).RegisterValues[acrCOLBK], 0x94);
    EXPECT_EQ(Column(1), std::vector<std::string>{"COLBK=$94"});

    // The executable built from the program the views draw stores $94 into COLBK at line 96.
    const TDliColorProgram* program = Form->DliCoordinator().ActiveRenderProgram();
    ASSERT_EQ(program, &Program());
    const TDliXexEvents events =
        BuildXexDliEvents(program, 192, nullptr, 0, Form->Session().GraphicsMode(), TPmgScreenWidthMode::pswNormal,
                          TPmgScreenWidthMode::pswNormal, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Line, 96);
    ASSERT_FALSE(events[0].Steps.empty());
    EXPECT_EQ(events[0].Steps[0].Actions, (TDliXexActions{{0xD01A, 0x94}}));
    TXexProgramInputs inputs;
    inputs.Image = &Form->Session().Image();
    inputs.GraphicsMode = Form->Session().GraphicsMode();
    inputs.ColorRegisters = Form->QueryBaseColorRegisters();
    inputs.CharacterDocument = &Form->Session().CharacterDocument();
    inputs.DliProgram = program;
    inputs.Layout = DefaultXexMemoryLayout();
    EXPECT_TRUE(test::StoresImmediate(BuildXexProgramSegments(inputs), 0xD01A, 0x94));

    // Alt+D again closes the window.
    Key(Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(Registers(), nullptr);
    EXPECT_FALSE(workspace.HighlightVisible());
}

TEST_F(MainFormDliTest, IconAndItsPopupOpenTheThreeWindows)
{
    TSpeedButton* icon = Form->UiShell().GetButton(TIconButtonId::ibDliColors);
    ASSERT_NE(icon, nullptr);
    QTest::mouseClick(icon, Qt::LeftButton);
    ASSERT_NE(Registers(), nullptr);
    struct Case { const char* Button; const char* Window; const char* Title; };
    const Case cases[] = {{"DliGradientWindowButton", "DliGradientsWindow", "Gradienty DLI"},
                          {"DliPathWindowButton", "DliPmgPathsWindow", "Sciezki P/M"}};
    for (const Case& c : cases) {
        TModalAnswer answer([&c](QWidget& APopup) {
            QTest::mouseClick(APopup.findChild<QAbstractButton*>(QString::fromLatin1(c.Button)), Qt::LeftButton);
        });
        QTest::mouseClick(icon, Qt::RightButton);
        QWidget* window = ShownWindow(c.Window);
        ASSERT_NE(window, nullptr) << c.Window;
        EXPECT_EQ(window->windowTitle(), c.Title);
    }
    // Opening changed nothing.
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_FALSE(Form->Session().Modified());
}

TEST_F(MainFormDliTest, KeysAddAnEntryAtTheCursorAndToggleTheOverlay)
{
    Form->MainCanvas().SetKeyboardCursor({10, 50});
    Key(Qt::Key_L, Qt::AltModifier);
    ASSERT_EQ(Program().Count(), 1);
    EXPECT_EQ(EntryLine(0), 50);
    ASSERT_NE(Registers(), nullptr);
    EXPECT_EQ(SelectedRow(), "50");
    EXPECT_EQ(UndoCount(), 1);

    // Once more on the same line: the entry is only selected again.
    Form->Session().SetModified(false);
    Key(Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(Program().Count(), 1);
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_FALSE(Form->Session().Modified());

    const bool overlay = Form->DliWorkspace().OverlayVisible();
    Key(Qt::Key_N, Qt::AltModifier);
    EXPECT_NE(Form->DliWorkspace().OverlayVisible(), overlay);
    Key(Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(Form->DliWorkspace().OverlayVisible(), overlay);
}

// Without a keyboard cursor the key first puts one at the top of the part in view, and adds the
// entry at the line the cursor then shows.
TEST_F(MainFormDliTest, TheCursorLineKeyWithoutACursorTakesTheFirstLineInView)
{
    TStateComboBox* zoom = Form->UiControls().ZoomCombo;
    ASSERT_NE(zoom, nullptr);
    zoom->setCurrentIndex(zoom->count() - 1);
    QScrollBar* vertical = Form->UiControls().ScrollBox->verticalScrollBar();
    ASSERT_GT(vertical->maximum(), 0) << "the picture must be taller than the window";
    vertical->setValue(vertical->maximum());
    QApplication::processEvents();
    ASSERT_FALSE(Form->MainCanvas().KeyboardCursorValid());

    const TRect visible = Form->ViewportCoordinator().VisibleImageRect();
    ASSERT_GT(visible.Top, 0) << "the first line in view must not be the picture's first";

    Key(Qt::Key_L, Qt::AltModifier);
    ASSERT_TRUE(Form->MainCanvas().KeyboardCursorValid());
    EXPECT_EQ(Form->MainCanvas().KeyboardCursor().Y, visible.Top);
    ASSERT_EQ(Program().Count(), 1);
    EXPECT_EQ(EntryLine(0), visible.Top);
}

TEST_F(MainFormDliTest, MarkersOnTheCharacterRowsBar)
{
    AddEntry(40, acrCOLBK, 0x94);
    Form->DliWorkspace().SetOverlayVisible(true);
    Form->ViewportCoordinator().UpdateCanvasSize(true);
    ASSERT_TRUE(Rows()->isVisible());
    Form->Session().SetModified(false);

    // A right click adds an entry at its line.
    QTest::mouseClick(Rows(), Qt::RightButton, {}, RowsAt(70));
    ASSERT_EQ(Program().Count(), 2);
    EXPECT_EQ(EntryLine(1), 70);
    EXPECT_EQ(UndoCount(), 1);

    // Dragging a marker: one step however far it goes; a drag that never moves leaves none.
    QTest::mousePress(Rows(), Qt::LeftButton, {}, RowsAt(40));
    QTest::mouseMove(Rows(), RowsAt(45));
    QTest::mouseMove(Rows(), RowsAt(55));
    QTest::mouseRelease(Rows(), Qt::LeftButton, {}, RowsAt(55));
    EXPECT_EQ(EntryLine(0), 55);
    EXPECT_EQ(UndoCount(), 2);
    QTest::mousePress(Rows(), Qt::LeftButton, {}, RowsAt(55));
    QTest::mouseRelease(Rows(), Qt::LeftButton, {}, RowsAt(55));
    EXPECT_EQ(UndoCount(), 2);
    Key(Qt::Key_Z, Qt::ControlModifier);
    QTest::qWait(0);
    EXPECT_EQ(EntryLine(0), 40);

    // A double click opens that line's colours.
    QTest::mouseDClick(Rows(), Qt::LeftButton, {}, RowsAt(70));
    ASSERT_NE(Registers(), nullptr);
    EXPECT_EQ(SelectedRow(), "70");
}

// The bar's pointer shape tells a marker from a free line; a right click on a marker opens its
// colours and adds nothing.
TEST_F(MainFormDliTest, TheCharacterRowsBarTellsMarkersFromLines)
{
    AddEntry(40, acrCOLBK, 0x94);
    Form->DliWorkspace().SetOverlayVisible(true);
    Form->ViewportCoordinator().UpdateCanvasSize(true);
    ASSERT_TRUE(Rows()->isVisible());
    for (const auto& [line, shape] : {std::pair{40, Qt::SizeVerCursor}, std::pair{70, Qt::PointingHandCursor}}) {
        QTest::mouseMove(Rows(), RowsAt(line));
        EXPECT_EQ(Rows()->cursor().shape(), shape) << line;
    }

    QTest::mouseClick(Rows(), Qt::RightButton, {}, RowsAt(40));
    EXPECT_EQ(Program().Count(), 1);
    ASSERT_NE(Registers(), nullptr);
    EXPECT_EQ(SelectedRow(), "40");
    EXPECT_EQ(UndoCount(), 0);
}

// In a character mode the bar answers with the markers hidden too: a right click or a double
// click on a line that has an entry opens that line's colours and adds nothing.
TEST_F(MainFormDliTest, TheCharacterRowsBarOpensTheColoursOfALineWithAnEntryShownOrHidden)
{
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    Form->UpdateModeSpecificControls();
    Form->SyncCharacterDocument(true);
    AddEntry(40, acrCOLBK, 0x94);
    AddEntry(100, acrCOLPF0, 0x28);
    struct TCase {
        const char* Name;
        bool Markers;
        bool DoubleClick;
    };
    for (const TCase& c : {TCase{"right click, markers shown", true, false}, TCase{"right click, markers hidden", false, false},
                           TCase{"double click, markers shown", true, true}, TCase{"double click, markers hidden", false, true}}) {
        SCOPED_TRACE(c.Name);
        Form->DliCoordinator().CloseColorWindow();
        ASSERT_EQ(Registers(), nullptr);
        Form->DliWorkspace().SetOverlayVisible(c.Markers);
        Form->ViewportCoordinator().UpdateCanvasSize(true);
        ASSERT_TRUE(Rows()->isVisible());
        const int undo = UndoCount();
        if (c.DoubleClick)
            QTest::mouseDClick(Rows(), Qt::LeftButton, {}, RowsAt(100));
        else
            QTest::mouseClick(Rows(), Qt::RightButton, {}, RowsAt(100));
        ASSERT_NE(Registers(), nullptr);
        EXPECT_EQ(SelectedRow(), "100");
        EXPECT_EQ(Program().Count(), 2);
        EXPECT_EQ(UndoCount(), undo);
    }
}

// The registers window rates an entry against the screen the XEX export would run it on: on a
// character screen with players and a new character set at row 6, four registers on each of the
// lines 47 to 49 are in time on line 47; on line 49 they are late, for the CHBASE store of the set
// switch on line 48 took the cycles. The window's hint and the export's question give line 49 that
// one reason.
TEST_F(MainFormDliTest, TheRegistersWindowRatesALineTheScreenMakesLate)
{
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    Form->UpdateModeSpecificControls();
    Form->SyncCharacterDocument(true);
    TCharacterDocument& characters = Form->Session().CharacterDocument();
    while (characters.CharacterSetCount() < 2) characters.AddCharacterSet();
    characters.Screen().SetLineCharacterSet(6, 1);
    TPmgDocument& pmg = Form->Session().PmgDocument();
    pmg.SetEnabled(true);
    pmg.SetPlayerByte(0, 40, 0xFF);
    for (const int line : {47, 48, 49})
        AddEntry(line, acrCOLBK, static_cast<std::uint8_t>(line)).RegisterMask = {acrCOLBK, acrCOLPF0, acrCOLPF1,
                                                                                 acrCOLPF2};
    Key(Qt::Key_D, Qt::AltModifier);
    ASSERT_NE(Registers(), nullptr);
    const auto* status = In<TStatusLine>(Registers(), "DliStatusBar");
    const QString setSwitch = "Zmiana zestawu znakow: zapis CHBASE";
    const std::string question = XexProgramDliRiskReport(test::ShownXexInputs(*Form));
    struct TCase {
        int Line;
        const char* Rating;
        bool Late;
    };
    for (const TCase& c : {TCase{47, "Status: Wpisy: 3 | OK: ", false}, TCase{49, "Status: Wpisy: 3 | DeadLine: ", true}}) {
        SCOPED_TRACE(c.Line);
        Form->DliCoordinator().EditColors(c.Line);
        ASSERT_EQ(SelectedRow(), std::to_string(c.Line));
        EXPECT_TRUE(status->Line().startsWith(c.Rating)) << status->Line().toStdString();
        const QString tip = status->toolTip();
        EXPECT_EQ(tip.contains(setSwitch), c.Late) << tip.toStdString();
        EXPECT_FALSE(tip.contains("wiersza znakow: ANTIC pobiera")) << "the names are not what makes it late";
        // The question tells the late line with the window's hint under it.
        const std::size_t entry = question.find("Linia " + std::to_string(c.Line) + ": ");
        ASSERT_EQ(entry != std::string::npos, c.Late) << question;
        if (!c.Late) continue;
        const std::string details = tip.mid(tip.lastIndexOf('\n') + 1).toStdString();
        const std::size_t next = question.find("\r\n", entry) + 2;
        EXPECT_EQ(question.substr(next, details.size()), details) << question;
    }
}

// The registers window's verdict follows the picture as the timing bar does, without an edit of the
// program: drawing that moves the rows' character sets, its undo and its redo each rate the selected
// line anew, with the verdict and the reason the export's question gives. The 5-colour screen is 192
// wide, COLPF0, COLPF1 and COLBK change on every line from 8, and every cell of the picture differs:
// each set holds two rows, so the set switches at line 32 and line 33's stores come a little later,
// without a cycle to spare. A stamp of a character of row 3's set on row 4 joins the two rows, and
// so does a filled rectangle over the top six rows, which makes them one character: line 33 then
// has its cycles to spare.
TEST_F(MainFormDliTest, TheRegistersWindowsVerdictFollowsDrawingThatMovesTheCharacterSets)
{
    Form->NewDocument({.Width = 192, .GraphicsMode = TAtariGraphicsMode::agmFiveColorChar});
    for (int y = 0; y < Image().Height(); ++y)
        for (int x = 0; x < Image().Width(); ++x) {
            // Cell i's first two lines spell i in two-bit pixels.
            const int cell = y / 8 * 48 + x / 4, bits = (y % 8 < 2 ? cell >> (8 * (y % 8)) : 0) >> (2 * (x % 4));
            Image().SetPixel(x, y, static_cast<std::uint8_t>(bits & 3));
        }
    Form->SyncCharacterDocument(true);
    for (int line = 8; line < 192; ++line)
        AddEntry(line, acrCOLBK, static_cast<std::uint8_t>(line)).RegisterMask = {acrCOLPF0, acrCOLPF1, acrCOLBK};
    // Edited already, as a person's picture is: no drawing changes the modified flag any more.
    Form->Session().SetModified(true);
    const TCharacterScreen& cells = Form->Session().CharacterDocument().Screen();
    ASSERT_EQ(cells.GetLineCharacterSet(3), 1);
    ASSERT_EQ(cells.GetLineCharacterSet(4), 2);
    Key(Qt::Key_D, Qt::AltModifier);
    ASSERT_NE(Registers(), nullptr);
    Form->DliCoordinator().EditColors(33);
    ASSERT_EQ(SelectedRow(), "33");
    const auto* status = In<TStatusLine>(Registers(), "DliStatusBar");

    // The verdict and the reason of line 33, as the window and as the export's question give them.
    struct TRating {
        std::string Verdict, Reason;
    };
    auto window = [status] {
        const std::string line = status->Line().toStdString(), tip = status->toolTip().toStdString();
        const std::size_t verdict = line.find(" | ") + 3;
        return TRating{line.substr(verdict, line.find(':', verdict) - verdict), tip.substr(tip.rfind('\n') + 1)};
    };
    auto question = [this] {
        const std::string text = XexProgramDliRiskReport(test::ShownXexInputs(*Form));
        const std::size_t entry = text.find("Linia 33: ");
        if (entry == std::string::npos) return TRating{"OK", ""};
        const std::size_t verdict = entry + 10, reason = text.find("\r\n", entry) + 2;
        return TRating{text.substr(verdict, text.find(':', verdict) - verdict),
                       text.substr(reason, text.find("\r\n", reason) - reason)};
    };
    struct TVerdict {
        const char* Name;
        const char* Reason;
    };
    const TVerdict risk{"Ryzyko", "Blisko deadline."}, ok{"OK", "Pierwsze trzy wartosci"};
    auto expect = [&](const char* AStep, const TVerdict& AVerdict) {
        SCOPED_TRACE(AStep);
        QApplication::processEvents();
        const TRating shown = window();
        EXPECT_EQ(shown.Verdict, AVerdict.Name) << status->Line().toStdString();
        EXPECT_EQ(shown.Reason.rfind(AVerdict.Reason, 0), 0u) << shown.Reason;
        const TRating asked = question();
        EXPECT_EQ(shown.Verdict, asked.Verdict);
        if (asked.Verdict != "OK") {
            EXPECT_EQ(shown.Reason, asked.Reason);
        }
        EXPECT_EQ(SelectedRow(), "33");
    };
    expect("new sets every second row", risk);

    // The stamp writes the cells and the row's set at once, with the tool still in hand.
    Form->SelectCharacter(1, 5, false, false);
    ClickButton(TIconButtonId::ibToolCharacterCell);
    ASSERT_EQ(Form->QueryDrawTool(), TDrawTool::dtCharacterCell);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->WorkspaceMouseGuardArmed(); }, 2000));
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(9, 33));
    ASSERT_EQ(cells.GetLineCharacterSet(4), 1);
    expect("a character of row 3's set stamped on row 4", ok);
    ClickButton(TIconButtonId::ibUndo);
    ASSERT_EQ(cells.GetLineCharacterSet(4), 2);
    expect("the stamp undone", risk);

    ClickButton(TIconButtonId::ibToolFilledRectangle);
    Drag(At(0, 0), At(191, 47));
    ASSERT_EQ(cells.GetLineCharacterSet(4), cells.GetLineCharacterSet(3));
    expect("the top rows drawn over", ok);
    ClickButton(TIconButtonId::ibUndo);
    expect("undone", risk);
    ClickButton(TIconButtonId::ibRedo);
    expect("redone", ok);
}

// The registers window's status line keeps one form in every state, "Status:" and the entry count
// first. With an entry selected the verdict and the cycle estimate of its line follow, whole at the window's opening
// width in either language and style, measured in the font the line is drawn in; what follows may
// end in an ellipsis, the whole line in the tooltip.
TEST_F(MainFormDliTest, TheRegistersWindowsStatusKeepsOneFormAndShowsTheVerdictWholeAtItsOpeningWidth)
{
    const TJson english =
        ParseJson(test::ReadFile(std::filesystem::path(ORVIK_SOURCE_DIR) / "resources" / "texts" / "en.json"));
    struct TAfterwards {
        ~TAfterwards()
        {
            SetAppTextLookup({});
            SetActiveAppStyle("system");
        }
    } afterwards;
    struct TLanguage {
        const char* Name;
        TAppTextLookup Lookup;
        const char* Estimate;
    };
    const TLanguage languages[] = {
        {"pl", {}, "Status: Wpisy: 12 | DeadLine: HBlank ~48 z ~94 cykli"},
        {"en",
         [&english](std::string_view AKey, std::string_view ADefault) {
             const auto it = english.find(std::string(AKey));
             return it != english.end() ? it->get<std::string>() : std::string(ADefault);
         },
         "Status: Entries: 12 | DeadLine: HBlank ~48 of ~94 cycles"},
    };
    const TAtariColorRegisterSet all = TAtariColorRegisterSet::FromBits(0x1FF);
    for (const char* style : {"system", "Atari ST GEM"}) {
        SCOPED_TRACE(style);
        SetActiveAppStyle(style);
        Key(Qt::Key_D, Qt::AltModifier);
        ASSERT_NE(Registers(), nullptr);
        const int opening = Registers()->width();
        const auto* status = In<TStatusLine>(Registers(), "DliStatusBar");
        for (const TLanguage& language : languages) {
            SCOPED_TRACE(language.Name);
            SetAppTextLookup(language.Lookup);
            Program().Clear();
            Form->DliCoordinator().RefreshWindows();
            EXPECT_TRUE(status->text().startsWith("Status: ")) << "no entries: " << status->text().toStdString();
            for (int line = 50; line < 62; ++line)
                AddEntry(line, acrCOLBK, static_cast<std::uint8_t>(line)).RegisterMask = all;
            Form->DliCoordinator().RefreshWindows();
            Form->DliCoordinator().EditColors(50);
            QApplication::processEvents();
            ASSERT_EQ(Registers()->width(), opening);
            const QString estimate = QString::fromLatin1(language.Estimate) + " | ";
            ASSERT_TRUE(status->Line().startsWith(estimate)) << status->Line().toStdString();
            EXPECT_TRUE(status->text().startsWith(estimate))
                << status->text().toStdString() << " at " << status->width() << " of " << opening;
            EXPECT_TRUE(status->toolTip().isEmpty() || status->toolTip().startsWith(status->Line()));
            In<QTreeWidget>(Registers(), "DliEntryListView")->clearSelection();
            EXPECT_TRUE(status->text().startsWith("Status: ")) << "none selected: " << status->text().toStdString();
        }
        Form->DliCoordinator().CloseColorWindow();
    }
}

// One rating of a line everywhere: the registers window, the timing bar beside the canvas and the
// question the XEX export asks rate the entry's line with the gradients on it, the same registers,
// cycles and verdict.
TEST_F(MainFormDliTest, TheWindowTheTimingBarAndTheXexQuestionRateALineAlike)
{
    struct TCase {
        const char* Name;
        int Line;
        std::vector<TAtariColorRegister> Entry;
        std::function<void(TDliAutomationCollection&)> AddGradient;
        const char* Verdict;
        int Playfield, Players, Cycles, Total;
        QColor Bar;
    };
    // The screen has the time for five playfield registers on a line; eight registers are too many.
    const TCase cases[] = {
        {"a gradient over the entry's line", 50, {acrCOLBK, acrCOLPF0}, test::AddGradientOnLine50, "OK", 5, 0, 24,
         70, QColor(64, 176, 96)},
        {"the full palette's rainbow changing on the entry's line and the one above", 63,
         {acrCOLPF0, acrCOLPF1, acrCOLPF2}, test::AddFullPaletteRainbow, "OK", 4, 0, 18, 64, QColor(64, 176, 96)},
        {"the players' colours and a gradient over the entry's line", 50,
         {acrCOLBK, acrCOLPF0, acrCOLPM0, acrCOLPM1, acrCOLPM2}, test::AddGradientOnLine50, "DeadLine", 5, 3, 42, 88,
         QColor(212, 72, 68)},
    };
    TDliAutomationCollection& automations = Form->Session().ActiveScreenContext().ActiveScreen()->DliAutomations();
    Key(Qt::Key_D, Qt::AltModifier);
    ASSERT_NE(Registers(), nullptr);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Program().Clear();
        automations.Clear();
        TDliColorEntry& entry = AddEntry(c.Line, c.Entry.front(), 0x24);
        for (const TAtariColorRegister reg : c.Entry) entry.RegisterMask.Include(reg);
        c.AddGradient(automations);
        Form->CaptureActiveScreen();
        Form->DliCoordinator().EditColors(c.Line);
        ASSERT_EQ(SelectedRow(), std::to_string(c.Line));

        // The window, its verdict and cycles first.
        const std::string window = In<TStatusLine>(Registers(), "DliStatusBar")->Line().toStdString();
        EXPECT_EQ(window, Format("Status: Wpisy: 1 | %s: HBlank ~%d z ~%d cykli | PF %d, PMG %d, +0",
                                 {c.Verdict, c.Cycles, c.Total, c.Playfield, c.Players}));

        // The question, asked of the program the views draw on the screen the export builds.
        const std::string question = XexProgramDliRiskReport(test::ShownXexInputs(*Form));
        const std::string asked = Format("Linia %d: %s: PF %d, PMG %d, +0, HBlank ~%d cykli, calosc ~%d cykli\r\n",
                                         {c.Line, c.Verdict, c.Playfield, c.Players, c.Cycles, c.Total});
        if (std::string(c.Verdict) == "OK")
            EXPECT_EQ(question.find("Linia " + std::to_string(c.Line) + ": "), std::string::npos) << question;
        else
            EXPECT_NE(question.find(asked), std::string::npos) << question;

        // The bar: the verdict's colour, as long as the line's cycles make it (24 fill the bar).
        QWidget* bar = Form->UiControls().DliTimingPaintBox;
        ASSERT_TRUE(bar->isVisible());
        At(0, c.Line);
        const int ph = Form->ViewportCoordinator().PixelScreenHeight();
        const int top = bar->mapFromGlobal(
                               Canvas()->mapToGlobal(QPoint(0, (Form->ViewportCoordinator().PlayfieldOffset().Y + c.Line) * ph)))
                            .y();
        const QImage strip = bar->grab().toImage();
        const int y = top + std::max(1, ph / 2);
        int length = 0;
        while (8 + length < strip.width() && strip.pixelColor(8 + length, y) == c.Bar) ++length;
        const int full = bar->width() - 16;
        EXPECT_EQ(length, std::min(full, (full * c.Cycles + 23) / 24)) << "of " << full;
    }
}

// Duplicate in the registers window selects the copy on the line below, where another entry is
// already: the line typed next moves the copy, one undo step each, and the old entry stays.
TEST_F(MainFormDliTest, DuplicateOntoAnotherEntrysLineLeavesTheCopySelected)
{
    AddEntry(0, acrCOLBK, 0x10);
    AddEntry(1, acrCOLBK, 0x20);
    Key(Qt::Key_D, Qt::AltModifier);
    Form->DliCoordinator().EditColors(0);
    ASSERT_EQ(SelectedRow(), "0");
    const int undo = UndoCount();
    Click(Registers(), "DliDuplicateButton");
    EXPECT_EQ(Column(0), (std::vector<std::string>{"0", "1", "1"}));
    EXPECT_EQ(In<QTreeWidget>(Registers(), "DliEntryListView")->currentIndex().row(), 2);
    TypeLine("150");
    ASSERT_EQ(Program().Count(), 3);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"COLBK=$10", "COLBK=$20", "COLBK=$10"}));
    EXPECT_EQ(EntryLine(1), 1);
    EXPECT_EQ(EntryLine(2), 150);
    EXPECT_EQ(SelectedRow(), "150");
    EXPECT_EQ(UndoCount(), undo + 3) << "the copy, then 15 and 150 (the typed 1 is its line already)";
}

// An undo pressed while a marker is dragged ends the drag as its step and takes it back; the rest
// of the drag moves nothing, and redo brings the line the marker had reached.
TEST_F(MainFormDliTest, AnUndoDuringAMarkerDragEndsTheDragFirst)
{
    AddEntry(40, acrCOLBK, 0x94);
    Form->DliWorkspace().SetOverlayVisible(true);
    Form->ViewportCoordinator().UpdateCanvasSize(true);
    ASSERT_TRUE(Rows()->isVisible());

    QTest::mousePress(Rows(), Qt::LeftButton, {}, RowsAt(40));
    QTest::mouseMove(Rows(), RowsAt(45));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(Form->DliWorkspace().DraggingMarker());
    EXPECT_EQ(EntryLine(0), 40);
    QTest::mouseMove(Rows(), RowsAt(55));
    QTest::mouseRelease(Rows(), Qt::LeftButton, {}, RowsAt(55));
    EXPECT_EQ(EntryLine(0), 40);
    EXPECT_EQ(UndoCount(), 0);

    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(EntryLine(0), 45);
    EXPECT_EQ(UndoCount(), 1);
}

// The markers beside the rows are the DLI feature's: a drag never puts two entries on one line
// nor parks one at the picture's edge, and an added entry takes the colours in effect at its line
// and shows the markers. Entries start on lines 40 (COLBK $94) and 100.
TEST_F(MainFormDliTest, DragsAndAddsOnTheCharacterRowsBar)
{
    enum TStep : char { press, move, release, add };
    struct Case {
        const char* Name;
        bool CharacterMode;
        bool Overlay;
        std::vector<std::pair<TStep, int>> Gesture; // at image lines
        std::vector<int> Lines;
        int UndoSteps;
    };
    const Case cases[] = {
        {"a drag", false, true, {{press, 40}, {move, 45}, {move, 55}, {release, 55}}, {55, 100}, 1},
        {"onto an entry's line", false, true, {{press, 40}, {move, 60}, {move, 100}, {release, 100}}, {60, 100}, 1},
        {"past the bottom", false, true, {{press, 100}, {move, 150}, {move, 230}, {release, 230}}, {40, 150}, 1},
        {"past the top", false, true, {{press, 40}, {move, 20}, {move, -30}, {release, -30}}, {20, 100}, 1},
        {"only past the edge", false, true, {{press, 100}, {move, 230}, {release, 230}}, {40, 100}, 0},
        {"an add", false, true, {{add, 70}}, {40, 70, 100}, 1},
        {"an add on an entry's line", false, true, {{add, 100}}, {40, 100}, 0},
        {"an add among hidden markers of a character mode", true, false, {{add, 70}}, {40, 70, 100}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Form->Session().SetGraphicsMode(c.CharacterMode ? TAtariGraphicsMode::agmFiveColorChar
                                                        : TAtariGraphicsMode::agmFourColorWide);
        Form->UpdateModeSpecificControls();
        Form->SyncCharacterDocument(true);
        Program().Clear();
        AddEntry(40, acrCOLBK, 0x94);
        AddEntry(100, acrCOLPF0, 0x28);
        Form->DliWorkspace().SetOverlayVisible(c.Overlay);
        Form->ViewportCoordinator().UpdateCanvasSize(true);
        ASSERT_TRUE(Rows()->isVisible());
        const int undo = UndoCount();

        for (const auto& [step, line] : c.Gesture) {
            const QPoint at = RowsAt(line);
            if (step == press) QTest::mousePress(Rows(), Qt::LeftButton, {}, at);
            if (step == move) QTest::mouseMove(Rows(), at);
            if (step == release) QTest::mouseRelease(Rows(), Qt::LeftButton, {}, at);
            if (step == add) QTest::mouseClick(Rows(), Qt::RightButton, {}, at);
        }
        std::vector<int> lines;
        for (int i = 0; i < Program().Count(); ++i) lines.push_back(EntryLine(i));
        EXPECT_EQ(lines, c.Lines);
        EXPECT_EQ(UndoCount() - undo, c.UndoSteps);
        EXPECT_FALSE(Form->DliWorkspace().DraggingMarker());
        const int added = Form->DliCoordinator().EntryIndexAtLine(70);
        if (added >= 0) {
            const TDliColorEntry& entry = Program().GetEntry(added);
            EXPECT_EQ(entry.RegisterValues[acrCOLBK], 0x94) << "the colour in effect at its line";
            EXPECT_TRUE(entry.RegisterMask.IsEmpty()) << "it changes nothing yet";
            EXPECT_TRUE(Form->DliWorkspace().OverlayVisible());
        }
    }
}

// A marker dragged with the registers window open: the window follows the line, and the dropped
// line is in the project's screen.
TEST_F(MainFormDliTest, AMarkerDragKeepsTheRegistersWindowAndTheScreenUpToDate)
{
    AddEntry(40, acrCOLBK, 0x94);
    Form->DliWorkspace().SetOverlayVisible(true);
    Form->ViewportCoordinator().UpdateCanvasSize(true);
    Key(Qt::Key_D, Qt::AltModifier);
    ASSERT_NE(Registers(), nullptr);

    QTest::mousePress(Rows(), Qt::LeftButton, {}, RowsAt(40));
    QTest::mouseMove(Rows(), RowsAt(55));
    EXPECT_EQ(Column(0), std::vector<std::string>{"55"});
    EXPECT_EQ(SelectedRow(), "55");
    QTest::mouseRelease(Rows(), Qt::LeftButton, {}, RowsAt(55));
    const TScreenDocument* screen = Form->Session().ActiveScreenContext().ActiveScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->DliProgram().Count(), 1);
    EXPECT_EQ(screen->DliProgram().GetEntry(0).Line, 55);
}

// The header belongs to the picture: in the screen layout it neither adds nor drags.
TEST_F(MainFormDliTest, TheScreenLayoutLeavesTheCharacterRowsBarAlone)
{
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    Form->UpdateModeSpecificControls();
    Form->SyncCharacterDocument(true);
    AddEntry(40, acrCOLBK, 0x94);
    Form->DliWorkspace().SetOverlayVisible(true);
    ClickButton(TIconButtonId::ibScreenLayoutView);
    ASSERT_TRUE(Form->WorkspaceState().IsScreenLayout());
    ASSERT_TRUE(Rows()->isVisible());
    const int undo = UndoCount();
    // Lines of the layout, whose cells start 28 points down the canvas.
    const auto at = [this](int ALine) {
        const int ph = Form->ViewportCoordinator().PixelScreenHeight();
        return QPoint(4, Rows()->mapFromGlobal(Canvas()->mapToGlobal(QPoint(0, 28 + ALine * ph))).y() + ph / 2);
    };
    QTest::mouseClick(Rows(), Qt::RightButton, {}, at(70));
    QTest::mousePress(Rows(), Qt::LeftButton, {}, at(40));
    QTest::mouseMove(Rows(), at(60));
    QTest::mouseRelease(Rows(), Qt::LeftButton, {}, at(60));
    ASSERT_EQ(Program().Count(), 1);
    EXPECT_EQ(EntryLine(0), 40);
    EXPECT_EQ(UndoCount(), undo);
}

TEST_F(MainFormDliTest, RestingOnAMarkerShowsItsHintWithoutTakingTheFocus)
{
    AddEntry(40, acrCOLBK, 0x94);
    Form->DliWorkspace().SetOverlayVisible(true);
    Form->ViewportCoordinator().UpdateCanvasSize(true);
    QWidget* focus = QApplication::focusWidget();
    const QPoint marker = RowsAt(40);
    QCursor::setPos(Rows()->mapToGlobal(marker));
    QTest::mouseMove(Rows(), marker);
    auto* hint = Form->findChild<TDliMarkerHintWindow*>();
    EXPECT_TRUE(hint == nullptr || !hint->isVisible()) << "not before the mouse has rested";
    QTest::qWait(DliHintDelay + 200);
    hint = Form->findChild<TDliMarkerHintWindow*>();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->size(), QSize(154, 48));
    EXPECT_EQ(QApplication::focusWidget(), focus);

    // Leaving the marker hides it at the next look.
    QCursor::setPos(Rows()->mapToGlobal(RowsAt(100)));
    QTest::mouseMove(Rows(), RowsAt(100));
    QTest::qWait(DliHintPollInterval + 150);
    EXPECT_FALSE(hint->isVisible());
}

TEST_F(MainFormDliTest, ThePathIsDrawnAndDraggedOnTheCanvas)
{
    const TDliAutomationTrack& track = test::AddHposPath(*Form);
    test::OpenDliPathWindow(*Form);
    QWidget* window = ShownWindow("DliPmgPathsWindow");
    ASSERT_NE(window, nullptr);
    QListWidget* list = In<QListWidget>(window, "DliPathList");
    ASSERT_EQ(list->count(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    ASSERT_TRUE(Form->DliWorkspace().PathEditorVisible());

    const auto canvasPoint = [this](int ALine, int AValue) { return test::DliPathPointOnCanvas(*Form, ALine, AValue); };
    // The selected track and its points are drawn in yellow.
    const QPoint middle = canvasPoint(100, 140);
    EXPECT_EQ(Canvas()->grab().toImage().pixelColor(middle + QPoint(3, 3)), QColor(255, 255, 0));

    QTest::qWait(300); // the popup's click is past
    const int steps = UndoCount();
    QTest::mousePress(Canvas(), Qt::LeftButton, {}, middle);
    QTest::mouseMove(Canvas(), canvasPoint(110, 150));
    EXPECT_TRUE(Form->DliWorkspace().PathPreviewActive());
    EXPECT_EQ(Form->DliWorkspace().PathPreviewLine(), 110);
    EXPECT_EQ(track.GetPoint(1).Line, 100) << "a preview only";
    EXPECT_EQ(UndoCount(), steps);
    QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, canvasPoint(110, 150));
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(UndoTop(), DliUndo);
    const TDliAutomationTrack& moved =
        Form->Session().ActiveScreenContext().ActiveScreen()->DliAutomations().GetItem(0).GetTrack(0);
    EXPECT_EQ(moved.GetPoint(1).Line, 110);
    EXPECT_EQ(moved.GetPoint(1).Value, 150);
    EXPECT_FALSE(Form->DliWorkspace().PathPreviewActive());
}

TEST_F(MainFormDliTest, TheCanvasShowsTheProgramMergedWithTheAutomations)
{
    AddEntry(10, acrCOLBK, 0x44);
    TDliAutomation& gradient = Form->Session().ActiveScreenContext().ActiveScreen()->DliAutomations().Add(
        TDliAutomationKind::dakColorGradient, "Gradient 0");
    gradient.SetStartLine(60);
    gradient.SetEndLine(120);
    TDliAutomationTrack& track = gradient.AddTrack(TDliAutomationTarget::ForColor(acrCOLBK));
    track.AddPoint(60, 0x94);
    track.AddPoint(120, 0x94);
    Canvas()->update();
    EXPECT_EQ(CanvasColor(80, 40), AtariColor(0x44));
    EXPECT_EQ(CanvasColor(80, 90), AtariColor(0x94));
    gradient.SetEnabled(false);
    Canvas()->update();
    EXPECT_EQ(CanvasColor(80, 90), AtariColor(0x44));
}

// The box of a row switches that row's automation, whichever row is selected: the canvas, the
// list and the history follow, and the selection stays.
TEST_F(MainFormDliTest, AnAutomationListBoxSwitchesTheAutomationOfItsOwnRow)
{
    TDliAutomationCollection& automations = Form->Session().ActiveScreenContext().ActiveScreen()->DliAutomations();
    const auto add = [&](const char* AName, int AStart, int AEnd, std::uint8_t AValue) {
        TDliAutomation& gradient = automations.Add(TDliAutomationKind::dakColorGradient, AName);
        gradient.SetStartLine(static_cast<std::uint16_t>(AStart));
        gradient.SetEndLine(static_cast<std::uint16_t>(AEnd));
        TDliAutomationTrack& track = gradient.AddTrack(TDliAutomationTarget::ForColor(acrCOLBK));
        track.AddPoint(static_cast<std::uint16_t>(AStart), AValue);
        track.AddPoint(static_cast<std::uint16_t>(AEnd), AValue);
    };
    add("Niebo", 60, 100, 0x94);
    add("Morze", 130, 160, 0x24);
    auto* list = In<QListWidget>(OpenGradients(), "DliGradientList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    ASSERT_EQ(list->currentRow(), 0);
    const QColor background = AtariColor(Form->Session().ColorRegisters()[acrCOLBK]);
    const auto box = [list](int ARow) {
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualItemRect(list->item(ARow));
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = list->item(ARow)->text();
        return list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list).center();
    };
    struct Case {
        int Row;
        bool First, Second;
    };
    const Case cases[] = {{1, true, false}, {1, true, true}, {0, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Row);
        const int steps = UndoCount();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, box(c.Row));
        EXPECT_EQ(automations.GetItem(0).Enabled(), c.First);
        EXPECT_EQ(automations.GetItem(1).Enabled(), c.Second);
        EXPECT_EQ(list->item(0)->checkState() == Qt::Checked, c.First);
        EXPECT_EQ(list->item(1)->checkState() == Qt::Checked, c.Second);
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_EQ(UndoCount(), steps + 1);
        EXPECT_EQ(UndoTop(), DliUndo);
        Canvas()->update();
        EXPECT_EQ(CanvasColor(80, 80), c.First ? AtariColor(0x94) : background);
        // A change holds below its automation until the next one.
        EXPECT_EQ(CanvasColor(80, 145), c.Second ? AtariColor(0x24) : c.First ? AtariColor(0x94) : background);
    }
}

// An imported byte table changes the register on each byte's own line, from the first line of the
// screen to the last, with a step of one or more lines.
TEST_F(MainFormDliTest, AnImportedTableSetsEachByteOnItsOwnLine)
{
    QWidget* window = OpenGradients();
    ASSERT_NE(window, nullptr);
    auto* menu = In<QMenu>(window, "DliGradientPresetMenu");
    ASSERT_NE(menu, nullptr);
    const int lines = Form->Session().Image().Height();
    struct Case {
        int Step;
        int Count;
    };
    const Case cases[] = {{1, lines}, {3, lines / 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Step);
        TDliAutomationCollection& automations = Form->Session().ActiveScreenContext().ActiveScreen()->DliAutomations();
        automations.Clear();
        // Two colours by turns, one byte per step.
        QString table = QStringLiteral("dta ");
        for (int i = 0; i < c.Count; ++i) table += i % 2 == 0 ? QStringLiteral("$24,") : QStringLiteral("$86,");
        table.chop(1);
        {
            TModalAnswer answer([&](QWidget& AWindow) {
                AWindow.findChild<QPlainTextEdit*>("DliTableImportSourceMemo")->setPlainText(table);
                auto* step = AWindow.findChild<QLineEdit*>("DliTableImportStepEdit");
                step->selectAll();
                QTest::keyClicks(step, QString::number(c.Step));
                QTest::mouseClick(AWindow.findChild<QPushButton*>("DliTableImportAcceptButton"), Qt::LeftButton);
            });
            menu->actions().back()->trigger();
        }
        ASSERT_EQ(automations.Count(), 1);
        std::vector<int> wrong;
        for (int line = 0; line < c.Count * c.Step; ++line) {
            const std::uint8_t want = (line / c.Step) % 2 == 0 ? 0x24 : 0x86;
            if (Form->DliCoordinator().EffectiveColorRegistersForLine(line)[acrCOLBK] != want) wrong.push_back(line);
        }
        EXPECT_EQ(wrong, std::vector<int>{});
    }
}

// The table import is held to the points the active screen can still take in the project file: a
// table one byte past them keeps Import off and names the limit, and one that fills them is imported
// in one undo step, after which the project saves and opens again.
TEST_F(MainFormDliTest, AnImportedTableIsHeldToTheScreensRoomInTheProjectFile)
{
    TDliAutomationCollection& automations = Form->Session().ActiveScreenContext().ActiveScreen()->DliAutomations();
    // All but 100 of the points a screen's automations may have.
    const int room = 100;
    int left = ProjectMaxDliPoints - room;
    for (int i = 0; left > 0; ++i) {
        const int points = std::min(left, 2048);
        CreateStepAutomationFromBytes(&automations, TDliAutomationKind::dakColorGradient, "T" + std::to_string(i),
                                      TDliAutomationTarget::ForColor(acrCOLBK),
                                      std::vector<std::uint8_t>(static_cast<std::size_t>(points), 0x24), 0, 1);
        left -= points;
    }
    const int automationsBefore = automations.Count();
    QWidget* window = OpenGradients();
    ASSERT_NE(window, nullptr);
    auto* menu = In<QMenu>(window, "DliGradientPresetMenu");
    ASSERT_NE(menu, nullptr);
    struct Case {
        int Bytes;
        std::string Status;
        bool ImportOn;
    };
    const Case cases[] = {
        {room + 1, "Limit pliku: 65535 punktow DLI na ekran; miejsce na 100 punktow, tabela ma 101 bajtow.",
         false},
        {room, "Gotowe: 100 bajtow, linie 0-99.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Bytes);
        const int steps = UndoCount();
        std::string status;
        bool importOn = false;
        {
            TModalAnswer answer([&](QWidget& AWindow) {
                auto* memo = AWindow.findChild<QPlainTextEdit*>("DliTableImportSourceMemo");
                QTest::keyClicks(memo, QStringLiteral("dta $24"));
                for (int i = 1; i < c.Bytes; ++i) QTest::keyClicks(memo, QStringLiteral(",6"));
                status = AWindow.findChild<QLabel*>("DliTableImportStatusLabel")->text().toStdString();
                auto* import = AWindow.findChild<QPushButton*>("DliTableImportAcceptButton");
                importOn = import->isEnabled();
                QTest::mouseClick(import, Qt::LeftButton);
                if (AWindow.isVisible())
                    QTest::mouseClick(AWindow.findChild<QPushButton*>("DliTableImportCancelButton"), Qt::LeftButton);
            });
            menu->actions().back()->trigger();
        }
        EXPECT_EQ(status, c.Status);
        EXPECT_EQ(importOn, c.ImportOn);
        EXPECT_EQ(automations.Count(), automationsBefore + (c.ImportOn ? 1 : 0));
        EXPECT_EQ(UndoCount(), steps + (c.ImportOn ? 1 : 0));
    }
    const TProjectFileTotals read = test::SaveAndReadBack(Form->Session());
    EXPECT_EQ(read.DliPoints, ProjectMaxDliPoints);
    EXPECT_EQ(read.DliAutomations, automationsBefore + 1);
}

TEST_F(MainFormDliTest, ASwitchOfScreenShowsTheOtherScreensProgramWithoutAnEdit)
{
    Key(Qt::Key_D, Qt::AltModifier);
    Click(Registers(), "DliAddButton");
    TypeLine("30");
    const int steps = UndoCount();
    Form->Session().SetModified(false);
    Form->Session().ActiveScreenContext().Project().AddScreen("Ekran 2", 160, 192);
    Form->ActivateScreen(2);
    EXPECT_EQ(Column(0), std::vector<std::string>{});
    Form->ActivateScreen(1);
    EXPECT_EQ(Column(0), std::vector<std::string>{"30"});
    EXPECT_EQ(UndoCount(), steps);
    EXPECT_FALSE(Form->Session().Modified());
}

TEST_F(MainFormDliTest, TheWindowsDockThroughTheirTitleBarButton)
{
    Key(Qt::Key_D, Qt::AltModifier);
    QWidget* window = Registers();
    ASSERT_NE(window, nullptr);
    TAppTextTitleButtonBinding* binding = FindTitleButtonBinding(window);
    ASSERT_NE(binding, nullptr);
    const TRect dock = binding->Layout().Dock;
    ASSERT_FALSE(dock.IsEmpty());
    QTest::mouseClick(binding->Strip(), Qt::LeftButton, {}, QPoint((dock.Left + dock.Right) / 2, (dock.Top + dock.Bottom) / 2));
    QMenu* menu = binding->DockMenu();
    ASSERT_NE(menu, nullptr);
    menu->actions()[1]->trigger(); // right
    menu->close();
    QWidget* content = window->findChild<QWidget*>("DliContentControl");
    EXPECT_EQ(content, nullptr) << "the content moved into the dock site";
    EXPECT_EQ(Form->WindowCoordinator().Docking().GetWindowState(TWorkWindowId::wwDliColors).State,
              TDockWindowStateKind::dwsDocked);
    EXPECT_TRUE(Form->DliCoordinator().ColorWindowVisible());
    // Docking is no edit.
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_FALSE(Form->Session().Modified());
}

} // namespace
} // namespace orvik::main_form_dli_tests
