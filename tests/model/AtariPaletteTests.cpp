/*
 * Tests loading ACT palettes from files and streams, choosing a readable text colour, and finding
 * the palette folder and its files. The loading tests put a good palette in first, so that a
 * failed load can be seen to leave the colours and names as they were. The search tests build a
 * folder tree under a temporary directory and point the program path into it. Palettes installed
 * on the machine could also be found, so checks that expect an empty result run only without them.
 */
#include "model/AtariPalette.h"

#include "platform/Errors.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace orvik {
namespace {

namespace fs = std::filesystem;

// ACT data whose colour i is (i, 255 - i, seed + i), padded or cut to the given size.
std::string ActData(std::size_t size, int seed)
{
    std::string data;
    for (int i = 0; i < 256; ++i) {
        data += static_cast<char>(i);
        data += static_cast<char>(255 - i);
        // The blue byte wraps: with seed 7, colour 255 has (7 + 255) & 0xFF = 6.
        data += static_cast<char>((seed + i) & 0xFF);
    }
    // 767 cuts off the last blue byte, and 772 adds four bytes behind the colours.
    data.resize(size, '\x7F');
    return data;
}

// A temporary directory of its own for each test, removed with its contents when the object goes
// out of scope. The destructor also drops the program path override, so a test that sets one must
// hold a TempFolder, or the path would leak into later tests.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "orvik-palette-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the pattern holds the real path
        // afterwards.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        FPath = pattern;
    }
    ~TempFolder()
    {
        SetProgramFilePathOverride(std::nullopt);
        std::error_code ec;
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        fs::remove_all(FPath, ec);
    }
    const fs::path& Path() const { return FPath; }
    fs::path Write(const fs::path& relative, const std::string& data) const
    {
        const fs::path file = FPath / relative;
        fs::create_directories(file.parent_path());
        // The temporary stream is closed at the end of this statement, so the data can be read as
        // soon as Write returns.
        std::ofstream(file, std::ios::binary) << data;
        return file;
    }

private:
    fs::path FPath;
};

TEST(AtariPalette, StartsWithTheGreyRamp)
{
    const TAtariPalette palette;
    EXPECT_EQ(palette.DisplayName(), "brak palety");
    EXPECT_EQ(palette.FileName(), "");
    EXPECT_EQ(palette.Color(0), 0u);
    EXPECT_EQ(palette.Color(0x94), 0x949494u);
    EXPECT_EQ(palette.Color(255), 0xFFFFFFu);
}

TEST(AtariPalette, ActFilesBySize)
{
    TempFolder folder;
    struct Case { std::size_t Size; bool Loads; };
    const Case cases[] = {{767, false}, {768, true}, {772, true}, {0, false}};
    for (const auto& c : cases) {
        TAtariPalette palette;
        // Loaded first in every case, so a refused file has something it could wrongly overwrite.
        const fs::path old = folder.Write("Old.act", ActData(768, 40));
        palette.LoadFromActFile(old.string());
        const fs::path file = folder.Write("pal/Real.ACT", ActData(c.Size, 7));
        if (c.Loads) {
            palette.LoadFromActFile(file.string());
            EXPECT_EQ(palette.DisplayName(), "Real");
            EXPECT_EQ(palette.FileName(), file.string());
            EXPECT_EQ(palette.Color(0), RGBToColor(0, 255, 7)); // red in the lowest byte
            EXPECT_EQ(palette.Color(255), RGBToColor(255, 0, 6));
        } else {
            try {
                palette.LoadFromActFile(file.string());
                ADD_FAILURE() << c.Size << " bytes loaded";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), "Dane palety ACT sa za krotkie. Oczekiwano 768 bajtow RGB.");
            }
            EXPECT_EQ(palette.DisplayName(), "Old");
            EXPECT_EQ(palette.FileName(), old.string());
            EXPECT_EQ(palette.Color(0), RGBToColor(0, 255, 40));
        }
    }
}

TEST(AtariPalette, StreamsAndMissingFiles)
{
    TAtariPalette palette;
    std::istringstream stream("xy" + ActData(768, 1));
    stream.seekg(2); // reads from the stream's position
    palette.LoadFromActStream(stream, "Pamiec");
    EXPECT_EQ(palette.DisplayName(), "Pamiec");
    EXPECT_EQ(palette.FileName(), "");
    EXPECT_EQ(palette.Color(1), RGBToColor(1, 254, 2));

    std::istringstream shortStream("xy" + ActData(768, 1));
    // The text has 770 bytes, so from position 3 only 767 remain, one too few.
    shortStream.seekg(3);
    EXPECT_THROW(palette.LoadFromActStream(shortStream, "Inna"), Exception);
    EXPECT_EQ(palette.DisplayName(), "Pamiec");
    // A failed load puts the stream back where the caller had it.
    EXPECT_EQ(shortStream.tellg(), 3);

    TempFolder folder;
    EXPECT_THROW(palette.LoadFromActFile((folder.Path() / "none.act").string()), EInOutError);
    // A path that exists but is a folder fails like a missing file.
    EXPECT_THROW(palette.LoadFromActFile(folder.Path().string()), EInOutError);
    EXPECT_EQ(palette.DisplayName(), "Pamiec");
    EXPECT_EQ(palette.Color(1), RGBToColor(1, 254, 2));
}

