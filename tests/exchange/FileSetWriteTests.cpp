/*
 * Checks that an export made of several files either replaces the whole set or leaves the old one
 * untouched. The Writers table pairs each exporter with a function that writes version 1 or 2 of a
 * small document and with the name of one file whose replacement is made to fail. The single test
 * runs the same steps on each row: write version 1, block that file, write version 2 over it and
 * compare the folder before and after.
 */
#include "exchange/RawExchangeFiles.h"
#include "exchange/SprFiles.h"
#include "exchange/TileMapExport.h"
#include "exchange/WorldMapExport.h"

#include "exchange/ExchangeTestSupport.h"
#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"
#include "model/PmgGraphics.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "support/CharacterCells.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvik::file_set_write_tests {
namespace {

namespace fs = std::filesystem;
using test::Cell;

// A writer of several files that belong together; version 1 and 2 of one small document differ in
// more than the file the writer replaces last.
struct TSetWriter {
    const char* Name;
    std::function<void(const fs::path& folder, int version)> Write;
    // Must match the file name the writer produces inside the folder, because the test uses it
    // both as the key to erase from the folder contents and as the path to block.
    const char* LaterFile;
};

void AddCharacterSet(TCharacterDocument& document) { document.AddCharacterSet().SetUsedCount(128); }

const TSetWriter Writers[] = {
    {"SPR tiles and layout",
     [](const fs::path& folder, int version) {
         TPixelImage image(8, 8);
         // The version is stored as a pixel value, so both versions have the same size and the
         // same file names and differ only in content.
         image.SetPixel(0, 0, static_cast<std::uint8_t>(version));
         ExportSprFile(folder / "t.spr", image, TMaskLayer(8, 8), TSpriteExportMaskPacking::sempGraphicsMode,
                       TSpriteExportContent::secImageAndMask, TAtariGraphicsMode::agmFourColorWide, 8, 8);
     },
     "t.sprmap"},
    {"tile set data and sidecar",
     [](const fs::path& folder, int version) {
         TCharacterDocument document;
         AddCharacterSet(document);
         TTileSet tiles(1, "t");
         tiles.AddTile("a", 1, 1, Cell(0, version));
         ExportTileSetData(folder / "t.tileset", &tiles, &document, TCharacterCellExportFormat::cefCharsetAndScreenByte);
     },
     "t.tileset.json"},
    {"tile map data and sidecar",
     [](const fs::path& folder, int version) {
         TCharacterDocument document;
         AddCharacterSet(document);
         const TCharacterMap map(1, "m", TCharacterMapKind::cmkMap, 2, 1, Cell(0, version));
         ExportTileMapData(folder / "t.map", &map, &document, {});
     },
     "t.map.json"},
    {"PMG object files",
     [](const fs::path& folder, int version) {
         TPmgDocument pmg;
         pmg.SetPlayerByte(0, 0, static_cast<std::uint8_t>(version));
         pmg.SetMissileLineByte(0, static_cast<std::uint8_t>(version));
         WritePmgObjectFiles(folder / "s.pmgset", &pmg);
     },
     "s_m3.pmg"},
    {"world map export",
     [](const fs::path& folder, int version) {
         const TAtariPalette palette;
         TScreenWorldProject project;
         // The version goes into the screen's picture and not into the map, since the change has
         // to show in a file other than w.worldmap.json, which is left out of the comparison.
         project.AddScreenWithId(1, "a", 8, 4).Image().SetPixel(0, 0, static_cast<std::uint8_t>(version));
         TWorldMap& map = project.AddMapWithId(2, "w", 1, 1);
         map.SetScreenId(0, 0, 1);
         ExportWorldMap(folder / "w.worldmap.json", &map, &project, DefaultWorldMapExportOptions(), &palette);
     },
     "w.worldmap.json"},
};

TEST(FileSets, AFailureOnALaterFileLeavesTheWholeSetAsItWas)
{
    for (const TSetWriter& writer : Writers) {
        SCOPED_TRACE(writer.Name);
        test::TTestFolder folder;
        writer.Write(folder.Path(), 1);
        {
            test::TTestFolder other;
            writer.Write(other.Path(), 2);
            // Without this check a writer whose versions differed only in the later file would
            // pass even if it never restored anything.
            auto first = test::FolderContents(folder.Path()), second = test::FolderContents(other.Path());
            first.erase(writer.LaterFile);
            second.erase(writer.LaterFile);
            ASSERT_NE(first, second) << "the new version must change a file written before the later one";
        }

        // A folder in the later file's place: its rename fails after the others were renamed.
        fs::remove(folder / writer.LaterFile);
        // The file inside keeps the folder from being empty, so a rename cannot simply replace it.
        folder.Write(std::string(writer.LaterFile) + "/inside", "kept");
        // Taken after the blocking folder is in place, so the comparison also covers that folder
        // and would show leftover temporary files.
        const auto before = test::FolderContents(folder.Path());
        EXPECT_THROW(writer.Write(folder.Path(), 2), EWriteError);
        EXPECT_EQ(test::FolderContents(folder.Path()), before);
    }
}

} // namespace
} // namespace orvik::file_set_write_tests
