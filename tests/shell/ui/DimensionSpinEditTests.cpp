/*
 * Drives the pixel and byte spin control through tables of steps and checks after each step the
 * text shown, the pixels reported and how often the listener has been called. Perform turns a step
 * into a setter call or into key and mouse events on the control's parts, so program and user
 * actions share one table. A scenario gets a new control and counter, while its steps build on one
 * another: changing one means working out the later ones again. Further tests cover silent changes
 * by the program, the layout, the enabled state and the unit names.
 */
#include "shell/ui/DimensionSpinEdit.h"

#include "platform/AppText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace orvik::dimension_spin_edit_tests {
namespace {

// What the program or the user does to the control, and what it shows afterwards.
enum class TAct { SetMinimum, SetPixelsPerByte, SetValue, ChooseUnit, Type, Up, Down };

// Shown and Pixels can disagree: after typing "abc" the edit keeps the letters while the value
// reads as the minimum. Changes is a running total, not the calls of this step alone.
struct TStep {
    TAct Act;
    int Number;         // for the setters and ChooseUnit
    const char* Text;   // for Type
    const char* Shown;  // the edit's text afterwards
    int Pixels;         // GetValuePixels afterwards
    int Changes;        // OnChange calls so far
};

struct TScenario {
    const char* Name;
    std::vector<TStep> Steps;
};

void Perform(TDimensionSpinEdit& control, const TStep& step)
{
    switch (step.Act) {
    case TAct::SetMinimum: control.SetMinimumPixels(step.Number); break;
    case TAct::SetPixelsPerByte: control.SetPixelsPerByte(step.Number); break;
    case TAct::SetValue: control.SetValuePixels(step.Number); break;
    // Each key press moves one entry, and choosing the unit already current sends none. Keys are
    // needed for the listener to be called: setting the index from code does not reach it.
    case TAct::ChooseUnit:
        // The user steps through the closed combo with the arrow keys.
        while (control.UnitCombo()->currentIndex() != step.Number)
            QTest::keyClick(control.UnitCombo(), step.Number > control.UnitCombo()->currentIndex() ? Qt::Key_Down
                                                                                                   : Qt::Key_Up);
        break;
    case TAct::Type:
        control.Edit()->selectAll();
        // Typing no characters would send no event, so an empty text is entered by deleting the
        // selection. Otherwise the first character replaces the selection, and each one counts as
        // a change: "abc" adds three.
        if (*step.Text == '\0') QTest::keyClick(control.Edit(), Qt::Key_Delete);
        else QTest::keyClicks(control.Edit(), step.Text);
        break;
    case TAct::Up: QTest::mouseClick(control.UpDown()->UpButton(), Qt::LeftButton); break;
    case TAct::Down: QTest::mouseClick(control.UpDown()->DownButton(), Qt::LeftButton); break;
    }
}

TEST(DimensionSpinEdit, UnitsMinimumAndChangesFollowTheUsersActions)
{
    using enum TAct;
    // Bytes are shown rounded up: 10 pixels at 4 per byte give 2.5, shown as 3 and read back as
    // 12. The exact pixels are kept beside that, so returning to pixels shows 10 again. The same
    // holds when the factor changes: 12 pixels at 8 per byte show 2 and read 16, then show 12. An
    // arrow counts as a change even when the minimum holds the value: at minimum 8, going down
    // from 2 bytes stays at 2 and still adds one.
    const TScenario scenarios[] = {
        {"a new control", {{SetValue, 1, "", "1", 1, 0}}},
        {"minimum 8 in bytes of 4",
         {{SetPixelsPerByte, 4, "", "1", 1, 0},
          {SetMinimum, 8, "", "8", 8, 0},
          {ChooseUnit, 1, "", "2", 8, 1},
          {Type, 0, "1", "1", 8, 2},
          {Down, 0, "", "2", 8, 3},
          {Down, 0, "", "2", 8, 4},
          {Up, 0, "", "3", 12, 5}}},
        {"10 pixels are 3 bytes, read back as 12",
         {{SetPixelsPerByte, 4, "", "1", 1, 0},
          {SetValue, 10, "", "10", 10, 0},
          {ChooseUnit, 1, "", "3", 12, 1},
          {ChooseUnit, 0, "", "10", 10, 2}}},
        {"pixels per byte 0 and below count as 1",
         {{SetValue, 10, "", "10", 10, 0},
          {SetPixelsPerByte, 0, "", "10", 10, 0},
          {ChooseUnit, 1, "", "10", 10, 1},
          {SetPixelsPerByte, -3, "", "10", 10, 1}}},
        {"a negative minimum is 0",
         {{SetMinimum, -5, "", "1", 1, 0}, {Type, 0, "0", "0", 0, 1}, {Down, 0, "", "0", 0, 2}}},
        {"letters read as the minimum, the up arrow counts them as 0",
         {{Type, 0, "abc", "abc", 1, 3}, {Up, 0, "", "1", 1, 4}, {Type, 0, "", "", 1, 5}}},
        {"letters in bytes with a minimum",
         {{SetPixelsPerByte, 4, "", "1", 1, 0},
          {SetMinimum, 8, "", "8", 8, 0},
          {ChooseUnit, 1, "", "2", 8, 1},
          {Type, 0, "x", "x", 8, 2},
          {Up, 0, "", "2", 8, 3}}},
        {"a new factor keeps the pixels",
         {{SetPixelsPerByte, 4, "", "1", 1, 0},
          {ChooseUnit, 1, "", "1", 4, 1},
          {Type, 0, "3", "3", 12, 2},
          {SetPixelsPerByte, 8, "", "2", 16, 2},
          {ChooseUnit, 0, "", "12", 12, 3}}},
    };
    for (const TScenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.Name);
        TDimensionSpinEdit control(nullptr);
        int changes = 0;
        control.OnChange = [&](TDimensionSpinEdit* sender) {
            EXPECT_EQ(sender, &control);
            ++changes;
        };
        for (std::size_t i = 0; i < scenario.Steps.size(); ++i) {
            const TStep& step = scenario.Steps[i];
            SCOPED_TRACE("step " + std::to_string(i + 1));
            Perform(control, step);
            EXPECT_EQ(control.Edit()->text().toStdString(), step.Shown);
            EXPECT_EQ(control.GetValuePixels(), step.Pixels);
            EXPECT_EQ(changes, step.Changes);
        }
    }
}

