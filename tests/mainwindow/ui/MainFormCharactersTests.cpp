#include "MainFormFixture.h"

#include "characters/CharacterPreviewCoordinator.h"
#include "characters/ui/CharacterPreviewEvents.h"
#include "characters/ui/CharacterPreviewWindow.h"
#include "canvas/MainCanvasController.h"
#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "platform/qt/QtColor.h"
#include "shell/AppFont.h"
#include "workspaces/TileMapFeatureCoordinator.h"
#include "workspaces/ui/TilePreviewWindow.h"
#include "model/TileGraphics.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "support/ModalAnswer.h"
#include "support/PaintedTexts.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/StampWorkspaceController.h"
#include "model/CharacterGraphics.h"
#include "model/ScreenWorldModel.h"
#include "model/WorkspaceCommandController.h"

#include <QCheckBox>
#include <QLabel>
#include <QTreeWidget>
#include <QDialog>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace orvik::main_form_characters_tests {
namespace {

// The application font set to a name of the test's own, whatever fonts the machine has; the name
// before it comes back afterwards.
class TTestAppFont {
public:
    explicit TTestAppFont(const std::string& AName)
    {
        SetAppFontPort({[AName] { return std::vector<std::string>{AName}; }, {}, {}, {}});
        SetAppFontName(AName);
    }
    ~TTestAppFont()
    {
        const std::string name = FName;
        SetAppFontPort({[name] { return std::vector<std::string>{name}; }, {}, {}, {}});
        SetAppFontName(name);
        SetAppFontPort({});
    }
    TTestAppFont(const TTestAppFont&) = delete;
    TTestAppFont& operator=(const TTestAppFont&) = delete;

private:
    std::string FName = AppFontName();
};

class MainFormCharactersTest : public test::TMainFormFixture {
protected:
    // The picture turned to a character mode and F8 pressed; the preview it shows, if any.
    TCharacterPreviewWindow* ShowPreviewInACharacterMode()
    {
        Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
        Form->UpdateModeSpecificControls();
        Key(Qt::Key_F8);
        return Form->CharacterPreviewWindow();
    }
};

// F8 shows and hides the preview in a character mode; in a bitmap mode it only explains why not.
TEST_F(MainFormCharactersTest, F8TogglesThePreviewOnlyInACharacterMode)
{
    std::vector<std::string> boxes;
    TModalAnswer answer([&](QWidget& AWindow) {
        if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
            boxes.push_back(box->text().toStdString());
            box->accept();
        }
    });
    // In a bitmap mode the preview button is disabled, so F8 does nothing; the command itself,
    // reached some other way, explains why it opens nothing.
    Key(Qt::Key_F8);
    EXPECT_TRUE(boxes.empty());
    Form->CharacterPreviewCoordinator().Toggle();
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Podglad charsetow jest dostepny po utworzeniu lub przelaczeniu obrazka na tryb znakowy."});
    EXPECT_EQ(Form->CharacterPreviewWindow(), nullptr);

    boxes.clear();
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    Form->UpdateModeSpecificControls();
    Key(Qt::Key_F8);
    EXPECT_TRUE(boxes.empty());
    TCharacterPreviewWindow* preview = Form->CharacterPreviewWindow();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->Visible());
    EXPECT_GT(Form->Session().CharacterDocument().CharacterSetCount(), 0) << "the sets were built from the picture";
    EXPECT_TRUE(Form->WindowCoordinator().IsVisible(TWorkWindowId::wwCharacterPreview));

    Canvas()->activateWindow();
    Canvas()->setFocus();
    Key(Qt::Key_F8);
    EXPECT_FALSE(preview->Visible());
    EXPECT_TRUE(boxes.empty());
}

