/*
 * Checks where an exception goes when it leaves an event handler run by Qt or a handler run
 * through RunHandler. With an exception event set, on the interface thread, the error goes there
 * with its sender and message; with none set, or on a worker thread, it reaches the caller. The
 * event is static state shared by the tests, so the fixture puts the earlier one back.
 */
#include "platform/qt/OrvikApplication.h"

#include "platform/Errors.h"

#include <QEvent>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orvik {
namespace {

class TFailingObject : public QObject {
protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User) throw EInvalidOperation("Zle zdarzenie");
        return QObject::event(event);
    }
};

// Restores the application's exception event after the test.
class OrvikApplicationTest : public ::testing::Test {
protected:
    void TearDown() override { TOrvikApplication::SetExceptionEvent(FSaved); }

private:
    // Read while the fixture is being constructed, before a test body can replace the event.
    TAppExceptionEvent FSaved = TOrvikApplication::ExceptionEvent();
};

TEST_F(OrvikApplicationTest, HandlerErrorsGoToTheExceptionEventOnTheInterfaceThreadOnly)
{
    ASSERT_NE(dynamic_cast<TOrvikApplication*>(qApp), nullptr);
    TFailingObject target;
    QEvent event(QEvent::User);

    TOrvikApplication::SetExceptionEvent({});
    EXPECT_THROW(QCoreApplication::sendEvent(&target, &event), EInvalidOperation);

    int calls = 0;
    QObject* sender = nullptr;
    std::string message;
    TOrvikApplication::SetExceptionEvent([&](QObject* s, const std::exception& e) {
        ++calls;
        sender = s;
        message = e.what();
    });
    EXPECT_TRUE(QCoreApplication::sendEvent(&target, &event));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sender, &target);
    EXPECT_EQ(message, "Zle zdarzenie");

    bool escaped = false;
    std::thread worker([&] {
        // Created inside the thread because Qt wants sendEvent to be called from the thread the
        // receiver belongs to.
        TFailingObject local;
        QEvent workerEvent(QEvent::User);
        // An exception that left the thread function would end the process, so it is caught here
        // and noted in a flag that is read after the join.
        try {
            QCoreApplication::sendEvent(&local, &workerEvent);
        } catch (const EInvalidOperation&) {
            escaped = true;
        }
    });
    worker.join();
    EXPECT_TRUE(escaped);
    EXPECT_EQ(calls, 1);
}

TEST_F(OrvikApplicationTest, AHandlerRunByTheProgramReportsItsErrorBeforeItReachesQt)
{
    QObject sender;
    const auto raising = [] { throw EWriteError("Dysk pelny"); };
    TOrvikApplication::SetExceptionEvent({});
    EXPECT_THROW(TOrvikApplication::RunHandler(&sender, raising), EWriteError);

    std::vector<std::pair<QObject*, std::string>> reported;
    TOrvikApplication::SetExceptionEvent(
        [&](QObject* s, const std::exception& e) { reported.emplace_back(s, e.what()); });
    // True means the handler ran to its end, false that its error was handed to the exception
    // event.
    EXPECT_TRUE(TOrvikApplication::RunHandler(&sender, [] {}));
    EXPECT_TRUE(reported.empty());
    EXPECT_FALSE(TOrvikApplication::RunHandler(&sender, raising));
    EXPECT_EQ(reported, (std::vector<std::pair<QObject*, std::string>>{{&sender, "Dysk pelny"}}));

    bool escaped = false;
    std::thread worker([&] {
        try {
            TOrvikApplication::RunHandler(nullptr, raising);
        } catch (const EWriteError&) {
            escaped = true;
        }
    });
    worker.join();
    EXPECT_TRUE(escaped);
    EXPECT_EQ(reported.size(), 1u);
}

} // namespace
} // namespace orvik
