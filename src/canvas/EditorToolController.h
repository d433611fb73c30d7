#pragma once
// Runs a drawing tool on the pixels or on the mask of the edited screen: the point tools (point,
// fill, brush, spray) at one pixel and the shape tools (line, rectangle, ellipse) between two.
// Every write is clipped to the selection region and the picture. The result says what changed
// and, in five-colour character mode, which cells must get or lose bit 7. Undo, repainting and
// the modified flag belong to the caller.
#include "model/AtariGraphicsModes.h"
#include "model/BrushDefinition.h"
#include "model/CharacterAttributeTools.h"
#include "model/CharacterGraphics.h"
#include "model/DrawingToolPatterns.h"
#include "model/DrawingTools.h"
#include "model/FloodFill.h"
#include "model/Geometry.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/SelectionRegion.h"

#include <cstdint>
#include <vector>

namespace orvik {

enum class TToolEditTarget : std::uint8_t { tetPixels, tetMask };

struct TToolPointPlan {
    TToolEditTarget EditTarget = TToolEditTarget::tetPixels;
    bool CharacterStamp = false;
    bool BrushStroke = false;
    bool FiveColorFill = false;
    bool FiveColorAttributePossible = false;
};

// Kept by the caller across the points of one brush stroke; cleared when the stroke ends.
struct TToolPointStrokeState {
    bool Active = false;
    bool FromKeyboard = false;
    TPoint Origin;   // first point of the stroke
    TPoint Previous; // last stamped point
};

struct TToolPointExecutionResult {
    TToolPointPlan Plan;
    bool ImageChanged = false;
    bool NeedsCharacterSync = false;
    bool ApplyFiveColorAttribute = false;
    bool FiveColorAttributeConflict = false;
    std::vector<TFiveColorCellAttributeIntent> FiveColorCellIntents;
    TRect AttributeRect;
    TRect BrushChangedRect;
};

// One run of a drawing tool: what it draws on, which tool, and what it draws with. Nothing is
// owned; image, mask and document may be absent, and then nothing is written to them. Every
// write is clipped to Region. The shape tools only read the brush definition.
struct TToolRunContext {
    TPixelImage* Image = nullptr;
    TMaskLayer* Mask = nullptr;
    TCharacterDocument* CharacterDocument = nullptr; // five-colour fills set cell attributes in it
    TSelectionRegion Region{};
    TDrawTool Tool = TDrawTool::dtPoint;
    TToolEditTarget EditTarget = TToolEditTarget::tetPixels;
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFourColorWide;
    std::uint8_t ActiveSlot = 0;
    bool MaskValue = true;
    TBrushDefinition* BrushDefinition = nullptr;
    TDrawingPatternSource PatternSource = TDrawingPatternSource::dpsColor;
    TBrushPatternAnchor PatternAnchor = TBrushPatternAnchor::bpaCanvas;
    std::int32_t SprayRadius = 1;
    std::int32_t SprayDensity = 1;
};

// The target of one operation: the run's image, mask and region, written with its slot or mask
// value.
class TToolDrawContext {
public:
    explicit TToolDrawContext(const TToolRunContext& ARun);

    // The active slot; slot 4 in five-colour mode is pixel value 3 in an inverse cell.
    void DrawPixel(std::int32_t X, std::int32_t Y);
    // Cell: 254 the active slot, 0..15 that slot; slots the picture cannot hold are skipped.
    void DrawBrushCell(std::int32_t X, std::int32_t Y, std::uint8_t Cell);
    // Writes one value (the mask value on the mask target) to a selected pixel of the picture;
    // true when the stored byte or bit changed.
    bool ApplyToolPixel(std::int32_t X, std::int32_t Y, std::uint8_t Value)
    {
        if (!FSelectionRegion.Contains(X, Y)) return false;
        std::int32_t index;
        if (FEditTarget == TToolEditTarget::tetMask) {
            if (FMask == nullptr || !FMask->PixelIndexAt(X, Y, index)) return false;
            if (FMask->GetBitByIndex(index) == FMaskValue) return false;
            FMask->SetBitByIndex(index, FMaskValue);
            return true;
        }
        if (FImage == nullptr || !FImage->PixelIndexAt(X, Y, index)) return false;
        // Compared as stored, so a slot the picture clamps is no change when the clamped value is there.
        const std::uint8_t stored = Value < FImage->MaxPixelValue() ? Value : FImage->MaxPixelValue();
        if (FImage->GetPixelByIndex(index) == stored) return false;
        FImage->SetPixelByIndex(index, stored);
        return true;
    }
    // DrawSlot on every point of the row run [Left, Right) of row Y, left to right, with ASelect
    // (one byte per point, when given) leaving out the points whose byte is 0.
    void DrawSlotRun(std::int32_t Y, std::int32_t Left, std::int32_t Right, std::uint8_t ASlot,
                     const std::uint8_t* ASelect = nullptr);
    // ApplyToolPixel on every point of the row run [Left, Right) of row Y whose byte in ASelect (one
    // per point, when given) is not 0; true when a stored byte or bit changed.
    bool ApplyToolRun(std::int32_t Y, std::int32_t Left, std::int32_t Right, std::uint8_t Value,
                      const std::uint8_t* ASelect = nullptr);
    // One intent per cell drawn with slot 3 or 4, row by row; the last slot drawn in a cell wins.
    std::vector<TFiveColorCellAttributeIntent> FiveColorIntents() const;

