#pragma once
// Geometry of a scrolled canvas: zoom steps, zooming about the mouse, centring, scrolling a
// rectangle into view, the visible cell range, the keyboard cursor, the view pan and the keyboard
// editing commands. The graphics canvas and the character and tile grids share these routines;
// they see their controls only through ICanvasScrollView.
#include "canvas/EditorKeyAction.h"
#include "model/Geometry.h"
#include "platform/Color.h"

#include <cstdint>
#include <functional>

namespace orvik {

class TCanvas;
class TPixelImage;

// A scroll box with one content control (the paint box) inside it. "Client" is the visible area
// of the scroll box, "content" the paint box's own coordinates, "screen" global coordinates.
// A position outside 0..ScrollMaximum is clamped by the view.
class ICanvasScrollView {
public:
    virtual ~ICanvasScrollView() = default;

    virtual std::int32_t ClientWidth() const = 0;
    virtual std::int32_t ClientHeight() const = 0;

    virtual std::int32_t HorzPosition() const = 0;
    virtual std::int32_t VertPosition() const = 0;
    virtual void SetHorzPosition(std::int32_t AValue) = 0;
    virtual void SetVertPosition(std::int32_t AValue) = 0;
    // The largest scroll position (0 when everything fits).
    virtual std::int32_t HorzMaximum() const = 0;
    virtual std::int32_t VertMaximum() const = 0;
    // The scrolled extent: the width and height of everything the box scrolls through.
    virtual void SetScrollRange(std::int32_t AHorzRange, std::int32_t AVertRange) = 0;

    // The paint box in client coordinates (moves with the scroll positions).
    virtual TRect ContentRect() const = 0;
    // Places the paint box with its top left at a client point (at the current scroll positions).
    virtual void SetContentPosition(TPoint AClientPoint) = 0;
    virtual void SetContentSize(std::int32_t AWidth, std::int32_t AHeight) = 0;

    virtual TPoint ClientToScreen(TPoint APoint) const = 0;
    virtual TPoint ScreenToClient(TPoint APoint) const = 0;
    virtual TPoint ContentToScreen(TPoint APoint) const = 0;
    virtual TPoint ScreenToContent(TPoint APoint) const = 0;

    // Repaints a rectangle of the paint box later, without erasing it first.
    virtual void InvalidateContent(const TRect& ARect) = 0;
    // Repaints the whole scroll box with its children.
    virtual void InvalidateAll() = 0;
    // Fills the visible area with the box's background colour; nothing before the window exists.
    virtual void FillBackground() = 0;
    // Holds back repainting while a zoom changes size and positions together.
    virtual void SetRedrawEnabled(bool AEnabled) = 0;

