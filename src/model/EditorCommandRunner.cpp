#include "model/EditorCommandRunner.h"

namespace orvik {

TEditorCommandResult RunEditorCommand(TEditorSession& ASession, const TEditorCommand& ACommand,
                                      const TEditorCommandConfirm& AConfirm)
{
    if (!ACommand.Execute) return TEditorCommandResult::ecrUnchanged;
    if (!ACommand.Question.empty() && !(AConfirm && AConfirm(ACommand.Question)))
        return TEditorCommandResult::ecrDeclined;

    ASession.PushUndoStep(ACommand.Description, ACommand.Selection);
    TEditorSessionChange change;
    try {
        change = ACommand.Execute();
    } catch (...) {
        ASession.TakeBackUndoStep();
        throw;
    }
    if (change.Parts().Empty()) {
        ASession.TakeBackUndoStep();
        return TEditorCommandResult::ecrUnchanged;
    }
    ASession.ClearRedoSteps();
    change.Merge(TEditorSessionChange::Create({TEditorSessionChangePart::escHistory}));
    ASession.NotifyChange(change);
    return TEditorCommandResult::ecrDone;
}

} // namespace orvik
