// The layout the user gives for an SPR file without its layout file: the proposed table and
// text, filling empty places, and the checks of OK.
#include "exchange/SprImportLayout.h"

#include "model/ThrowsMessage.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

namespace orvik::spr_import_layout_tests {
namespace {

using TTable = std::vector<std::vector<std::string>>;

TEST(SprImportLayout, TheTileCountNeedsWholeRecords)
{
    // A 4-bit pixel takes half a byte, so 8 x 8 pixels make 32 bytes.
    EXPECT_EQ(SprImportRecordSize(8, 8), 32);
    EXPECT_EQ(SprImportExpectedTileCount(2048, 8, 8), 64);
    // 100 bytes are three records of 32 and 4 bytes over. A remainder gives 0 instead of a rounded
    // count.
    EXPECT_EQ(SprImportExpectedTileCount(100, 8, 8), 0);
    EXPECT_EQ(SprImportExpectedTileCount(2048, 6, 8), 0);
    // A zero height would make a record of 0 bytes, so it has to give 0 before the size is divided
    // by it.
    EXPECT_EQ(SprImportExpectedTileCount(2048, 8, 0), 0);
}

TEST(SprImportLayout, TheProposedTableNumbersThePlacesAndMarksThoseBeyondTheFile)
{
    EXPECT_EQ(SprImportDefaultTable(3, 2, 4), (TTable{{"0", "1", "2"}, {"3", "--", "--"}}));
    // An unknown count numbers every place.
    EXPECT_EQ(SprImportDefaultTable(2, 2, 0), (TTable{{"0", "1"}, {"2", "3"}}));
    // A blank place is written as "--" and spaces around a number are dropped, so the map lines
    // split cleanly at single spaces.
    EXPECT_EQ(SprImportLayoutText(8, 16, {{"0", " "}, {" 7 ", "--"}}),
              (std::vector<std::string>{"# -- oznacza puste miejsce w ukladzie, bez kafelka", "tile_width=8",
                                        "tile_height=16", "columns=2", "rows=2", "map:", "0 --", "7 --"}));
}

TEST(SprImportLayout, FillingUsesTheLowestFreeNumbersWhileTheyLast)
{
    TTable table{{"0", "", "3", ""}};
    // With four sprites, 0 and 3 are taken, so the blanks get 1 and 2 from left to right.
    SprImportFillEmpty(table, 4);
    EXPECT_EQ(table, (TTable{{"0", "1", "3", "2"}}));

    // "--" stays a chosen gap; a number beyond the file does not use one up.
    table = {{"", "--", "9", ""}, {"", "", "", ""}};
    // Three sprites give the numbers 0 to 2. They go row by row into the first three blanks, and
    // the last three places stay blank because no number is left.
    SprImportFillEmpty(table, 3);
    EXPECT_EQ(table, (TTable{{"0", "--", "9", "1"}, {"2", "", "", ""}}));
}

TEST(SprImportLayout, OkAcceptsAValidTableOrText)
{
    // 128 bytes hold four 8 x 8 sprites, so 3 is the highest number allowed. Both "--" and a blank
    // place become -1 in the flat, row-by-row cell list.
    const TSprImportLayout fromTable =
        ValidateSprImportLayout(128, 8, 8, 2, 2, false, {}, {{"0", "--"}, {" ", "3"}});
    EXPECT_EQ(fromTable.Cells, (TSpriteLayoutCells{0, -1, -1, 3}));
    EXPECT_EQ(fromTable.Columns, 2);

    // The text's own size wins over the edits'.
    const TSprImportLayout fromText = ValidateSprImportLayout(
        2048, 8, 8, 1, 1, true, {"tile_width=8", "tile_height=8", "map:", "0 1 2", "63 -- 5"}, {});
    // The edits say 1 by 1, but the two map lines of three entries give 3 by 2. Sprite 63 is the
    // last of the 64 in 2048 bytes.
    EXPECT_EQ(fromText.Columns, 3);
    EXPECT_EQ(fromText.Rows, 2);
    EXPECT_EQ(fromText.Cells, (TSpriteLayoutCells{0, 1, 2, 63, -1, 5}));
}

TEST(SprImportLayout, OkRefusesTheFirstProblem)
{
    // 299 gaps and the closing "0" make 300 columns, which at 8 pixels each is 2400.
    const std::string wideText = [] {
        std::string row;
        for (int i = 0; i < 299; ++i) row += "-- ";
        return row;
    }();
    // Text chooses the source: Lines when it is true, Table when it is false.
    struct Case {
        std::int64_t Size;
        int Width, Height, Columns, Rows;
        bool Text;
        std::vector<std::string> Lines;
        TTable Table;
        std::string Message;
    };
    // Some rows break several rules, and the message shows which check comes first. The 300-column
    // row also has an empty table, yet the pixel limit is reported. Size 0 divides evenly by 32,
    // so it needs its own message. Columns and rows in messages count from 0, and sprite 64 is the
    // first number beyond 0 to 63.
    const Case cases[] = {
        {2048, 0, 8, 1, 1, false, {}, {{"0"}}, "Szerokosc kafelka musi byc liczba od 1 do 2048."},
        {2048, 8, 2049, 1, 1, false, {}, {{"0"}}, "Wysokosc kafelka musi byc liczba od 1 do 2048."},
        {2048, 8, 8, -1, 1, false, {}, {{"0"}}, "Liczba kolumn musi byc liczba od 1 do 2048."},
        {2048, 8, 8, 1, 0, false, {}, {{"0"}}, "Liczba wierszy musi byc liczba od 1 do 2048."},
        {2048, 6, 8, 1, 1, false, {}, {{"0"}}, "Szerokosc kafelka SPR musi byc podzielna przez 4 piksele."},
        {2048, 8, 8, 300, 1, false, {}, {}, "Uklad ma szerokosc 2400 pikseli, a limit programu to 2048."},
        {2048, 8, 8, 1, 257, false, {}, {}, "Uklad ma wysokosc 2056 pikseli, a limit programu to 2048."},
        {100, 8, 8, 1, 1, false, {}, {{"0"}}, "Rozmiar pliku SPR (100 bajtow) nie pasuje do kafelka 8x8."},
        {0, 8, 8, 1, 1, false, {}, {{"0"}}, "Plik SPR nie zawiera zadnego sprite'a."},
        {2048, 8, 8, 1, 1, true, {"map:", wideText + "0"}, {},
         "Uklad tekstowy ma szerokosc 2400 pikseli, a limit programu to 2048."},
        {2048, 8, 8, 2, 1, false, {}, {{"0"}},
         "Rozmiar tabeli nie zgadza sie z polami Kolumny/Wiersze. Kliknij \"Ustaw tabele\"."},
        {2048, 8, 8, 2, 1, false, {}, {{"0", "x"}}, "Nieprawidlowa wartosc mapy w kolumnie 1, wierszu 0."},
        {2048, 8, 8, 2, 1, false, {}, {{"0", "64"}}, "Mapa wskazuje sprite 64, ale plik zawiera tylko 64 sprite'ow."},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(ThrowsMessage<Exception>(
            [&] { ValidateSprImportLayout(c.Size, c.Width, c.Height, c.Columns, c.Rows, c.Text, c.Lines, c.Table); },
            c.Message))
            << c.Message;
}

} // namespace
} // namespace orvik::spr_import_layout_tests
