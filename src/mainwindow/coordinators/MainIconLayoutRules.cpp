/*
 * Works out button states, positions and colours for the icon bars as plain calculations on input
 * structs, with no state kept between calls apart from the drag held by TIconMoveController. Tool
 * visibility feeds tool enabling, which in turn decides the selected tool and the buttons shown
 * down. Stacking and framing of the side column share one way of measuring a group and the same
 * vertical steps, so the two must change together. The bottom bar is planned from left to right,
 * with PlanBrushQuickControls and PaletteSlotBaseLeft supplying the usual places that
 * PlanBottomBar may push further right.
 */
#include "mainwindow/coordinators/MainIconLayoutRules.h"

#include "model/DrawingToolPatterns.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace orvik {

namespace {

using enum TDrawTool;
using enum TIconButtonId;

// The order here is the order down the column, for the stacking and the frames alike. A group not
// listed is neither moved nor framed.
constexpr TIconGroup StackedGroups[] = {TIconGroup::igDrawing, TIconGroup::igBlock, TIconGroup::igSpecial};

// The order of the tests matters. Text and scalpel are settled first, so the workspace rules below
// never see them; the world map and map grid rules then win over PMG editing. dtPoint passes on
// every path that it can reach, which makes it a usable fallback for ComputeModeControlState.
bool ToolVisible(TDrawTool tool, const TModeControlInputs& in)
{
    const bool g = in.GraphicsWorkspace;
    const bool p = in.PmgCanvasEditing;
    if (tool == dtText) return (g || (in.ScreenLayoutWorkspace && in.CharacterMode)) && !p;
    if (tool == dtScalpel) return g && !p;
    if (in.WorldMapWorkspace) return tool == dtSelect || tool == dtMove || tool == dtPoint || tool == dtFill;
    if (in.MapGridWorkspace) return tool != dtEllipse;
    if (p) return tool == dtSelect || tool == dtMove || tool == dtPoint;
    return true;
}

// Enabled implies visible. The character cell tool is the one case that can be visible yet
// disabled: it stays in place outside character mode.
bool ToolEnabled(TDrawTool tool, const TModeControlInputs& in)
{
    return ToolVisible(tool, in) && !(tool == dtCharacterCell && !in.CharacterMode);
}

// Integer weights that add up to 256, so the shift by 8 brings the result back to 0..255: white
// gives 255 * 256 >> 8 = 255, and a grey gives its own channel value.
std::int32_t Luminance(TColor c)
{
    return (77 * ColorRed(c) + 150 * ColorGreen(c) + 29 * ColorBlue(c)) >> 8;
}

TColor ShiftColor(TColor c, int amount)
{
    // The sum is an int and is clamped before it is narrowed to a byte, so it can't wrap: 250 + 32
    // gives 255 and 5 - 8 gives 0.
    auto channel = [amount](std::uint8_t v) { return static_cast<std::uint8_t>(std::clamp(v + amount, 0, 255)); };
    return RGBToColor(channel(ColorRed(c)), channel(ColorGreen(c)), channel(ColorBlue(c)));
}

// Top and Bottom start at opposite extremes so that the first item replaces both. They mean
// nothing while Any is false, and subtracting them then would overflow, so callers test Any first.
struct TGroupExtent {
    bool Any = false;
    std::int32_t Top = std::numeric_limits<std::int32_t>::max();
    std::int32_t Bottom = std::numeric_limits<std::int32_t>::min();
};

TGroupExtent ExtentOf(const std::vector<TIconStackItem>& items, TIconGroup group, bool visibleOnly)
{
    TGroupExtent extent;
    for (const TIconStackItem& item : items) {
        if (item.Group != group || (visibleOnly && !item.Visible)) continue;
        extent.Any = true;
        extent.Top = std::min(extent.Top, item.Top);
        extent.Bottom = std::max(extent.Bottom, item.Top + item.Height);
    }
    return extent;
}

} // namespace

