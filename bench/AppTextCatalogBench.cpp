// Building the text catalogue from the built-in defaults, as every program start does before the
// first window shows (goal: under 20 ms).
#include "shell/AppTextCatalog.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

void BM_AppTextCatalogFromBuiltInDefaults(benchmark::State& AState)
{
    orvik::TAppTextCatalogSources sources = orvik::DefaultAppTextCatalogSources();
    sources.DefaultsFiles.clear(); // the embedded resource only, no file beside the program
    for (auto _ : AState) {
        orvik::TAppTextCatalog catalog(std::filesystem::path(), sources);
        benchmark::DoNotOptimize(catalog.GetKeys().size());
    }
}
BENCHMARK(BM_AppTextCatalogFromBuiltInDefaults)->Unit(benchmark::kMillisecond);

} // namespace
