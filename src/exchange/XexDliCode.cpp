#include "exchange/XexDliCode.h"

#include "exchange/XexCodeEmitter.h"
#include "model/CharacterGraphics.h"
#include "model/DliHardwareLimits.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>
#include <map>

namespace orvik::xex_dli_code_cpp {
namespace {

constexpr int RelaxationPasses = 16;
// A character row covers eight image lines in every character mode.
constexpr int CharacterRowImageLines = 8;
constexpr long AddressSpaceEnd = 0x10000;

bool ChangesSomething(const TDliColorEntry& entry)
{
    return !entry.RegisterMask.IsEmpty() || !entry.PmgRegisterMask.IsEmpty();
}

bool HasRowsAndSets(const TCharacterDocument* document)
{
    return document != nullptr && document->CharacterSetCount() > 0 && document->Screen().Height() > 0;
}

std::uint8_t CharacterSetPage(std::uint16_t baseAddress, int setIndex)
{
    return static_cast<std::uint8_t>(((baseAddress + setIndex * CharacterSetDataSize) >> 8) & 0xFF);
}

TDliXexEvent& FindOrAddEvent(TDliXexEvents& events, int line)
{
    for (TDliXexEvent& event : events)
        if (event.Line == line) return event;
    events.emplace_back().Line = line;
    return events.back();
}

// Appends to the step of that line (added when missing); CHBASE goes first so that the character
// set changes as early in the horizontal blank as possible.
void MergeIntoStep(TDliXexEvent& event, int line, const TDliXexActions& actions)
{
    auto step =
        std::find_if(event.Steps.begin(), event.Steps.end(), [line](const TDliXexStep& s) { return s.Line == line; });
    if (step == event.Steps.end()) {
        event.Steps.push_back({line, {}});
        step = event.Steps.end() - 1;
    }
    step->Actions.insert(step->Actions.end(), actions.begin(), actions.end());
    DliPutCharacterSetFirst(step->Actions);
}

TDliXexActions EventActions(const TDliXexEvent& event, std::uint16_t characterSetBaseAddress, TAtariGraphicsMode mode,
                            TPmgScreenWidthMode sourceWidthMode, TPmgScreenWidthMode targetWidthMode)
{
    TDliXexActions actions;
    if (event.Entry) {
        const TDliColorEntry& entry = *event.Entry;
        const TDliLineChanges changes{entry.Line, entry.RegisterMask, entry.PmgRegisterMask, entry.RegisterValues,
                                      entry.PmgRegisterValues};
        actions = DliLineStores(changes, XexGtiaPriorBits(mode), sourceWidthMode, targetWidthMode);
    }
    if (event.CharacterSetIndex >= 0)
        actions.push_back({XexChbaseAddress, CharacterSetPage(characterSetBaseAddress, event.CharacterSetIndex)});
    return actions;
}

// Values wait in A, X and Y so that only stores follow the WSYNC.
void EmitPreloads(TXexCodeEmitter& code, const TDliXexStep& step, int preloads)
{
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(preloads), step.Actions.size());
    for (std::size_t i = 0; i < count; ++i)
        if (!code.KnowsValue(step.Actions[i].Value))
            code.LoadImmediate(static_cast<TXexRegister>(i), step.Actions[i].Value);
}

void EmitStores(TXexCodeEmitter& code, const TDliXexStep& step)
{
    for (const TDliXexAction& action : step.Actions) code.Store(action.Address, action.Value, true);
}

// With nothing above the picture to raise an interrupt, the first row's stores go with the second
// row's first line, in their order before that line's own, each register stored once with its
// last value.
void DeferFirstRow(TDliXexEvents& events, int imageHeight)
{
    const auto top = std::find_if(events.begin(), events.end(), [](const TDliXexEvent& e) { return e.Line == 0; });
    if (top == events.end()) return;
    TDliXexActions actions;
    for (const TDliXexStep& step : top->Steps) actions.insert(actions.end(), step.Actions.begin(), step.Actions.end());
    events.erase(top);
    const int line = CharacterRowImageLines;
    if (line >= imageHeight) return;
    TDliXexEvent& second = FindOrAddEvent(events, line);
    const auto own = std::find_if(second.Steps.begin(), second.Steps.end(),
                                  [line](const TDliXexStep& s) { return s.Line == line; });
    if (own != second.Steps.end()) actions.insert(actions.end(), own->Actions.begin(), own->Actions.end());
    const TDliXexActions last = DliLastStorePerRegister(actions);
    if (own != second.Steps.end()) own->Actions.clear();
    MergeIntoStep(second, line, last);
    std::sort(second.Steps.begin(), second.Steps.end(),
              [](const TDliXexStep& a, const TDliXexStep& b) { return a.Line < b.Line; });
    DliExchangeSort(events, [](const TDliXexEvent& e) { return e.Line; });
}

// One handler for each run of events the planner joins: an interrupt that would come while the
// handler before still runs is served by that handler instead, so no interrupt ever comes inside
// one. Each step with the WSYNCs the planner gave it.
TDliXexEvents PlanHandlers(TDliXexEvents events, const TDliScreenTiming& screen,
                           std::vector<std::vector<TDliStepLanding>>& landings)
{
    std::vector<TDliTimedEvent> timed;
    for (const TDliXexEvent& event : events) {
        TDliTimedEvent& t = timed.emplace_back();
        t.Line = event.Line;
        for (const TDliXexStep& step : event.Steps) t.Steps.push_back(DliTimedStep(step.Line, step.Actions));
    }
    TDliXexEvents runs;
    landings.clear();
    for (const TDliHandlerRun& run : PlanDliHandlers(screen, timed)) {
        TDliXexEvent& handler = runs.emplace_back(std::move(events[run.FirstEvent]));
        for (std::size_t e = run.FirstEvent + 1; e < run.FirstEvent + run.EventCount; ++e)
            for (TDliXexStep& step : events[e].Steps) handler.Steps.push_back(std::move(step));
        landings.push_back(run.Steps);
    }
    return runs;
}

struct THandlerPlace {
    std::uint16_t Own = 0;
    std::optional<std::uint16_t> Next;
    bool VerticalBlank = false;
    bool ForceHighByte = false;
    // Both vector bytes always loaded and stored: the size then depends on no address at all.
    bool FixedSize = false;
};

// The next handler's address goes into VDSLST after the register stores: the work before the
// WSYNC stays as short as it can be, and the next interrupt comes only after this handler has
// returned (the planner joins closer ones into it), long after both bytes stand.
void EmitNextVector(TXexCodeEmitter& code, const THandlerPlace& place)
{
    using enum TXexRegister;
    const auto low = static_cast<std::uint8_t>(*place.Next & 0xFF);
    const auto high = static_cast<std::uint8_t>(*place.Next >> 8);
    if (place.FixedSize) {
        code.LoadImmediate(xrA, low);
        code.StoreAbsolute(xrA, XexVdslstAddress);
        code.LoadImmediate(xrA, high);
        code.StoreAbsolute(xrA, XexVdslstAddress + 1);
        return;
    }
    code.Store(XexVdslstAddress, low, false);
    // Otherwise VDSLST's high byte still holds the running handler's page.
    if (place.ForceHighByte || (place.Own >> 8) != high) code.Store(XexVdslstAddress + 1, high, false);
}

void EmitHandler(std::vector<std::uint8_t>& out, const TDliXexEvent& event,
                 const std::vector<TDliStepLanding>& landings, const THandlerPlace& place)
{
    using enum TXexRegister;
    TXexCodeEmitter code(out);
    std::size_t m = 0;
    for (const TDliXexStep& step : event.Steps) m = std::max(m, step.Actions.size());
    const bool saveA = m > 0 || place.Next.has_value(), saveX = m > 1, saveY = m > 2;
    if (saveA) code.StoreZeroPage(xrA, XexSavedAAddress);
    if (saveX) code.StoreZeroPage(xrX, XexSavedXAddress);
    if (saveY) code.StoreZeroPage(xrY, XexSavedYAddress);

    // Each WSYNC ends the scanline the handler is on: the leading ones walk down to the line
    // above the step's, the last one, after the loads, lets the stores go in its horizontal
    // blank. A step that gets there only after cycle 104 has no last WSYNC: it would hold the
    // stores to the end of the step's own line and every later step with them. Where a cycle
    // would decide on which scanline a WSYNC or a store lands, loads of A with the value it holds
    // move them well inside ANTIC's fetches, where the CPU is surely held.
    for (std::size_t i = 0; i < event.Steps.size(); ++i) {
        const TDliXexStep& step = event.Steps[i];
        const TDliStepLanding& landing = landings[i];
        for (int p = 0; p < landing.LeadPads; ++p) code.LoadImmediate(xrA, step.Actions.front().Value);
        for (int w = 0; w < landing.LeadingWsyncs; ++w) code.StoreAbsolute(xrA, XexWsyncAddress);
        code.Forget();
        EmitPreloads(code, step, landing.Preloads);
        for (int p = 0; p < landing.Pads; ++p) code.LoadImmediate(xrA, step.Actions.front().Value);
        if (landing.WaitsForLine) code.StoreAbsolute(xrA, XexWsyncAddress);
        EmitStores(code, step);
    }
    if (event.Steps.empty()) code.StoreAbsolute(xrA, XexWsyncAddress);

    if (place.Next) EmitNextVector(code, place);
    if (saveA) code.LoadZeroPage(xrA, XexSavedAAddress);
    if (saveX) code.LoadZeroPage(xrX, XexSavedXAddress);
    if (saveY) code.LoadZeroPage(xrY, XexSavedYAddress);
    if (place.VerticalBlank)
        code.Jump(XexDeferredVblankExit);
    else
        code.Rti();
}

long HandlerSize(const TDliXexEvent& event, const std::vector<TDliStepLanding>& landings, const THandlerPlace& place)
{
    std::vector<std::uint8_t> scratch;
    EmitHandler(scratch, event, landings, place);
    return static_cast<long>(scratch.size());
}

void CheckInsideMemory(long address)
{
    if (address > AddressSpaceEnd) throw Exception(AppMessageText("Kod DLI XEX wychodzi poza pamiec Atari."));
}

class TDliCodeLayout {
public:
    TDliCodeLayout(std::uint16_t dliCodeAddress, const TDliXexEvent& verticalBlank,
                   const std::vector<TDliStepLanding>& verticalBlankLandings, TDliXexEvents& events,
                   const std::vector<std::vector<TDliStepLanding>>& landings)
        : FAddress(dliCodeAddress), FVerticalBlank(verticalBlank), FVerticalBlankLandings(verticalBlankLandings),
          FEvents(events), FLandings(landings)
    {
    }

