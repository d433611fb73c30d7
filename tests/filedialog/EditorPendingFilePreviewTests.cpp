// The save dialog's preview of the edited document: variants, predicted sizes, notes and errors.
#include "filedialog/EditorPendingFilePreview.h"

#include "model/AtariPalette.h"
#include "model/EditorSession.h"
#include "model/ThrowsMessage.h"
#include "model/TileGraphics.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "support/CharacterCells.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvik::editor_pending_file_preview_tests {
namespace {

using enum TOrvFileFormatId;
using enum TOrvPendingPreviewVariantId;

// Reduces the variants to their ids and keeps their order, so the comparisons below also fix the
// order in which they are offered.
std::vector<TOrvPendingPreviewVariantId> VariantIds(const TOrvPendingPreviewVariants& AVariants)
{
    std::vector<TOrvPendingPreviewVariantId> ids;
    for (const TOrvPendingPreviewVariant& variant : AVariants) ids.push_back(variant.Id);
    return ids;
}

// A 160 x 192 picture in the wide four-colour mode with 8 x 16 tiles.
class EditorPendingPreviewTest : public testing::Test {
protected:
    // Tiles of 8 x 16 divide the 160 x 192 picture into 20 columns and 12 rows, the layout
    // expected for SPR below.
    EditorPendingPreviewTest()
    {
        Session.SetGraphicsMode(TAtariGraphicsMode::agmFourColorWide);
        Session.SetTileWidth(8);
        Session.SetTileHeight(16);
    }

    // Makes a new source on each call, so changes made to Session just before are seen. ATileSet
    // is the index of the active tile set, with -1 for none. A format that is refused fails the
    // test but does not stop it, and the caller then gets whatever preview was filled in.
    TOrvPendingFilePreview Build(TOrvFileFormatId AFormat, TOrvPendingPreviewVariantId AVariant = oppvDefault,
                                 int ATileSet = -1)
    {
        const TEditorPendingFilePreviewSource source(&Session, &Palette, Session.ColorRegisters(), {}, ATileSet,
                                                     nullptr);
        TOrvPendingFilePreview preview;
        EXPECT_TRUE(source.BuildPreview(AFormat, AVariant, preview));
        return preview;
    }

    TEditorSession Session{160, 192};
    TAtariPalette Palette;
};

TEST_F(EditorPendingPreviewTest, NeedsASessionAndAPalette)
{
    // The expected message is the parameter's name, so each case also shows which of the two
    // pointers was refused.
    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>(
        [&] { TEditorPendingFilePreviewSource(nullptr, &Palette, {}, {}, -1, nullptr); }, "ASession"));
    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>(
        [&] { TEditorPendingFilePreviewSource(&Session, nullptr, {}, {}, -1, nullptr); }, "APalette"));
}

TEST_F(EditorPendingPreviewTest, VariantsAreOfferedForPngSprAndAnExistingTileSet)
{
    Session.TileProject().AddTileSet("Set");
    // The three sources differ only in the tile set index. With one set in the project, 0 is the
    // only valid index, -1 means none and 1 lies just past the end. The last two must both offer
    // no tile set variants.
    const TEditorPendingFilePreviewSource none(&Session, &Palette, {}, {}, -1, nullptr);
    const TEditorPendingFilePreviewSource first(&Session, &Palette, {}, {}, 0, nullptr);
    const TEditorPendingFilePreviewSource past(&Session, &Palette, {}, {}, 1, nullptr);
    EXPECT_EQ(VariantIds(none.PreviewVariants(offPng)),
              (std::vector<TOrvPendingPreviewVariantId>{oppvPngFullScreen, oppvPngPlayfield}));
    EXPECT_EQ(VariantIds(none.PreviewVariants(offSpr)),
              (std::vector<TOrvPendingPreviewVariantId>{oppvSprImageAndMaskMode, oppvSprImageAndMask1Bpp,
                                                        oppvSprImageOnly, oppvSprMaskMode, oppvSprMask1Bpp}));
    EXPECT_TRUE(none.PreviewVariants(offTileSet).empty());
    EXPECT_TRUE(past.PreviewVariants(offTileSet).empty());
    EXPECT_EQ(VariantIds(first.PreviewVariants(offTileSet)),
              (std::vector<TOrvPendingPreviewVariantId>{oppvTileSetCharsetAndScreen, oppvTileSetScreenByte}));
    EXPECT_TRUE(first.PreviewVariants(offProject).empty());
}

