/*
 * Keeps shortcut profiles in memory, finds the action bound to a pressed key and moves user
 * profiles to and from JSON files. The manager fills its list from a folder, callers edit the
 * profile objects it hands out, and Save stages the writable ones, commits them together and then
 * removes the files of deleted ones. Loading overlays a file on the default bindings, so saving
 * writes unbound actions too. Key queries at the end go through one process-wide pointer, which
 * the caller publishes and which is separate from the manager's active id.
 */
#include "shell/ShortcutProfiles.h"

#include "platform/AppText.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Hash.h"
#include "platform/Json.h"
#include "platform/Paths.h"
#include "platform/TextFiles.h"
#include "shell/ShellText.h"

#include <algorithm>
#include <cctype>
#include <locale.h>
#include <map>
#include <system_error>
#include <wctype.h>

namespace orvik {
namespace {

// Borrowed, and not reset when the profile it points to is destroyed. Manager calls that drop
// profiles (Load, Assign, DeleteProfile) therefore need a new profile, or null, published before
// the next key query.
const TShortcutProfile* GActiveShortcutProfile = nullptr;

constexpr std::string_view DefaultProfileId = "default";

// Unicode letters and digits of every script, whatever locale the program runs in.
locale_t UnicodeCharacterLocale()
{
    // Opened on first use and kept for the life of the process. If neither locale can be opened
    // the handle stays null, and the two callers below fall back to ASCII rules.
    static const locale_t locale = [] {
        locale_t result = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
        if (result == locale_t{})
            result = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", locale_t{});
        return result;
    }();
    return locale;
}

// The lead byte gives the length and each continuation byte adds six bits: C5 81 becomes (0x05 <<
// 6) | 0x01 = 0x141. A bad lead byte, a sequence cut short or a wrong continuation byte gives
// U+FFFD.
std::u32string DecodeUtf8(std::string_view text)
{
    std::u32string result;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                                                : (lead & 0xF8) == 0xF0 ? 4 : 0;
        char32_t value = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // The length is checked before the loop starts, so text[i + k] never reads past the end.
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            value = (value << 6) | (next & 0x3F);
        }
        if (!valid) {
            result += U'\uFFFD';
            // Just one byte is skipped, so a good character right after a broken sequence is still
            // decoded.
            ++i;
            continue;
        }
        result += value;
        i += length;
    }
    return result;
}

// Without a Unicode locale only ASCII letters change case; other characters come back as they are.
char32_t LowerCharacter(char32_t c)
{
    const locale_t locale = UnicodeCharacterLocale();
    if (locale == locale_t{})
        return c < 0x80 ? static_cast<char32_t>(LowerAscii(static_cast<char>(c))) : c;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale));
}

// Without a Unicode locale characters from 0x80 up count as separators, so normalized ids then
// hold ASCII only. The range test also keeps the argument of isalnum within the values it accepts.
bool IsLetterOrDigit(char32_t c)
{
    const locale_t locale = UnicodeCharacterLocale();
    if (locale == locale_t{})
        return c < 0x80 && std::isalnum(static_cast<int>(c));
    return iswalnum_l(static_cast<wint_t>(c), locale) != 0;
}

// Prefers Message() when the object is also an Exception; others, such as file system errors, give
// their what() text.
std::string ErrorMessage(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Exception*>(&error))
        return own->Message();
    return error.what();
}

// The folder and its parents; false when that fails.
bool EnsureFolder(const std::filesystem::path& folder)
{
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec))
        return true;
    std::filesystem::create_directories(folder, ec);
    // The answer comes from a fresh look at the path and not from the error code, so a folder that
    // another process made in the meantime counts as success.
    return std::filesystem::is_directory(folder, ec);
}

// "*.json" in any case: the folder may come from a file system that ignores case.
bool IsProfileFileName(const std::filesystem::path& path)
{
    return EndsWithText(path.filename().string(), ".json");
}

