/*
 * Holds the arithmetic behind editing automations: mapping lines to graph pixels and back, packing
 * object sizes into registers, keeping the tracks of a path in step, and turning typed preset
 * fields into options. In a path, track 0 is the lead that moves one object; further tracks may
 * hold its colour and size or move followers at a fixed offset. Moving, adding and deleting a lead
 * point share one order: measure the follower offsets, change the tracks, rebuild the followers,
 * fit the line range. The two preset readers fill the caller's options only when every check
 * passes.
 */
#include "dli_pmg/DliAutomationEditing.h"

#include "platform/Rounding.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace orvik {

namespace dli_automation_editing_cpp {
namespace {

std::uint16_t LineOf(int ALine) { return static_cast<std::uint16_t>(std::clamp(ALine, 0, 65535)); }
std::uint8_t ByteOf(int AValue) { return static_cast<std::uint8_t>(std::clamp(AValue, 0, 255)); }

// Objects 0-3 are the players and 4-7 the missiles; the same numbers serve as their horizontal
// position registers.
bool IsObject(int AObject) { return AObject >= 0 && AObject <= 7; }

int MissileNumber(int AObject) { return AObject - 4; }

// The index of the first point on the line, -1 for none.
int PointOnLine(const TDliAutomationTrack& ATrack, int ALine)
{
    for (int i = 0; i < ATrack.Count(); ++i)
        if (ATrack.GetPoint(i).Line == ALine) return i;
    return -1;
}

// Offsets of every follower, measured before the lead changes.
std::array<int, 8> MeasureOffsets(const TDliAutomation& APath)
{
    // Indexed by object number, not by track index. DliPathIsFollowerTrack guarantees a register
    // of 0-7, so the index stays inside the array.
    std::array<int, 8> offsets{};
    for (int t = 1; t < APath.TrackCount(); ++t)
        if (DliPathIsFollowerTrack(APath, t))
            offsets[static_cast<std::size_t>(APath.GetTrack(t).Target().PmgRegister)] = DliPathFollowerOffset(APath, t);
    return offsets;
}

// Takes the offsets from MeasureOffsets, since after a change of the lead the old distances can no
// longer be read from the tracks.
void RebuildFollowers(TDliAutomation& APath, const std::array<int, 8>& AOffsets)
{
    for (int t = 1; t < APath.TrackCount(); ++t)
        if (DliPathIsFollowerTrack(APath, t))
            DliPathRebuildFollower(APath, t,
                                   AOffsets[static_cast<std::size_t>(APath.GetTrack(t).Target().PmgRegister)]);
}

// Relies on the lead's points being in line order, so the first and last give the range. An empty
// lead leaves the range as it was.
void FitRangeToLead(TDliAutomation& APath)
{
    const TDliAutomationTrack& lead = APath.GetTrack(0);
    if (lead.Count() == 0) return;
    APath.SetStartLine(lead.GetPoint(0).Line);
    APath.SetEndLine(lead.GetPoint(lead.Count() - 1).Line);
}

// Unreadable text falls back to the full range and step 1, and readable numbers are clamped. With
// AMaxLine 191, an empty start, end "300" and step "0" give 0-191 with step 1. False means that
// fewer than two lines remain, as when start equals end.
bool ReadLineRange(const TDliPresetFieldTexts& AFields, int AMaxLine, std::int32_t& AStart, std::int32_t& AEnd,
                   std::int32_t& AStep)
{
    int start = 0, end = AMaxLine, step = 1;
    if (!TryReadDliInteger(AFields.StartLine, start)) start = 0;
    if (!TryReadDliInteger(AFields.EndLine, end)) end = AMaxLine;
    if (!TryReadDliInteger(AFields.Step, step)) step = 1;
    AStart = std::clamp(start, 0, AMaxLine);
    AEnd = std::clamp(end, 0, AMaxLine);
    AStep = std::clamp(step, 1, AMaxLine + 1);
    return AStart < AEnd;
}

int ReadOr(const std::string& AText, int ADefault, int AMin, int AMax)
{
    int value = ADefault;
    if (!TryReadDliInteger(AText, value)) value = ADefault;
    return std::clamp(value, AMin, AMax);
}

} // namespace
} // namespace dli_automation_editing_cpp

