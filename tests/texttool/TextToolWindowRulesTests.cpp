/*
 * Checks the rules behind the text tool's window as plain functions and lists, with no window
 * created. The scale tests convert between permille, combo text and up-down position; the layer
 * tests edit a vector in place and follow the returned index as the next selection, with -1 for
 * none. Further tests cover colour lists, pattern swatches and choices, the profile list, the save
 * preview and the placing of icons. Profiles and layers are the same types that the profile file
 * stores.
 */
#include "texttool/TextToolWindowRules.h"

#include <gtest/gtest.h>

namespace orvik::text_tool_window_rules_tests {
namespace {

using enum TTextEffectLayerKind;

TEST(TextToolScale, ReadsEitherSeparatorAndKeepsTheScaleForOtherTexts)
{
    // Results are in permille and limited to 100..4000: "9x" would be 9000 and gives 4000, "0.05"
    // would be 50 and gives 100. The second argument is the current scale, returned when the text
    // is no finite number. 1700 occurs nowhere else in the table, so a fallback cannot pass for a
    // parsed value.
    const struct {
        const char* Text;
        std::int32_t Expected;
    } cases[] = {
        {"2,5x", 2500}, {"2.5", 2500},  {" 2.5X ", 2500}, {"1.25", 1250}, {"3", 3000},  {"9x", 4000},
        {"0.05", 100},  {"-2", 100},    {"abc", 1700},    {"", 1700},     {"x", 1700},  {"1.2.3", 1700},
        {"inf", 1700},  {"nan", 1700},  {"2,5 x", 2500},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadTextScale(c.Text, 1700), c.Expected) << c.Text;
}

TEST(TextToolScale, FormatsTheComboTextAndTheUpDownPosition)
{
    // Equal scales share one figure; unequal ones are written as X, a slash and Y. The text rounds
    // a half up, so 1250 reads 1.3x, although the same scale gives up-down position 12 below.
    EXPECT_EQ(FormatTextScale(2500, 2500), "2.5x");
    EXPECT_EQ(FormatTextScale(1000, 1000), "1.0x");
    EXPECT_EQ(FormatTextScale(1250, 1500), "1.3x / 1.5x");
    EXPECT_EQ(FormatTextScale(4000, 100), "4.0x / 0.1x");
    // The up-down counts tenths (1..40); halves go to the even tenth.
    const std::pair<std::int32_t, int> positions[] = {{1250, 12}, {1350, 14}, {100, 1}, {40, 1}, {4000, 40}, {9000, 40}};
    // 1250 is 12.5 tenths and goes to 12, 1350 is 13.5 and goes to 14. 40 would round to 0 and is
    // raised to 1; 9000 is cut to 40.
    for (const auto& [permille, position] : positions) EXPECT_EQ(TextScaleUpDownPosition(permille), position) << permille;
    EXPECT_EQ(TextScaleUpDownText(25), "2.5x");
    // The up-down's text must be readable by the combo's parser. A failure would show as the
    // fallback of 1000.
    EXPECT_EQ(ReadTextScale(TextScaleUpDownText(7), 1000), 700);
}

// Reduces the layers to their kinds, so that one comparison checks both the count and the order.
std::vector<TTextEffectLayerKind> KindsOf(const std::vector<TTextEffectLayer>& ALayers)
{
    std::vector<TTextEffectLayerKind> kinds;
    for (const auto& layer : ALayers) kinds.push_back(layer.Kind);
    return kinds;
}

TEST(TextToolEffectLayers, AddInsertsAfterTheSelectionAndRefusesASeventeenth)
{
    std::vector<TTextEffectLayer> layers;
    // The returned index is that of the new layer: the shadow lands at 0, and the outline added
    // after it at 1.
    EXPECT_EQ(AddEffectLayer(layers, -1, telkShadow), 0);
    EXPECT_EQ(AddEffectLayer(layers, 0, telkOutline), 1);
    // Without a selection the new layer goes first.
    EXPECT_EQ(AddEffectLayer(layers, -1, telkOutline), 0);
    EXPECT_EQ(KindsOf(layers), (std::vector{telkOutline, telkShadow, telkOutline}));
    // An added layer is switched on at once, unlike the layers of the default options, which start
    // disabled.
    for (const auto& layer : layers) EXPECT_TRUE(layer.Enabled);
    EXPECT_EQ(layers[0].Thickness, 1);

    while (layers.size() < 16u) AddEffectLayer(layers, 0, telkShadow);
    // The limit holds twice: the button is greyed out, and the function itself refuses with -1 and
    // leaves the list alone.
    EXPECT_FALSE(EffectLayerButtons(16, 3).Add);
    EXPECT_EQ(AddEffectLayer(layers, 3, telkShadow), -1);
    EXPECT_EQ(layers.size(), 16u);
}

TEST(TextToolEffectLayers, DeleteAndMoveKeepASensibleSelection)
{
    // Starts as shadow, outline, shadow, so that moving the middle layer changes the order
    // visibly.
    std::vector<TTextEffectLayer> layers(3, TTextEffectLayer::DefaultForKind(telkShadow));
    layers[1].Kind = telkOutline;
    EXPECT_EQ(MoveEffectLayer(layers, 1, -1), 0);
    EXPECT_EQ(KindsOf(layers), (std::vector{telkOutline, telkShadow, telkShadow}));
    // At either end the index comes back unchanged, so the selection stays where it is.
    EXPECT_EQ(MoveEffectLayer(layers, 0, -1), 0) << "the first cannot go up";
    EXPECT_EQ(MoveEffectLayer(layers, 2, 1), 2) << "the last cannot go down";
    EXPECT_EQ(DeleteEffectLayer(layers, 2), 1) << "deleting the last selects the new last";
    // The layer that followed moves into the freed place and becomes the selection, so the index
    // stays 0.
    EXPECT_EQ(DeleteEffectLayer(layers, 0), 0);
    // One layer is left, so 5 is out of range and nothing is deleted. The -1 after the next call
    // means something else: that deletion succeeded and left nothing to select.
    EXPECT_EQ(DeleteEffectLayer(layers, 5), -1);
    EXPECT_EQ(DeleteEffectLayer(layers, 0), -1) << "the list is empty now";
    EXPECT_TRUE(layers.empty());
}

TEST(TextToolEffectLayers, ButtonStatesAndCaptions)
{
    // The flags stand for Add, Delete, Up and Down. Without a selection only Add is on; Up needs a
    // layer before the selected one and Down a layer after it.
    const struct {
        int Count, Selected;
        TEffectLayerButtonStates Expected;
    } cases[] = {
        {0, -1, {true, false, false, false}}, {3, -1, {true, false, false, false}},
        {3, 0, {true, true, false, true}},    {3, 2, {true, true, true, false}},
        {1, 0, {true, true, false, false}},   {16, 1, {false, true, true, true}},
    };
    for (const auto& c : cases) {
        const TEffectLayerButtonStates s = EffectLayerButtons(c.Count, c.Selected);
        // Comparing all four as one vector reports every flag of a failing row together.
        EXPECT_EQ((std::vector{s.Add, s.Delete, s.Up, s.Down}),
                  (std::vector{c.Expected.Add, c.Expected.Delete, c.Expected.Up, c.Expected.Down}))
            << c.Count << " " << c.Selected;
    }
    std::vector<TTextEffectLayer> layers;
    for (auto kind : {telkShadow, telkOutline, telkShadow, telkOutline, telkOutline})
        layers.push_back(TTextEffectLayer::DefaultForKind(kind));
    // Each kind has its own count from 1, so the fourth layer is the second outline, not number 4.
    EXPECT_EQ(EffectLayerCaptions(layers), (std::vector<std::string>{"Cien 1", "Kontur 1", "Cien 2", "Kontur 2", "Kontur 3"}));
}

TEST(TextToolEffectColors, ListsIndicesUpToTheClampedMaximum)
{
    // The maximum is an index, not a count, so 3 lists four items. It is limited to 0..15, which
    // leaves at least "#0".
    EXPECT_EQ(EffectColorItems(3), (std::vector<std::string>{"#0", "#1", "#2", "#3"}));
    EXPECT_EQ(EffectColorItems(-4), std::vector<std::string>{"#0"});
    EXPECT_EQ(EffectColorItems(40).back(), "#15");
}

// Set cells of the first 4 x 2 cells of a swatch, row by row ('#' set, '.' clear, digits colours).
std::string SwatchRows(TBrushPatternKind AKind, const TBrushBitmap* ABitmap = nullptr)
{
    std::string rows;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 4; ++c) {
            const TPatternSwatchCell cell = PatternSwatchCell(AKind, ABitmap, c, r);
            // Kinds other than set and clear carry a colour, written as one digit; this works for
            // indices 0 to 9.
            rows += cell.Kind == TPatternSwatchCellKind::pscSet     ? '#'
                    : cell.Kind == TPatternSwatchCellKind::pscClear ? '.'
                                                                    : static_cast<char>('0' + cell.ColorIndex);
        }
        rows += r == 0 ? "|" : "";
    }
    return rows;
}

