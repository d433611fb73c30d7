// The tile and map editors in the real main window: reached by the icon buttons, refused in a
// bitmap mode, the first map editor entry, and a tile set saved through the program's file dialog.
#include "MainFormFixture.h"
#include "canvas/MainCanvasController.h"
#include "canvas/ui/ThumbnailWindow.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainCommandCoordinator.h"
#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/files/ProjectFileLimits.h"
#include "model/files/TileSetFile.h"
#include "platform/AppText.h"
#include "platform/Format.h"
#include "platform/TestFolder.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "support/ModalAnswer.h"
#include "workspaces/StampWorkspaceController.h"
#include "workspaces/TileMapCellCommands.h"
#include "workspaces/TileMapFeatureCoordinator.h"
#include "workspaces/ui/MapListWindow.h"
#include "workspaces/ui/TilePreviewWindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvik::main_form_tiles_tests {
namespace {

// Drives the editors of a real main form. Answer builds the handler that deals with modal windows
// while a test's commands run, and writes what it met into Boxes and Popups. A test keeps the
// returned object in a local for as long as windows are to be answered, and ends its scope before
// it installs a handler that answers the same windows differently. The handler holds this, so it
// has to go before the fixture does.
class MainFormTilesTest : public test::TMainFormFixture {
protected:
    // Message boxes are kept and answered with the role; the tile-set list opens its first set
    // by a double click when AOpenFirstSet, else it is closed with Esc.
    std::unique_ptr<TModalAnswer> Answer(bool AOpenFirstSet = false, QMessageBox::ButtonRole ARole = QMessageBox::YesRole)
    {
        // The two arguments are captured by value because the handler runs long after Answer has
        // returned.
        return std::make_unique<TModalAnswer>([this, AOpenFirstSet, ARole](QWidget& AWindow) {
            if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                Boxes.push_back(box->text().toStdString());
                // Takes the first button with the asked role or with AcceptRole. A box that has
                // just an OK button is therefore answered too, whether the test asked for Yes or
                // for No.
                for (QAbstractButton* button : box->buttons())
                    if (box->buttonRole(button) == ARole || box->buttonRole(button) == QMessageBox::AcceptRole)
                        return button->click();
                return;
            }
            if (AWindow.objectName() == QLatin1String("TileSetListPopup")) {
                Popups.push_back("list");
                auto* list = AWindow.findChild<QTreeWidget*>(QStringLiteral("TileSetListView"));
                // An ASSERT in here returns from the handler alone: the failure is recorded, but
                // the test body goes on.
                ASSERT_NE(list, nullptr);
                // An empty list is closed even when the test asked for its first set, so there is
                // no row 0 to reach for below. A test that wants the set opened notices by the
                // editor state.
                if (!AOpenFirstSet || list->topLevelItemCount() == 0) {
                    // A press outside closes the popup.
                    QTest::mouseClick(Form->UiControls().BottomPanel, Qt::LeftButton);
                    return;
                }
                // visualItemRect counts in viewport coordinates, so the mouse events have to go to
                // the viewport. Sent to the tree widget itself, the point would be off by its
                // frame and header.
                QWidget* rows = list->viewport();
                const QPoint row = list->visualItemRect(list->topLevelItem(0)).center();
                QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, row);
                QTest::mouseDClick(rows, Qt::LeftButton, Qt::NoModifier, row);
            }
        });
    }

    // Presses the button as the mouse would, so a disabled button does nothing here. A missing
    // button ends this helper with a failure, not the calling test.
    void Click(TIconButtonId AButton)
    {
        TSpeedButton* button = Form->UiShell().GetButton(AButton);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Asked of Form at each call, so it also follows a Form that a test has replaced.
    TTileProject& Project() { return Form->Session().TileProject(); }
    bool Visible(TWorkWindowId AId) { return Form->WindowCoordinator().IsVisible(AId); }

    // Both lists grow over the whole test in the order the windows came up. A test that opens
    // windows in rounds either clears them or counts on: one list popup, then two.
    std::vector<std::string> Boxes;
    std::vector<std::string> Popups;
};

