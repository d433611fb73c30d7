// The main window's tool, view and document state, and its keyboard.
#include "mainwindow/ui/MainForm.h"

#include "canvas/GraphicsWorkspaceHost.h"
#include "characters/CharacterPreviewCoordinator.h"
#include "dli_pmg/DliFeatureCoordinator.h"
#include "canvas/MainCanvasController.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainCanvasGuideCoordinator.h"
#include "mainwindow/coordinators/MainCommandCoordinator.h"
#include "mainwindow/coordinators/MainDocumentGeometryCoordinator.h"
#include "mainwindow/coordinators/MainCommandRouter.h"
#include "mainwindow/coordinators/MainSettingsCoordinator.h"
#include "mainwindow/coordinators/MainUndoCoordinator.h"
#include "mainwindow/coordinators/MainWorkspaceTransitionCoordinator.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/AtariGraphicsModes.h"
#include "model/CanvasGuides.h"
#include "model/BrushDefinition.h"
#include "model/CharacterConverter.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/qt/KeyPreview.h"
#include "platform/qt/VirtualKeys.h"
#include "shell/ShortcutProfiles.h"
#include "shell/SettingsFile.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "texttool/TextToolFeatureCoordinator.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/ScreenWorkspaceController.h"
#include "workspaces/TileMapFeatureCoordinator.h"
#include "workspaces/WorldMapWorkspaceController.h"
#include "dli_pmg/DliWorkspaceController.h"
#include "dli_pmg/PmgWorkspaceController.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

#include <vector>

