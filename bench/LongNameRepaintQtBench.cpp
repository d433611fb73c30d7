// Repaints while the active screen has a long name, of 30 and of 30,000 "€" (90,000 bytes, a name
// the file's limit still holds): the header strip above the canvas, which shortens the name to
// its width, and the status bar following the pointer in the screen's layout, whose line names
// the screen. The long name may cost no more than a few measures. Target: under 5 ms for either.
#include "BenchChecks.h"
#include "BenchSettingsFolder.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/ui/MainFormLayout.h"
#include "mainwindow/ui/MainForm.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"
#include "QtBenchApplication.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace orvik::long_name_repaint_bench {
namespace {

void BM_HeaderRepaintWithLongName(benchmark::State& state)
{
    bench::EnsureQtApplication();
    const bench::TBenchSettingsFolder settings;
    auto form = std::make_unique<TMainForm>(std::vector<std::string>{"orvik"});
    form->resize(1180, 900);
    form->show();
    QApplication::processEvents();
    TScreenDocument* screen = form->Session().ActiveScreenContext().ActiveScreen();
    if (!bench::Require(state, screen != nullptr, "no active screen")) return;
    std::string name;
    for (std::int64_t i = 0; i < state.range(0); ++i) name += "\u20AC";
    screen->SetName(name);
    QWidget* strip = form->UiControls().ScreenInfoPaintBox;
    if (!bench::Require(state, strip != nullptr && strip->isVisible(), "the header strip is not shown")) return;
    for (auto _ : state) strip->repaint();
    state.SetLabel(std::to_string(name.size()) + " bytes");
}
BENCHMARK(BM_HeaderRepaintWithLongName)->ArgName("characters")->Arg(30)->Arg(30000)->Unit(benchmark::kMillisecond);

// The pointer moved between two cells of the screen's layout, whose status line names the screen:
// each move sets a new line and the bar repaints it.
void BM_StatusBarRepaintWithLongName(benchmark::State& state)
{
    bench::EnsureQtApplication();
    const bench::TBenchSettingsFolder settings;
    auto form = std::make_unique<TMainForm>(std::vector<std::string>{"orvik"});
    form->resize(1180, 900);
    form->show();
    form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    form->UpdateModeSpecificControls();
    form->SyncCharacterDocument(true);
    std::string name;
    for (std::int64_t i = 0; i < state.range(0); ++i) name += "\u20AC";
    form->Session().ActiveScreenContext().ActiveScreen()->SetName(name);
    // The layout takes the screen's name as a rename gives it.
    form->SyncActiveScreenLayoutFromDocument();
    form->ChangeWorkspace(TEditorWorkspaceState::ewsScreenLayout);
    QApplication::processEvents();
    // The canvas takes the mouse a moment after the window has come up.
    QElapsedTimer waited;
    waited.start();
    while (form->WorkspaceMouseGuardArmed() && waited.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    auto* bar = form->findChild<TStatusBar*>();
    QWidget* canvas = form->UiControls().PaintBox;
    if (!bench::Require(state, bar != nullptr && form->WorkspaceState().IsScreenLayout(), "no layout view")) return;
    const auto move = [&](QPoint APoint) {
        QMouseEvent event(QEvent::MouseMove, QPointF(APoint), QPointF(canvas->mapToGlobal(APoint)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
        bar->repaint();
    };
    move({20, 40});
    if (!bench::Require(state, bar->PanelText().size() > static_cast<qsizetype>(state.range(0)),
                        "the status line does not name the screen"))
        return;
    for (auto _ : state) {
        move({20, 40});
        move({60, 40});
    }
    state.SetLabel("2 moves");
}
BENCHMARK(BM_StatusBarRepaintWithLongName)->ArgName("characters")->Arg(30)->Arg(30000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvik::long_name_repaint_bench
