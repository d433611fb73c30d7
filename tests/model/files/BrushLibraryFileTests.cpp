/*
 * Checks that a brush survives a save and a load of a library file, and that malformed text is
 * refused without touching the brush. The texts have three lines: a magic line, the version 1 and
 * a serialized definition. The accepted and the malformed cases both go through ParseBrushLibrary
 * and LoadBrushLibraryFile, and the brush is then compared by its Serialize text. Malformed text
 * gives false, while file errors and saving a null definition throw.
 */
#include "model/BrushDefinition.h"
#include "model/files/BrushLibraryFile.h"
#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {
namespace {

using test::MessageOf;
using test::ReadFile;
using test::TTestFolder;
using test::WriteFile;

// Differs from OtherText in the size, the kinds and the first list, so a refused load that still
// changed part of the brush would show in its Serialize text.
constexpr char DefaultText[] = "2|3|0|0|0|0|0|0|1|Q3VzdG9tIDE=,1,1,0,0,/g==|1|Q3VzdG9tIDE=,1,1,0,0,/g==";
// Size 5, square, dither 25, stroke anchor, indexed, one 2x1 shape "Kropki" and the default pattern.
constexpr char OtherText[] = "2|5|1|2|1|1|0|0|1|S3JvcGtp,2,1,0,0,/wU=|1|Q3VzdG9tIDE=,1,1,0,0,/g==";

std::string Cat(std::initializer_list<std::string_view> parts)
{
    std::string text;
    for (std::string_view part : parts) text += part;
    return text;
}

// EXPECT_TRUE does not stop the test, so a brush comes back even if the text was refused; the test
// is then marked as failed but runs on.
std::unique_ptr<TBrushDefinition> MakeBrush(const char* text)
{
    auto brush = std::make_unique<TBrushDefinition>();
    EXPECT_TRUE(brush->Deserialize(text));
    return brush;
}

TEST(BrushLibraryFile, SavedFileIsByteExactAndLoadsBack)
{
    TTestFolder folder;
    const auto path = folder / "pedzle.orvbrush";
    // The target already exists, so the save has to replace it: anything kept from the old content
    // would break the exact comparison below.
    WriteFile(path, "old content");
    auto saved = MakeBrush(OtherText);
    SaveBrushLibraryFile(path, saved.get());
    EXPECT_EQ(ReadFile(path), Cat({"\xEF\xBB\xBF", "ORV-BRUSH-LIBRARY\r\n1\r\n", OtherText, "\r\n"}));

    // Loading replaces the size, kinds, anchor and mode as well as the lists.
    TBrushDefinition loaded;
    ASSERT_TRUE(LoadBrushLibraryFile(path, &loaded));
    EXPECT_EQ(loaded.Serialize(), OtherText);
    EXPECT_EQ(FormatBrushLibrary(&loaded), Cat({"ORV-BRUSH-LIBRARY\r\n1\r\n", OtherText, "\r\n"}));
}

TEST(BrushLibraryFile, AcceptedTextForms)
{
    // In order: CRLF, LF with no final break, lone CR, blanks around the first two lines, and
    // further lines after the definition, which are ignored.
    const std::vector<std::string> cases = {
        Cat({"ORV-BRUSH-LIBRARY\r\n1\r\n", OtherText, "\r\n"}),
        Cat({"ORV-BRUSH-LIBRARY\n1\n", OtherText}),
        Cat({"ORV-BRUSH-LIBRARY\r1\r", OtherText, "\r"}),
        Cat({" ORV-BRUSH-LIBRARY\t\r\n 1 \r\n", OtherText, "\r\n"}),
        Cat({"ORV-BRUSH-LIBRARY\r\n1\r\n", OtherText, "\r\nextra line\r\n\r\nmore"}),
    };
    TTestFolder folder;
    for (const auto& text : cases) {
        TBrushDefinition brush;
        EXPECT_TRUE(ParseBrushLibrary(text, &brush)) << text;
        EXPECT_EQ(brush.Serialize(), OtherText) << text;
        // On disk the byte-order mark is optional.
        WriteFile(folder / "a.orvbrush", text);
        TBrushDefinition fromFile;
        EXPECT_TRUE(LoadBrushLibraryFile(folder / "a.orvbrush", &fromFile)) << text;
        EXPECT_EQ(fromFile.Serialize(), OtherText) << text;
    }
}

TEST(BrushLibraryFile, MalformedLibrariesLeaveTheBrushUnchanged)
{
    const std::string_view magic = "ORV-BRUSH-LIBRARY\r\n";
    const std::vector<std::string> cases = {
        "",
        Cat({"orv-brush-library\r\n1\r\n", OtherText}),
        Cat({magic, "2\r\n", OtherText}),
        Cat({magic, "x\r\n", OtherText}),
        Cat({magic, "1\r\n"}),
        Cat({magic, "1\r\n\r\n", OtherText}),          // the definition must be the third line
        Cat({magic, "1\r\n", OtherText, "|0"}),         // a broken definition
        Cat({"\xEF\xBB\xBF\xEF\xBB\xBF", magic, "1\r\n", OtherText}), // only one mark is skipped
    };
    TTestFolder folder;
    for (const auto& text : cases) {
        // Both the parse and the load run on this one brush, so the single comparison at the end
        // covers both.
        auto brush = MakeBrush(DefaultText);
        EXPECT_FALSE(ParseBrushLibrary(text, brush.get())) << text;
        WriteFile(folder / "bad.orvbrush", Cat({"\xEF\xBB\xBF", text}));
        EXPECT_FALSE(LoadBrushLibraryFile(folder / "bad.orvbrush", brush.get())) << text;
        EXPECT_EQ(brush->Serialize(), DefaultText) << text;
    }
}

TEST(BrushLibraryFile, NullDefinitionsAndFileErrors)
{
    EXPECT_EQ(MessageOf<EArgumentException>([] { FormatBrushLibrary(nullptr); }), "ADefinition");
    // The text itself is valid, so the null brush is the one reason for the false result.
    EXPECT_FALSE(ParseBrushLibrary(Cat({"ORV-BRUSH-LIBRARY\r\n1\r\n", DefaultText}), nullptr));

    TTestFolder folder;
    EXPECT_EQ(MessageOf<EArgumentException>([&] { SaveBrushLibraryFile(folder / "nil.orvbrush", nullptr); }),
              "ADefinition");
    // The null check has to come before the file is created, or an empty file would stay behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "nil.orvbrush"));

    auto brush = MakeBrush(OtherText);
    EXPECT_THROW(LoadBrushLibraryFile(folder / "missing.orvbrush", brush.get()), EInOutError);
    EXPECT_EQ(brush->Serialize(), OtherText);
    // Saving does not create the parent folder.
    EXPECT_THROW(SaveBrushLibraryFile(folder / "no-folder" / "x.orvbrush", brush.get()), EInOutError);
}

} // namespace
} // namespace orvik
