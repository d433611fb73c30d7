/*
 * Checks how raw Atari picture bytes are turned into ranked import candidates and how a chosen
 * candidate is then decoded into a payload. The tests build file bytes by hand or through the
 * exporter, pass them with a file name to ListAtariImportCandidates, and compare the scores and
 * layouts that come back. One of those candidates then goes to ImportAtariBinary with the same
 * bytes, since it describes the layout but the pixels are read from the data. Expected scores,
 * list order and error texts are compared exactly, so a change to the ranking or to a message
 * shows up here.
 */
#include "exchange/AtariBinaryImport.h"

#include "exchange/AtariBinaryExport.h"
#include "exchange/AtrViewFile.h"
#include "exchange/ExchangeTestSupport.h"
#include "exchange/Graph2FontMch.h"
#include "model/AtariPixelPacking.h"
#include "model/PixelImage.h"
#include "model/ThrowsMessage.h"

#include <gtest/gtest.h>

namespace orvik::atari_binary_import_tests {
namespace {

using Bytes = std::vector<std::uint8_t>;
using enum TAtariGraphicsMode;
using enum TAtariBinaryImportFormat;
using enum TAtariBinaryImportProfile;

// Lines that never repeat and never pass as nine-colour GTIA ($9x bytes).
Bytes Raster(int rowBytes, int lines)
{
    // Bytes run from 0x90 to 0xEF, so the high nibble is at least 9, while nine-colour pixels only
    // reach 8. Each line starts 7 higher than the one before (0x90, then 0x97), so neighbouring
    // lines differ and cannot be folded into a repeated pair.
    Bytes data;
    for (int l = 0; l < lines; ++l)
        for (int c = 0; c < rowBytes; ++c) data.push_back(static_cast<std::uint8_t>(0x90 + (l * 7 + c) % 0x60));
    return data;
}

// One expected candidate, filled by position in the tables below, so the field order must match
// those rows. ImportedHeight counts lines after folding: a 192-line file with LineRepeat 4 has
// ImportedHeight 48.
struct TExpected {
    TAtariBinaryImportFormat Format;
    TAtariBinaryImportProfile Profile;
    TAtariGraphicsMode Mode;
    int RowBytes, ImportedHeight, LineRepeat, Score;
};

// Compares only the first expected.size() entries, in order; further candidates are allowed. Tests
// that need an exact count assert the size themselves.
void ExpectCandidates(const TAtariBinaryImportCandidates& found, const std::vector<TExpected>& expected)
{
    // Guards the indexing below. A fatal assertion leaves only this helper, so the calling test
    // carries on after it.
    ASSERT_GE(found.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const TExpected& e = expected[i];
        EXPECT_EQ(found[i].Format, e.Format);
        EXPECT_EQ(found[i].Profile, e.Profile);
        EXPECT_EQ(found[i].GraphicsMode, e.Mode);
        EXPECT_EQ(found[i].RowBytes, e.RowBytes);
        EXPECT_EQ(found[i].ImportedHeight, e.ImportedHeight);
        EXPECT_EQ(found[i].LineRepeat, e.LineRepeat);
        EXPECT_EQ(found[i].Score, e.Score);
    }
}

// Covers headerless dumps, where the size has to reveal the layout. A known extension adds 1000 to
// the score, as 1220 against 220 shows for the same bytes.
TEST(AtariBinaryImport, RawDumpsAreRecognisedByExtensionAndSize)
{
    const Bytes gr8 = Raster(40, 192);
    TAtariBinaryImportCandidates found = ListAtariImportCandidates("picture.GR8", gr8);
    ASSERT_EQ(found.size(), 3u) << "the colours profile fits no width";
    // 7680 bytes divide evenly three ways: 40 x 192, 32 x 240 and 48 x 160. The 40-byte layout
    // leads the other two by 200.
    ExpectCandidates(found, {{aifGr8, aipRaw, agmMonoHires, 40, 192, 1, 1220},
                             {aifGr8, aipRaw, agmMonoHires, 32, 240, 1, 1020},
                             {aifGr8, aipRaw, agmMonoHires, 48, 160, 1, 1020}});

    // Without a known extension every format is tried; equal scores keep the format order.
    found = ListAtariImportCandidates("picture.bin", gr8);
    // The order of these rows matters as much as the scores: four formats tie at 220, and a sort
    // that did not keep ties in format order would fail here.
    ExpectCandidates(found, {{aifGr8, aipRaw, agmMonoHires, 40, 192, 1, 220},
                             {aifGr9, aipRaw, agmGtiaSixteenShades, 40, 192, 1, 220},
                             {aifG11, aipRaw, agmGtiaSixteenColors, 40, 192, 1, 220},
                             {aifMchRaw, aipRaw, agmMonoHires, 40, 192, 1, 220},
                             {aifMchRaw, aipRaw, agmFourColorWide, 40, 192, 1, 219}});
    const auto mic = std::find_if(found.begin(), found.end(), [](const auto& c) {
        return c.Format == aifMic && c.GraphicsMode == agmFourColorWide && c.RowBytes == 40;
    });
    ASSERT_NE(mic, found.end());
    EXPECT_EQ(mic->Score, 200) << "MIC prefers the colours profile";
    EXPECT_TRUE(std::none_of(found.begin(), found.end(),
                             [](const auto& c) { return c.GraphicsMode == agmGtiaNineColor; }));

    // Graphics 10 with its nine colours, lines repeated in fours.
    Bytes g10;
    for (int l = 0; l < 192; ++l)
        for (int c = 0; c < 40; ++c) g10.push_back(static_cast<std::uint8_t>((l / 4 + c) % 0x88));
    // The nine trailing bytes bring the file to 7689 bytes, which selects the profile with
    // colours. They are all different, so a register read from the wrong position would be
    // noticed.
    g10.insert(g10.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9});
    found = ListAtariImportCandidates("x.g10", g10);
    ExpectCandidates(found, {{aifG10, aipColors, agmGtiaNineColor, 40, 192, 1, 1220},
                             {aifG10, aipColors, agmGtiaNineColor, 40, 48, 4, 1220}});
    EXPECT_TRUE(found[1].ProportionalPixels);
    // Importing with LineRepeat 4 keeps one line of each group: 192 / 4 = 48 lines, and 40 bytes
    // at two pixels each give a width of 80.
    const TAtariImportPayload folded = ImportAtariBinary("x.g10", g10, found[1]);
    EXPECT_EQ(folded.Height, 48);
    EXPECT_EQ(folded.Width, 80);
    EXPECT_TRUE(folded.ProportionalPixels);
    EXPECT_EQ(Bytes(folded.PackedPixels.begin() + 40, folded.PackedPixels.begin() + 80),
              Bytes(g10.begin() + 160, g10.begin() + 200));
    EXPECT_TRUE(folded.HasColorRegisters);
    EXPECT_EQ(folded.ColorRegisters.Values, (std::array<std::uint8_t, 9>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // MIC: 7,684 bytes fit only with the four colours; a nibble 9 rules out nine colours.
    Bytes micData(7684, 0x11);
    found = ListAtariImportCandidates("x.mic", micData);
    // all_of is also true for an empty list; the any_of check that follows proves that candidates
    // exist.
    EXPECT_TRUE(std::all_of(found.begin(), found.end(), [](const auto& c) { return c.Profile == aipColors; }));
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const auto& c) { return c.GraphicsMode == agmGtiaNineColor; }));
    // A single byte with low nibble 9 is enough to drop the nine-colour reading, because its pixel
    // values stop at 8.
    micData[100] = 0x19;
    found = ListAtariImportCandidates("x.mic", micData);
    EXPECT_TRUE(std::none_of(found.begin(), found.end(), [](const auto& c) { return c.GraphicsMode == agmGtiaNineColor; }));

