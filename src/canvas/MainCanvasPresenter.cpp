/*
 * Draws the graphics workspace from one filled presentation, mostly by handing its fields to the
 * renderer helpers; only the guide lines and the DLI frame are drawn directly here. The functions
 * keep nothing between calls, and the paint passes take the presentation as const.
 * PreparePmgHposSources is the one writer, so it has to run before PaintCanvasPmgOverlay, which
 * passes its result on to the active object's frames. Colours reach the helpers through a render
 * context built afresh in each pass that needs one: one variant for the picture and blocks,
 * another for the players.
 */
#include "canvas/MainCanvasPresenter.h"

#include "canvas/CanvasGuidePresenter.h"
#include "canvas/RendererSupport.h"
#include "canvas/ToolPreviews.h"
#include "model/CanvasGuides.h"
#include "model/PixelImage.h"
#include "model/SelectionRegion.h"

#include <algorithm>

namespace orvik::main_canvas_presenter_cpp {
namespace {

// The pointers are passed on as they are, so the palette and documents must outlive the context.
// After PresentationReady only the palette is known to be present; the DLI program and the
// character and PMG documents may still be null.
TScreenRenderContext PictureContext(const TMainCanvasPresentation& p)
{
    TScreenRenderContext screen;
    screen.Palette = p.Palette;
    screen.GraphicsMode = p.GraphicsMode;
    screen.ColorRegisters = p.ColorRegisters;
    screen.DliProgram = p.DliProgram;
    screen.CharacterDocument = p.CharacterDocument;
    screen.Geometry = p.ScreenGeometry;
    screen.ProportionalPixels = p.ProportionalPixels;
    screen.PmgDocument = p.PmgDocument;
    screen.PmgRegisters = p.PmgRegisters;
    return screen;
}

// Players take their colours and movements from their own program and registers, which differ
// from the picture's while a DLI path is previewed.
TScreenRenderContext PmgContext(const TMainCanvasPresentation& p)
{
    // Starting from the picture's context keeps mode, geometry and PMG document the same for both,
    // and a field added there reaches the players too. Only the two fields below differ.
    TScreenRenderContext screen = PictureContext(p);
    screen.ColorRegisters = p.PmgColorRegisters;
    screen.DliProgram = p.PmgDliProgram;
    return screen;
}

} // namespace
} // namespace orvik::main_canvas_presenter_cpp

