/*
 * Converts a character document to four files with one base name and back: a text manifest, raw
 * screen codes, raw character sets and a text line map. Export builds the four contents in memory
 * and stages them in one atomic group. Import checks the manifest first, then fills a scratch
 * document with mode, colours, screen size, sets, line map and cells, and assigns it to the target
 * at the end. That order matters, because the line map is checked against the sets and the screen
 * height already loaded. The Build, Load and Save functions offer the same helpers for single
 * files.
 */
#include "model/files/CharacterFileSet.h"

#include "model/AtariGraphicsModes.h"
#include "model/CharacterGraphics.h"
#include "model/files/FileTextFields.h"
#include "platform/AppText.h"
#include "platform/AtomicFile.h"
#include "platform/BinaryIO.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/TextFiles.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

namespace orvik {

using enum TAtariGraphicsMode;

namespace {

// Ends the lines of both text files written here, the manifest and the line map, whatever the
// platform's own line ending is.
constexpr char CharMetaLineEnd[] = "\r\n";
// Splits the list values of a manifest. FormatCharacterManifest writes commas, so the other
// separators only serve lists edited by hand.
constexpr char ListSeparators[] = "\t ,;";
// Counted in cells, not pixels. With both sides at the limit a screen holds 2048 * 2048 = 4194304
// cells, which bounds the allocation an import can ask for.
constexpr int ManifestMaxScreenSide = 2048;
// The project file cannot hold more sets than this, so a loaded document can always be saved.
constexpr std::size_t MaxManifestBytes = 1024 * 1024;

// Turns the pointer of the public interface into a reference, so the helpers below can work
// without testing for null.
const TCharacterDocument& RequireExportDocument(const TCharacterDocument* ADocument)
{
    if (ADocument == nullptr) throw Exception(AppMessageText("Brak dokumentu znakowego do eksportu."));
    return *ADocument;
}

// The public functions call this before they open a file, so a null target fails without any
// reading.
TCharacterDocument& RequireImportDocument(TCharacterDocument* ADocument)
{
    if (ADocument == nullptr) throw Exception(AppMessageText("Brak dokumentu znakowego do importu."));
    return *ADocument;
}

// Drops the folder, because DataFilePath refuses a manifest entry that holds one. A path that ends
// in a separator gives an empty name.
std::string FileNamePart(const std::filesystem::path& APath) { return APath.filename().string(); }

// Follows from the mode alone. Export writes this word and TCheckedManifest compares against it,
// so changing a word here would make manifests already written fail to load.
const char* AttributeMeaning(TAtariGraphicsMode AMode) { return AMode == agmHiresChar ? "inverse" : "bit7"; }

// Goes row by row from the top left, one byte per cell, the order ReadScreenCodes expects. On a
// screen 40 cells wide, cell (3, 2) lands at offset 2 * 40 + 3 = 83.
std::vector<std::uint8_t> ScreenCodeBytes(const TCharacterDocument& ADocument)
{
    const TCharacterScreen& screen = ADocument.Screen();
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(screen.Width()) * static_cast<std::size_t>(screen.Height()));
    for (int y = 0; y < screen.Height(); ++y)
        for (int x = 0; x < screen.Width(); ++x) bytes.push_back(screen.GetCell(x, y));
    return bytes;
}

// Joins the sets in index order with nothing between them. ReadCharacterSets cuts the file at
// multiples of CharacterSetDataSize, so ToBytes has to give exactly that many bytes for a set.
std::vector<std::uint8_t> CharacterSetBytes(const TCharacterDocument& ADocument)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(ADocument.CharacterSetCount()) * CharacterSetDataSize);
    for (int i = 0; i < ADocument.CharacterSetCount(); ++i) {
        const std::vector<std::uint8_t> set = ADocument.GetCharacterSet(i).ToBytes();
        bytes.insert(bytes.end(), set.begin(), set.end());
    }
    return bytes;
}

std::string LineMapText(const TCharacterDocument& ADocument)
{
    // ReadLineMap skips lines that start with '#', so this heading does not count as a row.
    std::string text = "# charset index per character row";
    text += CharMetaLineEnd;
    const TCharacterScreen& screen = ADocument.Screen();
    for (int y = 0; y < screen.Height(); ++y) {
        text += std::to_string(screen.GetLineCharacterSet(y));
        text += CharMetaLineEnd;
    }
    return text;
}

