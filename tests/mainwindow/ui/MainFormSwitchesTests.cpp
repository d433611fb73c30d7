// What a switch leaves behind, through the real main window: another screen, another tool,
// another edit mode. Nothing of the old screen's or the old tool's editing goes on after it, and
// the selection commands see the selection of the workspace they act in.
#include "MainFormFixture.h"

#include "canvas/GraphicsWorkspaceHost.h"
#include "canvas/MainCanvasController.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainCommandCoordinator.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/ScreenWorldModel.h"
#include "model/SelectionRegion.h"
#include "model/TileGraphics.h"
#include "support/ModalAnswer.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/TileMapCellCommands.h"
#include "workspaces/TileMapFeatureCoordinator.h"
#include "workspaces/WorldMapWorkspaceHost.h"
#include "workspaces/ui/TilePreviewWindow.h"

#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvik::main_form_switches_tests {
namespace {

class MainFormSwitchesTest : public test::TMainFormFixture {
protected:
    MainFormSwitchesTest()
        : Dialogs([](QWidget& AWindow) {
              // The paste asks how the characters go along: as offered.
              if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) dialog->accept();
          })
    {
        SetAppMessageBoxHandler([this](const TAppMessageBox& ABox) {
            Messages.push_back(ABox.Text);
            return mrOk;
        });
    }

    TScreenWorldProject& Project() { return Form->Session().ActiveScreenContext().Project(); }
    TTileMapCellCommands& Cells() { return Form->TileMapFeature().CellCommands(); }
    // The five-colour character mode, chosen as its option key does.
    void CharacterMode()
    {
        Form->CommandCoordinator().ExecuteAction(TShortcutAction::saOptionModeFiveColorChar,
                                                 TMainCommandSender::Owner(), false);
        ASSERT_EQ(Form->Session().GraphicsMode(), TAtariGraphicsMode::agmFiveColorChar);
    }
    void DragTo(QPoint APoint) const { MoveOverCanvas(APoint, Qt::LeftButton); }
    void Press(QPoint APoint)
    {
        WaitForGuard();
        QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, APoint);
    }
    void Release(QPoint APoint) { QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, APoint); }
    bool SelectButtonDown() const { return Form->UiShell().GetButton(TIconButtonId::ibToolSelect)->Down(); }

    std::vector<std::string> Messages;
    TModalAnswer Dialogs;
};

