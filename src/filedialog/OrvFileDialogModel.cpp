/*
 * Holds the table of file formats the dialogs know and answers questions from it: names,
 * extensions, filter masks, and which format a file has. Lookups go through RowOf, which uses the
 * format id as an index, so the table's order and the enum's order are one contract. Detection by
 * name walks the same table and takes the first row that fits, which makes row order decide
 * between formats sharing an extension. DetectOrvFileFormat adds a look at the first bytes of an
 * existing file when the caller has not named a concrete format. The table is constant and no
 * state is kept between calls.
 */
#include "filedialog/OrvFileDialogModel.h"

#include "filedialog/OrvFileNameText.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace orvik::orv_file_dialog_model_cpp {
namespace {

using enum TOrvFileFormatId;
using enum TOrvFileCapability;

// One table row. The strings are plain literals so that the table can be constexpr;
// OrvFileFormatInfo turns them into the descriptor handed to callers.
struct TFormatRow {
    TOrvFileFormatId Id;
    const char* Key;
    const char* DisplayName;
    // Extensions with their dots, separated by semicolons. The first one has no special role; the
    // preferred one is in DefaultExtension.
    const char* Extensions;
    const char* DefaultExtension;
    TOrvFileCapabilities Capabilities;
    // Only passed on to the descriptor; matching and detection here do not consult it.
    bool Ambiguous;
};

constexpr TOrvFileCapabilities CapsAll{ofcOpen, ofcImport, ofcSave, ofcExport, ofcPreview};
// For formats that can be read but not written; CapsSave below is the reverse.
constexpr TOrvFileCapabilities CapsOpen{ofcOpen, ofcImport, ofcPreview};
constexpr TOrvFileCapabilities CapsSave{ofcSave, ofcExport, ofcPreview};

// A row's position must equal the numeric value of its Id, because RowOf indexes by it. The order
// also settles shared extensions in detection: ".bin" goes to offPackedData, ".png" to offPcImage
// and ".asm" to offPmgAssembly, as these rows come first. Moving a row therefore changes both
// lookups and detection results.
constexpr std::array<TFormatRow, OrvFileFormatCount> FormatRows{{
    {offUnknown, "", "Nieznany format", "", "", {}, false},
    {offAllFiles, "all_files", "Wszystkie pliki", ".*", "", {ofcOpen, ofcImport}, false},
    {offProject, "project", "Projekt Orvik", ".orv", ".orv", CapsAll, false},
    {offPackedData, "packed_data", "Dane obrazu Atari", ".1bpp;.2bpp;.4bpp;.bin", ".2bpp", CapsAll, true},
    {offPacked1Bpp, "packed_1bpp", "Dane obrazu Atari 1bpp", ".1bpp;.bin", ".1bpp", CapsAll, true},
    {offPacked2Bpp, "packed_2bpp", "Dane obrazu Atari 2bpp", ".2bpp;.bin", ".2bpp", CapsAll, true},
    {offPacked4Bpp, "packed_4bpp", "Dane obrazu Atari 4bpp", ".4bpp;.bin", ".4bpp", CapsAll, true},
    {offBinary, "binary", "Plik binarny", ".bin", ".bin", CapsAll, true},
    {offSpr, "spr", "Sprite/Tiles SPR", ".spr", ".spr", CapsAll, false},
    {offCharacterData, "character_data", "Tryb znakowy Atari", ".chrmeta;.scr;.fnt;.charmap", ".chrmeta", CapsAll,
     false},
    {offCharacterManifest, "character_manifest", "Manifest charsetu Atari", ".chrmeta", ".chrmeta", CapsAll, false},
    {offCharacterSet, "charset", "Charset Atari", ".fnt", ".fnt", CapsAll, false},
    {offScreenData, "screen_data", "Dane ekranu Atari", ".scr", ".scr", CapsAll, false},
    {offCharacterMap, "character_map", "Mapa charsetow", ".charmap", ".charmap", CapsAll, false},
    {offMask, "mask", "Maska 1bpp", ".1bpp;.msk;.bin", ".1bpp", CapsAll, true},
    {offPcImage, "pc_image", "Obrazy PC", ".bmp;.jpg;.jpeg;.png;.gif", ".png", CapsOpen, false},
    {offPng, "png", "Obraz PNG", ".png", ".png", CapsAll, false},
    {offAtariBinary, "atari_binary", "Dane Atari, Graph2Font i Atari FontMaker",
     ".gr7;.gr8;.gr9;.g10;.g11;.mic;.mch;.mchraw;.g2f;.atrview", "", CapsOpen, false},
    {offGr7, "gr7", "Atari Graphics 7", ".gr7", ".gr7", CapsAll, false},
    {offGr8, "gr8", "Atari Graphics 8", ".gr8", ".gr8", CapsAll, false},
    {offGr9, "gr9", "Atari Graphics 9", ".gr9", ".gr9", CapsAll, false},
    {offGr10, "gr10", "Atari Graphics 10", ".g10", ".g10", CapsAll, false},
    {offGr11, "gr11", "Atari Graphics 11", ".g11", ".g11", CapsAll, false},
    {offMic, "mic", "MicroIllustrator", ".mic", ".mic", CapsAll, false},
    {offMch, "mch", "Atari MCH", ".mch", ".mch", CapsAll, false},
    {offMchRaw, "mchraw", "Atari MCH RAW", ".mchraw", ".mchraw", CapsAll, false},
    {offG2f, "g2f", "Graph2Font", ".g2f", ".g2f", CapsOpen, false},
    {offAtrView, "atrview", "Atari FontMaker", ".atrview", ".atrview", CapsAll, false},
    {offPmgBinary, "pmg_binary", "PMG blok binarny", ".pmg;.pmgbin;.bin", ".pmg", CapsSave, true},
    {offPmgAssembly, "pmg_assembly", "PMG assembler/MADS", ".asm;.a65;.pmgasm", ".asm", CapsSave, true},
    {offPmgSet, "pmg_set", "PMG obiekty osobno", ".pmgset", ".pmgset", CapsSave, false},
    {offDliAssembly, "dli_assembly", "DLI assembler/MADS", ".asm;.a65;.dli", ".asm", CapsSave, true},
    {offXex, "xex", "Program Atari XEX", ".xex", ".xex", CapsSave, false},
    {offXexAssembly, "xex_assembly", "Program Atari ASM/MADS", ".asm", ".asm", CapsSave, true},
    {offTileSet, "tileset", "Tileset znakowy", ".tileset", ".tileset", CapsAll, false},
    {offOrvTileSet, "orv_tileset", "Tileset ORV", ".orvtileset", ".orvtileset", CapsAll, false},
    {offTileMap, "tilemap", "Ekran/Mapa znakowa", ".tilemap", ".tilemap", CapsAll, false},
    {offOrvScreen, "orv_screen", "Ekran Atari ORV", ".orvscreen", ".orvscreen", CapsAll, false},
    {offOrvMap, "orv_map", "Ekran/Mapa ORV", ".orvmap", ".orvmap", CapsAll, false},
    {offOrvWorld, "orv_world", "Mapa swiata ORV", ".orvworld", ".orvworld", CapsAll, false},
    {offWorldMapManifest, "world_map_manifest", "Manifest mapy swiata", ".worldmap.json", ".worldmap.json", CapsSave,
     false},
    {offBrushLibrary, "brush_library", "Biblioteka pedzli ORV", ".orvbrush", ".orvbrush", CapsAll, false},
    {offTextProfile, "text_profile", "Profil tekstu ORV", ".orvtextprofile", ".orvtextprofile", CapsAll, false},
    {offPaletteAct, "palette_act", "Paleta Atari / Adobe Color Table", ".act", ".act", CapsOpen, false},
    {offAssemblySource, "assembly", "Kod assemblera", ".asm;.a65;.inc;.s;.dli", ".asm", CapsAll, true},
    {offFastBasicSource, "fastbasic", "Kod FastBasic", ".bas", ".bas", CapsSave, false},
    {offMadPascalSource, "mad_pascal", "Kod MAD Pascal", ".pas;.inc", ".pas", CapsSave, true},
    {offTextFile, "text_file", "Plik tekstowy", ".txt", ".txt", CapsOpen, false},
    {offAppTextsJson, "app_texts", "Teksty ORV", ".json", ".json", CapsAll, true},
    {offVclStyle, "vcl_style", "Skorka VCL", ".vsf", ".vsf", CapsOpen, false},
}};

// Joined with a row's Key to form the text id, for example "file_dialog.filter.png".
constexpr std::string_view TextIdPrefix = "file_dialog.filter.";
constexpr std::string_view WorldMapManifestExtension = ".worldmap.json";

// An id outside the table gets the offUnknown row, so callers can use the reference without a
// check. It refers to static data and stays valid.
const TFormatRow& RowOf(TOrvFileFormatId AFormatId)
{
    const auto ordinal = static_cast<std::size_t>(AFormatId);
    return ordinal < FormatRows.size() ? FormatRows[ordinal] : FormatRows[0];
}

// Both slashes count as delimiters on any platform, so a name written with backslashes is cut in
// the same way.
bool IsPathDelimiter(char c) { return c == '/' || c == '\\'; }

// Calls AFn with each item trimmed, empty ones included: an empty list gives one call with an
// empty view, and ".a;" gives two calls. Callers have to deal with the empty item. The views point
// into AList and must not outlive it.
template <typename Fn>
void ForEachListItem(std::string_view AList, Fn AFn)
{
    std::size_t start = 0;
    while (start <= AList.size()) {
        const std::size_t end = std::min(AList.find(';', start), AList.size());
        AFn(TrimBlanks(AList.substr(start, end - start)));
        start = end + 1;
    }
}

bool ExtensionInList(std::string_view AExtension, std::string_view AList)
{
    // Without this check a name with no extension could equal the empty item that an empty list
    // yields, and would then match offUnknown.
    if (AExtension.empty())
        return false;
    bool found = false;
    // Whole items are compared, so ".g1" does not match ".g10".
    ForEachListItem(AList, [&](std::string_view item) { found = found || SameFileNameText(item, AExtension); });
    return found;
}

// A file beginning with Bytes is taken to be of Format. The view carries its own length, so the
// comparison does not depend on a terminating zero.
struct TSignature {
    std::string_view Bytes;
    TOrvFileFormatId Format;
};

using namespace std::string_view_literals;
// The program's own tile set and map files are recognised as themselves, not as the export
// formats that share nothing but the word.
constexpr std::array<TSignature, 7> Signatures{{
    {"ORV2"sv, offProject},
    {"ORVTSET1"sv, offOrvTileSet},
    {"ORVMAP01"sv, offOrvMap},
    {"\x89PNG\r\n\x1a\n"sv, offPng},
    {"BM"sv, offPcImage},
    {"GIF87a"sv, offPcImage},
    {"GIF89a"sv, offPcImage},
}};
constexpr std::string_view JpegSignature = "\xff\xd8\xff"sv;
// Must be at least as long as the longest signature, now 8 bytes; a shorter head could never match
// it.
constexpr std::size_t SignatureReadLimit = 32;

// Follows links. A folder, a missing path or a failed query all give false, and nothing is thrown
// for a file system error.
bool IsExistingFile(const std::filesystem::path& APath)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(APath, ec);
}

