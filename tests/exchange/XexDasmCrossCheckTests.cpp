// Checks the built-in assembler, and the programs the viewer builder writes as source, against an
// independent assembler that reads the same syntax.
#include "exchange/XexAssembler.h"

#include "exchange/DasmSupport.h"
#include "exchange/XexViewerProgram.h"
#include "model/CharacterGraphics.h"
#include "model/DliColorProgram.h"
#include "model/PixelImage.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvik::xex_dasm_cross_check_tests {
namespace {

using test::BitmapInputs;
using test::PatternPicture;
using TBytes = std::vector<std::uint8_t>;
using enum TAtariColorRegister;
using enum TAtariGraphicsMode;

// Appends one entry that changes just the listed registers; the others stay out of its mask.
// Values are cut to a byte, so callers may pass sums above 255.
void AddColors(TDliColorProgram& program, int line, std::initializer_list<std::pair<TAtariColorRegister, int>> values)
{
    TDliColorEntry& entry = program.Add();
    entry.Line = static_cast<std::uint16_t>(line);
    for (const auto& [reg, value] : values) {
        entry.RegisterMask.Include(reg);
        entry.RegisterValues[reg] = static_cast<std::uint8_t>(value);
    }
}

// Every instruction form the code generator uses, with both store widths at their limits.
const TBytes AllInstructions = {0x78, 0xA9, 0x00, 0x8D, 0x0E, 0xD4, 0x8D, 0x00, 0xD4, 0xA2, 0x34, 0xA0, 0x81,
                                0x8E, 0x18, 0xD0, 0x8C, 0xC6, 0x02, 0x85, 0xFD, 0x86, 0xFE, 0x84, 0xFF, 0xA5,
                                0xFD, 0xA6, 0xFE, 0xA4, 0x00, 0x8D, 0x00, 0x01, 0x58, 0x40, 0x4C, 0x62, 0xE4};

// One source text and the segments that both assemblers must make of it.
struct TCrossCheckCase {
    std::string Name;
    std::string Source;
    TXexSegments Expected;
};

// Here the input segments are themselves the expected result, so a mistake in the renderer shows
// up as well as one in either assembler.
TCrossCheckCase RenderedCase(std::string name, const TXexSegments& segments)
{
    // Segments at other addresses are written as .byte rows, even when their bytes would read as
    // instructions.
    const std::uint16_t codeStarts[] = {0x2000, 0x2600};
    return {std::move(name), RenderXexSegmentsSource(segments, codeStarts), segments};
}

// Takes the text and the segments from two separate builder calls on the same inputs, so the case
// also proves that these agree. The inputs point at documents owned by the test, which must live
// until this returns.
TCrossCheckCase ViewerCase(std::string name, const TXexProgramInputs& inputs)
{
    return {std::move(name), BuildXexSourceText(inputs), BuildXexProgramSegments(inputs)};
}

// The one test that needs dasm: every source below must give the same segments, in the same
// order, from our assembler, from dasm, and as the builder made them.
TEST(XexDasmCrossCheck, BothAssemblersGiveTheSameSegments)
{
    if (!test::DasmInstalled()) GTEST_SKIP() << test::DasmMissingMessage;

    std::vector<TCrossCheckCase> cases;
    TBytes data(40);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(0xFF - i * 5);
    // The list is deliberately not sorted by address: $02E0 comes first and must stay there
    // through both assemblers.
    cases.push_back(RenderedCase("every instruction form", {{0x02E0, {0x00, 0x20}},
                                                             {0x2000, AllInstructions},
                                                             {0x2400, {0x70, 0x70, 0x4E, 0x00, 0x40, 0x41, 0x00, 0x24}},
                                                             {0x2600, AllInstructions},
                                                             {0x4000, data},
                                                             {0xFFFF, {0x60}}}));
    // The source uses spellings the renderer does not write, so the expected bytes are given by
    // hand. 53274 is $D01A and needs the three-byte store, while 255 still fits the two-byte one.
    cases.push_back({"written by hand: any case, decimal operands, comments and labels",
                     "    ORG $2000\r\nstart:\r\n    LDA #1 ; first\r\n    Sta 53274\r\n    stx 255\r\n"
                     "    ldy 16\r\n    JMP 8192\r\n    org 0x2100\r\n    .BYTE 1,$FF,255,0\r\n",
                     {{0x2000, {0xA9, 0x01, 0x8D, 0x1A, 0xD0, 0x86, 0xFF, 0xA4, 0x10, 0x4C, 0x00, 0x20}},
                      {0x2100, {0x01, 0xFF, 0xFF, 0x00}}}});

    const auto bitmap = PatternPicture(160, 192, 3);
    const TXexProgramInputs plain = BitmapInputs(*bitmap, agmFourColorWide);
    cases.push_back(ViewerCase("plain bitmap viewer", plain));

    // Handlers of one to five stores on many lines spread the DLI code over several pages.
    TDliColorProgram busy;
    AddColors(busy, 0, {{acrCOLBK, 0x02}});
    for (int line = 2; line < 190; line += 3) {
        const int stores = 1 + line % 5;
        TDliColorEntry& entry = busy.Add();
        entry.Line = static_cast<std::uint16_t>(line);
        for (int r = 0; r < stores; ++r) {
            // Registers 4 to 8 are the playfield colours and the background, so five stores end at
            // COLBK.
            const auto reg = static_cast<TAtariColorRegister>(4 + r);
            entry.RegisterMask.Include(reg);
            // Each line here leaves 2 when divided by 3, so the values are line, line + 2, line +
            // 4 and so on. They all differ within a handler, which keeps a later store from
            // reusing a loaded value.
            entry.RegisterValues[reg] = static_cast<std::uint8_t>(line + r * (line % 3));
        }
    }
    TPmgDocument doubleLine;
    doubleLine.SetEnabled(true);
    doubleLine.SetBasePage(0x38);
    doubleLine.SetPlayerVisible({true, true, false, false});
    doubleLine.SetPlayerHPos({90, 140, 0, 0});
    for (int row = 20; row < 60; ++row) doubleLine.SetPlayerByte(1, row, static_cast<std::uint8_t>(row));
    TXexProgramInputs dli = plain;
    dli.DliProgram = &busy;
    dli.PmgDocument = &doubleLine;
    // Only sixteen bytes remain before $2700, so the code crosses a page almost at once and has to
    // change the high byte of the vector.
    dli.Layout.DliAddress = 0x26F0;
    cases.push_back(ViewerCase("bitmap with a busy DLI program and players", dli));

    // Three character sets changing between rows, colour changes inside rows, single-line players.
    const auto cellsImage = std::make_unique<TPixelImage>(160, 192);
    TCharacterDocument characters;
    for (int s = 0; s < 3; ++s) {
        TCharacterSet& set = characters.AddCharacterSet();
        // The sets differ by s in each byte, so a mix-up between them changes the segments.
        for (int i = 0; i < CharacterSetDataSize; ++i) set.SetByte(i, static_cast<std::uint8_t>(i * 7 + s));
    }
    characters.SetGraphicsMode(agmFiveColorChar);
    characters.Screen().Resize(40, 24);
    for (int y = 0; y < 24; ++y) {
        // The set changes every three rows: rows 0 to 2 use set 0, rows 3 to 5 set 1, and row 9 is
        // back at set 0.
        characters.Screen().SetLineCharacterSet(y, static_cast<std::uint16_t>((y / 3) % 3));
        for (int x = 0; x < 40; ++x) characters.Screen().SetCell(x, y, static_cast<std::uint8_t>(x * 3 + y));
    }
    TDliColorProgram rows;
    AddColors(rows, 3, {{acrCOLPF0, 0x44}});
    AddColors(rows, 17, {{acrCOLPF1, 0x0A}, {acrCOLPF2, 0x34}, {acrCOLPF3, 0x56}, {acrCOLBK, 0x78}});
    AddColors(rows, 20, {{acrCOLBK, 0x66}});
    TPmgDocument singleLine;
    singleLine.SetEnabled(true);
    singleLine.SetResolution(TPmgResolution::pmrSingleLine);
    singleLine.SetBasePage(0x78);
    singleLine.SetMissileVisible({true, false, false, false});
    singleLine.SetMissileHPos({100, 0, 0, 0});
    for (int row = 40; row < 90; ++row) singleLine.SetMissileLineByte(row, 0x03);
    TXexProgramInputs text;
    text.Image = cellsImage.get();
    text.GraphicsMode = agmFiveColorChar;
    text.ColorRegisters = DefaultColorRegisters();
    text.CharacterDocument = &characters;
    text.DliProgram = &rows;
    text.PmgDocument = &singleLine;
    cases.push_back(ViewerCase("character screen with set changes, DLI and players", text));

    // Every row shown four times, each mode line loading its address again.
    const auto shades = PatternPicture(80, 60, 15);
    TDliColorProgram gtiaProgram;
    AddColors(gtiaProgram, 30, {{acrCOLBK, 0x80}});
    TXexProgramInputs gtia = BitmapInputs(*shades, agmGtiaSixteenShades);
    gtia.ProportionalPixels = true;
    gtia.DliProgram = &gtiaProgram;
    gtia.Layout.DliAddress = 0x2800; // the list of 240 mode lines reaches past $2600
    cases.push_back(ViewerCase("GTIA shades with repeated lines", gtia));

    // A wide character screen with three changes on every line: steps that wait with loads of A
    // instead of a WSYNC, and steps with fewer values waiting in the registers.
    const auto wideImage = std::make_unique<TPixelImage>(192, 192);
    TCharacterDocument wide;
    wide.SetGraphicsMode(agmFiveColorChar);
    wide.AddCharacterSet();
    wide.Screen().Resize(48, 24);
    TDliColorProgram everyLine;
    for (int line = 8; line < 192; ++line)
        AddColors(everyLine, line, {{acrCOLBK, line * 2}, {acrCOLPF0, line * 2 + 0x52}, {acrCOLPF1, line * 2 + 0xA4}});
    TXexProgramInputs wideRows;
    wideRows.Image = wideImage.get();
    wideRows.GraphicsMode = agmFiveColorChar;
    wideRows.ColorRegisters = DefaultColorRegisters();
    wideRows.CharacterDocument = &wide;
    wideRows.DliProgram = &everyLine;
    cases.push_back(ViewerCase("wide character screen with changes on every line", wideRows));

    for (const TCrossCheckCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TXexSegments ours = AssembleXexSource(c.Source);
        // A mismatch here does not stop the case, so the dasm result below still shows which side
        // is wrong.
        EXPECT_EQ(ours, c.Expected);
        const test::TDasmResult dasm = test::AssembleWithDasm(c.Source);
        // A failed dasm run ends the whole test, including the cases after this one, and prints
        // what dasm said.
        ASSERT_TRUE(dasm.Succeeded) << dasm.Output;
        // The loop indexes both lists by the same i, so their sizes must match first.
        ASSERT_EQ(dasm.Segments.size(), ours.size());
        for (std::size_t i = 0; i < ours.size(); ++i)
            EXPECT_EQ(dasm.Segments[i], ours[i]) << "segment " << i << " at " << ours[i].StartAddress;
    }
}

} // namespace
} // namespace orvik::xex_dasm_cross_check_tests
