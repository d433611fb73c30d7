/*
 * Covers the preview model and the helpers that fill it. A model holds pages, and its own image
 * properties act on page 0, which comes into being on the first write. The tests follow that rule
 * through copying, cloning and bitmap conversion, then check size fitting, the choice of a palette
 * beside the picture, and mode names taken from the text lookup. That lookup is global, so the
 * test that installs one also removes it.
 */
#include "filedialog/OrvFilePreview.h"

#include "model/AtariPalette.h"
#include "model/ThrowsMessage.h"
#include "platform/AppText.h"
#include "platform/TestFolder.h"

#include <gtest/gtest.h>

namespace orvik::orv_file_preview_tests {
namespace {

using enum TOrvFilePreviewState;

// Reading image properties of an empty model gives zeros and empty values without creating a page,
// so looking at a model does not change its page count.
TEST(OrvFilePreviewModel, PrimaryPageIsMadeOnlyByWriting)
{
    TOrvFilePreviewModel model;
    EXPECT_EQ(model.State(), ofpsEmpty);
    EXPECT_EQ(model.ImageWidth(), 0);
    EXPECT_EQ(model.ImageHeight(), 0);
    EXPECT_TRUE(model.ImagePixels().empty());
    EXPECT_EQ(model.ImageFileName(), "");
    EXPECT_EQ(model.PageCount(), 0);

    // The first write creates page 0, untitled. The height and title set afterwards go to that
    // same page, so the count stays at 1.
    model.SetImageWidth(7);
    ASSERT_EQ(model.PageCount(), 1);
    EXPECT_EQ(model.GetPage(0)->Title(), "");
    EXPECT_EQ(model.GetPage(0)->ImageWidth(), 7);
    model.SetImageHeight(2);
    model.SetPrimaryPageTitle("Ekran");
    EXPECT_EQ(model.PageCount(), 1);
    EXPECT_EQ(model.GetPage(0)->Title(), "Ekran");

    TOrvFilePreviewPage* second = model.AddPage("Charset 1");
    EXPECT_EQ(model.PageCount(), 2);
    EXPECT_EQ(model.GetPage(1), second);
    EXPECT_EQ(second->Title(), "Charset 1");
    EXPECT_EQ(second->ImageWidth(), 0);

    // With two pages the valid indexes are 0 and 1, so these are the nearest values outside on
    // either side. The message must contain the index that was asked for.
    for (const int index : {-1, 2})
        EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>(
            [&] { model.GetPage(index); }, "Indeks strony podgladu poza zakresem: " + std::to_string(index) + "."));
}

TEST(OrvFilePreviewModel, MetadataAndWarnings)
{
    TOrvFilePreviewModel model;
    model.AddMetadata("   ");
    model.AddMetadata("");
    model.AddMetadata("\t\r\n");
    model.AddMetadata("  Tryb: GR8  ");
    model.AddMetadata("Rozmiar: 10 B");
    // Blank lines are dropped, but a line with text keeps its surrounding spaces: trimming decides
    // only whether to keep it.
    EXPECT_EQ(model.Metadata(), (std::vector<std::string>{"  Tryb: GR8  ", "Rozmiar: 10 B"}));

    AppendPreviewWarning(model, "  ");
    EXPECT_EQ(model.Warning(), "");
    AppendPreviewWarning(model, "Pierwszy.");
    AppendPreviewWarning(model, "Drugi.");
    // The break goes between two warnings only. The blank one left nothing behind, so the text
    // does not start with an empty line.
    EXPECT_EQ(model.Warning(), "Pierwszy.\r\nDrugi.");
}

TEST(OrvFilePreviewModel, CloneCopiesEverythingDeeply)
{
    TOrvFilePreviewModel model;
    model.SetFormatId(TOrvFileFormatId::offCharacterSet);
    model.SetState(ofpsReady);
    model.AddMetadata("Charsety: 2");
    model.SetTextExcerpt("tekst");
    model.SetTruncated(true);
    model.SetWarning("uwaga");
    model.SetImageWidth(1);
    model.SetImageHeight(1);
    model.SetImagePixels({1, 2, 3});
    TOrvFilePreviewPage* page = model.AddPage("Druga");
    page->SetImageWidth(1);
    page->SetImageHeight(1);
    page->SetImagePixels({4, 5, 6});
    page->SetImageFileName("/tmp/x.png");

    const std::unique_ptr<TOrvFilePreviewModel> clone = model.Clone();
    EXPECT_EQ(clone->FormatId(), TOrvFileFormatId::offCharacterSet);
    EXPECT_EQ(clone->State(), ofpsReady);
    EXPECT_EQ(clone->Metadata(), model.Metadata());
    EXPECT_EQ(clone->TextExcerpt(), "tekst");
    EXPECT_TRUE(clone->Truncated());
    EXPECT_EQ(clone->Warning(), "uwaga");
    ASSERT_EQ(clone->PageCount(), 2);
    EXPECT_EQ(clone->GetPage(1)->Title(), "Druga");
    EXPECT_EQ(clone->GetPage(1)->ImageFileName(), "/tmp/x.png");
    // Equal contents are not enough: a clone holding the same page object would pass the
    // comparisons above, so identity is checked too, and the writes below confirm that the pixels
    // are separate.
    EXPECT_NE(clone->GetPage(1), page);

    clone->GetPage(1)->SetImagePixels({9, 9, 9});
    clone->SetImagePixels({8, 8, 8});
    EXPECT_EQ(page->ImagePixels(), (TPreviewPixels{4, 5, 6}));
    EXPECT_EQ(model.ImagePixels(), (TPreviewPixels{1, 2, 3}));
}

TEST(OrvFilePreviewModel, BitmapsBecomeBlueGreenRedRows)
{
    TRgbImage bitmap(2, 2);
    bitmap.Row(0)[0] = ColorToRgbPixel(RGBToColor(0x11, 0x22, 0x33));
    bitmap.Row(0)[1] = ColorToRgbPixel(RGBToColor(0xFF, 0x00, 0x80));
    bitmap.Row(1)[0] = ColorToRgbPixel(RGBToColor(0x01, 0x02, 0x03));
    bitmap.Row(1)[1] = ColorToRgbPixel(RGBToColor(0xA0, 0xB0, 0xC0));
    // Rows run from the top with no padding: two pixels give six bytes, and the second row starts
    // at index 6. The first pixel, 0x11, 0x22, 0x33 in red, green, blue, is stored as 0x33, 0x22,
    // 0x11.
    const TPreviewPixels expected{0x33, 0x22, 0x11, 0x80, 0x00, 0xFF, 0x03, 0x02, 0x01, 0xC0, 0xB0, 0xA0};

    TOrvFilePreviewModel model;
    CopyBitmapToModel(bitmap, model);
    EXPECT_EQ(model.ImageWidth(), 2);
    EXPECT_EQ(model.ImageHeight(), 2);
    EXPECT_EQ(model.ImagePixels(), expected);

    TOrvFilePreviewPage* page = model.AddPage("P");
    CopyBitmapToPage(bitmap, page);
    EXPECT_EQ(page->ImagePixels(), expected);
    // A null page is accepted and the call does nothing; coming back without a crash is the whole
    // check.
    CopyBitmapToPage(bitmap, nullptr);

    // A picture without area changes nothing, not even the page count.
    TOrvFilePreviewModel empty;
    CopyBitmapToModel(TRgbImage(0, 5), empty);
    EXPECT_EQ(empty.PageCount(), 0);
    CopyBitmapToPage(TRgbImage(3, 0), page);
    EXPECT_EQ(page->ImageWidth(), 2);
}

TEST(OrvFilePreviewModel, FitPreviewSizeNeverEnlarges)
{
    struct Case {
        std::int64_t Width, Height;
        std::int32_t ExpectedWidth, ExpectedHeight;
    };
    // The limits are 1024 by 768 and one scale serves both sides. 320 by 1536 is halved to 160 by
    // 768. For 5000 by 1 the scale is 0.2048, which would round the height to 0, so it is held at
    // 1. A side of zero or less gives 1 by 1, and the billions show that sizes beyond 32 bits
    // survive the arithmetic.
    const Case cases[] = {
        {2048, 100, 1024, 50},
        {100, 50, 100, 50},
        {0, 50, 1, 1},
        {50, -3, 1, 1},
        {5000, 1, 1024, 1},
        {1024, 768, 1024, 768},
        {320, 1536, 160, 768},
        {4000000000LL, 3000000000LL, 1024, 768},
        // Scale 0.5: 2.5 rounds half to even.
        {2048, 5, 1024, 2},
    };
    for (const Case& c : cases) {
        std::int32_t width = -1, height = -1;
        FitPreviewSize(c.Width, c.Height, width, height);
        EXPECT_EQ(width, c.ExpectedWidth) << c.Width << "x" << c.Height;
        EXPECT_EQ(height, c.ExpectedHeight) << c.Width << "x" << c.Height;
    }
}

TEST(OrvFilePreviewModel, PaletteBesideTheFileWins)
{
    test::TTestFolder folder;
    // 256 colours of three bytes each. Only colour 0x0F is set, at offset 45, in the order red,
    // green, blue.
    std::string act(768, '\0');
    act[3 * 0x0F + 0] = '\x12';
    act[3 * 0x0F + 1] = '\x34';
    act[3 * 0x0F + 2] = '\x56';
    folder.Write("picture.act", act);
    const auto picture = folder.Write("picture.gr8", std::string(7680, '\0'));

    TAtariPalette palette;
    LoadPreviewPalette(picture.string(), palette);
    EXPECT_EQ(palette.Color(0x0F), RGBToColor(0x12, 0x34, 0x56));
    EXPECT_EQ(palette.DisplayName(), "picture");

    // Old file sets come in upper case.
    act[3 * 0x0F + 0] = '\x65';
    folder.Write("TITLE.ACT", act);
    TAtariPalette upper;
    LoadPreviewPalette(folder.Write("TITLE.GR8", std::string(7680, '\0')).string(), upper);
    EXPECT_EQ(upper.Color(0x0F), RGBToColor(0x65, 0x34, 0x56));
}

TEST(OrvFilePreviewModel, ModeNamesComeFromTheTextCatalogue)
{
    const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(TAtariGraphicsMode::agmMonoHires);
    // With no lookup installed, the mode's built-in display name is used, which sets the baseline
    // for the replaced name below.
    EXPECT_EQ(PreviewGraphicsModeName(TAtariGraphicsMode::agmMonoHires), info.DisplayName);
    SetAppTextLookup([](std::string_view key, std::string_view defaultText) {
        return key == "graphics_mode." + GetAtariGraphicsModeInfo(TAtariGraphicsMode::agmMonoHires).Key
                   ? std::string("Hires mono")
                   : std::string(defaultText);
    });
    EXPECT_EQ(PreviewGraphicsModeName(TAtariGraphicsMode::agmMonoHires), "Hires mono");
    // The lookup stays in force for the whole process, so leaving it would change texts in tests
    // that run later.
    SetAppTextLookup({});
}

} // namespace
} // namespace orvik::orv_file_preview_tests
