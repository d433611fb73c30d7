/*
 * Turns a register's enum position into its name and address, and copies four of the registers to
 * and from slot order; getter and setter must list them alike, or a round trip would move colours.
 */
#include "model/AtariColorRegisters.h"

namespace orvik {

std::string ColorRegisterName(TAtariColorRegister reg)
{
    static const char* const names[] = {"COLPM0", "COLPM1", "COLPM2", "COLPM3",
                                        "COLPF0", "COLPF1", "COLPF2", "COLPF3"};
    auto i = static_cast<std::size_t>(reg);
    // Position 8 and anything beyond it reads as COLBK.
    return i <= 7 ? names[i] : "COLBK";
}

// The enum follows the address order, so COLPF0 (4) gives 0xD016 and COLBK (8) gives 0xD01A.
int ColorRegisterAddress(TAtariColorRegister reg) { return 0xD012 + static_cast<int>(reg); }

TAtariColorRegisters DefaultColorRegisters()
{
    TAtariColorRegisters r;
    r[TAtariColorRegister::acrCOLPF0] = 0x28;
    r[TAtariColorRegister::acrCOLPF1] = 0xCA;
    r[TAtariColorRegister::acrCOLPF2] = 0x94;
    r[TAtariColorRegister::acrCOLPF3] = 0x48;
    return r;
}

TFourColorSlots GetFourColorSlots(const TAtariColorRegisters& r)
{
    return {r[TAtariColorRegister::acrCOLBK], r[TAtariColorRegister::acrCOLPF0],
            r[TAtariColorRegister::acrCOLPF1], r[TAtariColorRegister::acrCOLPF2]};
}

void SetFourColorSlots(TAtariColorRegisters& r, const TFourColorSlots& slots)
{
    r[TAtariColorRegister::acrCOLBK] = slots[0];
    r[TAtariColorRegister::acrCOLPF0] = slots[1];
    r[TAtariColorRegister::acrCOLPF1] = slots[2];
    r[TAtariColorRegister::acrCOLPF2] = slots[3];
}

} // namespace orvik
