#pragma once
// The main window's own controls are built with their texts under "ui.<scope>.<name>" keys but are
// not owned components of the window, so the localiser does not reach them.
class QWidget;

namespace orvik {

// Gives every named control of the window the catalogue's text of its caption, hint and list
// items again (after a change of language) and repaints the window, whose group captions are
// painted from the catalogue.
void RetextMainWindowControls(QWidget* AForm);

} // namespace orvik
