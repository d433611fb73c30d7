// Exported DLI programs against the Atari's timing: every handler reaches its WSYNC on the line its
// interrupt came on, no interrupt comes while a handler still runs, and every change is in place
// before its line's picture starts and stays until the line is drawn.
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

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace orvik::xex_dli_timing_tests {
namespace {

using enum TAtariColorRegister;
using enum TAtariGraphicsMode;
using test::TXexTimedFrame;

constexpr int Height = 192;
constexpr std::uint8_t PmgBasePage = 0x70;

// What a row of the table exports: a picture of the normal (40 bytes) or the wide (48 bytes)
// playfield, with or without players, and its DLI program.
struct TTimedPicture {
    std::string Name;
    bool Wide = false;
    bool Players = false;
    bool Characters = false;
    std::function<void(TDliColorProgram&)> Program;
};

// An entry on the line that sets the first registers of COLBK, COLPF0, COLPF1, COLPF2, each to its
// own value, different from the line's neighbours.
void AddChanges(TDliColorProgram& program, int line, int registers)
{
    static const TAtariColorRegister order[] = {acrCOLBK, acrCOLPF0, acrCOLPF1, acrCOLPF2};
    TDliColorEntry& entry = program.Add();
    entry.Line = static_cast<std::uint16_t>(line);
    for (int r = 0; r < registers; ++r) {
        entry.RegisterMask.Include(order[r]);
        entry.RegisterValues[order[r]] = static_cast<std::uint8_t>(line * 2 + r * 0x52);
    }
}

class TExport {
public:
    explicit TExport(const TTimedPicture& picture)
        : Image(test::PatternPicture(picture.Wide ? 192 : 160, Height, 3))
    {
        Inputs = test::BitmapInputs(*Image, picture.Characters ? agmFiveColorChar : agmFourColorWide);
        if (picture.Characters) {
            Characters.SetGraphicsMode(agmFiveColorChar);
            Characters.AddCharacterSet();
            Characters.AddCharacterSet();
            Characters.Screen().Resize(picture.Wide ? 48 : 40, Height / 8);
            // The set changes at rows 6 and 7.
            Characters.Screen().SetLineCharacterSet(6, 1);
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
        picture.Program(Program);
        Inputs.DliProgram = &Program;
    }

    std::unique_ptr<TPixelImage> Image;
    TCharacterDocument Characters;
    TPmgDocument Players;
    TDliColorProgram Program;
    TXexProgramInputs Inputs;
};

// What the frame shows wrong, one text per fault, at most a few of each kind.
std::vector<std::string> TimingFaults(const TXexTimedFrame& frame, const TExport& exported,
                                      const std::vector<std::uint16_t>& handlerStarts)
{
    std::vector<std::string> faults;
    auto hex = [](int value) { return Format("$%4.4x", {value}); };
    if (!frame.Fault.empty()) faults.push_back(frame.Fault);
    // One interrupt at a time pushes three bytes.
    if (frame.LowestStack < 0xFF - 3)
        faults.push_back("the stack grew by " + std::to_string(0xFF - frame.LowestStack) + " bytes");
    if (frame.LostInterrupts > 0)
        faults.push_back(std::to_string(frame.LostInterrupts) + " interrupts came while another one waited");
    std::vector<std::uint16_t> run;
    for (const test::TXexHandlerRun& handler : frame.Handlers) {
        run.push_back(handler.Address);
        if (handler.Depth > 1 && faults.size() < 8)
            faults.push_back("the handler at " + hex(handler.Address) + " (interrupt on scanline " +
                             std::to_string(handler.InterruptScanline) + ") interrupted another handler");
    }
    if (run != handlerStarts) {
        std::size_t i = 0;
        while (i < run.size() && i < handlerStarts.size() && run[i] == handlerStarts[i]) ++i;
        faults.push_back("the interrupts ran " + std::to_string(run.size()) + " handlers, the code holds " +
                         std::to_string(handlerStarts.size()) + "; they part at handler " + std::to_string(i));
    }
    int late = 0;
    for (const test::TXexTimedWsync& wsync : frame.Wsyncs)
        if (!wsync.AfterRelease && wsync.Cycle >= test::xex_timing::WsyncLateCycle && ++late <= 3)
            faults.push_back("the WSYNC of the handler at " +
                             hex(frame.Handlers[static_cast<std::size_t>(wsync.Handler)].Address) +
                             " writes at cycle " + std::to_string(wsync.Cycle) + " of scanline " +
                             std::to_string(wsync.Scanline));

    const TXexProgramInputs& in = exported.Inputs;
    const TCharacterDocument* characters = in.CharacterDocument;
    // Stores that the estimate rates safe come before the picture starts; any store is in place by
    // the end of its line's picture and not before the end of the line above.
    std::map<int, TDliColorEntry> changes;
    for (const TDliColorEntry& entry : MergedDliLineEntries(in.DliProgram)) changes[entry.Line] = entry;
    auto ratedSafe = [&](int line) {
        const bool newSet = characters != nullptr && line % 8 == 0 && line > 0 &&
                            characters->Screen().GetLineCharacterSet(line / 8) !=
                                characters->Screen().GetLineCharacterSet(line / 8 - 1);
        const auto change = changes.find(line);
        TDliHardwareTiming timing;
        EstimateDliEntryTimingWithExtra(change == changes.end() ? nullptr : &change->second, newSet ? 1 : 0, timing);
        return timing.Risk == TDliHardwareRisk::dhrNone;
    };
    TDliLineRegisterCache cache;
    BuildDliLineRegisterCache(in.ColorRegisters, in.DliProgram, Height, cache);
    int wrong = 0;
    for (std::size_t y = 0; y < frame.PictureScanlines.size() && wrong < 5; ++y) {
        const int line = static_cast<int>(y);
        const int scanline = frame.PictureScanlines[y];
        std::vector<std::pair<std::uint16_t, int>> expected;
        const TAtariColorRegisters colors = DliLineRegistersAt(in.ColorRegisters, cache, line);
        for (std::size_t r = 0; r < AtariColorRegisterCount; ++r)
            expected.emplace_back(static_cast<std::uint16_t>(0xD012 + r), colors[r]);
        if (characters != nullptr)
            expected.emplace_back(0xD409, (in.Layout.CharacterSetAddress >> 8) +
                                              characters->Screen().GetLineCharacterSet(line / 8) * 4);
        std::vector<int> cycles = {test::xex_timing::WsyncLateCycle};
        if (ratedSafe(line)) cycles.push_back(frame.PictureStartCycle());
        for (const int cycle : cycles)
            for (const auto& [address, value] : expected) {
                const std::uint8_t shown = frame.ValueAt(address, scanline, cycle);
                if (shown != value && ++wrong <= 5)
                    faults.push_back("line " + std::to_string(line) + " has " + hex(shown) + " in " + hex(address) +
                                     " at cycle " + std::to_string(cycle) + ", the editor " + hex(value));
            }
    }
    return faults;
}

// Every picture uses the default layout: four registers on every line of a 160 x 192 picture too
// must fit below the screen.
std::vector<TTimedPicture> Table()
{
    std::vector<TTimedPicture> table;
    for (const int spacing : {1, 2, 4})
        for (int registers = 1; registers <= 4; ++registers)
            for (const bool wide : {false, true})
                for (const bool players : {false, true})
                    table.push_back({"every " + std::to_string(spacing) + ". line, " + std::to_string(registers) +
                                         " registers" + (wide ? ", wide" : ", normal") +
                                         (players ? ", players" : ""),
                                     wide, players, false, [spacing, registers](TDliColorProgram& program) {
                                         for (int line = spacing; line < Height; line += spacing)
                                             AddChanges(program, line, registers);
                                     }});
    // A row whose every scanline changes, its last one right before the next row's own changes.
    for (const bool players : {false, true})
        table.push_back({std::string("character rows") + (players ? ", players" : ""), false, players, true,
                         [](TDliColorProgram& program) {
                             for (int line = 40; line < 48; ++line) AddChanges(program, line, 3);
                             AddChanges(program, 50, 2);
                             AddChanges(program, 63, 1);
                         }});
    // Bands of eight lines from dark to light: a new value on every line.
    table.push_back({"gradient at step 1, wide, players", true, true, false, [](TDliColorProgram& program) {
                         TDliAutomationCollection automations;
                         TDliAutomation& gradient = automations.Add(TDliAutomationKind::dakColorGradient, "bands");
                         gradient.SetStartLine(0);
                         gradient.SetEndLine(Height - 1);
                         gradient.SetStep(1);
                         gradient.SetRepeatMode(TDliAutomationRepeatMode::darmLoop);
                         gradient.SetRepeatCount(Height / 8);
                         for (const TAtariColorRegister reg : {acrCOLBK, acrCOLPF2}) {
                             TDliAutomationTrack& track = gradient.AddTrack(TDliAutomationTarget::ForColor(reg));
                             track.AddPoint(0, reg == acrCOLBK ? 0x90 : 0x30);
                             track.AddPoint(Height - 1, reg == acrCOLBK ? 0x9E : 0x3E);
                         }
                         GenerateDliProgram(&automations, Height, &program, nullptr);
                     }});
    return table;
}

TEST(XexDliTiming, EveryHandlerKeepsTimeOnTheBusiestLines)
{
    for (const TTimedPicture& picture : Table()) {
        SCOPED_TRACE(picture.Name);
        TExport exported(picture);
        TXexSegments segments;
        try {
            segments = BuildXexProgramSegments(exported.Inputs);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
            continue;
        }
        test::TXexTestMachine machine;
        const TXexTimedFrame frame = test::RunTimedFrame(machine, segments);
        std::vector<std::uint16_t> starts;
        for (const TXexSegment& segment : segments)
            if (segment.StartAddress == exported.Inputs.Layout.DliAddress)
                starts = machine.RoutineStarts(segment.StartAddress, segment.Data.size());
        ASSERT_FALSE(starts.empty());
        starts.erase(starts.begin()); // the vertical-blank routine
        const std::vector<std::string> faults = TimingFaults(frame, exported, starts);
        std::string text;
        for (const std::string& fault : faults) text += "\n  " + fault;
        EXPECT_TRUE(faults.empty()) << text;
    }
}

} // namespace
} // namespace orvik::xex_dli_timing_tests
