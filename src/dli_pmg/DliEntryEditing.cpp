/*
 * Reads and edits the player and missile part of a DLI colour entry, works out which lines an
 * entry governs, and builds the texts shown for entries and automations. Object numbers are turned
 * into register ordinals, and for missiles also into a two-bit field of one shared size register.
 * The editing functions compare against a set of inherited registers, so that set has to be
 * computed for the entry's present line before they are called. Mask and value are separate:
 * taking a register out of the mask does not by itself reset the stored value.
 */
#include "dli_pmg/DliEntryEditing.h"

#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/Format.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <cstdio>

namespace orvik {

namespace dli_entry_editing_cpp {

TDliPmgRegister PmgRegisterAt(int AOrdinal) { return static_cast<TDliPmgRegister>(AOrdinal); }

// Valid for missiles: objects 4, 5, 6 and 7 give shifts 0, 2, 4 and 6. A player number would give
// a negative shift, so callers test IsPlayerObject first.
int MissileShift(int AObject) { return 2 * (AObject - 4); }

std::string Hex2(std::uint8_t AValue)
{
    // Two hex digits and the terminator; a byte cannot need more than "FF".
    char text[3];
    std::snprintf(text, sizeof text, "%02X", AValue);
    return text;
}

bool ChangesAnyRegister(const TDliColorEntry& AEntry)
{
    return !AEntry.RegisterMask.IsEmpty() || !AEntry.PmgRegisterMask.IsEmpty();
}

void Record(TDliColorEntry& AEntry, TDliPmgRegister ARegister, bool ARecorded)
{
    if (ARecorded)
        AEntry.PmgRegisterMask.Include(ARegister);
    else
        AEntry.PmgRegisterMask.Exclude(ARegister);
}

} // namespace dli_entry_editing_cpp

using namespace dli_entry_editing_cpp;

bool IsPlayerObject(int AObject) { return AObject >= 0 && AObject < 4; }

// A missile shares its player's colour register: object 6 (M2) gives 6 & 3 = 2, the same as P2.
TAtariColorRegister ObjectColorRegister(int AObject) { return static_cast<TAtariColorRegister>(AObject & 3); }

// Relies on the first eight ordinals of the enum being the horizontal positions in object order.
// Numbers outside 0..7 fall on the nearest end.
TDliPmgRegister ObjectHposRegister(int AObject) { return PmgRegisterAt(std::clamp(AObject, 0, 7)); }

TDliPmgRegister ObjectSizeRegister(int AObject)
{
    return IsPlayerObject(AObject) ? PmgRegisterAt(static_cast<int>(TDliPmgRegister::dprSIZEP0) + AObject)
                                   : TDliPmgRegister::dprSIZEM;
}

std::string PmgObjectCaption(int AObject)
{
    return std::string(IsPlayerObject(AObject) ? "P" : "M") + static_cast<char>('0' + (AObject & 3));
}

// A player has a size register to itself, while the missiles' codes are packed in one. With SIZEM
// = $24, object 5 shifts by 2 to get 9, and 9 & 3 gives code 1.
std::uint8_t ObjectWidthCode(int AObject, const TDliPmgRegisters& ARegisters)
{
    const std::uint8_t size = ARegisters[ObjectSizeRegister(AObject)];
    if (IsPlayerObject(AObject)) return size & 3;
    return static_cast<std::uint8_t>((size >> MissileShift(AObject)) & 3);
}

std::string RegisterChangesText(const TDliColorEntry& AEntry)
{
    std::string text;
    const auto add = [&](const std::string& AName, std::uint8_t AValue) {
        if (!text.empty()) text += ", ";
        text += AName + "=$" + Hex2(AValue);
    };
    for (std::size_t r = 0; r < AtariColorRegisterCount; ++r) {
        const auto reg = static_cast<TAtariColorRegister>(r);
        if (AEntry.RegisterMask.Contains(reg)) add(ColorRegisterName(reg), AEntry.RegisterValues[reg]);
    }
    for (std::size_t r = 0; r < DliPmgRegisterCount; ++r) {
        const auto reg = static_cast<TDliPmgRegister>(r);
        if (AEntry.PmgRegisterMask.Contains(reg)) add(DliPmgRegisterName(reg), AEntry.PmgRegisterValues[reg]);
    }
    if (text.empty()) return AppText("dli.entry.no_register_changes", "bez zmian rejestrow");
    return text;
}

TDliPmgRegisters InheritedPmgRegisters(const TDliColorProgram& AProgram, const TDliColorEntry& AEntry,
                                       const TDliPmgRegisters& ABase)
{
    TDliPmgRegisters result = ABase;
    for (int i = 0; i < AProgram.Count(); ++i) {
        const TDliColorEntry& other = AProgram.GetEntry(i);
        // An entry on the same line counts as inherited too, whichever side of AEntry it stands
        // on. Since a later entry overwrites an earlier one, the program must be sorted by line
        // for the nearest change to win.
        if (&other == &AEntry || !other.Enabled || other.Line > AEntry.Line) continue;
        for (std::size_t r = 0; r < DliPmgRegisterCount; ++r)
            if (other.PmgRegisterMask.Contains(PmgRegisterAt(static_cast<int>(r))))
                result[r] = other.PmgRegisterValues[r];
    }
    return result;
}

bool ObjectWidthDiffers(const TDliColorEntry& AEntry, int AObject, const TDliPmgRegisters& AInherited)
{
    const TDliPmgRegister size = ObjectSizeRegister(AObject);
    if (!AEntry.PmgRegisterMask.Contains(size)) return false;
    if (IsPlayerObject(AObject)) return true;
    // The mask bit of the shared register only says that some missile changed, so this missile's
    // own two bits are compared.
    return ObjectWidthCode(AObject, AEntry.PmgRegisterValues) != ObjectWidthCode(AObject, AInherited);
}

bool ObjectRecorded(const TDliColorEntry& AEntry, int AObject, const TDliPmgRegisters& AInherited)
{
    return AEntry.PmgRegisterMask.Contains(ObjectHposRegister(AObject)) ||
           ObjectWidthDiffers(AEntry, AObject, AInherited);
}

void SetObjectRecorded(TDliColorEntry& AEntry, int AObject, bool ARecorded, const TDliPmgRegisters& AInherited)
{
    const TDliPmgRegister hpos = ObjectHposRegister(AObject);
    if (ARecorded) {
        // Switching on leaves the value alone. If it equals the inherited one there is nothing to
        // record, and the object stays off until SetObjectHPos gives it a different position.
        Record(AEntry, hpos, AEntry.PmgRegisterValues[hpos] != AInherited[hpos]);
        return;
    }
    AEntry.PmgRegisterMask.Exclude(hpos);
    const TDliPmgRegister size = ObjectSizeRegister(AObject);
    if (IsPlayerObject(AObject)) {
        AEntry.PmgRegisterMask.Exclude(size);
        return;
    }
    const std::uint8_t bits = static_cast<std::uint8_t>(3u << MissileShift(AObject));
    std::uint8_t& value = AEntry.PmgRegisterValues[size];
    // Puts back this missile's bits and keeps the other three. For M1 the bits are $0C: a value of
    // $0D with $01 inherited becomes $01, which matches, so the register leaves the mask below.
    // Had another missile differed, it would stay recorded.
    value = static_cast<std::uint8_t>((value & ~bits) | (AInherited[size] & bits));
    if (value == AInherited[size]) AEntry.PmgRegisterMask.Exclude(size);
}

void SetObjectHPos(TDliColorEntry& AEntry, int AObject, std::uint8_t AHPos, const TDliPmgRegisters& AInherited)
{
    const TDliPmgRegister hpos = ObjectHposRegister(AObject);
    AEntry.PmgRegisterValues[hpos] = AHPos;
    Record(AEntry, hpos, AHPos != AInherited[hpos]);
}

void SetObjectWidthCode(TDliColorEntry& AEntry, int AObject, std::uint8_t ACode, const TDliPmgRegisters& AInherited)
{
    const std::uint8_t code = ACode & 3;
    const TDliPmgRegister size = ObjectSizeRegister(AObject);
    std::uint8_t& value = AEntry.PmgRegisterValues[size];
    if (IsPlayerObject(AObject)) {
        value = code;
    } else {
        // The other missiles' bits start from what they are at this line.
        if (!AEntry.PmgRegisterMask.Contains(size)) value = AInherited[size];
        const int shift = MissileShift(AObject);
        // Clears the two-bit field before writing it: for M2 the shift is 4, so code 3 turns $05
        // into $35.
        value = static_cast<std::uint8_t>((value & ~(3u << shift)) | (code << shift));
    }
    Record(AEntry, size, value != AInherited[size]);
}

void DliEntrySpan(const TDliColorProgram& AProgram, int AIndex, int AMaxLine, int& AStartLine, int& AEndLine)
{
    const TDliColorEntry& entry = AProgram.GetEntry(AIndex);
    AStartLine = std::clamp<int>(entry.Line, 0, std::max(AMaxLine, 0));
    AEndLine = AMaxLine + 1;
    for (int i = 0; i < AProgram.Count(); ++i) {
        const TDliColorEntry& other = AProgram.GetEntry(i);
        if (i == AIndex || !other.Enabled || !ChangesAnyRegister(other)) continue;
        if (other.Line > AStartLine && other.Line < AEndLine) AEndLine = other.Line;
    }
}

TColor DliRiskTextColor(TDliHardwareRisk ARisk)
{
    switch (ARisk) {
    case TDliHardwareRisk::dhrWarning: return RGBToColor(255, 215, 0);
    case TDliHardwareRisk::dhrDeadline: return RGBToColor(255, 56, 56);
    case TDliHardwareRisk::dhrNone: break;
    }
    return RGBToColor(128, 255, 128);
}

std::string MakeUniqueAutomationName(const TDliAutomationCollection& ACollection, const std::string& AText,
                                     const TDliAutomation* ANamed)
{
    std::string base(TrimBlanks(AText));
    if (base.empty()) base = AppText("dli.automation.default_name", "Automatyzacja");
    const auto taken = [&](const std::string& ACandidate) {
        for (int i = 0; i < ACollection.Count(); ++i) {
            const TDliAutomation& other = ACollection.GetItem(i);
            // ANamed is left out of the check so that an automation being renamed can keep its own
            // name; null checks against all of them.
            if (&other != ANamed && SameAsciiText(other.Name(), ACandidate)) return true;
        }
        return false;
    };
    std::string candidate = base;
    for (int counter = 2; taken(candidate); ++counter) candidate = Format("%s %d", {base, counter});
    return candidate;
}

std::string AutomationListText(const TDliAutomation& AAutomation)
{
    std::string reg = "?";
    if (AAutomation.TrackCount() > 0) {
        const TDliAutomationTarget& target = AAutomation.GetTrack(0).Target();
        // The kind and the target of track 0 have to agree; a gradient aimed at a PMG register
        // keeps the "?".
        const bool gradient = AAutomation.Kind() == TDliAutomationKind::dakColorGradient;
        if (gradient && target.Kind == TDliAutomationTargetKind::datColorRegister)
            reg = ColorRegisterName(target.ColorRegister);
        else if (!gradient && target.Kind == TDliAutomationTargetKind::datPmgRegister)
            reg = DliPmgRegisterName(target.PmgRegister);
    }
    return AAutomation.Name() + "  [" + reg + " " + std::to_string(AAutomation.StartLine()) + "-" +
           std::to_string(AAutomation.EndLine()) + "]";
}

} // namespace orvik
