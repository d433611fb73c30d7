// One character changed in a document of 8 sets: the preview's UpdateDocument and the repaint
// that follows must touch that character only. Target: under 1 ms.
#include "CharacterBenchDocument.h"
#include "QtBenchApplication.h"
#include "characters/ui/CharacterPreviewWindow.h"
#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace orvik::character_preview_bench {
namespace {

void BM_CharacterPreviewOneCharacterChange(benchmark::State& state)
{
    bench::EnsureQtApplication();
    TAtariPalette palette;
    TCharacterDocument document;
    bench::FillEightSetDocument(document);
    TCharacterPreviewWindow window(nullptr, false, TCharacterPreviewWindowEvents{});
    window.UpdateDocument(&document, &palette, false);
    window.ShowNear(nullptr);
    QApplication::processEvents();
    std::uint8_t value = 0;
    for (auto _ : state) {
        TCharacterSet& set = document.GetCharacterSet(0);
        set.SetByte(5 * 8 + 3, ++value);
        window.UpdateDocument(&document, &palette, false);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_CharacterPreviewOneCharacterChange)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orvik::character_preview_bench
