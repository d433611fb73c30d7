// Screens and world maps in the main window: the screen feature and the world-map host get their
// slots here, and the icon buttons, the option popups, the transitions, the canvas input and the
// renderer reach them.
#include "mainwindow/ui/MainForm.h"

#include "canvas/MainCanvasController.h"
#include "canvas/ui/CanvasScrollView.h"
#include "exchange/WorldMapExport.h"
#include "exchange/ui/TileExportDialogs.h"
#include "filedialog/OrvFileDialogNames.h"
#include "filedialog/OrvPendingFilePreview.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainDocumentGeometryCoordinator.h"
#include "mainwindow/coordinators/MainIconCommands.h"
#include "mainwindow/coordinators/MainRenderCoordinator.h"
#include "mainwindow/coordinators/MainToolOptionCoordinator.h"
#include "mainwindow/coordinators/MainUndoCoordinator.h"
#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "mainwindow/coordinators/MainWorkspaceTransitionCoordinator.h"
#include "mainwindow/coordinators/ui/MainUiShell.h"
#include "model/AtariPalette.h"
#include "model/ScreenWorldModel.h"
#include "platform/AppText.h"
#include "platform/Format.h"
#include "platform/qt/AppMessageBox.h"
#include "platform/qt/HandlerGuard.h"
#include "platform/qt/QtColor.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "shell/ui/TitleBarButtons.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/TileMapFeatureCoordinator.h"
#include "workspaces/WorldMapWorkspaceController.h"
#include "workspaces/WorldMapWorkspaceHost.h"
#include "workspaces/WorldMapWorkspaceRenderer.h"
#include "workspaces/ui/ScreenDialog.h"
#include "workspaces/ui/ScreenListPopups.h"
#include "workspaces/ui/ScreenPreviewWindow.h"
#include "workspaces/ui/WorldMapWindows.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollArea>
#include <QStyleHints>
#include <QTimer>

#include <map>

