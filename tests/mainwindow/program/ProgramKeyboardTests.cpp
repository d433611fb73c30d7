// The keyboard follows the person: the global keys answer in every work window, floating or
// docked, and in the Character Studio, while a field keeps what is typed into it; the text tool's
// buttons hand the keys back to the canvas, and so does a work window that goes away; a box or a
// dialog gives them back to the window it came from; and a window the program brings back by
// itself does not take them. Keys go where Qt would deliver them, which on an X server is where
// the window manager put the focus; where that is not enough, keys and clicks come through the
// server as a person's do (support/ServerInput.h).
#include "ProgramFixture.h"

#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/EditorSession.h"
#include "model/PixelImage.h"
#include "shell/RetroLook.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "shell/ui/TitleBarButtons.h"
#include "support/ServerFocus.h"
#include "support/ServerInput.h"
#include "support/ServerTime.h"
#include "texttool/TextToolFeatureCoordinator.h"
#include "workspaces/TileMapFeatureCoordinator.h"
#include "workspaces/TileWorkspacePresenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace orvik::program_keyboard_tests {
namespace {

class ProgramKeyboardTest : public test::TProgramFixture {
protected:
    // Where a key typed now goes: the focused control, else the active window itself.
    static QWidget* KeyTarget()
    {
        if (QWidget* focus = QApplication::focusWidget()) return focus;
        return QApplication::activeWindow();
    }
    void Type(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        QWidget* target = KeyTarget();
        ASSERT_NE(target, nullptr) << "no window has the keyboard";
        QTest::keyClick(target, AKey, AModifiers);
    }
    // The window manager's answers to what the program asked of it are in by then.
    static void Settle() { QTest::qWait(150); }

    bool Visible(TWorkWindowId AId) { return Form->WindowCoordinator().IsVisible(AId); }
    int UndoCount() { return Form->Session().UndoManager().Count(); }
    int RedoCount() { return Form->Session().RedoManager().Count(); }

    // As BeginText(), the click on the canvas by hand through the server.
    void BeginTextByHand(test::TServerInput& AInput)
    {
        Click(Form->UiShell().GetButton(TIconButtonId::ibToolText));
        WaitForGuard();
        AInput.Click(*Form->UiControls().PaintBox, CanvasPoint(12, 12));
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == Form->TextToolInput(); }, 2000));
    }

    // The keyboard inside the window: a floating one is activated as a click on it would, in a
    // docked one a control of its content takes the focus.
    void KeyboardInto(TWorkWindowId AId, bool ADocked)
    {
        if (!ADocked) {
            QWidget* form = FormOf(AId);
            ASSERT_NE(form, nullptr);
            GiveKeyboardTo(form);
            return;
        }
        Activate(Form);
        QWidget* content = Form->WindowCoordinator().GetWindow(AId).Dockable->GetContentControl();
        QWidget* control = nullptr;
        for (QWidget* child : content->findChildren<QWidget*>())
            if (child->isVisible() && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus) != 0) {
                control = child;
                break;
            }
        ASSERT_NE(control, nullptr) << WorkWindowStorageName(AId);
        control->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([control] { return QApplication::focusWidget() == control; }, 2000));
    }

    // What the modal windows a key brought up were ("box", "new picture" or their name), each
    // answered by closing it.
    std::vector<std::string> ModalsOf(Qt::Key AKey)
    {
        std::vector<std::string> modals;
        Answer = [&modals](QWidget& AWindow) {
            if (qobject_cast<QMessageBox*>(&AWindow) != nullptr) modals.emplace_back("box");
            else if (AWindow.findChild<QWidget*>(QStringLiteral("ModeCombo")) != nullptr) modals.emplace_back("new picture");
            else modals.push_back(AWindow.objectName().toStdString());
            if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) dialog->reject();
        };
        Type(AKey);
        Answer = {};
        return modals;
    }

    void CheckGlobalKeys(TWorkWindowId AId, bool ADocked)
    {
        const std::string where = std::string(WorkWindowStorageName(AId)) + (ADocked ? ", docked" : ", floating");
        SCOPED_TRACE(where);
        KeyboardInto(AId, ADocked);
        // F1 tells where the help is: no help file beside this program.
        EXPECT_EQ(ModalsOf(Qt::Key_F1), std::vector<std::string>{"box"}) << "F1";
        KeyboardInto(AId, ADocked);
        EXPECT_EQ(ModalsOf(Qt::Key_F2), std::vector<std::string>{"new picture"}) << "F2";
        // Alt+D opens or closes the DLI window, wherever the keyboard is.
        KeyboardInto(AId, ADocked);
        const bool dli = Visible(TWorkWindowId::wwDliColors);
        Type(Qt::Key_D, Qt::AltModifier);
        EXPECT_NE(Visible(TWorkWindowId::wwDliColors), dli) << "Alt+D";
        if (dli) ShowWorkWindow(TWorkWindowId::wwDliColors);
        else Form->WindowCoordinator().HideWindow(TWorkWindowId::wwDliColors, false);
    }
};

