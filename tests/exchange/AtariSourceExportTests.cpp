/*
 * Tests the path from an export payload to source text for MADS, FastBasic and MAD Pascal. The
 * payload and the chosen contents first become a document of named constants and byte sections,
 * and a renderer then turns that document into text for one language, so the two steps can be
 * checked apart. The remaining tests write the text to a file and, where dasm is installed,
 * assemble it and compare the resulting bytes and symbols with the document.
 */
#include "exchange/AtariSourceExport.h"

#include "exchange/DasmSupport.h"
#include "exchange/ExchangeTestSupport.h"

#include <gtest/gtest.h>

#include <numeric>

namespace orvik::atari_source_export_tests {
namespace {

using TBytes = std::vector<std::uint8_t>;
using enum TAtariSourceContent;
using enum TAtariSourceLanguage;
using enum TAtariSourceNumberFormat;

// Values wrap from 255 to 0, so lengths over 256 repeat. Different start values keep the sections
// apart: the two character sets begin with 0 and 7, and swapping them would show.
TBytes Counting(std::size_t n, int from = 0)
{
    TBytes bytes(n);
    std::iota(bytes.begin(), bytes.end(), static_cast<std::uint8_t>(from));
    return bytes;
}

// Every part present, each small.
TAtariExportPayload FullPayload()
{
    // The sizes have to agree with each other: 4 bytes a row * 2 rows = 8 packed bytes, one text
    // row with one low and one high set byte, one DLI entry of 29 bytes, and 1024 bytes of PMG
    // memory with players 128 bytes apart.
    TAtariExportPayload p;
    p.ScreenName = "Title Screen";
    p.GraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
    p.ProportionalPixels = true;
    p.Width = 16;
    p.Height = 2;
    p.RowBytes = 4;
    p.PackedPixels = Counting(8, 1);
    p.ColorRegisters.Values = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    p.CharacterScreenWidth = 2;
    p.CharacterScreenHeight = 1;
    p.CharacterScreenData = {0x41, 0xC2};
    p.CharacterRowSetLow = {44};
    p.CharacterRowSetHigh = {1};
    p.CharacterSets = {Counting(1024), Counting(1024, 7)};
    p.DliEntryCount = 1;
    p.DliEntrySize = 29;
    p.DliData = Counting(29, 100);
    p.PmgMemory = Counting(1024, 3);
    p.PmgRegisters = Counting(22, 50);
    p.PmgBasePage = 0x30;
    p.PmgResolution = 0;
    p.PmgMissileOffset = 384;
    p.PmgPlayerOffsets = {512, 640, 768, 896};
    return p;
}

TEST(AtariSourceExport, IdentifiersKeepLettersAndDigitsJoinedBySingleUnderscores)
{
    // Runs of other characters become one underscore and are dropped at both ends; if nothing is
    // left, orv_screen is used. A leading digit gets the orv_ prefix. The accented letters are six
    // bytes outside ASCII, which together with the space before them make the single underscore of
    // ekran_w.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"!!!", "orv_screen"},      {"", "orv_screen"},  {"  My Screen #2!", "my_screen_2"},
        {"3D view", "orv_3d_view"}, {"__a--b__", "a_b"}, {"Ekran \xC5\xBC\xC3\xB3\xC5\x82w", "ekran_w"},
    };
    for (const auto& [text, identifier] : cases) EXPECT_EQ(AtariSourceIdentifier(text), identifier) << text;
}

TEST(AtariSourceExport, DocumentHoldsTheChosenContentsInTheirOrder)
{
    const TAtariExportPayload payload = FullPayload();
    const TAtariSourceDocument all =
        BuildAtariSourceDocument(payload, "Title Screen", AvailableAtariSourceContents(payload));
    EXPECT_EQ(all.BaseIdentifier, "title_screen");
    // The DLI offsets add up the entry's fields, 2 + 2 + 2 + 9 = 15, with 14 PMG values filling it
    // to 29. The PMG offsets from 0 to 18 point into the 22-byte register block, while 384 to 896
    // point into the PMG memory.
    const std::vector<TAtariSourceConstant> constants = {
        {"title_screen_orv_mode", 3},
        {"title_screen_pixel_aspect_x", 2},
        {"title_screen_proportional", 1},
        {"title_screen_width", 16},
        {"title_screen_height", 2},
        {"title_screen_row_bytes", 4},
        {"title_screen_data_size", 8},
        {"title_screen_character_width", 2},
        {"title_screen_character_height", 1},
        {"title_screen_character_row_set_size", 2},
        {"title_screen_charset_count", 2},
        {"title_screen_charset_size", 1024},
        {"title_screen_dli_entry_count", 1},
        {"title_screen_dli_entry_size", 29},
        {"title_screen_dli_line_offset", 0},
        {"title_screen_dli_color_mask_offset", 2},
        {"title_screen_dli_pmg_mask_offset", 4},
        {"title_screen_dli_color_values_offset", 6},
        {"title_screen_dli_pmg_values_offset", 15},
        {"title_screen_pmg_base_page", 0x30},
        {"title_screen_pmg_resolution", 0},
        {"title_screen_pmg_resolution_offset", 0},
        {"title_screen_pmg_base_page_offset", 1},
        {"title_screen_pmg_prior_offset", 2},
        {"title_screen_pmg_gractl_offset", 3},
        {"title_screen_pmg_sdmctl_offset", 4},
        {"title_screen_pmg_sizem_offset", 5},
        {"title_screen_pmg_colpm_offset", 6},
        {"title_screen_pmg_hposp_offset", 10},
        {"title_screen_pmg_hposm_offset", 14},
        {"title_screen_pmg_sizep_offset", 18},
        {"title_screen_pmg_missiles_offset", 384},
        {"title_screen_pmg_player0_offset", 512},
        {"title_screen_pmg_player1_offset", 640},
        {"title_screen_pmg_player2_offset", 768},
        {"title_screen_pmg_player3_offset", 896},
    };
    EXPECT_EQ(all.Constants, constants);
    std::vector<std::string> sections;
    for (const TAtariSourceSection& s : all.Sections) sections.push_back(s.Name);
    EXPECT_EQ(sections, (std::vector<std::string>{"title_screen_screen_data", "title_screen_color_registers",
                                                  "title_screen_character_screen", "title_screen_character_row_set_lo",
                                                  "title_screen_character_row_set_hi", "title_screen_charset_0",
                                                  "title_screen_charset_1", "title_screen_dli_entries",
                                                  "title_screen_pmg_registers", "title_screen_pmg_memory"}));
    EXPECT_EQ(all.Sections[1].Data, (TBytes{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(all.Sections[9].Data, payload.PmgMemory);

    // What a payload cannot supply is neither available nor written.
    TAtariExportPayload studio;
    // No pixels and one short set of 16 bytes: charset_size follows the set's own length instead
    // of a fixed 1024, and colour registers are on offer although nothing set them.
    studio.GraphicsMode = TAtariGraphicsMode::agmHiresChar;
    studio.CharacterSets = {Counting(16)};
    EXPECT_EQ(AvailableAtariSourceContents(studio), (TAtariSourceContents{ascColorRegisters, ascCharacterSets}));
    EXPECT_EQ(AvailableAtariSourceContents(payload), AtariSourceContentsFromMask(0x3F));
    const TAtariSourceDocument characters = BuildAtariSourceDocument(studio, "font", {ascCharacterSets});
    EXPECT_EQ(characters.Constants, (std::vector<TAtariSourceConstant>{{"font_orv_mode", 7},
                                                                       {"font_pixel_aspect_x", 1},
                                                                       {"font_proportional", 0},
                                                                       {"font_charset_count", 1},
                                                                       {"font_charset_size", 16}}));
    ASSERT_EQ(characters.Sections.size(), 1u);
    EXPECT_EQ(characters.Sections[0].Name, "font_charset_0");
    // Of the three contents asked for, only graphics adds something: width, height, row bytes and
    // data size, after the mode, aspect and proportional constants that also open the font
    // document, 7 in all. A title with no usable character falls back to orv_screen.
    const TAtariSourceDocument empty =
        BuildAtariSourceDocument(studio, "?", {ascGraphicsData, ascTextData, ascDliData});
    EXPECT_EQ(empty.Constants.size(), 7u) << "the graphics constants come even without pixels";
    EXPECT_TRUE(empty.Sections.empty());
    EXPECT_EQ(empty.Constants.front().Name, "orv_screen_orv_mode");
}

TEST(AtariSourceExport, EachLanguageWritesItsOwnForm)
{
    TAtariSourceDocument document;
    // The three values need hex widths of 2, 4 and 8 digits: 0x12345 has five digits and is padded
    // to $00012345.
    document.Constants = {{"pic_a", 10}, {"pic_b", 768}, {"pic_c", 0x12345}};
    // With 8 values a line, 20 bytes fill two lines and leave 4 on a third. The section of one
    // byte shows that MAD Pascal gets a plain byte in place of an array.
    document.Sections = {{"pic_data", Counting(20, 5)}, {"pic_one", {0x0A}}};
    struct Case {
        TAtariSourceLanguage Language;
        TAtariSourceNumberFormat Format;
        std::string Text;
    };
    // MADS text closes each section with an end label and takes the size as end minus start.
    // FastBasic goes on with a further DATA line after a trailing comma, so the last line must not
    // have one. Pascal arrays are declared by their last index, 19 for 20 bytes. All three end
    // lines with CR LF.
    const std::vector<Case> cases = {
        {aslMads, asnfHexadecimal,
         "; Generated by Orvik\r\npic_a = $0A\r\npic_b = $0300\r\npic_c = $00012345\r\n\r\npic_data\r\n"
         "    .byte $05,$06,$07,$08,$09,$0A,$0B,$0C\r\n    .byte $0D,$0E,$0F,$10,$11,$12,$13,$14\r\n"
         "    .byte $15,$16,$17,$18\r\npic_data_end\r\npic_data_size = pic_data_end-pic_data\r\n\r\npic_one\r\n"
         "    .byte $0A\r\npic_one_end\r\npic_one_size = pic_one_end-pic_one\r\n"},
        {aslFastBasic, asnfDecimal,
         "' Generated by Orvik\r\npic_a = 10\r\npic_b = 768\r\npic_c = 74565\r\n\r\n"
         "DATA pic_data() BYTE = 5,6,7,8,9,10,11,12,\r\nDATA BYTE = 13,14,15,16,17,18,19,20,\r\n"
         "DATA BYTE = 21,22,23,24\r\n\r\nDATA pic_one() BYTE = 10\r\n"},
        {aslMadPascal, asnfHexadecimal,
         "// Generated by Orvik\r\nconst\r\n  pic_a = $0A;\r\n  pic_b = $0300;\r\n  pic_c = $00012345;\r\n\r\n"
         "  pic_data: array[0..19] of byte = (\r\n    $05, $06, $07, $08, $09, $0A, $0B, $0C,\r\n"
         "    $0D, $0E, $0F, $10, $11, $12, $13, $14,\r\n    $15, $16, $17, $18);\r\n\r\n  pic_one: byte = $0A;\r\n"},
    };
    for (const Case& c : cases) {
        TAtariSourceExportOptions options = DefaultAtariSourceExportOptions(c.Language);
        options.NumberFormat = c.Format;
        options.BytesPerLine = 8;
        EXPECT_EQ(RenderAtariSourceText(document, options), c.Text) << static_cast<int>(c.Language);
    }

    // Line widths are held to 1..64 values.
    TAtariSourceDocument wide;
    // A width of 0 or -5 becomes 1 and gives 130 lines; 100 becomes 64 and gives 64 + 64 + 2,
    // three lines.
    wide.Sections = {{"w", TBytes(130, 1)}};
    TAtariSourceExportOptions options = DefaultAtariSourceExportOptions(aslMads);
    for (const auto& [bytesPerLine, lines] : std::vector<std::pair<int, std::size_t>>{{0, 130}, {-5, 130}, {100, 3}}) {
        options.BytesPerLine = bytesPerLine;
        const std::string text = RenderAtariSourceText(wide, options);
        std::size_t count = 0;
        for (std::size_t at = text.find(".byte"); at != std::string::npos; at = text.find(".byte", at + 1)) ++count;
        EXPECT_EQ(count, lines) << bytesPerLine;
    }
}

TEST(AtariSourceExport, DefaultsAndTheWrittenFile)
{
    const TAtariExportPayload payload = FullPayload();
    const TAtariSourceDocument document =
        BuildAtariSourceDocument(payload, "Title Screen", AtariSourceContentsFromMask(0x3F));
    TAtariSourceExportOptions options = DefaultAtariSourceExportOptions(aslMads);
    EXPECT_EQ(options.NumberFormat, asnfHexadecimal);
    EXPECT_EQ(options.BytesPerLine, 16);
    EXPECT_EQ(AtariSourceContentsToMask(options.Contents), 0x3F);

    test::TTestFolder folder;
    const auto file = folder / "title.asm";
    test::WriteFile(file, "an older and much longer file that the export replaces whole");
    WriteAtariSourceFile(file, document, options);
    const std::string text = RenderAtariSourceText(document, options);
    EXPECT_EQ(test::ReadFile(file), text);
    EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF") << "no byte-order mark";
}

// dasm reads the MADS form's labels, equates and .byte rows alike, so the text can be checked
// against the data it describes.
TEST(AtariSourceExport, MadsTextAssemblesToTheDataItDescribes)
{
    // Without dasm the test is skipped, not failed, so a passing run on such a machine does not
    // cover the assembled form.
    if (!test::DasmInstalled()) GTEST_SKIP() << test::DasmMissingMessage;
    const TAtariExportPayload payload = FullPayload();
    const TAtariSourceDocument document =
        BuildAtariSourceDocument(payload, "Title Screen", AtariSourceContentsFromMask(0x3F));
    TAtariSourceExportOptions options = DefaultAtariSourceExportOptions(aslMads);
    for (const TAtariSourceNumberFormat format : {asnfHexadecimal, asnfDecimal}) {
        SCOPED_TRACE(static_cast<int>(format));
        options.NumberFormat = format;
        // The exported text sets no origin, but labels need an address, so one is put in front.
        // The spaces matter: dasm reads a word in the first column as a label.
        const test::TDasmResult dasm =
            test::AssembleWithDasm("    org $2000\r\n" + RenderAtariSourceText(document, options));
        ASSERT_TRUE(dasm.Succeeded) << dasm.Output;
        // A symbol the text left out makes at() throw, which fails the test.
        for (const TAtariSourceConstant& c : document.Constants) EXPECT_EQ(dasm.Symbols.at(c.Name), c.Value) << c.Name;
        TBytes all;
        for (const TAtariSourceSection& s : document.Sections) {
            EXPECT_EQ(dasm.Symbols.at(s.Name + "_size"), static_cast<long>(s.Data.size())) << s.Name;
            all.insert(all.end(), s.Data.begin(), s.Data.end());
        }
        // The constants produce no bytes and no origin separates the sections, so they form one
        // segment, equal to all sections joined in document order.
        ASSERT_EQ(dasm.Segments.size(), 1u);
        EXPECT_EQ(dasm.Segments[0].Data, all);
    }
}

} // namespace
} // namespace orvik::atari_source_export_tests
