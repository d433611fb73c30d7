// The file dialog on its real widgets: names typed, filters chosen, keys pressed and boxes answered
// as a user does it, in a folder of its own and with a settings file of its own.
#include "filedialog/ui/OrvFileDialog.h"

#include "filedialog/OrvFileDialogSettings.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/qt/PopupForm.h"
#include "shell/IconLayout.h"
#include "shell/ui/IconPicker.h"
#include "shell/ui/PickerGrid.h"
#include "platform/qt/AppMessageBox.h"
#include "support/ModalAnswer.h"
#include "support/ProgramFolder.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <filesystem>
#include <functional>

#include <sys/stat.h>

namespace orvik::orv_file_dialog_tests {
namespace {

namespace fs = std::filesystem;
using enum TOrvFileFormatId;

// The dialog as the user sees it.
struct TDialog {
    // The widgets belong to the dialog and are looked up afresh by Run each time it opens, so a
    // test uses them inside its act and copies out what it wants to check afterwards. A widget
    // whose object name is not found is null here.
    QDialog* Form = nullptr;
    QLineEdit* Name = nullptr;
    QLineEdit* Path = nullptr;
    QComboBox* Type = nullptr;
    QPushButton* Accept = nullptr;
    QTreeWidget* List = nullptr;
    QListWidget* Thumbnails = nullptr;
    QTreeWidget* Places = nullptr;

    // Goes through key events, because setText would not emit textEdited, the signal a line edit
    // sends for a user's own typing. The old text is selected and deleted first, so an empty AText
    // leaves an empty field rather than the old name.
    void Type_(const char* AText) const
    {
        Name->setFocus();
        Name->selectAll();
        QTest::keyClick(Name, Qt::Key_Backspace);
        QTest::keyClicks(Name, QString::fromUtf8(AText));
    }
    // Home puts the list on entry 0 and each Down moves one entry on, so every choice passes
    // through the entries before it. Choose(1) from entry 0 changes the filter once; Choose(1)
    // from entry 2 changes it twice, by way of 0.
    void Choose(int AIndex) const
    {
        Type->setFocus();
        QTest::keyClick(Type, Qt::Key_Home);
        for (int i = 0; i < AIndex; ++i) QTest::keyClick(Type, Qt::Key_Down);
    }
    // Read from the path field, so the tests compare the folder the user is shown.
    std::string Folder() const { return Path->text().toStdString(); }
    // The texts of the first column from top to bottom, in the order now shown, so that sorting
    // can be checked as well as content.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (int i = 0; i < List->topLevelItemCount(); ++i) rows.push_back(List->topLevelItem(i)->text(0).toStdString());
        return rows;
    }
    // A failed ASSERT leaves only this method, not the test that called it: the act goes on with
    // whatever was selected before. The click lands on the middle of the row in viewport
    // coordinates, so the row has to be scrolled into view.
    void Select(const char* AName) const
    {
        const QList<QTreeWidgetItem*> found = List->findItems(QString::fromUtf8(AName), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << AName;
        List->setFocus();
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualItemRect(found.first()).center());
    }
    // The ACount-th row (from 0) whose text is exactly AText, letter case counting.
    void SelectRow(const char* AText, int ACount = 0) const
    {
        // Matches come in row order from the top. Several rows can show one text, since two
        // different file names may be displayed alike; ACount then tells them apart.
        const QList<QTreeWidgetItem*> found =
            List->findItems(QString::fromUtf8(AText), Qt::MatchExactly | Qt::MatchCaseSensitive);
        // Strictly greater, because ACount counts from 0: row 1 needs at least two matches.
        ASSERT_GT(found.size(), ACount) << AText;
        List->setFocus();
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualItemRect(found[ACount]).center());
    }
    // Gives an empty string both when nothing is selected and when several rows are, so a
    // comparison with a name also proves that exactly one row is selected.
    std::string Selected() const
    {
        const QList<QTreeWidgetItem*> items = List->selectedItems();
        return items.size() == 1 ? items.first()->text(0).toStdString() : std::string();
    }
    // A dialog that is accepted or rejected is hidden, so visibility tells whether the last action
    // closed it. Read it inside the act: afterwards Run cancels what is still open.
    bool Open() const { return Form->isVisible(); }
};

// GoogleTest builds a new fixture for each test, so folders, settings and recorded answers start
// fresh. Within one test, several calls of Run share them, which is how the tests see what a
// second opening remembers.
class OrvFileDialogTest : public ::testing::Test {
protected:
    OrvFileDialogTest()
    {
        InstallAppMessageBoxAdapter();
        for (const char* name : {"sub", "sub/deeper", "desk", "docs"}) fs::create_directories(FFiles / name);
        // The two files differ in size, 10 against 3000 bytes, so that sorting by size has one
        // right answer. Their content is no picture and no text of note: what the tests expect
        // rests on the names.
        FFiles.Write("old.png", std::string(10, 'x'));
        FFiles.Write("notes.txt", std::string(3000, 'x'));
        FFiles.Write("sub/inner.png", "x");
        // The program name alone, without switches; tests of developer mode call this again with
        // "-devmode" before they run a dialog.
        UseEnvironment({"orvik"});
    }
    // The callbacks hold this fixture's address, so they are taken back before it goes away. The
    // body of a destructor runs before the members are destroyed, so FFiles is still there at this
    // point.
    ~OrvFileDialogTest() override { SetOrvFileDialogEnvironment({}); }

    // The test's own places, and the command line the dialogs see.
    void UseEnvironment(std::vector<std::string> AArguments)
    {
        // In order: the desktop folder, the documents folder, the volumes and the command line.
        // With a single volume "/" the drives group reads "Dyski: /" on any machine. AArguments is
        // captured by copy, as the callbacks outlive this call.
        SetOrvFileDialogEnvironment({[this] { return (FFiles / "desk").string(); },
                                     [this] { return (FFiles / "docs").string(); },
                                     [] { return std::vector<TOrvPlaceVolume>{{"/", "/"}}; },
                                     [AArguments] { return AArguments; }});
    }

    // AName is relative to the test's folder and may have several parts: In("sub/deeper") is the
    // full path of the inner folder.
    std::string In(const char* AName) const { return (FFiles / AName).string(); }

    // The order of AFilters is the order of the type list, so the index given to Choose is the
    // position here. The first one is the default filter, so the list must not be empty. Runs with
    // the same AContext share what the dialog remembers; a test that must start in its own folder
    // each time passes a different one.
    TOrvFileDialogRequest Request(TOrvFileDialogMode AMode, std::initializer_list<TOrvFileFormatId> AFilters,
                                  const char* AContext = "test.context") const
    {
        TOrvFileDialogRequest request;
        request.Mode = AMode;
        request.InitialDirectory = FFiles.Path().string();
        for (TOrvFileFormatId id : AFilters) AddOrvFileFilter(request.Filters, id, "Format", OrvFileFormatMask(id));
        request.DefaultFilterId = *AFilters.begin();
        request.ContextId = AContext;
        return request;
    }

