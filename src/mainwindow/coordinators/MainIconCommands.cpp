/*
 * Turns icon buttons, option entries, PMG and DLI shortcuts and colour keys into work on the
 * editor session. Small commands call a single port slot; larger ones change the session, the
 * window's state record or a collaborator here and then tell the window through the port what to
 * refresh. Where a command here pushes an undo step itself, it does so after the user has agreed
 * and before the first change, so the step holds the old state. Two commands instead hand the push
 * to the graphics workspace as a callback. Apart from the session, what a command needs may be
 * missing, so it is tested before use.
 */
#include "mainwindow/coordinators/MainIconCommands.h"

#include "canvas/GraphicsWorkspaceHost.h"
#include "canvas/MainCanvasController.h"
#include "dli_pmg/DliWorkspaceController.h"
#include "mainwindow/MainFormState.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainCommandRouter.h"
#include "mainwindow/coordinators/MainDocumentGeometryCoordinator.h"
#include "mainwindow/coordinators/MainToolOptionCoordinator.h"
#include "model/AtariPalette.h"
#include "model/BrushDefinition.h"
#include "model/DliColorProgram.h"
#include "model/EditorSession.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/PmgGraphics.h"
#include "platform/AppText.h"
#include "platform/Errors.h"

#include <algorithm>
#include <exception>
#include <span>
#include <utility>

