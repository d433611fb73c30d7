#pragma once
// Paints the tile editor on the main canvas: the cells of one tile below the header band with
// their pixel grid, character grid, attribute marks, selection and cursor. Reads the model only.
#include "canvas/Canvas.h"
#include "model/AtariGraphicsModes.h"
#include "model/Geometry.h"
#include "platform/Color.h"

#include <cstdint>

namespace orvik {

class TAtariPalette;
class TCharacterCellGrid;
class TCharacterDocument;
class TCharacterPreviewBuffer;
class TMapTileDefinition;
class TTileWorkspaceController;

// Cells start this many canvas pixels below the top of the paint box.
inline constexpr std::int32_t GridHeaderHeight = 28;

// The two system colours the grid editors paint with; the window fills them from its theme.
inline constexpr TColor GridDefaultWindowColor = RGBToColor(255, 255, 255);
inline constexpr TColor GridDefaultFaceColor = RGBToColor(240, 240, 240);

struct TTileWorkspacePresentation {
    TCanvas* Canvas = nullptr;
    TRect ClientRect;
    const TMapTileDefinition* Tile = nullptr;
    const TTileWorkspaceController* Controller = nullptr;
    TCharacterPreviewBuffer* PreviewBuffer = nullptr;
    const TCharacterDocument* CharacterDocument = nullptr;
    const TAtariPalette* Palette = nullptr;
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
    std::int32_t PixelWidth = 1;
    std::int32_t PixelHeight = 1;
    std::int32_t HeaderHeight = GridHeaderHeight;
    bool PixelGridVisible = false;
    TColor PixelGridColor = 0;
    bool CharacterGridVisible = false;
    TColor CharacterGridColor = 0;
    bool CharacterAttributeVisible = false;
    TColor SelectionColor = 0;
    TColor CursorColor = 0;
    TColor WindowColor = GridDefaultWindowColor;
    TColor FaceColor = GridDefaultFaceColor;
};

// Pixel sizes are raised to 1 and the header to 0.
TTileWorkspacePresentation BuildTilePresentation(TCanvas* ACanvas, const TRect& AClientRect,
                                                 const TMapTileDefinition* ATile, std::int32_t APixelWidth,
                                                 std::int32_t APixelHeight, std::int32_t AHeaderHeight,
                                                 TAtariGraphicsMode AGraphicsMode, const TAtariPalette* APalette,
                                                 const TCharacterDocument* ACharacterDocument,
                                                 TCharacterPreviewBuffer* APreviewBuffer,
                                                 const TTileWorkspaceController* AController);
void PaintTileWorkspace(const TTileWorkspacePresentation& APresentation);

// Shared by the tile and map painters.
namespace grid_painting {

// The canvas rectangle of a half-open cell rectangle.
TRect CellRectToCanvas(const TRect& ACells, std::int32_t ACellWidth, std::int32_t ACellHeight,
                       std::int32_t AHeaderHeight);
TRect InflatedRect(const TRect& ARect, std::int32_t ADelta);
// The pixels of the buffer enlarged to APixelWidth x APixelHeight with their top-left at (AX, AY).
void DrawPreviewBuffer(TCanvas& ACanvas, const TCharacterPreviewBuffer& ABuffer, const TAtariPalette& APalette,
                       std::int32_t AX, std::int32_t AY, std::int32_t APixelWidth, std::int32_t APixelHeight);
// The cross-framed marks of the cells in ACells whose attribute is set.
void PaintAttributeMarks(TCanvas& ACanvas, const TCharacterCellGrid& AGrid, const TRect& ACells,
                         std::int32_t ACellWidth, std::int32_t ACellHeight, std::int32_t AHeaderHeight);
// A clear-brush rectangle; the pen and brush go back to width 1 and solid afterwards.
void FrameRect(TCanvas& ACanvas, const TRect& ARect, TColor AColor, std::int32_t AWidth);
void ResetPenAndBrush(TCanvas& ACanvas);

} // namespace grid_painting

} // namespace orvik
