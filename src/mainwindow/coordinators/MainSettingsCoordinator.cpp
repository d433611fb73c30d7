/*
 * Moves the editor's preferences between the settings file, the live objects and the settings
 * dialog. Loading lays the file's values over a snapshot of the running state and pushes the
 * result out; saving takes a new snapshot and writes it. The snapshot of the last load is kept, so
 * a value whose owner is not connected is saved again as it was read. Palettes take a second step:
 * loading only records the wanted name, and the palette list must be built afterwards to open the
 * file. The dialog works on copies, and an apply plan says which costly changes have to be carried
 * out.
 */
#include "mainwindow/coordinators/MainSettingsCoordinator.h"

#include "dli_pmg/DliWorkspaceController.h"
#include "model/AtariPalette.h"
#include "model/BrushDefinition.h"
#include "model/DrawingToolPatterns.h"
#include "model/EditorSession.h"
#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/TextFiles.h"
#include "shell/AppFont.h"
#include "shell/IconLayout.h"
#include "shell/RetroLook.h"
#include "shell/ShortcutProfiles.h"
#include "workspaces/StampWorkspaceController.h"
#include "workspaces/WorldMapWorkspaceController.h"

#include <exception>
#include <iostream>

namespace orvik::main_settings_coordinator_cpp {
namespace {

namespace fs = std::filesystem;

// Written before the four character items existed: it meant every item there was.
constexpr std::int32_t OldAllStatusInfoBits = 255;

// Gives a path in one comparable form. The folding works on the text alone, so the file need not
// exist and links are not followed: with /home/u as the current directory, "pal/../x.act" becomes
// "/home/u/x.act".
std::string FullPath(const std::string& AFileName)
{
    // The error code keeps absolute() from reporting a failure by exception; on an error the name
    // is normalised as given.
    std::error_code ec;
    const fs::path full = fs::absolute(fs::path(AFileName), ec);
    return (ec ? fs::path(AFileName) : full).lexically_normal().string();
}

// Letter case is ignored, so /P/A.act and /p/a.act count as the same file.
bool SameFullPath(const std::string& A, const std::string& B) { return SameAsciiText(FullPath(A), FullPath(B)); }

// Tells the two forms of a stored palette name apart: "x.act" is looked up by name in the palette
// list, while "pal/x.act" or "./x.act" is taken as a location.
bool HoldsPath(const std::string& AFileName) { return fs::path(AFileName).has_parent_path(); }

std::string FileNameOf(const std::string& AFileName) { return fs::path(AFileName).filename().string(); }

// Finds the first entry that is the same file once both names are made absolute, or -1.
// PaletteFileSetting uses it to decide whether a bare name is enough.
int IndexOfFullPath(const std::vector<std::string>& AFiles, const std::string& AFileName)
{
    for (std::size_t i = 0; i < AFiles.size(); ++i)
        if (SameFullPath(AFiles[i], AFileName))
            return static_cast<int>(i);
    return -1;
}

// Compares the last path component only. If two folders hold a file of the same name, the first
// one listed wins.
int IndexOfFileName(const std::vector<std::string>& AFiles, const std::string& AName)
{
    for (std::size_t i = 0; i < AFiles.size(); ++i)
        if (SameAsciiText(FileNameOf(AFiles[i]), AName))
            return static_cast<int>(i);
    return -1;
}

// "altirra.act" in any letter case (the last one if several), else the first file.
int DefaultPaletteIndex(const std::vector<std::string>& AFiles)
{
    // An empty list gives -1, which LoadPaletteList takes as nothing to load.
    int index = AFiles.empty() ? -1 : 0;
    for (std::size_t i = 0; i < AFiles.size(); ++i)
        if (SameAsciiText(FileNameOf(AFiles[i]), "altirra.act"))
            index = static_cast<int>(i);
    return index;
}

// Runs a port slot if it is filled; an empty std::function would throw when called. The arguments
// are worked out in either case, so they must not depend on the slot being there.
template <class F, class... A>
void Call(const F& ASlot, A&&... AArgs)
{
    if (ASlot)
        ASlot(std::forward<A>(AArgs)...);
}

// The slot's answer, else the fallback.
template <class T, class F>
T Query(const F& ASlot, const T& AFallback)
{
    // The fallback decides the result type and the slot's answer is converted to it, so a fallback
    // of -1 makes the answer an int.
    return ASlot ? static_cast<T>(ASlot()) : AFallback;
}

} // namespace
} // namespace orvik::main_settings_coordinator_cpp