namespace orvik {

namespace {

using enum TIconButtonId;

// For a slot without parameters both overloads fit equally well and the plain function wins over
// the template, so such calls land here.
void IconCommandRun(const std::function<void()>& AAction)
{
    if (AAction) AAction();
}

// The arguments are worked out before the slot is tested, so a query written into the call, such
// as HasAnySelection(), runs even when the slot is empty.
template <typename F, typename... A>
void IconCommandRun(const F& ASlot, A&&... AArguments)
{
    if (ASlot) ASlot(std::forward<A>(AArguments)...);
}

// Anything but Yes, so also closing the box, counts as a refusal.
bool Ask(const std::string& AQuestion)
{
    return AppMessageDlg(AQuestion, TMsgDlgType::mtConfirmation, mbYesNo) == mrYes;
}

// The graphics mode entries of the options, in the popup's order.
constexpr TAtariGraphicsMode OptionModes[] = {
    TAtariGraphicsMode::agmMonoHires,         TAtariGraphicsMode::agmFourColorWide,
    TAtariGraphicsMode::agmFiveColorChar,     TAtariGraphicsMode::agmGtiaNineColor,
    TAtariGraphicsMode::agmGtiaSixteenShades, TAtariGraphicsMode::agmGtiaSixteenColors,
    TAtariGraphicsMode::agmHiresChar,
};

} // namespace

// The parts are copied as bare pointers and stay owned by the caller, so they have to outlive the
// coordinator.
TMainIconCommandCoordinator::TMainIconCommandCoordinator(TEditorSession* ASession, TMainIconCommandPort APort,
                                                         TMainIconCommandParts AParts)
    : FSession(ASession), FPort(std::move(APort)), FParts(AParts)
{
    // Checked once here, because the commands below use FSession without testing it again.
    if (FSession == nullptr)
        throw EArgumentNilException(AppMessageText("Koordynator polecen ikon wymaga sesji edytora."));
}

// Without a canvas controller there is no selection, so commands fall back to their whole scope.
bool TMainIconCommandCoordinator::HasCanvasSelection() const
{
    return FParts.MainCanvas != nullptr && FParts.MainCanvas->GetHasSelection();
}

// The canvas selection decides first. The grid's selection counts only in the tile or screen
// layout workspace, so one left in a grid that is not being worked on does not narrow a command.
bool TMainIconCommandCoordinator::HasAnySelection() const
{
    if (HasCanvasSelection()) return true;
    const TWorkspaceStateController* state = FParts.WorkspaceState;
    return state != nullptr && (state->IsTile() || state->IsScreenLayout()) && FPort.QueryActiveGridHasSelection &&
           FPort.QueryActiveGridHasSelection();
}

// Reports nothing back: a button without a branch or with an empty slot ends quietly, whereas
// ExecuteOption tells its caller whether the action was taken.
void TMainIconCommandCoordinator::ExecuteIcon(TIconButtonId AButton, const TMainCommandSender& ASender)
{
    switch (AButton) {
    case ibNew: IconCommandRun(FPort.ExecuteNew); break;
    case ibOpen: IconCommandRun(FPort.ExecuteOpen); break;
    case ibSave: IconCommandRun(FPort.ExecuteSave); break;
    case ibResizeCanvas:
        if (FParts.Geometry != nullptr) FParts.Geometry->ResizeCanvasCommand();
        break;
    case ibImport2bpp: IconCommandRun(FPort.ExecutePackedImport); break;
    case ibExport2bpp: IconCommandRun(FPort.ExecutePackedExport); break;
    case ibExportPng: IconCommandRun(FPort.ExecutePngExport); break;
    case ibImportMask: IconCommandRun(FPort.ExecuteMaskImport); break;
    case ibExportMask: IconCommandRun(FPort.ExecuteMaskExport); break;
    case ibClearMask: ClearMaskCommand(); break;
    case ibAutoMask: AutoMaskCommand(); break;
    case ibCharacterAttribute:
    case ibZoom:
    case ibGraphicsMode:
    case ibViewMode:
        // A key stands for the button's plain command; only the button itself opens its popup.
        if (ASender.FromIconButton && FParts.ToolOptions != nullptr) FParts.ToolOptions->ShowOptions(AButton);
        break;
    case ibRemapColors: RemapColorsCommand(); break;
    case ibGtiaRegisters: GtiaRegistersCommand(); break;
    // Line -1 names no raster line; ExecuteDli passes a real line, from 0 up, when it wants a
    // certain entry.
    case ibDliColors: IconCommandRun(FPort.EditDliColors, -1); break;
    case ibLoadPalette: LoadPaletteCommand(); break;
    case ibOverscan:
        if (FParts.Geometry != nullptr) FParts.Geometry->ToggleOverscanCommand();
        break;
    case ibCharacterPreview: IconCommandRun(FPort.ShowCharacterPreview, AButton); break;
    case ibThumbnail: IconCommandRun(FPort.ToggleThumbnail, AButton); break;
    // Both grids share one method, which uses the button to pick the flag.
    case ibTileGrid:
    case ibPixelGrid: ToggleGridCommand(AButton); break;
    case ibEditMode: ToggleEditModeCommand(AButton); break;
    case ibMaskOverlay: ToggleMaskOverlayCommand(AButton); break;
    case ibFullScreen: IconCommandRun(FPort.ToggleFullScreen); break;
    case ibSettings: IconCommandRun(FPort.ShowSettings, AButton); break;
    case ibHelp: IconCommandRun(FPort.OpenHelp); break;
    case ibAbout:
        IconCommandRun(FPort.ShowAbout);
        IconCommandRun(FPort.UpdateCaption);
        break;
    case ibPmgSettings: IconCommandRun(FPort.TogglePmgWindow); break;
    case ibTileEditor: IconCommandRun(FPort.ShowTileSetList, AButton); break;
    case ibScreenList: IconCommandRun(FPort.ShowScreenList, AButton); break;
    case ibScreenGraphicsView: IconCommandRun(FPort.ChangeScreenView, false); break;
    case ibScreenLayoutView: IconCommandRun(FPort.ChangeScreenView, true); break;
    case ibMapEditor: IconCommandRun(FPort.ShowWorldMapList, AButton); break;
    case ibCanvasGuides: IconCommandRun(FPort.ToggleCanvasGuides); break;
    default:
        // Edit and tool buttons are carried out before they reach this dispatch.
        break;
    }
}

// The same button serves two targets: while PMG editing is active it clears the active PMG object
// and leaves the mask alone, otherwise it clears the whole mask, whatever is selected.
void TMainIconCommandCoordinator::ClearMaskCommand()
{
    if (FPort.QueryPmgEditActive && FPort.QueryPmgEditActive()) {
        // Read once, before the question, so the scope the user agrees to is the scope that is
        // cleared.
        const bool selection = HasCanvasSelection();
        const std::string question =
            selection ? AppText("message.clear.pmg.selection", "Wyczyscic aktywny obiekt PMG w zaznaczeniu?")
                      : AppText("message.clear.pmg.active_object", "Wyczyscic caly aktywny obiekt PMG?");
        if (Ask(question)) IconCommandRun(FPort.ClearPmgScope, selection);
        return;
    }
    if (!Ask(AppText("message.clear.mask.all", "Wyczyscic cala maske?"))) return;
    // Has to come before Clear, or the undo step would hold the mask already emptied.
    IconCommandRun(FPort.PushUndo);
    FSession->Mask().Clear(false);
    // The true asks the commit to rebuild the characters as well.
    IconCommandRun(FPort.CommitImageChange, true);
}

// The undo push travels as a callback, so the workspace decides when the step is taken; the plan
// it returns tells the window what to update. Without a state record the border is 0.
void TMainIconCommandCoordinator::AutoMaskCommand()
{
    if (FParts.GraphicsWorkspace == nullptr) return;
    const std::int32_t border = FState != nullptr ? FState->AutoMaskBorder : 0;
    const TGraphicsMutationUiPlan plan =
        FParts.GraphicsWorkspace->GenerateMaskFromImage(border, [this] { IconCommandRun(FPort.PushUndo); });
    IconCommandRun(FPort.ApplyMutationPlan, plan);
}

void TMainIconCommandCoordinator::RemapColorsCommand()
{
    if (FParts.GraphicsWorkspace == nullptr || !FPort.ShowRemapColorsDialog) return;
    const std::int32_t count = GetAtariGraphicsModeInfo(FSession->GraphicsMode()).LogicalColorCount;
    // Starts as the identity, each colour mapped to itself, and the dialog edits it in place.
    // Cancel returns before the picture or the history is touched.
    std::array<std::uint8_t, 16> map = IdentityColorMap(count);
    if (!FPort.ShowRemapColorsDialog(count, map)) return;
    // The second argument is the highest colour index, kept within the 16 entries of the map: a
    // count of 4 gives 3, 16 gives 15, and a count of 0 is raised to 1 and gives 0.
    const TGraphicsMutationUiPlan plan = FParts.GraphicsWorkspace->RemapImageColors(
        std::span<const std::uint8_t>(map), std::clamp(count, 1, 16) - 1, [this] { IconCommandRun(FPort.PushUndo); });
    IconCommandRun(FPort.ApplyMutationPlan, plan);
}

void TMainIconCommandCoordinator::GtiaRegistersCommand()
{
    if (!FPort.ShowGtiaRegistersDialog) return;
    // The dialog works on a copy, so Cancel leaves the session's registers as they were. The base
    // registers are preferred; the session's own serve only when the query is empty.
    TAtariColorRegisters registers = FPort.QueryBaseRegisters ? FPort.QueryBaseRegisters() : FSession->ColorRegisters();
    if (!FPort.ShowGtiaRegistersDialog(registers)) return;
    // One step covers the registers, the player colours and the palette slots changed below, so a
    // single undo takes back all three.
    IconCommandRun(FPort.PushUndo);
    FSession->SetColorRegisters(registers);
    FSession->PmgDocument().SyncPlayerColorsFromRegisters(registers);
    // In this mode the palette slots are derived from the registers and must follow them; in other
    // modes the slots are left alone.
    if (FSession->GraphicsMode() == TAtariGraphicsMode::agmFourColorCompat)
        FSession->SetPaletteSlots(GetFourColorSlots(registers));
    FSession->SetModified(true);
    // Comes after all session changes, so the capture sees the new colours; the refreshes follow
    // it.
    IconCommandRun(FPort.CaptureActiveScreen);
    IconCommandRun(FPort.UpdateSlots);
    IconCommandRun(FPort.InvalidateAll);
    IconCommandRun(FPort.RefreshDliWindows);
    IconCommandRun(FPort.UpdateStatus);
}

void TMainIconCommandCoordinator::ToggleGridCommand(TIconButtonId AButton)
{
    if (FState == nullptr) return;
    const bool tileGrid = AButton == ibTileGrid;
    // A reference into the state record, so the flip below changes the stored flag itself and the
    // button and the saved settings both get the new value.
    bool& flag = tileGrid ? FState->TileGridVisible : FState->PixelGridVisible;
    flag = !flag;
    IconCommandRun(FPort.SetButtonDown, AButton, flag);
    IconCommandRun(FPort.SaveSettings);
    // The tile grid takes the repaint slot that names the thumbnail too; the pixel grid repaints
    // through the canvas slot.
    IconCommandRun(tileGrid ? FPort.InvalidateCanvasThumbnail : FPort.InvalidateCanvas);
    IconCommandRun(FPort.UpdateStatus);
}

void TMainIconCommandCoordinator::ToggleEditModeCommand(TIconButtonId AButton)
{
    const std::int32_t index = FPort.QueryEditModeIndex ? FPort.QueryEditModeIndex() : -1;
    if (index < 0 && !FPort.QueryEditModeIndex) return;
    // Index 1 goes to 0 and every other index to 1. The combo is set as the program's own change,
    // so EditModeChanged is called explicitly afterwards.
    IconCommandRun(FPort.SetEditModeIndex, index == 1 ? 0 : 1);
    IconCommandRun(FPort.EditModeChanged, AButton);
}

void TMainIconCommandCoordinator::ToggleMaskOverlayCommand(TIconButtonId AButton)
{
    if (!FPort.QueryMaskOpacity) return;
    const std::int32_t opacity = FPort.QueryMaskOpacity();
    // A negative opacity means there is no track bar, so there is nothing to toggle.
    if (opacity < 0) return;
    // The earlier opacity is not remembered: 70 goes to 0, and the next toggle gives 45, not 70.
    IconCommandRun(FPort.SetMaskOpacityTrack, opacity <= 0 ? 45 : 0);
    IconCommandRun(FPort.MaskOpacityChanged, AButton);
}

void TMainIconCommandCoordinator::LoadPaletteCommand()
{
    if (FParts.Palette == nullptr || !FPort.ChoosePaletteFile) return;
    // A failed load jumps to the error box, skipping every step after it, so the combo, the
    // modified flag and the settings stay as they were.
    try {
        std::string fileName;
        if (!FPort.ChoosePaletteFile(fileName)) return;
        FParts.Palette->LoadFromActFile(fileName);
        // The colours now come from a file, so the combo is given -1, which is no position in its
        // list.
        IconCommandRun(FPort.SetPaletteComboIndex, -1);
        FSession->SetModified(true);
        IconCommandRun(FPort.UpdateSlots);
        IconCommandRun(FPort.RefreshScreenPreview);
        IconCommandRun(FPort.InvalidateAll);
        IconCommandRun(FPort.SaveSettings);
    } catch (const std::exception& e) {
        AppMessageDlg(e.what(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

// OptionCommandGroup splits the action into a group and an index within it, counted from 0. A
// false result means the action was not taken here, so the caller may offer it elsewhere.
bool TMainIconCommandCoordinator::ExecuteOption(TShortcutAction AAction)
{
    TMainOptionGroup group{};
    int index = 0;
    if (!OptionCommandGroup(AAction, group, index)) return false;
    // Saved after every change of the brush, so the next start has it.
    const auto brushChanged = [this] {
        IconCommandRun(FPort.BrushChanged);
        IconCommandRun(FPort.SaveSettings);
    };
    switch (group) {
    case TMainOptionGroup::mogZoom: IconCommandRun(FPort.SetZoom, index, true); return true;
    case TMainOptionGroup::mogGraphicsMode:
        // The index picks straight from OptionModes, so the table must keep the popup's order: 0
        // gives agmMonoHires, 6 gives agmHiresChar, and 7 is refused.
        if (index < 0 || index >= static_cast<int>(std::size(OptionModes))) return false;
        IconCommandRun(FPort.SetGraphicsMode, OptionModes[index], FSession->ProportionalPixels());
        return true;
    case TMainOptionGroup::mogOverscanOff: {
        // Starts from the default geometry and takes over only the width mode, so every other
        // setting returns to its default.
        TAtariScreenGeometry geometry;
        geometry.WidthMode = FSession->ScreenGeometry().WidthMode;
        IconCommandRun(FPort.SetScreenGeometry, geometry);
        return true;
    }
    case TMainOptionGroup::mogCharacterSet:
        if (!FPort.ExecuteCharacterPreviewAction) return false;
        // Entries count from 0 but the action values used here from 1, so entry 0 becomes value 1.
        // The clear and character attribute groups shift in the same way; the groups cast without
        // + 1 do not.
        FPort.ExecuteCharacterPreviewAction(static_cast<TCharacterPreviewAction>(index + 1));
        return true;
    case TMainOptionGroup::mogMaskOverlayOff:
        IconCommandRun(FPort.SetMaskOpacityTrack, 0);
        IconCommandRun(FPort.MaskOpacityChanged, ibMaskOverlay);
        return true;
    case TMainOptionGroup::mogClear:
        // Clearing looks at the canvas selection alone, while the character attribute below also
        // accepts a selection in the active grid.
        IconCommandRun(FPort.ExecuteClear,
                       TClearImageOption{static_cast<TClearImageAction>(index + 1), HasCanvasSelection()});
        return true;
    case TMainOptionGroup::mogCharacterAttribute:
        IconCommandRun(FPort.ExecuteCharacterAttribute,
                       TCharacterAttributeOption{static_cast<TCharacterAttributeAction>(index + 1), HasAnySelection()});
        return true;
    case TMainOptionGroup::mogStampSource:
        if (!FPort.SelectStampSource) return false;
        FPort.SelectStampSource(static_cast<TStampSourceKind>(index));
        return true;
    case TMainOptionGroup::mogShapeFill:
        // Entry 1 is the filled shape. The check box is set as the program's own change, so the
        // updates that depend on it are called one by one.
        IconCommandRun(FPort.SetFillShape, index == 1);
        IconCommandRun(FPort.UpdateModeControls);
        IconCommandRun(FPort.InvalidateCanvas);
        IconCommandRun(FPort.UpdateStatus);
        return true;
    case TMainOptionGroup::mogTileSet:
        if (!FPort.ExecuteTileSetCommand) return false;
        // Shown only after the slot test above, so no preview opens for a command that cannot run.
        IconCommandRun(FPort.ShowTilePreview);
        FPort.ExecuteTileSetCommand(index);
        return true;
    case TMainOptionGroup::mogScreen:
        // Entry 3, the properties, has a slot of its own; the other entries pass on with their
        // menu index unchanged, so 4 stays 4.
        if (index == 3) {
            if (!FPort.EditScreenProperties) return false;
            FPort.EditScreenProperties();
            return true;
        }
        if (!FPort.ExecuteScreenAssetCommand) return false;
        FPort.ExecuteScreenAssetCommand(index);
        return true;
    case TMainOptionGroup::mogWorldMap:
        if (!FPort.ExecuteWorldMapOption) return false;
        FPort.ExecuteWorldMapOption(index);
        return true;
    case TMainOptionGroup::mogBrushShape:
        // Tested before the change, so without a brush nothing is saved and the action passes on.
        // The casts in the three brush groups need the enum values to follow the order of the
        // entries.
        if (FParts.BrushDefinition == nullptr) return false;
        FParts.BrushDefinition->SetShapeKind(static_cast<TBrushShapeKind>(index));
        brushChanged();
        return true;
    case TMainOptionGroup::mogBrushPattern:
        if (FParts.BrushDefinition == nullptr) return false;
        FParts.BrushDefinition->SetPatternKind(static_cast<TBrushPatternKind>(index));
        brushChanged();
        return true;
    case TMainOptionGroup::mogBrushAnchor:
        if (FParts.BrushDefinition == nullptr) return false;
        FParts.BrushDefinition->SetPatternAnchor(static_cast<TBrushPatternAnchor>(index));
        brushChanged();
        return true;
    case TMainOptionGroup::mogBrushLibrary:
        if (!FPort.EditBrushLibrary) return false;
        FPort.EditBrushLibrary();
        IconCommandRun(FPort.SaveSettings);
        return true;
    }
    // Reached only by a group that has no case above.
    return false;
}

// The index matters only for editing an object; solo ignores it, and any action other than solo is
// taken as the edit toggle.
void TMainIconCommandCoordinator::ExecutePmg(TShortcutAction AAction, int APmgIndex)
{
    if (AAction == TShortcutAction::saPmgSolo) IconCommandRun(FPort.TogglePmgSolo);
    else IconCommandRun(FPort.TogglePmgEditObject, APmgIndex);
}

void TMainIconCommandCoordinator::ExecuteDli(TShortcutAction AAction)
{
    switch (AAction) {
    case TShortcutAction::saDliToggleWindow:
        // An empty visibility query counts as a closed window, so the command then opens the
        // editor.
        if (FPort.QueryDliColorWindowVisible && FPort.QueryDliColorWindowVisible()) IconCommandRun(FPort.CloseDliColorWindow);
        else IconCommandRun(FPort.EditDliColors, -1);
        break;
    case TShortcutAction::saDliEditCursorLine: {
        const std::int32_t height = FSession->Image().Height();
        // With no rows the upper bound below would be -1, under the lower bound 0, and std::clamp
        // is undefined for such a range.
        if (height <= 0) return;
        // Must run before the row is read, so that there is a cursor to read it from.
        IconCommandRun(FPort.EnsureKeyboardCursor);
        const std::int32_t row = FParts.MainCanvas != nullptr ? FParts.MainCanvas->KeyboardCursor().Y : 0;
        // The cursor may lie outside the picture: with a height of 192, row 200 becomes 191 and
        // row -3 becomes 0. Without a canvas the line is 0.
        const int line = std::clamp(row, 0, height - 1);
        const TDliColorProgram& program = FSession->DliProgram();
        bool found = false;
        for (int i = 0; i < program.Count() && !found; ++i) found = program.GetEntry(i).Line == line;
        // Adds an entry only when the line has none, so repeating the command does not double it.
        // The add comes before the editor opens, so the entry is there to be edited.
        if (!found) IconCommandRun(FPort.AddDliEntryAtLine, line);
        IconCommandRun(FPort.EditDliColors, line);
        break;
    }
    case TShortcutAction::saDliToggleOverlay: {
        if (FParts.DliWorkspace == nullptr) return;
        // Taken before the flip, because the clean-up below belongs to hiding only.
        const bool wasVisible = FParts.DliWorkspace->OverlayVisible();
        FParts.DliWorkspace->SetOverlayVisible(!wasVisible);
        if (wasVisible) {
            // The marker hint and the highlight go with the overlay, so they must not stay behind
            // once it is hidden.
            IconCommandRun(FPort.HideDliMarkerHint);
            FParts.DliWorkspace->ClearHighlight();
        }
        IconCommandRun(FPort.SaveSettings);
        IconCommandRun(FPort.UpdateTopModeButtons);
        IconCommandRun(FPort.UpdateCharacterRowsLayout);
        IconCommandRun(FPort.InvalidateAll);
        IconCommandRun(FPort.UpdateStatus);
        break;
    }
    default: break;
    }
}

// Only the active slot changes, not the picture, so no undo step is pushed and the modified flag
// is not set here.
void TMainIconCommandCoordinator::SelectColor(int ASlot)
{
    FSession->SetActiveSlot(ASlot);
    IconCommandRun(FPort.UpdateSlots);
}

} // namespace orvik
