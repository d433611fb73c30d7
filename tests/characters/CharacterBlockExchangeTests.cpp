#include "characters/CharacterBlockExchange.h"
#include "exchange/PngPictureExport.h"
#include "model/AtariPalette.h"
#include "model/ThrowsMessage.h"
#include "model/files/ByteBuilder.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace orvik::character_block_exchange_tests {
namespace {

using enum TAtariGraphicsMode;
using Bytes = std::vector<std::uint8_t>;

// Pixels count up and start again after AMax, so a block 4 wide with AMax 3 has 0, 1, 2, 3 in
// every row. With coverage all pixels are covered except the second, which keeps the mask from
// being uniform. That needs a block of at least two pixels.
TCharacterPixelBlock Block(int AWidth, int AHeight, std::uint8_t AMax, bool ACoverage)
{
    TCharacterPixelBlock b;
    b.Width = AWidth;
    b.Height = AHeight;
    b.MaxPixelValue = AMax;
    b.Pixels.resize(std::size_t(AWidth) * AHeight);
    for (std::size_t i = 0; i < b.Pixels.size(); ++i) b.Pixels[i] = static_cast<std::uint8_t>(i % (AMax + 1));
    if (ACoverage) b.CoverageBits.assign(b.Pixels.size(), 1);
    if (ACoverage) b.CoverageBits[1] = 0;
    return b;
}

Bytes Stream(const TCharacterPixelBlock& ABlock, TCharacterBlockExchangeInfo AInfo = {agmFiveColorChar, true, false, 1, 1})
{
    Bytes out;
    WriteCharacterBlockStream(&out, &ABlock, AInfo);
    return out;
}

// Overwrites four bytes in place, lowest first, so 0x7FFFFFFF becomes FF FF FF 7F. The four bytes
// must already exist.
void PutU32(Bytes& AData, std::size_t AOffset, std::uint32_t AValue)
{
    for (int i = 0; i < 4; ++i) AData[AOffset + i] = static_cast<std::uint8_t>(AValue >> (8 * i));
}

// A header with no pixel data behind it: W x H pixel bytes, then a version 2 coverage byte 0.
Bytes Header(std::uint32_t AWidth, std::uint32_t AHeight)
{
    // A stream for one pixel has 31 bytes: 29 of header, the pixel and the coverage byte. Cutting
    // it to 29 leaves a valid header whose width and height, at offsets 12 and 16, can then claim
    // any size.
    Bytes data = Stream(Block(1, 1, 1, false));
    data.resize(29);
    PutU32(data, 12, AWidth);
    PutU32(data, 16, AHeight);
    return data;
}

// Indexed by pixel value, so the four entries serve the values 0 to 3.
const std::vector<TColor> Colors = {RGBToColor(0, 0, 0), RGBToColor(255, 0, 0), RGBToColor(0, 255, 0),
                                    RGBToColor(0, 0, 255)};

// The expected sizes follow from the layout: 29 header bytes, 64 pixels and the coverage byte make
// 94, and a mask adds one byte for each pixel, giving 158. The coverage byte therefore sits at 29
// + 64 = 93. Byte 11 is 3 because both flags are set.
TEST(CharacterBlockStream, WritesTheDocumentedLayoutAndReadsItBack)
{
    for (bool coverage : {false, true}) {
        SCOPED_TRACE(coverage);
        const TCharacterPixelBlock block = Block(8, 8, 1, coverage);
        const Bytes data = Stream(block, {agmHiresChar, true, true, 2, 3});
        ASSERT_EQ(data.size(), coverage ? 158u : 94u);
        EXPECT_EQ(std::string(data.begin(), data.begin() + 8), "ORVCHRB1");
        EXPECT_EQ(data[8], 2);
        EXPECT_EQ(data[10], static_cast<int>(agmHiresChar));
        EXPECT_EQ(data[11], 3);
        EXPECT_EQ(data[28], 1);
        EXPECT_EQ(data[93], coverage ? 1 : 0);

        std::size_t position = 0;
        std::unique_ptr<TCharacterPixelBlock> read;
        TCharacterBlockExchangeInfo info;
        ASSERT_TRUE(ReadCharacterBlockStream(data, position, read, info));
        // The reader moves the position past what it used, so a caller can go on reading from
        // there.
        EXPECT_EQ(position, data.size());
        EXPECT_EQ(read->Pixels, block.Pixels);
        EXPECT_EQ(read->CoverageBits, block.CoverageBits);
        EXPECT_EQ(info.GraphicsMode, agmHiresChar);
        EXPECT_TRUE(info.CharacterAttribute && info.ProportionalPixels);
        EXPECT_EQ(info.LayoutColumns, 2);
        EXPECT_EQ(info.LayoutRows, 3);
    }
}

TEST(CharacterBlockStream, ReaderAcceptsAndRefuses)
{
    // 4 x 8 pixels at depth 3 make 62 bytes, and the last one is the coverage byte. The cases that
    // change or drop the last byte rely on that.
    const Bytes good = Stream(Block(4, 8, 3, false));
    struct Case {
        const char* Name;
        std::function<void(Bytes&)> Change;
        bool Accepted;
    };
    // The big cases carry all the bytes they announce, so only the limit of 1048576 pixels can
    // decide: 1024 x 1024 meets it and 1025 x 1024 does not. 65536 x 65536 is 2 to the 32nd, which
    // becomes 0 in 32 bits and would then seem to need no pixel data. A coverage byte of 1
    // promises 32 mask bytes that do not follow. Bytes after the stream are left alone.
    const Case cases[] = {
        {"extra bytes after the stream", [](Bytes& d) { d.push_back(7); }, true},
        {"version 1 without the coverage byte", [](Bytes& d) { d[8] = 1; d.pop_back(); }, true},
        {"layout rows $7FFFFFFF", [](Bytes& d) { PutU32(d, 24, 0x7FFFFFFFu); }, true},
        {"pixel value above the depth", [](Bytes& d) { d[29] = 7; }, true},
        {"1024 x 1024", [](Bytes& d) { d = Header(1024, 1024); d.resize(29 + 1024 * 1024 + 1, 0); }, true},
        {"bad magic", [](Bytes& d) { d[0] = 'X'; }, false},
        {"short magic", [](Bytes& d) { d.resize(7); }, false},
        {"version 3", [](Bytes& d) { d[8] = 3; }, false},
        {"mode 8", [](Bytes& d) { d[10] = 8; }, false},
        {"depth 2", [](Bytes& d) { d[28] = 2; }, false},
        {"width 0", [](Bytes& d) { PutU32(d, 12, 0); }, false},
        {"layout columns 0", [](Bytes& d) { PutU32(d, 20, 0); }, false},
        {"layout rows 0", [](Bytes& d) { PutU32(d, 24, 0); }, false},
        {"one pixel byte too few", [](Bytes& d) { d.resize(29 + 31); }, false},
        {"coverage flag 2", [](Bytes& d) { d.back() = 2; }, false},
        {"coverage announced but missing", [](Bytes& d) { d.back() = 1; }, false},
        {"1025 x 1024", [](Bytes& d) { d = Header(1025, 1024); d.resize(29 + 1025 * 1024 + 1, 0); }, false},
        {"a product wrapping 32 bits", [](Bytes& d) { d = Header(65536, 65536); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes data = good;
        c.Change(data);
        std::size_t position = 0;
        std::unique_ptr<TCharacterPixelBlock> block;
        TCharacterBlockExchangeInfo info;
        EXPECT_EQ(ReadCharacterBlockStream(data, position, block, info), c.Accepted);
        // A refusal must also leave the pointer empty, so a caller never gets a half-read block.
        EXPECT_EQ(block != nullptr, c.Accepted);
    }
}

TEST(CharacterBlockStream, ReadDetails)
{
    Bytes data = Stream(Block(4, 8, 3, false));
    // Version 1 ends right after the pixels, so the version and the last byte have to change
    // together.
    data[8] = 1;
    data.pop_back();
    PutU32(data, 20, 0x7FFFFFFFu);
    std::size_t position = 0;
    std::unique_ptr<TCharacterPixelBlock> block;
    TCharacterBlockExchangeInfo info;
    ASSERT_TRUE(ReadCharacterBlockStream(data, position, block, info));
    EXPECT_TRUE(block->CoverageBits.empty()) << "a version 1 block covers every pixel";
    // The last pixel of the block. With no mask stored, Covers has to answer true and not look
    // into the empty list.
    EXPECT_TRUE(block->Covers(3, 7));
    EXPECT_EQ(info.LayoutColumns, 2147483647);
}

// A version 2 stream field by field: one 1 x 1 pixel of value 1 at depth 1, no coverage.
Bytes LayoutStream(std::uint32_t AColumns, std::uint32_t ARows)
{
    // Put together by hand and not by the writer, so that the two layout fields can hold any 32
    // bits. The fields add up to 31 bytes.
    return test::TBytes()
        .Text("ORVCHRB1")
        .U16(2)
        .U8(static_cast<std::uint8_t>(agmHiresChar))
        .U8(0)
        .U32(1)
        .U32(1)
        .U32(AColumns)
        .U32(ARows)
        .U8(1)
        .U8(1)
        .U8(0)
        .Vec();
}

TEST(CharacterBlockStream, LayoutSizesReadAsSigned32BitValues)
{
    struct Case {
        std::uint32_t Columns, Rows;
        std::int32_t ReadColumns, ReadRows;
    };
    // The same 32 bits are read as a signed number, so 0xFFFFFFFF becomes -1 and 0x80000000 the
    // lowest value. Zero is the layout size the reader turns down, while negative ones come
    // through, so code that uses the layout has to expect them.
    const Case cases[] = {
        {1, 1, 1, 1},
        {0xFFFFFFFFu, 3, -1, 3},
        {2, 0xFFFFFFFFu, 2, -1},
        {0x80000000u, 0x7FFFFFFFu, INT32_MIN, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Columns);
        const Bytes data = LayoutStream(c.Columns, c.Rows);
        ASSERT_EQ(data.size(), 31u);
        std::size_t position = 0;
        std::unique_ptr<TCharacterPixelBlock> block;
        TCharacterBlockExchangeInfo info;
        ASSERT_TRUE(ReadCharacterBlockStream(data, position, block, info));
        EXPECT_EQ(position, data.size());
        EXPECT_EQ(block->Pixels, Bytes{1});
        EXPECT_EQ(info.LayoutColumns, c.ReadColumns);
        EXPECT_EQ(info.LayoutRows, c.ReadRows);
    }
}

TEST(CharacterBlockValidation, RefusalsInOrder)
{
    struct Case {
        const char* Name;
        std::function<void(TCharacterPixelBlock&)> Change;
        std::string Message;
    };
    // The block has 32 pixels, and each case breaks it in one place. A width of 0 also makes the
    // pixel count wrong, yet the size message appears, so the size is checked first. A mask may be
    // absent, but one that is present needs an entry for each pixel, and 3 is not 32.
    const Case cases[] = {
        {"zero width", [](TCharacterPixelBlock& b) { b.Width = 0; }, "Blok znakow ma niepoprawny rozmiar."},
        {"pixels of another length", [](TCharacterPixelBlock& b) { b.Pixels.pop_back(); },
         "Dane pikseli bloku znakow sa niespojne."},
        {"too many pixels", [](TCharacterPixelBlock& b) { b.Width = 1025; b.Height = 1024; },
         "Dane pikseli bloku znakow sa niespojne."},
        {"coverage of another length", [](TCharacterPixelBlock& b) { b.CoverageBits.assign(3, 1); },
         "Maska bloku znakow jest niespojna."},
        {"depth 2", [](TCharacterPixelBlock& b) { b.MaxPixelValue = 2; }, "Blok znakow ma niepoprawna glebie koloru."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TCharacterPixelBlock block = Block(4, 8, 3, false);
        c.Change(block);
        EXPECT_TRUE(ThrowsMessage<EArgumentException>([&] { ValidateCharacterPixelBlock(&block); }, c.Message));
    }
    // A missing block or stream raises the nil exception, a different type from the one used for
    // bad contents.
    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>([] { ValidateCharacterPixelBlock(nullptr); }, "Brak bloku znakow."));
    const TCharacterPixelBlock block = Block(4, 8, 3, false);
    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>([&] { WriteCharacterBlockStream(nullptr, &block, {}); },
                                                     "Brak strumienia bloku znakow."));
    Bytes out;
    // The stream and the block are valid here, so the layout with 0 rows is the only thing left to
    // refuse. The writer thus rejects the zero that the reader rejects too.
    EXPECT_TRUE(ThrowsMessage<EArgumentException>(
        [&] { WriteCharacterBlockStream(&out, &block, {agmHiresChar, false, false, 1, 0}); },
        "Uklad bloku znakow jest niepoprawny."));
}

TEST(CharacterBlockBitmap, WidePixelsRoundTrip)
{
    TCharacterPixelBlock block = Block(4, 8, 3, false);
    block.Pixels[3] = 7; // shown as the highest value
    // In this mode a block pixel is two columns wide unless the pixels are proportional, so 4
    // pixels give 8 columns, or 4 with the last argument true. Block pixel 1 fills columns 2 and
    // 3, and the altered pixel 3 ends at column 7.
    const TRgbImage bitmap = RenderCharacterBlockBitmap(&block, Colors, agmFiveColorChar, false);
    ASSERT_EQ(bitmap.Width, 8);
    ASSERT_EQ(bitmap.Height, 8);
    EXPECT_EQ(bitmap.Row(0)[2], ColorToRgbPixel(Colors[1]));
    EXPECT_EQ(bitmap.Row(0)[3], ColorToRgbPixel(Colors[1]));
    EXPECT_EQ(bitmap.Row(0)[7], ColorToRgbPixel(Colors[3]));
    EXPECT_EQ(RenderCharacterBlockBitmap(&block, Colors, agmFiveColorChar, true).Width, 4);

    // Nine columns: the fifth block pixel samples the last column; near colours snap to the palette.
    TRgbImage wide(9, 1, ColorToRgbPixel(RGBToColor(10, 200, 20)));
    wide.Row(0)[1] = ColorToRgbPixel(RGBToColor(250, 5, 5));
    wide.Row(0)[8] = ColorToRgbPixel(RGBToColor(0, 0, 240));
    // Block pixel x takes column 2x + 1, held to the last column. Pixel 0 reads column 1, the red
    // one, and pixel 4 would read column 9 but gets column 8, the blue one. Nine columns are
    // therefore rounded up to five pixels.
    const auto back = CharacterBlockFromBitmap(&wide, Colors, agmFiveColorChar, false);
    EXPECT_EQ(back->Width, 5);
    EXPECT_EQ(back->MaxPixelValue, 3);
    EXPECT_EQ(back->Pixels, (std::vector<std::uint8_t>{1, 2, 2, 2, 3}));
}

TEST(CharacterBlockBitmap, ConversionRefusals)
{
    // A default image has no area, and it is refused before any colour is matched.
    TRgbImage empty;
    EXPECT_TRUE(ThrowsMessage<EArgumentException>(
        [&] { CharacterBlockFromBitmap(&empty, Colors, agmHiresChar, false); }, "Schowek nie zawiera poprawnej bitmapy."));
    // The limit applies to block pixels and not to bitmap columns. In this mode 2050 columns are
    // 1025 pixels, one column too many at a height of 1024, while 2048 columns are 1024 and just
    // fit.
    EXPECT_TRUE(ThrowsMessage<EArgumentException>(
        [] { CheckCharacterBlockBitmapSize(2050, 1024, agmFiveColorChar, false); }, "Bitmapa w schowku jest zbyt duza."));
    EXPECT_NO_THROW(CheckCharacterBlockBitmapSize(2048, 1024, agmFiveColorChar, false));
}

// Holds both clipboard forms and notes how they were asked for. A test can set the fields directly
// to act as another program's clipboard.
struct FakeClipboard {
    Bytes Private;
    bool HasPrivate = false;
    TRgbImage Bitmap;
    bool HasBitmap = false;
    // Makes a write fail before anything is stored, so the earlier contents stay.
    bool Refuse = false;
    // Counts fetches of the picture itself. Asking for its size does not count.
    int BitmapReads = 0;
    // The byte limit given with the last request for the private form.
    std::size_t AskedMax = 0;

    // The functions are filled in by position: write both forms, read the private one, ask for the
    // bitmap size, fetch the bitmap. They keep a pointer to this object, so it must outlive the
    // port.
    TCharacterBlockClipboardPort Port()
    {
        return {[this](const Bytes& d, const TRgbImage& b) {
                    if (Refuse) return false;
                    Private = d;
                    HasPrivate = true;
                    Bitmap = b;
                    HasBitmap = true;
                    return true;
                },
                [this](std::size_t max, Bytes& d) {
                    AskedMax = max;
                    d = Private;
                    return HasPrivate;
                },
                [this](int& w, int& h) {
                    w = Bitmap.Width;
                    h = Bitmap.Height;
                    return HasBitmap;
                },
                [this](TRgbImage& b) {
                    ++BitmapReads;
                    b = Bitmap;
                    return HasBitmap;
                }};
    }
};

TEST(CharacterBlockClipboard, CopyThenPastePrefersThePrivateForm)
{
    FakeClipboard clip;
    const TCharacterPixelBlock block = Block(4, 8, 3, true);
    ASSERT_TRUE(WriteCharacterBlockToClipboard(clip.Port(), &block, {agmFiveColorChar, true, false, 1, 1}, Colors));
    EXPECT_EQ(clip.Bitmap.Width, 8);
    std::unique_ptr<TCharacterPixelBlock> pasted;
    TCharacterBlockExchangeInfo info;
    // The paste asks for hires characters, but the result says five colours: the private form
    // brings its own mode, and its mask too, which a bitmap could not carry. The bitmap is never
    // fetched.
    ASSERT_TRUE(PasteCharacterBlockFromClipboard(clip.Port(), Colors, agmHiresChar, false, pasted, info));
    EXPECT_EQ(pasted->CoverageBits, block.CoverageBits);
    EXPECT_EQ(info.GraphicsMode, agmFiveColorChar);
    EXPECT_EQ(clip.BitmapReads, 0);
    // The limit is the largest stream possible: 29 header bytes, 1048576 pixels, as many mask
    // bytes and the coverage byte, 2097182 in all.
    EXPECT_EQ(clip.AskedMax, 29u + 2u * 1048576u + 1u);

    clip.Refuse = true;
    // A clipboard that refuses and a port with no functions both give false and no exception.
    EXPECT_FALSE(WriteCharacterBlockToClipboard(clip.Port(), &block, {agmFiveColorChar, true, false, 1, 1}, Colors));
    EXPECT_FALSE(WriteCharacterBlockToClipboard({}, &block, {agmFiveColorChar, true, false, 1, 1}, Colors));
}

TEST(CharacterBlockClipboard, FallsBackToTheBitmap)
{
    FakeClipboard clip;
    // The private form is present but is no valid stream. The paste must go on to the bitmap and
    // not give up.
    clip.HasPrivate = true;
    clip.Private = {'n', 'o', 'p', 'e'};
    clip.HasBitmap = true;
    clip.Bitmap = TRgbImage(20, 10, ColorToRgbPixel(Colors[2]));
    std::unique_ptr<TCharacterPixelBlock> pasted;
    TCharacterBlockExchangeInfo info;
    // With proportional pixels the 20 columns stay 20 pixels. Characters are 4 pixels wide here,
    // which gives 5 columns, and a height of 10 is rounded up to 2 rows of 8.
    ASSERT_TRUE(PasteCharacterBlockFromClipboard(clip.Port(), Colors, agmFiveColorChar, true, pasted, info));
    EXPECT_EQ(pasted->Width, 20);
    EXPECT_EQ(pasted->Pixels.front(), 2);
    EXPECT_EQ(info.LayoutColumns, 5);
    EXPECT_EQ(info.LayoutRows, 2);
    EXPECT_FALSE(info.CharacterAttribute);

    // A picture too large is refused from its size alone, never fetched.
    clip.Bitmap = TRgbImage(1025, 1024);
    // The paste above fetched the bitmap, so the count has to restart for the check below to mean
    // anything.
    clip.BitmapReads = 0;
    EXPECT_TRUE(ThrowsMessage<EArgumentException>(
        [&] { PasteCharacterBlockFromClipboard(clip.Port(), Colors, agmHiresChar, false, pasted, info); },
        "Bitmapa w schowku jest zbyt duza."));
    EXPECT_EQ(clip.BitmapReads, 0);

    // Finding nothing usable is an ordinary outcome and returns false, unlike the oversized
    // picture, which throws.
    clip.HasBitmap = false;
    EXPECT_FALSE(PasteCharacterBlockFromClipboard(clip.Port(), Colors, agmHiresChar, false, pasted, info));
    EXPECT_FALSE(PasteCharacterBlockFromClipboard({}, Colors, agmHiresChar, false, pasted, info));
}

// Gives each test an empty folder of its own and removes it afterwards, also when an assertion
// stopped the test.
class CharacterExportFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test name keeps the folders of different tests in one run apart.
        FFolder = std::filesystem::temp_directory_path() /
                  ("orvik-charexport-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short may have left files here, and they would upset the count of
        // directory entries.
        std::filesystem::remove_all(FFolder);
        std::filesystem::create_directories(FFolder);
    }
    void TearDown() override { std::filesystem::remove_all(FFolder); }
    // Opened as binary so that no byte is translated. A file that cannot be opened reads as empty,
    // which the size checks then catch.
    static Bytes ReadAll(const std::filesystem::path& APath)
    {
        std::ifstream in(APath, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path FFolder;
};

TEST_F(CharacterExportFiles, RawPngAndSource)
{
    // Three tiles of 8 bytes make 24, and the first byte of the second tile lands at offset 8.
    TCharacterTileArray tiles(3);
    tiles[1].Data[0] = 0xAA;
    const auto raw = FFolder / "chars.fnt";
    ExportCharacterBytes(raw, tiles);
    const Bytes bytes = ReadAll(raw);
    ASSERT_EQ(bytes.size(), 24u);
    EXPECT_EQ(bytes[8], 0xAA);
    // The shorter export goes over the 24-byte file. Getting 8 bytes shows that no tail of the old
    // contents remains.
    ExportCharacterBytes(raw, {tiles[0]});
    EXPECT_EQ(ReadAll(raw).size(), 8u) << "an existing file is replaced";

    const TCharacterPixelBlock block = Block(4, 8, 3, false);
    const auto png = FFolder / "block.png";
    ExportCharacterBlockPng(png, &block, Colors, agmFiveColorChar, false);
    const Bytes pngBytes = ReadAll(png);
    ASSERT_GT(pngBytes.size(), 8u);
    // The second byte of the PNG signature.
    EXPECT_EQ(pngBytes[1], 'P');

    const TAtariSourceDocument source = ExportCharacterSource(tiles, agmHiresChar, false, "Font");
    ASSERT_EQ(source.Sections.size(), 1u);
    EXPECT_EQ(source.Sections[0].Data.size(), 24u);

    // A name made only of spaces counts as missing.
    EXPECT_TRUE(ThrowsMessage<EArgumentException>([&] { ExportCharacterBytes("  ", tiles); },
                                                  "Brak nazwy pliku danych znakow."));
    EXPECT_TRUE(ThrowsMessage<EArgumentException>([&] { ExportCharacterBytes(raw, {}); }, "Brak znakow do zapisania."));
    EXPECT_TRUE(ThrowsMessage<EArgumentException>(
        [&] { ExportCharacterBlockPng(" ", &block, Colors, agmHiresChar, false); }, "Brak nazwy pliku PNG."));
    EXPECT_TRUE(ThrowsMessage<EArgumentException>([] { ExportCharacterSource({}, agmHiresChar, false, "x"); },
                                                  "Brak znakow do eksportu zrodlowego."));
    // Only the character data and the PNG may be here, so the refused calls must not have created
    // a file either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FFolder), std::filesystem::directory_iterator()), 2) << "no temporary left behind";
}

TEST_F(CharacterExportFiles, PictureImport)
{
    // Black on the left and white on the right, so the two values of a hires pixel both have to
    // appear.
    TRgbImage picture(8, 8, ColorToRgbPixel(RGBToColor(0, 0, 0)));
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x) picture.Row(y)[x] = ColorToRgbPixel(RGBToColor(255, 255, 255));
    const auto file = FFolder / "picture.png";
    WriteFileAtomic(file, EncodePngPicture(picture));
    const TAtariPalette palette;
    TAtariColorRegisters registers{};
    // Two different register values give the two halves of the picture something to be matched
    // against.
    registers[TAtariColorRegister::acrCOLPF1] = 0x0E;
    registers[TAtariColorRegister::acrCOLPF2] = 0x00;
    // Everything except the file, the palette and the width is fixed, so each refusal below
    // differs from the working call in one argument.
    const auto import = [&](const std::filesystem::path& AFile, const TAtariPalette* APalette, int AWidth) {
        return ImportCharacterBlockImage(AFile, APalette, agmHiresChar, registers, false, true, AWidth, 8,
                                         TPcImageDitherMode::pdmNone, TPcImageScaleMode::pismStretch);
    };
    const auto block = import(file, &palette, 8);
    ASSERT_EQ(block->Width, 8);
    EXPECT_EQ(block->MaxPixelValue, 1);
    EXPECT_TRUE(block->CoverageBits.empty());
    // Only the difference is checked, so the test does not settle which value stands for black.
    EXPECT_NE(block->Pixels[0], block->Pixels[7]) << "black and white halves";
    // Index 56 is the first pixel of the last row. It lies in the black half as pixel 0 does, so
    // the halves must run the full height.
    EXPECT_EQ(block->Pixels[0], block->Pixels[63 - 7]);

    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>([&] { import(file, nullptr, 8); }, "Brak palety Atari."));
    // The message carries the full path of the missing picture.
    EXPECT_TRUE(ThrowsMessage<EFOpenError>([&] { import(FFolder / "none.png", &palette, 8); },
                                           "Nie znaleziono obrazu: " + (FFolder / "none.png").string()));
    EXPECT_TRUE(ThrowsMessage<EArgumentException>([&] { import(file, &palette, 0); },
                                                  "Docelowy blok Studia Znakow ma niepoprawny rozmiar."));
}

} // namespace
} // namespace orvik::character_block_exchange_tests
