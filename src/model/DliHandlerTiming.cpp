#include "model/DliHandlerTiming.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>

namespace orvik::dli_handler_timing_cpp {
namespace {

// A scanline lasts 114 CPU cycles (228 colour clocks, two to a cycle).
constexpr int CyclesPerScanline = 114;
// WSYNC lets the CPU go at cycle 105; a WSYNC written at cycle 104 or later is too late for its
// scanline and holds the CPU until cycle 105 of the next one.
constexpr int WsyncResumeCycle = 105;
constexpr int WsyncLateCycle = 104;
// ANTIC raises the DLI at cycle 8 of a marked mode line's last scanline.
constexpr int DliCycle = 8;
// The idle loop's JMP may have to finish first (3 cycles); then the 6502's interrupt entry (7)
// and the operating system's way to the handler: BIT NMIST, BPL, JMP (VDSLST) (11).
constexpr int IdleInstructionCycles = 3;
constexpr int InterruptCycles = 7 + 11;
// Zero-page save and restore of a register; the return from interrupt.
constexpr int SaveCycles = 3;
constexpr int RestoreCycles = 3;
constexpr int RtiCycles = 6;
// Both bytes of the next handler's address into VDSLST, each an immediate load and a store.
constexpr int NextVectorCycles = 12;
// A store to WSYNC.
constexpr int WsyncStoreCycles = 4;

// ANTIC's fixed slots at the start of a scanline: the missile byte at cycle 0 and the four player
// bytes at 2 to 5 on every scanline with player/missile DMA; a display-list instruction at 1 on
// its first scanline and the two bytes of its address, if it has one, at 6 and 7.
constexpr int MissileCycle = 0;
constexpr int InstructionCycle = 1;
constexpr int FirstPlayerCycle = 2;
constexpr int PlayerCount = 4;
constexpr int FirstAddressCycle = 6;
// Nine refresh cycles, every fourth from cycle 25; one that the playfield takes slips to the
// next free cycle of the line.
constexpr int FirstRefreshCycle = 25;
constexpr int RefreshPitch = 4;
constexpr int RefreshCycles = 9;
// The playfield shows a byte on 4 colour clocks, so ANTIC fetches one every 2 cycles; the wider
// the playfield the earlier its first fetch (narrow 34, normal 26, wide 18).
constexpr int FetchPitch = 2;
// Blank display-list lines come eight scanlines to an instruction at most.
constexpr int BlankInstructionScanlines = 8;

int FirstFetchCycle(int bytes) { return bytes == 32 ? 34 : (bytes == 48 ? 18 : 26); }

long FloorDiv(long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

using TScanlineDma = std::bitset<CyclesPerScanline>;

class TScreenDma {
public:
    explicit TScreenDma(const TDliScreenTiming& screen) : S(screen)
    {
        for (std::size_t kind = 0; kind < KindCount; ++kind) {
            const TScanlineDma busy = Busy(static_cast<TKind>(kind));
            TFreeCycles& free = FKinds[kind];
            for (int c = 0; c < CyclesPerScanline; ++c) {
                free.Before[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(free.Count);
                if (!busy.test(static_cast<std::size_t>(c))) free.Cycles[free.Count++] = static_cast<std::uint8_t>(c);
            }
        }
        FFirst = -std::max(0, S.BlankScanlinesAbove);
        // The handler of the picture's last line may run on below it.
        const int last = PictureScanlines() + 2 * std::max(1, S.ScanlinesPerModeLine) + 2;
        for (int y = FFirst; y < last; ++y) FLines.push_back(KindOf(y));
    }

    // Runs n CPU cycles from the time on; the time of the last (the time before, for none).
    long Run(long time, int n) const
    {
        if (n <= 0) return time - 1;
        long y = FloorDiv(time, CyclesPerScanline);
        int cycle = static_cast<int>(time - y * CyclesPerScanline);
        for (;;) {
            const TFreeCycles& free = FKinds[y < FFirst || y >= FFirst + static_cast<long>(FLines.size())
                                                 ? kOutside
                                                 : FLines[static_cast<std::size_t>(y - FFirst)]];
            const int before = free.Before[static_cast<std::size_t>(cycle)];
            if (before + n <= free.Count)
                return y * CyclesPerScanline + free.Cycles[static_cast<std::size_t>(before + n - 1)];
            n -= free.Count - before;
            ++y;
            cycle = 0;
        }
    }

private:
    // The few kinds of scanline a screen has, as far as the DMA goes.
    enum TKind : std::uint8_t {
        kOutside,           // outside the display list: players and refresh only
        kBlankInstruction,  // a blank line's instruction
        kBlank,             // a blank line's later scanlines
        kModeLineAddressed, // a mode line's first scanline, its instruction with an address
        kModeLineFirst,     // a mode line's first scanline
        kModeLineLater,     // a mode line's later scanlines
        kJump,              // the jump back to the list's start
        KindCount
    };

    // A scanline's cycles left to the CPU, in order, and how many of them come before each cycle.
    struct TFreeCycles {
        int Count = 0;
        std::array<std::uint8_t, CyclesPerScanline> Cycles{};
        std::array<std::uint8_t, CyclesPerScanline> Before{};
    };

    int PictureScanlines() const { return S.ModeLines * std::max(1, S.ScanlinesPerModeLine); }

    TKind KindOf(int y) const
    {
        if (y < 0) return (y - FFirst) % BlankInstructionScanlines == 0 ? kBlankInstruction : kBlank;
        if (y == PictureScanlines()) return kJump;
        if (y > PictureScanlines()) return kOutside;
        const int perMode = std::max(1, S.ScanlinesPerModeLine);
        if (y % perMode != 0) return kModeLineLater;
        const bool address = std::binary_search(S.AddressModeLines.begin(), S.AddressModeLines.end(), y / perMode);
        return address ? kModeLineAddressed : kModeLineFirst;
    }

    TScanlineDma Busy(TKind kind) const
    {
        TScanlineDma busy;
        if (kind == kBlankInstruction || kind == kModeLineAddressed || kind == kModeLineFirst || kind == kJump)
            busy.set(InstructionCycle);
        if (kind == kModeLineAddressed || kind == kJump) {
            busy.set(FirstAddressCycle);
            busy.set(FirstAddressCycle + 1);
        }
        if (kind == kModeLineAddressed || kind == kModeLineFirst || kind == kModeLineLater) {
            const int first = FirstFetchCycle(S.PlayfieldBytes);
            for (int b = 0; b < S.PlayfieldBytes; ++b) {
                const int at = first + b * FetchPitch;
                // Names (or bitmap bytes) on a mode line's first scanline, character data on all.
                if (kind != kModeLineLater) busy.set(static_cast<std::size_t>(at));
                if (S.CharacterRows) busy.set(static_cast<std::size_t>(at + 1));
            }
        }
        if (S.PlayerDma) {
            busy.set(MissileCycle);
            for (int p = 0; p < PlayerCount; ++p) busy.set(static_cast<std::size_t>(FirstPlayerCycle + p));
        }
        for (int r = 0; r < RefreshCycles; ++r)
            for (int c = FirstRefreshCycle + r * RefreshPitch; c < CyclesPerScanline; ++c)
                if (!busy.test(static_cast<std::size_t>(c))) {
                    busy.set(static_cast<std::size_t>(c));
                    break;
                }
        return busy;
    }

    const TDliScreenTiming& S;
    std::array<TFreeCycles, KindCount> FKinds{};
    int FFirst = 0;
    std::vector<TKind> FLines;
};

// The time the CPU goes on after a WSYNC written at the time.
long WsyncRelease(long written)
{
    const long y = FloorDiv(written, CyclesPerScanline);
    const long line = written - y * CyclesPerScanline < WsyncLateCycle ? y : y + 1;
    return line * CyclesPerScanline + WsyncResumeCycle;
}

bool RowStart(const TDliScreenTiming& screen, long scanline)
{
    return screen.CharacterRows && scanline >= 0 && scanline % std::max(1, screen.ScanlinesPerModeLine) == 0;
}

// One handler's steps, planned one after another.
class THandlerPlanner {
public:
    THandlerPlanner(const TDliScreenTiming& screen, const TScreenDma& dma) : S(screen), Dma(dma) {}

    void Start(const TDliTimedEvent& event)
    {
        FLine = event.Line;
        FSteps.clear();
        FLandings.clear();
        FMostActions = 0;
        Add(event.Steps);
    }

    // Adds steps at the end; a step with more stores than any before means more saved registers
    // and a longer entry, so the handler is planned again from its interrupt.
    void Add(const std::vector<TDliTimedStep>& steps)
    {
        int most = FMostActions;
        for (const TDliTimedStep& step : steps) most = std::max(most, step.Actions);
        FSteps.insert(FSteps.end(), steps.begin(), steps.end());
        if (most != FMostActions || FLandings.empty()) {
            FMostActions = most;
            FLandings.clear();
            FTime = InterruptTime(FLine) + 1;
            FTime = Dma.Run(FTime, IdleInstructionCycles) + 1;
            FTime = Dma.Run(FTime, InterruptCycles + SaveCycles * SavedRegisters()) + 1;
        }
        while (FLandings.size() < FSteps.size()) PlanStep(FSteps[FLandings.size()]);
    }

    // The last cycle of the handler's RTI.
    long End() const
    {
        return Dma.Run(FTime, NextVectorCycles + RestoreCycles * SavedRegisters() + RtiCycles);
    }
    int LastStepScanline() const
    {
        return FSteps.empty() ? DliLineScanline(S, FLine) - 1 : DliLineScanline(S, FSteps.back().Line);
    }
    const std::vector<TDliStepLanding>& Landings() const { return FLandings; }

    long InterruptTime(int line) const
    {
        return static_cast<long>(DliLineScanline(S, line) - 1) * CyclesPerScanline + DliCycle;
    }

private:
    int SavedRegisters() const { return 1 + (FMostActions > 1 ? 1 : 0) + (FMostActions > 2 ? 1 : 0); }

    void PlanStep(const TDliTimedStep& step)
    {
        TDliStepLanding landing;
        const long line = DliLineScanline(S, step.Line);
        // The stores belong in the horizontal blank that ends the scanline above the line's.
        const long blank = (line - 1) * CyclesPerScanline + WsyncResumeCycle;
        long storesFrom = 0;
        for (;;) {
            const long written = Dma.Run(FTime, step.PreloadCycles + WsyncStoreCycles);
            const long release = WsyncRelease(written);
            if (release == blank) {
                storesFrom = release;
                break;
            }
            if (release > blank) {
                // A WSYNC would hold the stores to the end of the line itself: they go at once,
                // after cycle 104 of the line above, where the WSYNC would have been written.
                landing.WaitsForLine = false;
                storesFrom = Dma.Run(FTime, step.PreloadCycles) + 1;
                break;
            }
            FTime = WsyncRelease(Dma.Run(FTime, WsyncStoreCycles));
            ++landing.LeadingWsyncs;
        }
        const long lastStore = Dma.Run(storesFrom, step.StoreCycles);
        FTime = lastStore + 1;
        landing.InTime = lastStore < line * CyclesPerScanline + DliPictureStartCycle(S);
        landing.ByCharacterNames = !landing.InTime && (RowStart(S, line - 1) || RowStart(S, line));
        FLandings.push_back(landing);
    }

    const TDliScreenTiming& S;
    const TScreenDma& Dma;
    int FLine = 0;
    std::vector<TDliTimedStep> FSteps;
    std::vector<TDliStepLanding> FLandings;
    int FMostActions = 0;
    long FTime = 0;
};

} // namespace
} // namespace orvik::dli_handler_timing_cpp

namespace orvik {

int DliLineScanline(const TDliScreenTiming& screen, int line)
{
    return line * std::max(1, screen.ScanlinesPerImageLine);
}

int DliPictureStartCycle(const TDliScreenTiming& screen)
{
    return dli_handler_timing_cpp::FirstFetchCycle(screen.PlayfieldBytes);
}

std::vector<TDliHandlerRun> PlanDliHandlers(const TDliScreenTiming& screen, const std::vector<TDliTimedEvent>& events)
{
    using namespace dli_handler_timing_cpp;
    std::vector<TDliHandlerRun> runs;
    const TScreenDma dma(screen);
    THandlerPlanner planner(screen, dma);
    for (std::size_t i = 0; i < events.size(); ++i) {
        const TDliTimedEvent& event = events[i];
        if (!runs.empty()) {
            // The handler still stores on the scanline of the interrupt, or has not yet returned
            // when it comes: it serves this event too, one more WSYNC per scanline down.
            const int interruptScanline = DliLineScanline(screen, event.Line) - 1;
            if (interruptScanline <= planner.LastStepScanline() ||
                planner.InterruptTime(event.Line) <= planner.End()) {
                planner.Add(event.Steps);
                ++runs.back().EventCount;
                continue;
            }
            runs.back().Steps = planner.Landings();
        }
        planner.Start(event);
        runs.push_back({i, 1, {}});
    }
    if (!runs.empty()) runs.back().Steps = planner.Landings();
    return runs;
}

} // namespace orvik
