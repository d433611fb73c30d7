// The SPR export choices and the layout dialog of an SPR file without its layout file, through
// their widgets.
#include "exchange/ui/SprDialogs.h"

#include "exchange/ui/ExchangeDialogTestSupport.h"
#include "platform/TestFolder.h"
#include "shell/ui/DimensionSpinEdit.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <fstream>

namespace orvik::spr_dialogs_tests {
namespace {

using test::Child;
using test::Click;
using enum TSpriteExportContent;
using enum TSpriteExportMaskPacking;

// The dialog starts on the choices it is given (the save dialog's variant) and answers the user's.
TEST(SprExportDialog, TheRadioButtonsStartOnTheGivenChoicesAndGiveContentAndMaskPacking)
{
    // A null Content or Packing means that radio button is not clicked and the starting choice has
    // to come back unchanged.
    struct Case {
        TSpriteExportContent StartContent;
        TSpriteExportMaskPacking StartPacking;
        const char* Content;
        const char* Packing;
        TSpriteExportContent ExpectedContent;
        TSpriteExportMaskPacking ExpectedPacking;
    };
    // The first three rows only press OK, which proves that the given choices are preselected. The
    // fourth and the last change the content alone and must keep the packing they started with;
    // the fifth changes both groups in one showing.
    const Case cases[] = {
        {secImageAndMask, sempGraphicsMode, nullptr, nullptr, secImageAndMask, sempGraphicsMode},
        {secMaskOnly, semp1bpp, nullptr, nullptr, secMaskOnly, semp1bpp},
        {secImageOnly, sempGraphicsMode, nullptr, nullptr, secImageOnly, sempGraphicsMode},
        {secImageAndMask, sempGraphicsMode, "SprImageOnlyRadio", nullptr, secImageOnly, sempGraphicsMode},
        {secImageAndMask, semp1bpp, "SprMaskOnlyRadio", "SprModeBitsRadio", secMaskOnly, sempGraphicsMode},
        {secMaskOnly, semp1bpp, "SprImageAndMaskRadio", nullptr, secImageAndMask, semp1bpp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.StartContent) << " " << int(c.StartPacking) << " "
                                        << (c.Content ? c.Content : "-") << " " << (c.Packing ? c.Packing : "-"));
        std::string modeText;
        test::TDialogAnswer answer([&](QWidget& AWindow) {
            modeText = Child<QRadioButton>(AWindow, "SprModeBitsRadio")->text().toStdString();
            if (c.Content) Click(AWindow, c.Content);
            if (c.Packing) Click(AWindow, c.Packing);
            Click(AWindow, "SprExportOkButton");
        });
        // The two variables carry values both ways: the dialog reads its starting choices from
        // them and writes the user's into them. They are copies, so the table row stays as it is
        // for the checks.
        TSpriteExportContent content = c.StartContent;
        TSpriteExportMaskPacking packing = c.StartPacking;
        ASSERT_TRUE(ExecuteSprExportDialog(nullptr, TAtariGraphicsMode::agmFourColorWide, content, packing));
        EXPECT_EQ(content, c.ExpectedContent);
        EXPECT_EQ(packing, c.ExpectedPacking);
        // The radio button's text ends with the name of the mode passed to the dialog.
        EXPECT_EQ(modeText, "Pelne bity trybu: " + GetAtariGraphicsModeInfo(TAtariGraphicsMode::agmFourColorWide).DisplayName);
    }
    {
        // The mode is named in the chosen language.
        const test::TLanguageTexts english(
            R"({"spr_export.mode_bits": "Full mode bits: ", "graphics_mode.four_color_wide": "4 colours, 2x pixel"})");
        std::string modeText;
        test::TDialogAnswer answer([&](QWidget& AWindow) {
            modeText = Child<QRadioButton>(AWindow, "SprModeBitsRadio")->text().toStdString();
            Click(AWindow, "SprExportOkButton");
        });
        TSpriteExportContent content = secMaskOnly;
        TSpriteExportMaskPacking packing = semp1bpp;
        ASSERT_TRUE(ExecuteSprExportDialog(nullptr, TAtariGraphicsMode::agmFourColorWide, content, packing));
        // The text is joined from two keys, the prefix and the mode's name. The space between them
        // belongs to the prefix, so a translation has to bring it along.
        EXPECT_EQ(modeText, "Full mode bits: 4 colours, 2x pixel");
    }
    // A different content is clicked before Cancel. Without that click, the check for unchanged
    // values would pass even if the dialog wrote its choices on every way out.
    test::TDialogAnswer cancel([](QWidget& AWindow) {
        Click(AWindow, "SprImageOnlyRadio");
        Click(AWindow, "SprExportCancelButton");
    });
    TSpriteExportContent content = secMaskOnly;
    TSpriteExportMaskPacking packing = semp1bpp;
    EXPECT_FALSE(ExecuteSprExportDialog(nullptr, TAtariGraphicsMode::agmFourColorWide, content, packing));
    EXPECT_EQ(content, secMaskOnly);
    EXPECT_EQ(packing, semp1bpp);
}

// Supplies an SPR file of a chosen size and the layout the dialog starts from. The dialog writes
// the accepted layout back into the same member, which the tests then read.
class SprImportDialogTest : public ::testing::Test {
protected:
    // Each call overwrites the same file, so only the latest size exists. The bytes are all alike
    // because these tests depend on the length of the file and not on its pixels.
    std::filesystem::path SprFile(std::size_t ASize)
    {
        const std::filesystem::path file = Folder / "tiles.spr";
        std::ofstream(file, std::ios::binary) << std::string(ASize, '\x55');
        return file;
    }
    // QString::split keeps empty parts, so an index into the result is the line's number in the
    // memo, counted from 0.
    static std::vector<std::string> MemoLines(QWidget& AWindow)
    {
        std::vector<std::string> lines;
        for (const QString& line : Child<QPlainTextEdit>(AWindow, "SprImportTextMemo")->toPlainText().split('\n'))
            lines.push_back(line.toStdString());
        return lines;
    }
    static void Retype(QWidget& AWindow, const char* AEdit, const QString& AText)
    {
        QLineEdit* edit = Child<QLineEdit>(AWindow, AEdit);
        edit->selectAll();
        QTest::keyClicks(edit, AText);
    }
    // Makes this one cell both the current and the only selected one, dropping any earlier
    // selection, so that the next button press acts on it alone. Row and column count from 0.
    static void SelectCell(QWidget& AWindow, int ARow, int AColumn)
    {
        auto* grid = Child<QTableWidget>(AWindow, "SprImportGrid");
        grid->setCurrentCell(ARow, AColumn, QItemSelectionModel::ClearAndSelect);
    }

