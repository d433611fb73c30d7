#include "Gallery.h"

namespace orvik::gallery {

// One line per window.
const std::vector<TGalleryWindow>& GalleryWindows()
{
    static const std::vector<TGalleryWindow> windows = {
        {"screen-view", BuildScreenViewWindow},
        {"main-form", BuildMainForm},
        {"retro-controls", BuildRetroControlsSample},
        {"popup", BuildPopupSample},
    };
    return windows;
}

} // namespace orvik::gallery
