// The same full repaints as the memory-canvas benchmark, through the Qt canvas adapter into a
// QImage as the window paints them, and the QPainter blit of that image onto another one.
#include "FillCopyBaseline.h"
#include "ScreenRendererBenchScreen.h"
#include "platform/qt/QtCanvasSurface.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace orvik::screen_renderer_bench {
namespace {

void BM_ScreenFullRepaintQt(benchmark::State& state)
{
    const auto zoom = static_cast<std::int32_t>(state.range(0));
    TBenchScreen screen(static_cast<TAtariGraphicsMode>(state.range(1)));
    const std::int32_t pixelWidth = screen.PixelWidth(zoom);
    const QSize size(screen.CanvasWidth(pixelWidth), screen.CanvasHeight(zoom));
    QImage buffer(size, QImage::Format_RGB32);
    QImage window(size, QImage::Format_RGB32);
    // Against the fill and copy of a frame of the canvas's own size.
    bench::TFillCopyYardstick yardstick(size.width(), size.height());
    for (auto _ : state) {
        {
            TQtCanvasSurface surface(buffer);
            TCanvas canvas(surface);
            screen.Repaint(canvas, pixelWidth, zoom);
        }
        QPainter painter(&window);
        painter.drawImage(QPoint(0, 0), buffer);
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["canvas_px"] = static_cast<double>(size.width()) * size.height();
    yardstick.Report(state);
}
BENCHMARK(BM_ScreenFullRepaintQt)->Apply(ZoomAndModeArgs);

} // namespace
} // namespace orvik::screen_renderer_bench
