/*
 * Checks the rules behind editing PMG paths and colour gradients: graph geometry, the lines a key
 * point may take, the tracks of a path, and the reading of preset text fields. Small builders make
 * an automation from line/value pairs, a function under test changes it in place, and the tracks
 * are then flattened back to pairs for comparison. Track 0 is the lead of a path, and the other
 * tracks follow it when points move, appear or vanish. Several tests apply steps to one path in
 * sequence, so each expectation depends on the calls before it.
 */
#include "dli_pmg/DliAutomationEditing.h"

#include "model/AtariPalette.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace orvik::dli_automation_editing_tests {
namespace {

using TPoints = std::vector<std::pair<int, int>>;

// Flattens a track so that one comparison covers the number of points, their order and their
// values.
TPoints Points(const TDliAutomationTrack& ATrack)
{
    TPoints points;
    for (int i = 0; i < ATrack.Count(); ++i) points.emplace_back(ATrack.GetPoint(i).Line, ATrack.GetPoint(i).Value);
    return points;
}

TDliPmgRegister Register(const TDliAutomationTrack& ATrack) { return ATrack.Target().PmgRegister; }

// A path on P0 over 0..191 with the given lead points.
std::unique_ptr<TDliAutomation> Path(const TPoints& ALead, TDliPmgRegister ALeadRegister = TDliPmgRegister::dprHPOSP0)
{
    // The lead list must not be empty, because the range below comes from its front and back.
    // Values are cast to a byte and lines to 16 bits, so larger literals would wrap silently.
    auto path = std::make_unique<TDliAutomation>(TDliAutomationKind::dakPmgPath, "p");
    TDliAutomationTrack& lead = path->AddTrack(TDliAutomationTarget::ForPmg(ALeadRegister));
    for (const auto& [line, value] : ALead)
        lead.AddPoint(static_cast<std::uint16_t>(line), static_cast<std::uint8_t>(value));
    // The range is set from the first and last pair as given, so the pairs must already be in line
    // order.
    path->SetStartLine(static_cast<std::uint16_t>(ALead.front().first));
    path->SetEndLine(static_cast<std::uint16_t>(ALead.back().first));
    return path;
}

// Leaves the start and end lines of the path alone. Tests address tracks by index, so the order of
// these calls fixes the numbers used later, with the lead at 0.
TDliAutomationTrack& AddTrack(TDliAutomation& APath, TDliAutomationTarget ATarget, const TPoints& APoints)
{
    TDliAutomationTrack& track = APath.AddTrack(ATarget);
    for (const auto& [line, value] : APoints)
        track.AddPoint(static_cast<std::uint16_t>(line), static_cast<std::uint8_t>(value));
    return track;
}

TEST(DliGradientGraph, LinesAndPixelsMapBothWays)
{
    struct Case { int Line, Width, MaxLine, X; };
    const Case toX[] = {
        {0, 194, 191, 1}, {191, 194, 191, 192}, {-5, 194, 191, 1}, {300, 194, 191, 192},
        {1, 99, 192, 1},   // 0.5 rounds to even: 0
        {3, 99, 192, 3},   // 1.5 rounds to even: 2
        {10, 3, 191, 1}, {10, 100, 0, 1},
    };
    for (const Case& c : toX) EXPECT_EQ(DliGraphXOfLine(c.Line, c.Width, c.MaxLine), c.X) << c.Line << "/" << c.Width;
    const Case toLine[] = {
        {0, 194, 191, 1}, {191, 194, 191, 192}, {0, 194, 191, -7}, {191, 194, 191, 500},
        {98, 100, 191, 51}, {0, 3, 191, 2}, {0, 100, 0, 50},
    };
    for (const Case& c : toLine) EXPECT_EQ(DliGraphLineAtX(c.X, c.Width, c.MaxLine), c.Line) << c.X << "/" << c.Width;
    // A height of 112 leaves 18 pixels under the strip. At height 10 that would be negative, so
    // the bottom stops at 2.
    EXPECT_EQ(DliGraphStripBottom(112), 94);
    EXPECT_EQ(DliGraphStripBottom(10), 2);
}

TEST(DliGradientGraph, MarkersAreHitInTheBandOnly)
{
    const std::vector<int> markers = {1, 20, 30, 192};
    struct Case { int X, Y, Index; };
    // Y runs in a graph 112 high, where the band starts at 90. The nearest marker wins within 8
    // pixels: x 28 is 2 from marker 30 and 8 from marker 20, so index 2 is hit.
    const Case cases[] = {
        {21, 100, 1}, {28, 100, 2}, {25, 100, 1} /* equally near: the first */, {12, 100, 1} /* 8 away */,
        {11, 100, -1} /* 9 away */, {21, 89, -1} /* above the band */, {21, 90, 1}, {200, 111, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(DliGraphHitTest(markers, c.X, c.Y, 112), c.Index) << c.X << "," << c.Y;
    EXPECT_EQ(DliGraphHitTest({}, 5, 100, 112), -1);
}

TEST(DliKeyPoints, LinesAPointMayTake)
{
    const auto gradient = Path({{10, 0}, {50, 0}, {60, 0}, {150, 0}});
    const TDliAutomationTrack& track = gradient->GetTrack(0);
    struct Case { int Index, EditMin, EditMax, DragMin, DragMax; };
    // An edited point stays strictly between its neighbours, while a dragged end point may pass
    // the inner ones and stops one line short of the opposite end. For index 3 an edit starts at
    // 60 + 1 = 61, but a drag starts at 10 + 1 = 11.
    const Case cases[] = {
        {0, 0, 49, 0, 149},    // the first point stretches the range up to the other end
        {1, 11, 59, 11, 59},
        {2, 51, 149, 51, 149},
        {3, 61, 191, 11, 191},
    };
    for (const Case& c : cases) {
        int minimum = -1, maximum = -1;
        DliKeyPointLineRange(track, c.Index, 191, minimum, maximum);
        EXPECT_EQ(std::pair(minimum, maximum), std::pair(c.EditMin, c.EditMax)) << c.Index;
        DliGradientDragLineRange(*gradient, c.Index, 191, minimum, maximum);
        EXPECT_EQ(std::pair(minimum, maximum), std::pair(c.DragMin, c.DragMax)) << c.Index;
    }
}

TEST(DliPathTracks, ObjectsAndTheirRegisters)
{
    // Objects 0..3 are players and 4..7 missiles. A missile shares the colour register of the
    // player with its number, and all four missiles share SIZEM, two bits each with M0 lowest.
    struct Case { int Object; TDliPmgRegister Hpos, Size; TAtariColorRegister Color; int Code; std::uint8_t Value; };
    const Case cases[] = {
        {0, TDliPmgRegister::dprHPOSP0, TDliPmgRegister::dprSIZEP0, TAtariColorRegister::acrCOLPM0, 3, 3},
        {3, TDliPmgRegister::dprHPOSP3, TDliPmgRegister::dprSIZEP3, TAtariColorRegister::acrCOLPM3, 1, 1},
        {4, TDliPmgRegister::dprHPOSM0, TDliPmgRegister::dprSIZEM, TAtariColorRegister::acrCOLPM0, 3, 0b11101111},
        {6, TDliPmgRegister::dprHPOSM2, TDliPmgRegister::dprSIZEM, TAtariColorRegister::acrCOLPM2, 1, 0b11011100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DliObjectHposRegister(c.Object), c.Hpos);
        EXPECT_EQ(DliObjectSizeRegister(c.Object), c.Size);
        EXPECT_EQ(DliObjectColorRegister(c.Object), c.Color);
        // Missiles keep the other three missiles' bits of SIZEM.
        const std::uint8_t value = DliObjectSizeValue(c.Object, c.Code, 0b11101100);
        // A player has a size register of its own, so the code is the whole value and the base
        // byte plays no part. For M2, code 1 replaces bits 4-5 of 11101100 and gives 11011100.
        EXPECT_EQ(value, c.Object < 4 ? c.Code : c.Value) << c.Object;
        EXPECT_EQ(DliObjectSizeCode(c.Object, value), c.Code) << c.Object;
    }
}

TEST(DliPathTracks, FollowersKeepTheirOffsetInsideTheScreen)
{
    auto path = Path({{0, 48}, {191, 48}});
    AddTrack(*path, TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLPM0), {{0, 0x24}, {191, 0x28}});
    path->AddTrack(TDliAutomationTarget::ForPmg(TDliPmgRegister::dprHPOSP1));
    // The follower track is still empty here. Its points are built from the lead plus the offset:
    // 48 + 16 = 64 on both lines.
    DliPathRebuildFollower(*path, 2, 16);
    EXPECT_EQ(DliPathObject(*path), 0);
    EXPECT_EQ(DliPathColorTrack(*path), 1);
    // Takes an object number and returns a track index. Object 0 is the lead itself, so it is not
    // found as a follower.
    EXPECT_EQ(DliPathFollowerTrack(*path, 1), 2);
    EXPECT_EQ(DliPathFollowerTrack(*path, 0), -1);
    EXPECT_EQ(Points(path->GetTrack(2)), (TPoints{{0, 64}, {191, 64}}));

    DliPathMoveLeadPoint(*path, 1, 150, 250);
    EXPECT_EQ(Points(path->GetTrack(0)), (TPoints{{0, 48}, {150, 250}}));
    EXPECT_EQ(Points(path->GetTrack(1)), (TPoints{{0, 0x24}, {150, 0x28}}));
    EXPECT_EQ(Points(path->GetTrack(2)), (TPoints{{0, 53}, {150, 255}})); // the offset shrinks to 5
    EXPECT_EQ(path->EndLine(), 150);
    int minimum = 0, maximum = 0;
    // The limits come from the extreme lead values: the lowest, 48, allows -48 before reaching 0,
    // and the highest, 250, allows 5 before reaching 255.
    DliPathOffsetRange(*path, minimum, maximum);
    EXPECT_EQ(std::pair(minimum, maximum), std::pair(-48, 5));

    // The follower uses the offset already reduced to 5, so the new point is 100 + 5 = 105; the
    // earlier 16 is not restored.
    DliPathAddLeadPoint(*path, 75, 100, nullptr);
    EXPECT_EQ(Points(path->GetTrack(0)), (TPoints{{0, 48}, {75, 100}, {150, 250}}));
    EXPECT_EQ(path->GetTrack(1).Count(), 3);
    EXPECT_EQ(Points(path->GetTrack(2)), (TPoints{{0, 53}, {75, 105}, {150, 255}}));

    DliPathDeleteLeadPoint(*path, 1);
    EXPECT_EQ(Points(path->GetTrack(0)), (TPoints{{0, 48}, {150, 250}}));
    EXPECT_EQ(Points(path->GetTrack(1)), (TPoints{{0, 0x24}, {150, 0x28}}));
    EXPECT_EQ(Points(path->GetTrack(2)), (TPoints{{0, 53}, {150, 255}}));
}

TEST(DliPathTracks, AnAddedPointTakesTheValuesOfTheOtherTracksThere)
{
    auto path = Path({{0, 40}, {100, 140}});
    AddTrack(*path, TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLPM0), {{0, 0x20}, {100, 0x2C}});
    AddTrack(*path, TDliAutomationTarget::ForPmg(TDliPmgRegister::dprSIZEP0), {{0, 1}, {100, 3}});
    AddTrack(*path, TDliAutomationTarget::ForPmg(TDliPmgRegister::dprPRIOR), {{0, 1}, {50, 4}, {100, 8}});
    TAtariPalette palette;
    DliPathAddLeadPoint(*path, 50, 90, &palette);
    EXPECT_EQ(Points(path->GetTrack(0)), (TPoints{{0, 40}, {50, 90}, {100, 140}}));
    EXPECT_EQ(Points(path->GetTrack(1)), (TPoints{{0, 0x20}, {50, 0x26}, {100, 0x2C}}));
    EXPECT_EQ(Points(path->GetTrack(2)), (TPoints{{0, 1}, {50, 1}, {100, 3}})); // sizes step
    // A point already on the line keeps its value.
    EXPECT_EQ(Points(path->GetTrack(3)), (TPoints{{0, 1}, {50, 4}, {100, 8}}));
}

TEST(DliPathTracks, RetargetingMovesTheTracksToTheNewObject)
{
    constexpr std::uint8_t baseSizeM = 0b01000001;
    auto path = Path({{0, 48}, {191, 48}});
    AddTrack(*path, TDliAutomationTarget::ForPmg(TDliPmgRegister::dprHPOSP1), {{0, 64}, {191, 64}});
    AddTrack(*path, TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLPM0), {{0, 2}, {191, 4}});
    AddTrack(*path, TDliAutomationTarget::ForPmg(TDliPmgRegister::dprSIZEP0), {{0, 3}, {191, 0}});

