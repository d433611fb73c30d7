/*
 * Bends a finished text raster along a path and builds shadow, outline and pattern effects around
 * one. For paths, the control points become a polyline, its length turns a text column into a
 * distance, and the distance gives a position and direction from which a text row is offset
 * sideways. Drawing and single-point mapping share this walk, so a mapped caret falls where the
 * pixels of its column go. Effects paint masked pixels into a target whose bounds are computed
 * first. Points passed between the helpers are absolute; only the painting step turns them into
 * raster cells.
 */
#include "texttool/TextPathEffects.h"

#include "model/DrawingToolPatterns.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numbers>

namespace orvik {

namespace text_path_effects_cpp {
namespace {

// Where the columns of a raster go along a path and how far its rows stand off it.
struct TPathWalk {
    // Held in coordinates multiplied by MulX and MulY, as are Length, Start and every distance
    // along the path. Only Place divides back to target pixels.
    std::vector<TTextPathPoint> Points;
    double Length = 0;
    double Start = 0;
    double Pitch = 1; // g: distance factor between columns
    bool Closed = false;
    bool Reverse = false;
    TTextPathSide Side = TTextPathSide::tpsCenter;
    std::int32_t MulX = 1;
    std::int32_t MulY = 1;

    // False when the path has no length (or is no path).
    bool Prepare(std::span<const TPoint> pathPoints, const TTextPlacementOptions& options, std::int32_t mulX,
                 std::int32_t mulY)
    {
        // Kept at 1 or more because Place divides by both factors and the sample loops run up to
        // them.
        MulX = std::max(mulX, 1);
        MulY = std::max(mulY, 1);
        Points = BuildTextPathPoints(pathPoints, options.PathMode, MulX, MulY);
        Length = TextPathLength(Points);
        // The negated test also refuses a NaN length. FitDistance divides by Length on a closed
        // path, so nothing may go on without a positive one.
        if (Points.size() < 2 || !(Length > 0)) return false;
        Start = Length * options.PathStartPercent / 100.0;
        // A spacing of 0 keeps the columns one unit apart, 8 gives 1.5, and -16 would give 0,
        // which is raised to 1/16 so that columns still advance along the path.
        Pitch = std::max(options.PathSpacing / 16.0 + 1.0, 1.0 / 16.0);
        Closed = options.PathMode == TTextPathMode::tpthEllipse;
        Reverse = options.PathReverse;
        Side = options.PathSide;
        return true;
    }

    // A distance along the path made valid: wrapped on a closed path; on an open one clamped to the
    // ends or refused.
    bool FitDistance(double& d, bool clampToEnds) const
    {
        if (Closed) {
            // With a length of 100, 250 becomes 50 and -10 becomes 90, since floor rounds down for
            // negative values too. The next line catches a slightly negative result left by
            // rounding.
            d -= std::floor(d / Length) * Length;
            if (d < 0) d += Length;
        } else if (d < 0 || d > Length) {
            if (!clampToEnds) return false;
            d = std::clamp(d, 0.0, Length);
        }
        return true;
    }

