#pragma once
// Edges and corners that resize a frameless window with the mouse, as a native frame would: thin
// bands along its border, each showing its resize cursor. A window manager that offers resizing
// does it; without one the window is resized here, within its minimum and maximum size.
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>

namespace orvik {

// One band or corner, a child of the window named "AppResizeGrip".
class TWindowResizeGrip final : public QWidget {
    Q_OBJECT
public:
    TWindowResizeGrip(QWidget& AWindow, Qt::Edges AEdges);
    Qt::Edges Edges() const { return FEdges; }

protected:
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    Qt::Edges FEdges;
    bool FResizing = false;
    QPoint FPressGlobal;
    QRect FStartGeometry;
};

// The eight grips of one window; they go with the window or with this object.
class TWindowResizeGrips final {
public:
    explicit TWindowResizeGrips(QWidget& AWindow);
    ~TWindowResizeGrips();
    TWindowResizeGrips(const TWindowResizeGrips&) = delete;
    TWindowResizeGrips& operator=(const TWindowResizeGrips&) = delete;

    // Along the window's border and above its other children; only where the window can change
    // its size, and none while it is maximised or full screen.
    void Place();

private:
    QPointer<QWidget> FWindow;
    std::array<QPointer<TWindowResizeGrip>, 8> FGrips;
};

} // namespace orvik