    // The lead now writes HPOSP1, and a follower on the same register would clash with it.
    // Dropping that track moves colour from index 2 to 1 and size from 3 to 2.
    DliPathRetarget(*path, 1, baseSizeM); // P1 was a follower: it goes
    ASSERT_EQ(path->TrackCount(), 3);
    EXPECT_EQ(Register(path->GetTrack(0)), TDliPmgRegister::dprHPOSP1);
    EXPECT_EQ(path->GetTrack(1).Target().ColorRegister, TAtariColorRegister::acrCOLPM1);
    EXPECT_EQ(Register(path->GetTrack(2)), TDliPmgRegister::dprSIZEP1);
    EXPECT_EQ(Points(path->GetTrack(2)), (TPoints{{0, 3}, {191, 0}}));

    // Moving from a player to a missile turns whole-byte size codes into SIZEM bytes. Codes 3 and
    // 0 go into bits 4-5 of the base 01000001, giving 01110001 and 01000001.
    DliPathRetarget(*path, 6, baseSizeM);
    EXPECT_EQ(Register(path->GetTrack(0)), TDliPmgRegister::dprHPOSM2);
    EXPECT_EQ(path->GetTrack(1).Target().ColorRegister, TAtariColorRegister::acrCOLPM2);
    EXPECT_EQ(Register(path->GetTrack(2)), TDliPmgRegister::dprSIZEM);
    EXPECT_EQ(Points(path->GetTrack(2)), (TPoints{{0, 0b01110001}, {191, 0b01000001}}));

