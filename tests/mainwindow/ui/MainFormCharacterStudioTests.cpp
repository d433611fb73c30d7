// Character Studios opened from the preview of the running editor: a commit is one undo step of
// the main window, conflicts are refused, a studio writes into the screen it was opened on, and a
// block copied on the canvas pastes into a studio.
#include "MainFormFixture.h"

#include "characters/CharacterBlockExchange.h"
#include "characters/ui/CharacterPreviewEvents.h"
#include "characters/ui/CharacterPreviewWindow.h"
#include "characters/ui/CharacterStudioEvents.h"
#include "characters/ui/CharacterStudioForm.h"
#include "filedialog/OrvFileDialogRequest.h"
#include "platform/AtomicFile.h"
#include "exchange/PngPictureExport.h"
#include "model/CharacterGraphics.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/files/ByteBuilder.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/TileMapFeatureCoordinator.h"
#include "workspaces/ui/TilePreviewWindow.h"
#include "support/ForeignPicture.h"
#include "support/ModalAnswer.h"
#include "support/ReportedErrors.h"
#include "texttool/TextPlacementSession.h"
#include "texttool/TextToolFeatureCoordinator.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <array>
#include <filesystem>
#include <functional>

namespace orvik::main_form_character_studio_tests {
namespace {

class MainFormCharacterStudioTest : public test::TMainFormFixture {
protected:
    MainFormCharacterStudioTest()
        : FModal([this](QWidget& AWindow) {
              if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                  Messages.push_back(box->text().toStdString());
                  box->button(box->button(QuestionAnswer) != nullptr ? QuestionAnswer : QMessageBox::Ok)->click();
              } else if (Answer) {
                  Answer(AWindow);
              }
          })
    {
    }
    ~MainFormCharacterStudioTest() override { delete Studio.data(); }

