/*
 * Puts the editor's main window together and takes it apart again. The form owns the session, the
 * workspace controllers and the coordinators, and joins them through ports, structs of callbacks
 * that lead back into the form or on to another part. The constructor works through steps that
 * build on one another, from the core objects through settings and controls to the first screen.
 * After that, keys, modal ends, session changes and close requests arrive here and are passed on.
 * The destructor saves first, then cuts the handlers and frees the parts so that borrowers go
 * before what they borrow.
 */
#include "mainwindow/ui/MainForm.h"


#include "characters/CharacterPreviewCoordinator.h"
#include "mainwindow/WorkspaceStateController.h"
#include "canvas/GraphicsWorkspaceHost.h"
#include "canvas/MainCanvasController.h"
#include "canvas/ui/CanvasScrollView.h"
#include "canvas/ui/ThumbnailWindow.h"
#include "mainwindow/coordinators/MainCanvasGuideCoordinator.h"
#include "mainwindow/coordinators/MainCommandCoordinator.h"
#include "mainwindow/coordinators/MainDocumentGeometryCoordinator.h"
#include "mainwindow/coordinators/MainDocumentWorkflow.h"
#include "mainwindow/coordinators/MainExchangeCommands.h"
#include "mainwindow/coordinators/MainIconCommands.h"
#include "mainwindow/coordinators/MainPresentationCoordinator.h"
#include "mainwindow/coordinators/MainRenderCoordinator.h"
#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "mainwindow/coordinators/MainSettingsCoordinator.h"
#include "mainwindow/coordinators/MainThumbnailCoordinator.h"
#include "mainwindow/coordinators/MainToolOptionCoordinator.h"
#include "mainwindow/coordinators/MainUndoCoordinator.h"
#include "mainwindow/coordinators/MainWorkspaceTransitionCoordinator.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "mainwindow/ui/MainWorkIndicator.h"
#include "model/AtariPalette.h"
#include "model/BrushDefinition.h"
#include "model/DrawingToolPatterns.h"
#include "model/files/ProjectFile.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/SettingsStore.h"
#include "platform/qt/AppEvents.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/KeyPreview.h"
#include "platform/qt/WindowPlacement.h"
#include "shell/AppLanguages.h"
#include "shell/CommandLine.h"
#include "shell/IconLayout.h"
#include "shell/SettingsFile.h"
#include "shell/ShortcutProfiles.h"
#include "shell/ui/FormLocalizer.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "shell/ui/RetroControls.h"
#include "shell/ui/TitleBarButtons.h"
#include "shell/ui/VisualStyles.h"
#include "shell/ui/WorkspaceDockHost.h"
#include "texttool/TextFontBackend.h"
#include "texttool/TextToolFeatureCoordinator.h"
#include "workspaces/CharacterGridWorkspaceHost.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/ScreenWorkspaceController.h"
#include "workspaces/StampWorkspaceController.h"
#include "workspaces/TileMapFeatureCoordinator.h"
#include "workspaces/TileWorkspaceController.h"
#include "workspaces/ui/MapListWindow.h"
#include "workspaces/ui/TilePreviewWindow.h"
#include "workspaces/WorldMapWorkspaceController.h"
#include "dli_pmg/DliFeatureCoordinator.h"
#include "workspaces/WorldMapWorkspaceHost.h"
#include "workspaces/ui/ScreenPreviewWindow.h"
#include "dli_pmg/DliWorkspaceController.h"
#include "dli_pmg/PmgFeatureCoordinator.h"
#include "dli_pmg/PmgWorkspaceController.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTextEdit>
#include <QTimer>

#include <exception>
#include <filesystem>

