#include "canvas/EditorToolController.h"

#include "platform/Rounding.h"

#include <algorithm>

namespace orvik::editor_tool_controller_cpp {
namespace {

// The five-colour cell is 4 pixels wide and 8 high.
constexpr std::int32_t FiveColorCellWidth = 4;
constexpr std::int32_t FiveColorCellHeight = 8;

std::int32_t CeilDiv(std::int32_t a, std::int32_t b) { return (a + b - 1) / b; }

TRect ClampRectInto(const TRect& r, const TRect& bounds)
{
    return {std::clamp(r.Left, bounds.Left, std::max(bounds.Left, bounds.Right)),
            std::clamp(r.Top, bounds.Top, std::max(bounds.Top, bounds.Bottom)),
            std::clamp(r.Right, bounds.Left, std::max(bounds.Left, bounds.Right)),
            std::clamp(r.Bottom, bounds.Top, std::max(bounds.Top, bounds.Bottom))};
}

// The smallest rectangle holding both; an empty one adds nothing.
TRect UnionOf(const TRect& a, const TRect& b)
{
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

bool IsFiveColorSlot(std::uint8_t slot) { return slot == 3 || slot == 4; }

struct TDrawOutcome {
    bool Changed = false;
    bool Conflict = false;
    std::vector<TFiveColorCellAttributeIntent> Intents;
};

TDrawOutcome OutcomeOf(const TToolDrawContext& AContext)
{
    return {AContext.Changed(), AContext.AttributeConflict(), AContext.FiveColorIntents()};
}

// Writes the fill value to every pixel of the area; no attribute intents.
bool FloodFillPoints(TToolDrawContext& AContext, const TFloodFillArea& AArea, std::uint8_t AValue)
{
    bool changed = false;
    AArea.ForEach([&](std::int32_t x, std::int32_t y) { changed = AContext.ApplyToolPixel(x, y, AValue) || changed; });
    return changed;
}

TDrawOutcome DrawBrushSegment(TPixelImage* AImage, TMaskLayer* AMask, const TSelectionRegion& ARegion,
                              TToolEditTarget AEditTarget, std::uint8_t AActiveSlot, bool AMaskValue,
                              TBrushDefinition* ABrushDefinition, TAtariGraphicsMode AGraphicsMode, TPoint AFrom,
                              TPoint ATo, bool AIncludeFirstStamp, TPoint AStrokeOrigin)
{
    if (AImage == nullptr || AMask == nullptr || ABrushDefinition == nullptr) return {};
    TBrushStrokeDrawContext context(AImage, AMask, ARegion, AEditTarget, AActiveSlot, AMaskValue, ABrushDefinition,
                                    AStrokeOrigin, AIncludeFirstStamp, AGraphicsMode);
    RasterizeLine(AFrom.X, AFrom.Y, ATo.X, ATo.Y, [&context](std::int32_t x, std::int32_t y) { context.StampAt(x, y); });
    return OutcomeOf(context);
}

} // namespace
} // namespace orvik::editor_tool_controller_cpp

namespace orvik {

namespace tool_cpp = editor_tool_controller_cpp;

TToolDrawContext::TToolDrawContext(TPixelImage* AImage, TMaskLayer* AMask, const TSelectionRegion& ASelectionRegion,
                                   TToolEditTarget AEditTarget, std::uint8_t AActiveSlot, bool AMaskValue,
                                   TAtariGraphicsMode AGraphicsMode)
    : FImage(AImage), FMask(AMask), FActiveRect(ASelectionRegion.Bounds()), FSelectionRegion(ASelectionRegion.Clone()),
      FEditTarget(AEditTarget), FActiveSlot(AActiveSlot), FMaskValue(AMaskValue), FGraphicsMode(AGraphicsMode)
{
    if (FGraphicsMode == TAtariGraphicsMode::agmFiveColorChar && FImage != nullptr) {
        FAttributeCellColumns = tool_cpp::CeilDiv(FImage->Width(), tool_cpp::FiveColorCellWidth);
        FAttributeCellRows = tool_cpp::CeilDiv(FImage->Height(), tool_cpp::FiveColorCellHeight);
        FAttributeStates.assign(
            static_cast<std::size_t>(FAttributeCellColumns) * static_cast<std::size_t>(FAttributeCellRows), 0);
    }
}

void TToolDrawContext::RecordAttributeIntent(std::int32_t X, std::int32_t Y, std::uint8_t ASlot)
{
    if (FEditTarget != TToolEditTarget::tetPixels || FGraphicsMode != TAtariGraphicsMode::agmFiveColorChar) return;
    if (!tool_cpp::IsFiveColorSlot(ASlot) || FAttributeStates.empty()) return;
    if (X < FActiveRect.Left || X >= FActiveRect.Right || Y < FActiveRect.Top || Y >= FActiveRect.Bottom) return;
    if (!FSelectionRegion.Contains(X, Y)) return;
    const std::int64_t cx = FloorDiv(X, tool_cpp::FiveColorCellWidth);
    const std::int64_t cy = FloorDiv(Y, tool_cpp::FiveColorCellHeight);
    if (cx < 0 || cy < 0 || cx >= FAttributeCellColumns || cy >= FAttributeCellRows) return;
    std::uint8_t& state = FAttributeStates[static_cast<std::size_t>(cx + cy * FAttributeCellColumns)];
    const std::uint8_t wanted = ASlot == 4 ? 2 : 1;
    if (state != 0 && state != wanted) FAttributeConflict = true;
    state = wanted;
}

void TToolDrawContext::DrawSlot(std::int32_t X, std::int32_t Y, std::uint8_t ASlot)
{
    RecordAttributeIntent(X, Y, ASlot);
    const bool inverseSlot = ASlot == 4 && FGraphicsMode == TAtariGraphicsMode::agmFiveColorChar;
    if (ApplyToolPixel(X, Y, inverseSlot ? 3 : ASlot)) FChanged = true;
}

void TToolDrawContext::DrawPixel(std::int32_t X, std::int32_t Y) { DrawSlot(X, Y, FActiveSlot); }

void TToolDrawContext::DrawBrushCell(std::int32_t X, std::int32_t Y, std::uint8_t Cell)
{
    if (FEditTarget == TToolEditTarget::tetMask) {
        DrawPixel(X, Y);
        return;
    }
    if (Cell == BrushCellOn) {
        DrawSlot(X, Y, FActiveSlot);
        return;
    }
    const bool fiveColorSlot = FGraphicsMode == TAtariGraphicsMode::agmFiveColorChar && Cell <= 4;
    if (!fiveColorSlot && (FImage == nullptr || Cell > FImage->MaxPixelValue())) return;
    DrawSlot(X, Y, Cell);
}

std::vector<TFiveColorCellAttributeIntent> TToolDrawContext::FiveColorIntents() const
{
    std::vector<TFiveColorCellAttributeIntent> intents;
    for (std::size_t i = 0; i < FAttributeStates.size(); ++i) {
        if (FAttributeStates[i] == 0) continue;
        intents.push_back({static_cast<std::int32_t>(i % static_cast<std::size_t>(FAttributeCellColumns)),
                           static_cast<std::int32_t>(i / static_cast<std::size_t>(FAttributeCellColumns)),
                           FAttributeStates[i] == 2});
    }
    return intents;
}

TBrushStrokeDrawContext::TBrushStrokeDrawContext(TPixelImage* AImage, TMaskLayer* AMask,
                                                 const TSelectionRegion& ASelectionRegion, TToolEditTarget AEditTarget,
                                                 std::uint8_t AActiveSlot, bool AMaskValue,
                                                 TBrushDefinition* ABrushDefinition, TPoint AStrokeOrigin,
                                                 bool AIncludeFirstStamp, TAtariGraphicsMode AGraphicsMode)
    : TToolDrawContext(AImage, AMask, ASelectionRegion, AEditTarget, AActiveSlot, AMaskValue, AGraphicsMode),
      FBrushDefinition(ABrushDefinition), FIncludeNextStamp(AIncludeFirstStamp), FStrokeOrigin(AStrokeOrigin)
{
}

void TBrushStrokeDrawContext::StampAt(std::int32_t X, std::int32_t Y)
{
    if (!FIncludeNextStamp) {
        FIncludeNextStamp = true;
        return;
    }
    StampBrush(X, Y, FBrushDefinition,
               [this](std::int32_t x, std::int32_t y, std::uint8_t cell) { DrawBrushCell(x, y, cell); }, FStrokeOrigin);
}

TPatternToolDrawContext::TPatternToolDrawContext(TPixelImage* AImage, TMaskLayer* AMask,
                                                 const TSelectionRegion& ASelectionRegion, TToolEditTarget AEditTarget,
                                                 TAtariGraphicsMode AGraphicsMode, std::uint8_t AActiveSlot,
                                                 bool AMaskValue, const TBrushDefinition* ABrushDefinition,
                                                 TDrawingPatternSource APatternSource,
                                                 TBrushPatternAnchor APatternAnchor, TPoint AOperationOrigin)
    : TToolDrawContext(AImage, AMask, ASelectionRegion, AEditTarget, AActiveSlot, AMaskValue, AGraphicsMode),
      FBrushDefinition(ABrushDefinition), FOperationOrigin(AOperationOrigin), FPatternAnchor(APatternAnchor),
      FPatternSource(APatternSource)
{
}

void TPatternToolDrawContext::DrawPatternPixel(std::int32_t X, std::int32_t Y)
{
    const std::uint8_t cell = DrawingPatternCell(FBrushDefinition, FPatternSource == TDrawingPatternSource::dpsPattern,
                                                 {X, Y}, FOperationOrigin, FPatternAnchor);
    if (cell != BrushCellOff) DrawBrushCell(X, Y, cell);
}

TToolPointPlan PlanToolPoint(TDrawTool ATool, TToolEditTarget AEditTarget, TAtariGraphicsMode AGraphicsMode,
                             std::uint8_t AActiveSlot)
{
    TToolPointPlan plan;
    plan.EditTarget = AEditTarget;
    plan.CharacterStamp = ATool == TDrawTool::dtCharacterCell;
    plan.BrushStroke = ATool == TDrawTool::dtBrush;
    plan.FiveColorAttributePossible = AEditTarget == TToolEditTarget::tetPixels &&
                                      AGraphicsMode == TAtariGraphicsMode::agmFiveColorChar &&
                                      tool_cpp::IsFiveColorSlot(AActiveSlot);
    plan.FiveColorFill = ATool == TDrawTool::dtFill && plan.FiveColorAttributePossible;
    return plan;
}

TRect ToolAffectedRect(TDrawTool ATool, TPoint APoint, const TRect& AActiveRect, std::int32_t ASprayRadius,
                       const TBrushDefinition* ABrushDefinition)
{
    TRect r{APoint.X, APoint.Y, APoint.X + 1, APoint.Y + 1};
    if (ATool == TDrawTool::dtFill) {
        r = AActiveRect;
    } else if (ATool == TDrawTool::dtBrush && ABrushDefinition != nullptr) {
        r = ABrushDefinition->StampBounds(APoint.X, APoint.Y);
    } else if (ATool == TDrawTool::dtSpray) {
        const std::int32_t radius = std::max(1, ASprayRadius);
        r = {APoint.X - radius, APoint.Y - radius, APoint.X + radius + 1, APoint.Y + radius + 1};
    }
    return tool_cpp::ClampRectInto(r, AActiveRect);
}

TFloodFillArea CollectFloodFillPoints(const TPixelImage* AImage, const TMaskLayer* AMask,
                                      const TSelectionRegion& ARegion, TPoint ASeed, bool AShiftFill,
                                      TToolEditTarget AEditTarget)
{
    const bool onMask = AEditTarget == TToolEditTarget::tetMask;
    const bool byImage = !onMask || AShiftFill;
    if ((byImage && AImage == nullptr) || (onMask && AMask == nullptr)) return {};
    std::int32_t width = byImage ? AImage->Width() : AMask->Width();
    std::int32_t height = byImage ? AImage->Height() : AMask->Height();
    if (onMask) {
        width = std::min(width, AMask->Width());
        height = std::min(height, AMask->Height());
    }
    if (ASeed.X < 0 || ASeed.Y < 0 || ASeed.X >= width || ASeed.Y >= height) return {};
    if (byImage) {
        const auto pixels = AImage->PixelData();
        const std::int32_t stride = AImage->Width();
        const std::uint8_t seed = AImage->GetPixel(ASeed.X, ASeed.Y);
        return ScanlineFloodFill(width, height, ARegion, ASeed, [&](std::int32_t x, std::int32_t y) {
            return pixels[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * stride] == seed;
        });
    }
    const auto bits = AMask->BitData();
    const std::int32_t stride = AMask->Width();
    const std::uint8_t seed = AMask->GetBit(ASeed.X, ASeed.Y) ? 1 : 0;
    return ScanlineFloodFill(width, height, ARegion, ASeed, [&](std::int32_t x, std::int32_t y) {
        return bits[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * stride] == seed;
    });
}

TToolPointExecutionResult ExecutePointToolOnImage(
    TPixelImage* AImage, TMaskLayer* AMask, TCharacterDocument* ACharacterDocument, const TSelectionRegion& ARegion,
    TDrawTool ATool, TToolEditTarget AEditTarget, TAtariGraphicsMode AGraphicsMode, std::uint8_t AActiveSlot,
    bool AMaskValue, TBrushDefinition* ABrushDefinition, TDrawingPatternSource APatternSource,
    TBrushPatternAnchor APatternAnchor, std::int32_t ASprayRadius, std::int32_t ASprayDensity, TPoint APoint,
    bool AShiftFill, bool AFromKeyboard, TToolPointStrokeState& AStrokeState, const TRandomIntSource& ARandom)
{
    TToolPointExecutionResult result;
    if (!ARegion.Contains(APoint.X, APoint.Y)) return result;

    const TToolPointPlan plan = PlanToolPoint(ATool, AEditTarget, AGraphicsMode, AActiveSlot);
    result.Plan = plan;
    const bool strokeStart = plan.BrushStroke && !AStrokeState.Active;
    const bool patternFill = ATool == TDrawTool::dtFill && APatternSource == TDrawingPatternSource::dpsPattern;
    const TRect activeRect = ARegion.Bounds();
    const TPoint previousBefore = AStrokeState.Previous;

    tool_cpp::TDrawOutcome outcome;
    if (plan.FiveColorFill && !patternFill) {
        result.ImageChanged = FillFiveColorRegion(ACharacterDocument, AImage, ARegion, AActiveSlot, APoint);
        // The fill wrote the attributes itself.
        result.NeedsCharacterSync = result.ImageChanged;
        return result;
    }
    if (patternFill) {
        const TFloodFillArea area = CollectFloodFillPoints(AImage, AMask, ARegion, APoint, AShiftFill, AEditTarget);
        TPatternToolDrawContext context(AImage, AMask, ARegion, AEditTarget, AGraphicsMode, AActiveSlot, AMaskValue,
                                        ABrushDefinition, APatternSource, APatternAnchor, APoint);
        // Queue order: in a cell drawn with both slot 3 and slot 4 the pixel drawn last decides.
        area.ForEachInQueueOrder(APoint, [&context](std::int32_t x, std::int32_t y) { context.DrawPatternPixel(x, y); });
        outcome = tool_cpp::OutcomeOf(context);
    } else if (plan.BrushStroke) {
        if (strokeStart) {
            AStrokeState.Active = true;
            AStrokeState.FromKeyboard = AFromKeyboard;
            AStrokeState.Origin = APoint;
            AStrokeState.Previous = APoint;
        }
        result.BrushChangedRect =
            tool_cpp::UnionOf(ToolAffectedRect(TDrawTool::dtBrush, AStrokeState.Previous, activeRect, ASprayRadius,
                                               ABrushDefinition),
                              ToolAffectedRect(TDrawTool::dtBrush, APoint, activeRect, ASprayRadius, ABrushDefinition));
        outcome = tool_cpp::DrawBrushSegment(AImage, AMask, ARegion, AEditTarget, AActiveSlot, AMaskValue,
                                             ABrushDefinition, AGraphicsMode, AStrokeState.Previous, APoint,
                                             strokeStart, AStrokeState.Origin);
        AStrokeState.Previous = APoint;
    } else {
        TToolDrawContext context(AImage, AMask, ARegion, AEditTarget, AActiveSlot, AMaskValue, AGraphicsMode);
        if (ATool == TDrawTool::dtFill) {
            const TFloodFillArea area = CollectFloodFillPoints(AImage, AMask, ARegion, APoint, AShiftFill, AEditTarget);
            outcome.Changed = tool_cpp::FloodFillPoints(context, area, AActiveSlot);
        } else if (ATool == TDrawTool::dtSpray) {
            SprayPoints(
                APoint.X, APoint.Y, ASprayRadius, [&context](std::int32_t x, std::int32_t y) { context.DrawPixel(x, y); },
                ASprayDensity, ARandom);
            outcome = tool_cpp::OutcomeOf(context);
        } else {
            context.DrawPixel(APoint.X, APoint.Y);
            outcome = tool_cpp::OutcomeOf(context);
        }
    }
    result.ImageChanged = outcome.Changed;
    result.FiveColorAttributeConflict = outcome.Conflict;
    result.FiveColorCellIntents = std::move(outcome.Intents);

    const bool fiveColorPixels =
        AEditTarget == TToolEditTarget::tetPixels && AGraphicsMode == TAtariGraphicsMode::agmFiveColorChar;
    if (fiveColorPixels &&
        ((ARegion.IsMask() && tool_cpp::IsFiveColorSlot(AActiveSlot)) || patternFill || plan.BrushStroke)) {
        result.ApplyFiveColorAttribute = !result.FiveColorCellIntents.empty();
        result.NeedsCharacterSync = result.ImageChanged || result.ApplyFiveColorAttribute;
    } else {
        // A point on a pixel already 3 must still switch its cell's attribute.
        result.NeedsCharacterSync = !plan.FiveColorFill && (result.ImageChanged || plan.FiveColorAttributePossible);
        // Attributes belong to five-colour pixels only: a mask edit or another mode never touches them.
        result.ApplyFiveColorAttribute = result.NeedsCharacterSync && fiveColorPixels;
    }
    if (result.ApplyFiveColorAttribute) {
        result.AttributeRect = ToolAffectedRect(ATool, APoint, activeRect, ASprayRadius, ABrushDefinition);
        if (plan.BrushStroke && !strokeStart)
            result.AttributeRect = tool_cpp::UnionOf(
                result.AttributeRect,
                ToolAffectedRect(ATool, previousBefore, activeRect, ASprayRadius, ABrushDefinition));
    }
    return result;
}

bool ExecuteShapeToolOnImage(TPixelImage* AImage, TMaskLayer* AMask, const TSelectionRegion& ARegion, TDrawTool ATool,
                             TToolEditTarget AEditTarget, TAtariGraphicsMode AGraphicsMode, std::uint8_t AActiveSlot,
                             bool AMaskValue, const TBrushDefinition* ABrushDefinition,
                             TDrawingPatternSource APatternSource, TBrushPatternAnchor APatternAnchor, bool AFilled,
                             TPoint AStartPoint, TPoint AEndPoint,
                             std::vector<TFiveColorCellAttributeIntent>& AIntents, bool& AConflict)
{
    AIntents.clear();
    AConflict = false;
    if (ATool != TDrawTool::dtLine && ATool != TDrawTool::dtRectangle && ATool != TDrawTool::dtEllipse) return false;
    TPatternToolDrawContext context(AImage, AMask, ARegion, AEditTarget, AGraphicsMode, AActiveSlot, AMaskValue,
                                    ABrushDefinition, APatternSource, APatternAnchor, AStartPoint);
    const TPlotProc plot = [&context](std::int32_t x, std::int32_t y) { context.DrawPatternPixel(x, y); };
    RasterizeShapeTool(ATool, AStartPoint, AEndPoint, plot, AFilled);
    AIntents = context.FiveColorIntents();
    AConflict = context.AttributeConflict();
    return context.Changed();
}

} // namespace orvik
