/*
 * Drives a real main window through its canvas guides, its thumbnail window and the header strips
 * of the screen layout view. Mouse events go to the rulers, popups or canvas, and the checks then
 * read the active screen's guide collection, the guide controller's drag and hover state, the undo
 * count and the state of the buttons. Guides added straight to the collection make no undo step,
 * so tests use that for their starting state and count only the steps made through the window. A
 * command that opens a modal window needs its TModalAnswer alive beforehand, because the command
 * returns only after that window has closed.
 */
#include "mainwindow/ui/MainForm.h"
#include "MainFormFixture.h"

#include "canvas/MainCanvasController.h"
#include "canvas/ui/ThumbnailWindow.h"
#include "filedialog/OrvFileDialogRequest.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainCanvasGuideCoordinator.h"
#include "mainwindow/coordinators/MainDocumentWorkflow.h"
#include "mainwindow/coordinators/MainThumbnailCoordinator.h"
#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "mainwindow/coordinators/NewImageOptions.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/CanvasGuides.h"
#include "model/CharacterGraphics.h"
#include "model/DliColorProgram.h"
#include "model/ScreenWorldModel.h"
#include "platform/TestFolder.h"
#include "platform/qt/PopupForm.h"
#include "shell/IconLayout.h"
#include "shell/ui/IconPicker.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "shell/ui/PickerGrid.h"
#include "shell/ui/VisualStyles.h"
#include "shell/ui/WorkspaceDockHost.h"
#include "support/ModalAnswer.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/TileWorkspacePresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QCheckBox>
#include <QImage>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orvik::main_form_guides_tests {
namespace {

namespace fs = std::filesystem;

using enum TCanvasGuideOrientation;

class MainFormGuidesTest : public test::TMainFormFixture {
protected:
    // Looks up the active screen on each call, so the same expression means another collection
    // once the screen has changed. A reference kept across a screen switch, an undo or a newly
    // opened document would not follow that change.
    TCanvasGuideCollection& Guides() { return Form->Session().ActiveScreenContext().ActiveScreen()->Guides(); }
    QWidget* TopRuler() const { return Form->UiControls().HorizontalGuideRulerPaintBox; }
    QWidget* LeftRuler() const { return Form->UiControls().VerticalGuideRulerPaintBox; }
    int UndoCount() const { return Form->Session().UndoManager().Count(); }
    // Read-only on purpose of use: tests look at the drag and hover state here, while changes go
    // through ruler events, keys or commands.
    const TCanvasGuideController& Controller() { return Form->CanvasGuideCoordinator().Controller(); }

