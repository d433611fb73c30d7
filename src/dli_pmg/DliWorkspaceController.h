#pragma once
// What the DLI features keep about the graphics canvas besides the documents: the overlay and
// timing bar switches, the highlighted line range, a marker being dragged, the P/M path shown on
// the canvas with its drag preview, the preview of an automation preset, and the marker hint.
// A plain state object: it draws nothing; the DLI feature coordinator owns and changes it.
#include "model/AtariColorRegisters.h"
#include "model/DliAutomation.h"
#include "model/DliColorProgram.h"
#include "model/DliHandlerTiming.h"
#include "model/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace orvik {

class TAtariPalette;

// What a DLI window shows: the screen's registers before the program, its height, the manual
// program and the automations. Nothing is owned.
struct TDliWindowData {
    const TAtariPalette* Palette = nullptr;
    TAtariColorRegisters BaseRegisters{};
    TDliPmgRegisters BasePmgRegisters{};
    int ImageHeight = 0;
    TDliColorProgram* Program = nullptr;
    TDliAutomationCollection* Automations = nullptr;
    // The DMA the exported handlers run against; none when the screen cannot be exported.
    std::optional<TDliScreenTiming> Screen;
};

// What the controller needs of one DLI window (colours, gradients or paths). Each callback is
// optional: an unassigned one counts as "not visible" or "nothing to update".
struct TDliWindowPort {
    std::function<bool()> IsVisible;
    std::function<void(const TDliWindowData& AData)> UpdateData;
};

class TDliWorkspaceController {
public:
    TDliWorkspaceController();
    TDliWorkspaceController(const TDliWorkspaceController&) = delete;
    TDliWorkspaceController& operator=(const TDliWorkspaceController&) = delete;

    void Reset();

    bool OverlayVisible() const { return FOverlayVisible; }
    void SetOverlayVisible(bool AValue) { FOverlayVisible = AValue; }
    bool TimingBarVisible() const { return FTimingBarVisible; }
    void SetTimingBarVisible(bool AValue) { FTimingBarVisible = AValue; }

    bool HighlightVisible() const { return FHighlightVisible; }
    bool HighlightBlinkOn() const { return FHighlightBlinkOn; }
    int HighlightStartLine() const { return FHighlightStartLine; }
    int HighlightEndLine() const { return FHighlightEndLine; }
    // End exclusive; an empty or negative range clears the highlight.
    void SetHighlight(int AStartLine, int AEndLine);
    void ClearHighlight();
    void ToggleHighlightBlink();

    TDliColorEntry* DragEntry() const { return FDragEntry; }
    bool DraggingMarker() const { return FDraggingMarker; }
    int DragLastLine() const { return FDragLastLine; }
    bool DragUndoPushed() const { return FDragUndoPushed; }
    // A seam for tests: the line a drag began on; the drag itself goes on from the last line.
    int DragOriginalLine() const { return FDragOriginalLine; }

    // The entry stays owned by its program.
    void BeginMarkerDrag(TDliColorEntry* AEntry, int ALine);
    void UpdateMarkerDragLine(int ALine);
    void MarkDragUndoPushed();
    void EndMarkerDrag();

