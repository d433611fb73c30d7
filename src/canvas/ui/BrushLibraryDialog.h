#pragma once
// "Wlasne ksztalty i wzory": the modal editor of the brush's custom shapes and patterns. Every
// edit goes to the live brush at once and is reported; Cancel or closing the window restores the
// brush exactly as it was at opening and reports that once more.
#include "canvas/BrushLibraryEditing.h"

class QDialog;
class QWidget;

namespace orvik {

// Pages of the editor.
inline constexpr int BrushLibraryShapesPage = 0;
inline constexpr int BrushLibraryPatternsPage = 1;

// The editor built but not run, for the window gallery; the caller owns it.
QDialog* CreateBrushLibraryEditor(QWidget* AOwner, TBrushDefinition& ADefinition,
                                  const TBrushPreviewPalette& APreviewPalette, const TBrushChangedEvent& AOnChanged,
                                  int APage, const TBrushLibraryFileSlots& AFiles);

// True when the user pressed OK; false at once without a brush.
bool EditBrushLibraryPage(QWidget* AOwner, TBrushDefinition* ADefinition, const TBrushPreviewPalette& APreviewPalette,
                          const TBrushChangedEvent& AOnChanged, int APage, const TBrushLibraryFileSlots& AFiles = {});
bool EditBrushLibraryShapes(QWidget* AOwner, TBrushDefinition* ADefinition,
                            const TBrushPreviewPalette& APreviewPalette, const TBrushChangedEvent& AOnChanged,
                            const TBrushLibraryFileSlots& AFiles = {});
bool EditBrushLibraryPatterns(QWidget* AOwner, TBrushDefinition* ADefinition,
                              const TBrushPreviewPalette& APreviewPalette, const TBrushChangedEvent& AOnChanged,
                              const TBrushLibraryFileSlots& AFiles = {});
// The shapes page with a preview palette for white.
bool EditBrushLibrary(QWidget* AOwner, TBrushDefinition* ADefinition, const TBrushChangedEvent& AOnChanged,
                      const TBrushLibraryFileSlots& AFiles = {});

} // namespace orvik
