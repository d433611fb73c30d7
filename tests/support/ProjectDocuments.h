#pragma once
// Every document a project file holds, for a test that writes or reads one whole file.
#include "model/CharacterGraphics.h"
#include "model/DliColorProgram.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/PmgGraphics.h"
#include "model/ScreenWorldModel.h"
#include "model/TileGraphics.h"
#include "model/files/ProjectFile.h"
#include "model/files/ProjectFileLimits.h"

#include <cstdint>

namespace orvik::test {

struct TProjectDocuments {
    TPixelImage Image{1, 1};
    TMaskLayer Mask{1, 1};
    TCharacterDocument Characters;
    TDliColorProgram Dli;
    TPmgDocument Pmg;
    TTileProject Tiles;
    TScreenWorldProject Screens;
    TProjectFileSettings Settings = TProjectFileSettings::Defaults();

    TProjectFileTargets Targets() { return {&Image, &Mask, &Characters, &Dli, &Pmg, &Tiles, &Screens}; }
    TProjectFileSource Source() const { return {&Image, &Mask, &Characters, &Dli, &Pmg, &Tiles, &Screens}; }
    // Everything the file limits, as the writers count it, with AFileBytes.
    TProjectFileTotals Totals(std::int64_t AFileBytes) const
    {
        TProjectFileTotals totals = JudgeProjectFile(Source(), Settings).Totals;
        totals.FileBytes = AFileBytes;
        return totals;
    }
};

} // namespace orvik::test
