#pragma once
// Our colours carry no alpha: a QColor made from one is opaque.
#include "platform/Color.h"

#include <QColor>

namespace orvik {

inline QColor ToQColor(TColor c) { return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c)); }

} // namespace orvik
