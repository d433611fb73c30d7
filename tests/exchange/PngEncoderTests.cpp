#include "exchange/PngEncoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace orvik::png_encoder_tests {
namespace {

TRgbImage Picture(int AWidth, int AHeight, const std::function<TRgbPixel(int x, int y)>& AColour)
{
    TRgbImage picture(AWidth, AHeight);
    for (int y = 0; y < AHeight; ++y)
        for (int x = 0; x < AWidth; ++x) picture.Row(y)[x] = AColour(x, y);
    return picture;
}

// The same bytes as libpng, whatever filters the rows call for, across chunk boundaries, for one
// row, one column, on both sides of the size up to which libpng itself writes, and for a picture
// large enough to be filtered on several threads.
TEST(PngEncoder, WritesTheBytesLibpngWrites)
{
    std::mt19937 random(7);
    const auto noise = [&random](int, int) { return static_cast<TRgbPixel>(random()); };
    // Runs, steps and gradients: each filter wins somewhere.
    const auto blocks = [](int x, int y) {
        return 0xFF000000u | static_cast<TRgbPixel>(((x / 4) * 40 & 0xFF) << 16 | ((y / 3) * 24 & 0xFF) << 8 |
                                                    ((x + y) * 3 & 0xFF));
    };
    const auto gradient = [](int x, int y) {
        return static_cast<TRgbPixel>((x * 2 + y) & 0xFF) << 24 | static_cast<TRgbPixel>(x & 0xFF) << 16 |
               static_cast<TRgbPixel>((x * y) & 0xFF) << 8 | static_cast<TRgbPixel>(y & 0xFF);
    };
    struct TCase {
        const char* Name;
        int Width, Height;
        std::function<TRgbPixel(int, int)> Colour;
    };
    const TCase cases[] = {
        {"blocks", 320, 200, blocks},
        {"gradient", 257, 131, gradient},
        {"noise over many chunks", 300, 300, noise},
        {"one flat colour", 700, 400, [](int, int) { return 0xFF2040A0u; }},
        {"one row", 6000, 1, blocks},
        {"one column", 1, 6000, gradient},
        {"the largest libpng writes itself", 63, 86, blocks},
        {"the smallest written here", 63, 87, blocks},
        // Over 16 MiB as RGBA: its bands are filtered by other threads; the height is no whole
        // number of bands.
        {"filtered by several threads", 2100, 2001, blocks},
    };
    for (const TCase& c : cases)
        for (const bool alpha : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (alpha ? ", RGBA" : ", RGB"));
            const TRgbImage picture = Picture(c.Width, c.Height, c.Colour);
            EXPECT_EQ(EncodeTrueColourPng(picture, alpha), EncodeTrueColourPngWithLibpng(picture, alpha));
        }
}

} // namespace
} // namespace orvik::png_encoder_tests
