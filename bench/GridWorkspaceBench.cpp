// Repaints of the map editor: a 1920 x 1080 clip in the middle of a 1024 x 1024 map at zoom 4 in
// a four-colour character mode, with the character grid on. The budget is one frame (16 ms).
#include "canvas/Canvas.h"
#include "model/AtariPalette.h"
#include "model/CellGridPreview.h"
#include "model/CharacterGraphics.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/MapWorkspacePresenter.h"

#include <benchmark/benchmark.h>

namespace orvik::grid_workspace_bench {
namespace {

// Builds the document and map once, then times a full paint with a new canvas and presentation
// each iteration; the preview buffer, controller and target image stay the same throughout.
void BM_MapRepaintClip(benchmark::State& state)
{
    const TAtariGraphicsMode mode = TAtariGraphicsMode::agmFiveColorChar;
    TCharacterDocument document;
    document.SetGraphicsMode(mode);
    for (int s = 0; s < 2; ++s) {
        TCharacterSet& set = document.AddCharacterSet();
        for (int c = 0; c < 128; ++c) {
            TCharacterTile tile;
            // The sum wraps at 256, giving varied bit patterns: character 10, row 0 of set 0 is
            // 370, stored as 114.
            for (std::size_t row = 0; row < tile.Data.size(); ++row)
                tile.Data[row] = static_cast<std::uint8_t>(c * 37 + row * 11 + s);
            set.SetTile(c, tile);
        }
        set.SetUsedCount(128);
    }
    TCharacterMap map(1, "Bench", TCharacterMapKind::cmkMap, 1024, 1024, TCharacterCellRef::Background());
    // Neighbouring cells alternate between the two sets and differ in character. Cell (520, 500)
    // takes set 0 and character 10140 & 127 = 28.
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x)
            map.SetCell(x, y, TCharacterCellRef::Create(static_cast<std::uint16_t>((x + y) & 1),
                                                        static_cast<std::uint8_t>((x * 7 + y * 13) & 127), (x & 15) == 0));
    TAtariPalette palette;
    TCharacterPreviewBuffer buffer;
    TMapWorkspaceController controller;
    controller.SetCursor({520, 500}, true);
    TRgbImage target(1920, 1080);
    TRgbCanvasSurface surface(target);
    const std::int32_t zoom = 4;
    for (auto _ : state) {
        TCanvas canvas(surface);
        canvas.SetOrigin({-4000, -6000});
        // The presentation holds bare pointers to the canvas and the locals above, so all of them
        // must outlive both paint calls.
        TMapWorkspacePresentation p;
        p.Canvas = &canvas;
        p.Map = &map;
        p.Controller = &controller;
        p.PreviewBuffer = &buffer;
        p.Palette = &palette;
        p.CharacterDocument = &document;
        p.GraphicsMode = mode;
        p.PixelWidth = p.PixelHeight = zoom;
        p.CellWidth = CharacterCellWidth(mode) * zoom;
        p.CellHeight = CharacterCellHeight(mode) * zoom;
        p.CharacterGridVisible = true;
        p.CharacterGridColor = 0x606060;
        // One cell, with right and bottom exclusive; it must name the same cell as SetCursor
        // above.
        p.CursorRect = {520, 500, 521, 501};
        PaintMapWorkspace(p);
        // Painted after the map, which would otherwise cover the cursor.
        PaintMapCursor(p);
        benchmark::ClobberMemory();
    }
    // kIsRate divides the iteration count by the measured time; the 16 ms budget corresponds to
    // 62.5 here.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MapRepaintClip)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvik::grid_workspace_bench
