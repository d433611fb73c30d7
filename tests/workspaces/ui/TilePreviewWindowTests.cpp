// The tile preview on its real widgets: zoom, compact view, selection by click, status line,
// thumbnails rendered only when what they show changed, keys, reflow of the action buttons,
// developer-mode places and the tile-set popups.
#include "workspaces/ui/TilePreviewWindow.h"

#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"
#include "platform/IniFile.h"
#include "platform/TestFolder.h"
#include "platform/qt/AppMessageBox.h"
#include "platform/qt/KeyPreview.h"
#include "platform/qt/PopupForm.h"
#include "shell/AppTextCatalog.h"
#include "shell/ShortcutProfiles.h"
#include "shell/ui/FormLocalizer.h"
#include "support/ModalAnswer.h"
#include "support/Palettes.h"
#include "workspaces/TilePreviewRules.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace orvik::tile_preview_window_tests {
namespace {

using enum TShortcutAction;

// Runs the tile preview window against a small project of two tile sets and checks its geometry,
// selection, rendering counts and commands. The constructor builds the texts, document, project
// and shortcut profile, and a test then calls Open to create the window on them and wire its
// events to counters and lists in the fixture. Tests either act on real widgets or edit the shared
// project, document and palette directly, then compare what the window reports. Popups are modal,
// so their input is scripted through a TModalAnswer held while the popup is shown.
class TilePreview : public ::testing::Test {
protected:
    TilePreview()
    {
        CreateAppTexts(FFolder / "orvik.text-overrides.json", {});
        InstallAppMessageBoxAdapter();
        FDocument.SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
        FDocument.AddCharacterSet().SetUsedCount(128);
        // The tests count on this content: "Las" at index 0 with a 2x2 and a 3x1 tile, "Miasto" at
        // index 1 with a single 1x1 tile.
        TTileSet& set = FProject.AddTileSet("Las");
        set.AddTile("Drzewo", 2, 2, {});
        set.AddTile("Krzak", 3, 1, {});
        FProject.AddTileSet("Miasto").AddTile("Dom", 1, 1, {});
        // Plain letters without modifiers, so the tests can press D and F and know which command
        // is due.
        FProfile.SetSingleBinding(saTilePreviewDuplicate, TShortcutBinding::Create('D', {}));
        FProfile.SetSingleBinding(saTilePreviewFromSelection, TShortcutBinding::Create('F', {}));
        // The active profile is set by address to a fixture member, so it has to be cleared again
        // before the fixture is gone.
        SetActiveShortcutProfile(&FProfile);
    }
    ~TilePreview() override
    {
        // The window goes first, while the profile and the texts it was opened with are still in
        // place.
        FWindow.reset();
        SetActiveShortcutProfile(nullptr);
        SetAppMessageBoxHandler({});
        FreeAppTextLocalizer();
        FreeAppTexts();
    }