// The file's bytes, with the byte-order mark.
std::string ProfileFileBytes(const TShortcutProfile& profile)
{
    TJson bindings = TJson::object();
    // Actions without bindings are written as empty arrays. LoadFromFile starts from the defaults,
    // so an action left out here would come back with its default keys after the user had cleared
    // them.
    for (int i = 0; i < ShortcutActionCount; ++i) {
        const auto action = static_cast<TShortcutAction>(i);
        std::vector<std::string> texts;
        for (int k = 0; k < profile.GetBindingCount(action); ++k)
            texts.push_back(ShortcutBindingToText(profile.BindingAt(action, k)));
        bindings[GetShortcutActionInfo(action).Id] = texts;
    }
    TJson root = TJson::object();
    root["format"] = 1;
    root["id"] = profile.Id();
    root["name"] = profile.Name();
    root["bindings"] = std::move(bindings);
    TJsonWriteOptions options;
    options.Indent = 2;
    return std::string(Utf8Bom) + WriteJson(root, options);
}

} // namespace

TShortcutProfile::TShortcutProfile(std::string id, std::string name, bool restoreDefaults)
    : FId(std::move(id)), FName(std::move(name))
{
    if (restoreDefaults)
        RestoreDefaults();
}

void TShortcutProfile::AddBinding(TShortcutAction action, const TShortcutBinding& binding)
{
    if (binding.IsEmpty() || HasBinding(action, binding))
        return;
    List(action).push_back(binding);
}

// An empty binding just clears the action, because AddBinding refuses it.
void TShortcutProfile::SetSingleBinding(TShortcutAction action, const TShortcutBinding& binding)
{
    ClearBindings(action);
    AddBinding(action, binding);
}

// A binding the action does not have leaves the list unchanged.
void TShortcutProfile::RemoveBinding(TShortcutAction action, const TShortcutBinding& binding)
{
    std::erase(List(action), binding);
}

void TShortcutProfile::ClearBindings(TShortcutAction action) { List(action).clear(); }

bool TShortcutProfile::HasBinding(TShortcutAction action, const TShortcutBinding& binding) const
{
    return std::ranges::find(List(action), binding) != List(action).end();
}

int TShortcutProfile::GetBindingCount(TShortcutAction action) const { return static_cast<int>(List(action).size()); }

TShortcutBinding TShortcutProfile::BindingAt(TShortcutAction action, int index) const
{
    const auto& list = List(action);
    if (index < 0 || index >= static_cast<int>(list.size()))
        return {};
    return list[static_cast<std::size_t>(index)];
}

// The defaults are copied in table order, without AddBinding's tests for empty or repeated
// bindings.
void TShortcutProfile::RestoreAction(TShortcutAction action)
{
    ClearBindings(action);
    for (const TShortcutBinding& binding : GetShortcutActionInfo(action).Defaults)
        List(action).push_back(binding);
}

void TShortcutProfile::RestoreDefaults()
{
    for (int i = 0; i < ShortcutActionCount; ++i)
        RestoreAction(static_cast<TShortcutAction>(i));
}

// The read-only mark is copied too, so a copy of the built-in profile stays read-only until
// someone clears it, as CreateProfile does.
void TShortcutProfile::Assign(const TShortcutProfile* source)
{
    if (source == nullptr || source == this)
        return;
    FId = source->FId;
    FName = source->FName;
    FReadOnly = source->FReadOnly;
    FBindings = source->FBindings;
}

std::unique_ptr<TShortcutProfile> TShortcutProfile::Clone() const
{
    // No defaults are built here, since Assign replaces all the lists at once.
    auto result = std::make_unique<TShortcutProfile>(FId, FName, false);
    result->Assign(this);
    return result;
}

std::string TShortcutProfile::GetBindingsText(const TShortcutProfile* profile, TShortcutAction action)
{
    std::string text;
    if (profile == nullptr)
        return text;
    for (const TShortcutBinding& binding : profile->List(action)) {
        if (!text.empty())
            text += ", ";
        text += ShortcutBindingToText(binding);
    }
    return text;
}

// Two actions may share a key when their trigger or contexts keep them apart. On false the
// caller's action is left untouched.
bool TShortcutProfile::FindAction(std::uint16_t key, TShiftState shift, TShortcutContexts contexts,
                                  TShortcutTrigger trigger, TShortcutAction& action) const
{
    // The key press is put in the same form as the stored bindings, so HasBinding can compare them
    // by plain equality.
    const TShortcutBinding pressed = ShortcutBindingFromKey(key, shift);
    for (int i = 0; i < ShortcutActionCount; ++i) {
        const auto candidate = static_cast<TShortcutAction>(i);
        const TShortcutActionInfo& info = GetShortcutActionInfo(candidate);
        if (info.Trigger != trigger || !ShortcutContextsMatch(info.Contexts, contexts))
            continue;
        if (HasBinding(candidate, pressed)) {
            action = candidate;
            return true;
        }
    }
    return false;
}

