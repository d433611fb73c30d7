/*
 * Checks how text is written to a character screen or a pixel image in two steps: a plan is built
 * that lists what would change, and the target is altered when Apply runs. For characters,
 * CellPlan chains the map, the glyph run and the plan builder with fixed 4 x 8 cells; for pixels,
 * the plan comes straight from a small raster spelled out as rows. Steps inside a test build on
 * one another, since an applied plan changes the document or image that the next plan is compared
 * with.
 */
#include "texttool/TextWritePlans.h"

#include "TextTestSupport.h"
#include "model/ThrowsMessage.h"

#include <gtest/gtest.h>

namespace orvik::text_write_plans_tests {
namespace {

using enum TTextCharacterAttributeMode;

// A 40 x 3 character screen with one character set; cells 4 x 8 pixels.
struct TScreenFixture {
    TCharacterDocument Document;
    TScreenFixture()
    {
        Document.Screen().Resize(40, 3);
        // This becomes set 0, which the rows use from the start; index 1 stays free for the tests
        // that append a set.
        Document.AddCharacterSet();
    }
};

std::unique_ptr<TTextCharacterWritePlan> CellPlan(const TCharacterDocument& document, std::u16string_view text,
                                                  TPoint anchor, const TTextPlacementOptions& o,
                                                  const TSelectionRegion* selection = nullptr,
                                                  std::int32_t charsetIndex = -1, bool allowNext = false)
{
    // The map and the run are locals that end with this call, so the tests read and apply the plan
    // after both are gone.
    TTextCharacterMap map(o.MapKind);
    const auto run = BuildTextGlyphRun(text, o, &map);
    // Without a selection the flag is false and the empty region is only a filler, so it does not
    // block the cells.
    return BuildTextCharacterWritePlan(&document, run.get(), anchor, o, 4, 8,
                                       {selection != nullptr, selection ? *selection : TSelectionRegion::Empty()},
                                       {charsetIndex, allowNext});
}

TEST(TextCharacterWritePlan, WritesCellsThatChange)
{
    TScreenFixture f;
    auto plan = CellPlan(f.Document, u"ABC", {156, 0}, {}); // anchor in cell 39 of 40
    ASSERT_EQ(plan->CellChangeCount(), 1);
    EXPECT_EQ(plan->CellChanges()[0].X, 39);
    EXPECT_EQ(plan->CellChanges()[0].NewValue, 33);
    EXPECT_EQ(plan->SkippedBySelection(), 0); // the cells off the screen are not counted
    EXPECT_EQ(plan->ChangedBounds(), (TRect{156, 0, 160, 8}));

    f.Document.Screen().SetCell(5, 1, 161); // an inverse "A"
    struct Case { TTextCharacterAttributeMode Mode; std::uint8_t Before; int Changes; std::uint8_t After; };
    // The letter "A" is 33, and 161 is 33 + 128. Preserve keeps the 128 already in the cell, clear
    // drops it and set adds it; where the result equals the old value, no change is planned.
    const Case cases[] = {{tcamPreserve, 161, 0, 161}, {tcamClear, 161, 1, 33}, {tcamSet, 33, 1, 161}, {tcamSet, 161, 0, 161}};
    for (const auto& c : cases) {
        f.Document.Screen().SetCell(5, 1, c.Before);
        TTextPlacementOptions o;
        o.CharacterAttributeMode = c.Mode;
        // The anchor lies inside the cell, not on its corner: 21 / 4 gives column 5 and 9 / 8
        // gives row 1.
        plan = CellPlan(f.Document, u"A", {21, 9}, o);
        ASSERT_EQ(plan->CellChangeCount(), c.Changes) << int(c.Mode);
        plan->Apply(&f.Document);
        EXPECT_EQ(f.Document.Screen().GetCell(5, 1), c.After) << int(c.Mode);
    }

    // Right-aligned: the anchor cell holds the last character; pixel spacing plays no part.
    TTextPlacementOptions o;
    o.HorizontalAlignment = TTextHorizontalAlignment::thaRight;
    o.SpacingX = -4;
    plan = CellPlan(f.Document, u"XY", {8, 16}, o);
    ASSERT_EQ(plan->CellChangeCount(), 2);
    EXPECT_EQ(plan->CellChanges()[0].X, 1);
    EXPECT_EQ(plan->CellChanges()[1].X, 2);

    // The run is null here too, so this also fixes the order of the checks: the document is tested
    // before the run.
    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>(
        [&] { (void)BuildTextCharacterWritePlan(nullptr, nullptr, {}, {}, 4, 8, {}, {}); }, "ADocument"));
    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>(
        [&] { (void)BuildTextCharacterWritePlan(&f.Document, nullptr, {}, {}, 4, 8, {}, {}); }, "ARun"));
    TTextCharacterMap map(TTextCharacterMapKind::tcmAtariScreenCode);
    const auto run = BuildTextGlyphRun(u"A", {}, &map);
    EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>(
        [&] { (void)BuildTextCharacterWritePlan(&f.Document, run.get(), {}, {}, 0, 8, {}, {}); },
        "Rozmiar komorki tekstu musi byc dodatni."));
    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>([&] { plan->Apply(nullptr); }, "ADocument"));
}

