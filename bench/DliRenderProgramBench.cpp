// What a paint asks of the DLI feature: the screen's program merged with its automations and
// the registers of every line, built once. 240 lines, 200 entries, 16 automations; must stay well
// under a millisecond.
#include "dli_pmg/DliFeatureCoordinator.h"
#include "model/AtariPalette.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"

#include <benchmark/benchmark.h>

namespace orvik::dli_render_program_bench {
namespace {

// Loads the session's program and the active screen's automations with a mixed colour and
// player/missile load. ActiveScreen() is dereferenced unchecked, so a screen must already be
// active when this is called.
void FillScreen(TEditorSession& ASession)
{
    TDliColorProgram& program = ASession.DliProgram();
    for (int i = 0; i < 200; ++i) {
        TDliColorEntry& entry = program.Add();
        entry.Line = static_cast<std::uint16_t>((i * 7) % 240);
        const auto reg = static_cast<TAtariColorRegister>(i % AtariColorRegisterCount);
        entry.RegisterMask.Include(reg);
        entry.RegisterValues[reg] = static_cast<std::uint8_t>(i);
        // Every fifth entry, 40 in all, changes a player position as well as a colour, with values
        // from 60 to 155.
        if (i % 5 == 0) {
            entry.PmgRegisterMask.Include(TDliPmgRegister::dprHPOSP0);
            entry.PmgRegisterValues[TDliPmgRegister::dprHPOSP0] = static_cast<std::uint8_t>(60 + i % 100);
        }
    }
    program.SortByLine();
    TDliAutomationCollection& automations = ASession.ActiveScreenContext().ActiveScreen()->DliAutomations();
    for (int i = 0; i < 16; ++i) {
        const bool path = i % 2 == 1;
        TDliAutomation& automation =
            automations.Add(path ? TDliAutomationKind::dakPmgPath : TDliAutomationKind::dakColorGradient, "a");
        automation.SetStartLine(static_cast<std::uint16_t>(i * 10));
        automation.SetEndLine(static_cast<std::uint16_t>(i * 10 + 80));
        const TDliAutomationTarget target =
            path ? TDliAutomationTarget::ForPmg(static_cast<TDliPmgRegister>(i % 8))
                 : TDliAutomationTarget::ForColor(static_cast<TAtariColorRegister>(i % AtariColorRegisterCount));
        TDliAutomationTrack& track = automation.AddTrack(target);
        track.AddPoint(static_cast<std::uint16_t>(i * 10), static_cast<std::uint8_t>(0x10 + i));
        track.AddPoint(static_cast<std::uint16_t>(i * 10 + 80), static_cast<std::uint8_t>(0xE0 - i));
    }
}

void BM_DliActiveRenderProgramAndLineCache(benchmark::State& state)
{
    TEditorSession session(160, 240);
    session.BindLiveDocument();
    session.ActiveScreenContext().ResetDefaultBoundScreen("Ekran 1");
    FillScreen(session);
    TAtariPalette palette;
    TDliWorkspaceController workspace;
    TDliFeatureUiPort ui;
    ui.QueryBaseColorRegisters = [] { return DefaultColorRegisters(); };
    TDliFeatureCoordinator coordinator(&session, &palette, &workspace, ui, {});
    // Declared outside the loop, so each iteration refills the same cache object and its size can
    // still be read afterwards.
    TDliLineRegisterCache cache;
    for (auto _ : state) {
        benchmark::DoNotOptimize(coordinator.ActiveRenderProgram());
        coordinator.BuildLineRegisterCache(cache);
        benchmark::DoNotOptimize(cache.data());
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = static_cast<double>(cache.size());
}
BENCHMARK(BM_DliActiveRenderProgramAndLineCache)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orvik::dli_render_program_bench
