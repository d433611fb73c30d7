// Which layer of the canvas takes a press, what a gesture cut short leaves behind, and what the
// views show after an edit made by mouse or keyboard, through the real main window.
#include "mainwindow/ui/MainForm.h"
#include "MainFormFixture.h"
#include "DliPathOnCanvas.h"

#include "canvas/MainCanvasController.h"
#include "workspaces/StampWorkspaceController.h"
#include "characters/ui/CharacterPreviewEvents.h"
#include "characters/ui/CharacterPreviewWindow.h"
#include "characters/ui/CharacterStudioForm.h"
#include "dli_pmg/DliWorkspaceController.h"
#include "dli_pmg/PmgCanvasOverlay.h"
#include "dli_pmg/PmgFeatureCoordinator.h"
#include "model/CharacterGraphics.h"
#include "exchange/ui/AtariExportDialog.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainDocumentWorkflow.h"
#include "mainwindow/coordinators/MainExchangeCommands.h"
#include "mainwindow/coordinators/NewImageOptions.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/DliAutomation.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/files/ProjectFile.h"
#include "platform/qt/AppEvents.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "support/DoubleClick.h"
#include "support/ModalAnswer.h"
#include "platform/TestFolder.h"
#include "workspaces/WorldMapWorkspaceHost.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/TileMapFeatureCoordinator.h"
#include "workspaces/ui/ScreenPreviewWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvik::main_form_input_tests {
namespace {

class MainFormInputTest : public test::TMainFormFixture {
public:
    int UndoCount() const { return Form->Session().UndoManager().Count(); }
    TPmgDocument& Pmg() const { return Form->Session().PmgDocument(); }

