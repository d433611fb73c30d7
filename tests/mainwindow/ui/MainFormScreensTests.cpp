#include "MainFormFixture.h"

#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/ScreenWorldModel.h"
#include "platform/ModalResult.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/WorldMapWorkspaceHost.h"

#include <QPushButton>
#include <QTimer>

namespace orvik::test {
namespace {

class MainFormScreensTest : public TMainFormFixture {
protected:
    MainFormScreensTest()
    {
        SetAppMessageBoxHandler([this](const TAppMessageBox& ABox) {
            Messages.push_back(ABox.Text);
            return mrOk;
        });
        Form->SetDoubleClickTimeQuery([this] { return DoubleClickTime; });
    }
    TScreenWorldProject& Project() { return Form->Session().ActiveScreenContext().Project(); }
    // A 3 x 2 world map showing screen 1 at (0,0), opened on the canvas; the second screen is selected.
    std::uint32_t OpenWorldMap()
    {
        Second = Project().AddScreen("Ekran 2", Image().Width(), Image().Height()).Id();
        TWorldMap& map = Project().AddMap("Las", 3, 2);
        map.SetScreenId(0, 0, Project().GetScreen(0).Id());
        Form->ScreenFeature()->WorldMapOpen(map.Id());
        Form->ScreenFeature()->PreviewSelectionChanged(Second);
        EXPECT_TRUE(Form->WorkspaceState().IsWorldMap());
        return map.Id();
    }
    QPoint CellCentre(int AX, int AY)
    {
        int w = 1, h = 1;
        Form->WorldMapHost()->CellSize(w, h);
        return {AX * w + w / 2, WorldMapHeaderHeight + AY * h + h / 2};
    }
    std::uint32_t CellId(std::uint32_t AMapId, int AX, int AY) { return Project().FindMapById(AMapId)->GetScreenId(AX, AY); }

    std::vector<std::string> Messages;
    int DoubleClickTime = 60;
    std::uint32_t Second = 0;
};

TEST_F(MainFormScreensTest, TheLayoutViewButtonRefusesABitmapMode)
{
    // The button itself is disabled in a bitmap mode, so the command behind it is asked directly.
    EXPECT_FALSE(Form->UiShell().GetButton(TIconButtonId::ibScreenLayoutView)->isEnabled());
    Form->ScreenFeature()->ChangeScreenView(true);
    EXPECT_EQ(Messages, (std::vector<std::string>{"Widok ukladu ekranu wymaga znakowego trybu graficznego."}));
    EXPECT_TRUE(Form->WorkspaceState().IsGraphics());
}

TEST_F(MainFormScreensTest, AClickPlacesAfterTheDoubleClickTimeAndADoubleClickOpensTheScreen)
{
    const std::uint32_t map = OpenWorldMap();
    const std::uint32_t first = Project().GetScreen(0).Id();
    QTest::mouseClick(Canvas(), Qt::LeftButton, {}, CellCentre(0, 0));
    EXPECT_EQ(CellId(map, 0, 0), first) << "not before the double-click time";
    EXPECT_EQ(Form->WorldMapClickTimer()->interval(), 60);
    QTRY_COMPARE(CellId(map, 0, 0), Second);

    DoubleClickTime = 5000; // read again at this start
    QTest::mouseClick(Canvas(), Qt::LeftButton, {}, CellCentre(1, 0));
    EXPECT_EQ(Form->WorldMapClickTimer()->interval(), 5000);
    QTest::mouseDClick(Canvas(), Qt::LeftButton, {}, CellCentre(0, 0));
    EXPECT_FALSE(Form->WorkspaceState().IsWorldMap()) << "the double click opened the screen";
    EXPECT_EQ(Form->Session().ActiveScreenContext().ActiveScreenId(), Second);
    EXPECT_EQ(CellId(map, 1, 0), Second) << "leaving the map committed the waiting placement";
    EXPECT_TRUE(Messages.empty());

    QPushButton* back = Form->UiControls().WorldMapBackButton;
    ASSERT_TRUE(back->isVisible());
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_TRUE(Form->WorkspaceState().IsWorldMap()) << "\"< Mapa\" returns";
}

TEST_F(MainFormScreensTest, PasteWithAnEmptyWorldMapClipboardOnlyTellsSo)
{
    const std::uint32_t map = OpenWorldMap();
    const int undo = Form->Session().UndoManager().Count();
    Form->ExecuteWorkspaceCommand(TWorkspaceEditCommand::wecPaste);
    EXPECT_EQ(Messages, (std::vector<std::string>{"Schowek mapy swiata jest pusty."}));
    EXPECT_EQ(Form->Session().UndoManager().Count(), undo);
    EXPECT_EQ(CellId(map, 1, 1), 0u);
}

TEST_F(MainFormScreensTest, TheStatusLineOfAnOpenWorldMapNamesIt)
{
    OpenWorldMap();
    QTest::mouseMove(Canvas(), CellCentre(1, 1));
    EXPECT_EQ(Form->StatusText().rfind("Mapa swiata: Las", 0), 0u) << Form->StatusText();
}

// Loading a screen offers the screen files, then projects, then all files; cancelling changes nothing.
TEST_F(MainFormScreensTest, LoadingAScreenOffersScreensProjectsAndAllFiles)
{
    std::vector<TOrvFileFormatId> filters;
    std::string context;
    Form->SetFileDialogRunner([&](const TOrvFileDialogRequest& ARequest, TOrvFileDialogResult&) {
        for (const TOrvFileFilter& filter : ARequest.Filters) filters.push_back(filter.FormatId);
        context = ARequest.ContextId;
        return false;
    });
    const int screens = Form->Session().ActiveScreenContext().Project().ScreenCount();
    Form->ScreenFeature()->LoadScreen();
    EXPECT_EQ(filters, (std::vector<TOrvFileFormatId>{TOrvFileFormatId::offOrvScreen, TOrvFileFormatId::offProject,
                                                      TOrvFileFormatId::offAllFiles}));
    EXPECT_EQ(context, "screen_asset.open");
    EXPECT_EQ(Form->Session().ActiveScreenContext().Project().ScreenCount(), screens);
}

} // namespace
} // namespace orvik::test
