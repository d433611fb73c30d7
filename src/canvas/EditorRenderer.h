#pragma once
// The screen renderer: the colour of every picture pixel as the Atari shows it (mode rule, the
// registers in force on its line after the DLI program, the cell's inverse attribute, the
// palette), the four mask views, the overscan border, grids and marks, the player/missile
// overlay under the GTIA priority rules, and whole-screen pictures. Stateless: every input is an
// argument. Image pixel (x, y) covers the canvas rectangle [x*PW, (x+1)*PW) x [y*PH, (y+1)*PH).
// Image layers draw relative to the playfield (the caller moves the origin there); the border and
// the player/missile layers draw in bordered-canvas coordinates. Absent documents, empty images,
// non-positive pixel sizes or an empty clip draw nothing; nothing here raises on bad input.
#include "canvas/Canvas.h"
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/Geometry.h"
#include "model/PmgGraphics.h"
#include "platform/Color.h"

#include <cstdint>
#include <span>

namespace orvik {

class TAtariPalette;
class TCharacterCellGrid;
class TCharacterDocument;
class TMaskLayer;
class TPixelImage;
struct TCharacterCellRef;

enum class TMaskViewMode : std::uint8_t { vmImage, vmImageMask, vmMaskOnly, vmCutoutPreview };

inline constexpr TColor RendererYellow = RGBToColor(255, 255, 0);
inline constexpr TColor RendererAqua = RGBToColor(0, 255, 255);
inline constexpr TColor RendererLime = RGBToColor(0, 255, 0);
inline constexpr TColor RendererWhite = RGBToColor(255, 255, 255);
inline constexpr TColor RendererBlack = 0;

// Rounds up; a divisor of 0 or less counts as 1.
std::int64_t CeilDiv(std::int64_t A, std::int64_t B);

// Bit 7 of the character cell over image pixel (X, Y) (cells of the document's mode, 8 lines
// high); 0 without document or character set, or outside its screen.
int CellAttributeAt(const TCharacterDocument* CharacterDocument, std::int32_t X, std::int32_t Y);
// 2x2-pixel squares: $E8E8E8 where (X div 2 + Y div 2) is even, $B8B8B8 where odd.
TColor CutoutCheckerColor(std::int32_t X, std::int32_t Y);
// Per channel (d*image + c*overlay) div 100 with c the opacity clamped to 0..100, d = 100 - c.
TColor BlendMaskOverlay(TColor ImageColor, TColor OverlayColor, int Opacity);

// The screen as the renderer shows it: the mode's colour rule, the palette, the registers before
// the DLI program changes them, the character cells whose inverse bit applies, the overscan
// border and the players and missiles. Nothing is owned; any pointer may be null.
struct TScreenRenderContext {
    const TAtariPalette* Palette = nullptr;
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFourColorWide;
    TAtariColorRegisters ColorRegisters{};
    const TDliColorProgram* DliProgram = nullptr;
    const TCharacterDocument* CharacterDocument = nullptr;
    TAtariScreenGeometry Geometry{};
    bool ProportionalPixels = false;
    const TPmgDocument* PmgDocument = nullptr;
    TDliPmgRegisters PmgRegisters{};
};

// How the mask shows over the picture; without a mask every bit reads clear.
struct TMaskView {
    const TMaskLayer* Mask = nullptr;
    TMaskViewMode ViewMode = TMaskViewMode::vmImage;
    TColor MaskOverlayColor = 0;
    int MaskOpacity = 0;
};

struct TTileGrid {
    bool Visible = false;
    std::int32_t TileWidth = 8;
    std::int32_t TileHeight = 8;
    TColor Color = 0;
};

// The displayed colour of image pixel (X, Y), the mask ignored.
TColor ScreenPixelColor(const TPixelImage& Image, const TAtariPalette& Palette, TAtariGraphicsMode GraphicsMode,
                        const TDliLineRegisterCache& LineCache, const TCharacterDocument* CharacterDocument,
                        const TAtariColorRegisters& BaseRegisters, std::int32_t X, std::int32_t Y);

// Bordered-canvas coordinates: every bordered line in the COLBK of the image line it faces
// (lines above the image take line 0's, lines below the last line's). Covered is a part of the
// canvas the caller paints over next (the picture) and that is left as it is here.
void PaintOverscanBorder(TCanvas& Canvas, const TScreenRenderContext& Screen, std::int32_t ImageWidth,
                         std::int32_t ImageHeight, std::int32_t PixelWidth, std::int32_t PixelHeight,
                         const TRect& Covered = {});
// Renders the image pixels under the clip rectangle only, then enlarges them by whole pixels. In
// the mask views a pixel whose mask bit is set shows white (vmMaskOnly), itself (vmCutoutPreview)
// or blended with the overlay (vmImageMask); one that is clear shows black, the checkerboard or
// itself.
void RenderImageClip(TCanvas& Canvas, const TPixelImage* Image, const TScreenRenderContext& Screen,
                     const TMaskView& View, std::int32_t PixelWidth, std::int32_t PixelHeight);

// With the canvas's pen width and style, when a cell is at least 8 pixels in one direction.
void PaintPixelGrid(TCanvas& Canvas, const TPixelImage* Image, std::int32_t PixelWidth, std::int32_t PixelHeight,
                    bool Visible, TColor Color);
void PaintCharacterGrid(TCanvas& Canvas, std::int32_t ImageWidth, std::int32_t ImageHeight, std::int32_t PixelWidth,
                        std::int32_t PixelHeight, TAtariGraphicsMode GraphicsMode, bool Visible, TColor Color);
void PaintTileGrid(TCanvas& Canvas, std::int32_t ImageWidth, std::int32_t ImageHeight, std::int32_t PixelWidth,
                   std::int32_t PixelHeight, std::int32_t PenWidth, const TTileGrid& Grid);
void PaintDliLineMarkers(TCanvas& Canvas, const TDliColorProgram* DliProgram, std::int32_t ImageWidth,
                         std::int32_t ImageHeight, std::int32_t PixelWidth, std::int32_t PixelHeight, TColor Color);
void PaintCharacterOccurrences(TCanvas& Canvas, const TCharacterDocument* CharacterDocument,
                               int CharacterSetIndex, int CharacterIndex, std::int32_t PixelWidth,
                               std::int32_t PixelHeight, TColor Color);
void PaintCursorCharacterOccurrences(TCanvas& Canvas, const TCharacterDocument* CharacterDocument, TPoint CursorPixel,
                                     bool CursorValid, std::int32_t PixelWidth, std::int32_t PixelHeight,
                                     TColor Color);
void PaintCharacterOccurrenceFrames(TCanvas& Canvas, const TCharacterCellGrid* Grid, const TCharacterCellRef& Cell,
                                    std::int32_t CellWidth, std::int32_t CellHeight, std::int32_t OffsetX,
                                    std::int32_t OffsetY, TColor Color);
void PaintInverseCellMarks(TCanvas& Canvas, const TCharacterDocument* CharacterDocument, std::int32_t PixelWidth,
                           std::int32_t PixelHeight, TColor Color);

// Bordered-canvas coordinates. Drawn only for an enabled document of the screen.
void PaintPmgOverlay(TCanvas& Canvas, const TPixelImage* Image, const TScreenRenderContext& Screen,
                     std::int32_t PixelWidth, std::int32_t PixelHeight, bool SoloActiveObject, bool ImageHidden);
// Frames the active object's columns line by line, one frame per run of equal position, width and
// register source. HposSources holds one source per image line (may be shorter or empty).
void PaintPmgActiveObjectFrames(TCanvas& Canvas, const TScreenRenderContext& Screen, std::int32_t ImageWidth,
                                std::int32_t ImageHeight, std::int32_t PixelWidth, std::int32_t PixelHeight,
                                TColor Color, std::span<const TDliPmgRegisterSource> HposSources);

// The registers a whole-screen picture shows the players with: COLPM0..3 from the document's
// player colours, HPOS of visible objects, sizes and PRIOR from the document (all else 0).
TAtariColorRegisters PmgPictureColorRegisters(const TAtariColorRegisters& ColorRegisters,
                                              const TPmgDocument& PmgDocument);
TDliPmgRegisters PmgPictureRegisters(const TPmgDocument& PmgDocument);

struct TScreenPictureInput {
    std::int32_t OutputWidth = 0;
    std::int32_t OutputHeight = 0;
    const TPixelImage* Image = nullptr;
    const TMaskLayer* Mask = nullptr;
    const TAtariPalette* Palette = nullptr;
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFourColorWide;
    TAtariColorRegisters ColorRegisters;
    std::int32_t Scale = 1;
    // 1 for proportional pixels, else the mode's horizontal aspect; AspectY is 1.
    std::int32_t AspectX = 1;
    std::int32_t AspectY = 1;
    TMaskViewMode ViewMode = TMaskViewMode::vmImage;
    TColor MaskOverlayColor = 0;
    int MaskOpacity = 0;
    bool TileGridVisible = false;
    std::int32_t TileWidth = 8;
    std::int32_t TileHeight = 8;
    TColor TileGridColor = 0;
    TColor ViewRectColor = 0;
    // In bordered-picture pixels; an empty one is not framed.
    TRect ViewRect;
    TAtariScreenGeometry Geometry;
    const TCharacterDocument* CharacterDocument = nullptr;
    const TDliColorProgram* DliProgram = nullptr;
    const TPmgDocument* PmgDocument = nullptr;
    bool ProportionalPixels = false;
    bool SoloActiveObject = false;
};

// The bordered picture scaled by whole pixels onto an OutputWidth x OutputHeight picture on
// $101010, with the player/missile overlay, tile grid and view frame. Empty without image or
// palette, or when the bordered picture or the output would exceed MaxImagePixelCount.
TRgbImage RenderScreenPictureImage(const TScreenPictureInput& Input);
// The same pixels drawn straight onto the canvas, working only under its clip: what a window that
// shows a part of a large picture repaints.
void PaintScreenPicture(TCanvas& Canvas, const TScreenPictureInput& Input);

} // namespace orvik
