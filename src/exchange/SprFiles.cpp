/*
 * Exports an image and its mask as a row of fixed-size tile records, with a text map beside them,
 * and reads such files back. The data file has no header, so both directions derive one record
 * layout from tile size, packing and content, and everything else is measured in it. Import looks
 * for a map first, lets it override the caller's settings, checks sizes before reading the data,
 * and turns the map's cells into places in a new image. Without a map the records are laid out in
 * order across the given width. The caller's image and mask are replaced only after all cells have
 * been checked and decoded.
 */
#include "exchange/SprFiles.h"

#include "model/AtariPixelPacking.h"
#include "model/files/FileTextFields.h"
#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/AtomicFile.h"
#include "platform/BinaryIO.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <system_error>

namespace orvik {

using enum TSpriteExportContent;
using enum TSpriteExportMaskPacking;
using enum TAtariPixelPacking;

namespace {

// Files of 2 GB and more are not read in one piece.
constexpr std::uint64_t SprMaxFileSize = std::uint64_t(1) << 31;

// Accepts a whole decimal number that fits 32 bits, with an optional sign. "12a" fails although
// value may already hold 12, so value counts only when the result is true.
bool TryParseInt(std::string_view text, std::int32_t& value)
{
    // std::from_chars does not accept a leading plus, so it is taken off here.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && ptr == end;
}

// Rows have to fill whole bytes: at four pixels a byte a width of 12 gives 3, and 10 is refused.
// The first comparison also turns away zero and negative widths, which the remainder alone would
// let through.
std::int32_t RowBytes(std::int32_t tileWidth, TAtariPixelPacking packing)
{
    const int perByte = PixelsPerPackedByte(packing);
    if (tileWidth < perByte || tileWidth % perByte != 0)
        throw Exception(AppMessageTextFmt(
            "Szerokosc kafelka SPR musi byc podzielna przez %d piksele dla tego pakowania.", {perByte}));
    return tileWidth / perByte;
}

[[noreturn]] void RaiseTileHeight()
{
    throw Exception(AppMessageText("Wysokosc kafelka SPR musi byc wieksza od zera."));
}

// The shape of one sprite in the file: all its image rows, followed by all its mask rows. A part
// that is left out has 0 bytes per row, and the loops over it then do nothing.
struct TSprRecordLayout {
    std::int32_t TileWidth = 0;
    std::int32_t TileHeight = 0;
    TAtariPixelPacking ImagePacking = app2bpp;
    TAtariPixelPacking MaskPacking = app2bpp;
    std::int32_t ImageRowBytes = 0;
    std::int32_t MaskRowBytes = 0;

