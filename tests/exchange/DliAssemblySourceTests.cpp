/*
 * Checks the assembler text generated for display list interrupts from colour registers, player
 * registers, a colour program and a character document. The expected text is spelled out line by
 * line, the whole output when there is nothing to change and single blocks otherwise. Together the
 * tests follow the chain: the init routine points the vector at the first handler, each handler
 * but the last points it at the next, and changes inside one character row share a handler that
 * waits for their scanlines.
 */
#include "exchange/DliAssemblySource.h"

#include "exchange/ExchangeTestSupport.h"
#include "model/CharacterGraphics.h"

#include <gtest/gtest.h>

namespace orvik::dli_assembly_source_tests {
namespace {

using test::AddColor;
using enum TAtariColorRegister;

// The last line gets its CRLF too, so results can be joined directly, and a final empty string
// stands for the blank line that closes a block.
std::string Lines(std::initializer_list<std::string_view> lines)
{
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// The lines from the first one equal to AFrom to the next empty line, both included.
std::string Block(const std::string& text, const std::string& from)
{
    // Searching with the line break on both sides matches whole lines only, so a label is not
    // found inside an instruction that mentions it. The offset of 2 then drops the leading break.
    // A missing line yields a marker, which makes the failed comparison readable.
    const std::size_t start = text.find("\r\n" + from + "\r\n");
    if (start == std::string::npos) return "<missing " + from + ">";
    const std::size_t end = text.find("\r\n\r\n", start + 2);
    return text.substr(start + 2, end - start + 2);
}

TEST(DliAssemblySource, WithoutChangesOnlyTheDefinitionsAndANoteAreWritten)
{
    const std::string expected =
        Lines({"; Orvik - eksport DLI",
               "; Plik zawiera fragmenty procedur DLI dla MADS/assemblera.",
               "; Podlaczenie procedur do przerwan i Display List zalezy od kodu gry.",
               "",
               "; Rejestry sprzetowe GTIA",
               "WSYNC   = $D40A",
               "CHBASE  = $D409",
               "VDSLST  = $0200",
               "COLPM0  = $D012",
               "COLPM1  = $D013",
               "COLPM2  = $D014",
               "COLPM3  = $D015",
               "COLPF0  = $D016",
               "COLPF1  = $D017",
               "COLPF2  = $D018",
               "COLPF3  = $D019",
               "COLBK   = $D01A",
               "HPOSP0  = $D000",
               "HPOSP1  = $D001",
               "HPOSP2  = $D002",
               "HPOSP3  = $D003",
               "HPOSM0  = $D004",
               "HPOSM1  = $D005",
               "HPOSM2  = $D006",
               "HPOSM3  = $D007",
               "SIZEP0  = $D008",
               "SIZEP1  = $D009",
               "SIZEP2  = $D00A",
               "SIZEP3  = $D00B",
               "SIZEM   = $D00C",
               "PRIOR   = $D01B",
               "",
               "; Zerowa strona - zmien, jesli Twoj program uzywa tych adresow.",
               "AReg    = $FD",
               "XReg    = $FE",
               "YReg    = $FF",
               "",
               "; Makro MADS: ustawia nastepny wektor DLI.",
               "; Starszy bajt VDSLST jest zapisywany tylko po zmianie strony procedury.",
               ".MACRO DLINEV",
               "    lda #<:1",
               "    sta VDSLST",
               "    ift [>?old_dli]<>[>:1]",
               "    lda #>:1",
               "    sta VDSLST+1",
               "    eif",
               "    .def ?old_dli = *",
               ".ENDM",
               "",
               ".MACRO DLINEW",
               "    lda #<:1",
               "    sta VDSLST",
               "    ift [>?old_dli]<>[>:1]",
               "    lda #>:1",
               "    sta VDSLST+1",
               "    eif",
               "    ift :2",
               "    lda *AReg",
               "    eif",
               "    ift :3",
               "    ldx *XReg",
               "    eif",
               "    ift :4",
               "    ldy *YReg",
               "    eif",
               "    rti",
               "    .def ?old_dli = *",
               ".ENDM",
               "",
               "; Strony zestawow znakow. Zestaw 128 znakow zajmuje 1024 bajty, czyli 4 strony.",
               "CharsetBasePage = $E0",
               "",
               "; Brak aktywnych wpisow DLI i zmian charsetu."});
    TDliColorProgram program;
    // Neither a disabled entry nor an entry with a line but no register counts as a change, so the
    // output must equal the one for no program at all.
    AddColor(program, 30, acrCOLBK, 1).Enabled = false;
    program.Add().Line = 40;
    EXPECT_EQ(BuildDliAssemblySource(DefaultColorRegisters(), TDliPmgRegisters{}, &program, nullptr), expected);
    EXPECT_EQ(BuildDliAssemblySource(DefaultColorRegisters(), TDliPmgRegisters{}, nullptr, nullptr), expected);
}

TEST(DliAssemblySource, HandlersChainThroughTheVectorAndTheLastSetsNone)
{
    TDliColorProgram program;
    AddColor(program, 40, acrCOLPF0, 0x56);
    AddColor(program, 20, acrCOLBK, 0x34);
    TDliPmgRegisters pmg;
    pmg[TDliPmgRegister::dprPRIOR] = 0x11;
    TAtariColorRegisters colors = DefaultColorRegisters();
    const std::string text = BuildDliAssemblySource(colors, pmg, &program, nullptr);

    std::string init = "dli_vblank_init\r\n";
    for (const char* name : {"COLPM0", "COLPM1", "COLPM2", "COLPM3"})
        init += Lines({"    lda #$00", std::string("    sta ") + name});
    init += Lines({"    lda #$28", "    sta COLPF0", "    lda #$CA", "    sta COLPF1", "    lda #$94", "    sta COLPF2",
                   "    lda #$48", "    sta COLPF3", "    lda #$00", "    sta COLBK"});
    for (const char* name : {"HPOSP0", "HPOSP1", "HPOSP2", "HPOSP3", "HPOSM0", "HPOSM1", "HPOSM2", "HPOSM3", "SIZEP0",
                             "SIZEP1", "SIZEP2", "SIZEP3", "SIZEM"})
        init += Lines({"    lda #$00", std::string("    sta ") + name});
    // The init routine sets both vector bytes itself, which restarts the chain at the first
    // handler each time it is called.
    init += Lines({"    lda #$11", "    sta PRIOR", "    lda #<dli_line_020_00", "    sta VDSLST",
                   "    lda #>dli_line_020_00", "    sta VDSLST+1", "    rts", ""});
    EXPECT_EQ(Block(text, "dli_vblank_init"), init);
    EXPECT_EQ(Block(text, "; Tabela orientacyjna: linia ekranu -> procedura"),
              Lines({"; Tabela orientacyjna: linia ekranu -> procedura", ";  20 -> dli_line_020_00",
                     ";  40 -> dli_line_040_01", ""}));
    // The colour is loaded before WSYNC, so only the store remains once the scanline ends. Setting
    // ?old_dli to the handler's own address lets DLINEV compare pages and leave out the high byte
    // when the next handler is on the same page. With a single change only A is used, so X and Y
    // are not saved.
    EXPECT_EQ(Block(text, "; DLI od linii 20"),
              Lines({"; DLI od linii 20", ";   krok linia 20: 1 zmian", "?old_dli = *", "dli_line_020_00",
                     "    sta *AReg", "    DLINEV dli_line_040_01", "    lda #$34", "    sta WSYNC", "    sta COLBK",
                     "    lda *AReg", "    rti", ""}));
    // The last handler has no DLINEV and leaves the vector as it is.
    EXPECT_EQ(
        Block(text, "; DLI od linii 40"),
        Lines({"; DLI od linii 40", ";   krok linia 40: 1 zmian", "?old_dli = *", "dli_line_040_01", "    sta *AReg",
               "    lda #$56", "    sta WSYNC", "    sta COLPF0", "    lda *AReg", "    rti", ""}));
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
}

TEST(DliAssemblySource, ChangesInsideACharacterRowWaitForTheirScanline)
{
    TCharacterDocument characters;
    for (int i = 0; i < 3; ++i) characters.AddCharacterSet();
    characters.Screen().Resize(40, 4);
    characters.Screen().SetLineCharacterSet(0, 2);
    characters.Screen().SetLineCharacterSet(1, 2);
    characters.Screen().SetLineCharacterSet(2, 1);
    TDliColorProgram program;
    AddColor(program, 17, acrCOLPF0, 0x10);
    // Two entries on one line act together, as the editor shows them.
    AddColor(program, 20, acrCOLPF1, 0x20);
    AddColor(program, 20, acrCOLPF2, 0x30);
    TDliColorEntry& four = AddColor(program, 20, acrCOLPF3, 0x40);
    four.RegisterMask.Include(acrCOLBK);
    four.RegisterValues[acrCOLBK] = 0x20;
    const std::string text = BuildDliAssemblySource(DefaultColorRegisters(), TDliPmgRegisters{}, &program, &characters);

    // A set covers four pages, so set 2 starts at the base plus 8.
    EXPECT_NE(text.find(Lines({"CharsetBasePage = $E0", "CharsetPage000 = CharsetBasePage + 0",
                               "CharsetPage001 = CharsetBasePage + 4", "CharsetPage002 = CharsetBasePage + 8", ""})),
              std::string::npos);
    EXPECT_NE(text.find(Lines({"    lda #CharsetPage002", "    sta CHBASE", "    lda #<dli_line_016_00"})),
              std::string::npos);
    EXPECT_EQ(
        Block(text, "; DLI od linii 16"),
        Lines({"; DLI od linii 16",
               "; Kilka zmian w tej samej linii znakowej jest synchronizowanych dodatkowymi WSYNC.",
               ";   krok linia 16: 1 zmian", ";   krok linia 17: 1 zmian", ";   krok linia 20: 4 zmian", "?old_dli = *",
               "dli_line_016_00", "    sta *AReg", "    stx *XReg", "    sty *YReg", "    DLINEV dli_line_024_01",
               // row 2's set on its first scanline
               "    lda #CharsetPage001", "    sta WSYNC", "    sta CHBASE",
               // line 17: one scanline further
               "    lda #$10", "    sta WSYNC", "    sta COLPF0",
               // line 20: three more
               "    sta WSYNC", "    sta WSYNC", "    lda #$20", "    ldx #$30", "    ldy #$40", "    sta WSYNC",
               "    sta COLPF1", "    stx COLPF2", "    sty COLPF3", "    lda #$20", "    sta COLBK", "    lda *AReg",
               "    ldx *XReg", "    ldy *YReg", "    rti", ""}));
    EXPECT_NE(text.find(Lines(
                  {"dli_line_024_01", "    sta *AReg", "    lda #CharsetPage000", "    sta WSYNC", "    sta CHBASE"})),
              std::string::npos);

    test::TTestFolder folder;
    // The file writer takes the characters before the program, the reverse of
    // BuildDliAssemblySource, and must produce the same text.
    WriteDliAssemblyFile(folder / "dli.asm", DefaultColorRegisters(), TDliPmgRegisters{}, &characters, &program);
    EXPECT_EQ(test::ReadFile(folder / "dli.asm"), text);
}

} // namespace
} // namespace orvik::dli_assembly_source_tests
