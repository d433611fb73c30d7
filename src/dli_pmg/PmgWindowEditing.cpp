/*
 * Translates between the PMG window's flat object tags and the document's kind and index, and
 * fills or clears lines of the active object. Typed texts first become a clamped range, which is
 * then applied. The state lives in the document passed in, so the active object must be chosen
 * before a range is applied.
 */
#include "dli_pmg/PmgWindowEditing.h"

#include "model/PmgGraphics.h"
#include "platform/AppText.h"
#include "shell/SettingsFile.h"
#include "platform/TextFiles.h"

#include <algorithm>

namespace orvik {

namespace pmg_window_editing_cpp {

// The default is clamped like a typed number, so the result keeps to the limits even when the text
// does not parse; ALow must not exceed AHigh.
int ReadClamped(std::string_view AText, int ADefault, int ALow, int AHigh)
{
    std::int32_t value = 0;
    if (!TryStrToInt(TrimBlanks(AText), value)) value = ADefault;
    return std::clamp(value, ALow, AHigh);
}

} // namespace pmg_window_editing_cpp

using namespace pmg_window_editing_cpp;

bool PmgIsPlayerTag(int ATag) { return ATag < 4; }

// Tag 6 becomes missile 2. A negative tag counts as a player and clamps to 0, and a tag above 7
// ends at missile 3.
int PmgObjectIndexOfTag(int ATag) { return std::clamp(PmgIsPlayerTag(ATag) ? ATag : ATag - 4, 0, 3); }

int PmgActiveObjectTag(const TPmgDocument& ADocument)
{
    const int index = std::clamp(ADocument.ActiveObjectIndex(), 0, 3);
    return ADocument.ActiveObjectKind() == TPmgObjectKind::pokMissile ? index + 4 : index;
}

void SetPmgActiveObjectTag(TPmgDocument& ADocument, int ATag)
{
    ADocument.SetActiveObjectKind(PmgIsPlayerTag(ATag) ? TPmgObjectKind::pokPlayer : TPmgObjectKind::pokMissile);
    ADocument.SetActiveObjectIndex(PmgObjectIndexOfTag(ATag));
}

TPmgLineRange PmgTestLineRange(const TPmgDocument& ADocument, std::string_view ATopText, std::string_view AHeightText)
{
    const int lines = ADocument.ActiveLineCount();
    const int top = ReadClamped(ATopText, 0, 0, lines - 1);
    const int height = ReadClamped(AHeightText, lines, 1, lines);
    // With 256 lines, top 250 and height 20 give 250..256, because the sum 270 is cut at the line
    // count.
    return {top, std::min(lines, top + height)};
}

void ApplyPmgTestRange(TPmgDocument& ADocument, TPmgLineRange ARange, bool AFill)
{
    const int index = std::clamp(ADocument.ActiveObjectIndex(), 0, 3);
    const bool missile = ADocument.ActiveObjectKind() == TPmgObjectKind::pokMissile;
    // The missiles share one byte per line, two bits each: index 2 gives the mask $30.
    const auto missileBits = static_cast<std::uint8_t>(3u << (2 * index));
    for (int line = ARange.Top; line < ARange.End; ++line) {
        if (!missile) {
            ADocument.SetPlayerByte(index, line, AFill ? 0xFF : 0);
            continue;
        }
        const std::uint8_t old = ADocument.GetMissileLineByte(line);
        ADocument.SetMissileLineByte(line, AFill ? old | missileBits : old & ~missileBits);
    }
    if (AFill) ADocument.SetEnabled(true);
}

std::string PmgMemorySummaryText(const TPmgDocument& ADocument)
{
    return AppTextFmt("pmg.memory_summary", "Pamiec PMG: %d B   Missiles: $%.4x   P0: $%.4x",
                      {ADocument.MemorySize(), ADocument.MissileMemoryOffset(), ADocument.PlayerMemoryOffset(0)});
}

} // namespace orvik
