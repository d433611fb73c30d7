#pragma once
// Replaces, opens and writes the whole document of the session: the new image, open, save and
// export commands, the save-before-close question, and the project file itself. Every dialog and
// message box is a port slot the main window fills, so the workflow runs without a display.
#include "filedialog/FileActions.h"
#include "filedialog/OrvFileDialogRequest.h"
#include "mainwindow/coordinators/NewImageOptions.h"
#include "model/AtariColorRegisters.h"
#include "model/DliColorProgram.h"
#include "model/EditorSession.h"
#include "model/EditorWorkspaceState.h"
#include "model/files/ProjectFileVerdict.h"
#include "platform/AtomicFile.h"
#include "exchange/SprFiles.h"
#include "exchange/TileMapExport.h"
#include "shell/WorkWindowDocking.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orvik {

class TAtariPalette;
class TMainCanvasController;
class TMapWorkspaceController;
class TScreenWorkspaceController;
class TStampWorkspaceController;
class TTileWorkspaceController;
class TWorkspaceStateController;
class TWorldMapWorkspaceController;

enum class TMainDocumentCloseAnswer : std::uint8_t { mdcaYes, mdcaNo, mdcaCancel };

// An empty slot is skipped; an empty query counts as no override, an empty Boolean query as
// allowing, an empty dialog as cancelled.
struct TMainDocumentUiPort {
    std::function<void(TEditorWorkspaceState AState)> SetWorkspaceState;
    std::function<void()> PushUndo;
    std::function<void(const std::string& ADescription)> PushProjectUndo;
    // Move blocks, tool previews and other transient canvas state.
    std::function<void()> FreeTransientState;
    std::function<void()> UpdateWorldMapBackButton;
    std::function<void(bool AVisible)> SetTileGridVisible;
    std::function<void()> SyncColorRegisters;
    std::function<void(const TEditorSessionChange& AChange)> ApplySessionChange;
    std::function<void()> SaveSettings;
    std::function<void()> RefreshWorldMaps;
    std::function<void()> RefreshTilePreview;
    std::function<void()> RefreshMapList;
    std::function<void()> RefreshCharacterPreview;
    std::function<void(bool AForce)> SyncCharacterDocument;
    // Copies the live document back into the project's active screen.
    std::function<void()> CaptureActiveScreen;
    // Raises when the size does not fit the mode's character cells.
    std::function<void(std::int32_t AWidth, std::int32_t AHeight, TAtariGraphicsMode AMode)> ValidateCharacterGeometry;
    // The colour state before the DLI changes it, for previews and exports.
    std::function<void(TAtariColorRegisters& ARegisters)> QueryBaseColorRegisters;
    std::function<void(TDliPmgRegisters& ARegisters)> QueryBasePmgRegisters;
    std::function<const TDliColorProgram*()> QueryActiveDliProgram;
    // The click that closed a dialog must not draw.
    std::function<void()> ArmWorkspaceMouseGuard;
    std::function<void(const std::string& AText)> SetStatusText;
    // False cancels the operation before anything changed.
    std::function<bool()> PrepareContextChange;
    std::function<void()> ProjectContextChanged;

    // The window's own controls.
    // The canvas size edits' texts; an empty slot is a missing edit.
    std::function<std::string()> QueryWidthText;
    std::function<std::string()> QueryHeightText;
    std::function<bool()> QueryTileGridVisible;
    // The palette combo shows no preset after a project brought its own palette.
    std::function<void()> ResetPaletteSelection;
    std::function<void(TWorkWindowId AWindowId)> HideWindow;
    std::function<void()> InvalidateWorkspaceControl;

    // Dialogs and message boxes.
    std::function<bool(const TNewImageOptions& AStart, TNewImageOptions& AChosen)> ShowNewImageDialog;
    // A Yes/No confirmation; true for Yes.
    std::function<bool(const std::string& AText)> Confirm;
    // A Yes/No warning whose default answer is No, so that Enter pressed by habit keeps what is on
    // disk; true for Yes. An empty slot answers No.
    std::function<bool(const std::string& AText)> ConfirmOverwriteChanged;
    std::function<TMainDocumentCloseAnswer(const std::string& AText)> AskYesNoCancel;
    std::function<void(const std::string& AText)> ShowError;
    TOrvFileDialogRunner RunFileDialog;

    // Writers the save dialog's variants choose between; empty ones report a missing handler.
    std::function<void(const std::string& AFileName, TSpriteExportContent AContent, TSpriteExportMaskPacking APacking)>
        ExportSprFile;
    std::function<void(const std::string& AFileName, bool AFullScreen)> ExportPngFile;
    std::function<void(const std::string& AFileName, bool AAssemblySource)> ExportXexProgram;
    std::function<void(const std::string& AFileName, TCharacterCellExportFormat AFormat)> ExportTileSetFile;
};

