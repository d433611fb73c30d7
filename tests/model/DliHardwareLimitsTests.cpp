#include "model/DliHardwareLimits.h"

#include "platform/AppText.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

using enum TDliHardwareRisk;
using enum TAtariColorRegister;
using enum TDliPmgRegister;

const char* const OkDetails =
    "Pierwsze trzy wartosci sa ladowane do A/X/Y przed WSYNC, a zapisywane i odtwarzane sa tylko uzyte rejestry CPU.";
const char* const WarningDetails =
    "Blisko deadline. Na realnym Atari DMA ANTIC/PM i szerokosc pola gry moga zabrac dodatkowe cykle.";
const char* const DeadlineDetails = "Przekroczony praktyczny deadline HBlank. Czesc zmian moze wejsc w widoczna "
                                    "linie, migac albo przesunac efekt.";

TEST(DliHardwareLimits, LineEstimates)
{
    struct Case {
        int Pf, Pmg, Extra;
        int Critical, Total;
        TDliHardwareRisk Risk;
        const char* Summary;
        std::string Details;
    };
    const std::string okPmg =
        std::string(OkDetails).append(" Uwzgledniono rejestry PMG i ostrzejszy prog dla DLI z aktywnym PMG.");
    const std::string warningPmg = std::string(WarningDetails)
                                       .append(" Ogranicz liczbe jednoczesnych zmian HPOS/SIZE/PRIOR/COLPM albo "
                                               "rozbij je na kolejne DLI.");
    const std::string deadlinePmg = std::string(DeadlineDetails)
                                        .append(" Zmiany PMG sa liczone ostrzej, bo DMA Player/Missile zmniejsza "
                                                "zapas czasu.");
    const Case cases[] = {
        {0, 0, 0, 0, 10, dhrNone, "Brak aktywnych zmian rejestrow.", "Wpis nie generuje obciazenia DLI."},
        {1, 0, 0, 4, 34, dhrNone, "OK: PF 1, PMG 0, +0, HBlank ~4 cykli, calosc ~34 cykli", OkDetails},
        {3, 0, 0, 12, 58, dhrNone, "OK: PF 3, PMG 0, +0, HBlank ~12 cykli, calosc ~58 cykli", OkDetails},
        {4, 0, 0, 18, 64, dhrWarning, "Ryzyko: PF 4, PMG 0, +0, HBlank ~18 cykli, calosc ~64 cykli", WarningDetails},
        {5, 0, 0, 24, 70, dhrDeadline, "DeadLine: PF 5, PMG 0, +0, HBlank ~24 cykli, calosc ~70 cykli",
         DeadlineDetails},
        {2, 2, 0, 18, 64, dhrWarning, "Ryzyko: PF 2, PMG 2, +0, HBlank ~18 cykli, calosc ~64 cykli", warningPmg},
        {-3, 1, 0, 4, 34, dhrNone, "OK: PF 0, PMG 1, +0, HBlank ~4 cykli, calosc ~34 cykli", okPmg},
        {0, 5, 0, 24, 70, dhrDeadline, "DeadLine: PF 0, PMG 5, +0, HBlank ~24 cykli, calosc ~70 cykli",
         deadlinePmg},
        {2, 0, 1, 12, 58, dhrNone, "OK: PF 2, PMG 0, +1, HBlank ~12 cykli, calosc ~58 cykli", OkDetails},
    };
    for (const auto& c : cases) {
        TDliHardwareTiming t;
        t.Summary = "stale";
        EstimateDliLineTiming(c.Pf, c.Pmg, c.Extra, t);
        EXPECT_EQ(t.CriticalCycles, c.Critical) << c.Summary;
        EXPECT_EQ(t.TotalCycles, c.Total) << c.Summary;
        EXPECT_EQ(t.Risk, c.Risk) << c.Summary;
        EXPECT_EQ(t.ActiveRegisterCount, std::max(0, c.Pf) + c.Pmg + c.Extra);
        EXPECT_EQ(t.Summary, c.Summary);
        EXPECT_EQ(t.Details, c.Details) << c.Summary;
    }
    EXPECT_EQ(DliHardwareRiskText(dhrNone), "OK");
}

TEST(DliHardwareLimits, EntryEstimates)
{
    TDliColorEntry e;
    e.RegisterMask = {acrCOLBK, acrCOLPF0, acrCOLPF1};
    e.PmgRegisterMask = {dprHPOSP0};
    TDliHardwareTiming t;
    EstimateDliEntryTiming(&e, t);
    EXPECT_EQ(t.PlayfieldRegisterCount, 3);
    EXPECT_EQ(t.PmgRegisterCount, 1);
    EXPECT_EQ(t.Risk, dhrWarning);
    EstimateDliEntryTimingWithExtra(&e, 1, t);
    EXPECT_EQ(t.CriticalCycles, 24);
    EXPECT_EQ(t.Risk, dhrDeadline);
    e.Enabled = false;
    EstimateDliEntryTiming(&e, t);
    EXPECT_EQ(t.ActiveRegisterCount, 0);
    EXPECT_EQ(t.Summary, "Brak aktywnych zmian rejestrow.");
    EstimateDliEntryTimingWithExtra(nullptr, 2, t);
    EXPECT_EQ(t.ExtraCriticalStoreCount, 2);
    EXPECT_EQ(t.CriticalCycles, 8);
}

