/*
 * Applies one drawing step to the pixels or the mask of a picture and works out which five-colour
 * cells have to switch their attribute. A draw context is built for each operation from the run's
 * settings; its points and rows end in ApplyToolPixel or ApplyToolRun, which clip them, while
 * change, conflict and cell states gather in the context and are read out once drawing is over.
 * Brushes and pattern fills go row by row unless the drawing order can show in the attributes, and
 * then point by point. A plain five-colour fill bypasses the contexts and goes to
 * FillFiveColorRegion. A brush stroke spans several calls that must share one
 * TToolPointStrokeState, so that each segment starts where the last one ended.
 */
#include "canvas/EditorToolController.h"

#include "platform/Rounding.h"

#include <algorithm>

namespace orvik::editor_tool_controller_cpp {
namespace {

// The five-colour cell is 4 pixels wide and 8 high.
constexpr std::int32_t FiveColorCellWidth = 4;
constexpr std::int32_t FiveColorCellHeight = 8;

// Rounds up for a >= 0 and b > 0, so a partly filled cell at the edge still counts: 9 pixels in
// cells of 4 give (9 + 3) / 4 = 3.
std::int32_t CeilDiv(std::int32_t a, std::int32_t b) { return (a + b - 1) / b; }

// A rectangle wholly outside collapses to an empty one on the nearest edge: 10..12 clamped into
// 0..8 becomes 8..8.
TRect ClampRectInto(const TRect& r, const TRect& bounds)
{
    // std::clamp requires low <= high, so the upper limit is raised to Left or Top in case the
    // bounds are inverted.
    return {std::clamp(r.Left, bounds.Left, std::max(bounds.Left, bounds.Right)),
            std::clamp(r.Top, bounds.Top, std::max(bounds.Top, bounds.Bottom)),
            std::clamp(r.Right, bounds.Left, std::max(bounds.Left, bounds.Right)),
            std::clamp(r.Bottom, bounds.Top, std::max(bounds.Top, bounds.Bottom))};
}

// The smallest rectangle holding both; an empty one adds nothing.
TRect UnionOf(const TRect& a, const TRect& b)
{
    // An empty rectangle still has coordinates, for instance on the edge it was clamped to, and
    // would stretch the result if it went through min and max.
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

// Slots 3 and 4 are both stored as pixel value 3 in five-colour mode; only the attribute of the
// cell tells them apart.
bool IsFiveColorSlot(std::uint8_t slot) { return slot == 3 || slot == 4; }

// Whether a pixel drawn twice in one operation can end differently: five-colour cells take the
// attribute of the slot drawn last, and an indexed pattern draws more than one slot.
bool DrawOrderShows(TToolEditTarget ATarget, TAtariGraphicsMode AMode, const TBrushDefinition* APattern)
{
    // All conditions must hold: the mask gets a single value, other modes record no attributes,
    // and a pattern that is not indexed draws just the active slot, so there the order makes no
    // difference.
    return ATarget == TToolEditTarget::tetPixels && AMode == TAtariGraphicsMode::agmFiveColorChar &&
           APattern != nullptr && APattern->PatternKind() == TBrushPatternKind::bpkCustom &&
           APattern->PatternMode() == TBrushPatternMode::bpmIndexed;
}

// The defaults stand for "nothing drawn". OutcomeOf fills the members by position, so swapping the
// two bools would compile and silently exchange their meaning.
struct TDrawOutcome {
    bool Changed = false;
    bool Conflict = false;
    std::vector<TFiveColorCellAttributeIntent> Intents;
};

TDrawOutcome OutcomeOf(const TToolDrawContext& AContext)
{
    return {AContext.Changed(), AContext.AttributeConflict(), AContext.FiveColorIntents()};
}

// Writes the fill value to every pixel of the area, row by row; no attribute intents.
bool FloodFillPoints(TToolDrawContext& AContext, const TFloodFillArea& AArea, std::uint8_t AValue)
{
    bool changed = false;
    if (AArea.IsEmpty()) return false;
    const TRect& b = AArea.Bounds;
    for (std::int32_t y = b.Top; y < b.Bottom; ++y) {
        // Joined holds one byte per point of Bounds, row after row: with bounds 10 wide, the row
        // two below Top starts at byte 20.
        const std::uint8_t* joined = AArea.Joined.data() + static_cast<std::size_t>(y - b.Top) * b.Width();
        // The call stands first in its own condition so that each row is written; "changed ||
        // ApplyToolRun(...)" would stop drawing after the first row that changed. ApplyToolRun
        // does not set the context's own changed flag, so the caller has to use the value returned
        // here.
        if (AContext.ApplyToolRun(y, b.Left, b.Right, AValue, joined)) changed = true;
    }
    return changed;
}

TDrawOutcome DrawBrushSegment(const TToolRunContext& ARun, TPoint AFrom, TPoint ATo, bool AIncludeFirstStamp,
                              TPoint AStrokeOrigin)
{
    // Image, mask and brush must all be present, whichever target is edited; otherwise the segment
    // draws nothing and reports no change.
    if (ARun.Image == nullptr || ARun.Mask == nullptr || ARun.BrushDefinition == nullptr) return {};
    TBrushStrokeDrawContext context(ARun, AStrokeOrigin, AIncludeFirstStamp);
    context.StampLine(AFrom, ATo);
    return OutcomeOf(context);
}

} // namespace
} // namespace orvik::editor_tool_controller_cpp

namespace orvik {

namespace tool_cpp = editor_tool_controller_cpp;

TToolDrawContext::TToolDrawContext(const TToolRunContext& ARun)
    : FImage(ARun.Image), FMask(ARun.Mask), FActiveRect(ARun.Region.Bounds()), FSelectionRegion(ARun.Region),
      FEditTarget(ARun.EditTarget), FActiveSlot(ARun.ActiveSlot), FMaskValue(ARun.MaskValue),
      FGraphicsMode(ARun.GraphicsMode)
{
    // The cell states exist in five-colour mode only. Elsewhere the vector stays empty, which
    // makes FiveColorIntents return nothing. A picture of 162 x 190 pixels gets 41 x 24 cells, the
    // partial ones at the edges included.
    if (FGraphicsMode == TAtariGraphicsMode::agmFiveColorChar && FImage != nullptr) {
        FAttributeCellColumns = tool_cpp::CeilDiv(FImage->Width(), tool_cpp::FiveColorCellWidth);
        FAttributeCellRows = tool_cpp::CeilDiv(FImage->Height(), tool_cpp::FiveColorCellHeight);
        FAttributeStates.assign(
            static_cast<std::size_t>(FAttributeCellColumns) * static_cast<std::size_t>(FAttributeCellRows), 0);
    }
}

// Notes which attribute the cell of a point needs, without touching the picture. It applies the
// same selection and picture limits as the pixel write, so a clipped point cannot switch a cell.
void TToolDrawContext::RecordAttributeIntent(std::int32_t X, std::int32_t Y, std::uint8_t ASlot)
{
    if (FEditTarget != TToolEditTarget::tetPixels || FGraphicsMode != TAtariGraphicsMode::agmFiveColorChar) return;
    if (!tool_cpp::IsFiveColorSlot(ASlot) || FAttributeStates.empty()) return;
    if (X < FActiveRect.Left || X >= FActiveRect.Right || Y < FActiveRect.Top || Y >= FActiveRect.Bottom) return;
    if (!FSelectionRegion.Contains(X, Y)) return;
    const std::int64_t cx = FloorDiv(X, tool_cpp::FiveColorCellWidth);
    const std::int64_t cy = FloorDiv(Y, tool_cpp::FiveColorCellHeight);
    if (cx < 0 || cy < 0 || cx >= FAttributeCellColumns || cy >= FAttributeCellRows) return;
    // Cells are stored row by row: with 40 columns, point (9, 17) lies in column 2 of row 2, index
    // 2 + 2 * 40 = 82. FiveColorIntents reverses this formula, so the two must change together.
    std::uint8_t& state = FAttributeStates[static_cast<std::size_t>(cx + cy * FAttributeCellColumns)];
    const std::uint8_t wanted = ASlot == 4 ? 2 : 1;
    // Slot 3 and then slot 4 in one cell takes the state from 1 to 2 and raises the conflict. The
    // flag stays up for the rest of the operation, while the state follows the last slot.
    if (state != 0 && state != wanted) FAttributeConflict = true;
    state = wanted;
}

void TToolDrawContext::DrawSlot(std::int32_t X, std::int32_t Y, std::uint8_t ASlot)
{
    // Recorded whether or not the pixel changes: a pixel that already holds 3 is no change, yet
    // its cell may need the other attribute.
    RecordAttributeIntent(X, Y, ASlot);
    // Slot 4 has no pixel value of its own; it is written as 3 and the recorded attribute makes
    // the difference.
    const bool inverseSlot = ASlot == 4 && FGraphicsMode == TAtariGraphicsMode::agmFiveColorChar;
    if (ApplyToolPixel(X, Y, inverseSlot ? 3 : ASlot)) FChanged = true;
}

void TToolDrawContext::DrawPixel(std::int32_t X, std::int32_t Y) { DrawSlot(X, Y, FActiveSlot); }

// Takes the slow way, point by point, only where a cell attribute has to be recorded; other runs
// are stored in one call.
void TToolDrawContext::DrawSlotRun(std::int32_t Y, std::int32_t Left, std::int32_t Right, std::uint8_t ASlot,
                                   const std::uint8_t* ASelect)
{
    if (FEditTarget == TToolEditTarget::tetPixels && FGraphicsMode == TAtariGraphicsMode::agmFiveColorChar &&
        tool_cpp::IsFiveColorSlot(ASlot)) {
        // Each point records its cell's attribute on the way.
        for (std::int32_t x = Left; x < Right; ++x)
            if (ASelect == nullptr || ASelect[x - Left] != 0) DrawSlot(x, Y, ASlot);
        return;
    }
    if (ApplyToolRun(Y, Left, Right, ASlot, ASelect)) FChanged = true;
}

// Clips the run, combines the caller's selection with the region's coverage and stores the rest in
// one call. It leaves FChanged alone, so a caller has to pass the result on, as DrawSlotRun does.
bool TToolDrawContext::ApplyToolRun(std::int32_t Y, std::int32_t Left, std::int32_t Right, std::uint8_t Value,
                                    const std::uint8_t* ASelect)
{
    const bool onMask = FEditTarget == TToolEditTarget::tetMask;
    // Only the target being written has to exist; an edit of the mask works without an image.
    if (onMask ? FMask == nullptr : FImage == nullptr) return false;
    const std::int32_t width = onMask ? FMask->Width() : FImage->Width();
    const std::int32_t height = onMask ? FMask->Height() : FImage->Height();
    // Points outside the selection's bounds or the picture change nothing.
    const TRect& bounds = FSelectionRegion.Bounds();
    const std::int32_t left = std::max({Left, bounds.Left, 0});
    const std::int32_t right = std::min({Right, bounds.Right, width});
    // Leaving here on an empty run also keeps the pointer offsets and the buffer size below from
    // being computed for a negative length.
    if (Y < std::max(bounds.Top, 0) || Y >= std::min(bounds.Bottom, height) || left >= right) return false;
    // ASelect counts from the caller's Left, not from the clipped one: a run from -2 that is
    // clipped to 0 skips the first two bytes.
    const std::uint8_t* select = ASelect != nullptr ? ASelect + (left - Left) : nullptr;
    if (FSelectionRegion.IsMask()) {
        // Only the points the selection's own coverage holds.
        const std::uint8_t* coverage = FSelectionRegion.CoverageBits().data() +
                                       static_cast<std::ptrdiff_t>(Y - bounds.Top) * bounds.Width() +
                                       (left - bounds.Left);
        // A buffer separate from FPatternCells, since DrawPatternRun passes that one in as ASelect
        // and it is still being read here. As a member it keeps its memory from row to row.
        FRunSelection.resize(static_cast<std::size_t>(right - left));
        for (std::int32_t i = 0; i < right - left; ++i)
            FRunSelection[static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(coverage[i] != 0 && (select == nullptr || select[i] != 0));
        select = FRunSelection.data();
    }
    // The index uses the width of the picture being written, so image and mask may differ in size.
    // On the mask the slot in Value is ignored and FMaskValue is stored.
    const std::int32_t index = left + Y * width;
    return onMask ? FMask->StoreRun(index, right - left, FMaskValue, select)
                  : FImage->StoreRun(index, right - left, Value, select);
}

void TToolDrawContext::DrawBrushCell(std::int32_t X, std::int32_t Y, std::uint8_t Cell)
{
    // On the mask the cell's slot does not matter, not even "off", so callers must leave out off
    // cells before they get here.
    if (FEditTarget == TToolEditTarget::tetMask) {
        DrawPixel(X, Y);
        return;
    }
    // Must come before the range check, which would take the marker for a slot number and skip it.
    if (Cell == BrushCellOn) {
        DrawSlot(X, Y, FActiveSlot);
        return;
    }
    // Slot 4 is let through without comparing it to the largest pixel value, because DrawSlot
    // turns it into 3. Other slots that are too high are skipped here; ApplyToolPixel would clamp
    // them to a different colour.
    const bool fiveColorSlot = FGraphicsMode == TAtariGraphicsMode::agmFiveColorChar && Cell <= 4;
    if (!fiveColorSlot && (FImage == nullptr || Cell > FImage->MaxPixelValue())) return;
    DrawSlot(X, Y, Cell);
}

// Draws the other slots before the caller draws the active one, so a row is not drawn strictly
// from left to right. That is harmless only where the order cannot show, which is why StampLine
// and DrawPatternArea test DrawOrderShows first.
void TToolDrawContext::SelectActiveSlotCells(std::int32_t Y, std::int32_t Left, std::uint8_t* ACells,
                                             const std::uint8_t* AOnly, std::size_t ACount)
{
    // On the mask every drawn cell sets the mask value; on pixels only 254 means the active slot.
    const std::uint8_t anyCell = FEditTarget == TToolEditTarget::tetMask ? 1 : 0;
    std::uint8_t others = 0;
    for (std::size_t i = 0; i < ACount; ++i) {
        const std::uint8_t cell = ACells[i];
        others |= static_cast<std::uint8_t>((cell != BrushCellOn) & (cell != BrushCellOff) &
                                            (AOnly == nullptr || AOnly[i] != 0));
    }
    // Has to finish before the loops below overwrite ACells with 0 and 1. On the mask nothing is
    // drawn here, as those cells stay in the selection and go with the run.
    if (others != 0 && anyCell == 0)
        for (std::size_t i = 0; i < ACount; ++i) {
            const std::uint8_t cell = ACells[i];
            if (cell != BrushCellOn && cell != BrushCellOff && (AOnly == nullptr || AOnly[i] != 0))
                DrawBrushCell(Left + static_cast<std::int32_t>(i), Y, cell);
        }
    // The cells active, off, slot 2 become 1, 0, 0 on pixels, where slot 2 has just been drawn,
    // and 1, 0, 1 on the mask.
    if (AOnly == nullptr)
        for (std::size_t i = 0; i < ACount; ++i)
            ACells[i] = static_cast<std::uint8_t>((ACells[i] != BrushCellOff) & (anyCell | (ACells[i] == BrushCellOn)));
    else
        for (std::size_t i = 0; i < ACount; ++i)
            ACells[i] = static_cast<std::uint8_t>((AOnly[i] != 0) & (ACells[i] != BrushCellOff) &
                                                  (anyCell | (ACells[i] == BrushCellOn)));
}

void TToolDrawContext::DrawPatternRun(std::int32_t Y, std::int32_t Left, std::int32_t Right,
                                      const TBrushDefinition* APattern, TPoint AOrigin, TBrushPatternAnchor AAnchor,
                                      const std::uint8_t* AOnly)
{
    // With a single colour there are no cells to look up, so AOnly serves directly as the
    // selection.
    if (APattern == nullptr || APattern->PatternKind() == TBrushPatternKind::bpkSolid) {
        DrawSlotRun(Y, Left, Right, FActiveSlot, AOnly);
        return;
    }
    // The active slot's points of the row go as one run; other slots one point at a time.
    const auto count = static_cast<std::size_t>(Right - Left);
    // Right must not be less than Left: the count is unsigned and a negative length would turn
    // into a huge size. Both callers drop empty spans first.
    FPatternCells.resize(count);
    APattern->PatternRowWithAnchor(Left, Y, Right - Left, AOrigin, AAnchor, FPatternCells.data());
    SelectActiveSlotCells(Y, Left, FPatternCells.data(), AOnly, count);
    // FPatternCells no longer holds brush cells at this point but the 0 or 1 selection that
    // SelectActiveSlotCells left in it.
    DrawSlotRun(Y, Left, Right, FActiveSlot, FPatternCells.data());
}

std::vector<TFiveColorCellAttributeIntent> TToolDrawContext::FiveColorIntents() const
{
    std::vector<TFiveColorCellAttributeIntent> intents;
    for (std::size_t i = 0; i < FAttributeStates.size(); ++i) {
        if (FAttributeStates[i] == 0) continue;
        // Turns the index back into column and row: 82 with 40 columns gives column 2, row 2. The
        // column count cannot be 0 here, since the vector would then be empty and the loop would
        // not run.
        intents.push_back({static_cast<std::int32_t>(i % static_cast<std::size_t>(FAttributeCellColumns)),
                           static_cast<std::int32_t>(i / static_cast<std::size_t>(FAttributeCellColumns)),
                           FAttributeStates[i] == 2});
    }
    return intents;
}

TBrushStrokeDrawContext::TBrushStrokeDrawContext(const TToolRunContext& ARun, TPoint AStrokeOrigin,
                                                 bool AIncludeFirstStamp)
    : TToolDrawContext(ARun), FBrushDefinition(ARun.BrushDefinition),
      FStampOrderShows(tool_cpp::DrawOrderShows(ARun.EditTarget, ARun.GraphicsMode, ARun.BrushDefinition)),
      FIncludeNextStamp(AIncludeFirstStamp), FStrokeOrigin(AStrokeOrigin)
{
}

void TBrushStrokeDrawContext::StampAt(std::int32_t X, std::int32_t Y)
{
    // Swallows just the first call of a continued segment, whose start point was stamped as the
    // end of the segment before. Stamping it again could change which slot was drawn last in a
    // cell.
    if (!FIncludeNextStamp) {
        FIncludeNextStamp = true;
        return;
    }
    StampBrush(X, Y, FBrushDefinition,
               [this](std::int32_t x, std::int32_t y, std::uint8_t cell) { DrawBrushCell(x, y, cell); }, FStrokeOrigin);
}

void TBrushStrokeDrawContext::StampLine(TPoint AFrom, TPoint ATo)
{
    if (FStampOrderShows) {
        RasterizeLine(AFrom.X, AFrom.Y, ATo.X, ATo.Y, [this](std::int32_t x, std::int32_t y) { StampAt(x, y); });
        return;
    }
    // A point's cell depends on the point alone, so a point covered by several stamps ends the
    // same whichever of them draws it.
    BrushLineCoverage(AFrom.X, AFrom.Y, ATo.X, ATo.Y, FBrushDefinition, FIncludeNextStamp,
                      [this](std::int32_t y, std::int32_t left, std::int32_t right) { DrawSpan(y, left, right); });
    // Leaves the same state as the point-by-point path, where StampAt sets the flag after its
    // first call, so a further line on this context draws its first stamp.
    FIncludeNextStamp = true;
}

void TBrushStrokeDrawContext::DrawSpan(std::int32_t Y, std::int32_t Left, std::int32_t Right)
{
    // Points outside the selection's bounds change nothing.
    if (Y < FActiveRect.Top || Y >= FActiveRect.Bottom) return;
    // Trimming does not shift the pattern, because DrawPatternRun looks its cells up by the
    // absolute Left and the stroke origin. It only saves looking up cells that would be clipped
    // later.
    Left = std::max(Left, FActiveRect.Left);
    Right = std::min(Right, FActiveRect.Right);
    if (Left >= Right) return;
    // Without a brush the default anchor is just a filler, since DrawPatternRun then draws the
    // active slot and never reads it.
    DrawPatternRun(Y, Left, Right, FBrushDefinition, FStrokeOrigin,
                   FBrushDefinition == nullptr ? TBrushPatternAnchor{} : FBrushDefinition->PatternAnchor(), nullptr);
}

// The anchor comes from the run's own setting here, whereas a brush stroke uses the anchor stored
// in its brush.
TPatternToolDrawContext::TPatternToolDrawContext(const TToolRunContext& ARun, TPoint AOperationOrigin)
    : TToolDrawContext(ARun), FBrushDefinition(ARun.BrushDefinition), FOperationOrigin(AOperationOrigin),
      FPatternAnchor(ARun.PatternAnchor), FPatternSource(ARun.PatternSource)
{
}

void TPatternToolDrawContext::DrawPatternPixel(std::int32_t X, std::int32_t Y)
{
    const std::uint8_t cell = DrawingPatternCell(FBrushDefinition, FPatternSource == TDrawingPatternSource::dpsPattern,
                                                 {X, Y}, FOperationOrigin, FPatternAnchor);
    // Off cells must stop here, because DrawBrushCell would set the mask value for them on the
    // mask target.
    if (cell != BrushCellOff) DrawBrushCell(X, Y, cell);
}

void TPatternToolDrawContext::DrawPatternArea(const TFloodFillArea& AArea, TPoint ASeed)
{
    const bool usePattern = FPatternSource == TDrawingPatternSource::dpsPattern && FBrushDefinition != nullptr;
    if (usePattern && tool_cpp::DrawOrderShows(FEditTarget, FGraphicsMode, FBrushDefinition)) {
        // In a cell drawn with both slot 3 and slot 4 the pixel drawn last decides.
        AArea.ForEachInQueueOrder(ASeed, [this](std::int32_t x, std::int32_t y) { DrawPatternPixel(x, y); });
        return;
    }
    if (AArea.IsEmpty()) return;
    const TRect& b = AArea.Bounds;
    const auto width = static_cast<std::size_t>(b.Width());
    // A null pattern makes DrawPatternRun fill the joined points with the active slot.
    const TBrushDefinition* pattern = usePattern ? FBrushDefinition : nullptr;
    for (std::int32_t y = b.Top; y < b.Bottom; ++y) {
        const std::uint8_t* joined = AArea.Joined.data() + static_cast<std::size_t>(y - b.Top) * width;
        DrawPatternRun(y, b.Left, b.Right, pattern, FOperationOrigin, FPatternAnchor, joined);
    }
}

TToolPointPlan PlanToolPoint(TDrawTool ATool, TToolEditTarget AEditTarget, TAtariGraphicsMode AGraphicsMode,
                             std::uint8_t AActiveSlot)
{
    TToolPointPlan plan;
    plan.EditTarget = AEditTarget;
    plan.CharacterStamp = ATool == TDrawTool::dtCharacterCell;
    plan.BrushStroke = ATool == TDrawTool::dtBrush;
    // Looks at the active slot alone. An indexed pattern can draw slots 3 and 4 under another
    // active slot, so ExecutePointToolOnImage decides those cases by the recorded intents.
    plan.FiveColorAttributePossible = AEditTarget == TToolEditTarget::tetPixels &&
                                      AGraphicsMode == TAtariGraphicsMode::agmFiveColorChar &&
                                      tool_cpp::IsFiveColorSlot(AActiveSlot);
    plan.FiveColorFill = ATool == TDrawTool::dtFill && plan.FiveColorAttributePossible;
    return plan;
}

TRect ToolAffectedRect(TDrawTool ATool, TPoint APoint, const TRect& AActiveRect, std::int32_t ASprayRadius,
                       const TBrushDefinition* ABrushDefinition)
{
    // Right and Bottom are exclusive, so this is a single pixel. It also serves a brush tool that
    // has no brush definition.
    TRect r{APoint.X, APoint.Y, APoint.X + 1, APoint.Y + 1};
    if (ATool == TDrawTool::dtFill) {
        r = AActiveRect;
    } else if (ATool == TDrawTool::dtBrush && ABrushDefinition != nullptr) {
        r = ABrushDefinition->StampBounds(APoint.X, APoint.Y);
    } else if (ATool == TDrawTool::dtSpray) {
        const std::int32_t radius = std::max(1, ASprayRadius);
        // The extra 1 keeps the far edge inside: radius 2 at X = 10 gives 8..13, the five columns
        // 8 to 12.
        r = {APoint.X - radius, APoint.Y - radius, APoint.X + radius + 1, APoint.Y + radius + 1};
    }
    return tool_cpp::ClampRectInto(r, AActiveRect);
}

TFloodFillArea CollectFloodFillPoints(const TPixelImage* AImage, const TMaskLayer* AMask,
                                      const TSelectionRegion& ARegion, TPoint ASeed, bool AShiftFill,
                                      TToolEditTarget AEditTarget)
{
    const bool onMask = AEditTarget == TToolEditTarget::tetMask;
    // A shift fill on the mask compares image values although it writes the mask, so it needs both
    // pictures.
    const bool byImage = !onMask || AShiftFill;
    if ((byImage && AImage == nullptr) || (onMask && AMask == nullptr)) return {};
    std::int32_t width = byImage ? AImage->Width() : AMask->Width();
    std::int32_t height = byImage ? AImage->Height() : AMask->Height();
    // The area must fit the picture that is written as well as the one that is compared. With an
    // image 320 wide and a mask 160 wide, only 160 columns are searched.
    if (onMask) {
        width = std::min(width, AMask->Width());
        height = std::min(height, AMask->Height());
    }
    if (ASeed.X < 0 || ASeed.Y < 0 || ASeed.X >= width || ASeed.Y >= height) return {};
    // The image's full width is passed separately as the row length of the data, because the
    // searched width may have been cut to that of the mask.
    if (byImage)
        return ScanlineFloodFillEqual(width, height, ARegion, ASeed, AImage->PixelData().data(), AImage->Width());
    return ScanlineFloodFillEqual(width, height, ARegion, ASeed, AMask->BitData().data(), AMask->Width());
}

// Runs one point of a tool in three stages: plan, draw, then decide what the caller must do about
// the cell attributes. AStrokeState is changed by the brush only.
TToolPointExecutionResult ExecutePointToolOnImage(const TToolRunContext& ARun, TPoint APoint, bool AShiftFill,
                                                  bool AFromKeyboard, TToolPointStrokeState& AStrokeState,
                                                  const TRandomIntSource& ARandom)
{
    TToolPointExecutionResult result;
    const TSelectionRegion& region = ARun.Region;
    // A brush point outside the selection leaves the stroke state as it was, so the next point
    // inside is joined to the last one that was inside.
    if (!region.Contains(APoint.X, APoint.Y)) return result;

    const TDrawTool tool = ARun.Tool;
    const TToolPointPlan plan = PlanToolPoint(tool, ARun.EditTarget, ARun.GraphicsMode, ARun.ActiveSlot);
    result.Plan = plan;
    // Taken before Active is set below, as it later decides about the first stamp and about the
    // attribute rectangle.
    const bool strokeStart = plan.BrushStroke && !AStrokeState.Active;
    const bool patternFill = tool == TDrawTool::dtFill && ARun.PatternSource == TDrawingPatternSource::dpsPattern;
    const TRect activeRect = region.Bounds();
    // Kept because the brush branch overwrites Previous, while the attribute rectangle at the end
    // still needs the start of this segment.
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
        // The whole area is collected before the first write; pixels already filled would
        // otherwise disturb the comparison with the seed's value.
        const TFloodFillArea area =
            CollectFloodFillPoints(ARun.Image, ARun.Mask, region, APoint, AShiftFill, ARun.EditTarget);
        TPatternToolDrawContext context(ARun, APoint);
        context.DrawPatternArea(area, APoint);
        outcome = tool_cpp::OutcomeOf(context);
    } else if (plan.BrushStroke) {
        if (strokeStart) {
            AStrokeState.Active = true;
            AStrokeState.FromKeyboard = AFromKeyboard;
            AStrokeState.Origin = APoint;
            AStrokeState.Previous = APoint;
        }
        // At the start of a stroke Previous equals APoint and the union is one stamp; later it
        // spans the stamps at both ends of the segment.
        result.BrushChangedRect = tool_cpp::UnionOf(affected(TDrawTool::dtBrush, AStrokeState.Previous),
                                                    affected(TDrawTool::dtBrush, APoint));
        outcome = tool_cpp::DrawBrushSegment(ARun, AStrokeState.Previous, APoint, strokeStart, AStrokeState.Origin);
        AStrokeState.Previous = APoint;
    } else {
        TToolDrawContext context(ARun);
        if (tool == TDrawTool::dtFill) {
            const TFloodFillArea area =
                CollectFloodFillPoints(ARun.Image, ARun.Mask, region, APoint, AShiftFill, ARun.EditTarget);
            // No intents are needed here: a plain fill of five-colour pixels with slot 3 or 4 has
            // already returned above.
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
    // In these cases the drawn points may miss some cells of the rectangle or use slots other than
    // the active one, so the recorded intents decide rather than the active slot.
    if (fiveColorPixels &&
        ((region.IsMask() && tool_cpp::IsFiveColorSlot(ARun.ActiveSlot)) || patternFill || plan.BrushStroke)) {
        result.ApplyFiveColorAttribute = !result.FiveColorCellIntents.empty();
        // The sync is needed even when no pixel changed, for example when slot 4 is drawn over
        // pixels that already hold 3.
        result.NeedsCharacterSync = result.ImageChanged || result.ApplyFiveColorAttribute;
    } else {
        // A point on a pixel already 3 must still switch its cell's attribute.
        result.NeedsCharacterSync = !plan.FiveColorFill && (result.ImageChanged || plan.FiveColorAttributePossible);
        // Attributes belong to five-colour pixels only: a mask edit or another mode never touches them.
        result.ApplyFiveColorAttribute = result.NeedsCharacterSync && fiveColorPixels;
    }
    if (result.ApplyFiveColorAttribute) {
        result.AttributeRect = affected(tool, APoint);
        // A continued segment also covers the stamp area at its start, which the rectangle around
        // APoint may not reach.
        if (plan.BrushStroke && !strokeStart)
            result.AttributeRect = tool_cpp::UnionOf(result.AttributeRect, affected(tool, previousBefore));
    }
    return result;
}

// Returns whether a stored pixel or mask bit changed. AIntents can hold cells even when that is
// false, so a caller has to look at both.
bool ExecuteShapeToolOnImage(const TToolRunContext& ARun, bool AFilled, TPoint AStartPoint, TPoint AEndPoint,
                             std::vector<TFiveColorCellAttributeIntent>& AIntents, bool& AConflict)
{
    using enum TDrawTool;
    // Cleared before the tool is checked, so a refused tool leaves no results of an earlier call
    // behind.
    AIntents.clear();
    AConflict = false;
    if (ARun.Tool != dtLine && ARun.Tool != dtRectangle && ARun.Tool != dtEllipse) return false;
    // The start point of the shape serves as the origin handed to the pattern lookup.
    TPatternToolDrawContext context(ARun, AStartPoint);
    const TPlotProc plot = [&context](std::int32_t x, std::int32_t y) { context.DrawPatternPixel(x, y); };
    RasterizeShapeTool(ARun.Tool, AStartPoint, AEndPoint, plot, AFilled);
    AIntents = context.FiveColorIntents();
    AConflict = context.AttributeConflict();
    return context.Changed();
}

} // namespace orvik
