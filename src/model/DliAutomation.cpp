/*
 * Turns sparse key points into a register value for a given raster line, either as a plain number
 * or as an Atari colour. A track finds the two points around the line, works out how far between
 * them it lies, and passes that fraction to one of several blending methods, some of which dither
 * by line number. An automation owns tracks for different registers and folds repeats and phase
 * into the line at which they are to be read; EvaluationLine does that folding and the caller
 * passes its result to the tracks. The evaluation relies on points sorted by line with no two on
 * the same line, which the track's editing methods keep. Copies are deep, so no two automations
 * share tracks or points.
 */
#include "model/DliAutomation.h"

#include "model/AtariPalette.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvik {

using enum TDliAutomationInterpolation;
using enum TDliAutomationColorInterpolation;

namespace {

// Kept apart from the template below so that each instance of CheckIndex shares one throwing path.
[[noreturn]] void RaiseListIndex(int index)
{
    throw EArgumentOutOfRangeException(AppMessageTextFmt("Indeks listy poza zakresem: %d.", {index}));
}

template <typename T>
void CheckIndex(const std::vector<T>& items, int index)
{
    // The accessors and delete methods below index their vectors without further tests, so this
    // has to run first.
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) RaiseListIndex(index);
}

// Ordered 8x1 dither threshold of a line.
double DitherThreshold(int line)
{
    // The thresholds run from 0.5/8 to 7.5/8, strictly between 0 and 1: a share of 0 picks no line
    // and a share of 1 picks every line. Neighbouring lines get distant thresholds, so a share of
    // one half alternates line by line instead of forming blocks.
    static const int table[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // The double remainder keeps the table index in 0..7 for negative lines too: -1 gives 7.
    return (table[((line % 8) + 8) % 8] + 0.5) / 8.0;
}

// Takes 64 bits so that a rounded result outside the byte range is cut to 0 or 255 instead of
// wrapping round.
std::uint8_t ClampByte(std::int64_t v) { return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255)); }

// A colour byte holds the hue in its high four bits and the luminance in its low four: 0x3A is hue
// 3, luminance 10.
int Hue(std::uint8_t v) { return v / 16; }
int Lum(std::uint8_t v) { return v & 15; }

// Hue difference the short way round the 16-hue circle; exactly 8 goes forward.
int WrappedHueDelta(std::uint8_t from, std::uint8_t to)
{
    // The result stays within -8..8. From hue 14 to hue 1 the plain difference is -13, which
    // becomes 3: up through 15 and 0.
    int dh = Hue(to) - Hue(from);
    if (dh >= 9) dh -= 16;
    if (dh < -8) dh += 16;
    return dh;
}

using TPoints = std::vector<std::unique_ptr<TDliAutomationKeyPoint>>;

// Where a line falls among the key points: straight on a point's value (Direct) or between P and Q.
struct TSegment {
    // When set, only DirectValue counts; otherwise PIndex, QIndex and T do.
    bool Direct = false;
    std::uint8_t DirectValue = 0;
    int PIndex = 0;
    int QIndex = 0;
    // Fraction of the way from P to Q, above 0 and at most 1; it is 1 on Q's own line.
    double T = 0.0;
};

