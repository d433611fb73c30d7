/*
 * Builds the picture, text lines and warning shown for a file about to be saved from the current
 * session, without writing it. BuildPreview clears the result, adds the common mode and size
 * lines, then picks a branch by format; the branch may draw an image, append its own lines and set
 * a warning on what the format leaves out or writes alongside. PreviewVariants offers the choices
 * whose id comes back in AVariantId. Screen pictures are drawn through two render contexts,
 * FullScreen and Playfield. Session data is borrowed, so the session and palette must outlive the
 * source.
 */
#include "filedialog/EditorPendingFilePreview.h"

#include "canvas/DocumentPreviews.h"
#include "canvas/EditorRenderer.h"
#include "exchange/DliAssemblySource.h"
#include "exchange/PngPictureExport.h"
#include "exchange/RawExchangeFiles.h"
#include "exchange/SprFiles.h"
#include "exchange/TileMapExport.h"
#include "exchange/XexAssembler.h"
#include "exchange/XexViewerProgram.h"
#include "filedialog/OrvFilePreview.h"
#include "filedialog/OrvPendingPreviewPicture.h"
#include "model/AtariGraphicsModes.h"
#include "model/AtariPalette.h"
#include "model/CellGridPreview.h"
#include "model/CharacterConverter.h"
#include "model/CharacterGraphics.h"
#include "model/DliAutomation.h"
#include "model/EditorSession.h"
#include "model/TileGraphics.h"
#include "platform/AppText.h"
#include "platform/Color.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace orvik::editor_pending_file_preview_cpp {
namespace {

using enum TOrvFileFormatId;
using enum TOrvPendingPreviewVariantId;

constexpr TRgbPixel CheckerDark = ColorToRgbPixel(RGBToColor(0xA8, 0xA8, 0xA8));
constexpr TRgbPixel CheckerLight = ColorToRgbPixel(RGBToColor(0xD8, 0xD8, 0xD8));
constexpr TRgbPixel GridLine = ColorToRgbPixel(RGBToColor(0x70, 0x70, 0x70));
constexpr TRgbPixel SheetBackground = ColorToRgbPixel(RGBToColor(0x20, 0x20, 0x20));

// Squares of 4 by 4 units: (0,0) is light, (4,0) dark and (4,4) light again. Coordinates must not
// be negative, because division rounds toward zero and would make the squares around 0 uneven.
TRgbPixel CheckerAt(std::int64_t AX, std::int64_t AY) { return ((AX / 4 + AY / 4) % 2) != 0 ? CheckerDark : CheckerLight; }

// These two repeat the keys and texts of the PNG entries in PreviewVariants, so the scope line
// names the variant just as the choice does; change both together.
std::string PngFullScreenText() { return AppText("file_dialog.preview.pending.png_full_screen", "Pelny ekran z overscanem i PMG"); }
std::string PngPlayfieldText() { return AppText("file_dialog.preview.pending.png_playfield", "Tylko playfield"); }

// "Label: count" with the label looked up.
std::string CountLine(std::string_view AKey, std::string_view ALabel, std::int64_t ACount)
{
    return Format("%s: %d", {AppText(AKey, ALabel), ACount});
}

std::string DataSizeLine(std::int64_t ASize)
{
    return AppTextFmt("file_dialog.preview.pending.data_size", "Przewidywany rozmiar danych: %d B", {ASize});
}

std::string SourceSizeLine(const std::string& ASource)
{
    return AppTextFmt("file_dialog.preview.pending.source_size", "Rozmiar kodu zrodlowego: %d znakow",
                      {PreviewTextLength(ASource)});
}

// Sets just the picture, so lines and warnings may be added before or after it.
void AssignPreviewImage(const TRgbImage& ABitmap, TOrvPendingFilePreview& APreview)
{
    APreview.ImageWidth = ABitmap.Width;
    APreview.ImageHeight = ABitmap.Height;
    APreview.ImagePixels = BitmapToPreviewPixels(ABitmap);
}

// Clips at the right and bottom but not at the left and top, so ALeft and ATop must be at least 0.
// In a bitmap 320 wide, a block at 318 of width 4 fills columns 318 and 319. The 64-bit position
// keeps pixel times scale from overflowing before it is clipped.
void FillBlock(TRgbImage& ABitmap, std::int64_t ALeft, std::int64_t ATop, std::int32_t AWidth, std::int32_t AHeight,
               TRgbPixel AColor)
{
    for (std::int64_t y = ATop; y < ATop + AHeight && y < ABitmap.Height; ++y)
        for (std::int64_t x = ALeft; x < ALeft + AWidth && x < ABitmap.Width; ++x)
            ABitmap.Row(static_cast<std::int32_t>(y))[x] = AColor;
}

// Tests a range, so the enumerators from offPackedData to offBinary must stay together with no
// other format between them.
bool IsPackedFormat(TOrvFileFormatId AFormatId) { return AFormatId >= offPackedData && AFormatId <= offBinary; }
// Same dependence on enumerator order, from offCharacterData to offCharacterMap.
bool IsCharacterFormat(TOrvFileFormatId AFormatId)
{
    return AFormatId >= offCharacterData && AFormatId <= offCharacterMap;
}

} // namespace
} // namespace orvik::editor_pending_file_preview_cpp

