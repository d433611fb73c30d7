#pragma once
// How many CPU cycles the exported DLI routine needs on a line, how close that comes to the end
// of the horizontal blank, and the status texts the DLI editor and the exporters show.
#include "model/DliColorProgram.h"

#include <cstdint>
#include <string>

namespace orvik {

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

std::string DliHardwareRiskText(TDliHardwareRisk risk);
// Negative counts are taken as 0.
void EstimateDliLineTiming(int playfieldCount, int pmgCount, int extraCount, TDliHardwareTiming& timing);
// A null or disabled entry changes nothing.
void EstimateDliEntryTiming(const TDliColorEntry* entry, TDliHardwareTiming& timing);
void EstimateDliEntryTimingWithExtra(const TDliColorEntry* entry, int extraCount, TDliHardwareTiming& timing);
// Entries on one line count as one DLI line with the union of their registers.
void EstimateDliProgramTiming(const TDliColorProgram* program, int lineCount, TDliProgramHardwareTiming& result);

} // namespace orvik
