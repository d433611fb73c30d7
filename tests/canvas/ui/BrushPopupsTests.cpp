// The brush popups through their widgets: "Pedzel" edits the live brush, the quick lists pick on
// the first click, and leaving a popup without a pick changes nothing.
#include "canvas/ui/BrushPopups.h"

#include "platform/qt/PopupForm.h"
#include "shell/ui/RetroControls.h"
#include "support/ModalAnswer.h"

#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace orvik::brush_popups_tests {
namespace {

// Each test gets a small owner window with two buttons: the popup hangs on Anchor, and Other is
// the target for clicks outside it. The brush is handed over by pointer, so a test reads the
// outcome straight from Brush after the popup call returns.
class BrushPopups : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Form services are global. Only key 27 without modifiers counts as a close shortcut here,
        // which is what PressEscape relies on; TearDown puts the defaults back so the lambda does
        // not reach other tests.
        PopupFormServices().IsCloseShortcut = [](std::uint16_t AKey, TShiftState AShift) {
            return AKey == 27 && AShift.IsEmpty();
        };
        Owner.resize(300, 200);
        Anchor = new QPushButton(QStringLiteral("Pedzel"), &Owner);
        Anchor->setGeometry(10, 150, 60, 24);
        Other = new QPushButton(QStringLiteral("Inny"), &Owner);
        Other->setGeometry(100, 150, 60, 24);
        Owner.show();
        Brush.SetShapeKind(TBrushShapeKind::bskSquare);
        Brush.SetPatternKind(TBrushPatternKind::bpkChecker50);
    }
    void TearDown() override { PopupFormServices() = {}; }

    // Runs the options popup and gives back its result. The window is told apart by object name:
    // the popup goes to AAct, a window opened on top of it goes to Nested if that is set. Changes
    // counts the callbacks and is not reset here, so a test that runs several popups must clear
    // it.
    bool RunOptions(const std::function<void(QWidget&)>& AAct, int AMaxSize = 16)
    {
        // The answer has to exist before the popup call, because AAct must act on the popup while
        // that call is still running.
        TModalAnswer answer([&](QWidget& AWindow) {
            if (AWindow.objectName() == QStringLiteral("BrushOptionsPopup")) AAct(AWindow);
            else if (Nested) Nested(AWindow);
        });
        return ShowBrushOptionsPopup(&Owner, Anchor, &Brush, 1, AMaxSize, Palette, [this] { ++Changes; });
    }

    QWidget Owner;
    QPushButton* Anchor = nullptr;
    QPushButton* Other = nullptr;
    TBrushDefinition Brush;
    TBrushPreviewPalette Palette = ResetBrushPreviewPalette(RGBToColor(255, 255, 255));
    int Changes = 0;
    std::function<void(QWidget&)> Nested;
};

// ASSERT_NE leaves only this helper, not the calling test. A missing widget is reported by name,
// and the action goes on to its Escape instead of passing null to mouseClick.
void Click(QWidget& AWindow, const char* AName)
{
    auto* widget = AWindow.findChild<QWidget*>(AName);
    ASSERT_NE(widget, nullptr) << AName;
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(5, 5));
}

// Sends the key to the focused child, as real typing would, and to the window itself when no child
// has the focus.
void PressEscape(QWidget& AWindow) { QTest::keyClick(AWindow.focusWidget() ? AWindow.focusWidget() : &AWindow, Qt::Key_Escape); }