    // The paint box keeps the mouse while a view pan runs, with the four-way move cursor.
    virtual void SetMouseCapture(bool ACapture) = 0;
    virtual bool HasMouseCapture() const = 0;
    virtual void SetPanCursor(bool AActive) = 0;
};

// Where the keyboard focus is, seen from the canvas.
enum class TCanvasFocus : std::uint8_t { cfNone, cfCanvas, cfOther };

struct TViewPanState {
    bool Active = false;
    TPoint StartMouse; // screen coordinates
    std::int32_t StartHorz = 0;
    std::int32_t StartVert = 0;
};

struct TZoomAnchor {
    TPoint ClientPoint;
    double ImageX = 0.0; // image pixels, fractional
    double ImageY = 0.0;
};

// Zoom combo index 0..7 and its factor.
inline constexpr std::int32_t ZoomStepCount = 8;
std::int32_t ZoomFactorOfIndex(std::int32_t AIndex, std::int32_t ADefault);
// A factor that is not a step (16 included) gives index 5.
std::int32_t ZoomIndexOfFactor(std::int32_t AFactor);
std::int32_t StepZoomIndexByWheel(std::int32_t AIndex, std::int32_t ACount, std::int32_t AWheelDelta);

// Null views are allowed everywhere below and make the routine do nothing (or report so).
bool IsPointInScrollBox(const ICanvasScrollView* AView, TPoint AScreenPoint);
bool CaptureZoomAnchor(const ICanvasScrollView* AView, TPoint AScreenMouse, std::int32_t APixelWidth,
                       std::int32_t APixelHeight, TZoomAnchor& AAnchor);
void ApplyZoomAnchor(ICanvasScrollView* AView, TPoint AScreenMouse, std::int32_t APixelWidth,
                     std::int32_t APixelHeight, const TZoomAnchor& AAnchor);
void CenterViewOnCell(ICanvasScrollView* AView, std::int32_t ACellX, std::int32_t ACellY, std::int32_t ACellWidth,
                      std::int32_t ACellHeight, std::int32_t AColumns, std::int32_t ARows);
// ARect is in paint box coordinates; APadding holds the margin of each side of the client area.
// One call scrolls at most two half-pages per direction, so a far rectangle may need more calls.
bool EnsureRectVisible(ICanvasScrollView* AView, const TRect& ARect, const TRect& APadding);
TRect VisibleCellRange(const ICanvasScrollView* AView, std::int32_t AColumns, std::int32_t ARows,
                       std::int32_t ACellWidth, std::int32_t ACellHeight);
void FillScrollBoxBackground(ICanvasScrollView* AView);
// Leaves room around the cell for the cursor frame and the brush outline.
void InvalidatePixelCellRect(ICanvasScrollView* AView, TPoint ACell, std::int32_t AImageWidth,
                             std::int32_t AImageHeight, TPoint AOffset, std::int32_t APixelWidth,
                             std::int32_t APixelHeight);

// Keyboard cursor.
void EnsureCursorInRect(TPoint& ACursor, bool& AValid, const TRect& AVisibleRect, std::int32_t AImageWidth,
                        std::int32_t AImageHeight);
// False only when the old cursor was valid and stays where it was.
bool MoveCursorBy(TPoint& ACursor, bool& AValid, TPoint ADelta, std::int32_t AImageWidth, std::int32_t AImageHeight,
                  TPoint& AOldCursor, bool& AOldValid);
void PaintKeyboardCursorRect(TCanvas& ACanvas, TPoint ACursor, bool AValid, TColor AColor, std::int32_t APixelWidth,
                             std::int32_t APixelHeight);

bool IsFocusOnCanvas(TCanvasFocus AFocus);

using TEditorKeySimpleCallback = std::function<void()>;
using TEditorKeyCommandCallback = std::function<void(TEditorKeyCommand ACommand)>;
using TEditorKeyMoveCursorCallback =
    std::function<void(std::int32_t ADeltaX, std::int32_t ADeltaY, bool ADrawWhileMoving)>;
using TEditorKeyPointCallback = std::function<void(TPoint APoint)>;
using TEditorKeySelectIndexCallback = std::function<void(std::int32_t AIndex)>;

// Empty slots are skipped.
struct TEditorKeyCallbacks {
    TEditorKeyCommandCallback EditCommand;
    TEditorKeySimpleCallback CancelTransientState;
    TEditorKeySimpleCallback UpdateSlotPanels;
    TEditorKeySelectIndexCallback SelectTool;
    TEditorKeyMoveCursorCallback MoveKeyboardCursor;
    TEditorKeySimpleCallback DrawAtKeyboardCursor;
    TEditorKeySimpleCallback EnsureKeyboardCursor;
    TEditorKeyPointCallback ApplyToolAtPixel;
    TEditorKeySimpleCallback PushUndo;
    TEditorKeySimpleCallback InvalidateViews;
    TEditorKeySimpleCallback UpdateStatus;
};

// Returns whether the key was taken; an untaken key passes on to the next handler.
bool HandleEditorKeyAction(TCanvasFocus AFocus, TPixelImage* AImage, const TEditorKeyCallbacks& ACallbacks,
                           TPoint& AKeyboardCursor, bool& AModified, bool& AStrokeUndoPushed,
                           std::uint8_t& AMaskToolValue, std::int32_t& AActiveSlot, bool AEditingMask,
                           const TEditorKeyAction& AAction, std::int32_t AMaxColorSlot);

// View pan over the paint box: AClientX, AClientY are paint box coordinates of the press; later
// positions are screen coordinates.
void BeginPanState(ICanvasScrollView* AView, std::int32_t AClientX, std::int32_t AClientY, TViewPanState& APan);
void UpdatePanState(ICanvasScrollView* AView, std::int32_t AScreenX, std::int32_t AScreenY, TViewPanState& APan);
void EndPanState(ICanvasScrollView* AView, TViewPanState& APan);

} // namespace orvik
