/*
 * Keeps the application font's name in one process-wide state under a mutex and passes changes to
 * the toolkit through callbacks. LoadAppFontSetting takes a name from the INI file and hands it to
 * SetAppFontName, which resolves it against the installed fonts, stores the result and renames the
 * toolkit's font if needed. The port has to be set before that: with an empty one there are no
 * fonts to match and nothing is renamed.
 */
#include "shell/AppFont.h"

#include "platform/FontFamilies.h"
#include "platform/IniFile.h"
#include "platform/SettingsStore.h"
#include "platform/TextFiles.h"
#include "shell/ShellText.h"

#include <mutex>
#include <system_error>

namespace orvik::app_font_cpp {
namespace {

struct TAppFontState {
    std::mutex Lock;
    TAppFontPort Port;
    std::string Name{InitialAppFontName};
};

TAppFontState& State()
{
    static TAppFontState state;
    return state;
}

bool IsInstalled(std::string_view name, const std::vector<std::string>& fonts)
{
    const std::string_view trimmed = TrimBlanks(name);
    // A blank name never counts as installed, even if the font list holds an empty entry.
    if (trimmed.empty())
        return false;
    for (const std::string& font : fonts)
        if (SameText(trimmed, font))
            return true;
    return false;
}

} // namespace
} // namespace orvik::app_font_cpp

namespace orvik {

void SetAppFontPort(TAppFontPort port)
{
    auto& state = app_font_cpp::State();
    std::lock_guard lock(state.Lock);
    state.Port = std::move(port);
}

std::string ResolveAppFontName(std::string_view name, const TAppFontPort& port)
{
    using app_font_cpp::IsInstalled;
    const std::vector<std::string> fonts = port.ScreenFontNames ? port.ScreenFontNames() : std::vector<std::string>{};
    if (IsInstalled(name, fonts))
        return std::string(TrimBlanks(name));
    // A name kept from a list that showed foundries ("C059 [urw]") is the family by its plain name.
    if (const std::string plain = PlainFontFamilyName(TrimBlanks(name)); IsInstalled(plain, fonts))
        return plain;
    if (IsInstalled(InitialAppFontName, fonts))
        return std::string(InitialAppFontName);
    const std::string defaultName = port.DefaultFontName ? port.DefaultFontName() : std::string();
    if (IsInstalled(defaultName, fonts))
        return defaultName;
    // When nothing matched, a default of "Mono" with the list "Arial", "Courier" gives "Arial";
    // with an empty list it gives "Mono".
    return fonts.empty() ? defaultName : fonts.front();
}

std::string AppFontName()
{
    auto& state = app_font_cpp::State();
    std::lock_guard lock(state.Lock);
    return state.Name;
}

void SetAppFontName(std::string_view name)
{
    auto& state = app_font_cpp::State();
    TAppFontPort port;
    {
        std::lock_guard lock(state.Lock);
        port = state.Port;
    }
    // The port is called outside the lock: it may ask for the current name itself.
    std::string resolved = ResolveAppFontName(name, port);
    {
        std::lock_guard lock(state.Lock);
        // Checked under the same lock as the store, so the name kept is the current one and not
        // one read before the callbacks ran.
        if (resolved.empty())
            resolved = state.Name;
        state.Name = resolved;
    }
    if (port.SetApplicationFontName) {
        const std::string current = port.ApplicationFontName ? port.ApplicationFontName() : std::string();
        if (!SameText(current, resolved))
            port.SetApplicationFontName(resolved);
    }
}

void LoadAppFontSetting(const std::filesystem::path& iniFile)
{
    // Without the key the current name still goes through SetAppFontName, so it is matched to the
    // fonts and passed to the toolkit.
    std::string name = AppFontName();
    // The key inside that section, as an INI reader finds it: the first one, name trimmed.
    for (const TIniKeyValue& kv : LoadSettingsIni(iniFile).ReadSection("Settings"))
        if (SameText(TrimBlanks(kv.Key), "app_font")) {
            name = std::string(TrimBlanks(kv.Value));
            break;
        }
    SetAppFontName(name);
}

} // namespace orvik
