/*
 * Tests for editing a chosen list of characters as one pixel canvas. A test builds a source
 * document, opens an edit document on a raw pointer to it, paints or runs an operation, then
 * compares the canvas as rows of digits, or a state captured earlier. Edits stay in working tiles
 * and reach the source at Commit, so some tests look at both sides. Failure cases pair an
 * exception type with its text, so rewording a message in the tested code means changing it here
 * too. Where a table runs editing operations, its loop starts every case from a fresh or reset
 * document.
 */
#include "characters/CharacterEditDocument.h"
#include "model/ThrowsMessage.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvik::character_edit_document_tests {
namespace {

using enum TAtariGraphicsMode;
using enum TCharacterEditScope;
using TRows = std::map<int, std::string>;

// The caller must keep the returned pointer alive while an edit document works on it, because the
// edit document is handed the raw pointer from get().
std::unique_ptr<TCharacterDocument> Source(int ASets)
{
    auto doc = std::make_unique<TCharacterDocument>();
    for (int i = 0; i < ASets; ++i) doc->AddCharacterSet();
    return doc;
}

// Selects characters 0 to ACount - 1 of one set, in order, so the item index in the session equals
// the character number. Tests that need gaps, other orders or several sets write the selection out
// by hand.
TCharacterSelection FirstCharacters(int ACount, int ASet = 0)
{
    TCharacterSelection s;
    for (int i = 0; i < ACount; ++i) s.push_back(TCharacterSelectionItem::Create(ASet, i));
    return s;
}

// Gives the eight rows of the character the same byte, so a pixel looks the same at any y.
// Glyph(0x81) reads as 1,0,0,0,0,0,0,1 with one bit per pixel and as 2,0,0,1 with two bits per
// pixel.
TCharacterTile Glyph(std::uint8_t AFill)
{
    TCharacterTile t;
    t.Data.fill(AFill);
    return t;
}

// The canvas as digits, '.' for pixels that belong to no character.
std::vector<std::string> Picture(const TCharacterEditDocument& ADoc)
{
    std::vector<std::string> rows;
    for (int y = 0; y < ADoc.CanvasHeight(); ++y) {
        std::string row;
        // The mapped check has to come before PixelAt, which throws for a place in an empty cell.
        // A five-character canvas with three columns therefore ends its lower rows in eight dots.
        for (int x = 0; x < ADoc.CanvasWidth(); ++x)
            row += ADoc.IsPixelMapped(x, y) ? static_cast<char>('0' + ADoc.PixelAt(x, y)) : '.';
        rows.push_back(row);
    }
    return rows;
}

// Keys are canvas y positions and the text starts at x = 0. Rows left out, dots and the part
// beyond a short row keep their old pixels, so {3, "0001"} writes four pixels of row 3. A digit
// above the mode's highest colour would make SetPixel throw.
void Paint(TCharacterEditDocument& ADoc, const TRows& ARows)
{
    for (const auto& [y, row] : ARows)
        for (int x = 0; x < static_cast<int>(row.size()); ++x)
            if (row[static_cast<std::size_t>(x)] != '.') ADoc.SetPixel(x, y, row[static_cast<std::size_t>(x)] - '0');
}

// Replaces whole rows of a copied picture, so an expected row must span the full canvas width,
// dots included. Rows that are not listed are expected to be unchanged, which makes a test fail
// when an operation touches a row it should leave alone.
std::vector<std::string> WithRows(std::vector<std::string> APicture, const TRows& ARows)
{
    for (const auto& [y, row] : ARows) APicture[static_cast<std::size_t>(y)] = row;
    return APicture;
}

// The requested column count is an upper limit: four characters with ten columns give four
// columns, not ten. Rows round up, so five characters in three columns take two rows and a canvas
// of 3 * 8 by 2 * 8 pixels. A five-colour character is four pixels wide but still eight high.
TEST(CharacterEditDocument, GridLayoutAndCanvasSize)
{
    struct Case { TAtariGraphicsMode Mode; int Count; int Columns; int Cols, Rows, Width, Height; };
    const Case cases[] = {
        {agmHiresChar, 5, 3, 3, 2, 24, 16},
        {agmHiresChar, 4, 10, 4, 1, 32, 8},
        {agmFiveColorChar, 2, 2, 2, 1, 8, 8},
        {agmFiveColorChar, 1, 1, 1, 1, 4, 8},
    };
    for (const Case& c : cases) {
        auto src = Source(1);
        TCharacterEditDocument doc(src.get(), c.Mode, FirstCharacters(c.Count), c.Columns);
        EXPECT_EQ(doc.Columns(), c.Cols);
        EXPECT_EQ(doc.Rows(), c.Rows);
        EXPECT_EQ(doc.CanvasWidth(), c.Width);
        EXPECT_EQ(doc.CanvasHeight(), c.Height);
    }
}

// Checks the path from canvas position to item, byte and bits in both pixel widths. Both edit
// documents share one source, and neither may write to it.
TEST(CharacterEditDocument, PixelsMapToCharacterBits)
{
    auto src = Source(1);
    src->GetCharacterSet(0).SetTile(1, Glyph(0x81));
    TCharacterEditDocument five(src.get(), agmFiveColorChar, FirstCharacters(2), 2);
    // With characters four pixels wide, x = 5 is pixel 1 of item 1, held in bits 5 and 4. Setting
    // it to 3 turns 0x81 into 0x81 | 0x30 = 0xB1.
    five.SetPixel(5, 0, 3);
    EXPECT_EQ(five.GetTile(1).Data[0], 0xB1); // bits 5 and 4 set, the other pixels kept
    EXPECT_EQ(five.GetTile(0).Data[0], 0x00);
    // The edited byte 0xB1 splits into 2,3,0,1, so x = 4 still reads 2. Row 7 was not edited and
    // its last pixel comes from the low bits of 0x81.
    EXPECT_EQ(five.PixelAt(4, 0), 2);
    EXPECT_EQ(five.PixelAt(7, 7), 1);

    // This document is opened after the edit above, yet starts again from 0x81, because that edit
    // is still in the working tiles of the first document.
    TCharacterEditDocument hires(src.get(), agmHiresChar, FirstCharacters(2), 1);
    hires.SetPixel(1, 10, 1); // second character, byte 2, bit 6
    EXPECT_EQ(hires.GetTile(1).Data[2], 0xC1);
    // Writing 0 clears a bit rather than leaving it: 0xC1 without bit 7 is 0x41.
    hires.SetPixel(0, 10, 0);
    EXPECT_EQ(hires.GetTile(1).Data[2], 0x41);
    EXPECT_FALSE(hires.IsItemChanged(0));
    EXPECT_TRUE(hires.IsItemChanged(1));
    EXPECT_EQ(src->GetCharacterSet(0).TileAt(1).Data[2], 0x81); // the source is not touched
}

// Five characters in three columns leave the cell at x 16 to 23, y 8 to 15 empty. That area lies
// on the canvas but belongs to no character, so it must be told apart from places off the canvas
// such as x = 24.
TEST(CharacterEditDocument, UnmappedAndOutsidePixels)
{
    auto src = Source(1);
    TCharacterEditDocument doc(src.get(), agmHiresChar, FirstCharacters(5), 3);
    // The last pixel of item 4, directly left of the empty cell.
    EXPECT_TRUE(doc.IsPixelMapped(15, 15));
    EXPECT_FALSE(doc.IsPixelMapped(16, 8));
    EXPECT_FALSE(doc.IsPixelMapped(-1, 0));
    EXPECT_FALSE(doc.IsPixelMapped(24, 0));
    EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>([&] { doc.PixelAt(16, 8); },
                                                             "Pozycja 16,8 nie wskazuje wybranego znaku."));
    EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>([&] { doc.SetPixel(24, 0, 1); },
                                                             "Piksel Studia Znakow poza zakresem: 24,0."));
    // The value is checked before the place.
    EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>(
        [&] { doc.SetPixel(-1, -1, 2); }, "Indeks piksela 2 jest nieprawidlowy dla aktywnego trybu."));
    EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>([&] { doc.GetTile(5); },
                                                             "Indeks znaku sesji poza zakresem: 5."));
    EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>([&] { doc.GetSelectionItem(-1); },
                                                             "Indeks znaku sesji poza zakresem: -1."));
}

