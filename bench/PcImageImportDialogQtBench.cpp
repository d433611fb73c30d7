// The PC picture import dialog over a phone photo (4000 x 3000, 8 and 16 bits per channel): from
// the file to the dialog with its first previews, one option changed (dithering, "Pick Atari
// colours"), and OK to the picture imported into the document. Targets: the first previews within
// the decode time plus a few tens of milliseconds, an option change and OK in a few tens.
#include "BenchChecks.h"
#include "PhotoPicture.h"
#include "QtBenchApplication.h"

#include "exchange/ui/PcImageImportDialog.h"
#include "mainwindow/coordinators/MainProjectCommands.h"
#include "model/CharacterConverter.h"
#include "model/AtariPalette.h"
#include "model/EditorSession.h"
#include "platform/qt/AppEvents.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>

#include <chrono>

namespace orvik::pc_import_dialog_bench {
namespace {

using enum TAtariGraphicsMode;

template <class T>
T* Child(QWidget& AWindow, const char* AName)
{
    T* child = AWindow.findChild<T*>(QString::fromLatin1(AName));
    if (child == nullptr) throw std::runtime_error(std::string("no control ") + AName);
    return child;
}

// The dialog's info label shows an error instead of the previews.
bool PreviewFailed(QWidget& AWindow) { return !Child<QLabel>(AWindow, "PcImportInfoLabel")->text().isEmpty(); }

void BM_PcImportDialogOpens(benchmark::State& state)
{
    bench::EnsureQtApplication();
    const auto& photo = bench::PhotoPicture(static_cast<int>(state.range(0)));
    TAtariPalette palette;
    for (auto _ : state) {
        const auto dialog = CreatePcImageImportDialog(nullptr, photo.Path(), agmFourColorWide, false, palette,
                                                      DefaultColorRegisters());
        if (PreviewFailed(*dialog)) state.SkipWithError("the dialog showed an error");
    }
    state.SetLabel(state.range(0) == 16 ? "16 bit" : "8 bit");
}
BENCHMARK(BM_PcImportDialogOpens)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(3);

// 0 dithering stepped through its three choices, 1 "Pick Atari colours" turned on and off.
void BM_PcImportDialogOptionChange(benchmark::State& state)
{
    bench::EnsureQtApplication();
    const auto& photo = bench::PhotoPicture(8);
    TAtariPalette palette;
    const auto dialog =
        CreatePcImageImportDialog(nullptr, photo.Path(), agmFourColorWide, false, palette, DefaultColorRegisters());
    auto* dither = Child<QComboBox>(*dialog, "PcImportDitherCombo");
    auto* automatic = Child<QCheckBox>(*dialog, "PcImportAutoColorsCheck");
    int step = 0;
    for (auto _ : state) {
        ++step;
        if (state.range(0) == 0) {
            dither->setCurrentIndex(step % 3);
            emit dither->activated(step % 3);
        } else {
            automatic->click();
        }
        if (PreviewFailed(*dialog)) state.SkipWithError("the dialog showed an error");
    }
    state.SetLabel(state.range(0) == 0 ? "dithering" : "Atari colours");
}
BENCHMARK(BM_PcImportDialogOptionChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(6);

// From the click on OK to the picture converted into the document, with or without "Pick Atari
// colours".
void BM_PcImportDialogOk(benchmark::State& state)
{
    bench::EnsureQtApplication();
    const auto& photo = bench::PhotoPicture(8);
    const bool automaticColours = state.range(0) != 0;
    TAtariPalette palette;
    TEditorSession session(160, 192);
    std::chrono::steady_clock::time_point clicked;
    TAppEvents::Instance().SetModalShownHook([&](QWidget& AWindow) {
        if (automaticColours) Child<QCheckBox>(AWindow, "PcImportAutoColorsCheck")->click();
        clicked = std::chrono::steady_clock::now();
        Child<QAbstractButton>(AWindow, "PcImportOkButton")->click();
    });
    for (auto _ : state) {
        TPcImageImportOptions options;
        if (!ExecutePcImageImportDialog(nullptr, photo.Path(), agmFourColorWide, false, palette,
                                        DefaultColorRegisters(), options)) {
            state.SkipWithError("the dialog was not accepted");
            break;
        }
        TCharacterConversionStats stats;
        if (!bench::RunStep(state, "the import", [&] {
                ImportPcImageToSession(&session, palette, photo.Path().string(), PcImportRequestFromOptions(options),
                                       stats);
            }))
            break;
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count());
    }
    TAppEvents::Instance().SetModalShownHook({});
    state.SetLabel(automaticColours ? "Atari colours" : "registers as they are");
}
BENCHMARK(BM_PcImportDialogOk)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace orvik::pc_import_dialog_bench
