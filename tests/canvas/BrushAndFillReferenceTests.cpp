// Brush strokes and fills on random pictures, brushes, patterns and selections against the plain
// ways of drawing them: a stamp of the brush at every point of the line, each drawn pixel by pixel,
// and a fill that walks the picture one neighbour at a time and draws its area pixel by pixel
// (in queue order for patterns). Pixels, mask bits, the changed flag and the five-colour cell
// intents must come out the same.
#include "canvas/EditorToolController.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace orvik::brush_and_fill_reference_tests {
namespace {

using enum TAtariGraphicsMode;
using enum TToolEditTarget;
using enum TBrushShapeKind;
using enum TBrushPatternKind;

constexpr std::int32_t Width = 53;
constexpr std::int32_t Height = 41;

enum class TSelectionKind { skAll, skRectangle, skMask, skBeyondPicture };

// One row of Cases, used by both tests. Indexed counts only together with bpkCustom. Anchor goes
// both into the brush and into the run context, so the two agree. Seed picks the random numbers,
// so a failing case repeats exactly.
struct TCase {
    const char* Name;
    TAtariGraphicsMode Mode;
    TToolEditTarget Target;
    TSelectionKind Selection;
    TBrushShapeKind Shape;
    TBrushPatternKind Pattern;
    bool Indexed; // a custom pattern of palette slots instead of on and off
    TBrushPatternAnchor Anchor;
    std::uint32_t Seed;
};

// Blocks of a few colours with noise in them, so that fills have shapes to follow.
TPixelImage RandomPicture(std::mt19937& ARandom, int AMaxValue)
{
    TPixelImage image(Width, Height);
    image.SetMaxPixelValue(AMaxValue);
    const int block = 2 + static_cast<int>(ARandom() % 5);
    // One value for each block, the cut ones at the edges included: with block 5 there are 53 / 5
    // + 1 = 11 columns and 41 / 5 + 1 = 9 rows, so pixel (52, 40) reads entry 10 + 8 * 11 = 98,
    // the last of 99.
    std::vector<std::uint8_t> blocks(static_cast<std::size_t>((Width / block + 1) * (Height / block + 1)));
    for (auto& value : blocks) value = static_cast<std::uint8_t>(ARandom() % 3);
    for (std::int32_t y = 0; y < Height; ++y)
        for (std::int32_t x = 0; x < Width; ++x) {
            std::uint8_t value = blocks[static_cast<std::size_t>(x / block + (y / block) * (Width / block + 1))];
            if (ARandom() % 9 == 0) value = static_cast<std::uint8_t>(ARandom() % (AMaxValue + 1));
            image.SetPixel(x, y, value);
        }
    return image;
}

TMaskLayer RandomMask(std::mt19937& ARandom)
{
    TMaskLayer mask(Width, Height);
    // At (0, 0) the random values 0 and 3 both set the bit, at (7, 0) only 2 does, so patches with
    // about half their bits set lie among patches with about a quarter.
    for (std::int32_t y = 0; y < Height; ++y)
        for (std::int32_t x = 0; x < Width; ++x) mask.SetBit(x, y, (x / 7 + y / 5 + ARandom() % 4) % 3 == 0);
    return mask;
}

TSelectionRegion RandomSelection(TSelectionKind AKind, std::mt19937& ARandom)
{
    switch (AKind) {
    case TSelectionKind::skAll: return TSelectionRegion::Rectangle({0, 0, Width, Height});
    case TSelectionKind::skRectangle: {
        // Left is at most 19 and the width at most 34, top at most 14 and the height at most 27,
        // so the far edges reach 53 and 41 at most and the rectangle stays inside the picture.
        const auto left = static_cast<std::int32_t>(ARandom() % 20), top = static_cast<std::int32_t>(ARandom() % 15);
        return TSelectionRegion::Rectangle({left, top, left + 10 + static_cast<std::int32_t>(ARandom() % 25),
                                            top + 8 + static_cast<std::int32_t>(ARandom() % 20)});
    }
    case TSelectionKind::skMask: {
        // Round blobs with holes, inside bounds that leave a margin of the picture out.
        const TRect bounds{3, 2, Width - 4, Height - 2};
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(bounds.Width() * bounds.Height()));
        for (std::int32_t y = 0; y < bounds.Height(); ++y)
            for (std::int32_t x = 0; x < bounds.Width(); ++x) {
                // Distances are taken from the middle of a 16 by 14 tile. At 6 columns and 1 row
                // away the sum is 37 and inside, at 7 columns it is 49 and outside, so blobs of
                // neighbouring tiles never touch and a fill can't pass between them. About one
                // pixel in eleven inside a blob becomes a hole.
                const std::int32_t dx = x % 16 - 8, dy = y % 14 - 7;
                bits[static_cast<std::size_t>(x + y * bounds.Width())] =
                    dx * dx + dy * dy < 40 && ARandom() % 11 != 0 ? 1 : 0;
            }
        return TSelectionRegion::Mask(bounds, bits);
    }
    // Selects points that have no pixel: 9 columns to the left, 4 rows above, 7 columns to the
    // right and 3 rows below. Drawing and filling must pass over them.
    case TSelectionKind::skBeyondPicture: return TSelectionRegion::Rectangle({-9, -4, Width + 7, Height + 3});
    }
    return {};
}

