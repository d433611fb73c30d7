#pragma once
// Pictures of a screen for pending previews, painted straight into the page format of file
// previews: a 2048 x 2048 picture is over 8 megapixels, and a full-size picture converted
// afterwards costs more than the painting itself.
#include "canvas/EditorRenderer.h"
#include "filedialog/OrvPendingFilePreview.h"
#include "platform/CanvasSurface.h"

namespace orvik {

class TPixelImage;

// Blue, green, red per pixel, rows top to bottom without padding; starts black.
class TPreviewPixelsSurface final : public ICanvasSurface {
public:
    TPreviewPixelsSurface(std::int32_t AWidth, std::int32_t AHeight);

    std::int32_t Width() const override { return FWidth; }
    std::int32_t Height() const override { return FHeight; }
    void FillRect(const TDeviceRect& ARect, TColor AColor) override;
    void DrawPixels(const TRgbImage& ASource, std::int32_t ALeft, std::int32_t ATop, std::int32_t AScaleX,
                    std::int32_t AScaleY, const TDeviceRect& AClip) override;
    // Pictures hold no text.
    void TextOut(std::int32_t, std::int32_t, std::string_view, TColor, bool, TColor, const TDeviceRect&) override {}
    void TextExtent(std::string_view, std::int32_t& AWidth, std::int32_t& AHeight) const override
    {
        AWidth = 0;
        AHeight = 0;
    }
    // The painted pixels, taken over; the surface is empty afterwards.
    TPreviewPixels TakePixels();

private:
    std::uint8_t* Row(std::int32_t y) { return FPixels.data() + std::size_t(y) * std::size_t(FWidth) * 3; }

    std::int32_t FWidth;
    std::int32_t FHeight;
    TPreviewPixels FPixels;
};

// The picture RenderPlayfieldBitmap or RenderFullScreenBitmap makes, as the preview's image; their
// exceptions pass on.
void AssignPlayfieldPreviewImage(const TPixelImage* AImage, const TScreenRenderContext& AScreen,
                                 TOrvPendingFilePreview& APreview);
void AssignFullScreenPreviewImage(const TPixelImage* AImage, const TScreenRenderContext& AScreen,
                                  TOrvPendingFilePreview& APreview);

} // namespace orvik
