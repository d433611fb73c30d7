/*
 * Tests the paint brush: its bitmaps, the offsets a stamp covers, the pattern cell found at a
 * point, the lists of custom shapes and patterns, and the text it is stored as. Bitmaps are
 * written as rows of characters through MakeBitmap, and shapes are compared as ordered offset
 * lists through Offsets. Serialize also serves as a snapshot: equal text before and after shows
 * that a refused read changed nothing. Cells hold 254 for on, 255 for off or a slot number from 0
 * to 15.
 */
#include "model/BrushDefinition.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace orvik {
namespace {

using enum TBrushShapeKind;
using enum TBrushPatternKind;
using enum TBrushPatternAnchor;
using enum TBrushPatternMode;

// Fields in order: version, size, shape kind, pattern kind, pattern anchor, pattern mode, the two
// selections, then the number of shapes with their entries and the number of patterns with theirs.
// An entry is name, width, height, anchor x, anchor y and cells, with the name and the cells in
// Base64.
constexpr char DefaultText[] = "2|3|0|0|0|0|0|0|1|Q3VzdG9tIDE=,1,1,0,0,/g==|1|Q3VzdG9tIDE=,1,1,0,0,/g==";

// Rows of '#' (on), '.' (off) or a hex digit (slot).
TBrushBitmap MakeBitmap(const std::vector<std::string>& rows, int anchorX, int anchorY)
{
    TBrushBitmap bitmap;
    // The first row sets the width, so the rows must be equally long: cells beyond it would be
    // dropped by SetCell.
    bitmap.SetDimensions(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), false);
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            char c = rows[y][x];
            std::uint8_t cell = c == '#' ? 254 : c == '.' ? 255 : static_cast<std::uint8_t>(std::stoi(std::string(1, c), nullptr, 16));
            bitmap.SetCell(static_cast<int>(x), static_cast<int>(y), cell);
        }
    // The anchor comes after the size, because SetDimensions centres it and the setters clamp it
    // to the current size.
    bitmap.SetAnchorX(anchorX);
    bitmap.SetAnchorY(anchorY);
    return bitmap;
}

// Keeps the order of the offsets, so the comparisons below also check that they run row by row,
// left to right.
std::vector<std::pair<int, int>> Offsets(TBrushDefinition& brush)
{
    std::vector<std::pair<int, int>> result;
    for (const TPoint& p : brush.ShapeOffsets()) result.emplace_back(p.X, p.Y);
    return result;
}

TEST(BrushBitmap, CellsAnchorsAndSizeChecks)
{
    TBrushBitmap bitmap;
    EXPECT_EQ(bitmap.Width(), 1);
    EXPECT_EQ(bitmap.GetCell(0, 0), 254);
    EXPECT_TRUE(bitmap.IsValid());

    bitmap.SetDimensions(4, 3, true);
    // The centre is (size - 1) / 2 rounded down, so a width of 4 gives column 1 and a height of 3
    // gives row 1.
    EXPECT_EQ(bitmap.AnchorX(), 1);
    EXPECT_EQ(bitmap.AnchorY(), 1);
    bitmap.SetCell(0, 0, 100); // never stored
    bitmap.SetCell(9, 0, 5);   // outside
    bitmap.SetCell(1, 0, 15);
    EXPECT_EQ(bitmap.GetCell(0, 0), 254);
    EXPECT_EQ(bitmap.GetCell(1, 0), 15);
    // Reading outside the bitmap gives an off cell, not an error.
    EXPECT_EQ(bitmap.GetCell(-1, 0), 255);
    EXPECT_FALSE(bitmap.GetBit(4, 0));
    bitmap.SetAnchorX(10);
    bitmap.SetAnchorY(-3);
    EXPECT_EQ(bitmap.AnchorX(), 3);
    EXPECT_EQ(bitmap.AnchorY(), 0);

    // 65536 x 32768 is 2147483648 cells, one more than a signed 32-bit int can hold, though each
    // side alone is a valid number.
    const std::vector<std::pair<int, int>> badSizes = {{0, 1}, {1, -2}, {65536, 32768}};
    for (const auto& [w, h] : badSizes) {
        for (bool preserve : {false, true}) {
            try {
                if (preserve)
                    bitmap.ResizePreserve(w, h, true);
                else
                    bitmap.SetDimensions(w, h, true);
                ADD_FAILURE() << w << "x" << h << " accepted";
            } catch (const EArgumentOutOfRangeException& e) {
                EXPECT_STREQ(e.what(), "Nieprawidlowe wymiary maski pedzla.");
            }
        }
    }
    // The refused calls must leave size and cells as they were.
    EXPECT_EQ(bitmap.Width(), 4);
    EXPECT_EQ(bitmap.Height(), 3);
    EXPECT_EQ(bitmap.GetCell(1, 0), 15);
}