// Fails only for an empty track. Needs the points sorted by line with no duplicates.
bool FindSegment(const TPoints& points, int line, TDliAutomationInterpolation interpolation, TSegment& s)
{
    if (points.empty()) return false;
    const int n = static_cast<int>(points.size());
    // Lines up to the first point hold its value and lines from the last point on hold the last
    // value, so nothing is extrapolated.
    if (n == 1 || line <= points.front()->Line) {
        s.Direct = true;
        s.DirectValue = points.front()->Value;
        return true;
    }
    if (line >= points.back()->Line) {
        s.Direct = true;
        s.DirectValue = points.back()->Value;
        return true;
    }
    // Stops at the first point whose line is not below the one asked for. With the ends handled
    // above, this gives P.Line < line <= Q.Line.
    int q = 1;
    while (q < n - 1 && points[static_cast<std::size_t>(q)]->Line < line) ++q;
    const auto& P = *points[static_cast<std::size_t>(q - 1)];
    const auto& Q = *points[static_cast<std::size_t>(q)];
    // A step holds each point's value from its own line to the line before the next point.
    if (interpolation == daiStep) {
        s.Direct = true;
        s.DirectValue = Q.Line == line ? Q.Value : P.Value;
        return true;
    }
    s.PIndex = q - 1;
    s.QIndex = q;
    // Two points on one line would make the divisor zero; AddPoint and UpdatePoint prevent that by
    // merging them.
    s.T = static_cast<double>(line - P.Line) / static_cast<double>(Q.Line - P.Line);
    // Eases in and out with 3t^2 - 2t^3: a quarter of the way becomes 0.15625, while 0.5 and 1
    // stay put.
    if (interpolation == daiSmoothStep) s.T = s.T * s.T * (3.0 - 2.0 * s.T);
    return true;
}

// Blends hue along the short way and luminance in a straight line. For p = 0xE4, q = 0x18 and t =
// 0.5 the hue is 14 + 1.5, rounded to 16 and wrapped to 0, and the luminance is 6, giving 0x06.
std::uint8_t HueLumaBetween(std::uint8_t p, std::uint8_t q, double t)
{
    const int dh = WrappedHueDelta(p, q);
    const int hue = static_cast<int>(((RoundHalfEven(Hue(p) + t * dh) + 16) % 16 + 16) % 16);
    const std::int64_t x = RoundHalfEven(Lum(p) + t * (Lum(q) - Lum(p)));
    // Luminance is brought to an even value. The clamp is needed because 15 would round up to 16
    // and spill into the hue bits.
    const std::int64_t lum = std::clamp<std::int64_t>(2 * RoundHalfEven(static_cast<double>(x) / 2.0), 0, 14);
    return static_cast<std::uint8_t>(hue * 16 + lum);
}

// Looks for the two codes closest to the exact blend and lets the line's threshold choose between
// them, so that neighbouring lines mix into a shade that no single code has.
std::uint8_t DitheredHueLuma(std::uint8_t p, std::uint8_t q, double t, int line, int strength)
{
    const double w = Hue(p) + t * WrappedHueDelta(p, q);
    // Halved so that one luminance step of 2 weighs as much as one hue step in the distance below.
    const double u = (Lum(p) + t * (Lum(q) - Lum(p))) / 2.0;
    const double inf = std::numeric_limits<double>::infinity();
    double best = inf, second = inf;
    int bestCode = 0, secondCode = 0;
    bool hasBest = false, hasSecond = false;
    for (int j = 0; j < 16; ++j) {
        // The blended hue may lie below 0 or above 15 after going round the circle, so each hue is
        // also measured one full turn lower and higher.
        const double hd = std::min({std::fabs(j - w), std::fabs(j - 16 - w), std::fabs(j + 16 - w)});
        for (int k = 0; k < 8; ++k) {
            const double d = hd * hd + (k - u) * (k - u);
            const int code = j * 16 + 2 * k;
            if (d < best) {
                // The old best becomes the runner-up; without this the second nearest code would
                // be lost whenever a better one turns up.
                if (hasBest) {
                    second = best;
                    secondCode = bestCode;
                    hasSecond = true;
                }
                best = d;
                bestCode = code;
                hasBest = true;
            } else if (d < second) {
                second = d;
                secondCode = code;
                hasSecond = true;
            }
        }
    }
    // A blend that falls on a real code is left undithered.
    if (best > 1e-12 && hasSecond) {
        const double a = std::sqrt(best), b = std::sqrt(second);
        // The runner-up's share is at most one half. Midway between two codes at strength 100 it
        // is 0.5 and four lines of every eight take the second code; at strength 50 it is 0.25 and
        // two do.
        if (DitherThreshold(line) <= strength * a / (a + b) / 100.0) return static_cast<std::uint8_t>(secondCode);
    }
    return static_cast<std::uint8_t>(bestCode);
}