TEST_F(MainFormTilesTest, EditorsRefuseABitmapModeAndChangeNothing)
{
    // The tile editor button is off in a bitmap mode; the screen commands still ask the feature.
    EXPECT_FALSE(Form->UiShell().GetButton(TIconButtonId::ibTileEditor)->isEnabled());
    const struct {
        std::function<void()> Enter;
        const char* Message;
    } cases[] = {
        {[this] { Form->TileMapFeature().ToggleTileEditor(); }, "Edytor tilesow wymaga znakowego trybu graficznego."},
        {[this] { Form->TileMapFeature().ToggleMapEditor(); }, "Edytor ekranow i map wymaga znakowego trybu graficznego."},
    };
    // Cleared first, so that Modified being false at the end speaks for the two refused commands
    // alone.
    Form->Session().SetModified(false);
    auto answer = Answer();
    for (const auto& c : cases) {
        Boxes.clear();
        c.Enter();
        // Comparing the whole list checks the text and also that exactly one box came up.
        EXPECT_EQ(Boxes, std::vector<std::string>{c.Message});
        EXPECT_TRUE(Form->WorkspaceState().IsGraphics());
        EXPECT_FALSE(Form->UiShell().GetButton(TIconButtonId::ibMapEditor)->Down());
    }
    EXPECT_EQ(Project().TileSetCount(), 0);
    EXPECT_EQ(Project().MapCount(), 0);
    EXPECT_FALSE(Form->Session().Modified());
    EXPECT_FALSE(Visible(TWorkWindowId::wwTilePreview));
    EXPECT_FALSE(Visible(TWorkWindowId::wwMapList));
}

TEST_F(MainFormTilesTest, FirstMapEditorEntryMakesTheDefaultsAndTheButtonLeavesAgain)
{
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    // Cleared after the mode change, so the Modified seen below can come only from entering the
    // editor, which makes the default tile set and map.
    Form->Session().SetModified(false);
    auto answer = Answer();
    // The map editor button leads through the world-map list; the editor itself is entered here.
    Form->TileMapFeature().ToggleMapEditor();

    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Form->WorkspaceState().State(), TEditorWorkspaceState::ewsMap);
    // The counts are asserted, not just expected, because the checks after them read element 0.
    ASSERT_EQ(Project().TileSetCount(), 1);
    EXPECT_EQ(Project().GetTileSet(0).Name(), "Tileset 1");
    ASSERT_EQ(Project().GetTileSet(0).Count(), 1);
    EXPECT_EQ(Project().GetTileSet(0).GetTile(0).Name(), "Tile 1");
    ASSERT_EQ(Project().MapCount(), 1);
    EXPECT_EQ(Project().GetMap(0).Name(), "Ekran 1");
    EXPECT_EQ(Project().GetMap(0).WidthChars(), 40);
    EXPECT_EQ(Project().GetMap(0).HeightChars(), 24);
    EXPECT_TRUE(Form->Session().Modified());
    // Compares addresses: the editor works on the project's own map, not on a copy of it.
    EXPECT_EQ(Form->TileMapFeature().ActiveGrid(), &Project().GetMap(0));
    EXPECT_TRUE(Visible(TWorkWindowId::wwTilePreview));
    EXPECT_TRUE(Visible(TWorkWindowId::wwMapList));
    // Undo takes the map back, and the editor left without it goes back to the picture.
    EXPECT_TRUE(Form->ExecuteWorkspaceCommand(TWorkspaceEditCommand::wecUndo));
    EXPECT_EQ(Project().MapCount(), 0);
    EXPECT_TRUE(Form->WorkspaceState().IsGraphics());
    EXPECT_FALSE(Visible(TWorkWindowId::wwMapList));
    EXPECT_FALSE(Visible(TWorkWindowId::wwTilePreview));

    // The same toggle enters and leaves. The state is asserted between the two calls, or the
    // second could pass as an exit without the editor ever having been open.
    Form->TileMapFeature().ToggleMapEditor();
    ASSERT_EQ(Form->WorkspaceState().State(), TEditorWorkspaceState::ewsMap);
    Form->TileMapFeature().ToggleMapEditor();
    EXPECT_TRUE(Form->WorkspaceState().IsGraphics());
    EXPECT_FALSE(Visible(TWorkWindowId::wwMapList));
    EXPECT_FALSE(Visible(TWorkWindowId::wwTilePreview));
}

