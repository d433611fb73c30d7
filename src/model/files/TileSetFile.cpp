/*
 * Converts tile sets and character maps to a flat binary layout and back. Saving builds the whole
 * byte vector first and only then calls the atomic writer; loading takes the bytes whole, parses
 * them in the order they were written and raises at the first mismatch. Parsed content goes into a
 * scratch project, and copying it into the caller's project is the last step, so a bad file
 * changes nothing there. The write and read helpers mirror each other field by field, so a layout
 * change must be made on both sides.
 */
#include "model/files/TileSetFile.h"

#include "platform/AppText.h"
#include "platform/AtomicFile.h"
#include "platform/BinaryIO.h"
#include "platform/Format.h"

#include <algorithm>
#include <memory>
#include <string>

namespace orvik {

namespace {

// The length without the literal's closing zero. Both magics must have at least this many
// characters, because the views below read that many from a bare pointer.
constexpr std::size_t MagicSize = 8;
// Upper limit on width times height when reading, for example 1024x1024; one more row of that
// width is refused.
constexpr std::int64_t MaxGridCells = 1048576;
// Bytes per cell as WriteGrid lays them out: 2 for the character set index, then 1 each for
// character index, attribute and flags. The reserve in ReadGrid relies on it.
constexpr std::size_t CellSize = 5;
constexpr std::size_t MaxFileBytes = std::size_t{1} << 30;

// Same rules as the project writer, so a loaded file can always be saved again anywhere.
void CheckCell(const TCharacterCellRef& ACell)
{
    // Indexes 0 to 127 pass. Both WriteGrid and ReadGrid call this, so the two directions accept
    // the same cells.
    if (ACell.CharacterIndex >= 128)
        throw ETileGraphicsError(
            AppMessageTextFmt("Niepoprawny indeks znaku w tilesie lub mapie: %d.", {ACell.CharacterIndex}));
    if (ACell.Flags >= 2)
        throw ETileGraphicsError(AppMessageTextFmt("Nieobslugiwane flagi komorki tilesa lub mapy: %d.", {ACell.Flags}));
}

void WriteHeader(TBinaryWriter& AWriter, const char* AMagic)
{
    AWriter.WriteString(std::string_view(AMagic, MagicSize));
    AWriter.WriteU16(TileFileFormatVersion);
}

void WriteName(TBinaryWriter& AWriter, const std::string& AName)
{
    // The same limit as in ReadName, so a name that is written is never refused for its length on
    // reading. It counts bytes, not characters.
    if (AName.size() > TileFileMaxNameBytes)
        throw ETileGraphicsError(AppMessageText("Nazwa w pliku tilesow lub mapy jest zbyt dluga."));
    AWriter.WriteU32(static_cast<std::uint32_t>(AName.size()));
    AWriter.WriteString(AName);
}

void WriteGrid(TBinaryWriter& AWriter, const TCharacterCellGrid& AGrid)
{
    AWriter.WriteU16(AGrid.WidthChars());
    AWriter.WriteU16(AGrid.HeightChars());
    // Row by row, left to right; FillGrid relies on this order. A 2x1 grid takes 4 bytes of size
    // and 10 bytes of cells.
    for (int y = 0; y < AGrid.HeightChars(); ++y)
        for (int x = 0; x < AGrid.WidthChars(); ++x) {
            const TCharacterCellRef cell = AGrid.GetCell(x, y);
            CheckCell(cell);
            AWriter.WriteU16(cell.CharacterSetIndex);
            AWriter.WriteU8(cell.CharacterIndex);
            // Written as exactly 0 or 1, since ReadGrid refuses any other value.
            AWriter.WriteU8(cell.Attribute ? 1 : 0);
            AWriter.WriteU8(cell.Flags);
        }
}

TBinaryReader MakeReader(std::span<const std::uint8_t> AData)
{
    // Running out of data surfaces as ETileGraphicsError with the text given to the read call, so
    // the parsers need no length checks of their own.
    return TBinaryReader(AData, RaiseShortReadAs<ETileGraphicsError>());
}

void ReadHeader(TBinaryReader& AReader, const char* AMagic)
{
    // The magic is checked before the version, so a file of another type is reported as a wrong
    // format and not as an unsupported version.
    const std::string magic = AReader.ReadString(MagicSize, AppMessageDefault("Plik jest zbyt krotki."));
    if (magic != std::string_view(AMagic, MagicSize))
        throw ETileGraphicsError(AppMessageText("Plik ma nieprawidlowy format."));
    const std::uint16_t version = AReader.ReadU16(AppMessageDefault("Brakuje wersji formatu."));
    if (version != TileFileFormatVersion)
        throw ETileGraphicsError(AppMessageTextFmt("Nieobslugiwana wersja formatu: %d.", {version}));
}

std::string ReadName(TBinaryReader& AReader)
{
    const std::uint32_t count = AReader.ReadU32(AppMessageDefault("Brakuje dlugosci nazwy."));
    // Checked before the read, so a damaged length such as 4294967295 is never used as a size.
    if (count > TileFileMaxNameBytes)
        throw ETileGraphicsError(AppMessageTextFmt("Nazwa w pliku ma nieprawidlowa dlugosc: %u.", {count}));
    return AReader.ReadString(count, AppMessageDefault("Plik konczy sie w trakcie nazwy."));
}

struct TGridData {
    int Width = 0;
    int Height = 0;
    TCharacterCellRefArray Cells;
};

// The cells are collected before a grid is built, so memory grows only with bytes really present.
TGridData ReadGrid(TBinaryReader& AReader)
{
    TGridData grid;
    grid.Width = AReader.ReadU16(AppMessageDefault("Brakuje szerokosci dokumentu."));
    grid.Height = AReader.ReadU16(AppMessageDefault("Brakuje wysokosci dokumentu."));
    // Widened before multiplying: two 16-bit sizes can give 65535 * 65535 = 4294836225, which does
    // not fit a 32-bit int. A zero width or height gives 0 and is refused below.
    const std::int64_t count = std::int64_t{grid.Width} * grid.Height;
    if (count == 0 || count > MaxGridCells)
        throw ETileGraphicsError(
            AppMessageTextFmt("Nieprawidlowy rozmiar dokumentu: %dx%d.", {grid.Width, grid.Height}));
    // The size fields alone must not decide the allocation: a header claiming 1024x1024 with 50
    // bytes left reserves 10 cells, and the loop then raises at the eleventh.
    grid.Cells.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), AReader.Remaining() / CellSize));
    for (std::int64_t i = 0; i < count; ++i) {
        TCharacterCellRef cell;
        cell.CharacterSetIndex = AReader.ReadU16(AppMessageDefault("Brakuje indeksu charsetu komorki."));
        cell.CharacterIndex = AReader.ReadU8(AppMessageDefault("Brakuje indeksu znaku komorki."));
        const std::uint8_t attribute = AReader.ReadU8(AppMessageDefault("Brakuje atrybutu komorki."));
        cell.Flags = AReader.ReadU8(AppMessageDefault("Brakuje flag komorki."));
        // Tested before the conversion to bool, which would turn a damaged value such as 7 into
        // true unnoticed.
        if (attribute > 1)
            throw ETileGraphicsError(AppMessageTextFmt("Nieprawidlowy atrybut komorki: %d.", {attribute}));
        cell.Attribute = attribute != 0;
        CheckCell(cell);
        grid.Cells.push_back(cell);
    }
    return grid;
}