    EXPECT_TRUE(ListAtariImportCandidates("x.gr8", {}).empty());
    // 1003 is not a multiple of 32, 40 or 48 bytes, and taking off 4 or 9 colour bytes does not
    // make it one, so no raw layout fits.
    Bytes unknown(1003, 0);
    EXPECT_TRUE(ListAtariImportCandidates("x.dat", unknown).empty());
}

// Builds a Graph2Font file of the given width and variant. The picture is 30 rows of cells with 9
// bytes each, an attribute byte followed by eight bitmap lines, hence 270 * rowBytes. Whatever
// follows the picture stays zero.
Bytes MchFile(int rowBytes, TGraph2FontMchVariant variant, std::uint8_t modeByte)
{
    Bytes data(static_cast<std::size_t>(Graph2FontMchSize(rowBytes, variant)), 0);
    // Attribute bytes, at multiples of 9, are skipped and stay zero. Bitmap bytes lie between 0x90
    // and 0xDF, which again rules out nine colours.
    for (std::size_t i = 0; i < 270u * static_cast<std::size_t>(rowBytes); ++i)
        if (i % 9 != 0) data[i] = static_cast<std::uint8_t>(0x90 + i % 0x50);
    // The mode bits share the attribute byte of the first cell, so this has to overwrite offset 0
    // without moving anything.
    data[0] = modeByte;
    return data;
}

