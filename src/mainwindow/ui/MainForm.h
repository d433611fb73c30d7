#pragma once
// The main window and the composition root of the editor: it creates the session, the workspace
// controllers and every coordinator, hands each its collaborators and its port, builds the
// controls, loads the settings and the icon layout, and frees everything in a fixed order, users
// before what they use and the session last.
#include "filedialog/OrvFileDialogRequest.h"
#include "mainwindow/MainFormState.h"
#include "mainwindow/MainFormToolRules.h"
#include "mainwindow/coordinators/MainStatusText.h"
#include "mainwindow/coordinators/ui/MainFormLayout.h"
#include "model/EditorSession.h"
#include "model/WorkspaceCommandController.h"
#include "shell/IconLayout.h"
#include "shell/KeyboardShortcuts.h"

#include <QMainWindow>
#include <QPointF>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QTimer;

namespace orvik {

class IWorkIndicator;
class TAtariPalette;
class TCharacterPreviewWindow;
class TMainCharacterPreviewCoordinator;
class TBrushDefinition;
class TDliFeatureCoordinator;
class TDliWorkspaceController;
class TDrawingToolPatternState;
class ICanvasScrollView;
class TCanvasScrollView;
class TGraphicsWorkspaceHost;
class TMainCanvasController;
class TMainCommandCoordinator;
class TMainIconCommandCoordinator;
class TMainDocumentGeometryCoordinator;
class TMainDocumentWorkflow;
class TMainExchangeCommands;
class TCanvas;
struct TGraphicsLayerInputHandlers;
class TMainPresentationCoordinator;
class TMainRenderCoordinator;
class TMainViewportCoordinator;
class TMainSettingsCoordinator;
class TMainUiShell;
class TMainUndoCoordinator;
class TMainWindowCoordinator;
class TMainWorkspaceTransitionCoordinator;
class TMainCanvasGuideCoordinator;
class TMainThumbnailCoordinator;
class TThumbnailWindow;
class TMapWorkspaceController;
class TPmgFeatureCoordinator;
class TPmgWorkspaceController;
class TScreenWorkspaceController;
class TShortcutProfileManager;
class TStampWorkspaceController;
class TTileWorkspaceController;
class TWorkspaceStateController;
class TWorldMapWorkspaceController;
class TTileMapFeatureCoordinator;
class TTilePreviewWindow;
class TMapListWindow;
enum class TMainCanvasStrip : std::uint8_t;
enum class TEditorMouseButton : std::uint8_t;
struct TKeyInput;
struct TMainShortcutContext;
class TWorkspaceDockHost;

// The arguments the program was started with, argument 0 being the program.
std::vector<std::string> ApplicationArguments();

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Developer mode comes from AArguments ("-devmode" or "/devmode" in any case).
    explicit TMainForm(std::vector<std::string> AArguments = ApplicationArguments(), QWidget* AParent = nullptr);
    // Saves the settings and the icon layout (a failure is shown as a warning naming the file and
    // shut-down goes on), then frees users before what they use.
    ~TMainForm() override;
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    void ChangeWorkspace(TEditorWorkspaceState AState);
    // A missing or unreadable file is reported in an error box and gives false; the document
    // stays as it was.
    bool OpenProjectFromCommandLine(const std::string& AFileName);
    void UpdateWindowCaption();

    bool DeveloperMode() const { return FState.DeveloperMode; }
    void SetDeveloperMode(bool AValue);

    // Help and about box.
    // The help page in the browser (the help button and F1); failures are shown in a box.
    void ShowHelp();
    // The about box, then the caption again.
    void ShowAboutBox();

    // Tool, view and document state.
    TDrawTool QueryDrawTool() const;
    bool QueryEditMode() const;
    TMaskViewMode QueryViewMode() const;
    bool QueryGraphicsWorkspace() const;
    bool QueryPatternToolsAvailable() const;
    TIconButtonId QueryDynamicIcon(TIconButtonId AButtonId) const;
    std::string QueryUndoDescription() const;
    TAtariColorRegisters QueryBaseColorRegisters() const;