void FillGrid(TCharacterCellGrid& AGrid, const TGridData& AData)
{
    // Runs in step with the order in which ReadGrid collected the cells. AGrid must have been
    // created with AData's width and height.
    std::size_t i = 0;
    for (int y = 0; y < AData.Height; ++y)
        for (int x = 0; x < AData.Width; ++x) AGrid.SetCell(x, y, AData.Cells[i++]);
}

void RequireEnd(const TBinaryReader& AReader)
{
    // Bytes left after the last field mean the counts and the content disagree, so the file is
    // refused instead of being loaded in part.
    if (!AReader.AtEnd()) throw ETileGraphicsError(AppMessageText("Plik zawiera nadmiarowe dane."));
}

} // namespace

std::vector<std::uint8_t> BuildTileSetFile(const TTileSet* ATileSet)
{
    if (ATileSet == nullptr) throw ETileGraphicsError(AppMessageText("Brak tilesetu do zapisania."));
    // Must come before the cast to 16 bits below: without it a count of 65537 would be stored as
    // 1.
    if (ATileSet->Count() > TileFileMaxTiles)
        throw ETileGraphicsError(AppMessageTextFmt("Tileset zawiera zbyt wiele tilesow: %d.", {ATileSet->Count()}));
    std::vector<std::uint8_t> bytes;
    TBinaryWriter writer(bytes);
    WriteHeader(writer, TileSetFileMagic);
    WriteName(writer, ATileSet->Name());
    writer.WriteU16(static_cast<std::uint16_t>(ATileSet->Count()));
    for (int i = 0; i < ATileSet->Count(); ++i) {
        const TMapTileDefinition& tile = ATileSet->GetTile(i);
        WriteName(writer, tile.Name());
        WriteGrid(writer, tile);
    }
    return bytes;
}

