// A character picture as large as the project file holds, made, saved and opened through the real
// main window as a person does it: a five-colour picture with the preview shown, "Wczytaj
// charset..." of a font of 65,534 sets (65,535 with the picture's own), its screen duplicated,
// the project saved and opened in a fresh window.
//
// Memory, against the saved file's size ("file_bytes"):
//   make_peak  the most the heap held above the empty window while the project was made, its undo
//              steps included; held  what it holds when made;
//   save_peak  the most above that while saving;
//   open_peak  the most a fresh window's heap held above its own while opening the file.
// "*_per_file" are the same divided by the file's size; the "rss_*" ones are the resident set's
// rise (VmHWM), which also counts what the heap does not (Qt's own allocations).
//
// Time of the 65,535-set load and of its undo and redo with the preview shown: an undo or redo
// should take about as long as the load did.
#include "BenchChecks.h"
#include "BenchSettingsFolder.h"
#include "HeapCounter.h"
#include "QtBenchApplication.h"
#include "characters/CharacterPreviewCoordinator.h"
#include "mainwindow/coordinators/MainDocumentWorkflow.h"
#include "mainwindow/ui/MainForm.h"
#include "model/CharacterGraphics.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"
#include "model/WorkspaceCommandController.h"
#include "platform/AppText.h"
#include "platform/qt/AppEvents.h"
#include "workspaces/ScreenFeatureCoordinator.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace orvik::large_character_project_bench {
namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

// With the picture's own set the picture holds as many as a document can.
constexpr int FontSets = MaxDocumentCharacterSets - 1;

double Seconds(TClock::time_point AStart) { return std::chrono::duration<double>(TClock::now() - AStart).count(); }

// A font whose sets all differ, written once per run.
fs::path WriteFont(const fs::path& AFolder)
{
    const fs::path file = AFolder / "large.fnt";
    std::ofstream out(file, std::ios::binary);
    std::mt19937 random(7);
    std::vector<char> set(CharacterSetDataSize);
    for (int s = 0; s < FontSets; ++s) {
        for (char& byte : set) byte = static_cast<char>(random());
        out.write(set.data(), static_cast<std::streamsize>(set.size()));
    }
    return file;
}

// Peaks of the heap and of the resident set above where they stood when it was made.
class TPeakWatch {
public:
    TPeakWatch()
    {
        // Memory freed before is handed back, so that the resident set rises only with this step.
        malloc_trim(0);
        bench::ResetHeapPeak();
        FHeap = bench::LiveHeapBytes();
        bench::ResetResidentPeak();
        FResident = bench::ResidentBytes();
    }
    std::int64_t Heap() const { return bench::PeakHeapBytes() - FHeap; }
    std::int64_t Resident() const { return bench::PeakResidentBytes() - FResident; }

private:
    std::int64_t FHeap = 0;
    std::int64_t FResident = 0;
};

