// The benchmark program's start: Google Benchmark's own, except that the exit status tells whether
// every benchmark ran. One that ended with an error (a step refused, a failure) makes it 1, and the
// failed ones are named once more at the end; an error that escapes a benchmark makes it 2.
#include <benchmark/benchmark.h>

#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Shows the runs as the display the flags choose would, and keeps the failed ones.
class TFailureKeepingReporter final : public benchmark::BenchmarkReporter {
public:
    explicit TFailureKeepingReporter(std::unique_ptr<benchmark::BenchmarkReporter> AShown) : FShown(std::move(AShown)) {}

    bool ReportContext(const Context& AContext) override { return FShown->ReportContext(AContext); }
    void ReportRuns(const std::vector<Run>& ARuns) override
    {
        for (const Run& run : ARuns)
            if (run.error_occurred) FFailed.push_back(run.benchmark_name() + ": " + run.error_message);
        FShown->ReportRuns(ARuns);
    }
    void Finalize() override { FShown->Finalize(); }

    const std::vector<std::string>& Failed() const { return FFailed; }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> FShown;
    std::vector<std::string> FFailed;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TFailureKeepingReporter reporter{std::unique_ptr<benchmark::BenchmarkReporter>(benchmark::CreateDefaultDisplayReporter())};
    try {
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } catch (const std::exception& error) {
        std::cerr << "A benchmark failed: " << error.what() << "\n";
        benchmark::Shutdown();
        return 2;
    }
    benchmark::Shutdown();
    if (reporter.Failed().empty()) return 0;
    std::cerr << reporter.Failed().size() << " benchmark run(s) failed:\n";
    for (const std::string& failed : reporter.Failed()) std::cerr << "  " << failed << "\n";
    return 1;
}
