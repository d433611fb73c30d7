/*
 * Checks the XEX exporter from two sides: refused inputs are compared by their message text, and
 * accepted ones are built into segments that are compared byte for byte or run. A run loads the
 * segments into the 6502 test machine, walks the display list the program installed and records
 * the registers in force on every scanline. Those records are held against the source documents,
 * with the editor's own line cache as the reference for colours. The inputs carry raw pointers to
 * pictures, programs and documents, so a test must keep those objects alive until its last build.
 */
#include "exchange/XexViewerProgram.h"

#include "exchange/ExchangeTestSupport.h"
#include "exchange/RawExchangeFiles.h"
#include "exchange/XexAssembler.h"
#include "exchange/XexTestMachine.h"
#include "model/AtariPixelPacking.h"
#include "model/CharacterGraphics.h"
#include "model/DliColorProgram.h"
#include "model/DliHardwareLimits.h"
#include "model/PixelImage.h"
#include "model/PmgGraphics.h"
#include "platform/Format.h"
#include "support/DenseDliProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <regex>

namespace orvik::xex_viewer_program_tests {
namespace {

using test::AddColor;
using test::BitmapInputs;
using test::MessageOf;
using test::PatternPicture;
using TBytes = std::vector<std::uint8_t>;
using enum TAtariColorRegister;
using enum TAtariGraphicsMode;

// A five-colour character screen of columns x rows cells over the given row sets.
struct TCharacterScreenFixture {
    // Four pixels per column and eight scanlines per row, so 40 x 24 cells give a 160 x 192
    // picture. Inputs() hands out a raw pointer to it and to Characters, so the fixture has to
    // outlive every TXexProgramInputs taken from it.
    std::unique_ptr<TPixelImage> Image;
    TCharacterDocument Characters;

    // Rows past the end of rowSets keep the set the screen gives them by itself, and sets may be 0
    // to get a document without any character set. Nothing here compares rowSets with sets, which
    // lets a test point a row at a set that does not exist.
    TCharacterScreenFixture(int rows, int sets, const std::vector<int>& rowSets, int columns = 40)
        : Image(std::make_unique<TPixelImage>(columns * 4, rows * 8))
    {
        // The same byte of two sets differs by the set number, so a set copied to the wrong place
        // or taken twice changes the expected data.
        for (int s = 0; s < sets; ++s) {
            TCharacterSet& set = Characters.AddCharacterSet();
            for (int i = 0; i < CharacterSetDataSize; ++i) set.SetByte(i, static_cast<std::uint8_t>(i * 3 + s));
        }
        Characters.SetGraphicsMode(agmFiveColorChar);
        Characters.Screen().Resize(columns, rows);
        // Neighbouring rows are offset by 5, so a row fetched from another row's address reads
        // different codes. The largest code in a 40 x 24 screen is 39 + 23 * 5 = 154, which still
        // fits the byte without wrapping.
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                Characters.Screen().SetCell(x, y, static_cast<std::uint8_t>(x + y * 5));
        for (std::size_t r = 0; r < rowSets.size(); ++r)
            Characters.Screen().SetLineCharacterSet(static_cast<int>(r), static_cast<std::uint16_t>(rowSets[r]));
    }

