#pragma once
// The main window's side of screens and world maps that is not drawing: opening a screen, the
// graphics and layout views, screen properties, the screen preview with its throttled capture,
// the world-map lists and their file commands, panning the world map and the way back to it.
// It holds no document state: the session, the two controllers and the main window (through the
// slots below) do. Knows no window toolkit.
#include "exchange/WorldMapExport.h"
#include "model/files/ProjectFile.h"
#include "model/files/ProjectFileLimits.h"
#include "model/Geometry.h"
#include "platform/WorkProgress.h"
#include "shell/WorkWindowDocking.h"
#include "model/DialogAcceptCheck.h"
#include "workspaces/EditorWorkspaceState.h"
#include "workspaces/ScreenWindowRules.h"
#include "workspaces/ScreenWorkspaceController.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

class TEditorSession;
class TScreenDocument;
class TScreenWorldProject;
class TWorldMap;
class TWorldMapWorkspaceController;

// What the owner does for the feature; every slot may be empty and is then skipped.
struct TScreenFeatureCallbacks {
    std::function<void(const std::string& ADescription)> OnPushUndo;
    std::function<void()> OnCaptureActiveScreen;
    std::function<void()> OnSaveSettings;
    std::function<void()> OnEnterWorldMapEditor;
    std::function<void()> OnCommitPendingWorldMapPlacement;
    std::function<void(std::uint32_t AOpenScreenId, bool ARestoreScreenView, bool AOfferReturnToMap)>
        OnLeaveWorldMapEditor;
    std::function<void()> OnToggleTileEditor;
    std::function<void()> OnToggleMapEditor;
    // The main window's activation of another screen (the one the screen list uses).
    std::function<void(std::uint32_t AScreenId)> OnActivateScreen;
    std::function<void(bool AUpdatePreview)> OnPrepareCharacterDocument;
    std::function<void(TScreenViewTransitionAction AAction)> OnApplyScreenViewTransition;
    std::function<void(std::int32_t AWidth, std::int32_t AHeight)> OnResizeCanvas;
    std::function<void(TAtariGraphicsMode AMode, bool AProportionalPixels)> OnSetGraphicsMode;
    std::function<void(const TAtariScreenGeometry& AGeometry)> OnSetScreenGeometry;
    std::function<void(bool AValue)> OnSetUndoCaptureSuppressed;
};

// The main window's views; every slot may be empty. An empty PrepareContextChange allows.
struct TScreenFeatureUiPort {
    std::function<void()> UpdateCaption;
    std::function<void()> RefreshScreenList;
    std::function<void()> UpdateWorldMapBackButton;
    std::function<void(bool AInvalidate)> UpdateCanvasSize;
    std::function<void()> UpdateStatus;
    std::function<void()> UpdateTopModeButtons;
    std::function<void()> UpdateModeSpecificControls;
    std::function<void()> UpdateSelectionButtonState;
    std::function<void()> UpdateCharacterRowsLayout;
    std::function<void()> InvalidateCanvasAndThumbnail;
    std::function<void()> InvalidateViews;
    std::function<bool()> PrepareContextChange;
    // Shows that long work (the files of a world map's export) goes on.
    TBeginWork BeginWork;
};

// What a world-map save dialog shows about the file about to be written.
struct TWorldMapSaveChoice {
    std::string MapName;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t Placements = 0;
    std::string SuggestedFileName;
};

// What a screen save dialog shows about the file about to be written.
struct TScreenSaveChoice {
    std::vector<std::string> Metadata;
    std::string SuggestedFileName;
};

