/*
 * Tests the export and import of a character document as four files: a manifest, screen codes,
 * fonts and a line map. FillDocument makes a known document, and SameDocument tells whether an
 * import restored it or a refused one left it alone. For imports, TFileSet holds a small valid set
 * in memory; With and WithData change one part of it, and Write puts it on disk before the call
 * under test. The later tests cover the manifest read alone, absent files, fonts loaded without a
 * manifest and data files behind links.
 */
#include "model/files/CharacterFileSet.h"

#include "model/CharacterGraphics.h"
#include "platform/TestFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvik {
namespace {

using test::MessageOf;
using test::ReadFile;
using test::TTestFolder;
using test::WriteFile;
using enum TAtariGraphicsMode;

// A hires document of 3x2 cells over two sets: row 0 uses set 1, row 1 set 0; cell (0,0) is $C1.
void FillDocument(TCharacterDocument& document)
{
    document.SetGraphicsMode(agmHiresChar);
    TAtariColorRegisters registers = DefaultColorRegisters();
    // Exported as the last entry of color_registers, where the manifest test expects $0E.
    registers[TAtariColorRegister::acrCOLBK] = 0x0E;
    document.SetColorRegisters(registers);
    document.Screen().Resize(3, 2);
    // The two sets must differ so that swapped sets are noticed: set 0 gets 0x11 at byte 1 and a
    // count of 5, set 1 gets 0x22 at byte 9 and a count of 128.
    for (int s = 0; s < 2; ++s) {
        TCharacterSet& set = document.AddCharacterSet();
        set.SetByte(s * 8 + 1, static_cast<std::uint8_t>(0x11 * (s + 1)));
        set.SetUsedCount(s == 0 ? 5 : 128);
    }
    document.Screen().SetLineCharacterSet(0, 1);
    // These are the first and the last cell, so a wrong row order or row width moves at least one
    // of them in the screen file.
    document.Screen().SetCell(0, 0, 0xC1);
    document.Screen().SetCell(2, 1, 0x05);
}

// Compares the sizes and the number of sets before the loops, so that the indexes taken from one
// document are also valid in the other. It does not look at PreserveOnOptimization or
// SourceFileName; tests that care about those check them on their own.
bool SameDocument(const TCharacterDocument& a, const TCharacterDocument& b)
{
    if (a.GraphicsMode() != b.GraphicsMode() || !(a.ColorRegisters() == b.ColorRegisters())) return false;
    if (a.Screen().Width() != b.Screen().Width() || a.Screen().Height() != b.Screen().Height()) return false;
    if (a.CharacterSetCount() != b.CharacterSetCount()) return false;
    for (int i = 0; i < a.CharacterSetCount(); ++i)
        if (a.GetCharacterSet(i).ToBytes() != b.GetCharacterSet(i).ToBytes() ||
            a.GetCharacterSet(i).Count() != b.GetCharacterSet(i).Count())
            return false;
    for (int y = 0; y < a.Screen().Height(); ++y) {
        if (a.Screen().GetLineCharacterSet(y) != b.Screen().GetLineCharacterSet(y)) return false;
        for (int x = 0; x < a.Screen().Width(); ++x)
            if (a.Screen().GetCell(x, y) != b.Screen().GetCell(x, y)) return false;
    }
    return true;
}

TEST(CharacterFileSet, ManifestNameKeepsOrReplacesTheExtension)
{
    // The extension is matched without regard to case and the name then keeps its own spelling.
    // Another extension is replaced, and a folder in front stays.
    EXPECT_EQ(ChrmetaFileName("scene.CHRMETA"), std::filesystem::path("scene.CHRMETA"));
    EXPECT_EQ(ChrmetaFileName("scene.scr"), std::filesystem::path("scene.chrmeta"));
    EXPECT_EQ(ChrmetaFileName("dir/scene"), std::filesystem::path("dir/scene.chrmeta"));
}

TEST(CharacterFileSet, ExportWritesTheDocumentedFilesAndImportRestoresTheDocument)
{
    TTestFolder folder;
    TCharacterDocument document;
    FillDocument(document);
    // The name given is that of the screen file, yet the manifest still lands in scene.chrmeta.
    ExportCharacterModeFiles(folder / "scene.scr", &document);

    EXPECT_EQ(ReadFile(folder / "scene.chrmeta"),
              "format=OrvikChar\r\nversion=1\r\nscreen=scene.scr\r\ncharset=scene.fnt\r\ncharmap=scene.charmap\r\n"
              "width=3\r\nheight=2\r\ncharset_count=2\r\ncharset_used_counts=5,128\r\ngraphics_mode=hires_char\r\n"
              "tile_width=8\r\ntile_height=8\r\nbits_per_pixel=1\r\nattribute=inverse\r\n"
              "color_registers=$00,$00,$00,$00,$28,$CA,$94,$48,$0E\r\n");
    EXPECT_EQ(ReadFile(folder / "scene.charmap"), "# charset index per character row\r\n1\r\n0\r\n");
    // The length is passed because the data holds zero bytes, where a plain literal would end.
    // Cells are stored row by row: cell (2,1) on a width of 3 is byte 1 * 3 + 2 = 5.
    EXPECT_EQ(ReadFile(folder / "scene.scr"), std::string("\xC1\0\0\0\0\x05", 6));
    // Whole sets are written whatever their used count: 2 * 1024 = 2048 bytes.
    EXPECT_EQ(ReadFile(folder / "scene.fnt").size(), 2048u);

    TCharacterDocument imported;
    ImportCharacterModeFiles(folder / "scene.chrmeta", &imported);
    EXPECT_TRUE(SameDocument(imported, document));
    // An import marks its sets as protected and records the font file's name without its folder.
    // SameDocument would not notice if either were lost.
    EXPECT_TRUE(imported.GetCharacterSet(1).PreserveOnOptimization());
    EXPECT_EQ(imported.GetCharacterSet(1).SourceFileName(), "scene.fnt");
}

TEST(CharacterFileSet, AFailedExportReplacesNoneOfTheFiles)
{
    TTestFolder folder;
    TCharacterDocument document;
    FillDocument(document);
    ExportCharacterModeFiles(folder / "scene.chrmeta", &document);
    const std::string manifest = ReadFile(folder / "scene.chrmeta");
    const std::string lineMap = ReadFile(folder / "scene.charmap");

    // The screen codes go first and cannot be replaced: the other three files stay as they were.
    std::filesystem::remove(folder / "scene.scr");
    // A folder under the file's name makes the replacement fail without relying on access rights,
    // which a privileged user could bypass.
    std::filesystem::create_directory(folder / "scene.scr");
    // The new width would turn width=3 into width=5, so a manifest that was replaced in spite of
    // the failure would differ from the saved text.
    document.Screen().Resize(5, 2);
    EXPECT_THROW(ExportCharacterModeFiles(folder / "scene.chrmeta", &document), EWriteError);
    EXPECT_EQ(ReadFile(folder / "scene.chrmeta"), manifest);
    EXPECT_EQ(ReadFile(folder / "scene.charmap"), lineMap);
    // The four entries are the manifest, the fonts, the line map and the folder in place of the
    // screen file. A temporary file left by the failed export would make five.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 4);
}

// A valid five-colour set of 2x2 cells with one set, written with the given manifest changes.
struct TFileSet {
    // Holds no tile size, bits per pixel, attribute, used counts or registers. An import accepts
    // that, so a test can add one such key and know that it alone causes the error.
    std::vector<std::pair<std::string, std::string>> Manifest = {
        {"format", "OrvikChar"}, {"screen", "a.scr"},  {"charset", "a.fnt"},        {"charmap", "a.charmap"},
        {"width", "2"},          {"height", "2"},      {"charset_count", "1"},      {"graphics_mode", "five_color_char"},
    };
    // The data must fit the manifest: 2 * 2 cells need 4 screen bytes, one set needs 1024 font
    // bytes, and two rows need two line map entries.
    std::string Screen = std::string("\x01\x02\x83\x04", 4);
    std::string Fonts = std::string(1024, '\x0F');
    std::string LineMap = "0\r\n0\r\n";

