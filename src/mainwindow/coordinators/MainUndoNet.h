#pragma once
// The net under every undo step. Whatever a step does, its push goes through the session, which
// keeps the steps opened since the last look (TEditorSession::OpenUndoSteps). Once control is back
// in the event loop the first of them was pushed from, and the step's work is over, the project is
// judged once as the save judges it (JudgeProjectFile): steps after which the save would refuse
// the project are taken back whole and say why (a limit and by how much, or the writer's reason);
// otherwise the steps are closed and nothing happens. The checks before a step stay where a dialog
// must keep what was typed; the net catches every step that has none.
//
// A project the save already refused before the steps (an older file, a step of long ago) is not
// their fault: they are taken back only when the save would refuse it by more (a total past its
// limit grown, a rule broken more often). The verdict before the steps is the one the last check
// made, unless the document changed since outside a step (undo, redo, a file opened): then it is
// made as the next step opens, before it changes anything. Steps whose history is cleared (a
// document replaced) are no longer open: what undo cannot reach is not taken back.
//
// A step whose work runs the event loop (a progress bar, a modal run inside it, a stroke drawn
// point by point) is judged once, after the work: the check waits while a modal run started inside
// the step goes on, while the window holds the net (Hold) and while it says the step's work goes
// on. A step that cannot be taken back is said, with the way back.
//
// Steps whose work could not be done (TEditorSession::RefuseOpenUndoSteps: a picture whose
// characters could not be made) are taken back whole at the check whatever the verdict, and the
// reason is said once.
#include "model/EditorSession.h"
#include "model/files/ProjectFileVerdict.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvik {

// Why the steps named (undo descriptions, oldest first) must be taken back: the project judged
// ABefore them (none: not known, taken as saved) and AAfter them; none when they stay.
std::optional<std::string> UndoNetRefusal(const std::optional<TProjectFileVerdict>& ABefore,
                                          const TProjectFileVerdict& AAfter, const std::vector<std::string>& ASteps);
// What is said when those steps cannot be taken back: why the save refuses, and the way back.
std::string UndoNetKeptText(const std::string& ARefusal, const std::vector<std::string>& ASteps);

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
    // The work of a step goes on over several events (a stroke still drawn).
    std::function<bool()> StepWorkGoing;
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
    // ModalEnded, while held for Release, while the step's work goes on for WorkMayHaveEnded; with
    // open steps it takes refused ones back, or judges the project once and takes them back or
    // closes them. The refusal is shown as an error after the window shows the state taken back;
    // steps that cannot be taken back are kept and said so.
    void Check();

    // The work of a step runs the event loop (its progress is shown): the check waits until the
    // last hold is released, then is posted again.
    void Hold();
    void Release();
    // The step's work that StepWorkGoing told of may be over: a check that waited for it is posted
    // (and waits again if it is not).
    void WorkMayHaveEnded();
    // The open steps were refused: the check is posted.
    void StepsRefused() { Post(); }

private:
    int Level() const;
    void Post();
    std::vector<std::string> OpenStepNames() const;

    TEditorSession& FSession;
    TEditorSessionSubscription FSubscription;
    TMainUndoNetPort FPort;
    TProjectFileVerdict Judge();
    void TakeBackRefused(const std::string& AReason, const std::vector<std::string>& ASteps);

    // The verdict as the oldest open step found the project (or as the last check left it); none:
    // not known.
    std::optional<TProjectFileVerdict> FBefore;
    // What the checks found in grids that did not change since.
    TProjectFileVerdictCache FCache;
    int FHolds = 0;
    bool FWaitingForRelease = false;
    // The shallowest modal level a step since the last check was pushed from.
    std::optional<int> FOpenLevel;
    bool FPosted = false;
    bool FWaitingForModalEnd = false;
    bool FWaitingForWork = false;
    // A posted call that finds the net gone does nothing.
    std::shared_ptr<TMainUndoNet*> FSelf;
};

} // namespace orvik
