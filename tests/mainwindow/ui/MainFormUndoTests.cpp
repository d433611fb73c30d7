// Undo and redo through the real main window across its workspaces: one history of changes made
// in the picture, the tile editor, the map editor, the layout view and the world map, stepped back
// and forth from each workspace in turn.
#include "MainFormFixture.h"

#include "canvas/MainCanvasController.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainDocumentWorkflow.h"
#include "mainwindow/coordinators/NewImageOptions.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/ScreenWorldModel.h"
#include "model/files/ProjectFile.h"
#include "platform/TestFolder.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "support/ModalAnswer.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/TileMapFeatureCoordinator.h"
#include "workspaces/WorldMapWorkspaceHost.h"
#include "workspaces/ui/MapListWindow.h"
#include "workspaces/ui/TilePreviewWindow.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace orvik::main_form_undo_tests {
namespace {

namespace fs = std::filesystem;
using enum TEditorWorkspaceState;

// What a person sees of one moment of the history, besides the canvas.
struct TState {
    // The whole document as a project file writes it.
    std::vector<std::uint8_t> Document;
    bool HasSelection = false;
    TRect Selection;
    std::string TilePreview;
    std::string MapList;

    bool operator==(const TState&) const = default;
};

void PrintTo(const TState& AState, std::ostream* AOut)
{
    *AOut << AState.Document.size() << " bytes, selection " << AState.HasSelection << " " << AState.Selection.Left << ","
          << AState.Selection.Top << "," << AState.Selection.Right << "," << AState.Selection.Bottom << ", tiles \""
          << AState.TilePreview << "\", maps \"" << AState.MapList << "\"";
}

class MainFormUndoTest : public test::TMainFormFixture {
protected:
    MainFormUndoTest() { Configure(); }

    // A placement on the world map waits 60 ms for a double click; the open dialog picks the dump.
    void Configure()
    {
        Form->SetDoubleClickTimeQuery([] { return 60; });
        Form->SetFileDialogRunner([this](const TOrvFileDialogRequest&, TOrvFileDialogResult& AResult) {
            AResult.Accepted = true;
            AResult.FileNames = {Dump.string()};
            return true;
        });
    }

    TScreenWorldProject& Project() { return Form->Session().ActiveScreenContext().Project(); }

    // A character cell of the tile, map or layout editor.
    void ClickCell(int AX, int AY)
    {
        WaitForGuard();
        QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, GridCell(AX, AY));
    }

    // A step back or forth by its button (a shown tool window may hold the keyboard focus); the
    // status line catches up in the events that follow.
    void Step(bool ARedo) { ClickButton(ARedo ? TIconButtonId::ibRedo : TIconButtonId::ibUndo); }

    static std::string Label(QWidget* AWindow, const char* AName)
    {
        auto* label = AWindow->findChild<QLabel*>(QString::fromLatin1(AName));
        return label != nullptr ? label->text().toStdString() : "?";
    }

    TState Now()
    {
        TEditorSession& session = Form->Session();
        TProjectFileSettings settings;
        settings.GraphicsMode = session.GraphicsMode();
        settings.ActiveScreenId = session.ActiveScreenContext().ActiveScreenId();
        TState state;
        state.Document = BuildProjectFile({&session.Image(), &session.Mask(), &session.CharacterDocument(),
                                           &session.DliProgram(), &session.PmgDocument(), &session.TileProject(),
                                           &Project()},
                                          settings);
        state.HasSelection = Form->MainCanvas().GetHasSelection();
        if (state.HasSelection) state.Selection = Form->MainCanvas().SelectionRegion().Bounds();
        if (TTilePreviewWindow* preview = Form->TilePreviewWindow())
            state.TilePreview = Label(preview->Form(), "TilePreviewStatusBar") + " / " +
                                std::to_string(preview->TileRects().size());
        if (TMapListWindow* maps = Form->MapListWindow()) state.MapList = Label(maps->Form(), "MapListStatusBar");
        return state;
    }

