// The preset tab through its widgets: the live preview, Apply as one change, Cancel, refusals, and
// the tab's removal after the click of its own button has returned.
#include "DliPagesFixture.h"

#include "platform/AppText.h"
#include "platform/Format.h"
#include "support/ModalAnswer.h"

#include <QComboBox>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace orvik::dli_pages_tests {
namespace {

// Drives the preset tab, which a menu item opens beside the gradient or path page, by typing into
// its fields and pressing its buttons. While the tab is open, valid input goes to the fixture as a
// preview and the automations stay untouched; Apply turns it into one new automation. The tab
// leaves in two steps, hidden at once and deleted when events are next processed, so tests wait
// for Tab() to become null. Refusals show a modal message box, which has to be answered from
// inside the click that raised it.
class DliPresetTab : public ::testing::Test {
protected:
    DliPresetTab() : F(TDliColorWindowMode::dcwmGradients) {}

    // A preset chosen from the gradient presets menu (2 is the pulse).
    void Choose(QMenu* AMenu, int AItem) { AMenu->actions().at(AItem)->trigger(); }
    // Searches by object name on each call, so null means that the tab has been deleted, not
    // merely hidden.
    QWidget* Tab() const { return F.Window->ContentControl()->findChild<QWidget*>("DliAutomationPresetTab"); }
    QLineEdit* Edit(const char* AName) const { return F.Find<QLineEdit>(AName); }
    // Selects the old text first so that the keys replace it. Each key is an edit of its own, so
    // the tab also sees the half-typed values on the way.
    void TypeInto(const char* AEdit, const char* AText) const
    {
        QLineEdit* edit = Edit(AEdit);
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(AText));
    }

    TDliPagesFixture F;
};

TEST_F(DliPresetTab, ApplyAddsTheAutomationAsOneChangeAndRemovesTheTabAfterTheClick)
{
    Choose(F.C().GradientPresetMenu, 2);
    ASSERT_NE(Tab(), nullptr);
    EXPECT_EQ(F.C().MainPageControl->currentWidget(), Tab());
    EXPECT_EQ(F.C().MainPageControl->tabText(F.C().MainPageControl->indexOf(Tab())), "Preset");
    EXPECT_EQ(Edit("DliPresetBaseColorEdit")->text(), "$94");
    // The preset is previewed as soon as the tab opens, before any field is touched.
    ASSERT_FALSE(F.Previews.empty());
    EXPECT_TRUE(F.Previews.back().Shown);

    // The colour is read with its lowest bit cleared.
    TypeInto("DliPresetBaseColorEdit", "0x3F");
    // 0x3F with its lowest bit cleared is 0x3E. The preview follows the typing without a change
    // being announced.
    EXPECT_EQ(F.Previews.back().Values, (std::vector<int>{0x3E, 0x3E, 0x3E}));
    EXPECT_EQ(F.BeforeChanges, 0);

    // Kept as a pointer because the slot below needs the tab's index after the click has hidden
    // it.
    QWidget* tab = Tab();
    // Both flags start at the value the test rejects, so it fails if the slot does not run.
    bool tabAliveAfterClick = false, tabShownAfterClick = true;
    // Qt calls slots in the order they were connected, so this one runs after the tab's own
    // handler and sees what that handler left behind: a tab already hidden but still alive.
    // Deleting it earlier would destroy the button while its click is still being delivered.
    QObject::connect(F.Find<QPushButton>("DliPresetApplyButton"), &QPushButton::clicked, [&] {
        tabAliveAfterClick = Tab() != nullptr;
        tabShownAfterClick = F.C().MainPageControl->isTabVisible(F.C().MainPageControl->indexOf(tab));
    });
    TDliPagesFixture::Click(F.Find<QPushButton>("DliPresetApplyButton"));
    EXPECT_TRUE(tabAliveAfterClick);
    EXPECT_FALSE(tabShownAfterClick);
    EXPECT_EQ(F.BeforeChanges, 1);
    EXPECT_EQ(F.Changes, 1);
    EXPECT_FALSE(F.Previews.back().Shown);
    ASSERT_EQ(F.Automations.Count(), 1);
    EXPECT_EQ(F.Automations.GetItem(0).GetTrack(0).GetPoint(0).Value, 0x3E);
    EXPECT_EQ(F.C().MainPageControl->currentWidget(), F.C().GradientTab);
    // The new automation is selected in the list, so the user can go on editing it at once.
    EXPECT_EQ(F.C().SelectedGradient(), &F.Automations.GetItem(0));

    // Processes events until the deferred deletion has happened; the count after it shows that the
    // deletion is not a second change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Tab() == nullptr; }));
    EXPECT_EQ(F.BeforeChanges, 1);
}

