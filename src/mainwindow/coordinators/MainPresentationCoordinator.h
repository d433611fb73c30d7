#pragma once
// Keeps the informational controls of the main window in step with the editor: the status line of
// every workspace, the text-tool quick info, the palette slot panels (their colours follow the DLI
// registers of the keyboard cursor's line), the PMG object buttons beside them and the brush
// preview colours; and handles clicks on the slot panels. The registers the slots show are
// cached, so moving the cursor between lines of the same colours re-lays nothing.
#include "canvas/MainCanvasBarsPresenter.h"
#include "mainwindow/StatusInfoItems.h"
#include "mainwindow/coordinators/MainStatusText.h"
#include "model/AtariColorRegisters.h"
#include "model/BrushPreviewPalette.h"
#include "model/DrawingTools.h"
#include "model/Geometry.h"
#include "platform/CanvasSurface.h"
#include "platform/Color.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace orvik {

class TAtariPalette;
class TCanvas;
class TCharacterMap;
class TEditorSession;
class TGraphicsWorkspaceHost;
class TMainCanvasController;
class TMainRenderCoordinator;
class TMapTileDefinition;
class TMapWorkspaceController;
class TPmgWorkspaceController;
class TStampWorkspaceController;
class TTileWorkspaceController;
class TWorkspaceStateController;
class TWorldMap;
class TWorldMapWorkspaceController;

using TPaletteSlotPlacements = std::array<TPaletteSlotPlacement, PaletteSlotCapacity>;

// The form's answers and actions; every slot may be empty and is then skipped. Empty queries
// answer: dtPoint, no pattern tools, the session's registers, no quick info, no text-tool part.
struct TMainPresentationPort {
    std::function<TDrawTool()> QueryDrawTool;
    std::function<bool()> QueryPatternToolsAvailable;
    // The current registers with the player colours of the PMG document.
    std::function<TAtariColorRegisters()> QueryBaseColorRegisters;
    std::function<std::string()> QueryTextToolQuickInfo;
    std::function<std::string()> QueryTextToolStatus;
    std::function<void()> TextToolColorChanged;
    // Copies the character preview's selected character into the stamp.
    std::function<void()> SyncSelectedCharacter;
    // One undo step before a slot colour changes.
    std::function<void()> PushUndo;
    // Stores the live documents into the active screen.
    std::function<void()> CaptureActiveScreen;
};

// The controls and the features that are not built yet; every slot may be empty and is then
// skipped. Without StatusItems every item shows; a feature whose slots are empty is not there.
struct TMainPresentationUiPort {
    // Icon-bar shell.
    // The status line in its parts: the bar shortens the parts read least when it is too narrow.
    std::function<void(const TStatusLineParts& ALine)> SetStatusLine;
    std::function<TStatusInfoItems()> StatusItems;
    std::function<void(const std::string& AText)> SetTextToolQuickInfo;
    std::function<void(TDrawTool ATool, bool AGraphicsView, std::int32_t ASlotBaseLeft, bool APatternTools)>
        UpdateBrushQuickControls;
    // The buttons' states and colours; they stand after the last colour slot.
    std::function<void(std::int32_t AActiveTag, const std::array<TColor, 8>& AColors, bool ASoloDown, bool AEnabled)>
        UpdatePmgQuickControls;

    // Controls.
    std::function<void(const TPaletteSlotPlacements& APlacements)> PlaceSlotPanels;
    std::function<void()> InvalidateSlotPanels;
    std::function<void()> InvalidateThumbnailPaintBox;
    // The tool combo's text, empty when it shows no item.
    std::function<std::string()> ToolComboText;
    // The Atari colour picker on a slot's code; the chosen code, or -1 when cancelled.
    std::function<int(int ASlot, std::uint8_t ACurrentCode)> PickSlotColor;

