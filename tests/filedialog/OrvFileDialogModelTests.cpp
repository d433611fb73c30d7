/*
 * Pins the file format catalogue and what rests on it: dialog masks, filter positions, and the
 * guess of a format from a name or from a file's bytes. The first tests hold the catalogue against
 * a literal table and against the text resources. The detection tests then lean on the same
 * extension lists: a given format that lists the name's ending is kept, otherwise a recognised
 * signature in a readable file decides, and failing that the ending does. The locale test changes
 * process-wide state and puts it back, while the tests that need real files write them into a test
 * folder.
 */
#include "filedialog/OrvFileDialogModel.h"

#include "filedialog/OrvFileBrowser.h"
#include "filedialog/UnprivilegedCheck.h"
#include "platform/Json.h"
#include "platform/TestFolder.h"
#include "shell/AppTextCatalog.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>

namespace orvik::orv_file_dialog_model_tests {
namespace {

using enum TOrvFileFormatId;

// "A" all five capabilities, "OIP" open/import/preview, "SEP" save/export/preview, "OI" open/import.
std::string CapsCode(TOrvFileCapabilities caps)
{
    using enum TOrvFileCapability;
    // Whole sets are compared, so a format with one capability more or less than a known group
    // does not pass under that group's code.
    if (caps == TOrvFileCapabilities{ofcOpen, ofcImport, ofcSave, ofcExport, ofcPreview}) return "A";
    if (caps == TOrvFileCapabilities{ofcOpen, ofcImport, ofcPreview}) return "OIP";
    if (caps == TOrvFileCapabilities{ofcSave, ofcExport, ofcPreview}) return "SEP";
    if (caps == TOrvFileCapabilities{ofcOpen, ofcImport}) return "OI";
    if (caps.IsEmpty()) return "";
    // A set outside the known groups shows its raw bits, so a failure tells what the catalogue
    // really holds: bit 0 alone would give "?1".
    return "?" + std::to_string(caps.Bits());
}

// The expected values are written out by hand instead of being taken from the catalogue, so a
// change to a format has to be made in both places to pass.
TEST(OrvFileFormatCatalogue, EveryFormatHasItsRow)
{
    struct Row {
        TOrvFileFormatId Id;
        // The enumerator's number as a literal: inserting or moving an enumerator shifts the ones
        // after it and fails here, even if the catalogue was shifted along with it.
        int Ordinal;
        // The text id without its common prefix; empty where the format has no text id at all.
        const char* Key;
        const char* Name;
        // Endings separated by semicolons, each with its dot. The comparison is on the whole
        // string, so the order of the endings counts too.
        const char* Extensions;
        // Cannot be worked out from the list: packed_data starts with .1bpp but proposes .2bpp,
        // pc_image starts with .bmp but proposes .png, and atari_binary lists ten endings and
        // proposes none.
        const char* DefaultExtension;
        const char* Caps;
        // A value of its own, not a result of overlapping lists: charset shares .fnt with
        // character_data and is false, while app_texts is true although no other row lists plain
        // .json.
        bool Ambiguous;
    };
    // Ordinals run from 0 to 49 without a gap; a new format needs its row here with the next
    // number.
    const Row rows[] = {
        {offUnknown, 0, "", "Nieznany format", "", "", "", false},
        {offAllFiles, 1, "all_files", "Wszystkie pliki", ".*", "", "OI", false},
        {offProject, 2, "project", "Projekt Orvik", ".orv", ".orv", "A", false},
        {offPackedData, 3, "packed_data", "Dane obrazu Atari", ".1bpp;.2bpp;.4bpp;.bin", ".2bpp", "A", true},
        {offPacked1Bpp, 4, "packed_1bpp", "Dane obrazu Atari 1bpp", ".1bpp;.bin", ".1bpp", "A", true},
        {offPacked2Bpp, 5, "packed_2bpp", "Dane obrazu Atari 2bpp", ".2bpp;.bin", ".2bpp", "A", true},
        {offPacked4Bpp, 6, "packed_4bpp", "Dane obrazu Atari 4bpp", ".4bpp;.bin", ".4bpp", "A", true},
        {offBinary, 7, "binary", "Plik binarny", ".bin", ".bin", "A", true},
        {offSpr, 8, "spr", "Sprite/Tiles SPR", ".spr", ".spr", "A", false},
        {offCharacterData, 9, "character_data", "Tryb znakowy Atari", ".chrmeta;.scr;.fnt;.charmap", ".chrmeta", "A", false},
        {offCharacterManifest, 10, "character_manifest", "Manifest charsetu Atari", ".chrmeta", ".chrmeta", "A", false},
        {offCharacterSet, 11, "charset", "Charset Atari", ".fnt", ".fnt", "A", false},
        {offScreenData, 12, "screen_data", "Dane ekranu Atari", ".scr", ".scr", "A", false},
        {offCharacterMap, 13, "character_map", "Mapa charsetow", ".charmap", ".charmap", "A", false},
        {offMask, 14, "mask", "Maska 1bpp", ".1bpp;.msk;.bin", ".1bpp", "A", true},
        {offPcImage, 15, "pc_image", "Obrazy PC", ".bmp;.jpg;.jpeg;.png;.gif", ".png", "OIP", false},
        {offPng, 16, "png", "Obraz PNG", ".png", ".png", "A", false},
        {offAtariBinary, 17, "atari_binary", "Dane Atari, Graph2Font i Atari FontMaker",
         ".gr7;.gr8;.gr9;.g10;.g11;.mic;.mch;.mchraw;.g2f;.atrview", "", "OIP", false},
        {offGr7, 18, "gr7", "Atari Graphics 7", ".gr7", ".gr7", "A", false},
        {offGr8, 19, "gr8", "Atari Graphics 8", ".gr8", ".gr8", "A", false},
        {offGr9, 20, "gr9", "Atari Graphics 9", ".gr9", ".gr9", "A", false},
        {offGr10, 21, "gr10", "Atari Graphics 10", ".g10", ".g10", "A", false},
        {offGr11, 22, "gr11", "Atari Graphics 11", ".g11", ".g11", "A", false},
        {offMic, 23, "mic", "MicroIllustrator", ".mic", ".mic", "A", false},
        {offMch, 24, "mch", "Atari MCH", ".mch", ".mch", "A", false},
        {offMchRaw, 25, "mchraw", "Atari MCH RAW", ".mchraw", ".mchraw", "A", false},
        {offG2f, 26, "g2f", "Graph2Font", ".g2f", ".g2f", "OIP", false},
        {offAtrView, 27, "atrview", "Atari FontMaker", ".atrview", ".atrview", "A", false},
        {offPmgBinary, 28, "pmg_binary", "PMG blok binarny", ".pmg;.pmgbin;.bin", ".pmg", "SEP", true},
        {offPmgAssembly, 29, "pmg_assembly", "PMG assembler/MADS", ".asm;.a65;.pmgasm", ".asm", "SEP", true},
        {offPmgSet, 30, "pmg_set", "PMG obiekty osobno", ".pmgset", ".pmgset", "SEP", false},
        {offDliAssembly, 31, "dli_assembly", "DLI assembler/MADS", ".asm;.a65;.dli", ".asm", "SEP", true},
        {offXex, 32, "xex", "Program Atari XEX", ".xex", ".xex", "SEP", false},
        {offXexAssembly, 33, "xex_assembly", "Program Atari ASM/MADS", ".asm", ".asm", "SEP", true},
        {offTileSet, 34, "tileset", "Tileset znakowy", ".tileset", ".tileset", "A", false},
        {offOrvTileSet, 35, "orv_tileset", "Tileset ORV", ".orvtileset", ".orvtileset", "A", false},
        {offTileMap, 36, "tilemap", "Ekran/Mapa znakowa", ".tilemap", ".tilemap", "A", false},
        {offOrvScreen, 37, "orv_screen", "Ekran Atari ORV", ".orvscreen", ".orvscreen", "A", false},
        {offOrvMap, 38, "orv_map", "Ekran/Mapa ORV", ".orvmap", ".orvmap", "A", false},
        {offOrvWorld, 39, "orv_world", "Mapa swiata ORV", ".orvworld", ".orvworld", "A", false},
        {offWorldMapManifest, 40, "world_map_manifest", "Manifest mapy swiata", ".worldmap.json", ".worldmap.json", "SEP", false},
        {offBrushLibrary, 41, "brush_library", "Biblioteka pedzli ORV", ".orvbrush", ".orvbrush", "A", false},
        {offTextProfile, 42, "text_profile", "Profil tekstu ORV", ".orvtextprofile", ".orvtextprofile", "A", false},
        {offPaletteAct, 43, "palette_act", "Paleta Atari / Adobe Color Table", ".act", ".act", "OIP", false},
        {offAssemblySource, 44, "assembly", "Kod assemblera", ".asm;.a65;.inc;.s;.dli", ".asm", "A", true},
        {offFastBasicSource, 45, "fastbasic", "Kod FastBasic", ".bas", ".bas", "SEP", false},
        {offMadPascalSource, 46, "mad_pascal", "Kod MAD Pascal", ".pas;.inc", ".pas", "SEP", true},
        {offTextFile, 47, "text_file", "Plik tekstowy", ".txt", ".txt", "OIP", false},
        {offAppTextsJson, 48, "app_texts", "Teksty ORV", ".json", ".json", "A", true},
        {offVclStyle, 49, "vcl_style", "Skorka VCL", ".vsf", ".vsf", "OIP", false},
    };
    // Fails first when a format was added without a row, since the loop below visits only the rows
    // and would not miss it.
    ASSERT_EQ(std::size(rows), static_cast<std::size_t>(OrvFileFormatCount));
    for (const Row& row : rows) {
        // The rows share the same checks, so the ordinal in the trace is what tells which format
        // failed.
        SCOPED_TRACE(row.Ordinal);
        EXPECT_EQ(static_cast<int>(row.Id), row.Ordinal);
        const TOrvFileFormatDescriptor info = OrvFileFormatInfo(row.Id);
        EXPECT_EQ(info.Id, row.Id);
        // The key "png" must give "file_dialog.filter.png", while an empty key must give an empty
        // id and not the bare prefix.
        EXPECT_EQ(info.TextId, *row.Key != 0 ? std::string("file_dialog.filter.") + row.Key : std::string());
        EXPECT_EQ(info.DefaultDisplayName, row.Name);
        EXPECT_EQ(info.Extensions, row.Extensions);
        EXPECT_EQ(info.DefaultExtension, row.DefaultExtension);
        // The shortcut function has to agree with the descriptor, so both are held against the
        // same column.
        EXPECT_EQ(OrvFileFormatDefaultExtension(row.Id), row.DefaultExtension);
        EXPECT_EQ(CapsCode(info.Capabilities), row.Caps);
        EXPECT_EQ(info.AmbiguousExtension, row.Ambiguous);
    }
    // The capability set is one byte, bit n for ordinal n.
    EXPECT_EQ(OrvFileFormatInfo(offProject).Capabilities.Bits(), 0x1F);
    // 0x13 is 16 + 2 + 1: bits 0, 1 and 4 are set for open, import and preview, and bits 2 and 3
    // stay clear for save and export.
    EXPECT_EQ(OrvFileFormatInfo(offPcImage).Capabilities.Bits(), 0x13);
}

// Every format's name is among the built-in texts with the catalogue's default and has an English
// text, so that type lists and save previews speak the chosen language.
TEST(OrvFileFormatCatalogue, EveryNameHasItsBuiltInDefaultAndAnEnglishText)
{
    // The defaults come from the program itself, the English texts from the source tree, so the
    // test needs the sources at the path it was built with.
    const TJson defaults = ParseJson(AppTextDefaultsJson());
    const TJson english =
        ParseJson(test::ReadFile(std::filesystem::path(ORVIK_SOURCE_DIR) / "resources" / "texts" / "en.json"));
    // Goes by number and not by a list, so a new format is covered as soon as the count grows.
    for (int i = 0; i < OrvFileFormatCount; ++i) {
        const TOrvFileFormatDescriptor info = OrvFileFormatInfo(static_cast<TOrvFileFormatId>(i));
        // The unknown format has no key in the catalogue; the preview names it by a key of its own.
        const std::string key = info.TextId.empty() ? "file_dialog.preview.unknown_format" : info.TextId;
        SCOPED_TRACE(key);
        // Stops the test when the key is missing, because the next line reads its value.
        ASSERT_TRUE(defaults.contains(key));
        EXPECT_EQ(defaults.at(key).get<std::string>(), info.DefaultDisplayName);
        // Only the presence of the key is asked; the English wording may change freely.
        EXPECT_TRUE(english.contains(key));
    }
}

TEST(OrvFileFormatCatalogue, AnOrdinalOutsideTheListIsUnknown)
{
    // 200 is far past the last ordinal, 49. The answer is the complete unknown row, its id
    // included, so the number passed in does not come back.
    const TOrvFileFormatDescriptor info = OrvFileFormatInfo(static_cast<TOrvFileFormatId>(200));
    EXPECT_EQ(info.Id, offUnknown);
    EXPECT_EQ(info.DefaultDisplayName, "Nieznany format");
    EXPECT_EQ(info.TextId, "");
    EXPECT_EQ(info.Extensions, "");
    // 50 is the first number past the list, which is where an off-by-one in the range check would
    // show.
    EXPECT_EQ(OrvFileFormatMask(static_cast<TOrvFileFormatId>(50)), "");
}

TEST(OrvFileFilters, MasksAndPositions)
{
    // A star goes before each listed ending, so ".*" becomes "*.*", and an empty list gives an
    // empty mask instead of a lone star.
    EXPECT_EQ(OrvFileFormatMask(offAllFiles), "*.*");
    EXPECT_EQ(OrvFileFormatMask(offUnknown), "");
    EXPECT_EQ(OrvFileFormatMask(offPackedData), "*.1bpp;*.2bpp;*.4bpp;*.bin");
    EXPECT_EQ(OrvFileFormatMask(offAtariBinary), "*.gr7;*.gr8;*.gr9;*.g10;*.g11;*.mic;*.mch;*.mchraw;*.g2f;*.atrview");
    // The double ending stays in one piece; "*.json" would also take in the application texts.
    EXPECT_EQ(OrvFileFormatMask(offWorldMapManifest), "*.worldmap.json");

    TOrvFileFilters filters;
    AddOrvFileFilter(filters, offPng, "Obraz PNG", OrvFileFormatMask(offPng));
    AddOrvFileFilter(filters, offMask, "Maska", OrvFileFormatMask(offMask));
    // Adding a format again neither replaces nor merges: the list grows to three, with offPng at
    // positions 1 and 3.
    AddOrvFileFilter(filters, offPng, "again", "*.png");
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[1].DisplayName, "Maska");
    EXPECT_EQ(filters[1].Pattern, "*.1bpp;*.msk;*.bin");
    // Positions count from 1, while the vector counts from 0: position 1 is filters[0]. Zero,
    // negative numbers and positions past the end give the unknown format instead of reading
    // outside the vector.
    EXPECT_EQ(OrvFilterFormatAt(filters, 0), offUnknown);
    EXPECT_EQ(OrvFilterFormatAt(filters, 1), offPng);
    EXPECT_EQ(OrvFilterFormatAt(filters, 2), offMask);
    EXPECT_EQ(OrvFilterFormatAt(filters, 4), offUnknown);
    EXPECT_EQ(OrvFilterFormatAt(filters, -1), offUnknown);
    // The first of the two offPng entries is found, so the answer is 1 and not 3.
    EXPECT_EQ(OrvFilterIndexOf(filters, offPng), 1);
    EXPECT_EQ(OrvFilterIndexOf(filters, offMask), 2);
    // A format that is not in the list gives 0, and position 0 leads back to offUnknown, so the
    // two functions agree on "none".
    EXPECT_EQ(OrvFilterIndexOf(filters, offXex), 0);
}

TEST(OrvFileDetection, ExtensionOfAName)
{
    // Outer blanks are dropped, letters are lowered, and the last dot counts only after the last
    // separator, be it a slash or a backslash: "folder.d/noext" has no extension. A leading dot
    // does count, so ".hidden" is all extension, and a final dot gives "." and not an empty
    // string. Of ".worldmap.json" only ".json" is returned, so this function alone cannot tell a
    // world map manifest.
    const std::pair<const char*, const char*> cases[] = {
        {"picture.PNG", ".png"},
        {"  /a/b/archive.tar.GZ  ", ".gz"},
        {"noext", ""},
        {"folder.d/noext", ""},
        {"folder.d\\noext", ""},
        {".worldmap.json", ".json"},
        {".hidden", ".hidden"},
        {"name.", "."},
        {"", ""},
    };
    for (const auto& [name, extension] : cases)
        EXPECT_EQ(OrvFileExtensionOf(name), extension) << name;
}

TEST(OrvFileDetection, ByExtension)
{
    struct Case {
        const char* Name;
        // The format already chosen, such as the active filter; offAllFiles and offUnknown leave
        // the choice to detection.
        TOrvFileFormatId Given;
        TOrvFileFormatId Expected;
    };
    // A given format that lists the ending is kept: "x.bin" stays offMask. Given offPng, which
    // does not list .bin, the same name falls to offPackedData. The fallback in these rows is the
    // lowest ordinal whose list has the ending: .bin gives 3 and not 7, .asm gives 29 and not 33
    // or 44. The manifest's double ending has to win over plain .json, also when it is the whole
    // name.
    const Case cases[] = {
        {"x.png", offAllFiles, offPcImage},
        {"x.PNG", offUnknown, offPcImage},
        {"x.Png", offPng, offPng},
        {"x.bin", offMask, offMask},
        {"x.bin", offPng, offPackedData},
        {"x.bin", offPmgBinary, offPmgBinary},
        {"x.fnt", offAllFiles, offCharacterData},
        {"x.fnt", offCharacterSet, offCharacterSet},
        {"x.scr", offAllFiles, offCharacterData},
        {"x.charmap", offAllFiles, offCharacterData},
        {"x.gr8", offAllFiles, offAtariBinary},
        {"x.atrview", offAtrView, offAtrView},
        {"x.asm", offAllFiles, offPmgAssembly},
        {"x.a65", offUnknown, offPmgAssembly},
        {"x.asm", offXexAssembly, offXexAssembly},
        {"x.dli", offAllFiles, offDliAssembly},
        {"x.inc", offAllFiles, offAssemblySource},
        {"x.inc", offMadPascalSource, offMadPascalSource},
        {"/maps/level.worldmap.json", offAllFiles, offWorldMapManifest},
        {"/maps/LEVEL.WORLDMAP.JSON", offUnknown, offWorldMapManifest},
        {".worldmap.json", offAllFiles, offWorldMapManifest},
        {"texts.json", offAllFiles, offAppTextsJson},
        {"x.orvtileset", offAllFiles, offOrvTileSet},
        {"x.orvmap", offAllFiles, offOrvMap},
        {"x.vsf", offAllFiles, offVclStyle},
        {"README", offAllFiles, offUnknown},
        {"x.unknown", offAllFiles, offUnknown},
        {"x.gr8", offPng, offAtariBinary},
    };
    for (const Case& c : cases) {
        // Several cases share a name and differ only in the given format, so the trace needs both.
        SCOPED_TRACE(std::string(c.Name) + " given " + std::to_string(static_cast<int>(c.Given)));
        EXPECT_EQ(DetectOrvFileFormatByExtension(c.Name, c.Given), c.Expected);
        // A name that does not exist is detected by its extension alone.
        EXPECT_EQ(DetectOrvFileFormat(std::string("/nonexistent-orvik-dir/") + c.Name, c.Given), c.Expected);
    }
    // All files takes a name even without an extension, while the unknown format refuses even a
    // name whose ending is well known.
    EXPECT_TRUE(OrvFileMatchesFormat(offAllFiles, "anything"));
    EXPECT_FALSE(OrvFileMatchesFormat(offUnknown, "x.png"));
}

// Under a Turkish locale the C library leaves 'I' as it is when lower-casing.
TEST(OrvFileDetection, LetterCaseIgnoresTheLocale)
{
    // Copied into a string, because a later setlocale call may overwrite the text the returned
    // pointer leads to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // The same locale goes by either spelling depending on the system. A call that fails leaves
    // the locale as it was, so the skip has nothing to restore.
    if (std::setlocale(LC_ALL, "tr_TR.UTF-8") == nullptr && std::setlocale(LC_ALL, "tr_TR.utf8") == nullptr)
        GTEST_SKIP() << "no Turkish locale installed";
    // The extension itself holds an 'I'; a lowering that follows the locale would not arrive at
    // ".gif".
    EXPECT_EQ(OrvFileExtensionOf("TITLE.GIF"), ".gif");
    EXPECT_EQ(DetectOrvFileFormatByExtension("TITLE.GIF", offAllFiles), offPcImage);
    EXPECT_EQ(DetectOrvFileFormatByExtension("LEVEL.WORLDMAP.JSON", offAllFiles), offWorldMapManifest);
    EXPECT_EQ(DetectOrvFileFormatByExtension("PIC.MIC", offMic), offMic);
    // The capital 'I' stands once in the name and once in the mask, so both sides have to be
    // lowered in the same way.
    EXPECT_TRUE(MatchesOrvFileMask("TITLE.GIF", "*.gif"));
    EXPECT_TRUE(MatchesOrvFileMask("title.gif", "TITLE.GIF"));
    // The locale belongs to the whole process and would otherwise carry over into the tests that
    // run after this one. The checks above are EXPECTs, which do not leave the test early, so this
    // line is reached when they fail.
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(OrvFileDetection, ByContentOfExistingFiles)
{
    test::TTestFolder folder;
    // The length is given because the signature is followed by zero bytes: 8 bytes of signature, 4
    // of chunk length and 4 of "IHDR" make 16. Without it the string would end after the first 8.
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    struct Case {
        const char* Name;
        // Literals without a length end at their first zero byte, so "ORV2\x15\0\0\0" goes to disk
        // as five bytes. The signatures tested that way stand before that point.
        std::string Bytes;
        TOrvFileFormatId Given;
        TOrvFileFormatId Expected;
    };
    // The content is often sharper than the name: a real .png gives offPng where the ending alone
    // gives offPcImage. It also overrules a misleading name, as with "BM" in picture.gr8, unless
    // the given format lists the ending: the same project bytes in project.png stay offPng when
    // offPng was given. A cut or almost right signature counts for nothing, so two bytes of a JPEG
    // start, "GIF88a" and seven letters of "ORVTSET1" leave the decision to the name.
    const Case cases[] = {
        {"real.png", png, offAllFiles, offPng},
        {"real.PNG", png, offUnknown, offPng},
        {"project.png", "ORV2\x15\0\0\0", offUnknown, offProject},
        {"project.png", "ORV2\x15\0\0\0", offAllFiles, offProject},
        {"project.png", "ORV2\x15\0\0\0", offPng, offPng},
        {"project.bin", "ORV2", offMask, offMask},
        {"photo.dat", "\xff\xd8\xff", offAllFiles, offPcImage},
        {"short.dat", "\xff\xd8", offAllFiles, offUnknown},
        {"empty.png", "", offAllFiles, offPcImage},
        {"empty.bin", "", offAllFiles, offPackedData},
        {"picture.gr8", "BM\x36\0\0\0", offAllFiles, offPcImage},
        {"anim", "GIF89a\x01\0\x01\0", offAllFiles, offPcImage},
        {"anim.txt", "GIF87a", offUnknown, offPcImage},
        {"nearly.gif", "GIF88a", offAllFiles, offPcImage},
        {"nearly.txt", "GIF88a", offAllFiles, offTextFile},
        // The program's own tile sets and maps, not the export formats.
        {"tiles.tileset", "ORVTSET1\x01\0", offAllFiles, offOrvTileSet},
        {"tiles", "ORVTSET1", offUnknown, offOrvTileSet},
        {"level.tilemap", "ORVMAP01\x01\0", offAllFiles, offOrvMap},
        {"level.tilemap", "ORVMAP01", offTileMap, offTileMap},
        {"cut.tileset", "ORVTSET", offAllFiles, offTileSet},
        {"long.txt", std::string(100, 'x'), offAllFiles, offTextFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto path = folder.Write(c.Name, c.Bytes);
        EXPECT_EQ(DetectOrvFileFormat(path.string(), c.Given), c.Expected);
    }
    // A folder is not a file: its name decides.
    std::filesystem::create_directories(folder / "folder.orv");
    EXPECT_EQ(DetectOrvFileFormat((folder / "folder.orv").string(), offAllFiles), offProject);
}

TEST(OrvFileDetection, AnUnreadableFileFallsBackToItsExtension)
{
    namespace fs = std::filesystem;
    test::TTestFolder folder;
    // The check below runs without the superuser's rights, so others must be able to enter and
    // list the folder.
    fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    // Both files pair project bytes with a .png name, so the result shows which of the two was
    // used: offProject means the content was read, offPcImage means only the name was.
    const std::string readable = folder.Write("open.png", "ORV2").string();
    const std::string locked = folder.Write("locked.png", "ORV2").string();
    fs::permissions(readable, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Mode bits do not stop the superuser from reading, which is why the check cannot simply run
    // in the test itself.
    fs::permissions(locked, fs::perms::none);
    const test::TUnprivilegedResult result = test::RunUnprivileged(folder.Path(), [&] {
        // The readable file is the control: it shows that the folder can be reached, so the
        // fallback of the other one comes from its own mode bits.
        return DetectOrvFileFormat(readable, offAllFiles) == offProject &&
               DetectOrvFileFormat(locked, offAllFiles) == offPcImage;
    });
    // Where rights cannot be given up the test has proved nothing, so it is skipped with the
    // reason and not counted as passed.
    if (result.Outcome == test::TUnprivilegedOutcome::Unavailable)
        GTEST_SKIP() << result.Reason;
    EXPECT_EQ(result.Outcome, test::TUnprivilegedOutcome::Passed);
}

} // namespace
} // namespace orvik::orv_file_dialog_model_tests
