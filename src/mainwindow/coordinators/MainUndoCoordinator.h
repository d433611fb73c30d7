#pragma once
// The one place where the main window pushes undo states and steps through undo and redo. The
// stacks are the session's; this decides what a snapshot holds (with or without the project of
// screens), keeps redo consistent, suppresses pushes while told to, and after a restore brings
// the canvas, the world-map workspace and the window back in line. It also holds the net under
// every step (MainUndoNet.h) and takes back the steps the net refuses.
#include "mainwindow/coordinators/MainUndoNet.h"
#include "model/SelectionRegion.h"
#include "workspaces/EditorWorkspaceState.h"
#include "workspaces/ScreenWorkspaceController.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace orvik {

class TEditorSession;
class TEditorSessionChange;
class TScreenDocument;
class TUndoManager;
class TUndoState;
class TWorkspaceStateController;
class TWorldMapWorkspaceController;

// The window's side of undo. An empty slot is skipped.
struct TMainUndoUiPort {
    // Copies the live session into the active screen of the project.
    std::function<void()> CaptureActiveScreen;
    // The name of the next undo state: the current place or operation.
    std::function<void(std::string& ADescription)> QueryDescription;
    std::function<void()> SyncColorRegisters;
    std::function<void(bool AForce)> SyncCharacterDocument;
    // The active screen's layout follows the restored character document (layout view only).
    std::function<void()> SyncActiveScreenLayout;
    std::function<void(TEditorWorkspaceState AState)> SetWorkspaceState;
    std::function<void()> InvalidateScreenPreviews;
    std::function<void(bool AForce)> UpdateCanvasSize;
    std::function<void()> UpdateSlotPanels;
    std::function<void()> InvalidateViews;
    std::function<void()> RefreshDliWindows;
    std::function<void()> RefreshPmgWindow;
    std::function<void(TWorkspacePreviewTargets ATargets)> RefreshWorkspacePreviews;
    std::function<void()> UpdateTopModeButtons;
    std::function<void()> UpdateWindowCaption;
    std::function<void()> UpdateStatus;
    // The main canvas: its floating block and paste preview are dropped before a restore; its
    // selection goes into every snapshot and comes back with the restore.
    std::function<void()> CanvasFreeMoveBlock;
    std::function<void(bool AActive)> CanvasSetPastePreview;
    std::function<TSelectionRegion()> CanvasSelection;
    std::function<void(const TSelectionRegion& ARegion)> CanvasTakeSelection;
    // The size edits of the window.
    std::function<void(std::int32_t AWidth, std::int32_t AHeight)> ShowImageSize;
    // In the tile, map and layout editors: the grid being edited is there.
    std::function<bool()> EditedGridExists;
    // Leaves the tile, map or layout editor the way its own button does.
    std::function<void()> LeaveGridEditor;
    // Enters that editor again the way its own button does, when its grid is there.
    std::function<void(TEditorWorkspaceState AState)> ReturnToGridEditor;
    // The screen lists mark this screen: the active one that a project state brought back.
    std::function<void(std::uint32_t AScreenId)> SelectScreen;
    // Shows another screen of the project the way the screen list opens it, keeping the history.
    // It may be refused (the screen stays) and may itself add a step (a pending text applied).
    std::function<void(std::uint32_t AScreenId)> OpenScreen;
    // The net's side: the modal runs in progress, and a call run later from the event loop once
    // the handler running now has returned. Without Post the net checks only when told to.
    std::function<int()> ModalLevel;
    std::function<void(std::function<void()> ACall)> Post;
    // A step's work goes on over several events: a stroke is still being drawn.
    std::function<bool()> StepWorkGoing;
};

class TMainUndoCoordinator {
public:
    // The collaborators are borrowed; any null raises EArgumentNilException. The session's hook of
    // opened steps is this one's until it is destroyed.
    TMainUndoCoordinator(TEditorSession* ASession, TWorldMapWorkspaceController* AWorldMapWorkspace,
                         TWorkspaceStateController* AWorkspaceState);
    ~TMainUndoCoordinator();
    TMainUndoCoordinator(const TMainUndoCoordinator&) = delete;
    TMainUndoCoordinator& operator=(const TMainUndoCoordinator&) = delete;

    // Must run before the first undo or redo; pushes work before it.
    void ConfigureRuntime(const TMainUndoUiPort& AUi);
    void SetCaptureSuppressed(bool AValue) { FCaptureSuppressed = AValue; }

