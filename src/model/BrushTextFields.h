#pragma once
// Field helpers shared by the brush, pattern-state and brush-library text forms.
#include <charconv>
#include <cstdint>
#include <string_view>
#include <vector>

namespace orvik::brush_text {

// Plain decimal with an optional leading "-"; no spaces, no other prefixes.
inline bool TryParseInt(std::string_view text, std::int32_t& value)
{
    if (text.empty() || text.front() == '+') return false;
    std::int32_t result = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    value = result;
    return true;
}

// Every separator splits, so "a||" gives three parts.
inline std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        std::size_t pos = text.find(separator);
        parts.push_back(text.substr(0, pos));
        if (pos == std::string_view::npos) return parts;
        text.remove_prefix(pos + 1);
    }
}

} // namespace orvik::brush_text
