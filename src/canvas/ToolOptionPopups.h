#pragma once
// The options popups behind the icon buttons: which popup a button opens, the drawing tool that
// popup belongs to, the request the main window fills with live values and reads back, and the
// rules the popups apply to what the user typed or picked.
#include "canvas/EditorRenderer.h"
#include "model/AtariGraphicsModes.h"
#include "model/BrushPreviewPalette.h"
#include "model/CharacterAttributeTools.h"
#include "model/DrawingTools.h"
#include "model/PmgGraphics.h"
#include "model/ScalpelSelection.h"
#include "model/StampSourceKind.h"
#include "model/WorkspaceCommandController.h"
#include "platform/Color.h"
#include "shell/IconLayout.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvik {

class TBrushDefinition;
class TUndoManager;

// The popup kinds, one per button family.
inline constexpr std::uint8_t ToolOptionKindCount = 26;
inline constexpr std::uint8_t ToolOptionKindSave = 0;
inline constexpr std::uint8_t ToolOptionKindDliColors = 1;
inline constexpr std::uint8_t ToolOptionKindUndo = 2;
inline constexpr std::uint8_t ToolOptionKindRedo = 3;
inline constexpr std::uint8_t ToolOptionKindZoom = 4;
inline constexpr std::uint8_t ToolOptionKindGraphicsMode = 5;
inline constexpr std::uint8_t ToolOptionKindOverscan = 6;
inline constexpr std::uint8_t ToolOptionKindCharacterPreview = 7;
inline constexpr std::uint8_t ToolOptionKindThumbnail = 8;
inline constexpr std::uint8_t ToolOptionKindTileGrid = 9;
inline constexpr std::uint8_t ToolOptionKindCanvasGuides = 10;
inline constexpr std::uint8_t ToolOptionKindViewMode = 11;
inline constexpr std::uint8_t ToolOptionKindTileEditor = 12;
inline constexpr std::uint8_t ToolOptionKindScreenList = 13;
inline constexpr std::uint8_t ToolOptionKindMapEditor = 14;
inline constexpr std::uint8_t ToolOptionKindMaskOverlay = 15;
inline constexpr std::uint8_t ToolOptionKindAutoMask = 16;
inline constexpr std::uint8_t ToolOptionKindRollStep = 17;
inline constexpr std::uint8_t ToolOptionKindClear = 18;
inline constexpr std::uint8_t ToolOptionKindCharacterAttribute = 19;
inline constexpr std::uint8_t ToolOptionKindStampSource = 20;
inline constexpr std::uint8_t ToolOptionKindRectangle = 21;
inline constexpr std::uint8_t ToolOptionKindEllipse = 22;
inline constexpr std::uint8_t ToolOptionKindBrush = 23;
inline constexpr std::uint8_t ToolOptionKindSpray = 24;
inline constexpr std::uint8_t ToolOptionKindScalpel = 25;

// Stored by ordinal: the character set menu's entries follow it.
enum class TCharacterPreviewAction : std::uint8_t {
    cpaNone, cpaNewSet, cpaAppendSets, cpaLoadSets, cpaSaveAllSets, cpaSaveSelectedSet, cpaClearSelectedSet,
    cpaDeleteSelectedSet, cpaToggleSelectedSetProtection
};

// The nine view flags of the view popup, in this order.
struct TToolOptionViewFlags {
    bool ImageVisible = true;
    bool MaskVisible = true;
    bool CharacterCellGridVisible = true;
    bool CharacterAttributeOverlayVisible = false;
    bool CharacterOccurrenceOverlayVisible = false;
    bool DliOverlayVisible = true;
    bool ColorRegisterBarVisible = true;
    bool DliTimingBarVisible = true;
    bool PmgViewVisible = true;
    bool operator==(const TToolOptionViewFlags&) const = default;
};

// A slider of the main window as the popup sees it.
struct TToolOptionSlider {
    bool Present = false;
    std::int32_t Minimum = 0;
    std::int32_t Maximum = 0;
    std::int32_t Position = 0;
};