    // Removes the key's old entry first, so a key is not written twice, then adds the new one at
    // the end. With nullopt the key is just removed, which differs from an empty value: that one
    // is still written as "key=".
    TFileSet& Set(const std::string& key, std::optional<std::string> value)
    {
        std::erase_if(Manifest, [&](const auto& kv) { return kv.first == key; });
        if (value) Manifest.emplace_back(key, *value);
        return *this;
    }
    // The data files keep these fixed names even when a changed manifest points elsewhere.
    void Write(const TTestFolder& folder) const
    {
        std::string text;
        for (const auto& [key, value] : Manifest) text += key + "=" + value + "\r\n";
        WriteFile(folder / "a.chrmeta", text);
        WriteFile(folder / "a.scr", Screen);
        WriteFile(folder / "a.fnt", Fonts);
        WriteFile(folder / "a.charmap", LineMap);
    }
};

TEST(CharacterFileSet, ManifestDefaultsAndLenientFields)
{
    TTestFolder folder;
    TFileSet files;
    // Without a mode the import falls back to five colours. The register list mixes a hex and a
    // decimal value, is split by a semicolon and stops after two entries.
    files.Set("graphics_mode", std::nullopt).Set("color_registers", "$0E;12");
    // Comments, also indented ones, and blank lines do not count as rows, so just the two "0"
    // lines remain for the height of 2.
    files.LineMap = "# rows\r\n\r\n0\r\n   \r\n  # more\r\n0\r\n";
    files.Write(folder);
    TCharacterDocument document;
    // Given the screen file's name, the import still finds the manifest beside it.
    ImportCharacterModeFiles(folder / "a.scr", &document);
    EXPECT_EQ(document.GraphicsMode(), agmFiveColorChar);
    // Registers that the short list does not reach keep their defaults.
    TAtariColorRegisters expected = DefaultColorRegisters();
    expected[std::size_t{0}] = 0x0E;
    expected[std::size_t{1}] = 12;
    EXPECT_EQ(document.ColorRegisters(), expected);
    // Row 1, column 0 on a width of 2 is byte 2 of the screen data, and its bit 7 is kept.
    EXPECT_EQ(document.Screen().GetCell(0, 1), 0x83);
    // With no used counts in the manifest, the set counts as fully used.
    EXPECT_EQ(document.GetCharacterSet(0).Count(), 128);
}

struct TBadSet {
    const char* Name;
    TFileSet Files;
    std::string Message;
};

TFileSet With(std::initializer_list<std::pair<std::string, std::optional<std::string>>> changes)
{
    TFileSet files;
    for (const auto& [key, value] : changes) files.Set(key, value);
    return files;
}

// Leaves the manifest at its default. The test of bad sets relies on this to tell data errors from
// manifest errors.
TFileSet WithData(std::string screen, std::string fonts, std::string lineMap)
{
    TFileSet files;
    files.Screen = std::move(screen);
    files.Fonts = std::move(fonts);
    files.LineMap = std::move(lineMap);
    return files;
}

TEST(CharacterFileSet, BadSetsFailWithTheirMessageAndLeaveTheDocumentAlone)
{
    const std::string screen(4, '\0');
    const std::string font(1024, '\0');
    // Most entries break one rule of a set that is otherwise valid. A height of 2049 is one above
    // the limit, and a tile width of 8 would suit hires but not five colours, which need 4. With
    // one set, 0 is the sole valid index, so 1 is refused. Text that is no number reads as -1;
    // that line map also has too few rows, but the bad index is reported first.
    const TBadSet cases[] = {
        {"format", With({{"format", "Other"}}), "To nie jest manifest trybu znakowego Orvik."},
        {"no width", With({{"width", std::nullopt}}), "Manifest zawiera niepoprawny rozmiar ekranu znakowego."},
        {"huge height", With({{"height", "2049"}}), "Manifest zawiera niepoprawny rozmiar ekranu znakowego."},
        {"no sets", With({{"charset_count", "x"}}), "Manifest nie zawiera liczby zestawow znakow."},
        {"bitmap mode", With({{"graphics_mode", "mono_hires"}}), "Manifest wskazuje tryb, ktory nie jest trybem znakowym."},
        {"tile width", With({{"tile_width", "8"}}), "Manifest wskazuje szerokosc znaku 8, ale tryb 5 kolorow znakowy wymaga 4."},
        {"tile height", With({{"tile_height", "16"}}),
         "Manifest wskazuje wysokosc znaku 16, ale tryb 5 kolorow znakowy wymaga 8."},
        {"bpp", With({{"bits_per_pixel", "1"}}), "Manifest wskazuje 1 bpp, ale tryb 5 kolorow znakowy wymaga 2 bpp."},
        {"attribute", With({{"attribute", "inverse"}}),
         "Manifest wskazuje znaczenie atrybutu \"inverse\", ale tryb 5 kolorow znakowy wymaga \"bit7\"."},
        {"parent folder", With({{"screen", "../a.scr"}}), "Manifest wskazuje niedozwolona nazwe pliku: \"../a.scr\"."},
        {"sub folder", With({{"charset", "sub\\a.fnt"}}), "Manifest wskazuje niedozwolona nazwe pliku: \"sub\\a.fnt\"."},
        {"root", With({{"charmap", "/etc/a.charmap"}}), "Manifest wskazuje niedozwolona nazwe pliku: \"/etc/a.charmap\"."},
        {"dots", With({{"screen", ".."}}), "Manifest wskazuje niedozwolona nazwe pliku: \"..\"."},
        {"empty", With({{"screen", ""}}), "Manifest wskazuje niedozwolona nazwe pliku: \"\"."},
        {"set count", WithData(screen, std::string(2048, '\0'), "0\r\n0\r\n"),
         "Plik charsetow zawiera 2 zestawow, manifest oczekuje 1."},
        {"font size", WithData(screen, std::string(1000, '\0'), "0\r\n0\r\n"),
         "Plik charsetow musi miec rozmiar bedacy wielokrotnoscia 1024 bajtow."},
        {"extra row", WithData(screen, font, "0\r\n0\r\n0\r\n"), "Mapa linii znakowych ma za duzo wierszy."},
        {"missing row", WithData(screen, font, "0\r\n"), "Mapa linii znakowych ma 1 wierszy, oczekiwano 2."},
        {"bad set", WithData(screen, font, "0\r\n1\r\n"), "Linia znakowa 1 wskazuje nieistniejacy zestaw znakow 1."},
        {"not a number", WithData(screen, font, "zero\r\n"), "Linia znakowa 0 wskazuje nieistniejacy zestaw znakow -1."},
        {"screen size", WithData(std::string(5, '\0'), font, "0\r\n0\r\n"),
         "Mapa ekranu znakowego ma 5 bajtow, oczekiwano 4."},
    };
    for (const TBadSet& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestFolder folder;
        c.Files.Write(folder);
        // Both start with the same content, so a failed import that changed the mode, the size or
        // the sets of one of them shows as a difference.
        TCharacterDocument document, original;
        FillDocument(document);
        FillDocument(original);
        EXPECT_EQ(MessageOf([&] { ImportCharacterModeFiles(folder / "a.chrmeta", &document); }), c.Message);
        EXPECT_TRUE(SameDocument(document, original));
        // The manifest alone is refused for what the import refuses in it, and for nothing else.
        EXPECT_EQ(MessageOf([&] { ReadCharacterManifestScreen(folder / "a.scr"); }),
                  c.Files.Manifest == TFileSet().Manifest ? "<no error>" : c.Message);
    }
}

// The screen and its picture come from the manifest alone, before a data file exists: a cell is
// 8 pixels wide in hires and 4 in the other character modes, 8 high in all.
TEST(CharacterFileSet, TheManifestAloneGivesTheScreenAndThePictureItDraws)
{
    // The picture size is cells times cell size: 300 * 8 and 600 * 4 both give 2400, and 4 * 8
    // gives 32. The last case uses the largest accepted height: 2048 * 8 = 16384.
    const struct {
        const char* Mode; // none: five colours
        const char* Width;
        const char* Height;
        TAtariGraphicsMode Expected;
        int PictureWidth, PictureHeight;
    } cases[] = {
        {"hires_char", "300", "4", agmHiresChar, 2400, 32},
        {"five_color_char", "600", "4", agmFiveColorChar, 2400, 32},
        {nullptr, "2048", "2048", agmFiveColorChar, 8192, 16384},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Width);
        TTestFolder folder;
        // The null check must come before the conversion, because a std::string cannot be built
        // from a null pointer. The nullopt then removes the mode from the manifest.
        const TFileSet files = With({{"graphics_mode", c.Mode ? std::optional<std::string>(c.Mode) : std::nullopt},
                                     {"width", c.Width},
                                     {"height", c.Height}});
        files.Write(folder);
        // With the data files gone, a reader that tried to open one of them would fail.
        for (const char* data : {"a.scr", "a.fnt", "a.charmap"}) std::filesystem::remove(folder / data);
        const TCharacterManifestScreen screen = ReadCharacterManifestScreen(folder / "a.chrmeta");
        EXPECT_EQ(screen.Width, std::stoi(c.Width));
        EXPECT_EQ(screen.Height, std::stoi(c.Height));
        EXPECT_EQ(screen.GraphicsMode, c.Expected);
        EXPECT_EQ(screen.PictureWidth(), c.PictureWidth);
        EXPECT_EQ(screen.PictureHeight(), c.PictureHeight);
    }
}

