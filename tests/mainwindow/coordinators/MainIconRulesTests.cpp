// The icon bars' rules without widgets: mode-dependent tool and button states, group stacking and
// frames, grid-snapped dragging, the top bar's repairs, hints and the bottom bar's quick controls.
#include "mainwindow/coordinators/MainIconLayoutRules.h"
#include "mainwindow/coordinators/MainIconTables.h"

#include "platform/AppText.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace orvik::main_icon_rules_tests {
namespace {

using enum TDrawTool;
using enum TIconButtonId;
using TToolSet = std::set<TDrawTool>;

// The reference set for the tool tests. A tool missing from it would not be looked at by
// ToolsWhere, so a new tool has to be added here to be covered.
const TToolSet AllTools = {dtSelect, dtMove,  dtPoint, dtLine,          dtRectangle, dtEllipse,
                           dtFill,   dtBrush, dtSpray, dtCharacterCell, dtScalpel,   dtText};

// Collects the tools whose chosen flag is set. The flag comes as a member pointer, so one helper
// serves Visible, Enabled and Down, and a failing comparison prints whole sets rather than one
// tool at a time.
TToolSet ToolsWhere(const TModeControlState& state, bool TToolControlState::*flag)
{
    TToolSet tools;
    for (TDrawTool tool : AllTools)
        if (state.Tool(tool).*flag) tools.insert(tool);
    return tools;
}

// Takes the set by value and erases from that copy, which leaves AllTools intact for the next row.
TToolSet Without(TToolSet tools, std::initializer_list<TDrawTool> removed)
{
    for (TDrawTool tool : removed) tools.erase(tool);
    return tools;
}

// Sets up the graphics workspace with nothing selected; inputs not named here keep their defaults,
// and callers switch on what their case needs.
TModeControlInputs Graphics(TDrawTool tool, bool characterMode = false)
{
    TModeControlInputs in;
    in.GraphicsWorkspace = true;
    in.CharacterMode = characterMode;
    in.Tool = tool;
    return in;
}

// Visible and Enabled are separate: in pixel mode the character stamp is shown but disabled. A
// tool that cannot be used in the current mode is replaced by dtPoint, as when dtLine is asked for
// on the world map. With no selection and no fill shape, the tool finally selected is the only one
// held down.
TEST(ModeControlState, ToolsFollowWorkspaceModeAndPmgEditing)
{
    TModeControlInputs worldMap;
    worldMap.WorldMapWorkspace = true;
    worldMap.Tool = dtLine;
    TModeControlInputs pmg = Graphics(dtLine);
    pmg.PmgCanvasEditing = true;
    TModeControlInputs layout;
    // The screen layout sets the map grid flag too, while the plain map below sets that flag
    // alone. The layout flag therefore has to decide first: text is offered in the layout with
    // characters but not on the map.
    layout.ScreenLayoutWorkspace = layout.MapGridWorkspace = true;
    layout.CharacterMode = true;
    layout.Tool = dtText;
    TModeControlInputs layoutNoCharacters = layout;
    layoutNoCharacters.CharacterMode = false;
    TModeControlInputs map;
    map.MapGridWorkspace = true;
    map.CharacterMode = true;
    map.Tool = dtEllipse;
    // No workspace flag is set here, and that is what stands for the tile editor.
    TModeControlInputs tile;
    tile.CharacterMode = true;
    tile.Tool = dtScalpel;

    struct TCase {
        const char* Name;
        TModeControlInputs In;
        TToolSet Visible;
        TToolSet Enabled;
        TDrawTool Selected;
    };
    const TCase cases[] = {
        {"graphics, pixel mode: the stamp shows but cannot be used", Graphics(dtCharacterCell), AllTools,
         Without(AllTools, {dtCharacterCell}), dtPoint},
        {"graphics, character mode", Graphics(dtText, true), AllTools, AllTools, dtText},
        {"world map: select, move, point and fill only; line falls back",
         worldMap,
         {dtSelect, dtMove, dtPoint, dtFill},
         {dtSelect, dtMove, dtPoint, dtFill},
         dtPoint},
        {"PMG editing: select, move and point only",
         pmg,
         {dtSelect, dtMove, dtPoint},
         {dtSelect, dtMove, dtPoint},
         dtPoint},
        {"screen layout with characters: no ellipse, no scalpel", layout, Without(AllTools, {dtEllipse, dtScalpel}),
         Without(AllTools, {dtEllipse, dtScalpel}), dtText},
        {"screen layout without characters: no text either", layoutNoCharacters,
         Without(AllTools, {dtEllipse, dtScalpel, dtText}),
         Without(AllTools, {dtEllipse, dtScalpel, dtText, dtCharacterCell}), dtPoint},
        {"map: ellipse falls back", map, Without(AllTools, {dtEllipse, dtScalpel, dtText}),
         Without(AllTools, {dtEllipse, dtScalpel, dtText}), dtPoint},
        {"tile editor: scalpel falls back, no text", tile, Without(AllTools, {dtScalpel, dtText}),
         Without(AllTools, {dtScalpel, dtText}), dtPoint},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TModeControlState state = ComputeModeControlState(c.In);
        EXPECT_EQ(ToolsWhere(state, &TToolControlState::Visible), c.Visible);
        EXPECT_EQ(ToolsWhere(state, &TToolControlState::Enabled), c.Enabled);
        EXPECT_EQ(state.SelectedTool, c.Selected);
        EXPECT_EQ(ToolsWhere(state, &TToolControlState::Down), TToolSet{c.Selected});
    }
}

// Shows which flag depends on what: character controls on a character mode, block transforms and
// screen effects on not being in the world map, and the four special buttons on PMG editing being
// off.
TEST(ModeControlState, ButtonFlagsFollowWorkspaceModeAndPmgEditing)
{
    TModeControlInputs pmg = Graphics(dtPoint);
    pmg.PmgCanvasEditing = true;
    TModeControlInputs worldMap;
    worldMap.WorldMapWorkspace = true;
    struct TCase {
        const char* Name;
        TModeControlInputs In;
        bool Characters, Effects, Blocks, Specials;
    };
    const TCase cases[] = {
        {"graphics", Graphics(dtPoint), false, true, true, true},
        {"graphics in a character mode", Graphics(dtPoint, true), true, true, true, true},
        {"PMG editing hides the four special buttons", pmg, false, true, true, false},
        {"world map: no block transforms, no screen effects", worldMap, false, false, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TModeControlState s = ComputeModeControlState(c.In);
        EXPECT_EQ(s.CharacterControlsEnabled, c.Characters);
        EXPECT_EQ(s.ScreenEffectsEnabled, c.Effects);
        EXPECT_EQ(s.BlockTransformsEnabled, c.Blocks);
        // The four special buttons share one expected value, so they have to appear and disappear
        // together.
        for (bool visible :
             {s.AutoMaskVisible, s.RemapColorsVisible, s.GtiaRegistersVisible, s.CharacterAttributeVisible})
            EXPECT_EQ(visible, c.Specials);
    }
}

// The Down set can hold more or fewer buttons than the selected tool. A selection adds the button
// of the tool that makes its kind, so brush with a free-form selection gives scalpel and brush. A
// filled rectangle gives an empty set, although SelectedTool remains the rectangle.
TEST(ModeControlState, DownStatesShowSelectionKindAndFilledShapes)
{
    struct TCase {
        const char* Name;
        TDrawTool Tool;
        bool Selection, MaskSelection, Fill;
        TToolSet Down;
    };
    const TCase cases[] = {
        {"a rectangular selection keeps select down", dtBrush, true, false, false, {dtSelect, dtBrush}},
        {"a free-form selection keeps the scalpel down", dtBrush, true, true, false, {dtScalpel, dtBrush}},
        {"outline rectangle", dtRectangle, false, false, false, {dtRectangle}},
        {"filled rectangle: the filled button shows it instead", dtRectangle, false, false, true, {}},
        {"filled ellipse", dtEllipse, false, false, true, {}},
        {"fill shape does not touch other tools", dtLine, false, false, true, {dtLine}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TModeControlInputs in = Graphics(c.Tool);
        in.HasSelection = c.Selection;
        in.SelectionIsMask = c.MaskSelection;
        in.FillShape = c.Fill;
        const TModeControlState state = ComputeModeControlState(in);
        EXPECT_EQ(ToolsWhere(state, &TToolControlState::Down), c.Down);
        EXPECT_EQ(state.FillShape, c.Fill);
        EXPECT_EQ(state.SelectedTool, c.Tool);
    }
}

// Changes one input per row and expects at most one lit button. The view button gathers several
// causes, and the attribute and occurrence overlays are tied to a character mode: the attribute
// overlay alone lights nothing outside one.
TEST(TopModeButtonStates, EachButtonFollowsItsInputsInTheFixedOrder)
{
    using TSet = std::set<TIconButtonId>;
    auto downOf = [](const TTopModeButtonInputs& in) {
        TSet down;
        const TTopModeButtonStates states = ComputeTopModeButtonStates(in);
        // States are matched to this list by index, so a button added to the computed states needs
        // an entry here at the same position.
        const TIconButtonId order[] = {ibEditMode,   ibViewMode,           ibMaskOverlay,      ibOverscan,
                                       ibTileEditor, ibScreenGraphicsView, ibScreenLayoutView, ibMapEditor};
        for (std::size_t i = 0; i < states.size(); ++i) {
            EXPECT_EQ(states[i].Id, order[i]);
            if (states[i].Down) down.insert(states[i].Id);
        }
        return down;
    };
    struct TCase {
        const char* Name;
        bool TTopModeButtonInputs::*Flag;
        bool Value;
        bool CharacterMode;
        TSet Down;
    };
    // The first row leaves all inputs at their defaults and expects nothing down, while PmgView
    // set to false lights the view button. PmgView must therefore default to true, unlike the
    // other flags in the table.
    const TCase cases[] = {
        {"nothing", nullptr, false, false, {}},
        {"mask editing", &TTopModeButtonInputs::EditingMask, true, false, {ibEditMode}},
        {"view mode", &TTopModeButtonInputs::ViewModeNotPlainImage, true, false, {ibViewMode}},
        {"attribute overlay outside a character mode", &TTopModeButtonInputs::AttributeOverlay, true, false, {}},
        {"attribute overlay in a character mode", &TTopModeButtonInputs::AttributeOverlay, true, true, {ibViewMode}},
        {"occurrence overlay in a character mode", &TTopModeButtonInputs::OccurrenceOverlay, true, true, {ibViewMode}},
        {"DLI overlay", &TTopModeButtonInputs::DliOverlay, true, false, {ibViewMode}},
        {"colour register bar", &TTopModeButtonInputs::ColorRegisterBar, true, false, {ibViewMode}},
        {"PMG view hidden", &TTopModeButtonInputs::PmgView, false, false, {ibViewMode}},
        {"mask opacity", &TTopModeButtonInputs::MaskOpacityAboveZero, true, false, {ibMaskOverlay}},
        {"overscan", &TTopModeButtonInputs::OverscanActive, true, false, {ibOverscan}},
        {"tile workspace", &TTopModeButtonInputs::TileWorkspace, true, false, {ibTileEditor}},
        {"graphics workspace", &TTopModeButtonInputs::GraphicsWorkspace, true, false, {ibScreenGraphicsView}},
        {"screen layout", &TTopModeButtonInputs::ScreenLayoutWorkspace, true, false, {ibScreenLayoutView}},
        {"world map", &TTopModeButtonInputs::WorldMapWorkspace, true, false, {ibMapEditor}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTopModeButtonInputs in;
        in.CharacterMode = c.CharacterMode;
        // A null member pointer marks the row that changes nothing and must not be applied to the
        // object.
        if (c.Flag != nullptr) in.*c.Flag = c.Value;
        EXPECT_EQ(downOf(in), c.Down);
    }
}

// Two drawing buttons in a row and one under them, two block buttons, nothing special, and an
// ungrouped button that never moves.
std::vector<TIconStackItem> SideColumn()
{
    // The values after the group are top and height. The block buttons stand at 198 and 270, 72
    // apart with heights of 36, so there is a free row between them that stacking has to preserve.
    return {{ibToolPoint, TIconGroup::igDrawing, 24, 36}, {ibToolBrush, TIconGroup::igDrawing, 24, 36},
            {ibToolLine, TIconGroup::igDrawing, 60, 36},  {ibUndo, TIconGroup::igBlock, 198, 36},
            {ibCut, TIconGroup::igBlock, 270, 36},        {ibNew, TIconGroup::igNone, 500, 36}};
}

std::map<TIconButtonId, std::int32_t> TopsOf(const std::vector<TIconStackItem>& items)
{
    std::map<TIconButtonId, std::int32_t> tops;
    for (const TIconStackItem& item : items) tops[item.Id] = item.Top;
    return tops;
}

// Stacking shifts a group as a whole and keeps its inner spacing. The block frame starts at 108
// and its first button 20 lower at 128, so the second, which was 72 below the first, lands at 200.
// The ungrouped button stays at 500.
TEST(IconGroups, StackingPutsGroupsUnderOneAnother)
{
    std::vector<TIconStackItem> all = SideColumn();
    StackIconGroupTops(all, false);
    // Drawing: frame at 4, buttons from 24, 72 high; block frame at 4 + 72 + 32 = 108.
    const std::map<TIconButtonId, std::int32_t> expected = {{ibToolPoint, 24}, {ibToolBrush, 24}, {ibToolLine, 60},
                                                            {ibUndo, 128},     {ibCut, 200},      {ibNew, 500}};
    EXPECT_EQ(TopsOf(all), expected);

    // A group without buttons still takes its room in a new column.
    std::vector<TIconStackItem> noDrawing = {{ibUndo, TIconGroup::igBlock, 198, 36}};
    StackIconGroupTops(noDrawing, false);
    // The empty drawing group takes 36, so the block frame starts at 40 and its button 20 lower at
    // 60.
    EXPECT_EQ(noDrawing[0].Top, 4 + 36 + 20);

    // Hidden buttons keep their places and take no room.
    std::vector<TIconStackItem> shown = SideColumn();
    shown[0].Visible = shown[1].Visible = false;
    shown[3].Visible = false;
    // Passing true stacks by the visible buttons alone. Only the line button remains in the
    // drawing group, so it moves up to 24 and the group is 36 high. The next frame is at 4 + 36 +
    // 32 = 72 and the cut button at 92. The hidden undo button keeps its old 198.
    StackIconGroupTops(shown, true);
    const std::map<TIconButtonId, std::int32_t> compacted = {{ibToolPoint, 24}, {ibToolBrush, 24}, {ibToolLine, 24},
                                                             {ibUndo, 198},     {ibCut, 92},       {ibNew, 500}};
    EXPECT_EQ(TopsOf(shown), compacted);
}

TEST(IconGroups, FramesSurroundShownGroupsAndAnEmptyGroupLeavesNone)
{
    std::vector<TIconStackItem> items = SideColumn();
    StackIconGroupTops(items, true);
    // A frame reaches 20 above its first button and 8 below its last. Drawing buttons fill 24 to
    // 96, which gives 4 to 104. Block buttons fill 128 to 236, which gives 108 to 244, leaving 4
    // between the frames.
    EXPECT_EQ(ComputeIconGroupFrames(items), (std::vector<TIconGroupFrame>{{TIconGroup::igDrawing, {4, 4, 112, 104}},
                                                                           {TIconGroup::igBlock, {4, 108, 112, 244}}}));

    // Hides the drawing group without stacking again, so the block buttons still have tops of 128
    // and 200. The block frame is nevertheless expected at 4: frames are placed from what is
    // shown, not read off the buttons' current tops.
    for (TIconStackItem& item : items)
        if (item.Group == TIconGroup::igDrawing) item.Visible = false;
    const std::vector<TIconGroupFrame> frames = ComputeIconGroupFrames(items);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].Group, TIconGroup::igBlock);
    EXPECT_EQ(frames[0].Bounds.Top, 4);
}

// Fill is the face colour less 8 per channel. Border moves by 32, lighter on a dark face (48 to
// 80) and darker on a light one (240 to 208). The text colour is kept as caption while it
// contrasts with the face; otherwise white is used on dark and black on light.
TEST(IconGroups, FrameCaptionStaysReadable)
{
    const TColor white = RGBToColor(255, 255, 255), black = 0;
    struct TCase {
        const char* Name;
        TColor Face, Text, Fill, Border, Caption;
    };
    // In the clamping row, the first channel is 4 and both 4 - 8 and 4 - 32 stop at 0, while the
    // other channels are still reduced in full: 250 becomes 242 and 218.
    const TCase cases[] = {
        {"dark face, light text", RGBToColor(48, 48, 48), RGBToColor(240, 240, 240), RGBToColor(40, 40, 40),
         RGBToColor(80, 80, 80), RGBToColor(240, 240, 240)},
        {"dark face, dark text: white", RGBToColor(48, 48, 48), RGBToColor(60, 60, 60), RGBToColor(40, 40, 40),
         RGBToColor(80, 80, 80), white},
        {"light face, light text: black", RGBToColor(240, 240, 240), RGBToColor(200, 200, 200),
         RGBToColor(232, 232, 232), RGBToColor(208, 208, 208), black},
        {"channels clamp", RGBToColor(4, 250, 128), black, RGBToColor(0, 242, 120), RGBToColor(0, 218, 96), black},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TIconGroupFrameColors colors = IconGroupFrameColors(c.Face, c.Text);
        EXPECT_EQ(colors.Fill, c.Fill);
        EXPECT_EQ(colors.Border, c.Border);
        EXPECT_EQ(colors.Caption, c.Caption);
    }
}

// A button held in plain fields, with no widget behind it. At 36 by 36 in a parent of 116 by 300,
// its furthest position is 80, 264. Moves counts the calls to SetPosition, so a test can tell a
// refused move from one that ended at the same place.
class TFakeMoveButton : public IIconMoveButton {
public:
    std::int32_t Tag() const override { return 46; }
    // Any non-null address will do as a parent here, so the object returns itself; null stands for
    // a button that has been taken out of its parent.
    const void* ParentControl() const override { return HasParent ? this : nullptr; }
    std::int32_t Left() const override { return X; }
    std::int32_t Top() const override { return Y; }
    void SetPosition(std::int32_t left, std::int32_t top) override
    {
        X = left;
        Y = top;
        ++Moves;
    }
    std::int32_t Width() const override { return 36; }
    std::int32_t Height() const override { return 36; }
    std::int32_t ParentClientWidth() const override { return 116; }
    std::int32_t ParentClientHeight() const override { return 300; }

    bool HasParent = true;
    std::int32_t X = 0, Y = 0;
    int Moves = 0;
};

// Positions round to the nearest multiple of 4, with halves going up: 6 / 4 = 1.5 gives 8, 5 / 4 =
// 1.25 gives 4, and 2 / 4 = 0.5 gives 4. The result is then kept inside the parent, at most 116 -
// 36 = 80 and 300 - 36 = 264. The return value tells whether the button really moved.
TEST(IconMoveController, SnapsToTheGridInsideTheParent)
{
    struct TCase {
        const char* Name;
        TPoint Delta;
        TPoint Expected;
        bool Moved;
    };
    const TCase cases[] = {
        {"6 goes up to 8", {6, 0}, {8, 0}, true},
        {"5 goes down to 4", {5, 0}, {4, 0}, true},
        {"2 is a half: up to 4", {0, 2}, {0, 4}, true},
        {"1 stays at 0", {1, 1}, {0, 0}, false},
        {"no further left or up than 0", {-50, -9}, {0, 0}, false},
        {"no further right or down than the client area", {500, 900}, {80, 264}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeMoveButton button;
        TIconMoveController move(4);
        // The drag starts far from the button's own 0, 0, which shows that only the distance from
        // this starting point counts and not the absolute mouse position.
        ASSERT_TRUE(move.BeginMove(&button, {1000, 1000}));
        // Starts at a value no case expects, so the check below also proves that the position is
        // written when the move returns false.
        TPoint position{-1, -1};
        EXPECT_EQ(move.UpdateMove({1000 + c.Delta.X, 1000 + c.Delta.Y}, position), c.Moved);
        EXPECT_EQ(position, c.Expected);
        EXPECT_EQ((TPoint{button.X, button.Y}), c.Expected);
    }
}

// Follows one drag through its states: updates are refused before it begins and after it ends, a
// null button cannot start one, and a release from another button leaves it running.
TEST(IconMoveController, OnlyTheDraggedButtonEndsTheDrag)
{
    TFakeMoveButton button, other;
    // A grid size of 0 is raised to 1, so rounding to the grid never divides by zero and simply
    // leaves positions as they are.
    TIconMoveController move(0);
    EXPECT_EQ(move.GridSize(), 1);
    TPoint position;
    EXPECT_FALSE(move.UpdateMove({5, 5}, position)) << "no drag yet";
    EXPECT_FALSE(move.BeginMove(nullptr, {0, 0}));
    ASSERT_TRUE(move.BeginMove(&button, {0, 0}));
    EXPECT_TRUE(move.UpdateMove({3, 5}, position));
    EXPECT_EQ(position, (TPoint{3, 5})) << "a grid of 1 does not snap";
    EXPECT_FALSE(move.EndMove(&other));
    EXPECT_TRUE(move.Active());
    EXPECT_TRUE(move.EndMove(&button));
    EXPECT_FALSE(move.Active());
    EXPECT_FALSE(move.UpdateMove({9, 9}, position));

    // A button without a parent may start a drag, but there is no client area to keep it in, so
    // the update is refused and SetPosition is not called.
    TFakeMoveButton orphan;
    orphan.HasParent = false;
    ASSERT_TRUE(move.BeginMove(&orphan, {0, 0}));
    EXPECT_FALSE(move.UpdateMove({8, 8}, position));
    EXPECT_EQ(orphan.Moves, 0);
}

// The top bar as plain arrays indexed by button id. It starts from the default tables of the two
// top areas; buttons outside them keep Exists false, and none is marked as placed by the user.
struct TTopBar {
    TIconPositionMap Lefts{};
    TIconPositionMap Tops{};
    TIconCustomPositionMap Custom{};
    std::array<bool, IconButtonCount> Exists{};

    TTopBar()
    {
        for (TIconArea area : {TIconArea::iaTopFile, TIconArea::iaTopView})
            for (const TDefaultIconEntry& entry : DefaultIconTable(area)) {
                const auto i = static_cast<std::size_t>(entry.Id);
                Exists[i] = true;
                Lefts[i] = entry.Left;
                Tops[i] = entry.Top;
            }
    }
    // The four arrays are changed in place: tests read the arranged positions back from Lefts,
    // Tops and Custom after this call.
    void Arrange(int width) { ArrangeTopBarPositions({Lefts, Tops, Custom, Exists}, width, 40); }
    std::int32_t Left(TIconButtonId id) const { return Lefts[static_cast<std::size_t>(id)]; }
    std::int32_t Top(TIconButtonId id) const { return Tops[static_cast<std::size_t>(id)]; }
    bool IsCustom(TIconButtonId id) const { return Custom[static_cast<std::size_t>(id)]; }
};

// The widths include 0 and others too narrow for the whole bar, where a place counted from the
// right edge would fall below zero. Even there the three buttons need places of at least 0, 40 or
// more apart, in the row at 8. Afterwards they are marked as custom, so a later arrangement treats
// these places as stored ones.
TEST(TopBarArrangement, SettingsHelpAndAboutGetValidSeparatePlacesAtAnyWidth)
{
    for (int width : {0, 60, 150, 299, 640, 1400}) {
        SCOPED_TRACE(width);
        TTopBar bar;
        bar.Arrange(width);
        const TIconButtonId three[] = {ibSettings, ibHelp, ibAbout};
        for (TIconButtonId id : three) {
            EXPECT_GE(bar.Left(id), 0);
            EXPECT_EQ(bar.Top(id), 8);
            EXPECT_TRUE(bar.IsCustom(id));
        }
        for (TIconButtonId a : three)
            for (TIconButtonId b : three) {
                if (a == b) continue;
                EXPECT_GE(std::abs(bar.Left(a) - bar.Left(b)), 40) << int(a) << " and " << int(b) << " overlap";
            }
        EXPECT_LT(bar.Left(ibHelp), bar.Left(ibSettings));
    }
    // With room to spare, settings stands 12 from the right edge: 1000 - 40 - 12 = 948. Help is 48
    // further left, at 900.
    TTopBar wide;
    wide.Arrange(1000);
    EXPECT_EQ(wide.Left(ibSettings), 1000 - 40 - 12);
    EXPECT_EQ(wide.Left(ibHelp), wide.Left(ibSettings) - 48);
}

// Two different rules meet here: places marked as custom are taken as they are, while buttons that
// overlap or have left the row are put back into it.
TEST(TopBarArrangement, StoredPlacesStayAndOldLayoutsAreRepaired)
{
    TTopBar bar;
    const auto at = [](TIconButtonId id) { return static_cast<std::size_t>(id); };
    // The three stored places are 40 and 36 apart, closer than the 48 used when settings and help
    // are placed afresh, and they are still left alone.
    bar.Custom[at(ibSettings)] = bar.Custom[at(ibHelp)] = bar.Custom[at(ibAbout)] = true;
    bar.Lefts[at(ibSettings)] = 800;
    bar.Lefts[at(ibHelp)] = 724;
    bar.Lefts[at(ibAbout)] = 764;
    // An old layout: pixel grid and tile grid on one spot, canvas guides below the bar.
    bar.Lefts[at(ibPixelGrid)] = bar.Lefts[at(ibTileGrid)] = 600;
    bar.Tops[at(ibCanvasGuides)] = 52;
    // Of the two grid buttons at 600, the pixel grid keeps the spot and becomes custom, and the
    // tile grid goes to 424. The guides button at top 52 is brought back to 468 in the row at 8.
    bar.Arrange(1000);
    EXPECT_EQ(bar.Left(ibSettings), 800);
    EXPECT_EQ(bar.Left(ibHelp), 724);
    EXPECT_EQ(bar.Left(ibAbout), 764);
    EXPECT_EQ(bar.Left(ibPixelGrid), 600) << "a valid place stays";
    EXPECT_TRUE(bar.IsCustom(ibPixelGrid));
    EXPECT_EQ(bar.Left(ibTileGrid), 424);
    EXPECT_EQ(bar.Left(ibCanvasGuides), 468);
    EXPECT_EQ(bar.Top(ibCanvasGuides), 8);

    // Both buttons share the spot 900, 60, below the bar and beyond its width of 800. Only the
    // pixel grid is repaired, to 380, 8; sharing a spot with it does not draw the zoom button
    // along.
    TTopBar lost;
    lost.Tops[at(ibPixelGrid)] = 60;
    lost.Lefts[at(ibPixelGrid)] = lost.Lefts[at(ibZoom)] = 900;
    lost.Tops[at(ibZoom)] = 60;
    lost.Arrange(800);
    EXPECT_EQ((std::pair{lost.Left(ibPixelGrid), lost.Top(ibPixelGrid)}), (std::pair{380, 8}));
    EXPECT_EQ((std::pair{lost.Left(ibZoom), lost.Top(ibZoom)}), (std::pair{900, 60}))
        << "only a button on the repaired spot moves";
}

// The text lookup is set through a free function and outlives a test, so the destructor clears it;
// otherwise the overridden texts would show up in whatever test runs next.
class HintTexts : public ::testing::Test {
protected:
    ~HintTexts() override { SetAppTextLookup({}); }
    void Override(std::map<std::string, std::string> texts)
    {
        // The lambda keeps its own copy of the texts, as the parameter ends with this function. A
        // key that is not listed returns the default text. Each call replaces the previous lookup
        // entirely, so earlier overrides do not add up.
        SetAppTextLookup([texts](std::string_view key, std::string_view defaultText) {
            auto it = texts.find(std::string(key));
            return it != texts.end() ? it->second : std::string(defaultText);
        });
    }
};

// A hint is looked up under the new key first, then under the legacy one, and finally falls back
// to the table's text. Translations made for the old names thus keep working, and a new entry wins
// when both are present. Some buttons have no legacy key and give an empty one.
TEST_F(HintTexts, TableHintThroughOldAndNewKeys)
{
    EXPECT_EQ(IconButtonHint(ibNew, false), "Nowy obraz [F2]");
    EXPECT_EQ(LegacyIconHintKey(ibNew), "ui.tmainform.tspeedbutton_7.hint");
    EXPECT_EQ(LegacyIconHintKey(ibCanvasGuides), "");
    EXPECT_EQ(DefaultIconHint(ibTextApply), "") << "a tool window's button";
    EXPECT_EQ(IconButtonHint(ibTextApply, true), "") << "no developer suffix on an empty hint";
    EXPECT_EQ(IconButtonHint(ibToolScalpel, true),
              "Skalpel: zaznaczenie o dowolnym ksztalcie | CTRL+klik: zmien ikone | CTRL+SHIFT+klik: zamien "
              "kolejnosc | CTRL+ALT+przeciagnij: przesun na siatce 4x4");

    Override({{"ui.tmainform.tspeedbutton_7.hint", "Old [F2]"}});
    EXPECT_EQ(IconButtonHint(ibNew, false), "Old [F2]");
    // Supplies both keys at once, since a lookup holding only the new key would not show which of
    // the two takes precedence.
    Override({{"ui.tmainform.tspeedbutton_7.hint", "Old [F2]"}, {"ui.tmainform.iconbutton_new.hint", "New [F2]"}});
    EXPECT_EQ(IconButtonHint(ibNew, false), "New [F2]");
}

// Stripping removes every closed pair of square brackets and the closed "(Alt+...)" forms, then
// trims the ends. Spaces inside stay, so " a [x] b [y] " becomes "a  b" with two blanks. An
// opening bracket without its partner is ordinary text and is kept.
TEST_F(HintTexts, BracketedKeysFollowTheBindings)
{
    struct TCase {
        const char* Hint;
        const char* Stripped;
    };
    const TCase strips[] = {
        {"Nowy obraz [F2]", "Nowy obraz"},
        {"Zapisz projekt lub eksportuj [F4]; prawy klik", "Zapisz projekt lub eksportuj ; prawy klik"},
        {" a [x] b [y] ", "a  b"},
        {"Otwarty [bez konca", "Otwarty [bez konca"},
        {"Solo (Alt+0)", "Solo"},
        {"P0 (Alt+1) [Alt+1]", "P0"},
        {"Bez nawiasu (Alt+2", "Bez nawiasu (Alt+2"},
    };
    for (const TCase& c : strips) EXPECT_EQ(StripShortcutText(c.Hint), c.Stripped) << c.Hint;

    // The old key is stripped before the current binding is added, so F2 is replaced and not
    // followed by F3. An empty binding leaves the bare text without empty brackets.
    EXPECT_EQ(AppendActionShortcutText("Nowy obraz [F2]", "F3"), "Nowy obraz [F3]");
    EXPECT_EQ(AppendActionShortcutText("Nowy obraz [F2]", "F3, Ctrl+N"), "Nowy obraz [F3, Ctrl+N]");
    EXPECT_EQ(AppendActionShortcutText("Nowy obraz [F2]", ""), "Nowy obraz");
    // The extension's key is added behind the hint, whose own [F6] stays, since both shortcuts are
    // valid at the same time. With no extension key the hint comes back unchanged. The word before
    // the key is translatable through the lookup, as the override below shows.
    EXPECT_EQ(AppendExtensionShortcutText("Skala [F6]", "Shift+F6"), "Skala [F6] | Rozszerzenie [Shift+F6]");
    EXPECT_EQ(AppendExtensionShortcutText("Skala [F6]", ""), "Skala [F6]");
    Override({{"shortcut.hint.extension", "Extension"}});
    EXPECT_EQ(AppendExtensionShortcutText("Zoom", "Shift+F6"), "Zoom | Extension [Shift+F6]");
}

// Guards the default tables against a button listed twice or left out. The size check counts
// distinct ids: 4 + 14 + 12 + 2 + 13 + 14 = 59, in the order of the areas above, so adding a
// button to a table means raising its number here.
TEST(IconTables, EveryMainWindowButtonStandsInOneTableOnce)
{
    std::map<TIconButtonId, int> seen;
    for (TIconArea area : {TIconArea::iaTopFile, TIconArea::iaTopView, TIconArea::iaSideTool,
                           TIconArea::iaSideFilledShape, TIconArea::iaSideEdit, TIconArea::iaRight})
        for (const TDefaultIconEntry& entry : DefaultIconTable(area)) ++seen[entry.Id];
    EXPECT_EQ(seen.size(), 4u + 14u + 12u + 2u + 13u + 14u);
    for (const auto& [id, count] : seen) EXPECT_EQ(count, 1) << IconButtonKey(id);
    // Checks the link between tools and buttons both ways: a tool leads to its button, and that
    // button's table entry must lead back to the same tool.
    for (TDrawTool tool : AllTools) {
        const TDefaultIconEntry* entry = FindDefaultIcon(ToolIconButton(tool));
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->HasTool);
        EXPECT_EQ(entry->Tool, tool);
    }
}

// The plan's last number is the left edge of the palette label, and the slots start 60 to its
// right: 206 gives 266, 218 gives 278 and 12 gives 72. When no quick control is shown the label
// moves to 12, so the palette takes up the free room.
TEST(BrushQuickControls, PlaceFollowsToolViewAndPatternTools)
{
    struct TCase {
        const char* Name;
        TDrawTool Tool;
        bool View, Patterns;
        TBrushQuickControlsPlan Plan;
        std::int32_t SlotBase;
    };
    // Outside the graphics view the brush gets the same empty plan as the point tool, whatever the
    // pattern setting. For text, the pattern setting chooses between the info label and the
    // pattern controls, both with the palette label at 206.
    const TCase cases[] = {
        {"line with patterns: pattern box at the left, anchor combo",
         dtLine,
         true,
         true,
         {false, true, 4, true, false, 206},
         266},
        {"brush: both boxes", dtBrush, true, true, {true, true, 106, false, false, 218}, 278},
        {"brush outside the graphics view: nothing", dtBrush, false, true, {false, false, 106, false, false, 12}, 72},
        {"text without patterns: the info label", dtText, true, false, {false, false, 106, false, true, 206}, 266},
        {"text with patterns: the pattern controls instead",
         dtText,
         true,
         true,
         {false, true, 4, true, false, 206},
         266},
        {"line without patterns: nothing", dtLine, true, false, {false, false, 106, false, false, 12}, 72},
        {"point", dtPoint, true, true, {false, false, 106, false, false, 12}, 72},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PlanBrushQuickControls(c.Tool, c.View, c.Patterns), c.Plan);
        EXPECT_EQ(PaletteSlotBaseLeft(c.Tool, c.View, c.Patterns), c.SlotBase);
    }
}

// Texts as narrow as the usual font's keep every control at its usual place; wider ones push what
// follows to the right, and a caption wider than its button widens the button.
TEST(BottomBarPlan, UsualPlacesHoldUntilATextIsWider)
{
    // These widths all fit the fixed places. A caption of 14 needs 24 with its margin of 10, which
    // is exactly the usual button width, and a palette label of 48 plus a gap of 6 stays within
    // the 60 reserved for it.
    TBottomBarInput usual;
    usual.SlotCount = 5;
    usual.AnchorComboWidth = 80;
    usual.PaletteLabelWidth = 48;
    usual.PmgLabelWidth = 24;
    usual.PmgCaptionWidths.fill(14);
    usual.SoloWidth = 36;
    for (TDrawTool tool : {dtPoint, dtBrush, dtLine, dtText}) {
        SCOPED_TRACE(static_cast<int>(tool));
        TBottomBarInput input = usual;
        input.Brush = PlanBrushQuickControls(tool, true, true);
        input.SlotBaseLeft = PaletteSlotBaseLeft(tool, true, true);
        const TBottomBarPlan plan = PlanBottomBar(input);
        EXPECT_EQ(plan.PaletteLabelLeft, input.Brush.PaletteLabelLeft);
        EXPECT_EQ(plan.SlotBaseLeft, input.SlotBaseLeft);
        EXPECT_EQ(plan.AnchorComboLeft, 106);
        EXPECT_EQ(plan.AnchorComboWidth, 86);
        // Slots are 26 apart and 20 is left after the last. For the line tool, with slots from 266
        // and five of them, this gives 266 + 130 + 20 = 416.
        const std::int32_t pmg = input.SlotBaseLeft + 5 * 26 + 20;
        EXPECT_EQ(plan.PmgLabelLeft, pmg);
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(plan.PmgButtonLefts[i], pmg + 36 + static_cast<std::int32_t>(i) * 28);
            EXPECT_EQ(plan.PmgButtonWidths[i], 24);
        }
        // The 268 is the row of eight buttons written out: 36 to the first, 7 * 28 = 196 to the
        // last, its width of 24 and a gap of 12.
        EXPECT_EQ(plan.SoloLeft, pmg + 268);
        EXPECT_EQ(plan.SoloWidth, 42);
    }