    // Keeping the object normalises a missile's size points onto the base SIZEM.
    auto m1 = Path({{0, 48}, {191, 48}}, TDliPmgRegister::dprHPOSM1);
    AddTrack(*m1, TDliAutomationTarget::ForPmg(TDliPmgRegister::dprSIZEM), {{0, 0b11111011}, {191, 0b00000100}});
    // Only bits 2-3 survive from the old bytes: 11111011 holds code 2 for M1, which on the base
    // becomes 01001001.
    DliPathRetarget(*m1, 5, baseSizeM);
    EXPECT_EQ(Points(m1->GetTrack(1)), (TPoints{{0, 0b01001001}, {191, 0b01000101}}));
}

TEST(DliPresetFields, BaseColourAndGradientFields)
{
    struct Case { const char* Text; bool Valid; int Color; };
    // Decimal, $ and 0x forms are read with spaces trimmed, and the lowest bit is cleared, so 0x3F
    // becomes 0x3E and 255 becomes 0xFE. Anything above a byte is refused, not clamped.
    const Case colors[] = {
        {"0x3F", true, 0x3E}, {" 0X3f ", true, 0x3E}, {"$40", true, 0x40}, {"64", true, 0x40}, {"255", true, 0xFE},
        {"$1FF", false, 0}, {"abc", false, 0}, {"", false, 0}, {"-2", false, 0}, {"0x", false, 0},
    };
    for (const Case& c : colors) {
        std::uint8_t color = 0;
        EXPECT_EQ(ParseDliPresetBaseColor(c.Text, color), c.Valid) << c.Text;
        if (c.Valid) {
            EXPECT_EQ(color, c.Color) << c.Text;
        }
    }

    // The texts are positional: name, register index, start, end, step, base colour, dither,
    // minimum, maximum, cycles. The gradient reader does not need the last three.
    TDliPresetFieldTexts fields{" Niebo ", 8, "10", "x", "", "0x3F", "250", "", "", ""};
    TDliGradientPresetOptions options;
    ASSERT_TRUE(ReadDliGradientPresetFields(fields, 191, options));
    EXPECT_EQ(options.Name, "Niebo");
    EXPECT_EQ(options.StartLine, 10);
    EXPECT_EQ(options.EndLine, 191); // unreadable: the last line
    EXPECT_EQ(options.Step, 1);
    EXPECT_EQ(options.TargetRegister, TAtariColorRegister::acrCOLBK);
    EXPECT_EQ(options.BaseColor, 0x3E);
    EXPECT_EQ(options.DitherStrength, 100);

    // Each change works on a fresh copy of the good fields, so a refusal can only come from the
    // field just altered.
    const auto refused = [&](auto AChange) {
        TDliPresetFieldTexts changed = fields;
        AChange(changed);
        TDliGradientPresetOptions unused;
        return !ReadDliGradientPresetFields(changed, 191, unused);
    };
    EXPECT_TRUE(refused([](TDliPresetFieldTexts& f) { f.Name = "  "; }));
    EXPECT_TRUE(refused([](TDliPresetFieldTexts& f) { f.RegisterIndex = -1; }));
    EXPECT_TRUE(refused([](TDliPresetFieldTexts& f) { f.BaseColor = "$1FF"; }));
    // A range must span more than one line, so equal ends are refused, whereas a negative start is
    // accepted below.
    EXPECT_TRUE(refused([](TDliPresetFieldTexts& f) { f.StartLine = "100", f.EndLine = "100"; }));
    EXPECT_FALSE(refused([](TDliPresetFieldTexts& f) { f.StartLine = "-5"; }));
}