    // A five-colour character picture with the preview shown by F8.
    void ShowPreview()
    {
        Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
        Form->UpdateModeSpecificControls();
        Key(Qt::Key_F8);
        Preview = Form->CharacterPreviewWindow();
        ASSERT_NE(Preview, nullptr);
        ASSERT_TRUE(Preview->Visible());
    }
    QWidget* Grid() const { return Preview->ContentControl()->findChild<QWidget*>("CharacterPreviewPaintBox"); }
    QPoint CellCentre(int ACharacter) const
    {
        const TRect r = Preview->Events()->Geometry().ImageRect(ACharacter);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    // Characters AFirst..ALast dragged in the grid, then a double click on AFirst opens the studio.
    void OpenStudio(int AFirst, int ALast)
    {
        const QList<TCharacterStudioForm*> before = Preview->ContentControl()->findChildren<TCharacterStudioForm*>();
        QTest::mousePress(Grid(), Qt::LeftButton, Qt::NoModifier, CellCentre(AFirst));
        QTest::mouseMove(Grid(), CellCentre(ALast));
        QTest::mouseRelease(Grid(), Qt::LeftButton, Qt::NoModifier, CellCentre(ALast));
        QTest::mouseClick(Grid(), Qt::LeftButton, Qt::NoModifier, CellCentre(AFirst));
        QMouseEvent dbl(QEvent::MouseButtonDblClick, CellCentre(AFirst), Grid()->mapToGlobal(CellCentre(AFirst)),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Grid(), &dbl);
        QTest::mouseRelease(Grid(), Qt::LeftButton, Qt::NoModifier, CellCentre(AFirst));
        Studio = nullptr;
        for (TCharacterStudioForm* form : Preview->ContentControl()->findChildren<TCharacterStudioForm*>())
            if (!before.contains(form)) Studio = form;
        ASSERT_NE(Studio, nullptr);
        ASSERT_TRUE(Studio->isVisible());
    }
    TCharacterStudioEvents& Events() const { return *Studio->Events(); }
    void ClickPixel(int AX, int AY)
    {
        const TRect r = Events().PixelRect(AX, AY);
        QTest::mouseClick(Events().FPaintBox, Qt::LeftButton, {}, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    }
    void ClickStudio(const char* AName)
    {
        auto* button = Studio->findChild<QAbstractButton*>(QString::fromLatin1(AName));
        ASSERT_NE(button, nullptr) << AName;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    TCharacterTile Source(int ACharacter) const
    {
        return Form->Session().CharacterDocument().GetCharacterSet(0).TileAt(ACharacter);
    }
    int UndoCount() const { return Form->Session().UndoManager().Count(); }
    // The screen being edited stored, copied as "B" and the copy opened; the copy's id.
    std::uint32_t OpenACopyOfTheScreen()
    {
        TActiveScreenContext& context = Form->Session().ActiveScreenContext();
        Form->CaptureActiveScreen();
        const std::uint32_t copy =
            context.Project().DuplicateScreen(context.Project().FindScreenById(context.ActiveScreenId()), "B").Id();
        Form->ScreenFeature()->OpenScreen(copy);
        return copy;
    }
    // A command of the set list's context menu.
    void SetMenu(const char* AItem)
    {
        auto* item = Preview->Form()->findChild<QAction*>(QString::fromLatin1(AItem));
        ASSERT_NE(item, nullptr) << AItem;
        item->trigger();
    }
    void ClickSet(int ASet)
    {
        auto* list = Preview->ContentControl()->findChild<QTreeWidget*>("CharacterPreviewListView");
        ASSERT_NE(list, nullptr);
        ASSERT_LT(ASet, list->topLevelItemCount());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(ASet)).center());
        ASSERT_EQ(Preview->SelectedCharacterSetIndex(), ASet);
    }
    // A new main window whose picture has ACount sets, the preview shown.
    void RestartWithSets(int ACount)
    {
        Form = std::make_unique<TMainForm>(std::vector<std::string>{"orvik"});
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        ShowPreview();
        while (Form->Session().CharacterDocument().CharacterSetCount() < ACount)
            SetMenu("CharacterPreviewNewSetMenuItem");
    }
    void MainKey(Qt::Key AKey, Qt::KeyboardModifiers AModifiers)
    {
        Form->activateWindow();
        Canvas()->setFocus();
        Key(AKey, AModifiers);
    }

    TCharacterPreviewWindow* Preview = nullptr;
    QPointer<TCharacterStudioForm> Studio;
    std::vector<std::string> Messages;
    // What a question is answered with.
    QMessageBox::StandardButton QuestionAnswer = QMessageBox::Yes;
    // Every other modal window: the studio's popups and dialogs.
    std::function<void(QWidget&)> Answer;

private:
    TModalAnswer FModal;
};

TEST_F(MainFormCharacterStudioTest, ACommitIsOneUndoStepOfTheMainWindow)
{
    ShowPreview();
    OpenStudio(0, 1);
    EXPECT_EQ(Studio->EditDocument()->SelectionCount(), 2);
    ClickPixel(0, 0);
    const int before = UndoCount();
    Form->Session().SetModified(false);

    ClickStudio("CharacterStudioApplyButton");
    EXPECT_EQ(UndoCount(), before + 1);
    EXPECT_EQ(Source(0).Data[0], 0x40);
    // The empty picture is made of character 0 alone: every cell shows the new pixel.
    EXPECT_EQ(Image().GetPixel(0, 0), 1);
    EXPECT_EQ(Image().GetPixel(4, 8), 1);
    EXPECT_TRUE(Form->Session().Modified());
    EXPECT_TRUE(Messages.empty());

    MainKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Source(0).Data[0], 0x00);
    EXPECT_EQ(Image().GetPixel(0, 0), 0);
    EXPECT_EQ(UndoCount(), before);
}

// Records the areas a widget paints.
class TPaintRecorder : public QObject {
public:
    explicit TPaintRecorder(QWidget* AWidget) { AWidget->installEventFilter(this); }
    QRegion Painted;

protected:
    bool eventFilter(QObject*, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Paint) Painted += static_cast<QPaintEvent*>(AEvent)->region();
        return false;
    }
};

TEST_F(MainFormCharacterStudioTest, ACommitRepaintsOnlyTheChangedCharacterInThePreview)
{
    ShowPreview();
    OpenStudio(2, 3);
    ClickPixel(4, 0);
    QApplication::processEvents();
    TPaintRecorder grid(Grid());
    ClickStudio("CharacterStudioApplyButton");
    ASSERT_EQ(Source(3).Data[0], 0x40);
    QApplication::processEvents();
    const TRect changed = Preview->Events()->Geometry().RepaintRect(3);
    const QRect expected(changed.Left, changed.Top, changed.Right - changed.Left, changed.Bottom - changed.Top);
    EXPECT_FALSE(grid.Painted.isEmpty());
    EXPECT_TRUE(QRegion(expected).contains(grid.Painted.boundingRect())) << "painted " << grid.Painted.boundingRect().x()
                                                                         << "," << grid.Painted.boundingRect().y() << " "
                                                                         << grid.Painted.boundingRect().width() << "x"
                                                                         << grid.Painted.boundingRect().height();
}

TEST_F(MainFormCharacterStudioTest, ACommitRepaintsTheTilesThatUseTheChangedCharacters)
{
    ShowPreview();
    TTileSet& tiles = Form->Session().TileProject().AddTileSet("Las");
    tiles.AddTile("uses 3", 1, 1, TCharacterCellRef::Create(0, 3, false));
    Form->TileMapFeature().ShowTilePreview();
    auto* tilePreview = Form->TilePreviewWindow()->Form()->findChild<QWidget*>("TilePreviewPaintBox");
    ASSERT_NE(tilePreview, nullptr);
    OpenStudio(3, 4);
    // Character 3 is the studio's left cell. (Every commit also repaints all views, the tile preview
    // among them, so a character no tile uses cannot be told apart here.)
    ClickPixel(0, 0);
    QApplication::processEvents();
    TPaintRecorder recorder(tilePreview);
    ClickStudio("CharacterStudioApplyButton");
    QApplication::processEvents();
    EXPECT_FALSE(recorder.Painted.isEmpty());
}

