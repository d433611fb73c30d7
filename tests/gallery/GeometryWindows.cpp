/*
 * Builds the canvas size dialog for a 320 x 192 picture, without a parent, so the caller owns it.
 */
#include "Gallery.h"

#include "mainwindow/coordinators/ui/CanvasSizeDialog.h"

namespace orvik::gallery {

std::unique_ptr<QWidget> BuildCanvasSizeDialog()
{
    return std::unique_ptr<QWidget>(
        CreateCanvasSizeDialog(nullptr, {320, 192, true, 40, 24, TAtariGraphicsMode::agmFourColorCompat}));
}

} // namespace orvik::gallery
