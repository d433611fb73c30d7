// The options popups of the icon buttons and the icon commands: the two coordinators and what
// their ports reach in this window.
#include "mainwindow/ui/MainForm.h"

#include "canvas/GraphicsWorkspaceHost.h"
#include "canvas/MainCanvasController.h"
#include "canvas/ui/BrushLibraryDialog.h"
#include "canvas/ui/ThumbnailWindow.h"
#include "canvas/ui/ToolOptionDialogs.h"
#include "filedialog/FileActions.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainCanvasGuideCoordinator.h"
#include "mainwindow/coordinators/MainCommandCoordinator.h"
#include "mainwindow/coordinators/MainDocumentGeometryCoordinator.h"
#include "mainwindow/coordinators/MainDocumentWorkflow.h"
#include "mainwindow/coordinators/MainIconCommands.h"
#include "mainwindow/coordinators/MainPresentationCoordinator.h"
#include "mainwindow/coordinators/MainThumbnailCoordinator.h"
#include "mainwindow/coordinators/MainToolOptionCoordinator.h"
#include "mainwindow/coordinators/MainUndoCoordinator.h"
#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/AtariPalette.h"
#include "model/BrushDefinition.h"
#include "platform/AppText.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "workspaces/StampWorkspaceController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>

namespace orvik {

namespace main_form_options_cpp {

// A missing slider gives a default-made value; a present one gives true followed by its limits and
// position, so the receiver needs no widget pointer.
TToolOptionSlider SliderOf(const QSlider* ASlider)
{
    if (ASlider == nullptr) return {};
    return {true, ASlider->minimum(), ASlider->maximum(), ASlider->value()};
}

// The program's own change of a control never reaches its change handler.
void SetSlider(QSlider* ASlider, std::int32_t AValue)
{
    if (ASlider == nullptr) return;
    // The blocker lasts until the function returns. Callers that need what the change handler does
    // must start it themselves. QSlider also keeps the value within its limits: in a range of 1 to
    // 32, a value of 40 becomes 32.
    const QSignalBlocker blocker(ASlider);
    ASlider->setValue(AValue);
}

void SetComboIndex(QComboBox* ACombo, std::int32_t AIndex)
{
    if (ACombo == nullptr) return;
    const QSignalBlocker blocker(ACombo);
    ACombo->setCurrentIndex(AIndex);
}

void ShowError(const std::exception& AError)
{
    AppMessageDlg(AError.what(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

} // namespace main_form_options_cpp

using namespace main_form_options_cpp;

// Takes a snapshot of the option widgets, so later changes to them do not show in the result.
// Missing widgets are reported through the Has flags, and a missing zoom combo leaves the item
// list without entries.
TMainToolOptionControls TMainForm::QueryToolOptionControls() const
{
    TMainToolOptionControls controls;
    if (const QComboBox* zoom = FUiControls.ZoomCombo; zoom != nullptr) {
        for (int i = 0; i < zoom->count(); ++i) controls.ZoomItems.push_back(zoom->itemText(i).toStdString());
        controls.ZoomIndex = zoom->currentIndex();
    }
    controls.HasViewModeCombo = FUiControls.ViewModeCombo != nullptr;
    if (controls.HasViewModeCombo) controls.ViewModeIndex = FUiControls.ViewModeCombo->currentIndex();
    controls.HasFillShapeCheck = FUiControls.FillShapeCheck != nullptr;
    // The presence flag is tested first, so a missing check box reads as not filled and is not
    // dereferenced.
    controls.FillShape = controls.HasFillShapeCheck && FUiControls.FillShapeCheck->isChecked();
    controls.BrushSize = SliderOf(FUiControls.BrushSizeTrack);
    controls.SprayRadius = SliderOf(FUiControls.SprayRadiusTrack);
    controls.SprayDensity = SliderOf(FUiControls.SprayDensityTrack);
    controls.HasThumbnailWindow = FUiControls.ThumbnailWindow != nullptr;
    return controls;
}

// Runs the popup of one icon button and returns whether it was accepted, with the choices left in
// ARequest. The answer is kept in a variable because the mouse guard has to be armed after
// acceptance and refusal alike.
bool TMainForm::ShowToolOptionPopupAt(TIconButtonId AButton, TToolOptionPopupRequest& ARequest)
{
    TToolOptionPopupServices services;
    services.BrushLibraryFiles = BrushLibraryFiles();
    services.ShowThumbnailOptions = [this](QWidget*, QWidget* AButton, std::int32_t& APixelIndex, bool& AAlwaysOnTop) {
        // The window's ShowOptions is called with an int, so the fixed-width index goes through a
        // local and back. It is written back even after a refusal; the caller has to go by the
        // returned flag. Inside this lambda AButton is a widget and hides the button id of the
        // method.
        int index = APixelIndex;
        const bool accepted = FThumbnailWindow && FThumbnailWindow->ShowOptions(AButton, index, AAlwaysOnTop);
        APixelIndex = index;
        return accepted;
    };
    const bool accepted = ShowToolOptionPopup(this, FUiShell->GetButton(AButton), ARequest, services);
    ArmWorkspaceMouseGuard();
    return accepted;
}

// Both the options popup and the icon commands set the mode through here, so a refused mode ends
// in the same error message. An exception that is not an Exception passes on to the caller.
void TMainForm::SetGraphicsModeOption(TAtariGraphicsMode AMode, bool AProportional)
{
    try {
        FGeometryCoordinator->SetGraphicsModeOptions(AMode, AProportional);
    } catch (const Exception& e) {
        ShowError(e);
    }
}

// The tool option coordinator is built first because the icon coordinator receives a pointer to
// it. Slots look up the form's members when called, but the constructor arguments and the parts
// are read here, so the objects behind them have to be made before this method runs.
void TMainForm::CreateOptionCoordinators()
{
    TMainToolOptionPort options;
    options.ShowPopup = [this](TIconButtonId AButton, TToolOptionPopupRequest& ARequest) {
        return ShowToolOptionPopupAt(AButton, ARequest);
    };
    options.QueryControls = [this] { return QueryToolOptionControls(); };
    options.CaptureActiveScreen = [this] { CaptureActiveScreen(); };
    options.SaveSettings = [this] { SaveSettings(); };
    options.InvalidateViews = [this] { InvalidateViews(); };
    options.UpdateStatus = [this] { UpdateStatus(); };
    options.UpdateCanvasSize = [this](bool) { UpdateCanvasSize(); };
    options.ViewModeChanged = [this](TIconButtonId) { ViewModeChanged(); };
    options.MaskOpacityChanged = [this](TIconButtonId) { MaskOpacityChanged(); };
    options.BrushChanged = [this] { BrushChanged(); };
    options.ExecuteAtariDataExport = [this](TIconButtonId) { ExecuteAtariDataExport(); };
    // The collection passed in is not used: the method called here asks the guide coordinator for
    // the active one itself and returns quietly if there is none.
    options.ShowCanvasGuidesPopup = [this](TIconButtonId AButton, TCanvasGuideCollection&) {
        ShowCanvasGuidesPopup(FUiShell->GetButton(AButton));
    };
    // The window gets its new pixel index before UpdateSize runs, because the thumbnail
    // coordinator reads the pixel size back from the window through its WindowPixelSize slot. In
    // the other order it could work with the old size.
    options.UpdateThumbnailSize = [this] {
        if (FThumbnailWindow) {
            FThumbnailWindow->SetPixelIndex(FState.ThumbnailPixelIndex);
            FThumbnailWindow->SetAlwaysOnTop(FState.ThumbnailAlwaysOnTop);
        }
        if (FThumbnailCoordinator) FThumbnailCoordinator->UpdateSize();
    };
    options.SetGraphicsMode = [this](TAtariGraphicsMode AMode, bool AProportional) {
        SetGraphicsModeOption(AMode, AProportional);
    };
    options.SetScreenGeometry = [this](const TAtariScreenGeometry& AGeometry) {
        FGeometryCoordinator->SetScreenGeometryOptions(AGeometry);
    };
    options.ExecuteClear = [this](const TClearImageOption& AOption) { ExecuteClear(AOption); };
    options.ExecuteCharacterAttribute = [this](const TCharacterAttributeOption& AOption) {
        ExecuteCharacterAttribute(AOption);
    };
    options.SelectTool = [this](TDrawTool ATool) { SelectTool(static_cast<int>(ATool)); };
    // Undo and redo share one method, with the flag giving the direction: false for undo and true
    // for redo.
    options.UndoSteps = [this](int ASteps) { StepHistory(false, ASteps); };
    options.RedoSteps = [this](int ASteps) { StepHistory(true, ASteps); };
    options.QueryRollPixelsPerByte = [this] { return FGeometryCoordinator->RollPixelsPerByte(); };
    options.QueryColorRegisters = [this] { return FPresentationCoordinator->PalettePanelColorRegisters(); };
    options.SetScalpelMode = [this](TScalpelInputMode AMode) { SetScalpelMode(AMode); };
    options.SetScalpelMagneticConnectedOnly = [this](bool AValue) { SetScalpelMagneticConnectedOnly(AValue); };
    options.SetMaskOpacityTrack = [this](std::int32_t AValue) { SetSlider(FUiControls.MaskOpacityTrack, AValue); };
    options.SetBrushSizeTrack = [this](std::int32_t AValue) { SetSlider(FUiControls.BrushSizeTrack, AValue); };
    // Both sliders are set with their signals blocked, so no change handler sees the new radius
    // together with the old density.
    options.SetSprayTracks = [this](std::int32_t ARadius, std::int32_t ADensity) {
        SetSlider(FUiControls.SprayRadiusTrack, ARadius);
        SetSlider(FUiControls.SprayDensityTrack, ADensity);
    };
    options.SetFillShape = [this](bool AFilled) {
        if (FUiControls.FillShapeCheck == nullptr) return;
        const QSignalBlocker blocker(FUiControls.FillShapeCheck);
        FUiControls.FillShapeCheck->setChecked(AFilled);
    };
    options.SetViewModeIndex = [this](std::int32_t AIndex) { SetComboIndex(FUiControls.ViewModeCombo, AIndex); };
    // These calls receive the port before the coordinator is built from it. Slots set after the
    // constructor has taken the port may not reach the coordinator, so new ones belong above that
    // point.
    ConnectDli(options);
    AssignTileMapToolOptionSlots(options);
    AssignScreenOptionSlots(options);
    ConnectCharacters(options);
    FToolOptionCoordinator = std::make_unique<TMainToolOptionCoordinator>(
        FSession.get(), FPalette.get(), FDliWorkspace.get(), FMainCanvas.get(), FWorkspaceState.get(),
        FStampWorkspace.get(), FBrushDefinition.get(), FCommandCoordinator.get(), options);
    // Both option coordinators are given the address of the same FState, so a value changed by one
    // is seen by the other without copying.
    FToolOptionCoordinator->AttachState(&FState);

    TMainIconCommandPort icons;
    // InvalidateCanvas, InvalidateAll and InvalidateCanvasThumbnail lead to the same
    // InvalidateViews in this window, so a command gains nothing here by picking the narrower one.
    icons.InvalidateCanvas = [this] { InvalidateViews(); };
    icons.ToggleThumbnail = [this](TIconButtonId) { ToggleThumbnailCommand(); };
    icons.ShowSettings = [this](TIconButtonId) { ShowSettings(); };
    icons.OpenHelp = [this] { ShowHelp(); };
    icons.ShowAbout = [this] { ShowAboutBox(); };
    icons.UpdateStatus = [this] { UpdateStatus(); };
    icons.UpdateSlots = [this] { UpdateSlotPanels(); };
    icons.UpdateModeControls = [this] { UpdateModeSpecificControls(); };
    // Copies the slot from the finished options port, so the icon command and the popup behave
    // alike. The copy is made now: a later change to options would not carry over, which is why
    // the port is filled completely first.
    icons.SetFillShape = options.SetFillShape;
    icons.PushUndo = [this] { FUndoCoordinator->PushUndo(); };
    icons.PushProjectUndo = [this](const std::string& ADescription) { FUndoCoordinator->PushProjectUndo(ADescription); };
    icons.InvalidateAll = [this] { InvalidateViews(); };
    icons.InvalidateCanvasThumbnail = [this] { InvalidateViews(); };
    icons.SaveSettings = [this] { SaveSettings(); };
    icons.CaptureActiveScreen = [this] { CaptureActiveScreen(); };
    icons.ToggleCanvasGuides = [this] {
        if (FCanvasGuideCoordinator) FCanvasGuideCoordinator->ToggleCanvasGuidesCommand();
    };
    icons.UpdateTopModeButtons = [this] { UpdateTopModeButtons(); };
    icons.UpdateCharacterRowsLayout = [this] { UpdateCanvasSize(); };
    // A command at the keyboard cursor first gives the cursor a place in view when it has none.
    icons.EnsureKeyboardCursor = [this] { FViewportCoordinator->EnsureKeyboardCursor(); };
    icons.UpdateCanvasSize = [this](bool) { UpdateCanvasSize(); };
    icons.UpdateCaption = [this] { UpdateWindowCaption(); };
    icons.CommitImageChange = [this](bool ARebuild) { CommitImageChange(ARebuild); };
    icons.ApplyMutationPlan = [this](const TGraphicsMutationUiPlan& APlan) { ApplyMutationPlan(APlan); };
    icons.QueryBaseRegisters = [this] { return QueryBaseColorRegisters(); };
    icons.QueryPmgEditActive = [this] { return DrawToolContext().PmgCanvasEditing; };
    // An answer of -1 can mean two things, a missing combo or one without a selection, as Qt uses
    // the same index for the latter.
    icons.QueryEditModeIndex = [this] {
        return FUiControls.EditModeCombo != nullptr ? FUiControls.EditModeCombo->currentIndex() : -1;
    };
    // The combo's signals are blocked during the change, so setting the index does not bring its
    // handler into play. A command that needs what follows from a new edit mode has to call
    // EditModeChanged as well.
    icons.SetEditModeIndex = [this](std::int32_t AIndex) { SetComboIndex(FUiControls.EditModeCombo, AIndex); };
    icons.EditModeChanged = [this](TIconButtonId) { EditModeChanged(); };
    icons.QueryMaskOpacity = [this] {
        return FUiControls.MaskOpacityTrack != nullptr ? FUiControls.MaskOpacityTrack->value() : -1;
    };
    icons.SetMaskOpacityTrack = options.SetMaskOpacityTrack;
    icons.MaskOpacityChanged = [this](TIconButtonId) { MaskOpacityChanged(); };
    icons.SetPaletteComboIndex = [this](std::int32_t AIndex) { SetComboIndex(FUiControls.PaletteCombo, AIndex); };
    // A button that is not in the window is skipped. The picture is asked for at each call, since
    // QueryDynamicIcon picks it for the button at that moment.
    icons.SetButtonDown = [this](TIconButtonId AButton, bool ADown) {
        if (FUiShell->GetButton(AButton) != nullptr) FUiShell->SetButtonDown(AButton, ADown, QueryDynamicIcon(AButton));
    };
    icons.SetZoom = [this](std::int32_t AIndex, bool AInvalidate) { FViewportCoordinator->SetZoomByIndex(AIndex, AInvalidate); };
    icons.SetGraphicsMode = options.SetGraphicsMode;
    icons.SetScreenGeometry = options.SetScreenGeometry;
    icons.ExecuteClear = options.ExecuteClear;
    icons.ExecuteCharacterAttribute = options.ExecuteCharacterAttribute;
    icons.BrushChanged = [this] { BrushChanged(); };
    icons.ToggleFullScreen = [this] { ToggleFullScreen(); };
    icons.ExecuteNew = [this] { FDocumentWorkflow->ExecuteNew(); };
    icons.ExecuteOpen = [this] { FDocumentWorkflow->ExecuteOpen(); };
    icons.ExecuteSave = [this] { FDocumentWorkflow->ExecuteSave(); };
    icons.ExecutePackedImport = [this] { ExecutePackedImport(); };
    icons.ExecutePackedExport = [this] { ExecutePackedExport(); };
    icons.ExecutePngExport = [this] { ExecutePngExport(); };
    icons.ExecuteMaskImport = [this] { ExecuteMaskImport(); };
    icons.ExecuteMaskExport = [this] { ExecuteMaskExport(); };
    // The file name comes back through the reference, and the result says whether it counts. It is
    // held in a local so that the guard is armed after a cancelled dialog too.
    icons.ChoosePaletteFile = [this](std::string& AFileName) {
        const bool chosen = orvik::ChoosePaletteFile(FFileDialogRunner, AFileName);
        ArmWorkspaceMouseGuard();
        return chosen;
    };
    icons.ShowRemapColorsDialog = [this](std::int32_t ACount, std::array<std::uint8_t, 16>& AMap) {
        const bool accepted = ShowRemapColorsDialog(this, ACount, AMap);
        ArmWorkspaceMouseGuard();
        return accepted;
    };
    // The source is switched before the status is refreshed, so the status is worked out from the
    // new one.
    icons.SelectStampSource = [this](TStampSourceKind AKind) {
        FStampWorkspace->SelectStampSource(AKind);
        UpdateStatus();
    };
    // The dialog gets the form's own brush definition and reports changes through BrushChanged, so
    // it needs no result to be copied back here.
    icons.EditBrushLibrary = [this] {
        EditBrushLibrary(this, FBrushDefinition.get(), [this] { BrushChanged(); }, BrushLibraryFiles());
        ArmWorkspaceMouseGuard();
    };
    ConnectDli(icons);
    AssignTileMapIconSlots(icons);
    ConnectPmg(icons);
    AssignScreenIconSlots(icons);
    ConnectCharacters(icons);
    // Bundles raw pointers to objects the form keeps; the icon coordinator must not use them after
    // those are gone. ToolOptions is the coordinator made above, and would still be null if this
    // block came before it.
    TMainIconCommandParts parts;
    parts.Palette = FPalette.get();
    parts.MainCanvas = FMainCanvas.get();
    parts.GraphicsWorkspace = FGraphicsWorkspace.get();
    parts.DliWorkspace = FDliWorkspace.get();
    parts.WorkspaceState = FWorkspaceState.get();
    parts.Geometry = FGeometryCoordinator.get();
    parts.ToolOptions = FToolOptionCoordinator.get();
    parts.BrushDefinition = FBrushDefinition.get();
    FIconCommandCoordinator = std::make_unique<TMainIconCommandCoordinator>(FSession.get(), icons, parts);
    // The state is attached in a separate step after construction, as for the tool option
    // coordinator, so neither should be given a command before this point.
    FIconCommandCoordinator->AttachState(&FState);
}

} // namespace orvik
