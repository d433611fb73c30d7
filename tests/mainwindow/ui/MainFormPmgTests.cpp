// Players and missiles through the real main window: the object keys, the PMG icon and its
// window, pen strokes by mouse on the canvas and the editing commands on the active object.
#include "mainwindow/ui/MainForm.h"
#include "MainFormFixture.h"
#include "ShownXexInputs.h"
#include "DliPathOnCanvas.h"

#include "canvas/MainCanvasController.h"
#include "dli_pmg/DliFeatureCoordinator.h"
#include "dli_pmg/PmgFeatureCoordinator.h"
#include "dli_pmg/PmgWorkspaceController.h"
#include "dli_pmg/ui/PmgObjectControls.h"
#include "exchange/XexViewerProgram.h"
#include "mainwindow/coordinators/MainCommandCoordinator.h"
#include "mainwindow/coordinators/MainDocumentWorkflow.h"
#include "mainwindow/coordinators/NewImageOptions.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/AtariGraphicsModes.h"
#include "model/files/ProjectFile.h"
#include "platform/AppText.h"
#include "platform/TestFolder.h"
#include "shell/RetroLook.h"
#include "shell/ui/DimensionSpinEdit.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "shell/ui/PalettePicker.h"
#include "shell/ui/PickerGrid.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/TitleBarButtons.h"
#include "shell/ui/VisualStyles.h"
#include "support/ModalAnswer.h"
#include "support/XexScan.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvik::main_form_pmg_tests {
namespace {

// Helpers shared by the player tests. They reach the document of the active screen through the
// form at every call, so they stay right after a switch of screens, a new picture or an opened
// project.
class MainFormPmgTest : public test::TMainFormFixture {
protected:
    TPmgDocument& Pmg() const { return Form->Session().PmgDocument(); }
    int UndoCount() const { return Form->Session().UndoManager().Count(); }

    // The native line an image row shows.
    int LineOfRow(int ARow) const
    {
        // Rows count from the picture's top, while the coordinator counts from the top of the
        // screen with its overscan, hence the added OverscanTop. A row without a native line fails
        // the test here and normally leaves -1, which must not be used as an index.
        int line = -1;
        EXPECT_TRUE(Form->PmgCoordinator().ScreenPixelYToNativeLine(ARow + Form->Session().ScreenGeometry().OverscanTop,
                                                                     line));
        return line;
    }

    // A drag along image row ARow over the given image columns.
    void Drag(Qt::MouseButton AButton, int ARow, std::initializer_list<int> AColumns)
    {
        // The list must hold at least one column: the first is pressed, every one gets a move, the
        // last is released. A single column is thus a click with one move on the spot.
        const int first = *AColumns.begin();
        QTest::mousePress(Canvas(), AButton, Qt::NoModifier, At(first, ARow));
        for (int column : AColumns) {
            // In a move event no button has changed, so the button is NoButton and the held one
            // goes into the buttons argument; without it the canvas would see a hover, not a drag.
            QMouseEvent move(QEvent::MouseMove, At(column, ARow), Canvas()->mapToGlobal(At(column, ARow)), Qt::NoButton,
                             AButton, Qt::NoModifier);
            QApplication::sendEvent(Canvas(), &move);
        }
        QTest::mouseRelease(Canvas(), AButton, Qt::NoModifier, At(*(AColumns.end() - 1), ARow));
    }

