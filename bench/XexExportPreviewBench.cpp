// What the XEX export dialog reruns on every keystroke: the whole program built as source and
// assembled back, here for a 320 x 192 picture with 100 DLI lines, and a program that does not fit
// its layout. Each must stay under 10 ms.
#include "exchange/XexExportPreview.h"
#include "model/DliColorProgram.h"
#include "model/PixelImage.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace orvik;

// Measures the status line, unless it does not say what the benchmark is about.
void MeasureStatus(benchmark::State& state, const TPixelImage& image, TAtariGraphicsMode mode,
                   const TDliColorProgram& program, const char* expected)
{
    TXexProgramInputs inputs;
    inputs.Image = &image;
    inputs.GraphicsMode = mode;
    inputs.ColorRegisters = DefaultColorRegisters();
    inputs.DliProgram = &program;
    inputs.Layout = DefaultXexMemoryLayout();
    const std::string status = XexExportPreviewStatus(inputs, false);
    if (status.find(expected) == std::string::npos) {
        state.SkipWithError(status.c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(XexExportPreviewStatus(inputs, false));
}

void BM_XexExportPreview320x192With100DliLines(benchmark::State& state)
{
    TPixelImage image(320, 192);
    image.SetMaxPixelValue(1);
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 320; ++x) image.SetPixel(x, y, static_cast<std::uint8_t>((x ^ y) & 1));
    TDliColorProgram program;
    for (int line = 0; line < 100; ++line) {
        TDliColorEntry& entry = program.Add();
        entry.Line = static_cast<std::uint16_t>(line * 191 / 99);
        entry.RegisterMask.Include(TAtariColorRegister::acrCOLPF2);
        entry.RegisterMask.Include(TAtariColorRegister::acrCOLBK);
        entry.RegisterValues[TAtariColorRegister::acrCOLPF2] = static_cast<std::uint8_t>(line * 2);
        entry.RegisterValues[TAtariColorRegister::acrCOLBK] = static_cast<std::uint8_t>(0xF0 - line);
    }
    // A build that fails early would measure nothing.
    MeasureStatus(state, image, TAtariGraphicsMode::agmMonoHires, program, "Gotowe:");
}
BENCHMARK(BM_XexExportPreview320x192With100DliLines)->Unit(benchmark::kMillisecond);

// A layout the program does not fit: the status line names the segment to move and looks for a
// free place, building the program again at each candidate. Every line changes all nine colours.
void BM_XexExportPreviewOverlapWithFreePlace(benchmark::State& state)
{
    TPixelImage image(160, 192);
    TDliColorProgram program;
    for (int line = 1; line < 192; ++line) {
        TDliColorEntry& entry = program.Add();
        entry.Line = static_cast<std::uint16_t>(line);
        entry.RegisterMask = TAtariColorRegisterSet::FromBits(0x1FF);
        for (std::size_t r = 0; r < AtariColorRegisterCount; ++r)
            entry.RegisterValues[r] = static_cast<std::uint8_t>(line + 17 * r);
    }
    MeasureStatus(state, image, TAtariGraphicsMode::agmFourColorWide, program, "Przenies kod DLI");
}
BENCHMARK(BM_XexExportPreviewOverlapWithFreePlace)->Unit(benchmark::kMillisecond);

} // namespace
