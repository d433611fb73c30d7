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
        {"file-dialog-open-list", BuildFileDialogOpenList},
        {"file-dialog-open-thumbnails", BuildFileDialogOpenThumbnails},
        {"file-dialog-save", BuildFileDialogSave},
        {"file-dialog-raw-options", BuildFileDialogRawOptions},
        {"xex-export-dialog", BuildXexExportDialog},
        {"spr-export-dialog", BuildSprExportDialog},
        {"spr-import-dialog", BuildSprImportDialog},
        {"pc-image-import-dialog", BuildPcImageImportDialog},
        {"tile-set-export-dialog", BuildTileSetExportDialog},
        {"tile-map-export-dialog", BuildTileMapExportDialog},
        {"world-map-export-dialog", BuildWorldMapExportDialog},
        {"atari-import-dialog-g2f", BuildAtariImportDialogG2f},
        {"atari-import-dialog-mic", BuildAtariImportDialogMic},
        {"atari-export-dialog-files", BuildAtariExportDialogFiles},
        {"atari-export-dialog-source", BuildAtariExportDialogSource},
    };
    return windows;
}

} // namespace orvik::gallery
