/*
 * Checks the functions that set, clear or invert the attribute of character cells, which on a
 * screen is bit 0x80 of the cell's code. Document builds a small screen, the tested call changes
 * it, and Codes reads it back in the same row order, so the returned changed flag and the low
 * seven bits are both compared. Pixel rectangles are first turned into cells of 4 x 8 or 8 x 8
 * pixels. In five-colour mode pixel value 3 means slot 3 in a normal cell and slot 4 in an inverse
 * one; the slot, fill and shape tests rest on that.
 */
#include "model/CharacterAttributeTools.h"

#include "model/PictureRows.h"
#include "model/ThrowsMessage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orvik::character_attribute_tools_tests {
namespace {

using test::ImageFromRows;
using test::RowsOfImage;
using test::TPictureRows;
using TBytes = std::vector<std::uint8_t>;
using enum TCharacterAttributeAction;

// Several functions raise this same text for a null document, so the tests compare against one
// constant.
const char* const NoDocument = "Brak dokumentu znakowego.";

// A screen of AWidth x AHeight cells with the given codes in row order (missing ones 0).
std::unique_ptr<TCharacterDocument> Document(int AWidth, int AHeight, const TBytes& ACodes = {},
                                             TAtariGraphicsMode AMode = TAtariGraphicsMode::agmFiveColorChar)
{
    auto document = std::make_unique<TCharacterDocument>();
    document->SetGraphicsMode(AMode);
    // Resizing clears the cells, so the size has to be set before the codes are written.
    document->Screen().Resize(AWidth, AHeight);
    // Code i goes to column i % AWidth and row i / AWidth: with a width of 3, code 4 lands at 1,1.
    // A list longer than AWidth * AHeight would run off the screen, where SetCell raises.
    for (std::size_t i = 0; i < ACodes.size(); ++i)
        document->Screen().SetCell(static_cast<int>(i) % AWidth, static_cast<int>(i) / AWidth, ACodes[i]);
    return document;
}

// Walks the rows in the order Document fills them, so expected lists are written like input lists.
// Whole bytes come back, which also catches an unwanted change to the low seven bits.
TBytes Codes(const TCharacterDocument& ADocument)
{
    TBytes codes;
    for (int y = 0; y < ADocument.Screen().Height(); ++y)
        for (int x = 0; x < ADocument.Screen().Width(); ++x) codes.push_back(ADocument.Screen().GetCell(x, y));
    return codes;
}

// Rectangles are half-open: left and top round down, right and bottom round up, and then the edges
// are limited to the 10 x 5 screen.
TEST(CharacterAttributeTools, PixelRectsBecomeCellRectsRoundedOutAndClamped)
{
    using enum TAtariGraphicsMode;
    struct TCase {
        TAtariGraphicsMode Mode;
        TRect Pixels, Cells;
    };
    // With 4-pixel cells, x 5..9 gives 5 / 4 = 1 and 9 / 4 rounded up = 3; with 8-pixel cells it
    // gives 0 and 2. In y, 3..17 gives 0 and 3 in both modes. The edge at 100 would be cell 25 and
    // is cut to 10. An empty rectangle stays empty: 8,8 becomes 2,1 on both corners.
    const std::vector<TCase> cases = {
        {agmFiveColorChar, {5, 3, 9, 17}, {1, 0, 3, 3}},
        {agmHiresChar, {5, 3, 9, 17}, {0, 0, 2, 3}},
        {agmFiveColorChar, {-7, -1, 100, 100}, {0, 0, 10, 5}},
        {agmFiveColorChar, {8, 8, 8, 8}, {2, 1, 2, 1}},
    };
    for (const auto& c : cases) {
        const auto document = Document(10, 5, {}, c.Mode);
        EXPECT_EQ(PixelRectToCellRect(document.get(), c.Pixels), c.Cells) << static_cast<int>(c.Mode);
    }
    // Cell width and screen size come from the document, so a null one raises rather than giving
    // an empty rectangle.
    EXPECT_TRUE(ThrowsMessage<Exception>([] { PixelRectToCellRect(nullptr, {0, 0, 4, 8}); }, NoDocument));
}

TEST(CharacterAttributeTools, ActionsOnScreenCellsOfAPixelRect)
{
    struct TCase {
        TCharacterAttributeAction Action;
        TRect Pixels;
        TBytes Expected;
        bool Changed;
    };
    // Pixels 0..8 cover cells 0 and 1, so cell 2 keeps 0x03 in the first three rows. Setting turns
    // 0x01 into 0x81 and leaves 0x82 alone, yet one changed cell is enough for true. The fourth
    // row reaches cell 1 alone, which already has the bit, so the result is false.
    const std::vector<TCase> cases = {
        {caaSet, {0, 0, 8, 8}, {0x81, 0x82, 0x03}, true},
        {caaClear, {0, 0, 8, 8}, {0x01, 0x02, 0x03}, true},
        {caaInvert, {0, 0, 8, 8}, {0x81, 0x02, 0x03}, true},
        {caaSet, {4, 0, 8, 8}, {0x01, 0x82, 0x03}, false},
        {caaNone, {0, 0, 12, 8}, {0x01, 0x82, 0x03}, false},
    };
    for (const auto& c : cases) {
        // The action writes into the document, so each row of the table needs a fresh one.
        const auto document = Document(3, 1, {0x01, 0x82, 0x03});
        EXPECT_EQ(ApplyCharacterAttributeToPixelRect(document.get(), c.Pixels, c.Action), c.Changed)
            << static_cast<int>(c.Action);
        EXPECT_EQ(Codes(*document), c.Expected) << static_cast<int>(c.Action);
    }

    // Inverting twice restores the codes (0x01, 0x81, 0x01), but both calls report a change
    // because each is compared with the state just before it.
    const auto document = Document(3, 1, {0x01, 0x82, 0x03});
    EXPECT_TRUE(ApplyCharacterAttributeToPixelRect(document.get(), {0, 0, 12, 8}, caaInvert));
    EXPECT_TRUE(ApplyCharacterAttributeToPixelRect(document.get(), {0, 0, 12, 8}, caaInvert));
    EXPECT_EQ(Codes(*document), (TBytes{0x01, 0x82, 0x03}));

    // The empty action is answered before the document is needed, so null is accepted here, while
    // caaSet on null raises.
    EXPECT_FALSE(ApplyCharacterAttributeToPixelRect(nullptr, {0, 0, 4, 8}, caaNone));
    EXPECT_TRUE(ThrowsMessage<Exception>([] { ApplyCharacterAttributeToPixelRect(nullptr, {0, 0, 4, 8}, caaSet); },
                                         NoDocument));
}

// The same actions on a cell grid, where the attribute is a separate flag instead of a bit of the
// code and the rectangle is already in cells.
TEST(CharacterAttributeTools, ActionsOnGridCellsClampTheRectangleEdgeByEdge)
{
    struct TCase {
        TCharacterAttributeAction Action;
        TRect Cells;
        std::vector<bool> Expected; // 3 x 2, row order
        bool Changed;
    };
    // Edges are limited one by one: {-5, -5, 2, 1} becomes {0, 0, 2, 1} and covers two cells.
    // Moving the rectangle inside instead would keep its width of 7 and cover all three columns.
    // {3, 0, 5, 2} starts at the right edge, so nothing is left of it and the result is false.
    const std::vector<TCase> cases = {
        {caaSet, {-5, -5, 2, 1}, {true, true, false, false, false, false}, true},
        {caaClear, {1, 0, 99, 99}, {false, false, false, false, false, false}, true},
        {caaInvert, {0, 1, 2, 2}, {false, true, false, true, true, false}, true},
        {caaInvert, {3, 0, 5, 2}, {false, true, false, false, false, false}, false},
        {caaNone, {0, 0, 3, 2}, {false, true, false, false, false, false}, false},
    };
    for (const auto& c : cases) {
        TCharacterCellGrid grid(3, 2, TCharacterCellRef::Background());
        // The one cell with the attribute at the start, which is why the two unchanged rows expect
        // a single true at index 1. Its character index 5 must survive every action.
        grid.SetCell(1, 0, TCharacterCellRef::Create(0, 5, true));
        EXPECT_EQ(ApplyCharacterAttributeToGridRect(&grid, c.Cells, c.Action), c.Changed) << static_cast<int>(c.Action);
        std::vector<bool> attributes;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) attributes.push_back(grid.GetCell(x, y).Attribute);
        EXPECT_EQ(attributes, c.Expected) << static_cast<int>(c.Action);
        EXPECT_EQ(grid.GetCell(1, 0).CharacterIndex, 5);
    }
    EXPECT_TRUE(ThrowsMessage<Exception>([] { ApplyCharacterAttributeToGridRect(nullptr, {0, 0, 1, 1}, caaSet); },
                                         "Brak ukladu komorek znakowych."));
}

