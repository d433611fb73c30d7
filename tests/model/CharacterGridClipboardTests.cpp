/*
 * Checks copying, cutting, pasting, mirroring, rolling and rotating of character cell rectangles,
 * within one document and across two. The grids are mostly numbered first, so that a cell's name
 * tells where it started, and the grid is compared as text after the operation. A copy leaves a
 * block holding the cells, the graphics mode and its own character sets, and a paste reads from
 * that block. The cross-document tests start each scenario from a new fixture, because such a
 * paste can change the map, the screen's line sets and the target's set list together. The last
 * test checks that a paste that throws leaves these as they were.
 */
#include "model/CharacterGridClipboard.h"

#include "model/ThrowsMessage.h"
#include "support/CharacterCells.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace orvik::character_grid_clipboard_tests {
namespace {

using test::Cell;
using test::Glyph;
using test::NumberCells;
using enum TCharacterCellPasteMode;
using enum TCharacterMapKind;
using enum TAtariGraphicsMode;

// The grid as rows of "x.y" names (set.character), '-' for the fill cell (99, 99).
std::vector<std::string> Names(const TCharacterCellGrid& grid)
{
    std::vector<std::string> rows;
    for (int y = 0; y < grid.HeightChars(); ++y) {
        std::string row;
        for (int x = 0; x < grid.WidthChars(); ++x) {
            const auto c = grid.GetCell(x, y);
            // Only the set and character numbers are printed, so attribute and flag changes don't
            // show here and need a GetCell check. The space after each cell also follows the last
            // one, which is why the expected rows end in a space.
            row += c == Cell(99, 99) ? std::string("-") : std::to_string(c.CharacterSetIndex) + "." +
                                                              std::to_string(c.CharacterIndex);
            row += ' ';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(CharacterGridClipboard, CopyCutAndPasteWithinDocuments)
{
    TCharacterMap source(1, "s", cmkMap, 4, 3, Cell(0, 0));
    // Afterwards the cell at (x, y) is Cell(x, y), so "2.1" in a row of names means the cell that
    // began at column 2, row 1.
    NumberCells(source);
    TCharacterDocument document;
    document.AddCharacterSet().AddTile(Glyph(0x11));
    TCharacterGridClipboard clipboard;

    // A copy keeps its own document: later changes of the source do not reach it.
    ASSERT_TRUE(clipboard.CopyFrom(&source, &document, agmHiresChar, TRect{2, 1, 9, 9}));
    // Must come after the copy and before the block is read; otherwise the 0x11 expected below
    // would not prove that the block has its own glyphs.
    document.GetCharacterSet(0).SetTile(0, Glyph(0x77));
    const auto* block = clipboard.Block();
    ASSERT_TRUE(clipboard.HasData());
    EXPECT_EQ(block->Width, 2);
    EXPECT_EQ(block->Height, 2);
    EXPECT_EQ(block->Cells, (TCharacterCellRefArray{Cell(2, 1), Cell(3, 1), Cell(2, 2), Cell(3, 2)}));
    EXPECT_EQ(block->SourceGraphicsMode, agmHiresChar);
    EXPECT_EQ(block->SourceCharacterDocument.GetCharacterSet(0).TileAt(0), Glyph(0x11));

    // A rectangle that misses the grid empties the clipboard; a cut then calls nothing.
    int calls = 0;
    auto count = [&] { ++calls; };
    // Left is 4, the grid's width, so no column remains. The block of the earlier successful copy
    // is dropped too, not kept for a later paste.
    EXPECT_FALSE(clipboard.CopyFrom(&source, &document, agmHiresChar, TRect{4, 0, 6, 2}));
    EXPECT_FALSE(clipboard.HasData());
    // Covers columns -3 to -1 only, as the right edge 0 is exclusive.
    EXPECT_FALSE(clipboard.CutFrom(&source, &document, agmHiresChar, TRect{-3, 0, 0, 3}, Cell(99, 99), count));
    EXPECT_FALSE(clipboard.CopyFrom(nullptr, &document, agmHiresChar, TRect{0, 0, 1, 1}));
    EXPECT_EQ(calls, 0);

    // A cut copies, calls back once, and fills the clipped area with the background.
    ASSERT_TRUE(clipboard.CutFrom(&source, nullptr, agmFiveColorChar, TRect{-1, 0, 2, 2}, Cell(99, 99), count));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Names(source), (std::vector<std::string>{"- - 2.0 3.0 ", "- - 2.1 3.1 ", "0.2 1.2 2.2 3.2 "}));
    EXPECT_EQ(clipboard.Block()->Cells, (TCharacterCellRefArray{Cell(0, 0), Cell(1, 0), Cell(0, 1), Cell(1, 1)}));
    EXPECT_EQ(clipboard.Block()->SourceCharacterDocument.CharacterSetCount(), 0);

    // A 3 x 2 block at (-1, 5) of a 10 x 6 grid lands as its cells (1..2, 0) at (0..1, 5).
    TCharacterMap wide(2, "w", cmkMap, 3, 2, Cell(0, 0));
    NumberCells(wide);
    ASSERT_TRUE(clipboard.CopyFrom(&wide, nullptr, agmFiveColorChar, TRect{0, 0, 3, 2}));
    TCharacterMap target(3, "t", cmkMap, 10, 6, Cell(99, 99));
    TRect pasted;
    calls = 0;
    // With false for the cross-document argument the cells go in unchanged, so neither the null
    // target document nor the different graphics mode stops the paste. With true, both make the
    // cross-document paste throw.
    ASSERT_TRUE(clipboard.PasteTo(&target, nullptr, agmHiresChar, TPoint{-1, 5}, false, ccpmTargetCharacterSets, count,
                                  pasted));
    EXPECT_EQ(calls, 1);
    // The reported rectangle keeps the unclipped left edge -1, while its bottom stops at the
    // grid's height: 5 + 2 = 7 becomes 6.
    EXPECT_EQ(pasted, (TRect{-1, 5, 2, 6}));
    EXPECT_EQ(Names(target)[5], "1.0 2.0 - - - - - - - - ");
    EXPECT_EQ(Names(target)[4], "- - - - - - - - - - ");

    // Without data or without a grid nothing happens.
    clipboard.Clear();
    // Starts as something other than TRect{}, so the check below proves that a refused paste
    // resets the output.
    pasted = TRect{1, 1, 1, 1};
    EXPECT_FALSE(clipboard.PasteTo(&target, nullptr, agmHiresChar, TPoint{0, 0}, false, ccpmCellsOnly, count, pasted));
    EXPECT_EQ(pasted, TRect{});
    EXPECT_EQ(calls, 1);
}

TEST(CharacterGridTransforms, MirrorRollRotateOnClippedRectangles)
{
    // One transform run on a freshly numbered W x H grid. Op returns the transform's own success,
    // joined for rotations with checks of the result rectangle and the resize flag; Expected is
    // the whole grid afterwards, so cells outside the rectangle are checked as well.
    struct Case {
        const char* Name;
        int W, H;
        std::function<bool(TCharacterCellGrid*)> Op;
        std::vector<std::string> Expected;
    };
    // Rolls wrap inside the rectangle. By (1, -1) on 3 x 2, cell (0, 0) receives the one from
    // column (0 - 1) mod 3 = 2 and row (0 + 1) mod 2 = 1, hence "2.1". By -4 on width 3 the effect
    // is one step left. The clipped mirror {1, -4, 9, 2} works on columns 1 and 2 only, so column
    // 0 keeps its order.
    const Case cases[] = {
        {"mirror horizontal", 3, 2, [](auto* g) { return MirrorCharacterGridRect(g, TRect{0, 0, 3, 2}, true); },
         {"2.0 1.0 0.0 ", "2.1 1.1 0.1 "}},
        {"mirror vertical clipped", 3, 2, [](auto* g) { return MirrorCharacterGridRect(g, TRect{1, -4, 9, 2}, false); },
         {"0.0 1.1 2.1 ", "0.1 1.0 2.0 "}},
        {"roll right and up", 3, 2, [](auto* g) { return RollCharacterGridRect(g, TRect{0, 0, 3, 2}, 1, -1); },
         {"2.1 0.1 1.1 ", "2.0 0.0 1.0 "}},
        {"roll left beyond width", 3, 1, [](auto* g) { return RollCharacterGridRect(g, TRect{0, 0, 3, 1}, -4, 0); },
         {"1.0 2.0 0.0 "}},
        // 2 wide, 4 high at (6, 0) of an 8 x 8 grid: the turned block's two right columns are lost.
        {"rotate clockwise past the edge", 8, 4,
         [](auto* g) {
             TRect result;
             bool resized;
             // The 2 x 4 block turns into 4 x 2 at the same top left corner, needing columns 6 to
             // 9 where only 6 and 7 exist. The result is therefore {6, 0, 8, 2}, and the vacated
             // rows 2 and 3 get the fill cell. The new top left is the old bottom left, 6.3.
             const bool done = RotateCharacterGridRect(g, TRect{6, 0, 8, 4}, true, Cell(99, 99), result, resized);
             return done && result == TRect{6, 0, 8, 2} && !resized;
         },
         {"0.0 1.0 2.0 3.0 4.0 5.0 6.3 6.2 ", "0.1 1.1 2.1 3.1 4.1 5.1 7.3 7.2 ", "0.2 1.2 2.2 3.2 4.2 5.2 - - ",
          "0.3 1.3 2.3 3.3 4.3 5.3 - - "}},
        {"rotate anticlockwise inside", 3, 3,
         [](auto* g) {
             TRect result;
             bool resized;
             // Turning a square needs no extra room, so no fill cell appears. The new top left is
             // the old top right, 1.0.
             const bool done = RotateCharacterGridRect(g, TRect{0, 0, 2, 2}, false, Cell(99, 99), result, resized);
             return done && result == TRect{0, 0, 2, 2} && !resized;
         },
         {"1.0 1.1 2.0 ", "0.0 0.1 2.1 ", "0.2 1.2 2.2 "}},
        {"rotate whole grid resizes", 3, 2,
         [](auto* g) {
             TRect result;
             bool resized;
             // A rectangle covering the whole grid changes the grid's size instead of losing
             // cells: 3 x 2 becomes 2 x 3 and resized is set. A caller has to expect new
             // dimensions afterwards.
             const bool done = RotateCharacterGridRect(g, TRect{0, 0, 3, 2}, true, Cell(99, 99), result, resized);
             return done && result == TRect{0, 0, 2, 3} && resized;
         },
         {"0.1 0.0 ", "1.1 1.0 ", "2.1 2.0 "}},
    };
    for (const auto& c : cases) {
        TMapTileDefinition grid(1, "g", c.W, c.H, Cell(0, 0));
        NumberCells(grid);
        EXPECT_TRUE(c.Op(&grid)) << c.Name;
        EXPECT_EQ(Names(grid), c.Expected) << c.Name;
    }

    // Nothing left after clipping, or no grid: false and no change.
    TMapTileDefinition grid(1, "g", 2, 2, Cell(0, 0));
    NumberCells(grid);
    const auto revision = grid.Revision();
    // Both outputs start with values a refused rotation must overwrite, which shows that they are
    // assigned even when the call returns false.
    TRect result{1, 2, 3, 4};
    bool resized = true;
    // The three rectangles are empty in different ways: the first starts at the exclusive right
    // edge, the second has no width, and the third ends at row 0 and so lies above the grid.
    EXPECT_FALSE(MirrorCharacterGridRect(&grid, TRect{2, 0, 4, 2}, true));
    EXPECT_FALSE(RollCharacterGridRect(&grid, TRect{0, 0, 0, 2}, 1, 1));
    EXPECT_FALSE(RotateCharacterGridRect(&grid, TRect{0, -3, 2, 0}, true, Cell(0, 0), result, resized));
    EXPECT_EQ(result, TRect{});
    EXPECT_FALSE(resized);
    EXPECT_FALSE(RollCharacterGridRect(nullptr, TRect{0, 0, 2, 2}, 1, 1));
    // An unchanged revision also rules out a write that put back the same cells, if such a write
    // counts as a change.
    EXPECT_EQ(grid.Revision(), revision);
}

// Source sets: 0 = {A, B}, 1 = {C, X}, 2 = {D, E}. Target sets: 0 = {A, X}, 1 = {X} preserved;
// a 4 x 3 screen with lines on sets 0, 1, 0, and a 4 x 4 map whose last row lies below the screen.
struct CrossPasteFixture {
    // Glyphs() identifies a glyph by its first byte alone, so these values must stay distinct, and
    // distinct from the 0 used as filler in the last test.
    static constexpr std::uint8_t A = 0x11, B = 0x22, C = 0x33, D = 0x44, E = 0x55, X = 0x99;

    CrossPasteFixture()
    {
        auto addSet = [](TCharacterDocument& d, std::initializer_list<std::uint8_t> glyphs) -> TCharacterSet& {
            TCharacterSet& set = d.AddCharacterSet();
            for (const auto g : glyphs) set.AddTile(Glyph(g));
            return set;
        };
        addSet(Source, {A, B});
        addSet(Source, {C, X});
        // The group number is there to be lost: a copy made in the target must come out with group
        // 0.
        addSet(Source, {D, E}).SetSharedGroupId(5);
        Target.SetGraphicsMode(agmFiveColorChar);
        addSet(Target, {A, X});
        TCharacterSet& preserved = addSet(Target, {X});
        preserved.SetPreserveOnOptimization(true);
        preserved.SetSourceFileName("font.fnt");
        preserved.SetSharedGroupId(3);
        Target.Screen().Resize(4, 3);
        Target.Screen().SetLineCharacterSet(1, 1);
        // The map must agree with the screen's lines: row 1 uses set 1 and the rest set 0,
        // including row 3, which has no screen line.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) Map.SetCell(x, y, Cell(y == 1 ? 1 : 0, 0));
    }

    // Pastes a one-row block of source cells at (x, y) across documents.
    void Paste(std::initializer_list<TCharacterCellRef> cells, int x, int y, TCharacterCellPasteMode mode,
               TAtariGraphicsMode blockMode = agmFiveColorChar)
    {
        TCharacterGridClipboardBlock block;
        block.Width = static_cast<int>(cells.size());
        block.Height = 1;
        block.Cells = cells;
        block.SourceGraphicsMode = blockMode;
        block.SourceCharacterDocument.Assign(&Source);
        // The true argument selects the cross-document path, where the sets are checked and cells
        // are renumbered for the target. The default block mode equals the target's, since a
        // different one is refused.
        PasteCharacterGridBlock(&Map, &Target, agmFiveColorChar, &block, TPoint{x, y}, true, mode);
    }

    // Covers the three screen lines only; the map's fourth row has no entry here.
    std::vector<int> LineSets() const
    {
        std::vector<int> sets;
        for (int y = 0; y < Target.Screen().Height(); ++y) sets.push_back(Target.Screen().GetLineCharacterSet(y));
        return sets;
    }

    std::vector<std::uint8_t> Glyphs(int set) const
    {
        std::vector<std::uint8_t> glyphs;
        const auto& s = Target.GetCharacterSet(set);
        for (int i = 0; i < s.Count(); ++i) glyphs.push_back(s.TileAt(i).Data[0]);
        return glyphs;
    }

    TCharacterDocument Source;
    TCharacterDocument Target;
    // The members are initialized before the constructor's body runs, so it can fill them although
    // they are declared below it.
    TCharacterMap Map{1, "screen", cmkAtariScreen, 4, 4, Cell(0, 0)};
};

TEST(CharacterGridCrossPaste, CellsOnlyAndSourceSets)
{
    using F = CrossPasteFixture;
    {
        // Cells only: characters stay, sets become the line's; attribute and flags come along.
        F f;
        // Gives the row's first cell a different set from its neighbours, so the set 1 expected at
        // (2, 3) can only come from this cell.
        f.Map.SetCell(0, 3, Cell(1, 0));
        // Character 5 exists neither in source set 0 nor in the line's set, yet it is kept: this
        // mode doesn't check characters, though it does refuse a missing source set.
        f.Paste({Cell(2, 1, true), Cell(0, 5, false, 1)}, 1, 1, ccpmCellsOnly);
        f.Paste({Cell(2, 0)}, 2, 3, ccpmCellsOnly); // below the screen: the line set of map cell (0, 3)
        EXPECT_EQ(f.Map.GetCell(1, 1), Cell(1, 1, true));
        EXPECT_EQ(f.Map.GetCell(2, 1), Cell(1, 5, false, 1));
        EXPECT_EQ(f.Map.GetCell(2, 3), Cell(1, 0));
        EXPECT_EQ(f.Target.CharacterSetCount(), 2);
    }
    {
        // Source sets: the line takes a copy of source set 2, as do all of its map cells.
        F f;
        // A screen line has a single set, so the cells at x = 0 and 3 that were not pasted over
        // move from 0.0 to 2.0 as well. They keep their character number but now show the glyph of
        // the new set.
        f.Paste({Cell(2, 1), Cell(2, 0)}, 1, 0, ccpmSourceCharacterSets);
        ASSERT_EQ(f.Target.CharacterSetCount(), 3);
        EXPECT_EQ(f.Glyphs(2), (std::vector<std::uint8_t>{F::D, F::E}));
        EXPECT_EQ(f.Target.GetCharacterSet(2).SharedGroupId(), 0u);
        EXPECT_EQ(f.LineSets(), (std::vector<int>{2, 1, 0}));
        EXPECT_EQ(Names(f.Map)[0], "2.0 2.1 2.0 2.0 ");
        // A second row with the same source set reuses the copy.
        f.Paste({Cell(2, 0)}, 0, 2, ccpmSourceCharacterSets);
        EXPECT_EQ(f.Target.CharacterSetCount(), 3);
        EXPECT_EQ(f.LineSets(), (std::vector<int>{2, 1, 2}));
    }
    {
        // An equal set already in the target is taken instead of a new copy.
        F f;
        // Equality rests on the glyphs: source set 2 has group 5, which is never set here, and the
        // two still match.
        TCharacterSet& equal = f.Target.AddCharacterSet();
        equal.AddTile(Glyph(F::D));
        equal.AddTile(Glyph(F::E));
        f.Paste({Cell(2, 1)}, 3, 1, ccpmSourceCharacterSets);
        EXPECT_EQ(f.Target.CharacterSetCount(), 3);
        EXPECT_EQ(f.LineSets(), (std::vector<int>{0, 2, 0}));
        EXPECT_EQ(Names(f.Map)[1], "2.0 2.0 2.0 2.1 ");
    }
}

TEST(CharacterGridCrossPaste, TargetSetsReuseOrAddGlyphs)
{
    using F = CrossPasteFixture;
    {
        // A at its own place and X found elsewhere add nothing; C is appended to the line's set.
        F f;
        // A is character 0 and X character 1 in the line's set, so those cells become 0.0 and 0.1.
        // C is missing and is appended as character 2, with the cell's attribute kept.
        f.Paste({Cell(0, 0), Cell(1, 1), Cell(1, 0, true)}, 0, 0, ccpmTargetCharacterSets);
        EXPECT_EQ(Names(f.Map)[0], "0.0 0.1 0.2 0.0 ");
        EXPECT_TRUE(f.Map.GetCell(2, 0).Attribute);
        EXPECT_EQ(f.Glyphs(0), (std::vector<std::uint8_t>{F::A, F::X, F::C}));
        EXPECT_EQ(f.Target.CharacterSetCount(), 2);
    }
    {
        // X is in the preserved set already; B is not, so the line first gets its own copy.
        F f;
        // X alone would fit set 1, but once B forces the copy the whole row must move to set 2,
        // including the X cell already matched and the cells not pasted over. B becomes 2.1, and
        // the preserved set stays {X}.
        f.Paste({Cell(1, 1), Cell(0, 1)}, 1, 1, ccpmTargetCharacterSets);
        ASSERT_EQ(f.Target.CharacterSetCount(), 3);
        const auto& copy = f.Target.GetCharacterSet(2);
        EXPECT_FALSE(copy.PreserveOnOptimization());
        EXPECT_EQ(copy.SourceFileName(), "");
        EXPECT_EQ(copy.SharedGroupId(), 0u);
        EXPECT_EQ(f.Glyphs(2), (std::vector<std::uint8_t>{F::X, F::B}));
        EXPECT_EQ(f.Glyphs(1), (std::vector<std::uint8_t>{F::X}));
        EXPECT_EQ(f.LineSets(), (std::vector<int>{0, 2, 0}));
        EXPECT_EQ(Names(f.Map)[1], "2.0 2.0 2.1 2.0 ");
    }
}

TEST(CharacterGridCrossPaste, FailuresChangeNothing)
{
    using F = CrossPasteFixture;
    // Message is compared as the full text, so rewording an error in the model means changing it
    // here too.
    struct Case {
        const char* Name;
        std::function<void(F&)> Op;
        std::string Message;
    };
    const Case cases[] = {
        {"other mode", [](F& f) { f.Paste({Cell(0, 0)}, 0, 0, ccpmCellsOnly, agmHiresChar); },
         "Nie mozna wkleic komorek miedzy ekranami o roznych trybach znakowych."},
        {"row of many sets", [](F& f) { f.Paste({Cell(0, 0), Cell(1, 0)}, 0, 0, ccpmSourceCharacterSets); },
         "Jeden wiersz schowka korzysta z wielu charsetow i nie moze zachowac jednego zestawu zrodlowego."},
        {"missing source set", [](F& f) { f.Paste({Cell(0, 0), Cell(7, 0)}, 0, 0, ccpmCellsOnly); },
         "Schowek wskazuje nieistniejacy charset 7."},
        {"missing set of a row", [](F& f) { f.Paste({Cell(4, 0)}, 0, 0, ccpmSourceCharacterSets); },
         "Schowek wskazuje nieistniejacy charset 4."},
        {"missing character, source sets", [](F& f) { f.Paste({Cell(2, 0), Cell(2, 9)}, 0, 0, ccpmSourceCharacterSets); },
         "Schowek wskazuje nieistniejacy znak 9 w charsecie 2."},
        {"missing character, target sets",
         // The first cell already made the preserved line set's copy; it must not survive.
         [](F& f) { f.Paste({Cell(0, 0), Cell(1, 2)}, 0, 1, ccpmTargetCharacterSets); },
         "Schowek wskazuje nieistniejacy znak 2 w charsecie 1."},
        {"no target document",
         [](F& f) {
             TCharacterGridClipboardBlock block;
             block.Width = block.Height = 1;
             block.Cells = {Cell(0, 0)};
             PasteCharacterGridBlock(&f.Map, nullptr, agmFiveColorChar, &block, TPoint{0, 0}, true, ccpmCellsOnly);
         },
         "Brak danych potrzebnych do wklejenia komorek znakowych."},
        {"bad block size",
         [](F& f) {
             // Width times height is 2 but there is one cell. The block has no character sets
             // either, so getting the size message shows that the size is checked before the
             // cells' sets.
             TCharacterGridClipboardBlock block;
             block.Width = 2;
             block.Height = 1;
             block.Cells = {Cell(0, 0)};
             PasteCharacterGridBlock(&f.Map, &f.Target, agmFiveColorChar, &block, TPoint{0, 0}, true, ccpmCellsOnly);
         },
         "Schowek komorek znakowych ma niepoprawny rozmiar."},
    };
    for (const auto& c : cases) {
        // A new fixture for each case keeps a partial change in one from hiding or causing a
        // failure in the next.
        F f;
        const auto names = Names(f.Map);
        const auto lines = f.LineSets();
        const auto glyphs = f.Glyphs(0);
        const int sets = f.Target.CharacterSetCount();
        EXPECT_TRUE(ThrowsMessage<ETileGraphicsError>([&] { c.Op(f); }, c.Message)) << c.Name;
        EXPECT_EQ(Names(f.Map), names) << c.Name;
        EXPECT_EQ(f.LineSets(), lines) << c.Name;
        EXPECT_EQ(f.Glyphs(0), glyphs) << c.Name;
        EXPECT_EQ(f.Target.CharacterSetCount(), sets) << c.Name;
    }

    // A full line set cannot take another glyph; the rows before the failing one are not kept either.
    F f;
    // Set 0 already holds A and X, so counting from 2 fills it exactly to capacity. The filler
    // differs from B, so the paste can't reuse a glyph and has to try adding one.
    for (int i = 2; i < CharacterSetCapacity; ++i) f.Target.GetCharacterSet(0).AddTile(Glyph(0));
    const auto names = Names(f.Map);
    TCharacterGridClipboardBlock block;
    block.Width = 1;
    block.Height = 2;
    // Both rows need B. Row 1 succeeds first by copying the preserved set, then row 2 fails on the
    // full set 0. The copy must vanish again, which is why two sets and an untouched {X} are
    // expected below.
    block.Cells = {Cell(0, 1), Cell(0, 1)};
    block.SourceCharacterDocument.Assign(&f.Source);
    EXPECT_TRUE(ThrowsMessage<Exception>(
        [&] { PasteCharacterGridBlock(&f.Map, &f.Target, agmFiveColorChar, &block, TPoint{0, 1}, true,
                                      ccpmTargetCharacterSets); },
        "Zestaw znakow nie moze zawierac wiecej niz 128 znakow."));
    EXPECT_EQ(Names(f.Map), names);
    EXPECT_EQ(f.Target.CharacterSetCount(), 2);
    EXPECT_EQ(f.Glyphs(1), (std::vector<std::uint8_t>{CrossPasteFixture::X}));
}

} // namespace
} // namespace orvik::character_grid_clipboard_tests
