/*
 * Pins down the text-profile format from both ends: the exact JSON that FormatTextToolProfile
 * writes, and what ReadTextToolProfile accepts, corrects or refuses. Small JSON strings from
 * ProfileText go straight to the reader, while other tests pass through files to cover byte-order
 * marks, the size limit and a full save and load. SampleCharset supplies one complete character
 * set that gets embedded, compared and imported into a document. Reading follows two policies: a
 * broken structure or charset throws ETextToolProfileError with a fixed message, whereas an odd
 * option value is replaced by a usable one.
 */
#include "texttool/TextToolProfile.h"

#include "model/ThrowsMessage.h"
#include "platform/TestFolder.h"
#include "platform/TextFiles.h"

#include <functional>
#include <gtest/gtest.h>

namespace orvik::text_tool_profile_tests {
namespace {

using enum TTextEffectLayerKind;

// A profile text with the given members of "options" (and more top-level members after them).
std::string ProfileText(const std::string& options, const std::string& more = "")
{
    // Both arguments are pasted in verbatim, so `more` has to bring its own leading comma, as in
    // `,"extra":1`. An empty `options` still leaves `"options":{}`, which the reader accepts.
    return R"({"format":"orv-text-profile","version":2,"name":"n","options":{)" + options + "}" + more + "}";
}

// The parsed profile is thrown away, since callers only compare the message of the
// ETextToolProfileError that the reader raises.
std::string ErrorOf(const std::string& text)
{
    return test::MessageOf<ETextToolProfileError>([&] { (void)ReadTextToolProfile(text); });
}

TTextToolEmbeddedCharset SampleCharset()
{
    TTextToolEmbeddedCharset charset;
    // The cast keeps the low eight bits: 36 * 7 = 252 fits, but 37 * 7 = 259 becomes 3. As 7 is
    // odd, 256 bytes in a row take on every value once, which gives the base64 code varied input.
    for (int i = 0; i < CharacterSetDataSize; ++i) charset.Data.push_back(static_cast<std::uint8_t>(i * 7));
    charset.GraphicsMode = TAtariGraphicsMode::agmHiresChar;
    charset.UsedCount = 100;
    // Deliberately false, so that the import test can see the flag being forced to true.
    charset.PreserveOnOptimization = false;
    // The slash has to be escaped in JSON, and the capital M lets the matching test compare
    // against a name in other letter case.
    charset.SourceFileName = "fonts/Main.fnt";
    return charset;
}

TEST(TextToolProfile, WritesTheFixedLayout)
{
    // The comparison is byte for byte: member order, two-space indents, CR LF between lines and
    // none after the last brace. A new option, a changed default or a reordered member therefore
    // has to be repeated here.
    const std::string expected =
        "{\r\n"
        "  \"format\": \"orv-text-profile\",\r\n"
        "  \"version\": 2,\r\n"
        "  \"name\": \"A\\/B \\\"q\\\"\\t\xC5\xBC\",\r\n"
        "  \"options\": {\r\n"
        "    \"glyphSource\": 0,\r\n"
        "    \"charsetScreenId\": 0,\r\n"
        "    \"charsetIndex\": -1,\r\n"
        "    \"assignCharsetToRows\": false,\r\n"
        "    \"placementMode\": 0,\r\n"
        "    \"mapping\": 0,\r\n"
        "    \"missingGlyphAction\": 0,\r\n"
        "    \"replacementCodePoint\": 63,\r\n"
        "    \"sequenceFirstCodePoint\": 32,\r\n"
        "    \"sequenceStartIndex\": 0,\r\n"
        "    \"characterAttribute\": 0,\r\n"
        "    \"tabWidth\": 4,\r\n"
        "    \"wrapColumns\": 0,\r\n"
        "    \"alignment\": 0,\r\n"
        "    \"direction\": 0,\r\n"
        "    \"spacingX\": 0,\r\n"
        "    \"spacingY\": 0,\r\n"
        "    \"automaticCharsetMetrics\": false,\r\n"
        "    \"charsetSpaceWidth\": 4,\r\n"
        "    \"transparentBackground\": true,\r\n"
        "    \"foregroundColor\": 1,\r\n"
        "    \"backgroundColor\": 0,\r\n"
        "    \"zeroIsTransparent\": true,\r\n"
        "    \"windowsFontName\": \"Consolas\",\r\n"
        "    \"windowsFontSize\": 8,\r\n"
        "    \"windowsFontStyles\": 0,\r\n"
        "    \"fontRasterMode\": 0,\r\n"
        "    \"fontCoverageThreshold\": 128,\r\n"
        "    \"fontDitherStrength\": 0,\r\n"
        "    \"preserveFontAspect\": true,\r\n"
        "    \"scaleXPermille\": 1000,\r\n"
        "    \"scaleYPermille\": 1000,\r\n"
        "    \"rotation\": 0,\r\n"
        "    \"flipHorizontal\": false,\r\n"
        "    \"flipVertical\": false,\r\n"
        "    \"pathMode\": 0,\r\n"
        "    \"pathStartPercent\": 0,\r\n"
        "    \"pathSpacing\": 0,\r\n"
        "    \"pathSide\": 0,\r\n"
        "    \"pathReverse\": false,\r\n"
        "    \"effects\": [\r\n"
        "      {\r\n"
        "        \"kind\": 0,\r\n"
        "        \"enabled\": false,\r\n"
        "        \"offsetX\": 1,\r\n"
        "        \"offsetY\": 1,\r\n"
        "        \"thickness\": 1,\r\n"
        "        \"color\": 0,\r\n"
        "        \"usePattern\": false,\r\n"
        "        \"patternKind\": 1,\r\n"
        "        \"customPatternIndex\": -1\r\n"
        "      },\r\n"
        "      {\r\n"
        "        \"kind\": 1,\r\n"
        "        \"enabled\": false,\r\n"
        "        \"offsetX\": 0,\r\n"
        "        \"offsetY\": 0,\r\n"
        "        \"thickness\": 1,\r\n"
        "        \"color\": 1,\r\n"
        "        \"usePattern\": false,\r\n"
        "        \"patternKind\": 1,\r\n"
        "        \"customPatternIndex\": -1\r\n"
        "      }\r\n"
        "    ]\r\n"
        "  }\r\n"
        "}";
    // The outer blanks of the name are trimmed, while the slash, quotes and tab inside it are
    // escaped and the two-byte UTF-8 letter is written as it is. The empty third argument yields
    // no "charset" member at all.
    EXPECT_EQ(FormatTextToolProfile("  A/B \"q\"\t\xC5\xBC ", TTextPlacementOptions::Defaults(), {}), expected);
    // Trimming comes before the check for a name, so a space and a tab count as no name.
    EXPECT_TRUE(ThrowsMessage<ETextToolProfileError>([] { (void)FormatTextToolProfile(" \t", {}, {}); },
                                                     "Profil musi miec nazwe."));
}

TEST(TextToolProfile, EmbedsTheCharacterSetAsBase64Lines)
{
    const std::string text = FormatTextToolProfile("n", {}, SampleCharset());
    const auto at = text.find("  \"charset\": {\r\n");
    ASSERT_NE(at, std::string::npos);
    // "charset" follows "options" on the top level, so the closing brace of the options now needs
    // a comma.
    EXPECT_TRUE(text.substr(0, at).ends_with("  },\r\n"));
    // The enumeration is stored as its number; agmHiresChar is 7.
    EXPECT_NE(text.find("    \"graphicsMode\": 7,\r\n    \"usedCount\": 100,\r\n    \"preserveOnOptimization\": false,\r\n"
                        "    \"sourceFileName\": \"fonts\\/Main.fnt\",\r\n    \"data\": \""),
              std::string::npos);
    // 9 is the length of `"data": "`, so dataStart is the first base64 character. Base64 has no
    // quote among its characters, so the next quote ends the value.
    const auto dataStart = text.find("\"data\": \"") + 9;
    std::string data = text.substr(dataStart, text.find('"', dataStart) - dataStart);
    // Undoes the JSON escape of each slash by erasing its backslash. Otherwise every slash would
    // take two characters and upset the line widths measured below. After an erase, p stands on
    // the slash itself, so the search goes on from there.
    for (std::size_t p = data.find("\\/"); p != std::string::npos; p = data.find("\\/", p)) data.erase(p, 1);
    // 18 lines of 76 characters, joined by 17 escaped CR LF pairs; the last line ends in "==".
    std::size_t pairs = 0;
    // Each escaped pair takes four characters, so taking off four for each earlier pair leaves the
    // count of base64 characters before p. The first pair is at 76; the second is at 76 + 4 + 76 =
    // 156, and 156 - 4 = 152 is again a multiple of 76.
    for (std::size_t p = data.find("\\r\\n"); p != std::string::npos; p = data.find("\\r\\n", p + 1)) {
        EXPECT_EQ((p - pairs * 4) % 76, 0u);
        ++pairs;
    }
    // 1024 bytes make 342 groups of four, or 1368 characters, which is exactly 18 lines of 76. The
    // 17 pairs only stand between lines, so none follows the last one. The final group carries a
    // single byte, hence the "==".
    EXPECT_EQ(pairs, 17u);
    EXPECT_TRUE(data.ends_with("=="));
    EXPECT_TRUE(text.ends_with("\"\r\n  }\r\n}"));

    // An incomplete definition is left out.
    TTextToolEmbeddedCharset partial = SampleCharset();
    // One byte short is enough. The writer drops such a charset silently, while the reader and the
    // import both throw on one.
    partial.Data.pop_back();
    EXPECT_EQ(FormatTextToolProfile("n", {}, partial).find("\"charset\""), std::string::npos);
}

TEST(TextToolProfile, FileRoundTrip)
{
    test::TTestFolder folder;
    TTextPlacementOptions options;
    options.GlyphSourceKind = TTextGlyphSourceKind::tgskWindowsFont;
    // Above the largest signed 32-bit value (2,147,483,647), so the number must stay unsigned on
    // the way out and back.
    options.CharsetScreenId = 4000000000u;
    // Mixes three-byte UTF-8 quotes with a backslash, which JSON has to escape.
    options.WindowsFontName = "Fancy \xE2\x80\x9Cquoted\xE2\x80\x9D \\ name";
    options.WindowsFontStyles = {TTextFontStyleFlag::tfsItalic, TTextFontStyleFlag::tfsStrikeOut};
    options.Direction = TTextDirection::tdBottomToTop;
    options.SpacingX = -3;
    options.FontDitherStrength = 200;
    options.PathMode = TTextPathMode::tpthEllipse;
    TTextEffectLayer outline = TTextEffectLayer::DefaultForKind(telkOutline);
    outline.Enabled = true;
    outline.Thickness = 3;
    outline.UsePattern = true;
    outline.PatternKind = TBrushPatternKind::bpkCustom;
    outline.CustomPatternIndex = 2;
    TTextEffectLayer shadow = TTextEffectLayer::DefaultForKind(telkShadow);
    shadow.OffsetX = -4;
    // The outline comes first here, the reverse of the default order, so the comparison below also
    // proves that layers keep their order in the file.
    options.EffectDefinitions = {outline, shadow};
    const auto path = folder / "style.orvtextprofile";
    SaveTextToolProfileFile(path, " Style ", options, SampleCharset());
    // The byte-order mark belongs to the file alone; the text from FormatTextToolProfile starts
    // with the brace.
    EXPECT_TRUE(test::ReadFile(path).starts_with("\xEF\xBB\xBF{\r\n"));

    const auto profile = LoadTextToolProfile(path);
    // Loaded options come back normalized, so they are compared with a normalized copy and not
    // with what was saved. Fields without a member in the file, such as OutlineEnabled, have to be
    // rebuilt from the stored ones.
    TTextPlacementOptions normalized = options;
    normalized.Normalize();
    EXPECT_EQ(profile->Name(), "Style");
    EXPECT_EQ(profile->Options(), normalized);
    EXPECT_TRUE(profile->HasEmbeddedCharset());
    EXPECT_EQ(profile->EmbeddedCharset(), SampleCharset());
}

TEST(TextToolProfile, LoadErrors)
{
    // A correct name and options, so that only the format or version in front of them can be at
    // fault.
    const std::string valid = R"("name":"n","options":{})";
    struct Case { const char* Name; std::string Text; std::string Message; };
    // Several cases fix the order of the checks or sit right on a limit. A text with a missing
    // format and a bad version reports the format, and a bitmap mode is reported although the data
    // is missing too. Mode 2 is a known mode without characters, 8 is no mode at all, and 129 is
    // one above the highest used count. 1364 letters decode to 341 * 3 = 1023 bytes, valid base64
    // but one byte short. The spaces of the oversized text are legal JSON, so only its length
    // condemns it.
    const Case cases[] = {
        {"not JSON", "{\"format\":", "Plik nie zawiera profilu tekstu ORV."},
        {"not an object", "[1]", "Plik nie zawiera profilu tekstu ORV."},
        {"version beyond a double", R"({"format":"orv-text-profile","version":1e999,)" + valid + "}",
         "Plik nie zawiera profilu tekstu ORV."},
        {"option beyond a double", ProfileText(R"("tabWidth":-1e400)"), "Plik nie zawiera profilu tekstu ORV."},
        {"nested too deep", ProfileText(R"("x":[[[[[[[[1]]]]]]]])"), "Plik nie zawiera profilu tekstu ORV."},
        {"over a mebibyte", ProfileText("") + std::string(MaxTextToolProfileBytes, ' '),
         "Plik nie zawiera profilu tekstu ORV."},
        {"format in other letter case", R"({"format":"ORV-text-profile","version":2,)" + valid + "}",
         "Nieprawidlowy format profilu tekstu."},
        {"format checked first", R"({"version":"x",)" + valid + "}", "Nieprawidlowy format profilu tekstu."},
        {"newer version", R"({"format":"orv-text-profile","version":3,)" + valid + "}",
         "Profil zostal zapisany przez nowsza wersje ORV."},
        {"version as text", R"({"format":"orv-text-profile","version":"2",)" + valid + "}",
         "Profil nie zawiera prawidlowej wersji formatu."},
        {"version 0.9", R"({"format":"orv-text-profile","version":0.9,)" + valid + "}",
         "Profil nie zawiera prawidlowej wersji formatu."},
        {"blank name", R"({"format":"orv-text-profile","version":1,"name":"   ","options":{}})", "Profil nie ma nazwy."},
        {"name not a string", R"({"format":"orv-text-profile","version":1,"name":7,"options":{}})", "Profil nie ma nazwy."},
        {"options not an object", R"({"format":"orv-text-profile","version":1,"name":"n","options":[]})",
         "Profil nie zawiera ustawien."},
        {"effect not an object", ProfileText(R"("effects":[1])"), "Nieprawidlowa definicja efektu #1."},
        {"numbered from 1", ProfileText(R"("effects":[{},1])"), "Nieprawidlowa definicja efektu #2."},
        {"charset in a bitmap mode", ProfileText("", R"(,"charset":{"graphicsMode":2})"),
         "Osadzony charset nie ma znakowego trybu Atari."},
        {"charset mode out of range", ProfileText("", R"(,"charset":{"graphicsMode":8})"),
         "Profil zawiera nieprawidlowy tryb osadzonego charsetu."},
        {"used count 129", ProfileText("", R"(,"charset":{"usedCount":129})"),
         "Profil zawiera nieprawidlowa liczbe uzytych znakow charsetu."},
        {"1,023 bytes of data", ProfileText("", R"(,"charset":{"data":")" + std::string(1364, 'A') + "\"}"),
         "Osadzony charset ma 1023 zamiast 1024 bajtow."},
        {"no data", ProfileText("", R"(,"charset":{})"), "Osadzony charset ma 0 zamiast 1024 bajtow."},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.Text), c.Message) << c.Name;