    std::vector<std::uint8_t> Build()
    {
        if (Relax()) {
            std::vector<std::uint8_t> code;
            if (Emit(code, false)) return code;
        }
        // Handlers whose sizes keep moving their successors across pages (or onto a vector byte
        // the accumulator already holds) never settle; laid out at fixed sizes they always do.
        LayOutFixed();
        std::vector<std::uint8_t> code;
        if (!Emit(code, true)) throw Exception(AppMessageText("Nie mozna rozmiescic procedur DLI XEX w pamieci."));
        return code;
    }

private:
    std::optional<std::uint16_t> NextOf(std::size_t j) const
    {
        if (j + 1 < FEvents.size()) return FEvents[j + 1].HandlerAddress;
        return std::nullopt;
    }
    std::optional<std::uint16_t> FirstHandler() const
    {
        if (FEvents.empty()) return std::nullopt;
        return FEvents.front().HandlerAddress;
    }
    const std::vector<TDliStepLanding>& LandingsOf(const TDliXexEvent& event) const
    {
        if (&event == &FVerticalBlank) return FVerticalBlankLandings;
        return FLandings[static_cast<std::size_t>(&event - FEvents.data())];
    }
    long Size(const TDliXexEvent& event, const THandlerPlace& place) const
    {
        return HandlerSize(event, LandingsOf(event), place);
    }

