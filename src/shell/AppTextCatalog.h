#pragma once
// The text catalogue behind AppText: per key a default (the first one seen), the chosen language's
// text and the user's override. A replacement is shown only while its format placeholders agree
// with the default's. The overrides are kept in ".text-overrides.json" beside the program.
// All methods are safe to call from several threads.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// Where the catalogue's built-in texts come from.
struct TAppTextCatalogSources {
    std::optional<std::string> EmbeddedDefaults;  // JSON object of key -> Polish default
    std::optional<std::string> EmbeddedOverrides; // JSON object of key -> text (none as shipped)
    // Looked for in order when the embedded defaults gave no key; the first existing one is read.
    std::vector<std::filesystem::path> DefaultsFiles;
};

// The program's sources: the built-in defaults (resources/texts/app-text-defaults.json); when they
// hold no key, "orv-pl.json" in the program's folder, then in the installed data folder. None while
// a registration recorder is set.
TAppTextCatalogSources DefaultAppTextCatalogSources();

// A seam for the test programs that keep the built-in defaults true to the code: while set, the
// program's catalogue starts without built-in defaults, and every catalogue created meanwhile hands
// each key that a call site registers to the recorder with the call site's default.
using TAppTextRegistrationRecorder = std::function<void(const std::string& key, const std::string& defaultText)>;
void SetAppTextRegistrationRecorder(TAppTextRegistrationRecorder recorder);
// The built-in defaults: one UTF-8 JSON object of key -> Polish default.
std::string_view AppTextDefaultsJson();

// ".text-overrides.json" named like the program, beside it.
std::filesystem::path AppTextOverridesFilePath();

// The placeholder letters of a text in order ("%-8s|%x" -> "sx"; "%%" and a trailing "%" give none).
std::string FormatPlaceholderSignature(std::string_view text);

// Whether replacement can be formatted with every argument list that fits defaultFormat: it reads
// only arguments the default reads, as compatible kinds ("*" and index prefixes included). True
// when the default is no format at all (nothing is formatted with it then).
bool ReplacementFitsFormat(std::string_view replacement, std::string_view defaultFormat);

// The overrides file's bytes: UTF-8 byte-order mark, then a compact JSON object with the keys in
// sorted order and every character below 32 or above 127 written as \uXXXX.
std::string AppTextOverridesFileBytes(const std::map<std::string, std::string, std::less<>>& texts);

class TAppTextCatalog {
public:
    using TLayer = std::map<std::string, std::string, std::less<>>;

    // Loads the defaults, the embedded overrides and the user's overrides file. Errors are not
    // raised: LoadError() tells the last one.
    explicit TAppTextCatalog(std::filesystem::path fileName, const TAppTextCatalogSources& sources = {});

    // The text to show for a key; registers the default on first use. A replacement that does not
    // agree with the default given here is passed over.
    std::string Text(std::string_view key, std::string_view defaultText);
    std::string GetDefaultText(std::string_view key) const;
    std::string GetEffectiveText(std::string_view key) const;
    // The defaults of the keys that show text in place of a default of their own (sorted, no
    // repeats): which built-in texts a text shown in another language can stand for.
    std::vector<std::string> DefaultsShownAs(std::string_view text) const;
    // Whether some key with a default begins with the prefix (lower-case).
    bool HasKeysUnder(std::string_view prefix) const;
    std::string GetOverrideText(std::string_view key) const;
    bool HasOverride(std::string_view key) const;
    // Whether text may stand for the key; error is set when not (emptied when it may).
    bool ValidateOverride(std::string_view key, std::string_view text, std::string& error) const;

    // EConvertError with the validation error for a text that may not stand for the key.
    void SetOverride(std::string_view key, std::string_view text);
    void RemoveOverride(std::string_view key);
    void ClearOverrides();
    void ClearLanguage();
    // Replaces the language layer; on any error (raised) the layer stays as it was.
    void LoadLanguageFromJsonText(std::string_view jsonText);

    // Every key that has a default, sorted.
    std::vector<std::string> GetKeys() const;

    // Writes the overrides to FileName() and clears LoadError().
    void Save();
    // Replaces the overrides by a file's and saves; on any error (raised) the overrides and the
    // overrides file stay as they were.
    void ImportOverrides(const std::filesystem::path& path);
    void ExportOverrides(const std::filesystem::path& path) const;

    const std::filesystem::path& FileName() const { return FFileName; }
    std::string LoadError() const;
    int Revision() const;

private:
    // Whether the key was new.
    bool RegisterDefault(const std::string& key, std::string_view text);
    bool IsValid(const std::string& key, std::string_view text, std::string* error) const;
    const std::string* Replacement(const std::string& key, std::string_view callDefault) const;
    void LoadDefaultsFromJsonText(std::string_view jsonText);
    TLayer LoadTextsFromJsonText(std::string_view jsonText);
    TLayer LoadTextsFromFile(const std::filesystem::path& path);
    void SaveOverridesToFile(const std::filesystem::path& path) const;

    // Recursive: an error raised while the lock is held (a file that cannot be read or written, a
    // text that does not fit) looks its message up in this catalogue on the same thread.
    mutable std::recursive_mutex FMutex;
    TLayer FDefaults;
    TLayer FLanguageTexts;
    TLayer FOverrides;
    std::filesystem::path FFileName;
    std::string FLoadError;
    int FRevision = 1;
    bool FRecording = false; // created while a recorder was set
};

// The program-wide catalogue. CreateAppTexts makes it (when none exists) and registers it with
// AppText; FreeAppTexts unregisters and drops it (lookups in progress finish first).
void CreateAppTexts();
void CreateAppTexts(const std::filesystem::path& overridesFile, const TAppTextCatalogSources& sources);
void FreeAppTexts();
// The catalogue, created by CreateAppTexts on first use.
std::shared_ptr<TAppTextCatalog> AppTextCatalogInstance();

} // namespace orvik
