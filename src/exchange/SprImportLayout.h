#pragma once
// The layout the user gives for an SPR file that has no layout file beside it: tile size, columns,
// rows and the tile number of every place, as layout text or as a table.
#include "exchange/SprFiles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvik {

struct TSprImportLayout {
    std::int32_t TileWidth = 8;
    std::int32_t TileHeight = 8;
    std::int32_t Columns = 1;
    std::int32_t Rows = 1;
    TSpriteLayoutCells Cells; // row-major, -1 for an empty place
};

// Bytes of one record: 2-bit image rows then 2-bit mask rows; 0 for a width that is no multiple of 4.
std::int64_t SprImportRecordSize(std::int32_t ATileWidth, std::int32_t ATileHeight);
// Records in a file of that size, or 0 when the size does not divide into them.
std::int64_t SprImportExpectedTileCount(std::int64_t AFileSize, std::int32_t ATileWidth, std::int32_t ATileHeight);

// Table of the layout's text cells: "row*columns+column", "--" from the expected count on (when known).
std::vector<std::vector<std::string>> SprImportDefaultTable(std::int32_t AColumns, std::int32_t ARows,
                                                             std::int64_t AExpectedCount);
// The layout text of a table (lines without line ends); empty cells are written "--".
std::vector<std::string> SprImportLayoutText(std::int32_t ATileWidth, std::int32_t ATileHeight,
                                             const std::vector<std::vector<std::string>>& ATable);
// Fills the empty cells row by row with the lowest tile numbers no cell uses yet, while they last.
void SprImportFillEmpty(std::vector<std::vector<std::string>>& ATable, std::int64_t ATileCount);

// The checks of the OK button; raises Exception with the first problem. With layout text the
// text's size and cells win; otherwise the table gives the cells and must have the edits' size.
TSprImportLayout ValidateSprImportLayout(std::int64_t AFileSize, std::int32_t ATileWidth, std::int32_t ATileHeight,
                                         std::int32_t AColumns, std::int32_t ARows, bool AFromText,
                                         const std::vector<std::string>& AText,
                                         const std::vector<std::vector<std::string>>& ATable);

} // namespace orvik
