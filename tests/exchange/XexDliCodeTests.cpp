#include "exchange/XexDliCode.h"

#include "exchange/ExchangeTestSupport.h"
#include "exchange/XexTestMachine.h"
#include "model/CharacterGraphics.h"
#include "model/DliHardwareLimits.h"

#include <gtest/gtest.h>

namespace orvik::xex_dli_code_tests {
namespace {

using test::AddColor;
using test::MessageOf;
using TBytes = std::vector<std::uint8_t>;
using enum TAtariColorRegister;
using enum TDliPmgRegister;

constexpr std::uint16_t COLPF1 = 0xD017, COLPF2 = 0xD018, COLBK = 0xD01A;

// A normal-width bitmap screen of 192 image lines without players, each line on the given scanlines.
TDliScreenTiming BitmapScreen(int scanlinesPerLine = 1)
{
    TDliScreenTiming screen;
    screen.ScanlinesPerModeLine = scanlinesPerLine;
    screen.ScanlinesPerImageLine = scanlinesPerLine;
    screen.ModeLines = 192;
    return screen;
}

TDliXexEvent Event(int line, TDliXexSteps steps)
{
    TDliXexEvent event;
    event.Line = line;
    event.Steps = std::move(steps);
    return event;
}

// The code of the routine that starts at AStart inside ACode (placed at ABase).
TBytes RoutineBytes(const TBytes& code, std::uint16_t base, std::uint16_t start, std::uint16_t end)
{
    return TBytes(code.begin() + (start - base), code.begin() + (end - base));
}

TEST(XexDliCode, HandlerBytesFollowThePageOfTheirSuccessor)
{
    struct Case {
        const char* Name;
        std::uint16_t DliAddress;
        std::uint16_t FirstHandler;
        std::uint16_t SecondHandler;
        TBytes VectorStores;
    };
    const std::vector<Case> cases = {
        // The second handler lies in the next page: both vector bytes are stored.
        {"other page", 0x26DC, 0x26F0, 0x2710, {0xA9, 0x10, 0x8D, 0x00, 0x02, 0xA9, 0x27, 0x8D, 0x01, 0x02}},
        // Same page: the high byte of VDSLST already holds it.
        {"same page", 0x2600, 0x2614, 0x262F, {0xA9, 0x2F, 0x8D, 0x00, 0x02}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDliXexEvents events = {Event(10, {{10, {{COLPF2, 0x34}, {COLBK, 0x00}}}}),
                                Event(20, {{20, {{COLPF1, 0x0F}}}})};
        const TXexDliCode code = BuildXexDliCode(c.DliAddress, {}, events, BitmapScreen(), 192);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].HandlerAddress, c.FirstHandler);
        EXPECT_EQ(events[1].HandlerAddress, c.SecondHandler);
        EXPECT_EQ(code.FirstHandlerAddress, c.FirstHandler);

        // Saves, preloads, WSYNC and the stores, then the vector, then the restores: only the
        // saves and the preloads come before the WSYNC.
        TBytes first = {0x85, 0xFD, 0x86, 0xFE, 0xA9, 0x34, 0xA2, 0x00, 0x8D,
                        0x0A, 0xD4, 0x8D, 0x18, 0xD0, 0x8E, 0x1A, 0xD0};
        first.insert(first.end(), c.VectorStores.begin(), c.VectorStores.end());
        first.insert(first.end(), {0xA5, 0xFD, 0xA6, 0xFE, 0x40});
        EXPECT_EQ(RoutineBytes(code.Code, c.DliAddress, c.FirstHandler, c.SecondHandler), first);

        // The vertical-blank routine: no reset, the forced vector to the first handler, the exit.
        const TBytes vblank = {0x85, 0xFD, 0x8D, 0x0A, 0xD4, 0xA9, static_cast<std::uint8_t>(c.FirstHandler & 0xFF),
                               0x8D, 0x00, 0x02, 0xA9, 0x26, 0x8D, 0x01, 0x02,
                               0xA5, 0xFD, 0x4C, 0x62, 0xE4};
        EXPECT_EQ(RoutineBytes(code.Code, c.DliAddress, c.DliAddress, c.FirstHandler), vblank);
        // The last handler sets no vector.
        const TBytes last = {0x85, 0xFD, 0xA9, 0x0F, 0x8D, 0x0A, 0xD4, 0x8D, 0x17, 0xD0, 0xA5, 0xFD, 0x40};
        EXPECT_EQ(RoutineBytes(code.Code, c.DliAddress, c.SecondHandler,
                               static_cast<std::uint16_t>(c.DliAddress + code.Code.size())),
                  last);
    }
}

TEST(XexDliCode, UpToThreeValuesWaitInRegistersAndLaterStoresReuseThem)
{
    struct Case {
        const char* Name;
        TDliXexActions Actions;
        TBytes Expected; // between the saves and the restores
    };
    const std::vector<Case> cases = {
        {"fourth value already held",
         {{0xD012, 0x10}, {0xD013, 0x20}, {0xD014, 0x10}, {0xD015, 0x20}},
         {0xA9, 0x10, 0xA2, 0x20, 0x8D, 0x0A, 0xD4, 0x8D, 0x12, 0xD0, 0x8E, 0x13, 0xD0, 0x8D, 0x14, 0xD0, 0x8E, 0x15,
          0xD0}},
        {"fourth value loaded fresh",
         {{0xD012, 0x10}, {0xD013, 0x20}, {0xD014, 0x30}, {0xD015, 0x40}},
         {0xA9, 0x10, 0xA2, 0x20, 0xA0, 0x30, 0x8D, 0x0A, 0xD4, 0x8D, 0x12, 0xD0,
          0x8E, 0x13, 0xD0, 0x8C, 0x14, 0xD0, 0xA9, 0x40, 0x8D, 0x15, 0xD0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDliXexEvents events = {Event(8, {{8, c.Actions}})};
        const TXexDliCode code = BuildXexDliCode(0x3000, {}, events, BitmapScreen(), 192);
        const TBytes handler = RoutineBytes(code.Code, 0x3000, events[0].HandlerAddress,
                                            static_cast<std::uint16_t>(0x3000 + code.Code.size()));
        TBytes expected = {0x85, 0xFD, 0x86, 0xFE, 0x84, 0xFF};
        expected.insert(expected.end(), c.Expected.begin(), c.Expected.end());
        expected.insert(expected.end(), {0xA5, 0xFD, 0xA6, 0xFE, 0xA4, 0xFF, 0x40});
        EXPECT_EQ(handler, expected);
    }
}

// The margin from ANTIC's fetches costs a handler that serves one line of a bitmap screen nothing:
// on every playfield width, with players or without, its bytes are the plain ones: saves, up to
// three preloads, one WSYNC, the stores, the restores.
TEST(XexDliCode, AHandlerOfOneLineKeepsItsBytesOnEveryBitmapScreen)
{
    for (const int bytes : {32, 40, 48})
        for (const bool players : {false, true})
            for (const int scanlines : {1, 2})
                for (int n = 1; n <= 4; ++n) {
                    SCOPED_TRACE(std::to_string(bytes) + " bytes, " + (players ? "players, " : "") +
                                 std::to_string(scanlines) + " scanlines a line, " + std::to_string(n) + " stores");
                    TDliScreenTiming screen = BitmapScreen(scanlines);
                    screen.PlayfieldBytes = bytes;
                    screen.PlayerDma = players;
                    screen.ModeLines = 192 / scanlines;
                    TDliXexActions actions;
                    for (int i = 0; i < n; ++i)
                        actions.push_back({static_cast<std::uint16_t>(0xD016 + i), static_cast<std::uint8_t>(0x40 + i)});
                    TDliXexEvents events = {Event(60, {{60, actions}})};
                    const TXexDliCode code = BuildXexDliCode(0x3000, {}, events, screen, 96);
                    const TBytes handler = RoutineBytes(code.Code, 0x3000, events[0].HandlerAddress,
                                                        static_cast<std::uint16_t>(0x3000 + code.Code.size()));
                    TBytes expected = {0x85, 0xFD, 0x86, 0xFE, 0x84, 0xFF};
                    expected.resize(static_cast<std::size_t>(2 * std::min(n, 3)));
                    static const std::uint8_t loads[] = {0xA9, 0xA2, 0xA0}, stores[] = {0x8D, 0x8E, 0x8C};
                    for (int i = 0; i < std::min(n, 3); ++i)
                        expected.insert(expected.end(), {loads[i], static_cast<std::uint8_t>(0x40 + i)});
                    expected.insert(expected.end(), {0x8D, 0x0A, 0xD4});
                    for (int i = 0; i < n; ++i) {
                        if (i == 3) expected.insert(expected.end(), {0xA9, static_cast<std::uint8_t>(0x40 + i)});
                        expected.insert(expected.end(), {i < 3 ? stores[i] : std::uint8_t{0x8D},
                                                         static_cast<std::uint8_t>(0x16 + i), 0xD0});
                    }
                    static const TBytes restores = {0xA5, 0xFD, 0xA6, 0xFE, 0xA4, 0xFF};
                    expected.insert(expected.end(), restores.begin(), restores.begin() + 2 * std::min(n, 3));
                    expected.push_back(0x40);
                    EXPECT_EQ(handler, expected);
                }
}

TEST(XexDliCode, EventsComeFromEnabledChangesBelowTheImageHeight)
{
    TDliColorProgram program;
    AddColor(program, 0, acrCOLBK, 0x11);                   // line 0: the caller's base values
    AddColor(program, 30, acrCOLPF0, 0x22).Enabled = false; // disabled
    program.Add().Line = 40;                                // changes nothing
    AddColor(program, 192, acrCOLBK, 0x33);                 // below the picture
    AddColor(program, 50, acrCOLBK, 0x44);
    AddColor(program, 20, acrCOLPF0, 0x55);
    // Two entries on one line act together; where both change a register the later one wins.
    AddColor(program, 50, acrCOLPF1, 0x66);
    AddColor(program, 50, acrCOLBK, 0x77);
    TDliColorEntry& pmg = program.Add();
    pmg.Line = 60;
    pmg.PmgRegisterMask = {dprHPOSP0, dprSIZEP0, dprPRIOR};
    pmg.PmgRegisterValues[dprHPOSP0] = 100;
    pmg.PmgRegisterValues[dprSIZEP0] = 3;
    pmg.PmgRegisterValues[dprPRIOR] = 0xF1;

    EXPECT_TRUE(HasXexDliEntries(&program, 192));
    const TDliXexEvents events =
        BuildXexDliEvents(&program, 192, nullptr, 0x5000, TAtariGraphicsMode::agmGtiaSixteenShades,
                          TPmgScreenWidthMode::pswNormal, TPmgScreenWidthMode::pswWide, 1);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].Line, 20);
    EXPECT_EQ(events[0].Steps, (TDliXexSteps{{20, {{0xD016, 0x55}}}}));
    EXPECT_EQ(events[1].Steps, (TDliXexSteps{{50, {{0xD017, 0x66}, {COLBK, 0x77}}}}));
    // Positions move to the wide playfield's edge (16 colour clocks left), PRIOR keeps the GTIA bits.
    EXPECT_EQ(events[2].Steps, (TDliXexSteps{{60, {{0xD000, 84}, {0xD008, 3}, {0xD01B, 0x71}}}}));

    TDliColorProgram quiet;
    AddColor(quiet, 30, acrCOLBK, 1).Enabled = false;
    quiet.Add().Line = 10;
    AddColor(quiet, 100, acrCOLBK, 1);
    EXPECT_FALSE(HasXexDliEntries(&quiet, 100));
    EXPECT_TRUE(HasXexDliEntries(&quiet, 101));
    EXPECT_FALSE(HasXexDliEntries(nullptr, 192));
    EXPECT_FALSE(HasXexDliEntries(&program, 0));
}

TEST(XexDliCode, ChangesInsideACharacterRowShareOneHandler)
{
    TCharacterDocument characters;
    characters.AddCharacterSet();
    characters.AddCharacterSet();
    characters.Screen().Resize(40, 3);
    characters.Screen().SetLineCharacterSet(1, 1);
    characters.Screen().SetLineCharacterSet(2, 1);
    TDliColorProgram program;
    AddColor(program, 3, acrCOLPF0, 0x10);
    AddColor(program, 5, acrCOLPF1, 0x20);
    AddColor(program, 13, acrCOLPF2, 0x30);
    AddColor(program, 8, acrCOLBK, 0x40);
    AddColor(program, 9, acrCOLBK, 0x50);

    TDliXexEvents events = BuildXexDliEvents(&program, 24, &characters, 0x5000, TAtariGraphicsMode::agmFiveColorChar,
                                             TPmgScreenWidthMode::pswNormal, TPmgScreenWidthMode::pswNormal, 8);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].Line, 0);
    EXPECT_EQ(events[0].Steps, (TDliXexSteps{{3, {{0xD016, 0x10}}}, {5, {{0xD017, 0x20}}}}));
    EXPECT_EQ(events[1].Line, 8);
    // The character set changes first, ahead of the colour stored on the same line.
    EXPECT_EQ(events[1].Steps,
              (TDliXexSteps{{8, {{0xD409, 0x54}, {COLBK, 0x40}}}, {9, {{COLBK, 0x50}}}, {13, {{0xD018, 0x30}}}}));

    const TDliXexActions reset =
        BuildXexResetActions(DefaultColorRegisters(), TDliPmgRegisters{}, &program, &characters, 0x5000, 24);
    EXPECT_EQ(reset, (TDliXexActions{{0xD016, 0x28}, {0xD017, 0xCA}, {0xD018, 0x94}, {COLBK, 0x00}, {0xD409, 0x50}}));

    // The vertical-blank routine brings back the top of the picture only. The first row's changes
    // come from an interrupt on the blank line above the picture: four scanlines down for line 3,
    // two more for line 5. The handler of row 1 waits one scanline for line 8, once more for line
    // 9 and four more for line 13. A picture with no blank line above has its first row's stores
    // go with the second row's first line, CHBASE still first.
    using TTimed = std::vector<std::pair<std::uint16_t, int>>;
    struct Case {
        const char* Name;
        int BlankScanlinesAbove;
        std::vector<int> Lines;       // the lines the display list marks
        std::vector<TTimed> Handlers; // the register stores of each, with the WSYNCs before them
    };
    const std::vector<Case> cases = {
        {"blank lines above",
         24,
         {0, 8},
         {{{0xD016, 4}, {0xD017, 6}}, {{0xD409, 1}, {COLBK, 1}, {COLBK, 2}, {0xD018, 6}}}},
        {"no blank line above",
         0,
         {8},
         {{{0xD409, 1}, {0xD016, 1}, {0xD017, 1}, {COLBK, 1}, {COLBK, 2}, {0xD018, 6}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDliScreenTiming screen;
        screen.CharacterRows = true;
        screen.ScanlinesPerModeLine = 8;
        screen.ModeLines = 3;
        screen.BlankScanlinesAbove = c.BlankScanlinesAbove;
        TDliXexEvents laid = events;
        const TXexDliCode code = BuildXexDliCode(0x2600, reset, laid, screen, 24);
        std::vector<int> lines;
        for (const TDliXexEvent& event : laid) lines.push_back(event.Line);
        ASSERT_EQ(lines, c.Lines);
        test::TXexTestMachine machine;
        machine.Load({{0x2600, code.Code}});
        auto registerStores = [&machine] {
            TTimed timed;
            for (const auto& w : machine.Writes)
                if (w.Address >= 0xD000) timed.emplace_back(w.Address, w.Wsyncs);
            return timed;
        };
        ASSERT_EQ(machine.Run(0x2600), test::TXexTestMachine::TStop::VblankExit);
        EXPECT_EQ(registerStores(), (TTimed{{0xD016, 1}, {0xD017, 1}, {0xD018, 1}, {COLBK, 1}, {0xD409, 1}}));
        for (std::size_t h = 0; h < laid.size(); ++h) {
            ASSERT_EQ(machine.Run(laid[h].HandlerAddress), test::TXexTestMachine::TStop::Rti);
            EXPECT_EQ(registerStores(), c.Handlers[h]) << "handler " << h;
        }
    }
}

// An interrupt that would come on the scanline of the previous handler's last stores finds that
// handler still at work: the handler serves it with one more WSYNC per scanline instead. One
// scanline free between them keeps the handlers apart.
TEST(XexDliCode, AdjacentEventsShareOneHandlerUntilAScanlineIsFree)
{
    struct Case {
        const char* Name;
        int ScanlinesPerLine;
        std::vector<std::vector<int>> Events; // the step lines of each event; the first is its line
        std::vector<int> Handlers;            // the lines the display list marks
        std::vector<int> FirstHandlerWsyncs;  // per step of the first handler: WSYNCs before its store
    };
    const std::vector<Case> cases = {
        {"lines in a row, then a gap", 1, {{10}, {11}, {12}, {14}}, {10, 14}, {1, 2, 3}},
        {"doubled lines", 2, {{10}, {11}}, {10, 11}, {1}},
        {"a row's last scanline, then the next row", 1, {{8, 15}, {16}}, {8}, {1, 8, 9}},
        {"a free scanline before the next row", 1, {{8, 14}, {16, 17}}, {8, 16}, {1, 7}},
        {"rows of doubled scanlines", 2, {{8, 15}, {16}}, {8, 16}, {1, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDliXexEvents events;
        for (const std::vector<int>& lines : c.Events) {
            TDliXexSteps steps;
            for (const int line : lines) steps.push_back({line, {{COLBK, static_cast<std::uint8_t>(line)}}});
            events.push_back(Event(lines.front(), steps));
        }
        const TXexDliCode code = BuildXexDliCode(0x3000, {}, events, BitmapScreen(c.ScanlinesPerLine), 192);
        std::vector<int> handlers;
        for (const TDliXexEvent& event : events) handlers.push_back(event.Line);
        EXPECT_EQ(handlers, c.Handlers);

        test::TXexTestMachine machine;
        machine.Load({{0x3000, code.Code}});
        ASSERT_EQ(machine.Run(events.front().HandlerAddress), test::TXexTestMachine::TStop::Rti);
        std::vector<int> wsyncs;
        for (const auto& w : machine.Writes)
            if (w.Address == COLBK) wsyncs.push_back(w.Wsyncs);
        EXPECT_EQ(wsyncs, c.FirstHandlerWsyncs);
    }
}

TEST(XexDliCode, LayoutThatNeverSettlesFallsBackToFixedSizes)
{
    // The vertical-blank routine at $260D is 25 bytes long and so ends at $2626, where the first
    // handler starts; its address then holds $26 in both bytes, and the routine can skip loading
    // the high byte again, which moves the handler to $2624, whose address needs that load again:
    // the relaxation flips between the two for ever.
    TDliXexEvents events = {Event(10, {{10, {{COLBK, 0x40}}}})};
    const TXexDliCode code = BuildXexDliCode(0x260D, {{COLBK, 0x19}}, events, BitmapScreen(), 192);
    test::TXexTestMachine machine;
    machine.Load({{0x260D, code.Code}});
    const std::vector<std::uint16_t> starts = machine.RoutineStarts(0x260D, code.Code.size());
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(events[0].HandlerAddress, starts[1]);
    EXPECT_EQ(code.FirstHandlerAddress, starts[1]);
    machine.Memory[0x0201] = 0x26;
    ASSERT_EQ(machine.Run(0x260D), test::TXexTestMachine::TStop::VblankExit);
    EXPECT_EQ(machine.Word(0x0200), starts[1]);
}

TEST(XexDliCode, VectorsPointAtTheFirstByteOfEveryHandler)
{
    // Many handlers of different sizes cross several pages.
    TDliXexEvents events;
    for (int line = 1; line < 120; line += 3) {
        TDliXexActions actions;
        for (int i = 0; i <= line % 5; ++i)
            actions.push_back({static_cast<std::uint16_t>(0xD012 + i), static_cast<std::uint8_t>(line + i * 7)});
        events.push_back(Event(line, {{line, actions}}));
    }
    for (const std::uint16_t base : {0x2600, 0x26F3, 0x3FC1}) {
        SCOPED_TRACE(base);
        TDliXexEvents laid = events;
        const TXexDliCode code = BuildXexDliCode(base, {{COLBK, 0x12}}, laid, BitmapScreen(), 192);
        test::TXexTestMachine machine;
        machine.Load({{base, code.Code}});
        const std::vector<std::uint16_t> starts = machine.RoutineStarts(base, code.Code.size());
        ASSERT_EQ(starts.size(), laid.size() + 1);
        machine.Memory[0x0201] = static_cast<std::uint8_t>(base >> 8);
        ASSERT_EQ(machine.Run(base), test::TXexTestMachine::TStop::VblankExit);
        for (std::size_t j = 0; j < laid.size(); ++j) {
            EXPECT_EQ(laid[j].HandlerAddress, starts[j + 1]);
            ASSERT_EQ(machine.Word(0x0200), starts[j + 1]) << "vector into handler " << j;
            ASSERT_EQ(machine.Run(machine.Word(0x0200)), test::TXexTestMachine::TStop::Rti);
        }
    }
}

TEST(XexDliCode, CodeThatDoesNotFitBelowTheTopOfMemoryIsRefused)
{
    TDliXexEvents events = {Event(10, {{10, {{COLBK, 0x40}}}}), Event(20, {{20, {{COLBK, 0x41}}}})};
    EXPECT_EQ(MessageOf([&] { BuildXexDliCode(0xFFE0, {}, events, BitmapScreen(), 192); }),
              "Kod DLI XEX wychodzi poza pamiec Atari.");
    // A lone routine is six bytes (WSYNC, exit): it may end on $FFFF, not past it.
    TDliXexEvents none;
    EXPECT_EQ(BuildXexDliCode(0xFFFA, {}, none, BitmapScreen(), 192).Code.size(), 6u);
    EXPECT_EQ(MessageOf([&] { BuildXexDliCode(0xFFFB, {}, none, BitmapScreen(), 192); }),
              "Kod DLI XEX wychodzi poza pamiec Atari.");
}

// The estimate the DLI window and the XEX export's question show counts the handler the export
// writes: for a line with a handler of its own, whose successor lies in another page, all its
// cycles from the entry to the RTI; for every line, those from the end of its WSYNC to its last
// register store, also where adjacent lines share one handler.
TEST(XexDliCode, TheTimingEstimateCountsTheCyclesOfTheWrittenHandler)
{
    struct Case {
        int Colors;
        std::vector<TDliPmgRegister> Pmg;
    };
    const Case cases[] = {{1, {}},
                          {2, {}},
                          {3, {}},
                          {5, {}},
                          {9, {}},
                          {2, {dprHPOSP0, dprSIZEP0}},
                          {0, {dprHPOSP1, dprHPOSM0, dprSIZEM, dprPRIOR}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Colors) + " colours, " + std::to_string(c.Pmg.size()) + " PMG registers");
        // Values all different, also from the line before, so that no store can reuse a register.
        auto addEntry = [&c](TDliColorProgram& program, int line) {
            TDliColorEntry& entry = program.Add();
            entry.Line = static_cast<std::uint16_t>(line);
            for (int r = 0; r < c.Colors; ++r) {
                const auto reg = static_cast<TAtariColorRegister>(r);
                entry.RegisterMask.Include(reg);
                entry.RegisterValues[reg] = static_cast<std::uint8_t>(line + 2 * r);
            }
            for (std::size_t i = 0; i < c.Pmg.size(); ++i) {
                entry.PmgRegisterMask.Include(c.Pmg[i]);
                entry.PmgRegisterValues[c.Pmg[i]] = static_cast<std::uint8_t>(line + 0x31 + 2 * i);
            }
        };
        auto eventsOf = [](const TDliColorProgram& program) {
            return BuildXexDliEvents(&program, 192, nullptr, 0, TAtariGraphicsMode::agmFourColorWide,
                                     TPmgScreenWidthMode::pswNormal, TPmgScreenWidthMode::pswNormal, 1);
        };
        TDliColorProgram alone;
        addEntry(alone, 20);
        AddColor(alone, 30, acrCOLBK, 0x02);
        const TDliXexEvents events = eventsOf(alone);
        ASSERT_EQ(events.size(), 2u);
        // Placed so that the second handler starts in the next page.
        TDliXexEvents laid;
        TXexDliCode code;
        std::uint16_t base = 0x2600;
        for (; base < 0x2700; ++base) {
            laid = events;
            code = BuildXexDliCode(base, {}, laid, BitmapScreen(), 192);
            if ((laid[0].HandlerAddress >> 8) != (laid[1].HandlerAddress >> 8)) break;
        }
        ASSERT_LT(base, 0x2700);

        test::TXexTestMachine machine;
        machine.Load({{base, code.Code}});
        machine.Memory[0x0201] = static_cast<std::uint8_t>(laid[0].HandlerAddress >> 8);
        ASSERT_EQ(machine.Run(laid[0].HandlerAddress), test::TXexTestMachine::TStop::Rti);
        ASSERT_EQ(machine.Word(0x0200), laid[1].HandlerAddress);
        ASSERT_EQ(machine.WsyncCycles.size(), 1u);
        int lastRegisterStore = 0;
        for (const auto& w : machine.Writes)
            if (w.Address >= 0xD000) lastRegisterStore = w.Cycles;

        TDliHardwareTiming timing;
        EstimateDliProgramLineTiming(&alone, 192, alone.GetEntry(0).Line, nullptr, timing);
        EXPECT_EQ(timing.TotalCycles, machine.Cycles);
        EXPECT_EQ(timing.CriticalCycles, lastRegisterStore - machine.WsyncCycles.front());

        // Lines 20 and 21 share one handler: a WSYNC for each, each followed by its line's stores.
        TDliColorProgram run;
        addEntry(run, 20);
        addEntry(run, 21);
        TDliXexEvents joined = eventsOf(run);
        code = BuildXexDliCode(0x2600, {}, joined, BitmapScreen(), 192);
        ASSERT_EQ(joined.size(), 1u);
        machine.Load({{0x2600, code.Code}});
        ASSERT_EQ(machine.Run(joined[0].HandlerAddress), test::TXexTestMachine::TStop::Rti);
        ASSERT_EQ(machine.WsyncCycles.size(), 2u);
        for (int step = 0; step < 2; ++step) {
            lastRegisterStore = 0;
            for (const auto& w : machine.Writes)
                if (w.Address >= 0xD000 && w.Wsyncs == step + 1) lastRegisterStore = w.Cycles;
            EstimateDliProgramLineTiming(&run, 192, 20 + step, nullptr, timing);
            EXPECT_EQ(timing.CriticalCycles,
                      lastRegisterStore - machine.WsyncCycles[static_cast<std::size_t>(step)])
                << "line " << 20 + step;
        }
    }
}

TEST(XexDliCode, RiskReportListsOnlyEntriesThatMayMissTheBlank)
{
    TDliColorProgram program;
    AddColor(program, 5, acrCOLBK, 1); // cheap
    TDliColorEntry& heavy = program.Add();
    heavy.Line = 40;
    heavy.RegisterMask = TAtariColorRegisterSet::FromBits(0x1FF);
    TDliColorEntry& disabled = program.Add();
    disabled.Assign(&heavy);
    disabled.Enabled = false;
    TDliColorEntry& below = program.Add();
    below.Assign(&heavy);
    below.Line = 100;

    // All nine colour registers: the playfield's five and the players' four.
    TDliHardwareTiming timing;
    EstimateDliLineTiming(5, 4, 0, timing);
    ASSERT_NE(timing.Risk, TDliHardwareRisk::dhrNone);
    EXPECT_EQ(XexDliRiskReport(&program, 100), "Eksport XEX wykryl ryzykowne wpisy DLI:\r\n\r\nLinia 40: " +
                                                   timing.Summary + "\r\n" + timing.Details + "\r\n\r\n");
    EXPECT_EQ(XexDliRiskReport(&program, 30), "");
    EXPECT_EQ(XexDliRiskReport(nullptr, 100), "");
}

// Entries on one line go out as one step: the question rates the line with all their registers,
// once, as the DLI window and the timing bar do, though no entry alone is at risk.
TEST(XexDliCode, RiskReportRatesALineWithAllItsEntries)
{
    TDliColorProgram program;
    TDliColorEntry& first = program.Add();
    first.Line = 10;
    first.RegisterMask = TAtariColorRegisterSet::FromBits(0x1C0); // COLPF2, COLPF3, COLBK
    TDliColorEntry& second = program.Add();
    second.Line = 10;
    second.RegisterMask = TAtariColorRegisterSet::FromBits(0x030); // COLPF0, COLPF1
    for (const TDliColorEntry* entry : {&first, &second}) {
        TDliHardwareTiming alone;
        EstimateDliLineTiming(entry->RegisterMask.Count(), entry->PmgRegisterMask.Count(), 0, alone);
        ASSERT_EQ(alone.Risk, TDliHardwareRisk::dhrNone);
    }

    TDliHardwareTiming line;
    EstimateDliProgramLineTiming(&program, 100, 10, nullptr, line);
    ASSERT_EQ(line.PlayfieldRegisterCount, 5);
    ASSERT_NE(line.Risk, TDliHardwareRisk::dhrNone);
    EXPECT_EQ(XexDliRiskReport(&program, 100), "Eksport XEX wykryl ryzykowne wpisy DLI:\r\n\r\nLinia 10: " +
                                                   line.Summary + "\r\n" + line.Details + "\r\n\r\n");
}

} // namespace
} // namespace orvik::xex_dli_code_tests