    // Runs the dialog: the user acts, then the dialog is cancelled when still open. Boxes are answered
    // in turn by the given roles (Yes when none is left) and their texts kept; queries get AQueryText.
    bool Run(const TOrvFileDialogRequest& ARequest, const std::function<void(TDialog&)>& AAct,
             std::deque<QMessageBox::ButtonRole> AAnswers = {}, const char* AQueryText = "")
    {
        // Cleared on each call, so Boxes and Result describe the latest run only. A test that runs
        // the dialog twice and checks once sees nothing of the first run.
        Boxes.clear();
        Result = {};
        // One callback serves the dialog and whatever opens over it. While AAct is still at work,
        // a click that raises a box brings the callback in again for that box, so the box is
        // answered before the click returns and AAct can read the outcome in its next line.
        TModalAnswer answer([&](QWidget& AWindow) {
            if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                Boxes.push_back(box->text().toStdString());
                // With no answer left the role is Yes, so a test that expects no question has to
                // check Boxes; the run itself would quietly go on.
                const QMessageBox::ButtonRole role = AAnswers.empty() ? QMessageBox::YesRole : AAnswers.front();
                // Taken off for each box, also for a message with a single button. A list of
                // answers therefore counts the messages that come before a question.
                if (!AAnswers.empty()) AAnswers.pop_front();
                // A box with one button is a plain message and is closed by that button whatever
                // its role. A box of several buttons is answered by the first one with the wanted
                // role.
                for (QAbstractButton* button : box->buttons())
                    if (box->buttonRole(button) == role || box->buttons().size() == 1) return button->click();
                return;
            }
            // Checked before the form's name, since a query is a dialog too. It is always
            // accepted; without AQueryText it returns an empty text.
            if (auto* query = qobject_cast<QInputDialog*>(&AWindow)) {
                query->setTextValue(QString::fromUtf8(AQueryText));
                return query->accept();
            }
            // Other windows are told from the dialog by the object name. With no OtherWindow set,
            // such a window is left as it is.
            if (AWindow.objectName() != "OrvFileDialogForm") {
                if (OtherWindow) OtherWindow(AWindow);
                return;
            }
            TDialog d;
            d.Form = qobject_cast<QDialog*>(&AWindow);
            d.Name = AWindow.findChild<QLineEdit*>("OrvFileDialogFileNameEdit");
            d.Path = AWindow.findChild<QLineEdit*>("OrvFileDialogPathEdit");
            d.Type = AWindow.findChild<QComboBox*>("OrvFileDialogFileTypeCombo");
            d.Accept = AWindow.findChild<QPushButton*>("OrvFileDialogAcceptButton");
            d.List = AWindow.findChild<QTreeWidget*>("OrvFileDialogFileList");
            d.Thumbnails = AWindow.findChild<QListWidget*>("OrvFileDialogThumbnailList");
            d.Places = AWindow.findChild<QTreeWidget*>("OrvFileDialogPlacesTree");
            AAct(d);
            // The dialog is modal, so the call below returns only after it closes. An act that
            // leaves it open, as after a refused name, is ended by Cancel, and Run then returns
            // false.
            if (d.Open()) QTest::mouseClick(AWindow.findChild<QPushButton*>("OrvFileDialogCancelButton"), Qt::LeftButton);
        });
        return ExecuteOrvFileDialog(nullptr, ARequest, Result);
    }

    test::TProgramFolder FProgram;
    test::TTestFolder FFiles;
    // Answers any other window shown over the dialog (a picker, a popup).
    std::function<void(QWidget&)> OtherWindow;
    // The box texts of the latest run in the order shown. Comparing the whole list also catches a
    // box too many.
    std::vector<std::string> Boxes;
    TOrvFileDialogResult Result;
};

// Each row of the table is one run: a filter, a typed name, the answers, then the expected boxes
// and the expected path. The texts are compared whole, so a changed wording in the dialog has to
// be changed here too.
TEST_F(OrvFileDialogTest, SavingATypedNameEndsInAFileAnErrorOrAQuestion)
{
    // The question names "old.png" although the user types "old": the extension of the filter is
    // added before the dialog looks for an existing file.
    const std::string overwrite = "Plik \"old.png\" juz istnieje. Czy go nadpisac?";
    const std::string mismatch = "Rozszerzenie pliku \".txt\" nie pasuje do wybranego typu. Zapisac mimo to?";
    // A folder that is a link to itself.
    fs::create_directory_symlink("ring", FFiles / "ring");
    // The message quotes the full path of the folder, not the "ring" that was typed.
    const std::string loop = "Sciezka katalogu \"" + In("ring") + "\" zapetla sie przez dowiazania symboliczne.";
    struct TCase {
        const char* Typed;
        int Filter; // 0 PNG, 1 all files
        std::deque<QMessageBox::ButtonRole> Answers;
        std::vector<std::string> Boxes;
        const char* Saved; // nullptr: the dialog stays open
    };
    // The order of the questions is fixed too. "notes.txt" under PNG first asks about the
    // extension; No ends it there with one box, Yes leads on to the overwrite question with a
    // second. Under all files no extension is expected, so the overwrite question alone is asked.
    const TCase cases[] = {
        {"pic", 0, {}, {}, "pic.png"},
        {"old", 0, {QMessageBox::YesRole}, {overwrite}, "old.png"},
        {"old", 0, {QMessageBox::NoRole}, {overwrite}, nullptr},
        {"notes.txt", 0, {QMessageBox::NoRole}, {mismatch}, nullptr},
        {"notes.txt", 0, {QMessageBox::YesRole, QMessageBox::NoRole}, {mismatch, "Plik \"notes.txt\" juz istnieje. Czy go nadpisac?"}, nullptr},
        {"notes.txt", 1, {QMessageBox::YesRole}, {"Plik \"notes.txt\" juz istnieje. Czy go nadpisac?"}, "notes.txt"},
        {"con.png", 0, {}, {"Ta nazwa jest zastrzezona przez system Windows."}, nullptr},
        {"a|b", 0, {}, {"Nazwa pliku zawiera niedozwolony znak."}, nullptr},
        {"missing/x.png", 0, {}, {"Katalog docelowy nie istnieje."}, nullptr},
        {"ring/x.png", 0, {}, {loop}, nullptr},
        {"sub/deeper", 1, {}, {"Wskazana nazwa jest katalogiem."}, nullptr},
        // Relative to the folder shown, not to the process's current folder.
        {"sub/new.png", 0, {}, {}, "sub/new.png"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Typed) + " filter " + std::to_string(c.Filter));
        // Taken inside the act, because after Run the dialog is closed in either case.
        bool stayedOpen = false, nameFocused = false;
        const bool accepted = Run(Request(TOrvFileDialogMode::ofdmSave, {offPng, offAllFiles}), [&](TDialog& d) {
            // The filter is chosen before the name is typed, since a filter change may alter the
            // extension in the name field.
            d.Choose(c.Filter);
            d.Type_(c.Typed);
            QTest::mouseClick(d.Accept, Qt::LeftButton);
            stayedOpen = d.Open();
            // The form's own focus widget is asked, which holds even when the window is not the
            // active one on the desktop.
            nameFocused = d.Form->focusWidget() == d.Name;
        }, c.Answers);
        EXPECT_EQ(Boxes, c.Boxes);
        EXPECT_EQ(accepted, c.Saved != nullptr);
        EXPECT_EQ(stayedOpen, c.Saved == nullptr);
        // After a refusal the cursor stands in the name field, ready for a correction, and the
        // result holds no name, although Run has cancelled the dialog since.
        if (c.Saved == nullptr) {
            EXPECT_TRUE(nameFocused);
            EXPECT_TRUE(Result.FileNames.empty());
            continue;
        }
        ASSERT_EQ(Result.FileNames.size(), 1u);
        // A full path, also for a name typed with a folder: "sub/new.png" gives the file in "sub"
        // under the test's folder.
        EXPECT_EQ(Result.FileNames[0], In(c.Saved));
        EXPECT_EQ(Result.SelectedFilterId, c.Filter == 0 ? offPng : offAllFiles);
    }
    EXPECT_FALSE(fs::exists(FFiles / "pic.png")) << "the dialog only names the file";
    // The six are "desk", "docs", "sub", "old.png", "notes.txt" and the link "ring", which counts
    // as one entry and is not followed. A case that adds something to the test's folder changes
    // this number.
    EXPECT_EQ(std::distance(fs::directory_iterator(FFiles.Path()), fs::directory_iterator()), 6) << "a probe was left";
}

