#pragma once
// The rules of the DLI entry editor that need no window: the text of an entry's list row, what a
// PMG object's controls record in an entry (a value equal to the inherited one is never kept),
// the line span an entry governs, and automation names and list rows.
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/DliHardwareLimits.h"
#include "platform/Color.h"

#include <cstdint>
#include <string>

namespace orvik {

// Objects 0..3 are the players P0..P3, 4..7 the missiles M0..M3.
inline constexpr int DliPmgObjectCount = 8;
bool IsPlayerObject(int AObject);
TAtariColorRegister ObjectColorRegister(int AObject);
TDliPmgRegister ObjectHposRegister(int AObject);
TDliPmgRegister ObjectSizeRegister(int AObject);
// "P0".."P3", "M0".."M3".
std::string PmgObjectCaption(int AObject);
// The hardware size code of the object in its size register's value (0, 1, 3; 2 as stored).
std::uint8_t ObjectWidthCode(int AObject, const TDliPmgRegisters& ARegisters);

// "COLBK=$94, HPOSP0=$60": colour registers, then PMG registers, in register order; the
// "no changes" text for an entry without any.
std::string RegisterChangesText(const TDliColorEntry& AEntry);

// The PMG registers at the entry's line as if the entry changed none: the base, then every other
// enabled entry at or before its line, in program order.
TDliPmgRegisters InheritedPmgRegisters(const TDliColorProgram& AProgram, const TDliColorEntry& AEntry,
                                       const TDliPmgRegisters& ABase);
bool ObjectWidthDiffers(const TDliColorEntry& AEntry, int AObject, const TDliPmgRegisters& AInherited);
bool ObjectRecorded(const TDliColorEntry& AEntry, int AObject, const TDliPmgRegisters& AInherited);
// On: the HPOS register is recorded exactly when its value differs from the inherited one. Off:
// the object's HPOS and width changes leave the entry (a missile's bits return to the inherited).
void SetObjectRecorded(TDliColorEntry& AEntry, int AObject, bool ARecorded, const TDliPmgRegisters& AInherited);
void SetObjectHPos(TDliColorEntry& AEntry, int AObject, std::uint8_t AHPos, const TDliPmgRegisters& AInherited);
void SetObjectWidthCode(TDliColorEntry& AEntry, int AObject, std::uint8_t ACode, const TDliPmgRegisters& AInherited);

// The span of the entry at AIndex: its line clamped to 0..AMaxLine up to the next line of another
// enabled entry that changes a register, else AMaxLine + 1 (end exclusive).
void DliEntrySpan(const TDliColorProgram& AProgram, int AIndex, int AMaxLine, int& AStartLine, int& AEndLine);

// The text colour of the status line for a timing risk, and its silver when nothing is measured.
TColor DliRiskTextColor(TDliHardwareRisk ARisk);
inline constexpr TColor DliStatusIdleTextColor = RGBToColor(192, 192, 192);

// The trimmed text (the default automation name when empty), then "text 2", "text 3", ... while
// another automation of the collection has the candidate's name without regard to case.
std::string MakeUniqueAutomationName(const TDliAutomationCollection& ACollection, const std::string& AText,
                                     const TDliAutomation* ANamed);
// "name  [COLBK 0-191]": track 0's register of the kind's register family, "?" without one.
std::string AutomationListText(const TDliAutomation& AAutomation);

} // namespace orvik