    // Only the fixed start of the message is compared; the text after the colon is left open.
    EXPECT_TRUE(ErrorOf(ProfileText("", R"(,"charset":{"data":"QUJD!?QQ"})"))
                    .starts_with("Nie mozna odczytac danych osadzonego charsetu: "));
    // Anything but an object under "charset" is ignored, and so are unknown members.
    EXPECT_FALSE(ReadTextToolProfile(ProfileText(R"("unknown":[1])", R"(,"charset":"x","extra":1)"))->HasEmbeddedCharset());
}

TEST(TextToolProfile, ReadsValuesLeniently)
{
    struct Case {
        const char* Options;
        std::function<bool(const TTextPlacementOptions&)> Holds;
    };
    // Numbers lose their fraction and then move to the nearest limit: 12.9 becomes 12 and then
    // 100, while 1500.7 becomes 1500. 1e30 must be limited before it is converted, since a double
    // outside the integer range has no defined result. Booleans may be text in any letter case,
    // but a number is no boolean: 0 leaves zeroIsTransparent at its default of true. A font name
    // of the wrong type also falls back to its default.
    const Case cases[] = {
        {R"("foregroundColor":40)", [](const auto& o) { return o.ForegroundColorIndex == 15; }},
        {R"("tabWidth":0)", [](const auto& o) { return o.TabWidth == 1; }},
        {R"("scaleXPermille":12.9,"scaleYPermille":1500.7)",
         [](const auto& o) { return o.ScaleXPermille == 100 && o.ScaleYPermille == 1500; }},
        {R"("spacingX":1e30,"spacingY":-1e30)", [](const auto& o) { return o.SpacingX == 32 && o.SpacingY == -32; }},
        {R"("direction":9,"rotation":-2)",
         [](const auto& o) { return o.Direction == TTextDirection::tdBottomToTop && o.Rotation == TTextRotation::trNone; }},
        {R"("charsetScreenId":-5)", [](const auto& o) { return o.CharsetScreenId == 0u; }},
        {R"("windowsFontStyles":255)", [](const auto& o) { return o.WindowsFontStyles.Bits() == 15; }},
        {R"("windowsFontName":5)", [](const auto& o) { return o.WindowsFontName == "Consolas"; }},
        {R"("transparentBackground":"False","flipVertical":"TRUE")",
         [](const auto& o) { return !o.TransparentBackground && o.FlipVertical; }},
        {R"("zeroIsTransparent":0)", [](const auto& o) { return o.ZeroIsTransparent; }},
        {R"("effects":[{"kind":1,"enabled":"TRUE","color":99,"patternKind":40}])",
         [](const auto& o) {
             // Members that are absent take the defaults of the layer's kind, here a thickness of
             // 1. An enabled outline layer also switches on OutlineEnabled.
             const auto& e = o.EffectDefinitions;
             return e.size() == 1 && e[0].Kind == telkOutline && e[0].Enabled && e[0].Thickness == 1 &&
                    e[0].ColorIndex == 15 && e[0].PatternKind == TBrushPatternKind::bpkCustom && o.OutlineEnabled;
         }},
        {R"("effects":[{"kind":5,"enabled":1,"offsetX":-99}])",
         [](const auto& o) {
             // Kind 5 ends at the last kind, the outline. The number 1 does not enable the layer,
             // for the same reason that 0 clears no flag above.
             const auto& e = o.EffectDefinitions;
             return e.size() == 1 && e[0].Kind == telkOutline && !e[0].Enabled && e[0].OffsetX == -32;
         }},
        {R"("effects":{})", [](const auto& o) { return o.EffectDefinitions == TTextPlacementOptions::DefaultEffectDefinitions(); }},
        {R"("effects":[])", [](const auto& o) { return o.EffectDefinitions.empty(); }},
    };
    // Each text sets only the members under test, so everything else in the options stays at its
    // default.
    for (const auto& c : cases) {
        const auto profile = ReadTextToolProfile(ProfileText(c.Options));
        EXPECT_TRUE(c.Holds(profile->Options())) << c.Options;
    }

    // Layers past the sixteenth are dropped without an error. No comma may precede the first
    // object, hence the test of i.
    std::string twenty;
    for (int i = 0; i < 20; ++i) twenty += std::string(i ? "," : "") + R"({"kind":1})";
    EXPECT_EQ(ReadTextToolProfile(ProfileText(R"("effects":[)" + twenty + "]"))->Options().EffectDefinitions.size(), 16u);
}