// The step-dither test shared by the uniform-steps and luminance methods.
bool StepDitherAdvances(double x, std::int64_t k, std::int64_t n, int strength, int line)
{
    // On the last step n there is no next colour to mix in.
    if (strength <= 0 || k >= n) return false;
    // Strength sets how much of the end of each step is dithered. At 40 the first 0.6 of a step is
    // solid; at 0.8 the share is 0.2 / 0.4, so about half the lines already show the next step.
    const double s = 1.0 - strength / 100.0;
    const double f = x - static_cast<double>(k);
    if (s < 1.0 && f >= s) return DitherThreshold(line) <= (f - s) / (1.0 - s);
    return false;
}

// Splits the segment into equally wide bands, one for each colour from p to q, so each shows for
// about the same number of lines.
std::uint8_t UniformSteps(std::uint8_t p, std::uint8_t q, double t, int line, int strength)
{
    const int dh = WrappedHueDelta(p, q);
    const int dl = Lum(q) - Lum(p);
    // The longer of the two ways sets the number of steps: hue moves by 1 and luminance by 2 at
    // most. From 0x20 to 0x28 there are 4 steps and so 5 bands; t = 0.5 gives x = 2.5, step 2 and
    // colour 0x24.
    const std::int64_t n = std::max<std::int64_t>(static_cast<std::int64_t>(std::ceil(std::abs(dl) / 2.0)), std::abs(dh));
    // Both ends are the same colour here; leaving early also keeps n from being a zero divisor in
    // colourOf.
    if (n == 0) return p;
    const double x = std::clamp(t, 0.0, 1.0) * static_cast<double>(n + 1);
    // At t = 1 x reaches n + 1, one past the last step, hence the upper bound.
    const std::int64_t k = std::clamp<std::int64_t>(Trunc(x), 0, n);
    auto colourOf = [&](std::int64_t step) {
        const std::int64_t hue = ((RoundHalfEven(static_cast<double>(step * dh) / n) + Hue(p) + 16) % 16 + 16) % 16;
        const double l = static_cast<double>(RoundHalfEven(static_cast<double>(step * dl) / n + Lum(p)));
        const std::int64_t lum = std::clamp<std::int64_t>(2 * RoundHalfEven(l / 2.0), 0, 14);
        return static_cast<std::uint8_t>(hue * 16 + lum);
    };
    return colourOf(StepDitherAdvances(x, k, n, strength, line) ? k + 1 : k);
}

// Keeps p's hue through the whole segment and takes only the luminance from q. From 0x3A to 0x54
// the luminance goes from 10 to 4 in 3 steps; t = 0.5 gives step 2, so 0x36.
std::uint8_t LuminanceOnly(std::uint8_t p, std::uint8_t q, double t, int line, int strength)
{
    const int m = p & 0x0E;
    const int o = (q & 0x0E) - m;
    const int n = std::abs(o) / 2;
    // Both luminances are even here, so this catches equal ones, where there is nothing to step
    // through.
    if (std::abs(o) <= 1) return static_cast<std::uint8_t>(p & 0xFE);
    const double x = std::clamp(t, 0.0, 1.0) * (n + 1);
    const std::int64_t k = std::clamp<std::int64_t>(Trunc(x), 0, n);
    std::int64_t w = k;
    if (StepDitherAdvances(x, k, n, strength, line)) ++w;
    const std::int64_t lum = o > 0 ? m + 2 * w : m - 2 * w;
    return static_cast<std::uint8_t>((p & 0xF0) | lum);
}

