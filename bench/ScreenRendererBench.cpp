// Full repaints of a 320 x 240 screen (border, picture under a DLI program, player/missile
// overlay) into a memory canvas, at zoom 1, 4 and 8; "fps" is repaints per second.
#include "ScreenRendererBenchScreen.h"

#include <benchmark/benchmark.h>

namespace orvik::screen_renderer_bench {
namespace {

void BM_ScreenFullRepaint(benchmark::State& state)
{
    const auto zoom = static_cast<std::int32_t>(state.range(0));
    TBenchScreen screen(static_cast<TAtariGraphicsMode>(state.range(1)));
    const std::int32_t pixelWidth = screen.PixelWidth(zoom);
    TRgbImage target(screen.CanvasWidth(pixelWidth), screen.CanvasHeight(zoom));
    TRgbCanvasSurface surface(target);
    for (auto _ : state) {
        TCanvas canvas(surface);
        screen.Repaint(canvas, pixelWidth, zoom);
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["canvas_px"] = static_cast<double>(target.Width) * target.Height;
}
BENCHMARK(BM_ScreenFullRepaint)->Apply(ZoomAndModeArgs);

} // namespace
} // namespace orvik::screen_renderer_bench
