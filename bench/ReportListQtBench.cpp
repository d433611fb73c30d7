// Lists filled from the model with 65,535 rows, rebuilt when their count changes: the character
// sets in the preview (a set list grown by a load, and shrunk back by its undo with the newest set
// chosen) and the maps of the map list (filled, then cut down to one with the last map chosen).
// Target: well under a second each.
#include "QtBenchApplication.h"
#include "characters/ui/CharacterPreviewWindow.h"
#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"
#include "model/TileGraphics.h"
#include "workspaces/ui/MapListWindow.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace orvik::report_list_bench {
namespace {

constexpr int Rows = MaxDocumentCharacterSets;

void SetCount(TCharacterDocument& ADocument, const TCharacterDocument& ASets) { ADocument.ReplaceCharacterSets(&ASets); }

// Arg 0: 1 row to 65,535; arg 1: 65,535 rows to 1, the last one chosen.
void BM_CharacterPreviewSetListRebuild(benchmark::State& AState)
{
    bench::EnsureQtApplication();
    const bool shrink = AState.range(0) == 1;
    TAtariPalette palette;
    TCharacterDocument many;
    for (int i = 0; i < Rows; ++i) many.AddCharacterSet().SetSourceFileName("font.fnt");
    TCharacterDocument one;
    one.AddCharacterSet();
    TCharacterDocument document;
    document.Screen().Resize(40, 24);
    TCharacterPreviewWindow window(nullptr, false, TCharacterPreviewWindowEvents{});
    window.ShowNear(nullptr);
    for (auto _ : AState) {
        AState.PauseTiming();
        SetCount(document, shrink ? many : one);
        window.UpdateDocument(&document, &palette, false);
        if (shrink) window.SelectCharacter(Rows - 1, 0);
        QApplication::processEvents();
        SetCount(document, shrink ? one : many);
        AState.ResumeTiming();
        window.UpdateDocument(&document, &palette, false);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_CharacterPreviewSetListRebuild)->ArgName("shrink")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Arg 0: no map to 65,535; arg 1: 65,535 maps to 1, the last one chosen.
void BM_MapListRebuild(benchmark::State& AState)
{
    bench::EnsureQtApplication();
    const bool shrink = AState.range(0) == 1;
    TTileProject many;
    for (int i = 0; i < Rows; ++i) many.AddMap("mapa", TCharacterMapKind::cmkMap, 1, 1);
    TTileProject few;
    few.AddMap("mapa", TCharacterMapKind::cmkMap, 1, 1);
    TMapListWindow window(nullptr, TMapListWindowEvents{});
    window.Form()->show();
    for (auto _ : AState) {
        AState.PauseTiming();
        window.UpdateProject(shrink ? &many : nullptr);
        if (shrink) window.SelectMap(Rows - 1);
        QApplication::processEvents();
        AState.ResumeTiming();
        window.UpdateProject(shrink ? &few : &many);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_MapListRebuild)->ArgName("shrink")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvik::report_list_bench