// Blends red, green and blue separately, then falls back to codes the palette really has, so the
// path may pass through hues that lie between neither end.
std::uint8_t PaletteRgb(const TAtariPalette& palette, std::uint8_t p, std::uint8_t q, double t, int line, int strength)
{
    const TColor cp = palette.Color(p), cq = palette.Color(q);
    auto channel = [t](std::uint8_t a, std::uint8_t b) { return ClampByte(RoundHalfEven(a + (b - a) * t)); };
    std::uint8_t bestCode = 0, secondCode = 0;
    std::int64_t best = 0, second = 0;
    FindNearestAtariColors(palette, channel(ColorRed(cp), ColorRed(cq)), channel(ColorGreen(cp), ColorGreen(cq)),
                           channel(ColorBlue(cp), ColorBlue(cq)), bestCode, best, secondCode, second);
    // An exact match needs no mixing, and the largest 64-bit value means the palette offered no
    // second colour.
    if (strength > 0 && best != 0 && second != std::numeric_limits<std::int64_t>::max()) {
        // Weighs squared distances: with 100 and 300 the share is 0.25, so at strength 100 two
        // lines of every eight take the second colour.
        const double share = static_cast<double>(best) / (static_cast<double>(best) + static_cast<double>(second));
        if (DitherThreshold(line) <= strength * share / 100.0) return secondCode;
    }
    return bestCode;
}

} // namespace

// --- targets and key points ---

TDliAutomationTarget TDliAutomationTarget::ForColor(TAtariColorRegister reg)
{
    // The P/M register is only a filler here, since Equals ignores the field that Kind does not
    // select.
    return {TDliAutomationTargetKind::datColorRegister, reg, TDliPmgRegister::dprHPOSP0};
}

TDliAutomationTarget TDliAutomationTarget::ForPmg(TDliPmgRegister reg)
{
    return {TDliAutomationTargetKind::datPmgRegister, TAtariColorRegister::acrCOLPM0, reg};
}

bool TDliAutomationTarget::Equals(const TDliAutomationTarget& other) const
{
    if (Kind != other.Kind) return false;
    return Kind == TDliAutomationTargetKind::datColorRegister ? ColorRegister == other.ColorRegister
                                                              : PmgRegister == other.PmgRegister;
}

void TDliAutomationKeyPoint::Assign(const TDliAutomationKeyPoint* source)
{
    // Unlike the Assign of tracks and automations, a missing source is an error here and not a
    // request to empty.
    if (source == nullptr) throw EArgumentNilException("ASource");
    Line = source->Line;
    Value = source->Value;
}

// --- tracks ---

const TDliAutomationKeyPoint& TDliAutomationTrack::GetPoint(int index) const
{
    CheckIndex(FPoints, index);
    return *FPoints[static_cast<std::size_t>(index)];
}

void TDliAutomationTrack::Assign(const TDliAutomationTrack* source)
{
    // Without this test Clear would wipe the very points about to be copied.
    if (source == this) return;
    Clear();
    // A missing source leaves the track empty but still bound to its old target.
    if (source == nullptr) return;
    FTarget = source->FTarget;
    for (const auto& p : source->FPoints) AddPoint(p->Line, p->Value);
}

void TDliAutomationTrack::Clear() { FPoints.clear(); }

void TDliAutomationTrack::SortPoints()
{
    std::stable_sort(FPoints.begin(), FPoints.end(), [](const auto& a, const auto& b) { return a->Line < b->Line; });
}

// A line holds at most one point: adding to an occupied line overwrites the value there and
// returns that point.
const TDliAutomationKeyPoint& TDliAutomationTrack::AddPoint(std::uint16_t line, std::uint8_t value)
{
    for (auto& p : FPoints)
        if (p->Line == line) {
            p->Value = value;
            return *p;
        }
    FPoints.push_back(std::make_unique<TDliAutomationKeyPoint>(line, value));
    // Sorting moves the owning pointers, not the points, so this address stays good while the back
    // of the vector may become another point.
    TDliAutomationKeyPoint* added = FPoints.back().get();
    // Points usually come in order, and then sorting would change nothing.
    if (!std::is_sorted(FPoints.begin(), FPoints.end(), [](const auto& a, const auto& b) { return a->Line < b->Line; }))
        SortPoints();
    return *added;
}

