// Time and memory of a full undo history (64 steps) of a project of 20 screens, every step
// pushing the whole project as the world-map workspace does. "bytes_held" is what the 64 states
// keep allocated; "full_copy_bytes" is what 64 independent copies of the project would take.
#include "model/EditorSession.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

// The replaced global operators below pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<std::int64_t> GLiveBytes{0};

} // namespace

// Counts live heap bytes of the whole benchmark program.
void* operator new(std::size_t ASize)
{
    void* p = std::malloc(ASize == 0 ? 1 : ASize);
    if (p == nullptr) throw std::bad_alloc();
    GLiveBytes.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}

void operator delete(void* APointer) noexcept
{
    if (APointer == nullptr) return;
    GLiveBytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(APointer)), std::memory_order_relaxed);
    std::free(APointer);
}

void operator delete(void* APointer, std::size_t) noexcept { operator delete(APointer); }

// The library's temporary buffers ask the nothrow forms: they must pair with the ones above.
void* operator new(std::size_t ASize, const std::nothrow_t&) noexcept
{
    void* p = std::malloc(ASize == 0 ? 1 : ASize);
    if (p != nullptr) GLiveBytes.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}

void operator delete(void* APointer, const std::nothrow_t&) noexcept { operator delete(APointer); }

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
            const std::int64_t before = GLiveBytes.load();
            TScreenWorldProject copy;
            copy.Assign(&session->ActiveScreenContext().Project());
            fullCopy = GLiveBytes.load() - before;
        }
        const std::int64_t before = GLiveBytes.load();
        state.ResumeTiming();
        for (int step = 0; step < Steps; ++step) {
            session->Image().SetPixel(step, step, 3); // one stroke on the active screen
            PushProjectState(*session);
        }
        state.PauseTiming();
        held = GLiveBytes.load() - before;
        session.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_held"] = static_cast<double>(held);
    state.counters["full_copy_bytes"] = static_cast<double>(fullCopy) * Steps;
    state.counters["held_per_step"] = static_cast<double>(held) / Steps;
}
BENCHMARK(BM_UndoHistoryOfTwentyScreens)->Unit(benchmark::kMillisecond);

} // namespace
