#pragma once
// A 6502 that knows only the instructions the XEX viewer's generated code uses, on a flat 64 KB
// memory, so the tests can run the start-up code and the interrupt handlers and see what they write.
#include "exchange/XexContainer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvik::test {

class TXexTestMachine {
public:
    enum class TStop { Rti, VblankExit, Idle };

    struct TWrite {
        std::uint16_t Address = 0;
        std::uint8_t Value = 0;
        // WSYNC stores made before this write since the run began.
        int Wsyncs = 0;
        // CPU cycles from the run's first instruction to the end of the storing one, the halts
        // at WSYNC not counted.
        int Cycles = 0;
    };

    // One instruction as it was carried out: its loads and stores are done, the flow of control
    // (jumps, the return from interrupt) is left to the caller.
    struct TInstruction {
        std::uint8_t Opcode = 0;
        int Size = 0;
        int Cycles = 0;
        // Stores write on their last cycle; a store to WSYNC is reported here but changes no memory.
        std::optional<std::uint16_t> StoreAddress;
        std::uint8_t StoreValue = 0;
        // The operand of a jump.
        std::uint16_t Target = 0;
    };

    static constexpr std::uint16_t WsyncAddress = 0xD40A;
    static constexpr std::uint16_t VblankExitAddress = 0xE462;

    std::array<std::uint8_t, 0x10000> Memory{};
    std::uint8_t A = 0, X = 0, Y = 0;
    // Of the last run, WSYNC stores left out.
    std::vector<TWrite> Writes;
    // Of the last run: the cycles of all its instructions, the last one included, and the cycles
    // at the end of each WSYNC store.
    int Cycles = 0;
    std::vector<int> WsyncCycles;
    // The jump to itself the start-up code idles on, once a run has reached it.
    std::uint16_t IdleAddress = 0;

    void Load(const TXexSegments& segments)
    {
        for (const TXexSegment& s : segments)
            for (std::size_t i = 0; i < s.Data.size(); ++i) Memory[s.StartAddress + i] = s.Data[i];
    }

    std::uint16_t Word(std::uint16_t address) const
    {
        return static_cast<std::uint16_t>(Memory[address] | (Memory[static_cast<std::uint16_t>(address + 1)] << 8));
    }

    // Bytes of the instruction with this opcode; 0 for one the generator never emits.
    static int InstructionSize(std::uint8_t opcode)
    {
        switch (opcode) {
        case 0x40:
        case 0x58:
        case 0x78: return 1;
        case 0xA9:
        case 0xA2:
        case 0xA0:
        case 0xA5:
        case 0xA6:
        case 0xA4:
        case 0x85:
        case 0x86:
        case 0x84: return 2;
        case 0x8D:
        case 0x8E:
        case 0x8C:
        case 0x4C: return 3;
        default: return 0;
        }
    }

    // The 6502's cycles of each instruction above (none of them crosses a page or branches).
    static int InstructionCycles(std::uint8_t opcode)
    {
        switch (opcode) {
        case 0x40: return 6;
        case 0x8D:
        case 0x8E:
        case 0x8C: return 4;
        case 0xA5:
        case 0xA6:
        case 0xA4:
        case 0x85:
        case 0x86:
        case 0x84:
        case 0x4C: return 3;
        default: return 2;
        }
    }

