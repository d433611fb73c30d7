/*
 * Starts the program against a temporary folder and checks what a person would then meet: the
 * caption, message boxes, language texts, help page and log. Tests put files in place first
 * (language choice, language pack, overrides, project), because start-up reads them. They then
 * build TProgramStartup and call Start to inspect the live form, or go through RunProgram where
 * its exit code and error log matter. Modal windows block their caller, so a TModalAnswer callback
 * answers them from inside and records what it saw for checks made afterwards. The program path,
 * environment and message handler are shared by the whole process, so each fixture sets up its own
 * and gives them back.
 */
#include "mainwindow/ui/ProgramStartup.h"

#include "OpenedAddresses.h"

#include "exchange/ui/AtariExportDialog.h"
#include "mainwindow/coordinators/ui/MainFormLayout.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/files/ProjectFile.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Json.h"
#include "platform/Paths.h"
#include "platform/TestFolder.h"
#include "platform/qt/OrvikApplication.h"
#include "shell/AppTextCatalog.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "shell/IconLayout.h"
#include "shell/ui/TitleBarButtons.h"
#include "support/ModalAnswer.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <zip.h>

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

// The search resumes one character after each hit, so overlapping hits count: "aa" occurs twice in
// "aaa". Neighbouring log markers that share a separator are therefore both found.
std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Searches the live top-level windows, hidden ones included, so null means that no main form
// exists at all, not merely that none is shown. Tests use that to prove the form was destroyed.
// The caller does not own the result.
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
    // Everything here has to be in place before a test starts the program: the override decides
    // where the pack and the log are looked for, and the language file decides whether the chooser
    // appears.
    void SetUp() override
    {
        fs::create_directories(Folder / "bin");
        SetProgramFilePathOverride(Folder / "bin" / "orvik");
        // Polish is chosen already, so no start asks.
        test::WriteFile(LanguageFile(), "[Settings]\nlanguage=pl\n");
        // Windows other than message boxes are left untouched here, so a test that expects a
        // dialog replaces this callback with its own.
        Answer.emplace([this](QWidget& window) {
            auto* box = qobject_cast<QMessageBox*>(&window);
            if (box == nullptr) return;
            Boxes.push_back(box->text().toStdString());
            box->done(QMessageBox::Ok);
        });
    }

    // The answering callback goes first because it writes into Boxes. The handler and the path
    // override are not members and would outlive the fixture, leaving the next test with a path
    // into this test's folder.
    void TearDown() override
    {
        Answer.reset();
        SetAppMessageBoxHandler({});
        SetProgramFilePathOverride(std::nullopt);
    }

    // RunProgram inside the tests' own application object.
    int RunInsideTests(std::vector<std::string> arguments)
    {
        // The pointers lead into the strings of the by-value parameter, which live until
        // RunProgram has returned. The vector must not be changed once they are taken.
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        int argc = static_cast<int>(argv.size());
        // Qt allows one application object per process and the tests already have it, so the
        // factory hands back null instead of making a second one.
        return RunProgram(argc, argv.data(), [](int&, char**) { return std::unique_ptr<QApplication>(); });
    }

    fs::path LogPath() const { return Folder / "bin" / "orvik.crash.log"; }
    // Lies below the folder that Data puts into XDG_DATA_HOME, so a test can write the choice
    // beforehand and read back what the program saved.
    fs::path LanguageFile() const { return Folder / "data" / "Orvik" / "language.ini"; }
    // A log that was never written reads as empty, so a count over it gives 0 and the test fails
    // with a plain mismatch.
    std::string Log() const { return fs::exists(LogPath()) ? ReadFile(LogPath()) : ""; }

    // Declared first because the three variables below build their values from it, and so also
    // destroyed last, after the environment has been restored.
    TTestFolder Folder;
    TScopedEnv Cache{"XDG_CACHE_HOME", (Folder / "cache").c_str()};
    TScopedEnv Config{"XDG_CONFIG_HOME", (Folder / "config").c_str()};
    TScopedEnv Data{"XDG_DATA_HOME", (Folder / "data").c_str()};
    std::vector<std::string> Boxes;
    // Optional, so that a test can swap the callback with emplace, which destroys the old answer
    // before making the new one, or drop it with reset.
    std::optional<TModalAnswer> Answer;
};

