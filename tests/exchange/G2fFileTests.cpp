/*
 * Tests reading a G2F file into a document and converting that document into an import payload.
 * TG2fFixture holds the tables of a small file as byte vectors; a test changes a few of them,
 * Build joins them in file order, and the result goes to ReadG2fDocument directly or through
 * Convert. The reading tests cover sections, header bits, error messages and derived flags, while
 * the conversion tests compare pixels, colours, player data and the packed line changes, which
 * Entries unpacks. Order and size of the parts in Build must agree with what the reader expects,
 * because the sections follow each other without markers.
 */
#include "exchange/G2fFile.h"

#include "exchange/AtariExportPayload.h"
#include "exchange/ExchangeTestSupport.h"
#include "model/ThrowsMessage.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace orvik::g2f_file_tests {
namespace {

using Bytes = std::vector<std::uint8_t>;
using enum TAtariGraphicsMode;

// The sizes of the optional sections 15 to 34 (section 22 repeats the screen size).
std::vector<std::size_t> OptionalSizes(int rowBytes)
{
    // Element s belongs to section 15 + s, so index 7 is section 22 with 40 * 30 = 1200 bytes at
    // the default width. Build relies on this numbering when it picks out indexes 4 and 16.
    return {210, 16, 1, 1280, 3, 138240, 1, static_cast<std::size_t>(rowBytes) * 30, 30, 128, 480, 5, 14, 1440, 31,
            13440, 32, 2305, 1, 31};
}

// A G2F file laid out section by section; every table can be changed before Build.
struct TG2fFixture {
    int RowBytes = 40;
    std::uint8_t PixelCode = 2;
    // Header count only: raising it does not enlarge CharsetData, which needs 1024 bytes for each
    // set.
    int Charsets = 1;
    Bytes Screen = Bytes(40 * 30, 0);
    Bytes CharsetData = Bytes(1024, 0);
    Bytes CharsetTable = Bytes(30, 0);
    Bytes Playfield = Bytes(1280, 0);
    Bytes PmgColors = Bytes(1024, 0);
    Bytes PmgInfo = HiddenWords();
    Bytes SpriteMask = Bytes(2048, 0xFF);
    Bytes LegacyOptions = Bytes(256, 0);
    Bytes LegacyRaster = Bytes(5760, 0);
    // One byte for each of the 30 character rows, each row covering eight picture lines.
    Bytes GraphicsModes = Bytes(30, 2);
    // How many optional sections follow, and extra bytes after them.
    int OptionalSections = 0;
    std::size_t Tail = 0;
    Bytes GtiaRegisters = Bytes(32, 0);
    // Takes the place of optional section 19, index 4 in OptionalSizes, so it reaches the file
    // only when OptionalSections is at least 5. GtiaRegisters is index 16 and needs at least 17.
    // Both must keep the length listed there, or the sections after them shift.
    Bytes VideoInfo = Bytes(3, 0);

    // Sets the high byte of each little-endian word to 0x80, giving 0x8000, which marks an object
    // as hidden on that line. A plain fixture therefore has no visible players or missiles.
    static Bytes HiddenWords()
    {
        Bytes words(4096, 0);
        for (std::size_t i = 1; i < words.size(); i += 2) words[i] = 0x80;
        return words;
    }
    void SetWord(int object, int line, std::uint16_t word)
    {
        PmgInfo[static_cast<std::size_t>(512 * object + 2 * line)] = static_cast<std::uint8_t>(word & 0xFF);
        PmgInfo[static_cast<std::size_t>(512 * object + 2 * line + 1)] = static_cast<std::uint8_t>(word >> 8);
    }
    Bytes Build() const
    {
        // The set count is stored less one, so a file with one set has 0 in its third byte.
        Bytes out = {static_cast<std::uint8_t>(RowBytes), PixelCode, static_cast<std::uint8_t>(Charsets - 1)};
        for (const Bytes* part : {&Screen, &CharsetData, &CharsetTable, &Playfield, &PmgColors, &PmgInfo, &SpriteMask})
            out.insert(out.end(), part->begin(), part->end());
        out.push_back(0);
        out.insert(out.end(), 2 * 69600, 0);
        for (const Bytes* part : {&LegacyOptions, &LegacyRaster, &GraphicsModes})
            out.insert(out.end(), part->begin(), part->end());
        const auto sizes = OptionalSizes(RowBytes);
        for (int s = 0; s < OptionalSections; ++s) {
            if (s == 4) out.insert(out.end(), VideoInfo.begin(), VideoInfo.end());
            else if (s == 16) out.insert(out.end(), GtiaRegisters.begin(), GtiaRegisters.end());
            else out.insert(out.end(), sizes[static_cast<std::size_t>(s)], 0);
        }
        out.insert(out.end(), Tail, 0x5A);
        return out;
    }
};

// Packs the data as a zlib stream and puts the seven magic bytes in front. compress replaces size,
// at first the upper bound, with the real length, and the buffer is cut to that before the magic
// is inserted.
Bytes Compressed(const Bytes& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, data.data(), static_cast<uLong>(data.size())), Z_OK);
    out.resize(size);
    const std::string_view magic = "G2FZLIB";
    out.insert(out.begin(), magic.begin(), magic.end());
    return out;
}

