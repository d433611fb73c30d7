#include "filedialog/OrvExportPendingPreviews.h"

#include "model/AtariPalette.h"
#include "model/PixelImage.h"
#include "model/ThrowsMessage.h"

#include <gtest/gtest.h>

#include <sstream>

namespace orvik::orv_export_pending_previews_tests {
namespace {

using enum TOrvFileFormatId;
using enum TOrvPendingPreviewVariantId;

// A 320 x 192 hires picture with one set pixel at (0, 0).
TAtariExportPayload HiresPayload(bool AHasPmg)
{
    TPixelImage image(320, 192);
    image.SetPixel(0, 0, 1);
    return BuildAtariExportPayload(1, "Ekran", &image, TAtariGraphicsMode::agmMonoHires, DefaultColorRegisters(), false,
                                   {.HasPmg = AHasPmg});
}

TAtariPalette ColourPalette()
{
    TAtariPalette palette;
    std::string act(768, '\0');
    for (std::size_t i = 0; i < act.size(); ++i)
        act[i] = static_cast<char>(i * 7 + 3);
    std::istringstream stream(act);
    palette.LoadFromActStream(stream, "test");
    return palette;
}

TEST(OrvBinaryPendingPreview, PredictsTheWrittenPicture)
{
    const TAtariPalette palette = ColourPalette();
    const TAtariExportPayload payload = HiresPayload(true);
    TAtariBinaryExportOptions options = DefaultAtariBinaryExportOptions(TAtariBinaryExportFormat::abfGr8);
    FitAtariBinaryExportOptions(options, payload);
    TAtariBinaryPendingFilePreviewSource source(payload, options, &palette);
    EXPECT_TRUE(source.PreviewVariants(offGr8).empty());

    TOrvPendingFilePreview preview;
    for (const TOrvFileFormatId format : {offAtariBinary, offGr8, offAtrView}) {
        ASSERT_TRUE(source.BuildPreview(format, oppvDefault, preview));
        EXPECT_EQ(preview.FormatId, format);
    }
    EXPECT_EQ(preview.ImageWidth, 320);
    EXPECT_EQ(preview.ImageHeight, 192);
    ASSERT_EQ(preview.ImagePixels.size(), 320u * 192u * 3u);
    const auto colorOf = [&](std::uint8_t value) {
        return palette.Color(PixelAtariColor(TAtariGraphicsMode::agmMonoHires, DefaultColorRegisters(), value));
    };
    const auto pixelAt = [&](std::size_t x) {
        const std::size_t at = x * 3;
        return RGBToColor(preview.ImagePixels[at + 2], preview.ImagePixels[at + 1], preview.ImagePixels[at]);
    };
    EXPECT_EQ(pixelAt(0), colorOf(1));
    EXPECT_EQ(pixelAt(1), colorOf(0));
    ASSERT_EQ(preview.Metadata.size(), 4u);
    EXPECT_EQ(preview.Metadata[0], "Typ: " + AtariBinaryFormatInfo(TAtariBinaryExportFormat::abfGr8).DisplayName);
    EXPECT_EQ(preview.Metadata[1], "Raster wynikowy: 320 x 192 px");
    EXPECT_EQ(preview.Metadata[2], "Przewidywany rozmiar danych: 7680 B");
    EXPECT_EQ(preview.Metadata[3], "Obszar zrodlowy: bajt 0, linia 0, 40 x 192");
    // The two warnings of a raw hires export with players, one per line.
    EXPECT_EQ(preview.Warning, "Profil raw zapisuje wylacznie pamiec obrazu, bez bazowych rejestrow kolorow.\r\n"
                               "Format zapisuje playfield bez warstwy Player/Missile Graphics.");

    preview.Metadata = {"old"};
    EXPECT_FALSE(source.BuildPreview(offXex, oppvDefault, preview));
    EXPECT_EQ(preview.FormatId, offUnknown);
    EXPECT_TRUE(preview.Metadata.empty());
    EXPECT_TRUE(preview.ImagePixels.empty());
}

TEST(OrvBinaryPendingPreview, ExportErrorsAndAMissingPaletteRaise)
{
    const TAtariExportPayload payload = HiresPayload(false);
    const TAtariBinaryExportOptions options = DefaultAtariBinaryExportOptions(TAtariBinaryExportFormat::abfGr8);
    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>(
        [&] { TAtariBinaryPendingFilePreviewSource(payload, options, nullptr); }, "APalette"));

    // A hires picture cannot go out as Graphics 9.
    const TAtariPalette palette;
    TAtariBinaryPendingFilePreviewSource source(payload,
                                                DefaultAtariBinaryExportOptions(TAtariBinaryExportFormat::abfGr9),
                                                &palette);
    TOrvPendingFilePreview preview;
    EXPECT_THROW(source.BuildPreview(offGr9, oppvDefault, preview), EAtariBinaryExportError);
}

TEST(OrvSourcePendingPreview, NamesTheLanguageOfItsOptions)
{
    const TAtariExportPayload payload = HiresPayload(false);
    TAtariSourceExportOptions options = DefaultAtariSourceExportOptions(TAtariSourceLanguage::aslFastBasic);
    TAtariSourcePendingFilePreviewSource source(payload, "Moj Ekran", options);
    const TAtariSourceDocument document = BuildAtariSourceDocument(payload, "Moj Ekran", options.Contents);
    const std::string text = RenderAtariSourceText(document, options);

    for (const TOrvFileFormatId format : {offAssemblySource, offFastBasicSource, offMadPascalSource}) {
        TOrvPendingFilePreview preview;
        ASSERT_TRUE(source.BuildPreview(format, oppvDefault, preview));
        EXPECT_EQ(preview.FormatId, format);
        // 7,680 bytes of picture make a text longer than the excerpt keeps.
        EXPECT_EQ(preview.TextExcerpt, LimitPendingPreviewText(text));
        EXPECT_TRUE(preview.TextExcerpt.ends_with("[Podglad zostal skrocony]"));
        EXPECT_EQ(preview.ImageWidth, 0);
        EXPECT_EQ(preview.Warning, "");
        EXPECT_EQ(preview.Metadata,
                  (std::vector<std::string>{
                      "Jezyk: FastBasic", "Identyfikator bazowy: " + document.BaseIdentifier,
                      "Sekcje danych: " + std::to_string(document.Sections.size()),
                      "Stale: " + std::to_string(document.Constants.size()),
                      "Rozmiar kodu zrodlowego: " + std::to_string(text.size()) + " znakow"}));
    }
    TOrvPendingFilePreview preview;
    EXPECT_FALSE(source.BuildPreview(offXex, oppvDefault, preview));
    EXPECT_FALSE(source.BuildPreview(offDliAssembly, oppvDefault, preview));

    const std::pair<TAtariSourceLanguage, const char*> languages[] = {
        {TAtariSourceLanguage::aslMads, "Jezyk: MADS"}, {TAtariSourceLanguage::aslMadPascal, "Jezyk: MAD Pascal"}};
    for (const auto& [language, line] : languages) {
        TAtariSourcePendingFilePreviewSource other(payload, "x", DefaultAtariSourceExportOptions(language));
        ASSERT_TRUE(other.BuildPreview(offFastBasicSource, oppvDefault, preview));
        EXPECT_EQ(preview.Metadata.front(), line);
    }
}

} // namespace
} // namespace orvik::orv_export_pending_previews_tests
