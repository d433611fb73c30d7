#pragma once
// The settings of a benchmark's main windows go into a folder of its own, removed again after:
// a window writes its settings at every close and must not touch the user's.
#include "platform/Paths.h"

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace orvik::bench {

class TBenchSettingsFolder {
public:
    TBenchSettingsFolder()
    {
        std::random_device random;
        FFolder = std::filesystem::temp_directory_path() / ("orvik-bench-" + std::to_string(random()));
        std::filesystem::create_directories(FFolder);
        SetProgramFilePathOverride(FFolder / "orvik");
    }
    ~TBenchSettingsFolder()
    {
        SetProgramFilePathOverride(std::nullopt);
        std::error_code ec;
        std::filesystem::remove_all(FFolder, ec);
    }
    TBenchSettingsFolder(const TBenchSettingsFolder&) = delete;
    TBenchSettingsFolder& operator=(const TBenchSettingsFolder&) = delete;

private:
    std::filesystem::path FFolder;
};

} // namespace orvik::bench