    // Multiplied in 64 bits. A 16 by 16 tile with two bits per pixel in both parts takes 16 * (4 +
    // 4) = 128 bytes.
    std::int64_t RecordSize() const { return std::int64_t(TileHeight) * (ImageRowBytes + MaskRowBytes); }
};

// Raises when the width does not fit the packing of a part that is present. The height is taken as
// given, so callers check it themselves.
TSprRecordLayout RecordLayout(std::int32_t tileWidth, std::int32_t tileHeight, TAtariPixelPacking imagePacking,
                              TSpriteExportContent content, TSpriteExportMaskPacking maskPacking)
{
    TSprRecordLayout layout;
    layout.TileWidth = tileWidth;
    layout.TileHeight = tileHeight;
    layout.ImagePacking = imagePacking;
    // The mask either follows the image's packing, with a whole pixel field for each mask bit, or
    // takes one bit per pixel.
    layout.MaskPacking = maskPacking == sempGraphicsMode ? imagePacking : app1bpp;
    // Only parts that are present are checked: a width of 12 passes for a two-bit image alone, but
    // fails with a 1bpp mask, which needs a multiple of 8.
    if (content != secMaskOnly) layout.ImageRowBytes = RowBytes(tileWidth, layout.ImagePacking);
    if (content != secImageOnly) layout.MaskRowBytes = RowBytes(tileWidth, layout.MaskPacking);
    return layout;
}

// These words go into the layout text and must stay the ones ReadSpriteLayout accepts for
// pixel_packing.
std::string PackingName(TAtariPixelPacking packing)
{
    switch (packing) {
    case app1bpp: return "1bpp";
    case app4bpp: return "4bpp";
    default: return "2bpp";
    }
}

// The low bits that one pixel takes: 8 / 4 = 2 bits give 3, one bit gives 1 and four bits give 15.
std::uint8_t FieldMask(TAtariPixelPacking packing)
{
    return static_cast<std::uint8_t>((1u << (8 / PixelsPerPackedByte(packing))) - 1u);
}

// Covers the upper limit only; zero and negative sides are refused by RowBytes and the height
// checks.
void CheckTileBounds(std::int32_t tileWidth, std::int32_t tileHeight)
{
    if (tileWidth > SprMaxLayoutSide || tileHeight > SprMaxLayoutSide)
        throw Exception(AppMessageTextFmt("Kafelek SPR jest za duzy: %dx%d (najwyzej %d pikseli na bok).",
                                          {tileWidth, tileHeight, SprMaxLayoutSide}));
}

// The products are taken in 64 bits, before columns and rows are narrowed or an image is made.
// Once this has passed, columns * tile width fits the 32-bit arithmetic in PlaceSprTiles.
void CheckLayoutBounds(std::int64_t columns, std::int64_t rows, const TSprRecordLayout& layout)
{
    const std::int64_t width = columns * layout.TileWidth, height = rows * layout.TileHeight;
    if (width > SprMaxLayoutSide || height > SprMaxLayoutSide)
        throw Exception(AppMessageTextFmt("Uklad SPR jest za duzy: %dx%d pikseli (najwyzej %d na bok).",
                                          {width, height, SprMaxLayoutSide}));
}

std::uint64_t SprFileSize(const std::filesystem::path& fileName)
{
    std::error_code error;
    const bool regular = std::filesystem::is_regular_file(fileName, error);
    // The size is asked only of a regular file, so the error of a failed first call survives for
    // the message.
    std::uint64_t size = regular ? std::filesystem::file_size(fileName, error) : 0;
    if (error || !regular)
        throw EFOpenError(
            AppMessageTextFmt("Nie mozna otworzyc pliku \"%s\": %s",
                              {fileName.string(), error ? error.message() : AppMessageText("to nie jest plik")}));
    return size;
}

// Checked on the size alone, before anything is read.
std::int64_t SprTileCount(std::uint64_t size, const TSprRecordLayout& layout)
{
    // An empty file needs its own test, since 0 leaves no remainder and would pass the next one.
    if (size == 0) throw Exception(AppMessageText("Plik SPR jest pusty."));
    // The record size must already be known to be above zero, as it is the divisor here. With
    // records of 128 bytes, 1280 bytes make 10 tiles and 1300 are refused.
    if (size % static_cast<std::uint64_t>(layout.RecordSize()) != 0)
        throw Exception(AppMessageTextFmt("Rozmiar pliku SPR (%d bajtow) nie pasuje do kafelka %dx%d.",
                                          {size, layout.TileWidth, layout.TileHeight}));
    if (size >= SprMaxFileSize) throw Exception(AppMessageText("Plik SPR jest za duzy do jednorazowego importu."));
    return static_cast<std::int64_t>(size / static_cast<std::uint64_t>(layout.RecordSize()));
}

// Places the records named by the cells; the image and mask change only when every cell is valid.
void PlaceSprTiles(std::span<const std::uint8_t> data, const TSprRecordLayout& layout, const TSpriteLayoutCells& cells,
                   std::int32_t columns, std::int32_t rows, int maxPixelValue, TPixelImage& Image, TMaskLayer& Mask)
{
    // Counted from the bytes actually read, not from the size checked earlier. Negative cells pass
    // the loop below, because they mark empty places.
    const std::int64_t count = static_cast<std::int64_t>(data.size()) / layout.RecordSize();
    for (std::int32_t cell : cells)
        if (cell >= count)
            throw Exception(
                AppMessageTextFmt("Mapa SPR wskazuje sprite %d, ale plik zawiera tylko %d sprite'ow.", {cell, count}));

    const std::int32_t tw = layout.TileWidth, th = layout.TileHeight;
    // Decoding goes into fresh objects, so an exception on the way leaves the caller's image and
    // mask as they were.
    TPixelImage image(columns * tw, rows * th);
    image.SetMaxPixelValue(maxPixelValue);
    TMaskLayer mask(columns * tw, rows * th);
    const int imagePerByte = PixelsPerPackedByte(layout.ImagePacking);
    const int imageBits = 8 / imagePerByte;
    const int maskPerByte = PixelsPerPackedByte(layout.MaskPacking);
    const int maskBits = 8 / maskPerByte;
    const std::uint8_t imageField = FieldMask(layout.ImagePacking), maskField = FieldMask(layout.MaskPacking);

    for (std::size_t place = 0; place < cells.size(); ++place) {
        // An empty place keeps the pixels and mask bits that the new objects started with.
        if (cells[place] < 0) continue;
        const std::uint8_t* record = data.data() + std::int64_t(cells[place]) * layout.RecordSize();
        // Cells run row by row: with 5 columns, place 7 is column 2 of row 1. The callers make
        // sure that there are columns * rows cells.
        const std::int32_t left = static_cast<std::int32_t>(place % std::size_t(columns)) * tw;
        const std::int32_t top = static_cast<std::int32_t>(place / std::size_t(columns)) * th;
        // The mask starts right after the last image row of the same record.
        const std::uint8_t* maskRows = record + std::int64_t(th) * layout.ImageRowBytes;
        for (std::int32_t row = 0; row < th; ++row) {
            for (std::int32_t b = 0; b < layout.ImageRowBytes; ++b) {
                const std::uint8_t byte = record[row * layout.ImageRowBytes + b];
                // The leftmost pixel sits in the highest bits. With two bits per pixel the shifts
                // are 6, 4, 2 and 0, so $1B gives 0, 1, 2, 3.
                for (int k = 0; k < imagePerByte; ++k)
                    image.SetPixel(left + b * imagePerByte + k, top + row,
                                   static_cast<std::uint8_t>((byte >> (8 - imageBits * (k + 1))) & imageField));
            }
            for (std::int32_t b = 0; b < layout.MaskRowBytes; ++b) {
                const std::uint8_t byte = maskRows[row * layout.MaskRowBytes + b];
                // Any bit set in the field sets the mask, so 1, 2 and 3 count alike in a two-bit
                // mask, while export writes the full 3.
                for (int k = 0; k < maskPerByte; ++k)
                    mask.SetBit(left + b * maskPerByte + k, top + row,
                                ((byte >> (8 - maskBits * (k + 1))) & maskField) != 0);
            }
        }
    }
    Image = std::move(image);
    Mask = std::move(mask);
}

// Reads the file whole once its size has passed the checks; a file that changed size meanwhile is
// checked again on what was read.
std::vector<std::uint8_t> ReadSprData(const std::filesystem::path& fileName, std::uint64_t checkedSize,
                                      const TSprRecordLayout& layout)
{
    std::vector<std::uint8_t> data = ReadFileBytes(fileName, static_cast<std::size_t>(checkedSize));
    // Called for its exceptions alone. A new size that still fits whole records goes on, and
    // PlaceSprTiles then checks the cells against it.
    if (data.size() != checkedSize) SprTileCount(data.size(), layout);
    return data;
}

// Finds a file whatever the case of its ASCII letters, also on file systems that tell case apart.
// Returns an empty path when there is none or the folder cannot be listed.
std::filesystem::path FindFileIgnoringCase(const std::filesystem::path& candidate)
{
    std::error_code error;
    // The exact spelling wins without a look through the folder.
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    // A bare file name has an empty parent, which cannot be listed, so the current folder stands
    // in for it.
    const std::filesystem::path folder = candidate.has_parent_path() ? candidate.parent_path() : ".";
    const std::string wanted = LowerAsciiText(candidate.filename().string());
    std::filesystem::path found;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (LowerAsciiText(it->path().filename().string()) != wanted || !it->is_regular_file(error)) continue;
        // Several spellings: the same choice every time.
        if (found.empty() || it->path().filename() < found.filename()) found = it->path();
    }
    return found;
}

} // namespace