TEST_F(OrvFileDialogTest, AFilterChangeReplacesOnlyAnExtensionTheDialogPutThere)
{
    struct TCase {
        const char* Suggested;
        const char* Typed; // nullptr: the suggestion stays
        std::vector<std::string> AfterEachChoice;
    };
    // The list starts on the project filter (".orv"); filter 1 is ".spr". An extension the user
    // typed, as in "mine.orv", stays through both choices. "mine" without one gets ".spr" from the
    // first choice, and as the dialog put it there, the second makes it ".orv".
    const TCase cases[] = {
        {"pic.orv", nullptr, {"pic.spr", "pic.orv"}},
        {"pic", nullptr, {"pic.spr", "pic.orv"}},
        {"pic.orv", "mine.orv", {"mine.orv", "mine.orv"}},
        {"pic.orv", "mine", {"mine.spr", "mine.orv"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed != nullptr ? c.Typed : c.Suggested);
        TOrvFileDialogRequest request = Request(TOrvFileDialogMode::ofdmSave, {offProject, offSpr});
        // The suggestion names a folder that plays no part: the field shows the file name alone.
        request.SuggestedFileName = std::string("/elsewhere/") + c.Suggested;
        std::vector<std::string> seen;
        std::string initial;
        Run(request, [&](TDialog& d) {
            initial = d.Name->text().toStdString();
            if (c.Typed != nullptr) d.Type_(c.Typed);
            // First to the other filter and then back, so each round makes a real change; starting
            // with 0 would choose the filter already set.
            for (int filter : {1, 0}) {
                d.Choose(filter);
                seen.push_back(d.Name->text().toStdString());
            }
        });
        // Holds for "pic" as well as "pic.orv": a suggestion without an extension gets that of the
        // default filter at the opening.
        EXPECT_EQ(initial, "pic.orv");
        EXPECT_EQ(seen, c.AfterEachChoice);
    }
    // All files proposes nothing, so ".png" stays both ways.
    TOrvFileDialogRequest request = Request(TOrvFileDialogMode::ofdmSave, {offPng, offAllFiles});
    request.SuggestedFileName = "pic";
    std::vector<std::string> seen;
    Run(request, [&](TDialog& d) {
        for (int filter : {1, 0}) {
            d.Choose(filter);
            seen.push_back(d.Name->text().toStdString());
        }
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"pic.png", "pic.png"}));
}

TEST_F(OrvFileDialogTest, OpeningNeedsAnExistingFileAndEnterOnAFolderEntersIt)
{
    // Each flag starts at the opposite of what is expected, so a run in which the act never came
    // to it fails.
    bool enabledAtStart = true, enabledForTyped = true, enabledForExisting = false;
    std::string folderAfterEnter;
    const bool accepted = Run(Request(TOrvFileDialogMode::ofdmOpen, {offAllFiles}), [&](TDialog& d) {
        enabledAtStart = d.Accept->isEnabled();
        d.Type_("nothing.png");
        enabledForTyped = d.Accept->isEnabled();
        // The accept button is disabled for a missing file, yet Enter in the name field still
        // answers, with a box that names the full path.
        QTest::keyClick(d.Name, Qt::Key_Return);
        d.Select("sub");
        // Selecting a folder puts nothing in the name field; a folder is not a file to open.
        EXPECT_EQ(d.Name->text(), "");
        QTest::keyClick(d.List, Qt::Key_Return);
        folderAfterEnter = d.Folder();
        d.Select("inner.png");
        enabledForExisting = d.Accept->isEnabled();
        QTest::keyClick(d.List, Qt::Key_Return);
    });
    EXPECT_FALSE(enabledAtStart);
    EXPECT_FALSE(enabledForTyped);
    // Exactly one box, from the missing file: neither entering "sub" nor opening the file raised
    // another.
    EXPECT_EQ(Boxes, std::vector<std::string>{"Plik nie istnieje: " + In("nothing.png")});
    EXPECT_EQ(folderAfterEnter, In("sub"));
    EXPECT_TRUE(enabledForExisting);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(Result.FileNames, std::vector<std::string>{In("sub/inner.png")});
    EXPECT_EQ(Result.SelectedFormatId, offPcImage); // by its name: the file holds no PNG picture
}

// Enter on a folder's name, typed relative or absolute, with or without the separator at its end,
// opens that folder in both modes; the name field is emptied for the file to come.
TEST_F(OrvFileDialogTest, EnterOnATypedFolderOpensIt)
{
    using enum TOrvFileDialogMode;
    // "sub/deeper" is empty and "sub" holds a folder and a file, so the rows below tell the two
    // apart as well as the path does.
    const std::string absolute = In("sub/deeper");
    const struct {
        TOrvFileDialogMode Mode;
        std::string Typed;
        const char* Folder;
    } cases[] = {
        {ofdmOpen, "sub", "sub"},        {ofdmOpen, "sub/", "sub"},          {ofdmOpen, "sub/deeper", "sub/deeper"},
        {ofdmOpen, absolute + "/", "sub/deeper"}, {ofdmSave, "sub", "sub"}, {ofdmSave, "sub/deeper/", "sub/deeper"},
        {ofdmSave, absolute, "sub/deeper"},        {ofdmSave, In("sub") + "/", "sub"},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE((c.Mode == ofdmOpen ? "open " : "save ") + c.Typed);
        std::string folder, name;
        std::vector<std::string> rows;
        bool open = false;
        // Each run in a context of its own, so that it starts in the test's folder.
        const std::string context = "typed." + std::to_string(++run);
        const bool accepted = Run(Request(c.Mode, {offPng, offAllFiles}, context.c_str()), [&](TDialog& d) {
            d.Type_(c.Typed.c_str());
            QTest::keyClick(d.Name, Qt::Key_Return);
            folder = d.Folder();
            // The text after Enter, not what was typed: once the folder is open the name must be
            // gone, or the next Enter would take it relative to the new folder.
            name = d.Name->text().toStdString();
            rows = d.Rows();
            open = d.Open();
        });
        EXPECT_TRUE(Boxes.empty());
        EXPECT_TRUE(open);
        EXPECT_FALSE(accepted);
        EXPECT_EQ(folder, In(c.Folder));
        EXPECT_EQ(name, "");
        EXPECT_EQ(rows, std::string(c.Folder) == "sub" ? (std::vector<std::string>{"deeper", "inner.png"})
                                                       : std::vector<std::string>{});
    }
    // Under the PNG filter a plain name gets ".png", so "sub" typed for saving could end as
    // "sub.png". The folder has to win over that.
    EXPECT_FALSE(fs::exists(FFiles / "sub.png"));
}