bool TShortcutProfile::ModifierActionActive(TShortcutAction action, TShiftState shift, std::uint16_t& modifierKey) const
{
    modifierKey = 0;
    // The first test asks whether the binding's own key is among the modifiers held down. The
    // second rebuilds a binding from that key and the whole shift state and demands equality. The
    // first binding in the list that passes both supplies modifierKey; otherwise it stays 0.
    for (const TShortcutBinding& binding : List(action))
        if (IsModifierKeyDown(binding.Key, shift) && binding == ShortcutBindingFromKey(binding.Key, shift)) {
            modifierKey = binding.Key;
            return true;
        }
    return false;
}

// ModifierActionActive does not look at the trigger, so actions that are not of the hold kind are
// turned away here first.
bool TShortcutProfile::HoldActionActive(TShortcutAction action, TShiftState shift) const
{
    if (GetShortcutActionInfo(action).Trigger != TShortcutTrigger::stHold)
        return false;
    std::uint16_t key = 0;
    return ModifierActionActive(action, shift, key);
}

bool TShortcutProfile::LoadFromFile(const std::filesystem::path& fileName, std::string& errorText)
{
    errorText.clear();
    try {
        const TJson root = ParseJson(ReadTextFile(fileName).Text);
        if (!root.is_object())
            throw EConvertError(AppMessageText("Plik profilu nie zawiera obiektu JSON."));
        const auto format = root.find("format");
        // The number is compared as a double, so 1 and 1.0 are both accepted, while the text "1"
        // is not.
        const bool formatOne = format != root.end() && format->is_number() && format->get<double>() == 1.0;
        if (!formatOne)
            throw EConvertError(AppMessageText("Nieobslugiwana wersja profilu skrotow."));
        // A missing id keeps the constructor's value. For the manager that is the empty text,
        // which normalizes to "profile" and so differs from itself, and Load then rejects the
        // file.
        if (const auto id = root.find("id"); id != root.end() && id->is_string())
            FId = id->get<std::string>();
        if (const auto name = root.find("name"); name != root.end() && name->is_string())
            FName = name->get<std::string>();
        const auto bindings = root.find("bindings");
        if (bindings == root.end() || !bindings->is_object())
            throw EConvertError(AppMessageText("Brak sekcji bindings."));
        // Defaults go in first, so an action the file does not mention keeps its default keys,
        // while one with an empty array ends up with none.
        RestoreDefaults();
        for (const auto& [member, value] : bindings->items()) {
            TShortcutAction action{};
            // An unknown action id is skipped and the rest still loads; a known id with a
            // malformed value fails the whole file.
            if (!FindShortcutActionById(member, action))
                continue;
            if (!value.is_array())
                throw EConvertError(AppMessageTextFmt("Nieprawidlowa lista dla %s.", {member}));
            ClearBindings(action);
            for (const TJson& element : value) {
                TShortcutBinding binding;
                if (!element.is_string() || !ParseShortcutBinding(element.get<std::string>(), binding))
                    throw EConvertError(AppMessageTextFmt("Nieprawidlowy skrot dla %s.", {member}));
                // A binding listed twice in the file is kept once, at its first place.
                AddBinding(action, binding);
            }
        }
        return true;
    } catch (const std::exception& error) {
        errorText = ErrorMessage(error);
        return false;
    }
}

bool TShortcutProfile::SaveToFile(const std::filesystem::path& fileName, std::string& errorText) const
{
    errorText.clear();
    try {
        // The content is built before the folder is touched, so a failure while building it
        // creates nothing on disk.
        const std::string bytes = ProfileFileBytes(*this);
        const std::filesystem::path folder = fileName.parent_path();
        if (!folder.empty() && !EnsureFolder(folder))
            throw EInOutError(AppMessageText("Nie mozna utworzyc katalogu profilu."));
        // Written beside the target and renamed over it, so a failed save keeps the old file.
        WriteFileAtomic(fileName, bytes);
        return true;
    } catch (const std::exception& error) {
        errorText = ErrorMessage(error);
        return false;
    }
}

