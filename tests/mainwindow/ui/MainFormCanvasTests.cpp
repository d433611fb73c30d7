/*
 * Drives a main form with synthetic mouse, key and wheel events and checks the outcome in the
 * image pixels, the session's active slot and undo history, the status text or grabbed widgets.
 * Input goes to the canvas or the form's controls, and the tests then read the state back through
 * Form. A modal window runs its own event loop inside the call that opens it, so each test that
 * meets one sets up a TModalAnswer before the triggering action. Several tests build on their
 * earlier steps, so the order of statements within a test matters.
 */
#include "mainwindow/ui/MainForm.h"
#include "MainFormFixture.h"

#include "canvas/MainCanvasController.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainDocumentWorkflow.h"
#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"
#include "model/CanvasGuides.h"
#include "model/DliColorProgram.h"
#include "model/PixelImage.h"
#include "model/ScreenWorldModel.h"
#include "platform/TestFolder.h"
#include "workspaces/StampWorkspaceController.h"
#include "workspaces/TileMapFeatureCoordinator.h"
#include "platform/qt/AppEvents.h"
#include "platform/qt/AppMessageBox.h"
#include "platform/qt/QtColor.h"
#include "shell/ui/PalettePicker.h"
#include "shell/ui/PickerGrid.h"
#include "shell/ui/RetroControls.h"
#include "support/ModalAnswer.h"
#include "support/ProgramFolder.h"

#include <QDialog>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace orvik::main_form_canvas_tests {
namespace {

class MainFormCanvasTest : public test::TMainFormFixture {
protected:
    // Plays a whole left-button stroke in widget coordinates, so callers convert picture pixels
    // with At() first. The modifiers go with the press and the release; the moves carry none.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(Canvas(), Qt::LeftButton, modifiers, from);
        // The halfway move gives the tool an intermediate position, as a real pointer would: a
        // drag from x 10 to x 30 passes x 20 before it reaches the end.
        QTest::mouseMove(Canvas(), (from + to) / 2);
        QTest::mouseMove(Canvas(), to);
        QTest::mouseRelease(Canvas(), Qt::LeftButton, modifiers, to);
    }
};

TEST_F(MainFormCanvasTest, TheStatusLineFollowsThePointer)
{
    QTest::mouseMove(Canvas(), At(17, 9));
    EXPECT_NE(Form->StatusText().find("Kursor: 17,9"), std::string::npos) << Form->StatusText();
}

// During a stroke the status line shows where the pointer is and what the tool did at each move,
// also a move that stays on the same pixel.
TEST_F(MainFormCanvasTest, TheStatusLineFollowsAStrokeMoveByMove)
{
    Form->SelectTool(static_cast<int>(TDrawTool::dtBrush));
    TMainViewportCoordinator& viewport = Form->ViewportCoordinator();
    // From a pixel's middle to its top left corner.
    const QPoint corner(-viewport.PixelScreenWidth() / 2, -viewport.PixelScreenHeight() / 2);
    // The button stays down through the whole loop below, so each move belongs to one stroke until
    // the release after it.
    QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, At(5, 5));
    struct TMove {
        QPoint Where;
        const char* Shows;
    };
    // The corner entries move the pointer by half a pixel's screen size while the picture
    // coordinate stays the same, so the expected text repeats. The entry at 12,7 is where the
    // release takes place.
    const TMove moves[] = {
        {At(5, 5) + corner, "Kursor: 5,5"},
        {At(9, 7), "Kursor: 9,7"},
        {At(9, 7) + corner, "Kursor: 9,7"},
        {At(12, 7), "Kursor: 12,7"},
    };
    for (const TMove& move : moves) {
        QTest::mouseMove(Canvas(), move.Where);
        EXPECT_NE(Form->StatusText().find(move.Shows), std::string::npos) << Form->StatusText();
        // The count is read again after each move instead of being fixed up front, so the check
        // holds whenever the stroke pushes its step: the line must agree with the manager at that
        // moment.
        const std::string undo = "Undo: " + std::to_string(Form->Session().UndoManager().Count());
        EXPECT_NE(Form->StatusText().find(undo), std::string::npos) << Form->StatusText();
    }
    QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, At(12, 7));
}

