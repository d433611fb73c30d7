/*
 * Checks the decisions behind switching, creating, sizing and deleting screens in the editor's
 * screen workspace. The planning calls are static: they take plain values or a project and return
 * a plan, so the tests put inputs beside whole expected plans and compare each plan at once. Other
 * tests drive a controller object, whose selected screen and remembered view per screen carry over
 * from one call to the next, so the order of the calls inside those tests matters. The rest builds
 * screens from an options record and a source character document, and looks up which previews a
 * change must refresh.
 */
#include "workspaces/ScreenWorkspaceController.h"

#include "model/CharacterGraphics.h"
#include "model/ScreenWorldModel.h"
#include "model/ThrowsMessage.h"
#include "model/files/ProjectFileLimits.h"

#include <gtest/gtest.h>

namespace orvik::screen_workspace_controller_tests {
namespace {

using enum TEditorWorkspaceState;
using enum TScreenViewTransitionAction;

// The plan's first field is true exactly in the rows that start from ewsWorldMap, even when the
// request itself is rejected. Asking for the view already shown gives svtaNone before the mode or
// the sets are looked at, as the second row has neither. The two conditions guard only the way
// into the layout: the ewsMap row with both false still enters graphics.
TEST(ScreenWorkspaceController, ViewTransitionPlans)
{
    struct TCase {
        bool Layout;
        TEditorWorkspaceState State;
        bool CharacterMode, HasSets;
        TScreenViewTransitionPlan Plan;
    };
    // From the world map, a request for graphics only leaves the map and needs no further action,
    // whereas a request for the layout leaves the map and enters the layout.
    const TCase cases[] = {
        {false, ewsWorldMap, true, true, {true, svtaNone}},
        {true, ewsScreenLayout, false, false, {false, svtaNone}},
        {false, ewsGraphics, true, true, {false, svtaNone}},
        {false, ewsTile, true, true, {false, svtaEnterGraphics}},
        {false, ewsScreenLayout, true, true, {false, svtaEnterGraphics}},
        {false, ewsMap, false, false, {false, svtaEnterGraphics}},
        {true, ewsWorldMap, false, true, {true, svtaRejectNonCharacterMode}},
        {true, ewsGraphics, true, false, {false, svtaRejectMissingCharacterSet}},
        {true, ewsWorldMap, true, true, {true, svtaEnterLayout}},
        {true, ewsMap, true, true, {false, svtaEnterLayout}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Layout << " " << int(c.State) << " " << c.CharacterMode << c.HasSets);
        EXPECT_EQ(TScreenWorkspaceController::PlanViewTransition(c.Layout, c.State, c.CharacterMode, c.HasSets),
                  c.Plan);
    }
}

// Target id 0 is invalid even when the caller says the screen exists. From the world map the plan
// only leaves that map: ActivateTarget stays false although target 2 differs from active 1.
// Elsewhere ActivateTarget is set only when target and active differ, and the previous view is
// remembered only when there is an active screen, so the last row, with active 0, lacks that flag.
TEST(ScreenWorkspaceController, ActivationPlans)
{
    struct TCase {
        bool Exists;
        std::uint32_t Target, Active;
        TEditorWorkspaceState State;
        TScreenActivationPlan Plan;
    };
    const TCase cases[] = {
        {false, 2, 1, ewsGraphics, {}},
        {true, 0, 1, ewsGraphics, {}},
        {true, 2, 1, ewsWorldMap, {.ValidTarget = true, .LeaveWorldMap = true}},
        {true, 1, 1, ewsScreenLayout,
         {.ValidTarget = true, .LeaveMapGridWorkspace = true, .RememberPreviousView = true,
          .RestoreTargetView = true}},
        {true, 2, 1, ewsTile,
         {.ValidTarget = true, .LeaveTileWorkspace = true, .RememberPreviousView = true, .ActivateTarget = true,
          .RestoreTargetView = true}},
        {true, 2, 0, ewsMap,
         {.ValidTarget = true, .LeaveMapGridWorkspace = true, .ActivateTarget = true, .RestoreTargetView = true}},
    };
    // The rows have no names, so a failure is traced by its index in the table, counted from 0.
    int row = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(row++);
        EXPECT_EQ(TScreenWorkspaceController::PlanScreenActivation(c.Exists, c.Target, c.Active, c.State), c.Plan);
    }
}

class ScreenProjectFixture : public testing::Test {
protected:
    // Three screens, ids 1..3; screen 2 placed twice on a world map.
    void SetUp() override
    {
        for (const char* name : {"A", "B", "C"}) Project.AddScreen(name, 16, 8);
        // The two placements leave the middle cell of the 3 x 1 map empty. They are what the
        // deletion plan for screen 2 reports as its placement count.
        TWorldMap& map = Project.AddMap("W", 3, 1);
        Project.PlaceScreen(&map, 0, 0, 2);
        Project.PlaceScreen(&map, 2, 0, 2);
    }
    TScreenWorldProject Project;
};

// The arguments after the project are the target id, the active id, the previous layout flag and
// the workspace state. Preparing also selects the target, so callers need no separate SelectScreen
// call.
TEST_F(ScreenProjectFixture, PrepareActivationRemembersViewsAndSelects)
{
    TScreenWorkspaceController controller;
    controller.SetLayoutView(true);
    // The previous layout flag overrides the current view stored for the active screen.
    TScreenActivationPlan plan = controller.PrepareScreenActivation(&Project, 3, 1, false, ewsScreenLayout);
    EXPECT_TRUE(plan.ActivateTarget);
    EXPECT_EQ(controller.SelectedScreenId(), 3u);
    EXPECT_FALSE(controller.PreferredLayoutView(1, true));

    // From the world map only the current view is stored.
    plan = controller.PrepareScreenActivation(&Project, 2, 3, false, ewsWorldMap);
    // The view stored for screen 3 is the controller's own, still layout since
    // SetLayoutView(true); the false passed as the previous flag has no effect here. A screen with
    // nothing stored would answer false, so the true below proves that something was remembered.
    EXPECT_TRUE(plan.LeaveWorldMap);
    EXPECT_TRUE(controller.PreferredLayoutView(3, true));

    // A missing target changes nothing.
    controller.SetSelectedScreenId(1);
    plan = controller.PrepareScreenActivation(&Project, 9, 3, false, ewsGraphics);
    EXPECT_FALSE(plan.ValidTarget);
    EXPECT_EQ(controller.SelectedScreenId(), 1u);
}

TEST(ScreenWorkspaceController, PreferredViewDropsLayoutOutsideCharacterModes)
{
    TScreenWorkspaceController controller;
    // Id 0 stands for no screen, so nothing is stored under it and the count stays 0.
    controller.RememberView(0, true);
    EXPECT_EQ(controller.RememberedViewCount(), 0u);
    controller.RememberView(5, true);
    EXPECT_TRUE(controller.PreferredLayoutView(5, true));
    // This query also writes: asked without a character mode, it replaces the remembered layout
    // view of screen 5 by graphics. The expectations around it therefore depend on their order.
    EXPECT_FALSE(controller.PreferredLayoutView(5, false));
    // The graphics view was stored for it.
    EXPECT_FALSE(controller.PreferredLayoutView(5, true));
    // Screen 6 was never remembered, and the default is the graphics view.
    EXPECT_FALSE(controller.PreferredLayoutView(6, true));
}

// The plan holds, in order, whether the screen exists, whether it may be deleted, how many world
// map cells show it and which screen becomes active. The replacement is the first screen left, not
// a neighbour: deleting active 3 gives 1, not 2. It stays 0 when the deleted screen is not the
// active one, as with 2 deleted while 1 is active.
TEST_F(ScreenProjectFixture, DeletionPlans)
{
    struct TCase {
        std::uint32_t Delete, Active;
        TScreenDeletionPlan Plan;
    };
    const TCase cases[] = {
        {1, 1, {true, true, 0, 2}},
        {2, 1, {true, true, 2, 0}},
        {3, 3, {true, true, 0, 1}},
        {7, 1, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Delete);
        EXPECT_EQ(TScreenWorkspaceController::PlanScreenDeletion(&Project, c.Delete, c.Active), c.Plan);
    }
    EXPECT_EQ(TScreenWorkspaceController::PlanScreenDeletion(nullptr, 1, 1), TScreenDeletionPlan{});

    // The last screen of a project is found but may not be deleted, which differs from the
    // all-default plan for a missing screen or a null project.
    TScreenWorldProject single;
    single.AddScreen("Only", 8, 8);
    EXPECT_EQ(TScreenWorkspaceController::PlanScreenDeletion(&single, 1, 1), (TScreenDeletionPlan{true, false, 0, 0}));
}

// The fallbacks are tried in turn: the selected screen, then the id passed in, then the first
// screen of the project, and 0 when there is none. Each deletion takes away the previous answer,
// so the calls must stay in this order.
TEST_F(ScreenProjectFixture, NormalizeSelectedScreen)
{
    TScreenWorkspaceController controller;
    EXPECT_FALSE(controller.SelectScreen(&Project, 9));
    EXPECT_TRUE(controller.SelectScreen(&Project, 3));
    EXPECT_EQ(controller.NormalizeSelectedScreen(&Project, 1), 3u);
    Project.DeleteScreenById(3);
    EXPECT_EQ(controller.NormalizeSelectedScreen(&Project, 2), 2u);
    Project.DeleteScreenById(2);
    EXPECT_EQ(controller.NormalizeSelectedScreen(&Project, 2), 1u);
    EXPECT_EQ(controller.NormalizeSelectedScreen(nullptr, 1), 0u);
    TScreenWorldProject empty;
    EXPECT_EQ(controller.NormalizeSelectedScreen(&empty, 1), 0u);
}

TEST(ScreenWorkspaceController, AddConfiguredScreen)
{
    TScreenWorldProject project;
    TScreenWorkspaceCreateOptions options;
    options.Name = "Nowy";
    options.Width = 160;
    options.Height = 96;
    options.GraphicsMode = TAtariGraphicsMode::agmFiveColorChar;
    options.ProportionalPixels = true;
    options.Geometry.OverscanLeft = 4;
    options.TileWidth = 3;
    // A tile height of 0 is raised to 1 in the screen, while the width of 3 is taken over as
    // given.
    options.TileHeight = 0;
    TCharacterDocument source;
    source.AddCharacterSet().SetUsedCount(9);
    source.AddCharacterSet();
    // The source is put in another mode than the options ask for, so the check on the new
    // document's mode shows that the options decide it.
    source.SetGraphicsMode(TAtariGraphicsMode::agmHiresChar);

    TScreenDocument& screen = TScreenWorkspaceController::AddConfiguredScreen(&project, &source, options);
    EXPECT_EQ(screen.Id(), 1u);
    EXPECT_EQ(screen.Name(), "Nowy");
    EXPECT_EQ(screen.GraphicsMode(), TAtariGraphicsMode::agmFiveColorChar);
    EXPECT_TRUE(screen.ProportionalPixels());
    EXPECT_EQ(screen.ScreenGeometry().OverscanLeft, 4);
    EXPECT_EQ(screen.TileWidth(), 3);
    EXPECT_EQ(screen.TileHeight(), 1);
    EXPECT_EQ(screen.ColorRegisters(), DefaultColorRegisters());
    EXPECT_EQ(screen.PaletteSlots(), GetFourColorSlots(DefaultColorRegisters()));
    const TCharacterDocument& document = screen.CharacterDocument();
    EXPECT_EQ(document.CharacterSetCount(), 2);
    EXPECT_EQ(document.GetCharacterSet(0).Count(), 9);
    EXPECT_EQ(document.GraphicsMode(), TAtariGraphicsMode::agmFiveColorChar);
    // Characters of this mode are 4 pixels wide and 8 high: 160 / 4 = 40 columns and 96 / 8 = 12
    // rows.
    EXPECT_EQ(document.Screen().Width(), 40);
    EXPECT_EQ(document.Screen().Height(), 12);

    options.GraphicsMode = TAtariGraphicsMode::agmMonoHires;
    TScreenDocument& pixels = TScreenWorkspaceController::AddConfiguredScreen(&project, &source, options);
    EXPECT_EQ(pixels.Id(), 2u);
    // A pixel mode takes no character sets along, although the source still has two.
    EXPECT_EQ(pixels.CharacterDocument().CharacterSetCount(), 0);

    EXPECT_TRUE(ThrowsMessage<EScreenWorldError>(
        [&] { TScreenWorkspaceController::AddConfiguredScreen(nullptr, &source, options); },
        "Brak projektu ekranow."));

    // A character screen narrower or lower than one cell still gets a whole cell, so the new
    // screen is never left half made in the project.
    options.GraphicsMode = TAtariGraphicsMode::agmHiresChar;
    // With hires cells of 8 x 8 pixels, 6 / 8 and 4 / 8 both round down to 0 and are raised to 1.
    options.Width = 6;
    options.Height = 4;
    TScreenDocument& tiny = TScreenWorkspaceController::AddConfiguredScreen(&project, &source, options);
    EXPECT_EQ(project.ScreenCount(), 3);
    EXPECT_EQ(tiny.CharacterDocument().Screen().Width(), 1);
    EXPECT_EQ(tiny.CharacterDocument().Screen().Height(), 1);
    EXPECT_EQ(tiny.CharacterDocument().GraphicsMode(), TAtariGraphicsMode::agmHiresChar);
}

// A screen made at one size and sized anew is the screen made at the new size: picture, mask,
// players and character screen follow the size, the sets stay, and the file counts it alike.
TEST(ScreenWorkspaceController, AScreenSizedAnewIsTheScreenMadeAtThatSize)
{
    using enum TAtariGraphicsMode;
    TCharacterDocument source;
    source.AddCharacterSet().SetSourceFileName("fonty/zestaw.fnt");
    source.AddCharacterSet().SetUsedCount(9);
    const struct {
        const char* Name;
        TAtariGraphicsMode Mode;
        int FromWidth, FromHeight, Width, Height;
    } cases[] = {
        {"character screen, smaller", agmFiveColorChar, 2048, 2048, 160, 96},
        {"character screen, larger", agmHiresChar, 8, 8, 320, 200},
        {"less than a cell", agmFiveColorChar, 160, 192, 3, 5},
        {"pixels, taller and narrower", agmMonoHires, 320, 192, 17, 2048},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TScreenWorkspaceCreateOptions options;
        options.Name = "Nowy";
        options.GraphicsMode = c.Mode;
        options.Width = c.FromWidth;
        options.Height = c.FromHeight;
        TScreenWorldProject project;
        // Both screens are the first of a project of their own and come from the same options
        // apart from the size, so a difference below can only stem from the resizing.
        TScreenDocument& sized = TScreenWorkspaceController::AddConfiguredScreen(&project, &source, options);
        TScreenWorkspaceController::SizeConfiguredScreen(sized, c.Width, c.Height);
        options.Width = c.Width;
        options.Height = c.Height;
        TScreenWorldProject other;
        const TScreenDocument& made = TScreenWorkspaceController::AddConfiguredScreen(&other, &source, options);

        EXPECT_EQ(sized.Image().Width(), c.Width);
        EXPECT_EQ(sized.Image().Height(), c.Height);
        EXPECT_EQ(sized.Mask().Width(), c.Width);
        EXPECT_EQ(sized.Mask().Height(), c.Height);
        // The freshly made screen serves as the reference for the cell counts. In the row sized to
        // 3 x 5 pixels that is one whole cell, and in the agmMonoHires row there are no sets on
        // either side.
        EXPECT_EQ(sized.CharacterDocument().Screen().Width(), made.CharacterDocument().Screen().Width());
        EXPECT_EQ(sized.CharacterDocument().Screen().Height(), made.CharacterDocument().Screen().Height());
        EXPECT_EQ(sized.CharacterDocument().CharacterSetCount(), made.CharacterDocument().CharacterSetCount());
        EXPECT_EQ(sized.PmgDocument(), made.PmgDocument());
        EXPECT_EQ(MeasureScreenFile(sized), MeasureScreenFile(made));
    }
}

TEST(ScreenWorkspaceController, PreviewTargets)
{
    using enum TWorkspacePreviewChange;
    using enum TWorkspacePreviewTarget;
    struct TCase {
        TWorkspacePreviewChange Change;
        TWorkspacePreviewTargets Targets;
    };
    // A change of tile data reaches no screen or world map view, while a change of structure
    // reaches all five targets. Switching the active screen leaves out wptScreenPreview, and
    // shared character sets leave out wptMapList.
    const TCase cases[] = {
        {wpcTileData, {wptTilePreview, wptMapList}},
        {wpcScreenContext, {wptScreenList, wptScreenPreview, wptWorldMapList}},
        {wpcActiveScreen, {wptScreenList, wptTilePreview, wptMapList, wptWorldMapList}},
        {wpcSharedCharacterSets, {wptScreenList, wptScreenPreview, wptTilePreview, wptWorldMapList}},
        {wpcProjectStructure, {wptScreenList, wptScreenPreview, wptTilePreview, wptMapList, wptWorldMapList}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Change));
        EXPECT_EQ(TScreenWorkspaceController::PreviewTargetsFor(c.Change).Bits(), c.Targets.Bits());
    }
}

} // namespace
} // namespace orvik::screen_workspace_controller_tests