// False when the file cannot be read; AHead then holds nothing useful.
bool ReadFileHead(const std::filesystem::path& APath, std::string& AHead)
{
    std::ifstream in(APath, std::ios::binary);
    if (!in)
        return false;
    AHead.assign(SignatureReadLimit, '\0');
    in.read(AHead.data(), static_cast<std::streamsize>(AHead.size()));
    if (in.bad())
        return false;
    // A file shorter than the limit ends the read early without setting bad(), so the head is cut
    // to what arrived: 12 bytes for a 12-byte file, none for an empty one. The leftover zero
    // padding must not be taken for content.
    AHead.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    return true;
}

} // namespace
} // namespace orvik::orv_file_dialog_model_cpp

namespace orvik {

namespace fdm_cpp = orv_file_dialog_model_cpp;

TOrvFileFormatDescriptor OrvFileFormatInfo(TOrvFileFormatId AFormatId)
{
    const fdm_cpp::TFormatRow& row = fdm_cpp::RowOf(AFormatId);
    TOrvFileFormatDescriptor result;
    result.Id = row.Id;
    // An empty Key, as in the offUnknown row, gives an empty text id instead of the bare prefix.
    result.TextId = *row.Key != 0 ? std::string(fdm_cpp::TextIdPrefix) + row.Key : std::string();
    result.DefaultDisplayName = row.DisplayName;
    result.Extensions = LowerFileNameText(row.Extensions);
    result.DefaultExtension = LowerFileNameText(row.DefaultExtension);
    result.Capabilities = row.Capabilities;
    result.AmbiguousExtension = row.Ambiguous;
    return result;
}

std::string OrvFileFormatDefaultExtension(TOrvFileFormatId AFormatId)
{
    return LowerFileNameText(fdm_cpp::RowOf(AFormatId).DefaultExtension);
}

// Puts a star before each extension: ".1bpp;.msk;.bin" becomes "*.1bpp;*.msk;*.bin", the form
// MatchesOrvFileMask reads. A format without extensions gives an empty string.
std::string OrvFileFormatMask(TOrvFileFormatId AFormatId)
{
    if (AFormatId == TOrvFileFormatId::offAllFiles)
        return "*.*";
    std::string result;
    fdm_cpp::ForEachListItem(LowerFileNameText(fdm_cpp::RowOf(AFormatId).Extensions), [&](std::string_view item) {
        if (item.empty())
            return;
        if (!result.empty())
            result += ';';
        result += '*';
        result += item;
    });
    return result;
}

// The order of the calls gives the filters their numbers: the first one added is number 1 for
// OrvFilterFormatAt and OrvFilterIndexOf.
void AddOrvFileFilter(TOrvFileFilters& AFilters, TOrvFileFormatId AFormatId, const std::string& ADisplayName,
                      const std::string& APattern)
{
    AFilters.push_back({AFormatId, ADisplayName, APattern});
}

// Takes the 1-based filter number used by the dialog. 0 or a number past the end gives offUnknown;
// testing for less than 1 first keeps a negative value out of the unsigned cast.
TOrvFileFormatId OrvFilterFormatAt(const TOrvFileFilters& AFilters, int AIndex)
{
    if (AIndex < 1 || static_cast<std::size_t>(AIndex) > AFilters.size())
        return TOrvFileFormatId::offUnknown;
    return AFilters[static_cast<std::size_t>(AIndex) - 1].FormatId;
}

// The inverse of OrvFilterFormatAt. If a format was added twice the first number is returned; 0
// means it is not among the filters.
int OrvFilterIndexOf(const TOrvFileFilters& AFilters, TOrvFileFormatId AFormatId)
{
    for (std::size_t i = 0; i < AFilters.size(); ++i)
        if (AFilters[i].FormatId == AFormatId)
            return static_cast<int>(i) + 1;
    return 0;
}

std::string OrvFileExtensionOf(std::string_view AFileName)
{
    const std::string_view name = TrimBlanks(AFileName);
    std::string_view extension;
    // Scans from the right and stops at the last dot or at a path delimiter, whichever comes
    // first. "a/photo.PNG" gives ".png", while in "dir.old/readme" the slash is met before the
    // dot, so the folder's ".old" is not taken for the file's extension.
    for (std::size_t i = name.size(); i > 0; --i) {
        const char c = name[i - 1];
        if (fdm_cpp::IsPathDelimiter(c))
            break;
        if (c == '.') {
            extension = name.substr(i - 1);
            break;
        }
    }
    if (extension.empty() && !name.empty() && name.front() == '.')
        extension = name;
    return LowerFileNameText(extension);
}

bool OrvFileMatchesFormat(TOrvFileFormatId AFormatId, std::string_view AFileName)
{
    if (AFormatId == TOrvFileFormatId::offAllFiles)
        return true;
    const fdm_cpp::TFormatRow& row = fdm_cpp::RowOf(AFormatId);
    if (fdm_cpp::ExtensionInList(OrvFileExtensionOf(AFileName), row.Extensions))
        return true;
    // A two-dot extension: the plain extension of such a name is only its last part.
    if (SameFileNameText(row.DefaultExtension, fdm_cpp::WorldMapManifestExtension)) {
        const std::size_t length = fdm_cpp::WorldMapManifestExtension.size();
        // A name no longer than the extension is compared whole, which keeps the subtraction from
        // wrapping below zero.
        const std::string_view tail = AFileName.size() > length ? AFileName.substr(AFileName.size() - length) : AFileName;
        return SameFileNameText(tail, fdm_cpp::WorldMapManifestExtension);
    }
    return false;
}

// A concrete format from the caller wins if the name fits it: "a.bin" given as offMask stays
// offMask, while with offUnknown it becomes offPackedData, the first row listing ".bin".
TOrvFileFormatId DetectOrvFileFormatByExtension(std::string_view AFileName, TOrvFileFormatId AGivenId)
{
    if (AGivenId != TOrvFileFormatId::offUnknown && AGivenId != TOrvFileFormatId::offAllFiles &&
        OrvFileMatchesFormat(AGivenId, AFileName))
        return AGivenId;
    // Starts past offAllFiles, which matches any name and would end the search at once.
    // "west.worldmap.json" is found as offWorldMapManifest, since only that row accepts its double
    // extension.
    for (int ordinal = static_cast<int>(TOrvFileFormatId::offProject); ordinal < OrvFileFormatCount; ++ordinal) {
        const auto id = static_cast<TOrvFileFormatId>(ordinal);
        if (OrvFileMatchesFormat(id, AFileName))
            return id;
    }
    return TOrvFileFormatId::offUnknown;
}

// Uses the file's content only when the caller left the format open. A missing file is judged by
// its name, so offGr8 given for a missing "a.scr" yields offCharacterData; if the file exists,
// offGr8 is returned although the name does not fit.
TOrvFileFormatId DetectOrvFileFormat(std::string_view AFileName, TOrvFileFormatId AGivenId)
{
    const TOrvFileFormatId byExtension = DetectOrvFileFormatByExtension(AFileName, AGivenId);
    const std::filesystem::path path{std::string(AFileName)};
    if (!fdm_cpp::IsExistingFile(path))
        return byExtension;
    if (AGivenId != TOrvFileFormatId::offUnknown && AGivenId != TOrvFileFormatId::offAllFiles)
        return AGivenId;
    std::string head;
    if (!fdm_cpp::ReadFileHead(path, head))
        return byExtension;
    const std::string_view bytes = head;
    // Content outranks the name: a file called "a.scr" that begins with the PNG signature is
    // offPng. The name-based answer is used only when no signature matches or the file cannot be
    // read.
    for (const fdm_cpp::TSignature& signature : fdm_cpp::Signatures)
        if (bytes.starts_with(signature.Bytes))
            return signature.Format;
    if (bytes.starts_with(fdm_cpp::JpegSignature))
        return TOrvFileFormatId::offPcImage;
    return byExtension;
}

} // namespace orvik
