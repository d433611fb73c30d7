/*
 * Runs RunParallelJobs on lists of jobs, each a callable with a whole-number weight, and watches
 * it through a progress callback that gets the weight done and the total. One test counts the runs
 * of each job and records the reports; the other makes a job or the progress callback throw and
 * catches the exception on the calling thread. What the jobs count is atomic, since they may run
 * on several threads at once.
 */
#include "platform/ParallelJobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orvik::parallel_jobs_tests {
namespace {

using TReports = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Every job runs once; the progress starts at none done, never goes back and ends at all done.
TEST(ParallelJobs, EveryJobRunsOnceAndTheProgressEndsAtTheTotal)
{
    std::vector<std::atomic<int>> runs(40);
    std::vector<TParallelJob> jobs;
    for (std::size_t i = 0; i < runs.size(); ++i)
        jobs.push_back({[&runs, i] {
                            // Sleeps of 0, 1 and 2 ms by turns let jobs end in another order than
                            // the list's.
                            std::this_thread::sleep_for(std::chrono::milliseconds(i % 3));
                            ++runs[i];
                        },
                        static_cast<std::int64_t>(i % 5 + 1)});
    TReports reports;
    RunParallelJobs(std::move(jobs), [&reports](std::int64_t ADone, std::int64_t ATotal) {
        reports.emplace_back(ADone, ATotal);
    });
    for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), 1) << i;
    // The weights go 1 to 5 by i % 5, so 40 jobs make 8 rounds of 15: a total of 120.
    const std::int64_t total = 8 * (1 + 2 + 3 + 4 + 5);
    // The opening and the closing report are required; how many come between is left open.
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.front(), std::make_pair(std::int64_t(0), total));
    EXPECT_EQ(reports.back(), std::make_pair(total, total));
    for (std::size_t i = 1; i < reports.size(); ++i) {
        EXPECT_LE(reports[i - 1].first, reports[i].first);
        EXPECT_EQ(reports[i].second, total);
    }
}

// A failure is raised on the calling thread once every job has ended: the first failed job's in
// the list's order, whichever failed first in time; a failing progress stops the work the same way.
TEST(ParallelJobs, AFailureIsRaisedOnceTheJobsHaveEnded)
{
    struct TCase {
        const char* Name;
        bool ProgressFails;
        std::string Message;
    };
    const TCase cases[] = {
        {"jobs fail", false, "first"},
        {"progress fails", true, "progress"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::atomic<int> running{0};
        std::atomic<int> ended{0};
        // Keeps running raised for just as long as the work executes, on the normal and the
        // throwing path alike, and rethrows so that the runner still gets the failure. AWork is
        // copied into the returned callable, because the reference would not last until the job
        // runs.
        const auto tracked = [&](const std::function<void()>& AWork) {
            return [&running, &ended, AWork] {
                ++running;
                try {
                    AWork();
                } catch (...) {
                    --running;
                    ++ended;
                    throw;
                }
                --running;
                ++ended;
            };
        };
        std::vector<TParallelJob> jobs;
        if (!c.ProgressFails) {
            jobs.push_back({tracked([] {
                                // The wait lets "second" fail earlier in time, so getting "first"
                                // shows that the list's order decides.
                                std::this_thread::sleep_for(std::chrono::milliseconds(40));
                                throw std::runtime_error("first");
                            }),
                            1});
            jobs.push_back({tracked([] { throw std::runtime_error("second"); }), 1});
        }
        for (int i = 0; i < 4; ++i)
            jobs.push_back({tracked([] { std::this_thread::sleep_for(std::chrono::milliseconds(60)); }), 1});
        int reports = 0;
        try {
            RunParallelJobs(std::move(jobs), [&reports, &c](std::int64_t, std::int64_t) {
                // The opening report passes and the second one throws. With ProgressFails false
                // the count is not even raised.
                if (c.ProgressFails && ++reports == 2) throw std::runtime_error("progress");
            });
            ADD_FAILURE() << "nothing raised";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.Message);
        }
        // A job still executing here would go on using counters that end with this round of the
        // loop.
        EXPECT_EQ(running.load(), 0);
    }
}

} // namespace
} // namespace orvik::parallel_jobs_tests