using TMainDocumentFileAction = std::function<void(const std::string& AFileName)>;

// What loading a project reports.
struct TMainProjectLoadResult {
    std::uint32_t ActiveScreenId = 0;
    // An ".act" palette beside the file was loaded.
    bool PaletteLoaded = false;
    TEditorSessionChange Change;
};

// The session routines behind the commands. A null session raises EArgumentNilException.
void ResetSessionForNewImage(std::int32_t AWidth, std::int32_t AHeight, TAtariGraphicsMode AMode, bool AProportional,
                             std::int32_t ATileWidth, std::int32_t ATileHeight, const std::string& AScreenName,
                             TEditorSession* ASession, TEditorSessionChange& AChange);
// The old file is replaced only by a completely written new one.
void SaveProjectToFile(const std::string& AFileName, TEditorSession* ASession, TEditorSessionChange& AChange);
void RebaseAllPmgDisplayOffsets(TEditorSession* ASession);

class TMainDocumentWorkflow {
public:
    // Every collaborator is required: a null one raises EArgumentNilException.
    TMainDocumentWorkflow(TEditorSession* ASession, TAtariPalette* APalette, TMainCanvasController* AMainCanvas,
                          TWorldMapWorkspaceController* AWorldMapWorkspace, TTileWorkspaceController* ATileWorkspace,
                          TMapWorkspaceController* AMapWorkspace, TScreenWorkspaceController* AScreenWorkspace,
                          TWorkspaceStateController* AWorkspaceState, TStampWorkspaceController* AStampWorkspace,
                          const TMainDocumentUiPort& AUi);
    TMainDocumentWorkflow(const TMainDocumentWorkflow&) = delete;
    TMainDocumentWorkflow& operator=(const TMainDocumentWorkflow&) = delete;

    // The project kind belongs to the workflow: EArgumentException.
    void RegisterOpenHandler(TEditorOpenFileKind AKind, TMainDocumentFileAction AHandler);
    // The project and XEX kinds belong to the workflow: EArgumentException.
    void RegisterSaveHandler(TEditorSaveFileKind AKind, TMainDocumentFileAction AHandler);

    // The icon commands: errors go to the error box. New asks before unsaved changes go: its own
    // question where only the pixels of the one picture would be cleared, else the close question.
    void ExecuteNew();
    void ExecuteOpen();
    void ExecuteSave();

    // The cores without dialogs; they raise.
    void NewDocument(const TNewImageOptions& AOptions);
    void OpenProjectFile(const std::string& AFileName);
    void SaveProjectFile(const std::string& AFileName);

    // The window's close query: true when the window may close.
    bool ConfirmClose();

    // A seam for tests: the project file a plain save writes again.
    const std::string& LastProjectFileName() const { return FLastProjectFileName; }

private:
    std::int32_t ReadDimensionText(const std::function<std::string()>& AQuery, const std::string& AFieldName) const;
    void CurrentImageSize(std::int32_t& AWidth, std::int32_t& AHeight) const;
    bool QueryTileGridVisible() const;
    bool ContextChangeAllowed() const;
    void ClearTransientState();
    void ResetWorkspacesForNewContext();
    void RefreshProjectWindows();
    // Asked before a new picture replaces a modified document; false keeps it.
    bool MayReplaceDocument();
    bool SaveToLastProjectFile();
    bool MayOverwrite(const std::string& AFileName) const;
    // The question for a file this window read or wrote that changed on disk since; none otherwise.
    std::optional<std::string> ChangedOnDiskQuestion(const std::string& AFileName) const;
    // The file dialog that asks that question in place of its usual overwrite question: one
    // question for one file.
    TOrvFileDialogRunner SaveDialogRunner() const;
    TOrvPendingFilePreviewSourceRef CreatePendingPreviewSource() const;
    void ShowError(const std::string& AText) const;

    TEditorSession* FSession;
    TAtariPalette* FPalette;
    TMainCanvasController* FMainCanvas;
    TWorldMapWorkspaceController* FWorldMapWorkspace;
    TTileWorkspaceController* FTileWorkspace;
    TMapWorkspaceController* FMapWorkspace;
    TScreenWorkspaceController* FScreenWorkspace;
    TWorkspaceStateController* FWorkspaceState;
    TStampWorkspaceController* FStampWorkspace;
    TMainDocumentUiPort FUi;
    std::array<TMainDocumentFileAction, EditorOpenFileKindCount> FOpenHandlers;
    std::array<TMainDocumentFileAction, EditorSaveFileKindCount> FSaveHandlers;
    std::string FLastProjectFileName;
    // The project file as this window last read or wrote it; none when not known.
    std::optional<TFileStamp> FLastProjectStamp;
    // The save's verdict on the project opened last, when the save refused it as it was opened.
    std::optional<TProjectFileVerdict> FRefusedAsOpened;
};

} // namespace orvik
