#include "model/DliHandlerTiming.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <map>
#include <optional>
#include <tuple>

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
// The idle loop's JMP finishes first (1 to 3 cycles after the interrupt); then the 6502's
// interrupt entry (7) and the operating system's way to the handler: BIT NMIST, BPL, JMP (VDSLST)
// (11).
constexpr int IdleInstructionCycles = 3;
constexpr int InterruptCycles = 7 + 11;
// Zero-page save and restore of a register; the return from interrupt.
constexpr int SaveCycles = 3;
constexpr int RestoreCycles = 3;
constexpr int RtiCycles = 6;
// Both bytes of the next handler's address into VDSLST, each an immediate load and a store.
constexpr int NextVectorCycles = 12;
// A store to WSYNC; a load of A that only takes time.
constexpr int WsyncStoreCycles = 4;
constexpr int PadCycles = 2;
constexpr int MaxPads = 10;
constexpr int MaxLeadPads = 4;
// A line's changes must not show before the line above has been drawn: the normal playfield's
// last fetch.
constexpr int PictureEndCycle = 104;
// How far each of the constants here may be off on a real machine.
constexpr int TimingMargin = 2;
// ANTIC's fetches may come a little further off: where the CPU stops for them decides whether a
// WSYNC or a store is held past the end of a scanline. Plans hold on all of these.
constexpr int FetchMargin = 3;
// Where the cycles allow it, a write that a burst of fetches holds lies this far inside it, and
// one that must go before a burst this far ahead of it.
constexpr int HoldMargin = 4;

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
long ScanlineOf(long time) { return FloorDiv(time, CyclesPerScanline); }
long At(long scanline, int cycle) { return scanline * CyclesPerScanline + cycle; }

} // namespace

// One way the machine's timing may go: ours, or one constant off by a cycle or two.
struct TClock {
    int FetchShift = 0;
    int RefreshShift = 0;
    int ResumeCycle = WsyncResumeCycle;
    int LateCycle = WsyncLateCycle;
    // The interrupt's own constants (its cycle, the entry, the dispatch) off as well.
    bool ArrivalWindow = false;
    // Fetches further off than FetchMargin: asked only whether every WSYNC and store still lands
    // on its scanline, and a plan that fails here is kept where no other holds.
    bool Spare = false;
    // The other constants a cycle further off than their margin: asked nothing while planning,
    // only where a planned step's stores land (the spare timings too).
    bool Margin = false;
};

std::vector<TClock> Clocks()
{
    std::vector<TClock> clocks = {{0, 0, WsyncResumeCycle, WsyncLateCycle, true}};
    for (int d = -HoldMargin; d <= HoldMargin; ++d)
        if (d != 0) clocks.push_back({d, 0, WsyncResumeCycle, WsyncLateCycle, false, std::abs(d) > FetchMargin});
    for (const int d : {-TimingMargin, -1, 1, TimingMargin}) {
        clocks.push_back({0, d, WsyncResumeCycle, WsyncLateCycle, false});
        clocks.push_back({0, 0, WsyncResumeCycle + d, WsyncLateCycle, false});
        clocks.push_back({0, 0, WsyncResumeCycle, WsyncLateCycle + d, false});
    }
    clocks.push_back({0, 0, WsyncResumeCycle, WsyncLateCycle, true, false, true});
    for (const int d : {-TimingMargin - 1, TimingMargin + 1}) {
        clocks.push_back({0, d, WsyncResumeCycle, WsyncLateCycle, false, false, true});
        clocks.push_back({0, 0, WsyncResumeCycle + d, WsyncLateCycle, false, false, true});
        clocks.push_back({0, 0, WsyncResumeCycle, WsyncLateCycle + d, false, false, true});
    }
    return clocks;
}

using TScanlineDma = std::bitset<CyclesPerScanline>;

class TScreenDma {
public:
    TScreenDma(const TDliScreenTiming& screen, int fetchShift, int refreshShift)
        : S(screen), FFetchShift(fetchShift), FRefreshShift(refreshShift)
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

