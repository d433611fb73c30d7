// The save dialog's preview of a 2048 x 2048 picture, built as the dialog asks for it: the
// project, the PNG (full screen and playfield) and the packed data. Target: a few tens of
// milliseconds.
#include "filedialog/EditorPendingFilePreview.h"
#include "model/AtariPalette.h"
#include "model/EditorSession.h"

#include <benchmark/benchmark.h>

#include <random>

namespace orvik::pending_preview_bench {
namespace {

using enum TOrvFileFormatId;
using enum TOrvPendingPreviewVariantId;

// Random pixels in the default mode, so that no row repeats another.
void FillRandom(TEditorSession& ASession)
{
    std::mt19937 random(4711);
    TPixelImage& image = ASession.Image();
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) image.SetPixel(x, y, static_cast<std::uint8_t>(random() & 3));
}

void BM_PendingPreviewOfABigPicture(benchmark::State& state)
{
    const auto format = static_cast<TOrvFileFormatId>(state.range(0));
    const auto variant = static_cast<TOrvPendingPreviewVariantId>(state.range(1));
    TEditorSession session(2048, 2048);
    FillRandom(session);
    TAtariPalette palette;
    const TEditorPendingFilePreviewSource source(&session, &palette, session.ColorRegisters(), {}, -1, nullptr);
    for (auto _ : state) {
        TOrvPendingFilePreview preview;
        if (!source.BuildPreview(format, variant, preview) || preview.ImagePixels.empty())
            state.SkipWithError("no picture was built");
        benchmark::DoNotOptimize(preview.ImagePixels.data());
    }
    state.SetLabel(format == offProject ? "project"
                   : format == offPackedData ? "packed data"
                   : variant == oppvPngPlayfield ? "PNG playfield"
                                                 : "PNG full screen");
}
BENCHMARK(BM_PendingPreviewOfABigPicture)
    ->Args({static_cast<int>(offProject), static_cast<int>(oppvDefault)})
    ->Args({static_cast<int>(offPng), static_cast<int>(oppvPngFullScreen)})
    ->Args({static_cast<int>(offPng), static_cast<int>(oppvPngPlayfield)})
    ->Args({static_cast<int>(offPackedData), static_cast<int>(oppvDefault)})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvik::pending_preview_bench
