#pragma once
// Project file totals printed by limit in a failed comparison.
#include "model/files/ProjectFileLimits.h"

#include <ostream>

namespace orvik {

inline void PrintTo(const TProjectFileTotals& ATotals, std::ostream* AOut)
{
    *AOut << "{";
    for (const TProjectFileLimit limit : AllProjectFileLimits())
        *AOut << " " << static_cast<int>(limit) << ":" << ProjectFileLimitTotal(ATotals, limit);
    *AOut << " }";
}

} // namespace orvik
