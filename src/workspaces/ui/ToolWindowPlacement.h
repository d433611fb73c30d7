#pragma once
#include <QPoint>

class QWidget;

namespace orvik {

// A hidden window still where it was built opens beside its owner at AOffset; one the user has
// moved keeps its place. Shows, raises and activates it.
void ShowToolWindowNear(QWidget* AForm, QPoint AInitialPos, QWidget* AOwnerForm, QPoint AOffset);

} // namespace orvik
