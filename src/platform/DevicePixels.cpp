#include "platform/DevicePixels.h"

#include <cmath>

namespace orvik::device_pixels_cpp {
namespace {

double UsableRatio(double ARatio) { return ARatio > 0.0 ? ARatio : 1.0; }

} // namespace
} // namespace orvik::device_pixels_cpp

namespace orvik {

using device_pixels_cpp::UsableRatio;

std::int32_t DevicePixelAt(double APosition, double ARatio)
{
    // A position in points is a device pixel divided by the ratio: multiplied back, the division's
    // rounding must not drop it to the pixel before.
    constexpr double Rounding = 1e-6;
    return static_cast<std::int32_t>(std::floor(APosition * UsableRatio(ARatio) + Rounding));
}

std::int32_t PointAtDevicePixel(std::int32_t APixel, double ARatio)
{
    return static_cast<std::int32_t>(std::floor((static_cast<double>(APixel) + 0.5) / UsableRatio(ARatio)));
}

TDevicePixelRun DevicePixelsShowing(std::int32_t AFirst, std::int32_t ACount, double ARatio)
{
    TDevicePixelRun run;
    if (ACount <= 0) return run;
    const double ratio = UsableRatio(ARatio);
    // The pixel before the one at the first point's edge shows the point before it.
    std::int32_t pixel = static_cast<std::int32_t>(std::floor(AFirst * ratio)) - 1;
    while (PointAtDevicePixel(pixel, ratio) < AFirst) ++pixel;
    run.First = pixel;
    const std::int64_t end = std::int64_t(AFirst) + ACount;
    for (std::int32_t point = PointAtDevicePixel(pixel, ratio); point < end; point = PointAtDevicePixel(++pixel, ratio))
        run.Points.push_back(point);
    return run;
}

} // namespace orvik
