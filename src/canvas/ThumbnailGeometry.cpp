/*
 * Converts between picture pixels, thumbnail points and window sizes, and paints the thumbnail of
 * a character grid. The layout step picks a whole-number magnification and a paint box; that box
 * then feeds the window sizing, and the same magnification must be handed to the mouse lookup for
 * its answers to match what is drawn. Intermediate products are mostly 64-bit and are clamped
 * before they return to 32-bit coordinates. Rectangles are rounded outward, with floor for the
 * near edges and ceiling for the far ones, so partly covered pixels and cells are included. The
 * functions keep no state between calls.
 */
#include "canvas/ThumbnailGeometry.h"

#include "canvas/Canvas.h"
#include "model/AtariPalette.h"
#include "model/CellGridPreview.h"
#include "model/CharacterGraphics.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <climits>

namespace orvik {

namespace thumbnail_geometry_cpp {

constexpr std::array<std::int32_t, ThumbnailPixelIndexCount> PixelSizes{1, 2, 3, 4, 6, 8};

// Rounds up for either sign by flooring the negated value: 7 / 3 gives 3 and -7 / 3 gives -2. The
// callers here pass a divisor of at least 1.
std::int64_t CeilingDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

} // namespace thumbnail_geometry_cpp

using namespace thumbnail_geometry_cpp;

std::int32_t ThumbnailPixelSizeForIndex(int AIndex)
{
    return AIndex >= 0 && AIndex < ThumbnailPixelIndexCount ? PixelSizes[static_cast<std::size_t>(AIndex)] : 2;
}

// Goes to the nearest end of the table, unlike the size lookup with its fixed fallback: index 9
// becomes 5, which means size 8, while looking up 9 directly gives 2.
int ClampThumbnailPixelIndex(int AIndex) { return std::clamp(AIndex, 0, ThumbnailPixelIndexCount - 1); }

std::string ThumbnailPixelSizeText(int AIndex) { return std::to_string(ThumbnailPixelSizeForIndex(AIndex)) + "x"; }

// Sizes and aspects below 1 count as 1, which also keeps the divisions below away from zero.
TThumbnailLayout ComputeThumbnailLayout(const TThumbnailLayoutInput& AInput)
{
    const std::int64_t width = std::max(AInput.ImageWidth, 1), height = std::max(AInput.ImageHeight, 1);
    const std::int64_t aspectX = std::max(AInput.AspectX, 1), aspectY = std::max(AInput.AspectY, 1);
    std::int64_t size = ThumbnailPixelSizeForIndex(AInput.PixelIndex);
    // A docked client area without width or height gives nothing to fit into, so the table size is
    // kept.
    if (AInput.Docked && AInput.ClientWidth > 0 && AInput.ClientHeight > 0) {
        const std::int64_t availableWidth = std::max(AInput.ClientWidth - 16, 1);
        const std::int64_t availableHeight = std::max(AInput.ClientHeight - 16, 1);
        // The tighter axis decides. A 160 x 96 picture with aspect 2:1 in an 800 x 600 client has
        // 784 x 584 available, giving 784 / 320 = 2 and 584 / 96 = 6, so fit is 2 and a chosen
        // size of 4 drops to 2.
        const std::int64_t fit =
            std::min(availableWidth / (width * aspectX), availableHeight / (height * aspectY));
        // Fitting only shrinks, never enlarges. A picture too large even at size 1 makes fit 0; it
        // is raised to 1 and the box then extends past the client area.
        size = std::max<std::int64_t>(1, std::min(size, fit));
    }
    const auto extent = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 1, INT32_MAX));
    };
    const std::int32_t boxWidth = extent(width * size * aspectX + 1);
    const std::int32_t boxHeight = extent(height * size * aspectY + 1);
    std::int32_t left = 8, top = 8;
    // For the 160 x 96 example the box is 641 x 193, so left is 79 and top is 203. A box larger
    // than the client makes the difference negative, and the margin of 8 takes over.
    if (AInput.Docked) {
        left = std::max(8, (AInput.ClientWidth - boxWidth) / 2);
        top = std::max(8, (AInput.ClientHeight - boxHeight) / 2);
    }
    TThumbnailLayout layout;
    layout.PixelSize = static_cast<std::int32_t>(size);
    // The extents may already be saturated at INT32_MAX, so adding left or top has to happen in 64
    // bits.
    layout.PaintBox = {left, top, static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t(left) + boxWidth, INT32_MAX)),
                       static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t(top) + boxHeight, INT32_MAX))};
    return layout;
}