    TXexProgramInputs Inputs() const
    {
        TXexProgramInputs in;
        in.Image = Image.get();
        in.GraphicsMode = agmFiveColorChar;
        in.ColorRegisters = DefaultColorRegisters();
        in.CharacterDocument = &Characters;
        return in;
    }
};

// The result refers into the caller's list, so a temporary list may be used only within the same
// full expression. A missing segment throws instead of returning null, which fails the test at
// once with the address that was looked for.
const TXexSegment& SegmentAt(const TXexSegments& segments, std::uint16_t start)
{
    for (const TXexSegment& s : segments)
        if (s.StartAddress == start) return s;
    throw std::runtime_error("no segment at " + std::to_string(start));
}

// What one frame of the program shows: the loader places the segments, the start-up code runs,
// the operating system's vertical blank copies the shadows and calls the deferred routine, then
// ANTIC walks the display list and every marked line runs the handler VDSLST points at.
struct TFrame {
    // Per picture scanline (blank lines left out): $D000-$D01F and CHBASE as they stand when the
    // line is drawn.
    std::vector<std::array<std::uint8_t, 0x20>> Gtia;
    std::vector<std::uint8_t> Chbase;
    // Per mode line: the address of its first byte of screen data.
    std::vector<std::uint16_t> LineAddresses;
    // In the order the interrupts came, the address held by the vector at the moment of each one.
    // A handler that ran twice would appear twice, so the list also shows how often each ran.
    std::vector<std::uint16_t> HandlersRun;
    // Counted in scanlines, not in display-list instructions: three $70 instructions make 24.
    int BlankLines = 0;
};

// The machine is left as the frame ended, so callers can go on to inspect its memory, vectors and
// hardware addresses. The expectations in here do not stop the walk; a display list that never
// ends is reported as a failure and the partial frame is returned.
TFrame RunFrame(test::TXexTestMachine& machine, const TXexSegments& segments)
{
    machine.StartAndRunVerticalBlank(segments);
    auto& m = machine.Memory;
    TFrame frame;

    // The picture's registers are kept apart from the machine's memory. A handler runs to its end
    // in one go and changes memory at once, while on the screen its stores take effect scanlines
    // later, so the drawn state has to start as a copy and move on by itself.
    std::array<std::uint8_t, 0x20> gtia{};
    std::copy(m.begin() + 0xD000, m.begin() + 0xD020, gtia.begin());
    std::uint8_t chbase = m[0xD409];
    struct TPending {
        int Scanline;
        std::uint16_t Address;
        std::uint8_t Value;
    };
    // Stores waiting for the scanline they show on. Entries are never removed: each matches
    // exactly one scanline number, and one that falls past the end of the picture simply never
    // matches.
    std::vector<TPending> pending;
    // The interrupt comes on a marked line's last scanline; each WSYNC waits for the next.
    auto interrupt = [&] {
        // The index of the last scanline drawn so far, or -1 when the interrupt comes from a blank
        // line above the picture. In that case a store after one WSYNC gets scanline -1 + 1 = 0,
        // the first line of the picture.
        const int last = static_cast<int>(frame.Gtia.size()) - 1;
        // Noted before the run, because a handler may store the next handler's address in the
        // vector and memory would then already hold the new one.
        frame.HandlersRun.push_back(machine.Word(0x0200));
        EXPECT_EQ(machine.Run(machine.Word(0x0200)), test::TXexTestMachine::TStop::Rti);
        // Only registers that affect the drawn line are held back. Stores elsewhere, such as to
        // the vector at $0200, have already reached memory during the run and are in force for the
        // next interrupt.
        for (const auto& w : machine.Writes)
            if ((w.Address >= 0xD000 && w.Address < 0xD020) || w.Address == 0xD409) {
                // A store with no WSYNC before it would belong to the scanline already recorded,
                // so it could never show in the frame. The check makes such a store fail here
                // instead of vanishing.
                EXPECT_GE(w.Wsyncs, 1) << "a register changed before the line ended";
                pending.push_back({last + w.Wsyncs, w.Address, w.Value});
            }
    };
    // Taken from the hardware address, which the simulated vertical blank filled from the shadow
    // pair at $0230, so a start-up code that sets a wrong shadow leads the walk to a wrong list.
    std::uint16_t pc = machine.Word(0xD402);
    std::uint16_t scan = 0;
    for (int guard = 0; guard < 1000; ++guard) {
        const std::uint8_t instruction = m[pc];
        // $41 is ANTIC's jump that waits for the vertical blank, and so the regular end of a
        // frame. Its operand has to equal the address the walk began at, or the next frame would
        // show another list.
        if (instruction == 0x41) {
            EXPECT_EQ(machine.Word(static_cast<std::uint16_t>(pc + 1)), machine.Word(0xD402))
                << "the list jumps back to its start";
            return frame;
        }
        const int mode = instruction & 0x0F;
        if (mode == 0) {
            // Bits 4-6 hold the number of blank scanlines less one, and bit 7 is the interrupt
            // flag, which the mask removes. So $70 and $F0 both give 8, and $90 gives 2.
            frame.BlankLines += ((instruction >> 4) & 7) + 1;
            ++pc;
            if (instruction & 0x80) interrupt();
            continue;
        }
        // Bit 6 means that a two-byte screen address follows, so the instruction takes three
        // bytes: $4E $10 $40 sets the counter to $4010. Without it the instruction is a single
        // byte and the line goes on where the previous one stopped reading.
        if (instruction & 0x40) {
            scan = machine.Word(static_cast<std::uint16_t>(pc + 1));
            pc = static_cast<std::uint16_t>(pc + 3);
        } else {
            ++pc;
        }
        frame.LineAddresses.push_back(scan);
        // The low two bits choose the playfield: 1 is narrow, 2 normal and 3 wide. The value is
        // read from $D400 itself, which the start-up code has to store, because the simulated
        // vertical blank copies no shadow for it.
        const int width = m[0xD400] & 3;
        // Scanlines per mode line: 16 in mode 5, 8 in modes 2 and 4, and 2 in mode $D. Modes $E
        // and $F, the other two these display lists use, take one.
        const int lines = mode == 5 ? 16 : (mode == 2 || mode == 4 ? 8 : (mode == 0x0D ? 2 : 1));
        for (int l = 0; l < lines; ++l) {
            const int now = static_cast<int>(frame.Gtia.size());
            // Applied before the scanline is recorded, so a change is visible on the very line it
            // was made for. Entries are visited in the order of the stores, so the last of several
            // stores to one register on the same scanline wins.
            for (const TPending& p : pending)
                if (p.Scanline == now) {
                    if (p.Address == 0xD409)
                        chbase = p.Value;
                    else
                        gtia[p.Address - 0xD000] = p.Value;
                }
            frame.Gtia.push_back(gtia);
            frame.Chbase.push_back(chbase);
        }
        // The memory scan counter moves on by the bytes the line fetched.
        scan = static_cast<std::uint16_t>(scan + (width == 1 ? 32 : (width == 3 ? 48 : 40)));
        // Raised only after the line's scanlines are recorded, since the handler counts its WSYNCs
        // from the last of them.
        if (instruction & 0x80) interrupt();
    }
    ADD_FAILURE() << "the display list does not end";
    return frame;
}

// Players in single-line resolution, each with a colour and a place of its own.
TPmgDocument ShownPlayers(const TPmgObjectVisibility& AVisible)
{
    TPmgDocument pmg;
    pmg.SetEnabled(true);
    pmg.SetResolution(TPmgResolution::pmrSingleLine);
    pmg.SetBasePage(0x80);
    pmg.SetPlayerColors({0x46, 0x88, 0xCA, 0x1C});
    pmg.SetPlayerHPos({100, 120, 60, 200});
    pmg.SetPlayerVisible(AVisible);
    return pmg;
}

TEST(XexViewerProgram, PlainBitmapPictureIsExactlyTheSmallestProgram)
{
    auto image = PatternPicture(160, 192, 3);
    TXexProgramInputs in = BitmapInputs(*image, agmFourColorWide);
    // With every colour register zero, the accumulator loaded once with 0 can serve all the
    // register stores that follow. Other colours would bring in more loads and so a longer program
    // than the bytes written out below.
    in.ColorRegisters = TAtariColorRegisters{};
    const TXexSegments segments = BuildXexProgramSegments(in);
    ASSERT_EQ(segments.size(), 4u);

    // Interrupts are masked and NMIEN, DMACTL and its shadow cleared before anything else is set.
    // The accumulator stays 0 from here through the nine colour registers, each stored to hardware
    // and shadow, and on to the low byte of the display-list shadow.
    TBytes code = {0x78, 0xA9, 0x00, 0x8D, 0x0E, 0xD4, 0x8D, 0x00, 0xD4, 0x8D, 0x2F, 0x02};
    for (int r = 0; r < 9; ++r)
        code.insert(code.end(),
                    {0x8D, static_cast<std::uint8_t>(0x12 + r), 0xD0, 0x8D, static_cast<std::uint8_t>(0xC0 + r), 0x02});
    // Screen DMA and the vertical blank are switched on only after both copies of the display-list
    // address are complete. The last instruction starts at offset 107, which is $206B, and jumps
    // to that same address: this is the idle loop the test machine recognises as the end of the
    // start-up code.
    code.insert(code.end(),
                {0x8D, 0x1B, 0xD0, 0x8D, 0x6F, 0x02, 0x8D, 0x1D, 0xD0, 0x8D, 0x30, 0x02, // PRIOR .. SDLSTL
                 0xA9, 0x24, 0x8D, 0x31, 0x02, 0xA9, 0x00, 0x8D, 0x02, 0xD4, 0xA9, 0x24, 0x8D, 0x03, 0xD4, 0xA9,
                 0x22, 0x8D, 0x2F, 0x02, 0x8D, 0x00, 0xD4, 0xA9, 0x40, 0x8D, 0x0E, 0xD4, 0x58, 0x4C, 0x6B, 0x20});
    ASSERT_EQ(code.size(), 110u);
    EXPECT_EQ(segments[0], (TXexSegment{0x2000, code}));

    // 16 zero bytes, rows 0-101 up to $4FFF, rows 102-191 from $5000: only rows 0 and 102 load
    // their address.
    TBytes list = {0x70, 0x70, 0x70, 0x4E, 0x10, 0x40};
    // The padding makes the 4 KB boundary fall between two rows: 16 + 102 * 40 = 4096, so row 102
    // starts exactly at $5000. ANTIC's memory counter does not carry over such a boundary, hence
    // the second address load there. The rows add up as 1 + 101 + 1 + 89 = 192.
    list.insert(list.end(), 101, 0x0E);
    list.insert(list.end(), {0x4E, 0x00, 0x50});
    list.insert(list.end(), 89, 0x0E);
    list.insert(list.end(), {0x41, 0x00, 0x24});
    EXPECT_EQ(segments[1], (TXexSegment{0x2400, list}));

    TBytes screen(16, 0);
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 40; ++x)
            screen.push_back(PackPixelByte(image.get(), x * 4, y, TAtariPixelPacking::app2bpp));
    EXPECT_EQ(segments[2], (TXexSegment{0x4000, screen}));
    EXPECT_EQ(segments[3], (TXexSegment{XexRunAddressVector, {0x00, 0x20}}));

