/*
 * Resolves a key to the text that is shown: the user's override if it may stand, else the language
 * layer's text, else the default the caller passed. Loading goes in order, defaults before
 * override layers, because a layer is checked against the defaults already registered. Each change
 * of a layer raises the revision, and public methods hold FMutex while they touch the maps. The
 * recorder and the program-wide instance have mutexes of their own, and the lookup installed by
 * CreateAppTexts shares ownership of the catalogue.
 */
#include "shell/AppTextCatalog.h"

#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Json.h"
#include "platform/Paths.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace orvik {

// Must end in a zero byte: AppTextDefaultsJson turns it into a string_view, which finds the length
// by that byte.
extern const char EmbeddedAppTextDefaults[];

namespace {

constexpr std::size_t TextFileLimit = 16u * 1024u * 1024u;
const TJsonLimits TextJsonLimits{TextFileLimit, 64};


// A member's value as text; objects and arrays have none.
std::optional<std::string> MemberText(const TJson& value)
{
    // Strings are taken out before dump(), which would wrap them in quotes and escapes. Other
    // scalars become their JSON spelling, so 5 gives "5" and true gives "true".
    if (value.is_string()) return value.get<std::string>();
    if (value.is_structured()) return std::nullopt;
    return value.dump();
}

enum class TArgKind { Integer, Real, Text };

// What each argument index is read as; none when that cannot be told statically (a malformed
// template, an index taken from "*", or one argument read both as text and as a number).
std::optional<std::map<int, TArgKind>> ArgumentUses(std::string_view text)
{
    // Walks the specifiers as the formatter would consume arguments. For "%*d %s" the width reads
    // argument 0, the number argument 1 and the text argument 2, giving {0: Integer, 1: Integer,
    // 2: Text}.
    std::vector<TFormatSpec> specs;
    try {
        specs = ParseFormatSpecs(text);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
    std::map<int, TArgKind> uses;
    bool conflict = false;
    // The first use of an argument records its kind. A later use as another number kind narrows it
    // to Integer, while mixing text with a number sets conflict, which makes the whole result
    // none.
    auto use = [&](int index, TArgKind kind) {
        auto [it, added] = uses.emplace(index, kind);
        if (added || it->second == kind) return;
        if (it->second == TArgKind::Text || kind == TArgKind::Text) conflict = true;
        else it->second = TArgKind::Integer; // read as both: only an integer fits both
    };
    int next = 0;
    for (const TFormatSpec& spec : specs) {
        if (spec.Index == TFormatSpec::FormatStar) return std::nullopt;
        // An explicit index moves the cursor, and specifiers without one carry on from there:
        // after index 2 the next plain specifier reads argument 3.
        if (spec.Index >= 0) next = spec.Index;
        // Width, precision and value take their arguments in this order; swapping the steps would
        // shift every index after a "*".
        if (spec.Width == TFormatSpec::FormatStar) use(next++, TArgKind::Integer);
        if (spec.Precision == TFormatSpec::FormatStar) use(next++, TArgKind::Integer);
        switch (spec.Type) {
        case 'd': case 'u': case 'x': case 'p': use(next++, TArgKind::Integer); break;
        case 's': use(next++, TArgKind::Text); break;
        default: use(next++, TArgKind::Real); break;
        }
    }
    if (conflict) return std::nullopt;
    return uses;
}

// The stricter comparison for defaults whose argument kinds cannot be told. Specifiers must match
// one by one in type, index and use of "*", but literal widths may differ, so "%5d" matches "%8d".
bool SameSpecShape(std::string_view a, std::string_view b)
{
    try {
        auto x = ParseFormatSpecs(a);
        auto y = ParseFormatSpecs(b);
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i) {
            auto star = [](int v) { return v == TFormatSpec::FormatStar; };
            if (x[i].Type != y[i].Type || x[i].Index != y[i].Index || star(x[i].Width) != star(y[i].Width) ||
                star(x[i].Precision) != star(y[i].Precision))
                return false;
        }
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

bool IsDefaultFormatMalformed(std::string_view text)
{
    try {
        (void)ParseFormatSpecs(text);
        return false;
    } catch (const EConvertError&) {
        return true;
    }
}

} // namespace

// A lenient scan that never fails: after a "%" it skips whatever is not in the letter list, spaces
// included. "%5.2f" gives "f", and "100% pewne" gives "p" because the scan runs on to the next
// listed letter.
std::string FormatPlaceholderSignature(std::string_view text)
{
    static constexpr std::string_view letters = "defgmnpsux";
    std::string signature;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            ++i;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            i += 2;
            continue;
        }
        std::size_t k = i + 1;
        while (k < text.size()) {
            const char c = LowerAscii(text[k]);
            if (letters.find(c) != std::string_view::npos) {
                signature += c;
                break;
            }
            ++k;
        }
        // With no letter found k equals the size, so i ends one past it; the loop's "<" test still
        // stops there.
        i = k + 1;
    }
    return signature;
}