TThumbnailClientSize ThumbnailFitToImage(const TRect& APaintBox, std::int32_t AWorkAreaWidth,
                                         std::int32_t AWorkAreaHeight)
{
    // The upper bounds stay within 220..800 and 160..700, hence above the minimums 180 and 140
    // used below; std::clamp needs its low bound not to exceed its high one. A work area 300 wide
    // gives 220, one 1920 wide gives 800.
    const std::int32_t maxWidth = std::min(std::max(220, AWorkAreaWidth - 160), 800);
    const std::int32_t maxHeight = std::min(std::max(160, AWorkAreaHeight - 160), 700);
    // A floating box at left 8 and 641 wide asks for 8 + 641 + 18 = 667 points.
    const std::int64_t width = std::int64_t(APaintBox.Left) + APaintBox.Width() + 18;
    const std::int64_t height = std::int64_t(APaintBox.Top) + APaintBox.Height() + 18;
    return {static_cast<std::int32_t>(std::clamp<std::int64_t>(width, 180, maxWidth)),
            static_cast<std::int32_t>(std::clamp<std::int64_t>(height, 140, maxHeight))};
}

bool ThumbnailMouseToPixel(std::int32_t APixelSize, std::int32_t AImageWidth, std::int32_t AImageHeight,
                           std::int32_t AAspectX, std::int32_t AAspectY, std::int32_t AX, std::int32_t AY,
                           TPoint& APixel)
{
    const std::int64_t size = std::max(APixelSize, 1);
    // Floor division matters left of and above the picture: -1 at 4 points per pixel gives -1,
    // where plain division would give 0 and report a hit on the first pixel.
    const std::int64_t x = FloorDiv(AX, size * std::max(AAspectX, 1));
    const std::int64_t y = FloorDiv(AY, size * std::max(AAspectY, 1));
    // Written even when the result is false, so the caller must test the return value before using
    // the pixel.
    APixel = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
    return x >= 0 && y >= 0 && x < AImageWidth && y < AImageHeight;
}

bool ThumbnailNeedsRepaint(bool AWindowVisible, bool ALastViewValid, const TRect& ACurrentViewRect,
                           const TRect& ALastViewRect)
{
    return AWindowVisible && (!ALastViewValid || !(ACurrentViewRect == ALastViewRect));
}

TRect VisibleImageRectInCells(std::int32_t APictureWidth, std::int32_t APictureHeight,
                              std::int32_t APixelScreenWidth, std::int32_t APixelScreenHeight,
                              std::int32_t AHeaderOffset, TPoint ATopLeft, TPoint ABottomRight)
{
    const std::int64_t w = std::max(APixelScreenWidth, 1), h = std::max(APixelScreenHeight, 1);
    const std::int64_t width = std::max(APictureWidth, 0), height = std::max(APictureHeight, 0);
    const auto clampTo = [](std::int64_t v, std::int64_t limit) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, limit));
    };
    TRect rect;
    // With 16 points per pixel, corners at x 20 and 50 give floor 1 and ceiling 4, covering pixels
    // 1 to 3. The header offset is subtracted from the vertical corners only.
    rect.Left = clampTo(FloorDiv(ATopLeft.X, w), width);
    rect.Top = clampTo(FloorDiv(std::int64_t(ATopLeft.Y) - AHeaderOffset, h), height);
    rect.Right = clampTo(CeilingDiv(ABottomRight.X, w), width);
    rect.Bottom = clampTo(CeilingDiv(std::int64_t(ABottomRight.Y) - AHeaderOffset, h), height);
    // An empty or reversed axis is widened by one pixel, as in Left 5 and Right 5 becoming 5 and
    // 6, with the picture's size as the upper limit.
    if (rect.Right <= rect.Left) rect.Right = static_cast<std::int32_t>(std::min<std::int64_t>(width, rect.Left + 1));
    if (rect.Bottom <= rect.Top) rect.Bottom = static_cast<std::int32_t>(std::min<std::int64_t>(height, rect.Top + 1));
    return rect;
}

