#pragma once
// Closing forms with the close-window shortcut (Esc by default): a modal form ends with Cancel, a
// modeless one is closed. A form that needs its keys for itself opts out before it is shown.
#include "platform/ShiftState.h"
#include "platform/qt/KeyPreview.h"

#include <QObject>
#include <QPointer>

#include <cstdint>

class QWidget;

namespace orvik {

inline constexpr const char* ShortcutCloseControllerName = "OrvShortcutCloseController";
inline constexpr const char* ShortcutCloseOptOutName = "OrvShortcutCloseOptOut";

// Owned by its form. It takes over the form's key-down handler and calls the one it replaced
// first; a handler the form installs later replaces the controller.
class TShortcutCloseController final : public QObject {
public:
    explicit TShortcutCloseController(QWidget& AForm);

private:
    bool KeyDown(const TKeyInput& AKey);

    QPointer<QWidget> FForm;
    TKeyPreview::THandler FPreviousKeyDown;
};

// Nothing for no form, a form that opted out or one that already has a controller.
void AttachShortcutCloseController(QWidget* AForm);
void OptOutShortcutClose(QWidget* AForm);

// Whether a key-down is the close-window shortcut of tool windows in the active profile.
bool IsCloseWindowShortcut(std::uint16_t AKey, TShiftState AShift);
// Popups close with the same shortcut.
void InstallPopupCloseShortcut();

} // namespace orvik
