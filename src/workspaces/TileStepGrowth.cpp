#include "workspaces/TileStepGrowth.h"

namespace orvik {

TProjectFileTotals TileStepStart(const TMeasureProjectFile& AMeasure, const TTileProject& AProject, int ATileSetIndex)
{
    TProjectFileTotals start = AMeasure ? AMeasure() : MeasureProjectFile(nullptr, &AProject);
    start.TilesInSet = ATileSetIndex >= 0 ? AProject.GetTileSet(ATileSetIndex).Count() : 0;
    return start;
}

TProjectFileTotals TileStepGrowth(const TProjectFileTotals& AStart, TTileProject& AAside,
                                  const std::function<void()>& AStep)
{
    const TProjectFileTotals before = MeasureProjectFile(nullptr, &AAside);
    AStep();
    const TProjectFileTotals after = MeasureProjectFile(nullptr, &AAside);
    TProjectFileTotals added = ProjectFileGrowthAside(AStart, before, after);
    // The aside project holds one set, the one the step adds to: its tiles add up with those
    // AStart counts there.
    added.TilesInSet = after.TilesInSet - before.TilesInSet;
    return added;
}

} // namespace orvik
