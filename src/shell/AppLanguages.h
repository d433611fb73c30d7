#pragma once
// The interface languages: the list from the optional language pack "orv-lang.zip" (Polish alone
// without one), the user's choice in "language.ini", loading the chosen language's texts into the
// catalogue, and unpacking the chosen language's help page into the private cache. The state is
// process-wide and lives from InitAppLanguages to FreeAppLanguages; main thread only.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

class TZipArchive;

struct TAppLanguageInfo {
    std::string Id;           // trimmed, lower-case ("pl", "en")
    std::string DisplayName;
    std::string ArchiveEntry; // the language's JSON texts in the pack
    std::string HelpEntry;    // the help page in the pack; may be empty
    bool operator==(const TAppLanguageInfo&) const = default;
};

// Polish, the built-in texts: the one language without a pack.
std::vector<TAppLanguageInfo> BuiltInLanguageList();
// The languages of a pack's "manifest.json". EConvertError for a manifest that is no JSON object,
// has no "languages" array, or yields no language.
std::vector<TAppLanguageInfo> ParseLanguageManifest(std::string_view text);

// [Settings] language of an INI file, trimmed and lower-cased; empty when the file, the key or the
// value is missing or the file cannot be read.
std::string ReadLanguageChoice(const std::filesystem::path& file);
// Sets [Settings] language, keeping the file's other lines; creates the folder when missing
// (EInOutError naming the folder and the system's reason when it cannot).
void SaveLanguageChoice(const std::filesystem::path& file, std::string_view id);

// Whether the user's locale (LC_ALL, LC_MESSAGES, LANG, the first that is set) is Polish.
bool UserInterfaceIsPolish();
// The row preselected by the start-up chooser: en (pl for a Polish user), else pl, else the first;
// -1 for no list.
int DefaultLanguageIndex(const std::vector<TAppLanguageInfo>& languages, bool polishUser);

// "orv-lang.zip" by the resource search; where it would be beside the program when there is none.
std::filesystem::path LanguagePackPath();
// "language.ini" in the per-user data folder.
std::filesystem::path LanguageChoiceFilePath();

// Help pages: a language's pages go to Help/0.51/<id> of the private cache folder (created with
// every folder checked: none may be a symbolic link). EConvertError for an id that is no plain
// folder name.
std::filesystem::path HelpCacheFolder(std::string_view id);
// The pack's size, "|", its modification time in seconds since 1970, "|", the help entry.
std::string HelpSourceStamp(const std::filesystem::path& pack, std::string_view helpEntry);
// Whether the entry lies below "help-assets/" (letter case and separators aside).
bool IsHelpAssetEntry(std::string_view name);
// Whether the help entry may name the page: a safe relative name ending in ".htm" or ".html".
bool IsHelpPageEntry(std::string_view name);
// Writes the entry below folder, replacing a file there. Names that could leave the folder,
// folder entries and entries stored as symbolic links are skipped (false). EConvertError when the
// target would still lie outside the folder or one of its folders is a symbolic link.
bool ExtractHelpEntry(const TZipArchive& archive, std::string_view name, const std::filesystem::path& folder);

// The process-wide language state.
void InitAppLanguages(const std::filesystem::path& choiceFile, const std::filesystem::path& settingsFile);
// Asks for a language: the display names and the preselected row; true with the chosen row (-1
// for none) when confirmed.
using TLanguageChooser = std::function<bool(const std::vector<std::string>& ANames, int ADefaultIndex, int& AChosen)>;
// True at once when a language is chosen; else asks, stores the choice and tells whether it was
// confirmed (a false answer ends the program). A choice that cannot be stored is kept for this run.
bool ChooseAppLanguageAtStart(const TLanguageChooser& AAsk);
// Reads the chosen language's texts; false with the error when it cannot. Polish gives the
// built-in texts when there is no pack or the pack's list could not be read.
bool ReadLanguageTexts(std::string_view id, std::string& json, std::string& error);
// The chosen language's texts into the catalogue's language layer; on failure the catalogue keeps
// what it had.
bool LoadCurrentLanguageTexts(std::string& error);
// Loads the language's texts and stores the choice in language.ini; on failure the old language
// stays (texts and file) and the error is set. The caller re-texts the open windows afterwards
// (NotifyAppTextsChanged).
bool ChangeAppLanguage(std::string_view id, std::string& error);
// What the start met and the person is to be told when the chosen language's texts are in: a pack
// whose list could not be read. Each is given once. A choice that could not be stored is tried once
// more here, so that its reason is in the chosen language, and then goes to the settings store,
// which tells it with the settings file's troubles.
std::vector<std::string> AppLanguageStartWarnings();
std::string CurrentAppLanguageId();
int AppLanguageCount();
// Ids compare trimmed and without regard to case; -1 when absent.
int IndexOfAppLanguage(std::string_view id);
// EArgumentOutOfRangeException for an index outside the list.
TAppLanguageInfo GetAppLanguageInfo(int index);
std::vector<std::string> AppLanguageNames();
// Unpacks the chosen language's help page (again only when the pack changed) and gives its path;
// false with the error otherwise. Never raises.
bool PrepareLanguageHelp(std::filesystem::path& page, std::string& error);
void FreeAppLanguages();

} // namespace orvik