bool ReplacementFitsFormat(std::string_view replacement, std::string_view defaultFormat)
{
    if (IsDefaultFormatMalformed(defaultFormat)) return true;
    auto defaults = ArgumentUses(defaultFormat);
    // The default parses but its kinds are unknown (a "*" index or a text/number clash), so only a
    // replacement of the same shape is accepted.
    if (!defaults) return SameSpecShape(replacement, defaultFormat);
    auto uses = ArgumentUses(replacement);
    if (!uses) return false;
    // The replacement may leave arguments out but not add or retype them. For the default "%s %d",
    // "%s" fits, while "%d %s" fails at argument 0, which the default reads as text.
    for (const auto& [index, kind] : *uses) {
        auto it = defaults->find(index);
        if (it == defaults->end()) return false;
        // An argument the default reads as an integer may also be read as a real, not the reverse.
        bool fits = it->second == kind || (it->second == TArgKind::Integer && kind == TArgKind::Real);
        if (!fits) return false;
    }
    return true;
}

std::string AppTextOverridesFileBytes(const std::map<std::string, std::string, std::less<>>& texts)
{
    TJson object = TJson::object();
    for (const auto& [key, text] : texts) object[key] = text;
    return std::string(Utf8Bom) + WriteJson(object, {0, true, "\n"});
}

std::string_view AppTextDefaultsJson() { return EmbeddedAppTextDefaults; }

namespace {

// Guards Recorder(). Both are local statics, built on first use, so they also work when called
// during the start-up of other static objects.
std::mutex& RecorderMutex()
{
    static std::mutex m;
    return m;
}

TAppTextRegistrationRecorder& Recorder()
{
    static TAppTextRegistrationRecorder recorder;
    return recorder;
}

// Gives a copy, so the recorder is called after this non-recursive mutex is released and may
// itself set another recorder.
TAppTextRegistrationRecorder CurrentRecorder()
{
    std::lock_guard lock(RecorderMutex());
    return Recorder();
}

} // namespace

// An empty function ends recording.
void SetAppTextRegistrationRecorder(TAppTextRegistrationRecorder recorder)
{
    std::lock_guard lock(RecorderMutex());
    Recorder() = std::move(recorder);
}

TAppTextCatalogSources DefaultAppTextCatalogSources()
{
    TAppTextCatalogSources sources;
    // Empty sources make the constructor start with no defaults, so the first call for each key
    // counts as new and reaches the recorder.
    if (CurrentRecorder()) return sources;
    sources.EmbeddedDefaults = std::string(AppTextDefaultsJson());
    sources.DefaultsFiles = {ProgramFolder() / "orv-pl.json", InstalledDataFolder() / "orv-pl.json"};
    return sources;
}

fs::path AppTextOverridesFilePath() { return BesideProgramFile(".text-overrides.json"); }

// FRecording is fixed here: a catalogue built before a recorder was set never reports to it, and
// one built during recording stops reporting once the recorder is cleared.
TAppTextCatalog::TAppTextCatalog(fs::path fileName, const TAppTextCatalogSources& sources)
    : FFileName(std::move(fileName)), FRecording(static_cast<bool>(CurrentRecorder()))
{
    std::lock_guard lock(FMutex);
    try {
        if (sources.EmbeddedDefaults) LoadDefaultsFromJsonText(*sources.EmbeddedDefaults);
        if (FDefaults.empty()) {
            std::error_code ec;
            for (const fs::path& file : sources.DefaultsFiles) {
                // Missing files are passed over, but the first regular file ends the search even
                // when it holds no key or cannot be read.
                if (!fs::is_regular_file(file, ec)) continue;
                LoadDefaultsFromJsonText(ReadTextFile(file, TextFileLimit).Text);
                break;
            }
        }
    } catch (const Exception& e) {
        FLoadError = e.Message();
    }

    TLayer embedded;
    if (sources.EmbeddedOverrides) {
        try {
            embedded = LoadTextsFromJsonText(*sources.EmbeddedOverrides);
        } catch (const Exception& e) {
            FLoadError = e.Message();
        }
        // After a failed load embedded is still empty, so no part of a rejected set comes into
        // force.
        FOverrides = embedded;
    }

    // The error_code form does not throw; a path that cannot be examined counts as having no
    // overrides file.
    std::error_code ec;
    if (fs::exists(FFileName, ec)) {
        // A broken file leaves the embedded overrides in force and stays untouched until a save.
        try {
            FOverrides = LoadTextsFromFile(FFileName);
            FLoadError.clear();
        } catch (const Exception& e) {
            FLoadError = e.Message();
        }
    }
}