    // A path on HPOSP0 through (20, 100), (100, 140) and (180, 120), shown for editing on the canvas.
    const TDliAutomationTrack& ShowPath()
    {
        test::AddHposPath(*Form);
        test::OpenDliPathWindow(*Form);
        auto* list = Form->findChild<QListWidget*>("DliPathList");
        EXPECT_NE(list, nullptr);
        if (list != nullptr)
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        EXPECT_TRUE(Form->DliWorkspace().PathEditorVisible());
        return Form->Session().ActiveScreenContext().ActiveScreen()->DliAutomations().GetItem(0).GetTrack(0);
    }
    QPoint PathPoint(int ALine, int AValue) const { return test::DliPathPointOnCanvas(*Form, ALine, AValue); }
};

// The layers above the drawing tools each take a press that lands on them while the text tool is
// chosen; with the mask edited or players on the canvas the text tool stands aside for the pen.
struct TLayerCase {
    const char* Name;
    std::function<void(MainFormInputTest&)> Prepare;
    std::function<void(MainFormInputTest&)> PressAndCheck;
};

class MainFormLayerTest : public MainFormInputTest, public ::testing::WithParamInterface<TLayerCase> {};

TEST_P(MainFormLayerTest, TheLayerUnderThePressTakesItBeforeTheTextTool)
{
    if (GetParam().Prepare) GetParam().Prepare(*this);
    ClickButton(TIconButtonId::ibToolText);
    ASSERT_EQ(Form->UiControls().ToolCombo->currentIndex(), static_cast<int>(TDrawTool::dtText));
    WaitForGuard();
    GetParam().PressAndCheck(*this);
}

// A drag across the frame's inside moves the Atari export's crop frame by whole bytes.
void DragTheExportFrame(MainFormInputTest& T)
{
    const auto corner = [&T](int x, int y) {
        TMainViewportCoordinator& viewport = T.Form->ViewportCoordinator();
        const TPoint offset = viewport.PlayfieldOffset();
        return QPoint((offset.X + x) * viewport.PixelScreenWidth(), (offset.Y + y) * viewport.PixelScreenHeight());
    };
    bool ran = false;
    QTimer::singleShot(0, T.Form.get(), [&] {
        auto* dialog = T.Form->findChild<TAtariDataExportForm*>();
        ASSERT_NE(dialog, nullptr);
        ran = true;
        QLineEdit* width = dialog->findChild<QLineEdit*>("SourceWidthEdit");
        width->setFocus();
        width->selectAll();
        QTest::keyClicks(width, QStringLiteral("32"));
        T.Drag(corner(40, 50), corner(40 + 20 * 8, 50));
        EXPECT_EQ(dialog->findChild<QLineEdit*>("SourceXEdit")->text(), "8");
        EXPECT_EQ(T.Form->ExchangeCommands().AtariExportFrameImageRect().Left, 8 * 8);
        dialog->Cancel();
    });
    T.Form->ExecuteAtariDataExport();
    EXPECT_TRUE(ran);
}

const TLayerCase LayerCases[] = {
    {"ExportFrame",
     [](MainFormInputTest& T) {
         TNewImageOptions options;
         options.Width = 320;
         options.GraphicsMode = TAtariGraphicsMode::agmMonoHires;
         T.Form->NewDocument(options);
     },
     DragTheExportFrame},
    {"DliPathPoint", [](MainFormInputTest& T) { T.ShowPath(); },
     [](MainFormInputTest& T) {
         T.Drag(T.PathPoint(100, 140), T.PathPoint(110, 150));
         const TDliAutomationTrack& track =
             T.Form->Session().ActiveScreenContext().ActiveScreen()->DliAutomations().GetItem(0).GetTrack(0);
         EXPECT_EQ(track.GetPoint(1).Line, 110);
         EXPECT_EQ(track.GetPoint(1).Value, 150);
     }},
    {"Players", {},
     [](MainFormInputTest& T) {
         T.ClickButton(TIconButtonId::ibPmgSettings);
         for (const char* check : {"PmgEnabledCheck", "PmgCanvasEditCheck"})
             QTest::mouseClick(T.Form->findChild<QCheckBox*>(check), Qt::LeftButton);
         ASSERT_TRUE(T.Pmg().Enabled() && T.Pmg().CanvasEditEnabled());
         T.Pmg().PlayerHPos()[0] = 100;
         T.Pmg().PlayerVisible()[0] = true;
         // HPOS 100 at normal width: P0's bits are the image columns 52..59 of this four-colour picture.
         T.Drag(T.At(52, 60), T.At(59, 60));
         int line = -1;
         ASSERT_TRUE(T.Form->PmgCoordinator().ScreenPixelYToNativeLine(60, line));
         EXPECT_NE(T.Pmg().Players()[0][line], 0);
         EXPECT_EQ(T.Image().GetPixel(55, 60), 0);
     }},
    {"MaskEdited", {},
     [](MainFormInputTest& T) {
         T.ClickButton(TIconButtonId::ibEditMode);
         ASSERT_TRUE(T.Form->QueryEditMode());
         T.WaitForGuard();
         QTest::mouseClick(T.Canvas(), Qt::LeftButton, Qt::NoModifier, T.At(10, 12));
         EXPECT_TRUE(T.Form->Session().Mask().GetBit(10, 12)) << "the pen marks the mask";
         EXPECT_EQ(T.UndoCount(), 1);
     }},
};

INSTANTIATE_TEST_SUITE_P(Layers, MainFormLayerTest, ::testing::ValuesIn(LayerCases),
                         [](const ::testing::TestParamInfo<TLayerCase>& AInfo) { return std::string(AInfo.param.Name); });

// Two quick clicks on neighbouring pixels: Qt gives the second press as the double click alone. It
// is a press like the first: it draws, and so does the gesture it starts.
struct TQuickClicksCase {
    const char* Name;
    TIconButtonId Tool;
    QPoint First, Second;
    // Where the second press is let go after a drag along its row.
    QPoint End;
};

class MainFormQuickClicksTest : public MainFormInputTest, public ::testing::WithParamInterface<TQuickClicksCase> {};

TEST_P(MainFormQuickClicksTest, TheSecondPressDrawsToo)
{
    const TQuickClicksCase& c = GetParam();
    Form->Session().SetActiveSlot(3);
    ClickButton(c.Tool);
    WaitForGuard();
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(c.First.x(), c.First.y()));
    test::SecondPressAt(Canvas(), At(c.Second.x(), c.Second.y()));
    if (c.End != c.Second) MoveOverCanvas(At(c.End.x(), c.End.y()), Qt::LeftButton);
    QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, At(c.End.x(), c.End.y()));
    EXPECT_EQ(Image().GetPixel(c.First.x(), c.First.y()), 3);
    for (int x = c.Second.x(); x <= c.End.x(); ++x) EXPECT_EQ(Image().GetPixel(x, c.Second.y()), 3) << x;
    EXPECT_EQ(CountPixels(3), 1 + c.End.x() - c.Second.x() + 1);
}

const TQuickClicksCase QuickClicksCases[] = {
    {"Points", TIconButtonId::ibToolPoint, {20, 20}, {20, 21}, {20, 21}},
    {"ALineRightAfterAClick", TIconButtonId::ibToolLine, {10, 30}, {10, 31}, {30, 31}},
};

INSTANTIATE_TEST_SUITE_P(Tools, MainFormQuickClicksTest, ::testing::ValuesIn(QuickClicksCases),
                         [](const ::testing::TestParamInfo<TQuickClicksCase>& AInfo) {
                             return std::string(AInfo.param.Name);
                         });

