#pragma once
// The application font: the one font name that every window built in code uses. Only the name ever
// changes. What fonts exist and the toolkit's own default font come through a port that the
// user-interface layer fills in.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

inline constexpr std::string_view InitialAppFontName = "Consolas";

// Each callback is optional; a missing one knows no fonts, no default font and changes nothing.
struct TAppFontPort {
    std::function<std::vector<std::string>()> ScreenFontNames;
    // The fallback font: the system's fixed-pitch font.
    std::function<std::string()> DefaultFontName;
    // The name of the toolkit's application-wide default font, and renaming it.
    std::function<std::string()> ApplicationFontName;
    std::function<void(const std::string&)> SetApplicationFontName;
};

// The port the process-wide font service uses; an empty port by default.
void SetAppFontPort(TAppFontPort port);

// The trimmed name when installed, else "Consolas", else the default font, else the first screen
// font; when the screen lists no fonts the default font's name stays. Installed means equal to a
// screen font name without regard to case.
std::string ResolveAppFontName(std::string_view name, const TAppFontPort& port);

std::string AppFontName();
// Resolves and stores the name, and renames the application default font when its name differs
// (without regard to case). A result that comes out empty keeps the current name.
void SetAppFontName(std::string_view name);
// app_font of section [Settings] when the file exists, else the current name, through SetAppFontName.
// Read errors of an existing file are raised.
void LoadAppFontSetting(const std::filesystem::path& iniFile);

} // namespace orvik