TEST_F(ProgramKeyboardTest, TheGlobalKeysAnswerInEveryWorkWindowFloatingOrDocked)
{
    StartProgram();
    NewCharacterPicture();
    // Docked, the DLI window that Alt+D opens and closes leaves the activation where it is.
    ASSERT_TRUE(Form->WindowCoordinator().EnsureWindow(TWorkWindowId::wwDliColors));
    ASSERT_TRUE(Form->WindowCoordinator().DockWindow(TWorkWindowId::wwDliColors, TDockEdge::deLeft, -1));
    Form->WindowCoordinator().HideWindow(TWorkWindowId::wwDliColors, false);
    for (const TWorkWindowId id : {TWorkWindowId::wwThumbnail, TWorkWindowId::wwPmg, TWorkWindowId::wwScreenPreview}) {
        ASSERT_TRUE(Form->WindowCoordinator().EnsureWindow(id));
        ASSERT_TRUE(Form->WindowCoordinator().DockWindow(id, TDockEdge::deRight, -1)) << WorkWindowStorageName(id);
        ShowWorkWindow(id);
        CheckGlobalKeys(id, true);
        Form->WindowCoordinator().ExecuteDockAction(id, TWorkspaceDockAction::wdaFloat);
        Form->WindowCoordinator().HideWindow(id, false);
    }
    const TWorkWindowId floating[] = {
        TWorkWindowId::wwThumbnail,  TWorkWindowId::wwCharacterPreview, TWorkWindowId::wwDliGradients,
        TWorkWindowId::wwDliPaths,   TWorkWindowId::wwPmg,              TWorkWindowId::wwTilePreview,
        TWorkWindowId::wwMapList,    TWorkWindowId::wwScreenPreview,
    };
    for (const TWorkWindowId id : floating) {
        ShowWorkWindow(id);
        CheckGlobalKeys(id, false);
        Form->WindowCoordinator().HideWindow(id, false);
    }
    // The text tool's window, beside the text being typed.
    Click(Form->UiShell().GetButton(TIconButtonId::ibToolText));
    ASSERT_TRUE(Visible(TWorkWindowId::wwTextTool));
    CheckGlobalKeys(TWorkWindowId::wwTextTool, false);
    StopProgram();
}

