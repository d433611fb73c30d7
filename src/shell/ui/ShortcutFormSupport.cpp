/*
 * Wraps the key-down handler a form already has: the old handler sees the key first, and a key it
 * leaves alone is then tested against the tool-window close shortcut. The controller and the
 * opt-out are child objects of the form, found again by name, so no separate table is kept and
 * both go when the form goes. Opting out does not remove a controller that is already attached.
 */
#include "shell/ui/ShortcutFormSupport.h"

#include "platform/qt/AppEvents.h"
#include "platform/qt/PopupForm.h"
#include "shell/ShortcutProfiles.h"

#include <QWidget>

namespace orvik {

namespace {

bool OwnsChildNamed(const QWidget& AForm, const char* AName)
{
    return AForm.findChild<QObject*>(QString::fromLatin1(AName), Qt::FindDirectChildrenOnly) != nullptr;
}

} // namespace

TShortcutCloseController::TShortcutCloseController(QWidget& AForm) : QObject(&AForm), FForm(&AForm)
{
    setObjectName(QString::fromLatin1(ShortcutCloseControllerName));
    TKeyPreview& preview = TKeyPreview::Of(AForm);
    FPreviousKeyDown = preview.OnKeyDown;
    QPointer<TShortcutCloseController> self(this);
    preview.OnKeyDown = [self](const TKeyInput& AKey) { return self && self->KeyDown(AKey); };
}

bool TShortcutCloseController::KeyDown(const TKeyInput& AKey)
{
    // The handler is copied before the call, because the call may free this controller and its
    // stored function with it; only the guarded pointer tells whether members may still be read.
    if (FPreviousKeyDown) {
        const auto previous = FPreviousKeyDown;
        QPointer<TShortcutCloseController> self(this);
        if (previous(AKey)) return true;
        if (!self) return true; // the earlier handler closed and freed the form
    }
    if (!IsCloseWindowShortcut(AKey.Key, AKey.Shift)) return false;
    if (!FForm) return true;
    if (TAppEvents::Instance().ModalLevel() <= 0)
        FForm->close();
    else
        SetFormModalResult(*FForm, mrCancel);
    return true;
}

void AttachShortcutCloseController(QWidget* AForm)
{
    if (!AForm || OwnsChildNamed(*AForm, ShortcutCloseOptOutName) || OwnsChildNamed(*AForm, ShortcutCloseControllerName))
        return;
    new TShortcutCloseController(*AForm);
}

void OptOutShortcutClose(QWidget* AForm)
{
    if (!AForm || OwnsChildNamed(*AForm, ShortcutCloseOptOutName)) return;
    auto* marker = new QObject(AForm);
    marker->setObjectName(QString::fromLatin1(ShortcutCloseOptOutName));
}

bool IsCloseWindowShortcut(std::uint16_t AKey, TShiftState AShift)
{
    return IsShortcutForAction(AKey, AShift, TShortcutContexts{TShortcutContext::scToolWindow}, TShortcutTrigger::stPress,
                               TShortcutAction::saCloseToolWindow);
}

void InstallPopupCloseShortcut() { PopupFormServices().IsCloseShortcut = IsCloseWindowShortcut; }

} // namespace orvik
