/*
 * Manages the interface languages that come from a zip pack: which ones there are, which one is
 * chosen, their texts and their help pages. InitAppLanguages must run first; it fills the one
 * shared state with the paths, the language list and the stored choice. ChooseAppLanguageAtStart
 * then asks if no choice is left, LoadCurrentLanguageTexts puts the texts into the catalog, and
 * AppLanguageStartWarnings tells what went wrong on the way. ChangeAppLanguage swaps texts and
 * stored choice together or not at all. PrepareLanguageHelp unpacks help into a cache folder and
 * reuses it while its stamp matches the pack.
 */
#include "shell/AppLanguages.h"

#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/Json.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/TextFiles.h"
#include "platform/Zip.h"
#include "shell/AppTextCatalog.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace orvik {

namespace app_languages_cpp {
namespace {

constexpr std::string_view PackFileName = "orv-lang.zip";
constexpr std::string_view ManifestEntry = "manifest.json";
constexpr std::string_view StampFileName = ".orv-help-source";
constexpr std::string_view ProgramVersion = "0.51";
// 64 MiB, or 67108864 bytes; it is passed as the limit with every entry read here and applies to
// one entry, not to the whole pack.
constexpr std::size_t EntryLimit = 64u * 1024u * 1024u;

// Shared by all functions below without a lock, so calls must not overlap between threads.
struct TState {
    std::vector<TAppLanguageInfo> Languages;
    fs::path ChoiceFile;
    fs::path SettingsFile;
    fs::path PackFile;
    // Empty means that no language is chosen yet; otherwise it is in the form NormalizedId gives,
    // so it can be compared directly with the ids in the list.
    std::string ChosenId;
    // Why the pack's list could not be read; the built-in list stands in for it then.
    std::string PackError;
    // True both when the pack is missing and when it is unreadable; PackError is filled only in
    // the second case.
    bool BuiltInList = false;
    // The choice made at the start could not be stored.
    bool ChoiceUnsaved = false;
};

TState& State()
{
    static TState state;
    return state;
}

// Brings ids from the manifest, the INI files and callers to one form: " PL " becomes "pl".
std::string NormalizedId(std::string_view id) { return LowerAsciiText(TrimBlanks(id)); }

// A missing member and one of another type both come out empty, so ParseLanguageManifest can treat
// them alike.
std::string StringMember(const TJson& element, const char* name)
{
    auto it = element.find(name);
    return it != element.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string EntryText(const TZipArchive& archive, std::string_view name)
{
    const std::vector<std::uint8_t> bytes = archive.ReadEntry(name, EntryLimit);
    return DecodeText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())).Text;
}

bool PackExists(const TState& state)
{
    // The error code overload keeps a failed file check from throwing; the pack then counts as
    // missing.
    std::error_code ec;
    return !state.PackFile.empty() && fs::is_regular_file(state.PackFile, ec);
}

// A missing pack is a normal case and gives the built-in list. A pack that is there but cannot be
// read or parsed throws with the list already emptied, so the caller has to put a list in its
// place, as InitAppLanguages does.
void LoadLanguageList(TState& state)
{
    state.Languages.clear();
    if (!PackExists(state)) {
        state.Languages = BuiltInLanguageList();
        state.BuiltInList = true;
        return;
    }
    std::string manifest;
    {
        TZipArchive archive(state.PackFile);
        manifest = EntryText(archive, ManifestEntry);
    }
    state.Languages = ParseLanguageManifest(manifest);
}

// The settings file is only a fallback for when the choice file names no language. If both paths
// are the same, it is not read a second time.
std::string ReadStoredLanguageChoice(const TState& state)
{
    std::string id = ReadLanguageChoice(state.ChoiceFile);
    if (id.empty() && !state.SettingsFile.empty() &&
        !SameAsciiText(state.SettingsFile.string(), state.ChoiceFile.string()))
        id = ReadLanguageChoice(state.SettingsFile);
    return id;
}

void SaveChosenLanguage(const TState& state)
{
    // Without a file or a choice this returns quietly, so callers see it as a success.
    if (state.ChoiceFile.empty() || state.ChosenId.empty()) return;
    SaveLanguageChoice(state.ChoiceFile, state.ChosenId);
}

// The index is looked up in the shared state, so the argument must be that same state. The pointer
// goes into its list and is valid only until the list is replaced.
const TAppLanguageInfo* FindLanguage(const TState& state, std::string_view id)
{
    const int index = IndexOfAppLanguage(id);
    return index < 0 ? nullptr : &state.Languages[static_cast<std::size_t>(index)];
}

std::string SlashedName(std::string_view name)
{
    std::string text(name);
    for (char& c : text)
        if (c == '\\') c = '/';
    return text;
}

// Only builds the exception; the caller throws it.
EConvertError HelpPathError() { return EConvertError(AppMessageText("Nieprawidlowa sciezka zasobu pomocy.")); }

// Goes down from base through the relative folders, making the missing ones; a link or a file on
// the way would let a write land outside the cache.
fs::path MakeFoldersBelow(const fs::path& base, const fs::path& relative)
{
    // The base itself is not checked or made. For "Help/0.51/pl" the folders Help, Help/0.51 and
    // Help/0.51/pl are handled in turn.
    fs::path folder = base;
    for (const fs::path& part : relative) {
        folder /= part;
        std::error_code ec;
        // symlink_status does not follow a link, so a link to a folder shows up as a link and is
        // refused below.
        const fs::file_status status = fs::symlink_status(folder, ec);
        if (status.type() == fs::file_type::not_found) {
            fs::create_directory(folder, ec);
            // The error is dropped if a real folder stands there by now, as when another process
            // made it first.
            if (ec && !fs::is_directory(fs::symlink_status(folder, ec)))
                throw EInOutError(AppMessageTextFmt("Nie mozna utworzyc katalogu %s.", {folder.string()}));
            continue;
        }
        if (status.type() != fs::file_type::directory) throw HelpPathError();
    }
    return folder;
}

// The id becomes exactly one folder level: separators would add levels, and "." would stand for
// the parent folder itself.
bool IsPlainFolderName(std::string_view name)
{
    return IsSafeZipEntryName(name) && name.find_first_of("/\\") == std::string_view::npos && name != ".";
}

} // namespace
} // namespace app_languages_cpp