// The first default for a key wins and later ones are ignored. An empty key is not registered and
// gives false. The caller holds FMutex.
bool TAppTextCatalog::RegisterDefault(const std::string& key, std::string_view text)
{
    if (key.empty()) return false;
    return FDefaults.try_emplace(key, text).second;
}

// Compares with the registered default. A key without one counts as having an empty default, so
// only a text without placeholders passes. Letters must agree in order too: "%s %d" and "%d %s"
// are refused as "sd" against "ds".
bool TAppTextCatalog::IsValid(const std::string& key, std::string_view text, std::string* error) const
{
    auto it = FDefaults.find(key);
    std::string_view d = it == FDefaults.end() ? std::string_view() : std::string_view(it->second);
    if (FormatPlaceholderSignature(d) != FormatPlaceholderSignature(text)) {
        if (error) *error = AppMessageText("Nadpisany tekst musi zawierac te same parametry formatu (np. %d, %s, %x).");
        return false;
    }
    // File filters separate their parts by "|", so the counts must match: a default "A|*.a|B|*.b"
    // has three and needs three in the replacement.
    if (key.starts_with("filter.") && d.find('|') != std::string_view::npos &&
        std::count(d.begin(), d.end(), '|') != std::count(text.begin(), text.end(), '|')) {
        if (error) *error = AppMessageText("Filtr plikow musi zachowac ten sam uklad separatorow \"|\".");
        return false;
    }
    if (error) error->clear();
    return true;
}

// An override that does not fit is passed over, and the language text gets its turn. The text must
// suit both the registered default and the caller's own, since the arguments are formatted for the
// latter. The pointer leads into a layer, so it is good only while FMutex is held; callers copy
// the text before they return.
const std::string* TAppTextCatalog::Replacement(const std::string& key, std::string_view callDefault) const
{
    for (const TLayer* layer : {&FOverrides, &FLanguageTexts}) {
        auto it = layer->find(key);
        if (it != layer->end() && IsValid(key, it->second, nullptr) && ReplacementFitsFormat(it->second, callDefault))
            return &it->second;
    }
    return nullptr;
}

std::string TAppTextCatalog::Text(std::string_view key, std::string_view defaultText)
{
    const std::string k = NormalizeAppTextKey(key);
    std::lock_guard lock(FMutex);
    // Registration comes before the lookup because Replacement judges a text by the registered
    // default. The recorder runs under FMutex, which is recursive, so it may call this catalogue
    // on the same thread.
    if (RegisterDefault(k, defaultText) && FRecording)
        if (const TAppTextRegistrationRecorder recorder = CurrentRecorder()) recorder(k, std::string(defaultText));
    if (const std::string* text = Replacement(k, defaultText)) return *text;
    // The caller's default, not the registered one: two call sites sharing a key with different
    // defaults each see their own.
    return std::string(defaultText);
}

std::string TAppTextCatalog::GetDefaultText(std::string_view key) const
{
    const std::string k = NormalizeAppTextKey(key);
    std::lock_guard lock(FMutex);
    auto it = FDefaults.find(k);
    return it == FDefaults.end() ? std::string() : it->second;
}

std::string TAppTextCatalog::GetEffectiveText(std::string_view key) const
{
    const std::string k = NormalizeAppTextKey(key);
    std::lock_guard lock(FMutex);
    auto it = FDefaults.find(k);
    const std::string registered = it == FDefaults.end() ? std::string() : it->second;
    if (const std::string* text = Replacement(k, registered)) return *text;
    return registered;
}

