// A studio commit of one character in a document of 8 sets, as the preview sees it: the commit
// report repaints that character, then UpdateDocument finds nothing else changed. Target: under 1 ms.
#include "QtBenchApplication.h"
#include "characters/ui/CharacterPreviewWindow.h"
#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <optional>

namespace orvik::character_studio_commit_bench {
namespace {

void BM_CharacterStudioCommitOneCharacter(benchmark::State& state)
{
    bench::EnsureQtApplication();
    TAtariPalette palette;
    TCharacterDocument document;
    document.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    document.Screen().Resize(40, 24);
    for (int s = 0; s < 8; ++s) {
        TCharacterSet& set = document.AddCharacterSet();
        for (int k = 0; k < CharacterSetCapacity; ++k) {
            TCharacterTile tile;
            tile.Data.fill(static_cast<std::uint8_t>(k * 7 + s));
            set.SetTile(k, tile);
        }
    }
    // The studio is not opened: its commit callbacks are called as it would call them.
    std::optional<TCharacterStudioOpenRequest> studio;
    TCharacterPreviewWindowEvents events;
    events.ShowCharacterStudio = [&studio](const TCharacterStudioOpenRequest& ARequest) { studio = ARequest; };
    TCharacterPreviewWindow window(nullptr, false, events);
    window.UpdateDocument(&document, &palette, false);
    window.ShowNear(nullptr);
    window.SelectCharacter(0, 5);
    window.EditSelectedCharacter();
    if (!studio) {
        state.SkipWithError("the preview opened no studio");
        return;
    }
    QApplication::processEvents();
    TCharacterStudioCommitReport report;
    report.CurrentSetIndex = 0;
    report.Changes = {{0, 5}};
    std::uint8_t value = 0;
    for (auto _ : state) {
        studio->OnBeforeCommit();
        document.GetCharacterSet(0).SetByte(5 * 8 + 3, ++value);
        studio->OnAfterCommit(report);
        window.UpdateDocument(&document, &palette, false);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_CharacterStudioCommitOneCharacter)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orvik::character_studio_commit_bench
