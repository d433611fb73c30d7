/*
 * Converts settings between key=value text lines and typed values. The parsers at the bottom turn
 * text into numbers, colours and flags, and the lookups find a line by its key. On top of them sit
 * two groups: the editor view, driven by one table for both directions, and the workspace, spelled
 * out key by key. Both readers fill a copy of the caller's values and hand it back at the end, so
 * a key that is missing or unreadable generally keeps what the caller had. WriteSettingsSection
 * turns a list of such lines into the Settings section of a file.
 */
#include "shell/SettingsFile.h"

#include "platform/IniFile.h"
#include "platform/IntegerText.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/TextFiles.h"
#include "shell/IconLayout.h"
#include "shell/ShellText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

namespace orvik::settings_file_cpp {
namespace {

// Sign, "$"/"0x" prefix and digits into a value of `bits` bits, as the platform's conversion reads
// integer text: decimal must fit the signed range, hexadecimal may fill every bit.
bool ParseIntegerBits(std::string_view text, int bits, std::int64_t& value)
{
    const TIntegerText parts = SplitIntegerText(text);
    // For 32 bits this is 2147483647. A negative decimal may go one further, to 2147483648, since
    // the signed range reaches one lower than it does high.
    const std::uint64_t signedMax = (std::uint64_t{1} << (bits - 1)) - 1;
    // The 64-bit case is separate because shifting a 64-bit one by 64 is undefined.
    const std::uint64_t limit = parts.Base == 16 ? (bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1)
                                                 : signedMax + (parts.Negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    // `value` is written only on success, so callers keep what they had when the digits are bad or
    // exceed the limit.
    if (!ReadIntegerDigits(parts.Digits, parts.Base, limit, magnitude))
        return false;
    // Unsigned negation wraps instead of overflowing, so the lowest 64-bit value works too.
    if (parts.Negative)
        magnitude = 0 - magnitude;
    // Back to the signed range of the type: hexadecimal wraps into the sign bit.
    if (bits < 64) {
        const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
        magnitude &= mask;
        // "$FFFFFFFF" read as 32 bits is above 2147483647, so the upper 32 bits are filled with
        // ones and the result is -1. "$7FFFFFFF" stays positive.
        if (magnitude > signedMax)
            magnitude |= ~mask;
    }
    value = static_cast<std::int64_t>(magnitude);
    return true;
}

std::int32_t ClampInt(std::int32_t value, std::int32_t low, std::int32_t high)
{
    // When low is above high the result is low, whereas std::clamp would be undefined for such a
    // range.
    return std::max(low, std::min(value, high));
}

// The name of a key=value line: the text before the first "="; none without one.
std::optional<std::string_view> LineName(std::string_view line)
{
    // Only the first "=" divides the line, and the name is returned with whatever blanks surround
    // it.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return line.substr(0, equals);
}

// The first matching line wins, so with duplicate keys it is the one read, replaced or deleted.
// Lines without "=", such as section headers, never match.
std::ptrdiff_t IndexOfName(const TSettingLines& lines, std::string_view key)
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (const auto name = LineName(lines[i]); name && SameText(*name, key))
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}

std::string IntText(std::int64_t value) { return std::to_string(value); }
std::string BoolDigit(bool value) { return value ? "1" : "0"; }
std::string BoolWord(bool value) { return value ? "True" : "False"; }

// One editor-view key: how it is read and written.
struct TEditorKey {
    // The kind decides which one of the four member pointers below is set; the other three stay
    // null and must not be followed.
    enum class TKind { Bool, Int, Color, Text };
    std::string_view Key;
    TKind Kind;
    // Pointers to members let one constant table serve reading and writing of whichever settings
    // object is passed in.
    bool TEditorViewSettings::*BoolField = nullptr;
    std::int32_t TEditorViewSettings::*IntField = nullptr;
    TColor TEditorViewSettings::*ColorField = nullptr;
    std::string TEditorViewSettings::*TextField = nullptr;
    // Low and High matter to the Int kind alone; by default they span the whole type and so clamp
    // nothing.
    std::int32_t Low = std::numeric_limits<std::int32_t>::min();
    std::int32_t High = std::numeric_limits<std::int32_t>::max(); // LimitHigh: the caller's limit
    bool LimitHigh = false;
};

// These helpers fill TEditorKey by position, so reordering its fields means changing all four.
constexpr TEditorKey BoolKey(std::string_view key, bool TEditorViewSettings::*field)
{
    return {key, TEditorKey::TKind::Bool, field, nullptr, nullptr, nullptr};
}
// With limitHigh set, `high` is not looked at, which is why the tile sizes can pass 0 there.
constexpr TEditorKey IntKey(std::string_view key, std::int32_t TEditorViewSettings::*field, std::int32_t low,
                            std::int32_t high, bool limitHigh = false)
{
    return {key, TEditorKey::TKind::Int, nullptr, field, nullptr, nullptr, low, high, limitHigh};
}
constexpr TEditorKey ColorKey(std::string_view key, TColor TEditorViewSettings::*field)
{
    return {key, TEditorKey::TKind::Color, nullptr, nullptr, field, nullptr};
}
constexpr TEditorKey TextKey(std::string_view key, std::string TEditorViewSettings::*field)
{
    return {key, TEditorKey::TKind::Text, nullptr, nullptr, nullptr, field};
}

// Used where a number has no range of its own, as with status_info_mask, whose bits would be
// damaged by clamping.
constexpr std::int32_t IntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t IntMax = std::numeric_limits<std::int32_t>::max();

// In the order the writer emits them.
const TEditorKey EditorKeys[] = {
    BoolKey("tile_grid_visible", &TEditorViewSettings::TileGridVisible),
    BoolKey("pixel_grid_visible", &TEditorViewSettings::PixelGridVisible),
    IntKey("tile_width", &TEditorViewSettings::TileWidth, 1, 0, true),
    IntKey("tile_height", &TEditorViewSettings::TileHeight, 1, 0, true),
    ColorKey("pixel_grid_color", &TEditorViewSettings::PixelGridColor),
    ColorKey("tile_grid_color", &TEditorViewSettings::TileGridColor),
    ColorKey("character_grid_color", &TEditorViewSettings::CharacterGridColor),
    ColorKey("selection_color", &TEditorViewSettings::SelectionColor),
    ColorKey("thumbnail_view_color", &TEditorViewSettings::ThumbnailViewColor),
    ColorKey("mask_overlay_color", &TEditorViewSettings::MaskOverlayColor),
    ColorKey("keyboard_cursor_color", &TEditorViewSettings::KeyboardCursorColor),
    IntKey("mask_opacity", &TEditorViewSettings::MaskOpacity, 0, 100),
    IntKey("thumbnail_pixel_index", &TEditorViewSettings::ThumbnailPixelIndex, 0, 5),
    BoolKey("thumbnail_always_on_top", &TEditorViewSettings::ThumbnailAlwaysOnTop),
    IntKey("auto_mask_border", &TEditorViewSettings::AutoMaskBorder, 0, 32),
    TextKey("vcl_style", &TEditorViewSettings::VclStyle),
    TextKey("vcl_style_file", &TEditorViewSettings::VclStyleFile),
    IntKey("icon_color_mode", &TEditorViewSettings::IconColorMode, 0, 2),
    ColorKey("icon_color", &TEditorViewSettings::IconColor),
    BoolKey("mouse_wheel_zoom", &TEditorViewSettings::MouseWheelZoom),
    BoolKey("character_preview_always_on_top", &TEditorViewSettings::CharacterPreviewAlwaysOnTop),
    BoolKey("character_grid_visible", &TEditorViewSettings::CharacterGridVisible),
    BoolKey("character_attribute_overlay_visible", &TEditorViewSettings::CharacterAttributeOverlayVisible),
    BoolKey("character_occurrence_overlay_visible", &TEditorViewSettings::CharacterOccurrenceOverlayVisible),
    BoolKey("dli_overlay_visible", &TEditorViewSettings::DliOverlayVisible),
    BoolKey("pmg_view_visible", &TEditorViewSettings::PmgViewVisible),
    IntKey("status_info_mask", &TEditorViewSettings::StatusInfoMask, IntMin, IntMax),
};

// Text that does not parse leaves the field alone, while a number out of range is pulled to the
// nearest end: mask_opacity=250 becomes 100.
void ReadEditorValue(const TEditorKey& key, std::string_view value, std::int32_t limit, TEditorViewSettings& s)
{
    std::int32_t number = 0;
    switch (key.Kind) {
    case TEditorKey::TKind::Bool:
        // Only integers are taken here, matching the digits WriteEditorValue emits; words like
        // "True" are understood by ReadSettingBool instead.
        if (TryStrToInt(value, number))
            s.*key.BoolField = number != 0;
        break;
    case TEditorKey::TKind::Int:
        // Raising the limit to at least Low keeps the range from being empty: with a limit of 0, a
        // tile width of 8 becomes 1.
        if (TryStrToInt(value, number))
            s.*key.IntField = ClampInt(number, key.Low, key.LimitHigh ? std::max(key.Low, limit) : key.High);
        break;
    case TEditorKey::TKind::Color: {
        TColor color = 0;
        if (ParseColorText(value, color))
            s.*key.ColorField = color;
        break;
    }
    case TEditorKey::TKind::Text:
        // An empty value is stored as well, so a "vcl_style=" line clears the name.
        s.*key.TextField = std::string(value);
        break;
    }
}

// Each kind is written in a form ReadEditorValue accepts; changing one side without the other
// loses the setting on the next read.
std::string WriteEditorValue(const TEditorKey& key, const TEditorViewSettings& s)
{
    switch (key.Kind) {
    case TEditorKey::TKind::Bool: return BoolDigit(s.*key.BoolField);
    case TEditorKey::TKind::Int: return IntText(s.*key.IntField);
    case TEditorKey::TKind::Color: return ColorToSettingsText(s.*key.ColorField);
    case TEditorKey::TKind::Text: return s.*key.TextField;
    }
    // Every enumerator returns above; this covers a Kind outside the enum.
    return {};
}

// Reads an enum by its ordinal and clamps it to 0..high, so with high 2 a stored 9 gives 2 and -1
// gives 0. The cast checks nothing, so `high` must not go past the enum's last value.
template <class E>
E ReadOrdinal(const TSettingLines& lines, std::string_view key, E current, std::int32_t high)
{
    return static_cast<E>(ClampInt(ReadSettingInt(lines, key, static_cast<std::int32_t>(current)), 0, high));
}

template <class E>
std::string OrdinalText(E value)
{
    return IntText(static_cast<std::int32_t>(value));
}

// Negative numbers become 0. There is no upper bound here, so an index read this way can still lie
// past the end of its list.
std::int32_t ReadNonNegative(const TSettingLines& lines, std::string_view key, std::int32_t current)
{
    return std::max(0, ReadSettingInt(lines, key, current));
}

std::uint16_t ReadMargin(const TSettingLines& lines, std::string_view key, std::uint16_t current, std::int32_t limit)
{
    // Margins are 16-bit: a limit beyond that cannot be honoured.
    const std::int32_t high = std::clamp(limit, 0, 0xFFFF);
    // The fallback is clamped too: a current margin of 40 with a limit of 32 becomes 32 even when
    // the key is missing.
    return static_cast<std::uint16_t>(ClampInt(ReadSettingInt(lines, key, current), 0, high));
}

// A missing key keeps the field, but a key with nothing after the "=" empties it.
void ReadText(const TSettingLines& lines, std::string_view key, std::string& field)
{
    std::string value;
    if (ReadSettingText(lines, key, value))
        field = std::move(value);
}

// A finite decimal number with an optional sign, fraction and exponent ("0.5", "-2", "1e3").
bool TryDecimalNumber(std::string_view text, double& value)
{
    // std::from_chars refuses a leading plus, so one is dropped first. The look at the next
    // character keeps "+-2" from passing as -2.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    double number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be used up, so "1x" fails. The finite test is needed because from_chars
    // also accepts "inf" and "nan".
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(number))
        return false;
    value = number;
    return true;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

} // namespace
} // namespace orvik::settings_file_cpp

