// The Atari colour picker and the icon picker, run modally and answered the way a user would.
#include "shell/ui/IconPicker.h"
#include "shell/ui/PalettePicker.h"

#include "platform/TestFolder.h"
#include "shell/AppTextCatalog.h"
#include "shell/ui/FormComponents.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/IconButtonPainter.h"
#include "shell/ui/PickerGrid.h"
#include "support/ModalAnswer.h"
#include "support/Palettes.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace orvik::picker_windows_tests {
namespace {

// Drops the alpha byte, so grabbed pixels compare with plain 0xRRGGBB values.
QRgb Rgb24(QRgb c) { return c & 0xFFFFFFu; }

QPoint CellCentre(const TPickerGrid& grid, int col, int row) { return grid.CellRect(col, row).center(); }

// Each code's colour tells the code: red = code, blue = 0x80.
TAtariPalette CodePalette()
{
    // Code 0x94 becomes red 0x94, green 0x20, blue 0x80, so a pixel read from the grid names the
    // cell's code.
    return test::PaletteOf([](int code) { return RGBToColor(static_cast<std::uint8_t>(code), 0x20, 0x80); });
}

// Sets up the application texts for one test and frees them again, so that they do not carry over
// into the next. Run drives a modal picker: it counts the windows shown, hands the window to the
// answer and returns what the picker returned.
class PickerWindows : public ::testing::Test {
protected:
    // The overrides path points into the temporary folder, where the fixture writes no such file,
    // so the labels can be compared with fixed strings.
    PickerWindows() { CreateAppTexts(FFolder / "orvik.text-overrides.json", {}); }
    ~PickerWindows() override
    {
        FreeAppTextLocalizer();
        FreeAppTexts();
    }

    // Runs pick with a modal answer that gets the shown window.
    template <typename TForm, typename TPick>
    int Run(TPick pick, const std::function<void(TForm&)>& answer)
    {
        int shown = 0;
        // Installed before pick runs, because pick does not return until the window is closed, so
        // the answer has to come from inside the modal loop.
        TModalAnswer modal([&](QWidget& window) {
            ++shown;
            auto* form = qobject_cast<TForm*>(&window);
            ASSERT_NE(form, nullptr);
            answer(*form);
        });
        const int result = pick();
        EXPECT_EQ(shown, 1);
        return result;
    }

