// The PMG window's rules without controls: the test range read from two typed fields, filling and
// clearing the active object over it, the memory summary and the GTIA dialog's row texts.
#include "dli_pmg/GtiaRegisterRows.h"
#include "dli_pmg/PmgWindowEditing.h"

#include "model/PmgGraphics.h"

#include <gtest/gtest.h>

#include <string>

namespace orvik::pmg_window_editing_tests {
namespace {

// Each call builds a fresh document, so no case inherits bits or a resolution from the one before.
TPmgDocument DocumentIn(TPmgResolution AResolution)
{
    TPmgDocument pmg;
    pmg.SetResolution(AResolution);
    return pmg;
}

TEST(PmgWindowEditing, TestRangeIsClampedToTheActiveLines)
{
    using R = TPmgResolution;
    struct TCase {
        R Resolution;
        const char* Top;
        const char* Height;
        int ExpectedTop, ExpectedEnd;
    };
    // In the first row 250 + 128 gives 378, which is cut to the 256 lines of single-line mode; the
    // double-line rows are cut at 128. End is one past the last line, so a height of 0 still
    // yields 0 to 1.
    const TCase cases[] = {
        {R::pmrSingleLine, "250", "128", 250, 256}, // the end stops at the last line
        {R::pmrSingleLine, "300", "1", 255, 256},   // a top past the end is the last line
        {R::pmrSingleLine, " 10 ", "abc", 10, 256}, // an unreadable height is every line
        {R::pmrDoubleLine, "x", "", 0, 128},        // an unreadable top is 0
        {R::pmrDoubleLine, "-5", "0", 0, 1},        // at least one line
        {R::pmrDoubleLine, "$10", "$08", 16, 24},   // hexadecimal as everywhere else
    };
    for (const TCase& c : cases) {
        const TPmgLineRange range = PmgTestLineRange(DocumentIn(c.Resolution), c.Top, c.Height);
        EXPECT_EQ(range.Top, c.ExpectedTop) << c.Top << " / " << c.Height;
        EXPECT_EQ(range.End, c.ExpectedEnd) << c.Top << " / " << c.Height;
    }
}

TEST(PmgWindowEditing, FillAndClearTouchOnlyTheActiveObject)
{
    TPmgDocument pmg = DocumentIn(TPmgResolution::pmrSingleLine);
    pmg.SetPlayerByte(1, 5, 0x81);
    pmg.SetMissileLineByte(5, 0x41);
    pmg.SetMissileLineByte(9, 0xFF);

    SetPmgActiveObjectTag(pmg, 6); // missile 2
    ApplyPmgTestRange(pmg, {5, 9}, true);
    EXPECT_TRUE(pmg.Enabled()) << "filling switches PMG on";
    EXPECT_EQ(pmg.GetMissileLineByte(5), 0x71) << "bits $30 join the other missiles' bits";
    EXPECT_EQ(pmg.GetMissileLineByte(8), 0x30);
    EXPECT_EQ(pmg.GetMissileLineByte(9), 0xFF) << "the range's end is exclusive";
    ApplyPmgTestRange(pmg, {5, 10}, false);
    EXPECT_EQ(pmg.GetMissileLineByte(5), 0x41);
    EXPECT_EQ(pmg.GetMissileLineByte(9), 0xCF);
    EXPECT_EQ(pmg.GetPlayerByte(1, 5), 0x81) << "players stay";

    SetPmgActiveObjectTag(pmg, 1);
    // The fill above switched PMG on. Without this reset the last check could not tell whether
    // clearing leaves the flag alone.
    pmg.SetEnabled(false);
    ApplyPmgTestRange(pmg, {4, 6}, false);
    EXPECT_EQ(pmg.GetPlayerByte(1, 5), 0);
    EXPECT_FALSE(pmg.Enabled()) << "clearing leaves PMG off";
    EXPECT_EQ(pmg.GetMissileLineByte(5), 0x41);
}

TEST(PmgWindowEditing, TagsNameTheActiveObject)
{
    TPmgDocument pmg;
    // The first and last tag of each kind: 0 to 3 are players, 4 to 7 missiles, and the index is
    // the tag modulo 4, so 7 is missile 3.
    for (int tag : {0, 3, 4, 7}) {
        SetPmgActiveObjectTag(pmg, tag);
        EXPECT_EQ(pmg.ActiveObjectKind(), tag < 4 ? TPmgObjectKind::pokPlayer : TPmgObjectKind::pokMissile);
        EXPECT_EQ(pmg.ActiveObjectIndex(), tag % 4);
        EXPECT_EQ(PmgActiveObjectTag(pmg), tag);
    }
}

TEST(PmgWindowEditing, MemorySummaryFollowsTheResolution)
{
    EXPECT_EQ(PmgMemorySummaryText(DocumentIn(TPmgResolution::pmrSingleLine)),
              "Pamiec PMG: 2048 B   Missiles: $0300   P0: $0400");
    // Half the lines need half the memory, so the total and both offsets halve: $0300 becomes
    // $0180 and $0400 becomes $0200.
    EXPECT_EQ(PmgMemorySummaryText(DocumentIn(TPmgResolution::pmrDoubleLine)),
              "Pamiec PMG: 1024 B   Missiles: $0180   P0: $0200");
}

TEST(GtiaRegisterRows, NameAddressAndValueInBothBases)
{
    using C = TAtariColorRegister;
    struct TCase {
        C Register;
        int Value;
        const char* Name;
        const char* Address;
        const char* Hex;
        const char* Dec;
    };
    const TCase cases[] = {
        {C::acrCOLPM0, 0x0F, "COLPM0", "$D012", "$0F", "15"},
        {C::acrCOLPF3, 0xA4, "COLPF3", "$D019", "$A4", "164"},
        {C::acrCOLBK, 0, "COLBK", "$D01A", "$00", "0"},
    };
    for (const TCase& c : cases) {
        const TGtiaRegisterRow row = GtiaRegisterRow(c.Register, static_cast<std::uint8_t>(c.Value));
        EXPECT_EQ(row.Name, c.Name);
        EXPECT_EQ(row.Address, c.Address);
        EXPECT_EQ(row.Hex, c.Hex);
        EXPECT_EQ(row.Dec, c.Dec);
    }
}

} // namespace
} // namespace orvik::pmg_window_editing_tests