// A 4 x 2 picture.
fs::path WriteProject(const fs::path& file)
{
    // The source keeps only the addresses of the picture and the mask, so both must live until
    // SaveProjectFile returns. The width of 4 differs from the 160 of a new document, which is how
    // the caption test tells a loaded project from a blank one.
    const TPixelImage image(4, 2);
    const TMaskLayer mask(4, 2);
    TProjectFileSource source;
    source.Image = &image;
    source.Mask = &mask;
    SaveProjectFile(file, source, TProjectFileSettings::Defaults());
    return file;
}

// Each row starts the program anew with its own arguments and text overrides, then compares the
// project name, the boxes, the caption, the picture width and the developer button.
TEST_F(ProgramStartupTest, TheCommandLineProjectOpensOrIsReportedAndTheCaptionFollows)
{
    const std::string project = WriteProject(Folder / "picture.orv").string();
    // A relative name, reported with its full path.
    const std::string missingRelative = "orvik-no-such-project.orv";
    // The expected path is built from the current directory, not from the program's folder, since
    // that is what a relative argument is resolved against.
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
    // In the first row "notes.txt" is not taken for a project, so the name stays empty and the
    // picture is 160 wide. In the second the quotation marks around the path are gone from the
    // reported name. A missing file still lets the program start with a blank picture, but its
    // full path is kept as the project name. The last row's override is keyed on the finished
    // message, path included.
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
        // Written for every row, even with no overrides, so that nothing carries over from the row
        // before. It has to precede the construction of the startup object.
        test::WriteFile(AppTextOverridesFilePath(), AppTextOverridesFileBytes(c.Overrides));
        {
            // The inner block ends the program's life before the check below it, which expects
            // that no main form is left behind.
            TProgramStartup startup(c.Arguments);
            ASSERT_TRUE(startup.Start());
            const TMainForm* form = startup.MainForm();
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(startup.CommandLineProjectName(), c.ProjectName);
            EXPECT_EQ(Boxes, c.Boxes);
            EXPECT_EQ(form->windowTitle().toStdString(), c.Caption);
            EXPECT_EQ(form->Session().Image().Width(), c.Width);
            // The binding is looked up through the form, so it is only valid while the startup
            // object lives.
            const TAppTextTitleButtonBinding* binding = FindTitleButtonBinding(form);
            ASSERT_NE(binding, nullptr);
            EXPECT_EQ(binding->HasDeveloperButton(), c.DeveloperButton);
        }
        EXPECT_EQ(FindMainForm(), nullptr);
    }
}

// RunProgram does not return until its event loop ends, so the test acts from a timer that fires
// inside that loop: it makes a button whose handler throws, clicks it, and then closes the form.
TEST_F(ProgramStartupTest, AnErrorInAClickHandlerOfTheRunningFormIsLoggedOnceAndTheProgramGoesOn)
{
    bool visibleAfterError = false;
    // Fires once the event loop runs; gone with the test should the loop never start.
    QTimer running;
    running.setSingleShot(true);
    QObject::connect(&running, &QTimer::timeout, [&] {
        TMainForm* form = FindMainForm();
        ASSERT_NE(form, nullptr);
        // The click is sent only after the window is really on screen, since the timer may fire
        // before the platform has shown it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        auto* button = new QPushButton(form);
        // As the program runs its handlers: the error is reported before it reaches Qt's frames.
        QObject::connect(button, &QPushButton::clicked, [button] {
            TOrvikApplication::RunHandler(button, [] { throw EWriteError("Dysk pelny"); });
        });
        button->show();
        QTest::mouseClick(button, Qt::LeftButton);
        // Has to be noted here: by the time RunInsideTests returns the form no longer exists.
        visibleAfterError = form->isVisible();
        // Closing the main window is what ends the event loop, so that the call below can return
        // its exit code.
        form->close();
    });
    running.start(0);

    EXPECT_EQ(RunInsideTests({"orvik"}), 0);
    EXPECT_TRUE(visibleAfterError);
    // This count covers exceptions of every kind and the next one only the expected text. Both
    // being 1 means that the error was logged once and that nothing else was logged beside it.
    EXPECT_EQ(CountOf(Log(), " | EXCEPTION | "), 1u) << Log();
    EXPECT_EQ(CountOf(Log(), " | EXCEPTION | EWriteError: Dysk pelny | "), 1u) << Log();
    EXPECT_EQ(Boxes, std::vector<std::string>{"Wystapil blad programu. Zapisano informacje diagnostyczne.\n\n"
                                              "EWriteError: Dysk pelny\n\nLog: " + LogPath().string()});
    EXPECT_EQ(FindMainForm(), nullptr);
}