// Slot 4 sets the bit and slot 3 clears it, in cells that hold a pixel of value 3 somewhere; other
// slots do nothing. The rectangle chooses the cells, but the search for a 3 covers the whole cell,
// even outside the rectangle.
TEST(CharacterAttributeTools, SlotAttributeActsOnCellsHoldingValueThree)
{
    // Three cells; the picture is 10 wide, so the last cell has only two columns in it.
    const TPictureRows rows = {
        ".........3",
        "..........",
        ".....3....",
        "..........",
        "..........",
        "..........",
        "..........",
        "......2...",
    };
    struct TCase {
        int Slot;
        TRect Pixels;
        TBytes Expected;
        bool Changed;
    };
    // The 3 at 9,0 lies in cell 2 and the one at 5,2 in cell 1; cell 0 has none and keeps 0x00
    // throughout. Slot 4 over everything turns 0x01 into 0x81 and finds 0x80 already set. Slot 3
    // changes 0x80 alone. In the fourth row cell 1 qualifies but is already clear, so the result
    // is false.
    const std::vector<TCase> cases = {
        {4, {0, 0, 10, 8}, {0x00, 0x81, 0x80}, true},
        {3, {0, 0, 10, 8}, {0x00, 0x01, 0x00}, true},
        {4, {0, 0, 4, 8}, {0x00, 0x01, 0x80}, false},
        {3, {6, 7, 7, 8}, {0x00, 0x01, 0x80}, false}, // the point holds 2, its cell holds a 3
        {2, {0, 0, 10, 8}, {0x00, 0x01, 0x80}, false},
    };
    for (const auto& c : cases) {
        const auto document = Document(3, 1, {0x00, 0x01, 0x80});
        const TPixelImage image = ImageFromRows(rows, 3);
        EXPECT_EQ(ApplyFiveColorSlotAttribute(document.get(), &image, c.Pixels, c.Slot), c.Changed) << c.Slot;
        EXPECT_EQ(Codes(*document), c.Expected) << c.Slot;
    }
    // The fourth case: cell 1 does hold a 3, so it is cleared after all.
    const auto document = Document(3, 1, {0x00, 0x81, 0x80});
    const TPixelImage image = ImageFromRows(rows, 3);
    // The rectangle is the single pixel 6,7 of value 2. Cell 1 is still cleared from 0x81 to 0x01,
    // because its 3 at 5,2 counts.
    EXPECT_TRUE(ApplyFiveColorSlotAttribute(document.get(), &image, {6, 7, 7, 8}, 3));
    EXPECT_EQ(Codes(*document), (TBytes{0x00, 0x01, 0x80}));

    // A null image and a null document have their own messages, so each call leaves out just one
    // of them.
    EXPECT_TRUE(ThrowsMessage<Exception>(
        [&] { ApplyCharacterAttributeWherePixelValue(document.get(), nullptr, {0, 0, 4, 8}, caaSet, 3); },
        "Brak obrazu pikselowego."));
    EXPECT_TRUE(ThrowsMessage<Exception>(
        [&] { ApplyCharacterAttributeWherePixelValue(nullptr, &image, {0, 0, 4, 8}, caaSet, 3); }, NoDocument));
}

