// The main window shows its texts whole as the program shows it: the controls placed by hand in it
// and in the work windows docked in it make room for their texts when it shows.
#include "mainwindow/ui/MainForm.h"
#include "MainFormFixture.h"
#include "DliPathOnCanvas.h"

#include "dli_pmg/DliWorkspaceController.h"
#include "mainwindow/coordinators/ui/MainFormLayout.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "platform/AppText.h"
#include "platform/Json.h"
#include "platform/TestFolder.h"
#include "shell/WorkWindowDocking.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "support/ModalAnswer.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/TileMapFeatureCoordinator.h"
#include "workspaces/WorldMapWorkspaceHost.h"

#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orvik::main_form_text_fit_tests {
namespace {

class MainFormTextFitTest : public test::TMainFormFixture {};

// A label of the docked DLI window placed narrower than its text, as a longer translation leaves
// it, shows its whole text once the main window shows.
TEST_F(MainFormTextFitTest, ControlsPlacedByHandInTheWindowAndItsDocksWidenToTheirTextsWhenItShows)
{
    QTest::mouseClick(Form->UiShell().GetButton(TIconButtonId::ibDliColors), Qt::LeftButton);
    ASSERT_TRUE(Form->WindowCoordinator().DockWindow(TWorkWindowId::wwDliColors, TDockEdge::deRight, 0));
    auto* label = Form->findChild<QLabel*>("DliEntryListLabel");
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->window(), Form.get()) << "the DLI window is docked";

    Form->hide();
    label->resize(12, label->height());
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    QApplication::processEvents();
    EXPECT_TRUE(label->isVisible());
    EXPECT_GE(label->width(), label->sizeHint().width()) << "\"" << label->text().toStdString() << "\"";
}

