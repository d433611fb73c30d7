/*
 * Checks how ATRVIEW screens, stored as JSON with hex strings, are read into a document, rendered
 * to raster bytes and written from an export payload. The reading tests mostly build their input
 * with Document, which starts from a valid 2 x 2 file and swaps members, so a failure points at
 * what was changed. The writing tests start from CharacterPayload and compare the output, break
 * one rule of the format, or feed the result back to the reader. Expected errors are mostly
 * compared by their full text, so a reworded message fails here.
 */
#include "exchange/AtrViewFile.h"

#include "model/ThrowsMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace orvik::atr_view_file_tests {
namespace {

using Bytes = std::vector<std::uint8_t>;
using enum TAtariGraphicsMode;
using Members = std::vector<std::pair<std::string, std::string>>;

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The count is in decoded bytes, not digits: with a two-digit pair, Hex(1024, "00") gives 2048
// characters, the length of one character set in the Data member.
std::string Hex(std::size_t count, const char* pair)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += pair;
    return text;
}

// A valid five-colour file of one 2 x 2 page; members given in AChanges replace or extend the
// root's (a value "" removes the member). Values are JSON text.
std::string Document(const Members& changes = {})
{
    // The sizes depend on each other: 2 x 2 cells need four bytes in Chars and two entries in
    // Lines. Data holds two sets, so the one-based set numbers 01 and 02 are the highest that stay
    // valid.
    Members members = {{"Version", "\"2023\""},
                       {"ColoredGfx", "\"1\""},
                       {"Colors", "\"0A000204060816\""},
                       {"Data", "\"" + Hex(1024, "00") + Hex(1024, "FF") + "\""},
                       {"Width", "2"},
                       {"Height", "2"},
                       {"Chars", "\"01028304\""},
                       {"Lines", "\"0102\""}};
    for (const auto& [key, value] : changes) {
        // Keys are matched with exact case, so a differently cased key is appended instead of
        // replacing the default. A test of key case must therefore also remove the default member.
        auto it = std::find_if(members.begin(), members.end(),
                               [&, &key = key](const auto& m) { return m.first == key; });
        if (it != members.end()) it->second = value;
        else members.emplace_back(key, value);
    }
    std::string text = "{";
    for (const auto& [key, value] : members) {
        if (value.empty()) continue;
        // A length above 1 means a member already follows the brace. Testing the loop position
        // instead would leave a leading comma when the first member is removed.
        if (text.size() > 1) text += ",";
        text += "\"" + key + "\":" + value;
    }
    return text + "}";
}

TAtrViewDocument Read(const std::string& text) { return ReadAtrViewDocument(ToBytes(text)); }

