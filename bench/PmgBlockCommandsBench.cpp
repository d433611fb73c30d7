// Copy, cut and paste of a whole 2048 x 2048 picture on the active player, as Ctrl+C, Ctrl+X and
// Ctrl+V without a selection do. The screen has a manual DLI program and a P/M path automation,
// so every per-line register lookup goes through the DLI feature's merged program. Each command
// must finish in a few tens of milliseconds.
#include "dli_pmg/DliFeatureCoordinator.h"
#include "dli_pmg/PmgFeatureCoordinator.h"
#include "model/AtariPalette.h"
#include "model/DliAutomation.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace orvik::pmg_block_commands_bench {
namespace {

constexpr int PictureSize = 2048;

class TScene {
public:
    TScene() : Session(PictureSize, PictureSize)
    {
        Session.BindLiveDocument();
        Session.ActiveScreenContext().ResetDefaultBoundScreen("Ekran 1");
        TDliColorProgram& program = Session.DliProgram();
        for (int i = 0; i < 64; ++i) {
            TDliColorEntry& entry = program.Add();
            entry.Line = static_cast<std::uint16_t>(i * 16);
            entry.PmgRegisterMask.Include(TDliPmgRegister::dprSIZEP0);
            entry.PmgRegisterValues[TDliPmgRegister::dprSIZEP0] = static_cast<std::uint8_t>(i % 4);
        }
        program.SortByLine();
        TDliAutomation& path =
            Session.ActiveScreenContext().CurrentDliAutomations()->Add(TDliAutomationKind::dakPmgPath, "droga");
        path.SetStartLine(0);
        path.SetEndLine(PictureSize - 1);
        TDliAutomationTrack& track = path.AddTrack(TDliAutomationTarget::ForPmg(TDliPmgRegister::dprHPOSP0));
        track.AddPoint(0, 60);
        track.AddPoint(PictureSize / 2, 180);
        track.AddPoint(PictureSize - 1, 60);
        TPmgDocument& pmg = Session.PmgDocument();
        pmg.SetEnabled(true);
        pmg.SetCanvasEditEnabled(true);
        pmg.SetResolution(TPmgResolution::pmrSingleLine);
        pmg.PlayerHPos()[0] = 100;
        pmg.PlayerVisible()[0] = true;
        ApplyDefaultPmgDisplayLineOffset(&pmg, PictureSize);
        FillPlayer();
        TDliFeatureUiPort dliUi;
        dliUi.QueryBaseColorRegisters = [] { return DefaultColorRegisters(); };
        Dli = std::make_unique<TDliFeatureCoordinator>(&Session, &Palette, &DliWorkspace, dliUi, TDliFeatureHostPort{});
        TPmgFeatureHostPort host;
        host.ActiveRenderProgram = [this] { return Dli->ActiveRenderProgram(); };
        Coordinator = std::make_unique<TPmgFeatureCoordinator>(&Session, &Palette, &Workspace, &Canvas,
                                                                TPmgFeatureUiPort{}, host);
    }

    void FillPlayer()
    {
        TPmgDocument& pmg = Session.PmgDocument();
        for (int line = 0; line < pmg.ActiveLineCount(); ++line)
            pmg.Players()[0][static_cast<std::size_t>(line)] = static_cast<std::uint8_t>(line * 37 + 11);
    }

    TRect WholeDisplay() const
    {
        const TAtariScreenGeometry& g = Session.ScreenGeometry();
        return {0, 0, GeometryTotalWidth(PictureSize, g), GeometryTotalHeight(PictureSize, g)};
    }

    TEditorSession Session;
    TAtariPalette Palette;
    TDliWorkspaceController DliWorkspace;
    std::unique_ptr<TDliFeatureCoordinator> Dli;
    TPmgWorkspaceController Workspace;
    TMainCanvasController Canvas;
    std::unique_ptr<TPmgFeatureCoordinator> Coordinator;
};

void BM_PmgCopyWholePicture(benchmark::State& state)
{
    TScene scene;
    const TRect rect = scene.WholeDisplay();
    for (auto _ : state) benchmark::DoNotOptimize(scene.Coordinator->CopyRectToClipboard(rect));
}
BENCHMARK(BM_PmgCopyWholePicture)->Unit(benchmark::kMillisecond);

void BM_PmgCutWholePicture(benchmark::State& state)
{
    TScene scene;
    const TRect rect = scene.WholeDisplay();
    for (auto _ : state) {
        // Bits to clear on every round; refilling 256 bytes costs nothing next to the cut.
        scene.FillPlayer();
        benchmark::DoNotOptimize(scene.Coordinator->CutRectToClipboard(rect));
    }
}
BENCHMARK(BM_PmgCutWholePicture)->Unit(benchmark::kMillisecond);

void BM_PmgPasteWholePicture(benchmark::State& state)
{
    TScene scene;
    const TRect rect = scene.WholeDisplay();
    // A checkerboard, so that the paste sets some bits and clears others.
    auto block = std::make_unique<TPmgClipboardBlock>();
    block->Width = rect.Width();
    block->Height = rect.Height();
    block->Bits.resize(static_cast<std::size_t>(block->Width) * static_cast<std::size_t>(block->Height));
    for (int y = 0; y < block->Height; ++y)
        for (int x = 0; x < block->Width; ++x)
            block->Bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(block->Width) + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>((x + y) % 2);
    scene.Workspace.SetClipboardBlock(std::move(block));
    for (auto _ : state) {
        scene.FillPlayer();
        benchmark::DoNotOptimize(scene.Coordinator->PasteClipboardAt(0, 0));
    }
}
BENCHMARK(BM_PmgPasteWholePicture)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvik::pmg_block_commands_bench
