/*
 * Fills the file dialog's preview model for character data, brush libraries, text profiles and ACT
 * palettes. A provider accepts formats in CanPreview; its LoadPreview then checks the size, reads
 * the file, adds text lines, copies a drawn bitmap into the model and sets the ready state last.
 * Files over a provider's size limit set the error state, while other failures leave LoadPreview
 * as exceptions. Character files are previewed through their manifest when one is found, and if
 * its import fails, a fallback rebuilds what it can from the related files.
 */
#include "filedialog/OrvSmallFilePreviews.h"

#include "canvas/DocumentPreviews.h"
#include "filedialog/OrvFileNameText.h"
#include "filedialog/OrvProjectPreviews.h"
#include "filedialog/OrvRelatedFiles.h"
#include "model/AtariPalette.h"
#include "model/BrushDefinition.h"
#include "model/CharacterGraphics.h"
#include "model/files/BrushLibraryFile.h"
#include "model/files/CharacterFileSet.h"
#include "model/files/FileTextFields.h"
#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Rounding.h"
#include "platform/TextFiles.h"
#include "texttool/TextGlyphRun.h"
#include "texttool/TextPathEffects.h"
#include "texttool/TextToolProfile.h"
#include "texttool/WindowsFontRasterizer.h"

#include <algorithm>
#include <map>
#include <system_error>
#include <vector>

