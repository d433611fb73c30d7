/*
 * Checks the glyph, set, screen and document types that the character modes are built from. A set
 * holds 1,024 bytes for 128 glyphs, a used count, a revision and some descriptive fields; a
 * document joins a list of sets with a screen whose lines each name one set. The tests fix when a
 * revision moves, that copies share bytes until one is written, and that a bad argument raises and
 * leaves the object as it was. They also fix how line references behave when sets are deleted or
 * replaced.
 */
#include "model/CharacterGraphics.h"
#include "model/HeapCount.h"
#include "model/Revision.h"
#include "model/ThrowsMessage.h"
#include "support/CharacterCells.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orvik {
namespace {

using test::Glyph;
using enum TAtariGraphicsMode;

TEST(CharacterTile, HashIsFnv1aOverTheRows)
{
    EXPECT_EQ(Glyph(0x00).Hash(), 0x9BE17165u);
    EXPECT_EQ(Glyph(0xFF).Hash(), 0x6CAE0A5Du);
    // FNV-1a multiplies after mixing in each byte, so the same byte in row 0 and in row 7 gives
    // different hashes; a plain sum would not tell these glyphs apart.
    TCharacterTile a = Glyph(0);
    a.Data[0] = 1;
    TCharacterTile b = Glyph(0);
    b.Data[7] = 1;
    EXPECT_NE(a.Hash(), b.Hash()); // row order matters
    EXPECT_FALSE(a.Equals(b));
}

TEST(CharacterGraphics, PixelBitLayout)
{
    struct Case { TAtariGraphicsMode Mode; int X; std::uint8_t Value; std::uint8_t Bits; };
    // The left pixel is in the highest bits. Hires column 3 is 0x80 >> 3 = 0x10; five-colour
    // column 1 is shifted by 4. Values too large are masked: 3 & 1 = 1 in hires, and 5 & 3 = 1
    // gives 1 << 4 = 0x10.
    const Case cases[] = {
        {agmHiresChar, 0, 1, 0x80}, {agmHiresChar, 7, 1, 0x01}, {agmHiresChar, 3, 3, 0x10},
        {agmFiveColorChar, 0, 3, 0xC0}, {agmFiveColorChar, 3, 2, 0x02}, {agmFiveColorChar, 1, 5, 0x10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CharacterPixelBits(c.Mode, c.X, c.Value), c.Bits) << c.X;
        // The maxima 1 and 3 also work as bit masks, so reading back gives the masked value, not
        // the one passed in.
        EXPECT_EQ(CharacterPixelFromByte(c.Mode, c.Bits, c.X), c.Value & CharacterMaxPixelValue(c.Mode));
    }
    EXPECT_EQ(CharacterCellWidth(agmHiresChar), 8);
    EXPECT_EQ(CharacterCellWidth(agmFiveColorChar), 4);
    EXPECT_EQ(CharacterCellHeight(agmHiresChar), 8);
}

// A revision that stays the same tells a reader that glyph bytes and used count are unchanged, so
// writes without effect must not move it.
TEST(CharacterSet, RevisionMovesOnlyOnEffectiveChange)
{
    TCharacterSet set;
    EXPECT_EQ(set.Count(), 0);
    EXPECT_EQ(set.Revision(), 1u);

    set.SetByte(10, 0); // same value
    EXPECT_EQ(set.Revision(), 1u);
    set.SetByte(10, 7);
    EXPECT_EQ(set.Revision(), 2u);
    EXPECT_EQ(set.Count(), 0); // bytes alone do not make characters used

    // The used count becomes the index plus one. Bytes and count both change, but the revision
    // moves by one step, from 2 to 3.
    set.SetTile(5, Glyph(0x11));
    EXPECT_EQ(set.Count(), 6);
    EXPECT_EQ(set.Revision(), 3u);
    set.SetTile(5, Glyph(0x11)); // identical, below the count
    EXPECT_EQ(set.Revision(), 3u);
    set.SetTile(6, Glyph(0)); // identical bytes, but the count grows
    EXPECT_EQ(set.Count(), 7);
    EXPECT_EQ(set.Revision(), 4u);

    // Setting the count it already has is no change; lowering it from 7 to 2 is one.
    set.SetUsedCount(7);
    EXPECT_EQ(set.Revision(), 4u);
    set.SetUsedCount(2);
    EXPECT_EQ(set.Revision(), 5u);
    EXPECT_EQ(set.GetByte(5 * 8), 0x11); // data beyond the count is kept

    // The descriptive fields are not glyph data, so they leave the revision at 5.
    set.SetPreserveOnOptimization(true);
    set.SetSharedGroupId(9);
    set.SetSourceFileName("a.fnt");
    EXPECT_EQ(set.Revision(), 5u);

    set.Assign(&set); // always counts as a change
    EXPECT_EQ(set.Revision(), 6u);

    // The step after the largest value goes to 1 and skips 0, so 0 is never returned as the next
    // revision.
    EXPECT_EQ(NextRevision(0xFFFFFFFFu), 1u);
    EXPECT_EQ(NextRevision(0), 1u);
}

TEST(CharacterSet, AddingFindingAndFullSet)
{
    TCharacterSet set;
    EXPECT_EQ(set.AddTile(Glyph(1)), 0);
    EXPECT_EQ(set.AddTile(Glyph(1)), 1); // no search for an equal glyph
    // Starts at a value no search returns, to show that a failed search writes -1 as well as
    // returning false.
    int index = 99;
    EXPECT_TRUE(set.FindTile(Glyph(1), index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(set.FindTile(Glyph(0), index)); // unused slots do not count
    EXPECT_EQ(index, -1);

    // Slots 0 and 1 both hold glyph 1 already; the loop fills 2 to 127, so from here on glyph i
    // sits at index i.
    for (int i = 2; i < 128; ++i) set.SetTile(i, Glyph(static_cast<std::uint8_t>(i)));
    EXPECT_EQ(set.Count(), 128);
    // The set is full, but finding an equal glyph needs no free slot. The call raises only when it
    // would have to add.
    EXPECT_EQ(set.AddOrFindTile(Glyph(77)), 77);
    const auto revision = set.Revision();
    EXPECT_TRUE(ThrowsMessage<Exception>([&] { set.AddTile(Glyph(200)); },
                                         "Zestaw znakow nie moze zawierac wiecej niz 128 znakow."));
    EXPECT_TRUE(ThrowsMessage<Exception>([&] { set.AddOrFindTile(Glyph(200)); },
                                         "Zestaw znakow nie moze zawierac wiecej niz 128 znakow."));
    EXPECT_EQ(set.Revision(), revision);
}

TEST(CharacterSet, BadArgumentsRaiseAndChangeNothing)
{
    struct Case { const char* Message; std::function<void(TCharacterSet&)> Call; };
    const std::vector<std::uint8_t> shortData(1023, 1);
    // The limits are tested at the first value outside: bytes run from 0 to 1023, characters from
    // 0 to 127, and the used count from 0 to 128 inclusive. The short block is one byte under the
    // required size.
    const Case cases[] = {
        {"Bajt zestawu znakow poza zakresem: 1024.", [](TCharacterSet& s) { s.GetByte(1024); }},
        {"Bajt zestawu znakow poza zakresem: -1.", [](TCharacterSet& s) { s.SetByte(-1, 1); }},
        {"Indeks znaku poza zakresem: 128.", [](TCharacterSet& s) { s.TileAt(128); }},
        {"Indeks znaku poza zakresem: -1.", [](TCharacterSet& s) { s.SetTile(-1, Glyph(1)); }},
        {"Indeks znaku poza zakresem: 128.", [](TCharacterSet& s) { s.GlyphMetrics(agmHiresChar, 128); }},
        {"Niepoprawna liczba uzytych znakow: 129.", [](TCharacterSet& s) { s.SetUsedCount(129); }},
        {"Niepoprawna liczba uzytych znakow: -1.", [](TCharacterSet& s) { s.SetUsedCount(-1); }},
        {"Zestaw znakow musi miec 1024 bajty.", [&](TCharacterSet& s) { s.LoadBytes(shortData); }},
        {"Brak zrodlowego zestawu znakow.", [](TCharacterSet& s) { s.Assign(nullptr); }},
    };
    for (const auto& c : cases) {
        TCharacterSet set;
        set.SetTile(2, Glyph(0x5A));
        // Content and revision are compared separately, since a call could write, raise, and leave
        // just one of them changed.
        TCharacterSet before;
        before.Assign(&set);
        const auto revision = set.Revision();
        EXPECT_TRUE(ThrowsMessage<Exception>([&] { c.Call(set); }, c.Message));
        EXPECT_TRUE(set.SameContent(&before)) << c.Message;
        EXPECT_EQ(set.Revision(), revision) << c.Message;
    }
}

TEST(CharacterSet, BytesAssignAndSameContent)
{
    std::vector<std::uint8_t> data(1024);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    TCharacterSet set;
    set.LoadBytes(data);
    // A loaded block has no count of its own, so all 128 characters are taken as used. Character 1
    // starts at byte 8.
    EXPECT_EQ(set.Count(), 128);
    EXPECT_EQ(set.ToBytes(), data);
    EXPECT_EQ(set.TileAt(1).Data[0], data[8]);

    set.SetSharedGroupId(4);
    set.SetSourceFileName("Font.FNT");
    TCharacterSet copy;
    copy.Assign(&set);
    EXPECT_TRUE(copy.SameContent(&set));
    EXPECT_EQ(copy.SharedGroupId(), 4u);

    // Assign copies the group id, but the comparison ignores it; the file name does take part,
    // including its case.
    copy.SetSharedGroupId(5); // not part of the content
    EXPECT_TRUE(copy.SameContent(&set));
    copy.SetSourceFileName("font.fnt"); // names compare case-sensitively
    EXPECT_FALSE(copy.SameContent(&set));
    EXPECT_FALSE(set.SameContent(nullptr));
}

TEST(CharacterSet, GlyphMetricsPerModeKindFollowTheContent)
{
    TCharacterSet set;
    TCharacterTile t;
    // 0x24 is 00100100. As bit pairs it reads 00, 10, 01, 00, so the same row gives left 2 and
    // width 5 - 2 + 1 = 4 in hires, and left 1 and width 2 in five-colour mode.
    t.Data[3] = 0x24; // hires columns 2 and 5; in 2-bit pixels columns 1 and 2
    set.SetTile(0, t);

    auto hires = set.GlyphMetrics(agmHiresChar, 0);
    EXPECT_FALSE(hires.Empty);
    EXPECT_EQ(hires.Left, 2);
    EXPECT_EQ(hires.Width, 4);
    auto wide = set.GlyphMetrics(agmFiveColorChar, 0);
    EXPECT_EQ(wide.Left, 1);
    EXPECT_EQ(wide.Width, 2);

    auto empty = set.GlyphMetrics(agmHiresChar, 127);
    EXPECT_TRUE(empty.Empty);
    EXPECT_EQ(empty.Left, 0);
    EXPECT_EQ(empty.Width, 0);

    // The cache is rebuilt after any change of the set.
    set.SetByte(0, 0x01);
    hires = set.GlyphMetrics(agmHiresChar, 0);
    EXPECT_EQ(hires.Left, 2);
    EXPECT_EQ(hires.Width, 6);
    set.Clear();
    EXPECT_TRUE(set.GlyphMetrics(agmFiveColorChar, 0).Empty);
}

// 1,024 bytes that differ from set to set.
std::vector<std::uint8_t> SetBytes(int ASeed)
{
    std::vector<std::uint8_t> bytes(CharacterSetDataSize);
    // The factor 7 is odd, so seeds from 0 to 255 give different starting bytes and no two of the
    // 100 sets below are equal.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + ASeed * 7 + 1);
    return bytes;
}

// A document of 65,535 sets must fit a machine beside its 64 MiB of bytes: a set costs little
// more than its 1,024 bytes, its copies share them, and the glyph metrics cost nothing until read.
TEST(CharacterSet, CostsLittleBesideItsBytes)
{
    // What an object of a few fields with a block of its own may cost beside its bytes.
    constexpr std::int64_t Beside = 192;
    constexpr int Sets = 100;
    // The object may take half of the allowance of 192 bytes, which leaves the rest for the
    // separate block with the data.
    EXPECT_LE(sizeof(TCharacterSet), static_cast<std::size_t>(Beside / 2));

    TCharacterDocument document;
    std::int64_t loaded = 0;
    {
        // The count covers what is allocated after this point, so every measurement has its own
        // block and reads the figure before leaving it.
        const test::THeapCount heap;
        for (int i = 0; i < Sets; ++i) document.AddCharacterSet().LoadBytes(SetBytes(i));
        loaded = heap.Held();
    }
    EXPECT_LE(loaded, Sets * (CharacterSetDataSize + Beside)) << "loaded sets";
    {
        const test::THeapCount heap;
        for (int i = 0; i < Sets; ++i) document.AddCharacterSet();
        // 100 sets may hold 19,200 bytes here. With bytes of their own they would need at least
        // 102,400.
        EXPECT_LE(heap.Held(), Sets * Beside) << "empty sets hold no bytes of their own";
    }
    TCharacterDocument copy;
    {
        const test::THeapCount heap;
        copy.Assign(&document);
        // The document now has 200 sets, hence the factor 2. Copying the bytes of the 100 loaded
        // ones would already go far past the 38,400 allowed.
        EXPECT_LE(heap.Held(), 2 * Sets * Beside) << "a copy shares the bytes";
    }
    {
        const test::THeapCount heap;
        // Seed 0 starts with byte 1, so glyph 0 is not empty. This first read measures the glyphs
        // of one set; the limit of 4,096 bytes would not hold if all 200 were measured.
        EXPECT_FALSE(copy.GetCharacterSet(0).GlyphMetrics(agmHiresChar, 0).Empty);
        EXPECT_GT(heap.Held(), 0) << "the metrics are measured when read";
        EXPECT_LE(heap.Held(), 4 * CharacterSetDataSize) << "for the set read only";
    }
    EXPECT_EQ(copy.GetCharacterSet(Sets - 1).ToBytes(), SetBytes(Sets - 1));
}

// Two sets that share their bytes: a write reaches the set written alone, whichever it is and
// however the other came to share them.
TEST(CharacterSet, AWriteReachesTheWrittenSetAlone)
{
    using TWrite = std::function<void(TCharacterSet&)>;
    // A loaded set is full, so the AddTile entry lowers the used count first; otherwise AddTile
    // would raise. LoadBytes uses seed 9 so that its data differs from the shared seed 1.
    const std::pair<const char*, TWrite> writes[] = {
        {"SetByte", [](TCharacterSet& s) { s.SetByte(17, 0xEE); }},
        {"SetTile", [](TCharacterSet& s) { s.SetTile(2, Glyph(0xEE)); }},
        {"AddTile", [](TCharacterSet& s) { s.SetUsedCount(5); s.AddTile(Glyph(0xEE)); }},
        {"LoadBytes", [](TCharacterSet& s) { s.LoadBytes(SetBytes(9)); }},
        {"Clear", [](TCharacterSet& s) { s.Clear(); }},
    };
    using TShare = std::function<void(const TCharacterSet&, TCharacterSet&)>;
    const std::pair<const char*, TShare> shares[] = {
        {"Assign", [](const TCharacterSet& a, TCharacterSet& b) { b.Assign(&a); }},
        {"copy", [](const TCharacterSet& a, TCharacterSet& b) { b = TCharacterSet(a); }},
    };
    // Five writes, two ways of sharing and two directions give 20 runs. Both directions matter:
    // the source must separate from the copy just as the copy must from the source.
    for (const auto& [writeName, write] : writes)
        for (const auto& [shareName, share] : shares)
            for (const bool writeTheCopy : {false, true}) {
                SCOPED_TRACE(std::string(writeName) + " after " + shareName + (writeTheCopy ? ", copy" : ", source"));
                TCharacterSet source;
                source.LoadBytes(SetBytes(1));
                TCharacterSet copy;
                share(source, copy);
                TCharacterSet& written = writeTheCopy ? copy : source;
                const TCharacterSet& other = writeTheCopy ? source : copy;
                write(written);
                EXPECT_EQ(other.ToBytes(), SetBytes(1));
                // The count belongs to each set as well: the AddTile entry lowers it in the
                // written set, and the other must stay at 128.
                EXPECT_EQ(other.Count(), 128);
                EXPECT_NE(written.ToBytes(), SetBytes(1));
            }
    // The sets every empty one starts from are never written.
    TCharacterSet first;
    // An empty set starts on shared zero bytes, so this write has to give the set its own block
    // first; otherwise a set created later would start with the 1.
    first.SetByte(0, 1);
    EXPECT_EQ(TCharacterSet().GetByte(0), 0);
}

TEST(CharacterScreen, CellsLinesAndResize)
{
    TCharacterScreen screen(3, 2);
    screen.SetCell(2, 1, 0x85);
    screen.SetLineCharacterSet(1, 4);
    EXPECT_EQ(screen.GetCell(2, 1), 0x85);
    EXPECT_EQ(screen.GetLineCharacterSet(1), 4);

    // The target starts with another size, so Assign has to take over the dimensions together with
    // the cells and the line sets.
    TCharacterScreen copy(1, 1);
    copy.Assign(&screen);
    EXPECT_EQ(copy.Width(), 3);
    EXPECT_EQ(copy.GetCell(2, 1), 0x85);
    EXPECT_EQ(copy.GetLineCharacterSet(1), 4);

    screen.Resize(3, 2); // the same size still clears
    EXPECT_EQ(screen.GetCell(2, 1), 0);
    EXPECT_EQ(screen.GetLineCharacterSet(1), 0);
    // The resize cleared the source, and the copy still has its code, so the two do not share
    // cells.
    EXPECT_EQ(copy.GetCell(2, 1), 0x85);
}

TEST(CharacterScreen, BadArgumentsRaiseAndChangeNothing)
{
    struct Case { const char* Message; std::function<void(TCharacterScreen&)> Call; };
    const Case cases[] = {
        {"Komorka znakowa poza ekranem: 3,0.", [](TCharacterScreen& s) { s.GetCell(3, 0); }},
        {"Komorka znakowa poza ekranem: 0,-1.", [](TCharacterScreen& s) { s.SetCell(0, -1, 1); }},
        {"Linia znakowa poza ekranem: 2.", [](TCharacterScreen& s) { s.GetLineCharacterSet(2); }},
        {"Linia znakowa poza ekranem: -1.", [](TCharacterScreen& s) { s.SetLineCharacterSet(-1, 1); }},
        {"Rozmiar ekranu znakowego musi byc wiekszy od zera.", [](TCharacterScreen& s) { s.Resize(0, 5); }},
        {"Rozmiar ekranu znakowego musi byc wiekszy od zera.", [](TCharacterScreen& s) { s.Resize(5, -1); }},
        {"Brak zrodlowego ekranu znakowego.", [](TCharacterScreen& s) { s.Assign(nullptr); }},
    };
    for (const auto& c : cases) {
        TCharacterScreen screen(3, 2);
        screen.SetCell(1, 1, 9);
        screen.SetLineCharacterSet(1, 2);
        EXPECT_TRUE(ThrowsMessage<Exception>([&] { c.Call(screen); }, c.Message));
        EXPECT_EQ(screen.Width(), 3);
        EXPECT_EQ(screen.Height(), 2);
        EXPECT_EQ(screen.GetCell(1, 1), 9);
        EXPECT_EQ(screen.GetLineCharacterSet(1), 2);
    }
}

// Three sets (glyph fill 1, 2, 3) and four lines using sets 0, 1, 2, 1.
void FillDocument(TCharacterDocument& doc)
{
    // The resize sets all lines back to set 0, so it has to come before the line assignments.
    doc.Screen().Resize(2, 4);
    for (int i = 0; i < 3; ++i) doc.AddCharacterSet().AddTile(Glyph(static_cast<std::uint8_t>(i + 1)));
    const std::uint16_t lines[] = {0, 1, 2, 1};
    for (int l = 0; l < 4; ++l) doc.Screen().SetLineCharacterSet(l, lines[l]);
}

TEST(CharacterDocument, DeletingASetMovesTheLines)
{
    TCharacterDocument doc;
    FillDocument(doc);
    doc.DeleteCharacterSet(1);
    ASSERT_EQ(doc.CharacterSetCount(), 2);
    EXPECT_EQ(doc.GetCharacterSet(1).TileAt(0), Glyph(3));
    // The lines used sets 0, 1, 2, 1. Set 2 moves down to 1, so its line follows it, and the two
    // lines that used the deleted set end on 0.
    const std::uint16_t expected[] = {0, 0, 1, 0};
    for (int l = 0; l < 4; ++l) EXPECT_EQ(doc.Screen().GetLineCharacterSet(l), expected[l]) << l;

    doc.DeleteCharacterSet(0);
    // One set is left, and deleting the last is refused with its own message. In an empty document
    // index 0 does not exist, so the range error comes instead.
    EXPECT_TRUE(ThrowsMessage<Exception>([&] { doc.DeleteCharacterSet(0); },
                                         "Nie mozna usunac ostatniego zestawu znakow. Mozna go wyczyscic."));
    EXPECT_EQ(doc.CharacterSetCount(), 1);

    TCharacterDocument empty;
    EXPECT_TRUE(ThrowsMessage<Exception>([&] { empty.DeleteCharacterSet(0); },
                                         "Indeks zestawu znakow poza zakresem: 0."));
    EXPECT_TRUE(ThrowsMessage<Exception>([&] { doc.GetCharacterSet(1); }, "Indeks zestawu znakow poza zakresem: 1."));
}

TEST(CharacterDocument, CopiesAreDeepAndSetListsMoveWhole)
{
    TCharacterDocument source;
    FillDocument(source);
    source.SetGraphicsMode(agmHiresChar);
    auto regs = DefaultColorRegisters();
    regs[TAtariColorRegister::acrCOLBK] = 0x42;
    source.SetColorRegisters(regs);
    source.Screen().SetCell(1, 3, 0x81);

    TCharacterDocument copy;
    // The target starts with a set of its own; Assign replaces the list, so the count must be 3,
    // not 4.
    copy.AddCharacterSet();
    copy.Assign(&source);
    EXPECT_EQ(copy.GraphicsMode(), agmHiresChar);
    EXPECT_EQ(copy.ColorRegisters(), regs);
    EXPECT_EQ(copy.Screen().GetCell(1, 3), 0x81);
    ASSERT_EQ(copy.CharacterSetCount(), 3);
    // The copy was made before this write, so it must still show glyph 1.
    source.GetCharacterSet(0).SetTile(0, Glyph(9));
    EXPECT_EQ(copy.GetCharacterSet(0).TileAt(0), Glyph(1));

    // Replace keeps screen, mode and registers; append adds after the existing sets.
    TCharacterDocument other;
    other.AddCharacterSet().AddTile(Glyph(0x77));
    copy.ReplaceCharacterSets(&other);
    ASSERT_EQ(copy.CharacterSetCount(), 1);
    EXPECT_EQ(copy.GetCharacterSet(0).TileAt(0), Glyph(0x77));
    // The line still names set 2 although one set is left. Replacing the sets does not adjust the
    // screen, so the caller has to deal with such lines.
    EXPECT_EQ(copy.Screen().GetLineCharacterSet(2), 2);
    EXPECT_EQ(copy.GraphicsMode(), agmHiresChar);
    // The document is its own source here. The number of sets to copy has to be fixed before
    // adding, so one set becomes two and the loop ends.
    copy.AppendCharacterSets(&copy);
    ASSERT_EQ(copy.CharacterSetCount(), 2);
    EXPECT_EQ(copy.GetCharacterSet(1).TileAt(0), Glyph(0x77));

    // The plus sign turns each lambda into a plain function pointer; without it the three would
    // have different types and could not share one list.
    for (auto call : {+[](TCharacterDocument& d) { d.Assign(nullptr); },
                      +[](TCharacterDocument& d) { d.ReplaceCharacterSets(nullptr); },
                      +[](TCharacterDocument& d) { d.AppendCharacterSets(nullptr); }}) {
        EXPECT_TRUE(ThrowsMessage<Exception>([&] { call(copy); }, "Brak zrodlowego dokumentu znakowego."));
        EXPECT_EQ(copy.CharacterSetCount(), 2);
    }

    // Clearing gives an empty set list, a 1 x 1 screen, since a screen cannot have size zero, and
    // the default mode and registers.
    copy.Clear();
    EXPECT_EQ(copy.CharacterSetCount(), 0);
    EXPECT_EQ(copy.Screen().Width(), 1);
    EXPECT_EQ(copy.Screen().Height(), 1);
    EXPECT_EQ(copy.GraphicsMode(), agmFiveColorChar);
    EXPECT_EQ(copy.ColorRegisters(), DefaultColorRegisters());
}

} // namespace
} // namespace orvik
