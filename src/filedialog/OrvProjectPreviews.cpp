/*
 * Builds the pictures and metadata shown for the program's own documents. A project is read into
 * one live document; its active screen is restored there for the metadata, then the screens are
 * restored in turn and drawn as pages, within limits on page size, page count and total pixels. A
 * single screen goes through the same renderer straight from its stored form, while tile sets and
 * maps become blocks of false colour. Both providers check the file size before a document is
 * read, and the loaders here set the ready state last, once pictures and warnings are in place.
 */
#include "filedialog/OrvProjectPreviews.h"

#include "canvas/DocumentPreviews.h"
#include "canvas/EditorRenderer.h"
#include "filedialog/OrvExchangePreviewSupport.h"
#include "model/AtariPalette.h"
#include "model/DliAutomation.h"
#include "model/LiveDocument.h"
#include "model/ScreenWorldModel.h"
#include "model/files/ProjectFile.h"
#include "model/files/ScreenWorldFiles.h"
#include "model/files/TileSetFile.h"
#include "platform/AppText.h"
#include "platform/BinaryIO.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace orvik::orv_project_previews_cpp {
namespace {

namespace fs = std::filesystem;
using enum TOrvFileFormatId;

// The parts of a screen the renderer draws, whether they sit in a stored screen or in the
// documents a project was read into.
struct TScreenParts {
    // The pointers are borrowed and must outlive the struct, while mode, registers and geometry
    // are copies. Restoring another screen into the same live document therefore leaves an
    // existing TScreenParts half old and half new, so the parts have to be taken again after each
    // Restore.
    const TPixelImage* Image = nullptr;
    const TMaskLayer* Mask = nullptr;
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFourColorWide;
    TAtariColorRegisters ColorRegisters;
    TAtariScreenGeometry Geometry;
    bool ProportionalPixels = false;
    const TCharacterDocument* CharacterDocument = nullptr;
    const TPmgDocument* PmgDocument = nullptr;
    const TDliColorProgram* DliProgram = nullptr;
    // May be null, which is the case for a project that has no stored screen.
    const TDliAutomationCollection* Automations = nullptr;
};

TScreenParts PartsOf(const TScreenDocument& AScreen)
{
    return {&AScreen.Image(),         &AScreen.Mask(),
            AScreen.GraphicsMode(),   AScreen.ColorRegisters(),
            AScreen.ScreenGeometry(), AScreen.ProportionalPixels(),
            &AScreen.CharacterDocument(), &AScreen.PmgDocument(),
            &AScreen.DliProgram(),    &AScreen.DliAutomations()};
}

// The automations are passed on their own because they are taken from the stored screen, not from
// the live document the other parts point into.
TScreenParts PartsOf(const TLiveDocument& ALive, const TDliAutomationCollection* AAutomations)
{
    return {&ALive.Image,
            &ALive.Mask,
            ALive.Settings.GraphicsMode,
            ALive.Settings.ColorRegisters,
            ALive.Settings.ScreenGeometry,
            ALive.Settings.ProportionalPixels,
            &ALive.CharacterDocument,
            &ALive.PmgDocument,
            &ALive.DliProgram,
            AAutomations};
}

// Sizes are 64-bit so that a large screen multiplied by its pixel aspect can still be compared
// with the page limits before anything is narrowed to 32 bits.
struct TPageSize {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
};

// Adds the overscan geometry to the image size and then stretches by the pixel aspect. A total
// width of 160 with PixelAspectX 2 gives 320, but stays 160 with proportional pixels; the vertical
// aspect applies in both cases.
TPageSize PageSizeOf(const TScreenParts& AParts)
{
    const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(AParts.GraphicsMode);
    const std::int64_t aspectX = AParts.ProportionalPixels ? 1 : std::max(1, info.PixelAspectX);
    const std::int64_t aspectY = std::max(1, info.PixelAspectY);
    return {GeometryTotalWidth(AParts.Image->Width(), AParts.Geometry) * aspectX,
            GeometryTotalHeight(AParts.Image->Height(), AParts.Geometry) * aspectY};
}

// Both limits are inclusive, so a page of exactly 1024 x 768 passes. Callers test this before
// RenderParts, which allocates the picture.
bool FitsOnePage(const TPageSize& ASize)
{
    return ASize.Width <= ProjectPreviewMaxPageWidth && ASize.Height <= ProjectPreviewMaxPageHeight;
}

// Expects a size that has already passed FitsOnePage; that check is what makes the casts to 32
// bits lossless. Gives nothing when the renderer returns a picture without width or height.
std::optional<TRgbImage> RenderParts(const TScreenParts& AParts, const TPageSize& ASize, const TAtariPalette& APalette)
{
    // Automations show as they will run: merged into the program they extend.
    TDliColorProgram merged;
    // The returned pointer may refer to merged, so merged has to stay in scope until
    // RenderScreenPictureImage has finished.
    const TDliColorProgram* program =
        ScreenRenderDliProgram(AParts.DliProgram, AParts.Automations, AParts.Image->Height(), &APalette, merged);
    const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(AParts.GraphicsMode);
    TScreenPictureInput input;
    // At least one pixel each way, so a screen of zero size still asks the renderer for a valid
    // output size.
    input.OutputWidth = static_cast<std::int32_t>(std::max<std::int64_t>(1, ASize.Width));
    input.OutputHeight = static_cast<std::int32_t>(std::max<std::int64_t>(1, ASize.Height));
    input.Image = AParts.Image;
    input.Mask = AParts.Mask;
    input.Palette = &APalette;
    input.GraphicsMode = AParts.GraphicsMode;
    input.ColorRegisters = AParts.ColorRegisters;
    input.Scale = 1;
    input.AspectX = AParts.ProportionalPixels ? 1 : info.PixelAspectX;
    input.AspectY = info.PixelAspectY;
    input.ViewMode = TMaskViewMode::vmImage;
    input.Geometry = AParts.Geometry;
    input.CharacterDocument = AParts.CharacterDocument;
    input.DliProgram = program;
    input.PmgDocument = AParts.PmgDocument;
    input.ProportionalPixels = AParts.ProportionalPixels;
    TRgbImage picture = RenderScreenPictureImage(input);
    if (picture.Width <= 0 || picture.Height <= 0)
        return std::nullopt;
    return picture;
}

std::string CharactersUnit() { return AppText("file_dialog.preview.characters", "znakow"); }

std::string ImageTooLargeText()
{
    return AppText("file_dialog.preview.image_too_large", "Obraz jest za duzy dla miniatury; pokazano tylko metadane.");
}

// One project preview: the documents the file was read into, and the running page totals.
class TProjectPreview {
public:
    TProjectPreview(TOrvFilePreviewModel& AModel, TLiveDocument& ALive, const TAtariPalette& APalette)
        : FModel(AModel), FLive(ALive), FPalette(APalette)
    {
    }

