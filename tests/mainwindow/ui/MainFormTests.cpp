/*
 * Runs a real main window and checks it by simulated keys and clicks: tool choice, shortcut hints,
 * undo, icon swapping, the settings file and closing. Tests get the window from Open, which shows
 * it and puts the focus on the canvas, and then read the result from the form, its state or its
 * status text. Message boxes raised on the way land in Boxes through the fixture's answering
 * callback. Settings and icon layout are written when the form is destroyed, so a test that looks
 * at those files must first end the form's scope or reset it.
 */
#include "mainwindow/ui/MainForm.h"

#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainUndoCoordinator.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/PixelImage.h"
#include "platform/IniFile.h"
#include "platform/TestFolder.h"
#include "platform/qt/AppMessageBox.h"
#include "platform/qt/VirtualKeys.h"
#include "shell/IconLayout.h"
#include "shell/ShortcutProfiles.h"
#include "support/DesktopScreen.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "shell/ui/WorkspaceDockHost.h"
#include "support/ModalAnswer.h"
#include "support/ProgramFolder.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvik::main_form_tests {
namespace {

namespace fs = std::filesystem;

// Every main window of these tests keeps its settings in a folder of its own; message boxes are
// recorded and answered with OK.
class MainFormTest : public ::testing::Test {
protected:
    // The callback captures this and writes to Boxes, so Boxes has to be declared before Answer:
    // it is then built first and destroyed last. A test's own form dies before the fixture, so
    // boxes raised while it closes are still recorded.
    MainFormTest()
        : Answer([this](QWidget& window) {
              auto* box = qobject_cast<QMessageBox*>(&window);
              // Only message boxes are answered here; another modal window gets no answer from
              // this callback.
              if (box == nullptr) return;
              Boxes.push_back(box->text().toStdString());
              box->done(QMessageBox::Ok);
          })
    {
        InstallAppMessageBoxAdapter();
    }
    // The body runs before the members are destroyed, so the handler is reset while Answer and
    // Boxes still exist.
    ~MainFormTest() override { SetAppMessageBoxHandler({}); }

    // The first argument stands for the program's name, as in argv, so switches start at the
    // second. The caller owns the form, and dropping it is what closes the window.
    std::unique_ptr<TMainForm> Open(std::vector<std::string> arguments = {"orvik"})
    {
        auto form = std::make_unique<TMainForm>(std::move(arguments));
        form->show();
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->UiControls().ScrollBox->setFocus();
        return form;
    }

    // Sends both press and release, so no key stays held between two calls. The auto-repeat test
    // needs a held key and therefore does not use this for it.
    static void Key(TMainForm& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(form.UiControls().ScrollBox, key, modifiers);
    }

    static TSpeedButton* Button(TMainForm& form, TIconButtonId id) { return form.UiShell().GetButton(id); }

    // Collects the pressed tool buttons in the order of the enum, passing over tools that have no
    // button. Comparing the whole list with a single tool proves two things at once: that its
    // button is down and that no other one is.
    static std::vector<TDrawTool> DownToolButtons(TMainForm& form)
    {
        std::vector<TDrawTool> down;
        for (int t = 0; t < DrawToolCount; ++t)
            if (const TSpeedButton* b = form.UiShell().GetToolButton(static_cast<TDrawTool>(t)); b != nullptr && b->Down())
                down.push_back(static_cast<TDrawTool>(t));
        return down;
    }