    const TBytes file = XexFileBytes(segments);
    // The file begins with the $FF $FF marker, then the first segment's start and its last
    // address, which is inclusive: $2000 + 110 - 1 = $206D.
    EXPECT_EQ(TBytes(file.begin(), file.begin() + 6), (TBytes{0xFF, 0xFF, 0x00, 0x20, 0x6D, 0x20}));
}

TEST(XexViewerProgram, BadInputsAreRefusedWithTheirReason)
{
    auto wide = PatternPicture(160, 192, 3);
    auto odd = PatternPicture(161, 10, 3);
    auto narrowRows = PatternPicture(80, 10, 3);
    TCharacterScreenFixture characters(24, 2, {0, 1});
    // Two sets have the numbers 0 and 1, so row 1 asking for set 2 is the first number out of
    // range.
    TCharacterScreenFixture badRow(24, 2, {0, 2});
    TCharacterScreenFixture noSets(24, 0, {});
    TCharacterScreenFixture skinny(24, 1, {});
    skinny.Characters.Screen().Resize(20, 24);
    TCharacterScreenFixture hires(24, 1, {});
    hires.Characters.SetGraphicsMode(agmHiresChar);
    TPmgDocument doubleLine;
    doubleLine.SetEnabled(true);
    doubleLine.SetPlayerByte(0, 20, 0xFF);
    // Page $31 is $3100, which lies on no 1 KB boundary. The single-line document below uses page
    // $84, or $8400: that is on a 1 KB boundary but not on a 2 KB one, so only the stricter rule
    // of its resolution refuses it.
    doubleLine.SetBasePage(0x31);
    TPmgDocument singleLine;
    singleLine.SetEnabled(true);
    singleLine.SetResolution(TPmgResolution::pmrSingleLine);
    singleLine.SetMissileLineByte(20, 0x03);
    singleLine.SetBasePage(0x84);

    struct Case {
        const char* Name;
        TXexProgramInputs Inputs;
        std::string Message;
    };
    // Every case starts from fresh inputs that would build and changes one thing, so the message
    // can come only from the rule under test.
    auto bitmap = [&](auto change) {
        TXexProgramInputs in = BitmapInputs(*wide, agmFourColorWide);
        change(in);
        return in;
    };
    auto chars = [](const TCharacterScreenFixture& f, auto change) {
        TXexProgramInputs in = f.Inputs();
        change(in);
        return in;
    };
    auto same = [](TXexProgramInputs&) {};
    // The numbers sit just past a limit where possible. Width 161 leaves one pixel over at 4 per
    // byte, and 80 pixels make only 20 bytes. Proportional pixels double 192 rows to 384
    // scanlines, above the 240 allowed. The display list has 202 bytes, so from $27F0 it ends at
    // $28B9, beyond the 1 KB boundary at $2800.
    const std::vector<Case> cases = {
        {"no image", bitmap([](TXexProgramInputs& in) { in.Image = nullptr; }), "Brak obrazu do eksportu XEX."},
        {"no characters", chars(characters, [](TXexProgramInputs& in) { in.CharacterDocument = nullptr; }),
         "Brak danych znakowych do eksportu XEX."},
        {"no character sets", chars(noSets, same),
         "Eksport XEX trybu znakowego wymaga przynajmniej jednego zestawu znakow."},
        {"other character mode", chars(hires, same),
         "Tryb dokumentu znakowego nie zgadza sie z aktywnym trybem Atari."},
        {"sets not on 1 KB", chars(characters, [](TXexProgramInputs& in) { in.Layout.CharacterSetAddress = 0x5100; }),
         "Adres charsetow XEX musi byc wyrownany do 1 KB. Aktualny adres: $5100."},
        {"sets past memory", chars(characters, [](TXexProgramInputs& in) { in.Layout.CharacterSetAddress = 0xFC00; }),
         "Charsety XEX wychodza poza pamiec Atari."},
        {"row uses a missing set", chars(badRow, same), "Linia znakowa 1 wskazuje nieistniejacy charset 2."},
        {"character width", chars(skinny, same),
         "Eksport XEX trybu znakowego wymaga szerokosci Atari Narrow/Normal/Wide, czyli 32, 40 albo 48 znakow na "
         "linie. "
         "Aktualnie: 20."},
        {"character map past memory",
         chars(characters, [](TXexProgramInputs& in) { in.Layout.ScreenAddress = 0xFD00; }),
         "Mapa ekranu znakowego XEX wychodzi poza pamiec Atari."},
        {"width off the packing", BitmapInputs(*odd, agmFourColorWide),
         "Szerokosc obrazu 161 nie pasuje do pakowania 4 pikseli na bajt."},
        // The widths a person can choose, in the mode's pixels, not the bytes ANTIC reads.
        {"row bytes", BitmapInputs(*narrowRows, agmFourColorWide),
         "Tryb \"4 kolory, piksel 2x\" eksportuje do XEX obrazy o szerokosci 160 pikseli (Atari Normal), 128 "
         "(Narrow) albo 192 (Wide). Ten obraz ma 80 pikseli szerokosci."},
        {"GTIA shades on a 160-pixel picture", BitmapInputs(*wide, agmGtiaSixteenShades),
         "Tryb \"GTIA 16 odcieni\" eksportuje do XEX obrazy o szerokosci 80 pikseli (Atari Normal), 64 (Narrow) "
         "albo 96 (Wide). Ten obraz ma 160 pikseli szerokosci."},
        {"hires on a 160-pixel picture", BitmapInputs(*wide, agmMonoHires),
         "Tryb \"Mono hires\" eksportuje do XEX obrazy o szerokosci 320 pikseli (Atari Normal), 256 (Narrow) "
         "albo 384 (Wide). Ten obraz ma 160 pikseli szerokosci."},
        {"screen past memory", bitmap([](TXexProgramInputs& in) { in.Layout.ScreenAddress = 0xF800; }),
         "Dane ekranu XEX wychodza poza pamiec Atari."},
        {"too many scanlines", bitmap([](TXexProgramInputs& in) { in.ProportionalPixels = true; }),
         "Eksport XEX w pierwszej wersji obsluguje maksymalnie 240 linii obrazu."},
        {"double-line PMG off 1 KB", bitmap([&](TXexProgramInputs& in) { in.PmgDocument = &doubleLine; }),
         "PMG double-line wymaga PMBASE wyrownanego do 1 KB. Aktualny adres: $3100."},
        {"single-line PMG off 2 KB", bitmap([&](TXexProgramInputs& in) { in.PmgDocument = &singleLine; }),
         "PMG single-line wymaga PMBASE wyrownanego do 2 KB. Aktualny adres: $8400."},
        {"display list across 1 KB", bitmap([](TXexProgramInputs& in) { in.Layout.DisplayListAddress = 0x27F0; }),
         "Display List XEX ($27F0-$28B9) nie moze przekraczac granicy 1 KB."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(MessageOf([&] { BuildXexProgramSegments(c.Inputs); }), c.Message);
    }
}

// Overlapping segments are refused with both ranges, the segment to move and the lowest free
// place where it fits, and moving it there builds; where no place is free the message says so.
// Either way no file is written.
TEST(XexViewerProgram, OverlapsNameTheSegmentToMoveAndWhereItFits)
{
    auto picture = PatternPicture(160, 192, 3);
    // Every line changes all nine colours, or those and all fourteen PMG registers, each to a value
    // of its own: more DLI code than fits between $2600 and the screen.
    TDliColorProgram colours, everything;
    test::AddAllColoursOnEveryLine(colours, 192);
    test::AddAllColoursOnEveryLine(everything, 192);
    for (int i = 0; i < everything.Count(); ++i) {
        TDliColorEntry& entry = everything.GetEntry(i);
        for (std::size_t r = 0; r < DliPmgRegisterCount; ++r) {
            entry.PmgRegisterMask.Include(static_cast<TDliPmgRegister>(r));
            entry.PmgRegisterValues[r] = static_cast<std::uint8_t>(entry.Line + 11 * r);
        }
    }
    // Page $40 puts the 1 KB of double-line player memory at $4000-$43FF, right on the start of
    // the screen. The copy below sits at $9000 instead, where it overlaps nothing but cuts the
    // free space above the screen into pieces too small for the largest DLI code.
    TPmgDocument players;
    players.SetEnabled(true);
    players.SetPlayerByte(0, 40, 0x18);
    players.SetBasePage(0x40);
    TPmgDocument highPlayers;
    highPlayers.Assign(&players);
    highPlayers.SetResolution(TPmgResolution::pmrSingleLine);
    highPlayers.SetBasePage(0x90);
    struct Case {
        const char* Name;
        TXexProgramInputs Inputs;
        std::string Pattern; // the size and the start of the free place in groups 1 and 2
        // The layout field that the advice in the message is applied to; null where the message
        // offers no place, and then only the refusal is checked.
        std::uint16_t TXexMemoryLayout::*Moved;
    };
    auto with = [&](auto change) {
        TXexProgramInputs in = BitmapInputs(*picture, agmFourColorWide);
        change(in);
        return in;
    };
    const std::string overlap = R"(Segmenty XEX nachodza na siebie: )";
    // The screen ends at $5E0F because it takes 16 + 192 * 40 = 7696 bytes, or $1E10, from $4000.
    // The first free place above it is therefore $5E10, while program code moved off the screen
    // fits back below the display list at $2400.
    const std::vector<Case> cases = {
        {"code on the screen", with([](TXexProgramInputs& in) { in.Layout.CodeAddress = 0x4000; }),
         overlap + R"(\$4000-\$4077 i \$4000-\$5E0F\. )"
                   R"(Przenies kod programu \((\d+) B\) w wolny obszar \$(2000)-\$23FF\.)",
         &TXexMemoryLayout::CodeAddress},
        {"DLI code grown into the screen", with([&](TXexProgramInputs& in) { in.DliProgram = &colours; }),
         overlap + R"(\$2600-\$[0-9A-F]{4} i \$4000-\$5E0F\. )"
                   R"(Przenies kod DLI \((\d+) B\) w wolny obszar \$(5E10)-\$9FFF\.)",
         &TXexMemoryLayout::DliAddress},
        {"screen on the players", with([&](TXexProgramInputs& in) { in.PmgDocument = &players; }),
         overlap + R"(\$4000-\$5E0F i \$4000-\$43FF\. )"
                   R"(Przenies dane ekranu \((\d+) B\) w wolny obszar \$(4400)-\$9FFF\.)",
         &TXexMemoryLayout::ScreenAddress},
        {"no place for the DLI code, nor for the screen", with([&](TXexProgramInputs& in) {
             in.DliProgram = &everything;
             in.PmgDocument = &highPlayers;
         }),
         overlap + R"(\$2600-\$[0-9A-F]{4} i \$4000-\$5E0F\. )"
                   R"(W pamieci \$2000-\$9FFF nie ma wolnego obszaru na kod DLI \((\d+) B\)\.)",
         nullptr},
    };
    test::TTestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string message = MessageOf([&] { BuildXexProgramSegments(c.Inputs); });
        std::smatch match;
        // The whole message has to match, not just a part of it. The two groups carry the size and
        // the address used further down, so a message of another shape must stop the test before
        // they are read.
        ASSERT_TRUE(std::regex_match(message, match, std::regex(c.Pattern))) << message;
        EXPECT_THROW(ExportXexFile(folder / "show.xex", c.Inputs), Exception);
        EXPECT_FALSE(std::filesystem::exists(folder / "show.xex"));
        if (c.Moved == nullptr) continue;
        TXexProgramInputs moved = c.Inputs;
        const auto place = static_cast<std::uint16_t>(std::stoi(match[2].str(), nullptr, 16));
        // The advice is followed literally: the address is parsed from the message and written
        // into the layout, and then the program has to build. A hint that only looks right, but
        // leads to a new overlap or breaks an alignment rule, fails here.
        moved.Layout.*c.Moved = place;
        TXexSegments segments;
        ASSERT_NO_THROW(segments = BuildXexProgramSegments(moved));
        EXPECT_EQ(SegmentAt(segments, place).Data.size(), std::stoul(match[1].str())) << "the size named";
    }
}

// Where moving one segment cannot clear every shared address, the message names the segments to
// move one after another, each with its size and its new address; moved so, the program builds.
TEST(XexViewerProgram, SeveralOverlapsNameEachSegmentToMoveInTurn)
{
    auto picture = PatternPicture(160, 192, 3);
    // One change in the middle of the picture is enough to give the program a DLI code segment
    // that can take part in the overlaps.
    TDliColorProgram colours;
    TDliColorEntry& entry = colours.Add();
    entry.Line = 40;
    entry.RegisterMask.Include(TAtariColorRegister::acrCOLBK);
    entry.RegisterValues[static_cast<std::size_t>(TAtariColorRegister::acrCOLBK)] = 0x96;
    TCharacterScreenFixture characters(24, 2, {0, 1});
    // Translates the segment name in the message to the address it stands for, so the steps can be
    // carried out without knowing the case. A segment name that is new in the messages needs an
    // entry here, or the check on the map fails.
    const std::map<std::string, std::uint16_t TXexMemoryLayout::*> fields = {
        {"kod DLI", &TXexMemoryLayout::DliAddress},
        {"kod programu", &TXexMemoryLayout::CodeAddress},
        {"Display List", &TXexMemoryLayout::DisplayListAddress},
        {"charsety", &TXexMemoryLayout::CharacterSetAddress},
        {"dane ekranu", &TXexMemoryLayout::ScreenAddress},
    };
    auto bitmap = [&](std::uint16_t code, std::uint16_t list, std::uint16_t screen, std::uint16_t dli) {
        TXexProgramInputs in = BitmapInputs(*picture, agmFourColorWide);
        in.DliProgram = &colours;
        in.Layout.CodeAddress = code;
        in.Layout.DisplayListAddress = list;
        in.Layout.ScreenAddress = screen;
        in.Layout.DliAddress = dli;
        return in;
    };
    auto allAt = [&](std::uint16_t address) {
        TXexProgramInputs in = characters.Inputs();
        // All five addresses of the layout get the same value, so every segment placed by the
        // layout begins at one point.
        in.Layout = {address, address, address, address, address};
        return in;
    };
    struct Case {
        const char* Name;
        TXexProgramInputs Inputs;
        std::vector<std::string> Moved; // in the order named
    };
    // In each case the screen data stays where it is and the others make way for it, with the DLI
    // code always named first. In the second case the display list stays too, since moving the
    // program code already frees its address.
    const std::vector<Case> cases = {
        {"all four addresses at $2000", bitmap(0x2000, 0x2000, 0x2000, 0x2000),
         {"kod DLI", "kod programu", "Display List"}},
        {"code on the display list, DLI code on the screen", bitmap(0x2400, 0x2400, 0x4000, 0x4000),
         {"kod DLI", "kod programu"}},
        // The character sets go to a 1 KB boundary.
        {"every address of a character screen at $4000", allAt(0x4000),
         {"kod DLI", "kod programu", "Display List", "charsety"}},
    };
    // Picks one step out of the list: the segment's name, its size in decimal and its new address
    // in hexadecimal. The outer expression below only cuts out the list, because a repeated group
    // would keep just its last match.
    const std::regex item(R"(([a-zA-Z][a-zA-Z ]*) \((\d+) B\) na \$([0-9A-F]{4}))");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string message = MessageOf([&] { BuildXexProgramSegments(c.Inputs); });
        std::smatch match;
        ASSERT_TRUE(std::regex_match(message, match,
                                     std::regex(R"(Segmenty XEX nachodza na siebie: \$[0-9A-F]{4}-\$[0-9A-F]{4} i )"
                                                R"(\$[0-9A-F]{4}-\$[0-9A-F]{4}\. Przenies po kolei: (.+)\.)")))
            << message;
        const std::string steps = match[1].str();
        TXexProgramInputs moved = c.Inputs;
        std::vector<std::string> names;
        std::vector<std::pair<std::uint16_t, std::size_t>> places;
        for (auto it = std::sregex_iterator(steps.begin(), steps.end(), item); it != std::sregex_iterator(); ++it) {
            const std::string name = (*it)[1].str();
            names.push_back(name);
            ASSERT_TRUE(fields.contains(name)) << name;
            const auto address = static_cast<std::uint16_t>(std::stoi((*it)[3].str(), nullptr, 16));
            // Every step is applied before anything is built. Moving only some of the segments
            // would leave an overlap, so the steps are correct only as a set.
            moved.Layout.*fields.at(name) = address;
            places.emplace_back(address, std::stoul((*it)[2].str()));
        }
        EXPECT_EQ(names, c.Moved) << message;
        TXexSegments segments;
        ASSERT_NO_THROW(segments = BuildXexProgramSegments(moved)) << MessageOf([&] { BuildXexProgramSegments(moved); });
        // Finding each segment at the address named, with the size named, shows that the steps
        // belong to the right segments and not merely that the layout as a whole is free of
        // overlaps.
        for (const auto& [address, size] : places) EXPECT_EQ(SegmentAt(segments, address).Data.size(), size);
    }
}