    // What the DMA takes on a scanline, as a small number: scanlines of one kind take alike.
    int KindAt(long y) const
    {
        return y < FFirst || y >= FFirst + static_cast<long>(FLines.size()) ? kOutside
                                                                             : FLines[static_cast<std::size_t>(y - FFirst)];
    }

    // Runs n CPU cycles from the time on; the time of the last (the time before, for none).
    long Run(long time, int n) const
    {
        if (n <= 0) return time - 1;
        long y = ScanlineOf(time);
        int cycle = static_cast<int>(time - y * CyclesPerScanline);
        for (;;) {
            const TFreeCycles& free = FKinds[static_cast<std::size_t>(KindAt(y))];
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
        auto take = [&busy](int cycle) {
            if (cycle >= 0 && cycle < CyclesPerScanline) busy.set(static_cast<std::size_t>(cycle));
        };
        if (kind == kBlankInstruction || kind == kModeLineAddressed || kind == kModeLineFirst || kind == kJump)
            take(InstructionCycle);
        if (kind == kModeLineAddressed || kind == kJump) {
            take(FirstAddressCycle);
            take(FirstAddressCycle + 1);
        }
        if (kind == kModeLineAddressed || kind == kModeLineFirst || kind == kModeLineLater) {
            const int first = FirstFetchCycle(S.PlayfieldBytes) + FFetchShift;
            for (int b = 0; b < S.PlayfieldBytes; ++b) {
                const int at = first + b * FetchPitch;
                // Names (or bitmap bytes) on a mode line's first scanline, character data on all.
                if (kind != kModeLineLater) take(at);
                if (S.CharacterRows) take(at + 1);
            }
        }
        if (S.PlayerDma) {
            take(MissileCycle);
            for (int p = 0; p < PlayerCount; ++p) take(FirstPlayerCycle + p);
        }
        for (int r = 0; r < RefreshCycles; ++r)
            for (int c = FirstRefreshCycle + FRefreshShift + r * RefreshPitch; c < CyclesPerScanline; ++c)
                if (!busy.test(static_cast<std::size_t>(c))) {
                    busy.set(static_cast<std::size_t>(c));
                    break;
                }
        return busy;
    }

    const TDliScreenTiming& S;
    int FFetchShift = 0;
    int FRefreshShift = 0;
    std::array<TFreeCycles, KindCount> FKinds{};
    int FFirst = 0;
    std::vector<TKind> FLines;
};

namespace {

bool RowStart(const TDliScreenTiming& screen, long scanline)
{
    return screen.CharacterRows && scanline >= 0 && scanline % std::max(1, screen.ScanlinesPerModeLine) == 0;
}

// How a step's stores land on one timing, best first.
enum TOutcome : std::uint8_t {
    kInTime,
    // After the picture of the line's first scanline has started, before its end.
    kLate,
    // The line's first scanline shows none of them, for a reason of the screen.
    kLateWholeLine,
    // The same, with no such reason.
    kLateWholeLineUnexplained,
    // Some still to come when the next line's picture starts: a step too long for one line.
    kIntoNextLine,
    // Some before the line above has been drawn.
    kOnLineAbove,
};

// One handler's steps, planned one after another on every timing at once.
class THandlerPlanner {
public:
    explicit THandlerPlanner(const TDliScreenTiming& screen) : S(screen)
    {
        const std::vector<TClock> clocks = Clocks();
        // One DMA for each pair of shifts it depends on.
        std::vector<std::pair<int, int>> shifts;
        for (const TClock& clock : clocks) {
            const std::pair<int, int> key{clock.FetchShift, clock.RefreshShift};
            if (std::find(shifts.begin(), shifts.end(), key) == shifts.end()) shifts.push_back(key);
        }
        FDmas.reserve(shifts.size());
        for (const auto& [fetch, refresh] : shifts) FDmas.emplace_back(screen, fetch, refresh);
        for (const TClock& clock : clocks) {
            const auto dma = std::find(shifts.begin(), shifts.end(), std::pair{clock.FetchShift, clock.RefreshShift});
            FClocks.push_back({clock, &FDmas[static_cast<std::size_t>(dma - shifts.begin())]});
        }
    }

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
            StartTimelines();
        }
        while (FLandings.size() < FSteps.size()) PlanStep(FSteps[FLandings.size()]);
    }

