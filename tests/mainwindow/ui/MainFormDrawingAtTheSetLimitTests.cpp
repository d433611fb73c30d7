// Drawing on a five-colour character picture whose document holds as many character sets as it
// may: every drawing step whose characters would need one set more is taken back whole and said
// once, and whatever the steps leave, the canvas is exactly what its characters draw.
#include "MainFormFixture.h"

#include "canvas/MainCanvasController.h"
#include "mainwindow/coordinators/NewImageOptions.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/CharacterConverter.h"
#include "model/CharacterGraphics.h"
#include "model/CharacterSetLimit.h"
#include "model/WorkspaceCommandController.h"
#include "support/ModalAnswer.h"
#include "texttool/TextPlacementSession.h"
#include "texttool/TextToolFeatureCoordinator.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace orvik::main_form_drawing_at_the_set_limit_tests {
namespace {

// 16 x 9 cells of 4 x 8 pixels. Cell c of the first eight lines holds c's base-4 digits in its top
// row, the first digit at the left: cells 0 to 126 are 127 characters, blank among them, and a top
// row with one pixel of colour 1 is always one of them. Cell 127 and the first cell of the last
// line hold S, two pixels of colour 1 at the left of the second row; the rest of the last line is
// blank. Set 0 holds these 128 characters, so a step that makes any other character while all of
// them stay in use needs a set more.
constexpr int Columns = 16;
constexpr int LastLine = 64;

class MainFormDrawingAtTheSetLimitTest : public test::TMainFormFixture {
public:
    // ARoom: the sets the document may still take.
    void MakePicture(int ARoom)
    {
        // Questions are answered yes; the rest is what the person is told.
        SetAppMessageBoxHandler([this](const TAppMessageBox& ABox) {
            if (ABox.DialogType == TMsgDlgType::mtConfirmation) return mrYes;
            Boxes.push_back(ABox);
            return mrOk;
        });
        TNewImageOptions options;
        options.Width = Columns * 4;
        options.Height = 9 * 8;
        options.GraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
        Form->NewDocument(options);
        for (int c = 0; c < 127; ++c)
            for (int x = 0; x < 4; ++x)
                Image().SetPixel(c % Columns * 4 + x, c / Columns * 8,
                                 static_cast<std::uint8_t>((c >> (6 - 2 * x)) & 3));
        for (const TPoint cell : {TPoint{15 * 4, 7 * 8}, TPoint{0, LastLine}}) {
            Image().SetPixel(cell.X, cell.Y + 1, 1);
            Image().SetPixel(cell.X + 1, cell.Y + 1, 1);
        }
        Form->SyncCharacterDocument(true);
        TCharacterDocument& document = Form->Session().CharacterDocument();
        ASSERT_EQ(document.CharacterSetCount(), 1);
        ASSERT_EQ(document.GetCharacterSet(0).Count(), 128);
        // Kept whole, so the conversion can take none of them.
        while (document.CharacterSetCount() < MaxDocumentCharacterSets - ARoom)
            document.AddCharacterSet().SetPreserveOnOptimization(true);

        // A step undone, for the redo stack a refused step must keep.
        Key(Qt::Key_P);
        Form->Session().SetActiveSlot(1);
        QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(7, LastLine));
        ASSERT_EQ(Image().GetPixel(7, LastLine), 1);
        Key(Qt::Key_Z, Qt::ControlModifier);
        QApplication::processEvents();
        ASSERT_EQ(Form->Session().RedoManager().Count(), 1);
        Form->Session().SetModified(false);
        Boxes.clear();
    }

