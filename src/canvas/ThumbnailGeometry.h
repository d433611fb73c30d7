#pragma once
// The thumbnail's arithmetic: its magnification steps, where its picture stands docked or
// floating, the floating window's size, the picture pixel under the mouse, when the timer must
// repaint, and which part of a grid the main view shows.
#include "model/Geometry.h"
#include "platform/Color.h"

#include <array>
#include <cstdint>
#include <string>

namespace orvik {

class TAtariPalette;
class TCanvas;
class TCharacterCellGrid;
class TCharacterDocument;
class TCharacterPreviewBuffer;
enum class TAtariGraphicsMode : std::uint8_t;

inline constexpr int ThumbnailPixelIndexCount = 6;
// Screen pixels per picture pixel (before the aspect) for index 0..5; any other index gives 2.
std::int32_t ThumbnailPixelSizeForIndex(int AIndex);
int ClampThumbnailPixelIndex(int AIndex);
// "1x", "2x", ... for the options list.
std::string ThumbnailPixelSizeText(int AIndex);

struct TThumbnailLayoutInput {
    int PixelIndex = 1;
    std::int32_t ImageWidth = 1;
    std::int32_t ImageHeight = 1;
    std::int32_t AspectX = 1;
    std::int32_t AspectY = 1;
    bool Docked = false;
    // The scroll box's client area.
    std::int32_t ClientWidth = 0;
    std::int32_t ClientHeight = 0;
};

struct TThumbnailLayout {
    std::int32_t PixelSize = 1;
    // In the scroll box's client coordinates; one point wider and higher than the picture.
    TRect PaintBox;
    bool operator==(const TThumbnailLayout&) const = default;
};

// Docked, the pixel size shrinks until the picture fits the client area less 16 points (never
// below 1) and the picture is centred, at least 8 points from the left and top; floating it keeps
// the table size at (8, 8).
TThumbnailLayout ComputeThumbnailLayout(const TThumbnailLayoutInput& AInput);

struct TThumbnailClientSize {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    bool operator==(const TThumbnailClientSize&) const = default;
};
// The floating window's client size around the paint box on a work area of that size.
TThumbnailClientSize ThumbnailFitToImage(const TRect& APaintBox, std::int32_t AWorkAreaWidth,
                                         std::int32_t AWorkAreaHeight);

// The picture pixel under (AX, AY) of the paint box; false outside the picture.
bool ThumbnailMouseToPixel(std::int32_t APixelSize, std::int32_t AImageWidth, std::int32_t AImageHeight,
                           std::int32_t AAspectX, std::int32_t AAspectY, std::int32_t AX, std::int32_t AY,
                           TPoint& APixel);

// The shown window repaints when the view it framed last is unknown or has moved.
bool ThumbnailNeedsRepaint(bool AWindowVisible, bool ALastViewValid, const TRect& ACurrentViewRect,
                           const TRect& ALastViewRect);

// The picture pixels of a grid that the main view shows, from its corners in paint-box points
// (x0, y0, x1, y1) under a header of AHeaderOffset points; each axis at least one pixel wide.
TRect VisibleImageRectInCells(std::int32_t APictureWidth, std::int32_t APictureHeight,
                              std::int32_t APixelScreenWidth, std::int32_t APixelScreenHeight,
                              std::int32_t AHeaderOffset, TPoint ATopLeft, TPoint ABottomRight);

// The thumbnail of a tile or map grid, painted instead of the screen picture.
struct TCharacterGridThumbnailPresentation {
    TCanvas* Canvas = nullptr;
    TRect ClipRect;
    const TCharacterCellGrid* Grid = nullptr;
    const TCharacterDocument* Document = nullptr;
    const TAtariPalette* Palette = nullptr;
    TAtariGraphicsMode GraphicsMode{};
    TCharacterPreviewBuffer* Buffer = nullptr;
    // Screen points per picture pixel: the pixel size times the aspect.
    std::int32_t PixelWidth = 1;
    std::int32_t PixelHeight = 1;
    // In picture pixels.
    TRect ViewRect;
    TColor ViewColor = 0;
    TColor BackgroundColor = 0;
};
// Fills the clip with the background, paints the cells it touches in runs of one colour, then
// frames the view with a 2-point pen.
void PaintCharacterGridThumbnail(const TCharacterGridThumbnailPresentation& APresentation);

} // namespace orvik
