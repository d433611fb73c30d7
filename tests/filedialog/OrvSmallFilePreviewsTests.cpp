/*
 * Checks the previews of small files: character screens and sets, brush libraries, text tool
 * profiles and ACT palettes. Each test writes real files to a temporary folder, mostly with the
 * program's own savers, loads them through a preview registry and compares state, metadata,
 * warning and chosen pixels. The drawing helpers for brushes and text samples are also called
 * directly, so that centring and scaling can be checked on exact coordinates. A ready model may
 * still have no image, in which case the warning says what was missing; an error is kept for files
 * that are broken, too short or too large.
 */
#include "filedialog/OrvSmallFilePreviews.h"

#include "filedialog/OrvProjectPreviews.h"
#include "filedialog/PreviewTestFiles.h"
#include "model/BrushDefinition.h"
#include "model/CharacterGraphics.h"
#include "model/files/BrushLibraryFile.h"
#include "model/files/CharacterFileSet.h"
#include "texttool/TextFontBackend.h"
#include "texttool/TextToolProfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvik::orv_small_file_previews_tests {
namespace {

namespace fs = std::filesystem;
using enum TOrvFileFormatId;
using enum TOrvFilePreviewState;
using test::ActBytes;
using test::ActColor;
using test::PagePixel;
using test::TPreviewFolder;

// A character document of AWidth x AHeight cells in the five-colour mode with ASets sets.
void ExportCharacters(const fs::path& AFile, int AWidth, int AHeight, int ASets)
{
    TCharacterDocument document;
    document.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    for (int i = 0; i < ASets; ++i)
        document.AddCharacterSet().SetByte(0, 0xFF);
    document.Screen().Resize(AWidth, AHeight);
    ExportCharacterModeFiles(AFile, &document);
}

TEST(CharacterPreview, AManifestShowsTheCharacterScreen)
{
    TPreviewFolder folder;
    ExportCharacters(folder / "ekran.chrmeta", 40, 24, 2);

    // Any one of the three files leads to the same preview, since the screen and the font find the
    // manifest through their common base name. The format passed is the general one for character
    // data, not one for each extension.
    for (const char* file : {"ekran.chrmeta", "ekran.scr", "ekran.fnt"}) {
        const auto model = folder.Load(folder / file, offCharacterData);
        ASSERT_EQ(model->State(), ofpsReady) << file << ": " << model->Warning();
        EXPECT_EQ(model->Metadata(),
                  (std::vector<std::string>{"Wymiary: 40 x 24 znakow",
                                            "Tryb: " + PreviewGraphicsModeName(TAtariGraphicsMode::agmFiveColorChar),
                                            "Charsety: 2"}))
            << file;
        EXPECT_GT(model->ImageWidth(), 0) << file;
        EXPECT_EQ(model->Warning(), "") << file;
    }
}

TEST(CharacterPreview, FilesWithoutAManifest)
{
    TPreviewFolder folder;
    // 960 bytes would fit 40 x 24, but without a manifest neither the dimensions nor the mode is
    // known. The preview stays ready with the size alone and draws nothing.
    test::WriteFile(folder / "sam.scr", std::string(960, '\1'));
    const auto screen = folder.Load(folder / "sam.scr", offScreenData);
    ASSERT_EQ(screen->State(), ofpsReady);
    EXPECT_EQ(screen->Metadata(), (std::vector<std::string>{"Rozmiar: 960 B"}));
    EXPECT_EQ(screen->ImageWidth(), 0);
    EXPECT_EQ(screen->Warning(), "Pelny podglad wymaga powiazanego pliku .chrmeta.");

    const struct {
        int Sets;
        const char* Warning;
    } fonts[] = {
        {3, "Samotny plik .fnt jest interpretowany jako 2 bpp; dokladny tryb okresla manifest .chrmeta."},
        {20, "Pokazano pierwszych 16 charsetow. Samotny plik .fnt jest interpretowany jako 2 bpp."},
    };
    int sheetHeight16 = 0;
    for (const auto& font : fonts) {
        const fs::path file = folder / ("f" + std::to_string(font.Sets) + ".fnt");
        // A set is 1024 bytes: 128 characters of 8 bytes. The metadata counts what the file holds,
        // so 20 sets give 2560 characters although only 16 sets are drawn.
        test::WriteFile(file, std::string(static_cast<std::size_t>(font.Sets) * 1024, '\x55'));
        const auto model = folder.Load(file, offCharacterSet);
        ASSERT_EQ(model->State(), ofpsReady) << font.Sets << ": " << model->Warning();
        EXPECT_EQ(model->Metadata(), (std::vector<std::string>{"Charsety: " + std::to_string(font.Sets),
                                                               "Znaki: " + std::to_string(font.Sets * 128)}));
        EXPECT_GT(model->ImageHeight(), 0);
        EXPECT_EQ(model->Warning(), font.Warning);
        // Kept for the comparison after the loop, where a file of exactly sixteen sets must come
        // out at the same height.
        if (font.Sets == 20)
            sheetHeight16 = model->ImageHeight();
    }
    // The sheet of twenty sets is the sheet of their first sixteen.
    test::WriteFile(folder / "f16.fnt", std::string(16 * 1024, '\x55'));
    EXPECT_EQ(folder.Load(folder / "f16.fnt", offCharacterSet)->ImageHeight(), sheetHeight16);
}

TEST(CharacterPreview, ACharsetMovedWithinTheFolderIsFoundAndNamed)
{
    TPreviewFolder folder;
    ExportCharacters(folder / "ekran.chrmeta", 8, 2, 1);
    fs::rename(folder / "ekran.fnt", folder / "ekran_v2.fnt");
    // Has the size of a set as well, but its name does not resemble the one in the manifest. It
    // must not count as a candidate, or the search would have two and give up.
    test::WriteFile(folder / "inny.fnt", std::string(1024, '\0'));

    const auto model = folder.Load(folder / "ekran.chrmeta", offCharacterManifest);
    ASSERT_EQ(model->State(), ofpsReady) << model->Warning();
    EXPECT_EQ(model->Metadata().front(), "Wymiary: 8 x 2 znakow");
    EXPECT_GT(model->ImageWidth(), 0);
    EXPECT_EQ(model->Warning(), "Odnaleziono przeniesione pliki powiazane w biezacym katalogu: ekran_v2.fnt");

    // A second candidate named alike makes the search give nothing: the preview keeps the metadata.
    test::WriteFile(folder / "ekran_v3.fnt", std::string(1024, '\0'));
    // The manifest itself has not changed, so a cached preview could answer the second load and
    // hide the effect of the new file.
    folder.Registry->ClearCache();
    const auto ambiguous = folder.Load(folder / "ekran.chrmeta", offCharacterManifest);
    ASSERT_EQ(ambiguous->State(), ofpsReady);
    EXPECT_EQ(ambiguous->ImageWidth(), 0);
    EXPECT_TRUE(ambiguous->Warning().starts_with("Niepelny podglad; nie mozna odczytac wszystkich plikow powiazanych: "))
        << ambiguous->Warning();
}

// A manifest may name files anywhere; the preview reads only files in its own folder.
TEST(CharacterPreview, RelatedNamesOutsideTheFolderAreNeverRead)
{
    TPreviewFolder folder;
    ExportCharacters(folder / "ekran.chrmeta", 8, 2, 1);
    std::string manifest = test::ReadFile(folder / "ekran.chrmeta");
    // The text replaced is 17 characters long. Should the export stop writing this entry, find
    // returns npos and replace throws, so the test cannot pass without having changed the name.
    manifest.replace(manifest.find("charset=ekran.fnt"), 17, "charset=../ekran.fnt");
    // This must come before the copies, because copy_file creates no directories. The screen and
    // the character map are then present in the subfolder and the font alone is out of reach. It
    // does exist one level up, so an empty picture means that the path was not followed.
    test::WriteFile(folder / "sub/ekran.chrmeta", manifest);
    fs::copy_file(folder / "ekran.scr", folder / "sub/ekran.scr");
    fs::copy_file(folder / "ekran.charmap", folder / "sub/ekran.charmap");

    const auto model = folder.Load(folder / "sub/ekran.chrmeta", offCharacterManifest);
    ASSERT_EQ(model->State(), ofpsReady) << model->Warning();
    EXPECT_EQ(model->ImageWidth(), 0) << "../ekran.fnt was read";
    EXPECT_TRUE(model->Warning().starts_with("Niepelny podglad")) << model->Warning();
}

TEST(CharacterPreview, ABrokenManifestFailsWithTheImportersMessage)
{
    TPreviewFolder folder;
    // A width of 0 is enough to fail: the manifest is rejected as a whole with an error, unlike a
    // missing related file, which only leaves the picture out.
    test::WriteFile(folder / "zly.chrmeta", "format=OrvikChar\r\nwidth=0\r\n");
    const auto model = folder.Load(folder / "zly.chrmeta", offCharacterManifest);
    EXPECT_EQ(model->State(), ofpsError);
    EXPECT_EQ(model->Warning(), "Manifest zawiera niepoprawny rozmiar ekranu znakowego.");

    // The file on disk is still a few bytes long. The size passed to Load, one byte over the
    // limit, is what gets it refused, so the test needs no large file.
    const auto large = folder.Load(folder / "zly.chrmeta", offCharacterManifest, CharacterPreviewMaxFileBytes + 1);
    EXPECT_EQ(large->State(), ofpsError);
    EXPECT_EQ(large->Warning(), "Plik danych znakowych jest za duzy do bezpiecznego podgladu.");
}

TEST(BrushLibraryPreview, ShowsTheFirstEightShapesAndPatterns)
{
    TPreviewFolder folder;
    TBrushDefinition brush;
    TBrushBitmap bitmap;
    bitmap.SetDimensions(3, 2, true);
    bitmap.SetCell(0, 0, 255);
    // A new definition already holds one shape and one pattern.
    for (int i = 0; i < 2; ++i)
        brush.AddCustomShape("K" + std::to_string(i), &bitmap);
    for (int i = 0; i < 9; ++i)
        brush.AddCustomPattern("W" + std::to_string(i), &bitmap);
    SaveBrushLibraryFile(folder / "b.orvbrush", &brush);
    test::WriteFile(folder / "zly.orvbrush", "not a library");

    const auto model = folder.Load(folder / "b.orvbrush", offBrushLibrary);
    ASSERT_EQ(model->State(), ofpsReady) << model->Warning();
    // The counts include the one shape and one pattern of a new definition: 1 + 2 and 1 + 9. They
    // tell what the library holds, while the picture stops at eight rows.
    EXPECT_EQ(model->Metadata(), (std::vector<std::string>{"Ksztalty: 3", "Wzory: 10"}));
    EXPECT_EQ(model->ImageWidth(), 640);
    // Eight rows of 96 pixels, with shapes on the left and patterns on the right. There are only 3
    // shapes, so row 4, counted from 0, is bare background on the left while the right side shows
    // a panel.
    EXPECT_EQ(model->ImageHeight(), 768);
    EXPECT_EQ(model->Warning(), "Pokazano pierwszych 8 ksztaltow i wzorow.");
    const TOrvFilePreviewPage& page = *model->GetPage(0);
    EXPECT_EQ(PagePixel(page, 100, 4 * 96 + 40), RGBToColor(0x18, 0x18, 0x18)) << "row 4 has no shape";
    EXPECT_EQ(PagePixel(page, 322 + 2, 4 * 96 + 2), RGBToColor(0x24, 0x24, 0x24)) << "row 4 has a pattern";

    const auto broken = folder.Load(folder / "zly.orvbrush", offBrushLibrary);
    EXPECT_EQ(broken->State(), ofpsError);
    EXPECT_EQ(broken->Warning(), "Plik nie zawiera prawidlowej biblioteki pedzli ORV.");
}

TEST(BrushLibraryPreview, CellsAreCentredWithTheAnchorOutlined)
{
    TBrushBitmap bitmap;
    bitmap.SetDimensions(2, 1, true);
    // 255 marks a transparent cell. Cell (0, 0) keeps the value left by SetDimensions, which is
    // drawn as colour 1 below.
    bitmap.SetCell(1, 0, 255);
    bitmap.SetAnchorX(1);
    TRgbImage canvas(112, 62);
    DrawBrushBitmapPreview(canvas, &bitmap, {0, 0, 112, 62}, ResetBrushPreviewPalette(RGBToColor(0xFF, 0xFF, 0xFF)));
    // Cells of min(100 / 2, 50 / 1) = 50 pixels, the grid 100 x 50 centred: from (6, 6).
    EXPECT_EQ(canvas.ColorAt(2, 2), RGBToColor(0x24, 0x24, 0x24));
    EXPECT_EQ(canvas.ColorAt(30, 30), BrushPreviewColor(ResetBrushPreviewPalette(RGBToColor(0xFF, 0xFF, 0xFF)), 1,
                                                          RGBToColor(0xFF, 0xFF, 0xFF)));
    EXPECT_EQ(canvas.ColorAt(80, 30), RGBToColor(0x70, 0x70, 0x70)) << "transparent cell (1, 0) is odd";
    EXPECT_EQ(canvas.ColorAt(56, 6), RGBToColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(canvas.ColorAt(105, 55), RGBToColor(0xFF, 0xFF, 0x00));
}

// Every glyph is a solid block four pixels wide.
class TBlockFontBackend : public ITextFontBackend {
public:
    // Offers a single face, so a profile that names another one has to fall back to it. The result
    // then does not depend on the fonts of the machine that runs the tests.
    std::vector<std::string> InstalledFontFaces() override { return {"Blok"}; }
    TTextSize TextExtent(const TTextFontSpec& AFont, std::u16string_view AText) override
    {
        // The extra spacing is added to each character, the last one included: three characters
        // with an extra of 1 measure 15. MeasureTextBlock leaves the spacing out and gives 12.
        return {static_cast<std::int32_t>(AText.size()) * (4 + AFont.CharacterExtra), AFont.PixelHeight};
    }
    TTextSize MeasureTextBlock(const TTextFontSpec& AFont, std::u16string_view AText, const TTextBlockFormat&) override
    {
        return {static_cast<std::int32_t>(AText.size()) * 4, AFont.PixelHeight};
    }
    TTextCoverageImage DrawTextBlock(const TTextFontSpec&, std::u16string_view, const TTextBlockFormat&,
                                     TTextSize ASize) override
    {
        // Covers the whole requested area at full strength, one byte per pixel, whatever the text
        // is. The size comes from the caller and is not measured again.
        return {ASize.Width, ASize.Height, std::vector<std::uint8_t>(static_cast<std::size_t>(ASize.Width * ASize.Height), 255)};
    }
};

// SourceLines are the metadata lines that depend on the glyph source; the test puts them between
// the name and the lines common to the cases. Picture tells whether a sample is expected at all.
struct TProfileCase {
    const char* Name;
    TTextGlyphSourceKind Source;
    bool Embedded;
    std::vector<std::string> SourceLines;
    bool Picture;
    std::string Warning;
};

class TextProfilePreview : public testing::TestWithParam<TProfileCase> {};

TEST_P(TextProfilePreview, DescribesTheProfileAndDrawsItsSample)
{
    const TProfileCase& c = GetParam();
    test::TTestFolder folder;
    TTextPlacementOptions options;
    options.GlyphSourceKind = c.Source;
    // Set in each case, also for the charset ones. Their expected warnings do not mention it, so
    // the font may be looked up only when it is the source of the glyphs.
    options.WindowsFontName = "Nieznana";
    options.WindowsFontSize = 12;
    // The scale is stored in thousandths, so 1500 reads as 1.5x. The vertical scale keeps its
    // default and appears as 1.0x.
    options.ScaleXPermille = 1500;
    options.Direction = TTextDirection::tdTopToBottom;
    options.PathMode = TTextPathMode::tpthEllipse;
    TTextToolEmbeddedCharset charset;
    // Without this data the charset is saved empty. The profile then only refers to a charset of
    // the project, which the preview cannot reach, so it describes the profile and draws no
    // sample.
    if (c.Embedded) {
        charset.Data.assign(CharacterSetDataSize, 0xFF);
        charset.GraphicsMode = TAtariGraphicsMode::agmHiresChar;
        charset.UsedCount = 128;
    }
    SaveTextToolProfileFile(folder / "p.orvtextprofile", "Tytul", options, charset);

    TOrvFilePreviewRegistry registry;
    // The provider takes its font backend from outside, which lets the test hand in the block
    // font.
    registry.RegisterProvider(std::make_shared<TTextProfilePreviewProvider>(std::make_shared<TBlockFontBackend>()));
    TOrvFilePreviewRequest request;
    request.FileName = (folder / "p.orvtextprofile").string();
    request.FormatId = offTextProfile;
    const auto model = registry.LoadPreview(request);
    ASSERT_EQ(model->State(), ofpsReady) << model->Warning();

    std::vector<std::string> expected{"Nazwa: Tytul"};
    expected.insert(expected.end(), c.SourceLines.begin(), c.SourceLines.end());
    // The lines are compared in order: the name, the source, then scale, direction, path and
    // number of effects.
    expected.insert(expected.end(), {"Skala: 1.5x / 1.0x", "Kierunek: z gory na dol", "Sciezka: elipsa", "Efekty: 0"});
    EXPECT_EQ(model->Metadata(), expected);
    EXPECT_EQ(model->ImageWidth(), c.Picture ? 640 : 0);
    EXPECT_EQ(model->ImageHeight(), c.Picture ? 180 : 0);
    EXPECT_EQ(model->Warning(), c.Warning);
}

// The case name becomes part of the test name, and GoogleTest accepts only letters, digits and
// underscores there, without duplicates. That is why the names are written as one word.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextProfilePreview,
    testing::Values(
        TProfileCase{"CharsetWithoutData", TTextGlyphSourceKind::tgskAtariCharset, false,
                     {"Zrodlo: charset Atari", "Charset: odwolanie do ekranu projektu"}, false,
                     "Probka wymaga charsetu z projektu; profil nie zawiera jego danych."},
        TProfileCase{"EmbeddedCharset", TTextGlyphSourceKind::tgskAtariCharset, true,
                     {"Zrodlo: charset Atari", "Charset: dolaczony do profilu"}, true, ""},
        TProfileCase{"MissingFont", TTextGlyphSourceKind::tgskWindowsFont, false,
                     {"Czcionka: Nieznana, 12 pt", "Zrodlo: czcionka Windows"}, true,
                     "Brak czcionki \"Nieznana\"; probka uzywa \"Blok\"."}),
    [](const testing::TestParamInfo<TProfileCase>& AInfo) { return AInfo.param.Name; });

TEST(TextProfilePreview, TheSampleIsCentredAndEnlargedAtMostFourTimes)
{
    TTextRaster raster;
    // The canvas of 640 x 180 has room for a scale of 36, so the limit of 4 decides. The sample of
    // 40 x 20 starts at (640 - 40) / 2 = 300 and (180 - 20) / 2 = 80.
    raster.Initialize({0, 0, 10, 5});
    raster.SetPixel(0, 0, true, 1);
    const auto bitmap = TextRasterPreviewBitmap(raster);
    ASSERT_TRUE(bitmap);
    // 40 x 20 from (300, 80): the set pixel covers (300..303, 80..83), the rest shows the checker.
    EXPECT_EQ(bitmap->ColorAt(303, 83), BrushPreviewColor(ResetBrushPreviewPalette(RGBToColor(0xFF, 0xFF, 0xFF)), 1,
                                                           RGBToColor(0xFF, 0xFF, 0xFF)));
    EXPECT_EQ(bitmap->ColorAt(304, 83), RGBToColor(0x30, 0x30, 0x30));
    EXPECT_EQ(bitmap->ColorAt(299, 80), RGBToColor(0x40, 0x40, 0x40));
    // A raster that was not initialised has no size to scale, and the result is an empty pointer
    // instead of a blank picture.
    EXPECT_FALSE(TextRasterPreviewBitmap(TTextRaster{}));
}

struct TPaletteCase {
    std::size_t Size;
    TOrvFilePreviewState State;
    std::string Warning;
};

TEST(PalettePreview, ShowsTheSixteenBySixteenColoursOfAnActFile)
{
    // The table of 256 colours takes 768 bytes, and less is an error. The ACT format also allows 4
    // more bytes after the table, so 772 gives no warning, while 800 is drawn from its first 768
    // bytes and reported.
    const TPaletteCase cases[] = {
        {700, ofpsError, "Plik ACT jest za krotki; oczekiwano co najmniej 768 bajtow."},
        {768, ofpsReady, ""},
        {772, ofpsReady, ""},
        {800, ofpsReady, "Plik zawiera dane poza standardowa tabela 256 kolorow ACT."},
    };
    TPreviewFolder folder;
    for (const TPaletteCase& c : cases) {
        const fs::path file = folder / ("p" + std::to_string(c.Size) + ".act");
        test::WriteFile(file, ActBytes(c.Size));
        const auto model = folder.Load(file, offPaletteAct);
        EXPECT_EQ(model->State(), c.State) << c.Size;
        EXPECT_EQ(model->Warning(), c.Warning) << c.Size;
        // A failed load has no metadata and no page to look at, so the checks below apply to the
        // ready cases only.
        if (c.State != ofpsReady)
            continue;
        EXPECT_EQ(model->Metadata(), (std::vector<std::string>{"Kolory: 256", "Rozmiar: " + std::to_string(c.Size) + " B"}));
        // Sixteen swatches of 24 pixels make 384. The point checked below is the middle of one, x
        // = 84 and y = 60, which keeps clear of the edges.
        ASSERT_EQ(model->ImageWidth(), 384);
        // Code 0x23 sits in row 2, column 3.
        EXPECT_EQ(PagePixel(*model->GetPage(0), 3 * 24 + 12, 2 * 24 + 12), ActColor(0x23)) << c.Size;
    }
}

} // namespace
} // namespace orvik::orv_small_file_previews_tests
