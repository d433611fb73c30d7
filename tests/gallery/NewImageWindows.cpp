// The new image dialog as the new image command opens it, the tile grid on.
#include "Gallery.h"

#include "mainwindow/coordinators/ui/NewImageDialog.h"

#include <QDialog>

namespace orvik::gallery {

std::unique_ptr<QWidget> BuildNewImageDialog()
{
    TNewImageOptions options;
    options.Width = 160;
    options.Height = 192;
    options.TileGridVisible = true;
    return CreateNewImageDialog(nullptr, options);
}

} // namespace orvik::gallery