namespace orvik {

bool PresentationReady(const TMainCanvasPresentation& APresentation)
{
    // The null tests must stay ahead of the size tests, because && stops before Image is
    // dereferenced. Guides, selection region, pattern and blocks are not covered here, so the
    // passes test those themselves.
    const TMainCanvasPresentation& p = APresentation;
    return p.Canvas != nullptr && p.Image != nullptr && p.Palette != nullptr && p.Image->Width() > 0 &&
           p.Image->Height() > 0 && p.PixelWidth > 0 && p.PixelHeight > 0;
}

int ActivePmgRegisterIndex(const TPmgDocument* APmgDocument)
{
    if (APmgDocument == nullptr) return 0;
    // The clamp comes before the 4 is added, which keeps the result in 0..7: missile 2 gives 6,
    // player 7 gives 3, and an index of -1 counts as 0.
    const int index = std::clamp(APmgDocument->ActiveObjectIndex(), 0, 3);
    return APmgDocument->ActiveObjectKind() == TPmgObjectKind::pokMissile ? 4 + index : index;
}

void PreparePmgHposSources(TMainCanvasPresentation& APresentation, const TDliColorProgram* ADliProgram,
                           const TDliAutomationCollection* AAutomations, int ALineCount)
{
    // Clearing ahead of the early return keeps sources of an earlier document or line count from
    // being painted.
    APresentation.PmgHposSources.clear();
    if (APresentation.PmgDocument == nullptr || ALineCount <= 0) return;
    // The cast relies on the first eight TDliPmgRegister values being the HPOS registers, players
    // before missiles.
    const auto reg = static_cast<TDliPmgRegister>(ActivePmgRegisterIndex(APresentation.PmgDocument));
    // The palette is read from the presentation, so it must be filled in before this call.
    ResolveDliPmgRegisterSources(ADliProgram, AAutomations, ALineCount, APresentation.Palette,
                                 APresentation.PmgHposSources, reg);
}

void PaintCanvasImageLayers(const TMainCanvasPresentation& APresentation)
{
    using namespace renderer_support;
    const TMainCanvasPresentation& p = APresentation;
    if (!PresentationReady(p)) return;
    TCanvas& canvas = *p.Canvas;
    const TScreenRenderContext screen = main_canvas_presenter_cpp::PictureContext(p);
    const std::int32_t width = p.Image->Width(), height = p.Image->Height();
    const std::int32_t pw = p.PixelWidth, ph = p.PixelHeight;
    // A visible mask alone also counts as a picture; ViewMode is passed along to RenderImageClip
    // with the mask.
    const bool pictureShown = p.ViewImageVisible || p.ViewMaskVisible;
    // The products are formed in 64 bits and narrowed by Coord only at the end. With an offset of
    // 16, a pixel width of 4 and an image 160 wide, the picture runs from 64 to 704.
    const std::int64_t playfieldX = std::int64_t(p.PlayfieldOffset.X) * pw;
    const std::int64_t playfieldY = std::int64_t(p.PlayfieldOffset.Y) * ph;
    // The picture paints every pixel of its own area, so the border need not paint it first.
    const TRect picture = pictureShown ? TRect{Coord(playfieldX), Coord(playfieldY),
                                               Coord(playfieldX + std::int64_t(width) * pw),
                                               Coord(playfieldY + std::int64_t(height) * ph)}
                                       : TRect{};
    // This runs before the origin moves, because the picture rectangle is in bordered-canvas
    // coordinates. With the picture hidden the rectangle is empty, so no area is left out.
    PaintOverscanBorder(canvas, screen, width, height, pw, ph, picture);

    // The guard has to exist before MoveOrigin: it puts the origin back on return, and the PMG and
    // guide passes count on the unshifted origin.
    const TCanvasStateGuard guard(canvas);
    canvas.MoveOrigin(Coord(playfieldX), Coord(playfieldY));
    if (pictureShown)
        RenderImageClip(canvas, p.Image, screen, {p.Mask, p.ViewMode, p.MaskOverlayColor, p.MaskOpacity}, pw, ph);
    canvas.Pen = {p.PixelGridColor, 1, TPenStyle::psSolid};
    // The grids follow the picture, which would otherwise cover them.
    PaintPixelGrid(canvas, p.Image, pw, ph, p.PixelGridVisible, p.PixelGridColor);
    PaintCharacterGrid(canvas, width, height, pw, ph, p.GraphicsMode, p.CharacterGridVisible, p.CharacterGridColor);
    PaintTileGrid(canvas, width, height, pw, ph, 2, {p.TileGridVisible, p.TileWidth, p.TileHeight, p.TileGridColor});
    // The markers come from the picture's DLI program, not from PmgDliProgram, and share the
    // character grid's colour.
    if (p.DliOverlayVisible) PaintDliLineMarkers(canvas, p.DliProgram, width, height, pw, ph, p.CharacterGridColor);
    if (p.CharacterOccurrenceVisible) {
        // A chosen cell names its character by set and index; otherwise the keyboard cursor is
        // passed with its validity flag for the helper to look up.
        if (p.CharacterOccurrenceForCell)
            PaintCharacterOccurrences(canvas, p.CharacterDocument, p.OccurrenceCell.CharacterSetIndex,
                                      p.OccurrenceCell.CharacterIndex, pw, ph, RendererYellow);
        else
            PaintCursorCharacterOccurrences(canvas, p.CharacterDocument, p.KeyboardCursor, p.KeyboardCursorValid, pw,
                                            ph, RendererYellow);
    }
    if (p.CharacterAttributeVisible) PaintInverseCellMarks(canvas, p.CharacterDocument, pw, ph, RendererAqua);
}

void PaintCanvasPmgOverlay(const TMainCanvasPresentation& APresentation)
{
    const TMainCanvasPresentation& p = APresentation;
    if (!PresentationReady(p) || !p.ShowPmgOverlay) return;
    const TScreenRenderContext screen = main_canvas_presenter_cpp::PmgContext(p);
    // With the picture hidden nothing of the playfield stands in front of the players.
    const bool imageHidden = !p.ViewImageVisible && !p.ViewMaskVisible;
    // Positions are not shifted here; the overscan geometry travels inside the context.
    PaintPmgOverlay(*p.Canvas, p.Image, screen, p.PixelWidth, p.PixelHeight, p.PmgSoloActiveObjectOnly, imageHidden);
    PaintPmgActiveObjectFrames(*p.Canvas, screen, p.Image->Width(), p.Image->Height(), p.PixelWidth, p.PixelHeight,
                               RendererLime, p.PmgHposSources);
}

void PaintCanvasGuideLines(const TMainCanvasPresentation& APresentation)
{
    const TMainCanvasPresentation& p = APresentation;
    // The null test must come first, as the later tests dereference Guides.
    if (!PresentationReady(p) || p.Guides == nullptr || !p.Guides->Visible() || p.Guides->Count() == 0) return;
    const TAtariScreenGeometry& geometry = p.ScreenGeometry;
    // Each axis combines the image size with the overscan on both sides, so a guide position in
    // image pixels maps onto the bordered canvas.
    const TCanvasGuideAxisMetrics xAxis = BuildCanvasGuideAxisMetrics(p.Image->Width(), geometry.OverscanLeft,
                                                                      geometry.OverscanRight, p.PixelWidth);
    const TCanvasGuideAxisMetrics yAxis = BuildCanvasGuideAxisMetrics(p.Image->Height(), geometry.OverscanTop,
                                                                      geometry.OverscanBottom, p.PixelHeight);
    TCanvas& canvas = *p.Canvas;
    const TCanvasStateGuard guard(canvas);
    canvas.Pen = {p.GuideColor, 1, TPenStyle::psDot};
    for (int i = 0; i < p.Guides->Count(); ++i) {
        const TCanvasGuide& guide = p.Guides->Items(i);
        // Only the guide whose id matches is shown at the preview position; the stored guide is
        // not changed by painting.
        const std::int32_t position =
            p.GuidePreviewActive && guide.Id() == p.GuidePreviewId ? p.GuidePreviewPosition : guide.Position();
        // A vertical guide takes its place from the x axis and its length from the y axis; a
        // horizontal one does the reverse.
        if (guide.Orientation() == TCanvasGuideOrientation::cgoVertical) {
            const std::int32_t x = CanvasGuideModelToScreen(position, xAxis);
            canvas.Line(x, 0, x, yAxis.CanvasExtent);
        } else {
            const std::int32_t y = CanvasGuideModelToScreen(position, yAxis);
            canvas.Line(0, y, xAxis.CanvasExtent, y);
        }
    }
}

void PaintCanvasToolPreviews(const TMainCanvasPresentation& APresentation)
{
    const TMainCanvasPresentation& p = APresentation;
    if (!PresentationReady(p)) return;
    TCanvas& canvas = *p.Canvas;
    const std::int32_t width = p.Image->Width(), height = p.Image->Height();
    const std::int32_t pw = p.PixelWidth, ph = p.PixelHeight;
    if (p.ToolPreviewVisible) {
        const TShapeDrag shape{p.DrawTool, p.DragStartPixel, p.DragCurrentPixel, p.FillShape};
        // The pattern preview needs all three conditions. A pattern source without a definition,
        // or a tool that takes no pattern, falls back to the plain shape.
        if (p.PatternSource == TDrawingPatternSource::dpsPattern && ToolUsesDrawingPattern(p.DrawTool) &&
            p.PatternDefinition != nullptr) {
            const TPatternPreview pattern{p.PatternDefinition,      p.PatternSource,           p.PatternAnchor,
                                          p.PatternDefaultPalette, p.PatternPaletteFirstLine, p.PatternPalettesByLine};
            PaintPatternShapePreview(canvas, shape, width, height, pw, ph, pattern);
        } else {
            PaintShapePreview(canvas, shape, width, height, pw, ph);
        }
    }
    if (p.ScalpelPreviewVisible)
        PaintScalpelContour(canvas, p.ScalpelContour, pw, ph, p.SelectionColor, p.ScalpelNodeCount,
                            p.ScalpelActiveNodeIndex);
    if (p.SelectionVisible) {
        if (p.SelectionRegion == nullptr || p.SelectionRegion->IsEmpty())
            PaintDashedPixelRect(canvas, p.SelectionRect, pw, ph, p.SelectionColor);
        else
            PaintSelectionRegionOutline(canvas, *p.SelectionRegion, pw, ph, p.SelectionColor);
    }
    // Blocks use the picture's context rather than the players', so they are previewed with the
    // registers and DLI program of the image beneath.
    const TScreenRenderContext screen = main_canvas_presenter_cpp::PictureContext(p);
    // Both the flag and the block are required. If a move and a paste are shown together, the
    // paste lies on top; lime and aqua tell them apart.
    if (p.MovePreviewVisible && p.MoveBlock != nullptr)
        PaintBlockPreview(canvas, {p.MoveBlock, p.MovePosition, p.MoveTransparentPixel}, screen, width, height, pw, ph,
                          RendererLime);
    if (p.PastePreviewVisible && p.PasteBlock != nullptr)
        PaintBlockPreview(canvas, {p.PasteBlock, p.PastePosition, p.PasteTransparentPixel}, screen, width, height, pw,
                          ph, RendererAqua);
}

void PaintCanvasDliHighlight(const TMainCanvasPresentation& APresentation)
{
    using namespace renderer_support;
    const TMainCanvasPresentation& p = APresentation;
    if (!PresentationReady(p) || !p.DliHighlightVisible) return;
    // Negative starts and empty or reversed ranges draw nothing; since the end is exclusive, 10 to
    // 10 is empty.
    if (p.DliHighlightStartLine < 0 || p.DliHighlightStartLine >= p.DliHighlightEndLine) return;
    const TRect& client = p.CanvasClientRect;
    const TRect lines{0, Coord(std::int64_t(p.DliHighlightStartLine) * p.PixelHeight),
                      Coord(std::int64_t(p.Image->Width()) * p.PixelWidth),
                      Coord(std::int64_t(p.DliHighlightEndLine) * p.PixelHeight)};
    // Intersects the band with the client rectangle: with a client top of 30, the band 24 to 48
    // becomes 30 to 48.
    const TRect frame{std::max(lines.Left, client.Left), std::max(lines.Top, client.Top),
                      std::min(lines.Right, client.Right), std::min(lines.Bottom, client.Bottom)};
    // The intersection is empty when the highlighted lines lie wholly outside the client
    // rectangle.
    if (frame.IsEmpty()) return;
    TCanvas& canvas = *p.Canvas;
    const TCanvasStateGuard guard(canvas);
    canvas.Pen = {RendererYellow, 2, TPenStyle::psSolid};
    // A clear brush makes Rectangle draw the outline only; a filled one would hide the highlighted
    // lines.
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Rectangle(frame);
}

} // namespace orvik