    TBottomBarInput wide = usual;
    wide.Brush = PlanBrushQuickControls(dtLine, true, true);
    wide.SlotBaseLeft = PaletteSlotBaseLeft(dtLine, true, true);
    wide.AnchorComboWidth = 120;
    wide.PaletteLabelWidth = 90;
    wide.PmgLabelWidth = 50;
    wide.PmgCaptionWidths.fill(20);
    wide.SoloWidth = 60;
    // Follows one widening through the whole bar, as each place builds on the one before it. The
    // label moves from 206 to 106 + 120 + 6 = 232, the slots to 232 + 90 + 6 = 328, the PMG label
    // to 328 + 130 + 20 = 478 and the first button to 478 + 50 + 6 = 534.
    const TBottomBarPlan plan = PlanBottomBar(wide);
    EXPECT_EQ(plan.AnchorComboWidth, 120);
    EXPECT_EQ(plan.PaletteLabelLeft, 106 + 120 + 6);
    EXPECT_EQ(plan.SlotBaseLeft, plan.PaletteLabelLeft + 90 + 6);
    EXPECT_EQ(plan.PmgLabelLeft, plan.SlotBaseLeft + 5 * 26 + 20);
    EXPECT_EQ(plan.PmgButtonLefts[0], plan.PmgLabelLeft + 50 + 6);
    // Starts at 1 because each button is measured from its left neighbour. Captions of 20 widen
    // the buttons to 30, so with a gap of 4 they are 34 apart; the eighth stands at 534 + 7 * 34 =
    // 772 and the solo button at 772 + 30 + 12 = 814.
    for (std::size_t i = 1; i < 8; ++i) {
        EXPECT_EQ(plan.PmgButtonWidths[i], 30);
        EXPECT_EQ(plan.PmgButtonLefts[i], plan.PmgButtonLefts[i - 1] + 30 + 4);
    }
    EXPECT_EQ(plan.SoloLeft, plan.PmgButtonLefts[7] + 30 + 12);
    EXPECT_EQ(plan.SoloWidth, 60);
}

} // namespace
} // namespace orvik::main_icon_rules_tests
