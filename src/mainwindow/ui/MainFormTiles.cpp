// The tile and map editors in the main window: the feature coordinator with its windows (the tile
// preview and the map list), their questions and file choices, and the slots of the icon commands,
// the tool options, the document workflow and the workspace transitions that reach the feature.
#include "mainwindow/ui/MainForm.h"

#include "canvas/GraphicsWorkspaceHost.h"
#include "canvas/MainCanvasController.h"
#include "characters/CharacterPreviewCoordinator.h"
#include "characters/ui/CharacterPreviewWindow.h"
#include "filedialog/OrvFileDialogNames.h"
#include "filedialog/OrvPendingFilePreview.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainDocumentGeometryCoordinator.h"
#include "mainwindow/coordinators/MainDocumentWorkflow.h"
#include "mainwindow/coordinators/MainIconCommands.h"
#include "mainwindow/coordinators/MainPresentationCoordinator.h"
#include "mainwindow/coordinators/MainRenderCoordinator.h"
#include "mainwindow/coordinators/MainSettingsCoordinator.h"
#include "mainwindow/coordinators/MainToolOptionCoordinator.h"
#include "mainwindow/coordinators/MainUndoCoordinator.h"
#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "mainwindow/coordinators/MainWorkspaceTransitionCoordinator.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/CharacterGridClipboard.h"
#include "model/SelectionRegion.h"
#include "model/files/ProjectFileLimits.h"
#include "platform/AppText.h"
#include "platform/qt/AppEvents.h"
#include "platform/qt/AppMessageBox.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "shell/ui/TitleBarButtons.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/StampWorkspaceController.h"
#include "workspaces/TileMapCellCommands.h"
#include "workspaces/TileMapFeatureCoordinator.h"
#include "workspaces/ui/CharacterPasteDialog.h"
#include "workspaces/ui/MapListWindow.h"
#include "workspaces/ui/ScreenWorldMigrationDialog.h"
#include "workspaces/ui/TileMapCreateDialog.h"
#include "workspaces/ui/TilePreviewWindow.h"


#include <filesystem>
#include <cstdint>
#include <memory>