// The size on disk, or none when it cannot be asked (the read that follows reports why).
std::optional<std::uintmax_t> FileSizeOf(const std::filesystem::path& APath)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(APath, ec);
    if (ec) return std::nullopt;
    return size;
}

// Key=value lines; the first line of a key wins; keys compare without case.
class TManifest {
public:
    // Only the first '=' divides a line, so "a=b=c" gives the key "a" and the value "b=c". Lines
    // without '=' are passed over without an error.
    explicit TManifest(std::string_view AText)
    {
        for (const std::string& line : SplitLines(AText)) {
            const std::size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            // Trimming and lowering the key makes "Width = 40" answer to "width".
            const std::string key = LowerAsciiText(TrimBlanks(std::string_view(line).substr(0, eq)));
            // emplace leaves an existing key alone, which is what lets the first line of a key
            // win.
            FValues.emplace(key, std::string(TrimBlanks(std::string_view(line).substr(eq + 1))));
        }
    }

    // AKey must be given in lower case, since the stored keys are lowered and the lookup is exact.
    // A missing key and an empty value look the same to the caller: both give an empty string.
    std::string Value(std::string_view AKey) const
    {
        auto it = FValues.find(std::string(AKey));
        return it == FValues.end() ? std::string() : it->second;
    }

    // The value as a number, or ADefault when missing or not a number.
    std::int32_t Integer(std::string_view AKey, std::int32_t ADefault) const
    {
        // A number that does not fit 32 bits, such as 3000000000, counts as unreadable and gives
        // ADefault too.
        std::int32_t v = 0;
        return file_text::TryParseInt32(Value(AKey), v) ? v : ADefault;
    }

private:
    std::map<std::string, std::string> FValues;
};

// The name comes from the manifest's text, so FileInFolder decides whether it stays in the folder.
// A manifest that lacks the key passes an empty name and ends in the same exception. Whether the
// file exists is not tested here.
std::filesystem::path DataFilePath(const std::filesystem::path& AFolder, const std::string& AName)
{
    std::filesystem::path file = file_text::FileInFolder(AFolder, AName);
    if (file.empty())
        throw Exception(AppMessageTextFmt("Manifest wskazuje niedozwolona nazwe pliku: \"%s\".", {AName}));
    return file;
}

// A missing or unknown key falls back to agmFiveColorChar instead of failing, and the cell size
// and depth checks that follow are then made against that mode. The loop needs the enumerators to
// run from 0 without gaps.
TAtariGraphicsMode ManifestGraphicsMode(const std::string& AKey)
{
    for (int i = 0; i < AtariGraphicsModeCount; ++i) {
        const auto mode = static_cast<TAtariGraphicsMode>(i);
        if (file_text::SameTextAscii(GetAtariGraphicsModeInfo(mode).Key, AKey)) return mode;
    }
    return agmFiveColorChar;
}

// The message is a default format.
void CheckModeValue(const TManifest& AManifest, const char* AKey, int ARequired, std::string_view AMessage,
                    const std::string& AModeName)
{
    // The required value doubles as the default, so a manifest that leaves the key out passes.
    // With 8 required, "tile_width=4" is refused.
    const int value = AManifest.Integer(AKey, ARequired);
    if (value != ARequired) throw Exception(AppMessageTextFmt(AMessage, {value, AModeName, ARequired}));
}

// The size checks come before the first SetCell, so a file or a screen of the wrong size leaves
// the cells as they were.
void ReadScreenCodes(const std::filesystem::path& AFileName, int AWidth, int AHeight, TCharacterScreen& AScreen)
{
    // Widened to 64 bits before the multiplication, because the product of two int sides may not
    // fit an int.
    const std::int64_t expected = std::int64_t{AWidth} * AHeight;
    // A known wrong size is refused without reading the file. An unknown size goes on to the read
    // and is judged by the bytes that arrive.
    if (const auto size = FileSizeOf(AFileName); size && *size != static_cast<std::uintmax_t>(expected))
        throw Exception(AppMessageTextFmt("Mapa ekranu znakowego ma %d bajtow, oczekiwano %d.", {*size, expected}));
    const std::vector<std::uint8_t> bytes = ReadFileBytes(AFileName, static_cast<std::size_t>(expected));
    // Checked again on the bytes read, because the first test may have been skipped and the file
    // can change after its size was asked.
    if (static_cast<std::int64_t>(bytes.size()) != expected)
        throw Exception(
            AppMessageTextFmt("Mapa ekranu znakowego ma %d bajtow, oczekiwano %d.", {bytes.size(), expected}));
    // This function does not resize the screen, so the caller must have done it. Otherwise the
    // loops below would address cells the screen does not have.
    if (AScreen.Width() != AWidth || AScreen.Height() != AHeight)
        throw Exception(AppMessageTextFmt("Ekran znakowy ma rozmiar %dx%d, oczekiwano %dx%d.",
                                          {AScreen.Width(), AScreen.Height(), AWidth, AHeight}));
    std::size_t i = 0;
    for (int y = 0; y < AHeight; ++y)
        for (int x = 0; x < AWidth; ++x) AScreen.SetCell(x, y, bytes[i++]);
}

