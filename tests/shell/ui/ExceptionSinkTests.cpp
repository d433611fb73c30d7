/*
 * Clicks real buttons whose handlers throw, then checks what was written to the crash log and
 * which message box appeared. A click goes through TOrvikApplication::RunHandler to the installed
 * exception event, which UseSink points at a test's own TApplicationExceptionSink. Boxes are
 * captured on two separate paths: the program's own box lands in Shown, a plain QMessageBox in
 * PlainBoxes. The exception event, the box handler and the program path outlive a single test, so
 * SetUp and TearDown replace them and put them back.
 */
#include "shell/ui/ExceptionSink.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TestFolder.h"
#include "platform/qt/AppMessageBox.h"
#include "shell/ExceptionStack.h"
#include "support/ModalAnswer.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvik {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TScopedEnv;
using test::TTestFolder;

// First paragraph of the message when the entry could be written. The tests append the exception's
// class and text and then the path of the log, with a blank line between the parts.
constexpr const char* LoggedText = "Wystapil blad programu. Zapisano informacje diagnostyczne.";

// Restarts the search one character past each hit, so overlapping matches count too: "aa" in "aaa"
// gives 2. The part must not be empty, as an empty one matches at each position.
std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// A window with buttons whose click handlers raise or count. The program lives in <folder>/bin and
// its private cache in <folder>/cache; message boxes are recorded instead of shown.
class ExceptionSinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallStackTraceHooks();
        fs::create_directories(Folder / "bin");
        SetProgramFilePathOverride(Folder / "bin" / "orvik");
        // The box is recorded before WhileShown runs, and WhileShown runs inside this call.
        // Whatever a test does there therefore happens while the first error is still being
        // handled.
        SetAppMessageBoxHandler([this](const TAppMessageBox& box) {
            Shown.push_back(box);
            if (WhileShown) WhileShown();
            return mrOk;
        });
        // Windows other than a QMessageBox are left alone. The texts are copied before done()
        // closes the box, and without done() a modal box would wait for a user and hang the test.
        Answer.emplace([this](QWidget& window) {
            auto* box = qobject_cast<QMessageBox*>(&window);
            if (box == nullptr) return;
            PlainBoxes.push_back({box->windowTitle().toStdString(), box->text().toStdString(), box->icon(),
                                  box->parentWidget()});
            box->done(QMessageBox::Ok);
        });

        auto* layout = new QVBoxLayout(&Window);
        // The list holds the addresses of the members, so the assignment inside addWidget fills
        // the members themselves. Window is the parent of the buttons and deletes them.
        for (QPushButton** button : {&Failing, &FailingToo, &Working}) layout->addWidget(*button = new QPushButton(&Window));
        // Run as the program runs its handlers: the error is reported before it reaches Qt's frames.
        QObject::connect(Failing, &QPushButton::clicked, [this] {
            TOrvikApplication::RunHandler(Failing, [] { throw EWriteError("Dysk pelny"); });
        });
        QObject::connect(FailingToo, &QPushButton::clicked, [this] {
            TOrvikApplication::RunHandler(FailingToo, [] { throw EReadError("Drugi blad"); });
        });
        QObject::connect(Working, &QPushButton::clicked, [this] { ++WorkingClicks; });
        Window.show();
        // A fatal failure here makes gtest skip the test body, so no test clicks on a window that
        // never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
    }

    void TearDown() override
    {
        // The event goes first: the one set by UseSink refers to a sink that was local to the test
        // body and is already destroyed.
        TOrvikApplication::SetExceptionEvent(FSavedEvent);
        Answer.reset();
        SetAppMessageBoxHandler({});
        SetProgramFilePathOverride(std::nullopt);
    }

    // The sink is captured by reference, so it must outlive each click that can fail.
    void UseSink(TApplicationExceptionSink& sink)
    {
        TOrvikApplication::SetExceptionEvent(
            [&sink](QObject* sender, const std::exception& error) { sink.HandleException(sender, error); });
    }

    fs::path LogPath() const { return Folder / "bin" / "orvik.crash.log"; }
    // A missing log reads as empty text, so counts come out as 0. A folder of that name also
    // passes the exists() check, which is why the test that plants one reads the fallback file
    // directly.
    std::string Log() const { return fs::exists(LogPath()) ? ReadFile(LogPath()) : ""; }

    struct TPlainBox {
        std::string Caption;
        std::string Text;
        QMessageBox::Icon Icon;
        QWidget* Owner;
    };

    // Folder has to stay above Cache and Config, because their initializers build paths from it
    // and members are initialized in order of declaration.
    TTestFolder Folder;
    TScopedEnv Cache{"XDG_CACHE_HOME", (Folder / "cache").c_str()};
    TScopedEnv Config{"XDG_CONFIG_HOME", (Folder / "config").c_str()};
    std::vector<TAppMessageBox> Shown;
    std::function<void()> WhileShown;
    std::vector<TPlainBox> PlainBoxes;
    std::optional<TModalAnswer> Answer;
    QWidget Window;
    QPushButton* Failing = nullptr;
    QPushButton* FailingToo = nullptr;
    QPushButton* Working = nullptr;
    int WorkingClicks = 0;

