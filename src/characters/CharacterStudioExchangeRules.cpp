/*
 * Reads and writes the studio's import and source export settings, and prepares the text,
 * extension and file name of a source export. Numbers read from the settings file are brought into
 * range on the way in, so a hand-edited file cannot push an option outside its limits.
 * CharacterStudioSourceOptions is the place where export options are put together, and the
 * settings reader goes through it too. The preview renders with the options it is given and
 * reports failures as text.
 */
#include "characters/CharacterStudioExchangeRules.h"

#include "characters/CharacterBlockExchange.h"
#include "exchange/AtariSourceExport.h"
#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/IniFile.h"
#include "platform/SettingsStore.h"
#include "platform/TextFiles.h"
#include "shell/SettingsFile.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace orvik {

namespace character_studio_exchange_rules_cpp {

// A missing or unreadable number gives ADefault, while a readable one out of range moves to the
// nearest limit. For bytes per line (default 16, range 8 to 32) "abc" gives 16 and "100" gives 32.
// ADefault itself is not clamped, so callers must pass one in range.
std::int32_t ReadClamped(const std::vector<TIniKeyValue>& AValues, std::string_view AKey, std::int32_t ADefault,
                         std::int32_t AMin, std::int32_t AMax)
{
    std::int32_t value = ADefault;
    const std::optional<std::string> text = FirstIniValue(AValues, AKey);
    if (!text || !TryStrToInt(*text, value)) return ADefault;
    return std::clamp(value, AMin, AMax);
}

// The default is used only when no value is found; a value found empty is returned empty.
std::string ReadText(const std::vector<TIniKeyValue>& AValues, std::string_view AKey, std::string ADefault)
{
    std::optional<std::string> text = FirstIniValue(AValues, AKey);
    return text ? std::move(*text) : std::move(ADefault);
}

} // namespace character_studio_exchange_rules_cpp

using namespace character_studio_exchange_rules_cpp;

// The defaults for the three modes come from a freshly made settings object, so changing them
// there changes what a missing key means. The limits here have to follow if a mode gains a choice.
TCharacterStudioImportSettings ReadCharacterStudioImportSettings(const std::filesystem::path& AFile)
{
    const std::vector<TIniKeyValue> values = LoadSettingsIni(AFile).ReadSection(CharacterStudioImportSection);
    TCharacterStudioImportSettings settings;
    settings.ScaleMode = ReadClamped(values, "scale_mode", settings.ScaleMode, 0, 2);
    settings.DitherMode = ReadClamped(values, "dither_mode", settings.DitherMode, 0, 2);
    settings.PngPixelMode = ReadClamped(values, "png_pixel_mode", settings.PngPixelMode, 0, 1);
    settings.LastDirectory = ReadText(values, "last_directory", {});
    settings.LastExportDirectory = ReadText(values, "last_export_directory", {});
    return settings;
}

TCharacterStudioSourceSettings ReadCharacterStudioSourceSettings(const std::filesystem::path& AFile)
{
    const std::vector<TIniKeyValue> values = LoadSettingsIni(AFile).ReadSection(CharacterStudioSourceExportSection);
    TCharacterStudioSourceSettings settings;
    settings.Options = CharacterStudioSourceOptions(ReadClamped(values, "language", 0, 0, 2),
                                                    ReadClamped(values, "number_format", 0, 0, 1),
                                                    ReadClamped(values, "bytes_per_line", 16, 8, 32));
    // An identifier stored as empty text stays empty here; the preview then asks for one and turns
    // export off.
    settings.Identifier = ReadText(values, "identifier", settings.Identifier);
    settings.LastDirectory = ReadText(values, "last_directory", {});
    return settings;
}

