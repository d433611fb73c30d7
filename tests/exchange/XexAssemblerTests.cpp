/*
 * Checks both directions between segment bytes and assembly text: rendering, assembling, and the
 * round trip that must give back the same segments in the same order. A segment is written as
 * instructions when its start address is in the list passed beside the segments, and as .byte rows
 * otherwise. Refusals are compared with the exact message caught by MessageOf, where "<no error>"
 * means the call went through.
 */
#include "exchange/XexAssembler.h"

#include "exchange/ExchangeTestSupport.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

using test::MessageOf;
using Bytes = std::vector<std::uint8_t>;

// Every instruction form the code generator uses, including both store widths at their limits.
const Bytes AllInstructions = {
    0x78,             // sei
    0xA9, 0x00,       // lda #$00
    0xA2, 0x7F,       // ldx #$7F
    0xA0, 0xFF,       // ldy #$FF
    0x85, 0xFD,       // sta $FD
    0x86, 0xFE,       // stx $FE
    0x84, 0xFF,       // sty $FF
    0x8D, 0x0A, 0xD4, // sta $D40A
    0x8E, 0x00, 0x01, // stx $0100
    0x8C, 0x01, 0x02, // sty $0201
    0xA5, 0xFD,       // lda $FD
    0xA6, 0xFE,       // ldx $FE
    0xA4, 0x00,       // ldy $00
    0x58,             // cli
    0x40,             // rti
    0x4C, 0x62, 0xE4, // jmp $E462
};

TEST(XexSource, RendersCodeAndDataRows)
{
    // A .byte row holds sixteen values, so the seventeen bytes at $4000 need a second row. The
    // jump in the code follows 1 + 2 + 3 + 2 bytes and so lies at $2008, its own target.
    const TXexSegments segments = {
        {0x2000, {0x78, 0xA9, 0x22, 0x8D, 0x2F, 0x02, 0x85, 0xFD, 0x4C, 0x08, 0x20}},
        {0x4000, Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xAB, 0xFF}},
        {0x02E0, {0x00, 0x20}},
    };
    // No segment starts at $2600; a listed start without a segment must neither fail nor show in
    // the text.
    const std::uint16_t codeStarts[] = {0x2000, 0x2600};
    const std::string expected =
        "; Orvik - pelny program XEX\r\n"
        "; Ten sam kod zrodlowy jest skladany przez wewnetrzny mini-assembler ORV.\r\n"
        "; Plik jest zgodny ze skladnia MADS.\r\n"
        "\r\n"
        "    org $2000\r\n"
        "xex_segment_2000:\r\n"
        "    sei\r\n"
        "    lda #$22\r\n"
        "    sta $022F\r\n"
        "    sta $FD\r\n"
        "    jmp $2008\r\n"
        "\r\n"
        "    org $4000\r\n"
        "xex_segment_4000:\r\n"
        "    .byte $00,$01,$02,$03,$04,$05,$06,$07,$08,$09,$0A,$0B,$0C,$0D,$0E,$AB\r\n"
        "    .byte $FF\r\n"
        "\r\n"
        "    org $02E0\r\n"
        "xex_segment_02E0:\r\n"
        "    .byte $00,$20\r\n";
    EXPECT_EQ(RenderXexSegmentsSource(segments, codeStarts), expected);
}