    void SelectTool(int AToolIndex);
    void ToolChanged();
    void ToggleSelection();
    void ToggleScalpel();
    void SetScalpelMode(TScalpelInputMode AValue);
    void SetScalpelMagneticConnectedOnly(bool AValue);
    void EditModeChanged();
    void ViewModeChanged();
    void MaskOpacityChanged();
    void BrushChanged();
    void BrushSizeChanged();
    void SetTileGridVisible(bool AValue);
    void ToggleFullScreen();
    void UpdateFullScreenButton();
    void UpdateTopModeButtons();
    void UpdateModeSpecificControls();
    void UpdateSelectionButtonState();
    // The selection of the current workspace: the canvas's, the tile's, the map's or the world map's.
    bool WorkspaceHasSelection() const;

    void ApplySessionChange(const TEditorSessionChange& AChange);
    void RefreshWorkspacePreviews(TWorkspacePreviewTargets ATargets);
    void ActiveScreenChanged();
    void ActivateScreen(std::uint32_t AScreenId);
    // Runs a change that may show another screen; the undo history survives it.
    void KeepHistoryWhile(const std::function<void()>& AChange);
    void CaptureActiveScreen();
    void SyncActiveScreenLayoutFromDocument();
    void SyncActiveScreenLayoutToDocument();
    void SyncCharacterDocument(bool AUpdatePreview);
    void SyncColorRegisters();
    void RefreshScreenList();
    // Writes the settings; a failure is reported on the status line.
    void SaveSettings();
    // Undo, redo and the block commands of the active workspace.
    bool ExecuteWorkspaceCommand(TWorkspaceEditCommand ACommand);
    // Asked first when the plan wants it; declined, failed or empty ones leave no undo step.
    void ExecuteClear(const TClearImageOption& AOption);
    // The New command: the dialog, the question when the picture is modified, the new picture.
    void ExecuteNew();
    void NewDocument(const struct TNewImageOptions& AOptions);
    void ExecuteCharacterAttribute(const TCharacterAttributeOption& AOption);
    // The stamp's character: chosen, stepped through the set, or picked from the picture.
    void SelectCharacter(int ASetIndex, int ACharacterIndex, bool AAttribute, bool AUpdatePreview);
    bool ChangeCharacter(int ADelta);
    bool PickCharacterAtPixel(TPoint APixel);
    void RefreshStampRange();
    void CancelTransientState();
    // A guide dragged on a ruler goes back where it was and the ruler lets the mouse go.
    void CancelGuideDrag();
    void ArmWorkspaceMouseGuard();

    // What tests and the other windows read.
    TEditorSession& Session() { return *FSession; }
    const TEditorSession& Session() const { return *FSession; }
    TMainFormState& State() { return FState; }
    const TMainFormState& State() const { return FState; }
    const TMainFormLayoutContext& UiControls() const { return FUiControls; }
    TMainUiShell& UiShell() { return *FUiShell; }
    TMainCommandCoordinator& CommandCoordinator() { return *FCommandCoordinator; }
    TMainUndoCoordinator& UndoCoordinator() { return *FUndoCoordinator; }
    TMainWindowCoordinator& WindowCoordinator() { return *FWindowCoordinator; }
    TWorkspaceStateController& WorkspaceState() { return *FWorkspaceState; }
    TShortcutProfileManager& ShortcutProfiles() { return *FShortcutProfiles; }
    TAtariPalette& Palette() { return *FPalette; }
    const std::string& StatusText() const { return FStatusText; }
    TMainCanvasController& MainCanvas() { return *FMainCanvas; }
    TGraphicsWorkspaceHost& GraphicsWorkspace() { return *FGraphicsWorkspace; }
    TMainViewportCoordinator& ViewportCoordinator() { return *FViewportCoordinator; }
    TStampWorkspaceController& StampWorkspace() { return *FStampWorkspace; }
    bool WorkspaceMouseGuardArmed() const;

