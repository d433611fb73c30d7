#pragma once
// A memory canvas for renderer tests, and pictures read back as text or colour codes.
#include "canvas/Canvas.h"
#include "model/AtariPalette.h"
#include "support/Palettes.h"

#include <string>
#include <string_view>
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

// A memory canvas that also keeps every text drawn on it. Each character measures 6 x 8 pixels in
// any font, so centring can be checked.
struct TTextRecord {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::string Text;
    TColor Color = 0;
    TCanvasFont Font;
};

class TTextRecordingSurface final : public ICanvasSurface {
public:
    explicit TTextRecordingSurface(TRgbImage& AImage) : FPixels(AImage) {}

    std::vector<TTextRecord> Texts;

    std::int32_t Width() const override { return FPixels.Width(); }
    std::int32_t Height() const override { return FPixels.Height(); }
    void FillRect(const TDeviceRect& ARect, TColor AColor) override { FPixels.FillRect(ARect, AColor); }
    void DrawPixels(const TRgbImage& ASource, std::int32_t ALeft, std::int32_t ATop, std::int32_t AScaleX,
                    std::int32_t AScaleY, const TDeviceRect& AClip) override
    {
        FPixels.DrawPixels(ASource, ALeft, ATop, AScaleX, AScaleY, AClip);
    }
    void TextOut(std::int32_t AX, std::int32_t AY, std::string_view AText, TColor AColor, bool, TColor,
                 const TDeviceRect&) override
    {
        Texts.push_back({AX, AY, std::string(AText), AColor, FFont});
    }
    void TextExtent(std::string_view AText, std::int32_t& AWidth, std::int32_t& AHeight) const override
    {
        AWidth = 6 * static_cast<std::int32_t>(AText.size());
        AHeight = 8;
    }
    void SetFont(const TCanvasFont& AFont) override { FFont = AFont; }

    // The first text equal to AText, or null.
    const TTextRecord* Find(std::string_view AText) const
    {
        for (const TTextRecord& record : Texts)
            if (record.Text == AText) return &record;
        return nullptr;
    }

private:
    TRgbCanvasSurface FPixels;
    TCanvasFont FFont;
};

struct TTextTestCanvas {
    TRgbImage Image;
    TTextRecordingSurface Surface;
    TCanvas Canvas;

    TTextTestCanvas(std::int32_t width, std::int32_t height, TColor fill = 0)
        : Image(width, height, ColorToRgbPixel(fill)), Surface(Image), Canvas(Surface)
    {
    }
    TTextTestCanvas(const TTextTestCanvas&) = delete;
    TTextTestCanvas& operator=(const TTextTestCanvas&) = delete;

    TColor At(std::int32_t x, std::int32_t y) const { return Image.ColorAt(x, y); }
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
