#pragma once
// One frame of an exported XEX program on a model of the Atari's timing. ANTIC walks the display
// list and takes, scanline by scanline, the cycles its DMA needs; the 6502 runs on the cycles left
// over; a store to WSYNC holds it until the end of the line; a marked mode line raises the DLI,
// which reaches its handler through the operating system's NMI entry; and since an NMI cannot be
// masked, an interrupt that comes while a handler still runs interrupts that handler.
#include "exchange/XexTestMachine.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace orvik::test {

namespace xex_timing {

// A scanline lasts 114 CPU cycles (228 colour clocks, two to a cycle); NTSC has 262 of them.
inline constexpr int CyclesPerScanline = 114;
inline constexpr int ScanlinesPerFrame = 262;
// ANTIC reads the display list's first instruction on scanline 8; the vertical blank starts on 248.
inline constexpr int FirstListScanline = 8;
inline constexpr int VerticalBlankScanline = 248;
// WSYNC holds the CPU until cycle 105. A WSYNC store that writes at cycle 104 or later comes too
// late for its line and holds the CPU until cycle 105 of the next one.
inline constexpr int WsyncResumeCycle = 105;
inline constexpr int WsyncLateCycle = 104;
// ANTIC raises the DLI at cycle 8 of the last scanline of a mode line whose instruction has bit 7.
inline constexpr int DliCycle = 8;
// The 6502's interrupt entry: two internal cycles, three pushes (PC and P), two vector reads.
inline constexpr int InterruptEntryCycles = 7;
// The operating system's NMI entry on the way to a DLI handler: BIT NMIST (4), BPL not taken (2),
// JMP (VDSLST) (5).
inline constexpr int DliDispatchCycles = 11;

// ANTIC's fixed DMA slots at the start of a scanline: the missile byte at cycle 0 and the four
// player bytes at 2 to 5 on every scanline while player/missile DMA is on (DMACTL bits 2 and 3);
// the display-list instruction at 1 and the two bytes of its address (load memory scan, jump) at 6
// and 7 on the instruction's first scanline.
inline constexpr int MissileDmaCycle = 0;
inline constexpr int ListInstructionCycle = 1;
inline constexpr int FirstPlayerDmaCycle = 2;
inline constexpr int PlayerCount = 4;
inline constexpr int FirstListAddressCycle = 6;
// Memory refresh: nine cycles, every fourth from cycle 25; one that the playfield's fetches take
// slips to the next free cycle of the line.
inline constexpr int FirstRefreshCycle = 25;
inline constexpr int RefreshPitch = 4;
inline constexpr int RefreshCycles = 9;
// Playfield DMA. Every ANTIC mode the exporter uses shows a byte (of bitmap, or one character) on
// 4 colour clocks, so ANTIC fetches one byte every 2 cycles: 32, 40 or 48 bytes for the narrow,
// normal and wide playfield (DMACTL bits 0-1 = 1, 2, 3). The wider playfield reaches 8 cycles
// further out on both sides, so its fetches start earlier and end later: the normal playfield's
// last fetch is at cycle 104, just before WSYNC lets the CPU go, the wide one's at 112, inside the
// horizontal blank. Bitmap modes (D, E, F) fetch on a mode line's first scanline only and show
// its later scanlines from ANTIC's line buffer; character modes (2, 4, 5) fetch the character
// names on a row's first scanline and one byte of character data on every scanline, in the cycle
// after each name.
inline constexpr std::array<int, 4> PlayfieldBytes = {0, 32, 40, 48};
inline constexpr std::array<int, 4> FirstPlayfieldFetchCycle = {0, 34, 26, 18};
inline constexpr int PlayfieldFetchPitch = 2;

// Scanlines of a mode line, by ANTIC mode; 0 for the modes the exporter does not use.
inline int ModeScanlines(int anticMode)
{
    switch (anticMode) {
    case 0x02:
    case 0x04: return 8;
    case 0x05: return 16;
    case 0x0D: return 2;
    case 0x0E:
    case 0x0F: return 1;
    default: return 0;
    }
}

inline bool IsCharacterMode(int anticMode) { return anticMode >= 0x02 && anticMode <= 0x05; }

} // namespace xex_timing

// The constants above that decide, to the cycle, where a handler's stores land. A real Atari (or
// another model of one) may differ from these by a cycle or two; the exported handlers must not.
struct TXexModelTiming {
    int FirstFetchShift = 0; // added to every width's first playfield fetch
    int DliCycle = xex_timing::DliCycle;
    int InterruptEntryCycles = xex_timing::InterruptEntryCycles;
    int DliDispatchCycles = xex_timing::DliDispatchCycles;
    int WsyncResumeCycle = xex_timing::WsyncResumeCycle;
    int WsyncLateCycle = xex_timing::WsyncLateCycle;
    int FirstRefreshCycle = xex_timing::FirstRefreshCycle;
    std::string Name = "the model's own timing";

