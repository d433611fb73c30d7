/*
 * Checks where work windows sit and how that is stored as key=value lines. The docking model keeps
 * a state per window and a state per edge, and after each change it renumbers the windows docked
 * at an edge and makes sure the edge's active window is really docked there. The position store
 * separately holds the place and size of windows, captured from a form or loaded from lines, and
 * applies them to a form within the desktop. Both write into an existing list of lines and leave
 * foreign lines alone, so they can share one settings file.
 */
#include "shell/WorkWindowDocking.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvik::work_window_docking_tests {
namespace {

using enum TWorkWindowId;
using enum TDockEdge;
using enum TDockWindowStateKind;

// Stands in for a real window: it reports the values a test sets and remembers the bounds it is
// given.
struct TFakeForm : IWorkWindowForm {
    bool FVisible = true;
    // Edges, not sizes: a window at 10,20 that is 100 wide and 200 high.
    TRect FBounds{10, 20, 110, 220};
    std::int32_t FMinWidth = 0;
    std::int32_t FMinHeight = 0;
    // Empty until SetBounds is called, which lets a test tell an untouched form from one set to
    // its old place.
    std::optional<TRect> FSet;

    bool Visible() const override { return FVisible; }
    TRect Bounds() const override { return FBounds; }
    std::int32_t MinWidth() const override { return FMinWidth; }
    std::int32_t MinHeight() const override { return FMinHeight; }
    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) override
    {
        // The call passes width and height while TRect holds edges, so they are added to the left
        // and top.
        FSet = TRect{left, top, left + width, top + height};
        FBounds = *FSet;
    }
};

TEST(WorkWindowIds, StorageNamesKeysAndDockability)
{
    // These names are part of the saved keys; renaming one would make settings already stored
    // under it unreadable. The last column is false for the three lists and the text tool, which
    // never dock.
    const std::tuple<TWorkWindowId, const char*, bool> cases[] = {
        {wwThumbnail, "thumbnail", true},         {wwCharacterPreview, "character_preview", true},
        {wwDliColors, "dli", true},               {wwDliGradients, "dli_gradients", true},
        {wwDliPaths, "dli_paths", true},          {wwPmg, "pmg", true},
        {wwTilePreview, "tile_preview", true},    {wwMapList, "map_list", false},
        {wwScreenList, "screen_list", false},     {wwWorldMapList, "world_map_list", false},
        {wwScreenPreview, "screen_preview", true}, {wwTextTool, "text_tool", false},
    };
    for (const auto& [id, name, dockable] : cases) {
        EXPECT_EQ(WorkWindowSettingKey(id, "left"), std::string("window.") + name + ".left");
        EXPECT_EQ(IsDockableWorkWindow(id), dockable) << name;
        TWorkWindowId parsed = wwThumbnail;
        // Spaces around a window name are accepted. The dock state below is stricter: it ignores
        // case but refuses a leading space.
        EXPECT_TRUE(ParseWorkWindowStorageName(std::string("  ") + name + " ", parsed));
        EXPECT_EQ(parsed, id);
    }
    EXPECT_EQ(DockSiteSettingKey(deBottom, "extent"), "dock.bottom.extent");
    TDockWindowStateKind state{};
    EXPECT_TRUE(ParseDockWindowState("Docked", state));
    EXPECT_EQ(state, dwsDocked);
    EXPECT_FALSE(ParseDockWindowState(" docked", state));
    TDockSiteLayout layout{};
    EXPECT_FALSE(ParseDockSiteLayout("grid", layout));
}

TEST(DockingModel, AFreshModelSavesItsDefaults)
{
    std::vector<std::string> lines;
    TWorkspaceDockingModel().SaveToStrings(lines);
    // Adds no lines, since a new store has no position assigned; the expected list holds docking
    // keys only.
    TWorkWindowPositionStore().SaveToStrings(lines);

    std::vector<std::string> expected;
    for (const auto& [edge, extent] : {std::pair{"left", 320}, {"right", 320}, {"top", 240}, {"bottom", 240}}) {
        expected.push_back(std::string("dock.") + edge + ".extent=" + std::to_string(extent));
        expected.push_back(std::string("dock.") + edge + ".layout=tabs");
        // Written even when no window is active, with nothing after the equals sign.
        expected.push_back(std::string("dock.") + edge + ".active_window=");
    }
    // Only dockable windows are saved, in the order of their ids: 4 edges of 3 lines and 8 windows
    // of 5 make 52.
    for (const char* name : {"thumbnail", "character_preview", "dli", "dli_gradients", "dli_paths", "pmg",
                             "tile_preview", "screen_preview"}) {
        const std::string key = std::string("window.") + name + ".";
        for (const char* line : {"dock_state=floating", "dock_edge=right", "dock_order=0", "dock_split_weight=1000",
                                 "dock_restore_state=floating"})
            expected.push_back(key + line);
    }
    EXPECT_EQ(lines, expected);
}

