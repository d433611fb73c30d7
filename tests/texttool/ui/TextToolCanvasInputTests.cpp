// The text tool's hidden input through real key events: which keys the coordinator hears and may
// take, what reaches the text, and selections in UTF-16 offsets.
#include "texttool/ui/TextToolCanvasInput.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orvik::text_tool_canvas_input_tests {
namespace {

// Sends real key and input method events to the hidden memo of the text tool and compares its
// text, its selection and the keys its callback reports. The fixture shows and activates the
// parent widget before it creates the input, since focus needs an active window. The callbacks
// write into the fixture: Changes counts, Heard records each reported key, and Consume decides
// whether a key is taken. These members keep what earlier input left, so a test that depends on
// them sets them first.
class TextToolCanvasInputTest : public ::testing::Test {
public:
    TextToolCanvasInputTest()
    {
        Owner.resize(200, 100);
        Owner.show();
        Owner.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Owner));
        TTextToolCanvasInputEvents events;
        events.OnChange = [this] { ++Changes; };
        // tikOther is refused even while Consume is true, so letters and Tab still get to the
        // text.
        events.OnKeyDown = [this](TTextInputKey AKey, TShiftState) {
            Heard.push_back(AKey);
            return Consume && AKey != TTextInputKey::tikOther;
        };
        Input = std::make_unique<TQtTextToolTextInput>(new TTextToolCanvasInputMemo(&Owner, events));
        Input->SetFocus();
    }
    QWidget Owner;
    std::unique_ptr<TQtTextToolTextInput> Input;
    std::vector<TTextInputKey> Heard;
    bool Consume = true;
    int Changes = 0;
};

TEST_F(TextToolCanvasInputTest, KeysReachTheTextUnlessTheCoordinatorTakesThem)
{
    using enum TTextInputKey;
    struct Case {
        const char* Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        bool Consume;
        std::u16string Text;
        TTextInputKey Heard;
    };
    const Case cases[] = {
        {"a letter", Qt::Key_A, Qt::NoModifier, true, u"a", tikOther},
        {"Tab stays in the text", Qt::Key_Tab, Qt::NoModifier, true, u"\t", tikOther},
        {"Return taken", Qt::Key_Return, Qt::NoModifier, true, u"", tikReturn},
        {"keypad Enter taken", Qt::Key_Enter, Qt::KeypadModifier, true, u"", tikReturn},
        {"Return left to the text breaks the line", Qt::Key_Return, Qt::NoModifier, false, u"\n", tikReturn},
        {"Escape taken", Qt::Key_Escape, Qt::NoModifier, true, u"", tikEscape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Input->SetText(u"");
        Heard.clear();
        Consume = c.Consume;
        QTest::keyClick(Input->Memo(), c.Key, c.Modifiers);
        EXPECT_EQ(Input->Text(), c.Text);
        // Exactly one entry is expected: a key left to the text is heard as well, as Return is
        // when it breaks the line.
        EXPECT_EQ(Heard, std::vector<TTextInputKey>{c.Heard});
    }
    EXPECT_TRUE(Input->Focused()) << "Tab did not walk the focus away";
}

TEST_F(TextToolCanvasInputTest, ComposedInputReachesTheTextAndReportsAChange)
{
    Changes = 0;
    // The pending accent is replaced by the commit, so the text ends as one character and not as
    // accent plus letter.
    QInputMethodEvent preedit(QStringLiteral("\u00b4"), {});
    QApplication::sendEvent(Input->Memo(), &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u00e9"));
    QApplication::sendEvent(Input->Memo(), &commit);
    EXPECT_EQ(Input->Text(), u"\u00e9");
    EXPECT_GT(Changes, 0);
    EXPECT_TRUE(Heard.empty()) << "composed text comes without key events";
}

// A surrogate pair is one character to the caret, two units to the offsets.
TEST_F(TextToolCanvasInputTest, OffsetsCountUtf16UnitsAndTheCaretStepsOverAPair)
{
    // Four units: a at 0, the pair at 1 and 2, b at 3.
    Input->SetText(u"a\U0001F600b");
    Input->SetSelection(1, 2);
    EXPECT_EQ(Input->SelectionStart(), 1);
    EXPECT_EQ(Input->SelectionLength(), 2);

    Input->SetSelection(1, 0);
    QTest::keyClick(Input->Memo(), Qt::Key_Right);
    EXPECT_EQ(Input->SelectionStart(), 3);
    // The anchor stays at 3 while the caret goes back to 1; the start is reported as the lower
    // end.
    QTest::keyClick(Input->Memo(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(Input->SelectionStart(), 1);
    EXPECT_EQ(Input->SelectionLength(), 2);

    // Beyond the text the selection is held to it.
    Input->SetSelection(9, 5);
    // Start 9 is cut to the length 4, which leaves nothing for the 5 units asked for.
    EXPECT_EQ(Input->SelectionStart(), 4);
    EXPECT_EQ(Input->SelectionLength(), 0);
}

} // namespace
} // namespace orvik::text_tool_canvas_input_tests