TEST_F(EditorPendingPreviewTest, EveryKnownFormatStartsWithModeAndSize)
{
    const TEditorPendingFilePreviewSource source(&Session, &Palette, {}, {}, -1, nullptr);
    TOrvPendingFilePreview preview;
    // An unknown format is answered with false and not with an exception.
    EXPECT_FALSE(source.BuildPreview(offUnknown, oppvDefault, preview));

    // These two lines open the metadata of the known formats, which is why later tests compare
    // from the third line on.
    const std::vector<std::string> base{"Tryb: 4 kolory, piksel 2x", "Wymiary: 160 x 192"};
    preview = Build(offOrvScreen);
    EXPECT_EQ(preview.Metadata, base);
    EXPECT_TRUE(preview.ImagePixels.empty());
    EXPECT_EQ(preview.FormatId, offOrvScreen);

    // Without a tile set only the warning is added.
    preview = Build(offTileSet);
    EXPECT_EQ(preview.Metadata, base);
    EXPECT_EQ(preview.Warning, "Brak aktywnego tilesetu do podgladu i eksportu.");
}

// The preview speaks the chosen language: the mode's name is looked up like the line around it.
TEST_F(EditorPendingPreviewTest, TheModeLineIsInTheChosenLanguage)
{
    const std::map<std::string, std::string> english{
        {"file_dialog.preview.pending.mode", "Mode: %s"},
        {"file_dialog.preview.pending.dimensions", "Size: %d x %d"},
        {"graphics_mode.four_color_wide", "4 colours, 2x pixel"},
        {"graphics_mode.hires_char", "Character hires"},
    };
    // A key that is not in the map falls back to the default text, so lines the test does not
    // translate stay readable.
    SetAppTextLookup([&english](std::string_view AKey, std::string_view ADefault) {
        const auto it = english.find(std::string(AKey));
        return it != english.end() ? it->second : std::string(ADefault);
    });
    // Puts the lookup back even if the test is left early. The guard is declared after the map and
    // so is destroyed before it, which means the lookup is gone before the map it refers to.
    struct TLookupGuard {
        ~TLookupGuard() { SetAppTextLookup({}); }
    } guard;
    const std::pair<TAtariGraphicsMode, const char*> cases[] = {
        {TAtariGraphicsMode::agmFourColorWide, "Mode: 4 colours, 2x pixel"},
        {TAtariGraphicsMode::agmHiresChar, "Mode: Character hires"},
    };
    for (const auto& [mode, line] : cases) {
        // The mode is changed between builds, so the second pass shows that its name is looked up
        // anew for each preview.
        Session.SetGraphicsMode(mode);
        for (TOrvFileFormatId format : {offProject, offPng, offOrvScreen})
            EXPECT_EQ(Build(format).Metadata.front(), line) << static_cast<int>(format);
    }
}