using namespace dli_automation_editing_cpp;

int DliGraphXOfLine(int ALine, int AWidth, int AMaxLine)
{
    if (AWidth < 4 || AMaxLine <= 0) return 1;
    const double exact = static_cast<double>(std::clamp(ALine, 0, AMaxLine)) * (AWidth - 3) / AMaxLine;
    return static_cast<int>(RoundHalfEven(exact)) + 1;
}

int DliGraphLineAtX(int AX, int AWidth, int AMaxLine)
{
    if (AWidth < 4 || AMaxLine <= 0) return 0;
    const double exact = static_cast<double>(std::clamp(AX, 1, AWidth - 2) - 1) * AMaxLine / (AWidth - 3);
    return std::clamp(static_cast<int>(RoundHalfEven(exact)), 0, AMaxLine);
}

int DliGraphStripBottom(int AHeight) { return std::max(2, AHeight - 18); }

int DliGraphHitTest(const std::vector<int>& AMarkerX, int AX, int AY, int AHeight)
{
    // The sensitive zone begins 4 pixels above the strip's bottom edge, so markers can be caught
    // slightly inside the strip.
    if (AY < AHeight - 22) return -1;
    int best = -1, bestDistance = 0;
    for (int i = 0; i < static_cast<int>(AMarkerX.size()); ++i) {
        const int distance = std::abs(AMarkerX[static_cast<std::size_t>(i)] - AX);
        // The strict comparison keeps the earlier marker when two are equally near.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    // The nearest marker counts only within 8 pixels on either side.
    return best >= 0 && bestDistance < 9 ? best : -1;
}

void DliKeyPointLineRange(const TDliAutomationTrack& ATrack, int AIndex, int AMaxLine, int& AMin, int& AMax)
{
    const int last = ATrack.Count() - 1;
    AMin = AIndex > 0 ? ATrack.GetPoint(AIndex - 1).Line + 1 : 0;
    AMax = AIndex < last ? ATrack.GetPoint(AIndex + 1).Line - 1 : AMaxLine;
    // Keeps the pair usable as clamp bounds even when there is no room between the limits.
    AMax = std::max(AMax, AMin);
}

// The end points are held by the opposite end of the gradient's range rather than by their
// neighbours, so inner points do not stop them. For a range of 20-100, the first point may go to
// 0-99 and the last to 21-AMaxLine. Inner points follow the neighbour rule.
void DliGradientDragLineRange(const TDliAutomation& AGradient, int AIndex, int AMaxLine, int& AMin, int& AMax)
{
    const TDliAutomationTrack& track = AGradient.GetTrack(0);
    if (AIndex == 0) {
        AMin = 0;
        AMax = AGradient.EndLine() - 1;
    } else if (AIndex == track.Count() - 1) {
        AMin = AGradient.StartLine() + 1;
        AMax = AMaxLine;
    } else {
        DliKeyPointLineRange(track, AIndex, AMaxLine, AMin, AMax);
    }
    AMax = std::max(AMax, AMin);
}

TDliPmgRegister DliObjectHposRegister(int AObject)
{
    return static_cast<TDliPmgRegister>(std::clamp(AObject, 0, 7));
}

// Players have a size register each, while the four missiles share SIZEM.
TDliPmgRegister DliObjectSizeRegister(int AObject)
{
    return AObject < 4 ? static_cast<TDliPmgRegister>(static_cast<int>(TDliPmgRegister::dprSIZEP0) + std::max(AObject, 0))
                       : TDliPmgRegister::dprSIZEM;
}

// A missile takes the colour register of the player with its number: object 6 is missile 2 and
// gives register 2, as object 2 does.
TAtariColorRegister DliObjectColorRegister(int AObject)
{
    return static_cast<TAtariColorRegister>(AObject < 4 ? std::max(AObject, 0) : MissileNumber(AObject));
}

// A missile's code is two bits of the shared value: for object 6 the shift is 4, so $30 gives code
// 3.
int DliObjectSizeCode(int AObject, std::uint8_t AValue)
{
    return AObject < 4 ? AValue & 3 : (AValue >> (2 * MissileNumber(AObject))) & 3;
}

// For a missile, only its own two bits of ASizeM are replaced, so the other missiles keep their
// sizes. Object 5 with code 2 and ASizeM $FF clears bits 2-3 and sets $08, giving $FB.
std::uint8_t DliObjectSizeValue(int AObject, int ACode, std::uint8_t ASizeM)
{
    if (AObject < 4) return static_cast<std::uint8_t>(ACode & 3);
    const int shift = 2 * MissileNumber(AObject);
    return static_cast<std::uint8_t>((ASizeM & ~(3 << shift)) | ((ACode & 3) << shift));
}

// The object moved by track 0, or -1 when there are no tracks or track 0 drives something other
// than a position register.
int DliPathObject(const TDliAutomation& APath)
{
    if (APath.TrackCount() == 0) return -1;
    const TDliAutomationTarget& target = APath.GetTrack(0).Target();
    if (target.Kind != TDliAutomationTargetKind::datPmgRegister) return -1;
    const int reg = static_cast<int>(target.PmgRegister);
    return IsObject(reg) ? reg : -1;
}

int DliPathColorTrack(const TDliAutomation& APath)
{
    for (int t = 1; t < APath.TrackCount(); ++t)
        if (APath.GetTrack(t).Target().Kind == TDliAutomationTargetKind::datColorRegister) return t;
    return -1;
}

int DliPathSizeTrack(const TDliAutomation& APath)
{
    for (int t = 1; t < APath.TrackCount(); ++t) {
        const TDliAutomationTarget& target = APath.GetTrack(t).Target();
        // Compares against the register order, in which the player size registers and SIZEM form
        // one run.
        if (target.Kind == TDliAutomationTargetKind::datPmgRegister && target.PmgRegister >= TDliPmgRegister::dprSIZEP0 &&
            target.PmgRegister <= TDliPmgRegister::dprSIZEM)
            return t;
    }
    return -1;
}

// A follower moves an object other than the lead's. Track 0 is never one, and colour and size
// tracks fail the kind or the register test.
bool DliPathIsFollowerTrack(const TDliAutomation& APath, int ATrack)
{
    if (ATrack < 1 || ATrack >= APath.TrackCount()) return false;
    const TDliAutomationTarget& target = APath.GetTrack(ATrack).Target();
    const int reg = static_cast<int>(target.PmgRegister);
    return target.Kind == TDliAutomationTargetKind::datPmgRegister && IsObject(reg) && reg != DliPathObject(APath);
}

int DliPathFollowerTrack(const TDliAutomation& APath, int AObject)
{
    for (int t = 1; t < APath.TrackCount(); ++t)
        if (DliPathIsFollowerTrack(APath, t) && static_cast<int>(APath.GetTrack(t).Target().PmgRegister) == AObject)
            return t;
    return -1;
}

// The first points alone decide the offset, because a rebuilt follower has the same distance at
// every point. A lead starting at 100 and a follower at 108 give 8. Missing tracks or points give
// 0.
int DliPathFollowerOffset(const TDliAutomation& APath, int ATrack)
{
    if (APath.TrackCount() == 0 || ATrack < 0 || ATrack >= APath.TrackCount()) return 0;
    const TDliAutomationTrack& lead = APath.GetTrack(0);
    const TDliAutomationTrack& follower = APath.GetTrack(ATrack);
    if (lead.Count() == 0 || follower.Count() == 0) return 0;
    return follower.GetPoint(0).Value - lead.GetPoint(0).Value;
}

// The offsets that keep every follower value within 0-255: a lead running from 40 to 200 allows
// -40 to 55. An empty lead allows only 0.
void DliPathOffsetRange(const TDliAutomation& APath, int& AMin, int& AMax)
{
    AMin = 0;
    AMax = 0;
    if (APath.TrackCount() == 0 || APath.GetTrack(0).Count() == 0) return;
    const TDliAutomationTrack& lead = APath.GetTrack(0);
    int smallest = 255, largest = 0;
    for (int i = 0; i < lead.Count(); ++i) {
        smallest = std::min<int>(smallest, lead.GetPoint(i).Value);
        largest = std::max<int>(largest, lead.GetPoint(i).Value);
    }
    AMin = -smallest;
    AMax = 255 - largest;
}

void DliPathRebuildFollower(TDliAutomation& APath, int ATrack, int AOffset)
{
    // Refusing track 0 matters here, since clearing it would erase the lead that is being copied
    // from.
    if (ATrack < 1 || ATrack >= APath.TrackCount()) return;
    int minimum = 0, maximum = 0;
    DliPathOffsetRange(APath, minimum, maximum);
    // The offset is limited as a whole, not point by point, so the follower keeps the lead's
    // shape. With a lead of 40-200, an offset of 60 becomes 55 and the top value is 255.
    const int offset = std::clamp(AOffset, minimum, maximum);
    const TDliAutomationTrack& lead = APath.GetTrack(0);
    TDliAutomationTrack& follower = APath.GetTrack(ATrack);
    follower.Clear();
    for (int i = 0; i < lead.Count(); ++i)
        follower.AddPoint(lead.GetPoint(i).Line, ByteOf(lead.GetPoint(i).Value + offset));
}

void DliPathMoveLeadPoint(TDliAutomation& APath, int AIndex, int ALine, int AValue)
{
    if (APath.TrackCount() == 0 || AIndex < 0 || AIndex >= APath.GetTrack(0).Count()) return;
    // Must precede UpdatePoint. If the first lead point goes from 100 to 120 while a follower
    // starts at 108, the offset is still 8; measured afterwards it would be -12.
    const std::array<int, 8> offsets = MeasureOffsets(APath);
    TDliAutomationTrack& lead = APath.GetTrack(0);
    const int oldLine = lead.GetPoint(AIndex).Line;
    lead.UpdatePoint(AIndex, LineOf(ALine), ByteOf(AValue));
    for (int t = 1; t < APath.TrackCount(); ++t) {
        if (DliPathIsFollowerTrack(APath, t)) continue;
        TDliAutomationTrack& track = APath.GetTrack(t);
        const int k = PointOnLine(track, oldLine);
        // Colour and size points on the old line move along with the lead point and keep their
        // values. A track without a point there is left alone.
        if (k >= 0) track.UpdatePoint(k, LineOf(ALine), track.GetPoint(k).Value);
    }
    RebuildFollowers(APath, offsets);
    FitRangeToLead(APath);
}

// Gives the colour and size tracks a point on the new line too, holding the value they already had
// there, so the new lead point does not change how the object looks on that line.
void DliPathAddLeadPoint(TDliAutomation& APath, int ALine, int AValue, const TAtariPalette* APalette)
{
    if (APath.TrackCount() == 0) return;
    const std::array<int, 8> offsets = MeasureOffsets(APath);
    const std::uint16_t line = LineOf(ALine);
    // The other tracks' values on the line, taken before any of them changes.
    const int colorTrack = DliPathColorTrack(APath);
    std::vector<std::uint8_t> values(static_cast<std::size_t>(APath.TrackCount()), 0);
    for (int t = 1; t < APath.TrackCount(); ++t) {
        const TDliAutomationTrack& track = APath.GetTrack(t);
        std::uint8_t value = 0;
        // Colour is evaluated with the path's own interpolation, so the stored value matches the
        // gradient. Size is read in step mode, because a blend of packed size codes would not be a
        // meaningful size.
        const bool known = t == colorTrack
                               ? track.EvaluateColor(line, APath.Interpolation(), APath.ColorInterpolation(), APalette,
                                                     value, APath.DitherStrength())
                               : track.Evaluate(line, TDliAutomationInterpolation::daiStep, value);
        values[static_cast<std::size_t>(t)] = known ? value : 0;
    }
    APath.GetTrack(0).AddPoint(line, ByteOf(AValue));
    for (int t = 1; t < APath.TrackCount(); ++t)
        if (!DliPathIsFollowerTrack(APath, t)) APath.GetTrack(t).AddPoint(line, values[static_cast<std::size_t>(t)]);
    RebuildFollowers(APath, offsets);
    FitRangeToLead(APath);
}

void DliPathDeleteLeadPoint(TDliAutomation& APath, int AIndex)
{
    if (APath.TrackCount() == 0 || AIndex < 0 || AIndex >= APath.GetTrack(0).Count()) return;
    const std::array<int, 8> offsets = MeasureOffsets(APath);
    TDliAutomationTrack& lead = APath.GetTrack(0);
    // Read before the deletion, as the other tracks are matched by line and not by point index.
    const int line = lead.GetPoint(AIndex).Line;
    for (int t = 1; t < APath.TrackCount(); ++t) {
        if (DliPathIsFollowerTrack(APath, t)) continue;
        TDliAutomationTrack& track = APath.GetTrack(t);
        for (int k = track.Count() - 1; k >= 0; --k)
            if (track.GetPoint(k).Line == line) {
                // At most one point per track is removed, and the loop stops because the indexes
                // have shifted.
                track.DeletePoint(k);
                break;
            }
    }
    lead.DeletePoint(AIndex);
    // Deleting the last remaining lead point empties the followers as well, and FitRangeToLead
    // then keeps the old range.
    RebuildFollowers(APath, offsets);
    FitRangeToLead(APath);
}

// Hands the path to another object: the lead's positions stay, while the colour and size tracks
// move to the new object's registers. An invalid object changes nothing.
void DliPathRetarget(TDliAutomation& APath, int ANewObject, std::uint8_t ABaseSizeM)
{
    if (APath.TrackCount() == 0 || !IsObject(ANewObject)) return;
    // Taken before track 0 gets its new target, because the old object is needed below to decode
    // the stored sizes.
    const int oldObject = DliPathObject(APath);
    if (oldObject != ANewObject) {
        // An object cannot follow itself.
        for (int t = APath.TrackCount() - 1; t >= 1; --t) {
            const TDliAutomationTarget& target = APath.GetTrack(t).Target();
            if (target.Kind == TDliAutomationTargetKind::datPmgRegister &&
                static_cast<int>(target.PmgRegister) == ANewObject) {
                APath.DeleteTrack(t);
                break;
            }
        }
    }
    APath.GetTrack(0).SetTarget(TDliAutomationTarget::ForPmg(DliObjectHposRegister(ANewObject)));
    // Looked up only now, since DeleteTrack may have shifted the track indexes.
    const int colorTrack = DliPathColorTrack(APath);
    if (colorTrack >= 0)
        APath.GetTrack(colorTrack).SetTarget(TDliAutomationTarget::ForColor(DliObjectColorRegister(ANewObject)));
    const int sizeTrack = DliPathSizeTrack(APath);
    if (oldObject >= 0 && sizeTrack >= 0) {
        TDliAutomationTrack& sizes = APath.GetTrack(sizeTrack);
        for (int k = 0; k < sizes.Count(); ++k) {
            const TDliAutomationKeyPoint& point = sizes.GetPoint(k);
            // Repacks each size for the new object. Code 3 of player 1 moved to object 6 with
            // ABaseSizeM 0 becomes 3 << 4 = $30; the other missiles' bits come from ABaseSizeM.
            sizes.UpdatePoint(k, point.Line,
                              DliObjectSizeValue(ANewObject, DliObjectSizeCode(oldObject, point.Value), ABaseSizeM));
        }
        sizes.SetTarget(TDliAutomationTarget::ForPmg(DliObjectSizeRegister(ANewObject)));
    }
}

// Reads an optional sign, an optional $ for hexadecimal, then digits up to the end: "$1F" is 31
// and "-$10" is -16. A lone sign or $, or a stray character, fails. AValue is written only on
// success.
bool TryReadDliInteger(std::string_view AText, int& AValue)
{
    std::string_view text = TrimBlanks(AText);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    }
    if (text.empty()) return false;
    std::int64_t value = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return false;
        value = value * base + digit;
        // Checked after every digit, so long input cannot overflow the 64-bit value.
        if (value > 0xFFFFFFFFLL) return false;
    }
    // Decimal text must fit a signed 32-bit number, down to -2147483648. Hexadecimal may use all
    // 32 bits and wraps, so "$FFFFFFFF" gives -1.
    if (base == 10 && value > (negative ? 0x80000000LL : 0x7FFFFFFFLL)) return false;
    if (negative) value = -value;
    AValue = static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
    return true;
}