// In developer mode Ctrl+click on an icon button picks another picture for it and writes the
// icon layout; the click does nothing else. Without developer mode it is a plain click.
TEST_F(OrvFileDialogTest, CtrlClickOnAnIconButtonPicksItsPictureInDeveloperMode)
{
    const struct {
        const char* Button;
        TIconButtonId Icon;
    } buttons[] = {
        {"OrvFileDialogBackButton", TIconButtonId::ibFileDialogBack},
        {"OrvFileDialogForwardButton", TIconButtonId::ibFileDialogForward},
        {"OrvFileDialogUpButton", TIconButtonId::ibFileDialogUp},
        {"OrvFileDialogRefreshButton", TIconButtonId::ibFileDialogRefresh},
        {"OrvFileDialogNewFolderButton", TIconButtonId::ibFileDialogNewFolder},
        {"OrvFileDialogViewButton", TIconButtonId::ibFileDialogView},
    };
    // The class names of the windows opened over the dialog in one round. Recording them, rather
    // than failing at once, lets the run end and the round report what came up.
    std::vector<std::string> others;
    std::int32_t picked = -1;
    // Goes up by one for each button, so the six rounds click six different cells, (1, 1) to (6,
    // 1), and no button passes with the picture picked for the one before.
    int column = 0;
    OtherWindow = [&](QWidget& AWindow) {
        others.push_back(AWindow.metaObject()->className());
        if (auto* picker = qobject_cast<TIconPickerForm*>(&AWindow)) {
            // The index is read after the click and before OK, while the picker is still open.
            QTest::mouseClick(picker->Grid(), Qt::LeftButton, {}, picker->Grid()->CellRect(column, 1).center());
            picked = picker->SelectedIndex();
            picker->OkButton()->click();
        } else if (auto* popup = dynamic_cast<TRetroPopupForm*>(&AWindow)) {
            // Popups and dialogs other than the picker are closed without a choice. They stand for
            // a click that also did the button's own work, and left open they would hold up the
            // run.
            popup->SetModalResult(mrCancel);
        } else if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) {
            dialog->reject();
        }
    };
    // Set before the dialogs are run, as they see the command line through this environment.
    UseEnvironment({"orvik", "-devmode"});
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.Button);
        others.clear();
        picked = -1;
        ++column;
        std::string folder;
        // The button's name serves as the context, so each round starts in the test's folder and
        // not where the last one ended.
        Run(Request(TOrvFileDialogMode::ofdmOpen, {offAllFiles}, b.Button), [&](TDialog& d) {
            // Into sub/deeper and back to sub, so that both history buttons are enabled.
            d.Select("sub");
            QTest::keyClick(d.List, Qt::Key_Return);
            d.Select("deeper");
            QTest::keyClick(d.List, Qt::Key_Return);
            QTest::mouseClick(d.Form->findChild<QToolButton*>("OrvFileDialogBackButton"), Qt::LeftButton);
            QTest::mouseClick(d.Form->findChild<QToolButton*>(b.Button), Qt::LeftButton, Qt::ControlModifier);
            folder = d.Folder();
        });
        EXPECT_EQ(others, std::vector<std::string>{"orvik::TIconPickerForm"});
        EXPECT_TRUE(Boxes.empty());
        // Back and Up would have ended in the test's folder and Forward in "sub/deeper".
        EXPECT_EQ(folder, In("sub")) << "the click did nothing else";
        ASSERT_GE(picked, 0);
        // Read back from the file rather than from memory, so this proves that the choice was
        // written. A missing key becomes an empty string and fails the comparison below.
        const std::vector<TIniKeyValue> icons = TIniLines::LoadFromFile(IconLayoutFilePath()).ReadSection("Icons");
        EXPECT_EQ(FirstIniValue(icons, IconButtonKey(b.Icon)).value_or(""), std::to_string(picked));
    }

    // Without the switch the same click goes up a folder.
    UseEnvironment({"orvik"});
    // OtherWindow is still set, so a picker opened by this click would be recorded and fail the
    // check that follows.
    others.clear();
    std::string folder;
    Run(Request(TOrvFileDialogMode::ofdmOpen, {offAllFiles}, "icons.plain"), [&](TDialog& d) {
        d.Select("sub");
        QTest::keyClick(d.List, Qt::Key_Return);
        QTest::mouseClick(d.Form->findChild<QToolButton*>("OrvFileDialogUpButton"), Qt::LeftButton, Qt::ControlModifier);
        folder = d.Folder();
    });
    EXPECT_TRUE(others.empty());
    EXPECT_EQ(folder, FFiles.Path().string());
}

// In developer mode Ctrl+Alt drags any of the eight icon buttons to a place that is stored and
// given back at the next opening; the move clicks nothing, and the next plain click works.
TEST_F(OrvFileDialogTest, CtrlAltDragMovesEveryIconButtonAndTheNextClickStillWorks)
{
    // Dx and Dy are the distance of the drag in pixels. The last button goes left, with a negative
    // Dx, so both directions are covered.
    const struct {
        const char* Button;
        TIconButtonId Icon;
        int Dx, Dy;
    } buttons[] = {
        {"OrvFileDialogBackButton", TIconButtonId::ibFileDialogBack, 300, 0},
        {"OrvFileDialogForwardButton", TIconButtonId::ibFileDialogForward, 260, 1},
        {"OrvFileDialogUpButton", TIconButtonId::ibFileDialogUp, 220, 0},
        {"OrvFileDialogRefreshButton", TIconButtonId::ibFileDialogRefresh, 180, 0},
        {"OrvFileDialogNewFolderButton", TIconButtonId::ibFileDialogNewFolder, 140, 0},
        {"OrvFileDialogViewButton", TIconButtonId::ibFileDialogView, 100, 0},
        {"OrvFileDialogPreviewPreviousButton", TIconButtonId::ibFileDialogPreviewPrevious, 40, 1},
        {"OrvFileDialogPreviewNextButton", TIconButtonId::ibFileDialogPreviewNext, -40, 1},
    };
    std::vector<std::string> others;
    OtherWindow = [&](QWidget& AWindow) {
        others.push_back(AWindow.metaObject()->className());
        if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) dialog->reject();
    };
    // The page bar shows only for a preview of several pages; shown here so its buttons can be reached.
    const auto button = [](const TDialog& d, const char* AName) {
        d.Form->findChild<QWidget*>("OrvFileDialogPreviewPagePanel")->show();
        auto* found = d.Form->findChild<QToolButton*>(AName);
        // EXPECT and not ASSERT, because ASSERT works only in functions that return nothing and
        // this one returns the button.
        EXPECT_NE(found, nullptr);
        return found;
    };
    UseEnvironment({"orvik", "-devmode"});
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.Button);
        others.clear();
        QPoint moved;
        std::string afterMove, afterClick;
        Run(Request(TOrvFileDialogMode::ofdmOpen, {offAllFiles}, "icons.move"), [&](TDialog& d) {
            d.Select("sub");
            QTest::keyClick(d.List, Qt::Key_Return);
            QToolButton* dragged = button(d, b.Button);
            // Positions are in the parent's coordinates, so start and the later pos() can be
            // compared directly.
            const QPoint start = dragged->pos();
            const QPoint grip(10, 10);
            const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
            // The press, a move half the way and the release are sent one by one, as a drag is
            // made of them; the modifiers are held at both ends.
            QTest::mousePress(dragged, Qt::LeftButton, ctrlAlt, grip);
            QTest::mouseMove(dragged, grip + QPoint(b.Dx / 2, 0));
            // Mouse points are relative to the button, which may have moved already, so what it
            // has moved is taken off again. For Dx 300: if the move took the button 150 to the
            // right, the release is at 10 + 300 - 150 = 160 within it; if it has not moved yet, at
            // 310. Both are the same point on the screen.
            QTest::mouseRelease(dragged, Qt::LeftButton, ctrlAlt, grip + QPoint(b.Dx, b.Dy) - (dragged->pos() - start));
            moved = dragged->pos();
            EXPECT_EQ(moved, start + QPoint(b.Dx, b.Dy));
            afterMove = d.Folder();
            // The click that follows the drag is on Up for each round, so in the round for Up it
            // is the dragged button itself that has to work again.
            QTest::mouseClick(button(d, "OrvFileDialogUpButton"), Qt::LeftButton);
            afterClick = d.Folder();
        });
        EXPECT_TRUE(others.empty()) << "the move opened a window";
        EXPECT_EQ(afterMove, In("sub")) << "the move clicked the button";
        EXPECT_EQ(afterClick, FFiles.Path().string()) << "the plain click after the move was swallowed";
        // The section is read from the settings file while the dialog is closed, so the place was
        // stored by then. Each button has two keys, its own name with ".left" and with ".top".
        const std::vector<TIniKeyValue> stored =
            TIniLines::LoadFromFile(FProgram.SettingsFile()).ReadSection("OrvFileDialogIcons");
        EXPECT_EQ(FirstIniValue(stored, IconButtonKey(b.Icon) + ".left").value_or(""), std::to_string(moved.x()));
        EXPECT_EQ(FirstIniValue(stored, IconButtonKey(b.Icon) + ".top").value_or(""), std::to_string(moved.y()));

        QPoint restored;
        // A second opening in the same context, without a drag. The button is reached through the
        // same helper, so the page bar is shown here too.
        Run(Request(TOrvFileDialogMode::ofdmOpen, {offAllFiles}, "icons.move"),
            [&](TDialog& d) { restored = button(d, b.Button)->pos(); });
        EXPECT_EQ(restored, moved) << "not restored at the next opening";
        // The stored places go with the file, so the next button is dragged from the standard
        // layout and not past buttons moved earlier.
        fs::remove(FProgram.SettingsFile());
    }
}

