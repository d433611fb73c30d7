#include "platform/Paths.h"

#include "platform/Errors.h"

#include <cstdlib>
#include <mutex>
#include <system_error>
#include <unistd.h>

#ifndef ORVIK_INSTALL_DATADIR
#define ORVIK_INSTALL_DATADIR "/usr/local/share/orvik"
#endif

namespace fs = std::filesystem;

namespace orvik {

namespace {

std::mutex& OverrideMutex()
{
    static std::mutex m;
    return m;
}

std::optional<fs::path>& OverridePath()
{
    static std::optional<fs::path> p;
    return p;
}

fs::path HomeFolder()
{
    const char* home = std::getenv("HOME");
    return (home && *home) ? fs::path(home) : fs::temp_directory_path();
}

// $VAR/Orvik, or ~/<fallback>/Orvik when the variable is unset or not absolute.
fs::path XdgFolder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    fs::path base = (value && *value && fs::path(value).is_absolute()) ? fs::path(value) : HomeFolder() / fallback;
    return base / "Orvik";
}

bool IsWritableFolder(const fs::path& folder)
{
    std::error_code ec;
    return fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK) == 0;
}

} // namespace

void SetProgramFilePathOverride(const std::optional<fs::path>& path)
{
    std::lock_guard lock(OverrideMutex());
    OverridePath() = path;
}

fs::path ProgramFilePath()
{
    {
        std::lock_guard lock(OverrideMutex());
        if (OverridePath()) return *OverridePath();
    }
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::current_path() / "orvik";
    return exe;
}

fs::path ProgramFolder() { return ProgramFilePath().parent_path(); }

std::string ProgramBaseName() { return ProgramFilePath().stem().string(); }

fs::path BesideProgramFolder()
{
    fs::path folder = ProgramFolder();
    if (IsWritableFolder(folder)) return folder;
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

fs::path BesideProgramFile(std::string_view suffix)
{
    return BesideProgramFolder() / (ProgramBaseName() + std::string(suffix));
}

fs::path UserDataFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

fs::path UserCacheFolder()
{
    fs::path folder = XdgFolder("XDG_CACHE_HOME", ".cache");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder))
        throw EInOutError("Nie mozna utworzyc folderu tymczasowego: " + folder.string());
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    return folder;
}

fs::path InstalledDataFolder() { return fs::path(ORVIK_INSTALL_DATADIR); }

namespace paths_cpp {
namespace {

template <class Accept>
std::optional<fs::path> SearchResources(std::initializer_list<std::string_view> relativeNames, Accept accept)
{
    std::error_code ec;
    fs::path folder = ProgramFolder();
    for (int level = 0; level < 6; ++level) {
        for (std::string_view name : relativeNames) {
            fs::path candidate = folder / name;
            if (accept(candidate, ec)) return candidate;
        }
        fs::path parent = folder.parent_path();
        if (parent == folder) break;
        folder = parent;
    }
    for (std::string_view name : relativeNames) {
        fs::path installed = InstalledDataFolder() / name;
        if (accept(installed, ec)) return installed;
    }
    return std::nullopt;
}

} // namespace
} // namespace paths_cpp

std::optional<fs::path> FindResourcePath(std::string_view relativeName)
{
    return FindFirstResourcePath({relativeName});
}

std::optional<fs::path> FindFirstResourcePath(std::initializer_list<std::string_view> relativeNames)
{
    return paths_cpp::SearchResources(relativeNames,
                                      [](const fs::path& p, std::error_code& ec) { return fs::exists(p, ec); });
}

std::optional<fs::path> FindResourceFolder(std::string_view relativeName)
{
    return paths_cpp::SearchResources({relativeName},
                                      [](const fs::path& p, std::error_code& ec) { return fs::is_directory(p, ec); });
}

} // namespace orvik
