// Start-up of the editor's window: the whole main window built (session, coordinators, settings,
// icon sheet and layout, dock host), shown offscreen and closed again. Target: under 300 ms.
#include "BenchChecks.h"
#include "BenchSettingsFolder.h"
#include "mainwindow/ui/MainForm.h"
#include "QtBenchApplication.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <string>

namespace orvik::main_window_bench {
namespace {

void BM_MainWindowOpenAndClose(benchmark::State& state)
{
    bench::EnsureQtApplication();
    // Settings and icon layout are written at every close.
    const bench::TBenchSettingsFolder settings;
    for (auto _ : state) {
        TMainForm form({"orvik"});
        form.show();
        QApplication::processEvents();
        if (!bench::Require(state, form.close(), "the window refused to close")) break;
    }
}
BENCHMARK(BM_MainWindowOpenAndClose)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvik::main_window_bench
