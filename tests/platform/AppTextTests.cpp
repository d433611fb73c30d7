/*
 * Exercises text lookup, number grouping and message boxes through two hooks: a lookup that turns
 * a key and a default into the text shown, and a handler that receives a box and returns its
 * answer. Both hooks stay set after a test body ends, so the fixture clears them between tests.
 * With no hooks set, the defaults are shown and a box answers mrNone.
 */
#include "platform/AppText.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <map>

namespace orvik {
namespace {

class AppTextTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The hooks set in these tests can capture locals by reference. Left in place, they would
        // be called in a later test after those locals are gone.
        SetAppTextLookup({});
        SetAppMessageBoxHandler({});
    }
};

TEST_F(AppTextTest, KeysAreTrimmedAndLowerCasedAndMessagesHashedOverUtf16Units)
{
    struct Case { const char* Input; const char* Expected; };
    const Case keys[] = {
        {" Update.Check_Failed\t", "update.check_failed"}, {"file_dialog.open.title", "file_dialog.open.title"}, {"  ", ""},
    };
    for (const auto& c : keys) EXPECT_EQ(NormalizeAppTextKey(c.Input), c.Expected);

    const Case hashed[] = {
        {"abc", "message.1a47e90b"},
        {"", "message.811c9dc5"},
        {"\xC4\x85", "message.000ac240"}, // U+0105 as one unit; leading zeros kept
        {"Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", "message.228d7e9a"},
    };
    for (const auto& c : hashed) EXPECT_EQ(HashedTextKey("message", c.Input), c.Expected) << c.Input;
    // The prefix is trimmed and lower-cased like a key, so " Message " and "message" lead to the
    // same stored text.
    EXPECT_EQ(HashedTextKey(" Message ", "abc"), "message.1a47e90b");
    // Line breaks are part of the text.
    EXPECT_NE(HashedTextKey("message", "a\r\nb"), HashedTextKey("message", "a\nb"));
}

TEST_F(AppTextTest, WithoutACatalogueTheDefaultsAreShown)
{
    EXPECT_EQ(AppText("update.check_failed", "Nie udalo sie"), "Nie udalo sie");
    EXPECT_EQ(AppTextFmt("x.y", "Piksel %d,%d", {3, 4}), "Piksel 3,4");
    EXPECT_THROW(AppTextFmt("x.y", "Piksel %d", {"tekst"}), EConvertError);
    EXPECT_EQ(AppMessageDlg("abc", TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}), mrNone);
}

// The separator is the language's text: Polish groups with a non-breaking space by default, a
// catalogue's English text groups with a comma.
TEST_F(AppTextTest, NumbersAreGroupedAsTheLanguageWritesThem)
{
    EXPECT_EQ(AppNumberText(4194304), "4\u00a0194\u00a0304");
    // The sign is not a digit to be grouped: three digits take no separator.
    EXPECT_EQ(AppNumberText(-512), "-512");
    SetAppTextLookup([](std::string_view key, std::string_view def) {
        return key == "format.number.group_separator" ? std::string(",") : std::string(def);
    });
    EXPECT_EQ(AppNumberText(67108864), "67,108,864");
}

TEST_F(AppTextTest, MessageBoxesShowTheTextStoredUnderTheHashedKey)
{
    std::map<std::string, std::string> texts = {{"message.1a47e90b", "ABC!"}, {"msg.count", "Jest %d"}};
    SetAppTextLookup([&](std::string_view key, std::string_view def) {
        auto it = texts.find(std::string(key));
        // "abcd" hashes to a key that is not in the map, so its box below shows the default.
        return it == texts.end() ? std::string(def) : it->second;
    });
    std::vector<TAppMessageBox> shown;
    SetAppMessageBoxHandler([&](const TAppMessageBox& box) {
        shown.push_back(box);
        return mrYes;
    });

    EXPECT_EQ(AppMessageDlg("abc", TMsgDlgType::mtConfirmation, mbYesNo, 7), mrYes);
    EXPECT_EQ(AppMessageDlg("abcd", TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}), mrYes);
    EXPECT_EQ(AppMessageDlgFmt("msg.count", "Liczba %d", {5}, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}), mrYes);
    // The type of the last argument picks the overload: the 7 above is a help context, while a
    // button here is the default button, which otherwise stays nullopt.
    EXPECT_EQ(AppMessageDlg("abc", TMsgDlgType::mtWarning, mbYesNo, TMsgDlgBtn::mbNo), mrYes);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].Text, "ABC!");
    EXPECT_EQ(shown[0].DialogType, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(shown[0].Buttons, mbYesNo);
    EXPECT_EQ(shown[0].HelpContext, 7);
    EXPECT_EQ(shown[1].Text, "abcd");
    EXPECT_EQ(shown[2].Text, "Jest 5");
    EXPECT_EQ(shown[0].DefaultButton, std::nullopt);
    EXPECT_EQ(shown[3].Text, "ABC!");
    EXPECT_EQ(shown[3].DialogType, TMsgDlgType::mtWarning);
    EXPECT_EQ(shown[3].DefaultButton, TMsgDlgBtn::mbNo);
}

} // namespace
} // namespace orvik
