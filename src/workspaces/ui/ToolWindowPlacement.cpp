/*
 * Places, localises and raises a tool window; without an owner form it shows where it stands, and
 * a null form ends the call early.
 */
#include "workspaces/ui/ToolWindowPlacement.h"

#include "platform/qt/WindowActivation.h"
#include "shell/ui/FormLocalizer.h"

#include <QWidget>

namespace orvik {

void ShowToolWindowNear(QWidget* AForm, QPoint AInitialPos, QWidget* AOwnerForm, QPoint AOffset)
{
    if (!AForm) return;
    if (!AForm->isVisible() && AForm->pos() == AInitialPos && AOwnerForm)
        AForm->move(AOwnerForm->window()->pos() + AOffset);
    ShowLocalized(AForm);
    BringShownWindowForward(*AForm);
}

} // namespace orvik
