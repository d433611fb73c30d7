#include "platform/qt/WidgetDevicePixels.h"

#include "platform/DevicePixels.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTransform>
#include <QWidget>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace orvik {

QPoint PointUnderPointer(const QWidget& AWidget, const QMouseEvent& AEvent)
{
    const qreal ratio = AWidget.devicePixelRatioF();
    const QPoint origin = AWidget.mapTo(AWidget.window(), QPoint(0, 0));
    // Qt rounds the position to whole points on its way to the widget, half a point at most; the
    // position in the window keeps the device pixel. An event made by the program or a test has its
    // own position there (as far off as the widget lies from the window's corner): its position is
    // exact then.
    const QPointF inWindow = AEvent.scenePosition();
    const QPointF offset = inWindow - origin - AEvent.position();
    if (std::abs(offset.x()) > 0.75 || std::abs(offset.y()) > 0.75)
        return {static_cast<int>(std::floor(AEvent.position().x())), static_cast<int>(std::floor(AEvent.position().y()))};
    return {PointAtDevicePixel(DevicePixelAt(inWindow.x(), ratio), ratio) - origin.x(),
            PointAtDevicePixel(DevicePixelAt(inWindow.y(), ratio), ratio) - origin.y()};
}

void DrawPointPicture(QPainter& APainter, const QWidget& AWidget, QPoint ATopLeft, const QImage& APicture)
{
    const qreal ratio = AWidget.devicePixelRatioF();
    // At a whole ratio Qt's own enlargement gives every point its whole block of device pixels,
    // which is what the rule says; only fractional ratios part from it.
    if (ratio == std::floor(ratio) || APicture.isNull() || APicture.depth() != 32) {
        APainter.drawImage(ATopLeft, APicture);
        return;
    }
    // The window's device pixels, and the point of the picture each one shows.
    const QPoint origin = AWidget.mapTo(AWidget.window(), QPoint(0, 0)) + ATopLeft;
    const TDevicePixelRun columns = DevicePixelsShowing(origin.x(), APicture.width(), ratio);
    const TDevicePixelRun rows = DevicePixelsShowing(origin.y(), APicture.height(), ratio);
    QImage enlarged(static_cast<int>(columns.Points.size()), static_cast<int>(rows.Points.size()), APicture.format());
    if (enlarged.isNull()) return;
    const std::size_t rowBytes = columns.Points.size() * sizeof(std::uint32_t);
    for (int y = 0; y < enlarged.height(); ++y) {
        auto* target = reinterpret_cast<std::uint32_t*>(enlarged.scanLine(y));
        if (y > 0 && rows.Points[y] == rows.Points[y - 1]) {
            std::memcpy(target, enlarged.constScanLine(y - 1), rowBytes);
            continue;
        }
        const auto* source = reinterpret_cast<const std::uint32_t*>(APicture.constScanLine(rows.Points[y] - origin.y()));
        for (int x = 0; x < enlarged.width(); ++x) target[x] = source[columns.Points[x] - origin.x()];
    }
    // Drawn in the window's device pixels, one to one: the painter would otherwise enlarge it again.
    const QPoint widgetOrigin = AWidget.mapTo(AWidget.window(), QPoint(0, 0));
    APainter.save();
    QTransform devicePixels;
    devicePixels.translate(-widgetOrigin.x(), -widgetOrigin.y());
    devicePixels.scale(1.0 / ratio, 1.0 / ratio);
    APainter.setWorldTransform(devicePixels);
    APainter.drawImage(QPoint(columns.First, rows.First), enlarged);
    APainter.restore();
}

} // namespace orvik
