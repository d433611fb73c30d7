/*
 * Opens the option popups of the main window's icon buttons, plays the user's part in them and
 * checks what arrives in the form's state and session. A right click or a shortcut action brings
 * the popup up; Modal then passes the window to the lambda in the fixture's constructor, which
 * answers message boxes by Role and leaves other windows to Answer. A test therefore sets Answer,
 * and Role where a question is expected, before it triggers anything. Popups and Messages collect
 * what came up, so the tests can also prove that nothing more was shown.
 */
#include "mainwindow/ui/MainForm.h"
#include "MainFormFixture.h"

#include "canvas/MainCanvasController.h"
#include "mainwindow/coordinators/MainCommandCoordinator.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/AtariPalette.h"
#include "model/DliColorProgram.h"
#include "model/MaskLayer.h"
#include "platform/qt/QtColor.h"
#include "shell/ui/DimensionSpinEdit.h"
#include "support/ModalAnswer.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvik::main_form_options_tests {
namespace {

using enum TIconButtonId;

// Popups are played by Answer; message boxes are recorded and answered with the button of Role.
class MainFormOptionsTest : public test::TMainFormFixture {
protected:
    // The handler is installed for the whole life of the fixture and reads Answer and Role at the
    // moment a window comes up, so a test may change them between two clicks.
    MainFormOptionsTest()
        : Modal([this](QWidget& AWindow) {
              if (auto* box = qobject_cast<QMessageBox*>(&AWindow)) {
                  Messages.push_back(box->text().toStdString());
                  for (QAbstractButton* button : box->buttons())
                      if (box->buttonRole(button) == Role) {
                          button->click();
                          return;
                      }
                  // A box that has no button of Role is recorded and left as it is; it neither
                  // counts as a popup nor reaches Answer.
                  return;
              }
              ++Popups;
              if (Answer) Answer(AWindow);
          })
    {
    }

    TSpeedButton* Button(TIconButtonId AId) const
    {
        TSpeedButton* button = Form->UiShell().GetButton(AId);
        EXPECT_NE(button, nullptr) << static_cast<int>(AId);
        return button;
    }
    // A missing child is reported by name, but null is still returned, so callers that use the
    // result at once rely on the object name being right.
    template <typename T>
    static T* Child(QWidget& AWindow, const char* AName)
    {
        T* child = AWindow.findChild<T*>(QString::fromLatin1(AName));
        EXPECT_NE(child, nullptr) << AName;
        return child;
    }
    static void Click(QWidget& AWindow, const char* AName)
    {
        QTest::mouseClick(Child<QPushButton>(AWindow, AName), Qt::LeftButton);
    }
    // Selecting the old text first makes the typed one replace it instead of being added to it;
    // Return then closes the entry as a user would.
    static void Type(QLineEdit* AEdit, const std::string& AText)
    {
        AEdit->selectAll();
        QTest::keyClicks(AEdit, QString::fromStdString(AText));
        QTest::keyClick(AEdit, Qt::Key_Return);
    }
    static std::function<void(QWidget&)> TypeInto(const char* AEdit, std::string AText, bool ASpinEdit)
    {
        // The text is captured by value, since the lambda runs long after TypeInto has returned.
        // AEdit is kept as a bare pointer, so it has to be a string literal or something that
        // lives as long.
        return [AEdit, AText, ASpinEdit](QWidget& AWindow) {
            Type(ASpinEdit ? Child<TDimensionSpinEdit>(AWindow, AEdit)->Edit() : Child<QLineEdit>(AWindow, AEdit), AText);
        };
    }

    void RightClick(TIconButtonId AId) { QTest::mouseClick(Button(AId), Qt::RightButton); }