// A language pack beside the program with these entries.
void WritePack(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    // Returns nothing because the ASSERT macros need a void function. A failed one leaves only
    // this helper, and the calling test runs on with the failure recorded.
    int error = 0;
    // The truncate flag discards an archive already at the path, so a test can write a second pack
    // over the first without old entries remaining.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, data] : entries) {
        // With 0 as the last argument libzip neither copies nor frees the bytes. They are read
        // when the archive is closed, so the entries must stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    // The file is written only at this point, so a full disk or a bad path shows up here and not
    // at the calls above.
    ASSERT_EQ(zip_close(archive), 0);
}

TEST_F(ProgramStartupTest, AnErrorEscapingStartUpIsFatalAndEndsTheProgramWithAFailure)
{
    // The chosen language's texts cannot be read: the pack lists Polish but lacks its file.
    const fs::path pack = Folder / "bin" / "orv-lang.zip";
    // The manifest is valid and names pl.json, the language that SetUp has chosen, so the failure
    // comes from the absent entry and not from an unreadable pack.
    WritePack(pack, {{"manifest.json", R"({"languages": [{"id": "pl", "name": "Polski", "file": "pl.json"}]})"}});

    // Goes through RunProgram because that is where an escaping exception becomes a log record, a
    // message box and an exit code. Calling Start directly would let it reach the test.
    EXPECT_NE(RunInsideTests({"orvik"}), 0);
    const std::string error = "Exception: Archiwum \"" + pack.string() + "\" nie zawiera pliku \"pl.json\".";
    EXPECT_EQ(CountOf(Log(), " | FATAL | " + error + " | "), 1u) << Log();
    EXPECT_EQ(Boxes, std::vector<std::string>{"Wystapil blad krytyczny i program zostanie zamkniety.\n\n" + error +
                                              "\n\nLog: " + LogPath().string()});
    EXPECT_EQ(FindMainForm(), nullptr);
}

// Notes every splash window shown, with whether the main window existed then.
class TSplashWatch : public QObject {
public:
    // A filter on the application object sees the events of the widgets before they do, so the
    // splash is caught although the test never gets a pointer to it. The watch must exist before
    // the program starts.
    TSplashWatch() { qApp->installEventFilter(this); }
    ~TSplashWatch() override { qApp->removeEventFilter(this); }
    struct TShown {
        QSize Size;
        bool MainFormExisted;
        bool operator==(const TShown&) const = default;
    };
    // In order of showing. A splash shown twice would give two entries and fail the comparison.
    std::vector<TShown> Shown;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        // Only widgets get this name in the program's start, which the cast relies on. Size and
        // form are taken at the moment of showing, because the splash is gone once Start has
        // returned.
        if (AEvent->type() == QEvent::Show && AWatched->objectName() == "SplashForm")
            Shown.push_back({static_cast<QWidget*>(AWatched)->size(), FindMainForm() != nullptr});
        // False passes the event on, so watching does not change what the program does.
        return false;
    }
};

// Closing the chooser must make Start return false with no main form, no splash and no language
// file. Confirming it must give all three.
TEST_F(ProgramStartupTest, TheFirstStartAsksForTheLanguageAndClosingTheChooserEndsTheProgram)
{
    // Removes the choice that SetUp wrote, since its absence is what makes the program ask.
    fs::remove(LanguageFile());
    // The order matters: the closed chooser saves nothing, so the second round is asked again. The
    // other way round, the saved choice would keep the chooser from appearing.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "OK" : "closed");
        Boxes.clear();
        std::vector<std::string> rows;
        Answer.emplace([&](QWidget& window) {
            if (auto* box = qobject_cast<QMessageBox*>(&window)) {
                Boxes.push_back(box->text().toStdString());
                box->done(QMessageBox::Ok);
                return;
            }
            auto* combo = window.findChild<QComboBox*>();
            ASSERT_NE(combo, nullptr);
            // With no pack beside the program only the built-in Polish is on offer, so the list
            // has one row and index 0 is selected.
            for (int i = 0; i < combo->count(); ++i) rows.push_back(combo->itemText(i).toStdString());
            EXPECT_EQ(combo->currentIndex(), 0);
            if (confirm) QTest::mouseClick(window.findChild<QPushButton*>(), Qt::LeftButton);
            else window.close();
        });
        TSplashWatch splash;
        {
            TProgramStartup startup({"orvik"});
            EXPECT_EQ(startup.Start(), confirm);
            EXPECT_EQ(FindMainForm() != nullptr, confirm);
        }
        EXPECT_EQ(rows, std::vector<std::string>{"Polski"});
        EXPECT_EQ(Boxes, std::vector<std::string>{});
        // The placeholder text stands for a missing file, so one comparison covers both rounds and
        // an empty file would not pass for a missing one.
        EXPECT_EQ(fs::exists(LanguageFile()) ? ReadFile(LanguageFile()) : "<none>",
                  confirm ? "[Settings]\nlanguage=pl\n" : "<none>");
        // Shown before the main window was made, and gone since.
        const std::vector<TSplashWatch::TShown> shown =
            confirm ? std::vector<TSplashWatch::TShown>{{QSize(480, 220), false}} : std::vector<TSplashWatch::TShown>{};
        EXPECT_EQ(splash.Shown, shown);
        // A splash that was only hidden would still be among the top-level widgets, so this checks
        // that it was destroyed.
        for (QWidget* window : QApplication::topLevelWidgets())
            EXPECT_NE(window->objectName().toStdString(), "SplashForm");
    }
    // Asked once: the choice is kept.
    Answer.emplace([](QWidget& window) { ADD_FAILURE() << window.windowTitle().toStdString(); });
    TProgramStartup startup({"orvik"});
    EXPECT_TRUE(startup.Start());
}

