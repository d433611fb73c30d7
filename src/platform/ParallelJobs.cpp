/*
 * Worker threads draw jobs from one shared counter, the costliest first, while the calling thread
 * sleeps, wakes to report progress and finally raises what went wrong. The lock guards the cost
 * done, the count of running threads and the error slots; the counter and the failure flag are
 * atomic and need no lock. The threads are joined before the locals they refer to go away.
 */
#include "platform/ParallelJobs.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <numeric>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace orvik {

int AvailableProcessorCount()
{
#ifdef __linux__
    // A process pinned to some processors (taskset) sees them here, not all of the machine's.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    // Reached also when the call above fails; the library answers 0 when it does not know the
    // number, hence the 1.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void RunParallelJobs(std::vector<TParallelJob> AJobs, const TWorkProgress& AProgress)
{
    const std::size_t count = AJobs.size();
    // An empty list makes no progress call at all.
    if (count == 0) return;
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Costs 2, 5, 5 give the order 1, 2, 0: equal costs keep the list's order.
    std::stable_sort(order.begin(), order.end(),
                     [&AJobs](std::size_t a, std::size_t b) { return AJobs[a].Cost > AJobs[b].Cost; });
    std::int64_t total = 0;
    for (const TParallelJob& job : AJobs) total += job.Cost;

    std::mutex lock;
    std::condition_variable ended;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::exception_ptr> errors(count);
    std::int64_t done = 0;
    const std::size_t threadCount = std::min<std::size_t>(count, static_cast<std::size_t>(AvailableProcessorCount()));
    std::size_t running = 0;

    const auto work = [&] {
        for (;;) {
            const std::size_t taken = next.fetch_add(1);
            // The counter runs past the end: with 3 jobs and 2 threads, 0 to 2 are run and 3 and 4
            // end the loops. A job taken after a failure is dropped here.
            if (taken >= count || failed.load()) break;
            const std::size_t index = order[taken];
            std::exception_ptr error;
            try {
                AJobs[index].Run();
            } catch (...) {
                error = std::current_exception();
                failed.store(true);
            }
            const std::lock_guard<std::mutex> guard(lock);
            errors[index] = error;
            if (!error) done += AJobs[index].Cost;
        }
        const std::lock_guard<std::mutex> guard(lock);
        --running;
        ended.notify_all();
    };

    if (AProgress) AProgress(0, total);
    std::vector<std::thread> threads;
    threads.reserve(threadCount);
    // Whatever happens here, no thread is left running: a failure of the caller's side stops the
    // jobs not started yet, and is raised once all have ended.
    std::exception_ptr callerError;
    try {
        for (std::size_t i = 0; i < threadCount; ++i) {
            {
                const std::lock_guard<std::mutex> guard(lock);
                // Counted before the thread starts, as a quick one may end and subtract itself at
                // once.
                ++running;
            }
            try {
                threads.emplace_back(work);
            } catch (...) {
                const std::lock_guard<std::mutex> guard(lock);
                --running;
                throw;
            }
        }
    } catch (...) {
        callerError = std::current_exception();
        failed.store(true);
    }
    {
        std::unique_lock<std::mutex> guard(lock);
        while (running > 0) {
            // Only an ending thread notifies, not an ending job, so the timeout is what keeps the
            // progress moving; a wake-up for nothing merely reports once more.
            ended.wait_for(guard, std::chrono::milliseconds(30));
            if (!AProgress || callerError) continue;
            const std::int64_t reached = done;
            // The caller may paint its window meanwhile: the jobs go on without the lock.
            guard.unlock();
            try {
                AProgress(reached, total);
            } catch (...) {
                callerError = std::current_exception();
                failed.store(true);
            }
            guard.lock();
        }
    }
    for (std::thread& thread : threads) thread.join();
    // The caller's failure goes before that of a job.
    if (callerError) std::rethrow_exception(callerError);
    for (const std::exception_ptr& error : errors)
        if (error) std::rethrow_exception(error);
    if (AProgress) AProgress(total, total);
}

} // namespace orvik