// Cells stamped on the canvas stay pending while the stamp tool is in use; leaving the tool turns
// them into the screen's characters once, and the preview shows them.
TEST_F(MainFormCharactersTest, LeavingTheCellStampFinishesTheStampedCells)
{
    ASSERT_NE(ShowPreviewInACharacterMode(), nullptr);
    // A blank picture is character 0 everywhere; stamping character 5 changes a cell.
    Form->Session().CharacterDocument().GetCharacterSet(0).SetUsedCount(8);
    for (int row = 0; row < 8; ++row) Form->Session().CharacterDocument().GetCharacterSet(0).SetByte(5 * 8 + row, 0x55);
    Form->SelectCharacter(0, 5, false, true);
    Form->TileMapFeature().SelectStampSource(TStampSourceKind::sskCharacter, false);
    Form->SelectTool(static_cast<int>(TDrawTool::dtCharacterCell));
    ASSERT_EQ(Form->QueryDrawTool(), TDrawTool::dtCharacterCell);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->WorkspaceMouseGuardArmed(); }, 2000));

    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(13, 21));
    EXPECT_NE(Image().GetPixel(13, 21), 0) << "the stamp wrote the cell";
    ASSERT_TRUE(Form->State().CharacterCellDrawingDirty);
    Form->SelectTool(static_cast<int>(TDrawTool::dtPoint));
    EXPECT_FALSE(Form->State().CharacterCellDrawingDirty);
}

