// What the DLI timing bar asks at each paint, and the DLI window at each selection: the lines the
// exported handlers cannot serve on the screen. The busiest screen there is: a wide character
// screen with players, three or four registers on every line.
#include "model/DliHardwareLimits.h"

#include <benchmark/benchmark.h>

namespace orvik::dli_screen_timing_bench {
namespace {

void BM_DliScreenMissesWideCharacterRowsEveryLine(benchmark::State& state)
{
    TDliScreenTiming screen;
    screen.PlayfieldBytes = 48;
    screen.CharacterRows = true;
    screen.ScanlinesPerModeLine = 8;
    screen.ModeLines = 24;
    screen.PlayerDma = true;
    static const TAtariColorRegister order[] = {TAtariColorRegister::acrCOLBK, TAtariColorRegister::acrCOLPF0,
                                                TAtariColorRegister::acrCOLPF1, TAtariColorRegister::acrCOLPF2};
    // Two programs asked in turn (three and four registers on alternate lines, then the other way
    // round), as after an edit: the last plan is kept, and asking the same one again would measure
    // nothing but that.
    std::vector<TDliLineChanges> programs[2];
    for (int p = 0; p < 2; ++p) {
        TDliColorProgram program;
        for (int line = 1; line < 192; ++line) {
            TDliColorEntry& entry = program.Add();
            entry.Line = static_cast<std::uint16_t>(line);
            for (int r = 0; r < 3 + (line + p) % 2; ++r) {
                entry.RegisterMask.Include(order[r]);
                entry.RegisterValues[order[r]] = static_cast<std::uint8_t>(line * 2 + r * 0x52);
            }
        }
        programs[p] = DliLineChanges(&program, 192);
    }
    int turn = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DliScreenMisses(programs[turn], 192, screen));
        turn = 1 - turn;
    }
}
BENCHMARK(BM_DliScreenMissesWideCharacterRowsEveryLine)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvik::dli_screen_timing_bench