namespace orvik {

namespace epfp_cpp = editor_pending_file_preview_cpp;
using enum TOrvFileFormatId;
using enum TOrvPendingPreviewVariantId;

// Stores the pointers without taking ownership. Null is refused for the session and palette, while
// a null DLI program stands for the session's own, so later code can dereference FDliProgram
// unchecked.
TEditorPendingFilePreviewSource::TEditorPendingFilePreviewSource(const TEditorSession* ASession,
                                                                 const TAtariPalette* APalette,
                                                                 const TAtariColorRegisters& ABaseRegisters,
                                                                 const TDliPmgRegisters& ABasePmgRegisters,
                                                                 std::int32_t ASelectedTileSetIndex,
                                                                 const TDliColorProgram* ADliProgram)
    : FBasePmgRegisters(ABasePmgRegisters), FBaseRegisters(ABaseRegisters), FDliProgram(ADliProgram),
      FPalette(APalette), FSelectedTileSetIndex(ASelectedTileSetIndex), FSession(ASession)
{
    if (ASession == nullptr) throw EArgumentNilException("ASession");
    if (APalette == nullptr) throw EArgumentNilException("APalette");
    if (FDliProgram == nullptr) FDliProgram = &ASession->DliProgram();
}

// The index is fixed at construction but the count is read from the session on each call, so the
// answer can change as tile sets are added or removed.
bool TEditorPendingFilePreviewSource::TileSetIndexValid() const
{
    return FSelectedTileSetIndex >= 0 && FSelectedTileSetIndex < FSession->TileProject().TileSetCount();
}

// An entry pairs the id that BuildPreview takes with a text key and its default text. An empty
// list means there is no choice to offer; for a tile set it also covers a missing set, for which
// BuildTileSet gives a warning instead of a picture.
TOrvPendingPreviewVariants TEditorPendingFilePreviewSource::PreviewVariants(TOrvFileFormatId AFormatId) const
{
    switch (AFormatId) {
    case offPng:
        return {{oppvPngFullScreen, "file_dialog.preview.pending.png_full_screen", "Pelny ekran z overscanem i PMG"},
                {oppvPngPlayfield, "file_dialog.preview.pending.png_playfield", "Tylko playfield"}};
    case offSpr:
        return {{oppvSprImageAndMaskMode, "file_dialog.preview.pending.spr.image_mask_mode", "Obraz + maska (bity trybu)"},
                {oppvSprImageAndMask1Bpp, "file_dialog.preview.pending.spr.image_mask_1bpp", "Obraz + maska 1bpp"},
                {oppvSprImageOnly, "file_dialog.preview.pending.spr.image_only", "Tylko obraz"},
                {oppvSprMaskMode, "file_dialog.preview.pending.spr.mask_mode", "Tylko maska (bity trybu)"},
                {oppvSprMask1Bpp, "file_dialog.preview.pending.spr.mask_1bpp", "Tylko maska 1bpp"}};
    case offTileSet:
        if (!TileSetIndexValid()) return {};
        return {{oppvTileSetCharsetAndScreen, "file_dialog.preview.pending.tileset.charset_screen",
                 "Charset (16-bit LE) + bajt ekranu"},
                {oppvTileSetScreenByte, "file_dialog.preview.pending.tileset.screen_byte", "Bajt ekranu (jeden charset)"}};
    default:
        return {};
    }
}

// Context for the whole screen: the base registers given at construction, the session's geometry
// and its PMG. It holds pointers into the session, so it is meant for immediate use; the image is
// passed apart.
TScreenRenderContext TEditorPendingFilePreviewSource::FullScreen(const TDliColorProgram* ADliProgram) const
{
    TScreenRenderContext screen;
    screen.Palette = FPalette;
    screen.GraphicsMode = FSession->GraphicsMode();
    screen.ColorRegisters = FBaseRegisters;
    screen.DliProgram = ADliProgram;
    screen.CharacterDocument = &FSession->CharacterDocument();
    screen.Geometry = FSession->ScreenGeometry();
    screen.ProportionalPixels = FSession->ProportionalPixels();
    screen.PmgDocument = &FSession->PmgDocument();
    screen.PmgRegisters = FBasePmgRegisters;
    return screen;
}

// Differs from FullScreen in more than the missing geometry and PMG: colours come from the
// session's registers and not from FBaseRegisters.
TScreenRenderContext TEditorPendingFilePreviewSource::Playfield(const TDliColorProgram* ADliProgram) const
{
    TScreenRenderContext screen;
    screen.Palette = FPalette;
    screen.GraphicsMode = FSession->GraphicsMode();
    screen.ColorRegisters = FSession->ColorRegisters();
    screen.DliProgram = ADliProgram;
    screen.CharacterDocument = &FSession->CharacterDocument();
    screen.ProportionalPixels = FSession->ProportionalPixels();
    return screen;
}

// Draws set bits white on black, scaling a mask pixel to the mode's pixel shape. With an aspect of
// 2 by 1, bit (5,3) fills columns 10 and 11 of row 3. Proportional pixels drop the horizontal
// stretch but keep the vertical one.
TRgbImage TEditorPendingFilePreviewSource::MaskPreviewBitmap() const
{
    const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(FSession->GraphicsMode());
    const std::int32_t ax = FSession->ProportionalPixels() ? 1 : std::max(1, info.PixelAspectX);
    const std::int32_t ay = std::max(1, info.PixelAspectY);
    const TMaskLayer& mask = FSession->Mask();
    const TRgbPixel white = ColorToRgbPixel(RGBToColor(0xFF, 0xFF, 0xFF));
    const TRgbPixel black = ColorToRgbPixel(RGBToColor(0, 0, 0));
    TRgbImage bitmap(mask.Width() * ax, mask.Height() * ay, black);
    for (std::int32_t y = 0; y < mask.Height(); ++y)
        for (std::int32_t x = 0; x < mask.Width(); ++x)
            if (mask.GetBit(x, y)) epfp_cpp::FillBlock(bitmap, std::int64_t(x) * ax, std::int64_t(y) * ay, ax, ay, white);
    return bitmap;
}

// AKind is TSpriteExportContent cast to int by BuildSpr, so the enumerator values must match the
// numbers tested here: 0 overlays the mask on the picture, 2 shows the mask alone and other values
// show the plain picture. Tile borders are then drawn over the result if the tile size is
// positive.
TRgbImage TEditorPendingFilePreviewSource::SprVariantBitmap(int AKind) const
{
    TRgbImage bitmap =
        AKind == 2 ? MaskPreviewBitmap() : RenderPlayfieldBitmap(&FSession->Image(), Playfield(FDliProgram));
    // Must be the scale the bitmap was drawn at, or blocks and grid lines would miss their pixels.
    const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(FSession->GraphicsMode());
    const std::int32_t ax = FSession->ProportionalPixels() ? 1 : std::max(1, info.PixelAspectX);
    const std::int32_t ay = std::max(1, info.PixelAspectY);
    const TMaskLayer& mask = FSession->Mask();
    const std::int32_t width = FSession->Image().Width();
    const std::int32_t height = FSession->Image().Height();

    if (AKind == 0) {
        bool anySet = false;
        for (std::int32_t y = 0; y < mask.Height() && !anySet; ++y)
            for (std::int32_t x = 0; x < mask.Width() && !anySet; ++x) anySet = mask.GetBit(x, y);
        // Where nothing is masked the whole picture is kept, so nothing is covered.
        if (anySet) {
            // Image and mask may differ in size, so just their common area is covered. The checker
            // is chosen by image pixel and grows with the pixel scale.
            for (std::int32_t y = 0; y < std::min(height, mask.Height()); ++y)
                for (std::int32_t x = 0; x < std::min(width, mask.Width()); ++x)
                    if (!mask.GetBit(x, y))
                        epfp_cpp::FillBlock(bitmap, std::int64_t(x) * ax, std::int64_t(y) * ay, ax, ay,
                                            epfp_cpp::CheckerAt(x, y));
        }
    }

    const std::int32_t tileWidth = FSession->TileWidth();
    const std::int32_t tileHeight = FSession->TileHeight();
    // Also protects the grid loops: with a tile size of 0 the product would stay at 0 and below
    // the width for good.
    if (tileWidth <= 0 || tileHeight <= 0) return bitmap;
    // Starts at 1 so that no line falls on the left edge. A width of 32 with tiles of 8 at scale 2
    // gives lines at 16, 32 and 48 of the 64 columns.
    for (std::int64_t k = 1; k * tileWidth < width; ++k) {
        const std::int64_t x = k * tileWidth * ax;
        if (x >= bitmap.Width) break;
        for (std::int32_t y = 0; y < bitmap.Height; ++y) bitmap.Row(y)[x] = epfp_cpp::GridLine;
    }
    for (std::int64_t k = 1; k * tileHeight < height; ++k) {
        const std::int64_t y = k * tileHeight * ay;
        if (y >= bitmap.Height) break;
        std::fill_n(bitmap.Row(static_cast<std::int32_t>(y)), bitmap.Width, epfp_cpp::GridLine);
    }
    return bitmap;
}

// Lays the tiles out in a near-square grid of at most 1024 by 768 pixels and stretches each to
// fill its cell, so smaller tiles do not keep their relative size or shape. A missing or empty set
// gives a plain 128 by 64 sheet.
TRgbImage TEditorPendingFilePreviewSource::TileSetSheetBitmap(const TTileSet* ASet) const
{
    if (ASet == nullptr || ASet->Count() == 0) return TRgbImage(128, 64, epfp_cpp::SheetBackground);
    const TCharacterDocument& document = FSession->CharacterDocument();
    const TAtariGraphicsMode mode = document.GraphicsMode();
    const std::int32_t ax =
        FSession->ProportionalPixels() ? 1 : std::max(1, GetAtariGraphicsModeInfo(mode).PixelAspectX);
    std::int64_t tileW = 1;
    std::int64_t tileH = 1;
    for (int i = 0; i < ASet->Count(); ++i) {
        const TMapTileDefinition& tile = ASet->GetTile(i);
        tileW = std::max<std::int64_t>(tileW, std::int64_t(tile.WidthChars()) * CharacterCellWidth(mode) * ax);
        tileH = std::max<std::int64_t>(tileH, std::int64_t(tile.HeightChars()) * CharacterCellHeight(mode));
    }
    const std::int64_t count = ASet->Count();
    // Ten tiles give ceil(3.16) = 4 columns and (10 + 3) / 4 = 3 rows, the last one partly empty.
    const std::int64_t columns = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(std::sqrt(double(count)))));
    const std::int64_t rows = std::max<std::int64_t>(1, (count + columns - 1) / columns);
    // The 8 pixels are a margin of 4 on either side of a tile.
    const double gridW = double(columns * (tileW + 8));
    const double gridH = double(rows * (tileH + 8));
    // The 1.0 keeps small sheets from being enlarged. A grid of 1232 by 624 gives min(0.831,
    // 1.231, 1) = 0.831 and so a sheet of 1024 by 519.
    const double scale = std::min({1024.0 / gridW, 768.0 / gridH, 1.0});
    const std::int32_t width = static_cast<std::int32_t>(std::max<std::int64_t>(1, RoundHalfEven(gridW * scale)));
    const std::int32_t height = static_cast<std::int32_t>(std::max<std::int64_t>(1, RoundHalfEven(gridH * scale)));
    TRgbImage bitmap(width, height, epfp_cpp::SheetBackground);

    TCharacterPreviewBuffer buffer;
    for (std::int64_t i = 0; i < count; ++i) {
        // Multiplying before dividing makes neighbours share an edge and spreads the remainder:
        // three columns in 1024 pixels begin at 0, 341 and 682, and the last ends at 1024.
        const std::int64_t left = (i % columns) * width / columns;
        const std::int64_t right = (i % columns + 1) * width / columns;
        const std::int64_t top = (i / columns) * height / rows;
        const std::int64_t bottom = (i / columns + 1) * height / rows;
        // The margin stays 8 even when the sheet was scaled down, so a narrow cell could come out
        // empty or negative; 1 is the least that can be sampled and divided by.
        const std::int64_t innerW = std::max<std::int64_t>(1, right - left - 8);
        const std::int64_t innerH = std::max<std::int64_t>(1, bottom - top - 8);
        RenderCellGridPreview(&ASet->GetTile(static_cast<int>(i)), &document, &buffer);
        if (buffer.Width() <= 0 || buffer.Height() <= 0) continue;
        for (std::int64_t w = 0; w < innerH; ++w) {
            const std::int64_t py = top + 4 + w;
            // A cell smaller than its margin can push the position past the sheet.
            if (py < 0 || py >= height) continue;
            // Nearest sample, from 0 to the buffer's last row: 8 rows stretched to 16 use row 0
            // for w = 0 and 1, and row 7 for w = 14 and 15.
            const std::int32_t sy = static_cast<std::int32_t>(std::min<std::int64_t>(buffer.Height() - 1, w * buffer.Height() / innerH));
            for (std::int64_t u = 0; u < innerW; ++u) {
                const std::int64_t px = left + 4 + u;
                if (px < 0 || px >= width) continue;
                const std::int32_t sx = static_cast<std::int32_t>(std::min<std::int64_t>(buffer.Width() - 1, u * buffer.Width() / innerW));
                // Pixels not marked valid in the buffer show the checker, counted from the tile's
                // own corner so the pattern does not depend on where the cell lies.
                bitmap.Row(static_cast<std::int32_t>(py))[px] =
                    buffer.GetPixelValid(sx, sy) ? ColorToRgbPixel(FPalette->Color(buffer.GetColorCode(sx, sy)))
                                                 : epfp_cpp::CheckerAt(u, w);
            }
        }
    }
    return bitmap;
}

