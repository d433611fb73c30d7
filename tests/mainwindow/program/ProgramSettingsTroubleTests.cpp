// Settings that cannot be read or written never stop opening and saving through the program's own
// dialog, and neither a language choice that cannot be kept nor a damaged language pack stops the
// start: the person is told once, with the file and the reason, and the work goes on.
#include "ProgramFixture.h"

#include "platform/AppText.h"
#include "platform/RenameRefusal.h"
#include "shell/AppLanguages.h"
#include "shell/SettingsFile.h"
#include "shell/ShortcutProfiles.h"
#include "support/SettingsTroubles.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace orvik::program_settings_trouble_tests {
namespace {

namespace fs = std::filesystem;
using test::TRenameRefusal;

fs::path BuiltLanguagePack() { return fs::path(ORVIK_BUILT_PROGRAM).parent_path() / "orv-lang.zip"; }

// Every message box is noted and closed, whoever else answers windows; the language chooser takes
// Language, the file dialog File.
class ProgramSettingsTroubleTest : public test::TProgramFixture {
public:
    ProgramSettingsTroubleTest() { Listen(); }

    void Listen()
    {
        Answer = [this](QWidget& AWindow) {
            if (AWindow.objectName() == QStringLiteral("LanguageChooserForm")) {
                auto* combo = AWindow.findChild<QComboBox*>(QStringLiteral("LanguageCombo"));
                ASSERT_NE(combo, nullptr);
                for (int i = 0; i < combo->count(); ++i) Offered.push_back(combo->itemText(i).toStdString());
                combo->setCurrentIndex(combo->findText(QString::fromStdString(Language)));
                QTest::mouseClick(AWindow.findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
                return;
            }
            ASSERT_EQ(AWindow.objectName().toStdString(), "OrvFileDialogForm");
            ASSERT_TRUE(File) << "the file dialog was not expected";
            File(AWindow);
        };
    }

    // The New command answers its own dialog and leaves no answer behind.
    void NewPicture()
    {
        NewCharacterPicture();
        Listen();
    }

    // F3 or F4: the pictures folder typed into the path, the name into the name field, then Enter.
    void RunFileDialog(Qt::Key AKey, const std::string& AName)
    {
        bool shown = false;
        File = [&](QWidget& AWindow) {
            shown = true;
            TypeFolderAndName(AWindow, Pictures(), AName);
        };
        Press(AKey);
        File = {};
        EXPECT_TRUE(shown);
    }

    // The folder the Open dialog starts in; left with Escape.
    std::string OpenDialogStartFolder()
    {
        std::string folder;
        File = [&](QWidget& AWindow) {
            folder = AWindow.findChild<QLineEdit*>(QStringLiteral("OrvFileDialogPathEdit"))->text().toStdString();
            QTest::keyClick(&AWindow, Qt::Key_Escape);
        };
        Press(Qt::Key_F3);
        File = {};
        return folder;
    }

    fs::path Pictures() const { return Folder / "pictures"; }

    std::vector<std::string> Boxes;
    std::vector<std::string> Offered;
    std::string Language = "Polski";
    std::function<void(QWidget&)> File;

private:
    TModalAnswer FBoxesFirst{[this](QWidget& AWindow) {
        if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
            Boxes.push_back(box->text().toStdString());
            box->done(QMessageBox::Ok);
            return;
        }
        if (const std::function<void(QWidget&)> answer = Answer) return answer(AWindow);
        ADD_FAILURE() << "unexpected window: " << AWindow.objectName().toStdString();
        if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) dialog->reject();
    }};
};

