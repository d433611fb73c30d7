#include "model/files/ProjectFileFormat.h"

#include "model/PixelImage.h"
#include "model/TileGraphics.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>

namespace orvik {

namespace {

constexpr char NameTooLong[] = "Nazwa tilesetu, tilesa lub mapy jest za dluga.";

std::string Concat(std::string_view a, std::string_view b, std::string_view c)
{
    std::string s;
    s.reserve(a.size() + b.size() + c.size());
    s.append(a).append(b).append(c);
    return s;
}

} // namespace

TBinaryReader MakeProjectReader(std::span<const std::uint8_t> data)
{
    return TBinaryReader(data, [](const TBinaryShortRead& s) {
        if (s.What.empty()) throw EReadError(DefaultShortReadMessage(s));
        throw Exception(std::string(s.What));
    });
}

void WriteProjectName(TBinaryWriter& AStream, std::string_view AName)
{
    if (AName.size() > 0xFFFF) throw Exception(NameTooLong);
    AStream.WriteName(AName, NameTooLong);
}

std::string ReadProjectName(TBinaryReader& AStream, std::string_view AWhat)
{
    return AStream.ReadName(Concat("Brakuje dlugosci nazwy ", AWhat, "."), Concat("Brakuje danych nazwy ", AWhat, "."));
}

void CheckProjectCell(const TCharacterCellRef& ACell)
{
    if (ACell.CharacterIndex >= 128)
        throw Exception(Format("Niepoprawny indeks znaku w tilesie lub mapie: %d.", {ACell.CharacterIndex}));
    if (ACell.Flags >= 2) throw Exception(Format("Nieobslugiwane flagi komorki tilesa lub mapy: %d.", {ACell.Flags}));
}

void WriteProjectCell(TBinaryWriter& AStream, const TCharacterCellRef& ACell)
{
    CheckProjectCell(ACell);
    AStream.WriteU16(ACell.CharacterSetIndex);
    AStream.WriteU8(ACell.CharacterIndex);
    AStream.WriteU8(ACell.Attribute ? 1 : 0);
    AStream.WriteU8(ACell.Flags);
}

TCharacterCellRef ReadProjectCell(TBinaryReader& AStream)
{
    TCharacterCellRef cell;
    cell.CharacterSetIndex = AStream.ReadU16("Brakuje indeksu charsetu komorki tilesa lub mapy.");
    cell.CharacterIndex = AStream.ReadU8("Brakuje indeksu znaku komorki tilesa lub mapy.");
    const std::uint8_t attribute = AStream.ReadU8("Brakuje atrybutu komorki tilesa lub mapy.");
    cell.Flags = AStream.ReadU8("Brakuje flag komorki tilesa lub mapy.");
    if (cell.CharacterIndex >= 128)
        throw Exception(Format("Niepoprawny indeks znaku w tilesie lub mapie: %d.", {cell.CharacterIndex}));
    if (attribute >= 2) throw Exception(Format("Niepoprawny atrybut komorki tilesa lub mapy: %d.", {attribute}));
    if (cell.Flags >= 2) throw Exception(Format("Nieobslugiwane flagi komorki tilesa lub mapy: %d.", {cell.Flags}));
    cell.Attribute = attribute != 0;
    return cell;
}

void WriteCellGrid(TBinaryWriter& AStream, const TCharacterCellGrid& AGrid)
{
    AStream.WriteU16(AGrid.WidthChars());
    AStream.WriteU16(AGrid.HeightChars());
    for (int y = 0; y < AGrid.HeightChars(); ++y)
        for (int x = 0; x < AGrid.WidthChars(); ++x) WriteProjectCell(AStream, AGrid.GetCell(x, y));
}

void ReadCellGridSize(TBinaryReader& AStream, int& AWidth, int& AHeight, std::string_view AWhat,
                      std::int64_t& ATotalCells)
{
    AWidth = AStream.ReadU16(Concat("Brakuje szerokosci ", AWhat, "."));
    AHeight = AStream.ReadU16(Concat("Brakuje wysokosci ", AWhat, "."));
    if (AWidth == 0 || AHeight == 0) throw Exception(Format("Niepoprawny rozmiar %s: %dx%d.", {AWhat, AWidth, AHeight}));
    const std::int64_t cells = std::int64_t{AWidth} * AHeight;
    if (cells > ProjectMaxGridCells)
        throw Exception(Format("Rozmiar %s przekracza limit %d komorek.", {AWhat, ProjectMaxGridCells}));
    if (ATotalCells + cells > ProjectMaxTotalCells)
        throw Exception(Format("Projekt tilesow i map przekracza limit %d komorek.", {ProjectMaxTotalCells}));
    ATotalCells += cells;
}

void ReadCellGridCells(TBinaryReader& AStream, TCharacterCellGrid& AGrid)
{
    for (int y = 0; y < AGrid.HeightChars(); ++y)
        for (int x = 0; x < AGrid.WidthChars(); ++x) AGrid.SetCell(x, y, ReadProjectCell(AStream));
}

std::vector<std::uint8_t> ImageToPixelBytes(const TPixelImage& AImage)
{
    const auto data = AImage.PixelData();
    return {data.begin(), data.end()};
}

void PixelBytesToImage(std::span<const std::uint8_t> ABytes, TPixelImage& AImage)
{
    const std::uint8_t maximum = AImage.MaxPixelValue();
    std::vector<std::uint8_t> pixels(ABytes.begin(), ABytes.end());
    for (std::uint8_t& p : pixels) p = std::min(p, maximum);
    pixels.resize(static_cast<std::size_t>(AImage.PixelCount()), 0);
    AImage.RestorePixelSnapshot(pixels);
}

std::int64_t PackedMaskSize(std::int64_t AWidth, std::int64_t AHeight) { return (AWidth * AHeight + 7) / 8; }

} // namespace orvik
