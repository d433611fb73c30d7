#include "model/CharacterConverter.h"
#include "model/CharacterGraphics.h"
#include "model/DliColorProgram.h"
#include "model/PixelImage.h"

#include <benchmark/benchmark.h>

namespace {

using namespace orvik;

// A character-mode picture of 40 x 24 cells from 160 cell patterns: each line repeats its
// patterns and overlaps the line above, so lines share characters and sets fill over several lines.
TPixelImage PatternedCharacterPicture(TAtariGraphicsMode mode)
{
    const int cw = CharacterCellWidth(mode);
    const int maxValue = CharacterMaxPixelValue(mode);
    TPixelImage image(40 * cw, 24 * 8);
    image.SetMaxPixelValue(4);
    for (int cy = 0; cy < 24; ++cy)
        for (int cx = 0; cx < 40; ++cx) {
            const std::uint32_t pattern = (cx / 2 * 7 + cy * 3) % 160 + 1;
            for (int row = 0; row < 8; ++row)
                for (int x = 0; x < cw; ++x) {
                    const std::uint32_t bits = (pattern * 2654435761u) >> ((row * cw + x) % 29);
                    image.SetPixel(cx * cw + x, cy * 8 + row, static_cast<std::uint8_t>(bits % (maxValue + 1)));
                }
        }
    return image;
}

// The main window converts after every stroke in a character mode.
void BM_ConvertImageToCharacters(benchmark::State& state)
{
    const auto mode = static_cast<TAtariGraphicsMode>(state.range(0));
    const TPixelImage image = PatternedCharacterPicture(mode);
    TCharacterDocument document;
    TCharacterConversionStats stats;
    for (auto _ : state) {
        ConvertImageToCharacters(&image, mode, DefaultColorRegisters(), stats, &document);
        benchmark::DoNotOptimize(stats);
    }
    state.counters["sets"] = stats.CharacterSetCount;
    state.counters["characters"] = stats.UsedCharacterCount;
}
BENCHMARK(BM_ConvertImageToCharacters)
    ->Arg(static_cast<int>(TAtariGraphicsMode::agmFiveColorChar))
    ->Arg(static_cast<int>(TAtariGraphicsMode::agmHiresChar))
    ->Unit(benchmark::kMicrosecond);

// One cache build per render pass: the cost grows with the entries (the exchange sort), not the pixels.
void BM_BuildDliLineRegisterCache(benchmark::State& state)
{
    TDliColorProgram program;
    for (int i = 0; i < state.range(0); ++i) {
        TDliColorEntry& entry = program.Add();
        entry.Line = static_cast<std::uint16_t>((i * 37) % 240);
        entry.RegisterMask.Include(TAtariColorRegister::acrCOLBK);
        entry.RegisterMask.Include(TAtariColorRegister::acrCOLPF2);
        entry.RegisterValues[TAtariColorRegister::acrCOLBK] = static_cast<std::uint8_t>(i);
    }
    TDliLineRegisterCache cache;
    for (auto _ : state) {
        BuildDliLineRegisterCache(DefaultColorRegisters(), &program, 240, cache);
        benchmark::DoNotOptimize(cache.data());
    }
}
BENCHMARK(BM_BuildDliLineRegisterCache)->Arg(8)->Arg(240);

} // namespace
