#pragma once
// The toolkit's side of the application font: which font families exist, the system's fixed-pitch
// font, the application-wide default font, and putting a font name on a window and its children.
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace orvik {

// Each installed family once, by its plain name.
std::vector<std::string> QtScreenFontNames();
std::string QtFixedFontName();
std::string QtApplicationFontName();
// Only the family changes; size and style stay.
void SetQtApplicationFontName(const std::string& name);

// The widget and every widget below it get the font name, except those whose font already has it
// (compared without regard to case). Nothing for no widget.
void ApplyFontNameToWidget(QWidget* widget, std::string_view name);
// ApplyFontNameToWidget for every top-level window.
void ApplyFontNameToAllWindows(std::string_view name);

} // namespace orvik
