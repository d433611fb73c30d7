// The P/M paths window's page: the path and point the canvas editor is told about, the point
// operations the canvas calls, the point editor, followers and the colour option, through widgets.
#include "DliPagesFixture.h"

#include "dli_pmg/DliAutomationEditing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <utility>
#include <vector>

namespace orvik::dli_pages_tests {
namespace {

using TPoints = std::vector<std::pair<int, int>>;

// Drives the P/M paths window through its widgets and through the calls a canvas makes, then reads
// the resulting model back as line and value pairs. The fixture records what the window reports:
// the path and point for the canvas in PathEditor, and the announced changes in BeforeChanges and
// Changes. Those counters run on through a test, so a test that counts from a known point zeroes
// them after its setup. Table rows within a test also build on each other, because they all edit
// the same path.
class DliPathPage : public ::testing::Test {
protected:
    DliPathPage() : F(TDliColorWindowMode::dcwmPaths) {}

    // Looks the path up on each call, so AddPath must have run before it is used.
    TDliAutomation& Path() { return F.Automations.GetItem(0); }
    // Copies a track out as plain pairs, so that a failed comparison concerns the whole shape of
    // the track at once. Track 0 is the lead; in the last test the follower P1 is track 1 and the
    // colour is track 2.
    TPoints Points(int ATrack)
    {
        TPoints points;
        const TDliAutomationTrack& track = Path().GetTrack(ATrack);
        for (int i = 0; i < track.Count(); ++i) points.emplace_back(track.GetPoint(i).Line, track.GetPoint(i).Value);
        return points;
    }
    void AddPath() { TDliPagesFixture::Click(F.C().PathAddButton); }

