#pragma once
// The brush popups: "Pedzel" (size, shape, pattern, anchor and a live preview, with the way into
// the brush library editor) and the two quick lists of shapes and patterns. They edit the live
// brush and report every change through the change event.
#include "canvas/BrushLibraryEditing.h"

#include <QRect>

class QPainter;
class QWidget;

namespace orvik {

class TRetroPopupForm;

// A brush scaled into a rectangle over a checkerboard; nothing for a null brush or empty rectangle.
void PaintBrushPreview(QPainter& ACanvas, const QRect& ARect, TBrushDefinition* ADefinition,
                       const TBrushPreviewPalette& APreviewPalette);

// Runs "Pedzel" next to the anchor; true when anything changed. False at once without a brush.
// The slider covers AMinSize..AMaxSize; AFiles reach the library editor opened from it.
bool ShowBrushOptionsPopup(QWidget* AOwner, QWidget* AAnchorControl, TBrushDefinition* ADefinition, int AMinSize,
                           int AMaxSize, const TBrushPreviewPalette& APreviewPalette,
                           const TBrushChangedEvent& AOnChanged, const TBrushLibraryFileSlots& AFiles = {});

// The popup built but not run, for the window gallery; the caller owns it.
TRetroPopupForm* CreateBrushOptionsPopup(QWidget* AOwner, TBrushDefinition& ADefinition, int AMinSize, int AMaxSize,
                                         const TBrushPreviewPalette& APreviewPalette,
                                         const TBrushChangedEvent& AOnChanged, const TBrushLibraryFileSlots& AFiles);

enum class TBrushQuickKind : std::uint8_t { bqkShape, bqkPattern };

// A list popup above the anchor that closes on the first click; true when another item than the
// current one was picked. False at once without an anchor or a brush.
bool ShowQuickBrushPopup(QWidget* AOwner, QWidget* AAnchor, TBrushDefinition* ADefinition,
                         const TBrushPreviewPalette& APreviewPalette, TBrushQuickKind AKind);
// Built but not run, for the window gallery; the caller owns it.
TRetroPopupForm* CreateQuickBrushPopup(QWidget* AOwner, TBrushDefinition& ADefinition,
                                       const TBrushPreviewPalette& APreviewPalette, TBrushQuickKind AKind);
bool ShowQuickBrushShapePopup(QWidget* AOwner, QWidget* AAnchor, TBrushDefinition* ADefinition,
                              const TBrushPreviewPalette& APreviewPalette);
bool ShowQuickBrushPatternPopup(QWidget* AOwner, QWidget* AAnchor, TBrushDefinition* ADefinition,
                                const TBrushPreviewPalette& APreviewPalette);

} // namespace orvik
