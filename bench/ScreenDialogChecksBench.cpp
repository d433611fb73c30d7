// What a person waits for in the screen and world-map dialogs of a project near the file's limit
// whose open picture is a character screen of 65,535 sets, as large as the file holds (the open
// screen and its duplicates, each with its own copy of the sets): the dialog opening, an OK with a
// size the file has no room for (its check, then the search for the largest size that fits), and
// the OK of the size proposed, the step after it included. The dialogs are answered as the real
// ones answer (AcceptedByCheck); counters give each part in seconds ("open_s", "refused_ok_s",
// "second_ok_s", "step_s"), the time is the whole command.
#include "BenchChecks.h"
#include "model/CharacterGraphics.h"
#include "model/DialogAcceptCheck.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"
#include "model/files/ProjectFile.h"
#include "model/files/ProjectFileLimits.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/ScreenWorkspaceController.h"
#include "workspaces/WorldMapWorkspaceController.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvik::screen_dialog_checks_bench {
namespace {

using TClock = std::chrono::steady_clock;
constexpr auto Mode = TAtariGraphicsMode::agmFiveColorChar;
constexpr std::int64_t MostBytes = static_cast<std::int64_t>(ProjectFileMaxBytes);

double Seconds(TClock::time_point AFrom, TClock::time_point ATo)
{
    return std::chrono::duration<double>(ATo - AFrom).count();
}

// The project of every case: a 160 x 192 five-colour picture of 65,535 sets open, and ADuplicates
// copies of its screen. The cases bring the room left down with ballast of their own.
class TLargeProject {
public:
    explicit TLargeProject(int ADuplicates)
    {
        Session.BindLiveDocument();
        Session.SetGraphicsMode(Mode);
        TCharacterDocument& characters = Session.CharacterDocument();
        characters.SetGraphicsMode(Mode);
        characters.Screen().Resize(160 / CharacterCellWidth(Mode), 192 / CharacterCellHeight(Mode));
        for (int i = 0; i < MaxDocumentCharacterSets; ++i) {
            TCharacterSet& set = characters.AddCharacterSet();
            set.SetSourceFileName("fonts/large.fnt");
            set.SetByte(8, static_cast<std::uint8_t>(i));
        }
        TActiveScreenContext& context = Session.ActiveScreenContext();
        context.ResetDefaultBoundScreen("Ekran 1");
        context.CaptureBoundScreen(nullptr);
        for (int i = 0; i < ADuplicates; ++i)
            Project().DuplicateScreen(context.ActiveScreen(), "Ekran " + std::to_string(i + 2));
        Feature = std::make_unique<TScreenFeatureCoordinator>(
            TScreenFeatureParts{&Session, &Screens, &WorldMaps, [] { return TEditorWorkspaceState::ewsGraphics; }},
            TScreenFeatureCallbacks{}, TScreenFeatureUiPort{}, Dialogs(), TScreenFeatureWindowPort{});
    }

    TScreenWorldProject& Project() { return Session.ActiveScreenContext().Project(); }
    std::int64_t Room() const { return MostBytes - MeasureProjectFile(Session).FileBytes; }

    // Character screens of 2048 cells a row, which hold nothing the cases count but bytes, leave
    // ARoom bytes in the file; none when there is less already.
    std::vector<std::uint32_t> LeaveRoom(std::int64_t ARoom)
    {
        constexpr std::int64_t Row = 2048 + 2;
        std::vector<std::uint32_t> ids;
        for (std::int64_t left = Room() - ARoom; left > 4 * Row; left = Room() - ARoom) {
            TScreenDocument& screen = Project().AddScreen("Balast", 8, 8);
            screen.SetGraphicsMode(TAtariGraphicsMode::agmHiresChar);
            screen.CharacterDocument().AddCharacterSet();
            screen.CharacterDocument().Screen().Resize(
                2048, static_cast<int>(std::clamp<std::int64_t>(left / Row - 2, 1, 2048)));
            ids.push_back(screen.Id());
        }
        // The description of the first makes up the rest.
        if (!ids.empty() && Room() > ARoom)
            Project().FindScreenById(ids.front())
                ->SetDescription(std::string(static_cast<std::size_t>(Room() - ARoom), 'x'));
        return ids;
    }
    void Remove(const std::vector<std::uint32_t>& AScreens)
    {
        for (std::uint32_t id : AScreens) Project().DeleteScreenById(id);
    }

