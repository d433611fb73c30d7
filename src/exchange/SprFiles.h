#pragma once
// SPR tile files: headerless runs of equal tile records (packed image rows, then mask rows), and
// the SPRMAP text beside them that records the tile size, the packing and the layout.
#include "model/AtariGraphicsModes.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvik {

enum class TSpriteExportContent : std::uint8_t { secImageAndMask, secImageOnly, secMaskOnly };
enum class TSpriteExportMaskPacking : std::uint8_t { semp1bpp, sempGraphicsMode };

// Row-major; a value of 0 or more is a record index in the file, a negative one an empty place.
using TSpriteLayoutCells = std::vector<std::int32_t>;

struct TSpriteLayoutSettings {
    bool HasGraphicsMode = false;
    TAtariGraphicsMode GraphicsMode = DefaultGraphicsMode();
    TAtariPixelPacking PixelPacking = TAtariPixelPacking::app2bpp; // never appCharacter
    TSpriteExportContent Content = TSpriteExportContent::secImageAndMask;
    TSpriteExportMaskPacking MaskPacking = TSpriteExportMaskPacking::sempGraphicsMode;
};

// The layout read from an SPRMAP text.
struct TSpriteLayout {
    TSpriteLayoutSettings Settings;
    TSpriteLayoutCells Cells;
    std::int32_t Columns = 0;
    std::int32_t Rows = 0;
};

// Imported tiles and layouts stay within this many pixels on each side.
inline constexpr std::int32_t SprMaxLayoutSide = 2048;
// An SPRMAP text larger than this is no layout of ours.
inline constexpr std::size_t SprMaxLayoutFileSize = std::size_t(16) << 20;

// The SPR packing of a mode: its own, with 2 bpp for the five-colour and 1 bpp for the hires
// character mode.
TAtariPixelPacking SprPixelPackingForMode(TAtariGraphicsMode GraphicsMode);

// Validates as the export does and returns the file size the export would write.
std::int64_t SprExportDataSize(std::int32_t ImageWidth, std::int32_t ImageHeight, std::int32_t TileWidth,
                               TSpriteExportMaskPacking MaskPacking, TSpriteExportContent Content,
                               TAtariGraphicsMode GraphicsMode, std::int32_t TileHeight);

// Writes the tiles row-major and the SPRMAP (the SPR name with the extension ".sprmap") as one set:
// a failure leaves both files as they were.
void ExportSprFile(const std::filesystem::path& FileName, const TPixelImage& Image, const TMaskLayer& Mask,
                   TSpriteExportMaskPacking MaskPacking, TSpriteExportContent Content,
                   TAtariGraphicsMode GraphicsMode, std::int32_t TileHeight, std::int32_t TileWidth);

// The SPRMAP text the export writes, lines ended by CR LF.
std::string SpriteLayoutText(std::int32_t TileWidth, std::int32_t TileHeight, std::int32_t Columns, std::int32_t Rows,
                             TAtariGraphicsMode GraphicsMode, TSpriteExportContent Content,
                             TSpriteExportMaskPacking MaskPacking);

// The layout file of an SPR file: NAME.sprmap, NAME.spr.map, NAME.map, the first that exists
// (names compared without regard to case when the exact one is missing). Empty when none.
std::filesystem::path FindSpriteLayoutFile(const std::filesystem::path& FileName);
bool HasSpriteLayoutFile(const std::filesystem::path& FileName);
// A layout file found beside an SPR file is read only when it stays in that folder: one that is a
// symbolic link leading elsewhere raises.
void CheckSpriteLayoutFileInFolder(const std::filesystem::path& LayoutFile);

// Reads the layout text with the default settings of DefaultMode; tile width and height keep the
// caller's values unless the text gives them.
TSpriteLayout ReadSpriteLayout(const std::vector<std::string>& Lines, std::int32_t& TileWidth,
                               std::int32_t& TileHeight, TAtariGraphicsMode DefaultMode = DefaultGraphicsMode());
// The same with the settings discarded.
void ParseSpriteLayoutText(const std::vector<std::string>& Lines, std::int32_t& TileWidth, std::int32_t& TileHeight,
                           TSpriteLayoutCells& Cells, std::int32_t& Columns, std::int32_t& Rows);

// Reads the SPR file with its layout file, or without one as rows of LayoutWidth pixels. The
// graphics mode comes back changed only when the layout file names one. Image and Mask change only
// when the import succeeds.
void ImportSprFile(const std::filesystem::path& FileName, TPixelImage& Image, TMaskLayer& Mask,
                   std::int32_t LayoutWidth, TAtariGraphicsMode& GraphicsMode, std::int32_t& TileHeight,
                   std::int32_t& TileWidth);

// Reads an SPR file of 2 bpp image rows followed by 2 bpp mask rows with a layout given by the user.
void ImportSprFileWithMap(const std::filesystem::path& FileName, TPixelImage& Image, TMaskLayer& Mask,
                          const TSpriteLayoutCells& Cells, std::int32_t Rows, std::int32_t Columns,
                          std::int32_t& TileHeight, std::int32_t& TileWidth);

} // namespace orvik
