#pragma once
// The items the status line can show; the user picks them in the status bar's menu and they are
// kept in the settings as a bit mask (bit i = item i).
#include "platform/EnumSet.h"

#include <cstdint>

namespace orvik {

// Order fixed: the ordinal is the bit in the stored mask and the menu item's tag.
enum class TStatusInfoItem : std::uint8_t {
    siiSize, siiTool, siiScope, siiCursor, siiUndo, siiPalette, siiCharacterSigns, siiCharacterStamp,
    siiCharacterCell, siiCharacterSet, siiCharacterBytes
};
inline constexpr int StatusInfoItemCount = 11;
inline constexpr std::int32_t AllStatusInfoBits = (1 << StatusInfoItemCount) - 1; // 2047

using TStatusInfoItems = TEnumSet<TStatusInfoItem, std::uint16_t, StatusInfoItemCount>;

// Only bits 0..10 count, in either direction.
std::int32_t StatusItemsToMask(TStatusInfoItems AItems);
TStatusInfoItems StatusItemsFromMask(std::int32_t AMask);

} // namespace orvik
