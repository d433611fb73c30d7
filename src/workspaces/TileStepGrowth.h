#pragma once
// What a step of the tile and map editors adds to the project file, before it changes anything:
// the thing it makes is made aside, in a tile project of its own that holds only what the step
// needs (the empty set a tile goes into, a copy of the tile or map it changes), and the writers
// count that project before and after. The file it is held against is the whole one as a save
// writes it.
#include "model/DialogAcceptCheck.h"
#include "model/TileGraphics.h"
#include "model/files/ProjectFileLimits.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace orvik {

// The whole project file as a save writes it now; empty where only the tile project is known,
// which is then measured alone.
using TMeasureProjectFile = std::function<TProjectFileTotals()>;

// The file measured by AMeasure (or AProject alone) as a step that adds tiles to the set at
// ATileSetIndex of AProject meets it: TilesInSet is that set's count (0 for -1, a set the step
// makes itself or no set at all).
TProjectFileTotals TileStepStart(const TMeasureProjectFile& AMeasure, const TTileProject& AProject, int ATileSetIndex);

// What AStep, done to AAside, adds to the file measured as AStart (TileStepStart): the sums and
// bytes by the difference the writers count, a name by what passes the longest in AStart, and the
// tiles AAside's one set gains to the set AStart counts.
TProjectFileTotals TileStepGrowth(const TProjectFileTotals& AStart, TTileProject& AAside,
                                  const std::function<void()>& AStep);

// A step named AStep with entries TOptions, held to the file measured as AStart (TileStepStart):
// AMake does it to a tile project aside, which AHold (if given) first fills with what the step
// adds to or changes.
template <typename TOptions>
class TTileStepRoom {
public:
    using TMake = std::function<void(TTileProject& AAside, const TOptions& AOptions)>;
    using THold = std::function<void(TTileProject& AAside)>;

    TTileStepRoom(const TProjectFileTotals& AStart, std::string AStep, TMake AMake, THold AHold = {})
        : FStart(AStart), FStep(std::move(AStep)), FMake(std::move(AMake)), FHold(std::move(AHold))
    {
    }

    TProjectFileTotals Growth(const TOptions& AOptions) const
    {
        TTileProject aside;
        if (FHold) FHold(aside);
        return TileStepGrowth(FStart, aside, [&] { FMake(aside, AOptions); });
    }
    // The message that refuses the step with AOptions; none when the file can hold it.
    std::optional<std::string> Refusal(const TOptions& AOptions) const
    {
        return ProjectFileGrowthRefusal(FStart, Growth(AOptions), FStep);
    }
    // A dialog's check that keeps it open with entries the file could not hold; the room must
    // outlive the dialog.
    TDialogAcceptCheck<TOptions> Check() const
    {
        return [this](const TOptions& AOptions, std::string& AError) {
            const std::optional<std::string> refusal = Refusal(AOptions);
            if (refusal) AError = *refusal;
            return !refusal;
        };
    }

private:
    TProjectFileTotals FStart;
    std::string FStep;
    TMake FMake;
    THold FHold;
};

} // namespace orvik
