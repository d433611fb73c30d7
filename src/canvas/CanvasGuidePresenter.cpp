#include "canvas/CanvasGuidePresenter.h"

#include <algorithm>

namespace orvik {

TCanvasGuideAxisMetrics BuildCanvasGuideAxisMetrics(std::int32_t ASize, std::int32_t ALeadingOverscan,
                                                    std::int32_t ATrailingOverscan, std::int32_t APixelScale)
{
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
    const std::int64_t position = std::clamp(APosition, AAxis.ModelMin, std::max(AAxis.ModelMin, AAxis.ModelMax));
    const std::int64_t screen = (position + AAxis.LeadingOverscan) * AAxis.PixelScale;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(screen, INT32_MIN, INT32_MAX));
}

} // namespace orvik