    bool CanvasIsItsCharacters() const
    {
        TPixelImage drawn(1, 1);
        CharacterDocumentToImage(&Form->Session().CharacterDocument(), &drawn);
        return drawn.Width() == Image().Width() && drawn.Height() == Image().Height() &&
               drawn.SnapshotPixels() == Image().SnapshotPixels();
    }
    int UndoCount() const { return Form->Session().UndoManager().Count(); }
    void Button(TIconButtonId AId) { QTest::mouseClick(Form->UiShell().GetButton(AId), Qt::LeftButton); }
    // The event loop runs between the events of a hand.
    void MoveHeld(int x, int y, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(At(x, y)), QPointF(Canvas()->mapToGlobal(At(x, y))),
                          Qt::NoButton, Qt::LeftButton, AModifiers);
        QApplication::sendEvent(Canvas(), &event);
        QApplication::processEvents();
    }
    void Stroke(const std::vector<QPoint>& APixels)
    {
        WaitForGuard();
        QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, At(APixels.front().x(), APixels.front().y()));
        QApplication::processEvents();
        for (const QPoint& p : APixels) MoveHeld(p.x(), p.y());
        QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, At(APixels.back().x(), APixels.back().y()));
    }
    void Select(int ALeft, int ATop, int ARight, int ABottom)
    {
        Key(Qt::Key_A);
        Stroke({{ALeft, ATop}, {ARight, ABottom}});
    }
    void PointAt(int x, int y)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(At(x, y)), QPointF(Canvas()->mapToGlobal(At(x, y))),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Canvas(), &move);
    }
    void KeyEvent(bool APress, Qt::Key AKey, Qt::KeyboardModifiers AModifiers)
    {
        QTest::simulateEvent(Form->UiControls().ScrollBox, APress, AKey, AModifiers, QString(), false);
        QApplication::processEvents();
    }

    std::vector<TAppMessageBox> Boxes;
};

struct TStepCase {
    const char* Name;
    // What comes before the step: its tool, a selection, a block taken.
    std::function<void(MainFormDrawingAtTheSetLimitTest&)> Prepare;
    std::function<void(MainFormDrawingAtTheSetLimitTest&)> Step;
};

