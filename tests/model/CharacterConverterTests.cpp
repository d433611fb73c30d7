/*
 * Checks the conversion between pixel images and character documents, and the recolouring of a
 * picture together with its characters. One converter shares equal glyphs and the other gives
 * every cell its own character; both place whole lines into sets of at most 128 characters and
 * open another set when a line does not fit. Pixel value 4, the fifth colour, is stored as 3 in
 * the glyph plus bit 0x80 in the screen code. Refused calls must leave their target as it was, so
 * many tests fill it with known contents first and compare afterwards.
 */
#include "model/CharacterConverter.h"

#include "model/CharacterGraphics.h"
#include "model/PixelImage.h"
#include "model/ThrowsMessage.h"

#include <array>
#include <functional>

namespace orvik {
namespace {

using enum TAtariGraphicsMode;

// The default limit of 4 makes room for the fifth colour; tests that need other values pass their
// own limit.
TPixelImage Image(int w, int h, int maxValue = 4)
{
    TPixelImage image(w, h);
    image.SetMaxPixelValue(maxValue);
    return image;
}

// A five-colour cell whose first two rows spell k in 2-bit digits, so every k gives its own glyph.
void PaintDistinct(TPixelImage& image, int cx, int cy, int k)
{
    // The highest digit goes to the left pixel: k = 27 is 0, 1, 2, 3 in base 4 and gives those
    // four pixels. Values stay within 0..3, so the fifth colour never comes into play.
    for (int x = 0; x < 4; ++x) image.SetPixel(cx * 4 + x, cy * 8, static_cast<std::uint8_t>((k >> (2 * (3 - x))) & 3));
    // The row above holds bits 0 to 7. Bits 8 and 9 go here, so k stays distinct up to 1023; k = 0
    // is a blank cell.
    image.SetPixel(cx * 4, cy * 8 + 1, static_cast<std::uint8_t>((k >> 8) & 3));
}

// Fills one cell with the given values in reading order (4 x 8 or 8 x 8 pixels).
void PaintCell(TPixelImage& image, TAtariGraphicsMode mode, int cx, int cy, const std::vector<int>& values)
{
    // With a width of 4, value 5 lands in column 1 of row 1. A list shorter than the cell leaves
    // the remaining pixels as they are.
    const int cw = CharacterCellWidth(mode);
    for (std::size_t i = 0; i < values.size(); ++i)
        image.SetPixel(cx * cw + static_cast<int>(i) % cw, cy * 8 + static_cast<int>(i) / cw,
                       static_cast<std::uint8_t>(values[i]));
}

std::vector<std::uint16_t> LineSets(const TCharacterDocument& doc)
{
    std::vector<std::uint16_t> sets;
    for (int l = 0; l < doc.Screen().Height(); ++l) sets.push_back(doc.Screen().GetLineCharacterSet(l));
    return sets;
}

// The smallest result: 160 x 16 pixels make 40 x 2 cells, and all 80 share character 0 of one set.
TEST(CharacterConversion, BlankPictureSharesOneCharacter)
{
    const TPixelImage image = Image(160, 16);
    TCharacterDocument doc;
    TCharacterConversionStats stats;
    auto regs = DefaultColorRegisters();
    regs[TAtariColorRegister::acrCOLPF3] = 0x46;
    ConvertImageToCharacters(&image, agmFiveColorChar, regs, stats, &doc);
    ASSERT_EQ(doc.CharacterSetCount(), 1);
    EXPECT_EQ(doc.GetCharacterSet(0).Count(), 1);
    EXPECT_EQ(doc.Screen().Width(), 40);
    EXPECT_EQ(doc.Screen().Height(), 2);
    EXPECT_EQ(LineSets(doc), (std::vector<std::uint16_t>{0, 0}));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 40; ++x) EXPECT_EQ(doc.Screen().GetCell(x, y), 0);
    EXPECT_EQ(doc.ColorRegisters(), regs);
    EXPECT_EQ(doc.GraphicsMode(), agmFiveColorChar);
    // In order: 40 x 2 cells, one set, one character in all, one in the largest set, and one line
    // that opened a set. The first line counts as opening set 0.
    const std::array<int, 6> expected{40, 2, 1, 1, 1, 1};
    EXPECT_EQ((std::array<int, 6>{stats.ScreenWidth, stats.ScreenHeight, stats.CharacterSetCount,
                                  stats.UsedCharacterCount, stats.LargestSetCount, stats.NewSetLineCount}),
              expected);
}

TEST(CharacterConversion, LinesFillASetUntilOneDoesNotFit)
{
    TPixelImage image = Image(400, 24); // 100 cells across
    for (int cx = 0; cx < 100; ++cx) {
        PaintDistinct(image, cx, 0, cx + 1);             // 100 characters
        PaintDistinct(image, cx, 1, 101 + cx % 40);      // 40 more
        PaintDistinct(image, cx, 2, 101 + (cx * 7) % 40); // only characters of the second line
    }
    TCharacterDocument doc;
    TCharacterConversionStats stats;
    ConvertImageToCharacters(&image, agmFiveColorChar, DefaultColorRegisters(), stats, &doc);
    EXPECT_EQ(LineSets(doc), (std::vector<std::uint16_t>{0, 1, 1}));
    EXPECT_EQ(doc.GetCharacterSet(0).Count(), 100);
    EXPECT_EQ(doc.GetCharacterSet(1).Count(), 40);
    EXPECT_EQ(stats.NewSetLineCount, 2);
    EXPECT_EQ(stats.UsedCharacterCount, 140);
    EXPECT_EQ(stats.LargestSetCount, 100);
    // Equal cells share their character.
    EXPECT_EQ(doc.Screen().GetCell(0, 1), doc.Screen().GetCell(40, 1));
    EXPECT_EQ(doc.Screen().GetCell(0, 2), doc.Screen().GetCell(0, 1));

    // One character per cell: three 40-cell lines fill 120 characters, the fourth needs a new set.
    TPixelImage narrow = Image(160, 40);
    ConvertImageIntoCharacterSet(&narrow, agmFiveColorChar, DefaultColorRegisters(), stats, &doc);
    EXPECT_EQ(LineSets(doc), (std::vector<std::uint16_t>{0, 0, 0, 1, 1}));
    EXPECT_EQ(doc.GetCharacterSet(0).Count(), 120);
    EXPECT_EQ(doc.GetCharacterSet(1).Count(), 80);
    EXPECT_EQ(doc.Screen().GetCell(39, 2), 119);
    EXPECT_EQ(stats.NewSetLineCount, 2);
}

// Three sets exist before the conversion: 0 is marked as preserved, 1 belongs to a shared group
// and 2 is plain. The new characters must go past set 0 and reuse set 1.
TEST(CharacterConversion, PreservedSetsStayWholeAndAreSkipped)
{
    TCharacterDocument doc;
    auto& kept = doc.AddCharacterSet();
    TCharacterTile glyph;
    glyph.Data.fill(0x3C);
    kept.AddTile(glyph);
    kept.SetPreserveOnOptimization(true);
    kept.SetSourceFileName("keep.fnt");
    kept.SetSharedGroupId(3);
    // A separate copy is needed because kept refers to the set inside the document and would show
    // whatever the conversion made of it.
    TCharacterSet keptBefore;
    keptBefore.Assign(&kept);
    auto& shared = doc.AddCharacterSet();
    shared.AddTile(glyph);
    shared.SetSharedGroupId(7);
    shared.SetSourceFileName("gone.fnt");
    doc.AddCharacterSet().AddTile(glyph);

    const TPixelImage image = Image(16, 16, 1);
    TCharacterConversionStats stats;
    ConvertImageToCharacters(&image, agmHiresChar, DefaultColorRegisters(), stats, &doc);
    ASSERT_EQ(doc.CharacterSetCount(), 3);
    EXPECT_TRUE(doc.GetCharacterSet(0).SameContent(&keptBefore));
    // The group id is checked on its own because SameContent does not compare it.
    EXPECT_EQ(doc.GetCharacterSet(0).SharedGroupId(), 3u);
    // Both lines use set 1. It keeps its group id but loses its file name, since its glyphs no
    // longer come from that file. Set 2 is emptied, not removed, so the set count stays 3.
    EXPECT_EQ(LineSets(doc), (std::vector<std::uint16_t>{1, 1}));
    EXPECT_EQ(doc.GetCharacterSet(1).Count(), 1);
    EXPECT_EQ(doc.GetCharacterSet(1).SharedGroupId(), 7u);
    EXPECT_EQ(doc.GetCharacterSet(1).SourceFileName(), "");
    EXPECT_EQ(doc.GetCharacterSet(2).Count(), 0);
    // The sets now hold 1, 1 and 0 characters, so the preserved one is part of the total.
    EXPECT_EQ(stats.UsedCharacterCount, 2);

    TCharacterDocument onlyKept;
    // With nothing but a preserved set there is none to write into, so one is added behind it. The
    // 16 x 16 hires image has 2 x 2 cells and this converter gives each its own character, hence
    // 4.
    onlyKept.AddCharacterSet().Assign(&keptBefore);
    ConvertImageIntoCharacterSet(&image, agmHiresChar, DefaultColorRegisters(), stats, &onlyKept);
    ASSERT_EQ(onlyKept.CharacterSetCount(), 2); // appended
    EXPECT_EQ(LineSets(onlyKept), (std::vector<std::uint16_t>{1, 1}));
    EXPECT_EQ(onlyKept.GetCharacterSet(1).Count(), 4);
}

// A cell has one inverse bit, so a mix of 3s and 4s has to be decided for the whole cell.
TEST(CharacterConversion, FifthColourDecidesTheInverseBit)
{
    struct Case { TAtariGraphicsMode Mode; int Fours, Threes; bool SameSize, OldBit, Expected; };
    // With 4s present they must outnumber the 3s: 5 against 3 gives inverse, 3 against 3 gives
    // normal even though the old bit was set. Without any 4 the old bit is kept, provided the
    // screen had the same size before. Hires cells hold no fifth colour and follow the second
    // rule.
    const Case cases[] = {
        {agmFiveColorChar, 5, 3, true, false, true},  {agmFiveColorChar, 3, 3, true, true, false},
        {agmFiveColorChar, 1, 0, false, false, true}, {agmFiveColorChar, 0, 2, true, true, true},
        {agmFiveColorChar, 0, 2, false, true, false}, {agmHiresChar, 0, 0, true, true, true},
        {agmHiresChar, 0, 0, false, true, false},
    };
    for (const auto& c : cases) {
        const int cw = CharacterCellWidth(c.Mode);
        TPixelImage image = Image(cw * 2, 8);
        std::vector<int> values;
        values.insert(values.end(), static_cast<std::size_t>(c.Fours), 4);
        values.insert(values.end(), static_cast<std::size_t>(c.Threes), 3);
        PaintCell(image, c.Mode, 1, 0, values);
        TCharacterDocument doc;
        // The image is 2 x 1 cells. A screen of 3 x 1 has another size, so its old bit at 1,0 must
        // not be carried over.
        doc.Screen().Resize(c.SameSize ? 2 : 3, 1);
        doc.Screen().SetCell(1, 0, c.OldBit ? 0x80 : 0);
        TCharacterConversionStats stats;
        ConvertImageToCharacters(&image, c.Mode, DefaultColorRegisters(), stats, &doc);
        SCOPED_TRACE(testing::Message() << c.Fours << " fours, " << c.Threes << " threes");
        EXPECT_EQ((doc.Screen().GetCell(1, 0) & 0x80) != 0, c.Expected);
        if (c.Mode == agmFiveColorChar) {
            // The glyph holds every 4 as 3.
            const auto glyph = doc.GetCharacterSet(0).TileAt(doc.Screen().GetCell(1, 0) & 0x7F);
            const int threes = c.Fours + c.Threes;
            // The values start at the top left and both 3 and 4 are stored as the bit pair 11. One
            // such pixel gives 0xFF00 >> 2, low byte 0xC0; two give 0xF0; from four on the first
            // row is full.
            EXPECT_EQ(glyph.Data[0], threes >= 4 ? 0xFF : (0xFF00 >> (threes * 2)) & 0xFF);
        }
    }
}

TEST(CharacterConversion, RefusedInputLeavesTheDocumentAlone)
{
    TPixelImage tooMany = Image(516, 16); // 129 cells; line 1 holds 129 distinct glyphs
    for (int cx = 0; cx < 129; ++cx) PaintDistinct(tooMany, cx, 1, cx);
    TPixelImage fiveValue = Image(8, 8, 15);
    // Pixel 6,3 is in cell 1,0 because 6 / 4 = 1. In the hires image below, pixel 9,0 is in cell
    // 1,0 because 9 / 8 = 1.
    fiveValue.SetPixel(6, 3, 5);
    TPixelImage hiresTwo = Image(16, 8);
    hiresTwo.SetPixel(9, 0, 2);
    // 162 leaves 2 when divided by 4. 164 is fine for four-pixel cells but leaves 4 when divided
    // by 8, so it is refused in hires. The height 12 leaves 4 when divided by 8.
    const TPixelImage w162 = Image(162, 8), w164 = Image(164, 8), h12 = Image(160, 12), ok = Image(8, 8);

    using Convert = void (*)(const TPixelImage*, TAtariGraphicsMode, const TAtariColorRegisters&,
                             TCharacterConversionStats&, TCharacterDocument*);
    struct Case { Convert Fn; const TPixelImage* Image; TAtariGraphicsMode Mode; bool NoDocument; const char* Message; };
    const Convert reuse = ConvertImageToCharacters;
    const Convert perCell = ConvertImageIntoCharacterSet;
    const Case cases[] = {
        {reuse, &ok, agmFiveColorChar, true, "Brak dokumentu znakowego."},
        {perCell, &ok, agmFourColorWide, false, "Aktywny tryb Atari nie jest trybem znakowym."},
        {reuse, nullptr, agmHiresChar, false, "Brak obrazu do konwersji znakowej."},
        {reuse, &w162, agmFiveColorChar, false, "Szerokosc obrazu w trybie znakowym musi byc podzielna przez 4."},
        {perCell, &w164, agmHiresChar, false, "Szerokosc obrazu w trybie znakowym musi byc podzielna przez 8."},
        {reuse, &h12, agmFiveColorChar, false, "Wysokosc obrazu w trybie znakowym musi byc podzielna przez 8."},
        {reuse, &tooMany, agmFiveColorChar, false, "Linia znakowa 1 wymaga wiecej niz 128 unikalnych znakow."},
        {perCell, &tooMany, agmFiveColorChar, false, "Linia znakowa wymaga 129 znakow, a zestaw miesci 128."},
        {reuse, &fiveValue, agmFiveColorChar, false, "Tryb znakowy obsluguje piksele 0..3. Znaleziono 5 w komorce 1,0."},
        {perCell, &hiresTwo, agmHiresChar, false, "Tryb znakowy obsluguje piksele 0..1. Znaleziono 2 w komorce 1,0."},
    };
    for (const auto& c : cases) {
        TCharacterDocument doc;
        doc.SetGraphicsMode(agmHiresChar);
        // Writing tile 4 raises the used count to 5. This, the 3 x 2 screen and the code 0x84 are
        // contents no conversion in the table would produce, so a partial write would show.
        doc.AddCharacterSet().SetTile(4, TCharacterTile{{1, 2, 3, 4, 5, 6, 7, 8}});
        doc.Screen().Resize(3, 2);
        doc.Screen().SetCell(2, 1, 0x84);
        TCharacterConversionStats stats;
        stats.NewSetLineCount = 9;
        EXPECT_TRUE(ThrowsMessage<Exception>(
            [&] { c.Fn(c.Image, c.Mode, DefaultColorRegisters(), stats, c.NoDocument ? nullptr : &doc); }, c.Message));
        // The statistics are reset even when the call is refused, unlike the document, so a caller
        // never reads the numbers of an earlier run.
        EXPECT_EQ(stats.NewSetLineCount, 0) << c.Message;
        EXPECT_EQ(doc.CharacterSetCount(), 1) << c.Message;
        EXPECT_EQ(doc.GetCharacterSet(0).Count(), 5) << c.Message;
        EXPECT_EQ(doc.Screen().Width(), 3) << c.Message;
        EXPECT_EQ(doc.Screen().GetCell(2, 1), 0x84) << c.Message;
        EXPECT_EQ(doc.GraphicsMode(), agmHiresChar) << c.Message;
    }
}

TEST(CharacterConversion, DocumentBackToImage)
{
    TPixelImage image = Image(16, 16);
    // Spreads the values 0 to 3 over all cells; the fifth colour is added afterwards in cell 0,1.
    for (int i = 0; i < 16 * 16; ++i) image.SetPixelByIndex(i, static_cast<std::uint8_t>((i * 7 / 3) % 4));
    image.SetPixel(3, 9, 4);
    TCharacterDocument doc;
    TCharacterConversionStats stats;
    ConvertImageToCharacters(&image, agmFiveColorChar, DefaultColorRegisters(), stats, &doc);

    // Size 1 x 1 and limit 15 differ from the expected 16 x 16 and 3, so both have to be set by
    // the call.
    TPixelImage back = Image(1, 1, 15);
    CharacterDocumentToImage(&doc, &back);
    EXPECT_EQ(back.Width(), 16);
    EXPECT_EQ(back.Height(), 16);
    EXPECT_EQ(back.MaxPixelValue(), 3);
    image.SetPixel(3, 9, 3); // the fifth colour lives in the inverse bit, not in the pixel
    EXPECT_EQ(back.SnapshotPixels(), image.SnapshotPixels());

    doc.Screen().SetLineCharacterSet(1, 4);
    TPixelImage untouched = Image(2, 2);
    untouched.SetPixel(1, 1, 2);
    EXPECT_TRUE(ThrowsMessage<Exception>([&] { CharacterDocumentToImage(&doc, &untouched); },
                                         "Indeks zestawu znakow poza zakresem: 4."));
    EXPECT_EQ(untouched.Width(), 2);
    EXPECT_EQ(untouched.GetPixel(1, 1), 2);
    EXPECT_TRUE(ThrowsMessage<Exception>([&] { CharacterDocumentToImage(nullptr, &untouched); },
                                         "Brak dokumentu znakowego."));
    EXPECT_TRUE(ThrowsMessage<Exception>([&] { CharacterDocumentToImage(&doc, nullptr); }, "Brak obrazu wynikowego."));
}

// Two character lines of 2 x 1 five-colour cells: both cells of line 0 use character 0 (values 1),
// line 1 holds a cell of 3s marked inverse (the fifth colour) and a blank cell.
struct RemapFixture {
    // The member hides the helper function of the same name, so the call has to name the
    // namespace.
    TPixelImage Image = orvik::Image(8, 16);
    TCharacterDocument Doc;

