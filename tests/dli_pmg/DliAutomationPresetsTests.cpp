/*
 * Checks how gradient and path presets become automations in a collection, and how an automation
 * is copied to another screen. A test takes default options, overrides some, calls the creator and
 * reads the key points back from track 0; one test goes on to generate a colour program from them.
 * Creators add to the collection they are given, so names and generated output depend on what it
 * already holds. The copy tests build a small project and check that the range and points are
 * fitted to the target height while the source stays as it was.
 */
#include "dli_pmg/DliAutomationCopy.h"
#include "dli_pmg/DliAutomationPresets.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "model/ThrowsMessage.h"

#include <utility>
#include <vector>

namespace orvik::dli_automation_presets_tests {
namespace {

using enum TDliAutomationInterpolation;
using TPoints = std::vector<std::pair<int, int>>;

// Reads track 0 only. That track must exist even for a preset that produces no points.
TPoints Points(const TDliAutomation& AAutomation)
{
    TPoints points;
    const TDliAutomationTrack& track = AAutomation.GetTrack(0);
    for (int i = 0; i < track.Count(); ++i) points.emplace_back(track.GetPoint(i).Line, track.GetPoint(i).Value);
    return points;
}

TEST(DliAutomationPresets, GradientKeyPoints)
{
    struct Case { int Kind; std::uint8_t Base; int Start, End; TDliAutomationInterpolation Interpolation; TPoints Points; };
    // Kinds 0 and 1 run the base hue between its darkest and brightest value, and kind 2 peaks
    // halfway. Kind 3 steps the hue by 4 at each quarter of the range: base 0x36 keeps brightness
    // 6 and gives 0x16, 0x56, 0x96, 0xD6, 0x16, while 0x41 has brightness 0 and gets 0xA. An
    // unknown kind yields an automation without points.
    const Case cases[] = {
        {0, 0x94, 0, 99, daiLinear, {{0, 0x90}, {99, 0x9E}}},
        {1, 0x94, 0, 99, daiLinear, {{0, 0x9E}, {99, 0x90}}},
        {2, 0x95, 0, 100, daiSmoothStep, {{0, 0x94}, {50, 0x9E}, {100, 0x94}}},
        {3, 0x41, 0, 100, daiLinear, {{0, 0x1A}, {25, 0x5A}, {50, 0x9A}, {75, 0xDA}, {100, 0x1A}}},
        {3, 0x36, 10, 30, daiLinear, {{10, 0x16}, {15, 0x56}, {20, 0x96}, {25, 0xD6}, {30, 0x16}}},
        {0, 0x94, 50, 10, daiLinear, {{50, 0x9E}}}, // end below start: one line, the end's value last
        {9, 0x94, 0, 99, daiLinear, {}},
    };
    for (const Case& c : cases) {
        TDliAutomationCollection collection;
        TDliGradientPresetOptions options = DefaultGradientPresetOptions(191, c.Base, "g");
        // The defaults already clear the lowest bit of the colour. Setting the raw value again
        // lets an odd base such as 0x95 reach the creator, which must clear it too.
        options.BaseColor = c.Base;
        options.StartLine = c.Start;
        options.EndLine = c.End;
        options.TargetRegister = TAtariColorRegister::acrCOLPF1;
        // Deliberately above the maximum, so that the creator has to cut it to 100.
        options.DitherStrength = 150;
        const TDliAutomation& a = CreateGradientPresetAutomation(&collection, c.Kind, options);
        EXPECT_EQ(Points(a), c.Points) << c.Kind;
        EXPECT_EQ(a.Interpolation(), c.Interpolation) << c.Kind;
        EXPECT_EQ(a.Kind(), TDliAutomationKind::dakColorGradient);
        EXPECT_EQ(a.ColorInterpolation(), TDliAutomationColorInterpolation::daciHueLuma);
        EXPECT_EQ(a.DitherStrength(), 100);
        EXPECT_EQ(a.GetTrack(0).Target().ColorRegister, TAtariColorRegister::acrCOLPF1);
        EXPECT_EQ(a.StartLine(), c.Start);
        EXPECT_EQ(a.EndLine(), std::max(c.Start, c.End));
    }
}

TEST(DliAutomationPresets, FullPaletteOnePointPerLine)
{
    TDliAutomationCollection collection;
    TDliGradientPresetOptions options = DefaultGradientPresetOptions(127, 0, "p");
    const TDliAutomation& full = CreateGradientPresetAutomation(&collection, 4, options);
    EXPECT_EQ(full.Interpolation(), daiStep);
    EXPECT_EQ(full.ColorInterpolation(), TDliAutomationColorInterpolation::daciUniformSteps);
    const TPoints points = Points(full);
    ASSERT_EQ(points.size(), 128u);
    for (int i = 0; i < 128; ++i) EXPECT_EQ(points[static_cast<std::size_t>(i)], std::make_pair(i, 2 * i));
    // Each line shows its own colour.
    TDliColorProgram program;
    GenerateDliProgram(&collection, 128, &program, nullptr);
    ASSERT_EQ(program.Count(), 128);
    for (int i = 0; i < 128; ++i) {
        EXPECT_EQ(program.GetEntry(i).Line, i);
        EXPECT_EQ(program.GetEntry(i).RegisterValues[TAtariColorRegister::acrCOLBK], 2 * i) << i;
    }

    options.EndLine = 63; // fewer lines than colours: the later colour wins a shared line
    const TPoints squeezed = Points(CreateGradientPresetAutomation(&collection, 4, options));
    ASSERT_EQ(squeezed.size(), 64u);
    EXPECT_EQ(squeezed[1], std::make_pair(1, 6));
    EXPECT_EQ(squeezed.back(), std::make_pair(63, 254));
}

TEST(DliAutomationPresets, PathKeyPoints)
{
    struct Case { int Kind; int Cycles; TDliAutomationInterpolation Interpolation; TPoints Points; };
    // A wave has two key points per cycle plus the closing one: 2 cycles over 0..100 give five
    // points 25 lines apart. Zero cycles count as one, giving points at 0, 50 and 100.
    const Case cases[] = {
        {0, 1, daiLinear, {{0, 32}, {100, 224}}},
        {1, 1, daiLinear, {{0, 224}, {100, 32}}},
        {2, 2, daiSmoothStep, {{0, 32}, {25, 224}, {50, 32}, {75, 224}, {100, 32}}},
        {3, 2, daiBezier, {{0, 32}, {25, 224}, {50, 32}, {75, 224}, {100, 32}}},
        {2, 0, daiSmoothStep, {{0, 32}, {50, 224}, {100, 32}}},
        {7, 1, daiLinear, {}},
    };
    for (const Case& c : cases) {
        TDliAutomationCollection collection;
        TDliPathPresetOptions options = DefaultPathPresetOptions(c.Kind, 100, "p");
        options.Cycles = c.Cycles;
        // A step of 0 would never advance, so the creator raises it to 1.
        options.Step = 0;
        options.TargetRegister = TDliPmgRegister::dprHPOSM1;
        const TDliAutomation& a = CreatePathPresetAutomation(&collection, c.Kind, options);
        EXPECT_EQ(Points(a), c.Points) << c.Kind;
        EXPECT_EQ(a.Interpolation(), c.Interpolation) << c.Kind;
        EXPECT_EQ(a.Kind(), TDliAutomationKind::dakPmgPath);
        EXPECT_EQ(a.Step(), 1);
        EXPECT_EQ(a.GetTrack(0).Target().PmgRegister, TDliPmgRegister::dprHPOSM1);
    }
    // The long range leaves room for the key points to sit on separate lines. Points sharing a
    // line would merge and lower the count.
    TDliPathPresetOptions many = DefaultPathPresetOptions(2, 1000, "p");
    many.Cycles = 1000000;
    TDliAutomationCollection collection;
    EXPECT_EQ(CreatePathPresetAutomation(&collection, 2, many).GetTrack(0).Count(), 2 * DliPathPresetMaxCycles + 1);
}

TEST(DliAutomationPresets, OptionDefaultsAndKeyLines)
{
    // A last line below zero gives an end of 0, so the default range is never reversed.
    const TDliGradientPresetOptions g = DefaultGradientPresetOptions(-4, 0x95, "n");
    EXPECT_EQ(g.EndLine, 0);
    EXPECT_EQ(g.BaseColor, 0x94);
    EXPECT_EQ(g.TargetRegister, TAtariColorRegister::acrCOLBK);
    EXPECT_EQ(g.Step, 1);
    for (int kind = 0; kind < DliPathPresetCount; ++kind) {
        const TDliPathPresetOptions p = DefaultPathPresetOptions(kind, 191, "n");
        EXPECT_EQ(p.Cycles, kind == 3 ? 2 : 1);
        EXPECT_EQ(p.EndLine, 191);
        EXPECT_EQ(p.MinimumHPos, 32);
        EXPECT_EQ(p.MaximumHPos, 224);
    }
    struct Case { int Start, End, Num, Den, Line; };
    // The line is start + (end - start) * num / den, with halves rounded to even: 2.5 gives 2 and
    // 3.5 gives 4. A zero denominator counts as 1, so 10 + 10 * 3 = 40, and the result is not held
    // inside the range.
    const Case cases[] = {{0, 100, 1, 4, 25}, {0, 5, 1, 2, 2}, {0, 7, 1, 2, 4}, {10, 20, 3, 0, 40}, {10, 0, 1, 2, 5}};
    for (const Case& c : cases) EXPECT_EQ(PresetKeyLine(c.Start, c.End, c.Num, c.Den), c.Line);
    EXPECT_EQ(DliGradientPresetCaption(3), "Tecza Atari");
    EXPECT_EQ(DliPathPresetCaption(3), "Fala");
    EXPECT_EQ(DliPathPresetCaption(4), "");
}

TEST(DliAutomationPresets, UniqueNames)
{
    TDliAutomationCollection collection;
    collection.Add(TDliAutomationKind::dakPmgPath, "fala");
    // The text is trimmed before it is compared, and the comparison ignores case, so the stored
    // "fala" already occupies "Fala". Numbering starts at 2.
    EXPECT_EQ(UniqueAutomationName(&collection, "  Fala \t"), "Fala 2");
    collection.Add(TDliAutomationKind::dakPmgPath, "FALA 2");
    EXPECT_EQ(UniqueAutomationName(&collection, "Fala"), "Fala 3");
    // A blank name falls back to "Preset", which is then numbered like any other name.
    EXPECT_EQ(UniqueAutomationName(&collection, "  "), "Preset");
    collection.Add(TDliAutomationKind::dakPmgPath, "Preset");
    EXPECT_EQ(UniqueAutomationName(&collection, ""), "Preset 2");
    // Without a collection there is nothing to clash with, so only the trimming remains.
    EXPECT_EQ(UniqueAutomationName(nullptr, " x "), "x");

    TDliPathPresetOptions options = DefaultPathPresetOptions(3, 191, "Fala");
    // Relies on "fala" and "FALA 2" added above. The created automation joins the collection, so
    // the same options give "Fala 4" on the next call.
    EXPECT_EQ(CreatePathPresetAutomation(&collection, 3, options).Name(), "Fala 3");
    EXPECT_EQ(CreatePathPresetAutomation(&collection, 3, options).Name(), "Fala 4");
    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>([&] { CreatePathPresetAutomation(nullptr, 0, options); },
                                                     "ACollection"));
    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>(
        [&] { CreateGradientPresetAutomation(nullptr, 0, DefaultGradientPresetOptions(1, 0, "g")); }, "ACollection"));
}