TEST_F(MainFormCanvasTest, APointClickAndALineDragDrawWithTheActiveColourOneUndoStepEach)
{
    Form->Session().SetActiveSlot(2);
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(5, 6));
    // A pixel holds the slot number it was drawn with, so slot 2 reads back as 2 and an untouched
    // pixel as 0.
    EXPECT_EQ(Image().GetPixel(5, 6), 2);
    EXPECT_EQ(Form->Session().UndoManager().Count(), 1);

    Key(Qt::Key_L);
    Drag(At(10, 20), At(30, 20));
    // Both ends and the middle are checked, so a line that draws just its end points, or stops one
    // pixel short, is caught.
    for (int x : {10, 20, 30}) EXPECT_EQ(Image().GetPixel(x, 20), 2) << x;
    EXPECT_EQ(Form->Session().UndoManager().Count(), 2);

    // Undo then redo gives the same pixels; a new stroke clears redo.
    Key(Qt::Key_Z, Qt::ControlModifier);
    // 20,20 lies in the middle of the line and away from the point at 5,6, so it tells whether the
    // line step alone was taken back.
    EXPECT_EQ(Image().GetPixel(20, 20), 0);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Image().GetPixel(20, 20), 2);
    // This undo puts an entry back on the redo list. Without it the list would already be empty
    // after the redo above, and the final check would prove nothing about the new stroke.
    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_P);
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(1, 1));
    EXPECT_EQ(Form->Session().RedoManager().Count(), 0);
}

TEST_F(MainFormCanvasTest, TheFilledRectangleButtonFillsAndTheOutlineButtonDoesNot)
{
    Form->Session().SetActiveSlot(1);
    QTest::mouseClick(Form->UiShell().GetButton(TIconButtonId::ibToolFilledRectangle), Qt::LeftButton);
    Drag(At(10, 10), At(20, 20));
    // 15,15 is well inside the 10..20 square, so it has colour 1 only if the interior was filled.
    EXPECT_EQ(Image().GetPixel(15, 15), 1);
    QTest::mouseClick(Form->UiShell().GetButton(TIconButtonId::ibToolRectangle), Qt::LeftButton);
    Drag(At(40, 40), At(50, 50));
    // 40,45 is on the left edge halfway down and must be drawn, while the centre 45,45 must stay
    // 0. The second square lies clear of the filled one, so neither affects the other's check.
    EXPECT_EQ(Image().GetPixel(40, 45), 1);
    EXPECT_EQ(Image().GetPixel(45, 45), 0);
}

TEST_F(MainFormCanvasTest, ColourKeysAndSlotClicksChooseTheActiveColour)
{
    QTest::mouseClick(Form->UiControls().SlotPanels[3], Qt::LeftButton);
    EXPECT_EQ(Form->Session().ActiveSlot(), 3);
    Key(Qt::Key_1);
    // Slot 3 was made active just above so that the key has something to change; the check asks
    // only that the key leaves that slot.
    EXPECT_NE(Form->Session().ActiveSlot(), 3);
}

