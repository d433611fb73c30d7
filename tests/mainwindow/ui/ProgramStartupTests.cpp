#include "mainwindow/ui/ProgramStartup.h"

#include "model/files/ProjectFile.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TestFolder.h"
#include "shell/AppTextCatalog.h"
#include "shell/ui/TitleBarButtons.h"
#include "support/ModalAnswer.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvik::program_startup_tests {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TScopedEnv;
using test::TTestFolder;

std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TMainForm* FindMainForm()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TMainForm*>(widget)) return form;
    return nullptr;
}

// The program lives in <folder>/bin, its cache in <folder>/cache; every message box is recorded
// and answered with OK.
class ProgramStartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(Folder / "bin");
        SetProgramFilePathOverride(Folder / "bin" / "orvik");
        Answer.emplace([this](QWidget& window) {
            auto* box = qobject_cast<QMessageBox*>(&window);
            if (box == nullptr) return;
            Boxes.push_back(box->text().toStdString());
            box->done(QMessageBox::Ok);
        });
    }

    void TearDown() override
    {
        Answer.reset();
        SetAppMessageBoxHandler({});
        SetProgramFilePathOverride(std::nullopt);
    }

    // RunProgram inside the tests' own application object.
    int RunInsideTests(std::vector<std::string> arguments)
    {
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        int argc = static_cast<int>(argv.size());
        return RunProgram(argc, argv.data(), [](int&, char**) { return std::unique_ptr<QApplication>(); });
    }

    fs::path LogPath() const { return Folder / "bin" / "orvik.crash.log"; }
    std::string Log() const { return fs::exists(LogPath()) ? ReadFile(LogPath()) : ""; }

    TTestFolder Folder;
    TScopedEnv Cache{"XDG_CACHE_HOME", (Folder / "cache").c_str()};
    TScopedEnv Config{"XDG_CONFIG_HOME", (Folder / "config").c_str()};
    std::vector<std::string> Boxes;
    std::optional<TModalAnswer> Answer;
};

// A 4 x 2 picture.
fs::path WriteProject(const fs::path& file)
{
    const TPixelImage image(4, 2);
    const TMaskLayer mask(4, 2);
    TProjectFileSource source;
    source.Image = &image;
    source.Mask = &mask;
    SaveProjectFile(file, source, TProjectFileSettings::Defaults());
    return file;
}

TEST_F(ProgramStartupTest, TheCommandLineProjectOpensOrIsReportedAndTheCaptionFollows)
{
    const std::string project = WriteProject(Folder / "picture.orv").string();
    // A relative name, reported with its full path.
    const std::string missingRelative = "orvik-no-such-project.orv";
    const std::string missingFull = (fs::current_path() / missingRelative).string();
    const std::string notFound = "Nie znaleziono pliku projektu: " + missingFull;
    struct Case {
        const char* Name;
        std::vector<std::string> Arguments;
        std::map<std::string, std::string, std::less<>> Overrides;
        std::string ProjectName;
        std::vector<std::string> Boxes;
        std::string Caption;
        int Width;
        bool DeveloperButton; // "-devmode" gives the main window the button that edits its texts
    };
    const Case cases[] = {
        {"no project", {"orvik", "-devmode", "notes.txt"}, {}, "", {}, "Orvik 0.51", 160, true},
        {"existing project", {"orvik", "\"" + project + "\""}, {}, project, {}, "Orvik 0.51 - picture.orv", 4, false},
        // The first project argument wins even when a later one exists.
        {"missing project", {"orvik", missingRelative, project}, {}, missingFull, {notFound}, "Orvik 0.51", 160, false},
        {"missing project, its message translated",
         {"orvik", missingRelative},
         {{HashedTextKey("message", notFound), "Brak projektu"}},
         missingFull,
         {"Brak projektu"},
         "Orvik 0.51",
         160,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Boxes.clear();
        test::WriteFile(AppTextOverridesFilePath(), AppTextOverridesFileBytes(c.Overrides));
        {
            TProgramStartup startup(c.Arguments);
            ASSERT_TRUE(startup.Start());
            const TMainForm* form = startup.MainForm();
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(startup.CommandLineProjectName(), c.ProjectName);
            EXPECT_EQ(Boxes, c.Boxes);
            EXPECT_EQ(form->windowTitle().toStdString(), c.Caption);
            EXPECT_EQ(form->Session().Image().Width(), c.Width);
            const TAppTextTitleButtonBinding* binding = FindTitleButtonBinding(form);
            ASSERT_NE(binding, nullptr);
            EXPECT_EQ(binding->HasDeveloperButton(), c.DeveloperButton);
        }
        EXPECT_EQ(FindMainForm(), nullptr);
    }
}

TEST_F(ProgramStartupTest, AnErrorInAClickHandlerOfTheRunningFormIsLoggedOnceAndTheProgramGoesOn)
{
    bool visibleAfterError = false;
    // Fires once the event loop runs; gone with the test should the loop never start.
    QTimer running;
    running.setSingleShot(true);
    QObject::connect(&running, &QTimer::timeout, [&] {
        TMainForm* form = FindMainForm();
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        auto* button = new QPushButton(form);
        QObject::connect(button, &QPushButton::clicked, [] { throw EWriteError("Dysk pelny"); });
        button->show();
        QTest::mouseClick(button, Qt::LeftButton);
        visibleAfterError = form->isVisible();
        form->close();
    });
    running.start(0);

    EXPECT_EQ(RunInsideTests({"orvik"}), 0);
    EXPECT_TRUE(visibleAfterError);
    EXPECT_EQ(CountOf(Log(), " | EXCEPTION | "), 1u) << Log();
    EXPECT_EQ(CountOf(Log(), " | EXCEPTION | EWriteError: Dysk pelny | "), 1u) << Log();
    EXPECT_EQ(Boxes, std::vector<std::string>{"Wystapil blad programu. Zapisano informacje diagnostyczne.\n\n"
                                              "EWriteError: Dysk pelny\n\nLog: " + LogPath().string()});
    EXPECT_EQ(FindMainForm(), nullptr);
}

TEST_F(ProgramStartupTest, AnErrorEscapingStartUpIsFatalAndEndsTheProgramWithAFailure)
{
    // The settings file cannot be read: its name is a folder.
    const fs::path settings = Folder / "bin" / "orvik.ini";
    fs::create_directories(settings);

    EXPECT_NE(RunInsideTests({"orvik"}), 0);
    const std::string error = "EFOpenError: \"" + settings.string() + "\" nie jest plikiem.";
    EXPECT_EQ(CountOf(Log(), " | FATAL | " + error + " | "), 1u) << Log();
    EXPECT_EQ(Boxes, std::vector<std::string>{"Wystapil blad krytyczny i program zostanie zamkniety.\n\n" + error +
                                              "\n\nLog: " + LogPath().string()});
    EXPECT_EQ(FindMainForm(), nullptr);
}

TEST(MainWindowCaption, NamesTheFilePartOfTheProject)
{
    struct Case { const char* FileName; const char* Caption; };
    const Case cases[] = {
        {"", "Orvik 0.51"},
        {"/home/ala/pictures/Zamek.orv", "Orvik 0.51 - Zamek.orv"},
        {"Zamek.orv", "Orvik 0.51 - Zamek.orv"},
        {"/home/ala/pictures/", "Orvik 0.51 - /home/ala/pictures/"},
    };
    for (const Case& c : cases) EXPECT_EQ(MainWindowCaption(c.FileName), c.Caption) << c.FileName;
}

} // namespace
} // namespace orvik::program_startup_tests
