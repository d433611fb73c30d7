#pragma once
// The input of the two strips beside the canvas that are not painted only: the guide rulers, where
// guides of the active screen are added, dragged, selected and deleted with one undo step per real
// change, and the character header at the canvas's left, where the mouse reaches the DLI feature's
// marker drag, entry adding and colours in the graphics workspace. Also the last canvas position
// in guide coordinates (where a guide made by a command goes) and the guide commands of the icon
// bar. The controls are reached through the port.
#include "canvas/CanvasGuideController.h"
#include "canvas/CanvasGuidePresenter.h"
#include "model/CanvasGuides.h"
#include "model/Geometry.h"

#include <cstdint>
#include <functional>
#include <string>

namespace orvik {

class TDliWorkspaceController;
class TEditorSession;
struct TMainFormState;
class TWorkspaceStateController;

enum class TMainStripCursor : std::uint8_t { mscDefault, mscSizeWE, mscSizeNS, mscHand };
enum class TMainStripButton : std::uint8_t { msbLeft, msbRight, msbMiddle };

// Every slot may be empty and is then skipped; an empty query answers 1 for the pixel sizes and 0
// or none otherwise.
struct TMainCanvasGuidePort {
    // Viewport.
    std::function<std::int32_t()> PixelScreenWidth;
    std::function<std::int32_t()> PixelScreenHeight;
    std::function<TPoint()> PlayfieldOffset;
    // Where canvas point 0 of the ruler's axis lies in the ruler (x for the ruler of vertical
    // guides, y for the other); false without the canvas or the ruler.
    std::function<bool(TCanvasGuideOrientation AOrientation, std::int32_t& AOrigin)> RulerCanvasOrigin;
    // A canvas y in the character header's coordinates; false without the controls.
    std::function<bool(std::int32_t ACanvasY, std::int32_t& AHeaderY)> CanvasYToHeader;
    // Scrolls a canvas rectangle into view with 16 points to spare; AOtherAxis gets the canvas
    // coordinate of the visible centre on the axis the rectangle does not fix.
    std::function<bool(TCanvasGuideOrientation AOrientation, std::int32_t& AOtherAxis)> VisibleCanvasCentre;
    std::function<void(const TRect& ACanvasRect)> EnsureCanvasRectVisible;

    // Undo, views and status.
    std::function<void(const std::string& ADescription)> PushProjectUndo;
    std::function<void()> InvalidateGuideViews;
    std::function<void()> UpdateTopModeButtons;
    std::function<void()> UpdateCanvasSize;
    std::function<void()> UpdateStatus;
    std::function<void(const std::string& AText)> SetStatusText;
    std::function<void(const std::string& AMessage)> ShowError;
    std::function<void(TCanvasGuideOrientation AOrientation, TMainStripCursor ACursor)> SetRulerCursor;
    std::function<void(TMainStripCursor ACursor)> SetHeaderCursor;

    // The DLI feature: the entry whose marker lies at a header y (-1 for none; ALine gets the line
    // there), the entry of a line whether its marker shows or not, adding an entry at a line, a
    // marker drag, the colours of a line, the marker's hint.
    std::function<int(std::int32_t AHeaderY, int& ALine)> DliEntryIndexAtHeaderY;
    std::function<int(int ALine)> DliEntryIndexAtLine;
    std::function<void(int ALine)> AddDliEntryAtLine;
    std::function<void(int AEntryIndex, int ALine)> BeginDliMarkerDrag;
    std::function<void(std::int32_t AHeaderY)> UpdateDliMarkerDrag;
    std::function<void()> EndDliMarkerDrag;
    std::function<void(int ALine)> EditDliColors;
    std::function<void(int AEntryIndex, std::int32_t AHeaderY)> ShowDliMarkerHint;
    std::function<void()> HideDliMarkerHint;
};

inline constexpr std::int32_t CanvasGuideHitTolerance = 5;
inline constexpr std::int32_t CanvasGridHeaderHeight = 28;
inline constexpr std::int32_t CharacterHeaderMarkerWidth = 32;

class TMainCanvasGuideCoordinator {
public:
    // Raises EArgumentNilException without the session, the workspace state or the form state
    // (which keeps the tracked cursor).
    TMainCanvasGuideCoordinator(TEditorSession* ASession, TWorkspaceStateController* AWorkspaceState,
                                TDliWorkspaceController* ADliWorkspace, TMainFormState* AFormState,
                                TMainCanvasGuidePort APort);

    const TCanvasGuideController& Controller() const { return FController; }
    // The active screen's guides, or null.
    TCanvasGuideCollection* ActiveCanvasGuides() const;
    TCanvasGuideAxisMetrics AxisMetrics(TCanvasGuideOrientation AOrientation) const;

    // Rulers: ACoordinate is the mouse x on the ruler of vertical guides, y on the other.
    void RulerMouseDown(TCanvasGuideOrientation AOrientation, TMainStripButton AButton, bool ADoubleClick,
                        std::int32_t ACoordinate);
    void RulerMouseMove(TCanvasGuideOrientation AOrientation, std::int32_t ACoordinate);
    void RulerMouseUp(TCanvasGuideOrientation AOrientation, TMainStripButton AButton);
    // The ruler lost the mouse mid-drag: the guide stays where it was.
    void RulerCaptureLost();
    // Another screen became active: its guides share the old one's ids, so no guide stays grabbed
    // or hot, and the tracked canvas position is forgotten.
    void ScreenChanged();

    // Canvas position (paint-box points) of the last mouse event; outside the picture forgotten.
    void TrackCanvasGuideCursor(std::int32_t AX, std::int32_t AY);
    // Where a new guide goes: under the tracked cursor, else the middle of the picture; clamped.
    std::int32_t QueryCanvasGuidePosition(TCanvasGuideOrientation AOrientation) const;
    void SelectCanvasGuide(std::uint32_t AId);
    // After a guide command elsewhere changed the collection.
    void CanvasGuidesChanged();
    // The guides button: shows or hides the active screen's guides, one undo step.
    void ToggleCanvasGuidesCommand();

    // Character header, in its own coordinates.
    std::int32_t PlayfieldTopInCharacterHeader() const;
    bool QueryLineAtHeaderY(std::int32_t AY, int& ALine) const;
    void CharacterHeaderMouseDown(TMainStripButton AButton, bool ADoubleClick, std::int32_t AX, std::int32_t AY);
    void CharacterHeaderMouseMove(std::int32_t AX, std::int32_t AY);
    void CharacterHeaderMouseUp(TMainStripButton AButton);

private:
    std::int32_t PixelWidth() const;
    std::int32_t PixelHeight() const;
    bool ScreenLayout() const;
    bool ContentOrigin(TCanvasGuideOrientation AOrientation, std::int32_t& AOrigin) const;
    void InvalidateGuideViews();
    void ShowCanvasGuideStatus(TCanvasGuideOrientation AOrientation, std::int32_t APosition);
    void SetRulerCursor(TCanvasGuideOrientation AOrientation, TMainStripCursor ACursor);
    bool HeaderActive() const;
    bool DliOverlayVisible() const;
    // The DLI feature's entry under AY; -1 for none.
    int EntryIndexAtHeaderY(std::int32_t AY, int& ALine) const;

    TEditorSession* FSession;
    TWorkspaceStateController* FWorkspaceState;
    TDliWorkspaceController* FDliWorkspace;
    TMainCanvasGuidePort FPort;
    TMainFormState* FFormState;
    TCanvasGuideController FController;
};

} // namespace orvik
