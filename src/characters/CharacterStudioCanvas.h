#pragma once
// The Character Studio's canvas without a window: where each canvas pixel sits on screen at a zoom,
// the drawing tools applied to an edit document, the keyboard cursor's moves over mapped pixels,
// and the wheel's zoom steps.
#include "characters/CharacterEditDocument.h"
#include "model/Geometry.h"

#include <array>
#include <cstdint>

namespace orvik {

enum class TCharacterStudioTool : std::uint8_t {
    cstPoint, cstBrush, cstLine, cstRectangle, cstEllipse, cstFill, cstPicker, cstSelect
};
inline constexpr int CharacterStudioToolCount = 8;

inline constexpr int CharacterStudioCanvasMargin = 12;
inline constexpr std::array<int, 5> CharacterStudioZoomSteps{8, 12, 16, 24, 32};
inline constexpr int CharacterStudioInitialZoomIndex = 3;
inline constexpr int CharacterStudioWheelUnit = 120;

struct TCharacterStudioGeometry {
    int PixelWidth = 1;
    int PixelHeight = 1;
    int CanvasWidth = 0;
    int CanvasHeight = 0;

    // Without proportional pixels a pixel is widened by the mode's horizontal aspect.
    static TCharacterStudioGeometry Of(const TCharacterEditDocument& ADocument, int AZoom, bool AProportionalPixels);

    int ControlWidth() const { return CanvasWidth * PixelWidth + 2 * CharacterStudioCanvasMargin; }
    int ControlHeight() const { return CanvasHeight * PixelHeight + 2 * CharacterStudioCanvasMargin; }
    TRect PixelRect(int AX, int AY) const;
    // A rectangle of pixels (right and bottom exclusive) in control coordinates.
    TRect ScreenRect(const TRect& APixels) const;
    // The pixel under a control point; false in the margin and outside the canvas.
    bool PixelAt(int AX, int AY, TPoint& APixel) const;
    // The pixels a clip rectangle touches (right and bottom exclusive), cut to the canvas.
    TRect PixelRange(const TRect& AClip) const;
};

// Writes only where a character lies; the empty cells after the last character stay empty.
void PlotCharacterPixel(TCharacterEditDocument& ADocument, int AX, int AY, int AValue);
void PlotCharacterBrush(TCharacterEditDocument& ADocument, int AX, int AY, int AValue);
// Four-neighbour fill of the region of APixel's value; it does not cross unmapped cells.
void FloodFillCharacterCanvas(TCharacterEditDocument& ADocument, const TPoint& APixel, int AValue);
// Line, rectangle or ellipse from AStart to AEnd; other tools draw nothing.
void DrawCharacterShape(TCharacterEditDocument& ADocument, TCharacterStudioTool ATool, const TPoint& AStart,
                        const TPoint& AEnd, bool AFilled, int AValue);

// The first mapped pixel row by row; false when the canvas has none.
bool FirstMappedCharacterPixel(const TCharacterEditDocument& ADocument, TPoint& APixel);
// Steps from AFrom by (ADx, ADy) over unmapped cells to the next mapped pixel; AFrom when only
// unmapped cells lie ahead up to the edge.
TPoint NextKeyboardCursorPixel(const TCharacterEditDocument& ADocument, const TPoint& AFrom, int ADx, int ADy);

// Adds a wheel delta to what is left over and takes whole zoom steps out (positive zooms in).
int TakeWheelZoomSteps(int& ARemainder, int ADelta);
// The scroll position that keeps the canvas point ACanvasPos (seen at AViewportPos of the
// viewport) under the pointer when a pixel grows from AOldPixel to ANewPixel; within 0..ARange.
int ZoomAnchoredScrollPosition(int ACanvasPos, int AOldPixel, int ANewPixel, int AViewportPos, int ARange);

} // namespace orvik
