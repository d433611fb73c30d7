/*
 * Runs the raw data preview provider on small files written to a temporary folder and compares the
 * resulting model's state, warning, metadata lines and single pixels with expected values. Most
 * tests go through TRawFixture, which writes the bytes, builds a request with the raw parameters
 * and returns the finished model. Two functions are also called directly: the one that resolves
 * bits and row bytes, and the one that tells a PMG object from its file name. Together the cases
 * fix the order of choice: a fitting raster, PMG or SPR interpretation is drawn, and otherwise a
 * byte map appears with a note on what is missing.
 */
#include "filedialog/ExchangePreviewSupport.h"

#include "canvas/EditorRenderer.h"
#include "exchange/SprFiles.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "platform/AppText.h"

#include <gtest/gtest.h>

namespace orvik::orv_raw_data_preview_tests {
namespace {

using enum TOrvFileFormatId;
using enum TOrvFilePreviewState;
using enum TOrvRawPreviewInterpretation;

// Shared by the cases whose format needs raster parameters. The provider's text has to match it to
// the letter, as the warning is compared as a whole string.
const char* const ImageNote = "Mapa bajtow jest podgladem strukturalnym. Obraz wymaga szerokosci, wysokosci i trybu "
                              "pakowania pikseli.";
const char* const PmgNote = "Mapa bajtow jest podgladem strukturalnym. Dane PMG wymagaja rozdzielczosci i ukladu "
                            "obiektow.";

// Gives parameters that are switched on and set to a raw raster, so a test states only what it
// varies. A row length of 0 asks for one worked out from the width, and AContinuous drops rows
// altogether.
TOrvRawPreviewParameters Raster(std::int32_t AWidth, std::int32_t AHeight, std::int32_t ABits,
                                std::int32_t ARowBytes = 0, std::int32_t AOffset = 0, bool AContinuous = false)
{
    TOrvRawPreviewParameters raw;
    raw.Enabled = true;
    raw.Interpretation = orpiRawRaster;
    raw.WidthPixels = AWidth;
    raw.HeightPixels = AHeight;
    raw.BitsPerPixel = ABits;
    raw.RowBytes = ARowBytes;
    raw.DataOffset = AOffset;
    raw.ContinuousBits = AContinuous;
    return raw;
}

struct TRawFixture {
    test::TTestFolder Folder;

