/*
 * Turns tile sets and character maps into raw cell bytes with a JSON description beside them. The
 * two raw exports run in a fixed order: check the cells, encode them into one buffer, describe
 * that buffer in JSON, then stage both files and commit them together. The encoder checks nothing
 * itself, so it depends on the earlier pass having covered the same cells. The manifest export
 * shares the checks but fills a copy of the character document and hands it to
 * ExportCharacterModeFiles instead of encoding bytes here.
 */
#include "exchange/TileMapExport.h"

#include "model/CharacterGraphics.h"
#include "model/TileGraphics.h"
#include "model/files/CharacterFileSet.h"
#include "platform/AppText.h"
#include "platform/AtomicFile.h"
#include "platform/Format.h"
#include "platform/Json.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <vector>

namespace orvik::tile_map_export_cpp {
namespace {

using enum TCharacterCellExportFormat;

// A flat index gives each set 128 values, so 256 sets fill exactly the low 15 bits: set 255,
// character 127 is 255 * 128 + 127 = 32767. Bit 15 is then left for the attribute.
constexpr int FlatIndexMaxCharacterSets = 256;

// Raises at the first problem found. The order matters: the set index is proved valid before it is
// used to fetch the set whose count limits the character index.
void CheckCell(const TCharacterCellRef& cell, const TCharacterDocument& document, TCharacterCellExportFormat format)
{
    // None of the output formats has room for flags, so a cell that carries some is refused
    // instead of losing them silently.
    if (cell.Flags != 0)
        throw ETileGraphicsError(
            AppMessageTextFmt("Komorka zawiera nieobslugiwane flagi: $%s.", {Format("%.2x", {cell.Flags})}));
    if (cell.CharacterSetIndex >= document.CharacterSetCount())
        throw ETileGraphicsError(
            AppMessageTextFmt("Komorka wskazuje nieistniejacy charset %d.", {cell.CharacterSetIndex}));
    if (cell.CharacterIndex >= document.GetCharacterSet(cell.CharacterSetIndex).Count())
        throw ETileGraphicsError(AppMessageTextFmt("Komorka wskazuje nieistniejacy znak %d w charsecie %d.",
                                                   {cell.CharacterIndex, cell.CharacterSetIndex}));
    // Set 256 would give 256 * 128 = 32768, which is the attribute bit itself, and the cell would
    // read back as set 0 with the attribute on.
    if (format == cefFlatIndex16 && cell.CharacterSetIndex >= FlatIndexMaxCharacterSets)
        throw ETileGraphicsError(AppMessageTextFmt(
            "Plaski indeks 16-bit obsluguje najwyzej 256 charsetow, znaleziono indeks %d.", {cell.CharacterSetIndex}));
}

// Appends as many bytes as CellExportFormatByteCount reports for the format; the two must change
// together, as the sidecar's cell size comes from there. An unknown format appends nothing, so
// callers ask for the byte count first, which raises.
void AppendCell(std::vector<std::uint8_t>& out, const TCharacterCellRef& cell, TCharacterCellExportFormat format)
{
    switch (format) {
    case cefScreenByte:
        out.push_back(cell.ScreenByte());
        return;
    // The set index goes low byte first: set 258 is written as 02 01, then the screen byte.
    case cefCharsetAndScreenByte:
        out.push_back(static_cast<std::uint8_t>(cell.CharacterSetIndex & 0xFF));
        out.push_back(static_cast<std::uint8_t>(cell.CharacterSetIndex >> 8));
        out.push_back(cell.ScreenByte());
        return;
    // Set 2, character 5 with the attribute gives 256 + 5 + 32768 = 0x8105, written as 05 81. The
    // mask keeps the character inside its set's 128 values, so it cannot spill into the next set.
    case cefFlatIndex16: {
        const unsigned value = cell.CharacterSetIndex * 128u + (cell.CharacterIndex & 0x7Fu) + (cell.Attribute ? 0x8000u : 0u);
        out.push_back(static_cast<std::uint8_t>(value & 0xFF));
        out.push_back(static_cast<std::uint8_t>(value >> 8));
        return;
    }
    }
}

std::string SidecarText(const TJson& root)
{
    TJsonWriteOptions options;
    options.Indent = 2;
    return WriteJson(root, options);
}

// The suffix is added to the whole name, not put in place of the extension: level.bin gives
// level.bin.json, so level.bin and level.dat in one folder keep separate sidecars.
std::filesystem::path SidecarFileName(const std::filesystem::path& dataFile)
{
    std::filesystem::path sidecar = dataFile;
    sidecar += ".json";
    return sidecar;
}

void WriteDataAndSidecar(const std::filesystem::path& dataFile, const std::vector<std::uint8_t>& data,
                         const std::string& sidecar)
{
    TAtomicFileGroup files;
    files.Stage(dataFile, data);
    // The sidecar starts with the UTF-8 byte order mark, so a loader has to accept it before the
    // first brace.
    files.Stage(SidecarFileName(dataFile), std::string(Utf8Bom) + sidecar);
    files.Commit();
}

// The map's cells in the area, row by row, checked for the format and for what one CHBASE per row
// (an Atari-screen map) and one character set overall (screen bytes) can show.
void CheckMapArea(const TCharacterMap& map, const TCharacterDocument& document, const TRect& area,
                  TCharacterCellExportFormat format)
{
    // The corner cell is read before the loops run, so the area must hold at least one cell and
    // lie inside the map.
    const int firstSet = map.GetCell(area.Left, area.Top).CharacterSetIndex;
    const bool atariScreen = map.Kind() == TCharacterMapKind::cmkAtariScreen;
    for (int y = area.Top; y < area.Bottom; ++y) {
        // The row is judged by the area's left column, not the map's. A row that changes sets
        // outside the exported area therefore still passes.
        const int rowSet = map.GetCell(area.Left, y).CharacterSetIndex;
        for (int x = area.Left; x < area.Right; ++x) {
            const TCharacterCellRef cell = map.GetCell(x, y);
            CheckCell(cell, document, format);
            if (atariScreen && cell.CharacterSetIndex != rowSet)
                throw ETileGraphicsError(AppMessageTextFmt(
                    "Wiersz %d ekranu korzysta z kilku charsetow i nie moze byc obsluzony jednym CHBASE.", {y}));
            // One byte per cell cannot carry a set index, so each cell must match the corner's
            // set; that single index goes into the sidecar instead.
            if (format == cefScreenByte && cell.CharacterSetIndex != firstSet)
                throw ETileGraphicsError(
                    AppMessageText("Eksport jednego bajtu na komorke wymaga jednego charsetu w calym zakresie."));
        }
    }
}

// Clips the request to the map: on a 40 by 24 map, columns 30 to 50 and rows 20 to 30 become
// columns 30 to 40 and rows 20 to 24. Emptiness is tested before clipping as well as after,
// because a request that misses the map must raise and not be taken for the empty one that means
// everything.
TRect MapExportArea(const TCharacterMap& map, const TRect& requested)
{
    const TRect whole{0, 0, map.WidthChars(), map.HeightChars()};
    if (requested.IsEmpty()) return whole;
    const TRect area{std::max(requested.Left, whole.Left), std::max(requested.Top, whole.Top),
                     std::min(requested.Right, whole.Right), std::min(requested.Bottom, whole.Bottom)};
    if (area.IsEmpty()) throw ETileGraphicsError(AppMessageText("Wybrany zakres mapy jest pusty."));
    return area;
}

} // namespace
} // namespace orvik::tile_map_export_cpp