    test::TTestFolder FFolder;
};

// ---- Atari colour picker ----

class ColourPicker : public PickerWindows {
protected:
    int Pick(std::uint8_t start, const std::function<void(TPalettePickerForm&)>& answer)
    {
        return Run<TPalettePickerForm>([&] { return PickAtariColor(nullptr, FPalette, start); }, answer);
    }
    TAtariPalette FPalette = CodePalette();
};

TEST_F(ColourPicker, OpensOnTheStartCodeAndReturnsTheChoiceOnlyWithOk)
{
    // The high digit is the row and the low digit the column: 0x94 is row 9, column 4, and 9 * 16
    // + 4 = 148.
    EXPECT_EQ(Pick(0x94,
                   [](TPalettePickerForm& form) {
                       EXPECT_EQ(form.Grid()->Col(), 4);
                       EXPECT_EQ(form.Grid()->Row(), 9);
                       EXPECT_EQ(form.ValueLabel()->text(), "Kod: $94 / 148");
                       EXPECT_EQ(form.size(), QSize(394, 440));
                       form.OkButton()->click();
                   }),
              0x94);

    // Another cell chosen, then Cancel, Escape or the close box: nothing.
    const std::function<void(TPalettePickerForm&)> dismissals[] = {
        [](TPalettePickerForm& form) { form.CancelButton()->click(); },
        [](TPalettePickerForm& form) { QTest::keyClick(form.Grid(), Qt::Key_Escape); },
        [](TPalettePickerForm& form) { form.close(); },
    };
    for (const auto& dismiss : dismissals)
        EXPECT_EQ(Pick(0x94,
                       [&](TPalettePickerForm& form) {
                           // Row 2, column 10 is 2 * 16 + 10 = 42, or 0x2A. Moving off the start
                           // code first means the -1 below proves that a changed choice is dropped
                           // too.
                           QTest::mouseClick(form.Grid(), Qt::LeftButton, {}, CellCentre(*form.Grid(), 10, 2));
                           EXPECT_EQ(form.SelectedCode(), 0x2A);
                           EXPECT_EQ(form.ValueLabel()->text(), "Kod: $2A / 42");
                           dismiss(form);
                       }),
                  -1);

    // Enter takes the default button.
    EXPECT_EQ(Pick(0x10, [](TPalettePickerForm& form) { QTest::keyClick(form.Grid(), Qt::Key_Return); }), 0x10);
}

TEST_F(ColourPicker, DoubleClickClosesWithTheCellsCode)
{
    // Row 12, column 15 gives 12 * 16 + 15 = 207, or 0xCF. OK is not clicked: the double click
    // must close the window itself.
    EXPECT_EQ(Pick(0x00,
                   [](TPalettePickerForm& form) {
                       const QPoint at = CellCentre(*form.Grid(), 15, 12);
                       // A user's double click begins with a plain click, so that one must select
                       // without closing the window.
                       QTest::mouseClick(form.Grid(), Qt::LeftButton, {}, at);
                       QTest::mouseDClick(form.Grid(), Qt::LeftButton, {}, at);
                   }),
              0xCF);
}

TEST_F(ColourPicker, ArrowKeysMoveWithinTheGrid)
{
    struct TMove {
        std::uint8_t Start;
        Qt::Key Key;
        int Code;
    };
    // Left and right change the code by 1, up and down by 16. At an edge the code stays: right
    // from 0x0F does not go on to 0x10 in the next row.
    const TMove moves[] = {
        {0x94, Qt::Key_Right, 0x95}, {0x94, Qt::Key_Left, 0x93}, {0x94, Qt::Key_Up, 0x84},
        {0x94, Qt::Key_Down, 0xA4},  {0x00, Qt::Key_Left, 0x00}, {0x00, Qt::Key_Up, 0x00},
        {0x0F, Qt::Key_Right, 0x0F}, {0xFF, Qt::Key_Down, 0xFF}, // no wrapping at the edges
    };
    for (const TMove& move : moves) {
        // A form of its own for each move, shown without a modal loop, so the selection can be
        // read straight after the key.
        TPalettePickerForm form(nullptr, FPalette, move.Start);
        form.show();
        QTest::keyClick(form.Grid(), move.Key);
        EXPECT_EQ(form.SelectedCode(), move.Code) << int(move.Start) << " key " << move.Key;
        const QString expected = QString::asprintf("Kod: $%02X / %d", move.Code, move.Code);
        EXPECT_EQ(form.ValueLabel()->text(), expected);
    }
}

TEST_F(ColourPicker, CellsShowTheirCodesColourAndTheSelectedOneIsFramed)
{
    TPalettePickerForm form(nullptr, FPalette, 0x94);
    form.show();
    const QImage shot = form.Grid()->grab().toImage();
    auto at = [&](int col, int row, int dx, int dy) {
        const QRect cell = form.Grid()->CellRect(col, row);
        return Rgb24(shot.pixel(cell.left() + dx, cell.top() + dy));
    };
    // Must match CodePalette, with the alpha removed as Rgb24 does.
    auto codeColour = [](int code) { return qRgb(code, 0x20, 0x80) & 0xFFFFFFu; };
    // The cell (col, row) shows code row * 16 + col, corner to corner.
    EXPECT_EQ(at(3, 9, 0, 0), codeColour(0x93));
    // Offset 22 is the last pixel of a 23 pixel cell, so the colour fills it with no gap or
    // border.
    EXPECT_EQ(at(3, 9, 22, 22), codeColour(0x93));
    EXPECT_EQ(at(9, 4, 11, 11), codeColour(0x49));
    // The selected cell: white 1 pixel in, black 3 pixels in, its colour between and inside.
    EXPECT_EQ(at(4, 9, 0, 0), codeColour(0x94));
    EXPECT_EQ(at(4, 9, 1, 1), 0xFFFFFFu);
    // The far side mirrors the near one: 22 - 1 = 21 for the white frame and 22 - 3 = 19 for the
    // black.
    EXPECT_EQ(at(4, 9, 21, 21), 0xFFFFFFu);
    EXPECT_EQ(at(4, 9, 2, 11), codeColour(0x94));
    EXPECT_EQ(at(4, 9, 3, 11), 0x000000u);
    EXPECT_EQ(at(4, 9, 19, 19), 0x000000u);
    EXPECT_EQ(at(4, 9, 11, 11), codeColour(0x94));
}

// ---- Icon picker ----

// A sheet of two 32 x 32 cells: cell 0 filled with one colour, cell 1 with another.
TIconBitmap TwoCellSheet()
{
    TIconBitmap sheet;
    sheet.Picture = TRgbImage(64, 32, 0xFF112233u);
    for (int y = 0; y < 32; ++y)
        for (int x = 32; x < 64; ++x) sheet.Picture.Row(y)[x] = 0xFF445566u;
    return sheet;
}

class IconPicker : public PickerWindows {
protected:
    int Pick(const TIconBitmap& sheet, int current, const std::function<void(TIconPickerForm&)>& answer)
    {
        return Run<TIconPickerForm>([&] { return PickIcon(nullptr, sheet, current); }, answer);
    }
};

TEST_F(IconPicker, StartsOnTheCurrentIndexWithOneRowPerSheetRow)
{
    TIconBitmap embedded;
    LoadRetroIconSheet(embedded, ReadBitmapFileWithQt);
    struct TCase {
        const char* Name;
        TIconBitmap Sheet;
        int Current;
        int Col, Row, Rows, ClientHeight;
    };
    TIconBitmap tall;
    // One pixel row more than a cell's 32 is enough to begin a second grid row.
    tall.Picture = TRgbImage(512, 33);
    // Sixteen cells make a row, so index 37 is row 2, column 5, and -1 falls back to the first
    // cell. The height is rows * 36 + 4 for the grid plus 58: 12 rows give 436 + 58 = 494, 2 give
    // 134 and 1 gives 98. An empty sheet still gets one row.
    const TCase cases[] = {
        {"embedded sheet", embedded, 37, 5, 2, 12, 494},
        {"no index", embedded, -1, 0, 0, 12, 494},
        {"a row begun", tall, 16, 0, 1, 2, 134},
        {"empty sheet", TIconBitmap{}, 3, 3, 0, 1, 98},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The test owns the form that CreatePicker returns, and unique_ptr deletes it at the end
        // of each round.
        std::unique_ptr<TIconPickerForm> form(TIconPickerForm::CreatePicker(nullptr, c.Current, c.Sheet));
        EXPECT_EQ(form->Grid()->Col(), c.Col);
        EXPECT_EQ(form->Grid()->Row(), c.Row);
        EXPECT_EQ(form->Grid()->RowCount(), c.Rows);
        EXPECT_EQ(form->Grid()->ColCount(), 16);
        EXPECT_EQ(form->size(), QSize(600, c.ClientHeight));
        EXPECT_EQ(form->Grid()->geometry(), QRect(12, 12, 580, c.Rows * 36 + 4));
        EXPECT_EQ(form->CancelButton()->geometry().topLeft(), QPoint(508, c.ClientHeight - 38));
    }
}

TEST_F(IconPicker, ChoosesByClickKeysOrDoubleClickAndCancelReturnsNothing)
{
    const TIconBitmap sheet = TwoCellSheet();
    // Cell 5 lies beyond the sheet's width and can still be chosen.
    EXPECT_EQ(Pick(sheet, 0,
                   [](TIconPickerForm& form) {
                       QTest::mouseClick(form.Grid(), Qt::LeftButton, {}, CellCentre(*form.Grid(), 5, 0));
                       form.OkButton()->click();
                   }),
              5);
    EXPECT_EQ(Pick(sheet, 1,
                   [](TIconPickerForm& form) {
                       QTest::keyClick(form.Grid(), Qt::Key_Right);
                       form.OkButton()->click();
                   }),
              2);
    // No plain click comes first, so the double click has to select the cell as well as close the
    // window.
    EXPECT_EQ(Pick(sheet, 0,
                   [](TIconPickerForm& form) {
                       QTest::mouseDClick(form.Grid(), Qt::LeftButton, {}, CellCentre(*form.Grid(), 1, 0));
                   }),
              1);
    for (bool closeBox : {false, true})
        EXPECT_EQ(Pick(sheet, 0,
                       [&](TIconPickerForm& form) {
                           QTest::mouseClick(form.Grid(), Qt::LeftButton, {}, CellCentre(*form.Grid(), 1, 0));
                           if (closeBox) form.close();
                           else form.CancelButton()->click();
                       }),
                  -1)
            << closeBox;
}

TEST_F(IconPicker, CellsShowTheSheetUnchangedAndEmptyBeyondIt)
{
    TIconBitmap sheet = TwoCellSheet();
    // Column 33 of row 1 is pixel (1, 1) of cell 1, which appears at offset (3, 3) because the
    // picture starts 2 pixels in.
    sheet.Picture.Row(1)[33] = ColorToRgbPixel(IconTransparentColor); // the key colour is shown as it is
    sheet.Transparent = true;
    std::unique_ptr<TIconPickerForm> form(TIconPickerForm::CreatePicker(nullptr, 1, sheet));
    form->show();
    const QImage shot = form->Grid()->grab().toImage();
    auto at = [&](int col, int dx, int dy) {
        const QRect cell = form->Grid()->CellRect(col, 0);
        return Rgb24(shot.pixel(cell.left() + dx, cell.top() + dy));
    };
    EXPECT_EQ(at(0, 0, 0), 0x101010u);  // the cell's border around the picture
    EXPECT_EQ(at(0, 2, 2), 0x112233u);  // the picture 2 pixels in
    // The picture takes offsets 2 to 33, which is 32 pixels, and leaves 2 pixels of border on
    // either side of the 36 pixel cell.
    EXPECT_EQ(at(0, 33, 33), 0x112233u);
    EXPECT_EQ(at(0, 34, 34), 0x101010u);
    EXPECT_EQ(at(1, 18, 18), 0x445566u);
    EXPECT_EQ(at(1, 2, 2), 0xFFFF00u);   // the yellow frame of the chosen cell covers the picture's edge
    EXPECT_EQ(at(1, 34, 34), 0xFFFF00u);
    EXPECT_EQ(at(1, 0, 0), 0x101010u);
    EXPECT_EQ(at(1, 3, 3), 0xFF00FFu);   // the key colour, not made transparent
    EXPECT_EQ(at(2, 18, 18), 0x101010u); // beyond the sheet
    EXPECT_EQ(at(0, 1, 1), 0x101010u);   // no frame on other cells
}

TEST_F(IconPicker, PickingForAButtonStoresNotesAndRepaintsOnlyOnOk)
{
    const TIconBitmap sheet = TwoCellSheet();
    const auto id = TIconButtonId(3);
    // Takes the noted changes and returns the one for icon 3. The map starts at -7, which is no
    // cell index, so -7 coming back means that nothing was noted. Taking also empties the notes,
    // so each call reports only what happened since the last.
    auto pending = [&] {
        TIconIndexMap taken;
        taken.fill(-7);
        TakeIconChanges(taken, true);
        return taken[3];
    };
    pending(); // nothing left from elsewhere

    QToolButton button;
    // The id is the low part of the tag; the higher bits are set so that a lookup using the whole
    // tag would not reach entry 3.
    SetComponentTag(&button, 0x7F00 | 3);
    TIconIndexMap index;
    index.fill(0);
    index[3] = 1;

    // Sends one answer through either entry point, so both are held to the same results. The int
    // casts fit what Run returns: 1 after OK, 0 after Cancel.
    auto pickWith = [&](const std::function<void(TIconPickerForm&)>& answer, bool byTag) {
        return Run<TIconPickerForm>(
            [&] {
                return byTag ? int(PickIconForButton(nullptr, &button, sheet, RGBToColor(255, 255, 255),
                                                     TIconColorMode::icmOriginal, index))
                             : int(PickIconForButtonId(nullptr, &button, sheet, RGBToColor(255, 255, 255),
                                                       TIconColorMode::icmOriginal, index, id));
            },
            answer);
    };
    for (bool byTag : {false, true}) {
        SCOPED_TRACE(byTag ? "id from the tag" : "id given");
        // The previous round leaves an icon and index 4 behind, so both are reset.
        button.setIcon(QIcon());
        index[3] = 1;
        EXPECT_EQ(pickWith([](TIconPickerForm& form) { form.CancelButton()->click(); }, byTag), 0);
        EXPECT_EQ(index[3], 1);
        EXPECT_EQ(pending(), -7);
        EXPECT_TRUE(button.icon().isNull());

        // OK on the cell already chosen still counts as a change.
        EXPECT_EQ(pickWith([](TIconPickerForm& form) { form.OkButton()->click(); }, byTag), 1);
        EXPECT_EQ(index[3], 1);
        EXPECT_EQ(pending(), 1);
        // A non-null icon shows that the button was repainted, as it was cleared at the start of
        // the round.
        EXPECT_FALSE(button.icon().isNull());

        EXPECT_EQ(pickWith(
                      [](TIconPickerForm& form) {
                          QTest::mouseClick(form.Grid(), Qt::LeftButton, {}, CellCentre(*form.Grid(), 4, 0));
                          form.OkButton()->click();
                      },
                      byTag),
                  1);
        EXPECT_EQ(index[3], 4);
        EXPECT_EQ(pending(), 4);
    }

    // Without a button no window opens.
    int shown = 0;
    // The answer only counts, since both calls must return false before a window exists.
    TModalAnswer modal([&](QWidget&) { ++shown; });
    EXPECT_FALSE(PickIconForButton(nullptr, nullptr, sheet, 0, TIconColorMode::icmLight, index));
    EXPECT_FALSE(PickIconForButtonId(nullptr, nullptr, sheet, 0, TIconColorMode::icmLight, index, id));
    EXPECT_EQ(shown, 0);
}

} // namespace
} // namespace orvik::picker_windows_tests
