#pragma once
// Letter case in file names, extensions and masks: only A-Z and a-z are folded, whatever locale
// the process runs in. The C library's tolower follows the locale, and under a Turkish one it
// leaves 'I' alone, so "PICTURE.PNG" would stop matching "*.png".
#include <algorithm>
#include <string>
#include <string_view>

namespace orvik {

inline char LowerFileNameChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline char UpperFileNameChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string LowerFileNameText(std::string_view AText)
{
    std::string result(AText);
    std::transform(result.begin(), result.end(), result.begin(), LowerFileNameChar);
    return result;
}

inline bool SameFileNameText(std::string_view A, std::string_view B)
{
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char a, char b) {
               return LowerFileNameChar(a) == LowerFileNameChar(b);
           });
}

inline bool EndsWithFileNameText(std::string_view AText, std::string_view ASuffix)
{
    return AText.size() >= ASuffix.size() && SameFileNameText(AText.substr(AText.size() - ASuffix.size()), ASuffix);
}

// Ordinal order with a-z folded to A-Z: -1, 0 or 1.
inline int CompareFileNameText(std::string_view A, std::string_view B)
{
    const std::size_t length = std::min(A.size(), B.size());
    for (std::size_t i = 0; i < length; ++i) {
        const auto a = static_cast<unsigned char>(UpperFileNameChar(A[i]));
        const auto b = static_cast<unsigned char>(UpperFileNameChar(B[i]));
        if (a != b)
            return a < b ? -1 : 1;
    }
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

} // namespace orvik
