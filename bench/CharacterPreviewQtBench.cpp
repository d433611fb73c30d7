// A character drawn in the studio changes one glyph of eight sets: the preview must take the new
// document and repaint only that glyph. Target: UpdateDocument plus the repaint under 1 ms.
#include "QtBenchApplication.h"
#include "characters/ui/CharacterPreviewWindow.h"
#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace orvik::character_preview_bench {
namespace {

void BM_CharacterPreviewOneCharacterChange(benchmark::State& state)
{
    bench::EnsureQtApplication();
    TAtariPalette palette;
    TCharacterDocument document;
    document.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    for (int s = 0; s < 8; ++s) {
        TCharacterSet& set = document.AddCharacterSet();
        for (int c = 0; c < CharacterSetCapacity; ++c) {
            TCharacterTile tile;
            for (int row = 0; row < 8; ++row) tile.Data[row] = static_cast<std::uint8_t>(c * 7 + row * 13 + s);
            set.SetTile(c, tile);
        }
    }
    TCharacterPreviewWindow window(nullptr, false, {});
    window.UpdateDocument(&document, &palette, false);
    window.ShowNear(nullptr);
    QApplication::processEvents();

    TCharacterSet& set = document.GetCharacterSet(0);
    std::uint8_t value = 0;
    for (auto _ : state) {
        TCharacterTile tile = set.TileAt(42);
        tile.Data[3] = ++value;
        set.SetTile(42, tile);
        window.UpdateDocument(&document, &palette, false);
        QApplication::processEvents();
    }
    window.Hide();
}
BENCHMARK(BM_CharacterPreviewOneCharacterChange)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orvik::character_preview_bench
