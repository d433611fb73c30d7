/*
 * Draws laid-out text into small pixel rasters and compares them with rows of characters, where a
 * dot is a transparent pixel and a digit a colour index. Character sets with a few telling pixels
 * act as glyph sources: a run is made from text and options, rendered at an anchor, and read back
 * as rows and bounds. Later tests scale, turn and mirror such a raster, and check the arithmetic
 * behind sizes and screen rectangles. Options, run and source have to suit each other, so small
 * helpers build them together.
 */
#include "texttool/TextRaster.h"

#include "TextTestSupport.h"
#include "model/ThrowsMessage.h"

#include <gtest/gtest.h>

namespace orvik::text_raster_tests {
namespace {

using enum TAtariGraphicsMode;
using enum TTextPlacementMode;
using Rows = std::vector<std::string>;
using text_test::MakeRun;

// Sequential mapping from 'a': "abc" are characters 0, 1, 2 of the set.
TTextPlacementOptions Letters(TTextPlacementMode mode)
{
    TTextPlacementOptions o;
    o.MapKind = TTextCharacterMapKind::tcmSequential;
    o.SequenceFirstCodePoint = 'a';
    o.PlacementMode = mode;
    return o;
}

// Each letter has its own colour and columns, so the expected rows show which glyph a pixel came
// from. The 3 in the last row of the third letter proves that all eight rows are drawn.
TCharacterSet FiveColorLetters()
{
    TCharacterSet set;
    set.SetTile(0, text_test::TileFromRows(agmFiveColorChar, {"1000"}));
    set.SetTile(1, text_test::TileFromRows(agmFiveColorChar, {"0200"}));
    set.SetTile(2, text_test::TileFromRows(agmFiveColorChar, {"0033", "", "", "", "", "", "", "3000"}));
    return set;
}

TTextRaster Render(std::u16string_view text, const TTextPlacementOptions& o, const TTextGlyphSource& source,
                   TPoint anchor = {0, 0})
{
    TTextRaster raster;
    const auto run = MakeRun(text, o);
    // The run is released on return, so the raster has to own its pixels.
    RenderTextGlyphRun(run.get(), &source, anchor, raster, o);
    return raster;
}

TEST(TextRaster, FixedPitchRendering)
{
    const TCharacterSet set = FiveColorLetters();
    const TAtariCharsetGlyphSource source(&set, agmFiveColorChar);
    struct Case { const char* Name; TTextPlacementMode Mode; std::int32_t SpacingX; Rows Expected; };
    // Cells are 4 wide. Spacing 1 gives a pitch of 5: cells at 0, 5 and 10, 14 columns in total,
    // with the 2 at 5 + 1 = 6. Spacing -8 would give a pitch of -4, which is raised to 1: cells at
    // 0, 1 and 2, 6 columns in total. There the third letter's zeros overwrite the 2 of the
    // second, because whole cells are drawn.
    const Case cases[] = {
        {"pixels, zeros transparent", tpmRaster, 1, {"1.....2.....33", "..............", "..............",
                                                     "..............", "..............", "..............",
                                                     "..............", "..........3..."}},
        {"character cells show whole cells", tpmCharacterCells, 1, {"1000.0200.0033", "0000.0000.0000",
                                                                   "0000.0000.0000", "0000.0000.0000",
                                                                   "0000.0000.0000", "0000.0000.0000",
                                                                   "0000.0000.0000", "0000.0000.3000"}},
        {"pitch 1, later glyphs win", tpmCharacterCells, -8, {"100033", "000000", "000000", "000000", "000000",
                                                              "000000", "000000", "003000"}},
    };
    for (const auto& c : cases) {
        TTextPlacementOptions o = Letters(c.Mode);
        o.SpacingX = c.SpacingX;
        const TTextRaster raster = Render(u"abc", o, source, {20, 30});
        EXPECT_EQ(text_test::RasterRows(raster), c.Expected) << c.Name;
        // The anchor moves the bounds but not the pixels inside them.
        EXPECT_EQ(raster.FBounds.Left, 20) << c.Name;
        EXPECT_EQ(raster.FBounds.Top, 30) << c.Name;
    }
}

TEST(TextRaster, MonochromeAndIndexedBackgrounds)
{
    TCharacterSet set;
    set.SetTile(0, text_test::TileFromRows(agmHiresChar, {"10100000"}));
    const TAtariCharsetGlyphSource hires(&set, agmHiresChar);
    TTextPlacementOptions o = Letters(tpmRaster);
    // A monochrome glyph has no colours of its own: set bits take the foreground index, and clear
    // bits stay transparent until the background is made opaque.
    o.ForegroundColorIndex = 2;
    EXPECT_EQ(text_test::RasterRows(Render(u"a", o, hires))[0], "2.2.....");
    o.TransparentBackground = false;
    o.BackgroundColorIndex = 1;
    EXPECT_EQ(text_test::RasterRows(Render(u"a", o, hires))[0], "21211111");

    const TCharacterSet letters = FiveColorLetters();
    const TAtariCharsetGlyphSource five(&letters, agmFiveColorChar);
    TTextPlacementOptions p = Letters(tpmRaster);
    // Indexed pixels keep their own values, so the zeros are now drawn as colour 0 instead of
    // being left out.
    p.ZeroIsTransparent = false;
    EXPECT_EQ(text_test::RasterRows(Render(u"b", p, five))[0], "0200");
}

TEST(TextRaster, ProportionalCharsetText)
{
    // Sequential from the space: ' ' is an empty character, '!' is drawn in columns 1..2.
    TCharacterSet set;
    set.SetTile(1, text_test::TileFromRows(agmFiveColorChar, {"0110", "0110", "0110", "0110", "0110", "0110", "0110", "0110"}));
    // Characters 0 and 1 are in use: the empty one for the space and the drawn one after it.
    set.SetUsedCount(2);
    const TAtariCharsetGlyphSource source(&set, agmFiveColorChar);
    TTextPlacementOptions o;
    o.MapKind = TTextCharacterMapKind::tcmSequential;
    o.PlacementMode = tpmRaster;
    o.AutomaticCharsetMetrics = true;
    o.SpacingX = 1;
    // Has no visible effect on this indexed source: the zeros and the gaps still come out as dots
    // below.
    o.TransparentBackground = false;

    // Advances 2, 4 (the space) and 2: cells at 0, 3 and 8, the line 10 wide.
    TTextRaster raster = Render(u"! !", o, source, {5, 0});
    ASSERT_EQ(raster.FWidth, 10);
    EXPECT_EQ(raster.FBounds.Left, 5);
    // The glyph's empty left column is trimmed, so its pixels start at column 0 of the line.
    EXPECT_EQ(text_test::RasterRows(raster)[0], "11......11");

    o.HorizontalAlignment = TTextHorizontalAlignment::thaRight;
    raster = Render(u"!\n! !", o, source, {20, 0});
    const Rows rows = text_test::RasterRows(raster);
    ASSERT_EQ(rows.size(), 16u);
    // Right alignment makes the anchor the last column of the block: 20 - 10 + 1 = 11. The short
    // first line, 2 wide, is pushed to columns 8 and 9.
    EXPECT_EQ(raster.FBounds.Left, 11);
    EXPECT_EQ(rows[0], "........11");
    EXPECT_EQ(rows[8], "11......11");

    // Vertical text keeps the fixed pitch.
    o.Direction = TTextDirection::tdTopToBottom;
    // Automatic metrics are still on, yet the width is the full cell of 4, not the 2 drawn
    // columns.
    EXPECT_EQ(Render(u"!!", o, source).FWidth, 4);

    // A wide glyph before a narrow last one, pulled together by negative spacing, reaches past
    // the line's width: what lies beyond is cut off instead of failing.
    TCharacterSet hires;
    hires.SetTile(1, text_test::TileFromRows(agmHiresChar, {"11111111"}));
    hires.SetTile(2, text_test::TileFromRows(agmHiresChar, {"1"}));
    const TAtariCharsetGlyphSource narrow(&hires, agmHiresChar);
    TTextPlacementOptions p = o;
    p.Direction = TTextDirection::tdLeftToRight;
    p.HorizontalAlignment = TTextHorizontalAlignment::thaLeft;
    p.TransparentBackground = true;
    // The first glyph advances 8 - 7 = 1 and the second is 1 wide, so the line measures 2 while
    // the first glyph reaches column 7.
    p.SpacingX = -7;
    raster = Render(u"!\"", p, narrow);
    ASSERT_EQ(raster.FWidth, 2);
    EXPECT_EQ(text_test::RasterRows(raster)[0], "11");
}

TEST(TextRaster, EachLineTakesItsOwnSourceAndTheLastOneRepeats)
{
    TCharacterSet first;
    first.SetTile(0, text_test::TileFromRows(agmFiveColorChar, {"1000"}));
    TCharacterSet second;
    // The pixel sits at the other end of the row than in the first set, so each row tells its
    // source.
    second.SetTile(0, text_test::TileFromRows(agmFiveColorChar, {"0003"}));
    const TAtariCharsetGlyphSource a(&first, agmFiveColorChar);
    const TAtariCharsetGlyphSource b(&second, agmFiveColorChar);
    const TTextGlyphSource* sources[] = {&a, &b};
    const TTextPlacementOptions o = Letters(tpmRaster);
    const auto run = MakeRun(u"a\na\na", o);
    TTextRaster raster;
    // Sources are matched to lines by position; with two sources for three lines, the third line
    // reuses the second source. At eight rows a line, the lines start at rows 0, 8 and 16.
    RenderTextGlyphRunWithSources(run.get(), sources, raster, o, {0, 0});
    const Rows rows = text_test::RasterRows(raster);
    ASSERT_EQ(rows.size(), 24u);
    EXPECT_EQ(rows[0], "1...");
    EXPECT_EQ(rows[8], "...3");
    EXPECT_EQ(rows[16], "...3");
}

// A source whose width alone is invalid, so that rendering is refused for its glyph size.
class TZeroSizeSource : public TTextGlyphSource {
public:
    TTextSize DefaultGlyphSize() const override { return {0, 8}; }
    TTextGlyphPixelKind PixelKind() const override { return TTextGlyphPixelKind::tgpkIndexed; }
    bool TryGetGlyph(std::uint32_t, std::int32_t, TTextGlyphBitmap&) const override { return false; }
};

TEST(TextRaster, RenderingErrors)
{
    const TTextPlacementOptions o;
    // A valid run, so that each failure below comes from the argument under test.
    const auto run = MakeRun(u"A", o);
    TTextRaster raster;
    const TZeroSizeSource zero;
    const TTextGlyphSource* none[] = {nullptr};
    // The unusable source is passed along on purpose: the missing run has to be reported first.
    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>([&] { RenderTextGlyphRun(nullptr, &zero, {}, raster, o); }, "ARun"));
    EXPECT_TRUE(ThrowsMessage<EArgumentException>(
        [&] { RenderTextGlyphRunWithSources(run.get(), {}, raster, o, {}); }, "Brak zrodel glifow tekstu."));
    // The message names the element by its index, unlike an empty list, which has a message of its
    // own.
    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>(
        [&] { RenderTextGlyphRunWithSources(run.get(), none, raster, o, {}); }, "ASources[0]"));
    EXPECT_TRUE(ThrowsMessage<EArgumentException>([&] { RenderTextGlyphRun(run.get(), &zero, {}, raster, o); },
                                                  "Zrodlo tekstu ma bledny rozmiar glifu."));
    // A refused rendering leaves the target as it was, still empty; the bounds checks that follow
    // rely on that, since even 0,0 lies outside.
    EXPECT_TRUE(raster.IsEmpty());

    EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>([&] { raster.SetPixel(-1, 0, true, 1); },
                                                            "Piksel tekstu poza obszarem: -1,0."));
    EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>([&] { (void)raster.MaskAt(0, 0); },
                                                            "Maska tekstu poza obszarem: 0,0."));
    // A zero scale on one axis is enough to be refused.
    EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>([&] { (void)TextRasterScreenRect(raster.FBounds, {}, 0, 1); },
                                                            "Skala podgladu tekstu musi byc dodatnia."));
}

TEST(TextRaster, ScreenRectAndScaleArithmetic)
{
    TTextRaster raster;
    raster.Initialize({2, 3, 5, 7});
    // Each edge is scaled and then moved by the origin: left 100 + 2 * 4 = 108, top 50 + 3 * 2 =
    // 56, right 100 + 5 * 4 = 120, bottom 50 + 7 * 2 = 64.
    EXPECT_EQ(TextRasterScreenRect(raster.FBounds, {100, 50}, 4, 2), (TRect{108, 56, 120, 64}));

    struct Case { std::int32_t Value, Factor, Expected; };
    // Rounds to the nearest, halves upward: 5.5 gives 6 and 5.495 gives 5. A positive size never
    // shrinks below 1, so 0.3 gives 1, while zero and negative sizes give 0.
    const Case cases[] = {{3, 100, 1}, {10, 1500, 15}, {0, 1000, 0}, {-4, 1000, 0}, {5, 1100, 6}, {5, 1099, 5}};
    for (const auto& c : cases) EXPECT_EQ(ScalePermille(c.Value, c.Factor), c.Expected) << c.Value << " " << c.Factor;

    TTextPlacementOptions o;
    o.ScaleXPermille = 2000;
    o.Rotation = TTextRotation::trClockwise270;
    // Scaling comes before turning: 3 by 5 becomes 6 by 5, and the turn swaps the sides to 5 by 6.
    // The other order would give 10 by 3.
    EXPECT_EQ(TransformedTextSize(3, 5, o), (TTextSize{5, 6}));
}

