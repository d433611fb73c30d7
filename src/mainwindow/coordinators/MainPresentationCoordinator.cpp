/*
 * Feeds the main window's informational controls from the session, asking FPort for answers and
 * pushing results out through FUi. UpdateSlotPanels is the wide refresh: it corrects the active
 * slot, lays out the slot panels, repaints the views and ends in UpdateStatus, which compares the
 * cursor line's colours again and then formats the status line. Layout and painting of the slots
 * read the cached FPalettePanelRegisters, so the cache has to be filled before LayOutSlotPanels
 * runs. A new slot colour is written to the session first and reaches the controls through the
 * same refresh.
 */
#include "mainwindow/coordinators/MainPresentationCoordinator.h"

#include "canvas/GraphicsWorkspaceHost.h"
#include "canvas/MainCanvasController.h"
#include "dli_pmg/PmgWorkspaceController.h"
#include "mainwindow/WorkspaceStateController.h"
#include "mainwindow/coordinators/MainIconLayoutRules.h"
#include "mainwindow/coordinators/MainRenderCoordinator.h"
#include "model/AtariGraphicsModes.h"
#include "model/AtariPalette.h"
#include "model/EditorSession.h"
#include "model/PmgGraphics.h"
#include "model/ScreenWorldModel.h"
#include "platform/AppText.h"
#include "platform/Errors.h"
#include "workspaces/MapWorkspaceController.h"
#include "workspaces/StampWorkspaceController.h"
#include "workspaces/TileWorkspaceController.h"
#include "workspaces/WorldMapWorkspaceController.h"

#include <algorithm>
#include <utility>

