#pragma once
// The options popups of the main window's icon buttons: which popup a button opens, the request
// filled from the live state, and what an accepted popup changes. The popup itself is shown
// through the port, so this stays free of any window code.
#include "canvas/ToolOptionPopups.h"
#include "model/AtariColorRegisters.h"
#include "shell/KeyboardShortcuts.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvik {

class TAtariPalette;
class TBrushDefinition;
class TCanvasGuideCollection;
class TDliWorkspaceController;
class TEditorSession;
class TMainCanvasController;
class TMainCommandCoordinator;
class TStampWorkspaceController;
class TWorkspaceStateController;
struct TMainFormState;

// The main window's controls as a request needs them, read when a popup opens.
struct TMainToolOptionControls {
    std::vector<std::string> ZoomItems;
    std::int32_t ZoomIndex = -1;
    bool HasViewModeCombo = false;
    std::int32_t ViewModeIndex = 0;
    bool HasFillShapeCheck = false;
    bool FillShape = false;
    TToolOptionSlider BrushSize;
    TToolOptionSlider SprayRadius;
    TToolOptionSlider SprayDensity;
    bool HasThumbnailWindow = false;
};

// Every slot may be empty and is then skipped; without ShowPopup no popup opens.
struct TMainToolOptionPort {
    // Runs the popup of the request next to the button; true when the user confirmed.
    std::function<bool(TIconButtonId AButton, TToolOptionPopupRequest& ARequest)> ShowPopup;
    std::function<TMainToolOptionControls()> QueryControls;

    std::function<void()> SyncSelectedCharacter;
    std::function<void()> CaptureActiveScreen;
    std::function<void()> SaveSettings;
    std::function<void()> UpdateThumbnailSize;
    std::function<void()> InvalidateViews;
    std::function<void()> UpdateStatus;
    std::function<void(bool AInvalidate)> UpdateCanvasSize;
    std::function<void(TIconButtonId ASender)> ViewModeChanged;
    std::function<void(TIconButtonId ASender)> MaskOpacityChanged;
    std::function<void()> BrushChanged;
    std::function<void(TAtariGraphicsMode AMode, bool AProportional)> SetGraphicsMode;
    std::function<void(const TAtariScreenGeometry& AGeometry)> SetScreenGeometry;
    std::function<void(TIconButtonId AButton)> ShowScreenOptions;
    std::function<void(const TClearImageOption& AOption)> ExecuteClear;
    std::function<void(const TCharacterAttributeOption& AOption)> ExecuteCharacterAttribute;
    std::function<void(TDrawTool ATool)> SelectTool;
    std::function<void(int ASteps)> UndoSteps;
    std::function<void(int ASteps)> RedoSteps;
    std::function<std::int32_t()> QueryRollPixelsPerByte;
    std::function<TAtariColorRegisters()> QueryColorRegisters;
    std::function<void(TScalpelInputMode AMode)> SetScalpelMode;
    std::function<void(bool AValue)> SetScalpelMagneticConnectedOnly;

    // The program's own change of a control, never counted as the user's.
    std::function<void(std::int32_t AValue)> SetMaskOpacityTrack;
    std::function<void(std::int32_t AValue)> SetBrushSizeTrack;
    std::function<void(std::int32_t ARadius, std::int32_t ADensity)> SetSprayTracks;
    std::function<void(bool AFilled)> SetFillShape;
    std::function<void(std::int32_t AIndex)> SetViewModeIndex;

    // Windows of other features.
    std::function<void(TIconButtonId AButton, TCanvasGuideCollection& AGuides)> ShowCanvasGuidesPopup;
    std::function<void(TIconButtonId AButton)> ExecuteAtariDataExport;
    std::function<void()> ShowDliGradients;
    std::function<void()> ShowDliPaths;
    std::function<void(TIconButtonId AButton)> ShowTileSetOptions;
    std::function<void(TIconButtonId AButton)> ShowWorldMapOptions;
    std::function<void(bool AValue)> SetCharacterPreviewAlwaysOnTop;
    // Whether the tile or screen-layout grid has a selection; empty: none.
    std::function<bool()> QueryActiveGridHasSelection;
    // The DLI program's registers of a line; empty: the plain registers.
    std::function<TAtariColorRegisters(std::int32_t ALine)> QueryLineColorRegisters;
};

class TMainToolOptionCoordinator {
public:
    // The session, the canvas and the workspace state are required (EArgumentNilException);
    // the others may be missing and their parts of a request stay at the defaults.
    TMainToolOptionCoordinator(TEditorSession* ASession, const TAtariPalette* APalette,
                               TDliWorkspaceController* ADliWorkspace, TMainCanvasController* AMainCanvas,
                               TWorkspaceStateController* AWorkspaceState, TStampWorkspaceController* AStampWorkspace,
                               TBrushDefinition* ABrushDefinition, TMainCommandCoordinator* ACommandCoordinator,
                               TMainToolOptionPort APort);
    TMainToolOptionCoordinator(const TMainToolOptionCoordinator&) = delete;
    TMainToolOptionCoordinator& operator=(const TMainToolOptionCoordinator&) = delete;

    // The window's state record, read at each use.
    void AttachState(TMainFormState* AState) { FState = AState; }

    // Opens the options popup of the button and applies what was confirmed.
    void ShowOptions(TIconButtonId AButton);
    TToolOptionPopupRequest BuildToolOptionRequest(TIconButtonId AButton, std::uint8_t AKind);

private:
    void ShowCanvasGuides(TIconButtonId AButton);
    void ApplyToolOptionResult(TIconButtonId AButton, const TToolOptionPopupRequest& ARequest);
    void ExecuteAction(TShortcutAction AAction, TIconButtonId AButton);

    TEditorSession* FSession;
    const TAtariPalette* FPalette;
    TDliWorkspaceController* FDliWorkspace;
    TMainCanvasController* FMainCanvas;
    TWorkspaceStateController* FWorkspaceState;
    TStampWorkspaceController* FStampWorkspace;
    TBrushDefinition* FBrushDefinition;
    TMainCommandCoordinator* FCommandCoordinator;
    TMainToolOptionPort FPort;
    TMainFormState* FState = nullptr;
    bool FCanvasGuidePopupOpen = false;
};

} // namespace orvik