// A pack beside the program that lists English.
void WriteEnglishPack(const fs::path& path, const std::string& englishTexts)
{
    // The texts are put in as raw bytes, unchecked, so that a test can also pass content that the
    // program has to refuse.
    WritePack(path, {{"manifest.json", R"({"languages": [{"id": "en", "name": "English", "file": "en.json"}]})"},
                     {"en.json", englishTexts}});
}

TEST_F(ProgramStartupTest, TheChosenLanguageShowsItsTextsOrEndsTheStartAsFatal)
{
    // Capitals and a trailing space are deliberate: the English text below appears only if the
    // value is still matched to the pack's "en".
    test::WriteFile(LanguageFile(), "[Settings]\nlanguage=EN \n");
    WriteEnglishPack(Folder / "bin" / "orv-lang.zip", R"({"update.check_failed": "Update check failed."})");
    {
        TProgramStartup startup({"orvik"});
        ASSERT_TRUE(startup.Start());
        // The second argument is the built-in Polish default, so getting the English sentence back
        // shows that the pack was used.
        EXPECT_EQ(AppText("update.check_failed", "Nie udalo sie sprawdzic aktualizacji online."), "Update check failed.");
    }

    // Valid JSON, but an array where an object of texts is needed, so the refusal comes from the
    // check of its shape and not from the parser. The block above has ended the first program
    // before its pack is replaced.
    WriteEnglishPack(Folder / "bin" / "orv-lang.zip", "[1]");
    EXPECT_NE(RunInsideTests({"orvik"}), 0);
    const std::string error = "Exception: Plik tekstow musi zawierac obiekt JSON.";
    EXPECT_EQ(CountOf(Log(), " | FATAL | " + error + " | "), 1u) << Log();
    EXPECT_EQ(Boxes, std::vector<std::string>{"Wystapil blad krytyczny i program zostanie zamkniety.\n\n" + error +
                                              "\n\nLog: " + LogPath().string()});
    EXPECT_EQ(FindMainForm(), nullptr);
}