// The canvas takes the size of the grid being edited: the map's 40 x 24 cells of 4 x 8 pixels, at least
// one screen pixel each; back in the picture it is the picture's size again.
TEST_F(MainFormTilesTest, TheCanvasTakesTheSizeOfTheEditedMap)
{
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    auto answer = Answer();
    const QSize picture = Canvas()->size();
    Form->TileMapFeature().ToggleMapEditor();
    ASSERT_EQ(Form->WorkspaceState().State(), TEditorWorkspaceState::ewsMap);
    // Lets the events left over from the switch run before the canvas is measured. The bounds are
    // 160 x 192; they are lower bounds since a larger zoom and the header band add to the size.
    QCoreApplication::processEvents();
    EXPECT_GE(Canvas()->width(), 40 * 4);
    EXPECT_GE(Canvas()->height(), 24 * 8);

    Form->TileMapFeature().ToggleMapEditor();
    QCoreApplication::processEvents();
    // An exact match, unlike the bounds above: leaving the map must bring back the very size
    // measured before it was entered.
    EXPECT_EQ(Canvas()->size(), picture);
}

// Entering the map editor drops the picture's pending selection and paste preview.
TEST_F(MainFormTilesTest, EnteringTheMapEditorDropsThePicturesSelectionAndPastePreview)
{
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    auto answer = Answer();
    Form->MainCanvas().SetSelectionRect({4, 4, 20, 12});
    Form->MainCanvas().SetPastePreviewActive(true);
    // Makes sure there is a selection to lose; without one the check after the switch would pass
    // for nothing.
    ASSERT_TRUE(Form->MainCanvas().GetHasSelection());
    Form->TileMapFeature().ToggleMapEditor();
    ASSERT_EQ(Form->WorkspaceState().State(), TEditorWorkspaceState::ewsMap);
    EXPECT_FALSE(Form->MainCanvas().GetHasSelection());
    EXPECT_FALSE(Form->MainCanvas().PastePreviewActive());
}

TEST_F(MainFormTilesTest, TileEditorButtonOffersTheSetsAndOpensThePickedOne)
{
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    {
        // Closing the list shows the preview but stays in the picture.
        auto answer = Answer(false);
        // The handler was made with false, so it closes the list without picking. The popup is
        // counted all the same, which shows that the button did offer the sets.
        Click(TIconButtonId::ibTileEditor);
        EXPECT_EQ(Popups.size(), 1u);
        EXPECT_TRUE(Visible(TWorkWindowId::wwTilePreview));
        EXPECT_TRUE(Form->WorkspaceState().IsGraphics());
    }
    // The first handler ended with its block, so the second popup meets just this one. It opens a
    // set only if the list has a row; reaching the tile state thus also shows that a set was
    // there.
    auto answer = Answer(true);
    Click(TIconButtonId::ibTileEditor);
    EXPECT_EQ(Popups.size(), 2u);
    EXPECT_TRUE(Form->WorkspaceState().IsTile());
    EXPECT_TRUE(Form->UiShell().GetButton(TIconButtonId::ibTileEditor)->Down());
    EXPECT_EQ(Form->TileMapFeature().ActiveGrid(), &Project().GetTileSet(0).GetTile(0));

    // The tile shortcuts step round the set.
    Project().GetTileSet(0).AddTile("second", 1, 1, {});
    Project().GetTileSet(0).AddTile("third", 1, 1, {});
    // The set now has tiles 0 to 2 and tile 0 is selected. One step left from 0 wraps to 2, and
    // one step right from 2 wraps back to 0.
    Key(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Form->StampWorkspace().SelectedTileIndex(), 2);
    Key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Form->StampWorkspace().SelectedTileIndex(), 0);

    // In the tile editor the button leaves it.
    Click(TIconButtonId::ibTileEditor);
    EXPECT_TRUE(Form->WorkspaceState().IsGraphics());
    // Still two: leaving the editor through its button does not offer the list again.
    EXPECT_EQ(Popups.size(), 2u);
}

