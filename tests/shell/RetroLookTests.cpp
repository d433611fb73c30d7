#include "shell/RetroLook.h"

#include "platform/AppText.h"
#include "shell/FormTextKeys.h"

#include <gtest/gtest.h>

namespace orvik::retro_look_tests {
namespace {

TEST(RetroLook, OnlyTheGemStyleInAnyLetterCaseWithStylesEnabled)
{
    struct Case { bool Enabled; const char* Name; bool Retro; };
    const Case cases[] = {
        {true, "Atari ST GEM", true},  {true, "atari st gem", true}, {true, "ATARI st Gem", true},
        {false, "Atari ST GEM", false}, {true, "system", false},     {true, "Atari ST GEM ", false},
        {true, "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsRetroStyle(c.Enabled, c.Name), c.Retro) << c.Name << " " << c.Enabled;
}

TEST(RetroLook, LumaWeighsRedGreenAndBlueInTheirOwnBytes)
{
    struct Case { TColor Color; int Luma; };
    const Case cases[] = {
        {RGBToColor(255, 255, 255), 255}, {0, 0}, {RetroBarColor, 0xDD},
        {RGBToColor(255, 0, 0), 76}, {RGBToColor(0, 255, 0), 149}, {RGBToColor(0, 0, 255), 29},
        {RGBToColor(128, 128, 128), 128}, {RGBToColor(127, 127, 127), 127},
    };
    for (const Case& c : cases) EXPECT_EQ(ColorLuma(c.Color), c.Luma) << std::hex << c.Color;
}

TEST(RetroLook, CaptionBoxCentredBetweenTheButtonsWithStripesBesideIt)
{
    const TRetroCaptionLayout layout = LayoutRetroCaption({0, 0, 200, 22}, {}, {}, 40, 14);
    EXPECT_EQ(layout.InnerLeft, 4);
    EXPECT_EQ(layout.InnerRight, 196);
    EXPECT_EQ(layout.CaptionBox, (TDeviceRect{72, 3, 128, 19}));
    EXPECT_EQ(layout.TextRect, (TDeviceRect{76, 3, 124, 19}));
    std::vector<TPixelSpan> stripes;
    for (int y : {5, 9, 13, 17}) {
        stripes.push_back({y, 6, 68});
        stripes.push_back({y, 132, 190});
    }
    EXPECT_EQ(layout.Stripes, stripes);

    // Buttons on both sides narrow the space the caption is centred in.
    const TRetroCaptionLayout between = LayoutRetroCaption({10, 0, 210, 22}, {170, 2, 206, 20}, {14, 2, 40, 20}, 20, 14);
    EXPECT_EQ(between.InnerLeft, 44);
    EXPECT_EQ(between.InnerRight, 166);
    EXPECT_EQ(between.CaptionBox.Left, 87);
}

TEST(RetroLook, CaptionLayoutEdgeCases)
{
    // Buttons leaving under 8 pixels between them: the whole bar less 4 pixels each side.
    const TRetroCaptionLayout crowded = LayoutRetroCaption({0, 0, 100, 20}, {40, 0, 100, 20}, {0, 0, 40, 20}, 10, 12);
    EXPECT_EQ(crowded.InnerLeft, 4);
    EXPECT_EQ(crowded.InnerRight, 96);

    // A caption wider than the space: the box starts 8 in and ends 8 before the inner right edge;
    // the stripe on the left has room for 2 pixels, none on the right.
    const TRetroCaptionLayout wide = LayoutRetroCaption({0, 0, 100, 20}, {}, {}, 200, 12);
    EXPECT_EQ(wide.CaptionBox.Left, 12);
    EXPECT_EQ(wide.CaptionBox.Right, 88);
    EXPECT_EQ(wide.TextRect.Right, 84);
    ASSERT_FALSE(wide.Stripes.empty());
    for (const TPixelSpan& s : wide.Stripes) EXPECT_EQ(s, (TPixelSpan{s.Y, 6, 8}));

    // A caption taller than the bar keeps 2 pixels at the top and bottom.
    const TRetroCaptionLayout tall = LayoutRetroCaption({0, 10, 100, 24}, {}, {}, 10, 30);
    EXPECT_EQ(tall.CaptionBox.Top, 12);
    EXPECT_EQ(tall.CaptionBox.Bottom, 22);

    const TRetroCaptionLayout empty = LayoutRetroCaption({5, 5, 5, 30}, {}, {}, 10, 10);
    EXPECT_TRUE(empty.CaptionBox.IsEmpty());
    EXPECT_TRUE(empty.Stripes.empty());
}

TEST(RetroLook, ComboArrowBoxAndTriangle)
{
    struct Case { int ScrollBarWidth; TDeviceRect Box; };
    const Case cases[] = {{16, {84, 0, 100, 21}}, {0, {83, 0, 100, 21}}, {-2, {83, 0, 100, 21}}};
    for (const Case& c : cases) EXPECT_EQ(RetroComboArrowBox(100, 21, c.ScrollBarWidth), c.Box) << c.ScrollBarWidth;

    // Centre (91, 10), two pixels lower: 5, 3 and 1 pixels wide from row 10 down.
    const std::vector<TPixelSpan> expected = {{12, 91, 92}, {11, 90, 93}, {10, 89, 94}};
    EXPECT_EQ(RetroComboArrowSpans({83, 0, 100, 21}), expected);
}

TEST(RetroLook, ListHeaderHeightScalesAndNeverFallsBelow16)
{
    struct Case { int Ppi; int Height; };
    const Case cases[] = {{96, 18}, {144, 27}, {120, 23}, {192, 36}, {72, 16}, {48, 16}};
    for (const Case& c : cases) EXPECT_EQ(GemListHeaderHeight(c.Ppi), c.Height) << c.Ppi;
}

TEST(FormTextKeys, UiKeysAndSharedColumnKeys)
{
    EXPECT_EQ(UiTextKey("tretropopupform_widok", "tlabel_3", "Caption"), "ui.tretropopupform_widok.tlabel_3.caption");
    EXPECT_EQ(UiItemTextKey("form_x", "modebox", 12), "ui.form_x.modebox.item_12");
    EXPECT_EQ(LocalizationSkipTag, -2147483000);

    struct Case { const char* Caption; std::string Key; };
    const Case cases[] = {
        {"Nazwa", "table.column.name"}, {"NAZWA", "table.column.name"}, {"plik", "table.column.file"},
        {"Zmiany rejestrow", "table.column.register_changes"}, {"Chro.", "table.column.protected"},
        {"ID", "table.column.id"}, {"Nr", "table.column.number"},
        // Outside the table (a blank counts): one key per caption in the table.column family.
        {"Kolor", HashedTextKey("table.column", "Kolor")}, {"Nazwa ", HashedTextKey("table.column", "Nazwa ")},
    };
    for (const Case& c : cases) EXPECT_EQ(ColumnCaptionKey(c.Caption), c.Key) << c.Caption;
    EXPECT_TRUE(ColumnCaptionKey("Kolor").starts_with("table.column."));
}

} // namespace
} // namespace orvik::retro_look_tests