TEST(CharacterAttributeTools, CellIntentsOffTheScreenAreSkipped)
{
    const auto document = Document(2, 2, {0x80, 0x00, 0x00, 0x00});
    // Column and row are checked separately. With a width of 2, the intent at 2,0 has the flat
    // index 2, which is cell 0,1, so a check of the index alone would mark the wrong cell. Just
    // 1,1 and 0,0 are on the screen.
    const std::vector<TFiveColorCellAttributeIntent> intents = {
        {-1, 0, true}, {2, 0, true}, {0, 2, true}, {0, -1, true}, {1, 1, true}, {0, 0, false},
    };
    EXPECT_TRUE(ApplyFiveColorCellAttributeIntents(document.get(), intents));
    EXPECT_EQ(Codes(*document), (TBytes{0x00, 0x00, 0x00, 0x80}));
    // The same intents again find the cells as requested, so no change is reported.
    EXPECT_FALSE(ApplyFiveColorCellAttributeIntents(document.get(), intents));
    EXPECT_TRUE(ThrowsMessage<Exception>([&] { ApplyFiveColorCellAttributeIntents(nullptr, intents); }, NoDocument));
}

// The fill compares slots, not raw pixel values: it writes 3 into the pixels and sets or clears
// the bit of the cells it reaches. Neighbours count horizontally and vertically, not diagonally.
TEST(CharacterAttributeTools, FiveColorFillFollowsTheEffectiveSlot)
{
    // Two cells side by side, 8 x 8 pixels.
    const TPictureRows box = {
        "11111...",
        "1..1....",
        "1..1....",
        "111.1...",
        "........",
        "........",
        "........",
        "........",
    };
    const TPictureRows threes = {
        "33333333",
        "11111111",
        "11111111",
        "11111111",
        "11111111",
        "11111111",
        "11111111",
        "11111111",
    };
    const TSelectionRegion all = TSelectionRegion::Rectangle({0, 0, 8, 8});
    struct TCase {
        const char* Name;
        TPictureRows Rows;
        TBytes Codes;
        TSelectionRegion Region;
        TPoint Seed;
        int Slot;
        TPictureRows Expected;
        TBytes ExpectedCodes;
        bool Changed;
    };
    // In the first row the seed fills the 2 x 2 hole at 1,1 to 2,2 and does not slip through to
    // the gap at 3,3, which touches it by a corner. In the third row the left four 3s are slot 3
    // and the right four slot 4, so the fill stops at x = 4; the picture stays the same and the
    // change is in code 0 alone.
    const std::vector<TCase> cases = {
        {"walls and a diagonal gap stop it", box, {0x00, 0x00}, all, {1, 1}, 4,
         {"11111...", "1331....", "1331....", "111.1...", "........", "........", "........", "........"},
         {0x80, 0x00}, true},
        {"the selection edge stops it", box, {0x00, 0x00}, TSelectionRegion::Rectangle({0, 0, 2, 8}), {1, 1}, 3,
         {"11111...", "13.1....", "13.1....", "111.1...", "........", "........", "........", "........"},
         {0x00, 0x00}, true},
        {"a three in an inverse cell is another slot", threes, {0x00, 0x80}, all, {0, 0}, 4, threes, {0x80, 0x80},
         true},
        {"the start slot is already the fill slot", threes, {0x00, 0x80}, all, {5, 0}, 4, threes, {0x00, 0x80},
         false},
        {"slot 3 over slot 4 clears the cells", threes, {0x80, 0x80}, all, {0, 0}, 3, threes, {0x00, 0x00}, true},
        {"only slots 3 and 4 fill", box, {0x00, 0x00}, all, {1, 1}, 1, box, {0x00, 0x00}, false},
        {"a seed outside the selection fills nothing", box, {0x00, 0x00}, TSelectionRegion::Rectangle({4, 0, 8, 8}),
         {1, 1}, 4, box, {0x00, 0x00}, false},
        {"a seed outside the picture fills nothing", box, {0x00, 0x00}, TSelectionRegion::Rectangle({0, 0, 20, 8}),
         {9, 1}, 4, box, {0x00, 0x00}, false},
    };
    for (const auto& c : cases) {
        const auto document = Document(2, 1, c.Codes);
        TPixelImage image = ImageFromRows(c.Rows, 3);
        // The fill writes to both the image and the document, so both are compared; a refused fill
        // must leave both alone.
        EXPECT_EQ(FillFiveColorRegion(document.get(), &image, c.Region, c.Slot, c.Seed), c.Changed) << c.Name;
        EXPECT_EQ(RowsOfImage(image), c.Expected) << c.Name;
        EXPECT_EQ(Codes(*document), c.ExpectedCodes) << c.Name;
    }
    TPixelImage image(8, 8);
    EXPECT_TRUE(ThrowsMessage<Exception>([&] { FillFiveColorRegion(nullptr, &image, all, 4, {0, 0}); }, NoDocument));
}

