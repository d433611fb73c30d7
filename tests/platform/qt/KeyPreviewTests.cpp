#include "platform/qt/KeyPreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace orvik::key_preview_tests {
namespace {

// Records the keys that reach it and ignores them, so they go on to its parent.
class KeyRecorder : public QWidget {
public:
    using QWidget::QWidget;
    std::vector<int> Keys;

protected:
    void keyPressEvent(QKeyEvent* AEvent) override
    {
        Keys.push_back(AEvent->key());
        AEvent->ignore();
    }
};

TEST(KeyPreview, TheWindowSeesAKeyBeforeItsControlAndMayConsumeIt)
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    std::vector<std::uint16_t> seen;
    std::vector<std::string> textWhenSeen;
    TKeyPreview::Of(window).OnKeyDown = [&](const TKeyInput& AKey) {
        seen.push_back(AKey.Key);
        textWhenSeen.push_back(edit->text().toStdString());
        return AKey.Key == 'A';
    };
    QTest::keyClick(edit, Qt::Key_A);
    QTest::keyClick(edit, Qt::Key_B);
    QTest::keyClick(edit, Qt::Key_C);
    EXPECT_EQ(edit->text().toStdString(), "bc");
    EXPECT_EQ(seen, (std::vector<std::uint16_t>{'A', 'B', 'C'}));
    EXPECT_EQ(textWhenSeen, (std::vector<std::string>{"", "", "b"}));
    EXPECT_EQ(&TKeyPreview::Of(window), TKeyPreview::Find(window));
}

TEST(KeyPreview, AKeyPassedUpToTheParentsIsPreviewedOnce)
{
    QWidget window;
    auto* inner = new KeyRecorder(&window);
    auto* innermost = new KeyRecorder(inner);
    int previews = 0;
    TKeyPreview::Of(window).OnKeyDown = [&](const TKeyInput&) { return ++previews, false; };
    QTest::keyClick(innermost, Qt::Key_Q);
    QTest::keyClick(innermost, Qt::Key_Q);
    EXPECT_EQ(previews, 2);
    EXPECT_EQ(innermost->Keys.size(), 2u);
    EXPECT_EQ(inner->Keys.size(), 2u); // the keys still went up to the parents
}

TEST(KeyPreview, AnInnerWindowPreviewsFirstAndCanKeepTheKeyFromTheOuterOne)
{
    QWidget outer;
    auto* docked = new QWidget(&outer);
    auto* control = new KeyRecorder(docked);
    std::vector<std::string> order;
    TKeyPreview::Of(outer).OnKeyDown = [&](const TKeyInput&) { return order.push_back("outer"), false; };
    TKeyPreview::Of(*docked).OnKeyDown = [&](const TKeyInput& AKey) {
        order.push_back("docked");
        return AKey.Key == 'D';
    };
    QTest::keyClick(control, Qt::Key_E);
    QTest::keyClick(control, Qt::Key_D);
    EXPECT_EQ(order, (std::vector<std::string>{"docked", "outer", "docked"}));
    EXPECT_EQ(control->Keys, (std::vector<int>{Qt::Key_E}));
}

// A repeat comes from the window's own table of keys that are down. The platform repeats a held
// key as a release and a press at one instant, flagged by Qt or not; a key repeated so that never
// went down here (it closed a dialog before this window came up) reaches neither the handler nor
// the control.
TEST(KeyPreview, RepeatComesFromTheKeysThatAreDownNotFromTheEventFlag)
{
    QWidget window;
    auto* control = new KeyRecorder(&window);
    TKeyPreview& preview = TKeyPreview::Of(window);
    std::vector<std::pair<std::uint16_t, bool>> downs;
    std::vector<std::uint16_t> ups;
    preview.OnKeyDown = [&](const TKeyInput& AKey) { return downs.emplace_back(AKey.Key, AKey.Repeat), false; };
    preview.OnKeyUp = [&](const TKeyInput& AKey) { return ups.push_back(AKey.Key), false; };

    struct Step {
        QEvent::Type Type;
        int Key;
        bool AutoRepeat;
        quint64 Time;
    };
    const Step steps[] = {
        {QEvent::KeyPress, Qt::Key_A, false, 1},    // fresh
        {QEvent::KeyPress, Qt::Key_A, false, 2},    // down already: a repeat, though not flagged
        {QEvent::KeyRelease, Qt::Key_A, true, 3},   // a flagged repeat of a key that is down
        {QEvent::KeyPress, Qt::Key_A, true, 3},
        {QEvent::KeyRelease, Qt::Key_A, false, 4},  // the same unflagged: still down
        {QEvent::KeyPress, Qt::Key_A, false, 4},
        {QEvent::KeyPress, Qt::Key_B, true, 5},     // flagged alone, B never down: fresh
        {QEvent::KeyRelease, Qt::Key_C, true, 6},   // repeats of a key that went down elsewhere
        {QEvent::KeyPress, Qt::Key_C, true, 6},
        {QEvent::KeyRelease, Qt::Key_C, false, 7},
        {QEvent::KeyPress, Qt::Key_C, false, 7},
        {QEvent::KeyRelease, Qt::Key_D, true, 8},   // a press after the release's instant is fresh
        {QEvent::KeyPress, Qt::Key_D, true, 9},
        {QEvent::KeyRelease, Qt::Key_E, false, 0},  // events made without a time are no pair
        {QEvent::KeyPress, Qt::Key_E, false, 0},
        {QEvent::KeyRelease, Qt::Key_A, false, 10},
        {QEvent::KeyPress, Qt::Key_A, true, 11},    // released in between: fresh
    };
    for (const Step& step : steps) {
        QKeyEvent event(step.Type, step.Key, Qt::NoModifier, QString(), step.AutoRepeat);
        event.setTimestamp(step.Time);
        QApplication::sendEvent(control, &event);
    }
    EXPECT_EQ(downs, (std::vector<std::pair<std::uint16_t, bool>>{{'A', false},
                                                                  {'A', true},
                                                                  {'A', true},
                                                                  {'A', true},
                                                                  {'B', false},
                                                                  {'D', false},
                                                                  {'E', false},
                                                                  {'A', false}}));
    EXPECT_EQ(control->Keys, (std::vector<int>{Qt::Key_A, Qt::Key_A, Qt::Key_A, Qt::Key_A, Qt::Key_B, Qt::Key_D,
                                               Qt::Key_E, Qt::Key_A}));
    EXPECT_EQ(ups, (std::vector<std::uint16_t>{'A', 'C', 'E', 'A'}));
    EXPECT_TRUE(preview.IsPressed('A'));
    EXPECT_TRUE(preview.IsPressed('B'));
    EXPECT_FALSE(preview.IsPressed('C'));
    // Its next press is a fresh one.
    QKeyEvent fresh(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier);
    QApplication::sendEvent(control, &fresh);
    EXPECT_EQ(downs.back(), (std::pair<std::uint16_t, bool>{'C', false}));

    // Keys let go while another window was active are forgotten with the activation.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&window, &deactivate);
    EXPECT_FALSE(preview.IsPressed('A'));
    QKeyEvent again(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier);
    QApplication::sendEvent(&window, &again);
    EXPECT_EQ(downs.back(), (std::pair<std::uint16_t, bool>{'B', false}));
}