TEST_F(DliPresetTab, CancelAndClosingDropThePreviewAndChangeNothing)
{
    Choose(F.C().GradientPresetMenu, 0);
    ASSERT_TRUE(F.Previews.back().Shown);
    TDliPagesFixture::Click(F.Find<QPushButton>("DliPresetCancelButton"));
    EXPECT_FALSE(F.Previews.back().Shown);
    EXPECT_EQ(F.C().MainPageControl->currentWidget(), F.C().GradientTab);
    // Waits for the first tab to go before the next preset is chosen, so that the later wait
    // concerns the second tab alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Tab() == nullptr; }));

    Choose(F.C().GradientPresetMenu, 1);
    ASSERT_TRUE(F.Previews.back().Shown);
    // Closing the whole window has to end the preview just as Cancel does, or the canvas would
    // keep showing it.
    F.Window->Form()->close();
    EXPECT_FALSE(F.Previews.back().Shown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Tab() == nullptr; }));
    EXPECT_EQ(F.Automations.Count(), 0);
    EXPECT_EQ(F.BeforeChanges, 0);
    EXPECT_EQ(F.Changes, 0);
}

TEST_F(DliPresetTab, InvalidFieldsKeepTheLastPreviewAndRefuseApply)
{
    Choose(F.C().GradientPresetMenu, 2);
    const std::size_t previews = F.Previews.size();
    TypeInto("DliPresetStartLineEdit", "100");
    TypeInto("DliPresetEndLineEdit", "100");
    // Counted only after both lines are typed, so the comparison below isolates the effect of the
    // unreadable colour: no new preview, and the last one stays shown.
    const std::size_t afterTyping = F.Previews.size();
    EXPECT_GT(afterTyping, previews); // "1", "10", "100" as start line still read valid
    TypeInto("DliPresetBaseColorEdit", "abc");
    EXPECT_EQ(F.Previews.size(), afterTyping);
    EXPECT_TRUE(F.Previews.back().Shown);

    std::vector<std::string> boxes;
    {
        // Must exist before the click, which does not return until the message box is answered. A
        // failed ASSERT inside leaves just this lambda, not the test.
        TModalAnswer answer([&](QWidget& AWindow) {
            auto* box = qobject_cast<QMessageBox*>(&AWindow);
            ASSERT_NE(box, nullptr);
            boxes.push_back(box->text().toStdString());
            box->button(QMessageBox::Ok)->click();
        });
        TDliPagesFixture::Click(F.Find<QPushButton>("DliPresetApplyButton"));
    }
    EXPECT_EQ(boxes, std::vector<std::string>{"Sprawdz nazwe, zakres linii i wartosci parametrow."});
    EXPECT_EQ(F.BeforeChanges, 0);
    EXPECT_EQ(F.Automations.Count(), 0);
    // Gives a deferred deletion time to run, so that a tab wrongly on its way out would be noticed
    // by the checks below.
    QTest::qWait(20);
    ASSERT_NE(Tab(), nullptr);
    EXPECT_EQ(F.C().MainPageControl->currentWidget(), Tab());
}