// "Na wierzchu" in the icon's options popup reaches the open window at once, both ways.
TEST_F(MainFormCharactersTest, TheOptionsPopupKeepsThePreviewOnTop)
{
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    Form->UpdateModeSpecificControls();
    Form->CharacterPreviewCoordinator().Toggle();
    TCharacterPreviewWindow* preview = Form->CharacterPreviewWindow();
    ASSERT_NE(preview, nullptr);
    ASSERT_FALSE(preview->AlwaysOnTop());

    TSpeedButton* button = Form->UiShell().GetButton(TIconButtonId::ibCharacterPreview);
    ASSERT_NE(button, nullptr);
    for (const bool onTop : {true, false}) {
        int popups = 0;
        TModalAnswer answer([&](QWidget& APopup) {
            ++popups;
            APopup.findChild<QCheckBox*>("CharacterPreviewOnTopCheck")->setChecked(onTop);
            QTest::mouseClick(APopup.findChild<QPushButton*>("CharacterPreviewOkButton"), Qt::LeftButton);
        });
        QTest::mouseClick(button, Qt::RightButton);
        EXPECT_EQ(popups, 1);
        EXPECT_EQ(Form->State().CharacterPreviewAlwaysOnTop, onTop);
        EXPECT_EQ(preview->AlwaysOnTop(), onTop);
        EXPECT_EQ(preview->Form()->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        EXPECT_TRUE(preview->Visible()) << "the window stays open";
    }
}

// A stamp range with gaps frames only its characters' cells, not the rectangle around them.
TEST_F(MainFormCharactersTest, TheStampCursorFramesTheCharactersOfThePreviewsRange)
{
    TCharacterPreviewWindow* preview = ShowPreviewInACharacterMode();
    ASSERT_NE(preview, nullptr);
    QWidget* grid = preview->ContentControl()->findChild<QWidget*>("CharacterPreviewPaintBox");
    ASSERT_NE(grid, nullptr);
    const auto click = [preview, grid](int ACharacter, Qt::KeyboardModifiers AModifiers) {
        const TRect r = preview->Events()->Geometry().ImageRect(ACharacter);
        QTest::mouseClick(grid, Qt::LeftButton, AModifiers, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    };
    Form->TileMapFeature().SelectStampSource(TStampSourceKind::sskCharacter, false);
    Form->SelectTool(static_cast<int>(TDrawTool::dtCharacterCell));
    ASSERT_EQ(Form->QueryDrawTool(), TDrawTool::dtCharacterCell);

    // Cells are 4 x 8 pixels and the preview has 16 columns: characters 5 and 22 lie diagonally.
    // With 22 under the cursor in cell (2, 1), 5 falls on cell (1, 0): its right edge is the
    // line x = 8 across row 0, where the rectangle around both has no line.
    const QColor cursor = ToQColor(Form->State().KeyboardCursorColor);
    const auto lineRightOfCellOneZero = [&] {
        Form->MainCanvas().SetKeyboardCursor({9, 9});
        const int pw = Form->ViewportCoordinator().PixelScreenWidth();
        const int x = At(8, 0).x() - pw / 2;
        const int top = At(8, 1).y(), bottom = At(8, 6).y();
        const QImage image = Canvas()->grab().toImage();
        int count = 0;
        for (int y = top; y <= bottom; ++y)
            for (int dx = -2; dx <= 2; ++dx) count += image.pixelColor(x + dx, y) == cursor ? 1 : 0;
        return count > 0;
    };
    click(5, Qt::NoModifier);
    EXPECT_FALSE(lineRightOfCellOneZero()) << "one character frames its own cell";
    click(22, Qt::ControlModifier);
    ASSERT_EQ(preview->SelectedCharacterIndices(), (TCharacterIndexArray{5, 22}));
    ASSERT_EQ(preview->SelectedCharacterIndex(), 22);
    EXPECT_TRUE(lineRightOfCellOneZero());
}

// The set commands of the preview's options popup move the preview to another set: the stamp, the
// status line and the popup's protection button follow it at once, without a click in the preview.
TEST_F(MainFormCharactersTest, TheStampAndTheStatusLineFollowTheSetCommands)
{
    SetAppMessageBoxHandler([](const TAppMessageBox&) { return mrYes; });
    const std::filesystem::path sets = Program.Folder() / "two.fnt";
    {
        std::ofstream file(sets, std::ios::binary);
        file << std::string(2 * 1024, '\x11');
    }
    Form->SetFileDialogRunner([&](const TOrvFileDialogRequest&, TOrvFileDialogResult& AResult) {
        AResult.Accepted = true;
        AResult.FileNames = {sets.string()};
        return true;
    });
    ASSERT_NE(ShowPreviewInACharacterMode(), nullptr);
    ASSERT_EQ(Form->Session().CharacterDocument().CharacterSetCount(), 1);
    ASSERT_EQ(Form->StampWorkspace().SelectedCharacterSetIndex(), 0);

    TSpeedButton* button = Form->UiShell().GetButton(TIconButtonId::ibCharacterPreview);
    ASSERT_NE(button, nullptr);
    // Runs one of the popup's set buttons; answers the protection button's caption.
    const auto runFromPopup = [&](const char* AButton) {
        QString protection;
        TModalAnswer answer([&](QWidget& APopup) {
            if (protection.isEmpty()) {
                protection = APopup.findChild<QPushButton*>("CharacterPreviewAction8")->text();
                if (AButton == nullptr) QTest::mouseClick(APopup.findChild<QPushButton*>("CharacterPreviewOkButton"), Qt::LeftButton);
                else QTest::mouseClick(APopup.findChild<QPushButton*>(AButton), Qt::LeftButton);
            }
        });
        QTest::mouseClick(button, Qt::RightButton);
        return protection.toStdString();
    };
    struct TCase {
        const char* Button;
        int Sets;
        int Set;
        bool Protected;
    };
    // New set, delete, append the file's two sets, replace all with them.
    for (const TCase& c : {TCase{"CharacterPreviewAction1", 2, 1, true}, TCase{"CharacterPreviewAction7", 1, 0, false},
                           TCase{"CharacterPreviewAction2", 3, 1, true}, TCase{"CharacterPreviewAction3", 2, 0, true}}) {
        SCOPED_TRACE(c.Button);
        runFromPopup(c.Button);
        ASSERT_EQ(Form->Session().CharacterDocument().CharacterSetCount(), c.Sets);
        ASSERT_EQ(Form->CharacterPreviewWindow()->SelectedCharacterSetIndex(), c.Set);
        EXPECT_EQ(Form->StampWorkspace().SelectedCharacterSetIndex(), c.Set);
        EXPECT_NE(Form->StatusText().find("set:" + std::to_string(c.Set) + " "), std::string::npos) << Form->StatusText();
        EXPECT_EQ(runFromPopup(nullptr), c.Protected ? "Wylacz ochrone wybranego" : "Chron wybrany zestaw");
    }
}

// A set and a character chosen in the preview, by a click on the grid or a key in the list, show in
// the main status line at once as the character drawn with.
TEST_F(MainFormCharactersTest, TheMainStatusFollowsAChoiceInThePreview)
{
    TCharacterPreviewWindow* preview = ShowPreviewInACharacterMode();
    ASSERT_NE(preview, nullptr);
    for (int i = 0; i < 4; ++i) Form->CharacterPreviewCoordinator().ExecuteAction(TCharacterPreviewAction::cpaNewSet);
    ASSERT_EQ(Form->Session().CharacterDocument().CharacterSetCount(), 5);
    auto* list = preview->Form()->findChild<QTreeWidget*>("CharacterPreviewListView");
    auto* grid = preview->Form()->findChild<QWidget*>("CharacterPreviewPaintBox");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(grid, nullptr);
    const auto key = [list](Qt::Key AKey) { return [list, AKey] { QTest::keyClick(list, AKey); }; };
    const auto click = [preview, grid](int ACharacter) {
        return [preview, grid, ACharacter] {
            const TRect r = preview->Events()->Geometry().ImageRect(ACharacter);
            QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        };
    };
    struct TStep {
        const char* Name;
        std::function<void()> Choose;
        const char* Drawing;
    };
    const TStep steps[] = {
        {"Home", key(Qt::Key_Home), "Znak rysowania: set:0 chr:0"},
        {"a click on character 5", click(5), "Znak rysowania: set:0 chr:5"},
        {"End", key(Qt::Key_End), "Znak rysowania: set:4 chr:0"},
        {"Up", key(Qt::Key_Up), "Znak rysowania: set:3 chr:0"},
        {"a click on character 17", click(17), "Znak rysowania: set:3 chr:17"},
        {"a click on the row of set 1",
         [list] {
             QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                               list->visualItemRect(list->topLevelItem(1)).center());
         },
         "Znak rysowania: set:1 chr:0"},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Choose();
        EXPECT_NE(Form->StatusText().find(step.Drawing), std::string::npos) << Form->StatusText();
    }
}

// The undo of a load of many sets, taken with the newest set chosen, leaves the preview's list with
// the one set that came back, chosen, and its status line telling so; the redo brings every row
// back as the load made it.
TEST_F(MainFormCharactersTest, ThePreviewListFollowsTheUndoAndRedoOfALargeLoad)
{
    constexpr int Loaded = 3000;
    SetAppMessageBoxHandler([](const TAppMessageBox&) { return mrYes; });
    const std::filesystem::path sets = Program.Folder() / "many.fnt";
    {
        std::ofstream file(sets, std::ios::binary);
        for (int i = 0; i < Loaded; ++i) file << std::string(1024, static_cast<char>(i));
    }
    Form->SetFileDialogRunner([&](const TOrvFileDialogRequest&, TOrvFileDialogResult& AResult) {
        AResult.Accepted = true;
        AResult.FileNames = {sets.string()};
        return true;
    });
    TCharacterPreviewWindow* preview = ShowPreviewInACharacterMode();
    ASSERT_NE(preview, nullptr);
    Form->CharacterPreviewCoordinator().ExecuteAction(TCharacterPreviewAction::cpaAppendSets);
    ASSERT_EQ(Form->Session().CharacterDocument().CharacterSetCount(), Loaded + 1);
    Form->SelectCharacter(Loaded, 5, false, true);
    ASSERT_EQ(preview->SelectedCharacterSetIndex(), Loaded);
    auto* list = preview->Form()->findChild<QTreeWidget*>("CharacterPreviewListView");
    auto* status = preview->Form()->findChild<QLabel*>("CharacterPreviewStatusBar");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(status, nullptr);

    ASSERT_TRUE(Form->ExecuteWorkspaceCommand(TWorkspaceEditCommand::wecUndo));
    ASSERT_EQ(Form->Session().CharacterDocument().CharacterSetCount(), 1);
    EXPECT_EQ(list->topLevelItemCount(), 1);
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 0);
    EXPECT_TRUE(list->currentItem()->isSelected());
    EXPECT_EQ(preview->SelectedCharacterSetIndex(), 0);
    EXPECT_EQ(status->text().toStdString(), "Ekran: 40x24 znakow | Zestawy: 1 | Aktywny: set 0, znak 5 | Zaznaczone: 1");

    ASSERT_TRUE(Form->ExecuteWorkspaceCommand(TWorkspaceEditCommand::wecRedo));
    ASSERT_EQ(list->topLevelItemCount(), Loaded + 1);
    const QTreeWidgetItem* last = list->topLevelItem(Loaded);
    EXPECT_EQ(QStringList({last->text(0), last->text(1), last->text(2), last->text(3)}),
              QStringList({"*", "#3000", "", "many.fnt"}));
    EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 0);
    EXPECT_EQ(status->text().toStdString(),
              "Ekran: 40x24 znakow | Zestawy: 3001 | Aktywny: set 0, znak 5 | Zaznaczone: 1");
}