// A failed check must come out of the constructor, so no half-built session exists. With two sets,
// set 2 is the first bad index, and character 128 is the first one past the end. The duplicate
// case puts {0, 7} between two {1, 7} entries to show that the set number is part of the identity
// and that duplicates need not be neighbours.
TEST(CharacterEditDocument, ConstructionChecks)
{
    auto src = Source(2);
    using TSel = TCharacterSelection;
    struct Case { TCharacterDocument* Doc; TAtariGraphicsMode Mode; TSel Selection; int Columns; std::string Message; };
    const Case cases[] = {
        {nullptr, agmHiresChar, FirstCharacters(1), 1, "Brak zrodlowego dokumentu znakowego."},
        {src.get(), agmHiresChar, {}, 1, "Nalezy wybrac co najmniej jeden znak."},
        {src.get(), agmHiresChar, FirstCharacters(1), 0, "Liczba kolumn musi byc wieksza od zera."},
        {src.get(), agmFourColorWide, FirstCharacters(1), 1, "Studio Znakow wymaga aktywnego trybu znakowego."},
        {src.get(), agmHiresChar, TSel{{0, 1}, {2, 0}}, 1, "Indeks zestawu znakow poza zakresem: 2."},
        {src.get(), agmHiresChar, TSel{{1, 128}}, 1, "Indeks znaku poza zakresem: 128."},
        {src.get(), agmHiresChar, TSel{{1, 7}, {0, 7}, {1, 7}}, 1,
         "Znak #7 z zestawu #1 zostal wybrany wiecej niz raz."},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(ThrowsMessage<EArgumentException>(
            [&] { TCharacterEditDocument doc(c.Doc, c.Mode, c.Selection, c.Columns); }, c.Message))
            << c.Message;
    // The loop above names the general argument exception; this line pins the more specific class
    // for a null source.
    EXPECT_THROW(TCharacterEditDocument(nullptr, agmHiresChar, FirstCharacters(1), 1), EArgumentNilException);
}

// Changing the mode alters how bytes are cut into pixels, not the bytes themselves. 0xE4 is 11 10
// 01 00 in binary, so four two-bit pixels read 3,2,1,0, and two characters shrink from 16 to 8
// pixels in width.
TEST(CharacterEditDocument, ModeChangeRereadsTheSameBytes)
{
    auto src = Source(1);
    src->GetCharacterSet(0).SetTile(0, Glyph(0xE4));
    TCharacterEditDocument doc(src.get(), agmHiresChar, FirstCharacters(2), 2);
    doc.SetGraphicsMode(agmFiveColorChar);
    EXPECT_EQ(doc.TileWidth(), 4);
    EXPECT_EQ(doc.CanvasWidth(), 8);
    EXPECT_EQ(doc.PixelAt(0, 0), 3);
    EXPECT_EQ(doc.PixelAt(1, 0), 2);
    EXPECT_EQ(doc.GetTile(0).Data[0], 0xE4);
    EXPECT_TRUE(ThrowsMessage<EArgumentException>([&] { doc.SetGraphicsMode(agmMonoHires); },
                                                  "Studio Znakow wymaga trybu znakowego."));
    // A refused mode must leave the earlier one active.
    EXPECT_EQ(doc.GraphicsMode(), agmFiveColorChar);
}

// Runs each operation on a painted canvas and compares the whole canvas afterwards. The scope
// argument decides whether the rectangle is treated as one area or cut at the character borders,
// which changes where wrapped, mirrored or centred pixels land.
TEST(CharacterEditDocument, RectangleOperations)
{
    using TOp = std::function<void(TCharacterEditDocument&)>;
    struct Case {
        const char* Name;
        TAtariGraphicsMode Mode;
        int Count, Columns;
        // Rows painted before the operation; what is not listed stays blank because the source
        // sets are new.
        TRows Before;
        TOp Op;
        // Full-width rows that the operation must change. A row that was painted and should become
        // blank has to be listed with zeros, otherwise the earlier content is expected to remain.
        TRows After;
    };
    // Larger than any canvas in the table, so every use also relies on clipping to the canvas.
    // Right and bottom are exclusive.
    const TRect all{0, 0, 100, 100};
    // Some results follow from small rules. Centring a 3 x 2 shape in 8 x 8 puts it at x = 2, y =
    // 3, with the odd spare column on the right. Trimming pixels (5,4) and (3,5) subtracts x = 3
    // and y = 4, giving (2,0) and (0,1), although no pixel sat at (3,4). The shadow of (0,0) would
    // fall on the content at (1,1) and is dropped, as is that of (3,6), which leaves the
    // rectangle. Filling {10, 2, -2, 0} becomes (0,0)-(8,2).
    const Case cases[] = {
        {"roll wraps the right column to the left", agmHiresChar, 1, 1, {{0, "10000001"}, {1, "01000000"}},
         [&](auto& d) { d.RollRect(all, 1, 0, cesEachCharacter); }, {{0, "11000000"}, {1, "00100000"}}},
        {"shift loses the right column and clears the left", agmHiresChar, 1, 1, {{0, "10000001"}, {1, "01000000"}},
         [&](auto& d) { d.ShiftRect(all, 1, 0, cesEachCharacter); }, {{0, "01000000"}, {1, "00100000"}}},
        {"roll per character stays inside each cell", agmHiresChar, 2, 2, {{0, "0000000110000000"}},
         [&](auto& d) { d.RollRect(all, 1, 0, cesEachCharacter); }, {{0, "1000000001000000"}}},
        {"roll of the whole block crosses cells", agmHiresChar, 2, 2, {{0, "0000000110000000"}},
         [&](auto& d) { d.RollRect(all, 1, 0, cesWholeBlock); }, {{0, "0000000011000000"}}},
        {"mirror per character", agmHiresChar, 2, 2, {{0, "1000000011000000"}},
         [&](auto& d) { d.MirrorRect(all, true, cesEachCharacter); }, {{0, "0000000100000011"}}},
        {"mirror of the whole block", agmHiresChar, 2, 2, {{0, "1000000011000000"}},
         [&](auto& d) { d.MirrorRect(all, true, cesWholeBlock); }, {{0, "0000001100000001"}}},
        {"mirror brings zeros from the empty cell", agmHiresChar, 3, 2, {{0, "1100000000000000"}, {8, "10000001........"}},
         [&](auto& d) { d.MirrorRect(all, true, cesWholeBlock); },
         {{0, "0000000000000011"}, {8, "00000000........"}}},
        {"mirror top to bottom", agmFiveColorChar, 1, 1, {{0, "1230"}},
         [&](auto& d) { d.MirrorRect(all, false, cesWholeBlock); }, {{0, "0000"}, {7, "1230"}}},
        {"rotate clockwise", agmHiresChar, 1, 1, {{0, "11110000"}},
         [&](auto& d) { d.RotateRect(all, true, cesEachCharacter); },
         {{0, "00000001"}, {1, "00000001"}, {2, "00000001"}, {3, "00000001"}}},
        {"rotate anticlockwise", agmHiresChar, 1, 1, {{0, "11110000"}},
         [&](auto& d) { d.RotateRect(all, false, cesEachCharacter); },
         {{0, "00000000"}, {4, "10000000"}, {5, "10000000"}, {6, "10000000"}, {7, "10000000"}}},
        {"rotate a square whole block of five-colour characters", agmFiveColorChar, 2, 2, {{0, "12300000"}},
         [&](auto& d) { d.RotateRect(all, true, cesWholeBlock); },
         {{0, "00000001"}, {1, "00000002"}, {2, "00000003"}}},
        {"swap two colours", agmFiveColorChar, 1, 1, {{0, "0123"}, {1, "2211"}},
         [&](auto& d) { d.SwapColors(all, 1, 2, cesWholeBlock); }, {{0, "0213"}, {1, "1122"}}},
        {"centre a 3 x 2 shape", agmHiresChar, 1, 1, {{0, "11100000"}, {1, "10100000"}},
         [&](auto& d) { d.CenterRect(all, cesEachCharacter); },
         {{0, "00000000"}, {1, "00000000"}, {3, "00111000"}, {4, "00101000"}}},
        {"trim takes the smallest x and y separately", agmHiresChar, 1, 1, {{4, "00000100"}, {5, "00010000"}},
         [&](auto& d) { d.TrimRect(all, cesEachCharacter); },
         {{0, "00100000"}, {1, "10000000"}, {4, "00000000"}, {5, "00000000"}}},
        {"outline around a pixel", agmFiveColorChar, 1, 1, {{1, "0200"}},
         [&](auto& d) { d.OutlineRect(all, 3, cesEachCharacter); }, {{0, "3330"}, {1, "3230"}, {2, "3330"}}},
        {"shadow never covers content nor leaves the rectangle", agmFiveColorChar, 1, 1,
         {{0, "2200"}, {1, "0200"}, {6, "0002"}},
         [&](auto& d) { d.ShadowRect(all, 1, 1, 1, cesEachCharacter); }, {{1, "0210"}, {2, "0010"}}},
        {"fill normalises and clamps the rectangle", agmHiresChar, 1, 1, {},
         [&](auto& d) { d.FillRect({10, 2, -2, 0}, 1, cesWholeBlock); }, {{0, "11111111"}, {1, "11111111"}}},
        {"clear per character inside a crossing rectangle", agmHiresChar, 2, 2, {{0, "1111111111111111"}},
         [&](auto& d) { d.ClearRect({6, 0, 10, 1}, cesEachCharacter); }, {{0, "1111110000111111"}}},
    };
    // A new source and edit document per case, so no pixels carry over from the previous
    // operation.
    for (const Case& c : cases) {
        auto src = Source(1);
        TCharacterEditDocument doc(src.get(), c.Mode, FirstCharacters(c.Count), c.Columns);
        Paint(doc, c.Before);
        // Taken after painting, so the expected picture has the right size and dots for empty
        // cells, and rows missing from After are compared with what was really painted.
        const std::vector<std::string> before = Picture(doc);
        c.Op(doc);
        EXPECT_EQ(Picture(doc), WithRows(before, c.After)) << c.Name;
    }
}

// These calls use colours valid for the mode, so they must return quietly instead of throwing. An
// empty rectangle can be empty as given, like {3, 3, 3, 8}, or become so by clipping, like {20, 0,
// 30, 8} on an 8 x 8 canvas.
TEST(CharacterEditDocument, OperationsThatChangeNothing)
{
    using TOp = std::function<void(TCharacterEditDocument&)>;
    const TRect all{0, 0, 8, 8};
    const std::pair<const char*, TOp> cases[] = {
        {"outline with 0", [&](auto& d) { d.OutlineRect(all, 0, cesWholeBlock); }},
        {"shadow without offset", [&](auto& d) { d.ShadowRect(all, 1, 0, 0, cesWholeBlock); }},
        {"swap a colour with itself", [&](auto& d) { d.SwapColors(all, 1, 1, cesWholeBlock); }},
        {"empty rectangle", [&](auto& d) { d.FillRect({3, 3, 3, 8}, 1, cesWholeBlock); }},
        {"rectangle off the canvas", [&](auto& d) { d.FillRect({20, 0, 30, 8}, 1, cesWholeBlock); }},
        {"centre of an empty area", [&](auto& d) { d.CenterRect({4, 4, 8, 8}, cesWholeBlock); }},
    };
    for (const auto& [name, op] : cases) {
        auto src = Source(1);
        TCharacterEditDocument doc(src.get(), agmHiresChar, FirstCharacters(1), 1);
        // The lower right quarter stays blank, which the centring case needs: it must find no
        // shape there. The uneven pattern elsewhere would reveal a stray move or fill.
        Paint(doc, {{0, "10100000"}, {2, "01000000"}});
        // Comparing states rather than pictures catches changes in layout and mode as well as in
        // pixels.
        const auto state = doc.CaptureState();
        op(doc);
        EXPECT_TRUE(doc.StateEquals(state.get())) << name;
    }
}

// The checks must run before the first pixel is written, so a caller can catch the error without
// having to undo anything. Colour limits follow the mode: 2 is too high with one bit per pixel, 4
// with two.
TEST(CharacterEditDocument, OperationErrorsComeBeforeAnyChange)
{
    using TOp = std::function<void(TCharacterEditDocument&)>;
    const TRect all{0, 0, 8, 8};
    struct Case { TAtariGraphicsMode Mode; TOp Op; std::string Message; };
    // The fill value 256 + 4 is reported as 4, so the value is narrowed to a byte before it is
    // checked. A single five-colour character is 4 x 8 pixels and can therefore never be turned
    // whole; the last case fails because its rectangle is 8 x 4.
    const Case cases[] = {
        {agmHiresChar, [&](auto& d) { d.SwapColors(all, 1, 2, cesWholeBlock); },
         "Kolor zamiany jest poza zakresem aktywnego trybu."},
        {agmHiresChar, [&](auto& d) { d.OutlineRect(all, 2, cesWholeBlock); },
         "Kolor konturu jest poza zakresem aktywnego trybu."},
        {agmHiresChar, [&](auto& d) { d.ShadowRect(all, 2, 1, 1, cesWholeBlock); },
         "Kolor cienia jest poza zakresem aktywnego trybu."},
        {agmFiveColorChar, [&](auto& d) { d.FillRect(all, 4, cesWholeBlock); },
         "Indeks piksela 4 jest nieprawidlowy dla aktywnego trybu."},
        {agmFiveColorChar, [&](auto& d) { d.FillRect(all, 256 + 4, cesWholeBlock); },
         "Indeks piksela 4 jest nieprawidlowy dla aktywnego trybu."},
        {agmFiveColorChar, [&](auto& d) { d.RotateRect(all, true, cesEachCharacter); },
         "Obrot o 90 stopni wymaga kwadratowego zakresu pikseli."},
        {agmHiresChar, [&](auto& d) { d.RotateRect({0, 0, 8, 4}, true, cesWholeBlock); },
         "Obrot o 90 stopni wymaga kwadratowego zakresu pikseli."},
    };
    for (const Case& c : cases) {
        auto src = Source(1);
        TCharacterEditDocument doc(src.get(), c.Mode, FirstCharacters(1), 1);
        // Some content is needed here, since an operation that wrongly ran on a blank canvas could
        // leave the state equal and hide the mistake.
        Paint(doc, {{0, "1100"}, {3, "0001"}});
        const auto state = doc.CaptureState();
        EXPECT_TRUE(ThrowsMessage<EArgumentException>([&] { c.Op(doc); }, c.Message)) << c.Message;
        EXPECT_TRUE(doc.StateEquals(state.get())) << c.Message;
    }
}

// Rotation per character checks squareness piece by piece, so it is not all or nothing. A caller
// that wants the old picture back after this exception has to restore a state captured beforehand.
TEST(CharacterEditDocument, RotateKeepsEarlierPiecesWhenALaterOneIsNotSquare)
{
    auto src = Source(1);
    TCharacterEditDocument doc(src.get(), agmFiveColorChar, FirstCharacters(2), 2);
    Paint(doc, {{0, "00100000"}});
    // Pieces (2,0)-(4,2) square, then (4,0)-(7,2) not.
    EXPECT_THROW(doc.RotateRect({2, 0, 7, 2}, true, cesEachCharacter), EArgumentException);
    // The 2 x 2 piece was already turned clockwise: its top left pixel at x = 2 moved to its top
    // right at x = 3, and it stays there after the throw.
    EXPECT_EQ(Picture(doc)[0], "00010000");
}

// Capture turns a rectangle into a plain block, and paste writes a block at a canvas position
// while skipping what cannot be written. The three characters leave the cell at x 4 to 7, y 8 to
// 15 empty.
TEST(CharacterEditDocument, CaptureAndPasteBlocks)
{
    auto src = Source(1);
    TCharacterEditDocument doc(src.get(), agmFiveColorChar, FirstCharacters(3), 2); // 8 x 16, last cell empty
    Paint(doc, {{7, "01230123"}, {8, "3210...."}});

    const auto block = doc.CaptureRect({6, 9, 2, 6}); // normalised: (2,6)-(6,9)
    ASSERT_EQ(block->Width, 4);
    ASSERT_EQ(block->Height, 3);
    EXPECT_EQ(block->MaxPixelValue, 3);
    // Without coverage data the block does not say which zeros came from the empty cell, so the
    // last two zeros below look like ordinary colour 0.
    EXPECT_TRUE(block->CoverageBits.empty());
    EXPECT_EQ(block->Pixels, (std::vector<std::uint8_t>{0, 0, 0, 0, 2, 3, 0, 1, 1, 0, 0, 0})); // unmapped read as 0

    // Clipped to (0,0)-(8,1); the part outside adds no padding to the block.
    const auto clipped = doc.CaptureRect({-5, -5, 100, 1});
    EXPECT_EQ(clipped->Width, 8);
    EXPECT_EQ(clipped->Height, 1);
    // A rectangle without width gives a block of width 0 rather than null or an exception.
    EXPECT_EQ(doc.CaptureRect({3, 3, 3, 9})->Width, 0);

    // Uncovered pixels, pixels off the canvas and over the empty cell are skipped.
    TCharacterPixelBlock paste;
    paste.Width = 3;
    paste.Height = 2;
    paste.MaxPixelValue = 3;
    paste.Pixels = {1, 2, 3, 3, 3, 3};
    paste.CoverageBits = {1, 0, 1, 1, 1, 1};
    // On row 7 the block writes x = 3 and x = 5; x = 4 is uncovered and keeps its 0. On row 8 just
    // x = 3 is written, since x = 4 and 5 lie over the empty cell.
    doc.PasteBlock(&paste, 3, 7);
    EXPECT_EQ(Picture(doc)[7], "01210323");
    EXPECT_EQ(Picture(doc)[8], "3213....");
    // Of six pixels one survives: x = 3 is uncovered, x = 4 is over the empty cell, and the second
    // block row would be y = 16, below the canvas.
    doc.PasteBlock(&paste, 2, 15);
    EXPECT_EQ(Picture(doc)[15], "0010....");
    // A null block, as from an empty clipboard, must be accepted without effect.
    doc.PasteBlock(nullptr, 0, 0);

    // A block from a mode with fewer colours fits a richer one, because its highest value 1 does
    // not exceed 3. With no coverage data its pixel counts as covered.
    TCharacterPixelBlock hiresBlock;
    hiresBlock.Width = 1;
    hiresBlock.Height = 1;
    hiresBlock.MaxPixelValue = 1;
    hiresBlock.Pixels = {1};
    doc.PasteBlock(&hiresBlock, 0, 0);
    EXPECT_EQ(doc.PixelAt(0, 0), 1);
}

// Separates refusals made before writing from the one that happens part-way through.
TEST(CharacterEditDocument, PasteRefusals)
{
    auto src = Source(1);
    TCharacterEditDocument hires(src.get(), agmHiresChar, FirstCharacters(1), 1);
    TCharacterPixelBlock block;
    block.Width = 2;
    block.Height = 1;
    // The declared maximum decides, not the pixels: 0 and 1 would both fit this mode, yet the
    // block is refused.
    block.MaxPixelValue = 3;
    block.Pixels = {0, 1};
    EXPECT_TRUE(ThrowsMessage<EArgumentException>([&] { hires.PasteBlock(&block, 0, 0); },
                                                  "Schowek zawiera indeksy kolorow niedostepne w aktywnym trybie."));
    block.MaxPixelValue = 1;
    // One pixel for a 2 x 1 block; the pixel count must agree with the size, or reading would run
    // past the end.
    block.Pixels = {0};
    EXPECT_THROW(hires.PasteBlock(&block, 0, 0), EArgumentException);
    // A value above the mode stops the paste where it stands.
    block.Pixels = {1, 3};
    EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>(
        [&] { hires.PasteBlock(&block, 0, 0); }, "Indeks piksela 3 jest nieprawidlowy dla aktywnego trybu."));
    EXPECT_EQ(hires.PixelAt(0, 0), 1);
}