namespace orvik::orv_small_file_previews_cpp {
namespace {

namespace fs = std::filesystem;
using enum TOrvFileFormatId;

constexpr std::size_t ManifestMaxBytes = 1024 * 1024;
// The importer's own limit: nothing larger is ever allocated for a manifest's screen.
constexpr int ManifestMaxScreenSide = 2048;
// Both kinds of text profile, Windows font and embedded charset, draw this same sample.
constexpr std::u16string_view SampleText = u"Orvik";
constexpr TColor White = RGBToColor(0xFF, 0xFF, 0xFF);

// Ends a preview without an exception: the model carries the error state and the text, and callers
// return right after.
void SetTooLarge(TOrvFilePreviewModel& AModel, const std::string& AText)
{
    AModel.SetState(TOrvFilePreviewState::ofpsError);
    AModel.SetWarning(AText);
}

std::string CharacterTooLargeText()
{
    return AppText("file_dialog.preview.character_too_large",
                   "Plik danych znakowych jest za duzy do bezpiecznego podgladu.");
}

// Key=value lines as the importer reads them: keys without case, the first line of a key wins.
std::map<std::string, std::string> ReadManifestValues(const fs::path& AFileName)
{
    std::map<std::string, std::string> values;
    for (const std::string& line : SplitLines(ReadTextFile(AFileName, ManifestMaxBytes).Text)) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        // The split is at the first equals sign, so a value may contain further ones. " Width =
        // 40" is stored as key "width" with value "40", and emplace leaves an existing key
        // untouched.
        values.emplace(LowerAsciiText(TrimBlanks(std::string_view(line).substr(0, eq))),
                       std::string(TrimBlanks(std::string_view(line).substr(eq + 1))));
    }
    return values;
}

// A missing key and a key with an empty value both give empty text, so callers treat them alike.
std::string ValueOf(const std::map<std::string, std::string>& AValues, const std::string& AKey)
{
    const auto found = AValues.find(AKey);
    return found == AValues.end() ? std::string() : found->second;
}

// Gives -1 for an empty path, for anything but a regular file and for a file-system error. That
// value can never equal an expected size of 0 or more, so callers need no separate test for
// existence.
std::int64_t FileSizeOrMinus(const fs::path& AFileName)
{
    std::error_code ec;
    if (AFileName.empty() || !fs::is_regular_file(AFileName, ec))
        return -1;
    const std::uintmax_t size = fs::file_size(AFileName, ec);
    return ec ? -1 : static_cast<std::int64_t>(size);
}

// A file above the limit counts as absent here, so the fallback goes on without it instead of
// loading it.
bool RelatedFileExists(const fs::path& AFileName)
{
    const std::int64_t size = FileSizeOrMinus(AFileName);
    return size >= 0 && size <= CharacterPreviewMaxFileBytes;
}

// The importer reads the files a manifest names without limits of its own; they are held to the
// manifest's limit first.
void CheckRelatedFileSizes(const fs::path& AManifest)
{
    // The manifest is read here just for the three names, before the importer is given the same
    // path. A missing file has size -1 and passes this check, which leaves it to the importer.
    const auto values = ReadManifestValues(AManifest);
    for (const char* key : {"screen", "charset", "charmap"}) {
        const fs::path related = ResolveRelatedFile(AManifest, ValueOf(values, key));
        if (FileSizeOrMinus(related) > CharacterPreviewMaxFileBytes)
            throw Exception(CharacterTooLargeText());
    }
}

std::optional<TAtariGraphicsMode> CharacterModeByKey(const std::string& AKey)
{
    for (int i = 0; i < AtariGraphicsModeCount; ++i) {
        const auto mode = static_cast<TAtariGraphicsMode>(i);
        const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(mode);
        // The key is compared without regard to letter case. A known mode that is not a character
        // mode gives the same empty result as an unknown key, so callers never build a character
        // document in such a mode.
        if (SameAsciiText(info.Key, AKey))
            return info.CharacterMode ? std::optional(mode) : std::nullopt;
    }
    return std::nullopt;
}

std::string DimensionsLine(int AWidth, int AHeight)
{
    return Format("%s: %d x %d %s", {AppText("file_dialog.preview.dimensions", "Wymiary"), AWidth, AHeight,
                                     AppText("file_dialog.preview.characters", "znakow")});
}

std::string ModeLine(TAtariGraphicsMode AMode)
{
    return Format("%s: %s", {AppText("file_dialog.preview.graphics_mode", "Tryb"), PreviewGraphicsModeName(AMode)});
}

std::string CharsetsLine(int ACount)
{
    return Format("%s: %d", {AppText("file_dialog.preview.charsets", "Charsety"), ACount});
}

std::string SizeLine(std::int64_t ASize)
{
    return Format("%s: %d B", {AppText("file_dialog.preview.size", "Rozmiar"), ASize});
}

// Tries the full import first and turns to the fallback only when that throws. The fallback
// receives the error text for its warning; if it returns false, the original exception goes on to
// the caller.
void LoadCharacterManifestPreview(const fs::path& AManifest, TOrvFilePreviewModel& AModel)
{
    // The document may be half filled after a failed import. It is not used then, because both
    // ways out of the catch block leave the function.
    TCharacterDocument document;
    try {
        CheckRelatedFileSizes(AManifest);
        ImportCharacterModeFiles(AManifest, &document);
    } catch (const Exception& e) {
        if (LoadCharacterManifestPreviewFallback(AManifest, e.Message(), AModel))
            return;
        throw;
    }
    TAtariPalette palette;
    LoadPreviewPalette(AManifest.string(), palette);
    AModel.AddMetadata(DimensionsLine(document.Screen().Width(), document.Screen().Height()));
    AModel.AddMetadata(ModeLine(document.GraphicsMode()));
    AModel.AddMetadata(CharsetsLine(document.CharacterSetCount()));
    // When no bitmap comes back, the text lines stay and the preview still counts as ready.
    if (const auto picture = CharacterDocumentPreviewBitmap(&document, &palette, true, CharacterPreviewMaxSets))
        CopyBitmapToModel(*picture, AModel);
    AModel.SetState(TOrvFilePreviewState::ofpsReady);
}

// A second spelling of the characters key: the .fnt line counts characters where the other
// lines use the key as a unit.
constexpr char CharacterCountLabel[] = "Znaki";

void LoadStandaloneCharacterPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel)
{
    const fs::path file(ARequest.FileName);
    // The choice rests on the extension, not on the format id. Any file other than a .fnt shows
    // just its size and a note that the manifest is needed, and it is not opened here.
    if (LowerAsciiText(file.extension().string()) != ".fnt") {
        AModel.AddMetadata(SizeLine(ARequest.FileSize));
        AModel.SetWarning(AppText("file_dialog.preview.character_manifest_needed",
                                  "Pelny podglad wymaga powiazanego pliku .chrmeta."));
        AModel.SetState(TOrvFilePreviewState::ofpsReady);
        return;
    }
    TCharacterDocument document;
    // A lone file has no manifest to state how many sets it holds, so 0 is passed where the
    // fallback passes the manifest's count. The number is then read back from the document.
    LoadCharacterSetsFile(file, 0, &document);
    TAtariPalette palette;
    LoadPreviewPalette(ARequest.FileName, palette);
    const int count = document.CharacterSetCount();
    AModel.AddMetadata(CharsetsLine(count));
    // Each set counts as 128 characters, so two sets show 256. The product is formed in 64 bits.
    AModel.AddMetadata(
        Format("%s: %d", {AppText("file_dialog.preview.characters", CharacterCountLabel), std::int64_t{count} * 128}));
    // The third argument is false because no screen was loaded; the manifest path passes true. The
    // last one limits how many sets are drawn, while the lines above still show the full count.
    if (const auto picture = CharacterDocumentPreviewBitmap(&document, &palette, false, CharacterPreviewMaxSets))
        CopyBitmapToModel(*picture, AModel);
    // Both branches warn, since a lone .fnt does not tell its graphics mode. The second text also
    // says that sets were left out.
    AModel.SetWarning(count <= CharacterPreviewMaxSets
                          ? AppText("file_dialog.preview.character_mode_assumed",
                                    "Samotny plik .fnt jest interpretowany jako 2 bpp; dokladny tryb okresla manifest "
                                    ".chrmeta.")
                          : AppText("file_dialog.preview.character_sets_limited",
                                    "Pokazano pierwszych 16 charsetow. Samotny plik .fnt jest interpretowany jako 2 bpp."));
    AModel.SetState(TOrvFilePreviewState::ofpsReady);
}

