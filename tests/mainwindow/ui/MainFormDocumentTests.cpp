// The document commands through the real main window: keys, the file dialog played by a fake
// runner, and the close question answered through the modal runner.
#include "mainwindow/ui/MainForm.h"
#include "MainFormFixture.h"

#include "canvas/MainCanvasController.h"
#include "model/AtariPalette.h"
#include "model/PixelImage.h"
#include "model/PmgGraphics.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/files/ProjectFileLimits.h"
#include "platform/AppText.h"
#include "platform/Format.h"
#include "platform/TestFolder.h"
#include "shell/ui/DimensionSpinEdit.h"
#include "support/ModalAnswer.h"
#include "workspaces/TileMapFeatureCoordinator.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvik::main_form_document_tests {
namespace {

namespace fs = std::filesystem;

const std::string ClosePrompt = "Projekt zawiera niezapisane zmiany. Czy zapisac go przed zamknieciem?";

// The file dialog answers with the next queued file (none: cancelled) and keeps the contexts.
class MainFormDocumentTest : public test::TMainFormFixture {
protected:
    MainFormDocumentTest()
    {
        Form->SetFileDialogRunner([this](const TOrvFileDialogRequest& ARequest, TOrvFileDialogResult& AResult) {
            Contexts.push_back(ARequest.ContextId);
            const std::optional<fs::path> file = Files.empty() ? std::nullopt : Files.front();
            if (!Files.empty()) Files.pop_front();
            if (!file) return false;
            AResult.Accepted = true;
            AResult.FileNames = {file->string()};
            AResult.SelectedFilterId = AResult.SelectedFormatId = TOrvFileFormatId::offProject;
            return true;
        });
    }

    // Answers every message box with the role and keeps its text.
    std::unique_ptr<TModalAnswer> AnswerBoxes(QMessageBox::ButtonRole ARole)
    {
        return std::make_unique<TModalAnswer>([this, ARole](QWidget& AWindow) {
            auto* box = qobject_cast<QMessageBox*>(&AWindow);
            if (box == nullptr) return;
            Boxes.push_back(box->text().toStdString());
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == ARole) button->click();
        });
    }

    // The new image dialog accepted as it comes; the message boxes after it answered with the role.
    std::unique_ptr<TModalAnswer> AnswerNewImage(QMessageBox::ButtonRole ARole)
    {
        return std::make_unique<TModalAnswer>([this, ARole](QWidget& AWindow) {
            auto* box = qobject_cast<QMessageBox*>(&AWindow);
            if (box == nullptr) {
                auto* ok = AWindow.findChild<QAbstractButton*>("OkButton");
                ASSERT_NE(ok, nullptr) << AWindow.objectName().toStdString();
                return ok->click();
            }
            Boxes.push_back(box->text().toStdString());
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == ARole) return button->click();
            box->reject();
        });
    }

    void Draw()
    {
        Form->Session().SetActiveSlot(1);
        QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(3, 3));
        ASSERT_TRUE(Form->Session().Modified());
    }

    test::TTestFolder Folder;
    std::deque<std::optional<fs::path>> Files;
    std::vector<std::string> Contexts;
    std::vector<std::string> Boxes;
};

TEST_F(MainFormDocumentTest, F4SavesTheProjectAndF3OpensItAgainAfterAskingAboutTheChanges)
{
    Draw();
    const fs::path file = Folder / "pic.orv";
    Files = {file};
    Key(Qt::Key_F4);
    EXPECT_EQ(Contexts, std::vector<std::string>{"editor.save"});
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(Form->Session().Modified());
    EXPECT_EQ(Form->windowTitle().toStdString(), "Orvik 0.51 - pic.orv");
    EXPECT_TRUE(Form->WorkspaceMouseGuardArmed());

    // Drawn over once the guard let go, then opened again with the changes dropped; the palette
    // beside it comes along.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->WorkspaceMouseGuardArmed(); }, 2000));
    Form->Session().SetActiveSlot(2);
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(3, 3));
    ASSERT_EQ(Image().GetPixel(3, 3), 2);
    std::string act(768, '\0');
    act[3] = '\x12';
    std::ofstream(Folder / "pic.act", std::ios::binary) << act;
    Files = {file};
    const auto answer = AnswerBoxes(QMessageBox::NoRole);
    Key(Qt::Key_F3);
    EXPECT_EQ(Boxes, std::vector<std::string>{ClosePrompt});
    EXPECT_EQ(Image().GetPixel(3, 3), 1);
    EXPECT_FALSE(Form->Session().Modified());
    EXPECT_EQ(Form->Palette().Color(1), RGBToColor(0x12, 0, 0));
    EXPECT_EQ(Form->UiControls().PaletteCombo->currentIndex(), -1);
    EXPECT_EQ(Form->windowTitle().toStdString(), "Orvik 0.51 - pic.orv");
}