// A captured state serves as an undo step: it can be compared, used to find the area to repaint,
// and restored. It carries layout and mode along with the tiles.
TEST(CharacterEditDocument, StatesForLocalUndo)
{
    auto src = Source(1);
    TCharacterEditDocument doc(src.get(), agmHiresChar, FirstCharacters(5), 3);
    const auto start = doc.CaptureState();
    EXPECT_TRUE(doc.StateEquals(start.get()));
    EXPECT_FALSE(doc.StateEquals(nullptr));
    // Equal states give an empty rectangle, meaning there is nothing to repaint.
    EXPECT_EQ(doc.ChangedRectComparedTo(start.get()), TRect{});

    doc.SetPixel(9, 1, 1); // item 1
    EXPECT_FALSE(doc.StateEquals(start.get()));
    // The area is measured in whole character cells, so one pixel at (9,1) reports the full cell
    // from x = 8 to 16.
    EXPECT_EQ(doc.ChangedRectComparedTo(start.get()), (TRect{8, 0, 16, 8}));
    doc.SetPixel(0, 9, 1); // item 3
    // Two changed cells are joined into one bounding rectangle, which also takes in the unchanged
    // items 0 and 4.
    EXPECT_EQ(doc.ChangedRectComparedTo(start.get()), (TRect{0, 0, 16, 16}));
    // With nothing to compare against, the whole canvas counts as changed.
    EXPECT_EQ(doc.ChangedRectComparedTo(nullptr), (TRect{0, 0, 24, 16}));
    EXPECT_EQ(doc.ChangedCount(), 2);
    EXPECT_EQ(doc.ChangedSelectionItems(), (TCharacterSelection{{0, 1}, {0, 3}}));

    const auto edited = doc.CaptureState();
    doc.Reconfigure(FirstCharacters(5), 5);
    // The tiles are the same as in the captured state, but they have moved, so a rectangle of
    // changed cells would be misleading.
    EXPECT_EQ(doc.ChangedRectComparedTo(edited.get()), (TRect{0, 0, 40, 8})); // other columns: whole canvas

    // Also brings back the three columns of the captured layout, replacing the five set above.
    doc.RestoreState(start.get());
    EXPECT_TRUE(doc.StateEquals(start.get()));
    EXPECT_EQ(doc.Columns(), 3);
    EXPECT_FALSE(doc.HasChanges());
    doc.RestoreState(edited.get());
    EXPECT_EQ(doc.PixelAt(9, 1), 1);
    // Goes back to the tiles as read from the source, whatever states were restored before.
    doc.Reset();
    EXPECT_EQ(doc.PixelAt(9, 1), 0);
    EXPECT_EQ(doc.ChangedCount(), 0);
}