    TTilePreviewWindow& Open(bool ADeveloperMode = false)
    {
        // Each event leaves a trace in the fixture. The counters and lists are not reset here, so
        // they add up over the whole test.
        TTilePreviewWindowEvents events;
        events.OnSelectionChanged = [this] { ++FSelections; };
        events.OnOpenTile = [this] { ++FOpens; };
        events.OnTileCommand = [this](TShortcutAction ACommand) { FCommands.push_back(ACommand); };
        events.OnTileSetCommand = [this](TTileSetCommand ACommand) {
            FSetCommands.push_back(ACommand);
            // The hook runs inside the command event, which lets a test look at the state of a
            // popup while its command is still being handled.
            if (FOnSetCommand) FOnSetCommand();
        };
        TTilePreviewWindowOptions options;
        options.DeveloperMode = ADeveloperMode;
        options.SettingsFile = FFolder / "orvik.ini";
        options.IconLayoutFile = FFolder / "icons.ini";
        FWindow = std::make_unique<TTilePreviewWindow>(nullptr, events, options);
        // At this height the action buttons stand in one column, which the tests that check button
        // positions rely on.
        FWindow->Form()->resize(720, 480);
        FWindow->ShowNear(nullptr);
        FWindow->UpdateProject(&FProject, &FDocument, &FPalette, true);
        // Lets pending show and layout events run, so that the rectangles and positions read by
        // the tests are settled.
        QApplication::processEvents();
        return *FWindow;
    }
    template <typename T>
    T* Find(const char* AName) const
    {
        // The search starts at the content and not at the form, so widgets are still found when a
        // test has moved the content into another host.
        T* widget = FWindow->ContentControl()->findChild<T*>(QString::fromLatin1(AName));
        EXPECT_NE(widget, nullptr) << AName;
        return widget;
    }
    QWidget* PaintBox() const { return Find<QWidget>("TilePreviewPaintBox"); }
    std::string Status() const { return Find<QLabel>("TilePreviewStatusBar")->text().toStdString(); }
    void ClickTile(int AIndex, bool ADouble = false)
    {
        // The box rectangles are used as paint box coordinates, and one pixel in from the top left
        // corner is enough to hit the box. AIndex must be a valid tile of the shown set.
        const TRect r = FWindow->TileRects()[static_cast<std::size_t>(AIndex)];
        const QPoint at(r.Left + 1, r.Top + 1);
        if (ADouble)
            QTest::mouseDClick(PaintBox(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(PaintBox(), Qt::LeftButton, {}, at);
    }

    test::TTestFolder FFolder;
    // The colour code becomes the red part, so different codes up to 255 give different colours.
    TAtariPalette FPalette = test::PaletteOf([](int ACode) { return RGBToColor(static_cast<std::uint8_t>(ACode), 0, 0); });
    TCharacterDocument FDocument;
    TTileProject FProject;
    TShortcutProfile FProfile{"test", "Test", true};
    std::unique_ptr<TTilePreviewWindow> FWindow;
    int FSelections = 0, FOpens = 0;
    std::vector<TShortcutAction> FCommands;
    std::vector<TTileSetCommand> FSetCommands;
    std::function<void()> FOnSetCommand;
};

TEST_F(TilePreview, TheBoxesFollowTheirCaptionsWhenTheFontChanges)
{
    TTilePreviewWindow& window = Open();
    const TMapTileDefinition& tile = FProject.GetTileSet(0).GetTile(0);
    QFont larger = window.Form()->font();
    // Doubling the size makes captions clearly wider, so boxes still measured with the old font
    // would be too narrow for them.
    larger.setPointSize(larger.pointSize() * 2);
    // As the program's font setting reaches an open window.
    window.Form()->setFont(larger);
    QApplication::processEvents();
    const QString text = QString::fromStdString(TilePreviewBoxCaption(tile));
    const int room = window.TileRects()[0].Width() - TilePreviewCaptionLeft - TilePreviewCaptionRight;
    // elidedText returns its input unchanged when it fits, so equality means that the caption is
    // drawn without being cut.
    EXPECT_EQ(QFontMetrics(PaintBox()->font()).elidedText(text, Qt::ElideRight, room), text) << "no ellipsis";
}

TEST_F(TilePreview, ZoomAndCompactRelayTheBoxes)
{
    TTilePreviewWindow& window = Open();
    EXPECT_EQ(window.Form()->windowTitle(), "Podglad tilesow");
    ASSERT_EQ(window.TileRects().size(), 2u);
    // The box holds its whole caption in the font it is drawn in, and the thumbnail under it.
    const QFontMetrics metrics(PaintBox()->font());
    // The fractional font height is rounded up before the strip is worked out, and the expected
    // box heights below build on that result.
    const int caption = TilePreviewCaptionStrip(static_cast<int>(std::ceil(QFontMetricsF(PaintBox()->font()).height())));
    for (int i = 0; i < 2; ++i) {
        const QString text = QString::fromStdString(TilePreviewBoxCaption(FProject.GetTileSet(0).GetTile(i)));
        const int room = window.TileRects()[static_cast<std::size_t>(i)].Width() - TilePreviewCaptionLeft -
                         TilePreviewCaptionRight;
        EXPECT_EQ(metrics.elidedText(text, Qt::ElideRight, room), text) << "no ellipsis";
    }
    EXPECT_EQ(window.TileRects()[0].Left, 8);
    EXPECT_EQ(window.TileRects()[0].Top, 8);
    // The first tile is two characters high: 8 pixel rows at the opening zoom of 2 make 32, plus
    // 16 around it makes 48, and the caption strip comes on top.
    EXPECT_EQ(window.TileRects()[0].Height(), 8 * 2 * 2 + 16 + caption);

    auto* zoom = window.ContentControl()->findChild<QComboBox*>();
    // One step down in the zoom list goes from 2 to 3, so the picture part grows from 32 to 48
    // pixels.
    QTest::keyClick(zoom, Qt::Key_Down);
    EXPECT_EQ(window.PreviewScale(), 3);
    EXPECT_EQ(window.TileRects()[0].Height(), 8 * 3 * 2 + 16 + caption);

    QTest::mouseClick(window.ContentControl()->findChild<QCheckBox*>(), Qt::LeftButton);
    EXPECT_TRUE(window.CompactView());
    // The compact view drops the caption strip entirely, which leaves 48 + 16 = 64.
    EXPECT_EQ(window.TileRects()[0].Height(), 8 * 3 * 2 + 16);

    // Set by the program: clamped, shown in the controls, never taken for a user's edit twice.
    window.SetPreviewScale(9);
    EXPECT_EQ(window.PreviewScale(), 4);
    EXPECT_EQ(zoom->currentText(), "x4");
    window.SetCompactView(false);
    EXPECT_FALSE(window.ContentControl()->findChild<QCheckBox*>()->isChecked());
    EXPECT_EQ(window.TileRects()[0].Height(), 8 * 4 * 2 + 16 + 18);
    // None of the zoom and view changes above may be reported as a change of the selected tile.
    EXPECT_EQ(FSelections, 0);
}

TEST_F(TilePreview, ClicksSelectAndTheStatusLineFollows)
{
    TTilePreviewWindow& window = Open();
    EXPECT_EQ(Status(), "Tileset: Las | Tile: Drzewo | Id: 1 | Rozmiar: 2x2 znakow");
    // Taken after opening, so the later comparison sees just the layouts caused by the click.
    const int layouts = window.LayoutCount();
    ClickTile(1);
    EXPECT_EQ(window.SelectedTileIndex(), 1);
    EXPECT_EQ(Status(), "Tileset: Las | Tile: Krzak | Id: 2 | Rozmiar: 3x1 znakow");
    EXPECT_EQ(FSelections, 1);
    EXPECT_EQ(window.LayoutCount(), layouts) << "a selection moves no box";
    // A double click opens the tile and also selects it, moving the selection from 1 back to 0.
    ClickTile(0, true);
    EXPECT_EQ(FOpens, 1);
    EXPECT_EQ(window.SelectedTileIndex(), 0);

    // Another set; then a project without tiles.
    window.SelectTile(1, 5);
    EXPECT_EQ(window.SelectedTileIndex(), 0);
    EXPECT_EQ(Status(), "Tileset: Miasto | Tile: Dom | Id: 1 | Rozmiar: 1x1 znakow");
    // The count so far is stored and not assumed, so the check does not depend on how many changes
    // the double click reported.
    const int selections = FSelections;
    window.SelectTile(1, 0);
    EXPECT_EQ(FSelections, selections) << "the same tile again is no change";
    TTileProject empty;
    window.UpdateProject(&empty, &FDocument, &FPalette, true);
    // With nothing to select, the set index is -1 and the tile pointer is null; callers have to
    // expect both.
    EXPECT_EQ(window.SelectedTileSetIndex(), -1);
    EXPECT_EQ(Status(), "Brak tilesa");
    EXPECT_EQ(window.SelectedTile(), nullptr);
}

TEST_F(TilePreview, ThumbnailsAreRenderedOnlyWhenTheirPictureChanged)
{
    TTilePreviewWindow& window = Open();
    window.Repaint();
    const int first = window.RenderCount();
    // One picture for each tile of "Las", the shown set; the tile in "Miasto" is not on view and
    // costs nothing.
    EXPECT_EQ(first, 2);
    window.Repaint();
    EXPECT_EQ(window.RenderCount(), first) << "unchanged tiles are not rendered again";

    TMapTileDefinition& tile = FProject.GetTileSet(0).GetTile(0);
    tile.SetName("Sosna");
    window.NotifyChanged();
    window.Repaint();
    EXPECT_EQ(window.RenderCount(), first) << "a rename only changes the caption";

    // Changes to the glyph, a colour register, the zoom, the palette or the aspect affect both
    // thumbnails, a changed cell just the one tile that holds it. The palette step overwrites
    // FPalette in place, so its address stays the same and the change can be noticed only by its
    // content.
    struct TStep {
        const char* What;
        std::function<void()> Change;
        int Renders;
    } steps[] = {
        {"glyph", [&] { FDocument.GetCharacterSet(0).SetByte(0, 0xFF); }, 2},
        {"cell", [&] { tile.SetCell(1, 1, TCharacterCellRef::Create(0, 3, false)); }, 1},
        {"register", [&] {
             TAtariColorRegisters r = FDocument.ColorRegisters();
             // Flipping a bit guarantees a different value whatever the register held before.
             r[TAtariColorRegister::acrCOLBK] ^= 0x02;
             FDocument.SetColorRegisters(r);
         }, 2},
        {"zoom", [&] { window.SetPreviewScale(1); }, 2},
        {"palette", [&] { FPalette = test::PaletteOf([](int ACode) { return test::Grey(ACode); }); }, 2},
        {"aspect", [&] { window.UpdateProject(&FProject, &FDocument, &FPalette, false); }, 2},
    };
    for (const TStep& step : steps) {
        // The steps build on each other and are not undone, so each is measured from the count
        // just before it. Apart from Repaint nothing tells the window about the direct edits, so
        // stale pictures must be found while painting.
        const int before = window.RenderCount();
        step.Change();
        window.Repaint();
        EXPECT_EQ(window.RenderCount() - before, step.Renders) << step.What;
    }
}

TEST_F(TilePreview, AnOldRevisionBroughtBackWithOtherCellsIsRenderedAgain)
{
    TTilePreviewWindow& window = Open();
    TMapTileDefinition& tile = FProject.GetTileSet(0).GetTile(0);
    // A full copy taken before the first edit, revision included, which is what lets the old
    // number be reached a second time.
    const TMapTileDefinition snapshot = tile;
    tile.SetCell(0, 0, TCharacterCellRef::Create(0, 1, false));
    // Makes the window keep a picture for the first edit; without it there would be nothing stale
    // to mistake for the new one.
    window.Repaint();
    const std::uint32_t revision = tile.Revision();
    // Undo brings the old tile back; another edit then reaches the same revision with other cells.
    tile.Assign(&snapshot);
    tile.SetCell(0, 0, TCharacterCellRef::Create(0, 2, true));
    // The test proves something only if the two states share a revision, so it stops here if they
    // do not.
    ASSERT_EQ(tile.Revision(), revision);
    const int before = window.RenderCount();
    window.Repaint();
    // The revision is equal but the cell differs (1, false before and 2, true now), so a cache
    // that compared revisions alone would show the old picture and count 0.
    EXPECT_EQ(window.RenderCount() - before, 1);
}

TEST_F(TilePreview, ButtonsAndKeysRunTheTileCommands)
{
    TTilePreviewWindow& window = Open();
    QTest::mouseClick(Find<QToolButton>("AddTileButton"), Qt::LeftButton);
    QTest::mouseClick(Find<QToolButton>("DeleteTileButton"), Qt::LeftButton);
    // The key presses that follow go to the paint box, so it is given the focus first.
    PaintBox()->setFocus();
    QTest::keyClick(PaintBox(), Qt::Key_D);
    // Turning the command off must silence both ways to it. Of the six actions in this test the
    // button click and the first F are dropped, which leaves four commands.
    window.SetCreateFromSelectionEnabled(false);
    QTest::mouseClick(Find<QToolButton>("CreateTileFromSelectionButton"), Qt::LeftButton);
    QTest::keyClick(PaintBox(), Qt::Key_F);
    window.SetCreateFromSelectionEnabled(true);
    QTest::keyClick(PaintBox(), Qt::Key_F);
    EXPECT_EQ(FCommands, (std::vector<TShortcutAction>{saTilePreviewAdd, saTilePreviewDelete, saTilePreviewDuplicate,
                                                       saTilePreviewFromSelection}));
}

TEST_F(TilePreview, DockedItsOwnKeysComeBeforeTheHosts)
{
    TTilePreviewWindow& window = Open();
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    int hostKeys = 0;
    TKeyPreview::Of(host).OnKeyDown = [&hostKeys](const TKeyInput&) {
        ++hostKeys;
        return true;
    };
    // Adding the content to the layout makes it a child of host, so keys it does not use can
    // travel on to the host's key preview.
    layout->addWidget(window.ContentControl());
    host.show();
    QApplication::processEvents();
    PaintBox()->setFocus();
    QTest::keyClick(PaintBox(), Qt::Key_D);
    EXPECT_EQ(FCommands, std::vector<TShortcutAction>{saTilePreviewDuplicate});
    // D is bound in the profile and must stop at the preview; Q is not bound, and so it reaches
    // the host.
    EXPECT_EQ(hostKeys, 0);
    QTest::keyClick(PaintBox(), Qt::Key_Q);
    EXPECT_EQ(hostKeys, 1) << "other keys go on to the host";
    layout->removeWidget(window.ContentControl());
    // A widget deletes its children, so the content has to return to its form before host is
    // destroyed. Taking it out of the layout alone does not change its parent.
    window.ContentControl()->setParent(window.Form());
}

TEST_F(TilePreview, ActionButtonsReflowWithTheHeight)
{
    TTilePreviewWindow& window = Open();
    // The last row returns to a single column, so the test covers the way back as well as the
    // wrap.
    struct TCase {
        int FormHeight;
        int Columns;
    } cases[] = {{480, 1}, {280, 2}, {720, 1}};
    for (const TCase& c : cases) {
        window.Form()->resize(720, c.FormHeight);
        QApplication::processEvents();
        const QWidget* panel = Find<QWidget>("TileActionsPanel");
        // Each row takes 44 pixels and there are six buttons. A panel 200 high would give 200 / 44
        // = 4 rows.
        const int rows = std::clamp(panel->height() / 44, 1, 6);
        EXPECT_EQ(window.ActionColumns(), c.Columns) << c.FormHeight;
        EXPECT_EQ(panel->width(), c.Columns == 1 ? 48 : c.Columns * 44 + 4) << c.FormHeight;
        const QWidget* last = window.ActionButton(5);
        if (c.Columns == 1) {
            EXPECT_EQ(last->pos(), QPoint(4, 226));
        } else {
            // Buttons fill a column from top to bottom before starting the next. With 4 rows,
            // button 5 is in column 5 / 4 = 1 and row 5 % 4 = 1, at (48, 48). The single column
            // has its own expected place, 226, where this formula would give 224.
            EXPECT_EQ(last->pos(), QPoint((5 / rows) * 44 + 4, (5 % rows) * 44 + 4)) << c.FormHeight;
        }
    }
}

TEST_F(TilePreview, DeveloperModeDragStoresThePlaceAndSwallowsTheClick)
{
    {
        // Written before the window opens, so the window meets these places as stored settings.
        // Both are out of reach, the left edge below 0 and the top far beyond the panel.
        TIniLines ini;
        ini.ReplaceSection("TilePreviewIcons", {{"tile_preview_delete.left", "-3"}, {"tile_preview_delete.top", "9000"}});
        ini.SaveToFile(FFolder / "orvik.ini");
    }
    TTilePreviewWindow& window = Open(true);
    EXPECT_EQ(window.ActionButton(5)->pos(), QPoint(4, 226)) << "a stored place outside the panel falls back";
    auto* button = Find<QToolButton>("DuplicateTileButton");
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::AltModifier;
    QTest::mousePress(button, Qt::LeftButton, both, QPoint(10, 10));
    // The move is built by hand because QTest::mouseMove cannot state the held button and
    // modifiers, and the drag is made with Ctrl and Alt down. The pointer goes 23 pixels down and
    // not sideways.
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10 + 23), button->mapToGlobal(QPointF(10, 33)), Qt::NoButton,
                     Qt::LeftButton, both);
    QApplication::sendEvent(button, &move);
    QTest::mouseRelease(button, Qt::LeftButton, both, QPoint(10, 10));
    EXPECT_EQ(button->pos(), QPoint(4, 116));
    EXPECT_TRUE(FCommands.empty()) << "the click that ends a drag runs nothing";
    // Read back from the file itself, so the check covers what a later start would find and not
    // just the button's position on screen.
    const std::vector<TIniKeyValue> stored =
        TIniLines::LoadFromFile(FFolder / "orvik.ini").ReadSection("TilePreviewIcons");
    EXPECT_EQ(FirstIniValue(stored, "tile_preview_duplicate.left").value_or(""), "4");
    EXPECT_EQ(FirstIniValue(stored, "tile_preview_duplicate.top").value_or(""), "116");
    // An ordinary click afterwards must run the command again, so the drag swallows its own click
    // and no later one.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(FCommands, std::vector<TShortcutAction>{saTilePreviewDuplicate});
}

TEST_F(TilePreview, ListPopupRunsAContextCommandOverItselfThenCloses)
{
    TTilePreviewWindow& window = Open();
    // A local child of the form: it is destroyed at the end of the test, before the fixture drops
    // the window, and so leaves the form's child list in time.
    QPushButton anchor(window.Form());
    bool popupOpenDuringCommand = false;
    TRetroPopupForm* popup = nullptr;
    FOnSetCommand = [&] {
        // Visibility is sampled before and after the message box, and the flag stays true only if
        // the popup was showing both times.
        popupOpenDuringCommand = popup && popup->isVisible();
        // The command's own dialog takes the activation; the popup stays under it.
        AppMessageDlg("Nazwa?", TMsgDlgType::mtConfirmation, mbYesNo);
        popupOpenDuringCommand = popupOpenDuringCommand && popup->isVisible();
    };
    bool opened = true;
    {
        TModalAnswer answer([&](QWidget& AWindow) {
            // The command opens a message box while the popup is still up, so this handler is
            // called for both windows and has to tell them apart.
            if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                box->button(QMessageBox::No)->click();
                return;
            }
            popup = qobject_cast<TRetroPopupForm*>(&AWindow);
            ASSERT_NE(popup, nullptr);
            auto* list = popup->findChild<QTreeWidget*>(QStringLiteral("TileSetListView"));
            ASSERT_EQ(list->topLevelItemCount(), 2);
            EXPECT_EQ(list->topLevelItem(1)->text(0), "Miasto");
            EXPECT_EQ(list->topLevelItem(0)->text(1), "2");
            // Making a row current counts as picking it. This is the one selection change that
            // FSelections is expected to show afterwards.
            list->setCurrentItem(list->topLevelItem(1));
            EXPECT_EQ(window.SelectedTileSetIndex(), 1) << "a picked row shows at once";
            // The action is found by its object name, so the test does not depend on the menu's
            // wording.
            for (QAction* action : popup->findChild<QMenu*>(QStringLiteral("TileSetListContextMenu"))->actions())
                if (action->objectName() == "TileSetListRenameMenuItem") action->trigger();
        });
        // Returns after the popup has closed, so the handler above has done all its work by the
        // time the checks run.
        opened = window.ShowTileSetList(&anchor);
    }
    EXPECT_FALSE(opened) << "a context command closes the popup with Cancel";
    EXPECT_TRUE(popupOpenDuringCommand);
    EXPECT_EQ(FSetCommands, std::vector<TTileSetCommand>{TTileSetCommand::tscRename});
    EXPECT_EQ(FSelections, 1);

