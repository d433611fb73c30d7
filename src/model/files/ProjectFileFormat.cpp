/*
 * Encodes and decodes the small pieces that project sections are built from: names with a length
 * prefix, five-byte cells, cell grids and bit-packed masks. Names, cells and grids go to the
 * optional checks before they are written, and a writer that only counts gets the size of bulk
 * data in one step. The readers test lengths and ranges and raise an error that names the missing
 * or bad field. A grid is read in two steps: ReadCellGridSize checks the sides and adds to the
 * caller's running total, then ReadCellGridCells fills a grid that already has its size.
 */
#include "model/files/ProjectFileFormat.h"

#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/TileGraphics.h"
#include "model/files/ProjectFileVerdict.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>
#include <array>

namespace orvik {

namespace {

constexpr std::string_view NameTooLong = AppMessageDefault("Nazwa tilesetu, tilesa lub mapy jest za dluga.");

// A field of a named part that the data ends before: its message is made only then.
std::uint16_t ReadNamedU16(TBinaryReader& AStream, std::string_view AFormat, std::string_view AWhat)
{
    // Tested before the read because ReadU16 is called without a message here: its own short-read
    // error could not say which name or grid was cut off.
    if (AStream.Remaining() < 2) throw Exception(AppMessageTextFmt(AFormat, {AppMessageText(AWhat)}));
    return AStream.ReadU16();
}

} // namespace

namespace {

void RaiseProjectShortRead(const TBinaryShortRead& s)
{
    if (s.What.empty()) throw EReadError(DefaultShortReadMessage(s));
    throw Exception(std::string(s.What));
}

} // namespace

TBinaryReader MakeProjectReader(std::span<const std::uint8_t> data) { return TBinaryReader(data, RaiseProjectShortRead); }

TBinaryReader MakeProjectReader(std::shared_ptr<TBinaryFile> file)
{
    return TBinaryReader(std::move(file), RaiseProjectShortRead);
}

void WriteProjectName(TBinaryWriter& AStream, std::string_view AName, TProjectFileChecks* AChecks)
{
    if (AChecks != nullptr) AChecks->Name(AName.size());
    AStream.WriteName(AName, NameTooLong);
}

std::string ReadProjectName(TBinaryReader& AStream, std::string_view AWhat)
{
    // The prefix counts bytes, from 0 to 65535. A count of 0 passes the next test even at the very
    // end of the data.
    const std::uint16_t count = ReadNamedU16(AStream, AppMessageDefault("Brakuje dlugosci nazwy %s."), AWhat);
    if (AStream.Remaining() < count)
        throw Exception(AppMessageTextFmt("Brakuje danych nazwy %s.", {AppMessageText(AWhat)}));
    return AStream.ReadString(count);
}

void WriteProjectCell(TBinaryWriter& AStream, const TCharacterCellRef& ACell, TProjectFileChecks* AChecks)
{
    if (AChecks != nullptr) AChecks->Cell(ACell);
    AStream.WriteU16(ACell.CharacterSetIndex);
    AStream.WriteU8(ACell.CharacterIndex);
    AStream.WriteU8(ACell.Attribute ? 1 : 0);
    AStream.WriteU8(ACell.Flags);
}

namespace {

// The checks of a cell read from a file, in the reader's order.
TCharacterCellRef CheckedReadCell(std::uint16_t ASetIndex, std::uint8_t ACharacterIndex, std::uint8_t AAttribute,
                                  std::uint8_t AFlags)
{
    // The character index must be 0 to 127, the attribute and the flags 0 or 1. The set index is
    // not tested here: any 16-bit value goes through.
    if (ACharacterIndex >= 128)
        throw Exception(AppMessageTextFmt("Niepoprawny indeks znaku w tilesie lub mapie: %d.", {ACharacterIndex}));
    if (AAttribute >= 2)
        throw Exception(AppMessageTextFmt("Niepoprawny atrybut komorki tilesa lub mapy: %d.", {AAttribute}));
    if (AFlags >= 2) throw Exception(AppMessageTextFmt("Nieobslugiwane flagi komorki tilesa lub mapy: %d.", {AFlags}));
    return {ASetIndex, ACharacterIndex, AAttribute != 0, AFlags};
}

} // namespace

TCharacterCellRef ReadProjectCell(TBinaryReader& AStream)
{
    // One read per statement keeps the file order, since C++ does not fix the order in which
    // function arguments are evaluated. All four fields are read before the range checks, so a cut
    // cell reports its missing field first.
    const std::uint16_t set = AStream.ReadU16(AppMessageDefault("Brakuje indeksu charsetu komorki tilesa lub mapy."));
    const std::uint8_t character = AStream.ReadU8(AppMessageDefault("Brakuje indeksu znaku komorki tilesa lub mapy."));
    const std::uint8_t attribute = AStream.ReadU8(AppMessageDefault("Brakuje atrybutu komorki tilesa lub mapy."));
    const std::uint8_t flags = AStream.ReadU8(AppMessageDefault("Brakuje flag komorki tilesa lub mapy."));
    return CheckedReadCell(set, character, attribute, flags);
}

void WriteCellGrid(TBinaryWriter& AStream, const TCharacterCellGrid& AGrid, TProjectFileChecks* AChecks)
{
    if (AChecks != nullptr) AChecks->Cells(AGrid);
    AStream.WriteU16(AGrid.WidthChars());
    AStream.WriteU16(AGrid.HeightChars());
    // The two sides were counted by the WriteU16 calls, so only the cells are added: a 40 x 24
    // grid adds 960 * 5 = 4800 bytes.
    if (AStream.Counting()) {
        AStream.CountBytes(ProjectCellSize * static_cast<std::size_t>(AGrid.CellCount()));
        return;
    }
    // A block of cells at a time: a grid may hold a million.
    std::array<std::uint8_t, 4096 * ProjectCellSize> block;
    // The block holds 4096 * 5 = 20480 bytes, a multiple of the cell size, so used meets its end
    // exactly and no cell is split between two blocks.
    std::size_t used = 0;
    for (const TCharacterCellRef& cell : AGrid.Cells()) {
        std::uint8_t* bytes = block.data() + used;
        // Low byte first, on any platform: set index 258 is stored as 2, 1. ReadCellGridCells
        // joins the bytes in the same order.
        bytes[0] = static_cast<std::uint8_t>(cell.CharacterSetIndex);
        bytes[1] = static_cast<std::uint8_t>(cell.CharacterSetIndex >> 8);
        bytes[2] = cell.CharacterIndex;
        bytes[3] = cell.Attribute ? 1 : 0;
        bytes[4] = cell.Flags;
        used += ProjectCellSize;
        if (used == block.size()) {
            AStream.WriteBytes(block);
            used = 0;
        }
    }
    // Only the filled part goes out, as the rest of the block holds no valid data. For 5000 cells
    // this is the last 904, or 4520 bytes.
    AStream.WriteBytes(std::span(block).first(used));
}

void ReadCellGridSize(TBinaryReader& AStream, int& AWidth, int& AHeight, std::string_view AWhat,
                      std::int64_t& ATotalCells)
{
    AWidth = ReadNamedU16(AStream, AppMessageDefault("Brakuje szerokosci %s."), AWhat);
    AHeight = ReadNamedU16(AStream, AppMessageDefault("Brakuje wysokosci %s."), AWhat);
    if (AWidth == 0 || AHeight == 0)
        throw Exception(AppMessageTextFmt("Niepoprawny rozmiar %s: %dx%d.", {AppMessageText(AWhat), AWidth, AHeight}));
    // Widened before multiplying, because 65535 x 65535 does not fit in a 32-bit int. A grid of
    // 1024 x 1024 meets the limit of 1048576 exactly and passes.
    const std::int64_t cells = std::int64_t{AWidth} * AHeight;
    if (cells > ProjectMaxGridCells)
        throw Exception(
            AppMessageTextFmt("Rozmiar %s przekracza limit %d komorek.", {AppMessageText(AWhat), ProjectMaxGridCells}));
    if (ATotalCells + cells > ProjectMaxTotalCells)
        throw Exception(
            AppMessageTextFmt("Projekt tilesow i map przekracza limit %d komorek.", {ProjectMaxTotalCells}));
    // Added only after both limits have passed, so a refused grid leaves the caller's total
    // unchanged. Sixteen grids of the largest size fill it.
    ATotalCells += cells;
}

void ReadCellGridCells(TBinaryReader& AStream, TCharacterCellGrid& AGrid)
{
    const auto count = static_cast<std::size_t>(AGrid.CellCount());
    // For 960 cells, 4799 bytes give only 959 whole cells and lead here. One of the reads then
    // raises before the loops end.
    if (AStream.Remaining() / ProjectCellSize < count) {
        // A short grid: cell by cell, so that the error names the field that is missing.
        for (int y = 0; y < AGrid.HeightChars(); ++y)
            for (int x = 0; x < AGrid.WidthChars(); ++x) AGrid.SetCell(x, y, ReadProjectCell(AStream));
        return;
    }
    const std::span<const std::uint8_t> bytes = AStream.ReadSpan(count * ProjectCellSize);
    std::vector<TCharacterCellRef> cells(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* b = bytes.data() + i * ProjectCellSize;
        // The checks raise for the first bad cell, as a read cell by cell would.
        if (b[2] >= 128 || b[3] >= 2 || b[4] >= 2) CheckedReadCell(0, b[2], b[3], b[4]);
        // Reached only by cells that passed. The ranges tested inline must stay equal to those in
        // CheckedReadCell, or a bad cell would get through.
        cells[i] = {static_cast<std::uint16_t>(b[0] | (b[1] << 8)), b[2], b[3] != 0, b[4]};
    }
    // Stored in one call after every cell has passed, so on this path a bad cell leaves the grid
    // as it was.
    AGrid.SetCells(cells);
}

void PixelBytesToImage(std::span<const std::uint8_t> ABytes, TPixelImage& AImage) { AImage.StorePixels(ABytes); }

// Rounds up once for the whole mask, not for each row: 10 x 3 pixels are 30 bits and take (30 + 7)
// / 8 = 4 bytes.
std::int64_t PackedMaskSize(std::int64_t AWidth, std::int64_t AHeight) { return (AWidth * AHeight + 7) / 8; }

void WriteProjectMask(TBinaryWriter& AStream, const TMaskLayer& AMask)
{
    // The counted size has to match the length of what PackBits returns, or the measured file size
    // would differ from the written one.
    if (AStream.Counting()) AStream.CountBytes(static_cast<std::size_t>(PackedMaskSize(AMask.Width(), AMask.Height())));
    else AStream.WriteBytes(AMask.PackBits());
}

} // namespace orvik
