/*
 * Checks how a glyph run becomes caret lines and character quads in pixels, and how these answer
 * hit tests and follow a turn, a stretch or a mirroring. Most layouts come from FixedLayout; the
 * proportional test measures glyphs instead. A text of n units has n + 1 carets, and a character's
 * quad is spanned by the carets before and after it, so one misplaced caret also spoils the quads
 * beside it. Rectangles leave out their right and bottom edges.
 */
#include "texttool/TextEditingLayout.h"

#include "TextTestSupport.h"

#include <gtest/gtest.h>

namespace orvik::text_editing_layout_tests {
namespace {

using text_test::MakeRun;

// Cells are 4 x 8 from (10, 20), so caret n of a single horizontal line stands at x = 10 + 4n. The
// run and the layout get the same options so that they agree on direction.
TTextEditingLayout FixedLayout(std::u16string_view text, const TTextPlacementOptions& o = {})
{
    TTextEditingLayout layout;
    const auto run = MakeRun(text, o);
    BuildTextEditingLayout(run.get(), static_cast<std::int32_t>(text.size()), {10, 20}, layout, o, {4, 8});
    return layout;
}

TEST(TextEditingLayout, FixedPitchCaretsAndCharacters)
{
    const TTextEditingLayout layout = FixedLayout(u"AB");
    EXPECT_EQ(layout.FCaretBounds, (std::vector<TRect>{{10, 20, 11, 28}, {14, 20, 15, 28}, {18, 20, 19, 28}}));
    EXPECT_EQ(layout.FCarets[1], (TTextEditingCaret{{14, 20}, {14, 28}}));
    TTextEditingCharacter character;
    ASSERT_TRUE(layout.TryCharacter(0, character));
    EXPECT_EQ(character.Points, (std::array<TPoint, 4>{TPoint{10, 20}, {14, 20}, {14, 28}, {10, 28}}));
    // Offset 2 is a caret with no character after it; the output is cleared, so A's quad does not
    // linger.
    EXPECT_FALSE(layout.TryCharacter(2, character)) << "two characters";
    EXPECT_EQ(character, TTextEditingCharacter{});
    EXPECT_EQ(layout.FBounds, (TRect{10, 20, 19, 28}));
    EXPECT_FALSE(layout.FVerticalFlow);

    // The line break's quad runs from the end of its line to the start of the next.
    const TTextEditingLayout broken = FixedLayout(u"A\nB");
    ASSERT_TRUE(broken.TryCharacter(1, character));
    EXPECT_EQ(character.Points, (std::array<TPoint, 4>{TPoint{14, 20}, {10, 28}, {10, 36}, {14, 28}}));
    EXPECT_EQ(broken.FCaretBounds[2], (TRect{10, 28, 11, 36}));

    TTextPlacementOptions vertical;
    vertical.Direction = TTextDirection::tdTopToBottom;
    const TTextEditingLayout down = FixedLayout(u"AB", vertical);
    EXPECT_TRUE(down.FVerticalFlow);
    EXPECT_EQ(down.FCaretBounds[1], (TRect{10, 28, 14, 29}));
    // The order stays start, next start, next end, end, so in vertical text the second point lies
    // below the first.
    ASSERT_TRUE(down.TryCharacter(0, character));
    EXPECT_EQ(character.Points, (std::array<TPoint, 4>{TPoint{10, 20}, {10, 28}, {14, 28}, {14, 20}}));
}

TEST(TextEditingLayout, HitTestAndContainment)
{
    const TTextEditingLayout layout = FixedLayout(u"AB");
    std::int32_t offset = -1;
    // (10, 27) is 3 pixels from the first caret's midpoint (10, 24).
    EXPECT_FALSE(layout.HitTest({10, 27}, offset, 2));
    EXPECT_EQ(offset, 0);
    EXPECT_TRUE(layout.HitTest({10, 27}, offset, 3));
    // A negative limit means none: the nearest midpoint, (18, 24), is taken however far off.
    EXPECT_TRUE(layout.HitTest({40, 90}, offset, -1));
    EXPECT_EQ(offset, 2);
    EXPECT_TRUE(layout.HitTest({12, 24}, offset, -1)); // a tie keeps the lower offset
    EXPECT_EQ(offset, 0);
    EXPECT_FALSE(TTextEditingLayout{}.HitTest({0, 0}, offset, -1));

    EXPECT_TRUE(layout.ContainsPoint({12, 24}));
    EXPECT_TRUE(layout.ContainsPoint({18, 27})); // on a quad's border
    EXPECT_FALSE(layout.ContainsPoint({19, 24})); // the bounds' right edge
    // This lies on the bottom edge of A's quad, but the bounds stop short of y = 28.
    EXPECT_FALSE(layout.ContainsPoint({12, 28}));

    TTextEditingLayout one;
    // A negative length counts as zero, which still leaves one caret.
    one.Initialize(-3, false);
    EXPECT_EQ(one.CaretCount(), 1);
    TTextEditingCharacter none;
    EXPECT_FALSE(one.TryCharacter(0, none));
}

TEST(TextEditingLayout, ProportionalCaretsFollowTheRenderer)
{
    TCharacterSet set;
    set.SetTile(1, text_test::TileFromRows(TAtariGraphicsMode::agmFiveColorChar, {"0110"}));
    const TAtariCharsetGlyphSource source(&set, TAtariGraphicsMode::agmFiveColorChar);
    TTextPlacementOptions o;
    o.MapKind = TTextCharacterMapKind::tcmSequential;
    o.SpacingX = 1;
    const auto run = MakeRun(u"! !", o);
    TTextEditingLayout layout;
    const TTextGlyphSource* sources[] = {&source};
    BuildAutomaticMetricsEditingLayout(run.get(), 3, TTextAutomaticMetrics(*run, sources, o), 8, layout, o, {5, 0});
    std::vector<std::int32_t> lefts;
    for (const auto& r : layout.FCaretBounds) lefts.push_back(r.Left);
    // The ink of ! is 2 wide and the blank takes 4, each with 1 of spacing but the last: 5 + 2 + 1
    // = 8, 8 + 4 + 1 = 13, 13 + 2 = 15.
    EXPECT_EQ(lefts, (std::vector<std::int32_t>{5, 8, 13, 15}));
    EXPECT_EQ(layout.FCaretBounds[0].Bottom, 8);
}

TEST(TextEditingLayout, TransformMapsCaretEnds)
{
    const TTextEditingLayout source = FixedLayout(u"AB");
    TTextPlacementOptions o;
    o.Rotation = TTextRotation::trClockwise90;
    TTextEditingLayout turned;
    // The source box ends at 18, not 19: the caret's extra pixel is no part of the text being
    // turned.
    TransformTextEditingLayout(source, {10, 20, 18, 28}, {0, 0, 8, 8}, turned, o);
    EXPECT_TRUE(turned.FVerticalFlow); // upright carets became horizontal bars
    ASSERT_EQ(turned.CaretCount(), 3);
    EXPECT_EQ(turned.FCarets[0], (TTextEditingCaret{{8, 0}, {0, 0}}));
    EXPECT_EQ(turned.FCarets[2], (TTextEditingCaret{{8, 8}, {0, 8}}));
    EXPECT_EQ(turned.FCaretBounds[0], (TRect{0, 0, 9, 1}));

    o.Rotation = TTextRotation::trNone;
    o.ScaleXPermille = 1500;
    o.FlipHorizontal = true;
    TTextEditingLayout wide;
    TransformTextEditingLayout(source, {10, 20, 18, 28}, {100, 0, 112, 8}, wide, o);
    EXPECT_FALSE(wide.FVerticalFlow);
    EXPECT_EQ(wide.FCarets[0].StartPoint, (TPoint{112, 0}));
    // Caret 1 is 4 into the source, 6 after scaling, and mirrored from the right edge: 112 - 6 =
    // 106.
    EXPECT_EQ(wide.FCarets[1].StartPoint, (TPoint{106, 0}));

    TTextEditingLayout none;
    TransformTextEditingLayout(TTextEditingLayout{}, {}, {}, none, o);
    EXPECT_TRUE(none.IsEmpty());
}

} // namespace
} // namespace orvik::text_editing_layout_tests