    // The target pixel of a point at distance d along the path and v down the text of height h.
    bool Place(double d, double v, double h, TPoint& pixel) const
    {
        // Reversing measures from the far end and also turns the direction round. Both are needed:
        // the sideways offset follows the direction, so the text then stands on the other side of
        // the path instead of being mirrored.
        if (Reverse) d = Length - d;
        TTextPathVector position;
        TTextPathVector direction;
        if (!TextPathPointAtDistance(Points, position, direction, d)) return false;
        if (Reverse) direction = {-direction.X, -direction.Y};
        double offset = 0;
        // A positive offset lies above a path running to the right. For h = 8 and the top sample v
        // = 0.5 the offsets are 7.5 on the left side, -0.5 on the right side and 3.5 in the
        // centre.
        switch (Side) {
        case TTextPathSide::tpsLeft: offset = h - v; break;   // standing on the path
        case TTextPathSide::tpsRight: offset = -v; break;     // hanging from it
        default: offset = h / 2 - v; break;                   // the path through the middle
        }
        const double x = position.X + direction.Y * offset;
        const double y = position.Y - direction.X * offset;
        // Floor keeps pixels equally wide across zero: -0.5 goes to pixel -1, where a plain cast
        // would put it in pixel 0 together with 0.5.
        pixel = {static_cast<std::int32_t>(std::floor(x / MulX)), static_cast<std::int32_t>(std::floor(y / MulY))};
        return true;
    }
};

// The colour a pattern gives a painted point; false when the point is left out.
bool PatternColor(const TBrushDefinition* brush, TPoint point, TPoint origin, TBrushPatternAnchor anchor,
                  std::uint8_t baseColor, std::uint8_t maxColor, std::uint8_t& color)
{
    // The two marker values are tested before the limit, so neither is taken for a colour index.
    // An "on" cell keeps the base colour; another value is a colour of its own and leaves the
    // point out when it exceeds maxColor.
    color = baseColor;
    if (brush == nullptr || brush->PatternKind() == TBrushPatternKind::bpkSolid) return true;
    const std::uint8_t cell = DrawingPatternCell(brush, true, point, origin, anchor);
    if (cell == BrushCellOff) return false;
    if (cell == BrushCellOn) return true;
    if (cell > maxColor) return false;
    color = cell;
    return true;
}

// Takes an absolute point and ignores one outside the target, so callers need no clipping of their
// own.
void PaintAt(TTextRaster& target, TPoint point, std::uint8_t color)
{
    const std::int32_t x = point.X - target.FBounds.Left;
    const std::int32_t y = point.Y - target.FBounds.Top;
    if (target.Contains(x, y)) target.SetPixel(x, y, true, color);
}

// Visits the set cells row by row from the top, with absolute points. Where visits paint the same
// target pixel, the last one stays.
template <typename F>
void ForEachMasked(const TTextRaster& raster, F&& visit)
{
    for (std::int32_t y = 0; y < raster.FHeight; ++y)
        for (std::int32_t x = 0; x < raster.FWidth; ++x) {
            const std::size_t i = raster.IndexOf(x, y);
            if (raster.FMask[i] != 0)
                visit(TPoint{raster.FBounds.Left + x, raster.FBounds.Top + y}, raster.FPixels[i]);
        }
}

} // namespace
} // namespace text_path_effects_cpp

// An ellipse takes its centre from point 0, its horizontal radius from the X of point 1 and its
// vertical radius from the Y of point 2. Centre (10, 10) with point 1 at X = 14 gives radius 4 and
// a first path point of (14, 10) at factors of 1. Too few points give an empty result, which
// Prepare refuses.
std::vector<TTextPathPoint> BuildTextPathPoints(std::span<const TPoint> APoints, TTextPathMode AMode,
                                                std::int32_t AMulX, std::int32_t AMulY)
{
    std::vector<TTextPathPoint> result;
    if (AMode == TTextPathMode::tpthEllipse && APoints.size() >= 3) {
        const double cx = APoints[0].X;
        const double cy = APoints[0].Y;
        // A radius of at least 1 keeps a flat or collapsed ellipse from having no length.
        const double rx = std::max(std::abs(double(APoints[1].X) - cx), 1.0);
        const double ry = std::max(std::abs(double(APoints[2].Y) - cy), 1.0);
        result.reserve(129);
        // The end is included so that point 128 returns to point 0; the closing segment then
        // counts in the length and can carry text.
        for (int i = 0; i <= 128; ++i) {
            const double a = i * 2 * std::numbers::pi / 128;
            result.push_back({static_cast<float>((std::cos(a) * rx + cx) * AMulX),
                              static_cast<float>((std::sin(a) * ry + cy) * AMulY)});
        }
    } else if (AMode != TTextPathMode::tpthEllipse && APoints.size() >= 2) {
        for (const TPoint& p : APoints)
            result.push_back({static_cast<float>(double(p.X) * AMulX), static_cast<float>(double(p.Y) * AMulY)});
    }
    return result;
}

double TextPathLength(std::span<const TTextPathPoint> APoints)
{
    double length = 0;
    for (std::size_t i = 1; i < APoints.size(); ++i)
        length += std::hypot(double(APoints[i].X) - APoints[i - 1].X, double(APoints[i].Y) - APoints[i - 1].Y);
    return length;
}

// Uses up the distance segment by segment. On (0,0), (10,0), (10,5) a distance of 12 leaves 2
// after the first segment and gives (10,2) with direction (0,1). A distance exactly at a joint
// belongs to the earlier segment, a negative one counts as 0, and one past the end returns false
// with both outputs zero.
bool TextPathPointAtDistance(std::span<const TTextPathPoint> APoints, TTextPathVector& APosition,
                             TTextPathVector& ADirection, double ADistance)
{
    APosition = {};
    ADirection = {};
    if (APoints.size() < 2) return false;
    double remaining = std::max(ADistance, 0.0);
    for (std::size_t i = 1; i < APoints.size(); ++i) {
        const double dx = double(APoints[i].X) - APoints[i - 1].X;
        const double dy = double(APoints[i].Y) - APoints[i - 1].Y;
        const double length = std::hypot(dx, dy);
        // Repeated points have no direction, and dividing by their length would fail.
        if (!(length > 0)) continue;
        if (length >= remaining) {
            APosition = {APoints[i - 1].X + dx * remaining / length, APoints[i - 1].Y + dy * remaining / length};
            ADirection = {dx / length, dy / length};
            return true;
        }
        remaining -= length;
    }
    return false;
}

// ATarget must not be the same raster as ASource, because it is cleared before the source is read.
// Without a path mode the source is copied unchanged; with a path that has no length the target
// stays cleared.
void RenderTextOnPath(const TTextRaster& ASource, std::span<const TPoint> APathPoints,
                      const TTextPlacementOptions& AOptions, std::int32_t AMulX, std::int32_t AMulY,
                      TTextRaster& ATarget)
{
    using namespace text_path_effects_cpp;
    ATarget.Clear();
    TTextPlacementOptions options = AOptions;
    options.Normalize();
    if (ASource.IsEmpty() || options.PathMode == TTextPathMode::tpthNone) {
        ATarget = ASource;
        return;
    }
    TPathWalk walk;
    if (!walk.Prepare(APathPoints, options, AMulX, AMulY)) return;
    const std::int32_t mx = walk.MulX;
    const std::int32_t my = walk.MulY;
    const double h = double(ASource.FHeight) * my;

    // Both passes walk the samples in the same order, so a later sample wins a shared pixel.
    auto walkSamples = [&](const std::function<void(TPoint, std::uint8_t)>& visit) {
        // Each set pixel is sampled mx by my times. The pitch scales the column but not the sample
        // within it: x = 3, mx = 2, pitch 1.5, start 10 and sx = 1 give 9 + 10 + 1.5 = 20.5.
        // Samples off the ends of an open path are dropped.
        for (std::int32_t y = 0; y < ASource.FHeight; ++y)
            for (std::int32_t x = 0; x < ASource.FWidth; ++x) {
                const std::size_t i = ASource.IndexOf(x, y);
                if (ASource.FMask[i] == 0) continue;
                for (std::int32_t sy = 0; sy < my; ++sy)
                    for (std::int32_t sx = 0; sx < mx; ++sx) {
                        double d = double(x) * mx * walk.Pitch + walk.Start + sx + 0.5;
                        if (!walk.FitDistance(d, false)) continue;
                        TPoint pixel;
                        if (walk.Place(d, double(y) * my + sy + 0.5, h, pixel)) visit(pixel, ASource.FPixels[i]);
                    }
            }
    };
    // The target can only be allocated once its extent is known, hence one pass for the bounds and
    // a second for the colours.
    TRect bounds;
    walkSamples([&](TPoint p, std::uint8_t) { bounds = UnionTextRect(bounds, {p.X, p.Y, p.X + 1, p.Y + 1}); });
    if (bounds.IsEmpty()) return;
    ATarget.Initialize(bounds);
    walkSamples([&](TPoint p, std::uint8_t color) { PaintAt(ATarget, p, color); });
}

// Maps one text position the way RenderTextOnPath maps the first sample of a pixel, so the two
// formulas must change together. AClampToEnds holds a position beyond an open path at its nearer
// end instead of failing; a closed path wraps either way. APoint is zero on failure.
bool MapTextPointOnPath(TTextPathVector APosition, std::int32_t ASourceHeight, std::span<const TPoint> APathPoints,
                        bool AClampToEnds, std::int32_t AMulX, std::int32_t AMulY, TPoint& APoint,
                        const TTextPlacementOptions& AOptions)
{
    using namespace text_path_effects_cpp;
    APoint = {};
    TTextPlacementOptions options = AOptions;
    options.Normalize();
    if (options.PathMode == TTextPathMode::tpthNone) return false;
    TPathWalk walk;
    if (!walk.Prepare(APathPoints, options, AMulX, AMulY)) return false;
    double d = walk.Start + walk.MulX * APosition.X * walk.Pitch + 0.5;
    if (!walk.FitDistance(d, AClampToEnds)) return false;
    TPoint pixel;
    if (!walk.Place(d, walk.MulY * APosition.Y + 0.5, double(ASourceHeight) * walk.MulY, pixel)) return false;
    APoint = pixel;
    return true;
}

// Each pixel's own colour is the base for the pattern, so "on" cells keep the text colours and
// "off" cells become holes in the mask. As ATarget is cleared first, it must not be ASource.
void ApplyDrawingPatternToRaster(const TTextRaster& ASource, const TBrushDefinition* ABrush,
                                 TBrushPatternAnchor APatternAnchor, TTextRaster& ATarget,
                                 std::uint8_t AMaxColorIndex, TPoint APatternOrigin)
{
    using namespace text_path_effects_cpp;
    ATarget.Clear();
    if (ASource.IsEmpty()) return;
    if (ABrush == nullptr || ABrush->PatternKind() == TBrushPatternKind::bpkSolid) {
        ATarget = ASource;
        return;
    }
    ATarget.Initialize(ASource.FBounds);
    ForEachMasked(ASource, [&](TPoint p, std::uint8_t value) {
        std::uint8_t color;
        if (PatternColor(ABrush, p, APatternOrigin, APatternAnchor, value, AMaxColorIndex, color))
            PaintAt(ATarget, p, color);
    });
}

// Every layer is measured from AShape itself, not from the bounds grown so far. A shape spanning
// 10 to 20 with a shadow offset of 3 and an outline of 2 spans 8 to 23.
TRect TextEffectLayerBounds(const TRect& AShape, const TTextPlacementOptions& AOptions)
{
    using enum TTextEffectLayerKind;
    TRect bounds = AShape;
    if (AShape.IsEmpty()) return bounds;
    for (const auto& layer : AOptions.EffectLayers()) {
        if (layer.Kind == telkShadow)
            bounds = UnionTextRect(bounds, {AShape.Left + layer.OffsetX, AShape.Top + layer.OffsetY,
                                            AShape.Right + layer.OffsetX, AShape.Bottom + layer.OffsetY});
        else if (layer.Kind == telkOutline)
            bounds = UnionTextRect(bounds, {AShape.Left - layer.Thickness, AShape.Top - layer.Thickness,
                                            AShape.Right + layer.Thickness, AShape.Bottom + layer.Thickness});
    }
    return bounds;
}

// The furthest any layer extends past the shape on a side. Layers do not add up: a shadow at (3,
// -5) with an outline of 2 reaches 5, not 7.
std::int32_t TextEffectLayerReach(const TTextPlacementOptions& AOptions)
{
    using enum TTextEffectLayerKind;
    std::int32_t reach = 0;
    for (const auto& layer : AOptions.EffectLayers()) {
        if (layer.Kind == telkShadow) reach = std::max({reach, std::abs(layer.OffsetX), std::abs(layer.OffsetY)});
        else if (layer.Kind == telkOutline) reach = std::max(reach, layer.Thickness);
    }
    return reach;
}

// Shadows and outlines are derived from AShape, while the glyph layer draws AGlyphs. The target is
// sized from AShape, so glyph pixels beyond those bounds are dropped. Layers are painted in list
// order and later ones cover earlier ones. ATarget must be neither input.
void ComposeTextEffectLayers(const TTextRaster& AShape, const TTextRaster& AGlyphs,
                             const TTextPlacementOptions& AOptions, std::uint8_t AMaxColorIndex,
                             const TTextEffectBrushes& ABrushes, TTextRaster& ATarget)
{
    using namespace text_path_effects_cpp;
    using enum TTextEffectLayerKind;
    ATarget.Clear();
    if (AShape.IsEmpty()) return;
    const std::vector<TTextEffectLayer> layers = AOptions.EffectLayers();
    // A list of one layer yields AGlyphs as it is, with its own bounds.
    if (layers.size() == 1) {
        ATarget = AGlyphs;
        return;
    }

    ATarget.Initialize(TextEffectLayerBounds(AShape.FBounds, AOptions));

    for (const auto& layer : layers) {
        if (layer.Kind == telkGlyph) {
            ForEachMasked(AGlyphs, [&](TPoint p, std::uint8_t color) { PaintAt(ATarget, p, color); });
            continue;
        }
        const TBrushDefinition* given = layer.Kind == telkShadow ? ABrushes.ShadowBrush : ABrushes.OutlineBrush;
        // The pattern is set on a clone, leaving the caller's brush as it was. Without a pattern
        // or a given brush this stays null, and PatternColor then paints the plain base colour.
        std::unique_ptr<TBrushDefinition> brush;
        if (layer.UsePattern && given != nullptr) {
            brush = given->Clone();
            brush->SetPatternKind(layer.PatternKind);
            if (layer.PatternKind == TBrushPatternKind::bpkCustom)
                brush->SetSelectedCustomPatternIndex(layer.CustomPatternIndex);
        }
        // The layer's own colour is lowered to the limit, unlike a pattern colour above it, which
        // is left out.
        const std::uint8_t base = std::min(layer.ColorIndex, AMaxColorIndex);
        auto paint = [&](TPoint p) {
            std::uint8_t color;
            if (PatternColor(brush.get(), p, ABrushes.PatternOrigin, ABrushes.PatternAnchor, base, AMaxColorIndex,
                             color))
                PaintAt(ATarget, p, color);
        };
        if (layer.Kind == telkShadow) {
            ForEachMasked(AShape, [&](TPoint p, std::uint8_t) { paint({p.X + layer.OffsetX, p.Y + layer.OffsetY}); });
        } else {
            // Stamps a square around every shape pixel: a thickness of 1 paints its 8 neighbours,
            // 0 paints nothing. The outline therefore also runs under the shape wherever pixels
            // adjoin. The reach must match TextEffectLayerBounds, or the edges would be cut off.
            const std::int32_t t = layer.Thickness;
            ForEachMasked(AShape, [&](TPoint p, std::uint8_t) {
                for (std::int32_t dy = -t; dy <= t; ++dy)
                    for (std::int32_t dx = -t; dx <= t; ++dx)
                        if (dx != 0 || dy != 0) paint({p.X + dx, p.Y + dy});
            });
        }
    }
}

// One raster serves as both the shape and the glyphs, with default brushes.
void ComposeTextEffects(const TTextRaster& ARaster, const TTextPlacementOptions& AOptions,
                        std::uint8_t AMaxColorIndex, TTextRaster& ATarget)
{
    ComposeTextEffectLayers(ARaster, ARaster, AOptions, AMaxColorIndex, {}, ATarget);
}

} // namespace orvik
