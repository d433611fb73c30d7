#pragma once
// The rules behind the main window's icon bars, free of any toolkit: which mode-dependent buttons
// show, work and stay down; how the side column stacks its groups and frames them; where a dragged
// button snaps to; where the top bar's late buttons go; and where the bottom bar's quick controls sit.
#include "model/DrawingTools.h"
#include "model/Geometry.h"
#include "platform/Color.h"
#include "shell/IconLayout.h"

#include <array>
#include <cstdint>
#include <vector>

namespace orvik {


struct TToolControlState {
    bool Visible = false;
    bool Enabled = false;
    bool Down = false;
    bool operator==(const TToolControlState&) const = default;
};
using TToolControlStateMap = std::array<TToolControlState, DrawToolCount>;

struct TModeControlInputs {
    bool CharacterMode = false;
    bool PmgCanvasEditing = false;
    bool GraphicsWorkspace = false;
    bool ScreenLayoutWorkspace = false;
    bool WorldMapWorkspace = false;
    // Screen layout or map.
    bool MapGridWorkspace = false;
    bool HasSelection = false;
    bool SelectionIsMask = false;
    TDrawTool Tool = TDrawTool::dtPoint;
    bool FillShape = false;
};

struct TModeControlState {
    bool CharacterControlsEnabled = false;
    bool ScreenEffectsEnabled = false;
    bool BlockTransformsEnabled = false;
    bool AutoMaskVisible = false;
    bool RemapColorsVisible = false;
    bool GtiaRegistersVisible = false;
    bool CharacterAttributeVisible = false;
    TDrawTool SelectedTool = TDrawTool::dtPoint;
    bool FillShape = false;
    TToolControlStateMap Tools{};

    const TToolControlState& Tool(TDrawTool tool) const { return Tools[static_cast<std::size_t>(tool)]; }
};

TModeControlState ComputeModeControlState(const TModeControlInputs& inputs);

struct TTopModeButtonInputs {
    bool EditingMask = false;
    bool ViewModeNotPlainImage = false;
    bool CharacterMode = false;
    bool AttributeOverlay = false;
    bool OccurrenceOverlay = false;
    bool DliOverlay = false;
    bool ColorRegisterBar = false;
    bool PmgView = true;
    bool MaskOpacityAboveZero = false;
    bool OverscanActive = false;
    bool TileWorkspace = false;
    bool GraphicsWorkspace = false;
    bool ScreenLayoutWorkspace = false;
    bool WorldMapWorkspace = false;
};

struct TTopModeButtonState {
    TIconButtonId Id;
    bool Down;
    bool operator==(const TTopModeButtonState&) const = default;
};
// In the order the buttons are to be set: edit mode, view mode, mask overlay, overscan, tile
// editor, screen graphics view, screen layout view, map editor.
using TTopModeButtonStates = std::array<TTopModeButtonState, 8>;

TTopModeButtonStates ComputeTopModeButtonStates(const TTopModeButtonInputs& inputs);

// A button of the side column as the group stacking sees it.
struct TIconStackItem {
    TIconButtonId Id;
    TIconGroup Group = TIconGroup::igNone;
    std::int32_t Top = 0;
    std::int32_t Height = 0;
    bool Visible = true;
};

// Moves each group's buttons so that the groups follow one another from the top, each 20 points
// under the top of its frame. visibleOnly: only shown buttons count and move, and an empty group
// takes no room (as when the mode hides buttons); else every grouped button moves and an empty
// group still takes 36 points (as when the column is first built).
void StackIconGroupTops(std::vector<TIconStackItem>& items, bool visibleOnly);

struct TIconGroupFrame {
    TIconGroup Group;
    TRect Bounds;
    bool operator==(const TIconGroupFrame&) const = default;
};
// The frames round the shown buttons of the drawing, block and special groups, one under another;
// a group without shown buttons has none.
std::vector<TIconGroupFrame> ComputeIconGroupFrames(const std::vector<TIconStackItem>& items);

struct TIconGroupFrameColors {
    TColor Fill;
    TColor Border;
    TColor Caption;
};
// The frame follows the face colour of the style; the caption keeps the style's text colour unless
// that would be hard to read on the fill.
TIconGroupFrameColors IconGroupFrameColors(TColor face, TColor text);

// What the grid-snapped drag of a button needs to know of it.
class IIconMoveButton : public IIconLayoutButton {
public:
    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;
    // The client size of the parent; only asked when there is a parent.
    virtual std::int32_t ParentClientWidth() const = 0;
    virtual std::int32_t ParentClientHeight() const = 0;
};

// Rounds to the nearest multiple of the grid, halves going up.
std::int32_t SnapToIconGrid(std::int32_t value, std::int32_t gridSize);

// Drags one button on a grid inside its parent. Positions are the button's own, mouse points are
// screen points.
class TIconMoveController {
public:
    // A grid below 1 becomes 1.
    explicit TIconMoveController(std::int32_t gridSize);

