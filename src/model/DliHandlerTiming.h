#pragma once
// Where the exported DLI handlers' WSYNCs and register stores land on the Atari: ANTIC takes its
// DMA cycles scanline by scanline, the 6502 runs on the cycles left over, a WSYNC written before
// cycle 104 lets the CPU go at cycle 105 of the same scanline and one written later at cycle 105
// of the next. The exporter plans each handler's WSYNCs on it, and the timing estimate tells from
// it which lines no handler can serve in time.
//
// A real machine (or another model of one) may be a cycle or two off any of these constants, so a
// plan is kept only where it lands alike on all of them: on the constants above and on each of
// them shifted by one or two cycles, with the interrupt itself one or two cycles early or late,
// and ANTIC's fetches up to three cycles early or late. A write that only a burst of fetches holds
// past the end of a scanline thus lies inside the burst on every one of them, and a cycle further
// inside where the cycles allow. Where a step lands with each of them one cycle further off still
// tells whether it has a margin; it never changes the plan.
#include "model/PmgGraphics.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvik {

// A character-set switch at the start of a character row: the CHBASE page stored with the row's
// first line.
struct TDliCharacterSetSwitch {
    int Line = 0;
    std::uint8_t Page = 0;
    bool operator==(const TDliCharacterSetSwitch&) const = default;
};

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
    // The rows on which the handlers also switch the character set, ascending.
    std::vector<TDliCharacterSetSwitch> CharacterSetSwitches;
    // How the handlers store a DLI entry's PMG values on this screen: positions moved from the
    // screen's width to the exported playfield's, PRIOR with the mode's GTIA bits.
    TPmgScreenWidthMode PmgSourceWidthMode = TPmgScreenWidthMode::pswNormal;
    TPmgScreenWidthMode PmgTargetWidthMode = TPmgScreenWidthMode::pswNormal;
    std::uint8_t PriorGtiaBits = 0;
    bool operator==(const TDliScreenTiming&) const = default;
};

// The cycles of a step's code with a given number of values loaded before its WSYNC.
struct TDliStepCode {
    int PreloadCycles = 0;
    // From the first store's load (if it needs one) to the end of that store.
    int FirstStoreCycles = 0;
    // From there to the end of the last store.
    int StoreCycles = 0;
    bool operator==(const TDliStepCode&) const = default;
};

// Values that can wait in A, X and Y for the stores.
inline constexpr int DliMaxPreloads = 3;

// One step of a handler: the image line whose picture its stores are for, and the cycles of its
// code for each number of preloaded values (0 to DliMaxPreloads, at most one per store).
struct TDliTimedStep {
    int Line = 0;
    int Actions = 0;
    std::array<TDliStepCode, DliMaxPreloads + 1> Code{};
    bool operator==(const TDliTimedStep&) const = default;
};

// A register store of an exported DLI handler.
struct TDliRegisterStore {
    std::uint16_t Address = 0;
    std::uint8_t Value = 0;
    bool operator==(const TDliRegisterStore&) const = default;
};

// The step that makes these stores in this order, coded as the exporter emits it: for each number
// of preloads, that many values go into A, X and Y (a value one of them already holds is not loaded
// again), then every store goes through a register that holds its value, or loads A first.
TDliTimedStep DliTimedStep(int line, const std::vector<TDliRegisterStore>& stores);

// An interrupt's work: it comes on the scanline above the first of Line's scanlines.
struct TDliTimedEvent {
    int Line = 0;
    std::vector<TDliTimedStep> Steps;
    bool operator==(const TDliTimedEvent&) const = default;
};

// How a step is coded: the WSYNCs that walk it down, the loads before its stores.
struct TDliStepCoding {
    // Two-cycle loads of A before the leading WSYNCs: they only move the first of them away from a
    // cycle that would decide its scanline.
    int LeadPads = 0;
    // WSYNC stores before the step's loads, each waiting for the end of one more scanline.
    int LeadingWsyncs = 0;
    // Values loaded into A, X and Y before the last WSYNC (or before the stores), at most
    // DliMaxPreloads.
    int Preloads = 0;
    // Two-cycle loads of A with the value it already holds, after the preloads: they only move
    // what follows (the last WSYNC, or the stores) away from a cycle that would decide its line.
    int Pads = 0;
    // A last WSYNC after the loads lets the stores go at the horizontal blank before the line.
    // Left out where the handler gets there only after the WSYNC would wait for the end of the line
    // itself: the stores then go at once, the next steps on time again.
    bool WaitsForLine = true;
    bool operator==(const TDliStepCoding&) const = default;
};

struct TDliStepLanding : TDliStepCoding {
    // Every store is in place before the line's picture starts on every timing.
    bool InTime = true;
    // And still so with each of the timing's constants a cycle further off than any timing allows:
    // a step in time without this margin is one cycle from being late.
    bool WithMargin = true;
};

// Events that one handler serves, in order, and where each of its steps lands.
struct TDliHandlerRun {
    std::size_t FirstEvent = 0;
    std::size_t EventCount = 0;
    std::vector<TDliStepLanding> Steps;
};

// The picture's first scanline of an image line.
int DliLineScanline(const TDliScreenTiming& screen, int line);
// The first cycle at which a pixel of a line may show: no pixel shows before the byte it is drawn
// from is fetched, the first playfield byte or, in a character row, the first character's data a
// cycle after its name (on a row's later scanlines the name's slot is free to the CPU).
int DliPictureStartCycle(const TDliScreenTiming& screen);

// Whether a handler with nothing else to do has a step's stores in place before its line's picture
// on every timing: every value it can preload loaded, the stores going from the release of a WSYNC
// on the scanline above. Asked of many steps on one screen, it looks at the screen's DMA once.
class TDliLoneStepCheck {
public:
    explicit TDliLoneStepCheck(const TDliScreenTiming& screen);
    ~TDliLoneStepCheck();
    TDliLoneStepCheck(const TDliLoneStepCheck&) = delete;
    TDliLoneStepCheck& operator=(const TDliLoneStepCheck&) = delete;
    bool Fits(const TDliTimedStep& step) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// Joins each event whose interrupt could come while the handler before still runs into that
// handler, and codes every step so that its stores land in the horizontal blank before its line
// on every timing, or, where that cannot be, lands alike on every timing after it (rated late),
// the steps after it on time again. Events in ascending lines, none at line 0 unless the screen
// has blank lines above. The last plan of the calling thread is kept and given again for the same
// screen and events: the export builds its program once for every place it tries.
std::vector<TDliHandlerRun> PlanDliHandlers(const TDliScreenTiming& screen, const std::vector<TDliTimedEvent>& events);

} // namespace orvik