    QWidget* PmgWindow() const
    {
        // The window is looked up by title among visible top-level windows, so null means that it
        // is hidden, and several tests use it in that sense.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == "PMG") return w;
        return nullptr;
    }
};

TEST_F(MainFormPmgTest, AltKeysPickTheEditedObjectAndTheSameKeySwitchesOff)
{
    // Alt+1 to Alt+4 stand for the players and the keys from 5 on for the missiles, so 7 is
    // missile 2. The second 7 switches canvas editing off but leaves the object chosen and the
    // players enabled; 5 then switches editing on again with another object.
    const struct {
        Qt::Key Key;
        bool Editing;
        TPmgObjectKind Kind;
        int Index;
    } steps[] = {
        {Qt::Key_1, true, TPmgObjectKind::pokPlayer, 0},  {Qt::Key_4, true, TPmgObjectKind::pokPlayer, 3},
        {Qt::Key_7, true, TPmgObjectKind::pokMissile, 2}, {Qt::Key_7, false, TPmgObjectKind::pokMissile, 2},
        {Qt::Key_5, true, TPmgObjectKind::pokMissile, 0},
    };
    for (const auto& s : steps) {
        const std::unique_ptr<char[]> keyName(QTest::toString(s.Key)); // the caller frees it
        SCOPED_TRACE(keyName.get());
        Key(s.Key, Qt::AltModifier);
        EXPECT_TRUE(Pmg().Enabled());
        EXPECT_EQ(Pmg().CanvasEditEnabled(), s.Editing);
        EXPECT_EQ(Pmg().ActiveObjectKind(), s.Kind);
        EXPECT_EQ(Pmg().ActiveObjectIndex(), s.Index);
    }
    // Alt+0 picks no object: it turns solo mode on and, pressed again, off.
    Key(Qt::Key_0, Qt::AltModifier);
    EXPECT_TRUE(Form->PmgCoordinator().Workspace().SoloMode());
    Key(Qt::Key_0, Qt::AltModifier);
    EXPECT_FALSE(Form->PmgCoordinator().Workspace().SoloMode());
}

TEST_F(MainFormPmgTest, PenStrokesOnTheCanvasSetAndClearPlayerBitsOneUndoStepEach)
{
    Key(Qt::Key_1, Qt::AltModifier);
    // Position and visibility are written straight into the document, past the editing commands,
    // so that the undo count below speaks of the strokes alone.
    Pmg().PlayerHPos()[0] = 100;
    Pmg().PlayerVisible()[0] = true;
    // HPOS 100 at normal width: P0's bits are the image columns 52..59 of this four-colour picture.
    const int row = 60;
    // Memory lines and picture rows differ by the screen's vertical offset, so the byte is read at
    // the native line of the row and not at the row number.
    const int line = LineOfRow(row);
    const int before = UndoCount();
    // Column 52 is the leftmost bit, 0x80, 53 is 0x40 and 59 is 0x01, together 0xC1. The jump from
    // 53 to 59 leaves 54 to 58 empty, so the points of a stroke are not joined by a line here.
    Drag(Qt::LeftButton, row, {52, 53, 59});
    EXPECT_EQ(Pmg().Players()[0][line], 0xC1);
    EXPECT_EQ(UndoCount() - before, 1);
    // The same bits again: nothing changes, no step.
    Drag(Qt::LeftButton, row, {52, 59});
    EXPECT_EQ(UndoCount() - before, 1);
    // The right button clears: 53 takes 0x40 out of 0xC1 and leaves 0x81. The bit of column 54 was
    // not set, so erasing it changes nothing, and the stroke is still one step.
    Drag(Qt::RightButton, row, {53, 54});
    EXPECT_EQ(Pmg().Players()[0][line], 0x81);
    EXPECT_EQ(UndoCount() - before, 2);
    // The picture under the player is untouched: the strokes went to the player, not the tools.
    EXPECT_EQ(CountPixels(0), Image().Width() * Image().Height());
}

TEST_F(MainFormPmgTest, PmgIconShowsTheWindowWithoutTakingTheFocusAndStaysPressed)
{
    TSpeedButton* icon = Form->UiShell().GetButton(TIconButtonId::ibPmgSettings);
    ASSERT_NE(icon, nullptr);
    // Kept to be compared after the click; the window must come up without activating itself, or
    // the keys that edit on the canvas would go to it.
    QWidget* focus = QApplication::focusWidget();
    QTest::mouseClick(icon, Qt::LeftButton);
    ASSERT_NE(PmgWindow(), nullptr);
    EXPECT_TRUE(icon->Down());
    EXPECT_EQ(QApplication::focusWidget(), focus);
    QTest::mouseClick(icon, Qt::LeftButton);
    EXPECT_EQ(PmgWindow(), nullptr);
    EXPECT_FALSE(icon->Down());

    // Docked from its title-bar button it still counts as shown.
    QTest::mouseClick(icon, Qt::LeftButton);
    // The dock button is painted on the title strip and is no widget of its own, so it is hit by a
    // click at the middle of its layout rectangle.
    TAppTextTitleButtonBinding* binding = FindTitleButtonBinding(PmgWindow());
    ASSERT_NE(binding, nullptr);
    const TRect dock = binding->Layout().Dock;
    QTest::mouseClick(binding->Strip(), Qt::LeftButton, {}, QPoint((dock.Left + dock.Right) / 2, (dock.Top + dock.Bottom) / 2));
    QMenu* menu = binding->DockMenu();
    ASSERT_NE(menu, nullptr);
    // The second entry is the one that docks the window, which the state checked below confirms.
    // The menu is then closed by hand, as triggering an action from code does not do it.
    menu->actions()[1]->trigger();
    menu->close();
    EXPECT_EQ(Form->WindowCoordinator().Docking().GetWindowState(TWorkWindowId::wwPmg).State,
              TDockWindowStateKind::dwsDocked);
    // Asked of the coordinator and not of PmgWindow(), which searches top-level windows only,
    // while a docked window lives inside another one.
    EXPECT_TRUE(Form->PmgCoordinator().WindowVisible());
    EXPECT_TRUE(icon->Down());
    // Showing, hiding and docking the window are no edits of the picture.
    EXPECT_EQ(UndoCount(), 0);
}

// In the system style too, the players' rows and the priority control have the face of the dark
// window they stand in, and an unticked box in them looks as the window's other unticked boxes.
TEST_F(MainFormPmgTest, TheObjectRowsAndThePriorityHaveTheWindowsFaceInTheSystemStyle)
{
    // Under another style the checks below could hold and say nothing about the system one, so the
    // test stops here.
    ASSERT_EQ(ActiveAppStyleName(), SystemStyleName);
    ClickButton(TIconButtonId::ibPmgSettings);
    QWidget* window = PmgWindow();
    ASSERT_NE(window, nullptr);
    auto* priority = window->findChild<TPmgPriorityControl*>("PmgPriorityControl");
    ASSERT_NE(priority, nullptr);
    // The most frequent colour stands for the face, and lightness runs from 0 to 255. The panels
    // may differ by up to 16: with a window at 45, a panel from 29 to 61 passes, but a light
    // system panel near 240 does not.
    const int face = test::DominantColour(*window).lightness();
    for (QWidget* panel : {static_cast<QWidget*>(window->findChild<TPmgObjectSettingsControl*>("PmgP0Settings")),
                           static_cast<QWidget*>(window->findChild<TPmgObjectSettingsControl*>("PmgP3Settings")),
                           static_cast<QWidget*>(priority)}) {
        ASSERT_NE(panel, nullptr);
        EXPECT_LE(std::abs(test::DominantColour(*panel).lightness() - face), 16) << panel->objectName().toStdString();
    }

    auto* locked = window->findChild<QCheckBox*>("PmgP0LockedCheck");
    ASSERT_NE(locked, nullptr);
    // Both boxes have to be unticked, as a tick mark would take part in the colours compared
    // below.
    ASSERT_FALSE(locked->isChecked());
    ASSERT_FALSE(priority->PlayerBlendCheck()->isChecked());
    // Only the indicator's rectangle is sampled, taken from the style itself; over the whole
    // control the face and the text would hide a difference in the box.
    const auto box = [](QCheckBox* ACheck) {
        QStyleOptionButton option;
        option.initFrom(ACheck);
        const QRect indicator = ACheck->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, ACheck);
        return test::DominantColour(*ACheck, indicator);
    };
    EXPECT_EQ(box(priority->PlayerBlendCheck()).name().toStdString(), box(locked).name().toStdString());
}

