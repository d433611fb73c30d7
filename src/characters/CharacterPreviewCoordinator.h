#pragma once
// Joins the character-set preview window to the main window: creates it on first need, shows,
// hides, docks and floats it, keeps it fed with the session's characters, colours and Atari
// context, turns its edits into undo steps, image updates and repaints of the tiles and map cells
// that use the changed characters, keeps the stamp's character in step with its selection and
// guards set deletion and unprotection against tiles and maps that use the sets. The window and
// everything above this library come through the port.
#include "canvas/ToolOptionPopups.h"
#include "characters/CharacterEditDocument.h"
#include "characters/CharacterWorkspaceController.h"
#include "model/AtariColorRegisters.h"
#include "model/AtariGraphicsModes.h"
#include "model/Geometry.h"
#include "shell/WorkWindowDocking.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvik {

class TAtariPalette;
class TCharacterDocument;
class TDliColorProgram;
class TEditorSession;
class TScreenWorldProject;
class TTileProject;

// The preview window as the coordinator drives it.
class ICharacterPreviewWindow {
public:
    virtual ~ICharacterPreviewWindow() = default;
    virtual bool Visible() const = 0;
    virtual void SetAlwaysOnTop(bool AValue) = 0;
    virtual bool OptimizationEnabled() const = 0;
    // Never reported back as an options change.
    virtual void SetOptimizationEnabled(bool AValue) = 0;
    // Repaints only what changed since the last call.
    virtual void UpdateDocument(TCharacterDocument* ADocument, const TAtariPalette* APalette,
                                bool AProportionalPixels) = 0;
    virtual void RefreshLayout() = 0;
    virtual void UpdateStudioContext(TAtariGraphicsMode AGraphicsMode, const TAtariColorRegisters& ABaseRegisters,
                                     const TDliColorProgram* ADliProgram, int AContextLine, bool ACharacterAttribute,
                                     const TScreenWorldProject* AProject, std::uint32_t AActiveScreenId,
                                     const TTileProject* ATileProject) = 0;
    virtual void SelectCharacter(int ASetIndex, int ACharacterIndex) = 0;
    virtual int SelectedCharacterSetIndex() const = 0;
    virtual int SelectedCharacterIndex() const = 0;
    // Repaints the grid.
    virtual void Invalidate() = 0;
    // The set commands: new, append, load, save all, save selected, clear, delete, protection.
    virtual void ExecuteSetCommand(TCharacterPreviewAction AAction) = 0;
};

// What the window reports to the coordinator.
struct TCharacterPreviewFeatureEvents {
    std::function<void()> OnBeforeChange;
    // AStudioChanges: what a studio wrote; empty for an edit in the window itself.
    std::function<void(const TCharacterSelection& AStudioChanges)> OnChanged;
    std::function<void()> OnSelectionChanged;
    std::function<void()> OnOptionsChanged;
    std::function<void()> OnManageSharing;
    // The user closed the form; it only hides.
    std::function<void()> OnClose;
    std::function<bool(int ACharacterSetIndex)> CanDeleteCharacterSet;
    std::function<bool(int ACharacterSetIndex)> CanUnprotectCharacterSet;
};

struct TMainCharacterPreviewPort {
    std::function<void()> PushUndo;
    std::function<void(const std::string& ADescription)> PushProjectUndo;
    std::function<void()> CaptureActiveScreen;
    std::function<void()> SyncActiveScreenLayout;
    std::function<void()> InvalidateViews;
    std::function<void()> UpdateStatus;
    std::function<void()> InvalidateThumbnail;
    // Rebuilds the session's character document from the picture; raises on error.
    std::function<void(bool AForceRebuild)> SyncCharacterDocument;
    std::function<void()> SaveSettings;
    std::function<void()> RefreshStampRange;
    // The screens workspace's previews that show shared character sets.
    std::function<void()> RefreshSharedCharacterSetPreviews;
    // The sharing dialog: AChosen is the picked row; false when cancelled.
    std::function<bool(const std::vector<std::string>& AItems, int AIndex, int& AChosen)> ChooseCharacterSetSharing;
    std::function<TAtariColorRegisters()> QueryBaseRegisters;

