/*
 * Checks the computed PAL and NTSC palettes by the properties their colours must have, not against
 * a table of stored values. ColourOf picks a colour out of the palette bytes, Luma and HueAngle
 * turn it into a brightness and a direction on the colour wheel, and Lag compares two directions.
 * The greys and the rise in brightness are checked for both standards, then the spacing of the
 * hues within each one, and last the difference between the two.
 */
#include "model/AtariColorModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvik::atari_color_model_tests {
namespace {

using enum TAtariVideoStandard;

struct TRgb {
    int R, G, B;
};

TRgb ColourOf(const TActPaletteData& data, int code)
{
    // Three bytes a colour, red first: code 0x17 is 23, so its bytes are 69, 70 and 71.
    const std::size_t at = 3 * static_cast<std::size_t>(code);
    return {data[at], data[at + 1], data[at + 2]};
}

// Brightness by the television's weights, in thousandths of a level.
int Luma(TRgb c) { return 299 * c.R + 587 * c.G + 114 * c.B; }

// Where a colour stands on the U-V plane, in degrees from +U towards +V; -U is 180.
double HueAngle(TRgb c)
{
    const double y = 0.299 * c.R + 0.587 * c.G + 0.114 * c.B;
    // atan2 answers in -180..180, so the next line moves negative angles up by a full turn.
    const double degrees = std::atan2(0.877 * (c.R - y), 0.492 * (c.B - y)) * 180.0 / std::numbers::pi;
    return degrees < 0 ? degrees + 360.0 : degrees;
}

// How far b stands clockwise (towards a later hue) from a, in -180..180.
double Lag(double a, double b)
{
    // Adding 540, a full turn and a half, keeps the operand of fmod positive. Angles 5 and 355
    // give -350 + 540 = 190, and 190 - 180 is a lag of 10 across the zero line.
    return std::fmod(a - b + 540.0, 360.0) - 180.0;
}

// The middle of the scale, where colours clip least.
constexpr int MidLuminance = 7;

const TAtariVideoStandard Standards[] = {avsPAL, avsNTSC};

TEST(AtariColorModel, GreysRiseEvenlyAndEveryHueBrightensWithItsLuminance)
{
    for (const TAtariVideoStandard standard : Standards) {
        SCOPED_TRACE(AtariPaletteFileName(standard));
        const TActPaletteData data = ComputeAtariPalette(standard);
        EXPECT_EQ(ComputeAtariPalette(standard), data);
        for (int luminance = 0; luminance < 16; ++luminance) {
            const TRgb grey = ColourOf(data, luminance);
            EXPECT_EQ(grey.R, 17 * luminance) << luminance;
            EXPECT_EQ(grey.G, grey.R) << luminance;
            EXPECT_EQ(grey.B, grey.R) << luminance;
        }
        for (int hue = 1; hue < 16; ++hue) {
            for (int luminance = 1; luminance < 16; ++luminance)
                EXPECT_GT(Luma(ColourOf(data, hue * 16 + luminance)), Luma(ColourOf(data, hue * 16 + luminance - 1)))
                    << hue << " " << luminance;
            const TRgb mid = ColourOf(data, hue * 16 + MidLuminance);
            // A grey lies at the centre of the U-V plane and has no usable angle, so the hue tests
            // below depend on this spread.
            EXPECT_GE(std::max({mid.R, mid.G, mid.B}) - std::min({mid.R, mid.G, mid.B}), 64) << "grey hue " << hue;
        }
    }
}

TEST(AtariColorModel, HuesGoRoundTheWheelFromTheBurst)
{
    struct Case {
        TAtariVideoStandard Standard;
        bool Hue15NearHue1;
    };
    const Case cases[] = {{avsPAL, false}, {avsNTSC, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(AtariPaletteFileName(c.Standard));
        const TActPaletteData data = ComputeAtariPalette(c.Standard);
        auto angle = [&](int hue) { return HueAngle(ColourOf(data, hue * 16 + MidLuminance)); };
        // Hue 1 sits just past the burst on -U, each further hue a little later in the same direction.
        EXPECT_GT(Lag(180.0, angle(1)), 0.0);
        EXPECT_LT(Lag(180.0, angle(1)), 35.0);
        for (int hue = 2; hue < 16; ++hue) {
            const double lag = Lag(angle(hue - 1), angle(hue));
            EXPECT_GT(lag, 18.0) << hue;
            EXPECT_LT(lag, 32.0) << hue;
        }
        // Lag is signed and hue 15 may stand on either side of hue 1, so only the distance counts.
        const double apart = std::abs(Lag(angle(1), angle(15)));
        if (c.Hue15NearHue1)
            EXPECT_LT(apart, 15.0);
        else
            EXPECT_GT(apart, 20.0);
    }
}

TEST(AtariColorModel, PalAndNtscShareTheGreysButNotTheHues)
{
    const TActPaletteData pal = ComputeAtariPalette(avsPAL);
    const TActPaletteData ntsc = ComputeAtariPalette(avsNTSC);
    // The first 48 bytes are the 16 greys of hue 0.
    EXPECT_TRUE(std::equal(pal.begin(), pal.begin() + 48, ntsc.begin()));
    for (int hue = 1; hue < 16; ++hue)
        EXPECT_GT(std::abs(Lag(HueAngle(ColourOf(pal, hue * 16 + MidLuminance)),
                               HueAngle(ColourOf(ntsc, hue * 16 + MidLuminance)))),
                  8.0)
            << hue;
}

} // namespace
} // namespace orvik::atari_color_model_tests
