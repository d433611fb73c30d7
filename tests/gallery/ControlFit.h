#pragma once
// Whether a shown window's controls look like one window: each box of a page of tabs stands
// within the page's margins, and each control that shows text to read or type uses the window's
// font, not a smaller or another one (labels may stand out as titles); and whether its fields take
// whatever is typed or pasted into them.
#include <QWidget>

#include <string>
#include <vector>

namespace orvik::gallery {

// One line per control of a page of tabs, placed by the window, that reaches the page's right
// border: each keeps a few pixels before it, as much as the page keeps at its left when less.
std::vector<std::string> ControlsPastTheirPage(const QWidget& AWindow);

// One line per box, edit, spin box or button whose text is in a size or face other than its
// window's; bold or italic for emphasis is the same font.
std::vector<std::string> ControlsInAnotherFont(const QWidget& AWindow);

// One line per single-line field, shown or not, an editable combo's included, that would cut a
// long paste or text to its length limit without a word. A spin box's own edit is left out: its
// number check refuses a paste that does not fit whole.
std::vector<std::string> FieldsThatCutText(const QWidget& AWindow);

} // namespace orvik::gallery