// Every case damages one part of a valid state. Both tile lists must have as many entries as the
// selection, so one entry too few and one too many are both refused.
TEST(CharacterEditDocument, RestoreStateChecks)
{
    auto src = Source(1);
    TCharacterEditDocument doc(src.get(), agmHiresChar, FirstCharacters(2), 2);
    // The valid state holds an edit that Reset removes from the document. If a refused restore had
    // already copied tiles, the comparison at the end of the loop would see it.
    doc.SetPixel(0, 0, 1);
    const auto good = doc.CaptureState();
    struct Case { std::function<void(TCharacterEditState&)> Spoil; std::string Message; };
    const Case cases[] = {
        {[](auto& s) { s.FSelection.clear(); }, "Nalezy wybrac co najmniej jeden znak."},
        {[](auto& s) { s.FSelection[1] = {3, 0}; }, "Indeks zestawu znakow poza zakresem: 3."},
        {[](auto& s) { s.FColumns = 0; }, "Liczba kolumn stanu edycji musi byc wieksza od zera."},
        {[](auto& s) { s.FWorkingTiles.pop_back(); }, "Stan edycji znakow jest niespojny."},
        {[](auto& s) { s.FOriginalTiles.push_back({}); }, "Stan edycji znakow jest niespojny."},
        {[](auto& s) { s.FGraphicsMode = agmGtiaNineColor; }, "Stan edycji nie zawiera trybu znakowego."},
    };
    for (const Case& c : cases) {
        // A copy per case, so that the damage done by one case does not reach the next.
        TCharacterEditState state = *good;
        c.Spoil(state);
        doc.Reset();
        const auto before = doc.CaptureState();
        EXPECT_TRUE(ThrowsMessage<EArgumentException>([&] { doc.RestoreState(&state); }, c.Message)) << c.Message;
        EXPECT_TRUE(doc.StateEquals(before.get())) << c.Message;
    }
    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>([&] { doc.RestoreState(nullptr); }, "Brak stanu edycji znakow."));
}