TColor CheckerColor(std::int32_t AX, std::int32_t AY)
{
    // Squares are 8 pixels wide: (0,0) gives sum 0 and the darker grey, (8,0) gives 1 and the
    // lighter one, and (8,8) gives 2 and is dark again.
    return (AX / 8 + AY / 8) % 2 != 0 ? RGBToColor(0x40, 0x40, 0x40) : RGBToColor(0x30, 0x30, 0x30);
}

} // namespace
} // namespace orvik::orv_small_file_previews_cpp

namespace orvik {

namespace osfp_cpp = orv_small_file_previews_cpp;

bool TCharacterPreviewProvider::CanPreview(const TOrvFilePreviewRequest& ARequest) const
{
    switch (ARequest.FormatId) {
    case TOrvFileFormatId::offCharacterData:
    case TOrvFileFormatId::offCharacterManifest:
    case TOrvFileFormatId::offCharacterSet:
    case TOrvFileFormatId::offScreenData:
    case TOrvFileFormatId::offCharacterMap:
        return true;
    default:
        return false;
    }
}

void TCharacterPreviewProvider::LoadPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel) const
{
    const std::filesystem::path file(ARequest.FileName);
    // This limit covers the chosen file. Files named by a manifest are measured later, in
    // CheckRelatedFileSizes or RelatedFileExists.
    if (!PreviewFileSizeWithin(file, ARequest.FileSize, CharacterPreviewMaxFileBytes)) {
        osfp_cpp::SetTooLarge(AModel, osfp_cpp::CharacterTooLargeText());
        return;
    }
    // The manifest path is derived from whichever file was chosen, so selecting a charset or a
    // screen can show the whole picture it belongs to.
    const std::filesystem::path manifest = ChrmetaFileName(file);
    std::error_code ec;
    // With an error code passed in, a failed check reads as no manifest instead of throwing, and
    // the chosen file is previewed alone.
    if (std::filesystem::is_regular_file(manifest, ec))
        osfp_cpp::LoadCharacterManifestPreview(manifest, AModel);
    else
        osfp_cpp::LoadStandaloneCharacterPreview(ARequest, AModel);
}