TEST(CharacterFileSet, MissingDocumentsAndFiles)
{
    TTestFolder folder;
    TCharacterDocument empty;
    EXPECT_EQ(MessageOf([&] { ExportCharacterModeFiles(folder / "x", nullptr); }), "Brak dokumentu znakowego do eksportu.");
    EXPECT_EQ(MessageOf([&] { ExportCharacterModeFiles(folder / "x", &empty); }),
              "Dokument znakowy nie zawiera zestawow znakow.");
    // The document is checked before writing starts, so a refused export leaves no manifest.
    EXPECT_FALSE(std::filesystem::exists(folder / "x.chrmeta"));
    EXPECT_EQ(MessageOf([&] { ImportCharacterModeFiles(folder / "x", nullptr); }), "Brak dokumentu znakowego do importu.");
    // The document is valid here, and the error comes from the absent manifest.
    EXPECT_THROW(ImportCharacterModeFiles(folder / "x", &empty), EFOpenError);

    TFileSet files;
    files.Write(folder);
    // The manifest and the other two data files are in order, so the import gets as far as the
    // line map. The document must still be without sets afterwards, which means nothing is stored
    // before all files have been read.
    std::filesystem::remove(folder / "a.charmap");
    EXPECT_THROW(ImportCharacterModeFiles(folder / "a.chrmeta", &empty), EFOpenError);
    EXPECT_EQ(empty.CharacterSetCount(), 0);
}

