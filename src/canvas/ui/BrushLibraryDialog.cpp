#include "canvas/ui/BrushLibraryDialog.h"

namespace orvik {

bool EditBrushLibraryPage(QWidget*, TBrushDefinition*, const TBrushPreviewPalette&, const TBrushChangedEvent&, int,
                          const TBrushLibraryFileSlots&)
{
    return false;
}

bool EditBrushLibraryShapes(QWidget* AOwner, TBrushDefinition* ADefinition,
                            const TBrushPreviewPalette& APreviewPalette, const TBrushChangedEvent& AOnChanged,
                            const TBrushLibraryFileSlots& AFiles)
{
    return EditBrushLibraryPage(AOwner, ADefinition, APreviewPalette, AOnChanged, BrushLibraryShapesPage, AFiles);
}

bool EditBrushLibraryPatterns(QWidget* AOwner, TBrushDefinition* ADefinition,
                              const TBrushPreviewPalette& APreviewPalette, const TBrushChangedEvent& AOnChanged,
                              const TBrushLibraryFileSlots& AFiles)
{
    return EditBrushLibraryPage(AOwner, ADefinition, APreviewPalette, AOnChanged, BrushLibraryPatternsPage, AFiles);
}

bool EditBrushLibrary(QWidget* AOwner, TBrushDefinition* ADefinition, const TBrushChangedEvent& AOnChanged,
                      const TBrushLibraryFileSlots& AFiles)
{
    return EditBrushLibraryShapes(AOwner, ADefinition, ResetBrushPreviewPalette(RGBToColor(255, 255, 255)), AOnChanged,
                                  AFiles);
}

} // namespace orvik