    bool BeginMove(IIconMoveButton* button, TPoint mouse);
    // True when the button moved; position is where it stands then.
    bool UpdateMove(TPoint mouse, TPoint& position);
    // Ends the drag of that button only.
    bool EndMove(IIconMoveButton* button);

    bool Active() const { return FActive; }
    IIconMoveButton* Button() const { return FButton; }
    // A seam for tests: the grid in force.
    std::int32_t GridSize() const { return FGridSize; }

private:
    bool FActive = false;
    IIconMoveButton* FButton = nullptr;
    std::int32_t FGridSize;
    std::int32_t FStartLeft = 0;
    TPoint FStartMouse;
    std::int32_t FStartTop = 0;
};

// Puts the top bar's buttons right for a bar of that client width: repairs places that layouts
// older than some buttons left (only for buttons that exist), and puts the settings, help and about
// buttons at the right end unless they have stored places. Moved buttons take their new places in
// the maps; the pixel grid button and the three right-hand ones are marked as stored.
struct TTopBarArrangement {
    TIconPositionMap& Lefts;
    TIconPositionMap& Tops;
    TIconCustomPositionMap& CustomPositions;
    // Which buttons exist.
    const std::array<bool, IconButtonCount>& Exists;
};
void ArrangeTopBarPositions(TTopBarArrangement arrangement, std::int32_t clientWidth, std::int32_t buttonWidth);

// Left of the first colour slot: room for the pattern controls, or for both brush previews.
std::int32_t PaletteSlotBaseLeft(TDrawTool tool, bool graphicsViewActive, bool patternToolsAvailable);

struct TBrushQuickControlsPlan {
    bool ShapePreviewVisible = false;
    bool PatternPreviewVisible = false;
    std::int32_t PatternPreviewLeft = 106;
    bool AnchorComboVisible = false;
    bool TextInfoVisible = false;
    std::int32_t PaletteLabelLeft = 12;
    bool operator==(const TBrushQuickControlsPlan&) const = default;
};
TBrushQuickControlsPlan PlanBrushQuickControls(TDrawTool tool, bool graphicsViewActive, bool patternToolsAvailable);

// The whole bottom bar in one pass, from what it shows and how wide its texts are in the font in
// use: the brush controls, the palette label, the colour slots (pitch 26) and the PMG group (label,
// eight object buttons, solo). Each stands at its usual place, or further right where what stands
// before it is wider; a button is widened to its caption.
struct TBottomBarInput {
    // Which brush controls show, the pattern preview's place and the palette label's usual place.
    TBrushQuickControlsPlan Brush;
    std::int32_t SlotBaseLeft = 72;
    std::int32_t SlotCount = 0;
    std::int32_t AnchorComboWidth = 0;
    std::int32_t PaletteLabelWidth = 0;
    std::int32_t PmgLabelWidth = 0;
    std::array<std::int32_t, 8> PmgCaptionWidths{};
    std::int32_t SoloWidth = 0;
};
struct TBottomBarPlan {
    std::int32_t AnchorComboLeft = 106;
    std::int32_t AnchorComboWidth = 86;
    std::int32_t PaletteLabelLeft = 12;
    std::int32_t SlotBaseLeft = 72;
    std::int32_t PmgLabelLeft = 0;
    std::array<std::int32_t, 8> PmgButtonLefts{};
    std::array<std::int32_t, 8> PmgButtonWidths{};
    std::int32_t SoloLeft = 0;
    std::int32_t SoloWidth = 42;
    bool operator==(const TBottomBarPlan&) const = default;
};
inline constexpr std::int32_t BottomBarPreviewWidth = 98;
inline constexpr std::int32_t BottomBarTextInfoWidth = 196;
inline constexpr std::int32_t BottomBarSlotPitch = 26;
TBottomBarPlan PlanBottomBar(const TBottomBarInput& input);

} // namespace orvik
