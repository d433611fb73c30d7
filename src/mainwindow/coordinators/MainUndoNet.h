#pragma once
// The net under every undo step. Whatever a step does, its push goes through the session, which
// keeps the steps opened since the last look (TEditorSession::OpenUndoSteps). Once control is back
// in the event loop the first of them was pushed from, the project is measured once: a step that
// left it beyond a limit of the project file is taken back whole and says which limit and by how
// much; otherwise the steps are closed and nothing happens. The checks before a step stay where a
// dialog must keep what was typed; the net catches every step that has none.
//
// A project already beyond a limit before the steps (an older file, a step of long ago) is not
// their fault: they are taken back only when they make larger a total that ends beyond its limit,
// the rule the checks before a step follow. The totals before the steps are those the last check
// measured, unless the document changed since outside a step (undo, redo, a file opened): then
// they are measured as the next step opens, before it changes anything. Steps whose history is
// cleared (a document replaced) are no longer open: what undo cannot reach is not taken back.
#include "model/EditorSession.h"
#include "model/files/ProjectFileLimits.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvik {

// Why the steps named (undo descriptions, oldest first) must be taken back: the project measured
// ABefore them (none: not known, taken as within the limits) and AAfter them; none when they stay.
std::optional<std::string> UndoNetRefusal(const std::optional<TProjectFileTotals>& ABefore,
                                          const TProjectFileTotals& AAfter, const std::vector<std::string>& ASteps);

// What the net needs of the window. An empty slot: level 0, nothing posted (the check waits for
// Check), no step taken back.
struct TMainUndoNetPort {
    // The modal runs in progress.
    std::function<int()> ModalLevel;
    // Runs the call later from the event loop, after the handler running now has returned.
    std::function<void(std::function<void()> ACall)> Post;
    // Writes the open steps' snapshots back into the window, the oldest last, and discards the
    // steps (TEditorSession::DiscardOpenUndoSteps); false when that cannot be done (they stay).
    std::function<bool()> TakeBackOpenSteps;
};

class TMainUndoNet {
public:
    // Listens to the session's change notice; the owner calls StepOpened from the session's hook.
    explicit TMainUndoNet(TEditorSession& ASession);
    TMainUndoNet(const TMainUndoNet&) = delete;
    TMainUndoNet& operator=(const TMainUndoNet&) = delete;

    void Configure(const TMainUndoNetPort& APort);

    // A step was pushed: the check is posted, to run at the shallowest modal level a step since
    // the last check was pushed from.
    void StepOpened();
    // A modal run ended: a check that came while a modal run inside a step went on is posted again
    // once the level is back.
    void ModalEnded();
    // The check itself (also run by the posted call): inside a deeper modal run it waits for
    // ModalEnded; with open steps it measures the project once and takes them back or closes them.
    // The refusal is shown as an error after the window shows the state taken back.
    void Check();

private:
    int Level() const;
    void Post();
    std::vector<std::string> OpenStepNames() const;

    TEditorSession& FSession;
    TEditorSessionSubscription FSubscription;
    TMainUndoNetPort FPort;
    // The totals as the oldest open step found them (or as the last check left them); none: not known.
    std::optional<TProjectFileTotals> FBefore;
    // The shallowest modal level a step since the last check was pushed from.
    std::optional<int> FOpenLevel;
    bool FPosted = false;
    bool FWaitingForModalEnd = false;
    // A posted call that finds the net gone does nothing.
    std::shared_ptr<TMainUndoNet*> FSelf;
};

} // namespace orvik
