#pragma once
// The import and export commands of the document: the handlers the document workflow's open and
// save tables point to, the icon commands for packed data, masks and PNG, and the Atari data
// export with its crop frame on the canvas. Dialogs, message boxes and the window's state come
// through the port, so the commands run without a display.
#include "exchange/AtariBinaryImport.h"
#include "exchange/AtariExportPreviewSession.h"
#include "exchange/PcImageImportOptions.h"
#include "exchange/SprImportLayout.h"
#include "exchange/TileMapExport.h"
#include "exchange/XexViewerProgram.h"
#include "filedialog/OrvFileDialogRequest.h"
#include "model/AtariSourceExportOptions.h"
#include "model/DialogAcceptCheck.h"
#include "model/EditorSession.h"

#include <cstdint>
#include <optional>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

class TAtariPalette;
class TCanvas;
class TCharacterMap;
class TClipboardBlock;
class TMainDocumentWorkflow;
class TScreenDocument;
enum class TEditorMouseButton : std::uint8_t;

// An empty slot is skipped, an empty query gives no override, an empty dialog counts as cancelled;
// the slots named as required raise EInvalidOperation when empty.
struct TMainExchangeUiPort {
    // Move blocks, tool previews, the selection and a canvas gesture in progress.
    std::function<void()> ClearTransientState;
    std::function<void()> CaptureActiveScreen;
    std::function<void(const TEditorSessionChange& AChange)> ApplySessionChange;
    std::function<void()> SyncColorRegisters;
    std::function<void(bool AForce)> SyncCharacterDocument;
    std::function<void()> RefreshCharacterPreview;
    std::function<void()> SaveSettings;
    std::function<std::string()> QueryUndoDescription;
    // Raises when the size does not fit the mode's character cells.
    std::function<void(std::int32_t AWidth, std::int32_t AHeight, TAtariGraphicsMode AMode)> ValidateCharacterGeometry;
    // Required by the PNG and DLI exports.
    std::function<void(TAtariColorRegisters& ARegisters)> QueryBaseColorRegisters;
    std::function<void(TDliPmgRegisters& ARegisters)> QueryBasePmgRegisters;
    // The program the canvas draws, automations merged in. Required by the XEX export; the
    // session's own program elsewhere.
    std::function<const TDliColorProgram*()> QueryActiveDliProgram;
    // Required by an import into a new screen: opens the screen in the editor.
    std::function<void(std::uint32_t AScreenId)> OpenScreen;
    std::function<void()> RefreshScreenPreview;
    std::function<int()> QuerySelectedTileSetIndex;
    std::function<bool()> QueryMapGridWorkspace;
    // Empty while there is no tile and map feature; null without an active map.
    std::function<const TCharacterMap*()> QueryActiveMap;
    // The map workspace's selection in cells; false without one.
    std::function<bool(TRect& ASelection)> QueryMapSelection;
    // Required by the PC picture pasted as a block; takes the block.
    std::function<void(std::unique_ptr<TClipboardBlock> ABlock)> BeginPasteBlock;

    // The canvas: playfield offset in image pixels and the size of one image pixel on it.
    std::function<TPoint()> QueryPlayfieldOffset;
    std::function<std::int32_t()> QueryPixelScreenWidth;
    std::function<std::int32_t()> QueryPixelScreenHeight;
    std::function<void()> InvalidateWorkspaceControl;
    std::function<void(TExportFrameDragKind AKind)> SetWorkspaceCursor;
    std::function<void(const std::string& AText)> SetStatusText;
    // The click that closed a dialog must not draw.
    std::function<void()> ArmWorkspaceMouseGuard;
    // The canvas size edits' texts.
    std::function<std::string()> QueryWidthText;
    std::function<std::string()> QueryHeightText;

    std::function<void(const std::string& AText)> ShowError;
    std::function<void(const std::string& AText)> ShowInformation;
    // A warning with Yes and No; true for Yes.
    std::function<bool(const std::string& AText)> ConfirmWarning;
    TOrvFileDialogRunner RunFileDialog;

