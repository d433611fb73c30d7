/*
 * Describes an export before it is written, in two sources for the file dialog. The binary source
 * runs the export builders on each request and unpacks the resulting raster into a picture, so the
 * preview follows the same payload and options as the data size it reports. The source-code one
 * renders its document and text once, in the constructor, and later requests only excerpt and
 * measure that text. Both clear the output first and return false for a format outside their own
 * group.
 */
#include "filedialog/OrvExportPendingPreviews.h"

#include "filedialog/OrvPendingPreviewPicture.h"
#include "model/AtariPixelPacking.h"
#include "model/PixelImage.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>

namespace orvik::orv_export_pending_previews_cpp {
namespace {

// A range test on the enum's order: a format placed between these two values is accepted as Atari
// binary, and one moved outside them is refused.
bool IsAtariBinaryFormat(TOrvFileFormatId AFormatId)
{
    return AFormatId >= TOrvFileFormatId::offAtariBinary && AFormatId <= TOrvFileFormatId::offAtrView;
}

bool IsSourceFormat(TOrvFileFormatId AFormatId)
{
    return AFormatId == TOrvFileFormatId::offAssemblySource || AFormatId == TOrvFileFormatId::offFastBasicSource ||
           AFormatId == TOrvFileFormatId::offMadPascalSource;
}

std::string LanguageName(TAtariSourceLanguage ALanguage)
{
    switch (ALanguage) {
    case TAtariSourceLanguage::aslMads: return "MADS";
    case TAtariSourceLanguage::aslFastBasic: return "FastBasic";
    // Any language besides the two above gets this name, so a new one needs its own case.
    default: return "MAD Pascal";
    }
}

} // namespace
} // namespace orvik::orv_export_pending_previews_cpp