// The status line reads the document after an undo or a redo of sets added: the drawing
// character's set is one the document has, the one the stamp would draw with, whether or not
// the preview that chose it is still shown.
TEST_F(MainFormCharactersTest, TheStatusLineFollowsTheSetsThroughUndoAndRedo)
{
    SetAppMessageBoxHandler([](const TAppMessageBox&) { return mrYes; });
    const std::filesystem::path sets = Program.Folder() / "three.fnt";
    {
        std::ofstream file(sets, std::ios::binary);
        file << std::string(3 * 1024, '\x11');
    }
    const auto chooseSets = [&](const TOrvFileDialogRequest&, TOrvFileDialogResult& AResult) {
        AResult.Accepted = true;
        AResult.FileNames = {sets.string()};
        return true;
    };
    Form->SetFileDialogRunner(chooseSets);
    const auto statusSet = [this] {
        const std::string& status = Form->StatusText();
        const std::size_t at = status.find("Znak rysowania: set:");
        return at == std::string::npos ? -1 : std::atoi(status.c_str() + at + 20);
    };
    for (const bool previewShown : {true, false}) {
        SCOPED_TRACE(previewShown ? "preview shown" : "preview hidden");
        ASSERT_NE(ShowPreviewInACharacterMode(), nullptr);
        TCharacterDocument& document = Form->Session().CharacterDocument();
        ASSERT_EQ(document.CharacterSetCount(), 1);
        // Three sets appended, then one new after them: the last is chosen.
        Form->CharacterPreviewCoordinator().ExecuteAction(TCharacterPreviewAction::cpaAppendSets);
        Form->CharacterPreviewCoordinator().ExecuteAction(TCharacterPreviewAction::cpaNewSet);
        ASSERT_EQ(document.CharacterSetCount(), 5);
        ASSERT_EQ(statusSet(), 4) << Form->StatusText();
        if (!previewShown) Key(Qt::Key_F8);
        ASSERT_EQ(Form->CharacterPreviewWindow() != nullptr && Form->CharacterPreviewWindow()->Visible(), previewShown);

        struct TStep {
            const char* Name;
            Qt::Key Key;
            int Sets;
            // Without the preview, the set chosen last as far as the document has it.
            int Set;
        };
        for (const TStep& step : {TStep{"undo", Qt::Key_Z, 4, 3}, TStep{"undo", Qt::Key_Z, 1, 0},
                                  TStep{"redo", Qt::Key_Y, 4, 3}, TStep{"redo", Qt::Key_Y, 5, 4}}) {
            SCOPED_TRACE(step.Name);
            Key(step.Key, Qt::ControlModifier);
            ASSERT_EQ(document.CharacterSetCount(), step.Sets);
            const int shown = statusSet();
            EXPECT_GE(shown, 0) << Form->StatusText();
            EXPECT_LT(shown, step.Sets) << Form->StatusText();
            EXPECT_EQ(shown, previewShown ? Form->CharacterPreviewWindow()->SelectedCharacterSetIndex() : step.Set)
                << Form->StatusText();
            EXPECT_NE(Form->StatusText().find("Znaki: " + std::to_string(step.Sets) + " zest."), std::string::npos)
                << Form->StatusText();
        }
        // The next round in a window of its own.
        Form.reset();
        Form = std::make_unique<TMainForm>(std::vector<std::string>{"orvik"});
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        Canvas()->setFocus();
        Form->SetFileDialogRunner(chooseSets);
    }
}