// A double click on a cell of the layout view takes the cell's character for the stamp, shows it
// chosen in the character preview and opens it in the studio; a cell of a set the screen lacks
// changes nothing.
TEST_F(MainFormInputTest, ADoubleClickOnALayoutCellTakesItsCharacterForTheStamp)
{
    TNewImageOptions options;
    options.GraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
    Form->NewDocument(options);
    Form->Session().CharacterDocument().AddCharacterSet().SetUsedCount(16);
    Form->CaptureActiveScreen();
    ClickButton(TIconButtonId::ibScreenLayoutView);
    ASSERT_EQ(Form->WorkspaceState().State(), TEditorWorkspaceState::ewsScreenLayout);
    TCharacterMap* layout = Form->TileMapFeature().ActiveMap();
    ASSERT_NE(layout, nullptr);
    layout->SetCell(3, 2, TCharacterCellRef::Create(1, 9, true));
    layout->SetCell(5, 2, TCharacterCellRef::Create(7, 4, false));
    ClickButton(TIconButtonId::ibToolSelect);
    WaitForGuard();

    test::DoubleClickAt(Canvas(), GridCell(5, 2));
    EXPECT_EQ(Form->StampWorkspace().SelectedCharacterIndex(), 0) << "no such set";
    EXPECT_EQ(Form->CharacterPreviewWindow(), nullptr);

    WaitForGuard();
    test::DoubleClickAt(Canvas(), GridCell(3, 2));
    EXPECT_EQ(Form->StampWorkspace().SelectedCharacterSetIndex(), 1);
    EXPECT_EQ(Form->StampWorkspace().SelectedCharacterIndex(), 9);
    EXPECT_TRUE(Form->StampWorkspace().SelectedCharacterAttribute());
    TCharacterPreviewWindow* preview = Form->CharacterPreviewWindow();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->Visible());
    EXPECT_EQ(preview->SelectedCharacterSetIndex(), 1);
    EXPECT_EQ(preview->SelectedCharacterIndex(), 9);
    const QPointer<TCharacterStudioForm> studio =
        preview->ContentControl()->findChild<TCharacterStudioForm*>("CharacterStudioForm");
    ASSERT_NE(studio, nullptr);
    EXPECT_TRUE(studio->isVisible());
    delete studio.data();
}

// The text tool's right click ends there: it picks no colour from the picture.
TEST_F(MainFormInputTest, ARightClickWithTheTextToolPicksNoColour)
{
    Image().SetPixel(12, 12, 2);
    Form->Session().SetActiveSlot(1);
    ClickButton(TIconButtonId::ibToolText);
    ASSERT_EQ(Form->QueryDrawTool(), TDrawTool::dtText);
    WaitForGuard();
    QTest::mouseClick(Canvas(), Qt::RightButton, Qt::NoModifier, At(12, 12));
    EXPECT_EQ(Form->Session().ActiveSlot(), 1);
}

// Leaving the program in the middle of a path point's drag leaves the point where it was, also
// when the button comes up later over the canvas.
TEST_F(MainFormInputTest, LeavingTheProgramEndsAPathPointDragWithoutMovingThePoint)
{
    const TDliAutomationTrack& track = ShowPath();
    WaitForGuard();
    const int steps = UndoCount();
    QTest::mousePress(Canvas(), Qt::LeftButton, {}, PathPoint(100, 140));
    MoveOverCanvas(PathPoint(110, 150), Qt::LeftButton);
    ASSERT_TRUE(Form->DliWorkspace().PathPreviewActive());

    emit TAppEvents::Instance().ApplicationDeactivated();
    EXPECT_FALSE(Form->DliWorkspace().PathPreviewActive()) << "the canvas no longer shows the dragged point";
    QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, PathPoint(110, 150));
    EXPECT_EQ(track.GetPoint(1).Line, 100);
    EXPECT_EQ(track.GetPoint(1).Value, 140);
    EXPECT_EQ(UndoCount(), steps);
}

// Leaving the program in the middle of a stroke shows what was drawn in the screen preview at
// once, not only when its refresh timer runs.
TEST_F(MainFormInputTest, LeavingTheProgramShowsAStrokeInTheScreenPreviewAtOnce)
{
    Form->ScreenFeature()->ShowPreview();
    TScreenPreviewWindow* preview = Form->ScreenPreviewWindow();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->Visible());
    Canvas()->activateWindow();
    WaitForGuard();
    Form->Session().SetActiveSlot(1);
    QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, At(30, 30));
    ASSERT_EQ(Image().GetPixel(30, 30), 1);
    ASSERT_TRUE(Form->ScreenFeature()->PreviewRefreshScheduled());

    emit TAppEvents::Instance().ApplicationDeactivated();
    EXPECT_FALSE(Form->ScreenFeature()->PreviewRefreshScheduled());
    const std::uint32_t screen = Form->Session().ActiveScreenContext().ActiveScreenId();
    const QImage shown = *preview->ScreenBitmap(screen, false);
    preview->InvalidateAll();
    EXPECT_EQ(shown, *preview->ScreenBitmap(screen, false)) << "the preview shows the picture as it is";
    QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, At(30, 30));
}

// Collects the areas of a widget that are painted while it lives.
class TPaintRecorder : public QObject {
public:
    explicit TPaintRecorder(QWidget* AWidget) : FWidget(AWidget) { AWidget->installEventFilter(this); }
    ~TPaintRecorder() override
    {
        if (FWidget) FWidget->removeEventFilter(this);
    }
    const QRegion& Painted() const { return FPainted; }

protected:
    bool eventFilter(QObject*, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Paint) FPainted += static_cast<QPaintEvent*>(AEvent)->region();
        return false;
    }

