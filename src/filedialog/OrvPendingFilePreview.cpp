/*
 * Prepares previews of files not yet written and turns them into the model the dialog displays. A
 * structured source keeps lines given at construction and copies them into a
 * TOrvPendingFilePreview on each build, shortening the text on the way. PendingPreviewToModel then
 * moves that content into a ready model. Text is measured in UTF-8 characters, not bytes, by
 * counting the bytes that start one.
 */
#include "filedialog/OrvPendingFilePreview.h"

#include "platform/AppText.h"

namespace orvik::orv_pending_file_preview_cpp {
namespace {

// UTF-8 continuation bytes have the bit form 10xxxxxx. The cast keeps the test independent of
// whether char is signed.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

} // namespace
} // namespace orvik::orv_pending_file_preview_cpp

namespace orvik {

namespace opfp_cpp = orv_pending_file_preview_cpp;

std::int64_t PreviewTextLength(std::string_view AText)
{
    // The bytes 61 C5 BC give 2: BC continues the character that C5 starts.
    std::int64_t count = 0;
    for (const char c : AText)
        if (!opfp_cpp::IsContinuationByte(c))
            ++count;
    return count;
}

std::string LimitPendingPreviewText(std::string_view AText)
{
    // Cut before the character that would be number 12,001, never inside one.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < AText.size(); ++i) {
        if (opfp_cpp::IsContinuationByte(AText[i]))
            continue;
        // Tested before counting, so a text of exactly 12,000 characters leaves the loop uncut. If
        // each character takes two bytes, the cut falls at i = 24000.
        if (characters == PendingPreviewTextLimit)
            return std::string(AText.substr(0, i)) + "\r\n" +
                   AppText("file_dialog.preview.truncated", "[Podglad zostal skrocony]");
        ++characters;
    }
    return std::string(AText);
}

std::unique_ptr<TOrvFilePreviewModel> PendingPreviewToModel(TOrvPendingFilePreview&& APreview)
{
    auto model = std::make_unique<TOrvFilePreviewModel>();
    model->SetFormatId(APreview.FormatId);
    // One sign of a picture is enough; otherwise the model's image fields are left untouched. The
    // test must come before the pixels are moved out.
    if (APreview.ImageWidth > 0 || APreview.ImageHeight > 0 || !APreview.ImagePixels.empty()) {
        model->SetImageWidth(APreview.ImageWidth);
        model->SetImageHeight(APreview.ImageHeight);
        model->SetImagePixels(std::move(APreview.ImagePixels));
    }
    model->SetMetadata(std::move(APreview.Metadata));
    model->SetTextExcerpt(std::move(APreview.TextExcerpt));
    model->SetWarning(std::move(APreview.Warning));
    model->SetState(TOrvFilePreviewState::ofpsReady);
    return model;
}

std::unique_ptr<TOrvFilePreviewModel> PendingPreviewToModel(const TOrvPendingFilePreview& APreview)
{
    // The temporary copy selects the moving overload, so the caller's preview stays intact and
    // this does not call itself.
    return PendingPreviewToModel(TOrvPendingFilePreview(APreview));
}

TStructuredPendingFilePreviewSource::TStructuredPendingFilePreviewSource(TOrvFileFormatId AFormatId,
                                                                         std::vector<std::string> AMetadata,
                                                                         std::string ATextExcerpt,
                                                                         std::string AWarning)
    : FFormatId(AFormatId), FMetadata(std::move(AMetadata)), FTextExcerpt(std::move(ATextExcerpt)),
      FWarning(std::move(AWarning))
{
}

TOrvPendingPreviewVariants TStructuredPendingFilePreviewSource::PreviewVariants(TOrvFileFormatId) const
{
    return {};
}

bool TStructuredPendingFilePreviewSource::BuildPreview(TOrvFileFormatId AFormatId, TOrvPendingPreviewVariantId,
                                                       TOrvPendingFilePreview& APreview) const
{
    // Cleared before the format test, so a refusal leaves no content from an earlier build. The
    // image fields stay empty on success too, and the variant is ignored because this source
    // offers none.
    APreview = TOrvPendingFilePreview();
    if (AFormatId != FFormatId)
        return false;
    APreview.FormatId = FFormatId;
    APreview.Metadata = FMetadata;
    APreview.TextExcerpt = LimitPendingPreviewText(FTextExcerpt);
    APreview.Warning = FWarning;
    return true;
}

} // namespace orvik