// The Character Studio keeps its own keys (Ctrl+Z undoes its own step) and passes on the global
// ones it has no use for, as the work windows do.
TEST_F(ProgramKeyboardTest, TheCharacterStudioPassesOnTheGlobalKeysItDoesNotUse)
{
    StartProgram();
    NewCharacterPicture();
    OpenCharacterStudio();
    QWidget* studio = Studio;
    const std::pair<Qt::Key, const char*> keys[] = {
        {Qt::Key_F1, "box"},
        {Qt::Key_F2, "new picture"},
        {Qt::Key_F3, "OrvFileDialogForm"},
        {Qt::Key_F4, "OrvFileDialogForm"},
    };
    for (const auto& [key, modal] : keys) {
        SCOPED_TRACE(modal);
        GiveKeyboardTo(studio);
        EXPECT_EQ(ModalsOf(key), std::vector<std::string>{modal});
    }
    GiveKeyboardTo(studio);
    const bool dli = Visible(TWorkWindowId::wwDliColors);
    Type(Qt::Key_D, Qt::AltModifier);
    EXPECT_NE(Visible(TWorkWindowId::wwDliColors), dli) << "Alt+D";

    // A dot drawn in the studio, and Ctrl+Z takes it back there; the picture's steps stay.
    GiveKeyboardTo(studio);
    const int steps = UndoCount();
    auto* undo = studio->findChild<QWidget*>(QStringLiteral("CharacterStudioUndoButton"));
    ASSERT_NE(undo, nullptr);
    ASSERT_FALSE(undo->isEnabled());
    Type(Qt::Key_Space);
    ASSERT_TRUE(undo->isEnabled()) << "the dot at the keyboard cursor";
    Type(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(UndoCount(), steps);
    StopProgram();
}

// What a field takes stays the field's, its own undo too; elsewhere in every work window, floating
// or docked, the history keys step through the main history without a click on the main window.
TEST_F(ProgramKeyboardTest, TheHistoryKeysAnswerInEveryWorkWindowWhileAFieldKeepsItsOwn)
{
    StartProgram();
    NewCharacterPicture();
    ShowWorkWindow(TWorkWindowId::wwPmg);
    KeyboardInto(TWorkWindowId::wwPmg, false);
    auto* top = FormOf(TWorkWindowId::wwPmg)->findChild<QLineEdit*>(QStringLiteral("PmgTopEdit"));
    ASSERT_NE(top, nullptr);
    top->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([top] { return QApplication::focusWidget() == top; }, 2000));
    top->selectAll();
    const QString before = top->text();
    const int slot = Form->Session().ActiveSlot();
    Type(Qt::Key_3);
    EXPECT_EQ(top->text().toStdString(), "3");
    EXPECT_EQ(Form->Session().ActiveSlot(), slot) << "the digit chose no colour";
    const int steps = UndoCount();
    ASSERT_GT(steps, 0);
    Type(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(top->text(), before) << "the field's own undo";
    EXPECT_EQ(UndoCount(), steps);

    for (const TWorkWindowId id : {TWorkWindowId::wwThumbnail, TWorkWindowId::wwCharacterPreview,
                                   TWorkWindowId::wwDliColors, TWorkWindowId::wwDliGradients, TWorkWindowId::wwDliPaths,
                                   TWorkWindowId::wwPmg, TWorkWindowId::wwTilePreview, TWorkWindowId::wwMapList,
                                   TWorkWindowId::wwScreenPreview}) {
        for (const bool docked : {false, true}) {
            if (docked && !IsDockableWorkWindow(id)) continue;
            SCOPED_TRACE(std::string(WorkWindowStorageName(id)) + (docked ? ", docked" : ", floating"));
            if (docked) {
                // At an edge with room for it (a dock refused is told in a box).
                TMainWindowCoordinator& windows = Form->WindowCoordinator();
                const TDockEdge edge = windows.CanDockAt(id, TDockEdge::deLeft) ? TDockEdge::deLeft : TDockEdge::deBottom;
                ASSERT_TRUE(windows.DockWindow(id, edge, -1));
            }
            ShowWorkWindow(id);
            KeyboardInto(id, docked);
            const bool field = qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr;
            Type(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(UndoCount(), field ? steps : steps - 1);
            Type(Qt::Key_Y, Qt::ControlModifier);
            EXPECT_EQ(UndoCount(), steps);
            if (docked) Form->WindowCoordinator().ExecuteDockAction(id, TWorkspaceDockAction::wdaFloat);
            Form->WindowCoordinator().HideWindow(id, false);
        }
    }
    StopProgram();
}

// The text tool's tick and cross end the text and give the keyboard back to the canvas, so the
// next letter chooses a tool, with a window manager and without one.
TEST_F(ProgramKeyboardTest, AfterTheTextWindowsTickOrCrossTheLettersChooseTools)
{
    StartProgram();
    NewCharacterPicture();
    for (const char* button : {"TextToolApplyButton", "TextToolCancelButton"}) {
        SCOPED_TRACE(button);
        ASSERT_NO_FATAL_FAILURE(BeginText());
        Type(Qt::Key_A);
        // A click on the window's button activates it first, as the window manager does.
        QWidget* window = FormOf(TWorkWindowId::wwTextTool);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 2000));
        test::TakeServerTimeAsAClickWould(*window);
        QTest::mouseClick(window->findChild<QWidget*>(QString::fromLatin1(button)), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == Form; }, 2000));
        Type(Qt::Key_P);
        EXPECT_EQ(Form->QueryDrawTool(), TDrawTool::dtPoint);
    }
    StopProgram();
}

