#pragma once
// Replacing a file so that a failed save never destroys the old one: the bytes go to a temporary
// file in the same folder, are flushed to disk and the temporary is renamed over the target.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace orvik {

// On failure the target is untouched, the temporary is removed and EFCreateError (the temporary
// cannot be created) or EWriteError (writing, flushing or renaming failed) is raised.
// An existing target's permission bits are kept; a new file gets the usual ones (umask applies).
void WriteFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

} // namespace orvik
