#pragma once
// What the studio's layout and variants choices would do before they are applied (the target
// slots, what they overwrite, the report line), and the texts and questions that guard edits
// of sets other screens, tiles or maps depend on.
#include "characters/CharacterEditDocument.h"
#include "characters/CharacterStudioSafety.h"
#include "characters/CharacterVariants.h"
#include "model/AtariGraphicsModes.h"

#include <string>

namespace orvik {

struct TCharacterStudioLayoutRequest {
    int Columns = 1;
    int Rows = 1;
    int FirstSlot = 0;
    bool Reallocate = false;
    bool FreeSlotsOnly = false;
};

struct TCharacterStudioLayoutPlan {
    TCharacterSelection Target;
    int OverwriteCount = 0;
    // The rows a view-only layout needs; the request's rows when slots are reallocated.
    int Rows = 1;
    std::string Report;
    bool CanApply = false;
};

TCharacterStudioLayoutPlan PlanCharacterStudioLayout(const TCharacterDocument* ASource, int ACharacterSetIndex,
                                                     const TCharacterSelection& ACurrent,
                                                     const TCharacterStudioLayoutRequest& ARequest);

struct TCharacterStudioVariantsPlan {
    TCharacterTileArray Frames;
    TCharacterSelection Target;
    int OverwriteCount = 0;
    std::string Report;
    bool CanApply = false;
};

TCharacterStudioVariantsPlan PlanCharacterStudioVariants(const TCharacterDocument* ASource, int ACharacterSetIndex,
                                                         const TCharacterTile& ATile, TAtariGraphicsMode AGraphicsMode,
                                                         const TCharacterVariantOptions& AOptions, int AFirstSlot,
                                                         bool AFreeSlotsOnly);
// A series is laid out at most 8 characters wide.
int CharacterStudioVariantColumns(int AFrameCount);

std::string CharacterStudioSafetySummary(const TCharacterStudioDependencyReport& AReport);
std::string CharacterStudioSafetyDetails(int ACharacterSetIndex, const TCharacterStudioDependencyReport& AReport);
// Overwriting characters of a protected or shared set, or of one other screens, tiles or maps use,
// is asked about first.
bool CharacterStudioNeedsOverwriteQuestion(const TCharacterStudioDependencyReport& AReport, int AOverwriteCount);
std::string CharacterStudioOverwriteQuestion(const TCharacterStudioDependencyReport& AReport, int AOverwriteCount);
// Characters with working changes that the target leaves out.
int CharacterStudioDiscardedChanges(const TCharacterEditDocument& ADocument, const TCharacterSelection& ATarget);
std::string CharacterStudioDiscardQuestion(int ACount);

} // namespace orvik
