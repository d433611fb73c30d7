/*
 * Checks how UTF-16 text is laid out in cells: where glyphs and carets land, how large the block
 * is, and what becomes of characters the map lacks. The layout tests build a run through MakeRun,
 * flatten it with Carets and GlyphCells, and compare it with tables. The rest covers the helpers
 * around a run: reading code points, moving between anchor and origin, and finding the edit
 * between two texts. Caret offsets count from 0, but read positions and the offsets of missing
 * glyphs count from 1.
 */
#include "texttool/TextGlyphRun.h"

#include "TextTestSupport.h"
#include "model/ThrowsMessage.h"

#include <gtest/gtest.h>

namespace orvik::text_glyph_run_tests {
namespace {

using text_test::MakeRun;
using enum TTextDirection;
using enum TTextHorizontalAlignment;

// A place in the grid of cells, not in pixels; equality lets whole vectors be compared at once.
struct TCell {
    std::int32_t Column, Row;
    bool operator==(const TCell&) const = default;
};
// GoogleTest finds this by the argument's namespace; without it a failed comparison would print
// raw bytes.
std::ostream& operator<<(std::ostream& os, const TCell& c) { return os << "(" << c.Column << "," << c.Row << ")"; }

// Carets come one per UTF-16 unit plus one at the end, so a surrogate pair adds two. The offset
// check holds each caret to its own index, which the tables rely on when they list cells alone.
std::vector<TCell> Carets(const TTextGlyphRun& run)
{
    std::vector<TCell> cells;
    for (std::int32_t i = 0; i < run.CaretCount(); ++i) {
        const auto caret = run.GetCaret(i);
        EXPECT_EQ(caret.SourceOffset, i);
        cells.push_back({caret.Column, caret.Row});
    }
    return cells;
}

// Cells stand in the order of the run's glyphs. Line breaks, tabs and skipped characters have no
// glyph, so this list can be much shorter than that of the carets.
std::vector<TCell> GlyphCells(const TTextGlyphRun& run)
{
    std::vector<TCell> cells;
    for (const auto& g : run.Glyphs()) cells.push_back({g.Column, g.Row});
    return cells;
}

TEST(TextGlyphRun, EmptyTextIsOneEmptyLine)
{
    const auto run = MakeRun(u"");
    EXPECT_EQ(Carets(*run), (std::vector<TCell>{{0, 0}}));
    EXPECT_EQ(run->GlyphCount(), 0);
    EXPECT_EQ(run->GetLineWidth(0), 0);
    EXPECT_EQ(run->Width(), 0);
    EXPECT_EQ(run->Height(), 1);

    TTextPlacementOptions wrapped;
    wrapped.WrapColumns = 6;
    // The wrap width sets the block's width even when no glyph fills it.
    EXPECT_EQ(MakeRun(u"", wrapped)->Width(), 6);
}

TEST(TextGlyphRun, LineBreaksTabsAndWrapping)
{
    struct Case {
        const char* Name;
        std::u16string Text;
        std::int32_t Wrap;
        std::vector<TCell> Carets;
        std::vector<TCell> Glyphs;
        std::int32_t Width, Height;
    };
    // Wrap 0 means no wrapping. The caret between CR and LF stays at (2, 0) and only the one after
    // LF moves down. A tab after A goes from column 1 to column 4; with a wrap of 4 that is the
    // line's end, so B opens row 1. In the last case the caret before D is already at (0, 1), not
    // at (3, 0) past the end of the first row.
    const Case cases[] = {
        {"CR LF is one break", u"AB\r\nC", 0, {{0, 0}, {1, 0}, {2, 0}, {2, 0}, {0, 1}, {1, 1}}, {{0, 0}, {1, 0}, {0, 1}}, 2, 2},
        {"lone CR and LF", u"A\rB\nC", 0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}, {{0, 0}, {0, 1}, {0, 2}}, 1, 3},
        {"tab to the next stop", u"A\tB", 0, {{0, 0}, {1, 0}, {4, 0}, {5, 0}}, {{0, 0}, {4, 0}}, 5, 1},
        {"tab that reaches the wrap ends the line", u"A\tB", 4, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {{0, 0}, {0, 1}}, 4, 2},
        {"wrap per character", u"ABCDE", 3, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}, 3, 2},
    };
    for (const auto& c : cases) {
        TTextPlacementOptions o;
        o.WrapColumns = c.Wrap;
        const auto run = MakeRun(c.Text, o);
        EXPECT_EQ(Carets(*run), c.Carets) << c.Name;
        EXPECT_EQ(GlyphCells(*run), c.Glyphs) << c.Name;
        EXPECT_EQ(run->Width(), c.Width) << c.Name;
        EXPECT_EQ(run->Height(), c.Height) << c.Name;
    }
    TTextPlacementOptions o;
    o.WrapColumns = 4;
    // The tab counts towards its line's width although it places no glyph: 1 for A and 3 up to the
    // stop.
    EXPECT_EQ(MakeRun(u"A\tB", o)->GetLineWidth(0), 4);
}