TModeControlState ComputeModeControlState(const TModeControlInputs& in)
{
    // PMG editing hides the four colour and mask controls below, while the block transforms depend
    // on the world map alone.
    TModeControlState state;
    state.CharacterControlsEnabled = in.CharacterMode;
    state.ScreenEffectsEnabled = in.GraphicsWorkspace;
    state.BlockTransformsEnabled = !in.WorldMapWorkspace;
    state.AutoMaskVisible = !in.PmgCanvasEditing;
    state.RemapColorsVisible = !in.PmgCanvasEditing;
    state.GtiaRegistersVisible = !in.PmgCanvasEditing;
    state.CharacterAttributeVisible = !in.PmgCanvasEditing;
    state.FillShape = in.FillShape;
    // A tool whose button cannot be used falls back to the point; this also covers the tools the
    // world map and the map grid do not offer.
    state.SelectedTool = ToolEnabled(in.Tool, in) ? in.Tool : dtPoint;

    // Runs after SelectedTool is settled, because the Down states compare with the tool after the
    // fallback, not with the one asked for.
    for (int i = 0; i < DrawToolCount; ++i) {
        const auto tool = static_cast<TDrawTool>(i);
        TToolControlState& control = state.Tools[static_cast<std::size_t>(i)];
        control.Visible = ToolVisible(tool, in);
        control.Enabled = ToolEnabled(tool, in);
        // A button that can't be used keeps Down at its default false, even if a selection exists.
        if (!control.Enabled) continue;
        const bool selected = tool == state.SelectedTool;
        // Select and scalpel also show that a selection exists, so one of them can be down
        // together with the current tool: with a plain selection and the brush chosen, both select
        // and brush are down. SelectionIsMask decides which of the two lights up.
        if (tool == dtSelect)
            control.Down = (in.HasSelection && !in.SelectionIsMask) || selected;
        else if (tool == dtScalpel)
            control.Down = (in.HasSelection && in.SelectionIsMask) || selected;
        else
            control.Down = selected;
    }
    // The filled variants show the filled shape tools down instead.
    if (state.SelectedTool == dtRectangle || state.SelectedTool == dtEllipse)
        state.Tools[static_cast<std::size_t>(state.SelectedTool)].Down = !in.FillShape;
    return state;
}

TTopModeButtonStates ComputeTopModeButtonStates(const TTopModeButtonInputs& in)
{
    // Down as soon as the view differs from the plain image in some way, which includes a PMG view
    // that is switched off. The attribute and occurrence overlays count only in character mode;
    // the DLI overlay counts in any mode.
    const bool viewMode = in.ViewModeNotPlainImage ||
                          (in.CharacterMode && (in.AttributeOverlay || in.OccurrenceOverlay)) || in.DliOverlay ||
                          in.ColorRegisterBar || !in.PmgView;
    return {{
        {ibEditMode, in.EditingMask},
        {ibViewMode, viewMode},
        {ibMaskOverlay, in.MaskOpacityAboveZero},
        {ibOverscan, in.OverscanActive},
        {ibTileEditor, in.TileWorkspace},
        {ibScreenGraphicsView, in.GraphicsWorkspace},
        {ibScreenLayoutView, in.ScreenLayoutWorkspace},
        {ibMapEditor, in.WorldMapWorkspace},
    }};
}

void StackIconGroupTops(std::vector<TIconStackItem>& items, bool visibleOnly)
{
    // y is the top of the next frame, not of the next button. ComputeIconGroupFrames starts from
    // the same 4.
    std::int32_t y = 4;
    for (TIconGroup group : StackedGroups) {
        const TGroupExtent extent = ExtentOf(items, group, visibleOnly);
        if (!extent.Any) {
            if (!visibleOnly) y += 32 + 4;
            continue;
        }
        // One shift for the whole group keeps the spacing inside it. The extent was measured
        // before any item moves, so the loop doesn't disturb it. With y = 4 and a group from 24 to
        // 56 the shift is 0, y becomes 4 + 32 + 28 + 4 = 68, and the next group's first button
        // lands at 88.
        const std::int32_t shift = y - extent.Top + 20;
        for (TIconStackItem& item : items)
            if (item.Group == group && (!visibleOnly || item.Visible)) item.Top += shift;
        // The 28 is the 20 above the buttons plus 8 below them; the 4 is the gap between frames.
        y += extent.Bottom - extent.Top + 28 + 4;
    }
}

