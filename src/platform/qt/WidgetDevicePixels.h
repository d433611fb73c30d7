#pragma once
// A widget's points on a scaled screen, painted and read back through one rule
// (platform/DevicePixels.h): the point a click names is the one drawn under the pointer. Qt's own
// enlargement and its rounding of pointer positions to whole points each follow a rule of their
// own, which part on odd device pixels.
#include <QPoint>

class QImage;
class QMouseEvent;
class QPainter;
class QWidget;

namespace orvik {

// The point of the widget the pointer of the event rests on.
QPoint PointUnderPointer(const QWidget& AWidget, const QMouseEvent& AEvent);

// Draws a picture of the widget's points (a 32-bit image, one pixel a point) with its top left at
// ATopLeft, enlarged to the screen's device pixels.
void DrawPointPicture(QPainter& APainter, const QWidget& AWidget, QPoint ATopLeft, const QImage& APicture);

} // namespace orvik
