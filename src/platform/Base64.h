#pragma once
// Standard Base64 (A-Z a-z 0-9 + /, "=" padding), no line breaks.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

std::string Base64Encode(std::span<const std::uint8_t> bytes);

// Strict: refuses characters outside the alphabet (white space included), a length that is not a
// multiple of four, misplaced or excess padding and non-zero bits under the padding (EConvertError).
std::vector<std::uint8_t> Base64Decode(std::string_view text);

} // namespace orvik
