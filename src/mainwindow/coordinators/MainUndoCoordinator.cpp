#include "mainwindow/coordinators/MainUndoCoordinator.h"

#include "mainwindow/WorkspaceStateController.h"
#include "model/EditorSession.h"
#include "model/ScreenWorldModel.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "workspaces/WorldMapWorkspaceController.h"

#include <memory>
#include <optional>
#include <utility>

namespace orvik {

namespace {

TEditorSession* RequireSession(TEditorSession* ASession, TWorldMapWorkspaceController* AWorldMapWorkspace,
                               TWorkspaceStateController* AWorkspaceState)
{
    if (ASession == nullptr || AWorldMapWorkspace == nullptr || AWorkspaceState == nullptr)
        throw EArgumentNilException(AppMessageText("Koordynator Undo wymaga kompletnego stanu dokumentu."));
    return ASession;
}

// Set for the scope's life.
class TScopedFlag {
public:
    explicit TScopedFlag(bool& AFlag) : FFlag(AFlag), FBefore(std::exchange(AFlag, true)) {}
    ~TScopedFlag() { FFlag = FBefore; }
    TScopedFlag(const TScopedFlag&) = delete;
    TScopedFlag& operator=(const TScopedFlag&) = delete;

private:
    bool& FFlag;
    bool FBefore;
};

} // namespace

// What a failed step must put back: the session (picture, documents, settings, project and its
// active screen), the world-map workspace, the canvas selection and the workspace.
struct TMainUndoCoordinator::TRollback {
    std::unique_ptr<TUndoState> Live;
    std::uint8_t MaxPixelValue = 3;
    TEditorDocumentSettings Settings;
    std::unique_ptr<TScreenWorldProject> Project;
    std::uint32_t ActiveScreenId = 0;
    std::uint32_t SessionWorldMapId = 0;
    std::uint32_t SessionWorldScreenId = 0;
    std::uint32_t SelectedMapId = 0;
    std::uint32_t SelectedScreenId = 0;
    TWorldMapViewState ViewState;
    std::uint32_t ReturnMapId = 0;
    std::uint32_t ReturnScreenId = 0;
    std::uint32_t ScreenPreviewMapId = 0;
    TEditorWorkspaceState WorkspaceState = TEditorWorkspaceState::ewsGraphics;
    bool HasCanvasSelection = false;
    TSelectionRegion CanvasSelection;
};

TMainUndoCoordinator::TMainUndoCoordinator(TEditorSession* ASession, TWorldMapWorkspaceController* AWorldMapWorkspace,
                                           TWorkspaceStateController* AWorkspaceState)
    : FSession(RequireSession(ASession, AWorldMapWorkspace, AWorkspaceState)), FWorldMapWorkspace(AWorldMapWorkspace),
      FWorkspaceState(AWorkspaceState), FNet(*ASession)
{
    FSession->SetUndoStepOpenedHook([this] { StepOpened(); });
    TMainUndoNetPort net;
    net.ModalLevel = [this] { return FUi.ModalLevel ? FUi.ModalLevel() : 0; };
    net.Post = [this](std::function<void()> ACall) {
        if (FUi.Post) FUi.Post(std::move(ACall));
    };
    net.TakeBackOpenSteps = [this] { return TakeBackOpenSteps(); };
    net.StepWorkGoing = [this] { return FUi.StepWorkGoing && FUi.StepWorkGoing(); };
    FNet.Configure(net);
}

TMainUndoCoordinator::~TMainUndoCoordinator() { FSession->SetUndoStepOpenedHook({}); }

void TMainUndoCoordinator::ConfigureRuntime(const TMainUndoUiPort& AUi)
{
    FUi = AUi;
    FRuntimeConfigured = true;
}

void TMainUndoCoordinator::StepOpened()
{
    if (FSession->OpenUndoSteps().size() == 1) FLeftEditorsBeforeOpenSteps = FLeftEditors;
    FNet.StepOpened();
}

bool TMainUndoCoordinator::RefuseOpenSteps(const std::string& AReason)
{
    if (FRestoring || !FSession->RefuseOpenUndoSteps(AReason)) return false;
    FNet.StepsRefused();
    return true;
}

bool TMainUndoCoordinator::TakeBackOpenSteps()
{
    if (!FSession->HasOpenUndoSteps()) return false;
    const TScopedFlag restoring(FRestoring);
    // Newest first, as undo would write them back: a picture state brings back the picture, a
    // project state the project, and each goes back on its own screen.
    const std::vector<const TUndoState*> open = FSession->OpenUndoSteps();
    const TRollback rollback = TakeRollback();
    TEditorSessionChange change;
    try {
        for (auto state = open.rbegin(); state != open.rend(); ++state) {
            if (ShowScreenOf(**state) != TStepScreen::Shown) {
                RollBack(rollback);
                return false;
            }
            change.Merge(RestoreState(**state));
        }
    } catch (...) {
        RollBack(rollback);
        throw;
    }
    change.Merge(FSession->DiscardOpenUndoSteps());
    FLeftEditors = std::move(FLeftEditorsBeforeOpenSteps);
    FLeftEditorsBeforeOpenSteps.clear();
    FSession->NotifyChange(change);
    return true;
}

std::string TMainUndoCoordinator::QueryUndoDescription() const
{
    std::string description;
    if (FUi.QueryDescription) FUi.QueryDescription(description);
    return description;
}

void TMainUndoCoordinator::PushUndo()
{
    if (FCaptureSuppressed) return;
    PushStep(EverydayPushTakesProject(), QueryUndoDescription());
    // A new change makes the undone steps unreachable.
    FSession->RedoManager().Clear();
    FLeftEditors.clear();
}

bool TMainUndoCoordinator::EverydayPushTakesProject() const
{
    return FWorkspaceState->IsWorldMap() || FWorkspaceState->IsScreenLayout();
}

void TMainUndoCoordinator::PushProjectUndo(const std::string& ADescription)
{
    if (FCaptureSuppressed) return;
    PushStep(true, ADescription);
    FSession->RedoManager().Clear();
    FLeftEditors.clear();
}

void TMainUndoCoordinator::PushPendingUndo()
{
    if (FCaptureSuppressed) return;
    PushStep(EverydayPushTakesProject(), QueryUndoDescription());
    FPendingPushed = true;
}

void TMainUndoCoordinator::EndPendingUndo(bool AChanged)
{
    if (!std::exchange(FPendingPushed, false)) return;
    if (!AChanged) {
        // Also brings back the oldest step the push dropped at the history's limit.
        FSession->TakeBackUndoStep();
        return;
    }
    FSession->RedoManager().Clear();
    FLeftEditors.clear();
}

void TMainUndoCoordinator::PushStep(bool AWithProject, const std::string& ADescription)
{
    FSession->PushUndoStep(PrepareState(AWithProject, ADescription));
}

TUndoPushOptions TMainUndoCoordinator::PrepareState(bool AWithProject, const std::string& ADescription,
                                                    bool ARenamesDocument)
{
    if (AWithProject) {
        // The project copy must hold the live screen.
        if (FUi.CaptureActiveScreen) FUi.CaptureActiveScreen();
        FSession->SetSelectedWorldMapId(FWorldMapWorkspace->SelectedMapId());
        FSession->SetSelectedWorldScreenId(FWorldMapWorkspace->SelectedScreenId());
    }
    // The snapshot reads the selection from the session; the canvas holds the one being edited.
    if (FUi.CanvasSelection) FSession->SetSelection(FUi.CanvasSelection());
    TUndoPushOptions options(AWithProject ? UndoProjectDocuments : UndoPictureDocuments, ADescription);
    if (ARenamesDocument) options.DocumentFileName = FSession->CurrentFileName();
    return options;
}

void TMainUndoCoordinator::UndoSteps(int ACount)
{
    // A step beyond a limit never reaches the redo stack.
    FNet.Check();
    Step(FSession->UndoManager(), FSession->RedoManager(), ACount);
}

void TMainUndoCoordinator::RedoSteps(int ACount)
{
    FNet.Check();
    Step(FSession->RedoManager(), FSession->UndoManager(), ACount);
}

void TMainUndoCoordinator::Step(TUndoManager& AFrom, TUndoManager& ATo, int ACount)
{
    const bool redo = &AFrom == &FSession->RedoManager();
    for (int i = 0; i < ACount;) {
        const TUndoState* state = AFrom.Newest();
        if (state == nullptr) return;
        const TStepScreen screen = ShowScreenOf(*state);
        if (screen == TStepScreen::Refused) return;
        if (screen == TStepScreen::Gone) {
            FLeftEditors.erase(state);
            AFrom.Pop();
            FSession->NotifyChange(TEditorSessionChange::Create({TEditorSessionChangePart::escHistory}));
            continue;
        }
        // Showing the screen may have added a step of its own: a pending text applied on the
        // screen left. The key does not aim at it: it stays the newest, and the state the key
        // aims at is taken from beneath it. Any other change of the stacks has the newest state
        // looked at again.
        std::unique_ptr<TUndoState> added;
        if (state != AFrom.Newest() && AFrom.Newest() != nullptr) {
            added = AFrom.Pop();
            if (state != AFrom.Newest()) AFrom.PushPopped(std::move(added));
        }
        if (state != AFrom.Newest()) continue;
        ++i;
        const TScopedFlag restoring(FRestoring);
        const TEditorWorkspaceState before = FWorkspaceState->State();
        // The state stays on its stack until it has been written back, so a failure loses no step.
        const TRollback rollback = TakeRollback();
        bool pushed = false;
        TEditorSessionChange change;
        try {
            // A step that renamed the document renames it again when it is redone.
            ATo.PushWithRegion(FSession->LiveDocument(),
                               PrepareState(state->ScreenWorldProject != nullptr, state->Description,
                                            state->DocumentFileName.has_value()));
            pushed = true;
            // The screen the added step changed keeps that change through a project restore; the
            // state just pushed holds it.
            const TScreenDocument* keep = nullptr;
            if (added && state->ScreenWorldProject && ATo.Newest()->ScreenWorldProject)
                keep = ATo.Newest()->ScreenWorldProject->FindScreenById(added->ActiveScreenId);
            change = RestoreState(*state, keep);
        } catch (...) {
            if (pushed) ATo.TakeBack();
            RollBack(rollback);
            if (added) AFrom.PushPopped(std::move(added));
            throw;
        }
        std::optional<TEditorWorkspaceState> returnTo;
        if (redo) {
            if (const auto left = FLeftEditors.find(state); left != FLeftEditors.end()) {
                returnTo = left->second;
                FLeftEditors.erase(left);
            }
        } else {
            const TUndoState* undone = ATo.Newest();
            FLeftEditors.erase(undone);
            if (IsCharacterGridState(before) && FWorkspaceState->State() != before) FLeftEditors[undone] = before;
        }
        AFrom.Pop();
        if (added) PushAbove(AFrom, std::move(added));
        FSession->SetModified(true);
        // The views that follow the session learn what came back.
        change.Merge(TEditorSessionChange::Create({TEditorSessionChangePart::escHistory}));
        FSession->NotifyChange(change);
        // The redo is seen where it happens, as its undo was.
        if (returnTo && FWorkspaceState->State() != *returnTo && FUi.ReturnToGridEditor)
            FUi.ReturnToGridEditor(*returnTo);
    }
}

TMainUndoCoordinator::TStepScreen TMainUndoCoordinator::ShowScreenOf(const TUndoState& AState)
{
    const TActiveScreenContext& context = FSession->ActiveScreenContext();
    const std::uint32_t id = AState.ActiveScreenId;
    if (id == 0 || id == context.ActiveScreenId()) return TStepScreen::Shown;
    const bool exists = context.Project().FindScreenById(id) != nullptr;
    if (AState.ScreenWorldProject != nullptr) {
        // A project state brings its screen back with the project, and the world map shows none.
        if (!exists || FWorkspaceState->IsWorldMap()) return TStepScreen::Shown;
    } else if (!exists) {
        return TStepScreen::Gone;
    }
    // The person sees the screen that changes, and the state for the way back names it too.
    if (FUi.OpenScreen) FUi.OpenScreen(id);
    return context.ActiveScreenId() == id ? TStepScreen::Shown : TStepScreen::Refused;
}

void TMainUndoCoordinator::PushAbove(TUndoManager& AManager, std::unique_ptr<TUndoState> AState)
{
    // A project copy still holds what the state taken from beneath undid: it takes the project as
    // it is now, with only its own screen as it was.
    if (AState->ScreenWorldProject) {
        TScreenWorldProject project;
        project.Assign(&FSession->ActiveScreenContext().Project());
        const TScreenDocument* own = AState->ScreenWorldProject->FindScreenById(AState->ActiveScreenId);
        if (TScreenDocument* screen = project.FindScreenById(AState->ActiveScreenId); screen != nullptr && own != nullptr)
            screen->Assign(own);
        AState->ScreenWorldProject = AManager.FreezeProject(project);
    }
    AManager.PushPopped(std::move(AState));
}

TEditorSessionChange TMainUndoCoordinator::RestoreState(const TUndoState& AState, const TScreenDocument* AKeep)
{
    if (!FRuntimeConfigured)
        throw EInvalidOperation(AppMessageText("Koordynator Undo nie zostal polaczony z obszarem roboczym."));
    if (FUi.CanvasFreeMoveBlock) FUi.CanvasFreeMoveBlock();
    if (FUi.CanvasSetPastePreview) FUi.CanvasSetPastePreview(false);

    // The session writes the picture, documents and selection, and with a project copy also the
    // project, its active screen and the world-map choice.
    const TEditorSessionChange change = FSession->RestoreUndoState(AState);
    if (FUi.CanvasTakeSelection) FUi.CanvasTakeSelection(FSession->Selection());
    const bool withProject = AState.ScreenWorldProject != nullptr;
    if (withProject && AKeep != nullptr) {
        TActiveScreenContext& context = FSession->ActiveScreenContext();
        TScreenDocument* screen = context.Project().FindScreenById(AKeep->Id());
        if (screen != nullptr && screen->Id() != context.ActiveScreenId()) screen->Assign(AKeep);
    }
    if (withProject) {
        FWorldMapWorkspace->SetSelectedMapId(AState.SelectedWorldMapId);
        FWorldMapWorkspace->SetSelectedScreenId(AState.SelectedWorldScreenId);
        // The project may have come back with another screen on the canvas.
        if (FUi.SelectScreen) FUi.SelectScreen(FSession->ActiveScreenContext().ActiveScreenId());
    }

    if (FUi.SyncColorRegisters) FUi.SyncColorRegisters();
    if (FUi.ShowImageSize) FUi.ShowImageSize(FSession->Image().Width(), FSession->Image().Height());
    const bool characterMode = GetAtariGraphicsModeInfo(FSession->GraphicsMode()).CharacterMode;
    if ((!characterMode || FSession->CharacterDocument().CharacterSetCount() == 0) && FUi.SyncCharacterDocument)
        FUi.SyncCharacterDocument(true);
    // A project copy brought the layout back with its screen; without one the restored picture is
    // what the layout view must show.
    if (!withProject && FWorkspaceState->IsScreenLayout() && characterMode && FUi.SyncActiveScreenLayout)
        FUi.SyncActiveScreenLayout();

    // The restored picture becomes the active screen's content.
    if (!withProject && FUi.CaptureActiveScreen) FUi.CaptureActiveScreen();

    TActiveScreenContext& context = FSession->ActiveScreenContext();
    FWorldMapWorkspace->Normalize(&context.Project(), context.ActiveScreenId());
    if (FWorkspaceState->IsWorldMap() && FWorldMapWorkspace->SelectedMapId() == 0 && FUi.SetWorkspaceState)
        FUi.SetWorkspaceState(TEditorWorkspaceState::ewsGraphics);
    // An editor left without its tile, map or layout (or without characters at all) would show an
    // empty grid.
    if (FWorkspaceState->IsCharacterGrid() && FUi.LeaveGridEditor &&
        (!characterMode || (FUi.EditedGridExists && !FUi.EditedGridExists())))
        FUi.LeaveGridEditor();

    RefreshWindow();
    return change;
}

void TMainUndoCoordinator::RefreshWindow()
{
    if (FUi.InvalidateScreenPreviews) FUi.InvalidateScreenPreviews();
    if (FUi.UpdateCanvasSize) FUi.UpdateCanvasSize(true);
    if (FUi.UpdateSlotPanels) FUi.UpdateSlotPanels();
    if (FUi.InvalidateViews) FUi.InvalidateViews();
    if (FUi.RefreshDliWindows) FUi.RefreshDliWindows();
    if (FUi.RefreshPmgWindow) FUi.RefreshPmgWindow();
    if (FUi.RefreshWorkspacePreviews)
        FUi.RefreshWorkspacePreviews(
            TScreenWorkspaceController::PreviewTargetsFor(TWorkspacePreviewChange::wpcProjectStructure));
    if (FUi.UpdateTopModeButtons) FUi.UpdateTopModeButtons();
    if (FUi.UpdateWindowCaption) FUi.UpdateWindowCaption();
    if (FUi.UpdateStatus) FUi.UpdateStatus();
}

TMainUndoCoordinator::TRollback TMainUndoCoordinator::TakeRollback() const
{
    TRollback rollback;
    TUndoManager manager(1);
    manager.PushWithRegion(FSession->LiveDocument(), TUndoPushOptions(UndoPictureDocuments));
    rollback.Live = manager.Pop();
    rollback.MaxPixelValue = FSession->Image().MaxPixelValue();
    rollback.Settings = FSession->LiveDocument().Settings;
    const TActiveScreenContext& context = FSession->ActiveScreenContext();
    rollback.Project = std::make_unique<TScreenWorldProject>();
    rollback.Project->Assign(&context.Project());
    rollback.ActiveScreenId = context.ActiveScreenId();
    rollback.SessionWorldMapId = FSession->SelectedWorldMapId();
    rollback.SessionWorldScreenId = FSession->SelectedWorldScreenId();
    rollback.SelectedMapId = FWorldMapWorkspace->SelectedMapId();
    rollback.SelectedScreenId = FWorldMapWorkspace->SelectedScreenId();
    rollback.ViewState = FWorldMapWorkspace->ViewState();
    rollback.ReturnMapId = FWorldMapWorkspace->ReturnMapId();
    rollback.ReturnScreenId = FWorldMapWorkspace->ReturnScreenId();
    rollback.ScreenPreviewMapId = FWorldMapWorkspace->ScreenPreviewMapId();
    rollback.WorkspaceState = FWorkspaceState->State();
    rollback.HasCanvasSelection = static_cast<bool>(FUi.CanvasSelection);
    if (rollback.HasCanvasSelection) rollback.CanvasSelection = FUi.CanvasSelection();
    return rollback;
}

void TMainUndoCoordinator::RollBack(const TRollback& ARollback)
{
    TActiveScreenContext& context = FSession->ActiveScreenContext();
    context.Project().Assign(ARollback.Project.get());
    if (context.ActiveScreenId() != ARollback.ActiveScreenId &&
        context.Project().FindScreenById(ARollback.ActiveScreenId) != nullptr)
        context.AdoptLoadedProject(ARollback.ActiveScreenId, false);
    // Before the pixels, which it would clamp.
    FSession->Image().SetMaxPixelValue(ARollback.MaxPixelValue);
    FSession->RestoreUndoState(*ARollback.Live);
    FSession->SetScreenGeometry(ARollback.Settings.ScreenGeometry);
    FSession->SetTileWidth(ARollback.Settings.TileWidth);
    FSession->SetTileHeight(ARollback.Settings.TileHeight);
    FSession->SetSelectedWorldMapId(ARollback.SessionWorldMapId);
    FSession->SetSelectedWorldScreenId(ARollback.SessionWorldScreenId);

    FWorldMapWorkspace->SetSelectedMapId(ARollback.SelectedMapId);
    FWorldMapWorkspace->SetSelectedScreenId(ARollback.SelectedScreenId);
    FWorldMapWorkspace->SaveViewState(ARollback.ViewState);
    FWorldMapWorkspace->ClearReturnTarget();
    FWorldMapWorkspace->SetReturnTarget(ARollback.ReturnMapId, ARollback.ReturnScreenId, false);
    FWorldMapWorkspace->SetScreenPreviewMapId(ARollback.ScreenPreviewMapId);
    if (FUi.SelectScreen) FUi.SelectScreen(context.ActiveScreenId());

    // The window may already show part of the failed step. The first error is the one reported,
    // so a window that fails again while catching up stays as it is.
    try {
        if (ARollback.HasCanvasSelection && FUi.CanvasTakeSelection) FUi.CanvasTakeSelection(ARollback.CanvasSelection);
        if (FWorkspaceState->State() != ARollback.WorkspaceState && FUi.SetWorkspaceState)
            FUi.SetWorkspaceState(ARollback.WorkspaceState);
        if (FUi.SyncColorRegisters) FUi.SyncColorRegisters();
        if (FUi.ShowImageSize) FUi.ShowImageSize(FSession->Image().Width(), FSession->Image().Height());
        RefreshWindow();
    } catch (...) {
    }
}

} // namespace orvik