TScreenDocument& ScreenWithHeight(TScreenWorldProject& AProject, const char* AName, int AWidth, int AHeight)
{
    return AProject.AddScreen(AName, AWidth, AHeight);
}

TEST(DliAutomationCopy, TargetsAndInfoText)
{
    TScreenWorldProject project;
    ScreenWithHeight(project, "a", 160, 192);
    const std::uint32_t active = ScreenWithHeight(project, "b", 80, 40).Id();
    ScreenWithHeight(project, "c", 320, 100);
    // The active screen is left out and the others keep project order. Ids start at 1 and are not
    // renumbered, hence #1 and #3.
    const auto targets = DliAutomationCopyTargets(&project, active);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].ScreenId, 1u);
    EXPECT_EQ(targets[0].Caption, "#1  a  (160x192 px)");
    EXPECT_EQ(targets[1].Caption, "#3  c  (320x100 px)");

    TScreenWorldProject single;
    const std::uint32_t only = ScreenWithHeight(single, "x", 8, 8).Id();
    EXPECT_TRUE(DliAutomationCopyTargets(&single, only).empty());
    EXPECT_TRUE(DliAutomationCopyTargets(nullptr, 0).empty());

    TDliAutomation automation(TDliAutomationKind::dakPmgPath, "p");
    automation.SetStartLine(10);
    automation.SetEndLine(239);
    // The flag says whether a target screen exists. Without one the range is not mentioned at all.
    EXPECT_EQ(DliAutomationCopyInfoText(false, automation), "Projekt nie zawiera innego ekranu docelowego.");
    EXPECT_EQ(DliAutomationCopyInfoText(true, automation),
              "Zakres 10-239 zostanie zachowany, a dla krotszego ekranu dopasowany do jego wysokosci.");
}