TEST_F(MainFormCharacterStudioTest, AConflictWithTheMainEditorIsRefusedAndWritesNothing)
{
    ShowPreview();
    OpenStudio(0, 0);
    ClickPixel(0, 0);
    ClickStudio("CharacterStudioApplyButton");
    ClickPixel(1, 0);
    // The main window's undo takes the character back under the studio's edit.
    MainKey(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(Source(0).Data[0], 0x00);
    const int steps = UndoCount();

    ClickStudio("CharacterStudioApplyButton");
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].rfind("Nie mozna zastosowac zmian. 1 edytowanych znakow", 0), 0u) << Messages[0];
    EXPECT_EQ(Source(0).Data[0], 0x00);
    EXPECT_EQ(UndoCount(), steps);
    EXPECT_TRUE(Studio) << "the studio stays open with its edits";
    EXPECT_TRUE(Studio->EditDocument()->HasChanges());
}

TEST_F(MainFormCharacterStudioTest, AStudioOutlivesModeChangesAndUndo)
{
    ShowPreview();
    OpenStudio(0, 1);
    ClickPixel(0, 0);
    ClickStudio("CharacterStudioApplyButton");
    // Out of the character modes, then the commit undone: the studio keeps its own block.
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFourColorWide);
    Form->UpdateModeSpecificControls();
    MainKey(Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_TRUE(Studio);
    EXPECT_EQ(Studio->EditDocument()->PixelAt(0, 0), 1);
    Studio->repaint();
    ClickPixel(2, 2);
    EXPECT_EQ(Studio->EditDocument()->PixelAt(2, 2), 1);
    ClickStudio("CharacterStudioApplyButton");
    EXPECT_TRUE(Studio);
}

// The studio's screen deleted under it: the studio says so and asks whether the screen being edited
// now takes the changes; No keeps them in the studio.
TEST_F(MainFormCharacterStudioTest, AStudioOutlivesTheScreenItWasOpenedOn)
{
    struct TCase {
        QMessageBox::StandardButton Answer;
        // The studio draws here and one pixel right of it.
        int Column;
        // What character 0 of the screen being edited holds afterwards; -1: as before.
        int Written;
    };
    const TCase cases[] = {{QMessageBox::Yes, 0, 0x50}, {QMessageBox::No, 2, -1}};
    ShowPreview();
    TActiveScreenContext& context = Form->Session().ActiveScreenContext();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Answer == QMessageBox::Yes ? "Yes" : "No");
        delete Studio.data();
        const std::uint32_t first = context.ActiveScreenId();
        ASSERT_NE(context.Project().FindScreenById(first), nullptr);
        const std::uint8_t before = Source(0).Data[0];
        OpenStudio(0, 1);
        ClickPixel(c.Column, 0);
        // A copy of the screen is opened, then the studio's screen is deleted under it.
        const std::uint32_t copy = OpenACopyOfTheScreen();
        ASSERT_EQ(context.ActiveScreenId(), copy);
        ASSERT_TRUE(Form->ScreenFeature()->DeleteScreen(first, false));
        ASSERT_EQ(context.Project().FindScreenById(first), nullptr);

        ASSERT_TRUE(Studio);
        Studio->repaint();
        ClickPixel(c.Column + 1, 0);
        Messages.clear();
        QuestionAnswer = c.Answer;
        ClickStudio("CharacterStudioApplyButton");
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_EQ(Messages[0].rfind("Ekran, dla ktorego otwarto Studio Znakow, juz nie istnieje.", 0), 0u) << Messages[0];
        EXPECT_NE(Messages[0].find("\"B\""), std::string::npos) << Messages[0];
        // The copy holds the same characters: Yes writes to the screen being edited now.
        EXPECT_EQ(Source(0).Data[0], c.Written >= 0 ? c.Written : before);
        EXPECT_EQ(Studio->EditDocument()->HasChanges(), c.Written < 0) << "No keeps the edits in the studio";
    }
}