using namespace app_languages_cpp;

std::vector<TAppLanguageInfo> BuiltInLanguageList() { return {{"pl", "Polski", "pl.json", ""}}; }

std::vector<TAppLanguageInfo> ParseLanguageManifest(std::string_view text)
{
    TJson manifest;
    try {
        manifest = ParseJson(text);
    } catch (const EConvertError&) {
        // Text that is no JSON is turned into null so that it ends in the same error as JSON whose
        // top level is not an object.
        manifest = nullptr;
    }
    if (!manifest.is_object()) throw EConvertError(AppMessageText("Nieprawidlowy manifest pakietu jezykowego."));
    auto list = manifest.find("languages");
    if (list == manifest.end() || !list->is_array())
        throw EConvertError(AppMessageText("Manifest nie zawiera listy jezykow."));
    std::vector<TAppLanguageInfo> languages;
    for (const TJson& element : *list) {
        // A faulty element is skipped and does not spoil the rest: {"id":"de","name":"Deutsch"}
        // without "file" is left out while its neighbours stay. Only a list with nothing usable is
        // an error. "help" may be missing; PrepareLanguageHelp reports that later.
        if (!element.is_object()) continue;
        TAppLanguageInfo info{NormalizedId(StringMember(element, "id")), StringMember(element, "name"),
                              StringMember(element, "file"), StringMember(element, "help")};
        if (info.Id.empty() || info.DisplayName.empty() || info.ArchiveEntry.empty()) continue;
        languages.push_back(std::move(info));
    }
    if (languages.empty()) throw EConvertError(AppMessageText("Pakiet jezykowy nie zawiera jezykow."));
    return languages;
}

std::string ReadLanguageChoice(const fs::path& file)
{
    if (file.empty()) return {};
    try {
        // The first "language" key decides, even if its value is blank; later ones are not looked
        // at.
        for (const TIniKeyValue& line : TIniLines::LoadFromFile(file).ReadSection("Settings"))
            if (SameAsciiText(TrimBlanks(line.Key), "language")) return NormalizedId(line.Value);
    } catch (const Exception&) {
        // An unreadable choice is no choice: the chooser asks again.
    }
    return {};
}

