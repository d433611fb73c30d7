/*
 * Draws the editor's picture and the layers around and over it: overscan border, mask views,
 * grids, DLI markers and character cell marks. Painters turn image pixels into canvas units by
 * multiplying with PixelWidth and PixelHeight, in 64 bits where the product could grow large, and
 * work only on what the clip shows. A pixel's colour comes from the registers in force on its
 * line, the attribute bit of its character cell and the palette. Canvas pen and brush are changed
 * under a TCanvasStateGuard, and missing documents or sizes of zero or less end a painter before
 * it draws. RenderImageClip paints opaque pixels, so overlays have to be drawn after it.
 */
#include "canvas/EditorRenderer.h"

#include "canvas/RendererSupport.h"
#include "model/AtariPalette.h"
#include "model/CharacterGraphics.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/TileGraphics.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <array>
#include <vector>

namespace orvik::editor_renderer_cpp {
namespace {

using namespace renderer_support;

constexpr TRgbPixel WhitePixel = ColorToRgbPixel(RendererWhite);
constexpr TRgbPixel BlackPixel = ColorToRgbPixel(RendererBlack);

// The character screen whose attributes apply, or null when there is none to read.
const TCharacterScreen* AttributeScreen(const TCharacterDocument* document)
{
    // A document with no character sets counts as having no attributes, so its screen is not
    // consulted at all.
    if (document == nullptr || document->CharacterSetCount() == 0) return nullptr;
    return &document->Screen();
}

// A missing mask and a pixel outside the mask both read as not set, which lets the mask be smaller
// than the image.
bool MaskBitAt(const TMaskLayer* mask, std::int32_t x, std::int32_t y)
{
    // Left uninitialised on purpose: the && chain reads it only after PixelIndexAt has succeeded.
    std::int32_t index;
    return mask != nullptr && mask->PixelIndexAt(x, y, index) && mask->BitData()[static_cast<std::size_t>(index)] != 0;
}

// Canvas size of one character cell: the document's cell width and 8 lines.
// The screen cells the clip shows, each cellWidth x cellHeight canvas pixels; none when a cell is
// too small to be marked (under 4 pixels a side).
TCellRange VisibleScreenCells(const TCanvas& canvas, const TCharacterDocument& document, std::int32_t pixelWidth,
                              std::int32_t pixelHeight, std::int64_t& cellWidth, std::int64_t& cellHeight)
{
    // Both sizes are stored before the size test, so the caller gets them even when the returned
    // range is empty.
    cellWidth = std::int64_t(CharacterCellWidth(document.GraphicsMode())) * pixelWidth;
    cellHeight = std::int64_t(CharacterCellHeight(document.GraphicsMode())) * pixelHeight;
    // With cells 8 lines high at PixelHeight 1 the height is 8 and passes; a width of 2 canvas
    // pixels fails and gives the empty range on which callers stop.
    if (cellWidth < 4 || cellHeight < 4) return {};
    const TCharacterScreen& screen = document.Screen();
    return VisibleCells(canvas, cellWidth, cellHeight, screen.Width(), screen.Height());
}

// The rectangle without the part that lies in AHole (which may be empty), in at most four fills.
void FillRectAround(TCanvas& canvas, std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                    const TRect& hole)
{
    // The hole is first cut to the rectangle, and each far edge is clamped from its near edge so
    // it cannot come out inverted. This needs top <= bottom and left <= right. For a strip 0,0 to
    // 100,20 and a hole 30,5 to 70,50 the hole becomes 30,5 to 70,20.
    const std::int64_t holeTop = std::clamp<std::int64_t>(hole.Top, top, bottom);
    const std::int64_t holeBottom = std::clamp<std::int64_t>(hole.Bottom, holeTop, bottom);
    const std::int64_t holeLeft = std::clamp<std::int64_t>(hole.Left, left, right);
    const std::int64_t holeRight = std::clamp<std::int64_t>(hole.Right, holeLeft, right);
    // A hole wholly above, below or beside the strip collapses to zero size in the clamps, so the
    // strip is filled in one piece.
    if (hole.IsEmpty() || holeTop >= holeBottom || holeLeft >= holeRight) {
        FillRect64(canvas, left, top, right, bottom);
        return;
    }
    // The bands above and below take the full width and the side pieces only the hole's height, so
    // no area is painted twice. In the example above they are 0 to 5 full width, then 0 to 30 and
    // 70 to 100 beside the hole, and an empty band at 20.
    FillRect64(canvas, left, top, right, holeTop);
    FillRect64(canvas, left, holeTop, holeLeft, holeBottom);
    FillRect64(canvas, holeRight, holeTop, right, holeBottom);
    FillRect64(canvas, left, holeBottom, right, bottom);
}

// The GTIA modes show the border as a pixel of value 0: COLBK in the sixteen shades, COLPM0 in
// the nine colours, COLBK without its luminance in the sixteen colours.
std::uint8_t BorderColorCode(TAtariGraphicsMode mode, const TAtariColorRegisters& registers)
{
    switch (mode) {
    case TAtariGraphicsMode::agmGtiaNineColor:
    case TAtariGraphicsMode::agmGtiaSixteenShades:
    case TAtariGraphicsMode::agmGtiaSixteenColors: return PixelAtariColor(mode, registers, 0);
    // Other modes use the register's value as it stands.
    default: return registers[TAtariColorRegister::acrCOLBK];
    }
}

// Overwrites pen and brush without restoring them, so callers create their TCanvasStateGuard
// first. The clear brush keeps rectangles drawn afterwards from covering the picture inside them.
void DottedPen(TCanvas& canvas, TColor color)
{
    canvas.Pen = {color, 1, TPenStyle::psDot};
    canvas.Brush.Style = TBrushStyle::bsClear;
}

// Moves all four edges inwards, so frames of neighbouring cells stay apart: a cell from 16 to 32
// with inset 2 gets a frame from 18 to 30. The sums are done in 64 bits before Coord narrows them.
void InsetRectangle(TCanvas& canvas, std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                    int inset)
{
    canvas.Rectangle({Coord(left + inset), Coord(top + inset), Coord(right - inset), Coord(bottom - inset)});
}

} // namespace
} // namespace orvik::editor_renderer_cpp

