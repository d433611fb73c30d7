/*
 * Pins down the automation model itself: clamping setters, key-point editing, interpolation of
 * plain values and colours, repetition, range remapping, validation and copying. Most tests are
 * tables of inputs with hand-worked results, run through a fresh track or automation for each row.
 * An automation first maps a picture line to a line on its path, and a track then turns a line
 * into a value between the key points around it; the two halves are tested apart. Colour results
 * depend on the exact rounding and dither rules, so a small change in either shows up as a
 * different code.
 */
#include "model/DliAutomation.h"

#include "model/AtariPalette.h"
#include "platform/Errors.h"
#include "support/Palettes.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace orvik {
namespace {

using test::Grey;
using test::PaletteOf;
using enum TDliAutomationInterpolation;
using enum TDliAutomationColorInterpolation;
using enum TDliAutomationKind;
using enum TDliAutomationRepeatMode;
using enum TAtariColorRegister;
using enum TDliPmgRegister;

// Builds a COLBK track through AddPoint, so the points may be listed in any order and a repeated
// line would overwrite the earlier value.
std::unique_ptr<TDliAutomationTrack> TrackOf(std::initializer_list<std::pair<int, int>> points)
{
    auto track = std::make_unique<TDliAutomationTrack>(TDliAutomationTarget::ForColor(acrCOLBK));
    for (auto [line, value] : points) track->AddPoint(static_cast<std::uint16_t>(line), static_cast<std::uint8_t>(value));
    return track;
}

// Lists points in stored order, so comparing against a literal also checks that they are sorted.
std::vector<std::pair<int, int>> PointsOf(const TDliAutomationTrack& t)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < t.Count(); ++i) out.emplace_back(t.GetPoint(i).Line, t.GetPoint(i).Value);
    return out;
}

TEST(DliAutomation, DefaultsAndSetterLimits)
{
    TDliAutomation a(dakPmgPath, "Path");
    EXPECT_EQ(a.Name(), "Path");
    EXPECT_EQ(a.Kind(), dakPmgPath);
    EXPECT_TRUE(a.Enabled());
    EXPECT_EQ(a.StartLine(), 0);
    EXPECT_EQ(a.EndLine(), 191);
    EXPECT_EQ(a.Interpolation(), daiLinear);
    EXPECT_EQ(a.ColorInterpolation(), daciHueLuma);
    EXPECT_EQ(a.MergePolicy(), TDliAutomationMergePolicy::dampMerge);
    EXPECT_EQ(a.RepeatMode(), darmNone);
    EXPECT_EQ(a.RepeatCount(), 1);

    // Zero would mean no progress from line to line, so the step is raised to 1.
    a.SetStep(0);
    EXPECT_EQ(a.Step(), 1);
    a.SetRepeatCount(0);
    EXPECT_EQ(a.RepeatCount(), 1);
    // Repeat counts are held within 1-64.
    a.SetRepeatCount(100);
    EXPECT_EQ(a.RepeatCount(), 64);
    // A phase of 100 would be a whole turn; it is limited to 99, not wrapped to 0.
    a.SetPhasePercent(100);
    EXPECT_EQ(a.PhasePercent(), 99);
    a.SetDitherStrength(250);
    EXPECT_EQ(a.DitherStrength(), 100);
}

