#pragma once
// The dialog that asks which screen of the project an automation is copied to.
#include "dli_pmg/DliAutomationCopy.h"

#include <cstdint>

class QDialog;
class QWidget;

namespace orvik {

// Built hidden; the caller owns it. Lists every screen but the active one. Copy asks ACheck (when
// given) about the chosen screen: a refused one is told in a message box and the dialog stays
// open for another choice.
QDialog* CreateDliAutomationCopyDialog(QWidget* AOwner, const TScreenWorldProject& AProject,
                                       std::uint32_t AActiveScreenId, const TDliAutomation& AAutomation,
                                       TDliCopyTargetCheck ACheck = {});

// True when the user confirmed a target screen, whose id goes to ATargetScreenId (0 otherwise).
// Without a project or an automation it answers false at once.
bool ShowDliAutomationCopyDialog(QWidget* AOwner, const TScreenWorldProject* AProject, std::uint32_t AActiveScreenId,
                                 std::uint32_t& ATargetScreenId, const TDliAutomation* AAutomation,
                                 const TDliCopyTargetCheck& ACheck = {});

} // namespace orvik