TEST(BrushBitmap, ResizeKeepsTheDrawingCentred)
{
    // Growing 3x1 to 5x3 puts the old row in the middle; the anchor moves with it.
    TBrushBitmap grown = MakeBitmap({"1#2"}, 2, 0);
    // The shift is half the growth: (5 - 3) / 2 = 1 column and (3 - 1) / 2 = 1 row, so the anchor
    // goes from (2, 0) to (3, 1). The new cells are filled as the last argument says, here off.
    grown.ResizePreserve(5, 3, false);
    EXPECT_EQ(grown.Bits(), (std::vector<std::uint8_t>{255, 255, 255, 255, 255, 255, 1, 254, 2, 255, 255, 255,
                                                       255, 255, 255}));
    EXPECT_EQ(grown.AnchorX(), 3);
    EXPECT_EQ(grown.AnchorY(), 1);

    // Shrinking 4x4 to 2x2 keeps the centre block; an anchor that falls off is clamped.
    TBrushBitmap shrunk = MakeBitmap({"1234", "5678", "9abc", "def."}, 0, 3);
    // The block moves by -1 both ways, so columns 1 and 2 of rows 1 and 2 survive. The anchor (0,
    // 3) would land on (-1, 2) and is clamped to (0, 1).
    shrunk.ResizePreserve(2, 2, true);
    EXPECT_EQ(shrunk.Bits(), (std::vector<std::uint8_t>{6, 7, 10, 11}));
    EXPECT_EQ(shrunk.AnchorX(), 0);
    EXPECT_EQ(shrunk.AnchorY(), 1);
}

TEST(BrushBitmapEntry, NamesAreTrimmed)
{
    TBrushBitmapEntry entry("  Star \t");
    EXPECT_EQ(entry.Name(), "Star");
    // A name with nothing left after trimming is replaced, so an entry always has one.
    entry.SetName(" \r\n");
    EXPECT_EQ(entry.Name(), "Custom");
}