// Uses the heights of the groups but not where they stand: the frame tops are counted afresh from
// 4. The frames therefore fit buttons that were stacked with visibleOnly set, since both skip
// empty groups without leaving room.
std::vector<TIconGroupFrame> ComputeIconGroupFrames(const std::vector<TIconStackItem>& items)
{
    std::vector<TIconGroupFrame> frames;
    std::int32_t y = 4;
    for (TIconGroup group : StackedGroups) {
        const TGroupExtent extent = ExtentOf(items, group, true);
        if (!extent.Any) continue;
        // Same sum as in StackIconGroupTops: shown buttons spanning 32 in the first group give a
        // frame from 4 to 64, and the next one starts at 68.
        const TRect bounds{4, y, 112, y + extent.Bottom - extent.Top + 28};
        frames.push_back({group, bounds});
        y = bounds.Bottom + 4;
    }
    return frames;
}

TIconGroupFrameColors IconGroupFrameColors(TColor face, TColor text)
{
    // Decides the direction of the contrast: a dark face gets a lighter border and, if needed, a
    // white caption, while a light face gets the opposite.
    const bool darkFace = Luminance(face) < 128;
    TIconGroupFrameColors colors;
    colors.Fill = ShiftColor(face, -8);
    colors.Border = ShiftColor(face, darkFace ? 32 : -32);
    colors.Caption = text;
    // Measured against the fill, which is what lies behind the caption. For a grey face of 200 the
    // fill is 192; a grey text of 100 differs by 92, under 96, so the caption turns black.
    if (std::abs(Luminance(text) - Luminance(colors.Fill)) < 96)
        colors.Caption = darkFace ? RGBToColor(255, 255, 255) : RGBToColor(0, 0, 0);
    return colors;
}

std::int32_t SnapToIconGrid(std::int32_t value, std::int32_t gridSize)
{
    // Keeps the division below from dividing by zero for callers that pass a grid of 0 or less.
    const std::int32_t grid = std::max(gridSize, 1);
    // With a grid of 4, 5 gives (5 + 2) / 4 = 1 and so 4, while 6 gives 2 and so 8.
    return grid * ((value + grid / 2) / grid);
}

TIconMoveController::TIconMoveController(std::int32_t gridSize) : FGridSize(std::max(gridSize, 1)) {}

// Keeps a plain pointer without owning the button, so the button must outlive the drag. A new call
// during a drag replaces it; a null button leaves the current drag as it was.
bool TIconMoveController::BeginMove(IIconMoveButton* button, TPoint mouse)
{
    if (button == nullptr) return false;
    FActive = true;
    FButton = button;
    FStartLeft = button->Left();
    FStartTop = button->Top();
    FStartMouse = mouse;
    return true;
}

// A false result has two meanings. Without a drag or a parent, position is left untouched; if the
// button merely stays on the same spot, position is still filled in.
bool TIconMoveController::UpdateMove(TPoint mouse, TPoint& position)
{
    if (!FActive || FButton == nullptr || FButton->ParentControl() == nullptr) return false;
    // The floor of 0 keeps the range valid for std::clamp, which needs its upper bound not below
    // the lower one. A button larger than its parent is held at 0.
    const std::int32_t maxLeft = std::max(FButton->ParentClientWidth() - FButton->Width(), 0);
    const std::int32_t maxTop = std::max(FButton->ParentClientHeight() - FButton->Height(), 0);
    // Reckoned from the start of the drag, not from the current place, so rounding doesn't add up
    // over many small moves. The clamp comes after the snap, so at the far edge a button may stand
    // off the grid: with maxLeft 69 a snapped 72 becomes 69.
    const std::int32_t left = std::clamp(SnapToIconGrid(FStartLeft + mouse.X - FStartMouse.X, FGridSize), 0, maxLeft);
    const std::int32_t top = std::clamp(SnapToIconGrid(FStartTop + mouse.Y - FStartMouse.Y, FGridSize), 0, maxTop);
    position = {left, top};
    if (left == FButton->Left() && top == FButton->Top()) return false;
    FButton->SetPosition(left, top);
    return true;
}

// A call for another button returns false and lets the running drag go on.
bool TIconMoveController::EndMove(IIconMoveButton* button)
{
    if (!FActive || button == nullptr || button != FButton) return false;
    FActive = false;
    FButton = nullptr;
    return true;
}

