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
// median of all stands for the run.
class TFillCopyYardstick {
public:
    explicit TFillCopyYardstick(std::int64_t AWidth = BaselineFrameWidth, std::int64_t AHeight = BaselineFrameHeight)
        : FFrames(AWidth, AHeight)
    {
        FFrames.Run(); // pages in and caches warm
        Sample();
    }

    // The benchmark's time per iteration over the yardstick, as counter "vs_fill_copy";
    // AUnitsPerIteration divides an iteration into the steps the ratio is given for.
    void Report(benchmark::State& AState, double AUnitsPerIteration = 1)
    {
        Sample();
        std::vector<double> times = FTimes;
        std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
        const double median = times[times.size() / 2];
        AState.counters["fill_copy_ms"] = median * 1e3;
        // A rate over the benchmark's CPU time, inverted: CPU time / (iterations x yardstick).
        AState.counters["vs_fill_copy"] =
            benchmark::Counter(static_cast<double>(AState.iterations()) * AUnitsPerIteration * median,
                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
};

} // namespace orvik::bench
