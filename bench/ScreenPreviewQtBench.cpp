// The screen preview with 64 screens of 320 x 192: laying the boxes out and painting them with
// every thumbnail rendered anew (after a palette change). Target: under 100 ms.
#include "QtBenchApplication.h"
#include "model/AtariPalette.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "workspaces/ui/ScreenPreviewWindow.h"

#include <QWidget>

#include <benchmark/benchmark.h>

namespace orvik::screen_preview_bench {
namespace {

void BM_ScreenPreviewLayout64Screens(benchmark::State& state)
{
    bench::EnsureQtApplication();
    TScreenWorldProject project;
    for (int i = 0; i < 64; ++i) {
        TScreenDocument& screen = project.AddScreen("Ekran " + std::to_string(i + 1), 320, 192);
        for (int y = 0; y < 192; ++y)
            for (int x = 0; x < 320; ++x) screen.Image().SetPixel(x, y, static_cast<std::uint8_t>(((x + y + i) >> 3) & 3));
        screen.MarkChanged();
    }
    TAtariPalette palette;
    TScreenPreviewWindow window(nullptr, {});
    window.Form()->resize(650, 480);
    window.Form()->show();
    for (auto _ : state) {
        window.UpdateProject(&project, &palette, 1);
        window.InvalidateAll();
        window.FlushPendingResize();
        // The whole grid, as a scroll through it paints it.
        benchmark::DoNotOptimize(window.PaintBox()->grab());
    }
    state.counters["renders"] = static_cast<double>(window.RenderCount());
}
BENCHMARK(BM_ScreenPreviewLayout64Screens)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvik::screen_preview_bench