TEST(DliAutomationTrack, PointEditingKeepsLinesSortedAndUnique)
{
    auto t = TrackOf({{20, 2}, {10, 1}, {30, 3}});
    EXPECT_EQ(PointsOf(*t), (std::vector<std::pair<int, int>>{{10, 1}, {20, 2}, {30, 3}}));
    // Adding on an occupied line overwrites that point and returns it; the count does not grow.
    const TDliAutomationKeyPoint& same = t->AddPoint(20, 9);
    EXPECT_EQ(&same, &t->GetPoint(1));
    EXPECT_EQ(t->Count(), 3);
    EXPECT_EQ(same.Value, 9);

    // Moving a point onto another point's line leaves one point there with the new value.
    const TDliAutomationKeyPoint& merged = t->UpdatePoint(0, 30, 7);
    EXPECT_EQ(PointsOf(*t), (std::vector<std::pair<int, int>>{{20, 9}, {30, 7}}));
    EXPECT_EQ(&merged, &t->GetPoint(1));
    const TDliAutomationKeyPoint& moved = t->UpdatePoint(1, 5, 4);
    EXPECT_EQ(PointsOf(*t), (std::vector<std::pair<int, int>>{{5, 4}, {20, 9}}));
    EXPECT_EQ(&moved, &t->GetPoint(0));

    try {
        // Two points are left, so index 2 is the first one out of range. The exception's message
        // is the name of the parameter.
        t->UpdatePoint(2, 1, 1);
        FAIL();
    } catch (const EArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.Message(), "AIndex");
    }
    EXPECT_THROW(t->DeletePoint(2), EArgumentOutOfRangeException);
    EXPECT_THROW(t->GetPoint(-1), EArgumentOutOfRangeException);
    t->DeletePoint(0);
    EXPECT_EQ(PointsOf(*t), (std::vector<std::pair<int, int>>{{20, 9}}));

    TDliAutomationKeyPoint p(1, 2);
    try {
        // A single point refuses a null source, whereas a track takes null as "clear the points".
        p.Assign(nullptr);
        FAIL();
    } catch (const EArgumentNilException& e) {
        EXPECT_EQ(e.Message(), "ASource");
    }
}

TEST(DliAutomationTrack, AssignAndTargets)
{
    auto source = TrackOf({{1, 10}, {5, 50}});
    TDliAutomationTrack copy(TDliAutomationTarget::ForPmg(dprPRIOR));
    // Takes over the target as well as the points, so the PRIOR target given above is replaced by
    // COLBK.
    copy.Assign(source.get());
    EXPECT_TRUE(copy.Target().Equals(TDliAutomationTarget::ForColor(acrCOLBK)));
    EXPECT_EQ(PointsOf(copy), PointsOf(*source));
    // Assigning a track to itself must not clear the points before they are read.
    copy.Assign(&copy);
    EXPECT_EQ(copy.Count(), 2);
    copy.SetTarget(TDliAutomationTarget::ForPmg(dprPRIOR));
    // Null removes the points but leaves the target as set.
    copy.Assign(nullptr);
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_TRUE(copy.Target().Equals(TDliAutomationTarget::ForPmg(dprPRIOR)));

    // Only the register of the target's kind counts.
    TDliAutomationTarget a = TDliAutomationTarget::ForColor(acrCOLPF1);
    TDliAutomationTarget b = a;
    // The target's kind is still colour, so the differing P/M register has no say in the
    // comparison.
    b.PmgRegister = dprSIZEM;
    EXPECT_TRUE(a.Equals(b));
    EXPECT_FALSE(a.Equals(TDliAutomationTarget::ForPmg(dprHPOSP0)));
    EXPECT_FALSE(TDliAutomationTarget::ForPmg(dprHPOSP0).Equals(TDliAutomationTarget::ForPmg(dprHPOSP1)));

    // Starts at 99 to show that a track without points returns false and also writes 0 to the
    // output.
    std::uint8_t v = 99;
    TDliAutomationTrack empty(a);
    EXPECT_FALSE(empty.Evaluate(3, daiLinear, v));
    EXPECT_EQ(v, 0);
    v = 99;
    EXPECT_FALSE(empty.EvaluateColor(3, daiLinear, daciPaletteRgb, nullptr, v, 50));
    EXPECT_EQ(v, 0);
}