// Cells on and off, and with AIndexed palette slots too; AFiveColor keeps them to slots 3 and 4,
// the two that ask opposite things of a five-colour cell.
TBrushBitmap RandomBitmap(std::mt19937& ARandom, bool AIndexed, bool AFiveColor = false)
{
    TBrushBitmap bitmap;
    bitmap.SetDimensions(1 + static_cast<std::int32_t>(ARandom() % 7), 1 + static_cast<std::int32_t>(ARandom() % 6),
                         false);
    for (std::int32_t y = 0; y < bitmap.Height(); ++y)
        for (std::int32_t x = 0; x < bitmap.Width(); ++x) {
            const std::uint32_t roll = ARandom() % 8;
            std::uint8_t cell = roll < 3 ? BrushCellOff : BrushCellOn;
            if (AIndexed && roll >= 5)
                cell = static_cast<std::uint8_t>(AFiveColor ? 3 + ARandom() % 2 : ARandom() % 16);
            bitmap.SetCell(x, y, cell);
        }
    bitmap.SetAnchorX(static_cast<std::int32_t>(ARandom() % 7));
    bitmap.SetAnchorY(static_cast<std::int32_t>(ARandom() % 6));
    return bitmap;
}

// Fills the brush from the case and the generator. A custom shape or pattern draws extra random
// numbers, so changing it for a case also changes the selection, slot and points that follow.
void SetUpBrush(TBrushDefinition& ABrush, const TCase& ACase, std::mt19937& ARandom)
{
    ABrush.SetSize(1 + static_cast<std::int32_t>(ARandom() % 17));
    if (ACase.Shape == bskCustom) {
        const TBrushBitmap shape = RandomBitmap(ARandom, false);
        ABrush.SetSelectedCustomShapeIndex(ABrush.AddCustomShape("shape", &shape));
    }
    ABrush.SetShapeKind(ACase.Shape);
    if (ACase.Pattern == bpkCustom) {
        const TBrushBitmap pattern = RandomBitmap(ARandom, ACase.Indexed, ACase.Mode == agmFiveColorChar);
        ABrush.SetSelectedCustomPatternIndex(ABrush.AddCustomPattern("pattern", &pattern));
        ABrush.SetPatternMode(ACase.Indexed ? TBrushPatternMode::bpmIndexed : TBrushPatternMode::bpmMonochrome);
    }
    ABrush.SetPatternKind(ACase.Pattern);
    ABrush.SetPatternAnchor(ACase.Anchor);
}

std::uint8_t RandomSlot(std::mt19937& ARandom, TAtariGraphicsMode AMode)
{
    if (AMode == agmFiveColorChar) return static_cast<std::uint8_t>(ARandom() % 5);
    return static_cast<std::uint8_t>(ARandom() % (MaxPixelValueForMode(AMode) + 1));
}

// A point in or a little around the picture.
TPoint RandomPoint(std::mt19937& ARandom)
{
    // Columns run from -6 to 58 and rows from -5 to 45. The cast has to come before the
    // subtraction, since the generator's values are unsigned and would wrap below zero.
    return {static_cast<std::int32_t>(ARandom() % (Width + 12)) - 6,
            static_cast<std::int32_t>(ARandom() % (Height + 10)) - 5};
}

// A random picture, mask, brush and selection for a case, with the run context over them.
struct TRandomRun {
    TPixelImage Image{1, 1};
    TMaskLayer Mask{1, 1};
    TBrushDefinition Brush;
    TToolRunContext Run;
};

