#pragma once
// Carries out what the command coordinator hands to the icon-command events: one branch per icon
// button, one per group of the options popups' entries, the PMG and DLI commands and the colour
// slot keys. Document commands go to the document workflow, geometry to its coordinator, and
// whatever needs the main window or a feature window goes through the port.
#include "canvas/ToolOptionPopups.h"
#include "mainwindow/coordinators/MainCommandCoordinator.h"
#include "model/AtariColorRegisters.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace orvik {

class TAtariPalette;
class TBrushDefinition;
class TDliWorkspaceController;
class TEditorSession;
class TGraphicsWorkspaceHost;
class TMainCanvasController;
class TMainDocumentGeometryCoordinator;
class TMainToolOptionCoordinator;
class TWorkspaceStateController;
struct TGraphicsMutationUiPlan;
struct TMainFormState;

// Every slot may be empty and is then skipped; an empty query answers false. An option whose
// whole work lies behind an empty slot is not taken (ExecuteOption gives false), so it passes on.
struct TMainIconCommandPort {
    std::function<void()> InvalidateCanvas;
    std::function<void()> UpdateStatus;
    std::function<void()> UpdateSlots;
    std::function<void()> UpdateModeControls;
    // The fill-shape check box; the program's own change, not the user's.
    std::function<void(bool AFilled)> SetFillShape;

    std::function<void()> PushUndo;
    std::function<void(const std::string& ADescription)> PushProjectUndo;
    std::function<void()> InvalidateAll;
    std::function<void()> InvalidateCanvasThumbnail;
    std::function<void()> SaveSettings;
    std::function<void()> CaptureActiveScreen;
    std::function<void()> EnsureKeyboardCursor;
    std::function<void()> UpdateTopModeButtons;
    std::function<void()> UpdateCharacterRowsLayout;
    std::function<void(bool AInvalidate)> UpdateCanvasSize;
    std::function<void()> UpdateCaption;
    std::function<void(bool ARebuildCharacters)> CommitImageChange;
    std::function<void(const TGraphicsMutationUiPlan& APlan)> ApplyMutationPlan;
    std::function<TAtariColorRegisters()> QueryBaseRegisters;
    std::function<bool()> QueryPmgEditActive;

    // Controls of the main window, set as the program's change, never as the user's.
    std::function<std::int32_t()> QueryEditModeIndex; // -1: no combo
    std::function<void(std::int32_t AIndex)> SetEditModeIndex;
    std::function<void(TIconButtonId ASender)> EditModeChanged;
    std::function<std::int32_t()> QueryMaskOpacity; // -1: no track bar
    std::function<void(std::int32_t AValue)> SetMaskOpacityTrack;
    std::function<void(TIconButtonId ASender)> MaskOpacityChanged;
    std::function<void(std::int32_t AIndex)> SetPaletteComboIndex;
    std::function<void(TIconButtonId AButton, bool ADown)> SetButtonDown;

    // Commands of the main window.
    std::function<void(std::int32_t AZoomIndex, bool AKeepCentre)> SetZoom;
    std::function<void(TAtariGraphicsMode AMode, bool AProportional)> SetGraphicsMode;
    std::function<void(const TAtariScreenGeometry& AGeometry)> SetScreenGeometry;
    std::function<void(const TClearImageOption& AOption)> ExecuteClear;
    std::function<void(const TCharacterAttributeOption& AOption)> ExecuteCharacterAttribute;
    std::function<void(bool ASelectionOnly)> ClearPmgScope;
    std::function<void()> BrushChanged;
    std::function<void()> ToggleFullScreen;

    // The document workflow.
    std::function<void()> ExecuteNew;
    std::function<void()> ExecuteOpen;
    std::function<void()> ExecuteSave;
    std::function<void()> ExecutePackedImport;
    std::function<void()> ExecutePackedExport;
    std::function<void()> ExecutePngExport;
    std::function<void()> ExecuteMaskImport;
    std::function<void()> ExecuteMaskExport;

    // Dialogs; true when confirmed.
    std::function<bool(std::int32_t ACount, std::array<std::uint8_t, 16>& AMap)> ShowRemapColorsDialog;
    std::function<bool(TAtariColorRegisters& ARegisters)> ShowGtiaRegistersDialog;
    std::function<bool(std::string& AFileName)> ChoosePaletteFile;

