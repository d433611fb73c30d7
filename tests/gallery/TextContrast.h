#pragma once
// Whether every text a window shows can be read: each text is measured where it is drawn, in a
// picture of the window (open drop-down lists in a picture of their own), as the contrast between
// its glyphs and the background around them.
#include <QColor>
#include <QImage>
#include <QRect>

#include <string>

class QWidget;

namespace orvik::gallery {

// The smallest contrast a text may have against its background.
inline constexpr double MinimumTextContrast = 4.5;

// The smallest contrast an icon, a scroll-bar or tree arrow or a check box's box may have against
// the panel behind it, and a check mark against its box.
inline constexpr double MinimumIconContrast = 3.0;

// The contrast of two colours, 1 (alike) to 21 (black and white), by relative luminance.
double ContrastRatio(QColor a, QColor b);

struct TTextColours {
    QColor Text;
    QColor Background;
    double Contrast = 1.0;
};
// The colours of a text in its area of the picture: the background is the colour most of the
// area has; the text is the colour, among those drawn on a few pixels at least, that differs most
// from it (the glyphs' solid core, past the smoothed edges).
TTextColours MeasureTextColours(const QImage& picture, const QRect& area);

// One line per text of the window (labels, buttons, check boxes, combo boxes and their open
// drop-down lists, edits, group titles, tabs, list and table cells, column headers, status lines)
// whose contrast is below MinimumTextContrast: where it is and its colours. Hidden and disabled
// controls are passed over. Empty when every text can be read.
std::string UnreadableTexts(QWidget& window);

// The most a panel of texts may stand apart from the face around it.
inline constexpr double MaximumPanelContrast = 1.5;

// One line per panel of texts (a control that fills its own face and holds labels, check boxes or
// radio buttons) whose face, in a picture of the window, stands apart from the face around it by
// more than MaximumPanelContrast: a light panel in a dark window, or a dark one in a light window.
// Empty when every panel is of a piece with its window.
std::string PanelsApartFromTheirWindow(QWidget& window);

// One line per icon button, scroll-bar arrow, tree arrow (of a row with rows under it), check box
// and radio button of the window that stands out from what is behind it by less than
// MinimumIconContrast. Each colour that covers a tenth of an
// icon or more (an outline, a fill, an arrow) must stand out from the panel; a check box or radio
// button is drawn checked and unchecked as the control draws itself, and its box (by its frame or
// its fill) must stand out from the panel around it and its mark from its fill. Hidden and disabled
// controls are passed over. Empty when every one can be seen.
std::string FaintIcons(QWidget& window);

} // namespace orvik::gallery
