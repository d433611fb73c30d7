/*
 * Times packing and unpacking of a 320 x 192 image in three graphics modes, and a fill restricted
 * by a selection mask. The unpacking run packs its image once before the loop, so only the way
 * back is measured.
 */
#include "model/AtariPixelPacking.h"
#include "model/PixelImage.h"
#include "model/SelectionRegion.h"

#include <benchmark/benchmark.h>

namespace {

using namespace orvik;

TPixelImage NoisyImage(std::int32_t w, std::int32_t h)
{
    TPixelImage image(w, h);
    image.SetMaxPixelValue(15);
    // The cast wraps at 256: index 37 gives 259 and passes 3.
    for (std::int32_t i = 0; i < image.PixelCount(); ++i) image.SetPixelByIndex(i, static_cast<std::uint8_t>(i * 7));
    return image;
}

void BM_PackImagePixels(benchmark::State& state)
{
    const TPixelImage image = NoisyImage(320, 192);
    const auto mode = static_cast<TAtariGraphicsMode>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(PackImagePixels(&image, mode));
}
BENCHMARK(BM_PackImagePixels)->Arg(1)->Arg(2)->Arg(5);

void BM_UnpackImagePixels(benchmark::State& state)
{
    TPixelImage image = NoisyImage(320, 192);
    const auto mode = static_cast<TAtariGraphicsMode>(state.range(0));
    const auto data = PackImagePixels(&image, mode);
    for (auto _ : state) {
        UnpackImagePixels(&image, mode, data);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_UnpackImagePixels)->Arg(1)->Arg(2)->Arg(5);

// A tool's inner loop: bounds test, selection test, store.
void BM_SelectedFill(benchmark::State& state)
{
    TPixelImage image(320, 192);
    // One entry for each cell of the 200 x 100 area from (40, 40) to (240, 140). Every third is
    // clear, so the selection test keeps changing its answer.
    std::vector<std::uint8_t> bits(200 * 100);
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = (i % 3) != 0;
    const auto region = TSelectionRegion::Mask({40, 40, 240, 140}, bits);
    for (auto _ : state) {
        for (std::int32_t y = 0; y < image.Height(); ++y)
            for (std::int32_t x = 0; x < image.Width(); ++x) {
                std::int32_t i;
                // The index is read only after PixelIndexAt has returned true.
                if (region.Contains(x, y) && image.PixelIndexAt(x, y, i)) image.SetPixelByIndex(i, 2);
            }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SelectedFill);

} // namespace
