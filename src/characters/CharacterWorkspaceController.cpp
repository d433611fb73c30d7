/*
 * Turns a list of changed characters into the tiles and map cells that show them.
 * BuildCharacterUsageRefreshPlan asks the project for the usages of each character, files map
 * usages as cells, and translates tile usages from ids to indices through LocateTile. AddOnce
 * keeps the lists free of duplicates when several characters share a tile or a cell.
 */
#include "characters/CharacterWorkspaceController.h"

#include "model/TileGraphics.h"

#include <algorithm>

namespace orvik {

namespace {

// Indices of the tile set and the tile with these ids; false when either is gone.
bool LocateTile(const TTileProject& AProject, std::uint32_t ATileSetId, std::uint32_t ATileId,
                TTilePreviewInvalidation& ATile)
{
    for (int s = 0; s < AProject.TileSetCount(); ++s) {
        const TTileSet& set = AProject.GetTileSet(s);
        if (set.Id() != ATileSetId) continue;
        for (int t = 0; t < set.Count(); ++t) {
            if (set.GetTile(t).Id() != ATileId) continue;
            ATile = {s, t};
            return true;
        }
        // Set ids count as unique: once the set is found without the tile, no later set is
        // searched.
        return false;
    }
    return false;
}

template <class T>
void AddOnce(std::vector<T>& AList, const T& AItem)
{
    if (std::find(AList.begin(), AList.end(), AItem) == AList.end()) AList.push_back(AItem);
}

} // namespace

TCharacterUsageRefreshPlan BuildCharacterUsageRefreshPlan(const TTileProject* ATileProject,
                                                          const TCharacterChangeRefs& AChanges)
{
    TCharacterUsageRefreshPlan plan;
    if (ATileProject == nullptr || AChanges.empty()) {
        plan.RefreshEntireTilePreview = true;
        return plan;
    }
    std::vector<TCharacterUsage> usages;
    for (const auto& change : AChanges) {
        // An index out of range is skipped, without falling back to a full repaint.
        if (change.CharacterSetIndex < 0 || change.CharacterSetIndex > 65535) continue;
        if (change.CharacterIndex < 0 || change.CharacterIndex > 255) continue;
        usages.clear();
        ATileProject->FindCharacterUsages(change.CharacterSetIndex, change.CharacterIndex, &usages);
        for (const auto& usage : usages) {
            if (usage.Kind == TCharacterUsageKind::cukMap) {
                AddOnce(plan.MapCells, TMapCellInvalidation{usage.MapId, TPoint{usage.X, usage.Y}});
                continue;
            }
            TTilePreviewInvalidation tile;
            // A usage whose set or tile LocateTile cannot find adds nothing to the plan.
            if (LocateTile(*ATileProject, usage.TileSetId, usage.TileId, tile)) AddOnce(plan.Tiles, tile);
        }
    }
    return plan;
}

} // namespace orvik
