#pragma once
// The program's visual styles, built in: "system" (the platform's own look, the default) and
// "Atari ST GEM" (a palette and style sheet of ours; the retro look is on while it is active).
#include <QColor>
#include <QPalette>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

std::vector<std::string> AppStyleNames();
// Activates the style of that name (letter case ignored) for the whole application; a blank or
// unknown name activates the system style. Returns the name of the style now active.
std::string SetActiveAppStyle(std::string_view name);
std::string ActiveAppStyleName();

// Whether a style of that name exists (letter case ignored).
bool IsStyleRegistered(std::string_view name);
// Style files (".vsf") cannot be read here: every file is refused (false, an empty name) and no
// style is added, so the caller keeps what it had.
bool LoadStyleFile(const std::filesystem::path& file, std::string& styleName);
// Offers every "*.vsf" file of the folder (letter case ignored) to LoadStyleFile; failures are
// passed over. Nothing for a blank folder.
void LoadStyleFiles(const std::filesystem::path& folder);
// LoadStyleFiles on the "styles" folder of the resource search, when there is one.
void LoadStyleFolder();
// Activates the named style (a blank name: the system style), after loading the file when the name
// is not known; a style that cannot be activated gives the system style and an empty file. Name
// and file are changed to what is now in force.
void ApplyAppStyle(std::string& name, std::string& file);

// Styles can be shown only while a widget application runs.
bool VisualStylesEnabled();
bool IsRetroStyleActive();

// The active style's colour for a role; painters all over the program take their colours here.
QColor ThemedColor(QPalette::ColorRole role);
// The active style's list background.
QColor ListBackgroundColor();

} // namespace orvik