    // Tile and map feature.
    std::function<const TMapTileDefinition*()> ActiveTile;
    std::function<const TCharacterMap*()> ActiveMap;
    std::function<bool()> MapPastePreviewActive;
    // The grid clipboard's size when it holds data.
    std::function<bool(std::int32_t& AWidth, std::int32_t& AHeight)> GridClipboardSize;
    std::function<TPoint()> MapPastePreviewCell;
    std::function<std::string(const std::string& AAttributeLabel)> StampSourceStatusText;
    // Screen feature.
    std::function<const TWorldMap*()> ActiveWorldMap;
    // DLI feature.
    std::function<TAtariColorRegisters(std::int32_t ALine)> DliEffectiveColorRegistersForLine;
    std::function<bool()> DliPathEditorVisible;
    std::function<TMainDliPathStatusPresentation()> DliPathStatus;
    // PMG feature.
    std::function<bool()> PmgCanvasEditActive;
    // The display row of the PMG workspace's native cursor line, when it has a valid one.
    std::function<bool(std::int32_t& ARow)> PmgCursorDisplayRow;
    // Character preview.
    std::function<void()> RefreshCharacterPreviewContext;
    std::function<void()> RefreshCharacterPreviewColors;
};

class TMainPresentationCoordinator {
public:
    // Raises EArgumentNilException without the session or the workspace state.
    TMainPresentationCoordinator(TEditorSession* ASession, TAtariPalette* APalette,
                                 TWorkspaceStateController* AWorkspaceState, TMainCanvasController* AMainCanvas,
                                 TWorldMapWorkspaceController* AWorldMapWorkspace,
                                 TTileWorkspaceController* ATileWorkspace, TMapWorkspaceController* AMapWorkspace,
                                 TPmgWorkspaceController* APmgWorkspace, TStampWorkspaceController* AStampWorkspace,
                                 const bool* ATileGridVisible, TMainPresentationPort APort,
                                 TMainPresentationUiPort AUi);

    void AttachRenderCoordinator(TMainRenderCoordinator* ARenderCoordinator) { FRender = ARenderCoordinator; }
    // Its clipboard block sizes the paste in the status line; may be null.
    void AttachGraphicsWorkspace(TGraphicsWorkspaceHost* AGraphicsWorkspace) { FGraphicsWorkspace = AGraphicsWorkspace; }

    void UpdateStatus();
    TAtariColorRegisters PalettePanelColorRegisters() const;
    void RefreshPalettePanelsForCursor();
    void UpdateSlotPanels();
    void UpdatePmgEditButtons();
    TColor BrushPreviewColor() const;
    TBrushPreviewPalette BrushPreviewPalette() const;
    // Slot panel events; a slot outside 0..15 is no slot panel.
    void SlotPanelMouseDown(int ASlot, bool ARightButton);
    void SlotPanelPaint(TCanvas& ACanvas, const TRect& AClientRect, int ASlot, const TCanvasFont& AFont);
    void StatusControlChanged() { UpdateStatus(); }
    void CanvasPreviewChanged();

private:
    TDrawTool DrawTool() const;
    bool GraphicsView() const;
    std::int32_t SlotBaseLeft() const;
    TAtariColorRegisters CurrentRegisters() const;
    void LayOutSlotPanels();
    TStatusLineParts BuildCharacterStatusLine(TStatusInfoItems AItems, TDrawTool ATool);
    TStatusLineParts BuildStatusLine();
    void SyncSelectedCharacter();

    TEditorSession* FSession;
    TAtariPalette* FPalette;
    TWorkspaceStateController* FWorkspaceState;
    TMainCanvasController* FMainCanvas;
    TWorldMapWorkspaceController* FWorldMapWorkspace;
    TTileWorkspaceController* FTileWorkspace;
    TMapWorkspaceController* FMapWorkspace;
    TPmgWorkspaceController* FPmgWorkspace;
    TStampWorkspaceController* FStampWorkspace;
    const bool* FTileGridVisible;
    TMainPresentationPort FPort;
    TMainPresentationUiPort FUi;
    TMainRenderCoordinator* FRender = nullptr;
    TGraphicsWorkspaceHost* FGraphicsWorkspace = nullptr;
    TAtariColorRegisters FPalettePanelRegisters{};
    bool FPalettePanelRegistersValid = false;
};

} // namespace orvik
