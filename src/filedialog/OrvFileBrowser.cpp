/*
 * Lists one folder for the file dialog, filters and sorts its entries, and remembers the folders
 * visited. ListDirectory walks the folder, has DescribeEntry fill in each entry and drops the
 * files the active mask rejects; SortEntries then puts the result in display order. Navigation and
 * refresh collect the new list in a local variable and touch the browser's fields only once
 * ListDirectory has succeeded, so a failed attempt leaves folder, entries and history as they
 * were. TryNavigate normalizes the folder before storing it, which lets the history and parent
 * checks compare plain strings.
 */
#include "filedialog/OrvFileBrowser.h"

#include "filedialog/OrvFileNameText.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace orvik::orv_file_browser_cpp {
namespace {

namespace fs = std::filesystem;

// Day number of 1970-01-01 counted from 1899-12-30, the base of TOrvFileEntry::Modified.
constexpr double UnixEpochAsDateTime = 25569.0;
constexpr double SecondsPerDay = 86400.0;

// Starts at the last dot and keeps it: "a.b.scr" gives ".scr", a name without a dot gives an empty
// view. The result points into AName.
std::string_view NameExtension(std::string_view AName)
{
    const std::size_t dot = AName.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : AName.substr(dot);
}

template <typename T>
int CompareNumbers(T a, T b)
{
    if (a > b)
        return 1;
    if (a == b)
        return 0;
    return -1; // also when unordered
}

// Adds the zone offset in force at that very moment, so summer and winter dates each get their
// own, then scales to days. At an offset of 3600 s, 86400000 ms becomes 25569 + (86400 + 3600) /
// 86400, about 25570.04. If the local time cannot be worked out the offset is 0 and the result is
// UTC.
double FileTimeToLocalDateTime(fs::file_time_type ATime)
{
    using namespace std::chrono;
    const auto system = time_point_cast<milliseconds>(file_clock::to_sys(ATime));
    const std::int64_t milliseconds = system.time_since_epoch().count();
    const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
    std::tm local{};
    const long offset = localtime_r(&seconds, &local) != nullptr ? local.tm_gmtoff : 0;
    return UnixEpochAsDateTime + (static_cast<double>(milliseconds) / 1000.0 + static_cast<double>(offset)) / SecondsPerDay;
}

std::string FolderWithSeparator(const std::string& AFolder)
{
    // The root already ends in a separator; a second one would put "//name" into FullPath.
    return !AFolder.empty() && AFolder.back() == '/' ? AFolder : AFolder + '/';
}

// False when the entry vanished before it could be looked at.
bool DescribeEntry(const fs::directory_entry& AItem, TOrvFileEntry& AEntry)
{
    std::error_code ec;
    const fs::file_status own = AItem.symlink_status(ec);
    if (ec)
        return false;
    const bool link = fs::is_symlink(own);
    // For a link this second look follows it, so type, permissions, size and time below are the
    // target's, while the link mark comes from the first look.
    const fs::file_status target = link ? AItem.status(ec) : own;
    const bool resolved = !ec && fs::exists(target);
    AEntry.IsDirectory = resolved && fs::is_directory(target);
    AEntry.Attributes = 0;
    if (AEntry.IsDirectory)
        AEntry.Attributes |= OrvFileAttributeDirectory;
    if (link)
        AEntry.Attributes |= OrvFileAttributeSymLink;
    // The caller has to fill in Name before the call, because the hidden mark is read from its
    // first character.
    if (!AEntry.Name.empty() && AEntry.Name.front() == '.')
        AEntry.Attributes |= OrvFileAttributeHidden;
    // Tests the owner's write bit alone, which is not the same as whether the current user may
    // write.
    if (resolved && (target.permissions() & fs::perms::owner_write) == fs::perms::none)
        AEntry.Attributes |= OrvFileAttributeReadOnly;
    AEntry.Size = 0;
    AEntry.Modified = 0.0;
    if (!resolved)
        return true; // a dangling link is still listed, marked as a link
    if (fs::is_regular_file(target)) {
        const std::uintmax_t size = AItem.file_size(ec);
        AEntry.Size = ec ? 0 : static_cast<std::int64_t>(size);
    }
    // A failed time query keeps the 0.0 set above; the entry is listed all the same.
    const fs::file_time_type time = AItem.last_write_time(ec);
    if (!ec)
        AEntry.Modified = FileTimeToLocalDateTime(time);
    return true;
}

} // namespace
} // namespace orvik::orv_file_browser_cpp

