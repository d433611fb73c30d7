#pragma once
// Letter case in file names, extensions and masks follows the locale-free ASCII rules.
#include "platform/AsciiCase.h"

#include <string>
#include <string_view>

namespace orvik {

inline std::string LowerFileNameText(std::string_view AText) { return LowerAsciiText(AText); }

inline bool SameFileNameText(std::string_view A, std::string_view B) { return SameAsciiText(A, B); }

inline bool EndsWithFileNameText(std::string_view AText, std::string_view ASuffix)
{
    return AText.size() >= ASuffix.size() && SameAsciiText(AText.substr(AText.size() - ASuffix.size()), ASuffix);
}

inline int CompareFileNameText(std::string_view A, std::string_view B) { return CompareAsciiText(A, B); }

} // namespace orvik