TEST(DliHardwareLimits, ProgramWithoutChanges)
{
    TDliColorProgram p;
    p.Add().Line = 3; // no registers
    TDliColorEntry& off = p.Add();
    off.Enabled = false;
    off.RegisterMask = {acrCOLBK};
    TDliColorEntry& below = p.Add();
    below.Line = 20;
    below.RegisterMask = {acrCOLBK};
    for (const TDliColorProgram* program : {static_cast<const TDliColorProgram*>(nullptr), static_cast<const TDliColorProgram*>(&p)}) {
        TDliProgramHardwareTiming r;
        r.EntryCount = 9;
        EstimateDliProgramTiming(program, 20, r);
        EXPECT_EQ(r.EntryCount, 0);
        EXPECT_EQ(r.PeakLine, -1);
        EXPECT_EQ(r.Peak.TotalCycles, 10);
        EXPECT_EQ(r.Summary, "Brak wygenerowanych zmian DLI.");
        EXPECT_EQ(r.Details, "Brak wygenerowanych zmian DLI.");
    }
}

TEST(DliHardwareLimits, ProgramCountsLinesAndFindsThePeak)
{
    TDliColorProgram p;
    auto add = [&p](int line, TAtariColorRegisterSet colours, TDliPmgRegisterSet pmg = {}) {
        TDliColorEntry& e = p.Add();
        e.Line = static_cast<std::uint16_t>(line);
        e.RegisterMask = colours;
        e.PmgRegisterMask = pmg;
    };
    add(10, {acrCOLBK});
    add(10, {acrCOLPF0});
    add(10, {acrCOLBK});                                                    // line 10: one line, 2 registers
    add(40, {acrCOLBK, acrCOLPF0, acrCOLPF1, acrCOLPF2});                    // 18 cycles, warning
    add(50, {acrCOLPF3}, {dprHPOSP0, dprHPOSP1, dprSIZEP0});                // 18 cycles too: the upper line stays
    add(60, {acrCOLPF3}, {dprHPOSP0, dprHPOSP1, dprSIZEP0, dprPRIOR, dprSIZEM}); // below the line count
    TDliProgramHardwareTiming r;
    EstimateDliProgramTiming(&p, 60, r);
    EXPECT_EQ(r.EntryCount, 3);
    EXPECT_EQ(r.RegisterChangeCount, 10);
    EXPECT_EQ(r.WarningCount, 2);
    EXPECT_EQ(r.DeadlineCount, 0);
    EXPECT_EQ(r.PeakLine, 40);
    EXPECT_EQ(r.Peak.PmgRegisterCount, 0);
    EXPECT_EQ(r.Summary, "Zmiany: 10 | Linie DLI: 3 | Szczyt w linii 40: HBlank ~18 cykli (Ryzyko)");
    const std::string details = std::string("Linie z ostrzezeniem: 2, z przekroczonym limitem: 0. ").append(WarningDetails);
    EXPECT_EQ(r.Details, details);

    EstimateDliProgramTiming(&p, 61, r);
    EXPECT_EQ(r.PeakLine, 60);
    EXPECT_EQ(r.DeadlineCount, 1);
    EXPECT_EQ(r.Summary, "Zmiany: 16 | Linie DLI: 4 | Szczyt w linii 60: HBlank ~30 cykli (DeadLine)");
}

} // namespace
} // namespace orvik

namespace orvik {
namespace {

// Every text goes through the lookup under its own key.
TEST(DliHardwareLimits, TextsComeFromTheLookup)
{
    struct LookupGuard {
        ~LookupGuard() { SetAppTextLookup({}); }
    } guard;
    SetAppTextLookup([](std::string_view key, std::string_view text) { return std::string(key) + "|" + std::string(text); });
    TDliHardwareTiming t;
    EstimateDliLineTiming(0, 6, 0, t);
    EXPECT_EQ(t.Summary, "status.dli.timing|status.dli.risk.deadline|DeadLine: PF 0, PMG 6, +0, HBlank ~30 cykli, "
                         "calosc ~76 cykli");
    EXPECT_EQ(t.Details.rfind("status.dli.details.deadline|", 0), 0u);
    EXPECT_NE(t.Details.find("status.dli.details.deadline_pmg| Zmiany PMG"), std::string::npos);
    EstimateDliLineTiming(0, 0, 0, t);
    EXPECT_EQ(t.Summary, "status.dli.no_register_changes|Brak aktywnych zmian rejestrow.");
    EXPECT_EQ(t.Details, "status.dli.no_load|Wpis nie generuje obciazenia DLI.");

    TDliProgramHardwareTiming r;
    EstimateDliProgramTiming(nullptr, 10, r);
    EXPECT_EQ(r.Summary, "status.dli.program.empty|Brak wygenerowanych zmian DLI.");
    TDliColorProgram p;
    p.Add().RegisterMask = {TAtariColorRegister::acrCOLBK, TAtariColorRegister::acrCOLPF0,
                            TAtariColorRegister::acrCOLPF1, TAtariColorRegister::acrCOLPF2};
    EstimateDliProgramTiming(&p, 10, r);
    EXPECT_EQ(r.Summary, "status.dli.program.summary|Zmiany: 4 | Linie DLI: 1 | Szczyt w linii 0: HBlank ~18 cykli "
                         "(status.dli.risk.warning|Ryzyko)");
    EXPECT_EQ(r.Details.rfind("status.dli.program.details|Linie z ostrzezeniem: 1, z przekroczonym limitem: 0. "
                              "status.dli.details.warning|Blisko",
                              0),
              0u);
}

} // namespace
} // namespace orvik