// Texts that change while the window is open (another language, an override) are shown whole: the
// controls placed by their texts' widths make room for the new ones.
TEST_F(MainFormPmgTest, LongerTextsWhileTheWindowIsOpenMoveWhatStandsBesideThem)
{
    ClickButton(TIconButtonId::ibPmgSettings);
    QWidget* window = PmgWindow();
    ASSERT_NE(window, nullptr);
    auto* priority = window->findChild<TPmgPriorityControl*>("PmgPriorityControl");
    ASSERT_NE(priority, nullptr);
    // The text lookup is shared by the whole program. The guard takes it back on every way out,
    // failed ASSERTs included, so that later tests do not get the longer texts.
    struct TLookupGuard {
        ~TLookupGuard() { SetAppTextLookup({}); }
    } guard;
    // Two texts get a longer ending, all others keep their default. Each of the two belongs to a
    // control that has another one to its right.
    SetAppTextLookup([](std::string_view AKey, std::string_view ADefault) {
        const std::string text(ADefault);
        return AKey == "pmg.resolution" || AKey == "pmg.priority.fifth_player" ? text + " (PAL)" : text;
    });
    NotifyAppTextsChanged();
    // Events posted by the change of texts are handled before anything is measured, or old
    // positions could be read.
    QApplication::processEvents();

    struct TCase {
        QWidget* Control;
        QWidget* Beside;
    };
    for (const TCase& c : {TCase{window->findChild<QLabel*>("PmgResolutionLabel"), window->findChild<QComboBox*>("PmgResolutionCombo")},
                           TCase{priority->FifthPlayerCheck(), priority->PlayerBlendCheck()}}) {
        ASSERT_NE(c.Control, nullptr);
        ASSERT_NE(c.Beside, nullptr);
        SCOPED_TRACE(c.Control->objectName().toStdString());
        // First it is made sure that the new text has arrived; with the old one the width checks
        // would pass without any room having been made.
        EXPECT_TRUE(c.Control->property("text").toString().endsWith(" (PAL)"));
        EXPECT_GE(c.Control->width(), c.Control->sizeHint().width());
        // QRect::right() is the last pixel column inside the control, so the neighbour may start
        // at the very next one but may not overlap.
        EXPECT_LT(c.Control->geometry().right(), c.Beside->geometry().left());
    }
}

TEST_F(MainFormPmgTest, APositionTypedInTheWindowIsOneStepAndSurvivesAScreenSwitch)
{
    Key(Qt::Key_1, Qt::AltModifier);
    QTest::mouseClick(Form->UiShell().GetButton(TIconButtonId::ibPmgSettings), Qt::LeftButton);
    ASSERT_NE(PmgWindow(), nullptr);
    auto* p0 = PmgWindow()->findChild<TPmgObjectSettingsControl*>("PmgP0Settings");
    ASSERT_NE(p0, nullptr);
    auto* hpos = p0->findChild<QLineEdit*>();
    ASSERT_NE(hpos, nullptr);
    const int steps = UndoCount();
    hpos->selectAll();
    // The value takes effect while typing, with no Return, and the three key presses still make
    // one undo step, not one for each digit.
    QTest::keyClicks(hpos, "100");
    EXPECT_EQ(Pmg().PlayerHPos()[0], 100);
    EXPECT_EQ(UndoCount() - steps, 1);
    EXPECT_TRUE(Form->Session().Modified());

    Form->Session().ActiveScreenContext().Project().AddScreen("Ekran 2", 160, 192);
    Form->ActivateScreen(2);
    // Each screen has players of its own, so the typed position must not show up on the new one.
    EXPECT_NE(Pmg().PlayerHPos()[0], 100);
    // The same edit is read before and after the switch: the window is refilled, not built again.
    EXPECT_EQ(hpos->text(), QString::number(Pmg().PlayerHPos()[0])) << "the window follows the screen";
    Form->ActivateScreen(1);
    EXPECT_EQ(Pmg().PlayerHPos()[0], 100);
    EXPECT_EQ(hpos->text(), "100");
    // Refilling sets the edit's text from code; if that were taken for typing, each switch would
    // add a step.
    EXPECT_EQ(UndoCount() - steps, 1) << "reloading the window is no edit";
}