    // The window and its place among the work windows. CreateWindow also registers it.
    std::function<std::unique_ptr<ICharacterPreviewWindow>(const TCharacterPreviewFeatureEvents& AEvents)>
        CreateWindow;
    std::function<void()> UnregisterWindow;
    std::function<bool(const std::function<void()>& ABeforeShow)> ShowWindowNear;
    std::function<bool(const std::function<void()>& ABeforeShow)> PrepareWindow;
    std::function<bool()> HideWindow;
    // Whether the work window is shown, floating or docked.
    std::function<bool()> WindowVisible;
    std::function<void()> WindowClosed;
    std::function<bool()> SupportsDocking;
    std::function<bool()> UndockWindow;
    std::function<bool(TDockEdge AEdge)> DockWindow;
    std::function<void(bool ADown)> SetIconButtonDown;

    // Workspaces, canvas and tools.
    std::function<bool()> IsGraphicsWorkspace;
    std::function<bool()> IsScreenLayoutWorkspace;
    // The canvas keyboard cursor in image pixels; false when it is not valid.
    std::function<bool(TPoint& APixel)> QueryKeyboardCursor;
    std::function<const TDliColorProgram*()> QueryActiveRenderProgram;
    std::function<void(int& ASetIndex, int& ACharacterIndex)> QueryStampCharacter;
    std::function<void(int ASetIndex)> SetStampCharacterSet;
    std::function<void(int ACharacterIndex)> SetStampCharacter;
    std::function<void()> SelectCharacterStampSource;
    std::function<void()> UpdateCreateFromSelectionEnabled;
    std::function<void()> RefreshTilePreview;
    std::function<void(int ATileSetIndex, int ATileIndex)> InvalidateTile;
    // False when no map is active.
    std::function<bool(std::uint32_t& AMapId)> QueryActiveMapId;
    std::function<void(TPoint ACell)> InvalidateMapCell;

    std::function<void(const std::string& AText)> ShowInformation;
    std::function<void(const std::string& AText)> ShowWarning;
    std::function<void(const std::string& AText)> ShowError;
    // An empty slot allows.
    std::function<bool(const std::string& AText)> Confirm;
};

class TMainCharacterPreviewCoordinator {
public:
    // The flags belong to the main window and are read and written through the pointers.
    TMainCharacterPreviewCoordinator(TEditorSession* ASession, const TAtariPalette* APalette, bool* AAlwaysOnTop,
                                     bool* AOptimizationEnabled, bool* ACharacterCellDrawingDirty,
                                     const TMainCharacterPreviewPort& APort);
    ~TMainCharacterPreviewCoordinator();
    TMainCharacterPreviewCoordinator(const TMainCharacterPreviewCoordinator&) = delete;
    TMainCharacterPreviewCoordinator& operator=(const TMainCharacterPreviewCoordinator&) = delete;

    ICharacterPreviewWindow* Window() const { return FWindow.get(); }
    // Once; the factory of the work window.
    void CreateWindow();

    void Toggle();
    void ExecuteAction(TCharacterPreviewAction AAction);
    void ExecuteDockAction(TWorkspaceDockAction AAction);
    void UpdateVisible();
    // Another screen's documents stand in the session: the shown window binds them, in whatever
    // mode, as long as there are sets to list.
    void DocumentReplaced();
    void RefreshFromImage();
    void RefreshColors();
    void RefreshAtariContext();
    void SyncSelectedCharacter();
    void FinalizeCharacterCellDrawing();
    // Also given to the window coordinator as the before-show callback.
    void Synchronize();

    // The window's events, public for the tests of the coordinator's answers.
    void WindowChanged(const TCharacterSelection& AStudioChanges);
    bool CanDeleteCharacterSet(int ASetIndex);
    bool CanUnprotectCharacterSet(int ASetIndex);
    // Links the stamp's set to a shared group, makes it a new one or unlinks it.
    void ManageSharing();

private:
    bool CharacterMode() const;
    bool WindowVisible() const;
    bool HasSets() const;
    // Outside the screen-layout workspace a document without sets is rebuilt first; false (after
    // showing the error) when that fails.
    bool EnsureCharacterSets();
    void SetIconDown(bool ADown);
    void WindowSelectionChanged();
    void WindowOptionsChanged();
    void WindowClosed();
    void Run(const std::function<void()>& ASlot) const;

    TEditorSession* FSession;
    const TAtariPalette* FPalette;
    bool* FAlwaysOnTop;
    bool* FOptimizationEnabled;
    bool* FCharacterCellDrawingDirty;
    TMainCharacterPreviewPort FPort;
    std::unique_ptr<ICharacterPreviewWindow> FWindow;
};

} // namespace orvik