TEST(AtrViewFile, ReadsRootPagesAndLenientForms)
{
    TAtrViewDocument document = Read(Document({{"Colors", "\"\""}}));
    EXPECT_EQ(document.Version, 2023);
    EXPECT_EQ(document.GraphicsMode, agmFiveColorChar);
    EXPECT_FALSE(document.ProportionalPixels);
    EXPECT_FALSE(document.HasColorRegisters);
    EXPECT_EQ(document.ColorRegisters, DefaultColorRegisters());
    ASSERT_EQ(document.CharacterSets.size(), 2u);
    EXPECT_EQ(document.FontNames[3], "Default.fnt");
    ASSERT_EQ(document.Pages.size(), 1u);
    EXPECT_EQ(document.Pages[0].Name, "Page 1");
    EXPECT_EQ(document.Pages[0].Characters, (Bytes{1, 2, 0x83, 4}));
    // Set numbers count from one in the file and from zero in the document, so 0102 becomes 0 and
    // 1.
    EXPECT_EQ(document.Pages[0].LineCharacterSets, (Bytes{0, 1}));

    // Key case, numbers in strings, fractions, a set number 0, pages with their own fields.
    document = Read(Document({{"Version", ""},
                              {"vErSiOn", "\" 2023 \""},
                              {"ColoredGfx", "2.9"},
                              {"Fontname2", "\"\""},
                              {"Fontname3", "\"Moj.fnt\""},
                              {"Pages", "[{\"Name\":\"A\",\"View\":\"05\",\"SelectedFont\":\"00\",\"Width\":1,\"Height\":1},"
                                        "{\"height\":\"2\"}]"}}));
    EXPECT_EQ(document.Version, 2023);
    // The fraction 2.9 is cut to 2, not rounded to 3, which would select the nine-colour mode.
    // Modes 1 and 2 are both five-colour and differ in this flag.
    EXPECT_TRUE(document.ProportionalPixels);
    EXPECT_EQ(document.FontNames[1], "Default.fnt");
    EXPECT_EQ(document.FontNames[2], "Moj.fnt");
    ASSERT_EQ(document.Pages.size(), 2u);
    EXPECT_EQ(document.Pages[0].Name, "A");
    EXPECT_EQ(document.Pages[0].Characters, Bytes{5});
    // Set number 00 is accepted and means the first set, as 01 does. Plain subtraction of one
    // would wrap to 255.
    EXPECT_EQ(document.Pages[0].LineCharacterSets, Bytes{0});
    // A page without a name gets its one-based position, and its missing width comes from the
    // root.
    EXPECT_EQ(document.Pages[1].Name, "Page 2");
    EXPECT_EQ(document.Pages[1].Characters, (Bytes{1, 2, 0x83, 4})); // the root's cells
    EXPECT_EQ(document.Pages[1].LineCharacterSets, (Bytes{0, 1}));
}

TEST(AtrViewFile, ColoursPerMode)
{
    using enum TAtariColorRegister;
    TAtrViewDocument five = Read(Document());
    EXPECT_TRUE(five.HasColorRegisters);
    // The first byte of Colors, 0A, is not used for five colours. The background is the second
    // byte, 00, and the playfield registers follow from the third, so COLPF3 is the sixth, 08.
    // Player colours have no entry in this mode and keep their defaults.
    EXPECT_EQ(five.ColorRegisters[acrCOLBK], 0x00);
    EXPECT_EQ(five.ColorRegisters[acrCOLPF0], 0x02);
    EXPECT_EQ(five.ColorRegisters[acrCOLPF3], 0x08);
    EXPECT_EQ(five.ColorRegisters[acrCOLPM0], DefaultColorRegisters()[acrCOLPM0]);

    // Six bytes are extended with $16 $1A $B4 $BA, enough for nine colours.
    const TAtrViewDocument nine = Read(Document({{"ColoredGfx", "3"}, {"Colors", "\"101112131415\""}}));
    EXPECT_EQ(nine.GraphicsMode, agmGtiaNineColor);
    // Six given bytes plus four make ten. The first, 10, is skipped and the other nine fill the
    // registers in their stored order.
    EXPECT_EQ(nine.ColorRegisters.Values, (std::array<std::uint8_t, 9>{0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x1A, 0xB4, 0xBA}));

    const TAtrViewDocument hires = Read(Document({{"ColoredGfx", "0"}, {"Colors", "\"0C94\""}}));
    EXPECT_EQ(hires.GraphicsMode, agmHiresChar);
    EXPECT_EQ(hires.ColorRegisters[acrCOLPF2], 0x94);
    // Hires text takes its hue from COLPF2, so only the luminance of the first byte counts: hue 9
    // of 94 joined with the low digit C of 0C gives 9C.
    EXPECT_EQ(hires.ColorRegisters[acrCOLPF1], 0x9C);
}

