// A benchmark whose step is refused, and one that runs: the benchmark program must end with a
// failure and name the refused one.
#include "BenchChecks.h"

#include <stdexcept>

namespace orvik::bench_check {
namespace {

void BM_CheckRefusedStep(benchmark::State& state)
{
    for (auto _ : state)
        if (!bench::Require(state, false, "the step was refused")) break;
}
BENCHMARK(BM_CheckRefusedStep);

void BM_CheckFailingStep(benchmark::State& state)
{
    for (auto _ : state)
        if (!bench::RunStep(state, "the step", [] { throw std::runtime_error("it failed"); })) break;
}
BENCHMARK(BM_CheckFailingStep);

void BM_CheckStepThatRuns(benchmark::State& state)
{
    int steps = 0;
    for (auto _ : state)
        if (!bench::RunStep(state, "the step", [&steps] { ++steps; })) break;
    benchmark::DoNotOptimize(steps);
}
BENCHMARK(BM_CheckStepThatRuns)->Iterations(3);

} // namespace
} // namespace orvik::bench_check