// Assigns the whole list instead of appending, so it has to run before a branch adds its lines.
void TEditorPendingFilePreviewSource::AddBaseMetadata(TOrvPendingFilePreview& APreview) const
{
    APreview.Metadata = {
        AppTextFmt("file_dialog.preview.pending.mode", "Tryb: %s", {GraphicsModeText(FSession->GraphicsMode())}),
        AppTextFmt("file_dialog.preview.pending.dimensions", "Wymiary: %d x %d",
                   {FSession->Image().Width(), FSession->Image().Height()}),
    };
}

// Shows the full screen and counts what the project holds. The counts come from different owners:
// screens, automations and world maps from the active screen context's project, tile sets and
// character maps from the tile project, charsets and DLI entries from the session.
void TEditorPendingFilePreviewSource::BuildProject(TOrvPendingFilePreview& APreview) const
{
    AssignFullScreenPreviewImage(&FSession->Image(), FullScreen(FDliProgram), APreview);
    const TScreenWorldProject& project = FSession->ActiveScreenContext().Project();
    const TTileProject& tiles = FSession->TileProject();
    std::int64_t automations = 0;
    for (int i = 0; i < project.ScreenCount(); ++i) automations += project.GetScreen(i).DliAutomations().Count();
    auto& lines = APreview.Metadata;
    lines.push_back(epfp_cpp::CountLine("file_dialog.preview.screens", "Ekrany", std::max(1, project.ScreenCount())));
    lines.push_back(epfp_cpp::CountLine("file_dialog.preview.charsets", "Charsety",
                                        FSession->CharacterDocument().CharacterSetCount()));
    lines.push_back(Format("%s: %d / %d", {AppText("file_dialog.preview.tiles_maps", "Tilesety / mapy znakowe"),
                                           tiles.TileSetCount(), tiles.MapCount()}));
    lines.push_back(epfp_cpp::CountLine("file_dialog.preview.world_maps", "Mapy swiata", project.MapCount()));
    lines.push_back(epfp_cpp::CountLine("file_dialog.preview.dli_entries", "Wpisy DLI", FSession->DliProgram().Count()));
    lines.push_back(epfp_cpp::CountLine("file_dialog.preview.automations", "Automatyzacje", automations));
    if (FSession->PmgDocument().Enabled()) lines.push_back(AppText("file_dialog.preview.pmg_enabled", "PMG: wlaczone"));
}