TEST_F(OrvFileDialogTest, KeysNavigateWithoutAcceptingAndLeaveEditsTheirBackspace)
{
    std::vector<std::string> folders;
    std::string name;
    const bool accepted = Run(Request(TOrvFileDialogMode::ofdmOpen, {offAllFiles}), [&](TDialog& d) {
        // Called after each key, so that the list holds one folder per step and a key that did
        // nothing shows as a repeated entry.
        const auto note = [&] { folders.push_back(d.Folder()); };
        d.Path->setFocus();
        d.Path->setText(QString::fromStdString(In("sub/deeper")));
        QTest::keyClick(d.Path, Qt::Key_Return); // navigates, never the default button
        note();
        // Backspace means "up" only away from the edit fields, so the focus has to leave the path
        // field first.
        d.List->setFocus();
        QTest::keyClick(d.List, Qt::Key_Backspace); // up
        note();
        QTest::keyClick(d.List, Qt::Key_Left, Qt::AltModifier); // back to deeper
        note();
        QTest::keyClick(d.List, Qt::Key_Right, Qt::AltModifier); // forward to sub
        note();
        d.Type_("abc");
        QTest::keyClick(d.Name, Qt::Key_Backspace); // a letter, not the folder
        name = d.Name->text().toStdString();
        note();
        EXPECT_TRUE(d.Open());
    });
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(Boxes.empty());
    // Going up counts as a step in the history: from "sub/deeper" up to "sub", back to
    // "sub/deeper", forward to "sub". The last entry repeats "sub" because the Backspace in the
    // name field took a letter.
    EXPECT_EQ(folders, (std::vector<std::string>{In("sub/deeper"), In("sub"), In("sub/deeper"), In("sub"), In("sub")}));
    EXPECT_EQ(name, "ab");
}

TEST_F(OrvFileDialogTest, SortingBySizeTwiceKeepsFoldersFirstAndFlipsTheFiles)
{
    std::vector<std::vector<std::string>> orders;
    Run(Request(TOrvFileDialogMode::ofdmOpen, {offAllFiles}), [&](TDialog& d) {
        for (int click = 0; click < 2; ++click) {
            QHeaderView* header = d.List->header();
            // Column 2 is the size. The point is taken from the section's place in the header, so
            // the test holds for other column widths.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
            orders.push_back(d.Rows());
        }
    });
    const std::vector<std::string> folders{"desk", "docs", "sub"};
    ASSERT_EQ(orders.size(), 2u);
    // The first three rows are the folders, so the files start at the fourth: 10 bytes before 3000
    // after one click, the reverse after two.
    EXPECT_EQ(std::vector<std::string>(orders[0].begin() + 3, orders[0].end()), (std::vector<std::string>{"old.png", "notes.txt"}));
    EXPECT_EQ(std::vector<std::string>(orders[1].begin() + 3, orders[1].end()), (std::vector<std::string>{"notes.txt", "old.png"}));
    for (const auto& order : orders) {
        std::vector<std::string> first(order.begin(), order.begin() + 3);
        // Only that the folders come first is checked; their order among themselves is left open,
        // so they are sorted before the comparison.
        std::sort(first.begin(), first.end());
        EXPECT_EQ(first, folders);
    }
}

TEST_F(OrvFileDialogTest, EachContextKeepsItsFolderAndViewAndTheViewKeepsTheSelection)
{
    // Index 1 of the view list is the thumbnail view, 0 the plain list.
    const auto thumbnails = [](TDialog& d) { d.Form->findChild<QComboBox*>("OrvFileDialogViewCombo")->setCurrentIndex(1); };
    bool selectionKept = false;
    Run(Request(TOrvFileDialogMode::ofdmOpen, {offAllFiles}, "editor.open"), [&](TDialog& d) {
        d.Select("sub");
        thumbnails(d);
        // The selection is made in the list and looked for in the thumbnails, so it has to be
        // carried over when the view changes.
        selectionKept = d.Thumbnails->isVisible() && d.Thumbnails->selectedItems().size() == 1 &&
                        d.Thumbnails->selectedItems().first()->text() == "sub";
        // A double-click on a folder enters it (QTest's double-click needs the click before it).
        const QPoint sub = d.Thumbnails->visualItemRect(d.Thumbnails->selectedItems().first()).center();
        QTest::mouseClick(d.Thumbnails->viewport(), Qt::LeftButton, {}, sub);
        QTest::mouseDClick(d.Thumbnails->viewport(), Qt::LeftButton, {}, sub);
    });
    EXPECT_TRUE(selectionKept);
    // A second context moves elsewhere and leaves its view alone. What either of them remembers
    // must not reach the other. Both runs end with Cancel, so the folder is kept without a file
    // being chosen.
    Run(Request(TOrvFileDialogMode::ofdmOpen, {offAllFiles}, "palette.open"), [&](TDialog& d) {
        d.Path->setFocus();
        d.Path->setText(QString::fromStdString(In("docs")));
        QTest::keyClick(d.Path, Qt::Key_Return);
    });
    struct TSeen {
        std::string Folder;
        bool Thumbnails = false;
        std::vector<std::string> Recent;
    };
    // Looks without touching anything and is then cancelled, so that one check does not change
    // what the next one sees.
    const auto reopen = [&](const char* AContext) {
        TSeen seen;
        Run(Request(TOrvFileDialogMode::ofdmOpen, {offAllFiles}, AContext), [&](TDialog& d) {
            seen.Folder = d.Folder();
            seen.Thumbnails = d.Thumbnails->isVisible();
            // Walks the whole tree and keeps the entries whose parent is the group of recent
            // folders. Top-level entries have no parent and are passed over.
            for (QTreeWidgetItemIterator it(d.Places); *it != nullptr; ++it)
                if ((*it)->parent() != nullptr && (*it)->parent()->text(0) == "Ostatnio otwarte")
                    seen.Recent.push_back((*it)->text(0).toStdString());
        });
        return seen;
    };
    const TSeen editor = reopen("editor.open");
    EXPECT_EQ(editor.Folder, In("sub"));
    EXPECT_TRUE(editor.Thumbnails);
    // "docs", visited in the other context, is not among them: the recent folders are kept per
    // context.
    EXPECT_EQ(editor.Recent, std::vector<std::string>{"sub"});
    const TSeen palette = reopen("palette.open");
    EXPECT_EQ(palette.Folder, In("docs"));
    EXPECT_FALSE(palette.Thumbnails);
}

