#pragma once
// Primitive encodings shared by every section of the project file: the reader with the
// project's short-read messages, names, cells and cell grids, picture and mask bytes.
// Format errors are raised as Exception; errors of the model classes pass through.
#include "platform/BinaryIO.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

class TCharacterCellGrid;
class TMaskLayer;
class TPixelImage;
class TProjectFileChecks;
struct TCharacterCellRef;

inline constexpr char ProjectFileMagic[] = "ORV2";
inline constexpr std::uint8_t ProjectFileVersion = 21;
inline constexpr int ProjectMaxPictureSide = 2048;
inline constexpr std::int64_t ProjectMaxGridCells = 1048576;
inline constexpr std::int64_t ProjectMaxTotalCells = 16777216;
inline constexpr std::size_t ProjectMaxNameBytes = 0xFFFF;
// Bytes of one cell: character set index (2), character, attribute, flags.
inline constexpr std::size_t ProjectCellSize = 5;
// The largest file the reader opens; it keeps a foreign file from demanding an absurd read. The
// section limits do not keep a project below it (character sets, character screens and DLI data
// of many screens are limited per screen only), so the writer counts every file before it builds
// one and refuses a larger one.
inline constexpr std::size_t ProjectFileMaxBytes = std::size_t{1} << 30;

// A reader over project bytes: a short read raises Exception with the field's own message
// (a read without one raises EReadError with the platform's text).
TBinaryReader MakeProjectReader(std::span<const std::uint8_t> data);
// The same over a file read a piece at a time.
TBinaryReader MakeProjectReader(std::shared_ptr<TBinaryFile> file);

// The writers check nothing while they write: a save first counts the project with checks
// (TProjectFileChecks, ProjectFileVerdict.h), which find everything the reader would refuse, and
// writes only a project they pass. A counting writer measures any project. Bulk parts (cell grids,
// pixels, character sets and screens, key points) are counted in one step.
void WriteProjectName(TBinaryWriter& AStream, std::string_view AName, TProjectFileChecks* AChecks = nullptr);
// AWhat is the message default that names whose name it is ("tilesetu", "ekranu", ...).
std::string ReadProjectName(TBinaryReader& AStream, std::string_view AWhat);

void WriteProjectCell(TBinaryWriter& AStream, const TCharacterCellRef& ACell, TProjectFileChecks* AChecks = nullptr);
TCharacterCellRef ReadProjectCell(TBinaryReader& AStream);

void WriteCellGrid(TBinaryWriter& AStream, const TCharacterCellGrid& AGrid, TProjectFileChecks* AChecks = nullptr);
// Reads and checks the two sizes, then adds their product to the caller's running total. AWhat is
// the message default that names the grid ("tilesa", "mapy", ...).
void ReadCellGridSize(TBinaryReader& AStream, int& AWidth, int& AHeight, std::string_view AWhat,
                      std::int64_t& ATotalCells);
void ReadCellGridCells(TBinaryReader& AStream, TCharacterCellGrid& AGrid);

// Through the clamping setter: values above the image's maximum are lowered to it.
void PixelBytesToImage(std::span<const std::uint8_t> ABytes, TPixelImage& AImage);
std::int64_t PackedMaskSize(std::int64_t AWidth, std::int64_t AHeight);
// The mask packed 1 bit a pixel; a counting writer only counts its size.
void WriteProjectMask(TBinaryWriter& AStream, const TMaskLayer& AMask);

} // namespace orvik