// Here the mode byte names the graphics mode, and the list adds a second reading 5 points lower.
// Repeated lines and paired PMG tables multiply the candidates further.
TEST(AtariBinaryImport, Graph2FontMchCandidates)
{
    // Bit 1 clear and bits 2-3 = 1: five-colour characters, with the four-colour bitmap as twin.
    Bytes data = MchFile(40, TGraph2FontMchVariant::gmvShort, 0x05);
    // Offset 9 is the attribute byte of the second cell, and its top bit marks the cell as
    // inverse. That is what makes MchHasCharacterAttributes true below.
    data[9] = 0x80; // one inverse cell
    TAtariBinaryImportCandidates found = ListAtariImportCandidates("x.mch", data);
    ASSERT_EQ(found.size(), 2u);
    ExpectCandidates(found, {{aifMch, aipColors, agmFiveColorChar, 40, 240, 1, 1320},
                             {aifMch, aipColors, agmFourColorWide, 40, 240, 1, 1315}});
    EXPECT_EQ(found[0].MchVariant, TAtariMchImportVariant::aimvShort);
    EXPECT_TRUE(found[0].MchHasCharacterAttributes);
    EXPECT_FALSE(found[0].HasPmg);

    // Bits 2-3 = 2 with bits 4-5 = 3, and bits 2-3 = 3, name no mode.
    EXPECT_TRUE(ListAtariImportCandidates("x.mch", MchFile(40, TGraph2FontMchVariant::gmvShort, 0x38)).empty());
    EXPECT_TRUE(ListAtariImportCandidates("x.mch", MchFile(40, TGraph2FontMchVariant::gmvShort, 0x0C)).empty());

    // A four-colour bitmap whose lines and colour tables repeat in pairs, with PMG tables in
    // equal pairs: proportional (+1), double-line (+2), both (+3), and the twins 5 lower.
    data = MchFile(32, TGraph2FontMchVariant::gmvMedium, 0x06);
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 32; ++c)
            for (int k = 1; k < 8; k += 2) {
                const std::size_t cell = (static_cast<std::size_t>(r) * 32 + static_cast<std::size_t>(c)) * 9;
                // Cell bytes 1 to 8 hold the bitmap lines. With k = 1, 3, 5, 7, byte 2 copies byte
                // 1, byte 4 copies byte 3 and so on, so 240 lines can fold into 120 pairs. The
                // zero colour tables already match.
                data[cell + 1 + static_cast<std::size_t>(k)] = data[cell + static_cast<std::size_t>(k)];
            }
    found = ListAtariImportCandidates("x.bin", data);
    // Two modes, two line repeats and two PMG resolutions give 2 * 2 * 2 = 8 candidates. Only the
    // best twin is compared below: 223 - 5 = 218.
    ASSERT_EQ(found.size(), 8u);
    ExpectCandidates(found, {{aifMch, aipColors, agmFourColorWide, 32, 120, 2, 223},
                             {aifMch, aipColors, agmFourColorWide, 32, 240, 1, 222},
                             {aifMch, aipColors, agmFourColorWide, 32, 120, 2, 221},
                             {aifMch, aipColors, agmFourColorWide, 32, 240, 1, 220},
                             {aifMch, aipColors, agmFiveColorChar, 32, 120, 2, 218}});
    EXPECT_EQ(found[0].PmgResolution, TPmgResolution::pmrDoubleLine);
    EXPECT_EQ(found[2].PmgResolution, TPmgResolution::pmrSingleLine);
    EXPECT_TRUE(found[0].HasPmg);
}