    // Draws one screen into a page of the model. True means a page was used; false means the
    // screen was too large or did not fit in the remaining pixel budget. With a null AScreen the
    // live document is drawn as it stands.
    bool RenderPage(const TScreenDocument* AScreen, int AIndex, bool APrimary)
    {
        // Has to come before PartsOf, which reads the live document. Afterwards the live document
        // holds this screen, so whatever is needed from the previous one must have been read
        // already.
        if (AScreen != nullptr)
            AScreen->Restore(&FLive);
        const std::string title = ProjectScreenPageTitle(AScreen, AIndex);
        // The title is set before the size checks, so the first page is named even when its
        // picture is refused.
        if (APrimary)
            FModel.SetPrimaryPageTitle(title);
        const TScreenParts parts = PartsOf(FLive, AScreen != nullptr ? &AScreen->DliAutomations() : nullptr);
        const TPageSize size = PageSizeOf(parts);
        // A screen that is too large leaves Limited alone: the caller warns about the primary page
        // itself and passes over the others.
        if (!FitsOnePage(size))
            return false;
        // The budget is 4194304 pixels and a full page of 1024 x 768 takes 786432, so five full
        // pages (3932160) fit and a sixth does not. A smaller screen later on may still fit,
        // because the total grows only for pages that were used.
        if (FTotalPixels + size.Width * size.Height > ProjectPreviewPixelBudget) {
            Limited = true;
            return false;
        }
        // The primary page is already in the model and is filled in place; the other pages are
        // added only now, after both checks, so a refused screen leaves no blank page behind.
        TOrvFilePreviewPage* page = APrimary ? FModel.GetPage(0) : FModel.AddPage(title);
        if (const std::optional<TRgbImage> picture = RenderParts(parts, size, FPalette))
            CopyBitmapToPage(*picture, page);
        // Charged even when the renderer gave no picture, since the page has been used either way.
        FTotalPixels += size.Width * size.Height;
        return true;
    }