TAtariPixelPacking SprPixelPackingForMode(TAtariGraphicsMode GraphicsMode)
{
    return PixelPackingForMode(GraphicsMode);
}

// Also serves as the check of the export settings: it raises for a tile that does not fit the
// packing or does not divide the image evenly. An image of 64 by 32 in tiles of 16 by 16 with
// 128-byte records gives 4 * 2 * 128 = 1024.
std::int64_t SprExportDataSize(std::int32_t ImageWidth, std::int32_t ImageHeight, std::int32_t TileWidth,
                               TSpriteExportMaskPacking MaskPacking, TSpriteExportContent Content,
                               TAtariGraphicsMode GraphicsMode, std::int32_t TileHeight)
{
    // Has to come before the image width is tested, because it refuses a tile width of zero, which
    // would be a divisor there.
    const TSprRecordLayout layout =
        RecordLayout(TileWidth, TileHeight, SprPixelPackingForMode(GraphicsMode), Content, MaskPacking);
    // For the same reason the height is refused before it is used as a divisor.
    if (TileHeight <= 0) RaiseTileHeight();
    if (ImageWidth < TileWidth || ImageWidth % TileWidth != 0)
        throw Exception(AppMessageText("Szerokosc obrazu musi byc wielokrotnoscia szerokosci kafelka SPR."));
    if (ImageHeight < TileHeight || ImageHeight % TileHeight != 0)
        throw Exception(AppMessageText("Wysokosc obrazu musi byc wielokrotnoscia wysokosci kafelka SPR."));
    return std::int64_t(ImageWidth / TileWidth) * (ImageHeight / TileHeight) * layout.RecordSize();
}

