#pragma once
// Whether a shown window lets a person read all of its texts: its title, every label, button, check
// box, radio button, combo box, group box title, tab, list entry and status-bar text is measured with
// the control's own font and style against the room the style gives it, and against what its
// parents and the window edge leave visible.
#include <QWidget>

#include <string>
#include <vector>

namespace orvik::gallery {

// One line per text shown cut off: which control, the text, what it needs and what it has. A list
// entry that elides on purpose, with the whole text in its tooltip, is not cut off; the main
// status line may shorten too, but never leaves out a part it keeps while those fit its bar, nor
// the picture's size and the tool while they fit beside them; a work window's status line may end
// in an ellipsis after its first part. The window's title is measured in its retro title strip.
std::vector<std::string> CutOffTexts(const QWidget& AWindow);

} // namespace orvik::gallery
