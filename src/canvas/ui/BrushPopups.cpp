#include "canvas/ui/BrushPopups.h"

namespace orvik {

void PaintBrushPreview(QPainter&, const QRect&, TBrushDefinition*, const TBrushPreviewPalette&) {}

bool ShowBrushOptionsPopup(QWidget*, QWidget*, TBrushDefinition*, int, int, const TBrushPreviewPalette&,
                           const TBrushChangedEvent&, const TBrushLibraryFileSlots&)
{
    return false;
}

bool ShowQuickBrushPopup(QWidget*, QWidget*, TBrushDefinition*, const TBrushPreviewPalette&, TBrushQuickKind)
{
    return false;
}

bool ShowQuickBrushShapePopup(QWidget* AOwner, QWidget* AAnchor, TBrushDefinition* ADefinition,
                              const TBrushPreviewPalette& APreviewPalette)
{
    return ShowQuickBrushPopup(AOwner, AAnchor, ADefinition, APreviewPalette, TBrushQuickKind::bqkShape);
}

bool ShowQuickBrushPatternPopup(QWidget* AOwner, QWidget* AAnchor, TBrushDefinition* ADefinition,
                                const TBrushPreviewPalette& APreviewPalette)
{
    return ShowQuickBrushPopup(AOwner, AAnchor, ADefinition, APreviewPalette, TBrushQuickKind::bqkPattern);
}

} // namespace orvik
