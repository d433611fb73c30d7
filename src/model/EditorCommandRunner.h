#pragma once
// The one way an undoable command changes the session: ask (when the command has a question),
// push the undo step, execute, notify. A command that is declined, fails or changes nothing leaves
// no undo step behind and the redo stack as it was; a command that changed something clears the
// redo stack and is reported once through the session's change notice.
#include "model/EditorSession.h"

#include <cstdint>
#include <functional>
#include <string>

namespace orvik {

// Carries a ready plan out and returns what it changed; a change without parts means nothing.
using TEditorCommandExecutor = std::function<TEditorSessionChange()>;

struct TEditorCommand {
    // The undo step's description (a blank one is numbered by the undo stack).
    std::string Description;
    // Asked before anything changes, the text ready to show; empty: nothing to ask.
    std::string Question;
    TEditorCommandExecutor Execute;
};

// Answers a command's question; true for yes. An empty one answers no, so nothing changes.
using TEditorCommandConfirm = std::function<bool(const std::string& AQuestion)>;

enum class TEditorCommandResult : std::uint8_t { ecrDeclined, ecrUnchanged, ecrDone };

// A done command marks the document modified; its notice is its change plus the history (and the
// metadata when the modified flag changed). An exception from the executor passes on after the
// live state was put back from the pushed step and the step removed; one from an observer passes
// on with the command done. A command without executor asks, pushes and changes nothing.
TEditorCommandResult RunEditorCommand(TEditorSession& ASession, const TEditorCommand& ACommand,
                                      const TEditorCommandConfirm& AConfirm);

} // namespace orvik
