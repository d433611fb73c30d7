/*
 * Renders character documents and player/missile documents into new RGB pictures without changing
 * them. The character preview works backwards: each output pixel is mapped to a source pixel, then
 * to a cell and a pixel within it, and CharacterPreviewPixelColor supplies its colour. The
 * player/missile preview works forwards, painting a short run for each set bit over a dark ground.
 */
#include "canvas/DocumentPreviews.h"

#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"
#include "model/PmgGraphics.h"
#include "platform/Rounding.h"

#include <algorithm>

namespace orvik {

int PreviewPixelAspectX(TAtariGraphicsMode GraphicsMode, bool ProportionalPixels)
{
    if (ProportionalPixels) return 1;
    return std::max(1, GetAtariGraphicsModeInfo(GraphicsMode).PixelAspectX);
}

TColor CharacterPreviewPixelColor(const TCharacterDocument& CharacterDocument, const TAtariPalette& Palette,
                                  int SetIndex, bool Attribute, int Row, int Column, int CharacterIndex)
{
    // Tested before the set is fetched, so a bad index shows up as magenta instead of being used
    // for a lookup. Row is not tested: it must stay within 0 to 7, as 8 would address the next
    // character's first byte.
    if (SetIndex < 0 || SetIndex >= CharacterDocument.CharacterSetCount() || CharacterIndex < 0 ||
        CharacterIndex >= CharacterSetCapacity)
        return RGBToColor(255, 0, 255);
    const TAtariGraphicsMode mode = CharacterDocument.GraphicsMode();
    // A character takes 8 consecutive bytes, one per row, so row 2 of character 3 is byte 26.
    const std::uint8_t rowByte = CharacterDocument.GetCharacterSet(SetIndex).GetByte(CharacterIndex * 8 + Row);
    const std::uint8_t value = CharacterPixelFromByte(mode, rowByte, Column);
    return Palette.Color(CellPixelAtariColor(mode, CharacterDocument.ColorRegisters(), value, Attribute));
}

std::optional<TRgbImage> CharacterDocumentPreviewBitmap(const TCharacterDocument* CharacterDocument,
                                                        const TAtariPalette* Palette, bool AsScreen, int MaxSets)
{
    if (CharacterDocument == nullptr || Palette == nullptr || CharacterDocument->CharacterSetCount() == 0)
        return std::nullopt;
    const TAtariGraphicsMode mode = CharacterDocument->GraphicsMode();
    // Held in 64 bits so that the size products below are computed in 64 bits too.
    const std::int64_t cellWidth = CharacterCellWidth(mode), cellHeight = CharacterCellHeight(mode);
    const std::int64_t aspect = std::max(1, GetAtariGraphicsModeInfo(mode).PixelAspectX);
    const TCharacterScreen& screen = CharacterDocument->Screen();
    std::int64_t sourceWidth, sourceHeight;
    if (AsScreen) {
        sourceWidth = screen.Width() * cellWidth * aspect;
        sourceHeight = screen.Height() * cellHeight;
    } else {
        const std::int64_t sets = std::min(CharacterDocument->CharacterSetCount(), std::max(MaxSets, 1));
        sourceWidth = 16 * cellWidth * aspect;
        sourceHeight = sets * 8 * cellHeight;
    }
    if (sourceWidth <= 0 || sourceHeight <= 0) return std::nullopt;
    // One factor serves both axes and keeps the proportions: a 2048 x 768 source gets 0.5 and
    // becomes 1024 x 384. The 1.0 stops small sources from being enlarged.
    const double scale = std::min({768.0 / double(sourceHeight), 1024.0 / double(sourceWidth), 1.0});
    const auto outputWidth = static_cast<std::int32_t>(std::max<std::int64_t>(1, RoundHalfEven(double(sourceWidth) * scale)));
    const auto outputHeight =
        static_cast<std::int32_t>(std::max<std::int64_t>(1, RoundHalfEven(double(sourceHeight) * scale)));

    TRgbImage bitmap(outputWidth, outputHeight);
    for (std::int32_t y = 0; y < outputHeight; ++y) {
        // Nearest-pixel sampling: with 768 source rows on 384 output rows, y = 383 reads row 766.
        // As y is below outputHeight, the result stays below sourceHeight.
        const std::int64_t sy = std::int64_t(y) * sourceHeight / outputHeight;
        const auto row = static_cast<int>(sy / cellHeight), pixelRow = static_cast<int>(sy % cellHeight);
        TRgbPixel* out = bitmap.Row(y);
        for (std::int32_t x = 0; x < outputWidth; ++x) {
            // The source width counts every pixel aspect times, so this division brings the
            // repeats back to one pixel: with aspect 2, source columns 6 and 7 both give 3.
            const std::int64_t q = (std::int64_t(x) * sourceWidth / outputWidth) / aspect;
            const auto column = static_cast<int>(q / cellWidth), pixelColumn = static_cast<int>(q % cellWidth);
            int set, character;
            bool attribute = false;
            if (AsScreen) {
                set = screen.GetLineCharacterSet(row);
                // Bit 7 is the attribute and the low seven bits the character: 0xC1 is character
                // 65 with the attribute set.
                const std::uint8_t cell = screen.GetCell(column, row);
                attribute = (cell & 0x80) != 0;
                character = cell & 0x7F;
            } else {
                // Eight rows of 16 make one set, so row 10, column 3 is character 35 of set 1.
                set = row / 8;
                character = column + (row % 8) * 16;
            }
            out[x] = ColorToRgbPixel(CharacterPreviewPixelColor(*CharacterDocument, *Palette, set, attribute,
                                                                pixelRow, pixelColumn, character));
        }
    }
    return bitmap;
}

std::optional<TRgbImage> PmgDocumentPreviewBitmap(const TPmgDocument* PmgDocument, const TAtariPalette* Palette)
{
    if (PmgDocument == nullptr || Palette == nullptr) return std::nullopt;
    // The last missile bit starts at 132 + 36 + 3 = 171 and is 3 pixels wide, which ends exactly
    // at 174.
    constexpr std::int32_t width = 174;
    const std::int32_t height = PmgDocument->ActiveLineCount();
    TRgbImage bitmap(width, height, ColorToRgbPixel(RGBToColor(24, 24, 24)));
    auto fill = [&](std::int32_t y, std::int32_t x, std::uint8_t code) {
        std::fill_n(bitmap.Row(y) + x, 3, ColorToRgbPixel(Palette->Color(code)));
    };
    for (std::int32_t y = 0; y < height; ++y) {
        for (int p = 0; p < 4; ++p) {
            const std::uint8_t bits = PmgDocument->GetPlayerByte(p, y);
            // Bit 7 is the leftmost: bit 2 of player 2 has i = 5 and starts at x = 75.
            for (int i = 0; i < 8; ++i)
                if (bits & (0x80 >> i)) fill(y, 30 * p + 3 * i, PmgDocument->PlayerColors()[static_cast<std::size_t>(p)]);
        }
        // One byte holds all four missiles, two bits each, and a missile takes the colour of the
        // player with the same number.
        const std::uint8_t missiles = PmgDocument->GetMissileLineByte(y);
        for (int m = 0; m < 4; ++m)
            for (int j = 0; j < 2; ++j)
                if ((missiles >> (2 * m + j)) & 1)
                    fill(y, 132 + 12 * m + 3 * j, PmgDocument->PlayerColors()[static_cast<std::size_t>(m)]);
    }
    return bitmap;
}

} // namespace orvik
