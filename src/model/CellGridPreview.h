#pragma once
// Cells of tiles, maps and screen layouts turned into Atari colour codes, one per pixel, with a
// flag per pixel telling whether it came from a drawable cell; painters fill the others with
// their own background. Errors are ETileGraphicsError.
#include "model/Geometry.h"
#include "model/TileGraphics.h"

#include <cstdint>
#include <vector>

namespace orvik {

class TCharacterDocument;

class TCharacterPreviewBuffer {
public:
    // Both sides positive and at most 64 Mi pixels; a refused size keeps the old buffer.
    void Resize(std::int32_t AWidth, std::int32_t AHeight);
    void SetPixel(std::int32_t AX, std::int32_t AY, std::uint8_t AColorCode, bool AValid)
    {
        const std::size_t i = PixelIndex(AX, AY);
        FColorCodes[i] = AColorCode;
        FValidPixels[i] = AValid ? 1 : 0;
    }
    std::uint8_t GetColorCode(std::int32_t AX, std::int32_t AY) const { return FColorCodes[PixelIndex(AX, AY)]; }
    bool GetPixelValid(std::int32_t AX, std::int32_t AY) const { return FValidPixels[PixelIndex(AX, AY)] != 0; }

    std::int32_t Width() const { return FWidth; }
    std::int32_t Height() const { return FHeight; }

private:
    std::size_t PixelIndex(std::int32_t AX, std::int32_t AY) const
    {
        if (AX < 0 || AY < 0 || AX >= FWidth || AY >= FHeight) RaiseOutside(AX, AY);
        return static_cast<std::size_t>(AY) * static_cast<std::size_t>(FWidth) + static_cast<std::size_t>(AX);
    }
    [[noreturn]] static void RaiseOutside(std::int32_t AX, std::int32_t AY);

    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    std::vector<std::uint8_t> FColorCodes;
    std::vector<std::uint8_t> FValidPixels;
};

// Renders the cells of ACellRect (clipped to the grid) through ADocument's sets, mode and
// registers; the buffer takes the size of the rendered cells. Undrawable cells show a checker.
void RenderCellGridPreviewRect(const TCharacterCellGrid* AGrid, const TCharacterDocument* ADocument,
                               const TRect& ACellRect, TCharacterPreviewBuffer* ABuffer);
void RenderCellGridPreview(const TCharacterCellGrid* AGrid, const TCharacterDocument* ADocument,
                           TCharacterPreviewBuffer* ABuffer);
// Fingerprint of everything a tile's picture depends on; 0 without tile or document.
std::uint64_t TileRenderHash(const TCharacterCellGrid* ATile, const TCharacterDocument* ADocument);

} // namespace orvik
