/*
 * Exports tiled images and masks to SPR files and imports them again, checking bytes, layout text,
 * error messages and what a failure leaves behind. An SPR file holds tile records, image rows
 * before mask rows, and a text file beside it says where each tile goes and how it is packed.
 * Import looks for that file first and otherwise arranges the tiles by the width the caller gives.
 * Most tests run a table of cases, with MessageOf turning a thrown error into text and giving "<no
 * error>" when nothing was thrown.
 */
#include "exchange/SprFiles.h"

#include "exchange/ExchangeTestSupport.h"
#include "platform/Format.h"

#include <gtest/gtest.h>

#include <fstream>

namespace orvik {
namespace {

using test::MessageOf;
using test::TScratchFolder;
using Bytes = std::vector<std::uint8_t>;
using enum TAtariGraphicsMode;
using enum TSpriteExportContent;
using enum TSpriteExportMaskPacking;

void WriteText(const std::filesystem::path& path, const std::string& text) { test::WriteFile(path, text); }

// Puts a space between cells but none at the ends, so {0, 1, -1} becomes "0 1 -1" and no cells
// give an empty string.
std::string Join(const TSpriteLayoutCells& cells)
{
    std::string out;
    for (std::int32_t c : cells) {
        if (!out.empty()) out += ' ';
        out += std::to_string(c);
    }
    return out;
}

// Pixel (x, y) of tile t holds (x + y + t) mod 4; columns 0-3 of every tile are masked.
TPixelImage TiledImage()
{
    // The tile number is x / 8 + 4 * (y / 8). Image coordinates can stand in for tile coordinates
    // because 8 is a multiple of 4. Pixel (9, 8) is pixel (1, 0) of tile 5: (9 + 8 + 5) % 4 = 2,
    // the same as (1 + 0 + 5) % 4.
    TPixelImage image(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            image.SetPixel(x, y, static_cast<std::uint8_t>((x + y + x / 8 + 4 * (y / 8)) % 4));
    return image;
}

// The left half of each tile row is covered, which packs to 0xFF 0x00 at two bits a pixel and to
// 0xF0 at one bit.
TMaskLayer TiledMask()
{
    TMaskLayer mask(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) mask.SetBit(x, y, x % 8 < 4);
    return mask;
}

// The image is 4 x 2 tiles. Each record holds 16 image bytes and 16 mask bytes, so the file is 8 *
// 32 = 256 bytes.
TEST(SprFiles, ExportWritesTilesRowMajorAndTheLayoutText)
{
    TScratchFolder folder;
    const auto file = folder.Path() / "tiles.spr";
    ExportSprFile(file, TiledImage(), TiledMask(), sempGraphicsMode, secImageAndMask, agmFourColorWide, 8, 8);

    const Bytes data = test::ReadFileBytes(file);
    ASSERT_EQ(data.size(), 256u);
    // The size function must agree with the file really written. Its tile height comes last, apart
    // from the tile width, which is easy to swap when both are 8.
    EXPECT_EQ(SprExportDataSize(32, 16, 8, sempGraphicsMode, secImageAndMask, agmFourColorWide, 8), 256);
    // Rows of the pattern start 0 1 2 3 / 1 2 3 0 / 2 3 0 1 / 3 0 1 2: $1B, $6C, $B1, $C6.
    const Bytes tile0 = {0x1B, 0x1B, 0x6C, 0x6C, 0xB1, 0xB1, 0xC6, 0xC6, 0x1B, 0x1B, 0x6C, 0x6C, 0xB1, 0xB1, 0xC6, 0xC6,
                         0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00};
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 32), tile0);
    // Tile 5 (second row, second column) starts one step further.
    EXPECT_EQ(Bytes(data.begin() + 5 * 32, data.begin() + 5 * 32 + 4), (Bytes{0x6C, 0x6C, 0xB1, 0xB1}));

    // The layout file takes the SPR file's name with another extension, uses CR LF line ends and
    // numbers the tiles row by row.
    const auto map = test::ReadFileBytes(folder.Path() / "tiles.sprmap");
    EXPECT_EQ(std::string(map.begin(), map.end()),
              "# Orvik SPRMAP 1\r\ntile_width=8\r\ntile_height=8\r\ncolumns=4\r\nrows=2\r\n"
              "graphics_mode=four_color_wide\r\npixel_packing=2bpp\r\nspr_content=image_mask\r\n"
              "mask_packing=graphics_mode_full_bits\r\nmap:\r\n0 1 2 3\r\n4 5 6 7\r\n");

