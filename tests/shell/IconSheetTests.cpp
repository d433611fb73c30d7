/*
 * Tests how the icon sheet is found, loaded, cut into 32 x 32 cells and turned into button glyphs.
 * The file tests share a fixture that builds a small folder tree and points the program path into
 * it, so LoadRetroIconSheet meets sheets at known distances or falls back to the built-in one. The
 * other tests paint tiny sheets in memory with SheetOf and Paint, run one drawing step and read
 * back single pixels with PixelAt. Magenta is the usual transparent key, while a sheet read from a
 * bitmap file uses white.
 */
#include "shell/IconSheet.h"

#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/files/ProjectFile.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace orvik {
namespace {

namespace fs = std::filesystem;
using test::TTestFolder;
using test::WriteFile;
using test::WriteFileBytes;
using enum TIconButtonId;
using enum TIconColorMode;

constexpr TColor Magenta = IconTransparentColor;
constexpr TColor White = RGBToColor(255, 255, 255);
constexpr TColor Black = RGBToColor(0, 0, 0);

TColor PixelAt(const TIconBitmap& bitmap, int x, int y) { return bitmap.Picture.ColorAt(x, y); }

// Returns false at the first pixel that is not the key colour. A picture with no pixels counts as
// all key, because the loops never run.
bool AllKey(const TIconBitmap& bitmap)
{
    for (int y = 0; y < bitmap.Picture.Height; ++y)
        for (int x = 0; x < bitmap.Picture.Width; ++x)
            if (!bitmap.IsKey(x, y)) return false;
    return true;
}

TIconBitmap SheetOf(int width, int height, TColor fill, bool transparent = true, TColor key = Magenta)
{
    TIconBitmap sheet;
    sheet.Picture = TRgbImage(width, height, ColorToRgbPixel(fill));
    sheet.Transparent = transparent;
    sheet.TransparentColor = key;
    return sheet;
}

// right and bottom are exclusive: 0, 4, 20, 32 covers columns 0 to 19 and rows 4 to 31. Nothing is
// clipped here, so the rectangle must lie inside the picture.
void Paint(TIconBitmap& bitmap, int left, int top, int right, int bottom, TColor colour)
{
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) bitmap.Picture.Row(y)[x] = ColorToRgbPixel(colour);
}

// Captures what is written to stderr while it lives.
class TStderrCapture {
public:
    // rdbuf(new) installs the buffer and returns the previous one, which FOld keeps. FText must be
    // declared before FOld, since members are built in declaration order and its buffer is needed
    // here.
    TStderrCapture() : FOld(std::cerr.rdbuf(FText.rdbuf())) {}
    // Puts the old buffer back before FText is destroyed; otherwise std::cerr would be left
    // writing to a dead buffer.
    ~TStderrCapture() { std::cerr.rdbuf(FOld); }
    std::string Text() const { return FText.str(); }

private:
    std::ostringstream FText;
    std::streambuf* FOld;
};

// The program lives in root/a/b/bin; a sheet "two folders up" lies in root/a.
class IconSheetFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(Bin);
        SetProgramFilePathOverride(Bin / "orvik");
    }
    // Clears the override so that tests run later in this process do not search a folder of this
    // fixture.
    void TearDown() override { SetProgramFilePathOverride(std::nullopt); }

    // A 64 x 32 sheet: pixel (x, y) has logical colour x mod 4, except the masked column 5.
    static std::vector<std::uint8_t> SmallSheetFile()
    {
        TPixelImage image(64, 32);
        TMaskLayer mask(64, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                image.SetPixel(x, y, static_cast<std::uint8_t>(x % 4));
                mask.SetBit(x, y, x == 5);
            }
        TProjectFileSettings settings = TProjectFileSettings::Defaults();
        // Logical colour n is looked up as palette code PaletteSlots[n], so an unmasked pixel with
        // x mod 4 = 2 shows code 0x34.
        settings.PaletteSlots = {0x00, 0x12, 0x34, 0x56};
        return BuildProjectFile({&image, &mask}, settings);
    }
    // Red carries the code itself, so the 256 entries differ from each other: code 0x34 gives (52,
    // 7, 200).
    static TColor ActColour(int code) { return RGBToColor(static_cast<std::uint8_t>(code), 7, 200); }
    static std::string ActFile()
    {
        std::string act;
        // Three bytes per code in red, green, blue order, 256 x 3 = 768 bytes in all, matching
        // ActColour.
        for (int code = 0; code < 256; ++code) act += {static_cast<char>(code), char(7), static_cast<char>(200)};
        return act;
    }
    static TColor EmbeddedPaletteColour(int code)
    {
        const auto act = RetroIconsActResource();
        return RGBToColor(act[code * 3u], act[code * 3u + 1], act[code * 3u + 2]);
    }

    // The order of these three members matters: Root is built from Folder and Bin from Root, and
    // members are initialised in declaration order.
    TTestFolder Folder;
    const fs::path Root = Folder / "root";
    const fs::path Bin = Root / "a" / "b" / "bin";
};