private:
    QPointer<QWidget> FWidget;
    QRegion FPainted;
};

// Drawing on a five-colour character picture makes new characters: the open character preview
// repaints their cells, whichever way the pixels were drawn.
struct TDrawCase {
    const char* Name;
    std::function<void(MainFormInputTest&)> Draw;
};

class MainFormCharacterPreviewTest : public MainFormInputTest, public ::testing::WithParamInterface<TDrawCase> {};

TEST_P(MainFormCharacterPreviewTest, TheOpenPreviewRepaintsTheCharactersADrawingMakes)
{
    TNewImageOptions options;
    options.GraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
    Form->NewDocument(options);
    Key(Qt::Key_F8);
    TCharacterPreviewWindow* preview = Form->CharacterPreviewWindow();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->Visible());
    QWidget* grid = preview->ContentControl()->findChild<QWidget*>("CharacterPreviewPaintBox");
    ASSERT_NE(grid, nullptr);
    Canvas()->activateWindow();
    Canvas()->setFocus();
    WaitForGuard();
    Form->Session().SetActiveSlot(1);
    QApplication::processEvents();
    const auto tile = [this](int ACharacter) { return Form->Session().CharacterDocument().GetCharacterSet(0).TileAt(ACharacter); };
    const TCharacterTile blank = tile(1);

    const TPaintRecorder painted(grid);
    GetParam().Draw(*this);
    QApplication::processEvents();
    ASSERT_FALSE(tile(1).Equals(blank)) << "the drawing made character 1";
    const TRect cell = preview->Events()->Geometry().ImageRect(1);
    EXPECT_TRUE(painted.Painted().contains(QPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2)));
}

const TDrawCase DrawCases[] = {
    {"PenStroke",
     [](MainFormInputTest& T) {
         QTest::mousePress(T.Canvas(), Qt::LeftButton, Qt::NoModifier, T.At(5, 3));
         T.MoveOverCanvas(T.At(6, 4), Qt::LeftButton);
         QTest::mouseRelease(T.Canvas(), Qt::LeftButton, Qt::NoModifier, T.At(6, 4));
     }},
    {"DrawKey",
     [](MainFormInputTest& T) {
         T.MoveOverCanvas(T.At(5, 3), Qt::NoButton);
         T.Key(Qt::Key_Space);
     }},
    {"KeyboardBrushStroke",
     [](MainFormInputTest& T) {
         T.Key(Qt::Key_B);
         T.MoveOverCanvas(T.At(5, 3), Qt::NoButton);
         QTest::keyPress(T.Form->UiControls().ScrollBox, Qt::Key_Space);
         QTest::keyRelease(T.Form->UiControls().ScrollBox, Qt::Key_Space);
     }},
};

INSTANTIATE_TEST_SUITE_P(Drawings, MainFormCharacterPreviewTest, ::testing::ValuesIn(DrawCases),
                         [](const ::testing::TestParamInfo<TDrawCase>& AInfo) { return std::string(AInfo.param.Name); });

// Deleting at the keyboard cursor takes the pixels back to the background: the preview repaints
// the character that goes.
TEST_F(MainFormInputTest, TheOpenCharacterPreviewRepaintsWhatDeleteAtTheCursorTakesAway)
{
    TNewImageOptions options;
    options.GraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
    Form->NewDocument(options);
    Form->Session().SetActiveSlot(1);
    MoveOverCanvas(At(5, 3), Qt::NoButton);
    Key(Qt::Key_Space);
    Key(Qt::Key_F8);
    TCharacterPreviewWindow* preview = Form->CharacterPreviewWindow();
    ASSERT_NE(preview, nullptr);
    QWidget* grid = preview->ContentControl()->findChild<QWidget*>("CharacterPreviewPaintBox");
    Canvas()->activateWindow();
    Canvas()->setFocus();
    QApplication::processEvents();
    const auto tile = [this](int ACharacter) { return Form->Session().CharacterDocument().GetCharacterSet(0).TileAt(ACharacter); };
    const TCharacterTile drawn = tile(1);
    ASSERT_FALSE(drawn.Equals(tile(0)));

    const TPaintRecorder painted(grid);
    Key(Qt::Key_Delete);
    QApplication::processEvents();
    ASSERT_EQ(Image().GetPixel(5, 3), 0);
    ASSERT_FALSE(tile(1).Equals(drawn)) << "character 1 is no longer used";
    const TRect cell = preview->Events()->Geometry().ImageRect(1);
    EXPECT_TRUE(painted.Painted().contains(QPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2)));
}