void SaveLanguageChoice(const fs::path& file, std::string_view id)
{
    const fs::path folder = file.parent_path();
    std::error_code ec;
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        // A second error code keeps the reason from create_directories for the message. If that
        // call gave no reason but the path is still no folder, ENOTDIR stands in.
        std::error_code check;
        if (!fs::is_directory(folder, check))
            throw EInOutError(AppMessageTextFmt("Nie mozna utworzyc katalogu ustawien jezyka %s: %s",
                                                {folder.string(), ec ? ec.message() : SystemErrorText(ENOTDIR)}));
    }
    TIniLines ini = TIniLines::LoadFromFile(file);
    std::vector<TIniKeyValue> values = ini.ReadSection("Settings");
    bool replaced = false;
    for (TIniKeyValue& line : values) {
        // Only the first matching key is replaced, which is the one ReadLanguageChoice reads. The
        // other keys of the section are written back with it.
        if (!SameAsciiText(TrimBlanks(line.Key), "language") || replaced) continue;
        line = {"language", std::string(id)};
        replaced = true;
    }
    if (!replaced) values.push_back({"language", std::string(id)});
    ini.ReplaceSection("Settings", values);
    ini.SaveToFile(file);
}

bool UserInterfaceIsPolish()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first variable that is set and not empty decides alone: LC_ALL=en_US.UTF-8 gives
        // false even with LANG=pl_PL.UTF-8.
        if (value == nullptr || *value == '\0') continue;
        const std::string locale = LowerAsciiText(value);
        // "pl", "pl_PL" and "pl.UTF-8" count as Polish. The third character is checked so that a
        // longer language code starting with "pl" does not.
        return locale.rfind("pl", 0) == 0 && (locale.size() == 2 || locale[2] == '_' || locale[2] == '.');
    }
    return false;
}

// Prefers the user's language, then Polish, then the first entry; -1 only for an empty list. For a
// user who is not Polish, the list de, pl gives 1 and the list de, fr gives 0.
int DefaultLanguageIndex(const std::vector<TAppLanguageInfo>& languages, bool polishUser)
{
    auto indexOf = [&](std::string_view id) {
        for (std::size_t i = 0; i < languages.size(); ++i)
            if (languages[i].Id == id) return static_cast<int>(i);
        return -1;
    };
    int index = indexOf(polishUser ? "pl" : "en");
    if (index < 0) index = indexOf("pl");
    if (index < 0) index = languages.empty() ? -1 : 0;
    return index;
}

fs::path LanguagePackPath()
{
    // When no resource is found, the path beside the program is returned even if nothing is there;
    // PackExists makes the check later.
    if (auto found = FindResourcePath(PackFileName)) return *found;
    return ProgramFolder() / PackFileName;
}

fs::path LanguageChoiceFilePath() { return UserDataFolder() / "language.ini"; }

fs::path HelpCacheFolder(std::string_view id)
{
    // Ids come from the pack's manifest: one that is no plain name could point anywhere.
    if (!IsPlainFolderName(id)) throw HelpPathError();
    // The program version is part of the path, so help unpacked under another version number is
    // not reused.
    return MakeFoldersBelow(UserCacheFolder(), fs::path("Help") / ProgramVersion / std::string(id));
}

// Size, modification time and help entry together tell whether unpacked help still fits the pack.
// A pack of 2048 bytes changed at second 1000 with the entry "help/pl.html" gives
// "2048|1000|help/pl.html"; a change in any of the three leads to a new unpacking.
std::string HelpSourceStamp(const fs::path& pack, std::string_view helpEntry)
{
    struct stat info {};
    if (::stat(pack.c_str(), &info) != 0)
        throw EFOpenError(
            AppMessageTextFmt("Nie mozna odczytac pliku %s: %s", {pack.string(), SystemErrorText(errno)}));
    return Format("%d|%d|%s", {static_cast<std::int64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtime),
                               std::string(helpEntry)});
}

