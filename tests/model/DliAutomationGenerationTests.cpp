/*
 * Checks how DLI automations turn into a per-line register program, how that program merges with
 * manual entries, and which source holds a P/M register on each line. Small builders fill an
 * automation collection and a manual program, the generate, merge and resolve functions run over
 * them, and two readers reduce the result to a line-to-value map that is compared whole. Order in
 * the collection matters: a later automation overwrites an earlier one on the same line, and the
 * position is the index reported in conflicts and sources.
 */
#include "model/DliAutomation.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <map>

namespace orvik {
namespace {

using enum TDliAutomationKind;
using enum TDliAutomationInterpolation;
using enum TDliAutomationMergePolicy;
using enum TDliPmgRegisterSourceKind;
using enum TAtariColorRegister;
using enum TDliPmgRegister;

using TLineValues = std::map<int, int>;

// Adds a P/M path with one track for reg and returns the collection's own object, so a test can
// still change its step, repetition or enabled flag before generating. Lines and values are
// narrowed to 16 and 8 bits unchecked, so a value outside 0-255 would wrap silently.
TDliAutomation& AddPath(TDliAutomationCollection& c, int start, int end, TDliPmgRegister reg,
                        std::initializer_list<std::pair<int, int>> points, TDliAutomationMergePolicy policy = dampMerge)
{
    // Count() is read before Add runs, so the first automation is P0 and the number in the name
    // equals its index.
    TDliAutomation& a = c.Add(dakPmgPath, "P" + std::to_string(c.Count()));
    a.SetStartLine(static_cast<std::uint16_t>(start));
    a.SetEndLine(static_cast<std::uint16_t>(end));
    a.SetMergePolicy(policy);
    TDliAutomationTrack& t = a.AddTrack(TDliAutomationTarget::ForPmg(reg));
    for (auto [line, value] : points) t.AddPoint(static_cast<std::uint16_t>(line), static_cast<std::uint8_t>(value));
    return a;
}

// Gradient counterpart of AddPath, fixed to COLBK. Given a single point, the value is the same
// over the whole range, so generation writes it on the start line only; the merge tests use this
// to place exactly one write.
TDliAutomation& AddColbk(TDliAutomationCollection& c, int start, int end, std::initializer_list<std::pair<int, int>> points,
                         TDliAutomationMergePolicy policy = dampMerge)
{
    TDliAutomation& a = c.Add(dakColorGradient, "G" + std::to_string(c.Count()));
    a.SetStartLine(static_cast<std::uint16_t>(start));
    a.SetEndLine(static_cast<std::uint16_t>(end));
    a.SetMergePolicy(policy);
    TDliAutomationTrack& t = a.AddTrack(TDliAutomationTarget::ForColor(acrCOLBK));
    for (auto [line, value] : points) t.AddPoint(static_cast<std::uint16_t>(line), static_cast<std::uint8_t>(value));
    return a;
}

// Each register goes into both the mask and the value table, because a value counts only where the
// mask includes its register. The returned reference is the program's own entry; the source test
// keeps its address while adding further entries.
TDliColorEntry& ManualEntry(TDliColorProgram& p, int line, std::initializer_list<std::pair<TAtariColorRegister, int>> colours,
                            std::initializer_list<std::pair<TDliPmgRegister, int>> pmg = {}, bool enabled = true)
{
    TDliColorEntry& e = p.Add();
    e.Line = static_cast<std::uint16_t>(line);
    e.Enabled = enabled;
    for (auto [r, v] : colours) {
        e.RegisterMask.Include(r);
        e.RegisterValues[r] = static_cast<std::uint8_t>(v);
    }
    for (auto [r, v] : pmg) {
        e.PmgRegisterMask.Include(r);
        e.PmgRegisterValues[r] = static_cast<std::uint8_t>(v);
    }
    return e;
}

// Line -> value of every entry that sets the register; entries must be one per line and sorted.
TLineValues ColourValues(const TDliColorProgram& p, TAtariColorRegister reg)
{
    TLineValues out;
    for (int i = 0; i < p.Count(); ++i) {
        const TDliColorEntry& e = p.GetEntry(i);
        if (i > 0) {
            EXPECT_LT(p.GetEntry(i - 1).Line, e.Line);
        }
        // A register outside the mask is left out of the map, so a missing line means "not set
        // here" and stays distinct from a value of zero.
        if (e.RegisterMask.Contains(reg)) out[e.Line] = e.RegisterValues[reg];
    }
    return out;
}

// Makes the same check on entry order as ColourValues, so a P/M comparison also fails when a
// program holds two entries for one line.
TLineValues PmgValues(const TDliColorProgram& p, TDliPmgRegister reg)
{
    TLineValues out;
    for (int i = 0; i < p.Count(); ++i) {
        const TDliColorEntry& e = p.GetEntry(i);
        if (i > 0) {
            EXPECT_LT(p.GetEntry(i - 1).Line, e.Line);
        }
        if (e.PmgRegisterMask.Contains(reg)) out[e.Line] = e.PmgRegisterValues[reg];
    }
    return out;
}

TEST(DliAutomationGeneration, SamplesStepsAndAlwaysTheEndLine)
{
    struct Case { int LineCount; int Step; std::vector<int> Lines; };
    const Case cases[] = {{192, 8, {}}, {100, 8, {}}, {10, 4, {0, 4, 8, 9}}, {9, 4, {0, 4, 8}}};
    for (const auto& c : cases) {
        TDliAutomationCollection col;
        TDliAutomation& a = AddPath(col, 0, 191, dprHPOSP0, {{0, 0}, {191, 191}}); // value = line
        a.SetStep(static_cast<std::uint16_t>(c.Step));
        TDliColorProgram out;
        GenerateDliProgram(&col, c.LineCount, &out, nullptr);
        std::vector<int> expected = c.Lines;
        if (expected.empty()) {
            for (int l = 0; l <= std::min(191, c.LineCount - 1); l += 8) expected.push_back(l);
            expected.push_back(std::min(191, c.LineCount - 1));
        }
        TLineValues want;
        for (int l : expected) want[l] = l;
        EXPECT_EQ(PmgValues(out, dprHPOSP0), want) << c.LineCount << " / " << c.Step;
    }
}

TEST(DliAutomationGeneration, OnlyChangesBecomeEntries)
{
    TDliAutomationCollection col;
    AddColbk(col, 0, 50, {{0, 0x34}, {50, 0x34}});
    // Sizes along a path change on their key points' own lines only, while HPOS interpolates.
    TDliAutomation& path = AddPath(col, 0, 10, dprSIZEP0, {{0, 0}, {4, 1}, {10, 3}});
    path.AddTrack(TDliAutomationTarget::ForPmg(dprHPOSP0)).AddPoint(0, 0);
    path.GetTrack(1).AddPoint(10, 100);
    TDliColorProgram out;
    GenerateDliProgram(&col, 192, &out, nullptr);
    EXPECT_EQ(ColourValues(out, acrCOLBK), (TLineValues{{0, 0x34}}));
    EXPECT_EQ(PmgValues(out, dprSIZEP0), (TLineValues{{0, 0}, {4, 1}, {10, 3}}));
    const TLineValues hpos = PmgValues(out, dprHPOSP0);
    EXPECT_EQ(hpos.size(), 11u);
    EXPECT_EQ(hpos.at(5), 50);
    // Both automations share the entry of line 0.
    EXPECT_TRUE(out.GetEntry(0).RegisterMask.Contains(acrCOLBK));
    EXPECT_TRUE(out.GetEntry(0).PmgRegisterMask.Contains(dprHPOSP0));
}

TEST(DliAutomationGeneration, RepetitionAndOverlappingAutomations)
{
    TDliAutomationCollection col;
    TDliAutomation& loop = AddPath(col, 0, 10, dprHPOSP0, {{0, 0}, {10, 100}});
    loop.SetRepeatMode(TDliAutomationRepeatMode::darmLoop);
    loop.SetRepeatCount(2);
    AddPath(col, 3, 3, dprHPOSP0, {{3, 0xEE}}); // a later automation overwrites the same line
    AddPath(col, 200, 220, dprHPOSP1, {{200, 1}}); // starts below the picture
    TDliAutomation& off = AddPath(col, 0, 10, dprHPOSP2, {{0, 9}});
    off.SetEnabled(false);
    TDliColorProgram out;
    GenerateDliProgram(&col, 192, &out, nullptr);
    EXPECT_EQ(PmgValues(out, dprHPOSP0),
              (TLineValues{{0, 0}, {1, 20}, {2, 40}, {3, 0xEE}, {4, 80}, {5, 0}, {6, 20}, {7, 40}, {8, 60}, {9, 80}, {10, 100}}));
    EXPECT_TRUE(PmgValues(out, dprHPOSP1).empty());
    EXPECT_TRUE(PmgValues(out, dprHPOSP2).empty());
}

TEST(DliAutomationGeneration, Errors)
{
    TDliAutomationCollection col;
    // Comes before the invalid G1, so its five lines are already written when the exception is
    // raised.
    AddPath(col, 0, 4, dprHPOSP0, {{0, 1}, {4, 5}});
    col.Add(dakColorGradient, "Off").SetEnabled(false); // invalid but disabled: never raises
    col.Add(dakColorGradient, "G1");
    TDliColorProgram out;
    ManualEntry(out, 77, {{acrCOLBK, 1}});
    try {
        GenerateDliProgram(&col, 192, &out, nullptr);
        FAIL();
    } catch (const EArgumentException& e) {
        // The message is the automation's name followed by the text Validate gives, which tells
        // the user which one to mend.
        EXPECT_EQ(e.Message(), "G1: Automatyzacja nie zawiera zadnej sciezki rejestru.");
    }
    EXPECT_EQ(PmgValues(out, dprHPOSP0).size(), 5u); // what was generated before the failure stays

    EXPECT_THROW(GenerateDliProgram(&col, 192, nullptr, nullptr), EArgumentNilException);
    try {
        // With every pointer null, the destination is the argument reported. The manual program
        // and the automation may be null, as the other tests show.
        MergeDliAutomations(nullptr, nullptr, 192, nullptr, nullptr, nullptr);
        FAIL();
    } catch (const EArgumentNilException& e) {
        EXPECT_EQ(e.Message(), "ADestination");
    }
    EXPECT_THROW(MergeDliAutomation(nullptr, nullptr, 192, nullptr, nullptr, nullptr), EArgumentNilException);

    // An entry is put in first so that the zero count proves the destination is emptied, not
    // merely left alone.
    ManualEntry(out, 5, {{acrCOLBK, 1}});
    GenerateDliProgram(nullptr, 192, &out, nullptr);
    EXPECT_EQ(out.Count(), 0);
    ManualEntry(out, 5, {{acrCOLBK, 1}});
    // A picture of no lines returns an empty program before any automation is validated: col still
    // holds the invalid G1, yet nothing is raised.
    GenerateDliProgram(&col, 0, &out, nullptr);
    EXPECT_EQ(out.Count(), 0);
}

TEST(DliAutomationMerge, Policies)
{
    TDliColorProgram manual;
    ManualEntry(manual, 10, {{acrCOLBK, 0x11}});
    ManualEntry(manual, 11, {{acrCOLBK, 0x22}});
    ManualEntry(manual, 20, {{acrCOLBK, 0x33}});
    ManualEntry(manual, 30, {{acrCOLBK, 0x44}, {acrCOLPF0, 0x55}});
    ManualEntry(manual, 60, {{acrCOLBK, 0x66}});
    ManualEntry(manual, 61, {{acrCOLBK, 0x77}}, {}, false);

    struct Case { TDliAutomationMergePolicy Policy; int Start; int End; TLineValues Colbk; TLineValues Colpf0; size_t Conflicts; };
    const Case cases[] = {
        // The automation writes $40 on line 10 only.
        {dampMerge, 10, 10, {{10, 0x40}, {11, 0x22}, {20, 0x33}, {30, 0x44}, {60, 0x66}}, {{30, 0x55}}, 0},
        {dampAdd, 10, 10, {{10, 0x11}, {11, 0x22}, {20, 0x33}, {30, 0x44}, {60, 0x66}}, {{30, 0x55}}, 1},
        // Replacing over 0-50 (writing $40 on line 0) drops manual COLBK values there.
        {dampReplace, 0, 50, {{0, 0x40}, {60, 0x66}}, {{30, 0x55}}, 0},
    };
    for (const auto& c : cases) {
        TDliAutomationCollection col;
        AddColbk(col, c.Start, c.End, {{c.Start, 0x40}}, c.Policy);
        // Starts with three stale conflicts, so an expected size of 0 or 1 also proves that the
        // list is cleared first.
        std::vector<TDliAutomationConflict> conflicts(3);
        TDliColorProgram out;
        MergeDliAutomations(&manual, &col, 192, &out, nullptr, &conflicts);
        EXPECT_EQ(ColourValues(out, acrCOLBK), c.Colbk) << static_cast<int>(c.Policy);
        EXPECT_EQ(ColourValues(out, acrCOLPF0), c.Colpf0) << static_cast<int>(c.Policy);
        ASSERT_EQ(conflicts.size(), c.Conflicts) << static_cast<int>(c.Policy);
        if (c.Policy == dampReplace) {
            // The line-20 entry lost its only register and is gone; line 30 keeps COLPF0 only.
            for (int i = 0; i < out.Count(); ++i) EXPECT_NE(out.GetEntry(i).Line, 20);
        }
    }
    EXPECT_EQ(manual.Count(), 6); // the manual program is never changed
}

TEST(DliAutomationMerge, AddConflictsAndManualEntriesOnOneLine)
{
    TDliColorProgram manual;
    ManualEntry(manual, 10, {{acrCOLPF0, 0x55}});
    ManualEntry(manual, 10, {{acrCOLBK, 0x11}, {acrCOLPF1, 0x01}});
    ManualEntry(manual, 10, {{acrCOLPF1, 0x02}}); // later one on the line wins
    ManualEntry(manual, 10, {{acrCOLPF2, 0x03}}, {}, false);
    TDliAutomationCollection col;
    // Occupies index 0, so that the conflict below has to report the automation's real position,
    // 1.
    AddColbk(col, 0, 5, {{0, 0x90}}); // index 0, unrelated
    AddColbk(col, 10, 10, {{10, 0x40}}, dampAdd);
    std::vector<TDliAutomationConflict> conflicts;
    TDliColorProgram out;
    MergeDliAutomations(&manual, &col, 192, &out, nullptr, &conflicts);
    ASSERT_EQ(out.Count(), 2);
    const TDliColorEntry& e = out.GetEntry(1);
    EXPECT_EQ(e.Line, 10);
    // COLPF2 is missing because only the disabled entry set it.
    EXPECT_EQ(e.RegisterMask, (TAtariColorRegisterSet{acrCOLPF0, acrCOLPF1, acrCOLBK}));
    EXPECT_EQ(e.RegisterValues[acrCOLPF1], 0x02);
    // The colliding manual value sits on the second entry of the line and is still kept.
    EXPECT_EQ(e.RegisterValues[acrCOLBK], 0x11);
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].AutomationIndex, 1);
    EXPECT_EQ(conflicts[0].TrackIndex, 0);
    EXPECT_EQ(conflicts[0].Line, 10);
    EXPECT_TRUE(conflicts[0].Target.Equals(TDliAutomationTarget::ForColor(acrCOLBK)));
    EXPECT_EQ(conflicts[0].ManualValue, 0x11);
    EXPECT_EQ(conflicts[0].GeneratedValue, 0x40);
}

