// The entry editor's rules without a window: list rows, what PMG object edits record, entry spans,
// automation names and list rows, status colours.
#include "dli_pmg/DliEntryEditing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvik::dli_entry_editing_tests {
namespace {

using R = TDliPmgRegister;

TDliColorEntry& AddEntry(TDliColorProgram& AProgram, int ALine)
{
    TDliColorEntry& entry = AProgram.Add();
    entry.Line = static_cast<std::uint16_t>(ALine);
    return entry;
}

// Value and mask must be set together: a register counts as changed only through its mask bit.
void SetColour(TDliColorEntry& AEntry, TAtariColorRegister AReg, std::uint8_t AValue)
{
    AEntry.RegisterValues[AReg] = AValue;
    AEntry.RegisterMask.Include(AReg);
}

// The PMG counterpart, with its own values and mask. It bypasses the comparison with inherited
// values that the SetObject calls make.
void SetPmg(TDliColorEntry& AEntry, R AReg, std::uint8_t AValue)
{
    AEntry.PmgRegisterValues[AReg] = AValue;
    AEntry.PmgRegisterMask.Include(AReg);
}

TEST(DliEntryRows, ListColourRegistersThenPmgRegistersInRegisterOrder)
{
    TDliColorEntry none;
    EXPECT_EQ(RegisterChangesText(none), "bez zmian rejestrow");

    TDliColorEntry entry;
    // The registers are set in exactly the reverse of the expected order, so the text cannot be
    // following the order of the calls.
    SetPmg(entry, R::dprHPOSP0, 0x60);
    SetColour(entry, TAtariColorRegister::acrCOLBK, 0x94);
    SetColour(entry, TAtariColorRegister::acrCOLPM1, 0x0A);
    // A value outside the mask is not listed.
    entry.PmgRegisterValues[R::dprPRIOR] = 0x11;
    EXPECT_EQ(RegisterChangesText(entry), "COLPM1=$0A, COLBK=$94, HPOSP0=$60");
}

// P0 is at $60 from line 10 on; the edited entry sits at line 50.
class ObjectRecording : public ::testing::Test {
protected:
    ObjectRecording()
    {
        FBase[R::dprSIZEM] = 0xC4; // M1 double, M3 quad
        SetPmg(AddEntry(FProgram, 10), R::dprHPOSP0, 0x60);
        // The pointer is used after further entries are added, so the program must keep existing
        // entries in place.
        FEntry = &AddEntry(FProgram, 50);
        // Copies the base values without touching the mask, so the entry starts with no recorded
        // change.
        FEntry->PmgRegisterValues = FBase;
    }
    TDliPmgRegisters Inherited() const { return InheritedPmgRegisters(FProgram, *FEntry, FBase); }