    // The last cycle of the handler's RTI on the slowest timing.
    long LatestEnd() const
    {
        long end = 0;
        for (const TTimeline& t : FTimelines)
            if (!FClocks[t.Clock].Clock.Margin)
                end = std::max(end, Dma(t).Run(t.Time, NextVectorCycles + RestoreCycles * SavedRegisters() + RtiCycles));
        return end;
    }
    int LastStepScanline() const
    {
        return FSteps.empty() ? DliLineScanline(S, FLine) - 1 : DliLineScanline(S, FSteps.back().Line);
    }
    const std::vector<TDliStepLanding>& Landings() const { return FLandings; }

    long InterruptTime(int line) const { return At(DliLineScanline(S, line) - 1, DliCycle); }

private:
    struct TClockDma {
        TClock Clock;
        const TScreenDma* Dma = nullptr;
    };
    // Where the CPU is on one timing: the cycle from which its next instruction may run.
    struct TTimeline {
        std::size_t Clock = 0;
        long Time = 0;
        bool operator==(const TTimeline&) const = default;
    };
    struct TLanding {
        long FirstStore = 0;
        long LastStore = 0;
        // The scanlines on which the last leading WSYNC and the last WSYNC let the CPU go.
        long LeadingRelease = 0;
        long FinalRelease = 0;
        TOutcome Outcome = kInTime;
    };
    struct TRating {
        TOutcome Worst = kInTime;
        int NotInTime = 0;
        // Spare timings on which a WSYNC or a store changes its scanline.
        int Unsure = 0;
        long LatestEnd = 0;
        // Every timing's WSYNCs let the CPU go on the same scanlines.
        bool LeadingAlike = true;
        bool FinalAlike = true;
        bool InTime() const { return Worst == kInTime; }
        bool Sure() const { return InTime() && Unsure == 0; }
        bool operator<(const TRating& other) const
        {
            return std::tie(Worst, NotInTime, Unsure, LatestEnd) <
                   std::tie(other.Worst, other.NotInTime, other.Unsure, other.LatestEnd);
        }
    };

    const TScreenDma& Dma(const TTimeline& t) const { return *FClocks[t.Clock].Dma; }

    int SavedRegisters() const { return 1 + (FMostActions > 1 ? 1 : 0) + (FMostActions > 2 ? 1 : 0); }

    long WsyncRelease(const TTimeline& t, long written) const
    {
        const TClock& clock = FClocks[t.Clock].Clock;
        const long y = ScanlineOf(written);
        return At(written - y * CyclesPerScanline < clock.LateCycle ? y : y + 1, clock.ResumeCycle);
    }

    // Timings that have come to the same cycle go on alike: one of them is enough.
    void DropRepeatedTimelines()
    {
        std::sort(FTimelines.begin(), FTimelines.end(),
                  [](const TTimeline& a, const TTimeline& b) { return std::tie(a.Clock, a.Time) < std::tie(b.Clock, b.Time); });
        FTimelines.erase(std::unique(FTimelines.begin(), FTimelines.end()), FTimelines.end());
    }

    // The handler's first instruction on every timing: the earliest and the latest way the
    // interrupt may get there; apart from them, the way the exporter has always counted it.
    void StartTimelines()
    {
        FTimelines.clear();
        const long interrupt = InterruptTime(FLine);
        const int entry = InterruptCycles + SaveCycles * SavedRegisters();
        auto reach = [&](std::size_t clock, long raised, int idle, int cycles) {
            const TScreenDma& dma = *FClocks[clock].Dma;
            return dma.Run(dma.Run(raised + 1, idle) + 1, cycles) + 1;
        };
        FUsual = {0, reach(0, interrupt, IdleInstructionCycles, entry)};
        for (std::size_t c = 0; c < FClocks.size(); ++c) {
            const TClock& clock = FClocks[c].Clock;
            const int off = clock.ArrivalWindow ? TimingMargin + (clock.Margin ? 1 : 0) : 0;
            FTimelines.push_back({c, std::min(reach(c, interrupt - off, 1, entry), reach(c, interrupt, 1, entry - off))});
            FTimelines.push_back({c, std::max(reach(c, interrupt + off, IdleInstructionCycles, entry),
                                              reach(c, interrupt, IdleInstructionCycles, entry + off))});
        }
        DropRepeatedTimelines();
    }

