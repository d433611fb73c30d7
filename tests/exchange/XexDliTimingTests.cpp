// Exported DLI programs against the Atari's timing, and against the same timing with each of its
// constants one or two cycles off and the playfield's fetches up to three, as another machine may
// be: every handler reaches its WSYNC on
// the line its interrupt came on, no interrupt comes while a handler still runs, and every change
// is in place before its line's picture starts and stays until the line is drawn, or its line is
// rated a risk.
#include "exchange/ExchangeTestSupport.h"
#include "exchange/XexDliCode.h"
#include "exchange/XexFrameTiming.h"
#include "exchange/XexViewerProgram.h"
#include "model/CharacterGraphics.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/DliHardwareLimits.h"
#include "model/PixelImage.h"
#include "model/PmgGraphics.h"
#include "platform/Format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <map>
#include <memory>
#include <string>

namespace orvik::xex_dli_timing_tests {
namespace {

using enum TAtariColorRegister;
using enum TAtariGraphicsMode;
using test::TXexTimedFrame;

constexpr std::uint8_t PmgBasePage = 0x70;

// The screens of the table: bitmap mode E, and the character modes ANTIC 2, ANTIC 4 and ANTIC 5
// (ANTIC 4 with proportional pixels, every row on 16 scanlines).
enum class TScreenKind { Bitmap, Antic2, Antic4, Antic5 };

// What a row of the table exports: a picture of the normal (40 bytes) or the wide (48 bytes)
// playfield, with or without players, and its DLI program over the picture's lines.
struct TTimedPicture {
    std::string Name;
    bool Wide = false;
    bool Players = false;
    TScreenKind Screen = TScreenKind::Bitmap;
    std::function<void(TDliColorProgram&, int height)> Program;
    // Character rows; 0 for the most that fit 192 scanlines.
    int Rows = 0;
    // The rows at which the character set switches between the screen's two sets.
    std::vector<int> SetSwitchRows = {6, 7};
};

bool IsCharacterScreen(TScreenKind screen) { return screen != TScreenKind::Bitmap; }

// Scanlines an image line covers.
int ScanlinesPerLine(TScreenKind screen) { return screen == TScreenKind::Antic5 ? 2 : 1; }

int PictureHeight(const TTimedPicture& picture)
{
    if (!IsCharacterScreen(picture.Screen)) return 192;
    return (picture.Rows > 0 ? picture.Rows : 192 / 8 / ScanlinesPerLine(picture.Screen)) * 8;
}

// An entry on the line that sets the first registers of COLBK, COLPF0, COLPF1, COLPF2, each to its
// own value, different from the line's neighbours.
void AddChanges(TDliColorProgram& program, int line, const std::vector<TAtariColorRegister>& registers)
{
    TDliColorEntry& entry = program.Add();
    entry.Line = static_cast<std::uint16_t>(line);
    for (std::size_t r = 0; r < registers.size(); ++r) {
        entry.RegisterMask.Include(registers[r]);
        entry.RegisterValues[registers[r]] = static_cast<std::uint8_t>(line * 2 + int(r) * 0x52);
    }
}

void AddChanges(TDliColorProgram& program, int line, int registers)
{
    static const std::vector<TAtariColorRegister> order = {acrCOLBK, acrCOLPF0, acrCOLPF1, acrCOLPF2};
    AddChanges(program, line, std::vector<TAtariColorRegister>(order.begin(), order.begin() + registers));
}

class TExport {
public:
    explicit TExport(const TTimedPicture& picture) : Height(PictureHeight(picture))
    {
        const int columns = picture.Wide ? 48 : 40;
        const bool hires = picture.Screen == TScreenKind::Antic2;
        Image = test::PatternPicture(columns * (hires ? 8 : 4), Height, hires ? 1 : 3);
        const TAtariGraphicsMode mode =
            !IsCharacterScreen(picture.Screen) ? agmFourColorWide : (hires ? agmHiresChar : agmFiveColorChar);
        Inputs = test::BitmapInputs(*Image, mode);
        Inputs.ProportionalPixels = picture.Screen == TScreenKind::Antic5;
        if (IsCharacterScreen(picture.Screen)) {
            Characters.SetGraphicsMode(mode);
            Characters.AddCharacterSet();
            Characters.AddCharacterSet();
            Characters.Screen().Resize(columns, Height / 8);
            int set = 0;
            for (int row = 0; row < Characters.Screen().Height(); ++row) {
                if (std::ranges::find(picture.SetSwitchRows, row) != picture.SetSwitchRows.end()) set = 1 - set;
                Characters.Screen().SetLineCharacterSet(row, static_cast<std::uint16_t>(set));
            }
            Inputs.CharacterDocument = &Characters;
        }
        if (picture.Players) {
            Players.SetEnabled(true);
            Players.SetBasePage(PmgBasePage);
            Players.SetPlayerVisible({true, true, true, true});
            Players.SetPlayerHPos({60, 90, 120, 150});
            Players.SetMissileVisible({true, false, false, false});
            Players.SetPlayerColors({Inputs.ColorRegisters[acrCOLPM0], Inputs.ColorRegisters[acrCOLPM1],
                                     Inputs.ColorRegisters[acrCOLPM2], Inputs.ColorRegisters[acrCOLPM3]});
            for (int row = 10; row < 110; ++row) Players.SetPlayerByte(row % 4, row, 0x5A);
            Inputs.PmgDocument = &Players;
        }
        picture.Program(Program, Height);
        Inputs.DliProgram = &Program;
        ScanlinesPerImageLine = ScanlinesPerLine(picture.Screen);
    }

