#pragma once
// Writing exported files so that a failed write never destroys the file it was meant to replace.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace orvik {

// Writes the bytes to a temporary file beside the target, then renames it over the target.
// Raises EFCreateError when the file cannot be created and EWriteError when writing or replacing
// fails; the temporary file is removed in every failure.
void WriteExchangeFile(const std::filesystem::path& fileName, std::span<const std::uint8_t> bytes);
void WriteExchangeFile(const std::filesystem::path& fileName, std::string_view text);

} // namespace orvik