// The same with a click and keys by hand, through the server: the press on the inactive text window
// asks for the keyboard there, ahead of what the button then does.
TEST_F(ProgramKeyboardTest, AfterAClickByHandOnTheTextWindowsTickOrCrossTheLettersChooseTools)
{
    test::TServerInput input;
    if (!input.Available()) GTEST_SKIP() << "clicks through an X server";
    StartProgram();
    NewCharacterPicture();
    for (const char* button : {"TextToolApplyButton", "TextToolCancelButton"}) {
        SCOPED_TRACE(button);
        GiveKeyboardTo(Form);
        input.Type(test::keysym::Of('l'));
        ASSERT_EQ(Form->QueryDrawTool(), TDrawTool::dtLine);
        ASSERT_NO_FATAL_FAILURE(BeginTextByHand(input));
        input.Type(test::keysym::Of('a'));
        QWidget* window = FormOf(TWorkWindowId::wwTextTool);
        ASSERT_TRUE(window->isVisible());
        input.Click(*window->findChild<QWidget*>(QString::fromLatin1(button)));
        Settle();
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == Form; }, 2000));
        EXPECT_TRUE(test::ServerKeyboardIn(*Form));
        input.Type(test::keysym::Of('p'));
        EXPECT_EQ(Form->QueryDrawTool(), TDrawTool::dtPoint);
    }
    StopProgram();
}

// A work window opened and closed again by its key while a text is placed gives the keys back to the
// text, as a box does: the next letter goes on with the text, and after a click by hand on the text
// window's tick the letters choose tools again.
TEST_F(ProgramKeyboardTest, AWindowOpenedAndClosedByItsKeyGivesTheKeysBackToThePlacedText)
{
    test::TServerInput input;
    if (!input.Available()) GTEST_SKIP() << "keys through an X server";
    struct TWindowKey {
        const char* Name;
        std::uint32_t Key;
        std::initializer_list<std::uint32_t> Modifiers;
        TWorkWindowId Window;
    };
    const TWindowKey keys[] = {
        {"Alt+D", test::keysym::Of('d'), {test::keysym::AltL}, TWorkWindowId::wwDliColors},
        {"F8", test::keysym::F8, {}, TWorkWindowId::wwCharacterPreview},
        {"F9", test::keysym::F9, {}, TWorkWindowId::wwThumbnail},
    };
    StartProgram();
    NewCharacterPicture();
    const TTextPlacementSession& placement = Form->TextToolCoordinator().PlacementSession();
    for (const TWindowKey& key : keys) {
        SCOPED_TRACE(key.Name);
        Form->WindowCoordinator().HideWindow(key.Window, false);
        GiveKeyboardTo(Form);
        ASSERT_NO_FATAL_FAILURE(BeginTextByHand(input));
        input.Type(test::keysym::Of('a'));
        input.Type(key.Key, key.Modifiers);
        Settle();
        ASSERT_TRUE(Visible(key.Window));
        input.Type(key.Key, key.Modifiers);
        Settle();
        ASSERT_FALSE(Visible(key.Window));
        input.Type(test::keysym::Of('b'));
        EXPECT_EQ(placement.Text(), u"ab");

        QWidget* window = FormOf(TWorkWindowId::wwTextTool);
        ASSERT_TRUE(window->isVisible());
        input.Click(*window->findChild<QWidget*>(QStringLiteral("TextToolApplyButton")));
        Settle();
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == Form; }, 2000));
        input.Type(test::keysym::Of('l'));
        EXPECT_EQ(Form->QueryDrawTool(), TDrawTool::dtLine);
        if (HasFailure()) break;
    }
    StopProgram();
}

