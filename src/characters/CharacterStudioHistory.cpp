/*
 * Turns edits of the working document into undo steps made of whole captured states. Begin keeps
 * the state from before a change; End drops it when nothing differs, or else makes it the newest
 * undo step and empties the redo list. Undo and Redo share Step, which exchanges the document's
 * present state for the newest entry of one list. The lists and the pending state belong to the
 * owner and are reached by reference.
 */
#include "characters/CharacterStudioHistory.h"

#include <algorithm>

namespace orvik::character_studio_history_cpp {
namespace {

TRect Union(const TRect& A, const TRect& B)
{
    // An empty rectangle is passed over, as its edges could stretch the result; {2,3,4,5} with
    // {6,1,8,4} gives {2,1,8,5}.
    if (A.IsEmpty()) return B;
    if (B.IsEmpty()) return A;
    return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom)};
}

} // namespace
} // namespace orvik::character_studio_history_cpp

namespace orvik {

void TCharacterStudioHistory::Begin(const TCharacterEditDocument& ADocument)
{
    if (FPendingState) return;
    FPendingState = ADocument.CaptureState();
    FPendingInvalidRect = {};
}

bool TCharacterStudioHistory::End(const TCharacterEditDocument& ADocument, TRect& ARepaint)
{
    ARepaint = {};
    if (!FPendingState) return false;
    ARepaint = character_studio_history_cpp::Union(ADocument.ChangedRectComparedTo(FPendingState.get()),
                                                   FPendingInvalidRect);
    if (ADocument.StateEquals(FPendingState.get())) {
        FPendingState.reset();
    } else {
        // At 100 steps the oldest, at the front, makes room. Undo and redo move one entry across
        // at a time, so they need no limit of their own.
        if (FUndoStack.size() >= static_cast<std::size_t>(CharacterStudioHistoryLimit)) FUndoStack.erase(FUndoStack.begin());
        FUndoStack.push_back(std::move(FPendingState));
        FRedoStack.clear();
    }
    FPendingInvalidRect = {};
    return true;
}

bool TCharacterStudioHistory::Cancel(TCharacterEditDocument& ADocument)
{
    if (!FPendingState) return false;
    // Taken out of the field first, so the change counts as closed even if restoring throws.
    const std::unique_ptr<TCharacterEditState> state = std::move(FPendingState);
    FPendingInvalidRect = {};
    ADocument.RestoreState(state.get());
    return true;
}

void TCharacterStudioHistory::Clear()
{
    FPendingState.reset();
    FPendingInvalidRect = {};
    FUndoStack.clear();
    FRedoStack.clear();
}

void TCharacterStudioHistory::FollowCharacterSetDeletion(int ADeletedIndex)
{
    // The pending state is in neither list and needs its own call.
    if (FPendingState) orvik::FollowCharacterSetDeletion(FPendingState->FSelection, ADeletedIndex);
    for (TStateList* list : {&FUndoStack, &FRedoStack})
        for (const std::unique_ptr<TCharacterEditState>& state : *list)
            orvik::FollowCharacterSetDeletion(state->FSelection, ADeletedIndex);
}

bool TCharacterStudioHistory::Step(TCharacterEditDocument& ADocument, TStateList& AFrom, TStateList& ATo)
{
    if (AFrom.empty()) return false;
    // Captured before the restore overwrites it; this is the way back for the opposite step.
    std::unique_ptr<TCharacterEditState> current = ADocument.CaptureState();
    // The entry leaves its list only once the document took it.
    ADocument.RestoreState(AFrom.back().get());
    AFrom.pop_back();
    ATo.push_back(std::move(current));
    return true;
}

bool TCharacterStudioHistory::Undo(TCharacterEditDocument& ADocument)
{
    // Tested before Cancel: with nothing to undo, an open change stays open. Otherwise that change
    // is dropped and the last finished step is undone as well.
    if (FUndoStack.empty()) return false;
    Cancel(ADocument);
    return Step(ADocument, FUndoStack, FRedoStack);
}

bool TCharacterStudioHistory::Redo(TCharacterEditDocument& ADocument)
{
    return Step(ADocument, FRedoStack, FUndoStack);
}

} // namespace orvik