TEST(CharacterFileSet, SetsFileAppendsProtectedSets)
{
    TTestFolder folder;
    WriteFile(folder / "dir" / "two.fnt", std::string(2048, '\x01'));
    TCharacterDocument document;
    document.AddCharacterSet();
    // An expected count of 0 accepts any number of sets; the later call with 3 shows that another
    // count must match. The new sets follow the one already there, as 1 and 2, and that one stays
    // unprotected.
    LoadCharacterSetsFile(folder / "dir" / "two.fnt", 0, &document);
    ASSERT_EQ(document.CharacterSetCount(), 3);
    EXPECT_FALSE(document.GetCharacterSet(0).PreserveOnOptimization());
    EXPECT_TRUE(document.GetCharacterSet(2).PreserveOnOptimization());
    EXPECT_EQ(document.GetCharacterSet(2).SourceFileName(), "two.fnt");
    // Byte 1023 is the last of its set, so the second set was read to the end of the file.
    EXPECT_EQ(document.GetCharacterSet(2).GetByte(1023), 1);
    EXPECT_EQ(MessageOf([&] { LoadCharacterSetsFile(folder / "dir" / "two.fnt", 3, &document); }),
              "Plik charsetow zawiera 2 zestawow, manifest oczekuje 3.");
    // A refused file adds none of its sets.
    EXPECT_EQ(document.CharacterSetCount(), 3);
}

