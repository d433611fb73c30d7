#pragma once
// Glyph runs of a text, pictures of rasters as rows of characters ('.' outside the mask, else the
// colour as a hex digit), and small character sets drawn from such rows.
#include "model/CharacterGraphics.h"
#include "texttool/TextGlyphRun.h"
#include "texttool/TextRaster.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvik::text_test {

// The glyph run of the text; the options decide the character map's kind.
inline std::unique_ptr<TTextGlyphRun> MakeRun(std::u16string_view text, const TTextPlacementOptions& options = {})
{
    TTextCharacterMap map(options.MapKind);
    return BuildTextGlyphRun(text, options, &map);
}

inline std::vector<std::string> RasterRows(const TTextRaster& raster)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::vector<std::string> rows;
    for (std::int32_t y = 0; y < raster.FHeight; ++y) {
        std::string row;
        for (std::int32_t x = 0; x < raster.FWidth; ++x) {
            const std::size_t i = raster.IndexOf(x, y);
            row += raster.FMask[i] != 0 ? digits[raster.FPixels[i] & 15] : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

// The inverse of RasterRows, with the top-left corner at origin.
inline TTextRaster RasterFromRows(TPoint origin, const std::vector<std::string>& rows)
{
    TTextRaster raster;
    const auto width = rows.empty() ? 0 : static_cast<std::int32_t>(rows[0].size());
    raster.Initialize({origin.X, origin.Y, origin.X + width, origin.Y + static_cast<std::int32_t>(rows.size())});
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            const char c = rows[y][x];
            if (c == '.') continue;
            const int value = c <= '9' ? c - '0' : c - 'A' + 10;
            raster.SetPixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), true,
                            static_cast<std::uint8_t>(value));
        }
    return raster;
}

// One character from eight rows of pixel values ('0'..'3'), 4 wide in the five-colour mode or
// 8 wide in the hires mode.
inline TCharacterTile TileFromRows(TAtariGraphicsMode mode, const std::vector<std::string>& rows)
{
    TCharacterTile tile;
    for (std::size_t y = 0; y < rows.size() && y < 8; ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            tile.Data[y] |= CharacterPixelBits(mode, static_cast<int>(x), static_cast<std::uint8_t>(rows[y][x] - '0'));
    return tile;
}

} // namespace orvik::text_test