namespace orvik {

using enum TStatusInfoItem;

namespace {

// Calling an empty std::function throws std::bad_function_call, so the optional actions without
// arguments go through this test.
void PresentationRun(const std::function<void()>& AAction)
{
    if (AAction) AAction();
}

} // namespace

TMainPresentationCoordinator::TMainPresentationCoordinator(
    TEditorSession* ASession, TAtariPalette* APalette, TWorkspaceStateController* AWorkspaceState,
    TMainCanvasController* AMainCanvas, TWorldMapWorkspaceController* AWorldMapWorkspace,
    TTileWorkspaceController* ATileWorkspace, TMapWorkspaceController* AMapWorkspace,
    TPmgWorkspaceController* APmgWorkspace, TStampWorkspaceController* AStampWorkspace, const bool* ATileGridVisible,
    TMainPresentationPort APort, TMainPresentationUiPort AUi)
    : FSession(ASession), FPalette(APalette), FWorkspaceState(AWorkspaceState), FMainCanvas(AMainCanvas),
      FWorldMapWorkspace(AWorldMapWorkspace), FTileWorkspace(ATileWorkspace), FMapWorkspace(AMapWorkspace),
      FPmgWorkspace(APmgWorkspace), FStampWorkspace(AStampWorkspace), FTileGridVisible(ATileGridVisible),
      FPort(std::move(APort)), FUi(std::move(AUi))
{
    // These two are dereferenced without a test throughout the class. The other pointers may be
    // null: they are tested before use or handed on as they are.
    if (FSession == nullptr || FWorkspaceState == nullptr)
        throw EArgumentNilException(AppMessageText("Koordynator prezentacji wymaga sesji i stanu workspace."));
}

TDrawTool TMainPresentationCoordinator::DrawTool() const
{
    return FPort.QueryDrawTool ? FPort.QueryDrawTool() : TDrawTool::dtPoint;
}

bool TMainPresentationCoordinator::GraphicsView() const
{
    return FWorkspaceState->IsGraphics();
}

// UpdateSlotPanels hands the same value to the brush controls, so slots and brush controls are
// placed from one common base.
std::int32_t TMainPresentationCoordinator::SlotBaseLeft() const
{
    const bool pattern = FPort.QueryPatternToolsAvailable && FPort.QueryPatternToolsAvailable();
    return PaletteSlotBaseLeft(DrawTool(), GraphicsView(), pattern);
}

// These are the registers before any DLI change; PalettePanelColorRegisters starts from them and
// may replace them with those of the cursor's line.
TAtariColorRegisters TMainPresentationCoordinator::CurrentRegisters() const
{
    if (FPort.QueryBaseColorRegisters) return FPort.QueryBaseColorRegisters();
    return FSession->ActiveScreenContext().CurrentColorRegisters();
}

void TMainPresentationCoordinator::SyncSelectedCharacter()
{
    PresentationRun(FPort.SyncSelectedCharacter);
}

// Slot panels.

TAtariColorRegisters TMainPresentationCoordinator::PalettePanelColorRegisters() const
{
    const TAtariColorRegisters base = CurrentRegisters();
    // A line's own colours need the graphics view, a valid cursor, a picture with rows and the DLI
    // slot. When one of them is missing, the slots show the base registers.
    if (!FWorkspaceState->IsGraphics() || FMainCanvas == nullptr || !FMainCanvas->KeyboardCursorValid() ||
        FSession->Image().Height() <= 0 || !FUi.DliEffectiveColorRegistersForLine)
        return base;
    std::int32_t line = FMainCanvas->KeyboardCursor().Y;
    if (FUi.PmgCanvasEditActive && FUi.PmgCanvasEditActive()) {
        std::int32_t row = 0;
        if (FUi.PmgCursorDisplayRow && FUi.PmgCursorDisplayRow(row)) line = row;
        line -= FSession->ScreenGeometry().OverscanTop;
    }
    return FUi.DliEffectiveColorRegistersForLine(line);
}

// Reads FPalettePanelRegisters as they stand, so callers store the new registers first. Positions
// are computed up to PaletteSlotCapacity, whatever the mode's colour count. The repaint is
// requested even without a placement slot, because the colours may have changed while the places
// did not.
void TMainPresentationCoordinator::LayOutSlotPanels()
{
    if (FUi.PlaceSlotPanels) {
        const std::int32_t base = SlotBaseLeft();
        TPaletteSlotPlacements placements{};
        for (int i = 0; i < PaletteSlotCapacity; ++i)
            placements[static_cast<std::size_t>(i)] =
                PaletteSlotPlacement(FSession->GraphicsMode(), base, FPalettePanelRegisters, i);
        FUi.PlaceSlotPanels(placements);
    }
    PresentationRun(FUi.InvalidateSlotPanels);
}

void TMainPresentationCoordinator::RefreshPalettePanelsForCursor()
{
    // Runs before the early return below, since the preview's context can change while the line's
    // colours stay the same.
    PresentationRun(FUi.RefreshCharacterPreviewContext);
    const TAtariColorRegisters registers = PalettePanelColorRegisters();
    // Lines of the same colours cost nothing.
    if (FPalettePanelRegistersValid && registers == FPalettePanelRegisters) return;
    // The cache is stored before the layout because LayOutSlotPanels and the later paint read it.
    FPalettePanelRegisters = registers;
    FPalettePanelRegistersValid = true;
    LayOutSlotPanels();
    // The PMG buttons take their colours from the same line's registers, so they go stale together
    // with the slots.
    UpdatePmgEditButtons();
}

void TMainPresentationCoordinator::UpdateSlotPanels()
{
    const int count = GetAtariGraphicsModeInfo(FSession->GraphicsMode()).LogicalColorCount;
    // A switch to a mode with fewer colours can leave the active slot out of range: with 4
    // colours, slot 9 drops to 3. A count of 0 gives slot 0 instead of -1. This comes first so
    // that the text tool and the brush controls are told about a valid slot.
    if (FSession->ActiveSlot() >= count) FSession->SetActiveSlot(std::max(0, count - 1));
    PresentationRun(FPort.TextToolColorChanged);
    // Filling the cache here also spares work at the end: UpdateStatus compares the registers
    // again, finds them equal and does not lay the panels out a second time.
    FPalettePanelRegisters = PalettePanelColorRegisters();
    FPalettePanelRegistersValid = true;
    LayOutSlotPanels();
    // Without a query an empty text is sent, which clears the quick info; UpdateStatus leaves the
    // control alone in that case.
    if (FUi.SetTextToolQuickInfo)
        FUi.SetTextToolQuickInfo(FPort.QueryTextToolQuickInfo ? FPort.QueryTextToolQuickInfo() : std::string());
    if (FUi.UpdateBrushQuickControls) {
        const bool pattern = FPort.QueryPatternToolsAvailable && FPort.QueryPatternToolsAvailable();
        FUi.UpdateBrushQuickControls(DrawTool(), GraphicsView(), SlotBaseLeft(), pattern);
    }
    UpdatePmgEditButtons();
    // FRender stays null until AttachRenderCoordinator is called, so updates before that skip the
    // views.
    if (FRender != nullptr) FRender->InvalidateViews();
    PresentationRun(FUi.InvalidateThumbnailPaintBox);
    PresentationRun(FUi.RefreshCharacterPreviewColors);
    UpdateStatus();
}

// Tells the eight object buttons which one is down and in which colours to draw them. The colours
// follow the cursor's line, so this runs after each change of the cached registers.
void TMainPresentationCoordinator::UpdatePmgEditButtons()
{
    if (!FUi.UpdatePmgQuickControls) return;
    const TPmgDocument& pmg = FSession->PmgDocument();
    // The tag is -1 when no object is being edited, 0 to 3 for players and 4 to 7 for missiles:
    // player 2 gives 2, missile 2 gives 6. The clamp keeps an object index outside 0..3 from
    // running into the other group.
    int active = -1;
    if (pmg.Enabled() && pmg.CanvasEditEnabled())
        active = std::clamp(pmg.ActiveObjectIndex(), 0, 3) + (pmg.ActiveObjectKind() == TPmgObjectKind::pokMissile ? 4 : 0);
    const TAtariColorRegisters registers = PalettePanelColorRegisters();
    std::array<TColor, 8> colors{};
    // A missile shares the colour of its player, so entries 4 to 7 repeat 0 to 3: entry 5 reads
    // register 1, as entry 1 does. Without a palette the colours are 0.
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = FPalette != nullptr ? FPalette->Color(registers[i % 4]) : 0;
    // The session always holds a PMG document, so the buttons stay available: they switch PMG on.
    FUi.UpdatePmgQuickControls(active, colors, FPmgWorkspace != nullptr && FPmgWorkspace->SoloMode(), true);
}

// Looks the registers up afresh instead of reading the slot cache, so the colour is right for the
// cursor's line even before the panels are refreshed.
TColor TMainPresentationCoordinator::BrushPreviewColor() const
{
    if (FPalette == nullptr) return 0;
    const auto slot = static_cast<std::uint8_t>(std::clamp(FSession->ActiveSlot(), 0, 15));
    return FPalette->Color(PixelAtariColor(FSession->GraphicsMode(), PalettePanelColorRegisters(), slot));
}

TBrushPreviewPalette TMainPresentationCoordinator::BrushPreviewPalette() const
{
    return BuildBrushPreviewPalette(FPalette, FSession->GraphicsMode(), PalettePanelColorRegisters(),
                                    FSession->ActiveSlot());
}

void TMainPresentationCoordinator::SlotPanelMouseDown(int ASlot, bool ARightButton)
{
    if (ASlot < 0 || ASlot >= PaletteSlotCapacity) return;
    // A left click may choose a slot the mode does not have; UpdateSlotPanels then pulls it back
    // to the last one, so slot 9 in a mode of 4 colours ends as 3.
    if (!ARightButton) {
        FSession->SetActiveSlot(ASlot);
        UpdateSlotPanels();
        return;
    }
    const TAtariGraphicsMode mode = FSession->GraphicsMode();
    const auto slot = static_cast<std::uint8_t>(ASlot);
    // The picker opens on the base colour, not on the one a DLI gives the cursor's line, because
    // the base registers are what gets edited. Without a picker or a palette the code is -1, as
    // for a cancelled choice.
    const int code = FUi.PickSlotColor && FPalette != nullptr
                         ? FUi.PickSlotColor(ASlot, PixelAtariColor(mode, CurrentRegisters(), slot))
                         : -1;
    if (code >= 0) {
        // The undo step has to precede the first write, and it is taken after the choice so that a
        // cancelled picker leaves no empty step.
        PresentationRun(FPort.PushUndo);
        // Starts from the session's own registers: CurrentRegisters may carry the player colours
        // of the PMG document, which would then be written back as well.
        TAtariColorRegisters registers = FSession->ColorRegisters();
        SetPixelAtariColor(mode, registers, slot, static_cast<std::uint8_t>(code));
        FSession->SetColorRegisters(registers);
        TAtariColorRegister reg{};
        // Registers 0 to 3 are the player colours, which the PMG document stores too. Both copies
        // must change, or QueryBaseColorRegisters would bring the old colour back.
        if (PixelColorRegister(mode, slot, reg) && static_cast<int>(reg) <= 3) {
            TPmgRegisterBytes players = FSession->PmgDocument().PlayerColors();
            players[static_cast<std::size_t>(reg)] = static_cast<std::uint8_t>(code);
            FSession->PmgDocument().SetPlayerColors(players);
        }
        // The four-colour mode keeps separate palette slots, so they are derived again from the
        // changed registers.
        if (mode == TAtariGraphicsMode::agmFourColorCompat && ASlot <= 3)
            FSession->SetPaletteSlots(GetFourColorSlots(registers));
        FSession->SetModified(true);
        // Comes after the writes above, so that the active screen receives the finished colours.
        PresentationRun(FPort.CaptureActiveScreen);
    }
    UpdateSlotPanels();
}

void TMainPresentationCoordinator::SlotPanelPaint(TCanvas& ACanvas, const TRect& AClientRect, int ASlot,
                                                  const TCanvasFont& AFont)
{
    if (ASlot < 0 || ASlot >= PaletteSlotCapacity || FPalette == nullptr) return;
    // A paint can arrive before the first update. It fills the cache once; later paints reuse it
    // and need no DLI lookup.
    if (!FPalettePanelRegistersValid) {
        FPalettePanelRegisters = PalettePanelColorRegisters();
        FPalettePanelRegistersValid = true;
    }
    PaintSlotSwatch(ACanvas, AClientRect, ASlot, AFont,
                    PaletteSlotColor(FPalette, FSession->GraphicsMode(), FPalettePanelRegisters, ASlot),
                    FSession->ActiveSlot());
}

void TMainPresentationCoordinator::CanvasPreviewChanged()
{
    if (FRender != nullptr) FRender->InvalidateViewRegions({TMainViewRegion::mvrCanvas});
}

// Status line.

void TMainPresentationCoordinator::UpdateStatus()
{
    if (FPort.QueryTextToolQuickInfo && FUi.SetTextToolQuickInfo) FUi.SetTextToolQuickInfo(FPort.QueryTextToolQuickInfo());
    // Runs before the line is built, so a cursor move recolours the slots and the PMG buttons
    // along the same path that updates the text.
    RefreshPalettePanelsForCursor();
    const TStatusLineParts line = BuildStatusLine();
    if (FUi.SetStatusLine) FUi.SetStatusLine(line);
}

// Chooses the formatter by workspace state. A state whose Active query is empty falls through to
// the picture's status line, and an image without pixels gives an empty line.
TStatusLineParts TMainPresentationCoordinator::BuildStatusLine()
{
    using enum TEditorWorkspaceState;
    const TEditorWorkspaceState state = FWorkspaceState->State();
    const TAtariGraphicsMode mode = FSession->GraphicsMode();
    const std::int32_t undo = FSession->UndoManager().Count();
    const std::int32_t redo = FSession->RedoManager().Count();
    const TDrawTool tool = DrawTool();
    if (state == ewsWorldMap && FUi.ActiveWorldMap)
        return FormatWorkspaceStatus(BuildWorldMapStatusPresentation(
            FUi.ActiveWorldMap(), FWorldMapWorkspace, &FSession->ActiveScreenContext().Project()));
    if (state == ewsTile && FUi.ActiveTile) {
        const TMapTileDefinition* tile = FUi.ActiveTile();
        // The stamp has to hold the preview's selected character before the presentation reads it
        // from the stamp workspace.
        if (tile != nullptr) SyncSelectedCharacter();
        return FormatWorkspaceStatus(BuildTileStatusPresentation(tile, FTileWorkspace, FStampWorkspace,
                                                               &FSession->CharacterDocument(),
                                                               CharacterAttributeLabel(mode), undo, redo));
    }
    if ((state == ewsScreenLayout || state == ewsMap) && FUi.ActiveMap) {
        const TCharacterMap* map = FUi.ActiveMap();
        std::int32_t pasteWidth = 0;
        std::int32_t pasteHeight = 0;
        const bool clipboard = FUi.GridClipboardSize && FUi.GridClipboardSize(pasteWidth, pasteHeight);
        // A paste counts only when the grid clipboard reports a size as well; otherwise the sizes
        // go back to 0, so no leftover numbers reach the text.
        const bool paste = FUi.MapPastePreviewActive && FUi.MapPastePreviewActive() && clipboard;
        if (!paste) pasteWidth = pasteHeight = 0;
        const std::string label = CharacterAttributeLabel(mode);
        std::string stampText;
        if (map != nullptr) {
            // With the character cell tool the line shows the stamp's source; with another tool
            // the selected character is synced for the formatter to read. Without a map neither is
            // done.
            if (tool == TDrawTool::dtCharacterCell && FUi.StampSourceStatusText)
                stampText = FUi.StampSourceStatusText(label);
            else if (tool != TDrawTool::dtCharacterCell)
                SyncSelectedCharacter();
        }
        const TPoint cell = FUi.MapPastePreviewCell ? FUi.MapPastePreviewCell() : TPoint{};
        return FormatWorkspaceStatus(BuildMapStatusPresentation(map, FMapWorkspace, &FSession->CharacterDocument(),
                                                              paste, cell, pasteWidth, pasteHeight, tool, stampText,
                                                              label, FStampWorkspace, undo, redo));
    }
    if (FSession->Image().Width() <= 0 || FSession->Image().Height() <= 0) return {};

    const TStatusInfoItems items = FUi.StatusItems ? FUi.StatusItems() : StatusItemsFromMask(AllStatusInfoBits);
    TMainGraphicsStatusOptions options;
    options.ShowSize = items.Contains(siiSize);
    options.ImageWidth = FSession->Image().Width();
    options.ImageHeight = FSession->Image().Height();
    options.ShowTool = items.Contains(siiTool);
    options.ToolName = FUi.ToolComboText ? FUi.ToolComboText() : std::string();
    if (options.ToolName.empty()) options.ToolName = AppText("tool.point", "Punkt");
    options.ShowScope = items.Contains(siiScope);
    options.ShowCursor = items.Contains(siiCursor);
    options.TileGridVisible = FTileGridVisible != nullptr && *FTileGridVisible;
    options.TileWidth = FSession->TileWidth();
    options.TileHeight = FSession->TileHeight();
    options.CharacterStatus = BuildCharacterStatusLine(items, tool);
    // The DLI path part appears only while its editor is visible; otherwise the option keeps its
    // default.
    if (FUi.DliPathEditorVisible && FUi.DliPathEditorVisible() && FUi.DliPathStatus)
        options.DliPath = FUi.DliPathStatus();
    options.ShowUndo = items.Contains(siiUndo);
    options.UndoCount = undo;
    options.RedoCount = redo;
    options.ShowPalette = items.Contains(siiPalette);
    if (FPalette != nullptr) options.PaletteName = FPalette->DisplayName();

    TMainGraphicsCanvasStatus canvas;
    // Without a canvas the formatter gets a null pointer instead of this struct, so an absent
    // canvas differs from one without selection or cursor.
    if (FMainCanvas != nullptr) {
        canvas.PastePreview = FMainCanvas->PastePreviewActive();
        canvas.PastePosition = FMainCanvas->PastePreviewPos();
        canvas.HasSelection = FMainCanvas->GetHasSelection();
        canvas.SelectionRect = FMainCanvas->GetSelectionRect();
        canvas.Selection = FMainCanvas->SelectionRegion().Clone();
        canvas.Cursor = FMainCanvas->KeyboardCursor();
        canvas.CursorValid = FMainCanvas->KeyboardCursorValid();
    }
    const TClipboardBlock* block = FGraphicsWorkspace != nullptr ? FGraphicsWorkspace->ClipboardBlock() : nullptr;
    TStatusLineParts line =
        FormatGraphicsStatus(BuildGraphicsStatusPresentation(FMainCanvas != nullptr ? &canvas : nullptr, block, options));
    // Appended after the formatted parts, with the detail rank that the bar uses when it has to
    // shorten the line.
    if (tool == TDrawTool::dtText && FPort.QueryTextToolStatus)
        AppendStatusPart(line, FPort.QueryTextToolStatus(), TStatusPartRank::sprDetail);
    return line;
}

// Collects what the character part shows. It may sync the stamp on the way, which is why building
// a status line is not const.
TStatusLineParts TMainPresentationCoordinator::BuildCharacterStatusLine(TStatusInfoItems AItems, TDrawTool ATool)
{
    const TAtariGraphicsMode mode = FSession->GraphicsMode();
    TMainCharacterStatusOptions options;
    options.AttributeLabel = CharacterAttributeLabel(mode);
    options.ShowUsage = AItems.Contains(siiCharacterSigns);
    options.ShowStamp = AItems.Contains(siiCharacterStamp);
    options.StampToolSelected = ATool == TDrawTool::dtCharacterCell;
    if (options.ShowStamp) {
        // When the stamp tool has a source text, that text describes the stamp. Otherwise the
        // stamp is synced first and then read as set, character and attribute.
        if (options.StampToolSelected && FUi.StampSourceStatusText) {
            options.StampText = FUi.StampSourceStatusText(options.AttributeLabel);
        } else {
            SyncSelectedCharacter();
            if (FStampWorkspace != nullptr) {
                // An undo may have taken the chosen set away: the line shows the one drawn with.
                options.SelectedSetIndex =
                    FStampWorkspace->SelectedCharacterCellIn(&FSession->CharacterDocument()).CharacterSetIndex;
                options.SelectedCharacterIndex = FStampWorkspace->SelectedCharacterIndex();
                options.SelectedAttribute = FStampWorkspace->SelectedCharacterAttribute() ? 1 : 0;
            }
        }
    }
    if (FMainCanvas != nullptr) {
        options.Cursor = FMainCanvas->KeyboardCursor();
        options.CursorValid = FMainCanvas->KeyboardCursorValid();
    }
    options.ShowCell = AItems.Contains(siiCharacterCell);
    options.ShowCharacterSet = AItems.Contains(siiCharacterSet);
    options.ShowBytes = AItems.Contains(siiCharacterBytes);
    return FormatCharacterStatus(BuildCharacterStatusPresentation(&FSession->CharacterDocument(), mode, options));
}

} // namespace orvik
