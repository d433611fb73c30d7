#pragma once
#include <cstdint>

namespace orvik {

// What the stamp tool stamps; the settings store it as its ordinal.
enum class TStampSourceKind : std::uint8_t { sskCharacter, sskTile };

} // namespace orvik
