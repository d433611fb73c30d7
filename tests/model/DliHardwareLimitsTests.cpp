#include "model/DliHardwareLimits.h"

#include "platform/AppText.h"
#include "support/DliScreens.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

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

namespace orvik {
namespace {

using test::WideCharacterScreenTiming;

// Values that differ from each other and from the character set's page, so that no store can
// reuse a register another one loaded.
TDliLineChanges Changes(int line, int colors, bool pmg = false)
{
    TDliLineChanges changes;
    changes.Line = line;
    // The playfield's registers first (COLPF0 to COLPF3, COLBK), then the players'.
    for (int r = 0; r < colors; ++r) {
        const auto reg = static_cast<TAtariColorRegister>((r + 4) % 9);
        changes.Colors.Include(reg);
        changes.ColorValues[reg] = static_cast<std::uint8_t>(0x80 + line + 2 * r);
    }
    if (pmg) {
        changes.Pmg.Include(dprHPOSP0);
        changes.PmgValues[dprHPOSP0] = static_cast<std::uint8_t>(0x40 + line);
    }
    return changes;
}

// On a character row's first scanline ANTIC fetches the names as well as the character data: on a
// wide playfield the CPU gets only the cycles before the picture. Three registers stored there leave
// too few of them for the next line's WSYNC; the handler stores that line's values at once, in
// time without players, too late with them; after four, three come in time without a cycle to
// spare (a risk). A new character set's CHBASE store with four registers on a row's first line is
// too late, where four alone would not be. A first row with nothing above the picture to raise its
// interrupt takes its changes from the second row on.
TEST(DliHardwareLimits, ScreenMissesAreTheLinesTheHandlersCannotServe)
{
    struct Case {
        const char* Name;
        TDliScreenTiming Screen;
        std::vector<TDliLineChanges> Lines;
        std::map<int, TDliScreenMiss> Misses;
    };
    using enum TDliScreenMiss;
    TDliScreenTiming bitmap;
    bitmap.PlayfieldBytes = 48;
    bitmap.ModeLines = 192;
    bitmap.PlayerDma = true;
    TDliScreenTiming newSet = WideCharacterScreenTiming(false);
    newSet.CharacterSetSwitches = {{16, 0x54}};
    TDliScreenTiming full = WideCharacterScreenTiming(false);
    full.ModeLines = 30;
    full.BlankScanlinesAbove = 0;
    const std::vector<Case> cases = {
        {"a row's first two lines, players", WideCharacterScreenTiming(true), {Changes(8, 3), Changes(9, 3)},
         {{9, dsmCharacterNamesAbove}}},
        {"a row's first two lines", WideCharacterScreenTiming(false), {Changes(8, 3), Changes(9, 3)}, {}},
        {"four registers on a row's first line, three on the next", WideCharacterScreenTiming(false),
         {Changes(8, 4), Changes(9, 3)}, {{9, dsmNoMargin}}},
        {"a row's first and third lines, players", WideCharacterScreenTiming(true), {Changes(8, 3), Changes(10, 3)}, {}},
        {"the same on a bitmap", bitmap, {Changes(8, 3), Changes(9, 3)}, {}},
        // Five stores with the character set's own do not fit before the picture.
        {"a new character set and four registers", newSet, {Changes(16, 4)}, {{16, dsmCharacterSet}}},
        {"five registers on a row's first line", WideCharacterScreenTiming(false), {Changes(16, 5)},
         {{16, dsmRegisters}}},
        {"the first row", WideCharacterScreenTiming(true), {Changes(1, 1), Changes(4, 1), Changes(7, 1)}, {}},
        {"the first row of a full screen", full, {Changes(1, 1), Changes(4, 1, true), Changes(9, 1)},
         {{1, dsmFirstRowAtTop}, {4, dsmFirstRowAtTop}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(DliScreenMisses(c.Lines, c.Screen.ModeLines * 8, c.Screen), c.Misses);
    }
}

// The timing bar keeps its ratings between paints, and the planner its last plan: every input that
// can change the rating (the screen, the lines, the values stored, the picture's height) must rate
// and plan anew, whether asked through the kept ratings or straight.
TEST(DliHardwareLimits, KeptScreenMissesFollowEveryChangeOfTheirInputs)
{
    using enum TDliScreenMiss;
    // A new character set and four registers on a row's first line: five stores, too many before
    // the picture, unless all of them store one value and take one load.
    TDliScreenTiming newSet = WideCharacterScreenTiming(false);
    newSet.CharacterSetSwitches = {{16, 0x54}};
    TDliLineChanges oneValue = Changes(16, 4);
    for (std::size_t r = 4; r < 8; ++r) oneValue.ColorValues[r] = 0x54;
    struct Step {
        const char* Name;
        TDliScreenTiming Screen;
        std::vector<TDliLineChanges> Lines;
        int LineCount;
        std::map<int, TDliScreenMiss> Misses;
    };
    const Step steps[] = {
        {"first rating", WideCharacterScreenTiming(true), {Changes(8, 3), Changes(9, 3)}, 192, {{9, dsmCharacterNamesAbove}}},
        {"asked again", WideCharacterScreenTiming(true), {Changes(8, 3), Changes(9, 3)}, 192, {{9, dsmCharacterNamesAbove}}},
        {"players off", WideCharacterScreenTiming(false), {Changes(8, 3), Changes(9, 3)}, 192, {}},
        {"players on", WideCharacterScreenTiming(true), {Changes(8, 3), Changes(9, 3)}, 192, {{9, dsmCharacterNamesAbove}}},
        {"a line moved", WideCharacterScreenTiming(true), {Changes(8, 3), Changes(10, 3)}, 192, {}},
        {"five stores", newSet, {Changes(16, 4)}, 192, {{16, dsmCharacterSet}}},
        {"five stores of one value", newSet, {oneValue}, 192, {{16, dsmNoMargin}}},
        {"the picture ends above", WideCharacterScreenTiming(true), {Changes(8, 3), Changes(9, 3)}, 9, {}},
        {"the picture as before", WideCharacterScreenTiming(true), {Changes(8, 3), Changes(9, 3)}, 192,
         {{9, dsmCharacterNamesAbove}}},
    };
    TDliScreenMissCache kept;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        EXPECT_EQ(kept.Misses(step.Lines, step.LineCount, step.Screen), step.Misses);
        EXPECT_EQ(DliScreenMisses(step.Lines, step.LineCount, step.Screen), step.Misses);
    }
}

// The reasons of a missed line, each about the line it is given for.
const std::string RowFirstLine = "Pierwsza linia wiersza znakow: ANTIC pobiera wtedy kody znakow i zostawia procedurze "
                                 "DLI za malo cykli, wiec ta zmiana nie zdazy przed obrazem linii. Zmieniaj mniej "
                                 "rejestrow w tej i poprzedniej linii albo przesun zmiane o linie.";
const std::string BelowRowFirstLine = "Linia pod pierwsza linia wiersza znakow: w tamtej linii ANTIC pobiera kody "
                                      "znakow i zostawia procedurze DLI za malo cykli, wiec zmiana w tej linii nie "
                                      "zdazy przed jej obrazem. Zmieniaj mniej rejestrow w tej i poprzedniej linii "
                                      "albo przesun zmiane o linie.";
const std::string OwnRegisters = "Za duzo rejestrow w tej linii: nawet bez innych zmian w poblizu ich zapis nie zdazy "
                                 "przed obrazem linii. Zmieniaj mniej rejestrow albo rozloz zmiany na sasiednie linie.";
const std::string SetSwitch = "Zmiana zestawu znakow: zapis CHBASE, ktory na poczatku wiersza przelacza zestaw, zabiera "
                              "procedurze DLI cykle, wiec zmiana w tej linii nie zdazy przed jej obrazem. Zmieniaj "
                              "mniej rejestrow w tej i poprzedniej linii albo przesun zmiane o linie.";
const std::string FirstRowAtTop = "Obraz zajmuje wszystkie linie ekranu: nad pierwszym wierszem nie ma linii Display "
                                  "List, ktora wywolalaby DLI, wiec zmiany z pierwszego wiersza zadzialaja dopiero od "
                                  "drugiego wiersza.";

// The screen's word decides the rating of a line that changes registers, whatever their count: OK
// where the handlers serve it with a margin, a risk without one, a deadline that says why where
// they miss it.
TEST(DliHardwareLimits, TheScreenRatesALineAndAMissedOneSaysWhy)
{
    using enum TDliScreenMiss;
    const std::string& names = RowFirstLine;
    const std::string& top = FirstRowAtTop;
    struct Case {
        TDliScreenMiss Miss;
        int Pf;
        TDliHardwareRisk Risk;
        std::string Summary, Details;
    };
    const Case cases[] = {
        {dsmNone, 3, dhrNone, "OK: PF 3, PMG 0, +0, HBlank ~12 cykli, calosc ~58 cykli", OkDetails},
        {dsmNone, 5, dhrNone, "OK: PF 5, PMG 0, +0, HBlank ~24 cykli, calosc ~70 cykli", OkDetails},
        {dsmNoMargin, 3, dhrWarning, "Ryzyko: PF 3, PMG 0, +0, HBlank ~12 cykli, calosc ~58 cykli", WarningDetails},
        {dsmRegisters, 5, dhrDeadline, "DeadLine: PF 5, PMG 0, +0, HBlank ~24 cykli, calosc ~70 cykli", OwnRegisters},
        {dsmCharacterSet, 3, dhrDeadline, "DeadLine: PF 3, PMG 0, +0, HBlank ~12 cykli, calosc ~58 cykli", SetSwitch},
        {dsmCharacterNames, 3, dhrDeadline, "DeadLine: PF 3, PMG 0, +0, HBlank ~12 cykli, calosc ~58 cykli", names},
        {dsmCharacterNames, 4, dhrDeadline, "DeadLine: PF 4, PMG 0, +0, HBlank ~18 cykli, calosc ~64 cykli", names},
        {dsmCharacterNamesAbove, 3, dhrDeadline, "DeadLine: PF 3, PMG 0, +0, HBlank ~12 cykli, calosc ~58 cykli",
         BelowRowFirstLine},
        {dsmFirstRowAtTop, 1, dhrDeadline, "DeadLine: PF 1, PMG 0, +0, HBlank ~4 cykli, calosc ~34 cykli", top},
        // The stores of the lines before it: a missed line is a deadline, however many registers it
        // changes.
        {dsmLate, 4, dhrDeadline, "DeadLine: PF 4, PMG 0, +0, HBlank ~18 cykli, calosc ~64 cykli", DeadlineDetails},
        {dsmLate, 2, dhrDeadline, "DeadLine: PF 2, PMG 0, +0, HBlank ~8 cykli, calosc ~46 cykli", DeadlineDetails},
    };
    const TAtariColorRegister playfield[] = {acrCOLPF0, acrCOLPF1, acrCOLPF2, acrCOLPF3, acrCOLBK};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Summary);
        TAtariColorRegisterSet colors;
        for (int r = 0; r < c.Pf; ++r) colors.Include(playfield[r]);
        const std::map<int, TDliScreenMiss> misses = {{40, c.Miss}};
        TDliHardwareTiming t;
        EstimateDliProgramLineTiming(40, colors, {}, &misses, t);
        EXPECT_EQ(t.Risk, c.Risk);
        EXPECT_EQ(t.Summary, c.Summary);
        EXPECT_EQ(t.Details, c.Details);
    }
    // A line without changes stays one.
    const std::map<int, TDliScreenMiss> onRowStart = {{40, dsmCharacterNames}};
    TDliHardwareTiming none;
    EstimateDliProgramLineTiming(40, {}, {}, &onRowStart, none);
    EXPECT_EQ(none.Risk, dhrNone);
    EXPECT_EQ(none.Summary, "Brak aktywnych zmian rejestrow.");

