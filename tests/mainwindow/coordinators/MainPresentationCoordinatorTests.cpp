/*
 * Drives a main presentation coordinator through ports that are lambdas over the fixture's plain
 * fields. A test sets fields, session, canvas or workspace state, calls the coordinator, and
 * compares what the ports recorded. Status text is joined into one string, slot placements are
 * kept with a count of layouts, and undo and capture requests go to a log. Since the ports read
 * the fields when they are called, one coordinator can serve a whole table of cases.
 */
#include "mainwindow/coordinators/MainPresentationCoordinator.h"

#include "canvas/CanvasTestSupport.h"
#include "canvas/GraphicsWorkspaceHost.h"
#include "canvas/MainCanvasController.h"
#include "model/EditorCommands.h"
#include "dli_pmg/PmgWorkspaceController.h"
#include "mainwindow/WorkspaceStateController.h"
#include "model/AtariGraphicsModes.h"
#include "model/EditorSession.h"
#include "model/PmgGraphics.h"
#include "model/ScreenWorldModel.h"
#include "platform/Errors.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/StampWorkspaceController.h"
#include "workspaces/TileWorkspaceController.h"
#include "workspaces/WorldMapWorkspaceController.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvik::main_presentation_coordinator_tests {
namespace {

using enum TAtariGraphicsMode;
using enum TDrawTool;
using enum TEditorWorkspaceState;
using enum TStatusInfoItem;

TStatusInfoItems AllItems()
{
    return StatusItemsFromMask(AllStatusInfoBits);
}

// A bound 40 x 24 session with the shell, the slot panels and the features played by ports that
// record what they are handed.
class PresentationFixture : public testing::Test {
protected:
    // The screen is bound and reset before the coordinator is built on the session. The port
    // lambdas hold this, so a test can change Tool, Items or PickedCode afterwards without
    // building the coordinator again.
    PresentationFixture()
    {
        (void)Session.BindLiveDocument();
        Session.ActiveScreenContext().ResetDefaultBoundScreen("A");
        TMainPresentationPort port;
        port.QueryDrawTool = [this] { return Tool; };
        port.QueryPatternToolsAvailable = [this] { return PatternTools; };
        port.PushUndo = [this] { Log.push_back("undo"); };
        port.CaptureActiveScreen = [this] { Log.push_back("capture"); };
        port.QueryTextToolStatus = [] { return std::string("Tekst: abc"); };
        TMainPresentationUiPort ui;
        ui.SetStatusLine = [this](const TStatusLineParts& ALine) { Status = JoinStatusLine(ALine); };
        ui.StatusItems = [this] { return Items; };
        ui.ToolComboText = [this] { return ToolText; };
        ui.PlaceSlotPanels = [this](const TPaletteSlotPlacements& APlacements) {
            Placements = APlacements;
            ++Layouts;
        };
        ui.UpdatePmgQuickControls = [this](std::int32_t AActive, const std::array<TColor, 8>&, bool, bool) {
            PmgActive = AActive;
        };
        ui.PickSlotColor = [this](int, std::uint8_t) { return PickedCode; };
        ui.DliEffectiveColorRegistersForLine = [this](std::int32_t ALine) {
            TAtariColorRegisters registers = Session.ColorRegisters();
            // Lines from 10 on get another COLPF0.
            if (ALine >= 10) registers[TAtariColorRegister::acrCOLPF0] = 0x46;
            return registers;
        };
        Ui = ui;
        Coordinator = std::make_unique<TMainPresentationCoordinator>(&Session, &Palette, &Workspace, &Canvas,
                                                                     &WorldMaps, &Tiles, &Maps, &Pmg, &Stamp,
                                                                     &TileGrid, port, ui);
    }