TEST_F(OrvFileDialogTest, PlaceGroupsAreMadeFilledAndRemovedFromTheTree)
{
    // One line for each group, such as "Work: a b", so a single comparison covers its name, its
    // entries and their order.
    const auto groupsOf = [](const TDialog& d) {
        std::vector<std::string> names;
        for (int i = 0; i < d.Places->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* group = d.Places->topLevelItem(i);
            std::string line = group->text(0).toStdString() + ":";
            for (int j = 0; j < group->childCount(); ++j) line += " " + group->child(j)->text(0).toStdString();
            names.push_back(line);
        }
        return names;
    };
    std::vector<std::string> afterNew, afterAdd, afterRemove;
    std::string clicked;
    Run(Request(TOrvFileDialogMode::ofdmOpen, {offAllFiles}), [&](TDialog& d) {
        auto* menu = d.Form->findChild<QMenu*>("OrvFileDialogPlacesMenu");
        // The action is triggered without opening the menu. It asks for a name, and Run answers
        // that query with "Work".
        menu->findChild<QAction*>("OrvFileDialogPlacesNewGroupItem")->trigger();
        afterNew = groupsOf(d);
        d.Path->setFocus();
        d.Path->setText(QString::fromStdString(In("sub")));
        QTest::keyClick(d.Path, Qt::Key_Return);
        // The menu is never really shown, so its signal is sent by hand; what is filled in when
        // the menu opens is then there to be read.
        QMetaObject::invokeMethod(menu, "aboutToShow");
        const QList<QAction*> groups = menu->findChild<QMenu*>("OrvFileDialogPlacesAddCurrentMenu")->actions();
        // One entry, for "Work": the standard groups are not offered as a place to add to.
        ASSERT_EQ(groups.size(), 1);
        groups.first()->trigger();
        afterAdd = groupsOf(d);
        QTreeWidgetItem* work = d.Places->findItems("Work", Qt::MatchExactly).first();
        // A child of a closed group has no rectangle to click on.
        work->setExpanded(true);
        // The first entry of "Work" is the test's folder, while the dialog stands in "sub", so the
        // click has to change the folder to be noticed.
        QTest::mouseClick(d.Places->viewport(), Qt::LeftButton, {}, d.Places->visualItemRect(work->child(0)).center());
        clicked = d.Folder();
        d.Places->setFocus();
        // Delete acts on the current item, here the group itself, which is why the question speaks
        // of the group and its entries.
        d.Places->setCurrentItem(work);
        QTest::keyClick(d.Places, Qt::Key_Delete);
        afterRemove = groupsOf(d);
    }, {QMessageBox::YesRole}, "Work");
    const std::vector<std::string> standard{"Podstawowe: Katalog poczatkowy Pulpit Dokumenty"};
    // A new group is not empty: it starts with the folder shown when it was made. It stands right
    // after the standard group.
    EXPECT_EQ(afterNew[1], "Work: " + fs::path(FFiles.Path()).filename().string());
    EXPECT_EQ(afterAdd[1], "Work: " + fs::path(FFiles.Path()).filename().string() + " sub");
    EXPECT_EQ(afterAdd[0], standard[0]);
    EXPECT_EQ(afterAdd.back(), "Dyski: /");
    EXPECT_EQ(clicked, FFiles.Path().string());
    EXPECT_EQ(Boxes, std::vector<std::string>{"Usunac grupe \"Work\" wraz ze wszystkimi wpisami?"});
    EXPECT_EQ(afterRemove.size(), afterNew.size() - 1);
    // The default of -1 tells a count that was never written from a stored 0.
    EXPECT_EQ(TOrvDialogIni(FProgram.SettingsFile()).ReadInteger("OrvFileDialogPlaces", "group_count", -1), 0);
}

TEST_F(OrvFileDialogTest, NarrowWindowsHideThePlacesAndThenThePreview)
{
    struct TCase {
        int Width;
        bool Places, Preview;
    };
    std::vector<std::pair<bool, bool>> seen;
    Run(Request(TOrvFileDialogMode::ofdmOpen, {offAllFiles}), [&](TDialog& d) {
        // 780 is too narrow for the places, 700 for the preview as well. The wide window comes
        // last, so the test also shows that both panels return and are not just hidden for good.
        for (const TCase& c : {TCase{780, false, true}, TCase{700, false, false}, TCase{900, true, true}}) {
            d.Form->resize(c.Width, 500);
            // Lets the events of the new size be handled before the panels are looked at.
            QCoreApplication::processEvents();
            seen.push_back({d.Form->findChild<QWidget*>("OrvFileDialogPlacesPanel")->isVisible(),
                            d.Form->findChild<QWidget*>("OrvFileDialogPreviewPanel")->isVisible()});
        }
    });
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{false, true}, {false, false}, {true, true}}));
}

TEST_F(OrvFileDialogTest, SelectOrvFileGivesOneFullPathOrNothing)
{
    // Filled beforehand, because a cancelled dialog has to empty the name and not merely leave it
    // alone.
    std::string name = "stale";
    TModalAnswer cancel([](QWidget& AWindow) {
        if (auto* button = AWindow.findChild<QPushButton*>("OrvFileDialogCancelButton")) QTest::mouseClick(button, Qt::LeftButton);
    });
    EXPECT_FALSE(SelectOrvFile(nullptr, TOrvFileDialogMode::ofdmOpen, offPng, "", "png.open", FFiles.Path().string(), "", name));
    EXPECT_EQ(name, "");

    TModalAnswer accept([](QWidget& AWindow) {
        auto* edit = AWindow.findChild<QLineEdit*>("OrvFileDialogFileNameEdit");
        // A window without the name field is not the file dialog and is left alone.
        if (edit == nullptr) return;
        edit->setText("old.png");
        QTest::mouseClick(AWindow.findChild<QPushButton*>("OrvFileDialogAcceptButton"), Qt::LeftButton);
    });
    EXPECT_TRUE(SelectOrvFile(nullptr, TOrvFileDialogMode::ofdmOpen, offPng, "", "png.open", FFiles.Path().string(), "", name));
    // The field held the bare name; the caller gets the full path.
    EXPECT_EQ(name, In("old.png"));
}

