/*
 * Converts the status line's item set to its stored mask and back, dropping unknown bits on
 * reading.
 */
#include "mainwindow/StatusInfoItems.h"

namespace orvik {

std::int32_t StatusItemsToMask(TStatusInfoItems AItems)
{
    return static_cast<std::int32_t>(AItems.Bits());
}

TStatusInfoItems StatusItemsFromMask(std::int32_t AMask)
{
    return TStatusInfoItems::FromBits(static_cast<std::uint16_t>(AMask & AllStatusInfoBits));
}

} // namespace orvik
