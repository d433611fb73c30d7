// The plain rules of the brush library editor: grid geometry, colour buttons, editing steps on the
// live brush and the restore that Cancel relies on.
#include "canvas/BrushLibraryEditing.h"

#include <gtest/gtest.h>

#include <string>

namespace orvik::brush_library_editing_tests {
namespace {

// The cell is the smaller of the two whole quotients left after a 20-pixel allowance on each axis,
// and the origin halves what the cells do not fill. For 32 x 8 in 300 x 200 the cell is 8 and the
// origin is (300 - 256) / 2 = 22 and (200 - 64) / 2 = 68. In the 30 x 30 grid 32 one-pixel cells
// overflow by 2, so the origin goes to -1.
TEST(BrushLibraryEditing, TheGridCentresSquareCellsAndFindsTheCellUnderAPoint)
{
    struct Case {
        int W, H, GridW, GridH, Cell, OriginX, OriginY;
    };
    const Case cases[] = {
        {32, 8, 300, 200, 8, 22, 68}, // min(280 div 32, 180 div 8)
        {1, 1, 60, 40, 20, 20, 10},
        {32, 32, 30, 30, 1, -1, -1}, // too small a grid still has 1-pixel cells
    };
    for (const Case& c : cases) {
        const TBrushGridGeometry g = BrushGridGeometry(c.W, c.H, c.GridW, c.GridH);
        EXPECT_EQ(g.CellSize, c.Cell) << c.W << "x" << c.H;
        EXPECT_EQ(g.OriginX, c.OriginX) << c.W << "x" << c.H;
        EXPECT_EQ(g.OriginY, c.OriginY) << c.W << "x" << c.H;
    }
    const TBrushGridGeometry g = BrushGridGeometry(32, 8, 300, 200);
    int x = -1;
    int y = -1;
    // The far edges are exclusive: 22 + 8 * 31 + 7 = 277 is the last x of column 31 and 278
    // already misses, as does 21 just before the origin.
    EXPECT_TRUE(BrushGridCellAtPoint(g, 32, 8, 22 + 8 * 31 + 7, 68 + 8 * 7 + 7, x, y));
    EXPECT_EQ(x, 31);
    EXPECT_EQ(y, 7);
    EXPECT_FALSE(BrushGridCellAtPoint(g, 32, 8, 21, 70, x, y));
    EXPECT_FALSE(BrushGridCellAtPoint(g, 32, 8, 22 + 8 * 32, 70, x, y));
    EXPECT_FALSE(BrushGridCellAtPoint(g, 32, 8, 30, 68 + 8 * 8, x, y));
}

TEST(BrushLibraryEditing, ColourButtonsStandForTheStoredCellValues)
{
    // Index and value must be inverse to each other over the whole byte range, and a value that no
    // cell may hold gives -1.
    for (int value = 0; value < 256; ++value) {
        const int index = PatternColorButtonIndex(static_cast<std::uint8_t>(value));
        if (!IsAllowedBrushCell(static_cast<std::uint8_t>(value))) {
            EXPECT_EQ(index, -1) << value;
            continue;
        }
        ASSERT_GE(index, 0) << value;
        EXPECT_EQ(PatternColorButtonValue(index), value);
    }
    EXPECT_EQ(PatternColorButtonIndex(BrushCellOn), 16);
    EXPECT_EQ(PatternColorButtonIndex(BrushCellOff), 17);
    EXPECT_EQ(BrushCellInfoText(10), "Indeks #A");
    EXPECT_EQ(BrushDrawingColorName(BrushCellOff), "Przezroczystosc");
}

// Editing changes Brush in place and reports through the callback, so it is declared after both
// members it uses.
class BrushLibraryEditingSteps : public ::testing::Test {
protected:
    TBrushDefinition Brush;
    int Changes = 0;
    TBrushLibraryEditing Editing{Brush, [this] { ++Changes; }};
};

TEST_F(BrushLibraryEditingSteps, AddedEntriesAreSelectedWithTheirOwnStartingBitmap)
{
    // Kind 0 adds to the shapes and kind 1 to the patterns. Both lists already hold one entry, so
    // the added ones get the number 2 in their names and the index 1.
    Editing.Add(0);
    Editing.Add(1);
    ASSERT_EQ(Brush.CustomShapeCount(), 2);
    EXPECT_EQ(Brush.SelectedCustomShapeIndex(), 1);
    EXPECT_EQ(Brush.GetCustomShapeEntry(1)->Name(), "Ksztalt 2");
    EXPECT_EQ(Brush.GetCustomPatternEntry(1)->Name(), "Wzor 2");
    const TBrushBitmap& shape = Brush.GetCustomShapeEntry(1)->Bitmap();
    const TBrushBitmap& pattern = Brush.GetCustomPatternEntry(1)->Bitmap();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(shape.GetBit(x, y), x == 3 && y == 3) << x << "," << y;
            EXPECT_EQ(pattern.GetCell(x, y), BrushCellOn) << x << "," << y;
        }
    EXPECT_EQ(Changes, 2);
}

TEST_F(BrushLibraryEditingSteps, SizesOutsideTheLimitOrNotNumbersAreRefused)
{
    struct Case {
        const char* Width;
        const char* Height;
        bool Applied;
    };
    // Both sides must be numbers from 1 to 32. Blanks around a number are accepted, and std::stoi
    // below skips the leading one and stops at the trailing one.
    const Case cases[] = {{"33", "8", false}, {"8", "0", false}, {"abc", "4", false}, {"-2", "4", false},
                          {"", "4", false},   {" 12 ", "32", true}, {"1", "1", true}};
    for (const Case& c : cases) {
        const TBrushBitmap before = *Brush.CustomShape();
        const int changes = Changes;
        EXPECT_EQ(Editing.ApplyGeometry(0, c.Width, c.Height), c.Applied) << c.Width << " x " << c.Height;
        if (c.Applied) {
            EXPECT_EQ(Brush.CustomShape()->Width(), std::stoi(c.Width));
            EXPECT_EQ(Brush.CustomShape()->Height(), std::stoi(c.Height));
        } else {
            EXPECT_EQ(Brush.CustomShape()->Bits(), before.Bits()) << c.Width;
            EXPECT_EQ(Changes, changes) << c.Width;
        }
    }
}

TEST_F(BrushLibraryEditingSteps, RestorePutsBackTheBrushAsItWasAndReportsIt)
{
    TBrushDefinition original;
    original.Assign(&Brush);
    Editing.Add(0);
    Brush.SetSize(11);
    Brush.SetShapeKind(TBrushShapeKind::bskCustom);
    Editing.SetPatternIndexed(true);
    Editing.Delete(1);
    // Taken after the edits, so the check below counts just the single report made by Restore.
    const int changes = Changes;
    Editing.Restore();
    EXPECT_EQ(Brush.Serialize(), original.Serialize());
    EXPECT_EQ(Changes, changes + 1);
}

TEST_F(BrushLibraryEditingSteps, PendingPreviewLinesCountEntriesModeAndCharacters)
{
    Editing.Add(1);
    Editing.SetPatternIndexed(true);
    // The literal is split because the hex escape would otherwise take the b as another digit. The
    // text is 4 bytes long, yet it counts as 3 characters, since C5 9B is one UTF-8 character.
    EXPECT_EQ(BrushLibraryPendingLines(Brush, "a\xC5\x9B" "b"),
              (std::vector<std::string>{"Ksztalty: 1", "Wzory: 2", "Tryb wzorow: Wielokolorowy",
                                        "Rozmiar danych: 3 znakow"}));
}

} // namespace
} // namespace orvik::brush_library_editing_tests
