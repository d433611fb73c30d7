#pragma once
// Where the program's files live. One place decides, so every subsystem agrees:
// - "beside the program": the program's folder when it is writable (portable use), otherwise
//   $XDG_CONFIG_HOME/Orvik (default ~/.config/Orvik);
// - per-user data: $XDG_DATA_HOME/Orvik (default ~/.local/share/Orvik);
// - the private temporary folder: $XDG_CACHE_HOME/Orvik (default ~/.cache/Orvik), mode 0700;
// - resources: the program's folder and up to five parents, then the installed data folder,
//   never the current folder.
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace orvik {

// The program's file as it was named at the first call, which the start makes before anything
// else: replacing the running file (a package update) or removing it and its folder moves nothing
// that lies "beside the program". A folder that is gone since counts as one that cannot be written.
std::filesystem::path ProgramFilePath();
std::filesystem::path ProgramFolder();
// The program file's name without folder and extension ("orvik").
std::string ProgramBaseName();
// A seam for tests, which point the program at a folder of their own; an empty optional restores
// the real one.
void SetProgramFilePathOverride(const std::optional<std::filesystem::path>& path);

std::filesystem::path BesideProgramFolder();
// A file named like the program with the given suffix, e.g. ".ini" -> orvik.ini.
std::filesystem::path BesideProgramFile(std::string_view suffix);

std::filesystem::path UserDataFolder();
// Created (with mode 0700) when missing and kept private; raises EInOutError when that fails or when
// the path is a symbolic link, not a folder, or a folder of another user.
std::filesystem::path UserCacheFolder();
std::filesystem::path InstalledDataFolder();

// Files kept beside the program may go to the per-user configuration folder, which does not exist
// before the first save: creates the folder of the file with its parents when it is missing;
// EFCreateError naming the folder and the system's reason when that fails.
void CreateFolderOfFile(const std::filesystem::path& file);

// The first existing file or folder with this relative name in the resource search order.
std::optional<std::filesystem::path> FindResourcePath(std::string_view relativeName);
// The same for several names: all of them in one folder before the next folder.
std::optional<std::filesystem::path> FindFirstResourcePath(std::initializer_list<std::string_view> relativeNames);
// The same for folders only: a plain file of that name does not end the search.
std::optional<std::filesystem::path> FindResourceFolder(std::string_view relativeName);

} // namespace orvik
