#pragma once
// Carries out every switch of the canvas between workspaces: the order in which the live screen is
// captured, gestures end, the state changes, work windows become available and the new
// workspace's tool is chosen. The remembered tools live in the form's state, the remembered views
// and scroll positions in the screen and world-map controllers; the coordinator owns nothing.
#include "mainwindow/MainFormState.h"
#include "mainwindow/WorkspaceStateController.h"
#include "model/DrawingTools.h"
#include "model/Geometry.h"
#include "shell/WorkWindowDocking.h"
#include "workspaces/ScreenWorkspaceController.h"
#include "workspaces/TileMapEditorTransition.h"

#include <cstdint>
#include <functional>

namespace orvik {

class TCharacterMap;
class TEditorSession;
class TMapWorkspaceController;
class TPmgWorkspaceController;
class TTileWorkspaceController;
class TWorldMapWorkspaceController;

using TMainTransitionAction = std::function<void()>;
using TMainTransitionIntegerAction = std::function<void(int AValue)>;
using TMainTransitionBooleanAction = std::function<void(bool AValue)>;
using TMainTransitionDrawToolQuery = std::function<TDrawTool()>;
using TMainTransitionBooleanQuery = std::function<bool()>;

// Every slot may be empty and is then skipped.
struct TMainWorkspaceTransitionPort {
    // The form.
    // Stores the live session into the active screen.
    TMainTransitionAction CaptureActiveScreen;
    TMainTransitionAction SyncActiveScreenLayoutFromDocument;
    TMainTransitionAction SyncActiveScreenLayoutToDocument;
    // Drops drags, previews and selections.
    TMainTransitionAction CancelTransientState;
    // Empty answers dtPoint.
    TMainTransitionDrawToolQuery QueryDrawTool;
    // The tool's ordinal.
    TMainTransitionIntegerAction SelectTool;
    TMainTransitionAction UpdateTopModeButtons;
    TMainTransitionAction UpdateModeSpecificControls;
    // AValue: invalidate as well.
    TMainTransitionBooleanAction UpdateCanvasSize;
    TMainTransitionAction InvalidateViews;
    TMainTransitionAction UpdateStatus;
    TMainTransitionAction EndViewPan;
    // May the context change (the text tool may refuse); empty allows.
    TMainTransitionBooleanQuery PrepareContextChange;
    std::function<void(TPoint APosition)> SetCanvasScrollPosition;
    // False hides the world-map back button; true shows it on the screen-info strip.
    TMainTransitionBooleanAction PlaceWorldMapBackButton;

    // The work windows.
    TMainTransitionAction BeginLayoutUpdate;
    TMainTransitionAction EndLayoutUpdate;
    std::function<void(TWorkWindowId AWindowId, bool AAvailable)> SetWindowAvailable;
    std::function<void(TWorkWindowId AWindowId, bool AForceCapture)> HideWindow;

    // The main canvas.
    TMainTransitionAction MainCanvasEndDragging;

    // The tile and map feature.
    TMainTransitionAction TileMapToggleTileEditor;
    TMainTransitionAction TileMapToggleMapEditor;
    TMainTransitionAction TileMapEndPaintGesture;
    TMainTransitionAction TileMapResetEditingState;
    TMainTransitionAction TileMapEnsureDefaultTile;
    std::function<const TCharacterMap*()> TileMapActiveMap;
    TMainTransitionAction TileMapShowTilePreview;

    // The screen feature.
    TMainTransitionAction ScreenRememberActiveScreenViewMode;
    std::function<void(bool ALayoutView)> ScreenChangeScreenView;
    std::function<void(std::uint32_t AScreenId)> ScreenRestoreScreenViewMode;
    TMainTransitionAction ScreenShowPreview;
    TMainTransitionAction ScreenSaveWorldMapViewState;
    TMainTransitionAction ScreenEndWorldMapPan;

    // The DLI feature.
    TMainTransitionAction DliClearHighlight;

    // The world-map host.
    TMainTransitionAction WorldMapHostCancelPendingPlacement;
    TMainTransitionAction WorldMapHostCommitPendingPlacement;
};

class TMainWorkspaceTransitionCoordinator {
public:
    // Every collaborator is required (EArgumentNilException). Until ConfigureRuntime the port is
    // empty, so a change of state then touches only the controllers.
    TMainWorkspaceTransitionCoordinator(TEditorSession* ASession, TWorkspaceStateController* AWorkspaceState,
                                        TScreenWorkspaceController* AScreenWorkspace,
                                        TWorldMapWorkspaceController* AWorldMapWorkspace,
                                        TTileWorkspaceController* ATileWorkspace,
                                        TMapWorkspaceController* AMapWorkspace,
                                        TPmgWorkspaceController* APmgWorkspace, TMainFormState* AFormState);

    void ConfigureRuntime(const TMainWorkspaceTransitionPort& APort) { FPort = APort; }

    // The one way the workspace state changes.
    void SetWorkspaceState(TEditorWorkspaceState AValue);
    // Only svtaEnterGraphics and svtaEnterLayout act.
    void ApplyScreenViewTransition(TScreenViewTransitionAction AAction);
    void ApplyTileMapEditorTransition(TTileMapEditorTransition ATransition);
    void EnterWorldMapEditor();
    void LeaveWorldMapEditor(std::uint32_t AOpenScreenId, bool ARestoreScreenView, bool AOfferReturnToMap);
    void UpdateWorldMapBackButton();
    void CommitPendingWorldMapPlacement();

private:
    TDrawTool CurrentDrawTool() const;
    void SelectDrawTool(TDrawTool ATool) const;
    // The graphics tool to come back to; select stands for the tool before it.
    void RememberGraphicsTool();
    bool ContextChangeAllowed() const;
    void UpdateWindowAvailability(TEditorWorkspaceState AValue) const;

    TEditorSession* FSession;
    TWorkspaceStateController* FWorkspaceState;
    TScreenWorkspaceController* FScreenWorkspace;
    TWorldMapWorkspaceController* FWorldMapWorkspace;
    TTileWorkspaceController* FTileWorkspace;
    TMapWorkspaceController* FMapWorkspace;
    TPmgWorkspaceController* FPmgWorkspace;
    TMainFormState* FFormState;
    TMainWorkspaceTransitionPort FPort;
};

} // namespace orvik