// Loads the file, changes one section and saves the whole, so the other sections and the keys not
// named in AValues are carried over. The import and export settings can therefore be saved
// separately without erasing each other.
void WriteCharacterStudioSettings(const std::filesystem::path& AFile, std::string_view ASection,
                                  const std::vector<std::pair<std::string, std::string>>& AValues)
{
    TIniLines ini = LoadSettingsIni(AFile);
    std::vector<TIniKeyValue> section;
    // Every old entry with a replaced key is dropped, repeated ones included, and the new values
    // follow the kept ones. Writing a=5 over a=1, b=2, a=3 leaves b=2, a=5. An old entry left in
    // place would stand ahead of the new value.
    for (const TIniKeyValue& kv : ini.ReadSection(ASection)) {
        const bool replaced = std::any_of(AValues.begin(), AValues.end(), [&](const auto& AValue) {
            return SameAsciiText(TrimBlanks(kv.Key), AValue.first);
        });
        if (!replaced) section.push_back(kv);
    }
    for (const auto& [key, value] : AValues) section.push_back({key, value});
    ini.ReplaceSection(ASection, section);
    SaveSettingsIni(AFile, ini);
}

// A bare file name has no parent folder and gives an empty string.
std::string CharacterStudioFileFolder(const std::string& AFileName)
{
    return std::filesystem::path(AFileName).parent_path().string();
}

// The numbers are clamped before the casts, so a stray choice index cannot become an enum value
// beyond the accepted range. The language comes first because the remaining options start from its
// defaults; contents are then set to character sets alone.
TAtariSourceExportOptions CharacterStudioSourceOptions(std::int32_t ALanguage, std::int32_t ANumberFormat,
                                                       std::int32_t ABytesPerLine)
{
    TAtariSourceExportOptions options =
        DefaultAtariSourceExportOptions(static_cast<TAtariSourceLanguage>(std::clamp(ALanguage, 0, 2)));
    options.NumberFormat = static_cast<TAtariSourceNumberFormat>(std::clamp(ANumberFormat, 0, 1));
    options.BytesPerLine = std::clamp(ABytesPerLine, 8, 32);
    options.Contents = TAtariSourceContents{TAtariSourceContent::ascCharacterSets};
    return options;
}

// A width that is not in the list selects the entry for 16. The list must therefore contain 16, or
// the result would be one past its end.
int CharacterStudioBytesPerLineIndex(std::int32_t ABytesPerLine)
{
    const auto& entries = CharacterStudioBytesPerLineEntries;
    const auto found = std::find(entries.begin(), entries.end(), ABytesPerLine);
    return static_cast<int>(found != entries.end() ? found - entries.begin()
                                                   : std::find(entries.begin(), entries.end(), 16) - entries.begin());
}

// ExportEnabled depends on the trimmed identifier alone: blanks only give the hint text and skip
// rendering.
TCharacterStudioSourcePreview BuildCharacterStudioSourcePreview(const TCharacterTileArray& ATiles,
                                                                TAtariGraphicsMode AGraphicsMode,
                                                                bool AProportionalPixels,
                                                                std::string_view AIdentifierText,
                                                                const TAtariSourceExportOptions& AOptions)
{
    TCharacterStudioSourcePreview preview;
    const std::string identifier(TrimBlanks(AIdentifierText));
    preview.ExportEnabled = !identifier.empty();
    if (!preview.ExportEnabled) {
        preview.Text = AppText("character_studio.source.identifier_required", "Podaj identyfikator danych.");
        return preview;
    }
    try {
        preview.Text = RenderAtariSourceText(ExportCharacterSource(ATiles, AGraphicsMode, AProportionalPixels, identifier),
                                             AOptions);
    } catch (const std::exception& e) {
        // Failures in building or rendering the source become the preview text, so the caller can
        // show them where the listing would stand.
        preview.Text = AppTextFmt("character_studio.source.preview_error", "Nie mozna utworzyc podgladu: %s",
                                  {std::string(e.what())});
    }
    return preview;
}

// The extension comes without its dot, which CharacterStudioSourceFileName adds. Any language
// without a case of its own gets "asm".
std::string_view CharacterStudioSourceExtension(TAtariSourceLanguage ALanguage)
{
    switch (ALanguage) {
    case TAtariSourceLanguage::aslFastBasic: return "bas";
    case TAtariSourceLanguage::aslMadPascal: return "pas";
    default: return "asm";
    }
}

// The name is built from the identifier as AtariSourceIdentifier returns it, not from the raw
// text.
std::string CharacterStudioSourceFileName(std::string_view AIdentifierText, TAtariSourceLanguage ALanguage)
{
    return AtariSourceIdentifier(TrimBlanks(AIdentifierText)) + "." + std::string(CharacterStudioSourceExtension(ALanguage));
}

} // namespace orvik