// Adds up the same parts as Build does for a default fixture without optional sections: 155952
// bytes. A change to a default table size has to be made here too.
constexpr std::size_t RequiredSize = 3 + 1200 + 1024 + 30 + 1280 + 1024 + 4096 + 2048 + 1 + 2 * 69600 + 256 + 5760 + 30;

TEST(G2fFile, ReadsRequiredAndOptionalSections)
{
    TG2fFixture fixture;
    auto document = ReadG2fDocument(fixture.Build());
    EXPECT_FALSE(document->IsCompressed);
    EXPECT_TRUE(document->FWarnings.empty());
    ASSERT_EQ(document->FSections.size(), 14u);
    EXPECT_EQ(document->FSections[1].Name, "Ekran");
    EXPECT_EQ(document->FSections[1].Offset, 3);
    EXPECT_EQ(document->FSections[1].Size, 1200);
    EXPECT_EQ(document->FSections[13].Name, "Tryby graficzne");
    EXPECT_EQ(document->BytesConsumed, static_cast<std::int32_t>(RequiredSize));
    EXPECT_EQ(document->TotalBytes, static_cast<std::int32_t>(RequiredSize));

    // Five bytes into section 15: a warning, and the bytes kept as trailing data.
    fixture.Tail = 5;
    document = ReadG2fDocument(fixture.Build());
    ASSERT_EQ(document->FWarnings.size(), 1u);
    EXPECT_EQ(document->FWarnings[0], "Starszy lub skrocony wariant G2F konczy sie przed sekcja \"Rezerwa starszego formatu\".");
    EXPECT_EQ(document->TrailingData, Bytes(5, 0x5A));
    EXPECT_EQ(document->FSections.back().Name, "Dane koncowe");
    EXPECT_EQ(document->BytesConsumed, document->TotalBytes);

    // Every section, then trailing bytes.
    fixture.OptionalSections = 20;
    fixture.Tail = 3;
    fixture.GtiaRegisters[27] = 0x81;
    document = ReadG2fDocument(fixture.Build());
    EXPECT_TRUE(document->FWarnings.empty());
    // 14 required sections, 20 optional ones and one more for the trailing bytes.
    EXPECT_EQ(document->FSections.size(), 35u);
    EXPECT_EQ(document->GtiaRegisters[27], 0x81);
    EXPECT_EQ(document->InverseScreen.size(), 1200u);
    EXPECT_EQ(document->TrailingData.size(), 3u);

    // The compressed form reads the same.
    auto packed = ReadG2fDocument(Compressed(fixture.Build()));
    EXPECT_TRUE(packed->IsCompressed);
    EXPECT_EQ(packed->FSections.size(), 35u);
    EXPECT_EQ(packed->TotalBytes, document->TotalBytes);
}