TEST_F(IconSheetFiles, TheSheetFileIsSearchedNearTheProgramBothNamesPerFolderNeverInTheCurrentFolder)
{
    const fs::path cwd = Folder / "cwd";
    // A decoy: a search that looked in the current folder would find this file and fail the first
    // case, which expects an empty result.
    WriteFile(cwd / "Retro-Icons.orv", "x");
    // The working directory belongs to the whole process, so it is restored at the end. The loop
    // uses EXPECT, not ASSERT, so a failed case does not skip that step.
    const fs::path oldCwd = fs::current_path();
    fs::current_path(cwd);
    struct Case {
        const char* Name;
        std::vector<fs::path> Files;
        fs::path Expected;
    };
    // Distance from the program decides first: b is one folder up and a is two, so the bitmap in b
    // beats the project in a. The file type decides just within one folder, where .orv comes
    // before .bmp.
    const Case cases[] = {
        {"none", {}, ""},
        {"project two folders up", {Root / "a" / "Retro-Icons.orv"}, Root / "a" / "Retro-Icons.orv"},
        {"a nearer bitmap first", {Root / "a" / "Retro-Icons.orv", Root / "a" / "b" / "Retro-Icons.bmp"},
         Root / "a" / "b" / "Retro-Icons.bmp"},
        {"project before bitmap in one folder", {Bin / "Retro-Icons.bmp", Bin / "Retro-Icons.orv"},
         Bin / "Retro-Icons.orv"},
    };
    for (const Case& c : cases) {
        for (const fs::path& file : c.Files) WriteFile(file, "x");
        EXPECT_EQ(FindRetroIconSheetFile(), c.Expected.string()) << c.Name;
        for (const fs::path& file : c.Files) fs::remove(file);
    }
    fs::current_path(oldCwd);
}

TEST_F(IconSheetFiles, WithoutAFileTheBuiltInSheetIsLoaded)
{
    TIconBitmap builtIn;
    LoadRetroIconSheet(builtIn, {});
    // 512 x 384 is 16 columns by 12 rows of 32-pixel cells, so cell indexes inside the sheet run
    // from 0 to 191.
    EXPECT_EQ(builtIn.Picture.Width, 512);
    EXPECT_EQ(builtIn.Picture.Height, 384);
    EXPECT_TRUE(builtIn.Transparent);
    EXPECT_EQ(builtIn.TransparentColor, Magenta);

    // The same bytes as a file near the program, shown with the built-in palette, give the same sheet.
    WriteFileBytes(Bin / "Retro-Icons.orv",
                   std::vector<std::uint8_t>(RetroIconsOrvResource().begin(), RetroIconsOrvResource().end()));
    TIconBitmap fromFile;
    LoadRetroIconSheet(fromFile, {});
    EXPECT_EQ(fromFile.Picture.Pixels, builtIn.Picture.Pixels);
}

TEST_F(IconSheetFiles, AProjectSheetTakesTheActBesideItElseTheBuiltInPalette)
{
    WriteFileBytes(Root / "a" / "Retro-Icons.orv", SmallSheetFile());
    struct Case {
        const char* Name;
        bool WithAct;
        TColor Slot2;
    };
    const Case cases[] = {
        {"with its palette", true, ActColour(0x34)},
        {"with the built-in palette", false, EmbeddedPaletteColour(0x34)},
    };
    for (const Case& c : cases) {
        if (c.WithAct) WriteFile(Root / "a" / "Retro-Icons.act", ActFile());
        else fs::remove(Root / "a" / "Retro-Icons.act");
        TIconBitmap sheet;
        LoadRetroIconSheet(sheet, {});
        // Width 64 shows that the small sheet was read; the built-in one is 512 wide.
        ASSERT_EQ(sheet.Picture.Width, 64) << c.Name;
        EXPECT_EQ(PixelAt(sheet, 2, 0), c.Slot2) << c.Name;
        EXPECT_EQ(PixelAt(sheet, 5, 9), Magenta) << c.Name << ": masked";
        EXPECT_EQ(sheet.TransparentColor, Magenta) << c.Name;
    }
}

