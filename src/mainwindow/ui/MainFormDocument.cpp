// The main window's document commands: the workflow's port filled with the window's own methods,
// its dialogs and message boxes, and the question before the window closes.
#include "mainwindow/ui/MainForm.h"

#include "canvas/MainCanvasController.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainDocumentGeometryCoordinator.h"
#include "mainwindow/coordinators/MainDocumentWorkflow.h"
#include "mainwindow/coordinators/MainExchangeCommands.h"
#include "mainwindow/coordinators/MainUndoCoordinator.h"
#include "mainwindow/coordinators/MainWorkspaceTransitionCoordinator.h"
#include "filedialog/ui/OrvFileDialog.h"
#include "mainwindow/coordinators/ui/NewImageDialog.h"
#include "model/AtariPalette.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "shell/ui/MainWindowCoordinator.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/ScreenWorkspaceController.h"
#include "workspaces/StampWorkspaceController.h"
#include "workspaces/TileWorkspaceController.h"
#include "workspaces/WorldMapWorkspaceController.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <filesystem>
#include <system_error>

namespace orvik {

// Fills the workflow's port with lambdas that call back into the window, then builds
// FDocumentWorkflow on the session, palette, canvas and workspace objects. Commands go from the
// window into the workflow, which returns through the port for undo, workspace switches, dialogs
// and repaints. Objects passed with get() are read once, here, so they must already be set. The
// exchange commands and the screen feature are looked up when a slot runs and may be made later.
// Opening and closing go through the same workflow, with the errors and the window's own checks
// handled around it.
void TMainForm::CreateDocumentWorkflow()
{
    // Kept in a member because the exchange port's RunFileDialog and the Atari import chooser call
    // it too. Replacing the runner changes the file dialog for all of them.
    FFileDialogRunner = [this](const TOrvFileDialogRequest& ARequest, TOrvFileDialogResult& AResult) {
        return ExecuteOrvFileDialog(this, ARequest, AResult);
    };
    TMainDocumentUiPort ui;
    ui.SetWorkspaceState = [this](TEditorWorkspaceState AState) { ChangeWorkspace(AState); };
    ui.PushUndo = [this] { FUndoCoordinator->PushUndo(); };
    ui.FreeTransientState = [this] { CancelTransientState(); };
    ui.SetTileGridVisible = [this](bool AVisible) { SetTileGridVisible(AVisible); };
    ui.SyncColorRegisters = [this] { SyncColorRegisters(); };
    ui.ApplySessionChange = [this](const TEditorSessionChange& AChange) { ApplySessionChange(AChange); };
    ui.SaveSettings = [this] { SaveSettings(); };
    ui.SyncCharacterDocument = [this](bool AForce) { SyncCharacterDocument(AForce); };
    ui.CaptureActiveScreen = [this] { CaptureActiveScreen(); };
    // Needs no window: the exchange port calls the same static check, so both command sets apply
    // one rule to a width, height and mode.
    ui.ValidateCharacterGeometry = [](std::int32_t AWidth, std::int32_t AHeight, TAtariGraphicsMode AMode) {
        TMainDocumentGeometryCoordinator::ValidateCharacterModeGeometry(AWidth, AHeight, AMode);
    };
    ui.QueryBaseColorRegisters = [this](TAtariColorRegisters& ARegisters) { ARegisters = QueryBaseColorRegisters(); };
    ui.ArmWorkspaceMouseGuard = [this] { ArmWorkspaceMouseGuard(); };
    ui.SetStatusText = [this](const std::string& AText) { SetStatusText(AText); };
    // The raw text goes out unparsed, so "320" arrives as three characters and turning it into a
    // number is left to the workflow. Without the edit control the answer is an empty string.
    ui.QueryWidthText = [this] {
        return FUiControls.WidthEdit != nullptr ? FUiControls.WidthEdit->text().toStdString() : std::string();
    };
    ui.QueryHeightText = [this] {
        return FUiControls.HeightEdit != nullptr ? FUiControls.HeightEdit->text().toStdString() : std::string();
    };
    ui.QueryTileGridVisible = [this] { return FState.TileGridVisible; };
    ui.ResetPaletteSelection = [this] {
        if (FUiControls.PaletteCombo == nullptr) return;
        // The program's choice, not the user's.
        const QSignalBlocker blocker(FUiControls.PaletteCombo);
        // Qt takes index -1 as no current entry. The blocker lives until the lambda ends, so the
        // combo box sends no change signal for this reset.
        FUiControls.PaletteCombo->setCurrentIndex(-1);
    };
    ui.HideWindow = [this](TWorkWindowId AId) { FWindowCoordinator->HideWindow(AId, false); };
    ui.InvalidateWorkspaceControl = [this] { InvalidateViews(); };
    ui.ShowNewImageDialog = [this](const TNewImageOptions& AStart, TNewImageOptions& AChosen) {
        return ShowNewImageDialog(this, AStart, AChosen);
    };
    // Only mrYes confirms; whatever else the box returns counts as no.
    ui.Confirm = [](const std::string& AText) {
        return AppMessageDlg(AText, TMsgDlgType::mtConfirmation, mbYesNo) == mrYes;
    };
    ui.ConfirmOverwriteChanged = [](const std::string& AText) {
        return AppMessageDlg(AText, TMsgDlgType::mtWarning, mbYesNo, TMsgDlgBtn::mbNo) == mrYes;
    };
    // Cancel is the fallback, not a tested case: mrYes gives mdcaYes, mrNo gives mdcaNo, and every
    // other result gives mdcaCancel. A box left without a yes or no therefore never reads as a
    // decision to save or discard.
    ui.AskYesNoCancel = [](const std::string& AText) {
        const TModalResult answer = AppMessageDlg(AText, TMsgDlgType::mtConfirmation, mbYesNoCancel);
        return answer == mrYes  ? TMainDocumentCloseAnswer::mdcaYes
               : answer == mrNo ? TMainDocumentCloseAnswer::mdcaNo
                                : TMainDocumentCloseAnswer::mdcaCancel;
    };
    ui.ShowError = [](const std::string& AText) { AppMessageDlg(AText, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}); };
    ui.RunFileDialog = [this](const TOrvFileDialogRequest& ARequest, TOrvFileDialogResult& AResult) {
        // With no runner set the test stops at its left side: the result is false and AResult
        // stays as the caller passed it.
        const bool accepted = FFileDialogRunner && FFileDialogRunner(ARequest, AResult);
        // Armed once the dialog has returned, for an accepted and a cancelled choice alike, before
        // the workflow goes on.
        ArmWorkspaceMouseGuard();
        return accepted;
    };
    // Same gate as ScreenChangeAllowed, so an exchange command or the text tool can hold back a
    // document change.
    ui.PrepareContextChange = [this] { return ScreenChangeAllowed(); };
    // This and the next three slots read FExchangeCommands without a test, so
    // CreateExchangeCommands must have run before the first export.
    ui.ExportSprFile = [this](const std::string& AFileName, TSpriteExportContent AContent,
                              TSpriteExportMaskPacking APacking) {
        FExchangeCommands->ExportSprFileWithOptions(AFileName, AContent, APacking);
    };
    ui.ExportPngFile = [this](const std::string& AFileName, bool AFullScreen) {
        FExchangeCommands->ExportPngImage(AFileName, AFullScreen);
    };
    ui.ExportXexProgram = [this](const std::string& AFileName, bool AAssemblySource) {
        FExchangeCommands->ExportXexProgram(AFileName, AAssemblySource);
    };
    ui.ExportTileSetFile = [this](const std::string& AFileName, TCharacterCellExportFormat AFormat) {
        FExchangeCommands->ExportTileSetFileWithFormat(AFileName, AFormat);
    };
    // The screen feature comes later than the workflow.
    ui.RefreshWorldMaps = [this] {
        if (FScreenFeature) FScreenFeature->RefreshWorldMaps();
    };
    ui.UpdateWorldMapBackButton = [this] { FWorkspaceTransitionCoordinator->UpdateWorldMapBackButton(); };
    // These three helpers add further slots to the same port, so they have to run before the
    // workflow is built from it.
    ConnectCharacters(ui);
    ConnectDli(ui);
    AssignTileMapDocumentSlots(ui);
    FDocumentWorkflow = std::make_unique<TMainDocumentWorkflow>(
        FSession.get(), FPalette.get(), FMainCanvas.get(), FWorldMapWorkspace.get(), FTileWorkspace.get(),
        FMapWorkspace.get(), FScreenWorkspace.get(), FWorkspaceState.get(), FStampWorkspace.get(), ui);
}