TEST(XexSource, RenderingRefusesWhatItCannotWrite)
{
    const std::uint16_t codeStarts[] = {0x2000};
    struct Case {
        TXexSegments Segments;
        const char* Message;
    };
    // A cut-off instruction is reported at its opcode, not at the missing byte: $40 takes up
    // $2000, so the $8D with only one operand byte is named at $2001. The last row shows that
    // rendering also refuses overlapping segments.
    const std::vector<Case> cases = {
        {{{0x2000, {0x78, 0xEA}}}, "Renderer ASM nie obsluguje kodu operacji $EA pod adresem $2001."},
        {{{0x2000, {0x40, 0x8D, 0x0A}}}, "Niepelna instrukcja pod adresem $2001."},
        {{{0x2000, {0xA9}}}, "Niepelna instrukcja pod adresem $2000."},
        {{{0x2000, {0x40}}, {0x2000, {0x40}}}, "Segmenty XEX nachodza na siebie: $2000-$2000 i $2000-$2000."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageOf([&] { RenderXexSegmentsSource(c.Segments, codeStarts); }), c.Message);
    // The same bytes outside a code segment are plain data.
    EXPECT_EQ(MessageOf([&] { RenderXexSegmentsSource({{0x3000, {0xEA, 0xA9}}}, codeStarts); }), "<no error>");
}

TEST(XexSource, RenderedSourceAssemblesToTheSameSegments)
{
    Bytes data(300);
    // The product is cut to a byte, so i = 37 gives 259, stored as 3. The 300 bytes make eighteen
    // full rows and one of twelve.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7);
    // A data segment that happens to hold opcodes stays data.
    const TXexSegments segments = {
        {0x2000, AllInstructions}, {0x2600, {0x85, 0xFD, 0x8D, 0x0A, 0xD4, 0xA5, 0xFD, 0x40}},
        {0x4000, data},           {0x5000, AllInstructions},
        {0xFFFF, {0x60}},         {0x02E0, {0x00, 0x20}},
    };
    // The segment at $5000 holds the same bytes as the one at $2000 but is not listed here, so it
    // travels as .byte rows.
    const std::uint16_t codeStarts[] = {0x2000, 0x2600};
    // The assembler picks the width of a store from the value of its address, so an absolute store
    // below $0100 would come back a byte shorter. The code segments therefore use absolute stores
    // from $0100 up. The comparison covers the order too: $02E0 stays last.
    EXPECT_EQ(AssembleXexSource(RenderXexSegmentsSource(segments, codeStarts)), segments);
    EXPECT_TRUE(AssembleXexSource(RenderXexSegmentsSource({}, codeStarts)).empty());
}

TEST(XexAssembler, AssemblesTheAcceptedSyntax)
{
    struct Case {
        const char* Source;
        TXexSegments Expected;
    };
    // These rows fix the lenient side of the syntax. A lone carriage return ends a line, sta $00FF
    // takes the short form despite its four digits, cli ignores its operand, and jmp drops a #
    // sign, so #$30 becomes the address $0030.
    const std::vector<Case> cases = {
        {"ORG $2000\r\n\tLDA #1\r\n", {{0x2000, {0xA9, 0x01}}}},
        {"org 0X2000\n  Lda  # 255 ; comment\nstart:\n", {{0x2000, {0xA9, 0xFF}}}},
        {"org $2000\rlda $FD\rsta $0200\rsta $00FF\rldy 0\r", {{0x2000, {0xA5, 0xFD, 0x8D, 0x00, 0x02, 0x85, 0xFF, 0xA4, 0x00}}}},
        {"org $2000\nsei\ncli $99\nrti\njmp 8192\njmp #$30\n", {{0x2000, {0x78, 0x58, 0x40, 0x4C, 0x00, 0x20, 0x4C, 0x30, 0x00}}}},
        {"org $3000\n.BYTE 1, $ff ,0x7F,255\n.byte 0\n", {{0x3000, {1, 0xFF, 0x7F, 0xFF, 0}}}},
        // An org without data yields no segment; the next org starts afresh.
        {"org $3000\norg $4000\n.byte 7\norg $3000\n.byte 8\n", {{0x4000, {7}}, {0x3000, {8}}}},
        {"; only a comment\r\n\r\n", {}},
        {"org $FFFF\n.byte 1\n", {{0xFFFF, {1}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AssembleXexSource(c.Source), c.Expected) << c.Source;
}

TEST(XexAssembler, ReportsTheFirstFaultWithItsLine)
{
    struct Case {
        const char* Source;
        const char* Message;
    };
    // The order of the checks decides the message. The operand is read before the mnemonic is
    // looked up, so a bare nop lacks a number while nop $10 is unknown, and "loop: jmp loop" fails
    // on the text after the label. Overlap and size faults concern whole segments and carry
    // addresses instead of a line.
    const std::vector<Case> cases = {
        {"lda #1\n", "Instrukcja przed org w linii 1."},
        {"; c\n.byte 1\n", "Dyrektywa .byte przed org w linii 2."},
        {"org $2000\nlda $0100\n", "ORV generuje LDA pamieci tylko dla strony zerowej, linia 2."},
        {"org $2000\nldx $FFFF\n", "ORV generuje LDX pamieci tylko dla strony zerowej, linia 2."},
        {"org $2000\nldy 256\n", "ORV generuje LDY pamieci tylko dla strony zerowej, linia 2."},
        {"org $2000\nnop\n", "Brak liczby w linii 2."},
        {"org $2000\n  nop $10 ; x\n", "Nieznana instrukcja w linii 2: nop $10"},
        {"org $2000\nsta #5\n", "Nieobslugiwany tryb immediate w linii 2: sta #5"},
        {"org $2000\nlda #256\n", "Wartosc immediate poza zakresem w linii 2."},
        {"org $2000\n.byte 1,,2\n", "Brak liczby w linii 2."},
        {"org $2000\n.byte 1,\n", "Brak liczby w linii 2."},
        {"org $2000\n.byte $100\n", "Wartosc .byte poza zakresem w linii 2."},
        {"org $2000\n.byte 1 2\n", "Nieprawidlowa liczba \"1 2\" w linii 2."},
        {"org $2000\nloop: jmp loop\n", "Nieprawidlowa liczba \"jmp loop\" w linii 2."},
        {"org $10000\n", "Nieprawidlowa liczba \"$10000\" w linii 1."},
        {"org $2000\n.byte 1\norg $2000\n.byte 2\n", "Segmenty XEX nachodza na siebie: $2000-$2000 i $2000-$2000."},
        {"org $FFFF\nsta $0200\n", "Segment XEX od $FFFF ma zbyt duzy rozmiar: 3 bajtow."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageOf([&] { AssembleXexSource(c.Source); }), c.Message) << c.Source;
}

TEST(XexAssembler, ReadsNumbers)
{
    struct Case {
        const char* Text;
        int Value; // -1: refused
    };
    // Leading zeros do not mean octal: 0010 is ten. The twenty-digit number is larger than 64 bits
    // can hold, so it must be refused rather than wrap into range.
    const std::vector<Case> cases = {
        {"0", 0},       {" 65535 ", 65535}, {"$ffFF", 0xFFFF}, {"0x1f", 0x1F}, {"0X00ab", 0xAB},
        {"0010", 10},   {"65536", -1},      {"$10000", -1},    {"-1", -1},     {"+1", -1},
        {"$", -1},      {"0x", -1},         {"12a", -1},       {"$1G", -1},    {"99999999999999999999", -1},
    };
    for (const Case& c : cases) {
        // Accepted values run from 0 to 65535, which leaves -1 free to mark a refusal.
        if (c.Value >= 0)
            EXPECT_EQ(ParseXexNumber(c.Text, 4), c.Value) << c.Text;
        else
            EXPECT_EQ(MessageOf([&] { ParseXexNumber(c.Text, 4); }),
                      "Nieprawidlowa liczba \"" + std::string(c.Text) + "\" w linii 4.")
                << c.Text;
    }
    // Blank text counts as a missing number, not as an invalid one.
    EXPECT_EQ(MessageOf([] { ParseXexNumber(" \t", 9); }), "Brak liczby w linii 9.");
}

} // namespace
} // namespace orvik
