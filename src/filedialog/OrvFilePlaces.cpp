/*
 * Edits the user's place groups as numbered keys of one settings section and builds the tree of
 * places the dialog shows. Groups and the folders in them are numbered from 0 without gaps, so
 * additions go to the end and removals shift later entries down. The edits change the
 * TOrvDialogIni object, and saving them with UpdateFile is left to the caller. BuildOrvPlaceTree
 * reads the groups back through the same getters and sends each folder through one shared
 * TPlaceAdder. Custom nodes carry the stored numbers, which a removal can make stale, so the tree
 * has to be built again after one.
 */
#include "filedialog/OrvFilePlaces.h"

#include "filedialog/OrvFileNameText.h"
#include "platform/AppText.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace orvik {

namespace {

constexpr std::string_view PlacesSection = "OrvFileDialogPlaces";

// Group 2 with "_name" gives group_2_name; PathKey(2, 5) gives group_2_path_5.
std::string GroupKey(int AGroup, std::string_view ASuffix) { return "group_" + std::to_string(AGroup) + std::string(ASuffix); }

std::string PathKey(int AGroup, int AItem) { return GroupKey(AGroup, "_path_" + std::to_string(AItem)); }

bool IsFolder(const std::string& APath)
{
    // With an error code a missing or unreadable path gives false instead of an exception. Links
    // are followed, so a link to a folder counts as a folder.
    std::error_code ec;
    return !APath.empty() && fs::is_directory(APath, ec);
}

// Adds a child for an existing folder, at most once per build unless duplicates are allowed.
class TPlaceAdder {
public:
    // The list of seen paths spans all groups of one build, and paths added with duplicates
    // allowed are recorded too. If the initial folder is also the desktop folder, the desktop
    // entry is dropped, yet a custom group may still show that folder.
    void Add(TOrvPlaceNode& AParent, const std::string& ACaption, std::string_view APath, bool AAllowDuplicate,
             TOrvPlaceNodeKind AKind, int AItem, int AGroup)
    {
        const std::string path = NormalizePlacePath(APath);
        if (!IsFolder(path)) return;
        // Exact: two folders may differ only by letter case.
        const bool seen = std::find(FSeen.begin(), FSeen.end(), path) != FSeen.end();
        if (!AAllowDuplicate && seen) return;
        FSeen.push_back(path);
        AParent.Children.push_back({ACaption, {AGroup, AItem, AKind, path}, false, {}});
    }

private:
    std::vector<std::string> FSeen;
};

TOrvPlaceNode GroupNode(std::string ACaption, TOrvPlaceNodeKind AKind, int AGroup, bool AExpanded)
{
    // Item -1 and an empty path mark a node that stands for no folder.
    return {std::move(ACaption), {AGroup, -1, AKind, {}}, AExpanded, {}};
}

} // namespace

// Works on the text alone: links stay unresolved and the folder need not exist. "/data/a/../b/"
// becomes "/data/b/" and then "/data/b"; a relative path is completed from the process's current
// folder.
std::string NormalizePlacePath(std::string_view APath)
{
    if (TrimBlanks(APath).empty()) return {};
    try {
        std::string full = fs::absolute(fs::path(std::string(APath))).lexically_normal().string();
        while (full.size() > 1 && full.back() == '/') full.pop_back();
        return full;
    } catch (const std::exception&) {
        return {};
    }
}

std::string PlaceCaptionOf(std::string_view APath)
{
    // A trailing separator would make filename() empty, so it goes first: "/data/b/" gives "b".
    std::string path(APath);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::string name = fs::path(path).filename().string();
    return name.empty() ? std::string(APath) : name;
}

std::string XdgUserFolder(std::string_view AName)
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == 0) return {};
    const std::string homeFolder = home;
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // An empty XDG_CONFIG_HOME counts as unset.
    const fs::path config = configHome != nullptr && *configHome != 0 ? fs::path(configHome) : fs::path(homeFolder) / ".config";
    const std::string key = "XDG_" + std::string(AName) + "_DIR";
    std::ifstream file(config / "user-dirs.dirs");
    std::string line;
    while (std::getline(file, line)) {
        const std::string_view text = TrimBlanks(line);
        // The equals sign must follow the key directly. The length test comes before the index, so
        // a line that ends with the key is skipped, not read past its end.
        if (text.substr(0, key.size()) != key || text.size() <= key.size() || text[key.size()] != '=') continue;
        std::string value(TrimBlanks(text.substr(key.size() + 1)));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // Only a leading $HOME is expanded, 5 being its length: with home /home/u, "$HOME/Pulpit"
        // becomes /home/u/Pulpit.
        if (value.rfind("$HOME", 0) == 0) value = homeFolder + value.substr(5);
        // The first absolute value wins; an empty or relative one is passed over and the search
        // goes on.
        if (!value.empty() && value.front() == '/') return value;
    }
    // Also reached when the file cannot be opened, since the first getline then fails. A name
    // other than the two known ones gives the home folder itself.
    return homeFolder + (AName == "DESKTOP" ? "/Desktop" : AName == "DOCUMENTS" ? "/Documents" : "");
}

