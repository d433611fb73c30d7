// The net under every step through the real main window: a step with no check of its own that
// leaves the project beyond a limit is taken back once the event loop runs, and a modal run inside
// a step holds the check until it ends.
#include "MainFormFixture.h"

#include "mainwindow/coordinators/MainUndoCoordinator.h"
#include "model/DliAutomation.h"
#include "model/ScreenWorldModel.h"
#include "model/files/ProjectFileLimits.h"
#include "platform/qt/AppEvents.h"
#include "support/ModalAnswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QListWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvik::main_form_undo_net_tests {
namespace {

const std::string TooManyAutomations = "Projektu nie daloby sie zapisac.\nAutomatyzacje DLI ekranu: limit pliku 4\u00a0096, "
                                       "projekt ma 4\u00a0097, o 1 za duzo.";

class MainFormUndoNetTest : public test::TMainFormFixture {
protected:
    MainFormUndoNetTest()
    {
        SetAppMessageBoxHandler([this](const TAppMessageBox& ABox) {
            Boxes.push_back(ABox);
            return mrOk;
        });
        // The active screen holds as many automations as a screen can.
        for (int i = 0; i < ProjectMaxDliAutomations; ++i) AddGradient("g" + std::to_string(i));
        Form->Session().SetModified(false);
    }

    void AddGradient(const std::string& AName) const
    {
        TDliAutomation& gradient = Automations().Add(TDliAutomationKind::dakColorGradient, AName);
        gradient.SetStartLine(0);
        gradient.SetEndLine(100);
        TDliAutomationTrack& track = gradient.AddTrack(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLBK));
        track.AddPoint(0, 0x94);
        track.AddPoint(100, 0x24);
    }
    TDliAutomationCollection& Automations() const
    {
        return Form->Session().ActiveScreenContext().ActiveScreen()->DliAutomations();
    }
    int UndoCount() const { return Form->Session().UndoManager().Count(); }

    std::vector<TAppMessageBox> Boxes;
};

// Adding a gradient in the DLI window asks nothing before it: the 4097th automation of a screen is
// taken back by the net, and the window shows the screen's automations as they were.
TEST_F(MainFormUndoNetTest, AGradientPastTheScreensAutomationsIsTakenBack)
{
    TModalAnswer popup([](QWidget& APopup) {
        QTest::mouseClick(APopup.findChild<QAbstractButton*>("DliGradientWindowButton"), Qt::LeftButton);
    });
    QTest::mouseClick(Form->UiShell().GetButton(TIconButtonId::ibDliColors), Qt::RightButton);
    QWidget* window = Form->findChild<QWidget*>("DliGradientsWindow");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    auto* list = window->findChild<QListWidget*>("DliGradientList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), ProjectMaxDliAutomations);
    const int steps = UndoCount();

    QTest::mouseClick(window->findChild<QAbstractButton*>("DliGradientAddButton"), Qt::LeftButton);
    // The step is done; the check waits for the loop.
    EXPECT_EQ(Automations().Count(), ProjectMaxDliAutomations + 1);
    EXPECT_TRUE(Boxes.empty());

    QApplication::processEvents();
    EXPECT_EQ(Automations().Count(), ProjectMaxDliAutomations);
    EXPECT_EQ(list->count(), ProjectMaxDliAutomations);
    EXPECT_EQ(UndoCount(), steps);
    EXPECT_FALSE(Form->Session().Modified());
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Krok \"Zmiana DLI lub automatyzacji\" zostal cofniety. " + TooManyAutomations);
    EXPECT_EQ(Boxes[0].DialogType, TMsgDlgType::mtError);
}

// A duplicate of the gradient chosen in the list, taken back by the net, leaves that gradient chosen.
TEST_F(MainFormUndoNetTest, ADuplicateTakenBackLeavesTheSelectionWhereItWas)
{
    TModalAnswer popup([](QWidget& APopup) {
        QTest::mouseClick(APopup.findChild<QAbstractButton*>("DliGradientWindowButton"), Qt::LeftButton);
    });
    QTest::mouseClick(Form->UiShell().GetButton(TIconButtonId::ibDliColors), Qt::RightButton);
    QWidget* window = Form->findChild<QWidget*>("DliGradientsWindow");
    ASSERT_NE(window, nullptr);
    auto* list = window->findChild<QListWidget*>("DliGradientList");
    ASSERT_NE(list, nullptr);
    list->scrollToItem(list->item(10));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(10)).center());
    ASSERT_EQ(list->currentRow(), 10);

    QTest::mouseClick(window->findChild<QAbstractButton*>("DliGradientDuplicateButton"), Qt::LeftButton);
    ASSERT_EQ(list->currentRow(), ProjectMaxDliAutomations) << "the copy is chosen";
    QApplication::processEvents();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Automations().Count(), ProjectMaxDliAutomations);
    EXPECT_EQ(list->currentRow(), 10);
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_TRUE(list->currentItem()->isSelected());
    EXPECT_TRUE(list->currentItem()->text().startsWith("g10 ")) << list->currentItem()->text().toStdString();
}

// A step that runs a modal window after its push (a question, a progress window) is not over until
// that window closes: the check posted at the push does not run in the window's loop.
TEST_F(MainFormUndoNetTest, AModalRunInsideAStepHoldsTheCheck)
{
    const int steps = UndoCount();
    Form->UndoCoordinator().PushProjectUndo("Krok z pytaniem");
    AddGradient("nadmiar");
    Form->CaptureActiveScreen();

    QDialog question(Form.get());
    bool seenOpen = false;
    {
        TModalAnswer answer([&](QWidget& AWindow) {
            // The window's own loop runs what was posted before it.
            QApplication::processEvents();
            seenOpen = Automations().Count() == ProjectMaxDliAutomations + 1 && Boxes.empty();
            static_cast<QDialog&>(AWindow).accept();
        });
        EXPECT_EQ(ExecModal(question), mrOk);
    }
    EXPECT_TRUE(seenOpen);
    EXPECT_EQ(Automations().Count(), ProjectMaxDliAutomations + 1);
    EXPECT_EQ(UndoCount(), steps + 1);

    QApplication::processEvents();
    EXPECT_EQ(Automations().Count(), ProjectMaxDliAutomations);
    EXPECT_EQ(UndoCount(), steps);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Krok \"Krok z pytaniem\" zostal cofniety. " + TooManyAutomations);
}

} // namespace
} // namespace orvik::main_form_undo_net_tests
