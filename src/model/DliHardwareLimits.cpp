/*
 * Rates how risky a line's DLI register changes are and explains the rating in text. There are two
 * sources: a quick estimate from the number of registers, and, when a screen is given, the
 * planner's landings for the whole program. For the second, line changes become ordered stores,
 * the stores become timed steps grouped into interrupts, and each late landing is traced to a
 * cause. That cause then replaces the count's risk. Rating comes before describing, because the
 * summary text prints the risk already set in the timing.
 */
#include "model/DliHardwareLimits.h"

#include "model/PmgGraphics.h"
#include "platform/AppText.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace orvik::dli_hardware_limits_cpp {
namespace {

// A character row is eight image lines in every character mode.
constexpr int CharacterRowLines = 8;

// The values fill the placeholders in order, so both lists must stay in step. Two playfield
// registers and one PMG register rated by count read "OK: PF 2, PMG 1, +0, HBlank ~12 cykli,
// calosc ~58 cykli".
std::string TimingSummary(const TDliHardwareTiming& timing)
{
    return AppTextFmt("status.dli.timing", "%s: PF %d, PMG %d, +%d, HBlank ~%d cykli, calosc ~%d cykli",
                      {DliHardwareRiskText(timing.Risk), timing.PlayfieldRegisterCount, timing.PmgRegisterCount,
                       timing.ExtraCriticalStoreCount, timing.CriticalCycles, timing.TotalCycles});
}

// The PMG sentence is appended straight to the base text, here and in the two functions below, so
// its text has to bring its own leading space.
std::string OkDetails(bool pmg)
{
    std::string details = AppText("status.dli.details.ok", "Pierwsze trzy wartosci sa ladowane do A/X/Y przed WSYNC, "
                                                          "a zapisywane i odtwarzane sa tylko uzyte rejestry CPU.");
    if (pmg)
        details += AppText("status.dli.details.ok_pmg",
                           " Uwzgledniono rejestry PMG i ostrzejszy prog dla DLI z aktywnym PMG.");
    return details;
}

std::string WarningDetails(bool pmg)
{
    std::string details = AppText("status.dli.details.warning", "Blisko deadline. Na realnym Atari DMA ANTIC/PM i "
                                                               "szerokosc pola gry moga zabrac dodatkowe cykle.");
    if (pmg)
        details += AppText("status.dli.details.warning_pmg", " Ogranicz liczbe jednoczesnych zmian "
                                                             "HPOS/SIZE/PRIOR/COLPM albo rozbij je na "
                                                             "kolejne DLI.");
    return details;
}

std::string DeadlineDetails(bool pmg)
{
    std::string details = AppText("status.dli.details.deadline", "Przekroczony praktyczny deadline HBlank. Czesc "
                                                                 "zmian moze wejsc w widoczna linie, migac albo "
                                                                 "przesunac efekt.");
    if (pmg)
        details += AppText("status.dli.details.deadline_pmg", " Zmiany PMG sa liczone ostrzej, bo DMA "
                                                              "Player/Missile zmniejsza zapas czasu.");
    return details;
}

using enum TDliHardwareRisk;

// What the screen's misses say of a line: none where they do not name it.
TDliScreenMiss MissOf(const std::map<int, TDliScreenMiss>& misses, int line)
{
    // A lookup with find leaves the map unchanged; an absent line means the planner had nothing to
    // report for it, which counts as a good rating.
    const auto miss = misses.find(line);
    return miss != misses.end() ? miss->second : TDliScreenMiss::dsmNone;
}

// The counts, cycles and risk of a line by its registers alone, without texts: the timing bar
// rates every line it paints.
void RateLine(int playfieldCount, int pmgCount, int extraCount, TDliHardwareTiming& timing)
{
    // Negative counts are taken as zero, which also keeps the index into preloadCycles within 0 to
    // 3.
    const int pf = std::max(0, playfieldCount);
    const int pmg = std::max(0, pmgCount);
    const int extra = std::max(0, extraCount);
    // The whole result is reset, texts included, so a timing object reused from another line
    // carries no old Summary or Details into this one.
    timing = TDliHardwareTiming{};
    timing.PlayfieldRegisterCount = pf;
    timing.PmgRegisterCount = pmg;
    timing.ExtraCriticalStoreCount = extra;
    const int n = pf + pmg + extra;
    timing.ActiveRegisterCount = n;

    // The first three values wait in A, X and Y and cost one store each after WSYNC; every further
    // value needs a load and a store inside the blank.
    const int preloaded = std::min(n, 3);
    const int remaining = n - preloaded;
    // Cycles of the immediate loads before WSYNC, two for each value, indexed by the number of
    // preloaded values. They count towards the total but not towards the critical cycles, since
    // they run before the blank.
    static const int preloadCycles[] = {0, 2, 4, 6};
    // An absolute store takes 4 cycles and an immediate load 2, hence 6 for a value that could not
    // be preloaded. Four registers give 4 * 3 + 6 * 1 = 18, five give 12 + 12 = 24.
    timing.CriticalCycles = 4 * preloaded + 6 * remaining;
    // Around them: a save and a restore of each CPU register used, the WSYNC store and RTI, and the
    // next handler's address put into VDSLST after the stores, counted with both bytes as when that
    // handler lies in another page.
    const int nextVectorCycles = n > 0 ? 12 : 0;
    // For four registers this is 18 for saving and restoring A, X and Y, 6 for the preloads, 18
    // critical, 10 for WSYNC and RTI and 12 for the next vector: 64 cycles.
    timing.TotalCycles =
        6 * preloaded + preloadCycles[preloaded] + timing.CriticalCycles + 10 + nextVectorCycles;

    timing.Risk = dhrNone;
    if (n == 0) return;
    // Player/missile DMA takes cycles from the blank.
    const int budget = pmg > 0 ? 22 : 24;
    // Reaching the budget already counts as missing it; the warning band is the 6 cycles below,
    // the cost of one more load and store. Without PMG registers, 18 cycles give a warning and 24
    // the deadline, while three preloaded values at 12 cycles stay at no risk.
    if (timing.CriticalCycles >= budget)
        timing.Risk = dhrDeadline;
    else if (timing.CriticalCycles >= budget - 6)
        timing.Risk = dhrWarning;
}

// The screen's rating in place of the count's, for a line that changes something.
void RateMiss(TDliScreenMiss miss, TDliHardwareTiming& timing)
{
    // A line without changes keeps the risk of none that RateLine gave it, even if the screen's
    // misses name it, as they can for a line that holds just a character-set switch.
    if (timing.ActiveRegisterCount == 0) return;
    // The count's risk is overwritten in both directions: a line with five registers, a deadline
    // by count, drops to no risk when the planner gets it in place with margin, and a line with
    // one register becomes a deadline when the planner finds it late.
    timing.Risk = DliScreenMissIsLate(miss) ? dhrDeadline : miss == TDliScreenMiss::dsmNoMargin ? dhrWarning : dhrNone;
}

// The reason the screen gives for a line's rating.
std::string MissDetails(TDliScreenMiss miss, bool pmg)
{
    // No default label, so a compiler that checks enum switches can point out a new reason that
    // has no text here. The empty string at the end serves a value outside the listed ones.
    switch (miss) {
    case TDliScreenMiss::dsmNone: return OkDetails(pmg);
    case TDliScreenMiss::dsmNoMargin: return WarningDetails(pmg);
    case TDliScreenMiss::dsmRegisters:
        return AppText("status.dli.details.registers",
                       "Za duzo rejestrow w tej linii: nawet bez innych zmian w poblizu ich zapis nie zdazy "
                       "przed obrazem linii. Zmieniaj mniej rejestrow albo rozloz zmiany na sasiednie linie.");
    case TDliScreenMiss::dsmCharacterSet:
        return AppText("status.dli.details.character_set",
                       "Zmiana zestawu znakow: zapis CHBASE, ktory na poczatku wiersza przelacza zestaw, "
                       "zabiera procedurze DLI cykle, wiec zmiana w tej linii nie zdazy przed jej obrazem. "
                       "Zmieniaj mniej rejestrow w tej i poprzedniej linii albo przesun zmiane o linie.");
    case TDliScreenMiss::dsmCharacterNames:
        return AppText("status.dli.details.character_names",
                       "Pierwsza linia wiersza znakow: ANTIC pobiera wtedy kody znakow i zostawia procedurze "
                       "DLI za malo cykli, wiec ta zmiana nie zdazy przed obrazem linii. Zmieniaj mniej "
                       "rejestrow w tej i poprzedniej linii albo przesun zmiane o linie.");
    case TDliScreenMiss::dsmCharacterNamesAbove:
        return AppText("status.dli.details.character_names_above",
                       "Linia pod pierwsza linia wiersza znakow: w tamtej linii ANTIC pobiera kody znakow i "
                       "zostawia procedurze DLI za malo cykli, wiec zmiana w tej linii nie zdazy przed jej "
                       "obrazem. Zmieniaj mniej rejestrow w tej i poprzedniej linii albo przesun zmiane o "
                       "linie.");
    case TDliScreenMiss::dsmLate: return DeadlineDetails(pmg);
    case TDliScreenMiss::dsmFirstRowAtTop:
        return AppText("status.dli.details.first_row_at_top",
                       "Obraz zajmuje wszystkie linie ekranu: nad pierwszym wierszem nie ma linii Display "
                       "List, ktora wywolalaby DLI, wiec zmiany z pierwszego wiersza zadzialaja dopiero od "
                       "drugiego wiersza.");
    }
    return {};
}

// The texts of a rated line: the screen's reason where the screen rated it (miss), the count's
// otherwise.
void Describe(std::optional<TDliScreenMiss> miss, TDliHardwareTiming& timing)
{
    // This test comes before the look at miss, so a line without changes gets the neutral texts
    // whatever the screen says of it.
    if (timing.ActiveRegisterCount == 0) {
        timing.Summary = AppText("status.dli.no_register_changes", "Brak aktywnych zmian rejestrow.");
        timing.Details = AppText("status.dli.no_load", "Wpis nie generuje obciazenia DLI.");
        return;
    }
    const bool pmg = timing.PmgRegisterCount > 0;
    timing.Summary = TimingSummary(timing);
    // An empty optional and dsmNone differ: the first means no screen was asked and the count's
    // risk picks the text, the second that the screen was asked and found nothing wrong.
    if (miss) {
        timing.Details = MissDetails(*miss, pmg);
        return;
    }
    switch (timing.Risk) {
    case dhrNone: timing.Details = OkDetails(pmg); break;
    case dhrWarning: timing.Details = WarningDetails(pmg); break;
    case dhrDeadline: timing.Details = DeadlineDetails(pmg); break;
    }
}

// The stores of one line's step in the exported handler, in its order: a character-set switch
// first, then the line's own.
using TLineStores = std::vector<TDliRegisterStore>;

// The colour registers of the players and missiles count with the PMG page's registers.
void CountRegisters(TAtariColorRegisterSet colors, TDliPmgRegisterSet pmg, int& playfieldCount, int& pmgCount)
{
    using enum TAtariColorRegister;
    // COLPM0 to COLPM3 sit in the colour set but belong to players, so they are moved from one
    // count to the other. One playfield colour, COLPM1 and two PMG registers give 1 and 3, which
    // also brings in the tighter PMG budget.
    int players = 0;
    for (const TAtariColorRegister reg : {acrCOLPM0, acrCOLPM1, acrCOLPM2, acrCOLPM3}) players += colors.Contains(reg);
    playfieldCount = colors.Count() - players;
    pmgCount = pmg.Count() + players;
}

// Where each step of the handlers the export writes for these changes lands, by its line: the
// stores of each line (a character-set switch first), the first row's taken to the second row's
// first line when nothing above the picture raises an interrupt (those lines go into firstRow),
// one interrupt per character row (per line in the bitmap modes), joined and coded by the planner.
std::map<int, TDliStepLanding> PlanLines(const std::vector<TDliLineChanges>& lines, int lineCount,
                                         const TDliScreenTiming& screen, std::vector<int>& firstRow)
{
    std::map<int, TLineStores> steps;
    for (const TDliLineChanges& changes : lines)
        if (changes.Line > 0 && changes.Line < lineCount && (!changes.Colors.IsEmpty() || !changes.Pmg.IsEmpty()))
            steps[changes.Line] = DliLineStores(changes, screen.PriorGtiaBits, screen.PmgSourceWidthMode,
                                                screen.PmgTargetWidthMode);
    for (const TDliCharacterSetSwitch& change : screen.CharacterSetSwitches)
        if (change.Line > 0 && change.Line < lineCount) {
            // Creates the step when the line has no changes of its own, so a bare switch is
            // planned too and takes its share of the handler's cycles. Putting CHBASE in front
            // makes it the first store of an existing step.
            TLineStores& stores = steps[change.Line];
            stores.insert(stores.begin(), {DliChbaseAddress, change.Page});
        }
    const int rowLines = screen.CharacterRows ? CharacterRowLines : 1;
    if (screen.BlankScanlinesAbove <= 0 && rowLines > 1) {
        TLineStores all;
        // The loop takes steps from the front until it reaches the second row; erase returns the
        // next step, so the iterator stays valid. Their stores are gathered in line order, which
        // lets a later line's value win below.
        for (auto step = steps.begin(); step != steps.end() && step->first < rowLines; step = steps.erase(step)) {
            all.insert(all.end(), step->second.begin(), step->second.end());
            firstRow.push_back(step->first);
        }
        // With a single row there is no later interrupt to carry the stores, so they are dropped,
        // while their lines still stand in firstRow and are reported.
        if (!all.empty() && rowLines < lineCount) {
            const auto own = steps.find(rowLines);
            if (own != steps.end()) all.insert(all.end(), own->second.begin(), own->second.end());
            TLineStores last = DliLastStorePerRegister(all);
            DliPutCharacterSetFirst(last);
            steps[rowLines] = last;
        }
    }

    std::vector<TDliTimedEvent> events;
    for (const auto& [line, stores] : steps) {
        const int key = line / rowLines * rowLines;
        if (events.empty() || events.back().Line != key) events.push_back({key, {}});
        events.back().Steps.push_back(DliTimedStep(line, stores));
    }
    std::map<int, TDliStepLanding> landings;
    for (const TDliHandlerRun& run : PlanDliHandlers(screen, events)) {
        // A run holds one landing per step, numbered through all its joined events, so s goes on
        // across events and starts again with the next run. The events must be walked in the order
        // they were handed to the planner, or landings would go to the wrong lines.
        std::size_t s = 0;
        for (std::size_t e = run.FirstEvent; e < run.FirstEvent + run.EventCount; ++e)
            for (const TDliTimedStep& step : events[e].Steps) landings[step.Line] = run.Steps[s++];
    }
    return landings;
}

// The step of a line's own stores where nothing else is near: in a character row its fourth line,
// whose first scanline and the one above fetch no names.
TDliTimedStep AloneStep(const TDliScreenTiming& screen, int line, const TLineStores& stores)
{
    const int plain = screen.CharacterRows ? line / CharacterRowLines * CharacterRowLines + 3 : line;
    return DliTimedStep(plain, stores);
}

} // namespace
} // namespace orvik::dli_hardware_limits_cpp