TEST(AtrViewFile, ReadingErrors)
{
    // This is an unfinished array with one valid page. A case appends the second page and the
    // closing bracket, which shows that errors name the right page: Pages[1] counts from zero,
    // while "Strona 2" counts from one.
    const std::string pages = "[{\"View\":\"01\",\"SelectedFont\":\"01\",\"Width\":1,\"Height\":1},";
    // The cases pin the positions and limits in the messages. A number out of range is reported at
    // its last digit, with the column restarting after a line break: 1e999 starts in column 12 and
    // ends in 16. An unreadable version becomes 0 and a missing ColoredGfx becomes -1. Set 5
    // exceeds what the format can number, while set 4 is legal but absent from a file with two
    // sets, so the two fail differently.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "Plik ATRVIEW jest pusty."},
        {"[1]", "Plik ATRVIEW nie zawiera obiektu JSON."},
        {Document({{"Version", "1e999"}}), "Liczba w tekscie JSON jest poza zakresem (wiersz 1, kolumna 16)."},
        {"{\"Pages\":\n[{\"Width\":-1e400}]}", "Liczba w tekscie JSON jest poza zakresem (wiersz 2, kolumna 16)."},
        {Document({{"Version", "1910"}}), "Nieobslugiwana wersja ATRVIEW: 1910."},
        {Document({{"Version", "\"20x3\""}}), "Nieobslugiwana wersja ATRVIEW: 0."},
        {Document({{"ColoredGfx", ""}}), "Nieobslugiwany tryb ColoredGfx w ATRVIEW: -1."},
        {Document({{"ColoredGfx", "4"}}), "Nieobslugiwany tryb ColoredGfx w ATRVIEW: 4."},
        {Document({{"Colors", "\"0A\""}}), "Pole Colors musi zawierac co najmniej dwa kolory."},
        {Document({{"Colors", "\"0A0\""}}), "Pole Colors ma nieparzysta liczbe cyfr szesnastkowych."},
        {Document({{"Colors", "\"0A0G\""}}), "Pole Colors zawiera nieprawidlowa wartosc przy bajcie 1."},
        {Document({{"Colors", "\"0A0B0C0D\""}}), "Kolorowy ATRVIEW wymaga szesciu wpisow Colors."},
        {Document({{"ColoredGfx", "3"}, {"Colors", "\"0001020304050607\""}}),
         "ATRVIEW w trybie Graphics 10 wymaga dziesieciu wpisow Colors."},
        {Document({{"Data", "\"" + Hex(1000, "00") + "\""}}),
         "Pole Data ma 1000 bajtow; oczekiwano od 1 do 4 charsetow po 1024 bajtow."},
        {Document({{"Data", "\"" + Hex(5 * 1024, "00") + "\""}}),
         "Pole Data ma 5120 bajtow; oczekiwano od 1 do 4 charsetow po 1024 bajtow."},
        {Document({{"Pages", pages + "7]"}}), "Wpis Pages[1] nie jest obiektem JSON."},
        {Document({{"Width", "0"}}), "Nieprawidlowy rozmiar strony ATRVIEW: 0x2 znakow."},
        {Document({{"Height", "257"}}), "Nieprawidlowy rozmiar strony ATRVIEW: 2x257 znakow."},
        {Document({{"Chars", "\"010203\""}}), "Strona ATRVIEW ma 3 bajtow znakow zamiast 4."},
        {Document({{"Chars", "\"0102030X\""}}), "Pole Chars/View zawiera nieprawidlowa wartosc przy bajcie 3."},
        {Document({{"Lines", "\"01\""}}), "Strona ATRVIEW ma 1 wpisow charsetow zamiast 2."},
        {Document({{"Lines", "\"0105\""}}), "Wiersz 1 wskazuje nieprawidlowy charset 5."},
        {Document({{"Lines", "\"0301\""}}), "Strona 1 wskazuje charset, ktorego nie ma w pliku."},
        {Document({{"Lines", "\"0104\""}}), "Wiersz 1 strony 1 wskazuje nieistniejacy charset 4."},
        {Document({{"Pages", pages + "{\"SelectedFont\":\"0303\"}]"}}),
         "Strona 2 wskazuje charset, ktorego nie ma w pliku."},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(message);
        EXPECT_TRUE(ThrowsMessage<EAtrViewFormatError>([&, &text = text] { Read(text); }, message));
        // The document is filled with a valid page first. Otherwise the check for empty Pages
        // would pass even if a failed read left old contents in place.
        TAtrViewDocument document = Read(Document());
        std::string error;
        EXPECT_FALSE(TryReadAtrViewDocument(ToBytes(text), document, error));
        EXPECT_EQ(error, message);
        EXPECT_TRUE(document.Pages.empty());
    }
    EXPECT_THROW(Read("{\"Version\":"), EAtrViewFormatError);

    // Pages that all lean on the root's cells cannot multiply it without bound.
    std::string many = "[";
    // The inclusive bound makes one page more than the limit, 1025 entries.
    for (int i = 0; i <= AtrViewMaxPages; ++i) many += i == 0 ? "{}" : ",{}";
    EXPECT_TRUE(ThrowsMessage<EAtrViewFormatError>([&] { Read(Document({{"Pages", many + "]"}})); },
                                                   "Plik ATRVIEW ma 1025 stron; obslugiwane jest najwyzej 1024."));
}

