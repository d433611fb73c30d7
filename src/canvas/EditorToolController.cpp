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

TDrawOutcome DrawBrushSegment(const TToolRunContext& ARun, TPoint AFrom, TPoint ATo, bool AIncludeFirstStamp,
                              TPoint AStrokeOrigin)
{
    if (ARun.Image == nullptr || ARun.Mask == nullptr || ARun.BrushDefinition == nullptr) return {};
    TBrushStrokeDrawContext context(ARun, AStrokeOrigin, AIncludeFirstStamp);
    RasterizeLine(AFrom.X, AFrom.Y, ATo.X, ATo.Y, [&context](std::int32_t x, std::int32_t y) { context.StampAt(x, y); });
    return OutcomeOf(context);
}

} // namespace
} // namespace orvik::editor_tool_controller_cpp

namespace orvik {

namespace tool_cpp = editor_tool_controller_cpp;

TToolDrawContext::TToolDrawContext(const TToolRunContext& ARun)
    : FImage(ARun.Image), FMask(ARun.Mask), FActiveRect(ARun.Region.Bounds()), FSelectionRegion(ARun.Region.Clone()),
      FEditTarget(ARun.EditTarget), FActiveSlot(ARun.ActiveSlot), FMaskValue(ARun.MaskValue),
      FGraphicsMode(ARun.GraphicsMode)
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

TBrushStrokeDrawContext::TBrushStrokeDrawContext(const TToolRunContext& ARun, TPoint AStrokeOrigin,
                                                 bool AIncludeFirstStamp)
    : TToolDrawContext(ARun), FBrushDefinition(ARun.BrushDefinition), FIncludeNextStamp(AIncludeFirstStamp),
      FStrokeOrigin(AStrokeOrigin)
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

TPatternToolDrawContext::TPatternToolDrawContext(const TToolRunContext& ARun, TPoint AOperationOrigin)
    : TToolDrawContext(ARun), FBrushDefinition(ARun.BrushDefinition), FOperationOrigin(AOperationOrigin),
      FPatternAnchor(ARun.PatternAnchor), FPatternSource(ARun.PatternSource)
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

TToolPointExecutionResult ExecutePointToolOnImage(const TToolRunContext& ARun, TPoint APoint, bool AShiftFill,
                                                  bool AFromKeyboard, TToolPointStrokeState& AStrokeState,
                                                  const TRandomIntSource& ARandom)
{
    TToolPointExecutionResult result;
    const TSelectionRegion& region = ARun.Region;
    if (!region.Contains(APoint.X, APoint.Y)) return result;

    const TDrawTool tool = ARun.Tool;
    const TToolPointPlan plan = PlanToolPoint(tool, ARun.EditTarget, ARun.GraphicsMode, ARun.ActiveSlot);
    result.Plan = plan;
    const bool strokeStart = plan.BrushStroke && !AStrokeState.Active;
    const bool patternFill = tool == TDrawTool::dtFill && ARun.PatternSource == TDrawingPatternSource::dpsPattern;
    const TRect activeRect = region.Bounds();
    const TPoint previousBefore = AStrokeState.Previous;
    auto affected = [&](TDrawTool ATool, TPoint AAt) {
        return ToolAffectedRect(ATool, AAt, activeRect, ARun.SprayRadius, ARun.BrushDefinition);
    };

    tool_cpp::TDrawOutcome outcome;
    if (plan.FiveColorFill && !patternFill) {
        result.ImageChanged = FillFiveColorRegion(ARun.CharacterDocument, ARun.Image, region, ARun.ActiveSlot, APoint);
        // The fill wrote the attributes itself.
        result.NeedsCharacterSync = result.ImageChanged;
        return result;
    }
    if (patternFill) {
        const TFloodFillArea area =
            CollectFloodFillPoints(ARun.Image, ARun.Mask, region, APoint, AShiftFill, ARun.EditTarget);
        TPatternToolDrawContext context(ARun, APoint);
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
        result.BrushChangedRect = tool_cpp::UnionOf(affected(TDrawTool::dtBrush, AStrokeState.Previous),
                                                    affected(TDrawTool::dtBrush, APoint));
        outcome = tool_cpp::DrawBrushSegment(ARun, AStrokeState.Previous, APoint, strokeStart, AStrokeState.Origin);
        AStrokeState.Previous = APoint;
    } else {
        TToolDrawContext context(ARun);
        if (tool == TDrawTool::dtFill) {
            const TFloodFillArea area =
                CollectFloodFillPoints(ARun.Image, ARun.Mask, region, APoint, AShiftFill, ARun.EditTarget);
            outcome.Changed = tool_cpp::FloodFillPoints(context, area, ARun.ActiveSlot);
        } else if (tool == TDrawTool::dtSpray) {
            SprayPoints(
                APoint.X, APoint.Y, ARun.SprayRadius,
                [&context](std::int32_t x, std::int32_t y) { context.DrawPixel(x, y); }, ARun.SprayDensity, ARandom);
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
        ARun.EditTarget == TToolEditTarget::tetPixels && ARun.GraphicsMode == TAtariGraphicsMode::agmFiveColorChar;
    if (fiveColorPixels &&
        ((region.IsMask() && tool_cpp::IsFiveColorSlot(ARun.ActiveSlot)) || patternFill || plan.BrushStroke)) {
        result.ApplyFiveColorAttribute = !result.FiveColorCellIntents.empty();
        result.NeedsCharacterSync = result.ImageChanged || result.ApplyFiveColorAttribute;
    } else {
        // A point on a pixel already 3 must still switch its cell's attribute.
        result.NeedsCharacterSync = !plan.FiveColorFill && (result.ImageChanged || plan.FiveColorAttributePossible);
        // Attributes belong to five-colour pixels only: a mask edit or another mode never touches them.
        result.ApplyFiveColorAttribute = result.NeedsCharacterSync && fiveColorPixels;
    }
    if (result.ApplyFiveColorAttribute) {
        result.AttributeRect = affected(tool, APoint);
        if (plan.BrushStroke && !strokeStart)
            result.AttributeRect = tool_cpp::UnionOf(result.AttributeRect, affected(tool, previousBefore));
    }
    return result;
}

bool ExecuteShapeToolOnImage(const TToolRunContext& ARun, bool AFilled, TPoint AStartPoint, TPoint AEndPoint,
                             std::vector<TFiveColorCellAttributeIntent>& AIntents, bool& AConflict)
{
    using enum TDrawTool;
    AIntents.clear();
    AConflict = false;
    if (ARun.Tool != dtLine && ARun.Tool != dtRectangle && ARun.Tool != dtEllipse) return false;
    TPatternToolDrawContext context(ARun, AStartPoint);
    const TPlotProc plot = [&context](std::int32_t x, std::int32_t y) { context.DrawPatternPixel(x, y); };
    RasterizeShapeTool(ARun.Tool, AStartPoint, AEndPoint, plot, AFilled);
    AIntents = context.FiveColorIntents();
    AConflict = context.AttributeConflict();
    return context.Changed();
}

} // namespace orvik
