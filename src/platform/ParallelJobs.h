#pragma once
// Independent jobs of one long task (the files of an export, the bands of a picture)
// done several at a time on threads of their own, while the calling thread waits and tells its
// caller how far the work got. A job touches only what it was given and what no other job
// changes; nothing of the work is shared with the user interface but the progress figures, which
// are reported on the calling thread only.
#include "platform/WorkProgress.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace orvik {

struct TParallelJob {
    std::function<void()> Run;
    // How much of the work the job is, in the progress's units; the largest start first.
    std::int64_t Cost = 1;
};

// The threads the process may run at once: the processors it may use, at least 1.
int AvailableProcessorCount();

// Runs every job once, on up to AvailableProcessorCount() threads, and returns when all have
// ended. AProgress (when set) is called with the costs of the jobs done and of all jobs, first with
// none done and last with all done. When a job raises, the jobs not started yet are skipped, the
// running ones end, and the exception of the first failed job in the list's order is raised here.
void RunParallelJobs(std::vector<TParallelJob> AJobs, const TWorkProgress& AProgress = {});

} // namespace orvik