TEST_F(MainFormTilesTest, EscDuringMapPaintingKeepsThePaintedCellsAsAChange)
{
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    auto answer = Answer();
    Form->TileMapFeature().ToggleMapEditor();
    ASSERT_EQ(Form->WorkspaceState().State(), TEditorWorkspaceState::ewsMap);
    // With 8 characters in use, numbers 0 to 7, character 5 chosen below is one of them. It
    // becomes the stamp whose number the painted cells must hold.
    Form->Session().CharacterDocument().GetCharacterSet(0).SetUsedCount(8);
    Form->SelectCharacter(0, 5, false, false);
    Form->TileMapFeature().SelectStampSource(TStampSourceKind::sskCharacter, false);
    Form->SelectTool(static_cast<int>(TDrawTool::dtPoint));
    Form->Session().SetModified(false);
    // The stroke begins only when the workspace reports its mouse guard as no longer armed. The
    // wait gives up after 2 seconds and fails the test there, not later at an unpainted cell.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->WorkspaceMouseGuardArmed(); }, 2000));

    // Cells lie under the 28-point header band.
    const int cellWidth = Form->ViewportCoordinator().PixelScreenWidth() * 4;
    const int cellHeight = Form->ViewportCoordinator().PixelScreenHeight() * 8;
    // Gives the middle of a cell, well away from its edges. With screen pixels of 2 x 2 a cell is
    // 8 x 16, and cell (3, 2) gives x = 3 * 8 + 4 = 28 and y = 28 + 2 * 16 + 8 = 68.
    const auto cell = [&](int x, int y) { return QPoint(x * cellWidth + cellWidth / 2, 28 + y * cellHeight + cellHeight / 2); };
    QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, cell(2, 2));
    QTest::mouseMove(Canvas(), cell(3, 2));
    // Esc comes while the button is still down, with cell (2, 2) painted by the press and (3, 2)
    // by the move. The release after it completes the mouse sequence, and by then no paint change
    // may be left pending.
    Key(Qt::Key_Escape);
    QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, cell(3, 2));

    const TCharacterMap& map = Project().GetMap(0);
    EXPECT_EQ(map.GetCell(2, 2).CharacterIndex, 5);
    EXPECT_EQ(map.GetCell(3, 2).CharacterIndex, 5);
    EXPECT_TRUE(Form->Session().Modified());
    EXPECT_FALSE(Form->TileMapFeature().PaintChangePending());
}

TEST_F(MainFormTilesTest, TileSetIsSavedThroughTheFileDialogWithItsPreview)
{
    test::TTestFolder folder;
    std::vector<TOrvFileDialogRequest> requests;
    std::string target = (folder.Path() / "chosen.orvtileset").string();
    // Stands in for the file dialog: keeps a copy of the request for the checks and accepts with
    // the target path. Both passes get the same path, so the second one writes over the first
    // one's file.
    Form->SetFileDialogRunner([&](const TOrvFileDialogRequest& ARequest, TOrvFileDialogResult& AResult) {
        requests.push_back(ARequest);
        AResult.Accepted = true;
        AResult.FileNames = {target};
        return true;
    });
    // The second name looks like a path. It must not shape the suggested file name, yet the
    // preview and the saved set have to keep it unchanged.
    for (const char* name : {"S", "../../S"}) {
        SCOPED_TRACE(name);
        // Empties the project, so that the new set has index 0 in both passes and SelectTile(0, 0)
        // picks its first tile.
        Project().Clear();
        TTileSet& set = Project().AddTileSet(name);
        set.AddTile("a", 2, 2, {});
        set.AddTile("b", 3, 1, {});
        Form->TileMapFeature().ShowTilePreview();
        Form->TilePreviewWindow()->SelectTile(0, 0);
        requests.clear();
        Form->TileMapFeature().ExecuteTileSetCommand(TTileSetCommand::tscSave);

        ASSERT_EQ(requests.size(), 1u);
        const TOrvFileDialogRequest& request = requests[0];
        EXPECT_EQ(request.Mode, TOrvFileDialogMode::ofdmSave);
        EXPECT_EQ(request.ContextId, "tileset.save");
        EXPECT_EQ(request.SuggestedFileName.find('/'), std::string::npos);
        EXPECT_EQ(request.SuggestedFileName.find(".."), std::string::npos);
        // The exact suggestion is checked for the plain name alone. For the other name the two
        // checks above say what must not be in it, and leave open what replaces those parts.
        if (std::string(name) == "S") {
            EXPECT_EQ(request.SuggestedFileName, "S.orvtileset");
        }
        ASSERT_NE(request.PendingPreviewSource, nullptr);
        TOrvPendingFilePreview preview;
        // The preview is built here from the kept request, when the save command has already
        // returned. Its source must therefore still work after the dialog is over.
        ASSERT_TRUE(request.PendingPreviewSource->BuildPreview(TOrvFileFormatId::offOrvTileSet,
                                                               TOrvPendingPreviewVariantId::oppvDefault, preview));
        // The cell total is the sum of the tile areas: 2 * 2 for \"a\" and 3 * 1 for \"b\" make 7.
        EXPECT_EQ(preview.Metadata, (std::vector<std::string>{std::string("Nazwa: ") + name, "Tilesy: 2",
                                                              "Komorki lacznie: 7"}));

        // Reads the file into a separate project, so the name and count come from what was written
        // and not from the set still in memory.
        TTileProject loaded;
        const TTileSet& written = LoadTileSetFile(target, &loaded);
        EXPECT_EQ(written.Name(), name);
        EXPECT_EQ(written.Count(), 2);
    }
}