    // The model's timing, then each constant shifted, one at a time, by -2 to +2 cycles, and the
    // playfield's fetches (names, character data, bitmap bytes: every fetch of the line) by -3 to
    // +3: where a burst of them starts decides whether it holds a write past a scanline's end.
    static std::vector<TXexModelTiming> Shifted()
    {
        std::vector<TXexModelTiming> all = {TXexModelTiming{}};
        for (const TConstant& c : Constants())
            for (const int d : {-3, -2, -1, 1, 2, 3}) {
                if (std::abs(d) > 2 && c.Field != &TXexModelTiming::FirstFetchShift) continue;
                all.push_back(ShiftedBy(c.Name, c.Field, d));
            }
        return all;
    }

    // Each constant a cycle further off than Shifted takes it: where a change in place on every
    // timing of Shifted still is, it has a margin.
    static std::vector<TXexModelTiming> Margin()
    {
        std::vector<TXexModelTiming> all;
        for (const TConstant& c : Constants()) {
            const int d = c.Field == &TXexModelTiming::FirstFetchShift ? 4 : 3;
            all.push_back(ShiftedBy(c.Name, c.Field, -d));
            all.push_back(ShiftedBy(c.Name, c.Field, d));
        }
        return all;
    }

private:
    struct TConstant {
        const char* Name;
        int TXexModelTiming::*Field;
    };
    static std::vector<TConstant> Constants()
    {
        return {
            {"the first playfield fetch", &TXexModelTiming::FirstFetchShift},
            {"the DLI's cycle", &TXexModelTiming::DliCycle},
            {"the interrupt entry", &TXexModelTiming::InterruptEntryCycles},
            {"the NMI dispatch", &TXexModelTiming::DliDispatchCycles},
            {"the WSYNC release", &TXexModelTiming::WsyncResumeCycle},
            {"the first cycle at which a WSYNC waits for the next scanline", &TXexModelTiming::WsyncLateCycle},
            {"the refresh slots", &TXexModelTiming::FirstRefreshCycle},
        };
    }
    static TXexModelTiming ShiftedBy(const char* name, int TXexModelTiming::*field, int d)
    {
        TXexModelTiming t;
        t.*field += d;
        t.Name = std::string(name) + (d > 0 ? " +" : " ") + std::to_string(d);
        return t;
    }
};

struct TXexTimedStore {
    std::uint16_t Address = 0;
    std::uint8_t Value = 0;
    int Scanline = 0;
    int Cycle = 0;
};

struct TXexTimedWsync {
    int Scanline = 0;
    int Cycle = 0;
    // A WSYNC of the same handler let it go earlier on this scanline: this one is meant to wait
    // for the end of the next.
    bool AfterRelease = false;
    // Index into the frame's handlers.
    int Handler = 0;
};

struct TXexHandlerRun {
    // Where VDSLST sent the interrupt.
    std::uint16_t Address = 0;
    int InterruptScanline = 0;
    // 1 when it interrupted the main program, more when it interrupted a handler.
    int Depth = 0;
    bool Returned = false;
};

struct TXexTimedFrame {
    std::vector<TXexHandlerRun> Handlers;
    // The stores to memory the handlers made, in time order.
    std::vector<TXexTimedStore> Stores;
    std::vector<TXexTimedWsync> Wsyncs;
    // The scanlines that show a mode line of the picture, top to bottom.
    std::vector<int> PictureScanlines;
    // Interrupts raised while one was still waiting to be taken: the 6502 takes them as one.
    int LostInterrupts = 0;
    // The lowest stack pointer any interrupt left.
    int LowestStack = 0xFF;
    // Empty unless the CPU met code it cannot run or never got back to the main program.
    std::string Fault;
    // DMACTL's playfield width (1 narrow, 2 normal, 3 wide).
    int Width = 2;
    // The picture is of character rows: its pixels come from the characters' data bytes.
    bool CharacterRows = false;
    // Per scanline of the frame, the cycles ANTIC takes from the CPU.
    std::vector<std::bitset<xex_timing::CyclesPerScanline>> Dma;
    std::array<std::uint8_t, 0x10000> MemoryAtStart{};

    // The value at the address when the given cycle of the scanline begins.
    std::uint8_t ValueAt(std::uint16_t address, int scanline, int cycle) const
    {
        std::uint8_t value = MemoryAtStart[address];
        for (const TXexTimedStore& s : Stores) {
            if (s.Scanline > scanline || (s.Scanline == scanline && s.Cycle >= cycle)) break;
            if (s.Address == address) value = s.Value;
        }
        return value;
    }

