// The yardsticks on their own: fill and copy of B's 2560 x 1920 frame and of the frames of the
// repaint benchmarks (320 x 240 at zoom 1 and 4), 4 bytes a pixel.
#include "FillCopyBaseline.h"

#include <benchmark/benchmark.h>

namespace orvik::bench {
namespace {

void BM_FrameFillCopy(benchmark::State& state)
{
    TFillCopyFrames frames(state.range(0), state.range(1));
    frames.Run();
    for (auto _ : state) frames.Run();
    state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(1) * 4);
}
BENCHMARK(BM_FrameFillCopy)
    ->ArgNames({"w", "h"})
    ->Args({BaselineFrameWidth, BaselineFrameHeight})
    ->Args({1280, 960})
    ->Args({320, 240})
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orvik::bench