    RemapFixture()
    {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) Image.SetPixel(x, y, 1);
        PaintCell(Image, agmFiveColorChar, 0, 1, std::vector<int>(32, 4));
        TCharacterConversionStats stats;
        ConvertImageToCharacters(&Image, agmFiveColorChar, DefaultColorRegisters(), stats, &Doc);
        // Reading the picture back replaces the 4s by 3s, so that image and document agree: the
        // fifth colour now exists as the inverse bit alone, which is the state
        // RemapCharacterColors works on.
        CharacterDocumentToImage(&Doc, &Image);
    }
};

TEST(CharacterRemap, AllOrNothing)
{
    // Entry i is the new value for old value i, so 1 and 2 change places. A maximum index of 4
    // needs five entries.
    const std::uint8_t swap12[] = {0, 2, 1, 3, 4};
    {
        RemapFixture f;
        const auto pixels = f.Image.SnapshotPixels();
        const auto revision = f.Doc.GetCharacterSet(0).Revision();
        // Only the left cell of the shared character: it would have to split.
        EXPECT_FALSE(RemapCharacterColors(&f.Image, agmFiveColorChar, &f.Doc, 4, swap12, TRect{0, 0, 4, 8}));
        EXPECT_EQ(f.Image.SnapshotPixels(), pixels);
        EXPECT_EQ(f.Doc.GetCharacterSet(0).Revision(), revision);

        EXPECT_TRUE(RemapCharacterColors(&f.Image, agmFiveColorChar, &f.Doc, 4, swap12, TRect{0, 0, 8, 8}));
        EXPECT_EQ(f.Image.GetPixel(7, 7), 2);
        EXPECT_EQ(f.Image.GetPixel(0, 8), 3);
        EXPECT_EQ(f.Doc.GetCharacterSet(0).TileAt(f.Doc.Screen().GetCell(1, 0) & 0x7F).Data[0], 0xAA);
    }
    {
        // The fifth colour maps like any other value; the inverse bit follows.
        RemapFixture f;
        ASSERT_NE(f.Doc.Screen().GetCell(0, 1) & 0x80, 0);
        // The cell's pixels are 3, but with the inverse bit they count as 4 and become 1. Entry 3
        // maps to itself, so a lookup by the raw pixel would change nothing.
        const std::uint8_t fifthToOne[] = {0, 1, 2, 3, 1};
        EXPECT_TRUE(RemapCharacterColors(&f.Image, agmFiveColorChar, &f.Doc, 4, fifthToOne, TRect{0, 8, 4, 16}));
        EXPECT_EQ(f.Doc.Screen().GetCell(0, 1) & 0x80, 0);
        EXPECT_EQ(f.Image.GetPixel(0, 8), 1);
        const std::uint8_t oneToFifth[] = {0, 4, 2, 3};
        EXPECT_TRUE(RemapCharacterColors(&f.Image, agmFiveColorChar, &f.Doc, 3, oneToFifth, TRect{0, 8, 4, 16}));
        EXPECT_NE(f.Doc.Screen().GetCell(0, 1) & 0x80, 0);
        EXPECT_EQ(f.Image.GetPixel(3, 15), 3);
        EXPECT_EQ(f.Image.GetPixel(0, 0), 1); // the other character is not touched
    }
}

