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
    const std::int32_t pixelWidth = zoom * GetAtariGraphicsModeInfo(screen.Mode).PixelAspectX;
    TRgbImage target(GeometryTotalWidth(screen.Image.Width(), screen.Geometry) * pixelWidth,
                     GeometryTotalHeight(screen.Image.Height(), screen.Geometry) * zoom);
    TRgbCanvasSurface surface(target);
    for (auto _ : state) {
        TCanvas canvas(surface);
        screen.Repaint(canvas, pixelWidth, zoom);
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["canvas_px"] = static_cast<double>(target.Width) * target.Height;
}
BENCHMARK(BM_ScreenFullRepaint)
    ->ArgNames({"zoom", "mode"})
    ->ArgsProduct({{1, 4, 8}, {static_cast<int>(TAtariGraphicsMode::agmMonoHires),
                               static_cast<int>(TAtariGraphicsMode::agmFourColorWide)}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orvik::screen_renderer_bench