TEST(AtrViewFile, PagesKeepOnlyTheirOwnRowsOfALongRootText)
{
    // Every page leans on a root row-set text far longer than its one row; what the pages keep
    // must not grow with that text times the number of pages.
    std::string pages = "[";
    // Exactly the limit this time, so the read must succeed.
    for (int i = 0; i < AtrViewMaxPages; ++i) pages += i == 0 ? "{}" : ",{}";
    const TAtrViewDocument document = Read(Document({{"Width", "1"},
                                                     {"Height", "1"},
                                                     {"Chars", "\"07\""},
                                                     {"Lines", "\"" + Hex(256 * 1024, "02") + "\""},
                                                     {"Pages", pages + "]"}}));
    ASSERT_EQ(document.Pages.size(), static_cast<std::size_t>(AtrViewMaxPages));
    std::size_t kept = 0;
    for (const TAtrViewPage& page : document.Pages) {
        EXPECT_EQ(page.LineCharacterSets, Bytes{1});
        // Capacity is counted, not size, because a vector cut down to one entry can still hold the
        // whole decoded buffer. With 262144 bytes of row sets, 1024 such pages would hold 256 MiB.
        kept += page.LineCharacterSets.capacity() + page.Characters.capacity();
    }
    EXPECT_LE(kept, 64u * static_cast<std::size_t>(AtrViewMaxPages));

    // A bad digit far past the rows a page uses is still an error.
    std::string lines = Hex(1000, "01");
    // Two digits make a byte, so character 1500 is the first digit of byte 750, while the pages
    // here have only two rows.
    lines[1500] = 'x';
    EXPECT_TRUE(ThrowsMessage<EAtrViewFormatError>(
        [&] { Read(Document({{"Lines", "\"" + lines + "\""}, {"Pages", pages + "]"}})); },
        "Pole Lines/SelectedFont zawiera nieprawidlowa wartosc przy bajcie 750."));
}

TEST(AtrViewFile, RendersPagesPerMode)
{
    TAtrViewDocument document;
    document.CharacterSets.assign(1, Bytes(1024));
    // A glyph takes eight bytes, one per scanline, so these are the top two lines of character 1.
    // The page shows it twice, as 01 and, with the inverse bit set, as 81.
    document.CharacterSets[0][8 * 1 + 0] = 0x0F;
    document.CharacterSets[0][8 * 1 + 1] = 0x9C;
    document.Pages.push_back({"P", 2, 1, {0x01, 0x81}, {0}});
    struct Case {
        TAtariGraphicsMode Mode;
        Bytes FirstTwoLines;
    };
    // The four bytes are two scanlines of two cells. Five-colour leaves the inverse cell's bits
    // alone, and hires flips them, 0F to F0. In nine-colour mode the normal 9C becomes 84 (9 to 8,
    // 12 to 4), and the inverse one 63.
    const Case cases[] = {
        {agmFiveColorChar, {0x0F, 0x0F, 0x9C, 0x9C}},
        {agmHiresChar, {0x0F, 0xF0, 0x9C, 0x63}},
        // Normal cells map 9-11 to 8 and 12-15 to 4-7; inverse cells through their own table.
        {agmGtiaNineColor, {0x07, 0x70, 0x84, 0x63}},
    };
    for (const Case& c : cases) {
        document.GraphicsMode = c.Mode;
        const Bytes raster = RenderAtrViewPage(document, 0);
        ASSERT_EQ(raster.size(), 16u);
        EXPECT_EQ(Bytes(raster.begin(), raster.begin() + 4), c.FirstTwoLines) << static_cast<int>(c.Mode);
    }
    EXPECT_TRUE(ThrowsMessage<EAtrViewFormatError>([&] { RenderAtrViewPage(document, 1); },
                                                   "Indeks strony ATRVIEW poza zakresem: 1."));
}

