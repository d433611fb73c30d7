#pragma once
// The 6502 instructions the XEX viewer's generated code is made of (exactly those the XEX source
// renderer can write back as text), with a cache of what A, X and Y are known to hold so that a
// store can reuse a register instead of loading it again.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace orvik {

enum class TXexRegister : std::uint8_t { xrA, xrX, xrY };

class TXexCodeEmitter {
public:
    explicit TXexCodeEmitter(std::vector<std::uint8_t>& AOut) : FOut(AOut) {}

    std::size_t Size() const { return FOut.size(); }
    // The 6502's cycles of the instructions emitted so far (none of them branches or crosses a page).
    int Cycles() const { return FCycles; }
    void Forget() { FKnown.fill(std::nullopt); }

    void Sei() { Emit({0x78}, 2); }
    void Cli() { Emit({0x58}, 2); }
    void Rti() { Emit({0x40}, 6); }
    void Jump(std::uint16_t AAddress) { Emit({0x4C, Low(AAddress), High(AAddress)}, 3); }

    void LoadImmediate(TXexRegister ARegister, std::uint8_t AValue)
    {
        static constexpr std::uint8_t Opcodes[] = {0xA9, 0xA2, 0xA0};
        Emit({Opcodes[Index(ARegister)], AValue}, 2);
        FKnown[Index(ARegister)] = AValue;
    }
    void LoadZeroPage(TXexRegister ARegister, std::uint8_t AAddress)
    {
        static constexpr std::uint8_t Opcodes[] = {0xA5, 0xA6, 0xA4};
        Emit({Opcodes[Index(ARegister)], AAddress}, 3);
        FKnown[Index(ARegister)] = std::nullopt;
    }
    void StoreZeroPage(TXexRegister ARegister, std::uint8_t AAddress)
    {
        static constexpr std::uint8_t Opcodes[] = {0x85, 0x86, 0x84};
        Emit({Opcodes[Index(ARegister)], AAddress}, 3);
    }
    // Only for $0100 and above: the source text of a lower address assembles to the zero-page form.
    void StoreAbsolute(TXexRegister ARegister, std::uint16_t AAddress)
    {
        static constexpr std::uint8_t Opcodes[] = {0x8D, 0x8E, 0x8C};
        Emit({Opcodes[Index(ARegister)], Low(AAddress), High(AAddress)}, 4);
    }

    // A register among the first ARegisterCount (A, then X, then Y) known to hold the value.
    std::optional<TXexRegister> Holding(std::uint8_t AValue, int ARegisterCount) const
    {
        for (int i = 0; i < ARegisterCount && i < 3; ++i)
            if (FKnown[static_cast<std::size_t>(i)] == AValue) return static_cast<TXexRegister>(i);
        return std::nullopt;
    }
    bool KnowsValue(std::uint8_t AValue) const { return Holding(AValue, 3).has_value(); }

    // Stores through a register that already holds the value, else loads A first. With
    // AAnyRegister false only A is considered.
    void Store(std::uint16_t AAddress, std::uint8_t AValue, bool AAnyRegister)
    {
        const std::optional<TXexRegister> held = Holding(AValue, AAnyRegister ? 3 : 1);
        if (held) return StoreAbsolute(*held, AAddress);
        LoadImmediate(TXexRegister::xrA, AValue);
        StoreAbsolute(TXexRegister::xrA, AAddress);
    }

private:
    static std::size_t Index(TXexRegister ARegister) { return static_cast<std::size_t>(ARegister); }
    static std::uint8_t Low(std::uint16_t AValue) { return static_cast<std::uint8_t>(AValue & 0xFF); }
    static std::uint8_t High(std::uint16_t AValue) { return static_cast<std::uint8_t>(AValue >> 8); }
    void Emit(std::initializer_list<std::uint8_t> ABytes, int ACycles)
    {
        FOut.insert(FOut.end(), ABytes);
        FCycles += ACycles;
    }

    std::vector<std::uint8_t>& FOut;
    int FCycles = 0;
    std::array<std::optional<std::uint8_t>, 3> FKnown{};
};

} // namespace orvik
