#pragma once
// Raster text bent along a line, ellipse or polyline, and decorated with effect layers (shadows,
// outlines, the glyphs on top), each painted in a colour or a brush pattern.
#include "model/BrushDefinition.h"
#include "model/Geometry.h"
#include "texttool/TextPlacementOptions.h"
#include "texttool/TextRaster.h"

#include <cstdint>
#include <span>
#include <vector>

namespace orvik {

struct TTextPathPoint {
    float X = 0;
    float Y = 0;
};

struct TTextPathVector {
    double X = 0;
    double Y = 0;
};

// Line and polyline: the points themselves; ellipse: 129 points from the centre and two radius
// handles. Coordinates multiplied by AMulX, AMulY (a square metric on wide-pixel modes).
std::vector<TTextPathPoint> BuildTextPathPoints(std::span<const TPoint> APoints, TTextPathMode AMode,
                                                std::int32_t AMulX, std::int32_t AMulY);
double TextPathLength(std::span<const TTextPathPoint> APoints);
// Position and unit direction at a distance along the path; false past its end.
bool TextPathPointAtDistance(std::span<const TTextPathPoint> APoints, TTextPathVector& APosition,
                             TTextPathVector& ADirection, double ADistance);

void RenderTextOnPath(const TTextRaster& ASource, std::span<const TPoint> APathPoints,
                      const TTextPlacementOptions& AOptions, std::int32_t AMulX, std::int32_t AMulY,
                      TTextRaster& ATarget);
// One point relative to the untransformed raster's top-left, carried along the same path.
bool MapTextPointOnPath(TTextPathVector APosition, std::int32_t ASourceHeight, std::span<const TPoint> APathPoints,
                        bool AClampToEnds, std::int32_t AMulX, std::int32_t AMulY, TPoint& APoint,
                        const TTextPlacementOptions& AOptions);

void ApplyDrawingPatternToRaster(const TTextRaster& ASource, const TBrushDefinition* ABrush,
                                 TBrushPatternAnchor APatternAnchor, TTextRaster& ATarget,
                                 std::uint8_t AMaxColorIndex, TPoint APatternOrigin);
// The brushes whose patterns the outline and shadow layers may take (none: plain colour), and
// where the patterns are anchored. Not owned.
struct TTextEffectBrushes {
    const TBrushDefinition* OutlineBrush = nullptr;
    const TBrushDefinition* ShadowBrush = nullptr;
    TBrushPatternAnchor PatternAnchor = TBrushPatternAnchor::bpaCanvas;
    TPoint PatternOrigin{};
};

// The rectangle the effect layers give text whose shape covers AShape.
TRect TextEffectLayerBounds(const TRect& AShape, const TTextPlacementOptions& AOptions);
// How far (in pixels, either axis) a pixel of the result may lie from the shape pixels it comes from.
std::int32_t TextEffectLayerReach(const TTextPlacementOptions& AOptions);

// AShape is the uncoloured text, AGlyphs the text as it is finally coloured; both share bounds.
void ComposeTextEffectLayers(const TTextRaster& AShape, const TTextRaster& AGlyphs,
                             const TTextPlacementOptions& AOptions, std::uint8_t AMaxColorIndex,
                             const TTextEffectBrushes& ABrushes, TTextRaster& ATarget);
void ComposeTextEffects(const TTextRaster& ARaster, const TTextPlacementOptions& AOptions,
                        std::uint8_t AMaxColorIndex, TTextRaster& ATarget);

} // namespace orvik