// Held by pointer because Run keeps the address of Brush, which moving the struct would leave
// stale. Both targets copy that Run and share the one brush, so the result has to outlive them.
// The order of the random calls decides the data of each case, so a reordering gives every case a
// different picture, brush or selection.
std::unique_ptr<TRandomRun> MakeRandomRun(const TCase& ACase, TDrawTool ATool, std::mt19937& ARandom)
{
    auto made = std::make_unique<TRandomRun>();
    made->Image = RandomPicture(ARandom, MaxPixelValueForMode(ACase.Mode));
    made->Mask = RandomMask(ARandom);
    SetUpBrush(made->Brush, ACase, ARandom);
    made->Run.Region = RandomSelection(ACase.Selection, ARandom);
    made->Run.Tool = ATool;
    made->Run.EditTarget = ACase.Target;
    made->Run.GraphicsMode = ACase.Mode;
    made->Run.ActiveSlot = RandomSlot(ARandom, ACase.Mode);
    made->Run.MaskValue = ARandom() % 2 == 0;
    made->Run.BrushDefinition = &made->Brush;
    made->Run.PatternAnchor = ACase.Anchor;
    return made;
}

// The target the tool draws on, twice: once for the tool, once for the plain way.
struct TTarget {
    TPixelImage Image;
    TMaskLayer Mask;
    TToolRunContext Run;
};

TTarget MakeTarget(const TPixelImage& AImage, const TMaskLayer& AMask, const TToolRunContext& ARun)
{
    TTarget target{AImage, AMask, ARun};
    return target;
}

// Points the run at the target's own picture and mask. Call it on the target in its final place: a
// copy made afterwards would still draw on the first one's picture.
void Bind(TTarget& ATarget)
{
    ATarget.Run.Image = &ATarget.Image;
    ATarget.Run.Mask = &ATarget.Mask;
}

// Compares whole pictures and masks, so a stray pixel anywhere shows. A failed ASSERT leaves only
// this function; the calling test goes on after it.
void ExpectSameDrawing(const TTarget& AActual, const TTarget& AExpected, const std::string& AWhere)
{
    ASSERT_EQ(AActual.Image.SnapshotPixels(), AExpected.Image.SnapshotPixels()) << AWhere;
    ASSERT_EQ(AActual.Mask.SnapshotBits(), AExpected.Mask.SnapshotBits()) << AWhere;
}

const std::vector<TCase>& Cases()
{
    using enum TSelectionKind;
    using enum TBrushPatternAnchor;
    static const std::vector<TCase> cases = {
        {"round solid brush", agmFourColorWide, tetPixels, skAll, bskCircle, bpkSolid, false, bpaCanvas, 1},
        {"square checker in a rectangle", agmFourColorWide, tetPixels, skRectangle, bskSquare, bpkChecker50, false,
         bpaCanvas, 2},
        {"diamond dither at the stroke", agmGtiaSixteenShades, tetPixels, skAll, bskDiamond, bpkDither25, false,
         bpaStroke, 3},
        {"lines of stripes in a mask selection", agmMonoHires, tetPixels, skMask, bskHorizontalLine,
         bpkHorizontalStripes, false, bpaCanvas, 4},
        {"vertical line with dither 75", agmFourColorCompat, tetPixels, skBeyondPicture, bskVerticalLine, bpkDither75,
         false, bpaStroke, 5},
        {"custom shape, custom pattern", agmFourColorWide, tetPixels, skRectangle, bskCustom, bpkCustom, false,
         bpaStroke, 6},
        {"indexed pattern", agmGtiaSixteenColors, tetPixels, skMask, bskCircle, bpkCustom, true, bpaCanvas, 7},
        {"five-colour cells", agmFiveColorChar, tetPixels, skAll, bskCircle, bpkVerticalStripes, false, bpaCanvas, 8},
        {"five-colour cells in a mask selection", agmFiveColorChar, tetPixels, skMask, bskSquare, bpkSolid, false,
         bpaCanvas, 9},
        {"five-colour indexed pattern", agmFiveColorChar, tetPixels, skRectangle, bskCustom, bpkCustom, true,
         bpaStroke, 10},
        {"mask edit", agmFourColorWide, tetMask, skAll, bskCircle, bpkChecker50, false, bpaCanvas, 11},
        {"mask edit in a mask selection", agmHiresChar, tetMask, skMask, bskCustom, bpkCustom, true, bpaStroke, 12},
        {"mask edit of a five-colour picture", agmFiveColorChar, tetMask, skRectangle, bskDiamond, bpkSolid, false,
         bpaCanvas, 13},
    };
    return cases;
}

