#pragma once
// A screen of ARatio device pixels per point (a scaled desktop) shows a painting made in points
// enlarged: each device pixel shows the point its centre lies in. The pointer rests on a whole
// device pixel and is read back by the same rule, so the point it names is the one drawn under it.
// Positions count from the window's top left corner, in points; a ratio of 0 or less counts as 1.
#include <cstdint>
#include <vector>

namespace orvik {

// The device pixel a position lies on.
std::int32_t DevicePixelAt(double APosition, double ARatio);
// The point a device pixel shows.
std::int32_t PointAtDevicePixel(std::int32_t APixel, double ARatio);

// The device pixels that show the points AFirst .. AFirst + ACount - 1: the first of them and, for
// it and each one after, the point it shows.
struct TDevicePixelRun {
    std::int32_t First = 0;
    std::vector<std::int32_t> Points;
};
TDevicePixelRun DevicePixelsShowing(std::int32_t AFirst, std::int32_t ACount, double ARatio);

} // namespace orvik
