#pragma once
// The texts of one row of the GTIA registers dialog.
#include "model/AtariColorRegisters.h"

#include <cstdint>
#include <string>

namespace orvik {

struct TGtiaRegisterRow {
    // "COLPM0".
    std::string Name;
    // "$D012".
    std::string Address;
    // "$0F".
    std::string Hex;
    // "15".
    std::string Dec;
};

TGtiaRegisterRow GtiaRegisterRow(TAtariColorRegister ARegister, std::uint8_t AValue);

} // namespace orvik
