// Docked, the players window shows all of its rows: its site is made tall enough for them, and
// where the main window has no room for that its rows scroll.
#include "ProgramFixture.h"

#include "shell/RetroLook.h"
#include "shell/ui/DockableWorkWindow.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "shell/ui/TitleBarButtons.h"
#include "shell/ui/WorkspaceDockHost.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <string>
#include <string_view>

namespace orvik::program_docking_tests {
namespace {

class ProgramDockingTest : public test::TProgramFixture {
protected:
    QWidget* PmgContent()
    {
        const TManagedWorkWindow pmg = Form->WindowCoordinator().GetWindow(TWorkWindowId::wwPmg);
        return pmg.Dockable != nullptr ? pmg.Dockable->GetContentControl() : nullptr;
    }
    bool PmgDockedAtTheTop()
    {
        const TDockWindowState state = Form->WindowCoordinator().Docking().GetWindowState(TWorkWindowId::wwPmg);
        QWidget* content = PmgContent();
        return state.State == TDockWindowStateKind::dwsDocked && state.Edge == TDockEdge::deTop &&
               content != nullptr && content->window() == Form && content->isVisible();
    }
    // Its last button, scrolled to inside the docked window, shows whole in the main window.
    void ExpectCloseButtonReachable()
    {
        QWidget* content = PmgContent();
        auto* scroll = content->findChild<QScrollArea*>(QStringLiteral("PmgContentScrollBox"));
        auto* close = content->findChild<QPushButton*>(QStringLiteral("PmgCloseButton"));
        ASSERT_NE(scroll, nullptr);
        ASSERT_NE(close, nullptr);
        QCoreApplication::processEvents();
        scroll->ensureWidgetVisible(close, 0, 0);
        QCoreApplication::processEvents();
        EXPECT_TRUE((QRegion(close->rect()) - close->visibleRegion()).isEmpty())
            << "shown of the close button: " << close->visibleRegion().boundingRect().height() << " of "
            << close->height();
    }
};

TEST_F(ProgramDockingTest, ThePlayersWindowDockedAtTheTopShowsAllItsRows)
{
    StartProgram();
    ShowWorkWindow(TWorkWindowId::wwPmg);
    TMainWindowCoordinator& windows = Form->WindowCoordinator();
    ASSERT_TRUE(windows.DockWindow(TWorkWindowId::wwPmg, TDockEdge::deTop, -1));
    QWidget* content = PmgContent();
    ASSERT_NE(content, nullptr);
    auto* scroll = content->findChild<QScrollArea*>(QStringLiteral("PmgContentScrollBox"));
    ASSERT_NE(scroll, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([content] { return content->isVisible(); }, 2000));
    QCoreApplication::processEvents();
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0)
        << "site " << content->parentWidget()->height() << ", content " << content->height() << ", needs "
        << scroll->widget()->height();
    StopProgram();
}

// In a main window as large as a 1280 x 720 screen leaves it, the players window dragged onto the
// top target docks there, and so it does from its dock menu; its rows scroll to the last one.
TEST_F(ProgramDockingTest, ThePlayersWindowDocksAtTheTopOfASmallMainWindowInEitherStyle)
{
    for (const std::string_view style : {SystemStyleName, RetroStyleName}) {
        SCOPED_TRACE(std::string(style));
        UseSettings("[Settings]\nvcl_style=" + std::string(style) +
                    "\nwindow.main.left=0\nwindow.main.top=0\nwindow.main.width=1280\nwindow.main.height=670\n"
                    "window.main.state=0\n");
        StartProgram();
        ShowWorkWindow(TWorkWindowId::wwPmg);
        QWidget* window = FormOf(TWorkWindowId::wwPmg);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        TAppTextTitleButtonBinding* binding = FindTitleButtonBinding(window);
        ASSERT_NE(binding, nullptr);
        QWidget* strip = binding->Strip();
        TWorkspaceDockHost* host = Form->WindowCoordinator().DockHost();
        ASSERT_NE(host, nullptr);

        // Dragged by its title onto the "^" target: the preview promises the top, and it docks there.
        const QPoint press(strip->width() / 3, strip->height() / 2);
        QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, press);
        QTest::mouseMove(strip, press + QPoint(10, 10));
        ASSERT_TRUE(host->WindowDragActive());
        QWidget* target = host->GetDragTarget(TDockEdge::deTop);
        const QPoint goal = target->mapToGlobal(target->rect().center());
        QTest::mouseMove(strip, strip->mapFromGlobal(goal));
        EXPECT_TRUE(host->DragPreview()->isVisible());
        QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, strip->mapFromGlobal(goal));
        EXPECT_TRUE(QTest::qWaitFor([this] { return PmgDockedAtTheTop(); }, 2000)) << "released on the target";
        ExpectCloseButtonReachable();

        // Floating again, "Dock at top" from its dock menu docks it there too.
        ASSERT_TRUE(Form->WindowCoordinator().ExecuteDockAction(TWorkWindowId::wwPmg, TWorkspaceDockAction::wdaFloat));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const TTitleStripLayout layout = binding->Layout();
        QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier,
                          QPoint((layout.Dock.Left + layout.Dock.Right) / 2, (layout.Dock.Top + layout.Dock.Bottom) / 2));
        QMenu* menu = binding->DockMenu();
        ASSERT_NE(menu, nullptr);
        QAction* top = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Dokuj u gory")) top = action;
        ASSERT_NE(top, nullptr);
        top->trigger();
        menu->close();
        EXPECT_TRUE(QTest::qWaitFor([this] { return PmgDockedAtTheTop(); }, 2000)) << "from the dock menu";
        ExpectCloseButtonReachable();
        StopProgram();
    }
}

} // namespace
} // namespace orvik::program_docking_tests