// The struct is passed by value but holds references, so the changes reach the caller's maps. The
// steps depend on their order: pixel grid, then the buttons in its way, then guides, and later
// settings, help and about, each placed from the ones before.
void ArrangeTopBarPositions(TTopBarArrangement a, std::int32_t clientWidth, std::int32_t buttonWidth)
{
    auto at = [](TIconButtonId id) { return static_cast<std::size_t>(id); };
    auto exists = [&](TIconButtonId id) { return a.Exists[at(id)]; };
    auto place = [&](TIconButtonId id, std::int32_t left, std::int32_t top) {
        a.Lefts[at(id)] = left;
        a.Tops[at(id)] = top;
    };
    // A usable place is in the row at 8, from 204 up to 96 short of the bar's right end.
    auto misplaced = [&](TIconButtonId id) {
        const std::int32_t left = a.Lefts[at(id)];
        return a.Tops[at(id)] != 8 || left < 204 || left > clientWidth - 96;
    };
    auto sameSpot = [&](TIconButtonId id, TIconButtonId other) {
        return a.Lefts[at(id)] == a.Lefts[at(other)] && a.Tops[at(id)] == a.Tops[at(other)];
    };

    if (exists(ibPixelGrid)) {
        if (misplaced(ibPixelGrid)) place(ibPixelGrid, 380, 8);
        // These five go back to their places in the default top view table if they share the pixel
        // grid's exact spot. Tile grid may move here, so the guides are compared with it only
        // afterwards.
        const std::pair<TIconButtonId, std::int32_t> displaced[] = {
            {ibTileGrid, 424}, {ibZoom, 204}, {ibGraphicsMode, 248}, {ibOverscan, 292}, {ibThumbnail, 336}};
        for (const auto& [id, left] : displaced)
            if (exists(id) && sameSpot(id, ibPixelGrid)) place(id, left, 8);
    }
    if (exists(ibCanvasGuides) &&
        (misplaced(ibCanvasGuides) || (exists(ibTileGrid) && sameSpot(ibCanvasGuides, ibTileGrid))))
        place(ibCanvasGuides, 468, 8);
    if (exists(ibPixelGrid)) a.CustomPositions[at(ibPixelGrid)] = true;

    // Marking the place as stored means that a later call leaves this button alone, even if the
    // bar has another width by then.
    auto settle = [&](TIconButtonId id, std::int32_t left) {
        place(id, left, 8);
        a.CustomPositions[at(id)] = true;
    };
    // Help stands left of settings, so settings keeps room for it in a narrow bar.
    if (exists(ibSettings) && !a.CustomPositions[at(ibSettings)])
        settle(ibSettings, std::max(clientWidth - buttonWidth - 12, buttonWidth + 8));
    // Needs the left of settings, hence after it. In a bar 60 wide with buttons of 36, settings
    // stands at max(12, 44) = 44 and help at exactly 0.
    if (exists(ibHelp) && !a.CustomPositions[at(ibHelp)])
        settle(ibHelp, std::max(a.Lefts[at(ibSettings)] - 8 - buttonWidth, 0));
    if (exists(ibAbout) && !a.CustomPositions[at(ibAbout)]) {
        // About goes 8 after help or full screen, whichever ends further right. With help at 908
        // and buttons of 36 that gives 952; if settings stands there, the overlap test moves about
        // to 952 + 36 + 8 = 996.
        std::int32_t right = a.Lefts[at(ibHelp)] + buttonWidth;
        if (exists(ibFullScreen)) right = std::max(right, a.Lefts[at(ibFullScreen)] + buttonWidth);
        std::int32_t left = right + 8;
        // In a wide bar that would be the settings button's place.
        const std::int32_t settings = a.Lefts[at(ibSettings)];
        if (exists(ibSettings) && left < settings + buttonWidth && settings < left + buttonWidth)
            left = settings + buttonWidth + 8;
        settle(ibAbout, left);
    }
}

// The conditions and their order match PaletteLabelLeft in PlanBrushQuickControls, which keeps the
// slots 60 after the label: 206 and 266, 218 and 278, 12 and 72.
std::int32_t PaletteSlotBaseLeft(TDrawTool tool, bool graphicsViewActive, bool patternToolsAvailable)
{
    if (tool == dtText || ShowsPatternToolControls(tool, graphicsViewActive, patternToolsAvailable)) return 266;
    if (graphicsViewActive && tool == dtBrush) return 278;
    return 72;
}

