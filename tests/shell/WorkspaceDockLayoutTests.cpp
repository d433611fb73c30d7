/*
 * Tests the arithmetic and ordering behind docked windows, from scaled sizes, pane splits and drag
 * targets to tab hits, the windows of a site and the stored bounds of the main window. The helpers
 * take plain numbers, rectangles, a docking model or text lines, so no window is created. Many
 * tests loop over a table of cases, with a trace that names the failing row. Unless a case says
 * otherwise, sizes are at 96 pixels per inch, where nothing is scaled.
 */
#include "shell/WorkspaceDockLayout.h"

#include "shell/SettingsFile.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvik::workspace_dock_layout_tests {
namespace {

using enum TWorkWindowId;
using enum TDockEdge;

// Builds a rectangle from its size, since TRect holds edges: At(10, 282, 36, 36) has right 46 and
// bottom 318.
TRect At(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

TEST(DockSizes, ScaledAtTheScreensPixelsPerInch)
{
    // Sizes grow by Ppi / 96 and are rounded: at 120 the header is 26 * 1.25 = 32.5, so 33, and
    // the splitter 6.25, so 6. Unscaled225 goes the other way, 225 * 96 / 120 = 180.
    struct TCase {
        int Ppi, Header, Splitter, MinimumSite, Unscaled225;
    };
    for (TCase c : {TCase{96, 26, 5, 150, 225}, {144, 39, 8, 225, 150}, {120, 33, 6, 188, 180}}) {
        SCOPED_TRACE(c.Ppi);
        EXPECT_EQ(ScaleDockSize(DockHeaderHeight, c.Ppi), c.Header);
        EXPECT_EQ(ScaleDockSize(DockSplitterThickness, c.Ppi), c.Splitter) << "rounded to nearest";
        // Asking for 0 brings out the lower bound, which is scaled too: 150 becomes 187.5 at 120,
        // so 188.
        EXPECT_EQ(ClampDockSiteSize(0, 10000, c.Ppi), c.MinimumSite);
        EXPECT_EQ(UnscaleDockSize(225, c.Ppi), c.Unscaled225);
    }
}

// A site leaves the centre 240 wide (160 high) and never goes below 150.
TEST(DockSizes, MaximumSiteSizeLeavesTheCentreItsRoom)
{
    struct TCase {
        TDockEdge Edge;
        int Width, Height;
        // Size of the site on the facing edge, or empty when there is none. It costs its own
        // splitter as well, so 300 takes 305.
        std::optional<int> Opposite;
        int Expected;
    };
    const TCase cases[] = {
        {deLeft, 1000, 700, std::nullopt, 1000 - 240 - 5},
        {deLeft, 1000, 700, 300, 1000 - 240 - 5 - 305},
        {deRight, 500, 700, std::nullopt, 255}, // a 320 site does not fit
        {deLeft, 300, 700, std::nullopt, 150},
        {deTop, 1000, 700, std::nullopt, 700 - 160 - 5},
        {deBottom, 1000, 700, 240, 700 - 160 - 5 - 245},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.Edge) << " " << c.Width << "x" << c.Height);
        const int maximum = DockSiteMaximumSize(c.Edge, c.Width, c.Height, c.Opposite, 96);
        EXPECT_EQ(maximum, c.Expected);
        // A wish for 320 is cut to the maximum, 255 in the 500 wide case. At 300 wide only 300 -
        // 240 - 5 = 55 is left, and the minimum of 150 wins over the centre's room.
        EXPECT_EQ(ClampDockSiteSize(320, maximum, 96), std::min(320, c.Expected));
    }
}

TEST(DockPanes, SplitShareFollowsTheWeightsWithAMinimumPerPane)
{
    struct TCase {
        int Length;
        std::vector<std::int32_t> Weights;
        std::vector<TDockPaneSpan> Expected;
    };
    // Splitters come off first and the weights share the rest: 205 - 5 = 200 gives 100 each. With
    // three panes 490 is shared: the first gets 490 * 1000 / 2001, rounded to 245, the middle is
    // raised to 48, and the last absorbs the difference, 197, so the length is filled exactly.
    const TCase cases[] = {
        {205, {1000, 1000}, {{0, 100}, {105, 100}}},
        {405, {1, 3}, {{0, 100}, {105, 300}}},
        // The small pane keeps 48; the last takes what is left.
        {405, {1, 1000}, {{0, 48}, {53, 352}}},
        {500, {1000, 1, 1000}, {{0, 245}, {250, 48}, {303, 197}}},
        // Too short for 48 each: the minimum is the room divided by the panes.
        {65, {1, 1000}, {{0, 30}, {35, 30}}},
        {300, {}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Length);
        EXPECT_EQ(LayoutDockPanes(c.Length, c.Weights, 96), c.Expected);
    }
}

