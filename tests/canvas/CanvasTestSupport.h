#pragma once
// A memory canvas for renderer tests, and pictures read back as text or colour codes.
#include "canvas/Canvas.h"
#include "model/AtariPalette.h"
#include "support/Palettes.h"

#include <string>
#include <vector>

namespace orvik::test {

struct TTestCanvas {
    TRgbImage Image;
    TRgbCanvasSurface Surface;
    TCanvas Canvas;

    TTestCanvas(std::int32_t width, std::int32_t height, TColor fill = 0)
        : Image(width, height, ColorToRgbPixel(fill)), Surface(Image), Canvas(Surface)
    {
    }
    TTestCanvas(const TTestCanvas&) = delete;
    TTestCanvas& operator=(const TTestCanvas&) = delete;

    TColor At(std::int32_t x, std::int32_t y) const { return Image.ColorAt(x, y); }
    // Under the grey palette the red channel is the Atari colour code.
    int CodeAt(std::int32_t x, std::int32_t y) const { return ColorRed(At(x, y)); }
    // One string per row: 'X' where the pixel has the ink colour, '.' elsewhere.
    std::vector<std::string> Rows(TColor ink) const
    {
        std::vector<std::string> rows;
        for (std::int32_t y = 0; y < Image.Height; ++y) {
            std::string row;
            for (std::int32_t x = 0; x < Image.Width; ++x) row += At(x, y) == ink ? 'X' : '.';
            rows.push_back(row);
        }
        return rows;
    }
    int Count(TColor ink) const
    {
        int n = 0;
        for (TRgbPixel p : Image.Pixels) n += RgbPixelToColor(p) == ink ? 1 : 0;
        return n;
    }
};

// Colour code c shows as RGB(c, 255 - c, c xor $5A), so every channel tells the code.
inline TAtariPalette ColourfulPalette()
{
    return PaletteOf([](int c) {
        return RGBToColor(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(255 - c),
                          static_cast<std::uint8_t>(c ^ 0x5A));
    });
}


} // namespace orvik::test