    // The cycle of the line's first playfield fetch.
    int FirstFetchCycle() const
    {
        return xex_timing::FirstPlayfieldFetchCycle[static_cast<std::size_t>(Width)] + Timing.FirstFetchShift;
    }
    // No pixel of a line shows before the byte it is drawn from is fetched: the first fetch, or in
    // a character row the first character's data, a cycle after its name.
    int PictureStartCycle() const { return FirstFetchCycle() + (CharacterRows ? 1 : 0); }
    TXexModelTiming Timing;
};

namespace xex_timing {

class TTimedFrameRunner {
public:
    TTimedFrameRunner(TXexTestMachine& machine, const TXexModelTiming& timing) : M(machine), Tm(timing) {}

    TXexTimedFrame Run()
    {
        F.Timing = Tm;
        F.MemoryAtStart = M.Memory;
        F.Width = M.Memory[0xD400] & 3;
        WalkDisplayList();
        std::uint16_t pc = M.IdleAddress;
        std::uint8_t sp = 0xFF;
        // Innermost last: the handlers under way and, per handler, the scanline on which a WSYNC
        // last let it go.
        std::vector<int> open;
        std::vector<int> releasedOn;
        const long end = long(VerticalBlankScanline) * CyclesPerScanline;
        const long giveUp = long(ScanlinesPerFrame) * CyclesPerScanline;
        while (T < end || !open.empty()) {
            if (T >= giveUp) {
                F.Fault = "the handlers still run at the end of the frame";
                break;
            }
            TXexTestMachine::TInstruction ins;
            try {
                ins = M.Execute(pc);
            } catch (const std::exception& error) {
                F.Fault = error.what();
                break;
            }
            long last = 0;
            for (int i = 0; i < ins.Cycles; ++i) last = CpuCycle();
            const std::uint16_t here = pc;
            pc = static_cast<std::uint16_t>(pc + ins.Size);
            const int scanline = static_cast<int>(last / CyclesPerScanline);
            const int cycle = static_cast<int>(last % CyclesPerScanline);
            const bool wsync = ins.StoreAddress == TXexTestMachine::WsyncAddress;
            if (wsync) {
                const int resumeLine = cycle < Tm.WsyncLateCycle ? scanline : scanline + 1;
                T = std::max(T, long(resumeLine) * CyclesPerScanline + Tm.WsyncResumeCycle);
                if (!open.empty()) {
                    F.Wsyncs.push_back({scanline, cycle, releasedOn.back() == scanline, open.back()});
                    releasedOn.back() = resumeLine;
                }
            } else if (ins.StoreAddress) {
                F.Stores.push_back({*ins.StoreAddress, ins.StoreValue, scanline, cycle});
            }

            if (ins.Opcode == 0x40) {
                if (open.empty()) {
                    F.Fault = "a return from interrupt outside any handler";
                    break;
                }
                sp = static_cast<std::uint8_t>(sp + 3);
                pc = static_cast<std::uint16_t>(M.Memory[0x0100 + static_cast<std::uint8_t>(sp - 1)] |
                                                (M.Memory[0x0100 + sp] << 8));
                F.Handlers[static_cast<std::size_t>(open.back())].Returned = true;
                open.pop_back();
                releasedOn.pop_back();
            } else if (ins.Opcode == 0x4C) {
                if (ins.Target == TXexTestMachine::VblankExitAddress) {
                    F.Fault = "a DLI handler jumps to the vertical-blank exit";
                    break;
                }
                pc = ins.Target;
                if (ins.Target != here && open.empty()) {
                    F.Fault = "the main program leaves its idle loop";
                    break;
                }
            }

            // The 6502 takes an NMI at the end of an instruction when it came before the
            // instruction's last cycle.
            if (NextNmi < Nmis.size() && Nmis[NextNmi] < last) {
                const int interruptScanline = static_cast<int>(Nmis[NextNmi] / CyclesPerScanline);
                ++NextNmi;
                while (NextNmi < Nmis.size() && Nmis[NextNmi] < last) {
                    ++NextNmi;
                    ++F.LostInterrupts;
                }
                for (int i = 0; i < Tm.InterruptEntryCycles; ++i) CpuCycle();
                // The pushes: PC high, PC low, the status byte.
                M.Memory[0x0100 + sp] = static_cast<std::uint8_t>(pc >> 8);
                M.Memory[0x0100 + static_cast<std::uint8_t>(sp - 1)] = static_cast<std::uint8_t>(pc & 0xFF);
                M.Memory[0x0100 + static_cast<std::uint8_t>(sp - 2)] = 0x20;
                sp = static_cast<std::uint8_t>(sp - 3);
                F.LowestStack = std::min<int>(F.LowestStack, sp);
                for (int i = 0; i < Tm.DliDispatchCycles; ++i) CpuCycle();
                pc = M.Word(0x0200);
                F.Handlers.push_back({pc, interruptScanline, static_cast<int>(open.size()) + 1, false});
                open.push_back(static_cast<int>(F.Handlers.size()) - 1);
                releasedOn.push_back(-1);
            }
        }
        return F;
    }

private:
    void Take(int scanline, int cycle)
    {
        if (scanline >= 0 && scanline < ScanlinesPerFrame && cycle >= 0 && cycle < CyclesPerScanline)
            Busy[static_cast<std::size_t>(scanline)].set(static_cast<std::size_t>(cycle));
    }