    // Settings window and interface texts (MainFormSettings.cpp).
    // The settings button and F12: the settings window, then only what changed is re-applied and saved.
    void ShowSettings();
    // The program's file dialog for an ACT palette and for the text overrides file, the language
    // list (id and display name) and switching the language; an empty slot leaves its part out.
    std::function<bool(std::string& AFileName)> ChoosePaletteFile;
    std::function<bool(std::string& AFileName)> ChooseTextOverridesImportFile;
    std::function<bool(std::string& AFileName)> ChooseTextOverridesExportFile;
    std::function<std::vector<std::pair<std::string, std::string>>()> AppLanguageList;
    std::function<void(const std::string& ALanguageId)> ChangeAppLanguage;

signals:
    // The window's close was allowed (its question answered so): the program ends with it.
    void Closed();

private:
    void ConfigureSettingsWindow();
    void ReleaseSettingsHandlers();

protected:
    void closeEvent(QCloseEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    // Construction, in this order.
    void CreateCoreObjects();
    void CreateFeatureCoordinators();
    void CreateDocumentCoordinators();
    void CreateCommandAndRenderCoordinators();
    void LoadConfigurationAndBuildUi();
    void CreateWorkspaceHosts();
    void FinishStartup();
    void BuildUi();
    void InitializeScreenProject();
    void DetachEventHandlers();
    void SaveOnClose();
    // The busy pointer and progress bar of long work (a split, a world map's export).
    std::unique_ptr<IWorkIndicator> BeginLongWork();
    // The window's close came while long work ran: it is asked for again once the work, and the
    // modal runs that follow it (the message that it has ended), are over.
    void CloseAfterWork();
    void RunCloseAfterWork();

    // Input.
    bool FormKeyDown(const TKeyInput& AKey);
    bool FormKeyUp(const TKeyInput& AKey);
    bool IsFocusOnCanvas() const;
    TMainShortcutContext BuildShortcutContext() const;
    void ApplicationModalEnd();

    // The canvas and its coordinators.
    void CreateCanvasObjects();
    void CreateCanvasCoordinators();
    void AttachCanvasControls();
    void CreateGeometryCoordinator();
    void AssignCanvasEvents(TMainFormLayoutEvents& AEvents);
    TRetroPaintBox* StripControl(TMainCanvasStrip AStrip) const;
    bool ClipCanvasToFrame(TRetroPaintBox* ABox) const;
    void UpdateCanvasSize();
    void InvalidateViews();
    void UpdateStatus();
    void SetStatusText(const std::string& AText);
    void SetStatusLine(const TStatusLineParts& ALine);
    void UpdateSlotPanels();
    void SetPaletteComboItems(const std::vector<std::string>& AItems, int AIndex);

    // Canvas input.
    void CanvasMouseDown(QMouseEvent* AEvent);
    void CanvasMouseMove(QMouseEvent* AEvent);
    void CanvasMouseUp(QMouseEvent* AEvent);
    void CanvasDblClick(QMouseEvent* AEvent);
    void LayoutCellDblClick(TPoint ARaw);
    // Ends the gesture in progress as its own end would: what the mouse or a held draw key is
    // drawing, in any editor, and a world map placement waiting for the double-click time. An undo,
    // a redo or the close question then never lands in the middle of it; the rest of that press
    // draws nothing.
    void EndGestureInProgress();
    // A brush stroke under way ends as a step of its own; the draw key is let go.
    void EndBrushStroke();
    // A stroke whose step is refused: the rest of its press or of its held draw key draws nothing.
    void EndRefusedStroke();
    // A stroke's step is open and the press or the draw key that draws it is still held: its later
    // points belong to the same step.
    bool StrokeGoing() const;
    // Undo (or redo) ASteps steps, a gesture in progress ended first.
    void StepHistory(bool ARedo, int ASteps);
    bool CanvasWheel(QWheelEvent* AEvent);
    bool CanvasKeyAction(const TKeyInput& AKey);
    void WorkspaceMouseGuardTimerTick();
    void ApplicationDeactivate();
    void ApplyPointerToolAtPixel(TPoint APixel, TShiftState AShift);
    void ApplyToolAtPixel(TPoint APixel);
    void RunPointTool(TPoint APixel, bool AMaskFillByImageColor);
    void ApplyDragTool(TPoint AStartPixel, TPoint AEndPixel);
    void ApplyToolResult(const struct TGraphicsToolUiPlan& APlan);
    void DrawAtKeyboardCursor();
    // After a keyboard edit of pixels in a character mode: the open character preview follows.
    void RefreshCharacterPreviewFromPixels();
    void MoveKeyboardCursor(std::int32_t ADx, std::int32_t ADy, bool ADraw);
    TPoint SnapImageMouse(TPoint APoint, TShiftState AShift) const;
    // The picture's pixel under a canvas position relative to the playfield; false off the picture.
    bool ImagePixelAt(TPoint AImageMouse, TPoint& APixel) const;
    struct TEditorMouseCallbacks BuildEditorMouseCallbacks();
    struct TEditorKeyCallbacks BuildEditorKeyCallbacks();
    struct TGraphicsToolSettings ToolSettings(TDrawTool ATool) const;
    void ApplyMutationPlan(const struct TGraphicsMutationUiPlan& APlan);
    void CommitImageChange(bool ARebuildCharacters);

    bool CharacterMode() const;
    TDrawToolContext DrawToolContext() const;
    void ShowWarning(const std::string& AText);

    // Document workflow: new, open, save and the question before closing.
    void CreateDocumentWorkflow();
    // True when the window may close.
    bool DocumentCloseQuery();

public:
    // A seam for tests, which run the document commands straight.
    TMainDocumentWorkflow& DocumentWorkflow() { return *FDocumentWorkflow; }
    // Runs the file dialog of the document commands; tests put a fake in.
    void SetFileDialogRunner(TOrvFileDialogRunner ARunner) { FFileDialogRunner = std::move(ARunner); }

private:
    // Options popups of the icon buttons and the icon commands.
    void CreateOptionCoordinators();
    struct TMainToolOptionControls QueryToolOptionControls() const;
    bool ShowToolOptionPopupAt(TIconButtonId AButton, struct TToolOptionPopupRequest& ARequest);
    void SetGraphicsModeOption(TAtariGraphicsMode AMode, bool AProportional);
    // Brush popups and the brush library editor.
    void ConnectBrushPopups();
    struct TBrushLibraryFileSlots BrushLibraryFiles();
    // Guides, rulers and the thumbnail (MainFormGuides.cpp).
public:
    // What the guides and thumbnail buttons run; the popups open at AButton, else at their button.
    void ToggleCanvasGuidesCommand();
    void ShowCanvasGuidesPopup(QWidget* AButton);
    void ToggleThumbnailCommand();
    void ShowThumbnailOptions();
    // Seams for tests and the window gallery: the coordinators behind them.
    TMainCanvasGuideCoordinator& CanvasGuideCoordinator() { return *FCanvasGuideCoordinator; }
    TMainThumbnailCoordinator& ThumbnailCoordinator() { return *FThumbnailCoordinator; }
    TThumbnailWindow* ThumbnailWindow() const { return FThumbnailWindow.get(); }

private:
    void CreateGuideAndThumbnailCoordinators();
    void AttachGuideRulersAndThumbnail();
    void AssignGuideAndThumbnailRenderSlots(struct TMainRenderPort& APort);
    void AssignThumbnailViewportSlots(struct TMainViewportUiPort& APort);
    void AssignThumbnailPresentationSlots(struct TMainPresentationUiPort& APort);
    void PaintThumbnail(TRetroPaintBox* ABox);

    // DLI feature: the coordinator, the Qt side of its ports and the DLI slots of the others.
public:
    // What tests read.
    TDliFeatureCoordinator& DliCoordinator() { return *FDliCoordinator; }
    TDliWorkspaceController& DliWorkspace() { return *FDliWorkspace; }

private:
    void CreateDliCoordinator();
    void AttachDliControls();
    std::int32_t DliPlayfieldTopInCharacterRows() const;
    bool DliLineAtCharacterRowsY(int Y, int& ALine) const;
    struct TGraphicsLayerInputHandlers DliLayerHandlers();
    struct TGraphicsLayerInputHandlers CanvasLayerHandlers();
    // True when the double click belonged to the path editor.
    bool DliCanvasDblClick(TPoint ARaw);
    void ConnectDli(struct TMainIconCommandPort& APort);
    void ConnectDli(struct TMainToolOptionPort& APort);
    void ConnectDli(struct TMainRenderGeometryPort& AGeometry, struct TMainRenderPort& APort);
    void ConnectDli(struct TMainPresentationUiPort& APort);
    void ConnectDli(struct TMainDocumentUiPort& APort);
    void ConnectDli(struct TMainDocumentGeometryPort& APort);
    void ConnectDli(struct TMainSettingsPort& APort);
    void ConnectDli(struct TMainUndoUiPort& APort);
    void ConnectDli(struct TMainWorkspaceTransitionPort& APort);
    std::unique_ptr<TDliFeatureCoordinator> FDliCoordinator;
    QTimer* FDliHighlightTimer = nullptr;
    QTimer* FDliHintTimer = nullptr;
    class TDliMarkerHintWindow* FDliHintWindow = nullptr;
    // Tile and map editors (MainFormTiles.cpp).
public:
    // What tests read.
    TTileMapFeatureCoordinator& TileMapFeature() { return *FTileMapFeature; }
    TTilePreviewWindow* TilePreviewWindow() const { return FTilePreviewWindow.get(); }
    TMapListWindow* MapListWindow() const { return FMapListWindow.get(); }

private:
    void CreateTileMapFeature();
    struct TTileSetCommandPort TileSetCommandQuestions();
    void CreateTilePreviewWindow();
    void CreateMapListWindow();
    bool RunTileMapFileDialog(const TOrvFileDialogRequest& ARequest, std::string& AFileName);
    void AssignTileMapIconSlots(struct TMainIconCommandPort& APort);
    void AssignTileMapToolOptionSlots(struct TMainToolOptionPort& APort);
    void AssignTileMapDocumentSlots(struct TMainDocumentUiPort& APort);
    void AssignTileMapGeometrySlots(struct TMainDocumentGeometryPort& APort);
    void AssignTileMapSettingsSlots(struct TMainSettingsPort& APort);
    void AssignTileMapPresentationSlots(struct TMainPresentationUiPort& APort);
    void AssignTileMapViewportSlots(struct TMainViewportUiPort& APort);
    void AssignTileMapRenderSlots(struct TMainRenderPort& APort);
    TRect TileMapStampCursorCellRect(TPoint ACell) const;
    void AssignTileMapTransitionSlots(struct TMainWorkspaceTransitionPort& APort);
    // The character-cell stamp on the picture: the selected character or tile written into the cells.
    struct TGraphicsStampPort GraphicsStampPort();
    const TMapTileDefinition* TileMapStampTile() const;
    bool ExecuteTileMapWorkspaceCommand(TWorkspaceEditCommand ACommand, const TWorkspaceCommandPlan& APlan);
    std::unique_ptr<TTileMapFeatureCoordinator> FTileMapFeature;
    std::unique_ptr<TTilePreviewWindow> FTilePreviewWindow;
    std::unique_ptr<TMapListWindow> FMapListWindow;

    // The character-grid workspace host: tile, map and screen-layout editing on the canvas.
public:
    // Creates the host over the feature; before it the tile and map workspaces ignore the canvas.
    void AttachGridWorkspaceHost(class TTileMapFeatureCoordinator* AFeature);
    class TCharacterGridWorkspaceHost* GridWorkspace() const { return FGridWorkspace.get(); }

private:
    struct TMainCanvasWorkspaceInputHandlers GridWorkspaceInputHandlers();
    void AssignGridHostRenderSlots(struct TMainRenderPort& APort);
    struct TCharacterGridWorkspaceOptions GridWorkspaceOptions() const;
    std::unique_ptr<class TCharacterGridWorkspaceHost> FGridWorkspace;

    // Screens and world maps: the screen feature, the world-map host and the screen preview (MainFormScreens.cpp).
public:
    // Seams for tests: the screen parts, and the double-click time, which tests set in place of
    // the system's.
    class TScreenFeatureCoordinator* ScreenFeature() const { return FScreenFeature.get(); }
    class TWorldMapWorkspaceHost* WorldMapHost() const { return FWorldMapHost.get(); }
    class TScreenPreviewWindow* ScreenPreviewWindow() const { return FScreenPreviewWindow.get(); }
    // The system's double-click interval, read at every start of the world map's click timer.
    void SetDoubleClickTimeQuery(std::function<int()> AQuery) { FDoubleClickTimeQuery = std::move(AQuery); }
    QTimer* WorldMapClickTimer() const { return FWorldMapClickTimer; }

private:
    void CreateScreenFeature();
    void AssignScreenTransitionSlots(struct TMainWorkspaceTransitionPort& APort);
    void AssignScreenIconSlots(struct TMainIconCommandPort& APort);
    void AssignScreenOptionSlots(struct TMainToolOptionPort& APort);
    void AssignWorldMapRenderSlots(struct TMainRenderPort& APort);
    void AssignWorldMapViewportSlots(struct TMainViewportUiPort& APort);
    struct TMainCanvasWorkspaceInputHandlers WorkspaceInputHandlers();
    void CreateScreenPreviewWindow();
    // Edits of the active screen reach the preview through these; each does nothing before the feature exists.
    void SchedulePreviewRefresh();
    void FlushPreviewRefresh();
    // The thumbnails of these screens and the world-map cells showing them.
    void InvalidateScreenPreviews(const std::vector<std::uint32_t>& AScreenIds);
    void InvalidateWorldMapScreenCells(std::uint32_t AScreenId);
    std::unique_ptr<class TScreenFeatureCoordinator> FScreenFeature;
    std::unique_ptr<class TWorldMapWorkspaceHost> FWorldMapHost;
    std::unique_ptr<class TScreenPreviewWindow> FScreenPreviewWindow;
    QTimer* FScreenPreviewTimer = nullptr;
    QTimer* FWorldMapClickTimer = nullptr;
    std::function<int()> FDoubleClickTimeQuery;
    // The icon button a screen or world-map popup opens at.
    QWidget* FScreenPopupButton = nullptr;

    std::vector<std::string> FArguments;
    TMainFormState FState;
    bool FCloseAfterWork = false;
    TMainFormLayoutContext FUiControls;

    std::unique_ptr<TEditorSession> FSession;
    std::unique_ptr<TWorldMapWorkspaceController> FWorldMapWorkspace;
    std::unique_ptr<TTileWorkspaceController> FTileWorkspace;
    std::unique_ptr<TMapWorkspaceController> FMapWorkspace;
    std::unique_ptr<TScreenWorkspaceController> FScreenWorkspace;
    std::unique_ptr<TPmgWorkspaceController> FPmgWorkspace;
    std::unique_ptr<TDliWorkspaceController> FDliWorkspace;
    std::unique_ptr<TStampWorkspaceController> FStampWorkspace;
    std::unique_ptr<TWorkspaceStateController> FWorkspaceState;
    std::unique_ptr<TMainUndoCoordinator> FUndoCoordinator;
    std::unique_ptr<TBrushDefinition> FBrushDefinition;
    std::unique_ptr<TDrawingToolPatternState> FDrawingPatternState;
    std::unique_ptr<TShortcutProfileManager> FShortcutProfiles;
    std::unique_ptr<TAtariPalette> FPalette;
    std::vector<std::string> FPaletteFiles;
    std::unique_ptr<TMainWindowCoordinator> FWindowCoordinator;
    std::unique_ptr<TMainWorkspaceTransitionCoordinator> FWorkspaceTransitionCoordinator;
    std::unique_ptr<TMainUiShell> FUiShell;
    std::unique_ptr<TMainCommandCoordinator> FCommandCoordinator;
    std::unique_ptr<TMainSettingsCoordinator> FSettingsCoordinator;
    // Owned as a child object; freed before the controls.
    TWorkspaceDockHost* FDockHost = nullptr;
    std::unique_ptr<TMainCanvasController> FMainCanvas;
    std::unique_ptr<TGraphicsWorkspaceHost> FGraphicsWorkspace;
    std::unique_ptr<TCanvasScrollView> FCanvasView;
    std::unique_ptr<TMainViewportCoordinator> FViewportCoordinator;
    std::unique_ptr<TMainRenderCoordinator> FRenderCoordinator;
    std::unique_ptr<TMainPresentationCoordinator> FPresentationCoordinator;
    std::unique_ptr<TMainIconCommandCoordinator> FIconCommandCoordinator;
    std::unique_ptr<TMainDocumentGeometryCoordinator> FGeometryCoordinator;
    // Document workflow.
    std::unique_ptr<TMainDocumentWorkflow> FDocumentWorkflow;
    TOrvFileDialogRunner FFileDialogRunner;
    // Options popups of the icon buttons.
    std::unique_ptr<class TMainToolOptionCoordinator> FToolOptionCoordinator;
    // Guides, rulers and the thumbnail.
    std::unique_ptr<TMainCanvasGuideCoordinator> FCanvasGuideCoordinator;
    std::unique_ptr<TThumbnailWindow> FThumbnailWindow;
    std::unique_ptr<TMainThumbnailCoordinator> FThumbnailCoordinator;
    bool FCanvasGuidePopupOpen = false;
    QMetaObject::Connection FGuideRulerDeactivatedConnection;
    // The 250 ms after a modal window during which the canvas ignores the mouse.
    QTimer* FWorkspaceMouseGuardTimer = nullptr;
    // The left or right press on the canvas that is still down, where the pointer last was with
    // it; Ended once a history key ended it, until its buttons are all up.
    struct TCanvasPress {
        bool Held = false;
        bool Ended = false;
        Qt::MouseButton Button = Qt::NoButton;
        QPointF At;
        QPointF GlobalAt;
        Qt::KeyboardModifiers Modifiers;
    } FCanvasPress;
    // The draw key (or draw modifier) held through a keyboard stroke whose step was refused, until
    // it is let go.
    std::uint16_t FRefusedDrawKey = 0;
    std::uint8_t FMaskToolValue = 1;

    TEditorSessionSubscription FSessionSubscription;
    QMetaObject::Connection FModalEndConnection;
    QMetaObject::Connection FReenabledConnection;
    QMetaObject::Connection FDeactivatedConnection;
    std::string FStatusText;
    // While the canvas handles a pointer move, a tool's status update waits for the move's one.
    bool FToolStatusDeferred = false;
    bool FClosing = false;

    // Import and export: the session commands, the Atari dialogs and the export crop frame.
public:
    // A seam for tests, which read the export state and run the commands straight.
    TMainExchangeCommands& ExchangeCommands() { return *FExchangeCommands; }
    // The import and export buttons.
    void ExecutePackedImport();
    void ExecutePackedExport();
    void ExecuteMaskImport();
    void ExecuteMaskExport();
    void ExecutePngExport();
    // Returns once the export dialog has closed; the canvas works the crop frame meanwhile.
    void ExecuteAtariDataExport();

private:
    void CreateExchangeCommands();
    void AssignExchangeSettingsSlots(struct TMainSettingsPort& APort);
    void DrawAtariExportFrame(TCanvas& ACanvas);
    TGraphicsLayerInputHandlers ExportFrameLayerHandlers();
    // Refuses while the export dialog is open; the reason goes to the status line.
    bool ScreenChangeAllowed();
    void CancelAtariExportDialog();
    std::unique_ptr<TMainExchangeCommands> FExchangeCommands;

    // PMG feature: the coordinator, the PMG window's Qt side and the PMG slots of the others (MainFormPmg.cpp).
public:
    // A seam for tests.
    TPmgFeatureCoordinator& PmgCoordinator() { return *FPmgCoordinator; }
private:
    void CreatePmgCoordinator();
    void ConnectPmg(struct TMainIconCommandPort& APort);
    void ConnectPmg(struct TMainRenderPort& APort);
    void ConnectPmg(struct TMainViewportUiPort& APort);
    void ConnectPmg(struct TMainPresentationUiPort& APort);
    void ConnectPmgQuickControls();
    // After undo, a screen switch or a settings change: the window shows the active screen again.
    void RefreshPmgWindow();
    // PMG moves and selection, then PMG paint, after the DLI path editor and before the drawing tools.
    void ConnectPmg(TGraphicsLayerInputHandlers& AHandlers);
    // While canvas editing is on the editing commands act on the active object; true when handled.
    bool ExecutePmgWorkspaceCommand(TWorkspaceEditCommand ACommand, const TWorkspaceCommandPlan& APlan);
    void ClearPmgScope(bool ASelectionOnly);
    bool DrawPmgAtKeyboardCursor(bool AValue);
    struct TGraphicsPmgWorkspacePort PmgWorkspacePort() const;
    std::unique_ptr<TPmgFeatureCoordinator> FPmgCoordinator;
    // Character-set preview: the coordinator, the Qt side of its port and the icon commands.
public:
    // A seam for tests.
    TMainCharacterPreviewCoordinator& CharacterPreviewCoordinator() { return *FCharacterPreviewCoordinator; }
    // Null until the preview was first needed.
    TCharacterPreviewWindow* CharacterPreviewWindow() const;

private:
    void CreateCharacterPreviewCoordinator();
    void ConnectCharacters(struct TMainIconCommandPort& APort);
    void ConnectCharacters(struct TMainPresentationUiPort& APort);
    void ConnectCharacters(struct TMainDocumentGeometryPort& APort);
    void ConnectCharacters(struct TMainDocumentUiPort& APort);
    void ConnectCharacters(struct TMainExchangeUiPort& APort);
    void ConnectCharacters(struct TMainSettingsDialogPort& APort);
    void ConnectCharacters(struct TMainToolOptionPort& APort);
    void ConnectCharacters(struct TMainRenderGeometryPort& APort);
    std::unique_ptr<TMainCharacterPreviewCoordinator> FCharacterPreviewCoordinator;
    // Character Studio: a copied or cut block of the picture goes to the system clipboard for it.
    void CopySelectionToSystemClipboard();
    // Before a studio writes: the screen it was opened on is made active again; false, the person
    // told, when that cannot be and the person does not take the active screen instead.
    bool BringUpCharacterStudioScreen(std::uint32_t AScreenId);

    // Text tool: the coordinator, its hidden input, caret timer and window, and its canvas input (MainFormTextTool.cpp).
public:
    // Seams for tests.
    class TTextToolFeatureCoordinator& TextToolCoordinator() { return *FTextToolCoordinator; }
    // Null until the tool was first activated.
    class TTextToolWindow* TextToolWindow() const;
    // The hidden input that takes the text tool's typing; a seam for the tests, which type into it.
    QWidget* TextToolInput() const;

private:
    void CreateTextToolCoordinator();
    void ConnectTextTool(struct TMainPresentationPort& APort);
    void ConnectTextTool(struct TMainRenderPort& APort);
    void ConnectTextTool(struct TMainSettingsPort& APort);
    void ConnectTextTool(struct TMainWorkspaceTransitionPort& APort);
    void ConnectTextTool(struct TCharacterGridWorkspaceUiPort& APort);
    // Before a tool change: with text pending the user is asked; false keeps the text tool.
    bool TextToolAllowsToolChange();
    // Activates or deactivates the coordinator as the current tool becomes or stops being the text tool.
    void SyncTextToolActivation();
    // Before a workspace, screen or document change; a refusal puts the top buttons back.
    bool TextToolContextChangeAllowed();
    // Back to the tool used before the text tool.
    void CloseTextTool();
    // Keys that edit the text while the hidden input has the focus; they pass every shortcut stage.
    bool TextToolKeyBelongsToInput(const TKeyInput& AKey) const;
    // F-keys and Alt combinations while the hidden input has the focus: the canvas's commands.
    bool TextToolKeyIsCommand(const TKeyInput& AKey) const;
    // The undo and redo keys while the hidden input has the focus: the typed text's own history,
    // the picture's before anything is typed. True when the key was used.
    bool TextToolHistoryKey(const TKeyInput& AKey);
    // The pixel workspace; ARaw in paint box coordinates. True when the text tool took the event.
    bool TextToolCanvasMouseDown(TEditorMouseButton AButton, TShiftState AShift, TPoint ARaw);
    bool TextToolCanvasMouseMove(TShiftState AShift, TPoint ARaw);
    bool TextToolCanvasMouseUp(TEditorMouseButton AButton);
    // Both workspaces; AImageMouse in zoomed image coordinates.
    bool TextToolMouseDown(TEditorMouseButton AButton, TShiftState AShift, TPoint AImageMouse);
    bool TextToolMouseMove(TShiftState AShift, TPoint AImageMouse);
    bool TextToolMouseUp(TEditorMouseButton AButton);
    std::unique_ptr<class ITextFontBackend> FTextFontBackend;
    std::unique_ptr<class TTextToolFeatureCoordinator> FTextToolCoordinator;
    // Freed by the coordinator's input adapter.
    class TTextToolCanvasInputMemo* FTextToolInput = nullptr;
    TDrawTool FToolBeforeText = TDrawTool::dtPoint;
    bool FTextToolCurrent = false;
    TEditorWorkspaceState FTextToolWorkspace = TEditorWorkspaceState::ewsGraphics;
    // The canvas of the screen layout's paint while it runs; the layout paints the text through it.
    TCanvas* FTextToolGridCanvas = nullptr;
};

} // namespace orvik
