/*
 * Throws from handlers wrapped by GuardedConnect or Guarded and checks that the error is reported
 * with its sender while later handlers still run. Four kinds of source go through the same steps:
 * Make connects the handler, Fire raises a call, then Reports and After are compared. The fixture
 * collects the reports; the last test removes the exception event and expects the error to leave
 * the emitting call instead.
 */
#include "platform/qt/HandlerGuard.h"

#include "platform/Errors.h"
#include "support/ReportedErrors.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvik {
namespace {

using test::TReports;

// Records what reaches the application's exception event.
class HandlerGuardTest : public ::testing::Test {
protected:
    test::TReportedErrors FErrors;
    // Refers into FErrors, so it must stay declared after it: members are initialised in order of
    // declaration.
    TReports& Reports = FErrors.Reports;
};

// A source of calls with a guarded handler connected to it. Fire() raises one call and waits until
// the program's handlers ran; After counts a plain handler connected behind the guarded one, which
// Qt runs only when the guarded one returned normally.
struct TSource {
    std::function<void()> Fire;
    QObject* Sender = nullptr;
    int After = 0;
    // Owns the objects that Fire and Sender refer to by plain pointer.
    std::vector<std::shared_ptr<QObject>> Keep;
};

struct TSourceCase {
    const char* Name;
    // The lambdas made here keep a reference to ASource, so the source must not be copied or moved
    // afterwards.
    std::function<void(TSource& ASource, QWidget& AHost, std::function<void()> AHandler)> Make;
};

TEST_F(HandlerGuardTest, AnErrorOfAConnectedHandlerIsReportedOnceWithItsSenderAndCallsGoOn)
{
    const TSourceCase cases[] = {
        {"button click",
         [](TSource& s, QWidget& host, std::function<void()> handler) {
             auto button = std::make_shared<QPushButton>(&host);
             GuardedConnect(button.get(), &QPushButton::clicked, &host, handler);
             // Connected second on purpose: Qt calls handlers in the order of their connection.
             QObject::connect(button.get(), &QPushButton::clicked, &host, [&s] { ++s.After; });
             s.Fire = [b = button.get()] { QTest::mouseClick(b, Qt::LeftButton); };
             s.Sender = button.get();
             s.Keep.push_back(button);
         }},
        {"timer",
         [](TSource& s, QWidget& host, std::function<void()> handler) {
             auto timer = std::make_shared<QTimer>();
             timer->setSingleShot(true);
             timer->setInterval(0);
             GuardedConnect(timer.get(), &QTimer::timeout, &host, handler);
             QObject::connect(timer.get(), &QTimer::timeout, &host, [&s] { ++s.After; });
             s.Fire = [t = timer.get()] {
                 t->start();
                 // A single-shot timer stops before it emits timeout, and both handlers run within
                 // that one event, so an inactive timer after the wait means they are done.
                 EXPECT_TRUE(QTest::qWaitFor([&] { return !t->isActive(); }));
             };
             s.Sender = timer.get();
             s.Keep.push_back(timer);
         }},
        {"queued call",
         [](TSource& s, QWidget& host, std::function<void()> handler) {
             auto source = std::make_shared<QObject>();
             GuardedConnect(source.get(), &QObject::objectNameChanged, &host, handler, Qt::QueuedConnection);
             QObject::connect(source.get(), &QObject::objectNameChanged, &host, [&s] { ++s.After; }, Qt::QueuedConnection);
             s.Fire = [&s, o = source.get()] {
                 // Queued calls arrive in the order they were posted, so once After has grown the
                 // guarded call has been delivered too.
                 const int before = s.After;
                 // The signal comes only when the name really changes, so each call makes it one
                 // letter longer.
                 o->setObjectName(o->objectName() + QLatin1Char('x'));
                 EXPECT_TRUE(QTest::qWaitFor([&] { return s.After > before; }));
             };
             s.Sender = source.get();
             s.Keep.push_back(source);
         }},
        {"single shot",
         [](TSource& s, QWidget& host, std::function<void()> handler) {
             // Reported with the object the program names, which need not be the timer's receiver.
             auto origin = std::make_shared<QObject>();
             s.Fire = [&s, &host, handler, o = origin.get()] {
                 const int before = s.After;
                 QTimer::singleShot(0, &host, Guarded(o, handler));
                 // Posted behind the guarded call, it takes the place of the second connection of
                 // the other cases.
                 QTimer::singleShot(0, &host, [&s] { ++s.After; });
                 EXPECT_TRUE(QTest::qWaitFor([&] { return s.After > before; }));
             };
             s.Sender = origin.get();
             s.Keep.push_back(origin);
         }},
    };
    for (const TSourceCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Reports.clear();
        QWidget host;
        host.resize(100, 100);
        host.show();
        int calls = 0;
        // Declared after host so that it goes first: the button is a child of host but owned by
        // Keep, and in the other order it would be deleted twice.
        TSource source;
        c.Make(source, host, [&calls] {
            // Throws on the first call only, which is why the second Fire() must leave Reports at
            // one entry.
            if (++calls == 1) throw EWriteError("Dysk pelny");
        });
        ASSERT_NO_THROW(source.Fire());
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(Reports, (TReports{{source.Sender, "Dysk pelny"}}));
        EXPECT_EQ(source.After, 1);
        // The next call is delivered as usual.
        ASSERT_NO_THROW(source.Fire());
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(source.After, 2);
        EXPECT_EQ(Reports.size(), 1u);
    }
}

TEST_F(HandlerGuardTest, AGuardedSlotTakesAsManyOfTheSignalsArgumentsAsItWants)
{
    QObject source;
    QObject context;
    QString name;
    int bare = 0;
    // Sender and context live in one thread, so the handlers run inside setObjectName and their
    // results can be read right after it.
    GuardedConnect(&source, &QObject::objectNameChanged, &context, [&](const QString& AName) { name = AName; });
    GuardedConnect(&source, &QObject::objectNameChanged, &context, [&] { ++bare; });
    source.setObjectName(QStringLiteral("nowy"));
    EXPECT_EQ(name, QStringLiteral("nowy"));
    EXPECT_EQ(bare, 1);

    // A member of the context, and no call once the context is gone.
    struct TTarget : QObject {
        void Take(const QString& AName) { Names->push_back(AName); }
        // The list lives outside the target, so it can still be read once the target is gone.
        std::vector<QString>* Names = nullptr;
    };
    std::vector<QString> names;
    auto target = std::make_unique<TTarget>();
    target->Names = &names;
    GuardedConnect(&source, &QObject::objectNameChanged, target.get(), &TTarget::Take);
    source.setObjectName(QStringLiteral("drugi"));
    // Destroying the context breaks its connection, so "trzeci" never reaches the list.
    target.reset();
    source.setObjectName(QStringLiteral("trzeci"));
    EXPECT_EQ(names, std::vector<QString>{QStringLiteral("drugi")});
    EXPECT_TRUE(Reports.empty());
}

TEST_F(HandlerGuardTest, WithoutAnExceptionEventTheErrorPassesOn)
{
    TOrvikApplication::SetExceptionEvent({}); // put back by the fixture
    QObject source;
    GuardedConnect(&source, &QObject::objectNameChanged, &source, [] { throw EWriteError("Dysk pelny"); });
    // The connection is direct, so the exception travels through the signal and out of
    // setObjectName.
    EXPECT_THROW(source.setObjectName(QStringLiteral("x")), EWriteError);
}

} // namespace
} // namespace orvik