namespace orvik {

// Rounds up by negating, flooring and negating again: 7 / 2 becomes -floor(-3.5) = 4, and -7 / 2
// becomes -3. A divisor of zero or less is taken as 1, which returns A itself.
std::int64_t CeilDiv(std::int64_t A, std::int64_t B)
{
    if (B <= 0) B = 1;
    return -FloorDiv(-A, B);
}

// Returns bit 7 of the screen cell under image pixel X, Y as 0 or 1, and 0 wherever there is no
// cell to ask.
int CellAttributeAt(const TCharacterDocument* CharacterDocument, std::int32_t X, std::int32_t Y)
{
    const TCharacterScreen* screen = editor_renderer_cpp::AttributeScreen(CharacterDocument);
    // Negative positions must be refused before the division: -1 / 4 truncates to 0 and would read
    // the first cell.
    if (screen == nullptr || X < 0 || Y < 0) return 0;
    const int column = X / CharacterCellWidth(CharacterDocument->GraphicsMode());
    const int row = Y / CharacterCellHeight(CharacterDocument->GraphicsMode());
    if (column >= screen->Width() || row >= screen->Height()) return 0;
    return (screen->GetCell(column, row) >> 7) & 1;
}

// Squares are 2 by 2 image pixels, coloured by the parity of their column plus row: pixel 3,0 is
// in square 1,0, sum 1, and gets the darker grey; 3,2 is in square 1,1, sum 2, and gets the
// lighter. Flooring keeps the pattern regular across zero.
TColor CutoutCheckerColor(std::int32_t X, std::int32_t Y)
{
    const std::int64_t squares = FloorDiv(X, 2) + FloorDiv(Y, 2);
    return (squares & 1) != 0 ? RGBToColor(0xB8, 0xB8, 0xB8) : RGBToColor(0xE8, 0xE8, 0xE8);
}

// Mixes each channel by percentage, dropping the fraction. At opacity 25 an image value of 200 and
// an overlay of 100 give (75 * 200 + 25 * 100) / 100 = 175. Clamping the opacity keeps the result
// between the two inputs, so it fits a byte.
TColor BlendMaskOverlay(TColor ImageColor, TColor OverlayColor, int Opacity)
{
    const int c = std::clamp(Opacity, 0, 100);
    const int d = 100 - c;
    auto channel = [&](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>((d * a + c * b) / 100); };
    return RGBToColor(channel(ColorRed(ImageColor), ColorRed(OverlayColor)),
                      channel(ColorGreen(ImageColor), ColorGreen(OverlayColor)),
                      channel(ColorBlue(ImageColor), ColorBlue(OverlayColor)));
}

// Works out one pixel at a time what RenderImageClip takes from its colour tables. The line cache
// is supplied by the caller and has to match BaseRegisters, since both go into the lookup for line
// Y.
TColor ScreenPixelColor(const TPixelImage& Image, const TAtariPalette& Palette, TAtariGraphicsMode GraphicsMode,
                        const TDliLineRegisterCache& LineCache, const TCharacterDocument* CharacterDocument,
                        const TAtariColorRegisters& BaseRegisters, std::int32_t X, std::int32_t Y)
{
    const TAtariColorRegisters registers = DliLineRegistersAt(BaseRegisters, LineCache, Y);
    const bool attribute = CellAttributeAt(CharacterDocument, X, Y) != 0;
    return Palette.Color(CellPixelAtariColor(GraphicsMode, registers, Image.GetPixel(X, Y), attribute));
}

// Canvas 0,0 is here the corner of the bordered area, not of the image as in RenderImageClip, so
// the image's first line lies OverscanTop lines down. Covered is in the same canvas units and is
// left unpainted by the line strips, for whatever is drawn there.
void PaintOverscanBorder(TCanvas& Canvas, const TScreenRenderContext& Screen, std::int32_t ImageWidth,
                         std::int32_t ImageHeight, std::int32_t PixelWidth, std::int32_t PixelHeight,
                         const TRect& Covered)
{
    using namespace renderer_support;
    const TAtariPalette* palette = Screen.Palette;
    if (palette == nullptr || PixelWidth <= 0 || PixelHeight <= 0) return;
    const std::int64_t totalWidth = GeometryTotalWidth(ImageWidth, Screen.Geometry);
    const std::int64_t totalHeight = GeometryTotalHeight(ImageHeight, Screen.Geometry);
    TCanvasStateGuard guard(Canvas);
    const TRect clip = Canvas.ClipRect();
    if (clip.IsEmpty()) return;
    const std::int64_t right = totalWidth * PixelWidth, bottom = totalHeight * PixelHeight;

    // The strips below cover the bordered area, so the base colour goes only around it.
    Canvas.Brush = {palette->Color(editor_renderer_cpp::BorderColorCode(Screen.GraphicsMode, Screen.ColorRegisters)),
                    TBrushStyle::bsSolid};
    // Four pieces surround the bordered area: above and below over the whole clip width, then left
    // and right between them. A side that the clip does not reach gives reversed edges, such as
    // top 50 and bottom 0, and this relies on FillRect64 painting nothing for them.
    FillRect64(Canvas, clip.Left, clip.Top, clip.Right, std::min<std::int64_t>(clip.Bottom, 0));
    FillRect64(Canvas, clip.Left, std::max<std::int64_t>(clip.Top, bottom), clip.Right, clip.Bottom);
    FillRect64(Canvas, clip.Left, 0, std::min<std::int64_t>(clip.Right, 0), bottom);
    FillRect64(Canvas, std::max<std::int64_t>(clip.Left, right), 0, clip.Right, bottom);

    // The bordered area is treated as a single column of cells, each as wide as the whole area and
    // one line high, so the range's Y values are the visible lines.
    const TCellRange lines = VisibleCells(Canvas, right, PixelHeight, 1, totalHeight);
    if (lines.IsEmpty()) return;
    TDliLineRegisterCache cache;
    BuildDliLineRegisterCache(Screen.ColorRegisters, Screen.DliProgram, std::max(0, ImageHeight), cache);
    const std::int32_t lastLine = std::max(0, ImageHeight - 1);
    // Lines of one colour are filled as one strip.
    std::int32_t runStart = lines.Y0;
    TColor runColor = 0;
    // Runs one step past the last visible line so that the final run is filled too; that extra
    // step looks up no colour.
    for (std::int32_t f = lines.Y0; f <= lines.Y1; ++f) {
        TColor color = 0;
        if (f < lines.Y1) {
            const std::int32_t g = std::clamp<std::int32_t>(f - Screen.Geometry.OverscanTop, 0, lastLine);
            color = palette->Color(editor_renderer_cpp::BorderColorCode(
                Screen.GraphicsMode, DliLineRegistersAt(Screen.ColorRegisters, cache, g)));
        }
        if (f > lines.Y0 && (f == lines.Y1 || color != runColor)) {
            Canvas.Brush.Color = runColor;
            editor_renderer_cpp::FillRectAround(Canvas, 0, std::int64_t(runStart) * PixelHeight, right,
                                                std::int64_t(f) * PixelHeight, Covered);
            runStart = f;
        }
        runColor = color;
    }
}

// Builds a bitmap with one dot per visible image pixel and lets DrawPixels enlarge it, so the
// colour work does not grow with the zoom. The view mode chooses how mask and image are combined
// in each dot.
void RenderImageClip(TCanvas& Canvas, const TPixelImage* Image, const TScreenRenderContext& Screen,
                     const TMaskView& View, std::int32_t PixelWidth, std::int32_t PixelHeight)
{
    using namespace renderer_support;
    using namespace editor_renderer_cpp;
    const TAtariPalette* palette = Screen.Palette;
    const TMaskLayer* mask = View.Mask;
    if (Image == nullptr || palette == nullptr || PixelWidth <= 0 || PixelHeight <= 0) return;
    const std::int32_t width = Image->Width(), height = Image->Height();
    const TCellRange range = VisibleCells(Canvas, PixelWidth, PixelHeight, width, height);
    if (range.IsEmpty()) return;

    TCanvasStateGuard guard(Canvas);
    // Every branch of the mode switch writes all dots of a row, so nothing left in the scratch
    // image from earlier use can show.
    TRgbImage& bitmap = ScratchRgbImage(range.X1 - range.X0, range.Y1 - range.Y0);
    TDliLineRegisterCache cache;
    BuildDliLineRegisterCache(Screen.ColorRegisters, Screen.DliProgram, height, cache);
    const TPaletteRgb paletteRgb = PaletteRgb(*palette);
    const TCharacterScreen* screen = AttributeScreen(Screen.CharacterDocument);
    // Without a screen the cell size is 1, which keeps the row division below valid; the row it
    // yields is then not used.
    const int cellWidth = screen != nullptr ? CharacterCellWidth(Screen.CharacterDocument->GraphicsMode()) : 1;
    const int cellHeight = screen != nullptr ? CharacterCellHeight(Screen.CharacterDocument->GraphicsMode()) : 1;
    const std::uint8_t* pixels = Image->PixelData().data();
    const std::uint8_t* maskBits = mask != nullptr ? mask->BitData().data() : nullptr;
    const std::int32_t maskWidth = mask != nullptr ? mask->Width() : 0;
    const std::int32_t maskHeight = mask != nullptr ? mask->Height() : 0;
    std::vector<std::uint8_t> attributes(static_cast<std::size_t>(bitmap.Width), 0);

    // Every colour of a line, [attribute * 16 + pixel value]; rebuilt only where the DLI
    // program changes the registers.
    std::array<TRgbPixel, 32> colors{};
    // Filled and read only in the vmImageMask view; in other views it stays zeroed.
    std::array<TRgbPixel, 32> blended{};
    TAtariColorRegisters colorsFor;
    bool haveColors = false;
    const std::vector<std::uint8_t> noAttributes(attributes.size(), 0);
    const std::int32_t count = range.X1 - range.X0;
    int attributesRow = -1;
    for (std::int32_t y = range.Y0; y < range.Y1; ++y) {
        const TAtariColorRegisters registers = DliLineRegistersAt(Screen.ColorRegisters, cache, y);
        // haveColors forces the first build, when colorsFor holds no registers to compare with.
        if (!haveColors || registers != colorsFor) {
            for (int i = 0; i < 32; ++i) {
                // The low four bits of the index are the pixel value and the upper half has the
                // attribute set: entry 18 is value 2 with attribute.
                const std::uint8_t code =
                    CellPixelAtariColor(Screen.GraphicsMode, registers, static_cast<std::uint8_t>(i & 15), i >= 16);
                colors[static_cast<std::size_t>(i)] = paletteRgb[code];
                if (View.ViewMode == TMaskViewMode::vmImageMask)
                    blended[static_cast<std::size_t>(i)] =
                        ColorToRgbPixel(BlendMaskOverlay(palette->Color(code), View.MaskOverlayColor,
                                                         View.MaskOpacity));
            }
            colorsFor = registers;
            haveColors = true;
        }
        const int row = y / cellHeight;
        const bool rowHasCells = screen != nullptr && row < screen->Height();
        // A cell's attribute covers its width, and the lines of a cell row share them: each cell is read once.
        if (rowHasCells && row != attributesRow) {
            for (std::int32_t x = range.X0; x < range.X1;) {
                const int column = x / cellWidth;
                const std::uint8_t attribute =
                    column < screen->Width() ? static_cast<std::uint8_t>(screen->GetCell(column, row) >> 7) : 0;
                // Cells are cut off at the clip's edges. With cells 4 wide and X0 = 6, the first
                // column is 1 and ends at 8, so entries 0 and 1 are filled and the next cell
                // starts at x = 8. Columns beyond the screen get attribute 0.
                const std::int32_t end = std::min<std::int32_t>(range.X1, (column + 1) * cellWidth);
                std::fill(attributes.begin() + (x - range.X0), attributes.begin() + (end - range.X0), attribute);
                x = end;
            }
            attributesRow = row;
        }
        // Lines below the last screen row need the zero buffer, because attributes still holds the
        // values of the last row that had cells.
        const std::uint8_t* attrs = rowHasCells ? attributes.data() : noAttributes.data();
        const std::uint8_t* source =
            pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + range.X0;
        // The mask has its own width and may be smaller than the image; lines and columns beyond
        // it count as unmasked.
        const std::uint8_t* maskRow = y < maskHeight ? maskBits + static_cast<std::size_t>(y) * static_cast<std::size_t>(maskWidth) : nullptr;
        auto masked = [&](std::int32_t i) {
            const std::int32_t x = range.X0 + i;
            return maskRow != nullptr && x < maskWidth && maskRow[x] != 0;
        };
        // A byte above 15 (restored as it came) reads as 15, as the mode's clamp would have it.
        auto value = [&](std::int32_t i) { return std::min<unsigned>(source[i], 15u); };
        // The attribute must be 0 or 1 and the value at most 15 for the index to stay within the
        // 32 entries: attribute 1 with value 2 gives 18.
        auto color = [&](std::int32_t i) { return colors[(std::size_t(attrs[i]) << 4) | value(i)]; };
        TRgbPixel* out = bitmap.Row(y - range.Y0);
        switch (View.ViewMode) {
        // Shows the mask alone, so pixel values and attributes are not read.
        case TMaskViewMode::vmMaskOnly:
            for (std::int32_t i = 0; i < count; ++i) out[i] = masked(i) ? WhitePixel : BlackPixel;
            break;
        case TMaskViewMode::vmCutoutPreview:
            for (std::int32_t i = 0; i < count; ++i)
                out[i] = masked(i) ? color(i) : ColorToRgbPixel(CutoutCheckerColor(range.X0 + i, y));
            break;
        case TMaskViewMode::vmImageMask:
            for (std::int32_t i = 0; i < count; ++i)
                out[i] = masked(i) ? blended[(std::size_t(attrs[i]) << 4) | value(i)] : color(i);
            break;
        // Without cells every attribute is 0, so the lower half of the table is indexed directly.
        default:
            if (rowHasCells)
                for (std::int32_t i = 0; i < count; ++i) out[i] = color(i);
            else
                for (std::int32_t i = 0; i < count; ++i) out[i] = colors[value(i)];
            break;
        }
    }
    Canvas.DrawPixels(bitmap, range.X0 * PixelWidth, range.Y0 * PixelHeight, PixelWidth, PixelHeight);

    // Crosses over the masked pixels are added only in the image and mask view, once a pixel is at
    // least 10 canvas units high.
    if (View.ViewMode != TMaskViewMode::vmImageMask || PixelHeight < 10 || mask == nullptr) return;
    Canvas.Pen.Color = RendererWhite;
    Canvas.Pen.Style = TPenStyle::psSolid;
    for (std::int32_t y = range.Y0; y < range.Y1; ++y)
        for (std::int32_t x = range.X0; x < range.X1; ++x) {
            if (!MaskBitAt(mask, x, y)) continue;
            const std::int32_t l = x * PixelWidth, t = y * PixelHeight, r = l + PixelWidth, b = t + PixelHeight;
            // For a pixel from 0,0 to 10,10 the strokes run from 2,2 to 8,8 and from 7,2 to 1,8.
            // The uneven offsets make both cover columns 2 to 7 when the end point itself is not
            // drawn.
            Canvas.Line(l + 2, t + 2, r - 2, b - 2);
            Canvas.Line(r - 3, t + 2, l + 1, b - 2);
        }
}

void PaintPixelGrid(TCanvas& Canvas, const TPixelImage* Image, std::int32_t PixelWidth, std::int32_t PixelHeight,
                    bool Visible, TColor Color)
{
    using namespace renderer_support;
    if (!Visible || Image == nullptr || PixelWidth <= 0 || PixelHeight <= 0) return;
    // The grid is dropped only when both sides are under 8; a pixel of 8 by 4 still gets its
    // lines.
    if (PixelWidth < 8 && PixelHeight < 8) return;
    const TCellRange range = VisibleCells(Canvas, PixelWidth, PixelHeight, Image->Width(), Image->Height());
    if (range.IsEmpty()) return;
    TCanvasStateGuard guard(Canvas);
    Canvas.Pen.Color = Color;
    Canvas.Brush.Style = TBrushStyle::bsClear;
    const std::int32_t right = Coord(std::int64_t(Image->Width()) * PixelWidth);
    const std::int32_t bottom = Coord(std::int64_t(Image->Height()) * PixelHeight);
    // The end is included because n pixels have n + 1 edges; this draws the closing line at the
    // image's right side. The rows below do the same for the bottom.
    for (std::int32_t i = range.X0; i <= range.X1; ++i) {
        const std::int32_t x = Coord(std::int64_t(i) * PixelWidth);
        Canvas.Line(x, 0, x, bottom);
    }
    for (std::int32_t j = range.Y0; j <= range.Y1; ++j) {
        const std::int32_t y = Coord(std::int64_t(j) * PixelHeight);
        Canvas.Line(0, y, right, y);
    }
}

namespace editor_renderer_cpp {
namespace {

// Lines at every multiple of the step below the image size, across the whole image; only the
// multiples near the clip are visited.
void PaintGridLines(TCanvas& canvas, std::int32_t imageWidth, std::int32_t imageHeight, std::int64_t stepX,
                    std::int64_t stepY, std::int32_t pixelWidth, std::int32_t pixelHeight)
{
    using namespace renderer_support;
    const std::int64_t spanX = stepX * pixelWidth, spanY = stepY * pixelHeight;
    // Rounds up, so a partial last cell still gets its starting line: width 10 with step 4 counts
    // 3, for lines at 0, 4 and 8. Both steps must be above zero, which the callers ensure.
    const std::int64_t countX = (imageWidth + stepX - 1) / stepX, countY = (imageHeight + stepY - 1) / stepY;
    const TCellRange range = VisibleCells(canvas, spanX, spanY, countX, countY);
    if (range.IsEmpty()) return;
    const std::int32_t right = Coord(std::int64_t(imageWidth) * pixelWidth);
    const std::int32_t bottom = Coord(std::int64_t(imageHeight) * pixelHeight);
    // X1 is included for the far edge of the last visible cell, but capped at the last multiple,
    // so no line is drawn at or past the image's own edge.
    for (std::int64_t i = range.X0; i <= std::min<std::int64_t>(range.X1, countX - 1); ++i) {
        const std::int32_t x = Coord(i * spanX);
        canvas.Line(x, 0, x, bottom);
    }
    for (std::int64_t j = range.Y0; j <= std::min<std::int64_t>(range.Y1, countY - 1); ++j) {
        const std::int32_t y = Coord(j * spanY);
        canvas.Line(0, y, right, y);
    }
}

} // namespace
} // namespace editor_renderer_cpp

void PaintCharacterGrid(TCanvas& Canvas, std::int32_t ImageWidth, std::int32_t ImageHeight, std::int32_t PixelWidth,
                        std::int32_t PixelHeight, TAtariGraphicsMode GraphicsMode, bool Visible, TColor Color)
{
    if (!Visible || ImageWidth <= 0 || ImageHeight <= 0 || PixelWidth <= 0 || PixelHeight <= 0) return;
    const int cellWidth = CharacterCellWidth(GraphicsMode), cellHeight = CharacterCellHeight(GraphicsMode);
    // Unlike the pixel grid, this one disappears as soon as either side of a cell is under 8
    // canvas pixels.
    if (std::int64_t(cellWidth) * PixelWidth < 8 || std::int64_t(cellHeight) * PixelHeight < 8) return;
    TCanvasStateGuard guard(Canvas);
    editor_renderer_cpp::DottedPen(Canvas, Color);
    editor_renderer_cpp::PaintGridLines(Canvas, ImageWidth, ImageHeight, cellWidth, cellHeight, PixelWidth, PixelHeight);
}

// Has no minimum tile size on the canvas, so it is drawn at every zoom. A pen width below 1 is
// raised to 1.
void PaintTileGrid(TCanvas& Canvas, std::int32_t ImageWidth, std::int32_t ImageHeight, std::int32_t PixelWidth,
                   std::int32_t PixelHeight, std::int32_t PenWidth, const TTileGrid& Grid)
{
    if (!Grid.Visible || Grid.TileWidth <= 0 || Grid.TileHeight <= 0 || ImageWidth <= 0 || ImageHeight <= 0 ||
        PixelWidth <= 0 || PixelHeight <= 0)
        return;
    TCanvasStateGuard guard(Canvas);
    Canvas.Pen = {Grid.Color, std::max(1, PenWidth), TPenStyle::psSolid};
    Canvas.Brush.Style = TBrushStyle::bsClear;
    editor_renderer_cpp::PaintGridLines(Canvas, ImageWidth, ImageHeight, Grid.TileWidth, Grid.TileHeight, PixelWidth,
                                        PixelHeight);
}

// Draws a dotted line across the image along the top edge of each line that has an enabled DLI
// entry. Several entries on one line are drawn over each other.
void PaintDliLineMarkers(TCanvas& Canvas, const TDliColorProgram* DliProgram, std::int32_t ImageWidth,
                         std::int32_t ImageHeight, std::int32_t PixelWidth, std::int32_t PixelHeight, TColor Color)
{
    using renderer_support::Coord;
    if (DliProgram == nullptr || ImageWidth <= 0 || PixelWidth <= 0 || PixelHeight <= 0) return;
    const TRect clip = Canvas.ClipRect();
    if (clip.IsEmpty()) return;
    TCanvasStateGuard guard(Canvas);
    editor_renderer_cpp::DottedPen(Canvas, Color);
    const std::int32_t right = Coord(std::int64_t(ImageWidth) * PixelWidth);
    for (int i = 0; i < DliProgram->Count(); ++i) {
        const TDliColorEntry& entry = DliProgram->GetEntry(i);
        if (!entry.Enabled || entry.Line >= ImageHeight) continue;
        const std::int64_t y = std::int64_t(entry.Line) * PixelHeight;
        // Done in 64 bits before the casts below, so a far-off position is skipped and not
        // narrowed. The margin is one image line: with PixelHeight 4 and a clip from 100 to 200,
        // positions 96 to 204 are drawn.
        if (y < std::int64_t(clip.Top) - PixelHeight || y > std::int64_t(clip.Bottom) + PixelHeight) continue;
        Canvas.Line(0, static_cast<std::int32_t>(y), right, static_cast<std::int32_t>(y));
    }
}

// Frames the visible screen cells that show the given character of the given set. Bit 7 of a cell
// is masked off before comparing, so normal and inverse uses are both found: 0x41 and 0xC1 both
// match index 0x41.
void PaintCharacterOccurrences(TCanvas& Canvas, const TCharacterDocument* CharacterDocument,
                               int CharacterSetIndex, int CharacterIndex, std::int32_t PixelWidth,
                               std::int32_t PixelHeight, TColor Color)
{
    using namespace renderer_support;
    if (CharacterDocument == nullptr || PixelWidth <= 0 || PixelHeight <= 0) return;
    // The set index has to be checked first, since the next test fetches that set to learn its
    // character count.
    if (CharacterSetIndex < 0 || CharacterSetIndex >= CharacterDocument->CharacterSetCount()) return;
    if (CharacterIndex < 0 || CharacterIndex >= CharacterDocument->GetCharacterSet(CharacterSetIndex).Count()) return;
    std::int64_t cellWidth, cellHeight;
    const TCellRange range = editor_renderer_cpp::VisibleScreenCells(Canvas, *CharacterDocument, PixelWidth,
                                                                     PixelHeight, cellWidth, cellHeight);
    if (range.IsEmpty()) return;
    const TCharacterScreen& screen = CharacterDocument->Screen();
    TCanvasStateGuard guard(Canvas);
    editor_renderer_cpp::DottedPen(Canvas, Color);
    for (std::int32_t row = range.Y0; row < range.Y1; ++row) {
        // The character set belongs to the whole screen row, so a row using another set is skipped
        // without reading its cells.
        if (screen.GetLineCharacterSet(row) != CharacterSetIndex) continue;
        for (std::int32_t column = range.X0; column < range.X1; ++column)
            if ((screen.GetCell(column, row) & 0x7F) == CharacterIndex)
                editor_renderer_cpp::InsetRectangle(Canvas, column * cellWidth, row * cellHeight,
                                                    (column + 1) * cellWidth, (row + 1) * cellHeight, 2);
    }
}

// Finds the cell under the cursor, takes its character and its row's set, and hands both to
// PaintCharacterOccurrences, so the cursor's own cell is framed as well when visible. The cursor
// is in image pixels: with cells 4 by 8, pixel 9,17 is column 2, row 2.
void PaintCursorCharacterOccurrences(TCanvas& Canvas, const TCharacterDocument* CharacterDocument, TPoint CursorPixel,
                                     bool CursorValid, std::int32_t PixelWidth, std::int32_t PixelHeight,
                                     TColor Color)
{
    // Negative cursor positions would truncate to column or row 0 in the divisions below and pick
    // a cell the cursor is not on.
    if (!CursorValid || CharacterDocument == nullptr || CursorPixel.X < 0 || CursorPixel.Y < 0) return;
    const TCharacterScreen& screen = CharacterDocument->Screen();
    const int column = CursorPixel.X / CharacterCellWidth(CharacterDocument->GraphicsMode());
    const int row = CursorPixel.Y / CharacterCellHeight(CharacterDocument->GraphicsMode());
    if (column >= screen.Width() || row >= screen.Height()) return;
    const int set = screen.GetLineCharacterSet(row);
    if (set >= CharacterDocument->CharacterSetCount()) return;
    PaintCharacterOccurrences(Canvas, CharacterDocument, set, screen.GetCell(column, row) & 0x7F, PixelWidth,
                              PixelHeight, Color);
}

// Works on a cell grid that names set and character for each cell, so both must match. Cell sizes
// are already in canvas units here, and sizes up to 3 are refused because an inset of 2 on both
// sides would turn the frame inside out.
void PaintCharacterOccurrenceFrames(TCanvas& Canvas, const TCharacterCellGrid* Grid, const TCharacterCellRef& Cell,
                                    std::int32_t CellWidth, std::int32_t CellHeight, std::int32_t OffsetX,
                                    std::int32_t OffsetY, TColor Color)
{
    using namespace renderer_support;
    if (Grid == nullptr || CellWidth <= 3 || CellHeight <= 3) return;
    const TCellRange range =
        VisibleCells(Canvas, CellWidth, CellHeight, Grid->WidthChars(), Grid->HeightChars(), OffsetX, OffsetY);
    if (range.IsEmpty()) return;
    TCanvasStateGuard guard(Canvas);
    editor_renderer_cpp::DottedPen(Canvas, Color);
    for (std::int32_t y = range.Y0; y < range.Y1; ++y)
        for (std::int32_t x = range.X0; x < range.X1; ++x) {
            const TCharacterCellRef c = Grid->GetCell(x, y);
            if (c.CharacterSetIndex != Cell.CharacterSetIndex || c.CharacterIndex != Cell.CharacterIndex) continue;
            // The offset must be the one given to VisibleCells, or frames and visible range would
            // drift apart. With offset 10 and width 16, column 2 starts at 42 and its frame runs
            // from 44 to 56.
            const std::int64_t left = OffsetX + std::int64_t(x) * CellWidth, top = OffsetY + std::int64_t(y) * CellHeight;
            editor_renderer_cpp::InsetRectangle(Canvas, left, top, left + CellWidth, top + CellHeight, 2);
        }
}

// Marks the visible cells whose bit 7 is set with a solid frame and one diagonal, whatever their
// character or set.
void PaintInverseCellMarks(TCanvas& Canvas, const TCharacterDocument* CharacterDocument, std::int32_t PixelWidth,
                           std::int32_t PixelHeight, TColor Color)
{
    using namespace renderer_support;
    if (CharacterDocument == nullptr || PixelWidth <= 0 || PixelHeight <= 0) return;
    std::int64_t cellWidth, cellHeight;
    const TCellRange range = editor_renderer_cpp::VisibleScreenCells(Canvas, *CharacterDocument, PixelWidth,
                                                                     PixelHeight, cellWidth, cellHeight);
    if (range.IsEmpty()) return;
    const TCharacterScreen& screen = CharacterDocument->Screen();
    TCanvasStateGuard guard(Canvas);
    Canvas.Pen = {Color, 2, TPenStyle::psSolid};
    Canvas.Brush.Style = TBrushStyle::bsClear;
    for (std::int32_t row = range.Y0; row < range.Y1; ++row)
        for (std::int32_t column = range.X0; column < range.X1; ++column) {
            if ((screen.GetCell(column, row) & 0x80) == 0) continue;
            // The frame lies 1 inside the cell and the diagonal a further 3 inside the frame. For
            // column 1 of cells 32 wide, the frame runs from 33 to 63 and the diagonal from 36 to
            // 60.
            const std::int32_t l = Coord(column * cellWidth + 1), t = Coord(row * cellHeight + 1);
            const std::int32_t r = Coord((column + 1) * cellWidth - 1), b = Coord((row + 1) * cellHeight - 1);
            Canvas.Rectangle({l, t, r, b});
            Canvas.Line(l + 3, t + 3, r - 3, b - 3);
        }
}

} // namespace orvik
