#pragma once
// A double click as the platform delivers it: a click, then the second press arriving as a double
// click, then its release.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace orvik::test {

// The second press of a double click, which comes as the double click event alone.
inline void SecondPressAt(QWidget* widget, const QPoint& at)
{
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &twice);
}

inline void DoubleClickAt(QWidget* widget, const QPoint& at)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    SecondPressAt(widget, at);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace orvik::test
