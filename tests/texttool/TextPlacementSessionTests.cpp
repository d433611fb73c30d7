#include "texttool/TextPlacementSession.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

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
    EXPECT_EQ(s.GlyphRun().Height(), 2);
}

// The run is laid out once per change and always fits the text and options of the moment.
TEST(TextPlacementSession, TheGlyphRunFollowsEveryChangeOfTextOrOptions)
{
    const auto cells = [](const TTextGlyphRun& ARun) {
        std::vector<std::array<std::int32_t, 4>> cells;
        for (const TTextGlyphPlacement& g : ARun.Glyphs()) cells.push_back({g.SourceOffset, g.CharacterIndex, g.Column, g.Row});
        cells.push_back({ARun.Width(), ARun.Height(), ARun.CaretCount(), ARun.MissingGlyphCount()});
        return cells;
    };
    TTextPlacementSession s;
    s.BeginSession({}, {}, u"AB\nC");
    const TTextGlyphRun* first = &s.GlyphRun();
    EXPECT_EQ(&s.GlyphRun(), first) << "laid out once";
    s.SetAnchor({8, 8});
    s.SetSelection(0, 1);
    EXPECT_EQ(&s.GlyphRun(), first) << "the anchor and the selection leave it";
    TTextPlacementOptions wrapped;
    wrapped.WrapColumns = 1;
    const std::function<void()> changes[] = {
        [&] { s.SetText(u"xy\u20AC"); },
        [&] { s.SetText(u"A\tB\r\nCD"); },
        [&] { s.SetOptions(wrapped); },
        [&] { s.Cancel(); },
    };
    for (const auto& change : changes) {
        (void)s.GlyphRun();
        change();
        TTextCharacterMap map(s.Options().MapKind);
        EXPECT_EQ(cells(s.GlyphRun()), cells(*BuildTextGlyphRun(s.Text(), s.Options(), &map)));
    }
}

} // namespace
} // namespace orvik::text_placement_session_tests
