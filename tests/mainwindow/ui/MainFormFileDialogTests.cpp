// The document commands through the program's own file dialog, as a user drives it: the name
// typed into the dialog's name field and accepted with its button or with Enter.
#include "mainwindow/ui/MainForm.h"
#include "MainFormFixture.h"

#include "exchange/WorldMapExport.h"
#include "filedialog/ui/OrvFileDialogPreviewSide.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "platform/TestFolder.h"
#include "support/ModalAnswer.h"

#include <QAbstractButton>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace orvik::main_form_file_dialog_tests {
namespace {

namespace fs = std::filesystem;

class MainFormFileDialogTest : public test::TMainFormFixture {
protected:
    // Every file dialog gets the text typed into its name field, then the accept button or Enter,
    // and is cancelled when that leaves it open; message boxes get the given role and their texts
    // are kept.
    std::unique_ptr<TModalAnswer> Answer(const std::string& AName, bool AEnter,
                                         QMessageBox::ButtonRole ABoxRole = QMessageBox::YesRole)
    {
        return std::make_unique<TModalAnswer>([this, AName, AEnter, ABoxRole](QWidget& AWindow) {
            if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                Boxes.push_back(box->text().toStdString());
                for (QAbstractButton* button : box->buttons())
                    if (box->buttonRole(button) == ABoxRole) button->click();
                return;
            }
            if (AWindow.objectName() != QLatin1String("OrvFileDialogForm")) return;
            Titles.push_back(AWindow.windowTitle().toStdString());
            auto* name = AWindow.findChild<QLineEdit*>(QStringLiteral("OrvFileDialogFileNameEdit"));
            auto* accept = AWindow.findChild<QAbstractButton*>(QStringLiteral("OrvFileDialogAcceptButton"));
            ASSERT_NE(name, nullptr);
            ASSERT_NE(accept, nullptr);
            name->setFocus();
            name->selectAll();
            QTest::keyClicks(name, QString::fromStdString(AName));
            if (AEnter)
                QTest::keyClick(name, Qt::Key_Return);
            else
                accept->click();
            if (AWindow.isVisible())
                QTest::keyClick(name, Qt::Key_Escape);
        });
    }

    test::TTestFolder Folder;
    std::vector<std::string> Titles;
    std::vector<std::string> Boxes;
};

TEST_F(MainFormFileDialogTest, SaveAndOpenGoThroughTheProgramsOwnDialog)
{
    Form->Session().SetActiveSlot(1);
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(3, 3));
    ASSERT_TRUE(Form->Session().Modified());

    // A bare name under the project filter gets the project's extension.
    {
        const auto answer = Answer((Folder / "pic").string(), false);
        Key(Qt::Key_F4);
    }
    // The caller's title key has no text of its own: the save mode's title stands in.
    EXPECT_EQ(Titles, std::vector<std::string>{"Zapisz plik"});
    ASSERT_TRUE(fs::exists(Folder / "pic.orv"));
    EXPECT_FALSE(Form->Session().Modified());
    EXPECT_EQ(Form->windowTitle().toStdString(), "Orvik 0.51 - pic.orv");

    // Saving under the same name again asks before overwriting; No leaves the dialog open (and
    // the user cancels it), so nothing is written.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->WorkspaceMouseGuardArmed(); }, 2000));
    Form->Session().SetActiveSlot(2);
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(3, 3));
    ASSERT_EQ(Image().GetPixel(3, 3), 2);
    const auto written = fs::last_write_time(Folder / "pic.orv");
    {
        const auto answer = Answer((Folder / "pic").string(), true, QMessageBox::NoRole);
        Key(Qt::Key_F4);
    }
    EXPECT_EQ(Boxes, std::vector<std::string>{"Plik \"pic.orv\" juz istnieje. Czy go nadpisac?"});
    EXPECT_TRUE(Form->Session().Modified());
    Boxes.clear();
    Titles.clear();

    // Open asks about the unsaved drawing first (No drops it), then loads the file.
    {
        const auto answer = Answer((Folder / "pic.orv").string(), true, QMessageBox::NoRole);
        Key(Qt::Key_F3);
    }
    EXPECT_EQ(Titles, std::vector<std::string>{"Otworz plik"});
    EXPECT_EQ(Boxes, std::vector<std::string>{"Projekt zawiera niezapisane zmiany. Czy zapisac go przed zamknieciem?"});
    EXPECT_EQ(Image().GetPixel(3, 3), 1);
    EXPECT_FALSE(Form->Session().Modified());
    EXPECT_EQ(fs::last_write_time(Folder / "pic.orv"), written);
}