TEST(DockingModel, DockingNumbersWindowsAndKeepsAnActiveOne)
{
    TWorkspaceDockingModel model;
    // An order of -1 puts the window after those already docked at the edge, so the three get 0, 1
    // and 2.
    for (TWorkWindowId id : {wwPmg, wwThumbnail, wwDliColors})
        model.DockWindow(id, deLeft, -1);
    EXPECT_EQ(model.GetWindowState(wwPmg).Order, 0);
    EXPECT_EQ(model.GetWindowState(wwThumbnail).Order, 1);
    EXPECT_EQ(model.GetWindowState(wwDliColors).Order, 2);
    // The window docked last becomes the active one.
    EXPECT_EQ(model.GetSiteState(deLeft).ActiveWindowId, wwDliColors);

    model.FloatWindow(wwDliColors);
    // When the active window leaves, the one with the lowest order takes over, here wwPmg with 0.
    EXPECT_EQ(model.GetSiteState(deLeft).ActiveWindowId, wwPmg);
    EXPECT_EQ(model.GetWindowState(wwDliColors).Edge, deLeft); // kept for a later return

    // Docking at another edge repairs the site it left.
    model.DockWindow(wwPmg, deTop, -1);
    EXPECT_EQ(model.GetSiteState(deLeft).ActiveWindowId, wwThumbnail);
    // It had order 1; with wwPmg gone the rest are renumbered from 0, so an edge never keeps a
    // hole.
    EXPECT_EQ(model.GetWindowState(wwThumbnail).Order, 0);
    EXPECT_EQ(model.GetSiteState(deTop).ActiveWindowId, wwPmg);

    model.FloatWindow(wwThumbnail);
    // The last window has left the edge, so there is nothing to activate.
    EXPECT_FALSE(model.GetSiteState(deLeft).HasActiveWindow);

    // Equal orders are broken by id.
    TWorkspaceDockingModel tie;
    // The given order is only a sorting value. Both ask for 0, the lower id comes first, and
    // renumbering turns the pair into 0 and 1.
    tie.DockWindow(wwPmg, deRight, 0);
    tie.DockWindow(wwThumbnail, deRight, 0);
    EXPECT_EQ(tie.GetWindowState(wwThumbnail).Order, 0);
    EXPECT_EQ(tie.GetWindowState(wwPmg).Order, 1);
}

TEST(DockingModel, MovingAWindowWithinItsEdge)
{
    // After the move come the orders expected for the three windows, which start as wwPmg 0,
    // wwThumbnail 1 and wwDliColors 2.
    struct Case { TWorkWindowId Moved; std::int32_t To; std::int32_t Pmg, Thumbnail, Dli; };
    // The target is the final place among the windows of the edge, cut to the valid range. Moving
    // wwPmg to 5 puts it last, so the others close up to 0 and 1; moving wwThumbnail to -3 puts it
    // first. Moving it to its own place changes nothing.
    const Case cases[] = {
        {wwPmg, 5, 2, 0, 1},
        {wwDliColors, 0, 1, 2, 0},
        {wwThumbnail, -3, 1, 0, 2},
        {wwThumbnail, 1, 0, 1, 2},
    };
    for (const auto& c : cases) {
        TWorkspaceDockingModel model;
        for (TWorkWindowId id : {wwPmg, wwThumbnail, wwDliColors})
            model.DockWindow(id, deBottom, -1);
        model.SetWindowOrder(c.Moved, c.To);
        EXPECT_EQ(model.GetWindowState(wwPmg).Order, c.Pmg) << c.To;
        EXPECT_EQ(model.GetWindowState(wwThumbnail).Order, c.Thumbnail) << c.To;
        EXPECT_EQ(model.GetWindowState(wwDliColors).Order, c.Dli) << c.To;
    }
}