bool IsHelpAssetEntry(std::string_view name)
{
    const std::string slashed = SlashedName(name);
    // "help-assets/" is 12 characters long. The compare ignores case and works on forward slashes,
    // so "Help-Assets\logo.png" belongs to it too.
    return slashed.size() >= 12 && SameAsciiText(std::string_view(slashed).substr(0, 12), "help-assets/");
}

bool IsHelpPageEntry(std::string_view name)
{
    const std::string slashed = SlashedName(name);
    if (!IsSafeZipEntryName(slashed) || slashed.back() == '/') return false;
    const std::string lower = LowerAsciiText(slashed);
    auto endsWith = [&](std::string_view tail) {
        // The name must be longer than the ending, so a bare ".htm" is no page.
        return lower.size() > tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
    };
    return endsWith(".htm") || endsWith(".html");
}

// Returns false for an entry it skips (a folder, a link, a name that leads elsewhere) and throws
// when an accepted entry cannot be placed, read or written. The folder must already exist, since
// only what lies below it is made.
bool ExtractHelpEntry(const TZipArchive& archive, std::string_view name, const fs::path& folder)
{
    const std::string slashed = SlashedName(name);
    if (slashed.empty() || slashed.back() == '/' || slashed.front() == '/' ||
        slashed.find("../") != std::string::npos || slashed.find("/..") != std::string::npos ||
        slashed.find(':') != std::string::npos || !IsSafeZipEntryName(slashed))
        return false;
    // A link stored in the archive would be unpacked as a file holding its target: not ours.
    if (archive.IsSymbolicLink(name)) return false;

    // Both paths are normalised as text and compared, which tests the final place and not just the
    // name. With the root /c/pl, the name "help-assets/a.png" gives the relative path
    // "help-assets/a.png"; a result starting with ".." would lie outside.
    const fs::path root = fs::absolute(folder).lexically_normal();
    const fs::path target = (root / slashed).lexically_normal();
    const fs::path relative = target.lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..") throw HelpPathError();
    if (!relative.has_parent_path() && relative.filename().empty())
        throw EConvertError(AppMessageText("Brak katalogu docelowego zasobu pomocy."));
    MakeFoldersBelow(root, relative.parent_path());
    // The archive is asked by the entry's original name, since the slashed form may differ from
    // the stored one. The bytes are read in full before the target is touched, so a failed read
    // leaves an older file as it was.
    const std::vector<std::uint8_t> bytes = archive.ReadEntry(name, EntryLimit);
    // Renamed into place: a link left at the target is replaced, never written through.
    ReplaceFileAtomic(target, bytes);
    return true;
}

void InitAppLanguages(const fs::path& choiceFile, const fs::path& settingsFile)
{
    TState& state = State();
    state.ChoiceFile = choiceFile;
    state.SettingsFile = settingsFile;
    // Has to be set before LoadLanguageList, which looks for the pack there.
    state.PackFile = LanguagePackPath();
    state.PackError.clear();
    state.BuiltInList = false;
    state.ChoiceUnsaved = false;
    try {
        LoadLanguageList(state);
    } catch (const Exception& e) {
        // A damaged pack leaves Polish alone; a stored choice of another language is then asked again.
        state.Languages = BuiltInLanguageList();
        state.BuiltInList = true;
        state.PackError = e.Message();
    }
    const std::string stored = ReadStoredLanguageChoice(state);
    // Checked against the list just loaded: a stored language that the pack no longer offers
    // counts as no choice, and ChooseAppLanguageAtStart asks again.
    state.ChosenId = IndexOfAppLanguage(stored) >= 0 ? stored : std::string();
}

// Returns true at once when a valid choice was stored. False means that there is no chooser or
// that it was declined, and then nothing is changed.
bool ChooseAppLanguageAtStart(const TLanguageChooser& AAsk)
{
    TState& state = State();
    if (!state.ChosenId.empty()) return true;
    int chosen = -1;
    if (!AAsk || !AAsk(AppLanguageNames(), DefaultLanguageIndex(state.Languages, UserInterfaceIsPolish()), chosen))
        return false;
    if (chosen >= 0 && chosen < static_cast<int>(state.Languages.size())) {
        // The chooser's index fits this list because AppLanguageNames gives the names in the same
        // order.
        state.ChosenId = state.Languages[static_cast<std::size_t>(chosen)].Id;
        try {
            SaveChosenLanguage(state);
        } catch (const Exception&) {
            // The program starts in the chosen language all the same; it is told once the texts are in.
            state.ChoiceUnsaved = true;
        }
    }
    return true;
}

