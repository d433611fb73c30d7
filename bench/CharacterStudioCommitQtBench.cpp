// A studio commit of one character in a document of 8 sets, as the preview sees it: the commit
// report repaints that character, then UpdateDocument finds nothing else changed. Target: under 1 ms.
#include "CharacterBenchDocument.h"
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
    bench::FillEightSetDocument(document);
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