namespace orvik {

using enum TDliHardwareRisk;

std::string DliHardwareRiskText(TDliHardwareRisk risk)
{
    switch (risk) {
    case dhrWarning: return AppText("status.dli.risk.warning", "Ryzyko");
    case dhrDeadline: return AppText("status.dli.risk.deadline", "DeadLine");
    default: return "OK";
    }
}

// Rates by register counts with no screen involved, so the risk and the texts both come from the
// cycle budget.
void EstimateDliLineTiming(int playfieldCount, int pmgCount, int extraCount, TDliHardwareTiming& timing)
{
    dli_hardware_limits_cpp::RateLine(playfieldCount, pmgCount, extraCount, timing);
    dli_hardware_limits_cpp::Describe(std::nullopt, timing);
}

// Fills in counts, cycles and risk but leaves Summary and Details empty. A null misses keeps the
// count's risk; an empty map means the screen was checked and found nothing, so a changed line is
// rated as no risk.
void RateDliProgramLine(int line, TAtariColorRegisterSet colors, TDliPmgRegisterSet pmg,
                        const std::map<int, TDliScreenMiss>* misses, TDliHardwareTiming& timing)
{
    using namespace dli_hardware_limits_cpp;
    int playfieldCount = 0, pmgCount = 0;
    CountRegisters(colors, pmg, playfieldCount, pmgCount);
    RateLine(playfieldCount, pmgCount, 0, timing);
    if (misses != nullptr) RateMiss(MissOf(*misses, line), timing);
}

void EstimateDliProgramLineTiming(int line, TAtariColorRegisterSet colors, TDliPmgRegisterSet pmg,
                                  const std::map<int, TDliScreenMiss>* misses, TDliHardwareTiming& timing)
{
    using namespace dli_hardware_limits_cpp;
    RateDliProgramLine(line, colors, pmg, misses, timing);
    Describe(misses != nullptr ? std::optional(MissOf(*misses, line)) : std::nullopt, timing);
}

// The whole program is planned even for one line, because stores on nearby lines share a handler
// and can make this line late.
void EstimateDliProgramLineTiming(const TDliColorProgram* program, int lineCount, int line,
                                  const TDliScreenTiming* screen, TDliHardwareTiming& timing,
                                  TDliScreenMissCache* cache)
{
    const std::vector<TDliLineChanges> lines = DliLineChanges(program, lineCount);
    std::map<int, TDliScreenMiss> misses;
    // Points either into the cache or at the local map above, which therefore has to live until
    // the end of the function. It stays null without a screen, and the count then decides.
    const std::map<int, TDliScreenMiss>* rated = nullptr;
    if (screen != nullptr && lineCount > 0) {
        if (cache != nullptr) {
            rated = &cache->Misses(lines, lineCount, *screen);
        } else {
            misses = DliScreenMisses(lines, lineCount, *screen);
            rated = &misses;
        }
    }
    const auto changes = std::find_if(lines.begin(), lines.end(),
                                      [line](const TDliLineChanges& c) { return c.Line == line; });
    // A line without an entry is rated with empty register sets, which leads to the texts for no
    // changes.
    if (changes == lines.end())
        EstimateDliProgramLineTiming(line, {}, {}, rated, timing);
    else
        EstimateDliProgramLineTiming(line, changes->Colors, changes->Pmg, rated, timing);
}

void EstimateDliProgramTiming(const TDliColorProgram* program, int lineCount, TDliProgramHardwareTiming& result,
                              const TDliScreenTiming* screen)
{
    result = TDliProgramHardwareTiming{};
    // Minus one marks that no line has been chosen yet. Peak gets the texts of an unchanged line,
    // so a null program or an empty picture still returns a result that can be shown.
    result.PeakLine = -1;
    EstimateDliLineTiming(0, 0, 0, result.Peak);
    result.Summary = AppText("status.dli.program.empty", "Brak wygenerowanych zmian DLI.");
    result.Details = result.Summary;
    if (program == nullptr || lineCount <= 0) return;

    // Only lines that hold entries are kept, so a huge line count costs nothing.
    std::map<int, std::pair<TAtariColorRegisterSet, TDliPmgRegisterSet>> lines;
    for (int i = 0; i < program->Count(); ++i) {
        const TDliColorEntry& e = program->GetEntry(i);
        if (!e.Enabled || e.Line >= lineCount) continue;
        // Entries on the same line are combined first, so the line is rated once and counts once
        // in the totals, however many entries it has.
        auto& masks = lines[e.Line];
        masks.first = masks.first + e.RegisterMask;
        masks.second = masks.second + e.PmgRegisterMask;
    }
    std::map<int, TDliScreenMiss> misses;
    if (screen != nullptr) misses = DliScreenMisses(DliLineChanges(program, lineCount), lineCount, *screen);
    bool peakMissed = false;
    for (const auto& [line, masks] : lines) {
        if (masks.first.IsEmpty() && masks.second.IsEmpty()) continue;
        TDliHardwareTiming timing;
        EstimateDliProgramLineTiming(line, masks.first, masks.second, screen != nullptr ? &misses : nullptr, timing);
        const auto miss = misses.find(line);
        // Stays false without a screen, and the peak is then chosen by critical cycles alone.
        const bool missed = miss != misses.end() && DliScreenMissIsLate(miss->second);
        // Counts lines that change something, not program entries; the summary shows it as the
        // number of DLI lines.
        ++result.EntryCount;
        result.RegisterChangeCount += timing.ActiveRegisterCount;
        if (timing.Risk == dhrWarning) ++result.WarningCount;
        if (timing.Risk == dhrDeadline) ++result.DeadlineCount;
        // A line its screen makes late shows the reason before lines that are only busy.
        if (result.PeakLine < 0 || (missed && !peakMissed) ||
            (missed == peakMissed && timing.CriticalCycles > result.Peak.CriticalCycles)) {
            result.PeakLine = line;
            // The timing is moved from, so it must be the last use in the pass: the counters and
            // the comparison above read it first.
            result.Peak = std::move(timing);
            peakMissed = missed;
        }
    }
    if (result.EntryCount > 0) {
        result.Summary = AppTextFmt("status.dli.program.summary",
                                    "Zmiany: %d | Linie DLI: %d | Szczyt w linii %d: HBlank ~%d cykli (%s)",
                                    {result.RegisterChangeCount, result.EntryCount, result.PeakLine,
                                     result.Peak.CriticalCycles, DliHardwareRiskText(result.Peak.Risk)});
        result.Details = AppTextFmt("status.dli.program.details",
                                    "Linie z ostrzezeniem: %d, z przekroczonym limitem: %d. %s",
                                    {result.WarningCount, result.DeadlineCount, result.Peak.Details});
    }
}

std::vector<TDliLineChanges> DliLineChanges(const TDliColorProgram* program, int lineCount)
{
    std::vector<TDliLineChanges> result;
    for (const TDliColorEntry& entry : MergedDliLineEntries(program))
        if (entry.Line < lineCount)
            result.push_back({entry.Line, entry.RegisterMask, entry.PmgRegisterMask, entry.RegisterValues,
                              entry.PmgRegisterValues});
    return result;
}

// Turns a value from the program into the byte the handler writes. Registers up to dprHPOSM3 are
// treated as horizontal positions, so this depends on their standing first in the enum.
std::uint8_t DliPmgStoreValue(TDliPmgRegister reg, std::uint8_t value, std::uint8_t priorGtiaBits,
                              TPmgScreenWidthMode sourceWidthMode, TPmgScreenWidthMode targetWidthMode)
{
    if (reg <= TDliPmgRegister::dprHPOSM3) return ConvertHposForWidthMode(value, sourceWidthMode, targetWidthMode);
    // The top two bits of PRIOR select the GTIA mode and belong to the screen, so the entry's own
    // are masked off: $C1 with GTIA bits $40 is stored as $41.
    if (reg == TDliPmgRegister::dprPRIOR) return static_cast<std::uint8_t>((value & 0x3F) | priorGtiaBits);
    return value;
}

// Colours come first, then PMG registers, both in enum order. The order counts: DliTimedStep times
// the stores as listed, and the first ones can use the preloaded registers.
std::vector<TDliRegisterStore> DliLineStores(const TDliLineChanges& changes, std::uint8_t priorGtiaBits,
                                             TPmgScreenWidthMode sourceWidthMode, TPmgScreenWidthMode targetWidthMode)
{
    std::vector<TDliRegisterStore> stores;
    for (std::size_t r = 0; r < AtariColorRegisterCount; ++r) {
        const auto reg = static_cast<TAtariColorRegister>(r);
        if (changes.Colors.Contains(reg))
            stores.push_back({static_cast<std::uint16_t>(ColorRegisterAddress(reg)), changes.ColorValues[reg]});
    }
    for (std::size_t r = 0; r < DliPmgRegisterCount; ++r) {
        const auto reg = static_cast<TDliPmgRegister>(r);
        if (changes.Pmg.Contains(reg))
            stores.push_back({DliPmgRegisterAddress(reg), DliPmgStoreValue(reg, changes.PmgValues[reg], priorGtiaBits,
                                                                           sourceWidthMode, targetWidthMode)});
    }
    return stores;
}

// The partition is stable, so the remaining stores keep their order, and with it the timing
// planned for them.
void DliPutCharacterSetFirst(std::vector<TDliRegisterStore>& stores)
{
    std::stable_partition(stores.begin(), stores.end(),
                          [](const TDliRegisterStore& s) { return s.Address == DliChbaseAddress; });
}

// Walks backwards so that the first store met for an address is its last one, and inserts at the
// front to restore the order: A=1, B=2, A=3 becomes B=2, A=3. The search is quadratic, which suits
// the few registers of a step.
std::vector<TDliRegisterStore> DliLastStorePerRegister(const std::vector<TDliRegisterStore>& stores)
{
    std::vector<TDliRegisterStore> last;
    for (auto store = stores.rbegin(); store != stores.rend(); ++store)
        if (std::none_of(last.begin(), last.end(),
                         [&](const TDliRegisterStore& s) { return s.Address == store->Address; }))
            last.insert(last.begin(), *store);
    return last;
}

std::map<int, TDliScreenMiss> DliScreenMisses(const std::vector<TDliLineChanges>& lines, int lineCount,
                                              const TDliScreenTiming& screen)
{
    using namespace dli_hardware_limits_cpp;
    std::map<int, TDliScreenMiss> misses;
    std::vector<int> firstRow;
    const std::map<int, TDliStepLanding> landings = PlanLines(lines, lineCount, screen, firstRow);
    // These lines have no landing of their own, as their steps were moved to the second row, so
    // the loop below does not overwrite the reason.
    for (const int line : firstRow) misses[line] = TDliScreenMiss::dsmFirstRowAtTop;

    // What makes a late line late: its own stores where they would be late on any line of the
    // screen; else the character set's switches where the handlers without them have it in time;
    // else the names fetched on its first scanline or the one above; else the lines before it.
    std::optional<std::map<int, TDliStepLanding>> withoutSwitches;
    std::optional<TDliLoneStepCheck> alone;
    for (const auto& [line, landing] : landings) {
        if (landing.InTime) {
            if (!landing.WithMargin) misses[line] = TDliScreenMiss::dsmNoMargin;
            continue;
        }
        const auto changes =
            std::find_if(lines.begin(), lines.end(), [l = line](const TDliLineChanges& c) { return c.Line == l; });
        // Taken from the line's own changes rather than from its planned step, which may also hold
        // a switch or stores carried down from the first row. A line with just a switch yields an
        // empty list and skips the test of its own stores.
        const TLineStores own = changes != lines.end()
                                    ? DliLineStores(*changes, screen.PriorGtiaBits, screen.PmgSourceWidthMode,
                                                    screen.PmgTargetWidthMode)
                                    : TLineStores{};
        if (!alone) alone.emplace(screen);
        if (!own.empty() && !alone->Fits(AloneStep(screen, line, own))) {
            misses[line] = TDliScreenMiss::dsmRegisters;
            continue;
        }
        if (!screen.CharacterSetSwitches.empty()) {
            if (!withoutSwitches) {
                TDliScreenTiming plain = screen;
                plain.CharacterSetSwitches.clear();
                std::vector<int> ignored;
                withoutSwitches = PlanLines(lines, lineCount, plain, ignored);
            }
            const auto plain = withoutSwitches->find(line);
            // A line missing from the plan without switches was a step just because of its switch,
            // so the switch is the cause there too.
            if (plain == withoutSwitches->end() || plain->second.InTime) {
                misses[line] = TDliScreenMiss::dsmCharacterSet;
                continue;
            }
        }
        const long scanline = DliLineScanline(screen, line);
        // At least 1, so the remainders below never divide by zero.
        const int rowScanlines = std::max(1, screen.ScanlinesPerModeLine);
        // With eight scanlines per row, a line starting at scanline 16 meets the name fetch
        // itself, and one starting at 17 has it on the scanline above, where its stores should be
        // prepared. With sixteen per row, a line starting at 18 has neither and is put down to the
        // lines before it.
        if (screen.CharacterRows && scanline % rowScanlines == 0)
            misses[line] = TDliScreenMiss::dsmCharacterNames;
        else if (screen.CharacterRows && (scanline - 1) % rowScanlines == 0)
            misses[line] = TDliScreenMiss::dsmCharacterNamesAbove;
        else
            misses[line] = TDliScreenMiss::dsmLate;
    }
    return misses;
}

const std::map<int, TDliScreenMiss>& TDliScreenMissCache::Misses(const std::vector<TDliLineChanges>& lines,
                                                                 int lineCount, const TDliScreenTiming& screen)
{
    // The result is reused while the lines, the count and the screen all compare equal; FValid
    // covers the first call, when there is nothing to compare with. The cheap comparison of the
    // count comes before those of the screen and the lines.
    if (!FValid || lineCount != FLineCount || screen != FScreen || lines != FLines) {
        FMisses = DliScreenMisses(lines, lineCount, screen);
        FLines = lines;
        FLineCount = lineCount;
        FScreen = screen;
        FValid = true;
    }
    // The reference is to the cache's own map, so its contents change with the next call that has
    // different input.
    return FMisses;
}

} // namespace orvik
