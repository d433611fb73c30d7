// The file dialog over a folder of 5,000 files: listed, sorted and put into the list in one
// navigation. Target: under 100 ms. And one key typed into the save dialog's name field while it
// shows what a 2048 x 2048 picture would be saved as. Target: a few milliseconds.
#include "BenchChecks.h"
#include "filedialog/EditorPendingFilePreview.h"
#include "filedialog/ui/OrvFileDialog.h"
#include "filedialog/ui/OrvFileDialogPreviewSide.h"
#include "model/AtariPalette.h"
#include "model/EditorSession.h"
#include "platform/Paths.h"
#include "QtBenchApplication.h"

#include <benchmark/benchmark.h>

#include <QLineEdit>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace orvik::file_dialog_bench {
namespace {

// A fresh temporary folder the dialog's settings go into, beside a program of the benchmark's own;
// both are undone at the end of the scope.
class TBenchFolder {
public:
    TBenchFolder()
    {
        std::random_device random;
        FPath = std::filesystem::temp_directory_path() / ("orvik-bench-" + std::to_string(random()));
        std::filesystem::create_directories(FPath);
        SetProgramFilePathOverride(FPath / "orvik");
    }
    ~TBenchFolder()
    {
        SetProgramFilePathOverride(std::nullopt);
        std::error_code ec;
        std::filesystem::remove_all(FPath, ec);
    }
    TBenchFolder(const TBenchFolder&) = delete;
    TBenchFolder& operator=(const TBenchFolder&) = delete;
    const std::filesystem::path& Path() const { return FPath; }

private:
    std::filesystem::path FPath;
};

void BM_FileDialogListsFiveThousandFiles(benchmark::State& state)
{
    bench::EnsureQtApplication();
    const TBenchFolder benchFolder;
    const std::filesystem::path& folder = benchFolder.Path();
    const std::filesystem::path files = folder / "files";
    std::filesystem::create_directories(files);
    const char* extensions[] = {".orv", ".png", ".bin", ".txt", ".xex"};
    for (int i = 0; i < 5000; ++i)
        std::ofstream(files / ("file" + std::to_string((i * 7919) % 5000) + extensions[i % 5])) << std::string(static_cast<std::size_t>(i % 97), 'x');
    TOrvFileDialogRequest request;
    request.InitialDirectory = folder.string();
    AddOrvFileFilter(request.Filters, TOrvFileFormatId::offAllFiles, "All", "*.*");
    request.DefaultFilterId = TOrvFileFormatId::offAllFiles;
    {
        TOrvFileDialogController controller(nullptr, request);
        for (auto _ : state)
            if (!bench::Require(state, controller.NavigateTo(files.string()) && controller.Browser().Count() >= 5000,
                                "the folder was not listed"))
                break;
    }
}
BENCHMARK(BM_FileDialogListsFiveThousandFiles)->Unit(benchmark::kMillisecond);

// Each iteration types one more letter of a long name, as a person does, once the dialog shows
// its first preview.
void BM_SaveDialogNameKeystroke(benchmark::State& state)
{
    bench::EnsureQtApplication();
    const TBenchFolder benchFolder;
    const std::filesystem::path& folder = benchFolder.Path();
    TEditorSession session(2048, 2048);
    TAtariPalette palette;
    TOrvFileDialogRequest request;
    request.Mode = TOrvFileDialogMode::ofdmSave;
    request.InitialDirectory = folder.string();
    AddOrvFileFilter(request.Filters, TOrvFileFormatId::offProject, "Project", "*.orv");
    request.DefaultFilterId = TOrvFileFormatId::offProject;
    request.PendingPreviewSource = std::make_shared<TEditorPendingFilePreviewSource>(
        &session, &palette, session.ColorRegisters(), TDliPmgRegisters{}, -1, nullptr);
    {
        TOrvFileDialogController controller(nullptr, request);
        auto* name = controller.Form()->findChild<QLineEdit*>(QStringLiteral("OrvFileDialogFileNameEdit"));
        // The preview as the dialog first shows it; the keys come after.
        QString typed = QStringLiteral("a");
        name->setText(typed);
        for (auto _ : state) {
            if (typed.size() > 40) typed.clear();
            typed += QChar(static_cast<char16_t>(u'a' + typed.size() % 26));
            name->setText(typed);
            if (controller.PreviewSide()->PreviewPicture().isNull())
                state.SkipWithError("the save preview shows no picture");
        }
    }
}
BENCHMARK(BM_SaveDialogNameKeystroke)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvik::file_dialog_bench