// Candidates are plain data that a caller can alter, so the importer checks them against the file
// again. Each case spoils a fresh copy of a valid candidate and expects the exact message.
TEST(AtariBinaryImport, ImportRefusesCandidatesThatDoNotFit)
{
    const Bytes gr8 = Raster(40, 192);
    const TAtariBinaryImportCandidate good = ListAtariImportCandidates("x.gr8", gr8)[0];
    using Change = void (*)(TAtariBinaryImportCandidate&);
    // The lambdas capture nothing, which lets them convert to the plain function pointer type
    // Change. Where a case breaks several rules, the expected message also fixes which check comes
    // first.
    const std::vector<std::pair<Change, std::string>> cases = {
        {[](TAtariBinaryImportCandidate& c) { c.RowBytes = 36; }, "Nieprawidlowa szerokosc rastra Atari: 36 bajtow."},
        {[](TAtariBinaryImportCandidate& c) { c.SourceHeight = 241; }, "Nieprawidlowa wysokosc rastra Atari: 241 linii."},
        {[](TAtariBinaryImportCandidate& c) { c.LineRepeat = 5; }, "Nieprawidlowy mnoznik linii importowanego obrazu."},
        {[](TAtariBinaryImportCandidate& c) { c.LineRepeat = 0; }, "Nieprawidlowy mnoznik linii importowanego obrazu."},
        {[](TAtariBinaryImportCandidate& c) { c.LineRepeat = 2; },
         "Linie pliku nie tworza identycznych grup wymaganych przez proporcjonalny piksel."},
        {[](TAtariBinaryImportCandidate& c) {
             c.Format = aifGr9;
             c.Profile = aipColors;
         },
         "Wybrany profil kolorow nie jest obslugiwany przez format."},
        {[](TAtariBinaryImportCandidate& c) { c.SourceHeight = 100; }, "Plik ma 7680 bajtow zamiast oczekiwanych 4000."},
        {[](TAtariBinaryImportCandidate& c) {
             // Twelve lines are not a multiple of 8 either, but the size error is expected: 12 *
             // 32 = 384 bytes against 7680. The size check therefore comes before the MCHRAW
             // height check.
             c.Format = aifMchRaw;
             c.SourceHeight = 12;
             c.RowBytes = 32;
         },
         "Plik ma 7680 bajtow zamiast oczekiwanych 384."},
        {[](TAtariBinaryImportCandidate& c) {
             c.Format = aifMch;
             c.MchVariant = TAtariMchImportVariant::aimvShort;
         },
         "Rozmiar pliku nie odpowiada wybranemu wariantowi Graph2Font MCH."},
    };
    for (const auto& [change, message] : cases) {
        TAtariBinaryImportCandidate candidate = good;
        change(candidate);
        EXPECT_TRUE(ThrowsMessage<EAtariBinaryImportError>([&] { ImportAtariBinary("x.gr8", gr8, candidate); }, message));
    }
    TAtariBinaryImportCandidate mchRaw = good;
    mchRaw.Format = aifMchRaw;
    mchRaw.RowBytes = 40;
    // This time the data is 40 * 12 = 480 bytes and matches the candidate, so the rule about
    // multiples of 8 is the one reported.
    mchRaw.SourceHeight = 12;
    EXPECT_TRUE(ThrowsMessage<EAtariBinaryImportError>([&] { ImportAtariBinary("x", Raster(40, 12), mchRaw); },
                                                       "Wysokosc rastra MCHRAW musi byc wielokrotnoscia 8 linii."));
    TAtariBinaryImportCandidate page = good;
    page.Format = aifAtrView;
    page.AtrViewPageIndex = 3;
    // 2048 hex digits describe the 1024 bytes of one character set, and the view is a single cell,
    // so page index 3 lies out of range.
    const std::string atrView = "{\"Version\":2023,\"ColoredGfx\":1,\"Data\":\"" + std::string(2048, '0') +
                                "\",\"Width\":1,\"Height\":1,\"Chars\":\"00\",\"Lines\":\"01\"}";
    EXPECT_TRUE(ThrowsMessage<EAtariBinaryImportError>(
        [&] { ImportAtariBinary("x", Bytes(atrView.begin(), atrView.end()), page); },
        "Nieprawidlowy numer strony ATRVIEW: 3."));
}