    // A one-bit mask: one byte per 8-pixel row, covered pixels first.
    ExportSprFile(file, TiledImage(), TiledMask(), semp1bpp, secImageAndMask, agmFourColorWide, 8, 8);
    const Bytes packed = test::ReadFileBytes(file);
    // The mask shrinks to 8 bytes a tile while the image keeps its 16, so 8 * (16 + 8) = 192. The
    // first mask follows tile 0's image at byte 16.
    ASSERT_EQ(packed.size(), 192u);
    EXPECT_EQ(Bytes(packed.begin() + 16, packed.begin() + 24), Bytes(8, 0xF0));
}

// The expected messages also fix the order of the checks: tile width against the packing, then
// tile height, then the image size against the tile.
TEST(SprFiles, ExportSizesAndValidation)
{
    struct Case {
        const char* Name;
        std::int32_t Width, Height, TileWidth, TileHeight;
        TSpriteExportMaskPacking MaskPacking;
        TSpriteExportContent Content;
        TAtariGraphicsMode Mode;
        std::int64_t Size;   // when no error
        const char* Message; // or the error
    };
    // Sizes are tiles times image plus mask bytes: 8 * (16 + 8) = 192 for the one-bit mask and 2 *
    // (32 + 32) = 128 for gtia. A tile 4 wide is fine with a one-bit mask packing as long as no
    // mask is exported, because only packings in use are checked.
    const std::vector<Case> cases = {
        {"one-bit mask", 32, 16, 8, 8, semp1bpp, secImageAndMask, agmFourColorWide, 192, nullptr},
        {"image only", 32, 16, 8, 8, semp1bpp, secImageOnly, agmFourColorWide, 128, nullptr},
        {"mask only", 32, 16, 8, 8, sempGraphicsMode, secMaskOnly, agmFourColorWide, 128, nullptr},
        {"hires", 16, 8, 8, 8, sempGraphicsMode, secImageAndMask, agmMonoHires, 32, nullptr},
        {"hires characters", 16, 8, 8, 8, sempGraphicsMode, secImageAndMask, agmHiresChar, 32, nullptr},
        {"five colours", 16, 8, 8, 8, sempGraphicsMode, secImageAndMask, agmFiveColorChar, 64, nullptr},
        {"gtia", 16, 8, 8, 8, sempGraphicsMode, secImageAndMask, agmGtiaSixteenColors, 128, nullptr},
        {"image only ignores the mask packing", 8, 8, 4, 8, semp1bpp, secImageOnly, agmFourColorWide, 16, nullptr},
        {"2 bpp tile of 6", 24, 8, 6, 8, sempGraphicsMode, secImageAndMask, agmFourColorWide, 0,
         "Szerokosc kafelka SPR musi byc podzielna przez 4 piksele dla tego pakowania."},
        {"hires tile of 4", 16, 8, 4, 8, sempGraphicsMode, secImageAndMask, agmMonoHires, 0,
         "Szerokosc kafelka SPR musi byc podzielna przez 8 piksele dla tego pakowania."},
        {"one-bit mask of 4", 8, 8, 4, 8, semp1bpp, secMaskOnly, agmFourColorWide, 0,
         "Szerokosc kafelka SPR musi byc podzielna przez 8 piksele dla tego pakowania."},
        {"width before height", 24, 8, 6, 0, sempGraphicsMode, secImageAndMask, agmFourColorWide, 0,
         "Szerokosc kafelka SPR musi byc podzielna przez 4 piksele dla tego pakowania."},
        {"tile height", 16, 8, 8, 0, sempGraphicsMode, secImageAndMask, agmFourColorWide, 0,
         "Wysokosc kafelka SPR musi byc wieksza od zera."},
        {"image narrower", 4, 8, 8, 8, sempGraphicsMode, secImageAndMask, agmFourColorWide, 0,
         "Szerokosc obrazu musi byc wielokrotnoscia szerokosci kafelka SPR."},
        {"width not a multiple", 20, 8, 8, 8, sempGraphicsMode, secImageAndMask, agmFourColorWide, 0,
         "Szerokosc obrazu musi byc wielokrotnoscia szerokosci kafelka SPR."},
        {"height not a multiple", 16, 12, 8, 8, sempGraphicsMode, secImageAndMask, agmFourColorWide, 0,
         "Wysokosc obrazu musi byc wielokrotnoscia wysokosci kafelka SPR."},
    };
    for (const Case& c : cases) {
        // A size that no case expects, so a call that throws can't be taken for a correct result.
        std::int64_t size = -1;
        const std::string message = MessageOf(
            [&] { size = SprExportDataSize(c.Width, c.Height, c.TileWidth, c.MaskPacking, c.Content, c.Mode, c.TileHeight); });
        if (c.Message) EXPECT_EQ(message, c.Message) << c.Name;
        else EXPECT_EQ(size, c.Size) << c.Name << ": " << message;
    }

    // A failed export writes nothing.
    TScratchFolder folder;
    const auto file = folder.Path() / "bad.spr";
    // 20 is not a multiple of 8. The check has to come before either file is created, or a stray
    // SPR or layout file would remain.
    EXPECT_THROW(ExportSprFile(file, TPixelImage(20, 8), TMaskLayer(20, 8), sempGraphicsMode, secImageAndMask,
                               agmFourColorWide, 8, 8),
                 Exception);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "bad.sprmap"));
}

