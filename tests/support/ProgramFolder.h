#pragma once
// A program folder of its own for a test: the settings, the icon layout and every other file kept
// "beside the program" go into a temporary folder, never into the build tree or the user's
// configuration. The built palettes can be linked in so that pictures show their colours.
#include "platform/Paths.h"
#include "platform/TestFolder.h"

#include <filesystem>
#include <optional>

namespace orvik::test {

class TProgramFolder {
public:
    // ABuiltProgram: the built program, whose "palettes" folder is linked in; empty for none.
    explicit TProgramFolder(const std::filesystem::path& ABuiltProgram = {})
    {
        if (!ABuiltProgram.empty()) {
            std::error_code ec;
            std::filesystem::create_directory_symlink(ABuiltProgram.parent_path() / "palettes", FFolder / "palettes", ec);
        }
        SetProgramFilePathOverride(FFolder / "orvik");
    }
    ~TProgramFolder() { SetProgramFilePathOverride(std::nullopt); }
    TProgramFolder(const TProgramFolder&) = delete;
    TProgramFolder& operator=(const TProgramFolder&) = delete;

    const std::filesystem::path& Folder() const { return FFolder.Path(); }
    std::filesystem::path SettingsFile() const { return FFolder / "orvik.ini"; }

private:
    TTestFolder FFolder;
};

} // namespace orvik::test
