// One mouse move of a PMG pen stroke: the canvas point mapped to a display pixel and native line,
// then the bit painted, each through the per-line PMG registers of the DLI program (merged with
// its automations by the DLI feature). 240 lines, 200 entries; must stay under 0.2 ms per move.
#include "dli_pmg/DliFeatureCoordinator.h"
#include "dli_pmg/PmgFeatureCoordinator.h"
#include "model/AtariPalette.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"

#include <benchmark/benchmark.h>

namespace orvik::pmg_canvas_paint_bench {
namespace {

void FillProgram(TEditorSession& ASession)
{
    TDliColorProgram& program = ASession.DliProgram();
    for (int i = 0; i < 200; ++i) {
        TDliColorEntry& entry = program.Add();
        entry.Line = static_cast<std::uint16_t>((i * 7) % 240);
        const auto reg = static_cast<TDliPmgRegister>(i % DliPmgRegisterCount);
        entry.PmgRegisterMask.Include(reg);
        entry.PmgRegisterValues[reg] = static_cast<std::uint8_t>(i % 4 == 0 ? 1 : 60 + i % 100);
    }
    program.SortByLine();
}

void BM_PmgPixelCoordAtMouseAndPaintBitAt(benchmark::State& state)
{
    TEditorSession session(160, 240);
    session.BindLiveDocument();
    session.ActiveScreenContext().ResetDefaultBoundScreen("Ekran 1");
    FillProgram(session);
    TPmgDocument& pmg = session.PmgDocument();
    pmg.SetEnabled(true);
    pmg.SetCanvasEditEnabled(true);
    pmg.SetResolution(TPmgResolution::pmrSingleLine);
    pmg.PlayerHPos()[0] = 100;
    TAtariPalette palette;
    TDliWorkspaceController dliWorkspace;
    TDliFeatureUiPort dliUi;
    dliUi.QueryBaseColorRegisters = [] { return DefaultColorRegisters(); };
    TDliFeatureCoordinator dli(&session, &palette, &dliWorkspace, dliUi, {});
    TPmgWorkspaceController workspace;
    TMainCanvasController canvas;
    TPmgFeatureUiPort ui;
    ui.QueryPixelScreenWidth = [] { return 3; };
    ui.QueryPixelScreenHeight = [] { return 3; };
    TPmgFeatureHostPort host;
    host.ActiveRenderProgram = [&dli] { return dli.ActiveRenderProgram(); };
    TPmgFeatureCoordinator coordinator(&session, &palette, &workspace, &canvas, ui, host);
    int step = 0;
    for (auto _ : state) {
        // Alternating values so that every move really changes a bit.
        const int y = 3 * (step % 240);
        const int x = 3 * (50 + step % 8);
        TPoint pixel;
        int line = 0;
        int subX = 0;
        if (coordinator.PixelCoordAtMouse(x, y, pixel, line, subX))
            benchmark::DoNotOptimize(coordinator.PaintBitAt(pixel, (step / 240) % 2 == 0));
        ++step;
    }
}
BENCHMARK(BM_PmgPixelCoordAtMouseAndPaintBitAt)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orvik::pmg_canvas_paint_bench
