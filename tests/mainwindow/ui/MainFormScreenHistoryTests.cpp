// The history of a project of several screens through the real main window: each step goes back
// into the screen it was taken on, whichever screen is shown when it is taken back or again, and
// every deletion is one step.
#include "MainFormFixture.h"

#include "dli_pmg/DliFeatureCoordinator.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainCommandCoordinator.h"
#include "mainwindow/coordinators/MainDocumentWorkflow.h"
#include "mainwindow/coordinators/NewImageOptions.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/files/ScreenWorldFiles.h"
#include "platform/TestFolder.h"
#include "support/ModalAnswer.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/TileMapFeatureCoordinator.h"
#include "workspaces/WorldMapWorkspaceHost.h"
#include "workspaces/ui/MapListWindow.h"
#include "workspaces/ui/TilePreviewWindow.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvik::main_form_screen_history_tests {
namespace {

class MainFormScreenHistoryTest : public test::TMainFormFixture {
protected:
    MainFormScreenHistoryTest()
    {
        SetAppMessageBoxHandler([this](const TAppMessageBox& ABox) {
            Messages.push_back(ABox.Text);
            return BoxAnswer;
        });
    }

    TScreenWorldProject& Project() { return Form->Session().ActiveScreenContext().Project(); }
    std::uint32_t ActiveScreenId() { return Form->Session().ActiveScreenContext().ActiveScreenId(); }

    void Command(TShortcutAction AAction)
    {
        Form->CommandCoordinator().ExecuteAction(AAction, TMainCommandSender::Owner(), false);
    }

    // A new screen as the dialog proposes it.
    void NewScreen()
    {
        TModalAnswer answer([](QWidget& AWindow) {
            ASSERT_EQ(AWindow.objectName(), "NewScreenDialog");
            QTest::mouseClick(AWindow.findChild<QPushButton*>("OkButton"), Qt::LeftButton);
        });
        Command(TShortcutAction::saOptionScreenNew);
    }

    // How many pixels of each colour 1..3 a picture holds.
    static std::array<int, 3> Colours(const TPixelImage& AImage)
    {
        std::array<int, 3> counts{};
        for (int y = 0; y < AImage.Height(); ++y)
            for (int x = 0; x < AImage.Width(); ++x)
                if (const std::uint8_t value = AImage.GetPixel(x, y); value >= 1 && value <= 3) ++counts[value - 1];
        return counts;
    }