// Reads the manifest itself and loads each related file that can still be found, searching the
// folder for moved ones. The model is filled only after all loading is done, so the early false
// returns leave it as it was and the caller can rethrow the import error.
bool LoadCharacterManifestPreviewFallback(const std::filesystem::path& AFileName, const std::string& ALoaderError,
                                          TOrvFilePreviewModel& AModel)
{
    try {
        const auto values = osfp_cpp::ReadManifestValues(AFileName);
        if (!SameAsciiText(osfp_cpp::ValueOf(values, "format"), CharacterManifestFormat))
            return false;
        // Missing or unreadable numbers become 0, which the range check below refuses together
        // with negative values.
        const auto integer = [&](const char* AKey) {
            std::int32_t value = 0;
            return file_text::TryParseInt32(osfp_cpp::ValueOf(values, AKey), value) ? value : 0;
        };
        const int width = integer("width");
        const int height = integer("height");
        const int count = integer("charset_count");
        // The limit on both sides keeps the Resize below to at most 2048 x 2048, or 4,194,304
        // cells, whatever the manifest says.
        if (width <= 0 || height <= 0 || count <= 0 || width > osfp_cpp::ManifestMaxScreenSide ||
            height > osfp_cpp::ManifestMaxScreenSide)
            return false;
        const std::optional<TAtariGraphicsMode> mode = osfp_cpp::CharacterModeByKey(osfp_cpp::ValueOf(values, "graphics_mode"));
        if (!mode)
            return false;

        const std::filesystem::path folder = AFileName.parent_path();
        std::vector<std::string> moved;
        // Names that lead out of the manifest's folder are never opened: such a file counts as missing.
        const auto related = [&](const char* AKey, std::int64_t AExpectedSize, const char* AMask) {
            const std::filesystem::path named = ResolveRelatedFile(AFileName, osfp_cpp::ValueOf(values, AKey));
            if (named.empty())
                return named;
            const std::int64_t size = osfp_cpp::FileSizeOrMinus(named);
            // A file under its own name is taken only if its size fits, or if no size is expected.
            // Otherwise the folder is searched, so a file of the right size can replace a wrong
            // one of the same kind.
            if (osfp_cpp::RelatedFileExists(named) && (AExpectedSize < 0 || size == AExpectedSize))
                return named;
            std::filesystem::path found;
            if (FindMovedRelatedFile(named, folder, AMask, AExpectedSize, found) && osfp_cpp::RelatedFileExists(found)) {
                // The name is kept for the warning, so the user learns that the preview uses a
                // file the manifest does not name.
                moved.push_back(found.filename().string());
                return found;
            }
            // Without a better match the named path is returned even if the file is absent or has
            // another size. The existence tests and the loaders below then decide what can be
            // shown.
            return named;
        };
        // Factors are widened to 64 bits before multiplying, because count may be any positive
        // 32-bit number. The screen takes one byte per cell, so 40 x 24 expects 960 bytes; the
        // charmap passes -1 and is found by mask alone.
        const std::filesystem::path charset = related("charset", std::int64_t{count} * CharacterSetDataSize, "*.fnt");
        const std::filesystem::path screen = related("screen", std::int64_t{width} * height, "*.scr");
        const std::filesystem::path charmap = related("charmap", -1, "*.charmap");

        bool full = false;
        std::optional<TRgbImage> picture;
        // Everything drawn needs the charset. Without it there is no picture, but the manifest's
        // size, mode and set count are still listed.
        if (osfp_cpp::RelatedFileExists(charset)) {
            TAtariPalette palette;
            LoadPreviewPalette(AFileName.string(), palette);
            TCharacterDocument document;
            document.SetGraphicsMode(*mode);
            document.Screen().Resize(width, height);
            // The screen is drawn only when both it and the charmap are there; with one of them
            // missing, the preview shows just the character sets.
            full = osfp_cpp::RelatedFileExists(screen) && osfp_cpp::RelatedFileExists(charmap);
            try {
                LoadCharacterSetsFile(charset, count, &document);
                if (full) {
                    LoadCharacterLineMap(charmap, &document);
                    LoadCharacterScreenCodes(screen, width, height, &document);
                }
                picture = CharacterDocumentPreviewBitmap(&document, &palette, full, CharacterPreviewMaxSets);
            } catch (const Exception&) {
                // A broken screen or charmap should not cost the charset picture. Clear drops what
                // the failed attempt loaded, the mode is set again, and the second attempt loads
                // and draws the sets alone.
                full = false;
                document.Clear();
                document.SetGraphicsMode(*mode);
                try {
                    LoadCharacterSetsFile(charset, count, &document);
                    picture = CharacterDocumentPreviewBitmap(&document, &palette, false, CharacterPreviewMaxSets);
                } catch (const Exception&) {
                    picture.reset();
                }
            }
        }

        std::string warning;
        // The import may have failed only because a file had moved. If the search found it and all
        // parts loaded, full stays true and just the note about moved files appears.
        if (!full)
            warning = AppTextFmt("file_dialog.preview.partial_sidecars",
                                 "Niepelny podglad; nie mozna odczytac wszystkich plikow powiazanych: %s", {ALoaderError});
        if (!moved.empty()) {
            std::string names;
            for (const std::string& name : moved)
                names += (names.empty() ? "" : ", ") + name;
            if (!warning.empty())
                warning += "\r\n";
            warning += AppTextFmt("file_dialog.preview.moved_sidecars",
                                  "Odnaleziono przeniesione pliki powiazane w biezacym katalogu: %s", {names});
        }

        AModel.AddMetadata(osfp_cpp::DimensionsLine(width, height));
        AModel.AddMetadata(osfp_cpp::ModeLine(*mode));
        AModel.AddMetadata(osfp_cpp::CharsetsLine(count));
        if (picture)
            CopyBitmapToModel(*picture, AModel);
        AModel.SetWarning(warning);
        AModel.SetState(TOrvFilePreviewState::ofpsReady);
        return true;
    } catch (...) {
        return false;
    }
}