private:
    // Read while the fixture is constructed, before SetUp or a test body can replace the event.
    TAppExceptionEvent FSavedEvent = TOrvikApplication::ExceptionEvent();
};

TEST_F(ExceptionSinkTest, ClickHandlerErrorIsLoggedOnceWithItsStackShownAndTheProgramGoesOn)
{
    TApplicationExceptionSink sink;
    UseSink(sink);

    QTest::mouseClick(Failing, Qt::LeftButton);
    const std::string log = Log();
    // The separators on both sides pin the whole field, so a longer message would not match.
    EXPECT_EQ(CountOf(log, " | EXCEPTION | EWriteError: Dysk pelny | "), 1u) << log;
    EXPECT_NE(log.find("\r\nSTACK:\r\n#00 $"), std::string::npos) << log;
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Text, std::string(LoggedText) + "\n\nEWriteError: Dysk pelny\n\nLog: " + LogPath().string());
    EXPECT_EQ(Shown[0].DialogType, TMsgDlgType::mtError);
    EXPECT_EQ(Shown[0].Buttons, TMsgDlgButtons{TMsgDlgBtn::mbOK});

    QTest::mouseClick(Working, Qt::LeftButton);
    EXPECT_EQ(WorkingClicks, 1);
    QTest::mouseClick(Failing, Qt::LeftButton);
    // A total of 2 shows that the second entry was appended and the first one kept.
    EXPECT_EQ(CountOf(Log(), " | EXCEPTION | "), 2u);
    EXPECT_EQ(Shown.size(), 2u);
    EXPECT_TRUE(PlainBoxes.empty());
}

TEST_F(ExceptionSinkTest, AnErrorWhileOneIsHandledIsDropped)
{
    TApplicationExceptionSink sink;
    UseSink(sink);
    WhileShown = [this] {
        WhileShown = nullptr;
        QTest::mouseClick(FailingToo, Qt::LeftButton);
    };

    // The box for this error clicks FailingToo from within the handler, so the second error
    // arrives while the first is still in progress.
    QTest::mouseClick(Failing, Qt::LeftButton);
    EXPECT_EQ(CountOf(Log(), " | EXCEPTION | "), 1u);
    EXPECT_EQ(Log().find("Drugi blad"), std::string::npos);
    EXPECT_EQ(Shown.size(), 1u);

    // Handling is over: the next error is handled again.
    QTest::mouseClick(FailingToo, Qt::LeftButton);
    EXPECT_EQ(CountOf(Log(), " | EXCEPTION | EReadError: Drugi blad | "), 1u);
    EXPECT_EQ(Shown.size(), 2u);
}

TEST_F(ExceptionSinkTest, APreviousHandlerGetsTheErrorInsteadOfTheMessage)
{
    QObject* sender = nullptr;
    std::string message;
    TApplicationExceptionSink sink([&](QObject* s, const std::exception& e) {
        sender = s;
        // Copied as text, because the exception is gone once the click returns.
        message = e.what();
    });
    UseSink(sink);

    QTest::mouseClick(Failing, Qt::LeftButton);
    EXPECT_EQ(sender, Failing);
    EXPECT_EQ(message, "Dysk pelny");
    EXPECT_EQ(CountOf(Log(), " | EXCEPTION | EWriteError: Dysk pelny | "), 1u);
    EXPECT_TRUE(Shown.empty());
}