// Moving a point onto a line that another one occupies merges the two: the other takes the new
// value and the moved one goes, so the count drops by one.
const TDliAutomationKeyPoint& TDliAutomationTrack::UpdatePoint(int index, std::uint16_t line, std::uint8_t value)
{
    if (index < 0 || index >= Count()) throw EArgumentOutOfRangeException("AIndex");
    for (int i = 0; i < Count(); ++i) {
        TDliAutomationKeyPoint* other = FPoints[static_cast<std::size_t>(i)].get();
        if (i != index && other->Line == line) {
            other->Value = value;
            // The surviving point is owned by another slot, so the reference returned next
            // outlives this erase.
            FPoints.erase(FPoints.begin() + index);
            return *other;
        }
    }
    TDliAutomationKeyPoint* point = FPoints[static_cast<std::size_t>(index)].get();
    point->Line = line;
    point->Value = value;
    // The point may land at another index, so callers should go on with the returned reference and
    // not with the old index.
    SortPoints();
    return *point;
}

void TDliAutomationTrack::DeletePoint(int index)
{
    CheckIndex(FPoints, index);
    FPoints.erase(FPoints.begin() + index);
}

// Treats values as plain numbers, with no regard for hue and luminance; EvaluateColor is the
// counterpart for colour registers.
bool TDliAutomationTrack::Evaluate(int line, TDliAutomationInterpolation interpolation, std::uint8_t& value) const
{
    // A track without points returns false and leaves 0 in value.
    value = 0;
    TSegment s;
    if (!FindSegment(FPoints, line, interpolation, s)) return false;
    if (s.Direct) {
        value = s.DirectValue;
        return true;
    }
    const double p = FPoints[static_cast<std::size_t>(s.PIndex)]->Value;
    const double q = FPoints[static_cast<std::size_t>(s.QIndex)]->Value;
    const double t = s.T;
    if (interpolation == daiBezier) {
        // Inner control points from the neighbouring key points keep the curve smooth across them.
        const double before = s.PIndex > 0 ? FPoints[static_cast<std::size_t>(s.PIndex - 1)]->Value : p;
        // At either end of the track the missing neighbour is replaced by the segment's own end
        // point.
        const double after = s.QIndex + 1 < Count() ? FPoints[static_cast<std::size_t>(s.QIndex + 1)]->Value : q;
        // With neighbours 0 and 120 around p = 60 and q = 120, the control points are 80 and 110,
        // and t = 0.5 gives 93.75, stored as 94.
        const double c1 = p + (q - before) / 6.0;
        const double c2 = q - (after - p) / 6.0;
        const double u = 1.0 - t;
        // The curve can swing beyond its key points, so the clamp is needed near 0 and 255.
        value = ClampByte(RoundHalfEven(u * u * u * p + 3 * t * u * u * c1 + 3 * t * t * u * c2 + t * t * t * q));
    } else {
        value = ClampByte(RoundHalfEven(p + t * (q - p)));
    }
    return true;
}