TEST(DockingModel, HidingAndShowingReturnsAWindowWhereItWas)
{
    TWorkspaceDockingModel model;
    for (TWorkWindowId id : {wwPmg, wwThumbnail, wwDliColors})
        model.DockWindow(id, deTop, -1);
    model.HideWindow(wwThumbnail);
    EXPECT_EQ(model.GetWindowState(wwThumbnail).State, dwsHidden);
    // A hidden window gives up its place, so wwDliColors moves from 2 to 1 until the window
    // returns.
    EXPECT_EQ(model.GetWindowState(wwDliColors).Order, 1);
    // It was active before and is still docked, so hiding another window does not change that.
    EXPECT_EQ(model.GetSiteState(deTop).ActiveWindowId, wwDliColors);

    model.HideWindow(wwThumbnail); // a second hide keeps the restore state
    model.ShowWindow(wwThumbnail);
    const TDockWindowState shown = model.GetWindowState(wwThumbnail);
    EXPECT_EQ(shown.State, dwsDocked);
    EXPECT_EQ(shown.Edge, deTop);
    EXPECT_EQ(shown.Order, 1); // between its former neighbours again
    EXPECT_EQ(model.GetWindowState(wwDliColors).Order, 2);
    // Showing a docked window also activates it, though wwDliColors was active in the meantime.
    EXPECT_EQ(model.GetSiteState(deTop).ActiveWindowId, wwThumbnail);

    // A window hidden while floating comes back floating; the state to restore is the one it had
    // when hidden.
    model.FloatWindow(wwTilePreview);
    model.HideWindow(wwTilePreview);
    model.ShowWindow(wwTilePreview);
    EXPECT_EQ(model.GetWindowState(wwTilePreview).State, dwsFloating);

    model.ShowWindow(wwPmg); // not hidden: nothing happens
    EXPECT_EQ(model.GetWindowState(wwPmg).Order, 0);
}

TEST(DockingModel, WindowsThatCannotDockAreIgnored)
{
    TWorkspaceDockingModel model;
    for (TWorkWindowId id : {wwMapList, wwScreenList, wwWorldMapList, wwTextTool}) {
        model.DockWindow(id, deLeft, -1);
        model.HideWindow(id);
        // Asks outright for a docked state and is still refused, so no setter can bring such a
        // window into an edge.
        model.SetWindowState(id, {true, dwsDocked, TDockVisibleState::dvsDocked, deLeft, 0, 5});
        EXPECT_EQ(model.GetWindowState(id), TDockWindowState{});
    }
    EXPECT_FALSE(model.GetSiteState(deLeft).HasActiveWindow);

    // The same rule holds for loading: settings naming such a window are passed over.
    model.LoadFromStrings({"window.map_list.dock_state=docked", "window.map_list.dock_edge=left"});
    EXPECT_EQ(model.GetWindowState(wwMapList), TDockWindowState{});
}

TEST(DockingModel, SettersClampAndRepair)
{
    struct Case { std::int32_t Extent, Maximum, Expected; };
    // An extent stays between 150 and 4096, and the caller's maximum can lower the upper limit:
    // 1000 with a maximum of 500 gives 500. A maximum of 0 sets no further limit. One below 150,
    // such as 100 or 120, could not be met and is ignored, so 1000 and 400 stay.
    const Case extents[] = {{5000, 0, 4096}, {1000, 500, 500}, {1000, 100, 1000}, {100, 0, 150},
                            {5000, 9000, 4096}, {400, 120, 400}};
    TWorkspaceDockingModel model;
    for (const auto& c : extents) {
        model.SetDockExtent(deRight, c.Extent, c.Maximum);
        EXPECT_EQ(model.GetSiteState(deRight).Extent, c.Expected) << c.Extent << "/" << c.Maximum;
    }

    // Passes Assigned as false, a negative order and no weight. The model marks the window
    // assigned, numbers it from 0 and puts the default weight of 1000 in place of the zero.
    model.SetWindowState(wwPmg, {false, dwsDocked, TDockVisibleState::dvsDocked, deLeft, -2, 0});
    TDockWindowState pmg = model.GetWindowState(wwPmg);
    EXPECT_TRUE(pmg.Assigned);
    EXPECT_EQ(pmg.Order, 0);
    EXPECT_EQ(pmg.SplitWeight, 1000);
    model.SetWindowState(wwDliPaths, {true, dwsFloating, TDockVisibleState::dvsFloating, deLeft, 0, 2000000});
    EXPECT_EQ(model.GetWindowState(wwDliPaths).SplitWeight, 1000000);
    // This setter clamps to the lowest weight of 1, unlike SetWindowState above, where a zero
    // becomes the default.
    model.SetWindowSplitWeight(wwPmg, -5);
    EXPECT_EQ(model.GetWindowState(wwPmg).SplitWeight, 1);

    // An active window that is not docked at the edge is dropped.
    model.SetSiteState(deLeft, {9000, TDockSiteLayout::dslSplit, true, wwDliPaths});
    TDockSiteState left = model.GetSiteState(deLeft);
    EXPECT_EQ(left.Extent, 4096);
    EXPECT_EQ(left.Layout, TDockSiteLayout::dslSplit);
    EXPECT_FALSE(left.HasActiveWindow);
    model.SetSiteState(deLeft, {100, TDockSiteLayout::dslTabs, true, wwPmg});
    EXPECT_EQ(model.GetSiteState(deLeft).Extent, 150);
    EXPECT_EQ(model.GetSiteState(deLeft).ActiveWindowId, wwPmg);
}