TEST_F(MainFormFileDialogTest, OpeningAMissingFileKeepsTheDialogAndTheDocument)
{
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(2, 2));
    const int before = Image().GetPixel(2, 2);
    int shown = 0;
    const TModalAnswer answer([&](QWidget& AWindow) {
        if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
            Boxes.push_back(box->text().toStdString());
            box->button(QMessageBox::Ok) != nullptr ? box->button(QMessageBox::Ok)->click() : box->accept();
            return;
        }
        if (AWindow.objectName() != QLatin1String("OrvFileDialogForm")) return;
        ++shown;
        auto* name = AWindow.findChild<QLineEdit*>(QStringLiteral("OrvFileDialogFileNameEdit"));
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, QString::fromStdString((Folder / "none.orv").string()));
        QTest::keyClick(name, Qt::Key_Return);
        // Still open after the error: the user gives up.
        ASSERT_TRUE(AWindow.isVisible());
        QTest::keyClick(name, Qt::Key_Escape);
    });
    Key(Qt::Key_F3);
    EXPECT_EQ(shown, 1);
    ASSERT_FALSE(Boxes.empty());
    EXPECT_EQ(Boxes.back(), "Plik nie istnieje: " + (Folder / "none.orv").string());
    EXPECT_EQ(Image().GetPixel(2, 2), before);
}

TEST_F(MainFormFileDialogTest, SaveOffersTheOpenedFileWhereverTheLastSaveWent)
{
    // The save dialog's last folder is "elsewhere".
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(3, 3));
    {
        const auto answer = Answer((Folder / "elsewhere" / "first").string(), false);
        fs::create_directories(Folder / "elsewhere");
        Key(Qt::Key_F4);
    }
    ASSERT_TRUE(fs::exists(Folder / "elsewhere" / "first.orv"));
    fs::create_directories(Folder / "atari");
    fs::copy_file(Folder / "elsewhere" / "first.orv", Folder / "atari" / "a.orv");
    {
        const auto answer = Answer((Folder / "atari" / "a.orv").string(), true);
        Key(Qt::Key_F3);
    }
    ASSERT_EQ(Form->windowTitle().toStdString(), "Orvik 0.51 - a.orv");

    WaitForGuard();
    Form->Session().SetActiveSlot(2);
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(4, 4));
    ASSERT_TRUE(Form->Session().Modified());
    const std::string before = test::ReadFile(Folder / "atari" / "a.orv");
    Boxes.clear();
    {
        // Enter takes the proposal as it stands.
        const auto answer = Answer("", true);
        Key(Qt::Key_F4);
    }
    EXPECT_EQ(Boxes, std::vector<std::string>{"Plik \"a.orv\" juz istnieje. Czy go nadpisac?"});
    EXPECT_TRUE(test::ReadFile(Folder / "atari" / "a.orv") != before);
    EXPECT_FALSE(fs::exists(Folder / "elsewhere" / "a.orv"));
    EXPECT_FALSE(Form->Session().Modified());
}

TEST_F(MainFormFileDialogTest, EnterOnTheWarningAboutAFileChangedMeanwhileKeepsWhatIsOnDisk)
{
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(3, 3));
    {
        const auto answer = Answer((Folder / "pic").string(), false);
        Key(Qt::Key_F4);
    }
    ASSERT_FALSE(Form->Session().Modified());
    // Another window saves the same file.
    test::WriteFile(Folder / "pic.orv", "saved by another window");

    WaitForGuard();
    Form->Session().SetActiveSlot(2);
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(4, 4));
    const TModalAnswer answer([this](QWidget& AWindow) {
        if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
            Boxes.push_back(box->text().toStdString());
            QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        if (AWindow.objectName() != QLatin1String("OrvFileDialogForm")) return;
        auto* name = AWindow.findChild<QLineEdit*>(QStringLiteral("OrvFileDialogFileNameEdit"));
        ASSERT_NE(name, nullptr);
        QTest::keyClick(name, Qt::Key_Return);
        if (AWindow.isVisible()) QTest::keyClick(name, Qt::Key_Escape);
    });
    Key(Qt::Key_F4);
    // It stands in place of the usual overwrite question: one question for one file.
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].find("zmienil sie na dysku"), std::string::npos) << Boxes[0];
    EXPECT_TRUE(test::ReadFile(Folder / "pic.orv") == "saved by another window");
    EXPECT_TRUE(Form->Session().Modified());
}

