#include "workspaces/ui/ToolWindowPlacement.h"

#include "shell/ui/FormLocalizer.h"

#include <QWidget>

namespace orvik {

void ShowToolWindowNear(QWidget* AForm, QPoint AInitialPos, QWidget* AOwnerForm, QPoint AOffset)
{
    if (!AForm) return;
    if (!AForm->isVisible() && AForm->pos() == AInitialPos && AOwnerForm)
        AForm->move(AOwnerForm->window()->pos() + AOffset);
    ShowLocalized(AForm);
    AForm->raise();
    AForm->activateWindow();
}

} // namespace orvik
