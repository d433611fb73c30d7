/*
 * Pins how placement options repair themselves, how code points become character indices, and how
 * a character set hands out glyph pixels. Options are filled by hand, passed through Normalize and
 * read back; that call also copies the effect definition list into the older single-effect fields,
 * so those are read after it. The map and the glyph source then cover two steps of a character's
 * path: code point to index, index to pixels. Both answer an unusable character with false and a
 * reset output, while a missing set or a wrong mode throws on construction.
 */
#include "texttool/TextPlacementOptions.h"

#include "TextTestSupport.h"
#include "model/ThrowsMessage.h"

#include <functional>
#include <gtest/gtest.h>

namespace orvik::text_placement_options_tests {
namespace {

using enum TTextEffectLayerKind;
using enum TTextCharacterMapKind;

TEST(TextPlacementOptions, DefaultsAreNormalAndDrawOnlyTheGlyphs)
{
    // Normalize has to leave the defaults alone, or fresh options would differ from their own
    // normalised form in an equality check.
    const TTextPlacementOptions defaults = TTextPlacementOptions::Defaults();
    TTextPlacementOptions normalized = defaults;
    normalized.Normalize();
    EXPECT_EQ(normalized, defaults);

    const auto layers = defaults.EffectLayers();
    // The shadow and outline definitions exist but are not enabled, so the drawn list holds just
    // the glyph layer.
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].Kind, telkGlyph);
    EXPECT_EQ(layers[0].ColorIndex, 1);
    ASSERT_EQ(defaults.EffectDefinitions.size(), 2u);
    EXPECT_EQ(defaults.EffectDefinitions[0].Kind, telkShadow);
    EXPECT_EQ(defaults.EffectDefinitions[0].OffsetY, 1);
    EXPECT_EQ(defaults.EffectDefinitions[0].CustomPatternIndex, -1);
    EXPECT_EQ(defaults.EffectDefinitions[1].Kind, telkOutline);
    EXPECT_EQ(defaults.EffectDefinitions[1].ColorIndex, 1);
}

TEST(TextPlacementOptions, NormalizePullsValuesToTheNearestBound)
{
    struct Case {
        const char* Name;
        std::function<void(TTextPlacementOptions&)> Set;
        std::function<bool(const TTextPlacementOptions&)> Holds;
    };
    // An out-of-range value goes to the bound it overshot, not back to the default: a sequence
    // start of 300 becomes 127, a charset index of -7 becomes -1, and a spacing pair of -40 and 40
    // becomes -32 and 32.
    const Case cases[] = {
        {"tab width", [](auto& o) { o.TabWidth = 0; }, [](const auto& o) { return o.TabWidth == 1; }},
        {"huge tab width", [](auto& o) { o.TabWidth = 100000000; }, [](const auto& o) { return o.TabWidth == 256; }},
        {"wrap columns", [](auto& o) { o.WrapColumns = -3; }, [](const auto& o) { return o.WrapColumns == 0; }},
        {"huge wrap columns", [](auto& o) { o.WrapColumns = 100000000; },
         [](const auto& o) { return o.WrapColumns == 2048; }},
        {"sequence start", [](auto& o) { o.SequenceStartIndex = 300; }, [](const auto& o) { return o.SequenceStartIndex == 127; }},
        {"charset index", [](auto& o) { o.CharsetIndex = -7; }, [](const auto& o) { return o.CharsetIndex == -1; }},
        {"spacing", [](auto& o) { o.SpacingX = -40; o.SpacingY = 40; },
         [](const auto& o) { return o.SpacingX == -32 && o.SpacingY == 32; }},
        {"space width", [](auto& o) { o.CharsetSpaceWidth = 9; }, [](const auto& o) { return o.CharsetSpaceWidth == 8; }},
        {"font size", [](auto& o) { o.WindowsFontSize = 0; }, [](const auto& o) { return o.WindowsFontSize == 1; }},
        {"huge font size", [](auto& o) { o.WindowsFontSize = 99999; },
         [](const auto& o) { return o.WindowsFontSize == 2048; }},
        {"scale", [](auto& o) { o.ScaleXPermille = 12; o.ScaleYPermille = 5000; },
         [](const auto& o) { return o.ScaleXPermille == 100 && o.ScaleYPermille == 4000; }},
        {"path spacing", [](auto& o) { o.PathSpacing = -16; }, [](const auto& o) { return o.PathSpacing == -15; }},
        {"path start", [](auto& o) { o.PathStartPercent = 101; }, [](const auto& o) { return o.PathStartPercent == 100; }},
        {"effect layer", [](auto& o) { o.EffectDefinitions[1].Thickness = 0; o.EffectDefinitions[0].ColorIndex = 200; },
         [](const auto& o) { return o.EffectDefinitions[1].Thickness == 1 && o.EffectDefinitions[0].ColorIndex == 15; }},
    };
    for (const auto& c : cases) {
        // Fresh options for each case keep one case's extreme value from reaching the next.
        TTextPlacementOptions o;
        c.Set(o);
        o.Normalize();
        // A failed predicate would print nothing but false, so the case name is what identifies
        // it.
        EXPECT_TRUE(c.Holds(o)) << c.Name;
    }
}