namespace orvik {

namespace main_form_screens_cpp {

// Makes an independent copy, so the result stays valid when the QImage changes or goes away.
// Images in another format are converted to RGB32 first.
TRgbImage RgbImageOf(const QImage& AImage)
{
    const QImage rgb = AImage.format() == QImage::Format_RGB32 ? AImage : AImage.convertToFormat(QImage::Format_RGB32);
    TRgbImage result(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        // The scan line is read directly as TRgbPixel, so that type has to keep the memory layout
        // of a Format_RGB32 pixel. Going row by row leaves any padding at the end of a Qt scan
        // line out of the copy.
        const auto* line = reinterpret_cast<const TRgbPixel*>(rgb.constScanLine(y));
        // Row y starts at y times the width: with a width of 80, row 3 starts at pixel 240. The
        // cast makes the product in the wider type before it can overflow an int.
        std::copy(line, line + rgb.width(), result.Pixels.begin() + static_cast<std::ptrdiff_t>(y) * rgb.width());
    }
    return result;
}

TWorldMapPointerButton WorldMapButton(TEditorMouseButton AButton)
{
    switch (AButton) {
    case TEditorMouseButton::embLeft: return TWorldMapPointerButton::wmpbLeft;
    case TEditorMouseButton::embRight: return TWorldMapPointerButton::wmpbRight;
    case TEditorMouseButton::embMiddle: return TWorldMapPointerButton::wmpbMiddle;
    }
    // A value outside the three named buttons ends here as wmpbOther.
    return TWorldMapPointerButton::wmpbOther;
}

// The world map is told about the left button and the double click; the other shift flags are
// dropped.
TWorldMapPointerState PointerState(TShiftState AShift)
{
    return {AShift.Contains(TShiftStateItem::ssLeft), AShift.Contains(TShiftStateItem::ssDouble)};
}

// Read anew at each call, so a file dialog starts in the directory that is current when it opens.
std::string CurrentDirectory()
{
    return QDir::currentPath().toStdString();
}

} // namespace main_form_screens_cpp

// Builds the screen feature and the world-map host. The order matters: the timers come first, then
// the four ports, then the feature, and last the host, which takes the feature's pointer. Most
// lambdas reach members through the form when they run, which lets the feature refer to the host
// and to the tile-map feature before these exist.
void TMainForm::CreateScreenFeature()
{
    FScreenPreviewTimer = new QTimer(this);
    // A repeating timer: once started it fires about every 100 ms until the feature stops it
    // through StopRefreshTimer.
    FScreenPreviewTimer->setInterval(100);
    FWorldMapClickTimer = new QTimer(this);
    // One start gives one ClickTimerFired, so the host has to start the timer again for the next
    // click.
    FWorldMapClickTimer->setSingleShot(true);
    // A query set beforehand is kept. The default asks Qt at each call, so a change of the
    // system's double-click time takes effect without a restart.
    if (!FDoubleClickTimeQuery) FDoubleClickTimeQuery = [] { return QApplication::styleHints()->mouseDoubleClickInterval(); };

    TScreenFeatureCallbacks callbacks;
    callbacks.OnPushUndo = [this](const std::string& AText) { FUndoCoordinator->PushProjectUndo(AText); };
    callbacks.OnCaptureActiveScreen = [this] { CaptureActiveScreen(); };
    callbacks.OnSaveSettings = [this] { SaveSettings(); };
    callbacks.OnEnterWorldMapEditor = [this] { FWorkspaceTransitionCoordinator->EnterWorldMapEditor(); };
    callbacks.OnCommitPendingWorldMapPlacement = [this] {
        // The host is created after the feature, so a call in between finds none and has nothing
        // to commit.
        if (FWorldMapHost) FWorldMapHost->CommitPendingPlacement();
    };
    // A screen opened from the lists or by a screen command keeps the history in the world map
    // as anywhere else: the command may have pushed its own step just before.
    callbacks.OnLeaveWorldMapEditor = [this](std::uint32_t AId, bool ARestore, bool AOffer) {
        KeepHistoryWhile([&] { FWorkspaceTransitionCoordinator->LeaveWorldMapEditor(AId, ARestore, AOffer); });
    };
    callbacks.OnActivateScreen = [this](std::uint32_t AId) { ActivateScreen(AId); };
    callbacks.OnPrepareCharacterDocument = [this](bool AUpdate) { SyncCharacterDocument(AUpdate); };
    callbacks.OnApplyScreenViewTransition = [this](TScreenViewTransitionAction AAction) {
        FWorkspaceTransitionCoordinator->ApplyScreenViewTransition(AAction);
    };
    callbacks.OnResizeCanvas = [this](std::int32_t AWidth, std::int32_t AHeight) {
        FGeometryCoordinator->ResizeCanvasPreserveContent(AWidth, AHeight);
    };
    // The screen properties check the picture they end with, not the one the mode makes on the way.
    callbacks.OnSetGraphicsMode = [this](TAtariGraphicsMode AMode, bool AProportional) {
        FGeometryCoordinator->SetGraphicsModeOptions(AMode, AProportional, false);
    };
    callbacks.OnSetScreenGeometry = [this](const TAtariScreenGeometry& AGeometry) {
        FGeometryCoordinator->SetScreenGeometryOptions(AGeometry);
    };
    callbacks.OnSetUndoCaptureSuppressed = [this](bool AValue) { FUndoCoordinator->SetCaptureSuppressed(AValue); };

    TScreenFeatureUiPort ui;
    ui.UpdateCaption = [this] { UpdateWindowCaption(); };
    ui.RefreshScreenList = [this] { RefreshScreenList(); };
    ui.UpdateWorldMapBackButton = [this] { FWorkspaceTransitionCoordinator->UpdateWorldMapBackButton(); };
    // The flag the feature passes is ignored. A change of the character rows layout, a few lines
    // below, goes through the same recalculation of the canvas size.
    ui.UpdateCanvasSize = [this](bool) { UpdateCanvasSize(); };
    ui.UpdateStatus = [this] { UpdateStatus(); };
    ui.UpdateTopModeButtons = [this] { UpdateTopModeButtons(); };
    ui.UpdateModeSpecificControls = [this] { UpdateModeSpecificControls(); };
    ui.UpdateSelectionButtonState = [this] { UpdateSelectionButtonState(); };
    ui.UpdateCharacterRowsLayout = [this] { UpdateCanvasSize(); };
    ui.InvalidateCanvasAndThumbnail = [this] { InvalidateViews(); };
    ui.InvalidateViews = [this] { InvalidateViews(); };
    // The answer of ScreenChangeAllowed goes back to the feature, so it is asked before the
    // context changes and not afterwards.
    ui.PrepareContextChange = [this] { return ScreenChangeAllowed(); };
    ui.BeginWork = [this] { return BeginLongWork(); };

    TScreenFeatureDialogPort dialogs;
    dialogs.ShowInformation = [](const std::string& AText) {
        AppMessageDlg(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    };
    dialogs.ShowError = [](const std::string& AText) { AppMessageDlg(AText, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}); };
    dialogs.Confirm = [](const std::string& AText) {
        // Anything but an explicit Yes counts as a refusal.
        return AppMessageDlg(AText, TMsgDlgType::mtConfirmation, mbYesNo) == mrYes;
    };
    // The dialogs opened from here follow one pattern: run the dialog, arm the mouse guard whether
    // it was accepted or not, then return the answer. A new dialog slot that belongs to the form
    // should keep that order.
    dialogs.InputQuery = [this](const std::string& ACaption, const std::string& APrompt,
                                const TDialogAcceptCheck<std::string>& ACheck, std::string& AValue) {
        const bool accepted =
            AppInputQuery(this, QStringLiteral("ScreenNameQuery"), ACaption, APrompt, AValue, ACheck);
        ArmWorkspaceMouseGuard();
        return accepted;
    };
    dialogs.ExecuteScreenPropertiesDialog = [this](const TNewScreenOptions& ADefaults,
                                                   const TDialogAcceptCheck<TNewScreenOptions>& ACheck,
                                                   TNewScreenOptions& AResult) {
        // The port passes the check before the result, while the dialog function takes the result
        // before the check, so the arguments change places here. The same holds for the world-map
        // definition and new-screen dialogs.
        const bool accepted = orvik::ExecuteScreenPropertiesDialog(this, ADefaults, AResult, ACheck);
        ArmWorkspaceMouseGuard();
        return accepted;
    };
    dialogs.ExecuteWorldMapDefinitionDialog = [this](const std::string& ACaption, bool AShowName, bool AShowAnchor,
                                                     const TWorldMapDialogOptions& ADefaults,
                                                     const TDialogAcceptCheck<TWorldMapDialogOptions>& ACheck,
                                                     TWorldMapDialogOptions& AResult) {
        const bool accepted =
            orvik::ExecuteWorldMapDefinitionDialog(this, ACaption, AShowName, AShowAnchor, ADefaults, AResult, ACheck);
        ArmWorkspaceMouseGuard();
        return accepted;
    };
    // Shared by the load, save and export choosers below. They capture it by value, because they
    // are called long after this function has returned.
    const auto chooseFile = [this](const TOrvFileDialogRequest& ARequest, std::string& AFileName) {
        TOrvFileDialogResult result;
        // Evaluated from left to right: without a runner no dialog is tried, and an accepted
        // dialog without a file name counts as cancelled. AFileName is written on success alone,
        // so a cancelled choice leaves the caller's value as it was.
        const bool accepted = FFileDialogRunner && FFileDialogRunner(ARequest, result) && !result.FileNames.empty();
        ArmWorkspaceMouseGuard();
        if (accepted) AFileName = result.FileNames.front();
        return accepted;
    };
    dialogs.ExecuteNewScreenDialog = [this](const TNewScreenOptions& ADefaults,
                                            const TDialogAcceptCheck<TNewScreenOptions>& ACheck,
                                            TNewScreenOptions& AResult) {
        const bool accepted = orvik::ExecuteNewScreenDialog(this, ADefaults, AResult, ACheck);
        ArmWorkspaceMouseGuard();
        return accepted;
    };
    dialogs.ChooseScreenLoadFile = [chooseFile](std::string& AFileName) {
        TOrvFileDialogRequest request =
            BuildSelectOrvFileRequest(TOrvFileDialogMode::ofdmOpen, TOrvFileFormatId::offOrvScreen,
                                      "dialog.screen.load.title", "screen_asset.open",
                                      main_form_screens_cpp::CurrentDirectory(), {});
        // A screen may also be taken from a project: its filter stands between the screen's and all files.
        const TOrvFileFormatDescriptor project = OrvFileFormatInfo(TOrvFileFormatId::offProject);
        // Inserting at the second position requires that the request already holds at least one
        // filter.
        request.Filters.insert(request.Filters.begin() + 1,
                               TOrvFileFilter{project.Id, AppText(project.TextId, project.DefaultDisplayName),
                                              OrvFileFormatMask(project.Id)});
        return chooseFile(request, AFileName);
    };
    dialogs.ChooseScreenSaveFile = [chooseFile](const TScreenSaveChoice& AChoice, std::string& AFileName) {
        // The preview is given the metadata of the screen about to be saved instead of reading it
        // from a file. It is a shared pointer because the request keeps it after this statement.
        auto preview = std::make_shared<TStructuredPendingFilePreviewSource>(TOrvFileFormatId::offOrvScreen,
                                                                             AChoice.Metadata, std::string(),
                                                                             std::string());
        return chooseFile(BuildSelectOrvFileRequest(TOrvFileDialogMode::ofdmSave, TOrvFileFormatId::offOrvScreen,
                                                    "dialog.screen.save.title", "screen_asset.save",
                                                    main_form_screens_cpp::CurrentDirectory(),
                                                    AChoice.SuggestedFileName, {}, preview),
                          AFileName);
    };
    dialogs.ChooseWorldMapLoadFile = [chooseFile](std::string& AFileName) {
        return chooseFile(BuildSelectOrvFileRequest(TOrvFileDialogMode::ofdmOpen, TOrvFileFormatId::offOrvWorld,
                                                    "dialog.world_map.load.title", "world_map.open", main_form_screens_cpp::CurrentDirectory(),
                                                    {}),
                          AFileName);
    };
    dialogs.ChooseWorldMapSaveFile = [chooseFile](const TWorldMapSaveChoice& AChoice, std::string& AFileName) {
        // The lines shown in the save dialog before the file is written. With the default texts, a
        // map of 4 by 3 with 7 placements gives "Rozmiar mapy swiata: 4 x 3 ekranow" and
        // "Umieszczone ekrany: 7" below the name.
        std::vector<std::string> metadata{
            Format("%s: %s", {AppText("file_dialog.preview.name", "Nazwa"), AChoice.MapName}),
            AppTextFmt("file_dialog.preview.pending.world_dimensions", "Rozmiar mapy swiata: %d x %d ekranow",
                       {AChoice.Width, AChoice.Height}),
            AppTextFmt("file_dialog.preview.pending.world_placements", "Umieszczone ekrany: %d", {AChoice.Placements})};
        // The last text tells the user that saving a map may also create related screen files,
        // which the chosen file name alone does not show.
        auto preview = std::make_shared<TStructuredPendingFilePreviewSource>(
            TOrvFileFormatId::offOrvWorld, std::move(metadata), std::string(),
            AppText("file_dialog.preview.pending.world_sidecars",
                    "Zapis mapy swiata moze utworzyc powiazane pliki ekranow."));
        return chooseFile(BuildSelectOrvFileRequest(TOrvFileDialogMode::ofdmSave, TOrvFileFormatId::offOrvWorld,
                                                    "dialog.world_map.save.title", "world_map.save", main_form_screens_cpp::CurrentDirectory(),
                                                    AChoice.SuggestedFileName, {}, preview),
                          AFileName);
    };
    dialogs.ExecuteWorldMapExportDialog = [this](TWorldMapExportOptions& AOptions) {
        const bool accepted = orvik::ExecuteWorldMapExportDialog(this, AOptions);
        ArmWorkspaceMouseGuard();
        return accepted;
    };
    dialogs.ChooseWorldMapExportFile =
        [chooseFile](const std::string& ASuggested,
                     const std::function<std::optional<std::string>(const std::string&)>& AReplaceQuestion,
                     std::string& AFileName) {
            TOrvFileDialogRequest request =
                BuildSelectOrvFileRequest(TOrvFileDialogMode::ofdmSave, TOrvFileFormatId::offWorldMapManifest,
                                          "file_dialog.save.title", "world_map.export",
                                          main_form_screens_cpp::CurrentDirectory(), ASuggested);
            // The caller supplies the overwrite question, since it depends on the file name picked
            // in the dialog and cannot be worded in advance.
            request.OverwriteQuestion = AReplaceQuestion;
            return chooseFile(request, AFileName);
        };
    // The project and the palette are taken at the moment of the call, so the plan describes the
    // export as the active context stands then.
    dialogs.PlanWorldMapExport = [this](const std::string& AFileName, const TWorldMap* AMap,
                                        const TWorldMapExportOptions& AOptions) {
        return orvik::PlanWorldMapExport(AFileName, AMap, &FSession->ActiveScreenContext().Project(), AOptions,
                                         FPalette.get());
    };
    dialogs.ConfirmReplace = [](const std::string& AText) {
        // Differs from Confirm in the warning style and in passing No as the default button, so
        // that an absent-minded Enter does not replace files.
        return AppMessageDlg(AText, TMsgDlgType::mtWarning, mbYesNo, TMsgDlgBtn::mbNo) == mrYes;
    };

    TScreenFeatureWindowPort windows;
    // Shows the list or the options popup with one common set of handlers, then carries out a
    // request for the map editor once the popup is gone.
    windows.ShowScreenPopup = [this](bool AOptions) {
        TScreenListHandlers handlers;
        handlers.OnSelectionChanged = [this](std::uint32_t AId) {
            FScreenWorkspace->SelectScreen(&FSession->ActiveScreenContext().Project(), AId);
        };
        handlers.OnOpenScreen = [this](std::uint32_t AId) {
            // The selection is moved first, so the list and the opened screen agree when
            // OpenScreen runs.
            FScreenWorkspace->SelectScreen(&FSession->ActiveScreenContext().Project(), AId);
            FScreenFeature->OpenScreen(AId);
        };
        handlers.OnNewScreen = [this] { FScreenFeature->NewScreen(); };
        handlers.OnLoadScreen = [this] { FScreenFeature->LoadScreen(); };
        handlers.OnDuplicateScreen = [this](std::uint32_t AId) { FScreenFeature->DuplicateScreen(AId); };
        handlers.OnPropertiesScreen = [this](std::uint32_t AId) { FScreenFeature->EditScreenProperties(AId); };
        handlers.OnRenameScreen = [this](std::uint32_t AId) { FScreenFeature->RenameScreen(AId); };
        handlers.OnSaveScreen = [this](std::uint32_t AId) { FScreenFeature->SaveScreen(AId); };
        handlers.OnDeleteScreen = [this](std::uint32_t AId) { FScreenFeature->DeleteScreen(AId); };
        // The popup ends first, so the editor's windows do not open under it.
        bool openMapEditor = false;
        // Holds a reference to a local variable. This relies on the popup calls below returning
        // only after the popup has closed.
        handlers.OnOpenMapEditor = [&openMapEditor] { openMapEditor = true; };
        const TScreenWorldProject* project = &FSession->ActiveScreenContext().Project();
        // An id of 0 means that nothing is selected, and the active screen takes its place: with 0
        // selected and screen 5 active, the popup starts on 5.
        const std::uint32_t selected = FScreenWorkspace->SelectedScreenId() != 0
                                           ? FScreenWorkspace->SelectedScreenId()
                                           : FSession->ActiveScreenContext().ActiveScreenId();
        if (AOptions)
            ShowScreenOptionsPopup(this, FScreenPopupButton, project, selected, handlers);
        else
            ShowScreenListPopup(this, FScreenPopupButton, project, selected, handlers);
        ArmWorkspaceMouseGuard();
        if (!openMapEditor) return;
        // In the editor already, its map list comes back (it may have been closed). Elsewhere
        // the canvas is left the way its own buttons leave it, then the editor is entered.
        if (FWorkspaceState->IsMap()) {
            FTileMapFeature->ShowMapList();
            return;
        }
        // World map and screen layout are both left by switching to the plain screen view, the
        // tile editor by its own toggle. Nothing is done here when the canvas is already in
        // graphics mode.
        if (FWorkspaceState->IsWorldMap() || FWorkspaceState->IsScreenLayout())
            FScreenFeature->ChangeScreenView(false);
        else if (FWorkspaceState->IsTile())
            FTileMapFeature->ToggleTileEditor();
        // The state is read again rather than assumed, because leaving the previous editor may not
        // have ended in graphics mode. In that case the map editor is not entered.
        if (FWorkspaceState->IsGraphics()) FTileMapFeature->ToggleMapEditor();
    };
    // The selected map comes from the feature and not from a lookup here. What a command returns
    // is handed back to the popup.
    windows.ShowWorldMapPopup = [this](bool AOptions, std::uint32_t ASelectedMapId) {
        TWorldMapListHandlers handlers;
        handlers.OnSelectionChanged = [this](std::uint32_t AId) { FScreenFeature->WorldMapSelectionChanged(AId); };
        handlers.OnOpenMap = [this](std::uint32_t AId) { FScreenFeature->WorldMapOpen(AId); };
        handlers.OnCommand = [this](TWorldMapCommand ACommand, std::uint32_t AId) {
            return FScreenFeature->RunWorldMapCommand(ACommand, AId);
        };
        const TScreenWorldProject* project = &FSession->ActiveScreenContext().Project();
        if (AOptions)
            ShowWorldMapOptionsPopup(this, FScreenPopupButton, project, ASelectedMapId, handlers);
        else
            ShowWorldMapListPopup(this, FScreenPopupButton, project, ASelectedMapId, handlers);
        ArmWorkspaceMouseGuard();
    };
    // The preview window is made on demand by the factory registered below, so the slots that
    // reach into it test the pointer and do nothing without it.
    windows.PreviewWindowExists = [this] { return FScreenPreviewWindow != nullptr; };
    windows.PreviewWindowVisible = [this] { return FScreenPreviewWindow != nullptr && FScreenPreviewWindow->Visible(); };
    // It comes with the world map and the screen lists, beside what the person works in.
    windows.ShowPreviewWindow = [this] {
        // The object has to have a name: it must live until the end of the lambda to cover the
        // call that shows the window. An unnamed temporary would be gone before that call.
        const TQuietShows quiet(*FWindowCoordinator);
        // The refresh is handed over as a step of showing, so the window gets its content without
        // a separate call afterwards.
        FWindowCoordinator->ShowWindowNear(TWorkWindowId::wwScreenPreview, this, DesktopWorkArea(this),
                                           [this] { FScreenFeature->RefreshPreview(); });
    };
    windows.UpdatePreview = [this](std::uint32_t AId) {
        if (FScreenPreviewWindow)
            FScreenPreviewWindow->UpdateProject(&FSession->ActiveScreenContext().Project(), FPalette.get(), AId);
    };
    windows.SelectPreviewScreen = [this](std::uint32_t AId) {
        if (FScreenPreviewWindow) FScreenPreviewWindow->SelectScreen(AId);
    };
    windows.InvalidatePreviewScreen = [this](std::uint32_t AId) {
        if (FScreenPreviewWindow) FScreenPreviewWindow->InvalidateScreen(AId);
    };
    windows.InvalidateAllPreviews = [this] {
        if (FScreenPreviewWindow) FScreenPreviewWindow->InvalidateAll();
    };
    windows.PreviewWindowClosed = [this] { FWindowCoordinator->WindowClosed(TWorkWindowId::wwScreenPreview); };
    windows.DockPreviewWindow = [this](TDockEdge AEdge) {
        return FWindowCoordinator->DockWindow(TWorkWindowId::wwScreenPreview, AEdge, -1);
    };
    windows.FloatPreviewWindow = [this] {
        // Floating needs an owner and a work area to place the window in, which docking above does
        // not.
        return FWindowCoordinator->UndockWindow(TWorkWindowId::wwScreenPreview, this, DesktopWorkArea(this));
    };
    windows.StartRefreshTimer = [this] { FScreenPreviewTimer->start(); };
    windows.StopRefreshTimer = [this] { FScreenPreviewTimer->stop(); };
    // The scroll slots below use FCanvasView without a test, so the feature has to ask this
    // question before it calls them.
    windows.HasScrollBox = [this] { return FCanvasView != nullptr; };
    windows.CanvasToScreen = [this](TPoint APoint) { return FCanvasView->ContentToScreen(APoint); };
    windows.QueryScroll = [this] { return TPoint{FCanvasView->HorzPosition(), FCanvasView->VertPosition()}; };
    windows.QueryScrollMax = [this] { return TPoint{FCanvasView->HorzMaximum(), FCanvasView->VertMaximum()}; };
    windows.SetScroll = [this](TPoint AScroll) {
        FCanvasView->SetHorzPosition(AScroll.X);
        FCanvasView->SetVertPosition(AScroll.Y);
    };
    windows.SetPanCursor = [this](bool APanning) { FCanvasView->SetPanCursor(APanning); };

    // The ports are moved into the feature, so the local variables must not be used after this
    // statement. The workspace state is passed as a function, not as a value, so that the feature
    // sees the state of the moment.
    FScreenFeature = std::make_unique<TScreenFeatureCoordinator>(
        TScreenFeatureParts{FSession.get(), FScreenWorkspace.get(), FWorldMapWorkspace.get(),
                            [this] { return FWorkspaceState->State(); }},
        std::move(callbacks), std::move(ui), std::move(dialogs), std::move(windows));
    // Opening a screen from the tile or map editor leaves the editor the way its own button does.
    FScreenFeature->ConfigureTileMapEditors([this] { FTileMapFeature->ToggleTileEditor(); },
                                            [this] { FTileMapFeature->ToggleMapEditor(); });
    // Connected after the feature is created, so the handler can use it without a null test.
    GuardedConnect(FScreenPreviewTimer, &QTimer::timeout, this, [this] { FScreenFeature->FlushPreviewRefresh(); });
    // Registers how to create the window without creating it; the coordinator calls the factory
    // when the window is needed.
    FWindowCoordinator->RegisterFactory(TWorkWindowId::wwScreenPreview, [this] { CreateScreenPreviewWindow(); });

    TWorldMapWorkspaceUiPort host;
    // Painting and partial repainting take their cell size from the same call, so the host works
    // on the same grid that is drawn.
    host.QueryCellSize = [this](int& AWidth, int& AHeight) { FViewportCoordinator->WorldMapCellSize(AWidth, AHeight); };
    host.QueryTool = [this] { return FWorldMapWorkspace->Tool(); };
    // Leaves without KeepHistoryWhile, unlike the feature's callback above. The two routes treat
    // the undo history differently and should not be merged.
    host.LeaveEditor = [this](std::uint32_t AId, bool ARestore, bool AOffer) {
        FWorkspaceTransitionCoordinator->LeaveWorldMapEditor(AId, ARestore, AOffer);
    };
    host.SaveSettings = [this] { SaveSettings(); };
    host.UpdateSelection = [this] { UpdateSelectionButtonState(); };
    host.UpdateStatus = [this] { UpdateStatus(); };
    host.EnsureCursorVisible = [this] { FViewportCoordinator->EnsureTileCursorVisible(); };
    host.InvalidateCanvasAndThumbnail = [this] { InvalidateViews(); };
    host.InvalidateCanvas = [this] { InvalidateViews(); };
    // Pushes a step of the project history, so a change of the map is undone together with the
    // project and not as a picture edit. RollBackUndo below is the counterpart for a change that
    // is dropped.
    host.PushUndo = [this] { FUndoCoordinator->PushProjectUndo(AppMessageText("Zmiana mapy swiata")); };
    host.RollBackUndo = [this] {
        // Rolling back alters the session data without drawing anything, so the views have to be
        // invalidated after it.
        FSession->RollBackUndoStep();
        InvalidateViews();
    };
    host.ShowError = [](const std::string& AText) { AppMessageDlg(AText, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}); };
    host.ShowInformation = [](const std::string& AText) {
        AppMessageDlg(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    };
    // The query was given a default at the top of this function, so it can be called without a
    // test.
    host.QueryDoubleClickTime = [this] { return FDoubleClickTimeQuery(); };
    host.StartClickTimer = [this](int AMs) { FWorldMapClickTimer->start(AMs); };
    host.StopClickTimer = [this] { FWorldMapClickTimer->stop(); };
    // Holds plain pointers to the feature and to the world-map controller, so both must outlive
    // the host. This is also why the feature is created first.
    FWorldMapHost = std::make_unique<TWorldMapWorkspaceHost>(FSession.get(), FScreenFeature.get(),
                                                             FWorldMapWorkspace.get(),
                                                             [this] { return FWorkspaceState->State(); }, host);
    GuardedConnect(FWorldMapClickTimer, &QTimer::timeout, this, [this] { FWorldMapHost->ClickTimerFired(); });
}

// Runs as the factory registered for wwScreenPreview. It creates the window, files it with the
// window coordinator and sends its events to the screen feature.
void TMainForm::CreateScreenPreviewWindow()
{
    // A repeated call keeps the existing window, so it is neither rebuilt nor registered twice.
    if (FScreenPreviewWindow) return;
    TScreenPreviewWindowEvents events;
    events.OnSelectionChanged = [this](std::uint32_t AId) { FScreenFeature->PreviewSelectionChanged(AId); };
    events.OnOpenScreen = [this](std::uint32_t AId) { FScreenFeature->PreviewOpenScreen(AId); };
    events.OnClose = [this] { FScreenFeature->PreviewClosed(); };
    FScreenPreviewWindow = std::make_unique<TScreenPreviewWindow>(this, events, FState.DeveloperMode);
    // The registered lambdas keep this plain pointer. They stay usable as long as
    // FScreenPreviewWindow holds the same window.
    TScreenPreviewWindow* window = FScreenPreviewWindow.get();
    FWindowCoordinator->RegisterWindow(
        TWorkWindowId::wwScreenPreview, window->Form(), [window](QWidget* AOwner) { window->ShowNear(AOwner); },
        [window] { window->Hide(); }, true, window->ContentControl(), [this] { FScreenFeature->RefreshPreview(); });
    // The feature receives the dock actions unfiltered, whereas the PMG window sorts out None and
    // Close in the form.
    EnableDockTitleButton(window->Form(),
                          [this](TWorkspaceDockAction AAction) { FScreenFeature->ExecutePreviewDockAction(AAction); });
}

void TMainForm::SchedulePreviewRefresh()
{
    // The test lets other parts of the form ask for a refresh before the screen feature exists;
    // such a request is dropped, not kept for later.
    if (FScreenFeature) FScreenFeature->SchedulePreviewRefresh();
}

void TMainForm::FlushPreviewRefresh()
{
    if (FScreenFeature) FScreenFeature->FlushPreviewRefresh();
}

// Marks the cached thumbnails as out of date before asking the world map to repaint, so the
// repaint does not start from old pictures. A repeated id merely repeats the work.
void TMainForm::InvalidateScreenPreviews(const std::vector<std::uint32_t>& AScreenIds)
{
    if (!FScreenFeature) return;
    for (std::uint32_t id : AScreenIds) {
        FScreenFeature->InvalidatePreviewScreen(id);
        InvalidateWorldMapScreenCells(id);
    }
}

void TMainForm::InvalidateWorldMapScreenCells(std::uint32_t AScreenId)
{
    // The world map draws from the same thumbnails: only the visible cells showing the screen repaint.
    QWidget* canvas = FUiControls.PaintBox;
    QScrollArea* box = FUiControls.ScrollBox;
    // An id of 0 stands for no screen. Outside the world map the canvas shows something else, so
    // its cells must not be repainted.
    if (AScreenId == 0 || !FWorkspaceState->IsWorldMap() || canvas == nullptr || box == nullptr || !FScreenFeature)
        return;
    const TWorldMap* map = FScreenFeature->ActiveWorldMap();
    if (map == nullptr) return;
    std::int32_t width = 0, height = 0;
    FViewportCoordinator->WorldMapCellSize(width, height);
    // Maps the top left corner of the viewport into canvas coordinates. With the canvas scrolled
    // by 300 to the right and 200 down, the visible part starts at (300, 200). The viewport has to
    // be an ancestor of the canvas for this mapping.
    const QRect visible(canvas->mapFrom(box->viewport(), QPoint(0, 0)), box->viewport()->size());
    // The right and bottom edges are computed from the size because QRect::right() is one less
    // than left plus width. For a left edge of 300 and a width of 800 this passes 1100, where
    // right() would give 1099.
    const TRect range = WorldMapVisibleCellRange(
        map, {visible.left(), visible.top(), visible.left() + visible.width(), visible.top() + visible.height()},
        width, height, WorldMapHeaderHeight);
    // A screen may be placed in several cells, so there can be several rectangles. QWidget::update
    // only queues them, and the painting follows later from the event loop.
    for (const TRect& cell : CollectWorldMapScreenRects(map, AScreenId, range, width, height, WorldMapHeaderHeight))
        canvas->update(cell.Left, cell.Top, cell.Width(), cell.Height());
}

// Apart from the scroll position, these slots use the feature or the host without a test, so a
// transition must not run before CreateScreenFeature has finished.
void TMainForm::AssignScreenTransitionSlots(TMainWorkspaceTransitionPort& APort)
{
    APort.ScreenRememberActiveScreenViewMode = [this] { FScreenFeature->RememberActiveScreenViewMode(); };
    APort.ScreenChangeScreenView = [this](bool ALayout) { FScreenFeature->ChangeScreenView(ALayout); };
    APort.ScreenRestoreScreenViewMode = [this](std::uint32_t AId) { FScreenFeature->RestoreScreenViewMode(AId); };
    APort.ScreenShowPreview = [this] { FScreenFeature->ShowPreview(); };
    APort.SetCanvasScrollPosition = [this](TPoint APosition) {
        // Without a canvas view there is nothing to scroll, and the position is dropped.
        if (!FCanvasView) return;
        FCanvasView->SetHorzPosition(APosition.X);
        FCanvasView->SetVertPosition(APosition.Y);
    };
    APort.ScreenSaveWorldMapViewState = [this] { FScreenFeature->SaveWorldMapViewState(); };
    APort.ScreenEndWorldMapPan = [this] { FScreenFeature->EndWorldMapPan(); };
    APort.WorldMapHostCancelPendingPlacement = [this] { FWorldMapHost->CancelPendingPlacement(); };
    APort.WorldMapHostCommitPendingPlacement = [this] { FWorldMapHost->CommitPendingPlacement(); };
}

void TMainForm::AssignScreenIconSlots(TMainIconCommandPort& APort)
{
    APort.ShowScreenList = [this](TIconButtonId AButton) {
        // The button is remembered before the feature is called, because the popup that call leads
        // to reads FScreenPopupButton as its anchor. The other slots that open a list or options
        // follow the same order.
        FScreenPopupButton = FUiShell->GetButton(AButton);
        FScreenFeature->ShowList();
    };
    APort.ChangeScreenView = [this](bool ALayout) { FScreenFeature->ChangeScreenView(ALayout); };
    APort.ShowWorldMapList = [this](TIconButtonId AButton) {
        FScreenPopupButton = FUiShell->GetButton(AButton);
        FScreenFeature->ShowWorldMapList();
    };
    APort.RefreshScreenPreview = [this] { FScreenFeature->RefreshPreview(); };
    // The screen selected in the list, else the active one.
    const auto selectedScreen = [this] {
        return FScreenWorkspace->SelectedScreenId() != 0 ? FScreenWorkspace->SelectedScreenId()
                                                         : FSession->ActiveScreenContext().ActiveScreenId();
    };
    // The options menu's positions: new, load, duplicate, (properties), rename, save, delete.
    APort.ExecuteScreenAssetCommand = [this, selectedScreen](int AIndex) {
        const std::uint32_t id = selectedScreen();
        // The numbers must follow the order of the menu. Position 3, the properties, does nothing
        // here because it has its own slot, EditScreenProperties.
        switch (AIndex) {
        case 0: FScreenFeature->NewScreen(); break;
        case 1: FScreenFeature->LoadScreen(); break;
        case 2: FScreenFeature->DuplicateScreen(id); break;
        case 4: FScreenFeature->RenameScreen(id); break;
        case 5: FScreenFeature->SaveScreen(id); break;
        case 6: FScreenFeature->DeleteScreen(id); break;
        default: break;
        }
    };
    APort.EditScreenProperties = [this, selectedScreen] { FScreenFeature->EditScreenProperties(selectedScreen()); };
    APort.ExecuteWorldMapOption = [this](int AIndex) {
        // The range is checked before the cast, so an index from outside cannot become an
        // undefined command. This relies on wmcDelete being the last command: one added after it
        // would be ignored here.
        if (AIndex >= 0 && AIndex <= static_cast<int>(TWorldMapCommand::wmcDelete))
            FScreenFeature->ExecuteWorldMapOption(static_cast<TWorldMapCommand>(AIndex));
    };
}

void TMainForm::AssignScreenOptionSlots(TMainToolOptionPort& APort)
{
    APort.ShowScreenOptions = [this](TIconButtonId AButton) {
        FScreenPopupButton = FUiShell->GetButton(AButton);
        FScreenFeature->ShowOptions();
    };
    APort.ShowWorldMapOptions = [this](TIconButtonId AButton) {
        FScreenPopupButton = FUiShell->GetButton(AButton);
        FScreenFeature->ShowWorldMapOptions();
    };
}

void TMainForm::AssignWorldMapRenderSlots(TMainRenderPort& APort)
{
    // Answers null before the feature exists, which lets the renderer ask at any time.
    APort.ActiveWorldMap = [this]() -> const TWorldMap* { return FScreenFeature ? FScreenFeature->ActiveWorldMap() : nullptr; };
    // Gathers what one paint needs in a context on the stack. The context and the thumbnails live
    // until the drawing call returns, so the drawing must not keep pointers to them.
    APort.DrawWorldMapWorkspace = [this](TCanvas& ACanvas, TColor ASelection, TColor ACursor) {
        if (!FScreenFeature) return;
        TWorldMapPaintContext context;
        context.Project = &FSession->ActiveScreenContext().Project();
        context.Map = FScreenFeature->ActiveWorldMap();
        context.Controller = FWorldMapWorkspace.get();
        FViewportCoordinator->WorldMapCellSize(context.CellWidth, context.CellHeight);
        context.HeaderHeight = WorldMapHeaderHeight;
        context.SelectionColor = ASelection;
        context.CursorColor = ACursor;
        // Read at each paint, so the map follows a change of the system colours.
        const QPalette palette = QApplication::palette();
        context.ButtonFace = FromQColor(palette.color(QPalette::Button));
        context.Window = FromQColor(palette.color(QPalette::Base));
        context.ButtonShadow = FromQColor(palette.color(QPalette::Mid));
        // Converted once per paint from the preview window's cache, which knows when a screen changed.
        std::map<std::uint64_t, TRgbImage> thumbnails;
        context.Thumbnail = [this, &thumbnails](std::uint32_t AId, bool ACompact) -> const TRgbImage* {
            // The thumbnails belong to the preview window, so without that window the map is drawn
            // with none.
            if (!FScreenPreviewWindow) return nullptr;
            // The lowest bit tells the two sizes apart: screen 5 gives key 10 for the normal
            // picture and 11 for the compact one. Widening before the shift keeps the top bit of a
            // large id.
            const std::uint64_t key = (static_cast<std::uint64_t>(AId) << 1) | (ACompact ? 1u : 0u);
            if (auto it = thumbnails.find(key); it != thumbnails.end()) return &it->second;
            const QImage* image = FScreenPreviewWindow->ScreenBitmap(AId, ACompact);
            // A missing picture is not remembered, so the next cell showing the same screen asks
            // for it again.
            if (image == nullptr || image->isNull()) return nullptr;
            return &thumbnails.emplace(key, main_form_screens_cpp::RgbImageOf(*image)).first->second;
        };
        DrawWorldMapWorkspace(ACanvas, context);
    };
}

void TMainForm::AssignWorldMapViewportSlots(TMainViewportUiPort& APort)
{
    APort.ActiveWorldMap = [this]() -> const TWorldMap* { return FScreenFeature ? FScreenFeature->ActiveWorldMap() : nullptr; };
    // The reference screen is derived from the active map at each call, so it follows a switch to
    // another map.
    APort.WorldMapReferenceScreen = [this]() -> const TScreenDocument* {
        return FScreenFeature ? FScreenFeature->WorldMapReferenceScreen(FScreenFeature->ActiveWorldMap()) : nullptr;
    };
}

// Starts from the handlers of the grid editors and adds the ones for the world map. Without a host
// the grid handlers are returned unchanged, so this has to be called after CreateScreenFeature for
// the map to react.
TMainCanvasWorkspaceInputHandlers TMainForm::WorkspaceInputHandlers()
{
    TMainCanvasWorkspaceInputHandlers handlers = GridWorkspaceInputHandlers();
    if (!FWorldMapHost) return handlers;
    // Captured as a plain pointer, so the handlers must not be used once FWorldMapHost has been
    // destroyed or replaced.
    TWorldMapWorkspaceHost* host = FWorldMapHost.get();
    handlers.WorldMapMouseDown = [host](TEditorMouseButton AButton, TShiftState AShift, std::int32_t X, std::int32_t Y) {
        host->MouseDown(main_form_screens_cpp::WorldMapButton(AButton), main_form_screens_cpp::PointerState(AShift), X, Y);
    };
    handlers.WorldMapMouseMove = [host](TShiftState AShift, std::int32_t X, std::int32_t Y) {
        host->MouseMove(main_form_screens_cpp::PointerState(AShift), X, Y);
    };
    // The host takes no shift state on release, so it is left out here.
    handlers.WorldMapMouseUp = [host](TEditorMouseButton AButton, TShiftState, std::int32_t X, std::int32_t Y) {
        host->MouseUp(main_form_screens_cpp::WorldMapButton(AButton), X, Y);
    };
    // The host's answer is passed back, so the caller learns what became of the key.
    handlers.WorldMapKeyAction = [host](const TEditorKeyAction& AAction) { return host->KeyAction(AAction); };
    return handlers;
}

} // namespace orvik