// A studio edits the characters of the screen it was opened on: another screen opened meanwhile
// is no change of those characters, and OK brings that screen back up and writes there.
TEST_F(MainFormCharacterStudioTest, AStudioAppliesToItsScreenAfterAnotherWasOpened)
{
    ShowPreview();
    TActiveScreenContext& context = Form->Session().ActiveScreenContext();
    const std::uint32_t first = context.ActiveScreenId();
    const std::uint32_t copy = OpenACopyOfTheScreen();
    // The copy's character 2 differs from the first screen's.
    OpenStudio(2, 2);
    ClickPixel(0, 0);
    ClickStudio("CharacterStudioOkButton");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(Studio);
    ASSERT_EQ(Source(2).Data[0], 0x40);

    OpenStudio(2, 2);
    ClickPixel(1, 0);
    Form->ScreenFeature()->OpenScreen(first);
    ASSERT_EQ(context.ActiveScreenId(), first);
    const int steps = UndoCount();

    // A text being placed on the first screen and kept at its question: that screen stays up, the
    // studio says why it cannot apply and keeps the edit.
    WaitForGuard();
    ClickButton(TIconButtonId::ibToolText);
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(2, 2));
    QTest::keyClicks(Form->TextToolInput(), QStringLiteral("A"));
    ASSERT_TRUE(Form->TextToolCoordinator().PlacementSession().HasPendingText());
    const std::string textQuestion = "Tekst nie zostal zatwierdzony. Zastosowac go przed zmiana?";
    QuestionAnswer = QMessageBox::Cancel;
    ClickStudio("CharacterStudioOkButton");
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_EQ(Messages[0], textQuestion);
    EXPECT_EQ(Messages[1].rfind("Nie mozna zastosowac zmian: nie mozna teraz otworzyc ekranu \"B\"", 0), 0u)
        << Messages[1];
    ASSERT_TRUE(Studio && Studio->isVisible());
    EXPECT_TRUE(Studio->EditDocument()->HasChanges());
    EXPECT_EQ(context.ActiveScreenId(), first);
    EXPECT_EQ(UndoCount(), steps);

    // The text dropped at the question: the studio's screen comes up with the change.
    Messages.clear();
    QuestionAnswer = QMessageBox::No;
    ClickStudio("CharacterStudioOkButton");
    EXPECT_EQ(Messages, std::vector<std::string>{textQuestion});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Studio) << "OK applied and closed";
    EXPECT_EQ(context.ActiveScreenId(), copy) << "the studio's screen is up, showing the change";
    EXPECT_EQ(Source(2).Data[0], 0x50);
    EXPECT_EQ(UndoCount(), steps + 1);
    Form->CaptureActiveScreen();
    EXPECT_EQ(context.Project().FindScreenById(first)->CharacterDocument().GetCharacterSet(0).TileAt(2).Data[0], 0x00);
    EXPECT_EQ(context.Project().FindScreenById(copy)->CharacterDocument().GetCharacterSet(0).TileAt(2).Data[0], 0x50);
}

// Moving the block to a copy of its set writes too: the new set goes to the studio's screen.
TEST_F(MainFormCharacterStudioTest, AStudiosSetCopyGoesToItsScreenAfterAnotherWasOpened)
{
    ShowPreview();
    TActiveScreenContext& context = Form->Session().ActiveScreenContext();
    const std::uint32_t first = context.ActiveScreenId();
    const std::uint32_t copy = OpenACopyOfTheScreen();
    const int sets = Form->Session().CharacterDocument().CharacterSetCount();
    OpenStudio(2, 2);
    ClickPixel(0, 0);
    Form->ScreenFeature()->OpenScreen(first);
    Answer = [](QWidget& APopup) {
        QTest::mouseClick(APopup.findChild<QPushButton*>("CharacterStudioSafetyEditCopyButton"), Qt::LeftButton);
    };
    ClickStudio("CharacterStudioSafetyButton");
    Answer = {};
    EXPECT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(context.ActiveScreenId(), copy);
    Form->CaptureActiveScreen();
    EXPECT_EQ(context.Project().FindScreenById(copy)->CharacterDocument().CharacterSetCount(), sets + 1);
    EXPECT_EQ(context.Project().FindScreenById(first)->CharacterDocument().CharacterSetCount(), sets);
}