TEST(TextToolProfile, FilesOverTheLimitAreRefusedUnread)
{
    test::TTestFolder folder;
    const std::string text = ProfileText("");
    // The padding is legal JSON whitespace, so the size alone is refused. Loading reports this as
    // EReadError, whereas ReadTextToolProfile answers a text of that length with
    // ETextToolProfileError.
    const auto path = folder.Write("big.orvtextprofile", text + std::string(MaxTextToolProfileBytes, ' '));
    EXPECT_THROW((void)LoadTextToolProfile(path), EReadError);
    // The UTF-8 mark must be skipped before parsing, as JSON cannot start with it.
    const auto small = folder.Write("small.orvtextprofile", "\xEF\xBB\xBF" + text);
    EXPECT_EQ(LoadTextToolProfile(small)->Name(), "n");
    EXPECT_THROW((void)LoadTextToolProfile(folder / "missing.orvtextprofile"), EFOpenError);

    // A UTF-16 byte-order mark selects that encoding.
    std::string utf16 = "\xFF\xFE";
    for (const char c : ProfileText(R"("windowsFontName":"Zo\u0142ty")")) {
        utf16 += c;
        utf16 += '\0';
    }
    const auto wide = folder.Write("wide.orvtextprofile", utf16);
    EXPECT_EQ(LoadTextToolProfile(wide)->Options().WindowsFontName, "Zo\xC5\x82ty");
}