// Draws the bitmap centred in the rectangle with square cells of whole pixels, then frames the
// anchor cell. A null or empty bitmap, or an empty rectangle, draws nothing.
void DrawBrushBitmapPreview(TRgbImage& ACanvas, const TBrushBitmap* ABitmap, const TDeviceRect& ARect,
                            const TBrushPreviewPalette& APalette)
{
    if (ABitmap == nullptr || ARect.IsEmpty() || ABitmap->Width() <= 0 || ABitmap->Height() <= 0)
        return;
    FillPreviewRect(ACanvas, ARect, RGBToColor(0x24, 0x24, 0x24));
    const std::int32_t rectWidth = ARect.Right - ARect.Left;
    const std::int32_t rectHeight = ARect.Bottom - ARect.Top;
    // Leaves 6 pixels free on each side where the bitmap fits. An 8 x 8 bitmap in 318 x 94 gives
    // min(306 / 8, 82 / 8) = 10 pixels per cell. The lower bound of 1 keeps cell usable as a
    // divisor when the bitmap is too large.
    const std::int32_t cell =
        std::max(1, std::min((rectWidth - 12) / ABitmap->Width(), (rectHeight - 12) / ABitmap->Height()));
    // The origin may lie outside the rectangle: 400 cells of one pixel in a width of 318 starting
    // at 0 give left = -41, so both ends are cut evenly.
    const std::int64_t left = ARect.Left + (rectWidth - std::int64_t{ABitmap->Width()} * cell) / 2;
    const std::int64_t top = ARect.Top + (rectHeight - std::int64_t{ABitmap->Height()} * cell) / 2;
    const auto cellRect = [&](std::int32_t AX, std::int32_t AY) {
        const TDeviceRect rect{static_cast<std::int32_t>(left + std::int64_t{AX} * cell),
                               static_cast<std::int32_t>(top + std::int64_t{AY} * cell),
                               static_cast<std::int32_t>(left + std::int64_t{AX + 1} * cell),
                               static_cast<std::int32_t>(top + std::int64_t{AY + 1} * cell)};
        // Clipping each cell keeps the drawing inside ARect, so neighbouring previews on the same
        // canvas are not painted over.
        return rect.Intersected(ARect);
    };
    // Only the cells that land inside the rectangle: a large bitmap is cut, not walked whole.
    const auto firstCell = [&](std::int64_t AOrigin, std::int32_t AEdge) {
        // With left = -41 and cell = 1 the first visible column is 41. For a bitmap that fits, the
        // quotient is zero or negative and the result is 0.
        return static_cast<std::int32_t>(std::max<std::int64_t>(0, (AEdge - AOrigin) / cell));
    };
    const auto endCell = [&](std::int64_t AOrigin, std::int32_t AEdge, std::int32_t ACount) {
        // The division rounds up so that a partly covered cell would count. In the same example
        // the end is min(400, 318 + 41) = 359, which leaves 318 columns to draw.
        return static_cast<std::int32_t>(std::min<std::int64_t>(ACount, (AEdge - AOrigin + cell - 1) / cell));
    };
    const std::int32_t x0 = firstCell(left, ARect.Left);
    const std::int32_t x1 = endCell(left, ARect.Right, ABitmap->Width());
    const std::int32_t y0 = firstCell(top, ARect.Top);
    const std::int32_t y1 = endCell(top, ARect.Bottom, ABitmap->Height());
    for (std::int32_t y = y0; y < y1; ++y)
        for (std::int32_t x = x0; x < x1; ++x) {
            // The value 255 is not looked up in the palette. Such cells are drawn in two greys
            // that alternate from cell to cell, which sets them apart from coloured ones.
            const std::uint8_t value = ABitmap->GetCell(x, y);
            const TColor color = value == 255 ? ((x + y) % 2 != 0 ? RGBToColor(0x70, 0x70, 0x70)
                                                                  : RGBToColor(0x48, 0x48, 0x48))
                                              : BrushPreviewColor(APalette, value, osfp_cpp::White);
            FillPreviewRect(ACanvas, cellRect(x, y), color);
        }
    const TDeviceRect anchor = cellRect(ABitmap->AnchorX(), ABitmap->AnchorY());
    // The anchor may fall in the part that was cut off; its clipped rectangle is then empty and no
    // frame is drawn. The frame comes after the cells so that they do not cover it.
    if (!anchor.IsEmpty()) {
        const TColor yellow = RGBToColor(0xFF, 0xFF, 0x00);
        FillPreviewRect(ACanvas, {anchor.Left, anchor.Top, anchor.Right, anchor.Top + 1}, yellow);
        FillPreviewRect(ACanvas, {anchor.Left, anchor.Bottom - 1, anchor.Right, anchor.Bottom}, yellow);
        FillPreviewRect(ACanvas, {anchor.Left, anchor.Top, anchor.Left + 1, anchor.Bottom}, yellow);
        FillPreviewRect(ACanvas, {anchor.Right - 1, anchor.Top, anchor.Right, anchor.Bottom}, yellow);
    }
}

bool TBrushLibraryPreviewProvider::CanPreview(const TOrvFilePreviewRequest& ARequest) const
{
    return ARequest.FormatId == TOrvFileFormatId::offBrushLibrary;
}

