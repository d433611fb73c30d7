#include "Gallery.h"

namespace orvik::gallery {

// One line per window.
const std::vector<TGalleryWindow>& GalleryWindows()
{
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
        {"brush-options-popup", BuildBrushOptionsPopup},
        {"brush-quick-shapes", BuildBrushQuickShapes},
        {"brush-quick-patterns", BuildBrushQuickPatterns},
        {"brush-library-shapes", BuildBrushLibraryShapes},
        {"brush-library-patterns", BuildBrushLibraryPatterns},
        {"dli-registers", BuildDliRegistersWindow},
        {"dli-registers-docked-wide", BuildDliRegistersDockedWide},
        {"dli-registers-pmg-page", BuildDliRegistersPmgPage},
        {"dli-gradients", BuildDliGradientsWindow},
        {"dli-paths", BuildDliPathsWindow},
        {"dli-preset-tab", BuildDliPresetTab},
        {"dli-table-import-dialog", BuildDliTableImportDialog},
        {"dli-automation-copy-dialog", BuildDliAutomationCopyDialog},
    };
    return windows;
}

} // namespace orvik::gallery