// The main window with its dialogs answered as a person would: names as proposed, questions Yes,
// files from the queue; the texts of its message boxes are kept.
class TProgram {
public:
    TProgram()
    {
        bench::EnsureQtApplication();
        SetAppMessageBoxHandler([this](const TAppMessageBox& ABox) {
            Boxes.push_back(ABox.Text);
            return ABox.Buttons.Contains(TMsgDlgBtn::mbYes) ? mrYes : mrOk;
        });
        TAppEvents::Instance().SetModalShownHook([](QWidget& AWindow) {
            if (auto* query = qobject_cast<QInputDialog*>(&AWindow)) return query->accept();
            if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) dialog->reject();
        });
    }
    ~TProgram()
    {
        Form.reset();
        TAppEvents::Instance().SetModalShownHook({});
        SetAppMessageBoxHandler({});
    }
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    void Start()
    {
        Form.reset();
        Form = std::make_unique<TMainForm>(std::vector<std::string>{"orvik"});
        Form->show();
        QApplication::processEvents();
        Form->SetFileDialogRunner([this](const TOrvFileDialogRequest&, TOrvFileDialogResult& AResult) {
            if (Files.empty()) return false;
            AResult.Accepted = true;
            AResult.FileNames = {Files.front().string()};
            Files.erase(Files.begin());
            return true;
        });
    }

    TEditorSession& Session() const { return Form->Session(); }
    int Sets() const { return Session().CharacterDocument().CharacterSetCount(); }
    int Screens() const { return Session().ActiveScreenContext().Project().ScreenCount(); }

    // A five-colour picture with the preview shown, as F8 shows it.
    bool ShowPreviewInACharacterMode()
    {
        Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
        Form->UpdateModeSpecificControls();
        Form->CharacterPreviewCoordinator().Toggle();
        QApplication::processEvents();
        return Form->CharacterPreviewWindow() != nullptr && Sets() == 1;
    }
    bool LoadFont(const fs::path& AFont)
    {
        Files = {AFont};
        Form->CharacterPreviewCoordinator().ExecuteAction(TCharacterPreviewAction::cpaAppendSets);
        QApplication::processEvents();
        return Sets() == FontSets + 1;
    }
    void Undo()
    {
        Form->ExecuteWorkspaceCommand(TWorkspaceEditCommand::wecUndo);
        QApplication::processEvents();
    }
    void Redo()
    {
        Form->ExecuteWorkspaceCommand(TWorkspaceEditCommand::wecRedo);
        QApplication::processEvents();
    }
    // "Duplikuj ekran..." of the active screen; false when it was refused.
    bool DuplicateScreen()
    {
        const int before = Screens();
        Form->ScreenFeature()->DuplicateScreen(Session().ActiveScreenContext().ActiveScreenId());
        QApplication::processEvents();
        return Screens() == before + 1;
    }
    void Save(const fs::path& AFile) { Form->DocumentWorkflow().SaveProjectFile(AFile.string()); }
    void Open(const fs::path& AFile)
    {
        Form->DocumentWorkflow().OpenProjectFile(AFile.string());
        QApplication::processEvents();
    }

    std::unique_ptr<TMainForm> Form;
    std::vector<fs::path> Files;
    std::vector<std::string> Boxes;
};

// The counters of one make, save and open.
void Report(benchmark::State& AState, std::int64_t AFile, std::int64_t AMakeHeap, std::int64_t AMakeResident,
            std::int64_t AHeld, std::int64_t ASaveHeap, std::int64_t AOpenHeap, std::int64_t AOpenResident)
{
    const double file = static_cast<double>(AFile);
    AState.counters["file_bytes"] = file;
    AState.counters["make_peak"] = static_cast<double>(AMakeHeap);
    AState.counters["held"] = static_cast<double>(AHeld);
    AState.counters["save_peak"] = static_cast<double>(ASaveHeap);
    AState.counters["open_peak"] = static_cast<double>(AOpenHeap);
    AState.counters["make_peak_per_file"] = static_cast<double>(AMakeHeap) / file;
    AState.counters["open_peak_per_file"] = static_cast<double>(AOpenHeap) / file;
    AState.counters["rss_make_per_file"] = static_cast<double>(AMakeResident) / file;
    AState.counters["rss_open_per_file"] = static_cast<double>(AOpenResident) / file;
}

