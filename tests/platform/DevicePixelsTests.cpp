#include "platform/DevicePixels.h"

#include <gtest/gtest.h>

#include <string>

namespace orvik {
namespace {

// Positions reach the program in points, a device pixel divided by the ratio: on the odd device
// pixels of a doubled screen, and on most of one scaled by 1.5, they fall between whole points.
TEST(DevicePixels, APositionBetweenPointsNamesThePointItsDevicePixelShows)
{
    struct Case {
        double Position;
        double Ratio;
        int Pixel;
        int Point;
    };
    const Case cases[] = {
        // A line two device pixels tall at screen rows 500 to 503: the pointer's line, not the next.
        {250.0, 2.0, 500, 250},
        {250.5, 2.0, 501, 250},
        {251.0, 2.0, 502, 251},
        {251.5, 2.0, 503, 251},
        // Scaled by 1.5 a point is one or two device pixels; one of them straddles two points.
        {0.0, 1.5, 0, 0},
        {1.0 / 1.5, 1.5, 1, 1},
        {2.0 / 1.5, 1.5, 2, 1},
        {3.0 / 1.5, 1.5, 3, 2},
        {829.0 / 1.5, 1.5, 829, 553},
        // Left of or above the window.
        {-0.5, 2.0, -1, -1},
        {-1.0 / 1.5, 1.5, -1, -1},
        // An unscaled screen, also given a ratio it cannot have.
        {17.0, 1.0, 17, 17},
        {17.0, 0.0, 17, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Position) + " at " + std::to_string(c.Ratio));
        EXPECT_EQ(DevicePixelAt(c.Position, c.Ratio), c.Pixel);
        EXPECT_EQ(PointAtDevicePixel(c.Pixel, c.Ratio), c.Point);
    }
}

// What the painting puts on each device pixel is the point a pointer resting there names; every
// point is painted, in order, on the device pixels its own.
TEST(DevicePixels, ThePaintingShowsEachPointWhereThePointerNamesIt)
{
    for (const double ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0}) {
        for (const int first : {-7, 0, 3, 250}) {
            SCOPED_TRACE(std::to_string(ratio) + " from " + std::to_string(first));
            constexpr int Count = 23;
            const TDevicePixelRun run = DevicePixelsShowing(first, Count, ratio);
            ASSERT_FALSE(run.Points.empty());
            EXPECT_EQ(run.Points.front(), first);
            EXPECT_EQ(run.Points.back(), first + Count - 1);
            EXPECT_LT(PointAtDevicePixel(run.First - 1, ratio), first) << "a pixel of the first point left out";
            EXPECT_GE(PointAtDevicePixel(run.First + static_cast<int>(run.Points.size()), ratio), first + Count)
                << "a pixel of the last point left out";
            for (std::size_t i = 0; i < run.Points.size(); ++i) {
                const int pixel = run.First + static_cast<int>(i);
                if (i > 0) {
                    ASSERT_LE(run.Points[i] - run.Points[i - 1], 1) << "point skipped before pixel " << pixel;
                }
                EXPECT_EQ(PointAtDevicePixel(DevicePixelAt(pixel / ratio, ratio), ratio), run.Points[i])
                    << "device pixel " << pixel;
            }
        }
    }
    EXPECT_TRUE(DevicePixelsShowing(5, 0, 2.0).Points.empty());
}

} // namespace
} // namespace orvik
