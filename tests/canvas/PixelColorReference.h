#pragma once
// The canvas colour of one picture pixel in a mask view, worked out by itself from the per-pixel
// colour routines: what the renderer's line-by-line colour tables must give for that pixel.
#include "canvas/EditorRenderer.h"
#include "model/MaskLayer.h"

namespace orvik::test {

inline TColor ReferencePixelColor(const TPixelImage& AImage, const TScreenRenderContext& AScreen,
                                  const TMaskView& AView, const TDliLineRegisterCache& ALineCache, std::int32_t AX,
                                  std::int32_t AY)
{
    const bool masked = AView.Mask != nullptr && AView.Mask->GetBit(AX, AY);
    const TColor pixel = ScreenPixelColor(AImage, *AScreen.Palette, AScreen.GraphicsMode, ALineCache,
                                          AScreen.CharacterDocument, AScreen.ColorRegisters, AX, AY);
    switch (AView.ViewMode) {
    case TMaskViewMode::vmMaskOnly: return masked ? RendererWhite : RendererBlack;
    case TMaskViewMode::vmCutoutPreview: return masked ? pixel : CutoutCheckerColor(AX, AY);
    case TMaskViewMode::vmImageMask:
        return masked ? BlendMaskOverlay(pixel, AView.MaskOverlayColor, AView.MaskOpacity) : pixel;
    case TMaskViewMode::vmImage: break;
    }
    return pixel;
}

} // namespace orvik::test