    TDliPagesFixture F;
};

TEST_F(DliPathPage, TheSelectedPathAndPointGoToTheCanvasEditor)
{
    AddPath();
    EXPECT_EQ(TDliPagesFixture::ItemText(F.C().PathList, 0), "P/M 0  [HPOSP0 0-191]");
    EXPECT_EQ(Points(0), (TPoints{{0, 48}, {191, 48}}));
    // Stops the test here if nothing was reported, since back() on an empty vector is undefined.
    ASSERT_FALSE(F.PathEditor.empty());
    EXPECT_EQ(F.PathEditor.back(), (TPathEditorSeen{0, 0, true}));

    F.Window->SelectPathPoint(1);
    EXPECT_EQ(F.PathEditor.back(), (TPathEditorSeen{0, 1, true}));
    EXPECT_EQ(F.Find<QLineEdit>("DliPathPointLineEdit")->text(), "191");
    // The new path has just points 0 and 1, so index 7 selects none: the canvas is told -1 and the
    // line field is emptied, while the path itself stays selected.
    F.Window->SelectPathPoint(7);
    EXPECT_EQ(F.PathEditor.back(), (TPathEditorSeen{0, -1, true}));
    EXPECT_EQ(F.Find<QLineEdit>("DliPathPointLineEdit")->text(), "");

    F.Window->Hide();
    // Hiding withdraws both path and point from the canvas. Selecting and hiding are not changes,
    // so the count below is still the 1 from adding the path.
    EXPECT_EQ(F.PathEditor.back(), (TPathEditorSeen{-1, -1, false}));
    EXPECT_EQ(F.BeforeChanges, 1);
}

TEST_F(DliPathPage, SettingFieldsApplyOnceEachAndRefreshesAreNoEdits)
{
    AddPath();
    // Drops the change that AddPath made, so the totals below start from zero.
    F.BeforeChanges = F.Changes = 0;
    F.C().RefreshPathEditor();
    EXPECT_EQ(F.BeforeChanges, 0);
    // The repeat count is off on a new path; the "repeat mode" row below checks that choosing
    // ping-pong turns it on.
    EXPECT_FALSE(F.Find<QLineEdit>("DliPathRepeatCountEdit")->isEnabled());

    auto* step = F.Find<QLineEdit>("DliPathStepEdit");
    // Do makes one edit as a user would, and Applied reads its result from the model. The second 3
    // and the "x" must both leave the step 3 set by the row before them.
    struct Case { const char* What; std::function<void()> Do; std::function<bool()> Applied; };
    const Case cases[] = {
        {"target", [&] { F.Find<QComboBox>("DliPathTargetCombo")->setCurrentIndex(2); },
         [&] { return DliPathObject(Path()) == 2; }},
        {"step", [&] { TDliPagesFixture::TypeAndEnter(step, "3"); }, [&] { return Path().Step() == 3; }},
        {"step again", [&] { TDliPagesFixture::TypeAndEnter(step, "3"); }, [&] { return Path().Step() == 3; }},
        {"no number", [&] { TDliPagesFixture::TypeAndEnter(step, "x"); }, [&] { return Path().Step() == 3; }},
        {"repeat mode", [&] { F.Find<QComboBox>("DliPathRepeatModeCombo")->setCurrentIndex(2); },
         [&] {
             return Path().RepeatMode() == TDliAutomationRepeatMode::darmPingPong &&
                    F.Find<QLineEdit>("DliPathRepeatCountEdit")->isEnabled();
         }},
        {"phase clamped", [&] { TDliPagesFixture::TypeAndEnter(F.Find<QLineEdit>("DliPathPhaseEdit"), "150"); },
         [&] { return Path().PhasePercent() == 99; }},
        {"enabled", [&] { TDliPagesFixture::Click(F.Find<QCheckBox>("DliPathEnabledCheck")); },
         [&] { return !Path().Enabled(); }},
    };
    // Only the edits that change something count: the same number and a non-number do not.
    const int changes[] = {1, 2, 2, 2, 3, 4, 5};
    // The expected totals are cumulative and matched to the rows by index, so a new row needs its
    // own entry at the same position.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        cases[i].Do();
        EXPECT_TRUE(cases[i].Applied()) << cases[i].What;
        EXPECT_EQ(F.BeforeChanges, changes[i]) << cases[i].What;
    }
    EXPECT_EQ(F.Changes, 5);
}

TEST_F(DliPathPage, CanvasPointOperationsMakeOneChangeEachOrNone)
{
    AddPath();
    F.BeforeChanges = 0;
    // Lead is the whole lead track after the row's operation and Changes the running total, so a
    // row that does nothing repeats both from the row above.
    struct Case { const char* What; std::function<void()> Do; TPoints Lead; int Changes; };
    const Case cases[] = {
        {"add inside", [&] { F.Window->AddPathPoint(96, 100); }, {{0, 48}, {96, 100}, {191, 48}}, 1},
        {"add on a point selects it", [&] { F.Window->AddPathPoint(96, 10); }, {{0, 48}, {96, 100}, {191, 48}}, 1},
        {"add on the first line goes one after", [&] { F.Window->AddPathPoint(0, 60); },
         {{0, 48}, {1, 60}, {96, 100}, {191, 48}}, 2},
        {"the ends are not deleted", [&] { F.Window->DeletePathPoint(0); }, {{0, 48}, {1, 60}, {96, 100}, {191, 48}}, 2},
        {"delete inside", [&] { F.Window->DeletePathPoint(1); }, {{0, 48}, {96, 100}, {191, 48}}, 3},
        {"move clamps between neighbours", [&] { F.Window->MovePathPoint(1, 300, 300); },
         {{0, 48}, {190, 255}, {191, 48}}, 4},
        {"move to where it is", [&] { F.Window->MovePathPoint(1, 190, 255); }, {{0, 48}, {190, 255}, {191, 48}}, 4},
        {"moving an end moves the range", [&] { F.Window->MovePathPoint(0, 20, 48); },
         {{20, 48}, {190, 255}, {191, 48}}, 5},
    };
    for (const Case& c : cases) {
        c.Do();
        EXPECT_EQ(Points(0), c.Lead) << c.What;
        EXPECT_EQ(F.BeforeChanges, c.Changes) << c.What;
    }
    EXPECT_EQ(Path().StartLine(), 20);
    EXPECT_EQ(TDliPagesFixture::ItemText(F.C().PathList, 0), "P/M 0  [HPOSP0 20-191]");
}

TEST_F(DliPathPage, ThePointEditorFollowersAndColourOption)
{
    F.Program.Add().Line = 0; // a manual entry setting COLPM0 from line 0
    F.Program.GetEntry(0).RegisterMask.Include(TAtariColorRegister::acrCOLPM0);
    F.Program.GetEntry(0).RegisterValues[TAtariColorRegister::acrCOLPM0] = 0x46;
    // Binds again after the program was filled in directly, before the path is added.
    F.Bind();
    AddPath();
    F.BeforeChanges = 0;

    // 300 is clamped to 255 and still counts as a change; typing 40 is the second one.
    TDliPagesFixture::TypeAndEnter(F.Find<QLineEdit>("DliPathPointHPosEdit"), "300");
    EXPECT_EQ(Points(0), (TPoints{{0, 255}, {191, 48}}));
    TDliPagesFixture::TypeAndEnter(F.Find<QLineEdit>("DliPathPointHPosEdit"), "40");
    EXPECT_EQ(F.BeforeChanges, 2);

    // P1 follows 16 pixels to the right.
    auto* p1 = F.Find<QCheckBox>("DliPathFollowerP1Check");
    EXPECT_TRUE(F.Find<QCheckBox>("DliPathFollowerP0Check")->isChecked());
    EXPECT_FALSE(F.Find<QCheckBox>("DliPathFollowerP0Check")->isEnabled());
    // Clicks near the left edge, on the box itself, because a check box wider than its label does
    // not react over its empty part.
    QTest::mouseClick(p1, Qt::LeftButton, {}, QPoint(6, p1->height() / 2));
    ASSERT_EQ(Path().TrackCount(), 2);
    TDliPagesFixture::TypeAndEnter(F.Find<QLineEdit>("DliPathFollowerP1OffsetEdit"), "16");
    // The follower is the lead plus its offset at each point: 40 + 16 = 56 and 48 + 16 = 64.
    EXPECT_EQ(Points(1), (TPoints{{0, 56}, {191, 64}}));
    EXPECT_EQ(F.BeforeChanges, 4);
    // Moving a lead point past the screen's edge shrinks the offset so that the follower stays on it.
    F.Window->MovePathPoint(1, 191, 250);
    // With the lead at 250, an offset of 16 would give 266, so it shrinks to 255 - 250 = 5. The
    // offset is shared by the whole track, hence the first point drops as well, to 40 + 5 = 45.
    EXPECT_EQ(Points(1), (TPoints{{0, 45}, {191, 255}}));
    EXPECT_EQ(F.Find<QLineEdit>("DliPathFollowerP1OffsetEdit")->text(), "5");

    // The colour option starts from the manual entries' COLPM0.
    auto* colour = F.Find<QCheckBox>("DliPathColorEnabledCheck");
    QTest::mouseClick(colour, Qt::LeftButton, {}, QPoint(6, colour->height() / 2));
    ASSERT_EQ(Path().TrackCount(), 3);
    EXPECT_EQ(Points(2), (TPoints{{0, 0x46}, {191, 0x46}}));
    EXPECT_EQ(F.Find<QLabel>("DliPathPointColorLabel")->text(), "$46");
    // Four changes up to the offset, one for the moved point with its follower, and one for the
    // colour option.
    EXPECT_EQ(F.BeforeChanges, 6);

    // Updates by the program are no edits.
    F.Changes = 0;
    F.Bind();
    F.C().RefreshPathEditor();
    F.C().MainPageControl->setCurrentWidget(F.C().PathTab);
    EXPECT_EQ(F.BeforeChanges, 6);
    EXPECT_EQ(F.Changes, 0);
}

} // namespace
} // namespace orvik::dli_pages_tests
