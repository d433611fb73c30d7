/*
 * Checks how a grid of character cells, either a map or a tile, is drawn into a buffer holding a
 * colour code and a validity flag per pixel. The document supplies the character sets, graphics
 * mode and colour registers; the grid says which character goes where. Cells that can't be drawn
 * get a checker pattern and invalid pixels, while bad arguments raise an error and leave the
 * buffer as it was. The last test covers a hash meant to change when something that affects a
 * tile's rendering changes.
 */
#include "model/CellGridPreview.h"

#include "model/CharacterGraphics.h"
#include "model/ThrowsMessage.h"
#include "support/CharacterCells.h"

#include <functional>
#include <string>

namespace orvik {
namespace {

using test::Cell;
using enum TAtariGraphicsMode;
using enum TCharacterMapKind;

// One set: character 0 has rows 1..8, character 1 rows $1B (pixels 0 1 2 3 in the 2-bit modes),
// character 2 rows $A5.
void AddTestSet(TCharacterDocument& document)
{
    TCharacterSet& set = document.AddCharacterSet();
    TCharacterTile tile;
    // Each row differs, so a renderer that mixes up rows is caught; the other two characters
    // repeat one byte in all rows and test pixel order instead.
    for (int row = 0; row < 8; ++row) tile.Data[static_cast<std::size_t>(row)] = static_cast<std::uint8_t>(row + 1);
    set.AddTile(tile);
    tile.Data.fill(0x1B);
    set.AddTile(tile);
    tile.Data.fill(0xA5);
    set.AddTile(tile);
}

TEST(CharacterPreviewBuffer, SizeLimitsAndRange)
{
    TCharacterPreviewBuffer buffer;
    EXPECT_EQ(buffer.Width(), 0);
    buffer.Resize(3, 2);
    struct Case { int W, H; std::string Message; };
    // The limit is on the pixel count: 8192 x 8192 is accepted at the end of the test, and one
    // more column is refused. 65536 x 65536 is 2^32, which would wrap to 0 in 32-bit arithmetic
    // and slip past the check, so the product needs a wider type.
    const Case cases[] = {
        {0, 5, "Rozmiar podgladu musi byc dodatni."},
        {4, -1, "Rozmiar podgladu musi byc dodatni."},
        {8193, 8192, "Bufor podgladu jest zbyt duzy."},
        {65536, 65536, "Bufor podgladu jest zbyt duzy."},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(ThrowsMessage<ETileGraphicsError>([&] { buffer.Resize(c.W, c.H); }, c.Message)) << c.W;
        // A refused resize must keep the earlier 3 x 2 size, which also makes (2, 1) the last
        // pixel for the access checks below.
        EXPECT_EQ(buffer.Width(), 3);
        EXPECT_EQ(buffer.Height(), 2);
    }
    buffer.SetPixel(2, 1, 0x44, true);
    EXPECT_EQ(buffer.GetColorCode(2, 1), 0x44);
    EXPECT_TRUE(buffer.GetPixelValid(2, 1));
    // Pixels are invalid until something is drawn on them.
    EXPECT_FALSE(buffer.GetPixelValid(0, 0));
    EXPECT_TRUE(ThrowsMessage<ETileGraphicsError>([&] { buffer.GetColorCode(3, 0); },
                                                  "Piksel podgladu poza zakresem: 3,0."));
    EXPECT_TRUE(ThrowsMessage<ETileGraphicsError>([&] { buffer.SetPixel(0, -1, 1, true); },
                                                  "Piksel podgladu poza zakresem: 0,-1."));
    buffer.Resize(8192, 8192);
    EXPECT_EQ(buffer.Width(), 8192);
}

TEST(CellGridPreview, ValidCellsTakeCellColours)
{
    TCharacterDocument document;
    AddTestSet(document);
    // Both cells show character 1 and differ just in the inverse flag. At four pixels per cell the
    // preview is 8 wide, the left half plain and the right half inverse.
    TCharacterMap map(1, "m", cmkMap, 2, 1, Cell(0, 1));
    map.SetCell(1, 0, Cell(0, 1, true));
    TCharacterPreviewBuffer buffer;

    // Five colours: pixel values 0..3 show COLBK, COLPF0, COLPF1, COLPF2; inverse turns 3 into COLPF3.
    document.SetGraphicsMode(agmFiveColorChar);
    RenderCellGridPreview(&map, &document, &buffer);
    ASSERT_EQ(buffer.Width(), 8);
    ASSERT_EQ(buffer.Height(), 8);
    // The test sets no registers, so these codes are the ones a new document starts with.
    const std::uint8_t fiveColour[8] = {0x00, 0x28, 0xCA, 0x94, 0x00, 0x28, 0xCA, 0x48};
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(buffer.GetColorCode(x, 5), fiveColour[x]) << x;
        EXPECT_TRUE(buffer.GetPixelValid(x, 5));
    }