// A missing file raises EFOpenError and an oversized one EAtariBinaryImportError, so callers can
// tell the two apart. The limit is 64 * 1024 * 1024 = 67108864 bytes.
TEST(AtariBinaryImport, ReadsWholeFilesUpToTheImportLimit)
{
    test::TScratchFolder folder;
    const auto missing = folder / "missing.gr8";
    EXPECT_TRUE(ThrowsMessage<EFOpenError>([&] { ReadAtariImportFile(missing); }, "Plik nie istnieje: " + missing.string()));
    const auto huge = folder / "huge.bin";
    test::WriteFile(huge, "x");
    std::filesystem::resize_file(huge, 70000000); // sparse: nothing is written or read
    EXPECT_TRUE(ThrowsMessage<EAtariBinaryImportError>(
        [&] { ReadAtariImportFile(huge); }, "Plik ma 70000000 bajtow i przekracza limit importu 67108864 bajtow."));
    test::WriteFile(folder / "small.gr8", "abc");
    EXPECT_EQ(ReadAtariImportFile(folder / "small.gr8"), (Bytes{'a', 'b', 'c'}));
}

// Makes a test picture that uses the mode's pixel range. The x * y term changes the step between
// lines from column to column, so swapped or shifted lines do not go unnoticed. With four values,
// pixel (1, 0) is 3 and pixel (1, 1) is 9 % 4 = 1.
TPixelImage Picture(TAtariGraphicsMode mode, int width, int height)
{
    TPixelImage image(width, height);
    const int values = MaxPixelValueForMode(mode) + 1;
    image.SetMaxPixelValue(values - 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.SetPixel(x, y, static_cast<std::uint8_t>((x * 3 + y * 5 + x * y) % values));
    return image;
}

// Gives the nine registers distinct values from 0x16 to 0x96 in steps of 0x10, so that a mix-up
// between registers is visible.
TAtariColorRegisters Colors()
{
    TAtariColorRegisters registers;
    for (std::size_t r = 0; r < 9; ++r) registers[r] = static_cast<std::uint8_t>(0x16 + 0x10 * r);
    return registers;
}

// Exports the picture, lists the file and imports the best candidate that fits the wish.
TAtariImportPayload RoundTrip(const TAtariExportPayload& payload, TAtariBinaryExportFormat format,
                              TAtariBinaryExportProfile profile, bool proportional = false)
{
    TAtariBinaryExportOptions options = DefaultAtariBinaryExportOptions(format);
    options.Profile = profile;
    // The profile is set before this call so that the fitting sees the requested one.
    // TargetRowBytes is read from the options only afterwards, when the candidates are matched.
    FitAtariBinaryExportOptions(options, payload);
    const Bytes data = BuildAtariBinaryExportData(payload, options);
    const std::string name = "picture" + AtariBinaryFormatInfo(format).Extension;
    const TAtariBinaryImportCandidates found = ListAtariImportCandidates(name, data);
    // Candidates arrive best first, so the first match is also the highest ranked one with this
    // mode, pixel shape and width.
    for (const auto& c : found)
        if (c.GraphicsMode == payload.GraphicsMode && c.ProportionalPixels == proportional &&
            c.RowBytes == options.TargetRowBytes)
            return ImportAtariBinary(name, data, c);
    // A function that returns a value cannot use a fatal assertion, so the failure is recorded and
    // an empty payload goes back to the caller.
    ADD_FAILURE() << "no candidate for " << name;
    return {};
}

// Sends a picture per format through the exporter and back, and compares packed bytes, which
// catches errors in both pixel order and line folding.
TEST(AtariBinaryImport, ExportedBitmapsComeBackPixelForPixel)
{
    using enum TAtariBinaryExportFormat;
    using enum TAtariBinaryExportProfile;
    struct Case {
        TAtariBinaryExportFormat Format;
        TAtariBinaryExportProfile Profile;
        TAtariGraphicsMode Mode;
        int Width, Height;
        // Proportional is used twice: to build the payload and to pick the candidate with the same
        // pixel shape. ColorsBack says whether the registers are compared after the import.
        bool Proportional;
        bool ColorsBack;
    };
    // Between them the rows cover all three line widths: 256 mono pixels take 32 bytes, 160
    // four-colour pixels take 40, and 192 four-colour pixels take 48.
    const Case cases[] = {
        {abfGr7, abpColors, agmFourColorWide, 160, 96, true, true},
        {abfGr8, abpRaw, agmMonoHires, 320, 192, false, false},
        {abfGr9, abpRaw, agmGtiaSixteenShades, 80, 192, false, false},
        {abfG10, abpColors, agmGtiaNineColor, 80, 48, true, true},
        {abfG11, abpRaw, agmGtiaSixteenColors, 80, 60, true, false},
        {abfMic, abpColors, agmFourColorWide, 160, 192, false, true},
        {abfMic, abpRaw, agmFourColorWide, 160, 100, true, true},
        {abfMchBitmap, abpRaw, agmMonoHires, 256, 200, false, false},
        {abfMchG2fShort, abpColors, agmFourColorWide, 192, 120, true, true},
        {abfMchG2fShort, abpColors, agmGtiaNineColor, 80, 240, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AtariBinaryFormatInfo(c.Format).Key + " " + std::to_string(c.Width));
        const TPixelImage image = Picture(c.Mode, c.Width, c.Height);
        const TAtariExportPayload payload =
            BuildAtariExportPayload(1, "s", &image, c.Mode, Colors(), c.Proportional, {});
        const TAtariImportPayload back = RoundTrip(payload, c.Format, c.Profile, c.Proportional);
        EXPECT_EQ(back.GraphicsMode, c.Mode);
        EXPECT_EQ(back.Width, c.Width);
        EXPECT_EQ(back.Height, c.Height);
        EXPECT_EQ(back.PackedPixels, payload.PackedPixels);
        if (c.ColorsBack) {
            using enum TAtariColorRegister;
            for (TAtariColorRegister r : {acrCOLBK, acrCOLPF0, acrCOLPF1, acrCOLPF2})
                EXPECT_EQ(back.ColorRegisters[r], Colors()[r]) << static_cast<int>(r);
        }
    }
}

// Follows one character screen with two display list interrupts and a player through export and
// import. The payload is filled by hand so that each value can be traced to its place in the
// result.
TEST(AtariBinaryImport, Graph2FontMchKeepsCharactersDliAndPmg)
{
    using enum TAtariColorRegister;
    // A five-colour character screen of 40 x 30 cells, one inverse cell.
    TAtariExportPayload payload;
    payload.GraphicsMode = agmFiveColorChar;
    payload.Width = 160;
    payload.Height = 240;
    payload.RowBytes = 40;
    payload.ColorRegisters = Colors();
    payload.HasCharacterData = true;
    payload.CharacterScreenWidth = 40;
    payload.CharacterScreenHeight = 30;
    for (int i = 0; i < 40 * 30; ++i) payload.CharacterScreenData.push_back(static_cast<std::uint8_t>(i % 128));
    // Cell 41 is row 1, column 1. It shows character 3 with the inverse bit 0x80 set.
    payload.CharacterScreenData[41] = 0x83;
    payload.CharacterRowSetLow.assign(30, 0);
    payload.CharacterRowSetHigh.assign(30, 0);
    payload.CharacterSets.push_back(Bytes(1024));
    // The factor 13 is odd, so 256 consecutive bytes are all different and a wrong glyph or glyph
    // line gives a wrong value.
    for (std::size_t i = 0; i < 1024; ++i) payload.CharacterSets[0][i] = static_cast<std::uint8_t>(i * 13);
    // The bitmap is left at zero on purpose: the non-zero picture bytes checked after the import
    // can only come from the character set.
    payload.PackedPixels.assign(40 * 240, 0);
    payload.DliEntrySize = AtariDliEntrySize;
    TAtariColorRegisters dliColors = Colors();
    dliColors[acrCOLBK] = 0x84;
    // The first entry changes just a colour and the second just a player position, so the two
    // register masks can be checked separately.
    AppendPackedDliEntry(payload.DliData, 50, TAtariColorRegisterSet{acrCOLBK}, {}, dliColors, {});
    TDliPmgRegisters dliPmg;
    dliPmg[TDliPmgRegister::dprHPOSP0] = 150;
    AppendPackedDliEntry(payload.DliData, 100, {}, TDliPmgRegisterSet{TDliPmgRegister::dprHPOSP0}, dliColors, dliPmg);
    payload.DliEntryCount = 2;
    payload.HasDli = true;
    payload.HasPmg = true;
    payload.PmgResolution = 1;
    payload.PmgDisplayLineOffset = 32;
    payload.PmgMemory.assign(2048, 0);
    // The display offset of 32 is subtracted from the memory line: 40 - 32 = 8. Player 0 starts at
    // 1024 and each player takes 256 bytes.
    payload.PmgMemory[1024 + 40] = 0x7E; // player 0, PMG line 40 = picture line 8
    payload.PmgMissileOffset = 768;
    payload.PmgPlayerOffsets = {1024, 1280, 1536, 1792};
    payload.PmgRegisters = {1, 0x80, 0x11, 3, 0x3E, 0, 0x1A, 0x2A, 0x3A, 0x4A, 120, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};

    TAtariBinaryExportOptions options = DefaultAtariBinaryExportOptions(TAtariBinaryExportFormat::abfMchG2fShort);
    FitAtariBinaryExportOptions(options, payload);
    const Bytes data = BuildAtariBinaryExportData(payload, options);
    ASSERT_EQ(data.size(), 16880u);
    const TAtariBinaryImportCandidates found = ListAtariImportCandidates("screen.mch", data);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].GraphicsMode, agmFiveColorChar);
    // The options began with the short format, but this payload carries DLI and PMG data, and the
    // fitted file is recognised as the medium variant.
    EXPECT_EQ(found[0].MchVariant, TAtariMchImportVariant::aimvMedium);
    EXPECT_TRUE(found[0].MchHasCharacterAttributes);
    const TAtariImportPayload back = ImportAtariBinary("screen.mch", data, found[0]);

    // The picture is the characters drawn from their set.
    EXPECT_EQ(back.PackedPixels[9 * 40 + 1], payload.CharacterSets[0][8 * 3 + 1]);
    EXPECT_EQ(back.PackedPixels[2 * 40 + 5], payload.CharacterSets[0][8 * 5 + 2]);
    EXPECT_TRUE(back.HasCharacterData);
    EXPECT_FALSE(back.HasExactCharacterData);
    ASSERT_EQ(back.CharacterAttributes.size(), 40u * 30u);
    EXPECT_EQ(back.CharacterAttributes[41], 0x80);
    EXPECT_EQ(back.CharacterAttributes[40], 0);

    EXPECT_EQ(back.ColorRegisters[acrCOLBK], Colors()[acrCOLBK]);
    // Colors() gives every register a low nibble of 6, so 0x3A can only have come from index 8 of
    // the PMG registers.
    EXPECT_EQ(back.ColorRegisters[acrCOLPM2], 0x3A) << "player colours from the PMG block";
    ASSERT_EQ(back.DliEntryCount, 2);
    const std::uint8_t* first = back.DliData.data();
    EXPECT_EQ(first[0], 50);
    // An entry holds its line at byte 0, a little-endian colour mask at 2, a PMG mask at 4, nine
    // colours from 6 and PMG values from 15. Background is colour 8, hence mask 0x0100 and value
    // offset 6 + 8.
    EXPECT_EQ(first[2] | (first[3] << 8), 0x0100);
    EXPECT_EQ(first[6 + 8], 0x84);
    // Entries are packed 29 bytes apart, so the second one begins there.
    const std::uint8_t* second = back.DliData.data() + 29;
    EXPECT_EQ(second[0], 100);
    EXPECT_EQ(second[4] | (second[5] << 8), 0x0001);
    EXPECT_EQ(second[15], 150);

    ASSERT_TRUE(back.HasPmg);
    EXPECT_EQ(back.PmgResolution, 1);
    EXPECT_EQ(back.PmgDisplayLineOffset, 8);
    EXPECT_EQ(back.PmgMemory[1024 + 16], 0x7E) << "still on picture line 8";
    EXPECT_EQ(back.PmgRegisters[2], 0x11);
    EXPECT_EQ(back.PmgRegisters[10], 120);
    EXPECT_EQ(back.PmgRegisters[18], 1);
}

