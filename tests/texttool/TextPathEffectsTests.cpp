/*
 * Checks how a flat text raster is bent along a path, and how shadows, outlines and patterns are
 * laid around glyphs. A path goes from control points to a list of points measured by length; each
 * column of the raster then finds its place by its distance along it. Effects are painted in the
 * order of their layers, with the glyphs on top. OnPath, WithEffects and Enabled set just what a
 * test is about and leave the other options at their defaults. In the rows of a raster a dot is an
 * unpainted point and a digit a colour.
 */
#include "texttool/TextPathEffects.h"

#include "TextTestSupport.h"

#include <gtest/gtest.h>

namespace orvik::text_path_effects_tests {
namespace {

using enum TTextPathMode;
using enum TTextPathSide;
using enum TTextEffectLayerKind;
using Rows = std::vector<std::string>;

// The options start fresh on each call, so spacing, start and reversal keep their defaults unless
// a test sets them.
TTextPlacementOptions OnPath(TTextPathMode mode, TTextPathSide side = tpsCenter)
{
    TTextPlacementOptions o;
    o.PathMode = mode;
    o.PathSide = side;
    return o;
}

TEST(TextPath, GeometryOfPaths)
{
    const std::vector<TPoint> line{{0, 0}, {0, 0}, {3, 4}};
    // The multipliers 2 and 1 stretch the path before it is measured: x = 3 becomes 6. A doubled
    // control point is kept.
    const auto points = BuildTextPathPoints(line, tpthPolyline, 2, 1);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[2].X, 6.0f);
    EXPECT_DOUBLE_EQ(TextPathLength(BuildTextPathPoints(line, tpthLine, 1, 1)), 5.0);
    EXPECT_TRUE(BuildTextPathPoints(line, tpthNone, 1, 1).size() == 3u);
    // A single point gives no direction to travel in, so there is no path.
    EXPECT_TRUE(BuildTextPathPoints(std::vector<TPoint>{{1, 1}}, tpthLine, 1, 1).empty());

    const auto segment = BuildTextPathPoints(line, tpthLine, 1, 1);
    TTextPathVector position, direction;
    ASSERT_TRUE(TextPathPointAtDistance(segment, position, direction, 2.5)); // the empty segment is skipped
    // Half of the length 5 lies halfway to (3, 4), and the direction has length 1: 3 / 5 = 0.6.
    EXPECT_DOUBLE_EQ(position.X, 1.5);
    EXPECT_DOUBLE_EQ(position.Y, 2.0);
    EXPECT_DOUBLE_EQ(direction.X, 0.6);
    // A distance before the start is held at the start, but one past the end of an open path
    // fails.
    ASSERT_TRUE(TextPathPointAtDistance(segment, position, direction, -3));
    EXPECT_DOUBLE_EQ(position.X, 0.0);
    EXPECT_FALSE(TextPathPointAtDistance(segment, position, direction, 5.01));