    // The history: a picture in five-colour characters with a second screen and an empty world
    // map, then eight changes across the workspaces. History[k] is the state after change k.
    void MakeHistory()
    {
        Dump = Folder.Path() / "pic.2bpp";
        // Four kinds of cell, so the loaded picture's characters include the one the editors place.
        std::string bytes;
        for (int i = 0; i < 40 * 192; ++i) bytes.push_back("\x1B\x2C\x3D\x4E"[i % 4]);
        std::ofstream(Dump, std::ios::binary) << bytes;
        TNewImageOptions options;
        options.Width = 160;
        options.Height = 192;
        options.GraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
        Form->NewDocument(options);
        Second = Project().AddScreen("Ekran 2", 160, 192).Id();
        Map = Project().AddMap("Las", 3, 2).Id();
        Form->CaptureActiveScreen();
        // Both windows of the editors exist from the start, so each state has its view of them.
        Form->WindowCoordinator().EnsureWindow(TWorkWindowId::wwTilePreview);
        Form->WindowCoordinator().EnsureWindow(TWorkWindowId::wwMapList);
        Form->TileMapFeature().RefreshTilePreview();
        Form->TileMapFeature().RefreshMapList();
        ClickButton(TIconButtonId::ibToolSelect);
        Drag(At(0, 0), At(60, 30));
        ASSERT_TRUE(Form->MainCanvas().GetHasSelection());
        History = {Now()};

        // The picture: a line in the selection, then a raw dump loaded over it.
        ClickButton(TIconButtonId::ibToolLine);
        Drag(At(2, 10), At(40, 10));
        History.push_back(Now());
        Form->DocumentWorkflow().ExecuteOpen();
        History.push_back(Now());
        // The tile icon makes the first tile; a double click on it in the preview opens the editor,
        // where a cell gets a character.
        ClickButton(TIconButtonId::ibTileEditor);
        History.push_back(Now());
        TTilePreviewWindow* preview = Form->TilePreviewWindow();
        ASSERT_TRUE(preview->Visible());
        const TRect tile = preview->TileRects().at(0);
        QWidget* tiles = preview->ContentControl()->findChild<QWidget*>(QStringLiteral("TilePreviewPaintBox"));
        QTest::mouseDClick(tiles, Qt::LeftButton, {}, QPoint(tile.Left + 1, tile.Top + 1));
        ASSERT_EQ(Form->WorkspaceState().State(), ewsTile);
        Form->SelectCharacter(0, 2, false, false);
        ClickCell(1, 1);
        History.push_back(Now());
        // The map editor makes its first map; a cell of it is set.
        Form->TileMapFeature().ToggleMapEditor();
        ASSERT_EQ(Form->WorkspaceState().State(), ewsMap);
        History.push_back(Now());
        ClickButton(TIconButtonId::ibToolPoint);
        ClickCell(3, 2);
        History.push_back(Now());
        // The layout view of the screen.
        ClickButton(TIconButtonId::ibScreenLayoutView);
        ASSERT_EQ(Form->WorkspaceState().State(), ewsScreenLayout);
        ClickCell(5, 5);
        History.push_back(Now());
        // The second screen placed on the world map.
        Form->ScreenFeature()->WorldMapOpen(Map);
        Form->ScreenFeature()->PreviewSelectionChanged(Second);
        ASSERT_TRUE(Form->WorkspaceState().IsWorldMap());
        int width = 1, height = 1;
        Form->WorldMapHost()->CellSize(width, height);
        QTest::mouseClick(Canvas(), Qt::LeftButton, {}, QPoint(width + width / 2, WorldMapHeaderHeight + height / 2));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Project().FindMapById(Map)->GetScreenId(1, 0) == Second; }));
        History.push_back(Now());

        const int changes = static_cast<int>(History.size()) - 1;
        ASSERT_EQ(Form->Session().UndoManager().Count(), changes);
        for (int k = 1; k <= changes; ++k) ASSERT_NE(History[k], History[k - 1]) << "change " << k << " changed nothing";
    }

    test::TTestFolder Folder;
    fs::path Dump;
    std::uint32_t Second = 0;
    std::uint32_t Map = 0;
    std::vector<TState> History;
};