    // The dialogs; each gives true when the user went ahead. The two imports run ACheck on what
    // was chosen at OK, as the screen and map dialogs do: false, with the reason in AError, keeps
    // the dialog with the choices while the reason is told. An empty check accepts.
    std::function<bool(const std::string& AFileName, const std::vector<std::uint8_t>& AData,
                       const TAtariBinaryImportCandidates& ACandidates,
                       const std::function<bool(const TAtariImportChoice& AChoice, std::string& AError)>& ACheck,
                       TAtariImportChoice& AChoice)>
        ExecuteAtariImportDialog;
    // Returns once the dialog is closed; the canvas keeps working meanwhile.
    std::function<bool(const TAtariExportPayload& APayload, TAtariBinaryExportOptions& AOptions,
                       TAtariSourceExportOptions& ASourceOptions, std::string& ABaseIdentifier,
                       bool& ASourceSelected, TAtariExportPreviewSession* ASession)>
        ExecuteAtariExportDialog;
    std::function<bool(const std::string& AFileName, TSprImportLayout& ALayout)> ExecuteSprImportDialog;
    std::function<bool(const std::string& AFileName, TAtariGraphicsMode AMode, bool AProportional,
                       const TAtariColorRegisters& ARegisters,
                       const TDialogAcceptCheck<TPcImageImportOptions>& ACheck, TPcImageImportOptions& AOptions)>
        ExecutePcImageImportDialog;
    std::function<bool(TXexProgramInputs& AInputs, bool AAssemblySource, bool& ADliChosen, bool& APmgChosen)>
        ExecuteXexExportDialog;
    std::function<bool(bool AHasSelection, const TRect& ASelection, TTileMapExportOptions& AOptions)>
        ExecuteTileMapExportDialog;
    // Start on the choices of the save dialog's variant.
    std::function<bool(TAtariGraphicsMode AMode, TSpriteExportContent& AContent, TSpriteExportMaskPacking& APacking)>
        ExecuteSprExportDialog;
    std::function<bool(TCharacterCellExportFormat& AFormat)> ExecuteTileSetExportDialog;
};

// The frame of the export's source area in image pixels.
TRect ExportFrameImageRect(const TAtariExportPayload& APayload, const TAtariBinaryExportOptions& AOptions);

class TMainExchangeCommands {
public:
    // Session and palette are borrowed; null raises EArgumentNilException.
    TMainExchangeCommands(TEditorSession* ASession, TAtariPalette* APalette, const TMainExchangeUiPort& AUi);
    TMainExchangeCommands(const TMainExchangeCommands&) = delete;
    TMainExchangeCommands& operator=(const TMainExchangeCommands&) = delete;

    // Points every open and save kind of the workflow's tables at its handler here.
    void RegisterHandlers(TMainDocumentWorkflow& AWorkflow);

    // Handlers: they raise, the calling command shows the message.
    void ImportPackedFile(const std::string& AFileName);
    void ImportMaskFile(const std::string& AFileName);
    void ImportSprFile(const std::string& AFileName);
    void ImportCharacterFile(const std::string& AFileName);
    void ImportPcImageFile(const std::string& AFileName);
    void ImportAtariBinaryFile(const std::string& AFileName);
    void ExportPackedFile(const std::string& AFileName);
    void ExportMaskFile(const std::string& AFileName);
    void ExportCharacterFile(const std::string& AFileName);
    void ExportDliFile(const std::string& AFileName);
    void ExportPmgBinaryFile(const std::string& AFileName);
    void ExportPmgAsmFile(const std::string& AFileName);
    void ExportPmgObjectFiles(const std::string& AFileName);
    void ExportTileMapFile(const std::string& AFileName);
    // The save dialog's variant gives the choices the export dialog starts on; Cancel writes nothing.
    void ExportSprFileWithOptions(const std::string& AFileName, TSpriteExportContent AContent,
                                  TSpriteExportMaskPacking APacking);
    void ExportTileSetFileWithFormat(const std::string& AFileName, TCharacterCellExportFormat AFormat);
    void ExportXexProgram(const std::string& AFileName, bool AAssemblySource);
    void ExportPngImage(const std::string& AFileName, bool AFullScreen);

    // The icon commands: errors go to the error box.
    void ExecutePackedImport();
    void ExecutePackedExport();
    void ExecuteMaskImport();
    void ExecuteMaskExport();
    void ExecutePngExport();
    // Runs until the export dialog closes.
    void ExecuteAtariDataExport();