    // True when a pass changed nothing, so every handler's size matches the addresses it uses.
    bool Relax()
    {
        // Without handlers the routine sets no vector, so it is measured without one.
        const std::optional<std::uint16_t> guess =
            FEvents.empty() ? std::nullopt : std::optional<std::uint16_t>(0xFFFF);
        long address =
            FAddress + Size(FVerticalBlank, {static_cast<std::uint16_t>(FAddress), guess, true, true, false});
        CheckInsideMemory(address);
        for (TDliXexEvent& event : FEvents) {
            event.HandlerAddress = static_cast<std::uint16_t>(address);
            address += Size(event, {0, 0xFFFF, false, true, false});
            CheckInsideMemory(address);
        }
        if (FEvents.empty()) return true;
        for (int pass = 0; pass < RelaxationPasses; ++pass) {
            bool changed = false;
            address = FAddress +
                      Size(FVerticalBlank, {static_cast<std::uint16_t>(FAddress), FirstHandler(), true, true, false});
            CheckInsideMemory(address);
            for (std::size_t j = 0; j < FEvents.size(); ++j) {
                if (FEvents[j].HandlerAddress != address) {
                    FEvents[j].HandlerAddress = static_cast<std::uint16_t>(address);
                    changed = true;
                }
                address += Size(FEvents[j], {FEvents[j].HandlerAddress, NextOf(j), false, false, false});
                CheckInsideMemory(address);
            }
            if (!changed) return true;
        }
        return false;
    }