// Describes an export so that ReadSpriteLayout can rebuild it; a key or word changed here must
// change there too. The first line begins with "#", which the reader skips like a comment.
std::string SpriteLayoutText(std::int32_t TileWidth, std::int32_t TileHeight, std::int32_t Columns, std::int32_t Rows,
                             TAtariGraphicsMode GraphicsMode, TSpriteExportContent Content,
                             TSpriteExportMaskPacking MaskPacking)
{
    std::vector<std::string> lines = {
        "# Orvik SPRMAP 1",
        Format("tile_width=%d", {TileWidth}),
        Format("tile_height=%d", {TileHeight}),
        Format("columns=%d", {Columns}),
        Format("rows=%d", {Rows}),
        "graphics_mode=" + GetAtariGraphicsModeInfo(GraphicsMode).Key,
        "pixel_packing=" + PackingName(SprPixelPackingForMode(GraphicsMode)),
        std::string("spr_content=") +
            (Content == secImageOnly ? "image" : Content == secMaskOnly ? "mask" : "image_mask"),
        std::string("mask_packing=") + (MaskPacking == semp1bpp ? "1bpp" : "graphics_mode_full_bits"),
        "map:",
    };
    // Runs on from row to row: 3 columns and 2 rows give "0 1 2" and "3 4 5". This is the order in
    // which ExportSprFile writes its records.
    std::int32_t number = 0;
    for (std::int32_t row = 0; row < Rows; ++row) {
        std::string line;
        for (std::int32_t column = 0; column < Columns; ++column, ++number) {
            if (column > 0) line += ' ';
            line += std::to_string(number);
        }
        lines.push_back(std::move(line));
    }
    return JoinLines(lines, "\r\n");
}