TEST(XexViewerProgram, DisplayGeometryFollowsTheModeAndProportionalPixels)
{
    struct Case {
        const char* Name;
        TAtariGraphicsMode Mode;
        int Width, Height, MaxValue;
        TBytes ListStart;
        std::size_t ListSize;
    };
    // The sizes follow from the rows. The doubled picture has 1 + 101 + 1 + 17 = 120 mode lines,
    // two of them with a three-byte address load, plus the three-byte jump. In the GTIA picture
    // all 60 * 4 = 240 lines load an address, which gives 720 + 3 bytes.
    const std::vector<Case> cases = {
        // 2 x 120 = 240 scanlines leave no room for the blank lines on top.
        {"wide pixels doubled by ANTIC", agmFourColorWide, 160, 120, 3, {0x4D, 0x10, 0x40, 0x0D}, 3 + 101 + 3 + 17 + 3},
        // Every row is shown four times, each time loading its own address again.
        {"GTIA rows repeated", agmGtiaSixteenShades, 80, 60, 15, {0x4F, 0x10, 0x40, 0x4F, 0x10, 0x40}, 60 * 4 * 3 + 3},
        {"mono hires", agmMonoHires, 320, 192, 1, {0x70, 0x70, 0x70, 0x4F, 0x10, 0x40, 0x0F}, 3 + 3 + 101 + 3 + 89 + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto image = PatternPicture(c.Width, c.Height, c.MaxValue);
        TXexProgramInputs in = BitmapInputs(*image, c.Mode);
        in.ProportionalPixels = true;
        const TXexSegments segments = BuildXexProgramSegments(in);
        const TBytes& list = SegmentAt(segments, 0x2400).Data;
        EXPECT_EQ(TBytes(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(c.ListStart.size())), c.ListStart);
        EXPECT_EQ(list.size(), c.ListSize);
    }

    // Fifteen rows of 16 scanlines fill the 240 exactly, so no room is left for blank lines. The
    // frame is run here, as the number of scanlines a row takes cannot be seen from the list's
    // length.
    TCharacterScreenFixture characters(15, 1, {});
    TXexProgramInputs in = characters.Inputs();
    in.ProportionalPixels = true;
    test::TXexTestMachine machine;
    const TFrame frame = RunFrame(machine, BuildXexProgramSegments(in));
    EXPECT_EQ(frame.BlankLines, 0);
    EXPECT_EQ(frame.Gtia.size(), 240u) << "ANTIC mode 5 shows each row on 16 scanlines";
}

TEST(XexViewerProgram, EveryLineShowsTheColoursTheEditorShows)
{
    auto image = PatternPicture(160, 192, 3);
    TDliColorProgram program;
    AddColor(program, 0, acrCOLPF2, 0x84); // the top of the picture
    AddColor(program, 1, acrCOLBK, 0x12);
    AddColor(program, 50, acrCOLBK, 0x34);
    AddColor(program, 50, acrCOLPF0, 0x56); // shares the line
    // AddColor returns the new entry, and a second register is added to its mask, so one entry has
    // to change two registers on the same line.
    AddColor(program, 120, acrCOLPF1, 0x0E).RegisterMask.Include(acrCOLPF3);
    AddColor(program, 121, acrCOLBK, 0x00);
    AddColor(program, 191, acrCOLPF0, 0xEE);
    AddColor(program, 80, acrCOLBK, 0x99).Enabled = false;
    // Lines in a row share one handler; handlers of every other line cross several pages.
    for (int line = 130; line < 150; ++line) AddColor(program, line, acrCOLPF2, static_cast<std::uint8_t>(line));
    for (int line = 151; line < 190; line += 2) AddColor(program, line, acrCOLPF2, static_cast<std::uint8_t>(line));
    TXexProgramInputs in = BitmapInputs(*image, agmFourColorWide);
    in.DliProgram = &program;

    const TXexSegments segments = BuildXexProgramSegments(in);
    test::TXexTestMachine machine;
    const TFrame frame = RunFrame(machine, segments);
    ASSERT_EQ(frame.Gtia.size(), 192u);
    EXPECT_EQ(frame.BlankLines, 24);

    TDliLineRegisterCache cache;
    // The expected colours come from the code the editor uses, not from a table in the test. A
    // change in how DLI entries are interpreted therefore has to reach the exporter as well, or
    // the two stop agreeing here.
    BuildDliLineRegisterCache(in.ColorRegisters, &program, 192, cache);
    for (int y = 0; y < 192; ++y) {
        // The nine colour registers lie in the same order from $D012 on, so register r is found at
        // offset $12 + r of the recorded block: r = 8, the background, is $D01A.
        const TAtariColorRegisters expected = DliLineRegistersAt(in.ColorRegisters, cache, y);
        for (std::size_t r = 0; r < AtariColorRegisterCount; ++r)
            ASSERT_EQ(frame.Gtia[static_cast<std::size_t>(y)][0x12 + r], expected[r])
                << "line " << y << " register " << r;
    }
    // Every line fetches its own row of the picture.
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(machine.Memory[static_cast<std::size_t>(frame.LineAddresses[static_cast<std::size_t>(y)] + x)],
                      PackPixelByte(image.get(), x * 4, y, TAtariPixelPacking::app2bpp))
                << "line " << y;
    // Each handler the vectors lead to starts a routine of the DLI code, one per marked line.
    const TXexSegment& dli = SegmentAt(segments, in.Layout.DliAddress);
    const std::vector<std::uint16_t> starts = machine.RoutineStarts(dli.StartAddress, dli.Data.size());
    EXPECT_EQ(frame.HandlersRun, std::vector<std::uint16_t>(starts.begin() + 1, starts.end()));
    EXPECT_EQ(machine.Word(0x0224), in.Layout.DliAddress);
}

TEST(XexViewerProgram, TopOfPictureChangesAloneNeedOnlyTheVerticalBlankRoutine)
{
    auto image = PatternPicture(160, 192, 3);
    TDliColorProgram program;
    AddColor(program, 0, acrCOLBK, 0x36);
    AddColor(program, 0, acrCOLPF0, 0x5A);
    TXexProgramInputs in = BitmapInputs(*image, agmFourColorWide);
    in.DliProgram = &program;

    const TXexSegments segments = BuildXexProgramSegments(in);
    const TXexSegment& dli = SegmentAt(segments, in.Layout.DliAddress);
    test::TXexTestMachine machine;
    // Loaded ahead of the frame because RoutineStarts reads the machine's memory, not the
    // segments. RunFrame loads the same segments again.
    machine.Load(segments);
    EXPECT_EQ(machine.RoutineStarts(dli.StartAddress, dli.Data.size()).size(), 1u);

    const TFrame frame = RunFrame(machine, segments);
    EXPECT_EQ(machine.Word(0x0224), in.Layout.DliAddress);
    EXPECT_EQ(machine.Word(0x0200), in.Layout.DliAddress) << "no handler: the vector holds the routine's address";
    // $C0 has both the display-list interrupt bit ($80) and the vertical-blank bit ($40) set. The
    // test machine calls the deferred routine only when bit 7 is set, so the colours checked below
    // depend on it.
    EXPECT_EQ(machine.Memory[0xD40E], 0xC0);
    EXPECT_TRUE(frame.HandlersRun.empty()) << "no display-list line is marked";
    for (const auto& line : frame.Gtia) {
        ASSERT_EQ(line[0x1A], 0x36);
        ASSERT_EQ(line[0x16], 0x5A);
    }
}

// A change on line 0 is the picture's top state: the vertical blank brings it back every frame, for
// the players' registers too, over what the players window holds, as the editor shows it.
TEST(XexViewerProgram, LineZeroChangesOfEveryRegisterShowFromTheTop)
{
    auto image = PatternPicture(160, 192, 3);
    TPmgDocument pmg = ShownPlayers({true, true, true, true});
    // None of the values set on the players is $24 or $32, the two the DLI entries write, so a
    // register still showing the document's value cannot pass for one that was changed.
    pmg.SetPlayerSize({1, 0, 3, 2});
    pmg.SetPriority(0x04);
    for (int line = 10; line < 150; ++line) pmg.SetPlayerByte(line % 4, line, 0x3C);
    struct TRegister {
        std::uint16_t Address;
        std::function<void(TDliColorEntry&, std::uint8_t)> Set;
    };
    std::vector<TRegister> registers;
    // The players' colours belong to the ordinary colour registers and go through RegisterMask,
    // while the fourteen registers of the next loop have a mask and values of their own. The
    // setter hides that difference from the check.
    for (std::size_t p = 0; p < 4; ++p)
        registers.push_back({static_cast<std::uint16_t>(0xD012 + p), [p](TDliColorEntry& entry, std::uint8_t value) {
                                 const auto reg = static_cast<TAtariColorRegister>(p);
                                 entry.RegisterMask.Include(reg);
                                 entry.RegisterValues[reg] = value;
                             }});
    for (std::size_t r = 0; r < DliPmgRegisterCount; ++r) {
        const auto reg = static_cast<TDliPmgRegister>(r);
        registers.push_back({DliPmgRegisterAddress(reg), [reg](TDliColorEntry& entry, std::uint8_t value) {
                                 entry.PmgRegisterMask.Include(reg);
                                 entry.PmgRegisterValues[reg] = value;
                             }});
    }
    for (const bool players : {false, true})
        for (const TRegister& reg : registers) {
            SCOPED_TRACE(std::string(players ? "players, " : "") + Format("register $%4.4x", {reg.Address}));
            TDliColorProgram program;
            // This entry is left on the line it is created with, which has to be 0 for the check
            // on the first scanline. It is filled in before the second Add, so the reference is
            // not needed after the list has grown.
            TDliColorEntry& top = program.Add();
            reg.Set(top, 0x24);
            TDliColorEntry& lower = program.Add();
            lower.Line = 100;
            reg.Set(lower, 0x32);
            TXexProgramInputs in = BitmapInputs(*image, agmFourColorWide);
            in.DliProgram = &program;
            in.PmgDocument = players ? &pmg : nullptr;
            test::TXexTestMachine machine;
            const TFrame frame = RunFrame(machine, BuildXexProgramSegments(in));
            ASSERT_EQ(frame.Gtia.size(), 192u);
            for (const int y : {0, 1, 99, 100, 191})
                EXPECT_EQ(frame.Gtia[static_cast<std::size_t>(y)][reg.Address - 0xD000], y < 100 ? 0x24 : 0x32)
                    << "line " << y;
        }
}

TEST(XexViewerProgram, CharacterRowsGetTheirSetsAndChangesLandOnTheirScanline)
{
    TCharacterScreenFixture fixture(24, 3, {0, 0, 1, 1, 2, 0, 0, 2});
    TDliColorProgram program;
    AddColor(program, 17, acrCOLPF0, 0x44);
    AddColor(program, 20, acrCOLBK, 0x66);
    AddColor(program, 40, acrCOLPF1, 0x0A);
    TXexProgramInputs in = fixture.Inputs();
    in.DliProgram = &program;
    in.Layout.CharacterSetAddress = 0x6000;

    const TXexSegments segments = BuildXexProgramSegments(in);
    TBytes sets;
    for (int s = 0; s < 3; ++s) {
        const TBytes bytes = fixture.Characters.GetCharacterSet(s).ToBytes();
        sets.insert(sets.end(), bytes.begin(), bytes.end());
    }
    EXPECT_EQ(SegmentAt(segments, 0x6000).Data, sets);

    test::TXexTestMachine machine;
    const TFrame frame = RunFrame(machine, segments);
    ASSERT_EQ(frame.Gtia.size(), 192u);
    TDliLineRegisterCache cache;
    BuildDliLineRegisterCache(in.ColorRegisters, &program, 192, cache);
    for (int y = 0; y < 192; ++y) {
        const int row = y / 8;
        const int set = fixture.Characters.Screen().GetLineCharacterSet(row);
        // A set takes 1 KB, which is four pages, and CHBASE holds a page number: set 2 at $6000 +
        // $800 gives $68.
        ASSERT_EQ(frame.Chbase[static_cast<std::size_t>(y)], 0x60 + set * 4) << "line " << y;
        const TAtariColorRegisters expected = DliLineRegistersAt(in.ColorRegisters, cache, y);
        for (std::size_t r = 0; r < AtariColorRegisterCount; ++r)
            ASSERT_EQ(frame.Gtia[static_cast<std::size_t>(y)][0x12 + r], expected[r])
                << "line " << y << " register " << r;
    }
    // Every row reads its own cells.
    for (int row = 0; row < 24; ++row)
        EXPECT_EQ(machine.Memory[frame.LineAddresses[static_cast<std::size_t>(row)] + 3],
                  fixture.Characters.Screen().GetCell(3, row));
}

// Changes inside the first character row show on their own lines: the last blank line above the
// picture raises the row's interrupt, as the row above raises every other row's. A picture too tall
// for the three blank lines gets two blank scanlines for it, and its players move down with it;
// one that fills every scanline has nothing above it, so the row keeps the top-of-picture colours
// and its changes take effect from the second row on.
TEST(XexViewerProgram, TheFirstCharacterRowShowsItsOwnLines)
{
    struct Case {
        const char* Name;
        int Rows;
        TBytes ListStart;
        int BlankLines;
        int FirstRightLine; // lines above it keep the top-of-picture colours
    };
    const std::vector<Case> cases = {
        {"blank lines above", 24, {0x70, 0x70, 0xF0, 0x44}, 24, 0},
        {"tall picture", 26, {0x90, 0x44}, 2, 0},
        // The first row raises the second row's interrupt, which brings the first row's changes.
        {"picture on every scanline", 30, {0xC4}, 0, 8},
    };
    TPmgDocument pmg;
    pmg.SetEnabled(true);
    pmg.SetBasePage(0x80);
    // Every byte is different and none is zero, so a shift by a single line alters all the data
    // and cannot be mistaken for empty memory.
    for (int line = 0; line < 128; ++line) pmg.SetPlayerByte(2, line, static_cast<std::uint8_t>(line + 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TCharacterScreenFixture fixture(c.Rows, 1, {});
        TDliColorProgram program;
        for (int line = 1; line <= 11; ++line) AddColor(program, line, acrCOLBK, line % 2 ? 0x96 : 0x34);
        TXexProgramInputs in = fixture.Inputs();
        in.DliProgram = &program;
        in.PmgDocument = &pmg;
        // One PMG document serves all the cases, so its offset has to be set again for each height
        // before the program is built.
        pmg.SetDisplayLineOffset(static_cast<std::uint8_t>(DefaultPmgDisplayLineOffset(pmg.Resolution(), c.Rows * 8)));

        const TXexSegments segments = BuildXexProgramSegments(in);
        const TBytes& list = SegmentAt(segments, 0x2400).Data;
        EXPECT_EQ(TBytes(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(c.ListStart.size())), c.ListStart);
        test::TXexTestMachine machine;
        const TFrame frame = RunFrame(machine, segments);
        EXPECT_EQ(frame.BlankLines, c.BlankLines);
        ASSERT_EQ(frame.Gtia.size(), static_cast<std::size_t>(c.Rows * 8));
        TDliLineRegisterCache cache;
        BuildDliLineRegisterCache(in.ColorRegisters, &program, c.Rows * 8, cache);
        for (int y = 0; y < 16; ++y)
            EXPECT_EQ(frame.Gtia[static_cast<std::size_t>(y)][0x1A],
                      DliLineRegistersAt(in.ColorRegisters, cache, y < c.FirstRightLine ? 0 : y)[acrCOLBK])
                << "line " << y;

        // The players keep their place on the picture: two blank scanlines are one double line.
        const TBytes image = BuildPmgMemoryImage(&pmg, 0);
        TBytes expected = image;
        // In double-line resolution one byte covers two scanlines, so the picture moved down by
        // two needs player 2's data moved on by one byte, with an empty byte in front. With 24 or
        // 0 blank lines the image stays as it is.
        if (c.BlankLines == 2)
            for (std::size_t row = 0; row < 128; ++row)
                expected[pmg.PlayerMemoryOffset(2) + row] = row == 0 ? 0 : image[pmg.PlayerMemoryOffset(2) + row - 1];
        EXPECT_EQ(SegmentAt(segments, 0x8000).Data, expected);
    }
}

// The export's warning rates the lines on the screen it writes: on a wide character screen with
// players, three registers on a row's first line, where ANTIC also fetches the names, leave too few
// cycles for the next line's, and the warning says so of that line. Without the players that line
// is in time, and with four registers on the row's first line in time with no cycle to spare; on the
// normal playfield it is in time with room.
TEST(XexViewerProgram, RiskWarningNamesTheLinesTheScreenMakesLate)
{
    TPmgDocument pmg;
    pmg.SetEnabled(true);
    pmg.SetBasePage(0x80);
    pmg.SetPlayerByte(0, 40, 0xFF);
    struct Case {
        const char* Name;
        int Columns;
        bool Players;
        TAtariColorRegisterSet RowStart;
        std::optional<TDliScreenMiss> Line9;
    };
    const TAtariColorRegisterSet three = {acrCOLBK, acrCOLPF0, acrCOLPF1};
    const Case cases[] = {
        {"48 columns, players", 48, true, three, TDliScreenMiss::dsmCharacterNamesAbove},
        {"48 columns", 48, false, three, std::nullopt},
        {"48 columns, four registers on the row's first line", 48, false, {acrCOLBK, acrCOLPF0, acrCOLPF1, acrCOLPF2},
         TDliScreenMiss::dsmNoMargin},
        {"40 columns, players", 40, true, three, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDliColorProgram program;
        AddColor(program, 8, acrCOLBK, 8).RegisterMask = c.RowStart;
        AddColor(program, 9, acrCOLBK, 9).RegisterMask = three;
        TCharacterScreenFixture fixture(24, 1, {}, c.Columns);
        TXexProgramInputs in = fixture.Inputs();
        in.DliProgram = &program;
        in.PmgDocument = c.Players ? &pmg : nullptr;
        const std::string report = XexProgramDliRiskReport(in);
        // An empty optional means that the line is in time with room to spare, and then the report
        // has to be completely empty, without even its heading.
        if (!c.Line9) {
            EXPECT_EQ(report, "");
            continue;
        }
        TDliHardwareTiming timing;
        const std::map<int, TDliScreenMiss> rated = {{9, *c.Line9}};
        EstimateDliProgramLineTiming(9, program.GetEntry(1).RegisterMask, program.GetEntry(1).PmgRegisterMask, &rated,
                                     timing);
        EXPECT_EQ(report, "Eksport XEX wykryl ryzykowne wpisy DLI:\r\n\r\nLinia 9: " + timing.Summary + "\r\n" +
                              timing.Details + "\r\n\r\n");
    }
}

TEST(XexViewerProgram, PlayersAndMissilesStartWithTheDocumentsRegisters)
{
    TPmgDocument pmg = ShownPlayers({true, false, true, true});
    pmg.SetMissileHPos({70, 0, 0, 0});
    pmg.SetMissileVisible({true, false, false, false});
    // Only the low two bits of a player's size count: the 5 given here is expected in the register
    // as 1.
    pmg.SetPlayerSize({5, 0, 3, 2});
    pmg.SetMissileSize(0x0C);
    pmg.SetPriority(0xE4);
    for (int line = 40; line < 60; ++line) pmg.SetPlayerByte(0, line, 0x3C);
    pmg.SetMissileLineByte(50, 0x01);

    auto gtia = PatternPicture(80, 192, 15);
    TXexProgramInputs in = BitmapInputs(*gtia, agmGtiaSixteenColors);
    in.PmgDocument = &pmg;
    // The positions were set on a wide playfield, whose left edge lies 16 colour clocks before the
    // normal one's, while 80 pixels make a normal one of 40 bytes. Every visible object therefore
    // moves by 16: 100 becomes 116 and the missile's 70 becomes 86. Player 1 is hidden and gets 0
    // instead of a moved 120.
    in.PmgSourceWidthMode = TPmgScreenWidthMode::pswWide;
    const TXexSegments segments = BuildXexProgramSegments(in);
    EXPECT_EQ(SegmentAt(segments, 0x8000).Data, BuildPmgMemoryImage(&pmg, 0));

    test::TXexTestMachine machine;
    const TFrame frame = RunFrame(machine, segments);
    const auto& top = frame.Gtia.front();
    // Positions move from the wide to the normal playfield's edge; hidden objects stay off screen.
    EXPECT_EQ((TBytes{top[0], top[1], top[2], top[3], top[4]}), (TBytes{116, 0, 76, 216, 86}));
    EXPECT_EQ((TBytes{top[8], top[9], top[10], top[11], top[12]}), (TBytes{1, 0, 3, 2, 0x0C}));
    EXPECT_EQ((TBytes{top[0x12], top[0x13], top[0x14], top[0x15]}), (TBytes{0x46, 0x88, 0xCA, 0x1C}));
    EXPECT_EQ(top[0x1B], 0x24 | 0xC0) << "priority bits and the GTIA mode's";
    EXPECT_EQ(machine.Memory[0xD407], 0x80);
    EXPECT_EQ(machine.Memory[0xD01D], pmg.Gractl());
    // The sum is 2 for the normal playfield, 4 for missiles, 8 for players, $10 for single-line
    // resolution and $20 for display-list DMA, together $3E.
    EXPECT_EQ(machine.Memory[0x022F], 0x3E) << "normal playfield, display list, players and missiles, single line";
}

TEST(XexViewerProgram, PlayersMoveUpWhenThePictureHasNoBlankLinesAbove)
{
    TPmgDocument pmg;
    pmg.SetEnabled(true);
    pmg.SetBasePage(0x80);
    for (int line = 0; line < 128; ++line) pmg.SetPlayerByte(1, line, static_cast<std::uint8_t>(line));
    struct Case {
        const char* Name;
        TPmgResolution Resolution;
        int Height;
        int Offset;
        int GivenShift;
        int ExpectedShift;
    };
    // Shifts count scanlines. Without blank lines the picture starts at scanline 8, so players
    // meant for scanline 32 move up by 24. That 32 is an offset of 16 in double lines or of 32 in
    // single ones. A given shift is added, as in 24 + 2 = 26, and an offset of 8 already fits and
    // needs none.
    const std::vector<Case> cases = {
        {"blank lines on top", TPmgResolution::pmrDoubleLine, 192, 16, 0, 0},
        {"given shift only", TPmgResolution::pmrDoubleLine, 192, 16, 6, 6},
        {"no blank lines, double line", TPmgResolution::pmrDoubleLine, 200, 16, 0, 24},
        {"no blank lines, single line, plus given", TPmgResolution::pmrSingleLine, 200, 32, 2, 26},
        {"offset already at the top", TPmgResolution::pmrSingleLine, 200, 8, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        pmg.SetResolution(c.Resolution);
        pmg.SetDisplayLineOffset(static_cast<std::uint8_t>(c.Offset));
        auto image = PatternPicture(160, c.Height, 3);
        TXexProgramInputs in = BitmapInputs(*image, agmFourColorWide);
        in.PmgDocument = &pmg;
        in.PmgVerticalShift = c.GivenShift;
        EXPECT_EQ(SegmentAt(BuildXexProgramSegments(in), 0x8000).Data, BuildPmgMemoryImage(&pmg, c.ExpectedShift));
    }
}

TEST(XexViewerProgram, SourceAssemblesBackToTheSameProgramAndFilesHoldIt)
{
    TCharacterScreenFixture fixture(24, 2, {0, 0, 1});
    TDliColorProgram program;
    AddColor(program, 3, acrCOLPF0, 0x44);
    AddColor(program, 30, acrCOLBK, 0x66);
    TPmgDocument pmg;
    pmg.SetEnabled(true);
    pmg.SetPlayerByte(2, 30, 0x81);
    TXexProgramInputs in = fixture.Inputs();
    in.DliProgram = &program;
    in.PmgDocument = &pmg;

    const TXexSegments segments = BuildXexProgramSegments(in);
    const std::string source = BuildXexSourceText(in);
    // Text and binary are two outputs of the same inputs, and assembling the text must give back
    // every segment with its address and bytes. An instruction or a data line printed wrongly
    // shows up here.
    EXPECT_EQ(AssembleXexSource(source), segments);
    // The search includes the CR LF line ends and the indentation, so it also fixes the layout of
    // the source text.
    EXPECT_NE(source.find("xex_segment_2600:\r\n    sta $FD\r\n"), std::string::npos)
        << "the DLI code is written as code";
    EXPECT_NE(source.find("xex_segment_5000:\r\n    .byte "), std::string::npos) << "character sets as data";
    EXPECT_NO_THROW(CheckXexBuild(in));

    test::TTestFolder folder;
    // These exports write the files whose contents the failing exports at the end must leave
    // alone, so they have to come before the inputs are spoiled.
    ExportXexFile(folder / "show.xex", in);
    EXPECT_EQ(test::ReadFileBytes(folder / "show.xex"), XexFileBytes(segments));
    ExportXexAssemblyFile(folder / "show.asm", in);
    EXPECT_EQ(test::ReadFile(folder / "show.asm"), source);

    // A program that cannot be built leaves the old files as they were.
    in.Layout.CharacterSetAddress = 0x5100;
    EXPECT_THROW(ExportXexFile(folder / "show.xex", in), Exception);
    EXPECT_THROW(ExportXexAssemblyFile(folder / "show.asm", in), Exception);
    EXPECT_THROW(CheckXexBuild(in), Exception);
    // segments and source were taken before the address was changed, so they still describe the
    // last program that could be built.
    EXPECT_EQ(test::ReadFileBytes(folder / "show.xex"), XexFileBytes(segments));
    EXPECT_EQ(test::ReadFile(folder / "show.asm"), source);
}

} // namespace
} // namespace orvik::xex_viewer_program_tests