std::vector<TStepCase> StepCases()
{
    using T = MainFormDrawingAtTheSetLimitTest;
    const auto tool = [](TIconButtonId AId) { return [AId](T& t) { t.Button(AId); }; };
    const auto drag = [](QPoint AFrom, QPoint ATo) { return [=](T& t) { t.Stroke({AFrom, ATo}); }; };
    // The first cell of the last line, S.
    const auto selectS = [](T& t) { t.Select(0, LastLine, 3, LastLine + 7); };
    // One pixel of S.
    const auto selectPixelOfS = [](T& t) { t.Select(0, LastLine + 1, 0, LastLine + 1); };
    return {
        // Its first point makes a character set 0 has; the second one that it has not.
        {"pencil stroke", [](T& t) { t.Key(Qt::Key_P); },
         [](T& t) {
             t.WaitForGuard();
             QTest::mousePress(t.Canvas(), Qt::LeftButton, Qt::NoModifier, t.At(7, LastLine));
             QApplication::processEvents();
             ASSERT_EQ(t.Image().GetPixel(7, LastLine), 1);
             ASSERT_TRUE(t.CanvasIsItsCharacters());
             for (const QPoint p : {QPoint(9, LastLine + 2), QPoint(13, LastLine + 3), QPoint(17, LastLine + 4)})
                 t.MoveHeld(p.x(), p.y());
             QTest::mouseRelease(t.Canvas(), Qt::LeftButton, Qt::NoModifier, t.At(17, LastLine + 4));
         }},
        {"brush stroke", [](T& t) { t.Key(Qt::Key_B); },
         [](T& t) { t.Stroke({{6, LastLine + 2}, {12, LastLine + 3}, {20, LastLine + 5}}); }},
        {"spray", [](T& t) { t.Key(Qt::Key_S); }, [](T& t) { t.Stroke({{10, LastLine + 4}, {30, LastLine + 4}}); }},
        {"pencil at the keyboard cursor", [](T& t) { t.Key(Qt::Key_P); t.PointAt(9, LastLine + 2); },
         [](T& t) { t.Key(Qt::Key_Space); }},
        // Shift held draws while the cursor moves.
        {"brush stroke of the keyboard", [](T& t) { t.Key(Qt::Key_B); t.PointAt(9, LastLine + 2); },
         [](T& t) {
             t.KeyEvent(true, Qt::Key_Shift, Qt::NoModifier);
             for (int i = 0; i < 3; ++i) {
                 t.KeyEvent(true, Qt::Key_Right, Qt::ShiftModifier);
                 t.KeyEvent(false, Qt::Key_Right, Qt::ShiftModifier);
             }
             t.KeyEvent(false, Qt::Key_Shift, Qt::ShiftModifier);
         }},
        // Clearing one pixel of S leaves a character of one pixel in the second row.
        {"pixel deleted at the keyboard cursor", [](T& t) { t.Key(Qt::Key_P); t.PointAt(0, LastLine + 1); },
         [](T& t) { t.Key(Qt::Key_Delete); }},
        {"line", tool(TIconButtonId::ibToolLine), drag({5, LastLine + 2}, {30, LastLine + 2})},
        {"rectangle", tool(TIconButtonId::ibToolRectangle), drag({5, LastLine + 1}, {30, LastLine + 6})},
        {"ellipse", tool(TIconButtonId::ibToolEllipse), drag({5, LastLine + 1}, {30, LastLine + 6})},
        // Every blank pixel is one area: the selection keeps the rest of them blank.
        {"fill in a selection",
         [](T& t) {
             t.Select(4, LastLine, 15, LastLine + 7);
             t.Key(Qt::Key_F);
         },
         [](T& t) { QTest::mouseClick(t.Canvas(), Qt::LeftButton, {}, t.At(10, LastLine + 3)); }},
        // The top rows of cells 1 and 2 pasted a pixel lower and to the right.
        {"paste",
         [](T& t) {
             t.Select(4, 0, 11, 0);
             t.Key(Qt::Key_C, Qt::ControlModifier);
             t.Key(Qt::Key_V, Qt::ControlModifier);
             QTest::mouseMove(t.Canvas(), t.At(5, LastLine + 1));
         },
         [](T& t) { QTest::mouseClick(t.Canvas(), Qt::LeftButton, {}, t.At(5, LastLine + 1)); }},
        {"selection moved",
         [selectS](T& t) {
             selectS(t);
             t.Key(Qt::Key_H);
         },
         drag({1, LastLine + 1}, {2, LastLine + 1})},
        {"selection mirrored", selectS, [](T& t) { t.Button(TIconButtonId::ibMirrorH); }},
        {"selection cut", selectPixelOfS, [](T& t) { t.Key(Qt::Key_X, Qt::ControlModifier); }},
        {"selection cleared", selectPixelOfS,
         [](T& t) { t.Form->ExecuteClear({TClearImageAction::ciaImage, true}); }},
        // Colour 0 becomes 1 on the last line; its blank character is also used outside the
        // selection, so the characters cannot simply be rewritten.
        {"colours remapped in the selection", [](T& t) { t.Select(0, LastLine, 15, LastLine + 7); },
         [](T& t) {
             const TModalAnswer answer([](QWidget& AWindow) {
                 auto* dialog = dynamic_cast<QDialog*>(&AWindow);
                 if (dialog == nullptr) return;
                 auto* zero = AWindow.findChild<QComboBox*>("RemapColor0Combo");
                 if (zero == nullptr) {
                     dialog->reject();
                     return;
                 }
                 zero->setCurrentIndex(1);
                 dialog->accept();
             });
             t.Button(TIconButtonId::ibRemapColors);
         }},
        // Inside a shape cut out with the scalpel: a mask region bounds the fill.
        {"fill inside a scalpel selection",
         [](T& t) {
             t.Button(TIconButtonId::ibToolScalpel);
             t.Stroke({{4, LastLine}, {20, LastLine}, {20, LastLine + 7}, {4, LastLine + 7}});
             ASSERT_TRUE(t.Form->MainCanvas().SelectionRegion().IsMask());
             t.Key(Qt::Key_F);
         },
         [](T& t) { QTest::mouseClick(t.Canvas(), Qt::LeftButton, {}, t.At(10, LastLine + 3)); }},
        {"text written in pixels",
         [](T& t) {
             TTextPlacementSession& placement = t.Form->TextToolCoordinator().PlacementSession();
             TTextPlacementOptions options = placement.Options();
             options.PlacementMode = TTextPlacementMode::tpmRaster;
             placement.SetOptions(options);
             t.WaitForGuard();
             t.Button(TIconButtonId::ibToolText);
             QTest::mouseClick(t.Canvas(), Qt::LeftButton, {}, t.At(5, LastLine + 1));
             QTest::keyClicks(QApplication::focusWidget(), "AB");
         },
         [](T& t) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
             // A refused text is not lost: it stays to be placed again.
             EXPECT_EQ(t.Form->TextToolCoordinator().PlacementSession().Active(),
                       t.Form->Session().OpenUndoStepsRefusal().has_value());
         }},
    };
}

