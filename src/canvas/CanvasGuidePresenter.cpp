/*
 * Converts guide positions to ruler pixels and back, and works out which ticks a ruler shows.
 * BuildCanvasGuideAxisMetrics prepares the axis that both conversions and BuildCanvasGuideTicks
 * read, while CanvasGuideRulerSteps gives the tick spacing for a zoom level.
 */
#include "canvas/CanvasGuidePresenter.h"

#include <algorithm>

namespace orvik {

TCanvasGuideAxisMetrics BuildCanvasGuideAxisMetrics(std::int32_t ASize, std::int32_t ALeadingOverscan,
                                                    std::int32_t ATrailingOverscan, std::int32_t APixelScale)
{
    // At least 1, so ModelMax never falls below ModelMin. Size 100 with overscans 10 and 20 at
    // scale 4 gives positions -10..119 and an extent of 520 pixels.
    const std::int64_t size = std::max(ASize, 1);
    const std::int64_t leading = std::max(ALeadingOverscan, 0);
    const std::int64_t trailing = std::max(ATrailingOverscan, 0);
    const std::int64_t scale = std::max(APixelScale, 1);
    constexpr std::int64_t limit = INT32_MAX;
    TCanvasGuideAxisMetrics axis;
    axis.ModelMin = static_cast<std::int32_t>(-leading);
    axis.ModelMax = static_cast<std::int32_t>(std::min(size + trailing - 1, limit));
    axis.LeadingOverscan = static_cast<std::int32_t>(leading);
    axis.PixelScale = static_cast<std::int32_t>(scale);
    axis.CanvasExtent = static_cast<std::int32_t>(std::min(scale * (size + leading + trailing), limit));
    return axis;
}

std::int32_t CanvasGuideModelToScreen(std::int32_t APosition, const TCanvasGuideAxisMetrics& AAxis)
{
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    const std::int64_t position = std::clamp(APosition, AAxis.ModelMin, std::max(AAxis.ModelMin, AAxis.ModelMax));
    const std::int64_t screen = (position + AAxis.LeadingOverscan) * AAxis.PixelScale;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(screen, INT32_MIN, INT32_MAX));
}

std::int32_t CanvasGuideScreenToModel(std::int32_t ACoordinate, const TCanvasGuideAxisMetrics& AAxis)
{
    // Raising negative coordinates to 0 keeps the division rounding down. With scale 4 and leading
    // overscan 10, pixels 60..63 all give position 5.
    const std::int64_t model =
        std::int64_t(std::max(ACoordinate, 0)) / std::max(AAxis.PixelScale, 1) - AAxis.LeadingOverscan;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(model, AAxis.ModelMin, std::max(AAxis.ModelMin, AAxis.ModelMax)));
}

TCanvasGuideRulerSteps CanvasGuideRulerSteps(std::int32_t APixelScale, std::int32_t AMinimumMajorPixels)
{
    const std::int64_t minimum = std::max(AMinimumMajorPixels, 1);
    const std::int64_t scale = std::max(APixelScale, 1);
    // Rounded up, so a major step is never narrower than the minimum. For 50 pixels at scale 4,
    // need is 13: decade becomes 10, 10 is too small, 20 fits, giving major 20 and minor 5.
    const std::int64_t need = std::max<std::int64_t>((minimum + scale - 1) / scale, 1);
    std::int64_t decade = 1;
    while (5 * decade < need && decade <= 214748364) decade *= 10;
    TCanvasGuideRulerSteps steps;
    if (decade >= need) {
        steps.Major = static_cast<std::int32_t>(decade);
        // decade / 5 is 0 for a decade of 1, hence the floor of 1.
        steps.Minor = static_cast<std::int32_t>(std::max<std::int64_t>(decade / 5, 1));
    } else if (2 * decade >= need) {
        steps.Major = static_cast<std::int32_t>(2 * decade);
        steps.Minor = static_cast<std::int32_t>(std::max<std::int64_t>(decade / 2, 1));
    } else {
        steps.Major = static_cast<std::int32_t>(std::min<std::int64_t>(5 * decade, INT32_MAX));
        steps.Minor = static_cast<std::int32_t>(decade);
    }
    return steps;
}

TCanvasGuideTickArray BuildCanvasGuideTicks(const TCanvasGuideAxisMetrics& AAxis, TCanvasGuideRulerSteps ASteps,
                                            std::int32_t AFrom, std::int32_t ATo)
{
    TCanvasGuideTickArray ticks;
    if (AFrom >= ATo) return ticks;
    const std::int64_t major = std::max(ASteps.Major, 1);
    const std::int64_t minor = std::max(ASteps.Minor, 1);
    const std::int64_t from = CanvasGuideScreenToModel(AFrom, AAxis);
    // Down to a multiple of the minor step, toward minus infinity.
    std::int64_t first = from - (((from % minor) + minor) % minor);
    first = std::max<std::int64_t>(first, AAxis.ModelMin);
    // ATo is exclusive, so the last pixel is ATo - 1.
    const std::int64_t last = CanvasGuideScreenToModel(ATo - 1, AAxis);
    // The 64-bit counter cannot wrap when a step passes the 32-bit limit.
    for (std::int64_t position = first; position <= last; position += minor) {
        const auto p = static_cast<std::int32_t>(position);
        const std::int32_t coordinate = CanvasGuideModelToScreen(p, AAxis);
        // Rounding down may have put the first tick before AFrom. The remainder is 0 for negative
        // multiples too, so major ticks also work left of zero.
        if (coordinate >= AFrom && coordinate < ATo) ticks.push_back({p, coordinate, position % major == 0});
    }
    return ticks;
}

} // namespace orvik