    // Where the step's stores land on one timing with one coding, and when its code ends.
    TLanding Land(const TDliTimedStep& step, const TDliStepCoding& option, const TTimeline& t, long& end) const
    {
        const TScreenDma& dma = Dma(t);
        const TDliStepCode& code = step.Code[static_cast<std::size_t>(option.Preloads)];
        TLanding landing;
        long time = dma.Run(t.Time, PadCycles * option.LeadPads) + 1;
        for (int w = 0; w < option.LeadingWsyncs; ++w) time = WsyncRelease(t, dma.Run(time, WsyncStoreCycles));
        landing.LeadingRelease = time;
        time = dma.Run(time, code.PreloadCycles + PadCycles * option.Pads) + 1;
        if (option.WaitsForLine) time = WsyncRelease(t, dma.Run(time, WsyncStoreCycles));
        landing.FinalRelease = time;
        landing.FirstStore = dma.Run(time, code.FirstStoreCycles);
        landing.LastStore = dma.Run(landing.FirstStore + 1, code.StoreCycles);
        end = std::max(landing.LastStore, time - 1) + 1;
        landing.Outcome = OutcomeOf(step, t, landing.FirstStore, landing.LastStore);
        return landing;
    }

    TOutcome OutcomeOf(const TDliTimedStep& step, const TTimeline& t, long firstStore, long lastStore) const
    {
        const long line = DliLineScanline(S, step.Line);
        const int start = DliPictureStartCycle(S) + FClocks[t.Clock].Clock.FetchShift;
        if (firstStore < At(line - 1, PictureEndCycle)) return kOnLineAbove;
        if (lastStore < At(line, start)) return kInTime;
        if (lastStore < At(line, PictureEndCycle)) return kLate;
        if (lastStore < At(line + std::max(1, S.ScanlinesPerImageLine), start))
            return ByCharacterNames(line) ? kLateWholeLine : kLateWholeLineUnexplained;
        return kIntoNextLine;
    }

    // A character row's names fetched on the line's first scanline or the one above.
    bool ByCharacterNames(long line) const { return RowStart(S, line) || RowStart(S, line - 1); }

    TRating Rate(const TDliTimedStep& step, const TDliStepCoding& option) const
    {
        TRating rating;
        std::optional<long> leading, final;
        for (const TTimeline& t : FTimelines) {
            if (FClocks[t.Clock].Clock.Margin) continue;
            long end = 0;
            const TLanding landing = Land(step, option, t, end);
            if (FClocks[t.Clock].Clock.Spare) {
                // A store late on its own scanline is the nearer timings' concern.
                rating.Unsure += landing.Outcome > kLate ? 1 : 0;
            } else {
                rating.Worst = std::max(rating.Worst, landing.Outcome);
                rating.NotInTime += landing.Outcome == kInTime ? 0 : 1;
            }
            rating.LatestEnd = std::max(rating.LatestEnd, end);
            const long leadingLine = ScanlineOf(landing.LeadingRelease), finalLine = ScanlineOf(landing.FinalRelease);
            rating.LeadingAlike = rating.LeadingAlike && leading.value_or(leadingLine) == leadingLine;
            rating.FinalAlike = rating.FinalAlike && final.value_or(finalLine) == finalLine;
            leading = leadingLine;
            final = finalLine;
        }
        return rating;
    }