    // Set here when the pixel budget runs out and by LoadPreview when the page count does; either
    // one leads to the same warning.
    bool Limited = false;

private:
    TOrvFilePreviewModel& FModel;
    TLiveDocument& FLive;
    const TAtariPalette& FPalette;
    std::int64_t FTotalPixels = 0;
};

void LoadScreenPreview(const fs::path& AFileName, TOrvFilePreviewModel& AModel)
{
    // Stays in scope for the whole function, as screen may refer to a document held in it.
    TScreenWorldProject project;
    const TScreenDocument& screen = LoadScreenFile(AFileName, &project);
    TAtariPalette palette;
    LoadPreviewPalette(AFileName.string(), palette);

    const TAtariScreenGeometry& geometry = screen.ScreenGeometry();
    AModel.AddMetadata(Format("%s: %s", {AppText("file_dialog.preview.name", "Nazwa"), screen.Name()}));
    AModel.AddMetadata(Format("%s: %d x %d", {AppText("file_dialog.preview.dimensions", "Wymiary"),
                                              screen.Image().Width(), screen.Image().Height()}));
    AModel.AddMetadata(Format("%s: %s", {AppText("file_dialog.preview.graphics_mode", "Tryb"),
                                         PreviewGraphicsModeName(screen.GraphicsMode())}));
    AModel.AddMetadata(Format("%s: %d / %d / %d / %d",
                              {AppText("file_dialog.preview.overscan", "Overscan lewy / gora / prawy / dol"),
                               geometry.OverscanLeft, geometry.OverscanTop, geometry.OverscanRight,
                               geometry.OverscanBottom}));
    AModel.AddMetadata(Format("%s: %d", {AppText("file_dialog.preview.charsets", "Charsety"),
                                         screen.CharacterDocument().CharacterSetCount()}));
    AModel.AddMetadata(Format("%s: %d", {AppText("file_dialog.preview.dli_entries", "Wpisy DLI"),
                                         screen.DliProgram().Count()}));
    if (screen.PmgDocument().Enabled())
        AModel.AddMetadata(AppText("file_dialog.preview.pmg_enabled", "PMG: wlaczone"));

    // No picture means the screen is beyond the page limits or the renderer gave an empty one. The
    // metadata above stays, and the preview is still ready, with a warning in place of the
    // picture.
    if (const std::optional<TRgbImage> picture = RenderScreenDocumentBitmap(&screen, palette))
        CopyBitmapToModel(*picture, AModel);
    else
        AModel.SetWarning(ImageTooLargeText());
    AModel.SetState(TOrvFilePreviewState::ofpsReady);
}

void LoadTileSetPreview(const fs::path& AFileName, TOrvFilePreviewModel& AModel)
{
    TTileProject tiles;
    const TTileSet& set = LoadTileSetFile(AFileName, &tiles);
    const int count = set.Count();
    // Starting from 1 keeps the cell size positive for an empty set, which then reports a largest
    // tile of 1 x 1.
    int maxWidth = 1;
    int maxHeight = 1;
    for (int i = 0; i < count; ++i) {
        maxWidth = std::max<int>(maxWidth, set.GetTile(i).WidthChars());
        maxHeight = std::max<int>(maxHeight, set.GetTile(i).HeightChars());
    }
    AModel.AddMetadata(Format("%s: %s", {AppText("file_dialog.preview.name", "Nazwa"), set.Name()}));
    AModel.AddMetadata(Format("%s: %d", {AppText("file_dialog.preview.tiles", "Tilesy"), count}));
    AModel.AddMetadata(Format("%s: %d x %d %s", {AppText("file_dialog.preview.max_tile_size", "Najwiekszy tiles"),
                                                 maxWidth, maxHeight, CharactersUnit()}));

    // The smallest square grid that holds every tile.
    std::int64_t columns = 1;
    while (columns * columns < count)
        ++columns;
    // Rounds up, so rows that would stay empty are dropped: 5 tiles give 3 columns and (3 + 5 - 1)
    // / 3 = 2 rows. An empty set gives 1 x 1, which keeps the divisions below away from zero.
    const std::int64_t rows = std::max<std::int64_t>(1, (columns + count - 1) / columns);
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Each character takes 8 pixels and each cell has 8 more for its margins. With a largest tile
    // of 4 x 2 characters and 5 tiles, 3 x 40 by 2 x 24 asks for 120 x 48.
    FitPreviewSize(columns * (std::int64_t{maxWidth} * 8 + 8), rows * (std::int64_t{maxHeight} * 8 + 8), width, height);
    TRgbImage bitmap(width, height, ColorToRgbPixel(RGBToColor(0x20, 0x20, 0x20)));
    for (int i = 0; i < count; ++i) {
        const std::int64_t column = i % columns;
        const std::int64_t row = i / columns;
        // Edges are computed from the fitted size, so rounding is spread over the grid and
        // neighbouring cells share a border. At width 120 with 3 columns, column 1 runs from 40 to
        // 80 and, less 4 on each side, is drawn from 44 to 76.
        const TDeviceRect cell{static_cast<std::int32_t>(column * width / columns + 4),
                               static_cast<std::int32_t>(row * height / rows + 4),
                               static_cast<std::int32_t>((column + 1) * width / columns - 4),
                               static_cast<std::int32_t>((row + 1) * height / rows - 4)};
        // The tile is stretched over the whole cell, so a tile smaller than the largest one shows
        // bigger characters, not an empty border.
        DrawSchematicCellGrid(bitmap, &set.GetTile(i), cell);
    }
    CopyBitmapToModel(bitmap, AModel);
    AModel.SetWarning(count > 0 ? AppText("file_dialog.preview.tileset_schematic",
                                          "Podglad schematyczny: plik tilesetu nie zawiera definicji charsetu ani palety.")
                                : AppText("file_dialog.preview.empty_tileset", "Tileset nie zawiera tilesow."));
    AModel.SetState(TOrvFilePreviewState::ofpsReady);
}

void LoadCharacterMapPreview(const fs::path& AFileName, TOrvFilePreviewModel& AModel)
{
    TTileProject tiles;
    const TCharacterMap& map = LoadCharacterMapFile(AFileName, &tiles);
    AModel.AddMetadata(Format("%s: %s", {AppText("file_dialog.preview.name", "Nazwa"), map.Name()}));
    AModel.AddMetadata(Format("%s: %d x %d %s", {AppText("file_dialog.preview.dimensions", "Wymiary"),
                                                 map.WidthChars(), map.HeightChars(), CharactersUnit()}));
    AModel.AddMetadata(map.Kind() == TCharacterMapKind::cmkMap
                           ? AppText("file_dialog.preview.map_kind.map", "Rodzaj: mapa znakowa")
                           : AppText("file_dialog.preview.map_kind.screen", "Rodzaj: ekran znakowy"));
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Eight pixels per character before fitting: a map of 40 x 24 asks for 320 x 192.
    FitPreviewSize(std::int64_t{map.WidthChars()} * 8, std::int64_t{map.HeightChars()} * 8, width, height);
    TRgbImage bitmap(width, height);
    // The rectangle covers the whole bitmap, so no background colour is needed here, unlike the
    // tile set sheet with its margins.
    DrawSchematicCellGrid(bitmap, &map, {0, 0, width, height});
    CopyBitmapToModel(bitmap, AModel);
    AModel.SetWarning(AppText("file_dialog.preview.map_schematic",
                              "Podglad schematyczny: plik mapy nie zawiera definicji charsetu ani palety."));
    AModel.SetState(TOrvFilePreviewState::ofpsReady);
}

} // namespace
} // namespace orvik::orv_project_previews_cpp

