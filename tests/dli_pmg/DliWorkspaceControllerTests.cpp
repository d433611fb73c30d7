/*
 * Checks the state that the DLI workspace keeps between user actions: the blinking line highlight,
 * the dragged marker, the marker hint, and the path and preset previews. Most tests call the
 * controller in the order a user's actions would and read its accessors after each step. The
 * previews are built from a source collection into the controller's own automations and program,
 * so the tests compare both the preview and the source. Window refreshes are observed through
 * ports whose callbacks record each call.
 */
#include "dli_pmg/DliWorkspaceController.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace orvik::dli_workspace_controller_tests {
namespace {

using enum TDliPmgRegister;

// Flattens a track to line and value pairs, so one comparison covers the number of points, their
// order and their content.
std::vector<std::pair<int, int>> Points(const TDliAutomationTrack& ATrack)
{
    std::vector<std::pair<int, int>> points;
    for (int i = 0; i < ATrack.Count(); ++i) points.emplace_back(ATrack.GetPoint(i).Line, ATrack.GetPoint(i).Value);
    return points;
}

// A P/M path whose leader HPOSP0 runs 100 -> 150 over lines 0..50, with followers.
void AddPath(TDliAutomationCollection& ACollection)
{
    // This disabled gradient takes index 0, which puts the path at index 1. A preview that mixed
    // up the indices would meet an automation that is no path.
    ACollection.Add(TDliAutomationKind::dakColorGradient, "gradient").SetEnabled(false);
    TDliAutomation& path = ACollection.Add(TDliAutomationKind::dakPmgPath, "path");
    path.SetStartLine(0);
    path.SetEndLine(50);
    TDliAutomationTrack& leader = path.AddTrack(TDliAutomationTarget::ForPmg(dprHPOSP0));
    leader.AddPoint(0, 100);
    leader.AddPoint(50, 150);
    TDliAutomationTrack& follower = path.AddTrack(TDliAutomationTarget::ForPmg(dprHPOSP1));
    follower.AddPoint(0, 120);
    follower.AddPoint(50, 170);
    // This follower has no points of its own, the case in which the preview has to give it the
    // leader's.
    path.AddTrack(TDliAutomationTarget::ForPmg(dprHPOSM0));
    // A size is not a position, so this track must keep its values when the leader moves sideways.
    TDliAutomationTrack& size = path.AddTrack(TDliAutomationTarget::ForPmg(dprSIZEP0));
    size.AddPoint(0, 1);
    size.AddPoint(50, 3);
}

// Returns a pointer into the program, valid only while that program is unchanged, or null when no
// entry sits on the line.
const TDliColorEntry* EntryAt(const TDliColorProgram& AProgram, int ALine)
{
    for (int i = 0; i < AProgram.Count(); ++i)
        if (AProgram.GetEntry(i).Line == ALine) return &AProgram.GetEntry(i);
    return nullptr;
}

TEST(DliWorkspaceController, HighlightRanges)
{
    struct Case { int Start, End; bool Visible; int OutStart, OutEnd; };
    // A range is shown only when it starts at 0 or later and ends after its start: 0..1 is shown,
    // while 5..5 and 9..3 are not.
    const Case cases[] = {{5, 5, false, -1, -1}, {-1, 10, false, -1, -1}, {0, 1, true, 0, 1}, {9, 3, false, -1, -1}};
    for (const Case& c : cases) {
        TDliWorkspaceController controller;
        // A valid highlight is set first, so a refused range has to clear it and not merely be
        // ignored.
        controller.SetHighlight(2, 4);
        controller.SetHighlight(c.Start, c.End);
        EXPECT_EQ(controller.HighlightVisible(), c.Visible) << c.Start << ".." << c.End;
        EXPECT_EQ(controller.HighlightBlinkOn(), c.Visible);
        EXPECT_EQ(controller.HighlightStartLine(), c.OutStart);
        EXPECT_EQ(controller.HighlightEndLine(), c.OutEnd);
        controller.ToggleHighlightBlink();
        EXPECT_FALSE(controller.HighlightBlinkOn()); // flips off when shown, stays off when not
    }
}

TEST(DliWorkspaceController, MarkerDragAndReset)
{
    TDliWorkspaceController controller;
    TDliColorEntry entry;
    // Without a drag under way both calls must do nothing; otherwise a stray mouse move could
    // leave a line or an undo mark for the next drag.
    controller.UpdateMarkerDragLine(7);
    controller.MarkDragUndoPushed();
    EXPECT_EQ(controller.DragLastLine(), -1);
    EXPECT_FALSE(controller.DragUndoPushed());

    // The original line stays at 12 while the last line follows the pointer to 20, so both ends of
    // the move remain known.
    controller.BeginMarkerDrag(&entry, 12);
    controller.UpdateMarkerDragLine(20);
    controller.MarkDragUndoPushed();
    EXPECT_TRUE(controller.DraggingMarker());
    EXPECT_EQ(controller.DragEntry(), &entry);
    EXPECT_EQ(controller.DragOriginalLine(), 12);
    EXPECT_EQ(controller.DragLastLine(), 20);
    EXPECT_TRUE(controller.DragUndoPushed());

    // Both flags are turned off first because they start out on; only then does Reset show that it
    // brings them back.
    controller.SetOverlayVisible(false);
    controller.SetTimingBarVisible(false);
    controller.Reset();
    EXPECT_TRUE(controller.OverlayVisible());
    EXPECT_TRUE(controller.TimingBarVisible());
    EXPECT_FALSE(controller.DraggingMarker());
    EXPECT_EQ(controller.DragEntry(), nullptr);
    EXPECT_EQ(controller.DragOriginalLine(), -1);

    // A drag needs an entry, so a null one does not start it.
    controller.BeginMarkerDrag(nullptr, 3);
    EXPECT_FALSE(controller.DraggingMarker());
}

TEST(DliWorkspaceController, MarkerHintMovesFromPendingToShown)
{
    TDliWorkspaceController controller;
    TDliColorEntry a, b;
    EXPECT_FALSE(controller.QueueMarkerHint(nullptr, {5, 5}));
    // The result is true when a new entry becomes the pending one, and false for a null entry or
    // for one already pending.
    EXPECT_TRUE(controller.QueueMarkerHint(&a, {10, 20}));
    EXPECT_FALSE(controller.QueueMarkerHint(&a, {11, 21})); // same entry: only the place moves
    EXPECT_EQ(controller.PendingHintScreenPos(), (TPoint{11, 21}));
    EXPECT_FALSE(controller.HintShownFor(&a));
    // Showing moves the entry from pending to shown and leaves nothing pending, which is why a
    // second call finds nothing to show.
    EXPECT_TRUE(controller.ShowPendingHint());
    EXPECT_TRUE(controller.HintShownFor(&a));
    EXPECT_FALSE(controller.HintShownFor(nullptr));
    EXPECT_EQ(controller.PendingHintEntry(), nullptr);
    EXPECT_FALSE(controller.ShowPendingHint());

    EXPECT_TRUE(controller.QueueMarkerHint(&b, {1, 2})); // another entry hides the shown hint
    EXPECT_FALSE(controller.HintShown());
    EXPECT_EQ(controller.HintEntry(), nullptr);
    // Cancelling forgets the pending entry, so queueing the same one again counts as new and
    // returns true.
    controller.CancelPendingHint();
    EXPECT_FALSE(controller.ShowPendingHint());
    EXPECT_TRUE(controller.QueueMarkerHint(&b, {1, 2}));
    controller.ClearMarkerHint();
    EXPECT_EQ(controller.PendingHintEntry(), nullptr);
    // Clearing also resets the position, so no old place remains for a later hint.
    EXPECT_EQ(controller.PendingHintScreenPos(), (TPoint{0, 0}));
}

TEST(DliWorkspaceController, PathPointLinesStayBetweenNeighbours)
{
    TDliAutomationTrack track(TDliAutomationTarget::ForPmg(dprHPOSP0));
    track.AddPoint(10, 1);
    track.AddPoint(20, 2);
    track.AddPoint(30, 3);
    TDliAutomationTrack single(TDliAutomationTarget::ForPmg(dprHPOSP0));
    single.AddPoint(10, 1);
    struct Case { const TDliAutomationTrack* Track; int Index, Requested, Height, Expected; };
    const Case cases[] = {
        {&track, 1, 5, 100, 11},   {&track, 1, 40, 100, 29},   {&track, 2, 150, 100, 99}, {&track, 0, -5, 100, 0},
        {&track, 0, 25, 100, 19},  {&track, 2, 15, 100, 21},   {&track, 2, 40, 25, 24},   {&single, 0, 500, 100, 99},
        {&track, 5, 50, 40, 39},   {nullptr, 0, -3, 100, 0},   {nullptr, 0, 7, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDliWorkspaceController::ConstrainPathPointLine(c.Track, c.Index, c.Requested, c.Height), c.Expected)
            << c.Index << " " << c.Requested;
}

TEST(DliWorkspaceController, PathPointPreviewMovesFollowersWithTheLeader)
{
    TDliAutomationCollection source;
    AddPath(source);
    TDliColorProgram manual;
    TDliWorkspaceController controller;
    // Opens the editor on automation 1 and its point 1, the leader's last key, which the preview
    // below moves.
    controller.SetPathEditor(true, 1, 1);
    controller.BeginPathDrag();
    EXPECT_TRUE(controller.PathDragActive());

    ASSERT_TRUE(controller.BuildPathPointPreview(&source, &manual, 192, 50, 240, nullptr));
    const TDliAutomation& preview = controller.PathPreviewAutomations().GetItem(1);
    // Only the selected key changes; the leader's first key keeps its line and value.
    EXPECT_EQ(Points(preview.GetTrack(0)), (std::vector<std::pair<int, int>>{{0, 100}, {50, 240}}));
    // The follower 20 to the right may only keep 255 - 240 = 15.
    EXPECT_EQ(Points(preview.GetTrack(1)), (std::vector<std::pair<int, int>>{{0, 115}, {50, 255}}));
    // The empty track takes the leader's points as they are, with no offset.
    EXPECT_EQ(Points(preview.GetTrack(2)), (std::vector<std::pair<int, int>>{{0, 100}, {50, 240}}));
    // SIZEP0 keeps its own values, since only horizontal positions follow the leader.
    EXPECT_EQ(Points(preview.GetTrack(3)), (std::vector<std::pair<int, int>>{{0, 1}, {50, 3}}));
    // The preview works on a copy, so the path in the source still ends at 150.
    EXPECT_EQ(Points(source.GetItem(1).GetTrack(0)), (std::vector<std::pair<int, int>>{{0, 100}, {50, 150}}));
    EXPECT_TRUE(controller.PathPreviewActive());
    EXPECT_EQ(controller.PathPreviewLine(), 50);
    EXPECT_EQ(controller.PathPreviewValue(), 240);
    const TDliColorEntry* last = EntryAt(controller.PathPreviewProgram(), 50);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->PmgRegisterValues[dprHPOSP0], 240);
    EXPECT_EQ(last->PmgRegisterValues[dprHPOSP1], 255);

    // Moving the first point down moves the automation's start; values are taken as bytes.
    controller.SelectPathPoint(0);
    // 256 + 90 is 346, whose low byte is 90. The preview starts again from the source and not from
    // the previous preview, so the end key is back at 150 and the follower has its full distance
    // of 20: 90 + 20 = 110 and 150 + 20 = 170.
    ASSERT_TRUE(controller.BuildPathPointPreview(&source, &manual, 192, 8, 256 + 90, nullptr));
    const TDliAutomation& moved = controller.PathPreviewAutomations().GetItem(1);
    EXPECT_EQ(moved.StartLine(), 8);
    EXPECT_EQ(moved.EndLine(), 50);
    EXPECT_EQ(Points(moved.GetTrack(1)), (std::vector<std::pair<int, int>>{{8, 110}, {50, 170}}));

    // Closing the editor ends the drag, empties the preview and drops the index to -1, whatever
    // index is passed with it.
    controller.SetPathEditor(false, 1, 0);
    EXPECT_FALSE(controller.PathPreviewActive());
    EXPECT_FALSE(controller.PathDragActive());
    EXPECT_EQ(controller.PathAutomationIndex(), -1);
    EXPECT_EQ(controller.PathPreviewAutomations().Count(), 0);
    EXPECT_EQ(controller.PathPreviewProgram().Count(), 0);
}

TEST(DliWorkspaceController, PathPointPreviewNeedsAPathWithAMovablePoint)
{
    TDliAutomationCollection source;
    AddPath(source);
    TDliAutomationCollection oneKey;
    AddPath(oneKey);
    // Deleting the second key leaves the leader with a single point, too few for a path.
    oneKey.GetItem(1).GetTrack(0).DeletePoint(1);
    TDliAutomationCollection colourLeader;
    AddPath(colourLeader);
    colourLeader.GetItem(1).GetTrack(0).SetTarget(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLBK));
    struct Case { const TDliAutomationCollection* Source; int Automation, Point; };
    const Case cases[] = {
        {&source, 0, 1},       // a gradient
        {&source, 2, 0},       // no such automation
        {&source, 1, 2},       // no such point
        {&oneKey, 1, 0},       // a leader of one key
        {&colourLeader, 1, 0}, // a leader that is no PMG register
        {nullptr, 1, 0},
    };
    for (const Case& c : cases) {
        // Each case has a new controller, so an inactive preview cannot be the result of an
        // earlier refusal.
        TDliWorkspaceController controller;
        controller.SetPathEditor(true, c.Automation, c.Point);
        EXPECT_FALSE(controller.BuildPathPointPreview(c.Source, nullptr, 192, 10, 10, nullptr))
            << c.Automation << " " << c.Point;
        EXPECT_FALSE(controller.PathPreviewActive());
        EXPECT_EQ(controller.PathPreviewAutomations().Count(), 0);
    }
}

