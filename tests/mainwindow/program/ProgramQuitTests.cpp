// The program as started ends when its main window closes, whatever other window is open then:
// work windows floating or docked, a Character Studio, the text tool's window, an option popup.
#include "ProgramFixture.h"

#include "characters/ui/CharacterPreviewEvents.h"
#include "characters/ui/CharacterPreviewWindow.h"
#include "characters/ui/CharacterStudioForm.h"
#include "shell/ui/MainWindowCoordinator.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace orvik::program_quit_tests {
namespace {

using enum TWorkWindowId;

class ProgramQuitTest : public test::TProgramFixture {
public:
    void ShowWorkWindow(TWorkWindowId AId)
    {
        TMainWindowCoordinator& windows = Form->WindowCoordinator();
        ASSERT_TRUE(windows.ShowWindowNear(AId, Form, DesktopWorkArea(Form))) << WorkWindowStorageName(AId);
        ASSERT_TRUE(windows.IsVisible(AId)) << WorkWindowStorageName(AId);
    }

    // A double click on the first character of the preview opens a studio on it.
    void OpenCharacterStudio()
    {
        ShowWorkWindow(wwCharacterPreview);
        TCharacterPreviewWindow* preview = Form->CharacterPreviewWindow();
        ASSERT_NE(preview, nullptr);
        QWidget* grid = preview->ContentControl()->findChild<QWidget*>("CharacterPreviewPaintBox");
        ASSERT_NE(grid, nullptr);
        const TRect cell = preview->Events()->Geometry().ImageRect(0);
        const QPoint centre((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, centre);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, centre, grid->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(grid, &dbl);
        QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, centre);
        auto* studio = Form->findChild<TCharacterStudioForm*>("CharacterStudioForm");
        ASSERT_NE(studio, nullptr);
        ASSERT_TRUE(studio->isVisible());
    }

    // The auto-mask options popup; the main window is closed while it runs.
    void CloseWhileAPopupRuns()
    {
        Answer = [this](QWidget& APopup) {
            EXPECT_NE(APopup.findChild<QWidget*>(QStringLiteral("AutoMaskCancelButton")), nullptr);
            CloseMainWindowAnsweringNo();
        };
        Click(Form->UiShell().GetButton(TIconButtonId::ibAutoMask), Qt::RightButton);
    }
};

TEST_F(ProgramQuitTest, ClosingTheMainWindowEndsTheProgramWhateverElseIsOpen)
{
    struct Case {
        std::string Name;
        std::function<void(ProgramQuitTest&)> Open;
        // The main window is closed from inside the opened window's own loop.
        bool ClosesInside = false;
    };
    std::vector<Case> cases;
    // wwScreenList and wwWorldMapList name no window.
    for (TWorkWindowId id : {wwThumbnail, wwCharacterPreview, wwDliColors, wwDliGradients, wwDliPaths, wwPmg,
                             wwTilePreview, wwMapList, wwScreenPreview})
        cases.push_back({WorkWindowStorageName(id), [id](ProgramQuitTest& ATest) { ATest.ShowWorkWindow(id); }});
    cases.push_back({"text tool", [](ProgramQuitTest& ATest) {
                         Click(ATest.Form->UiShell().GetButton(TIconButtonId::ibToolText));
                         ASSERT_TRUE(ATest.Form->WindowCoordinator().IsVisible(wwTextTool));
                     }});
    cases.push_back({"tile preview docked, screen preview floating", [](ProgramQuitTest& ATest) {
                         ATest.ShowWorkWindow(wwTilePreview);
                         ASSERT_TRUE(ATest.Form->WindowCoordinator().ExecuteDockAction(wwTilePreview,
                                                                                      TWorkspaceDockAction::wdaRight));
                         ATest.ShowWorkWindow(wwScreenPreview);
                     }});
    // Qt's own quit stopped at the first of them, which turns its close into hiding.
    cases.push_back({"several floating at once", [](ProgramQuitTest& ATest) {
                         for (TWorkWindowId id : {wwThumbnail, wwCharacterPreview, wwPmg, wwScreenPreview})
                             ATest.ShowWorkWindow(id);
                     }});
    cases.push_back({"Character Studio", [](ProgramQuitTest& ATest) { ATest.OpenCharacterStudio(); }});
    cases.push_back({"option popup", [](ProgramQuitTest& ATest) { ATest.CloseWhileAPopupRuns(); }, true});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        StartProgram();
        NewCharacterPicture();
        if (!c.ClosesInside) c.Open(*this);
        const bool ended = MessageLoopEndsAfter([&] {
            if (c.ClosesInside) c.Open(*this);
            else CloseMainWindowAnsweringNo();
        });
        EXPECT_TRUE(ended) << c.Name;
        EXPECT_FALSE(Form->isVisible());
        StopProgram();
    }
}

} // namespace
} // namespace orvik::program_quit_tests
