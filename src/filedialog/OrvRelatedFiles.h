#pragma once
// Files that a manifest (a world map, a character file set) names beside itself, and the search for
// such a file after it was moved or renamed within the manifest's folder. A manifest comes from
// anywhere, so only bare names are followed, and links only when they stay in the folder: a name
// with a folder part, "..", a root, or a link leading elsewhere is refused and the file counts as
// missing. Nothing here raises.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvik {

inline constexpr int MovedRelatedFileMaxCandidates = 128;

// The manifest's folder joined with AName; empty when AName is not a bare file name.
std::filesystem::path ResolveRelatedFile(const std::filesystem::path& AManifestFileName, std::string_view AName);
// One file of AFolder (top level only) matching AMask ("*.ext", any letter case) that is not
// AMissingFileName itself and, when AExpectedSize is 0 or more, has that size. A candidate whose
// name starts with the missing file's stem wins when it is the only such one; otherwise the only
// candidate. False for no or several answers, a folder with more than 128 matching files, or any
// file-system error.
bool FindMovedRelatedFile(const std::filesystem::path& AMissingFileName, const std::filesystem::path& AFolder,
                          std::string_view AMask, std::int64_t AExpectedSize, std::filesystem::path& AFound);
// The file loads as a screen of that name (letter case aside); errors give false.
bool ScreenFileHasName(const std::filesystem::path& AFileName, std::string_view AScreenName);
// As FindMovedRelatedFile over "*.orvscreen" without a size test, counting only files holding a
// screen of AScreenName; false for a blank screen name.
bool FindMovedScreenFile(const std::filesystem::path& AMissingFileName, const std::filesystem::path& AFolder,
                         std::string_view AScreenName, std::filesystem::path& AFound);

} // namespace orvik
