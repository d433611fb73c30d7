// One repaint of a 1920 x 1080 view into a 64 x 64 world map of 320 x 192 screens, cells at their
// full size and thumbnails from a cache: painting must stay with the visible cells. Target: under 16 ms.
#include "canvas/Canvas.h"
#include "model/ScreenWorldModel.h"
#include "workspaces/WorldMapWorkspaceController.h"
#include "workspaces/WorldMapWorkspaceRenderer.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace orvik::world_map_workspace_bench {
namespace {

void BM_WorldMapRepaint1920x1080(benchmark::State& state)
{
    TScreenWorldProject project;
    for (int i = 0; i < 64; ++i) project.AddScreen("Ekran " + std::to_string(i), 320, 192);
    TWorldMap& map = project.AddMap("Swiat", 64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((x + y) % 7 != 0) map.SetScreenId(x, y, project.GetScreen((x * 3 + y) % 64).Id());
    map.SetScreenId(20, 20, 999); // a deleted screen
    std::map<std::uint32_t, TRgbImage> cache;
    TWorldMapWorkspaceController controller;
    controller.SetCursor({21, 20}, true);
    TWorldMapPaintContext context;
    context.Project = &project;
    context.Map = &map;
    context.Controller = &controller;
    context.CellWidth = 320;
    context.CellHeight = 192;
    context.HeaderHeight = 28;
    context.ButtonFace = RGBToColor(192, 192, 192);
    context.Window = RGBToColor(255, 255, 255);
    context.ButtonShadow = RGBToColor(128, 128, 128);
    context.Thumbnail = [&cache](std::uint32_t AId, bool ACompact) -> const TRgbImage* {
        auto [it, added] = cache.try_emplace(AId * 2 + (ACompact ? 1 : 0));
        if (added) it->second = TRgbImage(ACompact ? 64 : 176, ACompact ? 42 : 116, 0xFF000000u | (AId * 0x1F3D5B));
        return &it->second;
    };
    TRgbImage target(1920, 1080);
    TRgbCanvasSurface surface(target);
    for (auto _ : state) {
        // A view scrolled into the middle of the map.
        TCanvas canvas(surface);
        canvas.SetOrigin({-20 * 320, -20 * 192});
        DrawWorldMapWorkspace(canvas, context);
        benchmark::DoNotOptimize(target.Pixels.data());
    }
}
BENCHMARK(BM_WorldMapRepaint1920x1080)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvik::world_map_workspace_bench