namespace orvik {

namespace oepp_cpp = orv_export_pending_previews_cpp;

TAtariBinaryPendingFilePreviewSource::TAtariBinaryPendingFilePreviewSource(const TAtariExportPayload& APayload,
                                                                           const TAtariBinaryExportOptions& AOptions,
                                                                           const TAtariPalette* APalette)
    : FOptions(AOptions), FPalette(APalette), FPayload(APayload)
{
    // Runs after the member initialisers; a null palette stops construction here, so BuildPreview
    // can hand FPalette to the renderer without checking it.
    if (APalette == nullptr)
        throw EArgumentNilException("APalette");
}

TOrvPendingPreviewVariants TAtariBinaryPendingFilePreviewSource::PreviewVariants(TOrvFileFormatId) const { return {}; }

bool TAtariBinaryPendingFilePreviewSource::BuildPreview(TOrvFileFormatId AFormatId, TOrvPendingPreviewVariantId,
                                                        TOrvPendingFilePreview& APreview) const
{
    // Cleared before the format test, so a refused format leaves an empty preview and nothing from
    // an earlier call.
    APreview = TOrvPendingFilePreview();
    if (!oepp_cpp::IsAtariBinaryFormat(AFormatId))
        return false;

    const TAtariBinaryFormatDescriptor descriptor = AtariBinaryFormatInfo(FOptions.Format);
    // Built in full only for its length in the metadata; the picture comes from the raster below.
    const std::vector<std::uint8_t> fileBytes = BuildAtariBinaryExportData(FPayload, FOptions);
    const TAtariExportRaster raster = BuildAtariExportRaster(FPayload, FOptions);
    const int pixelsPerByte = PixelsPerPackedByte(PixelPackingForMode(FPayload.GraphicsMode));

    // Rows are whole bytes, so the width is a multiple of the pixels per byte: 40 row bytes at 4
    // pixels each give 160 pixels.
    TPixelImage picture(raster.RowBytes * pixelsPerByte, raster.Height);
    // With no data there is nothing to unpack, and the picture stays as constructed.
    if (!raster.Data.empty())
        UnpackImagePixels(&picture, FPayload.GraphicsMode, raster.Data);
    TScreenRenderContext screen;
    screen.Palette = FPalette;
    screen.GraphicsMode = FPayload.GraphicsMode;
    screen.ColorRegisters = FPayload.ColorRegisters;
    screen.ProportionalPixels = FPayload.ProportionalPixels;
    AssignPlayfieldPreviewImage(&picture, screen, APreview);
    APreview.FormatId = AFormatId;

    // Counts the lines present in the data instead of taking raster.Height: 7680 bytes at 40 per
    // row give 192. The max avoids a division by zero when the row is empty, and a partial last
    // row is dropped.
    const std::int64_t rasterLines = static_cast<std::int64_t>(raster.Data.size()) / std::max(1, raster.RowBytes);
    APreview.Metadata = {
        Format("%s: %s", {AppText("file_dialog.preview.type", "Typ"), descriptor.DisplayName}),
        AppTextFmt("file_dialog.preview.pending.output_dimensions", "Raster wynikowy: %d x %d px",
                   {raster.RowBytes * pixelsPerByte, rasterLines}),
        AppTextFmt("file_dialog.preview.pending.data_size", "Przewidywany rozmiar danych: %d B",
                   {static_cast<std::int64_t>(fileBytes.size())}),
        AppTextFmt("file_dialog.preview.pending.source_area", "Obszar zrodlowy: bajt %d, linia %d, %d x %d",
                   {FOptions.SourceByteOffset, FOptions.SourceLineOffset, ExportSourceRowBytes(FOptions),
                    ExportSourceHeight(FPayload, FOptions)}),
    };
    // Only warnings reach the preview, joined with CRLF between them; issues of any other severity
    // are passed over and do not make the call fail.
    for (const TAtariExportIssue& issue : ValidateAtariBinaryExport(FPayload, FOptions)) {
        if (issue.Severity != TAtariExportIssueSeverity::aeisWarning)
            continue;
        if (!APreview.Warning.empty())
            APreview.Warning += "\r\n";
        APreview.Warning += issue.MessageText;
    }
    return true;
}

// The text is rendered from FDocument and FOptions. Members are initialised in the order the class
// declares them, not the order listed here, so both must be declared before FSourceText.
TAtariSourcePendingFilePreviewSource::TAtariSourcePendingFilePreviewSource(const TAtariExportPayload& APayload,
                                                                           std::string_view ABaseIdentifier,
                                                                           const TAtariSourceExportOptions& AOptions)
    : FDocument(BuildAtariSourceDocument(APayload, ABaseIdentifier, AOptions.Contents)), FOptions(AOptions),
      FSourceText(RenderAtariSourceText(FDocument, FOptions))
{
}

TOrvPendingPreviewVariants TAtariSourcePendingFilePreviewSource::PreviewVariants(TOrvFileFormatId) const { return {}; }

bool TAtariSourcePendingFilePreviewSource::BuildPreview(TOrvFileFormatId AFormatId, TOrvPendingPreviewVariantId,
                                                        TOrvPendingFilePreview& APreview) const
{
    APreview = TOrvPendingFilePreview();
    if (!oepp_cpp::IsSourceFormat(AFormatId))
        return false;
    APreview.FormatId = AFormatId;
    // Only the excerpt is limited; the size in the metadata below is measured on the whole
    // FSourceText.
    APreview.TextExcerpt = LimitPendingPreviewText(FSourceText);
    APreview.Metadata = {
        Format("%s: %s",
               {AppText("file_dialog.preview.pending.language", "Jezyk"), oepp_cpp::LanguageName(FOptions.Language)}),
        Format("%s: %s", {AppText("file_dialog.preview.pending.base_identifier", "Identyfikator bazowy"),
                          FDocument.BaseIdentifier}),
        AppTextFmt("file_dialog.preview.pending.source_sections", "Sekcje danych: %d",
                   {static_cast<std::int64_t>(FDocument.Sections.size())}),
        AppTextFmt("file_dialog.preview.pending.source_constants", "Stale: %d",
                   {static_cast<std::int64_t>(FDocument.Constants.size())}),
        AppTextFmt("file_dialog.preview.pending.source_size", "Rozmiar kodu zrodlowego: %d znakow",
                   {PreviewTextLength(FSourceText)}),
    };
    return true;
}

} // namespace orvik