// On failure json stays empty and error holds the reason; archive errors do not leave this
// function as exceptions.
bool ReadLanguageTexts(std::string_view id, std::string& json, std::string& error)
{
    json.clear();
    error.clear();
    const TState& state = State();
    const TAppLanguageInfo* info = FindLanguage(state, id);
    if (info == nullptr) {
        error = AppMessageTextFmt("Nieznany jezyk: %s", {id});
        return false;
    }
    // Polish is built in: its texts are the built-in defaults. So a key that a caller hands on without
    // a default of its own (the title key of a file dialog) shows its own Polish text, as it shows its
    // own text in every other language. A pack that could not even give its list is not asked for it;
    // one that lists Polish must still hold its file.
    const bool polish = info->Id == "pl";
    if (polish && (state.BuiltInList || !PackExists(state))) {
        json = std::string(AppTextDefaultsJson());
        return true;
    }
    try {
        TZipArchive archive(state.PackFile);
        json = EntryText(archive, info->ArchiveEntry);
        if (polish) json = std::string(AppTextDefaultsJson());
        return true;
    } catch (const Exception& e) {
        error = e.Message();
        return false;
    }
}

bool LoadCurrentLanguageTexts(std::string& error)
{
    std::string json;
    if (!ReadLanguageTexts(State().ChosenId, json, error)) return false;
    // Texts that were read may still be refused by the catalog; that too becomes a message and a
    // false result.
    try {
        AppTextCatalogInstance()->LoadLanguageFromJsonText(json);
    } catch (const Exception& e) {
        error = e.Message();
        return false;
    }
    return true;
}

bool ChangeAppLanguage(std::string_view id, std::string& error)
{
    TState& state = State();
    const std::string oldId = state.ChosenId;
    // Set before loading because LoadCurrentLanguageTexts reads the id from the state; each
    // failure below puts the old id back.
    state.ChosenId = NormalizedId(id);
    if (!LoadCurrentLanguageTexts(error)) {
        state.ChosenId = oldId;
        return false;
    }
    try {
        SaveChosenLanguage(state);
    } catch (const Exception& e) {
        error = e.Message();
        state.ChosenId = oldId;
        // The catalog already holds the new texts when saving fails, so the old language is loaded
        // again. That load clears the string it is given, so it gets its own and the reason for
        // the failed save survives.
        std::string ignored;
        LoadCurrentLanguageTexts(ignored);
        return false;
    }
    return true;
}

std::vector<std::string> AppLanguageStartWarnings()
{
    TState& state = State();
    std::vector<std::string> warnings;
    // Only Polish is left then, the language the pack's error was written in.
    if (!state.PackError.empty())
        warnings.push_back(AppMessageTextFmt("Nie mozna odczytac pakietu jezykowego %s: %s\nProgram uzywa wbudowanych "
                                             "tekstow polskich.",
                                             {state.PackFile.string(), state.PackError}));
    // Cleared once told, so a second call does not repeat the warning.
    state.PackError.clear();
    // Tried once more, so that the reason is told in the language just chosen; told with the
    // settings file's troubles, which may have the same cause (a home folder that refuses everything).
    if (state.ChoiceUnsaved) {
        // Reset before the new attempt, so it is made only once. A failure goes to
        // ReportSettingsTrouble and not into the returned list.
        state.ChoiceUnsaved = false;
        try {
            SaveChosenLanguage(state);
        } catch (const Exception& e) {
            ReportSettingsTrouble({state.ChoiceFile, e.Message()});
        }
    }
    return warnings;
}

std::string CurrentAppLanguageId() { return State().ChosenId; }

int AppLanguageCount() { return static_cast<int>(State().Languages.size()); }