TEST(CharacterAttributeTools, ShapeAttributeMarksTheCellsTheShapeTouches)
{
    using enum TDrawTool;
    // 3 x 2 cells, 12 x 16 pixels.
    const TRect whole{0, 0, 12, 16};
    struct TCase {
        TDrawTool Tool;
        int Slot;
        TPoint Start, End;
        bool Filled;
        TRect ActiveRect;
        TBytes Codes, Expected;
        bool Changed;
    };
    // The line at y = 9 lies in cell row 1 and crosses x 1..10, so it marks codes 3 to 5; an
    // active rectangle ending at x = 6 drops the last one. End points are inclusive: 11,15 is the
    // last pixel, and the outline touches all six cells. The ellipse from 4,0 to 7,7 fits inside
    // cell 1. Slot 2 and the fill tool mark nothing.
    const std::vector<TCase> cases = {
        {dtLine, 4, {1, 9}, {10, 9}, false, whole, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0x80, 0x80, 0x80}, true},
        {dtLine, 4, {1, 9}, {10, 9}, false, {0, 0, 6, 16}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0x80, 0x80, 0}, true},
        {dtRectangle, 3, {0, 0}, {11, 15}, false, whole, {0x85, 0x80, 0x80, 0x80, 0x80, 0x80},
         {0x05, 0, 0, 0, 0, 0}, true},
        {dtEllipse, 4, {4, 0}, {7, 7}, true, whole, {0, 0, 0, 0, 0, 0}, {0, 0x80, 0, 0, 0, 0}, true},
        {dtEllipse, 4, {4, 0}, {7, 7}, true, whole, {0, 0x80, 0, 0, 0, 0}, {0, 0x80, 0, 0, 0, 0}, false},
        {dtLine, 2, {1, 9}, {10, 9}, false, whole, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, false},
        {dtFill, 4, {1, 9}, {10, 9}, false, whole, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        const auto document = Document(3, 2, c.Codes);
        EXPECT_EQ(ApplyFiveColorShapeAttribute(document.get(), c.ActiveRect, c.Tool, c.Slot, c.Start, c.End, c.Filled),
                  c.Changed)
            << static_cast<int>(c.Tool) << " slot " << c.Slot;
        EXPECT_EQ(Codes(*document), c.Expected) << static_cast<int>(c.Tool) << " slot " << c.Slot;
    }
    EXPECT_TRUE(ThrowsMessage<Exception>(
        [&] { ApplyFiveColorShapeAttribute(nullptr, whole, dtLine, 4, {0, 0}, {1, 1}, false); }, NoDocument));
}

