#pragma once
// Copying an automation into another screen of the project, and the contents of the dialog that
// asks for the target screen.
#include "model/DliAutomation.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvik {

class TScreenWorldProject;

// The refusal of copying an automation to the screen ATargetScreenId (it has no room for the
// copy); none when it takes the copy.
using TDliCopyTargetCheck = std::function<std::optional<std::string>(std::uint32_t ATargetScreenId)>;

struct TDliAutomationCopyTarget {
    std::uint32_t ScreenId = 0;
    std::string Caption; // "#id  name  (WxH px)"
};

// Every screen of the project except the active one, in project order; none without a project.
std::vector<TDliAutomationCopyTarget> DliAutomationCopyTargets(const TScreenWorldProject* AProject,
                                                               std::uint32_t AActiveScreenId);
// The dialog's explanation: no target screen, or the range that will be kept.
std::string DliAutomationCopyInfoText(bool AHasTargets, const TDliAutomation& AAutomation);

// A copy's range on a screen AImageHeight lines high: a range that ends below the last line is
// fitted to the screen's lines.
void FitDliAutomationToScreen(TDliAutomation& AAutomation, int AImageHeight);

// Appends a deep copy to the target screen's automations, fitted to its height. Raises
// EArgumentNilException and EScreenWorldError.
TDliAutomation& CopyDliAutomationToScreen(TScreenWorldProject* AProject, const TDliAutomation* AAutomation,
                                          std::uint32_t ATargetScreenId);

} // namespace orvik