int IndexOfAppLanguage(std::string_view id)
{
    // Only the wanted id needs normalising: the list's ids were normalised when parsed, and the
    // built-in one is already lower case.
    const std::string wanted = NormalizedId(id);
    const std::vector<TAppLanguageInfo>& languages = State().Languages;
    for (std::size_t i = 0; i < languages.size(); ++i)
        if (languages[i].Id == wanted) return static_cast<int>(i);
    return -1;
}

// Throws for an index outside the list, so a -1 from IndexOfAppLanguage must be caught before. The
// result is a copy and outlives a change of the list.
TAppLanguageInfo GetAppLanguageInfo(int index)
{
    if (index < 0 || index >= AppLanguageCount())
        throw EArgumentOutOfRangeException(AppMessageTextFmt("Nieprawidlowy indeks jezyka: %d", {index}));
    return State().Languages[static_cast<std::size_t>(index)];
}

std::vector<std::string> AppLanguageNames()
{
    std::vector<std::string> names;
    for (const TAppLanguageInfo& info : State().Languages) names.push_back(info.DisplayName);
    return names;
}

// On success page names an unpacked HTML file in the cache. On failure it is empty and error tells
// why, from a missing choice, pack or help entry to an error while unpacking.
bool PrepareLanguageHelp(fs::path& page, std::string& error)
{
    page.clear();
    error.clear();
    const TState& state = State();
    const TAppLanguageInfo* info = FindLanguage(state, state.ChosenId);
    if (info == nullptr || state.ChosenId.empty()) {
        error = AppMessageText("Nie wybrano jezyka pomocy.");
        return false;
    }
    // Without a pack the built-in Polish has no help either: the missing pack is the reason to tell.
    if (!PackExists(state)) {
        error = AppMessageText("Nie znaleziono pakietu orv-lang.zip.");
        return false;
    }
    if (info->HelpEntry.empty()) {
        error = AppMessageText("Pakiet jezykowy nie zawiera pomocy dla wybranego jezyka.");
        return false;
    }
    try {
        // The page is opened in the browser: only an HTML file inside our own cache folder.
        if (!IsHelpPageEntry(info->HelpEntry)) throw HelpPathError();
        const fs::path folder = HelpCacheFolder(info->Id);
        // Built the same way as in ExtractHelpEntry, from folder and slashed name, so that both
        // mean the same file.
        const fs::path target = (folder / SlashedName(info->HelpEntry)).lexically_normal();
        const fs::path stampFile = folder / StampFileName;
        const std::string stamp = HelpSourceStamp(state.PackFile, info->HelpEntry);
        std::error_code ec;
        // The cache is reused only if page and stamp are both regular files and the stamp matches.
        // Links do not count, as symlink_status does not follow them. The asset files are not
        // checked one by one.
        if (fs::is_regular_file(fs::symlink_status(target, ec)) && fs::is_regular_file(fs::symlink_status(stampFile, ec)) &&
            SameAsciiText(TrimBlanks(ReadTextFile(stampFile).Text), stamp)) {
            page = target;
            return true;
        }
        {
            TZipArchive archive(state.PackFile);
            ExtractHelpEntry(archive, info->HelpEntry, folder);
            // Assets are chosen by their folder alone, so every language gets all of them beside
            // its page. The stamp is written only after this loop: unpacking that breaks off
            // leaves no new stamp, and the next call starts over.
            for (const std::string& entry : archive.EntryNames())
                if (IsHelpAssetEntry(entry)) ExtractHelpEntry(archive, entry, folder);
        }
        // Beside the pages, and like them never written through a link.
        ReplaceFileAtomic(stampFile, std::string(Utf8Bom) + stamp);
        // ExtractHelpEntry may have skipped the page without throwing, so the file itself is
        // checked. A stamp without its page does no harm, because reuse needs both.
        if (!fs::is_regular_file(fs::symlink_status(target, ec))) {
            error = AppMessageText("Nie udalo sie wypakowac pliku pomocy.");
            return false;
        }
        page = target;
        return true;
    } catch (const Exception& e) {
        page.clear();
        error = e.Message();
        return false;
    }
}

// Puts a fresh state in place, dropping list, paths, choice and pending warnings; InitAppLanguages
// has to run again before languages are used.
void FreeAppLanguages() { State() = TState{}; }

} // namespace orvik