TEST(DockingModel, LoadingChecksEveryValue)
{
    struct Case { std::vector<std::string> Lines; TDockEdge Edge; std::int32_t Extent; };
    // Loading does not clamp as the setters do: 100 and 5000 are out of range, so the default
    // stays, while 4096 is just inside. Keys ignore case and values are trimmed, but a space
    // before the equals sign spoils the key. When a key appears twice the first line counts, hence
    // 200.
    const Case extents[] = {
        {{"dock.left.extent=100"}, deLeft, 320},    {{"dock.right.extent=5000"}, deRight, 320},
        {{"dock.top.extent=wide"}, deTop, 240},     {{"dock.bottom.extent=4096"}, deBottom, 4096},
        {{"dock.left.extent="}, deLeft, 320},       {{"DOCK.TOP.EXTENT= 150 "}, deTop, 150},
        {{"dock.top.extent =500"}, deTop, 240},     {{"dock.left.extent=200", "dock.left.extent=300"}, deLeft, 200},
    };
    for (const auto& c : extents) {
        TWorkspaceDockingModel model;
        model.LoadFromStrings(c.Lines);
        EXPECT_EQ(model.GetSiteState(c.Edge).Extent, c.Extent) << c.Lines[0];
    }

    TWorkspaceDockingModel model;
    // Mixes good and bad values so that each is judged alone: a bad edge or weight costs wwPmg
    // only that field, but a bad state makes the model ignore all of wwScreenPreview, its valid
    // edge included.
    model.LoadFromStrings({
        "dock.left.active_window=  pmg ", "dock.left.layout=SPLIT", "dock.right.active_window=thumbnail",
        "window.dli.dock_state=Docked", "window.dli.dock_edge=left", "window.dli.dock_order=4",
        "window.dli.dock_split_weight=0",
        "window.thumbnail.dock_state=docked", "window.thumbnail.dock_edge=left", "window.thumbnail.dock_order=-3",
        "window.pmg.dock_state=floating", "window.pmg.dock_edge=nowhere", "window.pmg.dock_split_weight=x",
        "window.tile_preview.dock_state=hidden", "window.tile_preview.dock_edge=top",
        "window.screen_preview.dock_state=sideways", "window.screen_preview.dock_edge=left",
    });
    const TDockWindowState dli = model.GetWindowState(wwDliColors);
    // The stored order 4 becomes 1, because wwThumbnail with -3 sorts first and takes 0. The
    // stored weight 0 is raised to 1 and not to the default.
    EXPECT_EQ(dli, (TDockWindowState{true, dwsDocked, TDockVisibleState::dvsDocked, deLeft, 1, 1}));
    EXPECT_EQ(model.GetWindowState(wwThumbnail).Order, 0);
    EXPECT_EQ(model.GetWindowState(wwPmg),
              (TDockWindowState{true, dwsFloating, TDockVisibleState::dvsFloating, deRight, 0, 1000}));
    // No restore state was stored for this hidden window, so showing it would make it float.
    EXPECT_EQ(model.GetWindowState(wwTilePreview).RestoreState, TDockVisibleState::dvsFloating);
    EXPECT_EQ(model.GetWindowState(wwScreenPreview), TDockWindowState{});
    // The stored active windows are not docked where they claim: the lowest order takes over.
    EXPECT_EQ(model.GetSiteState(deLeft).ActiveWindowId, wwThumbnail);
    EXPECT_EQ(model.GetSiteState(deLeft).Layout, TDockSiteLayout::dslSplit);
    // wwThumbnail is docked on the left, so the right edge cannot have it as active, and no other
    // window is docked there.
    EXPECT_FALSE(model.GetSiteState(deRight).HasActiveWindow);
}

