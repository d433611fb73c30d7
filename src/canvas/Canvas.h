#pragma once
// The renderer's canvas: pen, brush and font colour, a movable origin and a clip rectangle over
// an ICanvasSurface. Lines, dash patterns and outlines become solid rectangles here, so every
// surface draws the same pixels. Coordinates are logical (device = logical + origin).
#include "platform/CanvasSurface.h"
#include "model/Geometry.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace orvik {

enum class TPenStyle : std::uint8_t { psSolid, psDash, psDot, psDashDot, psClear };
enum class TBrushStyle : std::uint8_t { bsSolid, bsClear };

struct TCanvasPen {
    TColor Color = 0;
    std::int32_t Width = 1;
    TPenStyle Style = TPenStyle::psSolid;
    bool operator==(const TCanvasPen&) const = default;
};

struct TCanvasBrush {
    TColor Color = 0xFFFFFF;
    TBrushStyle Style = TBrushStyle::bsSolid;
    bool operator==(const TCanvasBrush&) const = default;
};

struct TCanvasState {
    TCanvasPen Pen;
    TCanvasBrush Brush;
    TColor FontColor = 0;
    TCanvasFont Font;
    TPoint Origin;
    TDeviceRect Clip;
};

class TCanvas {
public:
    // The clip starts as the whole surface.
    explicit TCanvas(ICanvasSurface& ASurface);
    // The clip starts as ADeviceClip within the surface (the area being repainted).
    TCanvas(ICanvasSurface& ASurface, const TRect& ADeviceClip);

    TCanvasPen Pen;
    TCanvasBrush Brush;
    TColor FontColor = 0;
    // Handed to the surface before each text call.
    TCanvasFont Font;

    // Device position of logical (0, 0).
    TPoint Origin() const { return FOrigin; }
    void SetOrigin(TPoint AOrigin) { FOrigin = AOrigin; }
    void MoveOrigin(std::int32_t ADeltaX, std::int32_t ADeltaY);
    // The clip in logical coordinates.
    TRect ClipRect() const;
    void IntersectClipRect(const TRect& ARect);

    TCanvasState SaveState() const;
    void RestoreState(const TCanvasState& AState);

    // In the brush colour whatever the brush style.
    void FillRect(const TRect& ARect);
    // Fills with the brush (unless clear), then outlines the border pixels of ARect with the pen.
    void Rectangle(const TRect& ARect);
    // From (AX0, AY0) towards (AX1, AY1), the end point left out. A pen of width w covers
    // [p - w/2, p - w/2 + w) around each point p of the line.
    void Line(std::int32_t AX0, std::int32_t AY0, std::int32_t AX1, std::int32_t AY1);
    // The dash pattern runs on across the segments; the last point is left out.
    void Polyline(std::span<const TPoint> APoints);
    void SetPixel(std::int32_t AX, std::int32_t AY, TColor AColor);
    // Source pixel (i, j) covers [AX + i*AScaleX, AX + (i+1)*AScaleX) x [AY + j*AScaleY, ...).
    void DrawPixels(const TRgbImage& ASource, std::int32_t AX, std::int32_t AY, std::int32_t AScaleX = 1,
                    std::int32_t AScaleY = 1);
    // In the font colour, on the brush colour unless the brush is clear.
    void TextOut(std::int32_t AX, std::int32_t AY, std::string_view AText);
    void TextExtent(std::string_view AText, std::int32_t& AWidth, std::int32_t& AHeight) const;

private:
    void FillDevice(std::int64_t ALeft, std::int64_t ATop, std::int64_t ARight, std::int64_t ABottom, TColor AColor);
    void StyledLine(std::int32_t AX0, std::int32_t AY0, std::int32_t AX1, std::int32_t AY1, std::int64_t& APhase);

    ICanvasSurface& FSurface;
    TPoint FOrigin;
    TDeviceRect FClip;
};

// Saves the canvas state and puts it back on scope exit, also when an error passes through.
class TCanvasStateGuard {
public:
    explicit TCanvasStateGuard(TCanvas& ACanvas) : FCanvas(ACanvas), FState(ACanvas.SaveState()) {}
    ~TCanvasStateGuard() { FCanvas.RestoreState(FState); }
    TCanvasStateGuard(const TCanvasStateGuard&) = delete;
    TCanvasStateGuard& operator=(const TCanvasStateGuard&) = delete;

private:
    TCanvas& FCanvas;
    TCanvasState FState;
};

// A surface over an RGB picture in memory. It has no font: text draws nothing and measures 0.
class TRgbCanvasSurface final : public ICanvasSurface {
public:
    explicit TRgbCanvasSurface(TRgbImage& AImage) : FImage(AImage) {}

    std::int32_t Width() const override { return FImage.Width; }
    std::int32_t Height() const override { return FImage.Height; }
    void FillRect(const TDeviceRect& ARect, TColor AColor) override;
    void DrawPixels(const TRgbImage& ASource, std::int32_t ALeft, std::int32_t ATop, std::int32_t AScaleX,
                    std::int32_t AScaleY, const TDeviceRect& AClip) override;
    void TextOut(std::int32_t, std::int32_t, std::string_view, TColor, bool, TColor, const TDeviceRect&) override {}
    void TextExtent(std::string_view, std::int32_t& AWidth, std::int32_t& AHeight) const override
    {
        AWidth = 0;
        AHeight = 0;
    }

private:
    TRgbImage& FImage;
};

} // namespace orvik
