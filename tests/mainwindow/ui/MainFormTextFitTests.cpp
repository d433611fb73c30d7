// The main window shows its texts whole as the program shows it: the controls placed by hand in it
// and in the work windows docked in it make room for their texts when it shows.
#include "mainwindow/ui/MainForm.h"
#include "MainFormFixture.h"

#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "shell/WorkWindowDocking.h"
#include "shell/ui/MainWindowCoordinator.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace orvik::main_form_text_fit_tests {
namespace {

class MainFormTextFitTest : public test::TMainFormFixture {};

// A label of the docked DLI window placed narrower than its text, as a longer translation leaves
// it, shows its whole text once the main window shows.
TEST_F(MainFormTextFitTest, ControlsPlacedByHandInTheWindowAndItsDocksWidenToTheirTextsWhenItShows)
{
    QTest::mouseClick(Form->UiShell().GetButton(TIconButtonId::ibDliColors), Qt::LeftButton);
    ASSERT_TRUE(Form->WindowCoordinator().DockWindow(TWorkWindowId::wwDliColors, TDockEdge::deRight, 0));
    auto* label = Form->findChild<QLabel*>("DliEntryListLabel");
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->window(), Form.get()) << "the DLI window is docked";

    Form->hide();
    label->resize(12, label->height());
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    QApplication::processEvents();
    EXPECT_TRUE(label->isVisible());
    EXPECT_GE(label->width(), label->sizeHint().width()) << "\"" << label->text().toStdString() << "\"";
}

} // namespace
} // namespace orvik::main_form_text_fit_tests