// Screen 1 holds colour 1 in (20,20)..(36,36); screen 2 is 32 x 32 and blank. Whatever screen 1's
// editing had going is gone once screen 2 is opened: a copy finds no selection off its picture,
// a click or a release pastes no block of screen 1 into it.
TEST_F(MainFormSwitchesTest, AnotherScreenStartsWithoutTheOldScreensEditing)
{
    const std::uint32_t first = Project().GetScreen(0).Id();
    const std::uint32_t second = Project().AddScreen("Ekran 2", 32, 32).Id();
    const TRect block{20, 20, 36, 36};
    const struct {
        const char* Name;
        std::function<void()> Begin; // with the block selected
        std::function<void()> After; // on screen 2
    } cases[] = {
        {"selection", [] {}, [this] { Key(Qt::Key_C, Qt::ControlModifier); }},
        {"paste preview",
         [this] {
             Key(Qt::Key_C, Qt::ControlModifier);
             Key(Qt::Key_V, Qt::ControlModifier);
             ASSERT_TRUE(Form->MainCanvas().PastePreviewActive());
         },
         [this] { QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(4, 4)); }},
        {"move block",
         [this] {
             Press(At(24, 24));
             DragTo(At(16, 16));
             ASSERT_NE(Form->GraphicsWorkspace().MoveBlock(), nullptr);
         },
         [this] { Release(At(16, 16)); }},
        {"keyboard cursor", [this] { Key(Qt::Key_Right); }, [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Form->ScreenFeature()->OpenScreen(first);
        Key(Qt::Key_H);
        for (int y = block.Top; y < block.Bottom; ++y)
            for (int x = block.Left; x < block.Right; ++x) Image().SetPixel(x, y, 1);
        Form->MainCanvas().SetSelectionRect(block);
        c.Begin();
        Messages.clear();
        Form->ScreenFeature()->OpenScreen(second);
        ASSERT_EQ(Image().Width(), 32);

        EXPECT_FALSE(Form->MainCanvas().GetHasSelection());
        EXPECT_FALSE(Form->MainCanvas().PastePreviewActive());
        EXPECT_EQ(Form->GraphicsWorkspace().MoveBlock(), nullptr);
        EXPECT_FALSE(Form->MainCanvas().Dragging());
        EXPECT_FALSE(Form->MainCanvas().KeyboardCursorValid());
        c.After();
        EXPECT_TRUE(Messages.empty()) << Messages.front();
        EXPECT_EQ(CountPixels(0), 32 * 32);
    }
}

// A tool chosen in the middle of a grid gesture ends it: the rest of the drag and its release
// change nothing, and a paste waiting for its place is dropped.
TEST_F(MainFormSwitchesTest, AToolChangeEndsTheGridEditorsGestures)
{
    CharacterMode();
    Form->TileMapFeature().ToggleMapEditor();
    ASSERT_TRUE(Form->WorkspaceState().IsMap());
    TCharacterCellGrid& map = *Form->TileMapFeature().ActiveGrid();
    const TCharacterCellRef marked = TCharacterCellRef::Create(0, 5, false);
    map.SetCell(1, 1, marked);
    Form->SelectCharacter(0, 7, false, false);
    const struct {
        const char* Name;
        Qt::Key Tool;
        std::function<void()> Begin;
    } cases[] = {
        {"shape", Qt::Key_R, [this] { Press(GridCell(3, 3)); }},
        {"block move", Qt::Key_H, [this] {
             Cells().SetActiveGridSelection({1, 1, 2, 2});
             Press(GridCell(1, 1));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Key(c.Tool);
        c.Begin();
        DragTo(GridCell(6, 5));
        Key(Qt::Key_P);
        DragTo(GridCell(7, 6));
        Release(GridCell(7, 6));
        EXPECT_EQ(map.GetCell(1, 1), marked);
        for (int y = 2; y < 8; ++y)
            for (int x = 2; x < 8; ++x) EXPECT_EQ(map.GetCell(x, y), TCharacterCellRef::Background()) << x << "," << y;
        Cells().SetActiveGridSelection({});
    }

    // A paste still following the pointer is dropped.
    Cells().SetActiveGridSelection({1, 1, 2, 2});
    Key(Qt::Key_C, Qt::ControlModifier);
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(Cells().PastePreviewActive());
    Key(Qt::Key_L);
    EXPECT_FALSE(Cells().PastePreviewActive());
    EXPECT_TRUE(Messages.empty()) << Messages.front();
}

// In the tile editor the select key in the middle of a stroke or of a selection drag ends it.
TEST_F(MainFormSwitchesTest, TheSelectKeyEndsTheTileEditorsStrokeAndSelectionDrag)
{
    CharacterMode();
    Form->TileMapFeature().ToggleTileEditor();
    ASSERT_TRUE(Form->WorkspaceState().IsTile());
    TCharacterCellGrid& tile = *Form->TileMapFeature().ActiveGrid();
    Form->Session().CharacterDocument().GetCharacterSet(0).SetUsedCount(8);
    Form->SelectCharacter(0, 7, false, false);
    Form->SelectTool(static_cast<int>(TDrawTool::dtCharacterCell));
    // The stroke paints its first cell; once the tool is the select tool, the drag paints no more.
    Press(GridCell(0, 0));
    ASSERT_EQ(tile.GetCell(0, 0).CharacterIndex, 7);
    Key(Qt::Key_A);
    ASSERT_EQ(Form->QueryDrawTool(), TDrawTool::dtSelect);
    DragTo(GridCell(1, 1));
    Release(GridCell(1, 1));
    EXPECT_EQ(tile.GetCell(1, 1), TCharacterCellRef::Background());
    EXPECT_FALSE(Cells().ActiveGridHasSelection());

    // A selection drag: the key drops the selection and goes back to the stamp; the rest of the
    // drag makes no new one.
    Press(GridCell(0, 0));
    DragTo(GridCell(1, 0));
    ASSERT_TRUE(Cells().ActiveGridHasSelection());
    Key(Qt::Key_A);
    EXPECT_EQ(Form->QueryDrawTool(), TDrawTool::dtCharacterCell);
    DragTo(GridCell(1, 1));
    Release(GridCell(1, 1));
    EXPECT_FALSE(Cells().ActiveGridHasSelection());
}

// The select key drops the selection of the workspace it is pressed in, and the select button
// shows it until then. Under another tool the key drops only the selection; under the select tool
// it also goes back to drawing.
TEST_F(MainFormSwitchesTest, TheSelectKeyDropsTheSelectionOfTheCurrentWorkspace)
{
    CharacterMode();
    const auto worldMapCell = [this](int AX, int AY) {
        int w = 1, h = 1;
        Form->WorldMapHost()->CellSize(w, h);
        return QPoint(AX * w + w / 2, WorldMapHeaderHeight + AY * h + h / 2);
    };
    const auto gridCell = [this](int AX, int AY) { return GridCell(AX, AY); };
    const struct {
        const char* Name;
        std::function<void()> Enter;
        std::function<QPoint(int, int)> At;
        std::function<bool()> HasSelection;
        TDrawTool Before, After;
    } cases[] = {
        {"tile", [this] { Form->TileMapFeature().ToggleTileEditor(); }, gridCell,
         [this] { return Cells().ActiveGridHasSelection(); }, TDrawTool::dtCharacterCell, TDrawTool::dtCharacterCell},
        {"map", [this] { Form->TileMapFeature().ToggleMapEditor(); }, gridCell,
         [this] { return Cells().ActiveGridHasSelection(); }, TDrawTool::dtPoint, TDrawTool::dtPoint},
        {"world map",
         [this] {
             TWorldMap& map = Project().AddMap("Las", 3, 2);
             map.SetScreenId(0, 0, Project().GetScreen(0).Id());
             Form->ScreenFeature()->WorldMapOpen(map.Id());
         },
         worldMapCell, [this] { return Form->WorldMapHost()->ActiveRect() != TRect{0, 0, 3, 2}; },
         TDrawTool::dtSelect, TDrawTool::dtPoint},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Enter();
        ASSERT_FALSE(Form->WorkspaceState().IsGraphics());
        Form->SelectTool(static_cast<int>(TDrawTool::dtSelect));
        Press(c.At(0, 0));
        DragTo(c.At(1, 1));
        Release(c.At(1, 1));
        Form->SelectTool(static_cast<int>(c.Before));
        ASSERT_TRUE(c.HasSelection());
        EXPECT_TRUE(SelectButtonDown());
        Key(Qt::Key_A);
        EXPECT_FALSE(c.HasSelection());
        EXPECT_EQ(Form->QueryDrawTool(), c.After);
        EXPECT_FALSE(SelectButtonDown());
        Form->ChangeWorkspace(TEditorWorkspaceState::ewsGraphics);
    }
}

// The select button shows a selection on the picture that another tool left, and the tile
// preview offers a tile from it; a mask selection belongs to the scalpel's button.
TEST_F(MainFormSwitchesTest, TheSelectButtonAndTheTilePreviewShowTheCanvasSelection)
{
    CharacterMode();
    Form->Session().TileProject().AddTileSet("S");
    Form->TileMapFeature().ShowTilePreview();
    ASSERT_NE(Form->TilePreviewWindow(), nullptr);
    ASSERT_FALSE(Form->TilePreviewWindow()->CreateFromSelectionEnabled());
    Key(Qt::Key_A);
    Drag(At(4, 4), At(20, 12));
    Key(Qt::Key_P);
    ASSERT_TRUE(Form->MainCanvas().GetHasSelection());
    EXPECT_TRUE(SelectButtonDown());
    EXPECT_TRUE(Form->TilePreviewWindow()->CreateFromSelectionEnabled());
    EXPECT_FALSE(Form->UiShell().GetButton(TIconButtonId::ibToolScalpel)->Down());

    std::vector<std::uint8_t> diagonal(16, 0);
    for (int i = 0; i < 4; ++i) diagonal[static_cast<std::size_t>(i * 5)] = 1;
    Form->MainCanvas().SetSelectionRegion(TSelectionRegion::Mask({2, 2, 6, 6}, diagonal));
    Form->UpdateSelectionButtonState();
    EXPECT_FALSE(SelectButtonDown());
    EXPECT_TRUE(Form->UiShell().GetButton(TIconButtonId::ibToolScalpel)->Down());
}

// With no tile set a tile from the selection has nowhere to go: its button stays disabled, also
// with a selection on the canvas, until "+" has made a set; then it makes the tile.
TEST_F(MainFormSwitchesTest, ATileFromTheSelectionWaitsForTheSetThatPlusMakes)
{
    CharacterMode();
    Form->TileMapFeature().ShowTilePreview();
    TTilePreviewWindow* tiles = Form->TilePreviewWindow();
    ASSERT_NE(tiles, nullptr);
    const TTileProject& project = Form->Session().TileProject();
    ASSERT_EQ(project.TileSetCount(), 0);
    Key(Qt::Key_A);
    Drag(At(4, 4), At(20, 12));
    ASSERT_TRUE(Form->MainCanvas().GetHasSelection());
    EXPECT_FALSE(tiles->CreateFromSelectionEnabled());

    std::vector<std::string> shown;
    const TModalAnswer answer([&shown](QWidget& AWindow) {
        shown.push_back(AWindow.objectName().toStdString());
        // The new set's name as offered, and no tile of its own yet; the tile from the selection as offered.
        if (auto* dialog = qobject_cast<QDialog*>(&AWindow))
            AWindow.objectName() == QLatin1String("NewTileDialog") ? dialog->reject() : dialog->accept();
    });
    QTest::mouseClick(tiles->ActionButton(1), Qt::LeftButton);
    EXPECT_TRUE(shown.empty()) << shown.front();
    QTest::mouseClick(tiles->ActionButton(0), Qt::LeftButton);
    ASSERT_EQ(project.TileSetCount(), 1);
    ASSERT_EQ(project.GetTileSet(0).Count(), 0);
    EXPECT_TRUE(tiles->CreateFromSelectionEnabled());
    shown.clear();
    QTest::mouseClick(tiles->ActionButton(1), Qt::LeftButton);
    EXPECT_EQ(shown, std::vector<std::string>{"TileFromSelectionDialog"});
    EXPECT_EQ(project.GetTileSet(0).Count(), 1);
}

// A tile is made from the picture's selection only where the selection covers characters: in a
// character mode with character sets, and while the canvas does not edit players.
TEST_F(MainFormSwitchesTest, ATileFromTheCanvasSelectionNeedsCharactersAndNoPlayerEditing)
{
    const char* const none = "Zaznacz znaki w Podgladzie charsetow albo obszar znakow w obszarze roboczym.";
    const struct {
        const char* Name;
        TShortcutAction Mode;
        bool PmgEditing;
        const char* Message;
    } cases[] = {
        {"character mode", TShortcutAction::saOptionModeFiveColorChar, false, nullptr},
        {"players edited", TShortcutAction::saOptionModeFiveColorChar, true, none},
        {"bitmap mode", TShortcutAction::saOptionModeFourColor, false, none},
    };
    TTileProject& tiles = Form->Session().TileProject();
    tiles.AddTileSet("S");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Form->CommandCoordinator().ExecuteAction(c.Mode, TMainCommandSender::Owner(), false);
        if (c.PmgEditing) Key(Qt::Key_1, Qt::AltModifier);
        Form->MainCanvas().SetSelectionRect({4, 8, 12, 16});
        Messages.clear();
        const int before = tiles.GetTileSet(0).Count();
        Form->TileMapFeature().TilePreviewCreateFromSelectionRequested(0, "T");
        if (c.Message == nullptr) {
            EXPECT_TRUE(Messages.empty()) << Messages.front();
            ASSERT_EQ(tiles.GetTileSet(0).Count(), before + 1);
            const TMapTileDefinition& tile = tiles.GetTileSet(0).GetTile(before);
            EXPECT_EQ(tile.WidthChars(), 2);
            EXPECT_EQ(tile.HeightChars(), 1);
        } else {
            EXPECT_EQ(Messages, std::vector<std::string>{c.Message});
            EXPECT_EQ(tiles.GetTileSet(0).Count(), before);
        }
        if (c.PmgEditing) Key(Qt::Key_1, Qt::AltModifier);
    }
}

// Switching to the mask while the stamp has drawn on the picture makes the drawn cells the
// active screen's characters first.
TEST_F(MainFormSwitchesTest, TheMaskEditModeTakesTheStampedCellsIntoTheScreen)
{
    CharacterMode();
    Form->Session().CharacterDocument().GetCharacterSet(0).SetUsedCount(8);
    Form->SelectCharacter(0, 3, false, false);
    Form->SelectTool(static_cast<int>(TDrawTool::dtCharacterCell));
    Press(At(5, 9));
    Release(At(5, 9));
    ASSERT_TRUE(Form->State().CharacterCellDrawingDirty);
    Key(Qt::Key_F7, Qt::ControlModifier);
    ASSERT_TRUE(Form->QueryEditMode());
    EXPECT_FALSE(Form->State().CharacterCellDrawingDirty);
    const TCharacterMap* layout = Form->Session().ActiveScreenContext().ActiveScreen()->CharacterLayout();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetCell(1, 1).CharacterIndex, 3);
}

} // namespace
} // namespace orvik::main_form_switches_tests