// The map list's split: its options dialog (accepted as offered), then the summary question;
// No changes nothing, Yes turns a 100 x 30 map into 3 x 2 screens in one undo step.
TEST_F(MainFormTilesTest, SplittingAMapGoesThroughItsOptionsDialogAndTheQuestion)
{
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    {
        // Scoped, so that this handler is gone before the test installs its own, which also has to
        // press Next in the options dialog.
        auto answer = Answer();
        Form->TileMapFeature().ToggleMapEditor();
    }
    Form->Session().CharacterDocument().GetCharacterSet(0).SetUsedCount(8);
    TCharacterMap& map = Project().AddMap("Las", TCharacterMapKind::cmkMap, 100, 30);
    // Screens and undo steps are counted after the map was added, so the differences below belong
    // to the split alone.
    const int screensBefore = Form->Session().ActiveScreenContext().Project().ScreenCount();
    const int undoBefore = Form->Session().UndoManager().Count();
    std::vector<std::string> dialogs;
    // The handler below captures this by reference. Changing it between the two requests changes
    // the answer without installing another handler.
    QMessageBox::ButtonRole reply = QMessageBox::NoRole;
    const TModalAnswer answer([&](QWidget& AWindow) {
        if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
            Boxes.push_back(box->text().toStdString());
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == reply || box->buttonRole(button) == QMessageBox::AcceptRole)
                    return button->click();
            return;
        }
        dialogs.push_back(AWindow.windowTitle().toStdString());
        auto* next = AWindow.findChild<QAbstractButton*>(QStringLiteral("PreviewButton"));
        ASSERT_NE(next, nullptr);
        next->click();
    });
    Form->TileMapFeature().MapMigrationRequested(&map);
    EXPECT_EQ(dialogs.size(), 1u);
    ASSERT_EQ(Boxes.size(), 1u);
    // No is answered after the options were accepted, so even then there must be neither a new
    // screen nor an undo step.
    EXPECT_EQ(Form->Session().ActiveScreenContext().Project().ScreenCount(), screensBefore);
    EXPECT_EQ(Form->Session().UndoManager().Count(), undoBefore);

    reply = QMessageBox::YesRole;
    Form->TileMapFeature().MapMigrationRequested(&map);
    EXPECT_EQ(dialogs.size(), 2u);
    ASSERT_FALSE(Boxes.empty());
    // With screens of 40 x 24, the 100 columns need 3 screens and the 30 rows need 2, as a started
    // screen counts whole. The 6 screens arrive as one undo step.
    EXPECT_EQ(Form->Session().ActiveScreenContext().Project().ScreenCount(), screensBefore + 6);
    EXPECT_EQ(Form->Session().UndoManager().Count(), undoBefore + 1);
}

