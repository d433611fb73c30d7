/*
 * Strips a trailing bracketed foundry from family names, then drops repeats by comparing the
 * stripped names.
 */
#include "platform/FontFamilies.h"

#include "platform/AsciiCase.h"

#include <algorithm>

namespace orvik {

std::string PlainFontFamilyName(std::string_view AFamily)
{
    std::string_view name = AFamily;
    if (!name.empty() && name.back() == ']') {
        // The last " [" counts, so "A [B] [C]" becomes "A [B]".
        const std::size_t open = name.rfind(" [");
        if (open != std::string_view::npos) {
            std::string_view plain = name.substr(0, open);
            while (!plain.empty() && plain.back() == ' ') plain.remove_suffix(1);
            // A name that is nothing but a bracket, " [x]", stays whole rather than becoming
            // empty.
            if (!plain.empty()) name = plain;
        }
    }
    return std::string(name);
}

std::vector<std::string> PlainFontFamilyNames(const std::vector<std::string>& AFamilies)
{
    std::vector<std::string> names;
    for (const std::string& family : AFamilies) {
        std::string plain = PlainFontFamilyName(family);
        // The spelling met first is kept.
        if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return SameAsciiText(n, plain); }))
            names.push_back(std::move(plain));
    }
    return names;
}

} // namespace orvik
