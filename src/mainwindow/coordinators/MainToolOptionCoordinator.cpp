/*
 * Runs the option popups of the tool buttons: a button is mapped to an option kind, a request is
 * filled from the current state, the popup edits it in place, and an accepted request is applied.
 * Building and applying are both driven by the kind, so a new option usually needs a field filled
 * in one and a case in the other. Results go to the form state, the session, the DLI workspace,
 * the port or the command coordinator. The canvas guides take a separate path without a request,
 * and brush changes take effect while the popup is still open.
 */
#include "mainwindow/coordinators/MainToolOptionCoordinator.h"

#include "canvas/MainCanvasController.h"
#include "dli_pmg/DliWorkspaceController.h"
#include "mainwindow/MainFormState.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainCommandCoordinator.h"
#include "model/AtariPalette.h"
#include "model/BrushDefinition.h"
#include "model/CharacterGraphics.h"
#include "model/EditorSession.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "workspaces/StampWorkspaceController.h"

#include <algorithm>
#include <utility>

namespace orvik {

namespace {

// For a slot without parameters this plain overload is preferred to the template below, which
// handles slots with arguments. Both skip an empty slot.
void Run(const std::function<void()>& ASlot)
{
    if (ASlot) ASlot();
}

template <typename F, typename... A>
void Run(const F& ASlot, A&&... AArguments)
{
    if (ASlot) ASlot(std::forward<A>(AArguments)...);
}

// Picks an action by its distance from the first of a group, which works only while the group's
// enumerators stay consecutive and in the order of the option values.
TShortcutAction ActionAfter(TShortcutAction AFirst, int AOffset)
{
    return static_cast<TShortcutAction>(static_cast<int>(AFirst) + AOffset);
}

} // namespace

// The session, the canvas and the workspace state are required. The palette, the DLI and stamp
// workspaces and the command coordinator are tested for null where they are used, and the steps
// that need them are skipped.
TMainToolOptionCoordinator::TMainToolOptionCoordinator(TEditorSession* ASession, const TAtariPalette* APalette,
                                                       TDliWorkspaceController* ADliWorkspace,
                                                       TMainCanvasController* AMainCanvas,
                                                       TWorkspaceStateController* AWorkspaceState,
                                                       TStampWorkspaceController* AStampWorkspace,
                                                       TBrushDefinition* ABrushDefinition,
                                                       TMainCommandCoordinator* ACommandCoordinator,
                                                       TMainToolOptionPort APort)
    : FSession(ASession), FPalette(APalette), FDliWorkspace(ADliWorkspace), FMainCanvas(AMainCanvas),
      FWorkspaceState(AWorkspaceState), FStampWorkspace(AStampWorkspace), FBrushDefinition(ABrushDefinition),
      FCommandCoordinator(ACommandCoordinator), FPort(std::move(APort))
{
    if (FSession == nullptr)
        throw EArgumentNilException(AppMessageText("Koordynator opcji narzedzi wymaga sesji edytora."));
    if (FMainCanvas == nullptr)
        throw EArgumentNilException(AppMessageText("Koordynator opcji narzedzi wymaga kontrolera plotna."));
    if (FWorkspaceState == nullptr)
        throw EArgumentNilException(AppMessageText("Koordynator opcji narzedzi wymaga stanu obszaru roboczego."));
}

void TMainToolOptionCoordinator::ShowOptions(TIconButtonId AButton)
{
    if (AButton == TIconButtonId::ibCanvasGuides) {
        ShowCanvasGuides(AButton);
        return;
    }
    std::uint8_t kind = 0;
    // Buttons without an option kind end here, before any tool is selected.
    if (!ToolOptionKindOfCommand(AButton, kind)) return;
    TDrawTool tool{};
    // The tool is selected before the request is built, so the request describes the state after
    // the switch. The selection stays even when the popup is cancelled or its slot is empty.
    if (ToolOfToolOptionKind(kind, tool)) Run(FPort.SelectTool, tool);
    TToolOptionPopupRequest request = BuildToolOptionRequest(AButton, kind);
    if (!FPort.ShowPopup) return;
    // The popup writes into the request, so the starting size is kept for comparison. If it goes
    // from 3 to 5 and the popup is cancelled, the track is still set to 5, but nothing else is
    // applied.
    const std::int32_t brushSize = request.BrushSize.Position;
    const bool accepted = FPort.ShowPopup(AButton, request);
    // The brush popup edits the brush live: its slider follows even a cancelled run.
    if (kind == ToolOptionKindBrush && request.BrushSize.Present && request.BrushSize.Position != brushSize)
        Run(FPort.SetBrushSizeTrack, request.BrushSize.Position);
    if (accepted) ApplyToolOptionResult(AButton, request);
}

// The guides are handed to the popup directly, so there is no result to apply afterwards. Without
// an active screen nothing opens.
void TMainToolOptionCoordinator::ShowCanvasGuides(TIconButtonId AButton)
{
    if (FCanvasGuidePopupOpen || !FPort.ShowCanvasGuidesPopup) return;
    TScreenDocument* screen = FSession->ActiveScreenContext().ActiveScreen();
    if (screen == nullptr) return;
    // The flag blocks a second popup if the command arrives again while this one is running. The
    // guard clears it on every way out, an exception included; otherwise the guides could not be
    // opened again.
    FCanvasGuidePopupOpen = true;
    struct TGuard {
        bool& Open;
        ~TGuard() { Open = false; }
    } guard{FCanvasGuidePopupOpen};
    FPort.ShowCanvasGuidesPopup(AButton, screen->Guides());
}

// Fills nearly all fields whatever the kind is; only the character preview and brush parts at the
// end depend on it. Fields whose source is absent keep the request's defaults.
TToolOptionPopupRequest TMainToolOptionCoordinator::BuildToolOptionRequest(TIconButtonId AButton, std::uint8_t AKind)
{
    TToolOptionPopupRequest request;
    request.Kind = AKind;
    // Only the redo button gets the redo history; the others, undo among them, get the undo
    // history.
    request.UndoManager = AButton == TIconButtonId::ibRedo ? &FSession->RedoManager() : &FSession->UndoManager();
    // The control values are read in one call, so the zoom, view mode, fill and slider fields come
    // from the same snapshot. An empty slot gives a default-constructed one.
    const TMainToolOptionControls controls = FPort.QueryControls ? FPort.QueryControls() : TMainToolOptionControls{};
    request.ZoomItems = controls.ZoomItems;
    request.ZoomIndex = controls.ZoomIndex;
    request.GraphicsMode = FSession->GraphicsMode();
    request.ProportionalPixels = FSession->ProportionalPixels();
    request.ScreenGeometry = FSession->ScreenGeometry();
    request.HasThumbnailWindow = controls.HasThumbnailWindow;
    request.TileWidth = FSession->TileWidth();
    request.TileHeight = FSession->TileHeight();
    // Without a form state the flags and settings in this block are not filled in, and
    // ApplyToolOptionResult likewise skips writing them back.
    if (FState != nullptr) {
        request.CharacterPreviewAlwaysOnTop = FState->CharacterPreviewAlwaysOnTop;
        request.ThumbnailPixelIndex = FState->ThumbnailPixelIndex;
        request.ThumbnailAlwaysOnTop = FState->ThumbnailAlwaysOnTop;
        TToolOptionViewFlags& view = request.ViewFlags;
        view.ImageVisible = FState->ViewImageVisible;
        view.MaskVisible = FState->ViewMaskVisible;
        view.CharacterCellGridVisible = FState->CharacterCellGridVisible;
        view.CharacterAttributeOverlayVisible = FState->CharacterAttributeOverlayVisible;
        view.CharacterOccurrenceOverlayVisible = FState->CharacterOccurrenceOverlayVisible;
        view.ColorRegisterBarVisible = FState->ColorRegisterBarVisible;
        view.PmgViewVisible = FState->PmgViewVisible;
        request.MaskOpacity = FState->MaskOpacity;
        request.AutoMaskBorder = FState->AutoMaskBorder;
        request.RollStep = FState->RollStep;
        request.ScalpelMode = FState->ScalpelMode;
        request.ScalpelMagneticConnectedOnly = FState->ScalpelMagneticConnectedOnly;
    }
    if (FDliWorkspace != nullptr) {
        request.ViewFlags.DliOverlayVisible = FDliWorkspace->OverlayVisible();
        request.ViewFlags.DliTimingBarVisible = FDliWorkspace->TimingBarVisible();
    }
    request.HasViewModeCombo = controls.HasViewModeCombo;
    request.ViewModeIndex = controls.ViewModeIndex;
    if (FPort.QueryRollPixelsPerByte) request.RollPixelsPerByte = FPort.QueryRollPixelsPerByte();
    request.HasSelection = FMainCanvas->GetHasSelection();
    const bool gridWorkspace = FWorkspaceState->IsTile() || FWorkspaceState->IsScreenLayout();
    // HasSelection covers the canvas alone. HasAnySelection also counts a selection in the active
    // grid, but asks for it only in the tile and screen layout workspaces.
    request.HasAnySelection = request.HasSelection || (gridWorkspace && FPort.QueryActiveGridHasSelection &&
                                                       FPort.QueryActiveGridHasSelection());
    if (FStampWorkspace != nullptr) request.StampSource = FStampWorkspace->SourceKind();
    request.HasFillShapeCheck = controls.HasFillShapeCheck;
    request.FillShape = controls.FillShape;
    // The definition is shared by pointer and the change callback goes along with it, which lets
    // the popup alter the brush before it is accepted.
    request.BrushDefinition = FBrushDefinition;
    request.BrushSize = controls.BrushSize;
    request.OnBrushChanged = FPort.BrushChanged;
    request.SprayRadius = controls.SprayRadius;
    request.SprayDensity = controls.SprayDensity;

    if (AKind == ToolOptionKindCharacterPreview) {
        // The selected character is synchronised first, because the set index read below depends
        // on the current selection.
        Run(FPort.SyncSelectedCharacter);
        const TCharacterDocument& document = FSession->CharacterDocument();
        const int set = FStampWorkspace != nullptr ? FStampWorkspace->SelectedCharacterSetIndex() : -1;
        // The range test comes first and guards the lookup: with no stamp workspace the index is
        // -1, so the set counts as unprotected and GetCharacterSet is not called.
        request.SelectedSetProtected =
            set >= 0 && set < document.CharacterSetCount() && document.GetCharacterSet(set).PreserveOnOptimization();
    }
    if (AKind == ToolOptionKindBrush && FPalette != nullptr && FPort.QueryColorRegisters) {
        // Colours may differ from line to line, so the preview uses the keyboard cursor's line
        // when that cursor is valid, and otherwise the line of the last drag position.
        const std::int32_t line = FMainCanvas->KeyboardCursorValid() ? FMainCanvas->KeyboardCursor().Y
                                                                     : FMainCanvas->DragCurrentPixel().Y;
        // The line query is preferred, but the enclosing test needs QueryColorRegisters to be set
        // even when the line query is there.
        const TAtariColorRegisters registers =
            FPort.QueryLineColorRegisters ? FPort.QueryLineColorRegisters(line) : FPort.QueryColorRegisters();
        const int slot = FSession->ActiveSlot();
        request.PreviewPalette = BuildBrushPreviewPalette(FPalette, FSession->GraphicsMode(), registers, slot);
        // The clamp keeps the array index between 0 and 15: a slot of -1 reads entry 0 and a slot
        // of 20 reads entry 15.
        request.ActiveColor = request.PreviewPalette.Colors[static_cast<std::size_t>(std::clamp(slot, 0, 15))];
    }
    return request;
}

// Sends the choice through the command coordinator with the button as its sender, so it runs as an
// ordinary command. Without a coordinator it is dropped.
void TMainToolOptionCoordinator::ExecuteAction(TShortcutAction AAction, TIconButtonId AButton)
{
    if (FCommandCoordinator != nullptr)
        FCommandCoordinator->ExecuteAction(AAction, TMainCommandSender::Button(AButton), FWorkspaceState->IsScreen());
}

// Called only for an accepted popup. The order within a case matters: values are stored before the
// settings are saved or the views refreshed, so that those steps see the new ones.
void TMainToolOptionCoordinator::ApplyToolOptionResult(TIconButtonId AButton, const TToolOptionPopupRequest& ARequest)
{
    switch (ARequest.Kind) {
    case ToolOptionKindSave: Run(FPort.ExecuteAtariDataExport, AButton); break;
    case ToolOptionKindDliColors:
        // Values other than 1 and 2 open no window.
        if (ARequest.DliAutomationWindow == 1) Run(FPort.ShowDliGradients);
        else if (ARequest.DliAutomationWindow == 2) Run(FPort.ShowDliPaths);
        break;
    case ToolOptionKindUndo: Run(FPort.UndoSteps, ARequest.HistorySteps); break;
    case ToolOptionKindRedo: Run(FPort.RedoSteps, ARequest.HistorySteps); break;
    case ToolOptionKindZoom:
        // The clamp limits the result to eight consecutive zoom actions: index 2 gives the second
        // one after saOptionZoom1x, and index 9 is treated as 7.
        ExecuteAction(ActionAfter(TShortcutAction::saOptionZoom1x, std::clamp(ARequest.ZoomIndex, 0, 7)), AButton);
        break;
    case ToolOptionKindGraphicsMode:
        // Accepting the popup with the mode and pixel proportions unchanged does not trigger a
        // mode switch.
        if (ARequest.GraphicsMode != FSession->GraphicsMode() ||
            ARequest.ProportionalPixels != FSession->ProportionalPixels())
            Run(FPort.SetGraphicsMode, ARequest.GraphicsMode, ARequest.ProportionalPixels);
        break;
    case ToolOptionKindOverscan: Run(FPort.SetScreenGeometry, ARequest.ScreenGeometry); break;
    case ToolOptionKindCharacterPreview:
        // The stay-on-top choice is stored, passed on and saved before any chosen action runs, so
        // it is kept whatever that action does.
        if (FState != nullptr) FState->CharacterPreviewAlwaysOnTop = ARequest.CharacterPreviewAlwaysOnTop;
        Run(FPort.SetCharacterPreviewAlwaysOnTop, ARequest.CharacterPreviewAlwaysOnTop);
        Run(FPort.SaveSettings);
        if (ARequest.CharacterPreviewAction != TCharacterPreviewAction::cpaNone)
            ExecuteAction(ActionAfter(TShortcutAction::saOptionCharsetNew,
                                      static_cast<int>(ARequest.CharacterPreviewAction) - 1),
                          AButton);
        break;
    case ToolOptionKindThumbnail:
        if (FState != nullptr) {
            FState->ThumbnailPixelIndex = ARequest.ThumbnailPixelIndex;
            FState->ThumbnailAlwaysOnTop = ARequest.ThumbnailAlwaysOnTop;
        }
        Run(FPort.UpdateThumbnailSize);
        Run(FPort.SaveSettings);
        break;
    case ToolOptionKindTileGrid:
        // Equal sizes leave early, so merely accepting the popup does not mark the document as
        // modified.
        if (ARequest.TileWidth == FSession->TileWidth() && ARequest.TileHeight == FSession->TileHeight()) break;
        FSession->SetTileWidth(ARequest.TileWidth);
        FSession->SetTileHeight(ARequest.TileHeight);
        FSession->SetModified(true);
        // The active screen is captured after both sizes and the modified mark are set, so the
        // capture includes them.
        Run(FPort.CaptureActiveScreen);
        Run(FPort.SaveSettings);
        Run(FPort.InvalidateViews);
        Run(FPort.UpdateStatus);
        break;
    case ToolOptionKindViewMode: {
        // The flags are split between two owners: most belong to the form state, while the DLI
        // overlay and the timing bar belong to the DLI workspace. Both are updated before the
        // canvas size is worked out and the view change is announced.
        const TToolOptionViewFlags& view = ARequest.ViewFlags;
        if (FState != nullptr) {
            FState->ViewImageVisible = view.ImageVisible;
            FState->ViewMaskVisible = view.MaskVisible;
            FState->CharacterCellGridVisible = view.CharacterCellGridVisible;
            FState->CharacterAttributeOverlayVisible = view.CharacterAttributeOverlayVisible;
            FState->CharacterOccurrenceOverlayVisible = view.CharacterOccurrenceOverlayVisible;
            FState->ColorRegisterBarVisible = view.ColorRegisterBarVisible;
            FState->PmgViewVisible = view.PmgViewVisible;
        }
        if (FDliWorkspace != nullptr) {
            FDliWorkspace->SetOverlayVisible(view.DliOverlayVisible);
            FDliWorkspace->SetTimingBarVisible(view.DliTimingBarVisible);
        }
        Run(FPort.SetViewModeIndex, ARequest.ViewModeIndex);
        Run(FPort.SaveSettings);
        Run(FPort.UpdateCanvasSize, true);
        Run(FPort.ViewModeChanged, AButton);
        break;
    }
    case ToolOptionKindTileEditor: Run(FPort.ShowTileSetOptions, AButton); break;
    case ToolOptionKindScreenList: Run(FPort.ShowScreenOptions, AButton); break;
    case ToolOptionKindMapEditor: Run(FPort.ShowWorldMapOptions, AButton); break;
    case ToolOptionKindMaskOverlay:
        // The change handler receives the button and not the opacity, so the track must hold the
        // new value before it is called.
        Run(FPort.SetMaskOpacityTrack, ARequest.MaskOpacity);
        Run(FPort.MaskOpacityChanged, AButton);
        break;
    case ToolOptionKindAutoMask:
        if (FState != nullptr) FState->AutoMaskBorder = ARequest.AutoMaskBorder;
        Run(FPort.SaveSettings);
        break;
    case ToolOptionKindRollStep:
        if (FState != nullptr) FState->RollStep = ARequest.RollStep;
        Run(FPort.SaveSettings);
        Run(FPort.UpdateStatus);
        break;
    case ToolOptionKindClear: Run(FPort.ExecuteClear, ARequest.ClearOption); break;
    case ToolOptionKindCharacterAttribute: Run(FPort.ExecuteCharacterAttribute, ARequest.AttributeOption); break;
    case ToolOptionKindStampSource:
        // The stamp source's numeric value is the offset from saOptionStampCharacter, so the
        // source enumeration and the actions must keep the same order.
        ExecuteAction(ActionAfter(TShortcutAction::saOptionStampCharacter, static_cast<int>(ARequest.StampSource)),
                      AButton);
        break;
    case ToolOptionKindRectangle:
    case ToolOptionKindEllipse:
        // Both shapes share one fill setting, so the action depends on the fill choice and not on
        // which shape's button was used.
        ExecuteAction(ARequest.FillShape ? TShortcutAction::saOptionShapeFilled : TShortcutAction::saOptionShapeOutline,
                      AButton);
        break;
    case ToolOptionKindBrush:
        // The brush itself was already changed while the popup was open, and ShowOptions has
        // passed on a new size, so only saving and the status remain.
        Run(FPort.SaveSettings);
        Run(FPort.UpdateStatus);
        break;
    case ToolOptionKindSpray:
        // Radius and density are passed in one call, so the receiver does not see a new radius
        // paired with the old density.
        Run(FPort.SetSprayTracks, ARequest.SprayRadius.Position, ARequest.SprayDensity.Position);
        Run(FPort.UpdateStatus);
        break;
    case ToolOptionKindScalpel:
        // Unlike the roll step, these values are not written to the form state here but go through
        // the port's setters, which run before the settings are saved.
        Run(FPort.SetScalpelMode, ARequest.ScalpelMode);
        Run(FPort.SetScalpelMagneticConnectedOnly, ARequest.ScalpelMagneticConnectedOnly);
        Run(FPort.SaveSettings);
        Run(FPort.UpdateStatus);
        break;
    // A kind without a case of its own has nothing to apply, so accepting its popup changes
    // nothing here.
    default: break;
    }
}

} // namespace orvik