// Only the fraction T from FindSegment shapes the course here, so daiBezier adds no curve of its
// own to colours.
bool TDliAutomationTrack::EvaluateColor(int line, TDliAutomationInterpolation interpolation,
                                        TDliAutomationColorInterpolation colorInterpolation,
                                        const TAtariPalette* palette, std::uint8_t& value,
                                        std::uint8_t ditherStrength) const
{
    value = 0;
    TSegment s;
    if (!FindSegment(FPoints, line, interpolation, s)) return false;
    if (s.Direct) {
        // The luminance method yields even codes between points, so bit 0 is cleared on them as
        // well. The other methods return a key point's value untouched.
        value = colorInterpolation == daciLuminance ? static_cast<std::uint8_t>(s.DirectValue & 0xFE) : s.DirectValue;
        return true;
    }
    const std::uint8_t p = FPoints[static_cast<std::size_t>(s.PIndex)]->Value;
    const std::uint8_t q = FPoints[static_cast<std::size_t>(s.QIndex)]->Value;
    // A strength above 100 would push the dither shares past their intended range.
    const int strength = std::min<int>(ditherStrength, 100);
    switch (colorInterpolation) {
    case daciLuminance: value = LuminanceOnly(p, q, s.T, line, strength); break;
    case daciUniformSteps: value = UniformSteps(p, q, s.T, line, strength); break;
    case daciPaletteRgb:
        // Without a palette the colour comes from the hue and luminance blend, undithered whatever
        // the strength.
        value = palette != nullptr ? PaletteRgb(*palette, p, q, s.T, line, strength) : HueLumaBetween(p, q, s.T);
        break;
    case daciHueLuma:
    default:
        value = strength == 0 ? HueLumaBetween(p, q, s.T) : DitheredHueLuma(p, q, s.T, line, strength);
        break;
    }
    return true;
}

// --- automations ---

void TDliAutomation::Assign(const TDliAutomation* source)
{
    if (source == this) return;
    FTracks.clear();
    // A missing source removes the tracks but leaves the name, range and other settings as they
    // were.
    if (source == nullptr) return;
    FName = source->FName;
    FKind = source->FKind;
    FEnabled = source->FEnabled;
    FStartLine = source->FStartLine;
    FEndLine = source->FEndLine;
    FStep = source->FStep;
    FInterpolation = source->FInterpolation;
    FColorInterpolation = source->FColorInterpolation;
    FDitherStrength = source->FDitherStrength;
    FMergePolicy = source->FMergePolicy;
    FRepeatMode = source->FRepeatMode;
    FRepeatCount = source->FRepeatCount;
    FPhasePercent = source->FPhasePercent;
    for (const auto& t : source->FTracks) {
        // Each track is built anew with its own points, so editing the copy leaves the source
        // alone.
        auto copy = std::make_unique<TDliAutomationTrack>(t->Target());
        copy->Assign(t.get());
        FTracks.push_back(std::move(copy));
    }
}

void TDliAutomation::SetStep(std::uint16_t v) { FStep = v == 0 ? 1 : v; }
void TDliAutomation::SetDitherStrength(std::uint8_t v) { FDitherStrength = std::min<std::uint8_t>(v, 100); }
// EvaluationLine divides by the repeat count, so it must not be 0.
void TDliAutomation::SetRepeatCount(std::uint16_t v) { FRepeatCount = std::clamp<std::uint16_t>(v, 1, 64); }
// A phase is part of one repeat; a full 100 percent would only shift the pattern by a whole cycle.
void TDliAutomation::SetPhasePercent(std::uint8_t v) { FPhasePercent = std::min<std::uint8_t>(v, 99); }

TDliAutomationTrack& TDliAutomation::GetTrack(int index)
{
    CheckIndex(FTracks, index);
    return *FTracks[static_cast<std::size_t>(index)];
}

const TDliAutomationTrack& TDliAutomation::GetTrack(int index) const
{
    CheckIndex(FTracks, index);
    return *FTracks[static_cast<std::size_t>(index)];
}

// Keeps one track for each target: asking for an existing one returns it with its points. The
// reference survives later additions, as the vector holds pointers.
TDliAutomationTrack& TDliAutomation::AddTrack(const TDliAutomationTarget& target)
{
    for (auto& t : FTracks)
        if (t->Target().Equals(target)) return *t;
    FTracks.push_back(std::make_unique<TDliAutomationTrack>(target));
    return *FTracks.back();
}

void TDliAutomation::DeleteTrack(int index)
{
    CheckIndex(FTracks, index);
    FTracks.erase(FTracks.begin() + index);
}