// Each slot panel shows its register's colour, the active one framed in white; a right click
// picks a new colour for the register in the Atari picker, one undo step, and a cancelled pick
// changes nothing.
TEST_F(MainFormCanvasTest, SlotPanelsShowTheirColoursAndARightClickPicksANewOne)
{
    TAtariColorRegisters registers = Form->Session().ColorRegisters();
    registers[TAtariColorRegister::acrCOLPF0] = 0x5A;
    registers[TAtariColorRegister::acrCOLPF1] = 0x6C;
    Form->Session().SetColorRegisters(registers);
    TRetroPaintBox* first = Form->UiControls().SlotPanels[1];
    TRetroPaintBox* second = Form->UiControls().SlotPanels[2];
    // Making slot 2 active puts the frame on the second panel and leaves the first inactive, which
    // the later right clicks need to show that they do not move the active slot.
    QTest::mouseClick(second, Qt::LeftButton);
    const auto colour = [this](std::uint8_t ACode) { return ToQColor(Form->Palette().Color(ACode)); };
    EXPECT_EQ(test::DominantColour(*first), colour(0x5A));
    EXPECT_EQ(test::DominantColour(*second), colour(0x6C));
    // Samples the leftmost pixel column at half height, where a frame shows and the slot's own
    // colour would otherwise be.
    const auto framed = [](QWidget& APanel) {
        return APanel.grab().toImage().pixelColor(0, APanel.height() / 2) == QColor(Qt::white);
    };
    EXPECT_TRUE(framed(*second));
    EXPECT_FALSE(framed(*first));

    const int steps = Form->Session().UndoManager().Count();
    // Right-clicks the first panel and answers the picker, either cancelling or choosing a cell.
    // The answer must exist before the click, because the click does not return until the picker
    // closes. The counter proves that exactly one picker came up; without it a click that opened
    // nothing would pass the cancelled case.
    const auto pick = [first](bool AAccept) {
        int shown = 0;
        TModalAnswer answer([&shown, AAccept](QWidget& AWindow) {
            auto* picker = qobject_cast<TPalettePickerForm*>(&AWindow);
            ASSERT_NE(picker, nullptr);
            ++shown;
            EXPECT_EQ(picker->SelectedCode(), 0x5A) << "the picker opens on the slot's colour";
            if (!AAccept) {
                picker->CancelButton()->click();
                return;
            }
            // Cell 7, 8 stands for code 0x87: 8 * 16 + 7 = 135. It differs from the starting 0x5A,
            // so accepting it is a real change and earns an undo step.
            QTest::mouseClick(picker->Grid(), Qt::LeftButton, {}, picker->Grid()->CellRect(7, 8).center());
            picker->OkButton()->click();
        });
        QTest::mouseClick(first, Qt::RightButton);
        EXPECT_EQ(shown, 1);
    };
    // The cancelled pick runs first, while the registers and the step count still have their
    // starting values to compare with.
    pick(false);
    EXPECT_EQ(Form->Session().ColorRegisters(), registers);
    EXPECT_EQ(Form->Session().UndoManager().Count(), steps);
    pick(true);
    EXPECT_EQ(Form->Session().ColorRegisters()[TAtariColorRegister::acrCOLPF0], 0x87);
    EXPECT_EQ(Form->Session().UndoManager().Count(), steps + 1);
    EXPECT_EQ(Form->Session().ActiveSlot(), 2) << "a right click picks a colour, not the slot";
    EXPECT_EQ(test::DominantColour(*first), colour(0x87));
}

TEST_F(MainFormCanvasTest, AClickThatClosesAModalWindowNeverPaints)
{
    QDialog dialog(Form.get());
    // The handler accepts the dialog as soon as it is shown, so ExecModal returns and the canvas
    // events below arrive right after a modal window has closed.
    TModalAnswer answer([](QWidget& window) { static_cast<QDialog&>(window).accept(); });
    ExecModal(dialog);
    // Within 250 ms a press and a move are ignored and the next release only ends the guard.
    Form->Session().SetActiveSlot(2);
    QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, At(3, 3));
    QTest::mouseMove(Canvas(), At(6, 3));
    QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, At(6, 3));
    // Counts the pixels still 0 over the whole picture, so a stray mark anywhere fails, not just
    // one on the path from 3,3 to 6,3.
    EXPECT_EQ(CountPixels(0), Image().Width() * Image().Height());
    // 300 ms is past the 250 ms guard, so the next click has to paint as usual.
    QTest::qWait(300);
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(4, 4));
    EXPECT_EQ(Image().GetPixel(4, 4), 2);
}