TEST_F(ProgramSettingsTroubleTest, SettingsThatCannotBeReadOrWrittenNeverStopOpeningAndSaving)
{
    using enum test::TSettingsTrouble;
    for (const test::TSettingsTroubleCase& c : test::SettingsTroubleCases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(Pictures());
        fs::create_directories(Pictures());
        Boxes.clear();
        std::optional<test::TScopedEnv> config;
        std::optional<TRenameRefusal> refusal;
        const std::string oldSettings = "[Settings]\nmask_opacity=30\n";
        switch (c.Trouble) {
        case FolderInItsPlace:
            fs::create_directories(Program.SettingsFile() / "inside");
            break;
        case FolderCannotBeMade: {
            // Neither the program's folder nor the configuration folder can hold files: both are files.
            SetProgramFilePathOverride(Folder.Write("program-file", "x") / "orvik");
            config.emplace("XDG_CONFIG_HOME", Folder.Write("config-file", "x").c_str());
            break;
        }
        case ReplaceRefused:
            UseSettings(oldSettings);
            refusal.emplace(Program.SettingsFile(), EACCES);
            break;
        }
        const fs::path settings = SettingsFilePath();

        StartProgram();
        NewPicture();
        const std::uint8_t drawn = Form->Session().Image().GetPixel(2, 2);
        RunFileDialog(Qt::Key_F4, "a.orv");
        EXPECT_TRUE(fs::is_regular_file(Pictures() / "a.orv"));
        EXPECT_FALSE(Form->Session().Modified());

        NewPicture();
        Form->Session().SetModified(false);
        RunFileDialog(Qt::Key_F3, "a.orv");
        EXPECT_EQ(Form->Session().CurrentFileName(), (Pictures() / "a.orv").string());
        EXPECT_EQ(Form->Session().Image().GetPixel(2, 2), drawn);
        // What could not be written is still known in this run.
        EXPECT_EQ(OpenDialogStartFolder(), Pictures().string());

        ASSERT_EQ(Boxes.size(), 1u) << ::testing::PrintToString(Boxes);
        EXPECT_NE(Boxes[0].find(settings.string()), std::string::npos) << Boxes[0];
        EXPECT_NE(Boxes[0].find(c.Reason), std::string::npos) << Boxes[0];
        switch (c.Trouble) {
        case FolderInItsPlace: EXPECT_TRUE(fs::is_directory(settings / "inside")); break;
        case FolderCannotBeMade: EXPECT_FALSE(fs::exists(settings)); break;
        case ReplaceRefused: EXPECT_EQ(test::ReadFile(settings), oldSettings); break;
        }
        StopProgram();
        fs::remove_all(Program.SettingsFile());
        SetProgramFilePathOverride(Program.Folder() / "orvik");
    }
}