TEST(CharacterFileSet, DataFilesThatLinkOutOfTheManifestsFolderAreRefusedLikeNamesWithAPath)
{
    namespace fs = std::filesystem;
    const struct {
        const char* Key;
        const char* Data;
        bool Outside;
    } cases[] = {
        {"screen", "a.scr", true}, {"charset", "a.fnt", true}, {"charmap", "a.charmap", true}, {"charset", "a.fnt", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Key) + (c.Outside ? " out" : " beside"));
        TTestFolder outside;
        TTestFolder folder;
        TFileSet files;
        // The name in the manifest has no path in it, so a check of the name alone would let it
        // pass; the link has to be followed to see where the data lies.
        files.Set(c.Key, "link");
        files.Write(folder);
        // The data file moves away (out of the folder, or to another name beside it) behind a link.
        const fs::path moved = c.Outside ? outside / c.Data : folder / ("moved-" + std::string(c.Data));
        fs::rename(folder / c.Data, moved);
        fs::create_symlink(moved, folder / "link");
        TCharacterDocument document, original;
        FillDocument(document);
        FillDocument(original);
        const std::string message = MessageOf([&] { ImportCharacterModeFiles(folder / "a.chrmeta", &document); });
        EXPECT_EQ(message, c.Outside ? "Manifest wskazuje niedozwolona nazwe pliku: \"link\"." : "<no error>");
        // A refused import must leave the document alone, and an accepted one must change it: the
        // hires screen of 3x2 cells with two sets becomes a five-colour one of 2x2 with one set.
        EXPECT_EQ(SameDocument(document, original), c.Outside);
    }
}

} // namespace
} // namespace orvik
