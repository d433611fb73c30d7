/*
 * Turns one colour register and its byte into display strings: value 200 becomes "$C8" and "200".
 */
#include "dli_pmg/GtiaRegisterRows.h"

#include "platform/Format.h"

namespace orvik {

TGtiaRegisterRow GtiaRegisterRow(TAtariColorRegister ARegister, std::uint8_t AValue)
{
    return {ColorRegisterName(ARegister), Format("$%.4X", {ColorRegisterAddress(ARegister)}),
            Format("$%.2X", {static_cast<int>(AValue)}), Format("%d", {static_cast<int>(AValue)})};
}

} // namespace orvik
