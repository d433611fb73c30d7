#pragma once
// Reading ZIP archives (language packs); one archive object is used by one thread at a time. Entry names come from outside: check them with
// IsSafeZipEntryName before using one as part of a path.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

class TZipArchive {
public:
    // EFOpenError when the file cannot be opened or is not a ZIP archive.
    explicit TZipArchive(const std::filesystem::path& path);
    ~TZipArchive();
    TZipArchive(const TZipArchive&) = delete;
    TZipArchive& operator=(const TZipArchive&) = delete;

    // Names as the archive lists them, in archive order.
    std::vector<std::string> EntryNames() const;
    // The entry's bytes, by its exact name as listed. EReadError when the entry is missing, larger
    // than maxBytes, or damaged.
    std::vector<std::uint8_t> ReadEntry(std::string_view name, std::size_t maxBytes) const;
    // Whether the entry was stored as a symbolic link (Unix attributes); false for a missing entry.
    bool IsSymbolicLink(std::string_view name) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// Whether an entry name is a relative name that stays inside the folder it is unpacked to:
// not empty, no leading "/" or "\", no drive or other ":", no ".." part, no NUL (backslashes count
// as separators). Folder entries (a trailing separator) pass; callers skip them as they see fit.
bool IsSafeZipEntryName(std::string_view name);

} // namespace orvik
