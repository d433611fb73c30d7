#pragma once
// What the studio's block commands do to the edit document and to the source document: the
// pixel operations of the tool panel, writing the changed characters back, and moving the block
// to a private copy of its set.
#include "characters/CharacterBlockExchange.h"
#include "characters/CharacterEditDocument.h"
#include "characters/CharacterStudioSafety.h"
#include "model/Geometry.h"

#include <cstdint>
#include <functional>
#include <string>

namespace orvik {

// Operation numbers of the tool panel's buttons.
inline constexpr int csoCopy = 8;
inline constexpr int csoCut = 9;
inline constexpr int csoPaste = 10;
inline constexpr int csoSwapColors = 11;

struct TCharacterStudioOperationSettings {
    bool RollWrap = true;
    TPoint ShadowOffset{1, 1};
    int ActiveColor = 1;
};

// Runs a pixel operation. Copy, cut, paste and the colour swap need the window: false.
bool RunCharacterStudioOperation(TCharacterEditDocument& ADocument, int ANumber, const TRect& ARect,
                                 TCharacterEditScope AScope, const TCharacterStudioOperationSettings& ASettings);

// The pair the colour swap offers first: the active colour and 0, or 0 and 1.
void CharacterStudioSwapColorProposal(int AActiveColor, int AHighestValue, int& AFirst, int& ASecond);

// Layout of a block copied from ARect, in whole characters.
TCharacterBlockExchangeInfo CharacterStudioCopyInfo(const TCharacterEditDocument& ADocument, const TRect& ARect,
                                                    bool ACharacterAttribute, bool AProportionalPixels);

struct TCharacterStudioCommitResult {
    bool Written = false;
    // Characters changed in the source since the block was taken; nothing is written then.
    int ConflictCount = 0;
    TCharacterSelection Changes;
};

// Writes the changed characters and marks every set of the block as kept by the optimiser.
// ABeforeWrite runs right before the first write and only when something will be written.
TCharacterStudioCommitResult CommitCharacterStudioChanges(TCharacterEditDocument& ADocument,
                                                          const std::function<void()>& ABeforeWrite);
std::string CharacterStudioConflictMessage(int AConflictCount);

// Why the block's characters can no longer be written back, if they cannot.
enum class TCharacterStudioSourceLoss : std::uint8_t { cslNone, cslSetDeleted, cslCharacterModeLeft, cslSetsRenumbered };
// What the source document shows: a screen out of the character modes keeps no sets at all.
TCharacterStudioSourceLoss CharacterStudioSourceLoss(const TCharacterEditDocument& ADocument);
// The warning for a loss; empty for none.
std::string CharacterStudioSourceLossMessage(TCharacterStudioSourceLoss ALoss, int ACharacterSetIndex);

// Moves the block to a new, unshared copy of its set, keeping pending edits pending, and returns
// the new set. AAfterMove runs once the move holds; when anything fails, AAfterMove included,
// the source document and the block are put back and the error goes on.
int MoveCharacterBlockToSetCopy(TCharacterEditDocument& ADocument, int ACharacterSetIndex,
                                const std::function<void()>& ABeforeWrite,
                                const std::function<void(int ANewSet)>& AAfterMove);

// The report of a set after the block moved to it (no project, no tiles).
TCharacterStudioDependencyReport CharacterStudioBlockReport(const TCharacterEditDocument& ADocument, int ASetIndex);

} // namespace orvik