namespace orvik {

namespace oprojp_cpp = orv_project_previews_cpp;

// A positive request size is believed without touching the disk, so a file that has grown since it
// was listed can pass. Readers that need a firm bound must apply their own cap.
bool PreviewFileSizeWithin(const std::filesystem::path& AFileName, std::int64_t ARequestSize, std::int64_t ALimit)
{
    if (ARequestSize > 0)
        return ARequestSize <= ALimit;
    // An unknown size is not trusted: the file is asked before anything reads it.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(AFileName, ec);
    // On failure file_size returns the largest possible value, so the error is tested first. A
    // file that cannot be queried counts as within the limit; true is therefore no proof that the
    // file exists.
    return ec || size <= static_cast<std::uintmax_t>(ALimit);
}

void FillPreviewRect(TRgbImage& ABitmap, const TDeviceRect& ARect, TColor AColor)
{
    FillPreviewRect(ABitmap, ARect.Left, ARect.Top, ARect.Right, ARect.Bottom, ColorToRgbPixel(AColor));
}

void StretchPreviewBitmap(TRgbImage& ABitmap, const TRgbImage& ASource, const TDeviceRect& ARect)
{
    if (ARect.IsEmpty() || ASource.Width <= 0 || ASource.Height <= 0)
        return;
    // Only the loops use the clipped rectangle. Source positions are still measured from the full
    // ARect, so a picture hanging over an edge is cut off and not squeezed.
    const TDeviceRect clipped = ARect.Intersected({0, 0, ABitmap.Width, ABitmap.Height});
    const std::int64_t width = ARect.Right - ARect.Left;
    const std::int64_t height = ARect.Bottom - ARect.Top;
    for (std::int32_t y = clipped.Top; y < clipped.Bottom; ++y) {
        // y - Top is below height, so the quotient stays below the source height: 10 source rows
        // on 25 target rows map the last one to 24 * 10 / 25 = 9. The 64-bit product prevents
        // overflow on large pictures.
        const auto sy = static_cast<std::int32_t>((y - ARect.Top) * std::int64_t{ASource.Height} / height);
        const TRgbPixel* source = ASource.Row(sy);
        TRgbPixel* target = ABitmap.Row(y);
        for (std::int32_t x = clipped.Left; x < clipped.Right; ++x)
            target[x] = source[(x - ARect.Left) * std::int64_t{ASource.Width} / width];
    }
}

std::optional<TRgbImage> RenderScreenDocumentBitmap(const TScreenDocument* AScreen, const TAtariPalette& APalette)
{
    if (AScreen == nullptr)
        return std::nullopt;
    // The size comes from the screen's own OutputSize here, whereas project pages compute theirs
    // with PageSizeOf from the live document.
    const TScreenOutputSize output = AScreen->OutputSize();
    const oprojp_cpp::TPageSize size{output.WidthPixels, output.HeightPixels};
    if (!oprojp_cpp::FitsOnePage(size))
        return std::nullopt;
    return oprojp_cpp::RenderParts(oprojp_cpp::PartsOf(*AScreen), size, APalette);
}

std::string ProjectScreenPageTitle(const TScreenDocument* AScreen, int AIndex)
{
    // Trimming only decides whether the name is blank; a name that is used keeps its surrounding
    // blanks.
    if (AScreen != nullptr && !TrimBlanks(AScreen->Name()).empty())
        return AScreen->Name();
    return AppTextFmt("file_dialog.preview.screen_page", "Screen %d", {AIndex + 1});
}

int ReadProjectFileVersion(const std::filesystem::path& AFileName)
{
    std::ifstream file(AFileName, std::ios::binary);
    char header[5] = {};
    if (!file.read(header, sizeof header) || std::string_view(header, 4) != "ORV2")
        return 0;
    // Through an unsigned byte, so versions from 128 up do not come out negative where char is
    // signed.
    return static_cast<std::uint8_t>(header[4]);
}

// Spreads character and set numbers over 176 shades, so the same cell gets the same colour
// everywhere, though different cells may share one. Character 1 of set 0 gives a = 37 and b = 85:
// (85, 109, 61), or the bluish (85, 85, 133) with the attribute set.
TColor SchematicCellColor(const TCharacterCellRef& ACell)
{
    if (ACell.IsTransparent())
        return RGBToColor(0x18, 0x18, 0x18);
    const int a = (ACell.CharacterIndex * 37 + ACell.CharacterSetIndex * 19) % 176;
    const int b = a + 48;
    const auto channel = [](int AValue) { return static_cast<std::uint8_t>(AValue); };
    // b reaches 223 at most, so only the a + 96 channel could pass 255. It does so from a = 160
    // on, exactly where b exceeds 207, and is held at 255 there.
    if (ACell.Attribute)
        return RGBToColor(channel(b), channel(b), channel(b > 207 ? 255 : a + 96));
    return RGBToColor(channel(b), channel(b + 24), channel(b - 24));
}

void DrawSchematicCellGrid(TRgbImage& ABitmap, const TCharacterCellGrid* AGrid, const TDeviceRect& ARect)
{
    if (AGrid == nullptr || ARect.IsEmpty() || AGrid->WidthChars() == 0 || AGrid->HeightChars() == 0)
        return;
    const TDeviceRect clipped = ARect.Intersected({0, 0, ABitmap.Width, ABitmap.Height});
    const std::int64_t width = ARect.Right - ARect.Left;
    const std::int64_t height = ARect.Bottom - ARect.Top;
    const int columns = AGrid->WidthChars();
    const int rows = AGrid->HeightChars();
    for (std::int32_t y = clipped.Top; y < clipped.Bottom; ++y) {
        // Scaled against the full rectangle as in StretchPreviewBitmap, so clipping does not shift
        // the cells. With 24 rows on 100 pixels, y offset 99 gives 2376 / 100 = row 23.
        const int row = static_cast<int>(std::min<std::int64_t>(rows - 1, (y - ARect.Top) * std::int64_t{rows} / height));
        TRgbPixel* target = ABitmap.Row(y);
        for (std::int32_t x = clipped.Left; x < clipped.Right; ++x) {
            const int column =
                static_cast<int>(std::min<std::int64_t>(columns - 1, (x - ARect.Left) * std::int64_t{columns} / width));
            target[x] = ColorToRgbPixel(SchematicCellColor(AGrid->GetCell(column, row)));
        }
    }
}

bool TOrvProjectPreviewProvider::CanPreview(const TOrvFilePreviewRequest& ARequest) const
{
    return ARequest.FormatId == TOrvFileFormatId::offProject;
}

void TOrvProjectPreviewProvider::LoadPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel) const
{
    const std::filesystem::path file(ARequest.FileName);
    // An oversized project ends in the error state with a warning, while the asset provider throws
    // for the same condition; callers have to cope with both.
    if (!PreviewFileSizeWithin(file, ARequest.FileSize, ProjectPreviewMaxFileBytes)) {
        AModel.SetState(TOrvFilePreviewState::ofpsError);
        AModel.SetWarning(AppText("file_dialog.preview.project_too_large", "Projekt jest za duzy do bezpiecznego podgladu."));
        return;
    }
    const int version = ReadProjectFileVersion(file);
    // The 1 x 1 size is a placeholder that reading the project replaces.
    TLiveDocument live(1, 1);
    TProjectFileSettings settings;
    // Read under the preview's own cap, whatever the file grew to since it was listed.
    ReadProjectFile(ReadFileBytes(file, ProjectPreviewMaxFileBytes), TProjectFileTargets::ForLiveDocument(live),
                    settings);
    // The settings arrive apart from the documents, so they are copied in before a screen is
    // restored or, without screens, before the live document itself is drawn.
    live.Settings = settings.DocumentSettings();
    TAtariPalette palette;
    LoadPreviewPalette(ARequest.FileName, palette);

    // A reference into live itself, and active points into it as well. Restore writes to live
    // while both are in use, so it must leave the project's stored screens in place.
    const TScreenWorldProject& project = live.ActiveScreenContext.Project();
    const TScreenDocument* active = nullptr;
    int activeIndex = 0;
    int automations = 0;
    for (int i = 0; i < project.ScreenCount(); ++i) {
        automations += project.GetScreen(i).DliAutomations().Count();
        // With duplicate ids the first match wins. The loop still runs to the end because the
        // automations are summed over all screens.
        if (project.GetScreen(i).Id() == settings.ActiveScreenId && active == nullptr) {
            active = &project.GetScreen(i);
            activeIndex = i;
        }
    }
    // An unknown active id falls back to the first screen; activeIndex is still 0 then, so the
    // page loop skips the right one.
    if (active == nullptr && project.ScreenCount() > 0)
        active = &project.GetScreen(0);
    // Must precede the metadata: the size, mode, charset, DLI and PMG lines below read the live
    // document and describe the active screen.
    if (active != nullptr)
        active->Restore(&live);

    AModel.AddMetadata(Format("%s: %d", {AppText("file_dialog.preview.project_version", "Wersja projektu"), version}));
    AModel.AddMetadata(Format("%s: %d x %d", {AppText("file_dialog.preview.dimensions", "Wymiary"),
                                              live.Image.Width(), live.Image.Height()}));
    AModel.AddMetadata(Format("%s: %s", {AppText("file_dialog.preview.graphics_mode", "Tryb"),
                                         PreviewGraphicsModeName(live.Settings.GraphicsMode)}));
    AModel.AddMetadata(
        Format("%s: %d", {AppText("file_dialog.preview.screens", "Ekrany"), std::max(1, project.ScreenCount())}));
    AModel.AddMetadata(Format("%s: %d", {AppText("file_dialog.preview.charsets", "Charsety"),
                                         live.CharacterDocument.CharacterSetCount()}));
    AModel.AddMetadata(Format("%s: %d / %d", {AppText("file_dialog.preview.tiles_maps", "Tilesety / mapy znakowe"),
                                              live.TileProject.TileSetCount(), live.TileProject.MapCount()}));
    AModel.AddMetadata(Format("%s: %d", {AppText("file_dialog.preview.world_maps", "Mapy swiata"), project.MapCount()}));
    AModel.AddMetadata(
        Format("%s: %d", {AppText("file_dialog.preview.dli_entries", "Wpisy DLI"), live.DliProgram.Count()}));
    AModel.AddMetadata(Format("%s: %d", {AppText("file_dialog.preview.automations", "Automatyzacje"), automations}));
    if (live.PmgDocument.Enabled())
        AModel.AddMetadata(AppText("file_dialog.preview.pmg_enabled", "PMG: wlaczone"));

    oprojp_cpp::TProjectPreview pages(AModel, live, palette);
    // One page is at most 786432 pixels, well below the budget, so false can only mean too large
    // for this first page.
    if (!pages.RenderPage(active, activeIndex, true))
        AppendPreviewWarning(AModel, oprojp_cpp::ImageTooLargeText());
    for (int i = 0; i < project.ScreenCount(); ++i) {
        if (i == activeIndex)
            continue;
        // Counts pages actually in the model, so screens RenderPage refused do not use up any of
        // the 16.
        if (AModel.PageCount() >= ProjectPreviewMaxPages) {
            pages.Limited = true;
            break;
        }
        pages.RenderPage(&project.GetScreen(i), i, false);
    }
    if (pages.Limited)
        AppendPreviewWarning(AModel, AppTextFmt("file_dialog.preview.pages_limited", "Preview pages were limited to %d.",
                                                {ProjectPreviewMaxPages}));
    AModel.SetState(TOrvFilePreviewState::ofpsReady);
}

