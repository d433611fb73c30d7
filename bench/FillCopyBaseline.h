#pragma once
// The yardstick of the speed benchmarks: filling one frame of 4-byte pixels and copying it, the
// least a repaint of that frame must do. B is the 2560 x 1920 frame (a 320 x 240 picture at zoom 8).
// Times on a shared machine swing from run to run, so a benchmark measures its yardstick in the
// same run, around its own loop, and reports its time as a multiple of it ("vs_fill_copy").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

namespace orvik::bench {

inline constexpr std::int64_t BaselineFrameWidth = 2560;
inline constexpr std::int64_t BaselineFrameHeight = 1920;

// Thread CPU time, the clock benchmark rates are computed with.
inline double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

class TFillCopyFrames {
public:
    TFillCopyFrames(std::int64_t AWidth, std::int64_t AHeight)
        : FSource(static_cast<std::size_t>(AWidth * AHeight), 0u), FTarget(FSource.size(), 0u)
    {
    }
    void Run()
    {
        ++FValue;
        std::fill(FSource.begin(), FSource.end(), FValue);
        std::memcpy(FTarget.data(), FSource.data(), FSource.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(FTarget.data());
        benchmark::ClobberMemory();
    }

private:
    std::vector<std::uint32_t> FSource;
    std::vector<std::uint32_t> FTarget;
    std::uint32_t FValue = 0;
};

// Fill and copy timed a few times before the benchmark's loop and a few times after it; the
// median of all stands for the run. Made right before the loop, it times the loop as well (thread
// CPU time, without what the benchmark pauses).
class TFillCopyYardstick {
public:
    explicit TFillCopyYardstick(std::int64_t AWidth = BaselineFrameWidth, std::int64_t AHeight = BaselineFrameHeight)
        : FFrames(AWidth, AHeight)
    {
        FFrames.Run(); // pages in and caches warm
        Sample();
        FLoopStart = ThreadCpuSeconds();
    }

    // Around work of an iteration that the benchmark leaves out of its time (PauseTiming).
    void Pause() { FPauseStart = ThreadCpuSeconds(); }
    void Resume() { FPaused += ThreadCpuSeconds() - FPauseStart; }

    // The loop's time per iteration over the yardstick, as counter "vs_fill_copy", and the
    // yardstick itself as "fill_copy_ms"; AUnitsPerIteration divides an iteration into the steps
    // the ratio is given for.
    void Report(benchmark::State& AState, double AUnitsPerIteration = 1)
    {
        const double loop = ThreadCpuSeconds() - FLoopStart - FPaused;
        Sample();
        std::vector<double> times = FTimes;
        std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
        const double median = times[times.size() / 2];
        const double steps = static_cast<double>(AState.iterations()) * AUnitsPerIteration;
        AState.counters["fill_copy_ms"] = median * 1e3;
        AState.counters["vs_fill_copy"] = steps > 0 && median > 0 ? loop / steps / median : 0;
    }

private:
    void Sample()
    {
        for (int i = 0; i < 7; ++i) {
            const double start = ThreadCpuSeconds();
            FFrames.Run();
            FTimes.push_back(ThreadCpuSeconds() - start);
        }
    }

    TFillCopyFrames FFrames;
    std::vector<double> FTimes;
    double FLoopStart = 0;
    double FPauseStart = 0;
    double FPaused = 0;
};

} // namespace orvik::bench