TEST(DliAutomationTrack, EvaluatePlainValues)
{
    // Before the first point and after the last the value is held, and halves round to the even
    // number. In the Bezier rows a control lies a sixth of the distance between the neighbouring
    // points away from its own point: from 0 to 100 that gives 16.67 and 83.33. For the flat part
    // from 100 to 100 the controls are 116.67 and 100, so halfway the curve reaches 106.25.
    // Results are clamped to a byte.
    struct Case { std::initializer_list<std::pair<int, int>> Points; TDliAutomationInterpolation Interp; int Line; int Expected; };
    const Case cases[] = {
        {{{10, 0x20}, {20, 0x40}}, daiLinear, 0, 0x20},
        {{{10, 0x20}, {20, 0x40}}, daiLinear, 10, 0x20},
        {{{10, 0x20}, {20, 0x40}}, daiLinear, 15, 0x30},
        {{{10, 0x20}, {20, 0x40}}, daiLinear, 12, 0x26},     // 38.4
        {{{10, 0x20}, {20, 0x40}}, daiStep, 19, 0x20},
        {{{10, 0x20}, {20, 0x40}}, daiStep, 20, 0x40},
        // An inner point of a step holds from its own line to the line before the next point.
        {{{10, 0x20}, {20, 0x40}, {30, 0x60}}, daiStep, 19, 0x20},
        {{{10, 0x20}, {20, 0x40}, {30, 0x60}}, daiStep, 20, 0x40},
        {{{10, 0x20}, {20, 0x40}, {30, 0x60}}, daiStep, 29, 0x40},
        {{{10, 0x20}, {20, 0x40}}, daiLinear, 300, 0x40},
        {{{10, 0x20}, {20, 0x40}}, daiSmoothStep, 12, 0x23}, // t 0.2 eases to 0.104
        {{{10, 0x20}, {20, 0x40}}, daiSmoothStep, 15, 0x30},
        {{{0, 0}, {4, 3}}, daiLinear, 2, 2},                 // 1.5 rounds to 2
        {{{0, 0}, {4, 5}}, daiLinear, 2, 2},                 // 2.5 rounds to 2
        {{{7, 0x55}}, daiLinear, 100, 0x55},
        {{{0, 0}, {10, 100}, {20, 100}}, daiBezier, 2, 15},  // controls 16.67 and 83.33
        {{{0, 0}, {10, 100}, {20, 100}}, daiBezier, 15, 106}, // overshoots past the flat end
        {{{0, 200}, {10, 255}, {20, 255}}, daiBezier, 15, 255}, // 258.4 clamped
        {{{0, 0}, {10, 100}, {20, 100}}, daiBezier, 10, 100},
    };
    for (const auto& c : cases) {
        auto t = TrackOf(c.Points);
        std::uint8_t v = 0;
        ASSERT_TRUE(t->Evaluate(c.Line, c.Interp, v));
        EXPECT_EQ(v, c.Expected) << "line " << c.Line << " interpolation " << static_cast<int>(c.Interp);
    }
}

TEST(DliAutomationTrack, HueAndLuminance)
{
    struct Case { int From; int To; int Span; TDliAutomationInterpolation Interp; int Line; int Expected; };
    const Case cases[] = {
        {0xE0, 0x22, 10, daiLinear, 3, 0xF0},  // -12 hues wrap to +4: through F, 0, 1
        {0xE0, 0x22, 10, daiLinear, 5, 0x00},
        {0xE0, 0x22, 10, daiLinear, 8, 0x12},
        {0xE0, 0x22, 10, daiBezier, 5, 0x00},  // Bezier moves like linear here
        {0x20, 0xA0, 8, daiLinear, 1, 0x30},   // +8 goes forward
        {0xA0, 0x20, 8, daiLinear, 1, 0x90},   // -8 goes backward
        {0x00, 0x0F, 15, daiLinear, 3, 0x04},  // luminance 3 -> 4
        {0x00, 0x0F, 15, daiLinear, 5, 0x04},  // luminance 5 -> 4 (half to even)
        {0x0F, 0x0F, 10, daiLinear, 5, 0x0E},  // luminance 15 -> 14
        {0x0F, 0x0F, 10, daiLinear, 0, 0x0F},  // a key point's own value is not touched
        {0x20, 0x60, 10, daiStep, 9, 0x20},
    };
    for (const auto& c : cases) {
        auto t = TrackOf({{0, c.From}, {c.Span, c.To}});
        std::uint8_t v = 0;
        ASSERT_TRUE(t->EvaluateColor(c.Line, c.Interp, daciHueLuma, nullptr, v, 0));
        EXPECT_EQ(v, c.Expected) << std::hex << c.From << "->" << c.To << " line " << std::dec << c.Line;
    }
}