// The window shows the document's players after every change of the whole document: a new
// picture, an opened project and undo, as it does after a switch of screens.
TEST_F(MainFormPmgTest, TheWindowFollowsTheDocumentAfterNewOpenAndUndo)
{
    test::TTestFolder folder;
    // The project is written before anything is changed, so its players are off and opening it
    // must undo what the loop switches on.
    const std::filesystem::path plain = folder.Path() / "plain.orv";
    {
        TEditorSession& session = Form->Session();
        TProjectFileSettings settings;
        settings.GraphicsMode = session.GraphicsMode();
        settings.ActiveScreenId = session.ActiveScreenContext().ActiveScreenId();
        const std::vector<std::uint8_t> bytes =
            BuildProjectFile({&session.Image(), &session.Mask(), &session.CharacterDocument(), &session.DliProgram(),
                              &session.PmgDocument(), &session.TileProject(), &session.ActiveScreenContext().Project()},
                             settings);
        // The stream is a temporary and is closed at the end of this statement, so the file is
        // complete before it is opened below.
        std::ofstream(plain, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
    }
    // Stands in for the file dialog: any request is accepted at once with the path of the plain
    // project.
    Form->SetFileDialogRunner([&](const TOrvFileDialogRequest&, TOrvFileDialogResult& AResult) {
        AResult.Accepted = true;
        AResult.FileNames = {plain.string()};
        return true;
    });
    // The changes are dropped without saving; the new picture's dialog keeps its defaults.
    TModalAnswer answer([](QWidget& AWindow) {
        // A QMessageBox is a QDialog as well, so it has to be tested for first; otherwise it would
        // just be accepted and the question about saving would not get its No.
        if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
            const QMessageBox::ButtonRole role =
                box->text().contains("zapisac") ? QMessageBox::NoRole : QMessageBox::YesRole;
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == role) button->click();
        } else if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) {
            dialog->accept();
        }
    });
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"new", [this] { Key(Qt::Key_F2); }},
        {"open", [this] { Key(Qt::Key_F3); }},
        {"undo",
         [this] {
             // Steps are undone until none is left. The limit of ten keeps the loop finite should
             // Ctrl+Z stop taking them away.
             for (int i = 0; i < 10 && UndoCount() > 0; ++i) Key(Qt::Key_Z, Qt::ControlModifier);
             ASSERT_EQ(UndoCount(), 0);
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // The icon toggles, so it is clicked only when the window is not shown; a click on an open
        // window would hide it.
        if (PmgWindow() == nullptr) QTest::mouseClick(Form->UiShell().GetButton(TIconButtonId::ibPmgSettings), Qt::LeftButton);
        QWidget* window = PmgWindow();
        ASSERT_NE(window, nullptr);
        auto* enabled = window->findChild<QCheckBox*>("PmgEnabledCheck");
        auto* canvasEdit = window->findChild<QCheckBox*>("PmgCanvasEditCheck");
        auto* hpos = window->findChild<TPmgObjectSettingsControl*>("PmgP0Settings")->findChild<QLineEdit*>();
        // Every round has to start with the players off, which the round before leaves so; the
        // clicks below then switch on and not off.
        ASSERT_FALSE(enabled->isChecked());
        QTest::mouseClick(enabled, Qt::LeftButton);
        QTest::mouseClick(canvasEdit, Qt::LeftButton);
        hpos->selectAll();
        QTest::keyClicks(hpos, "100");
        ASSERT_TRUE(Pmg().Enabled());
        ASSERT_TRUE(Pmg().CanvasEditEnabled());
        ASSERT_EQ(Pmg().PlayerHPos()[0], 100);
        // The position edit gives up the focus, since a line edit has its own undo on Ctrl+Z.
        Canvas()->setFocus();

        change();
        ASSERT_FALSE(Pmg().Enabled()) << "the document has no players on";
        // The window must be the same object as before, which also keeps the pointers to its
        // controls valid for the checks that follow.
        ASSERT_EQ(PmgWindow(), window);
        EXPECT_FALSE(enabled->isChecked());
        EXPECT_FALSE(canvasEdit->isChecked());
        EXPECT_EQ(hpos->text(), QString::number(Pmg().PlayerHPos()[0]));
        // The text matching the document is not enough: it must also have left the typed 100.
        EXPECT_NE(hpos->text(), "100");
    }
}