void TBrushLibraryPreviewProvider::LoadPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel) const
{
    const std::filesystem::path file(ARequest.FileName);
    if (!PreviewFileSizeWithin(file, ARequest.FileSize, BrushPreviewMaxFileBytes)) {
        osfp_cpp::SetTooLarge(AModel, AppText("file_dialog.preview.brush_too_large",
                                              "Biblioteka pedzli jest za duza do bezpiecznego podgladu."));
        return;
    }
    TBrushDefinition brush;
    // The loader reports an invalid library by returning false, which becomes an exception here so
    // that the caller gets a readable message.
    if (!LoadBrushLibraryFile(file, &brush))
        throw Exception(
            AppText("file_dialog.preview.brush_invalid", "Plik nie zawiera prawidlowej biblioteki pedzli ORV."));
    const int shapes = brush.CustomShapeCount();
    const int patterns = brush.CustomPatternCount();
    AModel.AddMetadata(Format("%s: %d", {AppText("file_dialog.preview.shapes", "Ksztalty"), shapes}));
    AModel.AddMetadata(Format("%s: %d", {AppText("file_dialog.preview.patterns", "Wzory"), patterns}));

    // The longer list sets the number of rows, up to the limit: 3 shapes and 5 patterns give 5
    // rows and an image of 640 x 480. An empty library still gets one blank row, so the image
    // never has zero height.
    const int rows = std::clamp(std::max(shapes, patterns), 1, BrushPreviewMaxRows);
    TRgbImage bitmap(640, rows * 96, ColorToRgbPixel(RGBToColor(0x18, 0x18, 0x18)));
    const TBrushPreviewPalette palette = ResetBrushPreviewPalette(osfp_cpp::White);
    for (int i = 0; i < rows; ++i) {
        // Shapes fill the left column and patterns the right, with 4 pixels between them and 2
        // below each row. The lists may differ in length, so each index is tested against its own
        // count.
        if (i < shapes)
            DrawBrushBitmapPreview(bitmap, &brush.GetCustomShapeEntry(i)->Bitmap(), {0, i * 96, 318, i * 96 + 94},
                                   palette);
        if (i < patterns)
            DrawBrushBitmapPreview(bitmap, &brush.GetCustomPatternEntry(i)->Bitmap(), {322, i * 96, 640, i * 96 + 94},
                                   palette);
    }
    CopyBitmapToModel(bitmap, AModel);
    if (shapes > BrushPreviewMaxRows || patterns > BrushPreviewMaxRows)
        AModel.SetWarning(AppText("file_dialog.preview.brush_limited", "Pokazano pierwszych 8 ksztaltow i wzorow."));
    AModel.SetState(TOrvFilePreviewState::ofpsReady);
}

std::string TextDirectionName(TTextDirection ADirection)
{
    // Left to right is the default branch, so any value without a case of its own is also
    // described that way.
    switch (ADirection) {
    case TTextDirection::tdRightToLeft:
        return AppText("file_dialog.preview.direction.rtl", "od prawej do lewej");
    case TTextDirection::tdTopToBottom:
        return AppText("file_dialog.preview.direction.ttb", "z gory na dol");
    case TTextDirection::tdBottomToTop:
        return AppText("file_dialog.preview.direction.btt", "z dolu do gory");
    default:
        return AppText("file_dialog.preview.direction.ltr", "od lewej do prawej");
    }
}

std::string TextPathModeName(TTextPathMode APathMode)
{
    // The default branch gives "none" for the plain mode and for any value not listed above.
    switch (APathMode) {
    case TTextPathMode::tpthLine:
        return AppText("file_dialog.preview.path.line", "linia");
    case TTextPathMode::tpthEllipse:
        return AppText("file_dialog.preview.path.ellipse", "elipsa");
    case TTextPathMode::tpthPolyline:
        return AppText("file_dialog.preview.path.polyline", "sciezka");
    default:
        return AppText("file_dialog.preview.path.none", "brak");
    }
}

// Draws the sample text with the profile's settings, from a Windows font or from the embedded
// charset. Both outputs are cleared first, so an empty raster tells the caller that no sample
// could be made, and an empty font name that no font was used.
void RenderTextProfileSample(const TTextToolProfile& AProfile, ITextFontBackend* AFontBackend, std::string& AFontUsed,
                             TTextRaster& ARaster)
{
    ARaster.Clear();
    AFontUsed.clear();
    TTextPlacementOptions options = AProfile.Options();
    // The options are a local copy, so the path can be switched off for a straight sample while
    // the profile keeps it. LoadPreview still lists the real path mode.
    options.PathMode = TTextPathMode::tpthNone;
    TTextRaster scratch;
    if (options.GlyphSourceKind == TTextGlyphSourceKind::tgskWindowsFont) {
        // Without a font backend the raster stays empty, and the preview shows the text lines
        // only.
        if (AFontBackend == nullptr)
            return;
        RasterizeWindowsFontText(*AFontBackend, osfp_cpp::SampleText, {0, 0}, options, scratch, {1, 1}, AFontUsed, 15);
        TransformTextRaster(scratch, {0, 0}, options, ARaster);
    } else if (AProfile.HasEmbeddedCharset()) {
        const TTextToolEmbeddedCharset embedded = AProfile.EmbeddedCharset();
        TCharacterDocument document;
        document.SetGraphicsMode(embedded.GraphicsMode);
        ImportTextProfileCharset(embedded, &document);
        TTextCharacterMap map(options.MapKind);
        const std::unique_ptr<TTextGlyphRun> run = BuildTextGlyphRun(osfp_cpp::SampleText, options, &map);
        // The glyph source is given a pointer into document, so document has to live until the run
        // has been rendered.
        const TAtariCharsetGlyphSource source(&document.GetCharacterSet(0), embedded.GraphicsMode);
        RenderTextGlyphRun(run.get(), &source, {0, 0}, scratch, options);
        // Only raster placement goes through the transform here; for other placements the rendered
        // run is the result as it stands. The font branch above transforms in every case.
        if (options.PlacementMode == TTextPlacementMode::tpmRaster)
            TransformTextRaster(scratch, {0, 0}, options, ARaster);
        else
            ARaster = scratch;
    } else {
        return;
    }
    if (!ARaster.IsEmpty()) {
        // Effects are composed into a second raster because ARaster is the input of the same call;
        // the result then replaces it.
        TTextRaster composed;
        ComposeTextEffects(ARaster, options, 15, composed);
        ARaster = std::move(composed);
    }
}