TEST(CharacterAttributeTools, CoverageIgnoresPixelsLeftOrAboveTheScreen)
{
    const auto document = Document(2, 1);
    TCharacterDragCoverage coverage(document.get(), {-8, -8, 100, 100});
    // The active rectangle reaches below zero, so it does not stop -1 by itself. Integer division
    // would turn -1 / 4 into 0 and mark cell 0 by mistake. Pixel 8,0 is column 2 of a two-column
    // screen; just 4,7 counts, in cell 1.
    for (const TPoint p : {TPoint{-1, 0}, TPoint{0, -1}, TPoint{100, 0}, TPoint{8, 0}, TPoint{4, 7}})
        coverage.MarkPixel(p.X, p.Y);
    EXPECT_TRUE(coverage.Apply(caaSet));
    EXPECT_EQ(Codes(*document), (TBytes{0x00, 0x80}));
}

TEST(CharacterAttributeTools, InverseCellsAreCounted)
{
    // 0x80 and 0xFF have the top bit and 0x7F does not, so the count is 2. Counting on a null
    // document gives 0 instead of raising.
    const auto document = Document(2, 2, {0x80, 0x7F, 0xFF, 0x00});
    EXPECT_EQ(CountInverseCells(document.get()), 2);
    EXPECT_EQ(CountInverseCells(nullptr), 0);
}

} // namespace
} // namespace orvik::character_attribute_tools_tests