// Without a canvas nothing happens. If the grid, document, palette or buffer is absent, or a pixel
// size is not positive, the cells are skipped but background and view frame are still painted.
void PaintCharacterGridThumbnail(const TCharacterGridThumbnailPresentation& P)
{
    if (P.Canvas == nullptr) return;
    TCanvas& canvas = *P.Canvas;
    TCanvasStateGuard guard(canvas);
    canvas.Brush = {P.BackgroundColor, TBrushStyle::bsSolid};
    canvas.FillRect(P.ClipRect);
    const std::int64_t pw = P.PixelWidth, ph = P.PixelHeight;
    if (P.Grid != nullptr && P.Document != nullptr && P.Palette != nullptr && P.Buffer != nullptr && pw > 0 && ph > 0) {
        const std::int64_t cellWidth = std::max(CharacterCellWidth(P.GraphicsMode), 1);
        const std::int64_t cellHeight = std::max(CharacterCellHeight(P.GraphicsMode), 1);
        const std::int64_t gridWidth = P.Grid->WidthChars() * cellWidth, gridHeight = P.Grid->HeightChars() * cellHeight;
        // Clip to picture pixels (outward), then to whole cells (outward), inside the grid.
        const std::int64_t left = std::clamp<std::int64_t>(FloorDiv(P.ClipRect.Left, pw), 0, gridWidth);
        const std::int64_t top = std::clamp<std::int64_t>(FloorDiv(P.ClipRect.Top, ph), 0, gridHeight);
        const std::int64_t right = std::clamp<std::int64_t>(CeilingDiv(P.ClipRect.Right, pw), 0, gridWidth);
        const std::int64_t bottom = std::clamp<std::int64_t>(CeilingDiv(P.ClipRect.Bottom, ph), 0, gridHeight);
        // The edges are already clamped to zero or more, so plain division floors them. Pixels 13
        // to 29 with cells 8 wide give columns 1 up to, but not including, 4.
        const TRect cells{static_cast<std::int32_t>(left / cellWidth), static_cast<std::int32_t>(top / cellHeight),
                          static_cast<std::int32_t>(CeilingDiv(right, cellWidth)),
                          static_cast<std::int32_t>(CeilingDiv(bottom, cellHeight))};
        if (!cells.IsEmpty()) {
            // The buffer is the caller's and is filled for these cells only, so its pixel (0, 0)
            // is the corner of the first visible cell; x0 and y0 below turn buffer positions back
            // into grid positions.
            RenderCellGridPreviewRect(P.Grid, P.Document, cells, P.Buffer);
            const TCharacterPreviewBuffer& buffer = *P.Buffer;
            const std::int64_t x0 = cells.Left * cellWidth, y0 = cells.Top * cellHeight;
            // Pixels without valid content take the background colour and can therefore join a run
            // with neighbours of that colour.
            const auto colorAt = [&](std::int32_t x, std::int32_t y) {
                return buffer.GetPixelValid(x, y) ? P.Palette->Color(buffer.GetColorCode(x, y)) : P.BackgroundColor;
            };
            for (std::int32_t r = 0; r < buffer.Height(); ++r) {
                std::int32_t a = 0;
                while (a < buffer.Width()) {
                    const TColor color = colorAt(a, r);
                    // Starting one past a guarantees progress on every pass. A row coloured A A B
                    // B B is painted with two fills instead of five.
                    std::int32_t b = a + 1;
                    while (b < buffer.Width() && colorAt(b, r) == color) ++b;
                    canvas.Brush.Color = color;
                    const auto coord = [](std::int64_t v) {
                        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
                    };
                    // A run ends at the very coordinate where the next one starts, so neighbouring
                    // fills leave no gap.
                    canvas.FillRect({coord((x0 + a) * pw), coord((y0 + r) * ph), coord((x0 + b) * pw),
                                     coord((y0 + r + 1) * ph)});
                    a = b;
                }
            }
        }
    }
    // The frame comes last so the cells cannot cover it, and the clear brush leaves them visible
    // inside it.
    canvas.Pen = {P.ViewColor, 2, TPenStyle::psSolid};
    canvas.Brush.Style = TBrushStyle::bsClear;
    const auto scaled = [](std::int64_t v, std::int64_t s) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v * s, INT32_MIN, INT32_MAX));
    };
    canvas.Rectangle({scaled(P.ViewRect.Left, pw), scaled(P.ViewRect.Top, ph), scaled(P.ViewRect.Right, pw),
                      scaled(P.ViewRect.Bottom, ph)});
}

} // namespace orvik
