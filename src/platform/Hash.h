#pragma once
// FNV-1a 32-bit hashes (message keys, glyph hashes) and UTF-8/UTF-16 conversion for the
// rules that are defined over 16-bit characters.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orvik {

inline constexpr std::uint32_t Fnv1a32OffsetBasis = 0x811C9DC5u;
inline constexpr std::uint32_t Fnv1a32Prime = 0x01000193u;

// Over bytes.
std::uint32_t Fnv1a32(std::span<const std::uint8_t> data, std::uint32_t hash = Fnv1a32OffsetBasis);
std::uint32_t Fnv1a32(std::string_view bytes, std::uint32_t hash = Fnv1a32OffsetBasis);

// Over whole 16-bit units: each unit is folded in as one value (not byte by byte).
std::uint32_t Fnv1a32Utf16Units(std::u16string_view units, std::uint32_t hash = Fnv1a32OffsetBasis);

// Invalid UTF-8 sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// The code point in one to four bytes; values are not checked.
void AppendUtf8(std::string& out, char32_t c);

} // namespace orvik
