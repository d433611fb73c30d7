/*
 * Tracks which guide is hovered or grabbed and where a drag would put it, without ever changing
 * the collection. HitTest serves both UpdateHover and BeginDrag; BeginDrag records the guide and
 * its position, UpdateDrag moves only the preview, and CommitDrag or CancelDrag ends the drag. Id
 * 0 means no guide throughout.
 */
#include "canvas/CanvasGuideController.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace orvik {

void TCanvasGuideController::Reset()
{
    FDragging = false;
    FDragGuideId = 0;
    FDragOrientation = TCanvasGuideOrientation::cgoHorizontal;
    FOriginalPosition = 0;
    FPreviewPosition = 0;
    FHoverGuideId = 0;
}

std::uint32_t TCanvasGuideController::HitTest(const TCanvasGuideCollection* AGuides,
                                              TCanvasGuideOrientation AOrientation,
                                              const TCanvasGuideAxisMetrics& AAxis, std::int32_t AContentOrigin,
                                              std::int32_t ACoordinate, std::int32_t ATolerance)
{
    if (AGuides == nullptr || !AGuides->Visible()) return 0;
    // A negative tolerance counts as 0, which accepts exact hits only.
    const std::int64_t tolerance = std::max(ATolerance, 0);
    std::uint32_t best = 0;
    std::int64_t bestDistance = 0;
    for (int i = 0; i < AGuides->Count(); ++i) {
        const TCanvasGuide& guide = AGuides->Items(i);
        if (guide.Orientation() != AOrientation) continue;
        // The conversion to screen clamps to the axis, so without this test a guide beyond the
        // range could be grabbed at the ruler's edge.
        if (guide.Position() < AAxis.ModelMin || guide.Position() > AAxis.ModelMax) continue;
        // With scale 4, leading overscan 10 and content origin 20, a guide at 5 sits at (5 + 10) *
        // 4 = 60; a mouse at 82 is 2 pixels away.
        const std::int64_t distance = std::llabs(std::int64_t(ACoordinate) - AContentOrigin -
                                                 CanvasGuideModelToScreen(guide.Position(), AAxis));
        if (distance > tolerance) continue;
        // Strictly nearer: on a tie the earlier guide stays.
        if (best == 0 || distance < bestDistance) {
            best = guide.Id();
            bestDistance = distance;
        }
    }
    return best;
}

bool TCanvasGuideController::UpdateHover(const TCanvasGuideCollection* AGuides, TCanvasGuideOrientation AOrientation,
                                         const TCanvasGuideAxisMetrics& AAxis, std::int32_t AContentOrigin,
                                         std::int32_t ACoordinate, std::int32_t ATolerance)
{
    const std::uint32_t hover =
        FDragging ? FDragGuideId : HitTest(AGuides, AOrientation, AAxis, AContentOrigin, ACoordinate, ATolerance);
    const bool changed = hover != FHoverGuideId;
    FHoverGuideId = hover;
    return changed;
}

bool TCanvasGuideController::BeginDrag(const TCanvasGuideCollection* AGuides, TCanvasGuideOrientation AOrientation,
                                       const TCanvasGuideAxisMetrics& AAxis, std::int32_t AContentOrigin,
                                       std::int32_t ACoordinate, std::int32_t ATolerance)
{
    if (FDragging) return false;
    const std::uint32_t id = HitTest(AGuides, AOrientation, AAxis, AContentOrigin, ACoordinate, ATolerance);
    const TCanvasGuide* guide = id != 0 ? AGuides->FindById(id) : nullptr;
    if (guide == nullptr) {
        FDragGuideId = 0;
        return false;
    }
    FDragging = true;
    FDragGuideId = id;
    FDragOrientation = AOrientation;
    // Both positions start equal, so a release without movement commits nothing.
    FOriginalPosition = guide->Position();
    FPreviewPosition = guide->Position();
    FHoverGuideId = id;
    return true;
}

bool TCanvasGuideController::UpdateDrag(const TCanvasGuideAxisMetrics& AAxis, std::int32_t AContentOrigin,
                                        std::int32_t ACoordinate)
{
    if (!FDragging) return false;
    const std::int64_t relative = std::int64_t(ACoordinate) - AContentOrigin;
    // The difference of two 32-bit values may not fit 32 bits, so it is clamped before narrowing.
    const std::int32_t position = CanvasGuideScreenToModel(
        static_cast<std::int32_t>(std::clamp<std::int64_t>(relative, INT32_MIN, INT32_MAX)), AAxis);
    // At larger scales several mouse pixels share one position, and moves among them report no
    // change.
    if (position == FPreviewPosition) return false;
    FPreviewPosition = position;
    return true;
}

bool TCanvasGuideController::CommitDrag(TCanvasGuideDragCommit& ACommit)
{
    // Emptied first, so a false result never leaves an earlier guide in ACommit.
    ACommit = {};
    const bool changed = FDragging && FPreviewPosition != FOriginalPosition;
    // Must come before FDragGuideId is cleared below.
    if (changed) ACommit = {FDragGuideId, FPreviewPosition};
    FDragging = false;
    FDragGuideId = 0;
    FHoverGuideId = 0;
    return changed;
}

bool TCanvasGuideController::CancelDrag()
{
    const bool wasDragging = FDragging;
    FDragging = false;
    FDragGuideId = 0;
    // The hover goes even when no drag was running; the next UpdateHover finds it anew.
    FHoverGuideId = 0;
    FPreviewPosition = FOriginalPosition;
    return wasDragging;
}

bool TCanvasGuideController::SelectGuide(const TCanvasGuideCollection* AGuides, std::uint32_t AGuideId)
{
    // Sets the hover only and leaves a running drag alone; the next UpdateHover overrides the
    // choice.
    const std::uint32_t id = AGuides != nullptr && AGuides->FindById(AGuideId) != nullptr ? AGuideId : 0;
    const bool changed = id != FHoverGuideId;
    FHoverGuideId = id;
    return changed;
}

} // namespace orvik
