/*
 * Pairs the names of sample windows with the functions that build them, in one table made at the
 * first call and shared from then on. The tests use positions in the table as parameters: the
 * position picks the builder, while the name goes into the picture's file name and the test's
 * name. Making the table calls no builder, so it can be listed before any widget may exist; a
 * window comes into being only when a test calls its entry's function.
 */
#include "Gallery.h"

namespace orvik::gallery {

// One line per window.
const std::vector<TGalleryWindow>& GalleryWindows()
{
    // Names have to differ, since two equal ones would write to the same picture and give
    // GoogleTest the same test name twice. They keep to letters, digits and dashes: the test names
    // turn dashes into underscores but leave other signs alone, and GoogleTest would refuse a
    // space or a dot. Renaming an entry also renames its pictures, and the files under the old
    // name stay in the folder.
    static const std::vector<TGalleryWindow> windows = {
        {"screen-view", BuildScreenViewWindow},
        {"main-form", BuildMainForm},
        {"main-form-editing", BuildMainFormEditing},
        {"retro-controls", BuildRetroControlsSample},
        {"popup", BuildPopupSample},
        {"work-window", BuildWorkWindowSample},
        {"icon-picker", BuildIconPickerWindow},
        {"palette-picker", BuildPalettePickerWindow},
        {"dimension-spin-edit", BuildDimensionSpinEditSample},
        {"dock-host", BuildDockHostSample},
        {"dock-menu", BuildDockMenuSample},
        {"dock-size-dialog", BuildDockSizeDialog},
        {"main-form-layout", BuildMainFormLayoutSample},
        {"new-image-dialog", BuildNewImageDialog},
        {"canvas-size-dialog", BuildCanvasSizeDialog},
        {"file-dialog-preview-panel", BuildFileDialogPreviewPanel},
        {"file-dialog-raw-options-panel", BuildFileDialogRawOptionsPanel},
        {"fill-shape-popup", BuildFillShapePopup},
        {"scalpel-options-popup", BuildScalpelOptionsPopup},
        {"spray-options-popup", BuildSprayOptionsPopup},
        {"tile-grid-popup", BuildTileGridPopup},
        {"auto-mask-popup", BuildAutoMaskPopup},
        {"roll-step-popup", BuildRollStepPopup},
        {"clear-popup", BuildClearPopup},
        {"character-attribute-popup", BuildCharacterAttributePopup},
        {"zoom-popup", BuildZoomPopup},
        {"graphics-mode-popup", BuildGraphicsModePopup},
        {"overscan-popup", BuildOverscanPopup},
        {"character-preview-options-popup", BuildCharacterPreviewOptionsPopup},
        {"dli-automation-popup", BuildDliAutomationPopup},
        {"stamp-source-popup", BuildStampSourcePopup},
        {"view-options-popup", BuildViewOptionsPopup},
        {"mask-overlay-popup", BuildMaskOverlayPopup},
        {"undo-list-popup", BuildUndoListPopup},
        {"character-set-sharing-dialog", BuildCharacterSetSharingDialog},
        {"remap-colors-dialog-3", BuildRemapColorsDialog3},
        {"remap-colors-dialog-16", BuildRemapColorsDialog16},
        {"brush-options-popup", BuildBrushOptionsPopup},
        {"brush-quick-shapes", BuildBrushQuickShapes},
        {"brush-quick-patterns", BuildBrushQuickPatterns},
        {"brush-library-shapes", BuildBrushLibraryShapes},
        {"brush-library-patterns", BuildBrushLibraryPatterns},
        {"file-dialog-open-list", BuildFileDialogOpenList},
        {"file-dialog-open-thumbnails", BuildFileDialogOpenThumbnails},
        {"file-dialog-save", BuildFileDialogSave},
        {"file-dialog-raw-options", BuildFileDialogRawOptions},
        {"dli-registers", BuildDliRegistersWindow},
        {"dli-registers-docked-wide", BuildDliRegistersDockedWide},
        {"dli-registers-pmg-page", BuildDliRegistersPmgPage},
        {"dli-gradients", BuildDliGradientsWindow},
        {"dli-paths", BuildDliPathsWindow},
        {"dli-preset-tab", BuildDliPresetTab},
        {"dli-table-import-dialog", BuildDliTableImportDialog},
        {"dli-automation-copy-dialog", BuildDliAutomationCopyDialog},
        {"dli-marker-hint", BuildDliMarkerHint},
        {"dli-marker-hint-without-changes", BuildDliMarkerHintWithoutChanges},
    };
    // The table is constant and lives until the program ends, so a caller may hold on to the
    // reference or to an entry.
    return windows;
}

} // namespace orvik::gallery