// Filled by the main window; "out" fields are written only when the popup returns true.
struct TToolOptionPopupRequest {
    std::uint8_t Kind = 0;
    // The undo manager for kind 2, the redo manager for kind 3.
    TUndoManager* UndoManager = nullptr;
    std::vector<std::string> ZoomItems;
    std::int32_t ZoomIndex = 0;
    TAtariGraphicsMode GraphicsMode = TAtariGraphicsMode::agmFourColorWide;
    bool ProportionalPixels = false;
    TAtariScreenGeometry ScreenGeometry;
    bool SelectedSetProtected = false;
    bool CharacterPreviewAlwaysOnTop = false;
    TCharacterPreviewAction CharacterPreviewAction = TCharacterPreviewAction::cpaNone; // out
    std::int32_t DliAutomationWindow = 0;                                              // out: 1 gradients, 2 paths
    std::int32_t HistorySteps = 0;                                                     // out
    bool HasThumbnailWindow = false;
    std::int32_t ThumbnailPixelIndex = 1;
    bool ThumbnailAlwaysOnTop = false;
    std::int32_t TileWidth = 8;
    std::int32_t TileHeight = 8;
    TToolOptionViewFlags ViewFlags;
    bool HasViewModeCombo = false;
    std::int32_t ViewModeIndex = 0; // out
    std::int32_t MaskOpacity = 0;
    std::int32_t AutoMaskBorder = 0;
    std::int32_t RollPixelsPerByte = 1;
    std::int32_t RollStep = 1;
    bool HasSelection = false;
    // A pixel selection, or in the tile and screen-layout workspaces a selection of the grid.
    bool HasAnySelection = false;
    TClearImageOption ClearOption;             // out
    TCharacterAttributeOption AttributeOption; // out
    TStampSourceKind StampSource = TStampSourceKind::sskCharacter;
    // The filled-shape check box; Present false when the window has none.
    bool HasFillShapeCheck = false;
    bool FillShape = false;
    TBrushDefinition* BrushDefinition = nullptr;
    TToolOptionSlider BrushSize;
    TColor ActiveColor = 0;
    TBrushPreviewPalette PreviewPalette;
    std::function<void()> OnBrushChanged;
    TToolOptionSlider SprayRadius;
    TToolOptionSlider SprayDensity;
    TScalpelInputMode ScalpelMode = TScalpelInputMode::simFreehand;
    bool ScalpelMagneticConnectedOnly = false;
};

// False for a button without options.
bool ToolOptionKindOfCommand(TIconButtonId AIconId, std::uint8_t& AKind);
// The drawing tool a popup kind belongs to (selected before the popup opens); only the low seven
// bits of the kind count.
bool ToolOfToolOptionKind(std::uint8_t AKind, TDrawTool& ATool);

TMaskViewMode ViewModeFromVisibility(const TToolOptionViewFlags& AFlags);
// "inverse" in the hires character mode, else "bit 7".
std::string AttributeBitName(TAtariGraphicsMode AMode);
std::string AttributeViewCaption(TAtariGraphicsMode AMode);

// What the view popup gives back: in a mode without characters the grid flag keeps its value and
// the two character overlays go off, whatever the boxes show.
TToolOptionViewFlags ViewFlagsFromPopup(TAtariGraphicsMode AMode, const TToolOptionViewFlags& AInput,
                                        const TToolOptionViewFlags& ABoxes);

inline constexpr std::int32_t ToolOptionMaxSize = 2048;
inline constexpr std::int32_t AutoMaskBorderLimit = 32;
inline constexpr std::int32_t OverscanPopupLimit = 512;
// The trimmed text as a whole decimal number; -1 for anything else.
std::int32_t AutoMaskBorderFromText(const std::string& AText);
bool AutoMaskBorderValid(std::int32_t ABorder);
bool ToolOptionSizeValid(std::int32_t AValue);

// The overscan popup's answer: width mode from the list (clamped to 0..2) and the four margins
// clamped to 0..512, or all 0 for "Wylacz".
TAtariScreenGeometry OverscanPopupGeometry(int AWidthModeIndex, const std::array<std::int32_t, 4>& AMargins,
                                           bool ASwitchOff);

inline constexpr int ZoomPopupButtonStep = 30;
int ZoomPopupHeight(int AItemCount);
// The modes the graphics mode popup offers, in ordinal order.
std::vector<TAtariGraphicsMode> GraphicsModePopupModes();
int GraphicsModePopupHeight();

// The colour remapping dialog's grid: colours are laid out in four columns above four colours,
// else one column.
struct TRemapColorsLayout {
    int Count = 1;
    int Columns = 1;
    int Rows = 1;
    int ClientWidth = 210;
    int ClientHeight = 84;
};
TRemapColorsLayout RemapColorsLayout(int ACount);
// Every colour to itself, the ones past the last used colour to the last one.
std::array<std::uint8_t, 16> IdentityColorMap(int ACount);

} // namespace orvik