    // Hires: a set bit takes COLPF1's luminance on COLPF2's hue; inverse swaps set and clear.
    document.SetGraphicsMode(agmHiresChar);
    map.SetCell(0, 0, Cell(0, 2));
    map.SetCell(1, 0, Cell(0, 2, true));
    RenderCellGridPreview(&map, &document, &buffer);
    ASSERT_EQ(buffer.Width(), 16);
    // With 0xCA in COLPF1 and 0x94 in COLPF2, a set bit gives 0x9A and a clear one 0x94, written
    // as 'a' and '4'. Each cell is now eight pixels wide, one per bit.
    const std::string expected = "a4a44a4a" "4a4aa4a4"; // $A5 = 10100101, then inverted
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(buffer.GetColorCode(x, 0), expected[static_cast<std::size_t>(x)] == 'a' ? 0x9A : 0x94) << x;

    // Rows follow the glyph: character 0 row r is r + 1, whose last hires pixel is its low bit.
    map.SetCell(0, 0, Cell(0, 0));
    RenderCellGridPreview(&map, &document, &buffer);
    // Row 0 holds 1, whose low bit is set, so pixel 7 is 0x9A; row 1 holds 2, so it is 0x94.
    for (int row = 0; row < 8; ++row) EXPECT_EQ(buffer.GetColorCode(7, row), (row + 1) % 2 ? 0x9A : 0x94) << row;
}

TEST(CellGridPreview, UndrawableCellsShowTheChecker)
{
    struct Case {
        const char* Name;
        TAtariGraphicsMode Mode;
        TCharacterCellRef Cell;
    };
    // Each entry fails for its own reason. The set holds characters 0 to 2, so 3 is the first
    // unused one, and set index 1 is one past the only set.
    const Case cases[] = {
        {"bitmap mode", agmFourColorWide, Cell(0, 0)},
        {"transparent", agmFiveColorChar, Cell(0, 0, false, 1)},
        {"other flags", agmFiveColorChar, Cell(0, 1, false, 4)},
        {"missing set", agmFiveColorChar, Cell(1, 0)},
        {"unused character", agmHiresChar, Cell(0, 3)},
        {"character above 127", agmFiveColorChar, Cell(0, 130)},
    };
    for (const auto& c : cases) {
        TCharacterDocument document;
        AddTestSet(document);
        document.SetGraphicsMode(c.Mode);
        TMapTileDefinition tile(1, "t", 2, 1, c.Cell);
        TCharacterPreviewBuffer buffer;
        RenderCellGridPreview(&tile, &document, &buffer);
        const int cw = CharacterCellWidth(c.Mode);
        ASSERT_EQ(buffer.Width(), 2 * cw) << c.Name;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 2 * cw; ++x) {
                // The checker is counted from the left edge of its own cell in 2 x 2 blocks. In
                // the top row, pixels 0 and 1 give 38 and pixels 2 and 3 give 14; two rows down
                // the colours swap.
                const int i = x % cw;
                const std::uint8_t expected = ((i / 2 + y / 2) % 2) != 0 ? 14 : 38;
                EXPECT_EQ(buffer.GetColorCode(x, y), expected) << c.Name << " " << x << "," << y;
                EXPECT_FALSE(buffer.GetPixelValid(x, y)) << c.Name;
            }
    }
}

