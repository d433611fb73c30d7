/*
 * Checks the geometry of a title bar and the drag that starts on it, using plain rectangles and
 * points instead of a real window. The border icons and frame style decide which boxes exist, the
 * layout places them from the right end of the bar, and the hit test turns a point back into a
 * button. The drag tracker is separate and keeps state between calls: a press, then moves, then a
 * release or a cancel.
 */
#include "shell/TitleBarLayout.h"

#include <gtest/gtest.h>

namespace orvik::title_bar_layout_tests {
namespace {

using enum TFormBorderStyle;

TEST(GemTitleBoxes, FollowTheBorderIconsAndTheFrame)
{
    struct TCase {
        TBorderIcons Icons;
        TFormBorderStyle Style;
        TGemTitleBoxes Expected;
    };
    const TBorderIcons all{true, true, true};
    // Expected reads close, maximize, minimize. With every icon on, the frame alone removes boxes:
    // a single frame loses maximize, a dialog or tool window keeps just close, and a sizeable tool
    // window loses minimize. The last case turns the outer two icons off on a frame that allows
    // all three boxes, which leaves minimize.
    const TCase cases[] = {
        {all, bsSingle, {true, false, true}},
        {all, bsSizeable, {true, true, true}},
        {all, bsDialog, {true, false, false}},
        {all, bsToolWindow, {true, false, false}},
        {all, bsSizeToolWin, {true, true, false}},
        {{false, true, false}, bsSizeable, {false, false, true}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Style));
        EXPECT_EQ(GemTitleBoxesFor(c.Icons, c.Style), c.Expected);
    }
}

TEST(GemTitleStrip, BoxSizesAndMarginsFollowTheHeight)
{
    struct TCase {
        int Height, Box, Margin;
    };
    // Box and margin stop at both ends: height 12 gives the same 10 and 6 as height 18, and height
    // 60 the same 16 and 10 as height 30.
    for (TCase c : {TCase{30, 16, 10}, {18, 10, 6}, {24, 14, 8}, {12, 10, 6}, {60, 16, 10}}) {
        SCOPED_TRACE(c.Height);
        const TRect bar{0, 0, 300, c.Height};
        const TTitleStripLayout layout = LayoutGemTitleStrip(bar, {true, true, true}, true, 0);
        // Height 24 has a box of 14, so top is (24 - 14) / 2 = 5. Dock is then 8 to 22, close 278
        // to 292, maximize 260 to 274, minimize 242 to 256, and the right area starts at 238.
        const int top = (c.Height - c.Box) / 2;
        EXPECT_EQ(layout.Dock, (TRect{c.Margin, top, c.Margin + c.Box, top + c.Box}));
        EXPECT_EQ(layout.Close, (TRect{300 - c.Margin - c.Box, top, 300 - c.Margin, top + c.Box}));
        EXPECT_EQ(layout.Maximize.Right, layout.Close.Left - 4);
        EXPECT_EQ(layout.Minimize.Right, layout.Maximize.Left - 4);
        // The area takes in the gap before the leftmost box and the right margin, over the full
        // height of the bar.
        EXPECT_EQ(layout.RightArea, (TRect{layout.Minimize.Left - 4, 0, 300, c.Height}));
    }
}

TEST(GemTitleStrip, MissingBoxesLeaveNoGapsAndNoArea)
{
    // The bar starts away from 0,0 to show that its own offset is added. Its height of 30 gives a
    // box of 16 and a margin of 10, so the right end is 210 - 10 = 200 and the top 5 + 7 = 12.
    const TRect bar{10, 5, 210, 35};
    TTitleStripLayout layout = LayoutGemTitleStrip(bar, {false, false, true}, false, 0);
    EXPECT_TRUE(layout.Close.IsEmpty());
    EXPECT_TRUE(layout.Dock.IsEmpty());
    EXPECT_EQ(layout.Minimize, (TRect{184, 12, 200, 28})) << "the first box present takes the right end";

    layout = LayoutGemTitleStrip(bar, {}, false, 0);
    EXPECT_TRUE(layout.RightArea.IsEmpty());

    // The developer button stands left of the boxes, inside the area the caption leaves free.
    layout = LayoutGemTitleStrip(bar, {true, false, false}, false, 58);
    // Close takes 184 to 200, so after a gap of 4 the button of width 58 runs from 122 to 180.
    EXPECT_EQ(layout.Developer, (TRect{184 - 4 - 58, 12, 184 - 4, 28}));
    EXPECT_EQ(layout.RightArea.Left, layout.Developer.Left - 4);

    // A bar without height yields no box, even with everything switched on.
    EXPECT_TRUE(LayoutGemTitleStrip({0, 0, 100, 0}, {true, true, true}, true, 58).Close.IsEmpty());
}

TEST(TitleStrip, HitsAndTheNativeStrip)
{
    const TTitleStripLayout gem = LayoutGemTitleStrip({0, 0, 200, 24}, {true, true, true}, true, 0);
    struct TCase {
        TPoint Point;
        TGemTitleButtonKind Expected;
    };
    // A box includes its left and top edges but not its right and bottom ones: the corner at
    // Close.Right misses, while one pixel inside the lower right corner of maximize hits.
    for (TCase c : {TCase{{gem.Close.Left, gem.Close.Top}, TGemTitleButtonKind::gtbkClose},
                    {{gem.Close.Right, gem.Close.Top}, TGemTitleButtonKind::gtbkNone},
                    {{gem.Maximize.Right - 1, gem.Maximize.Bottom - 1}, TGemTitleButtonKind::gtbkMaximize},
                    {{gem.Minimize.Left, gem.Minimize.Top + 2}, TGemTitleButtonKind::gtbkMinimize},
                    {{gem.Dock.Left + 1, gem.Dock.Top + 1}, TGemTitleButtonKind::gtbkDock},
                    {{100, 12}, TGemTitleButtonKind::gtbkNone}})
        EXPECT_EQ(TitleStripBoxAt(gem, c.Point), c.Expected) << c.Point.X << "," << c.Point.Y;

    // Here the dock button and the developer button fill the whole height at the two ends without
    // margins, the latter from 200 - 58 = 142.
    const TTitleStripLayout native = LayoutNativeTitleStrip({0, 0, 200, 24}, true, 30, 58);
    EXPECT_EQ(native.Dock, (TRect{0, 0, 30, 24}));
    EXPECT_EQ(native.Developer, (TRect{142, 0, 200, 24}));
    EXPECT_TRUE(native.Close.IsEmpty() && native.Maximize.IsEmpty() && native.Minimize.IsEmpty());
}

TEST(DockDragTracker, BeginsOnTheFirstMoveAndEndsOnce)
{
    TDockDragTracker drag;
    TPoint origin;
    bool began = false;
    EXPECT_FALSE(drag.Move({5, 5}, origin, began)) << "no press held";
    // The first point is the cursor, the second the window's origin. Later moves add the cursor's
    // distance from the press to that origin: (30, -10) turns 400,300 into 430,290.
    drag.Press({100, 50}, {400, 300});
    EXPECT_FALSE(drag.Move({100, 50}, origin, began)) << "the cursor has not left the press point";
    EXPECT_TRUE(drag.Move({130, 40}, origin, began));
    EXPECT_TRUE(began);
    EXPECT_EQ(origin, (TPoint{430, 290}));
    // Once begun, the drag goes on even when the cursor is back at the press point. The return
    // value stays true while began is true for the first move only.
    EXPECT_TRUE(drag.Move({100, 50}, origin, began));
    EXPECT_FALSE(began);
    EXPECT_EQ(origin, (TPoint{400, 300}));
    // True means that a drag was ended. The second cancel and the release find none and return
    // false.
    EXPECT_TRUE(drag.Cancel());
    EXPECT_FALSE(drag.Cancel());
    EXPECT_FALSE(drag.Release());

    drag.Press({0, 0}, {0, 0});
    EXPECT_FALSE(drag.Release()) << "a click is no drag";
}

} // namespace
} // namespace orvik::title_bar_layout_tests
