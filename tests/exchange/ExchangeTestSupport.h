#pragma once
#include "platform/Errors.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace orvik::test {

// The message of the program's exception that the call raises, or a marker when it raises none.
template <typename F>
std::string MessageOf(F&& call)
{
    try {
        call();
    } catch (const Exception& error) {
        return error.Message();
    }
    return "<no error>";
}

// A fresh folder under the system's temporary folder, removed with the object.
class TScratchFolder {
public:
    TScratchFolder()
    {
        std::random_device random;
        FPath = std::filesystem::temp_directory_path() / ("orvik-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(FPath);
    }
    ~TScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return FPath; }

private:
    std::filesystem::path FPath;
};

inline std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream stream(path, std::ios::binary);
    stream << bytes;
}

} // namespace orvik::test
