#pragma once
// Replacing a file so that a failed save never destroys the old one: the bytes go to a temporary
// file in the same folder, are flushed to disk and the temporary is renamed over the target.
// A target that is a symbolic link is saved through it: the links are followed (every level, a
// relative one read against its own folder), the file they end at is replaced and the link stays a
// link; a link that names no file yet has that file created. Temporaries and kept copies are made
// beside that file.
// A temporary is named "." + the file's name + "." + the writer's process id (8 hex digits) + "-" +
// 12 hex digits + ".tmp"; a save that is killed leaves it behind. Every save of a file first removes
// that file's temporaries whose writer has ended (only the caller's own plain files of exactly that
// shape).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace orvik {

// On failure the target is untouched, the temporary is removed and EFCreateError (the temporary
// cannot be created) or EWriteError (writing, flushing or renaming failed) is raised.
// An existing target's permission bits are kept; a new file gets the usual ones (umask applies).
void WriteFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);
// The same for a file in one of the program's own private folders, where a link can only have been
// planted: a link at the path is replaced by the file, never written through.
void ReplaceFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
void ReplaceFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// What tells a save whether its file changed on disk since the program last read or wrote it
// (another window or program saved it meanwhile): the file itself, its modification time and size,
// links followed. An atomic save makes a new file, so it shows even where times are coarse and the
// size stays.
struct TFileStamp {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedSeconds = 0;
    std::int64_t ModifiedNanoseconds = 0;
    friend bool operator==(const TFileStamp&, const TFileStamp&) = default;
};
// None when the file cannot be looked at (it does not exist).
std::optional<TFileStamp> ReadFileStamp(const std::filesystem::path& path);

// Several files that belong together (a map and its screen files, a manifest and its data files).
// Stage writes and flushes each file to a temporary beside its target; nothing is replaced yet. A
// failure while staging leaves every target as it was; the temporaries of a group that is not
// committed are removed when it goes away. Commit renames the temporaries over their targets in the
// order staged, keeping each replaced file aside (a hidden name in its folder) until the last
// rename has succeeded; then the kept copies are removed. When any step fails, the targets already
// replaced get their kept files back and those that did not exist before are removed again, the
// remaining temporaries are removed and the error is raised: the set is all old or all new, and no
// other file is left behind. When a kept file cannot be put back either, it stays under its hidden
// name and the error says that the set was left part new and names every such old copy. A target
// that is a folder is never replaced. Errors as above.
// A seam for tests: the rename that the routines here call instead of ::rename (with its result and
// errno); an empty function restores ::rename.
using TFileRename = std::function<int(const char* from, const char* to)>;
void SetFileRenameOverride(TFileRename rename);

class TAtomicFileGroup {
public:
    TAtomicFileGroup() = default;
    TAtomicFileGroup(const TAtomicFileGroup&) = delete;
    TAtomicFileGroup& operator=(const TAtomicFileGroup&) = delete;
    ~TAtomicFileGroup();

    void Stage(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
    void Stage(const std::filesystem::path& path, std::string_view bytes);
    void Commit();
    // After a failed Commit, the target it could not replace.
    const std::filesystem::path& FailedTarget() const { return FFailedTarget; }

private:
    struct TStagedFile {
        std::filesystem::path Target;
        std::filesystem::path File; // the target with its links followed
        std::filesystem::path Temporary;
    };
    std::vector<TStagedFile> FStaged;
    std::filesystem::path FFailedTarget;
};

} // namespace orvik