// Messages, dialogs and file choices; an empty dialog or file slot counts as cancelled.
struct TScreenFeatureDialogPort {
    std::function<void(const std::string& AText)> ShowInformation;
    std::function<void(const std::string& AText)> ShowError;
    // A Yes/No question; true only for Yes (empty: no).
    std::function<bool(const std::string& AText)> Confirm;
    // A one-line text query; true with the answer in AValue. An answer ACheck refuses is told and
    // the query stays open with it.
    std::function<bool(const std::string& ACaption, const std::string& APrompt,
                       const TDialogAcceptCheck<std::string>& ACheck, std::string& AValue)>
        InputQuery;
    // Opens with ADefaults; true with the accepted values. Entries ACheck refuses are told and the
    // dialog stays open with them.
    std::function<bool(const TNewScreenOptions& ADefaults, const TDialogAcceptCheck<TNewScreenOptions>& ACheck,
                       TNewScreenOptions& AResult)>
        ExecuteScreenPropertiesDialog;
    std::function<bool(const std::string& ACaption, bool AShowName, bool AShowAnchor,
                       const TWorldMapDialogOptions& ADefaults, const TDialogAcceptCheck<TWorldMapDialogOptions>& ACheck,
                       TWorldMapDialogOptions& AResult)>
        ExecuteWorldMapDefinitionDialog;
    std::function<bool(const TNewScreenOptions& ADefaults, const TDialogAcceptCheck<TNewScreenOptions>& ACheck,
                       TNewScreenOptions& AResult)>
        ExecuteNewScreenDialog;
    std::function<bool(std::string& AFileName)> ChooseScreenLoadFile;
    std::function<bool(const TScreenSaveChoice& AChoice, std::string& AFileName)> ChooseScreenSaveFile;
    std::function<bool(std::string& AFileName)> ChooseWorldMapLoadFile;
    std::function<bool(const TWorldMapSaveChoice& AChoice, std::string& AFileName)> ChooseWorldMapSaveFile;
    std::function<bool(TWorldMapExportOptions& AOptions)> ExecuteWorldMapExportDialog;
    // AReplaceQuestion is asked of a chosen name whose file exists: its text stands in for the
    // usual overwrite question (none keeps that one).
    std::function<bool(const std::string& ASuggestedFileName,
                       const std::function<std::optional<std::string>(const std::string& AFileName)>& AReplaceQuestion,
                       std::string& AFileName)>
        ChooseWorldMapExportFile;
    // Builds the export's files without writing them (the owner adds the palette).
    std::function<TWorldMapExportPlan(const std::string& AFileName, const TWorldMap* AMap,
                                      const TWorldMapExportOptions& AOptions)>
        PlanWorldMapExport;
    // A warning whose careless answer keeps the files; true only for Yes (empty: no).
    std::function<bool(const std::string& AText)> ConfirmReplace;
};

// The popups, the screen preview window, the refresh timer and the canvas's scroll box. The
// preview slots act on the window only when it exists.
struct TScreenFeatureWindowPort {
    std::function<void(bool AOptions)> ShowScreenPopup;
    // The list (or options) popup feeds its events back into the world-map event methods below.
    std::function<void(bool AOptions, std::uint32_t ASelectedMapId)> ShowWorldMapPopup;

    std::function<bool()> PreviewWindowExists;
    std::function<bool()> PreviewWindowVisible;
    // Through the work-window registry, which synchronises (RefreshPreview) before showing.
    std::function<void()> ShowPreviewWindow;
    std::function<void(std::uint32_t AScreenId)> UpdatePreview;
    std::function<void(std::uint32_t AScreenId)> SelectPreviewScreen;
    std::function<void(std::uint32_t AScreenId)> InvalidatePreviewScreen;
    std::function<void()> InvalidateAllPreviews;
    std::function<void()> PreviewWindowClosed;
    // True when the window moved.
    std::function<bool(TDockEdge AEdge)> DockPreviewWindow;
    std::function<bool()> FloatPreviewWindow;

    std::function<void()> StartRefreshTimer;
    std::function<void()> StopRefreshTimer;