// ADuplicates screens more than the first; -1: duplicated until the file's limit refuses one.
void MakeSaveAndOpen(benchmark::State& AState, int ADuplicates)
{
    const bench::TBenchSettingsFolder settings;
    const fs::path folder = fs::temp_directory_path() / ("orvik-bench-project-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path font = WriteFont(folder);
    const fs::path project = folder / "large.orv";
    for (auto _ : AState) {
        TProgram program;
        program.Start();
        if (!bench::Require(AState, program.ShowPreviewInACharacterMode(), "no preview in a character mode")) break;
        const TPeakWatch make;
        const std::int64_t start = bench::LiveHeapBytes();
        if (!bench::Require(AState, program.LoadFont(font), "the font was not loaded")) break;
        bool refused = false;
        for (int i = 0; ADuplicates < 0 || i < ADuplicates; ++i) {
            program.Boxes.clear();
            if (program.DuplicateScreen()) continue;
            refused = true;
            break;
        }
        if (ADuplicates < 0 && !bench::Require(AState, refused && !program.Boxes.empty(), "no duplicate was refused"))
            break;
        if (!bench::Require(AState, ADuplicates < 0 || program.Screens() == ADuplicates + 1, "a duplicate was refused"))
            break;
        const std::int64_t makeHeap = make.Heap();
        const std::int64_t makeResident = make.Resident();
        const std::int64_t held = bench::LiveHeapBytes() - start;
        const TPeakWatch save;
        if (!bench::RunStep(AState, "save", [&] { program.Save(project); })) break;
        const std::int64_t saveHeap = save.Heap();
        program.Start();
        const TPeakWatch open;
        if (!bench::RunStep(AState, "open", [&] { program.Open(project); })) break;
        if (!bench::Require(AState, program.Screens() == (ADuplicates < 0 ? program.Screens() : ADuplicates + 1),
                            "the opened project lost screens"))
            break;
        AState.counters["screens"] = program.Screens();
        Report(AState, static_cast<std::int64_t>(fs::file_size(project)), makeHeap, makeResident, held, saveHeap,
               open.Heap(), open.Resident());
    }
    std::error_code error;
    fs::remove_all(folder, error);
}

void BM_LargeCharacterProject(benchmark::State& AState) { MakeSaveAndOpen(AState, static_cast<int>(AState.range(0))); }
// One screen, and the four the first figures of the fault were taken with.
BENCHMARK(BM_LargeCharacterProject)->ArgName("duplicates")->Arg(0)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond);

void BM_CharacterProjectUpToTheFileLimit(benchmark::State& AState) { MakeSaveAndOpen(AState, -1); }
BENCHMARK(BM_CharacterProjectUpToTheFileLimit)->Iterations(1)->Unit(benchmark::kSecond);

// The load, then undo and redo of it, with the preview shown and the newest set chosen.
void BM_CharacterSetLoadUndoRedo(benchmark::State& AState)
{
    const bench::TBenchSettingsFolder settings;
    const fs::path folder = fs::temp_directory_path() / ("orvik-bench-sets-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path font = WriteFont(folder);
    TProgram program;
    program.Start();
    double load = 0, undo = 0, redo = 0;
    if (bench::Require(AState, program.ShowPreviewInACharacterMode(), "no preview in a character mode")) {
        const TClock::time_point start = TClock::now();
        const bool loaded = program.LoadFont(font);
        load = Seconds(start);
        if (bench::Require(AState, loaded, "the font was not loaded"))
            program.Form->SelectCharacter(FontSets, 0, false, true);
    }
    int steps = 0;
    for (auto _ : AState) {
        if (AState.error_occurred()) break;
        TClock::time_point start = TClock::now();
        program.Undo();
        undo += Seconds(start);
        if (!bench::Require(AState, program.Sets() == 1, "the undo did not take the sets back")) break;
        start = TClock::now();
        program.Redo();
        redo += Seconds(start);
        if (!bench::Require(AState, program.Sets() == FontSets + 1, "the redo did not bring the sets back")) break;
        ++steps;
    }
    AState.counters["load_s"] = load;
    AState.counters["undo_s"] = steps > 0 ? undo / steps : 0;
    AState.counters["redo_s"] = steps > 0 ? redo / steps : 0;
    std::error_code error;
    fs::remove_all(folder, error);
}
BENCHMARK(BM_CharacterSetLoadUndoRedo)->Iterations(2)->Unit(benchmark::kSecond);

} // namespace
} // namespace orvik::large_character_project_bench
