#include "texttool/TextTypingHistory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvik::text_typing_history_tests {
namespace {

std::string Narrow(const std::u16string& AText)
{
    std::string text;
    for (char16_t unit : AText) text += unit < 0x80 ? static_cast<char>(unit) : '?';
    return text;
}

// A text field as the keys edit it, telling the history of each change.
struct TField {
    TTextTypingHistory History;
    TTextTypingState State;

    void Changed() { History.Record(State.Text, State.SelectionStart, State.SelectionLength); }
    // Each character as its key types it (a surrogate pair is one key).
    void Type(std::u16string_view AText)
    {
        for (std::size_t i = 0; i < AText.size(); ++i) {
            const std::size_t count = AText[i] >= 0xD800 && AText[i] < 0xDC00 ? 2 : 1;
            Insert(AText.substr(i, count));
            i += count - 1;
        }
    }
    // At once, in place of the selection: a paste, or a key over a selection.
    void Insert(std::u16string_view AText)
    {
        State.Text.replace(static_cast<std::size_t>(State.SelectionStart),
                           static_cast<std::size_t>(State.SelectionLength), AText);
        State.SelectionStart += static_cast<std::int32_t>(AText.size());
        State.SelectionLength = 0;
        Changed();
    }
    void Backspace()
    {
        --State.SelectionStart;
        State.Text.erase(static_cast<std::size_t>(State.SelectionStart), 1);
        Changed();
    }
    void Delete()
    {
        State.Text.erase(static_cast<std::size_t>(State.SelectionStart), 1);
        Changed();
    }
    void Select(std::int32_t AStart, std::int32_t ALength = 0)
    {
        State.SelectionStart = AStart;
        State.SelectionLength = ALength;
        Changed();
    }
    // The texts that undo shows, one per step, until there is nothing left to take back.
    std::vector<std::string> UndoAll()
    {
        std::vector<std::string> texts;
        while (History.Undo(State)) texts.push_back(Narrow(State.Text));
        return texts;
    }
};

// Steps as a text field takes them back: a word with its blanks, a run of Backspace or Delete, a
// paste or a typed replacement alone; a moved caret begins a step.
TEST(TextTypingHistory, TakesTypingBackStepByStepAsATextFieldDoes)
{
    struct Case {
        const char* Name;
        std::function<void(TField&)> Edit;
        std::string Shown;
        std::vector<std::string> Undone;
    };
    const Case cases[] = {
        {"words", [](TField& f) { f.Type(u"ab cd  ef"); }, "ab cd  ef", {"ab cd  ", "ab ", ""}},
        {"lines", [](TField& f) { f.Type(u"ab\n\tcd"); }, "ab\n\tcd", {"ab\n\t", ""}},
        {"a pair is one character", [](TField& f) { f.Type(u"a\U0001F600b"); }, "a??b", {""}},
        {"Backspace run",
         [](TField& f) {
             f.Type(u"abcd");
             f.Backspace();
             f.Backspace();
         },
         "ab", {"abcd", ""}},
        {"Delete run",
         [](TField& f) {
             f.Type(u"abcd");
             f.Select(1);
             f.Delete();
             f.Delete();
         },
         "ad", {"abcd", ""}},
        {"typing after Backspace",
         [](TField& f) {
             f.Type(u"abc");
             f.Backspace();
             f.Type(u"x");
         },
         "abx", {"ab", "abc", ""}},
        {"a moved caret",
         [](TField& f) {
             f.Type(u"ab");
             f.Select(1);
             f.Type(u"xy");
         },
         "axyb", {"ab", ""}},
        // Where the letter typed (or taken) is also the one beside it, the change could lie a
        // unit further on: the key still goes on with its step.
        {"a letter typed before the same letter",
         [](TField& f) {
             f.Type(u"ab");
             f.Select(1);
             f.Type(u"bb");
         },
         "abbb", {"ab", ""}},
        {"Backspace in a run of one letter",
         [](TField& f) {
             f.Type(u"aaab");
             f.Select(2);
             f.Backspace();
             f.Backspace();
         },
         "ab", {"aaab", ""}},
        {"a paste",
         [](TField& f) {
             f.Type(u"a");
             f.Insert(u"PQ R");
             f.Type(u"b");
         },
         "aPQ Rb", {"aPQ R", "a", ""}},
        {"a selection typed over",
         [](TField& f) {
             f.Type(u"abc");
             f.Select(1, 1);
             f.Type(u"xy");
         },
         "axyc", {"axc", "abc", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TField field;
        c.Edit(field);
        EXPECT_EQ(Narrow(field.State.Text), c.Shown);
        EXPECT_EQ(field.UndoAll(), c.Undone);
        EXPECT_FALSE(field.History.CanUndo());
    }
}

// Undo gives back the selection the step began with, redo the one it ended with; an edit after
// an undo forgets what redo could still have brought back.
TEST(TextTypingHistory, RedoBringsBackWhatUndoTookUntilTheNextEdit)
{
    TField field;
    field.Type(u"abc de");
    field.Select(1, 2);
    field.Type(u"X");
    ASSERT_EQ(Narrow(field.State.Text), "aX de");

    ASSERT_TRUE(field.History.Undo(field.State));
    EXPECT_EQ(field.State, (TTextTypingState{u"abc de", 1, 2}));
    ASSERT_TRUE(field.History.Undo(field.State));
    EXPECT_EQ(field.State, (TTextTypingState{u"abc ", 4, 0}));
    ASSERT_TRUE(field.History.Redo(field.State));
    EXPECT_EQ(field.State, (TTextTypingState{u"abc de", 6, 0}));
    ASSERT_TRUE(field.History.Redo(field.State));
    EXPECT_EQ(field.State, (TTextTypingState{u"aX de", 2, 0}));
    EXPECT_FALSE(field.History.Redo(field.State));

    ASSERT_TRUE(field.History.Undo(field.State));
    ASSERT_TRUE(field.History.Undo(field.State));
    field.Type(u"f");
    EXPECT_EQ(Narrow(field.State.Text), "abc f");
    EXPECT_FALSE(field.History.CanRedo());
    EXPECT_EQ(field.UndoAll(), (std::vector<std::string>{"abc ", ""}));

    field.History.Reset({u"new", 3, 0});
    EXPECT_FALSE(field.History.CanUndo());
    EXPECT_FALSE(field.History.CanRedo());
    EXPECT_EQ(field.History.Current().Text, u"new");
}

} // namespace
} // namespace orvik::text_typing_history_tests