// Moves the range and stretches the points with it: the first and last points are pinned to the
// new ends, and inner ones keep their relative place.
void TDliAutomation::RemapRange(std::uint16_t startLine, std::uint16_t endLine)
{
    if (startLine == FStartLine && endLine == FEndLine) return;
    const int s = FStartLine, e = FEndLine, s2 = startLine, e2 = endLine;
    const int d = e2 - s2;
    for (auto& track : FTracks) {
        if (track->Count() == 0) continue;
        // The end values are read before Clear below destroys the points.
        const std::uint8_t first = track->GetPoint(0).Value;
        const std::uint8_t last = track->GetPoint(track->Count() - 1).Value;
        std::vector<std::pair<std::uint16_t, std::uint8_t>> inner;
        // An old range of no length cannot be scaled, and a new one without a line between its
        // ends has no room for inner points; they are dropped in both cases.
        if (s < e && d > 1) {
            for (int i = 1; i + 1 < track->Count(); ++i) {
                const auto& p = track->GetPoint(i);
                const std::int64_t mapped = s2 + RoundHalfEven(static_cast<double>(d) * (p.Line - s) / (e - s));
                // Kept strictly inside the range, or an inner point would overwrite an end value
                // through AddPoint. Inner points squeezed onto the same line merge, and the later
                // value stays.
                inner.emplace_back(static_cast<std::uint16_t>(std::clamp<std::int64_t>(mapped, s2 + 1, e2 - 1)), p.Value);
            }
        }
        track->Clear();
        track->AddPoint(startLine, first);
        for (const auto& [line, value] : inner) track->AddPoint(line, value);
        // With start and end on one line, a second point would replace the first value, so only
        // the first is kept.
        if (d > 0) track->AddPoint(endLine, last);
    }
    FStartLine = startLine;
    FEndLine = endLine;
}

int TDliAutomation::EvaluationLine(int outputLine) const
{
    const int s = FStartLine, e = FEndLine;
    int l = outputLine;
    if (l < s) l = s;
    if (l > e) l = e;
    const int span = e - s;
    // A range of one line also leaves here, before span is used as a divisor.
    if (FRepeatMode == TDliAutomationRepeatMode::darmNone || span <= 0) return l;
    const double r = FRepeatCount;
    const double p = FPhasePercent / 100.0 + r * (l - s) / span;
    double c, d;
    // The last line would otherwise count as the start of a new cycle and jump back; it is held at
    // the end of the last repeat.
    if (l == e && FPhasePercent == 0) {
        c = r - 1;
        d = 1.0;
    } else {
        // Wraps the position into 0 up to the repeat count, as a phase can push it past the last
        // cycle.
        const double f = p - r * std::floor(p / r);
        c = std::floor(f);
        d = f - c;
    }
    if (FRepeatMode == TDliAutomationRepeatMode::darmPingPong && static_cast<std::int64_t>(c) % 2 != 0) d = 1.0 - d;
    return s + static_cast<int>(RoundHalfEven(span * d));
}

// Reports the first problem found, and error is empty exactly when the result is true.
bool TDliAutomation::Validate(std::string& error) const
{
    error.clear();
    if (FEndLine < FStartLine)
        error = AppMessageText("Koncowa linia automatyzacji jest mniejsza od poczatkowej.");
    else if (FTracks.empty())
        error = AppMessageText("Automatyzacja nie zawiera zadnej sciezki rejestru.");
    else
        for (const auto& t : FTracks) {
            // The path rule compares enum values, so it depends on the order in which
            // TAtariColorRegister declares its registers.
            const TDliAutomationTarget& target = t->Target();
            if (t->Count() == 0) {
                error = AppMessageText("Sciezka automatyzacji nie zawiera punktow kluczowych.");
            } else if (FKind == TDliAutomationKind::dakColorGradient &&
                       target.Kind == TDliAutomationTargetKind::datPmgRegister) {
                error = AppMessageText("Gradient koloru moze sterowac tylko rejestrem koloru.");
            } else if (FKind == TDliAutomationKind::dakPmgPath &&
                       target.Kind == TDliAutomationTargetKind::datColorRegister &&
                       target.ColorRegister > TAtariColorRegister::acrCOLPM3) {
                error = AppMessageText("Sciezka P/M moze sterowac tylko rejestrem COLPM albo rejestrem P/M.");
            }
            if (!error.empty()) break;
        }
    return error.empty();
}