// The sets are gathered in a document of their own and appended in one call at the end, so a file
// that fails halfway adds none of them.
void ReadCharacterSets(const std::filesystem::path& AFileName, int AExpectedCount, TCharacterDocument& ADocument)
{
    const auto checkSize = [](std::uintmax_t size) {
        // Zero needs its own test, because it is a multiple of any size. With sets of 1024 bytes,
        // 3072 bytes pass as three sets and 3000 bytes are refused.
        if (size == 0 || size % CharacterSetDataSize != 0)
            throw Exception(AppMessageTextFmt("Plik charsetow musi miec rozmiar bedacy wielokrotnoscia %d bajtow.",
                                              {CharacterSetDataSize}));
        if (size / CharacterSetDataSize > MaxDocumentCharacterSets)
            throw Exception(
                AppMessageTextFmt("Plik charsetow zawiera zbyt wiele zestawow: %d.", {size / CharacterSetDataSize}));
    };
    // Asked first so that an oversized file is refused before it is read.
    if (const auto size = FileSizeOf(AFileName)) checkSize(*size);
    const std::size_t limit = std::size_t{MaxDocumentCharacterSets} * CharacterSetDataSize;
    const std::vector<std::uint8_t> bytes = ReadFileBytes(AFileName, limit);
    // Repeats the test on what was read, which covers the case where the size could not be asked
    // beforehand.
    checkSize(bytes.size());
    const int count = static_cast<int>(bytes.size() / CharacterSetDataSize);
    if (AExpectedCount > 0 && count != AExpectedCount)
        throw Exception(
            AppMessageTextFmt("Plik charsetow zawiera %d zestawow, manifest oczekuje %d.", {count, AExpectedCount}));
    TCharacterDocument loaded;
    const std::string sourceName = FileNamePart(AFileName);
    const std::span<const std::uint8_t> all(bytes);
    for (int i = 0; i < count; ++i) {
        TCharacterSet& set = loaded.AddCharacterSet();
        // Set i starts at i * CharacterSetDataSize, so with 1024 bytes per set the third one
        // covers bytes 2048 to 3071.
        set.LoadBytes(all.subspan(static_cast<std::size_t>(i) * CharacterSetDataSize, CharacterSetDataSize));
        // ImportCharacterModeFiles reads its sets through here as well, so they carry this flag
        // and the bare file name just like sets loaded on their own.
        set.SetPreserveOnOptimization(true);
        set.SetSourceFileName(sourceName);
    }
    ADocument.AppendCharacterSets(&loaded);
}

// Needs the sets and the final screen height in the document beforehand, since both are used to
// judge the file. The rows are collected first and applied at the end, so a bad map changes no
// row.
void ReadLineMap(const std::filesystem::path& AFileName, TCharacterDocument& ADocument)
{
    TCharacterScreen& screen = ADocument.Screen();
    const std::string text = ReadTextFile(AFileName).Text;
    std::vector<std::uint16_t> rows;
    for (const std::string& line : SplitLines(text)) {
        const std::string_view value = TrimBlanks(line);
        // Blank lines and comments do not advance the row number, so it counts only lines that
        // hold a value.
        if (value.empty() || value.front() == '#') continue;
        const int row = static_cast<int>(rows.size());
        // Stops at the first surplus row, so a long file does not make the list grow beyond the
        // screen height.
        if (row >= screen.Height()) throw Exception(AppMessageText("Mapa linii znakowych ma za duzo wierszy."));
        std::int32_t index = -1;
        // Text that is no number becomes -1 and is refused by the range test below, so one message
        // serves both cases.
        if (!file_text::TryParseInt32(value, index)) index = -1;
        if (index < 0 || index >= ADocument.CharacterSetCount())
            throw Exception(
                AppMessageTextFmt("Linia znakowa %d wskazuje nieistniejacy zestaw znakow %d.", {row, index}));
        rows.push_back(static_cast<std::uint16_t>(index));
    }
    // Only too few rows can still be wrong here, as a surplus was refused in the loop.
    if (static_cast<int>(rows.size()) != screen.Height())
        throw Exception(
            AppMessageTextFmt("Mapa linii znakowych ma %d wierszy, oczekiwano %d.", {rows.size(), screen.Height()}));
    for (int y = 0; y < screen.Height(); ++y) screen.SetLineCharacterSet(y, rows[static_cast<std::size_t>(y)]);
}