// With the move tool a player's outline whose position a path gives opens that path, not the
// one the paths window had before: the position is edited in its path.
TEST_F(MainFormPmgTest, APathGivenPositionClickedOnTheCanvasOpensItsPath)
{
    // This path belongs to another player and is added first, so it takes row 0 of the list and
    // the clicked player's path row 1. With one path only, opening the wrong one could not be
    // noticed.
    TDliAutomation& other = Form->Session().ActiveScreenContext().ActiveScreen()->DliAutomations().Add(
        TDliAutomationKind::dakPmgPath, "P/M 2");
    other.AddTrack(TDliAutomationTarget::ForPmg(TDliPmgRegister::dprHPOSP1)).AddPoint(20, 60);
    test::AddHposPath(*Form);
    Key(Qt::Key_1, Qt::AltModifier);
    ASSERT_TRUE(Pmg().Enabled() && Pmg().CanvasEditEnabled());
    Form->SelectTool(static_cast<int>(TDrawTool::dtMove));
    WaitForGuard();
    // Both are read after the paths are added and the object is chosen, so only the click can make
    // a difference.
    const int undo = UndoCount();
    const std::uint8_t position = Pmg().PlayerHPos()[0];

    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, test::DliPathPointOnCanvas(*Form, 100, 140));
    QWidget* window = Form->findChild<QWidget*>(QStringLiteral("DliPmgPathsWindow"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    auto* paths = window->findChild<QListWidget*>(QStringLiteral("DliPathList"));
    ASSERT_NE(paths, nullptr);
    // The second row must be current as well as selected: current alone could leave the highlight
    // on the path chosen before.
    ASSERT_EQ(paths->count(), 2);
    EXPECT_EQ(paths->currentRow(), 1);
    EXPECT_TRUE(paths->currentItem()->isSelected());
    EXPECT_EQ(UndoCount(), undo) << "opening the path changes nothing";
    EXPECT_EQ(Pmg().PlayerHPos()[0], position) << "nothing was dragged";
}

// Runs cut and paste on player 0 in four situations in turn: empty clipboard, locked player, cut,
// paste. The order matters, as the first needs a clipboard that no cut has filled yet.
TEST_F(MainFormPmgTest, EditingCommandsActOnTheActiveObjectAndRefusalsAreShown)
{
    Key(Qt::Key_1, Qt::AltModifier);
    Pmg().PlayerHPos()[0] = 100;
    const int line = LineOfRow(30);
    Pmg().Players()[0][line] = 0xF0;
    std::vector<std::string> shown;
    TModalAnswer answer([&shown](QWidget& AWindow) {
        // Only message boxes are recorded and closed; done(0) ends them without pressing a button.
        auto* box = qobject_cast<QMessageBox*>(&AWindow);
        if (box == nullptr) return;
        shown.push_back(box->text().toStdString());
        box->done(0);
    });
    // Ctrl+V with an empty PMG clipboard.
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(shown, std::vector<std::string>{"Schowek PMG jest pusty."});
    // A locked player keeps its bits under every command.
    Pmg().PlayerLocked()[0] = true;
    // The lock is tried with the command that would empty the line; 0xF0 must survive it.
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Pmg().Players()[0][line], 0xF0);
    // Without a selection cut and paste take the whole picture.
    Pmg().PlayerLocked()[0] = false;
    // The cut turns 0xF0 into 0x00 and the paste brings 0xF0 back to the same line, so the
    // position is kept along with the bits.
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Pmg().Players()[0][line], 0x00);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Pmg().Players()[0][line], 0xF0);
}

TEST_F(MainFormPmgTest, KeyboardDrawAndDeleteAtTheCursorGoToTheActivePlayer)
{
    Key(Qt::Key_1, Qt::AltModifier);
    Pmg().PlayerHPos()[0] = 100;
    Pmg().PlayerVisible()[0] = true;
    const int row = 60;
    const int line = LineOfRow(row);
    // A click on P0's first bit puts the keyboard cursor there.
    Drag(Qt::LeftButton, row, {52});
    ASSERT_EQ(Pmg().Players()[0][line], 0x80);
    const int before = UndoCount();
    // Right moves to column 53 and adds no undo step. Space sets that column's bit, 0x80 | 0x40 =
    // 0xC0; Delete takes it off again, back to 0x80. Both are one step each.
    Key(Qt::Key_Right);
    Key(Qt::Key_Space);
    EXPECT_EQ(Pmg().Players()[0][line], 0xC0);
    EXPECT_EQ(UndoCount() - before, 1);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Pmg().Players()[0][line], 0x80);
    EXPECT_EQ(UndoCount() - before, 2);
    EXPECT_EQ(CountPixels(0), Image().Width() * Image().Height()) << "the picture is not drawn on";
    // One undo takes back the delete alone, so the bit drawn by Space is there again.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Pmg().Players()[0][line], 0xC0);
}

TEST_F(MainFormPmgTest, ThePlayersKeyboardCursorIsScrolledIntoView)
{
    // Zoomed in far enough for the picture to be taller than the view; if it fitted, there would
    // be nothing to scroll.
    Form->ViewportCoordinator().SetZoomByIndex(7, true);
    Key(Qt::Key_1, Qt::AltModifier);
    Pmg().PlayerHPos()[0] = 100;
    Pmg().PlayerVisible()[0] = true;
    // The click near the top gives the cursor its starting point, and the scroll bar is read after
    // it, so only the keys can move the bar.
    Drag(Qt::LeftButton, 4, {52});
    QScrollBar* bar = Form->UiControls().ScrollBox->verticalScrollBar();
    const int start = bar->value();
    for (int i = 0; i < 120; ++i) Key(Qt::Key_Down);
    EXPECT_GT(bar->value(), start);

    // A bar that moved does not yet prove that the cursor can be seen, so its rectangle is checked
    // against the view as well.
    const TPoint cursor = Form->MainCanvas().KeyboardCursor();
    TRect rect;
    ASSERT_TRUE(Form->PmgCoordinator().CursorScreenRect(cursor, cursor, true, rect));
    QWidget* view = Form->UiControls().ScrollBox->viewport();
    // TRect's Right and Bottom lie one past the last pixel, while a QRect made from two points
    // includes both, hence the - 1: Left 10 and Right 20 cover pixels 10 to 19. Both corners are
    // mapped to the viewport, whose rect() is the part that can be seen.
    const QRect shown(Canvas()->mapTo(view, QPoint(rect.Left, rect.Top)), Canvas()->mapTo(view, QPoint(rect.Right - 1, rect.Bottom - 1)));
    EXPECT_TRUE(view->rect().contains(shown)) << shown.y() << " in " << view->height();
}