TEST_F(BrushPopups, QuickListsPickOnTheFirstClickAndChangeNothingOtherwise)
{
    struct Case {
        const char* Name;
        TBrushQuickKind Kind;
        std::function<void(QWidget& AWindow, QWidget* AOther)> Act;
        bool Result;
        TBrushShapeKind Shape;
        TBrushPatternKind Pattern;
    };
    const auto click = [](const char* AItem) {
        return [AItem](QWidget& AWindow, QWidget*) { Click(AWindow, AItem); };
    };
    // Picks here are a single click with no Escape after it, unlike in the options popup.
    // "BrushQuickShape1" is the square that is already set, so clicking it returns false, just
    // like leaving without a pick.
    const Case cases[] = {
        {"another shape", TBrushQuickKind::bqkShape, click("BrushQuickShape2"), true, TBrushShapeKind::bskDiamond,
         TBrushPatternKind::bpkChecker50},
        {"a custom pattern", TBrushQuickKind::bqkPattern, click("BrushQuickCustomPattern0"), true,
         TBrushShapeKind::bskSquare, TBrushPatternKind::bpkCustom},
        {"the current shape", TBrushQuickKind::bqkShape, click("BrushQuickShape1"), false, TBrushShapeKind::bskSquare,
         TBrushPatternKind::bpkChecker50},
        {"escape", TBrushQuickKind::bqkPattern, [](QWidget& AWindow, QWidget*) { PressEscape(AWindow); }, false,
         TBrushShapeKind::bskSquare, TBrushPatternKind::bpkChecker50},
        {"a click outside", TBrushQuickKind::bqkShape,
         [](QWidget&, QWidget* AOther) { QTest::mouseClick(AOther, Qt::LeftButton); }, false,
         TBrushShapeKind::bskSquare, TBrushPatternKind::bpkChecker50},
    };
    for (const Case& c : cases) {
        // The brush is shared by the cases, so a diamond or custom pattern picked by one must be
        // undone before the next.
        Brush.SetShapeKind(TBrushShapeKind::bskSquare);
        Brush.SetPatternKind(TBrushPatternKind::bpkChecker50);
        TModalAnswer answer([&](QWidget& AWindow) { c.Act(AWindow, Other); });
        EXPECT_EQ(ShowQuickBrushPopup(&Owner, Anchor, &Brush, Palette, c.Kind), c.Result) << c.Name;
        EXPECT_EQ(Brush.ShapeKind(), c.Shape) << c.Name;
        EXPECT_EQ(Brush.PatternKind(), c.Pattern) << c.Name;
    }
}

TEST_F(BrushPopups, AQuickListGrowsWithItsEntriesUpToAScrollingHeight)
{
    // Without custom patterns the 6 entries give a height of 256; with 10 of them the 16 entries
    // give 336.
    struct Case {
        int CustomPatterns;
        int Height;
    };
    for (const Case c : {Case{0, 256}, Case{10, 336}}) {
        while (Brush.CustomPatternCount() > c.CustomPatterns) Brush.DeleteCustomPattern(0);
        while (Brush.CustomPatternCount() < c.CustomPatterns) Brush.AddCustomPattern("Wzor", nullptr);
        // The form is only built, not run, so no modal answer is needed; the unique_ptr deletes it
        // at the end of each pass.
        std::unique_ptr<QWidget> form(CreateQuickBrushPopup(&Owner, Brush, Palette, TBrushQuickKind::bqkPattern));
        EXPECT_EQ(form->height(), c.Height) << c.CustomPatterns;
        // Entries are counted by their paint boxes, 6 + 10 = 16 in the second case, so the limited
        // height must not drop any of them.
        EXPECT_EQ(form->findChildren<TRetroPaintBox*>().size(), static_cast<std::size_t>(6 + c.CustomPatterns));
    }
}

