// The tile set, tile map and world-map export options through their widgets.
#include "exchange/ui/TileExportDialogs.h"

#include "exchange/ui/ExchangeDialogTestSupport.h"

#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

namespace orvik::tile_export_dialogs_tests {
namespace {

using test::Child;
using test::Choose;
using test::Click;
using enum TCharacterCellExportFormat;

// The dialog starts on the format it is given (the save dialog's variant) and answers the user's.
TEST(TileExportDialogs, TheTileSetFormatStartsOnTheGivenOneAndFollowsTheChosenItem)
{
    // The first two rows leave the combo alone, so the answer has to equal the start. The last two
    // switch it in both directions, so a dialog that ignored either the given format or the chosen
    // item would fail at least one row.
    const struct {
        TCharacterCellExportFormat Start;
        const char* Shown;
        const char* Item; // nullptr: left as shown
        TCharacterCellExportFormat Format;
    } cases[] = {
        {cefCharsetAndScreenByte, "Charset (16-bit LE) + bajt ekranu", nullptr, cefCharsetAndScreenByte},
        {cefScreenByte, "Bajt ekranu (jeden charset)", nullptr, cefScreenByte},
        {cefScreenByte, "Bajt ekranu (jeden charset)", "Charset (16-bit LE) + bajt ekranu", cefCharsetAndScreenByte},
        {cefCharsetAndScreenByte, "Charset (16-bit LE) + bajt ekranu", "Bajt ekranu (jeden charset)", cefScreenByte},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Start) << " " << (c.Item ? c.Item : "-"));
        std::string shown;
        // The answer is set up before the dialog is executed, because ExecuteTileSetExportDialog
        // returns only after the dialog has closed, and it is this lambda that presses OK.
        test::TDialogAnswer answer([&](QWidget& AWindow) {
            auto* combo = Child<QComboBox>(AWindow, "CellFormatCombo");
            EXPECT_EQ(combo->count(), 2);
            shown = combo->currentText().toStdString();
            if (c.Item) Choose(combo, c.Item);
            Click(AWindow, "OkButton");
        });
        TCharacterCellExportFormat result = c.Start;
        ASSERT_TRUE(ExecuteTileSetExportDialog(nullptr, result));
        EXPECT_EQ(shown, c.Shown);
        EXPECT_EQ(result, c.Format);
    }
    // Cancelling comes after a different item was chosen, so a dialog that wrote its result on
    // every change instead of on OK would be caught by the checks below.
    test::TDialogAnswer cancel([](QWidget& AWindow) {
        Choose(Child<QComboBox>(AWindow, "CellFormatCombo"), "Bajt ekranu (jeden charset)");
        Click(AWindow, "CancelButton");
    });
    TCharacterCellExportFormat result = cefCharsetAndScreenByte;
    EXPECT_FALSE(ExecuteTileSetExportDialog(nullptr, result));
    EXPECT_EQ(result, cefCharsetAndScreenByte);
}

TEST(TileExportDialogs, TheMapExportOffersTheSelectionOnlyWhenThereIsOne)
{
    // The corners are left, top, right and bottom with the last two exclusive: 12 - 2 = 10 columns
    // and 8 - 3 = 5 rows, which is the "10x5" in the area item's text.
    const TRect selection{2, 3, 12, 8};
    struct Case {
        bool HasSelection;
        const char* Format;
        const char* Order;
        const char* Area; // nullptr: left as shown
        TTileMapExportOptions Expected;
        // Two items when there is a selection, one when there is none.
        int AreaItems;
    };
    const Case cases[] = {
        {true, "Plaski indeks znaku (16-bit LE)", "Kolumnami", "Zaznaczenie (10x5)", {cefFlatIndex16, true, selection}, 2},
        {true, "Bajt ekranu (jeden charset)", "Wierszami", nullptr, {cefScreenByte, false, {}}, 2},
        {false, "Charset (16-bit LE) + bajt ekranu", "Wierszami", nullptr, {cefCharsetAndScreenByte, false, {}}, 1},
    };
    for (const Case& c : cases) {
        test::TDialogAnswer answer([&](QWidget& AWindow) {
            EXPECT_EQ(Child<QComboBox>(AWindow, "AreaCombo")->count(), c.AreaItems);
            Choose(Child<QComboBox>(AWindow, "CellFormatCombo"), c.Format);
            Choose(Child<QComboBox>(AWindow, "OrderCombo"), c.Order);
            // The second row has a selection but leaves this combo as shown and expects an empty
            // area, so the dialog must not preselect the selection.
            if (c.Area) Choose(Child<QComboBox>(AWindow, "AreaCombo"), c.Area);
            Click(AWindow, "OkButton");
        });
        TTileMapExportOptions options;
        // A leftover area from an earlier export. The rows that do not choose the selection expect
        // an empty rectangle, so the dialog has to overwrite this one and not merely leave it
        // alone.
        options.Area = {1, 1, 2, 2};
        ASSERT_TRUE(ExecuteTileMapExportDialog(nullptr, c.HasSelection, selection, options)) << c.Format;
        EXPECT_EQ(options.Format, c.Expected.Format) << c.Format;
        EXPECT_EQ(options.ColumnOrder, c.Expected.ColumnOrder) << c.Format;
        EXPECT_EQ(options.Area, c.Expected.Area) << c.Format;
    }
}

TEST(TileExportDialogs, TheWorldMapDialogStartsFromTheDefaultsAndCopiesTheChoicesBack)
{
    TWorldMapExportOptions options = DefaultWorldMapExportOptions();
    // These two values differ from what the dialog is expected to show: PMG checked and character
    // data at index 0. That proves the widgets are filled from the defaults and not from the
    // options passed in.
    options.PmgData = false;
    options.CharacterDataFormat = 1;
    bool shownDefaults = false;
    test::TDialogAnswer answer([&](QWidget& AWindow) {
        // Read before anything is clicked, since the clicks below change the state being tested.
        shownDefaults = Child<QCheckBox>(AWindow, "PmgDataCheck")->isChecked() &&
                        Child<QComboBox>(AWindow, "CharacterDataCombo")->currentIndex() == 0;
        // A click toggles the box, so the false expected afterwards for this option and for
        // FlatPng also shows that both boxes opened checked.
        Child<QCheckBox>(AWindow, "SplitScreenFilesCheck")->click();
        Child<QCheckBox>(AWindow, "FlatPngCheck")->click();
        Choose(Child<QComboBox>(AWindow, "CharacterDataCombo"), "Surowy ekran Atari (.scr)");
        Click(AWindow, "OkButton");
    });
    ASSERT_TRUE(ExecuteWorldMapExportDialog(nullptr, options));
    EXPECT_TRUE(shownDefaults);
    TWorldMapExportOptions expected = DefaultWorldMapExportOptions();
    expected.SplitScreenFiles = false;
    expected.FlatPng = false;
    expected.CharacterDataFormat = 1;
    EXPECT_EQ(options.SplitScreenFiles, expected.SplitScreenFiles);
    EXPECT_EQ(options.FlatPng, expected.FlatPng);
    // The combo was seen at index 0 on opening, so the 1 here comes from the item chosen and not
    // from the 1 passed in.
    EXPECT_EQ(options.CharacterDataFormat, expected.CharacterDataFormat);
    // PmgData went in as false and must come back true: on OK the state of untouched boxes is
    // copied back as well.
    EXPECT_TRUE(options.ScreenData && options.CharacterSets && options.DliPrograms && options.PmgData &&
                options.Metadata);
}

} // namespace
} // namespace orvik::tile_export_dialogs_tests
