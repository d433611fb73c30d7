// The text tool in the started program: a text being placed takes letters, while the F-keys and
// Alt combinations stay the program's commands; and a text tool left open at the last close is
// back at the next start. Keys go where Qt would deliver them, which on an X server is where the
// window manager put the focus.
#include "ProgramFixture.h"

#include "shell/ui/MainWindowCoordinator.h"
#include "texttool/TextToolFeatureCoordinator.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

#include <string>
#include <vector>

namespace orvik::program_text_tool_tests {
namespace {

class ProgramTextToolTest : public test::TProgramFixture {
protected:
    const TTextPlacementSession& Placement() { return Form->TextToolCoordinator().PlacementSession(); }
    bool TextToolCurrent() { return Form->QueryDrawTool() == TDrawTool::dtText; }
    bool TypingIntoTheText() { return QApplication::focusWidget() == Form->TextToolInput(); }
    static void Type(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "no window has the keyboard";
        QTest::keyClick(target, AKey, AModifiers);
    }
};

TEST_F(ProgramTextToolTest, FunctionKeysAndAltCombinationsAreCommandsWhileATextIsPlaced)
{
    StartProgram();
    NewCharacterPicture();
    ASSERT_NO_FATAL_FAILURE(BeginText());
    Type(Qt::Key_A);
    Type(Qt::Key_B);
    ASSERT_EQ(Placement().Text(), u"ab");

    const bool dli = Form->WindowCoordinator().IsVisible(TWorkWindowId::wwDliColors);
    Type(Qt::Key_D, Qt::AltModifier);
    EXPECT_NE(Form->WindowCoordinator().IsVisible(TWorkWindowId::wwDliColors), dli) << "Alt+D";
    EXPECT_EQ(Placement().Text(), u"ab") << "Alt+D typed nothing";

    Form->TextToolCoordinator().FocusTextInput();
    ASSERT_TRUE(QTest::qWaitFor([this] { return TypingIntoTheText(); }, 2000));
    std::vector<std::string> modals;
    Answer = [&modals](QWidget& AWindow) {
        modals.push_back(AWindow.findChild<QWidget*>(QStringLiteral("ModeCombo")) != nullptr ? "new picture"
                                                                                           : "other");
        if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) dialog->reject();
    };
    Type(Qt::Key_F2);
    Answer = {};
    EXPECT_EQ(modals, std::vector<std::string>{"new picture"}) << "F2";
    EXPECT_EQ(Placement().Text(), u"ab");
    EXPECT_TRUE(TextToolCurrent());
    StopProgram();
}

// Ctrl+Z in the text being typed takes back its last word, and the program's redo keys (Ctrl+Y,
// Ctrl+Shift+Z) bring it back, whichever keys the platform gives its own text fields; the dot
// drawn before stays.
TEST_F(ProgramTextToolTest, CtrlZTakesBackTheLastWordTypedAndTheRedoKeysBringItBack)
{
    StartProgram();
    NewCharacterPicture();
    const int steps = Form->Session().UndoManager().Count();
    ASSERT_NO_FATAL_FAILURE(BeginText());
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_B, Qt::Key_Space, Qt::Key_B, Qt::Key_A}) Type(key);
    ASSERT_EQ(Placement().Text(), u"ab ba");
    struct Step {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        std::u16string Text;
    };
    for (const Step& step : {Step{Qt::Key_Z, Qt::ControlModifier, u"ab "},
                             Step{Qt::Key_Y, Qt::ControlModifier, u"ab ba"},
                             Step{Qt::Key_Z, Qt::ControlModifier, u"ab "},
                             Step{Qt::Key_Z, Qt::ControlModifier, u""},
                             Step{Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, u"ab "}}) {
        Type(step.Key, step.Modifiers);
        EXPECT_EQ(Placement().Text(), step.Text);
    }
    EXPECT_TRUE(TypingIntoTheText());
    EXPECT_EQ(Form->Session().UndoManager().Count(), steps);
    StopProgram();
}

TEST_F(ProgramTextToolTest, TheTextToolOpenAtTheLastCloseIsBackAtStart)
{
    UseSettings("[Settings]\nwindow.text_tool.visible=True\n");
    StartProgram();
    EXPECT_TRUE(QTest::qWaitFor([this] { return TextToolCurrent(); }, 2000));
    EXPECT_TRUE(Form->WindowCoordinator().IsVisible(TWorkWindowId::wwTextTool));
    StopProgram();
}

} // namespace
} // namespace orvik::program_text_tool_tests