TEST_F(MainFormCharacterStudioTest, TheStudiosFilesAreChosenInTheProgramsFileDialog)
{
    struct Case {
        const char* Name;
        const char* Button;
        TOrvFileDialogMode Mode;
        TOrvFileFormatId Format;
        const char* Title;
        const char* Context;
        const char* Extension;
        const char* File;
    };
    using enum TOrvFileFormatId;
    const Case cases[] = {
        {"picture import", "CharacterStudioImportButton", TOrvFileDialogMode::ofdmOpen, offPcImage,
         "character_studio.import.dialog_title", "character_studio.image.open", "", "picture.png"},
        {"PNG", "CharacterStudioExportPngButton", TOrvFileDialogMode::ofdmSave, offPng,
         "character_studio.export.png_title", "character_studio.png.save", "png", "block.png"},
        {"raw bytes", "CharacterStudioExportRawButton", TOrvFileDialogMode::ofdmSave, offCharacterSet,
         "character_studio.export.raw_title", "character_studio.raw.save", "fnt", "block.fnt"},
        {"MADS source", "CharacterStudioExportSourceButton", TOrvFileDialogMode::ofdmSave, offAssemblySource,
         "character_studio.source.save_title", "character_studio.source.save", "asm", "block.asm"},
    };
    ShowPreview();
    OpenStudio(0, 1);
    const std::filesystem::path picture = Program.Folder() / "picture.png";
    WriteFileAtomic(picture, EncodePngPicture(TRgbImage(8, 8, 0)));
    std::vector<TOrvFileDialogRequest> requests;
    std::filesystem::path target;
    Form->SetFileDialogRunner([&](const TOrvFileDialogRequest& ARequest, TOrvFileDialogResult& AResult) {
        requests.push_back(ARequest);
        AResult.Accepted = true;
        AResult.FileNames = {target.string()};
        return true;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        target = Program.Folder() / c.File;
        requests.clear();
        Answer = [&](QWidget& AWindow) {
            const char* button = AWindow.objectName() == QStringLiteral("CharacterStudioExchangePopupForm")
                                     ? c.Button
                                     : "CharacterStudioSourceExportButton";
            auto* pressed = AWindow.findChild<QPushButton*>(QString::fromLatin1(button));
            ASSERT_NE(pressed, nullptr) << button;
            QTest::mouseClick(pressed, Qt::LeftButton);
        };
        ClickStudio("CharacterStudioExchangeButton");
        ASSERT_EQ(requests.size(), 1u);
        const TOrvFileDialogRequest& request = requests[0];
        EXPECT_EQ(request.Mode, c.Mode);
        EXPECT_EQ(request.DefaultFilterId, c.Format);
        ASSERT_FALSE(request.Filters.empty());
        EXPECT_EQ(request.Filters.front().FormatId, c.Format);
        EXPECT_EQ(request.TitleTextId, c.Title);
        EXPECT_EQ(request.ContextId, c.Context);
        EXPECT_EQ(request.DefaultExtension, c.Extension);
        EXPECT_TRUE(std::filesystem::exists(target));
        EXPECT_TRUE(Messages.empty());
    }
}

TEST_F(MainFormCharacterStudioTest, ABlockCopiedOnTheCanvasPastesIntoTheStudio)
{
    ShowPreview();
    // Two pixels of colour 2 in the first cell, copied as a 4 x 2 block.
    Form->Session().SetActiveSlot(2);
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(1, 0));
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(2, 1));
    ASSERT_EQ(Image().GetPixel(1, 0), 2);
    Key(Qt::Key_A);
    QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, At(0, 0));
    QTest::mouseMove(Canvas(), At(3, 1));
    QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, At(3, 1));
    MainKey(Qt::Key_C, Qt::ControlModifier);

    OpenStudio(5, 6);
    ClickStudio("CharacterStudioPasteButton");
    ASSERT_TRUE(Events().FPastePreviewActive);
    ClickPixel(4, 3);
    EXPECT_FALSE(Events().FPastePreviewActive);
    const TCharacterEditDocument& edit = *Studio->EditDocument();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(edit.PixelAt(4 + x, 3 + y), Image().GetPixel(x, y)) << x << "," << y;
    EXPECT_EQ(edit.PixelAt(5, 3), 2);
    EXPECT_TRUE(Messages.empty());
}

// A block another run put on the clipboard with layout columns $FFFFFFFF (read as -1) pastes as
// it is; the layout places nothing.
TEST_F(MainFormCharacterStudioTest, AClipboardBlockWithANegativeLayoutPastesIntoTheStudio)
{
    ShowPreview();
    const test::TBytes stream = test::TBytes()
                                    .Text("ORVCHRB1")
                                    .U16(2)
                                    .U8(static_cast<std::uint8_t>(TAtariGraphicsMode::agmFiveColorChar))
                                    .U8(0)
                                    .U32(2) // width
                                    .U32(2) // height
                                    .U32(0xFFFFFFFFu) // layout columns
                                    .U32(1) // layout rows
                                    .U8(3) // depth
                                    .Bytes({1, 2, 3, 1})
                                    .U8(0); // no coverage
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(CharacterStudioBlockClipboardFormat), QByteArray::fromStdString(stream.Str()));
    QGuiApplication::clipboard()->setMimeData(data);

    OpenStudio(5, 6);
    ClickStudio("CharacterStudioPasteButton");
    ASSERT_TRUE(Events().FPastePreviewActive);
    ClickPixel(4, 3);
    const TCharacterEditDocument& edit = *Studio->EditDocument();
    EXPECT_EQ(edit.PixelAt(4, 3), 1);
    EXPECT_EQ(edit.PixelAt(5, 3), 2);
    EXPECT_EQ(edit.PixelAt(4, 4), 3);
    EXPECT_EQ(edit.PixelAt(5, 4), 1);
    EXPECT_TRUE(Messages.empty());
}

