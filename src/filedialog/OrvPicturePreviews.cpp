// Atari pictures as the importer would read them, and PC images fitted into the preview.
#include "filedialog/OrvExchangePreviewProviders.h"

#include "exchange/AtariBinaryImport.h"
#include "exchange/AtariImportPreview.h"
#include "exchange/PcPicture.h"
#include "model/AtariPalette.h"
#include "platform/AppText.h"
#include "platform/BinaryIO.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>
#include <string_view>

namespace orvik::orv_picture_previews_cpp {
namespace {

// 64 MiB. The limit is inclusive: a file of exactly this size still gets a preview.
constexpr std::int64_t PreviewMaxPictureFileSize = 67108864;

// The dialog may name a picture by its content whatever its extension says, so the signature
// picks the decoder before the extension does.
bool PictureFormatOf(const std::string& AFileName, std::span<const std::uint8_t> AData, TPcPictureFormat& AFormat)
{
    // Eight bytes cover the longest signature, the PNG one. Shorter data, even empty, simply fails
    // the starts_with tests and falls through to the extension.
    const std::string_view head(reinterpret_cast<const char*>(AData.data()), std::min<std::size_t>(AData.size(), 8));
    if (head.starts_with("\x89PNG\r\n\x1A\n"))
        AFormat = TPcPictureFormat::ppfPng;
    else if (head.starts_with("GIF87a") || head.starts_with("GIF89a"))
        AFormat = TPcPictureFormat::ppfGif;
    else if (head.starts_with("\xFF\xD8\xFF"))
        AFormat = TPcPictureFormat::ppfJpeg;
    else if (head.starts_with("BM"))
        AFormat = TPcPictureFormat::ppfBmp;
    else
        return PcPictureFormatForFile(AFileName, AFormat);
    return true;
}

// Over white, as the picture's transparent parts show.
TRgbPixel OverWhite(const std::uint8_t* ARgba)
{
    const unsigned alpha = ARgba[3];
    // Adding 127 before the division rounds to the nearest value: 10 at alpha 200 gives (2000 +
    // 14025 + 127) / 255 = 63, where plain truncation would give 62. Alpha 0 yields 255 and alpha
    // 255 returns the channel unchanged.
    auto channel = [alpha](unsigned AValue) { return (AValue * alpha + 255u * (255u - alpha) + 127u) / 255u; };
    return 0xFF000000u | (channel(ARgba[0]) << 16) | (channel(ARgba[1]) << 8) | channel(ARgba[2]);
}

} // namespace
} // namespace orvik::orv_picture_previews_cpp

