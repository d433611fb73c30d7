#include "dli_pmg/PmgFeatureCoordinator.h"

#include "model/AtariPalette.h"
#include "model/DliAutomation.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvik::pmg_feature_coordinator_tests {
namespace {

class TFakeWindow : public IPmgFeatureWindow {
public:
    explicit TFakeWindow(TPmgFeatureWindowEvents AEvents) : Events(std::move(AEvents)) {}
    void UpdateData(const TAtariPalette*, TPmgDocument*) override { ++Updates; }
    TPmgFeatureWindowEvents Events;
    int Updates = 0;
};

// A 160 x 192 four-colour picture shown at zoom 2 x 2 without overscan; PMG on, canvas editing of
// P0 at HPOS 100 (its bits start at canvas x 104).
class PmgFeatureCoordinatorTest : public ::testing::Test {
protected:
    PmgFeatureCoordinatorTest()
    {
        Session.BindLiveDocument();
        Session.ActiveScreenContext().ResetDefaultBoundScreen("Ekran 1");
        TPmgDocument& pmg = Session.PmgDocument();
        pmg.SetEnabled(true);
        pmg.SetCanvasEditEnabled(true);
        pmg.PlayerHPos()[0] = 100;
        pmg.PlayerVisible()[0] = true;
        ApplyDefaultPmgDisplayLineOffset(&pmg, 192 * 2);
        Coordinator = std::make_unique<TPmgFeatureCoordinator>(&Session, &Palette, &Workspace, &Canvas, Ui(), Host());
    }

    TPmgFeatureUiPort Ui()
    {
        TPmgFeatureUiPort ui;
        ui.PushUndo = [this] { ++Undos; };
        ui.QueryPixelScreenWidth = [] { return 2; };
        ui.QueryPixelScreenHeight = [] { return 2; };
        ui.QueryDrawTool = [this] { return Tool; };
        ui.SetSettingsButtonDown = [this](bool ADown) { ButtonDown = ADown; };
        ui.QueryActiveRect = [this] { return Canvas.GetSelectionRect(); };
        return ui;
    }

    TPmgFeatureHostPort Host()
    {
        TPmgFeatureHostPort host;
        host.RegisterFactory = [this](std::function<void()> AFactory) { Factory = std::move(AFactory); };
        host.CreateWindow = [this](const TPmgFeatureWindowEvents& AEvents) {
            auto window = std::make_unique<TFakeWindow>(AEvents);
            FakeWindow = window.get();
            return window;
        };
        host.ShowWindowNear = [this](const std::function<void()>& ABeforeShow) {
            if (Factory) Factory();
            ABeforeShow();
            Shown = true;
            return true;
        };
        host.HideWindow = [this] { Shown = false; };
        host.WindowVisible = [this] { return Shown; };
        host.IsGraphicsWorkspace = [] { return true; };
        host.ActiveRenderProgram = [this] { return Render; };
        host.OpenAutomationPath = [this](int AIndex) { OpenedPath = AIndex; };
        return host;
    }

    // The canvas y of image row ARow's middle.
    static int RowY(int ARow) { return ARow * 2 + 1; }
    // Canvas x of P0's bit ABit at normal width (two sub-pixels, one canvas point each).
    static int BitX(int ABit) { return 104 + ABit * 2; }

    int NativeLineOfRow(int ARow)
    {
        int line = -1;
        EXPECT_TRUE(Coordinator->ScreenPixelYToNativeLine(ARow, line));
        return line;
    }

    std::uint8_t P0(int ALine) const { return Session.PmgDocument().Players()[0][ALine]; }

