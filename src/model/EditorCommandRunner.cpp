#include "model/EditorCommandRunner.h"

namespace orvik {

TEditorCommandResult RunEditorCommand(TEditorSession& ASession, const TEditorCommand& ACommand,
                                      const TEditorCommandConfirm& AConfirm)
{
    if (!ACommand.Execute) return TEditorCommandResult::ecrUnchanged;
    if (!ACommand.Question.empty() && !(AConfirm && AConfirm(ACommand.Question)))
        return TEditorCommandResult::ecrDeclined;

    ASession.PushUndoStep(ACommand.Description);
    TEditorSessionChange change;
    try {
        change = ACommand.Execute();
    } catch (...) {
        // An executor may fail halfway: the snapshot puts back what it had already changed.
        try {
            ASession.RollBackUndoStep();
        } catch (...) {
            // The executor's error is the one to report.
        }
        throw;
    }
    if (change.Parts().IsEmpty()) {
        ASession.TakeBackUndoStep();
        return TEditorCommandResult::ecrUnchanged;
    }
    ASession.CommitUndoStep(change);
    return TEditorCommandResult::ecrDone;
}

} // namespace orvik