    void LayOutFixed()
    {
        long address =
            FAddress + Size(FVerticalBlank, {static_cast<std::uint16_t>(FAddress), FirstHandler(), true, true, true});
        CheckInsideMemory(address);
        for (std::size_t j = 0; j < FEvents.size(); ++j) {
            FEvents[j].HandlerAddress = static_cast<std::uint16_t>(address);
            address += Size(FEvents[j], {FEvents[j].HandlerAddress, NextOf(j), false, false, true});
            CheckInsideMemory(address);
        }
    }

    // False when a handler does not start at the address the others point to.
    bool Emit(std::vector<std::uint8_t>& code, bool fixedSize) const
    {
        EmitHandler(code, FVerticalBlank, FVerticalBlankLandings,
                    {static_cast<std::uint16_t>(FAddress), FirstHandler(), true, true, fixedSize});
        for (std::size_t j = 0; j < FEvents.size(); ++j) {
            if (FAddress + static_cast<long>(code.size()) != FEvents[j].HandlerAddress) return false;
            EmitHandler(code, FEvents[j], FLandings[j],
                        {FEvents[j].HandlerAddress, NextOf(j), false, false, fixedSize});
        }
        return FAddress + static_cast<long>(code.size()) <= AddressSpaceEnd;
    }

    const long FAddress;
    const TDliXexEvent& FVerticalBlank;
    const std::vector<TDliStepLanding>& FVerticalBlankLandings;
    TDliXexEvents& FEvents;
    const std::vector<std::vector<TDliStepLanding>>& FLandings;
};

} // namespace
} // namespace orvik::xex_dli_code_cpp

