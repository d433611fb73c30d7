#pragma once
// The studio's own undo and redo: whole edit states, kept apart from the main editor's history,
// so that nothing reaches the character document before the user applies the block.
#include "characters/CharacterEditDocument.h"
#include "model/Geometry.h"

#include <memory>
#include <vector>

namespace orvik {

inline constexpr int CharacterStudioHistoryLimit = 100;

// Works on lists its owner keeps (the studio window holds them as fields).
class TCharacterStudioHistory {
public:
    using TStateList = std::vector<std::unique_ptr<TCharacterEditState>>;

    // APendingInvalidRect: the canvas pixels the owner repainted while the change is open; they
    // are repainted again when it ends.
    TCharacterStudioHistory(TStateList& AUndoStack, TStateList& ARedoStack,
                            std::unique_ptr<TCharacterEditState>& APendingState, TRect& APendingInvalidRect)
        : FUndoStack(AUndoStack), FRedoStack(ARedoStack), FPendingState(APendingState),
          FPendingInvalidRect(APendingInvalidRect)
    {
    }

    // Keeps the earliest state when a change is already open, so nested calls make one step.
    void Begin(const TCharacterEditDocument& ADocument);
    // False without an open change. Otherwise ARepaint is what the change touched (empty when
    // nothing did); a change that left the document as it was adds no step.
    bool End(const TCharacterEditDocument& ADocument, TRect& ARepaint);
    // Puts the document back as the open change found it; false when none was open.
    bool Cancel(TCharacterEditDocument& ADocument);
    void Clear();
    // Every kept state follows the deletion of the source's set ADeletedIndex, as the document did.
    void FollowCharacterSetDeletion(int ADeletedIndex);

    // Both close an open change first (undo only) and restore the document; false when the
    // list is empty.
    bool Undo(TCharacterEditDocument& ADocument);
    bool Redo(TCharacterEditDocument& ADocument);

    int UndoCount() const { return static_cast<int>(FUndoStack.size()); }
    int RedoCount() const { return static_cast<int>(FRedoStack.size()); }
    // A seam for tests: whether a change is open; the studio just begins and ends them.
    bool IsPending() const { return FPendingState != nullptr; }

private:
    static bool Step(TCharacterEditDocument& ADocument, TStateList& AFrom, TStateList& ATo);

    TStateList& FUndoStack;
    TStateList& FRedoStack;
    std::unique_ptr<TCharacterEditState>& FPendingState;
    TRect& FPendingInvalidRect;
};

} // namespace orvik
