#pragma once
// The program's visual styles, built in: "system" (the platform's own look, the default) and
// "Atari ST GEM" (a palette and style sheet of ours; the retro look is on while it is active).
#include <QColor>
#include <QPalette>

#include <string>
#include <string_view>
#include <vector>

namespace orvik {

std::vector<std::string> AppStyleNames();
// Activates the style of that name (letter case ignored) for the whole application; a blank or
// unknown name activates the system style. Returns the name of the style now active.
std::string SetActiveAppStyle(std::string_view name);
std::string ActiveAppStyleName();

// Styles can be shown only while a widget application runs.
bool VisualStylesEnabled();
bool IsRetroStyleActive();

// The active style's colour for a role; painters all over the program take their colours here.
QColor ThemedColor(QPalette::ColorRole role);
// The active style's list background.
QColor ListBackgroundColor();

} // namespace orvik
