/*
 * Follows a pending preview from source to dialog model: a source fills a TOrvPendingFilePreview
 * for one format, text is cut to a character limit on the way, and PendingPreviewToModel turns the
 * result into a ready model. The limit is tested alone first and again through the structured
 * source. Each test builds its own data, so their order doesn't matter.
 */
#include "filedialog/OrvPendingFilePreview.h"

#include <gtest/gtest.h>

namespace orvik::orv_pending_file_preview_tests {
namespace {

using enum TOrvFileFormatId;
using enum TOrvPendingPreviewVariantId;

// Comes on top of the 12000 characters, so a shortened text ends up longer than the limit itself.
const std::string TruncationNote = "\r\n[Podglad zostal skrocony]";

TEST(OrvPendingFilePreview, TextsAreLimitedTo12000Characters)
{
    struct Case {
        std::string Text;
        std::string Expected;
    };
    const std::string polish = "\xc4\x85"; // one character, two bytes
    std::string polish12000;
    for (int i = 0; i < 12000; ++i)
        polish12000 += polish;
    // The limit counts characters, not bytes: 12000 two-byte letters are 24000 bytes and pass
    // unchanged. In the last case the cut falls after byte 12001, because the 12000th character
    // must stay whole.
    const Case cases[] = {
        {"", ""},
        {std::string(12000, 'a'), std::string(12000, 'a')},
        {std::string(12001, 'a'), std::string(12000, 'a') + TruncationNote},
        {std::string(20000, 'a'), std::string(12000, 'a') + TruncationNote},
        {polish12000, polish12000},
        {polish12000 + "b", polish12000 + TruncationNote},
        {std::string(11999, 'a') + polish + polish, std::string(11999, 'a') + polish + TruncationNote},
    };
    for (const Case& c : cases) {
        // The byte size differs in each case, so it is enough to name the one that failed.
        EXPECT_EQ(LimitPendingPreviewText(c.Text), c.Expected) << c.Text.size();
    }
    EXPECT_EQ(PreviewTextLength(polish12000), 12000);
    EXPECT_EQ(PreviewTextLength("abc"), 3);
}

TEST(OrvPendingFilePreview, StructuredSourceAnswersForItsFormatOnly)
{
    const std::vector<std::string> lines{"Pedzle: 3", "Wzory: 2"};
    TStructuredPendingFilePreviewSource source(offBrushLibrary, lines, std::string(12001, 'x'), "Uwaga.");

    for (const TOrvFileFormatId format : {offBrushLibrary, offProject, offUnknown})
        EXPECT_TRUE(source.PreviewVariants(format).empty());

    TOrvPendingFilePreview preview;
    // Leftovers from an earlier preview. A refused format must still clear them, or the caller
    // could show old data.
    preview.ImageWidth = 5;
    preview.Metadata = {"old"};
    EXPECT_FALSE(source.BuildPreview(offProject, oppvDefault, preview));
    EXPECT_EQ(preview.FormatId, offUnknown);
    EXPECT_EQ(preview.ImageWidth, 0);
    EXPECT_TRUE(preview.Metadata.empty());

    // The variant makes no difference to this source; only the format decides.
    for (const TOrvPendingPreviewVariantId variant : {oppvDefault, oppvPngPlayfield, oppvTileSetScreenByte}) {
        // Set again on each pass, since success has to drop an old picture size too.
        preview.ImageWidth = 5;
        ASSERT_TRUE(source.BuildPreview(offBrushLibrary, variant, preview));
        EXPECT_EQ(preview.FormatId, offBrushLibrary);
        EXPECT_EQ(preview.Metadata, lines);
        EXPECT_EQ(preview.TextExcerpt, std::string(12000, 'x') + TruncationNote);
        EXPECT_EQ(preview.Warning, "Uwaga.");
        EXPECT_EQ(preview.ImageWidth, 0);
        EXPECT_TRUE(preview.ImagePixels.empty());
    }
}

TEST(OrvPendingFilePreview, AcceptedPreviewBecomesAReadyModel)
{
    TOrvPendingFilePreview preview;
    preview.FormatId = offPng;
    preview.ImageWidth = 1;
    preview.ImageHeight = 1;
    // One pixel takes three values.
    preview.ImagePixels = {3, 2, 1};
    preview.Metadata = {"Zakres: Tylko playfield"};
    preview.TextExcerpt = "tekst";
    preview.Warning = "PNG zapisuje tylko raster playfieldu.";
    const auto model = PendingPreviewToModel(preview);
    EXPECT_EQ(model->State(), TOrvFilePreviewState::ofpsReady);
    EXPECT_EQ(model->FormatId(), offPng);
    EXPECT_EQ(model->PageCount(), 1);
    EXPECT_EQ(model->ImagePixels(), (TPreviewPixels{3, 2, 1}));
    EXPECT_EQ(model->Metadata(), preview.Metadata);
    EXPECT_EQ(model->TextExcerpt(), "tekst");
    EXPECT_EQ(model->Warning(), preview.Warning);
    EXPECT_FALSE(model->Truncated());

    // A preview without a picture gets no page.
    TOrvPendingFilePreview text;
    text.FormatId = offDliAssembly;
    text.TextExcerpt = "; DLI";
    EXPECT_EQ(PendingPreviewToModel(text)->PageCount(), 0);
}

} // namespace
} // namespace orvik::orv_pending_file_preview_tests
