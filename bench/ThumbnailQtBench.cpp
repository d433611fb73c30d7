// One repaint of the thumbnail of a 2048 x 2048 picture docked in a 200 x 150 pane: the timer's
// repaint must not render the whole picture when only the pane's part shows. Target: under 10 ms.
#include "QtBenchApplication.h"
#include "canvas/Canvas.h"
#include "canvas/ui/ThumbnailWindow.h"
#include "dli_pmg/PmgWorkspaceController.h"
#include "mainwindow/MainFormState.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainThumbnailCoordinator.h"
#include "model/AtariPalette.h"
#include "model/EditorSession.h"
#include "model/PixelImage.h"
#include "platform/qt/QtCanvasSurface.h"

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

namespace orvik::thumbnail_bench {
namespace {

void BM_ThumbnailRepaintDocked2048(benchmark::State& state)
{
    bench::EnsureQtApplication();
    TEditorSession session(2048, 2048);
    for (int y = 0; y < 2048; ++y)
        for (int x = 0; x < 2048; ++x) session.Image().SetPixel(x, y, static_cast<std::uint8_t>(((x ^ y) >> 4) & 3));
    TAtariPalette palette;
    TWorkspaceStateController workspace;
    TPmgWorkspaceController pmg;
    TMainFormState formState;
    std::unique_ptr<TThumbnailWindow> window;
    TMainThumbnailPort port;
    port.QueryScreenPixelWidth = [] { return 2048; };
    port.QueryScreenPixelHeight = [] { return 2048; };
    port.QueryVisibleScreenRect = [] { return TRect{100, 100, 500, 400}; };
    port.WindowPixelSize = [&window] { return window->PixelSize(); };
    TMainThumbnailCoordinator coordinator(&session, &palette, &workspace, &pmg, &formState, port);

    TThumbnailWindowEvents events;
    int paints = 0;
    double shownPixels = 0;
    events.OnPaint = [&coordinator, &paints, &shownPixels](TRetroPaintBox* ABox) {
        QPainter* painter = ABox->Canvas();
        // As the main window paints it: the clip, else the box, within what shows.
        QRect area = painter->clipBoundingRect().toAlignedRect();
        if (area.isEmpty()) area = ABox->rect();
        area &= ABox->visibleRegion().boundingRect();
        if (area.isEmpty()) return;
        ++paints;
        shownPixels = area.width() * area.height();
        QImage buffer(area.size(), QImage::Format_RGB32);
        {
            TQtCanvasSurface surface(buffer, ABox->font());
            TCanvas canvas(surface);
            canvas.SetOrigin({-area.x(), -area.y()});
            canvas.IntersectClipRect({area.x(), area.y(), area.x() + area.width(), area.y() + area.height()});
            coordinator.Paint(canvas, ABox->width(), ABox->height());
        }
        painter->drawImage(area.topLeft(), buffer);
    };
    window = std::make_unique<TThumbnailWindow>(nullptr, 1, false, events);
    // Docked: the content in a pane of its own.
    QWidget pane;
    pane.resize(200, 150);
    auto* layout = new QVBoxLayout(&pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(window->ContentControl());
    pane.show();
    QApplication::processEvents();
    // Lays out at once, for the pane's size.
    window->UpdateImageSize(2048, 2048, 1, 1);
    QApplication::processEvents();
    for (auto _ : state) {
        window->PaintBox()->repaint();
        benchmark::DoNotOptimize(formState.LastThumbnailViewValid);
    }
    state.counters["pixel_size"] = window->PixelSize();
    state.counters["shown_pixels"] = shownPixels;
    // Every iteration must have painted.
    state.counters["paints"] = benchmark::Counter(paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ThumbnailRepaintDocked2048)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvik::thumbnail_bench