    // The everyday push; it takes the project in the world-map workspace and in the layout view,
    // whose grid is the active screen's layout. Clears redo.
    void PushUndo();
    // A push with the project of screens and world maps. Clears redo.
    void PushProjectUndo(const std::string& ADescription);
    // For an edit that may turn out to change nothing: pushed as PushUndo pushes, but redo is kept
    // until EndPendingUndo: a change then clears redo, no change takes the step back. Nothing
    // pushed (capture suppressed) leaves EndPendingUndo nothing to do.
    void PushPendingUndo();
    void EndPendingUndo(bool AChanged);
    // Each step moves the newest state to the other stack, writes it back and sends the session's
    // change notice of what it restored; an empty stack ends the steps. The screen a state was
    // taken on is shown first (for a project state, when the project still has it and no world
    // map is shown); when it cannot be shown the steps end. A picture state whose screen is gone
    // has nowhere to go: it is dropped without counting. An editor whose grid the step took away
    // is left. A step whose restore fails leaves both stacks and the session as they were before
    // it (its screen stays shown) and raises on. The redo of a step whose undo left an editor
    // enters that editor again. A step that showing the screen adds on top (a pending text
    // applied on the screen left) stays the newest: the state aimed at is taken from beneath it
    // and the added step keeps its screen's change. Steps not yet checked by the net are checked
    // first.
    void UndoSteps(int ACount);
    void RedoSteps(int ACount);

    // The net: the window tells it of every modal run that ends.
    void ModalEnded() { FNet.ModalEnded(); }
    // The net waits while the work of a step runs the event loop (its progress shown): the step is
    // judged once the work is over. Every hold is released.
    void HoldNet() { FNet.Hold(); }
    void ReleaseNet() { FNet.Release(); }
    // The window's StepWorkGoing may have turned false.
    void StepWorkMayHaveEnded() { FNet.WorkMayHaveEnded(); }
    // The work of the open steps could not be done (AReason): they are taken back whole once the
    // event loop runs and their work is over, and the reason is said once. False when no step is
    // open, or while a step is being written back (the error is then the caller's).
    bool RefuseOpenSteps(const std::string& AReason);

private:
    struct TRollback;

    std::string QueryUndoDescription() const;
    // The world map and the layout view edit what lives in the project.
    bool EverydayPushTakesProject() const;
    // What a snapshot takes, the live screen and the canvas selection brought into the session
    // first. ARenamesDocument: the state keeps the document's name, which restoring it gives back.
    TUndoPushOptions PrepareState(bool AWithProject, const std::string& ADescription, bool ARenamesDocument = false);
    // A new step, through the session.
    void PushStep(bool AWithProject, const std::string& ADescription);
    // The net's hook: the redo side as the first open step found it.
    void StepOpened();
    // Writes the open steps back as undo does, newest first, and discards them; false (the live
    // state as it was) when the screen of one cannot be shown.
    bool TakeBackOpenSteps();
    void Step(TUndoManager& AFrom, TUndoManager& ATo, int ACount);
    enum class TStepScreen { Shown, Gone, Refused };
    TStepScreen ShowScreenOf(const TUndoState& AState);
    // AKeep: a screen that a project restore leaves as given (a newer step than the state's,
    // taken on it, stays).
    TEditorSessionChange RestoreState(const TUndoState& AState, const TScreenDocument* AKeep = nullptr);
    // Puts a state popped from above the one just taken back on top again.
    void PushAbove(TUndoManager& AManager, std::unique_ptr<TUndoState> AState);
    void RefreshWindow();
    TRollback TakeRollback() const;
    void RollBack(const TRollback& ARollback);

    TEditorSession* FSession;
    TWorldMapWorkspaceController* FWorldMapWorkspace;
    TWorkspaceStateController* FWorkspaceState;
    TMainUndoUiPort FUi;
    // The states on the redo stack whose undo left an editor, with that editor. Every state on the
    // redo stack was pushed by an undo step, which sets or drops its entry.
    std::map<const TUndoState*, TEditorWorkspaceState> FLeftEditors;
    // FLeftEditors as the oldest open step found it: the redo states come back with a take-back.
    std::map<const TUndoState*, TEditorWorkspaceState> FLeftEditorsBeforeOpenSteps;
    TMainUndoNet FNet;
    // Set by ConfigureRuntime: a restore needs the window's side.
    bool FRuntimeConfigured = false;
    bool FCaptureSuppressed = false;
    bool FPendingPushed = false;
    // Undo, redo or a take-back is writing a state back.
    bool FRestoring = false;
};

} // namespace orvik