TEST(TextToolPatternChoices, SwatchCellsOfEveryKind)
{
    using enum TBrushPatternKind;
    EXPECT_EQ(SwatchRows(bpkSolid), "####|####");
    EXPECT_EQ(SwatchRows(bpkChecker50), "#.#.|.#.#");
    // Even columns of even rows are set, 2 of the 8 cells shown. The 75 percent pattern adds the
    // rest of the even rows and the even columns of the odd ones, 6 of 8.
    EXPECT_EQ(SwatchRows(bpkDither25), "#.#.|....");
    EXPECT_EQ(SwatchRows(bpkDither75), "####|#.#.");
    EXPECT_EQ(SwatchRows(bpkHorizontalStripes), "####|....");
    EXPECT_EQ(SwatchRows(bpkVerticalStripes), "#.#.|#.#.");

    // A 3 x 1 custom pattern anchored at x 1: set, colour 5, clear, repeated from the anchor.
    TBrushBitmap bitmap;
    bitmap.SetDimensions(3, 1, false);
    // 255 is a clear cell, 254 a set one, and a low value is a colour index. Column c shows
    // pattern cell (c + 1) mod 3 because of the anchor: column 0 shows the 254, column 1 the 5 and
    // column 2 the 255. The single row repeats downwards.
    bitmap.SetCell(0, 0, 255);
    bitmap.SetCell(1, 0, 254);
    bitmap.SetCell(2, 0, 5);
    bitmap.SetAnchorX(1);
    EXPECT_EQ(SwatchRows(bpkCustom, &bitmap), "#5.#|#5.#");
    EXPECT_EQ(SwatchRows(bpkCustom, nullptr), "....|....");
}

