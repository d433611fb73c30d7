/*
 * Checks two helpers for working on groups of characters: one makes a series of mirrored, turned
 * or shifted variants of a tile, the other arranges chosen character indices in a grid. Variants
 * are compared byte by byte with frames worked out by hand, frame 0 being the unchanged tile.
 * Ranges are turned into short texts by Cells, so a layout with its holes can be read from the
 * table. Both parts also check the exact messages for refused input.
 */
#include "characters/CharacterSelectionRange.h"
#include "characters/CharacterVariants.h"
#include "model/ThrowsMessage.h"

#include <string>
#include <vector>

namespace orvik::character_variants_and_range_tests {
namespace {

using enum TAtariGraphicsMode;
using enum TCharacterVariantKind;
using enum TCharacterRangeLayoutMode;

// Builds a tile from pairs of row and byte. Rows left out keep the tile's initial value, and a row
// number has to be from 0 to 7 because it is used as an index unchecked.
TCharacterTile Rows(std::initializer_list<std::pair<int, std::uint8_t>> ARows)
{
    TCharacterTile t;
    for (const auto& [row, value] : ARows) t.Data[static_cast<std::size_t>(row)] = value;
    return t;
}

// Options are the kind, the frame count, the steps right and down, and the wrap flag. Mirrors and
// turns give two frames whatever the count says, even 0 or 99.
TEST(CharacterVariants, SeriesOfEveryKind)
{
    const TCharacterTile hires = Rows({{0, 0xC0}, {1, 0x01}});
    // $6C is 01 10 11 00 in pairs of bits. A half turn must reverse the pairs and keep each one
    // whole, giving 00 11 10 01 or $39, where reversing single bits would give $36. A shift also
    // moves by whole pairs, so after four steps with wrap the row is back at $6C.
    const TCharacterTile five = Rows({{0, 0x6C}}); // pixels 1, 2, 3, 0
    struct Case {
        const char* Name;
        TCharacterTile Tile;
        TAtariGraphicsMode Mode;
        TCharacterVariantOptions Options;
        std::vector<TCharacterTile> Frames; // after frame 0
    };
    const Case cases[] = {
        {"mirror left-right ignores the frame count", hires, agmHiresChar, {cvkMirrorHorizontal, 99, 0, 0, false},
         {Rows({{0, 0x03}, {1, 0x80}})}},
        {"mirror top-bottom", hires, agmHiresChar, {cvkMirrorVertical, 0, 0, 0, false}, {Rows({{7, 0xC0}, {6, 0x01}})}},
        {"half turn", hires, agmHiresChar, {cvkRotate180, 0, 0, 0, false}, {Rows({{7, 0x03}, {6, 0x80}})}},
        {"half turn reverses two-bit pixels", five, agmFiveColorChar, {cvkRotate180, 0, 0, 0, false},
         {Rows({{7, 0x39}})}},
        {"shift without steps copies", hires, agmHiresChar, {cvkShiftSeries, 3, 0, 0, false}, {hires, hires}},
        {"shift without wrap loses what leaves", hires, agmHiresChar, {cvkShiftSeries, 3, 1, 0, false},
         {Rows({{0, 0x60}}), Rows({{0, 0x30}})}},
        {"shift up with wrap", hires, agmHiresChar, {cvkShiftSeries, 2, 0, -1, true}, {Rows({{0, 0x01}, {7, 0xC0}})}},
        {"five-colour wrap returns after four frames", five, agmFiveColorChar, {cvkShiftSeries, 5, 1, 0, true},
         {Rows({{0, 0x1B}}), Rows({{0, 0xC6}}), Rows({{0, 0xB1}}), five}},
    };
    for (const Case& c : cases) {
        const TCharacterTileArray series = GenerateCharacterVariants(c.Tile, c.Mode, c.Options);
        // Stops on a wrong length, because the loop below indexes the series by the expected
        // frames.
        ASSERT_EQ(series.size(), c.Frames.size() + 1) << c.Name;
        EXPECT_EQ(series[0], c.Tile) << c.Name;
        for (std::size_t i = 0; i < c.Frames.size(); ++i) EXPECT_EQ(series[i + 1], c.Frames[i]) << c.Name << " " << i;
    }
    // 128 is the largest count allowed, and the refusals below start at 129.
    EXPECT_EQ(GenerateCharacterVariants(hires, agmHiresChar, {cvkShiftSeries, 128, 1, 1, true}).size(), 128u);
}

// The limit of 2 to 128 frames holds for the shift series only, as the mirrors above pass with a
// count of 0.
TEST(CharacterVariants, Refusals)
{
    const TCharacterTile tile;
    for (int frames : {1, 129, -3})
        EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>(
            [&] { GenerateCharacterVariants(tile, agmHiresChar, {cvkShiftSeries, frames, 1, 0, false}); },
            "Seria musi zawierac od 2 do 128 znakow."))
            << frames;
    EXPECT_TRUE(ThrowsMessage<EArgumentException>(
        [&] { GenerateCharacterVariants(tile, agmMonoHires, {cvkMirrorHorizontal, 2, 0, 0, false}); },
        "Generator wariantow wymaga trybu znakowego."));
}

// The range as text: one row per line, cells as character indices, "-" for an empty cell.
std::string Cells(const TCharacterSelectionRange& ARange)
{
    std::string text;
    for (int y = 0; y < ARange.Height(); ++y) {
        for (int x = 0; x < ARange.Width(); ++x) {
            const TCharacterRangeCell& cell = ARange.GetCell(x, y);
            if (x > 0) text.push_back(' ');
            if (cell.Occupied) text.append(std::to_string(cell.CharacterIndex));
            else text.push_back('-');
        }
        // Each row ends with a bar, the last one too, so a range without rows gives an empty text.
        text.push_back('|');
    }
    return text;
}

// Preserving positions cuts the 16-column source grid to the box around the characters: 20 lies at
// column 4, row 1 and 33 at column 1, row 2, which makes 4 x 2 with six holes. Compact mode sorts
// the indices and fills rows without gaps. Its column count is cut to the number of characters,
// and 0 puts these short lists in one row.
TEST(CharacterSelectionRange, Layouts)
{
    struct Case {
        TCharacterRangeIndexArray Indices;
        int Active;
        TCharacterRangeLayoutMode Mode;
        int CompactColumns;
        std::string Cells;
        TPoint Anchor;
        bool Rectangular;
    };
    const Case cases[] = {
        {{1, 2, 17, 18}, 18, crlmPreservePositions, 0, "1 2|17 18|", {1, 1}, true},
        {{0, 17}, 0, crlmPreservePositions, 0, "0 -|- 17|", {0, 0}, false},
        {{17, 0}, 17, crlmCompact, 0, "0 17|", {1, 0}, true},
        {{9, 1, 5, 3, 7}, 5, crlmCompact, 9, "1 3 5 7 9|", {2, 0}, true},
        {{9, 1, 5, 3, 7}, 7, crlmCompact, 2, "1 3|5 7|9 -|", {1, 1}, false},
        {{5, 3}, 40, crlmCompact, 0, "3 5|", {0, 0}, true},
        {{3, 5}, 40, crlmCompact, 0, "3 5|", {0, 0}, true},
        {{20, 33}, 99, crlmPreservePositions, 0, "- - - 20|33 - - -|", {3, 0}, false},
        {{}, 3, crlmPreservePositions, 0, "", {0, 0}, false},
    };
    for (const Case& c : cases) {
        const auto range = TCharacterSelectionRange::Build(2, c.Indices, 16, c.Active, c.Mode, true, c.CompactColumns);
        EXPECT_EQ(Cells(*range), c.Cells);
        // The anchor is the cell of the active character. If that is not in the range, it is the
        // first occupied cell, which is (3, 0) for 20 and 33, and for an empty range (0, 0).
        EXPECT_EQ(range->Anchor(), c.Anchor) << c.Cells;
        EXPECT_EQ(range->IsRectangular(), c.Rectangular) << c.Cells;
        EXPECT_EQ(range->OccupiedCount(), static_cast<int>(c.Indices.size()));
        EXPECT_EQ(range->LayoutMode(), c.Mode);
    }
}

// The range is 2 x 2 with characters in two opposite corners. HasCell answers false for a place
// outside it, where GetCell throws. Inside, GetCell returns the empty cell for a hole.
TEST(CharacterSelectionRange, CellsCarrySetAttributeAndSourcePlace)
{
    const auto range = TCharacterSelectionRange::Build(3, {0, 17}, 16, 0, crlmPreservePositions, true, 0);
    EXPECT_TRUE(range->HasCell(1, 1));
    EXPECT_FALSE(range->HasCell(1, 0));
    EXPECT_FALSE(range->HasCell(-1, 0));
    EXPECT_FALSE(range->HasCell(2, 0));
    // Occupied cells are numbered without the holes, so number 1 is character 17, and number 2
    // further down is already out of range.
    EXPECT_EQ(range->GetOccupiedCell(1), TCharacterRangeCell::Create(3, 17, true, {1, 1}));
    EXPECT_EQ(range->GetCell(1, 0), TCharacterRangeCell::Empty());
    EXPECT_EQ(TCharacterRangeCell::Empty().SourcePosition, (TPoint{-1, -1}));
    EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>([&] { range->GetCell(-1, 0); },
                                                             "Komorka zakresu poza obszarem: -1,0."));
    EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>([&] { range->GetOccupiedCell(2); },
                                                             "Indeks zajetej komorki poza zakresem: 2."));
}

// Character numbers run from 0 to 127, and the first bad one in the list is reported: 128 and not
// the -1 after it. A repeated index is refused, not merged, so each character has at most one
// cell.
TEST(CharacterSelectionRange, Refusals)
{
    struct Case { int Set; TCharacterRangeIndexArray Indices; int Columns; std::string Message; };
    const Case cases[] = {
        {-1, {1}, 16, "Indeks zestawu znakow nie moze byc ujemny."},
        {0, {1}, 0, "Liczba kolumn zrodla musi byc dodatnia."},
        {0, {1, 128, -1}, 16, "Indeks znaku poza zakresem: 128."},
        {0, {3, 3}, 16, "Powtorzony indeks znaku: 3."},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(ThrowsMessage<EArgumentException>(
            [&] { TCharacterSelectionRange::Build(c.Set, c.Indices, c.Columns, 0, crlmCompact, false, 0); }, c.Message))
            << c.Message;
}

} // namespace
} // namespace orvik::character_variants_and_range_tests
