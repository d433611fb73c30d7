// One character changed in a document of 8 sets: the preview's UpdateDocument and the repaint
// that follows must touch that character only. Target: under 1 ms.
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
