#pragma once
// Suites that open the whole main window show it on a desktop-sized screen, as the X server of
// on-x-server.sh has one: the offscreen platform's own is 800 x 800, and every window is fitted
// to its screen. Set before the application starts; a platform chosen from outside is kept.
#include <QByteArray>
#include <QtGlobal>

namespace orvik::test {

[[maybe_unused]] inline const bool DesktopSizedScreen = [] {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + ORVIK_DESKTOP_SCREEN);
    return true;
}();

} // namespace orvik::test
