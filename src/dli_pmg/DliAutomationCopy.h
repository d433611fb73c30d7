#pragma once
// Copying an automation into another screen of the project, and the contents of the dialog that
// asks for the target screen.
#include "model/DliAutomation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvik {

class TScreenWorldProject;

struct TDliAutomationCopyTarget {
    std::uint32_t ScreenId = 0;
    std::string Caption; // "#id  name  (WxH px)"
};

// Every screen of the project except the active one, in project order; none without a project.
std::vector<TDliAutomationCopyTarget> DliAutomationCopyTargets(const TScreenWorldProject* AProject,
                                                               std::uint32_t AActiveScreenId);
// The dialog's explanation: no target screen, or the range that will be kept.
std::string DliAutomationCopyInfoText(bool AHasTargets, const TDliAutomation& AAutomation);

// Appends a deep copy to the target screen's automations; a range below the screen is fitted to
// its height. Raises EArgumentNilException and EScreenWorldError.
TDliAutomation& CopyDliAutomationToScreen(TScreenWorldProject* AProject, const TDliAutomation* AAutomation,
                                          std::uint32_t ATargetScreenId);

} // namespace orvik
