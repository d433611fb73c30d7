#pragma once
// The file dialog's model of one folder: the listing through the active filter, kept sorted, and
// a back/forward history of visited folders. The order of the entries is the order shown.
// Navigation never raises for a missing or unreadable folder: it answers false with the reason.
#include "filedialog/OrvFileDialogModel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// Attribute bits of a listed entry. A symbolic link is always marked, so the dialog never leads
// through one without showing it; a link to a folder is listed as a folder.
inline constexpr std::int32_t OrvFileAttributeReadOnly = 0x01;
inline constexpr std::int32_t OrvFileAttributeHidden = 0x02;
inline constexpr std::int32_t OrvFileAttributeDirectory = 0x10;
inline constexpr std::int32_t OrvFileAttributeSymLink = 0x400;

struct TOrvFileEntry {
    std::string Name;
    // The folder with a trailing separator, then Name.
    std::string FullPath;
    bool IsDirectory = false;
    std::int64_t Size = 0;
    // Days since 1899-12-30, local time.
    double Modified = 0.0;
    std::int32_t Attributes = 0;
};
using TOrvFileEntries = std::vector<TOrvFileEntry>;

enum class TOrvFileSortColumn : std::uint8_t { ofscName, ofscType, ofscSize, ofscModified };

// Full path against the current folder, without a trailing separator except for the root; empty
// for a blank name.
std::string NormalizeBrowserDirectory(std::string_view ADirectory);
// One path described as a listing would give it, by its own bytes; nothing when nothing is there.
std::optional<TOrvFileEntry> DescribeOrvFileEntry(const std::string& APath);
// Why a folder could not be read: the folder and the system's reason (an errno value).
std::string OrvFolderReadError(std::string_view AFolder, int AError);
// ";"-separated masks: "*" and "*.*" match all, "*rest" a name ending in rest, anything else the
// whole name; letter case ignored; "?" and inner "*" are plain characters.
bool MatchesOrvFileMask(std::string_view AName, std::string_view APattern);

class TOrvFileBrowser {
public:
    // An empty or unusable folder falls back to the current folder; failing that the browser is empty.
    explicit TOrvFileBrowser(std::string_view AInitialDirectory);

    // The index is clamped to the filters (0 without filters); the folder is listed again.
    void SetFilters(const TOrvFileFilters& AFilters, int AFilterIndex);
    // Re-sorts the current entries without listing the folder again.
    void SetSort(TOrvFileSortColumn AColumn, bool AAscending);
    // On failure the old entries stay.
    bool Refresh(std::string& AError);
    bool TryNavigate(std::string_view ADirectory, std::string& AError);
    bool TryGoBack(std::string& AError);
    bool TryGoForward(std::string& AError);
    // False with an empty error at the root.
    bool TryGoUp(std::string& AError);

    // The active filter, or all files when there is none.
    TOrvFileFilter ActiveFilter() const;
    // Raises EArgumentOutOfRangeException outside 0..Count-1.
    TOrvFileEntry GetEntry(int AIndex) const;

    int Count() const { return static_cast<int>(FEntries.size()); }
    const TOrvFileEntries& Entries() const { return FEntries; }
    bool CanGoBack() const { return FHistoryIndex > 0; }
    bool CanGoForward() const { return FHistoryIndex >= 0 && FHistoryIndex < static_cast<int>(FHistory.size()) - 1; }
    const std::string& CurrentDirectory() const { return FCurrentDirectory; }
    TOrvFileSortColumn SortColumn() const { return FSortColumn; }
    bool SortAscending() const { return FSortAscending; }
    // A seam for tests: the program lists through ActiveFilter.
    int FilterIndex() const { return FFilterIndex; }

private:
    bool ListDirectory(const std::string& ADirectory, TOrvFileEntries& AEntries, std::string& AError) const;
    void SortEntries();
    void PushHistory(const std::string& ADirectory);
    bool TryHistoryStep(int AStep, std::string& AError);

    std::string FCurrentDirectory;
    TOrvFileEntries FEntries;
    TOrvFileFilters FFilters;
    int FFilterIndex = 0;
    std::vector<std::string> FHistory;
    int FHistoryIndex = 0;
    bool FSortAscending = true;
    TOrvFileSortColumn FSortColumn = TOrvFileSortColumn::ofscName;
};

} // namespace orvik