TEST_F(BrushPopups, TheOptionsPopupEditsTheLiveBrushAndReportsEachChange)
{
    // Changed is the single result of the whole popup, Changes the number of callbacks: a pattern
    // click and an anchor click give true and 2.
    struct Case {
        const char* Name;
        std::function<void(QWidget&)> Act;
        bool Changed;
        int Changes;
        std::function<bool(const TBrushDefinition&)> Holds;
    };
    // A click in this popup does not end it, so each action finishes with Escape or a click
    // outside. Neither takes the edits back, as they went into the live brush at once.
    const Case cases[] = {
        {"a shape", [](QWidget& W) { Click(W, "BrushShape2"); PressEscape(W); }, true, 1,
         [](const TBrushDefinition& B) { return B.ShapeKind() == TBrushShapeKind::bskDiamond; }},
        {"the current shape", [](QWidget& W) { Click(W, "BrushShape1"); PressEscape(W); }, false, 0,
         [](const TBrushDefinition& B) { return B.ShapeKind() == TBrushShapeKind::bskSquare; }},
        {"a pattern and the stroke anchor",
         [](QWidget& W) {
             Click(W, "BrushPattern4");
             Click(W, "BrushAnchor1");
             PressEscape(W);
         },
         true, 2,
         [](const TBrushDefinition& B) {
             return B.PatternKind() == TBrushPatternKind::bpkHorizontalStripes &&
                    B.PatternAnchor() == TBrushPatternAnchor::bpaStroke;
         }},
        {"a custom shape, kept after a click outside",
         [this](QWidget& W) {
             Click(W, "BrushCustomShape0");
             QTest::mouseClick(Other, Qt::LeftButton);
         },
         true, 1, [](const TBrushDefinition& B) { return B.ShapeKind() == TBrushShapeKind::bskCustom; }},
        {"the size", [](QWidget& W) { W.findChild<QSlider*>("BrushSizeTrack")->setValue(7); PressEscape(W); }, true,
         1, [](const TBrushDefinition& B) { return B.Size() == 7; }},
    };
    for (const Case& c : cases) {
        // Defaults come first and the square after them, or the reset could overwrite it.
        // "BrushShape1" then is the current shape and must report no change.
        Brush.ResetDefaults();
        Brush.SetShapeKind(TBrushShapeKind::bskSquare);
        Changes = 0;
        EXPECT_EQ(RunOptions(c.Act), c.Changed) << c.Name;
        EXPECT_EQ(Changes, c.Changes) << c.Name;
        EXPECT_TRUE(c.Holds(Brush)) << c.Name;
    }
}

TEST_F(BrushPopups, ASizeAboveTheSliderStaysUntilTheSliderMoves)
{
    // RunOptions passes 16 as the largest size, so the slider can only show 16 for a brush of 20.
    // Filling the slider on opening must not write that 16 back or count as a change.
    Brush.SetSize(20);
    int shown = 0;
    EXPECT_FALSE(RunOptions([&](QWidget& W) {
        shown = W.findChild<QSlider*>("BrushSizeTrack")->value();
        PressEscape(W);
    }));
    EXPECT_EQ(shown, 16);
    EXPECT_EQ(Brush.Size(), 20);
}

TEST_F(BrushPopups, TheLibraryEditorOpenedFromThePopupRestoresOnCancelAndKeepsThePopupOpen)
{
    const std::string before = Brush.Serialize();
    bool stillOpen = false;
    // Runs for the editor window. The count of 2 is read before Cancel, which shows that adding a
    // shape reaches the live brush at once and Cancel has to undo it.
    Nested = [&](QWidget& AEditor) {
        Click(AEditor, "BrushLibraryAddButton0");
        EXPECT_EQ(Brush.CustomShapeCount(), 2);
        QTest::mouseClick(AEditor.findChild<QPushButton*>("BrushLibraryCancelButton"), Qt::LeftButton);
    };
    EXPECT_FALSE(RunOptions([&](QWidget& W) {
        QTest::mouseClick(W.findChild<QPushButton*>("BrushLibraryEditButton"), Qt::LeftButton);
        // Read after the click has opened the editor and Cancel has closed it, so it tells whether
        // the popup survived.
        stillOpen = W.isVisible();
        // The popup's own list must match the restored brush: the one original custom shape,
        // without the added second.
        EXPECT_NE(W.findChild<QWidget*>("BrushCustomShape0"), nullptr);
        EXPECT_EQ(W.findChild<QWidget*>("BrushCustomShape1"), nullptr);
        PressEscape(W);
    }));
    EXPECT_TRUE(stillOpen);
    // Comparing the serialized text covers the whole brush, not just the number of shapes.
    EXPECT_EQ(Brush.Serialize(), before);
}

} // namespace
} // namespace orvik::brush_popups_tests