// With margins around the picture, the player drawn from the keyboard lands where a click of the
// pointer would have painted it.
TEST_F(MainFormInputTest, APlayersKeyboardDrawLandsUnderThePointerBesideTheMargins)
{
    ClickButton(TIconButtonId::ibOverscan);
    ASSERT_GT(Form->Session().ScreenGeometry().OverscanLeft, 0);
    Key(Qt::Key_1, Qt::AltModifier);
    Pmg().PlayerHPos()[0] = 100;
    Pmg().PlayerVisible()[0] = true;
    const auto players = [this] { return Pmg().Players()[0]; };
    const auto blank = players();
    const auto click = [this](QPoint AWhere) {
        WaitForGuard();
        QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, AWhere);
    };
    click(At(54, 60));
    const auto clicked = players();
    ASSERT_NE(clicked, blank);
    Key(Qt::Key_Z, Qt::ControlModifier);
    // Another click leaves the keyboard cursor elsewhere.
    click(At(57, 30));
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(players(), blank);

    MoveOverCanvas(At(54, 60), Qt::NoButton);
    Key(Qt::Key_Space);
    EXPECT_EQ(players(), clicked);
}

// The keyboard cursor of one screen does not carry over to another: the draw key draws inside
// the new, smaller picture.
TEST_F(MainFormInputTest, AnotherScreenStartsWithoutTheOldKeyboardCursor)
{
    MoveOverCanvas(At(150, 180), Qt::NoButton);
    ASSERT_TRUE(Form->MainCanvas().KeyboardCursorValid());
    Form->Session().ActiveScreenContext().Project().AddScreen("Ekran 2", 40, 40);
    Form->ActivateScreen(2);
    ASSERT_EQ(Image().Width(), 40);
    EXPECT_FALSE(Form->MainCanvas().KeyboardCursorValid());

    Form->Session().SetActiveSlot(1);
    Canvas()->setFocus();
    Key(Qt::Key_Space);
    EXPECT_EQ(CountPixels(1), 1);
}

// The history keys step through the main history from a work window that holds the keyboard, as
// from the canvas: no click on the main window is needed first.
class MainFormWorkWindowHistoryTest : public MainFormInputTest, public ::testing::WithParamInterface<TWorkWindowId> {};

TEST_P(MainFormWorkWindowHistoryTest, UndoAndRedoKeysReachTheMainHistory)
{
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    Form->UpdateModeSpecificControls();
    Form->SyncCharacterDocument(true);
    Form->Session().SetActiveSlot(1);
    WaitForGuard();
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(5, 5));
    ASSERT_EQ(UndoCount(), 1);

    TMainWindowCoordinator& windows = Form->WindowCoordinator();
    ASSERT_TRUE(windows.ShowWindowNear(GetParam(), Form.get(), DesktopWorkArea(Form.get())));
    QWidget* window = windows.GetWindow(GetParam()).Form;
    window->activateWindow();
    window->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const auto type = [window](Qt::Key AKey) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr && window->isAncestorOf(focus) ? focus : window, AKey, Qt::ControlModifier);
    };
    type(Qt::Key_Z);
    EXPECT_EQ(Image().GetPixel(5, 5), 0);
    EXPECT_EQ(UndoCount(), 0);
    type(Qt::Key_Y);
    EXPECT_EQ(Image().GetPixel(5, 5), 1);
    EXPECT_EQ(UndoCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Windows, MainFormWorkWindowHistoryTest,
                         ::testing::Values(TWorkWindowId::wwTilePreview, TWorkWindowId::wwCharacterPreview),
                         [](const ::testing::TestParamInfo<TWorkWindowId>& AInfo) {
                             return std::string(WorkWindowStorageName(AInfo.param));
                         });

// A history key pressed while the button is still down on the canvas: what the drag drew so far
// is one step of its own, the key takes it back (or steps forth) at once, and the rest of the
// drag draws nothing, so the step brought back by redo is the whole drawing.
struct THistoryKeyDragCase {
    const char* Name;
    std::function<void(MainFormInputTest&)> Prepare;
    // The three points of the drag on the canvas: pressed, moved to before the key, after it.
    std::function<QPoint(MainFormInputTest&, int)> Point;
    // Whether the drawing shows at that point.
    std::function<bool(MainFormInputTest&, int)> Drawn;
};

class MainFormHistoryKeyDragTest : public MainFormInputTest,
                                   public ::testing::WithParamInterface<THistoryKeyDragCase> {
public:
    // The live documents as a project file writes them.
    std::vector<std::uint8_t> Document()
    {
        TEditorSession& session = Form->Session();
        TProjectFileSettings settings;
        settings.GraphicsMode = session.GraphicsMode();
        return BuildProjectFile({&session.Image(), &session.Mask(), &session.CharacterDocument(), &session.DliProgram(),
                                 &session.PmgDocument(), &session.TileProject(), nullptr},
                                settings);
    }
    int RedoCount() const { return Form->Session().RedoManager().Count(); }
};