namespace orvik {

namespace ofb_cpp = orv_file_browser_cpp;

std::string NormalizeBrowserDirectory(std::string_view ADirectory)
{
    // A blank name is no folder, not the process's current one.
    const std::string_view trimmed = TrimBlanks(ADirectory);
    if (trimmed.empty())
        return std::string();
    const std::filesystem::path given{std::string(trimmed)};
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(given, ec);
    if (ec)
        full = given;
    // Resolves ".." in the text without following links: "/a/../b/" becomes "/b/". The trailing
    // slash must then go, since parent_path() of "/a/b/" is "/a/b" and TryGoUp would not climb.
    // "/" is no longer than its own root, so it keeps its slash.
    std::string result = full.lexically_normal().string();
    const std::string root = full.root_path().string();
    if (result.size() > root.size() && result.back() == '/')
        result.pop_back();
    return result;
}

std::optional<TOrvFileEntry> DescribeOrvFileEntry(const std::string& APath)
{
    std::error_code ec;
    const std::filesystem::directory_entry item(std::filesystem::path(APath), ec);
    TOrvFileEntry entry;
    entry.Name = item.path().filename().string();
    entry.FullPath = APath;
    // The exists check asks about the link itself, so a dangling link is still described, while a
    // path with nothing at it gives nullopt.
    if (ec || !ofb_cpp::DescribeEntry(item, entry) || !std::filesystem::exists(item.symlink_status(ec)))
        return std::nullopt;
    return entry;
}

std::string OrvFolderReadError(std::string_view AFolder, int AError)
{
    return AppMessageTextFmt("Nie mozna odczytac katalogu \"%s\": %s", {std::string(AFolder), SystemErrorText(AError)});
}

// Cuts the pattern at semicolons and stops at the first mask that fits. For "*.scr;*.fnt" the
// first mask ends at 5 and the next starts at 6; after it start is 12, past the length of 11, and
// the loop ends. A blank pattern yields one empty mask, which matches nothing.
bool MatchesOrvFileMask(std::string_view AName, std::string_view APattern)
{
    const std::string_view pattern = TrimBlanks(APattern);
    std::size_t start = 0;
    while (start <= pattern.size()) {
        const std::size_t end = std::min(pattern.find(';', start), pattern.size());
        const std::string_view mask = TrimBlanks(pattern.substr(start, end - start));
        start = end + 1;
        if (mask == "*" || mask == "*.*")
            return true;
        if (mask.size() >= 2 && mask.front() == '*') {
            if (EndsWithFileNameText(AName, mask.substr(1)))
                return true;
        } else if (!mask.empty() && SameFileNameText(AName, mask)) {
            return true;
        }
    }
    return false;
}

// No filters are set yet, so this first listing shows all files until SetFilters lists again.
// Error texts are dropped here; when both attempts fail, CurrentDirectory stays empty.
TOrvFileBrowser::TOrvFileBrowser(std::string_view AInitialDirectory)
{
    std::string error;
    std::string initial{TrimBlanks(AInitialDirectory)};
    std::error_code ec;
    const std::string current = std::filesystem::current_path(ec).string();
    if (initial.empty())
        initial = current;
    if (!TryNavigate(initial, error) && !current.empty())
        TryNavigate(current, error);
}

void TOrvFileBrowser::SetFilters(const TOrvFileFilters& AFilters, int AFilterIndex)
{
    FFilters = AFilters;
    const int count = static_cast<int>(FFilters.size());
    // Filter numbers start at 1: with three filters 7 becomes 3 and 0 becomes 1. No filters is
    // handled apart because std::clamp needs its lower bound not to exceed the upper.
    FFilterIndex = count == 0 ? 0 : std::clamp(AFilterIndex, 1, count);
    std::string error;
    Refresh(error);
}

void TOrvFileBrowser::SetSort(TOrvFileSortColumn AColumn, bool AAscending)
{
    FSortColumn = AColumn;
    FSortAscending = AAscending;
    SortEntries();
}

bool TOrvFileBrowser::Refresh(std::string& AError)
{
    TOrvFileEntries entries;
    if (!ListDirectory(FCurrentDirectory, entries, AError))
        return false;
    // Reached only after a complete listing, which is how the old entries survive a failure.
    FEntries = std::move(entries);
    SortEntries();
    return true;
}

bool TOrvFileBrowser::TryNavigate(std::string_view ADirectory, std::string& AError)
{
    const std::string directory = NormalizeBrowserDirectory(ADirectory);
    TOrvFileEntries entries;
    if (!ListDirectory(directory, entries, AError))
        return false;
    FCurrentDirectory = directory;
    FEntries = std::move(entries);
    SortEntries();
    PushHistory(directory);
    return true;
}

// Moves through the history without calling PushHistory, so the folders ahead stay reachable after
// going back. False with an empty AError means there is nothing in that direction; a text means
// the folder could not be listed, and the index stays put.
bool TOrvFileBrowser::TryHistoryStep(int AStep, std::string& AError)
{
    AError.clear();
    if (AStep < 0 ? !CanGoBack() : !CanGoForward())
        return false;
    const std::string& directory = FHistory[static_cast<std::size_t>(FHistoryIndex + AStep)];
    TOrvFileEntries entries;
    if (!ListDirectory(directory, entries, AError))
        return false;
    FHistoryIndex += AStep;
    FCurrentDirectory = directory;
    FEntries = std::move(entries);
    SortEntries();
    return true;
}

bool TOrvFileBrowser::TryGoBack(std::string& AError) { return TryHistoryStep(-1, AError); }

bool TOrvFileBrowser::TryGoForward(std::string& AError) { return TryHistoryStep(1, AError); }

// Goes through TryNavigate, so the parent becomes a new history step and the folders ahead of the
// current one are dropped. The parent of "/" is "/" itself, which is how the root is recognised.
bool TOrvFileBrowser::TryGoUp(std::string& AError)
{
    AError.clear();
    const std::string parent = std::filesystem::path(FCurrentDirectory).parent_path().string();
    // Folder names differ by letter case here, so the parent is compared exactly.
    if (parent.empty() || parent == FCurrentDirectory)
        return false;
    return TryNavigate(parent, AError);
}

TOrvFileFilter TOrvFileBrowser::ActiveFilter() const
{
    // The index counts from 1, the vector from 0; index 0 falls through to the filter for all
    // files.
    if (FFilterIndex >= 1 && FFilterIndex <= static_cast<int>(FFilters.size()))
        return FFilters[static_cast<std::size_t>(FFilterIndex) - 1];
    return {TOrvFileFormatId::offAllFiles, std::string(), "*.*"};
}

TOrvFileEntry TOrvFileBrowser::GetEntry(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        throw EArgumentOutOfRangeException(AppMessageTextFmt("Niepoprawny indeks pliku: %d.", {AIndex}));
    return FEntries[static_cast<std::size_t>(AIndex)];
}

bool TOrvFileBrowser::ListDirectory(const std::string& ADirectory, TOrvFileEntries& AEntries,
                                    std::string& AError) const
{
    AEntries.clear();
    AError.clear();
    namespace fs = std::filesystem;
    try {
        std::error_code ec;
        fs::directory_iterator item;
        // An empty name never reaches the iterator; it is reported below as a folder that does not
        // exist.
        if (!ADirectory.empty())
            item = fs::directory_iterator(ADirectory, ec);
        if (ADirectory.empty() || ec == std::errc::no_such_file_or_directory) {
            AError = AppMessageTextFmt("Katalog nie istnieje: %s", {ADirectory});
            return false;
        }
        const std::string pattern = ActiveFilter().Pattern;
        const std::string folder = ofb_cpp::FolderWithSeparator(ADirectory);
        // An opening error other than a missing folder, such as denied access, skips the loop and
        // is reported after it. An error while advancing ends the loop too, and the partial list
        // is thrown away. DescribeEntry has its own error code, so one vanished entry is skipped
        // without ending the walk.
        for (; !ec && item != fs::directory_iterator(); item.increment(ec)) {
            TOrvFileEntry entry;
            entry.Name = item->path().filename().string();
            if (!ofb_cpp::DescribeEntry(*item, entry))
                continue;
            // Folders stay whatever the mask, otherwise the user could not walk through them with
            // a filter active.
            if (!entry.IsDirectory && !MatchesOrvFileMask(entry.Name, pattern))
                continue;
            entry.FullPath = folder + entry.Name;
            AEntries.push_back(std::move(entry));
        }
        if (ec) {
            AEntries.clear();
            AError = OrvFolderReadError(ADirectory, ec.value());
            return false;
        }
        return true;
    } catch (const Exception& e) {
        AEntries.clear();
        AError = e.Message();
    } catch (const std::exception& e) {
        AEntries.clear();
        AError = e.what();
    }
    return false;
}

void TOrvFileBrowser::SortEntries()
{
    const TOrvFileSortColumn column = FSortColumn;
    const bool ascending = FSortAscending;
    const auto compare = [column, ascending](const TOrvFileEntry& a, const TOrvFileEntry& b) {
        // Returns before the direction is applied at the end, so folders come first in descending
        // order too.
        if (a.IsDirectory != b.IsDirectory)
            return a.IsDirectory ? -1 : 1;
        int result = 0;
        switch (column) {
        case TOrvFileSortColumn::ofscName: break;
        case TOrvFileSortColumn::ofscType:
            result = CompareFileNameText(ofb_cpp::NameExtension(a.Name), ofb_cpp::NameExtension(b.Name));
            break;
        case TOrvFileSortColumn::ofscSize: result = ofb_cpp::CompareNumbers(a.Size, b.Size); break;
        case TOrvFileSortColumn::ofscModified: result = ofb_cpp::CompareNumbers(a.Modified, b.Modified); break;
        }
        // Equal types, sizes or times fall back to the name, and sorting by name arrives here
        // directly. The direction applies to this step as well: two files of 10 bytes, a.scr and
        // b.scr, sorted by size descending show b.scr first.
        if (result == 0)
            result = CompareFileNameText(a.Name, b.Name);
        // Names that differ only by case (possible here) would otherwise keep the folder's
        // arbitrary enumeration order.
        if (result == 0)
            result = a.Name.compare(b.Name) < 0 ? -1 : (a.Name == b.Name ? 0 : 1);
        return ascending ? result : -result;
    };
    std::stable_sort(FEntries.begin(), FEntries.end(),
                     [&](const TOrvFileEntry& a, const TOrvFileEntry& b) { return compare(a, b) < 0; });
}

// Visiting a new folder after going back drops the folders ahead. With A, B, C and the index at 1
// (B), going to D cuts the list to A, B and appends D, leaving the index at 2. Visiting the
// current folder again adds nothing.
void TOrvFileBrowser::PushHistory(const std::string& ADirectory)
{
    // Exact comparison: two folders may differ only by letter case.
    if (FHistoryIndex >= 0 && FHistoryIndex < static_cast<int>(FHistory.size()) &&
        FHistory[static_cast<std::size_t>(FHistoryIndex)] == ADirectory)
        return;
    if (FHistoryIndex + 1 < static_cast<int>(FHistory.size()))
        FHistory.resize(static_cast<std::size_t>(FHistoryIndex) + 1);
    FHistory.push_back(ADirectory);
    FHistoryIndex = static_cast<int>(FHistory.size()) - 1;
}

} // namespace orvik