TEST_F(MainFormCanvasTest, TheWheelOverTheCanvasZoomsThroughTheStepsAndSmallDeltasAddUp)
{
    const QPoint where = At(20, 20);
    // Sends a wheel event with the angle delta alone and an empty pixel delta. Qt counts in
    // eighths of a degree, so 120 is one notch of a common mouse wheel, and smaller values come
    // from finer devices.
    auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(where), QPointF(Canvas()->mapToGlobal(where)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Canvas(), &event);
    };
    EXPECT_EQ(Form->State().Zoom, 4);
    wheel(120);
    EXPECT_EQ(Form->State().Zoom, 8);
    // Seven deltas of 8 make 56 and must not zoom; the eighth makes 64 and moves one step, from 8
    // to 12. Small deltas therefore have to be kept between events, not dropped.
    for (int i = 0; i < 7; ++i) wheel(8); // 56: no step yet
    EXPECT_EQ(Form->State().Zoom, 8);
    wheel(8);
    EXPECT_EQ(Form->State().Zoom, 12);
    wheel(-120);
    wheel(-120);
    EXPECT_EQ(Form->State().Zoom, 4);
}

TEST_F(MainFormCanvasTest, CopyAndPasteWithThePreviewPlacedByAClick)
{
    Form->Session().SetActiveSlot(3);
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(2, 2));
    Key(Qt::Key_A); // select
    // The selection from 0,0 to 4,4 encloses the single coloured pixel at 2,2, so the copy holds
    // exactly one pixel of colour 3.
    Drag(At(0, 0), At(4, 4));
    Key(Qt::Key_C, Qt::ControlModifier);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(Form->MainCanvas().PastePreviewActive());
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(40, 40));
    // Two pixels of colour 3 are the original and its pasted copy. A paste that moved the source
    // would leave one, and a paste placed twice would leave three.
    EXPECT_EQ(CountPixels(3), 2);
}

} // namespace
} // namespace orvik::main_form_canvas_tests

namespace orvik::main_form_canvas_tests {
namespace {

TEST_F(MainFormCanvasTest, TheStampCharacterStepsRoundTheSetAndIsPickedFromThePicture)
{
    EXPECT_FALSE(Form->ChangeCharacter(1)); // not a character mode
    Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
    struct Case {
        int From, Delta, To;
    };
    // The index wraps within 128 characters in both directions: 0 - 1 gives 127, 0 + 130 gives 130
    // - 128 = 2, 127 + 1 gives 0, and 5 - 133 = -128 gives 0. The last case lands exactly on a
    // multiple of 128 from below, where a wrap that just adds 128 to a negative remainder would
    // give 128.
    for (const Case& c : {Case{0, -1, 127}, Case{0, 130, 2}, Case{127, 1, 0}, Case{5, -133, 0}}) {
        // Sets the starting character afresh, so no case depends on where the one before it ended.
        Form->SelectCharacter(0, c.From, false, false);
        EXPECT_TRUE(Form->ChangeCharacter(c.Delta));
        EXPECT_EQ(Form->StampWorkspace().SelectedCharacterIndex(), c.To) << c.From << " " << c.Delta;
    }
    // A picture cell whose byte has bit 7 set gives the character with the attribute on.
    Form->Session().CharacterDocument().Screen().SetCell(2, 1, 0x80 | 9);
    Form->Session().CharacterDocument().Screen().SetLineCharacterSet(1, 0);
    // A cell is 4 pixels wide and 8 high here, so the point is 9,11: column 9 / 4 = 2 and row 11 /
    // 8 = 1, the cell set above. The offsets 1 and 3 put it inside the cell instead of on its
    // corner. Its byte 0x89 splits into index 9 and the attribute bit.
    EXPECT_TRUE(Form->PickCharacterAtPixel({2 * 4 + 1, 1 * 8 + 3}));
    EXPECT_EQ(Form->StampWorkspace().SelectedCharacterIndex(), 9);
    EXPECT_TRUE(Form->StampWorkspace().SelectedCharacterAttribute());
}

} // namespace
} // namespace orvik::main_form_canvas_tests