TBrushQuickControlsPlan PlanBrushQuickControls(TDrawTool tool, bool graphicsViewActive, bool patternToolsAvailable)
{
    const bool brush = graphicsViewActive && tool == dtBrush;
    const bool pattern = ShowsPatternToolControls(tool, graphicsViewActive, patternToolsAvailable);
    TBrushQuickControlsPlan plan;
    // The text info and the pattern controls both start at the left end, so the info gives way.
    plan.TextInfoVisible = tool == dtText && !pattern;
    plan.ShapePreviewVisible = brush;
    plan.PatternPreviewVisible = brush || pattern;
    // 106 leaves room for the shape preview: 4 + 98 wide + 4 gap.
    plan.PatternPreviewLeft = pattern ? 4 : 106;
    plan.AnchorComboVisible = pattern;
    plan.PaletteLabelLeft = tool == dtText || pattern ? 206 : brush ? 218 : 12;
    return plan;
}

TBottomBarPlan PlanBottomBar(const TBottomBarInput& input)
{
    // Gaps that hold where the texts are narrow enough for the usual places.
    constexpr std::int32_t labelGap = 6;
    constexpr std::int32_t buttonGap = 4;
    const TBrushQuickControlsPlan& brush = input.Brush;
    TBottomBarPlan plan;
    // The right end of what is placed so far; 0 means that no brush control shows, and the label
    // then keeps its usual place.
    std::int32_t right = 0;
    if (brush.ShapePreviewVisible) right = 4 + BottomBarPreviewWidth;
    if (brush.PatternPreviewVisible) right = std::max(right, brush.PatternPreviewLeft + BottomBarPreviewWidth);
    plan.AnchorComboWidth = std::max(86, input.AnchorComboWidth);
    if (brush.AnchorComboVisible) {
        plan.AnchorComboLeft = std::max(106, right + buttonGap);
        right = plan.AnchorComboLeft + plan.AnchorComboWidth;
    }
    if (brush.TextInfoVisible) right = std::max(right, 4 + BottomBarTextInfoWidth);

    // With the pattern controls and a combo 86 wide, right is 106 + 86 = 192 and the label keeps
    // 206. A combo of 120 ends at 226 and pushes the label to 232, and the slots follow if the
    // label then reaches too far.
    plan.PaletteLabelLeft = std::max(brush.PaletteLabelLeft, right > 0 ? right + labelGap : 0);
    const std::int32_t labelRight = plan.PaletteLabelLeft + std::max(0, input.PaletteLabelWidth);
    plan.SlotBaseLeft = std::max(input.SlotBaseLeft, labelRight + labelGap);

    // The PMG group follows the last slot by 20; its buttons keep their pitch of 28 and the solo
    // button its 12 after them unless captions are wider.
    const std::int32_t slots = std::max(0, input.SlotCount);
    plan.PmgLabelLeft = slots > 0 ? plan.SlotBaseLeft + slots * BottomBarSlotPitch + 20 : labelRight + 20;
    // buttonGap is taken off because the loop adds it again, so the first button ends up labelGap
    // after the label. A label 40 wide puts that button at 46 from the label's left instead of 36.
    std::int32_t previous = plan.PmgLabelLeft + std::max(0, input.PmgLabelWidth) + labelGap - buttonGap;
    for (std::size_t i = 0; i < plan.PmgButtonLefts.size(); ++i) {
        plan.PmgButtonWidths[i] = std::max(24, input.PmgCaptionWidths[i] + 10);
        // The usual pitch of 28 is just the least width 24 plus the gap of 4, so once a wide
        // caption pushes a button, the later ones stay pushed too. A first caption of 20 makes its
        // button 30 wide, from 36 to 66, and the second starts at 70, not 64.
        plan.PmgButtonLefts[i] =
            std::max(plan.PmgLabelLeft + 36 + static_cast<std::int32_t>(i) * 28, previous + buttonGap);
        previous = plan.PmgButtonLefts[i] + plan.PmgButtonWidths[i];
    }
    plan.SoloWidth = std::max(42, input.SoloWidth);
    // 268 is where the usual row ends plus 12: 36 + 7 * 28 + 24 + 12.
    plan.SoloLeft = std::max(plan.PmgLabelLeft + 268, previous + 12);
    return plan;
}

} // namespace orvik