// Undone back to the picture from the tile editor, the steps are redone one after the other by
// Ctrl+Y: the first brings the editor and its tile preview back, and the keys stay with the canvas.
TEST_F(ProgramKeyboardTest, RedoThroughTheTileEditorKeepsTheKeyboard)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "offscreen every window that shows is activated; on an X server it is not";
    StartProgram();
    NewCharacterPicture();
    Activate(Form);
    Form->TileMapFeature().ToggleTileEditor();
    ASSERT_TRUE(Form->WorkspaceState().IsTile());
    ASSERT_TRUE(Visible(TWorkWindowId::wwTilePreview));
    // Two cells of the 2 x 2 tile painted, each its own step.
    const int cellWidth = Form->ViewportCoordinator().PixelScreenWidth() * 4;
    const int cellHeight = Form->ViewportCoordinator().PixelScreenHeight() * 8;
    const int steps = UndoCount();
    for (const int column : {0, 1}) {
        WaitForGuard();
        QTest::mouseClick(Form->UiControls().PaintBox, Qt::LeftButton, Qt::NoModifier,
                          QPoint(column * cellWidth + cellWidth / 2, GridHeaderHeight + cellHeight / 2));
    }
    ASSERT_EQ(UndoCount(), steps + 2);
    Settle();
    EXPECT_EQ(QApplication::activeWindow(), Form) << "the tile preview came with its editor and kept out of the way";

    int undone = 0;
    while (!Form->WorkspaceState().IsGraphics() && undone < 5) {
        ASSERT_TRUE(Form->ExecuteWorkspaceCommand(TWorkspaceEditCommand::wecUndo));
        ++undone;
    }
    ASSERT_TRUE(Form->WorkspaceState().IsGraphics());
    ASSERT_EQ(undone, 3);
    for (int redone = 1; redone <= undone; ++redone) {
        Settle();
        Type(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(RedoCount(), undone - redone) << "redo " << redone;
    }
    EXPECT_TRUE(Form->WorkspaceState().IsTile());
    EXPECT_TRUE(Visible(TWorkWindowId::wwTilePreview));
    StopProgram();
}

// However a work window that has the keyboard goes away (its key, the main window's key for it,
// its close box, its own Close button), the keyboard comes back to the canvas: the next letter
// chooses a tool without a click on the main window first. A busy window manager answers a
// window's request for the keyboard late: the program counts the window active as soon as the
// window manager says so, while the server may still have the keys in the main window when the
// window goes away, and the answer may even come after the window went away.
struct TClosingWay {
    const char* Name;
    TWorkWindowId Window;
    std::function<void(QWidget& AForm)> Close;
};

enum class TAnswer { aAnswered, aAheadOfTheServer, aAfterTheWindowWent };

