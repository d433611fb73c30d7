// The text tool rebuilds its whole preview on every keystroke: a 40-character line in an
// installed font at scale 2000, bent along an ellipse, with a shadow and an outline. Target:
// under 10 ms.
#include "QtBenchApplication.h"
#include "model/EditorSession.h"
#include "texttool/TextToolFeatureCoordinator.h"
#include "texttool/ui/QtTextFontBackend.h"

#include <benchmark/benchmark.h>

namespace orvik::text_tool_bench {
namespace {

void BM_TextToolFontPreviewRebuild(benchmark::State& state)
{
    bench::EnsureQtApplication();
    TEditorSession session(320, 192);
    session.SetGraphicsMode(TAtariGraphicsMode::agmFourColorWide);
    TQtTextFontBackend backend;
    TTextToolFeatureCoordinator coordinator(&session, nullptr, nullptr, &backend, TTextToolUiPort{});
    TTextPlacementOptions options;
    options.GlyphSourceKind = TTextGlyphSourceKind::tgskWindowsFont;
    options.PlacementMode = TTextPlacementMode::tpmRaster;
    options.WindowsFontSize = 12;
    options.ScaleXPermille = 2000;
    options.ScaleYPermille = 2000;
    options.PathMode = TTextPathMode::tpthEllipse;
    for (TTextEffectLayer& layer : options.EffectDefinitions) layer.Enabled = true;
    coordinator.PlacementSession().BeginSession({40, 60}, options, u"Orvik draws text along an ellipse path!!");
    coordinator.RebuildPreview();
    if (coordinator.Preview().IsEmpty()) state.SkipWithError("no preview");
    for (auto _ : state) {
        coordinator.RebuildPreview();
        benchmark::DoNotOptimize(coordinator.Preview().FPixels.data());
    }
}
BENCHMARK(BM_TextToolFontPreviewRebuild)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvik::text_tool_bench