// Uses one choice of content and packing for the size and the picture, so both describe the
// selected variant. Packing affects the size alone: variants that differ just in packing share a
// picture.
void TEditorPendingFilePreviewSource::BuildSpr(TOrvPendingPreviewVariantId AVariantId,
                                               TOrvPendingFilePreview& APreview) const
{
    TSpriteExportContent content = TSpriteExportContent::secImageAndMask;
    TSpriteExportMaskPacking packing = TSpriteExportMaskPacking::sempGraphicsMode;
    SprExportChoiceForVariant(AVariantId, content, packing);
    const std::int32_t width = FSession->Image().Width();
    const std::int32_t height = FSession->Image().Height();
    const std::int32_t tileWidth = FSession->TileWidth();
    const std::int32_t tileHeight = FSession->TileHeight();
    const std::int64_t size =
        SprExportDataSize(width, height, tileWidth, packing, content, FSession->GraphicsMode(), tileHeight);
    epfp_cpp::AssignPreviewImage(SprVariantBitmap(static_cast<int>(content)), APreview);
    APreview.Metadata.push_back(
        AppTextFmt("file_dialog.preview.pending.sprite_tile", "Kafelek SPR: %d x %d px", {tileWidth, tileHeight}));
    // Counts whole tiles: a width of 320 with tiles of 24 shows 13 columns, and the remaining 8
    // pixels are not counted. A tile size of 0 shows 0 instead of dividing by it.
    APreview.Metadata.push_back(AppTextFmt("file_dialog.preview.pending.sprite_layout", "Uklad SPR: %d x %d",
                                           {tileWidth > 0 ? width / tileWidth : 0, tileHeight > 0 ? height / tileHeight : 0}));
    APreview.Metadata.push_back(epfp_cpp::DataSizeLine(size));
    APreview.Warning = AppText("file_dialog.preview.pending.sprite_sidecar",
                               "Eksport SPR zapisuje dane oraz powiazany plik .sprmap z ukladem, trybem i sposobem "
                               "pakowania maski.");
}