    // Where the middle of picture column x lies on the top ruler.
    QPoint ColumnOnRuler(int x) const
    {
        // At() may scroll the canvas, so it has to run before the mapping to global coordinates;
        // mapping first would use the old scroll position. Only the column matters on this ruler,
        // so the canvas y is replaced by 0 and the result is moved 12 points down.
        const QPoint canvas = At(x, 0);
        return TopRuler()->mapFromGlobal(Canvas()->mapToGlobal(QPoint(canvas.x(), 0))) + QPoint(0, 12);
    }
    // Where a vertical guide at column x stands on the top ruler.
    QPoint GuideOnRuler(int x) const
    {
        // A guide stands on the left edge of its column, while At() gives the column's centre.
        // With pixels 8 points wide the centre of column 12 is at 96 + 4, and taking 4 off gives
        // the edge at 96. Both sides halve the width with the same integer division, so odd widths
        // cancel out too.
        const std::int32_t pw = Form->ViewportCoordinator().PixelScreenWidth();
        return ColumnOnRuler(x) - QPoint(pw / 2, 0);
    }
    QPoint RowOnRuler(int y) const
    {
        // The same mapping with the axes swapped: the row decides, and the 12 points go to the
        // right. As above, At() must scroll before the mapping.
        const QPoint canvas = At(0, y);
        return LeftRuler()->mapFromGlobal(Canvas()->mapToGlobal(QPoint(0, canvas.y()))) + QPoint(12, 0);
    }
};

// The steps build on each other: a vertical guide at 12, the same spot again, a horizontal guide
// at 30, then the vertical one deleted. The undo count goes 1, 1, 2, 3 along with them.
TEST_F(MainFormGuidesTest, RulerDoubleClickAddsOrSelectsRightClickDeletesOneUndoStepEach)
{
    ASSERT_TRUE(TopRuler()->isVisible());
    ASSERT_TRUE(LeftRuler()->isVisible());
    QTest::mouseDClick(TopRuler(), Qt::LeftButton, Qt::NoModifier, ColumnOnRuler(12));
    ASSERT_EQ(Guides().Count(), 1);
    EXPECT_EQ(Guides().Items(0).Orientation(), cgoVertical);
    EXPECT_EQ(Guides().Items(0).Position(), 12);
    EXPECT_EQ(UndoCount(), 1);
    // The status line names the orientation and the position of the guide just added.
    EXPECT_EQ(Form->StatusText(), "Linia pomocnicza: Pionowa | Pozycja: 12");
    EXPECT_EQ(Form->QueryUndoDescription().empty(), false);

    QTest::mouseDClick(TopRuler(), Qt::LeftButton, Qt::NoModifier, ColumnOnRuler(12));
    EXPECT_EQ(Guides().Count(), 1) << "the guide already there is selected";
    EXPECT_EQ(UndoCount(), 1);
    // Selection shows as the hover id, so the second double click has an effect even though it
    // adds neither a guide nor an undo step.
    EXPECT_EQ(Controller().HoverGuideId(), Guides().Items(0).Id());

    QTest::mouseDClick(LeftRuler(), Qt::LeftButton, Qt::NoModifier, RowOnRuler(30));
    ASSERT_EQ(Guides().Count(), 2);
    EXPECT_EQ(Guides().Items(1).Orientation(), cgoHorizontal);
    EXPECT_EQ(Guides().Items(1).Position(), 30);
    EXPECT_EQ(UndoCount(), 2);

    // The distance is measured from the guide's own line, hence GuideOnRuler: starting from the
    // column's centre would add half a pixel width to it. Five points still hit the guide and six
    // miss it.
    QTest::mouseClick(TopRuler(), Qt::RightButton, Qt::NoModifier, GuideOnRuler(12) + QPoint(6, 0));
    EXPECT_EQ(Guides().Count(), 2) << "6 points away";
    EXPECT_EQ(UndoCount(), 2);
    QTest::mouseClick(TopRuler(), Qt::RightButton, Qt::NoModifier, GuideOnRuler(12) + QPoint(5, 0));
    EXPECT_EQ(Guides().Count(), 1);
    // The vertical guide was the first item, so after its deletion the horizontal one moves up to
    // index 0.
    EXPECT_EQ(Guides().Items(0).Orientation(), cgoHorizontal);
    EXPECT_EQ(UndoCount(), 3);
    EXPECT_TRUE(Form->Session().Modified());
}

TEST_F(MainFormGuidesTest, ADragMovesAGuideOnlyWhenReleasedElsewhere)
{
    // Added straight to the model, so the undo count starts at 0 and the first step seen is the
    // drag's own.
    const std::uint32_t id = Guides().Add(cgoVertical, 20).Id();
    const QPoint start = ColumnOnRuler(20);
    QTest::mousePress(TopRuler(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(TopRuler(), ColumnOnRuler(25));
    // The status line follows the drag before the button is released, though nothing has been
    // recorded yet.
    EXPECT_EQ(Form->StatusText(), "Linia pomocnicza: Pionowa | Pozycja: 25");
    EXPECT_EQ(TopRuler()->cursor().shape(), Qt::SizeHorCursor);
    // The pointer goes to 25 and comes back to 20, so the guide did move on the way; only the
    // place of the release decides whether a step is made.
    QTest::mouseMove(TopRuler(), start);
    QTest::mouseRelease(TopRuler(), Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_EQ(Guides().FindById(id)->Position(), 20);
    EXPECT_EQ(UndoCount(), 0) << "released where it started";

    QTest::mousePress(TopRuler(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(TopRuler(), ColumnOnRuler(31));
    QTest::mouseRelease(TopRuler(), Qt::LeftButton, Qt::NoModifier, ColumnOnRuler(31));
    // From 20 to 31 is a real move and makes one step, however many pointer moves lead there.
    EXPECT_EQ(Guides().FindById(id)->Position(), 31);
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_EQ(Form->StatusText(), "Linia pomocnicza: Pionowa | Pozycja: 31");

    // Undo brings the guide back where it was.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Guides().FindById(id)->Position(), 20);
}

// Escape puts a dragged guide back and goes no further: the selection on the canvas stays.
TEST_F(MainFormGuidesTest, EscapePutsADraggedGuideBackAndIsNotPassedOn)
{
    // The guide is added without an undo step, so the count of 0 at the end shows that the
    // cancelled drag recorded nothing either.
    const std::uint32_t id = Guides().Add(cgoVertical, 20).Id();
    ClickButton(TIconButtonId::ibToolSelect);
    // The selection has to exist before the guide is taken hold of: it is what a passed-on Escape
    // would drop.
    Drag(At(5, 5), At(12, 12));
    ASSERT_TRUE(Form->MainCanvas().GetHasSelection());

    QTest::mousePress(TopRuler(), Qt::LeftButton, Qt::NoModifier, ColumnOnRuler(20));
    QTest::mouseMove(TopRuler(), ColumnOnRuler(31));
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Controller().Dragging());
    // The button is still down after Escape, so a user's hand goes on to move and let go. These
    // two events must not pick the guide up again or drop it at 33.
    QTest::mouseMove(TopRuler(), ColumnOnRuler(33));
    QTest::mouseRelease(TopRuler(), Qt::LeftButton, Qt::NoModifier, ColumnOnRuler(33));
    EXPECT_EQ(Guides().FindById(id)->Position(), 20);
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_TRUE(Form->MainCanvas().GetHasSelection());

    // With no guide held, Escape drops the selection as before.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Form->MainCanvas().GetHasSelection());
}

// Guide ids count per screen: screen 1 (saved in a project file first) and the new screen 2 each
// have guide 1, at column 20 and 40.
class MainFormScreenGuidesTest : public MainFormGuidesTest {
protected:
    // The order matters: the dialog runner is set before the save needs it, guide 1 is added
    // before the save so that the file holds it, and screen 2 comes only afterwards. Tests
    // therefore start with screen 2 active and a file that knows screen 1 alone.
    MainFormScreenGuidesTest()
    {
        // Stands in for both the save and the open dialog, since it ignores the request and
        // answers with the same project file each time. A later F3 thus reads back what the
        // constructor saved.
        Form->SetFileDialogRunner([this](const TOrvFileDialogRequest&, TOrvFileDialogResult& AResult) {
            AResult.Accepted = true;
            AResult.FileNames = {Saved.string()};
            AResult.SelectedFilterId = AResult.SelectedFormatId = TOrvFileFormatId::offProject;
            return true;
        });
        Id = Guides().Add(cgoVertical, 20).Id();
        Form->DocumentWorkflow().ExecuteSave();
        // Must exist before NewScreen() is called, because that call waits in the dialog until OK
        // is clicked.
        TModalAnswer answer([](QWidget& AWindow) {
            if (AWindow.objectName() == "NewScreenDialog")
                QTest::mouseClick(AWindow.findChild<QPushButton*>("OkButton"), Qt::LeftButton);
        });
        Form->ScreenFeature()->NewScreen();
        EXPECT_EQ(ActiveScreen(), 2u);
        // The new guide must get the same id as the one on screen 1. Without this clash the tests
        // below would prove little: a leftover id would find no guide on the other screen instead
        // of the wrong one.
        EXPECT_EQ(Guides().Add(cgoVertical, 40).Id(), Id);
    }
    std::uint32_t ActiveScreen() const { return Form->Session().ActiveScreenContext().ActiveScreenId(); }

    // Declared before Saved, whose initializer reads the folder's path; members are initialized in
    // the order of their declaration.
    test::TTestFolder Folder;
    const fs::path Saved = Folder.Path() / "guides.orv";
    std::uint32_t Id = 0;
};

// One way for the active screen to change. Name also becomes the test's name in gtest, so it must
// be unique and made of letters, digits and underscores. Run gets the fixture from outside the
// class and can reach only its public members, such as Key() and Form.
struct TScreenGoesCase {
    const char* Name;
    std::function<void(MainFormScreenGuidesTest&)> Run;
};

class MainFormGuideDragScreenTest : public MainFormScreenGuidesTest,
                                    public ::testing::WithParamInterface<TScreenGoesCase> {};

// Screen 2's guide dragged while screen 1 comes back: the drag ends there, and its release moves
// no guide of screen 1.
TEST_P(MainFormGuideDragScreenTest, ADragEndsWithItsScreen)
{
    // The button stays down through the screen change below; the matching release comes only after
    // screen 1 is back.
    QTest::mousePress(TopRuler(), Qt::LeftButton, Qt::NoModifier, ColumnOnRuler(40));
    QTest::mouseMove(TopRuler(), ColumnOnRuler(60));
    ASSERT_TRUE(Controller().Dragging());
    {
        // A question about the changed document is answered No.
        TModalAnswer answer([](QWidget& AWindow) {
            // Only message boxes are handled; the file dialog does not come up as a window,
            // because the runner set in the fixture answers it.
            if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) box->button(QMessageBox::No)->click();
        });
        GetParam().Run(*this);
    }
    ASSERT_EQ(ActiveScreen(), 1u);
    EXPECT_FALSE(Controller().Dragging());
    // Counted after the screen change, since an undo or a newly opened project alters the count by
    // itself. What matters is that the release adds nothing to it.
    const int steps = UndoCount();
    QTest::mouseMove(TopRuler(), ColumnOnRuler(70));
    QTest::mouseRelease(TopRuler(), Qt::LeftButton, Qt::NoModifier, ColumnOnRuler(70));
    // Screen 1 has a guide with the dragged guide's id. A drag that outlived its screen would move
    // it from 20 to 70 here.
    EXPECT_EQ(Guides().FindById(Id)->Position(), 20);
    EXPECT_EQ(UndoCount(), steps);
}

// Two ways back to screen 1: undoing the creation of screen 2, and opening the project that was
// saved before screen 2 existed.
INSTANTIATE_TEST_SUITE_P(
    Ways, MainFormGuideDragScreenTest,
    ::testing::Values(TScreenGoesCase{"UndoOfTheNewScreen",
                                      [](MainFormScreenGuidesTest& T) { T.Key(Qt::Key_Z, Qt::ControlModifier); }},
                      TScreenGoesCase{"OpeningTheProject",
                                      [](MainFormScreenGuidesTest& T) { T.Key(Qt::Key_F3); }}),
    [](const ::testing::TestParamInfo<TScreenGoesCase>& AInfo) { return std::string(AInfo.param.Name); });

class MainFormSelectedGuideScreenTest : public MainFormScreenGuidesTest,
                                        public ::testing::WithParamInterface<TScreenGoesCase> {};

// The guide selected on screen 1 is not shown selected on screen 2 once that comes up.
TEST_P(MainFormSelectedGuideScreenTest, TheSelectedGuideStaysWithItsScreen)
{
    // A line on screen 2, whose undo brings screen 2 back up.
    ClickButton(TIconButtonId::ibToolLine);
    // The line is the newest undo step and belongs to screen 2. Switching to screen 1 by hand
    // afterwards leaves it there for the undo case to take back.
    Drag(At(5, 5), At(12, 12));
    Form->ActivateScreen(1);
    ASSERT_EQ(ActiveScreen(), 1u);
    // A guide already stands at column 20, so the double click selects it without a new undo step.
    // A step here would be the one that Ctrl+Z takes back, and screen 2 would not come up.
    QTest::mouseDClick(TopRuler(), Qt::LeftButton, Qt::NoModifier, ColumnOnRuler(20));
    ASSERT_EQ(Controller().HoverGuideId(), Id);
    GetParam().Run(*this);
    // Not compared with 2, because the screen list case ends on a freshly added screen.
    ASSERT_NE(ActiveScreen(), 1u);
    // 0 stands for no guide. The id of screen 1's guide would also fit the guide at column 40 on
    // screen 2, which would then look selected although nobody chose it.
    EXPECT_EQ(Controller().HoverGuideId(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MainFormSelectedGuideScreenTest,
    ::testing::Values(TScreenGoesCase{"UndoOfAStepOnScreen2",
                                      [](MainFormScreenGuidesTest& T) { T.Key(Qt::Key_Z, Qt::ControlModifier); }},
                      TScreenGoesCase{"ScreenList",
                                      [](MainFormScreenGuidesTest& T) {
                                          // Adds a further screen to the project and activates it
                                          // directly, without going through the undo history.
                                          TScreenWorldProject& project = T.Form->Session().ActiveScreenContext().Project();
                                          T.Form->ActivateScreen(project.AddScreen("Ekran 2", 160, 192).Id());
                                      }}),
    [](const ::testing::TestParamInfo<TScreenGoesCase>& AInfo) { return std::string(AInfo.param.Name); });

// An undo during a drag puts the guide back as Escape does: the release moves nothing and leaves
// the step it took back to redo.
TEST_F(MainFormGuidesTest, AnUndoDuringADragPutsTheGuideBackAndKeepsTheRedo)
{
    // Leaves no undo step, so the pixel drawn below is the only one and Ctrl+Z during the drag has
    // exactly that to take back.
    const std::uint32_t id = Guides().Add(cgoVertical, 20).Id();
    Form->Session().SetActiveSlot(1);
    ClickButton(TIconButtonId::ibToolPoint);
    // Choosing a tool can leave the workspace closed to the mouse for a moment; a click sent too
    // early would draw nothing.
    WaitForGuard();
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(5, 5));
    ASSERT_EQ(UndoCount(), 1);

    QTest::mousePress(TopRuler(), Qt::LeftButton, Qt::NoModifier, ColumnOnRuler(20));
    QTest::mouseMove(TopRuler(), ColumnOnRuler(31));
    // One key press does two things here: it ends the drag with the guide back at 20, and it takes
    // back the pixel at (5, 5).
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(Controller().Dragging());
    QTest::mouseMove(TopRuler(), ColumnOnRuler(33));
    QTest::mouseRelease(TopRuler(), Qt::LeftButton, Qt::NoModifier, ColumnOnRuler(33));
    EXPECT_EQ(Guides().FindById(id)->Position(), 20);
    EXPECT_EQ(Image().GetPixel(5, 5), 0);
    EXPECT_EQ(UndoCount(), 0);
    Key(Qt::Key_Y, Qt::ControlModifier);
    // The pixel comes back only if the release after the undo recorded no new step, as a new step
    // would replace the one waiting for redo.
    EXPECT_EQ(Image().GetPixel(5, 5), 1);
}

TEST_F(MainFormGuidesTest, TheGuideOverTheLimitIsRefusedInAnErrorBoxWithoutAnUndoStep)
{
    // Fills the screen up to the limit with horizontal guides at 1000 and beyond. The double click
    // asks for a vertical one at column 12, so it cannot end in selecting a guide that is already
    // there and has to meet the limit.
    for (int i = 0; i < MaxCanvasGuides; ++i) Guides().Add(cgoHorizontal, 1000 + i);
    std::vector<std::string> boxes;
    {
        // Every modal window must be a message box here; any other one fails the test at once.
        TModalAnswer answer([&](QWidget& AWindow) {
            auto* box = qobject_cast<QMessageBox*>(&AWindow);
            ASSERT_NE(box, nullptr);
            boxes.push_back(box->text().toStdString());
            box->button(QMessageBox::Ok)->click();
        });
        QTest::mouseDClick(TopRuler(), Qt::LeftButton, Qt::NoModifier, ColumnOnRuler(12));
    }
    EXPECT_EQ(boxes, std::vector<std::string>{"Ekran nie moze miec wiecej niz 4096 linii pomocniczych."});
    EXPECT_EQ(Guides().Count(), MaxCanvasGuides);
    // The guides added directly made no steps, so a count of 0 means the refused one left none
    // behind.
    EXPECT_EQ(UndoCount(), 0);
}

TEST_F(MainFormGuidesTest, TheGuidesButtonShowsAndHidesThemOneUndoStepEach)
{
    QWidget* button = Form->UiShell().GetButton(TIconButtonId::ibCanvasGuides);
    const bool visible = Guides().Visible();
    // The second click brings back the first state but still counts as a step of its own, so the
    // count follows the number of clicks and not the net change.
    for (int click = 1; click <= 2; ++click) {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(Guides().Visible(), click == 1 ? !visible : visible) << click;
        EXPECT_EQ(UndoCount(), click);
    }
    EXPECT_EQ(Form->Session().UndoManager().Newest()->Description, "Pokaz/ukryj linie pomocnicze");
}

// The guides button is pressed exactly while the guides show, from the window's start on: after a
// click, after the settings are confirmed (hidden guides and shown ones), after an undo and after a
// new picture.
TEST_F(MainFormGuidesTest, TheGuidesButtonShowsTheGuidesStateFromTheStartAndAfterEveryChange)
{
    TSpeedButton* button = Form->UiShell().GetButton(TIconButtonId::ibCanvasGuides);
    ASSERT_NE(button, nullptr);
    // Compares the ruler and the button with the model, not with each other, so the two cannot
    // agree on a wrong state unnoticed.
    const auto expectState = [&](const char* AWhen) {
        SCOPED_TRACE(AWhen);
        EXPECT_EQ(TopRuler()->isVisible(), Guides().Visible());
        EXPECT_EQ(button->Down(), Guides().Visible());
    };
    ASSERT_TRUE(Guides().Visible()) << "a new screen shows its guides";
    expectState("at the start");
    // The guides show at the start, so the first click hides them and the second shows them again;
    // the loop's values have to keep that order.
    for (const bool visible : {false, true}) {
        SCOPED_TRACE(visible ? "shown" : "hidden");
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(Guides().Visible(), visible);
        expectState("after a click");
        {
            TModalAnswer answer([](QWidget& AWindow) {
                auto* ok = AWindow.findChild<QPushButton*>("SettingsOkButton");
                ASSERT_NE(ok, nullptr) << AWindow.objectName().toStdString();
                QTest::mouseClick(ok, Qt::LeftButton);
            });
            // The settings are confirmed unchanged. Applying them must not put the button or the
            // ruler out of step with the screen.
            Form->ShowSettings();
        }
        expectState("after the settings' OK");
    }
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_FALSE(Guides().Visible());
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(Guides().Visible());
    expectState("after an undo");
    // Hidden again on purpose: had they been showing, the new picture's visible guides could not
    // be told from a state left over from the old one.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_FALSE(Guides().Visible());
    {
        // The new picture replaces the one with hidden guides, its question answered yes.
        TModalAnswer answer([](QWidget& AWindow) {
            if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                // The button is found by its role, so its caption does not matter. The function
                // returns right after the click, since the box is closing; without a yes button
                // the box is rejected so that the command does not hang.
                for (QAbstractButton* yes : box->buttons())
                    if (box->buttonRole(yes) == QMessageBox::YesRole) return yes->click();
                return box->reject();
            }
            auto* ok = AWindow.findChild<QAbstractButton*>("OkButton");
            ASSERT_NE(ok, nullptr) << AWindow.objectName().toStdString();
            ok->click();
        });
        Key(Qt::Key_F2);
    }
    QApplication::processEvents();
    ASSERT_TRUE(Guides().Visible());
    expectState("after a new picture's OK");
}

TEST_F(MainFormGuidesTest, TheGuidesPopupAddsOnceAsksBeforeClearingAndSelectsOnTheRulers)
{
    // The popup is opened at the guides button, the same place a user opens it from.
    QWidget* anchor = Form->UiShell().GetButton(TIconButtonId::ibCanvasGuides);
    // A move without a button: the canvas remembers where new guides go.
    QMouseEvent move(QEvent::MouseMove, At(7, 9), Canvas()->mapToGlobal(At(7, 9)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(Canvas(), &move);
    std::vector<std::string> questions;
    // Captured by reference in the hook, so changing it between two popups changes the answer to
    // the next question.
    QMessageBox::ButtonRole answer = QMessageBox::NoRole;
    std::vector<int> rows;
    // Runs the popup once. The same hook has to serve both windows, because clicking Clear inside
    // AInside opens the question while the popup is still up and its call has not returned. The
    // popup is then closed with mrCancel, which does not take back what was done in it: changes
    // apply as the buttons are clicked.
    const auto runPopup = [&](const std::function<void(QWidget&)>& AInside) {
        TModalAnswer hook([&](QWidget& AWindow) {
            if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                questions.push_back(box->text().toStdString());
                for (QAbstractButton* button : box->buttons())
                    if (box->buttonRole(button) == answer) button->click();
                return;
            }
            AInside(AWindow);
            if (auto* popup = dynamic_cast<TRetroPopupForm*>(&AWindow)) popup->SetModalResult(mrCancel);
        });
        Form->ShowCanvasGuidesPopup(anchor);
    };
    runPopup([&](QWidget& APopup) {
        auto* list = APopup.findChild<QTreeWidget*>("CanvasGuidesListView");
        auto* add = APopup.findChild<QToolButton*>("AddHorizontalGuideButton");
        ASSERT_NE(list, nullptr);
        ASSERT_NE(add, nullptr);
        // With no guides on the screen there is nothing to delete or clear, so both buttons start
        // disabled.
        EXPECT_FALSE(APopup.findChild<QToolButton*>("DeleteCanvasGuideButton")->isEnabled());
        EXPECT_FALSE(APopup.findChild<QToolButton*>("ClearCanvasGuidesButton")->isEnabled());
        // The canvas was last pointed at (7, 9), so a horizontal guide goes to row 9 and a
        // vertical one to column 7. The second click finds row 9 taken and adds nothing, which
        // leaves two rows after three clicks.
        add->click();
        add->click();
        APopup.findChild<QToolButton*>("AddVerticalGuideButton")->click();
        rows.push_back(list->topLevelItemCount());
        EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString(), "Pozioma");
        EXPECT_EQ(list->topLevelItem(0)->text(1).toStdString(), "9") << "under the last canvas position";
        EXPECT_EQ(list->topLevelItem(1)->text(1).toStdString(), "7");
        EXPECT_TRUE(list->topLevelItem(1)->isSelected());
    });
    // One element with the value 2: the popup's checks ran exactly once and saw two guides.
    EXPECT_EQ(rows, std::vector<int>{2});
    EXPECT_EQ(Guides().Count(), 2);
    EXPECT_EQ(UndoCount(), 2) << "the second horizontal add only selects";
    EXPECT_EQ(Controller().HoverGuideId(), Guides().Items(1).Id());

    // No comes first, so the guides are still there for the second popup, where Yes removes both
    // in one undo step. The count goes from 2 to 3.
    for (QMessageBox::ButtonRole role : {QMessageBox::NoRole, QMessageBox::YesRole}) {
        answer = role;
        runPopup([](QWidget& APopup) { APopup.findChild<QToolButton*>("ClearCanvasGuidesButton")->click(); });
    }
    EXPECT_EQ(questions, (std::vector<std::string>{"Usunac wszystkie linie pomocnicze aktywnego ekranu?",
                                                   "Usunac wszystkie linie pomocnicze aktywnego ekranu?"}));
    EXPECT_EQ(Guides().Count(), 0);
    EXPECT_EQ(UndoCount(), 3) << "declining left no step";
}

// Ctrl+click on a popup button gives it another icon in developer mode; elsewhere it is a click.
TEST_F(MainFormGuidesTest, ACtrlClickInTheGuidesPopupRepicksTheIconOnlyInDeveloperMode)
{
    const TIconButtonId id = TIconButtonId::ibCanvasGuideAddHorizontal;
    const std::int32_t before = Form->UiShell().GetIconIndex(id);
    // The picker below takes its first cell, which is icon 0. If the button had that icon already,
    // a change could not be seen.
    ASSERT_NE(before, 0);
    // Guides is the total so far, not the number added in the case: the first case adds one, and
    // in the second it stays at one because the picker comes up instead. Icon is the index
    // expected after the case.
    const struct {
        bool Developer;
        int Pickers;
        int Guides;
        std::int32_t Icon;
    } cases[] = {{false, 0, 1, before}, {true, 1, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Developer);
        Form->SetDeveloperMode(c.Developer);
        int pickers = 0;
        // Called again for the picker while the call for the popup is still inside its mouse
        // click, so one hook has to tell the two windows apart.
        TModalAnswer hook([&](QWidget& AWindow) {
            if (auto* picker = qobject_cast<TIconPickerForm*>(&AWindow)) {
                ++pickers;
                QTest::mouseClick(picker->Grid(), Qt::LeftButton, {}, picker->Grid()->CellRect(0, 0).center());
                picker->OkButton()->click();
                return;
            }
            auto* add = AWindow.findChild<QToolButton*>("AddHorizontalGuideButton");
            ASSERT_NE(add, nullptr);
            QTest::mouseClick(add, Qt::LeftButton, Qt::ControlModifier);
            if (auto* popup = dynamic_cast<TRetroPopupForm*>(&AWindow)) popup->SetModalResult(mrCancel);
        });
        Form->ShowCanvasGuidesPopup(Form->UiShell().GetButton(TIconButtonId::ibCanvasGuides));
        EXPECT_EQ(pickers, c.Pickers);
        EXPECT_EQ(Guides().Count(), c.Guides);
        EXPECT_EQ(Form->UiShell().GetIconIndex(id), c.Icon);
    }
    // The newly picked icon is also written to disk, to the icon layout file.
    EXPECT_TRUE(std::filesystem::exists(IconLayoutFilePath()));
}

TEST_F(MainFormGuidesTest, ThumbnailClicksRecentreTheMainViewAndClosingReleasesTheButton)
{
    // A zoom that makes the picture larger than the window, so that the view can move.
    Form->ViewportCoordinator().SetZoomByIndex(5, true);
    TSpeedButton* button = Form->UiShell().GetButton(TIconButtonId::ibThumbnail);
    Form->ToggleThumbnailCommand();
    TThumbnailWindow* window = Form->ThumbnailWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->Visible());
    EXPECT_TRUE(button->Down());
    EXPECT_TRUE(window->RefreshTimer()->isActive());

    const std::int32_t size = window->PixelSize();
    const std::int32_t aspect = Form->ViewportCoordinator().PixelAspectX();
    // Ten pixels from the right and bottom edges, far from where the zoomed view starts, so the
    // view has to scroll to show it.
    const TPoint target{Form->ViewportCoordinator().ScreenPixelWidth() - 10,
                        Form->ViewportCoordinator().ScreenPixelHeight() - 10};
    // Turns the picture position into a thumbnail position. The pixel aspect widens only the
    // columns: with a size of 2 and an aspect of 2, column 150 is at 150 * 2 * 2 + 1 = 601 and row
    // 182 at 182 * 2 + 1 = 365. The 1 moves the point inside the pixel instead of onto its edge.
    QTest::mouseClick(window->PaintBox(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(target.X * size * aspect + 1, target.Y * size + 1));
    const TRect view = Form->ViewportCoordinator().VisibleScreenRect();
    EXPECT_TRUE(target.X >= view.Left && target.X < view.Right && target.Y >= view.Top && target.Y < view.Bottom)
        << view.Left << "," << view.Top << " " << view.Right << "," << view.Bottom;
    EXPECT_GT(Form->UiControls().ScrollBox->horizontalScrollBar()->value(), 0);

    // Removed first, so that the file found after closing can only come from the close itself.
    std::filesystem::remove(Program.SettingsFile());
    window->Form()->close();
    EXPECT_FALSE(window->Visible());
    EXPECT_FALSE(button->Down());
    EXPECT_FALSE(window->RefreshTimer()->isActive());
    EXPECT_TRUE(std::filesystem::exists(Program.SettingsFile())) << "closing writes the settings";

    // The title buttons' close request closes it too, docked or floating.
    Form->ToggleThumbnailCommand();
    ASSERT_TRUE(button->Down());
    // Docked first, so the close request below meets a docked window, whereas the close above met
    // the window's own form.
    Form->ThumbnailCoordinator().DockAction(TWorkspaceDockAction::wdaLeft);
    EXPECT_TRUE(Form->WindowCoordinator().IsVisible(TWorkWindowId::wwThumbnail));
    EXPECT_FALSE(window->Floating());
    Form->ThumbnailCoordinator().DockAction(TWorkspaceDockAction::wdaClose);
    EXPECT_FALSE(Form->WindowCoordinator().IsVisible(TWorkWindowId::wwThumbnail));
    EXPECT_FALSE(button->Down());
}

TEST_F(MainFormGuidesTest, ThumbnailOptionsChangeThePixelSizeOnlyOnOk)
{
    Form->ToggleThumbnailCommand();
    TThumbnailWindow* window = Form->ThumbnailWindow();
    // Cancel runs first, while the pixel index is still 1. The other way round, the 5 set by OK
    // would hide a cancel that wrongly applied its choice.
    for (const bool ok : {false, true}) {
        TModalAnswer hook([ok](QWidget& APopup) {
            APopup.findChild<QComboBox*>("ThumbnailPixelCombo")->setCurrentIndex(5);
            APopup.findChild<QCheckBox*>("ThumbnailAlwaysOnTopCheck")->setChecked(true);
            if (ok) APopup.findChild<QPushButton*>("ThumbnailOkButton")->click();
            else dynamic_cast<TRetroPopupForm&>(APopup).SetModalResult(mrCancel);
        });
        // Both runs make the same choices in the popup and differ only in how it is closed;
        // neither the window nor the saved state may change on cancel.
        Form->ShowThumbnailOptions();
        EXPECT_EQ(Form->State().ThumbnailPixelIndex, ok ? 5 : 1);
        EXPECT_EQ(window->PixelIndex(), ok ? 5 : 1);
        EXPECT_EQ(window->AlwaysOnTop(), ok);
    }
    // Index 5 draws each picture pixel 8 points high and 8 times the aspect wide. With 160 columns
    // and an aspect of 2 that makes 8 * 160 * 2 + 1 = 2561 points.
    EXPECT_EQ(window->PaintBox()->width(), 8 * Form->ViewportCoordinator().ScreenPixelWidth() *
                                                   Form->ViewportCoordinator().PixelAspectX() + 1);
}

// Counts the paints a widget receives.
class TPaintCounter : public QObject {
public:
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Paint) ++Count;
        // False lets the event go on to the widget, which still paints as usual; true would
        // swallow the paint.
        return false;
    }
};

// With the thumbnail open (F9), every kind of tool run is repainted there by the window's next
// refresh tick, a brush stroke already while the button is held; nothing repaints it while nothing
// changes.
TEST_F(MainFormGuidesTest, AStrokeShowsInTheOpenThumbnailAtItsNextRefreshTick)
{
    const auto press = [this](int x, int y) { QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, At(x, y)); };
    // Sent directly to the canvas with the left button marked as held, as a brush stroke goes on
    // only while the move reports the button.
    const auto moveHeld = [this](int x, int y) {
        QMouseEvent move(QEvent::MouseMove, At(x, y), Canvas()->mapToGlobal(At(x, y)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(Canvas(), &move);
    };
    // Prepare runs before the thumbnail is watched and Stroke afterwards, so only the paints that
    // Stroke causes count towards the result.
    const struct {
        const char* Name;
        TAtariGraphicsMode Mode;
        std::function<void()> Prepare;
        std::function<void()> Stroke;
    } cases[] = {
        {"point", TAtariGraphicsMode::agmFourColorWide, [this] { Key(Qt::Key_P); },
         [this] { QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(7, 8)); }},
        // The press began the stroke before the window was watched.
        {"brush held", TAtariGraphicsMode::agmFourColorWide,
         [&] {
             Key(Qt::Key_B);
             WaitForGuard();
             press(10, 10);
             moveHeld(12, 10);
         },
         [&] { moveHeld(20, 12); }},
        {"line", TAtariGraphicsMode::agmFourColorWide, [this] { ClickButton(TIconButtonId::ibToolLine); },
         [this] { Drag(At(10, 20), At(30, 40)); }},
        {"keyboard draw", TAtariGraphicsMode::agmFourColorWide, [this] { Key(Qt::Key_P); },
         [this] {
             Key(Qt::Key_Right);
             Key(Qt::Key_Space);
         }},
        {"character stamp", TAtariGraphicsMode::agmFiveColorChar,
         [this] {
             TCharacterSet& set = Form->Session().CharacterDocument().GetCharacterSet(0);
             // Character 5 must lie inside the used range before it can be chosen, hence 8. Its
             // rows are bytes 40 to 47, and 0xAA puts set bits in each of them, so the stamp
             // leaves a mark on the empty picture.
             set.SetUsedCount(8);
             for (int y = 0; y < 8; ++y) set.SetByte(5 * 8 + y, 0xAA);
             Form->SelectCharacter(0, 5, false, false);
             ClickButton(TIconButtonId::ibToolCharacterCell);
         },
         [this] { QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(9, 9)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a new document, so what an earlier stroke drew cannot count for a later
        // one.
        Form->NewDocument({.GraphicsMode = c.Mode});
        Form->Session().SetActiveSlot(2);
        // Pressed only when the thumbnail is not up, so that the window opened in the first case
        // stays in use for the others.
        if (Form->ThumbnailWindow() == nullptr || !Form->ThumbnailWindow()->Visible()) Key(Qt::Key_F9);
        TThumbnailWindow* window = Form->ThumbnailWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->Visible());
        // The offscreen platform activates every window it shows; a desktop leaves the keys with the canvas.
        Form->activateWindow();
        Canvas()->setFocus();
        WaitForGuard();
        c.Prepare();
        const int interval = window->RefreshTimer()->interval();
        // Whatever is pending is painted first.
        QTest::qWait(3 * interval);
        // Taken after Prepare, so the part of the brush stroke drawn there belongs to the starting
        // state and the held move has to add pixels of its own.
        const std::vector<std::uint8_t> before(Image().PixelData().begin(), Image().PixelData().end());
        TPaintCounter paints;
        window->PaintBox()->installEventFilter(&paints);
        // Longer than one refresh interval, so at least one tick is due in this time. A thumbnail
        // that repainted on every tick would be caught here, and the paint awaited below would
        // mean nothing.
        QTest::qWait(interval + 50);
        EXPECT_EQ(paints.Count, 0) << "repainted while nothing changed";
        c.Stroke();
        // Guards against an empty pass: a stroke that drew nothing would give the thumbnail no
        // reason to repaint.
        EXPECT_NE(std::vector<std::uint8_t>(Image().PixelData().begin(), Image().PixelData().end()), before)
            << "the stroke drew nothing";
        EXPECT_TRUE(QTest::qWaitFor([&] { return paints.Count > 0; }, 10 * interval)) << "the thumbnail stayed";
        window->PaintBox()->removeEventFilter(&paints);
        // Ends the brush stroke still held from Prepare before the next case makes a new document.
        // In the other cases the button is already up.
        QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, At(20, 12));
    }
}

// In the screen layout view the grid begins right under the strip above it, and the number of each
// character row stands at that row: a right click on it marks a line of that same row.
TEST_F(MainFormGuidesTest, TheLayoutGridStartsUnderTheRulerAndEachRowNumberStandsAtItsRow)
{
    // The style belongs to the whole program and would carry over into later tests. A destructor
    // puts it back even when an ASSERT leaves the test early.
    struct TSystemStyleAfterwards {
        ~TSystemStyleAfterwards() { SetActiveAppStyle("system"); }
    } restore;
    TNewImageOptions options;
    options.Width = 160;
    options.Height = 192;
    options.GraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
    Form->NewDocument(options);
    QTest::mouseClick(Form->UiShell().GetButton(TIconButtonId::ibScreenLayoutView), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(Form->WorkspaceState().State(), TEditorWorkspaceState::ewsScreenLayout);
    const TMainFormLayoutContext& ui = Form->UiControls();
    // The strips and the canvas each have their own coordinates, so heights are compared on the
    // screen.
    const auto globalY = [](const QWidget* AWidget, int AY) { return AWidget->mapToGlobal(QPoint(0, AY)).y(); };

    for (const char* style : {"system", "Atari ST GEM"})
        for (const bool guides : {true, false}) {
            SCOPED_TRACE(std::string(style) + (guides ? " with guides" : " without guides"));
            SetActiveAppStyle(style);
            // The toggle flips the state, so it is called only when the state differs from the
            // wanted one.
            if (Guides().Visible() != guides) Form->CanvasGuideCoordinator().ToggleCanvasGuidesCommand();
            QApplication::processEvents();
            ASSERT_EQ(TopRuler()->isVisible(), guides);
            ASSERT_TRUE(ui.CharacterRowsPaintBox->isVisible());

            TMainViewportCoordinator& viewport = Form->ViewportCoordinator();
            const std::int32_t cw = CharacterCellWidth(options.GraphicsMode) * viewport.PixelScreenWidth();
            const std::int32_t ch = CharacterCellHeight(options.GraphicsMode) * viewport.PixelScreenHeight();
            // Asks the grid's own cell calculation for the top of a row, header included, so the
            // test follows the place where the cells are drawn.
            const auto rowTop = [&](int ARow) {
                return globalY(Canvas(), grid_painting::CellRectToCanvas({0, ARow, 1, ARow + 1}, cw, ch, GridHeaderHeight).Top);
            };
            // With the guides hidden the ruler goes away, and the info strip is then the one that
            // must touch the grid.
            const QWidget* above = guides ? TopRuler() : static_cast<QWidget*>(ui.ScreenInfoPaintBox);
            // A widget's height is the first y below it, so equal values mean that the strip ends
            // exactly where row 0 begins.
            EXPECT_EQ(globalY(above, above->height()), rowTop(0)) << "gap or overlap above the grid";
            if (guides) {
                EXPECT_EQ(globalY(ui.ScreenInfoPaintBox, ui.ScreenInfoPaintBox->height()), globalY(TopRuler(), 0));
            }

            // Each row's number is closed by a line at the row's foot, drawn from the bar's left edge
            // where no digit reaches; the line under the number is one of that row.
            QWidget* bar = ui.CharacterRowsPaintBox;
            // Goes through screen coordinates because the bar need not start at the same height as
            // the canvas.
            const auto inBar = [bar](int AGlobalY) { return bar->mapFromGlobal(QPoint(0, AGlobalY)).y(); };
            const QImage painted = bar->grab().toImage();
            for (const int row : {0, 1, 4}) {
                SCOPED_TRACE(row);
                const int middle = inBar(rowTop(row) + ch / 2);
                // The foot of a row is the last point before the next row's top. Column 1 of the
                // bar is compared with the row's middle, where neither a line nor a digit is
                // expected.
                EXPECT_NE(painted.pixel(1, inBar(rowTop(row + 1) - 1)), painted.pixel(1, middle)) << "no line at the foot";
                int line = -1;
                ASSERT_TRUE(Form->CanvasGuideCoordinator().QueryLineAtHeaderY(middle, line));
                EXPECT_EQ(line / CharacterCellHeight(options.GraphicsMode), row);
            }
        }
}

} // namespace
} // namespace orvik::main_form_guides_tests