    // On some timing no coding can have the stores in place: even with every value preloaded and
    // the stores going at once from the end of the line above, they end after the line's picture
    // starts. No coding then lands in time on every timing.
    bool LateSomewhereAnyway(const TDliTimedStep& step) const
    {
        const long line = DliLineScanline(S, step.Line);
        // The first store, with its load, may start this early and still end after the line above.
        const long earliest = At(line - 1, PictureEndCycle) - 6;
        for (const TTimeline& t : FTimelines) {
            if (FClocks[t.Clock].Clock.Spare || FClocks[t.Clock].Clock.Margin) continue;
            bool possible = false;
            for (int preloads = 0; preloads <= std::min(step.Actions, DliMaxPreloads) && !possible; ++preloads) {
                const TDliStepCode& code = step.Code[static_cast<std::size_t>(preloads)];
                const long from = std::max(Dma(t).Run(t.Time, code.PreloadCycles) + 1, earliest);
                const long last = Dma(t).Run(from, code.FirstStoreCycles + code.StoreCycles);
                possible = last < At(line, DliPictureStartCycle(S) + FClocks[t.Clock].Clock.FetchShift);
            }
            if (!possible) return true;
        }
        return false;
    }

    // The coding the exporter has always chosen, on its own count of the handler's time: WSYNCs
    // down to the line above, the last one after three preloads; none where it would wait for the
    // end of the line itself.
    TDliStepCoding UsualOption(const TDliTimedStep& step) const
    {
        TDliStepCoding option;
        option.Preloads = std::min(step.Actions, DliMaxPreloads);
        const TScreenDma& dma = Dma(FUsual);
        const long blank = At(DliLineScanline(S, step.Line) - 1, WsyncResumeCycle);
        const int preload = step.Code[static_cast<std::size_t>(option.Preloads)].PreloadCycles;
        long time = FUsual.Time;
        for (;;) {
            const long release = WsyncRelease(FUsual, dma.Run(time, preload + WsyncStoreCycles));
            if (release == blank) break;
            if (release > blank) {
                option.WaitsForLine = false;
                break;
            }
            time = WsyncRelease(FUsual, dma.Run(time, WsyncStoreCycles));
            ++option.LeadingWsyncs;
        }
        return option;
    }

    // Other codings, nearest the usual one first; the first that lands in time on every timing,
    // the spare ones too, is taken, else the one that lands best. Loads that only take time are
    // tried from none up, and no further once more of them could only make things later.
    void Search(const TDliTimedStep& step, const TDliStepCoding& usual, TDliStepCoding& chosen, TRating& best) const
    {
        const int most = std::min(step.Actions, DliMaxPreloads);
        bool found = false;
        // The usual coding stays unless another one lands in time on every timing (or the usual
        // one does not and another does, if not on the spare ones), or the usual one is late in a
        // way the screen does not explain or reaches another line and another lands better;
        // between others, the one that ends first leaves the most time to the steps after it.
        const bool usualAcceptable = best.Worst < kLateWholeLineUnexplained;
        const bool usualInTime = best.InTime();
        auto consider = [&](const TDliStepCoding& option, const TRating& rating) {
            const bool better = chosen == usual ? (rating.InTime() && (!usualInTime || rating.Unsure < best.Unsure)) ||
                                                      (!usualAcceptable && rating.Worst < best.Worst)
                                                : rating < best;
            if (better) {
                best = rating;
                chosen = option;
            }
            found = best.Sure();
        };
        for (const bool waits : {usual.WaitsForLine, !usual.WaitsForLine})
            for (const int leading : {usual.LeadingWsyncs, usual.LeadingWsyncs - 1, usual.LeadingWsyncs + 1,
                                      usual.LeadingWsyncs + 2}) {
                if (leading < 0) continue;
                for (int leadPads = 0; leadPads <= (leading > 0 ? MaxLeadPads : 0); ++leadPads) {
                    bool leadingAlike = false;
                    for (int preloads = most; preloads >= 0; --preloads)
                        for (int pads = 0; pads <= (preloads > 0 ? MaxPads : 0); ++pads) {
                            const TDliStepCoding option{leadPads, leading, preloads, pads, waits};
                            const TRating rating = Rate(step, option);
                            if (option != usual) consider(option, rating);
                            if (found) return;
                            leadingAlike = rating.LeadingAlike;
                            // Once the last WSYNC goes alike everywhere, or the stores are past
                            // the line above everywhere and late somewhere, later is only worse.
                            if (waits ? rating.FinalAlike : rating.Worst > kInTime && rating.Worst < kOnLineAbove)
                                break;
                        }
                    if (leadingAlike) break;
                }
            }
    }

