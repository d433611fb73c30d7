#pragma once

// A folder of the test's own, in memory where the system has a memory file system: the program's
// save waits for the disk after every step, and the projects near the limits are up to 1 GiB. The
// folders of runs that were killed (their process is gone) are removed first: memory is not freed
// by a reboot that never comes.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace orvik::test {

class TMemoryFolder {
public:
    TMemoryFolder()
    {
        namespace fs = std::filesystem;
        std::error_code error;
        const fs::path memory = "/dev/shm";
        const fs::path base = fs::is_directory(memory, error) ? memory : fs::temp_directory_path();
        const std::string prefix = "orvik-sequence-";
        for (const fs::directory_entry& entry : fs::directory_iterator(base, error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) != 0) continue;
            const std::string pid = name.substr(prefix.size());
            if (!pid.empty() && !fs::exists(fs::path("/proc") / pid, error)) fs::remove_all(entry.path(), error);
        }
        FPath = base / (prefix + std::to_string(::getpid()));
        fs::remove_all(FPath, error);
        fs::create_directories(FPath);
    }
    ~TMemoryFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(FPath, error);
    }
    TMemoryFolder(const TMemoryFolder&) = delete;
    TMemoryFolder& operator=(const TMemoryFolder&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    std::filesystem::path operator/(const std::string& AName) const { return FPath / AName; }

private:
    std::filesystem::path FPath;
};

} // namespace orvik::test
