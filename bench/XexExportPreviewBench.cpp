// What the XEX export dialog reruns on every keystroke: the whole program built as source and
// assembled back, here for a 320 x 192 picture with 100 DLI lines. Must stay under 10 ms.
#include "exchange/XexExportPreview.h"
#include "model/DliColorProgram.h"
#include "model/PixelImage.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace orvik;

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
    TXexProgramInputs inputs;
    inputs.Image = &image;
    inputs.GraphicsMode = TAtariGraphicsMode::agmMonoHires;
    inputs.ColorRegisters = DefaultColorRegisters();
    inputs.DliProgram = &program;
    inputs.Layout = DefaultXexMemoryLayout();
    // A build that fails early would measure nothing.
    const std::string status = XexExportPreviewStatus(inputs, false);
    if (status.rfind("Gotowe:", 0) != 0) {
        state.SkipWithError(status.c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(XexExportPreviewStatus(inputs, false));
}
BENCHMARK(BM_XexExportPreview320x192With100DliLines)->Unit(benchmark::kMillisecond);

} // namespace