    // A step and where every timing stands when it starts, counted from the scanline of the
    // earliest, with the kinds of scanline from there to below the step's line: steps alike in all
    // of it are coded alike (the rows of a character screen repeat them).
    std::vector<long> StepKey(const TDliTimedStep& step) const
    {
        long base = FUsual.Time;
        for (const TTimeline& t : FTimelines) base = std::min(base, t.Time);
        const long first = ScanlineOf(base);
        const long line = DliLineScanline(S, step.Line);
        std::vector<long> key = {step.Actions, line - first, FUsual.Time - At(first, 0)};
        for (const TDliStepCode& code : step.Code)
            key.insert(key.end(), {code.PreloadCycles, code.FirstStoreCycles, code.StoreCycles});
        for (const TTimeline& t : FTimelines) key.insert(key.end(), {static_cast<long>(t.Clock), t.Time - At(first, 0)});
        key.push_back(-1);
        const TScreenDma& dma = *FClocks.front().Dma;
        // Two scanlines more than the next line: a step too long for its own may run on there.
        for (long y = first; y <= line + std::max(1, S.ScanlinesPerImageLine) + 2; ++y) key.push_back(dma.KindAt(y));
        return key;
    }

    void PlanStep(const TDliTimedStep& step)
    {
        std::vector<long> key = StepKey(step);
        auto known = FCoded.find(key);
        if (known == FCoded.end()) {
            const TDliStepCoding usual = UsualOption(step);
            TDliStepCoding chosen = usual;
            TRating best = Rate(step, usual);
            // Where some timing is late whatever the coding, the usual one stays, unless it is
            // late in a way the screen does not explain or reaches another line.
            if (!best.Sure() && (best.Worst >= kLateWholeLineUnexplained || !LateSomewhereAnyway(step)))
                Search(step, usual, chosen, best);
            known = FCoded.emplace(std::move(key), std::pair{chosen, best.InTime()}).first;
        }
        const TDliStepCoding chosen = known->second.first;
        const bool inTime = known->second.second;

        TDliStepLanding landing{chosen, inTime, inTime};
        for (TTimeline& t : FTimelines) {
            long end = 0;
            const TClock& clock = FClocks[t.Clock].Clock;
            if (Land(step, chosen, t, end).Outcome != kInTime && (clock.Spare || clock.Margin))
                landing.WithMargin = false;
            t.Time = end;
        }
        long end = 0;
        Land(step, chosen, FUsual, end);
        FUsual.Time = end;
        DropRepeatedTimelines();
        FLandings.push_back(landing);
    }

    const TDliScreenTiming& S;
    std::vector<TScreenDma> FDmas;
    std::vector<TClockDma> FClocks;
    std::vector<TTimeline> FTimelines;
    // The way the exporter has always counted the handler's time, which its usual coding follows.
    TTimeline FUsual;
    // Codings found for steps alike, and whether they land in time on every timing.
    std::map<std::vector<long>, std::pair<TDliStepCoding, bool>> FCoded;
    int FLine = 0;
    std::vector<TDliTimedStep> FSteps;
    std::vector<TDliStepLanding> FLandings;
    int FMostActions = 0;
};

} // namespace
} // namespace orvik::dli_handler_timing_cpp