std::vector<std::string> TAppTextCatalog::DefaultsShownAs(std::string_view text) const
{
    std::lock_guard lock(FMutex);
    std::vector<std::string> defaults;
    for (const auto& [key, registered] : FDefaults) {
        // Keys whose default already equals the text are left out, since nothing is shown in place
        // of it.
        if (registered == text) continue;
        const std::string* shown = Replacement(key, registered);
        if (shown != nullptr && *shown == text) defaults.push_back(registered);
    }
    // unique() drops only neighbouring repeats, so the sort must come first.
    std::sort(defaults.begin(), defaults.end());
    defaults.erase(std::unique(defaults.begin(), defaults.end()), defaults.end());
    return defaults;
}

bool TAppTextCatalog::HasKeysUnder(std::string_view prefix) const
{
    std::lock_guard lock(FMutex);
    // Keys with the prefix stand together in the sorted map, starting at the first key not less
    // than it, so testing that one key is enough. The prefix is used as given, without
    // normalising.
    auto it = FDefaults.lower_bound(prefix);
    return it != FDefaults.end() && std::string_view(it->first).starts_with(prefix);
}

std::string TAppTextCatalog::GetOverrideText(std::string_view key) const
{
    const std::string k = NormalizeAppTextKey(key);
    std::lock_guard lock(FMutex);
    auto it = FOverrides.find(k);
    return it == FOverrides.end() ? std::string() : it->second;
}

bool TAppTextCatalog::HasOverride(std::string_view key) const
{
    const std::string k = NormalizeAppTextKey(key);
    std::lock_guard lock(FMutex);
    return FOverrides.contains(k);
}

bool TAppTextCatalog::ValidateOverride(std::string_view key, std::string_view text, std::string& error) const
{
    const std::string k = NormalizeAppTextKey(key);
    std::lock_guard lock(FMutex);
    return IsValid(k, text, &error);
}

// Changes memory only; the file follows with Save(). The revision rises even when the text is the
// same as before.
void TAppTextCatalog::SetOverride(std::string_view key, std::string_view text)
{
    const std::string k = NormalizeAppTextKey(key);
    std::lock_guard lock(FMutex);
    std::string error;
    if (!IsValid(k, text, &error)) throw EConvertError(error);
    FOverrides[k] = std::string(text);
    ++FRevision;
}

void TAppTextCatalog::RemoveOverride(std::string_view key)
{
    const std::string k = NormalizeAppTextKey(key);
    std::lock_guard lock(FMutex);
    if (FOverrides.erase(k) > 0) ++FRevision;
}

void TAppTextCatalog::ClearOverrides()
{
    std::lock_guard lock(FMutex);
    if (FOverrides.empty()) return;
    FOverrides.clear();
    ++FRevision;
}

void TAppTextCatalog::ClearLanguage()
{
    std::lock_guard lock(FMutex);
    if (FLanguageTexts.empty()) return;
    FLanguageTexts.clear();
    ++FRevision;
}

void TAppTextCatalog::LoadLanguageFromJsonText(std::string_view jsonText)
{
    std::lock_guard lock(FMutex);
    // A throw from the loader comes before the assignment, which keeps the old layer. The loader
    // has already raised the revision on success.
    FLanguageTexts = LoadTextsFromJsonText(jsonText);
}

std::vector<std::string> TAppTextCatalog::GetKeys() const
{
    std::lock_guard lock(FMutex);
    std::vector<std::string> keys;
    keys.reserve(FDefaults.size());
    for (const auto& entry : FDefaults) keys.push_back(entry.first);
    return keys;
}

void TAppTextCatalog::Save()
{
    std::lock_guard lock(FMutex);
    // When writing throws, the load error is kept.
    SaveOverridesToFile(FFileName);
    FLoadError.clear();
}

void TAppTextCatalog::ImportOverrides(const fs::path& path)
{
    std::lock_guard lock(FMutex);
    TLayer imported = LoadTextsFromFile(path);
    // The file is read in full before the swap, so a bad import changes nothing. If the save then
    // fails, the old overrides return and the revision ends two higher: one step from loading, one
    // from the rollback.
    TLayer previous = std::exchange(FOverrides, std::move(imported));
    try {
        SaveOverridesToFile(FFileName);
    } catch (...) {
        FOverrides = std::move(previous);
        ++FRevision;
        throw;
    }
    FLoadError.clear();
}

void TAppTextCatalog::ExportOverrides(const fs::path& path) const
{
    std::lock_guard lock(FMutex);
    SaveOverridesToFile(path);
}

std::string TAppTextCatalog::LoadError() const
{
    std::lock_guard lock(FMutex);
    return FLoadError;
}

