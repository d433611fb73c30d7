// The file dialog's preview of a full project: sixteen pages read, rendered and copied, with the
// cache cleared so that every iteration does the whole work.
#include "BenchChecks.h"
#include "filedialog/OrvDefaultPreviewRegistry.h"
#include "model/DliColorProgram.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "model/files/ProjectFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>

namespace {

using namespace orvik;

// Sixteen 160 x 192 screens of random pixels, each with a DLI colour change every eighth line.
std::filesystem::path WriteSixteenScreenProject(const std::filesystem::path& AFolder)
{
    // The fixed seed gives the same pixels in every run, so timings of different runs compare the
    // same picture data.
    std::mt19937 random(4711);
    TScreenWorldProject screens;
    for (int s = 0; s < 16; ++s) {
        TScreenDocument& screen = screens.AddScreen("Ekran " + std::to_string(s), 160, 192);
        for (int y = 0; y < 192; ++y)
            for (int x = 0; x < 160; ++x)
                screen.Image().SetPixel(x, y, static_cast<std::uint8_t>(random() & 3));
        for (int line = 0; line < 192; line += 8) {
            TDliColorEntry& entry = screen.DliProgram().Add();
            entry.Line = static_cast<std::uint16_t>(line);
            entry.RegisterMask = {TAtariColorRegister::acrCOLBK};
            entry.RegisterValues[TAtariColorRegister::acrCOLBK] = static_cast<std::uint8_t>(line);
        }
    }
    // The project's own picture and mask are left as constructed; the random content is in the
    // sixteen screens alone.
    TPixelImage image(160, 192);
    TMaskLayer mask(160, 192);
    TProjectFileSource source;
    source.Image = &image;
    source.Mask = &mask;
    source.ScreenWorldProject = &screens;
    TProjectFileSettings settings = TProjectFileSettings::Defaults();
    settings.ActiveScreenId = screens.GetScreen(0).Id();
    const std::filesystem::path file = AFolder / "sixteen.orv";
    SaveProjectFile(file, source, settings);
    return file;
}

void BM_ProjectPreviewSixteenScreens(benchmark::State& state)
{
    // The folder belongs to this process alone, by its id, and is removed whole at the end, so
    // nothing worth keeping may be put in it.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvik-bench-preview-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    TOrvFilePreviewRequest request;
    // The name is set only once the save has returned. If the save fails, the folder is removed
    // here, because the early return skips the cleanup at the end.
    if (!bench::RunStep(state, "the project's save", [&] { request.FileName = WriteSixteenScreenProject(folder).string(); })) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        return;
    }
    request.FormatId = TOrvFileFormatId::offProject;
    request.FileSize = static_cast<std::int64_t>(std::filesystem::file_size(request.FileName));
    // The registry is made once, outside the timing; only its cache is emptied in each round.
    const auto registry = CreateDefaultPreviewRegistry();
    for (auto _ : state) {
        registry->ClearCache();
        const auto model = registry->LoadPreview(request);
        // Both conditions must hold, so that a preview that failed or stopped early is not timed
        // as a fast one.
        if (!bench::Require(state, model->State() == TOrvFilePreviewState::ofpsReady && model->PageCount() == 16,
                            "the project preview did not build its sixteen pages"))
            break;
        benchmark::DoNotOptimize(model.get());
    }
    // A break out of the loop also arrives here, so the folder is removed after a failed preview
    // too.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_ProjectPreviewSixteenScreens)->Unit(benchmark::kMillisecond);

} // namespace