std::vector<std::uint8_t> BuildCharacterMapFile(const TCharacterMap* AMap)
{
    if (AMap == nullptr) throw ETileGraphicsError(AppMessageText("Brak ekranu lub mapy do zapisania."));
    std::vector<std::uint8_t> bytes;
    TBinaryWriter writer(bytes);
    WriteHeader(writer, CharacterMapFileMagic);
    WriteName(writer, AMap->Name());
    // Stored as the enum's number; ReadCharacterMapFile accepts 0 and 1 only, so renumbering the
    // kinds would change the meaning of existing files.
    writer.WriteU8(static_cast<std::uint8_t>(AMap->Kind()));
    WriteGrid(writer, *AMap);
    return bytes;
}

void SaveTileSetFile(const std::filesystem::path& AFileName, const TTileSet* ATileSet)
{
    // The bytes are complete before the writer is called, so a null set or a refused cell raises
    // without touching the file.
    WriteFileAtomic(AFileName, BuildTileSetFile(ATileSet));
}

void SaveCharacterMapFile(const std::filesystem::path& AFileName, const TCharacterMap* AMap)
{
    WriteFileAtomic(AFileName, BuildCharacterMapFile(AMap));
}

TTileSet& ReadTileSetFile(std::span<const std::uint8_t> AData, TTileProject* AProject)
{
    if (AProject == nullptr) throw ETileGraphicsError(AppMessageText("Brak projektu docelowego dla tilesetu."));
    TBinaryReader reader = MakeReader(AData);
    ReadHeader(reader, TileSetFileMagic);
    // Owns the set while it is being filled. It must outlive the DuplicateTileSet call, which
    // still reads from it; on an exception it is dropped with everything parsed so far.
    auto scratch = std::make_unique<TTileProject>();
    TTileSet& set = scratch->AddTileSet(ReadName(reader));
    const std::uint16_t count = reader.ReadU16(AppMessageDefault("Brakuje liczby tilesow."));
    if (count > TileFileMaxTiles)
        throw ETileGraphicsError(AppMessageTextFmt("Plik zawiera zbyt wiele tilesow: %d.", {count}));
    for (int i = 0; i < count; ++i) {
        const std::string name = ReadName(reader);
        const TGridData grid = ReadGrid(reader);
        // The background cell is only a starting value: FillGrid overwrites every position.
        TMapTileDefinition& tile = set.AddTile(name, grid.Width, grid.Height, scratch->BackgroundCell());
        FillGrid(tile, grid);
    }
    // Has to precede the duplication, or a file with trailing data would raise after the project
    // had already gained the set.
    RequireEnd(reader);
    return AProject->DuplicateTileSet(&set, set.Name());
}

TCharacterMap& ReadCharacterMapFile(std::span<const std::uint8_t> AData, TTileProject* AProject)
{
    if (AProject == nullptr) throw ETileGraphicsError(AppMessageText("Brak projektu docelowego dla mapy."));
    TBinaryReader reader = MakeReader(AData);
    ReadHeader(reader, CharacterMapFileMagic);
    const std::string name = ReadName(reader);
    const std::uint8_t kind = reader.ReadU8(AppMessageDefault("Brakuje rodzaju ekranu lub mapy."));
    // Guards the cast to TCharacterMapKind further down, which would accept any number.
    if (kind > 1) throw ETileGraphicsError(AppMessageTextFmt("Nieprawidlowy rodzaj ekranu lub mapy: %d.", {kind}));
    const TGridData grid = ReadGrid(reader);
    RequireEnd(reader);
    auto scratch = std::make_unique<TTileProject>();
    TCharacterMap& map = scratch->AddMap(name, static_cast<TCharacterMapKind>(kind), grid.Width, grid.Height);
    FillGrid(map, grid);
    return AProject->DuplicateMap(&map, map.Name());
}

TTileSet& LoadTileSetFile(const std::filesystem::path& AFileName, TTileProject* AProject)
{
    // ReadTileSetFile tests this too; here it spares reading the file when there is nowhere to put
    // the result.
    if (AProject == nullptr) throw ETileGraphicsError(AppMessageText("Brak projektu docelowego dla tilesetu."));
    const std::vector<std::uint8_t> bytes = ReadFileBytes(AFileName, MaxFileBytes);
    return ReadTileSetFile(bytes, AProject);
}

TCharacterMap& LoadCharacterMapFile(const std::filesystem::path& AFileName, TTileProject* AProject)
{
    if (AProject == nullptr) throw ETileGraphicsError(AppMessageText("Brak projektu docelowego dla mapy."));
    const std::vector<std::uint8_t> bytes = ReadFileBytes(AFileName, MaxFileBytes);
    return ReadCharacterMapFile(bytes, AProject);
}

} // namespace orvik
