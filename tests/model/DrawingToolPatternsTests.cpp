/*
 * Pins down how the drawing tools' pattern settings are stored as text and applied.
 * TDrawingToolPatternState reads the current and older comma-separated forms, keeps its values
 * when a text is refused, and writes just the current form. Free functions then decide which tools
 * take the pattern or show its controls, and which cell value it gives at a point.
 */
#include "model/DrawingToolPatterns.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvik {
namespace {

using enum TBrushPatternAnchor;
using enum TDrawTool;

TEST(DrawingToolPatternState, ReadsEveryAcceptedForm)
{
    struct TCase {
        const char* Text;
        TBrushPatternAnchor Anchor;
        bool Legacy;
    };
    // In the one-part form the number is the pattern itself: 0 sets the legacy solid flag, 3 does
    // not. In the two-part form the leading number may be above 3, as "4,1" shows.
    const std::vector<TCase> cases = {
        {"3,1", bpaStroke, false},
        {"3,0", bpaCanvas, false},
        {"  3,0 \r\n", bpaCanvas, false},
        {"2,0,1", bpaStroke, true},
        {"2,1,0", bpaCanvas, false},
        {"0", bpaCanvas, true},
        {"4,1", bpaStroke, false},
        {"3", bpaCanvas, false}, // one part: the oldest form with pattern number 3
    };
    for (const auto& c : cases) {
        TDrawingToolPatternState state;
        // Starts from the opposite anchor, so a call that returns true without setting the anchor
        // fails.
        state.SetAnchor(c.Anchor == bpaCanvas ? bpaStroke : bpaCanvas);
        EXPECT_TRUE(state.Deserialize(c.Text)) << c.Text;
        EXPECT_EQ(state.Anchor(), c.Anchor) << c.Text;
        EXPECT_EQ(state.LegacySolidPattern(), c.Legacy) << c.Text;
    }
}

TEST(DrawingToolPatternState, RefusesOtherTextAndKeepsItsState)
{
    // "3,2" must not fall through to the older forms.
    const std::vector<const char*> cases = {"3,2", "3,x", "2,5,0", "2,1,x", "-1", "", "1,0,0,0", "x", "1,2", "3,1,0"};
    for (const char* text : cases) {
        TDrawingToolPatternState state;
        // Loads the stroke anchor and the legacy flag, the opposite of what Reset gives, so a
        // refused text that cleared or half-changed the state would show.
        ASSERT_TRUE(state.Deserialize("2,0,1"));
        EXPECT_FALSE(state.Deserialize(text)) << text;
        EXPECT_EQ(state.Anchor(), bpaStroke) << text;
        EXPECT_TRUE(state.LegacySolidPattern()) << text;
    }
}

TEST(DrawingToolPatternState, WritesTheCurrentForm)
{
    TDrawingToolPatternState state;
    EXPECT_EQ(state.Serialize(), "3,0");
    ASSERT_TRUE(state.Deserialize("2,0,1"));
    EXPECT_EQ(state.Serialize(), "3,1"); // the legacy flag is never written
    state.Reset();
    EXPECT_EQ(state.Anchor(), bpaCanvas);
    EXPECT_FALSE(state.LegacySolidPattern());
}

TEST(DrawingToolPatterns, ToolsThatTakeAPattern)
{
    struct TCase {
        TDrawTool Tool;
        bool Uses, Shows;
    };
    // The two answers are independent: dtBrush uses the pattern without showing the controls,
    // dtText shows them without using it.
    const std::vector<TCase> cases = {
        {dtSelect, false, false}, {dtMove, false, false},  {dtPoint, false, false},
        {dtLine, true, true},     {dtRectangle, true, true}, {dtEllipse, true, true},
        {dtFill, true, true},     {dtBrush, true, false},  {dtSpray, false, false},
        {dtCharacterCell, false, false}, {dtScalpel, false, false}, {dtText, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToolUsesDrawingPattern(c.Tool), c.Uses) << static_cast<int>(c.Tool);
        EXPECT_EQ(ShowsPatternToolControls(c.Tool, true, true), c.Shows) << static_cast<int>(c.Tool);
        EXPECT_FALSE(ShowsPatternToolControls(c.Tool, false, true));
        EXPECT_FALSE(ShowsPatternToolControls(c.Tool, true, false));
    }
}

TEST(DrawingToolPatterns, PatternCellOnlyWhenThePatternIsUsed)
{
    TBrushDefinition brush;
    TBrushBitmap pattern;
    pattern.SetDimensions(2, 1, false);
    pattern.SetCell(1, 0, 254);
    brush.SetCustomPattern(&pattern);
    brush.SetPatternKind(TBrushPatternKind::bpkCustom);
    brush.SetPatternAnchor(bpaCanvas); // the brush's own anchor is not used here

    EXPECT_EQ(DrawingPatternCell(&brush, false, {0, 0}, {0, 0}, bpaCanvas), 254);
    EXPECT_EQ(DrawingPatternCell(nullptr, true, {0, 0}, {0, 0}, bpaCanvas), 254);
    EXPECT_EQ(DrawingPatternCell(&brush, true, {0, 0}, {0, 0}, bpaCanvas), 255);
    // The two points differ by one column, and in a two-column pattern a shift by one either way
    // swaps the columns: 254 in place of 255. The brush itself still says bpaCanvas.
    EXPECT_EQ(DrawingPatternCell(&brush, true, {0, 0}, {1, 0}, bpaStroke), 254);
}

} // namespace
} // namespace orvik
