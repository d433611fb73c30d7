/*
 * Compares a language's texts with the built-in defaults in two passes: one over the defaults
 * finds keys left without a text, one over the texts finds unknown keys and texts unfit for their
 * default. A catalogue built in memory from the same defaults gives the verdict. Problems are
 * collected, not thrown, so one run reports them all.
 */
#include "shell/textdefaults/LanguageTexts.h"

#include "shell/AppTextCatalog.h"

#include "platform/Json.h"

namespace orvik {

std::vector<std::string> CheckLanguageTexts(const TTextDefaults& defaults, const TTextDefaults& texts)
{
    auto quoted = [](const std::string& text) { return JsonQuote(text, false); };
    // The catalogue itself judges each text, as it does when the language is loaded and shown.
    TAppTextCatalogSources sources;
    sources.EmbeddedDefaults = TextDefaultsFileText(defaults);
    const TAppTextCatalog catalogue({}, sources);

    std::vector<std::string> problems;
    for (const auto& [key, text] : defaults)
        if (!texts.contains(key)) problems.push_back(quoted(key) + " has no text (default " + quoted(text) + ")");
    for (const auto& [key, text] : texts) {
        auto it = defaults.find(key);
        if (it == defaults.end()) {
            problems.push_back(quoted(key) + " is no key of the defaults (text " + quoted(text) + ")");
            continue;
        }
        std::string error;
        // The argument check runs only on a text the catalogue accepted, so it cannot overwrite
        // the catalogue's own reason.
        if (catalogue.ValidateOverride(key, text, error) && !ReplacementFitsFormat(text, it->second))
            error = "it reads arguments that the default does not give";
        if (!error.empty())
            problems.push_back(quoted(key) + ": " + error + " (default " + quoted(it->second) + ", text " +
                               quoted(text) + ")");
    }
    return problems;
}

} // namespace orvik