TEST(DockPanes, DraggingASplitterMovesTheWeightsAndStopsShortOfTheEnds)
{
    // Expected holds the first pane's new length, then both new weights. Moving by 20 makes the
    // first pane 170 of 300, so it gets 2000 * 170 / 300 = 1133 of the joint weight and the other
    // keeps 867.
    struct TCase {
        int Coordinate;
        TDockPaneSplit Expected;
    };
    // Two panes of 150 each, weights 1000 and 1000, pressed at 500.
    const TCase cases[] = {
        {520, {170, 1133, 867}},
        {480, {130, 867, 1133}},
        {5000, {252, 1680, 320}}, // 48 short of the end
        {-5000, {48, 320, 1680}},
        {500, {150, 1000, 1000}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Coordinate);
        EXPECT_EQ(DragDockPaneSplitter(150, 150, 500, c.Coordinate, 1000, 1000, 96), c.Expected);
    }
    // Panes of 100 together stop at 48 and 52; weights of 1 each stay at least 1.
    EXPECT_EQ(DragDockPaneSplitter(50, 50, 0, 1000, 1000, 1000, 96), (TDockPaneSplit{52, 1040, 960}));
    // The first weight would be 2 * 52 / 100 = 1.04, which rounds to 1, so the weights stay equal
    // although the panes are now 52 and 48.
    EXPECT_EQ(DragDockPaneSplitter(50, 50, 0, 1000, 1, 1, 96), (TDockPaneSplit{52, 1, 1}));
}

TEST(DockDragTargets, PlacedAtTheMiddleOfEachEdge)
{
    // The array runs left, right, top, bottom. Each square stands 10 from its edge and is centred
    // along it: (600 - 36) / 2 = 282, and the right one starts at 800 - 10 - 36 = 754.
    const auto targets = DockDragTargetRects(800, 600, 96);
    EXPECT_EQ(targets[0], At(10, 282, 36, 36));
    EXPECT_EQ(targets[1], At(754, 282, 36, 36));
    EXPECT_EQ(targets[2], At(382, 10, 36, 36));
    EXPECT_EQ(targets[3], At(382, 554, 36, 36));
    // A root too small for them keeps them at the margin.
    EXPECT_EQ(DockDragTargetRects(20, 20, 96)[1], At(10, 10, 36, 36));
}

TEST(DockDragTargets, DropEdgeByTargetOrNearestEdge)
{
    struct TCase {
        TPoint Point;
        std::optional<TDockEdge> Expected;
    };
    // A point off the targets goes to the nearest edge within 48. The far edges are measured from
    // the last pixel inside, 799 - 700 = 99, and y = 600 is already outside a root 600 high.
    const TCase cases[] = {
        {{400, 300}, std::nullopt},    // the centre docks nothing
        {{400, 20}, deTop},            // the top target
        {{20, 300}, deLeft},           // the left target
        {{30, 100}, deLeft},           // within 48 of the left edge
        {{400, 580}, deBottom},        // the bottom target
        {{700, 150}, std::nullopt},    // 99 from the right edge
        {{770, 150}, deRight},
        {{10, 10}, deLeft},            // a corner: left before top on a tie
        {{-5, 300}, std::nullopt},     // outside the root
        {{400, 600}, std::nullopt},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Point.X << "," << c.Point.Y);
        EXPECT_EQ(FindDockDropEdge(c.Point, 800, 600, 96), c.Expected);
    }
    // A small root: the top target stands inside the left drop zone and still means the top.
    const auto small = DockDragTargetRects(100, 100, 96);
    EXPECT_EQ(FindDockDropEdge({small[2].Left + 1, small[2].Top + 1}, 100, 100, 96), deTop);
}