TEST(TextGlyphRun, MissingGlyphPolicies)
{
    using enum TTextMissingGlyphAction;
    TTextPlacementOptions o; // screen codes, "?" as replacement
    auto run = MakeRun(u"\u20AC", o);
    ASSERT_EQ(run->GlyphCount(), 1);
    // The screen code of ? is 63 - 32 = 31. The glyph shows the replacement but keeps the code
    // point of the text.
    EXPECT_EQ(run->Glyphs().at(0).CharacterIndex, 31);
    EXPECT_EQ(run->Glyphs().at(0).CodePoint, 0x20ACu);
    EXPECT_TRUE(run->Glyphs().at(0).UsedReplacement);
    ASSERT_EQ(run->MissingGlyphCount(), 1);
    EXPECT_EQ(run->GetMissingGlyph(0).SourceOffset, 1);
    EXPECT_FALSE(run->HasBlockingMissingGlyphs());

    // With nothing to show in its place, the character is left out and the run is marked as
    // blocked; A is still placed.
    o.ReplacementCodePoint = 0x20AC; // a replacement that cannot be mapped either
    run = MakeRun(u"A\u20AC", o);
    EXPECT_EQ(run->GlyphCount(), 1);
    EXPECT_TRUE(run->HasBlockingMissingGlyphs());

    o.MissingGlyphAction = tmgaReject;
    run = MakeRun(u"\u20ACA", o);
    EXPECT_EQ(run->GlyphCount(), 1);
    // The rejected character takes no cell, so A stands in column 0 although it is second in the
    // text.
    EXPECT_EQ(run->Glyphs().at(0).Column, 0);
    EXPECT_TRUE(run->HasBlockingMissingGlyphs());

    o.MissingGlyphAction = tmgaSkip;
    run = MakeRun(u"\U0001F600", o);
    EXPECT_EQ(run->GlyphCount(), 0);
    // One skipped character of two units gives three carets, none of which moves. It is reported
    // once, with its whole code point, and does not block.
    EXPECT_EQ(Carets(*run), (std::vector<TCell>{{0, 0}, {0, 0}, {0, 0}}));
    EXPECT_EQ(run->GetMissingGlyph(0).CodePoint, 0x1F600u);
    EXPECT_EQ(run->GetMissingGlyph(0).SourceOffset, 1);
    EXPECT_FALSE(run->HasBlockingMissingGlyphs());

    // A placed glyph after a surrogate pair: the caret inside the pair stands before the glyph.
    o.MapKind = TTextCharacterMapKind::tcmSequential;
    // The map now starts at 0x1F600, so 0x1F601 becomes index 1. B lies below the start and is
    // skipped, which leaves the last two carets together at (1, 0).
    o.SequenceFirstCodePoint = 0x1F600;
    run = MakeRun(u"\U0001F601B", o);
    EXPECT_EQ(run->Glyphs().at(0).CharacterIndex, 1);
    EXPECT_EQ(Carets(*run), (std::vector<TCell>{{0, 0}, {0, 0}, {1, 0}, {1, 0}}));
}

