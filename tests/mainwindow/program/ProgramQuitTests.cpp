// The program as started ends when its main window closes, whatever other window is open then:
// work windows floating or docked, a Character Studio, the text tool's window, an option popup.
#include "ProgramFixture.h"

#include "shell/ui/MainWindowCoordinator.h"

#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace orvik::program_quit_tests {
namespace {

using enum TWorkWindowId;

class ProgramQuitTest : public test::TProgramFixture {
public:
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