namespace orvik {

using namespace main_settings_coordinator_cpp;

TMainSettingsCoordinator::TMainSettingsCoordinator(
    TEditorSession& ASession, TAtariPalette& APalette, std::vector<std::string>& APaletteFiles,
    TShortcutProfileManager& AShortcutProfiles, TStampWorkspaceController& AStampWorkspace,
    TWorldMapWorkspaceController& AWorldMapWorkspace, TDliWorkspaceController& ADliWorkspace,
    TBrushDefinition& ABrushDefinition, TDrawingToolPatternState& ADrawingPatternState,
    const TMainSettingsState& AState, TMainSettingsPort APort)
    : FSession(ASession), FPalette(APalette), FPaletteFiles(APaletteFiles), FShortcutProfiles(AShortcutProfiles),
      FStampWorkspace(AStampWorkspace), FWorldMapWorkspace(AWorldMapWorkspace), FDliWorkspace(ADliWorkspace),
      FBrushDefinition(ABrushDefinition), FDrawingPatternState(ADrawingPatternState), FState(AState),
      FPort(std::move(APort))
{
    // Later code uses the form state without testing it, so a null pointer is refused here and not
    // at the first load or save.
    if (FState.Form == nullptr)
        throw EArgumentNilException("AState.Form");
}

// Restores fonts, workspace, shortcuts and view settings, in that order. The palette file is not
// opened here; LoadPaletteList does that from the name recorded on the way, so it has to run after
// this.
void TMainSettingsCoordinator::Load()
{
    const fs::path file = SettingsFilePath();
    LoadAppFontSetting(file);
    Call(FPort.TextToolLoadSettings, file);
    // The form takes the name that the font module reports after loading, not the text in the
    // file.
    FState.Form->AppFontName = AppFontName();

    // The present state is the starting point for the reader. Palette and profile are reset first,
    // because the snapshot filled them from what is active now, and that must not pass for a
    // stored choice.
    TAppWorkspaceSettings workspace = CaptureWorkspaceSettings();
    workspace.PaletteFileName.clear();
    workspace.ShortcutProfileId = "default";
    ReadWorkspaceSettings(file, SettingsSizeLimit, workspace);
    // Kept for CaptureWorkspaceSettings, which begins with this copy.
    FLoadedWorkspace = workspace;
    ApplyWorkspaceSettings(workspace);

    std::string warning;
    FShortcutProfiles.Load(workspace.ShortcutProfileId, warning);
    // Fetched after the profiles are loaded, since loading decides which one is active.
    SetActiveShortcutProfile(FShortcutProfiles.ActiveProfile());
    if (!warning.empty())
        std::cerr << "ORV keyboard profiles: " << warning << '\n';

    TEditorViewSettings view = CaptureEditorSettings();
    ReadEditorSettings(file, IconLayoutFilePath(), SettingsSizeLimit, view);
    // Only the exact old value is widened: 255 becomes the full mask, while 254, with one item
    // switched off, stays 254.
    if (view.StatusInfoMask == OldAllStatusInfoBits)
        view.StatusInfoMask = AllStatusInfoBits;
    // Stored after the widening, so a save without a status bar slot writes the new mask and not
    // the old 255.
    FLoadedStatusInfoMask = view.StatusInfoMask;
    ApplyEditorSettings(view);
}

// Collects all settings as text lines and writes them in one go at the end. If a capture or a slot
// throws before that, the settings file has not been touched.
void TMainSettingsCoordinator::Save()
{
    // Must come before the captures below, which ask the same feature for its map index and
    // preview settings.
    Call(FPort.TileMapCaptureWindowSettings);
    TSettingLines lines;
    FormatEditorSettings(lines, CaptureEditorSettings());
    const TMainFormState& form = *FState.Form;
    SetSettingText(lines, "color_register_bar_visible", form.ColorRegisterBarVisible ? "1" : "0");
    SetSettingText(lines, "dli_timing_bar_visible", FDliWorkspace.TimingBarVisible() ? "1" : "0");
    SetSettingText(lines, "app_font", form.AppFontName);
    // Without a language slot no language line is handed to the writer, instead of an empty one.
    if (FPort.CurrentLanguageId)
        SetSettingText(lines, "language", FPort.CurrentLanguageId());
    WriteWorkspaceSettings(lines, CaptureWorkspaceSettings());
    Call(FPort.TextToolAppendSettings, lines);
    Call(FPort.WindowsSavePositions, lines);
    WriteSettingsSection(SettingsFilePath(), lines);
}

// Fills the palette combo and loads the starting palette. The choice falls on the configured file
// if the list has it, else on the default; a configured file outside the list is loaded on top of
// that.
void TMainSettingsCoordinator::LoadPaletteList()
{
    FPaletteFiles = TAtariPalette::FindPaletteFiles();
    int index = DefaultPaletteIndex(FPaletteFiles);
    if (FPort.PaletteComboSetItems) {
        std::vector<std::string> items;
        items.reserve(FPaletteFiles.size());
        for (const std::string& file : FPaletteFiles)
            items.push_back(fs::path(file).stem().string());
        // The names stand in the same order as the files, so a combo index can be used directly as
        // an index into FPaletteFiles.
        FPort.PaletteComboSetItems(items, index);
    }

    const std::string configured(FState.Form->ConfiguredPaletteFileName);
    const bool holdsPath = HoldsPath(configured);
    if (!configured.empty()) {
        // A bare name is looked for in whatever folder the list found it, while a name with a path
        // matches only that very file.
        const int match =
            holdsPath ? IndexOfFullPath(FPaletteFiles, configured) : IndexOfFileName(FPaletteFiles, configured);
        if (match >= 0)
            index = match;
    }
    if (index >= 0)
        LoadPaletteByIndex(index);

    std::error_code ec;
    // Reached with effect only for an existing file with a path that was not just loaded. With a
    // default at index 2 and "/p/x.act" configured but unlisted, entry 2 is loaded and selected
    // first, then x.act replaces its colours and the combo goes to -1.
    if (holdsPath && fs::is_regular_file(configured, ec) &&
        !(index >= 0 && SameFullPath(FPaletteFiles[static_cast<std::size_t>(index)], configured))) {
        FPalette.LoadFromActFile(configured);
        Call(FPort.PaletteComboSetItemIndex, -1);
    }
}

// Loads a listed palette and refreshes what shows its colours. The load comes first, so if it
// throws, neither the combo nor the views are touched.
void TMainSettingsCoordinator::LoadPaletteByIndex(int AIndex)
{
    // An index of -1, meaning no selection, or one past the end leaves the current palette in
    // place.
    if (AIndex < 0 || static_cast<std::size_t>(AIndex) >= FPaletteFiles.size())
        return;
    FPalette.LoadFromActFile(FPaletteFiles[static_cast<std::size_t>(AIndex)]);
    Call(FPort.PaletteComboSetItemIndex, AIndex);
    Call(FPort.UpdateSlotPanels);
    Call(FPort.DliRefreshWindows);
    Call(FPort.PmgRefreshWindow);
    Call(FPort.ScreenRefreshPreview);
    Call(FPort.InvalidateViews);
}

// Saves at once, so the choice does not wait for another save. An index out of range loads nothing
// but still saves; an exception from the load skips the save.
void TMainSettingsCoordinator::PaletteChanged(int AItemIndex)
{
    LoadPaletteByIndex(AItemIndex);
    Save();
}

// Turns the loaded palette into the text that LoadPaletteList understands: a bare name for a
// listed file, the full path for any other, and empty if the palette came from no file. With
// "/p/x.act" in the list the result is "x.act".
std::string TMainSettingsCoordinator::PaletteFileSetting() const
{
    const std::string& file = FPalette.FileName();
    if (file.empty())
        return {};
    return IndexOfFullPath(FPaletteFiles, file) >= 0 ? FileNameOf(file) : FullPath(file);
}

// Builds the workspace snapshot for saving and for the start of a load.
TAppWorkspaceSettings TMainSettingsCoordinator::CaptureWorkspaceSettings() const
{
    const TMainFormState& form = *FState.Form;
    // Starting from the loaded values matters for the Query lines below: they pass the field
    // itself as fallback, so a missing slot keeps what the file said.
    TAppWorkspaceSettings s = FLoadedWorkspace;
    s.PaletteFileName = PaletteFileSetting();
    s.BrushDefinition = FBrushDefinition.Serialize();
    s.DrawingToolPatterns = FDrawingPatternState.Serialize();
    const TShortcutProfile* profile = FShortcutProfiles.ActiveProfile();
    // Without an active profile the same id is stored that Load starts from.
    s.ShortcutProfileId = profile != nullptr ? profile->Id() : "default";
    s.ColorRegisterBarVisible = form.ColorRegisterBarVisible;
    s.DliTimingBarVisible = FDliWorkspace.TimingBarVisible();
    s.RollStep = form.RollStep;
    s.ScalpelMode = form.ScalpelMode;
    s.ScalpelMagneticConnectedOnly = form.ScalpelMagneticConnectedOnly;
    s.OverscanGeometry = form.LastOverscanGeometry;
    s.SelectedTileSetIndex = FStampWorkspace.SelectedTileSetIndex();
    s.SelectedTileIndex = FStampWorkspace.SelectedTileIndex();
    s.StampSource = FStampWorkspace.SourceKind();
    s.SelectedMapIndex = Query(FPort.TileMapSelectedMapIndex, s.SelectedMapIndex);
    s.SelectedWorldMapId = FWorldMapWorkspace.SelectedMapId();
    s.SelectedWorldMapScreenId = FWorldMapWorkspace.SelectedScreenId();
    s.WorldMapTool = FWorldMapWorkspace.Tool();
    s.MapTool = form.MapTool;
    s.TilePreviewScale = Query(FPort.TileMapTilePreviewScale, s.TilePreviewScale);
    s.TilePreviewCompact = Query(FPort.TileMapTilePreviewCompact, s.TilePreviewCompact);
    s.AtariExportUseSource = Query(FPort.DocumentWorkflowAtariExportUseSource, s.AtariExportUseSource);
    s.AtariSourceOptions = Query(FPort.DocumentWorkflowAtariSourceOptions, s.AtariSourceOptions);
    return s;
}

// Pushes a workspace snapshot to its owners, the mirror of CaptureWorkspaceSettings; a new setting
// needs a line in both, or it is lost on one of the two ways.
void TMainSettingsCoordinator::ApplyWorkspaceSettings(const TAppWorkspaceSettings& s)
{
    TMainFormState& form = *FState.Form;
    // Only the name is noted here, for LoadPaletteList to resolve.
    form.ConfiguredPaletteFileName = s.PaletteFileName;
    // Texts that do not read leave the brush and the patterns as they were.
    FBrushDefinition.Deserialize(s.BrushDefinition);
    FDrawingPatternState.Deserialize(s.DrawingToolPatterns);
    // The pattern state reports an old setting in which solid was a pattern; it is now a kind of
    // the brush. This has to follow the brush's own Deserialize, which could otherwise overwrite
    // the kind.
    if (FDrawingPatternState.LegacySolidPattern())
        FBrushDefinition.SetPatternKind(TBrushPatternKind::bpkSolid);
    form.ColorRegisterBarVisible = s.ColorRegisterBarVisible;
    FDliWorkspace.SetTimingBarVisible(s.DliTimingBarVisible);
    form.RollStep = s.RollStep;
    form.ScalpelMode = s.ScalpelMode;
    form.ScalpelMagneticConnectedOnly = s.ScalpelMagneticConnectedOnly;
    // The form holds the scalpel settings for saving, and the graphics feature is told separately.
    Call(FPort.GraphicsSetScalpelMode, s.ScalpelMode);
    Call(FPort.GraphicsSetScalpelMagneticConnectedOnly, s.ScalpelMagneticConnectedOnly);
    form.LastOverscanGeometry = s.OverscanGeometry;
    FStampWorkspace.SetSelectedTileSetIndex(s.SelectedTileSetIndex);
    FStampWorkspace.SetSelectedTileIndex(s.SelectedTileIndex);
    FStampWorkspace.SetSourceKind(s.StampSource);
    Call(FPort.TileMapSetSelectedMapIndex, s.SelectedMapIndex);
    FWorldMapWorkspace.SetSelectedMapId(s.SelectedWorldMapId);
    FWorldMapWorkspace.SetSelectedScreenId(s.SelectedWorldMapScreenId);
    FWorldMapWorkspace.SetTool(s.WorldMapTool);
    form.MapTool = s.MapTool;
    Call(FPort.TileMapSetTilePreviewScale, s.TilePreviewScale);
    Call(FPort.TileMapSetTilePreviewCompact, s.TilePreviewCompact);
    Call(FPort.DocumentWorkflowSetAtariExportUseSource, s.AtariExportUseSource);
    Call(FPort.DocumentWorkflowSetAtariSourceOptions, s.AtariSourceOptions);
}

// Gathers the view settings from three owners: the form, the session for the tile size, and the
// DLI workspace for its overlay.
TEditorViewSettings TMainSettingsCoordinator::CaptureEditorSettings() const
{
    const TMainFormState& form = *FState.Form;
    TEditorViewSettings v;
    v.TileGridVisible = form.TileGridVisible;
    v.PixelGridVisible = form.PixelGridVisible;
    v.TileWidth = FSession.TileWidth();
    v.TileHeight = FSession.TileHeight();
    v.PixelGridColor = form.PixelGridColor;
    v.TileGridColor = form.TileGridColor;
    v.CharacterGridColor = form.CharacterGridColor;
    v.SelectionColor = form.SelectionColor;
    v.ThumbnailViewColor = form.ThumbnailViewColor;
    v.MaskOverlayColor = form.MaskOverlayColor;
    v.KeyboardCursorColor = form.KeyboardCursorColor;
    v.MaskOpacity = form.MaskOpacity;
    v.ThumbnailPixelIndex = form.ThumbnailPixelIndex;
    v.ThumbnailAlwaysOnTop = form.ThumbnailAlwaysOnTop;
    v.AutoMaskBorder = form.AutoMaskBorder;
    // A window that never had a style shows the platform's own.
    v.VclStyle = form.AppStyleName.empty() ? std::string(SystemStyleName) : form.AppStyleName;
    v.VclStyleFile = form.AppStyleFileName;
    // The mode travels as a number and ApplyEditorSettings casts it back, so renumbering
    // TIconColorMode would change what stored values mean.
    v.IconColorMode = static_cast<std::int32_t>(form.IconColorMode);
    v.IconColor = form.IconColor;
    v.MouseWheelZoom = form.MouseWheelZoom;
    v.CharacterPreviewAlwaysOnTop = form.CharacterPreviewAlwaysOnTop;
    v.CharacterGridVisible = form.CharacterCellGridVisible;
    v.CharacterAttributeOverlayVisible = form.CharacterAttributeOverlayVisible;
    v.CharacterOccurrenceOverlayVisible = form.CharacterOccurrenceOverlayVisible;
    v.DliOverlayVisible = FDliWorkspace.OverlayVisible();
    v.PmgViewVisible = form.PmgViewVisible;
    // Without a status bar to ask, the mask from the last load is passed on, so saving does not
    // lose it.
    v.StatusInfoMask =
        FPort.ShellStatusItems ? StatusItemsToMask(FPort.ShellStatusItems()) : FLoadedStatusInfoMask;
    return v;
}

// Stores the values with their owners but repaints nothing itself. The style and the icon colours
// are only recorded in the form here; ApplyAppearancePlan is where a change of them is carried
// out.
void TMainSettingsCoordinator::ApplyEditorSettings(const TEditorViewSettings& v)
{
    TMainFormState& form = *FState.Form;
    form.TileGridVisible = v.TileGridVisible;
    form.PixelGridVisible = v.PixelGridVisible;
    FSession.SetTileWidth(v.TileWidth);
    FSession.SetTileHeight(v.TileHeight);
    form.PixelGridColor = v.PixelGridColor;
    form.TileGridColor = v.TileGridColor;
    form.CharacterGridColor = v.CharacterGridColor;
    form.SelectionColor = v.SelectionColor;
    form.ThumbnailViewColor = v.ThumbnailViewColor;
    form.MaskOverlayColor = v.MaskOverlayColor;
    form.KeyboardCursorColor = v.KeyboardCursorColor;
    form.MaskOpacity = v.MaskOpacity;
    form.ThumbnailPixelIndex = v.ThumbnailPixelIndex;
    form.ThumbnailAlwaysOnTop = v.ThumbnailAlwaysOnTop;
    form.AutoMaskBorder = v.AutoMaskBorder;
    form.AppStyleName = v.VclStyle;
    form.AppStyleFileName = v.VclStyleFile;
    form.IconColorMode = static_cast<TIconColorMode>(v.IconColorMode);
    form.IconColor = v.IconColor;
    form.MouseWheelZoom = v.MouseWheelZoom;
    form.CharacterPreviewAlwaysOnTop = v.CharacterPreviewAlwaysOnTop;
    form.CharacterCellGridVisible = v.CharacterGridVisible;
    form.CharacterAttributeOverlayVisible = v.CharacterAttributeOverlayVisible;
    form.CharacterOccurrenceOverlayVisible = v.CharacterOccurrenceOverlayVisible;
    FDliWorkspace.SetOverlayVisible(v.DliOverlayVisible);
    form.PmgViewVisible = v.PmgViewVisible;
    Call(FPort.ShellSetStatusItems, StatusItemsFromMask(v.StatusInfoMask));
}

// Takes the state as it is before the dialog opens. ShowDialog compares the edited values with it,
// so a field left out here could not be recognised as changed.
TAppAppearanceSettings TMainSettingsCoordinator::CaptureAppearanceSettings() const
{
    const TMainFormState& form = *FState.Form;
    TAppAppearanceSettings a;
    a.LanguageId = Query(FPort.CurrentLanguageId, std::string());
    a.PaletteItemIndex = Query(FDialogPort.PaletteComboItemIndex, -1);
    a.PixelGridColor = form.PixelGridColor;
    a.TileGridColor = form.TileGridColor;
    a.CharacterGridColor = form.CharacterGridColor;
    a.SelectionColor = form.SelectionColor;
    a.ThumbnailViewColor = form.ThumbnailViewColor;
    a.IconColor = form.IconColor;
    a.MaskOverlayColor = form.MaskOverlayColor;
    a.KeyboardCursorColor = form.KeyboardCursorColor;
    a.AppStyleName = form.AppStyleName;
    a.AppStyleFileName = form.AppStyleFileName;
    a.AppFontName = form.AppFontName;
    a.IconColorMode = form.IconColorMode;
    a.MouseWheelZoom = form.MouseWheelZoom;
    a.ColorRegisters = FSession.ColorRegisters();
    return a;
}

// Runs the settings dialog and returns true once its values are applied and saved. A missing
// dialog slot or a dialog that is not confirmed returns false, with nothing applied or saved here.
bool TMainSettingsCoordinator::ShowDialog()
{
    const TAppAppearanceSettings current = CaptureAppearanceSettings();
    TEditorSettingsValues values = EditorSettingsValuesFromAppearance(current);
    std::vector<std::string> paletteNames;
    for (const std::string& file : FPaletteFiles) paletteNames.push_back(fs::path(file).stem().string());
    if (!FDialogPort.ShowSettingsDialog || !FDialogPort.ShowSettingsDialog(paletteNames, values)) return false;

    // The profiles may have changed under a stroke or a held key.
    Call(FDialogPort.FinishBrushStroke);
    // Held input and commands are reset before the active profile is set again, so nothing begun
    // under the old shortcuts goes on under the new ones.
    Call(FDialogPort.ResetTransientInput);
    Call(FDialogPort.ResetCommands);
    SetActiveShortcutProfile(FShortcutProfiles.ActiveProfile());
    Call(FDialogPort.UpdateShortcutHints);

    // The plan is built from the state before and the values after the dialog, so steps such as
    // reloading the palette run only where the two differ.
    ApplyAppearancePlan(BuildSettingsApplyPlan(current, values));

    Call(FDialogPort.RefreshIcons);
    Call(FDialogPort.UpdateTopModeButtons);
    Call(FPort.UpdateSlotPanels);
    Call(FPort.InvalidateViews);
    Call(FDialogPort.UpdateStatus);
    // Comes last, so the file gets what was really put into effect, such as the style name that
    // ApplyAppStyle returned.
    Save();
    return true;
}

// Carries out the dialog's result. Language, palette, style, font and colour registers are touched
// only if the plan marks them as changed; plain colours and switches are simply stored each time.
void TMainSettingsCoordinator::ApplyAppearancePlan(const TAppSettingsApplyPlan& APlan)
{
    using enum TAppSettingsChange;
    const TAppAppearanceSettings& s = APlan.Settings;
    const TAppSettingsChanges changes = APlan.Changes;
    TMainFormState& form = *FState.Form;

    if (changes.Contains(apcLanguage) && FDialogPort.ChangeAppLanguage) {
        try {
            // If this throws, the open windows keep their texts, the user gets a message and the
            // remaining settings are still applied.
            FDialogPort.ChangeAppLanguage(s.LanguageId);
            Call(FDialogPort.RetextOpenWindows);
        } catch (const std::exception& e) {
            AppMessageDlgFmt("language.change.error", "Nie mozna zmienic jezyka: %s", {std::string(e.what())},
                             TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        }
    }
    if (changes.Contains(apcPalette)) {
        try {
            // A file picked by name takes precedence over the list index. If the name is blank and
            // the index is -1, no palette is loaded.
            if (!TrimBlanks(s.PaletteFileName).empty()) {
                FPalette.LoadFromActFile(s.PaletteFileName);
                Call(FPort.PaletteComboSetItemIndex, -1);
                // A palette file picked by name also marks the session as modified; the branch for
                // listed palettes makes no such call. Slot panels and views are not refreshed here
                // because ShowDialog does that after the plan.
                FSession.SetModified(true);
                Call(FPort.DliRefreshWindows);
                Call(FPort.PmgRefreshWindow);
                Call(FPort.ScreenRefreshPreview);
            } else if (s.PaletteItemIndex >= 0) {
                LoadPaletteByIndex(s.PaletteItemIndex);
            }
        } catch (const std::exception& e) {
            // The palette stays as it was; the other settings still apply.
            AppMessageDlg(e.what(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        }
    }
    form.AppStyleName = s.AppStyleName;
    form.AppStyleFileName = s.AppStyleFileName;
    // The requested name is replaced by the one ApplyAppStyle returns, so the form and the next
    // save hold that answer.
    if (changes.Contains(apcStyle) && FDialogPort.ApplyAppStyle) form.AppStyleName = FDialogPort.ApplyAppStyle(s.AppStyleName);
    if (changes.Contains(apcFont)) {
        SetAppFontName(s.AppFontName);
        Call(FDialogPort.ApplyAppFontToAllForms);
    }
    // Read back even if the font did not change, so the form always holds the name that the font
    // module reports.
    form.AppFontName = AppFontName();

    form.PixelGridColor = s.PixelGridColor;
    form.TileGridColor = s.TileGridColor;
    form.CharacterGridColor = s.CharacterGridColor;
    form.SelectionColor = s.SelectionColor;
    form.ThumbnailViewColor = s.ThumbnailViewColor;
    form.MaskOverlayColor = s.MaskOverlayColor;
    form.KeyboardCursorColor = s.KeyboardCursorColor;
    form.IconColor = s.IconColor;
    form.IconColorMode = s.IconColorMode;
    form.MouseWheelZoom = s.MouseWheelZoom;
    // Runs after the new icon values are stored and before the docking refresh below, which can
    // then draw with the new appearance.
    Call(FDialogPort.SetIconAppearance, s.IconColorMode, s.IconColor);

    if (changes.Contains(apcColorRegisters)) {
        FSession.SetColorRegisters(s.ColorRegisters);
        Call(FDialogPort.ColorRegistersChanged);
    }
    if (changes.Contains(apcStyle) || changes.Contains(apcFont) || changes.Contains(apcIcons)) {
        Call(FDialogPort.RefreshDockingAppearance);
        Call(FDialogPort.InvalidatePanels);
    }
    // A change of icons alone does not need a new character preview, so apcIcons is left out of
    // this test.
    if (changes.Contains(apcStyle) || changes.Contains(apcFont)) Call(FDialogPort.RefreshCharacterPreview);
}

// Refreshes the controls and windows that need it after a change of texts. It changes no setting
// and saves nothing, and empty slots are passed over, so it can run before all windows are
// connected.
void TMainSettingsCoordinator::TextsChanged()
{
    Call(FDialogPort.RebuildStatusPopup);
    Call(FDialogPort.UpdateBrushQuickControls);
    Call(FDialogPort.UpdatePmgEditButtons);
    Call(FDialogPort.UpdateWindowCaption);
    Call(FDialogPort.UpdateStatus);
    Call(FPort.InvalidateViews);
    Call(FDialogPort.TileMapRefreshMapList);
    Call(FDialogPort.TileMapRefreshTilePreview);
    Call(FPort.ScreenRefreshPreview);
    Call(FPort.DliRefreshWindows);
    Call(FPort.PmgRefreshWindow);
    Call(FDialogPort.RefreshDockingAppearance);
    Call(FDialogPort.UpdateShortcutHints);
    Call(FDialogPort.RefreshCharacterPreview);
}

} // namespace orvik