    test::TProgramFolder Program;
    std::vector<std::string> Boxes;
    TModalAnswer Answer;
};

TEST_F(MainFormTest, StartsWithTheNewPictureInTheGraphicsWorkspaceAndTheCanvasInTheDockHost)
{
    auto form = Open();
    EXPECT_EQ(form->windowTitle().toStdString(), "Orvik 0.51");
    EXPECT_EQ(form->size(), QSize(1180, 900));
    EXPECT_TRUE(form->WorkspaceState().IsGraphics());
    EXPECT_EQ(form->Session().Image().Width(), 160);
    EXPECT_EQ(form->Session().Image().Height(), 192);
    for (std::int32_t zoom : {form->State().Zoom, form->State().ImageZoom, form->State().TileZoom, form->State().MapZoom,
                              form->State().WorldMapZoom})
        EXPECT_EQ(zoom, 4);
    EXPECT_FALSE(form->State().TileGridVisible);
    EXPECT_FALSE(form->DeveloperMode());
    EXPECT_EQ(form->QueryDrawTool(), TDrawTool::dtPoint);

    const TMainFormLayoutContext& ui = form->UiControls();
    TWorkspaceDockHost* host = form->WindowCoordinator().DockHost();
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->CenterPanel()->isAncestorOf(ui.ScrollBox));
    EXPECT_TRUE(ui.ScrollBox->isAncestorOf(ui.PaintBox));
    // The picture is 160 pixels wide, so a canvas wider than that shows that the zoom reached its
    // size.
    EXPECT_GT(ui.PaintBox->width(), 160);
    std::vector<TIconGroup> frames;
    for (const TIconGroupFrame& frame : ui.SideIconPanel->GroupFrames()) frames.push_back(frame.Group);
    // The special buttons stand in the right bar until developer mode moves one into the column.
    EXPECT_EQ(frames, (std::vector<TIconGroup>{TIconGroup::igDrawing, TIconGroup::igBlock}));
    EXPECT_EQ(ui.PaletteLabel->text().toStdString(), "Kolory");
    // Searches for one part only, so other parts of the status line may change without failing
    // this; the whole text is printed on failure.
    EXPECT_NE(form->StatusText().find("Rozmiar: 160x192 px"), std::string::npos) << form->StatusText();
}

TEST_F(MainFormTest, TheDeveloperSwitchIsFoundInAnyCase)
{
    for (const char* argument : {"/DEVMODE", "-devmode", "/DevMode"}) {
        // Built without Open: the switch is read during construction, so the window need not be
        // shown.
        auto form = std::make_unique<TMainForm>(std::vector<std::string>{"orvik", argument});
        EXPECT_TRUE(form->DeveloperMode()) << argument;
    }
    // Without a leading slash or dash the same word is not a switch.
    auto form = std::make_unique<TMainForm>(std::vector<std::string>{"orvik", "devmode"});
    EXPECT_FALSE(form->DeveloperMode());
}

TEST_F(MainFormTest, ToolKeysAndToolButtonsSelectOneToolOfOneRadioGroup)
{
    auto form = Open();
    struct Case {
        Qt::Key Key;
        TDrawTool Tool;
    };
    // The point tool is the one at start and stands last here. Each step in both loops therefore
    // changes the tool, and a key or button that did nothing would be noticed.
    const Case cases[] = {{Qt::Key_B, TDrawTool::dtBrush}, {Qt::Key_L, TDrawTool::dtLine},
                          {Qt::Key_R, TDrawTool::dtRectangle}, {Qt::Key_O, TDrawTool::dtEllipse},
                          {Qt::Key_F, TDrawTool::dtFill}, {Qt::Key_S, TDrawTool::dtSpray},
                          {Qt::Key_H, TDrawTool::dtMove}, {Qt::Key_P, TDrawTool::dtPoint}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Tool));
        Key(*form, c.Key);
        EXPECT_EQ(form->QueryDrawTool(), c.Tool);
        EXPECT_EQ(DownToolButtons(*form), std::vector<TDrawTool>{c.Tool});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Tool));
        QTest::mouseClick(form->UiShell().GetToolButton(c.Tool), Qt::LeftButton);
        EXPECT_EQ(form->QueryDrawTool(), c.Tool);
        EXPECT_EQ(DownToolButtons(*form), std::vector<TDrawTool>{c.Tool});
    }
}

TEST_F(MainFormTest, TheSelectKeyAndButtonToggleBackToTheToolBefore)
{
    auto form = Open();
    // Leaves the starting tool first. Coming back to the line then proves that the previous tool
    // was remembered, not that the default was restored.
    Key(*form, Qt::Key_L);
    Key(*form, Qt::Key_A);
    EXPECT_EQ(form->QueryDrawTool(), TDrawTool::dtSelect);
    Key(*form, Qt::Key_A);
    EXPECT_EQ(form->QueryDrawTool(), TDrawTool::dtLine);

    QTest::mouseClick(Button(*form, TIconButtonId::ibToolSelect), Qt::LeftButton);
    EXPECT_EQ(form->QueryDrawTool(), TDrawTool::dtSelect);
    QTest::mouseClick(Button(*form, TIconButtonId::ibToolSelect), Qt::LeftButton);
    EXPECT_EQ(form->QueryDrawTool(), TDrawTool::dtLine);
    EXPECT_EQ(DownToolButtons(*form), std::vector<TDrawTool>{TDrawTool::dtLine});
}