    // What a New screen of AWidth x AHeight adds, counted as its dialog counts it.
    std::int64_t NewScreenGrowth(int AWidth, int AHeight)
    {
        TScreenWorldProject aside;
        TScreenWorkspaceCreateOptions options;
        options.Name = "Nowy";
        options.Width = AWidth;
        options.Height = AHeight;
        options.GraphicsMode = Mode;
        const TScreenDocument& screen =
            TScreenWorkspaceController::AddConfiguredScreen(&aside, &Session.CharacterDocument(), options);
        const TLiveProjectStep step{.AddedScreen = &screen, .OpenedScreen = &screen};
        return LiveProjectGrowth(Session, MeasureProjectFile(Session), step).FileBytes;
    }

    TEditorSession Session{160, 192};
    TScreenWorkspaceController Screens;
    TWorldMapWorkspaceController WorldMaps;
    std::unique_ptr<TScreenFeatureCoordinator> Feature;
    // What the dialog is given and what happens in it.
    int TypedWidth = 0;
    int TypedHeight = 0;
    std::optional<TUnitSize> Proposed;
    int Errors = 0;
    TClock::time_point Started;
    TClock::time_point Shown;
    TClock::time_point Refused;
    TClock::time_point Closed;

private:
    // The dialog's two OKs as the real dialog runs them: the size typed, refused with a proposal;
    // the proposal, accepted. Without a proposal the person cancels.
    template <typename TOptions>
    bool TwoOks(const TOptions& ADefaults, const TDialogAcceptCheck<TOptions>& ACheck, TOptions& AResult)
    {
        Shown = TClock::now();
        TOptions typed = ADefaults;
        typed.Width = TypedWidth;
        typed.Height = TypedHeight;
        std::string error;
        std::optional<TOptions> proposal;
        const bool first = AcceptedByCheck(true, typed, ACheck, error, &proposal);
        Refused = TClock::now();
        Proposed.reset();
        bool accepted = first;
        if (!first && proposal) {
            Proposed = TUnitSize{proposal->Width, proposal->Height};
            accepted = AcceptedByCheck(true, *proposal, ACheck, error);
            typed = *proposal;
        }
        Closed = TClock::now();
        if (accepted) AResult = typed;
        return accepted;
    }