TEST(DockDragTargets, PreviewIsTheShownSiteOrAStripOfTheExtent)
{
    // Without a shown site the strip has the wanted size, limited to half the root: 4096 in a root
    // 400 high gives 200. Right and bottom strips are measured back from the far edge, 800 - 320 =
    // 480. A shown site's rectangle is returned as it is, whatever size is wanted.
    EXPECT_EQ(DockDragPreviewRect(deLeft, 800, 600, std::nullopt, 320, 96), At(0, 0, 320, 600));
    EXPECT_EQ(DockDragPreviewRect(deRight, 800, 600, std::nullopt, 320, 96), At(480, 0, 320, 600));
    EXPECT_EQ(DockDragPreviewRect(deBottom, 800, 600, std::nullopt, 240, 96), At(0, 360, 800, 240));
    EXPECT_EQ(DockDragPreviewRect(deTop, 800, 400, std::nullopt, 4096, 96), At(0, 0, 800, 200)) << "half the root";
    EXPECT_EQ(DockDragPreviewRect(deTop, 800, 600, At(0, 0, 800, 170), 240, 96), At(0, 0, 800, 170));
}

TEST(DockTabs, DragStartsPastThreePixelsAndTargetsTheTabUnderThePointer)
{
    // A move of 3 on both axes starts nothing, though its diagonal is longer than 3, so each axis
    // is compared on its own.
    EXPECT_FALSE(DockTabDragStarts({10, 10}, {13, 7}));
    EXPECT_TRUE(DockTabDragStarts({10, 10}, {14, 10}));
    EXPECT_TRUE(DockTabDragStarts({10, 10}, {10, 6}));
    const std::vector<TRect> tabs = {At(2, 0, 50, 20), At(52, 0, 60, 20), At(112, 0, 40, 20)};
    // Positions beyond either end go to the nearest tab. x = 52 belongs to the second tab because
    // a rectangle excludes its right edge.
    for (auto [x, index] : {std::pair{-10, 0}, {2, 0}, {51, 0}, {52, 1}, {130, 2}, {400, 2}}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(DockTabIndexAt(tabs, x), index);
    }
    EXPECT_EQ(DockTabIndexAt({}, 5), -1);
    // The mark starts 1 before the edge the flag selects: left edge 52 gives 51, right edge 112
    // gives 111.
    EXPECT_EQ(DockTabDropIndicatorRect(tabs[1], false, 96), At(51, 1, 3, 18));
    EXPECT_EQ(DockTabDropIndicatorRect(tabs[1], true, 96), At(111, 1, 3, 18));
}

TEST(DockSites, ListInOrderThenIdAndChooseTheActiveWindow)
{
    TWorkspaceDockingModel model;
    model.DockWindow(wwPmg, deLeft, -1);
    model.DockWindow(wwThumbnail, deLeft, -1);
    model.DockWindow(wwScreenPreview, deLeft, -1);
    model.SetWindowOrder(wwScreenPreview, 0);
    model.DockWindow(wwDliColors, deRight, -1);
    const auto all = [](TWorkWindowId) { return true; };
    EXPECT_EQ(DockSiteWindows(model, deLeft, all), (std::vector{wwScreenPreview, wwPmg, wwThumbnail}));
    EXPECT_EQ(DockSiteWindows(model, deLeft, [](TWorkWindowId id) { return id != wwPmg; }),
              (std::vector{wwScreenPreview, wwThumbnail}));
    EXPECT_TRUE(DockSiteWindows(model, deTop, all).empty());

    EXPECT_EQ(ChooseDockSiteActiveWindow(model, deLeft, all), wwScreenPreview) << "the last docked is active";
    // The model's active one not usable: the usable one of the lowest order.
    EXPECT_EQ(ChooseDockSiteActiveWindow(model, deLeft, [](TWorkWindowId id) { return id != wwScreenPreview; }), wwPmg);
    // With no usable window the result is empty, so callers must handle a site without an active
    // window.
    EXPECT_EQ(ChooseDockSiteActiveWindow(model, deRight, [](TWorkWindowId) { return false; }), std::nullopt);
}

