#pragma once
// Where guide positions land on the canvas and its rulers along one axis. A guide position is a
// picture pixel that may reach into the overscan on either side; a ruler coordinate counts screen
// pixels from the canvas's leading edge, overscan included.
#include <cstdint>
#include <vector>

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
// The picture pixel under a ruler coordinate (negative ones count as 0), clamped into the axis.
std::int32_t CanvasGuideScreenToModel(std::int32_t ACoordinate, const TCanvasGuideAxisMetrics& AAxis);

// Tick spacing in picture pixels: a labelled major tick every Major, a small one every Minor.
struct TCanvasGuideRulerSteps {
    std::int32_t Major = 1;
    std::int32_t Minor = 1;
    bool operator==(const TCanvasGuideRulerSteps&) const = default;
};
// The smallest of 1, 2 or 5 times a power of ten whose labels stand at least AMinimumMajorPixels
// apart on the screen.
TCanvasGuideRulerSteps CanvasGuideRulerSteps(std::int32_t APixelScale, std::int32_t AMinimumMajorPixels);

struct TCanvasGuideTick {
    std::int32_t Position = 0;
    std::int32_t Coordinate = 0;
    bool Major = false;
    bool operator==(const TCanvasGuideTick&) const = default;
};
using TCanvasGuideTickArray = std::vector<TCanvasGuideTick>;
// The ticks whose ruler coordinate c lies in AFrom <= c < ATo.
TCanvasGuideTickArray BuildCanvasGuideTicks(const TCanvasGuideAxisMetrics& AAxis, TCanvasGuideRulerSteps ASteps,
                                            std::int32_t AFrom, std::int32_t ATo);

} // namespace orvik
