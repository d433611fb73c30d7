/*
 * Measures how long a project with many screens takes to build as file bytes, to read back, and to
 * save and load on disk. The cases share TLargeProject, filled from fixed random seeds, so a given
 * screen count gives the same content in every run. The build cases pass a const project to
 * RunBuilds; the read case parses one built file over and over into the project it came from; the
 * last case goes through a file in the temporary folder. Projects and the bytes to read are made
 * before the timed loop, so their cost is not counted.
 */
#include "BenchChecks.h"
#include "FillCopyBaseline.h"
#include "model/CharacterGraphics.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/files/ProjectFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include <unistd.h>

namespace {

using namespace orvik;

// The number of sets must be at least 1, because the row loop divides by it. Rows take the sets in
// turn: with 4 sets, row 5 is given set 1.
void FillCharacters(TCharacterDocument& document, int width, int height, int sets, std::mt19937& random)
{
    document.Screen().Resize(width, height);
    for (int s = 0; s < sets; ++s) {
        TCharacterSet& set = document.AddCharacterSet();
        for (int i = 0; i < CharacterSetDataSize; ++i) set.SetByte(i, static_cast<std::uint8_t>(random()));
    }
    for (int y = 0; y < height; ++y) {
        document.Screen().SetLineCharacterSet(y, static_cast<std::uint16_t>(y % sets));
        for (int x = 0; x < width; ++x) document.Screen().SetCell(x, y, static_cast<std::uint8_t>(random()));
    }
}

void FillDli(TDliColorProgram& program, int lines)
{
    for (int line = 0; line < lines; line += 2) {
        TDliColorEntry& entry = program.Add();
        entry.Line = static_cast<std::uint16_t>(line);
        entry.RegisterMask = {TAtariColorRegister::acrCOLBK, TAtariColorRegister::acrCOLPF0};
        entry.RegisterValues[TAtariColorRegister::acrCOLBK] = static_cast<std::uint8_t>(line);
    }
}

// A project of many character-mode screens on a world map, each with its own character sets,
// DLI program and automations, plus tile sets and maps.
struct TLargeProject {
    TPixelImage Image{320, 192};
    TMaskLayer Mask{320, 192};
    TCharacterDocument Characters;
    TDliColorProgram Dli;
    TPmgDocument Pmg;
    TTileProject Tiles;
    TScreenWorldProject Screens;
    TProjectFileSettings Settings = TProjectFileSettings::Defaults();

    explicit TLargeProject(int screenCount)
    {
        // One generator feeds the picture, the character sets and the cells in turn, so a fill
        // added or moved here changes the content of everything drawn after it.
        std::mt19937 random(12345);
        Settings.GraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
        // The limit matches the fill below: the remainder by 5 gives pixel values 0 to 4.
        Image.SetMaxPixelValue(4);
        for (int i = 0; i < Image.PixelCount(); ++i) Image.SetPixelByIndex(i, static_cast<std::uint8_t>(random() % 5));
        FillCharacters(Characters, 40, 24, 4, random);
        FillDli(Dli, 192);
        for (int s = 0; s < 16; ++s) {
            TTileSet& set = Tiles.AddTileSet("zestaw " + std::to_string(s));
            for (int t = 0; t < 64; ++t) set.AddTile("kafel", 4, 4, {static_cast<std::uint16_t>(s % 4), 5, false, 0});
        }
        for (int m = 0; m < 8; ++m) Tiles.AddMap("mapa", TCharacterMapKind::cmkMap, 64, 64);

        // The row count is rounded up so that a last, partly filled row still has room: 16 screens
        // need 2 rows, 17 would need 3. Screen 10 then goes to column 2 of row 1.
        TWorldMap& world = Screens.AddMap("swiat", 8, (screenCount + 7) / 8);
        for (int i = 0; i < screenCount; ++i) {
            TScreenDocument& screen = Screens.AddScreen("ekran " + std::to_string(i), 160, 192);
            screen.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
            for (int p = 0; p < screen.Image().PixelCount(); ++p)
                screen.Image().SetPixelByIndex(p, static_cast<std::uint8_t>(random() % 5));
            FillCharacters(screen.CharacterDocument(), 40, 24, 2, random);
            screen.CaptureCharacterLayout(&screen.CharacterDocument());
            FillDli(screen.DliProgram(), 192);
            TDliAutomation& gradient = screen.DliAutomations().Add(TDliAutomationKind::dakColorGradient, "gradient");
            TDliAutomationTrack& track = gradient.AddTrack(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLBK));
            // A point every 8 lines makes 24 points per screen, all of the same value.
            for (int line = 0; line < 192; line += 8) track.AddPoint(static_cast<std::uint16_t>(line), 0x10);
            screen.PmgDocument().SetEnabled(true);
            Screens.PlaceScreen(&world, i % 8, i / 8, screen.Id());
        }
        // Screen 0 must exist here, so the project needs a screen count of at least 1.
        Settings.ActiveScreenId = Screens.GetScreen(0).Id();
    }