namespace orvik {

namespace {

// Translates the docking shortcuts; any other action gives wdaNone, so a caller may pass a
// shortcut it has not sorted out first.
TWorkspaceDockAction DockActionForShortcut(TShortcutAction AAction)
{
    switch (AAction) {
    case TShortcutAction::saDockWindowLeft: return TWorkspaceDockAction::wdaLeft;
    case TShortcutAction::saDockWindowRight: return TWorkspaceDockAction::wdaRight;
    case TShortcutAction::saDockWindowTop: return TWorkspaceDockAction::wdaTop;
    case TShortcutAction::saDockWindowBottom: return TWorkspaceDockAction::wdaBottom;
    case TShortcutAction::saDockWindowFloat: return TWorkspaceDockAction::wdaFloat;
    default: return TWorkspaceDockAction::wdaNone;
    }
}

// A control that types text and has an undo of its own.
bool EditsText(const QWidget* AControl)
{
    // qobject_cast passes null through, so with no focused widget the tests fail in turn and the
    // answer is false.
    if (qobject_cast<const QLineEdit*>(AControl) != nullptr || qobject_cast<const QAbstractSpinBox*>(AControl) != nullptr ||
        qobject_cast<const QTextEdit*>(AControl) != nullptr || qobject_cast<const QPlainTextEdit*>(AControl) != nullptr)
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(AControl);
    // A combo box that only offers a choice has no typed text to undo, so it counts only when
    // editable.
    return combo != nullptr && combo->isEditable();
}

} // namespace

std::vector<std::string> ApplicationArguments()
{
    std::vector<std::string> result;
    // Qt has an argument list only once the application object exists; before that the result is
    // empty. Otherwise the program's own name normally comes first.
    if (QCoreApplication::instance() == nullptr) return result;
    const QStringList arguments = QCoreApplication::arguments();
    for (const QString& argument : arguments) result.push_back(argument.toStdString());
    return result;
}

TMainForm::TMainForm(std::vector<std::string> AArguments, QWidget* AParent)
    : QMainWindow(AParent), FArguments(std::move(AArguments))
{
    // Each trouble with the settings file is told once, those met before this window included.
    SetSettingsTroubleNotice([](const TSettingsFileTrouble& ATrouble) {
        AppMessageDlg(SettingsTroubleText(ATrouble), TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
    });
    // The steps lean on the ones before them and cannot be swapped freely. The settings, for
    // example, are loaded through a coordinator made one step earlier, and the controls are then
    // built with the style those settings name.
    CreateCoreObjects();
    CreateFeatureCoordinators();
    CreateDocumentCoordinators();
    CreateCommandAndRenderCoordinators();
    LoadConfigurationAndBuildUi();
    CreateWorkspaceHosts();
    FinishStartup();
}

void TMainForm::CreateCoreObjects()
{
    // The length is passed along, so the title needs no terminating zero. UpdateWindowCaption
    // replaces it at the end of start-up.
    setWindowTitle(QString::fromUtf8(ApplicationTitle.data(), static_cast<qsizetype>(ApplicationTitle.size())));
    resize(1180, 900);
    // The first start, with no kept place: on its screen, as large as that lets it be.
    CentreOnOwnerWhenShown(*this);
    // The form gets its keys through these two handlers. Both hold the form's pointer, and
    // DetachEventHandlers empties them before the parts they reach are freed.
    TKeyPreview& preview = TKeyPreview::Of(*this);
    preview.OnKeyDown = [this](const TKeyInput& AKey) { return FormKeyDown(AKey); };
    preview.OnKeyUp = [this](const TKeyInput& AKey) { return FormKeyUp(AKey); };

    FSession = std::make_unique<TEditorSession>(160, 192);
    // The character document keeps a mode and colour registers of its own, so they are set to the
    // session's at the start.
    FSession->CharacterDocument().SetGraphicsMode(FSession->GraphicsMode());
    FSession->CharacterDocument().SetColorRegisters(FSession->ColorRegisters());
    FWorldMapWorkspace = std::make_unique<TWorldMapWorkspaceController>();
    FTileWorkspace = std::make_unique<TTileWorkspaceController>();
    FMapWorkspace = std::make_unique<TMapWorkspaceController>();
    FScreenWorkspace = std::make_unique<TScreenWorkspaceController>();
    FPmgWorkspace = std::make_unique<TPmgWorkspaceController>();
    FDliWorkspace = std::make_unique<TDliWorkspaceController>();
    FStampWorkspace = std::make_unique<TStampWorkspaceController>();
    FWorkspaceState = std::make_unique<TWorkspaceStateController>();
    CreateCanvasObjects();
    // The coordinators get bare pointers to objects the form owns. This one is therefore freed
    // before FWorldMapWorkspace, FWorkspaceState and FSession in the destructor, and a new
    // borrower needs a place there by the same rule.
    FUndoCoordinator =
        std::make_unique<TMainUndoCoordinator>(FSession.get(), FWorldMapWorkspace.get(), FWorkspaceState.get());
    FBrushDefinition = std::make_unique<TBrushDefinition>();
    FDrawingPatternState = std::make_unique<TDrawingToolPatternState>();
    FShortcutProfiles = std::make_unique<TShortcutProfileManager>();
    FPalette = std::make_unique<TAtariPalette>();
    FWindowCoordinator = std::make_unique<TMainWindowCoordinator>();
    FWorkspaceTransitionCoordinator = std::make_unique<TMainWorkspaceTransitionCoordinator>(
        FSession.get(), FWorkspaceState.get(), FScreenWorkspace.get(), FWorldMapWorkspace.get(), FTileWorkspace.get(),
        FMapWorkspace.get(), FPmgWorkspace.get(), &FState);

    // A modal run that ends forgets the keys held when it began.
    FModalEndConnection = connect(&TAppEvents::Instance(), &TAppEvents::ModalEnd, this, [this] { ApplicationModalEnd(); });
    // The signal carries the window it is about; the mouse guard is armed just when that is this
    // window and not, say, a tool window.
    FReenabledConnection = connect(&TAppEvents::Instance(), &TAppEvents::WindowReenabled, this, [this](QWidget* AWindow) {
        if (AWindow == this) ArmWorkspaceMouseGuard();
    });
    FDeactivatedConnection = connect(&TAppEvents::Instance(), &TAppEvents::ApplicationDeactivated, this,
                                     [this] { ApplicationDeactivate(); });

    // The coordinator gets its callbacks later, in CreateWorkspaceHosts, so this first state is
    // set before any of them is in place.
    FWorkspaceTransitionCoordinator->SetWorkspaceState(TEditorWorkspaceState::ewsGraphics);
    FSession->SetCurrentFileName({});
    // Assigned in place: the transition coordinator was given the address of FState above, and
    // that address stays good. The assignment wipes earlier values, so the style name and the
    // developer mode are set after it.
    FState = TMainFormState{};
    FState.AppStyleName = ActiveAppStyleName();
    FState.DeveloperMode = HasDeveloperModeSwitch(FArguments);

    // The shell takes the developer mode when it is made, so the command line has to be looked at
    // first.
    FUiShell = std::make_unique<TMainUiShell>(FState.DeveloperMode);
    TMainCommandButtonsPort buttons;
    buttons.ButtonAvailable = [this](TIconButtonId AId) { return FUiShell->ButtonAvailable(AId); };
    buttons.PmgEditButtonAvailable = [this](int AIndex) {
        // The index is checked before the shell is asked. Index 8 gives a null button and so
        // counts as not available, the same as a button that is missing or disabled.
        const TPmgColorSpeedButton* button = AIndex >= 0 && AIndex < 8 ? FUiShell->PmgEditButton(AIndex) : nullptr;
        return button != nullptr && button->isEnabled();
    };
    buttons.PmgSoloButtonAvailable = [this] {
        const TSpeedButton* button = FUiShell->PmgSoloButton();
        return button != nullptr && button->isEnabled();
    };
    // Made before any command can be carried out: the port here just answers whether a button can
    // be used. The actions follow through Configure in CreateCommandAndRenderCoordinators.
    FCommandCoordinator = std::make_unique<TMainCommandCoordinator>(FShortcutProfiles.get(), buttons);
}

void TMainForm::CreateFeatureCoordinators()
{
    // The shell starts with the full set of status items; a later call through the settings port's
    // ShellSetStatusItems can replace it.
    FUiShell->SetStatusItems(StatusItemsFromMask(AllStatusInfoBits));
    CreateDliCoordinator();
    CreateTileMapFeature();
    CreatePmgCoordinator();
    CreateCharacterPreviewCoordinator();
    CreateTextToolCoordinator();
}

void TMainForm::CreateDocumentCoordinators()
{
    FState.LastDrawTool = TDrawTool::dtPoint;
    FState.PreviousNonSelectionTool = TDrawTool::dtPoint;
    FState.ImageToolBeforeTile = TDrawTool::dtPoint;
    FState.MapTool = TDrawTool::dtPoint;
    FState.CharacterCellDrawingDirty = false;
    TAtariScreenGeometry geometry = FSession->ScreenGeometry();
    // This changes a copy. The session's geometry keeps its own overscan, while the remembered
    // geometry has 16 on all four sides.
    geometry.OverscanLeft = geometry.OverscanTop = geometry.OverscanRight = geometry.OverscanBottom = 16;
    FState.LastOverscanGeometry = geometry;
    SyncColorRegisters();
    FSession->BindLiveDocument();
    CreateDocumentWorkflow();
    CreateExchangeCommands();
}

void TMainForm::CreateCommandAndRenderCoordinators()
{
    // The callbacks look the form's members up when they are called, not now. They may therefore
    // name parts built later, but have to test those that can still be null, such as the palette
    // combo and the screen feature.
    TMainSettingsPort settings;
    settings.UpdateSlotPanels = [this] { UpdateSlotPanels(); };
    settings.InvalidateViews = [this] { InvalidateViews(); };
    settings.PaletteComboSetItems = [this](const std::vector<std::string>& AItems, int AIndex) {
        SetPaletteComboItems(AItems, AIndex);
    };
    settings.PaletteComboSetItemIndex = [this](int AIndex) {
        // The settings are loaded before BuildUi runs, so a call may come while there is no combo
        // yet; it is then dropped.
        if (FUiControls.PaletteCombo != nullptr) FUiControls.PaletteCombo->setCurrentIndex(AIndex);
    };
    settings.ShellStatusItems = [this] { return FUiShell->StatusItems(); };
    settings.ShellSetStatusItems = [this](TStatusInfoItems AItems) { FUiShell->SetStatusItems(AItems); };
    settings.CurrentLanguageId = [] { return CurrentAppLanguageId(); };
    settings.GraphicsSetScalpelMode = [this](TScalpelInputMode AMode) { SetScalpelMode(AMode); };
    settings.GraphicsSetScalpelMagneticConnectedOnly = [this](bool AValue) { SetScalpelMagneticConnectedOnly(AValue); };
    settings.WindowsSavePositions = [this](TSettingLines& ALines) { FWindowCoordinator->SavePositions(ALines, this); };
    // The Connect and Assign helpers fill further slots of the same struct, so they must run
    // before the port is handed to the settings coordinator.
    ConnectDli(settings);
    settings.PmgRefreshWindow = [this] { RefreshPmgWindow(); };
    // Another palette changes every screen's thumbnail.
    settings.ScreenRefreshPreview = [this] {
        if (FScreenFeature) FScreenFeature->RefreshPreview();
    };
    ConnectTextTool(settings);
    AssignTileMapSettingsSlots(settings);
    AssignExchangeSettingsSlots(settings);
    // The coordinator is given references to parts of the form, the palette and the shortcut
    // profiles among them, so the destructor frees it ahead of them.
    FSettingsCoordinator = std::make_unique<TMainSettingsCoordinator>(
        *FSession, *FPalette, FPaletteFiles, *FShortcutProfiles, *FStampWorkspace, *FWorldMapWorkspace, *FDliWorkspace,
        *FBrushDefinition, *FDrawingPatternState, TMainSettingsState{&FState}, settings);

    CreateCanvasCoordinators();
    CreateGeometryCoordinator();
    CreateOptionCoordinators();
    CreateGuideAndThumbnailCoordinators();

    // Gives the command coordinator one callback for each kind of shortcut. It decides what a key
    // means; the form, the window coordinator, the tile feature, the tool options and the icon
    // commands carry it out.
    TMainShortcutExecutionPort execution;
    execution.ExecuteDock = [this](TShortcutAction AAction) {
        return FWindowCoordinator->ExecuteFocusedDockAction(this, DockActionForShortcut(AAction));
    };
    execution.ExecuteWorkspace = [this](TWorkspaceEditCommand ACommand) { ExecuteWorkspaceCommand(ACommand); };
    execution.SelectTool = [this](TDrawTool ATool) { SelectTool(static_cast<int>(ATool)); };
    execution.ToggleSelection = [this] { ToggleSelection(); };
    execution.ToggleScalpel = [this] { ToggleScalpel(); };
    execution.ChangeCharacter = [this](int AStep) { return ChangeCharacter(AStep); };
    execution.ChangeTile = [this](int AStep) { return FTileMapFeature->ChangeSelectedTile(AStep); };
    execution.ExecuteOption = [this](TShortcutAction AAction) { return FIconCommandCoordinator->ExecuteOption(AAction); };
    execution.SelectColor = [this](int ASlot) { FIconCommandCoordinator->SelectColor(ASlot); };
    execution.ExecuteIcon = [this](TIconButtonId AId, const TMainCommandSender& ASender) {
        FIconCommandCoordinator->ExecuteIcon(AId, ASender);
    };
    execution.ShowExtension = [this](TIconButtonId AId) { FToolOptionCoordinator->ShowOptions(AId); };
    execution.ExecutePmg = [this](TShortcutAction AAction, int AIndex) { FIconCommandCoordinator->ExecutePmg(AAction, AIndex); };
    execution.ExecuteDli = [this](TShortcutAction AAction) { FIconCommandCoordinator->ExecuteDli(AAction); };
    FCommandCoordinator->Configure(execution);
    FWindowCoordinator->SetWindowKeyHandler([this](const TKeyInput& AKey, bool ABeforeControls) {
        // Built anew for each key, so that a shortcut is judged by the state at that moment.
        const TMainShortcutContext context = BuildShortcutContext();
        // Shortcuts are tried in both passes, before and after the controls. The history keys
        // below are tried just in the pass before them. With the focus in a QLineEdit, EditsText
        // is true and an unmatched key is answered with false.
        if (FCommandCoordinator->ExecuteToolWindowShortcut(AKey.Key, AKey.Shift, AKey.Repeat, ABeforeControls, context))
            return true;
        // The history keys go before a list or a combo box can take them for a search; a field
        // keeps them for its own undo.
        return ABeforeControls && !EditsText(QApplication::focusWidget()) &&
               FCommandCoordinator->ExecuteToolWindowHistoryKey(AKey.Key, AKey.Shift, AKey.Repeat, context);
    });
}

void TMainForm::LoadConfigurationAndBuildUi()
{
    FUiShell->LoadConfig(IconLayoutFilePath());
    try {
        // A failed load is told to the user and start-up goes on, so the code below must cope with
        // state that was not filled from the file.
        FSettingsCoordinator->Load();
    } catch (const Exception& e) {
        ShowWarning(AppMessageTextFmt("Nie mozna wczytac ustawien z pliku %s: %s",
                                      {SettingsFilePath().string(), std::string(e.what())}));
    }
    // Comes after the load, because the icon colours are part of the state that the settings fill.
    FUiShell->SetAppearance(FState.IconColorMode, FState.IconColor);
    // The tile grid always starts hidden, whatever was saved.
    FState.TileGridVisible = false;
    try {
        FWindowCoordinator->LoadPositions(SettingsFilePath());
    } catch (const Exception&) {
        // Unreadable positions leave the windows at their defaults.
    }
    LoadStyleFolder();
    // The style is applied before BuildUi, so the controls are created with it already in force.
    ApplyAppStyle(FState.AppStyleName, FState.AppStyleFileName);
    BuildUi();
    AttachCanvasControls();
    AttachGuideRulersAndThumbnail();
    if (FDockHost != nullptr) FWindowCoordinator->AttachDockHost(FDockHost, [this] { UpdateCanvasSize(); });
    FWindowCoordinator->SetKeyboardHome(FUiControls.ScrollBox);
    // The first call, in CreateDocumentCoordinators, came before the settings were loaded and the
    // controls built. It is repeated now that both are there.
    SyncColorRegisters();
    UpdateTopModeButtons();

    // What the undo coordinator needs from the window: reading the present state before a step,
    // putting a state back, and refreshing what shows it. The slots are filled first and handed
    // over by ConfigureRuntime at the end.
    TMainUndoUiPort undo;
    undo.CaptureActiveScreen = [this] { CaptureActiveScreen(); };
    undo.QueryDescription = [this](std::string& ADescription) { ADescription = QueryUndoDescription(); };
    undo.SyncColorRegisters = [this] { SyncColorRegisters(); };
    undo.SyncCharacterDocument = [this](bool AForce) { SyncCharacterDocument(AForce); };
    undo.SyncActiveScreenLayout = [this] { SyncActiveScreenLayoutFromDocument(); };
    undo.SetWorkspaceState = [this](TEditorWorkspaceState AState) { ChangeWorkspace(AState); };
    undo.SelectScreen = [this](std::uint32_t AId) {
        FScreenWorkspace->SelectScreen(&FSession->ActiveScreenContext().Project(), AId);
    };
    undo.UpdateCanvasSize = [this](bool) { UpdateCanvasSize(); };
    undo.UpdateSlotPanels = [this] { UpdateSlotPanels(); };
    undo.InvalidateViews = [this] { InvalidateViews(); };
    undo.InvalidateScreenPreviews = [this] {
        if (FScreenFeature) FScreenFeature->InvalidateAllPreviews();
    };
    undo.RefreshWorkspacePreviews = [this](TWorkspacePreviewTargets ATargets) { RefreshWorkspacePreviews(ATargets); };
    undo.UpdateTopModeButtons = [this] { UpdateTopModeButtons(); };
    undo.UpdateWindowCaption = [this] { UpdateWindowCaption(); };
    // The step refreshes the window before it takes the state off its stack: the status line waits
    // for the step to end so that it shows the stacks as they are then.
    undo.UpdateStatus = [this] { QTimer::singleShot(0, this, Guarded(this, [this] { UpdateStatus(); })); };
    undo.CanvasFreeMoveBlock = [this] { FGraphicsWorkspace->FreeMoveBlock(); };
    undo.CanvasSetPastePreview = [this](bool AActive) { FMainCanvas->SetPastePreviewActive(AActive); };
    // Hands out a clone, so that a selection kept with an undo step does not follow later changes
    // on the canvas.
    undo.CanvasSelection = [this] { return FMainCanvas->SelectionRegion().Clone(); };
    undo.CanvasTakeSelection = [this](const TSelectionRegion& ARegion) { FMainCanvas->SetSelectionRegion(ARegion); };
    undo.ShowImageSize = [this](std::int32_t AWidth, std::int32_t AHeight) {
        // The size fields may be missing from the layout, so each is tested by itself before it is
        // written.
        if (FUiControls.WidthEdit != nullptr) FUiControls.WidthEdit->setText(QString::number(AWidth));
        if (FUiControls.HeightEdit != nullptr) FUiControls.HeightEdit->setText(QString::number(AHeight));
    };
    undo.EditedGridExists = [this] { return FTileMapFeature && FTileMapFeature->ActiveGrid() != nullptr; };
    // The map editor's toggle also leaves the layout view.
    undo.LeaveGridEditor = [this] {
        if (!FTileMapFeature) return;
        // The same toggles serve to leave here and to enter in ReturnToGridEditor. This slot
        // therefore has to be called while an editor is open, or it would open one. Any state but
        // the tile editor takes the map toggle.
        if (FWorkspaceState->IsTile()) FTileMapFeature->ToggleTileEditor();
        else FTileMapFeature->ToggleMapEditor();
    };
    // Only an editor whose grid is there again: entering must never make a grid, which would push a step.
    undo.ReturnToGridEditor = [this](TEditorWorkspaceState AState) {
        // No way back into an editor without the tile feature, character mode and at least one
        // character set. The checks below then ask for the grid itself.
        if (!FTileMapFeature || !CharacterMode() || FSession->CharacterDocument().CharacterSetCount() == 0) return;
        const bool tile = FTileMapFeature->ActiveTile() != nullptr;
        // The map editor needs an active tile as well as an active map: with a tile but no map,
        // ewsMap matches no branch and the workspace stays as it is. The layout view asks for
        // neither, just for the screen feature.
        if (AState == TEditorWorkspaceState::ewsTile && tile) FTileMapFeature->ToggleTileEditor();
        else if (AState == TEditorWorkspaceState::ewsMap && tile && FTileMapFeature->ActiveMap() != nullptr)
            FTileMapFeature->ToggleMapEditor();
        else if (AState == TEditorWorkspaceState::ewsScreenLayout && FScreenFeature)
            FScreenFeature->ChangeScreenView(true);
    };
    undo.OpenScreen = [this](std::uint32_t AScreenId) {
        // The screen feature is made after this port is filled, hence the test at the time of the
        // call.
        if (FScreenFeature) KeepHistoryWhile([&] { FScreenFeature->OpenScreen(AScreenId); });
    };
    ConnectDli(undo);
    undo.RefreshPmgWindow = [this] { RefreshPmgWindow(); };
    // The net checks a step once the loop it was pushed from runs again.
    undo.ModalLevel = [] { return TAppEvents::Instance().ModalLevel(); };
    // A zero timer runs the call from the event loop, after the present handler has returned. The
    // form is the timer's context, so a call still waiting when the form goes is dropped.
    undo.Post = [this](std::function<void()> ACall) { QTimer::singleShot(0, this, Guarded(this, std::move(ACall))); };
    undo.StepWorkGoing = [this] { return StrokeGoing(); };
    FUndoCoordinator->ConfigureRuntime(undo);
}

void TMainForm::CreateWorkspaceHosts()
{
    // What a change of workspace needs from the window: carrying the active screen's data over,
    // choosing the tool, and refreshing controls and canvas. The feature helpers add their slots
    // further down, before ConfigureRuntime.
    TMainWorkspaceTransitionPort port;
    port.CaptureActiveScreen = [this] { CaptureActiveScreen(); };
    port.SyncActiveScreenLayoutFromDocument = [this] { SyncActiveScreenLayoutFromDocument(); };
    port.SyncActiveScreenLayoutToDocument = [this] { SyncActiveScreenLayoutToDocument(); };
    port.QueryDrawTool = [this] { return QueryDrawTool(); };
    port.SelectTool = [this](int AValue) { SelectTool(AValue); };
    port.UpdateTopModeButtons = [this] { UpdateTopModeButtons(); };
    port.UpdateModeSpecificControls = [this] { UpdateModeSpecificControls(); };
    port.UpdateCanvasSize = [this](bool) { UpdateCanvasSize(); };
    port.InvalidateViews = [this] { InvalidateViews(); };
    port.UpdateStatus = [this] { UpdateStatus(); };
    port.BeginLayoutUpdate = [this] { FWindowCoordinator->BeginLayoutUpdate(); };
    port.EndLayoutUpdate = [this] { FWindowCoordinator->EndLayoutUpdate(); };
    port.SetWindowAvailable = [this](TWorkWindowId AId, bool AAvailable) {
        FWindowCoordinator->SetWindowAvailable(AId, AAvailable);
    };
    port.HideWindow = [this](TWorkWindowId AId, bool AForce) { FWindowCoordinator->HideWindow(AId, AForce); };
    // Leaving or entering an editor drops the picture's drags, previews and selection, and ends a pan.
    port.CancelTransientState = [this] { CancelTransientState(); };
    port.EndViewPan = [this] {
        if (FViewportCoordinator) FViewportCoordinator->EndViewPan();
    };
    port.MainCanvasEndDragging = [this] { FMainCanvas->SetDragging(false); };
    port.PlaceWorldMapBackButton = [this](bool AVisible) {
        QPushButton* button = FUiControls.WorldMapBackButton;
        // Without the button or the strip that carries it there is nothing to place, so the change
        // of workspace goes on without it.
        if (button == nullptr || FUiControls.ScreenInfoPaintBox == nullptr) return;
        if (AVisible) {
            // The button moves into the strip the first time it is shown there. Later calls find
            // the right parent and skip the move.
            if (button->parentWidget() != FUiControls.ScreenInfoPaintBox) button->setParent(FUiControls.ScreenInfoPaintBox);
            button->setGeometry(4, 2, 72, 24);
            button->raise();
        }
        // Comes last because setParent hides the widget it moves; shown any earlier, the button
        // would vanish again.
        button->setVisible(AVisible);
    };
    ConnectDli(port);
    AssignTileMapTransitionSlots(port);
    AssignScreenTransitionSlots(port);
    ConnectTextTool(port);
    FWorkspaceTransitionCoordinator->ConfigureRuntime(port);
    // The host is given the tile feature's bare pointer, which is why the destructor frees
    // FGridWorkspace before FTileMapFeature.
    AttachGridWorkspaceHost(FTileMapFeature.get());
    // Made last, once the transition port is in place. Until here FScreenFeature is null, and the
    // callbacks set earlier that use it test for that.
    CreateScreenFeature();
}

void TMainForm::FinishStartup()
{
    try {
        // A palette list that cannot be loaded costs a warning but not the start: the canvas and
        // the slot panels below are brought up to date either way.
        FSettingsCoordinator->LoadPaletteList();
    } catch (const Exception& e) {
        ShowWarning(AppMessageTextFmt("Nie mozna wczytac palety: %s", {std::string(e.what())}));
    }
    UpdateCanvasSize();
    UpdateSlotPanels();
    UpdateWindowCaption();
    UpdateStatus();
    // The first screen is made before the two handlers below are set, so making it does not run
    // ActiveScreenChanged or ApplySessionChange on a window that is still being put together.
    InitializeScreenProject();
    FWindowCoordinator->RestoreDockedWindows();
    FSession->ActiveScreenContext().SetOnActiveScreenChanged([this](TActiveScreenContext&) { ActiveScreenChanged(); });
    // The subscription lasts as long as the object kept here; DetachEventHandlers ends it by
    // assigning an empty one.
    FSessionSubscription = FSession->Subscribe([this](const TEditorSessionChange& AChange) { ApplySessionChange(AChange); });
    LocalizeForm(this, true);
    ConfigureSettingsWindow();
    EnableTitleBarButtons(this, FState.DeveloperMode);
    FWindowCoordinator->RestoreMainWindow(this);
    // Follows RestoreMainWindow, which may have brought the window back in full screen, so that
    // the button shows the state restored.
    UpdateFullScreenButton();
    FUiShell->UpdateShortcutHints(FShortcutProfiles.get());
}

void TMainForm::InitializeScreenProject()
{
    TActiveScreenContext& context = FSession->ActiveScreenContext();
    // Start-up has bound the live document already, so this matters when the context has lost the
    // binding by the time the project is set up again.
    if (!context.LiveDocumentBound()) FSession->BindLiveDocument();
    // The world map is emptied before its back button is updated, so that the button is judged by
    // the map as it is now.
    FWorldMapWorkspace->Reset();
    FWorkspaceTransitionCoordinator->UpdateWorldMapBackButton();
    // The remembered views belong to screens of the project being replaced and must not be applied
    // to the new ones.
    FScreenWorkspace->ClearRememberedViews();
    // The 1 fills the %d, so the built-in text gives "Ekran 1" as the name of the one screen the
    // project starts with.
    context.ResetDefaultBoundScreen(AppTextFmt("default.screen_name", "Ekran %d", {1}));
    RefreshScreenList();
}

TMainForm::~TMainForm()
{
    // First of all: from here on no work window hands a key or the keyboard to this window.
    FWindowCoordinator->SetWindowKeyHandler({});
    FWindowCoordinator->SetKeyboardHome(nullptr);
    ReleaseSettingsHandlers();
    // The active profile is registered outside the form, so the registration is taken back while
    // FShortcutProfiles still exists.
    SetActiveShortcutProfile(nullptr);
    // Saves while the windows and coordinators are whole: the window positions, for one, are read
    // through FWindowCoordinator, which loses its windows further down.
    SaveOnClose();
    // Emptied after the save, so that trouble with the settings file met while saving is still
    // told.
    SetSettingsTroubleNotice({});
    // From here on the modal, activation, key and session handlers no longer call into a form that
    // is losing its parts.
    DetachEventHandlers();
    FWindowCoordinator->DetachDockHost();
    // The window coordinator has to let go of both windows before they are freed below.
    FWindowCoordinator->UnregisterWindow(TWorkWindowId::wwTilePreview);
    FWindowCoordinator->UnregisterWindow(TWorkWindowId::wwMapList);
    FGridWorkspace.reset();
    FTileMapFeature.reset();
    FTilePreviewWindow.reset();
    FMapListWindow.reset();
    hide();
    // The controls go before the objects their handlers reach.
    FUiControls = TMainFormLayoutContext{};
    // The control pointers were cleared just before, so a callback that tests them during these
    // deletions finds null and does nothing.
    delete FDockHost;
    FDockHost = nullptr;
    delete takeCentralWidget();
    // From here the coordinators go first and the objects they were given by pointer or reference
    // follow. Moving a reset down past something it borrows would leave it with a dangling
    // pointer.
    FPmgCoordinator.reset();
    FTextToolCoordinator.reset();
    FCharacterPreviewCoordinator.reset();
    FDliCoordinator.reset();
    FDocumentWorkflow.reset();
    FIconCommandCoordinator.reset();
    FToolOptionCoordinator.reset();
    FGeometryCoordinator.reset();
    FPresentationCoordinator.reset();
    FViewportCoordinator.reset();
    FRenderCoordinator.reset();
    FSettingsCoordinator.reset();
    FWorkspaceTransitionCoordinator.reset();
    FUndoCoordinator.reset();
    FWindowCoordinator.reset();
    // FreeMoveBlock is a call on the workspace itself, so it comes right before the workspace
    // goes. The test covers a form whose workspace was not created.
    if (FGraphicsWorkspace) FGraphicsWorkspace->FreeMoveBlock();
    FGraphicsWorkspace.reset();
    FCanvasView.reset();
    FCommandCoordinator.reset();
    FUiShell.reset();
    FPaletteFiles.clear();
    FPalette.reset();
    FStampWorkspace.reset();
    FDrawingPatternState.reset();
    FBrushDefinition.reset();
    FShortcutProfiles.reset();
    FWorldMapWorkspace.reset();
    FTileWorkspace.reset();
    FMapWorkspace.reset();
    FScreenWorkspace.reset();
    FPmgWorkspace.reset();
    FDliWorkspace.reset();
    FMainCanvas.reset();
    FWorkspaceState.reset();
    // The session goes last: the undo, settings and transition coordinators freed above were all
    // built on it.
    FSession.reset();
}

void TMainForm::SaveOnClose()
{
    // A failed save costs the user the settings or the icon layout: they are told which file and
    // why (the settings store tells of the settings file itself), and shut-down goes on.
    try {
        // The two saves have a try block each, so a failed settings save does not keep the icon
        // layout from being saved. This runs inside the destructor, where an escaping exception
        // would end the program; hence the wide catch of std::exception.
        FSettingsCoordinator->Save();
    } catch (const std::exception& e) {
        ShowWarning(AppTextFmt("message.settings.save_failed", "Nie mozna zapisac ustawien w pliku %s: %s",
                               {SettingsFilePath().string(), std::string(e.what())}));
    }
    try {
        FUiShell->SaveConfig(IconLayoutFilePath());
    } catch (const std::exception& e) {
        ShowWarning(AppTextFmt("message.icon_layout.save_failed", "Nie mozna zapisac ukladu ikon w pliku %s: %s",
                               {IconLayoutFilePath().string(), std::string(e.what())}));
    }
}

void TMainForm::DetachEventHandlers()
{
    disconnect(FModalEndConnection);
    disconnect(FReenabledConnection);
    disconnect(FDeactivatedConnection);
    // Find can answer null, so the result is tested; there is then no handler to clear.
    if (TKeyPreview* preview = TKeyPreview::Find(*this); preview != nullptr) {
        preview->OnKeyDown = nullptr;
        preview->OnKeyUp = nullptr;
    }
    // Assigning an empty subscription drops the one made in FinishStartup, so later session
    // changes no longer reach ApplySessionChange.
    FSessionSubscription = {};
    if (FSession) FSession->ActiveScreenContext().SetOnActiveScreenChanged(nullptr);
}

namespace main_form_cpp {
namespace {

// Long work with its progress shown: the event loop runs while it goes on, and the net under the
// undo steps waits for its end, so that a step is judged once its work is done.
class TNetHeldWork final : public IWorkIndicator {
public:
    TNetHeldWork(TMainUndoCoordinator& AUndo, std::unique_ptr<IWorkIndicator> AWork)
        : FUndo(AUndo), FWork(std::move(AWork))
    {
        // The hold lasts exactly as long as this object: taken here, given back in the destructor,
        // also when the work ends with an exception.
        FUndo.HoldNet();
    }
    ~TNetHeldWork() override
    {
        // The wrapped indicator ends first, so whatever its end sets off still happens under the
        // hold. A member left to itself would be destroyed after ReleaseNet.
        FWork.reset();
        FUndo.ReleaseNet();
    }
    // A copy would give the same hold back a second time, so copying is ruled out.
    TNetHeldWork(const TNetHeldWork&) = delete;
    TNetHeldWork& operator=(const TNetHeldWork&) = delete;

    void Progress(std::int64_t ADone, std::int64_t ATotal) override { FWork->Progress(ADone, ATotal); }

private:
    // Borrowed, so the indicator must be gone before the form frees its undo coordinator.
    TMainUndoCoordinator& FUndo;
    std::unique_ptr<IWorkIndicator> FWork;
};

} // namespace
} // namespace main_form_cpp

std::unique_ptr<IWorkIndicator> TMainForm::BeginLongWork()
{
    // Needs the status bar, so work can be started only after BuildUi. The callback runs at the
    // work's end and is told whether a close was asked for meanwhile.
    auto work = std::make_unique<TMainWorkIndicator>(*FUiControls.StatusBar, [this](bool ACloseAsked) {
        // The work's closing message comes next: a close asked until it is read waits for it.
        new TMainWorkEnd(*this, ACloseAsked, [this] { CloseAfterWork(); });
    });
    // The caller holds the work by this pointer: letting go of it ends the progress display and
    // releases the net, in that order.
    return std::make_unique<main_form_cpp::TNetHeldWork>(*FUndoCoordinator, std::move(work));
}

void TMainForm::CloseAfterWork()
{
    // The flag outlives the posted call. If a message box is open when RunCloseAfterWork runs, the
    // wish to close is kept for the next try.
    FCloseAfterWork = true;
    QTimer::singleShot(0, this, Guarded(this, [this] { RunCloseAfterWork(); }));
}

void TMainForm::RunCloseAfterWork()
{
    // A message box about the work's end comes first; its end tries again.
    if (!FCloseAfterWork || TAppEvents::Instance().ModalLevel() > 0) return;
    // Cleared before close(), which may open a question of its own. The modal end of that question
    // would otherwise find the flag still set and ask for the close again, even after the user had
    // refused it.
    FCloseAfterWork = false;
    // As the window manager's close would: the usual question, Yes saving first.
    close();
}

void TMainForm::closeEvent(QCloseEvent* AEvent)
try {
    // The whole handler is a try block because exceptions must not travel through Qt's event
    // delivery; they are reported instead.
    CancelAtariExportDialog();
    // A drag still held (Alt+F4 or the window manager's close come with the button down) is done
    // first: the question is about the document with it, and Yes saves it.
    EndGestureInProgress();
    // A refusal ignores the event, which keeps the window open, and returns before Closed is
    // emitted. Listeners hear of closes that go through.
    if (!DocumentCloseQuery()) {
        AEvent->ignore();
        return;
    }
    QMainWindow::closeEvent(AEvent);
    emit Closed();
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TMainForm::showEvent(QShowEvent* AEvent)
try {
    QMainWindow::showEvent(AEvent);
    // Show events come again whenever the window is shown anew. The flag limits the return of the
    // text tool to the first one, while the canvas and text sizes are brought up to date each
    // time.
    const bool first = !FState.InitialAuxiliaryWindowsRestored;
    FState.InitialAuxiliaryWindowsRestored = true;
    // The text tool left open at the last close comes back, once the window stands on the screen.
    if (first && FTextToolCoordinator && FTextToolCoordinator->RestoreWindowVisible())
        QTimer::singleShot(0, this, Guarded(this, [this] { SelectTool(static_cast<int>(TDrawTool::dtText)); }));
    // The strips around the canvas are placed for the size the window has now.
    if (FViewportCoordinator) FViewportCoordinator->UpdateCanvasSize(true);
    // Its texts are final now: controls placed by hand here and in the docked work windows make
    // room for them, as every other window's do when shown.
    WidenControlsToTheirTexts(this);
} catch (const std::exception& error) {
    ReportHandlerError(this, error);
}

void TMainForm::ChangeWorkspace(TEditorWorkspaceState AState)
{
    FWorkspaceTransitionCoordinator->SetWorkspaceState(AState);
}

void TMainForm::SetDeveloperMode(bool AValue)
{
    // The form's state and the shell each keep this flag, so both are set here to stay equal.
    FState.DeveloperMode = AValue;
    FUiShell->SetDeveloperMode(AValue);
}

void TMainForm::UpdateWindowCaption()
{
    setWindowTitle(QString::fromStdString(MainWindowCaption(FSession->CurrentFileName())));
}

void TMainForm::ShowWarning(const std::string& AText)
{
    AppMessageDlg(AText, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
}

} // namespace orvik
