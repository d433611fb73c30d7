#pragma once
// The ways a settings file fails a run, each with the words of its reason that the person must be
// told; the settings store's tests and the started program's go through the same ones.
namespace orvik::test {

enum class TSettingsTrouble {
    FolderInItsPlace,   // a folder stands where the file should be: it cannot be read
    FolderCannotBeMade, // a file stands where its folder should be made
    ReplaceRefused,     // the file's replacement is refused with EACCES
};

struct TSettingsTroubleCase {
    const char* Name;
    TSettingsTrouble Trouble;
    const char* Reason;
};

inline constexpr TSettingsTroubleCase SettingsTroubleCases[] = {
    {"a folder where the settings file should be", TSettingsTrouble::FolderInItsPlace, "nie jest plikiem"},
    {"the settings folder cannot be made", TSettingsTrouble::FolderCannotBeMade, "Not a directory"},
    {"the settings file cannot be replaced", TSettingsTrouble::ReplaceRefused, "Permission denied"},
};

} // namespace orvik::test
