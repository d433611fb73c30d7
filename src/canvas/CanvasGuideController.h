#pragma once
// Hover and drag of canvas guides on the rulers. The controller only remembers what is grabbed and
// where it would go; the caller applies a committed drag to the collection, with undo, so a drag
// released where it began leaves no trace.
#include "canvas/CanvasGuidePresenter.h"
#include "model/CanvasGuides.h"

#include <cstdint>

namespace orvik {

struct TCanvasGuideDragCommit {
    std::uint32_t GuideId = 0;
    std::int32_t Position = 0;
    bool operator==(const TCanvasGuideDragCommit&) const = default;
};

class TCanvasGuideController {
public:
    TCanvasGuideController() { Reset(); }
    void Reset();

    bool Dragging() const { return FDragging; }
    std::uint32_t DragGuideId() const { return FDragGuideId; }
    TCanvasGuideOrientation DragOrientation() const { return FDragOrientation; }
    std::int32_t PreviewPosition() const { return FPreviewPosition; }
    std::uint32_t HoverGuideId() const { return FHoverGuideId; }

    // The nearest guide of the orientation within ATolerance ruler pixels; the earlier one on a
    // tie; 0 for none, a hidden collection or none at all.
    static std::uint32_t HitTest(const TCanvasGuideCollection* AGuides, TCanvasGuideOrientation AOrientation,
                                 const TCanvasGuideAxisMetrics& AAxis, std::int32_t AContentOrigin,
                                 std::int32_t ACoordinate, std::int32_t ATolerance);
    // True when the hover changed. While dragging the dragged guide stays hot.
    bool UpdateHover(const TCanvasGuideCollection* AGuides, TCanvasGuideOrientation AOrientation,
                     const TCanvasGuideAxisMetrics& AAxis, std::int32_t AContentOrigin, std::int32_t ACoordinate,
                     std::int32_t ATolerance);
    // False while a drag runs (which goes on) or when nothing is hit.
    bool BeginDrag(const TCanvasGuideCollection* AGuides, TCanvasGuideOrientation AOrientation,
                   const TCanvasGuideAxisMetrics& AAxis, std::int32_t AContentOrigin, std::int32_t ACoordinate,
                   std::int32_t ATolerance);
    // True when the preview moved.
    bool UpdateDrag(const TCanvasGuideAxisMetrics& AAxis, std::int32_t AContentOrigin, std::int32_t ACoordinate);
    // Ends the drag; true with the guide and its new place only when the place changed.
    bool CommitDrag(TCanvasGuideDragCommit& ACommit);
    // Ends the drag with the preview back where it began; true when one was running.
    bool CancelDrag();
    // An id that is not in the collection selects none; true when the hover changed.
    bool SelectGuide(const TCanvasGuideCollection* AGuides, std::uint32_t AGuideId);

private:
    bool FDragging = false;
    std::uint32_t FDragGuideId = 0;
    TCanvasGuideOrientation FDragOrientation = TCanvasGuideOrientation::cgoHorizontal;
    std::int32_t FOriginalPosition = 0;
    std::int32_t FPreviewPosition = 0;
    std::uint32_t FHoverGuideId = 0;
};

} // namespace orvik
