#pragma once
// Changes the geometry of the live document: canvas size with the content kept, crop to the
// selection, screen geometry with the remembered overscan, and the graphics mode with the
// proportional-pixel flag (which keeps the displayed height). Also the two icon commands that
// resize the canvas and toggle overscan, so every check runs before an undo step is pushed.
#include "mainwindow/coordinators/NewImageOptions.h"
#include "model/AtariGraphicsModes.h"
#include "model/EditorSession.h"
#include "model/PmgGraphics.h"
#include "model/SelectionRegion.h"
#include "shell/WorkWindowDocking.h"
#include "workspaces/EditorWorkspaceState.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orvik {

class TGraphicsWorkspaceHost;
class TMainCanvasController;
class TMapWorkspaceController;
class TTileWorkspaceController;
class TWorkspaceStateController;

inline constexpr std::int32_t MaxCanvasDimension = 2048;


// Keeps the top-left block both sizes share; the rest is cleared. The document loses its file
// name and is marked modified. A size not positive raises EArgumentOutOfRangeException; the same
// size changes nothing. ARebasePmg (may be empty) moves the PMG document to the new height.
void ResizeImagePreservingContent(std::int32_t AWidth, std::int32_t AHeight, TEditorSession& ASession,
                                  TEditorSessionChange& AChange,
                                  const std::function<void(std::int32_t AHeight)>& ARebasePmg = {});
// Crops to the region's bounds clipped to the image; cells outside a free-form region take the
// fill. Raises EArgumentException for an empty region or bounds off the character grid.
void CropImageToRegion(const TSelectionRegion& ARegion, TEditorSession& ASession, std::uint8_t AFillValue,
                       TEditorSessionChange& AChange, bool AFillMask);

// What the canvas size dialog starts from and what it answers.
struct TCanvasSizeRequest {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    bool HasSelection = false;
    std::int32_t SelectionWidth = 0;
    std::int32_t SelectionHeight = 0;
    TAtariGraphicsMode Mode = TAtariGraphicsMode::agmFourColorCompat;
};

struct TCanvasSizeAnswer {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    bool Crop = false;
};

// A dimension in pixels, 1..MaxCanvasDimension; else Exception naming it (AName: "Szerokosc").
std::int32_t ReadCanvasDimension(std::int32_t APixels, const std::string& AName);

// An empty slot is skipped; an empty PrepareContextChange allows.
struct TMainDocumentGeometryPort {
    std::function<void(bool AForce)> SyncCharacterDocument;
    std::function<void()> SyncColorRegisters;
    std::function<void()> CaptureActiveScreen;
    std::function<void(const TEditorSessionChange& AChange)> ApplySessionChange;
    std::function<void(bool AInvalidate)> UpdateCanvasSize;
    std::function<void()> InvalidateViews;
    std::function<void()> RefreshDliWindows;
    std::function<void()> RefreshPmgWindow;
    std::function<void()> UpdateTopModeButtons;
    std::function<void()> UpdateStatus;
    std::function<void()> UpdateSlotPanels;
    std::function<void()> RefreshCharacterPreview;
    std::function<void()> RefreshTilePreview;
    std::function<void(TEditorWorkspaceState AState)> SetWorkspaceState;
    // False cancels the change silently.
    std::function<bool()> PrepareContextChange;

    // The undo coordinator.
    std::function<void()> PushUndo;
    // The window coordinator.
    std::function<void(TWorkWindowId AWindowId)> HideWindow;
    // The PMG feature: fits its document to a new image height.
    std::function<void(std::int32_t AImageHeight)> RebasePmgForImageHeight;
    std::function<bool()> PmgCanvasEditActive;
    // The screen feature: back from the layout view to the graphics view.
    std::function<void()> ShowGraphicsScreenView;
    // Draws the picture and the character screen from the active screen's layout.
    std::function<void()> SyncScreenLayoutToDocument;
    // The height edit of the window.
    std::function<void(std::int32_t AHeight)> ShowImageHeight;

    // For the icon commands. An empty dialog slot counts as cancelled.
    std::function<std::optional<TCanvasSizeAnswer>(const TCanvasSizeRequest& ARequest)> ShowCanvasSizeDialog;
    std::function<void(const std::string& AMessage)> ShowError;
    std::function<void()> InvalidateAll;
};

class TMainDocumentGeometryCoordinator {
public:
    // Any null raises EArgumentNilException.
    TMainDocumentGeometryCoordinator(TEditorSession* ASession, TMainCanvasController* AMainCanvas,
                                     TWorkspaceStateController* AWorkspaceState,
                                     TTileWorkspaceController* ATileWorkspace,
                                     TMapWorkspaceController* AMapWorkspace);

    // ALastOverscanGeometry is the form's remembered overscan; a null host or geometry raises
    // EArgumentNilException.
    void ConfigureRuntime(TGraphicsWorkspaceHost* AGraphicsWorkspace, TAtariScreenGeometry* ALastOverscanGeometry,
                          const TMainDocumentGeometryPort& APort);

    // The number of character rows; Exception when the size is off the character grid.
    static std::int32_t ValidateCharacterModeGeometry(std::int32_t AWidth, std::int32_t AHeight,
                                                      TAtariGraphicsMode AMode);
    // Pushes no undo state: the caller does.
    void ResizeCanvasPreserveContent(std::int32_t AWidth, std::int32_t AHeight);
    void CropCanvasToSelection();
    bool OverscanActive() const;
    // A geometry without overscan is never remembered.
    void RememberOverscanGeometry(const TAtariScreenGeometry& AGeometry);
    void SetScreenGeometryOptions(const TAtariScreenGeometry& AGeometry);
    std::int32_t RollPixelsPerByte() const;
    // A mode of finer rows makes the picture taller; a picture the project file could not hold is
    // refused before anything changes. A step of a larger change that checks its own result (the
    // screen properties) passes false: the picture on its way is never saved.
    void SetGraphicsModeOptions(TAtariGraphicsMode AMode, bool AProportional, bool ACheckGrowth = true);

    // The icon commands; errors go to the error slot.
    void ResizeCanvasCommand();
    void ToggleOverscanCommand();

private:
    bool ContextChangeAllowed() const;
    void DropCanvasGestures();
    void ResizeUnchecked(std::int32_t AWidth, std::int32_t AHeight);
    // The characters follow the resized picture: in the layout view the layout takes the new size.
    void FitCharactersToPicture();
    // Raises what CropImageToRegion would, before anything changes.
    void CheckCropRegion() const;
    void RebaseHorizontalPositionsForWidthMode(TPmgScreenWidthMode AOldMode, TPmgScreenWidthMode ANewMode);
    std::int32_t RescaledImageHeight(TAtariGraphicsMode ANewMode, bool ANewProportional) const;
    void ResampleImageHeight(std::int32_t AHeight);

    TEditorSession* FSession;
    TMainCanvasController* FMainCanvas;
    TWorkspaceStateController* FWorkspaceState;
    TTileWorkspaceController* FTileWorkspace;
    TMapWorkspaceController* FMapWorkspace;
    TGraphicsWorkspaceHost* FGraphicsWorkspace = nullptr;
    TAtariScreenGeometry* FLastOverscanGeometry = nullptr;
    TMainDocumentGeometryPort FPort;
};

} // namespace orvik