namespace orvik {

namespace {

bool IsCharacterGraphicsMode(TAtariGraphicsMode AMode) { return GetAtariGraphicsModeInfo(AMode).CharacterMode; }

} // namespace

// Asks the session each time instead of keeping a flag, so the answer follows a mode change at
// once.
bool TMainForm::CharacterMode() const { return IsCharacterGraphicsMode(FSession->GraphicsMode()); }

// Gathers what the tool rules depend on. The context is built anew for each call, because the
// workspace, the edit mode and the PMG settings can each change between two calls.
TDrawToolContext TMainForm::DrawToolContext() const
{
    TDrawToolContext context;
    context.Workspace = FWorkspaceState->State();
    context.CharacterMode = CharacterMode();
    context.MaskEdited = QueryEditMode();
    // Both settings must be on: an enabled PMG document whose canvas editing is off still leaves
    // the canvas to the picture.
    context.PmgCanvasEditing = FSession->PmgDocument().Enabled() && FSession->PmgDocument().CanvasEditEnabled();
    return context;
}

TDrawTool TMainForm::QueryDrawTool() const
{
    // A missing combo becomes -1, the index Qt also gives for no selection, so the rule function
    // meets one "nothing chosen" case instead of two.
    const int index = FUiControls.ToolCombo != nullptr ? FUiControls.ToolCombo->currentIndex() : -1;
    // The namespace must be spelled out: inside the class the bare name finds this member and
    // hides the free function.
    return orvik::QueryDrawTool(index, DrawToolContext());
}

bool TMainForm::QueryEditMode() const
{
    // Row 1 is the mask. A missing combo or any other row, -1 included, means the picture is
    // edited.
    return FUiControls.EditModeCombo != nullptr && FUiControls.EditModeCombo->currentIndex() == 1;
}

// The visibility flags come from FState, while the combo supplies only its index. ViewModeChanged
// derives the flags from that same combo, so it has to run after a user's choice for the two to
// agree.
TMaskViewMode TMainForm::QueryViewMode() const
{
    const int index = FUiControls.ViewModeCombo != nullptr ? FUiControls.ViewModeCombo->currentIndex() : -1;
    return orvik::QueryViewMode(FState.ViewImageVisible, FState.ViewMaskVisible, index);
}

bool TMainForm::QueryGraphicsWorkspace() const { return FWorkspaceState->IsGraphics(); }

bool TMainForm::QueryPatternToolsAvailable() const
{
    return orvik::QueryPatternToolsAvailable(FWorkspaceState->State(), QueryEditMode());
}

TIconButtonId TMainForm::QueryDynamicIcon(TIconButtonId AButtonId) const
{
    return orvik::QueryDynamicIcon(AButtonId, QueryEditMode(), QueryViewMode());
}

std::string TMainForm::QueryUndoDescription() const
{
    // Stays empty when no tool is chosen, which the description can tell apart from a tool whose
    // text is blank.
    std::optional<std::string> toolText;
    if (FUiControls.ToolCombo != nullptr && FUiControls.ToolCombo->currentIndex() >= 0)
        toolText = FUiControls.ToolCombo->currentText().toStdString();
    return orvik::QueryUndoDescription(FWorkspaceState->State(), toolText, QueryEditMode());
}

// Starts from the registers of the current screen context and lays the PMG document's four player
// colors over them. Without a PMG document the registers are returned as they stand.
TAtariColorRegisters TMainForm::QueryBaseColorRegisters() const
{
    TAtariColorRegisters registers = FSession->ActiveScreenContext().CurrentColorRegisters();
    if (const TPmgDocument* pmg = FSession->ActiveScreenContext().CurrentPmgDocument(); pmg != nullptr)
        for (int i = 0; i < 4; ++i)
            registers[static_cast<std::size_t>(TAtariColorRegister::acrCOLPM0) + static_cast<std::size_t>(i)] =
                pmg->PlayerColors()[static_cast<std::size_t>(i)];
    return registers;
}

// Chooses a tool from code. An index outside 0 to DrawToolCount - 1 is ignored, so callers may
// pass an enum value cast to int without checking it first.
void TMainForm::SelectTool(int AToolIndex)
{
    QComboBox* combo = FUiControls.ToolCombo;
    if (combo == nullptr || AToolIndex < 0 || AToolIndex >= DrawToolCount) return;
    // Choosing the current tool again must not go through ToolChanged, which would end a gesture
    // in progress. Only the controls are brought up to date.
    if (combo->currentIndex() == AToolIndex) {
        UpdateModeSpecificControls();
        return;
    }
    {
        // The blocker keeps the combo's listeners quiet, and its scope ends before the direct call
        // of ToolChanged below, so the change is handled once.
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(AToolIndex);
    }
    ToolChanged();
}

// Carries out a tool change after the combo has moved: it ends the old tool's gestures, corrects
// the index, records the new tool and refreshes the controls. FState.LastDrawTool still names the
// old tool until the middle of the method, and the steps before that point need it.
void TMainForm::ToolChanged()
{
    // A refusal by the text tool stops here, before a gesture is ended or the remembered tools
    // move.
    if (!TextToolAllowsToolChange()) return;
    // A gesture of the old tool ends with it.
    if (FGraphicsWorkspace) {
        FGraphicsWorkspace->CancelScalpelGesture();
        FGraphicsWorkspace->FinishBrushStroke();
        // With the flag cleared, the next stroke pushes an undo step of its own instead of joining
        // the stroke just finished.
        FGraphicsWorkspace->SetStrokeUndoPushed(false);
        FMainCanvas->SetDragging(false);
        FGraphicsWorkspace->FreeMoveBlock();
    }
    QComboBox* combo = FUiControls.ToolCombo;
    if (combo != nullptr) {
        // The chosen tool may not fit the tile workspace or the character mode. The combo is then
        // moved to the replacement with its signals blocked, so its listeners do not start a
        // second change inside this one.
        const int index =
            NormalizeToolIndex(combo->currentIndex(), FWorkspaceState->IsTile(), CharacterMode());
        if (index != combo->currentIndex()) {
            const QSignalBlocker blocker(combo);
            combo->setCurrentIndex(index);
        }
    }
    // Read only after the index was corrected, so everything below works with the tool that is
    // really in force.
    const TDrawTool tool = QueryDrawTool();
    FState.PreviousNonSelectionTool = NextPreviousNonSelectionTool(tool, FState.LastDrawTool, FState.PreviousNonSelectionTool);
    // Cells stamped on the canvas become the screen's characters once the stamp tool is left.
    if (FState.LastDrawTool == TDrawTool::dtCharacterCell && tool != TDrawTool::dtCharacterCell &&
        FCharacterPreviewCoordinator)
        FCharacterPreviewCoordinator->FinalizeCharacterCellDrawing();
    // Set only after the two steps above, which compare the new tool with the old one. Set
    // earlier, leaving the stamp tool would go unnoticed and its cells would not be finalized.
    FState.LastDrawTool = tool;
    // The map grid's tool is remembered separately in FState, while the world map workspace is
    // told of its tool directly.
    if (FWorkspaceState->IsMapGrid()) FState.MapTool = tool;
    if (FWorkspaceState->IsWorldMap()) FWorldMapWorkspace->SetTool(tool);
    // So do the gestures of the grid editors, with a paste still waiting for its place.
    if (FWorkspaceState->IsTile()) {
        FTileWorkspace->EndPainting();
        FTileWorkspace->EndSelection();
    }
    if (FWorkspaceState->IsMapGrid()) FMapWorkspace->CancelGestures();
    if (FTileMapFeature) FTileMapFeature->ResetEditingState();
    const bool graphics = QueryGraphicsWorkspace();
    const bool pattern = QueryPatternToolsAvailable();
    // The palette's left edge is computed from the same three values that are passed on, so the
    // slots and the quick controls are laid out for one and the same state.
    FUiShell->UpdateBrushQuickControls(tool, graphics, PaletteSlotBaseLeft(tool, graphics, pattern), FUiControls.SlotPanels,
                                       FUiControls.PaletteLabel, pattern);
    UpdateModeSpecificControls();
    InvalidateViews();
    UpdateStatus();
}

// Collects the state, lets PlanSelectionToolToggle decide, and then carries out the plan. Clearing
// comes before the tool switch, because the refresh in SelectTool reads whether a selection exists
// and would otherwise show the old one.
void TMainForm::ToggleSelection()
{
    TSelectionToolToggleState state;
    // The workspaces are tested in the same order as in WorkspaceHasSelection. The two must stay
    // in step, or the plan would judge one workspace's selection and clear another's.
    state.WorkspaceKind = FWorkspaceState->IsWorldMap()  ? TSelectionToolWorkspaceKind::stwWorldMap
                          : FWorkspaceState->IsTile()    ? TSelectionToolWorkspaceKind::stwTileGrid
                          : FWorkspaceState->IsMapGrid() ? TSelectionToolWorkspaceKind::stwMapGrid
                                                         : TSelectionToolWorkspaceKind::stwGraphicsCanvas;
    state.HasSelection = WorkspaceHasSelection();
    state.CurrentTool = QueryDrawTool();
    state.PreviousNonSelectionTool = FState.PreviousNonSelectionTool;
    state.CharacterMode = CharacterMode();
    state.PmgEditActive = DrawToolContext().PmgCanvasEditing;
    const TSelectionToolTogglePlan plan = PlanSelectionToolToggle(state);
    if (plan.ClearSelection) {
        switch (state.WorkspaceKind) {
        case TSelectionToolWorkspaceKind::stwWorldMap: FWorldMapWorkspace->ClearSelection(); break;
        case TSelectionToolWorkspaceKind::stwTileGrid: FTileWorkspace->ClearSelection(); break;
        case TSelectionToolWorkspaceKind::stwMapGrid: FMapWorkspace->ClearSelection(); break;
        case TSelectionToolWorkspaceKind::stwGraphicsCanvas:
            // On the canvas the moved block and the drag are let go before the selection, so
            // neither outlives the area it belongs to.
            FGraphicsWorkspace->FreeMoveBlock();
            FMainCanvas->SetDragging(false);
            FMainCanvas->ClearSelection();
            break;
        }
    }
    if (plan.SwitchTool) SelectTool(static_cast<int>(plan.Tool));
    // A tool switch refreshes by way of SelectTool. This branch does the smaller refresh for a
    // plan that asks for it without one.
    if (plan.RefreshOnly) {
        UpdateSelectionButtonState();
        InvalidateViews();
        UpdateStatus();
    }
}

// Answers for the workspace being shown. Whatever is not a world map, tile or map grid workspace
// falls through to the canvas selection.
bool TMainForm::WorkspaceHasSelection() const
{
    if (FWorkspaceState->IsWorldMap()) return FWorldMapWorkspace->HasSelection();
    if (FWorkspaceState->IsTile()) return FTileWorkspace->HasSelection();
    if (FWorkspaceState->IsMapGrid()) return FMapWorkspace->HasSelection();
    return FMainCanvas->GetHasSelection();
}

// Runs the scalpel button's plan: a mask selection is dropped first, then the controls are
// refreshed, then the tool is chosen. The refresh reads whether the selection is a mask, so the
// drop has to come before it.
void TMainForm::ToggleScalpel()
{
    const TScalpelTogglePlan plan =
        PlanScalpelToggle(QueryGraphicsWorkspace(), DrawToolContext().PmgCanvasEditing,
                          FMainCanvas->SelectionRegion().IsMask(), QueryDrawTool(), FState.PreviousNonSelectionTool);
    if (plan.DropMaskSelection) {
        FGraphicsWorkspace->FreeMoveBlock();
        FMainCanvas->SetDragging(false);
        FMainCanvas->ClearSelection();
    }
    if (plan.RefreshOnly) {
        UpdateModeSpecificControls();
        InvalidateViews();
        UpdateStatus();
    }
    if (plan.SelectTool) SelectTool(static_cast<int>(plan.Tool));
}

// Keeps the mode in FState even while there is no graphics workspace to receive it. An unchanged
// value returns early and causes no repaint.
void TMainForm::SetScalpelMode(TScalpelInputMode AValue)
{
    if (FState.ScalpelMode == AValue) return;
    FState.ScalpelMode = AValue;
    if (FGraphicsWorkspace) FGraphicsWorkspace->SetScalpelMode(AValue);
    InvalidateViews();
}

// Works like SetScalpelMode: the value is stored first and handed to the workspace if there is
// one, and setting the same value again does nothing.
void TMainForm::SetScalpelMagneticConnectedOnly(bool AValue)
{
    if (FState.ScalpelMagneticConnectedOnly == AValue) return;
    FState.ScalpelMagneticConnectedOnly = AValue;
    if (FGraphicsWorkspace) FGraphicsWorkspace->SetScalpelMagneticConnectedOnly(AValue);
    InvalidateViews();
}

// The combo already holds the new mode when this runs, so QueryEditMode being true means the mask
// is the mode now entered.
void TMainForm::EditModeChanged()
{
    // Cells stamped on the picture become the screen's characters before the mask is edited.
    if (QueryEditMode() && QueryDrawTool() == TDrawTool::dtCharacterCell && FCharacterPreviewCoordinator)
        FCharacterPreviewCoordinator->FinalizeCharacterCellDrawing();
    // This ends in UpdateModeSpecificControls, so the tool buttons follow the edit mode without a
    // call of their own.
    UpdateTopModeButtons();
    UpdateStatus();
}

void TMainForm::ViewModeChanged()
{
    if (FUiControls.ViewModeCombo != nullptr) {
        const int index = FUiControls.ViewModeCombo->currentIndex();
        // Row 0 shows the image alone and row 2 the mask alone. Any other index shows both: for 1,
        // and also for -1, both tests hold.
        FState.ViewImageVisible = index != 2;
        FState.ViewMaskVisible = index != 0;
    }
    UpdateTopModeButtons();
    InvalidateViews();
    UpdateStatus();
}

void TMainForm::MaskOpacityChanged()
{
    // Stored before the buttons are updated, since one of their inputs is whether the opacity is
    // above zero.
    if (FUiControls.MaskOpacityTrack != nullptr) FState.MaskOpacity = FUiControls.MaskOpacityTrack->value();
    UpdateTopModeButtons();
    InvalidateViews();
    UpdateStatus();
    SaveSettings();
}

// Carries a change of the brush definition to the controls. BrushSizeChanged goes the other way,
// from the slider to the definition.
void TMainForm::BrushChanged()
{
    if (FUiControls.BrushSizeTrack != nullptr) {
        // Without the blocker, writing the size to the slider would look like the user moving it.
        // It also protects the definition: a slider clamps a value outside its range, and the
        // clamped number must not come back as the brush size.
        const QSignalBlocker blocker(FUiControls.BrushSizeTrack);
        FUiControls.BrushSizeTrack->setValue(FBrushDefinition->Size());
    }
    const TDrawTool tool = QueryDrawTool();
    const bool graphics = QueryGraphicsWorkspace();
    const bool pattern = QueryPatternToolsAvailable();
    FUiShell->UpdateBrushQuickControls(tool, graphics, PaletteSlotBaseLeft(tool, graphics, pattern), FUiControls.SlotPanels,
                                       FUiControls.PaletteLabel, pattern);
    if (FTextToolCoordinator) FTextToolCoordinator->DrawingPatternChanged();
    InvalidateViews();
    UpdateStatus();
}

void TMainForm::BrushSizeChanged()
{
    // Writes the slider's value straight into the definition and does not call BrushChanged, so
    // the slider is not set again while the user is moving it.
    if (FUiControls.BrushSizeTrack != nullptr) FBrushDefinition->SetSize(FUiControls.BrushSizeTrack->value());
    InvalidateViews();
    UpdateStatus();
}

void TMainForm::SetTileGridVisible(bool AValue)
{
    // The flag is kept even when the button does not exist; the button merely mirrors it.
    FState.TileGridVisible = AValue;
    if (FUiShell->GetButton(TIconButtonId::ibTileGrid) != nullptr)
        FUiShell->SetButtonDown(TIconButtonId::ibTileGrid, AValue, TIconButtonId::ibTileGrid);
}

// The window changes first, because the button's state is read back from the coordinator
// afterwards. The visible windows are raised last, once the main window is in its new state.
void TMainForm::ToggleFullScreen()
{
    FWindowCoordinator->ToggleFullScreen(this);
    UpdateFullScreenButton();
    FWindowCoordinator->BringVisibleWindowsToFront();
}

void TMainForm::UpdateFullScreenButton()
{
    if (FUiShell->GetButton(TIconButtonId::ibFullScreen) != nullptr)
        FUiShell->SetButtonDown(TIconButtonId::ibFullScreen, FWindowCoordinator->FullScreen(), TIconButtonId::ibFullScreen);
}

// Collects the view and workspace state, has ComputeTopModeButtonStates turn it into button
// positions, and sets the buttons that exist. It finishes with UpdateModeSpecificControls, so a
// caller needs no second call, but must expect that method's side effects too.
void TMainForm::UpdateTopModeButtons()
{
    TTopModeButtonInputs inputs;
    inputs.EditingMask = QueryEditMode();
    inputs.ViewModeNotPlainImage = QueryViewMode() != TMaskViewMode::vmImage;
    inputs.CharacterMode = CharacterMode();
    inputs.AttributeOverlay = FState.CharacterAttributeOverlayVisible;
    inputs.OccurrenceOverlay = FState.CharacterOccurrenceOverlayVisible;
    inputs.DliOverlay = FDliWorkspace->OverlayVisible();
    inputs.ColorRegisterBar = FState.ColorRegisterBarVisible;
    inputs.PmgView = FState.PmgViewVisible;
    inputs.MaskOpacityAboveZero = FState.MaskOpacity > 0;
    const TAtariScreenGeometry& geometry = FSession->ScreenGeometry();
    // Without the coordinator the geometry itself decides: one side other than zero is enough, so
    // a left overscan of 8 with the other three at 0 counts as active.
    inputs.OverscanActive = FGeometryCoordinator ? FGeometryCoordinator->OverscanActive()
                                                 : geometry.OverscanLeft != 0 || geometry.OverscanTop != 0 ||
                                                       geometry.OverscanRight != 0 || geometry.OverscanBottom != 0;
    inputs.TileWorkspace = FWorkspaceState->IsTile();
    inputs.GraphicsWorkspace = FWorkspaceState->IsGraphics();
    inputs.ScreenLayoutWorkspace = FWorkspaceState->IsScreenLayout();
    inputs.WorldMapWorkspace = FWorkspaceState->IsWorldMap();
    // A button that was not created is skipped. The icon is worked out again for each button,
    // because it can depend on the edit and view modes.
    for (const TTopModeButtonState& state : ComputeTopModeButtonStates(inputs))
        if (FUiShell->GetButton(state.Id) != nullptr) FUiShell->SetButtonDown(state.Id, state.Down, QueryDynamicIcon(state.Id));
    UpdateModeSpecificControls();
}

void TMainForm::UpdateModeSpecificControls()
{
    // The scalpel cuts the picture's pixels: a polygon half drawn ends when the canvas edits
    // something else.
    if (FGraphicsWorkspace && (DrawToolContext().PmgCanvasEditing || !FWorkspaceState->IsGraphics()))
        FGraphicsWorkspace->CancelScalpelGesture();
    // Read after the scalpel is cancelled and used for the whole method. The graphics mode is the
    // session's, so the workspace change below is judged by the mode that made it necessary.
    const bool character = CharacterMode();
    // A character grid needs a character mode. The move to the graphics workspace happens before
    // the inputs are gathered, so the buttons are computed for the workspace the user ends up in.
    if (!character && FWorkspaceState->IsCharacterGrid()) {
        ChangeWorkspace(TEditorWorkspaceState::ewsGraphics);
    }
    // The overlays are switched off rather than hidden, so going back to a character mode does not
    // bring them back by itself.
    if (!character) {
        FState.CharacterAttributeOverlayVisible = false;
        FState.CharacterOccurrenceOverlayVisible = false;
    }
    TModeControlInputs inputs;
    inputs.CharacterMode = character;
    inputs.PmgCanvasEditing = DrawToolContext().PmgCanvasEditing;
    inputs.GraphicsWorkspace = FWorkspaceState->IsGraphics();
    inputs.ScreenLayoutWorkspace = FWorkspaceState->IsScreenLayout();
    inputs.WorldMapWorkspace = FWorkspaceState->IsWorldMap();
    inputs.MapGridWorkspace = FWorkspaceState->IsMapGrid();
    // The selection of the workspace shown, so the select button agrees with UpdateSelectionButtonState.
    inputs.SelectionIsMask = FWorkspaceState->IsGraphics() && FMainCanvas->SelectionRegion().IsMask();
    inputs.HasSelection = WorkspaceHasSelection();
    const int index = FUiControls.ToolCombo != nullptr ? FUiControls.ToolCombo->currentIndex() : -1;
    // The range is checked before the cast. With no combo, no selection or an index past the last
    // tool, the point tool stands in.
    inputs.Tool = index >= 0 && index < DrawToolCount ? static_cast<TDrawTool>(index) : TDrawTool::dtPoint;
    inputs.FillShape = FUiControls.FillShapeCheck != nullptr && FUiControls.FillShapeCheck->isChecked();
    // The side panel is repainted only when a control appeared or vanished; a change of pressed
    // state alone does not ask for it.
    const bool visibilityChanged = FUiShell->ApplyModeControlState(ComputeModeControlState(inputs), FUiControls.ToolCombo);
    if (visibilityChanged && FUiControls.SideIconPanel != nullptr) FUiControls.SideIconPanel->update();
    // Comes last, when the workspace can no longer be changed by this method and the controls
    // match it.
    SyncTextToolActivation();
}

// A lighter refresh than UpdateModeSpecificControls: it sets the select and scalpel buttons and
// the create-from-selection command, and leaves the workspace and overlays alone.
void TMainForm::UpdateSelectionButtonState()
{
    if (FTileMapFeature) FTileMapFeature->UpdateCreateFromSelectionEnabled();
    const TDrawTool tool = QueryDrawTool();
    // A mask selection belongs to the scalpel, any other selection to the select tool.
    const bool maskSelection = QueryGraphicsWorkspace() && FMainCanvas->SelectionRegion().IsMask();
    // With a drawing tool active, a rectangular selection presses select and not scalpel, while a
    // mask selection on the picture presses scalpel and not select. The active tool presses its
    // own button in either case.
    const bool selectDown = tool == TDrawTool::dtSelect || (WorkspaceHasSelection() && !maskSelection);
    const bool scalpelDown = QueryGraphicsWorkspace() && (tool == TDrawTool::dtScalpel || maskSelection);
    // The position is compared first, so a button that is already right is not set again on
    // frequent calls.
    if (TSpeedButton* button = FUiShell->GetButton(TIconButtonId::ibToolSelect);
        button != nullptr && button->Down() != selectDown)
        FUiShell->SetButtonDown(TIconButtonId::ibToolSelect, selectDown, TIconButtonId::ibToolSelect);
    if (TSpeedButton* button = FUiShell->GetButton(TIconButtonId::ibToolScalpel);
        button != nullptr && button->Down() != scalpelDown)
        FUiShell->SetButtonDown(TIconButtonId::ibToolScalpel, scalpelDown, TIconButtonId::ibToolScalpel);
}

// Turns a session change into refresh steps through a plan. Colors and geometry are settled first,
// then the tool windows and previews, then the buttons, and the views are invalidated after those,
// so the repaint finds the new state.
void TMainForm::ApplySessionChange(const TEditorSessionChange& AChange)
{
    const TMainSessionChangePlan plan = PlanApplySessionChange(AChange);
    if (plan.SyncColorRegisters) {
        SyncColorRegisters();
        UpdateSlotPanels();
        UpdateModeSpecificControls();
    }
    if (plan.UpdateGeometry) {
        // The geometry is remembered before the size fields and the canvas are updated.
        if (FGeometryCoordinator) FGeometryCoordinator->RememberOverscanGeometry(FSession->ScreenGeometry());
        if (FUiControls.WidthEdit != nullptr) FUiControls.WidthEdit->setText(QString::number(FSession->Image().Width()));
        if (FUiControls.HeightEdit != nullptr) FUiControls.HeightEdit->setText(QString::number(FSession->Image().Height()));
        UpdateCanvasSize();
    }
    // The DLI side is told of every session change while its coordinator exists: either its
    // windows are refreshed in full or it just follows the screen.
    if (FDliCoordinator) {
        if (plan.RefreshDliWindows)
            FDliCoordinator->RefreshWindows();
        else
            FDliCoordinator->FollowScreen();
    }
    if (plan.RefreshPmgWindow && FPmgCoordinator) RefreshPmgWindow();
    if (plan.RefreshCharacterPreview && FCharacterPreviewCoordinator) FCharacterPreviewCoordinator->UpdateVisible();
    RefreshWorkspacePreviews(plan.PreviewTargets);
    if (plan.UpdateWindowCaption) UpdateWindowCaption();
    if (plan.UpdateTopModeButtons) UpdateTopModeButtons();
    if (plan.InvalidateAllViews) InvalidateViews();
    if (plan.UpdateStatus) UpdateStatus();
    if (plan.SchedulePreviewRefresh) SchedulePreviewRefresh();
}

void TMainForm::RefreshWorkspacePreviews(TWorkspacePreviewTargets ATargets)
{
    // Each list or preview catches up only when its window exists; the screen list state is kept here.
    if (ATargets.Contains(TWorkspacePreviewTarget::wptScreenList)) RefreshScreenList();
    if (ATargets.Contains(TWorkspacePreviewTarget::wptScreenPreview) && FScreenFeature) FScreenFeature->RefreshPreview();
    if (ATargets.Contains(TWorkspacePreviewTarget::wptWorldMapList) && FScreenFeature) FScreenFeature->RefreshWorldMaps();
    if (ATargets.Contains(TWorkspacePreviewTarget::wptTilePreview) && FTileMapFeature) FTileMapFeature->RefreshTilePreview();
    if (ATargets.Contains(TWorkspacePreviewTarget::wptMapList) && FTileMapFeature) FTileMapFeature->RefreshMapList();
}

// Moves the whole window over to a newly active screen. What belonged to the old one, such as the
// guide drag, gestures, selection and cursor, is dropped first; then colors, sizes and controls
// are taken from the new screen, and the previews and windows follow.
void TMainForm::ActiveScreenChanged()
{
    // The drag has to end before the guide coordinator hears of the new screen.
    CancelGuideDrag();
    if (FCanvasGuideCoordinator) FCanvasGuideCoordinator->ScreenChanged();
    FState.LastCanvasGuideCursorValid = false;
    const std::uint32_t active = FSession->ActiveScreenContext().ActiveScreenId();
    FScreenWorkspace->SetSelectedScreenId(active);
    FWorldMapWorkspace->ValidateReturnForScreen(active);
    // Nothing of the old screen's editing goes on in the new one; the cursor belonged to the
    // other screen's picture, which may be larger.
    CancelTransientState();
    FMainCanvas->ClearSelection();
    FMainCanvas->ClearKeyboardCursor();
    FPmgWorkspace->ClearCursorDetails();
    // The history survives only when the change happens inside KeepHistoryWhile, as it does in
    // ActivateScreen. Any other change of screen clears it.
    if (!FState.KeepUndoOnScreenChange) FSession->ClearHistory();
    if (FGeometryCoordinator) FGeometryCoordinator->RememberOverscanGeometry(FSession->ScreenGeometry());
    // Sets the pixel limit and the mode combo for the new screen, and in the four color mode the
    // registers too, before the slot panels are updated.
    SyncColorRegisters();
    if (FUiControls.WidthEdit != nullptr) FUiControls.WidthEdit->setText(QString::number(FSession->Image().Width()));
    if (FUiControls.HeightEdit != nullptr) FUiControls.HeightEdit->setText(QString::number(FSession->Image().Height()));
    UpdateCanvasSize();
    UpdateSlotPanels();
    UpdateModeSpecificControls();
    if (FCharacterPreviewCoordinator) FCharacterPreviewCoordinator->DocumentReplaced();
    RefreshWorkspacePreviews(TScreenWorkspaceController::PreviewTargetsFor(TWorkspacePreviewChange::wpcActiveScreen));
    if (FDliCoordinator) FDliCoordinator->RefreshWindows();
    if (FPmgCoordinator) RefreshPmgWindow();
    if (FTextToolCoordinator) FTextToolCoordinator->ProjectContextChanged();
    UpdateTopModeButtons();
    InvalidateViews();
    UpdateStatus();
}

// A refused change returns silently, so a caller that depends on the new screen must check which
// one is active. The switch runs inside KeepHistoryWhile, which stops ActiveScreenChanged from
// clearing the undo history.
void TMainForm::ActivateScreen(std::uint32_t AScreenId)
{
    if (!ScreenChangeAllowed()) return;
    KeepHistoryWhile([&] { FSession->ActiveScreenContext().ActivateBoundScreen(AScreenId); });
}

// Holds the keep-history flag up for the length of one call. It covers only what happens before
// AChange returns: a screen change handled later sees the old flag again.
void TMainForm::KeepHistoryWhile(const std::function<void()>& AChange)
{
    // The previous value is put back, not simply false, so calls can nest: the inner one saves
    // true, restores true, and the outer one keeps its protection.
    const bool saved = FState.KeepUndoOnScreenChange;
    FState.KeepUndoOnScreenChange = true;
    try {
        AChange();
    } catch (...) {
        // An exception must not leave the flag raised, or later screen changes would keep a
        // history they should clear.
        FState.KeepUndoOnScreenChange = saved;
        throw;
    }
    FState.KeepUndoOnScreenChange = saved;
}

// Writes the working state back into the active screen and invalidates the previews affected. With
// no active screen, only the pending preview refresh is cancelled.
void TMainForm::CaptureActiveScreen()
{
    if (FScreenFeature) FScreenFeature->CancelPreviewRefresh();
    TActiveScreenContext& context = FSession->ActiveScreenContext();
    if (context.ActiveScreen() == nullptr) return;
    // The layout is taken from the character document before the screen is captured. In the screen
    // layout workspace this is left out, so the screen's own layout is not overwritten from the
    // document.
    if (!FWorkspaceState->IsScreenLayout() && CharacterMode()) SyncActiveScreenLayoutFromDocument();
    std::vector<std::uint32_t> changed;
    context.CaptureBoundScreen(&changed);
    // The active screen is put in front of those the capture reports, so its preview is
    // invalidated even when the report is empty.
    changed.insert(changed.begin(), context.ActiveScreenId());
    InvalidateScreenPreviews(changed);
}

// Copies the character layout from the working document to the active screen;
// SyncActiveScreenLayoutToDocument is the opposite direction.
void TMainForm::SyncActiveScreenLayoutFromDocument()
{
    TScreenDocument* screen = FSession->ActiveScreenContext().ActiveScreen();
    if (screen != nullptr && CharacterMode()) screen->CaptureCharacterLayout(&FSession->CharacterDocument());
}

void TMainForm::SyncActiveScreenLayoutToDocument()
{
    TScreenDocument* screen = FSession->ActiveScreenContext().ActiveScreen();
    // Without a screen, a stored layout or a character mode there is nothing to apply, and the
    // document and picture stay as they are.
    if (screen == nullptr || screen->CharacterLayout() == nullptr || !CharacterMode()) return;
    TCharacterDocument& document = FSession->CharacterDocument();
    screen->ApplyCharacterLayout(&document);
    // The mode and the colors are set before the conversion, because the picture is made from this
    // document.
    document.SetGraphicsMode(FSession->GraphicsMode());
    document.SetColorRegisters(FSession->ColorRegisters());
    CharacterDocumentToImage(&document, &FSession->Image());
    FSession->Image().SetMaxPixelValue(MaxPixelValueForMode(FSession->GraphicsMode()));
    // The mask must cover the picture exactly. If the conversion changed the picture's size, say
    // from 160 to 128 pixels wide, the mask is resized to match.
    if (FSession->Mask().Width() != FSession->Image().Width() || FSession->Mask().Height() != FSession->Image().Height())
        FSession->Mask().Resize(FSession->Image().Width(), FSession->Image().Height(), true);
    screen->MarkChanged();
}

// Rebuilds the character document from the picture and moves the tile project's character
// references along with it. Either both take the new state or both keep the old one. Outside the
// character modes the document is simply emptied.
void TMainForm::SyncCharacterDocument(bool AUpdatePreview)
{
    TCharacterDocument& document = FSession->CharacterDocument();
    if (CharacterMode()) {
        // A failed conversion leaves the document and the tile project exactly as they were.
        TCharacterDocument oldDocument;
        // Both copies are taken before the conversion starts, since it writes into the live
        // document. The old document is needed on success as well: the references are matched from
        // old to new.
        oldDocument.Assign(&document);
        TTileProject oldTiles;
        oldTiles.Assign(&FSession->TileProject());
        try {
            ConvertImageToCharacterDocument(&FSession->Image(), FSession->GraphicsMode(), FSession->ColorRegisters(),
                                            &document, FSession->CharacterOptimization());
            FSession->TileProject().ReconcileCharacterReferences(&oldDocument, &document);
        } catch (const std::exception& e) {
            // Both are restored before the undo coordinator is asked to take steps back, so it
            // starts from a document and tiles that fit each other.
            document.Assign(&oldDocument);
            FSession->TileProject().Assign(&oldTiles);
            // A picture its characters cannot hold must not stay on the canvas: the steps that drew
            // it are taken back whole, and the rest of the stroke draws nothing.
            if (!FUndoCoordinator || !FUndoCoordinator->RefuseOpenSteps(e.what())) throw;
            // The error has been dealt with at this point, so the method returns normally. The
            // layout and previews are skipped because the document is what it was before.
            EndRefusedStroke();
            return;
        } catch (...) {
            // Anything not derived from std::exception has no message to show for a refusal, so
            // the old state is restored and the exception passed on.
            document.Assign(&oldDocument);
            FSession->TileProject().Assign(&oldTiles);
            throw;
        }
    } else {
        document.Clear();
    }
    // Reached only after a successful conversion or a clear, so a failed one cannot get into the
    // screen's layout.
    if (!FWorkspaceState->IsScreenLayout() && CharacterMode() && FSession->ActiveScreenContext().ActiveScreen() != nullptr)
        SyncActiveScreenLayoutFromDocument();
    // A caller can hold back the preview with AUpdatePreview, but not the DLI update that follows.
    if (AUpdatePreview && FCharacterPreviewCoordinator) FCharacterPreviewCoordinator->UpdateVisible();
    // The rows' character sets decide where the exported handlers switch them.
    if (FDliCoordinator) FDliCoordinator->FollowScreen();
}

// Brings the pixel limit, the mode combo and the registers into line with the session's graphics
// mode.
void TMainForm::SyncColorRegisters()
{
    const TAtariGraphicsMode mode = FSession->GraphicsMode();
    FSession->Image().SetMaxPixelValue(MaxPixelValueForMode(mode));
    if (FUiControls.GraphicsModeCombo != nullptr) {
        // The combo is only following the session here; unblocked, the new index would pass for a
        // mode chosen by the user.
        const QSignalBlocker blocker(FUiControls.GraphicsModeCombo);
        FUiControls.GraphicsModeCombo->setCurrentIndex(GraphicsModeListIndex(mode));
    }
    // In this mode the palette slots are the source and the registers follow them. The change is
    // made on a copy and handed back through SetColorRegisters.
    if (mode == TAtariGraphicsMode::agmFourColorCompat) {
        TAtariColorRegisters registers = FSession->ColorRegisters();
        SetFourColorSlots(registers, FSession->PaletteSlots());
        FSession->SetColorRegisters(registers);
    }
    if (FUiControls.ToolCombo != nullptr) UpdateModeSpecificControls();
}

void TMainForm::RefreshScreenList()
{
    TActiveScreenContext& context = FSession->ActiveScreenContext();
    // The selected screen may no longer be in the project, so the selection is put right before
    // the info box is repainted.
    FScreenWorkspace->NormalizeSelectedScreen(&context.Project(), context.ActiveScreenId());
    if (FUiControls.ScreenInfoPaintBox != nullptr) FUiControls.ScreenInfoPaintBox->update();
}

// A failed save becomes a status text instead of an exception, so a handler such as
// MaskOpacityChanged can save as its last step without guarding against it.
void TMainForm::SaveSettings()
{
    if (!FSettingsCoordinator) return;
    try {
        FSettingsCoordinator->Save();
    } catch (const std::exception& e) {
        SetStatusText(AppTextFmt("message.settings.save_failed", "Nie mozna zapisac ustawien w pliku %s: %s",
                                 {SettingsFilePath().string(), std::string(e.what())}));
    }
}

// The shortcut stages: the top bar and the docking keys everywhere, the others only while the
// canvas (or nothing) has the focus.
bool TMainForm::FormKeyDown(const TKeyInput& AKey)
{
    // Zero counts as no key, here as in FormKeyUp and FRefusedDrawKey.
    if (AKey.Key == 0) return false;
    // Escape puts a dragged guide back before any control or shortcut sees the key.
    if (AKey.Key == VirtualKeyFromQtKey(Qt::Key_Escape) && FCanvasGuideCoordinator &&
        FCanvasGuideCoordinator->Controller().Dragging()) {
        CancelGuideDrag();
        return true;
    }
    // Asked before the test for typed keys, so the text tool's history keys are handled even when
    // its input would claim them.
    if (TextToolHistoryKey(AKey)) return true;
    // Returning false leaves the key to the input. It must come before the shortcuts, or a typed
    // letter could start a command.
    if (TextToolKeyBelongsToInput(AKey)) return false;
    const TMainShortcutContext context = BuildShortcutContext();
    // The first stage that executes the key ends the search, so a key bound in both goes to the
    // top bar.
    for (TMainShortcutStage stage : {TMainShortcutStage::mssTopBar, TMainShortcutStage::mssDock})
        if (FCommandCoordinator->ExecuteShortcut(stage, AKey.Key, AKey.Shift, context)) return true;
    // The text being placed stands on the canvas: its commands answer there too, and an Alt
    // combination is never typed into the text.
    const bool textCommand = TextToolKeyIsCommand(AKey);
    // A key pressed in some other control stays with that control, unless it is a command for the
    // text being placed.
    if (!IsFocusOnCanvas() && !textCommand) return false;
    for (TMainShortcutStage stage :
         {TMainShortcutStage::mssMainIcon, TMainShortcutStage::mssStampSelection, TMainShortcutStage::mssEditToolColor,
          TMainShortcutStage::mssPmg, TMainShortcutStage::mssDli})
        if (FCommandCoordinator->ExecuteShortcut(stage, AKey.Key, AKey.Shift, context)) return true;
    // No stage took the command. With Alt it is consumed all the same; without Alt it goes on to
    // whatever has the focus. In neither case does it reach the canvas actions.
    if (textCommand) return AKey.Shift.Contains(TShiftStateItem::ssAlt);
    return CanvasKeyAction(AKey);
}

// Returns false on all paths: it tidies up after the key but leaves the release to the focused
// control as well.
bool TMainForm::FormKeyUp(const TKeyInput& AKey)
{
    if (AKey.Key == 0) return false;
    // The press is let go whoever has the keyboard: a tool key that brought up the text tool
    // comes up in its input and must work again afterwards.
    FCommandCoordinator->ReleaseKey(AKey.Key);
    if (AKey.Key == FRefusedDrawKey) FRefusedDrawKey = 0;
    // A key typed into the text is the text's: it ends nothing on the canvas.
    if (TextToolKeyBelongsToInput(AKey)) return false;
    const std::uint16_t drawKey = FGraphicsWorkspace->KeyboardDrawKey();
    // A draw key is recognized by the remembered code or by its shortcut. The remembered code
    // matters when a modifier is let go first, as the shortcut may then no longer match and the
    // stroke would stay open. Zero means none is remembered.
    const bool isDrawKey = (drawKey != 0 && AKey.Key == drawKey) ||
                           FCommandCoordinator->IsActionKey(AKey.Key, AKey.Shift, TShortcutAction::saDrawAtCursor);
    // Releasing the draw key ends a keyboard brush stroke; the next one pushes its own undo step.
    if (isDrawKey) EndBrushStroke();
    return false;
}

// No focus at all, or focus on the form itself, counts as the canvas, so the keys work before
// anything is clicked. Otherwise the focus must be in the scroll box.
bool TMainForm::IsFocusOnCanvas() const
{
    const QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || focus == this) return true;
    return FUiControls.ScrollBox != nullptr && (focus == FUiControls.ScrollBox || FUiControls.ScrollBox->isAncestorOf(focus));
}

