// Time and memory of a full undo history (64 steps) of a project of 20 screens, every step
// pushing the whole project as the world-map workspace does. "bytes_held" is what the 64 states
// keep allocated; "full_copy_bytes" is what 64 independent copies of the project would take.
#include "HeapCounter.h"
#include "model/EditorSession.h"

#include <benchmark/benchmark.h>

namespace {

using namespace orvik;

constexpr int ScreenCount = 20;
constexpr int Steps = 64;

// A session bound to a project of 20 screens of 160 x 192 with a character set each.
std::unique_ptr<TEditorSession> MakeSession()
{
    auto session = std::make_unique<TEditorSession>(160, 192);
    session->BindLiveDocument();
    session->CharacterDocument().AddCharacterSet();
    TActiveScreenContext& context = session->ActiveScreenContext();
    context.ResetDefaultBoundScreen("ekran 1");
    for (int i = 1; i < ScreenCount; ++i) {
        TScreenDocument& screen = context.Project().DuplicateScreen(context.ActiveScreen(), "ekran");
        screen.Image().Clear(static_cast<std::uint8_t>(i % 4));
    }
    context.Project().AddMap("swiat", 5, 4);
    return session;
}

void PushProjectState(TEditorSession& ASession)
{
    TActiveScreenContext& context = ASession.ActiveScreenContext();
    context.CaptureBoundScreen(nullptr);
    ASession.UndoManager().PushWithRegion(ASession.LiveDocument(), UndoProjectDocuments);
}

void BM_UndoHistoryOfTwentyScreens(benchmark::State& state)
{
    std::int64_t held = 0;
    std::int64_t fullCopy = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto session = MakeSession();
        {
            const std::int64_t before = bench::LiveHeapBytes();
            TScreenWorldProject copy;
            copy.Assign(&session->ActiveScreenContext().Project());
            fullCopy = bench::LiveHeapBytes() - before;
        }
        const std::int64_t before = bench::LiveHeapBytes();
        state.ResumeTiming();
        for (int step = 0; step < Steps; ++step) {
            session->Image().SetPixel(step, step, 3); // one stroke on the active screen
            PushProjectState(*session);
        }
        state.PauseTiming();
        held = bench::LiveHeapBytes() - before;
        session.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_held"] = static_cast<double>(held);
    state.counters["full_copy_bytes"] = static_cast<double>(fullCopy) * Steps;
    state.counters["held_per_step"] = static_cast<double>(held) / Steps;
}
BENCHMARK(BM_UndoHistoryOfTwentyScreens)->Unit(benchmark::kMillisecond);

} // namespace
