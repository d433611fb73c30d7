#pragma once
// Paints a guide ruler: ticks with labels, the border towards the canvas, and a marker for every
// guide of the ruler's orientation, the dragged one at its preview place with its position.
#include "canvas/CanvasGuidePresenter.h"
#include "model/Geometry.h"
#include "platform/Color.h"

#include <cstdint>
#include <string>

namespace orvik {

class TCanvas;
class TCanvasGuideCollection;

enum class TCanvasGuideRulerOrientation : std::uint8_t { cgroHorizontal, cgroVertical };

struct TCanvasGuideRulerPresentation {
    TCanvas* Canvas = nullptr;
    TRect ClientRect;
    // The area to repaint, in client coordinates.
    TRect ClipRect;
    TCanvasGuideRulerOrientation Orientation = TCanvasGuideRulerOrientation::cgroHorizontal;
    TCanvasGuideAxisMetrics Axis;
    // Client coordinate of ruler coordinate 0.
    std::int32_t ContentOrigin = 0;
    TColor BackgroundColor = 0;
    TColor TextColor = 0;
    TColor BorderColor = 0;
    TColor MarkerColor = 0;
    TColor HotMarkerColor = 0;
    std::string FontName;
    const TCanvasGuideCollection* Guides = nullptr;
    std::int32_t MinimumMajorPixels = 0;
    std::int32_t MarkerSize = 0;
    std::uint32_t HoverGuideId = 0;
    bool PreviewActive = false;
    std::uint32_t PreviewGuideId = 0;
    std::int32_t PreviewPosition = 0;
};

void PaintCanvasGuideRuler(const TCanvasGuideRulerPresentation& APresentation);
// The square where the rulers meet, with its right and bottom edges in the border colour.
void PaintGuideRulerCorner(TCanvas* ACanvas, const TRect& ARect, TColor AFillColor, TColor ABorderColor);

} // namespace orvik