    // Modal stands last on purpose: members are built in this order and destroyed in reverse, so
    // what its handler touches exists for as long as the handler does.
    std::function<void(QWidget&)> Answer;
    std::vector<std::string> Messages;
    // AcceptRole fits a plain notice with an OK button; a yes or no question needs YesRole or
    // NoRole set beforehand.
    QMessageBox::ButtonRole Role = QMessageBox::AcceptRole;
    int Popups = 0;
    TModalAnswer Modal;
};

TEST_F(MainFormOptionsTest, ARightClickOpensTheButtonsPopupAndItsAnswerIsApplied)
{
    struct TCase {
        const char* Name;
        TIconButtonId Button;
        std::function<void(QWidget&)> Answer;
        std::function<bool(TMainForm&)> Applied;
    };
    // The cases share one form and run in this order, so what one sets the next one finds. The
    // cancelled spray expects the density still at 25 and must come before the case that sets it
    // to 60.
    const TCase cases[] = {
        {"auto mask", ibAutoMask, TypeInto("AutoMaskBorderEdit", "5", false),
         [](TMainForm& F) { return F.State().AutoMaskBorder == 5; }},
        {"roll step of the down button", ibRollDown, TypeInto("RollStepEdit", "4", true),
         [](TMainForm& F) { return F.State().RollStep == 4; }},
        {"tile grid", ibTileGrid, TypeInto("TileGridWidthEdit", "16", true),
         [](TMainForm& F) { return F.Session().TileWidth() == 16 && F.Session().Modified(); }},
        {"zoom", ibZoom, [](QWidget& W) { Click(W, "ZoomOption8xButton"); },
         [](TMainForm& F) { return F.State().Zoom == 8; }},
        {"mask overlay off", ibMaskOverlay, [](QWidget& W) { Click(W, "MaskOverlayOffButton"); },
         [](TMainForm& F) { return F.State().MaskOpacity == 0 && F.UiControls().MaskOpacityTrack->value() == 0; }},
        {"graphics mode", ibGraphicsMode,
         [](QWidget& W) {
             Click(W, "GraphicsMode1Button");
             Click(W, "GraphicsModeApplyButton");
         },
         [](TMainForm& F) { return F.Session().GraphicsMode() == TAtariGraphicsMode::agmMonoHires; }},
        {"view without the mask", ibViewMode,
         [](QWidget& W) {
             QTest::mouseClick(Child<QCheckBox>(W, "ViewMaskCheck"), Qt::LeftButton);
             Click(W, "ViewOkButton");
         },
         [](TMainForm& F) { return !F.State().ViewMaskVisible; }},
        // Spray's popup selects its tool first, whatever comes of it.
        {"spray cancelled", ibToolSpray, [](QWidget& W) { QTest::keyClick(&W, Qt::Key_Escape); },
         [](TMainForm& F) { return F.QueryDrawTool() == TDrawTool::dtSpray && F.UiControls().SprayDensityTrack->value() == 25; }},
        {"brush closed by a click outside", ibToolBrush,
         [this](QWidget&) { QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); },
         [](TMainForm& F) { return F.QueryDrawTool() == TDrawTool::dtBrush; }},
        {"spray", ibToolSpray,
         [](QWidget& W) {
             Child<QSlider>(W, "SprayDensityTrack")->setValue(60);
             Click(W, "SprayOkButton");
         },
         [](TMainForm& F) { return F.UiControls().SprayDensityTrack->value() == 60; }},
    };
    for (const TCase& c : cases) {
        // Counting starts anew for each case, so a popup that opens twice, or not at all, is
        // blamed on the right button.
        Popups = 0;
        Answer = c.Answer;
        RightClick(c.Button);
        EXPECT_EQ(Popups, 1) << c.Name;
        EXPECT_TRUE(c.Applied(*Form)) << c.Name;
    }
    // Messages are not cleared in the loop, so this covers all the cases together.
    EXPECT_EQ(Messages, std::vector<std::string>{});
}

TEST_F(MainFormOptionsTest, AnOutsideClickOrBadNumberChangesNothing)
{
    const TAtariScreenGeometry geometry = Form->Session().ScreenGeometry();
    Answer = [this](QWidget& AWindow) {
        // The combo is really changed before the click outside; closing an untouched popup would
        // prove nothing about dropped choices.
        Child<QComboBox>(AWindow, "OverscanWidthCombo")->setCurrentIndex(2);
        QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    };
    RightClick(ibOverscan);
    EXPECT_EQ(Form->Session().ScreenGeometry(), geometry);

    Form->State().AutoMaskBorder = 3;
    // 33 is the first number above the allowed 0 to 32. The border is set to 3 beforehand so that
    // neither a clamp to 32 nor a reset to 0 could pass for "unchanged".
    Answer = TypeInto("AutoMaskBorderEdit", "33", false);
    RightClick(ibAutoMask);
    EXPECT_EQ(Form->State().AutoMaskBorder, 3);
    EXPECT_EQ(Messages, std::vector<std::string>{"Brzeg automaski musi byc liczba od 0 do 32."});
}

