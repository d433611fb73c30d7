/*
 * Runs the Atari data and PC image preview providers on small files written to a temporary folder
 * and checks the model that comes back. A request carries the path, the format and, where a test
 * gives it, the listed size; RunPreview hands it to a provider. The tests cover what a provider
 * shows for good data and how it reports data it can't or won't read: an error state with a
 * warning.
 */
#include "filedialog/ExchangePreviewSupport.h"

#include "exchange/AtariBinaryImport.h"
#include "exchange/PngPictureExport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orvik::orv_picture_previews_tests {
namespace {

using enum TOrvFileFormatId;
using enum TOrvFilePreviewState;

// Builds the string from iterators, so zero bytes inside a PNG don't end it early.
std::string AsText(const std::vector<std::uint8_t>& ABytes) { return std::string(ABytes.begin(), ABytes.end()); }

// The default fill is opaque, so it shows up as plain 0x336699 whatever lies behind the picture.
std::string PngOf(std::int32_t AWidth, std::int32_t AHeight, TRgbPixel AFill = 0xFF336699)
{
    return AsText(EncodePngPicture(TRgbImage(AWidth, AHeight, AFill)));
}

TEST(AtariPicturePreview, ShowsTheMostProbableInterpretationAndCountsTheOthers)
{
    // A Graphics 8 dump of 40 x 192 bytes also fits 32 and 48 bytes per line.
    std::string raster;
    // Values run from 0x90 to 0xEF and shift by 7 from line to line, so neighbouring lines differ.
    for (int line = 0; line < 192; ++line)
        for (int column = 0; column < 40; ++column) raster += static_cast<char>(0x90 + (line * 7 + column) % 0x60);
    test::TTestFolder folder;
    const auto file = folder.Write("picture.gr8", raster);
    const auto model = test::RunPreview<TAtariBinaryPreviewProvider>(test::PreviewRequest(file, offAtariBinary, 7680));

    ASSERT_EQ(model->State(), ofpsReady) << model->Warning();
    EXPECT_EQ(model->Metadata(),
              (std::vector<std::string>{"Format: " + AtariImportFormatName(TAtariBinaryImportFormat::aifGr8),
                                        "Tryb: " + PreviewGraphicsModeName(TAtariGraphicsMode::agmMonoHires),
                                        "Wymiary: 320 x 192", "Bajty na wiersz: 40 B"}));
    // The three are 40 x 192, 32 x 240 and 48 x 160, each 7680 bytes. The one shown has 40 * 8 =
    // 320 pixels to a line.
    EXPECT_EQ(model->Warning(), "Pokazano najbardziej prawdopodobna z 3 interpretacji. Dokladny wariant wybierzesz "
                                "podczas importu.");
    EXPECT_EQ(model->ImageWidth(), 320);
    EXPECT_EQ(model->ImageHeight(), 192);
}

TEST(AtariPicturePreview, DataThatFitsNoFormatIsAnError)
{
    // 1003 bytes can't be split into whole lines of 32, 40 or 48 bytes.
    test::TTestFolder folder;
    const auto model = test::RunPreview<TAtariBinaryPreviewProvider>(
        test::PreviewRequest(folder.Write("odd.gr8", std::string(1003, '\0')), offGr8));
    EXPECT_EQ(model->State(), ofpsError);
    EXPECT_EQ(model->Warning(), "Nie znaleziono prawidlowej interpretacji danych Atari.");
}

TEST(PicturePreviews, FilesAboveSixtyFourMegabytesAreRefusedByTheListedSize)
{
    test::TTestFolder folder;
    const auto file = folder.Write("any.png", PngOf(2, 2));
    // One byte more than 64 * 1024 * 1024. The file itself is a tiny valid PNG, so the refusal can
    // only come from the size in the request.
    auto request = test::PreviewRequest(file, offPng, 67108865);
    EXPECT_EQ(test::RunPreview<TPcImagePreviewProvider>(request)->Warning(),
              "Plik obrazu jest za duzy do bezpiecznego podgladu.");
    request.FormatId = offMic;
    EXPECT_EQ(test::RunPreview<TAtariBinaryPreviewProvider>(request)->Warning(),
              "Plik danych Atari jest za duzy do bezpiecznego podgladu.");
    // Exactly the limit, which is still accepted.
    request.FileSize = 67108864;
    request.FormatId = offPng;
    EXPECT_EQ(test::RunPreview<TPcImagePreviewProvider>(request)->State(), ofpsReady);
}

TEST(PcImagePreview, LargePicturesAreFittedAndNameTheirOwnSize)
{
    struct TCase {
        std::int32_t Width, Height;
        std::int32_t ShownWidth, ShownHeight;
        std::vector<std::string> Metadata;
    };
    // Pictures are shrunk into 1024 x 768 with their proportions kept: 3000 x 10 becomes 1024 wide
    // and 10 * 1024 / 3000 = 3.4, so 3, high. A picture that already fits is neither enlarged nor
    // given a size line.
    for (const TCase& c : std::vector<TCase>{{2048, 2048, 768, 768, {"Wymiary: 2048 x 2048 px"}},
                                             {100, 100, 100, 100, {}},
                                             {3000, 10, 1024, 3, {"Wymiary: 3000 x 10 px"}}}) {
        SCOPED_TRACE(c.Width);
        test::TTestFolder folder;
        const auto model = test::RunPreview<TPcImagePreviewProvider>(
            test::PreviewRequest(folder.Write("p.png", PngOf(c.Width, c.Height)), offPcImage));
        ASSERT_EQ(model->State(), ofpsReady) << model->Warning();
        EXPECT_EQ(model->ImageWidth(), c.ShownWidth);
        EXPECT_EQ(model->ImageHeight(), c.ShownHeight);
        EXPECT_EQ(model->Metadata(), c.Metadata);
        // The far corner, which stays unpainted if the scaling stops a row or a column short.
        EXPECT_EQ(test::PreviewPixel(*model, c.ShownWidth - 1, c.ShownHeight - 1), 0x336699u);
    }
}

TEST(PcImagePreview, TransparencyShowsWhiteAndPixelsAreNotBlended)
{
    TRgbImage picture(3, 1);
    // Alpha is the top byte: clear red, opaque blue and black at 128 of 255. Over white the last
    // gives 255 - 128 = 127, or 0x7F.
    picture.Pixels = {0x00FF0000, 0xFF0000FF, 0x80000000};
    test::TTestFolder folder;
    // Named by its content: the dialog may call a PNG under another name a PNG.
    const auto model = test::RunPreview<TPcImagePreviewProvider>(
        test::PreviewRequest(folder.Write("alpha.dat", AsText(EncodePngPictureWithAlpha(picture))), offPng));
    ASSERT_EQ(model->State(), ofpsReady) << model->Warning();
    EXPECT_EQ(test::PreviewPixel(*model, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(test::PreviewPixel(*model, 1, 0), 0x0000FFu);
    EXPECT_EQ(test::PreviewPixel(*model, 2, 0), 0x7F7F7Fu) << "half-transparent black over white";
}

// The BMP is 26 bytes long: a 14-byte file header and a 12-byte core header with width 0, height
// 1, one plane and 24 bits. The pixel offset of 26 is the end of the file, so there is no pixel
// data at all.
TEST(PcImagePreview, PicturesWithoutAreaAndBrokenFilesAreErrors)
{
    // A BMP core header that says 0 x 1 pixels.
    const test::TByteBuilder emptyBmp =
        test::TByteBuilder().Bytes({'B', 'M'}).Fill(8, 0).Bytes({26, 0, 0, 0, 12, 0, 0, 0}).Word(0).Word(1).Word(1).Word(24);
    test::TTestFolder folder;
    auto model = test::RunPreview<TPcImagePreviewProvider>(
        test::PreviewRequest(folder.Write("empty.bmp", emptyBmp.Data), offPcImage));
    EXPECT_EQ(model->State(), ofpsError);
    EXPECT_EQ(model->Warning(), "The image does not have valid dimensions.");

    // The signature and the header chunk take 8 + 25 = 33 bytes, so the cut at 40 leaves a valid
    // picture size and breaks off in the next chunk.
    model = test::RunPreview<TPcImagePreviewProvider>(
        test::PreviewRequest(folder.Write("broken.png", PngOf(4, 4).substr(0, 40)), offPng));
    EXPECT_EQ(model->State(), ofpsError);
    // The wording isn't fixed here, only that the user is told something.
    EXPECT_FALSE(model->Warning().empty());
    EXPECT_EQ(model->PageCount(), 0);
}

} // namespace
} // namespace orvik::orv_picture_previews_tests