namespace orvik {

// The texts are written as "encoding" in the sidecars, so changing one changes the file format
// that loaders read.
std::string CellExportFormatKey(TCharacterCellExportFormat AFormat)
{
    using enum TCharacterCellExportFormat;
    switch (AFormat) {
    case cefScreenByte: return "screen-byte";
    case cefCharsetAndScreenByte: return "charset-word+screen-byte";
    case cefFlatIndex16: return "flat-index-16le";
    }
    return "unknown";
}

int CellExportFormatByteCount(TCharacterCellExportFormat AFormat)
{
    using enum TCharacterCellExportFormat;
    switch (AFormat) {
    case cefScreenByte: return 1;
    case cefCharsetAndScreenByte: return 3;
    case cefFlatIndex16: return 2;
    }
    throw ETileGraphicsError(AppMessageText("Nieznany format eksportu komorki."));
}

// The cell size is held in 64 bits so that the products are too. Tiles of 4 and 6 cells at three
// bytes each give 12 + 18 = 30.
std::int64_t TileSetExportDataSize(const TTileSet* ATileSet, TCharacterCellExportFormat AFormat)
{
    if (ATileSet == nullptr) return 0;
    const std::int64_t cellSize = CellExportFormatByteCount(AFormat);
    std::int64_t size = 0;
    for (int i = 0; i < ATileSet->Count(); ++i) size += ATileSet->GetTile(i).CellCount() * cellSize;
    return size;
}

// The scan goes on after a second set turns up, since callers rely on it to check the remaining
// cells as well. It checks with the pair format, so the flat index's limit of 256 sets does not
// apply here.
bool TileSetSharedCharset(const TTileSet* ATileSet, const TCharacterDocument* ADocument, int& ACharacterSetIndex)
{
    ACharacterSetIndex = 0;
    if (ATileSet == nullptr || ADocument == nullptr)
        throw ETileGraphicsError(AppMessageText("Brak tilesetu albo charsetu do eksportu."));
    // -1 means that no cell has been seen yet; 0 would not do, as it is a valid set index.
    int firstSet = -1;
    bool shared = true;
    for (int i = 0; i < ATileSet->Count(); ++i) {
        const TMapTileDefinition& tile = ATileSet->GetTile(i);
        for (int y = 0; y < tile.HeightChars(); ++y)
            for (int x = 0; x < tile.WidthChars(); ++x) {
                const TCharacterCellRef cell = tile.GetCell(x, y);
                tile_map_export_cpp::CheckCell(cell, *ADocument, TCharacterCellExportFormat::cefCharsetAndScreenByte);
                if (firstSet < 0) firstSet = cell.CharacterSetIndex;
                else if (cell.CharacterSetIndex != firstSet) shared = false;
            }
    }
    if (shared && firstSet >= 0) ACharacterSetIndex = firstSet;
    return shared;
}

void ExportTileSetData(const std::filesystem::path& AFileName, const TTileSet* ATileSet,
                       const TCharacterDocument* ADocument, TCharacterCellExportFormat AFormat)
{
    using enum TCharacterCellExportFormat;
    if (ATileSet == nullptr || ADocument == nullptr)
        throw ETileGraphicsError(AppMessageText("Brak tilesetu albo charsetu do eksportu."));
    if (AFormat == cefFlatIndex16)
        throw ETileGraphicsError(AppMessageText("Eksport tilesetu obsluguje bajt ekranu albo pare charset+bajt."));
    const int cellSize = CellExportFormatByteCount(AFormat);
    int sharedSet = 0;
    // This call is also the only check of the cells before they are encoded, so it is needed for
    // the pair format too, where its result does not matter.
    const bool oneSet = TileSetSharedCharset(ATileSet, ADocument, sharedSet);
    if (AFormat == cefScreenByte && !oneSet)
        throw ETileGraphicsError(
            AppMessageText("Eksport jednego bajtu na komorke wymaga jednego charsetu dla calego tilesetu."));

    std::vector<std::uint8_t> data;
    data.reserve(static_cast<std::size_t>(TileSetExportDataSize(ATileSet, AFormat)));
    TJson tiles = TJson::array();
    for (int i = 0; i < ATileSet->Count(); ++i) {
        const TMapTileDefinition& tile = ATileSet->GetTile(i);
        // Taken before the tile's cells are appended, so offset and length count bytes, not cells.
        // In the one-byte format a 2 by 2 tile followed by a 3 by 1 tile gives offsets 0 and 4
        // with lengths 4 and 3.
        const std::size_t offset = data.size();
        for (int y = 0; y < tile.HeightChars(); ++y)
            for (int x = 0; x < tile.WidthChars(); ++x) tile_map_export_cpp::AppendCell(data, tile.GetCell(x, y), AFormat);
        TJson entry = TJson::object();
        entry["id"] = tile.Id();
        entry["name"] = tile.Name();
        entry["width"] = tile.WidthChars();
        entry["height"] = tile.HeightChars();
        entry["offset"] = offset;
        entry["length"] = data.size() - offset;
        tiles.push_back(std::move(entry));
    }

    TJson root = TJson::object();
    root["format"] = "OrvikTileSet";
    root["version"] = 1;
    root["data_file"] = AFileName.filename().string();
    root["encoding"] = CellExportFormatKey(AFormat);
    root["cell_size"] = cellSize;
    root["tileset_id"] = ATileSet->Id();
    root["tileset_name"] = ATileSet->Name();
    root["tile_count"] = ATileSet->Count();
    root["tile_order"] = "stable-list";
    root["screen_attribute_bit"] = 7;
    // Written for the one-byte format alone; the pair format names the set in each cell, and the
    // tiles may then use different ones.
    if (AFormat == cefScreenByte) root["charset_index"] = sharedSet;
    root["tiles"] = std::move(tiles);
    root["data_length"] = data.size();
    tile_map_export_cpp::WriteDataAndSidecar(AFileName, data, tile_map_export_cpp::SidecarText(root));
}

void ExportTileMapData(const std::filesystem::path& AFileName, const TCharacterMap* AMap,
                       const TCharacterDocument* ADocument, const TTileMapExportOptions& AOptions)
{
    using enum TCharacterCellExportFormat;
    namespace impl = tile_map_export_cpp;
    if (AMap == nullptr || ADocument == nullptr)
        throw ETileGraphicsError(AppMessageText("Brak mapy albo charsetu do eksportu."));
    const TCharacterCellExportFormat format = AOptions.Format;
    // Raises on an unknown format before anything else is done with it.
    const int cellSize = CellExportFormatByteCount(format);
    const TRect area = impl::MapExportArea(*AMap, AOptions.Area);
    impl::CheckMapArea(*AMap, *ADocument, area, format);

    std::vector<std::uint8_t> data;
    data.reserve(static_cast<std::size_t>(area.Width()) * static_cast<std::size_t>(area.Height()) *
                 static_cast<std::size_t>(cellSize));
    // The order decides where a loader finds a cell. In an area 3 wide and 2 high, cell (1,1) is
    // number 1 * 3 + 1 = 4 by rows and number 1 * 2 + 1 = 3 by columns; multiplied by the cell
    // size, that is its offset.
    if (AOptions.ColumnOrder) {
        for (int x = area.Left; x < area.Right; ++x)
            for (int y = area.Top; y < area.Bottom; ++y) impl::AppendCell(data, AMap->GetCell(x, y), format);
    } else {
        for (int y = area.Top; y < area.Bottom; ++y)
            for (int x = area.Left; x < area.Right; ++x) impl::AppendCell(data, AMap->GetCell(x, y), format);
    }

    TJson root = TJson::object();
    root["format"] = "OrvikTileMap";
    root["version"] = 1;
    root["data_file"] = AFileName.filename().string();
    root["encoding"] = CellExportFormatKey(format);
    root["cell_size"] = cellSize;
    root["order"] = AOptions.ColumnOrder ? "columns" : "rows";
    // The flat index carries the attribute as 0x8000 of its 16-bit word, so the bit is given under
    // a key of its own, apart from the one that refers to the screen byte.
    if (format == cefFlatIndex16) root["attribute_bit"] = 15;
    else root["screen_attribute_bit"] = 7;
    root["map_id"] = AMap->Id();
    root["map_name"] = AMap->Name();
    root["kind"] = AMap->Kind() == TCharacterMapKind::cmkAtariScreen ? "atari-screen" : "map";
    root["width"] = area.Width();
    root["height"] = area.Height();
    // Width and height above describe the exported area; these four place it within the full map.
    root["source_width"] = AMap->WidthChars();
    root["source_height"] = AMap->HeightChars();
    root["source_left"] = area.Left;
    root["source_top"] = area.Top;
    root["data_length"] = data.size();
    // The corner can speak for the whole area because CheckMapArea has refused a second set in
    // this format.
    if (format == cefScreenByte) root["charset_index"] = AMap->GetCell(area.Left, area.Top).CharacterSetIndex;
    impl::WriteDataAndSidecar(AFileName, data, impl::SidecarText(root));
}

void ExportCharacterMapManifest(const std::filesystem::path& AFileName, const TCharacterMap* AMap,
                                const TCharacterDocument* ADocument)
{
    if (AMap == nullptr || ADocument == nullptr)
        throw ETileGraphicsError(AppMessageText("Brak mapy albo charsetu do eksportu."));
    if (AMap->Kind() != TCharacterMapKind::cmkAtariScreen)
        throw ETileGraphicsError(AppMessageText("Eksport znakowy .chrmeta wymaga dokumentu typu Ekran Atari."));
    const TRect whole{0, 0, AMap->WidthChars(), AMap->HeightChars()};
    // The pair format is chosen for its checks: rows may use different sets, as long as each row
    // keeps to one. The one-byte format would demand a single set for the whole screen.
    tile_map_export_cpp::CheckMapArea(*AMap, *ADocument, whole, TCharacterCellExportFormat::cefCharsetAndScreenByte);

    // The screen is filled in a copy, so the caller's document keeps its own screen while the
    // character sets come along.
    TCharacterDocument copy;
    copy.Assign(ADocument);
    TCharacterScreen& screen = copy.Screen();
    // The size is set first, because the loop below addresses lines and cells up to the map's
    // size.
    screen.Resize(whole.Right, whole.Bottom);
    for (int y = 0; y < whole.Bottom; ++y) {
        // Column 0 stands for the whole row, as the check above has refused rows that mix sets.
        screen.SetLineCharacterSet(y, AMap->GetCell(0, y).CharacterSetIndex);
        for (int x = 0; x < whole.Right; ++x) screen.SetCell(x, y, AMap->GetCell(x, y).ScreenByte());
    }
    ExportCharacterModeFiles(AFileName, &copy);
}

} // namespace orvik