// The set a studio edits deleted, or its screen taken out of the character modes: OK, or moving the
// block to a copy of its set, says so and keeps the studio with its edits, and nothing is written. The deletion's question names the studio.
TEST_F(MainFormCharacterStudioTest, OkAfterTheStudiosSetOrCharacterModeIsGoneSaysSoAndKeepsTheEdits)
{
    const std::string studioLine = "\r\nTen zestaw edytuje otwarte Studio Znakow; jego zmian nie bedzie mozna zastosowac.";
    const std::string deleteQuestion = "Usunac zestaw 1? Linie korzystajace z tego zestawu: 0. Zostana przypisane do zestawu 0.";
    const std::string setDeleted =
        "Nie mozna zastosowac zmian: zestaw znakow 1, ktory edytuje Studio Znakow, zostal usuniety.\r\nZmiany pozostaja "
        "w Studiu.";
    const std::string modeLeft =
        "Nie mozna zastosowac zmian: ekran nie jest juz w trybie znakowym.\r\nZmiany pozostaja w Studiu.";
    const auto deleteSetOne = [this] {
        ClickSet(1);
        SetMenu("CharacterPreviewDeleteSetMenuItem");
    };
    const auto leaveTheCharacterModes = [this] {
        Answer = [](QWidget& APopup) {
            QTest::mouseClick(APopup.findChild<QPushButton*>("GraphicsMode1Button"), Qt::LeftButton);
            QTest::mouseClick(APopup.findChild<QPushButton*>("GraphicsModeApplyButton"), Qt::LeftButton);
        };
        QTest::mouseClick(Form->UiShell().GetButton(TIconButtonId::ibGraphicsMode), Qt::RightButton);
        Answer = {};
        ASSERT_EQ(Form->Session().GraphicsMode(), TAtariGraphicsMode::agmMonoHires);
    };
    struct TCase {
        const char* Name;
        int Sets;
        std::function<void()> Remove;
        std::vector<std::string> Asked;
        std::string Said;
    };
    const TCase cases[] = {
        {"the last set deleted", 2, deleteSetOne, {deleteQuestion + studioLine}, setDeleted},
        // Set 2 takes the number 1 and must not receive the edit.
        {"a set before another deleted", 3, deleteSetOne, {deleteQuestion + studioLine}, setDeleted},
        {"the screen out of the character modes", 2, leaveTheCharacterModes, {}, modeLeft},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Form = std::make_unique<TMainForm>(std::vector<std::string>{"orvik"});
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        ShowPreview();
        while (Form->Session().CharacterDocument().CharacterSetCount() < c.Sets)
            SetMenu("CharacterPreviewNewSetMenuItem");
        ClickSet(1);
        OpenStudio(0, 0);
        ClickPixel(0, 0);
        const TCharacterTile last = Form->Session().CharacterDocument().GetCharacterSet(c.Sets - 1).TileAt(0);
        const int steps = UndoCount();
        Messages.clear();
        c.Remove();
        EXPECT_EQ(Messages, c.Asked);
        const int stepsBeforeOk = UndoCount();
        ASSERT_GT(stepsBeforeOk, steps) << "the removal is a step of its own";

        // Both ways a studio writes: moving the block to a copy of its set, and OK.
        const std::function<void()> writes[] = {
            [this] {
                Answer = [](QWidget& APopup) {
                    QTest::mouseClick(APopup.findChild<QPushButton*>("CharacterStudioSafetyEditCopyButton"),
                                      Qt::LeftButton);
                };
                ClickStudio("CharacterStudioSafetyButton");
                Answer = {};
            },
            [this] { ClickStudio("CharacterStudioOkButton"); },
        };
        for (const std::function<void()>& write : writes) {
            test::TReportedErrors errors;
            Messages.clear();
            write();
            EXPECT_EQ(Messages, std::vector<std::string>{c.Said});
            EXPECT_TRUE(errors.Reports.empty()) << errors.Reports.front().second;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(Studio && Studio->isVisible()) << "the studio stays";
            EXPECT_TRUE(Studio->EditDocument()->HasChanges());
            EXPECT_EQ(UndoCount(), stepsBeforeOk) << "nothing written";
        }
        if (c.Sets == 3) {
            EXPECT_TRUE(Form->Session().CharacterDocument().GetCharacterSet(1).TileAt(0).Equals(last))
                << "the set that took the number is as it was";
        }
        delete Studio.data();
    }
}