TEST(DliWorkspaceController, PresetPreviewAddsTheAutomationToACopy)
{
    TDliAutomationCollection screen;
    TDliAutomation& own = screen.Add(TDliAutomationKind::dakColorGradient, "own");
    own.AddTrack(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLPF0)).AddPoint(0, 0x22);
    screen.Add(TDliAutomationKind::dakColorGradient, "off").SetEnabled(false);
    TDliColorProgram manual;
    TDliAutomation preset(TDliAutomationKind::dakColorGradient, "preset");
    preset.SetStartLine(0);
    preset.SetEndLine(3);
    preset.AddTrack(TDliAutomationTarget::ForColor(TAtariColorRegister::acrCOLBK)).AddPoint(0, 0x44);

    TDliWorkspaceController controller;
    // A height of 0, and then a null manual program, must leave the preview inactive rather than
    // half built.
    controller.BuildPresetPreview(&preset, &screen, &manual, 0, nullptr);
    EXPECT_FALSE(controller.PresetPreviewActive());
    controller.BuildPresetPreview(&preset, &screen, nullptr, 192, nullptr);
    EXPECT_FALSE(controller.PresetPreviewActive());

    controller.BuildPresetPreview(&preset, &screen, &manual, 192, nullptr);
    ASSERT_TRUE(controller.PresetPreviewActive());
    // The copy holds the screen's two automations, the disabled one included, with the preset
    // added last at index 2; the screen's own count stays at 2.
    EXPECT_EQ(controller.PresetPreviewAutomations().Count(), 3);
    EXPECT_EQ(controller.PresetPreviewAutomations().GetItem(2).Name(), "preset");
    EXPECT_EQ(screen.Count(), 2);
    const TDliColorEntry* first = EntryAt(controller.PresetPreviewProgram(), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->RegisterMask.Contains(TAtariColorRegister::acrCOLBK));
    EXPECT_EQ(first->RegisterValues[TAtariColorRegister::acrCOLPF0], 0x22);
    EXPECT_EQ(first->RegisterValues[TAtariColorRegister::acrCOLBK], 0x44);

    controller.ClearPresetPreview();
    EXPECT_FALSE(controller.PresetPreviewActive());
    EXPECT_EQ(controller.PresetPreviewProgram().Count(), 0);
}