// Exports a 2 x 3 tile picture in several modes, contents and mask packings, then imports it into
// targets that start with other settings. Each case overwrites the SPR file and its layout file
// from the one before.
TEST(SprFiles, ExportAndImportRoundTripInEveryPacking)
{
    struct Case {
        TAtariGraphicsMode Mode;
        TSpriteExportContent Content;
        TSpriteExportMaskPacking MaskPacking;
    };
    const std::vector<Case> cases = {
        {agmFourColorWide, secImageAndMask, sempGraphicsMode}, {agmMonoHires, secImageAndMask, semp1bpp},
        {agmGtiaSixteenColors, secImageOnly, semp1bpp},       {agmGtiaNineColor, secMaskOnly, sempGraphicsMode},
        {agmHiresChar, secImageAndMask, sempGraphicsMode},    {agmFiveColorChar, secImageAndMask, semp1bpp},
        {agmGtiaSixteenShades, secImageAndMask, sempGraphicsMode},
    };
    TScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(GetAtariGraphicsModeInfo(c.Mode).Key);
        const int maxValue = MaxPixelValueForMode(c.Mode);
        TPixelImage image(16, 24);
        // The limit follows the mode, so the formula below can use the mode's whole range of
        // values.
        image.SetMaxPixelValue(maxValue);
        TMaskLayer mask(16, 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 16; ++x) {
                image.SetPixel(x, y, static_cast<std::uint8_t>((x * 3 + y * 5) % (maxValue + 1)));
                mask.SetBit(x, y, (x + y) % 3 == 0);
            }
        const auto file = folder.Path() / "round.spr";
        ExportSprFile(file, image, mask, c.MaskPacking, c.Content, c.Mode, 8, 8);

        TPixelImage loaded(1, 1); // a mode of 4 colours must not clip the file's values
        TMaskLayer loadedMask(1, 1);
        // Mode and tile size start different from most of the exported settings, so the values
        // checked after the import have to come from the layout file.
        TAtariGraphicsMode mode = agmFourColorWide;
        std::int32_t tileHeight = 1, tileWidth = 4;
        // The fallback width 999 must be ignored, because the export left a layout file beside the
        // SPR file. The width checked below is 16.
        ImportSprFile(file, loaded, loadedMask, 999, mode, tileHeight, tileWidth);
        EXPECT_EQ(mode, c.Mode);
        EXPECT_EQ(tileWidth, 8);
        EXPECT_EQ(tileHeight, 8);
        ASSERT_EQ(loaded.Width(), 16);
        ASSERT_EQ(loaded.Height(), 24);
        const bool hasImage = c.Content != secMaskOnly, hasMask = c.Content != secImageOnly;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 16; ++x) {
                // What the file does not hold is read as empty: pixel 0 for a mask-only file and a
                // clear mask for an image-only one.
                ASSERT_EQ(loaded.GetPixel(x, y), hasImage ? image.GetPixel(x, y) : 0) << x << "," << y;
                ASSERT_EQ(loadedMask.GetBit(x, y), hasMask && mask.GetBit(x, y)) << x << "," << y;
            }
    }
}