    TDliColorProgram FProgram;
    TDliPmgRegisters FBase{};
    TDliColorEntry* FEntry = nullptr;
};

TEST_F(ObjectRecording, InheritanceTakesEarlierEnabledEntriesOnly)
{
    SetPmg(AddEntry(FProgram, 60), R::dprHPOSP0, 0x70);   // after the entry
    TDliColorEntry& off = AddEntry(FProgram, 20);
    SetPmg(off, R::dprHPOSP1, 0x33);
    off.Enabled = false;
    SetPmg(*FEntry, R::dprHPOSP0, 0x99);                   // the entry's own change
    const TDliPmgRegisters inherited = Inherited();
    EXPECT_EQ(inherited[R::dprHPOSP0], 0x60);
    EXPECT_EQ(inherited[R::dprHPOSP1], 0x00);
}

TEST_F(ObjectRecording, APositionEqualToTheInheritedOneLeavesTheMask)
{
    // 100 is 0x64, which differs from the inherited 0x60, so the position is recorded. Setting
    // 0x60 afterwards must take the mask bit away again.
    SetObjectHPos(*FEntry, 0, 100, Inherited());
    EXPECT_TRUE(FEntry->PmgRegisterMask.Contains(R::dprHPOSP0));
    EXPECT_TRUE(ObjectRecorded(*FEntry, 0, Inherited()));

    SetObjectHPos(*FEntry, 0, 0x60, Inherited());
    EXPECT_FALSE(FEntry->PmgRegisterMask.Contains(R::dprHPOSP0));
    EXPECT_FALSE(ObjectRecorded(*FEntry, 0, Inherited()));
    EXPECT_EQ(RegisterChangesText(*FEntry), "bez zmian rejestrow");
}

TEST_F(ObjectRecording, AMissileWidthKeepsTheOtherMissilesAsInherited)
{
    FEntry->PmgRegisterValues[R::dprSIZEM] = 0x00; // stale bits outside the mask
    SetObjectWidthCode(*FEntry, 4, 3, Inherited());
    // The other missiles' bits come from the inherited 0xC4, not from the stale 0x00, so code 3
    // for M0 gives 0xC4 + 3 = 0xC7.
    EXPECT_EQ(FEntry->PmgRegisterValues[R::dprSIZEM], 0xC7);
    EXPECT_TRUE(FEntry->PmgRegisterMask.Contains(R::dprSIZEM));
    EXPECT_TRUE(ObjectRecorded(*FEntry, 4, Inherited()));
    // The mask covers the whole shared register, so a missile counts as recorded only if its own
    // two bits differ from the inherited ones.
    EXPECT_FALSE(ObjectRecorded(*FEntry, 5, Inherited())) << "M1's bits did not change";

    // Code 0 is what M0 inherits, so the byte is 0xC4 again and the register has no reason to stay
    // in the mask.
    SetObjectWidthCode(*FEntry, 4, 0, Inherited());
    EXPECT_FALSE(FEntry->PmgRegisterMask.Contains(R::dprSIZEM));
}

TEST_F(ObjectRecording, UncheckingDropsPositionAndWidthButNotOtherMissiles)
{
    SetObjectWidthCode(*FEntry, 4, 3, Inherited());
    SetObjectWidthCode(*FEntry, 6, 1, Inherited());
    SetObjectHPos(*FEntry, 4, 7, Inherited());
    // After both widths SIZEM is 0xD7. Unchecking M0 resets only its two bits, giving 0xD4, and
    // the mask bit stays because M2 still differs. Once M2 is unchecked too, the byte equals 0xC4
    // and the bit goes.
    SetObjectRecorded(*FEntry, 4, false, Inherited());
    EXPECT_FALSE(FEntry->PmgRegisterMask.Contains(R::dprHPOSM0));
    EXPECT_EQ(FEntry->PmgRegisterValues[R::dprSIZEM], 0xD4) << "M0 back to inherited, M2 kept";
    EXPECT_TRUE(FEntry->PmgRegisterMask.Contains(R::dprSIZEM));
    SetObjectRecorded(*FEntry, 6, false, Inherited());
    EXPECT_FALSE(FEntry->PmgRegisterMask.Contains(R::dprSIZEM));

    // A player does not share its size register, so unchecking it always clears the mask bit.
    SetObjectWidthCode(*FEntry, 2, 1, Inherited());
    SetObjectRecorded(*FEntry, 2, false, Inherited());
    EXPECT_FALSE(FEntry->PmgRegisterMask.Contains(R::dprSIZEP2));

    // Checking records the position only when it differs.
    FEntry->PmgRegisterValues[R::dprHPOSP0] = 0x60;
    SetObjectRecorded(*FEntry, 0, true, Inherited());
    EXPECT_FALSE(FEntry->PmgRegisterMask.Contains(R::dprHPOSP0));
}

TEST(DliEntrySpans, EndAtTheNextEnabledEntryThatChangesSomething)
{
    TDliColorProgram program;
    SetColour(AddEntry(program, 10), TAtariColorRegister::acrCOLBK, 1);
    AddEntry(program, 40);                                                  // no changes
    SetPmg(AddEntry(program, 80), R::dprPRIOR, 1);
    TDliColorEntry& disabled = AddEntry(program, 60);
    SetColour(disabled, TAtariColorRegister::acrCOLBK, 2);
    disabled.Enabled = false;
    SetColour(AddEntry(program, 250), TAtariColorRegister::acrCOLBK, 3);    // below the picture

    struct TCase {
        int Index, Start, End;
    } cases[] = {{0, 10, 80}, {1, 40, 80}, {2, 80, 192}, {4, 191, 192}};
    for (const TCase& c : cases) {
        int start = -1, end = -1;
        DliEntrySpan(program, c.Index, 191, start, end);
        EXPECT_EQ(start, c.Start) << c.Index;
        EXPECT_EQ(end, c.End) << c.Index;
    }
}

TEST(DliAutomationNames, AppendTheFirstFreeNumberIgnoringCase)
{
    TDliAutomationCollection collection;
    TDliAutomation& wave = collection.Add(TDliAutomationKind::dakPmgPath, "Fala");
    TDliAutomation& sky = collection.Add(TDliAutomationKind::dakColorGradient, "Niebo");
    collection.Add(TDliAutomationKind::dakColorGradient, "fala - KOPIA");

    struct TCase {
        std::string Text;
        // The automation being renamed, or null when the name is for a new one.
        const TDliAutomation* Named;
        std::string Expected;
    } cases[] = {
        {"Fala - kopia", nullptr, "Fala - kopia 2"},
        {"  Morze ", nullptr, "Morze"},
        {"", nullptr, "Automatyzacja"},
        {"niebo", &sky, "niebo"},   // its own name does not count
        {"Niebo", &wave, "Niebo 2"},
    };
    // Only the named automation is exempt from the clash check: sky may become "niebo", but wave
    // asking for "Niebo" meets sky and gets number 2. A blank text takes the default name.
    for (const TCase& c : cases) EXPECT_EQ(MakeUniqueAutomationName(collection, c.Text, c.Named), c.Expected) << c.Text;
}

TEST(DliAutomationRows, NameTheLeadRegisterOfTheKindAndTheRange)
{
    TDliAutomationCollection collection;
    TDliAutomation& gradient = collection.Add(TDliAutomationKind::dakColorGradient, "Gradient 0");
    gradient.SetEndLine(191);
    gradient.AddTrack(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLBK));
    TDliAutomation& path = collection.Add(TDliAutomationKind::dakPmgPath, "P/M 1");
    path.SetStartLine(8);
    path.SetEndLine(40);
    path.AddTrack(TDliAutomationTarget::ForPmg(R::dprHPOSM2));
    // A path needs a PMG register in its lead track. A colour register there shows as a question
    // mark, just like an automation with no track at all.
    TDliAutomation& wrong = collection.Add(TDliAutomationKind::dakPmgPath, "X");
    wrong.AddTrack(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLPF0));
    TDliAutomation& empty = collection.Add(TDliAutomationKind::dakColorGradient, "Pusty");

    EXPECT_EQ(AutomationListText(gradient), "Gradient 0  [COLBK 0-191]");
    EXPECT_EQ(AutomationListText(path), "P/M 1  [HPOSM2 8-40]");
    EXPECT_EQ(AutomationListText(wrong), "X  [? 0-191]");
    EXPECT_EQ(AutomationListText(empty), "Pusty  [? 0-191]");
}

TEST(DliStatusColours, FollowTheRisk)
{
    // The exact colours are pinned, so changing the scheme of green, gold and red means changing
    // these values too.
    EXPECT_EQ(DliRiskTextColor(TDliHardwareRisk::dhrNone), RGBToColor(128, 255, 128));
    EXPECT_EQ(DliRiskTextColor(TDliHardwareRisk::dhrWarning), RGBToColor(255, 215, 0));
    EXPECT_EQ(DliRiskTextColor(TDliHardwareRisk::dhrDeadline), RGBToColor(255, 56, 56));
}

} // namespace
} // namespace orvik::dli_entry_editing_tests