// Working tiles follow their character, not their position: character 3 moves from item 3 to item
// 0 with its edit. The result counts edits lost because their character left the selection, so a
// caller can warn about them.
TEST(CharacterEditDocument, ReconfigureKeepsEditsOfKeptCharacters)
{
    auto src = Source(1);
    src->GetCharacterSet(0).SetTile(9, Glyph(0x5A));
    TCharacterEditDocument doc(src.get(), agmHiresChar, FirstCharacters(4), 4);
    doc.SetTile(0, Glyph(1));
    doc.SetTile(2, Glyph(2));
    doc.SetTile(3, Glyph(3));
    const TCharacterSelection next{{0, 3}, {0, 9}, {0, 0}, {0, 1}};
    EXPECT_EQ(doc.Reconfigure(next, 2), 1); // item 2 dropped while changed
    EXPECT_EQ(doc.Columns(), 2);
    EXPECT_EQ(doc.Rows(), 2);
    EXPECT_EQ(doc.GetTile(0), Glyph(3));
    // Character 9 is new to the session and is read from the source.
    EXPECT_EQ(doc.GetTile(1), Glyph(0x5A));
    EXPECT_EQ(doc.GetTile(2), Glyph(1));
    // The moved characters 3 and 0 still count as changed, so their original tiles moved with
    // them.
    EXPECT_EQ(doc.ChangedCount(), 2);
    EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>([&] { doc.Reconfigure(next, 0); },
                                                             "Liczba kolumn musi byc wieksza od zera."));
    EXPECT_EQ(doc.Columns(), 2);
}