    bool PathEditorVisible() const { return FPathEditorVisible; }
    int PathAutomationIndex() const { return FPathAutomationIndex; }
    int PathPointIndex() const { return FPathPointIndex; }
    bool PathDragActive() const { return FPathDragActive; }
    bool PathPreviewActive() const { return FPathPreviewActive; }
    int PathPreviewLine() const { return FPathPreviewLine; }
    int PathPreviewValue() const { return FPathPreviewValue; }
    const TDliAutomationCollection& PathPreviewAutomations() const { return *FPathPreviewAutomations; }
    const TDliColorProgram& PathPreviewProgram() const { return *FPathPreviewProgram; }
    void SetPathEditor(bool AVisible, int AAutomationIndex, int APointIndex);
    void SelectPathPoint(int APointIndex);
    // The line a path point may take: inside the image and strictly between its neighbours.
    static int ConstrainPathPointLine(const TDliAutomationTrack* ATrack, int APointIndex, int ARequestedLine,
                                      int AImageHeight);
    void BeginPathDrag();
    void EndPathDrag();
    void BeginPathPreview(const TDliAutomationCollection* ASource);
    void UpdatePathPreview(int ALine, int AValue);
    // The program shown while a path point is dragged, with the point already at its new place;
    // follower HPOS tracks keep their distance to the leader within 0..255.
    bool BuildPathPointPreview(const TDliAutomationCollection* ASource, const TDliColorProgram* AManualProgram,
                               int ALineCount, int ALine, int AValue, const TAtariPalette* APalette);
    void BuildPathPreviewProgram(const TDliColorProgram* AManualProgram, int ALineCount, const TAtariPalette* APalette);
    void ClearPathPreview();

    bool PresetPreviewActive() const { return FPresetPreviewActive; }
    const TDliAutomationCollection& PresetPreviewAutomations() const { return *FPresetPreviewAutomations; }
    const TDliColorProgram& PresetPreviewProgram() const { return *FPresetPreviewProgram; }
    void BuildPresetPreview(const TDliAutomation* AAutomation, const TDliAutomationCollection* ASource,
                            const TDliColorProgram* AManualProgram, int ALineCount, const TAtariPalette* APalette);
    void ClearPresetPreview();

    TDliColorEntry* HintEntry() const { return FHintEntry; }
    TDliColorEntry* PendingHintEntry() const { return FPendingHintEntry; }
    TPoint PendingHintScreenPos() const { return FPendingHintScreenPos; }
    bool HintShown() const { return FHintShown; }
    bool HintShownFor(const TDliColorEntry* AEntry) const;
    bool QueueMarkerHint(TDliColorEntry* AEntry, TPoint AScreenPos);
    bool ShowPendingHint();
    void CancelPendingHint();
    void ClearMarkerHint();

    static void UpdateWindow(const TDliWindowPort* AWindow, const TDliWindowData& AData);
    // Colours, gradients, paths: each that is given and visible, in this order.
    static void RefreshVisibleWindows(const TDliWindowPort* AColorWindow, const TDliWindowPort* AGradientWindow,
                                      const TDliWindowPort* APathWindow, const TDliWindowData& AData);

private:
    bool FOverlayVisible = true;
    bool FTimingBarVisible = true;
    bool FHighlightVisible = false;
    bool FHighlightBlinkOn = false;
    std::int32_t FHighlightStartLine = -1;
    std::int32_t FHighlightEndLine = -1;
    TDliColorEntry* FDragEntry = nullptr;
    bool FDraggingMarker = false;
    std::int32_t FDragOriginalLine = -1;
    std::int32_t FDragLastLine = -1;
    bool FDragUndoPushed = false;
    bool FPathEditorVisible = false;
    std::int32_t FPathAutomationIndex = -1;
    std::int32_t FPathPointIndex = -1;
    bool FPathDragActive = false;
    bool FPathPreviewActive = false;
    std::int32_t FPathPreviewLine = -1;
    std::int32_t FPathPreviewValue = 0;
    std::unique_ptr<TDliAutomationCollection> FPathPreviewAutomations;
    std::unique_ptr<TDliColorProgram> FPathPreviewProgram;
    bool FPresetPreviewActive = false;
    std::unique_ptr<TDliAutomationCollection> FPresetPreviewAutomations;
    std::unique_ptr<TDliColorProgram> FPresetPreviewProgram;
    TDliColorEntry* FHintEntry = nullptr;
    TDliColorEntry* FPendingHintEntry = nullptr;
    TPoint FPendingHintScreenPos;
    bool FHintShown = false;
};

} // namespace orvik