TEST(DliAutomationTrack, ColourInterpolationMethods)
{
    // Code i is Grey(i), so on this ramp a blended RGB level can be read directly as a colour
    // code.
    const TAtariPalette grey = PaletteOf([](int i) { return Grey(i); });
    // Line counts from the first point, Span is the distance to the second, and Strength is the
    // dither in percent. Without a palette a null pointer is passed.
    struct Case {
        const char* Name; TDliAutomationColorInterpolation Method; int From; int To; int Span; int Line; int Strength;
        bool WithPalette; int Expected;
    };
    const Case cases[] = {
        // Luminance only: P's hue, even luminance steps, key point values with bit 0 cleared.
        {"lum inner", daciLuminance, 0x24, 0x6C, 10, 5, 0, false, 0x28},
        {"lum keeps P's hue", daciLuminance, 0x24, 0x6C, 10, 9, 0, false, 0x2C},
        {"lum key point", daciLuminance, 0x25, 0x6C, 10, 0, 0, false, 0x24},
        {"lum end point", daciLuminance, 0x24, 0x6D, 10, 10, 0, false, 0x6C},
        {"lum downwards", daciLuminance, 0x2C, 0x24, 10, 5, 0, false, 0x28},
        {"lum same luminance", daciLuminance, 0x25, 0x85, 10, 5, 0, false, 0x24},
        {"lum dither f .5 over T .3125", daciLuminance, 0x20, 0x28, 20, 2, 100, false, 0x22},
        {"lum dither f .5 over T .4375", daciLuminance, 0x20, 0x28, 20, 6, 100, false, 0x24},
        {"lum no dither", daciLuminance, 0x20, 0x28, 20, 6, 0, false, 0x22},
        {"lum dither f .75 under T .8125", daciLuminance, 0x20, 0x28, 20, 3, 100, false, 0x20},
        // Uniform steps.
        {"steps hue", daciUniformSteps, 0x20, 0x60, 10, 3, 0, false, 0x30},
        {"steps first", daciUniformSteps, 0x20, 0x60, 10, 1, 0, false, 0x20},
        {"steps mixed 1", daciUniformSteps, 0x20, 0x46, 12, 4, 0, false, 0x32},
        {"steps mixed 2", daciUniformSteps, 0x20, 0x46, 12, 7, 0, false, 0x34},
        {"steps mixed 3", daciUniformSteps, 0x20, 0x46, 12, 10, 0, false, 0x46},
        {"steps same colour", daciUniformSteps, 0x23, 0x23, 12, 6, 100, false, 0x23},
        {"steps one luminance apart", daciUniformSteps, 0x23, 0x22, 12, 6, 0, false, 0x22},
        {"steps no dither", daciUniformSteps, 0x20, 0x28, 8, 6, 0, false, 0x26},
        {"steps dither 50", daciUniformSteps, 0x20, 0x28, 8, 6, 50, false, 0x28},
        {"steps dither 30", daciUniformSteps, 0x20, 0x28, 8, 6, 30, false, 0x26},
        {"steps last step never dithers", daciUniformSteps, 0x20, 0x28, 8, 7, 100, false, 0x28},
        // Hue/luma with ordered dither between the two nearest codes.
        {"hl dither taken", daciHueLuma, 0x20, 0x26, 8, 4, 100, false, 0x24},
        {"hl dither weak", daciHueLuma, 0x20, 0x26, 8, 4, 30, false, 0x22},
        {"hl dither not reached", daciHueLuma, 0x20, 0x26, 8, 3, 100, false, 0x22},
        {"hl exact code", daciHueLuma, 0x20, 0x28, 8, 4, 100, false, 0x24},
        {"hl hue wraps", daciHueLuma, 0xE0, 0x20, 8, 4, 100, false, 0x00},
        // Palette RGB on a grey ramp.
        {"rgb exact", daciPaletteRgb, 0x10, 0x20, 10, 5, 100, true, 0x18},
        {"rgb tie takes lower code", daciPaletteRgb, 0x10, 0x20, 10, 3, 0, true, 0x14},
        {"rgb dither to second", daciPaletteRgb, 0x10, 0x20, 10, 2, 100, true, 0x14},
        {"rgb no dither", daciPaletteRgb, 0x10, 0x20, 10, 2, 0, true, 0x12},
        {"rgb without palette", daciPaletteRgb, 0x10, 0x20, 10, 5, 100, false, 0x20},
    };
    for (const auto& c : cases) {
        auto t = TrackOf({{0, c.From}, {c.Span, c.To}});
        std::uint8_t v = 0;
        ASSERT_TRUE(t->EvaluateColor(c.Line, daiLinear, c.Method, c.WithPalette ? &grey : nullptr, v,
                                     static_cast<std::uint8_t>(c.Strength)));
        EXPECT_EQ(v, c.Expected) << c.Name;
    }
    // Strength above 100 acts as 100.
    auto t = TrackOf({{0, 0x20}, {8, 0x26}});
    // Same points and line as "hl dither taken", which gives $24 at full strength; the weak row
    // gives $22, so a strength of 255 that wrapped or was ignored could show here.
    std::uint8_t v = 0;
    t->EvaluateColor(4, daiLinear, daciHueLuma, nullptr, v, 255);
    EXPECT_EQ(v, 0x24);
}

