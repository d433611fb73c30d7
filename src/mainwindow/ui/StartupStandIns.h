#pragma once
// Stand-ins for the language packs and the splash window, which do not exist yet: the program
// runs in Polish, the built-in texts, and shows no splash. Start-up calls them at their places so
// the real services replace these bodies and nothing else.
#include <filesystem>
#include <string>

namespace orvik {

// Would read the language list and the chosen language; there is only Polish.
inline void InitAppLanguages(const std::filesystem::path& /*settingsFile*/) {}

// Would ask for a language when none is chosen yet; false would end the program at once.
inline bool ChooseAppLanguageAtStart() { return true; }

// Would load the chosen language's texts into the catalogue; Polish is the built-in defaults.
inline bool LoadCurrentLanguageTexts(std::string& /*error*/) { return true; }

inline void FreeAppLanguages() {}

// The id of the language the program runs in.
inline std::string CurrentAppLanguageId() { return "pl"; }

// Would show the splash window for 900 ms.
inline void ShowSplashScreen() {}

} // namespace orvik