// A canvas made smaller, by size or by crop, is still the project's picture: the caption keeps
// its file name, through the undo and redo of the step too.
TEST_F(MainFormDocumentTest, TheCaptionKeepsTheFileNameThroughACanvasSizeAndItsUndo)
{
    const auto canvasSize = [this](bool ACrop) {
        TModalAnswer answer([ACrop](QWidget& AWindow) {
            if (ACrop)
                AWindow.findChild<QAbstractButton*>("CanvasCropCheck")->click();
            else
                AWindow.findChild<TDimensionSpinEdit*>("CanvasWidthEdit")->SetValuePixels(80);
            AWindow.findChild<QAbstractButton*>("CanvasSizeOkButton")->click();
        });
        Key(Qt::Key_F5);
    };
    for (const bool crop : {false, true}) {
        SCOPED_TRACE(crop ? "crop" : "size");
        Draw();
        Files = {Folder / "pic.orv"};
        Key(Qt::Key_F4);
        const std::string caption = "Orvik 0.51 - pic.orv";
        ASSERT_EQ(Form->windowTitle().toStdString(), caption);
        if (crop) {
            QTest::mouseClick(Form->UiShell().GetButton(TIconButtonId::ibToolSelect), Qt::LeftButton);
            Drag(At(2, 2), At(40, 30));
            ASSERT_TRUE(Form->MainCanvas().GetHasSelection());
        }
        const int width = Image().Width();
        canvasSize(crop);
        ASSERT_NE(Image().Width(), width);
        EXPECT_EQ(Form->windowTitle().toStdString(), caption);
        Key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(Image().Width(), width);
        EXPECT_EQ(Form->windowTitle().toStdString(), caption) << "undo";
        Key(Qt::Key_Y, Qt::ControlModifier);
        ASSERT_NE(Image().Width(), width);
        EXPECT_EQ(Form->windowTitle().toStdString(), caption) << "redo";
        Key(Qt::Key_Z, Qt::ControlModifier);
        WaitForGuard();
    }
}