// Relies on CreateDocumentWorkflow having run; there is no test for an empty workflow here.
void TMainForm::ExecuteNew() { FDocumentWorkflow->ExecuteNew(); }

void TMainForm::NewDocument(const TNewImageOptions& AOptions) { FDocumentWorkflow->NewDocument(AOptions); }

// Failures derived from std::exception end here as a message box and a false result, so the caller
// needs no handler of its own for them.
bool TMainForm::OpenProjectFromCommandLine(const std::string& AFileName)
{
    try {
        std::error_code ec;
        // With an error code, exists() returns false instead of throwing when the path can't be
        // examined. Such a path gets the same message as a missing file.
        if (!std::filesystem::exists(AFileName, ec))
            throw EFOpenError(AppMessageTextFmt("Nie znaleziono pliku projektu: %s", {AFileName}));
        FDocumentWorkflow->OpenProjectFile(AFileName);
        return true;
    } catch (const std::exception& e) {
        AppMessageDlg(e.what(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
}

// Before the workflow exists there is no document to ask about, so the window may close.
// Afterwards ConfirmClose decides, and its answer is returned unchanged once the mouse guard is
// armed.
bool TMainForm::DocumentCloseQuery()
{
    if (!FDocumentWorkflow) return true;
    const bool allowed = FDocumentWorkflow->ConfirmClose();
    ArmWorkspaceMouseGuard();
    return allowed;
}

} // namespace orvik