void ExportSprFile(const std::filesystem::path& FileName, const TPixelImage& Image, const TMaskLayer& Mask,
                   TSpriteExportMaskPacking MaskPacking, TSpriteExportContent Content,
                   TAtariGraphicsMode GraphicsMode, std::int32_t TileHeight, std::int32_t TileWidth)
{
    // Raises for settings that do not fit before anything is packed, so the divisions below come
    // out even.
    const std::int64_t size = SprExportDataSize(Image.Width(), Image.Height(), TileWidth, MaskPacking, Content,
                                                GraphicsMode, TileHeight);
    const TSprRecordLayout layout =
        RecordLayout(TileWidth, TileHeight, SprPixelPackingForMode(GraphicsMode), Content, MaskPacking);
    const std::int32_t columns = Image.Width() / TileWidth, rows = Image.Height() / TileHeight;
    const int imagePerByte = PixelsPerPackedByte(layout.ImagePacking);
    const int maskPerByte = PixelsPerPackedByte(layout.MaskPacking);
    const int maskBits = 8 / maskPerByte;
    const std::uint8_t maskField = FieldMask(layout.MaskPacking);

    std::vector<std::uint8_t> data;
    data.reserve(static_cast<std::size_t>(size));
    // Tiles go left to right, then down, and each one writes all its image rows before its mask
    // rows, as PlaceSprTiles expects.
    for (std::int32_t tileRow = 0; tileRow < rows; ++tileRow)
        for (std::int32_t tileColumn = 0; tileColumn < columns; ++tileColumn) {
            const std::int32_t left = tileColumn * TileWidth, top = tileRow * TileHeight;
            for (std::int32_t row = 0; row < TileHeight; ++row)
                for (std::int32_t b = 0; b < layout.ImageRowBytes; ++b)
                    data.push_back(PackPixelByte(&Image, left + b * imagePerByte, top + row, layout.ImagePacking));
            for (std::int32_t row = 0; row < TileHeight; ++row)
                for (std::int32_t b = 0; b < layout.MaskRowBytes; ++b) {
                    unsigned byte = 0;
                    // The first pixel ends up in the highest bits. A set mask bit fills its whole
                    // field: set, clear, set, set in two-bit fields becomes $CF.
                    for (int k = 0; k < maskPerByte; ++k)
                        byte = (byte << maskBits) | (Mask.GetBit(left + b * maskPerByte + k, top + row) ? maskField : 0u);
                    data.push_back(static_cast<std::uint8_t>(byte));
                }
        }

    // Tiles read through another export's layout would come in wrong without an error.
    std::filesystem::path mapName = FileName;
    mapName.replace_extension(".sprmap");
    // Data and map are staged together and committed once, so that a new data file does not end up
    // beside an old map.
    TAtomicFileGroup files;
    files.Stage(FileName, data);
    files.Stage(mapName, SpriteLayoutText(TileWidth, TileHeight, columns, rows, GraphicsMode, Content, MaskPacking));
    files.Commit();
}

// For "hero.spr" it tries "hero.sprmap", "hero.spr.map" and "hero.map" in that order, each in any
// case. The name ExportSprFile writes comes first, so a fresh export is not overruled by another
// map in the folder.
std::filesystem::path FindSpriteLayoutFile(const std::filesystem::path& FileName)
{
    std::filesystem::path replaced = FileName;
    replaced.replace_extension(".sprmap");
    std::filesystem::path appended = FileName;
    appended += ".map";
    std::filesystem::path replacedMap = FileName;
    replacedMap.replace_extension(".map");
    for (const auto& candidate : {replaced, appended, replacedMap}) {
        std::filesystem::path found = FindFileIgnoringCase(candidate);
        if (!found.empty()) return found;
    }
    return {};
}

bool HasSpriteLayoutFile(const std::filesystem::path& FileName)
{
    return !FindSpriteLayoutFile(FileName).empty();
}

void CheckSpriteLayoutFileInFolder(const std::filesystem::path& LayoutFile)
{
    const std::string name = LayoutFile.filename().string();
    // Only the bare name is tested against the folder; an empty answer is taken as a refusal.
    if (file_text::FileInFolder(LayoutFile.parent_path(), name).empty())
        throw Exception(AppMessageTextFmt("Niedozwolona nazwa pliku mapy SPR: \"%s\".", {name}));
}

