/*
 * Checks guides and rulers in three layers: the arithmetic between ruler coordinates and picture
 * pixels, the controller that turns mouse positions into hover, drag and commit, and the painted
 * ruler. The controller and painter tests share TGuides, whose axis, with a content origin of 10,
 * decides where a guide is found and drawn. A drag runs from BeginDrag through UpdateDrag to
 * CommitDrag or CancelDrag. The controller keeps a preview position and leaves the collection
 * alone, so moving the guide is up to the caller.
 */
#include "canvas/CanvasGuideController.h"
#include "canvas/CanvasGuidePresenter.h"
#include "canvas/CanvasGuideRulerPresenter.h"

#include "canvas/CanvasTestSupport.h"

#include <gtest/gtest.h>

namespace orvik::canvas_guide_tests {
namespace {

using enum TCanvasGuideOrientation;

TEST(CanvasGuidePresenter, RulerCoordinatesBecomePicturePixels)
{
    // The axis has 160 pixels with 8 of overscan at each end, and 3 coordinates to a pixel.
    // Coordinate 26 gives 26 div 3 - 8 = 0, and the last pixel is 160 + 8 - 1 = 167, first reached
    // at 525.
    const TCanvasGuideAxisMetrics axis = BuildCanvasGuideAxisMetrics(160, 8, 8, 3);
    struct Case { std::int32_t Coordinate, Position; };
    // Negative coordinates count as 0; the far end is clamped to the trailing overscan.
    const Case cases[] = {{-5, -8}, {0, -8}, {2, -8}, {3, -7}, {26, 0}, {24, 0}, {527, 167}, {5000, 167}};
    for (const Case& c : cases) EXPECT_EQ(CanvasGuideScreenToModel(c.Coordinate, axis), c.Position) << c.Coordinate;
}

TEST(CanvasGuidePresenter, RulerStepsAreOneTwoOrFiveTimesAPowerOfTen)
{
    struct Case { std::int32_t Scale, Minimum; TCanvasGuideRulerSteps Steps; };
    // The major step is the smallest 1, 2 or 5 times a power of ten that spans at least Minimum
    // coordinates. Scale 4 with minimum 24 needs 6 pixels, so the step is 10. In the last case
    // 2000000000 is the largest such step a 32-bit integer holds.
    const Case cases[] = {
        {1, 24, {50, 10}}, {4, 24, {10, 2}}, {8, 24, {5, 1}}, {32, 24, {1, 1}},
        {12, 24, {2, 1}},       // need 2
        {1, 52, {100, 20}},     // need 52
        {0, 0, {1, 1}},         // floors of 1
        {1, 2000000000, {2000000000, 500000000}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanvasGuideRulerSteps(c.Scale, c.Minimum), c.Steps) << c.Scale << " " << c.Minimum;
}

TEST(CanvasGuidePresenter, TicksCoverTheSpanWithMajorsAtMultiplesAlsoBelowZero)
{
    const TCanvasGuideAxisMetrics axis = BuildCanvasGuideAxisMetrics(100, 20, 0, 1);
    // The 20 pixels of leading overscan put coordinate 0 at pixel -20. The span end is exclusive:
    // pixel 10 would fall on coordinate 30 and is left out.
    const TCanvasGuideTickArray ticks = BuildCanvasGuideTicks(axis, {10, 5}, 0, 30);
    const TCanvasGuideTickArray expected = {{-20, 0, true}, {-15, 5, false}, {-10, 10, true},
                                            {-5, 15, false}, {0, 20, true},   {5, 25, false}};
    EXPECT_EQ(ticks, expected);

    // A span starting between ticks begins at the next one; scale 2 doubles the coordinates.
    const TCanvasGuideAxisMetrics zoomed = BuildCanvasGuideAxisMetrics(100, 0, 0, 2);
    const TCanvasGuideTickArray inner = BuildCanvasGuideTicks(zoomed, {10, 5}, 11, 31);
    const TCanvasGuideTickArray expectedInner = {{10, 20, true}, {15, 30, false}};
    EXPECT_EQ(inner, expectedInner);
    EXPECT_TRUE(BuildCanvasGuideTicks(axis, {10, 5}, 30, 30).empty());
}

// Two vertical guides on a 100-pixel axis at scale 2, the content starting 10 points in.
struct TGuides {
    // Declared first because the initialisers of A, B and H add to it, and they do so in that
    // order, which settles ties in the hit test.
    TCanvasGuideCollection Guides;
    TCanvasGuideAxisMetrics Axis = BuildCanvasGuideAxisMetrics(100, 0, 0, 2);
    std::uint32_t A = Guides.Add(cgoVertical, 10).Id(); // at ruler x 30
    std::uint32_t B = Guides.Add(cgoVertical, 14).Id(); // at ruler x 38
    std::uint32_t H = Guides.Add(cgoHorizontal, 12).Id();
};

TEST(CanvasGuideController, HitTestTakesTheNearestWithinTheToleranceAndTheEarlierOnATie)
{
    TGuides g;
    struct Case { std::int32_t X; std::uint32_t Hit; };
    // A distance equal to the tolerance still hits: 43 is 5 from B at 38, while 24 is 6 from A at
    // 30.
    const Case cases[] = {{30, g.A}, {33, g.A}, {34, g.A} /* tie: 4 from each */, {35, g.B}, {43, g.B},
                          {44, 0} /* 6 away */, {24, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(TCanvasGuideController::HitTest(&g.Guides, cgoVertical, g.Axis, 10, c.X, 5), c.Hit) << c.X;
    EXPECT_EQ(TCanvasGuideController::HitTest(&g.Guides, cgoHorizontal, g.Axis, 10, 34, 5), g.H);
    g.Guides.SetVisible(false);
    EXPECT_EQ(TCanvasGuideController::HitTest(&g.Guides, cgoVertical, g.Axis, 10, 30, 5), 0u);
    EXPECT_EQ(TCanvasGuideController::HitTest(nullptr, cgoVertical, g.Axis, 10, 30, 5), 0u);
}

TEST(CanvasGuideController, DragCommitsOnlyAMovedGuideAndCancelPutsThePreviewBack)
{
    TGuides g;
    TCanvasGuideController c;
    ASSERT_TRUE(c.BeginDrag(&g.Guides, cgoVertical, g.Axis, 10, 31, 5));
    EXPECT_EQ(c.HoverGuideId(), g.A);
    EXPECT_FALSE(c.BeginDrag(&g.Guides, cgoVertical, g.Axis, 10, 38, 5)) << "one drag at a time";
    EXPECT_EQ(c.DragGuideId(), g.A);
    // UpdateDrag returns whether the preview moved: (31 - 10) div 2 is still 10, while 50 gives
    // 20.
    EXPECT_FALSE(c.UpdateDrag(g.Axis, 10, 31)) << "still pixel 10";
    EXPECT_TRUE(c.UpdateDrag(g.Axis, 10, 50));
    EXPECT_EQ(c.PreviewPosition(), 20);
    EXPECT_TRUE(c.UpdateDrag(g.Axis, 10, 30));
    TCanvasGuideDragCommit commit{7, 7};
    EXPECT_FALSE(c.CommitDrag(commit)) << "released where it began";
    EXPECT_EQ(commit, (TCanvasGuideDragCommit{}));
    EXPECT_FALSE(c.Dragging());
    EXPECT_EQ(c.HoverGuideId(), 0u);

    ASSERT_TRUE(c.BeginDrag(&g.Guides, cgoVertical, g.Axis, 10, 38, 5));
    EXPECT_TRUE(c.UpdateDrag(g.Axis, 10, 1000));
    EXPECT_EQ(c.PreviewPosition(), 99) << "clamped to the axis";
    // Cancelling puts the preview back to its start, 14, which can still be read after the drag
    // has ended. A second cancel finds no drag and returns false.
    EXPECT_TRUE(c.CancelDrag());
    EXPECT_EQ(c.PreviewPosition(), 14);
    EXPECT_FALSE(c.CancelDrag());

    ASSERT_TRUE(c.BeginDrag(&g.Guides, cgoVertical, g.Axis, 10, 38, 5));
    EXPECT_TRUE(c.UpdateDrag(g.Axis, 10, 11));
    EXPECT_TRUE(c.CommitDrag(commit));
    EXPECT_EQ(commit, (TCanvasGuideDragCommit{g.B, 0}));
    EXPECT_EQ(g.Guides.FindById(g.B)->Position(), 14) << "the caller moves the guide";
}

TEST(CanvasGuideController, HoverFollowsTheMouseExceptDuringADragAndSelectionNeedsAGuide)
{
    TGuides g;
    TCanvasGuideController c;
    EXPECT_TRUE(c.UpdateHover(&g.Guides, cgoVertical, g.Axis, 10, 38, 5));
    EXPECT_EQ(c.HoverGuideId(), g.B);
    EXPECT_FALSE(c.UpdateHover(&g.Guides, cgoVertical, g.Axis, 10, 39, 5));
    ASSERT_TRUE(c.BeginDrag(&g.Guides, cgoVertical, g.Axis, 10, 30, 5));
    EXPECT_FALSE(c.UpdateHover(&g.Guides, cgoVertical, g.Axis, 10, 38, 5));
    EXPECT_EQ(c.HoverGuideId(), g.A) << "the dragged guide stays hot";
    c.Reset();
    EXPECT_TRUE(c.SelectGuide(&g.Guides, g.H));
    // An id missing from the collection clears the hover.
    EXPECT_TRUE(c.SelectGuide(&g.Guides, 999));
    EXPECT_EQ(c.HoverGuideId(), 0u);
}

TEST(CanvasGuideRulerPresenter, MarkersShowGuidesOfTheRulerInTheirColoursAndTheDraggedOneAtItsPreview)
{
    const TColor background = RGBToColor(200, 200, 200), marker = RGBToColor(0, 0, 255),
                 hot = RGBToColor(255, 0, 0);
    TGuides g;
    test::TTextTestCanvas canvas(250, 24, 0);
    TCanvasGuideRulerPresentation p;
    p.Canvas = &canvas.Canvas;
    p.ClientRect = p.ClipRect = {0, 0, 250, 24};
    p.Axis = g.Axis;
    p.ContentOrigin = 10;
    p.BackgroundColor = background;
    p.MarkerColor = marker;
    p.HotMarkerColor = hot;
    p.Guides = &g.Guides;
    p.MarkerSize = 9;
    p.HoverGuideId = g.A;
    PaintCanvasGuideRuler(p);
    EXPECT_EQ(canvas.At(30, 23), hot) << "the tip of the hovered guide's marker";
    // Guide B at 14 lies at 10 + 14 * 2 = 38. Its marker of size 9 reaches 4 pixels to each side
    // at the base, which is 9 rows up from the bottom edge.
    EXPECT_EQ(canvas.At(38, 23), marker);
    EXPECT_EQ(canvas.At(38 + 4, 24 - 9), marker) << "the base is 9 wide";
    EXPECT_EQ(canvas.At(34, 12), background);
    ASSERT_NE(canvas.Surface.Find("40"), nullptr) << "major ticks are labelled";
    EXPECT_EQ(canvas.Surface.Find("40")->X, 10 + 80 + 2);
    EXPECT_EQ(canvas.Surface.Find("50"), nullptr) << "every 20 pixels at scale 2";

    // A new canvas, since the recording surface keeps the texts of the first paint.
    test::TTextTestCanvas dragged(250, 24, 0);
    p.Canvas = &dragged.Canvas;
    p.PreviewActive = true;
    p.PreviewGuideId = g.B;
    p.PreviewPosition = 61;
    PaintCanvasGuideRuler(p);
    // The preview 61 is drawn at 10 + 61 * 2 = 132 in the hot colour although HoverGuideId still
    // names A. The label begins 6 pixels further on.
    EXPECT_EQ(dragged.At(132, 23), hot);
    EXPECT_NE(dragged.At(38, 23), marker) << "not at its own place";
    const test::TTextRecord* label = dragged.Surface.Find("61");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->X, 138);

    test::TTextTestCanvas hidden(250, 24, 0);
    p.Canvas = &hidden.Canvas;
    g.Guides.SetVisible(false);
    PaintCanvasGuideRuler(p);
    EXPECT_EQ(hidden.At(30, 23), RGBToColor(0, 0, 0)) << "the border line, no marker";
}

} // namespace
} // namespace orvik::canvas_guide_tests