namespace orvik::main_form_canvas_tests {
namespace {

// A clear asks first; No or an empty selection changes nothing and leaves no undo step.
TEST_F(MainFormCanvasTest, AClearAsksFirstAndLeavesNoStepWhenDeclinedOrWithoutSelection)
{
    Form->Session().SetActiveSlot(1);
    Key(Qt::Key_F);
    // On the blank picture a fill from any point reaches every pixel, which makes the number of
    // pixels of colour 1 a simple measure of what a clear removed.
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(3, 3));
    ASSERT_EQ(CountPixels(1), Image().Width() * Image().Height());
    // Taken after the fill, so the fill's own step is not mistaken for one left by a clear.
    const int steps = Form->Session().UndoManager().Count();
    struct Case {
        const char* Name;
        bool SelectionOnly;
        QMessageBox::ButtonRole Answer; // the button the box is answered with
        int Remaining;
        int Steps;
    };
    const int all = Image().Width() * Image().Height();
    // The order matters: the first two cases must leave the picture full, and only the last one
    // empties it. A case added after the accepted one would start from a cleared picture and one
    // step more.
    const Case cases[] = {{"selection only without selection", true, QMessageBox::AcceptRole, all, steps},
                          {"whole image, declined", false, QMessageBox::NoRole, all, steps},
                          {"whole image, accepted", false, QMessageBox::YesRole, 0, steps + 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> boxes;
        TModalAnswer answer([&](QWidget& window) {
            auto* box = qobject_cast<QMessageBox*>(&window);
            if (box == nullptr) return;
            boxes.push_back(box->text().toStdString());
            // Buttons are found by role, not by caption, so the answer does not depend on the
            // text. The search stops at the first match, since the click closes the box.
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == c.Answer) {
                    button->click();
                    return;
                }
            // A box without a button of the wanted role is closed all the same; otherwise its
            // event loop would keep ExecuteClear from returning.
            box->done(0);
        });
        Form->ExecuteClear({TClearImageAction::ciaImage, c.SelectionOnly});
        // One box is expected in each case, also for the selection-only clear that has no
        // selection to work on.
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_EQ(CountPixels(1), c.Remaining);
        EXPECT_EQ(Form->Session().UndoManager().Count(), c.Steps);
    }
}

} // namespace
} // namespace orvik::main_form_canvas_tests

namespace orvik::main_form_canvas_tests {
namespace {

// F2: the new image dialog, then, on a modified picture, one question; No keeps everything.
TEST_F(MainFormCanvasTest, NewAsksOnceOnAModifiedPictureAndStartsAnEmptyOne)
{
    Form->Session().SetActiveSlot(1);
    QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(3, 3));
    ASSERT_TRUE(Form->Session().Modified());
    // No comes first: it must keep the pixel and the modified state, so the Yes round starts from
    // the same picture and is asked the question again.
    for (QMessageBox::ButtonRole answerRole : {QMessageBox::NoRole, QMessageBox::YesRole}) {
        std::vector<std::string> questions;
        int dialogs = 0;
        TModalAnswer answer([&](QWidget& window) {
            // QMessageBox is itself a QDialog, so it has to be tested first; the other way round
            // the question would be counted and accepted as the new image dialog.
            if (auto* box = qobject_cast<QMessageBox*>(&window)) {
                questions.push_back(box->text().toStdString());
                for (QAbstractButton* button : box->buttons())
                    if (box->buttonRole(button) == answerRole) button->click();
            } else if (auto* dialog = qobject_cast<QDialog*>(&window)) {
                ++dialogs;
                dialog->accept();
            }
        });
        Key(Qt::Key_F2);
        EXPECT_EQ(dialogs, 1);
        // Comparing the whole list checks both the wording and that the question came exactly
        // once.
        EXPECT_EQ(questions, std::vector<std::string>{"Utworzyc nowy obraz i wyczyscic aktualne piksele?"});
        EXPECT_EQ(Image().GetPixel(3, 3), answerRole == QMessageBox::NoRole ? 1 : 0);
    }
    EXPECT_EQ(Image().GetPixel(3, 3), 0);
    EXPECT_FALSE(Form->Session().Modified());
    // The click at the start left a step of its own, so an empty history shows that the new
    // picture does not carry over the old one's steps.
    EXPECT_EQ(Form->Session().UndoManager().Count(), 0);
}

} // namespace
} // namespace orvik::main_form_canvas_tests