// --- collections ---

TDliAutomation& TDliAutomationCollection::GetItem(int index)
{
    CheckIndex(FItems, index);
    return *FItems[static_cast<std::size_t>(index)];
}

const TDliAutomation& TDliAutomationCollection::GetItem(int index) const
{
    CheckIndex(FItems, index);
    return *FItems[static_cast<std::size_t>(index)];
}

void TDliAutomationCollection::Assign(const TDliAutomationCollection* source)
{
    // Clearing first would destroy the items when a collection is assigned to itself.
    if (source == this) return;
    Clear();
    if (source == nullptr) return;
    for (const auto& a : source->FItems) AddCopy(a.get());
}

void TDliAutomationCollection::Clear() { FItems.clear(); }

TDliAutomation& TDliAutomationCollection::Add(TDliAutomationKind kind, const std::string& name)
{
    FItems.push_back(std::make_unique<TDliAutomation>(kind, name));
    return *FItems.back();
}

TDliAutomation& TDliAutomationCollection::AddCopy(const TDliAutomation* source)
{
    if (source == nullptr) throw EArgumentNilException("ASource");
    // The copy is complete before it joins the list, so an exception while copying leaves the
    // collection unchanged.
    auto copy = std::make_unique<TDliAutomation>(source->Kind(), source->Name());
    copy->Assign(source);
    FItems.push_back(std::move(copy));
    return *FItems.back();
}

void TDliAutomationCollection::Delete(int index)
{
    CheckIndex(FItems, index);
    FItems.erase(FItems.begin() + index);
}

void FindNearestAtariColors(const TAtariPalette& palette, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                            std::uint8_t& bestCode, std::int64_t& bestDistance, std::uint8_t& secondCode,
                            std::int64_t& secondDistance)
{
    // The squared distance is enough for ranking and avoids a square root for each code.
    auto distance = [&](int code) {
        const TColor c = palette.Color(static_cast<std::uint8_t>(code));
        const std::int64_t dr = ColorRed(c) - red, dg = ColorGreen(c) - green, db = ColorBlue(c) - blue;
        return dr * dr + dg * dg + db * db;
    };
    int best = 0;
    std::int64_t bestD = std::numeric_limits<std::int64_t>::max();
    // Only even codes are tried, in line with the even luminances used above. On a tie the lower
    // code wins, since only a smaller distance replaces it.
    for (int code = 0; code < 256; code += 2) {
        const std::int64_t d = distance(code);
        if (d < bestD) {
            bestD = d;
            best = code;
        }
    }
    const TColor bestColour = palette.Color(static_cast<std::uint8_t>(best));
    int second = best;
    std::int64_t secondD = std::numeric_limits<std::int64_t>::max();
    bool found = false;
    for (int code = 0; code < 256; code += 2) {
        // Codes that show the same colour as the best one are passed over, since dithering between
        // them would change nothing on screen.
        if (code == best || palette.Color(static_cast<std::uint8_t>(code)) == bestColour) continue;
        const std::int64_t d = distance(code);
        if (!found || d < secondD) {
            secondD = d;
            second = code;
            found = true;
        }
    }
    bestCode = static_cast<std::uint8_t>(best);
    bestDistance = bestD;
    secondCode = static_cast<std::uint8_t>(second);
    // When every even code has the same colour, the second code equals the best and this largest
    // value tells the caller not to mix.
    secondDistance = found ? secondD : std::numeric_limits<std::int64_t>::max();
}

} // namespace orvik
