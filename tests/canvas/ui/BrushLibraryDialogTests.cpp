// The brush library editor through its widgets: drawing and picking on the cell grid, sizes,
// import, and OK against Cancel on the live brush.
#include "canvas/ui/BrushLibraryDialog.h"

#include "model/files/BrushLibraryFile.h"
#include "platform/TestFolder.h"
#include "platform/qt/AppMessageBox.h"
#include "support/ModalAnswer.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace orvik::brush_library_dialog_tests {
namespace {

// The middle of a cell of the selected bitmap, by the grid's own rule.
QPoint CellPoint(const QWidget* AGrid, const TBrushBitmap& ABitmap, int AX, int AY)
{
    // The geometry depends on the bitmap's dimensions and the widget's current size, so the point
    // has to be worked out just before the click, after any change of size. With an origin of 4
    // and cells of 10, cell 1 gives 4 + 10 + 5 = 19.
    const TBrushGridGeometry g = BrushGridGeometry(ABitmap.Width(), ABitmap.Height(), AGrid->width(), AGrid->height());
    return {g.OriginX + AX * g.CellSize + g.CellSize / 2, g.OriginY + AY * g.CellSize + g.CellSize / 2};
}

template <typename T>
T* Child(QWidget& AWindow, const QString& AName)
{
    // The lookup goes by object name and type, so renaming a widget in the dialog breaks these
    // tests with the missing name in the message. EXPECT is used because ASSERT cannot stand in a
    // function that returns a value.
    T* child = AWindow.findChild<T*>(AName);
    EXPECT_NE(child, nullptr) << AName.toStdString();
    return child;
}

// Drives the modal editor from inside: a test hands Run a callback, which clicks widgets while the
// editor is open, and checks Brush and Reported during or after it. googletest builds a new
// fixture for each test, so edits do not carry over between tests.
class BrushLibraryDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The message tests below expect a QMessageBox, so the adapter has to be in place before
        // the editor can raise a message.
        InstallAppMessageBoxAdapter();
        Brush.SetSize(5);
        Brush.SetShapeKind(TBrushShapeKind::bskSquare);
        Brush.SetPatternKind(TBrushPatternKind::bpkCustom);
        Brush.SetPatternAnchor(TBrushPatternAnchor::bpaStroke);
        TBrushBitmap threes;
        threes.SetDimensions(4, 2, false);
        // Cells of 3 differ from the colour 5 that the tests draw with, so untouched and drawn
        // cells can be told apart.
        threes.ClearCells(3);
        Brush.SetCustomPattern(&threes);
    }

    // Runs the editor on a page; AAct works in it while it is shown and presses a button or not.
    bool Run(int APage, const std::function<void(QWidget&)>& AAct)
    {
        // The answer has to exist before the editor opens, because EditBrushLibraryPage returns
        // only once the dialog is closed.
        TModalAnswer answer([&](QWidget& AWindow) {
            // Windows are told apart by object name. Another modal window, such as a message box
            // raised from the editor, goes to ModalBox if the test has set one.
            if (AWindow.objectName() == QStringLiteral("BrushLibraryEditor")) AAct(AWindow);
            else if (ModalBox) ModalBox(AWindow);
        });
        // The result is true after OK and false after Cancel or closing the window. The callback
        // stores the brush's serialized state at each report, so a test can compare the last
        // report with the final brush.
        return EditBrushLibraryPage(nullptr, &Brush, ResetBrushPreviewPalette(RGBToColor(255, 255, 255)),
                                    [this] { Reported.push_back(Brush.Serialize()); }, APage, Files);
    }

    // The editor works on this brush directly, so a change can be read here while the dialog is
    // still open.
    TBrushDefinition Brush;
    std::vector<std::string> Reported;
    // A test fills ChooseOpenFileName to supply the path itself: it writes the name and returns
    // true, as if the user had picked the file.
    TBrushLibraryFileSlots Files;
    std::function<void(QWidget&)> ModalBox;
};