namespace orvik::main_form_canvas_tests {
namespace {

// F5: the canvas size dialog; a size that stays the same leaves no undo step.
TEST_F(MainFormCanvasTest, TheResizeKeyOpensTheCanvasSizeDialogAndAnUnchangedSizePushesNothing)
{
    std::vector<std::string> titles;
    TModalAnswer answer([&](QWidget& window) {
        titles.push_back(window.windowTitle().toStdString());
        // Accepts the dialog with its fields untouched, which is what makes the size unchanged.
        if (auto* dialog = qobject_cast<QDialog*>(&window)) dialog->accept();
    });
    Key(Qt::Key_F5);
    // The list holds every window the answer met, so a second window, such as a further question,
    // would fail here too.
    EXPECT_EQ(titles, std::vector<std::string>{"Rozmiar plotna"});
    EXPECT_EQ(Form->Session().UndoManager().Count(), 0);
    EXPECT_EQ(Image().Width(), 160);
}

} // namespace
} // namespace orvik::main_form_canvas_tests

namespace orvik::main_form_canvas_tests {
namespace {

namespace fs = std::filesystem;

// Imports a MIC picture (raw four-colour data) through the open command as a new screen.
void ImportMicPicture(TMainForm& AForm, const fs::path& AFolder)
{
    const fs::path file = AFolder / "pic.mic";
    std::string bytes;
    // Writes 192 rows of 40 bytes, 7680 in all; at four pixels a byte a row is 160 pixels wide.
    // The pattern differs between neighbouring bytes and rows and is cut to eight bits: at x 39, y
    // 191 it is 273 + 573 = 846, stored as 78.
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 40; ++x) bytes += static_cast<char>((x * 7 + y * 3) & 0xFF);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the open command reads it.
    std::ofstream(file, std::ios::binary) << bytes;
    // Stands in for the file dialog and returns the path at once. The form keeps the runner after
    // this function ends, so the path is captured by value.
    AForm.SetFileDialogRunner([file](const TOrvFileDialogRequest&, TOrvFileDialogResult& AResult) {
        AResult.Accepted = true;
        AResult.FileNames = {file.string()};
        return true;
    });
    // Presses the import button in the window that has one and rejects any other dialog, so that
    // nothing is left waiting for a user.
    TModalAnswer answer([](QWidget& AWindow) {
        if (auto* button = AWindow.findChild<QPushButton*>(QStringLiteral("ImportButton"))) return button->click();
        if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) dialog->reject();
    });
    AForm.DocumentWorkflow().ExecuteOpen();
}