TEST(TextToolPatternChoices, BuiltInKindsThenTheBrushsCustomPatterns)
{
    EXPECT_EQ(PatternChoices(nullptr).size(), 6u);
    TBrushDefinition brush;
    // A new brush may already own custom patterns, so the expectations count from this number.
    const std::int32_t before = brush.CustomPatternCount();
    brush.AddCustomPattern("Cegly", nullptr);
    const auto choices = PatternChoices(&brush);
    // Six built-in kinds plus the added pattern make 7. A wrong size stops the test here, before
    // the list is indexed.
    ASSERT_EQ(choices.size(), 7u + static_cast<std::size_t>(before));
    EXPECT_EQ(choices[1].Kind, TBrushPatternKind::bpkChecker50);
    EXPECT_EQ(choices.back().Caption, "Cegly");
    EXPECT_EQ(choices.back().CustomIndex, before);
    EXPECT_EQ(FindPatternChoice(choices, TBrushPatternKind::bpkCustom, before), static_cast<int>(choices.size()) - 1);
    // The custom index matters only for bpkCustom, so the 7 is ignored and the built-in row is
    // found.
    EXPECT_EQ(FindPatternChoice(choices, TBrushPatternKind::bpkDither75, 7), 3);
    EXPECT_EQ(FindPatternChoice(choices, TBrushPatternKind::bpkCustom, before + 1), -1);
}

TTextToolEmbeddedCharset SomeCharset()
{
    TTextToolEmbeddedCharset charset;
    // 1024 bytes is the full size of a set; with fewer the charset would count as absent.
    charset.Data.assign(1024, 0x55);
    return charset;
}

TEST(TextToolProfiles, TheStandardProfileStaysAndNamesMatchLoosely)
{
    TTextPlacementOptions options;
    // Values that differ from the reset state of 0 and -1, so that the reset shows.
    options.CharsetScreenId = 4;
    options.CharsetIndex = 2;
    // The list starts with the standard profile at index 0, which Delete refuses to remove.
    TTextToolProfileList list("Standardowy", options);
    EXPECT_FALSE(list.CanDelete(0));
    EXPECT_FALSE(list.Delete(0));
    EXPECT_EQ(list.IndexOfName("  standardowy "), 0);

    list.Add(std::make_unique<TTextToolProfile>("Tytul", options));
    auto withSet = std::make_unique<TTextToolProfile>("Z charsetem", options);
    withSet->SetEmbeddedCharset(SomeCharset());
    list.Add(std::move(withSet));
    list.Add(std::make_unique<TTextToolProfile>("Stopka", options));
    EXPECT_EQ(list.IndexOfName("STOPKA"), 3);
    // The whole name has to match; the beginning of one is not enough.
    EXPECT_EQ(list.IndexOfName("Stop"), -1);

    // Profiles with their own charset leave the list, and the others lose their reference to a
    // charset of the project.
    list.ResetProjectContext();
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"Standardowy", "Tytul", "Stopka"}));
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.Item(i).Options().CharsetScreenId, 0u);
        EXPECT_EQ(list.Item(i).Options().CharsetIndex, -1);
    }
    EXPECT_TRUE(list.Delete(2));
    // Index 2 was the last of three and is now out of range, which gives false and not an
    // exception.
    EXPECT_FALSE(list.Delete(2));
    EXPECT_EQ(list.Count(), 2);
}