TEST(DliPresetFields, PathFields)
{
    // Unreadable or excessive numbers are replaced instead of refused: the empty start gives 0,
    // step 400 is cut to 192 lines, the minimum falls back to 32 and 40 cycles are cut to 16.
    TDliPresetFieldTexts fields{"Fala", 5, "", "150", "400", "", "", "abc", "64", "40"};
    TDliPathPresetOptions options;
    ASSERT_TRUE(ReadDliPathPresetFields(fields, 3, 191, options));
    EXPECT_EQ(options.StartLine, 0);
    EXPECT_EQ(options.EndLine, 150);
    EXPECT_EQ(options.Step, 192);
    EXPECT_EQ(options.TargetRegister, TDliPmgRegister::dprHPOSM1);
    EXPECT_EQ(options.MinimumHPos, 32);
    EXPECT_EQ(options.MaximumHPos, 64);
    EXPECT_EQ(options.Cycles, 16);

    // Equal limits leave no movement, so the minimum must be below the maximum.
    fields.Minimum = "64";
    EXPECT_FALSE(ReadDliPathPresetFields(fields, 3, 191, options));
    // Restores a valid minimum first, so that only index 8, one past the last of the eight
    // objects, can cause the refusal.
    fields.Minimum = "10";
    fields.RegisterIndex = 8;
    EXPECT_FALSE(ReadDliPathPresetFields(fields, 3, 191, options));
}

} // namespace
} // namespace orvik::dli_automation_editing_tests