TEST(DockingModel, SavedStateLoadsBackTheSame)
{
    TWorkspaceDockingModel model;
    model.DockWindow(wwPmg, deLeft, -1);
    model.DockWindow(wwDliGradients, deLeft, -1);
    model.DockWindow(wwCharacterPreview, deBottom, -1);
    model.SetWindowSplitWeight(wwDliGradients, 2500);
    // Docking made wwDliGradients active. Choosing the other one shows that the saved active
    // window is read back and not worked out again from the order.
    model.SetActiveWindow(deLeft, wwPmg);
    model.SetSiteLayout(deLeft, TDockSiteLayout::dslSplit);
    model.SetDockExtent(deBottom, 777, 0);
    // Leaves a hidden window whose restore state is docked, so the save has to keep both states
    // apart.
    model.HideWindow(wwCharacterPreview);
    model.FloatWindow(wwScreenPreview);

    // Lines already in the list, one of them an outdated docking key. Saving must replace that
    // line where it stands, since the loader takes the first of two equal keys.
    std::vector<std::string> lines = {"[Settings]", "window.pmg.dock_state=hidden", "other=1"};
    model.SaveToStrings(lines);
    EXPECT_EQ(lines[1], "window.pmg.dock_state=docked");
    TWorkspaceDockingModel back;
    back.LoadFromStrings(lines);
    for (int i = 0; i < WorkWindowCount; ++i) {
        const auto id = static_cast<TWorkWindowId>(i);
        // Every dockable window's keys are written, so each one loads as set.
        TDockWindowState expected = model.GetWindowState(id);
        expected.Assigned = IsDockableWorkWindow(id);
        EXPECT_EQ(back.GetWindowState(id), expected) << i;
    }
    // Edges are compared after all windows are loaded; the active window survives only if its own
    // state came back docked at that edge.
    for (int e = 0; e < DockEdgeCount; ++e)
        EXPECT_EQ(back.GetSiteState(static_cast<TDockEdge>(e)), model.GetSiteState(static_cast<TDockEdge>(e))) << e;
}

TEST(WorkWindowPositions, LoadAndSaveKeys)
{
    TWorkWindowPositionStore store;
    // Unlike docking keys, these may have spaces around the key, and the last of two equal keys
    // wins, so the width is 40. The unreadable top and the missing height stay 0. An empty key, an
    // unknown window and a docking key are ignored.
    store.LoadFromStrings({"window.pmg.left=10", "window.pmg.top = x", " WINDOW.PMG.width = 30 ", "window.pmg.width=40",
                           "=window.dli.left=5", "window.main.left=5", "window.dli.dock_order=3"});
    EXPECT_EQ(store.GetPosition(wwPmg), (TWorkWindowPosition{true, 10, 0, 40, 0}));
    EXPECT_FALSE(store.GetPosition(wwDliColors).Assigned);

    std::vector<std::string> lines = {"  window.pmg.left = 1", "keep=1"};
    store.SaveToStrings(lines);
    // The existing line is rewritten in place without its spaces, the missing keys are appended
    // after the foreign line, and all four fields are written once a position is assigned.
    EXPECT_EQ(lines, (std::vector<std::string>{"window.pmg.left=10", "keep=1", "window.pmg.top=0",
                                               "window.pmg.width=40", "window.pmg.height=0"}));
    // Loading starts from nothing, so a window the new lines do not mention loses its earlier
    // position.
    store.LoadFromStrings({"keep=1"});
    EXPECT_FALSE(store.GetPosition(wwPmg).Assigned);
}

