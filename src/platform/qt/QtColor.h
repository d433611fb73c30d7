#pragma once
// Our colours carry no alpha: a QColor made from one is opaque.
#include "platform/Color.h"

#include <QColor>

namespace orvik {

inline QColor ToQColor(TColor c) { return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c)); }
// The alpha is dropped.
inline TColor FromQColor(const QColor& c)
{
    return RGBToColor(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                      static_cast<std::uint8_t>(c.blue()));
}

} // namespace orvik
