/*
 * Makes variants of a tile by remapping pixel coordinates. GenerateCharacterVariants unpacks the
 * tile into one value per pixel, fills each new frame by working out which source pixel lands on
 * each target pixel, and hands the frame to PackGrid, which packs it back into tile bytes. A mode
 * that is not a character mode, or a count out of range, throws before a frame is made.
 */
#include "characters/CharacterVariants.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Rounding.h"

#include <vector>

namespace orvik::character_variants_cpp {
namespace {

TCharacterTile PackGrid(TAtariGraphicsMode AMode, const std::vector<std::uint8_t>& AGrid)
{
    const int w = CharacterCellWidth(AMode), h = CharacterCellHeight(AMode);
    if (AGrid.size() != static_cast<std::size_t>(w * h))
        throw EArgumentException(AppMessageText("Nieprawidlowy rozmiar danych wariantu znaku."));
    TCharacterTile tile;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            tile.Data[static_cast<std::size_t>(y)] |=
                CharacterPixelBits(AMode, x, AGrid[static_cast<std::size_t>(y * w + x)]);
    return tile;
}

} // namespace
} // namespace orvik::character_variants_cpp

namespace orvik {

TCharacterTileArray GenerateCharacterVariants(const TCharacterTile& ATile, TAtariGraphicsMode AGraphicsMode,
                                              const TCharacterVariantOptions& AOptions)
{
    using enum TCharacterVariantKind;
    if (!GetAtariGraphicsModeInfo(AGraphicsMode).CharacterMode)
        throw EArgumentException(AppMessageText("Generator wariantow wymaga trybu znakowego."));
    // The mirror and turn kinds ignore FrameCount: 2 stands for the original and one variant.
    const int count = AOptions.Kind == cvkShiftSeries ? AOptions.FrameCount : 2;
    if (count < 2 || count > CharacterSetCapacity)
        throw EArgumentOutOfRangeException(AppMessageText("Seria musi zawierac od 2 do 128 znakow."));

    const int w = CharacterCellWidth(AGraphicsMode), h = CharacterCellHeight(AGraphicsMode);
    std::vector<std::uint8_t> source(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            source[static_cast<std::size_t>(y * w + x)] =
                CharacterPixelFromByte(AGraphicsMode, ATile.Data[static_cast<std::size_t>(y)], x);

    TCharacterTileArray result{ATile};
    for (int d = 1; d < count; ++d) {
        // Starts as all zeros, so a pixel whose source falls outside the cell keeps value 0.
        std::vector<std::uint8_t> frame(source.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::int64_t sx = x, sy = y;
                switch (AOptions.Kind) {
                case cvkMirrorHorizontal: sx = w - 1 - x; break;
                case cvkMirrorVertical: sy = h - 1 - y; break;
                case cvkRotate180: sx = w - 1 - x; sy = h - 1 - y; break;
                case cvkShiftSeries:
                    // 64-bit arithmetic keeps a large step times d from overflowing. With StepX 1
                    // and d 2, target x 3 reads source x 1, so the picture slides two pixels
                    // right.
                    sx = x - std::int64_t{AOptions.StepX} * d;
                    sy = y - std::int64_t{AOptions.StepY} * d;
                    if (AOptions.Wrap) {
                        // A source left of the cell comes back from the right: with w 8, -1
                        // becomes 7.
                        sx = PositiveModulo(sx, w);
                        sy = PositiveModulo(sy, h);
                    }
                    break;
                }
                if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                    frame[static_cast<std::size_t>(y * w + x)] = source[static_cast<std::size_t>(sy * w + sx)];
            }
        result.push_back(character_variants_cpp::PackGrid(AGraphicsMode, frame));
    }
    return result;
}

} // namespace orvik