    TEditorSession Session{40, 24};
    TAtariPalette Palette = test::ColourfulPalette();
    TWorkspaceStateController Workspace;
    TMainCanvasController Canvas;
    TWorldMapWorkspaceController WorldMaps;
    TTileWorkspaceController Tiles;
    TMapWorkspaceController Maps;
    TPmgWorkspaceController Pmg;
    TStampWorkspaceController Stamp;
    bool TileGrid = false;
    TDrawTool Tool = dtPoint;
    bool PatternTools = false;
    std::string ToolText = "Olowek";
    TStatusInfoItems Items = AllItems();
    // A negative code plays a colour pick that was cancelled.
    int PickedCode = -1;
    std::string Status;
    TPaletteSlotPlacements Placements{};
    int Layouts = 0;
    // Starts at a number that no case expects, neither -1 for no object nor a button index, so a
    // missing update fails the comparison.
    std::int32_t PmgActive = -2;
    std::vector<std::string> Log;
    TMainPresentationUiPort Ui;
    // Declared last, so it is destroyed first, while the session, palette and controllers it was
    // given by pointer still exist.
    std::unique_ptr<TMainPresentationCoordinator> Coordinator;
};

// The empty selection reads as the whole image, while {1, 1, 4, 3} gives 4 - 1 by 3 - 1, hence
// 3x2. With the tile grid on, cursor 17,9 splits into tile 2,1 and remainder 1,1, as 17 = 2 * 8 +
// 1 and 9 = 1 * 8 + 1. An empty combo text falls back to a name for the tool itself, and the text
// tool adds its own status.
TEST_F(PresentationFixture, TheGraphicsStatusLineShowsTheChosenItemsAndFollowsTheCursor)
{
    struct TCase {
        const char* Name;
        TStatusInfoItems Items;
        std::optional<TPoint> Cursor;
        bool TileGrid;
        TRect Selection;
        std::string ToolText;
        TDrawTool Tool;
        std::string Expected;
    };
    const TCase cases[] = {
        {"every item", AllItems(), TPoint{17, 9}, false, {}, "Olowek", dtPoint,
         "Rozmiar: 40x24 px | Narzedzie: Olowek | Zakres: caly obraz | Kursor: 17,9 | Undo: 0 | Redo: 0 | Paleta: test"},
        {"another cursor", {siiCursor}, TPoint{3, 20}, false, {}, "Olowek", dtPoint, "Kursor: 3,20"},
        {"no cursor", {siiCursor}, std::nullopt, false, {}, "Olowek", dtPoint, "Kursor: -"},
        {"tile grid", {siiCursor}, TPoint{17, 9}, true, {}, "Olowek", dtPoint, "Kursor: 17,9 | Kafelek: 2,1 + 1,1"},
        {"selection", {siiScope}, std::nullopt, false, {1, 1, 4, 3}, "Olowek", dtPoint, "Zakres: 3x2"},
        {"combo without an item", {siiTool}, std::nullopt, false, {}, "", dtPoint, "Narzedzie: Punkt"},
        {"text tool", {siiTool}, std::nullopt, false, {}, "Tekst", dtText, "Narzedzie: Tekst | Tekst: abc"},
        {"nothing", {}, TPoint{17, 9}, false, {}, "Olowek", dtPoint, ""},
    };
    for (const TCase& c : cases) {
        Items = c.Items;
        TileGrid = c.TileGrid;
        ToolText = c.ToolText;
        Tool = c.Tool;
        // The canvas keeps its cursor from case to case. Without the clearing branch, the row
        // without a cursor would still show 3,20 from the row before it.
        if (c.Cursor)
            Canvas.SetKeyboardCursorState(*c.Cursor, true);
        else
            Canvas.ClearKeyboardCursor();
        Canvas.SetSelectionRect(c.Selection);
        Coordinator->UpdateStatus();
        EXPECT_EQ(Status, c.Expected) << c.Name;
    }
}

// An active paste preview replaces the usual items: although scope and size are switched on, the
// line holds the paste instructions, the preview position 7,5 and the block's 3x2 instead of the
// picture's 40x24.
TEST_F(PresentationFixture, APastePreviewShowsWhereTheClipboardBlockGoesAndItsSize)
{
    TGraphicsWorkspaceHost host(&Session, &Canvas, {}, {});
    auto block = std::make_unique<TClipboardBlock>();
    block->Width = 3;
    block->Height = 2;
    block->Pixels.assign(6, 1);
    block->MaskBits.assign(6, 0);
    host.ReplaceClipboardBlock(std::move(block));
    Coordinator->AttachGraphicsWorkspace(&host);
    Canvas.SetPastePreviewActive(true);
    Canvas.SetPastePreviewPos({7, 5});
    Items = {siiScope, siiSize};
    Coordinator->UpdateStatus();
    EXPECT_EQ(Status, "Wklejanie: przesun myszka, lewy klik zatwierdza, Alt pomija wybrany kolor, prawy klik/Esc "
                      "anuluje | Pozycja: 7,5 | Rozmiar: 3x2");
}

// Without an ActiveTile callback the tile workspace shows the picture's status; with a callback
// that returns null it reports that there is no tile, and the world map does likewise. The map
// workspace gets no callback of its own here, so the last check falls back to the picture's size.
TEST_F(PresentationFixture, AWorkspaceWithoutItsFeatureFallsThroughToThePictureStatus)
{
    Items = {siiSize};
    Workspace.TransitionTo(ewsTile);
    Coordinator->UpdateStatus();
    EXPECT_EQ(Status, "Rozmiar: 40x24 px");

    TMainPresentationUiPort ui = Ui;
    ui.ActiveTile = [] { return static_cast<const TMapTileDefinition*>(nullptr); };
    ui.ActiveWorldMap = [] { return static_cast<const TWorldMap*>(nullptr); };
    TMainPresentationCoordinator withFeatures(&Session, &Palette, &Workspace, &Canvas, &WorldMaps, &Tiles, &Maps,
                                              &Pmg, &Stamp, &TileGrid, {}, ui);
    withFeatures.UpdateStatus();
    EXPECT_EQ(Status, "Brak tilesa");
    Workspace.TransitionTo(ewsWorldMap);
    withFeatures.UpdateStatus();
    EXPECT_EQ(Status, "Brak mapy swiata");
    Workspace.TransitionTo(ewsMap);
    withFeatures.UpdateStatus();
    EXPECT_EQ(Status, "Rozmiar: 40x24 px");
}

// The row's left edge depends on the tool. In the graphics workspace the point tool starts at 72
// even with pattern tools available, the brush at 278, text at 266, and the line at 266 or 72
// depending on pattern tools. The tile workspace keeps 72 even for the brush. Slots stand 26
// apart, so slot 3 of the brush row is at 278 + 3 * 26 = 356.
TEST_F(PresentationFixture, TheSlotPanelsStandWhereTheToolLeavesRoomAndShowTheModesColours)
{
    struct TCase {
        TAtariGraphicsMode Mode;
        TEditorWorkspaceState State;
        TDrawTool Tool;
        bool PatternTools;
        std::int32_t BaseLeft;
        int Visible;
    };
    const TCase cases[] = {
        {agmFourColorWide, ewsGraphics, dtPoint, true, 72, 4},
        {agmFourColorWide, ewsGraphics, dtBrush, false, 278, 4},
        {agmFourColorWide, ewsGraphics, dtLine, true, 266, 4},
        {agmFourColorWide, ewsGraphics, dtLine, false, 72, 4},
        {agmFourColorWide, ewsGraphics, dtText, false, 266, 4},
        {agmFourColorWide, ewsTile, dtBrush, true, 72, 4},
        {agmFiveColorChar, ewsGraphics, dtPoint, false, 72, 5},
        {agmGtiaNineColor, ewsGraphics, dtPoint, false, 72, 9},
        {agmGtiaSixteenColors, ewsGraphics, dtPoint, false, 72, 16},
        {agmMonoHires, ewsGraphics, dtPoint, false, 72, 2},
    };
    for (const TCase& c : cases) {
        Session.SetGraphicsMode(c.Mode);
        Workspace.TransitionTo(c.State);
        Tool = c.Tool;
        PatternTools = c.PatternTools;
        Coordinator->UpdateSlotPanels();
        for (int i = 0; i < PaletteSlotCapacity; ++i) {
            const TPaletteSlotPlacement& slot = Placements[static_cast<std::size_t>(i)];
            EXPECT_EQ(slot.Visible, i < c.Visible) << static_cast<int>(c.Mode) << " slot " << i;
            EXPECT_EQ(slot.Hint.empty(), i >= c.Visible) << static_cast<int>(c.Mode) << " slot " << i;
            if (slot.Visible) {
                EXPECT_EQ(slot.Bounds.Left, c.BaseLeft + 26 * i) << static_cast<int>(c.Tool);
            }
        }
    }
}

// The active slot is limited to the mode's slot count less one. Two colours turn slot 3 into 1 and
// four turn 15 into 3, while 15 of sixteen shades and 4 of five character colours are already last
// and stay.
TEST_F(PresentationFixture, AModeWithFewerColoursMovesTheActiveSlotToItsLast)
{
    struct TCase {
        TAtariGraphicsMode Mode;
        std::int32_t Before, After;
    };
    for (const TCase& c : {TCase{agmMonoHires, 3, 1}, TCase{agmMonoHires, 1, 1}, TCase{agmFourColorWide, 15, 3},
                           TCase{agmGtiaSixteenShades, 15, 15}, TCase{agmFiveColorChar, 4, 4}}) {
        Session.SetGraphicsMode(c.Mode);
        Session.SetActiveSlot(c.Before);
        Coordinator->UpdateSlotPanels();
        EXPECT_EQ(Session.ActiveSlot(), c.After) << static_cast<int>(c.Mode) << " " << c.Before;
    }
}

TEST_F(PresentationFixture, TheSlotPanelsAreReLaidOnlyWhenTheCursorsLineHasOtherColours)
{
    struct TStep {
        std::int32_t Line;
        int Layouts;
    };
    // Lines 0..9 share their registers, lines from 10 on have another COLPF0.
    const TStep steps[] = {{0, 1}, {5, 1}, {9, 1}, {10, 2}, {20, 2}, {3, 3}};
    for (const TStep& step : steps) {
        Canvas.SetKeyboardCursorState({4, step.Line}, true);
        Coordinator->RefreshPalettePanelsForCursor();
        EXPECT_EQ(Layouts, step.Layouts) << step.Line;
    }
    EXPECT_EQ(Coordinator->PalettePanelColorRegisters()[TAtariColorRegister::acrCOLPF0],
              Session.ColorRegisters()[TAtariColorRegister::acrCOLPF0]);
    // A full refresh lays them out whatever the cache holds.
    Coordinator->UpdateSlotPanels();
    EXPECT_EQ(Layouts, 4);
}

// In the nine-colour mode slot 1 maps to COLPM1, which is player 1's colour too, so the pick has
// to reach both the registers and the player/missile document. The playfield rows leave the
// players alone: slot 2 goes to COLPF1, and slot 1 of the compatible mode to COLPF0.
TEST_F(PresentationFixture, ARightClickPicksTheSlotsAtariColourAndAPlayerSlotColoursThePlayerToo)
{
    struct TCase {
        const char* Name;
        TAtariGraphicsMode Mode;
        int Slot;
        int Picked;
        TAtariColorRegister Register;
        bool PlayerChanges;
    };
    const TCase cases[] = {
        {"player register", agmGtiaNineColor, 1, 0x46, TAtariColorRegister::acrCOLPM1, true},
        {"playfield register", agmFourColorWide, 2, 0x84, TAtariColorRegister::acrCOLPF1, false},
        {"four compatible colours", agmFourColorCompat, 1, 0x24, TAtariColorRegister::acrCOLPF0, false},
    };
    for (const TCase& c : cases) {
        Session.SetGraphicsMode(c.Mode);
        Session.SetModified(false);
        PickedCode = c.Picked;
        Log.clear();
        const TPmgRegisterBytes players = Session.PmgDocument().PlayerColors();
        Coordinator->SlotPanelMouseDown(c.Slot, true);
        EXPECT_EQ(Log, (std::vector<std::string>{"undo", "capture"})) << c.Name;
        EXPECT_EQ(Session.ColorRegisters()[c.Register], c.Picked) << c.Name;
        EXPECT_TRUE(Session.Modified()) << c.Name;
        TPmgRegisterBytes expected = players;
        if (c.PlayerChanges) expected[1] = static_cast<std::uint8_t>(c.Picked);
        EXPECT_EQ(Session.PmgDocument().PlayerColors(), expected) << c.Name;
    }
    // The compatible mode keeps its four slots in step with the registers.
    EXPECT_EQ(Session.PaletteSlots(), GetFourColorSlots(Session.ColorRegisters()));
}

// A right click whose pick is cancelled must leave no trace: no undo entry, no modified flag, and
// the active slot stays 1 instead of moving to the clicked 2. The other button selects slot 3 but
// leaves the colours alone, even with a valid code ready.
TEST_F(PresentationFixture, ACancelledPickOrAnotherButtonChangesNoColour)
{
    const TAtariColorRegisters registers = Session.ColorRegisters();
    Session.SetActiveSlot(1);
    PickedCode = -1;
    Coordinator->SlotPanelMouseDown(2, true);
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(Session.ColorRegisters(), registers);
    EXPECT_FALSE(Session.Modified());
    EXPECT_EQ(Session.ActiveSlot(), 1);

    PickedCode = 0x46;
    Coordinator->SlotPanelMouseDown(3, false);
    EXPECT_EQ(Session.ActiveSlot(), 3);
    EXPECT_EQ(Session.ColorRegisters(), registers);
    Coordinator->SlotPanelMouseDown(16, false);
    EXPECT_EQ(Session.ActiveSlot(), 3) << "no such slot";
    EXPECT_TRUE(Log.empty());
}

// Players and missiles share one row of numbers, with missiles after the four players: player 2
// gives 2, missile 1 gives 4 + 1 = 5. Player 9 ends up as 3, the last player. With either the
// document or its canvas editing switched off, the result is -1.
TEST_F(PresentationFixture, ThePmgButtonsMarkTheObjectEditedOnTheCanvas)
{
    struct TCase {
        bool Enabled, CanvasEdit;
        TPmgObjectKind Kind;
        std::int32_t Index;
        std::int32_t Active;
    };
    for (const TCase& c : {TCase{true, true, TPmgObjectKind::pokPlayer, 2, 2},
                           TCase{true, true, TPmgObjectKind::pokMissile, 1, 5},
                           TCase{true, true, TPmgObjectKind::pokPlayer, 9, 3}, TCase{true, false, {}, 0, -1},
                           TCase{false, true, {}, 0, -1}}) {
        TPmgDocument& pmg = Session.PmgDocument();
        pmg.SetEnabled(c.Enabled);
        pmg.SetCanvasEditEnabled(c.CanvasEdit);
        pmg.SetActiveObjectKind(c.Kind);
        pmg.SetActiveObjectIndex(c.Index);
        Coordinator->UpdatePmgEditButtons();
        EXPECT_EQ(PmgActive, c.Active) << c.Index;
    }
}

// Each call withholds one of the two required pointers and supplies the other; the constructor
// itself has to throw.
TEST_F(PresentationFixture, ConstructionNeedsTheSessionAndTheWorkspaceState)
{
    EXPECT_THROW(TMainPresentationCoordinator(nullptr, &Palette, &Workspace, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, nullptr, {}, {}),
                 EArgumentNilException);
    EXPECT_THROW(TMainPresentationCoordinator(&Session, &Palette, nullptr, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, nullptr, {}, {}),
                 EArgumentNilException);
}

} // namespace
} // namespace orvik::main_presentation_coordinator_tests
