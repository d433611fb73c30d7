#include "exchange/XexDliCode.h"

#include "exchange/XexCodeEmitter.h"
#include "model/CharacterGraphics.h"
#include "model/DliHardwareLimits.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>

namespace orvik::xex_dli_code_cpp {
namespace {

constexpr int RelaxationPasses = 16;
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
    std::stable_partition(step->Actions.begin(), step->Actions.end(),
                          [](const TDliXexAction& a) { return a.Address == XexChbaseAddress; });
}

TDliXexActions EventActions(const TDliXexEvent& event, std::uint16_t characterSetBaseAddress, TAtariGraphicsMode mode,
                            TPmgScreenWidthMode sourceWidthMode, TPmgScreenWidthMode targetWidthMode)
{
    TDliXexActions actions;
    if (event.Entry) {
        const TDliColorEntry& entry = *event.Entry;
        for (std::size_t r = 0; r < AtariColorRegisterCount; ++r) {
            const auto reg = static_cast<TAtariColorRegister>(r);
            if (entry.RegisterMask.Contains(reg))
                actions.push_back({static_cast<std::uint16_t>(ColorRegisterAddress(reg)), entry.RegisterValues[reg]});
        }
        for (std::size_t r = 0; r < DliPmgRegisterCount; ++r) {
            const auto reg = static_cast<TDliPmgRegister>(r);
            if (entry.PmgRegisterMask.Contains(reg))
                actions.push_back({DliPmgRegisterAddress(reg), XexDliPmgValue(reg, entry.PmgRegisterValues[reg], mode,
                                                                              sourceWidthMode, targetWidthMode)});
        }
    }
    if (event.CharacterSetIndex >= 0)
        actions.push_back({XexChbaseAddress, CharacterSetPage(characterSetBaseAddress, event.CharacterSetIndex)});
    return actions;
}

// Scanlines are counted from the picture's top: an image line covers as many as the display
// stretches it (a character row's lines, ANTIC's doubled or repeated lines).
int ScanlineOf(int line, int scanlinesPerLine) { return line * std::max(1, scanlinesPerLine); }

// The display list marks the line before the event's, so its interrupt comes on the scanline
// right above the event's first one.
int InterruptScanline(const TDliXexEvent& event, int scanlinesPerLine)
{
    return ScanlineOf(event.Line, scanlinesPerLine) - 1;
}

// A handler still stores, restores and returns on the scanline of its last stores; an event whose
// interrupt would come there joins it instead, one more WSYNC per scanline down. So an interrupt
// comes a scanline after the previous handler's last stores at the earliest, and the display list
// marks only the first line of a run.
TDliXexEvents JoinAdjacentEvents(TDliXexEvents events, int scanlinesPerLine)
{
    TDliXexEvents runs;
    for (TDliXexEvent& event : events) {
        if (!runs.empty() && !runs.back().Steps.empty() &&
            InterruptScanline(event, scanlinesPerLine) <= ScanlineOf(runs.back().Steps.back().Line, scanlinesPerLine)) {
            for (TDliXexStep& step : event.Steps) runs.back().Steps.push_back(std::move(step));
            continue;
        }
        runs.push_back(std::move(event));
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
// WSYNC stays as short as it can be, and the next interrupt comes a scanline after those stores
// at the earliest (closer ones joined this handler), long after both bytes stand.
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

void EmitHandler(std::vector<std::uint8_t>& out, const TDliXexEvent& event, const THandlerPlace& place,
                 int scanlinesPerLine)
{
    using enum TXexRegister;
    TXexCodeEmitter code(out);
    std::size_t m = 0;
    for (const TDliXexStep& step : event.Steps) m = std::max(m, step.Actions.size());
    const bool saveA = m > 0 || place.Next.has_value(), saveX = m > 1, saveY = m > 2;
    if (saveA) code.StoreZeroPage(xrA, XexSavedAAddress);
    if (saveX) code.StoreZeroPage(xrX, XexSavedXAddress);
    if (saveY) code.StoreZeroPage(xrY, XexSavedYAddress);

    // Each WSYNC ends the scanline the handler is on; the first one the interrupt's.
    int scanline = InterruptScanline(event, scanlinesPerLine);
    for (const TDliXexStep& step : event.Steps) {
        const int n = std::max(1, ScanlineOf(step.Line, scanlinesPerLine) - scanline);
        for (int i = 0; i < n - 1; ++i) code.StoreAbsolute(xrA, XexWsyncAddress);
        code.Forget();
        // Up to three values wait in A, X and Y so that only stores follow the WSYNC.
        const std::size_t preloads = std::min<std::size_t>(3, step.Actions.size());
        for (std::size_t i = 0; i < preloads; ++i)
            if (!code.KnowsValue(step.Actions[i].Value))
                code.LoadImmediate(static_cast<TXexRegister>(i), step.Actions[i].Value);
        code.StoreAbsolute(xrA, XexWsyncAddress);
        for (const TDliXexAction& action : step.Actions) code.Store(action.Address, action.Value, true);
        scanline += n;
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

long HandlerSize(const TDliXexEvent& event, const THandlerPlace& place, int scanlinesPerLine)
{
    std::vector<std::uint8_t> scratch;
    EmitHandler(scratch, event, place, scanlinesPerLine);
    return static_cast<long>(scratch.size());
}

void CheckInsideMemory(long address)
{
    if (address > AddressSpaceEnd) throw Exception(AppMessageText("Kod DLI XEX wychodzi poza pamiec Atari."));
}

class TDliCodeLayout {
public:
    TDliCodeLayout(std::uint16_t dliCodeAddress, const TDliXexEvent& verticalBlank, TDliXexEvents& events,
                   int scanlinesPerLine)
        : FAddress(dliCodeAddress), FVerticalBlank(verticalBlank), FEvents(events), FScanlinesPerLine(scanlinesPerLine)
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
    long Size(const TDliXexEvent& event, const THandlerPlace& place) const
    {
        return HandlerSize(event, place, FScanlinesPerLine);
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
        EmitHandler(code, FVerticalBlank, {static_cast<std::uint16_t>(FAddress), FirstHandler(), true, true, fixedSize},
                    FScanlinesPerLine);
        for (std::size_t j = 0; j < FEvents.size(); ++j) {
            if (FAddress + static_cast<long>(code.size()) != FEvents[j].HandlerAddress) return false;
            EmitHandler(code, FEvents[j], {FEvents[j].HandlerAddress, NextOf(j), false, false, fixedSize},
                        FScanlinesPerLine);
        }
        return FAddress + static_cast<long>(code.size()) <= AddressSpaceEnd;
    }

    const long FAddress;
    const TDliXexEvent& FVerticalBlank;
    TDliXexEvents& FEvents;
    const int FScanlinesPerLine;
};

} // namespace
} // namespace orvik::xex_dli_code_cpp

namespace orvik {

std::vector<TDliColorEntry> MergedDliLineEntries(const TDliColorProgram* program)
{
    std::vector<TDliColorEntry> result;
    if (program == nullptr) return result;
    for (int index : DliSortedEntryIndices(*program)) {
        const TDliColorEntry& entry = program->GetEntry(index);
        if (!entry.Enabled || !xex_dli_code_cpp::ChangesSomething(entry)) continue;
        if (result.empty() || result.back().Line != entry.Line) {
            result.push_back(entry);
            continue;
        }
        TDliColorEntry& merged = result.back();
        for (std::size_t r = 0; r < AtariColorRegisterCount; ++r) {
            const auto reg = static_cast<TAtariColorRegister>(r);
            if (!entry.RegisterMask.Contains(reg)) continue;
            merged.RegisterMask.Include(reg);
            merged.RegisterValues[reg] = entry.RegisterValues[reg];
        }
        for (std::size_t r = 0; r < DliPmgRegisterCount; ++r) {
            const auto reg = static_cast<TDliPmgRegister>(r);
            if (!entry.PmgRegisterMask.Contains(reg)) continue;
            merged.PmgRegisterMask.Include(reg);
            merged.PmgRegisterValues[reg] = entry.PmgRegisterValues[reg];
        }
    }
    return result;
}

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
    if (reg <= TDliPmgRegister::dprHPOSM3) return ConvertHposForWidthMode(value, sourceWidthMode, targetWidthMode);
    if (reg == TDliPmgRegister::dprPRIOR) return static_cast<std::uint8_t>((value & 0x3F) | XexGtiaPriorBits(mode));
    return value;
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
                            int scanlinesPerLine)
{
    // Changes inside the first character row cannot wait for an interrupt: the vertical-blank
    // routine makes them together with the reset.
    TDliXexEvent verticalBlank;
    if (!resetActions.empty()) verticalBlank.Steps.push_back({0, resetActions});
    const auto top = std::find_if(events.begin(), events.end(), [](const TDliXexEvent& e) { return e.Line == 0; });
    if (top != events.end()) {
        for (const TDliXexStep& step : top->Steps)
            xex_dli_code_cpp::MergeIntoStep(verticalBlank, step.Line, step.Actions);
        events.erase(top);
    }
    events = xex_dli_code_cpp::JoinAdjacentEvents(std::move(events), scanlinesPerLine);

    TXexDliCode result;
    result.Code = xex_dli_code_cpp::TDliCodeLayout(dliCodeAddress, verticalBlank, events, scanlinesPerLine).Build();
    result.FirstHandlerAddress = events.empty() ? dliCodeAddress : events.front().HandlerAddress;
    return result;
}

std::string XexDliRiskReport(const TDliColorProgram* program, int imageHeight)
{
    std::string text;
    if (program == nullptr || imageHeight <= 0) return text;
    for (int i = 0; i < program->Count(); ++i) {
        const TDliColorEntry& entry = program->GetEntry(i);
        if (!entry.Enabled || entry.Line >= imageHeight || !xex_dli_code_cpp::ChangesSomething(entry)) continue;
        TDliHardwareTiming timing;
        EstimateDliEntryTiming(&entry, timing);
        if (timing.Risk == TDliHardwareRisk::dhrNone) continue;
        if (text.empty()) text = AppMessageText("Eksport XEX wykryl ryzykowne wpisy DLI:") + "\r\n\r\n";
        text += AppMessageTextFmt("Linia %d: %s", {static_cast<int>(entry.Line), timing.Summary}) + "\r\n" +
                timing.Details + "\r\n\r\n";
    }
    return text;
}

} // namespace orvik