TEST(TextPlacementOptions, EffectDefinitionsDriveTheLegacyFields)
{
    TTextPlacementOptions o;
    // Twenty entries exceed the limit and the first has a kind that is not allowed here, so one
    // Normalize call has to cut the list to 16 and turn entry 0 into a shadow.
    o.EffectDefinitions.assign(20, TTextEffectLayer::DefaultForKind(telkOutline));
    o.EffectDefinitions[0] = TTextEffectLayer::DefaultForKind(telkGlyph);
    o.Normalize();
    EXPECT_EQ(o.EffectDefinitions.size(), 16u);
    EXPECT_EQ(o.EffectDefinitions[0].Kind, telkShadow); // never a glyph layer

    // The outline comes first in the list, so it is drawn first.
    TTextPlacementOptions p;
    auto shadow = TTextEffectLayer::DefaultForKind(telkShadow);
    shadow.Enabled = true;
    shadow.OffsetX = 3;
    // The list order becomes EffectLayerOrder, and each entry's values land in the legacy fields
    // of its kind: the offset 3 in ShadowOffsetX, the disabled outline in OutlineEnabled.
    p.EffectDefinitions = {TTextEffectLayer::DefaultForKind(telkOutline), shadow};
    p.Normalize();
    EXPECT_FALSE(p.OutlineEnabled);
    EXPECT_TRUE(p.ShadowEnabled);
    EXPECT_EQ(p.ShadowOffsetX, 3);
    EXPECT_EQ(p.EffectLayerOrder, (TTextEffectLayerOrder{telkOutline, telkShadow}));
    // The disabled outline drops out of the drawn list although it keeps its place in the order;
    // the glyph comes last, on top of the effects.
    const auto layers = p.EffectLayers();
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].Kind, telkShadow);
    EXPECT_EQ(layers[1].Kind, telkGlyph);

    // Without definitions the order is only repaired and the legacy values stay.
    TTextPlacementOptions q;
    q.EffectDefinitions.clear();
    // A duplicate kind leaves the other one missing; the repair yields shadow, then outline, each
    // once.
    q.EffectLayerOrder = {telkOutline, telkOutline};
    q.OutlineThickness = 5;
    q.OutlineEnabled = true;
    q.Normalize();
    EXPECT_EQ(q.EffectLayerOrder, (TTextEffectLayerOrder{telkShadow, telkOutline}));
    EXPECT_EQ(q.OutlineThickness, 5);
    EXPECT_FALSE(q.OutlineEnabled);
}