TEST_F(IconSheetFiles, ABitmapSheetFoundFirstIsReadWithWhiteAsItsKey)
{
    WriteFileBytes(Root / "a" / "Retro-Icons.orv", SmallSheetFile());
    // This file lies one folder nearer than the project sheet, so it wins. Its two bytes are no
    // full bitmap; the picture comes from the reader passed below.
    WriteFile(Root / "a" / "b" / "Retro-Icons.bmp", "BM");
    fs::path asked;
    TIconBitmap sheet;
    LoadRetroIconSheet(sheet, [&](const fs::path& file) {
        asked = file;
        return TRgbImage(48, 16, ColorToRgbPixel(Black));
    });
    EXPECT_EQ(asked, Root / "a" / "b" / "Retro-Icons.bmp");
    EXPECT_EQ(sheet.Picture.Width, 48);
    EXPECT_TRUE(sheet.Transparent);
    EXPECT_EQ(sheet.TransparentColor, White);
}

TEST_F(IconSheetFiles, AnUnreadableSheetIsReportedAndTheBuiltInOneUsed)
{
    struct Case {
        const char* Name;
        const char* File;
        std::string Bytes;
        TIconBitmapFileReader Reader;
    };
    const Case cases[] = {
        {"not a project", "Retro-Icons.orv", "garbage", {}},
        {"a short palette beside it", "Retro-Icons.orv", "", {}},
        {"a bitmap that does not read", "Retro-Icons.bmp", "BM",
         [](const fs::path&) -> TRgbImage { throw EReadError("bad bitmap"); }},
        {"a bitmap without a reader", "Retro-Icons.bmp", "BM", {}},
    };
    for (const Case& c : cases) {
        const fs::path file = Bin / c.File;
        if (c.Bytes.empty()) {
            WriteFileBytes(file, SmallSheetFile());
            // Nine bytes where a palette needs 768. The bad palette rejects the whole sheet,
            // although the project file itself is valid.
            WriteFile(Bin / "Retro-Icons.act", "too short");
        } else {
            WriteFile(file, c.Bytes);
        }
        TStderrCapture err;
        TIconBitmap sheet;
        LoadRetroIconSheet(sheet, c.Reader);
        // The message must name the sheet file's full path, also when the palette beside it is at
        // fault.
        EXPECT_NE(err.Text().find(file.string()), std::string::npos) << c.Name << ": " << err.Text();
        EXPECT_EQ(sheet.Picture.Width, 512) << c.Name;
        EXPECT_EQ(sheet.TransparentColor, Magenta) << c.Name;
        // A leftover .orv would be picked before the .bmp of the later cases.
        fs::remove(file);
        fs::remove(Bin / "Retro-Icons.act");
    }
}

TEST_F(IconSheetFiles, EveryCellTheButtonsUseHoldsAnIcon)
{
    TIconBitmap sheet;
    ASSERT_NO_THROW(LoadRetroIconSheet(sheet, {}));
    ASSERT_EQ(RetroIconsActResource().size(), 768u);
    TIconIndexMap layout{};
    TIconCustomPositionMap hasPos{};
    TIconPositionMap left{}, top{};
    TIconGroupMap group{};
    LoadIconLayout(fs::path(), layout, hasPos, left, top, group);
    for (int i = 0; i < IconButtonCount; ++i) {
        const auto id = static_cast<TIconButtonId>(i);
        // Checks both the default index and the one from the loaded layout. An index outside the
        // sheet is caught too, since ExtractIconCell then returns a cell of key pixels.
        for (const std::int32_t index : {DefaultIconIndex(id), layout[static_cast<std::size_t>(i)]})
            EXPECT_FALSE(AllKey(ExtractIconCell(sheet, index))) << IconButtonKey(id) << " shows empty cell " << index;
    }
}

