#pragma once
// The free-form selection tool's pure parts: building a contour from dragged points or clicked
// vertices, turning a closed contour into a selection (edges included, every enclosed part of a
// self-crossing contour selected), selecting by colour index, and combining a new shape with the
// previous selection.
#include "model/Geometry.h"
#include "model/SelectionRegion.h"

#include <cstdint>
#include <span>
#include <vector>

namespace orvik {

enum class TScalpelInputMode : std::uint8_t { simFreehand, simPolygon, simMagnetic };
enum class TScalpelSelectionOperation : std::uint8_t { ssoReplace, ssoAdd, ssoSubtract };

// Points in image pixels in drawing order; the closing edge back to the first point is implied.
using TScalpelContour = std::vector<TPoint>;

// One bit per pixel of a half-open rectangle; the plot target of the edge rasteriser.
class TScalpelRasterWriter {
public:
    // An area beyond any picture raises EArgumentException.
    explicit TScalpelRasterWriter(const TRect& ABounds);
    // Points outside the bounds are ignored.
    void SelectPixel(std::int32_t X, std::int32_t Y);
    bool IsSelected(std::int32_t X, std::int32_t Y) const;
    const TRect& Bounds() const { return FBounds; }

private:
    std::vector<std::uint8_t> FBits;
    TRect FBounds;
};

// Freehand step: every pixel of the straight path from the last point; straight runs keep only
// their end points.
void AddScalpelPointInterpolated(TScalpelContour& AContour, const TPoint& APoint);
// Polygon vertex; a repeat of the last point is dropped.
void AppendScalpelVertex(TScalpelContour& AContour, const TPoint& APoint);
bool DeleteScalpelVertex(TScalpelContour& AContour, std::int32_t AIndex);
// Right and bottom exclusive; (0, 0, 0, 0) for an empty contour.
TRect ScalpelPathBounds(std::span<const TPoint> AContour);
// The closed contour (more than 2 points) as a mask region, cut to AImageRect.
void RasterizeScalpelPolygon(std::span<const TPoint> AContour, const TRect& AImageRect, TSelectionRegion& ARegion);
// APixels: one colour index per pixel in row order. Contiguous: the 4-connected area of the
// index at APoint; otherwise every pixel of that index.
void SelectByColorIndex(std::span<const std::uint8_t> APixels, std::int32_t AWidth, std::int32_t AHeight,
                        const TPoint& APoint, bool AContiguous, TSelectionRegion& ARegion);
// AResult may be one of the inputs.
void CombineSelectionRegions(const TSelectionRegion& APrevious, const TSelectionRegion& AShape,
                             TScalpelSelectionOperation AOperation, TSelectionRegion& AResult);

} // namespace orvik