    // ANTIC's DMA on every scanline of the frame and the times of the DLIs it raises.
    void WalkDisplayList()
    {
        const std::uint8_t dmactl = M.Memory[0xD400];
        const bool missiles = (dmactl & 0x0C) != 0, players = (dmactl & 0x08) != 0;
        const auto width = static_cast<std::size_t>(dmactl & 3);
        std::uint16_t pc = M.Word(0xD402);
        int scanline = FirstListScanline;
        while (scanline < VerticalBlankScanline) {
            const std::uint8_t instruction = M.Memory[pc];
            const int mode = instruction & 0x0F;
            // Jumps and load-memory-scan lines carry an address; bit 6 of a blank line is its count.
            const bool address = mode == 1 || (mode != 0 && (instruction & 0x40) != 0);
            pc = static_cast<std::uint16_t>(pc + (address ? 3 : 1));
            Take(scanline, ListInstructionCycle);
            if (address) {
                Take(scanline, FirstListAddressCycle);
                Take(scanline, FirstListAddressCycle + 1);
            }
            if (mode == 1) {
                // A jump; with bit 6 ANTIC waits for the vertical blank.
                if (instruction & 0x40) break;
                pc = M.Word(static_cast<std::uint16_t>(pc - 2));
                ++scanline;
                continue;
            }
            const int lines = mode == 0 ? ((instruction >> 4) & 7) + 1 : ModeScanlines(mode);
            if (lines == 0) {
                F.Fault = "the display list uses ANTIC mode " + std::to_string(mode);
                return;
            }
            for (int l = 0; l < lines && scanline + l < VerticalBlankScanline; ++l) {
                const int line = scanline + l;
                if (mode != 0) {
                    F.PictureScanlines.push_back(line);
                    F.CharacterRows = IsCharacterMode(mode);
                    const int first = FirstPlayfieldFetchCycle[width] + Tm.FirstFetchShift;
                    for (int b = 0; b < PlayfieldBytes[width]; ++b) {
                        const int at = first + b * PlayfieldFetchPitch;
                        if (l == 0) Take(line, at);
                        if (IsCharacterMode(mode)) Take(line, at + 1);
                    }
                }
                if (missiles) Take(line, MissileDmaCycle);
                if (players)
                    for (int p = 0; p < PlayerCount; ++p) Take(line, FirstPlayerDmaCycle + p);
            }
            if (instruction & 0x80) Nmis.push_back(long(scanline + lines - 1) * CyclesPerScanline + Tm.DliCycle);
            scanline += lines;
        }
        // Refresh last: it gives way to the playfield.
        for (auto& line : Busy)
            for (int r = 0; r < RefreshCycles; ++r)
                for (int c = Tm.FirstRefreshCycle + r * RefreshPitch; c < CyclesPerScanline; ++c)
                    if (!line.test(static_cast<std::size_t>(c))) {
                        line.set(static_cast<std::size_t>(c));
                        break;
                    }
        F.Dma.assign(Busy.begin(), Busy.end());
    }

    // The time of the CPU's next cycle: the first that neither DMA nor WSYNC takes.
    long CpuCycle()
    {
        const long end = long(ScanlinesPerFrame) * CyclesPerScanline;
        while (T < end && Busy[static_cast<std::size_t>(T / CyclesPerScanline)].test(
                              static_cast<std::size_t>(T % CyclesPerScanline)))
            ++T;
        return T++;
    }

    TXexTestMachine& M;
    const TXexModelTiming Tm;
    TXexTimedFrame F;
    std::array<std::bitset<xex_timing::CyclesPerScanline>, xex_timing::ScanlinesPerFrame> Busy{};
    std::vector<long> Nmis;
    std::size_t NextNmi = 0;
    long T = 0;
};

} // namespace xex_timing

// Starts the program, runs its vertical blank and then one frame with every cycle counted.
inline TXexTimedFrame RunTimedFrame(TXexTestMachine& machine, const TXexSegments& segments,
                                    const TXexModelTiming& timing = {})
{
    machine.StartAndRunVerticalBlank(segments);
    return xex_timing::TTimedFrameRunner(machine, timing).Run();
}

} // namespace orvik::test