// Goes through the lines once, taking known keys as settings and lines of numbers as map rows.
// TileWidth and TileHeight keep the caller's values unless a key sets them, and they may already
// be changed when a later line raises.
TSpriteLayout ReadSpriteLayout(const std::vector<std::string>& Lines, std::int32_t& TileWidth,
                               std::int32_t& TileHeight, TAtariGraphicsMode DefaultMode)
{
    TSpriteLayout layout;
    layout.Settings.GraphicsMode = DefaultMode;
    std::int32_t declaredColumns = 0, declaredRows = 0;
    bool haveRows = false;

    for (const std::string& raw : Lines) {
        const std::string_view line = TrimBlanks(raw);
        // "map:" is only skipped, not required: rows of numbers count wherever they stand.
        if (line.empty() || line.front() == '#' || LowerAsciiText(line) == "map:") continue;

        // "key=value" with the key in any case and no blank before "=".
        auto valueOf = [&](std::string_view key, std::string_view& value) {
            // The length is compared first, so that the character after the key can be read. The
            // keys passed in must be lower case, as only the line is converted.
            if (line.size() <= key.size() || line[key.size()] != '=' || LowerAsciiText(line.substr(0, key.size())) != key)
                return false;
            value = TrimBlanks(line.substr(key.size() + 1));
            return true;
        };
        std::string_view value;
        std::int32_t number = 0;
        // A size that is not a number does not raise: the line falls through to the row parser,
        // which ignores it because "tile_width=x" is no tile number.
        if (valueOf("tile_width", value) && TryParseInt(value, number)) {
            TileWidth = number;
            continue;
        }
        if (valueOf("tile_height", value) && TryParseInt(value, number)) {
            TileHeight = number;
            continue;
        }
        if (valueOf("columns", value) && TryParseInt(value, number)) {
            declaredColumns = number;
            continue;
        }
        if (valueOf("rows", value) && TryParseInt(value, number)) {
            declaredRows = number;
            continue;
        }
        if (valueOf("graphics_mode", value)) {
            const std::string word = LowerAsciiText(value);
            bool known = false;
            for (int m = 0; m < AtariGraphicsModeCount && !known; ++m) {
                const auto mode = static_cast<TAtariGraphicsMode>(m);
                if (GetAtariGraphicsModeInfo(mode).Key != word) continue;
                known = true;
                layout.Settings.HasGraphicsMode = true;
                layout.Settings.GraphicsMode = mode;
                // Sets the packing as well, so the later of graphics_mode and pixel_packing
                // decides. The exporter writes pixel_packing second.
                layout.Settings.PixelPacking = SprPixelPackingForMode(mode);
            }
            if (!known)
                throw Exception(AppMessageTextFmt("Mapa SPR wskazuje nieznany tryb graficzny \"%s\".", {value}));
            continue;
        }
        if (valueOf("pixel_packing", value)) {
            const std::string word = LowerAsciiText(value);
            if (word == "1bpp") layout.Settings.PixelPacking = app1bpp;
            else if (word == "2bpp") layout.Settings.PixelPacking = app2bpp;
            else if (word == "4bpp") layout.Settings.PixelPacking = app4bpp;
            else throw Exception(AppMessageTextFmt("Mapa SPR wskazuje nieznane pakowanie pikseli \"%s\".", {value}));
            continue;
        }
        if (valueOf("spr_content", value)) {
            const std::string word = LowerAsciiText(value);
            if (word == "image") layout.Settings.Content = secImageOnly;
            else if (word == "mask") layout.Settings.Content = secMaskOnly;
            else if (word == "image_mask") layout.Settings.Content = secImageAndMask;
            else throw Exception(AppMessageTextFmt("Mapa SPR wskazuje nieznana zawartosc \"%s\".", {value}));
            continue;
        }
        if (valueOf("mask_packing", value)) {
            const std::string word = LowerAsciiText(value);
            if (word == "1bpp") layout.Settings.MaskPacking = semp1bpp;
            else if (word == "graphics_mode_full_bits") layout.Settings.MaskPacking = sempGraphicsMode;
            else throw Exception(AppMessageTextFmt("Mapa SPR wskazuje nieznane pakowanie maski \"%s\".", {value}));
            continue;
        }

        // Anything else counts only as a row of tile numbers and "--" places.
        TSpriteLayoutCells row;
        bool valid = true;
        std::size_t start = 0;
        // Splits at tabs, blanks, commas and semicolons; doubled separators give empty tokens,
        // which are skipped. "0, 1 -- 3" becomes 0, 1, -1, 3. After the last token start is one
        // past the length, which ends the loop.
        while (valid && start <= line.size()) {
            std::size_t stop = line.find_first_of("\t ,;", start);
            if (stop == std::string_view::npos) stop = line.size();
            const std::string_view token = line.substr(start, stop - start);
            if (!token.empty()) {
                if (token == "--") row.push_back(-1);
                else if (TryParseInt(token, number)) row.push_back(number);
                else valid = false;
            }
            start = stop + 1;
        }
        // Lines with any other word in them are passed over without an error, so unknown keys do
        // no harm.
        if (!valid || row.empty()) continue;
        if (!haveRows) {
            // The first row fixes the width that all later rows must have.
            layout.Columns = static_cast<std::int32_t>(row.size());
            haveRows = true;
        } else if (static_cast<std::size_t>(layout.Columns) != row.size()) {
            throw Exception(AppMessageText("Mapa SPR ma wiersze o roznej szerokosci."));
        }
        layout.Cells.insert(layout.Cells.end(), row.begin(), row.end());
        ++layout.Rows;
    }

    if (!haveRows) throw Exception(AppMessageText("Plik mapy SPR nie zawiera ukladu kafelkow."));
    // Declared counts are optional and only checked against the rows found; a missing, zero or
    // negative one is ignored.
    if (declaredColumns > 0 && declaredColumns != layout.Columns)
        throw Exception(AppMessageText("Liczba kolumn w mapie SPR nie zgadza sie z deklaracja."));
    if (declaredRows > 0 && declaredRows != layout.Rows)
        throw Exception(AppMessageText("Liczba wierszy w mapie SPR nie zgadza sie z deklaracja."));
    return layout;
}

