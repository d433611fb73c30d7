#pragma once
// The nine GTIA colour registers and the four drawing colour slots.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace orvik {

enum class TAtariColorRegister : std::uint8_t {
    acrCOLPM0, acrCOLPM1, acrCOLPM2, acrCOLPM3,
    acrCOLPF0, acrCOLPF1, acrCOLPF2, acrCOLPF3,
    acrCOLBK
};

inline constexpr std::size_t AtariColorRegisterCount = 9;

// One Atari colour code (hue in the high nibble, luminance in the low) per register.
struct TAtariColorRegisters {
    std::array<std::uint8_t, AtariColorRegisterCount> Values{};

    std::uint8_t& operator[](TAtariColorRegister r) { return Values[static_cast<std::size_t>(r)]; }
    std::uint8_t operator[](TAtariColorRegister r) const { return Values[static_cast<std::size_t>(r)]; }
    std::uint8_t& operator[](std::size_t i) { return Values[i]; }
    std::uint8_t operator[](std::size_t i) const { return Values[i]; }
    bool operator==(const TAtariColorRegisters&) const = default;
};

// Slot 0 COLBK, slot 1 COLPF0, slot 2 COLPF1, slot 3 COLPF2.
using TFourColorSlots = std::array<std::uint8_t, 4>;

std::string ColorRegisterName(TAtariColorRegister reg);
int ColorRegisterAddress(TAtariColorRegister reg);
TAtariColorRegisters DefaultColorRegisters();
TFourColorSlots GetFourColorSlots(const TAtariColorRegisters& registers);
void SetFourColorSlots(TAtariColorRegisters& registers, const TFourColorSlots& slots);

} // namespace orvik