TEST(CellGridPreview, RectanglesAndErrors)
{
    TCharacterDocument document;
    AddTestSet(document);
    TCharacterMap map(1, "m", cmkMap, 6, 4, Cell(0, 1));
    map.SetCell(5, 3, Cell(0, 1, false, 1));
    TCharacterPreviewBuffer buffer;

    // Right and bottom are exclusive: {0, 0, 5, 3} covers 5 x 3 of the 6 x 4 cells, so 40 x 24
    // pixels in hires. Parts outside the grid are cut off, so {4, 2, 9, 9} shrinks to 2 x 2 cells
    // and {-3, -1, 1, 1} to the single cell (0, 0).
    struct Case { TAtariGraphicsMode Mode; TRect Rect; int Width, Height; };
    const Case cases[] = {
        {agmHiresChar, {0, 0, 5, 3}, 40, 24},
        {agmFiveColorChar, {0, 0, 5, 3}, 20, 24},
        {agmFiveColorChar, {4, 2, 9, 9}, 8, 16}, // only the overlap
        {agmFiveColorChar, {-3, -1, 1, 1}, 4, 8},
    };
    for (const auto& c : cases) {
        document.SetGraphicsMode(c.Mode);
        RenderCellGridPreviewRect(&map, &document, c.Rect, &buffer);
        EXPECT_EQ(buffer.Width(), c.Width);
        EXPECT_EQ(buffer.Height(), c.Height);
    }
    // The overlap starts at the clipped corner: cell (5, 3), the transparent one, is last.
    document.SetGraphicsMode(agmFiveColorChar);
    RenderCellGridPreviewRect(&map, &document, TRect{4, 2, 9, 9}, &buffer);
    // Cell (5, 3) fills x 4 to 7 and y 8 to 15 of this buffer. The three probes lie in the cell to
    // its left, on its own first pixel, and in the cell above it.
    EXPECT_TRUE(buffer.GetPixelValid(3, 15));
    EXPECT_FALSE(buffer.GetPixelValid(4, 8));
    EXPECT_TRUE(buffer.GetPixelValid(7, 7));

    // A size that none of the rectangles below would produce, so a resize made before the
    // arguments are checked would show.
    buffer.Resize(1, 1);
    struct ErrorCase {
        const TCharacterCellGrid* Grid;
        const TCharacterDocument* Document;
        TCharacterPreviewBuffer* Buffer;
        TRect Rect;
        std::string Message;
    };
    // An empty range arises in two ways: {6, 0, 8, 2} starts past the last column, 5, and {2, 2,
    // 2, 4} has equal left and right edges.
    const ErrorCase errors[] = {
        {nullptr, &document, &buffer, {0, 0, 1, 1}, "Brak danych do renderowania podgladu."},
        {&map, nullptr, &buffer, {0, 0, 1, 1}, "Brak danych do renderowania podgladu."},
        {&map, &document, nullptr, {0, 0, 1, 1}, "Brak danych do renderowania podgladu."},
        {&map, &document, &buffer, {6, 0, 8, 2}, "Zakres podgladu jest pusty."},
        {&map, &document, &buffer, {2, 2, 2, 4}, "Zakres podgladu jest pusty."},
    };
    for (const auto& e : errors) {
        EXPECT_TRUE(ThrowsMessage<ETileGraphicsError>(
            [&] { RenderCellGridPreviewRect(e.Grid, e.Document, e.Rect, e.Buffer); }, e.Message));
        EXPECT_EQ(buffer.Width(), 1);
    }
}

TEST(CellGridPreview, TileRenderHashFollowsWhatTheTileShows)
{
    TCharacterDocument document;
    AddTestSet(document);
    TMapTileDefinition tile(1, "t", 1, 1, Cell(0, 0));
    // The fold over whole values: size, mode, nine registers, then the cell and its eight rows.
    EXPECT_EQ(TileRenderHash(&tile, &document), 0xEDB3905DA865276Aull);
    // The tile now has a used character 0 and an unused character 5, and the cases below need
    // both.
    tile.Resize(2, 1, TTileResizeAnchor::traTopLeft, Cell(0, 5, true));
    EXPECT_EQ(TileRenderHash(&tile, &document), 0x495DEEBE3C236D94ull); // unused character: one marker value
    // Missing input gives 0 instead of an error, unlike the renderer.
    EXPECT_EQ(TileRenderHash(nullptr, &document), 0u);
    EXPECT_EQ(TileRenderHash(&tile, nullptr), 0u);

    const std::uint64_t base = TileRenderHash(&tile, &document);
    struct Case {
        const char* Name;
        std::function<void(TCharacterDocument&)> Change;
        bool Changes;
    };
    const Case cases[] = {
        {"colour register", [](auto& d) {
             auto r = d.ColorRegisters();
             r[TAtariColorRegister::acrCOLPF3] = 0x10;
             d.SetColorRegisters(r);
         }, true},
        {"byte of a used character", [](auto& d) { d.GetCharacterSet(0).SetByte(7, 0xFF); }, true},
        {"byte of an unused character", [](auto& d) { d.GetCharacterSet(0).SetByte(2 * 8 + 3, 0xFF); }, false},
        {"graphics mode", [](auto& d) { d.SetGraphicsMode(agmHiresChar); }, true},
        {"character made used", [](auto& d) {
             auto& set = d.GetCharacterSet(0);
             // Raising the count from 3 to 6 brings character 5 into use, so its eight rows enter
             // the hash in place of the marker.
             set.SetUsedCount(6);
         }, true},
    };
    for (const auto& c : cases) {
        // Each change is made on a fresh copy, so cases don't build on one another and base stays
        // the right reference.
        TCharacterDocument changed;
        changed.Assign(&document);
        c.Change(changed);
        EXPECT_EQ(TileRenderHash(&tile, &changed) != base, c.Changes) << c.Name;
    }
}

} // namespace
} // namespace orvik