    // Windows and commands of other features.
    std::function<void(TIconButtonId AButton)> ShowCharacterPreview;
    std::function<void(TIconButtonId AButton)> ShowSettings;
    std::function<void()> OpenHelp;
    std::function<void()> ShowAbout;
    std::function<void(TIconButtonId AButton)> ToggleThumbnail;
    std::function<void()> TogglePmgWindow;
    std::function<void()> TogglePmgSolo;
    std::function<void(int AObject)> TogglePmgEditObject;
    std::function<void(int ALine)> EditDliColors;
    std::function<bool()> QueryDliColorWindowVisible;
    std::function<void()> CloseDliColorWindow;
    std::function<void(int ALine)> AddDliEntryAtLine;
    std::function<void()> HideDliMarkerHint;
    std::function<void()> RefreshDliWindows;
    std::function<void(TIconButtonId AButton)> ShowTileSetList;
    std::function<void(TIconButtonId AButton)> ShowScreenList;
    std::function<void(bool ALayoutView)> ChangeScreenView;
    std::function<void(TIconButtonId AButton)> ShowWorldMapList;
    std::function<void()> RefreshScreenPreview;
    std::function<void(TCharacterPreviewAction AAction)> ExecuteCharacterPreviewAction;
    std::function<void(TStampSourceKind AKind)> SelectStampSource;
    // The tile-set commands act on the tile preview, which is shown first.
    std::function<void()> ShowTilePreview;
    std::function<void(int AIndex)> ExecuteTileSetCommand;
    // Screen entries but the properties: new, load, duplicate, rename, save, delete by the menu's index.
    std::function<void(int AIndex)> ExecuteScreenAssetCommand;
    std::function<void()> EditScreenProperties;
    // The guides button: the guide coordinator shows or hides the active screen's guides.
    std::function<void()> ToggleCanvasGuides;
    std::function<void(int AIndex)> ExecuteWorldMapOption;
    std::function<void()> EditBrushLibrary;
    // Whether the tile or screen-layout grid has a selection.
    std::function<bool()> QueryActiveGridHasSelection;
};

// The collaborators; any may be missing and its commands then do nothing.
struct TMainIconCommandParts {
    TAtariPalette* Palette = nullptr;
    TMainCanvasController* MainCanvas = nullptr;
    TGraphicsWorkspaceHost* GraphicsWorkspace = nullptr;
    TDliWorkspaceController* DliWorkspace = nullptr;
    TWorkspaceStateController* WorkspaceState = nullptr;
    TMainDocumentGeometryCoordinator* Geometry = nullptr;
    TMainToolOptionCoordinator* ToolOptions = nullptr;
    TBrushDefinition* BrushDefinition = nullptr;
};

class TMainIconCommandCoordinator {
public:
    // Raises EArgumentNilException without a session.
    TMainIconCommandCoordinator(TEditorSession* ASession, TMainIconCommandPort APort, TMainIconCommandParts AParts = {});

    // The window's state record, read at each use.
    void AttachState(TMainFormState* AState) { FState = AState; }

    void ExecuteIcon(TIconButtonId AButton, const TMainCommandSender& ASender);
    // False for an action that is no option, or whose work has no one to do it.
    bool ExecuteOption(TShortcutAction AAction);
    void ExecutePmg(TShortcutAction AAction, int APmgIndex);
    void ExecuteDli(TShortcutAction AAction);
    void SelectColor(int ASlot);

private:
    void ClearMaskCommand();
    void AutoMaskCommand();
    void RemapColorsCommand();
    void GtiaRegistersCommand();
    void ToggleGridCommand(TIconButtonId AButton);
    void ToggleEditModeCommand(TIconButtonId AButton);
    void ToggleMaskOverlayCommand(TIconButtonId AButton);
    void LoadPaletteCommand();
    bool HasAnySelection() const;
    bool HasCanvasSelection() const;

    TEditorSession* FSession;
    TMainIconCommandPort FPort;
    TMainIconCommandParts FParts;
    TMainFormState* FState = nullptr;
};

} // namespace orvik