// In every editor state, the pointer over the canvas, the status line fits the bar in any window
// from 1024 pixels wide, in either language, measured in the bar's own font: it keeps the
// picture's (or grid's) size and the tool whatever else it gives up, never the undo counts nor
// what follows the pointer, and what it leaves out comes back in its order of rank.
TEST_F(MainFormTextFitTest, TheStatusLineKeepsTheSizeAndTheToolInEveryEditorState)
{
    TModalAnswer answer([](QWidget& AWindow) {
        if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) box->close();
        else if (AWindow.objectName() == QLatin1String("TileSetListPopup"))
            // A press outside closes the list of tile sets.
            QTest::mouseClick(AWindow.parentWidget() != nullptr ? AWindow.parentWidget() : &AWindow, Qt::LeftButton);
    });
    const auto characterMode = [this] {
        Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
        Form->UpdateModeSpecificControls();
        Form->SyncCharacterDocument(true);
    };
    // A step to undo and the pointer over the picture.
    const auto drawAndPoint = [this] {
        QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(2, 2));
        QTest::mouseMove(Canvas(), At(56, 30));
        QTest::mouseMove(Canvas(), At(57, 30));
    };
    const auto tileGrid = [this] { Form->SetTileGridVisible(true); };
    // The path editor on the canvas, showing the point it was clicked at.
    const auto pathPoint = [this] {
        test::AddHposPath(*Form);
        test::OpenDliPathWindow(*Form);
        QListWidget* list = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* found = window->findChild<QListWidget*>("DliPathList"); found != nullptr && found->isVisible())
                list = found;
        ASSERT_NE(list, nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        ASSERT_TRUE(Form->DliWorkspace().PathEditorVisible());
        WaitForGuard();
        QTest::mouseClick(Canvas(), Qt::LeftButton, {}, test::DliPathPointOnCanvas(*Form, 100, 140));
        ASSERT_EQ(Form->DliWorkspace().PathPointIndex(), 1);
    };
    const auto gridCellPointed = [this] {
        QTest::mouseMove(Canvas(), GridCell(3, 2));
        QTest::mouseMove(Canvas(), GridCell(4, 2));
    };
    struct TState {
        const char* Name;
        std::vector<std::function<void()>> Steps;
        // Size and tool in a picture, the size alone in the grid editors.
        std::size_t Essential;
    };
    const TState states[] = {
        {"graphics", {drawAndPoint}, 2},
        {"character mode", {characterMode, drawAndPoint}, 2},
        {"tile grid", {characterMode, tileGrid, drawAndPoint}, 2},
        {"path editor showing a point", {characterMode, tileGrid, drawAndPoint, pathPoint}, 2},
        {"path editor with the longest tool name",
         {characterMode, tileGrid, drawAndPoint, [this] { ClickButton(TIconButtonId::ibToolFill); }, pathPoint},
         2},
        {"map editor", {characterMode, [this] { Form->TileMapFeature().ToggleMapEditor(); }, gridCellPointed}, 1},
        {"tile editor",
         {characterMode, [this] { Form->TileMapFeature().ToggleMapEditor(); },
          [this] { Form->TileMapFeature().ToggleTileEditor(); }, gridCellPointed},
         1},
        {"screen layout", {characterMode, [this] { ClickButton(TIconButtonId::ibScreenLayoutView); }, gridCellPointed},
         1},
        {"world map",
         {[this] {
              TScreenWorldProject& project = Form->Session().ActiveScreenContext().Project();
              TWorldMap& map = project.AddMap("Las", 3, 2);
              map.SetScreenId(0, 0, project.GetScreen(0).Id());
              Form->ScreenFeature()->WorldMapOpen(map.Id());
              ASSERT_TRUE(Form->WorkspaceState().IsWorldMap());
              int w = 1, h = 1;
              Form->WorldMapHost()->CellSize(w, h);
              QTest::mouseMove(Canvas(), QPoint(w / 2, WorldMapHeaderHeight + h / 2));
          }},
         1},
    };

    const TJson english =
        ParseJson(test::ReadFile(std::filesystem::path(ORVIK_SOURCE_DIR) / "resources" / "texts" / "en.json"));
    struct TLookupGuard {
        ~TLookupGuard()
        {
            SetAppTextLookup({});
            NotifyAppTextsChanged();
        }
    } guard;
    const std::pair<const char*, TAppTextLookup> languages[] = {
        {"pl", {}},
        {"en",
         [&english](std::string_view AKey, std::string_view ADefault) {
             const auto it = english.find(std::string(AKey));
             return it != english.end() ? it->get<std::string>() : std::string(ADefault);
         }},
    };
    for (const TState& state : states) {
        SCOPED_TRACE(state.Name);
        if (&state != &states[0]) {
            Form.reset();
            Form = std::make_unique<TMainForm>(std::vector<std::string>{"orvik"});
            Form->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
            Canvas()->setFocus();
        }
        Form->resize(1024, Form->height());
        for (const std::function<void()>& step : state.Steps) {
            step();
            if (HasFatalFailure()) return;
        }
        auto* bar = Form->findChild<TStatusBar*>();
        ASSERT_NE(bar, nullptr);
        for (const int width : {1024, 1280, 1920}) {
            SCOPED_TRACE(width);
            Form->resize(width, Form->height());
            for (const auto& [language, lookup] : languages) {
                SCOPED_TRACE(language);
                SetAppTextLookup(lookup);
                NotifyAppTextsChanged();
                QApplication::processEvents();
                ASSERT_EQ(Form->width(), width);
                const TStatusLineParts& line = bar->PanelLine();
                ASSERT_EQ(std::count_if(line.begin(), line.end(),
                                        [](const TStatusLinePart& APart) {
                                            return APart.Rank == TStatusPartRank::sprEssential;
                                        }),
                          static_cast<std::ptrdiff_t>(state.Essential))
                    << bar->PanelText().toStdString();

                // As the panel draws it: 6 pixels in from either end, the text's height within the bar's.
                const int room = bar->width() - 12;
                const QFontMetrics metrics(bar->font());
                EXPECT_LE(metrics.height(), bar->height());
                const QString shown = bar->ShownText(room);
                EXPECT_LE(metrics.horizontalAdvance(shown), room) << shown.toStdString();
                std::vector<bool> isShown;
                for (const TStatusLinePart& part : line) isShown.push_back(shown.contains(QString::fromStdString(part.Text)));
                for (std::size_t i = 0; i < line.size(); ++i) {
                    if (line[i].Rank >= TStatusPartRank::sprEssential) {
                        EXPECT_TRUE(isShown[i]) << line[i].Text << " in " << shown.toStdString();
                    }
                    // Nothing shows in place of a part ranked above it (or before it in its rank).
                    for (std::size_t k = 0; k < line.size(); ++k) {
                        if (isShown[i] || !isShown[k] || line[k].Rank == TStatusPartRank::sprKept) continue;
                        EXPECT_TRUE(line[k].Rank > line[i].Rank || (line[k].Rank == line[i].Rank && k < i))
                            << line[k].Text << " shown, " << line[i].Text << " left out";
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace orvik::main_form_text_fit_tests
