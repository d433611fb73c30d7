#pragma once
// Files the shell keeps beside the program may go to the per-user configuration folder, which does
// not exist before the first save.
#include <filesystem>

namespace orvik {

// Creates the folder of the file with its parents when it is missing; EFCreateError when that fails.
void CreateFolderOfFile(const std::filesystem::path& file);

} // namespace orvik
