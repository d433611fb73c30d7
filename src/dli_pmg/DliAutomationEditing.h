#pragma once
// The editing rules of the gradient and P/M path pages without their controls: where the
// gradient graph draws a line and which line lies under the pointer, how far a key point may
// move, how a path's tracks hang together (lead, colour, size and follower tracks), and how the
// fields of the preset tab are read.
#include "dli_pmg/DliAutomationPresets.h"
#include "model/AtariColorRegisters.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

class TAtariPalette;

// The gradient graph: a strip of AWidth pixels showing lines 0..AMaxLine, one pixel of frame at
// either side; rounding halves to even.
int DliGraphXOfLine(int ALine, int AWidth, int AMaxLine);
int DliGraphLineAtX(int AX, int AWidth, int AMaxLine);
int DliGraphStripBottom(int AHeight);
// The marker nearest to AX within 8 pixels, only in the band of the bottom 22 pixels; the first
// of equally near ones. -1 for none.
int DliGraphHitTest(const std::vector<int>& AMarkerX, int AX, int AY, int AHeight);

// Lines a key point may take in the point editor: the first point stays before the second, the
// last after the one before it, an inner one between its neighbours.
void DliKeyPointLineRange(const TDliAutomationTrack& ATrack, int AIndex, int AMaxLine, int& AMin, int& AMax);
// Lines a gradient key point may be dragged to: the ends stretch the whole gradient, so they only
// stay before (after) the other end.
void DliGradientDragLineRange(const TDliAutomation& AGradient, int AIndex, int AMaxLine, int& AMin, int& AMax);

// P/M objects 0..3 are the players P0..P3, 4..7 the missiles M0..M3.
TDliPmgRegister DliObjectHposRegister(int AObject);
TDliPmgRegister DliObjectSizeRegister(int AObject);
TAtariColorRegister DliObjectColorRegister(int AObject);
// A player's code is its size register's low two bits, a missile's its two bits of SIZEM.
int DliObjectSizeCode(int AObject, std::uint8_t AValue);
// What the size register holds for the code: the code for a player, ASizeM with the missile's two
// bits replaced for a missile.
std::uint8_t DliObjectSizeValue(int AObject, int ACode, std::uint8_t ASizeM);

// Track 0 of a path is its lead: its HPOS register names the path's object (-1 when it is none).
int DliPathObject(const TDliAutomation& APath);
// The first track after the lead that drives a colour register (a size register); -1 for none.
int DliPathColorTrack(const TDliAutomation& APath);
int DliPathSizeTrack(const TDliAutomation& APath);
// A follower drives another object's HPOS register from the lead's points plus an offset.
bool DliPathIsFollowerTrack(const TDliAutomation& APath, int ATrack);
int DliPathFollowerTrack(const TDliAutomation& APath, int AObject);
// The follower's first value minus the lead's first value; 0 when either has no points.
int DliPathFollowerOffset(const TDliAutomation& APath, int ATrack);
// The offsets that keep every follower value in 0..255; 0..0 without lead points.
void DliPathOffsetRange(const TDliAutomation& APath, int& AMin, int& AMax);
// The follower gets one point per lead point, the offset clamped to the allowed range.
void DliPathRebuildFollower(TDliAutomation& APath, int ATrack, int AOffset);

// The lead point moves (value clamped to 0..255); the other tracks' points on its old line follow
// it, followers keep their offsets, and the path's range follows the lead's ends.
void DliPathMoveLeadPoint(TDliAutomation& APath, int AIndex, int ALine, int AValue);
// A lead point; every other track gets a point on its line with the value it had there.
void DliPathAddLeadPoint(TDliAutomation& APath, int ALine, int AValue, const TAtariPalette* APalette);
// The lead point and the other tracks' points on its line go.
void DliPathDeleteLeadPoint(TDliAutomation& APath, int AIndex);
// The path moves to object ANewObject: a follower of that object goes, the lead, colour and size
// tracks drive its registers, and size points are rewritten from their codes (a missile's on top
// of ABaseSizeM).
void DliPathRetarget(TDliAutomation& APath, int ANewObject, std::uint8_t ABaseSizeM);

// The preset tab's fields as typed.
struct TDliPresetFieldTexts {
    std::string Name;
    int RegisterIndex = -1;
    std::string StartLine;
    std::string EndLine;
    std::string Step;
    std::string BaseColor;
    std::string Dither;
    std::string Minimum;
    std::string Maximum;
    std::string Cycles;
};

// A colour code typed as decimal, "$hex" or "0xhex", 0..255, rounded down to an even luminance.
bool ParseDliPresetBaseColor(std::string_view AText, std::uint8_t& AColor);
// A decimal or "$"-hexadecimal 32-bit number after trimming.
bool TryReadDliInteger(std::string_view AText, int& AValue);
// False when a field makes the preset invalid (empty name, no register, unreadable colour, empty
// line range, minimum not below maximum); numbers that are no numbers take their defaults.
bool ReadDliGradientPresetFields(const TDliPresetFieldTexts& AFields, int AMaxLine, TDliGradientPresetOptions& AOptions);
bool ReadDliPathPresetFields(const TDliPresetFieldTexts& AFields, int APresetId, int AMaxLine,
                             TDliPathPresetOptions& AOptions);

} // namespace orvik
