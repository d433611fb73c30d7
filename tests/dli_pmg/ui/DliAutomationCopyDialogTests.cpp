// The dialog that picks the screen an automation is copied to, through its widgets.
#include "dli_pmg/ui/DliAutomationCopyDialog.h"

#include "model/DliAutomation.h"
#include "model/ScreenWorldModel.h"
#include "platform/qt/AppMessageBox.h"
#include "support/ModalAnswer.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvik::dli_automation_copy_dialog_tests {
namespace {

// Filled by the answer inside RunDialog while the dialog is up, since its widgets can be read only
// then. The defaults count too: Windows stays 0 when no window came up.
struct TSeen {
    int Windows = 0;
    std::vector<std::string> Items;
    std::string Info;
    bool CopyEnabled = false;
};

// Shows the dialog, notes what it lists, moves down the list ADown times and presses AButton.
bool RunDialog(const TScreenWorldProject* AProject, std::uint32_t AActive, const TDliAutomation* AAutomation,
               int ADown, const char* AButton, TSeen& ASeen, std::uint32_t& ATarget)
{
    // The answer has to be in place before the dialog is shown, because the modal call below
    // returns only once the dialog is closed.
    TModalAnswer answer([&](QWidget& AWindow) {
        ++ASeen.Windows;
        auto* combo = AWindow.findChild<QComboBox*>("DliAutomationCopyScreenCombo");
        for (int i = 0; i < combo->count(); ++i) ASeen.Items.push_back(combo->itemText(i).toStdString());
        ASeen.Info = AWindow.findChild<QLabel*>("DliAutomationCopyInfoLabel")->text().toStdString();
        ASeen.CopyEnabled = AWindow.findChild<QPushButton*>("DliAutomationCopyAcceptButton")->isEnabled();
        // On the last row or in an empty list the key moves nothing, so ADown may go past the end.
        for (int i = 0; i < ADown; ++i) QTest::keyClick(combo, Qt::Key_Down);
        QTest::mouseClick(AWindow.findChild<QPushButton*>(AButton), Qt::LeftButton);
        // A disabled button leaves the dialog open.
        if (AWindow.isVisible())
            QTest::mouseClick(AWindow.findChild<QPushButton*>("DliAutomationCopyCancelButton"), Qt::LeftButton);
    });
    // 99 is none of the answers the tests expect, so a 0 found after a cancel or an early return
    // was written by the dialog and is not a leftover.
    ATarget = 99;
    return ShowDliAutomationCopyDialog(nullptr, AProject, AActive, ATarget, AAutomation);
}

class DliAutomationCopyDialog : public ::testing::Test {
protected:
    DliAutomationCopyDialog() : FAutomation(TDliAutomationKind::dakColorGradient, "Niebo")
    {
        // The dialog's text quotes both bounds as they stand, 10-239, although the tallest screen
        // made in these tests has 192 lines.
        FAutomation.SetStartLine(10);
        FAutomation.SetEndLine(239);
    }
    TDliAutomation FAutomation;
};

TEST_F(DliAutomationCopyDialog, ListsTheOtherScreensAndAnswersTheChosenOne)
{
    TScreenWorldProject project;
    project.AddScreen("a", 160, 192);
    const std::uint32_t active = project.AddScreen("b", 80, 40).Id();
    project.AddScreen("c", 320, 100);

    struct Case { int Down; const char* Button; bool Result; std::uint32_t Target; };
    // The active screen is the second one and is left out of the list, so row 0 is screen 1 and
    // row 1 is screen 3: the answer is the id of the chosen row, not its place in the list. The
    // last case moves to screen 3 and then cancels, which has to give 0.
    const Case cases[] = {
        {0, "DliAutomationCopyAcceptButton", true, 1},
        {1, "DliAutomationCopyAcceptButton", true, 3},
        {1, "DliAutomationCopyCancelButton", false, 0},
    };
    for (const Case& c : cases) {
        TSeen seen;
        std::uint32_t target = 0;
        EXPECT_EQ(RunDialog(&project, active, &FAutomation, c.Down, c.Button, seen, target), c.Result);
        EXPECT_EQ(target, c.Target) << c.Down << c.Button;
        EXPECT_EQ(seen.Items, (std::vector<std::string>{"#1  a  (160x192 px)", "#3  c  (320x100 px)"}));
        EXPECT_EQ(seen.Info, "Zakres 10-239 zostanie zachowany, a dla krotszego ekranu dopasowany do jego wysokosci.");
        EXPECT_TRUE(seen.CopyEnabled);
    }
}

TEST_F(DliAutomationCopyDialog, WithoutAnotherScreenNothingCanBeCopied)
{
    TScreenWorldProject project;
    const std::uint32_t only = project.AddScreen("x", 160, 192).Id();
    TSeen seen;
    std::uint32_t target = 0;
    // With no rows Down has nothing to move to, and the click on the disabled button does nothing.
    // RunDialog then leaves through Cancel, hence false and a target of 0.
    EXPECT_FALSE(RunDialog(&project, only, &FAutomation, 1, "DliAutomationCopyAcceptButton", seen, target));
    EXPECT_EQ(target, 0u);
    EXPECT_TRUE(seen.Items.empty());
    EXPECT_EQ(seen.Info, "Projekt nie zawiera innego ekranu docelowego.");
    EXPECT_FALSE(seen.CopyEnabled);

    // No project or no automation: no window at all.
    TSeen none;
    // One record takes both calls, so its window count of 0 holds for the missing project and for
    // the missing automation alike.
    EXPECT_FALSE(RunDialog(nullptr, 0, &FAutomation, 0, "DliAutomationCopyAcceptButton", none, target));
    EXPECT_FALSE(RunDialog(&project, 0, nullptr, 0, "DliAutomationCopyAcceptButton", none, target));
    EXPECT_EQ(target, 0u);
    EXPECT_EQ(none.Windows, 0);
}

// Copy asks about the chosen screen: a screen without room is told in a message box and the dialog
// stays open with its list, so another screen can be chosen.
TEST_F(DliAutomationCopyDialog, AScreenWithoutRoomIsToldAndTheChoiceStaysOpen)
{
    // The answer below recognises the refusal by its QMessageBox type, so the adapter is installed
    // before anything can be refused.
    InstallAppMessageBoxAdapter();
    TScreenWorldProject project;
    const std::uint32_t active = project.AddScreen("a", 160, 192).Id();
    const std::uint32_t full = project.AddScreen("pelny", 160, 192).Id();
    const std::uint32_t roomy = project.AddScreen("wolny", 160, 192).Id();
    std::vector<std::uint32_t> asked;
    // A text refuses the screen and becomes the message shown; no value lets the copy go ahead.
    // The ids are noted in the order they are asked about.
    const TDliCopyTargetCheck check = [&](std::uint32_t ATarget) -> std::optional<std::string> {
        asked.push_back(ATarget);
        if (ATarget == full) return "Ekran #2 (pelny) nie ma miejsca.";
        return std::nullopt;
    };
    std::vector<std::string> boxes;
    bool openAfterRefusal = false;
    std::string choiceAfterRefusal;
    // This runs for two windows, one inside the other: the dialog's first click on Copy opens the
    // message box, which is answered here by a nested call, and only then does that click return.
    TModalAnswer answer([&](QWidget& AWindow) {
        if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
            boxes.push_back(box->text().toStdString());
            // Closing the box lets the outer call go on. The early return keeps the box from being
            // searched for the dialog's widgets, which it does not have.
            box->button(QMessageBox::Ok)->click();
            return;
        }
        auto* combo = AWindow.findChild<QComboBox*>("DliAutomationCopyScreenCombo");
        auto* copy = AWindow.findChild<QPushButton*>("DliAutomationCopyAcceptButton");
        QTest::mouseClick(copy, Qt::LeftButton); // the first item: the full screen
        openAfterRefusal = AWindow.isVisible();
        choiceAfterRefusal = combo->currentText().toStdString();
        // The refused screen is still the current row, so one step down reaches the roomy one and
        // the second click is accepted.
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::mouseClick(copy, Qt::LeftButton);
    });
    std::uint32_t target = 0;
    EXPECT_TRUE(ShowDliAutomationCopyDialog(nullptr, &project, active, target, &FAutomation, check));
    EXPECT_EQ(target, roomy);
    // One question for each press of Copy, in that order; filling the list or moving through it
    // asks nothing.
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{full, roomy}));
    EXPECT_EQ(boxes, std::vector<std::string>{"Ekran #2 (pelny) nie ma miejsca."});
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(choiceAfterRefusal, "#2  pelny  (160x192 px)");
}

} // namespace
} // namespace orvik::dli_automation_copy_dialog_tests
