// The canvas's input path in the real main window, offscreen: a brush stroke of 200 pointer moves
// on 320 x 192 at zoom 8 (tool, invalidation and repaint of each move included; target below
// 2 ms per move), and one wheel zoom step on 2048 x 2048 at zoom 16 (target below 30 ms).
#include "BenchSettingsFolder.h"
#include "FillCopyBaseline.h"
#include "mainwindow/ui/MainForm.h"
#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "QtBenchApplication.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace orvik::canvas_input_bench {
namespace {

// A main window whose settings live in a folder of the benchmark's own.
class TBenchWindow {
    // Made before the window and removed after it.
    bench::TBenchSettingsFolder FSettings;

public:
    TBenchWindow(std::int32_t AWidth, std::int32_t AHeight, int AZoomIndex)
    {
        bench::EnsureQtApplication();
        Form = std::make_unique<TMainForm>(std::vector<std::string>{"orvik"});
        Form->Session().Image().Resize(AWidth, AHeight, true);
        Form->Session().Mask().Resize(AWidth, AHeight, true);
        Form->resize(1180, 900);
        Form->show();
        Form->ViewportCoordinator().SetZoomByIndex(AZoomIndex, true);
        QApplication::processEvents();
    }

    QWidget* Canvas() const { return Form->UiControls().PaintBox; }
    QPoint At(int x, int y) const
    {
        TMainViewportCoordinator& viewport = Form->ViewportCoordinator();
        const TPoint offset = viewport.PlayfieldOffset();
        return {(offset.X + x) * viewport.PixelScreenWidth() + 1, (offset.Y + y) * viewport.PixelScreenHeight() + 1};
    }
    void Mouse(QEvent::Type AType, QPoint APoint, Qt::MouseButton AButton, Qt::MouseButtons AButtons)
    {
        QMouseEvent event(AType, QPointF(APoint), QPointF(Canvas()->mapToGlobal(APoint)), AButton, AButtons,
                          Qt::NoModifier);
        QApplication::sendEvent(Canvas(), &event);
    }

    std::unique_ptr<TMainForm> Form;
};

void BM_CanvasBrushStrokeMove(benchmark::State& state)
{
    TBenchWindow window(320, 192, 3);
    window.Form->SelectTool(static_cast<int>(TDrawTool::dtBrush));
    bench::TFillCopyYardstick yardstick;
    for (auto _ : state) {
        window.Mouse(QEvent::MouseButtonPress, window.At(20, 40), Qt::LeftButton, Qt::LeftButton);
        for (int i = 0; i < 200; ++i) {
            window.Mouse(QEvent::MouseMove, window.At(20 + i % 100, 40 + i / 4), Qt::NoButton, Qt::LeftButton);
            QApplication::processEvents();
        }
        window.Mouse(QEvent::MouseButtonRelease, window.At(20, 90), Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    state.counters["ms_per_move"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 200, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    yardstick.Report(state, 200); // per move
}
BENCHMARK(BM_CanvasBrushStrokeMove)->Unit(benchmark::kMillisecond);

void BM_CanvasWheelZoomStep(benchmark::State& state)
{
    TBenchWindow window(2048, 2048, 5);
    QWidget* viewport = window.Form->UiControls().ScrollBox->viewport();
    int zoomBefore = window.Form->State().Zoom;
    int delta = 120;
    for (auto _ : state) {
        // 16 <-> 24 and back, so every step does the same work, at the middle of what is shown.
        const QPoint where = window.Canvas()->mapFrom(viewport, viewport->rect().center());
        QWheelEvent event(QPointF(where), QPointF(window.Canvas()->mapToGlobal(where)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window.Canvas(), &event);
        QApplication::processEvents();
        if (window.Form->State().Zoom == zoomBefore) {
            state.SkipWithError("the wheel did not zoom");
            break;
        }
        zoomBefore = window.Form->State().Zoom;
        delta = -delta;
    }
    // A step that did not zoom would measure nothing.
    if (window.Form->State().Zoom != 16 && window.Form->State().Zoom != 24) state.SkipWithError("the wheel did not zoom");
}
BENCHMARK(BM_CanvasWheelZoomStep)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvik::canvas_input_bench