    // Over a program the missed line counts as a deadline and is the peak, ahead of lines with as
    // many cycles that the handlers serve.
    TDliColorProgram program;
    for (const int line : {8, 9, 40}) {
        TDliColorEntry& entry = program.Add();
        entry.Line = static_cast<std::uint16_t>(line);
        entry.RegisterMask = {acrCOLBK, acrCOLPF0, acrCOLPF1};
    }
    TDliProgramHardwareTiming plain, onScreen;
    EstimateDliProgramTiming(&program, 192, plain);
    const TDliScreenTiming screen = WideCharacterScreenTiming(true);
    EstimateDliProgramTiming(&program, 192, onScreen, &screen);
    EXPECT_EQ(plain.PeakLine, 8);
    EXPECT_EQ(plain.DeadlineCount, 0);
    EXPECT_EQ(onScreen.PeakLine, 9);
    EXPECT_EQ(onScreen.DeadlineCount, 1);
    EXPECT_EQ(onScreen.Peak.Details, BelowRowFirstLine);
}

// Each missed line is told what makes it late, not where it lies: its own registers, which no line
// of the screen has time for; a new character set's CHBASE store on its row's first line; the names
// fetched on its own first scanline or the one above; or a picture so tall that nothing above its
// first row raises an interrupt. The ANTIC 4 program of the normal playfield with players and four
// registers on every line from 8 and a new character set at rows 6 and 7 misses the second line of
// each of those rows.
TEST(DliHardwareLimits, EveryMissedLineGivesTheReasonOnThatLine)
{
    struct Case {
        const char* Name;
        TDliScreenTiming Screen;
        std::vector<TDliLineChanges> Lines;
        std::map<int, std::string> Reasons;
    };
    TDliScreenTiming sets = WideCharacterScreenTiming(true);
    sets.PlayfieldBytes = 40;
    sets.CharacterSetSwitches = {{48, 0x44}, {56, 0x40}};
    std::vector<TDliLineChanges> everyLine;
    for (int line = 8; line < 192; ++line) everyLine.push_back(Changes(line, 4));
    TDliScreenTiming newSet = WideCharacterScreenTiming(false);
    newSet.CharacterSetSwitches = {{16, 0x54}};
    TDliScreenTiming full = WideCharacterScreenTiming(false);
    full.ModeLines = 30;
    full.BlankScanlinesAbove = 0;
    const Case cases[] = {
        {"four registers on every line, players, new sets at rows 6 and 7", sets, everyLine,
         {{49, SetSwitch}, {57, SetSwitch}}},
        {"a row's first two lines, players", WideCharacterScreenTiming(true), {Changes(8, 3), Changes(9, 3)},
         {{9, BelowRowFirstLine}}},
        {"a new character set and four registers", newSet, {Changes(15, 1), Changes(16, 4), Changes(17, 1)},
         {{16, SetSwitch}}},
        {"five registers on a row's first line", WideCharacterScreenTiming(false), {Changes(16, 5)},
         {{16, OwnRegisters}}},
        {"nine registers on the line below a row's first", WideCharacterScreenTiming(false), {Changes(17, 9)},
         {{17, OwnRegisters}}},
        {"the first row of a full screen", full, {Changes(1, 1), Changes(4, 1, true), Changes(9, 1)},
         {{1, FirstRowAtTop}, {4, FirstRowAtTop}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int lineCount = c.Screen.ModeLines * 8;
        const std::map<int, TDliScreenMiss> misses = DliScreenMisses(c.Lines, lineCount, c.Screen);
        std::map<int, std::string> reasons;
        for (const TDliLineChanges& line : c.Lines) {
            TDliHardwareTiming timing;
            EstimateDliProgramLineTiming(line.Line, line.Colors, line.Pmg, &misses, timing);
            if (const auto miss = misses.find(line.Line); miss != misses.end() && DliScreenMissIsLate(miss->second)) {
                EXPECT_EQ(timing.Risk, dhrDeadline) << line.Line;
                reasons[line.Line] = timing.Details;
            }
        }
        EXPECT_EQ(reasons, c.Reasons);
    }
}

// A line of a program is rated with every enabled entry on it, whichever of them is asked about,
// and on the screen the handlers run on.
TEST(DliHardwareLimits, ALineOfAProgramIsRatedWithAllItsChanges)
{
    TDliColorProgram program;
    const auto add = [&program](int ALine, TAtariColorRegisterSet AColours, bool AEnabled = true) {
        TDliColorEntry& entry = program.Add();
        entry.Line = static_cast<std::uint16_t>(ALine);
        entry.RegisterMask = AColours;
        entry.Enabled = AEnabled;
    };
    add(8, {acrCOLBK, acrCOLPF0, acrCOLPF1});
    add(9, {acrCOLBK, acrCOLPF0});
    add(9, {acrCOLPF1});
    add(9, {acrCOLPF2, acrCOLPF3}, false);
    add(10, {acrCOLBK, acrCOLPF0});
    add(10, {acrCOLBK, acrCOLPF1, acrCOLPF2, acrCOLPF3});
    add(100, {acrCOLBK});
    TDliColorEntry& playerColour = program.Add();
    playerColour.Line = 30;
    playerColour.RegisterMask = {acrCOLPM0, acrCOLPF0, acrCOLBK};
    playerColour.PmgRegisterMask = {dprHPOSP0};
    const TDliScreenTiming players = WideCharacterScreenTiming(true);
    struct Case {
        const char* Name;
        int Line, LineCount;
        const TDliScreenTiming* Screen;
        std::string Summary;
    };
    const Case cases[] = {
        {"two entries, a third off", 9, 192, nullptr, "OK: PF 3, PMG 0, +0, HBlank ~12 cykli, calosc ~58 cykli"},
        {"two entries sharing COLBK", 10, 192, nullptr, "DeadLine: PF 5, PMG 0, +0, HBlank ~24 cykli, calosc ~70 cykli"},
        {"the same after a row's busy first line", 9, 192, &players,
         "DeadLine: PF 3, PMG 0, +0, HBlank ~12 cykli, calosc ~58 cykli"},
        {"a row's first line", 8, 192, &players, "OK: PF 3, PMG 0, +0, HBlank ~12 cykli, calosc ~58 cykli"},
        // A player's colour counts with the players' registers.
        {"COLPM0, COLPF0, COLBK and HPOSP0", 30, 192, nullptr,
         "Ryzyko: PF 2, PMG 2, +0, HBlank ~18 cykli, calosc ~64 cykli"},
        {"no entry", 50, 192, &players, "Brak aktywnych zmian rejestrow."},
        {"below the picture", 100, 100, nullptr, "Brak aktywnych zmian rejestrow."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDliHardwareTiming line;
        EstimateDliProgramLineTiming(&program, c.LineCount, c.Line, c.Screen, line);
        EXPECT_EQ(line.Summary, c.Summary);
    }
    TDliHardwareTiming none;
    EstimateDliProgramLineTiming(nullptr, 192, 9, &players, none);
    EXPECT_EQ(none.ActiveRegisterCount, 0);
}

} // namespace
} // namespace orvik
