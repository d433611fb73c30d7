#pragma once
// The graphics workspace's paint passes. The render coordinator fills one presentation per paint
// from the session, the view settings, the canvas controller, the tool settings and the feature
// workspaces, and runs the passes in this order (later ones draw over earlier ones):
//   PaintCanvasImageLayers; when ShowPmgOverlay PaintCanvasPmgOverlay; PaintCanvasGuideLines;
//   then with the origin moved to the playfield (PlayfieldOffset times the pixel size)
//   PaintCanvasToolPreviews, the brush cursor (MainCursorPresenter.h) and PaintCanvasDliHighlight.
// Every pass does nothing unless PresentationReady holds, and leaves the canvas state as it was.
#include "canvas/Canvas.h"
#include "canvas/EditorRenderer.h"
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "model/BrushDefinition.h"
#include "model/BrushPreviewPalette.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/DrawingToolPatterns.h"
#include "model/DrawingTools.h"
#include "model/Geometry.h"
#include "model/PmgGraphics.h"
#include "model/TileGraphics.h"
#include "platform/Color.h"

#include <cstdint>
#include <vector>

namespace orvik {

class TAtariPalette;
class TCanvasGuideCollection;
class TCharacterDocument;
class TClipboardBlock;
class TMaskLayer;
class TPixelImage;
class TSelectionRegion;

// Objects are referenced, not owned; any of them may be null.
struct TMainCanvasPresentation {
    TCanvas* Canvas = nullptr;
    const TPixelImage* Image = nullptr;
    const TMaskLayer* Mask = nullptr;
    const TAtariPalette* Palette = nullptr;
    const TCharacterDocument* CharacterDocument = nullptr;
    const TDliColorProgram* DliProgram = nullptr;
    const TDliColorProgram* PmgDliProgram = nullptr;
    const TPmgDocument* PmgDocument = nullptr;

    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFourColorWide;
    TAtariColorRegisters ColorRegisters{};
    TAtariColorRegisters PmgColorRegisters{};
    TDliPmgRegisters PmgRegisters{};
    TAtariScreenGeometry ScreenGeometry{};
    bool ProportionalPixels = false;
    // Canvas pixels per image pixel.
    std::int32_t PixelWidth = 0;
    std::int32_t PixelHeight = 0;
    // Image pixels from the bordered canvas's origin to the picture: the overscan left and top.
    TPoint PlayfieldOffset{};

    TMaskViewMode ViewMode = TMaskViewMode::vmImage;
    bool ViewImageVisible = false;
    bool ViewMaskVisible = false;
    TColor MaskOverlayColor = 0;
    int MaskOpacity = 0;

    bool PixelGridVisible = false;
    TColor PixelGridColor = 0;
    bool CharacterGridVisible = false;
    TColor CharacterGridColor = 0;
    bool TileGridVisible = false;
    TColor TileGridColor = 0;
    std::int32_t TileWidth = 8;
    std::int32_t TileHeight = 8;

    bool DliOverlayVisible = false;
    bool CharacterOccurrenceVisible = false;
    // Occurrences of OccurrenceCell rather than of the character under the keyboard cursor.
    bool CharacterOccurrenceForCell = false;
    TCharacterCellRef OccurrenceCell{};
    TPoint KeyboardCursor{};
    bool KeyboardCursorValid = false;
    bool CharacterAttributeVisible = false;

    bool ShowPmgOverlay = false;
    bool PmgSoloActiveObjectOnly = false;
    // One per image line: who sets the active object's HPOS there (PreparePmgHposSources).
    std::vector<TDliPmgRegisterSource> PmgHposSources;

    bool ToolPreviewVisible = false;
    TDrawTool DrawTool = TDrawTool::dtSelect;
    TPoint DragStartPixel{};
    TPoint DragCurrentPixel{};
    bool FillShape = false;
    const TBrushDefinition* PatternDefinition = nullptr;
    TDrawingPatternSource PatternSource = TDrawingPatternSource::dpsColor;
    TBrushPatternAnchor PatternAnchor = TBrushPatternAnchor::bpaCanvas;
    TBrushPreviewPalette PatternDefaultPalette{};
    std::int32_t PatternPaletteFirstLine = 0;
    std::vector<TBrushPreviewPalette> PatternPalettesByLine;

    bool SelectionVisible = false;
    TRect SelectionRect{};
    // Null or empty: SelectionRect is drawn dashed instead of the region's outline.
    const TSelectionRegion* SelectionRegion = nullptr;
    bool ScalpelPreviewVisible = false;
    std::vector<TPoint> ScalpelContour;
    int ScalpelNodeCount = 0;
    int ScalpelActiveNodeIndex = -1;
    TColor SelectionColor = 0;

    bool MovePreviewVisible = false;
    const TClipboardBlock* MoveBlock = nullptr;
    TPoint MovePosition{};
    // -1: no value is transparent.
    int MoveTransparentPixel = -1;
    bool PastePreviewVisible = false;
    const TClipboardBlock* PasteBlock = nullptr;
    TPoint PastePosition{};
    int PasteTransparentPixel = -1;

    bool DliHighlightVisible = false;
    std::int32_t DliHighlightStartLine = 0;
    // Exclusive.
    std::int32_t DliHighlightEndLine = 0;
    // The paint box's client rectangle; the highlight is cut to it where it draws (playfield origin).
    TRect CanvasClientRect{};

    const TCanvasGuideCollection* Guides = nullptr;
    TColor GuideColor = 0;
    // While a guide is dragged it shows at the preview position instead of its own.
    bool GuidePreviewActive = false;
    std::uint32_t GuidePreviewId = 0;
    std::int32_t GuidePreviewPosition = 0;
};

// Canvas, image and palette present, image and pixel sizes positive.
bool PresentationReady(const TMainCanvasPresentation& APresentation);
// HPOS register of the active object: player i gives i, missile i gives 4 + i (i clamped to
// 0..3); 0 without a document.
int ActivePmgRegisterIndex(const TPmgDocument* APmgDocument);
// Clears PmgHposSources; with a PMG document and ALineCount > 0 fills one source per line for
// the active object's HPOS register.
void PreparePmgHposSources(TMainCanvasPresentation& APresentation, const TDliColorProgram* ADliProgram,
                           const TDliAutomationCollection* AAutomations, int ALineCount);

// Bordered-canvas coordinates: the overscan border, then at the playfield the picture (unless
// both image and mask are hidden), the grids, DLI line markers and the character overlays.
void PaintCanvasImageLayers(const TMainCanvasPresentation& APresentation);
// Bordered-canvas coordinates; only when ShowPmgOverlay.
void PaintCanvasPmgOverlay(const TMainCanvasPresentation& APresentation);
// Bordered-canvas coordinates: each guide as a dotted line across the whole bordered canvas.
void PaintCanvasGuideLines(const TMainCanvasPresentation& APresentation);
// Playfield origin: the dragged shape, the scalpel contour, the selection, the move and paste blocks.
void PaintCanvasToolPreviews(const TMainCanvasPresentation& APresentation);
// Playfield origin: a yellow frame around the highlighted lines across the image width.
void PaintCanvasDliHighlight(const TMainCanvasPresentation& APresentation);

} // namespace orvik