TEST(DliAutomationMerge, SingleAutomationStartsFromAnExactCopy)
{
    TDliColorProgram manual;
    ManualEntry(manual, 30, {{acrCOLBK, 0x11}});
    ManualEntry(manual, 10, {{acrCOLBK, 0x22}});
    ManualEntry(manual, 10, {{acrCOLPF0, 0x33}});
    ManualEntry(manual, 5, {{acrCOLBK, 0x44}}, {}, false);

    TDliColorProgram out;
    std::vector<TDliAutomationConflict> conflicts(2);
    MergeDliAutomation(&manual, nullptr, 192, &out, nullptr, &conflicts);
    ASSERT_EQ(out.Count(), 4); // unsorted, not combined, disabled kept
    EXPECT_EQ(out.GetEntry(0).Line, 30);
    EXPECT_FALSE(out.GetEntry(3).Enabled);
    EXPECT_TRUE(conflicts.empty());

    TDliAutomationCollection col;
    TDliAutomation& a = AddColbk(col, 10, 10, {{10, 0x40}}, dampAdd);
    MergeDliAutomation(&manual, &a, 192, &out, nullptr, &conflicts);
    ASSERT_EQ(out.Count(), 4);
    EXPECT_EQ(out.GetEntry(0).Line, 5);
    EXPECT_EQ(out.GetEntry(3).Line, 30);
    ASSERT_EQ(conflicts.size(), 1u);
    // A lone automation has no collection to be placed in and is reported as index 0.
    EXPECT_EQ(conflicts[0].AutomationIndex, 0);
    EXPECT_EQ(conflicts[0].ManualValue, 0x22);

    a.SetMergePolicy(dampReplace);
    a.SetEndLine(30);
    MergeDliAutomation(&manual, &a, 192, &out, nullptr, &conflicts);
    EXPECT_TRUE(conflicts.empty());
    // ColourValues also demands one entry per line here, so the line-10 entry that lost its COLBK
    // must be gone.
    EXPECT_EQ(ColourValues(out, acrCOLBK).count(30), 0u);
}