// The split shows its progress, and the event loop runs while its screens are made: the net under
// the undo steps judges the step once, after its last screen, never half done (the work's first
// progress report once found the project unchanged and closed the step).
TEST_F(MainFormTilesTest, ASplitShowingItsProgressIsJudgedAfterItsLastScreen)
{
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    {
        auto answer = Answer();
        Form->TileMapFeature().ToggleMapEditor();
    }
    // Large enough to give a long run of work: 400 / 40 = 10 screens across and 240 / 24 = 10
    // down, 100 in all.
    TCharacterMap& map = Project().AddMap("Las", TCharacterMapKind::cmkMap, 400, 240);
    TScreenWorldProject& screens = Form->Session().ActiveScreenContext().Project();
    const int screensBefore = screens.ScreenCount();
    // Stays empty if the closing message never appears, which keeps that case apart from a step
    // found already closed.
    std::optional<bool> openAtTheEnd;
    const TModalAnswer answer([&](QWidget& AWindow) {
        if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
            Boxes.push_back(box->text().toStdString());
            // The closing message comes once the last screen is made.
            if (box->text().startsWith(QStringLiteral("Dodano"))) openAtTheEnd = Form->Session().HasOpenUndoSteps();
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == QMessageBox::YesRole || box->buttonRole(button) == QMessageBox::AcceptRole)
                    return button->click();
            return;
        }
        AWindow.findChild<QAbstractButton*>(QStringLiteral("PreviewButton"))->click();
    });
    Form->TileMapFeature().MapMigrationRequested(&map);
    ASSERT_EQ(screens.ScreenCount(), screensBefore + 100);
    ASSERT_TRUE(openAtTheEnd.has_value());
    EXPECT_TRUE(*openAtTheEnd) << "the step was judged before its work was over";
    // Now the loop runs outside the split and the waiting check gets its turn. It must close the
    // step and leave all 100 screens in place; a step taken back would lower the count.
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    EXPECT_FALSE(Form->Session().HasOpenUndoSteps());
    EXPECT_EQ(screens.ScreenCount(), screensBefore + 100);
    EXPECT_EQ(Boxes.back(), "Dodano 100 ekranow oraz mape swiata 10x10.");
}

// A split refused after Next (by its own rules, or because the project file could not hold the
// screens) is told in an error box, and the dialog comes back with the entries as typed: the
// person changes them, and Next with entries that fit splits the map in one undo step.
TEST_F(MainFormTilesTest, ARefusedSplitKeepsItsDialogWithTheEntries)
{
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    {
        auto answer = Answer();
        Form->TileMapFeature().ToggleMapEditor();
    }
    Form->Session().CharacterDocument().GetCharacterSet(0).SetUsedCount(8);
    TCharacterMap& map = Project().AddMap("Las", TCharacterMapKind::cmkMap, 200, 30);
    TScreenWorldProject& screens = Form->Session().ActiveScreenContext().Project();
    const struct {
        const char* Name;
        // Screens of one pixel that the project holds before the split (0: as it is).
        int ScreensBefore;
        QString Width, Height;
        std::string Message;
    } cases[] = {
        {"too many screens", 0, "1", "1", "Konwersja utworzylaby zbyt wiele ekranow: 6000."},
        {"no room in the project file", ProjectMaxScreens - 5, "40", "24",
         Format("Krok \"Podzial mapy na ekrany\" nie zostal wykonany: po nim projektu nie daloby sie zapisac.\n"
                "Ekrany: limit pliku %s, wolne jeszcze 5, krok dodaje 10.",
                {AppNumberText(ProjectMaxScreens)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        while (screens.ScreenCount() < c.ScreensBefore) screens.AddScreen("Punkt", 1, 1);
        const int screensBefore = screens.ScreenCount();
        const int undoBefore = Form->Session().UndoManager().Count();
        // What the two fields hold each time the dialog opens, read before anything is typed:
        // entry 0 is what was first offered, entry 1 what came back after the refusal.
        std::vector<std::pair<QString, QString>> shown;
        Boxes.clear();
        const TModalAnswer answer([&](QWidget& AWindow) {
            if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                Boxes.push_back(box->text().toStdString());
                for (QAbstractButton* button : box->buttons())
                    if (box->buttonRole(button) == QMessageBox::YesRole ||
                        box->buttonRole(button) == QMessageBox::AcceptRole)
                        return button->click();
                return;
            }
            auto* width = AWindow.findChild<QLineEdit*>(QStringLiteral("WidthEdit"));
            auto* height = AWindow.findChild<QLineEdit*>(QStringLiteral("HeightEdit"));
            ASSERT_NE(width, nullptr);
            ASSERT_NE(height, nullptr);
            shown.emplace_back(width->text(), height->text());
            // First the refused entries, then two screens of the map's half.
            const bool first = shown.size() == 1;
            // Typed key by key as a person would, after the old text is selected and deleted, so
            // that nothing of it mixes with the new number.
            for (auto [edit, text] : {std::pair{width, first ? c.Width : QStringLiteral("100")},
                                      std::pair{height, first ? c.Height : QStringLiteral("30")}}) {
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Delete);
                QTest::keyClicks(edit, text);
            }
            QTest::mouseClick(AWindow.findChild<QAbstractButton*>(QStringLiteral("PreviewButton")), Qt::LeftButton);
        });
        Form->TileMapFeature().MapMigrationRequested(&map);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1], std::pair(c.Width, c.Height));
        // The refusal comes first and the closing message last, with one box between them that is
        // not compared. The refused try may add no undo step of its own, so both tries together
        // count as one.
        ASSERT_EQ(Boxes.size(), 3u);
        EXPECT_EQ(Boxes[0], c.Message);
        EXPECT_EQ(Boxes[2], "Dodano 2 ekranow oraz mape swiata 2x1.");
        EXPECT_EQ(screens.ScreenCount(), screensBefore + 2);
        EXPECT_EQ(Form->Session().UndoManager().Count(), undoBefore + 1);
    }
}

