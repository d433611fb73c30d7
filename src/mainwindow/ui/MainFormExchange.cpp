// The main window's import and export commands: the session commands' port filled with the
// window's own methods and the exchange dialogs, their handlers in the document workflow's tables,
// and the Atari export's crop frame on the canvas.
#include "mainwindow/ui/MainForm.h"

#include "canvas/EditorRenderer.h"
#include "canvas/GraphicsWorkspaceHost.h"
#include "canvas/MainCanvasController.h"
#include "dli_pmg/DliFeatureCoordinator.h"
#include "exchange/ui/AtariExportDialog.h"
#include "exchange/ui/AtariImportDialog.h"
#include "exchange/ui/PcImageImportDialog.h"
#include "exchange/ui/SprDialogs.h"
#include "exchange/ui/TileExportDialogs.h"
#include "exchange/ui/XexExportDialog.h"
#include "filedialog/FileActions.h"
#include "filedialog/OrvFileDialogNames.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainDocumentGeometryCoordinator.h"
#include "mainwindow/coordinators/MainDocumentWorkflow.h"
#include "mainwindow/coordinators/MainExchangeCommands.h"
#include "mainwindow/coordinators/MainSettingsCoordinator.h"
#include "mainwindow/coordinators/MainViewportCoordinator.h"
#include "model/AtariPalette.h"
#include "model/AtariSourceExportOptions.h"
#include "model/EditorCommands.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "model/DialogAcceptCheck.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/ScreenFeatureCoordinator.h"
#include "workspaces/StampWorkspaceController.h"
#include "workspaces/TileMapFeatureCoordinator.h"

#include <QLineEdit>

#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

namespace orvik::main_form_exchange_cpp {
namespace {

// Ties the exchange commands to the window: CreateExchangeCommands fills their port and registers
// their handlers with the document workflow, which must be built first. The Execute methods call
// straight into FExchangeCommands, which comes back through the port for dialogs, session changes
// and repaints. The Atari export frame takes three routes through the same object: one paints it,
// one feeds it the mouse, and one turns the drag kind it reports into a cursor with the function
// below. ScreenChangeAllowed lets a running exchange or the text tool hold back a change of
// context.
Qt::CursorShape FrameCursor(TExportFrameDragKind AKind)
{
    using enum TExportFrameDragKind;
    switch (AKind) {
    case efdkMove: return Qt::SizeAllCursor;
    case efdkResizeLeft:
    case efdkResizeRight: return Qt::SizeHorCursor;
    case efdkResizeTop:
    case efdkResizeBottom: return Qt::SizeVerCursor;
    // Opposite corners share a cursor because they stretch along the same diagonal: top left with
    // bottom right, top right with bottom left.
    case efdkResizeTopLeft:
    case efdkResizeBottomRight: return Qt::SizeFDiagCursor;
    case efdkResizeTopRight:
    case efdkResizeBottomLeft: return Qt::SizeBDiagCursor;
    // efdkNone ends here, which gives the plain arrow while the export preview is active and the
    // pointer is on no part of the frame.
    default: return Qt::ArrowCursor;
    }
}

} // namespace
} // namespace orvik::main_form_exchange_cpp