// A manifest read and checked whole before any data file is opened.
struct TCheckedManifest {
    // Throws at the first check that fails, so an object that exists has passed all of them.
    explicit TCheckedManifest(const std::filesystem::path& AFileName);

    // Kept because the import still reads the optional lists of colour registers and used counts
    // from it.
    TManifest Values;
    TCharacterManifestScreen Screen;
    // At least 1 once constructed.
    int CharsetCount = 0;
    // The three paths lie in the manifest's folder and have passed the name check only; a file
    // that is absent shows when it is read.
    std::filesystem::path ScreenFile;
    std::filesystem::path CharsetFile;
    std::filesystem::path CharmapFile;
};

TCheckedManifest::TCheckedManifest(const std::filesystem::path& AFileName)
    : Values(ReadTextFile(ChrmetaFileName(AFileName), MaxManifestBytes).Text)
{
    const TManifest& manifest = Values;
    // Tested first, so that another kind of text file is reported as such and not as a manifest
    // with a bad size.
    if (!file_text::SameTextAscii(manifest.Value("format"), CharacterManifestFormat))
        throw Exception(AppMessageText("To nie jest manifest trybu znakowego Orvik."));
    Screen.Width = manifest.Integer("width", 0);
    Screen.Height = manifest.Integer("height", 0);
    // Checked before anything of that size is allocated.
    if (Screen.Width <= 0 || Screen.Height <= 0 || Screen.Width > ManifestMaxScreenSide ||
        Screen.Height > ManifestMaxScreenSide)
        throw Exception(AppMessageText("Manifest zawiera niepoprawny rozmiar ekranu znakowego."));
    CharsetCount = manifest.Integer("charset_count", 0);
    // Zero must not get through, because ReadCharacterSets takes a count of 0 or less as
    // permission for any number of sets.
    if (CharsetCount <= 0) throw Exception(AppMessageText("Manifest nie zawiera liczby zestawow znakow."));

    const std::filesystem::path folder = ChrmetaFileName(AFileName).parent_path();
    ScreenFile = DataFilePath(folder, manifest.Value("screen"));
    CharsetFile = DataFilePath(folder, manifest.Value("charset"));
    CharmapFile = DataFilePath(folder, manifest.Value("charmap"));

    const TAtariGraphicsMode mode = ManifestGraphicsMode(manifest.Value("graphics_mode"));
    // The key is looked up among all modes, so a known key can still name one without characters.
    if (!GetAtariGraphicsModeInfo(mode).CharacterMode)
        throw Exception(AppMessageText("Manifest wskazuje tryb, ktory nie jest trybem znakowym."));
    const std::string modeName = GraphicsModeText(mode);
    CheckModeValue(manifest, "tile_width", CharacterCellWidth(mode),
                   AppMessageDefault("Manifest wskazuje szerokosc znaku %d, ale tryb %s wymaga %d."), modeName);
    CheckModeValue(manifest, "tile_height", CharacterCellHeight(mode),
                   AppMessageDefault("Manifest wskazuje wysokosc znaku %d, ale tryb %s wymaga %d."), modeName);
    CheckModeValue(manifest, "bits_per_pixel", CharacterBitsPerPixel(mode),
                   AppMessageDefault("Manifest wskazuje %d bpp, ale tryb %s wymaga %d bpp."), modeName);
    const std::string attribute(TrimBlanks(manifest.Value("attribute")));
    // The attribute may be left out. If present it must agree with the mode, in any letter case.
    if (!attribute.empty() && !file_text::SameTextAscii(attribute, AttributeMeaning(mode)))
        throw Exception(AppMessageTextFmt("Manifest wskazuje znaczenie atrybutu \"%s\", ale tryb %s wymaga \"%s\".",
                                          {attribute, modeName, AttributeMeaning(mode)}));
    Screen.GraphicsMode = mode;
}

} // namespace