// Characters chosen in the shown preview are a selection a tile can be made of, as the picture's
// selection is: the tile preview's button takes them into a new tile, in their places.
TEST_F(MainFormCharactersTest, ATileIsMadeOfTheCharactersChosenInThePreview)
{
    TCharacterPreviewWindow* preview = ShowPreviewInACharacterMode();
    ASSERT_NE(preview, nullptr);
    Form->TileMapFeature().ToggleTileEditor();
    TTilePreviewWindow* tiles = Form->TilePreviewWindow();
    ASSERT_NE(tiles, nullptr);
    ASSERT_TRUE(tiles->Visible());
    ASSERT_FALSE(Form->MainCanvas().GetHasSelection());

    QWidget* grid = preview->ContentControl()->findChild<QWidget*>("CharacterPreviewPaintBox");
    ASSERT_NE(grid, nullptr);
    const auto click = [preview, grid](int ACharacter, Qt::KeyboardModifiers AModifiers) {
        const TRect r = preview->Events()->Geometry().ImageRect(ACharacter);
        QTest::mouseClick(grid, Qt::LeftButton, AModifiers, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    };
    click(5, Qt::NoModifier);
    click(6, Qt::ControlModifier);
    click(7, Qt::ControlModifier);
    ASSERT_EQ(preview->SelectedCharacterIndices(), (TCharacterIndexArray{5, 6, 7}));
    EXPECT_TRUE(tiles->CreateFromSelectionEnabled());

    const TTileSet& set = Form->Session().TileProject().GetTileSet(0);
    const int before = set.Count();
    TModalAnswer answer([](QWidget& AWindow) {
        if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) dialog->accept();
    });
    QTest::mouseClick(tiles->ActionButton(1), Qt::LeftButton);
    ASSERT_EQ(set.Count(), before + 1);
    const TMapTileDefinition& tile = set.GetTile(before);
    ASSERT_EQ(tile.WidthChars(), 3);
    ASSERT_EQ(tile.HeightChars(), 1);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(tile.GetCell(x, 0).CharacterIndex, 5 + x);
}