// An item conflicts when it was edited here, the source has changed since it was read, and the two
// results differ. Commit looks for conflicts before writing, so one conflict keeps the other edits
// back too.
TEST(CharacterEditDocument, CommitWritesOnlyChangesAndRefusesConflicts)
{
    auto src = Source(2);
    TCharacterSet& set = src->GetCharacterSet(1);
    set.SetTile(0, Glyph(0x11));
    set.SetTile(1, Glyph(0x22));
    // Character 40 lies far beyond the two used characters and still can be selected; it starts
    // blank.
    const TCharacterSelection sel{{1, 0}, {1, 1}, {1, 40}};
    TCharacterEditDocument doc(src.get(), agmHiresChar, sel, 3);

    doc.SetTile(0, Glyph(0xAA));
    doc.SetTile(2, Glyph(0xBB));
    set.SetTile(1, Glyph(0x33)); // changed elsewhere only: no conflict, not written back
    set.SetTile(0, Glyph(0xCC)); // changed both here and there, differently
    EXPECT_EQ(doc.ConflictingSelectionItems(), (TCharacterSelection{{1, 0}}));
    EXPECT_TRUE(doc.HasSourceConflicts());
    EXPECT_TRUE(ThrowsMessage<ECharacterEditConflict>([&] { doc.Commit(); },
                                                      "Edytowany znak zostal zmieniony poza biezaca sesja."));
    // Item 2 had no conflict of its own, but it must wait with the rest.
    EXPECT_EQ(set.TileAt(40), Glyph(0)); // nothing written
    EXPECT_EQ(set.Count(), 2);

    set.SetTile(0, Glyph(0xAA)); // the same change made elsewhere
    EXPECT_FALSE(doc.HasSourceConflicts());
    // Both edited items are counted, including item 0, whose source already held the same bytes.
    EXPECT_EQ(doc.Commit(), 2);
    EXPECT_EQ(set.TileAt(40), Glyph(0xBB));
    // Writing character 40 raises the used count to 41, while a refused commit left it at 2.
    EXPECT_EQ(set.Count(), 41);
    EXPECT_EQ(set.TileAt(1), Glyph(0x33));
    EXPECT_FALSE(doc.HasChanges());
    // A successful commit makes the written tiles the new starting point, so repeating it finds
    // nothing to write.
    EXPECT_EQ(doc.Commit(), 0);

    // The set is checked even when there are no edits, so a session whose set has gone is noticed.
    src->DeleteCharacterSet(1);
    EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>([&] { doc.Commit(); },
                                                             "Indeks zestawu znakow poza zakresem: 1."));
}

