/*
 * Times automatic masking of a 2048 x 2048 image, once over a plain rectangle and once over an
 * irregular selection, at several margins. Both benchmarks take the same generated image and keep
 * one mask for the whole loop, so later iterations write over an already filled mask.
 */
#include "model/EditorCommands.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace orvik;

constexpr std::int32_t Side = 2048;

// Scattered sprites on an empty background, as a large import usually looks.
TPixelImage SparseImage()
{
    TPixelImage image(Side, Side);
    // The fixed seed gives every run the same image, so that timings can be compared.
    std::mt19937 random(1);
    for (std::int32_t i = 0; i < image.PixelCount(); ++i)
        if (random() % 200 == 0) image.SetPixelByIndex(i, static_cast<std::uint8_t>(1 + random() % 3));
    return image;
}

void BM_AutoMaskRect(benchmark::State& state)
{
    const TPixelImage image = SparseImage();
    TMaskLayer mask(Side, Side);
    const auto margin = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        AutoMaskRect(image, mask, TRect{0, 0, Side, Side}, margin);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * image.PixelCount());
}
BENCHMARK(BM_AutoMaskRect)->Arg(0)->Arg(4)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_AutoMaskSelection(benchmark::State& state)
{
    const TPixelImage image = SparseImage();
    TMaskLayer mask(Side, Side);
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(Side) * Side);
    // A checkerboard of 64-pixel squares: (64, 0) is selected, (64, 64) is not. Half the pixels
    // are covered, with many selection edges for the margin to meet.
    for (std::int32_t y = 0; y < Side; ++y)
        for (std::int32_t x = 0; x < Side; ++x) coverage[static_cast<std::size_t>(y) * Side + x] = (x / 64 + y / 64) % 2;
    const TSelectionRegion region = TSelectionRegion::Mask(TRect{0, 0, Side, Side}, coverage);
    const auto margin = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        AutoMaskSelection(image, mask, region, margin);
        benchmark::ClobberMemory();
    }
    // Counts unselected pixels too, which keeps the rate on the same scale as BM_AutoMaskRect.
    state.SetItemsProcessed(state.iterations() * image.PixelCount());
}
BENCHMARK(BM_AutoMaskSelection)->Arg(4)->Arg(32)->Unit(benchmark::kMillisecond);

} // namespace
