#pragma once
// The canvas size dialog: a new width and height, or a crop to the selection.
#include "mainwindow/coordinators/MainDocumentGeometryCoordinator.h"

#include <optional>

class QWidget;

namespace orvik {

// Built hidden; the caller owns it.
QWidget* CreateCanvasSizeDialog(QWidget* AOwner, const TCanvasSizeRequest& ARequest);
// Empty when cancelled. A typed size outside 1..2048 raises Exception once the dialog is closed.
std::optional<TCanvasSizeAnswer> ShowCanvasSizeDialog(QWidget* AOwner, const TCanvasSizeRequest& ARequest);

} // namespace orvik