std::filesystem::path ChrmetaFileName(const std::filesystem::path& AFileName)
{
    // A name that already fits is returned untouched, so "TITLE.CHRMETA" keeps its case on file
    // systems that distinguish it. Otherwise the last extension is replaced: "title.scr" becomes
    // "title.chrmeta", so any of the four files can be named to reach the manifest.
    if (file_text::SameTextAscii(AFileName.extension().string(), ".chrmeta")) return AFileName;
    std::filesystem::path result = AFileName;
    result.replace_extension(".chrmeta");
    return result;
}

// Writes the values that TCheckedManifest verifies, taking cell size, depth and attribute from the
// mode, so a manifest made here agrees with its own mode.
std::string FormatCharacterManifest(const TCharacterDocument* ADocument, const std::string& AScreenFileName,
                                    const std::string& ACharsetFileName, const std::string& ACharmapFileName)
{
    const TCharacterDocument& document = RequireExportDocument(ADocument);
    const TAtariGraphicsMode mode = document.GraphicsMode();
    // The position in the list is the set's index: three sets with 128, 64 and 5 used characters
    // give "128,64,5".
    std::string usedCounts;
    for (int i = 0; i < document.CharacterSetCount(); ++i) {
        if (i > 0) usedCounts += ',';
        usedCounts += std::to_string(document.GetCharacterSet(i).Count());
    }
    std::string registers;
    for (std::size_t i = 0; i < AtariColorRegisterCount; ++i) {
        if (i > 0) registers += ',';
        // Written as "$" and two hexadecimal digits, so 10 becomes "$0a". TryParseInteger
        // understands this form when the import reads it back.
        registers += Format("$%.2x", {document.ColorRegisters()[i]});
    }
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"format", CharacterManifestFormat},
        {"version", "1"},
        {"screen", FileNamePart(AScreenFileName)},
        {"charset", FileNamePart(ACharsetFileName)},
        {"charmap", FileNamePart(ACharmapFileName)},
        {"width", std::to_string(document.Screen().Width())},
        {"height", std::to_string(document.Screen().Height())},
        {"charset_count", std::to_string(document.CharacterSetCount())},
        {"charset_used_counts", usedCounts},
        {"graphics_mode", GetAtariGraphicsModeInfo(mode).Key},
        {"tile_width", std::to_string(CharacterCellWidth(mode))},
        {"tile_height", std::to_string(CharacterCellHeight(mode))},
        {"bits_per_pixel", std::to_string(CharacterBitsPerPixel(mode))},
        {"attribute", AttributeMeaning(mode)},
        {"color_registers", registers},
    };
    std::string text;
    for (const auto& [key, value] : lines) text += key + "=" + value + CharMetaLineEnd;
    return text;
}

void ExportCharacterModeFiles(const std::filesystem::path& AFileName, const TCharacterDocument* ADocument)
{
    const TCharacterDocument& document = RequireExportDocument(ADocument);
    // Refused here because the import demands a charset_count of at least 1, so such an export
    // could not be read again.
    if (document.CharacterSetCount() == 0)
        throw Exception(AppMessageText("Dokument znakowy nie zawiera zestawow znakow."));
    const std::filesystem::path manifest = ChrmetaFileName(AFileName);
    // The data files take the manifest's folder and base name and differ from it only in
    // extension.
    std::filesystem::path screenFile = manifest, charsetFile = manifest, charmapFile = manifest;
    screenFile.replace_extension(".scr");
    charsetFile.replace_extension(".fnt");
    charmapFile.replace_extension(".charmap");

    // The four contents are complete before the group is created, so a failure while building them
    // touches no file.
    const std::vector<std::uint8_t> screenBytes = ScreenCodeBytes(document);
    const std::vector<std::uint8_t> charsetBytes = CharacterSetBytes(document);
    const std::string lineMap = LineMapText(document);
    const std::string manifestText =
        FormatCharacterManifest(&document, FileNamePart(screenFile), FileNamePart(charsetFile), FileNamePart(charmapFile));

    // All four files are on disk beside their targets before the first target changes.
    TAtomicFileGroup group;
    group.Stage(screenFile, screenBytes);
    group.Stage(charsetFile, charsetBytes);
    group.Stage(charmapFile, lineMap);
    group.Stage(manifest, manifestText);
    group.Commit();
}

// With cells 4 pixels wide, 40 cells give 160. The sides accepted from a manifest are small enough
// to keep the product within 32 bits.
std::int32_t TCharacterManifestScreen::PictureWidth() const { return Width * CharacterCellWidth(GraphicsMode); }

