// Every choice of one kind of file offers all files after its own kind, is titled by its own text in
// the chosen language and starts where it should: seen in the program's file dialog itself.
#include "ProgramFixture.h"

#include "exchange/ui/AtariExportDialog.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "texttool/TextToolProfile.h"
#include "texttool/ui/TextToolWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace orvik::program_file_choice_tests {
namespace {

namespace fs = std::filesystem;

// The process works in a folder of its own while it lives.
class TCurrentFolder {
public:
    // FPrevious is filled in the initializer list, before the body changes the folder. If creating
    // or entering AFolder throws, the object never exists and the process is still in its previous
    // folder.
    explicit TCurrentFolder(const fs::path& AFolder) : FPrevious(fs::current_path())
    {
        fs::create_directories(AFolder);
        fs::current_path(AFolder);
    }
    ~TCurrentFolder() { fs::current_path(FPrevious); }
    // A copy would set the folder back a second time, at the end of its own life.
    TCurrentFolder(const TCurrentFolder&) = delete;
    TCurrentFolder& operator=(const TCurrentFolder&) = delete;

private:
    fs::path FPrevious;
};

// What a person sees of a file dialog.
struct TSeenDialog {
    std::string Title;
    // In the order of the file type list, so the first entry is the dialog's own kind and the last
    // is expected to be all files.
    std::vector<std::string> Filters;
    std::string Folder;
};

// File dialogs are answered by the queued answers in turn, then seen and left with Escape; every
// other window by Other.
class ProgramFileChoiceTest : public test::TProgramFixture {
protected:
    ProgramFileChoiceTest()
    {
        // The handler has three ways out: a window that is not a file dialog goes to Other, a file
        // dialog with an answer queued goes to that answer, and a file dialog with an empty queue
        // is recorded in Seen. Answered dialogs are therefore not recorded.
        Answer = [this](QWidget& AWindow) {
            if (AWindow.objectName() != QStringLiteral("OrvFileDialogForm")) {
                auto* box = qobject_cast<QMessageBox*>(&AWindow);
                // With no Other set, an unexpected window fails the test with its object name and,
                // for a message box, its text.
                ASSERT_TRUE(Other) << AWindow.objectName().toStdString() << (box ? box->text().toStdString() : "");
                return Other(AWindow);
            }
            if (!FileDialogs.empty()) {
                // The answer is copied out and removed before it runs, so a file dialog opened
                // during the answer meets the next entry and not the same one, and the function
                // being run is not destroyed by the pop.
                const std::function<void(QWidget&)> answer = FileDialogs.front();
                FileDialogs.pop_front();
                return answer(AWindow);
            }
            TSeenDialog seen;
            seen.Title = AWindow.windowTitle().toStdString();
            auto* types = AWindow.findChild<QComboBox*>(QStringLiteral("OrvFileDialogFileTypeCombo"));
            // Without the type list Filters stays empty, and the test's check of the filter count
            // reports it.
            for (int i = 0; types != nullptr && i < types->count(); ++i) seen.Filters.push_back(types->itemText(i).toStdString());
            seen.Folder = AWindow.findChild<QLineEdit*>(QStringLiteral("OrvFileDialogPathEdit"))->text().toStdString();
            Seen.push_back(seen);
            QTest::keyClick(&AWindow, Qt::Key_Escape);
        };
    }