// After the window's own handler and before its controls comes a second one; last in line, a key
// that none of them and no control took reaches the unused-key handler at the window, once, with
// its repeat flag. Typing into a field never gets there.
TEST(KeyPreview, KeysTheWindowLeftGoToItsOtherHandlersBeforeAndAfterItsControls)
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* passing = new KeyRecorder(&window);
    TKeyPreview& preview = TKeyPreview::Of(window);
    constexpr std::uint16_t F1 = 112;
    constexpr std::uint16_t F2 = 113;
    std::vector<std::string> order;
    preview.OnKeyDown = [&](const TKeyInput& AKey) {
        order.push_back("own " + std::to_string(AKey.Key));
        return AKey.Key == 'X';
    };
    preview.OnKeyDownBeforeControls = [&](const TKeyInput& AKey) {
        order.push_back("before " + std::to_string(AKey.Key) + " with '" + edit->text().toStdString() + "'");
        return AKey.Key == 'Y';
    };
    std::vector<std::pair<std::uint16_t, bool>> unused;
    preview.OnUnusedKeyDown = [&](const TKeyInput& AKey) {
        unused.emplace_back(AKey.Key, AKey.Repeat);
        return AKey.Key == F1;
    };
    QTest::keyClick(edit, Qt::Key_7);
    QTest::keyClick(edit, Qt::Key_X);
    QTest::keyClick(edit, Qt::Key_Y);
    EXPECT_EQ(edit->text().toStdString(), "7");
    EXPECT_EQ(order, (std::vector<std::string>{"own 55", "before 55 with ''", "own 88", "own 89", "before 89 with '7'"}));

    QTest::keyClick(edit, Qt::Key_F1);
    QTest::keyPress(passing, Qt::Key_F1);
    QTest::keyPress(passing, Qt::Key_F1);
    QTest::keyRelease(passing, Qt::Key_F1);
    QTest::keyClick(passing, Qt::Key_Q);
    QKeyEvent atTheWindow(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(&window, &atTheWindow);
    EXPECT_EQ(unused, (std::vector<std::pair<std::uint16_t, bool>>{
                          {F1, false}, {F1, false}, {F1, true}, {'Q', false}, {F2, false}}));
    // The control had them first and let them pass.
    EXPECT_EQ(passing->Keys, (std::vector<int>{Qt::Key_F1, Qt::Key_F1, Qt::Key_Q}));
}

TEST(KeyPreview, TheHandlerGetsTheNumberAndTheShiftStateOfTheKey)
{
    QWidget window;
    auto* control = new KeyRecorder(&window);
    std::vector<TKeyInput> seen;
    TKeyPreview::Of(window).OnKeyDown = [&](const TKeyInput& AKey) { return seen.push_back(AKey), false; };
    QTest::keyClick(control, Qt::Key_BracketLeft, Qt::ControlModifier); // QTest presses Ctrl first
    QTest::keyClick(control, Qt::Key_5, Qt::KeypadModifier);
    QTest::keyPress(control, Qt::Key_Shift);
    struct Expected {
        std::uint16_t Key;
        TShiftState Shift;
    };
    const Expected expected[] = {
        {17, {TShiftStateItem::ssCtrl}}, {219, {TShiftStateItem::ssCtrl}}, {101, {}}, {16, {TShiftStateItem::ssShift}}};
    ASSERT_EQ(seen.size(), std::size(expected));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].Key, expected[i].Key) << i;
        EXPECT_EQ(seen[i].Shift, expected[i].Shift) << i;
    }
}

} // namespace
} // namespace orvik::key_preview_tests