// The built-in texts are there from the first start: the developer's text editor lists those of
// windows never opened, a language pack translates them, and a translation that drops a
// placeholder of such a text is refused as the pack is read.
TEST_F(ProgramStartupTest, TextsOfWindowsNeverOpenedAreKnownFromTheFirstStart)
{
    std::vector<std::string> listed; // key | default
    {
        // The text editor is reached through a button in the settings window, and this start asks
        // for developer mode to get it.
        TProgramStartup startup({"orvik", "-devmode"});
        ASSERT_TRUE(startup.Start());
        TMainForm* form = startup.MainForm();
        form->show();
        // One callback serves nested windows. Clicking the settings button opens the text editor,
        // which calls this callback again while the first call is still waiting. The editor is
        // searched and closed, and only then does the outer call go on to cancel the settings.
        Answer.emplace([this, &listed](QWidget& AWindow) {
            if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                Boxes.push_back(box->text().toStdString());
                box->done(QMessageBox::Ok);
            } else if (auto* grid = AWindow.findChild<QTableWidget*>("TextGrid")) {
                // Typing the key filters the grid, so the rows read next are those that match, not
                // the whole catalogue.
                QTest::keyClicks(AWindow.findChild<QLineEdit*>("SearchEdit"), "dli.window.title");
                for (int row = 0; row < grid->rowCount(); ++row)
                    listed.push_back(grid->item(row, 0)->text().toStdString() + " | " +
                                     grid->item(row, 1)->text().toStdString());
                QTest::mouseClick(AWindow.findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
            } else if (auto* texts = AWindow.findChild<QPushButton*>("SettingsEditTextsButton")) {
                QTest::mouseClick(texts, Qt::LeftButton);
                QTest::mouseClick(AWindow.findChild<QPushButton*>("SettingsCancelButton"), Qt::LeftButton);
            }
        });
        // Does not return until the settings window has been closed by the callback, so the list
        // is complete afterwards.
        QTest::mouseClick(form->UiShell().GetButton(TIconButtonId::ibSettings), Qt::LeftButton);
    }
    EXPECT_EQ(listed, std::vector<std::string>{"dli.window.title | DLI - rejestry i PMG"});

    test::WriteFile(LanguageFile(), "[Settings]\nlanguage=en\n");
    WriteEnglishPack(Folder / "bin" / "orv-lang.zip", R"({"dli.window.title": "DLI - registers and PMG"})");
    {
        TProgramStartup startup({"orvik"});
        ASSERT_TRUE(startup.Start());
        TMainForm* form = startup.MainForm();
        form->show();
        // Keys go to the active window, so being exposed is not enough before the shortcut is
        // sent.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form, Qt::Key_D, Qt::AltModifier);
        QWidget* registers = nullptr;
        for (QWidget* window : QApplication::allWidgets())
            if (window->isVisible() && window->objectName() == QLatin1String("DliRegistersWindow")) registers = window;
        ASSERT_NE(registers, nullptr);
        EXPECT_EQ(registers->windowTitle().toStdString(), "DLI - registers and PMG");
    }

    // The built-in text under this key has a placeholder and this translation has none, which is
    // the mismatch to be refused.
    WriteEnglishPack(Folder / "bin" / "orv-lang.zip",
                     R"({"dli.automation.integrate_invalid": "The automation cannot be integrated."})");
    TProgramStartup startup({"orvik"});
    // Start is called without RunProgram around it, so the exception arrives here and no box is
    // shown. The key in front of the message tells a translator which entry to correct.
    EXPECT_EQ(test::MessageOf<Exception>([&] { startup.Start(); }),
              "dli.automation.integrate_invalid: Nadpisany tekst musi zawierac te same parametry formatu (np. %d, %s, %x).");
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
}

// The pack that comes with the program: the first start offers English first, English reaches the
// main window, and the help command opens the English page unpacked from the pack.
TEST_F(ProgramStartupTest, WithTheBuiltPackEnglishIsOfferedFirstAndShowsItsTextsAndItsHelp)
{
    // The path is supplied by the build, so the test runs on the very pack that was built and not
    // on a small one made here.
    fs::copy_file(ORVIK_BUILT_LANGUAGE_PACK, Folder / "bin" / "orv-lang.zip");
    fs::remove(LanguageFile());
    // A German locale matches neither language offered, so English being preselected cannot come
    // from matching the system's language.
    const TScopedEnv locale{"LC_ALL", "de_DE.UTF-8"};
    std::vector<std::string> rows;
    // Starts at -1 so that a chooser that never appeared cannot pass for one with its first row
    // selected.
    int preselected = -1;
    Answer.emplace([&](QWidget& AWindow) {
        auto* combo = AWindow.findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr);
        for (int i = 0; i < combo->count(); ++i) rows.push_back(combo->itemText(i).toStdString());
        preselected = combo->currentIndex();
        QTest::mouseClick(AWindow.findChild<QPushButton*>(), Qt::LeftButton);
    });
    TProgramStartup startup({"orvik"});
    ASSERT_TRUE(startup.Start());
    EXPECT_EQ(rows, (std::vector<std::string>{"English", "Polski"}));
    EXPECT_EQ(preselected, 0);
    EXPECT_EQ(ReadFile(LanguageFile()), "[Settings]\nlanguage=en\n");

    // Expected texts are read from the source file, so rewording a translation does not break the
    // test.
    const TJson english = ParseJson(ReadFile(fs::path(ORVIK_SOURCE_DIR) / "resources" / "texts" / "en.json"));
    TMainForm* form = startup.MainForm();
    ASSERT_NE(form, nullptr);
    const std::string palette = english.at("ui.tmainform.palettelabel.caption").get<std::string>();
    // Guards the next check: were the English entry equal to the Polish default, the label would
    // match even without a translation.
    EXPECT_NE(palette, "Kolory");
    EXPECT_EQ(form->findChild<QLabel*>("PaletteLabel")->text().toStdString(), palette);
    EXPECT_EQ(AppText("shortcut.action.app.help", "Pomoc"), english.at("shortcut.action.app.help").get<std::string>());

    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // Takes over the "file" scheme for the rest of the test, so it must exist before the first
    // help command is given.
    test::TOpenedAddresses opened("file");
    QTest::keyClick(form, Qt::Key_F1);
    QTest::mouseClick(form->UiShell().GetButton(TIconButtonId::ibHelp), Qt::LeftButton);
    const fs::path page = Folder / "cache" / "Orvik" / "Help" / "0.51" / "en" / "help-en.html";
    const QUrl address = QUrl::fromLocalFile(QString::fromStdString(page.string()));
    // The same address twice: once for the F1 key and once for the help button, with neither
    // opening it a second time.
    EXPECT_EQ(opened.Opened, (std::vector<QUrl>{address, address}));
    EXPECT_NE(ReadFile(page).find("<html lang=\"en\">"), std::string::npos);
    EXPECT_EQ(Boxes, std::vector<std::string>{});
}