    test::TTestFolder Folder;
    std::vector<std::string> Messages;
    TModalResult BoxAnswer = mrYes;
};

// Each drawing has a colour of its own; the table names what each screen holds at the end, after
// the project was saved and opened again. A step taken back or again on another screen than its
// own shows its screen and changes only that one.
TEST_F(MainFormScreenHistoryTest, EveryScreenKeepsOnlyItsOwnDrawingsThroughUndoRedoAndSwitches)
{
    // Tokens: r, e, l draw a rectangle (colour 1), an ellipse (2), a line (3) on the shown screen;
    // "new" makes a screen and shows it; "1", "2" open a screen from the list; "-2" deletes screen
    // 2 from the list; "<" undo, ">" redo.
    struct Case {
        std::vector<std::string> Steps;
        // Per screen in project order: which colours it holds.
        std::vector<std::string> Screens;
        std::uint32_t Shown;
    };
    const Case cases[] = {
        // Ctrl+Z on screen 1 takes back the ellipse of screen 2 (the last change) and shows it;
        // Ctrl+Y on screen 2 brings it back there.
        {{"r", "new", "e", "1", "<", "2", ">"}, {"r", "e"}, 2},
        {{"r", "new", "e", "1", "<", "1", ">"}, {"r", "e"}, 2},
        {{"r", "new", "e", "1", "<"}, {"r", ""}, 2},
        {{"r", "new", "e", "<", "1", ">"}, {"r", "e"}, 2},
        // Back past the new screen and forth again.
        {{"r", "new", "e", "1", "<", "<", "<"}, {""}, 1},
        {{"r", "new", "e", "1", "<", "<", "<", ">", ">", ">"}, {"r", "e"}, 2},
        {{"r", "new", "e", "1", "l", "2", "<", "<"}, {"r", ""}, 2},
        {{"r", "new", "e", "1", "l", "2", "<", "<", "1", ">", ">"}, {"rl", "e"}, 1},
        // A deleted screen comes back with its own id, and its steps with it.
        {{"r", "new", "e", "1", "-2", "<", "<"}, {"r", ""}, 2},
        {{"r", "new", "e", "-2", "<", ">"}, {"r"}, 1},
    };
    const auto colourOf = [](char AMark) { return AMark == 'r' ? 1 : AMark == 'e' ? 2 : 3; };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& step : c.Steps) name += step + " ";
        SCOPED_TRACE(name);
        Form->NewDocument(TNewImageOptions{});
        std::vector<std::uint32_t> ids{ActiveScreenId()};
        std::array<int, 3> sizes{};
        for (const std::string& step : c.Steps) {
            if (step == "new") {
                NewScreen();
                ids.push_back(ActiveScreenId());
            } else if (step == "1" || step == "2") {
                Form->ScreenFeature()->OpenScreen(ids.at(step == "1" ? 0 : 1));
            } else if (step == "-2") {
                ASSERT_TRUE(Form->ScreenFeature()->DeleteScreen(ids.at(1), true));
            } else if (step == "<" || step == ">") {
                Key(step == "<" ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
            } else {
                const int colour = colourOf(step[0]);
                Form->Session().SetActiveSlot(colour);
                ClickButton(colour == 1 ? TIconButtonId::ibToolRectangle
                                        : colour == 2 ? TIconButtonId::ibToolEllipse : TIconButtonId::ibToolLine);
                Drag(At(10 + 30 * colour, 10 + 20 * colour), At(30 + 30 * colour, 40 + 20 * colour));
                sizes[colour - 1] = Colours(Image())[colour - 1];
                ASSERT_GT(sizes[colour - 1], 0);
            }
        }
        EXPECT_EQ(ActiveScreenId(), ids.at(c.Shown - 1));

        const std::string file = (Folder.Path() / "screens.orv").string();
        Form->DocumentWorkflow().SaveProjectFile(file);
        Form->NewDocument(TNewImageOptions{});
        Form->DocumentWorkflow().OpenProjectFile(file);
        ASSERT_EQ(Project().ScreenCount(), static_cast<int>(c.Screens.size()));
        for (int i = 0; i < Project().ScreenCount(); ++i) {
            std::array<int, 3> expected{};
            for (const char mark : c.Screens[i]) expected[colourOf(mark) - 1] = sizes[colourOf(mark) - 1];
            EXPECT_EQ(Colours(Project().GetScreen(i).Image()), expected) << "screen " << i + 1;
        }
    }
    for (const std::string& message : Messages) EXPECT_EQ(message, "Usunac ekran \"Ekran 2\"?");
}

// The undo of deleting the shown screen shows it again, and the screen lists follow: the list
// marks it and the screen commands act on it.
TEST_F(MainFormScreenHistoryTest, TheScreenListMarksTheScreenAnUndoBringsBack)
{
    // The name question takes what it proposes; the deletion is answered yes, then no.
    std::string marked;
    TModalAnswer answer([&](QWidget& AWindow) {
        if (auto* list = AWindow.findChild<QTreeWidget*>(QStringLiteral("ScreenListView"))) {
            marked = list->currentItem() != nullptr && list->currentItem()->isSelected()
                         ? list->currentItem()->text(0).toStdString()
                         : std::string();
            QTest::mouseClick(Form->UiControls().BottomPanel, Qt::LeftButton);
        } else if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) {
            dialog->accept();
        }
    });
    Command(TShortcutAction::saOptionScreenDuplicate);
    Command(TShortcutAction::saOptionScreenDelete);
    ASSERT_EQ(Project().ScreenCount(), 1);
    ClickButton(TIconButtonId::ibUndo);
    ASSERT_EQ(Project().ScreenCount(), 2);
    const std::string shown = Form->Session().ActiveScreenContext().ActiveScreen()->Name();
    ASSERT_EQ(shown, "Ekran 1 kopia");

    ClickButton(TIconButtonId::ibScreenList);
    EXPECT_EQ(marked, shown);
    Messages.clear();
    BoxAnswer = mrNo;
    Command(TShortcutAction::saOptionScreenDelete);
    EXPECT_EQ(Messages, std::vector<std::string>{"Usunac ekran \"" + shown + "\"?"});
}