TEST_F(MainFormDocumentTest, ClosingAModifiedProjectAsksFirst)
{
    Draw();
    struct Case {
        const char* Name;
        QMessageBox::ButtonRole Role;
        std::vector<std::string> Contexts; // Yes on a project never saved opens the save dialog
        bool Closes;
    };
    const Case cases[] = {
        {"cancel", QMessageBox::RejectRole, {}, false},
        {"yes, save dialog cancelled", QMessageBox::YesRole, {"project.save"}, false},
        {"no", QMessageBox::NoRole, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Boxes.clear();
        Contexts.clear();
        Files = {std::nullopt};
        const auto answer = AnswerBoxes(c.Role);
        EXPECT_EQ(Form->close(), c.Closes);
        EXPECT_EQ(Boxes, std::vector<std::string>{ClosePrompt});
        EXPECT_EQ(Contexts, c.Contexts);
        EXPECT_EQ(Form->isVisible(), !c.Closes);
    }
}

// F2 with unsaved changes: where the new picture would clear only the pixels of the one picture
// it asks the new image's own question; where the project holds more (another screen, a world
// map, a tile set or map, players or a DLI program) it asks what closing asks, and Yes saves first.
TEST_F(MainFormDocumentTest, ANewPictureAsksAboutAProjectOfMoreThanItsPixels)
{
    const std::string clearPixels = "Utworzyc nowy obraz i wyczyscic aktualne piksele?";
    TEditorSession& session = Form->Session();
    TScreenWorldProject& project = session.ActiveScreenContext().Project();
    struct Case {
        const char* Name;
        std::function<void()> Add;
        std::string Question;
    };
    const Case cases[] = {
        {"the pixels alone", [] {}, clearPixels},
        {"a second screen", [&] { project.AddScreen("Ekran 2", 160, 192); }, ClosePrompt},
        {"a world map", [&] { project.AddMap("Las", 2, 2); }, ClosePrompt},
        {"a tile set", [&] { session.TileProject().AddTileSet("Tileset 1"); }, ClosePrompt},
        {"a map", [&] { session.TileProject().AddMap("Mapa", TCharacterMapKind::cmkMap, 4, 4); }, ClosePrompt},
        {"players", [&] { session.PmgDocument().Players()[1][40] = 0x18; }, ClosePrompt},
        {"missiles", [&] { session.PmgDocument().Missiles()[50] = 0x0C; }, ClosePrompt},
        {"a DLI program", [&] { session.DliProgram().Add().Line = 8; }, ClosePrompt},
        {"a player's path",
         [&] {
             TDliAutomation& path =
                 session.ActiveScreenContext().CurrentDliAutomations()->Add(TDliAutomationKind::dakPmgPath, "P/M 1");
             path.SetStartLine(20);
             path.SetEndLine(80);
             path.AddTrack(TDliAutomationTarget::ForPmg(TDliPmgRegister::dprHPOSP0)).AddPoint(20, 100);
         },
         ClosePrompt},
    };
    const fs::path saved = Folder / "saved.orv";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Draw();
        c.Add();
        const bool closing = c.Question == ClosePrompt;
        const auto newPicture = [&](QMessageBox::ButtonRole ARole) {
            Boxes.clear();
            Contexts.clear();
            const auto answer = AnswerNewImage(ARole);
            Key(Qt::Key_F2);
            WaitForGuard();
        };
        newPicture(closing ? QMessageBox::RejectRole : QMessageBox::NoRole);
        ASSERT_EQ(Boxes, std::vector<std::string>{c.Question});
        EXPECT_EQ(Image().GetPixel(3, 3), 1) << "kept";
        if (closing) {
            Files = {std::nullopt};
            newPicture(QMessageBox::YesRole);
            EXPECT_EQ(Contexts, std::vector<std::string>{"project.save"});
            EXPECT_EQ(Image().GetPixel(3, 3), 1) << "kept when the save dialog is cancelled";
            Files = {saved};
        }
        newPicture(QMessageBox::YesRole);
        EXPECT_EQ(fs::exists(saved), closing) << "saved before it goes";
        fs::remove(saved);
        EXPECT_EQ(Image().GetPixel(3, 3), 0) << "the new picture";
        EXPECT_EQ(project.ScreenCount(), 1);
        EXPECT_EQ(project.MapCount(), 0);
        EXPECT_EQ(session.TileProject().TileSetCount(), 0);
        EXPECT_FALSE(session.Modified());
    }
}

