#include "model/DliHardwareLimits.h"

#include "platform/AppText.h"

#include <algorithm>
#include <map>
#include <utility>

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

void EstimateDliLineTiming(int playfieldCount, int pmgCount, int extraCount, TDliHardwareTiming& timing)
{
    const int pf = std::max(0, playfieldCount);
    const int pmg = std::max(0, pmgCount);
    const int extra = std::max(0, extraCount);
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
    static const int preloadCycles[] = {0, 2, 4, 6};
    timing.CriticalCycles = 4 * preloaded + 6 * remaining;
    // Around them: a save and a restore of each CPU register used, the WSYNC store and RTI, and the
    // next handler's address put into VDSLST after the stores, counted with both bytes as when that
    // handler lies in another page.
    const int nextVectorCycles = n > 0 ? 12 : 0;
    timing.TotalCycles =
        6 * preloaded + preloadCycles[preloaded] + timing.CriticalCycles + 10 + nextVectorCycles;

    if (n == 0) {
        timing.Risk = dhrNone;
        timing.Summary = AppText("status.dli.no_register_changes", "Brak aktywnych zmian rejestrow.");
        timing.Details = AppText("status.dli.no_load", "Wpis nie generuje obciazenia DLI.");
        return;
    }

    // Player/missile DMA takes cycles from the blank.
    const int budget = pmg > 0 ? 22 : 24;
    if (timing.CriticalCycles >= budget)
        timing.Risk = dhrDeadline;
    else if (timing.CriticalCycles >= budget - 6)
        timing.Risk = dhrWarning;
    else
        timing.Risk = dhrNone;

    timing.Summary = AppTextFmt("status.dli.timing", "%s: PF %d, PMG %d, +%d, HBlank ~%d cykli, calosc ~%d cykli",
                                {DliHardwareRiskText(timing.Risk), pf, pmg, extra, timing.CriticalCycles,
                                 timing.TotalCycles});
    switch (timing.Risk) {
    case dhrNone:
        timing.Details = AppText("status.dli.details.ok", "Pierwsze trzy wartosci sa ladowane do A/X/Y przed WSYNC, "
                                                          "a zapisywane i odtwarzane sa tylko uzyte rejestry CPU.");
        if (pmg > 0)
            timing.Details += AppText("status.dli.details.ok_pmg",
                                      " Uwzgledniono rejestry PMG i ostrzejszy prog dla DLI z aktywnym PMG.");
        break;
    case dhrWarning:
        timing.Details = AppText("status.dli.details.warning", "Blisko deadline. Na realnym Atari DMA ANTIC/PM i "
                                                               "szerokosc pola gry moga zabrac dodatkowe cykle.");
        if (pmg > 0)
            timing.Details += AppText("status.dli.details.warning_pmg", " Ogranicz liczbe jednoczesnych zmian "
                                                                        "HPOS/SIZE/PRIOR/COLPM albo rozbij je na "
                                                                        "kolejne DLI.");
        break;
    case dhrDeadline:
        timing.Details = AppText("status.dli.details.deadline", "Przekroczony praktyczny deadline HBlank. Czesc "
                                                                "zmian moze wejsc w widoczna linie, migac albo "
                                                                "przesunac efekt.");
        if (pmg > 0)
            timing.Details += AppText("status.dli.details.deadline_pmg", " Zmiany PMG sa liczone ostrzej, bo DMA "
                                                                         "Player/Missile zmniejsza zapas czasu.");
        break;
    }
}

void EstimateDliEntryTiming(const TDliColorEntry* entry, TDliHardwareTiming& timing)
{
    EstimateDliEntryTimingWithExtra(entry, 0, timing);
}

void EstimateDliEntryTimingWithExtra(const TDliColorEntry* entry, int extraCount, TDliHardwareTiming& timing)
{
    if (entry == nullptr || !entry->Enabled) {
        EstimateDliLineTiming(0, 0, extraCount, timing);
        return;
    }
    EstimateDliLineTiming(entry->RegisterMask.Count(), entry->PmgRegisterMask.Count(), extraCount, timing);
}

void EstimateDliProgramTiming(const TDliColorProgram* program, int lineCount, TDliProgramHardwareTiming& result)
{
    result = TDliProgramHardwareTiming{};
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
        auto& masks = lines[e.Line];
        masks.first = masks.first + e.RegisterMask;
        masks.second = masks.second + e.PmgRegisterMask;
    }
    for (const auto& [line, masks] : lines) {
        if (masks.first.IsEmpty() && masks.second.IsEmpty()) continue;
        TDliHardwareTiming timing;
        EstimateDliLineTiming(masks.first.Count(), masks.second.Count(), 0, timing);
        ++result.EntryCount;
        result.RegisterChangeCount += timing.ActiveRegisterCount;
        if (timing.Risk == dhrWarning) ++result.WarningCount;
        if (timing.Risk == dhrDeadline) ++result.DeadlineCount;
        if (result.PeakLine < 0 || timing.CriticalCycles > result.Peak.CriticalCycles) {
            result.PeakLine = line;
            result.Peak = std::move(timing);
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

} // namespace orvik