TEST(TextToolProfiles, ChoosingAProfileKeepsTheDrawingColour)
{
    TTextPlacementOptions profile;
    profile.ForegroundColorIndex = 3;
    profile.BackgroundColorIndex = 2;
    profile.TransparentBackground = false;
    profile.ZeroIsTransparent = false;
    profile.SpacingX = 5;
    TTextPlacementOptions session;
    session.ForegroundColorIndex = 7;
    // The session's drawing colour wins. The profile's background colour and its two transparency
    // flags are not taken over either, while other settings such as the spacing are.
    const TTextPlacementOptions result = OptionsFromProfile(profile, session);
    EXPECT_EQ(result.ForegroundColorIndex, 7);
    EXPECT_EQ(result.BackgroundColorIndex, 0);
    EXPECT_TRUE(result.TransparentBackground);
    EXPECT_TRUE(result.ZeroIsTransparent);
    EXPECT_EQ(result.SpacingX, 5);
}

TEST(TextToolProfiles, TheSavePreviewDescribesTheFile)
{
    TTextPlacementOptions options;
    options.GlyphSourceKind = TTextGlyphSourceKind::tgskWindowsFont;
    const auto plain = BuildProfileSaveRequest("Tytul", options, {});
    EXPECT_EQ(plain.SuggestedFileName, "Tytul.orvtextprofile");
    // The preview holds the very text that the formatter produces, so what is shown is what would
    // be written.
    EXPECT_EQ(plain.FileText, FormatTextToolProfile("Tytul", options, {}));
    EXPECT_EQ(plain.MetadataLines,
              (std::vector<std::string>{"Nazwa: Tytul", "Zrodlo glifow: Czcionka Windows", "Efekty: 2",
                                        "Osadzony charset: False",
                                        "Rozmiar danych: " + std::to_string(plain.FileText.size()) + " znakow"}));

    // The name below is split into two literals because d is a hexadecimal digit and would
    // otherwise be read as part of \xB3.
    options.GlyphSourceKind = TTextGlyphSourceKind::tgskAtariCharset;
    // Characters, not bytes: the name has two two-byte letters.
    const auto withSet = BuildProfileSaveRequest("\xC5\x81\xC3\xB3" "dz", options, SomeCharset());
    EXPECT_EQ(withSet.MetadataLines[1], "Zrodlo glifow: Charset Atari");
    EXPECT_EQ(withSet.MetadataLines[3], "Osadzony charset: True");
    EXPECT_EQ(withSet.MetadataLines[4], "Rozmiar danych: " + std::to_string(withSet.FileText.size() - 2) + " znakow");
}

TEST(TextToolIcons, PlacesStayInsideTheParentOnTheGrid)
{
    // The button takes 36 units, so the highest place in a parent of 500 is 500 - 36 = 464, and
    // 499 ends there. Negative places go to 0.
    EXPECT_EQ(SnapTextToolIconCoordinate(37, 500), 36);
    EXPECT_EQ(SnapTextToolIconCoordinate(-7, 500), 0);
    EXPECT_EQ(SnapTextToolIconCoordinate(499, 500), 464);
    EXPECT_EQ(ClampTextToolIconPlace(900, 900, 500, 44), (TPoint{464, 8}));
    // Limiting does not snap: 5 stays 5, as it already fits between 0 and 44 - 36 = 8.
    EXPECT_EQ(ClampTextToolIconPlace(-3, 5, 500, 44), (TPoint{0, 5}));
    // The upper limit would be 20 - 36 = -16 here, so zero has to win over it.
    EXPECT_EQ(ClampTextToolIconPlace(10, 10, 20, 20), (TPoint{0, 0})) << "a parent smaller than a button";
}

} // namespace
} // namespace orvik::text_tool_window_rules_tests