std::int32_t TCharacterManifestScreen::PictureHeight() const { return Height * CharacterCellHeight(GraphicsMode); }

TCharacterManifestScreen ReadCharacterManifestScreen(const std::filesystem::path& AFileName)
{
    // Goes through the full manifest check and fails with the same messages as an import would.
    return TCheckedManifest(AFileName).Screen;
}

void ImportCharacterModeFiles(const std::filesystem::path& AFileName, TCharacterDocument* ADocument)
{
    TCharacterDocument& target = RequireImportDocument(ADocument);
    const TCheckedManifest checked(AFileName);
    const TManifest& manifest = checked.Values;
    const TCharacterManifestScreen& screen = checked.Screen;

    TCharacterDocument scratch;
    scratch.SetGraphicsMode(screen.GraphicsMode);
    // Starting from the defaults means a short or missing list leaves the remaining registers at
    // their usual values.
    TAtariColorRegisters registers = DefaultColorRegisters();
    // Must stay a named variable, because the pieces from SplitAny are views into it.
    const std::string registerText = manifest.Value("color_registers");
    const std::vector<std::string_view> registerValues = file_text::SplitAny(registerText, ListSeparators);
    // Surplus values are ignored. An unreadable one keeps the default of its register but still
    // takes up its place in the list.
    for (std::size_t i = 0; i < registerValues.size() && i < AtariColorRegisterCount; ++i) {
        std::int64_t v = 0;
        // Only the low byte is kept, so 500 becomes 244.
        if (file_text::TryParseInteger(registerValues[i], v)) registers[i] = static_cast<std::uint8_t>(v & 0xFF);
    }
    scratch.SetColorRegisters(registers);

    // Has to come before the line map and the screen codes, which both compare their files with
    // the size of the screen.
    scratch.Screen().Resize(screen.Width, screen.Height);
    // The sets must be present before the used counts are applied and before the line map is
    // checked against them.
    ReadCharacterSets(checked.CharsetFile, checked.CharsetCount, scratch);
    const std::string usedText = manifest.Value("charset_used_counts");
    const std::vector<std::string_view> usedCounts = file_text::SplitAny(usedText, ListSeparators);
    for (std::size_t i = 0; i < usedCounts.size() && static_cast<int>(i) < scratch.CharacterSetCount(); ++i) {
        std::int32_t v = 0;
        if (file_text::TryParseInt32(usedCounts[i], v)) scratch.GetCharacterSet(static_cast<int>(i)).SetUsedCount(v);
    }
    ReadLineMap(checked.CharmapFile, scratch);
    ReadScreenCodes(checked.ScreenFile, screen.Width, screen.Height, scratch.Screen());

    // The target is first touched here, when nothing is left to read or check.
    target.Assign(&scratch);
}

std::vector<std::uint8_t> BuildCharacterScreenCodes(const TCharacterDocument* ADocument)
{
    return ScreenCodeBytes(RequireExportDocument(ADocument));
}

std::vector<std::uint8_t> BuildCharacterSetsFile(const TCharacterDocument* ADocument)
{
    return CharacterSetBytes(RequireExportDocument(ADocument));
}

std::string BuildCharacterLineMap(const TCharacterDocument* ADocument)
{
    return LineMapText(RequireExportDocument(ADocument));
}

void LoadCharacterScreenCodes(const std::filesystem::path& AFileName, int AWidth, int AHeight,
                              TCharacterDocument* ADocument)
{
    TCharacterDocument& document = RequireImportDocument(ADocument);
    ReadScreenCodes(AFileName, AWidth, AHeight, document.Screen());
}

void SaveCharacterSetsFile(const std::filesystem::path& AFileName, const TCharacterDocument* ADocument)
{
    WriteFileAtomic(AFileName, CharacterSetBytes(RequireExportDocument(ADocument)));
}

void LoadCharacterSetsFile(const std::filesystem::path& AFileName, int AExpectedCount, TCharacterDocument* ADocument)
{
    ReadCharacterSets(AFileName, AExpectedCount, RequireImportDocument(ADocument));
}

// Call this after the sets are loaded and the screen has its size, as each index is checked
// against the sets present.
void LoadCharacterLineMap(const std::filesystem::path& AFileName, TCharacterDocument* ADocument)
{
    ReadLineMap(AFileName, RequireImportDocument(ADocument));
}

} // namespace orvik