TEST(DliAutomationCopy, CopiesFitTheTargetHeight)
{
    struct Case { int Start, End, Height; TPoints Points; };
    // The last target line is height - 1. For 10-239 on 192 lines the end becomes 191, and the
    // middle point 124 moves to 10 + 114 * 181 / 229 = 100. A start beyond the screen, such as
    // 200, restarts at 0, so 219 becomes 19 * 191 / 39 = 93. A range that already fits is not
    // stretched.
    const Case cases[] = {
        {10, 239, 192, {{10, 1}, {100, 2}, {191, 3}}},
        {200, 239, 192, {{0, 1}, {93, 2}, {191, 3}}},
        {0, 100, 192, {{0, 1}, {50, 2}, {100, 3}}},
        {5, 5, 1, {{0, 3}}},
    };
    for (const Case& c : cases) {
        TScreenWorldProject project;
        ScreenWithHeight(project, "source", 8, 240);
        TScreenDocument& target = ScreenWithHeight(project, "target", 8, c.Height);
        // Taken before the copy, because the check at the end needs the old number to show that
        // the target was marked as changed.
        const std::uint32_t revision = target.Revision();
        TDliAutomation source(TDliAutomationKind::dakPmgPath, "path");
        source.SetStartLine(static_cast<std::uint16_t>(c.Start));
        source.SetEndLine(static_cast<std::uint16_t>(c.End));
        source.SetMergePolicy(TDliAutomationMergePolicy::dampAdd);
        TDliAutomationTrack& track = source.AddTrack(TDliAutomationTarget::ForPmg(TDliPmgRegister::dprHPOSP2));
        track.AddPoint(static_cast<std::uint16_t>(c.Start), 1);
        if (c.End > c.Start) {
            track.AddPoint(static_cast<std::uint16_t>((c.Start + c.End) / 2), 2);
            track.AddPoint(static_cast<std::uint16_t>(c.End), 3);
        } else {
            // A second point on the same line: the later value 3 must be the one left in the copy.
            track.AddPoint(static_cast<std::uint16_t>(c.Start), 3);
        }

        TDliAutomation& copy = CopyDliAutomationToScreen(&project, &source, target.Id());
        // Compares addresses: the returned reference must be the item stored in the target screen,
        // not a temporary duplicate.
        EXPECT_EQ(&copy, &target.DliAutomations().GetItem(0));
        EXPECT_EQ(Points(copy), c.Points) << c.Start << "-" << c.End;
        EXPECT_EQ(copy.StartLine(), c.Points.front().first);
        EXPECT_EQ(copy.EndLine(), c.Points.back().first);
        EXPECT_EQ(copy.Name(), "path");
        EXPECT_EQ(copy.MergePolicy(), TDliAutomationMergePolicy::dampAdd);
        EXPECT_EQ(source.EndLine(), c.End); // the original keeps its range
        EXPECT_NE(target.Revision(), revision);
    }
}

TEST(DliAutomationCopy, Refusals)
{
    TScreenWorldProject project;
    ScreenWithHeight(project, "a", 8, 8);
    const TDliAutomation automation(TDliAutomationKind::dakColorGradient, "g");
    // Screen 1 exists, so the null project is the only reason for this refusal; the message names
    // the offending parameter.
    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>([&] { CopyDliAutomationToScreen(nullptr, &automation, 1); },
                                                     "AProject"));
    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>([&] { CopyDliAutomationToScreen(&project, nullptr, 1); },
                                                     "AAutomation"));
    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>([&] { CopyDliAutomationToScreen(&project, &automation, 9); },
                                                 "Nie istnieje ekran docelowy #9."));
    // The refused calls must leave nothing behind on the existing screen.
    EXPECT_EQ(project.GetScreen(0).DliAutomations().Count(), 0);
}

} // namespace
} // namespace orvik::dli_automation_presets_tests
