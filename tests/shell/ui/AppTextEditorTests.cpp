// The text override editor on its real widgets: searching, choosing a row, typing the text and
// pressing its buttons, over a window whose texts it edits.
#include "shell/ui/AppTextEditor.h"

#include "platform/TestFolder.h"
#include "platform/qt/AppMessageBox.h"
#include "shell/AppTextCatalog.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "support/ModalAnswer.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace orvik::app_text_editor_tests {
namespace {

namespace fs = std::filesystem;

QTableWidget* Grid(QWidget& AEditor) { return AEditor.findChild<QTableWidget*>("TextGrid"); }

// Reads column 0 from top to bottom, so the index of a key in the result is its row in the grid as
// the current search leaves it; Edit relies on that.
std::vector<std::string> ListedKeys(QWidget& AEditor)
{
    std::vector<std::string> keys;
    for (int row = 0; row < Grid(AEditor)->rowCount(); ++row) keys.push_back(Grid(AEditor)->item(row, 0)->text().toStdString());
    return keys;
}

void Search(QWidget& AEditor, const char* AText)
{
    auto* edit = AEditor.findChild<QLineEdit*>("SearchEdit");
    // Text left by an earlier search is selected and deleted first, so a test can search several
    // times in one editor without the words running together.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QString::fromUtf8(AText));
}

// Clicks the row of the key and types the text as its own.
void Edit(QWidget& AEditor, const std::string& AKey, const char* AText)
{
    QTableWidget* grid = Grid(AEditor);
    const std::vector<std::string> keys = ListedKeys(AEditor);
    const auto it = std::find(keys.begin(), keys.end(), AKey);
    // A fatal assertion leaves this function only: the caller's next Click still runs after a
    // missing key.
    ASSERT_NE(it, keys.end()) << AKey;
    QTableWidgetItem* item = grid->item(static_cast<int>(it - keys.begin()), 1);
    // visualItemRect answers in viewport coordinates, so a row scrolled out of sight would put the
    // click outside the viewport.
    grid->scrollToItem(item);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(item).center());
    auto* memo = AEditor.findChild<QPlainTextEdit*>("TextEditor");
    memo->selectAll();
    QTest::keyClick(memo, Qt::Key_Backspace);
    QTest::keyClicks(memo, QString::fromUtf8(AText));
}

void Click(QWidget& AForm, const char* AName) { QTest::mouseClick(AForm.findChild<QPushButton*>(AName), Qt::LeftButton); }

// A catalogue with a few defaults of its own, an overrides file in a folder of its own, and boxes
// through the modal runner.
class AppTextEditor : public ::testing::Test {
protected:
    AppTextEditor()
    {
        TAppTextCatalogSources sources;
        sources.EmbeddedDefaults = R"({"menu.save": "Zapisz obraz", "menu.open": "Otworz", "status.screens": "Ekranow: %d"})";
        CreateAppTexts(OverridesFile(), sources);
        InstallAppMessageBoxAdapter();
    }
    // The body runs before FFolder is destroyed, so the catalogue is freed before the object that
    // holds the folder of its overrides file.
    ~AppTextEditor() override
    {
        SetAppMessageBoxHandler({});
        FreeAppTextLocalizer();
        FreeAppTexts();
    }
    fs::path OverridesFile() const { return FFolder / "orvik.text-overrides.json"; }
    // Looks the instance up at each call, so it still works after a test frees the catalogue and
    // creates another; a reference kept across that would dangle.
    static TAppTextCatalog& Catalog() { return *AppTextCatalogInstance(); }

    test::TTestFolder FFolder;
};