    // Both bundles hold addresses of this object's own members, so the project has to outlive them
    // and stay where it is. This one is const, which lets RunBuilds work on a project it cannot
    // change.
    TProjectFileSource Source() const { return {&Image, &Mask, &Characters, &Dli, &Pmg, &Tiles, &Screens}; }
    TProjectFileTargets Targets() { return {&Image, &Mask, &Characters, &Dli, &Pmg, &Tiles, &Screens}; }
};

// Builds the project's file in every round, counting its bytes.
void RunBuilds(benchmark::State& state, const TLargeProject& project)
{
    std::size_t size = 0;
    for (auto _ : state) {
        // The vector is new in every round, so the timing includes allocating and freeing the
        // file's bytes.
        std::vector<std::uint8_t> bytes;
        if (!bench::RunStep(state, "the build", [&] { bytes = BuildProjectFile(project.Source(), project.Settings); }))
            break;
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    // The input does not change between rounds, so the last size stands for all of them. It
    // remains 0 if the first build fails.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["file_MB"] = static_cast<double>(size) / 1e6;
}

void BM_ProjectFileBuild(benchmark::State& state)
{
    const TLargeProject project(static_cast<int>(state.range(0)));
    RunBuilds(state, project);
}
BENCHMARK(BM_ProjectFileBuild)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

// Screens of 2048 x 2048 character cells (a wide scrolling level kept as one screen): the save
// writes their cells whole.
void BM_ProjectFileBuildLargeCharacterScreens(benchmark::State& state)
{
    // A single ordinary screen is enough as a base, since the screens added below make up nearly
    // all of the file.
    TLargeProject project(1);
    std::mt19937 random(7);
    for (int i = 0; i < state.range(0); ++i) {
        // The picture is only 8 x 8 so that the cells dominate: 2048 x 2048 is 4,194,304 cells a
        // screen, about 16.8 million for the four screens.
        TScreenDocument& screen = project.Screens.AddScreen("poziom " + std::to_string(i), 8, 8);
        screen.SetGraphicsMode(TAtariGraphicsMode::agmHiresChar);
        FillCharacters(screen.CharacterDocument(), 2048, 2048, 4, random);
    }
    RunBuilds(state, project);
}
BENCHMARK(BM_ProjectFileBuildLargeCharacterScreens)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_ProjectFileRead(benchmark::State& state)
{
    auto source = std::make_unique<TLargeProject>(static_cast<int>(state.range(0)));
    std::vector<std::uint8_t> bytes;
    if (!bench::RunStep(state, "the build", [&] { bytes = BuildProjectFile(source->Source(), source->Settings); }))
        return;
    // The file is read over the project that produced it. The bytes are a separate copy, so
    // overwriting the project does not disturb the next round.
    TLargeProject& target = *source;
    orvik::bench::TFillCopyYardstick yardstick;
    for (auto _ : state) {
        if (!bench::RunStep(state, "the read", [&] { ReadProjectFile(bytes, target.Targets(), target.Settings); })) break;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    yardstick.Report(state);
}
BENCHMARK(BM_ProjectFileRead)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

// Through the file system: atomic replace (with its flush to disk) and a whole-file read.
void BM_ProjectFileSaveAndLoad(benchmark::State& state)
{
    TLargeProject project(static_cast<int>(state.range(0)));
    // The process id in the name keeps two benchmark runs at the same time from replacing each
    // other's file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("orvik-bench-" + std::to_string(::getpid()) + ".orv");
    std::size_t size = 0;
    for (auto _ : state) {
        if (!bench::RunStep(state, "the save and load", [&] {
                // The load writes into the same project, so from the second round on the save
                // writes what the previous round loaded.
                SaveProjectFile(file, project.Source(), project.Settings);
                LoadProjectFile(file, project.Targets(), project.Settings);
                size = std::filesystem::file_size(file);
            }))
            break;
    }
    std::error_code ec;
    // The form with an error code does not throw, which matters when a failed save left no file to
    // remove.
    std::filesystem::remove(file, ec);
    // The size counts twice because each round writes the file once and reads it once.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size * 2));
}
BENCHMARK(BM_ProjectFileSaveAndLoad)->Arg(64)->Unit(benchmark::kMillisecond);

} // namespace
