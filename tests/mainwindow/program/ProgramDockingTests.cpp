// Docked, the players window shows all of its rows: its site is made tall enough for them.
#include "ProgramFixture.h"

#include "shell/ui/DockableWorkWindow.h"
#include "shell/ui/MainWindowCoordinator.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace orvik::program_docking_tests {
namespace {

class ProgramDockingTest : public test::TProgramFixture {};

TEST_F(ProgramDockingTest, ThePlayersWindowDockedAtTheTopShowsAllItsRows)
{
    StartProgram();
    ShowWorkWindow(TWorkWindowId::wwPmg);
    TMainWindowCoordinator& windows = Form->WindowCoordinator();
    ASSERT_TRUE(windows.DockWindow(TWorkWindowId::wwPmg, TDockEdge::deTop, -1));
    const TManagedWorkWindow pmg = windows.GetWindow(TWorkWindowId::wwPmg);
    ASSERT_NE(pmg.Dockable, nullptr);
    QWidget* content = pmg.Dockable->GetContentControl();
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

} // namespace
} // namespace orvik::program_docking_tests