// Previews the session's character document in a character mode, and otherwise a temporary one
// converted from the image. A non-character mode with more than 4 logical colours is not
// converted: it gets the playfield picture and a warning, and returns before the character lines
// are added.
void TEditorPendingFilePreviewSource::BuildCharacters(TOrvPendingFilePreview& APreview) const
{
    const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(FSession->GraphicsMode());
    TCharacterDocument converted;
    const TCharacterDocument* document = &FSession->CharacterDocument();
    if (!info.CharacterMode) {
        if (info.LogicalColorCount > 4) {
            AssignPlayfieldPreviewImage(&FSession->Image(), Playfield(FDliProgram), APreview);
            APreview.Warning = AppText("file_dialog.preview.pending.character_mode_required",
                                       "Eksport znakowy wymaga obrazu z indeksami pikseli 0..3.");
            return;
        }
        BuildCharacterDocumentFromImage(&FSession->Image(), TAtariGraphicsMode::agmFiveColorChar,
                                        FSession->ColorRegisters(), &converted);
        document = &converted;
    }
    // Without a bitmap the preview keeps no picture, but the lines below still apply.
    if (const auto bitmap = CharacterDocumentPreviewBitmap(document, FPalette, true, 16))
        epfp_cpp::AssignPreviewImage(*bitmap, APreview);
    APreview.Metadata.push_back(AppTextFmt("file_dialog.preview.pending.character_dimensions",
                                           "Ekran znakowy: %d x %d znakow",
                                           {document->Screen().Width(), document->Screen().Height()}));
    APreview.Metadata.push_back(
        AppTextFmt("file_dialog.preview.pending.character_sets", "Charsety: %d", {document->CharacterSetCount()}));
    APreview.Warning = AppText("file_dialog.preview.pending.character_sidecars",
                               "Eksport znakowy zapisuje razem manifest, ekran, charsety i przypisania charsetow do "
                               "wierszy.");
}