TEST(TextToolProfile, EmbeddingAndImportingCharacterSets)
{
    TCharacterSet set;
    const auto sample = SampleCharset();
    set.LoadBytes(sample.Data);
    set.SetUsedCount(100);
    // Differs from the sample's name in letter case only, for the comparison further down.
    set.SetSourceFileName("FONTS/main.FNT");
    TTextToolEmbeddedCharset embedded;
    EmbedCharacterSet(&set, TAtariGraphicsMode::agmFiveColorChar, embedded);
    EXPECT_EQ(embedded.Data, sample.Data);
    EXPECT_EQ(embedded.UsedCount, 100);
    EXPECT_EQ(embedded.GraphicsMode, TAtariGraphicsMode::agmFiveColorChar);
    // The target still holds the bytes of the first call here. The refused call must leave it
    // empty, so that a caller who catches the error cannot save the old set.
    EXPECT_TRUE(ThrowsMessage<ETextToolProfileError>(
        [&] { EmbedCharacterSet(&set, TAtariGraphicsMode::agmMonoHires, embedded); },
        "Nie mozna osadzic charsetu bez znakowego trybu Atari."));
    EXPECT_FALSE(embedded.HasData());
    // A null set is no error; it simply means that nothing is embedded.
    EmbedCharacterSet(nullptr, TAtariGraphicsMode::agmHiresChar, embedded);
    EXPECT_FALSE(embedded.HasData());

    // Names compare without letter case; the mode and the preserve flag do not count.
    EXPECT_TRUE(EmbeddedCharsetMatches(sample, &set));
    TTextToolEmbeddedCharset other = sample;
    // The bytes and the name still agree, so the used count alone decides: 99 against 100.
    other.UsedCount = 99;
    EXPECT_FALSE(EmbeddedCharsetMatches(other, &set));
    EXPECT_FALSE(EmbeddedCharsetMatches(sample, nullptr));

    TCharacterDocument document;
    // Takes index 0, so the import has to append at index 1.
    document.AddCharacterSet();
    const std::int32_t first = ImportTextProfileCharset(sample, &document);
    EXPECT_EQ(first, 1);
    // Importing the same charset again finds the matching set and returns its index, so the
    // document does not fill up with copies.
    EXPECT_EQ(ImportTextProfileCharset(sample, &document), first);
    EXPECT_EQ(document.CharacterSetCount(), 2);
    const TCharacterSet& imported = document.GetCharacterSet(first);
    EXPECT_TRUE(imported.PreserveOnOptimization()); // even though the profile said false
    EXPECT_EQ(imported.Count(), 100);
    EXPECT_EQ(imported.SourceFileName(), "fonts/Main.fnt");

    TTextToolEmbeddedCharset broken = sample;
    // The data is complete but 200 exceeds the 128 characters of a set. The error is expected as a
    // plain Exception, and the count checked next shows that no half-made set stays in the
    // document.
    broken.UsedCount = 200;
    EXPECT_TRUE(ThrowsMessage<Exception>([&] { (void)ImportTextProfileCharset(broken, &document); },
                                         "Niepoprawna liczba uzytych znakow: 200."));
    EXPECT_EQ(document.CharacterSetCount(), 2);
    // The used count is still 200, so this message also shows that completeness is checked before
    // the count.
    broken.Data.resize(10);
    EXPECT_TRUE(ThrowsMessage<ETextToolProfileError>([&] { (void)ImportTextProfileCharset(broken, &document); },
                                                     "Profil nie zawiera pelnej definicji charsetu."));
    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>([&] { (void)ImportTextProfileCharset(sample, nullptr); },
                                                     "ADocument"));
}

} // namespace
} // namespace orvik::text_tool_profile_tests