// Every kind of step that holds a screen's data goes back into its own screen from another one,
// both ways; the other screen stays as it was.
TEST_F(MainFormScreenHistoryTest, EachKindOfStepGoesBackIntoItsOwnScreen)
{
    using enum TAtariGraphicsMode;
    const auto rectangle = [this] {
        ClickButton(TIconButtonId::ibToolRectangle);
        Drag(At(20, 20), At(50, 40));
    };
    struct Case {
        const char* Name;
        TAtariGraphicsMode Mode;
        std::function<void()> Prepare;
        std::function<void()> Edit;
    };
    const Case cases[] = {
        {"pixels", agmFourColorWide, [] {}, rectangle},
        {"mask", agmFourColorWide, [this] { ClickButton(TIconButtonId::ibEditMode); },
         [this] {
             ClickButton(TIconButtonId::ibToolPoint);
             WaitForGuard();
             QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(10, 12));
         }},
        {"characters", agmFiveColorChar, [] {}, rectangle},
        {"players",
         agmFourColorWide,
         [this] {
             Key(Qt::Key_1, Qt::AltModifier);
             Form->Session().PmgDocument().PlayerHPos()[0] = 100;
             Form->Session().PmgDocument().PlayerVisible()[0] = true;
         },
         [this] { Drag(At(52, 60), At(59, 60)); }},
        {"DLI", agmFourColorWide, [] {}, [this] { Form->DliCoordinator().AddEntryAtLine(40); }},
        {"layout", agmFiveColorChar,
         [this] {
             // Characters to place besides the blank one.
             Form->Session().CharacterDocument().GetCharacterSet(0).SetUsedCount(8);
             Form->CaptureActiveScreen();
             ClickButton(TIconButtonId::ibScreenLayoutView);
             ASSERT_TRUE(Form->WorkspaceState().IsScreenLayout());
         },
         [this] {
             Form->SelectCharacter(0, 2, false, false);
             WaitForGuard();
             QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, GridCell(5, 5));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Form->NewDocument({.GraphicsMode = c.Mode});
        Form->Session().SetActiveSlot(1);
        const std::uint32_t first = ActiveScreenId();
        NewScreen();
        const std::uint32_t second = ActiveScreenId();
        Form->ScreenFeature()->OpenScreen(first);
        c.Prepare();
        const auto bytes = [this](std::uint32_t AId) {
            Form->CaptureActiveScreen();
            return BuildScreenFile(Project().FindScreenById(AId));
        };
        const std::vector<std::uint8_t> before = bytes(first), other = bytes(second);
        c.Edit();
        const std::vector<std::uint8_t> after = bytes(first);
        ASSERT_FALSE(after == before) << "the edit changed nothing";

        for (const bool redo : {false, true}) {
            Form->ScreenFeature()->OpenScreen(second);
            ASSERT_EQ(ActiveScreenId(), second);
            Key(redo ? Qt::Key_Y : Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(ActiveScreenId(), first) << redo;
            EXPECT_TRUE(bytes(first) == (redo ? after : before)) << redo;
            EXPECT_TRUE(bytes(second) == other) << redo;
        }
        if (Form->QueryEditMode()) ClickButton(TIconButtonId::ibEditMode);
    }
    EXPECT_TRUE(Messages.empty()) << Messages.front();
}

// Every deletion is one step, made the way a person makes it: the step brings back what it
// deleted, and the steps before it stay. A screen a world map uses is deleted while the map is
// shown, which opens another screen first.
TEST_F(MainFormScreenHistoryTest, EveryDeletionIsOneStep)
{
    Form->SetDoubleClickTimeQuery([] { return 60; });
    // Every question is answered yes and every dialog takes what it proposes.
    TModalAnswer answer([this](QWidget& AWindow) {
        if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == QMessageBox::YesRole) button->click();
        } else if (auto* ok = AWindow.findChild<QPushButton*>("OkButton")) {
            QTest::mouseClick(ok, Qt::LeftButton);
        } else if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) {
            dialog->accept();
        } else {
            // A press outside closes a list popup.
            QTest::mouseClick(Form->UiControls().BottomPanel, Qt::LeftButton);
        }
    });
    // A new world map, shown, with the screen picked in the preview placed at its first cell.
    const auto placeOnNewWorldMap = [this](std::uint32_t AScreenId) {
        Command(TShortcutAction::saOptionWorldMapNew);
        ASSERT_TRUE(Form->WorkspaceState().IsWorldMap());
        Form->ScreenFeature()->PreviewSelectionChanged(AScreenId);
        int w = 1, h = 1;
        Form->WorldMapHost()->CellSize(w, h);
        WaitForGuard();
        QTest::mouseClick(Canvas(), Qt::LeftButton, {}, QPoint(w / 2, WorldMapHeaderHeight + h / 2));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Project().GetMap(0).GetScreenId(0, 0) == AScreenId; }));
    };
    const auto firstCell = [this] {
        return Project().MapCount() > 0 ? std::to_string(Project().GetMap(0).GetScreenId(0, 0)) : "-";
    };
    TTileProject& tiles = Form->Session().TileProject();
    struct Case {
        const char* Name;
        std::function<void()> Make;
        std::function<void()> Delete;
        // What the deletion takes away.
        std::function<std::string()> Deleted;
    };
    const Case cases[] = {
        {"screen on a world map",
         [&] {
             Command(TShortcutAction::saOptionScreenDuplicate);
             placeOnNewWorldMap(ActiveScreenId());
         },
         // The list has the copy selected since it was made.
         [this] { Command(TShortcutAction::saOptionScreenDelete); },
         [&] { return std::to_string(Project().ScreenCount()) + " screens, cell " + firstCell(); }},
        {"tile", [this] { ClickButton(TIconButtonId::ibTileEditor); },
         [this] {
             QTest::mouseClick(Form->TilePreviewWindow()->Form()->findChild<QToolButton*>("DeleteTileButton"),
                               Qt::LeftButton);
         },
         [&] { return std::to_string(tiles.TileSetCount() > 0 ? tiles.GetTileSet(0).Count() : 0); }},
        {"tile set", [this] { ClickButton(TIconButtonId::ibTileEditor); },
         [this] { Command(TShortcutAction::saOptionTileSetDelete); },
         [&] { return std::to_string(tiles.TileSetCount()); }},
        {"map",
         [this] {
             ClickButton(TIconButtonId::ibTileEditor);
             Form->TileMapFeature().ToggleMapEditor();
         },
         [this] { Form->MapListWindow()->DeleteMapClick(); }, [&] { return std::to_string(tiles.MapCount()); }},
        {"world map", [&] { placeOnNewWorldMap(ActiveScreenId()); },
         [this] { Command(TShortcutAction::saOptionWorldMapDelete); },
         [&] { return std::to_string(Project().MapCount()) + " maps, cell " + firstCell(); }},
        {"character set", [this] { Command(TShortcutAction::saOptionCharsetNew); },
         [this] { Command(TShortcutAction::saOptionCharsetDeleteSelected); },
         [this] { return std::to_string(Form->Session().CharacterDocument().CharacterSetCount()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Form->NewDocument({.GraphicsMode = TAtariGraphicsMode::agmFiveColorChar});
        Form->Session().SetActiveSlot(1);
        ClickButton(TIconButtonId::ibToolRectangle);
        Drag(At(10, 10), At(30, 30));
        c.Make();
        const std::string made = c.Deleted();
        const int steps = Form->Session().UndoManager().Count();
        ASSERT_GT(steps, 1);

        c.Delete();
        EXPECT_NE(c.Deleted(), made);
        EXPECT_EQ(Form->Session().UndoManager().Count(), steps + 1);
        // By the button: a shown tool window may hold the keyboard.
        ClickButton(TIconButtonId::ibUndo);
        EXPECT_EQ(c.Deleted(), made);
        for (int i = 0; i < steps; ++i) ClickButton(TIconButtonId::ibUndo);
        EXPECT_EQ(Colours(Image()), (std::array<int, 3>{})) << "the rectangle is taken back last";
        if (Form->WorkspaceState().IsWorldMap()) ClickButton(TIconButtonId::ibScreenGraphicsView);
    }
}

} // namespace
} // namespace orvik::main_form_screen_history_tests
