// The clear and character-attribute commands through the real main window: from their popups and
// their option keys, in every workspace where they are offered. Each one changes the data with one
// undo step, or says why there is nothing to act on and changes nothing.
#include "MainFormFixture.h"

#include "canvas/MainCanvasController.h"
#include "dli_pmg/PmgFeatureCoordinator.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainCommandCoordinator.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/CharacterGraphics.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "support/ModalAnswer.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/TileMapCellCommands.h"
#include "workspaces/TileMapFeatureCoordinator.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvik::main_form_clear_attribute_tests {
namespace {

// Message boxes are recorded and answered with Reply; a popup is answered by pressing PopupButton.
class MainFormClearAndAttributeTest : public test::TMainFormFixture {
protected:
    MainFormClearAndAttributeTest()
        : Popups([this](QWidget& AWindow) {
              auto* button = AWindow.findChild<QPushButton*>(QString::fromLatin1(PopupButton));
              ASSERT_NE(button, nullptr) << PopupButton;
              QTest::mouseClick(button, Qt::LeftButton);
          })
    {
        SetAppMessageBoxHandler([this](const TAppMessageBox& ABox) {
            Messages.push_back(ABox.Text);
            return Reply;
        });
    }

    int UndoCount() const { return Form->Session().UndoManager().Count(); }
    void OptionKey(TShortcutAction AAction)
    {
        Form->CommandCoordinator().ExecuteAction(AAction, TMainCommandSender::Owner(), false);
    }
    void Popup(TIconButtonId AButton, const char* AButtonName)
    {
        PopupButton = AButtonName;
        QTest::mouseClick(Form->UiShell().GetButton(AButton), Qt::RightButton);
    }
    const char* PopupButton = "";
    std::vector<std::string> Messages;
    TModalResult Reply = mrYes;
    TModalAnswer Popups;
};

// Player 0 carries bits on two rows; with a selection over one of them only that row is cleared.
TEST_F(MainFormClearAndAttributeTest, ClearPmgClearsTheActiveObjectAfterTheQuestion)
{
    TPmgDocument& pmg = Form->Session().PmgDocument();
    Key(Qt::Key_1, Qt::AltModifier);
    Key(Qt::Key_1, Qt::AltModifier); // canvas editing off again: PMG stays on, the popup is the picture's
    ASSERT_TRUE(pmg.Enabled());
    pmg.PlayerHPos()[0] = 100;
    const int top = Form->Session().ScreenGeometry().OverscanTop;
    int first = -1, second = -1;
    ASSERT_TRUE(Form->PmgCoordinator().ScreenPixelYToNativeLine(top + 20, first));
    ASSERT_TRUE(Form->PmgCoordinator().ScreenPixelYToNativeLine(top + 60, second));
    const struct {
        const char* Name;
        std::function<void()> Run;
        bool Selection;
        TModalResult Reply;
        const char* Question;
        std::uint8_t First, Second;
        int Steps;
    } cases[] = {
        {"popup, declined", [this] { Popup(TIconButtonId::ibClearMask, "ClearPmgButton"); }, false, mrNo,
         "Wyczyscic caly aktywny obiekt PMG?", 0xF0, 0x0F, 0},
        {"popup", [this] { Popup(TIconButtonId::ibClearMask, "ClearPmgButton"); }, false, mrYes,
         "Wyczyscic caly aktywny obiekt PMG?", 0x00, 0x00, 1},
        {"option key, selection", [this] { OptionKey(TShortcutAction::saOptionClearPmg); }, true, mrYes,
         "Wyczyscic aktywny obiekt PMG w zaznaczeniu?", 0xF0, 0x00, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        pmg.Players()[0][first] = 0xF0;
        pmg.Players()[0][second] = 0x0F;
        if (c.Selection) Form->MainCanvas().SetSelectionRect({0, 50, Image().Width(), 70});
        else Form->MainCanvas().ClearSelection();
        Messages.clear();
        Reply = c.Reply;
        const int before = UndoCount();
        c.Run();
        EXPECT_EQ(Messages, std::vector<std::string>{c.Question});
        EXPECT_EQ(pmg.Players()[0][first], c.First);
        EXPECT_EQ(pmg.Players()[0][second], c.Second);
        EXPECT_EQ(UndoCount() - before, c.Steps);
        WaitForGuard();
    }
    // Without PMG the command only says so.
    pmg.SetEnabled(false);
    pmg.Players()[0][first] = 0xF0;
    Messages.clear();
    OptionKey(TShortcutAction::saOptionClearPmg);
    EXPECT_EQ(Messages, std::vector<std::string>{"PMG nie jest wlaczone."});
    EXPECT_EQ(pmg.Players()[0][first], 0xF0);
}

// In the tile editor and the screen layout the attribute acts on the grid: the cell under the
// cursor, or the cells of the grid's selection.
TEST_F(MainFormClearAndAttributeTest, TheAttributeCommandsActOnTheEditedGrid)
{
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    Form->UpdateModeSpecificControls();
    const struct {
        const char* Name;
        bool Layout;
        std::function<void()> Run;
        bool Selection; // cells (0,0)..(1,0) selected, else the cursor on (1,0)
        bool Expected[2];
    } cases[] = {
        {"tile, clear at the cursor", false, [this] { OptionKey(TShortcutAction::saOptionCharacterAttributeClear); },
         false, {false, false}},
        {"tile, invert the selection", false,
         [this] { Popup(TIconButtonId::ibCharacterAttribute, "AttributeInvertButton"); }, true, {true, false}},
        {"layout, clear at the cursor", true,
         [this] { Popup(TIconButtonId::ibCharacterAttribute, "AttributeClearButton"); }, false, {false, false}},
        {"layout, invert the selection", true,
         [this] { OptionKey(TShortcutAction::saOptionCharacterAttributeInvert); }, true, {true, false}},
        {"layout, set the selection", true, [this] { OptionKey(TShortcutAction::saOptionCharacterAttributeSet); },
         true, {true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Layout) Form->ScreenFeature()->ChangeScreenView(true);
        else Form->TileMapFeature().ToggleTileEditor();
        ASSERT_EQ(Form->WorkspaceState().IsScreenLayout(), c.Layout);
        ASSERT_EQ(Form->WorkspaceState().IsTile(), !c.Layout);
        TCharacterCellGrid* grid = Form->TileMapFeature().ActiveGrid();
        ASSERT_NE(grid, nullptr);
        TCharacterCellRef cell = grid->GetCell(0, 0);
        cell.Attribute = false;
        grid->SetCell(0, 0, cell);
        cell.Attribute = true;
        grid->SetCell(1, 0, cell);
        WaitForGuard();
        MoveOverCanvas(GridCell(1, 0));
        if (c.Selection) Form->TileMapFeature().CellCommands().SetActiveGridSelection({0, 0, 2, 1});
        Messages.clear();
        const int before = UndoCount();
        c.Run();
        EXPECT_TRUE(Messages.empty()) << Messages.front();
        EXPECT_EQ(grid->GetCell(0, 0).Attribute, c.Expected[0]);
        EXPECT_EQ(grid->GetCell(1, 0).Attribute, c.Expected[1]);
        EXPECT_EQ(UndoCount() - before, 1);
        EXPECT_TRUE(Form->Session().Modified());
        // The picture shows the layout's cells.
        if (c.Layout) {
            const TCharacterScreen& screen = Form->Session().CharacterDocument().Screen();
            EXPECT_EQ((screen.GetCell(0, 0) & 0x80) != 0, c.Expected[0]);
            EXPECT_EQ((screen.GetCell(1, 0) & 0x80) != 0, c.Expected[1]);
        }
        // The step takes the cells back.
        Form->TileMapFeature().CellCommands().SetActiveGridSelection({});
        ASSERT_TRUE(Form->ExecuteWorkspaceCommand(TWorkspaceEditCommand::wecUndo));
        grid = Form->TileMapFeature().ActiveGrid();
        ASSERT_NE(grid, nullptr);
        EXPECT_FALSE(grid->GetCell(0, 0).Attribute);
        EXPECT_TRUE(grid->GetCell(1, 0).Attribute);
        if (c.Layout) Form->ScreenFeature()->ChangeScreenView(false);
        else Form->TileMapFeature().ToggleTileEditor();
    }
}

// On the picture the attribute goes to the character cells the canvas selection touches.
TEST_F(MainFormClearAndAttributeTest, TheAttributeOnThePictureMarksTheSelectedCellsAsOneStep)
{
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    Form->UpdateModeSpecificControls();
    Form->MainCanvas().SetSelectionRect({5, 9, 7, 10}); // inside cell (1,1)
    const int before = UndoCount();
    OptionKey(TShortcutAction::saOptionCharacterAttributeSet);
    EXPECT_TRUE(Messages.empty()) << Messages.front();
    const TCharacterScreen& screen = Form->Session().CharacterDocument().Screen();
    EXPECT_EQ(screen.GetCell(1, 1) & 0x80, 0x80);
    EXPECT_EQ(screen.GetCell(0, 1) & 0x80, 0);
    EXPECT_EQ(screen.GetCell(1, 0) & 0x80, 0);
    EXPECT_EQ(UndoCount() - before, 1);
}

// With neither a cursor cell nor a selection the grid has nothing to act on.
TEST_F(MainFormClearAndAttributeTest, TheAttributeWithoutACursorCellOnlySaysSo)
{
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    Form->UpdateModeSpecificControls();
    Form->TileMapFeature().ToggleTileEditor();
    ASSERT_TRUE(Form->WorkspaceState().IsTile());
    const TCharacterCellGrid* grid = Form->TileMapFeature().ActiveGrid();
    ASSERT_NE(grid, nullptr);
    // The pointer over the header band above the cells takes the cursor off the tile.
    WaitForGuard();
    MoveOverCanvas(GridCell(0, 0));
    MoveOverCanvas(QPoint(GridCell(0, 0).x(), 10));
    Form->Session().SetModified(false);
    const int before = UndoCount();
    OptionKey(TShortcutAction::saOptionCharacterAttributeSet);
    EXPECT_EQ(Messages, std::vector<std::string>{"Kursor nie wskazuje komorki znakowej."});
    EXPECT_FALSE(grid->GetCell(0, 0).Attribute);
    EXPECT_EQ(UndoCount(), before);
    EXPECT_FALSE(Form->Session().Modified());
}

} // namespace
} // namespace orvik::main_form_clear_attribute_tests
