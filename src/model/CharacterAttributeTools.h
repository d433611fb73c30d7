#pragma once
// Bit 7 of a screen code as an editing tool: the inverse bit in hires character mode, and in
// five-colour character mode the switch that shows pixel value 3 in COLPF3 instead of COLPF2.
// The editor calls that fifth colour slot 4: drawing with slot 3 or 4 paints pixel value 3, then
// clears or sets bit 7 of every cell the drawing touched. Every routine returns true only when it
// changed something. Errors are Exception with the program's texts.
#include "model/CharacterGraphics.h"
#include "model/DrawingTools.h"
#include "model/Geometry.h"
#include "model/PixelImage.h"
#include "model/SelectionRegion.h"
#include "model/TileGraphics.h"

#include <cstdint>
#include <span>
#include <vector>

namespace orvik {

enum class TCharacterAttributeAction : std::uint8_t { caaNone, caaSet, caaClear, caaInvert };

struct TCharacterAttributeOption {
    TCharacterAttributeAction Action = TCharacterAttributeAction::caaNone;
    bool SelectionOnly = false;
};

struct TFiveColorCellAttributeIntent {
    std::int32_t CellX = 0;
    std::int32_t CellY = 0;
    bool SetAttribute = false; // true sets bit 7, false clears it
    bool operator==(const TFiveColorCellAttributeIntent&) const = default;
};

// The screen byte after the action.
std::uint8_t ApplyCharacterAttributeAction(std::uint8_t AScreenByte, TCharacterAttributeAction AAction);

// Notes which screen cells a drawing touched; serves as the plot callback of the rasterisers.
class TCharacterDragCoverage {
public:
    // Marks count only inside AActiveRect (picture pixels). The document is not owned.
    TCharacterDragCoverage(TCharacterDocument* ADocument, const TRect& AActiveRect);

    void MarkPixel(std::int32_t X, std::int32_t Y);
    TPlotProc PlotProc() { return [this](std::int32_t x, std::int32_t y) { MarkPixel(x, y); }; }
    // The action on the screen byte of every touched cell, in row order.
    bool Apply(TCharacterAttributeAction AAction);

private:
    TRect FActiveRect;
    TCharacterDocument* FDocument;
    std::int32_t FColumns = 0;
    std::int32_t FRows = 0;
    std::vector<std::uint8_t> FTouchedCells;
};

// Cells covered by a pixel rectangle, edges rounded outwards and clamped to the screen.
TRect PixelRectToCellRect(const TCharacterDocument* ADocument, const TRect& APixelRect);

bool ApplyCharacterAttributeToPixelRect(TCharacterDocument* ADocument, const TRect& APixelRect,
                                        TCharacterAttributeAction AAction);
// ACellRect is clamped to the grid edge by edge.
bool ApplyCharacterAttributeToGridRect(TCharacterCellGrid* AGrid, const TRect& ACellRect,
                                       TCharacterAttributeAction AAction);
// Only cells whose pixels inside the picture include at least one of APixelValue.
bool ApplyCharacterAttributeWherePixelValue(TCharacterDocument* ADocument, const TPixelImage* AImage,
                                            const TRect& APixelRect, TCharacterAttributeAction AAction,
                                            std::uint8_t APixelValue);
// Slot 4 sets, slot 3 clears bit 7 of the cells of the area holding pixel value 3; other slots do nothing.
bool ApplyFiveColorSlotAttribute(TCharacterDocument* ADocument, const TPixelImage* AImage, const TRect& APixelRect,
                                 std::int32_t ASlot);
// Intents for cells off the screen are skipped.
bool ApplyFiveColorCellAttributeIntents(TCharacterDocument* ADocument,
                                        std::span<const TFiveColorCellAttributeIntent> AIntents);
// Fills the area of the seed's effective slot (value 3 in a cell with bit 7 counts as slot 4)
// with pixel value 3, then sets (slot 4) or clears (slot 3) bit 7 of the cells it touched.
bool FillFiveColorRegion(TCharacterDocument* ADocument, TPixelImage* AImage, const TSelectionRegion& ARegion,
                         std::int32_t ASlot, TPoint APoint);
// The cells a line, rectangle or ellipse touches inside AActiveRect get bit 7 set (slot 4) or
// cleared (slot 3); the pixels are not drawn here.
bool ApplyFiveColorShapeAttribute(TCharacterDocument* ADocument, const TRect& AActiveRect, TDrawTool ATool,
                                  std::int32_t ASlot, TPoint AStart, TPoint AEnd, bool AFilled);
// 0 without a document.
std::int32_t CountInverseCells(const TCharacterDocument* ADocument);

} // namespace orvik