TEST(IconSheet, CellsAreCutByIndexAndTakeABackgroundWhenTheyHaveNoKeyPixel)
{
    // Two rows of two cells, each of its own colour; cell 1 also holds key pixels.
    const TColor colours[4] = {RGBToColor(10, 0, 0), RGBToColor(20, 0, 0), RGBToColor(30, 0, 0), RGBToColor(40, 0, 0)};
    TIconBitmap sheet = SheetOf(64, 64, Black);
    for (int cell = 0; cell < 4; ++cell)
        Paint(sheet, cell % 2 * 32, cell / 2 * 32, cell % 2 * 32 + 32, cell / 2 * 32 + 32, colours[cell]);
    // Covers the sample point (4, 4) of cell 1 but not (10, 20), so one shows the key and the
    // other the cell's colour.
    Paint(sheet, 32, 0, 64, 10, Magenta);
    Paint(sheet, 3, 3, 6, 6, White); // a mark inside cell 0, which has no key pixel

    struct Case {
        const char* Name;
        TIconBitmap Sheet;
        std::int32_t Index;
        TColor Key;
        TColor At10x20; // the key colour where the cell shows nothing
        TColor At4x4;
    };
    // Indexes count 16 cells per row whatever the sheet's width, so index 2 starts at x = 64, just
    // outside this sheet, and 16 * 12 = 192 starts at y = 384. A cell without key pixels has its
    // top-left colour turned into the key, so the opaque white sheet comes out all magenta. Cells
    // outside the sheet consist of the key colour as well.
    const Case cases[] = {
        {"key pixels kept, the rest as it is", sheet, 1, Magenta, colours[1], Magenta},
        {"no key pixel: the top-left colour is the background", sheet, 0, Magenta, Magenta, White},
        {"column 16 of a narrow sheet lies outside", sheet, 2, Magenta, Magenta, Magenta},
        {"an index beyond the rows", sheet, 16 * 12, Magenta, Magenta, Magenta},
        {"a negative index", sheet, -1, Magenta, Magenta, Magenta},
        {"an opaque sheet is cut with magenta", SheetOf(32, 32, White, false, White), 0, Magenta, Magenta, Magenta},
        {"a white-keyed sheet keeps white", SheetOf(32, 32, White, true, White), 0, White, White, White},
        {"an empty sheet", TIconBitmap{}, 0, Magenta, Magenta, Magenta},
    };
    for (const Case& c : cases) {
        const TIconBitmap cell = ExtractIconCell(c.Sheet, c.Index);
        ASSERT_EQ(cell.Picture.Width, 32) << c.Name;
        ASSERT_EQ(cell.Picture.Height, 32) << c.Name;
        EXPECT_TRUE(cell.Transparent) << c.Name;
        EXPECT_EQ(cell.TransparentColor, c.Key) << c.Name;
        EXPECT_EQ(PixelAt(cell, 10, 20), c.At10x20) << c.Name;
        EXPECT_EQ(PixelAt(cell, 4, 4), c.At4x4) << c.Name;
    }
    // Index 16 is the second row's first cell (colours[2]); one key pixel keeps its colour.
    TIconBitmap marked = sheet;
    // The single key pixel is at the cell's top-left corner. Because of it the cell counts as
    // having a background, and colours[2] is kept instead of being turned into the key.
    Paint(marked, 0, 32, 1, 33, Magenta);
    EXPECT_EQ(PixelAt(ExtractIconCell(marked, 16), 10, 20), colours[2]);
}

TEST(IconSheet, TheOptionsMarkerIsABlackCornerWithALightInsideAndADiagonal)
{
    const TColor paper = RGBToColor(1, 2, 3);
    TRgbImage bitmap(32, 32, ColorToRgbPixel(paper));
    DrawOptionsMarker(bitmap);
    const TColor light = RGBToColor(0xF0, 0xF0, 0xF0);
    struct Case {
        int X, Y;
        TColor Expected;
    };
    // The sums x + y show the shape. The outer edge lies at 54 (23 + 31, 24 + 30), while 53 is
    // still paper. The inner diagonal lies at 56, and the light samples have 57 or more. (31, 31)
    // is black although its sum is 62, as it lies on the border.
    const Case cases[] = {
        {31, 31, Black}, {23, 31, Black}, {31, 23, Black}, {24, 30, Black}, // outer triangle and its edge
        {22, 31, paper}, {31, 22, paper}, {23, 30, paper}, {0, 31, paper},  // just outside it
        {30, 30, light}, {27, 30, light}, {30, 27, light}, {29, 29, light}, // the light inside
        {25, 31, Black}, {26, 30, Black}, {28, 28, Black}, {30, 26, Black}, // the diagonal line
    };
    for (const Case& c : cases)
        EXPECT_EQ(bitmap.ColorAt(c.X, c.Y), c.Expected) << c.X << "," << c.Y;
}