TEST_F(AppTextEditor, SearchFindsKeysByTheirDefaultOrOverrideInAnyCase)
{
    // The default of this key is "Otworz", so a search for "wczytaj" can only match through the
    // override.
    Catalog().SetOverride("menu.open", "Wczytaj plik");
    std::vector<std::string> byDefault, byOverride, byKey, none;
    std::string status;
    {
        // The answer is set up before the call that shows the editor, because ShowAllAppTexts
        // returns only once the editor is closed; the lambda works on it meanwhile and must end by
        // pressing Close.
        TModalAnswer answer([&](QWidget& editor) {
            Search(editor, "OBRAZ");
            byDefault = ListedKeys(editor);
            // The blanks around the word and its small w show that the search trims its text and
            // ignores case: it still finds "Wczytaj plik".
            Search(editor, " wczytaj ");
            byOverride = ListedKeys(editor);
            status = editor.findChild<QLabel*>("StatusBar")->text().toStdString();
            Search(editor, "status.");
            byKey = ListedKeys(editor);
            Search(editor, "zzzq");
            none = ListedKeys(editor);
            EXPECT_FALSE(editor.findChild<QPlainTextEdit*>("TextEditor")->isEnabled());
            Click(editor, "CloseButton");
        });
        ShowAllAppTexts(nullptr, {});
    }
    EXPECT_EQ(byDefault, std::vector<std::string>{"menu.save"});
    EXPECT_EQ(byOverride, std::vector<std::string>{"menu.open"});
    EXPECT_EQ(byKey, std::vector<std::string>{"status.screens"});
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(status, "Widoczne: 1 | Nadpisane: 1 | Plik: " + OverridesFile().string());
}

TEST_F(AppTextEditor, ApplyShowsTheTextInTheEditedWindowAtOnceAndSavesIt)
{
    // The label stands on the tab page that is not in front.
    QDialog target;
    target.setWindowTitle("Widok");
    auto* pages = Own(&target, new QTabWidget(&target));
    pages->setGeometry(0, 0, 300, 200);
    pages->addTab(new QWidget(), "Jeden");
    auto* second = new QWidget();
    pages->addTab(second, "Dwa");
    auto* label = Own(&target, new QLabel("Pozycja", second));
    label->setObjectName("PositionLabel");
    label->setGeometry(20, 20, 80, 18);
    target.show();

    // The key joins the dialog's title and the label's object name in lower case: "Widok" gives
    // form_widok and "PositionLabel" gives positionlabel.
    const std::string key = "ui.form_widok.positionlabel.caption";
    std::vector<std::string> listed;
    QString shownAtOnce;
    QWidget* marked = nullptr;
    bool markerAround = false;
    {
        TModalAnswer answer([&](QWidget& editor) {
            listed = ListedKeys(editor);
            Edit(editor, key, "Miejsce");
            // The first page added is the one in front at the start, so the second being current
            // now shows that choosing the row brought the label's page forward.
            EXPECT_EQ(pages->currentWidget(), second);
            auto* controller = editor.findChild<TAppTextEditorController*>();
            marked = controller->MarkedControl();
            // Both rectangles are in their parents' coordinates, so the comparison means something
            // only while marker and label share a parent.
            markerAround = controller->Marker() != nullptr && controller->Marker()->isVisible() &&
                           controller->Marker()->geometry().contains(label->geometry());
            Click(editor, "ApplyButton");
            // Taken before Close, so the new text can only come from Apply.
            shownAtOnce = label->text();
            Click(editor, "CloseButton");
        });
        ShowAppTextEditorForForm(nullptr, &target, {});
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"ui.form_widok.form.caption", key}));
    EXPECT_EQ(marked, label);
    EXPECT_TRUE(markerAround);
    EXPECT_EQ(shownAtOnce, "Miejsce");

    // The second catalogue gets the file and no defaults, so the text it returns must have been
    // written to the file.
    FreeAppTexts();
    CreateAppTexts(OverridesFile(), {});
    EXPECT_EQ(Catalog().GetOverrideText(key), "Miejsce") << "kept in the overrides file";
}

TEST_F(AppTextEditor, AnOverrideWithoutTheDefaultsPlaceholdersIsRefusedAndNothingSaved)
{
    std::string box;
    {
        // The same function answers both modal windows: the editor, and the message box that Apply
        // opens while the editor is still up. The cast tells them apart, and the box branch
        // returns before the editor's steps.
        TModalAnswer answer([&](QWidget& window) {
            if (auto* message = qobject_cast<QMessageBox*>(&window)) {
                box = message->text().toStdString();
                message->button(QMessageBox::Ok)->click();
                return;
            }
            Search(window, "ekranow");
            Edit(window, "status.screens", "Ekranow: wiele");
            Click(window, "ApplyButton");
            Click(window, "CloseButton");
        });
        ShowAllAppTexts(nullptr, {});
    }
    EXPECT_EQ(box, "Nadpisany tekst musi zawierac te same parametry formatu (np. %d, %s, %x).");
    EXPECT_FALSE(Catalog().HasOverride("status.screens"));
    EXPECT_FALSE(fs::exists(OverridesFile()));
}

} // namespace
} // namespace orvik::app_text_editor_tests