// Each step back gives the state before its change and each step forth the state after it,
// whichever workspace made the change: the document, the picture's selection, the tile preview
// and the map list. An editor whose tile or map a step took away is left for the picture, never
// shown empty, and the redo that brings the tile or map back shows it in its editor again, with
// the tile preview; the status line counts the steps.
TEST_F(MainFormUndoTest, EveryWorkspaceStepsThroughTheWholeHistoryBothWays)
{
    struct Case {
        const char* Name;
        TEditorWorkspaceState Workspace;
        std::function<void()> Enter;
        // The first state of the history that holds what the workspace edits.
        int FirstWithGrid;
    };
    const Case cases[] = {
        {"picture", ewsGraphics, [] {}, 0},
        {"tile editor", ewsTile, [this] { Form->TileMapFeature().ToggleTileEditor(); }, 3},
        {"map editor", ewsMap, [this] { Form->TileMapFeature().ToggleMapEditor(); }, 5},
        {"layout view", ewsScreenLayout, [this] { ClickButton(TIconButtonId::ibScreenLayoutView); }, 0},
        // The history ends there.
        {"world map", ewsWorldMap, [] {}, 0},
    };
    std::vector<std::string> boxes;
    TModalAnswer answer([&](QWidget& AWindow) {
        if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
            boxes.push_back(box->text().toStdString());
            box->close();
        } else if (AWindow.objectName() == QLatin1String("TileSetListPopup")) {
            // A press outside closes the list of tile sets.
            QTest::mouseClick(Form->UiControls().BottomPanel, Qt::LeftButton);
        }
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (&c != &cases[0]) {
            Form.reset();
            Form = std::make_unique<TMainForm>(std::vector<std::string>{"orvik"});
            Form->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
            Configure();
        }
        MakeHistory();
        if (HasFatalFailure()) return;
        const int changes = static_cast<int>(History.size()) - 1;
        if (c.Workspace != ewsWorldMap) ClickButton(TIconButtonId::ibScreenGraphicsView);
        c.Enter();
        ASSERT_EQ(Form->WorkspaceState().State(), c.Workspace);

        const auto check = [&](int AState, const std::string& AWhat) {
            SCOPED_TRACE(AWhat);
            EXPECT_EQ(Now(), History[AState]);
            EXPECT_EQ(Form->WorkspaceState().State(), AState < c.FirstWithGrid ? ewsGraphics : c.Workspace);
            if (Form->WorkspaceState().IsCharacterGrid()) {
                EXPECT_NE(Form->TileMapFeature().ActiveGrid(), nullptr);
            }
            EXPECT_EQ(Form->WindowCoordinator().IsVisible(TWorkWindowId::wwTilePreview),
                      Form->WorkspaceState().IsCharacterGrid());
            const std::string steps =
                "Undo: " + std::to_string(AState) + " | Redo: " + std::to_string(changes - AState);
            if (!Form->WorkspaceState().IsWorldMap()) {
                EXPECT_NE(Form->StatusText().find(steps), std::string::npos) << Form->StatusText();
            }
        };
        for (int k = changes; k > 0; --k) {
            Step(false);
            check(k - 1, "undo of change " + std::to_string(k));
        }
        for (int k = 1; k <= changes; ++k) {
            Step(true);
            check(k, "redo of change " + std::to_string(k));
        }
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A cell of the layout view may hold a character of another set than its row: only the layout
// keeps that, so the steps of the layout view bring the layout itself back.
TEST_F(MainFormUndoTest, ACharacterOfAnotherSetInTheLayoutViewComesBackWithRedo)
{
    TNewImageOptions options;
    options.GraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
    Form->NewDocument(options);
    Form->Session().CharacterDocument().AddCharacterSet().SetUsedCount(8);
    Form->CaptureActiveScreen();
    ClickButton(TIconButtonId::ibScreenLayoutView);
    ASSERT_EQ(Form->WorkspaceState().State(), ewsScreenLayout);
    Form->SelectCharacter(1, 3, false, false);
    ClickCell(5, 5);
    const auto cell = [this] {
        const TCharacterCellRef value = Form->Session().ActiveScreenContext().ActiveScreen()->CharacterLayout()->GetCell(5, 5);
        return std::vector<int>{value.CharacterSetIndex, value.CharacterIndex};
    };
    ASSERT_EQ(cell(), (std::vector<int>{1, 3}));

    Step(false);
    EXPECT_EQ(cell(), (std::vector<int>{0, 0}));
    Step(true);
    EXPECT_EQ(cell(), (std::vector<int>{1, 3}));
    EXPECT_EQ(Form->WorkspaceState().State(), ewsScreenLayout);
}

} // namespace
} // namespace orvik::main_form_undo_tests