TEST(TextGlyphRun, AlignmentAndDirection)
{
    struct Case {
        const char* Name;
        std::u16string Text;
        TTextDirection Direction;
        TTextHorizontalAlignment Alignment;
        std::int32_t Wrap;
        std::vector<TCell> Glyphs;
        std::vector<TCell> Carets;
        std::int32_t Width, Height;
    };
    // A caret stands on the edge where its character begins: right to left, A fills column 1 and
    // its caret is at 2; bottom to top, A fills row 1 and its caret is at 2. In vertical text each
    // line is a column. Centring rounds down: (4 - 1) / 2 = 1. Alignment goes by the block's side,
    // not by reading order: bottom to top with thaLeft, the short line C stands at row 0, not
    // beside A.
    const Case cases[] = {
        {"right to left", u"AB", tdRightToLeft, thaLeft, 0, {{1, 0}, {0, 0}}, {{2, 0}, {1, 0}, {0, 0}}, 2, 1},
        {"top to bottom", u"AB\nC", tdTopToBottom, thaLeft, 0, {{0, 0}, {0, 1}, {1, 0}}, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}}, 2, 2},
        {"bottom to top", u"AB\nC", tdBottomToTop, thaLeft, 0, {{0, 1}, {0, 0}, {1, 0}}, {{0, 2}, {0, 1}, {0, 0}, {1, 1}, {1, 0}}, 2, 2},
        {"centred in a wrapped block", u"A", tdLeftToRight, thaCenter, 4, {{1, 0}}, {{1, 0}, {2, 0}}, 4, 1},
        {"right aligned shorter line", u"AB\nC", tdLeftToRight, thaRight, 0, {{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {2, 1}}, 2, 2},
        {"right to left, right aligned", u"AB\nC", tdRightToLeft, thaRight, 0, {{1, 0}, {0, 0}, {1, 1}}, {{2, 0}, {1, 0}, {0, 0}, {2, 1}, {1, 1}}, 2, 2},
    };
    for (const auto& c : cases) {
        TTextPlacementOptions o;
        o.Direction = c.Direction;
        o.HorizontalAlignment = c.Alignment;
        o.WrapColumns = c.Wrap;
        const auto run = MakeRun(c.Text, o);
        EXPECT_EQ(GlyphCells(*run), c.Glyphs) << c.Name;
        EXPECT_EQ(Carets(*run), c.Carets) << c.Name;
        EXPECT_EQ(run->Width(), c.Width) << c.Name;
        EXPECT_EQ(run->Height(), c.Height) << c.Name;
    }
}

TEST(TextGlyphRun, IndexErrorsAndMissingMap)
{
    const auto run = MakeRun(u"A");
    EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>([&] { (void)run->GetCaret(2); },
                                                            "Indeks karetki poza zakresem: 2."));
    EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>([&] { (void)run->GetLineWidth(1); },
                                                            "Indeks wiersza tekstu poza zakresem: 1."));
    EXPECT_TRUE(ThrowsMessage<EArgumentOutOfRangeException>([&] { (void)run->GetMissingGlyph(0); },
                                                            "Indeks brakujacego glifu poza zakresem: 0."));
    EXPECT_TRUE(ThrowsMessage<EArgumentNilException>([] { (void)BuildTextGlyphRun(u"A", {}, nullptr); },
                                                     "ACharacterMap"));
}