// Patches the three header bytes after Build to set bits the fixture cannot express. 0xA8 without
// bit 7 is 0x28, or 40 bytes; 0xFA splits into code 2 and flags 0xF8; 0x83 holds 3, meaning four
// sets, with bit 7 giving UsesNewRasterAddresses.
TEST(G2fFile, HeaderFields)
{
    TG2fFixture fixture;
    fixture.Charsets = 4;
    fixture.CharsetData.assign(4096, 0);
    Bytes data = fixture.Build();
    data[0] = 0xA8; // bit 7 is ignored
    data[1] = 0xFA; // pixel code 2, flags $F8
    data[2] = 0x83;
    const auto document = ReadG2fDocument(data);
    EXPECT_EQ(document->Header.RowBytes, 40);
    EXPECT_EQ(document->Header.PixelCode, 2);
    EXPECT_EQ(document->Header.CharsetFlags, 0xF8);
    EXPECT_EQ(document->Header.CharsetCount, 4);
    EXPECT_TRUE(document->Header.UsesNewRasterAddresses);
}

TEST(G2fFile, StructureErrors)
{
    const Bytes good = TG2fFixture().Build();
    Bytes badWidth = good;
    badWidth[0] = 36;
    Bytes badMode = good;
    badMode[1] = 3;
    Bytes damaged = Compressed(good);
    // Seven magic bytes and the two-byte zlib header come first, so index 9 is the first byte of
    // the compressed data itself.
    damaged[9] ^= 0xFF;
    damaged[20] ^= 0xFF;
    // Zeros pack into a small file, so this one passes the limit on the file size and can only
    // fail on the unpacked size.
    const Bytes huge = Compressed(Bytes(G2fMaxDataSize + 1, 0));
    const Bytes packed = Compressed(good);
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {{}, "Plik G2F jest pusty."},
        {Bytes(G2fMaxDataSize + 1, 0), "Plik G2F przekracza limit 16 MB."},
        {huge, "Rozpakowany plik G2F przekracza limit 16 MB."},
        {Bytes(good.begin(), good.begin() + 13), "Plik G2F konczy sie w sekcji \"Ekran\" (offset 3, potrzeba 1200, pozostalo 10)."},
        {Bytes(good.begin(), good.begin() + 2), "Plik G2F konczy sie w sekcji \"Naglowek\" (offset 0, potrzeba 3, pozostalo 2)."},
        {badWidth, "Nieobslugiwana szerokosc G2F: 36 bajtow na wiersz."},
        {badMode, "Nieobslugiwany kod trybu G2F: 3."},
        {Bytes(packed.begin(), packed.begin() + 40), "Nie mozna rozpakowac danych G2FZLIB: dane sa niekompletne"},
    };
    for (const auto& [data, message] : cases) {
        SCOPED_TRACE(message);
        EXPECT_TRUE(ThrowsMessage<EG2fFormatError>([&, &data = data] { ReadG2fDocument(data); }, message));
    }
    // Only the start of the message is compared, because the rest depends on how the unpacking
    // fails.
    const std::string damagedMessage = test::MessageOf<EG2fFormatError>([&] { ReadG2fDocument(damaged); });
    EXPECT_EQ(damagedMessage.rfind("Nie mozna rozpakowac danych G2FZLIB: ", 0), 0u) << damagedMessage;

    // Skips to the last byte and reads it, so the next read starts exactly at the end and must
    // report 0 bytes left. A negative size has its own message and is not treated as a short file.
    TG2fReader reader(good);
    reader.Skip(static_cast<std::int64_t>(good.size()) - 1, "X");
    EXPECT_EQ(reader.ReadBytes(1, "Y"), std::vector<std::uint8_t>{good.back()});
    EXPECT_TRUE(ThrowsMessage<EG2fFormatError>([&] { reader.ReadBytes(1, "Rejestry GTIA"); },
                                               "Plik G2F konczy sie w sekcji \"Rejestry GTIA\" (offset " +
                                                   std::to_string(good.size()) + ", potrzeba 1, pozostalo 0)."));
    EXPECT_TRUE(ThrowsMessage<EG2fFormatError>([&] { reader.ReadBytes(-1, "Z"); },
                                               "Nieprawidlowy rozmiar sekcji \"Z\": -1."));
}

