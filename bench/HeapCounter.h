#pragma once
// The benchmark program's heap, counted by its replaced global operator new (HeapCounter.cpp), and
// the process's resident memory as the system sees it. The figures of a memory benchmark are
// differences taken around the step it measures.
#include <cstdint>

namespace orvik::bench {

// Bytes the program's new has handed out and not yet taken back.
std::int64_t LiveHeapBytes();
// The most LiveHeapBytes has been since the last ResetHeapPeak.
std::int64_t PeakHeapBytes();
void ResetHeapPeak();

// The resident set now and its peak (VmRSS, VmHWM), in bytes; 0 where the system does not tell.
std::int64_t ResidentBytes();
std::int64_t PeakResidentBytes();
// Starts the resident peak again from the resident set now; false where the system does not allow it.
bool ResetResidentPeak();

} // namespace orvik::bench