// Covers both entry points: the parser that returns cells and sizes, and the reader that also
// returns mode, packing and content settings.
TEST(SprFiles, LayoutTextReading)
{
    struct Case {
        const char* Name;
        std::vector<std::string> Lines;
        const char* Cells;   // cells, then columns x rows and the tile size
        const char* Message; // or the error
    };
    // "--" is an empty place and becomes -1. Lines that can't be understood are skipped, but a
    // known key with an unknown mode, packing or content word is an error. The first tile row
    // fixes the number of columns for the rest, and declared counts above zero must match what was
    // read.
    const std::vector<Case> cases = {
        {"full", {"# Orvik SPRMAP 1", "tile_width=16", "tile_height=4", "columns=2", "rows=2", "map:", "0 1", "2 --"},
         "0 1 2 -1 | 2x2 | 16x4", nullptr},
        {"separators", {"0,1;2\t3"}, "0 1 2 3 | 4x1 | 8x8", nullptr},
        {"comments, blanks and map in any case", {"  # note", "", "  MAP:  ", "  5  6  "}, "5 6 | 2x1 | 8x8", nullptr},
        {"keys in any case", {"TILE_Width=32", "Tile_Height= 2 ", "7"}, "7 | 1x1 | 32x2", nullptr},
        {"a blank before = is no key", {"tile_width =32", "7"}, "7 | 1x1 | 8x8", nullptr},
        {"a value that is no number", {"tile_width=abc", "7"}, "7 | 1x1 | 8x8", nullptr},
        {"a row with a word is ignored", {"0 1", "2 x"}, "0 1 | 2x1 | 8x8", nullptr},
        {"declared zero is not checked", {"columns=0", "rows=0", "0 1"}, "0 1 | 2x1 | 8x8", nullptr},
        {"rows of different width", {"0 1 --", "2 3"}, nullptr, "Mapa SPR ma wiersze o roznej szerokosci."},
        {"no rows", {"tile_width=8", "map:"}, nullptr, "Plik mapy SPR nie zawiera ukladu kafelkow."},
        {"columns differ", {"columns=3", "0 1"}, nullptr, "Liczba kolumn w mapie SPR nie zgadza sie z deklaracja."},
        {"rows differ", {"rows=2", "0 1"}, nullptr, "Liczba wierszy w mapie SPR nie zgadza sie z deklaracja."},
        {"unknown mode", {"graphics_mode= Gr8 ", "0"}, nullptr, "Mapa SPR wskazuje nieznany tryb graficzny \"Gr8\"."},
        {"unknown packing", {"pixel_packing=3bpp", "0"}, nullptr, "Mapa SPR wskazuje nieznane pakowanie pikseli \"3bpp\"."},
        {"unknown content", {"spr_content=all", "0"}, nullptr, "Mapa SPR wskazuje nieznana zawartosc \"all\"."},
        {"unknown mask packing", {"mask_packing=2bpp", "0"}, nullptr,
         "Mapa SPR wskazuje nieznane pakowanie maski \"2bpp\"."},
    };
    for (const Case& c : cases) {
        // Tile sizes start at 8 and keep that value when no line sets them, which is why most
        // cases expect "8x8". Columns and rows start at -1, so they must be filled in from the
        // tile rows.
        std::int32_t tileWidth = 8, tileHeight = 8, columns = -1, rows = -1;
        TSpriteLayoutCells cells;
        const std::string message =
            MessageOf([&] { ParseSpriteLayoutText(c.Lines, tileWidth, tileHeight, cells, columns, rows); });
        if (c.Message) {
            EXPECT_EQ(message, c.Message) << c.Name;
            continue;
        }
        EXPECT_EQ(message, "<no error>") << c.Name;
        // Cells, grid and tile size are joined into one string, so a single comparison covers all
        // outputs. For the first case it reads "0 1 2 -1 | 2x2 | 16x4".
        EXPECT_EQ(Join(cells) + Format(" | %dx%d | %dx%d", {columns, rows, tileWidth, tileHeight}), c.Cells) << c.Name;
    }

    // The mode sets its packing; a later packing line wins; value words in any case.
    std::int32_t tileWidth = 8, tileHeight = 8;
    // The packing line comes after the mode line and replaces the packing the mode had set, so a
    // GTIA mode ends up here with one bit a pixel.
    const TSpriteLayout layout = ReadSpriteLayout(
        {"graphics_mode=GTIA_16_Shades", "pixel_packing=1BPP", "spr_content=Mask", "mask_packing=1bpp", "0"}, tileWidth,
        tileHeight, agmMonoHires);
    EXPECT_TRUE(layout.Settings.HasGraphicsMode);
    EXPECT_EQ(layout.Settings.GraphicsMode, agmGtiaSixteenShades);
    EXPECT_EQ(layout.Settings.PixelPacking, TAtariPixelPacking::app1bpp);
    EXPECT_EQ(layout.Settings.Content, secMaskOnly);
    EXPECT_EQ(layout.Settings.MaskPacking, semp1bpp);
    const TSpriteLayout hires = ReadSpriteLayout({"graphics_mode=hires_char", "0"}, tileWidth, tileHeight);
    EXPECT_EQ(hires.Settings.PixelPacking, TAtariPixelPacking::app1bpp);
    // Without a mode line the caller's mode is returned, but the packing stays at 2 bits a pixel
    // even though that mode is hires.
    const TSpriteLayout plain = ReadSpriteLayout({"0"}, tileWidth, tileHeight, agmMonoHires);
    EXPECT_FALSE(plain.Settings.HasGraphicsMode);
    EXPECT_EQ(plain.Settings.GraphicsMode, agmMonoHires);
    EXPECT_EQ(plain.Settings.PixelPacking, TAtariPixelPacking::app2bpp);
}

