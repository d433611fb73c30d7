/*
 * Times the point tool running on 2048 x 2048 pictures, for flood fills and for brush strokes.
 * Each benchmark sets up the picture, mask and run context once, then calls
 * ExecutePointToolOnImage in the timed loop with a new stroke state for every round. The rounds
 * must keep changing pixels, so the solid fill and the brush swap the active slot, while the
 * pattern fill gets a new picture. A round that changes nothing ends the run through
 * bench::Require, and the copy yardstick reports next to the times.
 */
#include "BenchChecks.h"
#include "FillCopyBaseline.h"
#include "canvas/EditorToolController.h"

#include <benchmark/benchmark.h>

namespace orvik::tool_execution_bench {
namespace {

// Picture, mask and region share this side. It must stay even for the half in FilledPixels to be
// exact, and its square is computed in 32 bits before it is widened: 2048 * 2048 = 4,194,304 fits,
// a side of 46,341 would not.
constexpr std::int32_t FillSide = 2048;

// Arg 0: an empty picture; arg 1: a corridor snaking through every row, the longest path a fill can take.
TPixelImage FillPicture(std::int64_t AKind)
{
    TPixelImage image(FillSide, FillSide);
    if (AKind == 1) {
        for (std::int32_t y = 1; y < FillSide; y += 2) {
            // Walls stand on the odd rows and their gaps change sides: row 1 opens at x = 2047,
            // row 3 at x = 0, row 5 at x = 2047 again. The fill must therefore cross each even row
            // completely to reach the next gap.
            const std::int32_t gap = (y / 2) % 2 == 0 ? FillSide - 1 : 0;
            for (std::int32_t x = 0; x < FillSide; ++x)
                if (x != gap) image.SetPixel(x, y, 3);
        }
    }
    return image;
}

// The pixels one fill of that picture covers: in the corridor, the even rows and each wall's gap.
std::int64_t FilledPixels(std::int64_t AKind)
{
    // For the corridor this is 1024 open rows of 2048 pixels plus one gap in each of 1024 walls:
    // 2,097,152 + 1,024 = 2,098,176.
    return AKind == 1 ? FillSide * FillSide / 2 + FillSide / 2 : FillSide * FillSide;
}

void BM_FloodFill(benchmark::State& state)
{
    TPixelImage image = FillPicture(state.range(0));
    TMaskLayer mask(FillSide, FillSide);
    TToolRunContext run{.Image = &image,
                        .Mask = &mask,
                        .Region = TSelectionRegion::Rectangle({0, 0, FillSide, FillSide}),
                        .Tool = TDrawTool::dtFill,
                        .ActiveSlot = 1};
    std::int64_t filled = 0;
    bench::TFillCopyYardstick yardstick;
    for (auto _ : state) {
        TToolPointStrokeState stroke;
        const auto result = ExecutePointToolOnImage(run, {0, 0}, false, false, stroke);
        if (!bench::Require(state, result.ImageChanged, "the fill changed nothing")) break;
        run.ActiveSlot = run.ActiveSlot == 1 ? 2 : 1; // every round repaints the whole area
        filled += FilledPixels(state.range(0));
    }
    state.SetItemsProcessed(filled);
    yardstick.Report(state);
}
BENCHMARK(BM_FloodFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same fills through the checkerboard pattern: the area is drawn in breadth-first queue order.
void BM_PatternFloodFill(benchmark::State& state)
{
    TPixelImage image = FillPicture(state.range(0));
    TMaskLayer mask(FillSide, FillSide);
    TBrushDefinition brush;
    brush.SetPatternKind(TBrushPatternKind::bpkChecker50);
    const TToolRunContext run{.Image = &image,
                              .Mask = &mask,
                              .Region = TSelectionRegion::Rectangle({0, 0, FillSide, FillSide}),
                              .Tool = TDrawTool::dtFill,
                              .ActiveSlot = 1,
                              .BrushDefinition = &brush,
                              .PatternSource = TDrawingPatternSource::dpsPattern};
    std::int64_t filled = 0;
    bench::TFillCopyYardstick yardstick;
    for (auto _ : state) {
        // Clearing first gives every round the same area to fill.
        state.PauseTiming();
        // The yardstick is paused along with the timer, so that rebuilding the picture counts in
        // neither. Assigning to image keeps its address, so the pointer in run stays valid.
        yardstick.Pause();
        image = FillPicture(state.range(0));
        yardstick.Resume();
        state.ResumeTiming();
        TToolPointStrokeState stroke;
        const auto result = ExecutePointToolOnImage(run, {0, 0}, false, false, stroke);
        if (!bench::Require(state, result.ImageChanged, "the fill changed nothing")) break;
        filled += FilledPixels(state.range(0));
    }
    state.SetItemsProcessed(filled);
    yardstick.Report(state);
}
BENCHMARK(BM_PatternFloodFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One stroke of 256 points across a 2048 x 2048 picture with a round brush of the given size.
void BM_BrushStroke(benchmark::State& state)
{
    TPixelImage image(FillSide, FillSide);
    TMaskLayer mask(FillSide, FillSide);
    TBrushDefinition brush;
    brush.SetSize(static_cast<std::int32_t>(state.range(0)));
    constexpr std::int32_t Points = 256;
    TToolRunContext run{.Image = &image,
                        .Mask = &mask,
                        .Region = TSelectionRegion::Rectangle({0, 0, FillSide, FillSide}),
                        .Tool = TDrawTool::dtBrush,
                        .ActiveSlot = 1,
                        .BrushDefinition = &brush};
    bench::TFillCopyYardstick yardstick;
    for (auto _ : state) {
        TToolPointStrokeState stroke;
        bool drawn = false;
        for (std::int32_t i = 0; i < Points; ++i) {
            // The points stay inside the picture: x runs from 64 to 1849, and y climbs by 13 to
            // 1962 at i = 146, then wraps to 75 at i = 147. The margin of at least 64 pixels
            // leaves room for the 32 pixel brush at every point.
            const TPoint p{64 + i * 7, 64 + (i * 13) % 1900};
            const auto result = ExecutePointToolOnImage(run, p, false, false, stroke);
            // One changed point is enough for the round to count; a single point may leave the
            // picture as it was.
            drawn = drawn || result.ImageChanged;
        }
        if (!bench::Require(state, drawn, "the stroke changed nothing")) break;
        run.ActiveSlot = run.ActiveSlot == 1 ? 2 : 1;
    }
    state.SetItemsProcessed(state.iterations() * Points);
    yardstick.Report(state);
}
BENCHMARK(BM_BrushStroke)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvik::tool_execution_bench