// Draws the raster centred on a 640 x 180 checkerboard, scaled to fit. An empty raster gives no
// image, which also keeps zero sizes out of the divisions below.
std::optional<TRgbImage> TextRasterPreviewBitmap(const TTextRaster& ARaster)
{
    if (ARaster.IsEmpty())
        return std::nullopt;
    constexpr std::int32_t Width = 640;
    constexpr std::int32_t Height = 180;
    TRgbImage bitmap(Width, Height);
    for (std::int32_t y = 0; y < Height; ++y)
        for (std::int32_t x = 0; x < Width; ++x)
            bitmap.Row(y)[x] = ColorToRgbPixel(osfp_cpp::CheckerColor(x, y));
    // The fit leaves 12 pixels on each side and enlarges at most four times. A 40 x 8 raster is
    // drawn at 160 x 32, and one of 1232 x 100 is halved to 616 x 50.
    const double scale = std::min({616.0 / ARaster.FWidth, 156.0 / ARaster.FHeight, 4.0});
    // At least one pixel is kept in each direction: a 2000 x 1 raster would otherwise round to
    // height 0, and the drawn size is a divisor below.
    const auto drawnWidth = static_cast<std::int32_t>(std::max<std::int64_t>(1, RoundHalfEven(ARaster.FWidth * scale)));
    const auto drawnHeight = static_cast<std::int32_t>(std::max<std::int64_t>(1, RoundHalfEven(ARaster.FHeight * scale)));
    const std::int32_t left = (Width - drawnWidth) / 2;
    const std::int32_t top = (Height - drawnHeight) / 2;
    // Computed this way, right minus left equals the drawn width for odd values too: width 5 gives
    // 317 to 322.
    const std::int32_t right = (Width + drawnWidth) / 2;
    const std::int32_t bottom = (Height + drawnHeight) / 2;
    const TBrushPreviewPalette palette = ResetBrushPreviewPalette(osfp_cpp::White);
    for (std::int32_t py = top; py < bottom; ++py) {
        // Each target pixel takes one source pixel without blending. At 8 rows drawn as 32, offset
        // 31 reads row 31 * 8 / 32 = 7, the last one. The product is formed in 64 bits.
        const std::int32_t sy =
            std::min<std::int32_t>(ARaster.FHeight - 1, static_cast<std::int32_t>(std::int64_t{py - top} * ARaster.FHeight / drawnHeight));
        for (std::int32_t px = left; px < right; ++px) {
            const std::int32_t sx = std::min<std::int32_t>(
                ARaster.FWidth - 1, static_cast<std::int32_t>(std::int64_t{px - left} * ARaster.FWidth / drawnWidth));
            // Pixels outside the mask are skipped, so the checkerboard shows through where the
            // text has none.
            if (ARaster.FMask[ARaster.IndexOf(sx, sy)] != 0)
                bitmap.Row(py)[px] =
                    ColorToRgbPixel(BrushPreviewColor(palette, ARaster.FPixels[ARaster.IndexOf(sx, sy)], osfp_cpp::White));
        }
    }
    return bitmap;
}

// The provider shares ownership of the font backend, which therefore lives at least as long as the
// provider. A null backend is accepted: font profiles then show no sample.
TTextProfilePreviewProvider::TTextProfilePreviewProvider(std::shared_ptr<ITextFontBackend> AFontBackend)
    : FFontBackend(std::move(AFontBackend))
{
}

bool TTextProfilePreviewProvider::CanPreview(const TOrvFilePreviewRequest& ARequest) const
{
    return ARequest.FormatId == TOrvFileFormatId::offTextProfile;
}

