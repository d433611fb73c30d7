#pragma once
// A rename refused as a full disk or a foreign-owned folder would refuse it, for the saves that go
// through AtomicFile's rename seam; CI runs as root, where permissions refuse nothing.
#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>

namespace orvik::test {

// Renames onto ATarget fail with AError while the object lives; every other one is done.
class TRenameRefusal {
public:
    TRenameRefusal(std::filesystem::path ATarget, int AError)
    {
        SetFileRenameOverride([target = std::move(ATarget), AError](const char* AFrom, const char* ATo) {
            if (std::filesystem::path(ATo) != target) return std::rename(AFrom, ATo);
            errno = AError;
            return -1;
        });
    }
    ~TRenameRefusal() { SetFileRenameOverride({}); }
    TRenameRefusal(const TRenameRefusal&) = delete;
    TRenameRefusal& operator=(const TRenameRefusal&) = delete;
};

} // namespace orvik::test
