#pragma once
// Moves the user's settings between section [Settings] of the settings file and the live objects of
// the main window, and keeps the palette list and its combo. Main thread only.
//
// Collaborators that exist are borrowed by reference; the others, and the window's own controls,
// are reached through the port. An empty slot is skipped. A value that is captured through an
// empty query slot keeps what the last Load read, so a save without that collaborator loses nothing.
//
// A settings file that cannot be read or written never stops the work: the settings store keeps
// what cannot be written for the run and tells the person once (platform/SettingsStore.h).
#include "mainwindow/MainFormState.h"
#include "mainwindow/StatusInfoItems.h"
#include "model/AtariSourceExportOptions.h"
#include "model/ScalpelSelection.h"
#include "shell/SettingsApplyPlan.h"
#include "shell/SettingsFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orvik {

class TAtariPalette;
class TBrushDefinition;
class TDliWorkspaceController;
class TDrawingToolPatternState;
class TEditorSession;
class TShortcutProfileManager;
class TStampWorkspaceController;
class TWorldMapWorkspaceController;

// Where the coordinator reads and writes the main window's own fields.
struct TMainSettingsState {
    TMainFormState* Form = nullptr;
};

struct TMainSettingsPort {
    // The main form.
    std::function<void()> UpdateSlotPanels;
    std::function<void()> InvalidateViews;
    // The palette combo: all items with the selected index, or the index alone (-1: no item). The
    // program's choice, never reported back as the user's pick.
    std::function<void(const std::vector<std::string>& AItems, int AIndex)> PaletteComboSetItems;
    std::function<void(int AIndex)> PaletteComboSetItemIndex;
    // The icon-bar shell's status items.
    std::function<TStatusInfoItems()> ShellStatusItems;
    std::function<void(TStatusInfoItems AItems)> ShellSetStatusItems;
    // The chosen language id, written as "language".
    std::function<std::string()> CurrentLanguageId;
    // The work-window coordinator writes the window positions and the docking model.
    std::function<void(TSettingLines& ALines)> WindowsSavePositions;
    // The tile and map feature.
    std::function<void()> TileMapCaptureWindowSettings;
    std::function<std::int32_t()> TileMapSelectedMapIndex;
    std::function<void(std::int32_t AValue)> TileMapSetSelectedMapIndex;
    std::function<std::int32_t()> TileMapTilePreviewScale;
    std::function<void(std::int32_t AValue)> TileMapSetTilePreviewScale;
    std::function<bool()> TileMapTilePreviewCompact;
    std::function<void(bool AValue)> TileMapSetTilePreviewCompact;
    // The screen, DLI and PMG features show the palette.
    std::function<void()> ScreenRefreshPreview;
    std::function<void()> DliRefreshWindows;
    std::function<void()> PmgRefreshWindow;
    // The document workflow remembers the last Atari source export.
    std::function<bool()> DocumentWorkflowAtariExportUseSource;
    std::function<void(bool AValue)> DocumentWorkflowSetAtariExportUseSource;
    std::function<TAtariSourceExportOptions()> DocumentWorkflowAtariSourceOptions;
    std::function<void(const TAtariSourceExportOptions& AValue)> DocumentWorkflowSetAtariSourceOptions;
    // The graphics workspace host's scalpel.
    std::function<void(TScalpelInputMode AValue)> GraphicsSetScalpelMode;
    std::function<void(bool AValue)> GraphicsSetScalpelMagneticConnectedOnly;
    // The text tool feature keeps its own keys.
    std::function<void(const std::filesystem::path& ASettingsFile)> TextToolLoadSettings;
    std::function<void(TSettingLines& ALines)> TextToolAppendSettings;
};

