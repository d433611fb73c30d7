// Time and memory of a full undo history (64 steps) of a project of 20 screens, every step
// pushing the whole project as the world-map workspace does. "bytes_held" is what the 64 states
// keep allocated; "full_copy_bytes" is what 64 independent copies of the project would take. The
// same for a picture of 65,535 character sets.
#include "HeapCounter.h"
#include "model/EditorSession.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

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

// A picture of 65,535 sets edited a character at a time, each step pushed as the preview pushes
// it, with the project in every fourth as the layout view does. "bytes_held" is what the 64
// states keep beside the picture, "set_bytes" the sets' own bytes.
void BM_UndoHistoryOf65535Sets(benchmark::State& state)
{
    std::int64_t held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<TEditorSession>(160, 192);
        session->BindLiveDocument();
        TCharacterDocument& characters = session->CharacterDocument();
        std::vector<std::uint8_t> bytes(CharacterSetDataSize);
        for (int i = 0; i < MaxDocumentCharacterSets; ++i) {
            bytes[0] = static_cast<std::uint8_t>(i);
            bytes[1] = static_cast<std::uint8_t>(i >> 8);
            characters.AddCharacterSet().LoadBytes(bytes);
        }
        session->ActiveScreenContext().ResetDefaultBoundScreen("ekran 1");
        const std::int64_t before = bench::LiveHeapBytes();
        state.ResumeTiming();
        for (int step = 0; step < Steps; ++step) {
            characters.GetCharacterSet(step * 1000).SetByte(8, static_cast<std::uint8_t>(step + 1));
            if (step % 4 == 0) {
                PushProjectState(*session);
            } else {
                session->UndoManager().PushWithRegion(session->LiveDocument(), UndoPictureDocuments);
            }
        }
        state.PauseTiming();
        held = bench::LiveHeapBytes() - before;
        session.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_held"] = static_cast<double>(held);
    state.counters["set_bytes"] = static_cast<double>(MaxDocumentCharacterSets) * CharacterSetDataSize;
    state.counters["held_per_step"] = static_cast<double>(held) / Steps;
}
BENCHMARK(BM_UndoHistoryOf65535Sets)->Unit(benchmark::kMillisecond);

} // namespace