TEST(DliAutomation, NearestAtariColours)
{
    // Codes 0-3 share one black, code 4 is a dark grey and the rest are white, so the runner-up
    // has to be searched for past the equal colours.
    const TAtariPalette p = PaletteOf([](int i) {
        if (i <= 3) return Grey(0);
        if (i == 4) return Grey(10);
        return Grey(255);
    });
    std::uint8_t best = 0, second = 0;
    std::int64_t bestD = 0, secondD = 0;
    FindNearestAtariColors(p, 1, 1, 1, best, bestD, second, secondD);
    EXPECT_EQ(best, 0);
    // Distances are sums of squared channel differences: 3 x 1 to black, and 3 x 9 x 9 = 243 to
    // the grey of 10.
    EXPECT_EQ(bestD, 3);
    EXPECT_EQ(second, 4); // code 2 shows the same black and is skipped
    EXPECT_EQ(secondD, 243);

    const TAtariPalette flat = PaletteOf([](int) { return Grey(7); });
    FindNearestAtariColors(flat, 0, 0, 0, best, bestD, second, secondD);
    EXPECT_EQ(best, 0);
    // With a single colour in the palette there is no second one: the best code is repeated and
    // the distance is the largest possible value, so callers can tell.
    EXPECT_EQ(second, 0);
    EXPECT_EQ(secondD, std::numeric_limits<std::int64_t>::max());

    // Odd codes are never candidates.
    const TAtariPalette odd = PaletteOf([](int i) { return i == 9 ? Grey(50) : Grey(0); });
    FindNearestAtariColors(odd, 50, 50, 50, best, bestD, second, secondD);
    // Code 9 matches exactly but is odd. The even codes are equally far away, and the lowest of
    // them is taken.
    EXPECT_EQ(best, 0);
}

TEST(DliAutomation, EvaluationLineUnderRepetition)
{
    struct Case { TDliAutomationRepeatMode Mode; int Count; int Phase; int Line; int Expected; };
    const Case cases[] = {
        {darmLoop, 2, 0, 25, 50},      {darmLoop, 2, 0, 50, 0},       {darmLoop, 2, 0, 100, 100},
        {darmPingPong, 2, 0, 75, 50},  {darmPingPong, 2, 0, 60, 80},  {darmPingPong, 2, 0, 100, 0}, // the second pass runs back to the start
        {darmLoop, 1, 50, 0, 50},      {darmLoop, 1, 50, 50, 0},      {darmLoop, 1, 50, 100, 50},
        {darmNone, 4, 0, 150, 100},    {darmNone, 4, 0, -5, 0},       {darmLoop, 2, 0, 130, 100},
        {darmLoop, 3, 0, 1, 3},        {darmPingPong, 3, 0, 40, 80},
    };
    for (const auto& c : cases) {
        TDliAutomation a(dakColorGradient, "g");
        a.SetStartLine(0);
        a.SetEndLine(100);
        a.SetRepeatMode(c.Mode);
        a.SetRepeatCount(static_cast<std::uint16_t>(c.Count));
        a.SetPhasePercent(static_cast<std::uint8_t>(c.Phase));
        EXPECT_EQ(a.EvaluationLine(c.Line), c.Expected)
            << "mode " << static_cast<int>(c.Mode) << " R " << c.Count << " phase " << c.Phase << " line " << c.Line;
    }
    TDliAutomation a(dakColorGradient, "g");
    a.SetStartLine(30);
    a.SetEndLine(30);
    // Start and end coincide, so there is no length to divide into passes; the single line is the
    // answer for whatever line is asked.
    a.SetRepeatMode(darmLoop);
    EXPECT_EQ(a.EvaluationLine(100), 30);
}