    // Raises std::runtime_error for an opcode the generator never emits.
    TInstruction Execute(std::uint16_t pc)
    {
        TInstruction ins;
        ins.Opcode = Memory[pc];
        ins.Size = InstructionSize(ins.Opcode);
        if (ins.Size == 0)
            throw std::runtime_error("unexpected opcode " + std::to_string(ins.Opcode) + " at " + std::to_string(pc));
        ins.Cycles = InstructionCycles(ins.Opcode);
        const std::uint8_t b = Memory[static_cast<std::uint16_t>(pc + 1)];
        const std::uint16_t w = Word(static_cast<std::uint16_t>(pc + 1));
        auto store = [&](std::uint16_t address, std::uint8_t value) {
            ins.StoreAddress = address;
            ins.StoreValue = value;
            if (address != WsyncAddress) Memory[address] = value;
        };
        switch (ins.Opcode) {
        case 0xA9: A = b; break;
        case 0xA2: X = b; break;
        case 0xA0: Y = b; break;
        case 0xA5: A = Memory[b]; break;
        case 0xA6: X = Memory[b]; break;
        case 0xA4: Y = Memory[b]; break;
        case 0x85: store(b, A); break;
        case 0x86: store(b, X); break;
        case 0x84: store(b, Y); break;
        case 0x8D: store(w, A); break;
        case 0x8E: store(w, X); break;
        case 0x8C: store(w, Y); break;
        case 0x4C: ins.Target = w; break;
        default: break; // rti, sei, cli
        }
        return ins;
    }

    // Runs until RTI, the jump to the operating system's vertical-blank exit, or a jump to itself.
    TStop Run(std::uint16_t start)
    {
        Writes.clear();
        WsyncCycles.clear();
        Cycles = 0;
        int wsyncs = 0;
        std::uint16_t pc = start;
        for (int step = 0; step < 100000; ++step) {
            const TInstruction ins = Execute(pc);
            const std::uint16_t here = pc;
            pc = static_cast<std::uint16_t>(pc + ins.Size);
            Cycles += ins.Cycles;
            if (ins.StoreAddress == WsyncAddress) {
                ++wsyncs;
                WsyncCycles.push_back(Cycles);
            } else if (ins.StoreAddress) {
                Writes.push_back({*ins.StoreAddress, ins.StoreValue, wsyncs, Cycles});
            }
            if (ins.Opcode == 0x40) return TStop::Rti;
            if (ins.Opcode == 0x4C) {
                if (ins.Target == VblankExitAddress) return TStop::VblankExit;
                if (ins.Target == here) {
                    IdleAddress = here;
                    return TStop::Idle;
                }
                pc = ins.Target;
            }
        }
        throw std::runtime_error("the code does not stop");
    }

    // The program as the loader leaves it, started, up to the first picture of a frame: the
    // start-up code runs until it idles, the operating system's vertical blank copies the shadow
    // registers and calls the deferred routine when interrupts are on.
    void StartAndRunVerticalBlank(const TXexSegments& segments)
    {
        Load(segments);
        if (Run(Word(XexRunAddressVector)) != TStop::Idle)
            throw std::runtime_error("the start-up code does not idle");
        for (int i = 0; i < 9; ++i) Memory[0xD012 + i] = Memory[0x02C0 + i];
        Memory[0xD01B] = Memory[0x026F];
        Memory[0xD409] = Memory[0x02F4];
        Memory[0xD402] = Memory[0x0230];
        Memory[0xD403] = Memory[0x0231];
        if ((Memory[0xD40E] & 0x80) != 0 && Run(Word(0x0224)) != TStop::VblankExit)
            throw std::runtime_error("the deferred vertical-blank routine does not end at the exit");
    }

    // Start addresses of the routines in a block of code: the first byte, and every byte that
    // follows an RTI or a jump to the vertical-blank exit.
    std::vector<std::uint16_t> RoutineStarts(std::uint16_t start, std::size_t size) const
    {
        std::vector<std::uint16_t> starts = {start};
        std::size_t offset = 0;
        while (offset < size) {
            const std::uint16_t at = static_cast<std::uint16_t>(start + offset);
            const int n = InstructionSize(Memory[at]);
            if (n == 0) throw std::runtime_error("unexpected opcode in the DLI code");
            const bool ends = Memory[at] == 0x40 ||
                              (Memory[at] == 0x4C && Word(static_cast<std::uint16_t>(at + 1)) == VblankExitAddress);
            offset += static_cast<std::size_t>(n);
            if (ends && offset < size) starts.push_back(static_cast<std::uint16_t>(start + offset));
        }
        return starts;
    }
};

} // namespace orvik::test