// Hands out the cells and tile size alone and drops the other settings, so a caller learns nothing
// of packing or content. Cells, columns and rows change only after the whole text has been
// accepted.
void ParseSpriteLayoutText(const std::vector<std::string>& Lines, std::int32_t& TileWidth, std::int32_t& TileHeight,
                           TSpriteLayoutCells& Cells, std::int32_t& Columns, std::int32_t& Rows)
{
    TSpriteLayout layout = ReadSpriteLayout(Lines, TileWidth, TileHeight);
    Cells = std::move(layout.Cells);
    Columns = layout.Columns;
    Rows = layout.Rows;
}

void ImportSprFile(const std::filesystem::path& FileName, TPixelImage& Image, TMaskLayer& Mask,
                   std::int32_t LayoutWidth, TAtariGraphicsMode& GraphicsMode, std::int32_t& TileHeight,
                   std::int32_t& TileWidth)
{
    // Worked on as copies, so a failed import leaves the caller's tile size alone even if the map
    // has already changed it.
    std::int32_t tileWidth = TileWidth, tileHeight = TileHeight;
    TSpriteLayout layout;
    layout.Settings.GraphicsMode = GraphicsMode;
    const std::filesystem::path layoutFile = FindSpriteLayoutFile(FileName);
    const bool hasLayout = !layoutFile.empty();
    if (hasLayout) {
        // The name is checked before the map is opened, and the size limit applies to the read.
        CheckSpriteLayoutFileInFolder(layoutFile);
        const std::vector<std::uint8_t> bytes = ReadFileBytes(layoutFile, SprMaxLayoutFileSize);
        layout = ReadSpriteLayout(SplitLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())),
                                  tileWidth, tileHeight, GraphicsMode);
    }

    // The packing comes from the layout settings, not from the caller's GraphicsMode, so without a
    // map their defaults apply.
    const TSprRecordLayout record = RecordLayout(tileWidth, tileHeight, layout.Settings.PixelPacking,
                                                 layout.Settings.Content, layout.Settings.MaskPacking);
    if (tileHeight < 1) RaiseTileHeight();
    // SprTileCount divides by this size, so it must be at least 1.
    if (record.RecordSize() < 1)
        throw Exception(AppMessageText("Mapa SPR nie wskazuje danych obrazu ani maski do importu."));
    CheckTileBounds(tileWidth, tileHeight);

    const std::uint64_t size = SprFileSize(FileName);
    const std::int64_t count = SprTileCount(size, record);
    if (!hasLayout) {
        // At least one column, even where the tile is wider than the layout.
        const std::int64_t columns = std::max(1, LayoutWidth / tileWidth);
        // Rounded up so that a part-filled last row counts: 10 tiles in 4 columns need 3 rows.
        const std::int64_t rows = (count + columns - 1) / columns;
        // Checked before the narrowing and before the cells are allocated, as the column count
        // comes from the caller and the tile count from the file.
        CheckLayoutBounds(columns, rows, record);
        layout.Columns = static_cast<std::int32_t>(columns);
        layout.Rows = static_cast<std::int32_t>(rows);
        // Starts with every place empty; the tiles then fill from the front, and with 10 tiles in
        // 12 places the last two stay -1.
        layout.Cells.assign(static_cast<std::size_t>(columns * rows), -1);
        for (std::int64_t i = 0; i < count; ++i) layout.Cells[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(i);
    }
    // A layout read from a map meets its size limit here, before the data is loaded.
    CheckLayoutBounds(layout.Columns, layout.Rows, record);

    const std::vector<std::uint8_t> data = ReadSprData(FileName, size, record);
    // A mode named by the layout decides the pixel range, so its values are not clipped on the way in.
    const int maxPixelValue = layout.Settings.HasGraphicsMode ? MaxPixelValueForMode(layout.Settings.GraphicsMode)
                                                              : Image.MaxPixelValue();
    PlaceSprTiles(data, record, layout.Cells, layout.Columns, layout.Rows, maxPixelValue, Image, Mask);
    // Reached only when the tiles are in place, so the caller gets image, mask, tile size and mode
    // together or none of them.
    TileWidth = tileWidth;
    TileHeight = tileHeight;
    if (layout.Settings.HasGraphicsMode) GraphicsMode = layout.Settings.GraphicsMode;
}