// The settings window and what its answer changes in the running program; an empty slot is skipped.
struct TMainSettingsDialogPort {
    // Runs the settings window on the values (the palette list's names given); true on OK, with the
    // shortcut profiles already taken over by the live manager.
    std::function<bool(const std::vector<std::string>& APaletteNames, TEditorSettingsValues& AValues)> ShowSettingsDialog;
    // The palette combo's item, -1 for none.
    std::function<int()> PaletteComboItemIndex;
    // Switches the texts to another language; raises when it cannot.
    std::function<void(const std::string& ALanguageId)> ChangeAppLanguage;
    // Every open window shows the current texts again.
    std::function<void()> RetextOpenWindows;
    // What is running with the old shortcuts ends before the new ones hold.
    std::function<void()> FinishBrushStroke;
    std::function<void()> ResetTransientInput;
    std::function<void()> ResetCommands;
    std::function<void()> UpdateShortcutHints;
    // Activates the style and gives the name of the one now active.
    std::function<std::string(const std::string& AStyleName)> ApplyAppStyle;
    std::function<void()> ApplyAppFontToAllForms;
    // The icon bar's and the DLI windows' icons.
    std::function<void(TIconColorMode AMode, TColor AColor)> SetIconAppearance;
    std::function<void()> RefreshIcons;
    std::function<void()> RefreshDockingAppearance;
    std::function<void()> InvalidatePanels;
    std::function<void()> RefreshCharacterPreview;
    // The session's colour registers were replaced.
    std::function<void()> ColorRegistersChanged;
    std::function<void()> UpdateTopModeButtons;
    std::function<void()> UpdateStatus;
    // Texts that the windows build themselves.
    std::function<void()> RebuildStatusPopup;
    std::function<void()> UpdateBrushQuickControls;
    std::function<void()> UpdatePmgEditButtons;
    std::function<void()> UpdateWindowCaption;
    std::function<void()> TileMapRefreshMapList;
    std::function<void()> TileMapRefreshTilePreview;
};

class TMainSettingsCoordinator {
public:
    // Everything is borrowed. APaletteFiles holds the full paths of the listed palette files.
    // Raises EArgumentNilException without a form state.
    TMainSettingsCoordinator(TEditorSession& ASession, TAtariPalette& APalette,
                             std::vector<std::string>& APaletteFiles, TShortcutProfileManager& AShortcutProfiles,
                             TStampWorkspaceController& AStampWorkspace,
                             TWorldMapWorkspaceController& AWorldMapWorkspace, TDliWorkspaceController& ADliWorkspace,
                             TBrushDefinition& ABrushDefinition, TDrawingToolPatternState& ADrawingPatternState,
                             const TMainSettingsState& AState, TMainSettingsPort APort);

    // Reads every setting into the live objects and activates the keyboard profile named there
    // (the built-in one otherwise). At start-up, before LoadPaletteList.
    void Load();
    // Writes the whole section [Settings]; other sections stay byte for byte. Raises on failure.
    void Save();
    // Lists the palette files, fills the combo and loads the configured palette: a listed one by
    // its name, else a file given by full path (the combo then shows no item), else the default.
    // A palette file that cannot be read raises.
    void LoadPaletteList();
    // Loads entry AIndex of the list and refreshes what shows the palette; nothing for an index
    // outside the list. A file that cannot be read raises and leaves the palette as it was.
    void LoadPaletteByIndex(int AIndex);
    // The user picked entry AItemIndex in the palette combo: loads it and saves the settings; errors
    // of both reach the caller.
    void PaletteChanged(int AItemIndex);

    // The window's slots; copied.
    void ConfigureDialog(TMainSettingsDialogPort APort) { FDialogPort = std::move(APort); }
    // Runs the settings window and re-applies only what changed, then saves; false when cancelled
    // (nothing changes then). A language that cannot be switched to, or a palette that cannot be
    // read, is told and the rest still applies; a failed save raises after everything applied.
    bool ShowDialog();
    TAppAppearanceSettings CaptureAppearanceSettings() const;
    void ApplyAppearancePlan(const TAppSettingsApplyPlan& APlan);
    // The interface texts changed (another language or an override): what windows build from texts
    // themselves is built again.
    void TextsChanged();

private:
    TAppWorkspaceSettings CaptureWorkspaceSettings() const;
    void ApplyWorkspaceSettings(const TAppWorkspaceSettings& ASettings);
    TEditorViewSettings CaptureEditorSettings() const;
    void ApplyEditorSettings(const TEditorViewSettings& ASettings);
    std::string PaletteFileSetting() const;

    TEditorSession& FSession;
    TAtariPalette& FPalette;
    std::vector<std::string>& FPaletteFiles;
    TShortcutProfileManager& FShortcutProfiles;
    TStampWorkspaceController& FStampWorkspace;
    TWorldMapWorkspaceController& FWorldMapWorkspace;
    TDliWorkspaceController& FDliWorkspace;
    TBrushDefinition& FBrushDefinition;
    TDrawingToolPatternState& FDrawingPatternState;
    TMainSettingsState FState;
    TMainSettingsPort FPort;
    TMainSettingsDialogPort FDialogPort;
    // What the last Load read: the values behind empty query slots.
    TAppWorkspaceSettings FLoadedWorkspace;
    std::int32_t FLoadedStatusInfoMask = AllStatusInfoBits;
};

} // namespace orvik