TEST_F(EditorPendingPreviewTest, PicturesAndSizesFollowTheFormat)
{
    struct Case {
        TOrvFileFormatId Format;
        TOrvPendingPreviewVariantId Variant;
        std::vector<std::string> Lines; // after mode and size
        std::int32_t ImageWidth;        // 0: no picture
        const char* WarningStart;
    };
    // Set so that the PMG row reports double-line resolution with 128 lines.
    Session.PmgDocument().SetResolution(TPmgResolution::pmrDoubleLine);
    // The sizes follow from 160 x 192 = 30720 pixels: at 2 bits each 7680 bytes, and for the mask
    // at 1 bit each 3840. SPR comes to 7680 too, as 20 x 12 tiles of 32 bytes. The width of 320 is
    // 160 pixels drawn twice as wide.
    const Case cases[] = {
        {offPacked2Bpp, oppvDefault, {"Przewidywany rozmiar danych: 7680 B"}, 320, "Format zapisuje tylko indeksy"},
        {offMask, oppvDefault, {"Przewidywany rozmiar danych: 3840 B"}, 320, "Format zapisuje tylko warstwe maski."},
        {offSpr,
         oppvSprImageOnly,
         {"Kafelek SPR: 8 x 16 px", "Uklad SPR: 20 x 12", "Przewidywany rozmiar danych: 7680 B"},
         320,
         "Eksport SPR zapisuje"},
        {offPng, oppvPngPlayfield, {"Zakres: Tylko playfield"}, 320, "PNG zapisuje tylko raster playfieldu"},
        {offPng, oppvDefault, {"Zakres: Pelny ekran z overscanem i PMG"}, 0, "PNG zapisuje finalny raster"},
        {offPmgSet,
         oppvDefault,
         {"Przewidywany rozmiar danych: 1152 B", "Rozdzielczosc PMG: double-line (128 linii)",
          "Arkusz: P0-P3 oraz M0-M3"},
         174,
         "Eksport utworzy osobne pliki"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Format));
        const TOrvPendingFilePreview preview = Build(c.Format, c.Variant);
        // A fatal check, because the next line skips the first two entries and needs them to be
        // there.
        ASSERT_GE(preview.Metadata.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(preview.Metadata.begin() + 2, preview.Metadata.end()), c.Lines);
        // A 0 in the table leaves the exact width open. The checks that follow still require a
        // picture for that row.
        if (c.ImageWidth != 0) {
            EXPECT_EQ(preview.ImageWidth, c.ImageWidth);
        }
        EXPECT_GT(preview.ImageWidth, 0);
        // Three bytes per pixel with no padding at the end of a row. The cast makes the whole
        // product a std::size_t.
        EXPECT_EQ(preview.ImagePixels.size(), std::size_t(preview.ImageWidth) * preview.ImageHeight * 3);
        EXPECT_EQ(preview.Warning.rfind(c.WarningStart, 0), 0u) << preview.Warning;
    }
}

TEST_F(EditorPendingPreviewTest, SprVariantsChooseContentAndMaskPacking)
{
    struct Case {
        TOrvPendingPreviewVariantId Variant;
        TSpriteExportContent Content;
        TSpriteExportMaskPacking Packing;
    };
    using enum TSpriteExportContent;
    using enum TSpriteExportMaskPacking;
    // The last two rows are fallbacks: the default variant, and one that belongs to PNG, both give
    // image and mask with the mask packed as in the graphics mode.
    const Case cases[] = {
        {oppvSprImageAndMaskMode, secImageAndMask, sempGraphicsMode}, {oppvSprImageAndMask1Bpp, secImageAndMask, semp1bpp},
        {oppvSprImageOnly, secImageOnly, sempGraphicsMode},           {oppvSprMaskMode, secMaskOnly, sempGraphicsMode},
        {oppvSprMask1Bpp, secMaskOnly, semp1bpp},                     {oppvDefault, secImageAndMask, sempGraphicsMode},
        {oppvPngPlayfield, secImageAndMask, sempGraphicsMode},
    };
    for (const Case& c : cases) {
        // Preset to the opposite of the fallback, so the fallback rows pass only if the function
        // writes both values and does not leave unknown variants alone.
        TSpriteExportContent content = secMaskOnly;
        TSpriteExportMaskPacking packing = semp1bpp;
        SprExportChoiceForVariant(c.Variant, content, packing);
        EXPECT_EQ(content, c.Content) << static_cast<int>(c.Variant);
        EXPECT_EQ(packing, c.Packing) << static_cast<int>(c.Variant);
    }
    // A tile size that does not divide the picture is the export's error.
    Session.SetTileWidth(7);
    const TEditorPendingFilePreviewSource source(&Session, &Palette, {}, {}, -1, nullptr);
    TOrvPendingFilePreview preview;
    // 160 / 7 leaves a remainder of 6. The error comes out as an exception, unlike a failed XEX
    // build, which is reported in the preview's warning.
    EXPECT_THROW(source.BuildPreview(offSpr, oppvDefault, preview), Exception);
}

