/*
 * Times three stages of bringing a PC picture into the editor: the whole conversion to a screen,
 * the choice of colour registers alone, and the bare decode of a file. The first two share one
 * small generated PNG, built on first use and handed over as a path, while the decode reads the
 * large photo made by PhotoPicture.h. Each timed call runs inside bench::RunStep, and a false
 * answer from it leaves the loop.
 */
#include "BenchChecks.h"
#include "PhotoPicture.h"

#include "exchange/PcImageImport.h"
#include "exchange/PcPicture.h"
#include "model/AtariPalette.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace orvik;

// A 320 x 240 photo-like PNG (soft gradients, a few round shapes, fine noise), written once to the
// temporary folder and removed at exit.
class TBenchPicture {
public:
    TBenchPicture()
    {
        constexpr int width = 320, height = 240;
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height) * 4);
        // The seed is fixed, so every run gets the same picture and timings can be compared.
        std::uint32_t noise = 12345;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // A linear congruential step that relies on unsigned wrap-around at 32 bits. The
                // low bits of such a generator repeat quickly, so the grain comes from the top
                // byte: 0 gives -4, 128 gives 0 and 255 gives just under +4.
                noise = noise * 1664525u + 1013904223u;
                const double grain = static_cast<double>(noise >> 24) / 32.0 - 4.0;
                double r = 40 + 160.0 * x / width + 30 * std::sin(y * 0.05);
                double g = 60 + 120.0 * y / height + 25 * std::sin((x + y) * 0.03);
                double b = 180 - 100.0 * x / width + 40 * std::cos(x * 0.02);
                const double dx = x - 200.0, dy = y - 110.0;
                // Inside a circle of radius 60 around (200, 110) the gradient is replaced. Shade
                // falls from 1 at the centre to 0 at the rim, so the colour runs from (250, 200,
                // 60) down to about (30, 20, 0).
                if (dx * dx + dy * dy < 60 * 60) {
                    const double shade = 1.0 - std::sqrt(dx * dx + dy * dy) / 60.0;
                    r = 220 * shade + 30;
                    g = 180 * shade + 20;
                    b = 60 * shade;
                }
                std::uint8_t* p = rgba.data() + static_cast<std::size_t>(y * width + x) * 4;
                p[0] = Channel(r + grain);
                p[1] = Channel(g + grain);
                p[2] = Channel(b + grain);
                p[3] = 255;
            }
        // The process id keeps two benchmark runs at the same time from writing and removing each
        // other's file.
        FPath = std::filesystem::temp_directory_path() / ("orvik-bench-" + std::to_string(::getpid()) + ".png");
        png_image image{};
        // libpng's simplified API checks the version field, so it must be set; the fields not
        // named here stay zero.
        image.version = PNG_IMAGE_VERSION;
        image.width = width;
        image.height = height;
        image.format = PNG_FORMAT_RGBA;
        // The row stride of 0 means tightly packed rows, which is how the buffer was filled. A
        // zero return is failure.
        if (!png_image_write_to_file(&image, FPath.c_str(), 0, rgba.data(), 0, nullptr))
            throw std::runtime_error("cannot write the benchmark picture");
    }
    ~TBenchPicture()
    {
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::error_code ignored;
        std::filesystem::remove(FPath, ignored);
    }
    const std::filesystem::path& Path() const { return FPath; }

private:
    // Clamping comes before the cast because grain can push a channel below 0, as with blue near
    // the disc's rim, and converting a negative double to an unsigned byte is undefined.
    static std::uint8_t Channel(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }
    std::filesystem::path FPath;
};

const TBenchPicture& BenchPicture()
{
    // If the constructor throws, the static stays unbuilt and the next call tries again.
    static const TBenchPicture picture;
    return picture;
}

// Converts the picture into a screen of 192 lines as wide as the mode shows 320 hires pixels.
void BM_ConvertPcImage(benchmark::State& state)
{
    const auto mode = static_cast<TAtariGraphicsMode>(state.range(0));
    const auto dither = static_cast<TPcImageDitherMode>(state.range(1));
    const TAtariGraphicsModeInfo& info = GetAtariGraphicsModeInfo(mode);
    const TAtariPalette palette;
    // Image and mask live outside the loop, so each later pass converts into what the pass before
    // left in them.
    TPixelImage image(1, 1);
    TMaskLayer mask(1, 1);
    TPcImageConversionSettings settings;
    settings.GraphicsMode = mode;
    settings.ColorRegisters = DefaultColorRegisters();
    settings.RegisterMap = DefaultPcImportRegisterMap(mode);
    // A pixel aspect of 1 gives 320 columns, 2 gives 160 and 4 gives 80.
    settings.Width = 320 / info.PixelAspectX;
    settings.Height = 192;
    settings.DitherMode = dither;
    settings.ScaleMode = TPcImageScaleMode::pismFit;
    for (auto _ : state) {
        TPcImageImportResult result;
        if (!bench::RunStep(state, "the conversion", [&] {
                result = ConvertPcImageFile(BenchPicture().Path(), image, mask, palette, settings);
            }))
            break;
        // Checking the size keeps a conversion that produced something else from being reported as
        // a valid time.
        if (!bench::Require(state, result.Width == settings.Width && result.Height == settings.Height,
                            "the picture was not converted to its size"))
            break;
    }
    state.SetLabel(info.Key);
}
// Ten runs: modes 0 to 7 with one dithering, then mode 2 again with the other two, so the cost of
// dithering can be compared within one mode.
BENCHMARK(BM_ConvertPcImage)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {static_cast<int>(TPcImageDitherMode::pdmFloydSteinberg)}})
    ->Args({2, static_cast<int>(TPcImageDitherMode::pdmNone)})
    ->Args({2, static_cast<int>(TPcImageDitherMode::pdmBayer)})
    ->Unit(benchmark::kMillisecond);

// The target stays 160 x 192 for each mode measured, so the times differ by mode and not by size.
void BM_ChooseAutomaticColorRegisters(benchmark::State& state)
{
    const auto mode = static_cast<TAtariGraphicsMode>(state.range(0));
    const TAtariPalette palette;
    TPcImageConversionSettings settings;
    settings.GraphicsMode = mode;
    settings.ColorRegisters = DefaultColorRegisters();
    settings.Width = 160;
    settings.Height = 192;
    settings.ScaleMode = TPcImageScaleMode::pismFit;
    for (auto _ : state)
        if (!bench::RunStep(state, "the choice", [&] {
                benchmark::DoNotOptimize(ChooseAutomaticColorRegisters(BenchPicture().Path(), palette, settings));
            }))
            break;
    state.SetLabel(GetAtariGraphicsModeInfo(mode).Key);
}
BENCHMARK(BM_ChooseAutomaticColorRegisters)->Arg(2)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);

// Only the file read and decoded, with nothing of ours after it: what opening the import dialog
// over the same photo is measured against.
void BM_LoadPhotoPicture(benchmark::State& state)
{
    // Fetched before the loop, so that writing the photo is not timed.
    const auto& photo = bench::PhotoPicture(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (!bench::RunStep(state, "the read", [&] { benchmark::DoNotOptimize(LoadPcPicture(photo.Path()).Pixels.data()); }))
            break;
    state.SetLabel(state.range(0) == 16 ? "16 bit" : "8 bit");
}
BENCHMARK(BM_LoadPhotoPicture)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