std::string NormalizeShortcutProfileId(std::string_view text)
{
    std::string result;
    // A separator is only noted here and written when the next letter or digit arrives, so runs
    // shrink to one "-" and none is left at either end: " My  Keys! " gives "my-keys".
    bool separatorPending = false;
    for (char32_t c : DecodeUtf8(TrimBlanks(text))) {
        c = LowerCharacter(c);
        if (!IsLetterOrDigit(c)) {
            separatorPending = true;
            continue;
        }
        if (separatorPending && !result.empty())
            result += '-';
        separatorPending = false;
        AppendUtf8(result, c);
    }
    // Text without a letter or digit still needs a usable file name, hence the fixed word.
    return result.empty() ? "profile" : result;
}

std::filesystem::path DefaultShortcutProfileDirectory() { return BesideProgramFolder() / "keyboard-profiles"; }

// Compares without regard to ASCII case, so "Work" and "work" are one entry among the deleted ids,
// in line with FindProfile.
bool TShortcutProfileManager::TCaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return LowerAscii(x) < LowerAscii(y); });
}

// The folder is not read here; until Load is called the manager holds just the built-in profile.
TShortcutProfileManager::TShortcutProfileManager(std::string_view folder)
{
    const std::string_view trimmed = TrimBlanks(folder);
    FDirectory = trimmed.empty() ? DefaultShortcutProfileDirectory() : std::filesystem::absolute(trimmed);
    AddBuiltInProfile();
    FActiveProfileId = DefaultProfileId;
}

void TShortcutProfileManager::AddBuiltInProfile()
{
    auto profile = std::make_unique<TShortcutProfile>(std::string(DefaultProfileId), "Domyslny", true);
    // The mark is what keeps Save from writing a file for this profile.
    profile->SetReadOnly(true);
    FProfiles.push_back(std::move(profile));
}

// The second lookup covers an active id that has no profile in the list.
TShortcutProfile* TShortcutProfileManager::ActiveProfile() const
{
    if (TShortcutProfile* profile = FindProfile(FActiveProfileId))
        return profile;
    return FindProfile(DefaultProfileId);
}

TShortcutProfile* TShortcutProfileManager::ProfileAt(int index) const
{
    if (index < 0 || index >= ProfileCount())
        return nullptr;
    return FProfiles[static_cast<std::size_t>(index)].get();
}

// The pointer stays good while other profiles are added, since the list holds owning pointers, but
// ends when this profile is removed or the list is replaced.
TShortcutProfile* TShortcutProfileManager::FindProfile(std::string_view id) const
{
    for (const auto& profile : FProfiles)
        if (SameText(profile->Id(), id))
            return profile.get();
    return nullptr;
}

void TShortcutProfileManager::SetActiveProfile(std::string_view id)
{
    const TShortcutProfile* profile = FindProfile(id);
    FActiveProfileId = profile != nullptr ? profile->Id() : std::string(DefaultProfileId);
}

void TShortcutProfileManager::Assign(const TShortcutProfileManager* source)
{
    // Assigning a manager to itself must stop here, because clearing the list below would destroy
    // the profiles about to be copied.
    if (source == nullptr || source == this)
        return;
    FDirectory = source->FDirectory;
    FActiveProfileId = source->FActiveProfileId;
    FProfiles.clear();
    for (const auto& profile : source->FProfiles)
        FProfiles.push_back(profile->Clone());
    // Pending deletions travel with the copy, so saving an edited clone also removes the files of
    // the profiles deleted in it or in its source.
    FDeletedProfileIds = source->FDeletedProfileIds;
}

std::unique_ptr<TShortcutProfileManager> TShortcutProfileManager::Clone() const
{
    // The built-in profile made by this constructor is discarded again when Assign takes over the
    // source's list.
    auto result = std::make_unique<TShortcutProfileManager>(FDirectory.string());
    result->Assign(this);
    return result;
}