// Only a studio that edits the deleted set is named: not one on another set, nor one on the same set
// number of another screen; those still apply their edits.
TEST_F(MainFormCharacterStudioTest, DeletingASetNamesOnlyTheStudiosOfThatSet)
{
    const std::string question = "Usunac zestaw 1? Linie korzystajace z tego zestawu: 0. Zostana przypisane do zestawu 0.";
    ShowPreview();
    SetMenu("CharacterPreviewNewSetMenuItem");
    TActiveScreenContext& context = Form->Session().ActiveScreenContext();
    const std::uint32_t first = context.ActiveScreenId();
    const std::uint32_t copy = OpenACopyOfTheScreen();
    ClickSet(1);
    OpenStudio(0, 0);
    QPointer<TCharacterStudioForm> otherScreen = Studio;
    ClickPixel(0, 0);
    Form->ScreenFeature()->OpenScreen(first);
    ClickSet(0);
    OpenStudio(3, 3);
    ClickPixel(0, 0);

    Messages.clear();
    ClickSet(1);
    SetMenu("CharacterPreviewDeleteSetMenuItem");
    EXPECT_EQ(Messages, std::vector<std::string>{question});
    ASSERT_EQ(Form->Session().CharacterDocument().CharacterSetCount(), 1);

    Messages.clear();
    ClickStudio("CharacterStudioApplyButton");
    EXPECT_FALSE(Studio->EditDocument()->HasChanges());
    EXPECT_EQ(Source(3).Data[0], 0x40);
    Studio = otherScreen;
    ClickStudio("CharacterStudioApplyButton");
    EXPECT_FALSE(Studio->EditDocument()->HasChanges());
    EXPECT_EQ(context.ActiveScreenId(), copy);
    EXPECT_EQ(Form->Session().CharacterDocument().GetCharacterSet(1).TileAt(0).Data[0], 0x40);
    EXPECT_TRUE(Messages.empty()) << Messages.front();
    delete otherScreen.data();
}

