#include "platform/AtomicFile.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <signal.h>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace orvik {

namespace {

TFileRename& RenameOverride()
{
    static TFileRename rename;
    return rename;
}

int RenameFile(const fs::path& from, const fs::path& to)
{
    if (const TFileRename& rename = RenameOverride()) return rename(from.c_str(), to.c_str());
    return ::rename(from.c_str(), to.c_str());
}

// The temporary's suffix: the writer's process id and a part unlikely to clash (O_EXCL decides in
// the end), each of fixed width, so the leftovers of one target are known by their exact shape.
constexpr std::size_t WriterIdDigits = 8;
constexpr std::size_t UniqueDigits = 12;
constexpr std::string_view TemporaryEnd = ".tmp";
constexpr std::size_t TemporarySuffixSize = 1 + WriterIdDigits + 1 + UniqueDigits + TemporaryEnd.size();

std::string TemporarySuffix()
{
    static std::atomic<unsigned> counter{0};
    auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    return Format(".%.8x-%.8x%.4x.tmp", {static_cast<unsigned>(::getpid()), static_cast<unsigned>(ticks & 0xFFFFFFFF),
                                         counter.fetch_add(1) & 0xFFFFu});
}

// The target's name as it stands in a hidden name beside it with a suffix of the given length. The
// name may already be as long as the file system allows, so it is shortened to keep the whole within
// that limit; it is cut between characters, so a UTF-8 name stays readable.
std::string NameRoomFor(const fs::path& target, std::size_t ASuffixSize)
{
    fs::path folder = target.parent_path();
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    const std::size_t maxName = limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
    std::string name = target.filename().string();
    const std::size_t room = maxName > ASuffixSize + 1 ? maxName - ASuffixSize - 1 : 0;
    if (name.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return name;
}

// A hidden name beside the target: "." + its name + ASuffix. O_EXCL and the suffix keep it unique.
fs::path NameBeside(const fs::path& target, const std::string& ASuffix)
{
    return target.parent_path() / ("." + NameRoomFor(target, ASuffix.size()) + ASuffix);
}

// As Format writes them.
bool IsUpperHex(std::string_view AText)
{
    for (char c : AText)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

// The process that wrote a temporary of this target, by its name; 0 when the name is not one.
pid_t WriterOfTemporary(std::string_view AName, std::string_view APrefix)
{
    if (AName.size() != APrefix.size() + TemporarySuffixSize || !AName.starts_with(APrefix)) return 0;
    std::string_view suffix = AName.substr(APrefix.size());
    const std::string_view writer = suffix.substr(1, WriterIdDigits);
    const std::string_view unique = suffix.substr(2 + WriterIdDigits, UniqueDigits);
    if (suffix[0] != '.' || suffix[1 + WriterIdDigits] != '-' || !suffix.ends_with(TemporaryEnd) ||
        !IsUpperHex(writer) || !IsUpperHex(unique))
        return 0;
    const unsigned long id = std::stoul(std::string(writer), nullptr, 16);
    // Zero and negative ids name process groups to kill(): never taken as a writer.
    if (id == 0 || id > static_cast<unsigned long>(INT_MAX)) return 0;
    return static_cast<pid_t>(id);
}

bool ProcessIsGone(pid_t APid)
{
    if (APid == ::getpid()) return false;
    return ::kill(APid, 0) != 0 && errno == ESRCH;
}

// A save killed halfway leaves its temporary behind for good. The temporaries of this target whose
// writer has ended are removed; only names of the exact shape this file gives its temporaries, and
// only the caller's own plain files. Nothing here stops a save.
void RemoveLeftoversOfEndedWriters(const fs::path& target)
{
    const fs::path folder = target.parent_path();
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return;
    const std::string prefix = "." + NameRoomFor(target, TemporarySuffixSize);
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t writer = WriterOfTemporary(entry->d_name, prefix);
        if (writer == 0 || !ProcessIsGone(writer)) continue;
        struct stat info {};
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid())
            continue;
        ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// A symbolic link is saved through: the file it names is replaced and the link stays. Every level is
// followed, a relative link read against the link's own folder; a link naming no file yet gives the
// name to create.
fs::path FileBehindLinks(const fs::path& path)
{
    fs::path current = path;
    for (int level = 0; level < 40; ++level) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        // A link changed meanwhile: the name as it is now decides, through the usual errors.
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return current;
        target.resize(static_cast<std::size_t>(length));
        const fs::path next(target);
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    throw EFCreateError(
        AppMessageTextFmt("Nie mozna utworzyc pliku \"%s\": %s", {path.string(), SystemErrorText(ELOOP)}));
}

// Removes the temporary unless it was renamed; closes the descriptor either way.
class TTemporaryFile {
public:
    ~TTemporaryFile()
    {
        if (Fd >= 0) ::close(Fd);
        if (!Path.empty()) ::unlink(Path.c_str());
    }
    int Fd = -1;
    fs::path Path;
};

[[noreturn]] void RaiseWriteError(const fs::path& path, int error)
{
    throw EWriteError(AppMessageTextFmt("Nie mozna zapisac pliku \"%s\": %s", {path.string(), SystemErrorText(error)}));
}

// Writes the bytes to a new temporary beside the target (a file, not a link) and flushes them;
// returns its path.
fs::path WriteTemporaryBeside(const fs::path& path, std::span<const std::uint8_t> bytes)
{
    const std::string name = path.string();
    if (path.filename().empty()) throw EFCreateError(AppMessageTextFmt("Nieprawidlowa nazwa pliku: \"%s\".", {name}));
    RemoveLeftoversOfEndedWriters(path);
    TTemporaryFile temp;
    int createError = 0;
    for (int attempt = 0; attempt < 16 && temp.Fd < 0; ++attempt) {
        fs::path candidate = NameBeside(path, TemporarySuffix());
        temp.Fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        createError = errno;
        if (temp.Fd >= 0) temp.Path = candidate;
        else if (createError != EEXIST) break;
    }
    // The folder is named: behind a link it is not the one the person chose.
    if (temp.Fd < 0) {
        std::error_code ec;
        const fs::path folder = fs::absolute(path, ec).parent_path();
        throw EFCreateError(AppMessageTextFmt("Nie mozna utworzyc pliku \"%s\" w katalogu \"%s\": %s",
                                              {name, folder.string(), SystemErrorText(createError)}));
    }

    auto fail = [&](int error) { RaiseWriteError(path, error); };

    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (::fchmod(temp.Fd, old.st_mode & 07777) != 0) fail(errno);
    }

    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(temp.Fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(temp.Fd) != 0) fail(errno);
    int fd = temp.Fd;
    temp.Fd = -1;
    if (::close(fd) != 0) fail(errno);
    fs::path written = temp.Path;
    temp.Path.clear();
    return written;
}

void SyncFolderOf(const fs::path& path)
{
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Renames the temporary over the target (removing it on failure) and makes the rename durable.
void RenameOver(const fs::path& temporary, const fs::path& path)
{
    if (RenameFile(temporary, path) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        RaiseWriteError(path, error);
    }
    // The new file is in place either way.
    SyncFolderOf(path);
}

fs::path AsideName(const fs::path& target)
{
    return NameBeside(target, TemporarySuffix() + ".old");
}

struct TKeptAside {
    fs::path Path; // empty: nothing to keep
    bool Moved = false;
};

// Keeps what the target holds now under a free name beside it, so a failed commit can put it back.
// A second link keeps the target in place meanwhile; a file system without links gets the file
// itself moved aside, the target missing until the rename.
TKeptAside KeepAside(const fs::path& target)
{
    struct stat old {};
    if (::lstat(target.c_str(), &old) != 0) {
        if (errno == ENOENT) return {};
        RaiseWriteError(target, errno);
    }
    // A folder cannot be replaced by a file: the rename fails and there is nothing to undo.
    if (S_ISDIR(old.st_mode)) return {};
    int error = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        fs::path aside = AsideName(target);
        if (::link(target.c_str(), aside.c_str()) == 0) return {aside, false};
        error = errno;
        if (error != EEXIST) break;
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        // The name is taken first, so the rename cannot replace someone else's file.
        fs::path aside = AsideName(target);
        int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = errno;
            if (error == EEXIST) continue;
            break;
        }
        ::close(fd);
        if (RenameFile(target, aside) == 0) return {aside, true};
        error = errno;
        ::unlink(aside.c_str());
        break;
    }
    RaiseWriteError(target, error);
}

} // namespace