// A name made on another system (Latin-1 "café") is shown with U+FFFD; choosing it opens it, and
// saving over it asks first and names that very file, not a new look-alike spelled with U+FFFD.
TEST_F(OrvFileDialogTest, ANameFromAnotherSystemIsOpenedAndSavedOverByItsOwnBytes)
{
    // The byte E9 alone is not valid UTF-8, so the name cannot be shown as it is. A hex escape
    // takes in all hex digits that follow, so when changing these names make sure the next
    // character is not 0-9 or a-f, or split the literal.
    const std::string latin = "caf\xE9.orv";
    // EF BF BD is U+FFFD in UTF-8. This is both the text shown for the other name and a valid file
    // name of its own, and the test turns on keeping these two apart.
    const std::string lookAlike = "caf\xEF\xBF\xBD.orv";
    const std::string overwrite = "Plik \"" + lookAlike + "\" juz istnieje. Czy go nadpisac?";
    FFiles.Write(latin, "ORV2 of the other system");
    using enum TOrvFileDialogMode;
    struct TCase {
        const char* Why;
        TOrvFileDialogMode Mode;
        bool LookAlikeThere;
        const char* Suggested;
        int Row; // which of the rows shown as the look-alike is clicked; -1 none
        std::deque<QMessageBox::ButtonRole> Answers;
        std::vector<std::string> Boxes;
        const std::string* Chosen; // nullptr: the dialog stays open
    };
    // With both files there, two rows show the same text: row 0 is the Latin-1 name, row 1 the
    // real look-alike. The case with a suggested name clicks no row, so the bytes have to survive
    // the way from the request through the name field.
    const TCase cases[] = {
        {"opened", ofdmOpen, false, "", 0, {}, {}, &latin},
        {"saved over", ofdmSave, false, "", 0, {QMessageBox::YesRole}, {overwrite}, &latin},
        {"not saved over", ofdmSave, false, "", 0, {QMessageBox::NoRole}, {overwrite}, nullptr},
        {"its own name suggested", ofdmSave, false, "/elsewhere/caf\xE9.orv", -1, {QMessageBox::YesRole}, {overwrite}, &latin},
        {"beside a look-alike", ofdmOpen, true, "", 0, {}, {}, &latin},
        {"the look-alike itself", ofdmOpen, true, "", 1, {}, {}, &lookAlike},
        {"saved over beside a look-alike", ofdmSave, true, "", 0, {QMessageBox::YesRole}, {overwrite}, &latin},
    };
    int run = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        if (c.LookAlikeThere) FFiles.Write(lookAlike, "made by an old save");
        // A context for each case, so none starts with what an earlier one left behind.
        TOrvFileDialogRequest request = Request(c.Mode, {offProject, offAllFiles}, ("other." + std::to_string(++run)).c_str());
        request.SuggestedFileName = c.Suggested;
        std::string shown;
        const bool accepted = Run(request, [&](TDialog& d) {
            if (c.Row >= 0) d.SelectRow(lookAlike.c_str(), c.Row);
            shown = d.Name->text().toStdString();
            // Opening goes by Enter in the list, saving by the button.
            if (c.Mode == ofdmOpen) QTest::keyClick(d.List, Qt::Key_Return);
            else QTest::mouseClick(d.Accept, Qt::LeftButton);
        }, c.Answers);
        // The field shows the same text in each case, so the text alone cannot tell which file is
        // meant; the returned path below can.
        EXPECT_EQ(shown, lookAlike);
        EXPECT_EQ(Boxes, c.Boxes);
        EXPECT_EQ(accepted, c.Chosen != nullptr);
        EXPECT_EQ(Result.FileNames, c.Chosen != nullptr ? std::vector<std::string>{In(c.Chosen->c_str())}
                                                        : std::vector<std::string>{});
        // There only if this case put it there: the dialog must not make a file under the name it
        // shows.
        EXPECT_EQ(fs::exists(FFiles / lookAlike), c.LookAlikeThere);
        // Removed for the next case; removing a file that is not there is no error.
        fs::remove(FFiles / lookAlike);
    }

    // A name that begins with a byte-order mark is valid UTF-8 and is opened as it is.
    const std::string marked = "\xEF\xBB\xBFmarked.orv";
    FFiles.Write(marked, "ORV2");
    Run(Request(ofdmOpen, {offProject, offAllFiles}, "other.marked"), [&](TDialog& d) {
        // Looked up by its ending, since the mark stands in front of the visible part of the name.
        const QList<QTreeWidgetItem*> found = d.List->findItems("marked.orv", Qt::MatchEndsWith);
        ASSERT_EQ(found.size(), 1);
        d.List->setFocus();
        QTest::mouseClick(d.List->viewport(), Qt::LeftButton, {}, d.List->visualItemRect(found.first()).center());
        QTest::keyClick(d.List, Qt::Key_Return);
    });
    EXPECT_EQ(Boxes, std::vector<std::string>{});
    EXPECT_EQ(Result.FileNames, std::vector<std::string>{In(marked.c_str())});

    // A folder so named is entered from the list, and later again from the recent places.
    const std::string depot = "d\xE9p\xF4t";
    // Writing the file makes the folder around it too.
    FFiles.Write(depot + "/inside.orv", "ORV2");
    std::vector<std::string> rows;
    std::string up;
    // Both passes use one context. The first enters the folder and is cancelled, which puts it
    // among the recent ones; the second opens in that folder, goes up and returns by the recent
    // entry.
    for (int pass = 0; pass < 2; ++pass) {
        Run(Request(ofdmOpen, {offProject, offAllFiles}, "other.folder"), [&](TDialog& d) {
            if (pass == 0) {
                d.SelectRow("d\xEF\xBF\xBDp\xEF\xBF\xBDt");
                QTest::keyClick(d.List, Qt::Key_Return);
                return;
            }
            d.List->setFocus();
            QTest::keyClick(d.List, Qt::Key_Backspace);
            up = d.Folder();
            // Recursive, because the recent folders are children of a group and a plain search
            // looks at the top level only.
            const QList<QTreeWidgetItem*> recent = d.Places->findItems("d\xEF\xBF\xBDp\xEF\xBF\xBDt", Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(recent.size(), 1);
            // The group is opened and the entry scrolled into view first; otherwise the click
            // would have no visible row to hit.
            recent.first()->parent()->setExpanded(true);
            d.Places->scrollToItem(recent.first());
            QTest::mouseClick(d.Places->viewport(), Qt::LeftButton, {}, d.Places->visualItemRect(recent.first()).center());
            rows = d.Rows();
        });
    }
    EXPECT_EQ(Boxes, std::vector<std::string>{});
    EXPECT_EQ(up, FFiles.Path().string());
    // The file inside is listed, so the recent entry led back to the folder by its own bytes and
    // not by the text shown.
    EXPECT_EQ(rows, std::vector<std::string>{"inside.orv"});
}