TMainShortcutContext TMainForm::BuildShortcutContext() const
{
    TMainShortcutContext context;
    context.IsScreenWorkspace = FWorkspaceState->IsScreen();
    // Character commands are offered in a character grid or in any character mode, tile commands
    // in a character grid alone.
    context.CharacterSelectionAvailable = FWorkspaceState->IsCharacterGrid() || CharacterMode();
    context.TileSelectionAvailable = FWorkspaceState->IsCharacterGrid();
    context.ProportionalPixels = FSession->ProportionalPixels();
    context.LogicalColorCount = GetAtariGraphicsModeInfo(FSession->GraphicsMode()).LogicalColorCount;
    return context;
}

// Clears the key state after a modal window. A key pressed before it opened may have been released
// inside it, and that release does not reach FormKeyUp, so the key would otherwise seem held down.
void TMainForm::ApplicationModalEnd()
{
    if (FUndoCoordinator) FUndoCoordinator->ModalEnded();
    if (FCommandCoordinator) FCommandCoordinator->Reset();
    // Has to be cleared before StepWorkMayHaveEnded below, which would otherwise still find a draw
    // key held.
    if (FGraphicsWorkspace) FGraphicsWorkspace->SetKeyboardDrawKey(0);
    // After a window the keys draw again, as after their release.
    FRefusedDrawKey = 0;
    // The draw key let go ends what the net waited for.
    if (FUndoCoordinator) FUndoCoordinator->StepWorkMayHaveEnded();
    ArmWorkspaceMouseGuard();
    // A close that was put off runs last, after the steps above have finished with the form's
    // parts.
    if (FCloseAfterWork) CloseAfterWork();
}

} // namespace orvik
