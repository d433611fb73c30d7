#include "model/AtariColorModel.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// How the Atari makes a colour
//
// A colour code holds a hue in its high nibble and a luminance in its low nibble. GTIA sends the
// luminance as the level of the picture signal and the hue as the phase of the colour subcarrier
// laid over it, always with the same amplitude:
// - hue 0 switches the subcarrier off, so the luminance alone shows: the greys;
// - hues 1 to 15 take the subcarrier from successive taps of a delay line, each tap lagging the one
//   before by the same angle. A trimmer on the board sets that delay, so machines differ a little;
//   the trim below is this model's own.
// The set measures the subcarrier's phase against the colour burst sent at the start of each line
// and turns phase and amplitude into two colour-difference signals.
//
// Decoding. On the plane of U = 0.492 (B - Y) and V = 0.877 (R - Y) the burst stands at 180 degrees
// (along -U). NTSC sets decode I and Q, which are U and V turned by 33 degrees: the same point of the
// same plane, so one decoder in U and V serves both standards. A hue lagging the burst by d degrees
// stands at 180 - d; with the chroma amplitude S:
//   U = S cos(180 - d),  V = S sin(180 - d)
//   R = Y + 1.140 V,  G = Y - 0.395 U - 0.581 V,  B = Y + 2.032 U
// The signal is gamma-corrected at the source, so R, G and B go to the screen as they come out,
// clipped to its range: colours pale towards black and white at the ends of the luminance scale.
//
// Luminance. Sixteen even steps from black (0) to white (15). The normal modes keep only bits 3-1 of
// a colour register, so there 2n and 2n + 1 look alike; the GTIA 16-shade mode shows all sixteen, so
// every code gets its own step.
//
// Hue phase, this model's trim of the two machines:
// - NTSC: hue h lags the burst by h steps of 25 degrees. Hue 1 is gold, a step past the burst's own
//   yellow-green; fourteen steps come to just short of a full turn, so hue 15 lands close to hue 1.
// - PAL: the burst swings 45 degrees either side of -U from line to line, V is inverted every other
//   line, and the set averages each line with the one before. The reference is therefore -U, and a
//   phase error of the machine weakens a colour instead of turning its hue (PAL sets have no tint
//   control). Hue h lags by (h - 1/2) steps of 24 degrees: the fifteen hues share the turn evenly,
//   placed symmetrically about -U, and none repeats.

namespace orvik::atari_color_model_cpp {
namespace {

// Of the black-to-white swing.
constexpr double ChromaAmplitude = 0.28;
constexpr double BurstAngle = 180.0;

struct THueTrim {
    double FirstLag; // of hue 1, in degrees
    double Step;
};

THueTrim HueTrim(TAtariVideoStandard standard)
{
    return standard == TAtariVideoStandard::avsNTSC ? THueTrim{25.0, 25.0} : THueTrim{12.0, 24.0};
}

std::uint8_t ScreenLevel(double level)
{
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(RoundHalfAway(level * 255.0), 0, 255));
}

} // namespace
} // namespace orvik::atari_color_model_cpp

namespace orvik {

TActPaletteData ComputeAtariPalette(TAtariVideoStandard AStandard)
{
    using namespace atari_color_model_cpp;
    const THueTrim trim = HueTrim(AStandard);
    TActPaletteData data{};
    for (int hue = 0; hue < 16; ++hue) {
        double u = 0.0, v = 0.0;
        if (hue != 0) {
            const double lag = trim.FirstLag + (hue - 1) * trim.Step;
            const double angle = (BurstAngle - lag) * std::numbers::pi / 180.0;
            u = ChromaAmplitude * std::cos(angle);
            v = ChromaAmplitude * std::sin(angle);
        }
        for (int luminance = 0; luminance < 16; ++luminance) {
            const double y = luminance / 15.0;
            const std::size_t at = 3 * static_cast<std::size_t>(hue * 16 + luminance);
            data[at] = ScreenLevel(y + 1.140 * v);
            data[at + 1] = ScreenLevel(y - 0.395 * u - 0.581 * v);
            data[at + 2] = ScreenLevel(y + 2.032 * u);
        }
    }
    return data;
}

std::string AtariPaletteFileName(TAtariVideoStandard AStandard)
{
    // The field rate in the name sorts PAL before NTSC.
    return AStandard == TAtariVideoStandard::avsNTSC ? "Atari 60 Hz NTSC.act" : "Atari 50 Hz PAL.act";
}

} // namespace orvik
