// The net's check after a step: a pencil step pushed through the undo coordinator and checked as
// the event loop would check it, beside the same step pushed with no check and the project's
// measure alone, on a project of one screen and one of 400 screens with DLI programs and
// automations. The check costs one measure and about a microsecond of its own (the stacks'
// checkpoint, the posted call): on a large project the measure is nearly all of it.
#include "BenchChecks.h"

#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainUndoCoordinator.h"
#include "model/DliAutomation.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"
#include "model/files/ProjectFileLimits.h"
#include "workspaces/WorldMapWorkspaceController.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace orvik;

struct TNetBench {
    explicit TNetBench(int AScreens)
    {
        Session.BindLiveDocument();
        TActiveScreenContext& context = Session.ActiveScreenContext();
        context.ResetDefaultBoundScreen("ekran 1");
        TScreenDocument& first = *context.ActiveScreen();
        for (int line = 0; line < 192; line += 8) first.DliProgram().Add().Line = static_cast<std::uint16_t>(line);
        for (int i = 0; i < 8; ++i) {
            TDliAutomation& gradient = first.DliAutomations().Add(TDliAutomationKind::dakColorGradient, "g");
            gradient.SetEndLine(191);
            TDliAutomationTrack& track = gradient.AddTrack(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLBK));
            for (int p = 0; p < 16; ++p) track.AddPoint(static_cast<std::uint16_t>(p * 12), static_cast<std::uint8_t>(p));
        }
        context.AdoptLoadedProject(first.Id(), true);
        for (int i = 1; i < AScreens; ++i) context.Project().DuplicateScreen(context.ActiveScreen(), "ekran");
        TMainUndoUiPort port;
        port.Post = [this](std::function<void()> ACall) { Posted.push_back(std::move(ACall)); };
        Undo.ConfigureRuntime(port);
    }

    void RunLoop()
    {
        for (std::size_t i = 0; i < Posted.size(); ++i) Posted[i]();
        Posted.clear();
    }

    TEditorSession Session{160, 192};
    TWorldMapWorkspaceController WorldMap;
    TWorkspaceStateController State;
    TMainUndoCoordinator Undo{&Session, &WorldMap, &State};
    std::vector<std::function<void()>> Posted;
};

void BM_UndoNetMeasure(benchmark::State& state)
{
    TNetBench bench(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(MeasureProjectFile(bench.Session));
}

void BM_UndoNetStepWithoutCheck(benchmark::State& state)
{
    TNetBench bench(static_cast<int>(state.range(0)));
    std::uint8_t value = 0;
    for (auto _ : state) {
        bench.Session.UndoManager().PushWithRegion(bench.Session.LiveDocument(), UndoPictureDocuments);
        bench.Session.Image().SetPixel(5, 5, ++value & 3);
    }
}

void BM_UndoNetStepWithCheck(benchmark::State& state)
{
    TNetBench bench(static_cast<int>(state.range(0)));
    std::uint8_t value = 0;
    for (auto _ : state) {
        bench.Undo.PushUndo();
        bench.Session.Image().SetPixel(5, 5, ++value & 3);
        bench.RunLoop();
    }
    orvik::bench::Require(state, bench.Session.Image().GetPixel(5, 5) == (value & 3) && !bench.Session.HasOpenUndoSteps(),
                          "the last step was taken back or left open");
}

} // namespace

BENCHMARK(BM_UndoNetMeasure)->Arg(1)->Arg(400);
BENCHMARK(BM_UndoNetStepWithoutCheck)->Arg(1)->Arg(400);
BENCHMARK(BM_UndoNetStepWithCheck)->Arg(1)->Arg(400);
