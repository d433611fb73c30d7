/*
 * Resolves bare file names beside a manifest and searches one folder for a file that is missing
 * under its old name. Both public searches go through FindMovedFile, which lists files by mask,
 * runs a test handed in by the caller and accepts a result only when one answer stands out. One
 * search tests the file size; the other loads each file as a screen and compares its name.
 * Exceptions in the searches and in the screen test end as false, and the found path is written
 * only on success.
 */
#include "filedialog/OrvRelatedFiles.h"

#include "filedialog/OrvFileNameText.h"
#include "filedialog/OrvProjectPreviews.h"
#include "model/ScreenWorldModel.h"
#include "model/files/FileTextFields.h"
#include "model/files/ScreenWorldFiles.h"
#include "platform/TextFiles.h"

#include <functional>
#include <system_error>
#include <vector>

namespace orvik::orv_related_files_cpp {
namespace {

namespace fs = std::filesystem;

using TCandidateTest = std::function<bool(const fs::path&)>;

bool MatchesMask(std::string_view AName, std::string_view AMask)
{
    if (AMask == "*" || AMask == "*.*")
        return true;
    if (!AMask.starts_with('*'))
        return SameFileNameText(AName, AMask);
    // Only the leading star is dropped, so "*.fnt" accepts names that end in ".fnt". A further
    // star in the mask would be compared as an ordinary character.
    return EndsWithFileNameText(AName, AMask.substr(1));
}

bool StartsWithFileNameText(std::string_view AText, std::string_view APrefix)
{
    return AText.size() >= APrefix.size() && SameFileNameText(AText.substr(0, APrefix.size()), APrefix);
}

bool FindMovedFile(const fs::path& AMissingFileName, const fs::path& AFolder, std::string_view AMask,
                   const TCandidateTest& AIsCandidate, fs::path& AFound)
{
    std::error_code ec;
    if (AFolder.empty() || !fs::is_directory(AFolder, ec))
        return false;
    // Listed first so that a crowded folder is given up before any file is opened.
    std::vector<fs::path> matching;
    for (fs::directory_iterator it(AFolder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        const std::string name = it->path().filename().string();
        // Listed names pass through the same FileInFolder call as names read from a manifest, so
        // the search cannot return a file that ResolveRelatedFile would refuse.
        if (!it->is_regular_file(typeEc) || !MatchesMask(name, AMask) || file_text::FileInFolder(AFolder, name).empty())
            continue;
        matching.push_back(it->path());
        if (static_cast<int>(matching.size()) > MovedRelatedFileMaxCandidates)
            return false;
    }
    // An iteration error also ends the loop. A partial listing must not be used, because a file
    // that looks like the only answer might have had rivals.
    if (ec)
        return false;

    const std::string missingPath = AMissingFileName.lexically_normal().string();
    const std::string missingStem = AMissingFileName.stem().string();
    std::vector<fs::path> candidates;
    std::vector<fs::path> preferred;
    for (const fs::path& file : matching) {
        // The file under the old name may still exist, for example with the wrong size, so it is
        // excluded by its path text. That cheap comparison runs first because the candidate test
        // may open the file.
        if (SameFileNameText(file.lexically_normal().string(), missingPath) || !AIsCandidate(file))
            continue;
        candidates.push_back(file);
        if (StartsWithFileNameText(file.stem().string(), missingStem))
            preferred.push_back(file);
    }
    // With "level.fnt" missing, "level2.fnt" wins over "other.fnt" because only it starts with
    // "level". Two names starting with "level" give false, with no fallback to the other
    // candidates.
    if (preferred.size() == 1) {
        AFound = preferred.front();
        return true;
    }
    if (preferred.empty() && candidates.size() == 1) {
        AFound = candidates.front();
        return true;
    }
    return false;
}

} // namespace
} // namespace orvik::orv_related_files_cpp

namespace orvik {

namespace orf_cpp = orv_related_files_cpp;

std::filesystem::path ResolveRelatedFile(const std::filesystem::path& AManifestFileName, std::string_view AName)
{
    return file_text::FileInFolder(AManifestFileName.parent_path(), AName);
}

bool FindMovedRelatedFile(const std::filesystem::path& AMissingFileName, const std::filesystem::path& AFolder,
                          std::string_view AMask, std::int64_t AExpectedSize, std::filesystem::path& AFound)
{
    try {
        return orf_cpp::FindMovedFile(
            AMissingFileName, AFolder, AMask,
            [AExpectedSize](const std::filesystem::path& AFile) {
                // A negative size means that any size will do. Returning here also keeps negative
                // values away from the unsigned cast below.
                if (AExpectedSize < 0)
                    return true;
                std::error_code ec;
                const std::uintmax_t size = std::filesystem::file_size(AFile, ec);
                return !ec && size == static_cast<std::uintmax_t>(AExpectedSize);
            },
            AFound);
    } catch (...) {
        return false;
    }
}

bool ScreenFileHasName(const std::filesystem::path& AFileName, std::string_view AScreenName)
{
    try {
        if (!PreviewFileSizeWithin(AFileName, 0, AssetPreviewMaxFileBytes))
            return false;
        // The screen is loaded into a project that lives only for this call, so testing many
        // candidates adds nothing to a project in use.
        TScreenWorldProject scratch;
        return SameFileNameText(LoadScreenFile(AFileName, &scratch).Name(), AScreenName);
    } catch (...) {
        return false;
    }
}

bool FindMovedScreenFile(const std::filesystem::path& AMissingFileName, const std::filesystem::path& AFolder,
                         std::string_view AScreenName, std::filesystem::path& AFound)
{
    if (TrimBlanks(AScreenName).empty())
        return false;
    try {
        return orf_cpp::FindMovedFile(
            AMissingFileName, AFolder, "*.orvscreen",
            [AScreenName](const std::filesystem::path& AFile) { return ScreenFileHasName(AFile, AScreenName); },
            AFound);
    } catch (...) {
        return false;
    }
}

} // namespace orvik