TEST(BrushAndFillReference, BrushStrokesDrawWhatAStampAtEveryPointDraws)
{
    for (const TCase& c : Cases())
        for (std::uint32_t round = 0; round < 6; ++round) {
            std::mt19937 random(c.Seed * 1000 + round);
            const auto made = MakeRandomRun(c, TDrawTool::dtBrush, random);
            TTarget actual = MakeTarget(made->Image, made->Mask, made->Run);
            TTarget expected = MakeTarget(made->Image, made->Mask, made->Run);
            Bind(actual);
            Bind(expected);

            TToolPointStrokeState stroke;
            TPoint origin{}, previous{};
            bool started = false;
            for (int step = 0; step < 10; ++step) {
                // Short moves mostly, now and then a jump across the picture.
                TPoint point = RandomPoint(random);
                // Once the stroke runs, about three moves in four go at most 4 pixels each way
                // from the last point inside the selection. RandomPoint has used up its two random
                // numbers even when its point is replaced.
                if (started && random() % 4 != 0)
                    point = {previous.X + static_cast<std::int32_t>(random() % 9) - 4,
                             previous.Y + static_cast<std::int32_t>(random() % 9) - 4};
                const std::string where =
                    std::string(c.Name) + ", round " + std::to_string(round) + ", step " + std::to_string(step);
                const TToolPointExecutionResult result =
                    ExecutePointToolOnImage(actual.Run, point, false, false, stroke);

                // The plain way: a stamp at every point of the line from the last point, the
                // first left out once the stroke runs.
                if (!expected.Run.Region.Contains(point.X, point.Y)) {
                    // A point outside the selection draws nothing and leaves previous alone, so
                    // the next line starts at the last point inside.
                    EXPECT_FALSE(result.ImageChanged) << where;
                    ExpectSameDrawing(actual, expected, where);
                    continue;
                }
                const bool first = !started;
                if (first) origin = previous = point;
                started = true;
                // A new context for each step, so that its changed flag, intents and conflict
                // cover one call of the tool, as result does. On the first step previous equals
                // point, so the line is a single point; a later move from (10, 5) to (13, 5)
                // stamps at columns 11, 12 and 13.
                TBrushStrokeDrawContext context(expected.Run, origin, first);
                RasterizeLine(previous.X, previous.Y, point.X, point.Y,
                              [&context](std::int32_t x, std::int32_t y) { context.StampAt(x, y); });
                previous = point;

                EXPECT_EQ(result.ImageChanged, context.Changed()) << where;
                EXPECT_EQ(result.FiveColorCellIntents, context.FiveColorIntents()) << where;
                EXPECT_EQ(result.FiveColorAttributeConflict, context.AttributeConflict()) << where;
                ExpectSameDrawing(actual, expected, where);
            }
        }
}

// Every pixel joined to the seed through right, left, lower and upper neighbours that is in the
// picture, selected, and of the seed's value (of the picture or of the mask), found one by one.
TFloodFillArea PlainFillArea(const TPixelImage& AImage, const TMaskLayer& AMask, const TSelectionRegion& ARegion,
                             TPoint ASeed, bool AByImage)
{
    TFloodFillArea area;
    auto valueAt = [&](TPoint p) {
        return AByImage ? AImage.GetPixel(p.X, p.Y) : std::uint8_t(AMask.GetBit(p.X, p.Y));
    };
    auto inside = [&](TPoint p) { return p.X >= 0 && p.Y >= 0 && p.X < Width && p.Y < Height; };
    if (!inside(ASeed) || !ARegion.Contains(ASeed.X, ASeed.Y)) return area;
    // Bounds cover the whole picture, so a pixel's entry is x + y * 53: (2, 1) is entry 55. For a
    // seed off the picture or not selected, the empty area has already been returned.
    area.Bounds = {0, 0, Width, Height};
    area.Joined.assign(static_cast<std::size_t>(Width * Height), 0);
    const std::uint8_t seed = valueAt(ASeed);
    std::deque<TPoint> queue{ASeed};
    area.Joined[static_cast<std::size_t>(ASeed.X + ASeed.Y * Width)] = 1;
    while (!queue.empty()) {
        const TPoint p = queue.front();
        queue.pop_front();
        ++area.Count;
        const TPoint neighbours[] = {{p.X + 1, p.Y}, {p.X - 1, p.Y}, {p.X, p.Y + 1}, {p.X, p.Y - 1}};
        for (const TPoint n : neighbours) {
            // inside has to be asked first, since valueAt reads a pixel and the index below needs
            // a point of the picture.
            if (!inside(n) || !ARegion.Contains(n.X, n.Y) || valueAt(n) != seed) continue;
            std::uint8_t& joined = area.Joined[static_cast<std::size_t>(n.X + n.Y * Width)];
            if (joined != 0) continue;
            // Marked when queued, not when taken out: a pixel reached from two sides enters the
            // queue once and is counted once.
            joined = 1;
            queue.push_back(n);
        }
    }
    return area;
}