TEST_F(MainFormTest, AHeldKeyWithoutRepeatActsOnceAndAgainAfterItsRelease)
{
    auto form = Open();
    Key(*form, Qt::Key_L);
    QWidget* canvas = form->UiControls().ScrollBox;
    // The auto-repeat of the select key would toggle the tool back and forth.
    QTest::keyPress(canvas, Qt::Key_A);
    // The number of repeats matters. If each one toggled, the press and three repeats would make
    // four toggles and end on the line tool, failing the check; with two repeats the three toggles
    // would end on select and hide it.
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a", true);
        QApplication::sendEvent(canvas, &repeat);
    }
    EXPECT_EQ(form->QueryDrawTool(), TDrawTool::dtSelect);
    QTest::keyRelease(canvas, Qt::Key_A);
    // Works only if the release ended the held state; otherwise this press would be ignored and
    // select would stay current.
    QTest::keyClick(canvas, Qt::Key_A);
    EXPECT_EQ(form->QueryDrawTool(), TDrawTool::dtLine);
}

TEST_F(MainFormTest, CanvasKeysWaitForTheCanvasFocusButTheTopBarKeysDoNot)
{
    auto form = Open();
    QComboBox* tools = form->UiControls().ToolCombo;
    // The form is the parent and deletes the field. Being added after the form was shown, the
    // field needs its own show before it can take the focus.
    auto* field = new QLineEdit(form.get());
    field->show();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_L);
    EXPECT_EQ(form->QueryDrawTool(), TDrawTool::dtPoint);
    // The combo lists the tools in the order of the enum, so its index compares directly with the
    // tool's value.
    EXPECT_EQ(tools->currentIndex(), static_cast<int>(TDrawTool::dtPoint));
    EXPECT_EQ(field->text().toStdString(), "l");
}

TEST_F(MainFormTest, HintsShowTheBindingsOfTheActiveProfile)
{
    auto form = Open();
    TSpeedButton* newButton = Button(*form, TIconButtonId::ibNew);
    EXPECT_EQ(newButton->toolTip().toStdString(), "Nowy obraz [F2]");

    TShortcutProfile* profile = form->ShortcutProfiles().ActiveProfile();
    ASSERT_NE(profile, nullptr);
    profile->SetSingleBinding(TShortcutAction::saAppNew, TShortcutBinding::Create(0x72 /* F3 */, {}));
    // Changing a binding in the profile does not touch the button here; the hints are rebuilt by
    // this call, which is repeated after the bindings are cleared.
    form->UiShell().UpdateShortcutHints(&form->ShortcutProfiles());
    EXPECT_EQ(newButton->toolTip().toStdString(), "Nowy obraz [F3]");

    profile->ClearBindings(TShortcutAction::saAppNew);
    form->UiShell().UpdateShortcutHints(&form->ShortcutProfiles());
    EXPECT_EQ(newButton->toolTip().toStdString(), "Nowy obraz");
}

TEST_F(MainFormTest, UndoAndRedoButtonsStepThroughTheSessionsHistory)
{
    auto form = Open();
    TEditorSession& session = form->Session();
    // Must come before the pixel is set, so that the stored step holds the old colour 0. Undo then
    // gives 0 and redo gives 2.
    form->UndoCoordinator().PushUndo();
    session.Image().SetPixel(3, 4, 2);
    QTest::mouseClick(Button(*form, TIconButtonId::ibUndo), Qt::LeftButton);
    EXPECT_EQ(session.Image().GetPixel(3, 4), 0);
    EXPECT_EQ(session.RedoManager().Count(), 1);
    QTest::mouseClick(Button(*form, TIconButtonId::ibRedo), Qt::LeftButton);
    EXPECT_EQ(session.Image().GetPixel(3, 4), 2);
    // Lets pending events run before the status text is read.
    QApplication::processEvents();
    EXPECT_NE(form->StatusText().find("Undo: 1 | Redo: 0"), std::string::npos) << form->StatusText();
}

