// A 1024 x 1024 map (the largest the map dialog makes) of a five-colour character mode, every cell
// painted, split into screens, and the world map of those screens exported:
// - BM_MapSplitIntoScreens: from the options dialog's Next to the summary question (phase 0) and
//   from its Yes to the end of the command (phase 1), for 300 x 256 screens (4 x 4) and for
//   16 x 17 ones (64 x 61 = 3,904 screens, about as many as a project holds beside its first: at
//   most 4,096). Target: each phase under 1 s. A split refused, or one that fails, ends the
//   benchmark with its error.
// - BM_WorldMapExportReplaceQuestion: from the save dialog's Save to the question about the files
//   that the 4 x 4 world map's set would replace, in a folder that holds the set. Target: 0.5 s.
// - BM_WorldMapExport16Screens: making and writing that set (83 files). Target: 3 s.
#include "BenchChecks.h"
#include "exchange/WorldMapExport.h"
#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/ScreenWorkspaceController.h"
#include "workspaces/ScreenWorldMigration.h"
#include "workspaces/WorldMapWorkspaceController.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace orvik::big_map_bench {
namespace {

using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point AFrom, TClock::time_point ATo)
{
    return std::chrono::duration<double>(ATo - AFrom).count();
}

// The session of a person who made the map in the map editor and painted all of it.
struct TBigMapSession {
    TEditorSession Session{160, 192};
    TCharacterMap* Map = nullptr;

    TBigMapSession()
    {
        Session.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
        std::mt19937 random(82);
        for (int s = 0; s < 2; ++s) {
            TCharacterSet& set = Session.CharacterDocument().AddCharacterSet();
            for (int i = 0; i < CharacterSetDataSize; ++i) set.SetByte(i, static_cast<std::uint8_t>(random()));
        }
        Session.BindLiveDocument();
        Session.ActiveScreenContext().ResetDefaultBoundScreen("Ekran");
        Map = &Session.TileProject().AddMap("Swiat", TCharacterMapKind::cmkMap, 1024, 1024);
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x)
                Map->SetCell(x, y, {static_cast<std::uint16_t>(y / 64 % 2), static_cast<std::uint8_t>(random() % 128),
                                    random() % 5 == 0, 0});
    }

    // The command with the options dialog giving AWidth x AHeight screens; AConfirm answers the
    // summary question. The error it shows is kept in Error.
    bool Split(int AWidth, int AHeight, const std::function<bool(const std::string&)>& AConfirm)
    {
        Error.clear();
        TScreenWorldMigrationPort port;
        port.ShowOptionsDialog = [AWidth, AHeight](const TScreenWorldMigrationOptions& ADefaults,
                                                   const TDialogAcceptCheck<TScreenWorldMigrationOptions>&,
                                                   TScreenWorldMigrationOptions& AOptions) {
            AOptions = ADefaults;
            AOptions.ScreenWidthChars = static_cast<std::uint16_t>(AWidth);
            AOptions.ScreenHeightChars = static_cast<std::uint16_t>(AHeight);
            return true;
        };
        port.CaptureActiveScreen = [this] { Session.ActiveScreenContext().CaptureBoundScreen(nullptr); };
        port.Confirm = AConfirm;
        port.ShowError = [this](const std::string& AText) { Error = AText; };
        return ExecuteScreenWorldMigration(Session, Map, port);
    }
    // "the split was refused" with the error shown.
    std::string Refusal() const { return "the split was refused" + (Error.empty() ? std::string() : ": " + Error); }

    std::string Error;
};

