#pragma once
// Where guide positions land on the canvas and its rulers along one axis. A guide position is a
// picture pixel that may reach into the overscan on either side; a ruler coordinate counts screen
// pixels from the canvas's leading edge, overscan included.
#include <cstdint>

namespace orvik {

struct TCanvasGuideAxisMetrics {
    std::int32_t ModelMin = 0;
    std::int32_t ModelMax = 0;
    std::int32_t LeadingOverscan = 0;
    // Screen pixels per picture pixel along the axis.
    std::int32_t PixelScale = 1;
    std::int32_t CanvasExtent = 0;
    bool operator==(const TCanvasGuideAxisMetrics&) const = default;
};

// Sizes below 1, overscans below 0 and scales below 1 are raised to those floors first.
TCanvasGuideAxisMetrics BuildCanvasGuideAxisMetrics(std::int32_t ASize, std::int32_t ALeadingOverscan,
                                                    std::int32_t ATrailingOverscan, std::int32_t APixelScale);
// The position is clamped into the axis first.
std::int32_t CanvasGuideModelToScreen(std::int32_t APosition, const TCanvasGuideAxisMetrics& AAxis);

} // namespace orvik