    // Single-line resolution; a path automation moves P0 one step right per line from image line
    // 100 on (HPOS 102 there) and a DLI entry makes it double wide from line 102 on, so every row
    // from 100 on lays P0's bits out differently.
    void UseSlantedWideningP0()
    {
        Session.PmgDocument().SetResolution(TPmgResolution::pmrSingleLine);
        ApplyDefaultPmgDisplayLineOffset(&Session.PmgDocument(), 192);
        AddPathFromLine100(TDliPmgRegister::dprHPOSP0, 102, 193);
        TDliColorEntry& wide = Session.DliProgram().Add();
        wide.Line = 102;
        wide.PmgRegisterMask.Include(TDliPmgRegister::dprSIZEP0);
        wide.PmgRegisterValues[TDliPmgRegister::dprSIZEP0] = 1;
        RenderMergedProgram();
    }

    // A path automation from image line 100 to the last (191) taking ARegister from AFirst to ALast.
    void AddPathFromLine100(TDliPmgRegister ARegister, int AFirst, int ALast)
    {
        TDliAutomation& path =
            Session.ActiveScreenContext().CurrentDliAutomations()->Add(TDliAutomationKind::dakPmgPath, "droga");
        path.SetStartLine(100);
        path.SetEndLine(191);
        TDliAutomationTrack& track = path.AddTrack(TDliAutomationTarget::ForPmg(ARegister));
        track.AddPoint(100, AFirst);
        track.AddPoint(191, ALast);
    }

    // The host renders the manual program with the automations merged, as the DLI feature does.
    void RenderMergedProgram()
    {
        MergeDliAutomations(&Session.DliProgram(), Session.ActiveScreenContext().CurrentDliAutomations(), 192,
                            &Merged, &Palette, nullptr);
        Render = &Merged;
    }

    void Stroke(TEditorMouseButton AButton, const std::vector<std::pair<int, int>>& APoints)
    {
        TShiftState shift;
        shift.Include(AButton == TEditorMouseButton::embLeft ? TShiftStateItem::ssLeft : TShiftStateItem::ssRight);
        Coordinator->HandlePaintMouseDown(AButton, APoints.front().first, APoints.front().second);
        for (std::size_t i = 1; i < APoints.size(); ++i)
            Coordinator->HandlePaintMouseMove(shift, APoints[i].first, APoints[i].second);
        Coordinator->FinishPaintStroke();
    }

