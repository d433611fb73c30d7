#include "texttool/TextPlacementSession.h"

#include <gtest/gtest.h>

namespace orvik::text_placement_session_tests {
namespace {

struct TCounters {
    std::uint32_t Preview, Run;
    bool operator==(const TCounters&) const = default;
};
std::ostream& operator<<(std::ostream& os, const TCounters& c) { return os << c.Preview << "/" << c.Run; }

TCounters Counters(const TTextPlacementSession& s) { return {s.PreviewRevision(), s.RunRevision()}; }

TEST(TextPlacementSession, ChangesMoveTheRightCounters)
{
    TTextPlacementSession s;
    EXPECT_FALSE(s.Active());
    TTextPlacementOptions narrowTabs;
    narrowTabs.TabWidth = 1;
    s.BeginSession({3, 4}, narrowTabs, u"abc");
    EXPECT_TRUE(s.Active());
    EXPECT_EQ(s.CaretOffset(), 3);
    EXPECT_EQ(Counters(s), (TCounters{1, 1}));

    EXPECT_FALSE(s.SetAnchor({3, 4}));
    EXPECT_TRUE(s.SetAnchor({5, 4}));
    EXPECT_EQ(Counters(s), (TCounters{2, 1}));

    TTextPlacementOptions same;
    same.TabWidth = 0; // 1 once normalised
    EXPECT_FALSE(s.SetOptions(same));
    EXPECT_EQ(Counters(s), (TCounters{2, 1}));
    TTextPlacementOptions other;
    other.EffectDefinitions[1].Enabled = true;
    EXPECT_TRUE(s.SetOptions(other));
    EXPECT_TRUE(s.Options().OutlineEnabled);
    EXPECT_EQ(Counters(s), (TCounters{3, 2}));

    EXPECT_TRUE(s.SetSelection(5, -3));
    EXPECT_EQ(s.SelectionAnchor(), 3);
    EXPECT_EQ(s.CaretOffset(), 0);
    EXPECT_EQ(s.SelectionStart(), 0);
    EXPECT_EQ(s.SelectionLength(), 3);
    EXPECT_TRUE(s.SelectAll());
    EXPECT_EQ(s.SelectionAnchor(), 0);
    EXPECT_EQ(s.CaretOffset(), 3);
    EXPECT_EQ(Counters(s), (TCounters{5, 2}));

    EXPECT_TRUE(s.SetText(u"xy"));
    EXPECT_EQ(s.CaretOffset(), 2);
    EXPECT_EQ(s.SelectionLength(), 0);
    EXPECT_FALSE(s.SetText(u"xy"));
    EXPECT_EQ(Counters(s), (TCounters{6, 3}));

    s.Cancel();
    EXPECT_FALSE(s.Active());
    EXPECT_TRUE(s.Text().empty());
    EXPECT_EQ(s.Anchor(), (TPoint{5, 4}));
    EXPECT_EQ(Counters(s), (TCounters{7, 4}));
    s.Cancel();
    EXPECT_EQ(Counters(s), (TCounters{7, 4}));
}

TEST(TextPlacementSession, EditingTheText)
{
    TTextPlacementSession s;
    s.BeginSession({}, {}, u"hello");
    s.SetSelection(1, 4);
    const TCounters before = Counters(s);
    EXPECT_TRUE(s.ReplaceSelection(u"ell")); // the same text: the selection collapses, the run stays
    EXPECT_EQ(s.Text(), u"hello");
    EXPECT_EQ(s.SelectionAnchor(), 4);
    EXPECT_EQ(Counters(s), (TCounters{before.Preview + 1, before.Run}));
    EXPECT_FALSE(s.ReplaceSelection(u"")); // nothing selected, nothing inserted: nothing moves
    EXPECT_EQ(Counters(s), (TCounters{before.Preview + 1, before.Run}));
    s.SetSelection(1, 4);
    EXPECT_TRUE(s.ReplaceSelection(u"ipp"));
    EXPECT_TRUE(s.ReplaceSelection(u"!"));
    EXPECT_EQ(s.Text(), u"hipp!o");
    EXPECT_EQ(s.CaretOffset(), 5);

    struct Case { const char* Name; std::u16string Text; std::int32_t Caret; bool Backward; std::u16string Left; };
    const Case cases[] = {
        {"pair before the caret", u"a\U0001F600", 3, true, u"a"},
        {"lone low surrogate", u"a\xDE00", 2, true, u"a"},
        {"one unit", u"ab", 2, true, u"a"},
        {"pair after the caret", u"\U0001F600b", 0, false, u"b"},
        {"lone high surrogate", u"\xD83D" u"b", 0, false, u"b"},
    };
    for (const auto& c : cases) {
        s.BeginSession({}, {}, c.Text);
        s.SetSelection(c.Caret, c.Caret);
        EXPECT_TRUE(c.Backward ? s.DeleteBackward() : s.DeleteForward()) << c.Name;
        EXPECT_EQ(s.Text(), c.Left) << c.Name;
    }
    s.BeginSession({}, {}, u"ab");
    s.SetSelection(0, 0);
    EXPECT_FALSE(s.DeleteBackward());
    s.SetSelection(2, 2);
    EXPECT_FALSE(s.DeleteForward());
    s.SetSelection(0, 2);
    EXPECT_TRUE(s.DeleteForward());
    EXPECT_TRUE(s.Text().empty());
}

TEST(TextPlacementSession, WhenTextCanBeApplied)
{
    TTextPlacementSession s;
    EXPECT_FALSE(s.CanApply());
    TTextPlacementOptions o;
    o.MissingGlyphAction = TTextMissingGlyphAction::tmgaReject;
    s.BeginSession({}, o, u"\u20AC");
    EXPECT_FALSE(s.CanApply());
    EXPECT_TRUE(s.NeedsCloseConfirmation());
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
    EXPECT_EQ(s.BuildGlyphRun()->Height(), 2);
}

} // namespace
} // namespace orvik::text_placement_session_tests