// Where no browser opens the help page (the test platform has no desktop to open files with), F1
// names the unpacked page, so that a person can open it by hand.
TEST_F(ProgramStartupTest, WithoutABrowserTheHelpKeyNamesTheHelpPage)
{
    fs::copy_file(ORVIK_BUILT_LANGUAGE_PACK, Folder / "bin" / "orv-lang.zip");
    TProgramStartup startup({"orvik"});
    ASSERT_TRUE(startup.Start());
    TMainForm* form = startup.MainForm();
    ASSERT_NE(form, nullptr);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    QTest::keyClick(form, Qt::Key_F1);
    // Stops the test here if there is no box, since the lines below read the first one.
    ASSERT_EQ(Boxes.size(), 1u);
    const std::string lead = "Nie mozna otworzyc pliku pomocy w przegladarce.\r\nPlik pomocy: ";
    ASSERT_EQ(Boxes[0].substr(0, lead.size()), lead) << Boxes[0];
    // What follows the fixed lead is taken whole as the path, so any text added after it in the
    // message would make the file check fail.
    const fs::path page = Boxes[0].substr(lead.size());
    EXPECT_TRUE(fs::is_regular_file(page)) << page;
    EXPECT_EQ(page.extension(), ".html");
    const std::string cache = (Folder / "cache" / "Orvik" / "Help").string();
    EXPECT_EQ(page.string().substr(0, cache.size()), cache) << "the page unpacked into the help cache";
}

