#pragma once
// The modifier keys and mouse buttons held when an input event arrived.
#include "platform/EnumSet.h"

#include <cstdint>

namespace orvik {

enum class TShiftStateItem : std::uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TEnumSet<TShiftStateItem, std::uint8_t>;

} // namespace orvik