    // Writes the file first, because the request carries its path, then runs the provider on it.
    // AListedSize is the size the file list would report; left at -1 it becomes the real length,
    // and a test passes another number to make the two disagree.
    std::unique_ptr<TOrvFilePreviewModel> Preview(const std::string& AName, const std::string& ABytes,
                                                  TOrvFileFormatId AFormat, const TOrvRawPreviewParameters& ARaw = {},
                                                  std::int64_t AListedSize = -1)
    {
        TOrvFilePreviewRequest request = test::PreviewRequest(
            Folder.Write(AName, ABytes), AFormat, AListedSize >= 0 ? AListedSize : std::int64_t(ABytes.size()));
        request.RawPreview = ARaw;
        return test::RunPreview<TRawDataPreviewProvider>(request);
    }
};

// Repeats one level in the red, green and blue bytes: 85 is 0x55 and gives 0x555555. Levels above
// 255 would spill into the next channel.
std::uint32_t Grey(std::uint32_t ALevel) { return ALevel * 0x010101u; }

TEST(RawDataPreview, WithoutFittingParametersTheByteMapSaysWhatIsMissing)
{
    struct TCase {
        const char* Name;
        TOrvFileFormatId Format;
        TOrvRawPreviewParameters Raw;
        std::string Note;
    };
    // Parameters that do not fit lead to the byte map and a note, not to an error. For example,
    // 161 pixels of 2 bits need 322 bits, or 41 bytes, so rows of 40 are turned down.
    const std::vector<TCase> cases = {
        {"raw preview off", offPacked2Bpp, {}, ImageNote},
        {"row bytes below the width", offPacked2Bpp, Raster(161, 192, 2, 40), ImageNote},
        {"bits not 1, 2 or 4", offPackedData, Raster(8, 8, 3), ImageNote},
        {"mask", offMask, {}, "Mapa bajtow jest podgladem strukturalnym. Maska wymaga szerokosci i wysokosci obrazu."},
        {"spr", offSpr, {}, "Mapa bajtow jest podgladem strukturalnym. SPR wymaga wymiarow kafelka, trybu grafiki i "
                            "ukladu danych."},
        {"pmg set, whatever the parameters", offPmgSet, Raster(8, 8, 1), PmgNote},
        {"binary", offBinary, {}, "Mapa bajtow jest podgladem strukturalnym. Wybierz format i parametry interpretacji "
                                  "podczas importu."},
    };
    std::string bytes(100, '\0');
    // Byte i holds 2i, so a pixel's grey level tells which byte it came from. The last value is
    // 198, which still fits in a byte.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 2);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRawFixture fixture;
        const auto model = fixture.Preview("data.bin", bytes, c.Format, c.Raw);
        ASSERT_EQ(model->State(), ofpsReady) << model->Warning();
        EXPECT_EQ(model->Warning(), c.Note);
        EXPECT_EQ(model->Metadata(), std::vector<std::string>{"Rozmiar: 100 B"});
        EXPECT_FALSE(model->Truncated());
        // The map puts 64 bytes in a row as squares of 4 x 4 pixels, hence the width of 256. A
        // hundred bytes fill only two rows, 8 pixels, yet the picture is 32 high, so a short file
        // gets a minimum height.
        EXPECT_EQ(model->ImageWidth(), 256);
        EXPECT_EQ(model->ImageHeight(), 32);
        EXPECT_EQ(test::PreviewPixel(*model, 0, 0), Grey(0));
        EXPECT_EQ(test::PreviewPixel(*model, 4 * 3 + 3, 3), Grey(6)) << "byte 3, a 4 x 4 square";
        EXPECT_EQ(test::PreviewPixel(*model, 4, 4), Grey(130)) << "byte 65 starts the second row";
        // Byte 100 would be in row 1, column 36, and the file ends at byte 99. Its square shows
        // the background, which differs from the black of a zero byte.
        EXPECT_EQ(test::PreviewPixel(*model, 4 * 36, 4), 0x181818u) << "past the last byte";
    }
}

TEST(RawDataPreview, ByteMapShowsTheFirstFourKilobytes)
{
    TRawFixture fixture;
    const auto model = fixture.Preview("big.bin", std::string(5000, '\x40'), offBinary);
    // Only 4096 of the 5000 bytes are drawn: 64 rows of 64 bytes at 4 pixels each make the height
    // of 256. The size line still gives the full length, so the truncated flag is what tells the
    // two apart.
    EXPECT_TRUE(model->Truncated());
    EXPECT_EQ(model->Metadata(), std::vector<std::string>{"Rozmiar: 5000 B"});
    EXPECT_EQ(model->ImageHeight(), 256);
    EXPECT_EQ(test::PreviewPixel(*model, 255, 255), Grey(0x40));

    const auto empty = fixture.Preview("empty.bin", "", offBinary);
    // An empty file is a valid preview without a page, so callers must check the page count before
    // they ask for an image, even when the state is ready.
    EXPECT_EQ(empty->State(), ofpsReady);
    EXPECT_EQ(empty->PageCount(), 0);
}

TEST(RawDataPreview, LayoutResolvesRowBytesAndRefusesWhatCannotBeReadSafely)
{
    // RowBytes of 0 in a case that does not resolve means that the value is left unchecked. In a
    // case that resolves it is a real expectation, as for the continuous stream, which has no
    // rows.
    struct TCase {
        const char* Name;
        TOrvFileFormatId Format;
        TOrvRawPreviewParameters Raw;
        bool Resolves;
        std::int32_t Bits, RowBytes;
    };
    TOrvRawPreviewParameters off = Raster(160, 192, 2);
    off.Enabled = false;
    TOrvRawPreviewParameters negativeOffset = Raster(160, 192, 2);
    negativeOffset.DataOffset = -1;
    // The limits are probed from just outside. 4096 x 4096 pixels pass and 4097 x 4096 do not; a
    // row of 1048577 bytes is refused for its length alone; 65 rows of 1048576 bytes are refused
    // for their total. Where the format settles the depth, the requested bits are ignored: 3
    // pixels in a 4 bpp format take 12 bits, so 2 bytes, although 1 bpp was asked for.
    const std::vector<TCase> cases = {
        {"row bytes from the width", offPacked2Bpp, Raster(160, 192, 2), true, 2, 40},
        {"partial byte rounds up", offPackedData, Raster(161, 1, 2), true, 2, 41},
        {"wider rows kept", offPackedData, Raster(160, 1, 2, 48), true, 2, 48},
        {"too narrow rows", offPackedData, Raster(161, 1, 2, 40), false, 2, 40},
        {"continuous has no rows", offPackedData, Raster(3, 3, 1, 9, 0, true), true, 1, 0},
        {"format fixes the bits", offPacked4Bpp, Raster(3, 1, 1), true, 4, 2},
        {"mask is 1 bpp", offMask, Raster(9, 1, 4), true, 1, 2},
        {"spr may be a raster", offSpr, Raster(8, 1, 2), true, 2, 2},
        {"switched off", offPackedData, off, false, 2, 0},
        {"pmg never a raster", offPmgBinary, Raster(8, 128, 1), false, 1, 0},
        {"negative offset", offPackedData, negativeOffset, false, 2, 0},
        {"3 bits", offPackedData, Raster(8, 1, 3), false, 3, 0},
        {"too many pixels", offPackedData, Raster(4097, 4096, 1), false, 1, 0},
        {"too long rows", offPackedData, Raster(8, 1, 1, 1048577), false, 1, 1048577},
        {"rows too much data", offPackedData, Raster(8, 65, 1, 1048576), false, 1, 1048576},
        {"largest continuous", offPackedData, Raster(4096, 4096, 4, 0, 0, true), true, 4, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The name "x" belongs to no file that the test creates: the layout is resolved from the
        // request alone, before any data is read.
        TOrvFilePreviewRequest request = test::PreviewRequest("x", c.Format);
        request.RawPreview = c.Raw;
        // The outputs start at 0, so the checks below prove that the call fills in the bits and
        // both aspects even when it returns false.
        std::int32_t bits = 0, rowBytes = 0, aspectY = 0, aspectX = 0;
        EXPECT_EQ(ResolveRawPreviewLayout(request, bits, rowBytes, aspectY, aspectX), c.Resolves);
        EXPECT_EQ(bits, c.Bits);
        if (c.Resolves || c.RowBytes != 0) {
            EXPECT_EQ(rowBytes, c.RowBytes);
        }
        EXPECT_EQ(aspectX, 1);
        EXPECT_EQ(aspectY, 1);
    }
}

TEST(RawDataPreview, PackedRasterReadsRowsOrAContinuousStreamFirstPixelInTheHighBits)
{
    TRawFixture fixture;
    // 2 bpp, 4 x 2 pixels at 2 pixels' width: $1B gives 0, 1, 2, 3.
    TOrvRawPreviewParameters raw = Raster(4, 2, 2, 2);
    // Doubles the pixels on screen only. The picture becomes 8 wide while the metadata below keeps
    // the 4 x 2 of the data.
    raw.PixelAspectX = 2;
    // Each row needs one byte but the row length is 2, so $FF and $00 are padding to be skipped
    // and the second row starts at $E4, which gives 3, 2, 1, 0. The explicit length of 4 keeps the
    // final zero byte, which a plain C string would drop.
    auto model = fixture.Preview("wide.2bpp", std::string("\x1B\xFF\xE4\x00", 4), offPacked2Bpp, raw);
    ASSERT_EQ(model->State(), ofpsReady) << model->Warning();
    EXPECT_EQ(model->ImageWidth(), 8);
    EXPECT_EQ(model->ImageHeight(), 2);
    // The four values of 2 bpp are spread evenly over the grey range in steps of 255 / 3 = 85, and
    // each stands twice because of the doubled width.
    const std::vector<std::uint32_t> firstRow = {Grey(0), Grey(0), Grey(85), Grey(85),
                                                  Grey(170), Grey(170), Grey(255), Grey(255)};
    const std::vector<std::uint32_t> secondRow = {Grey(255), Grey(255), Grey(170), Grey(170),
                                                   Grey(85), Grey(85), Grey(0), Grey(0)};
    for (std::int32_t x = 0; x < 8; ++x) {
        EXPECT_EQ(test::PreviewPixel(*model, x, 0), firstRow[static_cast<std::size_t>(x)]) << x;
        EXPECT_EQ(test::PreviewPixel(*model, x, 1), secondRow[static_cast<std::size_t>(x)]) << x;
    }
    EXPECT_EQ(model->Metadata(), (std::vector<std::string>{"Rozmiar: 4 B", "Wymiary: 4 x 2 px", "Bity na piksel: 2 bpp",
                                                           "Bajty na wiersz: 2"}));
    EXPECT_EQ(model->Warning(), "");

    // 1 bpp stream of 3 x 2 pixels after a 1-byte offset: %101 110.
    model = fixture.Preview("stream.1bpp", "\xFF\xB8", offPacked1Bpp, Raster(3, 2, 1, 0, 1, true));
    ASSERT_EQ(model->State(), ofpsReady) << model->Warning();
    // $B8 is %10111000. Without row padding the second row goes on at the fourth bit of the same
    // byte, so it reads 1, 1, 0; rows that began on a byte boundary would need another byte.
    const std::vector<std::uint32_t> bits = {Grey(255), Grey(0), Grey(255), Grey(255), Grey(255), Grey(0)};
    for (std::int32_t i = 0; i < 6; ++i) EXPECT_EQ(test::PreviewPixel(*model, i % 3, i / 3), bits[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(model->Metadata(), (std::vector<std::string>{"Rozmiar: 2 B", "Wymiary: 3 x 2 px", "Bity na piksel: 1 bpp",
                                                           "Pakowanie: ciagly strumien bitow", "Offset danych: 1 B"}));
}

TEST(RawDataPreview, DataSizeAgainstTheRasterIsWarnedAndMissingBytesAreBlack)
{
    struct TCase {
        const char* Name;
        std::size_t FileBytes;
        std::int32_t Offset;
        std::string Warning;
        bool Truncated;
    };
    // A raster of 160 x 192 at 2 bpp takes 40 x 192 = 7680 bytes, counted from the offset. With
    // 7690 bytes and an offset of 10 exactly 7680 remain, so nothing is reported. An offset beyond
    // the end counts as 0 bytes available, not as a negative number.
    const std::vector<TCase> cases = {
        {"exact", 7680, 0, "", false},
        {"ten more", 7690, 0, "Podglad pomija 10 B danych za obrazem.", false},
        {"offset eats the spare bytes", 7690, 10, "", false},
        {"short", 7000, 0, "Plik jest za krotki: potrzeba 7680 B danych, dostepne 7000 B.", true},
        {"offset past the end", 7680, 9000, "Plik jest za krotki: potrzeba 7680 B danych, dostepne 0 B.", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRawFixture fixture;
        const auto model =
            fixture.Preview("screen.bin", std::string(c.FileBytes, '\xFF'), offPacked2Bpp, Raster(160, 192, 2, 0, c.Offset));
        ASSERT_EQ(model->State(), ofpsReady) << model->Warning();
        EXPECT_EQ(model->Warning(), c.Warning);
        EXPECT_EQ(model->Truncated(), c.Truncated);
        EXPECT_EQ(model->ImageWidth(), 160);
        EXPECT_EQ(model->ImageHeight(), 192);
        const bool dataReachesTheEnd = !c.Truncated;
        // This last pixel sits in byte 7679. The file is filled with $FF, so white proves that the
        // data reached the end. With 7000 bytes the data stops in row 175, and the pixel stays
        // black.
        EXPECT_EQ(test::PreviewPixel(*model, 159, 191), dataReachesTheEnd ? Grey(255) : Grey(0));
    }
}

// Hardware missile bytes: missile m's left pixel is bit 2m + 1.
TEST(RawDataPreview, PmgDataIsReadByItsSizeNameAndInterpretation)
{
    struct TCase {
        const char* Name;
        std::size_t Size;
        TOrvRawPreviewInterpretation Interpretation;
        std::int32_t Width, Height;
        std::string LastLine;
        std::string Warning;
    };
    const std::string ambiguous = "Nazwa pliku nie wskazuje obiektu PMG. Pokazano rownolegle interpretacje jako Player "
                                  "oraz wspolny bajt Missiles M0-M3.";
    // The size decides first: 1024 or 2048 bytes are a whole block, whatever the name or the
    // chosen interpretation says. For 128 or 256 bytes an explicit interpretation beats the name,
    // and a player without a number in its name becomes P0. When neither tells, both readings are
    // drawn side by side: 48 for the player, a gap of 12 and 84 for the missiles make 144. Any
    // other size, such as 1000, falls back to the byte map.
    const std::vector<TCase> cases = {
        {"ship_m2.pmg", 128, orpiAutomatic, 24, 128, "M2", ""},
        {"SHIP_P3.PMG", 256, orpiAutomatic, 48, 256, "P3", ""},
        {"ship_missiles.pmg", 128, orpiAutomatic, 84, 128, "Missiles M0-M3", ""},
        {"ship.pmg", 128, orpiAutomatic, 144, 128, "Interpretacje: Player | Missiles M0-M3", ambiguous},
        {"ship_m2.pmg", 128, orpiPmgMissiles, 84, 128, "Missiles M0-M3", ""},
        {"ship.pmg", 256, orpiPmgPlayer, 48, 256, "P0", ""},
        {"ship_p1.pmg", 1024, orpiPmgPlayer, 174, 128, "Arkusz: P0-P3 oraz M0-M3", ""},
        {"ship.pmg", 2048, orpiAutomatic, 174, 256, "Arkusz: P0-P3 oraz M0-M3", ""},
        {"ship_p1.pmg", 1000, orpiAutomatic, 256, 64, "Rozmiar: 1000 B", PmgNote},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(c.Size));
        TRawFixture fixture;
        // Only the interpretation is set; Enabled keeps its default, so these PMG readings do not
        // depend on the raw raster being switched on.
        TOrvRawPreviewParameters raw;
        raw.Interpretation = c.Interpretation;
        const auto model = fixture.Preview(c.Name, std::string(c.Size, '\0'), offPmgBinary, raw);
        ASSERT_EQ(model->State(), ofpsReady) << model->Warning();
        EXPECT_EQ(model->ImageWidth(), c.Width);
        EXPECT_EQ(model->ImageHeight(), c.Height);
        EXPECT_EQ(model->Metadata().back(), c.LastLine);
        EXPECT_EQ(model->Warning(), c.Warning);
    }

    TRawFixture fixture;
    // In a file for one missile the left pixel is bit 1, so $02 lights it although the name says
    // missile 2; the number only picks the label and colour. Each of its two pixels is 12 wide,
    // which puts the unlit right one at x = 12.
    auto model = fixture.Preview("ship_m2.pmg", "\x02" + std::string(127, '\0'), offPmgBinary);
    EXPECT_EQ(model->Metadata(), (std::vector<std::string>{"Rozmiar: 128 B", "Rozdzielczosc PMG: double-line (128 linii)",
                                                           "M2"}));
    EXPECT_EQ(test::PreviewPixel(*model, 0, 0), 0x50D0D0u) << "the left pixel, in missile 2's colour";
    EXPECT_EQ(test::PreviewPixel(*model, 11, 0), 0x50D0D0u);
    EXPECT_EQ(test::PreviewPixel(*model, 12, 0), 0x181818u);

    // $81 as a player is its outer pixels; as missiles byte it is missile 0's right and missile 3's left pixel.
    model = fixture.Preview("ship.pmg", "\x81" + std::string(255, '\0'), offPmgBinary);
    EXPECT_EQ(model->Metadata()[1], "Rozdzielczosc PMG: single-line (256 linii)");
    // The player fills x 0 to 47 at 6 pixels a bit, and the missiles start at 60. Missile 0 has
    // its pixels at 60 and 66, missile 3 at 132 and 138. Bit 0 therefore lights 66 and bit 7
    // lights 132, each in its own missile's colour.
    for (const auto& [x, colour] : std::vector<std::pair<std::int32_t, std::uint32_t>>{
             {0, 0xE05050}, {6, 0x181818}, {47, 0xE05050}, {60, 0x181818}, {66, 0xE05050}, {132, 0xE0D050},
             {138, 0x181818}})
        EXPECT_EQ(test::PreviewPixel(*model, x, 0), colour) << x;
}

TEST(RawDataPreview, PmgBlockPlacesPlayersAndMissilesSideBySide)
{
    // In a block of 1024 bytes each object has 128 lines: the shared missile bytes start at 384
    // and the players at 512, one after another. Player 1 thus begins at 640.
    std::string block(1024, '\0');
    block[512 + 128 + 5] = '\x80';  // player 1, line 5, leftmost
    block[384 + 7] = '\x80';        // missile 3's left pixel on line 7
    TRawFixture fixture;
    const auto model = fixture.Preview("all.pmg", block, offPmgBinary);
    ASSERT_EQ(model->State(), ofpsReady) << model->Warning();
    EXPECT_EQ(model->Metadata(), (std::vector<std::string>{"Rozmiar: 1024 B", "Rozdzielczosc PMG: double-line (128 linii)",
                                                           "Arkusz: P0-P3 oraz M0-M3"}));
    // A bit is 3 pixels wide in the sheet. Player 0 takes 24 pixels and a gap of 6 follows, so
    // player 1 starts at 30 and its first bit ends at 32. Missile 3 starts at 168 and ends with
    // the sheet at 174.
    EXPECT_EQ(test::PreviewPixel(*model, 30, 5), 0xD050D0u);
    EXPECT_EQ(test::PreviewPixel(*model, 32, 5), 0xD050D0u);
    EXPECT_EQ(test::PreviewPixel(*model, 33, 5), 0x181818u);
    EXPECT_EQ(test::PreviewPixel(*model, 168, 7), 0xE0D050u);
    EXPECT_EQ(test::PreviewPixel(*model, 171, 7), 0x181818u);

    // The listed size says a block, the file is not one.
    const auto wrong = fixture.Preview("cut.pmg", std::string(1000, '\0'), offPmgBinary, {}, 1024);
    // The listed 1024 bytes choose the block reading, and then the length really read is checked.
    // The same 1000 bytes listed truthfully would give a byte map instead of an error.
    EXPECT_EQ(wrong->State(), ofpsError);
    EXPECT_EQ(wrong->Warning(), "Pelny blok PMG musi miec 1024 albo 2048 B.");
}

TEST(RawDataPreview, PmgObjectIsToldByTheEndOfTheName)
{
    struct TCase {
        const char* Name;
        std::int64_t Size;
        bool Told;
        TPmgPreviewObjectKind Kind;
        std::int32_t Index;
    };
    using enum TPmgPreviewObjectKind;
    // Only the end of the name before the extension counts, in either letter case, so a "_p1" in
    // the folder name tells nothing. The number must be 0 to 3 and the size 128 or 256; p4 and 129
    // bytes fail for that reason. The shared missile byte is told, yet its index is -1.
    for (const TCase& c : std::vector<TCase>{{"/a/hero_p0.pmg", 128, true, ppokPlayer, 0},
                                             {"/a/hero_M3.bin", 256, true, ppokMissile, 3},
                                             {"/a/hero_Missiles.pmg", 128, true, ppokMissilesByte, -1},
                                             {"/a/hero_p4.pmg", 128, false, ppokPlayer, -1},
                                             {"/a_p1/hero.pmg", 128, false, ppokPlayer, -1},
                                             {"/a/hero_p1.pmg", 129, false, ppokPlayer, -1}}) {
        SCOPED_TRACE(c.Name);
        TPmgPreviewObjectKind kind = ppokPlayer;
        // Starts at a value that no case expects, so an index of -1 can only come from the call,
        // also when nothing was told.
        std::int32_t index = 7;
        EXPECT_EQ(DetectPmgObjectFromName(c.Name, kind, index, c.Size), c.Told);
        EXPECT_EQ(index, c.Index);
        if (c.Told) {
            EXPECT_EQ(kind, c.Kind);
        }
    }
}

// An ".act" beside the file where colour code c is grey c.
void WriteGreyPalette(const test::TTestFolder& AFolder, const char* AName)
{
    std::string act;
    // The file holds three bytes per colour, red, green and blue, and equal bytes make a grey. 256
    // colours give 768 bytes.
    for (int c = 0; c < 256; ++c) act.append(3, static_cast<char>(c));
    AFolder.Write(AName, act);
}

TEST(RawDataPreview, SprWithItsLayoutFileIsDrawnInItsModeWithTheMaskCutOut)
{
    TRawFixture fixture;
    TPixelImage image(16, 8);
    TMaskLayer mask(16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            image.SetPixel(x, y, static_cast<std::uint8_t>(x % 4));
            // The mask leaves out columns 6 and 7 of each tile of 8, so both tiles have drawn and
            // cut-out pixels to compare.
            mask.SetBit(x, y, x % 8 < 6);
        }
    const auto file = fixture.Folder.Path() / "tiles.spr";
    ExportSprFile(file, image, mask, TSpriteExportMaskPacking::semp1bpp, TSpriteExportContent::secImageAndMask,
                  TAtariGraphicsMode::agmFourColorWide, 8, 8);
    WriteGreyPalette(fixture.Folder, "tiles.act");

    // No raw parameters are passed, so size, mode and tile layout have to come from what the
    // export wrote. The palette shares the sprite's base name, which is how it gets picked up.
    const auto model = test::RunPreview<TRawDataPreviewProvider>(test::PreviewRequest(file, offSpr));
    ASSERT_EQ(model->State(), ofpsReady) << model->Warning();
    const TAtariGraphicsModeInfo& wide = GetAtariGraphicsModeInfo(TAtariGraphicsMode::agmFourColorWide);
    EXPECT_EQ(model->Metadata(), (std::vector<std::string>{"Wymiary: 16 x 8 px", "Tryb: " + wide.DisplayName,
                                                           "Kafelek SPR: 8 x 8 px", "Uklad SPR: 2 x 1"}));
    ASSERT_EQ(model->ImageWidth(), 16 * wide.PixelAspectX);
    ASSERT_EQ(model->ImageHeight(), 8 * wide.PixelAspectY);
    for (std::int32_t x = 0; x < 16; ++x) {
        SCOPED_TRACE(x);
        // Samples the left edge of each source pixel, because the mode may draw a pixel wider than
        // one column. A drawn pixel goes from its value through the default registers to a colour
        // code, which the palette turns into the same level of grey. A cut-out pixel shows the
        // checker, looked up by source column.
        const std::uint32_t shown = test::PreviewPixel(*model, x * wide.PixelAspectX, 3);
        if (x % 8 < 6)
            EXPECT_EQ(shown, Grey(PixelAtariColor(TAtariGraphicsMode::agmFourColorWide, DefaultColorRegisters(),
                                                  static_cast<std::uint8_t>(x % 4))));
        else
            EXPECT_EQ(shown, ColorToRgbPixel(CutoutCheckerColor(x, 3)) & 0xFFFFFFu);
    }
}

// The mode is named in the chosen language, as in every other preview.
TEST(RawDataPreview, SprModeIsNamedInTheChosenLanguage)
{
    TRawFixture fixture;
    const auto file = fixture.Folder.Path() / "tiles.spr";
    ExportSprFile(file, TPixelImage(8, 8), TMaskLayer(8, 8), TSpriteExportMaskPacking::semp1bpp,
                  TSpriteExportContent::secImageAndMask, TAtariGraphicsMode::agmFourColorWide, 8, 8);
    // The lookup is global to the program, so it is taken back right after the preview is made. It
    // has to happen before the assertions: a failed ASSERT leaves the test at once and the
    // replaced text would leak into later tests.
    SetAppTextLookup([](std::string_view AKey, std::string_view ADefault) {
        return AKey == "graphics_mode.four_color_wide" ? std::string("4 colours, 2x pixel") : std::string(ADefault);
    });
    const auto model = test::RunPreview<TRawDataPreviewProvider>(test::PreviewRequest(file, offSpr));
    SetAppTextLookup({});
    ASSERT_EQ(model->State(), ofpsReady) << model->Warning();
    ASSERT_GE(model->Metadata().size(), 2u);
    EXPECT_EQ(model->Metadata()[1], "Tryb: 4 colours, 2x pixel");
}

TEST(RawDataPreview, SprRawRasterIsNotedBeforeTheSizeWarning)
{
    const std::string assumed = "Brak mapy SPR. Pokazano poczatek pliku jako pojedynczy raster wedlug ustawien "
                                "podgladu; uklad kafelkow i maski pozostaje nieznany.";
    const std::string manual = "Wybrano surowy raster. Mapa SPR i zapisany w niej uklad zostaly pominiete.";
    TRawFixture fixture;
    // A raster of 8 x 8 at 2 bpp takes 16 of the 20 bytes. The note about the assumed raster comes
    // first and the 4 spare bytes are reported after it in the same warning.
    auto model = fixture.Preview("loose.spr", std::string(20, '\0'), offSpr, Raster(8, 8, 2));
    ASSERT_EQ(model->State(), ofpsReady) << model->Warning();
    EXPECT_EQ(model->Warning(), assumed + " Podglad pomija 4 B danych za obrazem.");

    model = fixture.Preview("exact.spr", std::string(16, '\0'), offSpr, Raster(8, 8, 2));
    EXPECT_EQ(model->Warning(), assumed);

    // The layout file pairs with the sprite by base name, so it affects only "mapped.spr". Its
    // content cannot be parsed, which shows that an explicit raw raster never reads it: the note
    // merely says that it was passed over.
    fixture.Folder.Write("mapped.sprmap", "garbage\r\n");
    model = fixture.Preview("mapped.spr", std::string(16, '\0'), offSpr, Raster(8, 8, 2));
    EXPECT_EQ(model->Warning(), manual);

    TOrvRawPreviewParameters automatic = Raster(8, 8, 2);
    // Enabled and the size stay as they were, yet the automatic reading now prefers the layout
    // file. A broken one is an error then, with no quiet return to the raster.
    automatic.Interpretation = orpiAutomatic;
    model = fixture.Preview("mapped.spr", std::string(16, '\0'), offSpr, automatic);
    EXPECT_EQ(model->State(), ofpsError) << "a layout file that does not parse";
}

} // namespace
} // namespace orvik::orv_raw_data_preview_tests
