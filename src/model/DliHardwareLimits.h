#pragma once
// How many CPU cycles the exported DLI routine needs on a line, how close that comes to the end
// of the horizontal blank, and the status texts the DLI editor and the exporters show.
#include "model/DliColorProgram.h"
#include "model/DliHandlerTiming.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orvik {

class TDliScreenMissCache;

enum class TDliHardwareRisk : std::uint8_t { dhrNone, dhrWarning, dhrDeadline };

struct TDliHardwareTiming {
    std::int32_t ActiveRegisterCount = 0;
    std::int32_t PlayfieldRegisterCount = 0;
    std::int32_t PmgRegisterCount = 0;
    std::int32_t ExtraCriticalStoreCount = 0;
    std::int32_t CriticalCycles = 0;
    std::int32_t TotalCycles = 0;
    TDliHardwareRisk Risk = TDliHardwareRisk::dhrNone;
    std::string Summary;
    std::string Details;
};

struct TDliProgramHardwareTiming {
    std::int32_t EntryCount = 0;          // lines that change registers
    std::int32_t RegisterChangeCount = 0; // sum of their active register counts
    std::int32_t WarningCount = 0;
    std::int32_t DeadlineCount = 0;
    std::int32_t PeakLine = -1;
    TDliHardwareTiming Peak;
    std::string Summary;
    std::string Details;
};

// What the exported handlers make of a line on the screen they run on: in time with a margin
// (dsmNone), in time without it, or late, and then what makes it late.
enum class TDliScreenMiss : std::uint8_t {
    dsmNone,
    // In time on every timing, but not with each of the timing's constants a cycle further off.
    dsmNoMargin,
    // Late: the line's own stores do not fit before its picture even where nothing else is near.
    dsmRegisters,
    // Late only because the character set switches at the row's start: the CHBASE store takes the
    // cycles.
    dsmCharacterSet,
    // The line is a character row's first: ANTIC also fetches the names on it, which left the
    // handler too few cycles.
    dsmCharacterNames,
    // The line below a character row's first: the names fetched on the line above left the
    // handler too few cycles.
    dsmCharacterNamesAbove,
    // Late from the stores of the lines before it in its handler.
    dsmLate,
    // The picture fills every scanline, so nothing above its first row can raise an interrupt:
    // the first row's changes take effect from the second row on.
    dsmFirstRowAtTop,
};

// A line the handlers do not have in place on some timing.
constexpr bool DliScreenMissIsLate(TDliScreenMiss miss)
{
    return miss != TDliScreenMiss::dsmNone && miss != TDliScreenMiss::dsmNoMargin;
}

// The registers the entries of one line change together, with the values they store (where two
// entries change one register, the later one in the editor's line order).
struct TDliLineChanges {
    int Line = 0;
    TAtariColorRegisterSet Colors;
    TDliPmgRegisterSet Pmg;
    TAtariColorRegisters ColorValues = DefaultColorRegisters();
    TDliPmgRegisters PmgValues;
    bool operator==(const TDliLineChanges&) const = default;
};

std::string DliHardwareRiskText(TDliHardwareRisk risk);
// Negative counts are taken as 0.
void EstimateDliLineTiming(int playfieldCount, int pmgCount, int extraCount, TDliHardwareTiming& timing);
// A line of the program the canvas draws and the export writes, rated as the DLI window, the timing
// bar and the program's estimate rate it: the registers all its changes store together, counted as
// playfield (COLPF0-3, COLBK) and player/missile registers (COLPM0-3 and the PMG page's). With the
// screen's misses (DliScreenMisses) the screen decides the rating and names what makes a line late;
// without them (no screen) the count of registers does.
void EstimateDliProgramLineTiming(int line, TAtariColorRegisterSet colors, TDliPmgRegisterSet pmg,
                                  const std::map<int, TDliScreenMiss>* misses, TDliHardwareTiming& timing);
// The same rating (counts, cycles and risk) without its texts, for a view that shows the rating
// alone: the timing bar rates every line at every paint.
void RateDliProgramLine(int line, TAtariColorRegisterSet colors, TDliPmgRegisterSet pmg,
                        const std::map<int, TDliScreenMiss>* misses, TDliHardwareTiming& timing);
// The same for one line of a program: its enabled entries on the line united when the line is
// below lineCount (no changes otherwise), the misses worked out over the whole program when a
// screen is given (through the cache when one is given).
void EstimateDliProgramLineTiming(const TDliColorProgram* program, int lineCount, int line,
                                  const TDliScreenTiming* screen, TDliHardwareTiming& timing,
                                  TDliScreenMissCache* cache = nullptr);
// Entries on one line count as one DLI line with the union of their registers. With a screen, the
// lines its handlers miss count with that rating, and such a line outranks the others as the peak.
void EstimateDliProgramTiming(const TDliColorProgram* program, int lineCount, TDliProgramHardwareTiming& result,
                              const TDliScreenTiming* screen = nullptr);

// The enabled entries below lineCount that change something, united per line, ascending.
std::vector<TDliLineChanges> DliLineChanges(const TDliColorProgram* program, int lineCount);
// A DLI entry's PMG value as the handlers store it: positions moved from the source width to the
// target width, PRIOR keeping the mode's GTIA bits.
std::uint8_t DliPmgStoreValue(TDliPmgRegister reg, std::uint8_t value, std::uint8_t priorGtiaBits,
                              TPmgScreenWidthMode sourceWidthMode, TPmgScreenWidthMode targetWidthMode);
// ANTIC's CHBASE, which a handler's character-set switch stores.
inline constexpr std::uint16_t DliChbaseAddress = 0xD409;
// A character-set switch goes first, so that the row's characters come from the new set; the other
// stores keep their order.
void DliPutCharacterSetFirst(std::vector<TDliRegisterStore>& stores);
// Stores that go together as one: each register once, with its last value, in the order of those
// last stores.
std::vector<TDliRegisterStore> DliLastStorePerRegister(const std::vector<TDliRegisterStore>& stores);
// The stores of a line's changes in the handler's order: the colour registers, then the PMG
// registers, each in its order, the PMG values as DliPmgStoreValue makes them.
std::vector<TDliRegisterStore> DliLineStores(const TDliLineChanges& changes, std::uint8_t priorGtiaBits,
                                             TPmgScreenWidthMode sourceWidthMode,
                                             TPmgScreenWidthMode targetWidthMode);
// The lines (1 to lineCount - 1) that the handlers the XEX export writes for these changes, grouped,
// joined and coded as the exporter does, do not serve in time on every timing (with what makes each
// late), or serve without the margin.
std::map<int, TDliScreenMiss> DliScreenMisses(const std::vector<TDliLineChanges>& lines, int lineCount,
                                              const TDliScreenTiming& screen);
// DliScreenMisses' last answer, kept while the changes, the line count and the screen stay as they
// were: a view that rates the lines at every paint pays for it once per edit.
class TDliScreenMissCache {
public:
    const std::map<int, TDliScreenMiss>& Misses(const std::vector<TDliLineChanges>& lines, int lineCount,
                                                const TDliScreenTiming& screen);

private:
    bool FValid = false;
    std::vector<TDliLineChanges> FLines;
    int FLineCount = 0;
    TDliScreenTiming FScreen;
    std::map<int, TDliScreenMiss> FMisses;
};

} // namespace orvik