// Slots 0 to 99 of set 1 count as used, which leaves 28 free. Without FreeOnly the block is
// consecutive from First and may cover used slots, reported through Existing: 98 and 99 give 2.
// With FreeOnly the search starts at First and skips used slots, so 0 leads to 100. A block may
// end exactly at slot 127, as 124 + 4 = 128 shows, but 120 + 10 goes past it.
TEST(CharacterEditDocument, AllocateCharacterSlots)
{
    auto doc = Source(2);
    doc->GetCharacterSet(1).SetUsedCount(100);
    struct Case { int Set, First, Count; bool FreeOnly; std::vector<int> Slots; int Existing; std::string Error; };
    const Case cases[] = {
        {1, 98, 4, false, {98, 99, 100, 101}, 2, ""},
        {1, 0, 10, true, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109}, 0, ""},
        {1, 120, 3, true, {120, 121, 122}, 0, ""},
        {0, 124, 4, false, {124, 125, 126, 127}, 0, ""},
        {1, 120, 10, false, {}, 0, "Blok 10 znakow od slotu #120 przekracza limit 128 znakow."},
        {1, 0, 30, true, {}, 0, "Brak wolnych slotow: potrzeba 30, dostepne 28."},
        {2, 0, 1, false, {}, 0, "Indeks zestawu znakow jest poza zakresem."},
        {0, 128, 1, false, {}, 0, "Pierwszy slot znaku jest poza zakresem."},
        {0, 0, 0, false, {}, 0, "Liczba znakow bloku jest poza zakresem."},
        {0, 0, 129, true, {}, 0, "Liczba znakow bloku jest poza zakresem."},
    };
    for (const Case& c : cases) {
        // Both outputs start with stale values, so the checks below prove that the call resets
        // them even when it then throws.
        TCharacterSelection items{{9, 9}};
        int existing = -1;
        const auto run = [&] { AllocateCharacterSlots(doc.get(), c.Set, c.First, c.Count, c.FreeOnly, items, existing); };
        if (!c.Error.empty()) {
            EXPECT_TRUE(ThrowsMessage<EArgumentException>(run, c.Error)) << c.Error;
            EXPECT_TRUE(items.empty());
            EXPECT_EQ(existing, 0);
            continue;
        }
        run();
        TCharacterSelection expected;
        for (int slot : c.Slots) expected.push_back({c.Set, slot});
        EXPECT_EQ(items, expected) << c.First;
        EXPECT_EQ(existing, c.Existing) << c.First;
    }
    TCharacterSelection items;
    int existing = 0;
    // A null document has its own exception class, checked apart from the table.
    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>(
        [&] { AllocateCharacterSlots(nullptr, 0, 0, 1, false, items, existing); }, "Brak dokumentu znakowego."));
}

} // namespace
} // namespace orvik::character_edit_document_tests
