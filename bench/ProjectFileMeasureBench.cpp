// The measure of a live project that the checks before a step ask: every total the file limits and
// the file's bytes, counted by the writers without building the file; and the save's verdict that
// the net asks after every undoable step, the totals with every rule of the writers, with the
// cache the net keeps of the grids that did not change.
#include "BenchChecks.h"
#include "model/CharacterConverter.h"
#include "model/CharacterGraphics.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/EditorSession.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/files/ProjectFileLimits.h"
#include "model/files/ProjectFileVerdict.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace orvik;

// A new picture: one screen, as the program starts.
std::unique_ptr<TEditorSession> SmallSession()
{
    auto session = std::make_unique<TEditorSession>(160, 192);
    session->BindLiveDocument();
    session->ActiveScreenContext().ResetDefaultBoundScreen("Ekran");
    return session;
}

// 256 character screens with ASets character sets each, a DLI program and an automation, on a world
// map of 16 million cells, and 16 maps of a million cells: with 256 sets a screen about 230 MB when
// saved, of which 68 MB are the 65,536 sets.
std::unique_ptr<TEditorSession> LargeSession(int ASets)
{
    constexpr auto Mode = TAtariGraphicsMode::agmFiveColorChar;
    auto session = std::make_unique<TEditorSession>(160, 192);
    session->BindLiveDocument();
    session->SetGraphicsMode(Mode);
    BuildCharacterDocumentFromImage(&session->Image(), Mode, session->ColorRegisters(), &session->CharacterDocument());
    TActiveScreenContext& context = session->ActiveScreenContext();
    context.ResetDefaultBoundScreen("Ekran 0");
    TScreenWorldProject& project = context.Project();
    for (int i = 1; i < 256; ++i) {
        TScreenDocument& screen = project.AddScreen("Ekran " + std::to_string(i), 160, 192);
        screen.SetGraphicsMode(Mode);
        TCharacterDocument& characters = screen.CharacterDocument();
        characters.Screen().Resize(40, 24);
        for (int s = 0; s < ASets; ++s) characters.AddCharacterSet().SetSourceFileName("zestawy/zestaw.fnt");
        screen.CaptureCharacterLayout(&characters);
        for (int line = 0; line < 192; line += 2) screen.DliProgram().Add().Line = static_cast<std::uint16_t>(line);
        TDliAutomation& gradient = screen.DliAutomations().Add(TDliAutomationKind::dakColorGradient, "Niebo");
        TDliAutomationTrack& track = gradient.AddTrack(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLBK));
        for (int line = 0; line < 192; line += 8) track.AddPoint(static_cast<std::uint16_t>(line), 0x10);
    }
    TWorldMap& world = project.AddMap("Swiat", 4096, 4095);
    for (int i = 0; i < project.ScreenCount(); ++i) world.SetScreenId(i % 16, i / 16, project.GetScreen(i).Id());
    for (int m = 0; m < 16; ++m) session->TileProject().AddMap("Mapa", TCharacterMapKind::cmkMap, 1024, 1024);
    TTileSet& set = session->TileProject().AddTileSet("Zestaw");
    for (int t = 0; t < 1024; ++t) set.AddTile("Kafel", 4, 4, {});
    return session;
}

void Measure(benchmark::State& AState, const TEditorSession& ASession)
{
    TProjectFileTotals totals;
    for (auto _ : AState) {
        if (!bench::RunStep(AState, "the measure", [&] {
                totals = MeasureProjectFile(ASession);
                benchmark::DoNotOptimize(ProjectFileLimitExcess(totals));
            }))
            break;
    }
    AState.counters["file_MB"] = static_cast<double>(totals.FileBytes) / 1e6;
    AState.counters["screens"] = static_cast<double>(totals.Screens);
}

void BM_ProjectFileMeasureSmall(benchmark::State& AState)
{
    const std::unique_ptr<TEditorSession> session = SmallSession();
    Measure(AState, *session);
}
BENCHMARK(BM_ProjectFileMeasureSmall)->Unit(benchmark::kMicrosecond);

void BM_ProjectFileMeasureLarge(benchmark::State& AState)
{
    const std::unique_ptr<TEditorSession> session = LargeSession(static_cast<int>(AState.range(0)));
    Measure(AState, *session);
}
BENCHMARK(BM_ProjectFileMeasureLarge)->Arg(4)->Arg(256)->Unit(benchmark::kMicrosecond);

void Judge(benchmark::State& AState, const TEditorSession& ASession)
{
    TProjectFileVerdictCache cache;
    TProjectFileVerdict verdict;
    for (auto _ : AState) {
        if (!bench::RunStep(AState, "the verdict", [&] {
                verdict = JudgeProjectFile(ASession, &cache);
                benchmark::DoNotOptimize(verdict.Refuses());
            }))
            break;
    }
    AState.counters["file_MB"] = static_cast<double>(verdict.Totals.FileBytes) / 1e6;
}

void BM_ProjectFileJudgeSmall(benchmark::State& AState)
{
    const std::unique_ptr<TEditorSession> session = SmallSession();
    Judge(AState, *session);
}
BENCHMARK(BM_ProjectFileJudgeSmall)->Unit(benchmark::kMicrosecond);

void BM_ProjectFileJudgeLarge(benchmark::State& AState)
{
    const std::unique_ptr<TEditorSession> session = LargeSession(static_cast<int>(AState.range(0)));
    Judge(AState, *session);
}
BENCHMARK(BM_ProjectFileJudgeLarge)->Arg(4)->Arg(256)->Unit(benchmark::kMicrosecond);

} // namespace
