/*
 * Drives the application's event hub and ExecModal with Qt widgets, input and events. The tests
 * connect to the hub's signals or add hooks, note what arrives in which order, and compare the
 * notes with the expected list. The hub is one shared instance, so every connection and hook made
 * here is taken away again: its lambdas refer to locals of the test. The modal tests also check
 * that the hub's level is back at 0 after each run.
 */
#include "platform/qt/AppEvents.h"

#include "support/ModalAnswer.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace orvik::app_events_tests {
namespace {

// Counts the QEvent::User events delivered to it and leaves every other type to QObject.
class EventCounter : public QObject {
public:
    int Count = 0;

protected:
    bool event(QEvent* AEvent) override
    {
        if (AEvent->type() != QEvent::User) return QObject::event(AEvent);
        ++Count;
        return true;
    }
};

// Counts the hub's modal announcements and the level each one saw.
struct ModalLog {
    std::vector<std::string> Entries;
    QMetaObject::Connection Begin, End;
    ModalLog()
    {
        TAppEvents& hub = TAppEvents::Instance();
        Begin = QObject::connect(&hub, &TAppEvents::ModalBegin,
                                 [this, &hub] { Entries.push_back("begin " + std::to_string(hub.ModalLevel())); });
        // The level is read at the moment of the signal. It is already lowered when ModalEnd
        // comes, so a single run notes "begin 1" and "end 0".
        End = QObject::connect(&hub, &TAppEvents::ModalEnd,
                               [this, &hub] { Entries.push_back("end " + std::to_string(hub.ModalLevel())); });
    }
    // Both handlers hold this object's address, so they have to go before Entries does.
    ~ModalLog()
    {
        QObject::disconnect(Begin);
        QObject::disconnect(End);
    }
};

TEST(AppEvents, IdleComesOncePerIdlePhase)
{
    TAppEvents& hub = TAppEvents::Instance();
    QTest::qWait(30); // let earlier tests' events run dry
    EventCounter target;
    int idles = 0;
    int deliveredAtIdle = -1;
    // The count is taken before the handler sends its own event, so it shows how many posted
    // events had arrived when idle came: all 5.
    const auto connection = QObject::connect(&hub, &TAppEvents::Idle, [&] {
        ++idles;
        deliveredAtIdle = target.Count;
        // Sent from the idle handler itself: no new phase.
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&target, &event);
    });
    // Posted events only queue up, and Qt owns and deletes them; they are delivered once the wait
    // below runs the event loop.
    for (int i = 0; i < 5; ++i) QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    EXPECT_TRUE(QTest::qWaitFor([&] { return idles > 0; }, 2000));
    // Time for a second idle to show up, should the event sent by the handler have started another
    // phase.
    QTest::qWait(30);
    EXPECT_EQ(idles, 1);
    EXPECT_EQ(deliveredAtIdle, 5);

    // A posted event does start a new phase, so exactly one more idle follows.
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    EXPECT_TRUE(QTest::qWaitFor([&] { return idles > 1; }, 2000));
    QTest::qWait(30);
    EXPECT_EQ(idles, 2);
    QObject::disconnect(connection);
}

TEST(AppEvents, InputHooksSeeEachPressOnceAndMaySwallowIt)
{
    TAppEvents& hub = TAppEvents::Instance();
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("x"), &window);
    auto* plain = new QWidget(&window); // ignores presses: they go on to the window
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    std::vector<std::string> seen;
    bool swallow = true;
    const auto name = [&](const QWidget& AWidget) { return &AWidget == button ? "button" : &AWidget == plain ? "plain" : "window"; };
    // Both hooks note presses only, as other input types would blur the order being compared. The
    // returned number is what RemoveInputHook takes.
    const std::uint64_t older = hub.AddInputHook([&](QWidget& AReceiver, QEvent& AEvent) {
        if (AEvent.type() == QEvent::MouseButtonPress || AEvent.type() == QEvent::KeyPress)
            seen.push_back(std::string("older ") + name(AReceiver));
        return false;
    });
    // The hook added last is asked first. When it returns true, neither the older hook nor the
    // receiver gets the event.
    const std::uint64_t newer = hub.AddInputHook([&](QWidget& AReceiver, QEvent& AEvent) {
        if (AEvent.type() == QEvent::MouseButtonPress || AEvent.type() == QEvent::KeyPress)
            seen.push_back(std::string("newer ") + name(AReceiver));
        return swallow;
    });

    QTest::mouseClick(button, Qt::LeftButton);
    // The button never saw the press, so the release that follows makes no click.
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"newer button"}));

    seen.clear();
    swallow = false;
    QTest::mouseClick(button, Qt::LeftButton);
    // Qt hands the ignored press on to the window, yet no "window" is noted: the hooks are asked
    // for the first receiver only. Three presses seen by two hooks give the six entries below.
    QTest::mouseClick(plain, Qt::LeftButton);
    QTest::keyClick(plain, Qt::Key_A);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"newer button", "older button", "newer plain", "older plain", "newer plain",
                                              "older plain"}));

    seen.clear();
    hub.RemoveInputHook(newer);
    hub.RemoveInputHook(older);
    // With both hooks gone the click reaches the button unnoted, which raises clicks from 1 to 2.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(clicks, 2);
}

