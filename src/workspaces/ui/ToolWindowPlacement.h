#pragma once
#include <QPoint>

class QWidget;

namespace orvik {

// A hidden window still where it was built opens beside its owner at AOffset; one the user has
// moved keeps its place. Shows and raises it, and activates it unless it shows without activating.
void ShowToolWindowNear(QWidget* AForm, QPoint AInitialPos, QWidget* AOwnerForm, QPoint AOffset);

} // namespace orvik
