// The tile preview of a set of 256 tiles, offscreen in a 720 x 480 window: a fresh project each
// round, so every box is laid out again and every visible thumbnail rendered. Target: under 30 ms.
#include "QtBenchApplication.h"
#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"
#include "model/TileGraphics.h"
#include "workspaces/ui/TilePreviewWindow.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace orvik::tile_preview_bench {
namespace {

void FillProject(TTileProject& AProject)
{
    TTileSet& set = AProject.AddTileSet("Bench");
    for (int i = 0; i < 256; ++i) {
        TMapTileDefinition& tile = set.AddTile("Tile " + std::to_string(i + 1), 2 + i % 3, 2 + i % 2, {});
        for (int y = 0; y < tile.HeightChars(); ++y)
            for (int x = 0; x < tile.WidthChars(); ++x)
                tile.SetCell(x, y, TCharacterCellRef::Create(0, static_cast<std::uint8_t>((i + x + y) % 128), (x & 1) != 0));
    }
}

void BM_TilePreviewLayoutAndPaint256(benchmark::State& state)
{
    bench::EnsureQtApplication();
    TCharacterDocument document;
    TCharacterSet& glyphs = document.AddCharacterSet();
    glyphs.SetUsedCount(128);
    for (int i = 0; i < 1024; ++i) glyphs.SetByte(i, static_cast<std::uint8_t>(i * 37));
    TAtariPalette palette;
    std::array<TTileProject, 2> projects;
    for (TTileProject& project : projects) FillProject(project);
    TTilePreviewWindow window(nullptr, {});
    window.Form()->resize(720, 480);
    window.ShowNear(nullptr);
    QApplication::processEvents();
    int round = 0;
    for (auto _ : state) {
        window.UpdateProject(&projects[static_cast<std::size_t>(round & 1)], &document, &palette, round % 4 < 2);
        ++round;
        window.Repaint();
    }
    state.counters["renders"] = window.RenderCount();
}
BENCHMARK(BM_TilePreviewLayoutAndPaint256)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvik::tile_preview_bench