    int Height;
    int ScanlinesPerImageLine = 1;
    std::unique_ptr<TPixelImage> Image;
    TCharacterDocument Characters;
    TPmgDocument Players;
    TDliColorProgram Program;
    TXexProgramInputs Inputs;
};

// What the estimate says of the export's lines on its screen.
struct TRating {
    std::map<int, TDliColorEntry> Changes;
    std::map<int, TDliScreenMiss> Misses;
};

// The lines rated a deadline, with what makes each late.
std::map<int, TDliScreenMiss> LateLines(const TRating& rating)
{
    std::map<int, TDliScreenMiss> late;
    for (const auto& [line, miss] : rating.Misses)
        if (DliScreenMissIsLate(miss)) late.emplace(line, miss);
    return late;
}

TRating Rate(const TExport& exported)
{
    TRating rating;
    for (const TDliColorEntry& entry : MergedDliLineEntries(exported.Inputs.DliProgram))
        rating.Changes[entry.Line] = entry;
    if (const std::optional<TDliScreenTiming> screen = XexDliScreenTiming(exported.Inputs))
        rating.Misses =
            DliScreenMisses(DliLineChanges(exported.Inputs.DliProgram, exported.Height), exported.Height, *screen);
    return rating;
}

struct TFrameCheck {
    std::vector<std::string> Faults;
    // Image lines whose first scanline shows a wrong register when its picture starts.
    std::set<int> WrongLines;
    // The lines whose changes those registers should show.
    std::set<int> WrongChanges;
    int WrongAtEnd = 0;
    int WrongAtStart = 0;
};

// The cycle by which a line's changes must not yet show: the normal playfield's last fetch.
constexpr int PictureEndCycle = 104;

// What the frame shows wrong, one text per fault, at most a few of each kind, and a count of the
// scanlines that are wrong when their picture is drawn.
TFrameCheck CheckFrame(const TXexTimedFrame& frame, const TExport& exported, const TRating& rating,
                       const std::vector<std::uint16_t>& handlerStarts)
{
    TFrameCheck check;
    std::vector<std::string>& faults = check.Faults;
    auto hex = [](int value) { return Format("$%4.4x", {value}); };
    if (!frame.Fault.empty()) faults.push_back(frame.Fault);
    // One interrupt at a time pushes three bytes.
    if (frame.LowestStack < 0xFF - 3)
        faults.push_back("the stack grew by " + std::to_string(0xFF - frame.LowestStack) + " bytes");
    if (frame.LostInterrupts > 0)
        faults.push_back(std::to_string(frame.LostInterrupts) + " interrupts came while another one waited");
    std::vector<std::uint16_t> run;
    int nested = 0;
    for (const test::TXexHandlerRun& handler : frame.Handlers) {
        run.push_back(handler.Address);
        if (handler.Depth > 1 && ++nested <= 3)
            faults.push_back("the handler at " + hex(handler.Address) + " (interrupt on scanline " +
                             std::to_string(handler.InterruptScanline) + ") interrupted another handler");
    }
    if (nested > 3) faults.push_back(std::to_string(nested) + " interrupts in all came inside a handler");
    if (run != handlerStarts) {
        std::size_t i = 0;
        while (i < run.size() && i < handlerStarts.size() && run[i] == handlerStarts[i]) ++i;
        faults.push_back("the interrupts ran " + std::to_string(run.size()) + " handlers, the code holds " +
                         std::to_string(handlerStarts.size()) + "; they part at handler " + std::to_string(i));
    }

    const TXexProgramInputs& in = exported.Inputs;
    const TCharacterDocument* characters = in.CharacterDocument;
    const int top = frame.PictureScanlines.empty() ? 0 : frame.PictureScanlines.front();
    const int rowScanlines = 8 * exported.ScanlinesPerImageLine;
    // A WSYNC written after cycle 104 waits for the end of the next scanline. Only on a character
    // row's first scanline, where ANTIC's fetches leave the CPU a few cycles before the picture
    // and none after, may the handler mean it to.
    int late = 0;
    for (const test::TXexTimedWsync& wsync : frame.Wsyncs) {
        const int y = wsync.Scanline - top;
        const bool rowStart = characters != nullptr && y >= 0 && y % rowScanlines == 0;
        if (!wsync.AfterRelease && wsync.Cycle >= frame.Timing.WsyncLateCycle && !rowStart && ++late <= 3)
            faults.push_back("the WSYNC of the handler at " +
                             hex(frame.Handlers[static_cast<std::size_t>(wsync.Handler)].Address) +
                             " writes at cycle " + std::to_string(wsync.Cycle) + " of scanline " +
                             std::to_string(wsync.Scanline));
    }

    // Every store is in place by the end of its line's picture and not before the end of the line
    // above, and a register wrong when the picture starts comes from a line the estimate rates a
    // deadline on this screen, as the export's question does.
    const std::map<int, TDliColorEntry>& changes = rating.Changes;
    const std::map<int, TDliScreenMiss>& misses = rating.Misses;
    // The line itself must be rated, or the line above whose change it shows: where its first
    // row's changes come late, or where a line's stores take longer than the line.
    auto rated = [&](int line, int changedLine) {
        if (!changes.contains(changedLine)) return false;
        const auto miss = misses.find(changedLine);
        if (miss == misses.end() || !DliScreenMissIsLate(miss->second)) return false;
        return changedLine == line || changedLine == line - 1 || miss->second == TDliScreenMiss::dsmFirstRowAtTop;
    };
    // The line whose change a register shows on the line: the last at or above it.
    auto changedOn = [&](int line, std::uint16_t address) {
        for (int g = line; g >= 0; --g) {
            if (address == 0xD409) {
                const TCharacterScreen& cells = characters->Screen();
                if (g % 8 == 0 && g > 0 && cells.GetLineCharacterSet(g / 8) != cells.GetLineCharacterSet(g / 8 - 1))
                    return g;
                continue;
            }
            const auto change = changes.find(g);
            if (change != changes.end() &&
                change->second.RegisterMask.Contains(static_cast<TAtariColorRegister>(address - 0xD012)))
                return g;
        }
        return -1;
    };
    TDliLineRegisterCache cache;
    BuildDliLineRegisterCache(in.ColorRegisters, in.DliProgram, exported.Height, cache);
    int reported = 0;
    for (std::size_t y = 0; y < frame.PictureScanlines.size(); ++y) {
        const int line = static_cast<int>(y) / exported.ScanlinesPerImageLine;
        const int scanline = frame.PictureScanlines[y];
        std::vector<std::pair<std::uint16_t, int>> expected;
        const TAtariColorRegisters colors = DliLineRegistersAt(in.ColorRegisters, cache, line);
        for (std::size_t r = 0; r < AtariColorRegisterCount; ++r)
            expected.emplace_back(static_cast<std::uint16_t>(0xD012 + r), colors[r]);
        if (characters != nullptr)
            expected.emplace_back(0xD409, (in.Layout.CharacterSetAddress >> 8) +
                                              characters->Screen().GetLineCharacterSet(line / 8) * 4);
        bool wrong[2] = {false, false};
        for (const int at : {0, 1}) {
            const int cycle = at == 0 ? PictureEndCycle : frame.PictureStartCycle();
            for (const auto& [address, value] : expected) {
                const std::uint8_t shown = frame.ValueAt(address, scanline, cycle);
                if (shown == value) continue;
                wrong[at] = true;
                const int changedLine = changedOn(line, address);
                if (at == 1) check.WrongChanges.insert(changedLine);
                if (!rated(line, changedLine) && ++reported <= 5)
                    faults.push_back("line " + std::to_string(line) + " (scanline " + std::to_string(y) + ") has " +
                                     hex(shown) + " in " + hex(address) + " at cycle " + std::to_string(cycle) +
                                     ", the editor " + hex(value));
            }
        }
        check.WrongAtEnd += wrong[0] ? 1 : 0;
        check.WrongAtStart += wrong[1] ? 1 : 0;
        if (wrong[1]) check.WrongLines.insert(line);
    }
    if (!faults.empty())
        faults.push_back(std::to_string(check.WrongAtEnd) + " of " + std::to_string(frame.PictureScanlines.size()) +
                         " scanlines wrong at the end of their picture, " + std::to_string(check.WrongAtStart) +
                         " at its start; " + std::to_string(frame.Handlers.size()) + " interrupts");
    return check;
}

// The export's frame on one timing, checked.
TFrameCheck CheckOnTiming(const TExport& exported, const TXexSegments& segments, const TRating& rating,
                          const test::TXexModelTiming& timing)
{
    test::TXexTestMachine machine;
    const TXexTimedFrame frame = test::RunTimedFrame(machine, segments, timing);
    std::vector<std::uint16_t> starts;
    for (const TXexSegment& segment : segments)
        if (segment.StartAddress == exported.Inputs.Layout.DliAddress)
            starts = machine.RoutineStarts(segment.StartAddress, segment.Data.size());
    if (starts.empty()) {
        TFrameCheck check;
        check.Faults.push_back("no DLI code");
        return check;
    }
    starts.erase(starts.begin()); // the vertical-blank routine
    return CheckFrame(frame, exported, rating, starts);
}

// The export run on the model's timing and on each shift of it: every run right, or its wrong
// lines rated a deadline, and no line rated a deadline that every run shows right. Run with each
// constant a cycle further off, a line rated OK is still right, and one rated a risk is not. The
// faults, one text each.
std::vector<std::string> TimingFaults(const TExport& exported)
{
    std::vector<std::string> faults;
    TXexSegments segments;
    try {
        segments = BuildXexProgramSegments(exported.Inputs);
    } catch (const std::exception& error) {
        return {error.what()};
    }
    const TRating rating = Rate(exported);
    std::set<int> wrongSomewhere;
    int failedRuns = 0;
    for (const test::TXexModelTiming& timing : test::TXexModelTiming::Shifted()) {
        TFrameCheck check = CheckOnTiming(exported, segments, rating, timing);
        wrongSomewhere.insert(check.WrongChanges.begin(), check.WrongChanges.end());
        if (!check.Faults.empty() && ++failedRuns <= 3) {
            faults.push_back("with " + timing.Name + ":");
            for (std::string& fault : check.Faults) faults.push_back("  " + fault);
        }
    }
    if (failedRuns > 3) faults.push_back(std::to_string(failedRuns) + " timings in all show faults");
    std::map<int, std::string> wrongBeyond;
    for (const test::TXexModelTiming& timing : test::TXexModelTiming::Margin())
        for (const int line : CheckOnTiming(exported, segments, rating, timing).WrongChanges)
            wrongBeyond.emplace(line, timing.Name);
    int reported = 0;
    auto report = [&](std::string fault) {
        if (++reported <= 5) faults.push_back(std::move(fault));
    };
    for (const auto& [line, entry] : rating.Changes) {
        if (line == 0) continue;
        const auto miss = rating.Misses.find(line);
        const TDliScreenMiss verdict = miss != rating.Misses.end() ? miss->second : TDliScreenMiss::dsmNone;
        const auto beyond = wrongBeyond.find(line);
        if (DliScreenMissIsLate(verdict) && !wrongSomewhere.contains(line))
            report("line " + std::to_string(line) + " is right on every timing, the estimate rates it late");
        else if (verdict == TDliScreenMiss::dsmNone && beyond != wrongBeyond.end())
            report("line " + std::to_string(line) + " is rated OK, but wrong with " + beyond->second);
        else if (verdict == TDliScreenMiss::dsmNoMargin && beyond == wrongBeyond.end())
            report("line " + std::to_string(line) + " is rated a risk, but right on every timing a cycle further off");
    }
    return faults;
}

// Every picture uses the default layout: four registers on every line of a 160 x 192 picture too
// must fit below the screen.
std::vector<TTimedPicture> Table()
{
    using enum TScreenKind;
    std::vector<TTimedPicture> table;
    for (const int spacing : {1, 2, 4})
        for (int registers = 1; registers <= 4; ++registers)
            for (const bool wide : {false, true})
                for (const bool players : {false, true})
                    table.push_back({"every " + std::to_string(spacing) + ". line, " + std::to_string(registers) +
                                         " registers" + (wide ? ", wide" : ", normal") +
                                         (players ? ", players" : ""),
                                     wide, players, Bitmap,
                                     [spacing, registers](TDliColorProgram& program, int height) {
                                         for (int line = spacing; line < height; line += spacing)
                                             AddChanges(program, line, registers);
                                     }});
    // A row whose every scanline changes, its last one right before the next row's own changes.
    for (const bool players : {false, true})
        table.push_back({std::string("character rows") + (players ? ", players" : ""), false, players, Antic4,
                         [](TDliColorProgram& program, int) {
                             for (int line = 40; line < 48; ++line) AddChanges(program, line, 3);
                             AddChanges(program, 50, 2);
                             AddChanges(program, 63, 1);
                         }});
    // Bands of eight lines from dark to light: a new value on every line.
    table.push_back({"gradient at step 1, wide, players", true, true, Bitmap,
                     [](TDliColorProgram& program, int height) {
                         TDliAutomationCollection automations;
                         TDliAutomation& gradient = automations.Add(TDliAutomationKind::dakColorGradient, "bands");
                         gradient.SetStartLine(0);
                         gradient.SetEndLine(height - 1);
                         gradient.SetStep(1);
                         gradient.SetRepeatMode(TDliAutomationRepeatMode::darmLoop);
                         gradient.SetRepeatCount(height / 8);
                         for (const TAtariColorRegister reg : {acrCOLBK, acrCOLPF2}) {
                             TDliAutomationTrack& track = gradient.AddTrack(TDliAutomationTarget::ForColor(reg));
                             track.AddPoint(0, reg == acrCOLBK ? 0x90 : 0x30);
                             track.AddPoint(height - 1, reg == acrCOLBK ? 0x9E : 0x3E);
                         }
                         GenerateDliProgram(&automations, height, &program, nullptr);
                     }});
    // A line that changes every register still stores when the next interrupt, one free scanline
    // below, would come: that handler serves the next line too.
    table.push_back({"every register on one line, the next change two lines below", false, false, Bitmap,
                     [](TDliColorProgram& program, int) {
                         TDliColorEntry& all = program.Add();
                         all.Line = 10;
                         all.RegisterMask = TAtariColorRegisterSet::FromBits(0x1FF);
                         all.PmgRegisterMask = TDliPmgRegisterSet::FromBits(0x3FFF);
                         for (std::size_t r = 0; r < AtariColorRegisterCount; ++r)
                             all.RegisterValues[r] = static_cast<std::uint8_t>(0x10 + 2 * r);
                         for (int line = 12; line < 20; line += 2) AddChanges(program, line, 1);
                     }});
    // The character modes: changes on every line and on every second line from the second row on,
    // and on each line of the first row.
    struct TPattern {
        const char* Name;
        int First, Last, Spacing; // Last 0: to the picture's end
    };
    static const TPattern patterns[] = {{"every line from 8", 8, 0, 1},
                                        {"every 2. line from 8", 8, 0, 2},
                                        {"lines 1 to 7", 1, 7, 1}};
    static const std::pair<TScreenKind, const char*> screens[] = {
        {Antic2, "ANTIC 2"}, {Antic4, "ANTIC 4"}, {Antic5, "ANTIC 5 proportional"}};
    for (const auto& [screen, screenName] : screens)
        for (const TPattern& pattern : patterns)
            for (int registers = 1; registers <= 4; ++registers)
                for (const bool wide : {false, true})
                    for (const bool players : {false, true})
                        table.push_back({std::string(screenName) + ", " + pattern.Name + ", " +
                                             std::to_string(registers) + " registers" +
                                             (wide ? ", 48 columns" : ", 40 columns") + (players ? ", players" : ""),
                                         wide, players, screen,
                                         [pattern, registers](TDliColorProgram& program, int height) {
                                             const int last = pattern.Last > 0 ? pattern.Last : height - 1;
                                             for (int line = pattern.First; line <= last; line += pattern.Spacing)
                                                 AddChanges(program, line, registers);
                                         }});
    // Pictures too tall for the blank lines above: 26 rows leave room for two blank scanlines that
    // raise the first row's interrupt, 30 rows fill every scanline ANTIC shows.
    for (const int rows : {26, 30})
        for (const int first : {1, 8})
            table.push_back({"ANTIC 4, " + std::to_string(rows) + " rows, every line from " + std::to_string(first) +
                                 ", 3 registers, 40 columns, players",
                             false, true, Antic4,
                             [first](TDliColorProgram& program, int height) {
                                 for (int line = first; line < height; ++line) AddChanges(program, line, 3);
                             },
                             rows});
    return table;
}

// The model's DMA against ANTIC's: a character mode fetches a row's names on its first scanline and
// a byte of character data on every scanline, in the cycle after each name's slot, so on the first
// scanline the CPU gets no cycle from the first fetch to the last; a bitmap mode fetches on every
// mode line's first scanline, each of mode E's; ANTIC 5 rows are 16 scanlines; players and missiles
// take cycles 0 and 2 to 5 of every scanline; a marked row raises its interrupt on its last scanline.
TEST(XexDliTiming, TheModelTakesAnticsCycles)
{
    using enum TScreenKind;
    struct Case {
        const char* Name;
        TScreenKind Screen;
        bool Wide, Players;
        int RowScanlines;
    };
    const Case cases[] = {
        {"ANTIC 4, 48 columns, players", Antic4, true, true, 8},
        {"ANTIC 2, 40 columns", Antic2, false, false, 8},
        {"ANTIC 5, 48 columns", Antic5, true, false, 16},
        {"mode E, 40 bytes, players", Bitmap, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TExport exported({c.Name, c.Wide, c.Players, c.Screen, [](TDliColorProgram& program, int) {
                              AddChanges(program, 8, 1);
                          }});
        test::TXexTestMachine machine;
        const TXexTimedFrame frame = test::RunTimedFrame(machine, BuildXexProgramSegments(exported.Inputs));
        ASSERT_EQ(frame.PictureScanlines.size(), 192u);
        const int top = frame.PictureScanlines.front();
        const int bytes = c.Wide ? 48 : 40, first = frame.FirstFetchCycle();
        EXPECT_EQ(first, c.Wide ? 18 : 26);
        const bool characters = c.Screen != Bitmap;
        for (const int y : {0, 1, c.RowScanlines - 1, c.RowScanlines, c.RowScanlines + 1}) {
            SCOPED_TRACE(y);
            const auto& dma = frame.Dma[static_cast<std::size_t>(top + y)];
            const bool rowStart = y % c.RowScanlines == 0;
            int freeSlots = 0;
            for (int b = 0; b < bytes; ++b) {
                const auto at = static_cast<std::size_t>(first + 2 * b);
                if (rowStart) {
                    EXPECT_TRUE(dma.test(at)) << "the fetch at cycle " << at;
                }
                if (characters) {
                    EXPECT_TRUE(dma.test(at + 1)) << "the character data at cycle " << at + 1;
                }
                freeSlots += dma.test(rowStart ? at + 1 : at) ? 0 : 1;
            }
            // Only the refresh's nine cycles may take the slots no fetch takes.
            if (!characters || !rowStart) {
                EXPECT_GE(freeSlots, bytes - 9);
            }
            for (const int cycle : {0, 2, 3, 4, 5}) EXPECT_EQ(dma.test(static_cast<std::size_t>(cycle)), c.Players);
        }
        // Line 8's interrupt: on the last scanline of the mode line above it (in the character
        // modes the first row's).
        ASSERT_FALSE(frame.Handlers.empty());
        EXPECT_EQ(frame.Handlers[0].InterruptScanline, top + 8 * exported.ScanlinesPerImageLine - 1);
    }
}

TEST(XexDliTiming, EveryHandlerKeepsTimeOnTheBusiestLines)
{
    for (const TTimedPicture& picture : Table()) {
        SCOPED_TRACE(picture.Name);
        const std::vector<std::string> faults = TimingFaults(TExport(picture));
        std::string text;
        for (const std::string& fault : faults) text += "\n  " + fault;
        EXPECT_TRUE(faults.empty()) << text;
    }
}

// Three programs whose handlers once stored on a one-cycle edge: a store a cycle before ANTIC's
// first fetch, a WSYNC a cycle before the names' fetches, so that one cycle more or less on the
// machine put a whole scanline a line early. Later, on the wide screens, the same at the start of
// a row's burst of fetches: a store or a WSYNC that only the burst held past the end of the
// scanline went before it once the fetches came two or three cycles later. On every timing they
// now show what the editor shows, and the estimate rates a line only where some timing shows it
// wrong. On the wide ANTIC 4 screen the line after a set switch has its stores after the row's
// first burst, the last one in the free slot of the names on the fetches three cycles early: a
// cycle before the first character's data, so before any of its pixels, and not late.
TEST(XexDliTiming, ProgramsThatOnceLandedOnACycleEdge)
{
    using enum TScreenKind;
    struct Case {
        TTimedPicture Picture;
        std::map<int, TDliScreenMiss> Rated;
    };
    auto everyLine = [](int first, std::vector<TAtariColorRegister> registers) {
        return [first, registers](TDliColorProgram& program, int height) {
            for (int line = first; line < height; ++line) AddChanges(program, line, registers);
        };
    };
    const Case cases[] = {
        {{"ANTIC 4, 48 columns, COLBK, COLPF0 and COLPF1 on every line from 8", true, false, Antic4,
          everyLine(8, {acrCOLBK, acrCOLPF0, acrCOLPF1})},
         {}},
        {{"ANTIC 4, 48 columns, COLBK, COLPF0 and COLPF1 on every line from 8, new sets every 2nd row", true,
          false, Antic4, everyLine(8, {acrCOLBK, acrCOLPF0, acrCOLPF1}), 0, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22}},
         {}},
        {{"ANTIC 2, 40 columns, players, COLBK, COLPF1, COLPF2 and COLPM0 on every line", false, true, Antic2,
          everyLine(1, {acrCOLBK, acrCOLPF1, acrCOLPF2, acrCOLPM0})},
         // Only where the character set changes too: five stores on a row's first scanline leave
         // the line after it too few cycles.
         {{49, TDliScreenMiss::dsmCharacterSet}, {57, TDliScreenMiss::dsmCharacterSet}}},
        {{"ANTIC 5 proportional, 48 columns, three registers on every line", true, false, Antic5,
          everyLine(1, {acrCOLBK, acrCOLPF0, acrCOLPF1})},
         {}},
        // Two stores a line leave room to hold them further inside the burst.
        {{"ANTIC 4, 48 columns, COLBK and COLPF0 on every line from 8", true, false, Antic4,
          everyLine(8, {acrCOLBK, acrCOLPF0})},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Picture.Name);
        const TExport exported(c.Picture);
        const std::vector<std::string> faults = TimingFaults(exported);
        std::string text;
        for (const std::string& fault : faults) text += "\n  " + fault;
        EXPECT_TRUE(faults.empty()) << text;
        EXPECT_EQ(LateLines(Rate(exported)), c.Rated);
        // Where the cycles allow, the writes a burst holds lie a cycle further inside it: with the
        // fetches four cycles off, a line may show its changes late, but no scanline ends with
        // another line's colours.
        for (const int shift : {-4, 4}) {
            SCOPED_TRACE(shift);
            test::TXexModelTiming timing;
            timing.FirstFetchShift = shift;
            const TFrameCheck check =
                CheckOnTiming(exported, BuildXexProgramSegments(exported.Inputs), Rate(exported), timing);
            EXPECT_EQ(check.WrongAtEnd, 0);
        }
    }
}

// A late line is told what makes it late, not where it lies in its row: the CHBASE store of the set
// switch on the row's first line (COLPF0, COLPF1, COLPF2 and COLBK on every line of the normal
// screen with players, new sets at rows 4, 8, 12, 16, 20 and 23: the second line of each of those
// rows), or its own registers, five or nine of which no line of the wide screen has time for (on a
// row's first line, the line below it or the row's fourth line alike). Each verdict holds on the
// cycle model, a cycle further off as well.
TEST(XexDliTiming, ALateLineIsToldWhatMakesItLate)
{
    using enum TScreenKind;
    using enum TDliScreenMiss;
    struct Case {
        TTimedPicture Picture;
        std::map<int, TDliScreenMiss> Late;
    };
    std::vector<Case> cases;
    TTimedPicture switches{"COLPF0, COLPF1, COLPF2 and COLBK on every line from 8, players, new sets every 4th row",
                           false, true, Antic4, [](TDliColorProgram& program, int height) {
                               for (int line = 8; line < height; ++line)
                                   AddChanges(program, line, {acrCOLPF0, acrCOLPF1, acrCOLPF2, acrCOLBK});
                           }};
    switches.SetSwitchRows = {4, 8, 12, 16, 20, 23};
    cases.push_back({switches,
                     {{33, dsmCharacterSet}, {65, dsmCharacterSet}, {97, dsmCharacterSet}, {129, dsmCharacterSet},
                      {161, dsmCharacterSet}, {185, dsmCharacterSet}}});
    const std::vector<TAtariColorRegister> five = {acrCOLBK, acrCOLPF0, acrCOLPF1, acrCOLPF2, acrCOLPF3};
    const std::vector<TAtariColorRegister> nine = {acrCOLPM0, acrCOLPM1, acrCOLPM2, acrCOLPM3, acrCOLPF0,
                                                   acrCOLPF1, acrCOLPF2, acrCOLPF3, acrCOLBK};
    for (const std::vector<TAtariColorRegister>* registers : {&five, &nine})
        for (const int line : {16, 17, 19})
            cases.push_back({{std::to_string(registers->size()) + " registers on line " + std::to_string(line), true,
                              false, Antic4,
                              [line, registers](TDliColorProgram& program, int) {
                                  AddChanges(program, line, *registers);
                              }},
                             {{line, dsmRegisters}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Picture.Name);
        const TExport exported(c.Picture);
        const std::vector<std::string> faults = TimingFaults(exported);
        std::string text;
        for (const std::string& fault : faults) text += "\n  " + fault;
        EXPECT_TRUE(faults.empty()) << text;
        EXPECT_EQ(LateLines(Rate(exported)), c.Late);
    }
}

} // namespace
} // namespace orvik::xex_dli_timing_tests
