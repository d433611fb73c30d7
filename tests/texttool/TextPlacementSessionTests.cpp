/*
 * Drives a text placement session through its life and checks what each change does to its
 * revision counters, its selection and its laid-out glyph run. Text and options feed the run; the
 * anchor and the selection affect the preview alone. The run is laid out once, kept at the same
 * address and updated in place after a text edit. To prove those updates right, the long test
 * flattens the session's run and a run built from scratch into plain integers and compares them
 * after every edit. The line-based queries of the run are checked against its full glyph and caret
 * lists as well.
 */
#include "texttool/TextPlacementSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace orvik::text_placement_session_tests {
namespace {

// Both revisions as one value, so that a single comparison shows which moved and which stayed.
// Changing the anchor or the selection moves Preview alone; changing text or options moves both.
struct TCounters {
    std::uint32_t Preview, Run;
    bool operator==(const TCounters&) const = default;
};
// Lets a failed comparison print as, say, 3/2 instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const TCounters& c) { return os << c.Preview << "/" << c.Run; }

TCounters Counters(const TTextPlacementSession& s) { return {s.PreviewRevision(), s.RunRevision()}; }

TEST(TextPlacementSession, ChangesMoveTheRightCounters)
{
    TTextPlacementSession s;
    EXPECT_FALSE(s.Active());
    TTextPlacementOptions narrowTabs;
    // The smallest allowed tab width, chosen so that the options with width 0 further down
    // normalise to the same value.
    narrowTabs.TabWidth = 1;
    // The caret starts behind the given text, at offset 3 for three characters.
    s.BeginSession({3, 4}, narrowTabs, u"abc");
    EXPECT_TRUE(s.Active());
    EXPECT_EQ(s.CaretOffset(), 3);
    EXPECT_EQ(Counters(s), (TCounters{1, 1}));

    // Setting the current value again returns false and moves no counter, which spares a needless
    // redraw.
    EXPECT_FALSE(s.SetAnchor({3, 4}));
    EXPECT_TRUE(s.SetAnchor({5, 4}));
    EXPECT_EQ(Counters(s), (TCounters{2, 1}));

    TTextPlacementOptions same;
    same.TabWidth = 0; // 1 once normalised
    // Options are normalised before they are compared, so this counts as no change.
    EXPECT_FALSE(s.SetOptions(same));
    EXPECT_EQ(Counters(s), (TCounters{2, 1}));
    TTextPlacementOptions other;
    // Entry 1 is the outline; enabling it shows up in the legacy flag because the session stores
    // normalised options.
    other.EffectDefinitions[1].Enabled = true;
    EXPECT_TRUE(s.SetOptions(other));
    EXPECT_TRUE(s.Options().OutlineEnabled);
    EXPECT_EQ(Counters(s), (TCounters{3, 2}));

    // Both ends are clamped to the text, 0 to 3: anchor 5 becomes 3 and caret -3 becomes 0. The
    // anchor may lie behind the caret, while the start is the smaller of the two.
    EXPECT_TRUE(s.SetSelection(5, -3));
    EXPECT_EQ(s.SelectionAnchor(), 3);
    EXPECT_EQ(s.CaretOffset(), 0);
    EXPECT_EQ(s.SelectionStart(), 0);
    EXPECT_EQ(s.SelectionLength(), 3);
    // The same three characters are covered, but anchor and caret swap ends, so it still counts as
    // a change: two selection changes take Preview from 3 to 5.
    EXPECT_TRUE(s.SelectAll());
    EXPECT_EQ(s.SelectionAnchor(), 0);
    EXPECT_EQ(s.CaretOffset(), 3);
    EXPECT_EQ(Counters(s), (TCounters{5, 2}));

    // New text collapses the selection and puts the caret at its end, all within one step of each
    // counter.
    EXPECT_TRUE(s.SetText(u"xy"));
    EXPECT_EQ(s.CaretOffset(), 2);
    EXPECT_EQ(s.SelectionLength(), 0);
    EXPECT_FALSE(s.SetText(u"xy"));
    EXPECT_EQ(Counters(s), (TCounters{6, 3}));

    // Cancelling drops the text but keeps the anchor. A second call finds nothing to end and
    // leaves the counters alone.
    s.Cancel();
    EXPECT_FALSE(s.Active());
    EXPECT_TRUE(s.Text().empty());
    EXPECT_EQ(s.Anchor(), (TPoint{5, 4}));
    EXPECT_EQ(Counters(s), (TCounters{7, 4}));
    s.Cancel();
    EXPECT_EQ(Counters(s), (TCounters{7, 4}));
}

TEST(TextPlacementSession, WhenTextCanBeApplied)
{
    TTextPlacementSession s;
    EXPECT_FALSE(s.CanApply());
    TTextPlacementOptions o;
    // With this policy the unmapped euro sign blocks applying, yet the session still holds text
    // that closing would lose, hence the confirmation.
    o.MissingGlyphAction = TTextMissingGlyphAction::tmgaReject;
    s.BeginSession({}, o, u"\u20AC");
    EXPECT_FALSE(s.CanApply());
    EXPECT_TRUE(s.NeedsCloseConfirmation());
    // The same text becomes applicable once a replacement glyph may stand in for the unmapped one.
    o.MissingGlyphAction = TTextMissingGlyphAction::tmgaReplace;
    s.SetOptions(o);
    EXPECT_TRUE(s.CanApply());
    o.GlyphSourceKind = TTextGlyphSourceKind::tgskWindowsFont;
    s.SetOptions(o);
    s.SetText(u"\r\n");
    EXPECT_TRUE(s.CanApply()); // font text has no glyph run to check
    o.GlyphSourceKind = TTextGlyphSourceKind::tgskAtariCharset;
    s.SetOptions(o);
    EXPECT_FALSE(s.CanApply()); // no glyph at all
    // CR LF is one break, and the empty line after it counts too, so the run is two rows high
    // without a glyph.
    EXPECT_EQ(s.GlyphRun().Height(), 2);
}

// Everything a run tells, in the order a reader meets it.
struct TRunImage {
    // Source offset, column, row.
    std::vector<std::array<std::int32_t, 3>> Carets;
    // Code point, source offset, character index, attribute, replacement flag, column, row.
    std::vector<std::array<std::int32_t, 7>> Glyphs;
    std::vector<std::array<std::int32_t, 2>> Missing;
    std::vector<std::int32_t> LineWidths;
    std::array<std::int32_t, 3> Block;
    bool operator==(const TRunImage&) const = default;
};

TRunImage ImageOf(const TTextGlyphRun& ARun)
{
    TRunImage image;
    for (std::int32_t k = 0; k < ARun.CaretCount(); ++k) {
        const TTextCaretPlacement c = ARun.GetCaret(k);
        image.Carets.push_back({c.SourceOffset, c.Column, c.Row});
    }
    // The code point is unsigned and braces forbid a narrowing conversion, hence the cast.
    for (const TTextGlyphPlacement& g : ARun.Glyphs())
        image.Glyphs.push_back({static_cast<std::int32_t>(g.CodePoint), g.SourceOffset, g.CharacterIndex, g.Attribute,
                                g.UsedReplacement, g.Column, g.Row});
    for (std::int32_t i = 0; i < ARun.MissingGlyphCount(); ++i)
        image.Missing.push_back({static_cast<std::int32_t>(ARun.GetMissingGlyph(i).CodePoint),
                                 ARun.GetMissingGlyph(i).SourceOffset});
    for (std::int32_t i = 0; i < ARun.LineCount(); ++i) image.LineWidths.push_back(ARun.GetLineWidth(i));
    image.Block = {ARun.Width(), ARun.Height(), ARun.HasBlockingMissingGlyphs()};
    return image;
}

// Line by line, the run gives each glyph once, on its own line, and its first and last carets
// bound every caret of the line.
void ExpectLinesAgreeWithTheWhole(const TTextGlyphRun& ARun, bool AVertical)
{
    std::vector<TTextGlyphPlacement> visited;
    // The line range is half-open, so line to line + 1 visits a single line.
    for (std::int32_t line = 0; line < ARun.LineCount(); ++line)
        ARun.ForEachLineGlyph(line, line + 1, [&](const TTextGlyphPlacement& AGlyph) {
            // In vertical text a line is a column, so the coordinate that names the line changes
            // with the direction.
            EXPECT_EQ(AVertical ? AGlyph.Column : AGlyph.Row, line);
            visited.push_back(AGlyph);
        });
    ASSERT_EQ(visited.size(), ARun.Glyphs().size());
    // Visiting line after line has to give the same order as the whole list, not just the same
    // glyphs.
    for (std::size_t i = 0; i < visited.size(); ++i) EXPECT_EQ(visited[i].SourceOffset, ARun.Glyphs()[i].SourceOffset);
    for (std::int32_t k = 0; k < ARun.CaretCount(); ++k) {
        const TTextCaretPlacement caret = ARun.GetCaret(k);
        TTextCaretPlacement first;
        TTextCaretPlacement last;
        ARun.LineCaretSpan(AVertical ? caret.Column : caret.Row, first, last);
        // Smaller and larger are sorted out first, because in right-to-left or bottom-to-top text
        // the first caret may have the higher coordinate.
        EXPECT_TRUE(std::min(first.Column, last.Column) <= caret.Column && caret.Column <= std::max(first.Column, last.Column) &&
                    std::min(first.Row, last.Row) <= caret.Row && caret.Row <= std::max(first.Row, last.Row))
            << "caret " << k;
    }
}

std::ostream& operator<<(std::ostream& os, const TRunImage& AImage)
{
    os << AImage.Block[0] << "x" << AImage.Block[1] << " carets";
    for (const auto& c : AImage.Carets) os << " " << c[0] << ":" << c[1] << "," << c[2];
    return os;
}

// A run laid out once and then only where each edit touched it equals one laid out whole from
// the text of the moment: typing, deleting and pasting at the start, in the middle and at the end,
// breaks made, joined (CR then LF) and split, halves of a surrogate pair, tabs against the wrap,
// under every direction and alignment, wrapping and the missing-glyph policies.
TEST(TextPlacementSession, TheGlyphRunFollowsEveryChangeOfTextOrOptions)
{
    TTextPlacementSession s;
    s.BeginSession({}, {}, u"AB\nC");
    // The address serves as identity: an unchanged pointer means the session still holds the same
    // run object.
    const TTextGlyphRun* first = &s.GlyphRun();
    EXPECT_EQ(&s.GlyphRun(), first) << "laid out once";
    s.SetAnchor({8, 8});
    s.SetSelection(0, 1);
    EXPECT_EQ(&s.GlyphRun(), first) << "the anchor and the selection leave it";

    using TEdit = std::function<std::u16string(std::u16string)>;
    // AWhere is a fraction of the text length, rounded down: 0.5 of 11 units inserts at 5, and 1.0
    // appends. The inner function captures copies, since it runs after the parameters are gone.
    auto insert = [](double AWhere, std::u16string AText) {
        return TEdit([=](std::u16string t) {
            return t.insert(static_cast<std::size_t>(AWhere * static_cast<double>(t.size())), AText);
        });
    };
    // The fraction is scaled over the length less ACount, so 1.0 removes exactly the tail: 9 of 20
    // units go from offset 11. The text must hold at least ACount units, or the unsigned
    // subtraction wraps.
    auto erase = [](double AWhere, std::size_t ACount) {
        return TEdit([=](std::u16string t) {
            const auto at = static_cast<std::size_t>(AWhere * static_cast<double>(t.size() - ACount));
            return t.erase(at, ACount);
        });
    };
    // Finds the first AFind, moves AShift units on, and replaces AErase units with AText. With CR
    // LF, shift 1 and erase 1, the LF goes and the CR stays. Text without a match comes back
    // unchanged.
    auto at = [](std::u16string_view AFind, std::ptrdiff_t AShift, std::size_t AErase, std::u16string AText) {
        return TEdit([=](std::u16string t) {
            const std::size_t found = t.find(AFind);
            if (found == std::u16string::npos) return t;
            const auto where = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(found) + AShift);
            return t.replace(where, AErase, AText);
        });
    };
    // The order matters, since each edit works on the text the previous one left: the low
    // surrogate needs the high one before it, and the last entry needs the emptied text.
    const std::pair<const char*, TEdit> edits[] = {
        {"typed at the end", insert(1.0, u"x")},
        {"typed at the start", insert(0.0, u"y")},
        {"typed in the middle", insert(0.5, u"z")},
        {"deleted at the start", erase(0.0, 1)},
        {"deleted in the middle", erase(0.5, 1)},
        {"deleted at the end", erase(1.0, 1)},
        {"a line break typed", insert(0.3, u"\n")},
        {"pasted lines", insert(0.6, u"pasted\r\nlines\rmore\n\tx")},
        {"an LF after a lone CR", at(u"\rmore", 1, 0, u"\n")},
        {"the LF of a CR LF deleted", at(u"\r\n", 1, 1, u"")},
        {"a CR before an LF", at(u"\n", 0, 0, u"\r")},
        {"a break deleted", at(u"\n", 0, 1, u"")},
        {"a high surrogate", insert(0.5, u"\xD83D")},
        {"its low half after it", at(u"\xD83D", 1, 0, u"\xDE00")},
        {"the low half deleted", at(u"\xDE00", 0, 1, u"")},
        {"unmapped", insert(0.4, u"\u20AC\u20AC")},
        {"tabs", insert(0.7, u"\t\tab\t")},
        {"a break at the end", insert(1.0, u"\r\n")},
        {"the text's start deleted", erase(0.0, 9)},
        {"the text's end deleted", erase(1.0, 9)},
        {"everything replaced", [](std::u16string) { return std::u16string(u"new\n\nwhole"); }},
        {"everything deleted", [](std::u16string) { return std::u16string(); }},
        {"typed into nothing", insert(0.0, u"q\rr")},
    };
    using enum TTextDirection;
    using enum TTextHorizontalAlignment;
    struct TOptionCase {
        const char* Name;
        std::function<void(TTextPlacementOptions&)> Change;
    };
    const TOptionCase optionCases[] = {
        {"plain", [](auto&) {}},
        {"wrapped at 5", [](auto& o) { o.WrapColumns = 5; }},
        {"right to left, to the right", [](auto& o) {
             o.Direction = tdRightToLeft;
             o.HorizontalAlignment = thaRight;
         }},
        {"top to bottom, centred, wrapped at 4", [](auto& o) {
             o.Direction = tdTopToBottom;
             o.HorizontalAlignment = thaCenter;
             o.WrapColumns = 4;
         }},
        {"bottom to top, tabs of 3", [](auto& o) {
             o.Direction = tdBottomToTop;
             o.TabWidth = 3;
         }},
        {"unmapped ones rejected", [](auto& o) { o.MissingGlyphAction = TTextMissingGlyphAction::tmgaReject; }},
        {"unmapped ones skipped, centred", [](auto& o) {
             o.MissingGlyphAction = TTextMissingGlyphAction::tmgaSkip;
             o.HorizontalAlignment = thaCenter;
         }},
    };
    // Mixes LF and CR LF breaks, an empty line and a tab, with a third line long enough to wrap at
    // the narrow widths.
    const std::u16string start = u"First line\nsecond\r\nthird one is longer\r\n\nfive\tfive\nsix";
    for (const TOptionCase& optionCase : optionCases) {
        SCOPED_TRACE(optionCase.Name);
        TTextPlacementOptions options;
        optionCase.Change(options);
        s.SetOptions(options);
        // Puts the starting text back, because the previous option case left the result of its
        // last edit.
        s.SetText(start);
        for (const auto& [name, edit] : edits) {
            SCOPED_TRACE(name);
            (void)s.GlyphRun(); // laid out before, so that the edit is laid out where it touches
            const TTextGlyphRun* before = &s.GlyphRun();
            s.SetText(edit(s.Text()));
            // The object has to survive the edit; a new address would mean the run was rebuilt
            // instead of updated.
            EXPECT_EQ(&s.GlyphRun(), before) << "kept and laid out again in part";
            TTextCharacterMap map(s.Options().MapKind);
            // The reference is laid out whole from the current text and options with a map of its
            // own, so it shares no state with the updated run. The temporary lives until the
            // comparison has copied it.
            EXPECT_EQ(ImageOf(s.GlyphRun()), ImageOf(*BuildTextGlyphRun(s.Text(), s.Options(), &map)));
            ExpectLinesAgreeWithTheWhole(s.GlyphRun(), IsVerticalTextDirection(s.Options().Direction));
        }
    }
    TTextPlacementOptions wrapped;
    wrapped.WrapColumns = 1;
    const std::function<void()> changes[] = {
        [&] { s.SetOptions(wrapped); },
        [&] { s.Cancel(); },
    };
    // Here the run has to be right after a change of options or a cancel; whether the object is
    // kept is left open.
    for (const auto& change : changes) {
        (void)s.GlyphRun();
        change();
        TTextCharacterMap map(s.Options().MapKind);
        EXPECT_EQ(ImageOf(s.GlyphRun()), ImageOf(*BuildTextGlyphRun(s.Text(), s.Options(), &map)));
    }
}

} // namespace
} // namespace orvik::text_placement_session_tests