// The open preview lists the document's character sets after the document changed as a whole: a
// new picture, and the undo of a set added.
TEST_F(MainFormCharactersTest, ThePreviewFollowsTheDocumentAfterNewAndUndo)
{
    SetAppMessageBoxHandler([](const TAppMessageBox&) { return mrYes; });
    TModalAnswer answer([](QWidget& AWindow) {
        if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) dialog->accept();
    });
    TCharacterPreviewWindow* preview = ShowPreviewInACharacterMode();
    ASSERT_NE(preview, nullptr);
    auto* sets = preview->ContentControl()->window()->findChild<QTreeWidget*>();
    ASSERT_NE(sets, nullptr);
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"new", [this] { Key(Qt::Key_F2); }},
        {"undo", [this] { Key(Qt::Key_Z, Qt::ControlModifier); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        Form->CharacterPreviewCoordinator().ExecuteAction(TCharacterPreviewAction::cpaNewSet);
        const int before = Form->Session().CharacterDocument().CharacterSetCount();
        ASSERT_EQ(sets->topLevelItemCount(), before);

        change();
        ASSERT_LT(Form->Session().CharacterDocument().CharacterSetCount(), before);
        ASSERT_TRUE(preview->Visible());
        EXPECT_EQ(sets->topLevelItemCount(), Form->Session().CharacterDocument().CharacterSetCount());
    }
}

// A screen opened from the list while the preview is shown: the preview lists the opened screen's
// sets, not the ones of the screen left.
TEST_F(MainFormCharactersTest, ThePreviewListsTheSetsOfTheScreenOpened)
{
    TCharacterPreviewWindow* preview = ShowPreviewInACharacterMode();
    ASSERT_NE(preview, nullptr);
    auto* sets = preview->ContentControl()->window()->findChild<QTreeWidget*>();
    ASSERT_NE(sets, nullptr);
    ASSERT_EQ(sets->topLevelItemCount(), 1);
    Form->CaptureActiveScreen();
    TScreenWorldProject& project = Form->Session().ActiveScreenContext().Project();
    TScreenDocument& other = project.AddScreen("Ekran 2", Image().Width(), Image().Height());
    other.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    other.CharacterDocument().Assign(&Form->Session().CharacterDocument());
    other.CharacterDocument().AddCharacterSet();
    ASSERT_EQ(other.CharacterDocument().CharacterSetCount(), 2);

    Form->ScreenFeature()->OpenScreen(other.Id());
    ASSERT_EQ(Form->Session().ActiveScreenContext().ActiveScreenId(), other.Id());
    ASSERT_TRUE(preview->Visible());
    EXPECT_EQ(sets->topLevelItemCount(), 2);
}

// The numbers of the preview's grid are written in the application font the person chose.
TEST_F(MainFormCharactersTest, ThePreviewGridNumbersTheCharactersInTheApplicationFont)
{
    const TTestAppFont font("Orvik Grid Face");
    TCharacterPreviewWindow* preview = ShowPreviewInACharacterMode();
    ASSERT_NE(preview, nullptr);
    QWidget* grid = preview->ContentControl()->findChild<QWidget*>("CharacterPreviewPaintBox");
    ASSERT_NE(grid, nullptr);
    test::TPaintedTexts recorder(grid->size());
    grid->render(&recorder);
    const auto& texts = recorder.Drawn();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().Text, "0");
    std::set<std::string> families;
    for (const auto& text : texts) families.insert(text.Family);
    EXPECT_EQ(families, std::set<std::string>{"Orvik Grid Face"});
}

} // namespace
} // namespace orvik::main_form_characters_tests
