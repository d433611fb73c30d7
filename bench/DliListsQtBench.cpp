// The DLI windows' lists rebuilt from the model, as after every edit, undo or screen switch: the
// registers window with as many entries as a screen holds and the gradients window with as many
// automations. The time grows with the rows, not with their square: 65,535 entries well under a
// second.
#include "BenchSettingsFolder.h"
#include "QtBenchApplication.h"
#include "dli_pmg/ui/DliColorWindow.h"
#include "model/AtariPalette.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace orvik::dli_lists_bench {
namespace {

void Rebuild(benchmark::State& AState, TDliColorWindowMode AMode, TDliColorProgram& AProgram,
             TDliAutomationCollection& AAutomations)
{
    bench::EnsureQtApplication();
    bench::TBenchSettingsFolder settings;
    TAtariPalette palette;
    TDliColorWindow window(nullptr, &palette, AMode, {});
    const TAtariColorRegisters base = DefaultColorRegisters();
    window.UpdateData(&palette, base, {}, 192, &AProgram, &AAutomations);
    window.ShowNear(nullptr);
    QApplication::processEvents();
    for (auto _ : AState) {
        // An entry moved to another line, as typed into the line box: the list is sorted anew.
        if (AProgram.Count() > 0) {
            TDliColorEntry& moved = AProgram.GetEntry(AProgram.Count() / 2);
            moved.Line = static_cast<std::uint16_t>(191 - moved.Line);
        }
        window.UpdateData(&palette, base, {}, 192, &AProgram, &AAutomations);
        QApplication::processEvents();
    }
    AState.SetComplexityN(AState.range(0));
}

void BM_DliEntryListRebuild(benchmark::State& AState)
{
    TDliColorProgram program;
    for (int i = 0; i < AState.range(0); ++i) {
        TDliColorEntry& entry = program.Add();
        entry.Line = static_cast<std::uint16_t>(i % 192);
        entry.RegisterMask = {TAtariColorRegister::acrCOLBK};
        entry.RegisterValues[TAtariColorRegister::acrCOLBK] = static_cast<std::uint8_t>(i);
    }
    TDliAutomationCollection automations;
    Rebuild(AState, TDliColorWindowMode::dcwmDli, program, automations);
}
BENCHMARK(BM_DliEntryListRebuild)->Arg(4096)->Arg(16384)->Arg(65535)->Unit(benchmark::kMillisecond)->Complexity();

void BM_DliGradientListRebuild(benchmark::State& AState)
{
    TDliColorProgram program;
    TDliAutomationCollection automations;
    for (int i = 0; i < AState.range(0); ++i) {
        TDliAutomation& gradient = automations.Add(TDliAutomationKind::dakColorGradient, "G" + std::to_string(i));
        gradient.SetStartLine(i % 100);
        gradient.SetEndLine(i % 100 + 10);
        TDliAutomationTrack& track = gradient.AddTrack(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLBK));
        track.AddPoint(i % 100, 0x94);
        track.AddPoint(i % 100 + 10, 0x24);
    }
    Rebuild(AState, TDliColorWindowMode::dcwmGradients, program, automations);
}
BENCHMARK(BM_DliGradientListRebuild)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
} // namespace orvik::dli_lists_bench