// Texts changed by another language or an override reach the status lines that the editors'
// windows build themselves.
TEST_F(MainFormTilesTest, ChangedTextsReachTheMapListAndTheTilePreview)
{
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    auto answer = Answer();
    Form->TileMapFeature().ToggleMapEditor();
    ASSERT_TRUE(Visible(TWorkWindowId::wwMapList));
    ASSERT_TRUE(Visible(TWorkWindowId::wwTilePreview));
    // The lookup is shared by the whole program. The guard clears it on every way out, also when
    // an ASSERT returns early, so the changed texts do not reach later tests.
    struct TLookupGuard {
        ~TLookupGuard() { SetAppTextLookup({}); }
    } guard;
    // Marks just the texts whose key starts with \"status.\" and returns the others unchanged.
    // Both windows are open by now with texts made earlier, hence the notice that follows.
    SetAppTextLookup([](std::string_view AKey, std::string_view ADefault) {
        return (AKey.starts_with("status.") ? "EN " : "") + std::string(ADefault);
    });
    NotifyAppTextsChanged();

    const struct {
        QWidget* Window;
        const char* StatusBar;
    } windows[] = {{Form->MapListWindow()->Form(), "MapListStatusBar"},
                   {Form->TilePreviewWindow()->Form(), "TilePreviewStatusBar"}};
    for (const auto& w : windows) {
        auto* status = w.Window->findChild<QLabel*>(QString::fromLatin1(w.StatusBar));
        ASSERT_NE(status, nullptr) << w.StatusBar;
        EXPECT_TRUE(status->text().startsWith("EN ")) << w.StatusBar << ": " << status->text().toStdString();
    }
}

TEST_F(MainFormTilesTest, TheTilePreviewsZoomAndCompactViewAreThereAtTheNextStart)
{
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    auto answer = Answer();
    Form->TileMapFeature().ToggleMapEditor();
    ASSERT_TRUE(Visible(TWorkWindowId::wwTilePreview));
    auto* panel = Form->TilePreviewWindow()->Form()->findChild<QWidget*>(QStringLiteral("TilePreviewTopPanel"));
    ASSERT_NE(panel, nullptr);
    auto* zoom = panel->findChild<QComboBox*>();
    auto* compact = panel->findChild<QCheckBox*>();
    ASSERT_NE(zoom, nullptr);
    ASSERT_NE(compact, nullptr);
    zoom->setFocus();
    QTest::keyClick(zoom, Qt::Key_End);
    // The zoom entries count from 1, so the index plus one is the scale. It must differ from the
    // scale the feature still reports, or finding it again after the restart would prove nothing.
    const int scale = zoom->currentIndex() + 1;
    ASSERT_NE(scale, Form->TileMapFeature().TilePreviewScale());
    compact->setFocus();
    QTest::keyClick(compact, Qt::Key_Space);
    // Takes whatever state the key press led to; the test does not depend on which one the box
    // started in.
    const bool compactView = compact->isChecked();
    Form->Session().SetModified(false);
    ASSERT_TRUE(Form->close());
    // The first form is destroyed before the settings are read and the second one is built, so the
    // values found there can have come only through the settings file.
    Form.reset();

    const std::string settings = test::ReadFile(Program.SettingsFile());
    EXPECT_NE(settings.find("tile_preview.scale=" + std::to_string(scale)), std::string::npos);
    Form = std::make_unique<TMainForm>(std::vector<std::string>{"orvik"});
    EXPECT_EQ(Form->TileMapFeature().TilePreviewScale(), scale);
    EXPECT_EQ(Form->TileMapFeature().TilePreviewCompact(), compactView);
}