TEST(TextGlyphRun, ReadsSurrogatePairsAsOneCodePoint)
{
    // The text has five units: a pair, a lone high surrogate, x and a lone low one. The x also
    // ends the hex escape before it, which would swallow a letter from a to f.
    const std::u16string text = u"\U0001F600\xD800x\xDC00";
    std::int32_t position = 1;
    std::uint32_t cp = 0;
    std::vector<std::uint32_t> read;
    while (ReadTextCodePoint(text, position, cp)) read.push_back(cp);
    EXPECT_EQ(read, (std::vector<std::uint32_t>{0x1F600, 0xD800, 'x', 0xDC00}));
    // Reading stops one past the last unit, 5 + 1. Lone surrogates came back as they are, one unit
    // each.
    EXPECT_EQ(position, 6);
    // Position 0 lies before the first unit; the read fails and the code point is 0.
    position = 0;
    EXPECT_FALSE(ReadTextCodePoint(text, position, cp));
    EXPECT_EQ(cp, 0u);
}

TEST(TextGlyphRun, AnchorsAlongTheTextAxis)
{
    struct Case { TTextDirection Direction; TTextHorizontalAlignment Alignment; TPoint Origin; };
    // A 5 x 3 block anchored at (10, 20).
    const Case cases[] = {
        {tdLeftToRight, thaLeft, {10, 20}}, {tdLeftToRight, thaCenter, {8, 20}}, {tdLeftToRight, thaRight, {6, 20}},
        {tdTopToBottom, thaCenter, {10, 19}}, {tdBottomToTop, thaRight, {10, 18}}, {tdRightToLeft, thaRight, {6, 20}},
    };
    // The anchor is a cell of the block, not an edge: right alignment steps back 5 - 1 = 4
    // columns, centring (5 - 1) / 2 = 2. Vertical text uses the height instead, 3 - 1 = 2 rows and
    // 1 row. Going back must give the same anchor.
    for (const auto& c : cases) {
        TTextPlacementOptions o;
        o.Direction = c.Direction;
        o.HorizontalAlignment = c.Alignment;
        EXPECT_EQ(TextOriginFromAnchor({10, 20}, 5, 3, o), c.Origin);
        EXPECT_EQ(TextAnchorFromOrigin(c.Origin, 5, 3, o), (TPoint{10, 20}));
    }
    // A size of zero counts as one cell here; 10 - (0 - 1) would give 11.
    EXPECT_EQ(AlignedStart(10, 0, thaRight), 10);
}

// The edit between two texts, also where the difference lies around a block of 64 units that the
// search compares at once, and inside a run of one letter (the first place it can be).
TEST(TextGlyphRun, FindTextEditFindsTheOneEditBetweenTwoTexts)
{
    const std::u16string run200(200, u'a');
    std::u16string changedAt130 = run200;
    changedAt130[130] = u'b';
    // The b has index 64, the first unit after a whole block of equal ones.
    const std::u16string b64 = std::u16string(64, u'a') + u'b' + std::u16string(64, u'a');
    const struct {
        const char* Name;
        std::u16string Old, New;
        std::int32_t Offset, Removed, Inserted;
    } cases[] = {
        {"both empty", u"", u"", 0, 0, 0},
        {"typed inside", u"abc", u"abXc", 2, 0, 1},
        {"one unit in the third block", run200, changedAt130, 130, 1, 1},
        {"a letter more in a run of two whole blocks", std::u16string(128, u'a'), std::u16string(129, u'a'), 128, 0, 1},
        {"the unit after the first block taken", b64, std::u16string(128, u'a'), 64, 1, 0},
        {"taken near the start of a long text", u"xyz" + std::u16string(100, u'a'), u"xz" + std::u16string(100, u'a'), 1,
         1, 0},
        {"the last unit", run200, run200.substr(0, 199) + u'b', 199, 1, 1},
    };
    // Offsets count from 0, and the common start is taken before the common end: a letter added to
    // 128 equal ones is reported at 128, with nothing removed. Index 130 is two whole blocks and 2
    // units more. The trace names the case, since the checks below do not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TTextEdit edit = FindTextEdit(c.Old, c.New);
        EXPECT_EQ(edit.Offset, c.Offset);
        EXPECT_EQ(edit.Removed, c.Removed);
        EXPECT_EQ(edit.Inserted, c.Inserted);
    }
}

} // namespace
} // namespace orvik::text_glyph_run_tests