// The picture scrolls beneath the strips around the canvas and the margins beside them: outside
// its frame the window looks as it does without the canvas, at every zoom and scroll position.
TEST_F(MainFormCanvasTest, TheCanvasPaintsNothingOutsideItsFrame)
{
    test::TTestFolder folder;
    ImportMicPicture(*Form, folder.Path());
    // Stops here if the import did not become the active screen, since the pixel comparison below
    // needs a picture to scroll.
    ASSERT_EQ(Form->Session().ActiveScreenContext().ActiveScreen()->Name(), "pic");
    // Every strip shows: the left bar, the DLI column and the guide rulers.
    TDliColorEntry& entry = Form->Session().DliProgram().Add();
    entry.Line = 40;
    entry.RegisterMask.Include(TAtariColorRegister::acrCOLBK);
    entry.RegisterValues[TAtariColorRegister::acrCOLBK] = 0x94;
    Form->CaptureActiveScreen();
    Form->Session().ActiveScreenContext().ActiveScreen()->Guides().SetVisible(true);
    Form->resize(1200, 800);

    const TMainFormLayoutContext& ui = Form->UiControls();
    QWidget* viewport = ui.ScrollBox->viewport();
    QWidget* center = ui.WorkspaceCenterPanel;
    const int largest = ui.ZoomCombo->count() - 1;
    // Zoom is an index into the zoom list, not a factor: 2 is 4x and 3 is 8x. Horz and Vert are
    // fractions of the scroll range, from 0.0 at the start to 1.0 at the far end.
    struct TCase {
        const char* Name;
        bool Map;
        int Zoom;
        double Horz, Vert;
    };
    // The map case stays last because the switch to the map is not undone; a picture case after it
    // would run in the map editor.
    const TCase cases[] = {
        {"picture, 4x, middle", false, 2, 0.5, 0.5},
        {"picture, 8x, far end", false, 3, 1.0, 1.0},
        {"picture, largest zoom, a little in", false, largest, 0.1, 0.05},
        {"map, 8x, middle", true, 3, 0.5, 0.5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Enters the map editor once, on the first map case. The character mode is set before the
        // toggle, and the answer accepts a dialog that the switch may open.
        if (c.Map && !Form->WorkspaceState().IsMap()) {
            Form->Session().SetGraphicsMode(TAtariGraphicsMode::agmFiveColorChar);
            TModalAnswer yes([](QWidget& AWindow) {
                if (auto* dialog = qobject_cast<QDialog*>(&AWindow)) dialog->accept();
            });
            Form->TileMapFeature().ToggleMapEditor();
            ASSERT_TRUE(Form->WorkspaceState().IsMap());
        }
        Form->ViewportCoordinator().SetZoomByIndex(c.Zoom, true);
        QScrollBar* horz = ui.ScrollBox->horizontalScrollBar();
        QScrollBar* vert = ui.ScrollBox->verticalScrollBar();
        // The scroll position is set after the zoom, because the range depends on the zoomed size.
        // The fraction is cut down to a whole step, so a maximum of 601 at 0.5 gives 300.
        horz->setValue(static_cast<int>(horz->maximum() * c.Horz));
        vert->setValue(static_cast<int>(vert->maximum() * c.Vert));
        // Lets pending layout and paint events run, so the geometry read next and the grabs match
        // the new zoom and scroll position.
        QApplication::processEvents();

        TRect bounds;
        ASSERT_TRUE(Form->ViewportCoordinator().CanvasFrame(bounds));
        // The frame, the visible area and the canvas are all mapped into the centre panel's
        // coordinates, because that panel is what gets grabbed and its image is indexed with them.
        const QRect frame(viewport->mapTo(center, QPoint(bounds.Left, bounds.Top)), QSize(bounds.Width(), bounds.Height()));
        const QRect client(viewport->mapTo(center, QPoint(0, 0)), viewport->size());
        const QRect canvas(Canvas()->mapTo(center, QPoint(0, 0)), Canvas()->size());
        // The canvas reaches beyond its frame, else there would be nothing to see.
        ASSERT_FALSE(frame.contains(canvas.intersected(client)));

        // The panel is grabbed with the canvas and again with it hidden; a pixel that differs
        // between the two was painted by the canvas. The canvas is then shown again for the next
        // case.
        const QImage shown = center->grab().toImage();
        Canvas()->hide();
        const QImage bare = center->grab().toImage();
        Canvas()->show();
        int outside = 0, inside = 0;
        // The bottom and right of a QRect are its last row and column, not one past them, hence
        // the inclusive comparisons: left 10 and width 5 give right 14.
        for (int y = client.top(); y <= client.bottom(); ++y)
            for (int x = client.left(); x <= client.right(); ++x) {
                const bool differs = shown.pixel(x, y) != bare.pixel(x, y);
                if (frame.contains(x, y))
                    inside += differs ? 1 : 0;
                else
                    outside += differs ? 1 : 0;
            }
        EXPECT_EQ(outside, 0);
        // Some difference inside the frame is required as well; if the canvas painted nothing at
        // all, the check for outside would pass without meaning anything.
        EXPECT_GT(inside, 0);
    }
}

} // namespace
} // namespace orvik::main_form_canvas_tests
