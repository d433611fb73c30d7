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
        {"language-chooser", BuildLanguageChooser},
        {"splash", BuildSplashWindow},
        {"about-box", BuildAboutBox},
    };
    return windows;
}

} // namespace orvik::gallery