void SetFileRenameOverride(TFileRename rename) { RenameOverride() = std::move(rename); }

void WriteFileAtomic(const fs::path& path, std::span<const std::uint8_t> bytes)
{
    const fs::path target = FileBehindLinks(path);
    RenameOver(WriteTemporaryBeside(target, bytes), target);
}

void ReplaceFileAtomic(const fs::path& path, std::span<const std::uint8_t> bytes)
{
    RenameOver(WriteTemporaryBeside(path, bytes), path);
}

void WriteFileAtomic(const fs::path& path, std::string_view bytes)
{
    WriteFileAtomic(path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void ReplaceFileAtomic(const fs::path& path, std::string_view bytes)
{
    ReplaceFileAtomic(path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<TFileStamp> ReadFileStamp(const fs::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return TFileStamp{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                      static_cast<std::int64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
                      static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

TAtomicFileGroup::~TAtomicFileGroup()
{
    for (const TStagedFile& file : FStaged) ::unlink(file.Temporary.c_str());
}

void TAtomicFileGroup::Stage(const fs::path& path, std::span<const std::uint8_t> bytes)
{
    FStaged.reserve(FStaged.size() + 1);
    const fs::path target = FileBehindLinks(path);
    FStaged.push_back({path, target, WriteTemporaryBeside(target, bytes)});
}

void TAtomicFileGroup::Stage(const fs::path& path, std::string_view bytes)
{
    Stage(path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void TAtomicFileGroup::Commit()
{
    struct TReplaced {
        fs::path Target;
        fs::path Aside; // empty: the target did not exist
    };
    std::vector<TReplaced> replaced;
    replaced.reserve(FStaged.size());
    FFailedTarget.clear();
    std::size_t next = 0;
    try {
        for (; next < FStaged.size(); ++next) {
            const TStagedFile& file = FStaged[next];
            const TKeptAside aside = KeepAside(file.File);
            if (RenameFile(file.Temporary, file.File) != 0) {
                const int error = errno;
                // A link is a spare; a moved file is the target itself.
                if (aside.Moved) RenameFile(aside.Path, file.File);
                else if (!aside.Path.empty()) ::unlink(aside.Path.c_str());
                RaiseWriteError(file.File, error);
            }
            replaced.push_back({file.File, aside.Path});
        }
    } catch (const std::exception& failure) {
        FFailedTarget = FStaged[next].Target;
        // Newest first, so a target staged twice ends with what it held before the commit. A copy
        // that cannot be put back stays under its own name rather than be lost, and is named.
        bool partNew = false;
        std::vector<fs::path> keptOld;
        for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
            if (it->Aside.empty()) {
                if (::unlink(it->Target.c_str()) != 0 && errno != ENOENT) partNew = true;
            } else if (RenameFile(it->Aside, it->Target) != 0) {
                partNew = true;
                keptOld.push_back(it->Aside);
            }
            SyncFolderOf(it->Target);
        }
        for (std::size_t i = next; i < FStaged.size(); ++i) ::unlink(FStaged[i].Temporary.c_str());
        FStaged.clear();
        if (!partNew) throw;
        std::string message = AppMessageTextFmt(
            "%s Nie udalo sie przywrocic poprzedniego stanu: zestaw plikow pozostal czesciowo nowy.",
            {std::string(failure.what())});
        if (!keptOld.empty()) {
            std::string names;
            for (const fs::path& kept : keptOld) names += (names.empty() ? "\"" : ", \"") + kept.string() + "\"";
            message += " " + AppMessageTextFmt("Poprzednie wersje zostaly w plikach: %s.", {names});
        }
        throw EWriteError(message);
    }
    FStaged.clear();
    for (const TReplaced& file : replaced) SyncFolderOf(file.Target);
    for (const TReplaced& file : replaced)
        if (!file.Aside.empty()) ::unlink(file.Aside.c_str());
}

} // namespace orvik