TEST(AppEvents, PointerHooksSeeMovesAndReleasesOnceAndMaySwallowThem)
{
    TAppEvents& hub = TAppEvents::Instance();
    QWidget window;
    window.resize(200, 100);
    auto* button = new QPushButton(QStringLiteral("x"), &window);
    // At 80 x 40 the button holds both points used below, (5, 5) and (20, 6), so the release lands
    // inside it and makes a click.
    button->setGeometry(10, 10, 80, 40);
    window.show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    std::vector<std::string> seen;
    bool swallowRelease = false;
    const std::uint64_t hook = hub.AddPointerHook([&](QWidget& AReceiver, QEvent& AEvent) {
        const char* who = &AReceiver == button ? " button" : " other";
        if (AEvent.type() == QEvent::MouseMove) seen.push_back(std::string("move") + who);
        if (AEvent.type() == QEvent::MouseButtonRelease) seen.push_back(std::string("release") + who);
        // Noted only to show that presses do not come to pointer hooks: no expected list has this
        // entry.
        if (AEvent.type() == QEvent::MouseButtonPress) seen.push_back("press");
        return swallowRelease && AEvent.type() == QEvent::MouseButtonRelease;
    });

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(button, QPoint(20, 6));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(20, 6));
    EXPECT_EQ(seen, (std::vector<std::string>{"move button", "release button"}));
    EXPECT_EQ(clicks, 1);

    seen.clear();
    // From here the hook returns true for releases, while the press still reaches the button.
    swallowRelease = true;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(seen, (std::vector<std::string>{"release button"}));
    EXPECT_EQ(clicks, 1) << "a swallowed release clicks nothing";

    seen.clear();
    hub.RemovePointerHook(hook);
    // The swallowed release left the button pressed. It is raised by hand so that the last click
    // starts from the normal state.
    button->setDown(false);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(clicks, 2);
}

TEST(AppEvents, EveryWayAModalRunEndsBringsTheLevelBack)
{
    struct Case {
        const char* Name;
        // May also delete the dialog it is given, as the last case does.
        std::function<void(QDialog&)> End;
        TModalResult Result;
    };
    // done() passes its own number through, while hiding, closing or destroying the dialog counts
    // as a cancel.
    const Case cases[] = {
        {"accepted", [](QDialog& ADialog) { ADialog.accept(); }, mrOk},
        {"rejected", [](QDialog& ADialog) { ADialog.reject(); }, mrCancel},
        {"own result", [](QDialog& ADialog) { ADialog.done(105); }, 105},
        {"hidden from outside", [](QDialog& ADialog) { ADialog.hide(); }, mrCancel},
        {"closed from outside", [](QDialog& ADialog) { ADialog.close(); }, mrCancel},
        {"destroyed from outside", [](QDialog& ADialog) { delete &ADialog; }, mrCancel},
    };
    for (const Case& c : cases) {
        ModalLog log;
        // On the heap, because one case deletes it in the middle of its run. The QPointer turns
        // null then, so the checks after the run can tell, and the final delete does nothing.
        auto* dialog = new QDialog;
        QPointer<QDialog> alive(dialog);
        // Stays -1 if the answer is never called, which the check for level 1 would then show.
        int levelInside = -1;
        // The callback runs inside ExecModal, while the dialog is visible and modal, and ends the
        // run in the way of the case.
        TModalAnswer answer([&](QWidget& AWindow) {
            levelInside = TAppEvents::Instance().ModalLevel();
            EXPECT_TRUE(AWindow.isVisible());
            EXPECT_TRUE(AWindow.isModal());
            c.End(static_cast<QDialog&>(AWindow));
        });
        EXPECT_EQ(ExecModal(*dialog), c.Result) << c.Name;
        EXPECT_EQ(levelInside, 1) << c.Name;
        EXPECT_EQ(TAppEvents::Instance().ModalLevel(), 0) << c.Name;
        EXPECT_EQ(log.Entries, (std::vector<std::string>{"begin 1", "end 0"})) << c.Name;
        if (alive) {
            EXPECT_FALSE(alive->isModal()) << c.Name;
        }
        delete alive.data();
    }
}