// Serves three formats that share a picture and differ in size rule, warning and, for assembly, a
// source excerpt. The last branch takes offPmgSet, the one format left of those BuildPreview sends
// here.
void TEditorPendingFilePreviewSource::BuildPmg(TOrvFileFormatId AFormatId, TOrvPendingFilePreview& APreview) const
{
    const TPmgDocument& pmg = FSession->PmgDocument();
    if (const auto bitmap = PmgDocumentPreviewBitmap(&pmg, FPalette)) epfp_cpp::AssignPreviewImage(*bitmap, APreview);
    // The set counts 9 bytes per active line, matching the files named in its warning: four
    // players, the shared missiles file and four missile files. With 128 lines that is 1152 bytes.
    const std::int64_t size =
        AFormatId == offPmgSet ? std::int64_t(pmg.ActiveLineCount()) * 9 : std::int64_t(pmg.MemorySize());
    APreview.Metadata.push_back(epfp_cpp::DataSizeLine(size));
    APreview.Metadata.push_back(pmg.Resolution() == TPmgResolution::pmrSingleLine
                                    ? AppText("file_dialog.preview.pmg_single_line",
                                              "Rozdzielczosc PMG: single-line (256 linii)")
                                    : AppText("file_dialog.preview.pmg_double_line",
                                              "Rozdzielczosc PMG: double-line (128 linii)"));
    APreview.Metadata.push_back(AppText("file_dialog.preview.pmg_sheet", "Arkusz: P0-P3 oraz M0-M3"));
    if (AFormatId == offPmgBinary) {
        APreview.Warning = AppText("file_dialog.preview.pending.pmg_binary_scope",
                                   "Plik zawiera pelny blok pamieci PMG bez palety kolorow.");
    } else if (AFormatId == offPmgAssembly) {
        const std::string source = BuildPmgAssemblySource(&pmg);
        APreview.TextExcerpt = LimitPendingPreviewText(source);
        APreview.Metadata.push_back(epfp_cpp::SourceSizeLine(source));
        APreview.Warning = AppText("file_dialog.preview.pending.pmg_assembly_scope",
                                   "Kod MADS zawiera ustawienia rejestrow oraz pelny blok pamieci PMG.");
    } else {
        APreview.Warning = AppText("file_dialog.preview.pending.pmg_set_scope",
                                   "Eksport utworzy osobne pliki P0-P3, wspolny plik missiles oraz pliki M0-M3.");
    }
}