    TScreenFeatureDialogPort Dialogs()
    {
        TScreenFeatureDialogPort dialogs;
        dialogs.ShowError = [this](const std::string&) { ++Errors; };
        // The name proposed, with a few words more, as typed: checked once, then taken.
        dialogs.InputQuery = [this](const std::string&, const std::string&,
                                    const TDialogAcceptCheck<std::string>& ACheck, std::string& AValue) {
            Shown = TClock::now();
            AValue += " z poprawkami";
            std::string error;
            const bool accepted = !ACheck || ACheck(AValue, error);
            Refused = Closed = TClock::now();
            return accepted;
        };
        dialogs.ExecuteNewScreenDialog = [this](const TNewScreenOptions& ADefaults,
                                                const TDialogAcceptCheck<TNewScreenOptions>& ACheck,
                                                TNewScreenOptions& AResult) {
            return TwoOks(ADefaults, ACheck, AResult);
        };
        dialogs.ExecuteScreenPropertiesDialog = [this](const TNewScreenOptions& ADefaults,
                                                       const TDialogAcceptCheck<TNewScreenOptions>& ACheck,
                                                       TNewScreenOptions& AResult) {
            return TwoOks(ADefaults, ACheck, AResult);
        };
        dialogs.ExecuteWorldMapDefinitionDialog = [this](const std::string&, bool, bool,
                                                         const TWorldMapDialogOptions& ADefaults,
                                                         const TDialogAcceptCheck<TWorldMapDialogOptions>& ACheck,
                                                         TWorldMapDialogOptions& AResult) {
            return TwoOks(ADefaults, ACheck, AResult);
        };
        return dialogs;
    }
};

// One project for every case: making it takes seconds.
TLargeProject& Large()
{
    // The open screen and 12 copies: with its picture at the top of the file too, 14 times the
    // 65,535 sets, room for one more screen with them.
    static TLargeProject project(12);
    return project;
}

// Runs ACommand once a loop, with the counters of its dialog; AUndo puts the project back (not
// timed). ACheck says what must have happened.
template <typename TCommand, typename TUndo, typename TCheck>
void RunDialogCommand(benchmark::State& AState, TLargeProject& AProject, TCommand ACommand, TUndo AUndo,
                      TCheck ACheck)
{
    double open = 0, refused = 0, second = 0, step = 0;
    int runs = 0;
    for (auto _ : AState) {
        AProject.Errors = 0;
        AProject.Started = TClock::now();
        AProject.Shown = AProject.Refused = AProject.Closed = {};
        ACommand();
        const TClock::time_point done = TClock::now();
        AState.PauseTiming();
        const bool ok = bench::Require(AState, AProject.Shown != TClock::time_point{}, "the dialog was not shown") &&
                        ACheck();
        AUndo();
        if (!ok) break;
        AState.ResumeTiming();
        open += Seconds(AProject.Started, AProject.Shown);
        refused += Seconds(AProject.Shown, AProject.Refused);
        second += Seconds(AProject.Refused, AProject.Closed);
        step += Seconds(AProject.Closed, done);
        ++runs;
    }
    if (runs == 0) return;
    AState.counters["open_s"] = open / runs;
    AState.counters["refused_ok_s"] = refused / runs;
    AState.counters["second_ok_s"] = second / runs;
    AState.counters["step_s"] = step / runs;
    if (AProject.Proposed) {
        AState.counters["proposed_w"] = AProject.Proposed->Columns;
        AState.counters["proposed_h"] = AProject.Proposed->Rows;
    }
}

// New screen, 2048 x 2048 typed. Arg 1: the room left takes a smaller screen, which is proposed
// and made; arg 0: not even a screen of one cell fits (the search tries every size) and the
// person cancels.
void BM_NewScreenRefusedSize(benchmark::State& AState)
{
    TLargeProject& project = Large();
    const bool fits = AState.range(0) != 0;
    // Room for the sets and a screen of some rows, or a little less than a screen of one cell (a
    // name a few bytes longer or shorter changes nothing).
    const std::int64_t room =
        fits ? project.NewScreenGrowth(2048, 2048) - 3'000'000 : project.NewScreenGrowth(4, 8) - 100;
    const std::vector<std::uint32_t> ballast = project.LeaveRoom(room);
    project.TypedWidth = 2048;
    project.TypedHeight = 2048;
    const int screens = project.Project().ScreenCount();
    RunDialogCommand(
        AState, project, [&] { project.Feature->NewScreen(); },
        [&] {
            while (project.Project().ScreenCount() > screens)
                project.Project().DeleteScreenById(project.Project().GetScreen(screens).Id());
        },
        [&] {
            const bool made = project.Project().ScreenCount() == screens + 1;
            return bench::Require(AState, project.Errors == 0, "an error was shown") &&
                   bench::Require(AState, project.Proposed.has_value() == fits && made == fits,
                                  fits ? "no size was proposed and made" : "a size was proposed or made");
        });
    AState.counters["room_MB"] = static_cast<double>(project.Room()) / 1e6;
    project.Remove(ballast);
}
BENCHMARK(BM_NewScreenRefusedSize)->ArgName("fits")->Arg(1)->Arg(0)->Iterations(2)->Unit(benchmark::kMillisecond);

// The open screen duplicated under a name of its own, with room for the copy: the counts before
// the name is asked ("open_s") and of the name typed ("refused_ok_s", an OK that is taken).
void BM_DuplicateOpenScreen(benchmark::State& AState)
{
    TLargeProject& project = Large();
    const int screens = project.Project().ScreenCount();
    const std::uint32_t active = project.Session.ActiveScreenContext().ActiveScreenId();
    RunDialogCommand(
        AState, project, [&] { project.Feature->DuplicateScreen(active); },
        [&] {
            while (project.Project().ScreenCount() > screens)
                project.Project().DeleteScreenById(project.Project().GetScreen(screens).Id());
        },
        [&] {
            return bench::Require(AState, project.Errors == 0, "an error was shown") &&
                   bench::Require(AState, project.Project().ScreenCount() == screens + 1, "no copy was made");
        });
    AState.counters["room_MB"] = static_cast<double>(project.Room()) / 1e6;
}
BENCHMARK(BM_DuplicateOpenScreen)->Iterations(2)->Unit(benchmark::kMillisecond);

// The open screen's properties, 2048 x 2048 typed with room for a few rows more than it has.
void BM_ScreenPropertiesRefusedSize(benchmark::State& AState)
{
    TLargeProject& project = Large();
    const std::vector<std::uint32_t> ballast = project.LeaveRoom(200'000);
    project.TypedWidth = 2048;
    project.TypedHeight = 2048;
    const std::uint32_t active = project.Session.ActiveScreenContext().ActiveScreenId();
    RunDialogCommand(
        AState, project, [&] { project.Feature->EditScreenProperties(active); }, [] {},
        [&] {
            return bench::Require(AState, project.Errors == 0, "an error was shown") &&
                   bench::Require(AState, project.Proposed.has_value(), "no size was proposed");
        });
    AState.counters["room_MB"] = static_cast<double>(project.Room()) / 1e6;
    project.Remove(ballast);
}
BENCHMARK(BM_ScreenPropertiesRefusedSize)->Iterations(2)->Unit(benchmark::kMillisecond);

// A 100 x 100 world map resized to 4096 x 4096 with room for 40,000 cells more.
void BM_WorldMapResizeRefusedSize(benchmark::State& AState)
{
    TLargeProject& project = Large();
    const std::uint32_t map = project.Project().AddMap("Swiat", 100, 100).Id();
    const std::vector<std::uint32_t> ballast = project.LeaveRoom(160'000);
    project.TypedWidth = 4096;
    project.TypedHeight = 4096;
    RunDialogCommand(
        AState, project, [&] { project.Feature->RunWorldMapCommand(TWorldMapCommand::wmcResize, map); },
        [&] {
            if (TWorldMap* resized = project.Project().FindMapById(map)) resized->Resize(100, 100, {});
        },
        [&] {
            return bench::Require(AState, project.Errors == 0, "an error was shown") &&
                   bench::Require(AState, project.Proposed.has_value(), "no size was proposed");
        });
    AState.counters["room_MB"] = static_cast<double>(project.Room()) / 1e6;
    project.Remove(ballast);
    project.Project().DeleteMapById(map);
}
BENCHMARK(BM_WorldMapResizeRefusedSize)->Iterations(2)->Unit(benchmark::kMillisecond);

// A new world map of 4096 x 4096 typed with room for 40,000 cells.
void BM_NewWorldMapRefusedSize(benchmark::State& AState)
{
    TLargeProject& project = Large();
    const std::vector<std::uint32_t> ballast = project.LeaveRoom(160'000);
    project.TypedWidth = 4096;
    project.TypedHeight = 4096;
    const int maps = project.Project().MapCount();
    RunDialogCommand(
        AState, project, [&] { project.Feature->RunWorldMapCommand(TWorldMapCommand::wmcNew, 0); },
        [&] {
            while (project.Project().MapCount() > maps)
                project.Project().DeleteMapById(project.Project().GetMap(maps).Id());
        },
        [&] {
            return bench::Require(AState, project.Errors == 0, "an error was shown") &&
                   bench::Require(AState, project.Proposed.has_value(), "no size was proposed");
        });
    AState.counters["room_MB"] = static_cast<double>(project.Room()) / 1e6;
    project.Remove(ballast);
}
BENCHMARK(BM_NewWorldMapRefusedSize)->Iterations(1)->Unit(benchmark::kMillisecond);

// New screen of a five-colour picture whose characters are not built yet (as a picture of an older
// file opens): the save converts the picture first, and so each size the dialog tries is counted
// with the blank picture of that size converted. 2048 x 2048 typed, room for 2048 x 96.
void BM_NewScreenCharactersNotBuilt(benchmark::State& AState)
{
    TEditorSession session(160, 192);
    session.BindLiveDocument();
    session.SetGraphicsMode(Mode);
    session.ActiveScreenContext().ResetDefaultBoundScreen("Ekran 1");
    TScreenWorldProject& project = session.ActiveScreenContext().Project();
    for (int i = 0; i < 15; ++i) project.AddScreen("Duzy", 2048, 2048);
    project.AddScreen("Pas", 2048, static_cast<int>((ProjectMaxScreenPixels - MeasureProjectFile(session).ScreenPixels -
                                                     2048 * 100) / 2048));
    TScreenWorkspaceController screens;
    TWorldMapWorkspaceController worldMaps;
    TScreenFeatureDialogPort dialogs;
    double refused = 0;
    std::optional<TUnitSize> proposed;
    dialogs.ExecuteNewScreenDialog = [&](const TNewScreenOptions& ADefaults,
                                         const TDialogAcceptCheck<TNewScreenOptions>& ACheck, TNewScreenOptions&) {
        TNewScreenOptions typed = ADefaults;
        typed.Width = 2048;
        typed.Height = 2048;
        std::string error;
        std::optional<TNewScreenOptions> proposal;
        const TClock::time_point start = TClock::now();
        AcceptedByCheck(true, typed, ACheck, error, &proposal);
        refused += Seconds(start, TClock::now());
        if (proposal) proposed = TUnitSize{proposal->Width, proposal->Height};
        return false;
    };
    TScreenFeatureCoordinator feature(
        TScreenFeatureParts{&session, &screens, &worldMaps, [] { return TEditorWorkspaceState::ewsGraphics; }},
        TScreenFeatureCallbacks{}, TScreenFeatureUiPort{}, dialogs, TScreenFeatureWindowPort{});
    int runs = 0;
    for (auto _ : AState) {
        proposed.reset();
        feature.NewScreen();
        if (!bench::Require(AState, proposed.has_value(), "no size was proposed")) break;
        ++runs;
    }
    if (runs == 0) return;
    AState.counters["refused_ok_s"] = refused / runs;
    AState.counters["proposed_w"] = proposed->Columns;
    AState.counters["proposed_h"] = proposed->Rows;
}
BENCHMARK(BM_NewScreenCharactersNotBuilt)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvik::screen_dialog_checks_bench
