#pragma once
// Font family names as a person knows them. Where several foundries provide a family, the
// platform lists it once per foundry with the foundry in brackets ("C059 [urw]", "C059 [UKWN]");
// a font asked for by its plain name finds one of them, so lists show each family once, plain.
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// "Nimbus Sans [URW ]" -> "Nimbus Sans"; a name without a foundry stays as it is.
std::string PlainFontFamilyName(std::string_view AFamily);

// Each plain name once, in the order first met; names that differ only in ASCII letter case are
// the same family.
std::vector<std::string> PlainFontFamilyNames(const std::vector<std::string>& AFamilies);

} // namespace orvik