TEST(AppEvents, NestedModalRunsRaiseTheLevel)
{
    ModalLog log;
    QDialog outer;
    QDialog inner(&outer);
    TModalResult innerResult = mrNone;
    // One answer serves both runs. Called for outer, it starts the inner run and so is called
    // again for inner, at level 2; outer is ended only after the inner run has returned.
    TModalAnswer answer([&](QWidget& AWindow) {
        if (&AWindow == &outer) {
            innerResult = ExecModal(inner);
            outer.done(mrYes);
        } else {
            EXPECT_EQ(TAppEvents::Instance().ModalLevel(), 2);
            inner.done(mrNo);
        }
    });
    EXPECT_EQ(ExecModal(outer), mrYes);
    EXPECT_EQ(innerResult, mrNo);
    // The inner run ends first and brings the level from 2 to 1, then the outer one from 1 to 0.
    EXPECT_EQ(log.Entries, (std::vector<std::string>{"begin 1", "begin 2", "end 1", "end 0"}));
}

// Fails while it is being shown, a step earlier than a throwing answer can.
class ThrowingOnShowDialog : public QDialog {
protected:
    void showEvent(QShowEvent*) override { throw std::runtime_error("show"); }
};

TEST(AppEvents, AModalRunThatThrowsStillEndsAndHidesItsDialog)
{
    ModalLog log;
    QDialog dialog;
    {
        // The block ends this answer before the next dialog runs, so the exception expected there
        // can only come from showEvent.
        TModalAnswer answer([](QWidget&) { throw std::runtime_error("answer"); });
        EXPECT_THROW(ExecModal(dialog), std::runtime_error);
    }
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(TAppEvents::Instance().ModalLevel(), 0);
    // Compared here, before the runs below add entries of their own.
    EXPECT_EQ(log.Entries, (std::vector<std::string>{"begin 1", "end 0"}));

    ThrowingOnShowDialog throwing;
    EXPECT_THROW(ExecModal(throwing), std::runtime_error);
    EXPECT_FALSE(throwing.isVisible());
    EXPECT_EQ(TAppEvents::Instance().ModalLevel(), 0);

    QWidget window;
    // The session raises the level when it is made, and its destructor lowers it again while the
    // exception leaves the block, with no explicit end.
    EXPECT_THROW(
        {
            TModalSession session(window);
            EXPECT_EQ(TAppEvents::Instance().ModalLevel(), 1);
            throw std::runtime_error("run");
        },
        std::runtime_error);
    EXPECT_EQ(TAppEvents::Instance().ModalLevel(), 0);
}

TEST(AppEvents, AWindowEnabledAgainIsAnnounced)
{
    QWidget window;
    auto* child = new QWidget(&window);
    std::vector<QWidget*> reenabled;
    const auto connection = QObject::connect(&TAppEvents::Instance(), &TAppEvents::WindowReenabled,
                                             [&](QWidget* AWindow) { reenabled.push_back(AWindow); });
    window.setEnabled(false);
    child->setEnabled(false);
    // The window is still disabled, so the child becomes usable only together with it. One entry
    // is expected, for the window: its child gets none.
    child->setEnabled(true);
    window.setEnabled(true);
    EXPECT_EQ(reenabled, std::vector<QWidget*>{&window});
    QObject::disconnect(connection);
}

TEST(AppEvents, TheApplicationLosingTheActivationIsAnnouncedOnce)
{
    int deactivations = 0;
    const auto connection = QObject::connect(&TAppEvents::Instance(), &TAppEvents::ApplicationDeactivated,
                                             [&] { ++deactivations; });
    // What the platform sends when the user switches to another program and back.
    const Qt::ApplicationState states[] = {Qt::ApplicationActive, Qt::ApplicationInactive, Qt::ApplicationHidden,
                                           Qt::ApplicationActive, Qt::ApplicationSuspended};
    std::vector<int> counts;
    for (const Qt::ApplicationState state : states) {
        QApplicationStateChangeEvent event(state);
        // Delivered before the call returns, so the count can be noted right after each state.
        QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
        counts.push_back(deactivations);
    }
    // Only leaving the active state counts. Inactive raises the count to 1, Hidden comes while
    // already away, the return to Active adds nothing, and Suspended leaves it again for 2.
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 1, 1, 2}));
    QObject::disconnect(connection);
}

} // namespace
} // namespace orvik::app_events_tests