TEST_F(ProgramKeyboardTest, AWorkWindowThatGoesAwayHandsTheKeyboardBackToTheCanvas)
{
    // The retro style, whose windows carry their own close box.
    UseSettings("[Settings]\nvcl_style=" + std::string(RetroStyleName) + "\n");
    // A key the window gets, also when it is not the active one yet.
    const auto typeIn = [](QWidget& AForm, Qt::Key AKey, Qt::KeyboardModifiers AModifiers) {
        QTest::keyClick(AForm.focusWidget() != nullptr ? AForm.focusWidget() : &AForm, AKey, AModifiers);
    };
    const TClosingWay ways[] = {
        {"Esc in the players window", TWorkWindowId::wwPmg,
         [&typeIn](QWidget& AForm) { typeIn(AForm, Qt::Key_Escape, Qt::NoModifier); }},
        {"Alt+D in the DLI window", TWorkWindowId::wwDliColors,
         [&typeIn](QWidget& AForm) { typeIn(AForm, Qt::Key_D, Qt::AltModifier); }},
        {"F9 on the thumbnail", TWorkWindowId::wwThumbnail,
         [&typeIn](QWidget& AForm) { typeIn(AForm, Qt::Key_F9, Qt::NoModifier); }},
        {"the close box of the DLI window", TWorkWindowId::wwDliColors,
         [](QWidget& AForm) {
             TAppTextTitleButtonBinding* binding = FindTitleButtonBinding(&AForm);
             ASSERT_NE(binding, nullptr);
             const TRect box = binding->Layout().Close;
             ASSERT_FALSE(box.IsEmpty());
             test::TakeServerTimeAsAClickWould(AForm);
             QTest::mouseClick(binding->Strip(), Qt::LeftButton, Qt::NoModifier,
                               QPoint((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2));
         }},
        {"the players window's Close button", TWorkWindowId::wwPmg,
         [](QWidget& AForm) {
             auto* close = AForm.findChild<QWidget*>(QStringLiteral("PmgCloseButton"));
             ASSERT_NE(close, nullptr);
             test::TakeServerTimeAsAClickWould(AForm);
             QTest::mouseClick(close, Qt::LeftButton);
         }},
    };
    const std::pair<TAnswer, const char*> answers[] = {
        {TAnswer::aAnswered, "the window manager answered"},
        {TAnswer::aAheadOfTheServer, "the window manager said active, the server had not followed"},
        {TAnswer::aAfterTheWindowWent, "the window manager answered after the window went"},
    };
    // Without a window manager the server hands the keyboard over at once.
    const bool managed = test::WindowManagerRuns();
    StartProgram();
    NewCharacterPicture();
    for (const auto& [answer, answerName] : answers) {
        if (answer != TAnswer::aAnswered && !managed) continue;
        for (const TClosingWay& way : ways) {
            SCOPED_TRACE(std::string(way.Name) + ", " + answerName);
            GiveKeyboardTo(Form);
            Type(Qt::Key_L);
            ASSERT_EQ(Form->QueryDrawTool(), TDrawTool::dtLine);
            ShowWorkWindow(way.Window);
            QWidget* form = FormOf(way.Window);
            if (answer == TAnswer::aAnswered) KeyboardInto(way.Window, false);
            else GiveKeyboardTo(Form);
            {
                const test::TBusyWindowManager busy;
                if (answer == TAnswer::aAheadOfTheServer) {
                    test::AnnounceActiveAheadOfServer(*form);
                    ASSERT_TRUE(QTest::qWaitFor([form] { return QApplication::activeWindow() == form; }, 2000));
                    ASSERT_FALSE(test::ServerKeyboardIn(*form));
                }
                way.Close(*form);
                EXPECT_FALSE(Visible(way.Window));
                if (answer == TAnswer::aAfterTheWindowWent) {
                    QSignalSpy noticed(qGuiApp, &QGuiApplication::focusWindowChanged);
                    test::AnnounceActiveAheadOfServer(*form);
                    ASSERT_TRUE(QTest::qWaitFor([&noticed, form] {
                        for (const QList<QVariant>& change : noticed)
                            if (change.at(0).value<QWindow*>() == form->windowHandle()) return true;
                        return false;
                    }, 2000));
                }
            }
            EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == Form; }, 2000));
            Settle();
            Type(Qt::Key_P);
            EXPECT_EQ(Form->QueryDrawTool(), TDrawTool::dtPoint);
        }
    }
    StopProgram();
}