    TEditorSession Session{160, 192};
    TAtariPalette Palette;
    TPmgWorkspaceController Workspace;
    TMainCanvasController Canvas;
    std::unique_ptr<TPmgFeatureCoordinator> Coordinator;
    std::function<void()> Factory;
    TFakeWindow* FakeWindow = nullptr;
    TDrawTool Tool = TDrawTool::dtPoint;
    bool Shown = false;
    bool ButtonDown = false;
    int Undos = 0;
    TDliColorProgram Merged;
    const TDliColorProgram* Render = nullptr;
    int OpenedPath = -1;
};

TEST_F(PmgFeatureCoordinatorTest, MissingCollaboratorIsRefused)
{
    EXPECT_THROW(TPmgFeatureCoordinator(nullptr, &Palette, &Workspace, &Canvas, {}, {}), EArgumentNilException);
    EXPECT_THROW(TPmgFeatureCoordinator(&Session, &Palette, nullptr, &Canvas, {}, {}), EArgumentNilException);
    EXPECT_THROW(TPmgFeatureCoordinator(&Session, &Palette, &Workspace, nullptr, {}, {}), EArgumentNilException);
}

TEST_F(PmgFeatureCoordinatorTest, EachStrokePushesOneUndoAtItsFirstRealChange)
{
    const int line = NativeLineOfRow(50);
    struct TCase {
        const char* Name;
        TEditorMouseButton Button;
        std::vector<std::pair<int, int>> Points;
        int Undos;
        std::uint8_t Bits;
    };
    // Each case starts where the previous one ended.
    const TCase cases[] = {
        {"left sets three bits", TEditorMouseButton::embLeft, {{BitX(0), RowY(50)}, {BitX(1), RowY(50)}, {BitX(7), RowY(50)}}, 1, 0xC1},
        {"the same bits again change nothing", TEditorMouseButton::embLeft, {{BitX(0), RowY(50)}, {BitX(7), RowY(50)}}, 0, 0xC1},
        {"a stroke starting on an equal bit pushes at the first change", TEditorMouseButton::embLeft, {{BitX(0), RowY(50)}, {BitX(3), RowY(50)}}, 1, 0xD1},
        {"right clears", TEditorMouseButton::embRight, {{BitX(0), RowY(50)}, {BitX(3), RowY(50)}}, 1, 0x41},
        {"outside the player nothing", TEditorMouseButton::embLeft, {{BitX(9), RowY(50)}, {10, RowY(50)}}, 0, 0x41},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const int before = Undos;
        Stroke(c.Button, c.Points);
        EXPECT_EQ(Undos - before, c.Undos);
        EXPECT_EQ(P0(line), c.Bits);
    }
}

TEST_F(PmgFeatureCoordinatorTest, LockedOrSwitchedOffObjectIsNeverPainted)
{
    Session.PmgDocument().PlayerLocked()[0] = true;
    Stroke(TEditorMouseButton::embLeft, {{BitX(0), RowY(50)}});
    Session.PmgDocument().PlayerLocked()[0] = false;
    Session.PmgDocument().SetCanvasEditEnabled(false);
    Stroke(TEditorMouseButton::embLeft, {{BitX(0), RowY(50)}});
    EXPECT_EQ(Undos, 0);
    EXPECT_EQ(P0(NativeLineOfRow(50)), 0);
}

TEST_F(PmgFeatureCoordinatorTest, DoubleLineResolutionPaintsOneBitFromEitherRowOfANativeLine)
{
    Session.PmgDocument().SetResolution(TPmgResolution::pmrDoubleLine);
    ApplyDefaultPmgDisplayLineOffset(&Session.PmgDocument(), 192 * 2);
    // Find two image rows that show the same native line.
    int row = 40;
    while (NativeLineOfRow(row) != NativeLineOfRow(row + 1)) ++row;
    const int line = NativeLineOfRow(row);
    Stroke(TEditorMouseButton::embLeft, {{BitX(2), RowY(row)}});
    EXPECT_EQ(P0(line), 0x20);
    Stroke(TEditorMouseButton::embRight, {{BitX(2), RowY(row + 1)}});
    EXPECT_EQ(P0(line), 0x00);
    EXPECT_EQ(Undos, 2);
}

TEST_F(PmgFeatureCoordinatorTest, WindowEditsBetweenTwoShowingsAreOneUndoStep)
{
    Coordinator->ToggleWindow();
    ASSERT_NE(FakeWindow, nullptr);
    EXPECT_TRUE(ButtonDown);
    const struct {
        const char* Name;
        std::function<void()> Between;
        int Edits;
        int Undos;
    } cases[] = {
        {"first visit", [] {}, 3, 1},
        {"no new showing", [] {}, 2, 0},
        {"closed and shown again", [this] {
             FakeWindow->Events.OnClose();
             Coordinator->ToggleWindow();
         }, 2, 1},
        {"docked", [this] { Coordinator->WindowDocked(); }, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Between();
        const int before = Undos;
        for (int i = 0; i < c.Edits; ++i) {
            FakeWindow->Events.OnBeforeChange();
            FakeWindow->Events.OnChanged(i % 2 == 0);
        }
        EXPECT_EQ(Undos - before, c.Undos);
    }
    EXPECT_TRUE(Session.Modified());
}

TEST_F(PmgFeatureCoordinatorTest, EditObjectKeysPickTheObjectAndTheSameKeySwitchesOff)
{
    Session.PmgDocument().SetEnabled(false);
    Session.PmgDocument().SetCanvasEditEnabled(false);
    const struct {
        int Tag;
        bool Editing;
        TPmgObjectKind Kind;
        int Index;
    } steps[] = {
        {0, true, TPmgObjectKind::pokPlayer, 0},  {0, false, TPmgObjectKind::pokPlayer, 0},
        {6, true, TPmgObjectKind::pokMissile, 2}, {3, true, TPmgObjectKind::pokPlayer, 3},
        {3, false, TPmgObjectKind::pokPlayer, 3}, {99, true, TPmgObjectKind::pokMissile, 3},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Tag);
        Coordinator->ToggleEditObject(s.Tag);
        const TPmgDocument& pmg = Session.PmgDocument();
        EXPECT_TRUE(pmg.Enabled());
        EXPECT_EQ(pmg.CanvasEditEnabled(), s.Editing);
        EXPECT_EQ(pmg.ActiveObjectKind(), s.Kind);
        EXPECT_EQ(pmg.ActiveObjectIndex(), s.Index);
    }
    Coordinator->ToggleSolo();
    EXPECT_TRUE(Workspace.SoloMode());
}

TEST_F(PmgFeatureCoordinatorTest, OperationStatuses)
{
    TPmgDocument& pmg = Session.PmgDocument();
    TWorkspaceCommandPlan rotate;
    rotate.TransformKind = TImageTransformKind::itkRotateRight;
    const int top = NativeLineOfRow(20);
    // Image rows of a player block 4 bits wide (8 image pixels at aspect 2: 2 sub-pixels per bit,
    // 2 per pixel) and of a missile block 1 bit wide.
    const struct {
        const char* Name;
        std::function<void()> Arrange;
        std::function<TPmgFeatureOperationStatus()> Act;
        TPmgFeatureOperationStatus Expected;
        int Undos;
    } cases[] = {
        {"paste with an empty clipboard on a locked object", [&] { pmg.PlayerLocked()[0] = true; },
         [&] { return Coordinator->PasteClipboardAt(0, 0); }, TPmgFeatureOperationStatus::pfosClipboardEmpty, 0},
        {"clear a locked object", [&] { pmg.PlayerLocked()[0] = true; },
         [&] { return Coordinator->ClearActiveScope(false); }, TPmgFeatureOperationStatus::pfosLocked, 0},
        {"rotate a locked object", [&] { pmg.PlayerLocked()[0] = true; },
         [&] { return Coordinator->ApplyTransform(rotate); }, TPmgFeatureOperationStatus::pfosLocked, 0},
        {"rotate 4 x 9 player bits",
         [&] {
             Canvas.SetSelectionRect(Coordinator->NativeRectToSelectionRect(0, 4, top, top + 9));
             Canvas.SetHasSelection(true);
         },
         [&] { return Coordinator->ApplyTransform(rotate); }, TPmgFeatureOperationStatus::pfosRotationDoesNotFit, 0},
        {"rotate 4 x 8 player bits",
         [&] {
             Canvas.SetSelectionRect(Coordinator->NativeRectToSelectionRect(0, 4, top, top + 8));
             Canvas.SetHasSelection(true);
         },
         [&] { return Coordinator->ApplyTransform(rotate); }, TPmgFeatureOperationStatus::pfosChanged, 1},
        {"rotate a 1 x 3 missile block",
         [&] {
             pmg.SetActiveObjectKind(TPmgObjectKind::pokMissile);
             pmg.MissileHPos()[0] = 100;
             pmg.MissileVisible()[0] = true;
             Canvas.SetSelectionRect(Coordinator->NativeRectToSelectionRect(0, 1, top, top + 3));
             Canvas.SetHasSelection(true);
         },
         [&] { return Coordinator->ApplyTransform(rotate); }, TPmgFeatureOperationStatus::pfosRotationDoesNotFit, 0},
        {"clear the whole object", [] {}, [&] { return Coordinator->ClearActiveScope(false); },
         TPmgFeatureOperationStatus::pfosChanged, 1},
        {"cut an empty rectangle", [] {}, [&] { return Coordinator->CutRectToClipboard({}); },
         TPmgFeatureOperationStatus::pfosNoRange, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        pmg.PlayerLocked()[0] = false;
        pmg.SetActiveObjectKind(TPmgObjectKind::pokPlayer);
        Canvas.SetHasSelection(false);
        c.Arrange();
        const int before = Undos;
        EXPECT_EQ(c.Act(), c.Expected);
        EXPECT_EQ(Undos - before, c.Undos);
    }
}

TEST_F(PmgFeatureCoordinatorTest, CopyThenPasteWritesTheBitsElsewhereAndClearCellsClear)
{
    const int from = NativeLineOfRow(30);
    const int to = NativeLineOfRow(60);
    Session.PmgDocument().Players()[0][from] = 0xA0;
    Session.PmgDocument().Players()[0][to] = 0xFF;
    // Bits 0..3 of P0 are image pixels 52..55 of the display.
    ASSERT_TRUE(Coordinator->CopyRectToClipboard({52, 30, 56, 31}));
    EXPECT_EQ(Coordinator->PasteClipboardAt(52, 60), TPmgFeatureOperationStatus::pfosChanged);
    EXPECT_EQ(P0(to), 0xAF);
}

TEST_F(PmgFeatureCoordinatorTest, CopyCutAndPasteFollowThePositionAndWidthOfEveryLine)
{
    // Single-line resolution: every image row its own native line. A path automation moves P0 one
    // step right per line from line 100 on (HPOS 102 there, so its first bit is image pixel 54 on
    // row 100, 55 on row 101, ...); a DLI entry makes it double wide (two pixels per bit) from
    // line 102 on. The commands work on pixels 54..57 of rows 98..104, where every row lays the
    // bits out differently.
    UseSlantedWideningP0();
    const TRect rect{54, 98, 58, 105};
    // Every line of P0 holds 1010 0101. Per row: the copied cells of pixels 54..57, the byte
    // left after the cut, and the byte a paste of the cut cells writes into a cleared player.
    const struct {
        int Row;
        const char* Cells;
        std::uint8_t AfterCut;
        std::uint8_t Pasted;
    } rows[] = {
        {98, "1001", 0x81, 0x24},  // base position: bits 2..5
        {99, "1001", 0x81, 0x24},
        {100, "1010", 0x05, 0xA0}, // bits 0..3
        {101, "0101", 0x05, 0xA0}, // pixel 54 lies left of the player: bits 0..2
        {102, "0011", 0x25, 0x80}, // double wide from pixel 56: bit 0 twice
        {103, "0001", 0x25, 0x80},
        {104, "0000", 0xA5, 0x00}, // the player starts right of the rectangle
    };
    for (int line = 0; line < Session.PmgDocument().ActiveLineCount(); ++line)
        Session.PmgDocument().Players()[0][static_cast<std::size_t>(line)] = 0xA5;
    const auto clipboardRow = [this, &rect](int ARow) {
        std::string cells;
        const TPmgClipboardBlock* block = Workspace.ClipboardBlock();
        for (int x = 0; x < rect.Width(); ++x)
            cells += block->Bits[static_cast<std::size_t>((ARow - rect.Top) * block->Width + x)] != 0 ? '1' : '0';
        return cells;
    };

    ASSERT_TRUE(Coordinator->CopyRectToClipboard(rect));
    for (const auto& r : rows) EXPECT_EQ(clipboardRow(r.Row), r.Cells) << "copy, row " << r.Row;
    Workspace.ClearClipboard();

    ASSERT_EQ(Coordinator->CutRectToClipboard(rect), TPmgFeatureOperationStatus::pfosChanged);
    for (const auto& r : rows) {
        SCOPED_TRACE("cut, row " + std::to_string(r.Row));
        EXPECT_EQ(clipboardRow(r.Row), r.Cells);
        EXPECT_EQ(P0(NativeLineOfRow(r.Row)), r.AfterCut);
    }

    for (int line = 0; line < Session.PmgDocument().ActiveLineCount(); ++line)
        Session.PmgDocument().Players()[0][static_cast<std::size_t>(line)] = 0;
    ASSERT_EQ(Coordinator->PasteClipboardAt(rect.Left, rect.Top), TPmgFeatureOperationStatus::pfosChanged);
    for (const auto& r : rows) EXPECT_EQ(P0(NativeLineOfRow(r.Row)), r.Pasted) << "paste, row " << r.Row;
    EXPECT_EQ(Undos, 2);
}

TEST_F(PmgFeatureCoordinatorTest, BitWidthFollowsADliLineThatMakesThePlayerQuadWide)
{
    TDliColorEntry& entry = Session.DliProgram().Add();
    entry.Line = 100;
    entry.PmgRegisterMask.Include(TDliPmgRegister::dprSIZEP0);
    entry.PmgRegisterValues[TDliPmgRegister::dprSIZEP0] = 3;
    // (image row, sub-pixels right of HPOS 100, expected bit)
    const struct {
        int Row;
        int SubX;
        int Bit;
    } cases[] = {{50, 0, 0}, {50, 2, 1}, {50, 15, 7}, {150, 2, 0}, {150, 8, 1}, {150, 63, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Row) + " " + std::to_string(c.SubX));
        int bit = -1;
        EXPECT_TRUE(Coordinator->NativeBitIndexAtSubX(104 + c.SubX, NativeLineOfRow(c.Row), bit));
        EXPECT_EQ(bit, c.Bit);
    }
}

TEST_F(PmgFeatureCoordinatorTest, DraggingAPositionChangesWhatSetsItOnThatLine)
{
    // From line 100 on a DLI entry sets HPOSP0 to 120 (canvas x 144); an automation path holds
    // HPOSP1 at 120 from line 100 on.
    TDliColorEntry& entry = Session.DliProgram().Add();
    entry.Line = 100;
    entry.PmgRegisterMask.Include(TDliPmgRegister::dprHPOSP0);
    entry.PmgRegisterValues[TDliPmgRegister::dprHPOSP0] = 120;
    AddPathFromLine100(TDliPmgRegister::dprHPOSP1, 120, 120);
    Session.PmgDocument().PlayerHPos()[1] = 100;
    Session.PmgDocument().PlayerVisible()[1] = true;
    RenderMergedProgram();
    Tool = TDrawTool::dtMove;
    const struct {
        const char* Name;
        int Player, X, Row, Dx;
        int Base, Entry;
        int OpenedPath;
    } cases[] = {
        {"base position, 5 sub-pixels is 2 steps", 0, 104, 50, 5, 102, 120, -1},
        {"below the entry the entry moves", 0, 144, 150, 4, 102, 122, -1},
        {"a position from a path opens the path", 1, 144, 150, 6, 100, 122, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Session.PmgDocument().SetActiveObjectIndex(c.Player);
        TShiftState left;
        left.Include(TShiftStateItem::ssLeft);
        Coordinator->HandleMoveMouseDown(TEditorMouseButton::embLeft, c.X, RowY(c.Row));
        Coordinator->HandleMoveMouseMove(left, c.X + c.Dx, RowY(c.Row));
        Coordinator->HandleMoveMouseUp(TEditorMouseButton::embLeft, c.X + c.Dx, RowY(c.Row));
        EXPECT_EQ(Session.PmgDocument().PlayerHPos()[c.Player], c.Base);
        EXPECT_EQ(entry.PmgRegisterValues[TDliPmgRegister::dprHPOSP0], c.Entry);
        EXPECT_EQ(OpenedPath, c.OpenedPath);
    }
    EXPECT_EQ(Undos, 2);
}

TEST_F(PmgFeatureCoordinatorTest, ADraggedBlockFollowsThePositionAndWidthOfEveryLineItCovers)
{
    // Single-line resolution, 8 rows of overscan above the picture (display row = image row + 8).
    // P0 stays at HPOS 100 above image line 100; from there a path automation moves it one step
    // right per line (HPOS 102 on line 100) and a DLI entry makes it double wide from line 102 on.
    // A block of bits 2..4 on image rows 60..64 is dragged 40 rows down and two bits right, onto
    // rows 100..104, where every row lays the bits out differently.
    constexpr int Over = 8;
    TAtariScreenGeometry geometry = Session.ScreenGeometry();
    geometry.OverscanTop = Over;
    Session.SetScreenGeometry(geometry);
    UseSlantedWideningP0();
    Tool = TDrawTool::dtMove;
    const std::uint8_t block[] = {0x38, 0x20, 0x38, 0x28, 0x20}; // bits 2..4: 111, 100, 111, 101, 100
    for (int i = 0; i < 5; ++i) Session.PmgDocument().Players()[0][NativeLineOfRow(Over + 60 + i)] = block[i];
    const auto canvasY = [](int AImageRow) { return (AImageRow + Over) * 2 + 1; };

    // Bit 3 of row 60, inside the outline of the base position's segment; then two pixels right.
    ASSERT_TRUE(Coordinator->HandleMoveMouseDown(TEditorMouseButton::embLeft, 111, canvasY(60)));
    ASSERT_NE(Workspace.MoveBlock(), nullptr);
    TShiftState left;
    left.Include(TShiftStateItem::ssLeft);
    ASSERT_TRUE(Coordinator->HandleMoveMouseMove(left, 115, canvasY(100)));

    // Per image row, the canvas x ranges (zoom 2) of the previewed bits: bit b of a player at
    // HPOS h lies from image pixel h - 48 + b x width.
    const struct {
        int Row;
        std::vector<std::pair<int, int>> Bits;
    } rows[] = {
        {100, {{116, 118}, {118, 120}, {120, 122}}}, // HPOS 102: bits 4, 5, 6
        {101, {{118, 120}}},                         // HPOS 103: bit 4
        {102, {{128, 132}, {132, 136}, {136, 140}}}, // HPOS 104, double wide: bits 4, 5, 6
        {103, {{130, 134}, {138, 142}}},             // HPOS 105: bits 4, 6
        {104, {{132, 136}}},                         // HPOS 106: bit 4
    };
    std::map<int, std::vector<std::pair<int, int>>> preview;
    for (const TRect& r : Coordinator->MovePreviewBitRects()) {
        EXPECT_EQ(r.Height(), 2) << r.Top;
        preview[r.Top / 2 - Over].emplace_back(r.Left, r.Right);
    }
    EXPECT_EQ(preview.size(), std::size(rows));
    for (const auto& r : rows) EXPECT_EQ(preview[r.Row], r.Bits) << "row " << r.Row;
    // The frame spans the block's bits on its top line, in display pixels.
    EXPECT_EQ(Canvas.MovePreviewRect(), (TRect{58, Over + 100, 61, Over + 105}));

    ASSERT_TRUE(Coordinator->HandleMoveMouseUp(TEditorMouseButton::embLeft, 115, canvasY(100)));
    EXPECT_EQ(Canvas.GetSelectionRect(), (TRect{58, 100, 61, 105}));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(P0(NativeLineOfRow(Over + 60 + i)), 0) << "left row " << 60 + i;
        EXPECT_EQ(P0(NativeLineOfRow(Over + 100 + i)), block[i] >> 2) << "dropped row " << 100 + i;
    }
    EXPECT_EQ(Undos, 1);
}

TEST_F(PmgFeatureCoordinatorTest, LockedObjectIsNeverMoved)
{
    Tool = TDrawTool::dtMove;
    Session.PmgDocument().PlayerLocked()[0] = true;
    Coordinator->HandleMoveMouseDown(TEditorMouseButton::embLeft, 104, RowY(50));
    EXPECT_FALSE(Workspace.HposDragActive());
    Coordinator->HandleMoveMouseUp(TEditorMouseButton::embLeft, 109, RowY(50));
    EXPECT_EQ(Session.PmgDocument().PlayerHPos()[0], 100);
    EXPECT_EQ(Undos, 0);
}

} // namespace
} // namespace orvik::pmg_feature_coordinator_tests
