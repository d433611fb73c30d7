/*
 * Works out where files beside the program, user data, cache and resources lie, from the program
 * file's place and the environment, anew at each call; only the program file found at the first
 * look without an override is remembered. The folder beside the program and the resource search
 * both start from ProgramFilePath, so an override acts on both. The disk is changed only by
 * UserCacheFolder and CreateFolderOfFile.
 */
#include "platform/Paths.h"

#include "platform/AppText.h"
#include "platform/Errors.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

#ifndef ORVIK_INSTALL_DATADIR
#define ORVIK_INSTALL_DATADIR "/usr/local/share/orvik"
#endif

namespace fs = std::filesystem;

namespace orvik {

namespace {

// Held inside a function, so that it is built at first use whatever the order in which the
// program's static objects start.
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
    // An unset or empty HOME falls back to the system's temporary folder.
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

namespace paths_cpp {
namespace {

// What the system names the running program's file now. Once that file is replaced (a package
// update writes a new file under the same name) or removed, the link reads "<name> (deleted)".
fs::path RunningProgramFile()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec) / "orvik";
    constexpr std::string_view Deleted = " (deleted)";
    const std::string name = exe.string();
    // The ending is cut only when no file has the full name, so a program really called "x
    // (deleted)" keeps it.
    if (name.ends_with(Deleted) && !fs::exists(exe, ec)) return fs::path(name.substr(0, name.size() - Deleted.size()));
    return exe;
}

} // namespace
} // namespace paths_cpp

fs::path ProgramFilePath()
{
    {
        std::lock_guard lock(OverrideMutex());
        if (OverridePath()) return *OverridePath();
    }
    // Set once, and only past the override check, so a test's path is never remembered as the real
    // one.
    static const fs::path atStart = paths_cpp::RunningProgramFile();
    return atStart;
}

fs::path ProgramFolder() { return ProgramFilePath().parent_path(); }

std::string ProgramBaseName() { return ProgramFilePath().stem().string(); }

fs::path BesideProgramFolder()
{
    fs::path folder = ProgramFolder();
    // Asked at each call: a change of permissions while the program runs changes the answer.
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
    const fs::path folder = XdgFolder("XDG_CACHE_HOME", ".cache");
    auto refuse = [&](const std::string& why) {
        return EInOutError(AppMessageTextFmt("Nie mozna uzyc folderu tymczasowego %s: %s", {folder.string(), why}));
    };
    std::error_code ec;
    // An error here is left to mkdir, which fails in turn when the parent is missing and gives the
    // reason in errno.
    fs::create_directories(folder.parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw refuse(SystemErrorText(errno));
    // Others may write files here (crash log, help pages): a link planted in its place or a folder
    // of another user is not used, and ours is made private again should it have been opened up.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) throw refuse(SystemErrorText(errno));
    if (!S_ISDIR(info.st_mode)) throw refuse(AppMessageText("to nie jest folder"));
    if (info.st_uid != ::geteuid()) throw refuse(AppMessageText("folder nalezy do innego uzytkownika"));
    // The mask takes in the set-id and sticky bits, so 0755 and 02700 are both put back to 0700.
    if ((info.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) throw refuse(SystemErrorText(errno));
    return folder;
}

void CreateFolderOfFile(const fs::path& file)
{
    const fs::path folder = file.parent_path();
    std::error_code ec;
    // A bare file name has no folder part and needs none made.
    if (folder.empty() || fs::is_directory(folder, ec)) return;
    fs::create_directories(folder, ec);
    // A code of its own for the check, so that ec still holds the reason why the making failed.
    std::error_code check;
    if (ec || !fs::is_directory(folder, check))
        throw EFCreateError(AppMessageTextFmt("Nie mozna utworzyc katalogu \"%s\": %s",
                                              {folder.string(), ec ? ec.message() : SystemErrorText(ENOTDIR)}));
}

fs::path InstalledDataFolder() { return fs::path(ORVIK_INSTALL_DATADIR); }

namespace paths_cpp {
namespace {

// From /opt/orvik/bin the search tries that folder, /opt/orvik, /opt and /, where the parent
// equals the folder and the loop ends; the installed folder comes last. An error while looking at
// a candidate counts as not found, and the search goes on.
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