// A box or a dialog that a work window's key brings up gives the keyboard back to that window
// when it closes: the next digit is the window's, it chooses no colour. The keys come through the
// server, so the window manager hands the keyboard about as it does for a person.
TEST_F(ProgramKeyboardTest, ADialogFromAWorkWindowGivesTheKeyboardBackToIt)
{
    test::TServerInput input;
    if (!input.Available()) GTEST_SKIP() << "keys through an X server";
    StartProgram();
    NewCharacterPicture();
    ShowWorkWindow(TWorkWindowId::wwDliColors);
    QWidget* window = FormOf(TWorkWindowId::wwDliColors);
    const std::pair<std::uint32_t, const char*> keys[] = {{test::keysym::F1, "box"}, {test::keysym::F2, "new picture"}};
    for (const auto& [key, modal] : keys) {
        SCOPED_TRACE(modal);
        GiveKeyboardTo(window);
        std::vector<std::string> shown;
        Answer = [&shown, &input](QWidget& AWindow) {
            shown.emplace_back(qobject_cast<QMessageBox*>(&AWindow) != nullptr ? "box" : "new picture");
            // Closed by Esc once it has the keyboard, as a person closes it: the key comes while the
            // window's own loop runs.
            ASSERT_TRUE(QTest::qWaitFor([&AWindow] { return QApplication::activeWindow() == &AWindow; }, 2000));
            input.Send(test::keysym::Escape);
        };
        input.Type(key);
        ASSERT_TRUE(QTest::qWaitFor([&shown] { return !shown.empty(); }, 2000));
        Answer = {};
        EXPECT_EQ(shown, std::vector<std::string>{modal});
        Settle();
        EXPECT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 2000));
        EXPECT_TRUE(test::ServerKeyboardIn(*window));
        const int slot = Form->Session().ActiveSlot();
        input.Type(test::keysym::Of(slot == 3 ? '2' : '3'));
        EXPECT_EQ(Form->Session().ActiveSlot(), slot) << "the digit chose a colour";
    }
    StopProgram();
}

// Saved over an existing file by hand, in the retro style with the players drawn on the canvas:
// F4, the name, Enter, Yes at the question. The question and the file dialog go, and the keyboard
// is the main window's again every time.
TEST_F(ProgramKeyboardTest, SavingOverAFileByHandLeavesTheKeyboardWithTheMainWindow)
{
    test::TServerInput input;
    if (!input.Available()) GTEST_SKIP() << "keys through an X server";
    UseSettings("[Settings]\nvcl_style=" + std::string(RetroStyleName) + "\n");
    const std::filesystem::path folder = Folder / "pictures";
    std::filesystem::create_directories(folder);
    StartProgram();
    NewCharacterPicture();
    ShowWorkWindow(TWorkWindowId::wwPmg);
    auto* canvasEdit = FormOf(TWorkWindowId::wwPmg)->findChild<QCheckBox*>(QStringLiteral("PmgCanvasEditCheck"));
    ASSERT_NE(canvasEdit, nullptr);
    if (!canvasEdit->isChecked()) Click(canvasEdit);
    ASSERT_TRUE(canvasEdit->isChecked());
    int questions = 0;
    // The dialog's fields filled in, then Enter and Yes by hand while the windows' own loops run.
    std::function<void(QWidget&)> answerQuestion = [&questions, &input](QWidget& ABox) {
        auto* box = qobject_cast<QMessageBox*>(&ABox);
        ASSERT_NE(box, nullptr);
        ++questions;
        ASSERT_TRUE(QTest::qWaitFor([box] { return QApplication::activeWindow() == box; }, 2000));
        input.SendClick(*box->button(QMessageBox::Yes));
    };
    const auto answerDialog = [&](QWidget& ADialog) {
        ASSERT_EQ(ADialog.objectName().toStdString(), "OrvFileDialogForm");
        ASSERT_TRUE(QTest::qWaitFor([&ADialog] { return QApplication::activeWindow() == &ADialog; }, 2000));
        TypeFolderAndName(ADialog, folder, "picture.orv", [&] {
            Answer = answerQuestion;
            input.Send(test::keysym::Return);
        });
    };
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        GiveKeyboardTo(Form);
        Answer = answerDialog;
        input.Type(test::keysym::F4);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
        Answer = {};
        ASSERT_TRUE(std::filesystem::exists(folder / "picture.orv"));
        EXPECT_EQ(questions, round == 0 ? 0 : round);
        Settle();
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == Form; }, 2000));
        EXPECT_TRUE(test::ServerKeyboardIn(*Form));
        const TDrawTool tool = Form->QueryDrawTool() == TDrawTool::dtPoint ? TDrawTool::dtLine : TDrawTool::dtPoint;
        input.Type(test::keysym::Of(tool == TDrawTool::dtPoint ? 'p' : 'l'));
        EXPECT_EQ(Form->QueryDrawTool(), tool);
        if (HasFailure()) break;
    }
    StopProgram();
}