// Each case changes one aspect of a plain fixture and lists all six flags, so a change that also
// set an unrelated flag would fail.
TEST(G2fFile, DerivedFlags)
{
    using Change = void (*)(TG2fFixture&);
    struct Case {
        const char* Name;
        Change Apply;
        bool ColorChanges, Pmg, Raster, Mixed, Blank, Vbxe;
    };
    const Case cases[] = {
        {"plain", [](TG2fFixture&) {}, false, false, false, false, false, false},
        {"colour change", [](TG2fFixture& f) { f.PmgColors[3 * 256 + 200] = 1; }, true, false, false, false, false, false},
        {"shape byte", [](TG2fFixture& f) { f.SpriteMask[7] = 0; }, false, true, false, false, false, false},
        {"shown object", [](TG2fFixture& f) { f.SetWord(5, 100, 0x0010); }, false, true, false, false, false, false},
        {"raster program", [](TG2fFixture& f) { f.LegacyRaster[99] = 1; }, false, false, true, false, false, false},
        {"blank and mixed rows",
         [](TG2fFixture& f) {
             f.GraphicsModes[0] = 255;
             f.GraphicsModes[1] = 0;
             f.GraphicsModes[2] = 0x0F;
         },
         false, false, false, true, true, false},
        {"vbxe",
         [](TG2fFixture& f) {
             // Five sections are the fewest that include VideoInfo.
             f.OptionalSections = 5;
             f.VideoInfo[0] = 1;
         },
         false, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TG2fFixture fixture;
        c.Apply(fixture);
        const auto d = ReadG2fDocument(fixture.Build());
        EXPECT_EQ(d->HasColorChanges, c.ColorChanges);
        EXPECT_EQ(d->HasPmg, c.Pmg);
        EXPECT_EQ(d->HasRasterProgram, c.Raster);
        EXPECT_EQ(d->HasMixedGraphicsModes, c.Mixed);
        EXPECT_EQ(d->HasBlankGraphicsRows, c.Blank);
        EXPECT_EQ(d->HasVbxe, c.Vbxe);
    }
}

// Reads and converts in one step. The document is owned here and lives until the conversion has
// returned its payload by value.
TAtariImportPayload Convert(const TG2fFixture& fixture)
{
    const auto document = ReadG2fDocument(fixture.Build());
    return ConvertG2fDocument("picture.g2f", document.get());
}

TEST(G2fFile, ConvertsThePictureFromTheCharacters)
{
    TG2fFixture fixture;
    fixture.PixelCode = 5;
    fixture.LegacyOptions[2] = 0x20;
    fixture.CharsetData[8 * 1 + 0] = 0x12;
    fixture.CharsetData[8 * 1 + 7] = 0x8F;
    // Every cell shows character 1 with bit 7 set, so the eight glyph lines set above repeat down
    // the picture and one byte of each line stands for the whole line.
    std::fill(fixture.Screen.begin(), fixture.Screen.end(), 0x81);
    fixture.GraphicsModes[0] = 0x0F;
    fixture.GraphicsModes[1] = 0;
    fixture.GraphicsModes[2] = 255;
    const TAtariImportPayload p = Convert(fixture);
    EXPECT_EQ(p.SourceFileName, "picture.g2f");
    EXPECT_EQ(p.Format, TAtariBinaryImportFormat::aifG2f);
    EXPECT_EQ(p.GraphicsMode, agmGtiaNineColor);
    EXPECT_TRUE(p.ProportionalPixels);
    EXPECT_EQ(p.RowBytes, 40);
    EXPECT_EQ(p.Width, 80);
    EXPECT_EQ(p.Height, 240);
    ASSERT_EQ(p.PackedPixels.size(), 40u * 240u);
    EXPECT_EQ(p.PackedPixels[0], 0x45) << "Graph2Font nine-colour order: 1 is 4, 2 is 5";
    // The packed byte 0 becomes 0x88 in drawn rows, whereas blank rows keep 0, so the two kinds of
    // empty line can be told apart.
    EXPECT_EQ(p.PackedPixels[1 * 40], 0x88) << "0 is background, 8";
    EXPECT_EQ(p.PackedPixels[7 * 40], 0x3F) << "8 is 3, 9 to 15 stay";
    EXPECT_EQ(p.PackedPixels[8 * 40], 0) << "blank rows stay black";
    EXPECT_EQ(p.PackedPixels[23 * 40 + 39], 0);
    EXPECT_EQ(p.PackedPixels[24 * 40], 0x45);
    EXPECT_FALSE(p.HasCharacterData) << "GTIA pictures keep only pixels";
    EXPECT_TRUE(p.HasMixedGraphicsModes);
    EXPECT_TRUE(p.HasBlankGraphicsRows);
    EXPECT_EQ(p.SourceGraphicsModeRows, fixture.GraphicsModes);
    EXPECT_EQ(p.ScreenGeometry.WidthMode, TPmgScreenWidthMode::pswNormal); // 80 pixels of 2 colour clocks

    // The fixture has one set, so only number 0 is valid here.
    fixture.CharsetTable[3] = 5;
    EXPECT_TRUE(ThrowsMessage<EG2fImportError>([&] { Convert(fixture); }, "Wiersz 3 wskazuje nieistniejacy charset 5."));
    EXPECT_TRUE(ThrowsMessage<EG2fImportError>([] { ConvertG2fDocument("x", nullptr); }, "Brak dokumentu G2F do importu."));
    TG2fDocument cut;
    cut.Header.RowBytes = 40;
    cut.Header.CharsetCount = 1;
    // One byte short of the 40 * 30 = 1200 that the header asks for.
    cut.ScreenData.assign(1199, 0);
    EXPECT_TRUE(ThrowsMessage<EG2fImportError>([&] { ConvertG2fDocument("x", &cut); }, "Dane ekranu G2F sa niekompletne."));
}

// One unpacked line change. A set bit in a mask says that the value at the same index in Colors or
// Pmg applies from this line on.
struct TEntry {
    int Line;
    std::uint16_t ColorMask, PmgMask;
    Bytes Colors, Pmg;
};

// Unpacks little-endian fields: line at byte 0, colour mask at 2, player mask at 4, nine colours
// from 6 and fourteen player values from 15, 29 bytes in all. It steps by DliEntrySize, which must
// be at least that large.
std::vector<TEntry> Entries(const TAtariImportPayload& p)
{
    std::vector<TEntry> entries;
    for (int i = 0; i < p.DliEntryCount; ++i) {
        const std::uint8_t* e = p.DliData.data() + i * p.DliEntrySize;
        entries.push_back({e[0] | (e[1] << 8), static_cast<std::uint16_t>(e[2] | (e[3] << 8)),
                           static_cast<std::uint16_t>(e[4] | (e[5] << 8)), Bytes(e + 6, e + 15), Bytes(e + 15, e + 29)});
    }
    return entries;
}

TEST(G2fFile, ConvertsColoursPlayersAndTheirChanges)
{
    TG2fFixture fixture;
    std::fill(fixture.Playfield.begin() + 100, fixture.Playfield.begin() + 256, 0x44); // COLBK from line 100
    std::fill(fixture.Playfield.begin() + 256, fixture.Playfield.begin() + 512, 0x28); // COLPF0
    std::fill(fixture.PmgColors.begin(), fixture.PmgColors.begin() + 256, 0x1A);     // COLPM0
    for (int line = 10; line < 20; ++line) fixture.SetWord(0, line, 0x1240); // priority 1, size 2, position $40
    fixture.SetWord(1, 10, 0x0150);                                        // missile sizes 1, 2, 4 -> codes 0, 1, 3
    fixture.SetWord(3, 10, 0x0250);
    fixture.SetWord(5, 10, 0x0450);
    fixture.SpriteMask[10] = 0x3C;
    fixture.SpriteMask[5] = 0x77;        // player 0 hidden on line 5
    fixture.SpriteMask[256 + 10] = 0xC0; // missile 0
    fixture.SpriteMask[512 + 256 + 10] = 0x80;
    fixture.Screen[0] = 0x85;
    fixture.CharsetTable[29] = 0x80; // bit 7 is not part of the set number

    const TAtariImportPayload p = Convert(fixture);
    using enum TAtariColorRegister;
    EXPECT_TRUE(p.HasColorRegisters);
    EXPECT_EQ(p.ColorRegisters[acrCOLBK], 0);
    EXPECT_EQ(p.ColorRegisters[acrCOLPF0], 0x28);
    EXPECT_EQ(p.ColorRegisters[acrCOLPF1], 0) << "every register comes from its table";
    EXPECT_EQ(p.ColorRegisters[acrCOLPM0], 0x1A);

    ASSERT_TRUE(p.HasPmg);
    EXPECT_TRUE(p.HasPmgVisibility);
    EXPECT_EQ(p.PmgPlayerVisible, (TPmgObjectVisibility{true, false, false, false}));
    EXPECT_EQ(p.PmgMissileVisible, (TPmgObjectVisibility{true, true, true, false}));
    ASSERT_EQ(p.PmgMemory.size(), 2048u);
    EXPECT_EQ(p.PmgMemory[1024 + 8 + 10], 0x3C);
    EXPECT_EQ(p.PmgMemory[1024 + 8 + 5], 0) << "hidden on that line";
    EXPECT_EQ(p.PmgMemory[1280 + 8 + 10], 0) << "a player hidden everywhere keeps its shape out";
    // Two bits for each missile, missile 0 lowest. Missile 2 keeps the fixture's 0xFF and fills
    // its field with 0x30.
    EXPECT_EQ(p.PmgMemory[768 + 8 + 10], 0x03 | 0x04 | 0x30);
    EXPECT_EQ(p.PmgRegisters, (Bytes{1, 128, 0x04, 3, 62, 0, 0x1A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(p.PmgDisplayLineOffset, 8);
    EXPECT_TRUE(p.HasPmgDisplayLineOffset);

    const std::vector<TEntry> entries = Entries(p);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Line, 10);
    EXPECT_EQ(entries[0].ColorMask, 0);
    // HPOSP0, HPOSM0-2, SIZEP0, SIZEM, PRIOR.
    EXPECT_EQ(entries[0].PmgMask, 0x0001 | 0x0070 | 0x0100 | 0x1000 | 0x2000);
    // Four player positions, four missile positions, four player sizes, then SIZEM and PRIOR.
    // SIZEM 0x34 is code 0, code 1 << 2 and code 3 << 4.
    EXPECT_EQ(entries[0].Pmg, (Bytes{0x60, 0, 0, 0, 0x70, 0x70, 0x70, 0, 1, 0, 0, 0, 0x34, 0x02}));
    EXPECT_EQ(entries[1].Line, 20);
    EXPECT_EQ(entries[1].PmgMask, 0x2000) << "positions stay where hidden objects left them";
    EXPECT_EQ(entries[1].Pmg[13], 0x04);
    EXPECT_EQ(entries[2].Line, 100);
    EXPECT_EQ(entries[2].ColorMask, 0x0100);
    EXPECT_EQ(entries[2].Colors[8], 0x44);
    EXPECT_TRUE(p.HasDli);

    EXPECT_TRUE(p.HasCharacterData);
    EXPECT_TRUE(p.HasExactCharacterData);
    EXPECT_EQ(p.CharacterScreenWidth, 40);
    EXPECT_EQ(p.CharacterScreenHeight, 30);
    EXPECT_EQ(p.CharacterSetCount, 1);
    EXPECT_EQ(p.CharacterSetData.size(), 1024u);
    EXPECT_EQ(p.CharacterScreenData[0], 0x85);
    EXPECT_EQ(p.CharacterAttributes[0], 0x80);
    EXPECT_EQ(p.CharacterAttributes[1], 0);
    EXPECT_EQ(p.CharacterLineSets, Bytes(30, 0));
}

TEST(G2fFile, GtiaRowsCarryTheGtiaPriorityBits)
{
    TG2fFixture fixture;
    fixture.PixelCode = 4;
    std::fill(fixture.GraphicsModes.begin(), fixture.GraphicsModes.end(), 0x0F);
    fixture.GraphicsModes[5] = 2; // one character row in between
    TAtariImportPayload p = Convert(fixture);
    EXPECT_EQ(p.GraphicsMode, agmGtiaSixteenShades);
    EXPECT_FALSE(p.HasPmg);
    EXPECT_EQ(p.PmgRegisters[2], 0x40);
    std::vector<TEntry> entries = Entries(p);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Line, 40);
    EXPECT_EQ(entries[0].PmgMask, 0x2000);
    EXPECT_EQ(entries[0].Pmg[13], 0x00);
    EXPECT_EQ(entries[1].Line, 48);
    EXPECT_EQ(entries[1].Pmg[13], 0x40);

    // PRIOR byte 27 of the GTIA registers gives both the priority and the GTIA bits.
    fixture.OptionalSections = 20;
    fixture.GtiaRegisters[27] = 0xC1;
    p = Convert(fixture);
    EXPECT_EQ(p.PmgRegisters[2], 0xC1);
}

} // namespace
} // namespace orvik::g2f_file_tests
