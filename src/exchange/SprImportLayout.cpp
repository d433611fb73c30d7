/*
 * Turns a tile size and a grid of cell texts into a checked sprite layout for an SPR file whose
 * records hold 2-bit image rows and as many mask rows. The record size is the base: dividing the
 * file size by it gives the number of tiles, which bounds the numbers a cell may hold. Tables of
 * cell texts can be numbered by default, have their blanks filled, or be written out as layout
 * text. The final validation takes its cells either from such text, through the SPRMAP parser, or
 * from the table, and reports the first problem as an exception. No state is kept between calls.
 */
#include "exchange/SprImportLayout.h"

#include "model/files/FileTextFields.h"
#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/TextFiles.h"

#include <set>

namespace orvik {

namespace spr_import_layout_cpp {

// Blank text and "--" count alike here, while SprImportFillEmpty treats only blank text as free to
// fill.
bool IsEmptyCell(std::string_view AText)
{
    const std::string_view text = TrimBlanks(AText);
    return text.empty() || text == "--";
}

} // namespace spr_import_layout_cpp

using namespace spr_import_layout_cpp;

std::int64_t SprImportRecordSize(std::int32_t ATileWidth, std::int32_t ATileHeight)
{
    // Four 2-bit pixels share a byte, so a row must fill whole bytes. The 0 returned here tells
    // callers that no record size exists.
    if (ATileWidth < 4 || ATileWidth % 4 != 0 || ATileHeight < 1) return 0;
    // The factor 2 adds the mask rows to the image rows: an 8x8 tile takes 2 * 8 * 2 = 32 bytes.
    // Widening the first factor keeps the whole product in 64 bits.
    return std::int64_t(ATileWidth / 4) * ATileHeight * 2;
}

std::int64_t SprImportExpectedTileCount(std::int64_t AFileSize, std::int32_t ATileWidth, std::int32_t ATileHeight)
{
    const std::int64_t record = SprImportRecordSize(ATileWidth, ATileHeight);
    // The record test must come first, as a record of 0 would make the remainder a division by
    // zero. With 8x8 tiles, 96 bytes give 3 tiles and 100 bytes give 0.
    if (record < 1 || AFileSize % record != 0) return 0;
    return AFileSize / record;
}

std::vector<std::vector<std::string>> SprImportDefaultTable(std::int32_t AColumns, std::int32_t ARows,
                                                             std::int64_t AExpectedCount)
{
    std::vector<std::vector<std::string>> table(std::size_t(std::max(0, ARows)));
    for (std::int32_t row = 0; row < ARows; ++row)
        for (std::int32_t column = 0; column < AColumns; ++column) {
            // For 3 columns, 2 rows and 4 expected tiles the rows become "0 1 2" and "3 -- --". An
            // expected count of 0 means unknown, and then every place gets its number.
            const std::int64_t number = std::int64_t(row) * AColumns + column;
            table[std::size_t(row)].push_back(AExpectedCount > 0 && number >= AExpectedCount ? "--"
                                                                                           : std::to_string(number));
        }
    return table;
}

std::vector<std::string> SprImportLayoutText(std::int32_t ATileWidth, std::int32_t ATileHeight,
                                             const std::vector<std::vector<std::string>>& ATable)
{
    // The first row stands for the column count of the whole table.
    const std::size_t columns = ATable.empty() ? 0 : ATable.front().size();
    std::vector<std::string> lines = {"# -- oznacza puste miejsce w ukladzie, bez kafelka",
                                      "tile_width=" + std::to_string(ATileWidth),
                                      "tile_height=" + std::to_string(ATileHeight),
                                      "columns=" + std::to_string(columns),
                                      "rows=" + std::to_string(ATable.size()),
                                      "map:"};
    for (const auto& row : ATable) {
        std::string line;
        for (const std::string& cell : row) {
            // Each cell adds at least "--", so the line is empty only before the first cell and
            // the separator never leads.
            if (!line.empty()) line += ' ';
            line += IsEmptyCell(cell) ? std::string("--") : std::string(TrimBlanks(cell));
        }
        lines.push_back(line);
    }
    return lines;
}

// Works in two passes, so that a number standing later in the table is already known when an
// earlier blank is filled. With 4 tiles, the cells 2, blank, --, blank, blank become 2, 0, --, 1,
// 3.
void SprImportFillEmpty(std::vector<std::vector<std::string>>& ATable, std::int64_t ATileCount)
{
    std::set<std::int64_t> used;
    for (const auto& row : ATable)
        for (const std::string& cell : row) {
            std::int64_t number = 0;
            // Text that is no number, or a number outside the file, reserves nothing and stays in
            // its cell.
            if (file_text::TryParseInteger(TrimBlanks(cell), number) && number >= 0 && number < ATileCount)
                used.insert(number);
        }
    std::int64_t next = 0;
    for (auto& row : ATable)
        for (std::string& cell : row) {
            // A cell holding "--" is a place left empty on purpose and is kept.
            if (!TrimBlanks(cell).empty()) continue;
            while (next < ATileCount && used.count(next) != 0) ++next;
            // Once the numbers run out, the remaining blanks stay blank.
            if (next >= ATileCount) return;
            cell = std::to_string(next++);
        }
}

// The field checks run even when the text supplies the layout, because the fields give its
// starting tile size.
TSprImportLayout ValidateSprImportLayout(std::int64_t AFileSize, std::int32_t ATileWidth, std::int32_t ATileHeight,
                                         std::int32_t AColumns, std::int32_t ARows, bool AFromText,
                                         const std::vector<std::string>& AText,
                                         const std::vector<std::vector<std::string>>& ATable)
{
    constexpr std::int32_t limit = SprMaxLayoutSide;
    if (ATileWidth < 1 || ATileWidth > limit)
        throw Exception(
            AppMessageTextFmt("%s musi byc liczba od 1 do %d.", {AppMessageText("Szerokosc kafelka"), limit}));
    if (ATileHeight < 1 || ATileHeight > limit)
        throw Exception(
            AppMessageTextFmt("%s musi byc liczba od 1 do %d.", {AppMessageText("Wysokosc kafelka"), limit}));
    if (AColumns < 1 || AColumns > limit)
        throw Exception(AppMessageTextFmt("Liczba kolumn musi byc liczba od 1 do %d.", {limit}));
    if (ARows < 1 || ARows > limit)
        throw Exception(AppMessageTextFmt("Liczba wierszy musi byc liczba od 1 do %d.", {limit}));
    // Together with the range checks above, this makes the record at least 2 bytes (a 4x1 tile),
    // so the remainder below has a divisor.
    if (ATileWidth % 4 != 0)
        throw Exception(AppMessageText("Szerokosc kafelka SPR musi byc podzielna przez 4 piksele."));
    // With tiles 8 pixels wide, 256 columns reach exactly 2048 and pass, while 257 give 2056 and
    // raise.
    if (std::int64_t(AColumns) * ATileWidth > limit)
        throw Exception(AppMessageTextFmt("Uklad ma szerokosc %d pikseli, a limit programu to %d.",
                                          {std::int64_t(AColumns) * ATileWidth, limit}));
    if (std::int64_t(ARows) * ATileHeight > limit)
        throw Exception(AppMessageTextFmt("Uklad ma wysokosc %d pikseli, a limit programu to %d.",
                                          {std::int64_t(ARows) * ATileHeight, limit}));
    const std::int64_t record = SprImportRecordSize(ATileWidth, ATileHeight);
    if (record < 1) throw Exception(AppMessageText("Nieprawidlowy rozmiar rekordu SPR."));
    if (AFileSize % record != 0)
        throw Exception(AppMessageTextFmt("Rozmiar pliku SPR (%d bajtow) nie pasuje do kafelka %dx%d.",
                                          {AFileSize, ATileWidth, ATileHeight}));
    const std::int64_t count = AFileSize / record;
    if (count < 1) throw Exception(AppMessageText("Plik SPR nie zawiera zadnego sprite'a."));

    TSprImportLayout layout{ATileWidth, ATileHeight, AColumns, ARows, {}};
    if (AFromText) {
        // The tile size goes in as the fields' values and is replaced only if the text gives one,
        // so the pixel limits are tested again afterwards.
        ParseSpriteLayoutText(AText, layout.TileWidth, layout.TileHeight, layout.Cells, layout.Columns, layout.Rows);
        if (std::int64_t(layout.Columns) * layout.TileWidth > limit)
            throw Exception(AppMessageTextFmt("Uklad tekstowy ma szerokosc %d pikseli, a limit programu to %d.",
                                              {std::int64_t(layout.Columns) * layout.TileWidth, limit}));
        if (std::int64_t(layout.Rows) * layout.TileHeight > limit)
            throw Exception(AppMessageTextFmt("Uklad tekstowy ma wysokosc %d pikseli, a limit programu to %d.",
                                              {std::int64_t(layout.Rows) * layout.TileHeight, limit}));
    } else {
        if (ATable.size() != std::size_t(ARows) ||
            (!ATable.empty() && ATable.front().size() != std::size_t(AColumns)))
            throw Exception(
                AppMessageText("Rozmiar tabeli nie zgadza sie z polami Kolumny/Wiersze. Kliknij \"Ustaw tabele\"."));
        for (std::int32_t row = 0; row < ARows; ++row)
            for (std::int32_t column = 0; column < AColumns; ++column) {
                const std::string_view text = TrimBlanks(ATable[std::size_t(row)][std::size_t(column)]);
                // Blank and "--" skip the parsing and keep -1, the mark of an empty place.
                std::int32_t value = -1;
                if (!text.empty() && !SameAsciiText(text, "--") && !file_text::TryParseInt32(text, value))
                    throw Exception(
                        AppMessageTextFmt("Nieprawidlowa wartosc mapy w kolumnie %d, wierszu %d.", {column, row}));
                layout.Cells.push_back(value);
            }
    }
    // Record numbers start at 0, so the highest accepted is count - 1. Negative cells pass as
    // empty places, and repeated numbers are accepted.
    for (const std::int32_t cell : layout.Cells)
        if (cell >= count)
            throw Exception(
                AppMessageTextFmt("Mapa wskazuje sprite %d, ale plik zawiera tylko %d sprite'ow.", {cell, count}));
    return layout;
}

} // namespace orvik