namespace orvik {

namespace opp_cpp = orv_picture_previews_cpp;

bool TAtariBinaryPreviewProvider::CanPreview(const TOrvFilePreviewRequest& ARequest) const
{
    // A range test, so it relies on the order of TOrvFileFormatId: a format inserted between these
    // two values is claimed by this provider as well.
    return ARequest.FormatId >= TOrvFileFormatId::offAtariBinary && ARequest.FormatId <= TOrvFileFormatId::offAtrView;
}

void TAtariBinaryPreviewProvider::LoadPreview(const TOrvFilePreviewRequest& ARequest,
                                              TOrvFilePreviewModel& AModel) const
{
    // Checked against the size in the request, before anything is read. The exceptions thrown here
    // reach the user as the model's warning, because the registry catches them and sets the error
    // state.
    if (ARequest.FileSize > opp_cpp::PreviewMaxPictureFileSize)
        throw Exception(AppText("file_dialog.preview.atari_binary_too_large",
                                "Plik danych Atari jest za duzy do bezpiecznego podgladu."));
    const std::vector<std::uint8_t> data = ReadAtariImportFile(ARequest.FileName);
    const TAtariBinaryImportCandidates candidates = ListAtariImportCandidates(ARequest.FileName, data);
    // This must come before candidates.front(), which is undefined on an empty list.
    if (candidates.empty())
        throw Exception(AppText("file_dialog.preview.atari_binary_unrecognized",
                                "Nie znaleziono prawidlowej interpretacji danych Atari."));
    // The first candidate is both imported and named in the metadata, so the label and the picture
    // describe the same interpretation. The others only count towards the warning below.
    const TAtariImportPayload payload = ImportAtariBinary(ARequest.FileName, data, candidates.front());

    AModel.AddMetadata(Format("%s: %s", {AppText("file_dialog.preview.format", "Format"),
                                         AtariImportFormatName(candidates.front().Format)}));
    AModel.AddMetadata(Format("%s: %s", {AppText("file_dialog.preview.graphics_mode", "Tryb"),
                                         PreviewGraphicsModeName(payload.GraphicsMode)}));
    AModel.AddMetadata(Format("%s: %d x %d", {AppText("file_dialog.preview.dimensions", "Wymiary"), payload.Width,
                                              payload.Height}));
    AModel.AddMetadata(
        Format("%s: %d B", {AppText("file_dialog.preview.row_bytes", "Bajty na wiersz"), payload.RowBytes}));
    // The optional lines appear only when they have something to report, so a payload without
    // character sets gets no "0" entry.
    if (payload.CharacterSetCount > 0)
        AModel.AddMetadata(
            Format("%s: %d", {AppText("file_dialog.preview.charsets", "Charsety"), payload.CharacterSetCount}));
    if (payload.HasDli && payload.DliEntryCount > 0)
        AModel.AddMetadata(
            Format("%s: %d", {AppText("file_dialog.preview.dli_entries", "Wpisy DLI"), payload.DliEntryCount}));
    if (payload.HasPmg)
        AModel.AddMetadata(AppText("file_dialog.preview.pmg_enabled", "PMG: wlaczone"));
    // The warning does not make the preview a failure: the state still becomes ready, and the
    // registry caches the model with its warning.
    if (candidates.size() > 1)
        AModel.SetWarning(AppTextFmt("file_dialog.preview.atari_binary_alternatives",
                                     "Pokazano najbardziej prawdopodobna z %d interpretacji. Dokladny wariant "
                                     "wybierzesz podczas importu.",
                                     {static_cast<std::int64_t>(candidates.size())}));

    TAtariPalette palette;
    LoadPreviewPalette(ARequest.FileName, palette);
    CopyBitmapToModel(RenderAtariImportPreview(payload, palette), AModel);
    // Set last, so that an exception from the import or the rendering cannot leave a half-filled
    // model marked as ready.
    AModel.SetState(TOrvFilePreviewState::ofpsReady);
}

bool TPcImagePreviewProvider::CanPreview(const TOrvFilePreviewRequest& ARequest) const
{
    // Both formats share one path, since the decoder is picked from the file's content: a PNG
    // saved with a .jpg extension is still decoded as PNG.
    return ARequest.FormatId == TOrvFileFormatId::offPcImage || ARequest.FormatId == TOrvFileFormatId::offPng;
}

void TPcImagePreviewProvider::LoadPreview(const TOrvFilePreviewRequest& ARequest, TOrvFilePreviewModel& AModel) const
{
    if (ARequest.FileSize > opp_cpp::PreviewMaxPictureFileSize)
        throw Exception(
            AppText("file_dialog.preview.pc_image_too_large", "Plik obrazu jest za duzy do bezpiecznego podgladu."));
    // The read carries its own limit besides the check above, which knows only the size stated in
    // the request.
    const std::vector<std::uint8_t> data = ReadFileBytes(ARequest.FileName, PcPictureMaxFileSize);
    // Left unset on purpose of the call below: it is read only when PictureFormatOf returns true.
    TPcPictureFormat format;
    // Neither signature nor extension known: the loader names the problem.
    const TPcPicture picture = opp_cpp::PictureFormatOf(ARequest.FileName, data, format)
                                   ? DecodePcPicture(data, format)
                                   : LoadPcPicture(ARequest.FileName);
    // Must precede the fitting and sampling, which need real dimensions to scale from.
    if (picture.IsEmpty())
        throw EReadError(
            AppText("file_dialog.preview.invalid_image_dimensions", "The image does not have valid dimensions."));

    std::int32_t width = 0, height = 0;
    FitPreviewSize(picture.Width, picture.Height, width, height);
    // The original size is listed only when the preview was scaled, as the shown picture then no
    // longer tells it.
    if (width != picture.Width || height != picture.Height)
        AModel.AddMetadata(Format("%s: %d x %d px", {AppText("file_dialog.preview.dimensions", "Wymiary"),
                                                     picture.Width, picture.Height}));

    // Nearest pixel: a preview shows the picture's own pixels, never a smoothed blend.
    TRgbImage shown(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        // Rounding down keeps the index inside the source because y is below height. Columns work
        // the same way: for a 1000-pixel row shown in 320, x = 319 gives 319000 / 320 = 996,
        // within 0 to 999. The 64-bit product cannot overflow for large pictures.
        const std::int64_t sy = std::int64_t(y) * picture.Height / height;
        TRgbPixel* row = shown.Row(y);
        for (std::int32_t x = 0; x < width; ++x) {
            const std::int64_t sx = std::int64_t(x) * picture.Width / width;
            // The source has four bytes per pixel in the order red, green, blue, alpha, with no
            // row padding. In a picture 640 wide, row 2, column 5 starts at byte (2 * 640 + 5) * 4
            // = 5140.
            row[x] = opp_cpp::OverWhite(picture.Pixels.data() + (sy * picture.Width + sx) * 4);
        }
    }
    CopyBitmapToModel(shown, AModel);
    // Only now may the registry cache the model; an earlier exception would have ended in the
    // error state instead.
    AModel.SetState(TOrvFilePreviewState::ofpsReady);
}

} // namespace orvik
