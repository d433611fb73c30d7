#pragma once
// The places of the file dialog: the standard folders, the user's named groups of folders (kept in
// the settings file), the recent folders of the caller's context and the mounted volumes, built as
// a plain tree from plain data; and the edits of the groups, key by key as they are stored.
#include "filedialog/OrvFileDialogSettings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

enum class TOrvPlaceNodeKind : std::uint8_t {
    opnkFixedGroup, opnkFixedPlace, opnkCustomGroup, opnkCustomPlace, opnkRecentGroup, opnkRecentPlace,
    opnkDriveGroup, opnkDrive
};

struct TOrvPlaceNodeInfo {
    std::int32_t GroupIndex = -1; // custom group number, -1 outside custom groups
    std::int32_t ItemIndex = -1;  // position in the group's list, -1 for groups and fixed places
    TOrvPlaceNodeKind Kind = TOrvPlaceNodeKind::opnkFixedGroup;
    std::string Path;             // empty for group nodes
};

struct TOrvPlaceNode {
    std::string Caption;
    TOrvPlaceNodeInfo Info;
    bool Expanded = false;
    std::vector<TOrvPlaceNode> Children;
};

// A mounted volume that is ready to be read.
struct TOrvPlaceVolume {
    std::string Caption;
    std::string Path;
};

struct TOrvPlaceSources {
    // The request's initial folder (a file stands for its folder); blank: CurrentFolder.
    std::string InitialDirectory;
    std::string CurrentFolder;
    std::string DesktopFolder;
    std::string DocumentsFolder;
    std::vector<std::string> RecentFolders; // in key order, with their key numbers below
    std::vector<int> RecentKeys;
    std::vector<TOrvPlaceVolume> Volumes;
};

// Full path without a trailing separator (the root keeps its own); empty for a blank path.
std::string NormalizePlacePath(std::string_view APath);
// The last folder name of a path; the path itself when it has none (the root).
std::string PlaceCaptionOf(std::string_view APath);
// The XDG user folder of that name ("DESKTOP", "DOCUMENTS") from user-dirs.dirs, else the usual
// folder under the home folder; empty without a home folder.
std::string XdgUserFolder(std::string_view AName);

inline constexpr int OrvPlaceGroupLimit = 32;
inline constexpr int OrvPlacePathLimit = 64;

// The groups in section "OrvFileDialogPlaces" of the settings file.
class TOrvPlaceGroups {
public:
    explicit TOrvPlaceGroups(TOrvDialogIni& AIni) : FIni(AIni) {}

    // Clamped to 0..32 and 0..64.
    int GroupCount() const;
    std::string GroupName(int AGroup) const;
    int PathCount(int AGroup) const;
    std::string Path(int AGroup, int AItem) const;

    enum class TResult : std::uint8_t { orAdded, orIgnored, orDuplicate, orLimit, orRemoved };
    // A blank name is ignored; a name of another group (letter case ignored) is a duplicate.
    TResult NewGroup(std::string_view AName, std::string_view AFirstFolder);
    TResult AddFolder(int AGroup, std::string_view AFolder);
    // Later groups move down one place with their folders.
    TResult RemoveGroup(int AGroup);
    TResult RemoveFolder(int AGroup, int AItem);

private:
    void DeleteGroupKeys(int AGroup);
    TOrvDialogIni& FIni;
};

// The whole tree: "Podstawowe", the user's groups, "Ostatnio otwarte", "Dyski". Folders that do
// not exist are left out; a standard place shown once is not shown again.
std::vector<TOrvPlaceNode> BuildOrvPlaceTree(const TOrvPlaceSources& ASources, const TOrvPlaceGroups& AGroups);

} // namespace orvik