TEST_P(MainFormHistoryKeyDragTest, TheDragSoFarIsOneStepAndTheRestDrawsNothing)
{
    const THistoryKeyDragCase& c = GetParam();
    c.Prepare(*this);
    WaitForGuard();
    const std::vector<std::uint8_t> before = Document();
    const int steps = UndoCount();
    QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, c.Point(*this, 0));
    MoveOverCanvas(c.Point(*this, 1), Qt::LeftButton);

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(c.Drawn(*this, 1)) << "the key takes the drawing back at once";
    MoveOverCanvas(c.Point(*this, 2), Qt::LeftButton);
    QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, c.Point(*this, 2));
    EXPECT_TRUE(Document() == before) << "nothing is drawn after the key";
    EXPECT_EQ(UndoCount(), steps);
    EXPECT_EQ(RedoCount(), 1);

    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(c.Drawn(*this, 0));
    EXPECT_TRUE(c.Drawn(*this, 1));
    EXPECT_FALSE(c.Drawn(*this, 2));
    EXPECT_EQ(UndoCount(), steps + 1);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Document() == before);

    // The next drag draws again.
    WaitForGuard();
    QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, c.Point(*this, 0));
    MoveOverCanvas(c.Point(*this, 2), Qt::LeftButton);
    QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, c.Point(*this, 2));
    EXPECT_TRUE(c.Drawn(*this, 2));
}

// The drag's three pixels of the picture.
constexpr QPoint PicturePixels[] = {{10, 10}, {20, 16}, {30, 24}};

QPoint PicturePoint(MainFormInputTest& T, int AIndex)
{
    return T.At(PicturePixels[AIndex].x(), PicturePixels[AIndex].y());
}

bool PicturePixelDrawn(MainFormInputTest& T, int AIndex)
{
    return T.Image().GetPixel(PicturePixels[AIndex].x(), PicturePixels[AIndex].y()) != 0;
}

const THistoryKeyDragCase HistoryKeyDragCases[] = {
    {"PointStroke",
     [](MainFormInputTest& T) {
         T.Form->Session().SetActiveSlot(1);
         T.ClickButton(TIconButtonId::ibToolPoint);
     },
     PicturePoint, PicturePixelDrawn},
    {"Rectangle",
     [](MainFormInputTest& T) {
         T.Form->Session().SetActiveSlot(1);
         T.ClickButton(TIconButtonId::ibToolRectangle);
     },
     PicturePoint, PicturePixelDrawn},
    {"Players",
     [](MainFormInputTest& T) {
         T.Key(Qt::Key_1, Qt::AltModifier);
         T.Pmg().PlayerHPos()[0] = 100;
         T.Pmg().PlayerVisible()[0] = true;
     },
     // HPOS 100 at normal width: P0's bits are the image columns 52..59 of this four-colour picture.
     [](MainFormInputTest& T, int AIndex) { return T.At(53 + 2 * AIndex, 60 + 10 * AIndex); },
     [](MainFormInputTest& T, int AIndex) {
         int line = -1;
         return T.Form->PmgCoordinator().ScreenPixelYToNativeLine(60 + 10 * AIndex, line) &&
                T.Pmg().Players()[0][line] != 0;
     }},
    {"MapCells",
     [](MainFormInputTest& T) {
         T.Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
         T.Form->TileMapFeature().ToggleMapEditor();
         ASSERT_EQ(T.Form->WorkspaceState().State(), TEditorWorkspaceState::ewsMap);
         T.Form->Session().CharacterDocument().GetCharacterSet(0).SetUsedCount(8);
         T.Form->SelectCharacter(0, 5, false, false);
         T.Form->TileMapFeature().SelectStampSource(TStampSourceKind::sskCharacter, false);
         T.Form->SelectTool(static_cast<int>(TDrawTool::dtPoint));
     },
     [](MainFormInputTest& T, int AIndex) { return T.GridCell(2 + AIndex, 2); },
     [](MainFormInputTest& T, int AIndex) {
         return T.Form->Session().TileProject().GetMap(0).GetCell(2 + AIndex, 2).CharacterIndex == 5;
     }},
};

INSTANTIATE_TEST_SUITE_P(Drags, MainFormHistoryKeyDragTest, ::testing::ValuesIn(HistoryKeyDragCases),
                         [](const ::testing::TestParamInfo<THistoryKeyDragCase>& AInfo) {
                             return std::string(AInfo.param.Name);
                         });

// The window closed while the button is still down on the canvas: the drag so far is done first,
// so the close asks about it and Yes saves it with the rest of the project.
class MainFormCloseMidDragTest;

struct TCloseMidDragCase {
    const char* Name;
    std::function<void(MainFormCloseMidDragTest&)> Prepare;
    // What the person does before the close; the button stays down for a drag.
    std::function<void(MainFormCloseMidDragTest&)> Gesture;
    // Whether the project as read back from the file holds what the gesture did.
    std::function<bool(MainFormCloseMidDragTest&)> Kept;
    friend void PrintTo(const TCloseMidDragCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }
};