TEST(BrushDefinition, ShapeCoverageBySizeAndKind)
{
    struct TCase {
        TBrushShapeKind Kind;
        int Size;
        std::size_t Count;
    };
    // The count need not grow with the size: the circle of 6 covers 32 cells and the circle of 7
    // only 29.
    const std::vector<TCase> counts = {
        {bskCircle, 1, 1},   {bskCircle, 2, 4},   {bskCircle, 3, 5},   {bskCircle, 4, 12},  {bskCircle, 5, 13},
        {bskCircle, 6, 32},  {bskCircle, 7, 29},  {bskDiamond, 1, 1},  {bskDiamond, 2, 4},  {bskDiamond, 3, 5},
        {bskDiamond, 4, 12}, {bskDiamond, 5, 13}, {bskDiamond, 6, 24}, {bskDiamond, 7, 25}, {bskSquare, 4, 16},
        {bskHorizontalLine, 7, 7}, {bskVerticalLine, 2, 2},
    };
    // One brush serves all cases, so each change of kind or size must also discard the cached
    // offsets of the case before.
    TBrushDefinition brush;
    for (const auto& c : counts) {
        brush.SetShapeKind(c.Kind);
        brush.SetSize(c.Size);
        EXPECT_EQ(brush.ShapeOffsets().size(), c.Count) << static_cast<int>(c.Kind) << " size " << c.Size;
    }

    using TOffsets = std::vector<std::pair<int, int>>;
    struct TShape {
        TBrushShapeKind Kind;
        int Size;
        TOffsets Expected;
    };
    // Even sizes have no middle cell and reach one further right and down: a line of 4 runs from
    // -1 to 2.
    const std::vector<TShape> shapes = {
        {bskCircle, 2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {bskCircle, 3, {{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}}},
        {bskHorizontalLine, 4, {{-1, 0}, {0, 0}, {1, 0}, {2, 0}}},
        {bskVerticalLine, 3, {{0, -1}, {0, 0}, {0, 1}}},
        {bskDiamond, 4, {{0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {2, 0}, {-1, 1}, {0, 1}, {1, 1}, {2, 1},
                         {0, 2}, {1, 2}}},
    };
    for (const auto& s : shapes) {
        brush.SetShapeKind(s.Kind);
        brush.SetSize(s.Size);
        EXPECT_EQ(Offsets(brush), s.Expected) << static_cast<int>(s.Kind) << " size " << s.Size;
    }
}

TEST(BrushDefinition, CircleAndDiamondStampsOfSizesOneToSeven)
{
    // Each picture is the S x S stamp box; the point stamped is cell ((S - 1) div 2, (S - 1) div 2).
    struct TCase {
        TBrushShapeKind Kind;
        std::vector<std::string> Rows;
    };
    const std::vector<TCase> cases = {
        {bskCircle, {"#"}},
        {bskCircle, {"##", "##"}},
        {bskCircle, {".#.", "###", ".#."}},
        {bskCircle, {".##.", "####", "####", ".##."}},
        {bskCircle, {"..#..", ".###.", "#####", ".###.", "..#.."}},
        {bskCircle, {".####.", "######", "######", "######", "######", ".####."}},
        {bskCircle, {"...#...", ".#####.", ".#####.", "#######", ".#####.", ".#####.", "...#..."}},
        {bskDiamond, {"#"}},
        {bskDiamond, {"##", "##"}},
        {bskDiamond, {".#.", "###", ".#."}},
        {bskDiamond, {".##.", "####", "####", ".##."}},
        {bskDiamond, {"..#..", ".###.", "#####", ".###.", "..#.."}},
        {bskDiamond, {"..##..", ".####.", "######", "######", ".####.", "..##.."}},
        {bskDiamond, {"...#...", "..###..", ".#####.", "#######", ".#####.", "..###..", "...#..."}},
    };
    TBrushDefinition brush;
    for (const auto& c : cases) {
        const int size = static_cast<int>(c.Rows.size());
        // Integer division puts the stamped point left of and above the middle for even sizes:
        // size 6 gives 2, so offsets run from -2 to 3.
        const int shift = (size - 1) / 2;
        std::vector<std::pair<int, int>> expected; // row by row, left to right
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (c.Rows[y][x] == '#') expected.emplace_back(x - shift, y - shift);
        brush.SetShapeKind(c.Kind);
        brush.SetSize(size);
        EXPECT_EQ(Offsets(brush), expected) << static_cast<int>(c.Kind) << " size " << size;
    }
}

TEST(BrushDefinition, CustomShapesFollowTheirAnchorAndTheCacheFollowsEdits)
{
    TBrushDefinition brush;
    TBrushBitmap shape = MakeBitmap({"#.", ".#", "#."}, 1, 2);
    brush.SetCustomShape(&shape);
    brush.SetShapeKind(bskCustom);
    // The box starts at the point less the anchor, (10 - 1, 10 - 2), and adds the 2 x 3 size.
    // Right and bottom are exclusive.
    EXPECT_EQ(brush.StampBounds(10, 10), (TRect{9, 8, 11, 11}));
    EXPECT_EQ(Offsets(brush), (std::vector<std::pair<int, int>>{{-1, -2}, {0, -1}, {-1, 0}}));

    // An edit made directly on the bitmap is unknown to the brush, so CustomShapeChanged has to
    // follow it before the offsets are used again.
    brush.CustomShape()->SetBit(1, 2, true);
    EXPECT_EQ(brush.ShapeOffsets().size(), 3u); // cached until told
    brush.CustomShapeChanged();
    EXPECT_EQ(brush.ShapeOffsets().size(), 4u);

    brush.SetShapeKind(bskSquare);
    brush.SetSize(2); // even sizes reach further right and down
    EXPECT_EQ(brush.StampBounds(5, 5), (TRect{5, 5, 7, 7}));
    // The setter raises 0 to 1, whereas a size of 0 in stored text becomes the default 3.
    brush.SetSize(0);
    EXPECT_EQ(brush.Size(), 1);
    EXPECT_EQ(brush.StampBounds(5, 5), (TRect{5, 5, 6, 6}));
    brush.SetSize(100000);
    EXPECT_EQ(brush.Size(), MaxBrushSize);
}

TEST(BrushDefinition, BuiltInPatternsUnderBothAnchors)
{
    struct TCase {
        TBrushPatternKind Kind;
        int X, Y;
        std::uint8_t Expected;
    };
    // Negative coordinates matter because C++ gives -1 for -1 % 2, which a test against 1 would
    // miss. The checkerboard at (-1, 0) has an odd sum and is off; at (-1, -3) the sum is -4 and
    // it is on.
    const std::vector<TCase> cases = {
        {bpkSolid, -7, 3, 254},
        {bpkChecker50, 0, 0, 254},           {bpkChecker50, -1, 0, 255},          {bpkChecker50, -1, -3, 254},
        {bpkDither25, 2, -2, 254},           {bpkDither25, 2, -1, 255},
        {bpkDither75, -1, -1, 255},          {bpkDither75, -1, 2, 254},
        {bpkHorizontalStripes, 5, -2, 254},  {bpkHorizontalStripes, 0, -1, 255},
        {bpkVerticalStripes, -2, 1, 254},    {bpkVerticalStripes, -3, 0, 255},
    };
    TBrushDefinition brush;
    for (const auto& c : cases) {
        brush.SetPatternKind(c.Kind);
        // The canvas anchor must ignore the origin given here. Its odd y of 51 would flip the
        // checkerboard and the horizontal stripes if it were applied.
        EXPECT_EQ(brush.PatternCellWithAnchor(c.X, c.Y, {100, 51}, bpaCanvas), c.Expected)
            << static_cast<int>(c.Kind) << " at " << c.X << "," << c.Y;
        // Relative to the stroke origin the same cell lands at origin + (x, y).
        EXPECT_EQ(brush.PatternCellWithAnchor(c.X + 3, c.Y - 7, {3, -7}, bpaStroke), c.Expected);
    }
    brush.SetPatternKind(bpkChecker50);
    brush.SetPatternAnchor(bpaStroke);
    // The brush's own anchor: here the stroke's origin.
    EXPECT_EQ(brush.PatternCell(5, 2, {5, 2}), BrushCellOn);
    EXPECT_EQ(brush.PatternCell(6, 2, {5, 2}), BrushCellOff);
}

TEST(BrushDefinition, CustomPatternsTileFromTheirAnchor)
{
    TBrushDefinition brush;
    TBrushBitmap pattern = MakeBitmap({"5#."}, 1, 0);
    brush.SetCustomPattern(&pattern);
    brush.SetPatternKind(bpkCustom);
    brush.SetPatternMode(bpmIndexed);
    struct TCase {
        int X;
        std::uint8_t Indexed, Monochrome;
    };
    // The column is x plus the anchor's 1, wrapped to the width of 3: x = 2 gives 3, column 0, and
    // x = -5 gives -4, column 2. In monochrome mode the slot 5 counts simply as on, and off stays
    // off.
    const std::vector<TCase> cases = {{0, 254, 254}, {-1, 5, 254}, {1, 255, 255}, {2, 5, 254}, {-5, 255, 255}};
    for (const auto& c : cases) {
        brush.SetPatternMode(bpmIndexed);
        EXPECT_EQ(brush.PatternCell(c.X, 9, {}), c.Indexed) << c.X;
        brush.SetPatternMode(bpmMonochrome);
        EXPECT_EQ(brush.PatternCell(c.X, 9, {}), c.Monochrome) << c.X;
    }
    // No selected pattern paints solid.
    ASSERT_TRUE(brush.DeleteCustomPattern(0));
    // Deleting the last pattern changed the kind, so custom is set again to reach the case of a
    // custom kind with nothing to draw.
    brush.SetPatternKind(bpkCustom);
    EXPECT_EQ(brush.PatternCell(1, 0, {}), 254);
}

TEST(BrushDefinition, ListEditsKeepSelectionAndKindsConsistent)
{
    TBrushDefinition brush;
    brush.AddCustomShape("B", nullptr);
    brush.AddCustomShape("C", nullptr);
    // A new brush already holds "Custom 1", so the list is Custom 1, B, C and the selection is C.
    brush.SetSelectedCustomShapeIndex(2);
    // A move swaps with the clamped target, and the selection follows its entry.
    EXPECT_TRUE(brush.MoveCustomShape(0, 5));
    EXPECT_EQ(brush.GetCustomShapeEntry(0)->Name(), "C");
    EXPECT_EQ(brush.GetCustomShapeEntry(1)->Name(), "B");
    EXPECT_EQ(brush.GetCustomShapeEntry(2)->Name(), "Custom 1");
    EXPECT_EQ(brush.SelectedCustomShapeIndex(), 0);
    // 9 is clamped to 2, the entry's own place, so nothing moves and the result is false. The next
    // two fail because index 3 does not exist.
    EXPECT_FALSE(brush.MoveCustomShape(2, 9));
    EXPECT_FALSE(brush.MoveCustomShape(3, 0));
    EXPECT_FALSE(brush.DeleteCustomShape(3));
    // Too large a selection is clamped to the last entry, and it steps back again when that entry
    // is deleted.
    brush.SetSelectedCustomShapeIndex(7);
    EXPECT_EQ(brush.SelectedCustomShapeIndex(), 2);
    EXPECT_TRUE(brush.DeleteCustomShape(2));
    EXPECT_EQ(brush.SelectedCustomShapeIndex(), 1);

    // Deleting the only pattern while it is in use falls back to solid.
    brush.SetPatternKind(bpkCustom);
    EXPECT_TRUE(brush.DeleteCustomPattern(0));
    EXPECT_EQ(brush.SelectedCustomPatternIndex(), -1);
    EXPECT_EQ(brush.PatternKind(), bpkSolid);
    EXPECT_EQ(brush.CustomPattern(), nullptr);
    // Adding does not select; writing a pattern then creates and selects "Custom 1".
    brush.AddCustomPattern("  ", nullptr);
    EXPECT_EQ(brush.SelectedCustomPatternIndex(), -1);
    TBrushBitmap dots = MakeBitmap({"#."}, 0, 0);
    // With nothing selected there is no entry to overwrite. The new one is called "Custom 1"
    // though it stands second, after the entry whose blank name became "Custom".
    brush.SetCustomPattern(&dots);
    EXPECT_EQ(brush.CustomPatternCount(), 2);
    EXPECT_EQ(brush.SelectedCustomPatternIndex(), 1);
    EXPECT_EQ(brush.GetCustomPatternEntry(0)->Name(), "Custom");
    EXPECT_EQ(brush.GetCustomPatternEntry(1)->Name(), "Custom 1");
    EXPECT_EQ(brush.CustomPattern()->Width(), 2);

    brush.SetShapeKind(bskCustom);
    EXPECT_TRUE(brush.DeleteCustomShape(0));
    EXPECT_TRUE(brush.DeleteCustomShape(0));
    // Shapes fall back to the square once their list is empty, as patterns fall back to solid.
    EXPECT_EQ(brush.ShapeKind(), bskSquare);
    EXPECT_EQ(brush.SelectedCustomShapeIndex(), -1);
}

TEST(BrushDefinition, DefaultTextAndRoundTrip)
{
    TBrushDefinition brush;
    EXPECT_EQ(brush.Serialize(), DefaultText);

    brush.SetSize(5);
    brush.SetShapeKind(bskCustom);
    brush.SetPatternKind(bpkCustom);
    brush.SetPatternAnchor(bpaStroke);
    brush.SetPatternMode(bpmIndexed);
    TBrushBitmap big;
    big.SetDimensions(8, 8, true);
    big.SetCell(3, 4, 7);
    // The name is not plain ASCII and must come through the Base64 field byte for byte.
    brush.AddCustomShape("Gwiazdka \xc5\xbc", &big);
    brush.SetSelectedCustomShapeIndex(1);
    TBrushBitmap stripes = MakeBitmap({"1.", ".f"}, 1, 1);
    // An entry is selected here, so its bitmap is replaced and no entry is added.
    brush.SetCustomPattern(&stripes);

    const std::string text = brush.Serialize();
    // Many Base64 encoders break lines after 76 characters. The 8 x 8 shape is long enough to show
    // such a break, which would split the one-line text.
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    // 64 cells take 88 Base64 characters.
    const std::size_t cells = text.find(",8,8,3,3,");
    ASSERT_NE(cells, std::string::npos);
    // The 9 is the length of the searched text, so the rest up to the next bar is the cell data.
    // 64 bytes make 22 groups of three, the last one padded, at 4 characters each.
    EXPECT_EQ(text.find('|', cells) - cells - 9, 88u);
    TBrushDefinition copy;
    ASSERT_TRUE(copy.Deserialize(text));
    EXPECT_EQ(copy.Serialize(), text);
    EXPECT_EQ(copy.GetCustomShapeEntry(1)->Name(), "Gwiazdka \xc5\xbc");
    EXPECT_EQ(copy.CustomShape()->GetCell(3, 4), 7);
    EXPECT_EQ(copy.PatternAnchor(), bpaStroke);
    EXPECT_EQ(copy.PatternMode(), bpmIndexed);
}

TEST(BrushDefinition, VersionOneTextIsReadAsMonochrome)
{
    TBrushDefinition brush;
    // Set first so that the read has to reset it: version 1 has no field for the mode.
    brush.SetPatternMode(bpmIndexed);
    ASSERT_TRUE(brush.Deserialize("1|4|5|6|1|0|0|1|U3Rhcg==,3,1,0,0,101|1|RG90cw==,2,2,1,1,1001"));
    EXPECT_EQ(brush.Size(), 4);
    EXPECT_EQ(brush.ShapeKind(), bskCustom);
    EXPECT_EQ(brush.PatternKind(), bpkCustom);
    EXPECT_EQ(brush.PatternAnchor(), bpaStroke);
    EXPECT_EQ(brush.PatternMode(), bpmMonochrome);
    EXPECT_EQ(brush.GetCustomShapeEntry(0)->Name(), "Star");
    EXPECT_EQ(brush.CustomShape()->Bits(), (std::vector<std::uint8_t>{254, 255, 254}));
    EXPECT_EQ(brush.CustomPattern()->Bits(), (std::vector<std::uint8_t>{254, 255, 255, 254}));
    // Written back as version 2, with the mode 0 added after the anchor and the cells as Base64
    // instead of 0 and 1 digits.
    EXPECT_EQ(brush.Serialize(), "2|4|5|6|1|0|0|0|1|U3Rhcg==,3,1,0,0,/v/+|1|RG90cw==,2,2,1,1,/v///g==");
}

TEST(BrushDefinition, UnreadableTextLeavesTheBrushAlone)
{
    const std::string entry = "QQ==,1,1,0,0,/g==";
    std::string tooMany = "2|3|0|0|0|0|0|0|257";
    for (int i = 0; i < 257; ++i) tooMany += "|" + entry;
    tooMany += "|0";
    // Each text breaks one rule. The 33-pixel row comes with 44 Base64 characters, which are
    // exactly 33 bytes, so its length is right and only its width is refused.
    const std::vector<std::string> cases = {
        "",
        " \t\r\n",
        tooMany,
        "2|3|0|0|0|0|0|0|1|QQ==,33,1,0,0," + std::string(44, 'A') + "|0",  // 33 pixels wide
        "2|3|0|0|0|0|0|0|1|QQ==,2,2,0,0,AAAA|0",                          // 3 of 4 cells
        "2|3|0|0|0|0|0|0|1|QQ==,1,1,0,0,ZA==|0",                          // cell byte 100
        "2|3|0|0|0|0|0|0|1|" + entry + "|0|",                             // one field too many
        "2|3|0|0|0|0|0|0|1|" + entry,                                     // pattern count missing
        "3|3|0|0|0|0|0|0|0|0",                                            // unknown version
        "2|3|0|0|x|0|0|0|0|0",                                            // not a number
        "2|3|0|0|0|0|0|0|1|QQ==,1,1,0,0|0",                               // five entry parts
        "2|3|0|0|0|0|0|0|1|QQ==,1,1,0,0,/g=|0",                           // broken Base64
        "1|3|0|0|0|0|0|1|QQ==,2,1,0,0,12|0",                              // version 1 cell other than 0/1
    };
    // Differs from a default brush in size, pattern and list, so a failed read that merely reset
    // the brush would be noticed too.
    TBrushDefinition brush;
    brush.SetSize(9);
    brush.SetPatternKind(bpkDither25);
    brush.AddCustomShape("Keep", nullptr);
    const std::string before = brush.Serialize();
    for (const auto& text : cases) {
        EXPECT_FALSE(brush.Deserialize(text)) << text.substr(0, 80);
        EXPECT_EQ(brush.Serialize(), before) << text.substr(0, 80);
    }
}

TEST(BrushDefinition, ReadTextIsRepaired)
{
    struct TCase {
        const char* Text;
        const char* Repaired;
    };
    // These values are out of range but the text can still be parsed, so reading succeeds and
    // mends them. An empty list always ends with selection -1. In the last case the anchor x is no
    // number and becomes the centre, 1, while 7 is clamped to the last row, 2, and the empty name
    // is replaced.
    const std::vector<TCase> cases = {
        // Shape kind 9 becomes the circle.
        {"2|3|9|0|0|0|0|0|0|0", "2|3|0|0|0|0|-1|-1|0|0"},
        // Custom kinds with empty lists fall back; size 0 and odd enumerations get their defaults.
        {"2|0|5|6|7|2|-1|-1|0|0", "2|3|1|0|0|0|-1|-1|0|0"},
        // A huge stamp from a foreign file is cut down to the largest size.
        {"2|2147483647|1|0|0|0|-1|-1|0|0", "2|256|1|0|0|0|-1|-1|0|0"},
        // Selections are clamped to the lists; a bad anchor keeps the centre.
        {"2|3|0|0|0|0|9|-4|1|QQ==,3,3,x,7,////////////|1|,1,1,0,0,/g==",
         "2|3|0|0|0|0|0|0|1|QQ==,3,3,1,2,////////////|1|Q3VzdG9t,1,1,0,0,/g=="},
    };
    for (const auto& c : cases) {
        TBrushDefinition brush;
        EXPECT_TRUE(brush.Deserialize(c.Text)) << c.Text;
        EXPECT_EQ(brush.Serialize(), c.Repaired) << c.Text;
    }
}

TEST(BrushDefinition, ValidateReportsRepairs)
{
    TBrushDefinition brush;
    EXPECT_TRUE(brush.Validate());
    // Removing the only shape leaves nothing selected, and adding one does not select it, so
    // Validate finds an entry without a selection.
    brush.DeleteCustomShape(0);
    brush.AddCustomShape("x", nullptr);
    EXPECT_EQ(brush.SelectedCustomShapeIndex(), -1);
    EXPECT_TRUE(brush.Validate()); // clamping the selection is not a repair
    EXPECT_EQ(brush.SelectedCustomShapeIndex(), 0);
    // The setter keeps an unknown kind as it is; only Validate replaces it, and reports that by
    // returning false.
    brush.SetShapeKind(static_cast<TBrushShapeKind>(40));
    EXPECT_FALSE(brush.Validate());
    EXPECT_EQ(brush.ShapeKind(), bskCircle);
}

TEST(BrushDefinition, AssignAndCloneCopyEverything)
{
    TBrushDefinition source;
    source.SetSize(6);
    source.SetShapeKind(bskDiamond);
    source.SetPatternKind(bpkVerticalStripes);
    source.SetPatternAnchor(bpaStroke);
    source.SetPatternMode(bpmIndexed);
    source.AddCustomPattern("P2", nullptr);
    source.SetSelectedCustomPatternIndex(1);
    auto clone = source.Clone();
    EXPECT_EQ(clone->Serialize(), source.Serialize());
    // 24 is the cell count of a diamond of size 6, so the copy works out its own offsets from the
    // copied kind and size.
    EXPECT_EQ(clone->ShapeOffsets().size(), 24u);
    // Assigning null resets the brush to its defaults.
    clone->Assign(nullptr);
    EXPECT_EQ(clone->Serialize(), DefaultText);
    // Self-assignment must not clear the lists or settings it is about to copy.
    source.Assign(&source);
    EXPECT_EQ(source.Size(), 6);
}

TEST(BrushDefinition, PositiveModulo)
{
    // The result takes no sign from the dividend: -7 % 3 is -1 in C++, here it is 2. A divisor of
    // zero or less gives 0, so no division by zero takes place.
    const std::vector<std::tuple<std::int64_t, int, int>> cases = {{-1, 2, 1}, {5, 3, 2}, {-7, 3, 2}, {4, 0, 0}, {4, -2, 0}};
    for (const auto& [a, b, expected] : cases) EXPECT_EQ(PositiveModulo(a, b), expected) << a << " mod " << b;
}

} // namespace
} // namespace orvik