bool ParseDliPresetBaseColor(std::string_view AText, std::uint8_t& AColor)
{
    std::string text(TrimBlanks(AText));
    // Rewrites a 0x prefix to the $ that TryReadDliInteger knows.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text = "$" + text.substr(2);
    int value = 0;
    if (!TryReadDliInteger(text, value) || value < 0 || value > 255) return false;
    // Bit 0 is dropped, so "$35" is stored as $34.
    AColor = static_cast<std::uint8_t>(value & 0xFE);
    return true;
}

bool ReadDliGradientPresetFields(const TDliPresetFieldTexts& AFields, int AMaxLine, TDliGradientPresetOptions& AOptions)
{
    const std::string name(TrimBlanks(AFields.Name));
    std::uint8_t color = 0;
    if (name.empty() || AFields.RegisterIndex < 0 ||
        AFields.RegisterIndex >= static_cast<int>(AtariColorRegisterCount) ||
        !ParseDliPresetBaseColor(AFields.BaseColor, color))
        return false;
    // A negative AMaxLine counts as 0, which ReadLineRange then refuses because no start lies
    // before the end.
    const int maxLine = std::max(AMaxLine, 0);
    TDliGradientPresetOptions options = DefaultGradientPresetOptions(maxLine, color, name);
    if (!ReadLineRange(AFields, maxLine, options.StartLine, options.EndLine, options.Step)) return false;
    options.TargetRegister = static_cast<TAtariColorRegister>(AFields.RegisterIndex);
    // Unlike the name, register and base colour, an unreadable dither does not fail the form; it
    // counts as 0.
    options.DitherStrength = static_cast<std::uint8_t>(ReadOr(AFields.Dither, 0, 0, 100));
    AOptions = options;
    return true;
}