// No at the close question before a new picture drops the project's changes, asking nothing more.
// A 1024 x 1024 map in the five-colour character mode split twice into 300 x 256 screens: the
// second split would give a project its file cannot hold, so it is refused in place of its
// summary, saying the room left; F4 then saves what the first split made.
TEST_F(MainFormDocumentTest, ASplitTheProjectFileCouldNotHoldIsRefusedAndF4StillSaves)
{
    // Message boxes are kept and answered Yes (or OK); the split's options get 300 x 256 typed. The
    // split dialog shown again after a refusal has its entries noted, and is cancelled.
    std::vector<QString> kept;
    const auto answerSplit = [this, &kept] {
        return std::make_unique<TModalAnswer>([this, &kept, shows = std::make_shared<int>(0)](QWidget& AWindow) {
            if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                Boxes.push_back(box->text().toStdString());
                for (QAbstractButton* button : box->buttons())
                    if (box->buttonRole(button) == QMessageBox::YesRole ||
                        box->buttonRole(button) == QMessageBox::AcceptRole)
                        return button->click();
                return box->reject();
            }
            if (AWindow.objectName() == QLatin1String("ScreenWorldMigrationDialog") && ++*shows > 1) {
                kept.push_back(AWindow.findChild<QLineEdit*>(QStringLiteral("WidthEdit"))->text() + "x" +
                               AWindow.findChild<QLineEdit*>(QStringLiteral("HeightEdit"))->text());
                return QTest::mouseClick(AWindow.findChild<QAbstractButton*>(QStringLiteral("CancelButton")),
                                         Qt::LeftButton);
            }
            for (const auto& [name, text] : {std::pair{"WidthEdit", "300"}, std::pair{"HeightEdit", "256"}}) {
                auto* edit = AWindow.findChild<QLineEdit*>(QString::fromLatin1(name));
                if (edit == nullptr) continue;
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Delete);
                QTest::keyClicks(edit, QString::fromLatin1(text));
            }
            for (const char* name : {"PreviewButton", "OkButton"})
                if (auto* button = AWindow.findChild<QAbstractButton*>(QString::fromLatin1(name)))
                    return QTest::mouseClick(button, Qt::LeftButton);
        });
    };
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    {
        const auto answer = answerSplit();
        Form->TileMapFeature().ToggleMapEditor();
    }
    Form->Session().CharacterDocument().GetCharacterSet(0).SetUsedCount(64);
    TCharacterMap& map = Form->Session().TileProject().AddMap("Kraina", TCharacterMapKind::cmkMap, 1024, 1024);
    const TScreenWorldProject& project = Form->Session().ActiveScreenContext().Project();
    {
        Boxes.clear();
        const auto answer = answerSplit();
        Form->TileMapFeature().MapMigrationRequested(&map);
    }
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[1], "Dodano 16 ekranow oraz mape swiata 4x4.");
    ASSERT_EQ(project.ScreenCount(), 1 + 16);

    // The second split would add 16 screens of 1200 x 2048 pixels once more.
    const std::int64_t pixels = MeasureProjectFile(Form->Session()).ScreenPixels;
    {
        Boxes.clear();
        const auto answer = answerSplit();
        Form->TileMapFeature().MapMigrationRequested(&map);
    }
    EXPECT_EQ(Boxes, std::vector<std::string>{Format(
                         "Krok \"Podzial mapy na ekrany\" nie zostal wykonany: po nim projektu nie daloby sie "
                         "zapisac.\nPiksele ekranow: limit pliku %s, wolne jeszcze %s, krok dodaje %s.",
                         {AppNumberText(ProjectMaxScreenPixels), AppNumberText(ProjectMaxScreenPixels - pixels),
                          AppNumberText(16 * 1200 * 2048)})});
    EXPECT_EQ(kept, std::vector<QString>{"300x256"});
    EXPECT_EQ(project.ScreenCount(), 1 + 16);
    EXPECT_EQ(project.MapCount(), 1);

    const fs::path file = Folder / "kraina.orv";
    Files = {file};
    {
        Boxes.clear();
        const auto answer = answerSplit();
        Key(Qt::Key_F4);
    }
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(Form->Session().Modified());
}

TEST_F(MainFormDocumentTest, NoAtTheCloseQuestionBeforeANewPictureDropsTheProject)
{
    TScreenWorldProject& project = Form->Session().ActiveScreenContext().Project();
    Draw();
    project.AddScreen("Ekran 2", 160, 192);
    const auto answer = AnswerNewImage(QMessageBox::NoRole);
    Key(Qt::Key_F2);
    EXPECT_EQ(Boxes, std::vector<std::string>{ClosePrompt});
    EXPECT_TRUE(Contexts.empty()) << "no save dialog";
    EXPECT_EQ(project.ScreenCount(), 1);
    EXPECT_EQ(Image().GetPixel(3, 3), 0);
    EXPECT_FALSE(Form->Session().Modified());
}

} // namespace
} // namespace orvik::main_form_document_tests