TEST_F(MainFormPmgTest, APaintedPlayerSurvivesSaveAndOpenAndReachesTheExecutable)
{
    namespace fs = std::filesystem;
    test::TTestFolder folder;
    const fs::path file = folder / "pmg.orv";
    // One runner serves both the save and the open, so both use the same file; the project format
    // is given as filter and as format.
    Form->SetFileDialogRunner([&file](const TOrvFileDialogRequest&, TOrvFileDialogResult& AResult) {
        AResult.Accepted = true;
        AResult.FileNames = {file.string()};
        AResult.SelectedFilterId = AResult.SelectedFormatId = TOrvFileFormatId::offProject;
        return true;
    });
    // The columns and the row used below are worked out for a picture of this size.
    ASSERT_EQ(Image().Width(), 160);
    ASSERT_EQ(Image().Height(), 192);
    Key(Qt::Key_1, Qt::AltModifier);
    ASSERT_TRUE(Pmg().Enabled() && Pmg().CanvasEditEnabled());
    Pmg().PlayerColors()[0] = 0x46;
    Pmg().PlayerHPos()[0] = 100;
    Pmg().PlayerVisible()[0] = true;
    const int row = 60;
    const int line = LineOfRow(row);
    // Columns 52, 53, 54 and 59 are 0x80, 0x40, 0x20 and 0x01, together 0xE1.
    Drag(Qt::LeftButton, row, {52, 53, 54, 59});
    ASSERT_EQ(Pmg().Players()[0][line], 0xE1);
    // A copy, not a reference: the document's own bytes are wiped below and the copy is what the
    // opened project is compared with.
    const auto painted = Pmg().Players()[0];

    Form->DocumentWorkflow().ExecuteSave();
    ASSERT_TRUE(fs::exists(file));
    // Bits, colour and position are wiped after saving, so the values found after opening can only
    // come from the file.
    Pmg().Players()[0].fill(0);
    Pmg().PlayerColors()[0] = 0;
    Pmg().PlayerHPos()[0] = 0;
    // The wiping is not to count as unsaved work, or opening could stop to ask about it.
    Form->Session().SetModified(false);
    Form->DocumentWorkflow().ExecuteOpen();
    EXPECT_EQ(Pmg().Players()[0], painted);
    EXPECT_EQ(Pmg().PlayerColors()[0], 0x46);
    EXPECT_EQ(Pmg().PlayerHPos()[0], 100);

    const TXexSegments segments = BuildXexProgramSegments(test::ShownXexInputs(*Form));
    // The player's memory starts at its offset from the base page, and a page has 256 bytes: base
    // page 0x80 with offset 0x200 would give 0x8200. The painted line is then counted from there.
    const std::uint16_t p0 = static_cast<std::uint16_t>(Pmg().BasePage() * 256 + Pmg().PlayerMemoryOffset(0));
    EXPECT_EQ(test::XexByteAt(segments, static_cast<std::uint16_t>(p0 + line)), 0xE1);
    // The next line must be empty, so the byte is on its own line and not spread over two.
    EXPECT_EQ(test::XexByteAt(segments, static_cast<std::uint16_t>(p0 + line + 1)), 0x00);
    // 0xD000 is the hardware address of HPOSP0; the program has to store the position 100 there.
    EXPECT_TRUE(test::StoresImmediate(segments, 0xD000, 100)) << "HPOSP0";
}

// Player 0's byte on each scan line of the picture, from its top; a row of a proportional
// picture spans as many scan lines as its pixels are wide.
std::vector<int> PlayerByScanLine(TMainForm& AForm)
{
    const TEditorSession& session = AForm.Session();
    const TPmgDocument& pmg = session.PmgDocument();
    const int aspect = GetAtariGraphicsModeInfo(session.GraphicsMode()).PixelAspectX;
    // With a pixel aspect of 2 a proportional row is two scan lines high, so 140 rows give 280
    // entries. Pictures that are not proportional count one line a row, and max() keeps an aspect
    // below 1 from dropping rows.
    const int linesPerRow = session.ProportionalPixels() ? std::max(aspect, 1) : 1;
    std::vector<int> bytes;
    for (int row = 0; row < session.Image().Height(); ++row) {
        int line = -1;
        // Rows with no native line, and scan lines past the end of the players' memory, are
        // entered as -1. The list thus always has an entry for each scan line and two lists can be
        // compared by position. Adding k to the line supposes single-line players, where one
        // memory line is one scan line.
        const bool shown =
            AForm.PmgCoordinator().ScreenPixelYToNativeLine(row + session.ScreenGeometry().OverscanTop, line);
        for (int k = 0; k < linesPerRow; ++k)
            bytes.push_back(shown && line + k < pmg.ActiveLineCount() ? pmg.Players()[0][line + k] : -1);
    }
    return bytes;
}