TEST_F(MainFormTilesTest, TheStatusLineOfTheEditorsNamesWhatIsEdited)
{
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    auto answer = Answer();
    Form->TileMapFeature().ToggleMapEditor();
    ASSERT_EQ(Form->WorkspaceState().State(), TEditorWorkspaceState::ewsMap);
    Form->Session().CharacterDocument().GetCharacterSet(0).SetUsedCount(8);
    Form->SelectCharacter(0, 5, false, false);
    Click(TIconButtonId::ibToolCharacterCell);
    // A search from the back that may start no later than position 0 can match only at the
    // beginning, so this tests for a prefix.
    const auto starts = [this](const std::string& AText) { return Form->StatusText().rfind(AText, 0) == 0; };
    const auto has = [this](const std::string& AText) { return Form->StatusText().find(AText) != std::string::npos; };
    EXPECT_TRUE(starts("Ekran: Ekran 1 | Rozmiar: 40x24 znakow")) << Form->StatusText();
    EXPECT_TRUE(has("Stempel: Znak: set:0 chr:5")) << Form->StatusText();

    // A paste waiting for its place tells how to place it and its size.
    Form->TileMapFeature().CellCommands().SetActiveGridSelection(TRect{1, 1, 4, 3});
    std::vector<std::string> asked;
    {
        // The paste asks how the characters go along first.
        TModalAnswer accept([&](QWidget& AWindow) {
            asked.push_back(AWindow.objectName().toStdString());
            if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) dialog->accept();
        });
        Key(Qt::Key_C, Qt::ControlModifier);
        Key(Qt::Key_V, Qt::ControlModifier);
    }
    EXPECT_EQ(asked, std::vector<std::string>{"CharacterPasteDialog"});
    EXPECT_TRUE(starts("Wklejanie: przesun myszka, lewy klik zatwierdza, prawy klik/Esc anuluje")) << Form->StatusText();
    EXPECT_TRUE(has("Rozmiar: 3x2")) << Form->StatusText();
    Key(Qt::Key_Escape);

    Form->TileMapFeature().ToggleTileEditor();
    ASSERT_EQ(Form->WorkspaceState().State(), TEditorWorkspaceState::ewsTile);
    EXPECT_TRUE(starts("Tile: Tile 1 | Rozmiar: 2x2 znakow")) << Form->StatusText();
}

TEST_F(MainFormTilesTest, TheCanvasAndTheThumbnailTakeTheSizeOfTheEditedMapOrTile)
{
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    auto answer = Answer();
    const int pixelWidth = Form->ViewportCoordinator().PixelScreenWidth();
    const int pixelHeight = Form->ViewportCoordinator().PixelScreenHeight();
    Form->TileMapFeature().ToggleMapEditor();
    ASSERT_EQ(Form->WorkspaceState().State(), TEditorWorkspaceState::ewsMap);
    // A 40 x 24 map of 4 x 8 pixel cells, below its header.
    EXPECT_GE(Canvas()->width(), 40 * 4 * pixelWidth);
    EXPECT_GE(Canvas()->height(), 24 * 8 * pixelHeight);

    Form->TileMapFeature().ToggleTileEditor();
    ASSERT_EQ(Form->WorkspaceState().State(), TEditorWorkspaceState::ewsTile);
    // The pixel size is asked again, as the tile may be shown at another zoom than the map. The
    // upper bound uses the size taken at the start, so the canvas has to be narrower than the
    // least the map was allowed.
    EXPECT_GE(Canvas()->width(), 2 * 4 * Form->ViewportCoordinator().PixelScreenWidth());
    EXPECT_LT(Canvas()->width(), 40 * 4 * pixelWidth);

    // The thumbnail shows the 2 x 2 character tile: 8 x 16 pixels.
    Click(TIconButtonId::ibThumbnail);
    TThumbnailWindow* thumbnail = Form->ThumbnailWindow();
    ASSERT_TRUE(thumbnail->Visible());
    const int size = thumbnail->PixelSize();
    // Each tile pixel takes the thumbnail's pixel size times the aspect, and the box is one
    // larger. At size 2 with an aspect of 1 that is 8 * 2 + 1 = 17 by 16 * 2 + 1 = 33.
    EXPECT_EQ(thumbnail->PaintBox()->width(), 8 * size * Form->ViewportCoordinator().PixelAspectX() + 1);
    EXPECT_EQ(thumbnail->PaintBox()->height(), 16 * size * Form->ViewportCoordinator().PixelAspectY() + 1);
}

} // namespace
} // namespace orvik::main_form_tiles_tests
