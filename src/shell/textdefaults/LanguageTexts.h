#pragma once
// A language's texts (resources/texts/<id>.json, in the format of the catalogue's text files)
// against the built-in defaults: the language pack gives the catalogue these texts, and a text the
// catalogue passes over, or one that is missing, shows the Polish default instead.
#include "shell/textdefaults/TextDefaultSources.h"

#include <string>
#include <vector>

namespace orvik {

// What keeps the texts from standing for the defaults, one line each naming the key: a key with a
// default and no text, a text whose key has no default, and a text that the catalogue would pass
// over (format placeholders lost, added or reordered, or a file filter's bars changed).
std::vector<std::string> CheckLanguageTexts(const TTextDefaults& defaults, const TTextDefaults& texts);

} // namespace orvik
