// Start-up of the editor's window: the whole main window built (session, coordinators, settings,
// icon sheet and layout, dock host), shown offscreen and closed again. Target: under 300 ms.
#include "mainwindow/ui/MainForm.h"
#include "platform/Paths.h"
#include "QtBenchApplication.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

namespace orvik::main_window_bench {
namespace {

void BM_MainWindowOpenAndClose(benchmark::State& state)
{
    bench::EnsureQtApplication();
    // Settings and icon layout go into a folder of the benchmark's own, written at every close.
    std::random_device random;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvik-bench-" + std::to_string(random()));
    std::filesystem::create_directories(folder);
    SetProgramFilePathOverride(folder / "orvik");
    for (auto _ : state) {
        TMainForm form({"orvik"});
        form.show();
        QApplication::processEvents();
        form.close();
    }
    SetProgramFilePathOverride(std::nullopt);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_MainWindowOpenAndClose)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvik::main_window_bench