// A language chosen in the settings window shows at once, in the main window's own controls too.
TEST_F(ProgramStartupTest, ALanguageChosenInTheSettingsShowsAtOnceInTheMainWindow)
{
    fs::copy_file(ORVIK_BUILT_LANGUAGE_PACK, Folder / "bin" / "orv-lang.zip");
    test::WriteFile(LanguageFile(), "[Settings]\nlanguage=en\n");
    const TJson english = ParseJson(ReadFile(fs::path(ORVIK_SOURCE_DIR) / "resources" / "texts" / "en.json"));
    const auto inEnglish = [&english](const char* AKey) { return english.at(AKey).get<std::string>(); };
    TProgramStartup startup({"orvik"});
    ASSERT_TRUE(startup.Start());
    TMainForm* form = startup.MainForm();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // Both controls are fetched once, before any change. Checking these same pointers later shows
    // that the texts were replaced in place and the window was not rebuilt.
    auto* palette = form->findChild<QLabel*>("PaletteLabel");
    auto* tools = form->findChild<QComboBox*>("ToolCombo");
    ASSERT_NE(palette, nullptr);
    ASSERT_NE(tools, nullptr);
    struct Case {
        const char* Language;
        std::string Palette;
        std::string Point;
        std::string Status;
    };
    // The program starts in English, so Polish comes first to make each row a real change. The
    // English status is built as the program builds it, with the tool's name put into the
    // translated pattern; in Polish that gives "Narzedzie: Punkt".
    const Case cases[] = {
        {"Polski", "Kolory", "Punkt", "Narzedzie: Punkt"},
        {"English", inEnglish("ui.tmainform.palettelabel.caption"), inEnglish("ui.tmainform.toolcombo.item_2"),
         Format(inEnglish("status.main.tool"), {inEnglish("ui.tmainform.toolcombo.item_2")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Language);
        Answer.emplace([&](QWidget& AWindow) {
            auto* language = AWindow.findChild<QComboBox*>("SettingsLanguageCombo");
            ASSERT_NE(language, nullptr);
            language->setCurrentIndex(language->findText(c.Language));
            QTest::mouseClick(AWindow.findChild<QPushButton*>("SettingsOkButton"), Qt::LeftButton);
        });
        // Runs the settings window modally and returns after the callback has pressed OK, so the
        // checks below see the new language.
        form->ShowSettings();
        EXPECT_EQ(palette->text().toStdString(), c.Palette);
        EXPECT_EQ(tools->itemText(static_cast<int>(TDrawTool::dtPoint)).toStdString(), c.Point);
        EXPECT_NE(form->findChild<TStatusBar*>()->PanelText().toStdString().find(c.Status), std::string::npos)
            << form->findChild<TStatusBar*>()->PanelText().toStdString();
    }
    EXPECT_EQ(Boxes, std::vector<std::string>{});
}

// With English chosen, an error raised while a project is opened shows in English: the message is
// looked up under the key of its Polish format, not of the text it was formatted into.
TEST_F(ProgramStartupTest, AnErrorOpeningAProjectShowsInTheChosenLanguage)
{
    fs::copy_file(ORVIK_BUILT_LANGUAGE_PACK, Folder / "bin" / "orv-lang.zip");
    test::WriteFile(LanguageFile(), "[Settings]\nlanguage=en\n");
    const TJson english = ParseJson(ReadFile(fs::path(ORVIK_SOURCE_DIR) / "resources" / "texts" / "en.json"));
    // Takes the Polish pattern with its placeholders still in it, such as "%s", because the key is
    // hashed from that and not from the filled-in message.
    const auto inEnglish = [&english](const std::string& APolish) {
        return english.at(HashedTextKey("message", APolish)).get<std::string>();
    };
    const std::string missing = (Folder / "no-such-project.orv").string();
    const fs::path notAProject = Folder / "notes.orv";
    test::WriteFile(notAProject, "Not a picture at all.");
    const fs::path cut = Folder / "cut.orv";
    // Just the four bytes of the signature, so the file is recognised as a project but ends too
    // soon.
    test::WriteFile(cut, "ORV2");
    const fs::path newer = Folder / "newer.orv";
    // Signature, then the byte 0x63, which is 99 and comes back as the version in the message,
    // then 20 zero bytes so that the file is not refused as too short first.
    test::WriteFile(newer, "ORV2" + std::string(1, '\x63') + std::string(20, '\0'));
    struct Case {
        std::string File;
        std::string Shown;
    };
    // Where a message has two parts, the outer names the file and the inner gives the reason. Each
    // is translated by its own key before they are joined, so a missing translation of either part
    // would show.
    const Case cases[] = {
        {missing, Format(inEnglish("Nie znaleziono pliku projektu: %s"), {missing})},
        // Raised by the project file's reader, named by its loader.
        {notAProject.string(), Format(inEnglish("Plik \"%s\" nie jest projektem, ktory ten program odczytuje. %s"),
                                      {notAProject.string(), inEnglish("To nie jest plik projektu Orvik.")})},
        // Named where it is written, looked up when it is raised; the file named as damaged.
        {cut.string(), Format(inEnglish("Plik projektu \"%s\" jest uszkodzony lub niekompletny. %s"),
                              {cut.string(), inEnglish("Plik projektu jest za krotki.")})},
        {newer.string(), Format(inEnglish("Plik \"%s\" nie jest projektem, ktory ten program odczytuje. %s"),
                                {newer.string(), Format(inEnglish("Nieobslugiwana wersja projektu: %d."), {99})})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        Boxes.clear();
        TProgramStartup startup({"orvik", c.File});
        // A project that cannot be opened is reported but does not stop the program, so Start
        // still succeeds.
        ASSERT_TRUE(startup.Start());
        EXPECT_EQ(Boxes, std::vector<std::string>{c.Shown});
    }
}

TEST_F(ProgramStartupTest, AnOptionPopupShowsTheChosenLanguagesTexts)
{
    test::WriteFile(LanguageFile(), "[Settings]\nlanguage=EN \n");
    WriteEnglishPack(Folder / "bin" / "orv-lang.zip", R"({"ui.tretropopupform_automaska.form.caption": "Auto mask",
        "ui.tretropopupform_automaska.automaskcancelbutton.caption": "Cancel"})");
    TProgramStartup startup({"orvik"});
    ASSERT_TRUE(startup.Start());
    TMainForm* form = startup.MainForm();
    ASSERT_NE(form, nullptr);
    // As the message loop shows it.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));

    std::vector<QString> texts;
    // The fixture's callback is dropped so that the one made in the block below is the only one
    // answering.
    Answer.reset();
    {
        TModalAnswer answer([&](QWidget& APopup) {
            auto* cancel = APopup.findChild<QAbstractButton*>(QStringLiteral("AutoMaskCancelButton"));
            ASSERT_NE(cancel, nullptr);
            // Copied while the popup is open, since its widgets may be gone after the click on the
            // next line.
            texts = {APopup.windowTitle(), cancel->text()};
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        // The right button opens the tool's options, where the left would use the tool. The click
        // returns once the popup is closed, so it stays inside the block where the answer lives.
        QTest::mouseClick(form->UiShell().GetButton(TIconButtonId::ibAutoMask), Qt::RightButton);
    }
    EXPECT_EQ(texts, (std::vector<QString>{"Auto mask", "Cancel"}));
}

// Needs no fixture, as the caption depends only on the given name. A path ending in a slash has no
// file part, so it is shown whole; an empty name leaves the program's name alone.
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

// With English chosen, the save preview names the file type in English: Atari source code is
// not called by the Polish default of its format.
TEST_F(ProgramStartupTest, TheSavePreviewNamesTheFileTypeInTheChosenLanguage)
{
    fs::copy_file(ORVIK_BUILT_LANGUAGE_PACK, Folder / "bin" / "orv-lang.zip");
    test::WriteFile(LanguageFile(), "[Settings]\nlanguage=en\n");
    const TJson english = ParseJson(ReadFile(fs::path(ORVIK_SOURCE_DIR) / "resources" / "texts" / "en.json"));
    TProgramStartup startup({"orvik"});
    ASSERT_TRUE(startup.Start());
    TMainForm* form = startup.MainForm();
    ASSERT_NE(form, nullptr);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    std::string info;
    Answer.emplace([&](QWidget& AWindow) {
        if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
            Boxes.push_back(box->text().toStdString());
            box->done(QMessageBox::Ok);
            return;
        }
        // The export dialog must stay open while its file dialog is being answered, so any window
        // but the file dialog is passed over.
        if (AWindow.objectName() != QLatin1String("OrvFileDialogForm")) return;
        auto* name = AWindow.findChild<QLineEdit*>(QStringLiteral("OrvFileDialogFileNameEdit"));
        auto* preview = AWindow.findChild<QPlainTextEdit*>(QStringLiteral("OrvFileDialogPreviewInfo"));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(preview, nullptr);
        name->setFocus();
        // Selecting first makes the typed path replace the suggested name instead of being added
        // to it.
        name->selectAll();
        QTest::keyClicks(name, QString::fromStdString((Folder / "picture").string()));
        // Read before Escape, which cancels the dialog, so that nothing is exported.
        info = preview->toPlainText().toStdString();
        QTest::keyClick(name, Qt::Key_Escape);
    });
    // The export dialog runs its own loop; its source page is exported from inside it.
    QTimer::singleShot(0, form, [form] {
        auto* dialog = form->findChild<TAtariDataExportForm*>();
        ASSERT_NE(dialog, nullptr);
        // Index 1 is the source code page; the file type offered by the save dialog depends on the
        // page that is open.
        dialog->findChild<QTabWidget*>()->setCurrentIndex(1);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ExportButton")), Qt::LeftButton);
    });
    form->ExecuteAtariDataExport();
    // Both directions are checked: the Polish default must be gone and the English name present,
    // so an empty preview does not pass.
    EXPECT_EQ(info.find("Kod assemblera"), std::string::npos) << info;
    ASSERT_TRUE(english.contains("file_dialog.filter.assembly"));
    EXPECT_NE(info.find(english.at("file_dialog.filter.assembly").get<std::string>()), std::string::npos) << info;
    EXPECT_EQ(Boxes, std::vector<std::string>{});
}

} // namespace
} // namespace orvik::program_startup_tests