// A pipe is no file to open, and a folder that cannot be read is named with the system's reason
// (a file standing where a folder should be: the superuser reads every folder).
TEST_F(OrvFileDialogTest, WhatCannotBeOpenedIsRefusedWithTheRealReason)
{
    ASSERT_EQ(::mkfifo((FFiles / "pipe.orv").c_str(), 0600), 0);
    // The reason is the system's text for ENOTDIR, fetched as the dialog's message needs it, so
    // the test does not depend on the language of the system.
    const std::string notFolder = "Nie mozna odczytac katalogu \"" + In("old.png") + "\": " + SystemErrorText(ENOTDIR);
    struct TCase {
        const char* Why;
        std::function<void(TDialog&)> Act;
        std::string Box;
    };
    const TCase cases[] = {
        {"a double-click on a pipe",
         [](TDialog& d) {
             // Selects the row and is also the click that QTest's double-click needs before it.
             d.SelectRow("pipe.orv");
             const QPoint at = d.List->visualItemRect(d.List->selectedItems().first()).center();
             QTest::mouseDClick(d.List->viewport(), Qt::LeftButton, {}, at);
         },
         "\"" + In("pipe.orv") + "\" nie jest zwyklym plikiem."},
        {"a name typed inside a file",
         [](TDialog& d) {
             // The part before the slash is a file, so the box is about "old.png" as a folder and
             // not about "x.orv".
             d.Type_("old.png/x.orv");
             QTest::keyClick(d.Name, Qt::Key_Return);
         },
         notFolder},
        {"a file typed as the folder",
         [this](TDialog& d) {
             d.Path->setFocus();
             d.Path->setText(QString::fromStdString(In("old.png")));
             QTest::keyClick(d.Path, Qt::Key_Return);
         },
         notFolder},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        std::vector<std::string> rows;
        bool open = false;
        // The three cases share a context: each is refused, so none leaves the test's folder and
        // the rows are the same each time.
        const bool accepted = Run(Request(TOrvFileDialogMode::ofdmOpen, {offAllFiles}, "refused"), [&](TDialog& d) {
            c.Act(d);
            rows = d.Rows();
            open = d.Open();
        });
        EXPECT_EQ(Boxes, std::vector<std::string>{c.Box});
        EXPECT_TRUE(open);
        EXPECT_FALSE(accepted);
        // After the refusal the list still shows the old folder, with folders first and then files
        // by name. The pipe is listed although it cannot be opened.
        EXPECT_EQ(rows, (std::vector<std::string>{"desk", "docs", "sub", "notes.txt", "old.png", "pipe.orv"}));
    }
}

// Here "a.png" and "A.png" are two files and "x" and "X" two folders: a new order of the list keeps
// the chosen one selected, and the places mark the folder shown, not its namesake.
TEST_F(OrvFileDialogTest, NamesThatDifferOnlyByLetterCaseAreKeptApart)
{
    // This needs a file system that tells letter case apart; on another one the second write would
    // replace the first file.
    FFiles.Write("a.png", "1");
    FFiles.Write("A.png", "2");
    std::string selected;
    Run(Request(TOrvFileDialogMode::ofdmOpen, {offAllFiles}), [&](TDialog& d) {
        // The size column then reorders the rows, so the selection has to follow the file and not
        // the row number. Both files are one byte long, so size does not tell them apart.
        d.SelectRow("a.png");
        QHeaderView* header = d.List->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
        selected = d.Selected();
    });
    EXPECT_EQ(selected, "a.png");

    fs::create_directories(FFiles / "x");
    fs::create_directories(FFiles / "X");
    // Opens a folder by its path and returns the place that is marked then, as "group: entry". The
    // result is empty when nothing or only a group is marked.
    const auto show = [&](const char* AFolder) {
        std::string marked;
        Run(Request(TOrvFileDialogMode::ofdmOpen, {offAllFiles}, "cased"), [&](TDialog& d) {
            d.Path->setFocus();
            d.Path->setText(QString::fromStdString(In(AFolder)));
            QTest::keyClick(d.Path, Qt::Key_Return);
            const QTreeWidgetItem* item = d.Places->currentItem();
            if (item != nullptr && item->parent() != nullptr)
                marked = item->parent()->text(0).toStdString() + ": " + item->text(0).toStdString();
        });
        return marked;
    };
    // Two visits fill the recent folders with both names. If case were ignored, the third visit
    // would mark "x", which comes first.
    show("X");
    show("x");
    // The recent folders are now x and X, in that order.
    EXPECT_EQ(show("X"), "Ostatnio otwarte: X");
}

// A folder of files only, more than the list shows: under "All files" the projects come after the
// pictures. The first entry shown in each view, before and after the user's filter choice.
TEST_F(OrvFileDialogTest, AFilterChangeKeepsAListShownFromItsStartAtItsStart)
{
    // Counting from 100 gives each name three digits, so the order by name is the order by number:
    // "a100.png" to "a139.png", then "b100.orv" to "b102.orv".
    for (int i = 0; i < 40; ++i) FFiles.Write("pics/a" + std::to_string(100 + i) + ".png", "x");
    for (int i = 0; i < 3; ++i) FFiles.Write("pics/b" + std::to_string(100 + i) + ".orv", "x");
    struct TCase {
        int View;         // 0 list, 1 thumbnails
        int ScrollTo;     // entry scrolled to the top before the choice; -1: none
        int Filter;       // the filter chosen
        const char* Top;  // the entry at the top after the choice
    };
    // In the first two cases the list shows three projects from its start, and 40 pictures then
    // come in before them. Holding on to the top entry would leave "b100.orv" at the top, where
    // "a100.png" is expected.
    const TCase cases[] = {
        {0, -1, 1, "a100.png"}, // from the projects to all files: the pictures come first
        {1, -1, 1, "a100.png"},
        {0, 10, 2, "a110.png"}, // a scrolled list keeps its top entry
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.View << ", filter " << c.Filter);
        // The type list is projects (0), all files (1), PNG (2), and the dialog opens on projects.
        TOrvFileDialogRequest request = Request(TOrvFileDialogMode::ofdmOpen, {offProject, offAllFiles, offPng},
                                                c.View == 0 ? "filter.list" : "filter.thumbnails");
        request.InitialDirectory = In("pics");
        std::string top;
        Run(request, [&](TDialog& d) {
            // Set in each run, so the view does not rest on what the context remembers.
            d.Form->findChild<QComboBox*>("OrvFileDialogViewCombo")->setCurrentIndex(c.View);
            // Down and Up step the type list one filter at a time.
            const auto step = [&](int AFilter) {
                // Choose is no use here: its Home passes through the projects, and on the way from
                // all files to PNG the list would shrink to three rows and lose its scroll
                // position.
                d.Type->setFocus();
                while (d.Type->currentIndex() < AFilter) QTest::keyClick(d.Type, Qt::Key_Down);
                while (d.Type->currentIndex() > AFilter) QTest::keyClick(d.Type, Qt::Key_Up);
            };
            if (c.ScrollTo >= 0) {
                // Under the projects there are just three rows, so entry 10 exists only after the
                // change to all files; there it is "a110.png".
                step(1);
                d.List->scrollToItem(d.List->topLevelItem(c.ScrollTo), QAbstractItemView::PositionAtTop);
            }
            step(c.Filter);
            // Lets pending layout and scrolling finish, so the entry read below is the one the
            // user would see.
            QCoreApplication::processEvents();
            if (c.View == 0) {
                // The entry under a point just inside the top left corner of the visible part,
                // whatever the scroll position.
                const QTreeWidgetItem* item = d.List->itemAt(1, 1);
                top = item != nullptr ? item->text(0).toStdString() : std::string();
            } else {
                const QListWidgetItem* item = d.Thumbnails->itemAt(8, 8);
                top = item != nullptr ? item->text().toStdString() : std::string();
            }
        });
        EXPECT_EQ(top, c.Top);
    }
}

} // namespace
} // namespace orvik::orv_file_dialog_tests