bool TOrvAssetPreviewProvider::CanPreview(const TOrvFilePreviewRequest& ARequest) const
{
    // Relies on the enum order. An id added inside this range is accepted here and ends as
    // unsupported in LoadPreview until the switch gets a case for it.
    return ARequest.FormatId >= TOrvFileFormatId::offTileSet && ARequest.FormatId <= TOrvFileFormatId::offOrvWorld;
}

void TOrvAssetPreviewProvider::LoadPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel) const
{
    const std::filesystem::path file(ARequest.FileName);
    if (!PreviewFileSizeWithin(file, ARequest.FileSize, AssetPreviewMaxFileBytes))
        throw Exception(
            AppText("file_dialog.preview.asset_too_large", "Plik zasobu ORV jest za duzy do bezpiecznego podgladu."));
    switch (ARequest.FormatId) {
    case TOrvFileFormatId::offTileSet:
    case TOrvFileFormatId::offOrvTileSet:
        oprojp_cpp::LoadTileSetPreview(file, AModel);
        break;
    case TOrvFileFormatId::offTileMap:
    case TOrvFileFormatId::offOrvMap:
        oprojp_cpp::LoadCharacterMapPreview(file, AModel);
        break;
    case TOrvFileFormatId::offOrvScreen:
        oprojp_cpp::LoadScreenPreview(file, AModel);
        break;
    case TOrvFileFormatId::offOrvWorld:
        LoadWorldMapPreview(ARequest, AModel);
        break;
    default:
        AModel.SetState(TOrvFilePreviewState::ofpsUnsupported);
        break;
    }
}

} // namespace orvik