TEST(TextCharacterWritePlan, RowCharacterSetsAndSelection)
{
    TScreenFixture f;
    TTextPlacementOptions o;
    o.AssignCharsetToRows = true;
    // Set 0 is already the rows' set: touched, but nothing to change.
    auto plan = CellPlan(f.Document, u"A\nB", {0, 0}, o, nullptr, 0);
    EXPECT_EQ(plan->RowChangeCount(), 0);
    // Set 1 does not exist yet: only when the caller appends it first.
    EXPECT_EQ(CellPlan(f.Document, u"A", {0, 0}, o, nullptr, 1, false)->RowChangeCount(), 0);
    // The middle line has no characters, so row 1 gets no change although it lies between two rows
    // that do.
    plan = CellPlan(f.Document, u"A\n\nB", {0, 0}, o, nullptr, 1, true);
    ASSERT_EQ(plan->RowChangeCount(), 2);
    EXPECT_EQ(plan->RowChanges()[0].Row, 0);
    EXPECT_EQ(plan->RowChanges()[1].Row, 2);
    EXPECT_EQ(plan->RowChanges()[1].NewCharsetIndex, 1);
    // A new character set affects a whole row, so the bounds span 40 * 4 = 160 pixels and not just
    // the one cell written.
    EXPECT_EQ(plan->ChangedBounds(), (TRect{0, 0, 160, 24}));
    // The plan was made for a set one past the last, so that set must be appended before Apply
    // runs.
    f.Document.AddCharacterSet();
    plan->Apply(&f.Document);
    EXPECT_EQ(f.Document.Screen().GetLineCharacterSet(2), 1);
    EXPECT_EQ(f.Document.Screen().GetCell(0, 2), 34);
    // Set 1 exists by now and row 1 still uses set 0, so only the switched-off option can account
    // for the missing row change.
    o.AssignCharsetToRows = false;
    EXPECT_EQ(CellPlan(f.Document, u"Z", {0, 8}, o, nullptr, 1)->RowChangeCount(), 0);

    // A selection covering 7 of the cell's 8 pixel rows skips it and counts it.
    const TSelectionRegion partial = TSelectionRegion::Rectangle({0, 0, 8, 7});
    // Covers cell 0 exactly and none of cell 1: "X" is planned and "Y" is counted as skipped.
    const TSelectionRegion whole = TSelectionRegion::Rectangle({0, 0, 4, 8});
    plan = CellPlan(f.Document, u"XY", {0, 0}, {}, &partial);
    EXPECT_EQ(plan->CellChangeCount(), 0);
    EXPECT_EQ(plan->SkippedBySelection(), 2);
    plan = CellPlan(f.Document, u"XY", {0, 0}, {}, &whole);
    EXPECT_EQ(plan->CellChangeCount(), 1);
    EXPECT_EQ(plan->SkippedBySelection(), 1);
}

TEST(TextRasterWritePlan, PlansPixelsThatChange)
{
    TPixelImage image(4, 3); // highest value 3
    image.SetPixel(1, 1, 2);
    // Column -1 is off the image and holds "2" and "1", hence two skipped pixels; the "." below
    // them is not counted. Of the five pixels left inside, (1,1) already matches, so four changes
    // remain.
    const TTextRaster raster = text_test::RasterFromRows({-1, 0}, {"2.22", "1221", "...."});
    auto plan = BuildTextRasterWritePlan(&image, raster, {});
    EXPECT_EQ(plan->SkippedByBounds(), 2);
    ASSERT_EQ(plan->ChangeCount(), 4); // (1,1) already holds 2
    EXPECT_EQ(plan->Changes()[0].X, 1);
    EXPECT_EQ(plan->Changes()[0].NewValue, 2);
    EXPECT_EQ(plan->ChangedBounds(), (TRect{0, 0, 3, 2}));
    plan->Apply(&image);
    EXPECT_EQ(image.GetPixel(2, 1), 1);
    // Planning the same raster again after Apply finds nothing to do, which shows that the first
    // plan was written in full.
    EXPECT_FALSE(BuildTextRasterWritePlan(&image, raster, {})->HasChanges());

    const TSelectionRegion left = TSelectionRegion::Rectangle({0, 0, 1, 3});
    plan = BuildTextRasterWritePlan(&image, text_test::RasterFromRows({0, 2}, {"333"}), {true, left});
    EXPECT_EQ(plan->ChangeCount(), 1);
    EXPECT_EQ(plan->SkippedBySelection(), 2);

    // The index is rejected while the plan is being built, before any pixel could be written.
    EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>(
        [&] { (void)BuildTextRasterWritePlan(&image, text_test::RasterFromRows({0, 0}, {"4"}), {}); },
        "Indeks koloru tekstu 4 przekracza zakres aktywnego trybu 0..3."));
    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>([&] { (void)BuildTextRasterWritePlan(nullptr, raster, {}); },
                                                     "AImage"));
    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>([&] { plan->Apply(nullptr); }, "AImage"));
}

} // namespace
} // namespace orvik::text_write_plans_tests