TEST(DliPmgRegisterSources, WhichSourceHoldsEachLine)
{
    TDliColorProgram manual;
    // The sources point at these very entries and are compared by address, so the manual program
    // has to outlive them.
    const TDliColorEntry* m40 = &ManualEntry(manual, 40, {}, {{dprHPOSP0, 0x50}});
    const TDliColorEntry* m70 = &ManualEntry(manual, 70, {}, {{dprHPOSP0, 0x60}});
    ManualEntry(manual, 80, {}, {{dprHPOSP1, 0x60}});
    ManualEntry(manual, 85, {}, {{dprHPOSP0, 0x70}}, false);
    std::vector<TDliPmgRegisterSource> sources;

    ResolveDliPmgRegisterSources(nullptr, nullptr, 100, nullptr, sources, dprHPOSP0);
    ASSERT_EQ(sources.size(), 100u);
    for (const auto& s : sources) EXPECT_TRUE(SameDliPmgRegisterSource(s, TDliPmgRegisterSource{}));
    // The vector still holds 100 sources from the call before; no lines must leave none.
    ResolveDliPmgRegisterSources(&manual, nullptr, 0, nullptr, sources, dprHPOSP0);
    EXPECT_TRUE(sources.empty());

    ResolveDliPmgRegisterSources(&manual, nullptr, 100, nullptr, sources, dprHPOSP0);
    EXPECT_EQ(sources[39].Kind, dprsBase);
    EXPECT_TRUE(SameDliPmgRegisterSource(sources[40], TDliPmgRegisterSource{dprsManual, m40, -1, -1, false}));
    EXPECT_EQ(sources[99].ManualEntry, m70);

    TDliAutomationCollection col;
    AddPath(col, 50, 50, dprHPOSP0, {{50, 1}});                       // 0: merge at 50
    AddPath(col, 70, 70, dprHPOSP0, {{70, 2}}, dampAdd);              // 1: collides with the manual entry
    AddPath(col, 0, 10, dprHPOSP1, {{0, 1}}, dampReplace);            // 2: another register, no effect
    ResolveDliPmgRegisterSources(&manual, &col, 100, nullptr, sources, dprHPOSP0);
    EXPECT_EQ(sources[45].ManualEntry, m40);
    // Fields are the kind, the manual entry, the automation and track indices, and the collision
    // flag. An automation's line carries no manual entry.
    EXPECT_TRUE(SameDliPmgRegisterSource(sources[50], TDliPmgRegisterSource{dprsAutomation, nullptr, 0, 0, false}));
    EXPECT_TRUE(SameDliPmgRegisterSource(sources[69], sources[50]));
    EXPECT_TRUE(SameDliPmgRegisterSource(sources[70], TDliPmgRegisterSource{dprsManual, m70, 1, 0, true}));
    EXPECT_TRUE(SameDliPmgRegisterSource(sources[99], sources[70]));

    // A replacing automation over 30-60 clears the manual mark at 40.
    AddPath(col, 30, 60, dprHPOSP0, {{30, 7}, {60, 7}}, dampReplace); // 3: writes line 30 only
    ResolveDliPmgRegisterSources(&manual, &col, 100, nullptr, sources, dprHPOSP0);
    EXPECT_EQ(sources[29].Kind, dprsBase);
    EXPECT_TRUE(SameDliPmgRegisterSource(sources[40], TDliPmgRegisterSource{dprsAutomation, nullptr, 3, 0, false}));
    EXPECT_EQ(sources[50].AutomationIndex, 0);
}

} // namespace
} // namespace orvik