TAtariExportPayload CharacterPayload(TAtariGraphicsMode mode, int width, int height, int sets)
{
    TAtariExportPayload p;
    p.GraphicsMode = mode;
    p.HasCharacterData = true;
    p.CharacterScreenWidth = width;
    p.CharacterScreenHeight = height;
    // The product wraps at 256: 00, 41, 82, C3, 04 and so on. The step is odd, so no value repeats
    // within 256 cells, and a misplaced cell shows up in a comparison.
    for (int i = 0; i < width * height; ++i) p.CharacterScreenData.push_back(static_cast<std::uint8_t>(i * 0x41));
    for (int r = 0; r < height; ++r) {
        p.CharacterRowSetLow.push_back(static_cast<std::uint8_t>(r % sets));
        p.CharacterRowSetHigh.push_back(0);
    }
    for (int s = 0; s < sets; ++s) p.CharacterSets.push_back(Bytes(1024, static_cast<std::uint8_t>(0x11 * s)));
    // Register r gets 20 + 11 * r in hex, from 20 up to A8. The values all differ, so a swapped
    // register is visible: COLPF0 is 64, COLPF1 75, COLPF2 86, COLPF3 97 and COLBK A8.
    for (std::size_t r = 0; r < 9; ++r) p.ColorRegisters[r] = static_cast<std::uint8_t>(0x20 + 0x10 * r + r);
    return p;
}

TEST(AtrViewFile, WritesTheExactDocument)
{
    TAtariExportPayload payload = CharacterPayload(agmFiveColorChar, 2, 1, 2);
    // The single row uses the second set, so Lines must read 02. The helper's own 0 would not show
    // whether the index is carried over.
    payload.CharacterRowSetLow = {1};
    payload.ProportionalPixels = true;
    payload.ScreenName = "Ekran \xC3\xB3";
    const Bytes data = WriteAtrViewDocument(payload);
    // Member order and spelling are part of the check. The two sets are repeated as 0, 1, 0, 1 to
    // fill the four places in Data, and the UTF-8 pair C3 B3 of the name comes out as the escape
    // for U+00F3.
    const std::string expected =
        "\xEF\xBB\xBF{\"Version\":\"2023\",\"ColoredGfx\":\"2\",\"Chars\":\"0041\",\"Width\":2,\"Height\":1,"
        "\"Lines\":\"02\",\"Colors\":\"75A864758697161AB4BA\",\"Fontname1\":\"Default.fnt\","
        "\"Fontname2\":\"Default.fnt\",\"Fontname3\":\"Default.fnt\",\"Fontname4\":\"Default.fnt\",\"Data\":\"" +
        Hex(1024, "00") + Hex(1024, "11") + Hex(1024, "00") + Hex(1024, "11") +
        "\",\"FortyBytes\":\"1\",\"Pages\":[{\"Nr\":1,\"Name\":\"Ekran \\u00F3\",\"View\":\"0041\","
        "\"SelectedFont\":\"02\",\"Width\":2,\"Height\":1}],\"Tiles\":[]}";
    EXPECT_EQ(std::string(data.begin(), data.end()), expected);

    // Hires colours: PF2's hue with PF1's luminance, then PF2.
    const Bytes hiresData = WriteAtrViewDocument(CharacterPayload(agmHiresChar, 48, 1, 1));
    const std::string text(hiresData.begin(), hiresData.end());
    EXPECT_NE(text.find("\"ColoredGfx\":\"0\""), std::string::npos);
    // COLPF1 is 75 and COLPF2 is 86, which gives 85 and then 86. The four entries hires has no use
    // for are zero.
    EXPECT_NE(text.find("\"Colors\":\"858600000000161AB4BA\""), std::string::npos);
    EXPECT_NE(text.find("\"FortyBytes\":\"2\""), std::string::npos);
    const Bytes narrow = WriteAtrViewDocument(CharacterPayload(agmFiveColorChar, 32, 1, 1));
    EXPECT_NE(std::string(narrow.begin(), narrow.end()).find("\"FortyBytes\":\"0\""), std::string::npos);
}

