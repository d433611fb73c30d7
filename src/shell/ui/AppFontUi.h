#pragma once
// The application font on Qt windows: the font service's port filled by the toolkit, and the font
// put on a window built in code and everything it holds.
class QWidget;

namespace orvik {

// Makes SetAppFontName see Qt's font families and rename Qt's application font.
void InstallQtAppFontPort();
void ApplyAppFontToForm(QWidget* form);
void ApplyAppFontToAllForms();

} // namespace orvik