// A read-only file is refused by name, however the save reaches it: a name typed and the save
// button, Enter on the name, the opened file offered again, a link to such a file. Nothing is
// written and the drawing stays unsaved.
TEST_F(MainFormFileDialogTest, SavingOntoAReadOnlyFileNamesTheFile)
{
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(3, 3));
    {
        const auto answer = Answer((Folder / "opened").string(), false);
        Key(Qt::Key_F4);
    }
    ASSERT_TRUE(fs::exists(Folder / "opened.orv"));
    for (const char* name : {"typed.orv", "entered.orv", "target.orv"}) fs::copy_file(Folder / "opened.orv", Folder / name);
    fs::create_symlink(Folder / "target.orv", Folder / "link.orv");
    for (const char* name : {"opened.orv", "typed.orv", "entered.orv", "target.orv"})
        fs::permissions(Folder / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string saved = test::ReadFile(Folder / "opened.orv");

    const struct {
        const char* Name;
        std::string Typed; // empty: the name the dialog offers
        bool Enter;
        fs::path Named;
    } cases[] = {
        {"typed, save button", (Folder / "typed.orv").string(), false, Folder / "typed.orv"},
        {"typed, Enter", (Folder / "entered").string(), true, Folder / "entered.orv"},
        {"the opened file offered", "", true, Folder / "opened.orv"},
        {"a link to a read-only file", (Folder / "link.orv").string(), false, Folder / "link.orv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WaitForGuard();
        Form->Session().SetActiveSlot(2);
        QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(4, 4));
        ASSERT_TRUE(Form->Session().Modified());
        Boxes.clear();
        {
            const auto answer = Answer(c.Typed, c.Enter, QMessageBox::AcceptRole);
            Key(Qt::Key_F4);
        }
        EXPECT_EQ(Boxes, std::vector<std::string>{"Plik \"" + c.Named.string() + "\" jest tylko do odczytu."});
        EXPECT_TRUE(test::ReadFile(c.Named) == saved);
        EXPECT_TRUE(Form->Session().Modified());
    }
}

// The world map's export through the program's own dialogs: a hand-edited DLI source beside the
// chosen manifest is named in a question once the name is taken, and No keeps it; once the whole set
// is there, the file dialog itself asks that one question about every file, and Yes replaces them
// without asking again.
TEST_F(MainFormFileDialogTest, TheWorldMapExportAsksOnceBeforeItReplacesFiles)
{
    TActiveScreenContext& context = Form->Session().ActiveScreenContext();
    TWorldMap& map = context.Project().AddMap("Swiat", 1, 1);
    map.SetScreenId(0, 0, context.ActiveScreenId());
    const std::string prefix = WorldMapExportScreenPrefix("swiat", context.ActiveScreenId(), context.ActiveScreen()->Name());
    const fs::path source = Folder / (prefix + ".dli.asm");
    const fs::path manifest = Folder / "swiat.worldmap.json";
    const std::string handEdited = "; moje poprawki\r\n";
    struct TStep {
        const char* Name;
        QMessageBox::ButtonRole Role;
        bool Written;
    };
    const TStep steps[] = {
        {"only the source is there, No", QMessageBox::NoRole, false},
        {"only the source is there, Yes", QMessageBox::YesRole, true},
        {"the whole set is there, No", QMessageBox::NoRole, false},
        {"the whole set is there, Yes", QMessageBox::YesRole, true},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        test::WriteFile(source, handEdited);
        const bool whole = fs::exists(manifest);
        const auto present = std::distance(fs::directory_iterator(Folder.Path()), {});
        Boxes.clear();
        {
            const TModalAnswer answer([&](QWidget& AWindow) {
                if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                    Boxes.push_back(box->text().toStdString());
                    for (QAbstractButton* button : box->buttons())
                        if (box->buttonRole(button) == step.Role || box->buttons().size() == 1) return button->click();
                    return;
                }
                if (AWindow.objectName() == QLatin1String("WorldMapExportDialog")) {
                    QTest::mouseClick(AWindow.findChild<QAbstractButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
                    return;
                }
                if (AWindow.objectName() != QLatin1String("OrvFileDialogForm")) return;
                auto* name = AWindow.findChild<QLineEdit*>(QStringLiteral("OrvFileDialogFileNameEdit"));
                ASSERT_NE(name, nullptr);
                name->setFocus();
                name->selectAll();
                QTest::keyClicks(name, QString::fromStdString(manifest.string()));
                QTest::keyClick(name, Qt::Key_Return);
                if (AWindow.isVisible()) QTest::keyClick(name, Qt::Key_Escape);
            });
            Form->ScreenFeature()->RunWorldMapCommand(TWorldMapCommand::wmcExport, map.Id());
        }
        std::vector<std::string> questions;
        for (const std::string& text : Boxes)
            if (text.rfind("Eksport mapy swiata zastapi ", 0) == 0) questions.push_back(text);
        ASSERT_EQ(questions.size(), 1u) << testing::PrintToString(Boxes);
        EXPECT_NE(questions[0].find(prefix + ".dli.asm"), std::string::npos) << questions[0];
        // Every file there belongs to the set, the manifest too.
        EXPECT_EQ(questions[0].rfind("Eksport mapy swiata zastapi " + std::to_string(present) + " istniejacych plikow:", 0),
                  0u)
            << questions[0];
        EXPECT_EQ(test::ReadFile(source) == handEdited, !step.Written);
        EXPECT_EQ(fs::exists(manifest), step.Written || whole);
        if (step.Written) {
            EXPECT_EQ(Boxes.back(), "Eksport mapy swiata zostal zakonczony.");
        }
        WaitForGuard();
    }
}