TEST_F(BrushLibraryDialog, CancelAfterAddDrawAndImportRestoresTheBrushExactly)
{
    test::TTestFolder folder;
    const std::filesystem::path library = folder.Path() / "inne.orvbrush";
    // Size, shape kind and pattern mode differ from the brush of SetUp, so an import that Cancel
    // fails to undo shows in the serialized text.
    TBrushDefinition other;
    other.SetSize(9);
    other.SetShapeKind(TBrushShapeKind::bskDiamond);
    other.SetPatternMode(TBrushPatternMode::bpmIndexed);
    other.AddCustomShape("Gwiazda", nullptr);
    SaveBrushLibraryFile(library, &other);
    Files.ChooseOpenFileName = [&](std::string& AFileName) {
        AFileName = library.string();
        return true;
    };

    struct Case {
        const char* Ending; // a button, or empty for closing the window
        bool Kept;
    };
    // Cancel and closing must leave the brush as it was, so the next case starts from the same
    // state. OK comes last because it keeps its edits.
    const Case cases[] = {{"BrushLibraryCancelButton", false}, {"", false}, {"BrushLibraryOkButton", true}};
    for (const Case& c : cases) {
        const std::string before = Brush.Serialize();
        std::string edited;
        // Emptied so that the last report checked below comes from this run.
        Reported.clear();
        const bool accepted = Run(BrushLibraryShapesPage, [&](QWidget& AWindow) {
            QTest::mouseClick(Child<QPushButton>(AWindow, "BrushLibraryAddButton0"), Qt::LeftButton);
            auto* grid = Child<QWidget>(AWindow, "BrushLibraryGrid0");
            // CustomShape() is the shape that the Add button has just created; SetUp gives the
            // brush none, so the click on Add has to come first.
            QTest::mouseClick(grid, Qt::LeftButton, {}, CellPoint(grid, *Brush.CustomShape(), 0, 0));
            EXPECT_TRUE(Brush.CustomShape()->GetBit(0, 0));
            QTest::mouseClick(Child<QPushButton>(AWindow, "BrushLibraryImportButton"), Qt::LeftButton);
            EXPECT_EQ(Brush.Size(), 9);
            EXPECT_EQ(Child<QLineEdit>(AWindow, "BrushLibraryWidthEdit0")->text(), "1");
            // Taken after the last edit and before the ending, so OK is held to exactly this
            // state.
            edited = Brush.Serialize();
            if (*c.Ending) QTest::mouseClick(Child<QPushButton>(AWindow, c.Ending), Qt::LeftButton);
            else AWindow.close();
        });
        EXPECT_EQ(accepted, c.Kept) << c.Ending;
        EXPECT_EQ(Brush.Serialize(), c.Kept ? edited : before) << c.Ending;
        // The last report shows the brush as it is now, so the cursor follows it.
        ASSERT_FALSE(Reported.empty());
        EXPECT_EQ(Reported.back(), Brush.Serialize()) << c.Ending;
    }
}

