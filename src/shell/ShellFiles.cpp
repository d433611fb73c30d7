/*
 * Makes sure the parent folder of a file exists, turning a failure into one exception that carries
 * the folder and the system's reason.
 */
#include "shell/ShellFiles.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <cerrno>
#include <system_error>

namespace orvik {

void CreateFolderOfFile(const std::filesystem::path& file)
{
    const std::filesystem::path folder = file.parent_path();
    std::error_code ec;
    // A bare file name has no parent path, so there is nothing to create.
    if (folder.empty() || std::filesystem::is_directory(folder, ec))
        return;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder))
        throw EFCreateError(AppMessageTextFmt("Nie mozna utworzyc katalogu \"%s\": %s",
                                              {folder.string(), ec ? ec.message() : SystemErrorText(ENOTDIR)}));
}

} // namespace orvik
