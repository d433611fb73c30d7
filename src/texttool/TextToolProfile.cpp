/*
 * Turns text placement options, with an optional embedded Atari character set, into a JSON profile
 * and back, and moves such a set between a profile and a document. Writing normalizes a copy of
 * the options, builds a JSON tree and prints it with a layout routine of its own. Reading parses
 * under size and depth limits, checks the header, then lays the members it finds over default
 * options and normalizes the result. Out-of-range option numbers are bent into range, whereas a
 * bad header, a malformed effect entry or a bad charset raises ETextToolProfileError. The writing
 * and reading helpers share nothing but key names and enum ordinals, so the two sides have to
 * change together.
 */
#include "texttool/TextToolProfile.h"

#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/Base64.h"
#include "platform/Format.h"
#include "platform/Hash.h"
#include "platform/Json.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvik {

namespace text_tool_profile_cpp {
namespace {

// Compared exactly, letter case included, when a profile is read; changing it makes every existing
// profile unreadable.
constexpr std::string_view FormatName = "orv-text-profile";
// Written into each profile and also the highest version the reader accepts, so 1 and 2 load while
// 3 is refused. After an increase, programs built with the lower number reject the new files.
constexpr std::int64_t FormatVersion = 2;
constexpr std::string_view LineEnd = "\r\n";

// Being noreturn, it lets the code after a failed check rely on that check, for instance when a
// pointer is dereferenced after its null test.
[[noreturn]] void Fail(std::string message) { throw ETextToolProfileError(std::move(message)); }

// Enums are stored by number, so reordering enumerators or inserting one before the end changes
// the meaning of profiles already saved.
template <typename E>
std::int64_t Ordinal(E value)
{
    return static_cast<std::int64_t>(value);
}

// ---- writer: fixed layout, two blanks per level, CR LF between lines ----

void AppendQuoted(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    // Through UTF-16 and back, so that the file always holds valid UTF-8.
    const std::string valid = Utf16ToUtf8(Utf8ToUtf16(text));
    out += '"';
    for (char ch : valid) {
        switch (ch) {
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        // JSON allows this escape without requiring it, and a parser gives back a plain slash.
        // Base64 data can contain slashes, so the charset text shows them in this form.
        case '/': out += "\\/"; break;
        default:
            // Other control characters would make the file unreadable as JSON.
            if (static_cast<unsigned char>(ch) < 0x20) {
                out += "\\u00";
                out += hex[(static_cast<unsigned char>(ch) >> 4) & 15];
                out += hex[static_cast<unsigned char>(ch) & 15];
            } else {
                // Bytes of multi-byte UTF-8 characters pass through here unchanged. The cast to
                // unsigned char in the test above matters for them: where char is signed, 0x80 and
                // up would be negative and be taken for control characters.
                out += ch;
            }
        }
    }
    out += '"';
}

// Recursive printer. The caller has already written the indentation or key in front of the value,
// so only inner lines and the closing bracket are indented here. At level 1 the members get four
// blanks and the closing bracket two. No line end follows the value itself, which leaves that to
// the caller and lets the whole text end with the root's brace.
void AppendValue(std::string& out, const TJson& value, int level)
{
    const std::string inner(static_cast<std::size_t>(level + 1) * 2, ' ');
    const std::string outer(static_cast<std::size_t>(level) * 2, ' ');
    if (value.is_object() || value.is_array()) {
        const bool object = value.is_object();
        // Empty containers stay on one line; the loop below would otherwise put the closing
        // bracket on a line of its own.
        if (value.empty()) {
            out += object ? "{}" : "[]";
            return;
        }
        out += object ? "{" : "[";
        out += LineEnd;
        std::size_t index = 0;
        for (auto it = value.begin(); it != value.end(); ++it, ++index) {
            out += inner;
            // Only object iterators have a key; asking an array iterator for one is an error in
            // the JSON library.
            if (object) {
                AppendQuoted(out, it.key());
                out += ": ";
            }
            AppendValue(out, it.value(), level + 1);
            // JSON forbids a comma after the last element: with three members, commas follow index
            // 0 and 1 only.
            if (index + 1 < value.size()) out += ',';
            out += LineEnd;
        }
        out += outer;
        out += object ? "}" : "]";
    } else if (value.is_string()) {
        AppendQuoted(out, value.get_ref<const std::string&>());
    } else if (value.is_boolean()) {
        out += value.get<bool>() ? "true" : "false";
    } else if (value.is_number_unsigned()) {
        out += std::to_string(value.get<std::uint64_t>());
    } else {
        // Whatever is left is taken as a signed integer. The trees built here hold no fractions
        // and no nulls; a new field of such a type would need a branch of its own.
        out += std::to_string(value.get<std::int64_t>());
    }
}

// Base64 in lines of 76 characters joined by CR LF, none after the last.
std::string Base64Lines(std::span<const std::uint8_t> bytes)
{
    // For example, 114 bytes encode to 152 characters and give two lines of 76. The line ends
    // become part of a JSON string, so AppendQuoted writes them as escapes and the data stays on
    // one physical line of the file.
    const std::string plain = Base64Encode(bytes);
    std::string lines;
    for (std::size_t i = 0; i < plain.size(); i += 76) {
        if (i > 0) lines += LineEnd;
        lines += plain.substr(i, 76);
    }
    return lines;
}

// ReadEffect looks up the same keys. A key renamed on one side only does not fail on loading; the
// field quietly keeps the default for its kind.
TJson EffectToJson(const TTextEffectLayer& layer)
{
    TJson j = TJson::object();
    j["kind"] = Ordinal(layer.Kind);
    j["enabled"] = layer.Enabled;
    j["offsetX"] = layer.OffsetX;
    j["offsetY"] = layer.OffsetY;
    j["thickness"] = layer.Thickness;
    j["color"] = layer.ColorIndex;
    j["usePattern"] = layer.UsePattern;
    j["patternKind"] = Ordinal(layer.PatternKind);
    j["customPatternIndex"] = layer.CustomPatternIndex;
    return j;
}

// Counterpart of ReadOptions. A new field needs a line in both functions, and a new enumerator
// also needs a higher upper bound in the matching ReadEnum call, or it would be clamped to an
// older one when read back.
TJson OptionsToJson(const TTextPlacementOptions& o)
{
    TJson j = TJson::object();
    j["glyphSource"] = Ordinal(o.GlyphSourceKind);
    j["charsetScreenId"] = o.CharsetScreenId;
    j["charsetIndex"] = o.CharsetIndex;
    j["assignCharsetToRows"] = o.AssignCharsetToRows;
    j["placementMode"] = Ordinal(o.PlacementMode);
    j["mapping"] = Ordinal(o.MapKind);
    j["missingGlyphAction"] = Ordinal(o.MissingGlyphAction);
    j["replacementCodePoint"] = o.ReplacementCodePoint;
    j["sequenceFirstCodePoint"] = o.SequenceFirstCodePoint;
    j["sequenceStartIndex"] = o.SequenceStartIndex;
    j["characterAttribute"] = Ordinal(o.CharacterAttributeMode);
    j["tabWidth"] = o.TabWidth;
    j["wrapColumns"] = o.WrapColumns;
    j["alignment"] = Ordinal(o.HorizontalAlignment);
    j["direction"] = Ordinal(o.Direction);
    j["spacingX"] = o.SpacingX;
    j["spacingY"] = o.SpacingY;
    j["automaticCharsetMetrics"] = o.AutomaticCharsetMetrics;
    j["charsetSpaceWidth"] = o.CharsetSpaceWidth;
    j["transparentBackground"] = o.TransparentBackground;
    j["foregroundColor"] = o.ForegroundColorIndex;
    j["backgroundColor"] = o.BackgroundColorIndex;
    j["zeroIsTransparent"] = o.ZeroIsTransparent;
    j["windowsFontName"] = o.WindowsFontName;
    j["windowsFontSize"] = o.WindowsFontSize;
    // Stored as one number made of flag bits; the reader keeps the lowest four.
    j["windowsFontStyles"] = o.WindowsFontStyles.Bits();
    j["fontRasterMode"] = Ordinal(o.FontRasterMode);
    j["fontCoverageThreshold"] = o.FontCoverageThreshold;
    j["fontDitherStrength"] = o.FontDitherStrength;
    j["preserveFontAspect"] = o.PreserveFontAspect;
    j["scaleXPermille"] = o.ScaleXPermille;
    j["scaleYPermille"] = o.ScaleYPermille;
    j["rotation"] = Ordinal(o.Rotation);
    j["flipHorizontal"] = o.FlipHorizontal;
    j["flipVertical"] = o.FlipVertical;
    j["pathMode"] = Ordinal(o.PathMode);
    j["pathStartPercent"] = o.PathStartPercent;
    j["pathSpacing"] = o.PathSpacing;
    j["pathSide"] = Ordinal(o.PathSide);
    j["pathReverse"] = o.PathReverse;
    TJson effects = TJson::array();
    for (const auto& layer : o.EffectDefinitions) effects.push_back(EffectToJson(layer));
    // Written even when there are no layers. ReadOptions drops the default layers only if it finds
    // an array, so leaving out an empty one could bring defaults back.
    j["effects"] = std::move(effects);
    return j;
}

// ---- reader: lenient members over defaults ----

const TJson* Member(const TJson& object, std::string_view key)
{
    // The result points into the object and is valid only while that object lives unchanged. Null
    // stands for a missing key, which the readers treat as "keep the default".
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Any JSON number, truncated toward zero (and held within 64 bits).
bool ReadNumber(const TJson& object, std::string_view key, std::int64_t& value)
{
    // On false the output is left untouched, so callers either set a default first or use the
    // value only after a true result. Numbers written as strings do not count.
    const TJson* m = Member(object, key);
    if (m == nullptr || !m->is_number()) return false;
    // Unsigned has to be tested first, because is_number_integer also holds for unsigned values
    // and a large one would turn negative when fetched as signed.
    if (m->is_number_unsigned()) {
        const auto u = m->get<std::uint64_t>();
        value = u > std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? std::numeric_limits<std::int64_t>::max()
                                                                             : static_cast<std::int64_t>(u);
    } else if (m->is_number_integer()) {
        value = m->get<std::int64_t>();
    } else {
        // Converting a double outside the 64-bit range is undefined, so the limits are checked
        // before the cast. 9.2e18 lies just below the true limit of about 9.223e18, which keeps
        // rounding out of the question. As examples, -2.7 gives -2 and 1e30 gives the largest
        // value.
        const double d = std::trunc(m->get<double>());
        if (d >= 9.2e18) value = std::numeric_limits<std::int64_t>::max();
        else if (d <= -9.2e18) value = std::numeric_limits<std::int64_t>::min();
        else value = static_cast<std::int64_t>(d);
    }
    return true;
}

// Clamps in 64 bits before narrowing, so 4294967297 becomes the upper bound of a 32-bit field
// instead of wrapping to 1. A missing or non-numeric member leaves the field as it was.
template <typename T>
void ReadClamped(const TJson& object, std::string_view key, T& field, std::int64_t low, std::int64_t high)
{
    std::int64_t v;
    if (ReadNumber(object, key, v)) field = static_cast<T>(std::clamp(v, low, high));
}

// Fields that Normalize bounds later: only held within 32 bits here.
void ReadInt32(const TJson& object, std::string_view key, std::int32_t& field)
{
    ReadClamped(object, key, field, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
}

// Negative numbers become 0 rather than wrapping to large unsigned values.
void ReadUInt32(const TJson& object, std::string_view key, std::uint32_t& field)
{
    ReadClamped(object, key, field, 0, std::numeric_limits<std::uint32_t>::max());
}

// Expects enumerators numbered from 0 to high without gaps, since every number in that range is
// cast as it is. With high 3, a stored 7 becomes 3 and -1 becomes 0.
template <typename E>
void ReadEnum(const TJson& object, std::string_view key, E& field, std::int64_t high)
{
    std::int64_t v;
    if (ReadNumber(object, key, v)) field = static_cast<E>(std::clamp<std::int64_t>(v, 0, high));
}

// A JSON Boolean, or any value whose text is "true" or "false" in any letter case.
void ReadBool(const TJson& object, std::string_view key, bool& field)
{
    const TJson* m = Member(object, key);
    if (m == nullptr) return;
    if (m->is_boolean()) {
        field = m->get<bool>();
        return;
    }
    // Numbers are not taken as Booleans: a stored 1 or 0 leaves the field at its default, as does
    // any other text.
    if (!m->is_string()) return;
    const std::string text = LowerAsciiText(m->get<std::string>());
    if (text == "true") field = true;
    else if (text == "false") field = false;
}

// Only a real JSON string replaces the field; an empty one does so too.
void ReadString(const TJson& object, std::string_view key, std::string& field)
{
    const TJson* m = Member(object, key);
    if (m != nullptr && m->is_string()) field = m->get<std::string>();
}

TTextEffectLayer ReadEffect(const TJson& j)
{
    // The kind is read first because it selects the defaults that the remaining members overlay.
    // It stays 0 when missing, and a stored 5 becomes 1.
    std::int64_t kind = 0;
    if (ReadNumber(j, "kind", kind)) kind = std::clamp<std::int64_t>(kind, 0, 1);
    TTextEffectLayer layer = TTextEffectLayer::DefaultForKind(static_cast<TTextEffectLayerKind>(kind));
    ReadBool(j, "enabled", layer.Enabled);
    ReadInt32(j, "offsetX", layer.OffsetX);
    ReadInt32(j, "offsetY", layer.OffsetY);
    ReadInt32(j, "thickness", layer.Thickness);
    ReadClamped(j, "color", layer.ColorIndex, 0, 15);
    ReadBool(j, "usePattern", layer.UsePattern);
    ReadEnum(j, "patternKind", layer.PatternKind, Ordinal(TBrushPatternKind::bpkCustom));
    ReadInt32(j, "customPatternIndex", layer.CustomPatternIndex);
    // Has to come last, as the offsets, thickness and pattern index have only been held within 32
    // bits so far.
    layer.Normalize();
    return layer;
}

// Starts from the defaults, so a profile lacking some members still yields complete options. The
// literal upper bounds are the highest ordinals accepted for each enum and have to follow the enum
// declarations.
TTextPlacementOptions ReadOptions(const TJson& j)
{
    TTextPlacementOptions o = TTextPlacementOptions::Defaults();
    ReadEnum(j, "glyphSource", o.GlyphSourceKind, 1);
    ReadUInt32(j, "charsetScreenId", o.CharsetScreenId);
    ReadInt32(j, "charsetIndex", o.CharsetIndex);
    ReadBool(j, "assignCharsetToRows", o.AssignCharsetToRows);
    ReadEnum(j, "placementMode", o.PlacementMode, 1);
    ReadEnum(j, "mapping", o.MapKind, 2);
    ReadEnum(j, "missingGlyphAction", o.MissingGlyphAction, 2);
    ReadUInt32(j, "replacementCodePoint", o.ReplacementCodePoint);
    ReadUInt32(j, "sequenceFirstCodePoint", o.SequenceFirstCodePoint);
    ReadInt32(j, "sequenceStartIndex", o.SequenceStartIndex);
    ReadEnum(j, "characterAttribute", o.CharacterAttributeMode, 2);
    ReadInt32(j, "tabWidth", o.TabWidth);
    ReadInt32(j, "wrapColumns", o.WrapColumns);
    ReadEnum(j, "alignment", o.HorizontalAlignment, 2);
    ReadEnum(j, "direction", o.Direction, 3);
    ReadInt32(j, "spacingX", o.SpacingX);
    ReadInt32(j, "spacingY", o.SpacingY);
    ReadBool(j, "automaticCharsetMetrics", o.AutomaticCharsetMetrics);
    ReadInt32(j, "charsetSpaceWidth", o.CharsetSpaceWidth);
    ReadBool(j, "transparentBackground", o.TransparentBackground);
    ReadClamped(j, "foregroundColor", o.ForegroundColorIndex, 0, 15);
    ReadClamped(j, "backgroundColor", o.BackgroundColorIndex, 0, 15);
    ReadBool(j, "zeroIsTransparent", o.ZeroIsTransparent);
    ReadString(j, "windowsFontName", o.WindowsFontName);
    ReadInt32(j, "windowsFontSize", o.WindowsFontSize);
    // Masked instead of clamped, because these are independent flags: 18 keeps bit 2 and loses bit
    // 16, where clamping to 15 would switch on all four styles.
    std::int64_t styles;
    if (ReadNumber(j, "windowsFontStyles", styles))
        o.WindowsFontStyles = TTextFontStyleFlags::FromBits(static_cast<std::uint8_t>(styles & 15));
    ReadEnum(j, "fontRasterMode", o.FontRasterMode, 2);
    ReadClamped(j, "fontCoverageThreshold", o.FontCoverageThreshold, 0, 255);
    ReadClamped(j, "fontDitherStrength", o.FontDitherStrength, 0, 255);
    ReadBool(j, "preserveFontAspect", o.PreserveFontAspect);
    ReadInt32(j, "scaleXPermille", o.ScaleXPermille);
    ReadInt32(j, "scaleYPermille", o.ScaleYPermille);
    ReadEnum(j, "rotation", o.Rotation, 3);
    ReadBool(j, "flipHorizontal", o.FlipHorizontal);
    ReadBool(j, "flipVertical", o.FlipVertical);
    ReadEnum(j, "pathMode", o.PathMode, 3);
    ReadInt32(j, "pathStartPercent", o.PathStartPercent);
    ReadInt32(j, "pathSpacing", o.PathSpacing);
    ReadEnum(j, "pathSide", o.PathSide, 2);
    ReadBool(j, "pathReverse", o.PathReverse);
    // An array replaces the default layers completely, even if it is empty; a missing member or
    // one of another type keeps them.
    if (const TJson* effects = Member(j, "effects"); effects != nullptr && effects->is_array()) {
        o.EffectDefinitions.clear();
        // Elements beyond the limit are ignored without being checked, so a malformed one there
        // does not stop the load.
        const std::size_t count = std::min<std::size_t>(effects->size(), MaxTextEffectDefinitions);
        for (std::size_t i = 0; i < count; ++i) {
            const TJson& element = (*effects)[i];
            if (!element.is_object())
                Fail(AppMessageTextFmt("Nieprawidlowa definicja efektu #%d.", {static_cast<std::int64_t>(i + 1)}));
            o.EffectDefinitions.push_back(ReadEffect(element));
        }
    }
    // Bounds the fields read by ReadInt32 and ReadUInt32, so it must follow the last of them.
    o.Normalize();
    return o;
}

// Stricter than ReadOptions: numbers out of range are refused here rather than clamped, since a
// changed mode or count would misdescribe the character data.
TTextToolEmbeddedCharset ReadCharset(const TJson& j)
{
    TTextToolEmbeddedCharset charset;
    // Used when the member is missing or not a number; it then passes through the same checks as a
    // stored mode.
    std::int64_t mode = 3;
    ReadNumber(j, "graphicsMode", mode);
    // Has to precede the cast and the mode lookup below, which would otherwise receive a number
    // that is no valid mode.
    if (mode < 0 || mode >= AtariGraphicsModeCount)
        Fail(AppMessageText("Profil zawiera nieprawidlowy tryb osadzonego charsetu."));
    charset.GraphicsMode = static_cast<TAtariGraphicsMode>(mode);
    if (!GetAtariGraphicsModeInfo(charset.GraphicsMode).CharacterMode)
        Fail(AppMessageText("Osadzony charset nie ma znakowego trybu Atari."));
    // A profile without a count is taken to use the full capacity.
    std::int64_t used = CharacterSetCapacity;
    ReadNumber(j, "usedCount", used);
    if (used < 0 || used > CharacterSetCapacity)
        Fail(AppMessageText("Profil zawiera nieprawidlowa liczbe uzytych znakow charsetu."));
    charset.UsedCount = static_cast<std::int32_t>(used);
    // Set before reading because ReadBool leaves the field alone when the member is missing.
    charset.PreserveOnOptimization = true;
    ReadBool(j, "preserveOnOptimization", charset.PreserveOnOptimization);
    ReadString(j, "sourceFileName", charset.SourceFileName);
    std::string data;
    ReadString(j, "data", data);
    // Line breaks and anything else outside the alphabet are skipped.
    std::string filtered;
    for (char c : data)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
            c == '=')
            filtered += c;
    // Decoding errors are rethrown as a profile error, keeping the original message, so callers
    // meet the same exception type as for the other checks.
    try {
        charset.Data = Base64Decode(filtered);
    } catch (const Exception& e) {
        Fail(AppMessageTextFmt("Nie mozna odczytac danych osadzonego charsetu: %s", {e.Message()}));
    }
    if (!charset.HasData())
        Fail(AppMessageTextFmt("Osadzony charset ma %d zamiast %d bajtow.",
                               {static_cast<std::int64_t>(charset.Data.size()), CharacterSetDataSize}));
    return charset;
}

} // namespace
} // namespace text_tool_profile_cpp

// Goes through SetOptions so that construction and later changes both end with normalized options.
// A blank name is accepted here; FormatTextToolProfile and ReadTextToolProfile are the ones that
// refuse it.
TTextToolProfile::TTextToolProfile(std::string_view AName, const TTextPlacementOptions& AOptions)
    : FName(std::string(TrimBlanks(AName)))
{
    SetOptions(AOptions);
}

// Normalizes the stored copy, so the caller's options stay as passed.
void TTextToolProfile::SetOptions(const TTextPlacementOptions& AValue)
{
    FOptions = AValue;
    FOptions.Normalize();
}

// Works on a trimmed name and a normalized copy of the options, so the text holds bounded values
// even if the caller's options were never normalized. Throws ETextToolProfileError when nothing is
// left of the name.
std::string FormatTextToolProfile(std::string_view AName, const TTextPlacementOptions& AOptions,
                                  const TTextToolEmbeddedCharset& AEmbeddedCharset)
{
    using namespace text_tool_profile_cpp;
    const std::string name(TrimBlanks(AName));
    if (name.empty()) Fail(AppMessageText("Profil musi miec nazwe."));
    TTextPlacementOptions options = AOptions;
    options.Normalize();
    TJson root = TJson::object();
    root["format"] = std::string(FormatName);
    root["version"] = FormatVersion;
    root["name"] = name;
    root["options"] = OptionsToJson(options);
    // Without data the whole member is left out, and reading such a profile then skips the charset
    // step.
    if (AEmbeddedCharset.HasData()) {
        TJson charset = TJson::object();
        charset["graphicsMode"] = Ordinal(AEmbeddedCharset.GraphicsMode);
        charset["usedCount"] = AEmbeddedCharset.UsedCount;
        charset["preserveOnOptimization"] = AEmbeddedCharset.PreserveOnOptimization;
        charset["sourceFileName"] = AEmbeddedCharset.SourceFileName;
        charset["data"] = Base64Lines(AEmbeddedCharset.Data);
        root["charset"] = std::move(charset);
    }
    std::string out;
    AppendValue(out, root, 0);
    return out;
}

// The complete text is built before WriteTextFile is called, so a refused name leaves an existing
// file untouched.
void SaveTextToolProfileFile(const std::filesystem::path& AFileName, std::string_view AName,
                             const TTextPlacementOptions& AOptions, const TTextToolEmbeddedCharset& AEmbeddedCharset)
{
    WriteTextFile(AFileName, FormatTextToolProfile(AName, AOptions, AEmbeddedCharset), true);
}

// Checks run from the outside in: JSON syntax, format name, version, name, options, and last the
// charset. The profile is returned only after all of them pass, so a caller never gets a partly
// filled one.
std::unique_ptr<TTextToolProfile> ReadTextToolProfile(std::string_view AText)
{
    using namespace text_tool_profile_cpp;
    TJson root;
    try {
        // The limits bound both the text size and the nesting depth. Only conversion errors are
        // translated into the profile message; other exceptions pass through as they are.
        root = ParseJson(AText, {MaxTextToolProfileBytes, MaxTextToolProfileDepth});
    } catch (const EConvertError&) {
        Fail(AppMessageText("Plik nie zawiera profilu tekstu ORV."));
    }
    if (!root.is_object()) Fail(AppMessageText("Plik nie zawiera profilu tekstu ORV."));

    const TJson* format = Member(root, "format");
    if (format == nullptr || !format->is_string() || format->get<std::string>() != FormatName)
        Fail(AppMessageText("Nieprawidlowy format profilu tekstu."));
    // A missing, zero or negative version is refused. Versions up to the current one take the same
    // path, where members that are absent fall back to defaults. Fractions are truncated, so 2.9
    // counts as 2.
    std::int64_t version = 0;
    if (!ReadNumber(root, "version", version) || version <= 0)
        Fail(AppMessageText("Profil nie zawiera prawidlowej wersji formatu."));
    if (version > FormatVersion) Fail(AppMessageText("Profil zostal zapisany przez nowsza wersje ORV."));
    std::string name;
    ReadString(root, "name", name);
    // Trimmed before the test, so a name made only of blanks counts as missing.
    name = std::string(TrimBlanks(name));
    if (name.empty()) Fail(AppMessageText("Profil nie ma nazwy."));
    const TJson* options = Member(root, "options");
    if (options == nullptr || !options->is_object()) Fail(AppMessageText("Profil nie zawiera ustawien."));

    auto profile = std::make_unique<TTextToolProfile>(name, ReadOptions(*options));
    // The charset is optional, and a member that is not an object is ignored. An object with
    // invalid content, however, fails the whole load instead of giving a profile without its
    // charset.
    if (const TJson* charset = Member(root, "charset"); charset != nullptr && charset->is_object())
        profile->SetEmbeddedCharset(ReadCharset(*charset));
    return profile;
}

// The file content is a temporary that lives until the end of the full expression, so the view
// passed to the parser stays valid throughout. The profile keeps its own copy of the name.
std::unique_ptr<TTextToolProfile> LoadTextToolProfile(const std::filesystem::path& AFileName)
{
    // The size limit holds before anything is parsed.
    return ReadTextToolProfile(ReadTextFile(AFileName, MaxTextToolProfileBytes).Text);
}

// Clears the target first, so a null set means "no charset", and a refused mode also leaves the
// target empty instead of holding earlier data.
void EmbedCharacterSet(const TCharacterSet* ACharacterSet, TAtariGraphicsMode AGraphicsMode,
                       TTextToolEmbeddedCharset& AEmbedded)
{
    AEmbedded.Clear();
    if (ACharacterSet == nullptr) return;
    if (!GetAtariGraphicsModeInfo(AGraphicsMode).CharacterMode)
        throw ETextToolProfileError(AppMessageText("Nie mozna osadzic charsetu bez znakowego trybu Atari."));
    AEmbedded.Data = ACharacterSet->ToBytes();
    AEmbedded.GraphicsMode = AGraphicsMode;
    AEmbedded.UsedCount = ACharacterSet->Count();
    AEmbedded.PreserveOnOptimization = ACharacterSet->PreserveOnOptimization();
    AEmbedded.SourceFileName = ACharacterSet->SourceFileName();
}

// The order matters: the null test must come before Count(), and the full byte comparison runs
// only once count and file name agree. Graphics mode and the optimization flag play no part in the
// match.
bool EmbeddedCharsetMatches(const TTextToolEmbeddedCharset& AEmbedded, const TCharacterSet* ASet)
{
    if (!AEmbedded.HasData() || ASet == nullptr || ASet->Count() != AEmbedded.UsedCount) return false;
    const std::string& a = AEmbedded.SourceFileName;
    const std::string& b = ASet->SourceFileName();
    if (!SameAsciiText(a, b)) return false;
    return ASet->ToBytes() == AEmbedded.Data;
}

// Returns the index of the set to use. The first matching set in the document is reused, which
// avoids adding a duplicate; otherwise a new one is added.
std::int32_t ImportTextProfileCharset(const TTextToolEmbeddedCharset& AEmbedded, TCharacterDocument* ADocument)
{
    if (ADocument == nullptr) throw EArgumentNilException("ADocument");
    if (!AEmbedded.HasData())
        throw ETextToolProfileError(AppMessageText("Profil nie zawiera pelnej definicji charsetu."));
    for (std::int32_t i = 0; i < ADocument->CharacterSetCount(); ++i)
        if (EmbeddedCharsetMatches(AEmbedded, &ADocument->GetCharacterSet(i))) return i;
    // Built aside first, so that a failure leaves the document as it was.
    TCharacterSet loaded;
    loaded.LoadBytes(AEmbedded.Data);
    loaded.SetUsedCount(AEmbedded.UsedCount);
    // Set to true whatever the embedded flag says, while a set reused by the loop above keeps its
    // own flag.
    loaded.SetPreserveOnOptimization(true);
    loaded.SetSourceFileName(AEmbedded.SourceFileName);
    ADocument->AddCharacterSet().Assign(&loaded);
    // Relies on AddCharacterSet placing the new set at the end: with three sets before the import,
    // the result is 3.
    return ADocument->CharacterSetCount() - 1;
}

} // namespace orvik