TEST(IconSheet, ColourHelpers)
{
    EXPECT_EQ(RgbOf(0xFF123456u), 0x123456u);
    struct Case {
        TColor Colour;
        std::int32_t Divisor;
        TColor Expected;
    };
    // Channels are divided separately and rounded down: 255 / 2 = 127 and 100 / 3 = 33. Zero and
    // negative divisors leave the colour as it is, and the set top byte in the last case does not
    // affect the result.
    const Case cases[] = {
        {White, 2, RGBToColor(127, 127, 127)},
        {RGBToColor(9, 100, 255), 3, RGBToColor(3, 33, 85)},
        {RGBToColor(9, 100, 255), 0, RGBToColor(9, 100, 255)},
        {RGBToColor(9, 100, 255), -4, RGBToColor(9, 100, 255)},
        {0xFF000000u | RGBToColor(8, 8, 8), 2, RGBToColor(4, 4, 4)},
    };
    for (const Case& c : cases) EXPECT_EQ(DivideColor(c.Colour, c.Divisor), c.Expected) << c.Colour << "/" << c.Divisor;
}

TEST(IconSheet, ButtonGlyphsFollowModeStateAndOptions)
{
    // One cell: a key background with an icon block that also covers the bottom-left corner.
    const TColor icon = RGBToColor(10, 200, 30);
    const TColor custom = RGBToColor(0x12, 0x34, 0x56);
    TIconBitmap sheet = SheetOf(32, 32, Magenta);
    Paint(sheet, 0, 4, 20, 32, icon);
    const TColor light = RGBToColor(0xF0, 0xF0, 0xF0);
    const TColor grey = RGBToColor(127, 127, 127);

    struct Case {
        const char* Name;
        TIconButtonId Id;
        bool Marker;
        bool Enabled;
        bool Down;
        TIconColorMode Mode;
        TColor Icon;     // at (10,10)
        TColor Corner;   // at (31,31), the marker's corner
        TColor Inside;   // at (29,29), the marker's light inside
    };
    // Inverting is 255 minus each channel, so (10, 200, 30) gives (245, 55, 225); it applies to an
    // enabled button in the original mode. When disabled, that mode shows half of the custom
    // colour instead of the sheet's own: 0x12, 0x34, 0x56 are 18, 52, 86, hence (9, 26, 43). The
    // marker needs both the flag and an id with options, and it is dimmed together with the icon.
    const Case cases[] = {
        {"own colours", ibNew, false, true, false, icmOriginal, icon, Magenta, Magenta},
        {"pressed: inverted", ibNew, false, true, true, icmOriginal, RGBToColor(245, 55, 225), Magenta, Magenta},
        {"light: white", ibNew, false, true, false, icmLight, White, Magenta, Magenta},
        {"light pressed: not inverted", ibNew, false, true, true, icmLight, White, Magenta, Magenta},
        {"custom pressed: not inverted", ibNew, false, true, true, icmCustom, custom, Magenta, Magenta},
        {"light disabled: grey", ibNew, false, false, false, icmLight, grey, Magenta, Magenta},
        {"own colours disabled: half the icon colour", ibNew, false, false, true, icmOriginal,
         RGBToColor(9, 26, 43), Magenta, Magenta},
        {"options marker", ibSave, true, true, false, icmOriginal, icon, Black, light},
        {"marker not asked for", ibSave, false, true, false, icmOriginal, icon, Magenta, Magenta},
        {"an id without options", ibNew, true, true, false, icmOriginal, icon, Magenta, Magenta},
        {"marker dimmed with a disabled button", ibSave, true, false, false, icmLight, grey, grey, grey},
    };
    for (const Case& c : cases) {
        const TIconBitmap glyph = IconButtonGlyph(sheet, c.Id, c.Marker, c.Enabled, c.Down,
                                                  0xFF000000u | custom, c.Mode, 0);
        EXPECT_EQ(PixelAt(glyph, 10, 10), c.Icon) << c.Name;
        EXPECT_EQ(PixelAt(glyph, 31, 31), c.Corner) << c.Name;
        EXPECT_EQ(PixelAt(glyph, 29, 29), c.Inside) << c.Name;
        EXPECT_EQ(PixelAt(glyph, 10, 1), Magenta) << c.Name << ": background";
        // The icon block reaches this pixel in the sheet, yet the glyph must show the key colour
        // there.
        EXPECT_EQ(PixelAt(glyph, 0, 31), Magenta) << c.Name << ": bottom-left";
        EXPECT_TRUE(glyph.Transparent) << c.Name;
    }
}