    // Without a scroll box panning does nothing.
    std::function<bool()> HasScrollBox;
    std::function<TPoint(TPoint ACanvasPoint)> CanvasToScreen;
    std::function<TPoint()> QueryScroll;
    std::function<TPoint()> QueryScrollMax;
    std::function<void(TPoint AScroll)> SetScroll;
    std::function<void(bool APanning)> SetPanCursor;
};

// Required collaborators; a missing one raises EArgumentNilException.
struct TScreenFeatureParts {
    TEditorSession* Session = nullptr;
    TScreenWorkspaceController* Workspace = nullptr;
    TWorldMapWorkspaceController* WorldMapWorkspace = nullptr;
    std::function<TEditorWorkspaceState()> QueryWorkspaceState;
};

class TScreenFeatureCoordinator {
public:
    TScreenFeatureCoordinator(const TScreenFeatureParts& AParts, TScreenFeatureCallbacks ACallbacks,
                              TScreenFeatureUiPort AUi, TScreenFeatureDialogPort ADialogs,
                              TScreenFeatureWindowPort AWindows);
    TScreenFeatureCoordinator(const TScreenFeatureCoordinator&) = delete;
    TScreenFeatureCoordinator& operator=(const TScreenFeatureCoordinator&) = delete;

    void ConfigureTileMapEditors(std::function<void()> AOnToggleTileEditor, std::function<void()> AOnToggleMapEditor);

    // Screens. The file holds the open screen's picture twice, at its top and in its screen, and
    // opening a screen in a character mode gives it the character layout a save captures from the
    // picture shown (a screen stored without one gains it). An opening after which the project
    // file could not be saved is refused with the room left and what makes room, the screen shown
    // staying shown.
    void OpenScreen(std::uint32_t AScreenId);
    // False, with that refusal shown, when opening the screen would be refused; true for the
    // screen shown and for one the project lacks.
    bool CanOpenScreen(std::uint32_t AScreenId) const;
    void ChangeScreenView(bool ALayoutView);
    void LeaveScreenLayout() { ChangeScreenView(false); }
    void RememberActiveScreenViewMode();
    void RestoreScreenViewMode(std::uint32_t AScreenId);
    void EditScreenProperties(std::uint32_t AScreenId);
    void ApplyScreenProperties(std::uint32_t AScreenId, const TNewScreenOptions& AOptions);
    void ShowList();
    void ShowOptions();
    // The screen commands of the lists and the icon bar; each change is one undo step of its own.
    // A step after which the project file could not hold the project (screens, pixels, the cells
    // of the character layouts) is refused before anything changes; a dialog's entries that would
    // be refused keep the dialog open.
    void NewScreen();
    void LoadScreen();
    // The undo step is pushed only when the file was read and the project can hold its screen.
    const TScreenDocument& LoadScreenFromFile(const std::string& AFileName);
    void DuplicateScreen(std::uint32_t AScreenId);
    void RenameScreen(std::uint32_t AScreenId);
    void SaveScreen(std::uint32_t AScreenId);
    // The last screen is never deleted; cells of world maps holding the screen become empty.
    bool DeleteScreen(std::uint32_t AScreenId, bool AConfirm = true);

    // Screen preview.
    void ShowPreview();
    void RefreshPreview();
    void SchedulePreviewRefresh();
    // The refresh timer's tick; the main window calls it too.
    void FlushPreviewRefresh();
    void CancelPreviewRefresh();
    // A seam for tests: whether a refresh waits for its timer.
    bool PreviewRefreshScheduled() const { return FPreviewTimerRunning; }
    void SelectPreviewScreen(std::uint32_t AScreenId);
    void InvalidatePreviewScreen(std::uint32_t AScreenId);
    void InvalidateAllPreviews();
    // The preview window's events.
    void PreviewSelectionChanged(std::uint32_t AScreenId);
    void PreviewClosed();
    void PreviewOpenScreen(std::uint32_t AScreenId);
    // The title bar's dock button: an edge docks the window there, float undocks it.
    void ExecutePreviewDockAction(TWorkspaceDockAction AAction);