    // While the export dialog is open, commands that replace or switch the screen are refused:
    // false, with the reason on the status line.
    bool ContextChangeAllowed();
    bool AtariExportDialogOpen() const { return FAtariExportPreviewSession != nullptr; }
    bool AtariExportPreviewActive() const;
    // Empty while no frame is shown.
    TRect AtariExportFrameImageRect() const;
    TRect AtariExportFrameCanvasRect() const;
    void DrawAtariExportFrame(TCanvas& ACanvas) const;
    // Each gives true when the frame took the event; while the frame is shown it takes them all.
    bool HandleAtariExportFrameMouseDown(TEditorMouseButton AButton, std::int32_t X, std::int32_t Y);
    bool HandleAtariExportFrameMouseMove(std::int32_t X, std::int32_t Y);
    bool HandleAtariExportFrameMouseUp(TEditorMouseButton AButton);

    // Remembered between exports.
    bool AtariExportUseSource() const { return FAtariExportUseSource; }
    const TAtariSourceExportOptions& AtariSourceOptions() const { return FAtariSourceOptions; }
    // The settings give them back at start.
    void SetAtariExportUseSource(bool AValue) { FAtariExportUseSource = AValue; }
    void SetAtariSourceOptions(const TAtariSourceExportOptions& AValue) { FAtariSourceOptions = AValue; }

private:
    using TSessionRoutine = std::function<TEditorSessionChange()>;
    // Undo, transient state, the routine, then the change; a routine that fails writes the state
    // back, drops the undo step and keeps the redo history, as does a picture the project file
    // could not hold (refused under the name AStep).
    void RunImport(const std::string& AUndoDescription, std::string_view AStep, const TSessionRoutine& ARoutine);
    void PushImportUndo(const std::string& ADescription);
    // Everything the import of AChoice asks before its undo step (the reading, the screen built of
    // it, the room in the project file); raises the refusal. The screen's name goes to AName.
    std::unique_ptr<TScreenDocument> StageAtariImport(const TAtariImportChoice& AChoice, std::string_view AStep,
                                                      std::string& AName) const;
    // What the PC picture import with AOptions asks before the work; raises the refusal.
    // For PC import options the check refused: the same with the largest picture size that fits
    // the project file, none when none does.
    std::optional<TPcImageImportOptions> ProposePcImportSize(const TPcImageImportOptions& AOptions,
                                                             std::string_view AStep) const;
    void CheckPcImport(const std::string& AFileName, const TPcImageImportOptions& AOptions,
                       std::string_view AStep) const;
    // Puts the live state and the modified flag back as they were at the push.
    void RollBackImport();
    // Raw pixels read into a character screen become its characters, as drawn ones do; the
    // screen's layout, the views and the history are all taken from those characters.
    void TakePictureIntoCharacters(TEditorSessionChange& AChange);
    void Apply(const TEditorSessionChange& AChange) const;
    std::int32_t ReadSizeEdit(const std::function<std::string()>& AQuery, const std::string& AFieldName) const;
    TOrvPendingFilePreviewSourceRef CreatePendingPreviewSource() const;
    void RequireBaseRegisters(TAtariColorRegisters& AColors, TDliPmgRegisters& APmg) const;
    TPoint CanvasToExportSource(TPoint APoint) const;
    void EndAtariExportPreview();
    void WriteAcceptedAtariExport(const TAtariExportPayload& APayload, const TAtariBinaryExportOptions& AOptions,
                                  const std::string& ABaseIdentifier);
    // Refused while the export dialog is open; the change the export reports is applied.
    void RunExport(const std::function<void(TEditorSessionChange&)>& AExport);
    void RunCommand(const std::function<void()>& ACommand);
    void RunFileCommand(const std::function<bool(std::string&)>& AChoose,
                        void (TMainExchangeCommands::*AAct)(const std::string&));

    TEditorSession* FSession;
    TAtariPalette* FPalette;
    TMainExchangeUiPort FUi;
    std::unique_ptr<TAtariExportPreviewSession> FAtariExportPreviewSession;
    bool FAtariExportUseSource = false;
    // The modified flag when the import's undo step was pushed.
    bool FModifiedBeforeImport = false;
    TAtariSourceExportOptions FAtariSourceOptions;
};

} // namespace orvik