TEST(DliAutomation, RemapRangeKeepsTrackShapes)
{
    struct Case { int S; int E; std::vector<std::pair<int, int>> Expected; };
    const Case cases[] = {
        {0, 50, {{0, 1}, {20, 3}, {50, 4}}}, // 41 maps to 20.5, rounded to 20, onto 40's line
        {0, 1, {{0, 1}, {1, 4}}},
        {5, 5, {{5, 1}}},
        {10, 14, {{10, 1}, {12, 3}, {14, 4}}}, // 40 and 41 both land on 12: the later value stays
        {0, 2, {{0, 1}, {1, 3}, {2, 4}}},
    };
    for (const auto& c : cases) {
        TDliAutomation a(dakColorGradient, "g");
        a.SetEndLine(100);
        TDliAutomationTrack& t = a.AddTrack(TDliAutomationTarget::ForColor(acrCOLBK));
        for (auto [line, value] : std::vector<std::pair<int, int>>{{0, 1}, {40, 2}, {41, 3}, {100, 4}})
            t.AddPoint(static_cast<std::uint16_t>(line), static_cast<std::uint8_t>(value));
        a.AddTrack(TDliAutomationTarget::ForColor(acrCOLPF0)); // no points: left alone
        a.RemapRange(static_cast<std::uint16_t>(c.S), static_cast<std::uint16_t>(c.E));
        EXPECT_EQ(PointsOf(a.GetTrack(0)), c.Expected) << c.S << "-" << c.E;
        EXPECT_EQ(a.GetTrack(1).Count(), 0);
        EXPECT_EQ(a.StartLine(), c.S);
        EXPECT_EQ(a.EndLine(), c.E);
    }
    // An inner point next to the start is kept off the new first line.
    TDliAutomation a(dakColorGradient, "g");
    a.SetEndLine(100);
    TDliAutomationTrack& t = a.AddTrack(TDliAutomationTarget::ForColor(acrCOLBK));
    t.AddPoint(0, 1);
    t.AddPoint(1, 2);
    t.AddPoint(100, 3);
    a.RemapRange(0, 4);
    EXPECT_EQ(PointsOf(t), (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {4, 3}}));
}