    // World maps.
    void ShowWorldMapList();
    void ShowWorldMapOptions();
    void ExecuteWorldMapOption(TWorldMapCommand ACommand);
    // The world-map popups' events. A command on a map the project lacks does nothing, as does
    // one whose dialog is cancelled, or one after which the project file could not hold the world
    // maps (it is refused with the room left); true when it was carried out.
    bool RunWorldMapCommand(TWorldMapCommand ACommand, std::uint32_t AMapId);
    void WorldMapSelectionChanged(std::uint32_t AMapId);
    void WorldMapOpen(std::uint32_t AMapId);
    void RefreshWorldMaps();
    // The undo step is pushed only when the file was read and the project can hold what it adds.
    TWorldMap& LoadWorldMapFromFile(const std::string& AFileName);
    void CommitWorldMapChange();
    TWorldMap* ActiveWorldMap() const;
    const TScreenDocument* WorldMapReferenceScreen(const TWorldMap* AMap) const;
    void WorldMapBackClick();
    void SaveWorldMapViewState();
    void BeginWorldMapPan(int AX, int AY);
    void UpdateWorldMapPan(int AX, int AY);
    void EndWorldMapPan();

private:
    TEditorWorkspaceState State() const { return FQueryWorkspaceState(); }
    bool AllowContextChange() const;
    bool LiveCharacterMode() const;
    // False, with the refusal shown, when the live project could not be saved after a step named
    // AStep that adds AAdded.
    bool ProjectCanGrow(const TProjectFileTotals& AAdded, std::string_view AStep) const;
    // The same as a dialog's check.
    bool ProjectCanGrow(const TProjectFileTotals& AAdded, std::string_view AStep, std::string& AError) const;
    // What the open screen's new name adds to the file (none for the name it has).
    TProjectFileTotals ScreenNameGrowth(const std::string& AName) const;
    // With ANameGrowth, that of AOptions' name; APicture counts the live picture they leave.
    static TProjectFileTotals ScreenPropertiesGrowth(TLivePictureGrowth& APicture, const TNewScreenOptions& AOptions,
                                                     const TProjectFileTotals& ANameGrowth);
    // The refusal of a step named AName that does AStep to the screens of the project measured as
    // ANow, counted by the writers; an opening too large for the file says what makes room.
    std::optional<std::string> StepRefusal(const TProjectFileTotals& ANow, const TLiveProjectStep& AStep,
                                           std::string_view AName) const;
    // A copy of ASource named AName in AStaging, as Duplicate makes it (of the active screen, the
    // live picture); the copy.
    const TScreenDocument& StageDuplicate(const TScreenDocument& ASource, const std::string& AName,
                                          TScreenWorldProject& AStaging) const;
    // The screen lists' selection back on the screen shown.
    void SelectShownScreen();
    // Without the opening's check for a step that checked all it adds, the opening included.
    void OpenScreen(std::uint32_t AScreenId, bool ACheckOpening);
    void ScreenProjectChanged();
    void OpenCreatedScreen(std::uint32_t AScreenId);
    void WorldMapBeforeChange();
    void WorldMapChanged();
    void WorldMapLoad();
    void WorldMapSave(std::uint32_t AMapId);
    void WorldMapExport(std::uint32_t AMapId);

    TEditorSession* FSession;
    TScreenWorkspaceController* FWorkspace;
    TWorldMapWorkspaceController* FWorldMapWorkspace;
    std::function<TEditorWorkspaceState()> FQueryWorkspaceState;
    TScreenFeatureCallbacks FCallbacks;
    TScreenFeatureUiPort FUi;
    TScreenFeatureDialogPort FDialogs;
    TScreenFeatureWindowPort FWindows;
    bool FPreviewCapturePending = false;
    bool FPreviewTimerRunning = false;
};

} // namespace orvik
