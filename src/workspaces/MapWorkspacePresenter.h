#pragma once
// Paints the map editor and the screen-layout view on the main canvas: only the cells under the
// clip, below the header band, with the picture itself in the screen-layout view, guides,
// occurrence frames, attribute marks, grid, selection, shape and move previews, the stamp cursor
// and the clipboard's paste preview. Reads the model only.
#include "canvas/Canvas.h"
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "model/DliColorProgram.h"
#include "model/DrawingTools.h"
#include "model/Geometry.h"
#include "model/PmgGraphics.h"
#include "model/TileGraphics.h"
#include "workspaces/TileWorkspacePresenter.h"

#include <cstdint>

namespace orvik {

class TCanvasGuideCollection;
class TCharacterGridClipboardBlock;
class TCharacterSelectionRange;
class TMapWorkspaceController;
class TMaskLayer;
class TPixelImage;
class TPmgDocument;
class TStampWorkspaceController;

struct TMapWorkspacePresentation {
    TCanvas* Canvas = nullptr;
    const TCharacterMap* Map = nullptr;
    const TMapWorkspaceController* Controller = nullptr;
    TCharacterPreviewBuffer* PreviewBuffer = nullptr;
    const TPixelImage* Image = nullptr;
    const TMaskLayer* Mask = nullptr;
    const TAtariPalette* Palette = nullptr;
    const TCharacterDocument* CharacterDocument = nullptr;
    const TDliColorProgram* DliProgram = nullptr;
    const TPmgDocument* PmgDocument = nullptr;
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
    TAtariColorRegisters ColorRegisters{};
    TAtariColorRegisters PmgColorRegisters{};
    TDliPmgRegisters PmgRegisters{};
    TAtariScreenGeometry ScreenGeometry{};
    bool ProportionalPixels = false;
    std::int32_t PixelWidth = 1;
    std::int32_t PixelHeight = 1;
    std::int32_t CellWidth = 0;
    std::int32_t CellHeight = 0;
    std::int32_t HeaderHeight = GridHeaderHeight;
    TPoint PlayfieldOffset;
    bool ScreenLayout = false;
    bool DliOverlayVisible = false;
    bool PmgViewVisible = false;
    bool PmgSoloActiveObjectOnly = false;
    TColor MaskOverlayColor = 0;
    bool CharacterGridVisible = false;
    TColor CharacterGridColor = 0;
    bool CharacterAttributeVisible = false;
    bool CharacterOccurrenceVisible = false;
    bool HighlightValid = false;
    TCharacterCellRef HighlightCell;
    TColor SelectionColor = 0;
    TDrawTool DrawTool = TDrawTool::dtPoint;
    TRect CursorRect;
    const TCharacterSelectionRange* StampRange = nullptr;
    TColor CursorColor = 0;
    const TCanvasGuideCollection* Guides = nullptr;
    TColor GuideColor = 0;
    bool GuidePreviewActive = false;
    std::uint32_t GuidePreviewId = 0;
    std::int32_t GuidePreviewPosition = 0;
    TColor WindowColor = GridDefaultWindowColor;
    TColor FaceColor = GridDefaultFaceColor;
};

struct TPastePreviewPresentation {
    TCanvas* Canvas = nullptr;
    const TCharacterCellGrid* Grid = nullptr;
    const TCharacterGridClipboardBlock* Block = nullptr;
    TCharacterPreviewBuffer* PreviewBuffer = nullptr;
    const TAtariPalette* Palette = nullptr;
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
    std::int32_t PreviewColumn = 0;
    std::int32_t PreviewRow = 0;
    std::int32_t CellWidth = 0;
    std::int32_t CellHeight = 0;
    std::int32_t HeaderHeight = GridHeaderHeight;
    TColor FrameColor = RGBToColor(0, 255, 0);
};

bool MapPresentationReady(const TMapWorkspacePresentation& APresentation);
// The cell's set exists and its character lies below the set's used count.
bool CellHasDefinedCharacter(const TCharacterDocument* ADocument, const TCharacterCellRef& ACell);
// Fills the highlight, the cursor rectangle and the stamp range from the controller's cursor.
void PrepareMapCursorPresentation(TMapWorkspacePresentation& APresentation, const TStampWorkspaceController* AStamp,
                                  const TMapTileDefinition* AActiveTile, const TCharacterSelectionRange* AStampRange,
                                  const TCharacterCellRef& ASelectedCharacter);
void PaintMapWorkspace(const TMapWorkspacePresentation& APresentation);
void PaintMapGuides(const TMapWorkspacePresentation& APresentation);
void PaintCellFrame(TCanvas& ACanvas, const TRect& ACells, std::int32_t ACellWidth, std::int32_t ACellHeight,
                    std::int32_t AHeaderHeight);
void PaintMapCursor(const TMapWorkspacePresentation& APresentation);
void PaintMapPastePreview(const TPastePreviewPresentation& APresentation);

} // namespace orvik