// The automation's name goes into the project file, which holds 65,535 bytes of one: a longer
// one is refused at Apply and the tab stays with what was typed.
TEST_F(DliPresetTab, ANameTheFileCannotHoldKeepsTheTab)
{
    Choose(F.C().GradientPresetMenu, 2);
    // Euro signs, three bytes each: a line edit takes at most 32,767 characters.
    const QString typed(21846, QChar(0x20AC));
    Edit("DliPresetNameEdit")->selectAll();
    // Inserted as one edit instead of 21,846 key presses. The text is 21,846 × 3 = 65,538 bytes,
    // while one character fewer would be 65,535 and just fit; the limit counts UTF-8 bytes, not
    // characters.
    Edit("DliPresetNameEdit")->insert(typed);
    std::vector<std::string> boxes;
    {
        TModalAnswer answer([&](QWidget& AWindow) {
            auto* box = qobject_cast<QMessageBox*>(&AWindow);
            ASSERT_NE(box, nullptr);
            boxes.push_back(box->text().toStdString());
            box->button(QMessageBox::Ok)->click();
        });
        TDliPagesFixture::Click(F.Find<QPushButton>("DliPresetApplyButton"));
    }
    // The numbers go through the same formatting helper the application offers, so the expected
    // text does not fix how digits are grouped.
    EXPECT_EQ(boxes, std::vector<std::string>{Format(
                         "Nazwa ma %s bajtow w UTF-8, a plik projektu zapisuje nazwy do %s bajtow. Skroc ja.",
                         {AppNumberText(65538), AppNumberText(65535)})});
    EXPECT_EQ(F.BeforeChanges, 0);
    EXPECT_EQ(F.Automations.Count(), 0);
    QTest::qWait(20);
    ASSERT_NE(Tab(), nullptr);
    // The long name is still there in full for the user to shorten.
    EXPECT_EQ(Edit("DliPresetNameEdit")->text(), typed);
}

TEST(DliPresetTabPaths, PathPresetFieldsFollowThePreset)
{
    // Needs the window in its paths mode, so it builds its own fixture instead of using the class
    // above, which opens the gradients.
    TDliPagesFixture f(TDliColorWindowMode::dcwmPaths);
    struct Case { int Item; const char* Cycles; bool CyclesEnabled; };
    // Item is the position in the path preset menu. The first preset has its cycles field turned
    // off, and the other two allow it to be edited.
    const Case cases[] = {{0, "1", false}, {2, "1", true}, {3, "2", true}};
    for (const Case& c : cases) {
        // Chosen while the previous preset's tab is still open, which is what makes each round
        // after the first a replacement.
        f.C().PathPresetMenu->actions().at(c.Item)->trigger();
        EXPECT_EQ(f.Find<QLineEdit>("DliPresetCyclesEdit")->text(), c.Cycles) << c.Item;
        EXPECT_EQ(f.Find<QLineEdit>("DliPresetCyclesEdit")->isEnabled(), c.CyclesEnabled) << c.Item;
        EXPECT_EQ(f.Find<QComboBox>("DliPresetRegisterCombo")->currentText(), "HPOSP0");
        EXPECT_TRUE(f.Previews.back().Shown);
    }
    // A second preset replaced the first tab: only one is left.
    EXPECT_EQ(f.Window->ContentControl()->findChildren<QWidget*>("DliAutomationPresetTab").size(), 1);
    // Index 5 of the register list is HPOSM1, as the target of the applied track confirms below.
    f.Find<QComboBox>("DliPresetRegisterCombo")->setCurrentIndex(5);
    TDliPagesFixture::Click(f.Find<QPushButton>("DliPresetApplyButton"));
    ASSERT_EQ(f.Automations.Count(), 1);
    EXPECT_EQ(f.Automations.GetItem(0).GetTrack(0).Target().PmgRegister, TDliPmgRegister::dprHPOSM1);
    // Opening three presets in turn announced nothing; the one change is from Apply.
    EXPECT_EQ(f.BeforeChanges, 1);
}

} // namespace
} // namespace orvik::dli_pages_tests