    // Centre, a handle 10 to the right, a handle 4 below: starts at the right-hand end.
    const auto ellipse = BuildTextPathPoints(std::vector<TPoint>{{50, 50}, {60, 0}, {0, 54}}, tpthEllipse, 1, 1);
    // The curve has 128 steps, and its last point repeats the first to close it, so index 32 is a
    // quarter turn. Just the x of the first handle and the y of the second count: 60 - 50 = 10 and
    // 54 - 50 = 4.
    ASSERT_EQ(ellipse.size(), 129u);
    EXPECT_FLOAT_EQ(ellipse[0].X, 60.0f);
    EXPECT_FLOAT_EQ(ellipse[32].Y, 54.0f); // a quarter on, clockwise on screen
    EXPECT_FLOAT_EQ(ellipse[128].X, ellipse[0].X);
}

TEST(TextPath, ColumnsLandAlongALine)
{
    TTextRaster source;
    // The raster is 102 wide for a path of 100, so two columns must be lost. Its own place at (40,
    // 40) leaves no trace in the result, which lies where the path does.
    source.Initialize({40, 40, 142, 41});
    for (std::int32_t x = 0; x < source.FWidth; ++x) source.SetPixel(x, 0, true, 1);
    const std::vector<TPoint> path{{0, 0}, {100, 0}};
    // A multiplier of 2 must give the same picture: it stretches path and columns alike, and the
    // result is back in plain pixels.
    for (const std::int32_t mulX : {1, 2}) {
        TTextRaster target;
        RenderTextOnPath(source, path, OnPath(tpthLine), mulX, 1, target);
        // Column x at distance x + 0.5; columns beyond 99 fall off the end.
        EXPECT_EQ(target.FBounds, (TRect{0, 0, 100, 1})) << mulX;
        EXPECT_EQ(text_test::RasterRows(target), Rows{std::string(100, '1')}) << mulX;
    }
}

TEST(TextPath, SidesAndDirection)
{
    const TTextRaster source = text_test::RasterFromRows({0, 0}, {"1", "2"});
    struct Case { const char* Name; TTextPathSide Side; bool Reverse; TRect Bounds; Rows Expected; };
    // The path runs at y = 10 and the column is 2 high, so it fills rows 8 and 9 above, 10 and 11
    // below, or 9 and 10 centred. Reversed, travel starts at x = 20 and goes left, so the first
    // column lands at 19 and the left side is now below; the text's foot, 2, still touches the
    // path.
    const Case cases[] = {
        {"left of travel: above", tpsLeft, false, {0, 8, 1, 10}, {"1", "2"}},
        {"right of travel: hanging below", tpsRight, false, {0, 10, 1, 12}, {"1", "2"}},
        {"centred on the path", tpsCenter, false, {0, 9, 1, 11}, {"1", "2"}},
        {"reversed: from the far end, turned over", tpsLeft, true, {19, 10, 20, 12}, {"2", "1"}},
    };
    const std::vector<TPoint> path{{0, 10}, {20, 10}};
    for (const auto& c : cases) {
        TTextPlacementOptions o = OnPath(tpthLine, c.Side);
        o.PathReverse = c.Reverse;
        TTextRaster target;
        RenderTextOnPath(source, path, o, 1, 1, target);
        EXPECT_EQ(target.FBounds, c.Bounds) << c.Name;
        EXPECT_EQ(text_test::RasterRows(target), c.Expected) << c.Name;
    }
}

TEST(TextPath, SpacingStartAndWrapping)
{
    const std::vector<TPoint> line{{0, 0}, {100, 0}};
    struct Case { std::int32_t Spacing, Start; double X; bool Clamp; bool Mapped; std::int32_t Expected; };
    // Distance is x * (16 + spacing) / 16, plus the start as a percentage of the path's length: 3
    // * 32 / 16 = 6, and 32 * 1 / 16 = 2. Holding the spacing at -15 keeps the factor above zero,
    // so columns do not run backwards.
    const Case cases[] = {
        {0, 0, 3, false, true, 3},
        {16, 0, 3, false, true, 6},    // twice the distance between columns
        {-15, 0, 32, false, true, 2},  // a sixteenth
        {-40, 0, 32, false, true, 2},  // clamped to -15
        {0, 50, 0, false, true, 50},
        {0, 0, 200, false, false, 0},
        {0, 0, 200, true, true, 100},
    };
    for (const auto& c : cases) {
        TTextPlacementOptions o = OnPath(tpthLine);
        o.PathSpacing = c.Spacing;
        o.PathStartPercent = c.Start;
        TPoint p{-1, -1};
        EXPECT_EQ(MapTextPointOnPath({c.X, 0}, 1, line, c.Clamp, 1, 1, p, o), c.Mapped) << c.X;
        // p starts at -1, so the 0 expected of the failed case shows that a failure resets the
        // point.
        EXPECT_EQ(p.X, c.Expected) << c.X;
    }

    // On an ellipse a distance past the end goes on from the start.
    const std::vector<TPoint> ellipse{{50, 50}, {60, 50}, {50, 60}};
    TTextPlacementOptions o = OnPath(tpthEllipse);
    TPoint atStart, wrapped;
    ASSERT_TRUE(MapTextPointOnPath({0, 0}, 1, ellipse, false, 1, 1, atStart, o));
    // A start of 100 percent is one whole turn, which must land on the starting point again.
    o.PathStartPercent = 100;
    ASSERT_TRUE(MapTextPointOnPath({0, 0}, 1, ellipse, false, 1, 1, wrapped, o));
    EXPECT_EQ(wrapped, atStart);
    EXPECT_EQ(atStart.Y, 50);
}

TEST(TextPath, NoPathOrNoLength)
{
    const TTextRaster source = text_test::RasterFromRows({3, 4}, {"12"});
    TTextRaster target;
    RenderTextOnPath(source, std::vector<TPoint>{}, OnPath(tpthNone), 1, 1, target);
    // Without a path the raster comes back whole, at its own place; a path whose points coincide
    // has no length and gives nothing.
    EXPECT_EQ(target, source);
    RenderTextOnPath(source, std::vector<TPoint>{{5, 5}, {5, 5}, {5, 5}}, OnPath(tpthPolyline), 1, 1, target);
    EXPECT_TRUE(target.IsEmpty());
    TPoint p{7, 7};
    // Clamping does not help when there is no path: the call fails and the point is reset.
    EXPECT_FALSE(MapTextPointOnPath({0, 0}, 1, std::vector<TPoint>{{0, 0}, {9, 0}}, true, 1, 1, p, OnPath(tpthNone)));
    EXPECT_EQ(p, (TPoint{0, 0}));
}

// The order of the list is the order of painting.
TTextPlacementOptions WithEffects(std::vector<TTextEffectLayer> layers)
{
    TTextPlacementOptions o;
    o.EffectDefinitions = std::move(layers);
    return o;
}

// The defaults of a kind come switched off, so a layer has to be enabled before it paints.
TTextEffectLayer Enabled(TTextEffectLayerKind kind, std::uint8_t color)
{
    TTextEffectLayer layer = TTextEffectLayer::DefaultForKind(kind);
    layer.Enabled = true;
    layer.ColorIndex = color;
    return layer;
}

TEST(TextEffects, ShadowsAndOutlines)
{
    const TTextRaster dot = text_test::RasterFromRows({10, 10}, {"1"});
    TTextEffectLayer shadow = Enabled(telkShadow, 3);
    shadow.OffsetX = 2;
    shadow.OffsetY = 2;
    TTextRaster target;
    ComposeTextEffects(dot, WithEffects({shadow}), 3, target);
    // The bounds grow to hold both the dot at (10, 10) and its shadow at (12, 12).
    EXPECT_EQ(target.FBounds, (TRect{10, 10, 13, 13}));
    EXPECT_EQ(text_test::RasterRows(target), (Rows{"1..", "...", "..3"}));

    ComposeTextEffects(dot, WithEffects({Enabled(telkOutline, 2)}), 3, target);
    EXPECT_EQ(target.FBounds, (TRect{9, 9, 12, 12}));
    // The outline takes the eight neighbours, corners included, and the glyph stays visible in the
    // middle.
    EXPECT_EQ(text_test::RasterRows(target), (Rows{"222", "212", "222"}));

    // Later layers paint over earlier ones; colours are held to the mode.
    shadow.OffsetX = 1;
    shadow.OffsetY = 0;
    // The shadow at (11, 10) covers the outline's right-hand point, because its layer comes
    // second.
    ComposeTextEffects(dot, WithEffects({Enabled(telkOutline, 2), shadow}), 3, target);
    EXPECT_EQ(text_test::RasterRows(target), (Rows{"222", "213", "222"}));
    ComposeTextEffects(dot, WithEffects({Enabled(telkOutline, 9)}), 3, target);
    // The layer's colour 9 is lowered to the highest one allowed, 3.
    EXPECT_EQ(text_test::RasterRows(target)[0], "333");

    // Without effects the glyphs come back as they are, bounds included.
    const TTextRaster glyphs = text_test::RasterFromRows({10, 10}, {"2"});
    // The shape and the glyphs differ in colour, so the result tells which of them came back.
    ComposeTextEffectLayers(dot, glyphs, WithEffects({TTextEffectLayer::DefaultForKind(telkOutline)}), 3, {}, target);
    EXPECT_EQ(target, glyphs);
}

TEST(TextEffects, PatternsDecideWhichPointsAPaints)
{
    const TTextRaster dot = text_test::RasterFromRows({10, 10}, {"1"});
    TBrushDefinition brush; // solid itself: the layer chooses the pattern
    TBrushBitmap cell;
    cell.SetCell(0, 0, 7);
    const std::int32_t seven = brush.AddCustomPattern("seven", &cell);
    // The same bitmap is filled again for the second pattern, so the first must have kept its own
    // copy of 7.
    cell.SetCell(0, 0, 2);
    const std::int32_t two = brush.AddCustomPattern("two", &cell);
    brush.SetPatternMode(TBrushPatternMode::bpmIndexed);

    TTextEffectLayer outline = Enabled(telkOutline, 3);
    outline.UsePattern = true;
    outline.PatternKind = TBrushPatternKind::bpkChecker50;
    TTextRaster target;
    ComposeTextEffectLayers(dot, dot, WithEffects({outline}), 3, {.OutlineBrush = &brush}, target);
    // The checker keeps the points where x + y is even, such as (9, 9), and drops (10, 9). It
    // applies to the outline alone: the glyph at (10, 10) is painted either way.
    EXPECT_EQ(text_test::RasterRows(target), (Rows{"3.3", ".1.", "3.3"}));

    struct Case { std::int32_t Pattern; std::uint8_t Max; Rows Expected; };
    // A pattern's colour above the limit is left out, while the layer's own colour is lowered to
    // fit: 7 with a limit of 3 paints nothing, where 9 became 3.
    const Case cases[] = {
        {two, 3, {"222", "212", "222"}}, // a colour cell paints that colour
        {seven, 15, {"777", "717", "777"}},
        {seven, 3, {"...", ".1.", "..."}}, // a colour the mode lacks paints nothing
    };
    outline.PatternKind = TBrushPatternKind::bpkCustom;
    for (const auto& c : cases) {
        outline.CustomPatternIndex = c.Pattern;
        ComposeTextEffectLayers(dot, dot, WithEffects({outline}), c.Max, {.OutlineBrush = &brush}, target);
        EXPECT_EQ(text_test::RasterRows(target), c.Expected) << c.Pattern << " " << int(c.Max);
    }
    // The brush of the other kind is not used.
    ComposeTextEffectLayers(dot, dot, WithEffects({outline}), 3, {.ShadowBrush = &brush}, target);
    // With no brush to take the custom pattern from, the outline is solid in the layer's colour,
    // 3.
    EXPECT_EQ(text_test::RasterRows(target)[0], "333");

    const TTextRaster block = text_test::RasterFromRows({0, 0}, {"11", "11"});
    brush.SetPatternKind(TBrushPatternKind::bpkChecker50);
    ApplyDrawingPatternToRaster(block, &brush, TBrushPatternAnchor::bpaCanvas, target, 3, {});
    EXPECT_EQ(text_test::RasterRows(target), (Rows{"1.", ".1"}));
    // Anchored to the stroke, the checker starts from the given point (1, 0) instead of the canvas
    // corner, and this shift by one column swaps painted and empty points.
    ApplyDrawingPatternToRaster(block, &brush, TBrushPatternAnchor::bpaStroke, target, 3, {1, 0});
    EXPECT_EQ(text_test::RasterRows(target), (Rows{".1", "1."}));
    // Without a brush the raster passes through unchanged.
    ApplyDrawingPatternToRaster(block, nullptr, TBrushPatternAnchor::bpaCanvas, target, 3, {});
    EXPECT_EQ(target, block);
}

} // namespace
} // namespace orvik::text_path_effects_tests