// A set deleted before the studio's: the sets after it move down one and the studio follows its
// own, its local history included, so OK writes there, and not into the set that took its number.
TEST_F(MainFormCharacterStudioTest, AStudioFollowsItsSetWhenAnEarlierSetIsDeleted)
{
    struct TCase {
        const char* Name;
        // Each set's character 0 holds its number in its second row; otherwise the sets are equal.
        bool MarkedSets;
        // Two pixels drawn, the second undone in the studio after the deletion.
        bool LocalUndo;
    };
    const TCase cases[] = {
        {"equal sets", false, false},
        {"marked sets", true, false},
        {"a local undo after the deletion", false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        RestartWithSets(4);
        TCharacterDocument& document = Form->Session().CharacterDocument();
        if (c.MarkedSets)
            for (int set = 0; set < 4; ++set) document.GetCharacterSet(set).SetByte(1, static_cast<std::uint8_t>(set));
        ClickSet(2);
        OpenStudio(0, 0);
        ClickPixel(0, 0);
        if (c.LocalUndo) ClickPixel(1, 0);
        Messages.clear();
        ClickSet(1);
        SetMenu("CharacterPreviewDeleteSetMenuItem");
        ASSERT_EQ(document.CharacterSetCount(), 3);
        if (c.LocalUndo) ClickStudio("CharacterStudioUndoButton");
        EXPECT_TRUE(Events().FStatusBar->text().contains(QStringLiteral("| #1 "))) << "the status names the new number";

        ClickStudio("CharacterStudioOkButton");
        EXPECT_EQ(Messages, std::vector<std::string>{
                                "Usunac zestaw 1? Linie korzystajace z tego zestawu: 0. Zostana przypisane do zestawu 0."});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(Studio) << "OK wrote and closed the studio";
        const TCharacterTile opened = document.GetCharacterSet(1).TileAt(0);
        EXPECT_EQ(opened.Data[0], 0x40) << "the studio's set, now set 1, holds the edit";
        EXPECT_EQ(opened.Data[1], c.MarkedSets ? 2 : 0);
        const TCharacterTile next = document.GetCharacterSet(2).TileAt(0);
        EXPECT_EQ(next.Data[0], 0x00) << "the set after it is as it was";
        EXPECT_EQ(next.Data[1], c.MarkedSets ? 3 : 0);
        delete Studio.data();
    }
}

// After a deletion the studios follow, the sets can be numbered otherwise again: an undo puts the
// old numbering back, a redo the new one. A studio writes only into its own set, and with four equal
// sets no conflict would tell a wrong one.
TEST_F(MainFormCharacterStudioTest, AStudioWritesOnlyIntoItsSetWhenTheDeletionIsUndoneOrRedone)
{
    const std::string renumbered =
        "Nie mozna zastosowac zmian: zestawy znakow zostaly przenumerowane (na przyklad cofnieto usuniecie "
        "zestawu), wiec Studio Znakow nie wie, ktory zestaw edytuje.\r\nZmiany pozostaja w Studiu.";
    const auto undo = [this] { MainKey(Qt::Key_Z, Qt::ControlModifier); };
    const auto redo = [this] { MainKey(Qt::Key_Y, Qt::ControlModifier); };
    const auto stroke = [this] {
        WaitForGuard();
        QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(1, 0));
        ASSERT_EQ(Image().GetPixel(1, 0), Form->Session().ActiveSlot());
    };
    struct TCase {
        const char* Name;
        // The studio's set when set 1 is deleted.
        int StudioSet;
        std::vector<std::function<void()>> Then;
        // The set OK writes into; -1: none, the studio stays with its edit.
        int Written;
        std::vector<std::string> Said;
    };
    const TCase cases[] = {
        {"its own set, the deletion undone", 1, {undo}, 1, {}},
        {"a later set, the deletion undone", 2, {undo}, -1, {renumbered}},
        {"a later set, the deletion undone and redone", 2, {undo, redo}, 1, {}},
        {"a later set, then a stroke on the canvas", 2, {stroke}, 1, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        RestartWithSets(4);
        const TCharacterDocument& document = Form->Session().CharacterDocument();
        ClickSet(c.StudioSet);
        OpenStudio(0, 0);
        ClickPixel(0, 0);
        ClickSet(1);
        SetMenu("CharacterPreviewDeleteSetMenuItem");
        ASSERT_EQ(document.CharacterSetCount(), 3);
        for (const std::function<void()>& step : c.Then) step();
        const int steps = UndoCount();

        Messages.clear();
        ClickStudio("CharacterStudioOkButton");
        EXPECT_EQ(Messages, c.Said);
        // Set 0 holds the picture, the stroke's too.
        for (int set = 1; set < document.CharacterSetCount(); ++set)
            EXPECT_EQ(document.GetCharacterSet(set).TileAt(0).Data[0], set == c.Written ? 0x40 : 0x00) << set;
        EXPECT_EQ(UndoCount(), steps + (c.Written >= 0 ? 1 : 0));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(static_cast<bool>(Studio), c.Written < 0) << "a refused studio stays with its edit";
        delete Studio.data();
    }
}

// A paste reads the clipboard at the key: a block or picture there becomes the studio's block; with
// none it can use (text, nothing) the block last copied, cut or read is pasted again.
TEST_F(MainFormCharacterStudioTest, APasteWithoutAUsableClipboardPastesTheLastBlock)
{
    ShowPreview();
    OpenStudio(0, 1);
    ClickPixel(0, 0);
    ClickStudio("CharacterStudioCopyButton");
    const std::array<TColor, 4> colors = Events().ModeColors();
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.fill(QColor(ColorRed(colors[3]), ColorGreen(colors[3]), ColorBlue(colors[3])));
    struct TCase {
        const char* Name;
        std::function<void()> Fill;
        // What the block's first pixel pastes as.
        int Pasted;
    };
    const TCase cases[] = {
        {"text after a copy", [] { QGuiApplication::clipboard()->setText(QStringLiteral("just words")); }, 1},
        {"nothing after a copy", [] { QGuiApplication::clipboard()->clear(); }, 1},
        {"a picture", [&picture] { QGuiApplication::clipboard()->setImage(picture); }, 3},
        {"text after a picture", [] { QGuiApplication::clipboard()->setText(QStringLiteral("just words")); }, 3},
    };
    int column = 4;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Fill();
        Messages.clear();
        ClickStudio("CharacterStudioPasteButton");
        ASSERT_TRUE(Events().FPastePreviewActive);
        ClickPixel(column, 4);
        EXPECT_EQ(Studio->EditDocument()->PixelAt(column, 4), c.Pasted);
        EXPECT_TRUE(Messages.empty()) << Messages.front();
        ++column;
    }
}

// Another program's picture too large for a block says so, however large: one Qt would decode too,
// and one above Qt's limit for decoding. The studio's own block stays as it was.
TEST_F(MainFormCharacterStudioTest, APictureTooLargeForTheStudioSaysSo)
{
    ShowPreview();
    OpenStudio(0, 1);
    ClickPixel(0, 0);
    ClickStudio("CharacterStudioCopyButton");
    const TCharacterPixelBlock* copied = CharacterStudioClipboardBlock().get();
    ASSERT_NE(copied, nullptr);
    for (const int side : {2000, 8000}) {
        SCOPED_TRACE(side);
        QGuiApplication::clipboard()->setMimeData(
            new test::TForeignPictureData(test::EncodedRgbPng(side, side, [](int, int) { return qRgb(255, 255, 255); })));
        Messages.clear();
        ClickStudio("CharacterStudioPasteButton");
        EXPECT_EQ(Messages, std::vector<std::string>{"Bitmapa w schowku jest zbyt duza."});
        EXPECT_FALSE(Events().FPastePreviewActive);
        EXPECT_EQ(CharacterStudioClipboardBlock().get(), copied);
    }
}

} // namespace
} // namespace orvik::main_form_character_studio_tests