// A proportional picture of wide pixels taller than 128 rows has more scan lines than single-line
// players have memory lines below the default top; players near its bottom stay on their scan
// lines when the canvas grows or the mode changes the rows' height.
TEST_F(MainFormPmgTest, PlayersKeepTheirScanLinesWhenAProportionalPictureChangesHeightOrMode)
{
    // The answer lives only as long as the lambda runs, so it plays just the size dialog that F5
    // opens.
    const auto resize = [this](int AHeight) {
        TModalAnswer answer([AHeight](QWidget& AWindow) {
            AWindow.findChild<TDimensionSpinEdit*>("CanvasHeightEdit")->SetValuePixels(AHeight);
            AWindow.findChild<QPushButton*>("CanvasSizeOkButton")->click();
        });
        Key(Qt::Key_F5);
    };
    const auto mode = [this](TAtariGraphicsMode AMode) {
        TModalAnswer answer([AMode](QWidget& AWindow) {
            // The mode's number is part of its button's name, so the enum value picks the button.
            const QString button = QStringLiteral("GraphicsMode%1Button").arg(static_cast<int>(AMode));
            QTest::mouseClick(AWindow.findChild<QAbstractButton*>(button), Qt::LeftButton);
            QTest::mouseClick(AWindow.findChild<QAbstractButton*>("GraphicsModeApplyButton"), Qt::LeftButton);
        });
        QTest::mouseClick(Form->UiShell().GetButton(TIconButtonId::ibGraphicsMode), Qt::RightButton);
    };
    // Rows follow from the 280 scan lines: at four lines a row they become 70, at one line a row
    // 280. The taller canvas keeps two lines a row and grows to 150 rows, that is 300 scan lines.
    const struct {
        const char* Name;
        std::function<void()> Change;
        int Rows;
    } cases[] = {
        {"a taller canvas", [&] { resize(150); }, 150},
        {"four scan lines a row", [&] { mode(TAtariGraphicsMode::agmGtiaSixteenShades); }, 70},
        {"one scan line a row", [&] { mode(TAtariGraphicsMode::agmMonoHires); }, 280},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TNewImageOptions options;
        options.Height = 140;
        options.ProportionalPixels = true;
        Form->NewDocument(options);
        QTest::mouseClick(Form->UiShell().GetButton(TIconButtonId::ibPmgSettings), Qt::LeftButton);
        ASSERT_NE(PmgWindow(), nullptr);
        // The window is opened only for this choice and closed again, so that the icon's next
        // click, in the next case, opens it. The second entry is single-line, as the ASSERT below
        // makes sure.
        PmgWindow()->findChild<QComboBox*>("PmgResolutionCombo")->setCurrentIndex(1);
        QTest::mouseClick(Form->UiShell().GetButton(TIconButtonId::ibPmgSettings), Qt::LeftButton);
        ASSERT_EQ(Pmg().Resolution(), TPmgResolution::pmrSingleLine);
        // Rows 100..123 are scan lines 200..247, each with a byte of its own.
        for (int row = 100; row < 124; ++row) {
            const int line = LineOfRow(row);
            // Rows 100 to 123 are below 128, so bit 7 is free to mark the second scan line: row
            // 100 writes 0x64 and 0xE4. A shift by even one scan line therefore shows.
            Pmg().Players()[0][line] = static_cast<std::uint8_t>(row);
            Pmg().Players()[0][line + 1] = static_cast<std::uint8_t>(row | 0x80);
        }
        const std::vector<int> before = PlayerByScanLine(*Form);
        ASSERT_EQ(before.size(), 280u);
        ASSERT_EQ(before[247], 123 | 0x80);
        WaitForGuard();

        c.Change();
        ASSERT_EQ(Image().Height(), c.Rows);
        const std::vector<int> after = PlayerByScanLine(*Form);
        ASSERT_GE(after.size(), before.size());
        // Only the first 280 scan lines are compared: the taller canvas adds 20 at the bottom,
        // which have nothing to be compared with.
        EXPECT_EQ(std::vector<int>(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(before.size())), before);
    }
}