TEST_F(BrushLibraryDialog, TheGridDrawsErasesPicksAndPlacesTheAnchorByPageAndButton)
{
    struct Case {
        const char* Name;
        int Page;
        bool Indexed;
        bool AnchorMode;
        Qt::MouseButton Button;
        std::uint8_t Cell;   // the pressed cell (1, 1) afterwards
        std::uint8_t Colour; // the drawing colour afterwards (patterns page)
        bool AnchorMoved;
    };
    const Case cases[] = {
        {"shapes, left draws", 0, false, false, Qt::LeftButton, BrushCellOn, 5, false},
        {"shapes, right erases", 0, false, false, Qt::RightButton, BrushCellOff, 5, false},
        {"shapes, anchor mode, left places the anchor", 0, false, true, Qt::LeftButton, BrushCellOff, 5, true},
        {"shapes, anchor mode, right still erases", 0, false, true, Qt::RightButton, BrushCellOff, 5, false},
        {"patterns, monochrome, left draws on", 1, false, false, Qt::LeftButton, BrushCellOn, 5, false},
        {"patterns, indexed, left draws the colour", 1, true, false, Qt::LeftButton, 5, 5, false},
        {"patterns, right picks and leaves the cell", 1, true, false, Qt::RightButton, 3, 3, false},
    };
    for (const Case& c : cases) {
        TBrushBitmap shape;
        shape.SetDimensions(3, 3, false);
        shape.SetAnchorX(0);
        shape.SetAnchorY(0);
        // The cell starts on for the right button and off for the left, so erasing and drawing
        // both have something to change. The anchor starts at (0, 0), so finding it at (1, 1) can
        // only come from the click.
        shape.SetBit(1, 1, c.Button == Qt::RightButton);
        Brush.SetCustomShape(&shape);
        TBrushBitmap threes;
        threes.SetDimensions(4, 2, false);
        threes.ClearCells(3);
        // Put back for each case, since an earlier one may have drawn on the pattern. A right
        // click then picks 3.
        Brush.SetCustomPattern(&threes);
        Brush.SetPatternMode(c.Indexed ? TBrushPatternMode::bpmIndexed : TBrushPatternMode::bpmMonochrome);
        const QString page = QString::number(c.Page);
        QString label;
        bool anchorChecked = false;
        TBrushBitmap after;
        Run(c.Page, [&](QWidget& AWindow) {
            // Selecting colour 5 first makes the outcomes distinct: a left click in indexed mode
            // writes 5, and a right click changes the selection from 5 to 3.
            if (c.Page == 1)
                QTest::mouseClick(Child<QWidget>(AWindow, "BrushPatternColor5"), Qt::LeftButton, {}, QPoint(5, 5));
            auto* anchor = Child<QCheckBox>(AWindow, "BrushLibraryAnchorCheck" + page);
            // QTest clicks the middle of a widget by default, which can miss the part of a check
            // box that reacts, so the click aims at the box at its left edge.
            if (c.AnchorMode) QTest::mouseClick(anchor, Qt::LeftButton, {}, QPoint(6, anchor->height() / 2));
            auto* grid = Child<QWidget>(AWindow, "BrushLibraryGrid" + page);
            const TBrushBitmap& bitmap = c.Page == 1 ? *Brush.CustomPattern() : *Brush.CustomShape();
            QTest::mouseClick(grid, c.Button, {}, CellPoint(grid, bitmap, 1, 1));
            // Cell, check box and label are copied out here because the widgets belong to the open
            // editor.
            after = bitmap;
            anchorChecked = anchor->isChecked();
            if (c.Page == 1) label = Child<QLabel>(AWindow, "BrushPatternSelectedCellLabel")->text();
            QTest::mouseClick(Child<QPushButton>(AWindow, "BrushLibraryOkButton"), Qt::LeftButton);
        });
        EXPECT_EQ(after.GetCell(1, 1), c.Cell) << c.Name;
        EXPECT_EQ(after.AnchorX() == 1 && after.AnchorY() == 1, c.AnchorMoved) << c.Name;
        // Placing the anchor also ends anchor mode, so the box must no longer be ticked.
        EXPECT_FALSE(anchorChecked && c.AnchorMoved) << c.Name;
        // The drawing colour exists on the patterns page alone; the 5 in the shapes rows is not
        // compared.
        if (c.Page == 1) {
            EXPECT_EQ(label.toStdString(), "Rysowanie: Indeks koloru " + std::to_string(c.Colour)) << c.Name;
        }
    }
}