namespace orvik {

TDliTimedStep DliTimedStep(int line, const std::vector<TDliRegisterStore>& stores)
{
    TDliTimedStep step;
    step.Line = line;
    step.Actions = static_cast<int>(stores.size());
    for (int preloads = 0; preloads <= std::min(step.Actions, DliMaxPreloads); ++preloads) {
        // What A, X and Y hold, as the emitter's cache knows it.
        std::array<std::optional<std::uint8_t>, DliMaxPreloads> held{};
        auto holds = [&held](std::uint8_t value) { return std::find(held.begin(), held.end(), value) != held.end(); };
        TDliStepCode& code = step.Code[static_cast<std::size_t>(preloads)];
        for (int i = 0; i < preloads; ++i) {
            const std::uint8_t value = stores[static_cast<std::size_t>(i)].Value;
            if (holds(value)) continue;
            held[static_cast<std::size_t>(i)] = value;
            code.PreloadCycles += 2;
        }
        int cycles = 0;
        for (std::size_t i = 0; i < stores.size(); ++i) {
            if (!holds(stores[i].Value)) {
                held[0] = stores[i].Value;
                cycles += 2;
            }
            cycles += 4;
            if (i == 0) {
                code.FirstStoreCycles = cycles;
                cycles = 0;
            }
        }
        code.StoreCycles = cycles;
    }
    return step;
}

int DliLineScanline(const TDliScreenTiming& screen, int line)
{
    return line * std::max(1, screen.ScanlinesPerImageLine);
}

int DliPictureStartCycle(const TDliScreenTiming& screen)
{
    const int dataAfterName = screen.CharacterRows ? 1 : 0;
    return dli_handler_timing_cpp::FirstFetchCycle(screen.PlayfieldBytes) + dataAfterName;
}

struct TDliLoneStepCheck::TImpl {
    TDliScreenTiming Screen;
    std::vector<dli_handler_timing_cpp::TClock> Clocks;
    std::vector<dli_handler_timing_cpp::TScreenDma> Dmas;
};

TDliLoneStepCheck::TDliLoneStepCheck(const TDliScreenTiming& screen) : FImpl(std::make_unique<TImpl>())
{
    using namespace dli_handler_timing_cpp;
    FImpl->Screen = screen;
    for (const TClock& clock : Clocks())
        if (!clock.Spare && !clock.Margin) FImpl->Clocks.push_back(clock);
    FImpl->Dmas.reserve(FImpl->Clocks.size());
    for (const TClock& clock : FImpl->Clocks) FImpl->Dmas.emplace_back(FImpl->Screen, clock.FetchShift, clock.RefreshShift);
}

TDliLoneStepCheck::~TDliLoneStepCheck() = default;

bool TDliLoneStepCheck::Fits(const TDliTimedStep& step) const
{
    using namespace dli_handler_timing_cpp;
    if (step.Actions <= 0) return true;
    const TDliStepCode& code = step.Code[static_cast<std::size_t>(std::min(step.Actions, DliMaxPreloads))];
    const long line = DliLineScanline(FImpl->Screen, step.Line);
    for (std::size_t c = 0; c < FImpl->Clocks.size(); ++c) {
        const TClock& clock = FImpl->Clocks[c];
        const TScreenDma& dma = FImpl->Dmas[c];
        const long first = dma.Run(At(line - 1, clock.ResumeCycle), code.FirstStoreCycles);
        const long last = dma.Run(first + 1, code.StoreCycles);
        if (last >= At(line, DliPictureStartCycle(FImpl->Screen) + clock.FetchShift)) return false;
    }
    return true;
}

std::vector<TDliHandlerRun> PlanDliHandlers(const TDliScreenTiming& screen, const std::vector<TDliTimedEvent>& events)
{
    using namespace dli_handler_timing_cpp;
    struct TLastPlan {
        TDliScreenTiming Screen;
        std::vector<TDliTimedEvent> Events;
        std::vector<TDliHandlerRun> Runs;
    };
    thread_local std::optional<TLastPlan> last;
    if (last && last->Screen == screen && last->Events == events) return last->Runs;
    std::vector<TDliHandlerRun> runs;
    THandlerPlanner planner(screen);
    for (std::size_t i = 0; i < events.size(); ++i) {
        const TDliTimedEvent& event = events[i];
        if (!runs.empty()) {
            // The handler still stores on the scanline of the interrupt, or may not yet have
            // returned when it comes: it serves this event too, one more WSYNC per scanline down.
            const int interruptScanline = DliLineScanline(screen, event.Line) - 1;
            if (interruptScanline <= planner.LastStepScanline() ||
                planner.InterruptTime(event.Line) - TimingMargin <= planner.LatestEnd()) {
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
    last = TLastPlan{screen, events, runs};
    return runs;
}

} // namespace orvik