TEST(DimensionSpinEdit, ValuesSetByTheProgramReachNoListener)
{
    TDimensionSpinEdit control(nullptr);
    int changes = 0;
    int textSignals = 0;
    control.OnChange = [&](TDimensionSpinEdit*) { ++changes; };
    QObject::connect(control.Edit(), &QLineEdit::textChanged, [&] { ++textSignals; });
    control.SetPixelsPerByte(8);
    control.SetMinimumPixels(16);
    control.SetValuePixels(100);
    control.UnitCombo()->setCurrentIndex(1);
    // 100 pixels at 8 per byte are 12.5, rounded up.
    EXPECT_EQ(control.Edit()->text(), "13");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(textSignals, 0);
}

TEST(DimensionSpinEdit, PartsFollowTheControlsWidthAndEnabledState)
{
    struct TLayout {
        int Width;
        QRect Edit, Arrows, Combo;
    };
    // The combo keeps 56 pixels and the arrows 17, with gaps of 1 and 3, so the edit gets the
    // width less 77: 200 leaves 123. At 75 nothing would be left, so the edit is held at 32 and
    // the combo ends at 109, past the control's right edge.
    const TLayout layouts[] = {
        {200, {0, 0, 123, 23}, {124, 0, 17, 23}, {144, 0, 56, 23}},
        {75, {0, 0, 32, 23}, {33, 0, 17, 23}, {53, 0, 56, 23}}, // the edit keeps 32 pixels
    };
    TDimensionSpinEdit control(nullptr);
    EXPECT_EQ(control.size(), QSize(75, 23));
    EXPECT_EQ(control.focusPolicy(), Qt::NoFocus);
    // A hidden widget gets its resize event only when shown, so the control must be visible for
    // resize to lay out its parts at once.
    control.show();
    for (const TLayout& layout : layouts) {
        control.resize(layout.Width, 23);
        EXPECT_EQ(control.Edit()->geometry(), layout.Edit) << layout.Width;
        EXPECT_EQ(control.UpDown()->geometry(), layout.Arrows) << layout.Width;
        EXPECT_EQ(control.UnitCombo()->geometry(), layout.Combo) << layout.Width;
    }
    ASSERT_EQ(control.UnitCombo()->count(), 2);
    EXPECT_EQ(control.UnitCombo()->itemText(0), "Pixel");
    EXPECT_EQ(control.UnitCombo()->itemText(1), "Bajt");

    control.setEnabled(false);
    for (QWidget* part : {static_cast<QWidget*>(control.Edit()), static_cast<QWidget*>(control.UnitCombo()),
                          static_cast<QWidget*>(control.UpDown()->UpButton())})
        EXPECT_FALSE(part->isEnabled());
    control.setEnabled(true);
    EXPECT_TRUE(control.Edit()->isEnabled());
}

// The units are named in the chosen language.
TEST(DimensionSpinEdit, TheUnitsAreLookedUpByTheirKeys)
{
    SetAppTextLookup([](std::string_view AKey, std::string_view) { return "<" + std::string(AKey) + ">"; });
    TDimensionSpinEdit control(nullptr);
    // Cleared right after construction: the names must already have been taken by then, and later
    // tests get no leftover lookup.
    SetAppTextLookup({});
    ASSERT_EQ(control.UnitCombo()->count(), 2);
    EXPECT_EQ(control.UnitCombo()->itemText(0), "<dimension_edit.unit.pixel>");
    EXPECT_EQ(control.UnitCombo()->itemText(1), "<dimension_edit.unit.byte>");
}

} // namespace
} // namespace orvik::dimension_spin_edit_tests
