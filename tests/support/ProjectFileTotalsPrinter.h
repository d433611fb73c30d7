#pragma once
// Project file totals printed by name in a failed comparison: one printer for every test, so that
// no two tests of one program define it apart.
#include "model/files/ProjectFileLimits.h"

#include <ostream>

namespace orvik {

inline void PrintTo(const TProjectFileTotals& ATotals, std::ostream* AOut)
{
    *AOut << "{screens " << ATotals.Screens << ", world maps " << ATotals.WorldMaps << ", pixels "
          << ATotals.ScreenPixels << ", world map cells " << ATotals.WorldMapCells << ", layout cells "
          << ATotals.LayoutCells << ", tile sets " << ATotals.TileSets << ", maps " << ATotals.TileMaps
          << ", tile cells " << ATotals.TileCells << ", tiles in a set " << ATotals.TilesInSet << ", picture side "
          << ATotals.PictureSide << ", character sets " << ATotals.CharacterSets << ", character screen side "
          << ATotals.CharacterScreenSide << ", DLI entries " << ATotals.DliEntries << ", DLI line " << ATotals.DliLine
          << ", automations " << ATotals.DliAutomations << ", tracks " << ATotals.DliTracks << ", track points "
          << ATotals.DliTrackPoints << ", DLI points " << ATotals.DliPoints << ", name bytes " << ATotals.NameBytes
          << ", file bytes " << ATotals.FileBytes
          << "}";
}

} // namespace orvik