class MainFormDrawingStepAtTheSetLimitTest : public MainFormDrawingAtTheSetLimitTest,
                                             public ::testing::WithParamInterface<std::tuple<int, int>> {};

// With a set to spare the step is done; without one it is taken back whole once the event loop
// runs: the picture, its characters, the mask, both stacks and the modified flag as before it, and
// one message that names the limit. Either way the canvas is what its characters draw.
TEST_P(MainFormDrawingStepAtTheSetLimitTest, IsTakenBackWholeWhenItsCharactersNeedASetMore)
{
    const TStepCase c = StepCases()[static_cast<std::size_t>(std::get<0>(GetParam()))];
    const int room = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(MakePicture(room));
    ASSERT_NO_FATAL_FAILURE(c.Prepare(*this));
    QApplication::processEvents();
    ASSERT_TRUE(Boxes.empty()) << Boxes.front().Text;
    const std::vector<std::uint8_t> pixels = Image().SnapshotPixels();
    const std::vector<std::uint8_t> mask = Form->Session().Mask().SnapshotBits();
    const int undo = UndoCount();
    const int redo = Form->Session().RedoManager().Count();

    ASSERT_NO_FATAL_FAILURE(c.Step(*this));
    QApplication::processEvents();
    EXPECT_TRUE(CanvasIsItsCharacters());
    EXPECT_EQ(Form->Session().CharacterDocument().CharacterSetCount(), MaxDocumentCharacterSets);
    if (room == 1) {
        EXPECT_TRUE(Boxes.empty()) << Boxes.front().Text;
        EXPECT_NE(Image().SnapshotPixels(), pixels);
        EXPECT_EQ(UndoCount(), undo + 1);
        return;
    }
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].DialogType, TMsgDlgType::mtError);
    EXPECT_EQ(Boxes[0].Text.rfind("Krok \"", 0), 0u) << Boxes[0].Text;
    EXPECT_NE(Boxes[0].Text.find(*CharacterSetCountRefusal(MaxDocumentCharacterSets, 1)), std::string::npos)
        << Boxes[0].Text;
    EXPECT_EQ(Image().SnapshotPixels(), pixels);
    EXPECT_EQ(Form->Session().Mask().SnapshotBits(), mask);
    EXPECT_EQ(UndoCount(), undo);
    EXPECT_EQ(Form->Session().RedoManager().Count(), redo);
    EXPECT_FALSE(Form->Session().Modified());
}

INSTANTIATE_TEST_SUITE_P(Steps, MainFormDrawingStepAtTheSetLimitTest,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(StepCases().size())),
                                            ::testing::Values(1, 0)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& AInfo) {
                             std::string name = StepCases()[static_cast<std::size_t>(std::get<0>(AInfo.param))].Name;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name + (std::get<1>(AInfo.param) == 1 ? "_with_a_set_to_spare" : "_at_the_limit");
                         });

} // namespace
} // namespace orvik::main_form_drawing_at_the_set_limit_tests