// Bad input gives false here, not an exception, and neither the image nor the glyphs may change.
TEST(CharacterRemap, RefusesWhatItCannotMapSafely)
{
    const std::vector<std::uint8_t> identity{0, 1, 2, 3, 4};
    // Two entries are too few for a maximum index of 4. With a maximum index of 1 the length is
    // right, but 7 is above the highest value 4.
    const std::vector<std::uint8_t> toSeven{7, 7};
    struct Case {
        const char* What;
        std::function<void(RemapFixture&)> Spoil;
        TAtariGraphicsMode Mode;
        int MaxIndex;
        const std::vector<std::uint8_t>* Map;
        bool NoImage = false;
    };
    const auto none = [](RemapFixture&) {};
    const Case cases[] = {
        {"no image", none, agmFiveColorChar, 4, &identity, true},
        {"bitmap mode", none, agmFourColorWide, 4, &identity},
        {"no max index", none, agmFiveColorChar, -1, &identity},
        {"short map", none, agmFiveColorChar, 4, &toSeven},
        {"value too high", none, agmFiveColorChar, 1, &toSeven},
        {"screen size", [](RemapFixture& f) { f.Doc.Screen().Resize(2, 3); }, agmFiveColorChar, 4, &identity},
        {"unused character", [](RemapFixture& f) { f.Doc.Screen().SetCell(1, 1, 0x05); }, agmFiveColorChar, 4,
         &identity},
        {"missing set", [](RemapFixture& f) { f.Doc.Screen().SetLineCharacterSet(1, 2); }, agmFiveColorChar, 4,
         &identity},
        {"no sets", [](RemapFixture& f) {
             const TCharacterDocument empty;
             f.Doc.ReplaceCharacterSets(&empty);
         }, agmFiveColorChar, 4,
         &identity},
    };
    for (const auto& c : cases) {
        RemapFixture f;
        c.Spoil(f);
        // The snapshots are taken after Spoil, because the comparison is about what the refused
        // call does, not about the damage done on purpose.
        const auto pixels = f.Image.SnapshotPixels();
        const auto sets = f.Doc.CharacterSetCount();
        // GetCharacterSet(0) raises when the document has no sets, so the bytes are read and
        // compared only if there is one.
        const auto bytes = sets > 0 ? f.Doc.GetCharacterSet(0).ToBytes() : std::vector<std::uint8_t>{};
        EXPECT_FALSE(RemapCharacterColors(c.NoImage ? nullptr : &f.Image, c.Mode, &f.Doc, c.MaxIndex, *c.Map,
                                          TRect{0, 0, 8, 16}))
            << c.What;
        EXPECT_EQ(f.Image.SnapshotPixels(), pixels) << c.What;
        if (sets > 0) {
            EXPECT_EQ(f.Doc.GetCharacterSet(0).ToBytes(), bytes) << c.What;
        }
    }
}

} // namespace
} // namespace orvik