TEST_F(MainFormOptionsTest, ExtensionShortcutsOpenThePopupsToo)
{
    Answer = TypeInto("RollStepEdit", "6", true);
    Form->CommandCoordinator().ExecuteAction(TShortcutAction::saExtensionRollStep, TMainCommandSender::Owner(), true);
    EXPECT_EQ(Popups, 1);
    EXPECT_EQ(Form->State().RollStep, 6);

    // The rectangle's button has no popup of its own to click; its shortcut selects the tool first.
    Answer = [](QWidget& AWindow) { Click(AWindow, "FillShapeFilledButton"); };
    Form->CommandCoordinator().ExecuteAction(TShortcutAction::saExtensionRectangle, TMainCommandSender::Owner(), true);
    // Popups is not reset between the two actions, so 2 means that the second one opened exactly
    // one popup as well.
    EXPECT_EQ(Popups, 2);
    EXPECT_EQ(Form->QueryDrawTool(), TDrawTool::dtRectangle);
    EXPECT_TRUE(Form->UiControls().FillShapeCheck->isChecked());
}

// The brush popup's colours are those the picture shows at the keyboard cursor's line.
TEST_F(MainFormOptionsTest, TheBrushPopupShowsTheColoursOfTheCursorsDliLine)
{
    TDliColorProgram& program = Form->Session().DliProgram();
    TDliColorEntry& entry = program.Add();
    entry.Line = 40;
    entry.RegisterMask.Include(TAtariColorRegister::acrCOLBK);
    entry.RegisterValues[TAtariColorRegister::acrCOLBK] = 0x94;
    Form->CaptureActiveScreen();
    const std::uint8_t base = Form->QueryBaseColorRegisters()[TAtariColorRegister::acrCOLBK];
    // If the base colour were 0x94 too, the swatch would look the same above and below the DLI
    // line and the cases could not tell them apart.
    ASSERT_NE(base, 0x94);
    Form->Session().SetActiveSlot(0);

    QColor swatch;
    // Two windows come through here, told apart by object name: the brush popup, whose edit button
    // opens the library editor, and the editor, where the colour is read before it is cancelled.
    // The click on the canvas then closes the popup.
    Answer = [&](QWidget& AWindow) {
        if (AWindow.objectName() == "BrushLibraryEditor") {
            swatch = test::DominantColour(*Child<QWidget>(AWindow, "BrushPatternColor0"));
            Click(AWindow, "BrushLibraryCancelButton");
            return;
        }
        Click(AWindow, "BrushLibraryEditButton");
        QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    };
    const struct {
        int Line;
        std::uint8_t Code;
    } cases[] = {{50, 0x94}, {40, 0x94}, {20, base}};
    for (const auto& c : cases) {
        // An invalid colour makes a round that never reaches the editor fail; the second case
        // expects the same colour as the first and would pass on the old swatch.
        swatch = QColor();
        Form->MainCanvas().SetKeyboardCursor({10, c.Line});
        RightClick(ibToolBrush);
        EXPECT_EQ(swatch, ToQColor(Form->Palette().Color(c.Code))) << c.Line;
    }
    EXPECT_EQ(Messages, std::vector<std::string>{});
}

TEST_F(MainFormOptionsTest, ButtonsThatToggleAndAsk)
{
    // The mask overlay button: on at 30 goes off, off comes back at 45.
    Form->UiControls().MaskOpacityTrack->setValue(30);
    QTest::mouseClick(Button(ibMaskOverlay), Qt::LeftButton);
    EXPECT_EQ(Form->State().MaskOpacity, 0);
    QTest::mouseClick(Button(ibMaskOverlay), Qt::LeftButton);
    EXPECT_EQ(Form->State().MaskOpacity, 45);

    Form->Session().Mask().SetBit(2, 2, true);
    // Counted after the bit is set by hand, so the difference below is the clear command's alone.
    const int steps = Form->Session().UndoManager().Count();
    // First the question is refused: the bit and the undo count must both stay. Then the same
    // click with YesRole clears the bit and adds one undo step.
    Role = QMessageBox::NoRole;
    QTest::mouseClick(Button(ibClearMask), Qt::LeftButton);
    EXPECT_EQ(Messages, std::vector<std::string>{"Wyczyscic cala maske?"});
    EXPECT_TRUE(Form->Session().Mask().GetBit(2, 2));
    EXPECT_EQ(Form->Session().UndoManager().Count(), steps);

    Role = QMessageBox::YesRole;
    QTest::mouseClick(Button(ibClearMask), Qt::LeftButton);
    EXPECT_FALSE(Form->Session().Mask().GetBit(2, 2));
    EXPECT_EQ(Form->Session().UndoManager().Count(), steps + 1);
    // Left clicks on these buttons toggle or ask, but open no option popup.
    EXPECT_EQ(Popups, 0);
}

} // namespace
} // namespace orvik::main_form_options_tests