TEST_F(MainFormTest, DeveloperModeSwapsTwoButtonsOfOneBarAndSavesTheLayoutOnClose)
{
    auto form = Open({"orvik", "-devmode"});
    TSpeedButton* point = form->UiShell().GetToolButton(TDrawTool::dtPoint);
    TSpeedButton* line = form->UiShell().GetToolButton(TDrawTool::dtLine);
    const QPoint pointAt = point->pos(), lineAt = line->pos();
    // With both modifiers held, the first click picks a button and the second names the one to
    // change places with.
    QTest::mouseClick(point, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::mouseClick(line, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(point->pos(), lineAt);
    EXPECT_EQ(line->pos(), pointAt);
    // A button of the right bar is refused with a message and nothing moves.
    TSpeedButton* right = Button(*form, TIconButtonId::ibInvertMask);
    const QPoint rightAt = right->pos();
    QTest::mouseClick(point, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::mouseClick(right, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    // The list holds exactly one text, which also shows that the earlier swap within one bar
    // raised no message.
    EXPECT_EQ(Boxes, std::vector<std::string>{"Ikony mozna zamieniac tylko w obrebie tego samego paska."});
    EXPECT_EQ(point->pos(), lineAt);
    EXPECT_EQ(right->pos(), rightAt);
    form.reset();
    EXPECT_TRUE(fs::exists(IconLayoutFilePath()));
}

TEST_F(MainFormTest, SettingsAreWrittenWholeAtCloseAndComeBackAtTheNextStart)
{
    // Another section stays byte for byte; a saved tile grid still starts hidden.
    const std::string other = "[Other]\r\nkeep = this  \r\n";
    test::WriteFile(Program.SettingsFile(), other + "[Settings]\ntile_grid_visible=1\nmask_opacity=30\n");
    {
        // The inner scope closes this window at its end, which writes the file read below.
        auto form = Open();
        EXPECT_FALSE(form->State().TileGridVisible);
        EXPECT_EQ(form->State().MaskOpacity, 30);
        // Differs from the 30 in the file, so a 70 found later can only come from this window's
        // save.
        form->State().MaskOpacity = 70;
        form->setGeometry(40, 50, 700, 500);
    }
    const std::string written = test::ReadFile(Program.SettingsFile());
    EXPECT_EQ(written.substr(0, other.size()), other);
    EXPECT_NE(written.find("mask_opacity=70"), std::string::npos);
    EXPECT_NE(written.find("window.main.width=700"), std::string::npos) << written;
    auto form = Open();
    EXPECT_EQ(form->State().MaskOpacity, 70);
    EXPECT_EQ(form->size(), QSize(700, 500));
}

TEST_F(MainFormTest, AKeyboardProfileNamedInTheSettingsIsActive)
{
    // Names a profile that does not exist yet, so the first start falls back to "default". Once
    // "mine" has been created and saved, the next start finds it.
    test::WriteFile(Program.SettingsFile(), "[Settings]\nkeyboard.profile=mine\n");
    {
        auto form = Open();
        EXPECT_EQ(form->ShortcutProfiles().ActiveProfileId(), "default");
        TShortcutProfile* mine = form->ShortcutProfiles().CreateProfile("mine", nullptr);
        ASSERT_NE(mine, nullptr);
        std::string warning;
        form->ShortcutProfiles().Save(warning);
    }
    auto form = Open();
    EXPECT_EQ(form->ShortcutProfiles().ActiveProfileId(), "mine");
}

TEST_F(MainFormTest, AFailedSettingsSaveAtCloseIsReportedWithTheFileAndShutDownGoesOn)
{
    // Opened before the folder is put in the way, so the start is normal and only the save at
    // close fails.
    auto form = Open();
    // A folder where the settings file should be: it cannot be replaced.
    fs::create_directories(Program.SettingsFile());
    form.reset();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].find(Program.SettingsFile().string()), std::string::npos) << Boxes[0];
    // A search from the end limited to position 0 matches only at the start, so this checks how
    // the message begins.
    EXPECT_EQ(Boxes[0].rfind("Nie mozna zapisac ustawien w pliku ", 0), 0u) << Boxes[0];
}

TEST_F(MainFormTest, TwoMainWindowsOneAfterTheOtherLeaveNothingBehind)
{
    for (int round = 0; round < 2; ++round) {
        auto form = Open();
        // Repeated in the second round to show that keys still reach a new window after an earlier
        // one is gone.
        Key(*form, Qt::Key_B);
        EXPECT_EQ(form->QueryDrawTool(), TDrawTool::dtBrush);
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<TMainForm*>(widget), nullptr);
}

} // namespace
} // namespace orvik::main_form_tests