int TOrvPlaceGroups::GroupCount() const
{
    // The clamp bounds every loop over groups whatever the file holds: -3 reads as 0 and 500 as
    // 32.
    return std::clamp(FIni.ReadInteger(PlacesSection, "group_count", 0), 0, OrvPlaceGroupLimit);
}

std::string TOrvPlaceGroups::GroupName(int AGroup) const { return FIni.ReadString(PlacesSection, GroupKey(AGroup, "_name"), ""); }

int TOrvPlaceGroups::PathCount(int AGroup) const
{
    return std::clamp(FIni.ReadInteger(PlacesSection, GroupKey(AGroup, "_path_count"), 0), 0, OrvPlacePathLimit);
}

std::string TOrvPlaceGroups::Path(int AGroup, int AItem) const { return FIni.ReadString(PlacesSection, PathKey(AGroup, AItem), ""); }

TOrvPlaceGroups::TResult TOrvPlaceGroups::NewGroup(std::string_view AName, std::string_view AFirstFolder)
{
    const std::string name(TrimBlanks(AName));
    if (name.empty()) return TResult::orIgnored;
    const int count = GroupCount();
    // Duplicates are looked for before the limit, so repeating a name in a full list reports
    // orDuplicate, not orLimit.
    for (int g = 0; g < count; ++g)
        if (SameFileNameText(TrimBlanks(GroupName(g)), name)) return TResult::orDuplicate;
    if (count >= OrvPlaceGroupLimit) return TResult::orLimit;
    // The old count is the new group's number: with 3 groups the keys of group 3 are written and
    // group_count becomes 4.
    FIni.WriteString(PlacesSection, GroupKey(count, "_name"), name);
    FIni.WriteInteger(PlacesSection, GroupKey(count, "_path_count"), 1);
    FIni.WriteString(PlacesSection, PathKey(count, 0), AFirstFolder);
    FIni.WriteInteger(PlacesSection, "group_count", count + 1);
    return TResult::orAdded;
}

TOrvPlaceGroups::TResult TOrvPlaceGroups::AddFolder(int AGroup, std::string_view AFolder)
{
    if (AGroup < 0 || AGroup >= OrvPlaceGroupLimit) return TResult::orIgnored;
    const std::string folder = NormalizePlacePath(AFolder);
    if (folder.empty()) return TResult::orIgnored;
    const int count = PathCount(AGroup);
    // Stored paths are normalized again for the comparison, because NewGroup stores its first
    // folder as it was given.
    for (int m = 0; m < count; ++m)
        if (NormalizePlacePath(Path(AGroup, m)) == folder) return TResult::orDuplicate;
    if (count >= OrvPlacePathLimit) return TResult::orLimit;
    FIni.WriteString(PlacesSection, PathKey(AGroup, count), folder);
    FIni.WriteInteger(PlacesSection, GroupKey(AGroup, "_path_count"), count + 1);
    return TResult::orAdded;
}

void TOrvPlaceGroups::DeleteGroupKeys(int AGroup)
{
    // The count has to be read before its key is deleted; afterwards it would read as 0 and the
    // path keys would stay behind.
    const int count = PathCount(AGroup);
    FIni.DeleteKey(PlacesSection, GroupKey(AGroup, "_name"));
    FIni.DeleteKey(PlacesSection, GroupKey(AGroup, "_path_count"));
    for (int m = 0; m < count; ++m) FIni.DeleteKey(PlacesSection, PathKey(AGroup, m));
}

// Removing group 0 of A, B, C copies B to 0 and C to 1, then deletes the keys of 2 and stores a
// count of 2.
TOrvPlaceGroups::TResult TOrvPlaceGroups::RemoveGroup(int AGroup)
{
    const int count = GroupCount();
    if (AGroup < 0 || AGroup >= count) return TResult::orIgnored;
    for (int k = AGroup; k < count - 1; ++k) {
        // Clearing the target first removes its surplus paths: when a group of 5 folders is
        // replaced by one of 2, paths 2 to 4 would otherwise remain in the file.
        DeleteGroupKeys(k);
        const int paths = PathCount(k + 1);
        FIni.WriteString(PlacesSection, GroupKey(k, "_name"), GroupName(k + 1));
        FIni.WriteInteger(PlacesSection, GroupKey(k, "_path_count"), paths);
        for (int m = 0; m < paths; ++m) FIni.WriteString(PlacesSection, PathKey(k, m), Path(k + 1, m));
    }
    DeleteGroupKeys(count - 1);
    FIni.WriteInteger(PlacesSection, "group_count", count - 1);
    return TResult::orRemoved;
}