    static void ClickChild(QWidget& AWindow, const char* AName)
    {
        auto* button = AWindow.findChild<QAbstractButton*>(QString::fromLatin1(AName));
        ASSERT_NE(button, nullptr) << AName;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The choices start in the process's current folder, not in the program's.
    test::TTestFolder Work;
    fs::path Current = Work / "current";
    // Members are built in the order declared and destroyed in reverse: Current needs Work, and
    // the process leaves the folder before Work is destroyed.
    TCurrentFolder InCurrent{Current};
    std::deque<std::function<void(QWidget&)>> FileDialogs;
    std::function<void(QWidget&)> Other;
    std::vector<TSeenDialog> Seen;
};

TEST_F(ProgramFileChoiceTest, EachKindOfFileIsOfferedWithAllFilesUnderItsOwnTitleWhereItShouldStart)
{
    const std::string all = "Wszystkie pliki (*.*)";
    const fs::path pictures = Work / "pictures";
    fs::create_directories(pictures);
    std::ofstream(pictures / "pic.mic", std::ios::binary) << std::string(40 * 192, '\x1B') << "\x34\x56\x78\x9A";
    struct Case {
        const char* Name;
        std::function<void()> Reach;
        std::string Title;
        std::string Kind; // the first filter's name
        fs::path Folder;
    };
    const std::vector<Case> cases = {
        {"brush library, saved from its editor",
         [&] {
             // The export button brings up the file dialog, which the fixture records and leaves
             // with Escape; the cancel button then closes the editor.
             Other = [&](QWidget& AWindow) {
                 ClickChild(AWindow, "BrushLibraryExportButton");
                 ClickChild(AWindow, "BrushLibraryCancelButton");
             };
             Click(Form->UiShell().GetButton(TIconButtonId::ibToolBrush));
             auto* preview = Form->findChild<QWidget*>(QStringLiteral("BrushShapeBottomPreview"));
             ASSERT_NE(preview, nullptr);
             QTest::mouseClick(preview, Qt::RightButton);
         },
         "Zapisz plik", "Biblioteka pedzli ORV", Current},
        {"another Atari file, from the import dialog",
         [&] {
             // F3 brings up a first file dialog, which this queued answer fills with pic.mic,
             // leading to the import dialog. The button there opens a second file dialog, and as
             // the queue is now empty, that one is recorded. It should start in pictures, where
             // the first file was chosen.
             FileDialogs.push_back([&](QWidget& AWindow) {
                 auto* types = AWindow.findChild<QComboBox*>(QStringLiteral("OrvFileDialogFileTypeCombo"));
                 // findText gives -1 when no entry starts with the text, which clears the
                 // selection and is caught by the assertion below.
                 types->setCurrentIndex(types->findText(QStringLiteral("Dane Atari"), Qt::MatchStartsWith));
                 ASSERT_NE(types->currentIndex(), -1);
                 TypeFolderAndName(AWindow, pictures, "pic.mic");
             });
             Other = [&](QWidget& AWindow) {
                 auto* box = qobject_cast<QMessageBox*>(&AWindow);
                 ASSERT_EQ(AWindow.objectName().toStdString(), "AtariDataImportDialog") << (box ? box->text().toStdString() : "");
                 ClickChild(AWindow, "ImportSelectFileButton");
                 ClickChild(AWindow, "CancelButton");
             };
             Press(Qt::Key_F3);
         },
         "Wybierz plik danych Atari", "Dane Atari, Graph2Font i Atari FontMaker", pictures},
        {"text profile, loaded",
         [&] {
             Click(Form->UiShell().GetButton(TIconButtonId::ibToolText));
             ASSERT_NE(Form->TextToolWindow(), nullptr);
             Click(Form->TextToolWindow()->Form()->findChild<QToolButton*>("TextToolProfileLoadButton"));
         },
         "Wczytaj profil tekstu", "Profil tekstu ORV", Current},
        {"text profile, saved",
         [&] {
             Click(Form->UiShell().GetButton(TIconButtonId::ibToolText));
             ASSERT_NE(Form->TextToolWindow(), nullptr);
             // The question whether to embed the character set comes first.
             Other = [](QWidget& AWindow) {
                 auto* box = qobject_cast<QMessageBox*>(&AWindow);
                 ASSERT_NE(box, nullptr);
                 QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
             };
             Click(Form->TextToolWindow()->Form()->findChild<QToolButton*>("TextToolProfileSaveButton"));
         },
         "Zapisz profil tekstu", "Profil tekstu ORV", Current},
        {"interface texts, imported",
         [&] {
             std::string name;
             // Escape cancels the dialog, so the chooser has to report that no file was chosen.
             EXPECT_FALSE(Form->ChooseTextOverridesImportFile(name));
         },
         "Otworz plik", "Teksty ORV", Current},
        {"interface texts, exported",
         [&] {
             std::string name;
             EXPECT_FALSE(Form->ChooseTextOverridesExportFile(name));
         },
         "Zapisz plik", "Teksty ORV", Current},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts clean: a handler or queued answer left from the case before would
        // answer windows meant to fail or to be recorded.
        Seen.clear();
        FileDialogs.clear();
        Other = {};
        StartProgram();
        c.Reach();
        ASSERT_EQ(Seen.size(), 1u);
        EXPECT_EQ(Seen[0].Title, c.Title);
        ASSERT_EQ(Seen[0].Filters.size(), 2u);
        // The " (" ends the kind's name, so "Teksty ORV (" does not match a longer name that
        // merely begins the same way. The patterns after it are left unchecked.
        EXPECT_TRUE(Seen[0].Filters[0].starts_with(c.Kind + " (")) << Seen[0].Filters[0];
        EXPECT_EQ(Seen[0].Filters[1], all);
        // Compared as paths, element by element, so a doubled separator makes no difference.
        EXPECT_EQ(fs::path(Seen[0].Folder), c.Folder);
        StopProgram();
    }
}

// The saves of the project and of Atari data and source are titled by their own texts in Polish,
// as in English, not by the plain "save file".
TEST_F(ProgramFileChoiceTest, TheProjectAndAtariSavesAreTitledByTheirOwnTexts)
{
    struct Case {
        const char* Name;
        std::function<void()> Reach;
        std::string Title;
    };
    const auto exportAtari = [this](int ATab) {
        // The timer is set before the export call because the dialog does not exist yet: the
        // lambda runs once events are processed, when the dialog can be found under Form.
        QTimer::singleShot(0, Form, [this, ATab] {
            auto* dialog = Form->findChild<TAtariDataExportForm*>();
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QTabWidget*>()->setCurrentIndex(ATab);
            ClickChild(*dialog, "ExportButton");
        });
        Form->ExecuteAtariDataExport();
    };
    const std::vector<Case> cases = {
        {"project, on closing with changes",
         [this] {
             // The modified flag is what makes closing ask about saving. Yes leads to the save
             // dialog, which is recorded and cancelled.
             Form->Session().SetModified(true);
             Other = [](QWidget& AWindow) {
                 auto* box = qobject_cast<QMessageBox*>(&AWindow);
                 ASSERT_NE(box, nullptr);
                 QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
             };
             Form->close();
             // The loop below does not reset Other, so the case does it itself.
             Other = {};
         },
         "Zapisz projekt"},
        {"Atari data", [&] { exportAtari(0); }, "Zapis danych Atari"},
        {"Atari source", [&] { exportAtari(1); }, "Zapis kodu zrodlowego Atari"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Seen.clear();
        StartProgram();
        c.Reach();
        ASSERT_EQ(Seen.size(), 1u);
        EXPECT_EQ(Seen[0].Title, c.Title);
        // Clears the flag the first case sets, so that stopping does not ask about saving again
        // with no handler left to answer.
        Form->Session().SetModified(false);
        StopProgram();
    }
}

// In the open dialog: all files listed, the folder typed into the path field, the named row selected.
void SelectInOpenDialog(QWidget& ADialog, const fs::path& AFolder, const std::string& AName)
{
    auto* types = ADialog.findChild<QComboBox*>(QStringLiteral("OrvFileDialogFileTypeCombo"));
    types->setCurrentIndex(types->findText(QStringLiteral("Wszystkie pliki"), Qt::MatchStartsWith));
    ASSERT_NE(types->currentIndex(), -1);
    auto* path = ADialog.findChild<QLineEdit*>(QStringLiteral("OrvFileDialogPathEdit"));
    path->setFocus();
    path->setText(QString::fromStdString(AFolder.string()));
    QTest::keyClick(path, Qt::Key_Return);
    auto* list = ADialog.findChild<QTreeWidget*>(QStringLiteral("OrvFileDialogFileList"));
    ASSERT_NE(list, nullptr);
    // findItems looks in the first column here, and one exact match is required, so a missing or
    // repeated row stops the selection.
    const QList<QTreeWidgetItem*> rows = list->findItems(QString::fromStdString(AName), Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1) << AName;
    list->setCurrentItem(rows.front());
}

// What the preview side shows in words, once it holds AText (two seconds at most).
bool PreviewSays(QWidget& ADialog, const std::string& AText)
{
    auto* info = ADialog.findChild<QPlainTextEdit*>(QStringLiteral("OrvFileDialogPreviewInfo"));
    // qWaitFor keeps processing events while it waits, so a preview filled in later is still
    // noticed, and it returns as soon as the text appears. A missing preview field gives false at
    // once.
    return info != nullptr && QTest::qWaitFor([&] { return info->toPlainText().contains(QString::fromStdString(AText)); }, 2000);
}

// Sizes and the text profile's scale are written with the user's decimal separator.
TEST_F(ProgramFileChoiceTest, NumbersInTheFileDialogFollowTheUsersNumberFormat)
{
    const QLocale previous;
    // The default locale is shared by the whole process, so it is set before the program starts
    // and put back before the expectations are checked.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    const fs::path files = Work / "files";
    fs::create_directories(files);
    // 1536 / 1024 = 1.5, the smallest kind of size that shows a decimal separator: "1,5 KB" in
    // Polish.
    std::ofstream(files / "data.bin", std::ios::binary) << std::string(1536, 'x');
    TTextPlacementOptions options;
    // 1500 thousandths are 1.5. Only the horizontal scale is set; the vertical one keeps its
    // default, shown as "1,0x".
    options.ScaleXPermille = 1500;
    SaveTextToolProfileFile(files / "big.orvtextprofile", "Duzy", options, TTextToolEmbeddedCharset());
    std::string size;
    bool scale = false;
    FileDialogs.push_back([&](QWidget& ADialog) {
        SelectInOpenDialog(ADialog, files, "data.bin");
        size = ADialog.findChild<QTreeWidget*>(QStringLiteral("OrvFileDialogFileList"))->currentItem()->text(2).toStdString();
        SelectInOpenDialog(ADialog, files, "big.orvtextprofile");
        scale = PreviewSays(ADialog, "Skala: 1,5x / 1,0x");
        // A queued answer replaces the fixture's own handling, so it has to close the dialog
        // itself.
        QTest::keyClick(&ADialog, Qt::Key_Escape);
    });
    StartProgram();
    Press(Qt::Key_F3);
    StopProgram();
    QLocale::setDefault(previous);
    EXPECT_EQ(size, "1,5 KB");
    EXPECT_TRUE(scale);
}

// A file replaced on disk while the open dialog shows it is shown as it is now, without a click.
TEST_F(ProgramFileChoiceTest, TheOpenDialogShowsAFileReplacedOnDiskAsItIsNow)
{
    const fs::path files = Work / "files";
    fs::create_directories(files);
    std::ofstream(files / "notes.txt") << "first words\n";
    bool before = false;
    bool after = false;
    FileDialogs.push_back([&](QWidget& ADialog) {
        SelectInOpenDialog(ADialog, files, "notes.txt");
        // Waiting for the old text first proves the preview was showing the file before it is
        // replaced.
        before = PreviewSays(ADialog, "first words");
        // As another program saves it: a new file renamed over the old one.
        std::ofstream(files / "notes.new") << "second words, longer\n";
        // The temporary stream above is closed at the end of its statement, so the new file is
        // complete when it takes the old name. Its text is longer too, 20 characters against 11,
        // so the size differs even if both files carry the same time.
        fs::rename(files / "notes.new", files / "notes.txt");
        after = PreviewSays(ADialog, "second words");
        QTest::keyClick(&ADialog, Qt::Key_Escape);
    });
    StartProgram();
    Press(Qt::Key_F3);
    StopProgram();
    EXPECT_TRUE(before);
    EXPECT_TRUE(after);
}

} // namespace
} // namespace orvik::program_file_choice_tests