class MainFormCloseMidDragTest : public MainFormInputTest, public ::testing::WithParamInterface<TCloseMidDragCase> {
public:
    // Pressed at the first point and moved over the others, the button kept down.
    void HeldDrag(std::initializer_list<QPoint> APoints)
    {
        WaitForGuard();
        QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, *APoints.begin());
        for (const QPoint& point : APoints) MoveOverCanvas(point, Qt::LeftButton);
    }
    TScreenWorldProject& Project() const { return Form->Session().ActiveScreenContext().Project(); }
    // A character picture with character 5 as the stamp and the point tool.
    void CharacterStamp()
    {
        TNewImageOptions options;
        options.GraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
        Form->NewDocument(options);
        Form->SyncCharacterDocument(true);
        Form->Session().CharacterDocument().GetCharacterSet(0).SetUsedCount(8);
        Form->SelectCharacter(0, 5, false, false);
        Form->TileMapFeature().SelectStampSource(TStampSourceKind::sskCharacter, false);
        Form->SelectTool(static_cast<int>(TDrawTool::dtPoint));
    }
    // A world map of three cells with the only screen in the first, shown on the canvas.
    void WorldMapOfThree()
    {
        TWorldMap& map = Project().AddMap("Las", 3, 1);
        map.SetScreenId(0, 0, Project().GetScreen(0).Id());
        Form->ScreenFeature()->WorldMapOpen(map.Id());
        ASSERT_TRUE(Form->WorkspaceState().IsWorldMap());
    }
    QPoint WorldMapCell(int AX) const
    {
        int w = 1, h = 1;
        Form->WorldMapHost()->CellSize(w, h);
        return {AX * w + w / 2, WorldMapHeaderHeight + h / 2};
    }
    std::uint32_t WorldMapScreenAt(int AX) const { return Project().GetMap(0).GetScreenId(AX, 0); }
    bool MapCellsStamped(const TCharacterCellGrid& AGrid, int ARow) const
    {
        return AGrid.GetCell(0, ARow).CharacterIndex == 5 && AGrid.GetCell(1, ARow).CharacterIndex == 5;
    }
};