TEST(AtrViewFile, WriterRefusesWhatItCannotHold)
{
    using Change = void (*)(TAtariExportPayload&);
    // Each change breaks one rule of a payload that is otherwise valid. In the last case the high
    // byte 1 joins the low byte 2 of that row, giving set 258.
    const std::vector<std::pair<Change, std::string>> cases = {
        {[](TAtariExportPayload& p) { p.GraphicsMode = agmFourColorWide; },
         "Eksport ATRVIEW wymaga aktywnego ekranu znakowego hires albo 5-kolor."},
        {[](TAtariExportPayload& p) { p.HasCharacterData = false; },
         "Eksport ATRVIEW wymaga aktywnego ekranu znakowego hires albo 5-kolor."},
        {[](TAtariExportPayload& p) { p.CharacterScreenData.pop_back(); }, "Dane ekranu znakowego sa niekompletne."},
        {[](TAtariExportPayload& p) { p.CharacterSets.assign(5, Bytes(1024)); },
         "ATRVIEW obsluguje od 1 do 4 charsetow. Aktualnie: 5."},
        {[](TAtariExportPayload& p) { p.CharacterRowSetHigh.pop_back(); },
         "Brakuje przypisania charsetow do wierszy ekranu."},
        {[](TAtariExportPayload& p) { p.CharacterSets[1].pop_back(); }, "Charset 1 ma 1023 bajtow zamiast 1024."},
        {[](TAtariExportPayload& p) { p.CharacterRowSetHigh[2] = 1; },
         "Wiersz 2 uzywa charsetu 258; ATRVIEW obsluguje maksymalnie cztery."},
    };
    for (const auto& [change, message] : cases) {
        // A fresh payload per case keeps one change from hiding the next.
        TAtariExportPayload payload = CharacterPayload(agmFiveColorChar, 4, 3, 3);
        change(payload);
        EXPECT_TRUE(ThrowsMessage<EAtrViewFormatError>([&] { WriteAtrViewDocument(payload); }, message));
    }
}

TEST(AtrViewFile, WrittenScreenReadsBack)
{
    using enum TAtariColorRegister;
    TAtariExportPayload payload = CharacterPayload(agmFiveColorChar, 40, 3, 3);
    payload.ScreenName = "Plansza";
    const TAtrViewDocument document = ReadAtrViewDocument(WriteAtrViewDocument(payload));
    EXPECT_EQ(document.GraphicsMode, agmFiveColorChar);
    ASSERT_EQ(document.CharacterSets.size(), 4u); // always four in the file
    EXPECT_EQ(document.CharacterSets[2], payload.CharacterSets[2]);
    // The payload has three sets, so the fourth place repeats from the first.
    EXPECT_EQ(document.CharacterSets[3], payload.CharacterSets[0]);
    ASSERT_EQ(document.Pages.size(), 1u);
    EXPECT_EQ(document.Pages[0].Name, "Plansza");
    EXPECT_EQ(document.Pages[0].Characters, payload.CharacterScreenData);
    EXPECT_EQ(document.Pages[0].LineCharacterSets, payload.CharacterRowSetLow);
    // Only these five registers survive the trip. The payload's COLPM0 is not stored, so the
    // reader returns the default for it.
    for (TAtariColorRegister r : {acrCOLBK, acrCOLPF0, acrCOLPF1, acrCOLPF2, acrCOLPF3})
        EXPECT_EQ(document.ColorRegisters[r], payload.ColorRegisters[r]);
    EXPECT_EQ(document.ColorRegisters[acrCOLPM0], DefaultColorRegisters()[acrCOLPM0]);
}

} // namespace
} // namespace orvik::atr_view_file_tests