int TAppTextCatalog::Revision() const
{
    std::lock_guard lock(FMutex);
    return FRevision;
}

// Tolerant, unlike LoadTextsFromJsonText: objects and arrays are skipped. When two names normalise
// to the same key, the first is kept.
void TAppTextCatalog::LoadDefaultsFromJsonText(std::string_view jsonText)
{
    auto members = ParseJsonObjectMembers(jsonText, TextJsonLimits);
    if (!members) throw EConvertError(AppMessageText("Bazowy katalog tekstow musi zawierac obiekt JSON."));
    for (const TJsonMember& member : *members) {
        auto text = MemberText(member.Value);
        if (!text) continue; // not a text: nothing to register
        RegisterDefault(NormalizeAppTextKey(member.Name), *text);
    }
}

// Builds a whole layer first, so a text that does not fit leaves the caller's layer untouched.
TAppTextCatalog::TLayer TAppTextCatalog::LoadTextsFromJsonText(std::string_view jsonText)
{
    auto members = ParseJsonObjectMembers(jsonText, TextJsonLimits);
    if (!members) throw EConvertError(AppMessageText("Plik tekstow musi zawierac obiekt JSON."));
    TLayer layer;
    for (const TJsonMember& member : *members) {
        const std::string key = NormalizeAppTextKey(member.Name);
        auto text = MemberText(member.Value);
        // This check precedes the one for an empty key, so an object or array under any name
        // rejects the whole text.
        if (!text) throw EConvertError(Format("%s: %s", {key, AppMessageText("Wartosc musi byc tekstem.")}));
        if (key.empty()) continue;
        std::string error;
        // A key without a default yet is taken unchecked; Replacement checks it at each lookup
        // once the call site has registered the key.
        if (FDefaults.contains(key) && !IsValid(key, *text, &error))
            throw EConvertError(Format("%s: %s", {key, error}));
        // When names normalise to the same key, the last one wins.
        layer[key] = std::move(*text);
    }
    ++FRevision;
    return layer;
}

TAppTextCatalog::TLayer TAppTextCatalog::LoadTextsFromFile(const fs::path& path)
{
    return LoadTextsFromJsonText(ReadTextFile(path, TextFileLimit).Text);
}

void TAppTextCatalog::SaveOverridesToFile(const fs::path& path) const
{
    const fs::path folder = path.parent_path();
    std::error_code ec;
    // An empty parent means a bare file name in the current directory, where there is no folder to
    // create.
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec)
            throw EFCreateError(
                AppMessageTextFmt("Nie mozna utworzyc katalogu \"%s\": %s", {folder.string(), ec.message()}));
    }
    WriteFileAtomic(path, AppTextOverridesFileBytes(FOverrides));
}

// The program-wide catalogue.
namespace {

std::mutex& InstanceMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<TAppTextCatalog>& Instance()
{
    static std::shared_ptr<TAppTextCatalog> catalog;
    return catalog;
}

} // namespace

void CreateAppTexts(const fs::path& overridesFile, const TAppTextCatalogSources& sources)
{
    std::lock_guard lock(InstanceMutex());
    // An existing catalogue stays and the new arguments are ignored. The mutex is not recursive
    // and is held during construction, so code reached from the constructor must not call
    // AppTextCatalogInstance.
    if (Instance()) return;
    auto catalog = std::make_shared<TAppTextCatalog>(overridesFile, sources);
    Instance() = catalog;
    // The lambda owns a reference, so the catalogue lives as long as the lookup does, even after
    // Instance() is reset.
    SetAppTextLookup([catalog](std::string_view key, std::string_view defaultText) {
        return catalog->Text(key, defaultText);
    });
}

void CreateAppTexts() { CreateAppTexts(AppTextOverridesFilePath(), DefaultAppTextCatalogSources()); }

void FreeAppTexts()
{
    std::lock_guard lock(InstanceMutex());
    // The lookup goes first, then the global reference; anyone still holding the shared_ptr keeps
    // a working catalogue.
    SetAppTextLookup({});
    Instance().reset();
}

std::shared_ptr<TAppTextCatalog> AppTextCatalogInstance()
{
    {
        // This lock ends with the block because CreateAppTexts takes the same mutex. If two
        // threads both find no catalogue, the second creation returns early and both get the first
        // one's.
        std::lock_guard lock(InstanceMutex());
        if (Instance()) return Instance();
    }
    CreateAppTexts();
    std::lock_guard lock(InstanceMutex());
    return Instance();
}

} // namespace orvik