TEST_P(MainFormCloseMidDragTest, TheCloseAsksAboutTheDragAndYesSavesIt)
{
    const TCloseMidDragCase& c = GetParam();
    c.Prepare(*this);
    const test::TTestFolder folder;
    const std::string file = (folder / "work.orv").string();
    Form->DocumentWorkflow().SaveProjectFile(file);
    ASSERT_FALSE(Form->Session().Modified());
    c.Gesture(*this);

    std::vector<std::string> boxes;
    {
        const TModalAnswer answer([&boxes](QWidget& AWindow) {
            auto* box = qobject_cast<QMessageBox*>(&AWindow);
            ASSERT_NE(box, nullptr) << AWindow.objectName().toStdString();
            boxes.push_back(box->text().toStdString());
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
        EXPECT_TRUE(Form->close());
    }
    EXPECT_EQ(boxes, std::vector<std::string>{"Projekt zawiera niezapisane zmiany. Czy zapisac go przed zamknieciem?"});
    Form->DocumentWorkflow().OpenProjectFile(file);
    EXPECT_TRUE(c.Kept(*this));
}

const TCloseMidDragCase CloseMidDragCases[] = {
    {"PictureStroke",
     [](MainFormCloseMidDragTest& T) {
         T.Form->Session().SetActiveSlot(1);
         T.ClickButton(TIconButtonId::ibToolPoint);
     },
     [](MainFormCloseMidDragTest& T) {
         T.HeldDrag({T.At(10, 10), T.At(20, 10)});
     },
     [](MainFormCloseMidDragTest& T) { return T.Image().GetPixel(10, 10) == 1 && T.Image().GetPixel(20, 10) == 1; }},
    {"TileCells",
     [](MainFormCloseMidDragTest& T) {
         T.CharacterStamp();
         T.Form->TileMapFeature().ToggleTileEditor();
         ASSERT_TRUE(T.Form->WorkspaceState().IsTile());
     },
     [](MainFormCloseMidDragTest& T) {
         T.HeldDrag({T.GridCell(0, 1), T.GridCell(1, 1)});
     },
     [](MainFormCloseMidDragTest& T) {
         return T.MapCellsStamped(
             T.Form->Session().TileProject().GetTileSet(0).GetTile(0), 1);
     }},
    {"MapCells",
     [](MainFormCloseMidDragTest& T) {
         T.CharacterStamp();
         T.Form->TileMapFeature().ToggleMapEditor();
         ASSERT_TRUE(T.Form->WorkspaceState().IsMap());
     },
     [](MainFormCloseMidDragTest& T) {
         T.HeldDrag({T.GridCell(0, 2), T.GridCell(1, 2)});
     },
     [](MainFormCloseMidDragTest& T) {
         return T.MapCellsStamped(T.Form->Session().TileProject().GetMap(0), 2);
     }},
    {"LayoutCells",
     [](MainFormCloseMidDragTest& T) {
         T.CharacterStamp();
         T.ClickButton(TIconButtonId::ibScreenLayoutView);
         ASSERT_TRUE(T.Form->WorkspaceState().IsScreenLayout());
     },
     [](MainFormCloseMidDragTest& T) {
         T.HeldDrag({T.GridCell(0, 3), T.GridCell(1, 3)});
     },
     [](MainFormCloseMidDragTest& T) {
         const TCharacterScreen& screen = T.Form->Session().CharacterDocument().Screen();
         return (screen.GetCell(0, 3) & 0x7F) == 5 && (screen.GetCell(1, 3) & 0x7F) == 5;
     }},
    {"WorldMapBlock",
     [](MainFormCloseMidDragTest& T) {
         T.WorldMapOfThree();
         T.ClickButton(TIconButtonId::ibToolSelect);
         T.WaitForGuard();
         QTest::mouseClick(T.Canvas(), Qt::LeftButton, Qt::NoModifier, T.WorldMapCell(0));
         T.ClickButton(TIconButtonId::ibToolMove);
     },
     [](MainFormCloseMidDragTest& T) {
         T.HeldDrag({T.WorldMapCell(0), T.WorldMapCell(2)});
     },
     [](MainFormCloseMidDragTest& T) {
         return T.WorldMapScreenAt(0) == 0 && T.WorldMapScreenAt(2) == T.Project().GetScreen(0).Id();
     }},
    // A click on a cell of another screen places the chosen one only after the double-click time.
    {"WorldMapPlacementWaitingForADoubleClick",
     [](MainFormCloseMidDragTest& T) {
         T.Form->SetDoubleClickTimeQuery([] { return 5000; });
         const std::uint32_t second = T.Project().AddScreen("Ekran 2", T.Image().Width(), T.Image().Height()).Id();
         T.WorldMapOfThree();
         T.ClickButton(TIconButtonId::ibToolPoint);
         T.Form->ScreenFeature()->PreviewSelectionChanged(second);
     },
     [](MainFormCloseMidDragTest& T) {
         T.WaitForGuard();
         QTest::mouseClick(T.Canvas(), Qt::LeftButton, Qt::NoModifier, T.WorldMapCell(0));
         ASSERT_TRUE(T.Form->WorldMapClickTimer()->isActive());
     },
     [](MainFormCloseMidDragTest& T) { return T.WorldMapScreenAt(0) == T.Project().GetScreen(1).Id(); }},
    {"Players",
     [](MainFormCloseMidDragTest& T) {
         T.Key(Qt::Key_1, Qt::AltModifier);
         T.Pmg().PlayerHPos()[0] = 100;
         T.Pmg().PlayerVisible()[0] = true;
     },
     // HPOS 100 at normal width: P0's bits are the image columns 52..59 of this four-colour picture.
     [](MainFormCloseMidDragTest& T) { T.HeldDrag({T.At(53, 60), T.At(55, 70)}); },
     [](MainFormCloseMidDragTest& T) {
         int line = -1;
         return T.Form->PmgCoordinator().ScreenPixelYToNativeLine(70, line) && T.Pmg().Players()[0][line] != 0;
     }},
    {"DliPathPoint", [](MainFormCloseMidDragTest& T) { T.ShowPath(); },
     [](MainFormCloseMidDragTest& T) {
         T.HeldDrag(
             {test::DliPathPointOnCanvas(*T.Form, 100, 140), test::DliPathPointOnCanvas(*T.Form, 110, 150)});
     },
     [](MainFormCloseMidDragTest& T) {
         const TDliAutomationTrack& track =
             T.Form->Session().ActiveScreenContext().ActiveScreen()->DliAutomations().GetItem(0).GetTrack(0);
         return track.GetPoint(1).Line == 110 && track.GetPoint(1).Value == 150;
     }},
};

INSTANTIATE_TEST_SUITE_P(Drags, MainFormCloseMidDragTest, ::testing::ValuesIn(CloseMidDragCases),
                         [](const ::testing::TestParamInfo<TCloseMidDragCase>& AInfo) {
                             return std::string(AInfo.param.Name);
                         });

// The brush outline drawn at the pointer during a stroke goes with the stroke a history key takes
// back: the window shows the canvas as it was before, also while the rest of the press runs, and
// the outline follows the pointer again after the press.
TEST_F(MainFormInputTest, TheBrushOutlineGoesWithTheStrokeAHistoryKeyTakesBack)
{
    ClickButton(TIconButtonId::ibToolBrush);
    Form->Session().SetActiveSlot(2);
    WaitForGuard();
    // What the window shows around the end of the stroke, as painted last.
    const auto shown = [this] {
        QApplication::processEvents();
        const QPoint corner = Canvas()->mapTo(Form.get(), At(20, 16)) - QPoint(40, 40);
        return Form->screen()->grabWindow(Form->winId(), corner.x(), corner.y(), 80, 80).toImage();
    };
    const QImage before = shown();
    QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, At(12, 12));
    MoveOverCanvas(At(20, 16), Qt::LeftButton);
    ASSERT_NE(shown(), before) << "the stroke and the outline show";

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shown(), before);
    MoveOverCanvas(At(22, 17), Qt::LeftButton);
    QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, At(22, 17));
    EXPECT_EQ(shown(), before);
    MoveOverCanvas(At(21, 16));
    EXPECT_NE(shown(), before) << "the outline at the pointer";
}

} // namespace
} // namespace orvik::main_form_input_tests