TEST_F(EditorPendingPreviewTest, XexShowsTheDefaultAddressesOrWhyItCannotBeBuilt)
{
    // Ends the warning in both cases, whether the program could be built or not.
    const std::string later = "Podglad uzywa domyslnych adresow i aktualnie dostepnych DLI/PMG. Ostateczne ustawienia "
                              "wybierzesz w nastepnym oknie.";
    TOrvPendingFilePreview preview = Build(offXexAssembly);
    // A fatal check, because the lines below read entries 2 and 4.
    ASSERT_EQ(preview.Metadata.size(), 5u);
    EXPECT_EQ(preview.Metadata[4], "Adresy: kod $2000, DL $2400, ekran $4000");
    EXPECT_EQ(preview.Metadata[2].rfind("Segmenty XEX: ", 0), 0u);
    EXPECT_FALSE(preview.TextExcerpt.empty());
    EXPECT_EQ(preview.Warning, later);
    // Only the assembly format comes with a text excerpt; the binary one leaves it empty.
    EXPECT_TRUE(Build(offXex).TextExcerpt.empty());

    // Far more screen memory than the machine has.
    Session.Image().Resize(160, 2048, true);
    preview = Build(offXex);
    // 2048 lines of 40 bytes need 81920 bytes, more than the 65536 that a 16-bit address can
    // reach. The build fails, and only the mode and the size are left in the metadata.
    EXPECT_EQ(preview.Metadata.size(), 2u);
    const std::string start = "Nie mozna zbudowac domyslnego wariantu XEX: ";
    EXPECT_EQ(preview.Warning.rfind(start, 0), 0u) << preview.Warning;
    // The 2 stands for the line break before the closing text. Being strictly longer means there
    // is an actual reason between the opening words and that break.
    EXPECT_GT(preview.Warning.size(), start.size() + later.size() + 2);
    EXPECT_EQ(preview.Warning.substr(preview.Warning.size() - later.size() - 2), "\r\n" + later);
}

TEST_F(EditorPendingPreviewTest, AOneByteTileSetMustKeepToOneCharacterSet)
{
    // Two character sets are needed because the two tiles below take their cells from different
    // ones, and a single byte per cell has no room to say which.
    for (int i = 0; i < 2; ++i) Session.CharacterDocument().AddCharacterSet().SetUsedCount(4);
    TTileSet& set = Session.TileProject().AddTileSet("Kafle");
    set.AddTile("a", 2, 1, test::Cell(0, 1));
    set.AddTile("b", 1, 1, test::Cell(1, 2));
    // The usual note, shown when the chosen cell format can hold the tile set.
    const std::string sidecar = "Eksport tilesetu zapisuje dane komorek oraz powiazany manifest JSON.";
    struct Case {
        TOrvPendingPreviewVariantId Variant;
        const char* CellFormat;
        std::string Warning;
    };
    // The default variant behaves like the one with the character set word, so it accepts this
    // tile set without the refusal.
    const Case cases[] = {
        {oppvTileSetScreenByte, "screen-byte",
         "Wybrany format jednego bajtu nie moze zapisac tilesetu korzystajacego z wielu charsetow."},
        {oppvTileSetCharsetAndScreen, "charset-word+screen-byte", sidecar},
        {oppvDefault, "charset-word+screen-byte", sidecar},
    };
    for (const Case& c : cases) {
        const TOrvPendingFilePreview preview = Build(offTileSet, c.Variant, 0);
        // Entries up to 5 are read below, so a shorter list has to stop the test here.
        ASSERT_EQ(preview.Metadata.size(), 6u);
        EXPECT_EQ(preview.Metadata[2], "Nazwa: Kafle");
        EXPECT_EQ(preview.Metadata[3], "Tilesy: 2");
        EXPECT_EQ(preview.Metadata[5], std::string("Format komorki: ") + c.CellFormat);
        EXPECT_EQ(preview.Warning, c.Warning);
        // The picture is drawn for the refused format too: the warning is added to the preview and
        // does not replace it.
        EXPECT_GT(preview.ImageWidth, 0);
    }
}

TEST_F(EditorPendingPreviewTest, TheProjectCountsWhatTheFileWillHold)
{
    // One set and no character map give the "1 / 0" in the expected lines. The single screen is
    // there without being added.
    Session.TileProject().AddTileSet("Set");
    Session.PmgDocument().SetEnabled(true);
    Session.SetScreenGeometry({TPmgScreenWidthMode::pswNormal, 16, 0, 16, 0});
    const TOrvPendingFilePreview preview = Build(offProject);
    EXPECT_EQ(std::vector<std::string>(preview.Metadata.begin() + 2, preview.Metadata.end()),
              (std::vector<std::string>{"Ekrany: 1", "Charsety: 0", "Tilesety / mapy znakowe: 1 / 0", "Mapy swiata: 0",
                                        "Wpisy DLI: 0", "Automatyzacje: 0", "PMG: wlaczone"}));
    // The full screen, overscan included.
    EXPECT_GT(preview.ImageWidth, 320);
}

} // namespace
} // namespace orvik::editor_pending_file_preview_tests