TEST(IconSheet, EachPartOfAGlyphThatWouldVanishOnItsPanelIsTintedUntilItStandsOut)
{
    const TColor outline = RGBToColor(0x0A, 0x0A, 0x0A);
    const TColor blue = RGBToColor(0x47, 0x5D, 0xF8);
    const TColor darkPanel = RGBToColor(0x30, 0x30, 0x30);
    const TColor lightPanel = RGBToColor(0xDB, 0xDB, 0xDB);
    struct Case {
        const char* Name;
        TColor Outline, Fill, Panel;
        bool OutlineKept, FillKept; // the part keeps its own colour
    };
    // Outline and fill are judged separately, so one may keep its colour while the other is
    // tinted. The yellow (0xB8, 0xA2, 0x07) is the inverse of the blue (0x47, 0x5D, 0xF8), as a
    // pressed button would show it.
    const Case cases[] = {
        {"black outline on a light panel", outline, White, lightPanel, true, false},
        {"black outline with a white fill on a dark panel: the outline vanishes", outline, White, darkPanel, false, true},
        {"black outline and blue fill on a dark panel", outline, blue, darkPanel, false, false},
        {"white and yellow of a pressed glyph on a light face", White, RGBToColor(0xB8, 0xA2, 0x07), lightPanel, false,
         false},
        {"blue alone on a dark panel", blue, blue, darkPanel, false, false},
        {"white outline and black fill on a light panel", White, outline, lightPanel, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // An outline ring around a fill, on the key colour, with a mark in the corner too small to be a part.
        TIconBitmap glyph = SheetOf(32, 32, Magenta);
        Paint(glyph, 4, 4, 28, 28, c.Outline);
        Paint(glyph, 8, 8, 24, 24, c.Fill);
        // Close to the panel's own colour, so it would be tinted if it counted as a part. It
        // covers 2 x 2 pixels, against 256 for the fill.
        const TColor mark = c.Panel == darkPanel ? RGBToColor(0x20, 0x20, 0x20) : RGBToColor(0xE8, 0xE8, 0xE8);
        Paint(glyph, 26, 26, 28, 28, mark);
        TintGlyphForPanel(glyph, c.Panel);
        const std::pair<TColor, bool> parts[] = {{PixelAt(glyph, 5, 5), c.OutlineKept},
                                                 {PixelAt(glyph, 12, 12), c.FillKept}};
        for (const auto& [shown, kept] : parts) {
            EXPECT_GE(ColorContrast(shown, c.Panel), IconPanelContrast);
            // Just enough: one step less would not stand out.
            if (!kept) {
                // Holds for tinted parts; a kept colour may exceed the limit by far, as black does
                // on a light panel.
                EXPECT_LT(ColorContrast(shown, c.Panel), IconPanelContrast + 1.0);
            }
        }
        if (c.OutlineKept) {
            EXPECT_EQ(PixelAt(glyph, 5, 5), c.Outline);
        }
        if (c.FillKept) {
            EXPECT_EQ(PixelAt(glyph, 12, 12), c.Fill);
        }
        EXPECT_EQ(PixelAt(glyph, 27, 27), mark) << "a detail keeps its colour";
        EXPECT_EQ(PixelAt(glyph, 1, 1), Magenta) << "the key colour stays";
    }
    // 21 is the largest ratio of the WCAG contrast formula: (1 + 0.05) / (0 + 0.05). Blue on the
    // dark panel, at luminances of about 0.16 and 0.03, gives 2.63.
    EXPECT_DOUBLE_EQ(ColorContrast(Black, White), 21.0);
    EXPECT_NEAR(ColorContrast(blue, darkPanel), 2.63, 0.01);
}

} // namespace
} // namespace orvik