// The save preview shrinks the picture into its box by area: each line one pixel thin is still
// there, blended with its neighbours, none dropped between the samples.
TEST_F(MainFormFileDialogTest, TheSavePreviewKeepsEveryThinLineOfAShrunkPicture)
{
    for (int y = 0; y < Image().Height(); y += 4)
        for (int x = 0; x < Image().Width(); ++x) Image().SetPixel(x, y, 1);
    // Runs of rows whose pixel in the column differs from the background.
    const auto lines = [](const QImage& AImage, int AColumn, int ATop, int ABottom, QRgb ABackground) {
        int runs = 0;
        bool inLine = false;
        for (int y = ATop; y < ABottom; ++y) {
            const bool line = AImage.pixel(AColumn, y) != ABackground;
            runs += line && !inLine ? 1 : 0;
            inLine = line;
        }
        return runs;
    };
    int drawn = -1;
    int shown = -1;
    const TModalAnswer answer([&](QWidget& AWindow) {
        if (AWindow.objectName() != QLatin1String("OrvFileDialogForm")) return;
        auto* name = AWindow.findChild<QLineEdit*>(QStringLiteral("OrvFileDialogFileNameEdit"));
        auto* side = AWindow.findChild<TOrvFileDialogPreviewSide*>();
        auto* view = AWindow.findChild<QWidget*>(QStringLiteral("OrvFileDialogPreviewImage"));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(side, nullptr);
        ASSERT_NE(view, nullptr);
        name->setFocus();
        QTest::keyClicks(name, QString::fromStdString((Folder / "lines").string()));
        EXPECT_TRUE(QTest::qWaitFor([side] { return !side->PreviewPicture().isNull(); }, 3000));
        const QImage picture = side->PreviewPicture().convertToFormat(QImage::Format_RGB32);
        const QImage shownPicture = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect box = FitRectKeepingAspect(picture.width(), picture.height(), view->width(), view->height());
        EXPECT_LT(box.height(), picture.height()) << "the picture is shrunk";
        const int column = picture.width() / 2;
        const QRgb background = picture.pixel(column, 1);
        drawn = lines(picture, column, 0, picture.height(), background);
        shown = lines(shownPicture, box.left() + column * box.width() / picture.width(), box.top(), box.bottom() + 1,
                      background);
        QTest::keyClick(name, Qt::Key_Escape);
    });
    Key(Qt::Key_F4);
    EXPECT_EQ(drawn, Image().Height() / 4);
    EXPECT_EQ(shown, drawn);
}

} // namespace
} // namespace orvik::main_form_file_dialog_tests