// Counts the presses of a key that reach a window, whoever takes them: of a key held all along, the
// server's repeats (Qt does not always flag them).
class TPressCounter final : public QObject {
public:
    TPressCounter(const QWidget& AWindow, Qt::Key AKey) : FWindow(AWindow), FKey(AKey)
    {
        QApplication::instance()->installEventFilter(this);
    }
    int Count() const { return FCount; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::KeyPress && AWatched->isWidgetType() &&
            static_cast<QWidget*>(AWatched)->window() == &FWindow) {
            if (static_cast<QKeyEvent*>(AEvent)->key() == FKey) ++FCount;
        }
        return false;
    }

private:
    const QWidget& FWindow;
    Qt::Key FKey;
    int FCount = 0;
};

// The Enter that closes a dialog is the dialog's. Held on by hand while the main window comes up (at
// the very first start, after the language; after the New command), what the server repeats of it
// there draws nothing and leaves no step to undo. The release comes only after the main window had
// some of the repeats.
TEST_F(ProgramKeyboardTest, AnEnterHeldOnFromTheDialogItClosedDoesNothingInTheMainWindow)
{
    test::TServerInput input;
    if (!input.Available()) GTEST_SKIP() << "keys through an X server";
    // Pressed once the dialog has the keyboard; the dialog's own loop takes the press.
    const auto holdEnter = [&input](QWidget& ADialog) {
        GiveKeyboardTo(&ADialog);
        input.Hold(test::keysym::Return);
    };
    const auto checkRepeatsDoNothing = [&](const char* ACase) {
        SCOPED_TRACE(ACase);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
        GiveKeyboardTo(Form);
        TPressCounter repeats(*Form, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&repeats] { return repeats.Count() >= 3; }, 5000)) << "the server repeats no key";
        input.Release(test::keysym::Return);
        EXPECT_EQ(UndoCount(), 0);
        const TPixelImage& image = Form->Session().Image();
        EXPECT_EQ(std::count(image.PixelData().begin(), image.PixelData().end(), 0), image.PixelCount());
    };

    // No language chosen yet: the start asks for it.
    std::filesystem::remove(Folder / "data" / "Orvik" / "language.ini");
    Answer = holdEnter;
    StartProgram();
    Answer = {};
    checkRepeatsDoNothing("the language at the first start");

    GiveKeyboardTo(Form);
    Answer = holdEnter;
    input.Type(test::keysym::F2);
    Answer = {};
    checkRepeatsDoNothing("the new picture");
    StopProgram();
}

} // namespace
} // namespace orvik::program_keyboard_tests