TEST(AtariPalette, ContrastTextColor)
{
    struct Case { std::uint8_t R, G, B; TColor Expected; };
    // The switch lies between grey 140 and grey 141. Pure green and pure red have the same plain
    // average, 85, yet need different text colours, so the channels must be weighted.
    const Case cases[] = {
        {140, 140, 140, 0xFFFFFF}, {141, 141, 141, 0}, {0, 0, 0, 0xFFFFFF},
        {255, 255, 255, 0},        {0, 255, 0, 0},     {255, 0, 0, 0xFFFFFF},
    };
    for (const auto& c : cases) EXPECT_EQ(ContrastTextColor(RGBToColor(c.R, c.G, c.B)), c.Expected) << int(c.R);
}

// The search starts at the program's folder, never at the current one.
TEST(AtariPalette, PaletteFolderSearch)
{
    const bool installed = fs::is_directory(InstalledDataFolder() / "palettes");
    TempFolder folder;
    // Only the folder is created: the search works from the path and needs no program file.
    const fs::path program = folder.Path() / "l6/l5/l4/l3/l2/l1/bin/orvik";
    fs::create_directories(program.parent_path());
    SetProgramFilePathOverride(program);

    struct Case { const char* Where; bool Found; };
    // bin is the program's folder; l5 is the fifth parent, l6 the sixth.
    const Case cases[] = {{"l6/l5/l4/l3/l2/l1/bin", true}, {"l6/l5/l4/l3", true}, {"l6/l5", true}, {"l6", false}};
    for (const auto& c : cases) {
        const fs::path palettes = folder.Path() / c.Where / "palettes";
        fs::create_directories(palettes);
        const std::string found = TAtariPalette::FindPaletteDirectory();
        if (c.Found) {
            // Joining an empty path adds the trailing separator that the search result carries.
            EXPECT_EQ(found, (palettes.lexically_normal() / "").string()) << c.Where;
        } else if (!installed) {
            EXPECT_EQ(found, "") << c.Where;
        }
        // Without this, a nearer folder left by one case would be found in place of the next one.
        fs::remove_all(palettes);
    }

    // A plain file named "palettes" is no folder and does not end the search.
    folder.Write("l6/l5/l4/l3/l2/l1/bin/palettes", "");
    // l2 is the second parent, so the search has to pass the plain file in bin to get here.
    const fs::path above = folder.Path() / "l6/l5/l4/l3/l2/palettes";
    fs::create_directories(above);
    EXPECT_EQ(TAtariPalette::FindPaletteDirectory(), (above.lexically_normal() / "").string());
    fs::remove_all(above);

    // A folder in the current directory is not looked at.
    fs::create_directories(folder.Path() / "cwd/palettes");
    // The current directory belongs to the whole process, so it is restored before anything is
    // checked and before the temporary folder is removed.
    const fs::path previous = fs::current_path();
    fs::current_path(folder.Path() / "cwd");
    const std::string found = TAtariPalette::FindPaletteDirectory();
    fs::current_path(previous);
    if (!installed) {
        EXPECT_EQ(found, "");
    }
}

TEST(AtariPalette, PaletteFilesIgnoreCase)
{
    if (fs::is_directory(InstalledDataFolder() / "palettes")) GTEST_SKIP() << "installed palettes present";
    TempFolder folder;
    SetProgramFilePathOverride(folder.Path() / "bin/orvik");
    fs::create_directories(folder.Path() / "bin");
    EXPECT_TRUE(TAtariPalette::FindPaletteFiles().empty());

    // The last three must be left out: one has another extension, one has no extension at all, and
    // one merely begins with the right one.
    for (const char* name : {"z.act", "Altirra.ACT", "a.act", "B.Act", "readme.txt", "act", "x.actx"})
        folder.Write(fs::path("bin/palettes") / name, ActData(768, 0));
    // A folder with a matching name is not a palette file.
    fs::create_directories(folder.Path() / "bin/palettes/folder.act");

    const fs::path dir = (folder.Path() / "bin/palettes").lexically_normal();
    std::vector<std::string> expected;
    // Sorted without regard to case. Plain byte order would put Altirra.ACT and B.Act before
    // a.act.
    for (const char* name : {"a.act", "Altirra.ACT", "B.Act", "z.act"}) expected.push_back((dir / name).string());
    EXPECT_EQ(TAtariPalette::FindPaletteFiles(), expected);
}

} // namespace
} // namespace orvik
