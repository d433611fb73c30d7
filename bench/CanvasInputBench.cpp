// The canvas's input path in the real main window, offscreen: a brush stroke of 200 pointer moves
// on 320 x 192 at zoom 8 (tool, invalidation and repaint of each move included; target below
// 2 ms per move), and one wheel zoom step on 2048 x 2048 at zoom 16 (target below 30 ms).
#include "BenchChecks.h"
#include "BenchSettingsFolder.h"
#include "FillCopyBaseline.h"
#include "mainwindow/ui/MainForm.h"
#include "mainwindow/coordinators/MainProjectCommands.h"
#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "model/CharacterGraphics.h"
#include "model/EditorSession.h"
#include "model/DliColorProgram.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "QtBenchApplication.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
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
        // The canvas takes the mouse a moment after the window has come up.
        QElapsedTimer waited;
        waited.start();
        while (Form->WorkspaceMouseGuardArmed() && waited.elapsed() < 2000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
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
    const TPixelImage& image = window.Form->Session().Image();
    bench::TFillCopyYardstick yardstick;
    for (auto _ : state) {
        window.Mouse(QEvent::MouseButtonPress, window.At(20, 40), Qt::LeftButton, Qt::LeftButton);
        for (int i = 0; i < 200; ++i) {
            window.Mouse(QEvent::MouseMove, window.At(20 + i % 100, 40 + i / 4), Qt::NoButton, Qt::LeftButton);
            QApplication::processEvents();
        }
        window.Mouse(QEvent::MouseButtonRelease, window.At(20, 90), Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
        // A stroke the canvas did not take would time moves that draw nothing.
        if (!bench::Require(state, image.GetPixel(20, 40) != 0, "the stroke drew nothing")) break;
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

// The DLI timing strip beside the canvas, painted as a scroll or a zoom paints it, with colour
// registers changed on every line: it rates each line on the screen's DMA at every paint. A 160-pixel
// bitmap with four registers a line, and the busiest screen there is, a 48-column ANTIC 4 screen
// with players and three registers a line.
void BM_DliTimingStripRepaint(benchmark::State& state)
{
    const bool characters = state.range(0) != 0;
    TBenchWindow window(characters ? 192 : 160, 192, 3);
    TEditorSession& session = window.Form->Session();
    if (characters) {
        session.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
        session.CharacterDocument().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
        session.CharacterDocument().AddCharacterSet();
        session.CharacterDocument().Screen().Resize(48, 24);
        session.PmgDocument().SetEnabled(true);
    }
    static const TAtariColorRegister order[] = {TAtariColorRegister::acrCOLBK, TAtariColorRegister::acrCOLPF0,
                                                TAtariColorRegister::acrCOLPF1, TAtariColorRegister::acrCOLPF2};
    for (int line = 1; line < 192; ++line) {
        TDliColorEntry& entry = session.DliProgram().Add();
        entry.Line = static_cast<std::uint16_t>(line);
        for (int r = 0; r < (characters ? 3 : 4); ++r) {
            entry.RegisterMask.Include(order[r]);
            entry.RegisterValues[order[r]] = static_cast<std::uint8_t>(line * 2 + r * 0x52);
        }
    }
    QApplication::processEvents();
    const std::optional<TDliScreenTiming> screen = SessionDliScreenTiming(session);
    QWidget* strip = window.Form->UiControls().DliTimingPaintBox;
    if (!screen || screen->PlayfieldBytes != (characters ? 48 : 40) || strip == nullptr || !strip->isVisible()) {
        state.SkipWithError("not the screen asked for");
        return;
    }
    for (auto _ : state) strip->repaint();
}
BENCHMARK(BM_DliTimingStripRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvik::canvas_input_bench