// Settings -> a new shortcut profile and another selection colour -> OK, where the profiles cannot be
// stored: the change holds for the run all the same, and the person is told once.
TEST_F(ProgramSettingsTroubleTest, ASettingsChangeThatCannotBeStoredIsKeptForTheRunAndToldOnce)
{
    struct Case {
        const char* Name;
        bool NothingWritable; // else only the profiles folder refuses
    };
    const Case cases[] = {{"neither the program's folder nor the configuration folder", true},
                          {"only the profiles folder", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Boxes.clear();
        std::optional<test::TScopedEnv> config;
        if (c.NothingWritable) {
            SetProgramFilePathOverride(Folder.Write("program-file", "x") / "orvik");
            config.emplace("XDG_CONFIG_HOME", Folder.Write("config-file", "x").c_str());
        } else {
            test::WriteFile(Program.Folder() / "keyboard-profiles", "a file where the folder should be");
        }
        StartProgram();
        const fs::path profiles = Form->ShortcutProfiles().DirectoryName();
        for (const TColor colour : {TColor(0x010203), TColor(0x040506)}) {
            Answer = [&](QWidget& AWindow) {
                ASSERT_EQ(AWindow.objectName().toStdString(), "SettingsWindow");
                Answer = [this, colour](QWidget& ABox) {
                    auto* box = qobject_cast<QInputDialog*>(&ABox);
                    ASSERT_NE(box, nullptr) << ABox.objectName().toStdString();
                    box->setTextValue(QString::fromStdString(ColorToSettingsText(colour)));
                    box->accept();
                    Answer = [](QWidget& AAgain) {
                        ADD_FAILURE() << AAgain.objectName().toStdString() << " came back";
                        if (auto* dialog = qobject_cast<QDialog*>(&AAgain)) dialog->reject();
                    };
                };
                QTest::mouseClick(AWindow.findChild<QPushButton*>(QStringLiteral("ShortcutProfileNewButton")),
                                  Qt::LeftButton);
                auto* edit = AWindow.findChild<QLineEdit*>(QStringLiteral("SettingsSelectionColorEdit"));
                edit->setText(QString::fromStdString(ColorToSettingsText(colour)));
                QTest::mouseClick(AWindow.findChild<QPushButton*>(QStringLiteral("SettingsOkButton")), Qt::LeftButton);
            };
            Form->ShowSettings();
            Listen();
            EXPECT_EQ(Form->State().SelectionColor, colour);
            EXPECT_NE(Form->ShortcutProfiles().ActiveProfile()->Id(), "default");
            EXPECT_FALSE(Form->ShortcutProfiles().ActiveProfile()->ReadOnly());
        }
        EXPECT_EQ(ActiveShortcutProfile(), Form->ShortcutProfiles().ActiveProfile());
        EXPECT_EQ(Form->ShortcutProfiles().ProfileCount(), 3);
        // One cause, one message: neither the second OK nor the settings file stored after each
        // says more.
        ASSERT_EQ(Boxes.size(), 1u) << ::testing::PrintToString(Boxes);
        EXPECT_NE(Boxes[0].find("\"" + profiles.string() + "\""), std::string::npos) << Boxes[0];
        EXPECT_NE(Boxes[0].find("Not a directory"), std::string::npos) << Boxes[0];
        StopProgram();
        SetProgramFilePathOverride(Program.Folder() / "orvik");
        fs::remove_all(Program.Folder() / "keyboard-profiles");
    }
}

TEST_F(ProgramSettingsTroubleTest, ALanguageChoiceThatCannotBeKeptStartsInThatLanguageWithOneMessage)
{
    fs::copy_file(BuiltLanguagePack(), Program.Folder() / "orv-lang.zip");
    // The data folder is a file: no language.ini can be made below it.
    const fs::path blocker = Folder.Write("data-file", "x");
    const test::TScopedEnv data("XDG_DATA_HOME", blocker.c_str());
    Language = "English";

    StartProgram();
    EXPECT_EQ(Offered, (std::vector<std::string>{"English", "Polski"}));
    EXPECT_EQ(CurrentAppLanguageId(), "en");
    EXPECT_EQ(AppText("shortcut.action.app.help", "Pomoc"), "Help");
    ASSERT_EQ(Boxes.size(), 1u) << ::testing::PrintToString(Boxes);
    EXPECT_NE(Boxes[0].find((blocker / "Orvik" / "language.ini").string()), std::string::npos) << Boxes[0];
    EXPECT_NE(Boxes[0].find("Not a directory"), std::string::npos) << Boxes[0];
    EXPECT_EQ(Boxes[0].find("jezyk"), std::string::npos) << "not in the chosen language: " << Boxes[0];
    StopProgram();
}

// A home folder where nothing can be made (here a file stands in its place; a read-only one refuses
// alike, except to the superuser), at the first start: the person is told once.
TEST_F(ProgramSettingsTroubleTest, AHomeFolderThatRefusesEverythingIsToldOnce)
{
    const fs::path home = Folder.Write("home-file", "x");
    const test::TScopedEnv homeEnv("HOME", home.c_str());
    const test::TScopedEnv config("XDG_CONFIG_HOME", nullptr);
    const test::TScopedEnv data("XDG_DATA_HOME", nullptr);
    const test::TScopedEnv cache("XDG_CACHE_HOME", nullptr);
    struct Case {
        const char* Name;
        bool ProgramFolderWritable;
    };
    const Case cases[] = {{"a program of its own folder", true}, {"an installed program", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (!c.ProgramFolderWritable) SetProgramFilePathOverride(Folder.Write("program-file", "x") / "orvik");
        Boxes.clear();
        StartProgram();
        NewPicture();
        StopProgram();
        EXPECT_EQ(Boxes.size(), 1u) << ::testing::PrintToString(Boxes);
        SetProgramFilePathOverride(Program.Folder() / "orvik");
    }
}

TEST_F(ProgramSettingsTroubleTest, ALanguagePackCutInHalfStartsInPolishWithOneMessageNamingIt)
{
    const std::string whole = test::ReadFile(BuiltLanguagePack());
    const fs::path pack = Program.Folder() / "orv-lang.zip";
    test::WriteFile(pack, whole.substr(0, whole.size() / 2));
    struct Case {
        const char* Stored;
        std::vector<std::string> Offered; // by the chooser; none when the stored choice stands
    };
    const Case cases[] = {{"pl", {}}, {"en", {"Polski"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Stored);
        test::WriteFile(Folder / "data" / "Orvik" / "language.ini", std::string("[Settings]\nlanguage=") + c.Stored + "\n");
        Boxes.clear();
        Offered.clear();
        StartProgram();
        EXPECT_EQ(Offered, c.Offered);
        EXPECT_EQ(CurrentAppLanguageId(), "pl");
        EXPECT_EQ(AppText("shortcut.action.app.help", "Pomoc"), "Pomoc");
        ASSERT_EQ(Boxes.size(), 1u) << ::testing::PrintToString(Boxes);
        EXPECT_NE(Boxes[0].find(pack.string()), std::string::npos) << Boxes[0];
        // The program goes on as usual.
        NewPicture();
        StopProgram();
    }
}

} // namespace
} // namespace orvik::program_settings_trouble_tests