// The three names are tried in a fixed order and the first match wins. Case does not matter for
// the match, and the name is returned as it is spelled on disk.
TEST(SprFiles, LayoutFileSearchOrder)
{
    struct Case {
        std::vector<std::string> Present;
        const char* Found; // "" for none
    };
    const std::vector<Case> cases = {
        {{"a.sprmap", "a.spr.map", "a.map"}, "a.sprmap"},
        {{"a.spr.map", "a.map"}, "a.spr.map"},
        {{"a.map"}, "a.map"},
        {{"A.SPRMAP", "a.map"}, "A.SPRMAP"},
        {{"b.sprmap"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        TScratchFolder folder;
        // The SPR file is written for each case, but its content plays no part in the search.
        test::WriteFileBytes(folder.Path() / "a.spr", Bytes(32, 0));
        for (const std::string& name : c.Present) WriteText(folder.Path() / name, "0\r\n");
        const auto found = FindSpriteLayoutFile(folder.Path() / "a.spr");
        EXPECT_EQ(found.empty() ? std::string() : found.filename().string(), c.Found);
        // The yes/no function has to agree with the search for each set of files.
        EXPECT_EQ(HasSpriteLayoutFile(folder.Path() / "a.spr"), *c.Found != '\0');
    }
    // A folder of that name is no layout file.
    TScratchFolder folder;
    // The folder has the preferred name, so the search must pass over it and go on to a.map.
    std::filesystem::create_directory(folder.Path() / "a.sprmap");
    WriteText(folder.Path() / "a.map", "0\r\n");
    EXPECT_EQ(FindSpriteLayoutFile(folder.Path() / "a.spr").filename().string(), "a.map");
}

// Five 8 x 8 records of 2 bpp image and mask rows: tile t is filled with pixel value t % 4, and its
// mask covers everything when t is even.
Bytes FiveTiles()
{
    Bytes data;
    // Each byte repeats one pixel value four times: 0x55 is 01 01 01 01, four pixels of value 1.
    const std::uint8_t fill[4] = {0x00, 0x55, 0xAA, 0xFF};
    for (int t = 0; t < 5; ++t) {
        // Eight rows of two bytes for the image, then as many for the mask, which makes 32 bytes a
        // tile and 160 in total.
        data.insert(data.end(), 16, fill[t % 4]);
        data.insert(data.end(), 16, t % 2 == 0 ? 0xFF : 0x00);
    }
    return data;
}

// With no layout file, the tiles are placed row by row in as many columns as fit the given width.
TEST(SprFiles, ImportWithoutLayoutFile)
{
    TScratchFolder folder;
    const auto file = folder.Path() / "five.spr";
    test::WriteFileBytes(file, FiveTiles());
    TPixelImage image(1, 1);
    TMaskLayer mask(1, 1);
    TAtariGraphicsMode mode = agmMonoHires;
    std::int32_t tileHeight = 8, tileWidth = 8;
    // A width of 24 holds three tiles of 8. Five tiles then need two rows, which gives 24 x 16
    // pixels with one place left over.
    ImportSprFile(file, image, mask, 24, mode, tileHeight, tileWidth);
    EXPECT_EQ(mode, agmMonoHires); // no layout file names a mode
    ASSERT_EQ(image.Width(), 24);
    ASSERT_EQ(image.Height(), 16);
    std::string tiles, masks;
    for (int place = 0; place < 6; ++place) {
        // Samples one point inside each place, offset by (5, 6). Place 5 is column 2 of row 1, so
        // it is read at (21, 14).
        const int x = (place % 3) * 8 + 5, y = (place / 3) * 8 + 6;
        tiles += static_cast<char>('0' + image.GetPixel(x, y));
        masks += mask.GetBit(x, y) ? '1' : '0';
    }
    // Tile 4 wraps round to value 0, so its pixel looks like the empty place after it. The mask
    // string tells them apart: 1 for tile 4 and 0 for the empty place.
    EXPECT_EQ(tiles, "012300"); // the sixth place is empty
    EXPECT_EQ(masks, "101010");
}

// Image, mask, mode and tile width must keep their old values when an import fails, so results may
// be handed over only after the last check has passed.
TEST(SprFiles, ImportFailuresLeaveTheTargetAlone)
{
    TScratchFolder folder;
    auto write = [&](const std::string& name, const Bytes& data) {
        test::WriteFileBytes(folder.Path() / name, data);
        return folder.Path() / name;
    };
    const auto five = write("five.spr", FiveTiles());
    // An 8x8 record takes 32 bytes, and 100 is not a multiple of that.
    const auto odd = write("odd.spr", Bytes(100, 0));
    const auto empty = write("empty.spr", {});
    const auto beyond = write("beyond.spr", FiveTiles());
    // The file has tiles 0 to 4, so cell 7 points past its end.
    WriteText(folder.Path() / "beyond.sprmap", "tile_width=8\r\ntile_height=8\r\n0 7\r\n");
    const auto wide = write("wide.spr", FiveTiles());
    // One tile and 299 empty places make 300 columns, 300 * 8 = 2400 pixels. Empty places count
    // towards the limit too.
    std::string wideRow = "0";
    for (int i = 1; i < 300; ++i) wideRow += " --";
    WriteText(folder.Path() / "wide.sprmap", wideRow + "\r\n");
    const auto bigTile = write("bigtile.spr", FiveTiles());
    WriteText(folder.Path() / "bigtile.sprmap", "tile_width=4096\r\n0\r\n");
    // With a layout width of 4 there is one column, so 4097 tiles of height 1 give a picture 4097
    // pixels tall.
    const auto tall = write("tall.spr", Bytes(2 * 4097, 0)); // 4 x 1 tiles of two bytes
    const auto huge = folder.Path() / "huge.spr";
    // resize_file works on an existing file, so an empty one is created and closed first. The new
    // size is 2^31 bytes, one more than a signed 32-bit number can hold.
    std::ofstream(huge).close();
    std::filesystem::resize_file(huge, std::uint64_t(1) << 31); // sparse: never read
    const auto badMode = write("badmode.spr", FiveTiles());
    WriteText(folder.Path() / "badmode.sprmap", "graphics_mode=gr15\r\n0\r\n");

    struct Case {
        const char* Name;
        std::filesystem::path File;
        std::int32_t TileWidth, TileHeight, LayoutWidth;
        std::string Message;
    };
    const std::vector<Case> cases = {
        {"size not a multiple", odd, 8, 8, 8, "Rozmiar pliku SPR (100 bajtow) nie pasuje do kafelka 8x8."},
        {"empty", empty, 8, 8, 8, "Plik SPR jest pusty."},
        {"tile height", five, 8, 0, 8, "Wysokosc kafelka SPR musi byc wieksza od zera."},
        {"tile width", five, 6, 8, 8, "Szerokosc kafelka SPR musi byc podzielna przez 4 piksele dla tego pakowania."},
        {"sprite beyond the file", beyond, 8, 8, 8, "Mapa SPR wskazuje sprite 7, ale plik zawiera tylko 5 sprite'ow."},
        {"layout too wide", wide, 8, 8, 8, "Uklad SPR jest za duzy: 2400x8 pikseli (najwyzej 2048 na bok)."},
        {"tile too big", bigTile, 8, 8, 8, "Kafelek SPR jest za duzy: 4096x8 (najwyzej 2048 pikseli na bok)."},
        {"too many rows", tall, 4, 1, 4, "Uklad SPR jest za duzy: 4x4097 pikseli (najwyzej 2048 na bok)."},
        {"2 GB", huge, 8, 8, 8, "Plik SPR jest za duzy do jednorazowego importu."},
        {"unknown mode", badMode, 8, 8, 8, "Mapa SPR wskazuje nieznany tryb graficzny \"gr15\"."},
    };
    for (const Case& c : cases) {
        // The targets carry a marked pixel and a marked mask bit, so clearing or resizing them
        // would show.
        TPixelImage image(2, 1);
        image.SetPixel(1, 0, 3);
        TMaskLayer mask(2, 1);
        mask.SetBit(0, 0, true);
        TAtariGraphicsMode mode = agmFourColorWide;
        std::int32_t tileHeight = c.TileHeight, tileWidth = c.TileWidth;
        EXPECT_EQ(MessageOf([&] { ImportSprFile(c.File, image, mask, c.LayoutWidth, mode, tileHeight, tileWidth); }),
                  c.Message)
            << c.Name;
        EXPECT_EQ(image.Width(), 2) << c.Name;
        EXPECT_EQ(image.GetPixel(1, 0), 3) << c.Name;
        EXPECT_TRUE(mask.GetBit(0, 0)) << c.Name;
        // The 4096-wide tile comes from a layout file, yet the caller's tile width must still be
        // the one passed in.
        EXPECT_EQ(tileWidth, c.TileWidth) << c.Name;
        EXPECT_EQ(mode, agmFourColorWide) << c.Name;
    }
    TPixelImage image(1, 1);
    TMaskLayer mask(1, 1);
    TAtariGraphicsMode mode = agmFourColorWide;
    std::int32_t h = 8, w = 8;
    EXPECT_THROW(ImportSprFile(folder.Path() / "missing.spr", image, mask, 8, mode, h, w), EFOpenError);
}

// A link to a file in the same folder is followed, while a link that leads to another folder is an
// error.
TEST(SprFiles, ALayoutFileLinkedOutOfTheFolderIsRefused)
{
    // The same layout beside the SPR file under another name, and in another folder.
    TScratchFolder outside;
    TScratchFolder folder;
    const std::string layout = "tile_width=8\r\ntile_height=8\r\n0 1\r\n";
    WriteText(outside.Path() / "far.txt", layout);
    WriteText(folder.Path() / "near.txt", layout);
    struct Case {
        const char* Name;
        std::filesystem::path Target;
        std::string Message;
    };
    // The relative target is resolved from the folder that holds the link, so "near.txt" is the
    // file written there above.
    const Case cases[] = {
        {"beside", "near.txt", "<no error>"},
        {"outside", outside.Path() / "far.txt", "Niedozwolona nazwa pliku mapy SPR: \"a.sprmap\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // create_symlink fails if the name exists, so the link of the previous case goes first. On
        // the first pass there is nothing to remove, and remove just returns false.
        std::filesystem::remove(folder.Path() / "a.sprmap");
        std::filesystem::create_symlink(c.Target, folder.Path() / "a.sprmap");
        test::WriteFileBytes(folder.Path() / "a.spr", FiveTiles());
        TPixelImage image(1, 1);
        TMaskLayer mask(1, 1);
        TAtariGraphicsMode mode = agmFourColorWide;
        std::int32_t tileHeight = 8, tileWidth = 8;
        EXPECT_EQ(MessageOf([&] { ImportSprFile(folder.Path() / "a.spr", image, mask, 8, mode, tileHeight, tileWidth); }),
                  c.Message);
        // Two tiles side by side make 16, which proves the layout was used: the fallback width of
        // 8 would give 8. A refused import leaves the 1 x 1 image as it was.
        EXPECT_EQ(image.Width(), c.Message == "<no error>" ? 16 : 1);
    }
}

// The layout comes from the caller, as cells with row and column counts, and no layout file is
// written beside the SPR file.
TEST(SprFiles, ImportWithAGivenLayout)
{
    TScratchFolder folder;
    // 4 x 2 tiles: two 2 bpp image rows, then two mask rows.
    const auto file = folder.Path() / "given.spr";
    // Three records of four bytes. In tile 0, 0x1B is pixels 0 1 2 3 and 0xE4 is 3 2 1 0, and mask
    // byte 0xC0 covers only the first pixel. In tile 1, mask byte 0x03 covers the last pixel of
    // the second row.
    test::WriteFileBytes(file, {0x1B, 0xE4, 0xC0, 0x00, /**/ 0x55, 0x55, 0x00, 0x03, /**/ 0xFF, 0x00, 0xFF, 0xFF});
    TPixelImage image(1, 1);
    TMaskLayer mask(1, 1);
    std::int32_t tileHeight = 2, tileWidth = 4;
    // The cells read row by row: tile 2 and an empty place on top, tiles 0 and 1 below. Two tiles
    // of 4 x 2 each way give 8 x 4 pixels.
    ImportSprFileWithMap(file, image, mask, {2, -1, 0, 1}, 2, 2, tileHeight, tileWidth);
    ASSERT_EQ(image.Width(), 8);
    ASSERT_EQ(image.Height(), 4);
    std::string pixels, bits;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            pixels += static_cast<char>('0' + image.GetPixel(x, y));
            bits += mask.GetBit(x, y) ? '1' : '0';
        }
        pixels += '/';
        bits += '/';
    }
    // The slashes end the image rows. Row 2 is 0123 from tile 0 followed by 1111 from tile 1, and
    // the right half of rows 0 and 1 is the empty place.
    EXPECT_EQ(pixels, "33330000/00000000/01231111/32101111/");
    EXPECT_EQ(bits, "11110000/11110000/10000000/00000001/");

    struct Case {
        const char* Name;
        TSpriteLayoutCells Cells;
        std::int32_t Rows, Columns, TileHeight, TileWidth;
        std::string Message;
    };
    // The file holds 12 bytes, three 4x2 tiles, so sprite 3 is one too many. A 4x4 tile takes 8
    // bytes and 12 is no multiple of that. A 4x3 tile takes 6 and fits, so the last case gets as
    // far as the layout limit with 1000 * 3 = 3000 lines.
    const std::vector<Case> cases = {
        {"tile width 6", {0}, 1, 1, 2, 6, "Szerokosc kafelka SPR musi byc podzielna przez 4 piksele."},
        {"tile width 0", {0}, 1, 1, 2, 0, "Szerokosc kafelka SPR musi byc podzielna przez 4 piksele."},
        {"tile height", {0}, 1, 1, 0, 4, "Wysokosc kafelka SPR musi byc wieksza od zera."},
        {"no columns", {}, 1, 0, 2, 4, "Mapa SPR musi miec co najmniej jedna kolumne i jeden wiersz."},
        {"cell count", {0, 1, 2}, 2, 2, 2, 4, "Rozmiar danych mapy SPR nie zgadza sie z liczba kolumn i wierszy."},
        {"sprite beyond", {0, 3}, 1, 2, 2, 4, "Mapa SPR wskazuje sprite 3, ale plik zawiera tylko 3 sprite'ow."},
        {"file size", {0}, 1, 1, 4, 4, "Rozmiar pliku SPR (12 bajtow) nie pasuje do kafelka 4x4."},
        {"layout too tall", TSpriteLayoutCells(1000, -1), 1000, 1, 3, 4,
         "Uklad SPR jest za duzy: 4x3000 pikseli (najwyzej 2048 na bok)."},
    };
    for (const Case& c : cases) {
        // Copies, because the cases are const and the import takes the tile size through variables
        // it may change.
        std::int32_t h = c.TileHeight, w = c.TileWidth;
        EXPECT_EQ(MessageOf([&] { ImportSprFileWithMap(file, image, mask, c.Cells, c.Rows, c.Columns, h, w); }),
                  c.Message)
            << c.Name;
        // 8 is the width left by the successful import above, so a failed call must not have
        // replaced or resized the image.
        EXPECT_EQ(image.Width(), 8) << c.Name;
    }
}

} // namespace
} // namespace orvik