namespace orvik {

namespace main_form_tiles_cpp {

// The standard one-line input box; the commands trim the answer themselves.
bool QueryTileText(QWidget* AOwner, const std::string& ACaption, const std::string& APrompt,
                   const TDialogAcceptCheck<std::string>& ACheck, std::string& AValue)
{
    // The value and the check swap places here: the input box takes the value first and the
    // acceptance check last. AValue is handed on by reference, so the answer reaches the caller
    // without a copy in between.
    return AppInputQuery(AOwner, QStringLiteral("TileNameQuery"), ACaption, APrompt, AValue, ACheck);
}

// The save dialog of a tile set or a map: the suggested name and the preview of the file to be written.
TOrvFileDialogRequest SaveRequest(TOrvFileFormatId AFormat, const std::string& ATitleTextId,
                                  const std::string& AContextId, const TTileMapSaveSuggestion& ASuggestion)
{
    // The preview is made from the lines in the suggestion and not from the disk, because the file
    // to be written need not exist yet. Shared ownership lets the request keep the source after
    // this function has returned.
    auto preview = std::make_shared<TStructuredPendingFilePreviewSource>(AFormat, ASuggestion.PreviewLines,
                                                                         std::string(), std::string());
    // The folder is the working directory of the process at the moment of the call. This form of
    // current_path throws a filesystem error when the directory cannot be read, so no request is
    // built in that case.
    return BuildSelectOrvFileRequest(TOrvFileDialogMode::ofdmSave, AFormat, ATitleTextId, AContextId,
                                     std::filesystem::current_path().string(), ASuggestion.SuggestedFileName, {},
                                     preview);
}

// The counterpart of SaveRequest for choosing an existing file. It takes no suggestion, since
// there is neither a name to propose nor pending content to preview.
TOrvFileDialogRequest OpenRequest(TOrvFileFormatId AFormat, const std::string& ATitleTextId,
                                  const std::string& AContextId)
{
    return BuildSelectOrvFileRequest(TOrvFileDialogMode::ofdmOpen, AFormat, ATitleTextId, AContextId,
                                     std::filesystem::current_path().string(), {});
}

} // namespace main_form_tiles_cpp

using namespace main_form_tiles_cpp;

// Shared by the load and save choices of tile sets and maps. It returns true only when the dialog
// was accepted with at least one file, and AFileName then holds the first of them. In every other
// case AFileName keeps what the caller put in, so the return value has to be tested before the
// name is used.
bool TMainForm::RunTileMapFileDialog(const TOrvFileDialogRequest& ARequest, std::string& AFileName)
{
    TOrvFileDialogResult result;
    // The order of the tests matters. The runner is checked before it is called, and the list is
    // checked for being empty because front() on an empty list below would be undefined. An
    // accepted dialog without a file therefore counts as a cancel.
    const bool accepted = FFileDialogRunner && FFileDialogRunner(ARequest, result) && !result.FileNames.empty();
    // Armed on both accept and cancel, since a dialog has closed over the canvas either way, and
    // before the caller acts on the chosen file.
    ArmWorkspaceMouseGuard();
    if (accepted) AFileName = result.FileNames.front();
    return accepted;
}

// Connects the tile and map feature to the form through four sets of lambdas: callbacks into the
// editing logic, refreshes of the main window, modal dialogs and access to the two work windows.
// The lambdas read the form's members when they run, so windows built later are found. The
// session, the three workspaces and the window coordinator are used directly at the end and must
// exist before this call.
void TMainForm::CreateTileMapFeature()
{
    TTileMapFeatureCallbacks callbacks;
    // The screen feature is looked up at each call and may be absent, in which case there is no
    // layout to leave.
    callbacks.OnLeaveScreenLayout = [this] {
        if (FScreenFeature) FScreenFeature->LeaveScreenLayout();
    };
    callbacks.OnPrepareCharacterDocument = [this](bool AUpdatePreview) { SyncCharacterDocument(AUpdatePreview); };
    callbacks.OnApplyEditorTransition = [this](TTileMapEditorTransition ATransition) {
        FWorkspaceTransitionCoordinator->ApplyTileMapEditorTransition(ATransition);
    };
    // Pushes the plain undo step. Changes that carry a description go through OnPushProjectUndo
    // below, which uses a different call of the undo coordinator.
    callbacks.OnBeforeChange = [this] { FUndoCoordinator->PushUndo(); };
    // The picture's selection where it covers characters (a character mode with sets, and the
    // canvas not editing players), and the characters chosen in the shown character-set preview.
    callbacks.OnQueryTileCreationSelection = [this](std::unique_ptr<TCharacterSelectionRange>& ACharacterRange,
                                                    TSelectionRegion& AImageSelection) {
        const TCharacterDocument& document = FSession->CharacterDocument();
        // The size and count tests keep a selection from being offered when there is no character
        // grid or no set to read it with. If any test fails, AImageSelection stays as the caller
        // passed it. The selection is cloned so that the feature works on its own region and not
        // on the one the canvas holds.
        if (FMainCanvas->GetHasSelection() && !DrawToolContext().PmgCanvasEditing && CharacterMode() &&
            document.CharacterSetCount() > 0 && document.Screen().Width() > 0 && document.Screen().Height() > 0)
            AImageSelection = FMainCanvas->SelectionRegion().Clone();
        // This source is independent of the canvas selection above: a call can fill both results,
        // one or none. The caller has to decide which of them counts.
        const TCharacterPreviewWindow* preview = CharacterPreviewWindow();
        // A hidden preview is skipped, so characters marked in a window the user no longer sees do
        // not become a tile. The range also takes the attribute currently selected in the stamp
        // workspace.
        if (preview != nullptr && preview->Visible())
            ACharacterRange = preview->BuildSelectedRange(FStampWorkspace->SelectedCharacterAttribute());
    };
    callbacks.OnCaptureActiveScreen = [this] { CaptureActiveScreen(); };
    callbacks.OnSyncScreenLayout = [this] { SyncActiveScreenLayoutToDocument(); };
    callbacks.OnSyncSelectedCharacter = [this] {
        if (FCharacterPreviewCoordinator) FCharacterPreviewCoordinator->SyncSelectedCharacter();
    };
    callbacks.OnPushProjectUndo = [this](const std::string& ADescription) {
        FUndoCoordinator->PushProjectUndo(ADescription);
    };
    callbacks.OnSaveSettings = [this] { SaveSettings(); };
    callbacks.OnSelectTool = [this](int ATool) { SelectTool(ATool); };

    TTileMapFeatureUiPort ui;
    ui.UpdateCaption = [this] { UpdateWindowCaption(); };
    // The flag of this slot is ignored: the canvas size is updated in the same way whatever the
    // feature passes.
    ui.UpdateCanvasSize = [this](bool) { UpdateCanvasSize(); };
    ui.UpdateStatus = [this] { UpdateStatus(); };
    ui.UpdateTopModeButtons = [this] { UpdateTopModeButtons(); };
    ui.UpdateSelectionButtonState = [this] { UpdateSelectionButtonState(); };
    ui.InvalidateViews = [this] { InvalidateViews(); };
    ui.RefreshScreenList = [this] { RefreshScreenList(); };
    ui.RefreshWorldMaps = [this] {
        if (FScreenFeature) FScreenFeature->RefreshWorldMaps();
    };
    ui.BeginWork = [this] { return BeginLongWork(); };

    // Every dialog here arms the mouse guard after the box has closed and before control returns
    // to the feature. A dialog added to this port needs the same step, placed before its return
    // statement.
    TTileMapFeatureDialogPort dialogs;
    dialogs.ShowInformation = [this](const std::string& AText) {
        AppMessageDlg(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        ArmWorkspaceMouseGuard();
    };
    dialogs.ShowError = [this](const std::string& AText) {
        AppMessageDlg(AText, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        ArmWorkspaceMouseGuard();
    };
    dialogs.Confirm = [this](const std::string& AText) {
        // Only an explicit Yes confirms. No, or any other way the box may end, gives false, so the
        // feature can treat false as leaving things as they are.
        const bool yes =
            AppMessageDlg(AText, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) == mrYes;
        ArmWorkspaceMouseGuard();
        return yes;
    };
    dialogs.ShowCharacterPasteDialog = [this](TCharacterCellPasteMode ACurrent, TCharacterCellPasteMode& AMode) {
        const bool accepted = ShowCharacterPasteDialog(this, ACurrent, AMode);
        ArmWorkspaceMouseGuard();
        return accepted;
    };
    dialogs.ShowMigrationOptions = [this](const TScreenWorldMigrationOptions& ADefaults,
                                          const TDialogAcceptCheck<TScreenWorldMigrationOptions>& ACheck,
                                          TScreenWorldMigrationOptions& AOptions) {
        // The defaults and the result are separate objects here, unlike in the tile dialogs
        // further down. The feature should read AOptions only when the return value is true.
        const bool accepted = ShowScreenWorldMigrationDialog(this, ADefaults, AOptions, ACheck);
        ArmWorkspaceMouseGuard();
        return accepted;
    };

    // The feature addresses its windows by id and does not hold them. Both windows are built on
    // demand, so the slots that reach into one test its pointer first and do nothing, or give a
    // fallback value, while it is missing.
    TTileMapWindowPort windows;
    windows.EnsureWindow = [this](TWorkWindowId AId) { return FWindowCoordinator->EnsureWindow(AId); };
    windows.WindowExists = [this](TWorkWindowId AId) {
        // Any id other than wwTilePreview is answered for the map list. The same two-way choice
        // stands in ShowWindow below, so a third window would need its own branch in both places.
        return AId == TWorkWindowId::wwTilePreview ? FTilePreviewWindow != nullptr : FMapListWindow != nullptr;
    };
    windows.WindowVisible = [this](TWorkWindowId AId) { return FWindowCoordinator->IsVisible(AId); };
    // The tile preview and the map list come with their editors: the keyboard stays on the canvas.
    windows.ShowWindow = [this](TWorkWindowId AId) {
        // The object lives until the end of the lambda and so covers the whole show call,
        // including a synchronization run inside it. It has to be declared before the window is
        // shown.
        const TQuietShows quiet(*FWindowCoordinator);
        // The coordinator gets the synchronization as a function, so it can fill the window at the
        // right point of showing it. The id is captured by value because it is a parameter of this
        // lambda.
        FWindowCoordinator->ShowWindowNear(AId, this, DesktopWorkArea(this), [this, AId] {
            if (AId == TWorkWindowId::wwTilePreview) FTileMapFeature->SynchronizeTilePreviewWindow();
            else FTileMapFeature->SynchronizeMapListWindow();
        });
    };
    windows.HideWindow = [this](TWorkWindowId AId) { FWindowCoordinator->HideWindow(AId, false); };
    windows.WindowClosed = [this](TWorkWindowId AId) { FWindowCoordinator->WindowClosed(AId); };
    windows.DockWindow = [this](TWorkWindowId AId, TDockEdge AEdge) {
        return FWindowCoordinator->DockWindow(AId, AEdge, -1);
    };
    windows.UndockWindow = [this](TWorkWindowId AId) {
        return FWindowCoordinator->UndockWindow(AId, this, DesktopWorkArea(this));
    };
    // The feature supplies only the project. The character document, the palette and the pixel
    // proportion are read from the form at each call, so a refresh also picks up a change in any
    // of those.
    windows.UpdateTilePreview = [this](TTileProject* AProject) {
        if (FTilePreviewWindow)
            FTilePreviewWindow->UpdateProject(AProject, &FSession->CharacterDocument(), FPalette.get(),
                                              FSession->ProportionalPixels());
    };
    windows.SelectTile = [this](int ASet, int ATile) {
        if (FTilePreviewWindow) FTilePreviewWindow->SelectTile(ASet, ATile);
    };
    windows.StoreTileSelection = [this](int ASet, int ATile) {
        if (FTilePreviewWindow) FTilePreviewWindow->StoreSelection(ASet, ATile);
    };
    windows.NotifyTilePreviewBeforeChange = [this] {
        if (FTilePreviewWindow) FTilePreviewWindow->NotifyBeforeChange();
    };
    windows.NotifyTilePreviewChanged = [this] {
        if (FTilePreviewWindow) FTilePreviewWindow->NotifyChanged();
    };
    windows.NotifyTilePreviewSelectionChanged = [this] {
        if (FTilePreviewWindow) FTilePreviewWindow->NotifySelectionChanged();
    };
    // Without a window neither number is written. The caller must give both a meaningful start
    // value, because nothing tells it that the query was skipped.
    windows.QueryTilePreviewSelection = [this](int& ASet, int& ATile) {
        if (!FTilePreviewWindow) return;
        ASet = FTilePreviewWindow->SelectedTileSetIndex();
        ATile = FTilePreviewWindow->SelectedTileIndex();
    };
    windows.SetTilePreviewScale = [this](int AScale) {
        if (FTilePreviewWindow) FTilePreviewWindow->SetPreviewScale(AScale);
    };
    // A scale of 2 is reported as long as no preview window has been built; afterwards the
    // window's own value counts.
    windows.QueryTilePreviewScale = [this] { return FTilePreviewWindow ? FTilePreviewWindow->PreviewScale() : 2; };
    windows.SetTilePreviewCompact = [this](bool ACompact) {
        if (FTilePreviewWindow) FTilePreviewWindow->SetCompactView(ACompact);
    };
    windows.QueryTilePreviewCompact = [this] { return FTilePreviewWindow && FTilePreviewWindow->CompactView(); };
    windows.SetCreateFromSelectionEnabled = [this](bool AEnabled) {
        if (FTilePreviewWindow) FTilePreviewWindow->SetCreateFromSelectionEnabled(AEnabled);
    };
    windows.InvalidateTilePreview = [this] {
        if (FTilePreviewWindow) FTilePreviewWindow->Invalidate();
    };
    windows.InvalidateTile = [this](int ASet, int ATile) {
        if (FTilePreviewWindow) FTilePreviewWindow->InvalidateTile(ASet, ATile);
    };
    // The result tells whether the list opened. Without a window the answer is false and the guard
    // is not armed, since nothing was shown.
    windows.ShowTileSetListPopup = [this](TIconButtonId AButton) {
        if (!FTilePreviewWindow) return false;
        const bool open = FTilePreviewWindow->ShowTileSetList(FUiShell->GetButton(AButton));
        ArmWorkspaceMouseGuard();
        return open;
    };
    windows.ShowTileSetOptionsPopup = [this](TIconButtonId AButton) {
        if (FTilePreviewWindow) FTilePreviewWindow->ShowTileSetOptions(FUiShell->GetButton(AButton));
        ArmWorkspaceMouseGuard();
    };
    windows.UpdateMapList = [this](TTileProject* AProject) {
        if (FMapListWindow) FMapListWindow->UpdateProject(AProject);
    };
    windows.SelectMap = [this](int AIndex) {
        if (FMapListWindow) FMapListWindow->SelectMap(AIndex);
    };
    // While there is no map list the answer is -1, which is no valid index, so it must be tested
    // before it is used to look up a map.
    windows.QueryMapListSelection = [this] { return FMapListWindow ? FMapListWindow->SelectedMapIndex() : -1; };

    // The feature receives plain pointers to the session and the workspaces. The form keeps the
    // ownership, so those objects must outlive the feature. The workspace state is passed as a
    // function, so every query sees the state of that moment and not the one at construction.
    FTileMapFeature = std::make_unique<TTileMapFeatureCoordinator>(
        TTileMapFeatureParts{FSession.get(), FStampWorkspace.get(), FTileWorkspace.get(), FMapWorkspace.get(),
                             [this] { return FWorkspaceState->State(); }},
        callbacks, ui, dialogs, windows);
    // The tile set questions are a separate port, handed over once the feature exists because they
    // are set by a call on it.
    FTileMapFeature->ConfigureTileSetCommands(TileSetCommandQuestions());
    // Registering a factory builds nothing yet; the window coordinator calls it when a window is
    // first needed. The factories come after the feature because the windows they build send their
    // events straight to it.
    FWindowCoordinator->RegisterFactory(TWorkWindowId::wwTilePreview, [this] { CreateTilePreviewWindow(); });
    FWindowCoordinator->RegisterFactory(TWorkWindowId::wwMapList, [this] { CreateMapListWindow(); });
}

// Builds the questions behind the tile set commands. The dialogs with several fields share one
// pattern: the caller's values are packed into an options object, the dialog edits that object,
// and the fields are copied back only on acceptance. A cancelled dialog thus leaves the caller's
// variables untouched.
TTileSetCommandPort TMainForm::TileSetCommandQuestions()
{
    TTileSetCommandPort port;
    // The questions stand over the tile preview when it shows, else over the main window.
    const auto owner = [this]() -> QWidget* {
        // Evaluated anew for each question, since the preview can be built, shown or hidden
        // between two of them.
        return FTilePreviewWindow && FTilePreviewWindow->Visible() ? FTilePreviewWindow->Form() : this;
    };
    // The owner function is captured by value. It is a local of this method, and the returned port
    // is used long after the method has ended, so a reference would dangle.
    port.QueryText = [this, owner](const std::string& ACaption, const std::string& APrompt,
                                   const TDialogAcceptCheck<std::string>& ACheck, std::string& AValue) {
        const bool accepted = QueryTileText(owner(), ACaption, APrompt, ACheck, AValue);
        ArmWorkspaceMouseGuard();
        return accepted;
    };
    port.Confirm = [this](const std::string& AText) {
        const bool yes =
            AppMessageDlg(AText, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) == mrYes;
        ArmWorkspaceMouseGuard();
        return yes;
    };
    port.ShowError = [](const std::string& AText) {
        AppMessageDlg(AText, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    };
    port.ShowNewTileDialog = [this, owner](std::string& AName, int& AWidth, int& AHeight,
                                           const TDialogAcceptCheck<TNewTileOptions>& ACheck) {
        // One object serves both as the start values and as the result. Given a 2 by 2 tile,
        // accepting 4 by 3 sets AWidth to 4 and AHeight to 3 below, while a cancel leaves the
        // caller with 2 and 2 even if the dialog had already written to the object.
        TNewTileOptions options{AName, AWidth, AHeight};
        const bool accepted = ShowNewTileDialog(owner(), options, options, ACheck);
        ArmWorkspaceMouseGuard();
        if (accepted) {
            AName = options.Name;
            AWidth = options.WidthChars;
            AHeight = options.HeightChars;
        }
        return accepted;
    };
    port.ShowResizeTileDialog = [this, owner](int& AWidth, int& AHeight, TTileResizeAnchor& AAnchor,
                                              const TDialogAcceptCheck<TResizeGridOptions>& ACheck) {
        // The fields are filled by position: width, height, anchor. Reordering the fields of the
        // struct could swap width and height here without an error, as both are plain integers.
        TResizeGridOptions options{AWidth, AHeight, AAnchor};
        const bool accepted = ShowResizeTileDialog(owner(), options, options, ACheck);
        ArmWorkspaceMouseGuard();
        if (accepted) {
            AWidth = options.WidthChars;
            AHeight = options.HeightChars;
            AAnchor = options.Anchor;
        }
        return accepted;
    };
    port.ShowTileFromSelectionDialog = [this, owner](const std::vector<std::string>& ANames, int& ASetIndex,
                                                     std::string& AName,
                                                     const TDialogAcceptCheck<TTileFromSelectionOptions>& ACheck) {
        // The name comes first in the struct, although the set index comes first among the
        // parameters. The index refers to a position in ANames, so the names must not be reordered
        // on the way to the dialog.
        TTileFromSelectionOptions options{AName, ASetIndex};
        const bool accepted =
            ShowTileFromSelectionDialog(owner(), TTileSetNameArray(ANames), options, options, ACheck);
        ArmWorkspaceMouseGuard();
        if (accepted) {
            AName = options.Name;
            ASetIndex = options.TileSetIndex;
        }
        return accepted;
    };
    port.ChooseTileSetLoadFile = [this](std::string& AFileName) {
        return RunTileMapFileDialog(OpenRequest(TOrvFileFormatId::offOrvTileSet, "file_dialog.open.title",
                                                "tileset.open"),
                                    AFileName);
    };
    // The suggestion comes from the caller, so its name and preview lines describe the set about
    // to be written. This slot only chooses the file; the writing is left to the command that
    // asked.
    port.ChooseTileSetSaveFile = [this](const TTileMapSaveSuggestion& ASuggestion, std::string& AFileName) {
        return RunTileMapFileDialog(
            SaveRequest(TOrvFileFormatId::offOrvTileSet, "file_dialog.save.title", "tileset.save", ASuggestion),
            AFileName);
    };
    return port;
}

// The factory of the tile preview. It builds the window, registers it with the window coordinator
// and adds the dock button, in that order, since the last two need the form of the finished
// window. The events call the feature without testing it, so the feature must exist by the time
// the window sends one.
void TMainForm::CreateTilePreviewWindow()
{
    // A second call keeps the existing window. Replacing it would leave the coordinator with
    // callbacks that point to a destroyed one.
    if (FTilePreviewWindow) return;
    TTilePreviewWindowEvents events;
    events.OnSelectionChanged = [this] { FTileMapFeature->TilePreviewSelectionChanged(); };
    events.OnOpenTile = [this] { FTileMapFeature->TilePreviewOpenTile(); };
    events.OnBeforeChange = [this] { FTileMapFeature->TilePreviewBeforeChange(); };
    events.OnChanged = [this] { FTileMapFeature->TilePreviewChanged(); };
    // Commands on single tiles arrive as shortcut actions, those on whole sets as their own
    // command type, and each kind has its own entry point in the feature.
    events.OnTileCommand = [this](TShortcutAction AAction) { FTileMapFeature->ExecuteTileCommand(AAction); };
    events.OnTileSetCommand = [this](TTileSetCommand ACommand) { FTileMapFeature->ExecuteTileSetCommand(ACommand); };
    events.OnClose = [this] { FTileMapFeature->TilePreviewClose(); };
    TTilePreviewWindowOptions options;
    // These values are copied once, when the window is built. A later change of the developer mode
    // or the icon colours does not reach the window through this object.
    options.DeveloperMode = FState.DeveloperMode;
    options.IconColorMode = FState.IconColorMode;
    options.IconColor = FState.IconColor;
    FTilePreviewWindow = std::make_unique<TTilePreviewWindow>(this, events, options);
    // The registered callbacks hold this plain pointer and not the owning member. The window must
    // therefore stay alive for as long as the coordinator may show or hide it.
    TTilePreviewWindow* window = FTilePreviewWindow.get();
    FWindowCoordinator->RegisterWindow(
        TWorkWindowId::wwTilePreview, window->Form(), [window](QWidget* AOwner) { window->ShowNear(AOwner); },
        [window] { window->Hide(); }, true, window->ContentControl(),
        [this] { FTileMapFeature->SynchronizeTilePreviewWindow(); });
    EnableDockTitleButton(window->Form(),
                          [this](TWorkspaceDockAction AAction) { FTileMapFeature->ExecuteTilePreviewDockAction(AAction); });
}

// The factory of the map list, built on the same plan as the tile preview: nothing happens if the
// window exists, and the events lead to the feature. Loading and saving differ, because this
// window asks for file names itself through the two choice slots below.
void TMainForm::CreateMapListWindow()
{
    if (FMapListWindow) return;
    TMapListWindowEvents events;
    events.OnSelectionChanged = [this] { FTileMapFeature->MapListSelectionChanged(); };
    events.OnBeforeChange = [this] { FTileMapFeature->MapListBeforeChange(); };
    events.OnChanged = [this] { FTileMapFeature->MapListChanged(); };
    events.OnClose = [this] { FTileMapFeature->MapListClose(); };
    // The window passes a reference and the feature takes a pointer, so the map is never null on
    // this path.
    events.OnConvertMap = [this](TCharacterMap& AMap) { FTileMapFeature->MapMigrationRequested(&AMap); };
    // Measured from the session at each call, so the figure follows the project as it grows.
    events.MeasureProject = [this] { return MeasureProjectFile(*FSession); };
    // A cancelled choice comes back as no value rather than as an empty path, so the window can
    // tell the two apart without inspecting the text.
    events.ChooseLoadFile = [this]() -> std::optional<std::filesystem::path> {
        std::string fileName;
        if (!RunTileMapFileDialog(OpenRequest(TOrvFileFormatId::offOrvMap, "dialog.map.load.title", "map_asset.open"),
                                  fileName))
            return std::nullopt;
        return std::filesystem::path(fileName);
    };
    // The suggested name and the preview are derived from the map given in this call, which need
    // not be the one that was active when the window was built.
    events.ChooseSaveFile = [this](const TCharacterMap& AMap) -> std::optional<std::filesystem::path> {
        std::string fileName;
        if (!RunTileMapFileDialog(SaveRequest(TOrvFileFormatId::offOrvMap, "dialog.map.save.title", "map_asset.save",
                                              MapSaveSuggestion(AMap)),
                                  fileName))
            return std::nullopt;
        return std::filesystem::path(fileName);
    };
    TMapListWindowOptions options;
    options.DeveloperMode = FState.DeveloperMode;
    // Only the address of the icon atlas is passed. The shell keeps the atlas and must outlive the
    // window that draws from it.
    options.IconAtlas = &FUiShell->Atlas();
    options.IconIndex = FUiShell->GetIconIndex(TIconButtonId::ibCharacterPreviewOptions);
    options.IconColorMode = FState.IconColorMode;
    options.IconColor = FState.IconColor;
    FMapListWindow = std::make_unique<TMapListWindow>(this, events, options);
    TMapListWindow* window = FMapListWindow.get();
    // The map list floats only: it is registered without a content control.
    FWindowCoordinator->RegisterWindow(
        TWorkWindowId::wwMapList, window->Form(), [window](QWidget* AOwner) { window->ShowNear(AOwner); },
        [window] { window->Hide(); }, true, nullptr, [this] { FTileMapFeature->SynchronizeMapListWindow(); });
}

// This and the following Assign methods fill the ports of other coordinators with lambdas that
// lead to the feature. Most of them do not test it: filling a port before the feature is created
// does no harm, but calling such a slot that early would go through a null pointer.
void TMainForm::AssignTileMapIconSlots(TMainIconCommandPort& APort)
{
    // The tile editor button leaves the tile editor; elsewhere it offers the tile sets, and
    // picking one enters the editor.
    APort.ShowTileSetList = [this](TIconButtonId AButton) {
        if (FWorkspaceState->IsTile()) FTileMapFeature->ToggleTileEditor();
        else FTileMapFeature->ShowTileSetList(AButton);
    };
    APort.ShowTilePreview = [this] { FTileMapFeature->ShowTilePreview(); };
    APort.ExecuteTileSetCommand = [this](int AIndex) {
        // The port carries the command as a plain number. The cast does not check it, so AIndex
        // must be the value of an existing TTileSetCommand.
        FTileMapFeature->ExecuteTileSetCommand(static_cast<TTileSetCommand>(AIndex));
    };
    APort.SelectStampSource = [this](TStampSourceKind AKind) { FTileMapFeature->SelectStampSource(AKind, true); };
    APort.QueryActiveGridHasSelection = [this] { return FTileMapFeature->CellCommands().ActiveGridHasSelection(); };
}

void TMainForm::AssignTileMapToolOptionSlots(TMainToolOptionPort& APort)
{
    APort.ShowTileSetOptions = [this](TIconButtonId AButton) { FTileMapFeature->ShowTileSetOptions(AButton); };
    // The same question as in the icon command port, answered by the same object, so buttons and
    // tool options agree on whether the active grid has a selection.
    APort.QueryActiveGridHasSelection = [this] { return FTileMapFeature->CellCommands().ActiveGridHasSelection(); };
}

void TMainForm::AssignTileMapDocumentSlots(TMainDocumentUiPort& APort)
{
    APort.RefreshTilePreview = [this] { FTileMapFeature->RefreshTilePreview(); };
    APort.RefreshMapList = [this] { FTileMapFeature->RefreshMapList(); };
}

// Unlike the document slots above, these test the feature first, so geometry changes can run
// before it has been created. The layout is synchronized even then; only the tile and map part is
// skipped.
void TMainForm::AssignTileMapGeometrySlots(TMainDocumentGeometryPort& APort)
{
    APort.RefreshTilePreview = [this] {
        if (FTileMapFeature) FTileMapFeature->RefreshTilePreview();
    };
    // A layout of another size: no paste or moved block of the old grid goes on.
    APort.SyncScreenLayoutToDocument = [this] {
        // The reset comes before the synchronization, while the layout still has its old size, so
        // that no editing state refers to cells of a grid that has already been replaced.
        if (FTileMapFeature) FTileMapFeature->ResetEditingState();
        SyncActiveScreenLayoutToDocument();
    };
}

// Settings are read and written through the feature and not through the windows, because a window
// may not have been built when the settings are applied or saved. Scale, compact view and selected
// map each have a matching pair of slots, and a new setting needs both halves.
void TMainForm::AssignTileMapSettingsSlots(TMainSettingsPort& APort)
{
    APort.TileMapCaptureWindowSettings = [this] { FTileMapFeature->CaptureWindowSettings(); };
    APort.TileMapSelectedMapIndex = [this] { return FTileMapFeature->SelectedMapIndex(); };
    APort.TileMapSetSelectedMapIndex = [this](std::int32_t AValue) { FTileMapFeature->SetSelectedMapIndex(AValue); };
    APort.TileMapTilePreviewScale = [this] { return FTileMapFeature->TilePreviewScale(); };
    APort.TileMapSetTilePreviewScale = [this](std::int32_t AValue) { FTileMapFeature->SetTilePreviewScale(AValue); };
    APort.TileMapTilePreviewCompact = [this] { return FTileMapFeature->TilePreviewCompact(); };
    APort.TileMapSetTilePreviewCompact = [this](bool AValue) { FTileMapFeature->SetTilePreviewCompact(AValue); };
}

void TMainForm::AssignTileMapPresentationSlots(TMainPresentationUiPort& APort)
{
    // The return type is spelled out so that the lambda yields a pointer to const: the
    // presentation side may read the tile but not change it. The map slot below does the same.
    APort.ActiveTile = [this]() -> const TMapTileDefinition* { return FTileMapFeature->ActiveTile(); };
    APort.ActiveMap = [this]() -> const TCharacterMap* { return FTileMapFeature->ActiveMap(); };
    APort.MapPastePreviewActive = [this] { return FTileMapFeature->CellCommands().PastePreviewActive(); };
    APort.GridClipboardSize = [this](std::int32_t& AWidth, std::int32_t& AHeight) {
        const TCharacterGridClipboard& clipboard = FTileMapFeature->CellCommands().GridClipboard();
        // Tested before Block() is dereferenced. With an empty clipboard the result is false and
        // neither size is written; with a block of 4 by 3 cells the slot sets AWidth to 4 and
        // AHeight to 3 and returns true.
        if (!clipboard.HasData()) return false;
        AWidth = clipboard.Block()->Width;
        AHeight = clipboard.Block()->Height;
        return true;
    };
    APort.MapPastePreviewCell = [this] { return FTileMapFeature->CellCommands().PastePreviewCell(); };
    APort.StampSourceStatusText = [this](const std::string& AAttributeLabel) {
        return FTileMapFeature->CellCommands().StampSourceStatusText(AAttributeLabel);
    };
}

// Turns the output parameter of the cell commands into a return value. The viewport and render
// ports both use this method, so the area that is invalidated and the area that is drawn come from
// one calculation.
TRect TMainForm::TileMapStampCursorCellRect(TPoint ACell) const
{
    TRect cells;
    FTileMapFeature->CellCommands().StampCursorCellRect(ACell, cells);
    return cells;
}

void TMainForm::AssignTileMapViewportSlots(TMainViewportUiPort& APort)
{
    APort.ActiveTile = [this]() -> const TMapTileDefinition* { return FTileMapFeature->ActiveTile(); };
    APort.ActiveMap = [this]() -> const TCharacterMap* { return FTileMapFeature->ActiveMap(); };
    // The grid slot exists next to the tile and map slots so that the viewport can work with the
    // cells being edited without knowing which of the two editors they belong to.
    APort.ActiveGrid = [this]() -> const TCharacterCellGrid* { return FTileMapFeature->ActiveGrid(); };
    APort.StampCursorCellRect = [this](TPoint ACell) { return TileMapStampCursorCellRect(ACell); };
}

void TMainForm::AssignTileMapRenderSlots(TMainRenderPort& APort)
{
    APort.ActiveTile = [this]() -> const TMapTileDefinition* { return FTileMapFeature->ActiveTile(); };
    APort.ActiveMap = [this]() -> const TCharacterMap* { return FTileMapFeature->ActiveMap(); };
    APort.InvalidateTilePreview = [this] { FTileMapFeature->InvalidateTilePreview(); };
    APort.StampCursorCellRect = [this](TPoint ACell) { return TileMapStampCursorCellRect(ACell); };
    APort.StampSourceUsesTile = [this] { return FTileMapFeature->CellCommands().StampSourceUsesTile(); };
    // Asked anew on each call, like the other slots here, so drawing follows a newly selected
    // character without being told about it.
    APort.SelectedCharacterCell = [this] { return FTileMapFeature->CellCommands().SelectedCharacterCell(); };
}

// Control runs both ways between the feature and the transition coordinator. The feature requests
// a change of editor through OnApplyEditorTransition, and the coordinator acts on the feature
// through these slots. A change to one of them should therefore allow for being called while the
// feature is still inside its own request.
void TMainForm::AssignTileMapTransitionSlots(TMainWorkspaceTransitionPort& APort)
{
    APort.TileMapToggleTileEditor = [this] { FTileMapFeature->ToggleTileEditor(); };
    APort.TileMapToggleMapEditor = [this] { FTileMapFeature->ToggleMapEditor(); };
    // A switch in the middle of a paint gesture keeps the cells it painted.
    APort.TileMapEndPaintGesture = [this] { FTileMapFeature->CancelPaintGesture(); };
    APort.TileMapResetEditingState = [this] { FTileMapFeature->ResetEditingState(); };
    // The feature offers a default tile and no result is passed back, so the caller cannot
    // conclude from this call alone that a tile now exists.
    APort.TileMapEnsureDefaultTile = [this] { FTileMapFeature->OfferDefaultTile(); };
    APort.TileMapActiveMap = [this]() -> const TCharacterMap* { return FTileMapFeature->ActiveMap(); };
    APort.TileMapShowTilePreview = [this] { FTileMapFeature->ShowTilePreview(); };
}

// Carries out an edit command on the active tile or map grid. The result tells whether the command
// was taken, not whether any cell changed; false leaves the command to the caller. The feature
// must exist.
bool TMainForm::ExecuteTileMapWorkspaceCommand(TWorkspaceEditCommand ACommand, const TWorkspaceCommandPlan& APlan)
{
    TTileMapCellCommands& cells = FTileMapFeature->CellCommands();
    // A transform in the plan takes precedence and ACommand is then not looked at. Without one,
    // only copy, cut and paste are handled here, so a plan without a transform and any other
    // command ends in false.
    if (APlan.HasTransform) cells.ApplyGridTransform(APlan);
    else if (ACommand == TWorkspaceEditCommand::wecCopy || ACommand == TWorkspaceEditCommand::wecCut ||
             ACommand == TWorkspaceEditCommand::wecPaste)
        cells.ExecuteGridClipboardCommand(ACommand);
    else return false;
    return true;
}

// Gives the graphics workspace its access to stamping. The slots go straight to the stamp
// workspace and not through the tile and map feature, so they do not depend on the feature having
// been created.
TGraphicsStampPort TMainForm::GraphicsStampPort()
{
    TGraphicsStampPort port;
    port.StampSourceUsesTile = [this](const TMapTileDefinition* ATile) {
        // The first argument is fixed here, so users of this port cannot vary it; they choose only
        // the tile that is asked about.
        return FStampWorkspace->StampSourceUsesTile(false, ATile);
    };
    port.ApplySelectedCharacterToCell = [this](TCharacterDocument* ADocument, TAtariGraphicsMode AMode, TPoint APixel) {
        return FStampWorkspace->ApplySelectedCharacterToCell(ADocument, AMode, APixel);
    };
    // The tile comes from the caller as a pointer to const, so stamping reads its cells and
    // changes only the given document.
    port.ApplySelectedTileToCharacterCells = [this](TCharacterDocument* ADocument, TAtariGraphicsMode AMode,
                                                    const TMapTileDefinition* ATile, TPoint APixel) {
        return FStampWorkspace->ApplySelectedTileToCharacterCells(ADocument, AMode, ATile, APixel);
    };
    return port;
}

const TMapTileDefinition* TMainForm::TileMapStampTile() const
{
    // Gives null before the feature has been created, which lets painting code call this at any
    // time. Callers must be ready for null.
    return FTileMapFeature ? FTileMapFeature->ActiveTile() : nullptr;
}

} // namespace orvik