TShortcutProfile* TShortcutProfileManager::CreateProfile(std::string_view name, const TShortcutProfile* source)
{
    const std::string base = NormalizeShortcutProfileId(name);
    std::string candidate = base;
    // Numbering starts at 2: with "work" and "work-2" taken, the new id is "work-3".
    for (int n = 2; FindProfile(candidate) != nullptr; ++n)
        candidate = base + "-" + std::to_string(n);
    if (source == nullptr)
        source = FindProfile(DefaultProfileId);
    auto profile = source != nullptr ? source->Clone() : std::make_unique<TShortcutProfile>("", "", true);
    const std::string_view trimmedName = TrimBlanks(name);
    profile->SetId(candidate);
    profile->SetName(trimmedName.empty() ? candidate : std::string(trimmedName));
    // The clone carries the source's read-only mark. Without this line a profile made from
    // "default" would be skipped by Save.
    profile->SetReadOnly(false);
    // Taken before the move; the object itself keeps its address when its owning pointer goes into
    // the list.
    TShortcutProfile* result = profile.get();
    FProfiles.push_back(std::move(profile));
    // The id may belong to a profile deleted since the last Save. If its deletion stayed pending,
    // Save would write the new file and then remove it.
    FDeletedProfileIds.erase(candidate);
    FActiveProfileId = candidate;
    return result;
}

bool TShortcutProfileManager::DeleteProfile(std::string_view id)
{
    if (SameText(id, DefaultProfileId))
        return false;
    for (auto it = FProfiles.rbegin(); it != FProfiles.rend(); ++it) {
        if (!SameText((*it)->Id(), id))
            continue;
        // A copy is needed because erasing destroys the profile, and the id argument may itself
        // refer to that profile's text. After the erase only the copy is used.
        const std::string deletedId = (*it)->Id();
        FDeletedProfileIds.insert(deletedId);
        // The base of a reverse iterator lies one element past the one it denotes, so the base of
        // the next one is the element just found. The loop's iterators are invalid afterwards,
        // which is why the method returns at once.
        FProfiles.erase(std::next(it).base());
        if (SameText(FActiveProfileId, deletedId))
            FActiveProfileId = DefaultProfileId;
        return true;
    }
    return false;
}