namespace orvik {

std::filesystem::path SettingsFilePath() { return BesideProgramFile(".ini"); }

// Parses into 64 bits with 32-bit limits, so the narrowing cast cannot lose anything. On failure
// `value` is unchanged.
bool TryStrToInt(std::string_view text, std::int32_t& value)
{
    std::int64_t v = 0;
    if (!settings_file_cpp::ParseIntegerBits(text, 32, v))
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

bool TryStrToInt64(std::string_view text, std::int64_t& value) { return settings_file_cpp::ParseIntegerBits(text, 64, value); }

// The 64-bit parameter lets a wider number be tested before it is narrowed. Both ends of the range
// are included.
bool IsPlacementValue(std::int64_t value) { return value >= -PlacementLimit && value <= PlacementLimit; }

// The number goes through a local first, so `value` is also left alone when the text is a valid
// integer but out of range.
bool TryStrToPlacement(std::string_view text, std::int32_t& value)
{
    std::int32_t number = 0;
    if (!TryStrToInt(text, number) || !IsPlacementValue(number)) return false;
    value = number;
    return true;
}

std::string ColorToSettingsText(TColor color)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text = "$";
    // Takes four bits at a time from the top, which always gives eight digits: 0x202020 becomes
    // "$00202020".
    for (int shift = 28; shift >= 0; shift -= 4)
        text += Digits[(color >> shift) & 0xF];
    return text;
}

// Brings "0x" and "#" to the "$" form that the integer parser reads; plain decimal passes as it
// is. The digits keep their order, so "#112233" is the value 0x112233 with no swap of red and
// blue.
bool ParseColorText(std::string_view text, TColor& color)
{
    std::string value(TrimBlanks(text));
    if (value.empty())
        return false;
    if (StartsWithText(value, "0x"))
        value.replace(0, 2, "$");
    else if (value.front() == '#')
        value.front() = '$';
    std::int32_t number = 0;
    if (!TryStrToInt(value, number))
        return false;
    // A colour with its top bit set, such as "$FF000000", arrives as a negative integer, and the
    // cast restores the same bits.
    color = static_cast<TColor>(number);
    return true;
}

bool ReadSettingText(const TSettingLines& lines, std::string_view key, std::string& value)
{
    const std::ptrdiff_t index = settings_file_cpp::IndexOfName(lines, key);
    if (index < 0)
        return false;
    const std::string& line = lines[static_cast<std::size_t>(index)];
    // The "=" is certain to be there, since IndexOfName matches only lines that have one. Later
    // ones belong to the value: "a=b=c" yields "b=c".
    value = std::string(TrimBlanks(std::string_view(line).substr(line.find('=') + 1)));
    return true;
}

// An existing line is replaced where it stands, so the order of the list is kept; the key takes
// the spelling passed in. A new key goes to the end.
void SetSettingText(TSettingLines& lines, std::string_view key, std::string_view value)
{
    std::string line = std::string(key) + "=" + std::string(value);
    const std::ptrdiff_t index = settings_file_cpp::IndexOfName(lines, key);
    if (index < 0)
        lines.push_back(std::move(line));
    else
        lines[static_cast<std::size_t>(index)] = std::move(line);
}

void DeleteSetting(TSettingLines& lines, std::string_view key)
{
    // Removes just the first match, and does nothing when the key is absent.
    const std::ptrdiff_t index = settings_file_cpp::IndexOfName(lines, key);
    if (index >= 0)
        lines.erase(lines.begin() + index);
}

bool ReadSettingBool(const TSettingLines& lines, std::string_view key, bool defaultValue)
{
    std::string text;
    if (!ReadSettingText(lines, key, text))
        return defaultValue;
    // An integer in any of its forms ("$10" too) decides when the text is no word and no decimal number.
    std::int32_t integer = 0;
    // Worked out first but used last. "$10" is 16 and so true, though it is neither a word nor a
    // decimal number; "0.5" is no integer but counts as true through the decimal test. Text that
    // fits no form gives the default.
    const bool fallback = TryStrToInt(text, integer) ? integer != 0 : defaultValue;
    if (SameText(text, "true"))
        return true;
    if (SameText(text, "false"))
        return false;
    double number = 0;
    return settings_file_cpp::TryDecimalNumber(text, number) ? number != 0 : fallback;
}

std::int32_t ReadSettingInt(const TSettingLines& lines, std::string_view key, std::int32_t defaultValue)
{
    std::string text;
    std::int32_t number = 0;
    // The order of the && matters: the text must be found before it is parsed, and `number` is
    // used only when both succeed. Unreadable text is treated like a missing key.
    return ReadSettingText(lines, key, text) && TryStrToInt(text, number) ? number : defaultValue;
}

std::int32_t ReadSettingPlacement(const TSettingLines& lines, std::string_view key, std::int32_t defaultValue)
{
    std::string text;
    std::int32_t number = 0;
    // An out-of-range placement gives the default instead of being clamped to the limit.
    return ReadSettingText(lines, key, text) && TryStrToPlacement(text, number) ? number : defaultValue;
}

std::uint32_t ReadSettingCardinal(const TSettingLines& lines, std::string_view key, std::uint32_t defaultValue)
{
    std::string text;
    std::int64_t number = 0;
    // Parsed as 64 bits because decimals from 2147483648 up do not fit the signed 32-bit parser.
    // "4294967295" is accepted, while "-1" gives the default.
    if (!ReadSettingText(lines, key, text) || !TryStrToInt64(text, number) || number < 0 || number > 0xFFFFFFFFLL)
        return defaultValue;
    return static_cast<std::uint32_t>(number);
}

void ReadEditorSettings(const std::filesystem::path& settingsFile, const std::filesystem::path& iconLayoutFile,
                        std::int32_t limit, TEditorViewSettings& settings)
{
    std::vector<std::string> lines;
    // The icon layout file is consulted only when the settings file yields no content. A settings
    // file that is readable but holds none of the editor keys still rules it out.
    if (const std::optional<TTextFileContent> content = ReadSettingsFile(settingsFile))
        lines = SplitLines(content->Text);
    else
        ReadKeyValueLines({}, iconLayoutFile, true, lines);
    TEditorViewSettings result = settings;
    // The lines are applied in turn without regard to sections, so the last of several equal keys
    // wins here, unlike the first-match lookup of ReadSettingText.
    for (const std::string& line : lines) {
        const std::optional<TIniKeyValue> pair = IniKeyValue(line);
        if (!pair)
            continue;
        const std::string_view key = TrimBlanks(pair->Key);
        const std::string_view value = TrimBlanks(pair->Value);
        // The presence of this key is enough; its value is ignored. A pmg_view_visible line
        // further down can still turn the view off.
        if (SameText(key, "pmg_only_view")) {
            result.PmgViewVisible = true;
            continue;
        }
        for (const settings_file_cpp::TEditorKey& editorKey : settings_file_cpp::EditorKeys)
            if (SameText(key, editorKey.Key)) {
                settings_file_cpp::ReadEditorValue(editorKey, value, limit, result);
                break;
            }
    }
    settings = std::move(result);
}

// Appends without looking for existing keys, so a second call on the same list doubles the lines.
// The section header is for the text form; WriteSettingsSection skips it and names the section
// itself.
void FormatEditorSettings(TSettingLines& lines, const TEditorViewSettings& settings)
{
    lines.emplace_back("[Settings]");
    for (const settings_file_cpp::TEditorKey& key : settings_file_cpp::EditorKeys)
        lines.push_back(std::string(key.Key) + "=" + settings_file_cpp::WriteEditorValue(key, settings));
}

void ReadWorkspaceSettings(const std::filesystem::path& file, std::int32_t limit, TAppWorkspaceSettings& settings)
{
    using namespace settings_file_cpp;
    // Without content the settings stay exactly as passed in, not even clamped.
    const std::optional<TTextFileContent> content = ReadSettingsFile(file);
    if (!content)
        return;
    const TSettingLines lines = SplitLines(content->Text);
    TAppWorkspaceSettings s = settings;
    // Keeps the range 1..upper of the roll step valid when the limit is 0 or negative.
    const std::int32_t upper = std::max(1, limit);

    ReadText(lines, "palette_file", s.PaletteFileName);
    ReadText(lines, "brush.definition", s.BrushDefinition);
    ReadText(lines, "drawing.pattern.tools", s.DrawingToolPatterns);
    ReadText(lines, "keyboard.profile", s.ShortcutProfileId);
    s.ColorRegisterBarVisible = ReadSettingBool(lines, "color_register_bar_visible", s.ColorRegisterBarVisible);
    s.DliTimingBarVisible = ReadSettingBool(lines, "dli_timing_bar_visible", s.DliTimingBarVisible);
    s.RollStep = ClampInt(ReadSettingInt(lines, "roll.step", s.RollStep), 1, upper);
    s.ScalpelMode = ReadOrdinal(lines, "scalpel.mode", s.ScalpelMode, 2);
    s.ScalpelMagneticConnectedOnly =
        ReadSettingBool(lines, "scalpel.magnetic_connected_only", s.ScalpelMagneticConnectedOnly);
    TAtariScreenGeometry& g = s.OverscanGeometry;
    g.WidthMode = ReadOrdinal(lines, "overscan.width_mode", g.WidthMode, 2);
    // The margins take the plain limit and not `upper`, because 0 is a proper margin: a limit of 0
    // brings all four to 0.
    g.OverscanLeft = ReadMargin(lines, "overscan.left", g.OverscanLeft, limit);
    g.OverscanTop = ReadMargin(lines, "overscan.top", g.OverscanTop, limit);
    g.OverscanRight = ReadMargin(lines, "overscan.right", g.OverscanRight, limit);
    g.OverscanBottom = ReadMargin(lines, "overscan.bottom", g.OverscanBottom, limit);
    s.SelectedTileSetIndex = ReadNonNegative(lines, "tile_editor.selected_tileset", s.SelectedTileSetIndex);
    s.SelectedTileIndex = ReadNonNegative(lines, "tile_editor.selected_tile", s.SelectedTileIndex);
    s.StampSource = ReadOrdinal(lines, "stamp.source", s.StampSource, 1);
    s.SelectedMapIndex = ReadNonNegative(lines, "tile_editor.selected_map", s.SelectedMapIndex);
    // The two ids are unsigned, so they use the cardinal reader; the signed one would refuse the
    // upper half of their range.
    s.SelectedWorldMapId = ReadSettingCardinal(lines, "world_map.selected_map_id", s.SelectedWorldMapId);
    s.SelectedWorldMapScreenId = ReadSettingCardinal(lines, "world_map.selected_screen_id", s.SelectedWorldMapScreenId);
    s.WorldMapTool = ReadOrdinal(lines, "world_map.tool", s.WorldMapTool, 11);
    s.MapTool = ReadOrdinal(lines, "tile_editor.map_tool", s.MapTool, 11);
    s.TilePreviewScale = ClampInt(ReadSettingInt(lines, "tile_preview.scale", s.TilePreviewScale), 1, 4);
    s.TilePreviewCompact = ReadSettingBool(lines, "tile_preview.compact", s.TilePreviewCompact);
    s.AtariExportUseSource = ReadSettingBool(lines, "atari_export.source_mode", s.AtariExportUseSource);
    TAtariSourceExportOptions& o = s.AtariSourceOptions;
    o.Language = ReadOrdinal(lines, "atari_export.source_language", o.Language, 2);
    o.NumberFormat = ReadOrdinal(lines, "atari_export.number_format", o.NumberFormat, 1);
    const std::int32_t bytesPerLine = ReadSettingInt(lines, "atari_export.bytes_per_line", o.BytesPerLine);
    // Only these five lengths are kept, and anything else becomes 16 rather than the nearest one,
    // so 10 gives 16. This holds for the caller's own value too when the key is missing.
    o.BytesPerLine = (bytesPerLine == 8 || bytesPerLine == 12 || bytesPerLine == 16 || bytesPerLine == 24 ||
                      bytesPerLine == 32)
                         ? bytesPerLine
                         : 16;
    // The set travels as a bit mask in one integer. The current set is turned into a mask as well,
    // so that it can serve as the default.
    o.Contents = AtariSourceContentsFromMask(
        ReadSettingInt(lines, "atari_export.contents", AtariSourceContentsToMask(o.Contents)));
    settings = std::move(s);
}

void WriteWorkspaceSettings(TSettingLines& lines, const TAppWorkspaceSettings& s)
{
    using namespace settings_file_cpp;
    const TAtariScreenGeometry& g = s.OverscanGeometry;
    const TAtariSourceExportOptions& o = s.AtariSourceOptions;
    // The keys must match those in ReadWorkspaceSettings. Some flags are written as digits and
    // others as words; ReadSettingBool takes both. The unsigned ids widen to 64 bits in IntText,
    // so large ones do not come out negative.
    const std::pair<std::string_view, std::string> values[] = {
        {"palette_file", s.PaletteFileName},
        {"brush.definition", s.BrushDefinition},
        {"drawing.pattern.tools", s.DrawingToolPatterns},
        {"keyboard.profile", s.ShortcutProfileId},
        {"color_register_bar_visible", BoolDigit(s.ColorRegisterBarVisible)},
        {"dli_timing_bar_visible", BoolDigit(s.DliTimingBarVisible)},
        {"roll.step", IntText(s.RollStep)},
        {"scalpel.mode", OrdinalText(s.ScalpelMode)},
        {"scalpel.magnetic_connected_only", BoolWord(s.ScalpelMagneticConnectedOnly)},
        {"overscan.width_mode", OrdinalText(g.WidthMode)},
        {"overscan.left", IntText(g.OverscanLeft)},
        {"overscan.top", IntText(g.OverscanTop)},
        {"overscan.right", IntText(g.OverscanRight)},
        {"overscan.bottom", IntText(g.OverscanBottom)},
        {"tile_editor.selected_tileset", IntText(s.SelectedTileSetIndex)},
        {"tile_editor.selected_tile", IntText(s.SelectedTileIndex)},
        {"stamp.source", OrdinalText(s.StampSource)},
        {"tile_editor.selected_map", IntText(s.SelectedMapIndex)},
        {"world_map.selected_map_id", IntText(s.SelectedWorldMapId)},
        {"world_map.selected_screen_id", IntText(s.SelectedWorldMapScreenId)},
        {"world_map.tool", OrdinalText(s.WorldMapTool)},
        {"tile_editor.map_tool", OrdinalText(s.MapTool)},
        {"tile_preview.scale", IntText(s.TilePreviewScale)},
        {"tile_preview.compact", BoolWord(s.TilePreviewCompact)},
        {"atari_export.source_mode", BoolWord(s.AtariExportUseSource)},
        {"atari_export.source_language", OrdinalText(o.Language)},
        {"atari_export.number_format", OrdinalText(o.NumberFormat)},
        {"atari_export.bytes_per_line", IntText(o.BytesPerLine)},
        {"atari_export.contents", IntText(AtariSourceContentsToMask(o.Contents))},
    };
    // Going through SetSettingText updates keys already in the list, so calling this twice adds no
    // duplicates.
    for (const auto& [key, value] : values)
        SetSettingText(lines, key, value);
    // This key is neither read nor written above; a line for it already in the list is dropped so
    // that it is not saved again.
    DeleteSetting(lines, "scalpel.simplify_tolerance");
}

void WriteSettingsSection(const std::filesystem::path& file, const TSettingLines& lines)
{
    // Collects one entry per key in order of first appearance, which becomes the new content of
    // the section.
    std::vector<TIniKeyValue> values;
    for (const std::string& raw : lines) {
        const std::string_view line = TrimBlanks(raw);
        // A line break inside a value would turn into lines of their own, even sections.
        if (line.empty() || line.front() == '[' || settings_file_cpp::HasLineBreak(line))
            continue;
        std::optional<TIniKeyValue> pair = IniKeyValue(line);
        if (!pair)
            continue;
        TIniKeyValue kv{std::string(TrimBlanks(pair->Key)), std::move(pair->Value)};
        // A line such as "=5" has no name to be found by, so it is left out.
        if (kv.Key.empty())
            continue;
        // Keys are matched without regard to case. A repeated key overwrites the earlier value but
        // keeps its place: a=1, b=2, A=3 gives a=3, b=2.
        const auto same = std::find_if(values.begin(), values.end(),
                                       [&](const TIniKeyValue& v) { return SameText(v.Key, kv.Key); });
        if (same != values.end())
            same->Value = std::move(kv.Value);
        else
            values.push_back(std::move(kv));
    }
    // The file is loaded right before saving so that its other sections go back with it; only
    // Settings is replaced, and keys absent from `lines` are not merged in from the old section.
    TIniLines ini = LoadSettingsIni(file);
    ini.ReplaceSection("Settings", values);
    SaveSettingsIni(file, ini);
}

} // namespace orvik
