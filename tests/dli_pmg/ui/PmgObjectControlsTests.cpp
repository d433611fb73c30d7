// The PMG object and priority controls driven as a user would: typed positions, width and layout
// choices and ticks; values the program sets never come back as events.
#include "dli_pmg/ui/DliControls.h"
#include "dli_pmg/ui/PmgObjectControls.h"

#include "platform/TestFolder.h"
#include "shell/AppTextCatalog.h"
#include "shell/ui/FormLocalizer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace orvik::pmg_object_controls_tests {
namespace {

// The controls are locals of the test bodies, so they are gone before the destructor here frees
// the texts.
class PmgControls : public ::testing::Test {
protected:
    PmgControls() { CreateAppTexts(FFolder / "orvik.text-overrides.json", {}); }
    ~PmgControls() override
    {
        FreeAppTextLocalizer();
        FreeAppTexts();
    }
    test::TTestFolder FFolder;
};

void TypeInto(QLineEdit* AEdit, const QString& AText)
{
    // Selecting first makes the keys replace the old text instead of adding to it.
    AEdit->selectAll();
    QTest::keyClicks(AEdit, AText);
}

TEST_F(PmgControls, ObjectControlReportsOnlyTheUsersEdits)
{
    TPmgObjectSettingsControl control;
    int hpos = 0, width = 0;
    control.OnHPosChange = [&](TPmgObjectSettingsControl*) { ++hpos; };
    control.OnWidthChange = [&](TPmgObjectSettingsControl*) { ++width; };

    control.SetHPos(40);
    control.SetWidthCode(2);
    control.SetColorCode(0x94);
    EXPECT_EQ(hpos + width, 0);
    EXPECT_EQ(control.HPosEdit()->text(), "40");
    EXPECT_EQ(control.WidthCombo()->currentIndex(), 0) << "code 2 shows as normal";
    EXPECT_EQ(control.ColorPanel()->toolTip(), "Kolor PMG: $94 / 148");

    // Choosing "normal" stores 0, not the 2 it showed.
    QTest::keyClick(control.WidthCombo(), Qt::Key_Down);
    // Down and Up end on the first entry again, yet each is a change of its own. With the jump to
    // the last entry, which stands for code 3, that makes the three width events counted below.
    QTest::keyClick(control.WidthCombo(), Qt::Key_Up);
    EXPECT_EQ(control.WidthCode(), 0);
    QTest::keyClick(control.WidthCombo(), Qt::Key_End);
    EXPECT_EQ(control.WidthCode(), 3);
    EXPECT_EQ(width, 3);

    // A number above the byte range is held at 255, and the up-down follows the typed value.
    TypeInto(control.HPosEdit(), "300");
    EXPECT_EQ(control.HPos(), 255);
    EXPECT_EQ(control.HPosUpDown()->Position(), 255);
    TypeInto(control.HPosEdit(), "ab");
    EXPECT_EQ(control.HPos(), 255) << "letters keep the value";
    // Stepping down starts from the kept 255 and also replaces the letters left in the field.
    control.HPosUpDown()->Click(-1);
    EXPECT_EQ(control.HPos(), 254);
    EXPECT_EQ(control.HPosEdit()->text(), "254");
    EXPECT_GT(hpos, 0);
}

TEST_F(PmgControls, PriorityKeepsOneLayoutBitAndTheTopBits)
{
    TPmgPriorityControl control;
    int changes = 0;
    control.OnChange = [&](TPmgPriorityControl*) { ++changes; };

    control.SetPriority(0x05);
    EXPECT_EQ(control.LayoutCombo()->currentIndex(), 2) << "bit $04, since $02 is clear";
    EXPECT_EQ(changes, 0);
    control.FifthPlayerCheck()->click();
    // $05 holds two layout bits. The edit keeps only the shown one, $04, and adds $10 for the
    // tick, so $01 is gone.
    EXPECT_EQ(control.Priority(), 0x14);

    control.SetPriority(0xC1);
    control.PlayerBlendCheck()->click();
    // The blend tick adds $20 to $C1. The next layout then swaps $01 for $02, while $C0 stays
    // untouched throughout.
    EXPECT_EQ(control.Priority(), 0xE1);
    QTest::keyClick(control.LayoutCombo(), Qt::Key_Down);
    EXPECT_EQ(control.Priority(), 0xE2);
    EXPECT_EQ(changes, 3);

    control.SetPriority(0x3A);
    // $3A has both $02 and $08 set, and $02 decides the layout shown.
    EXPECT_EQ(control.LayoutCombo()->currentIndex(), 1);
    EXPECT_TRUE(control.FifthPlayerCheck()->isChecked());
    EXPECT_TRUE(control.PlayerBlendCheck()->isChecked());
    EXPECT_EQ(changes, 3);
}

} // namespace
} // namespace orvik::pmg_object_controls_tests