// Assembles the program with default addresses to learn its segments and size. The picture is
// drawn first, so a build that throws an Exception still leaves something to show, with the error
// as a warning.
void TEditorPendingFilePreviewSource::BuildXex(TOrvFileFormatId AFormatId, TOrvPendingFilePreview& APreview) const
{
    AssignFullScreenPreviewImage(&FSession->Image(), FullScreen(FDliProgram), APreview);
    const TPmgDocument& pmg = FSession->PmgDocument();
    TXexProgramInputs inputs;
    inputs.Image = &FSession->Image();
    inputs.GraphicsMode = FSession->GraphicsMode();
    inputs.ColorRegisters = FSession->ColorRegisters();
    inputs.PmgSourceWidthMode = FSession->ScreenGeometry().WidthMode;
    inputs.PmgVerticalShift = 0;
    inputs.CharacterDocument = &FSession->CharacterDocument();
    inputs.DliProgram = FDliProgram;
    // Enabled but empty PMG is left out, by the null pointer that means no PMG.
    inputs.PmgDocument = pmg.Enabled() && pmg.HasData() ? &pmg : nullptr;
    inputs.Layout = DefaultXexMemoryLayout();
    inputs.ProportionalPixels = FSession->ProportionalPixels();
    try {
        const std::string source = BuildXexSourceText(inputs);
        const TXexSegments segments = AssembleXexSource(source);
        // Two bytes of file header, then a start and an end address of 2 bytes each before the
        // data of every segment: segments of 100 and 40 bytes make 2 + 104 + 44 = 150.
        std::int64_t size = 2;
        for (const TXexSegment& segment : segments) size += 4 + static_cast<std::int64_t>(segment.Data.size());
        APreview.Metadata.push_back(AppTextFmt("file_dialog.preview.pending.xex_segments", "Segmenty XEX: %d",
                                               {static_cast<std::int64_t>(segments.size())}));
        APreview.Metadata.push_back(epfp_cpp::DataSizeLine(size));
        APreview.Metadata.push_back(AppTextFmt("file_dialog.preview.pending.xex_addresses",
                                               "Adresy: kod $%4.4x, DL $%4.4x, ekran $%4.4x",
                                               {inputs.Layout.CodeAddress, inputs.Layout.DisplayListAddress,
                                                inputs.Layout.ScreenAddress}));
        if (AFormatId == offXexAssembly) APreview.TextExcerpt = LimitPendingPreviewText(source);
    } catch (const Exception& e) {
        // If building or assembling threw, no XEX line has been added yet, so the lines hold just
        // the common ones.
        APreview.Warning =
            AppText("file_dialog.preview.pending.xex_preview_error", "Nie mozna zbudowac domyslnego wariantu XEX:") +
            " " + e.what();
    }
    // The note on later options follows in either case, on its own line when an error came first.
    if (!APreview.Warning.empty()) APreview.Warning += "\r\n";
    APreview.Warning += AppText("file_dialog.preview.pending.xex_options_later",
                                "Podglad uzywa domyslnych adresow i aktualnie dostepnych DLI/PMG. Ostateczne "
                                "ustawienia wybierzesz w nastepnym oknie.");
}

// Any variant other than the screen byte is previewed as charset and screen byte.
void TEditorPendingFilePreviewSource::BuildTileSet(TOrvPendingPreviewVariantId AVariantId,
                                                   TOrvPendingFilePreview& APreview) const
{
    if (!TileSetIndexValid()) {
        APreview.Warning = AppText("file_dialog.preview.pending.tileset_missing",
                                   "Brak aktywnego tilesetu do podgladu i eksportu.");
        return;
    }
    const TTileSet& set = FSession->TileProject().GetTileSet(FSelectedTileSetIndex);
    const TCharacterCellExportFormat format = AVariantId == oppvTileSetScreenByte
                                                  ? TCharacterCellExportFormat::cefScreenByte
                                                  : TCharacterCellExportFormat::cefCharsetAndScreenByte;
    epfp_cpp::AssignPreviewImage(TileSetSheetBitmap(&set), APreview);
    APreview.Metadata.push_back(Format("%s: %s", {AppText("file_dialog.preview.name", "Nazwa"), set.Name()}));
    APreview.Metadata.push_back(epfp_cpp::CountLine("file_dialog.preview.tiles", "Tilesy", set.Count()));
    APreview.Metadata.push_back(epfp_cpp::DataSizeLine(TileSetExportDataSize(&set, format)));
    APreview.Metadata.push_back(AppTextFmt("file_dialog.preview.pending.tileset.cell_format", "Format komorki: %s",
                                           {CellExportFormatKey(format)}));
    // Receives the common charset, which is not needed here; the result tells whether there is
    // one. The test is skipped for the two-part format, which stores a charset with the cell. When
    // it fails, the picture and size stay and its warning takes the place of the one on the
    // manifest.
    int sharedSet = 0;
    if (format == TCharacterCellExportFormat::cefScreenByte &&
        !TileSetSharedCharset(&set, &FSession->CharacterDocument(), sharedSet))
        APreview.Warning = AppText("file_dialog.preview.pending.tileset_multiple_charsets",
                                   "Wybrany format jednego bajtu nie moze zapisac tilesetu korzystajacego z wielu "
                                   "charsetow.");
    else
        APreview.Warning = AppText("file_dialog.preview.pending.tileset_sidecar",
                                   "Eksport tilesetu zapisuje dane komorek oraz powiazany manifest JSON.");
}

