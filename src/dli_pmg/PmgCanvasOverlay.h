#pragma once
// Where P/M path points and PMG objects lie on the graphics canvas, and the three overlays drawn
// over it: the path editor (curves and key points of the selected path), a PMG block being moved
// and the outline of an HPOS segment being dragged. Stateless; the DLI and PMG coordinators fill
// the inputs during the main window's paint.
//
// The canvas shows the display area (image plus overscan) at PixelWidth x PixelHeight canvas
// pixels per image pixel. Horizontal positions are hires sub-pixels, AspectX of them per image
// pixel: sub-pixel s lies at canvas x PixelWidth * s / AspectX; image line L starts at canvas y
// PixelHeight * (L + OverscanTop).
#include "model/DliAutomation.h"
#include "model/Geometry.h"
#include "model/PmgGraphics.h"
#include "platform/Color.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace orvik {

class TCanvas;

using TCanvasRectArray = std::vector<TRect>;
// Object bits [ABitLeft, ABitRight) on native PMG lines [ALineTop, ALineBottom) as a rectangle of
// display pixels.
using TPmgNativeRectMapper =
    std::function<TRect(int ABitLeft, int ABitRight, int ALineTop, int ALineBottom)>;

struct TPmgMoveOverlayPresentation {
    TCanvas* Canvas = nullptr;
    // Canvas rectangles of the moved set bits.
    TCanvasRectArray BitRects;
    // In display pixels.
    TRect SelectionRect;
    std::int32_t PixelWidth = 1;
    std::int32_t PixelHeight = 1;
    TColor Color = 0;
};

struct TDliPathOverlayPresentation {
    TCanvas* Canvas = nullptr;
    const TDliAutomation* Automation = nullptr;
    // The path's first track, the one whose points are edited.
    const TDliAutomationTrack* SelectedTrack = nullptr;
    std::int32_t SelectedPointIndex = -1;
    TAtariScreenGeometry Geometry;
    std::int32_t AspectX = 1;
    std::int32_t PixelWidth = 1;
    std::int32_t PixelHeight = 1;
};

// How far off the canvas a missing point is placed.
inline constexpr TPoint PathPointNowhere{-10000, -10000};

// The centre of the point's line at its HPOS; PathPointNowhere without track or point.
TPoint PathPointCanvasPosition(const TDliAutomationTrack* ATrack, int AIndex, const TAtariScreenGeometry& AGeometry,
                               int APixelHeight, int APixelWidth, int AAspectX);
// The first point within AReach canvas pixels (both axes); -1 when none.
int FindPathPointAt(const TDliAutomationTrack* ATrack, int X, int Y, int AReach, int APixelHeight, int APixelWidth,
                    int AAspectX, const TAtariScreenGeometry& AGeometry);
// The line and HPOS under a canvas point, clamped to the image and to 0..255; false (both 0)
// without a zoom or an image.
bool PathValueAtCanvasPoint(int X, int Y, const TAtariScreenGeometry& AGeometry, int& AValue, int& ALine,
                            int AImageHeight, int APixelHeight, int APixelWidth, int AAspectX);
// An HPOS segment ASubWidth sub-pixels wide over display rows [ATopRow, ABottomRow); never empty
// horizontally.
TRect HposSegmentCanvasRect(int AHPos, int ATopRow, int ABottomRow, int APixelHeight, int APixelWidth, int AAspectX,
                            const TAtariScreenGeometry& AGeometry, int ASubWidth);
// Canvas rectangles of the set bytes of an AWidth x AHeight block (row by row); bytes past ABits
// count as clear.
TCanvasRectArray BuildPmgMoveOverlayRects(std::span<const std::uint8_t> ABits, int AWidth, int AHeight,
                                          const TPmgNativeRectMapper& AMapper, int ABitLeft, int ALineTop,
                                          int APixelHeight, int APixelWidth);

void PaintPmgMoveOverlay(const TPmgMoveOverlayPresentation& APresentation);
void PaintHposDragOutline(TCanvas* ACanvas, const TRect& ARect, TColor AColor);
// Every HPOS track of the path sampled once per output line (so repeat, phase and interpolation
// show as the generated program will have them), then the selected track's key points.
void PaintDliPathEditor(const TDliPathOverlayPresentation& APresentation);

} // namespace orvik