void TTextProfilePreviewProvider::LoadPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel) const
{
    const std::filesystem::path file(ARequest.FileName);
    if (!PreviewFileSizeWithin(file, ARequest.FileSize, TextProfilePreviewMaxFileBytes)) {
        osfp_cpp::SetTooLarge(AModel, AppText("file_dialog.preview.text_profile_too_large",
                                              "Profil tekstu jest za duzy do bezpiecznego podgladu."));
        return;
    }
    const std::unique_ptr<TTextToolProfile> profile = LoadTextToolProfile(file);
    const TTextPlacementOptions options = profile->Options();
    const bool fontProfile = options.GlyphSourceKind == TTextGlyphSourceKind::tgskWindowsFont;

    AModel.AddMetadata(Format("%s: %s", {AppText("file_dialog.preview.name", "Nazwa"), profile->Name()}));
    if (fontProfile) {
        AModel.AddMetadata(Format("%s: %s, %d pt", {AppText("file_dialog.preview.font", "Czcionka"),
                                                    options.WindowsFontName, options.WindowsFontSize}));
        AModel.AddMetadata(AppText("file_dialog.preview.source.windows", "Zrodlo: czcionka Windows"));
    } else {
        AModel.AddMetadata(AppText("file_dialog.preview.source.charset", "Zrodlo: charset Atari"));
        AModel.AddMetadata(profile->HasEmbeddedCharset()
                               ? AppText("file_dialog.preview.charset_embedded", "Charset: dolaczony do profilu")
                               : AppText("file_dialog.preview.charset_external", "Charset: odwolanie do ekranu projektu"));
    }
    // Scales are stored in thousandths, so 1500 is shown as 1.5, with one decimal.
    AModel.AddMetadata(Format("%s: %sx / %sx", {AppText("file_dialog.preview.scale", "Skala"),
                                                FormatUserFixed(options.ScaleXPermille / 1000.0, 1),
                                                FormatUserFixed(options.ScaleYPermille / 1000.0, 1)}));
    AModel.AddMetadata(
        Format("%s: %s", {AppText("file_dialog.preview.direction", "Kierunek"), TextDirectionName(options.Direction)}));
    AModel.AddMetadata(Format("%s: %s", {AppText("file_dialog.preview.path", "Sciezka"), TextPathModeName(options.PathMode)}));
    // Layers that are switched off stay in the profile but are not counted.
    const auto effects = std::count_if(options.EffectDefinitions.begin(), options.EffectDefinitions.end(),
                                       [](const TTextEffectLayer& ALayer) { return ALayer.Enabled; });
    AModel.AddMetadata(Format("%s: %d", {AppText("file_dialog.preview.effects", "Efekty"), std::int64_t{effects}}));

    std::string fontUsed;
    TTextRaster raster;
    RenderTextProfileSample(*profile, FFontBackend.get(), fontUsed, raster);
    if (const auto picture = TextRasterPreviewBitmap(raster))
        CopyBitmapToModel(*picture, AModel);
    // A profile with neither a font nor its own charset cannot draw a sample, and the warning says
    // why. For font profiles the name that was really used is compared with the requested one; an
    // empty name means that nothing was drawn, so no substitution is reported.
    if (!fontProfile && !profile->HasEmbeddedCharset())
        AModel.SetWarning(AppText("file_dialog.preview.text_profile_charset_needed",
                                  "Probka wymaga charsetu z projektu; profil nie zawiera jego danych."));
    else if (fontProfile && !fontUsed.empty() && !SameAsciiText(fontUsed, options.WindowsFontName))
        AModel.SetWarning(AppTextFmt("file_dialog.preview.text_profile_font_substituted",
                                     "Brak czcionki \"%s\"; probka uzywa \"%s\".", {options.WindowsFontName, fontUsed}));
    AModel.SetState(TOrvFilePreviewState::ofpsReady);
}

bool TPalettePreviewProvider::CanPreview(const TOrvFilePreviewRequest& ARequest) const
{
    return ARequest.FormatId == TOrvFileFormatId::offPaletteAct;
}

void TPalettePreviewProvider::LoadPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel) const
{
    std::error_code ec;
    // The size is read from the disk instead of the request, since it decides below whether the
    // colour table is complete.
    const std::uintmax_t size = std::filesystem::file_size(ARequest.FileName, ec);
    if (ec)
        throw EFOpenError(AppMessageTextFmt("Nie mozna otworzyc pliku \"%s\".", {ARequest.FileName}));
    // The table holds 256 colours of 3 bytes, or 768 bytes, so a shorter file is refused before
    // any loading.
    if (size < 768)
        throw Exception(AppText("file_dialog.preview.palette_too_short",
                                "Plik ACT jest za krotki; oczekiwano co najmniej 768 bajtow."));
    // Files of 768 and 772 bytes are both accepted without comment. Any other longer file gets a
    // warning, but its colours are still loaded and shown.
    if (size != 768 && size != 772)
        AModel.SetWarning(AppText("file_dialog.preview.palette_extra_data",
                                  "Plik zawiera dane poza standardowa tabela 256 kolorow ACT."));
    AModel.AddMetadata(Format("%s: %d", {AppText("file_dialog.preview.colors", "Kolory"), 256}));
    AModel.AddMetadata(osfp_cpp::SizeLine(static_cast<std::int64_t>(size)));

    TAtariPalette palette;
    palette.LoadFromActFile(ARequest.FileName);
    TRgbImage bitmap(384, 384);
    // Codes fill a 16 x 16 grid of 24-pixel squares row by row, which makes 384 pixels a side.
    // Code 42 lands in column 10 and row 2, with its corner at (240, 48).
    for (int code = 0; code < 256; ++code)
        FillPreviewRect(bitmap, {code % 16 * 24, code / 16 * 24, code % 16 * 24 + 24, code / 16 * 24 + 24},
                        palette.Color(static_cast<std::uint8_t>(code)));
    CopyBitmapToModel(bitmap, AModel);
    AModel.SetState(TOrvFilePreviewState::ofpsReady);
}

} // namespace orvik