TEST_F(ExceptionSinkTest, FatalErrorIsLoggedAndShownAsFatal)
{
    try {
        throw EFOpenError("Nieznany jezyk: xx");
    } catch (const std::exception& e) {
        ReportFatalException(e);
    }
    EXPECT_EQ(CountOf(Log(), " | FATAL | EFOpenError: Nieznany jezyk: xx | "), 1u);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Text, "Wystapil blad krytyczny i program zostanie zamkniety.\n\nEFOpenError: Nieznany jezyk: xx"
                             "\n\nLog: " + LogPath().string());
}

TEST_F(ExceptionSinkTest, MessageNamesTheLogTheEntryWentTo)
{
    // The program folder cannot take the log (even for the superuser): its name is a folder.
    fs::create_directories(LogPath());
    TApplicationExceptionSink sink;
    UseSink(sink);

    QTest::mouseClick(Failing, Qt::LeftButton);
    // The fixture's XDG_CACHE_HOME leads here. The test does not create the Orvik folder itself,
    // so the logging code has to.
    const fs::path fallback = Folder / "cache" / "Orvik" / "orvik.crash.log";
    EXPECT_EQ(CountOf(ReadFile(fallback), " | EXCEPTION | EWriteError: Dysk pelny | "), 1u);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Text, std::string(LoggedText) + "\n\nEWriteError: Dysk pelny\n\nLog: " + fallback.string());

    // Nor can the cache folder, planted as a link.
    fs::remove_all(Folder / "cache" / "Orvik");
    fs::create_directories(Folder / "elsewhere");
    fs::create_directory_symlink(Folder / "elsewhere", Folder / "cache" / "Orvik");
    QTest::mouseClick(Failing, Qt::LeftButton);
    // Still empty, so nothing was written through the link. With no entry saved, the message below
    // also carries no log path.
    EXPECT_TRUE(fs::is_empty(Folder / "elsewhere"));
    ASSERT_EQ(Shown.size(), 2u);
    EXPECT_EQ(Shown[1].Text,
              "Wystapil blad programu. Nie udalo sie zapisac informacji diagnostycznych.\n\nEWriteError: Dysk pelny");
}

TEST_F(ExceptionSinkTest, ThePlainSystemBoxShowsTheMessageWhenTheProgramsBoxCannot)
{
    const EWriteError error("Dysk pelny");
    const std::string text = std::string(LoggedText) + "\n\nEWriteError: Dysk pelny\n\nLog: " + LogPath().string();
    struct Case { const char* Name; TAppMessageBoxHandler Handler; };
    const Case cases[] = {
        {"box raises", [](const TAppMessageBox&) -> TModalResult { throw EInvalidOperation("Brak okna"); }},
        {"no box registered", {}},
    };
    for (const auto& c : cases) {
        PlainBoxes.clear();
        SetAppMessageBoxHandler(c.Handler);
        // Called directly, without a sink: the path is only text for the message here, and false
        // selects the opening for an error that is not fatal.
        ShowExceptionMessage(error, false, LogPath());
        ASSERT_EQ(PlainBoxes.size(), 1u) << c.Name;
        EXPECT_EQ(PlainBoxes[0].Caption, "Orvik") << c.Name;
        EXPECT_EQ(PlainBoxes[0].Text, text) << c.Name;
        EXPECT_EQ(PlainBoxes[0].Icon, QMessageBox::Critical) << c.Name;
        EXPECT_EQ(PlainBoxes[0].Owner, nullptr) << c.Name;
    }
}

TEST_F(ExceptionSinkTest, InstallingKeepsTheApplicationsEarlierEventAsThePreviousHandler)
{
    int earlierCalls = 0;
    TOrvikApplication::SetExceptionEvent([&](QObject*, const std::exception&) { ++earlierCalls; });
    InstallAppExceptionHandler();
    // A second sink chained behind the first would log the same error again, which the count of 1
    // below would catch.
    InstallAppExceptionHandler(); // only the first call installs
    EXPECT_TRUE(StackTraceHooksInstalled());

    QTest::mouseClick(Failing, Qt::LeftButton);
    EXPECT_EQ(CountOf(Log(), " | EXCEPTION | "), 1u);
    EXPECT_EQ(earlierCalls, 1);
    EXPECT_TRUE(Shown.empty());
}

} // namespace
} // namespace orvik
