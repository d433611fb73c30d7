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

// The smallest contrast an icon or a scroll-bar arrow may have against the panel behind it.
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

// One line per icon button and scroll-bar arrow of the window that stands out from what is behind it
// by less than MinimumIconContrast. An icon counts by its strongest colour (its outline or its fill);
// hidden and disabled controls are passed over. Empty when every one can be seen.
std::string FaintIcons(QWidget& window);

} // namespace orvik::gallery
