#pragma once
// The editor's preferences in section [Settings] of the settings INI file: the editor-view keys and
// the workspace keys, their text forms, the two readers (flat lines, with different rules for
// repeated keys) and the writer that replaces the section and leaves every other one as it was.
#include "model/AtariSourceExportOptions.h"
#include "model/DrawingTools.h"
#include "model/PmgGraphics.h"
#include "model/ScalpelSelection.h"
#include "model/StampSourceKind.h"
#include "platform/Color.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// The program file's name with ".ini", beside the program.
std::filesystem::path SettingsFilePath();

// The size limit the main window passes to the readers.
inline constexpr std::int32_t SettingsSizeLimit = 2048;

// Integer text as settings always read it: an optional sign, then decimal or "$"/"0x" hexadecimal.
// Decimal must fit the type; hexadecimal may use all its bits ("$FFFFFFFF" is -1 in 32 bits).
bool TryStrToInt(std::string_view text, std::int32_t& value);
bool TryStrToInt64(std::string_view text, std::int64_t& value);

// Positions and sizes of windows and icons as settings and layout files keep them. A number beyond
// PlacementLimit either way (far past any desktop) is as unusable as text that is not a number, so
// that adding or subtracting two of them never leaves 32 bits.
inline constexpr std::int32_t PlacementLimit = 1000000;
bool IsPlacementValue(std::int64_t value);
bool TryStrToPlacement(std::string_view text, std::int32_t& value);

// "$" and eight upper-case hex digits, blue in the high byte: red is "$000000FF".
std::string ColorToSettingsText(TColor color);
// Trimmed; "0x" and "#" read like "$" (same byte order), or decimal; false for anything else.
bool ParseColorText(std::string_view text, TColor& color);

// A list of key=value lines, as the section is gathered before saving.
using TSettingLines = std::vector<std::string>;

// The first line whose text before its first "=" equals key (case-insensitive, not trimmed);
// value is the trimmed rest.
bool ReadSettingText(const TSettingLines& lines, std::string_view key, std::string& value);
// Replaces the first line of that key by key=value, or appends it.
void SetSettingText(TSettingLines& lines, std::string_view key, std::string_view value);
// Removes the first line of that key.
void DeleteSetting(TSettingLines& lines, std::string_view key);
// "True"/"False" in any case, or a number (non-zero is true; decimal with a fraction or exponent, or
// an integer in any form the integer reader takes); anything else gives defaultValue.
bool ReadSettingBool(const TSettingLines& lines, std::string_view key, bool defaultValue);
std::int32_t ReadSettingInt(const TSettingLines& lines, std::string_view key, std::int32_t defaultValue);
// As ReadSettingInt, for a position or size (TryStrToPlacement).
std::int32_t ReadSettingPlacement(const TSettingLines& lines, std::string_view key, std::int32_t defaultValue);
// Taken only when the text is an integer in 0..4294967295.
std::uint32_t ReadSettingCardinal(const TSettingLines& lines, std::string_view key, std::uint32_t defaultValue);

// The workspace keys. Member defaults are the main window's values before the first read.
struct TAppWorkspaceSettings {
    std::string PaletteFileName;
    std::string BrushDefinition;     // TBrushDefinition::Serialize
    std::string DrawingToolPatterns; // TDrawingToolPatternState::Serialize
    std::string ShortcutProfileId = "default";
    bool ColorRegisterBarVisible = true;
    bool DliTimingBarVisible = true;
    std::int32_t RollStep = 1;
    TScalpelInputMode ScalpelMode = TScalpelInputMode::simFreehand;
    bool ScalpelMagneticConnectedOnly = true;
    TAtariScreenGeometry OverscanGeometry{TPmgScreenWidthMode::pswNormal, 16, 16, 16, 16};
    std::int32_t SelectedTileSetIndex = 0;
    std::int32_t SelectedTileIndex = 0;
    TStampSourceKind StampSource = TStampSourceKind::sskCharacter;
    std::int32_t SelectedMapIndex = 0;
    std::uint32_t SelectedWorldMapId = 0;
    std::uint32_t SelectedWorldMapScreenId = 0;
    TDrawTool WorldMapTool = TDrawTool::dtPoint;
    TDrawTool MapTool = TDrawTool::dtPoint;
    std::int32_t TilePreviewScale = 2;
    bool TilePreviewCompact = false;
    bool AtariExportUseSource = false;
    TAtariSourceExportOptions AtariSourceOptions;
    bool operator==(const TAppWorkspaceSettings&) const = default;
};

// The editor-view keys. Member defaults are the main window's values before the first read, except
// VclStyle: the caller puts the plain platform style's name there.
struct TEditorViewSettings {
    bool TileGridVisible = false;
    bool PixelGridVisible = true;
    std::int32_t TileWidth = 8;
    std::int32_t TileHeight = 8;
    TColor PixelGridColor = 0xD0D0D0;
    TColor TileGridColor = 0x00FFFF;
    TColor CharacterGridColor = 0x606060;
    TColor SelectionColor = 0x00FFFF;
    TColor ThumbnailViewColor = 0xFFFF00;
    TColor MaskOverlayColor = 0x0000FF;
    TColor KeyboardCursorColor = 0xFFFFFF;
    std::int32_t MaskOpacity = 45;
    std::int32_t ThumbnailPixelIndex = 1;
    bool ThumbnailAlwaysOnTop = false;
    std::int32_t AutoMaskBorder = 0;
    std::string VclStyle;
    std::string VclStyleFile;
    std::int32_t IconColorMode = 0; // 0 original, 1 light, 2 custom
    TColor IconColor = 0xFFFFFF;
    bool MouseWheelZoom = true;
    bool CharacterPreviewAlwaysOnTop = false;
    bool CharacterGridVisible = true;
    bool CharacterAttributeOverlayVisible = false;
    bool CharacterOccurrenceOverlayVisible = false;
    bool DliOverlayVisible = true;
    bool PmgViewVisible = true;
    std::int32_t StatusInfoMask = 2047;
    bool operator==(const TEditorViewSettings&) const = default;
};

// The settings file is read and written through the settings store (platform/SettingsStore.h): a
// file that cannot be read gives the defaults and what cannot be written is kept for this run; the
// person is told there, and nothing is raised here.

// Flat lines of the settings file, else of the icon layout file, else of the embedded default
// layout; the last line of a key that converts wins. A key absent or unreadable keeps its value.
void ReadEditorSettings(const std::filesystem::path& settingsFile, const std::filesystem::path& iconLayoutFile,
                        std::int32_t limit, TEditorViewSettings& settings);
// Appends "[Settings]" and one line per editor-view key.
void FormatEditorSettings(TSettingLines& lines, const TEditorViewSettings& settings);

// The first line of each key wins; a missing file leaves the record as it is.
void ReadWorkspaceSettings(const std::filesystem::path& file, std::int32_t limit, TAppWorkspaceSettings& settings);
// Sets every workspace key and removes the obsolete "scalpel.simplify_tolerance".
void WriteWorkspaceSettings(TSettingLines& lines, const TAppWorkspaceSettings& settings);

// Section [Settings] of the file becomes exactly the keys of the list (a repeated key keeps its later
// value); every other line of the file stays byte for byte. Header lines, blank lines, lines without
// a key and values holding a line break are not written. The file is replaced atomically (its folder
// created when missing); when that fails the old file stays as it was and this run keeps the new text.
void WriteSettingsSection(const std::filesystem::path& file, const TSettingLines& lines);

} // namespace orvik
