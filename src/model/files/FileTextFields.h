#pragma once
// Small text helpers of the document file readers: ASCII case-insensitive compare,
// integers in the program's notation and the rule for file names read from files.
#include "platform/AsciiCase.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvik::file_text {

// Case-insensitive for A-Z only, whatever the locale.
inline bool SameTextAscii(std::string_view a, std::string_view b) { return SameAsciiText(a, b); }

// Decimal with an optional sign, or hexadecimal after "$" or "0x" (sign before the prefix);
// no blanks. False on overflow of 64 bits.
bool TryParseInteger(std::string_view text, std::int64_t& value);
// The same, limited to signed 32 bits.
bool TryParseInt32(std::string_view text, std::int32_t& value);

// Splits at any of the separators; empty pieces are dropped.
std::vector<std::string_view> SplitAny(std::string_view text, std::string_view separators);

// A name that names a file in the folder at hand: not empty, no folder part or root under either
// separator, not "." or "..", no NUL.
bool IsBareFileName(std::string_view name);
// The file that a name read from a file names in that file's folder: folder / name. Empty when the
// name is not bare, or is a symbolic link that (through any number of links) leads out of the
// folder or to nothing. A name that is not there at all is left for the reader to miss.
std::filesystem::path FileInFolder(const std::filesystem::path& folder, std::string_view name);

} // namespace orvik::file_text