TEST(TextCharacterMap, MapsCodePointsToCharacterIndices)
{
    struct Case { TTextCharacterMapKind Kind; std::uint32_t CodePoint; bool Mapped; std::int32_t Index; bool Attribute; };
    // Screen codes move by range: 65 gives 65 - 32 = 33, 27 gives 27 + 64 = 91, 97 stays. From 128
    // up the attribute is set and the rest maps as before, so 193 acts like 65. Sequential mapping
    // counts from code point 32 at index 100: 59 gives 127, the last index, and 60 would need 128.
    // The largest 32-bit value guards the subtraction against wrapping round.
    const Case cases[] = {
        {tcmAtariScreenCode, 65, true, 33, false},  {tcmAtariScreenCode, 32, true, 0, false},
        {tcmAtariScreenCode, 27, true, 91, false},  {tcmAtariScreenCode, 97, true, 97, false},
        {tcmAtariScreenCode, 193, true, 33, true},  {tcmAtariScreenCode, 256, false, -1, false},
        {tcmAsciiIndex, 127, true, 127, false},     {tcmAsciiIndex, 128, false, -1, false},
        {tcmSequential, 32, true, 100, false},      {tcmSequential, 59, true, 127, false},
        {tcmSequential, 60, false, -1, false},      {tcmSequential, 31, false, -1, false},
        {tcmSequential, 0xFFFFFFFFu, false, -1, false},
    };
    for (const auto& c : cases) {
        TTextCharacterMap map(c.Kind);
        // Set for each kind, though it shifts just the sequential results.
        map.SetSequenceStartIndex(100);
        // Starts with values no failure may leave behind: an unmapped code point has to overwrite
        // them with -1 and false.
        TTextMappedCharacter mapped{5, true};
        EXPECT_EQ(map.TryMap(c.CodePoint, mapped), c.Mapped) << c.CodePoint;
        EXPECT_EQ(mapped.CharacterIndex, c.Index) << c.CodePoint;
        EXPECT_EQ(mapped.Attribute, c.Attribute) << c.CodePoint;
    }
}

TEST(AtariCharsetGlyphSource, ReadsTheUsedCharactersOfTheSet)
{
    using enum TAtariGraphicsMode;
    TCharacterSet set;
    set.SetTile(1, text_test::TileFromRows(agmFiveColorChar, {"0123", "3000"}));
    set.SetUsedCount(10);

    const TAtariCharsetGlyphSource five(&set, agmFiveColorChar);
    EXPECT_EQ(five.DefaultGlyphSize(), (TTextSize{4, 8}));
    EXPECT_EQ(five.PixelKind(), TTextGlyphPixelKind::tgpkIndexed);
    TTextGlyphBitmap glyph;
    ASSERT_TRUE(five.TryGetGlyph(65, 1, glyph));
    // Pixels are stored row by row; at a width of 4, the first eight are rows 0 and 1 of the tile.
    EXPECT_EQ(std::vector<std::uint8_t>(glyph.Pixels.begin(), glyph.Pixels.begin() + 8),
              (std::vector<std::uint8_t>{0, 1, 2, 3, 3, 0, 0, 0}));
    EXPECT_FALSE(five.TryGetGlyph(65, 10, glyph)); // data, but not in use
    // A failed lookup also clears the glyph filled by the earlier success, so stale pixels cannot
    // be drawn.
    EXPECT_EQ(glyph.Width, 0);
    // One past the last Unicode code point, 0x10FFFF; a valid character index does not make up for
    // it.
    EXPECT_FALSE(five.TryGetGlyph(0x110000, 1, glyph));
    EXPECT_FALSE(five.TryGetGlyph(65, -1, glyph));

    // The same tile bytes read one bit per pixel instead of two: twice as wide, with the same
    // height.
    const TAtariCharsetGlyphSource hires(&set, agmHiresChar);
    EXPECT_EQ(hires.DefaultGlyphSize(), (TTextSize{8, 8}));
    EXPECT_EQ(hires.PixelKind(), TTextGlyphPixelKind::tgpkMonochrome);
    ASSERT_TRUE(hires.TryGetGlyph(0, 1, glyph)); // 0x1B = 00011011
    EXPECT_EQ(std::vector<std::uint8_t>(glyph.Pixels.begin(), glyph.Pixels.begin() + 8),
              (std::vector<std::uint8_t>{0, 0, 0, 1, 1, 0, 1, 1}));
    // Column 8 is the first one outside a glyph 8 pixels wide.
    EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>([&] { (void)glyph.PixelAt(8, 0); },
                                                            "Piksel glifu poza obszarem: 8,0."));
}

TEST(AtariCharsetGlyphSource, NeedsASetAndACharacterMode)
{
    TCharacterSet set;
    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>(
        [] { TAtariCharsetGlyphSource(nullptr, TAtariGraphicsMode::agmHiresChar); }, "ACharacterSet"));
    // The set is valid here, so the mode alone causes the exception.
    EXPECT_TRUE(ThrowsMessage<EArgumentException>(
        [&] { TAtariCharsetGlyphSource(&set, TAtariGraphicsMode::agmFourColorWide); },
        "Zrodlo charsetu wymaga znakowego trybu Atari."));
}

} // namespace
} // namespace orvik::text_placement_options_tests
