#pragma once
// A 6502 that knows only the instructions the XEX viewer's generated code uses, on a flat 64 KB
// memory, so the tests can run the start-up code and the interrupt handlers and see what they write.
#include "exchange/XexContainer.h"

#include <array>
#include <cstdint>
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

    std::array<std::uint8_t, 0x10000> Memory{};
    std::uint8_t A = 0, X = 0, Y = 0;
    // Of the last run, WSYNC stores left out.
    std::vector<TWrite> Writes;
    // Of the last run: the cycles of all its instructions, the last one included, and the cycles
    // at the end of each WSYNC store.
    int Cycles = 0;
    std::vector<int> WsyncCycles;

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

    // Runs until RTI, the jump to the operating system's vertical-blank exit, or a jump to itself.
    TStop Run(std::uint16_t start)
    {
        Writes.clear();
        WsyncCycles.clear();
        Cycles = 0;
        int wsyncs = 0;
        std::uint16_t pc = start;
        for (int step = 0; step < 100000; ++step) {
            const std::uint8_t op = Memory[pc];
            const std::uint8_t b = Memory[static_cast<std::uint16_t>(pc + 1)];
            const std::uint16_t w = Word(static_cast<std::uint16_t>(pc + 1));
            const std::uint16_t here = pc;
            pc = static_cast<std::uint16_t>(pc + (InstructionSize(op) == 0 ? 1 : InstructionSize(op)));
            Cycles += InstructionCycles(op);
            auto store = [&](std::uint16_t address, std::uint8_t value) {
                if (address == 0xD40A) {
                    ++wsyncs;
                    WsyncCycles.push_back(Cycles);
                    return;
                }
                Memory[address] = value;
                Writes.push_back({address, value, wsyncs, Cycles});
            };
            switch (op) {
            case 0x40: return TStop::Rti;
            case 0x58:
            case 0x78: break;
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
            case 0x4C:
                if (w == 0xE462) return TStop::VblankExit;
                if (w == here) return TStop::Idle;
                pc = w;
                break;
            default:
                throw std::runtime_error("unexpected opcode " + std::to_string(op) + " at " + std::to_string(here));
            }
        }
        throw std::runtime_error("the code does not stop");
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
            const bool ends =
                Memory[at] == 0x40 || (Memory[at] == 0x4C && Word(static_cast<std::uint16_t>(at + 1)) == 0xE462);
            offset += static_cast<std::size_t>(n);
            if (ends && offset < size) starts.push_back(static_cast<std::uint16_t>(start + offset));
        }
        return starts;
    }
};

} // namespace orvik::test