    test::TTestFolder Folder;
    // Tiles of 8x8 in 8 columns, with 0 rows and no cells: the rows and the tile numbers are left
    // for the dialog to work out from the size of the file.
    TSprImportLayout Layout{8, 8, 8, 0, {}};
};

TEST_F(SprImportDialogTest, A2048ByteFileOf8x8TilesProposes64TilesInEightRows)
{
    std::vector<std::string> memo;
    std::string rows;
    test::TDialogAnswer answer([&](QWidget& AWindow) {
        memo = MemoLines(AWindow);
        rows = Child<QLineEdit>(AWindow, "SprImportRowsEdit")->text().toStdString();
        Click(AWindow, "SprImportOkButton");
    });
    ASSERT_TRUE(ExecuteSprImportDialog(nullptr, SprFile(2048), Layout));
    EXPECT_EQ(rows, "8");
    // Six lines come before the tile numbers, at indexes 0 to 5, and eight rows follow at 6 to 13,
    // which makes 14.
    ASSERT_EQ(memo.size(), 14u);
    EXPECT_EQ(memo[1], "tile_width=8");
    EXPECT_EQ(memo[4], "rows=8");
    EXPECT_EQ(memo[6], "0 1 2 3 4 5 6 7");
    EXPECT_EQ(memo[13], "56 57 58 59 60 61 62 63");
    EXPECT_EQ(Layout.Rows, 8);
    EXPECT_EQ(Layout.Columns, 8);
    // The 2048 bytes hold 64 tiles of 32 bytes, and 64 tiles in 8 columns make 8 rows. The cells
    // run row by row, so the last one holds tile 63.
    ASSERT_EQ(Layout.Cells.size(), 64u);
    EXPECT_EQ(Layout.Cells[63], 63);
}

TEST_F(SprImportDialogTest, WrongLayoutsAreReportedAndTheDialogStays)
{
    struct Case {
        std::size_t FileSize;
        std::function<void(QWidget&)> Edit;
        std::string Message;
    };
    const Case cases[] = {
        {100, [](QWidget&) {}, "Rozmiar pliku SPR (100 bajtow) nie pasuje do kafelka 8x8."},
        {2048,
         [](QWidget& AWindow) {
             QString row;
             for (int i = 0; i < 300; ++i) row += "-- ";
             Child<QPlainTextEdit>(AWindow, "SprImportTextMemo")->setPlainText("map:\n" + row);
         },
         "Uklad tekstowy ma szerokosc 2400 pikseli, a limit programu to 2048."},
        {2048,
         [](QWidget& AWindow) {
             // The width field is a composite control, so the keys go to the line edit inside it.
             QLineEdit* width = Child<TDimensionSpinEdit>(AWindow, "SprImportWidthEdit")->Edit();
             width->selectAll();
             QTest::keyClicks(width, "6");
         },
         "Szerokosc kafelka SPR musi byc podzielna przez 4 piksele."},
    };
    for (const Case& c : cases) {
        bool stayed = false;
        test::TDialogAnswer answer([&](QWidget& AWindow) {
            c.Edit(AWindow);
            // The click returns only after the error box has been opened and closed by the answer
            // object. The same window must then still be open, which the next line records, and
            // Cancel is needed to leave it.
            Click(AWindow, "SprImportOkButton");
            stayed = AWindow.isVisible();
            Click(AWindow, "SprImportCancelButton");
        });
        EXPECT_FALSE(ExecuteSprImportDialog(nullptr, SprFile(c.FileSize), Layout)) << c.Message;
        EXPECT_TRUE(stayed) << c.Message;
        // One box for each case: typing the wrong values opens none, and only OK reports them.
        EXPECT_EQ(answer.Boxes, std::vector<std::string>{c.Message});
    }
}

TEST_F(SprImportDialogTest, ZeroColumnsLeaveTheTableUntilTheButtonAsks)
{
    int columnsAfterTyping = 0;
    test::TDialogAnswer answer([&](QWidget& AWindow) {
        Retype(AWindow, "SprImportColumnsEdit", "0");
        // Read straight after typing: a zero must leave the table at its 8 columns instead of
        // emptying it.
        columnsAfterTyping = Child<QTableWidget>(AWindow, "SprImportGrid")->columnCount();
        // The page with the table is brought to the front before its button is clicked, as a user
        // would have to do.
        Child<QTabWidget>(AWindow, "SprImportPages")->setCurrentIndex(1);
        Click(AWindow, "SprImportUpdateButton");
        Click(AWindow, "SprImportCancelButton");
    });
    EXPECT_FALSE(ExecuteSprImportDialog(nullptr, SprFile(2048), Layout));
    EXPECT_EQ(columnsAfterTyping, 8);
    // The single message belongs to the update button. Typing the zero gave none, and neither did
    // Cancel.
    EXPECT_EQ(answer.Boxes, std::vector<std::string>{"Liczba kolumn i wierszy musi byc wieksza od zera."});
}

TEST_F(SprImportDialogTest, TheTableIsEditedTypedAndFilledBeforeOk)
{
    // Four tiles in a row: 0, empty, 3, empty; filling gives the gaps 1 and 2.
    Layout = {8, 8, 4, 1, {}};
    std::vector<std::string> memo;
    test::TDialogAnswer answer([&](QWidget& AWindow) {
        // The type button opens an input dialog, which is modal too and so reaches this same
        // callback while the outer call is still inside its click. It has to be answered and left
        // here, because the steps below look for widgets of the main dialog.
        if (auto* input = qobject_cast<QInputDialog*>(&AWindow)) {
            // The box offers the number already in the cell, 2 for the third tile. The answer is
            // given with spaces around it, which must not matter.
            EXPECT_EQ(input->textValue(), "2");
            input->setTextValue(" 3 ");
            input->accept();
            return;
        }
        Child<QTabWidget>(AWindow, "SprImportPages")->setCurrentIndex(1);
        SelectCell(AWindow, 0, 1);
        Click(AWindow, "SprImportClearButton");
        SelectCell(AWindow, 0, 3);
        Click(AWindow, "SprImportClearButton");
        SelectCell(AWindow, 0, 2);
        Click(AWindow, "SprImportTypeButton");
        // The memo is read between typing and filling, so it shows that edits in the table reach
        // the text at once, with "--" for an empty cell.
        memo = MemoLines(AWindow);
        Click(AWindow, "SprImportFillButton");
        Click(AWindow, "SprImportOkButton");
    });
    // 128 bytes are four tiles of 32, exactly what one row of four columns needs.
    ASSERT_TRUE(ExecuteSprImportDialog(nullptr, SprFile(128), Layout));
    EXPECT_EQ(memo.back(), "0 -- 3 --");
    // After the edits the row is 0, empty, 3, empty. Tiles 1 and 2 are the ones not used, and they
    // go into the gaps from left to right, which gives 0 1 3 2 and leaves the typed 3 in place.
    EXPECT_EQ(Layout.Cells, (TSpriteLayoutCells{0, 1, 3, 2}));
    EXPECT_TRUE(answer.Boxes.empty());
}

} // namespace
} // namespace orvik::spr_dialogs_tests
