// What the option entries of the tile-set and screen buttons act on, and where the tile preview's
// action buttons stand when it is built, through the real main window.
#include "MainFormFixture.h"

#include "mainwindow/coordinators/MainCommandCoordinator.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "support/ModalAnswer.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/TileMapFeatureCoordinator.h"
#include "workspaces/ui/TilePreviewWindow.h"

#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace orvik::main_form_option_targets_tests {
namespace {

class MainFormOptionTargetsTest : public test::TMainFormFixture {
protected:
    void Option(TShortcutAction AAction)
    {
        Form->CommandCoordinator().ExecuteAction(AAction, TMainCommandSender::Owner(), false);
    }
    TScreenWorldProject& Project() { return Form->Session().ActiveScreenContext().Project(); }
};

// A tile-set entry reached by its key while the tile preview is hidden shows the preview and acts
// on the set it selects.
TEST_F(MainFormOptionTargetsTest, ATileSetEntryShowsTheTilePreviewFirst)
{
    Option(TShortcutAction::saOptionModeFiveColorChar);
    Form->Session().TileProject().AddTileSet("Las");
    ASSERT_FALSE(Form->WindowCoordinator().IsVisible(TWorkWindowId::wwTilePreview));
    std::vector<std::string> asked;
    TModalAnswer answer([&asked](QWidget& AWindow) {
        asked.push_back(AWindow.objectName().toStdString());
        auto* edit = AWindow.findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("Gory"));
        if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) dialog->accept();
    });
    Option(TShortcutAction::saOptionTileSetRename);
    EXPECT_TRUE(Form->WindowCoordinator().IsVisible(TWorkWindowId::wwTilePreview));
    EXPECT_EQ(asked, std::vector<std::string>{"TileNameQuery"});
    EXPECT_EQ(Form->Session().TileProject().GetTileSet(0).Name(), "Gory");
}

// The properties entry opens the screen chosen in the list, not the one on the canvas.
TEST_F(MainFormOptionTargetsTest, ScreenPropertiesOpenTheScreenChosenInTheList)
{
    const std::uint32_t second = Project().AddScreen("Ekran 2", 32, 16).Id();
    std::vector<std::string> names;
    TModalAnswer answer([this, &names](QWidget& AWindow) {
        if (AWindow.objectName() == QLatin1String("ScreenListPopup")) {
            // The second row is chosen; a press outside closes the list.
            auto* list = AWindow.findChild<QTreeWidget*>(QStringLiteral("ScreenListView"));
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->topLevelItemCount(), 2);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualItemRect(list->topLevelItem(1)).center());
            QTest::mouseClick(Form->UiControls().BottomPanel, Qt::LeftButton);
            return;
        }
        if (auto* name = AWindow.findChild<QLineEdit*>(QStringLiteral("NameEdit")))
            names.push_back(name->text().toStdString());
        if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) dialog->reject();
    });
    ClickButton(TIconButtonId::ibScreenList);
    ASSERT_EQ(Form->Session().ActiveScreenContext().ActiveScreenId(), Project().GetScreen(0).Id());
    Option(TShortcutAction::saOptionScreenProperties);
    EXPECT_EQ(names, std::vector<std::string>{"Ekran 2"});
    EXPECT_EQ(Form->Session().ActiveScreenContext().ActiveScreenId(), second);
}

// The action buttons' stored places are checked against the panel the window really has: a place
// low in it stays, one below it falls back to the button's own place.
TEST_F(MainFormOptionTargetsTest, TheTilePreviewKeepsStoredButtonPlacesItsPanelHolds)
{
    Form.reset();
    {
        std::ofstream ini(Program.SettingsFile(), std::ios::app);
        ini << "[TilePreviewIcons]\n"
               "tile_preview_add.left=4\ntile_preview_add.top=330\n"
               "tile_preview_delete.left=4\ntile_preview_delete.top=2000\n";
    }
    Form = std::make_unique<TMainForm>(std::vector<std::string>{"orvik"});
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    Form->TileMapFeature().ShowTilePreview();
    TTilePreviewWindow* preview = Form->TilePreviewWindow();
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->ActionColumns(), 1);
    EXPECT_EQ(preview->ActionButton(0)->geometry().topLeft(), QPoint(4, 330));
    EXPECT_EQ(preview->ActionButton(5)->geometry().topLeft(), QPoint(4, 226));
}

} // namespace
} // namespace orvik::main_form_option_targets_tests