    bool Changed() const { return FChanged; }
    bool AttributeConflict() const { return FAttributeConflict; }
    const TRect& ActiveRect() const { return FActiveRect; }

protected:
    void DrawSlot(std::int32_t X, std::int32_t Y, std::uint8_t ASlot);
    // APattern's cells on the row run [Left, Right) of row Y (the active slot alone when APattern is
    // null or solid), where AOnly (one byte per point, when given) is not 0.
    void DrawPatternRun(std::int32_t Y, std::int32_t Left, std::int32_t Right, const TBrushDefinition* APattern,
                        TPoint AOrigin, TBrushPatternAnchor AAnchor, const std::uint8_t* AOnly);
    void RecordAttributeIntent(std::int32_t X, std::int32_t Y, std::uint8_t ASlot);

    TPixelImage* FImage;
    TMaskLayer* FMask;
    TRect FActiveRect;
    TSelectionRegion FSelectionRegion;
    TToolEditTarget FEditTarget;
    std::uint8_t FActiveSlot;
    bool FMaskValue;
    bool FChanged = false;
    TAtariGraphicsMode FGraphicsMode;
    std::int32_t FAttributeCellColumns = 0;
    std::int32_t FAttributeCellRows = 0;
    std::vector<std::uint8_t> FAttributeStates; // per cell: 0 untouched, 1 clear, 2 set
    bool FAttributeConflict = false;
    std::vector<std::uint8_t> FRunSelection;

private:
    // Draws the brush cells of row Y from Left on that are neither off nor the active slot (where
    // AOnly, when given, is not 0), then leaves ACells as the selection of the active slot's.
    void SelectActiveSlotCells(std::int32_t Y, std::int32_t Left, std::uint8_t* ACells, const std::uint8_t* AOnly,
                               std::size_t ACount);

    std::vector<std::uint8_t> FPatternCells;
};

// Stamps a brush along a stroke; the first stamp of a continued segment was already made.
class TBrushStrokeDrawContext : public TToolDrawContext {
public:
    TBrushStrokeDrawContext(const TToolRunContext& ARun, TPoint AStrokeOrigin, bool AIncludeFirstStamp);

    void StampAt(std::int32_t X, std::int32_t Y);
    // The stamps StampAt would make at every point of the line from AFrom to ATo, with the same
    // result; a point that several stamps cover is drawn once where their order cannot show.
    void StampLine(TPoint AFrom, TPoint ATo);

private:
    void DrawSpan(std::int32_t Y, std::int32_t Left, std::int32_t Right);

    TBrushDefinition* FBrushDefinition;
    // When the order of the stamps can show, every stamp is drawn in turn.
    bool FStampOrderShows;
    bool FIncludeNextStamp;
    TPoint FStrokeOrigin;
};

// Draws each point in the colour the drawing pattern gives it there.
class TPatternToolDrawContext : public TToolDrawContext {
public:
    TPatternToolDrawContext(const TToolRunContext& ARun, TPoint AOperationOrigin);

    void DrawPatternPixel(std::int32_t X, std::int32_t Y);
    // DrawPatternPixel on every pixel of the area, in the queue order of a fill from ASeed where
    // that order shows (five-colour cells of an indexed pattern), else row by row.
    void DrawPatternArea(const TFloodFillArea& AArea, TPoint ASeed);

private:
    const TBrushDefinition* FBrushDefinition;
    TPoint FOperationOrigin;
    TBrushPatternAnchor FPatternAnchor;
    TDrawingPatternSource FPatternSource;
};

TToolPointPlan PlanToolPoint(TDrawTool ATool, TToolEditTarget AEditTarget, TAtariGraphicsMode AGraphicsMode,
                             std::uint8_t AActiveSlot);

// The pixels a tool at APoint may change, clamped into AActiveRect.
TRect ToolAffectedRect(TDrawTool ATool, TPoint APoint, const TRect& AActiveRect, std::int32_t ASprayRadius,
                       const TBrushDefinition* ABrushDefinition);

// The area a fill from ASeed covers: pixels of the seed's value (pixel target), of the seed's
// mask bit (mask target), or with AShiftFill on the mask target of the seed's image value.
TFloodFillArea CollectFloodFillPoints(const TPixelImage* AImage, const TMaskLayer* AMask,
                                      const TSelectionRegion& ARegion, TPoint ASeed, bool AShiftFill,
                                      TToolEditTarget AEditTarget);

// ARandom draws the spray points; empty uses the program's generator.
TToolPointExecutionResult ExecutePointToolOnImage(const TToolRunContext& ARun, TPoint APoint, bool AShiftFill,
                                                  bool AFromKeyboard, TToolPointStrokeState& AStrokeState,
                                                  const TRandomIntSource& ARandom = {});

// dtLine, dtRectangle or dtEllipse from AStartPoint to AEndPoint; any other tool draws nothing.
bool ExecuteShapeToolOnImage(const TToolRunContext& ARun, bool AFilled, TPoint AStartPoint, TPoint AEndPoint,
                             std::vector<TFiveColorCellAttributeIntent>& AIntents, bool& AConflict);

} // namespace orvik