namespace orvik {

std::uint8_t XexGtiaPriorBits(TAtariGraphicsMode mode)
{
    switch (mode) {
    case TAtariGraphicsMode::agmGtiaNineColor: return 0x80;
    case TAtariGraphicsMode::agmGtiaSixteenShades: return 0x40;
    case TAtariGraphicsMode::agmGtiaSixteenColors: return 0xC0;
    default: return 0;
    }
}

std::uint8_t XexDliPmgValue(TDliPmgRegister reg, std::uint8_t value, TAtariGraphicsMode mode,
                            TPmgScreenWidthMode sourceWidthMode, TPmgScreenWidthMode targetWidthMode)
{
    return DliPmgStoreValue(reg, value, XexGtiaPriorBits(mode), sourceWidthMode, targetWidthMode);
}

bool HasXexDliEntries(const TDliColorProgram* program, int imageHeight)
{
    if (program == nullptr || imageHeight <= 0) return false;
    for (int i = 0; i < program->Count(); ++i) {
        const TDliColorEntry& entry = program->GetEntry(i);
        if (entry.Enabled && entry.Line < imageHeight && xex_dli_code_cpp::ChangesSomething(entry)) return true;
    }
    return false;
}

TDliXexEvents BuildXexDliEvents(const TDliColorProgram* program, int imageHeight,
                                const TCharacterDocument* characterDocument, std::uint16_t characterSetBaseAddress,
                                TAtariGraphicsMode mode, TPmgScreenWidthMode pmgSourceWidthMode,
                                TPmgScreenWidthMode pmgTargetWidthMode, int scanlinesPerSourceLine)
{
    TDliXexEvents events;
    for (const TDliColorEntry& entry : MergedDliLineEntries(program))
        if (entry.Line != 0 && entry.Line < imageHeight)
            xex_dli_code_cpp::FindOrAddEvent(events, entry.Line).Entry = entry;
    if (xex_dli_code_cpp::HasRowsAndSets(characterDocument)) {
        const TCharacterScreen& screen = characterDocument->Screen();
        for (int row = 1; row < screen.Height(); ++row)
            if (screen.GetLineCharacterSet(row) != screen.GetLineCharacterSet(row - 1))
                xex_dli_code_cpp::FindOrAddEvent(events, row * CharacterCellHeight(mode)).CharacterSetIndex =
                    screen.GetLineCharacterSet(row);
    }
    DliExchangeSort(events, [](const TDliXexEvent& e) { return e.Line; });

    const int rowLines = std::max(1, scanlinesPerSourceLine);
    TDliXexEvents grouped;
    for (const TDliXexEvent& event : events) {
        const TDliXexActions actions = xex_dli_code_cpp::EventActions(event, characterSetBaseAddress, mode,
                                                                      pmgSourceWidthMode, pmgTargetWidthMode);
        if (actions.empty()) continue;
        TDliXexEvent& group = xex_dli_code_cpp::FindOrAddEvent(grouped, event.Line / rowLines * rowLines);
        xex_dli_code_cpp::MergeIntoStep(group, event.Line, actions);
    }
    DliExchangeSort(grouped, [](const TDliXexEvent& e) { return e.Line; });
    return grouped;
}

TDliXexActions BuildXexResetActions(const TAtariColorRegisters& baseColorRegisters,
                                    const TDliPmgRegisters& basePmgRegisters, const TDliColorProgram* program,
                                    const TCharacterDocument* characterDocument, std::uint16_t characterSetBaseAddress,
                                    int imageHeight)
{
    TAtariColorRegisterSet colors;
    TDliPmgRegisterSet pmg;
    if (program != nullptr)
        for (int i = 0; i < program->Count(); ++i) {
            const TDliColorEntry& entry = program->GetEntry(i);
            if (!entry.Enabled || entry.Line >= imageHeight) continue;
            colors = colors + entry.RegisterMask;
            pmg = pmg + entry.PmgRegisterMask;
        }
    TDliXexActions actions;
    for (std::size_t r = 0; r < AtariColorRegisterCount; ++r) {
        const auto reg = static_cast<TAtariColorRegister>(r);
        if (colors.Contains(reg))
            actions.push_back({static_cast<std::uint16_t>(ColorRegisterAddress(reg)), baseColorRegisters[reg]});
    }
    for (std::size_t r = 0; r < DliPmgRegisterCount; ++r) {
        const auto reg = static_cast<TDliPmgRegister>(r);
        if (pmg.Contains(reg)) actions.push_back({DliPmgRegisterAddress(reg), basePmgRegisters[reg]});
    }
    if (xex_dli_code_cpp::HasRowsAndSets(characterDocument)) {
        const TCharacterScreen& screen = characterDocument->Screen();
        const std::uint16_t first = screen.GetLineCharacterSet(0);
        for (int row = 1; row < screen.Height(); ++row)
            if (screen.GetLineCharacterSet(row) != first) {
                actions.push_back(
                    {XexChbaseAddress, xex_dli_code_cpp::CharacterSetPage(characterSetBaseAddress, first)});
                break;
            }
    }
    return actions;
}

TXexDliCode BuildXexDliCode(std::uint16_t dliCodeAddress, const TDliXexActions& resetActions, TDliXexEvents& events,
                            const TDliScreenTiming& screen, int imageHeight)
{
    TDliXexEvent verticalBlank;
    if (!resetActions.empty()) verticalBlank.Steps.push_back({0, resetActions});
    // Changes inside the first character row get an interrupt from the blank line above the
    // picture, as every other row gets one from the row above; the vertical-blank routine only
    // brings back the top-of-picture state.
    if (screen.BlankScanlinesAbove <= 0) xex_dli_code_cpp::DeferFirstRow(events, imageHeight);
    std::vector<std::vector<TDliStepLanding>> landings;
    events = xex_dli_code_cpp::PlanHandlers(std::move(events), screen, landings);
    // The vertical-blank routine runs long before the picture: its one step, the reset, after
    // one WSYNC.
    std::vector<TDliStepLanding> verticalBlankLandings(verticalBlank.Steps.size());
    for (std::size_t i = 0; i < verticalBlankLandings.size(); ++i)
        verticalBlankLandings[i].Preloads = std::min(DliMaxPreloads, static_cast<int>(verticalBlank.Steps[i].Actions.size()));

    TXexDliCode result;
    result.Code = xex_dli_code_cpp::TDliCodeLayout(dliCodeAddress, verticalBlank, verticalBlankLandings, events,
                                                   landings)
                      .Build();
    result.FirstHandlerAddress = events.empty() ? dliCodeAddress : events.front().HandlerAddress;
    return result;
}

std::string XexDliRiskReport(const TDliColorProgram* program, int imageHeight, const TDliScreenTiming* screen)
{
    std::string text;
    if (program == nullptr || imageHeight <= 0) return text;
    // A line's entries go out as one handler step: rated together, as the DLI window and the
    // timing bar rate the line.
    const std::vector<TDliLineChanges> lines = DliLineChanges(program, imageHeight);
    std::map<int, TDliScreenMiss> misses;
    if (screen != nullptr) misses = DliScreenMisses(lines, imageHeight, *screen);
    for (const TDliLineChanges& line : lines) {
        TDliHardwareTiming timing;
        EstimateDliProgramLineTiming(line.Line, line.Colors, line.Pmg, screen != nullptr ? &misses : nullptr, timing);
        if (timing.Risk == TDliHardwareRisk::dhrNone) continue;
        if (text.empty()) text = AppMessageText("Eksport XEX wykryl ryzykowne wpisy DLI:") + "\r\n\r\n";
        text += AppMessageTextFmt("Linia %d: %s", {line.Line, timing.Summary}) + "\r\n" + timing.Details + "\r\n\r\n";
    }
    return text;
}

} // namespace orvik
