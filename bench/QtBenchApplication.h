#pragma once
// The application object for the benchmarks that build windows: offscreen, made once.
#include <QApplication>

#include <cstdlib>

namespace orvik::bench {

inline void EnsureQtApplication()
{
    if (QApplication::instance() != nullptr) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "orvik_bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

} // namespace orvik::bench
