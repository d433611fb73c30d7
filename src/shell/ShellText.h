#pragma once
// Small text rules shared by the shell's file readers: ASCII case-insensitive comparison of names.
#include "platform/AsciiCase.h"

#include <cctype>
#include <string>
#include <string_view>

namespace orvik {

inline bool SameText(std::string_view a, std::string_view b) { return SameAsciiText(a, b); }

inline bool StartsWithText(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

inline bool EndsWithText(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && SameText(text.substr(text.size() - suffix.size()), suffix);
}

} // namespace orvik