TEST_F(BrushLibraryDialog, ALeftDragPaintsEveryCellItCrosses)
{
    Brush.SetPatternMode(TBrushPatternMode::bpmIndexed);
    Run(BrushLibraryPatternsPage, [&](QWidget& AWindow) {
        QTest::mouseClick(Child<QWidget>(AWindow, "BrushPatternColor5"), Qt::LeftButton, {}, QPoint(5, 5));
        auto* grid = Child<QWidget>(AWindow, "BrushLibraryGrid1");
        const TBrushBitmap& bitmap = *Brush.CustomPattern();
        QTest::mousePress(grid, Qt::LeftButton, {}, CellPoint(grid, bitmap, 0, 0));
        // Moves one cell at a time, through cells 1 and 2, with the button held since the press on
        // cell 0.
        for (int x = 1; x < 3; ++x) QTest::mouseMove(grid, CellPoint(grid, bitmap, x, 0));
        QTest::mouseRelease(grid, Qt::LeftButton, {}, CellPoint(grid, bitmap, 2, 0));
        QTest::mouseMove(grid, CellPoint(grid, bitmap, 3, 0)); // released: no more drawing
        QTest::mouseClick(Child<QPushButton>(AWindow, "BrushLibraryOkButton"), Qt::LeftButton);
    });
    const TBrushBitmap& pattern = *Brush.CustomPattern();
    // The cells run row by row, 4 to a row: the first three of the top row were crossed, and the
    // fourth keeps its 3 because the button was up by then.
    EXPECT_EQ(pattern.Bits(), (std::vector<std::uint8_t>{5, 5, 5, 3, 3, 3, 3, 3}));
}

TEST_F(BrushLibraryDialog, ASizeOutsideTheLimitIsRefusedWithTheLimitNamed)
{
    std::vector<std::string> messages;
    ModalBox = [&](QWidget& ABox) {
        auto* box = qobject_cast<QMessageBox*>(&ABox);
        ASSERT_NE(box, nullptr);
        messages.push_back(box->text().toStdString());
        // The box is modal, so without this click the editor would not get control back.
        box->button(QMessageBox::Ok)->click();
    };
    Run(BrushLibraryPatternsPage, [&](QWidget& AWindow) {
        auto* width = Child<QLineEdit>(AWindow, "BrushLibraryWidthEdit1");
        // Selecting the old text makes the typed digits replace it instead of joining it.
        width->selectAll();
        QTest::keyClicks(width, "33");
        QTest::mouseClick(Child<QPushButton>(AWindow, "BrushLibraryApplyButton1"), Qt::LeftButton);
        EXPECT_EQ(Brush.CustomPattern()->Width(), 4);
        width->selectAll();
        // 32 is the largest size allowed and must pass without a message, so the list below holds
        // just the one from 33.
        QTest::keyClicks(width, "32");
        QTest::mouseClick(Child<QPushButton>(AWindow, "BrushLibraryApplyButton1"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(AWindow, "BrushLibraryOkButton"), Qt::LeftButton);
    });
    EXPECT_EQ(messages, std::vector<std::string>{"Wymiary musza miescic sie w zakresie 1..32."});
    EXPECT_EQ(Brush.CustomPattern()->Width(), 32);
    // Applying a new width leaves the height at 2.
    EXPECT_EQ(Brush.CustomPattern()->Height(), 2);
}

TEST_F(BrushLibraryDialog, AFileThatIsNoLibraryLeavesTheBrushAndSaysSo)
{
    test::TTestFolder folder;
    const std::filesystem::path bad = folder.Path() / "zly.orvbrush";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // import reads it.
    std::ofstream(bad) << "ORV-BRUSH-LIBRARY\r\n2\r\n";
    Files.ChooseOpenFileName = [&](std::string& AFileName) {
        AFileName = bad.string();
        return true;
    };
    std::vector<std::string> messages;
    ModalBox = [&](QWidget& ABox) {
        auto* box = qobject_cast<QMessageBox*>(&ABox);
        ASSERT_NE(box, nullptr);
        messages.push_back(box->text().toStdString());
        box->button(QMessageBox::Ok)->click();
    };
    const std::string before = Brush.Serialize();
    // The failed import leaves the editor open and usable: OK still accepts, and the brush
    // serializes to the same text as before.
    EXPECT_TRUE(Run(BrushLibraryShapesPage, [&](QWidget& AWindow) {
        QTest::mouseClick(Child<QPushButton>(AWindow, "BrushLibraryImportButton"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(AWindow, "BrushLibraryOkButton"), Qt::LeftButton);
    }));
    EXPECT_EQ(messages, std::vector<std::string>{"Plik nie zawiera prawidlowej biblioteki pedzli ORV."});
    EXPECT_EQ(Brush.Serialize(), before);
}

} // namespace
} // namespace orvik::brush_library_dialog_tests