TEST(DliWorkspaceController, WindowRefreshReachesVisibleWindowsInOrder)
{
    std::vector<std::string> calls;
    // Makes a port that records its name and the image height it receives. The name is captured by
    // value because the port outlives this call, while the list is shared by reference so that the
    // order across windows can be seen.
    const auto window = [&](const std::string& AName, bool AVisible) {
        TDliWindowPort port;
        port.IsVisible = [AVisible] { return AVisible; };
        port.UpdateData = [&calls, AName](const TDliWindowData& AData) {
            calls.push_back(AName + ":" + std::to_string(AData.ImageHeight));
        };
        return port;
    };
    const TDliWindowPort colours = window("colours", true), gradients = window("gradients", false),
                         paths = window("paths", true);
    TDliWindowPort blind = window("blind", true);
    // With no visibility callback a window counts as hidden, so the refresh must skip it without
    // calling the empty function.
    blind.IsVisible = nullptr;
    const TDliWindowPort empty;
    const TAtariColorRegisters regs;
    const TDliPmgRegisters pmg;

    TDliWorkspaceController::RefreshVisibleWindows(&colours, &gradients, &paths,
                                                   {nullptr, regs, pmg, 192, nullptr, nullptr, std::nullopt});
    // A null port, one without a visibility callback and one without any callbacks are all passed
    // over, so nothing with height 100 is recorded.
    TDliWorkspaceController::RefreshVisibleWindows(nullptr, &blind, &empty,
                                                   {nullptr, regs, pmg, 100, nullptr, nullptr, std::nullopt});
    // A direct update does not ask whether the window is visible: the hidden gradients window
    // still gets height 50. The next two calls show that an empty port and a null one are ignored.
    TDliWorkspaceController::UpdateWindow(&gradients, {nullptr, regs, pmg, 50, nullptr, nullptr, std::nullopt});
    TDliWorkspaceController::UpdateWindow(&empty, {nullptr, regs, pmg, 50, nullptr, nullptr, std::nullopt});
    TDliWorkspaceController::UpdateWindow(nullptr, {nullptr, regs, pmg, 50, nullptr, nullptr, std::nullopt});
    EXPECT_EQ(calls, (std::vector<std::string>{"colours:192", "paths:192", "gradients:50"}));
}

} // namespace
} // namespace orvik::dli_workspace_controller_tests