TEST(MainWindowPlacement, ReadWriteAndFitToTheDesktop)
{
    std::vector<std::string> lines = {"other=1"};
    WriteMainWindowPlacement(lines, {});
    EXPECT_EQ(lines.size(), 1u) << "nothing stored, nothing written";
    const TMainWindowPlacement stored{true, At(-20, 30, 1200, 800), false, true};
    WriteMainWindowPlacement(lines, stored);
    EXPECT_EQ(lines, (std::vector<std::string>{"other=1", "window.main.left=-20", "window.main.top=30",
                                               "window.main.width=1200", "window.main.height=800",
                                               "window.main.state=0", "window.main.fullscreen=True"}));
    EXPECT_EQ(ReadMainWindowPlacement(lines), stored);

    struct TCase {
        std::vector<std::string> Lines;
        TMainWindowPlacement Expected;
    };
    // Key case does not matter and missing numbers read as 0. A width of 0 keeps the bounds as
    // read but leaves Assigned false. Of the states tried, only 2 sets the third field; fullscreen
    // accepts 1 as well as True, and x reads as false.
    const TCase cases[] = {
        {{"window.main.width=0", "window.main.height=500"}, {false, At(0, 0, 0, 500), false, false}},
        {{"window.main.width=640", "window.main.height=480", "window.main.state=2", "window.main.fullscreen=1"},
         {true, At(0, 0, 640, 480), true, true}},
        {{"WINDOW.MAIN.WIDTH=640", "window.main.height=480", "window.main.state=1", "window.main.fullscreen=x"},
         {true, At(0, 0, 640, 480), false, false}},
    };
    for (const TCase& c : cases) EXPECT_EQ(ReadMainWindowPlacement(c.Lines), c.Expected);

    const TRect desktop = At(0, 0, 1920, 1040);
    // The two numbers after the bounds are the minimum width and height. Bounds are cut to the
    // desktop and moved inside it: 1800 + 400 passes 1920, so left becomes 1920 - 400 = 1520.
    EXPECT_EQ(FitBoundsToDesktop(At(-5000, 10, 800, 600), 0, 0, desktop), At(0, 10, 800, 600));
    EXPECT_EQ(FitBoundsToDesktop(At(100, 100, 3000, 600), 0, 0, desktop), At(0, 100, 1920, 600));
    EXPECT_EQ(FitBoundsToDesktop(At(1800, 900, 400, 300), 0, 0, desktop), At(1520, 740, 400, 300));
    EXPECT_EQ(FitBoundsToDesktop(At(0, 0, 100, 100), 500, 400, desktop), At(0, 0, 500, 400)) << "the minimum size";
}

TEST(MainWindowPlacement, NumbersBeyondThePlacementRangeReadAsTheirDefaults)
{
    // Stored: 100, 50, 800 x 600; one key at a time gets an extreme value.
    struct TValue {
        const char* Text;
        bool Usable;
    };
    // The limit is 1000000 either way, inclusive. Without it, left 2147483000 plus width 800 would
    // overflow 32 bits when the right edge is computed.
    const TValue values[] = {
        {"2147483647", false}, {"-2147483648", false}, {"2147483000", false}, {"$7FFFFFFF", false},
        {"$80000000", false},  {"1000001", false},     {"-1000001", false},   {"1000000", true},
        {"-1000000", true},
    };
    const char* const keys[] = {"left", "top", "width", "height"};
    const TRect desktop = At(0, 0, 1920, 1040);
    for (int k = 0; k < 4; ++k)
        for (const TValue& v : values) {
            SCOPED_TRACE(std::string(keys[k]) + "=" + v.Text);
            std::int32_t fields[4] = {100, 50, 800, 600};
            std::vector<std::string> lines;
            for (int i = 0; i < 4; ++i)
                lines.push_back("window.main." + std::string(keys[i]) + "=" + (i == k ? v.Text : std::to_string(fields[i])));
            std::int32_t number = 0;
            if (v.Usable) {
                ASSERT_TRUE(TryStrToInt(v.Text, number));
            }
            fields[k] = v.Usable ? number : 0; // the default of every key is 0
            const TMainWindowPlacement placement = ReadMainWindowPlacement(lines);
            EXPECT_EQ(placement.Bounds, (TRect{fields[0], fields[1], fields[0] + fields[2], fields[1] + fields[3]}));
            // A width or height of 0 or less, whether a default or -1000000, leaves the placement
            // unassigned, so there is nothing to fit.
            EXPECT_EQ(placement.Assigned, fields[2] > 0 && fields[3] > 0);
            if (!placement.Assigned) continue;
            const TRect fitted = FitBoundsToDesktop(placement.Bounds, 0, 0, desktop);
            EXPECT_TRUE(fitted.Left >= 0 && fitted.Top >= 0 && fitted.Right <= 1920 && fitted.Bottom <= 1040 &&
                        !fitted.IsEmpty());
        }
}

} // namespace
} // namespace orvik::workspace_dock_layout_tests