TEST(WorkWindowPositions, NumbersBeyondThePlacementRangeAreUnusable)
{
    // An unusable number marks the position assigned and leaves the field as cleared.
    struct Case {
        const char* Text;
        std::int32_t Read;
    };
    // Values count up to 1000000 in either direction, both ends included; one more reads as 0. A $
    // marks hexadecimal, read as a signed 32-bit number: $FFFFFFFF is -1 and fits, $80000000 is
    // the lowest such number and does not.
    const Case cases[] = {
        {"2147483647", 0}, {"-2147483648", 0}, {"2147483000", 0},      {"$FFFFFFFF", -1},
        {"$80000000", 0},  {"1000001", 0},     {"1000000", 1000000}, {"-1000000", -1000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TWorkWindowPositionStore store;
        // The same text goes into all four fields, as one range applies to places and sizes alike.
        store.LoadFromStrings({"window.pmg.left=" + std::string(c.Text), "window.pmg.top=" + std::string(c.Text),
                               "window.pmg.width=" + std::string(c.Text), "window.pmg.height=" + std::string(c.Text)});
        EXPECT_EQ(store.GetPosition(wwPmg), (TWorkWindowPosition{true, c.Read, c.Read, c.Read, c.Read}));
    }
}

TEST(WorkWindowPositions, CaptureTakesVisibleOrKnownWindows)
{
    TWorkWindowPositionStore store;
    TFakeForm form;
    form.FVisible = false;
    // Hidden, with no known place and the last argument false: nothing is stored. With true a
    // hidden window is stored as well.
    store.Capture(wwThumbnail, &form, false);
    EXPECT_FALSE(store.GetPosition(wwThumbnail).Assigned);
    store.Capture(wwThumbnail, &form, true);
    // Edges become sizes here: 110 - 10 = 100 wide and 220 - 20 = 200 high.
    EXPECT_EQ(store.GetPosition(wwThumbnail), (TWorkWindowPosition{true, 10, 20, 100, 200}));
    form.FBounds = {1, 2, 3, 4};
    store.Capture(wwThumbnail, &form, false); // hidden, but a place is known: it follows
    EXPECT_EQ(store.GetPosition(wwThumbnail), (TWorkWindowPosition{true, 1, 2, 2, 2}));
    // Without a form there is nothing to read, and the place already known is kept.
    store.Capture(wwThumbnail, nullptr, true);
    EXPECT_TRUE(store.GetPosition(wwThumbnail).Assigned);
}

TEST(WorkWindowPositions, ApplyKeepsTheWindowOnTheDesktop)
{
    struct Case {
        const char* Name;
        TWorkWindowPosition Stored;
        bool ApplySize;
        std::int32_t MinWidth;
        TRect Expected;
    };
    const TRect desktop{0, 0, 1000, 800};
    // The size is settled before the place. A stored width of 2000 is cut to the desktop's 1000,
    // which forces left to 0; a window at 5000 with width 200 moves to 1000 - 200 = 800. The
    // form's minimum beats both the stored size and the desktop, so 1200 reaches past the right
    // edge from 0. If the size is not applied, or is zero or negative, the form keeps its own 100
    // by 200.
    const Case cases[] = {
        {"fits", {true, 50, 60, 300, 200}, true, 0, {50, 60, 350, 260}},
        {"wider than the desktop", {true, 50, 60, 2000, 200}, true, 0, {0, 60, 1000, 260}},
        {"beyond the right edge", {true, 5000, 60, 200, 200}, true, 0, {800, 60, 1000, 260}},
        {"above the top", {true, 10, -50, 200, 200}, true, 0, {10, 0, 210, 200}},
        {"below the minimum", {true, 10, 10, 100, 100}, true, 300, {10, 10, 310, 110}},
        {"minimum wider than the desktop", {true, 10, 10, 100, 100}, true, 1200, {0, 10, 1200, 110}},
        {"size not applied", {true, 10, 10, 500, 500}, false, 0, {10, 10, 110, 210}},
        {"no stored size", {true, 10, 10, 0, -4}, true, 0, {10, 10, 110, 210}},
    };
    for (const auto& c : cases) {
        TWorkWindowPositionStore store;
        // The position goes in through the loader as text, so negative and zero sizes arrive just
        // as a settings file would give them.
        store.LoadFromStrings({"window.pmg.left=" + std::to_string(c.Stored.Left),
                               "window.pmg.top=" + std::to_string(c.Stored.Top),
                               "window.pmg.width=" + std::to_string(c.Stored.Width),
                               "window.pmg.height=" + std::to_string(c.Stored.Height)});
        TFakeForm form;
        form.FMinWidth = c.MinWidth;
        store.Apply(wwPmg, &form, desktop, c.ApplySize);
        // Fatal on failure, because reading an empty optional in the next check would be
        // undefined.
        ASSERT_TRUE(form.FSet) << c.Name;
        EXPECT_EQ(*form.FSet, c.Expected) << c.Name;
    }
    TWorkWindowPositionStore empty;
    TFakeForm untouched;
    // With no stored position the form is not touched at all and keeps the place it already has.
    empty.Apply(wwPmg, &untouched, desktop, true);
    EXPECT_FALSE(untouched.FSet);
}

} // namespace
} // namespace orvik::work_window_docking_tests
