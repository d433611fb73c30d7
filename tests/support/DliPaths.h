#pragma once
// Player/missile paths of chosen point counts on a screen, for projects at the DLI limits.
#include "model/DliAutomation.h"
#include "model/ScreenWorldModel.h"
#include "model/files/ProjectFileLimits.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvik::test {

// The targets a player/missile path can drive: the four player colours and every P/M register.
inline std::vector<TDliAutomationTarget> PathTargets()
{
    std::vector<TDliAutomationTarget> targets;
    for (int r = 0; r < 4; ++r) targets.push_back(TDliAutomationTarget::ForColor(static_cast<TAtariColorRegister>(r)));
    for (int r = 0; r < static_cast<int>(DliPmgRegisterCount); ++r)
        targets.push_back(TDliAutomationTarget::ForPmg(static_cast<TDliPmgRegister>(r)));
    return targets;
}

// Tracks of the given point counts, on lines 0, 1, 2..., in paths (named AName) of as many tracks
// as they can take.
inline void Paths(TScreenDocument& AScreen, const std::vector<int>& APoints, const std::string& AName = "A")
{
    const std::vector<TDliAutomationTarget> targets = PathTargets();
    TDliAutomation* path = nullptr;
    for (std::size_t t = 0; t < APoints.size(); ++t) {
        if (t % targets.size() == 0) {
            path = &AScreen.DliAutomations().Add(TDliAutomationKind::dakPmgPath, AName);
            path->SetEndLine(ProjectMaxDliLine);
        }
        TDliAutomationTrack& track = path->AddTrack(targets[t % targets.size()]);
        for (int p = 0; p < APoints[t]; ++p) track.AddPoint(static_cast<std::uint16_t>(p), 1);
    }
}

} // namespace orvik::test