TEST(BrushAndFillReference, FillsDrawWhatAPixelByPixelFillDraws)
{
    for (const TCase& c : Cases())
        for (std::uint32_t round = 0; round < 8; ++round) {
            std::mt19937 random(c.Seed * 7919 + round);
            const auto made = MakeRandomRun(c, TDrawTool::dtFill, random);
            const TPixelImage& image = made->Image;
            const TMaskLayer& mask = made->Mask;
            // In mask cases rounds 0 to 3 go through colour and pattern, first without and then
            // with the shift fill, and rounds 4 to 7 repeat that on new data. The other cases get
            // no shift fill and take each source four times.
            const bool pattern = round % 2 == 1;
            const bool shiftFill = c.Target == tetMask && round % 4 >= 2;
            TToolRunContext run = made->Run;
            run.PatternSource = pattern ? TDrawingPatternSource::dpsPattern : TDrawingPatternSource::dpsColor;
            // Five-colour fills of slots 3 and 4 go their own way, which is not the one here.
            if (c.Mode == agmFiveColorChar && !pattern && run.ActiveSlot >= 3) run.ActiveSlot = 2;
            TTarget actual = MakeTarget(image, mask, run), expected = MakeTarget(image, mask, run);
            Bind(actual);
            Bind(expected);
            const TPoint seed = RandomPoint(random);
            const std::string where = std::string(c.Name) + ", round " + std::to_string(round);

            TToolPointStrokeState stroke;
            const TToolPointExecutionResult result =
                ExecutePointToolOnImage(actual.Run, seed, shiftFill, false, stroke);

            // With a shift fill the shape follows the picture's values while the target is still
            // the mask; a mask fill without it follows the mask bits.
            const bool byImage = c.Target == tetPixels || shiftFill;
            const TFloodFillArea area = PlainFillArea(image, mask, run.Region, seed, byImage);
            // Reads the untouched image and mask, as the tool has already drawn on its own copy.
            // Equal counts and every plain pixel found together mean that the two areas are the
            // same set.
            const TFloodFillArea found = CollectFloodFillPoints(&image, &mask, run.Region, seed, shiftFill, c.Target);
            ASSERT_EQ(found.Count, area.Count) << where;
            area.ForEach([&](std::int32_t x, std::int32_t y) { ASSERT_TRUE(found.Contains(x, y)) << where; });

            bool changed = false;
            std::vector<TFiveColorCellAttributeIntent> intents;
            bool conflict = false;
            if (pattern) {
                TPatternToolDrawContext context(expected.Run, seed);
                // The intents are compared as a list, order included, so the order in which pixels
                // reach the context can decide whether the results match.
                area.ForEachInQueueOrder(
                    seed, [&context](std::int32_t x, std::int32_t y) { context.DrawPatternPixel(x, y); });
                changed = context.Changed();
                intents = context.FiveColorIntents();
                conflict = context.AttributeConflict();
            } else {
                TToolDrawContext context(expected.Run);
                area.ForEach([&](std::int32_t x, std::int32_t y) {
                    // The call has to stand left of ||. The other way round, the first changed
                    // pixel would end the drawing, since || skips its right side once the left is
                    // true.
                    changed = context.ApplyToolPixel(x, y, run.ActiveSlot) || changed;
                });
            }
            // A seed outside the selection must change nothing. One that is selected but off the
            // picture has an empty area, so changed is still false and the same is expected of the
            // tool.
            if (!expected.Run.Region.Contains(seed.X, seed.Y)) EXPECT_FALSE(result.ImageChanged) << where;
            else EXPECT_EQ(result.ImageChanged, changed) << where;
            EXPECT_EQ(result.FiveColorCellIntents, intents) << where;
            EXPECT_EQ(result.FiveColorAttributeConflict, conflict) << where;
            ExpectSameDrawing(actual, expected, where);
        }
}

} // namespace
} // namespace orvik::brush_and_fill_reference_tests