// Rebuilds the user profiles from disk, so unsaved edits to them are lost. A bad file does not
// stop the others, and the active id is settled last, when the list is complete.
bool TShortcutProfileManager::Load(std::string_view activeId, std::string& warning)
{
    bool result = true;
    warning.clear();
    auto addWarning = [&](const std::filesystem::path& file, const std::string& text) {
        result = false;
        if (!warning.empty())
            warning += "\r\n";
        warning += file.filename().string() + ": " + text;
    };

    // The built-in profile object survives a reload, so pointers to it stay valid, while pointers
    // to user profiles do not.
    FProfiles.erase(std::remove_if(FProfiles.begin(), FProfiles.end(),
                                   [](const auto& profile) { return !SameText(profile->Id(), DefaultProfileId); }),
                    FProfiles.end());
    if (FProfiles.empty())
        AddBuiltInProfile();
    // A profile deleted but not yet saved comes back from its file, so its pending deletion must
    // go as well.
    FDeletedProfileIds.clear();

    std::vector<std::filesystem::path> files;
    std::error_code ec;
    if (std::filesystem::is_directory(FDirectory, ec)) {
        // The error-code forms keep the listing from throwing; an error ends it with the files
        // found so far.
        for (std::filesystem::directory_iterator it(FDirectory, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code typeError;
            if (!it->is_directory(typeError) && IsProfileFileName(it->path()))
                files.push_back(it->path());
        }
        // Directory order is unspecified. Sorting makes it repeatable which of two files with the
        // same id is kept, namely the first by path.
        std::ranges::sort(files, [](const auto& a, const auto& b) { return a.native() < b.native(); });
    }

    for (const auto& file : files) {
        auto profile = std::make_unique<TShortcutProfile>("", "", false);
        std::string error;
        if (!profile->LoadFromFile(file, error)) {
            addWarning(file, error);
            continue;
        }
        const std::string& id = profile->Id();
        // Save builds the file name from the id, so it must already be in normalized form: "My
        // Keys" would become "my-keys", and the file is refused. The other tests keep the built-in
        // profile and the first holder of an id from being doubled.
        if (NormalizeShortcutProfileId(id) != id || SameText(id, DefaultProfileId) || FindProfile(id) != nullptr) {
            addWarning(file, AppMessageText("nieprawidlowy lub powtorzony identyfikator profilu."));
            continue;
        }
        profile->SetReadOnly(false);
        FProfiles.push_back(std::move(profile));
    }

    // The caller's spelling is kept, unlike in SetActiveProfile; lookups ignore ASCII case, so it
    // still finds the profile.
    FActiveProfileId = FindProfile(activeId) != nullptr ? std::string(activeId) : std::string(DefaultProfileId);
    return result;
}

bool TShortcutProfileManager::Save(std::string& error)
{
    std::filesystem::path failedFile;
    return Save(error, failedFile);
}

bool TShortcutProfileManager::Save(std::string& error, std::filesystem::path& AFailedFile)
{
    error.clear();
    AFailedFile.clear();
    // All profiles are replaced as one set: a failure leaves every file as it was. The failing
    // profile's name leads the message.
    TAtomicFileGroup files;
    // A failed commit reports just the target path, and this map leads from it back to the
    // profile's name for the message.
    std::map<std::filesystem::path, std::string> names;
    auto fail = [&](const std::filesystem::path& file, const std::exception& failure) {
        AFailedFile = file;
        error = names[file] + ": " + ErrorMessage(failure);
        return false;
    };
    for (const auto& profile : FProfiles) {
        if (profile->ReadOnly())
            continue;
        const std::filesystem::path file = FDirectory / (profile->Id() + ".json");
        names[file] = profile->Name();
        try {
            // Named with the folder and the system's reason: the person may have to mend it.
            CreateFolderOfFile(file);
            // Staging leaves the target alone, so a failure on a later profile can still return
            // with no file replaced.
            files.Stage(file, ProfileFileBytes(*profile));
        } catch (const std::exception& failure) {
            return fail(file, failure);
        }
    }
    try {
        files.Commit();
    } catch (const std::exception& failure) {
        return fail(files.FailedTarget(), failure);
    }
    // Deletions wait for the commit, so a failed write removes nothing. A file that does not exist
    // is no error for remove, which covers a profile created and deleted between two saves. If a
    // removal fails the ids are all kept, and the next Save tries them again.
    for (const std::string& id : FDeletedProfileIds) {
        const std::filesystem::path file = FDirectory / (id + ".json");
        std::error_code ec;
        std::filesystem::remove(file, ec);
        if (ec) {
            AFailedFile = file;
            error = ec.message();
            return false;
        }
    }
    FDeletedProfileIds.clear();
    return true;
}

void SetActiveShortcutProfile(const TShortcutProfile* profile) { GActiveShortcutProfile = profile; }

const TShortcutProfile* ActiveShortcutProfile() { return GActiveShortcutProfile; }

// True only when this action is the first match: if an earlier action has the same key and trigger
// and its contexts fit too, the later one gets false.
bool IsShortcutForAction(std::uint16_t key, TShiftState shift, TShortcutContexts contexts, TShortcutTrigger trigger,
                         TShortcutAction action)
{
    TShortcutAction found{};
    return FindShortcutAction(key, shift, contexts, trigger, found) && found == action;
}

// With no profile published the result is false and action is left untouched.
bool FindShortcutAction(std::uint16_t key, TShiftState shift, TShortcutContexts contexts, TShortcutTrigger trigger,
                        TShortcutAction& action)
{
    return GActiveShortcutProfile != nullptr && GActiveShortcutProfile->FindAction(key, shift, contexts, trigger, action);
}

bool ShortcutModifierActive(TShortcutAction action, TShiftState shift, std::uint16_t& modifierKey)
{
    // Cleared before the pointer test, so the caller gets 0 even when no profile is published.
    modifierKey = 0;
    return GActiveShortcutProfile != nullptr && GActiveShortcutProfile->ModifierActionActive(action, shift, modifierKey);
}

std::string ActiveShortcutText(TShortcutAction action)
{
    // The null case needs no test here, since GetBindingsText gives empty text for it.
    return TShortcutProfile::GetBindingsText(GActiveShortcutProfile, action);
}

} // namespace orvik
