/*
 * Holds the canvas-side state of the DLI features: switches, highlighted lines, marker drag, path
 * editor, two previews and the marker hint. The plain setters keep related fields in step, so that
 * clearing one group resets its flags, lines and entries together. The previews work on
 * collections and programs the controller owns: a source is assigned into the collection, changed
 * there, and merged with the manual program into the preview program. A path drag needs a visible
 * editor with a chosen point, and hiding the editor ends both the drag and its preview. Marker
 * entries are held as bare pointers, so they must be dropped here before their program destroys
 * them.
 */
#include "dli_pmg/DliWorkspaceController.h"

#include <algorithm>
#include <array>

namespace orvik {

TDliWorkspaceController::TDliWorkspaceController()
    : FPathPreviewAutomations(std::make_unique<TDliAutomationCollection>()),
      FPathPreviewProgram(std::make_unique<TDliColorProgram>()),
      FPresetPreviewAutomations(std::make_unique<TDliAutomationCollection>()),
      FPresetPreviewProgram(std::make_unique<TDliColorProgram>())
{
    // Must run after the four preview objects exist, because the clearing calls inside dereference
    // them without a check.
    Reset();
}

void TDliWorkspaceController::Reset()
{
    FOverlayVisible = true;
    FTimingBarVisible = true;
    ClearHighlight();
    EndMarkerDrag();
    // Also ends a path drag and empties the path preview, so neither needs its own call here.
    SetPathEditor(false, -1, -1);
    ClearPresetPreview();
    ClearMarkerHint();
}

void TDliWorkspaceController::SetHighlight(int AStartLine, int AEndLine)
{
    if (AStartLine < 0 || AStartLine >= AEndLine) {
        ClearHighlight();
        return;
    }
    FHighlightStartLine = AStartLine;
    FHighlightEndLine = AEndLine;
    FHighlightVisible = true;
    // Each new range starts in the lit phase, so it shows at once rather than after the next
    // toggle.
    FHighlightBlinkOn = true;
}

void TDliWorkspaceController::ClearHighlight()
{
    FHighlightVisible = false;
    FHighlightBlinkOn = false;
    FHighlightStartLine = -1;
    FHighlightEndLine = -1;
}

void TDliWorkspaceController::ToggleHighlightBlink()
{
    if (FHighlightVisible) FHighlightBlinkOn = !FHighlightBlinkOn;
}

void TDliWorkspaceController::BeginMarkerDrag(TDliColorEntry* AEntry, int ALine)
{
    FDragEntry = AEntry;
    // A null entry starts no drag, and later line updates and undo marks are then ignored.
    FDraggingMarker = AEntry != nullptr;
    FDragOriginalLine = ALine;
    FDragLastLine = ALine;
    // Cleared for each drag, so an undo mark left from the drag before does not count for this
    // one.
    FDragUndoPushed = false;
}

void TDliWorkspaceController::UpdateMarkerDragLine(int ALine)
{
    if (FDraggingMarker) FDragLastLine = ALine;
}

void TDliWorkspaceController::MarkDragUndoPushed()
{
    if (FDraggingMarker) FDragUndoPushed = true;
}

void TDliWorkspaceController::EndMarkerDrag()
{
    FDraggingMarker = false;
    FDragEntry = nullptr;
    FDragOriginalLine = -1;
    FDragLastLine = -1;
    FDragUndoPushed = false;
}

void TDliWorkspaceController::SetPathEditor(bool AVisible, int AAutomationIndex, int APointIndex)
{
    FPathEditorVisible = AVisible;
    if (AVisible) {
        FPathAutomationIndex = AAutomationIndex;
        FPathPointIndex = APointIndex;
        return;
    }
    FPathAutomationIndex = -1;
    FPathPointIndex = -1;
    EndPathDrag();
    ClearPathPreview();
}

void TDliWorkspaceController::SelectPathPoint(int APointIndex)
{
    if (FPathEditorVisible) FPathPointIndex = APointIndex;
}

int TDliWorkspaceController::ConstrainPathPointLine(const TDliAutomationTrack* ATrack, int APointIndex,
                                                    int ARequestedLine, int AImageHeight)
{
    const int lastLine = std::max(AImageHeight - 1, 0);
    if (ATrack == nullptr || ATrack->Count() < 2 || APointIndex < 0 || APointIndex >= ATrack->Count())
        return std::clamp(ARequestedLine, 0, lastLine);
    const int lower = APointIndex == 0 ? 0 : ATrack->GetPoint(APointIndex - 1).Line + 1;
    const int upper = APointIndex == ATrack->Count() - 1
                          ? lastLine
                          : std::min(ATrack->GetPoint(APointIndex + 1).Line - 1, lastLine);
    // The upper bound wins if the bounds cross, as when the previous point lies below the image;
    // std::clamp would be undefined there.
    return std::min(std::max(ARequestedLine, lower), upper);
}

void TDliWorkspaceController::BeginPathDrag()
{
    FPathDragActive = FPathEditorVisible && FPathPointIndex >= 0;
}

void TDliWorkspaceController::EndPathDrag()
{
    FPathDragActive = false;
}

void TDliWorkspaceController::BeginPathPreview(const TDliAutomationCollection* ASource)
{
    ClearPathPreview();
    if (ASource == nullptr) return;
    FPathPreviewAutomations->Assign(ASource);
    FPathPreviewActive = true;
}

void TDliWorkspaceController::UpdatePathPreview(int ALine, int AValue)
{
    if (!FPathPreviewActive) return;
    FPathPreviewLine = ALine;
    FPathPreviewValue = AValue;
}

bool TDliWorkspaceController::BuildPathPointPreview(const TDliAutomationCollection* ASource,
                                                    const TDliColorProgram* AManualProgram, int ALineCount, int ALine,
                                                    int AValue, const TAtariPalette* APalette)
{
    using enum TDliAutomationTargetKind;
    // Starts again from ASource on each call, so successive drag steps do not add up.
    BeginPathPreview(ASource);
    TDliAutomation* path = nullptr;
    if (FPathPreviewActive && FPathAutomationIndex >= 0 && FPathAutomationIndex < FPathPreviewAutomations->Count())
        path = &FPathPreviewAutomations->GetItem(FPathAutomationIndex);
    // The order matters: the track count is tested before track 0 is read. Any failed test drops
    // the preview just begun.
    if (path == nullptr || path->Kind() != TDliAutomationKind::dakPmgPath || path->TrackCount() < 1 ||
        path->GetTrack(0).Target().Kind != datPmgRegister || path->GetTrack(0).Count() < 2 ||
        FPathPointIndex < 0 || FPathPointIndex >= path->GetTrack(0).Count()) {
        ClearPathPreview();
        return false;
    }
    TDliAutomationTrack& leader = path->GetTrack(0);
    // The limit of 7 also keeps the register a valid index into the eight offsets.
    const auto isHposFollower = [&](int ATrack) {
        const TDliAutomationTarget& target = path->GetTrack(ATrack).Target();
        return target.Kind == datPmgRegister && static_cast<int>(target.PmgRegister) <= 7;
    };

    std::array<int, 8> offsets{};
    // Distances are taken before the leader changes; otherwise dragging its first point would
    // alter them. A leader starting at 100 and a follower at 108 give 8.
    const int leaderFirst = leader.GetPoint(0).Value;
    for (int t = 1; t < path->TrackCount(); ++t)
        if (isHposFollower(t) && path->GetTrack(t).Count() > 0)
            offsets[static_cast<std::size_t>(path->GetTrack(t).Target().PmgRegister)] =
                path->GetTrack(t).GetPoint(0).Value - leaderFirst;

    // The value keeps its low eight bits, so 256 becomes 0, while the line is clamped.
    // Neighbouring points are not consulted; ConstrainPathPointLine does that separately.
    leader.UpdatePoint(FPathPointIndex, static_cast<std::uint16_t>(std::clamp(ALine, 0, 65535)),
                       static_cast<std::uint8_t>(AValue & 0xFF));

    int minValue = 255, maxValue = 0;
    for (int i = 0; i < leader.Count(); ++i) {
        minValue = std::min<int>(minValue, leader.GetPoint(i).Value);
        maxValue = std::max<int>(maxValue, leader.GetPoint(i).Value);
    }
    for (int t = 1; t < path->TrackCount(); ++t) {
        if (!isHposFollower(t)) continue;
        TDliAutomationTrack& follower = path->GetTrack(t);
        // One offset serves the whole track, so its shape matches the leader's. If the leader
        // peaks at 250, an offset of 8 shrinks to 5 and the follower peaks at 255.
        const int offset =
            std::clamp(offsets[static_cast<std::size_t>(follower.Target().PmgRegister)], -minValue, 255 - maxValue);
        // The follower's own points are replaced by one per leader point, on the same lines.
        follower.Clear();
        for (int i = 0; i < leader.Count(); ++i)
            follower.AddPoint(leader.GetPoint(i).Line, static_cast<std::uint8_t>(leader.GetPoint(i).Value + offset));
    }
    // Dragging an end point moves the automation's span too.
    path->SetStartLine(leader.GetPoint(0).Line);
    path->SetEndLine(leader.GetPoint(leader.Count() - 1).Line);

    BuildPathPreviewProgram(AManualProgram, ALineCount, APalette);
    // Takes effect only while the preview is active, hence after BeginPathPreview.
    UpdatePathPreview(ALine, AValue);
    return true;
}

void TDliWorkspaceController::BuildPathPreviewProgram(const TDliColorProgram* AManualProgram, int ALineCount,
                                                      const TAtariPalette* APalette)
{
    // Emptied even without an active preview, so no earlier merge stays visible.
    FPathPreviewProgram->Clear();
    if (FPathPreviewActive)
        MergeDliAutomations(AManualProgram, FPathPreviewAutomations.get(), ALineCount, FPathPreviewProgram.get(),
                            APalette, nullptr);
}

void TDliWorkspaceController::ClearPathPreview()
{
    FPathPreviewActive = false;
    FPathPreviewLine = -1;
    FPathPreviewValue = 0;
    FPathPreviewProgram->Clear();
    FPathPreviewAutomations->Clear();
}

void TDliWorkspaceController::BuildPresetPreview(const TDliAutomation* AAutomation,
                                                 const TDliAutomationCollection* ASource,
                                                 const TDliColorProgram* AManualProgram, int ALineCount,
                                                 const TAtariPalette* APalette)
{
    ClearPresetPreview();
    // Missing input or a screen without lines leaves the preview cleared and inactive.
    if (AAutomation == nullptr || ASource == nullptr || AManualProgram == nullptr || ALineCount <= 0) return;
    FPresetPreviewAutomations->Assign(ASource);
    // The candidate joins the existing automations in the preview collection, so the merge covers
    // them together.
    FPresetPreviewAutomations->AddCopy(AAutomation);
    MergeDliAutomations(AManualProgram, FPresetPreviewAutomations.get(), ALineCount, FPresetPreviewProgram.get(),
                        APalette, nullptr);
    FPresetPreviewActive = true;
}

void TDliWorkspaceController::ClearPresetPreview()
{
    FPresetPreviewActive = false;
    FPresetPreviewProgram->Clear();
    FPresetPreviewAutomations->Clear();
}

bool TDliWorkspaceController::HintShownFor(const TDliColorEntry* AEntry) const
{
    // The null test matters because FHintEntry is itself null when no hint is shown.
    return FHintShown && AEntry != nullptr && AEntry == FHintEntry;
}

bool TDliWorkspaceController::QueueMarkerHint(TDliColorEntry* AEntry, TPoint AScreenPos)
{
    if (AEntry == nullptr) return false;
    // The position follows the pointer even when the entry is already pending; only a newly queued
    // entry returns true.
    FPendingHintScreenPos = AScreenPos;
    if (AEntry == FPendingHintEntry) return false;
    FHintEntry = nullptr;
    FHintShown = false;
    FPendingHintEntry = AEntry;
    return true;
}

bool TDliWorkspaceController::ShowPendingHint()
{
    if (FPendingHintEntry == nullptr) return false;
    // The pending entry moves to the shown one, so a second call without a new queue returns
    // false.
    FHintEntry = FPendingHintEntry;
    FPendingHintEntry = nullptr;
    FHintShown = true;
    return true;
}

void TDliWorkspaceController::CancelPendingHint()
{
    // A hint already shown stays, as does the stored position.
    FPendingHintEntry = nullptr;
}

void TDliWorkspaceController::ClearMarkerHint()
{
    FHintEntry = nullptr;
    FPendingHintEntry = nullptr;
    FPendingHintScreenPos = {};
    FHintShown = false;
}

void TDliWorkspaceController::UpdateWindow(const TDliWindowPort* AWindow, const TDliWindowData& AData)
{
    // Calling an empty std::function throws, so the callback is tested first.
    if (AWindow != nullptr && AWindow->UpdateData) AWindow->UpdateData(AData);
}

void TDliWorkspaceController::RefreshVisibleWindows(const TDliWindowPort* AColorWindow,
                                                    const TDliWindowPort* AGradientWindow,
                                                    const TDliWindowPort* APathWindow, const TDliWindowData& AData)
{
    for (const TDliWindowPort* window : {AColorWindow, AGradientWindow, APathWindow})
        if (window != nullptr && window->IsVisible && window->IsVisible()) UpdateWindow(window, AData);
}

} // namespace orvik