TOrvPlaceGroups::TResult TOrvPlaceGroups::RemoveFolder(int AGroup, int AItem)
{
    if (AGroup < 0 || AGroup >= GroupCount()) return TResult::orIgnored;
    const int count = PathCount(AGroup);
    if (AItem < 0 || AItem >= count) return TResult::orIgnored;
    // Going upwards reads each path before it is overwritten. Removing item 1 of 4 moves 2 to 1
    // and 3 to 2, then deletes key 3.
    for (int k = AItem; k < count - 1; ++k) FIni.WriteString(PlacesSection, PathKey(AGroup, k), Path(AGroup, k + 1));
    FIni.DeleteKey(PlacesSection, PathKey(AGroup, count - 1));
    FIni.WriteInteger(PlacesSection, GroupKey(AGroup, "_path_count"), count - 1);
    return TResult::orRemoved;
}

std::vector<TOrvPlaceNode> BuildOrvPlaceTree(const TOrvPlaceSources& ASources, const TOrvPlaceGroups& AGroups)
{
    using enum TOrvPlaceNodeKind;
    // One adder serves the whole tree, and the standard places go through it first, so only they
    // can be dropped as repeats.
    TPlaceAdder adder;
    std::vector<TOrvPlaceNode> tree;

    std::string initial(TrimBlanks(ASources.InitialDirectory));
    std::error_code ec;
    if (!initial.empty() && fs::is_regular_file(initial, ec)) initial = fs::path(initial).parent_path().string();
    // A bare file name such as "a.txt" has an empty parent path, so it ends up here as well.
    if (initial.empty()) initial = ASources.CurrentFolder;

    TOrvPlaceNode standard = GroupNode(AppText("file_dialog.place.standard_group", "Podstawowe"), opnkFixedGroup, -1, true);
    adder.Add(standard, AppText("file_dialog.place.initial", "Katalog poczatkowy"), initial, false, opnkFixedPlace, -1, -1);
    adder.Add(standard, AppText("file_dialog.place.desktop", "Pulpit"), ASources.DesktopFolder, false, opnkFixedPlace, -1, -1);
    adder.Add(standard, AppText("file_dialog.place.documents", "Dokumenty"), ASources.DocumentsFolder, false,
              opnkFixedPlace, -1, -1);
    tree.push_back(std::move(standard));

    for (int g = 0; g < AGroups.GroupCount(); ++g) {
        const std::string name(TrimBlanks(AGroups.GroupName(g)));
        // A nameless group is hidden but keeps its number, so GroupIndex of the groups after it
        // still matches the stored keys.
        if (name.empty()) continue;
        TOrvPlaceNode group = GroupNode(name, opnkCustomGroup, g, false);
        // m is the stored number, not the child's position: if folder 0 no longer exists, the
        // first child shown has ItemIndex 1.
        for (int m = 0; m < AGroups.PathCount(g); ++m) {
            const std::string path = AGroups.Path(g, m);
            adder.Add(group, PlaceCaptionOf(path), path, true, opnkCustomPlace, m, g);
        }
        tree.push_back(std::move(group));
    }

    TOrvPlaceNode recent = GroupNode(AppText("file_dialog.place.recent_group", "Ostatnio otwarte"), opnkRecentGroup, -1, true);
    for (std::size_t i = 0; i < ASources.RecentFolders.size(); ++i) {
        const std::string& path = ASources.RecentFolders[i];
        if (TrimBlanks(path).empty()) continue;
        // Blank recent entries leave gaps in the key numbers: with keys 0 and 3 filled, the second
        // folder carries 3. Without a matching key its position is used.
        const int key = i < ASources.RecentKeys.size() ? ASources.RecentKeys[i] : static_cast<int>(i);
        adder.Add(recent, PlaceCaptionOf(path), path, true, opnkRecentPlace, key, -1);
    }
    tree.push_back(std::move(recent));

    TOrvPlaceNode drives = GroupNode(AppText("file_dialog.place.drives_group", "Dyski"), opnkDriveGroup, -1, true);
    // ItemIndex is the position in Volumes, even when an earlier volume was left out.
    for (std::size_t i = 0; i < ASources.Volumes.size(); ++i)
        adder.Add(drives, ASources.Volumes[i].Caption, ASources.Volumes[i].Path, true, opnkDrive, static_cast<int>(i), -1);
    tree.push_back(std::move(drives));
    return tree;
}

} // namespace orvik
