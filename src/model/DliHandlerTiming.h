#pragma once
// Where the exported DLI handlers' WSYNCs and register stores land on the Atari: ANTIC takes its
// DMA cycles scanline by scanline, the 6502 runs on the cycles left over, a WSYNC written before
// cycle 104 lets the CPU go at cycle 105 of the same scanline and one written later at cycle 105
// of the next. The exporter plans each handler's WSYNCs on it, and the timing estimate tells from
// it which lines no handler can serve in time.
#include <cstddef>
#include <vector>

namespace orvik {

// What ANTIC takes from the CPU on the screen the handlers run on. Scanlines are counted from the
// picture's first one; the blank lines above have negative numbers.
struct TDliScreenTiming {
    // Bytes of a mode line: 32, 40 or 48 (narrow, normal, wide playfield).
    int PlayfieldBytes = 40;
    // Character modes fetch a row's names on its first scanline and character data on every one;
    // bitmap modes fetch a mode line's bytes on its first scanline.
    bool CharacterRows = false;
    int ScanlinesPerModeLine = 1;
    // Scanlines one image line covers.
    int ScanlinesPerImageLine = 1;
    int ModeLines = 0;
    // Player and missile DMA, on every scanline.
    bool PlayerDma = false;
    // Mode lines whose display-list instruction carries an address, ascending.
    std::vector<int> AddressModeLines = {0};
    // Blank scanlines above the picture: the first row's interrupt comes on the last of them.
    // None when the picture fills every scanline ANTIC shows.
    int BlankScanlinesAbove = 24;
    // Image lines on which the handlers also switch the character set, ascending.
    std::vector<int> CharacterSetLines;
};

// One step of a handler: the image line whose picture its stores are for, and the cycles of its
// code (the loads before its WSYNC, the stores after it with any loads between them).
struct TDliTimedStep {
    int Line = 0;
    int Actions = 0;
    int PreloadCycles = 0;
    int StoreCycles = 0;
};

// An interrupt's work: it comes on the scanline above the first of Line's scanlines.
struct TDliTimedEvent {
    int Line = 0;
    std::vector<TDliTimedStep> Steps;
};

struct TDliStepLanding {
    // WSYNC stores before the step's loads, each waiting for the end of one more scanline.
    int LeadingWsyncs = 0;
    // A last WSYNC after the loads lets the stores go at the horizontal blank before the line.
    // Left out when the handler gets there only after cycle 104, so that a WSYNC would wait for
    // the end of the line itself: the stores then go at once, the next steps on time again.
    bool WaitsForLine = true;
    // Every store is in place before the line's picture starts.
    bool InTime = true;
    // Late because a character row's first scanline, where ANTIC also fetches the names, left the
    // handler too few cycles (on the line or the one above).
    bool ByCharacterNames = false;
};

// Events that one handler serves, in order, and where each of its steps lands.
struct TDliHandlerRun {
    std::size_t FirstEvent = 0;
    std::size_t EventCount = 0;
    std::vector<TDliStepLanding> Steps;
};

// The picture's first scanline of an image line.
int DliLineScanline(const TDliScreenTiming& screen, int line);
// The cycle at which the first playfield byte is fetched: no pixel of a line shows before it.
int DliPictureStartCycle(const TDliScreenTiming& screen);

// Joins each event whose interrupt would come while the handler before still runs into that
// handler, and plans every handler's WSYNCs so that each step's stores land in the horizontal
// blank before its line, or, where that cannot be, as early after it as the CPU gets, with the
// steps after it on time again. Events in ascending lines, none at line 0 unless the screen has
// blank lines above.
std::vector<TDliHandlerRun> PlanDliHandlers(const TDliScreenTiming& screen, const std::vector<TDliTimedEvent>& events);

} // namespace orvik