    TModalAnswer answer([](QWidget& AWindow) {
        auto* list = AWindow.findChild<QTreeWidget*>(QStringLiteral("TileSetListView"));
        // The item rectangle is in viewport coordinates, so the clicks are sent to the viewport
        // and not to the list.
        const QPoint row = list->visualItemRect(list->topLevelItem(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    });
    // A double click accepts the popup, so this time the result is true, and the selection moves
    // from set 1 back to 0.
    EXPECT_TRUE(window.ShowTileSetList(&anchor));
    EXPECT_EQ(window.SelectedTileSetIndex(), 0);
}

TEST_F(TilePreview, OptionsPopupEnablesSetCommandsOnlyWithASet)
{
    TTilePreviewWindow& window = Open();
    QPushButton anchor(window.Form());
    // Opens the options popup, notes which buttons are enabled and presses the one with the given
    // caption. The returned flags follow the order in which findChildren lists the buttons.
    auto run = [&](const char* AButton) {
        std::vector<bool> enabled;
        TModalAnswer answer([&](QWidget& AWindow) {
            // All states are collected before anything is clicked, so the click cannot influence
            // them.
            for (QPushButton* button : AWindow.findChildren<QPushButton*>()) enabled.push_back(button->isEnabled());
            for (QPushButton* button : AWindow.findChildren<QPushButton*>())
                if (button->text() == AButton) QTest::mouseClick(button, Qt::LeftButton);
        });
        window.ShowTileSetOptions(&anchor);
        return enabled;
    };
    EXPECT_EQ(run("Zapisz tileset..."), (std::vector<bool>{true, true, true, true, true}));
    TTileProject empty;
    window.UpdateProject(&empty, &FDocument, &FPalette, true);
    // Without a tile set only the first and fourth buttons stay enabled. The new-set command must
    // still run, since it is the way out of an empty project.
    EXPECT_EQ(run("Nowy tileset..."), (std::vector<bool>{true, false, false, true, false}));
    EXPECT_EQ(FSetCommands, (std::vector<TTileSetCommand>{TTileSetCommand::tscSave, TTileSetCommand::tscNew}));
}

} // namespace
} // namespace orvik::tile_preview_window_tests