TEST(DliAutomation, Validate)
{
    // An empty Error means that the automation is valid. Kind decides which registers a track may
    // drive, so the same setup can pass for one kind and fail for the other.
    struct Case { const char* Name; std::function<void(TDliAutomation&)> Setup; TDliAutomationKind Kind; const char* Error; };
    const Case cases[] = {
        {"new", [](TDliAutomation&) {}, dakColorGradient, "Automatyzacja nie zawiera zadnej sciezki rejestru."},
        {"reversed range",
         [](TDliAutomation& a) {
             // The setters accept a reversed range; only Validate reports it. This automation has
             // no tracks either, so the range is checked before the tracks.
             a.SetStartLine(50);
             a.SetEndLine(10);
         },
         dakColorGradient, "Koncowa linia automatyzacji jest mniejsza od poczatkowej."},
        {"track without points", [](TDliAutomation& a) { a.AddTrack(TDliAutomationTarget::ForColor(acrCOLBK)); },
         dakColorGradient, "Sciezka automatyzacji nie zawiera punktow kluczowych."},
        {"gradient on a PMG register",
         [](TDliAutomation& a) { a.AddTrack(TDliAutomationTarget::ForPmg(dprHPOSP0)).AddPoint(0, 1); },
         dakColorGradient, "Gradient koloru moze sterowac tylko rejestrem koloru."},
        {"path on COLBK",
         [](TDliAutomation& a) { a.AddTrack(TDliAutomationTarget::ForColor(acrCOLBK)).AddPoint(0, 1); }, dakPmgPath,
         "Sciezka P/M moze sterowac tylko rejestrem COLPM albo rejestrem P/M."},
        {"path on COLPM2 and HPOSP0",
         [](TDliAutomation& a) {
             // Both register families are allowed on a P/M path, the player colours and the P/M
             // registers, even in one automation.
             a.AddTrack(TDliAutomationTarget::ForColor(acrCOLPM2)).AddPoint(0, 1);
             a.AddTrack(TDliAutomationTarget::ForPmg(dprHPOSP0)).AddPoint(0, 1);
         },
         dakPmgPath, ""},
    };
    for (const auto& c : cases) {
        TDliAutomation a(c.Kind, "x");
        c.Setup(a);
        // Starts with old text to show that a successful check empties the message.
        std::string error = "stale";
        EXPECT_EQ(a.Validate(error), std::string(c.Error).empty()) << c.Name;
        EXPECT_EQ(error, c.Error) << c.Name;
    }
}

TEST(DliAutomation, CopiesAreDeep)
{
    TDliAutomationCollection c;
    TDliAutomation& a = c.Add(dakPmgPath, "A");
    a.SetStartLine(4);
    a.SetStep(3);
    a.SetMergePolicy(TDliAutomationMergePolicy::dampAdd);
    a.AddTrack(TDliAutomationTarget::ForPmg(dprHPOSP0)).AddPoint(4, 40);
    // A target has at most one track in an automation: adding it again returns the existing track.
    EXPECT_EQ(&a.AddTrack(TDliAutomationTarget::ForPmg(dprHPOSP0)), &a.GetTrack(0));

    TDliAutomation& b = c.AddCopy(&a);
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(b.Name(), "A");
    EXPECT_EQ(b.Kind(), dakPmgPath);
    EXPECT_EQ(b.StartLine(), 4);
    EXPECT_EQ(b.Step(), 3);
    EXPECT_EQ(b.MergePolicy(), TDliAutomationMergePolicy::dampAdd);
    ASSERT_EQ(b.TrackCount(), 1);
    // Writes through the copy; the original's point must still hold 40, which it would not if the
    // two shared tracks.
    b.GetTrack(0).AddPoint(4, 99);
    EXPECT_EQ(a.GetTrack(0).GetPoint(0).Value, 40);

    TDliAutomationCollection d;
    d.Add(dakColorGradient, "old");
    // Replaces what d held: "old" is gone and only the two copies remain.
    d.Assign(&c);
    ASSERT_EQ(d.Count(), 2);
    EXPECT_EQ(d.GetItem(1).GetTrack(0).GetPoint(0).Value, 99);
    // As with a track, assigning a collection to itself must not empty it first.
    d.Assign(&d);
    EXPECT_EQ(d.Count(), 2);
    d.Assign(nullptr);
    EXPECT_EQ(d.Count(), 0);

    try {
        c.AddCopy(nullptr);
        FAIL();
    } catch (const EArgumentNilException& e) {
        EXPECT_EQ(e.Message(), "ASource");
    }
    // The refused copy left no half-made item behind.
    EXPECT_EQ(c.Count(), 2);
    EXPECT_THROW(c.Delete(2), EArgumentOutOfRangeException);
    EXPECT_THROW(a.DeleteTrack(1), EArgumentOutOfRangeException);
    // From here on a refers to a removed item and must not be used. The other automation moves to
    // index 0 but keeps its address, so references to it stay valid.
    c.Delete(0);
    EXPECT_EQ(&c.GetItem(0), &b);

    // A null source frees the tracks and keeps the settings.
    b.Assign(nullptr);
    EXPECT_EQ(b.TrackCount(), 0);
    EXPECT_EQ(b.StartLine(), 4);
}

} // namespace
} // namespace orvik
