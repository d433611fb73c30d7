/*
 * Drives TMouseClickAdapter with synthetic mouse events and checks what it passes to its handlers.
 * Recording builds handlers that write into a Recorded: Log keeps the order of the calls as short
 * phrases made by Describe, and Inputs keeps the press and release data for checks field by field.
 * One test compares the whole log of a double click, the next the shift states and positions, and
 * the last lets a handler throw and follows the error into the reports while the press goes on to
 * the widget.
 */
#include "platform/qt/MouseClickAdapter.h"

#include "platform/Errors.h"
#include "support/ReportedErrors.h"

#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvik::mouse_click_adapter_tests {
namespace {

using enum TShiftStateItem;

std::string Describe(const char* AWhat, const TMouseInput& AInput)
{
    // Indexed by the numeric value of the button, so the order here has to match the enumeration:
    // left, right, middle.
    static const char* const Buttons[] = {"left", "right", "middle"};
    std::string text = std::string(AWhat) + " " + Buttons[static_cast<int>(AInput.Button)];
    if (AInput.Shift.Contains(ssDouble)) text += " double";
    return text;
}

struct Recorded {
    std::vector<std::string> Log;
    std::vector<TMouseInput> Inputs;
};

// The handlers keep a reference to ARecorded, so it must exist for as long as events are sent. The
// double click handler gets no input and adds to Log alone, which is why a press, a release and a
// double click leave three entries in Inputs and not four.
TMouseClickHandlers Recording(Recorded& ARecorded)
{
    return {[&](const TMouseInput& AInput) {
                ARecorded.Log.push_back(Describe("down", AInput));
                ARecorded.Inputs.push_back(AInput);
            },
            [&](const TMouseInput& AInput) {
                ARecorded.Log.push_back(Describe("up", AInput));
                ARecorded.Inputs.push_back(AInput);
            },
            [&] { ARecorded.Log.push_back("double click"); }};
}

TEST(MouseClickAdapter, ADoubleClickArrivesInTheWindowsOrder)
{
    struct Case {
        Qt::MouseButton Button;
        std::vector<std::string> Log;
    };
    // The second press of a left double click comes as a down marked double, and the double click
    // call follows it before the last release. The right button gets the marked down but no double
    // click call.
    const Case cases[] = {
        {Qt::LeftButton, {"down left", "up left", "down left double", "double click", "up left"}},
        {Qt::RightButton, {"down right", "up right", "down right double", "up right"}},
    };
    for (const Case& c : cases) {
        QWidget canvas;
        canvas.resize(50, 50);
        Recorded recorded;
        new TMouseClickAdapter(canvas, Recording(recorded));
        const QPoint at(10, 12);
        QTest::mousePress(&canvas, c.Button, Qt::NoModifier, at);
        QTest::mouseRelease(&canvas, c.Button, Qt::NoModifier, at);
        QTest::mouseDClick(&canvas, c.Button, Qt::NoModifier, at);
        QTest::mouseRelease(&canvas, c.Button, Qt::NoModifier, at);
        EXPECT_EQ(recorded.Log, c.Log);
    }
}

TEST(MouseClickAdapter, PressesCarryTheHeldButtonsModifiersAndPosition)
{
    QWidget canvas;
    canvas.resize(50, 50);
    Recorded recorded;
    new TMouseClickAdapter(canvas, Recording(recorded));
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::ShiftModifier, QPoint(3, 4));
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 6));
    QTest::mouseDClick(&canvas, Qt::LeftButton, Qt::ControlModifier, QPoint(7, 8));
    ASSERT_EQ(recorded.Inputs.size(), 3u);
    EXPECT_EQ(recorded.Inputs[0].Shift, (TShiftState{ssShift, ssLeft}));
    EXPECT_EQ(recorded.Inputs[0].Position, QPoint(3, 4));
    EXPECT_EQ(recorded.Inputs[1].Shift, TShiftState{ssShift}); // the button is up
    EXPECT_EQ(recorded.Inputs[2].Shift, (TShiftState{ssCtrl, ssLeft, ssDouble}));
    EXPECT_EQ(recorded.Inputs[2].Position, QPoint(7, 8));
}

// A widget that counts the presses it gets itself, after the adapter's filter.
class TPressCounter : public QWidget {
public:
    int Presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++Presses; }
};

TEST(MouseClickAdapter, AnErrorOfAHandlerIsReportedWithTheWidgetAndThePressStillReachesIt)
{
    test::TReportedErrors errors;
    test::TReports& reports = errors.Reports;
    TPressCounter canvas;
    canvas.resize(50, 50);
    int downs = 0;
    auto* adapter = new TMouseClickAdapter(canvas, {[&](const TMouseInput&) {
                                                        if (++downs == 1) throw EInvalidOperation("Zly stan");
                                                    },
                                                    nullptr, nullptr});
    // As Qt calls the filter, without the application's last catch around it: not handled.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 4), QPointF(3, 4), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Starts as true so that the check below can pass only if the filter really returned false.
    bool handled = true;
    EXPECT_NO_THROW(handled = static_cast<QObject*>(adapter)->eventFilter(&canvas, &press));
    EXPECT_FALSE(handled);
    EXPECT_EQ(reports, (test::TReports{{&canvas, "Zly stan"}}));

    reports.clear();
    // Resetting the count makes the next press throw again, this time on the full path through the
    // application. The filter was called directly above, so the widget has counted no press yet.
    downs = 0;
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(3, 4));
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(canvas.Presses, 1) << "the press goes on to the widget";
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(3, 4));
    // The second press finds a handler that no longer throws: it is still called after its earlier
    // error, and no further report is added.
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(canvas.Presses, 2);
    EXPECT_EQ(reports.size(), 1u);
}

} // namespace
} // namespace orvik::mouse_click_adapter_tests
