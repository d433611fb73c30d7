#pragma once
// What the PMG window does to its document without any control: the object tags, the test range
// of lines to fill or clear for the active object, and the memory summary of the status bar.
#include <cstdint>
#include <string>
#include <string_view>

namespace orvik {

class TPmgDocument;

// Tags 0..3 are players, 4..7 missiles.
bool PmgIsPlayerTag(int ATag);
// The object's index within its kind, clamped to 0..3.
int PmgObjectIndexOfTag(int ATag);
// The tag of the document's active object.
int PmgActiveObjectTag(const TPmgDocument& ADocument);
// Makes the tagged object the active one.
void SetPmgActiveObjectTag(TPmgDocument& ADocument, int ATag);

// Lines Top .. End - 1.
struct TPmgLineRange {
    int Top = 0;
    int End = 0;
    bool Empty() const { return Top >= End; }
};

// The range typed into the window: top (default 0) clamped to the active lines, height (default
// all lines) clamped to 1 .. line count; the end never passes the last line. Texts that are no
// number take the default.
TPmgLineRange PmgTestLineRange(const TPmgDocument& ADocument, std::string_view ATopText, std::string_view AHeightText);

// Fills (player bytes $FF, the missile's two bits set) or clears the active object over the range;
// the other missiles' bits stay. Filling also switches PMG on.
void ApplyPmgTestRange(TPmgDocument& ADocument, TPmgLineRange ARange, bool AFill);

// "Pamiec PMG: 2048 B   Missiles: $0300   P0: $0400": sizes and offsets from the start of PMG
// memory, for the document's resolution.
std::string PmgMemorySummaryText(const TPmgDocument& ADocument);

} // namespace orvik