// These two formats are recognised by their content, so a foreign extension lowers the score but
// does not hide them.
TEST(AtariBinaryImport, G2fAndAtrViewCandidates)
{
    // A minimal five-colour G2F file: header, then the required sections.
    Bytes g2f = {40, 2, 0};
    // The sections have no markers between them, so their order and sizes are the format: 1200 is
    // the 40 x 30 screen, and a missing byte would shift all that follows.
    g2f.insert(g2f.end(), 1200 + 1024 + 30 + 1280 + 1024, 0);
    for (int i = 0; i < 4096; ++i) g2f.push_back(i % 2 == 0 ? 0 : 0x80); // every object hidden
    g2f.insert(g2f.end(), 2048, 0xFF);
    g2f.insert(g2f.end(), 1 + 2 * 69600 + 256 + 5760, 0);
    g2f.insert(g2f.end(), 30, 2);
    TAtariBinaryImportCandidates found = ListAtariImportCandidates("x.g2f", g2f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Score, 2500);
    EXPECT_EQ(found[0].GraphicsMode, agmFiveColorChar);
    EXPECT_TRUE(found[0].MchHasCharacterAttributes);
    EXPECT_FALSE(found[0].HasPmg);
    found = ListAtariImportCandidates("x.dat", g2f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Score, 1500);
    EXPECT_EQ(ImportAtariBinary("x.dat", g2f, found[0]).Format, aifG2f);
    // Changing one header byte is enough to lose the format. The .g2f extension alone yields no
    // candidate.
    g2f[1] = 3; // no G2F any more, and nothing else
    EXPECT_TRUE(ListAtariImportCandidates("x.g2f", g2f).empty());

    // One candidate per ATRVIEW page; the chosen page is imported with its characters.
    const std::string atrView = "\xEF\xBB\xBF {\"Version\":2023,\"ColoredGfx\":0,\"Data\":\"" + std::string(2048, 'F') +
                                "\",\"Pages\":[{\"Name\":\"A\",\"View\":\"0001\",\"SelectedFont\":\"01\",\"Width\":2,"
                                "\"Height\":1},{\"Name\":\"B\",\"View\":\"80\",\"SelectedFont\":\"01\",\"Width\":1,"
                                "\"Height\":1}]}";
    const Bytes atrBytes(atrView.begin(), atrView.end());
    found = ListAtariImportCandidates("x.atrview", atrBytes);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1].AtrViewPageName, "B");
    EXPECT_EQ(found[1].Score, 125);
    EXPECT_EQ(found[1].RowBytes, 1);
    // One character row gives 8 lines, and a width of one cell gives one byte per line.
    EXPECT_EQ(found[1].ImportedHeight, 8);
    EXPECT_EQ(found[1].AtrViewCharacterSetCount, 1);
    EXPECT_EQ(ListAtariImportCandidates("x.json", atrBytes)[0].Score, 100);
    const TAtariImportPayload page = ImportAtariBinary("x.atrview", atrBytes, found[1]);
    EXPECT_EQ(page.GraphicsMode, agmHiresChar);
    EXPECT_EQ(page.Width, 8);
    EXPECT_EQ(page.Height, 8);
    // In this mode the inverse bit does change the picture: 0x80 is character 0 inverted, and each
    // $FF glyph byte becomes 0x00.
    EXPECT_EQ(page.PackedPixels, Bytes(8, 0x00)) << "an inverse cell of $FF bytes";
    EXPECT_TRUE(page.HasExactCharacterData);
    EXPECT_EQ(page.CharacterScreenData, Bytes{0x80});
    // The file counts fonts from 1 and the payload counts sets from 0, so SelectedFont 01 becomes
    // 0.
    EXPECT_EQ(page.CharacterLineSets, Bytes{0});
    EXPECT_EQ(page.CharacterSetData.size(), 1024u);
}

} // namespace
} // namespace orvik::atari_binary_import_tests