void BM_MapSplitIntoScreens(benchmark::State& state)
{
    const bool afterYes = state.range(0) != 0;
    const int width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
    for (auto _ : state) {
        state.PauseTiming();
        auto big = std::make_unique<TBigMapSession>();
        state.ResumeTiming();
        TClock::time_point asked, answered;
        bool questioned = false;
        const TClock::time_point start = TClock::now();
        const bool split = big->Split(width, height, [&](const std::string&) {
            asked = TClock::now();
            questioned = true;
            answered = TClock::now();
            return afterYes;
        });
        const TClock::time_point end = TClock::now();
        // Refused before the question, or failed after Yes: nothing to time.
        if (!bench::Require(state, questioned && split == afterYes, big->Refusal())) break;
        state.SetIterationTime(afterYes ? Seconds(answered, end) : Seconds(start, asked));
        state.PauseTiming();
        big.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MapSplitIntoScreens)
    ->ArgNames({"after_yes", "w", "h"})
    ->Args({0, 300, 256})
    ->Args({1, 300, 256})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
// Once: a split that places each screen by checking all placed before takes minutes here.
BENCHMARK(BM_MapSplitIntoScreens)
    ->ArgNames({"after_yes", "w", "h"})
    ->Args({0, 16, 17})
    ->Args({1, 16, 17})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The 4 x 4 world map of the 300 x 256 split, made once; none when the split was refused.
struct TSplitProject {
    TBigMapSession Big;
    TAtariPalette Palette;
    std::uint32_t MapId = 0;

    TSplitProject()
    {
        if (Big.Split(300, 256, [](const std::string&) { return true; }) && Project().MapCount() > 0)
            MapId = Project().GetMap(Project().MapCount() - 1).Id();
    }
    TScreenWorldProject& Project() { return Big.Session.ActiveScreenContext().Project(); }
    const TWorldMap* Map() { return Project().FindMapById(MapId); }
    // Ends the benchmark when there is no world map to export.
    bool Require(benchmark::State& AState) { return bench::Require(AState, Map() != nullptr, Big.Refusal()); }
};

TSplitProject& SplitProject()
{
    static TSplitProject project;
    return project;
}

// A folder of the benchmark's own, removed again after.
struct TExportFolder {
    std::filesystem::path Path =
        std::filesystem::temp_directory_path() / ("orvik-bench-export-" + std::to_string(std::random_device()()));
    TExportFolder() { std::filesystem::create_directories(Path); }
    ~TExportFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
    std::filesystem::path Manifest() const { return Path / "swiat.worldmap.json"; }
};

void BM_WorldMapExportReplaceQuestion(benchmark::State& state)
{
    TSplitProject& split = SplitProject();
    const TExportFolder folder;
    if (!split.Require(state) || !bench::RunStep(state, "the first export", [&] {
            ExportWorldMap(folder.Manifest(), split.Map(), &split.Project(), DefaultWorldMapExportOptions(),
                           &split.Palette);
        }))
        return;
    TScreenWorkspaceController screens;
    TWorldMapWorkspaceController worldMaps;
    TScreenFeatureDialogPort dialogs;
    dialogs.ExecuteWorldMapExportDialog = [](TWorldMapExportOptions&) { return true; };
    std::string error;
    dialogs.ShowError = [&error](const std::string& AText) { error = AText; };
    dialogs.PlanWorldMapExport = [&split](const std::string& AFileName, const TWorldMap* AMap,
                                          const TWorldMapExportOptions& AOptions) {
        return PlanWorldMapExport(AFileName, AMap, &split.Project(), AOptions, &split.Palette);
    };
    // The person presses Save on the name of the set's manifest: the dialog asks the export's
    // question, and the person cancels.
    double seconds = 0;
    std::size_t questionLength = 0;
    dialogs.ChooseWorldMapExportFile =
        [&](const std::string&, const std::function<std::optional<std::string>(const std::string&)>& AQuestion,
            std::string&) {
            const TClock::time_point start = TClock::now();
            const std::optional<std::string> question = AQuestion(folder.Manifest().string());
            seconds = Seconds(start, TClock::now());
            questionLength = question ? question->size() : 0;
            return false;
        };
    TScreenFeatureCoordinator feature({&split.Big.Session, &screens, &worldMaps,
                                       [] { return TEditorWorkspaceState::ewsWorldMap; }},
                                      {}, {}, dialogs, {});
    for (auto _ : state) {
        feature.RunWorldMapCommand(TWorldMapCommand::wmcExport, split.MapId);
        if (!bench::Require(state, questionLength != 0 && error.empty(), "no replace question " + error)) break;
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_WorldMapExportReplaceQuestion)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_WorldMapExport16Screens(benchmark::State& state)
{
    TSplitProject& split = SplitProject();
    if (!split.Require(state)) return;
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<TExportFolder>();
        state.ResumeTiming();
        if (!bench::RunStep(state, "the export", [&] {
                WriteWorldMapExport(PlanWorldMapExport(folder->Manifest(), split.Map(), &split.Project(),
                                                       DefaultWorldMapExportOptions(), &split.Palette));
            }))
            break;
        state.PauseTiming();
        folder.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WorldMapExport16Screens)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvik::big_map_bench
