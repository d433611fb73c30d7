// Whole-screen pictures for thumbnails, screen lists, previews and dialogs.
#include "canvas/EditorRenderer.h"

#include "canvas/RendererSupport.h"
#include "model/PixelImage.h"

#include <algorithm>

namespace orvik {

namespace {

// Both entry points call this only after their null checks on Image and Palette, so the context
// built here never carries a null palette.
TScreenRenderContext ScreenPictureContext(const TScreenPictureInput& Input)
{
    TScreenRenderContext screen;
    screen.Palette = Input.Palette;
    screen.GraphicsMode = Input.GraphicsMode;
    screen.ColorRegisters = Input.ColorRegisters;
    screen.DliProgram = Input.DliProgram;
    screen.CharacterDocument = Input.CharacterDocument;
    screen.Geometry = Input.Geometry;
    screen.ProportionalPixels = Input.ProportionalPixels;
    screen.PmgDocument = Input.PmgDocument;
    return screen;
}

// Players and missiles, the tile grid and the view frame over a picture drawn at (sx, sy) per pixel.
void PaintScreenPictureOverlays(TCanvas& ACanvas, const TScreenPictureInput& Input, const TScreenRenderContext& screen,
                                std::int32_t sx, std::int32_t sy)
{
    const std::int32_t width = Input.Image->Width(), height = Input.Image->Height();
    // Works on a copy of the context, so the colour registers replaced for the players reach this
    // overlay only. It is painted while the origin still stands at the corner of the bordered
    // picture.
    if (Input.PmgDocument != nullptr && Input.PmgDocument->Enabled()) {
        TScreenRenderContext players = screen;
        players.ColorRegisters = PmgPictureColorRegisters(Input.ColorRegisters, *Input.PmgDocument);
        players.PmgRegisters = PmgPictureRegisters(*Input.PmgDocument);
        PaintPmgOverlay(ACanvas, Input.Image, players, sx, sy, Input.SoloActiveObject, false);
    }
    {
        // The guard ends with this block and puts the origin back; without it the view frame below
        // would be shifted by the overscan. An OverscanLeft of 8 at sx 4 moves the grid 32 points
        // right, and the product is formed in 64 bits before Coord narrows it.
        TCanvasStateGuard grid(ACanvas);
        ACanvas.MoveOrigin(renderer_support::Coord(std::int64_t(Input.Geometry.OverscanLeft) * sx),
                          renderer_support::Coord(std::int64_t(Input.Geometry.OverscanTop) * sy));
        PaintTileGrid(ACanvas, width, height, sx, sy, 1,
                      {Input.TileGridVisible, Input.TileWidth, Input.TileHeight, Input.TileGridColor});
    }
    // ViewRect counts picture pixels from the border's corner, not from the image's. The clear
    // brush keeps the picture visible inside the frame. Pen and brush are left changed here, which
    // the callers absorb: one holds its own state guard, the other paints on a local canvas.
    if (!Input.ViewRect.IsEmpty()) {
        ACanvas.Pen = {Input.ViewRectColor, 2, TPenStyle::psSolid};
        ACanvas.Brush.Style = TBrushStyle::bsClear;
        auto scaled = [](std::int64_t v, std::int64_t s) { return renderer_support::Coord(v * s); };
        ACanvas.Rectangle({scaled(Input.ViewRect.Left, sx), scaled(Input.ViewRect.Top, sy),
                          scaled(Input.ViewRect.Right, sx), scaled(Input.ViewRect.Bottom, sy)});
    }
}

} // namespace

// Works in two stages: border and image are rendered at one pixel each into a temporary picture,
// which is then enlarged into the output. Input that fails a check gives an empty image.
TRgbImage RenderScreenPictureImage(const TScreenPictureInput& Input)
{
    if (Input.Image == nullptr || Input.Palette == nullptr || Input.Scale <= 0) return {};
    const std::int32_t width = Input.Image->Width(), height = Input.Image->Height();
    const std::int64_t totalWidth = GeometryTotalWidth(width, Input.Geometry);
    const std::int64_t totalHeight = GeometryTotalHeight(height, Input.Geometry);
    const std::int64_t outputWidth = std::max(Input.OutputWidth, 1), outputHeight = std::max(Input.OutputHeight, 1);
    // Both areas are checked before either image is allocated. The sides are 64-bit, so the
    // product of two large 32-bit output sizes cannot wrap around and slip under the limit.
    if (totalWidth * totalHeight > MaxImagePixelCount || outputWidth * outputHeight > MaxImagePixelCount) return {};
    // A missing or negative aspect counts as 1. Scale 3 with AspectX 2 gives 6 output pixels
    // across for each picture pixel.
    const std::int64_t scaleX = std::int64_t(Input.Scale) * std::max(Input.AspectX, 1);
    const std::int64_t scaleY = std::int64_t(Input.Scale) * std::max(Input.AspectY, 1);
    // The cap of 1048576 per axis is tested in 64 bits, so the narrowing on the next line loses
    // nothing.
    if (scaleX > (1 << 20) || scaleY > (1 << 20)) return {};
    const auto sx = static_cast<std::int32_t>(scaleX), sy = static_cast<std::int32_t>(scaleY);

    const TScreenRenderContext screen = ScreenPictureContext(Input);

    // The bordered picture, one canvas pixel per image pixel.
    TRgbImage bordered(static_cast<std::int32_t>(totalWidth), static_cast<std::int32_t>(totalHeight));
    {
        TRgbCanvasSurface surface(bordered);
        TCanvas canvas(surface);
        PaintOverscanBorder(canvas, screen, width, height, 1, 1);
        // The border is painted from the outer corner first; only then does the origin move in, so
        // that image pixel (0, 0) lands at (OverscanLeft, OverscanTop).
        canvas.MoveOrigin(Input.Geometry.OverscanLeft, Input.Geometry.OverscanTop);
        RenderImageClip(canvas, Input.Image, screen,
                        {Input.Mask, Input.ViewMode, Input.MaskOverlayColor, Input.MaskOpacity}, 1, 1);
    }

    // The output takes the requested size, not the picture's, so the dark grey stays visible
    // wherever the enlarged picture does not reach.
    TRgbImage output(static_cast<std::int32_t>(outputWidth), static_cast<std::int32_t>(outputHeight),
                     ColorToRgbPixel(RGBToColor(0x10, 0x10, 0x10)));
    TRgbCanvasSurface surface(output);
    TCanvas canvas(surface);
    canvas.DrawPixels(bordered, 0, 0, sx, sy);
    // Overlays come after the enlargement: drawn into the small picture, the frame's 2-point pen
    // would be magnified along with the pixels.
    PaintScreenPictureOverlays(canvas, Input, screen, sx, sy);
    return output;
}

// Paints the same layers straight onto the caller's canvas at full scale, with no temporary image
// and therefore no pixel count limit. The order must stay border, image, overlays, since later
// layers cover earlier ones.
void PaintScreenPicture(TCanvas& Canvas, const TScreenPictureInput& Input)
{
    TCanvasStateGuard guard(Canvas);
    Canvas.Brush = {RGBToColor(0x10, 0x10, 0x10), TBrushStyle::bsSolid};
    // The clip is narrowed before the fill, so the background stays inside the output area. Both
    // run ahead of the input checks, which is why unusable input still leaves a plain grey area
    // instead of old content.
    Canvas.IntersectClipRect({0, 0, std::max(Input.OutputWidth, 1), std::max(Input.OutputHeight, 1)});
    Canvas.FillRect(Canvas.ClipRect());
    if (Input.Image == nullptr || Input.Palette == nullptr || Input.Scale <= 0) return;
    const std::int64_t scaleX = std::int64_t(Input.Scale) * std::max(Input.AspectX, 1);
    const std::int64_t scaleY = std::int64_t(Input.Scale) * std::max(Input.AspectY, 1);
    if (scaleX > (1 << 20) || scaleY > (1 << 20)) return;
    const auto sx = static_cast<std::int32_t>(scaleX), sy = static_cast<std::int32_t>(scaleY);
    const std::int32_t width = Input.Image->Width(), height = Input.Image->Height();

    const TScreenRenderContext screen = ScreenPictureContext(Input);
    {
        // The border lines run across whatever clip they get: they stop at the picture's edge.
        TCanvasStateGuard bordered(Canvas);
        Canvas.IntersectClipRect({0, 0, renderer_support::Coord(GeometryTotalWidth(width, Input.Geometry) * sx),
                                  renderer_support::Coord(GeometryTotalHeight(height, Input.Geometry) * sy)});
        PaintOverscanBorder(Canvas, screen, width, height, sx, sy);
        Canvas.MoveOrigin(renderer_support::Coord(std::int64_t(Input.Geometry.OverscanLeft) * sx),
                          renderer_support::Coord(std::int64_t(Input.Geometry.OverscanTop) * sy));
        RenderImageClip(Canvas, Input.Image, screen,
                        {Input.Mask, Input.ViewMode, Input.MaskOverlayColor, Input.MaskOpacity}, sx, sy);
    }
    // The inner guard has ended by now, so the clip is the whole output area again and the origin
    // is back at the border's corner, as the overlays expect.
    PaintScreenPictureOverlays(Canvas, Input, screen, sx, sy);
}

} // namespace orvik
