// Copy, cut and paste of a whole 2048 x 2048 picture on the active player, as Ctrl+C, Ctrl+X and
// Ctrl+V without a selection do, and a tall block of the player dragged with the move tool (the
// preview painted, a pointer step, the drop). The screen has a manual DLI program and a P/M path
// automation, so every per-line register lookup goes through the DLI feature's merged program.
// Each command must finish in a few tens of milliseconds, a paint or pointer step of the drag in
// a few.
#include "BenchChecks.h"
#include "canvas/Canvas.h"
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
        TPmgFeatureUiPort ui;
        ui.QueryDrawTool = [] { return TDrawTool::dtMove; };
        Coordinator = std::make_unique<TPmgFeatureCoordinator>(&Session, &Palette, &Workspace, &Canvas, ui, host);
    }

    void FillPlayer()
    {
        TPmgDocument& pmg = Session.PmgDocument();
        for (int line = 0; line < pmg.ActiveLineCount(); ++line)
            pmg.Players()[0][static_cast<std::size_t>(line)] = static_cast<std::uint8_t>(line * 37 + 11);
    }

    // Bits 1..6 of lines 20..219 set and grabbed by the move tool as one block, then dragged two
    // bits right and MoveDown lines down: the preview's rows lie on lines whose position and
    // size the DLI program changes.
    static constexpr int MoveTop = 20;
    static constexpr int MoveBottom = 220;
    static constexpr int MoveDown = 30;

    // False when the move tool did not take the block.
    bool GrabTallBlock()
    {
        TPmgDocument& pmg = Session.PmgDocument();
        for (int line = 0; line < pmg.ActiveLineCount(); ++line)
            pmg.Players()[0][static_cast<std::size_t>(line)] = line >= MoveTop && line < MoveBottom ? 0x7E : 0;
        int left = 0, right = 0, top = 0, bottom = 0;
        if (!Workspace.BeginNativeBlockMoveAt(&pmg, false, 1, 100, left, right, top, bottom)) return false;
        Canvas.SetDragging(true);
        StartRow = Coordinator->NativeLineToDisplayImageY(100);
        Canvas.SetDragStartPixel({0, StartRow});
        Canvas.SetDragCurrentPixel({0, StartRow});
        Canvas.SetMoveStartRect(Coordinator->NativeRectToImageRect(left, right, top, bottom));
        Workspace.UpdateBlockMovePreview(left + 2, top + MoveDown);
        Canvas.SetMovePreviewRect(
            Coordinator->NativeRectToImageRect(left + 2, right + 2, top + MoveDown, bottom + MoveDown));
        return true;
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
    int StartRow = 0;
};

void BM_PmgCopyWholePicture(benchmark::State& state)
{
    TScene scene;
    const TRect rect = scene.WholeDisplay();
    for (auto _ : state)
        if (!bench::Require(state, scene.Coordinator->CopyRectToClipboard(rect), "the copy was refused")) break;
}
BENCHMARK(BM_PmgCopyWholePicture)->Unit(benchmark::kMillisecond);

void BM_PmgCutWholePicture(benchmark::State& state)
{
    TScene scene;
    const TRect rect = scene.WholeDisplay();
    for (auto _ : state) {
        // Bits to clear on every round; refilling 256 bytes costs nothing next to the cut.
        scene.FillPlayer();
        if (!bench::Require(state, scene.Coordinator->CutRectToClipboard(rect) == TPmgFeatureOperationStatus::pfosChanged,
                            "the cut was refused"))
            break;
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
        if (!bench::Require(state, scene.Coordinator->PasteClipboardAt(0, 0) == TPmgFeatureOperationStatus::pfosChanged,
                            "the paste was refused"))
            break;
    }
}
BENCHMARK(BM_PmgPasteWholePicture)->Unit(benchmark::kMillisecond);

// One paint of the canvas while the block is dragged: the overlay of its 1200 set bits.
void BM_PmgMovePreviewTallBlock(benchmark::State& state)
{
    TScene scene;
    if (!bench::Require(state, scene.GrabTallBlock(), "the move tool did not take the block")) return;
    const TRect display = scene.WholeDisplay();
    TRgbImage image(display.Width(), display.Height());
    TRgbCanvasSurface surface(image);
    TCanvas canvas(surface);
    for (auto _ : state) scene.Coordinator->DrawMovePreview(canvas, true);
}
BENCHMARK(BM_PmgMovePreviewTallBlock)->Unit(benchmark::kMillisecond);

// One pointer step of the drag, alternating between two rows so that the preview moves each time.
void BM_PmgMovePointerStepTallBlock(benchmark::State& state)
{
    TScene scene;
    if (!bench::Require(state, scene.GrabTallBlock(), "the move tool did not take the block")) return;
    TShiftState left;
    left.Include(TShiftStateItem::ssLeft);
    int step = 0;
    for (auto _ : state) {
        const int row = scene.StartRow + (++step % 2 == 0 ? TScene::MoveDown : TScene::MoveDown + 1);
        if (!bench::Require(state, scene.Coordinator->HandleMoveMouseMove(left, 0, row), "the drag was not taken"))
            break;
    }
}
BENCHMARK(BM_PmgMovePointerStepTallBlock)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvik::pmg_block_commands_bench