// Every way the main window makes a proportional picture of wide pixels 140 rows high (280 scan
// lines) gives its players the offset of a screen taller than 192 scan lines: the picture starts at
// double line 4 (scan line 8), so row 115, scan lines 230 and 231, is memory line 119. Counted in
// rows the picture would start at line 16 and row 115 would lie past the players' memory.
TEST_F(MainFormPmgTest, APlayerNearTheBottomOfANewProportionalPictureLandsOnItsScanLine)
{
    const auto option = [this](TShortcutAction AAction) {
        Form->CommandCoordinator().ExecuteAction(AAction, TMainCommandSender::Owner(), false);
    };
    // The screen dialog, for a new screen or the properties of this one: 140 rows, proportional.
    const auto screenDialog = [](QWidget& AWindow) {
        // A failed ASSERT in here leaves only the handler and not the test; the checks of height
        // and mode after the dialog then stop the case.
        ASSERT_EQ(AWindow.objectName(), "NewScreenDialog");
        auto* height = AWindow.findChild<QLineEdit*>("HeightEdit");
        height->selectAll();
        QTest::keyClicks(height, "140");
        AWindow.findChild<QCheckBox*>("ProportionalCheck")->setChecked(true);
        QTest::mouseClick(AWindow.findChild<QPushButton*>("OkButton"), Qt::LeftButton);
    };
    // Duplicating asks for a name only, so the picture to be copied must already have 140 rows and
    // proportional pixels.
    const auto proportionalPicture = [this] {
        TNewImageOptions options;
        options.Height = 140;
        options.ProportionalPixels = true;
        Form->NewDocument(options);
    };
    const struct {
        const char* Name;
        std::function<void()> Prepare;
        std::function<void(QWidget&)> Answer;
        std::function<void()> Make;
        // Says whether the active screen's id has to change: a new screen and a duplicate open
        // another one, while a new picture and the properties stay with the same id.
        bool OpensAnotherScreen;
    } cases[] = {
        {"new picture", [] {},
         [](QWidget& AWindow) {
             AWindow.findChild<QCheckBox*>("ProportionalCheck")->setChecked(true);
             AWindow.findChild<TDimensionSpinEdit*>("HeightEdit")->SetValuePixels(140);
             QTest::mouseClick(AWindow.findChild<QPushButton*>("OkButton"), Qt::LeftButton);
         },
         [this] { QTest::mouseClick(Form->UiShell().GetButton(TIconButtonId::ibNew), Qt::LeftButton); }, false},
        {"new screen", [] {}, screenDialog, [&] { option(TShortcutAction::saOptionScreenNew); }, true},
        {"screen properties", [] {}, screenDialog, [&] { option(TShortcutAction::saOptionScreenProperties); },
         false},
        {"duplicate", proportionalPicture,
         [](QWidget& AWindow) {
             ASSERT_EQ(AWindow.objectName(), "ScreenNameQuery");
             qobject_cast<QDialog*>(&AWindow)->accept();
         },
         [&] { option(TShortcutAction::saOptionScreenDuplicate); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Form->NewDocument(TNewImageOptions{});
        // With no unsaved changes the new picture's dialog comes up directly; its answer looks for
        // that dialog's fields and would not find them in a question about saving.
        Form->Session().SetModified(false);
        c.Prepare();
        // Read after Prepare, so that a document made there does not count as the switch.
        const std::uint32_t before = Form->Session().ActiveScreenContext().ActiveScreenId();
        {
            TModalAnswer answer(c.Answer);
            c.Make();
        }
        // The comparison is expected to equal the case's flag, which checks both directions: a
        // switch that is missing and one that should not be there.
        EXPECT_EQ(Form->Session().ActiveScreenContext().ActiveScreenId() != before, c.OpensAnotherScreen);
        ASSERT_EQ(Image().Height(), 140);
        ASSERT_TRUE(Form->Session().ProportionalPixels());
        ASSERT_EQ(Form->Session().GraphicsMode(), TAtariGraphicsMode::agmFourColorWide);

        Key(Qt::Key_1, Qt::AltModifier);
        Pmg().PlayerHPos()[0] = 100;
        Pmg().PlayerVisible()[0] = true;
        WaitForGuard();
        // HPOS 100 at normal width: P0's bits are the image columns 52..59.
        Drag(Qt::LeftButton, 115, {52, 53});
        std::vector<int> lines;
        for (int line = 0; line < Pmg().ActiveLineCount(); ++line)
            if (Pmg().Players()[0][line] != 0) lines.push_back(line);
        EXPECT_EQ(lines, std::vector<int>{119});
        EXPECT_EQ(Pmg().Players()[0][119], 0xC0);
    }
}

TEST_F(MainFormPmgTest, GtiaIconEditsTheNineRegistersAsOneStepAndCancelKeepsThem)
{
    TSpeedButton* icon = Form->UiShell().GetButton(TIconButtonId::ibGtiaRegisters);
    ASSERT_NE(icon, nullptr);
    // Two sets are kept: the session's own registers, which cancelling and undo must give back,
    // and those the dialog starts from. They need not be equal.
    const TAtariColorRegisters original = Form->Session().ColorRegisters();
    // The dialog shows the registers as the views draw them, player colours included.
    const TAtariColorRegisters shown = Form->QueryBaseColorRegisters();
    // The colour to pick must differ from the present COLPF1, or OK would change nothing there;
    // 0x36 steps in when 0x94 is already set.
    const std::uint8_t picked = shown[TAtariColorRegister::acrCOLPF1] == 0x94 ? 0x36 : 0x94;
    // Picks a new COLPF1 in the dialog, then leaves it with the named button.
    auto answerWith = [picked](const char* AButton) {
        return std::make_unique<TModalAnswer>([picked, AButton](QWidget& AWindow) {
            if (auto* picker = qobject_cast<TPalettePickerForm*>(&AWindow)) {
                // The palette grid is 16 colours wide, the low digit being the column and the high
                // one the row: 0x94 is column 4 in row 9, 0x36 is column 6 in row 3.
                QTest::mouseClick(picker->Grid(), Qt::LeftButton, {},
                                  picker->Grid()->CellRect(picked % 16, picked / 16).center());
                picker->OkButton()->click();
                return;
            }
            ASSERT_EQ(AWindow.windowTitle(), "Rejestry GTIA");
            // The buttons are numbered from 0 in register order: four players, then COLPF0, which
            // makes COLPF1 number 5. The click opens the palette picker, which comes back to this
            // same handler.
            AWindow.findChild<QPushButton*>("RegisterPickButton5")->click();
            AWindow.findChild<QPushButton*>(AButton)->click();
        });
    };
    const int before = UndoCount();
    {
        const auto answer = answerWith("GtiaCancelButton");
        QTest::mouseClick(icon, Qt::LeftButton);
    }
    // The colour was picked before Cancel was pressed, so this proves that the dialog works on its
    // own copy until OK.
    EXPECT_EQ(Form->Session().ColorRegisters(), original);
    EXPECT_EQ(UndoCount(), before);
    EXPECT_FALSE(Form->Session().Modified());

    {
        const auto answer = answerWith("GtiaOkButton");
        QTest::mouseClick(icon, Qt::LeftButton);
    }
    // OK stores all the registers as the dialog showed them, not just the changed one, so the
    // expected set is built from shown and not from original.
    TAtariColorRegisters expected = shown;
    expected[TAtariColorRegister::acrCOLPF1] = picked;
    ASSERT_NE(expected, original);
    EXPECT_EQ(Form->Session().ColorRegisters(), expected);
    EXPECT_EQ(UndoCount(), before + 1);
    EXPECT_TRUE(Form->Session().Modified());
    Key(Qt::Key_Z, Qt::ControlModifier);
    // One undo must bring back the whole original set, as all the registers were stored in a
    // single step.
    EXPECT_EQ(Form->Session().ColorRegisters(), original);
}

} // namespace
} // namespace orvik::main_form_pmg_tests