namespace orvik {

// Slots look up the window's members when they run, apart from the session and palette pointers,
// which are read once at the end. Those two and FDocumentWorkflow must be set before this is
// called.
void TMainForm::CreateExchangeCommands()
{
    TMainExchangeUiPort ui;
    // Goes further than the document port's FreeTransientState, which stops after
    // CancelTransientState: here the canvas also loses its selection and any interaction in
    // progress.
    ui.ClearTransientState = [this] {
        CancelTransientState();
        FMainCanvas->ClearSelection();
        FMainCanvas->CancelInteraction();
    };
    ui.CaptureActiveScreen = [this] { CaptureActiveScreen(); };
    ui.ApplySessionChange = [this](const TEditorSessionChange& AChange) { ApplySessionChange(AChange); };
    ui.SyncColorRegisters = [this] { SyncColorRegisters(); };
    ui.SyncCharacterDocument = [this](bool AForce) { SyncCharacterDocument(AForce); };
    ui.SaveSettings = [this] { SaveSettings(); };
    ui.QueryUndoDescription = [this] { return QueryUndoDescription(); };
    ui.ValidateCharacterGeometry = [](std::int32_t AWidth, std::int32_t AHeight, TAtariGraphicsMode AMode) {
        TMainDocumentGeometryCoordinator::ValidateCharacterModeGeometry(AWidth, AHeight, AMode);
    };
    ui.QueryBaseColorRegisters = [this](TAtariColorRegisters& ARegisters) { ARegisters = QueryBaseColorRegisters(); };
    // The PMG document's own registers until a PMG feature gives the base state.
    ui.QueryBasePmgRegisters = [this](TDliPmgRegisters& ARegisters) {
        ARegisters = PmgPictureRegisters(FSession->PmgDocument());
    };
    // Asked anew on each query, so a command works with the program that is active at that moment.
    ui.QueryActiveDliProgram = [this] { return FDliCoordinator->ActiveRenderProgram(); };
    ui.OpenScreen = [this](std::uint32_t AScreenId) { ActivateScreen(AScreenId); };
    // The list is refreshed in every case; the preview only once the screen feature exists.
    ui.RefreshScreenPreview = [this] {
        RefreshScreenList();
        if (FScreenFeature) FScreenFeature->RefreshPreview();
    };
    ui.QuerySelectedTileSetIndex = [this] { return FStampWorkspace->SelectedTileSetIndex(); };
    ui.QueryMapGridWorkspace = [this] { return FWorkspaceState->IsMapGrid(); };
    // The spelled-out return type makes the slot hand out a pointer to const, so the commands can
    // read the active map but not change it through this.
    ui.QueryActiveMap = [this]() -> const TCharacterMap* { return FTileMapFeature->ActiveMap(); };
    // False means nothing is selected, and ASelection is then left as it came; the caller may read
    // it only after true.
    ui.QueryMapSelection = [this](TRect& ASelection) {
        if (!FMapWorkspace->HasSelection()) return false;
        ASelection = FMapWorkspace->SelectionRect();
        return true;
    };
    ui.BeginPasteBlock = [this](std::unique_ptr<TClipboardBlock> ABlock) {
        // Refused before the clipboard is touched, so a null block can't replace what is already
        // there.
        if (!ABlock) throw EArgumentNilException("ABlock");
        // Order matters: BeginClipboardPaste takes no block and works from the host's clipboard,
        // so the new block has to be in place first. Ownership passes to the host with the move,
        // and ABlock is empty afterwards. Any earlier move block is dropped before the paste
        // starts.
        FGraphicsWorkspace->ReplaceClipboardBlock(std::move(ABlock));
        FGraphicsWorkspace->FreeMoveBlock();
        // BeginClipboardPaste returns a plan, which the window then has to apply.
        ApplyMutationPlan(FGraphicsWorkspace->BeginClipboardPaste());
    };
    ui.QueryPlayfieldOffset = [this] { return FViewportCoordinator->PlayfieldOffset(); };
    ui.QueryPixelScreenWidth = [this] { return FViewportCoordinator->PixelScreenWidth(); };
    ui.QueryPixelScreenHeight = [this] { return FViewportCoordinator->PixelScreenHeight(); };
    ui.InvalidateWorkspaceControl = [this] { InvalidateViews(); };
    ui.SetWorkspaceCursor = [this](TExportFrameDragKind AKind) {
        if (FUiControls.PaintBox == nullptr) return;
        // Two cases for efdkNone: with no export preview the box gives up its own cursor and Qt
        // shows the inherited one; with a preview active it goes to FrameCursor and becomes an
        // arrow. Resize and move kinds set their cursor either way.
        if (AKind == TExportFrameDragKind::efdkNone && !FExchangeCommands->AtariExportPreviewActive())
            FUiControls.PaintBox->unsetCursor();
        else
            FUiControls.PaintBox->setCursor(main_form_exchange_cpp::FrameCursor(AKind));
    };
    ui.SetStatusText = [this](const std::string& AText) { SetStatusText(AText); };
    ui.ArmWorkspaceMouseGuard = [this] { ArmWorkspaceMouseGuard(); };
    ui.QueryWidthText = [this] {
        return FUiControls.WidthEdit != nullptr ? FUiControls.WidthEdit->text().toStdString() : std::string();
    };
    ui.QueryHeightText = [this] {
        return FUiControls.HeightEdit != nullptr ? FUiControls.HeightEdit->text().toStdString() : std::string();
    };
    ui.ShowError = [](const std::string& AText) { AppMessageDlg(AText, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}); };
    ui.ShowInformation = [](const std::string& AText) {
        AppMessageDlg(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    };
    // As in the document port, only mrYes lets the command continue.
    ui.ConfirmWarning = [](const std::string& AText) {
        return AppMessageDlg(AText, TMsgDlgType::mtWarning, mbYesNo) == mrYes;
    };
    // Uses the runner set by CreateDocumentWorkflow, so both command sets open the same file
    // dialog. An empty runner counts as a cancelled choice.
    ui.RunFileDialog = [this](const TOrvFileDialogRequest& ARequest, TOrvFileDialogResult& AResult) {
        const bool accepted = FFileDialogRunner && FFileDialogRunner(ARequest, AResult);
        ArmWorkspaceMouseGuard();
        return accepted;
    };
    // ACheck is handed on to the dialog, which gets it along with AChoice, the place for the
    // result.
    ui.ExecuteAtariImportDialog = [this](const std::string& AFileName, const std::vector<std::uint8_t>& AData,
                                         const TAtariBinaryImportCandidates& ACandidates,
                                         const TDialogAcceptCheck<TAtariImportChoice>& ACheck,
                                         TAtariImportChoice& AChoice) {
        // Another file through the same file dialog as every other choice, starting beside this one.
        const TAtariImportFileChooser chooser = [this](const std::string& ACurrent, std::string& AFileName) {
            std::error_code ec;
            // Picks the start folder from the current file. "/work/pics/a.bin" starts in
            // "/work/pics" if that is a directory, otherwise in the process's current directory. A
            // bare "a.bin" has an empty parent path, so it takes the second way too. The error
            // code keeps a failed lookup from throwing.
            const std::filesystem::path folder = std::filesystem::path(ACurrent).parent_path();
            const std::string start = std::filesystem::is_directory(folder, ec)
                                          ? folder.string()
                                          : std::filesystem::current_path(ec).string();
            // AFileName here is the chooser's own output parameter, not the file name given to the
            // import dialog around it.
            const bool chosen = RunSelectOrvFile(
                FFileDialogRunner,
                BuildSelectOrvFileRequest(TOrvFileDialogMode::ofdmOpen, TOrvFileFormatId::offAtariBinary,
                                          "atari_import.open.title", "atari_binary.open", start, ACurrent),
                AFileName);
            // This choice bypasses the RunFileDialog slot and calls the runner directly, so the
            // guard has to be armed here as well.
            ArmWorkspaceMouseGuard();
            return chosen;
        };
        return ExecuteAtariDataImportDialog(this, AFileName, AData, ACandidates, FPalette.get(), chooser, AChoice,
                                            ACheck);
    };
    // The options, identifier and source flag come in as non-const references, so they carry the
    // starting values in and the user's choices out.
    ui.ExecuteAtariExportDialog = [this](const TAtariExportPayload& APayload, TAtariBinaryExportOptions& AOptions,
                                         TAtariSourceExportOptions& ASourceOptions, std::string& ABaseIdentifier,
                                         bool& ASourceSelected, TAtariExportPreviewSession* ASession) {
        return ExecuteAtariDataExportDialog(this, APayload, AOptions, ASourceOptions, ABaseIdentifier, ASourceSelected,
                                            ASession);
    };
    ui.ExecuteSprImportDialog = [this](const std::string& AFileName, TSprImportLayout& ALayout) {
        return ExecuteSprImportDialog(this, AFileName, ALayout);
    };
    ui.ExecutePcImageImportDialog = [this](const std::string& AFileName, TAtariGraphicsMode AMode, bool AProportional,
                                           const TAtariColorRegisters& ARegisters,
                                           const TDialogAcceptCheck<TPcImageImportOptions>& ACheck,
                                           TPcImageImportOptions& AOptions) {
        // The palette is passed by reference here, not by pointer as in the Atari import, so
        // FPalette must be set when the dialog opens.
        return ExecutePcImageImportDialog(this, AFileName, AMode, AProportional, *FPalette, ARegisters, AOptions,
                                          ACheck);
    };
    ui.ExecuteXexExportDialog = [this](TXexProgramInputs& AInputs, bool AAssemblySource, bool& ADliChosen,
                                       bool& APmgChosen) {
        return ExecuteXexExportDialog(this, AInputs, AAssemblySource, ADliChosen, APmgChosen);
    };
    ui.ExecuteTileMapExportDialog = [this](bool AHasSelection, const TRect& ASelection, TTileMapExportOptions& AOptions) {
        return ExecuteTileMapExportDialog(this, AHasSelection, ASelection, AOptions);
    };
    ui.ExecuteSprExportDialog = [this](TAtariGraphicsMode AMode, TSpriteExportContent& AContent,
                                       TSpriteExportMaskPacking& APacking) {
        return ExecuteSprExportDialog(this, AMode, AContent, APacking);
    };
    ui.ExecuteTileSetExportDialog = [this](TCharacterCellExportFormat& AFormat) {
        return ExecuteTileSetExportDialog(this, AFormat);
    };
    // Adds the character slots with the same helper the document port uses; it must come before
    // the commands are built from the port.
    ConnectCharacters(ui);
    FExchangeCommands = std::make_unique<TMainExchangeCommands>(FSession.get(), FPalette.get(), ui);
    // Dereferences the workflow, which is why CreateDocumentWorkflow comes first. Registration
    // gives the workflow its way to reach these commands.
    FExchangeCommands->RegisterHandlers(*FDocumentWorkflow);
}

// Lets the settings code read and write the Atari export choices, which live in the exchange
// commands. The slots may be filled before those commands exist, but may be called only
// afterwards, since none of them tests the pointer.
void TMainForm::AssignExchangeSettingsSlots(TMainSettingsPort& APort)
{
    APort.DocumentWorkflowAtariExportUseSource = [this] { return FExchangeCommands->AtariExportUseSource(); };
    APort.DocumentWorkflowSetAtariExportUseSource = [this](bool AValue) {
        FExchangeCommands->SetAtariExportUseSource(AValue);
    };
    APort.DocumentWorkflowAtariSourceOptions = [this] { return FExchangeCommands->AtariSourceOptions(); };
    APort.DocumentWorkflowSetAtariSourceOptions = [this](const TAtariSourceExportOptions& AValue) {
        FExchangeCommands->SetAtariSourceOptions(AValue);
    };
}

// None of these six tests FExchangeCommands, so they may be called only after
// CreateExchangeCommands.
void TMainForm::ExecutePackedImport() { FExchangeCommands->ExecutePackedImport(); }
void TMainForm::ExecutePackedExport() { FExchangeCommands->ExecutePackedExport(); }
void TMainForm::ExecuteMaskImport() { FExchangeCommands->ExecuteMaskImport(); }
void TMainForm::ExecuteMaskExport() { FExchangeCommands->ExecuteMaskExport(); }
void TMainForm::ExecutePngExport() { FExchangeCommands->ExecutePngExport(); }
void TMainForm::ExecuteAtariDataExport() { FExchangeCommands->ExecuteAtariDataExport(); }

// A paint can arrive before the commands are made; nothing is drawn then.
void TMainForm::DrawAtariExportFrame(TCanvas& ACanvas)
{
    if (FExchangeCommands) FExchangeCommands->DrawAtariExportFrame(ACanvas);
}

// Without the commands the table comes back empty, and it doesn't fill itself later. It has to be
// fetched after CreateExchangeCommands for the frame to get the mouse.
TGraphicsLayerInputHandlers TMainForm::ExportFrameLayerHandlers()
{
    TGraphicsLayerInputHandlers handlers;
    if (!FExchangeCommands) return handlers;
    // Each handler passes back the commands' own answer, so the layer learns what came of the
    // event.
    handlers.ExportMouseDown = [this](TEditorMouseButton AButton, std::int32_t X, std::int32_t Y) {
        return FExchangeCommands->HandleAtariExportFrameMouseDown(AButton, X, Y);
    };
    handlers.ExportMouseMove = [this](std::int32_t X, std::int32_t Y) {
        return FExchangeCommands->HandleAtariExportFrameMouseMove(X, Y);
    };
    handlers.ExportMouseUp = [this](TEditorMouseButton AButton) {
        return FExchangeCommands->HandleAtariExportFrameMouseUp(AButton);
    };
    return handlers;
}

bool TMainForm::ScreenChangeAllowed()
{
    // The exchange commands are asked first, and a refusal there ends the test: the text tool is
    // then not asked at all. Missing commands count as consent, which leaves the decision to the
    // text tool.
    return (!FExchangeCommands || FExchangeCommands->ContextChangeAllowed()) && TextToolContextChangeAllowed();
}

void TMainForm::CancelAtariExportDialog()
{
    // Finds the dialog among the window's children, so this works only while the form is parented
    // to the window. A form that exists but is hidden is left alone.
    if (auto* form = findChild<TAtariDataExportForm*>(); form != nullptr && form->isVisible()) form->Cancel();
}

} // namespace orvik
