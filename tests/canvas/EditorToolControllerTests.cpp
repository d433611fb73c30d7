/*
 * Checks what the drawing tools write into picture, mask and five-colour cell attributes, and what
 * they report back to their caller. Point tools go through RunPoint, which fills a run context
 * from a TPointRun, executes the tool and returns the result with the picture and mask as rows of
 * text; shapes and single brush cells call the controller directly. In five-colour mode slots 3
 * and 4 both store pixel value 3, and the difference travels as an intent per cell, so many tests
 * compare pixels and intents together. A brush stroke is the one case where state must survive
 * between calls, in a TToolPointStrokeState.
 */
#include "canvas/EditorToolController.h"

#include "model/PictureRows.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace orvik::editor_tool_controller_tests {
namespace {

using test::ImageFromRows;
using test::MaskFromRows;
using test::RowsOfImage;
using test::RowsOfMask;
using test::TPictureRows;
using enum TDrawTool;
using enum TToolEditTarget;
using enum TAtariGraphicsMode;

// Everything one point-tool run needs, with the common defaults.
struct TPointRun {
    // The tests fill this struct with designated initializers, which must follow the order of
    // declaration, so moving a field breaks the tables below. An empty Bits means a clear mask of
    // the picture's size.
    TPictureRows Pixels{};
    TPictureRows Bits{};
    int MaxPixelValue = 3;
    TSelectionRegion Region{}; // empty: the whole picture
    TDrawTool Tool = dtPoint;
    TToolEditTarget Target = tetPixels;
    TAtariGraphicsMode Mode = agmFourColorWide;
    std::uint8_t Slot = 1;
    bool MaskValue = true;
    TDrawingPatternSource PatternSource = TDrawingPatternSource::dpsColor;
    TBrushDefinition* Brush = nullptr;
    // Canvas position of the seed or stamp, counted in picture pixels from the top left.
    TPoint Point{};
    bool ShiftFill = false;
    std::int32_t SprayRadius = 1;
    std::vector<std::int32_t> Random{}; // draws of the spray, in order
};

// The rows are text copies made after the run, so they stay valid when the picture and mask that
// RunPoint made for itself are gone.
struct TPointOutcome {
    TToolPointExecutionResult Result;
    TPictureRows Pixels;
    TPictureRows Bits;
};

// With AImage or AMask given, the tool works on the caller's objects and the rows in ARun are
// ignored for them, so edits add up over several calls. Otherwise each call starts again from the
// rows. The stroke state belongs to the caller, who passes the same one again to continue a
// stroke.
TPointOutcome RunPoint(const TPointRun& ARun, TToolPointStrokeState& AStroke, TCharacterDocument* ADocument = nullptr,
                  TPixelImage* AImage = nullptr, TMaskLayer* AMask = nullptr)
{
    // The owners live at function level because AImage and AMask point into them until the rows
    // have been read.
    std::unique_ptr<TPixelImage> ownImage;
    std::unique_ptr<TMaskLayer> ownMask;
    if (AImage == nullptr) {
        ownImage = std::make_unique<TPixelImage>(ImageFromRows(ARun.Pixels, ARun.MaxPixelValue));
        AImage = ownImage.get();
    }
    if (AMask == nullptr) {
        ownMask = std::make_unique<TMaskLayer>(ARun.Bits.empty() ? TMaskLayer(AImage->Width(), AImage->Height())
                                                                 : MaskFromRows(ARun.Bits));
        AMask = ownMask.get();
    }
    // An empty region is replaced by the full rectangle here, so a table case cannot ask for a run
    // with nothing selected.
    const TSelectionRegion region =
        ARun.Region.IsEmpty() ? TSelectionRegion::Rectangle({0, 0, AImage->Width(), AImage->Height()}) : ARun.Region;
    std::deque<std::int32_t> draws(ARun.Random.begin(), ARun.Random.end());
    // The requested limit is ignored, so a test must list draws that already fit the range. When
    // the list runs out the source returns 0 for ever, which keeps short lists usable for tools
    // that draw no random numbers. The queue is captured by reference and has to outlive the run.
    const TRandomIntSource random = [&draws](std::int32_t) {
        const std::int32_t v = draws.empty() ? 0 : draws.front();
        if (!draws.empty()) draws.pop_front();
        return v;
    };
    TPointOutcome outcome;
    const TToolRunContext run{.Image = AImage,
                              .Mask = AMask,
                              .CharacterDocument = ADocument,
                              .Region = region,
                              .Tool = ARun.Tool,
                              .EditTarget = ARun.Target,
                              .GraphicsMode = ARun.Mode,
                              .ActiveSlot = ARun.Slot,
                              .MaskValue = ARun.MaskValue,
                              .BrushDefinition = ARun.Brush,
                              .PatternSource = ARun.PatternSource,
                              .PatternAnchor = TBrushPatternAnchor::bpaCanvas,
                              .SprayRadius = ARun.SprayRadius,
                              .SprayDensity = 100};
    outcome.Result = ExecutePointToolOnImage(run, ARun.Point, ARun.ShiftFill, false, AStroke, random);
    outcome.Pixels = RowsOfImage(*AImage);
    outcome.Bits = RowsOfMask(*AMask);
    return outcome;
}

// For runs that stand alone: a new stroke state means no earlier point that a brush could connect
// to.
TPointOutcome RunPoint(const TPointRun& ARun)
{
    TToolPointStrokeState stroke;
    return RunPoint(ARun, stroke);
}

// The plan follows from tool, target, mode and slot alone, without a picture.
TEST(EditorToolController, PointPlans)
{
    struct TCase {
        TDrawTool Tool;
        TToolEditTarget Target;
        TAtariGraphicsMode Mode;
        std::uint8_t Slot;
        bool Stamp, Brush, FiveColorFill, AttributePossible;
    };
    // The attribute can change only where pixels are edited in five-colour mode with slot 3 or 4:
    // the same fill with slot 2, on the mask, or in agmHiresChar turns it off. A fill with slot 4
    // also asks for the special five-colour fill, while a point with slot 3 does not.
    const std::vector<TCase> cases = {
        {dtFill, tetPixels, agmFiveColorChar, 4, false, false, true, true},
        {dtPoint, tetPixels, agmFiveColorChar, 3, false, false, false, true},
        {dtFill, tetPixels, agmFiveColorChar, 2, false, false, false, false},
        {dtFill, tetMask, agmFiveColorChar, 4, false, false, false, false},
        {dtFill, tetPixels, agmHiresChar, 3, false, false, false, false},
        {dtBrush, tetPixels, agmFourColorWide, 3, false, true, false, false},
        {dtCharacterCell, tetPixels, agmFiveColorChar, 1, true, false, false, false},
    };
    for (const auto& c : cases) {
        const TToolPointPlan plan = PlanToolPoint(c.Tool, c.Target, c.Mode, c.Slot);
        const auto name = static_cast<int>(c.Tool);
        EXPECT_EQ(plan.EditTarget, c.Target) << name;
        EXPECT_EQ(plan.CharacterStamp, c.Stamp) << name;
        EXPECT_EQ(plan.BrushStroke, c.Brush) << name;
        EXPECT_EQ(plan.FiveColorFill, c.FiveColorFill) << name;
        EXPECT_EQ(plan.FiveColorAttributePossible, c.AttributePossible) << name;
    }
}

// Right and bottom edges are exclusive, so a single pixel at (9, 9) gives {9, 9, 10, 10}.
TEST(EditorToolController, AffectedRectanglesAreClampedToTheActiveRectangle)
{
    TBrushDefinition brush; // a 3 x 3 circle by default
    struct TCase {
        TDrawTool Tool;
        TPoint Point;
        TRect Active;
        std::int32_t Radius;
        bool WithBrush;
        TRect Expected;
    };
    // A fill may reach anything and reports the whole active rectangle. The 3 x 3 brush at (0, 0)
    // would cover -1..1 and is cut to {0, 0, 2, 2}; without a brush one pixel is left. A spray of
    // radius 3 at (8, 1) spans x 5..11 and y -2..4, cut to {5, 0, 9, 5}. Spray radius 0 counts as
    // 1.
    const std::vector<TCase> cases = {
        {dtFill, {3, 3}, {2, 2, 5, 5}, 1, false, {2, 2, 5, 5}},
        {dtBrush, {5, 5}, {0, 0, 10, 10}, 1, true, {4, 4, 7, 7}},
        {dtBrush, {0, 0}, {0, 0, 10, 10}, 1, true, {0, 0, 2, 2}},
        {dtBrush, {5, 5}, {0, 0, 10, 10}, 1, false, {5, 5, 6, 6}},
        {dtSpray, {1, 1}, {0, 0, 10, 10}, 2, false, {0, 0, 4, 4}},
        {dtSpray, {5, 5}, {0, 0, 10, 10}, 0, false, {4, 4, 7, 7}},
        {dtSpray, {8, 1}, {2, 0, 9, 10}, 3, false, {5, 0, 9, 5}},
        {dtPoint, {9, 9}, {0, 0, 10, 10}, 1, false, {9, 9, 10, 10}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolAffectedRect(c.Tool, c.Point, c.Active, c.Radius, c.WithBrush ? &brush : nullptr), c.Expected)
            << static_cast<int>(c.Tool) << " at " << c.Point.X << "," << c.Point.Y;
}

TEST(EditorToolController, PointAndFillWriteOnlySelectedPixels)
{
    // A dot is value 0. The picture holds a lone 0 at (1, 1) that touches other zeros only
    // diagonally, and a 0 at (4, 2) closed in by 2s and the 3.
    const TPictureRows pixels = {
        "11.22",
        "1.122",
        "11.2.",
        "....3",
    };
    const TPictureRows bits = {
        "1.1..",
        "111..",
        ".....",
        "11111",
    };
    const TSelectionRegion leftHalf = TSelectionRegion::Rectangle({0, 0, 3, 4});
    // The ring's bounds contain (2, 1) but the ring itself does not, which separates a test of the
    // region from a test of its bounding box.
    const TSelectionRegion ring = test::RegionFromRows({"11111", "10001", "11111", "00000"});
    struct TCase {
        const char* Name;
        TPointRun Run;
        TPictureRows Pixels, Bits;
        bool Changed;
    };
    // Fills spread to the four direct neighbours: from (1, 1) the diagonal zeros at (2, 0) and (2,
    // 2) stay. From (0, 3) within the left half, the fill takes three pixels of the bottom row and
    // (2, 2), and leaves (3, 3) outside the selection alone. On the mask a plain fill follows
    // connected equal bits, so the enclosed clear bit at (1, 0) stays; with ShiftFill it follows
    // the picture's 2s from (3, 0) down to (3, 2) and sets the bits there.
    const std::vector<TCase> cases = {
        {"point", {.Pixels = pixels, .Bits = bits, .Slot = 2, .Point = {1, 1}},
         {"11.22", "12122", "11.2.", "....3"}, bits, true},
        {"point on the mask", {.Pixels = pixels, .Bits = bits, .Target = tetMask, .Point = {4, 0}}, pixels,
         {"1.1.1", "111..", ".....", "11111"}, true},
        {"mask value 0", {.Pixels = pixels, .Bits = bits, .Target = tetMask, .MaskValue = false, .Point = {0, 0}},
         pixels, {"..1..", "111..", ".....", "11111"}, true},
        {"same value", {.Pixels = pixels, .Bits = bits, .Slot = 1, .Point = {0, 0}}, pixels, bits, false},
        {"a slot the picture clamps", {.Pixels = pixels, .Bits = bits, .Slot = 7, .Point = {4, 3}}, pixels, bits,
         false},
        {"outside a mask selection, inside its bounds", {.Pixels = pixels, .Bits = bits, .Region = ring, .Point = {2, 1}},
         pixels, bits, false},
        {"fill of a lone pixel", {.Pixels = pixels, .Bits = bits, .Tool = dtFill, .Slot = 3, .Point = {1, 1}},
         {"11.22", "13122", "11.2.", "....3"}, bits, true},
        {"fill with the seed's own value", {.Pixels = pixels, .Bits = bits, .Tool = dtFill, .Slot = 1, .Point = {0, 0}},
         pixels, bits, false},
        {"fill stops at the selection", {.Pixels = pixels, .Bits = bits, .Region = leftHalf, .Tool = dtFill,
                                         .Slot = 2, .Point = {0, 3}},
         {"11.22", "1.122", "1122.", "222.3"}, bits, true},
        {"fill across the background", {.Pixels = pixels, .Bits = bits, .Tool = dtFill, .Slot = 3, .Point = {0, 3}},
         {"11.22", "1.122", "1132.", "33333"}, bits, true},
        {"fill on the mask follows mask bits", {.Pixels = pixels, .Bits = bits, .Tool = dtFill, .Target = tetMask,
                                               .Point = {4, 0}},
         pixels, {"1.111", "11111", "11111", "11111"}, true},
        {"shift-fill on the mask follows the seed's colour", {.Pixels = pixels, .Bits = bits, .Tool = dtFill,
                                                             .Target = tetMask, .Point = {3, 0}, .ShiftFill = true},
         pixels, {"1.111", "11111", "...1.", "11111"}, true},
    };
    for (const auto& c : cases) {
        const TPointOutcome outcome = RunPoint(c.Run);
        // ImageChanged also reports edits of the mask, and it stays false when a tool ran but
        // wrote the values already present.
        EXPECT_EQ(outcome.Result.ImageChanged, c.Changed) << c.Name;
        EXPECT_EQ(outcome.Pixels, c.Pixels) << c.Name;
        EXPECT_EQ(outcome.Bits, c.Bits) << c.Name;
        // These runs use the default four-colour mode, where no cell attribute exists to be
        // applied.
        EXPECT_FALSE(outcome.Result.ApplyFiveColorAttribute) << c.Name;
    }
}

TEST(EditorToolController, SprayDrawsTheRandomPointsInsideThePicture)
{
    // Radius 1 at full density plots 3 points; each point is two draws in 0..2 (x first).
    TPointRun run{.Pixels = {"...", "...", "..."}, .Tool = dtSpray, .Slot = 2, .Point = {0, 0}};
    // Radius 1 is subtracted from each draw. (2, 2) becomes the offset (1, 1), too far out. (0, 1)
    // gives (-1, 0) and (1, 0) gives (0, -1), both outside the picture when seeded at (0, 0), and
    // (2, 1) gives (1, 0), the one pixel painted. Points that miss the picture still use up one of
    // the three plots; only those outside the disc are drawn again.
    run.Random = {2, 2, /* outside the disc, drawn again */ 0, 1, 2, 1, 1, 0};
    const TPointOutcome outcome = RunPoint(run);
    EXPECT_TRUE(outcome.Result.ImageChanged);
    EXPECT_EQ(outcome.Pixels, (TPictureRows{".2.", "...", "..."}));
}

TEST(EditorToolController, BrushStrokesStampEachPointOnce)
{
    TBrushDefinition dot;
    // One pixel per stamp, so each step of the stroke can be seen by itself.
    dot.SetSize(1);
    TPixelImage image(6, 1);
    TMaskLayer mask(6, 1);
    // Shared by the first two runs, which makes the second continue from (0, 0) instead of
    // starting anew.
    TToolPointStrokeState stroke;
    TPointRun run{.Pixels = {"......"}, .Tool = dtBrush, .Slot = 1, .Brush = &dot, .Point = {0, 0}};

    // Picture and mask are passed in, so the paint of this run is still there in the next one.
    TPointOutcome first = RunPoint(run, stroke, nullptr, &image, &mask);
    EXPECT_TRUE(first.Result.ImageChanged);
    EXPECT_TRUE(first.Result.Plan.BrushStroke);
    EXPECT_EQ(first.Result.BrushChangedRect, (TRect{0, 0, 1, 1}));
    EXPECT_TRUE(stroke.Active);
    EXPECT_EQ(stroke.Origin, (TPoint{0, 0}));

    // A second stamp at (0, 0) would paint it back to 1.
    image.SetPixel(0, 0, 2);
    run.Point = {3, 0};
    TPointOutcome second = RunPoint(run, stroke, nullptr, &image, &mask);
    // The stroke fills the gap and stamps 1, 2 and 3, but not its starting point again, so the 2
    // placed there by hand survives.
    EXPECT_EQ(second.Pixels, (TPictureRows{"2111.."}));
    // The changed rectangle spans the whole segment, including the previous point that was not
    // stamped this time.
    EXPECT_EQ(second.Result.BrushChangedRect, (TRect{0, 0, 4, 1}));
    EXPECT_EQ(stroke.Previous, (TPoint{3, 0}));
    // Previous moves along with each run while Origin keeps the point where the stroke began.
    EXPECT_EQ(stroke.Origin, (TPoint{0, 0}));

    // Without a brush definition nothing is drawn.
    TToolPointStrokeState other;
    run.Brush = nullptr;
    // No picture is passed here, so the run starts from the empty rows and a change could only
    // come from this call.
    EXPECT_FALSE(RunPoint(run, other).Result.ImageChanged);
}

TEST(EditorToolController, BrushCellsTheModeCannotShowAreSkipped)
{
    struct TCase {
        TAtariGraphicsMode Mode;
        int MaxPixelValue;
        TToolEditTarget Target;
        std::uint8_t Cell;
        std::uint8_t Pixel;
        bool Bit;
    };
    // A cell value above what the mode can show is left out, not clamped: 7 in four colours leaves
    // 0, not 3. BrushCellOn stands for the active slot, here 2. In five colours cell 4 is allowed
    // and stored as 3. On the mask the cell's value does not matter, and 7 sets the bit without
    // touching the picture.
    const std::vector<TCase> cases = {
        {agmFourColorWide, 3, tetPixels, 7, 0, false},
        {agmFourColorWide, 3, tetPixels, 3, 3, false},
        {agmFourColorWide, 3, tetPixels, BrushCellOn, 2, false},
        {agmFiveColorChar, 3, tetPixels, 4, 3, false},
        {agmGtiaSixteenColors, 15, tetPixels, 7, 7, false},
        {agmFourColorWide, 3, tetMask, 7, 0, true},
    };
    for (const auto& c : cases) {
        TPixelImage image(4, 8);
        image.SetMaxPixelValue(c.MaxPixelValue);
        TMaskLayer mask(4, 8);
        // Building the draw context directly tests one cell write without brush shape, stroke or
        // pattern around it.
        TToolDrawContext context({.Image = &image,
                                  .Mask = &mask,
                                  .Region = TSelectionRegion::Rectangle({0, 0, 4, 8}),
                                  .EditTarget = c.Target,
                                  .GraphicsMode = c.Mode,
                                  .ActiveSlot = 2,
                                  .MaskValue = true});
        // (1, 1) lies inside the region, so a cell that is missing afterwards was skipped because
        // of its value.
        context.DrawBrushCell(1, 1, c.Cell);
        EXPECT_EQ(image.GetPixel(1, 1), c.Pixel) << static_cast<int>(c.Mode) << " cell " << int(c.Cell);
        EXPECT_EQ(mask.GetBit(1, 1), c.Bit) << static_cast<int>(c.Mode) << " cell " << int(c.Cell);
    }
}

// A five-colour screen of AWidth x 1 cells over a 4 * AWidth x 8 picture.
std::unique_ptr<TCharacterDocument> FiveColorDocument(int AWidth, std::vector<std::uint8_t> ACodes = {})
{
    auto document = std::make_unique<TCharacterDocument>();
    document->SetGraphicsMode(agmFiveColorChar);
    document->Screen().Resize(AWidth, 1);
    for (std::size_t i = 0; i < ACodes.size(); ++i) document->Screen().SetCell(static_cast<int>(i), 0, ACodes[i]);
    return document;
}

// No document is passed in these runs: the controller reports which cells should change attribute
// and leaves applying it to the caller.
TEST(EditorToolController, FiveColorSlotsYieldCellIntents)
{
    // With 3 everywhere, slots 3 and 4 leave the pixels as they are, and any effect must show in
    // the attribute alone.
    const TPictureRows threes(8, "33333333");
    struct TCase {
        const char* Name;
        TPointRun Run;
        bool Changed, Apply, Sync;
        std::vector<TFiveColorCellAttributeIntent> Intents;
        TRect AttributeRect;
    };
    // An intent names column, row and the wanted attribute: x = 5 lies in cell 5 / 4 = 1, slot 4
    // asks for true and slot 3 for false. Slot 1 changes its pixel and still sets
    // ApplyFiveColorAttribute with the touched rectangle, but the intent list stays empty. Mask
    // edits and other modes set neither flag nor rectangle.
    const std::vector<TCase> cases = {
        {"slot 4 over a 3 switches only the attribute",
         {.Pixels = threes, .Mode = agmFiveColorChar, .Slot = 4, .Point = {5, 2}}, false, true, true, {{1, 0, true}},
         {5, 2, 6, 3}},
        {"slot 3 in a mask selection", {.Pixels = threes, .Region = test::RegionFromRows(TPictureRows(8, "00000011")),
                                        .Mode = agmFiveColorChar, .Slot = 3, .Point = {6, 0}},
         false, true, true, {{1, 0, false}}, {6, 0, 7, 1}},
        {"a mask edit never switches attributes",
         {.Pixels = threes, .Target = tetMask, .Mode = agmFiveColorChar, .Slot = 4, .Point = {5, 2}}, true, false,
         true, {}, {}},
        {"slot 1 has no attribute", {.Pixels = threes, .Mode = agmFiveColorChar, .Slot = 1, .Point = {0, 0}}, true,
         true, true, {}, {0, 0, 1, 1}},
        {"another mode has no attribute", {.Pixels = threes, .Slot = 2, .Point = {0, 0}}, true, false, true, {}, {}},
    };
    for (const auto& c : cases) {
        const TPointOutcome outcome = RunPoint(c.Run);
        EXPECT_EQ(outcome.Result.ImageChanged, c.Changed) << c.Name;
        EXPECT_EQ(outcome.Result.ApplyFiveColorAttribute, c.Apply) << c.Name;
        // A sync is asked for in all these cases, also in the first two, where only the attribute
        // differs and ImageChanged is false.
        EXPECT_EQ(outcome.Result.NeedsCharacterSync, c.Sync) << c.Name;
        EXPECT_EQ(outcome.Result.FiveColorCellIntents, c.Intents) << c.Name;
        EXPECT_EQ(outcome.Result.AttributeRect, c.AttributeRect) << c.Name;
        EXPECT_FALSE(outcome.Result.FiveColorAttributeConflict) << c.Name;
    }
}

TEST(EditorToolController, FiveColorFillSetsTheAttributesItself)
{
    // Here a document is passed, since this fill writes the attribute bit into the screen by
    // itself.
    const auto document = FiveColorDocument(2);
    TToolPointStrokeState stroke;
    // The column of 1s at x = 4 is the wall: it is the first column of cell 1, so the fill stays
    // wholly within cell 0.
    const TPointOutcome outcome = RunPoint({.Pixels = {"....1...", "....1...", "....1...", "....1...", "....1...",
                                                  "....1...", "....1...", "....1..."},
                                       .Tool = dtFill, .Mode = agmFiveColorChar, .Slot = 4, .Point = {0, 0}},
                                      stroke, document.get());
    EXPECT_TRUE(outcome.Result.ImageChanged);
    EXPECT_TRUE(outcome.Result.NeedsCharacterSync);
    // The attribute has already been written, so the caller must not be told to apply it a second
    // time.
    EXPECT_FALSE(outcome.Result.ApplyFiveColorAttribute);
    EXPECT_EQ(outcome.Pixels[0], "33331...");
    // Bit 7 of the first code is now set, while the cell behind the wall keeps its code although
    // it contains zeros too.
    EXPECT_EQ(document->Screen().GetCell(0, 0), 0x80);
    EXPECT_EQ(document->Screen().GetCell(1, 0), 0x00);
}

TEST(EditorToolController, PatternFillInOneCellWithSlotsThreeAndFourConflicts)
{
    // Two columns, slot 1 and slot 4, repeat over the picture: even x takes the first cell, odd x
    // the second.
    TBrushDefinition brush;
    TBrushBitmap pattern;
    pattern.SetDimensions(2, 1, false);
    pattern.SetCell(0, 0, 1);
    pattern.SetCell(1, 0, 4);
    brush.SetSelectedCustomPatternIndex(brush.AddCustomPattern("p", &pattern));
    brush.SetPatternKind(TBrushPatternKind::bpkCustom);
    // Indexed mode uses the slot numbers in the pattern's cells, so the run's own slot 3 does not
    // appear in the result.
    brush.SetPatternMode(TBrushPatternMode::bpmIndexed);

    TPointRun run{.Pixels = TPictureRows(8, "........"), .Tool = dtFill, .Mode = agmFiveColorChar, .Slot = 3,
                  .PatternSource = TDrawingPatternSource::dpsPattern, .Brush = &brush, .Point = {0, 0}};
    const TPointOutcome plain = RunPoint(run);
    // Slot 4 is stored as 3. Slot 1 makes no demand on the attribute, so each cell hears only the
    // requests for true and there is no conflict.
    EXPECT_EQ(plain.Pixels, TPictureRows(8, "13131313"));
    EXPECT_FALSE(plain.Result.FiveColorAttributeConflict);
    EXPECT_EQ(plain.Result.FiveColorCellIntents,
              (std::vector<TFiveColorCellAttributeIntent>{{0, 0, true}, {1, 0, true}}));
    EXPECT_TRUE(plain.Result.ApplyFiveColorAttribute);

    // Now even columns ask for slot 3 and odd ones for slot 4 within the same cell. Both store 3,
    // and one attribute bit cannot satisfy the two.
    pattern.SetCell(0, 0, 3);
    brush.SetCustomPattern(&pattern);
    const TPointOutcome mixed = RunPoint(run);
    EXPECT_EQ(mixed.Pixels, TPictureRows(8, "33333333"));
    EXPECT_TRUE(mixed.Result.FiveColorAttributeConflict);
    // The fill queues pixels outwards from the seed: the last one of each cell, farthest from
    // (0, 0), is (3, 7) or (7, 7), a slot 4 pixel.
    EXPECT_EQ(mixed.Result.FiveColorCellIntents,
              (std::vector<TFiveColorCellAttributeIntent>{{0, 0, true}, {1, 0, true}}));
    // From (7, 7) the last pixels are (0, 0) and (4, 0), slot 3 pixels, though each cell's last
    // pixel in row order would ask for slot 4.
    run.Point = {7, 7};
    // Same pattern and same pixels as before, yet the intents turn round: on a conflict the last
    // write in a cell decides, so the order in which the fill visits pixels is part of the result.
    const TPointOutcome fromCorner = RunPoint(run);
    EXPECT_TRUE(fromCorner.Result.FiveColorAttributeConflict);
    EXPECT_EQ(fromCorner.Result.FiveColorCellIntents,
              (std::vector<TFiveColorCellAttributeIntent>{{0, 0, false}, {1, 0, false}}));
}

TEST(EditorToolController, ShapesDrawInsideTheSelection)
{
    const TPictureRows empty(4, "......");
    struct TCase {
        const char* Name;
        TDrawTool Tool;
        TToolEditTarget Target;
        TSelectionRegion Region;
        TDrawingPatternSource Source;
        bool Filled;
        TPoint Start, End;
        TPictureRows Pixels, Bits;
        bool Changed;
    };
    // Covers the whole 6 x 4 picture, so cases that use it are not limited by the selection.
    const TSelectionRegion all = TSelectionRegion::Rectangle({0, 0, 6, 4});
    const auto color = TDrawingPatternSource::dpsColor;
    const std::vector<TCase> cases = {
        {"line clipped by the selection", dtLine, tetPixels, TSelectionRegion::Rectangle({0, 0, 4, 4}), color, false,
         {0, 0}, {5, 2}, {"22....", "..22..", "......", "......"}, empty, true},
        {"filled rectangle on the mask", dtRectangle, tetMask, all, color, true, {4, 3}, {3, 1}, empty,
         {"......", "...11.", "...11.", "...11."}, true},
        {"ellipse outline", dtEllipse, tetPixels, all, color, false, {0, 0}, {4, 2},
         {".222..", "2...2.", ".222..", "......"}, empty, true},
        {"checkered line", dtLine, tetPixels, all, TDrawingPatternSource::dpsPattern, false, {0, 3}, {5, 3},
         {"......", "......", "......", ".2.2.2"}, empty, true},
        {"a fill is no shape", dtFill, tetPixels, all, color, false, {0, 0}, {5, 3}, empty, empty, false},
    };
    // The checker brush goes into every run, but only the case with dpsPattern may show it; with
    // dpsColor the shapes come out solid.
    TBrushDefinition checker;
    checker.SetPatternKind(TBrushPatternKind::bpkChecker50);
    for (const auto& c : cases) {
        TPixelImage image = ImageFromRows(empty);
        TMaskLayer mask(6, 4);
        // Both outputs start with leftovers, so the checks below prove that the call resets them,
        // even for a tool that is no shape and draws nothing.
        std::vector<TFiveColorCellAttributeIntent> intents{{9, 9, true}};
        bool conflict = true;
        const TToolRunContext run{.Image = &image,
                                  .Mask = &mask,
                                  .Region = c.Region,
                                  .Tool = c.Tool,
                                  .EditTarget = c.Target,
                                  .GraphicsMode = agmFourColorWide,
                                  .ActiveSlot = 2,
                                  .MaskValue = true,
                                  .BrushDefinition = &checker,
                                  .PatternSource = c.Source,
                                  .PatternAnchor = TBrushPatternAnchor::bpaCanvas};
        // The result tells whether anything was written, to the picture or to the mask.
        const bool changed = ExecuteShapeToolOnImage(run, c.Filled, c.Start, c.End, intents, conflict);
        EXPECT_EQ(changed, c.Changed) << c.Name;
        EXPECT_EQ(RowsOfImage(image), c.Pixels) << c.Name;
        EXPECT_EQ(RowsOfMask(mask), c.Bits) << c.Name;
        EXPECT_TRUE(intents.empty()) << c.Name;
        EXPECT_FALSE(conflict) << c.Name;
    }
}

TEST(EditorToolController, FiveColorShapesReportIntentsAndConflicts)
{
    TPixelImage image(8, 8);
    TMaskLayer mask(8, 8);
    const TSelectionRegion all = TSelectionRegion::Rectangle({0, 0, 8, 8});
    std::vector<TFiveColorCellAttributeIntent> intents;
    bool conflict = false;
    TToolRunContext run{.Image = &image,
                        .Mask = &mask,
                        .Region = all,
                        .Tool = dtLine,
                        .EditTarget = tetPixels,
                        .GraphicsMode = agmFiveColorChar,
                        .ActiveSlot = 4,
                        .MaskValue = true,
                        .BrushDefinition = nullptr,
                        .PatternSource = TDrawingPatternSource::dpsColor,
                        .PatternAnchor = TBrushPatternAnchor::bpaCanvas};
    // The line runs over x 2..5 and crosses the cell border at 4, so both cells get an intent
    // although each is touched by two pixels only.
    EXPECT_TRUE(ExecuteShapeToolOnImage(run, false, {2, 1}, {5, 1}, intents, conflict));
    EXPECT_EQ(RowsOfImage(image)[1], "..3333..");
    // Several writes to one cell are merged into a single intent, listed in the order of the
    // cells.
    EXPECT_EQ(intents, (std::vector<TFiveColorCellAttributeIntent>{{0, 0, true}, {1, 0, true}}));
    EXPECT_FALSE(conflict);

    run.ActiveSlot = 3;
    // A new context starts with no intents and no conflict, so the requests for true made by the
    // line above do not count here.
    TToolDrawContext context(run);
    context.DrawBrushCell(0, 0, 4);
    // Cell 0 was asked for true by slot 4 a moment ago and now for false by slot 3: this raises
    // the conflict, and the later request stays.
    context.DrawBrushCell(1, 0, 3);
    context.DrawBrushCell(4, 0, 3);
    // The conflict is one flag for the whole context, although cell 1 received a single,
    // undisputed request.
    EXPECT_TRUE(context.AttributeConflict());
    EXPECT_EQ(context.FiveColorIntents(), (std::vector<TFiveColorCellAttributeIntent>{{0, 0, false}, {1, 0, false}}));
}

} // namespace
} // namespace orvik::editor_tool_controller_tests