// Starts from an empty preview, so nothing of an earlier call survives. Only offUnknown returns
// false; a format with no branch keeps the common lines and still returns true, as does one whose
// branch could give just a warning.
bool TEditorPendingFilePreviewSource::BuildPreview(TOrvFileFormatId AFormatId, TOrvPendingPreviewVariantId AVariantId,
                                                   TOrvPendingFilePreview& APreview) const
{
    APreview = TOrvPendingFilePreview();
    if (AFormatId == offUnknown) return false;
    APreview.FormatId = AFormatId;
    AddBaseMetadata(APreview);
    if (AFormatId == offProject) {
        BuildProject(APreview);
    } else if (epfp_cpp::IsPackedFormat(AFormatId)) {
        AssignPlayfieldPreviewImage(&FSession->Image(), Playfield(FDliProgram), APreview);
        APreview.Metadata.push_back(epfp_cpp::DataSizeLine(
            RawImageDataSize(FSession->Image().Width(), FSession->Image().Height(), FSession->GraphicsMode())));
        APreview.Warning = AppText("file_dialog.preview.pending.packed_scope",
                                   "Format zapisuje tylko indeksy pikseli; nie zawiera palety, maski, DLI, PMG ani "
                                   "charsetow.");
    } else if (AFormatId == offSpr) {
        BuildSpr(AVariantId, APreview);
    } else if (epfp_cpp::IsCharacterFormat(AFormatId)) {
        BuildCharacters(APreview);
    } else if (AFormatId == offMask) {
        epfp_cpp::AssignPreviewImage(MaskPreviewBitmap(), APreview);
        APreview.Metadata.push_back(epfp_cpp::DataSizeLine(FSession->Mask().RequiredPackedSize()));
        APreview.Warning = AppText("file_dialog.preview.pending.mask_scope", "Format zapisuje tylko warstwe maski.");
    } else if (AFormatId == offPng) {
        // An id other than oppvPngPlayfield, even one belonging to another format, means the full
        // screen.
        const bool playfield = AVariantId == oppvPngPlayfield;
        if (playfield)
            AssignPlayfieldPreviewImage(&FSession->Image(), Playfield(FDliProgram), APreview);
        else
            AssignFullScreenPreviewImage(&FSession->Image(), FullScreen(FDliProgram), APreview);
        APreview.Metadata.push_back(AppTextFmt("file_dialog.preview.pending.scope", "Zakres: %s",
                                               {playfield ? epfp_cpp::PngPlayfieldText() : epfp_cpp::PngFullScreenText()}));
        APreview.Warning = playfield
                               ? AppText("file_dialog.preview.pending.png_playfield_warning",
                                         "PNG zapisuje tylko raster playfieldu; pomija overscan i PMG oraz nie zawiera "
                                         "edytowalnych danych ekranu, charsetow, maski ani DLI.")
                               : AppText("file_dialog.preview.pending.png_full_screen_warning",
                                         "PNG zapisuje finalny raster bez edytowalnych danych ekranu, charsetow, maski, "
                                         "DLI i PMG.");
    } else if (AFormatId == offPmgBinary || AFormatId == offPmgAssembly || AFormatId == offPmgSet) {
        BuildPmg(AFormatId, APreview);
    } else if (AFormatId == offDliAssembly) {
        // The full source is built and measured, and just the excerpt is cut, so the size line
        // gives the uncut length.
        const std::string source = BuildDliAssemblySource(FBaseRegisters, FBasePmgRegisters, FDliProgram,
                                                          &FSession->CharacterDocument());
        APreview.TextExcerpt = LimitPendingPreviewText(source);
        APreview.Metadata.push_back(
            AppTextFmt("file_dialog.preview.pending.dli_entries", "Wpisy DLI: %d", {FDliProgram->Count()}));
        APreview.Metadata.push_back(epfp_cpp::SourceSizeLine(source));
        APreview.Warning = AppText("file_dialog.preview.pending.dli_assembly_scope",
                                   "Kod MADS zawiera obsluge kolorow, rejestrow P/M i zmian charsetu uzytych przez "
                                   "aktywny ekran.");
    } else if (AFormatId == offXex || AFormatId == offXexAssembly) {
        BuildXex(AFormatId, APreview);
    } else if (AFormatId == offTileSet) {
        BuildTileSet(AVariantId, APreview);
    }
    return true;
}

// Sets both outputs whatever they held. Ids not listed, oppvSprImageAndMaskMode among them, keep
// image and mask with graphics mode packing. oppvSprMask1Bpp is the one that changes both values;
// for oppvSprImageOnly the packing stays at graphics mode.
void SprExportChoiceForVariant(TOrvPendingPreviewVariantId AVariantId, TSpriteExportContent& AContent,
                               TSpriteExportMaskPacking& APacking)
{
    AContent = TSpriteExportContent::secImageAndMask;
    APacking = TSpriteExportMaskPacking::sempGraphicsMode;
    switch (AVariantId) {
    case oppvSprImageAndMask1Bpp: APacking = TSpriteExportMaskPacking::semp1bpp; break;
    case oppvSprImageOnly: AContent = TSpriteExportContent::secImageOnly; break;
    case oppvSprMaskMode: AContent = TSpriteExportContent::secMaskOnly; break;
    case oppvSprMask1Bpp:
        AContent = TSpriteExportContent::secMaskOnly;
        APacking = TSpriteExportMaskPacking::semp1bpp;
        break;
    default: break;
    }
}

} // namespace orvik