// Imports with cells supplied by the caller and looks for no map file. The records are fixed at
// two bits per pixel for both image and mask, and the tile size passed in is left unchanged.
void ImportSprFileWithMap(const std::filesystem::path& FileName, TPixelImage& Image, TMaskLayer& Mask,
                          const TSpriteLayoutCells& Cells, std::int32_t Rows, std::int32_t Columns,
                          std::int32_t& TileHeight, std::int32_t& TileWidth)
{
    // Four pixels share a byte in this fixed packing; zero and negative widths fail the first
    // test.
    if (TileWidth < 4 || TileWidth % 4 != 0)
        throw Exception(AppMessageText("Szerokosc kafelka SPR musi byc podzielna przez 4 piksele."));
    if (TileHeight < 1) RaiseTileHeight();
    if (Columns < 1 || Rows < 1)
        throw Exception(AppMessageText("Mapa SPR musi miec co najmniej jedna kolumne i jeden wiersz."));
    // PlaceSprTiles works out each position from the cell's index, so surplus cells would land
    // below the image.
    if (static_cast<std::int64_t>(Cells.size()) != std::int64_t(Columns) * Rows)
        throw Exception(AppMessageText("Rozmiar danych mapy SPR nie zgadza sie z liczba kolumn i wierszy."));
    CheckTileBounds(TileWidth, TileHeight);
    const TSprRecordLayout record = RecordLayout(TileWidth, TileHeight, app2bpp, secImageAndMask, sempGraphicsMode);
    CheckLayoutBounds(Columns, Rows, record);

    const std::uint64_t size = SprFileSize(FileName);
    // The count is not needed, but an empty, uneven or too large file raises here before it is
    // read.
    SprTileCount(size, record);
    const std::vector<std::uint8_t> data = ReadSprData(FileName, size, record);
    PlaceSprTiles(data, record, Cells, Columns, Rows, Image.MaxPixelValue(), Image, Mask);
}

} // namespace orvik