TEST(TextRaster, TransformScalesRotatesAndFlips)
{
    using enum TTextRotation;
    const TTextRaster ab = text_test::RasterFromRows({10, 5}, {"12"});
    struct Case { const char* Name; TTextRotation Rotation; bool FlipH, FlipV; std::int32_t ScaleX; Rows Expected; };
    // Mirroring first turns 12 into 21, and the quarter turn then puts the 2 on top; mirroring the
    // finished column sideways would change nothing. At 1500 the width is 3, and target columns 0,
    // 1, 2 read source columns 0, 0, 1.
    const Case cases[] = {
        {"quarter turn: a on top", trClockwise90, false, false, 1000, {"1", "2"}},
        {"half turn", trClockwise180, false, false, 1000, {"21"}},
        {"three quarters", trClockwise270, false, false, 1000, {"2", "1"}},
        {"mirror", trNone, true, false, 1000, {"21"}},
        {"mirror before turning", trClockwise90, true, false, 1000, {"2", "1"}},
        {"wider, nearest neighbour", trNone, false, false, 1500, {"112"}},
    };
    for (const auto& c : cases) {
        TTextPlacementOptions o;
        o.Rotation = c.Rotation;
        o.FlipHorizontal = c.FlipH;
        o.FlipVertical = c.FlipV;
        o.ScaleXPermille = c.ScaleX;
        TTextRaster target;
        TransformTextRaster(ab, {10, 5}, o, target);
        EXPECT_EQ(text_test::RasterRows(target), c.Expected) << c.Name;
    }

    // The anchor stays put: right-aligned text grows to the left.
    TTextPlacementOptions o;
    o.ScaleXPermille = 2000;
    o.HorizontalAlignment = TTextHorizontalAlignment::thaRight;
    TTextRaster target;
    TransformTextRaster(ab, {11, 5}, o, target);
    // The anchor column 11 stays the last one while the width doubles to 4: left is 11 - 4 + 1 =
    // 8, and the exclusive right edge stays at 12.
    EXPECT_EQ(target.FBounds, (TRect{8, 5, 12, 6}));
    // Without any transform the copy keeps its bounds whatever the anchor.
    TransformTextRaster(ab, {0, 0}, TTextPlacementOptions{}, target);
    // The target still held the wider result, so equality also shows that the call replaces its
    // size and pixels completely.
    EXPECT_EQ(target, ab);
}

} // namespace
} // namespace orvik::text_raster_tests
