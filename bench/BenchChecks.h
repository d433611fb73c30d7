#pragma once
// A benchmark whose step is refused or fails ends with an error in place of a time: the time of
// work that did not happen would be read as a result. The error is reported with the benchmark,
// and the program's exit status shows it (BenchMain.cpp). Inside the loop the caller breaks out
// after a false.
#include <benchmark/benchmark.h>

#include <exception>
#include <string>
#include <utility>

namespace orvik::bench {

// Ends the benchmark with AWhy unless AOk; returns AOk.
inline bool Require(benchmark::State& AState, bool AOk, const std::string& AWhy)
{
    if (!AOk && !AState.error_occurred()) AState.SkipWithError(AWhy.c_str());
    return AOk;
}

// Runs AStep; an error it raises ends the benchmark with AWhat and the error's message. True when
// the step ran through.
template <typename TStep>
bool RunStep(benchmark::State& AState, const std::string& AWhat, TStep&& AStep)
{
    try {
        std::forward<TStep>(AStep)();
        return true;
    } catch (const std::exception& error) {
        return Require(AState, false, AWhat + ": " + error.what());
    }
}

} // namespace orvik::bench
