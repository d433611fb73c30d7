#pragma once
// The renderer's drawing surface on a QImage: rectangles and whole-pixel enlargements are written
// straight into the image's 32-bit scan lines (exact integer rectangles, no smoothing); text goes
// through QPainter. The image must stay alive and unshared while the surface draws on it.
#include "platform/CanvasSurface.h"

#include <QFont>
#include <QImage>

namespace orvik {

class TQtCanvasSurface final : public ICanvasSurface {
public:
    // The image must be Format_RGB32, Format_ARGB32 or Format_ARGB32_Premultiplied; other formats
    // raise EArgumentException. The font defaults to the application's.
    explicit TQtCanvasSurface(QImage& AImage, const QFont& AFont = QFont());

    std::int32_t Width() const override { return FWidth; }
    std::int32_t Height() const override { return FHeight; }
    void FillRect(const TDeviceRect& ARect, TColor AColor) override;
    void DrawPixels(const TRgbImage& ASource, std::int32_t ALeft, std::int32_t ATop, std::int32_t AScaleX,
                    std::int32_t AScaleY, const TDeviceRect& AClip) override;
    void TextOut(std::int32_t AX, std::int32_t AY, std::string_view AText, TColor AColor, bool ATransparent,
                 TColor ABackground, const TDeviceRect& AClip) override;
    void TextExtent(std::string_view AText, std::int32_t& AWidth, std::int32_t& AHeight) const override;
    // Over the font given at construction, so an empty name or size 0 falls back to it.
    void SetFont(const TCanvasFont& AFont) override;

private:
    QImage& FImage;
    QFont FBaseFont;
    QFont FFont;
    TRgbPixel* FBits = nullptr;
    std::ptrdiff_t FStride = 0;
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
};

} // namespace orvik