bool ReadDliPathPresetFields(const TDliPresetFieldTexts& AFields, int APresetId, int AMaxLine,
                             TDliPathPresetOptions& AOptions)
{
    const std::string name(TrimBlanks(AFields.Name));
    if (name.empty() || AFields.RegisterIndex < 0 || AFields.RegisterIndex > 7) return false;
    const int maxLine = std::max(AMaxLine, 0);
    TDliPathPresetOptions options = DefaultPathPresetOptions(APresetId, maxLine, name);
    if (!ReadLineRange(AFields, maxLine, options.StartLine, options.EndLine, options.Step)) return false;
    options.MinimumHPos = static_cast<std::uint8_t>(ReadOr(AFields.Minimum, 32, 0, 255));
    options.MaximumHPos = static_cast<std::uint8_t>(ReadOr(AFields.Maximum, 224, 0, 255));
    // Checked after defaults and clamping, so a minimum of "240" with an empty maximum fails
    // against the default 224.
    if (options.MinimumHPos >= options.MaximumHPos) return false;
    options.TargetRegister = static_cast<TDliPmgRegister>(AFields.RegisterIndex);
    options.Cycles = ReadOr(AFields.Cycles, 1, 1, DliPathPresetMaxCycles);
    // Assigned last, so a refused form leaves the caller's previous options intact.
    AOptions = options;
    return true;
}

} // namespace orvik
