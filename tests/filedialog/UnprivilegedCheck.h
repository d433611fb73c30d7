#pragma once
// Runs a check that needs file permissions to bite. The superuser reads everything, so a root run
// does the check in a child process that has first become the unprivileged user "nobody".
#include <filesystem>
#include <functional>
#include <string>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvik::test {

enum class TUnprivilegedOutcome { Passed, Failed, Unavailable };

struct TUnprivilegedResult {
    TUnprivilegedOutcome Outcome = TUnprivilegedOutcome::Unavailable;
    // Why the check could not run (Unavailable only).
    std::string Reason;
};

// AReachable must be readable and searchable by "nobody" for a root run: it is where the check
// works. The check answers whether everything held.
inline TUnprivilegedResult RunUnprivileged(const std::filesystem::path& AReachable, const std::function<bool()>& ACheck)
{
    if (::geteuid() != 0)
        return {ACheck() ? TUnprivilegedOutcome::Passed : TUnprivilegedOutcome::Failed, {}};

    constexpr ::uid_t Nobody = 65534;
    constexpr int CannotDrop = 2;
    constexpr int CannotReach = 3;
    const ::pid_t child = ::fork();
    if (child < 0)
        return {TUnprivilegedOutcome::Unavailable, "fork failed"};
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(CannotDrop);
        std::error_code ec;
        if (!std::filesystem::is_directory(AReachable, ec))
            ::_exit(CannotReach);
        ::_exit(ACheck() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return {TUnprivilegedOutcome::Failed, {}};
    switch (WEXITSTATUS(status)) {
    case 0: return {TUnprivilegedOutcome::Passed, {}};
    case CannotDrop: return {TUnprivilegedOutcome::Unavailable, "the superuser cannot become \"nobody\" here"};
    case CannotReach: return {TUnprivilegedOutcome::Unavailable, "\"nobody\" cannot reach the test folder"};
    default: return {TUnprivilegedOutcome::Failed, {}};
    }
}

} // namespace orvik::test
