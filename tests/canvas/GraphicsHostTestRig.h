/*
 * Text rows stand for images throughout: a picture goes in as strings, and pixels, mask bits and
 * the selection come back as strings, so a test can compare whole images at once. A stroke enters
 * through Drag, or through Down, Move and Up, which scale image pixels to canvas units and hand
 * the host a new set of callbacks. The host calls back into the rig, which runs the tool entries
 * with a copy of Settings and collects the resulting plans. The recorded lists and counters are
 * not reset between strokes. The callbacks hold the rig's address, so the rig must stay in place
 * while they are in use.
 */
#pragma once
// A graphics workspace host on a real editor session and canvas controller, wired the way the main
// window wires it: the pointer callbacks run the host's own tool entries, undo goes onto the
// session's stack (clearing redo), and every other callback is recorded by name.
#include "canvas/GraphicsWorkspaceHost.h"
#include "FakeScrollView.h"
#include "model/EditorSession.h"
#include "model/PictureRows.h"

#include <algorithm>
#include <string>
#include <vector>

namespace orvik::test {

// Pointer positions are given in image pixels; the rig maps them to canvas units.
inline constexpr std::int32_t RigPixelWidth = 2;
inline constexpr std::int32_t RigPixelHeight = 2;

// Asks the region about each pixel instead of drawing its bounds, so the gaps of an irregular
// selection show as '.'.
inline TPictureRows RowsOfRegion(const TSelectionRegion& ARegion, std::int32_t AWidth, std::int32_t AHeight)
{
    TPictureRows rows;
    for (std::int32_t y = 0; y < AHeight; ++y) {
        std::string row;
        for (std::int32_t x = 0; x < AWidth; ++x) row += ARegion.Contains(x, y) ? 'X' : '.';
        rows.push_back(row);
    }
    return rows;
}

// A mask-kind selection of the 'X' cells, its bounds tight around them.
inline TSelectionRegion ShapeRegion(const TPictureRows& ARows)
{
    // Starts inside out, so the first 'X' sets all four edges. At least one 'X' is needed: without
    // one the rectangle stays inverted and the loops below collect no bits.
    TRect bounds{1 << 20, 1 << 20, -1, -1};
    for (std::size_t y = 0; y < ARows.size(); ++y)
        for (std::size_t x = 0; x < ARows[y].size(); ++x)
            if (ARows[y][x] == 'X') {
                bounds.Left = std::min(bounds.Left, static_cast<std::int32_t>(x));
                bounds.Top = std::min(bounds.Top, static_cast<std::int32_t>(y));
                // Right and Bottom lie one past the last cell: an 'X' in column 1 gives Right 2.
                bounds.Right = std::max(bounds.Right, static_cast<std::int32_t>(x) + 1);
                bounds.Bottom = std::max(bounds.Bottom, static_cast<std::int32_t>(y) + 1);
            }
    // One byte per cell, row by row inside the bounds only: {"X..", "XX."} has bounds {0, 0, 2, 2}
    // and gives 1, 0, 1, 1.
    std::vector<std::uint8_t> bits;
    for (std::int32_t y = bounds.Top; y < bounds.Bottom; ++y)
        for (std::int32_t x = bounds.Left; x < bounds.Right; ++x)
            bits.push_back(ARows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == 'X' ? 1 : 0);
    return TSelectionRegion::Mask(bounds, bits);
}

struct TGraphicsHostRig {
    TEditorSession Session;
    TMainCanvasController Canvas;
    TFakeScrollView View;
    // Receives the addresses of Session, Canvas and View, so it is declared after them: they are
    // built before it and destroyed after it.
    TGraphicsWorkspaceHost Host;
    TBrushDefinition Brush; // one pixel, square
    TGraphicsToolSettings Settings;
    std::uint8_t MaskToolValue = 1;
    std::vector<std::string> Calls;
    std::vector<TGraphicsToolUiPlan> ToolPlans;
    std::vector<TRect> PreviewRects;
    int SyncCalls = 0;

    // The first row sets the width, so the rows should be equally long; an empty picture throws
    // from at(0).
    explicit TGraphicsHostRig(const TPictureRows& ARows,
                              TAtariGraphicsMode AMode = TAtariGraphicsMode::agmFourColorWide)
        : Session(static_cast<int>(ARows.at(0).size()), static_cast<int>(ARows.size())),
          Host(&Session, &Canvas, {}, {}, &View)
    {
        Session.SetGraphicsMode(AMode);
        Session.Image() = ImageFromRows(ARows, MaxPixelValueForMode(AMode));
        Session.SetActiveSlot(1);
        Brush.SetShapeKind(TBrushShapeKind::bskSquare);
        Brush.SetSize(1);
        // A pointer, so the copies of Settings made in the callbacks still see a brush size that a
        // test changes later.
        Settings.BrushDefinition = &Brush;
        // Cycles through every value, so the spray always finds points inside its disc.
        Host.SetRandomSource([n = 0](std::int32_t ARange) mutable { return n++ % ARange; });
    }

    std::int32_t Width() const { return Session.Image().Width(); }
    std::int32_t Height() const { return Session.Image().Height(); }
    TPictureRows Pixels() const { return RowsOfImage(Session.Image()); }
    TPictureRows Bits() const { return RowsOfMask(Session.Mask()); }
    // Read from the canvas, which holds the live selection; the session gets its copy only when an
    // undo step is pushed.
    TPictureRows Selection() const { return RowsOfRegion(Canvas.SelectionRegion(), Width(), Height()); }
    int UndoCount() const { return Session.UndoManager().Count(); }
    int RedoCount() const { return Session.RedoManager().Count(); }

    // The canvas selection is copied to the session before the push, so both agree when the step
    // is taken. As the redo stack is cleared here, a test can tell from a surviving redo state
    // that this callback did not run.
    TEditorMouseSimpleCallback PushUndo()
    {
        return [this] {
            Session.RedoManager().Clear();
            Session.SetSelection(Canvas.SelectionRegion());
            Session.PushUndoStep("");
        };
    }
    TGraphicsSyncCharacterDocument Sync()
    {
        return [this](bool) { ++SyncCalls; };
    }
    TEditorMouseSimpleCallback Record(std::string AName)
    {
        return [this, AName] { Calls.push_back(AName); };
    }
    int CountOf(const std::string& AName) const
    {
        return static_cast<int>(std::count(Calls.begin(), Calls.end(), AName));
    }

    // Built anew for each pointer event, but the tool lambdas read Settings and MaskToolValue only
    // when they run.
    TEditorMouseCallbacks Callbacks()
    {
        TEditorMouseCallbacks c;
        c.ClearActiveControl = Record("ClearActiveControl");
        c.BeginViewPan = [this](std::int32_t X, std::int32_t Y) { Host.BeginViewPan(X, Y); };
        c.UpdateViewPan = [this](std::int32_t X, std::int32_t Y) { Host.UpdateViewPan(X, Y); };
        c.EndViewPan = [this] { Host.EndViewPan(); };
        c.PushUndo = PushUndo();
        c.InvalidateViews = Record("InvalidateViews");
        c.UpdateStatus = Record("UpdateStatus");
        c.UpdateSlotPanels = Record("UpdateSlotPanels");
        c.InvalidateToolPreview = [this](const TRect& ARect) { PreviewRects.push_back(ARect); };
        c.ApplyToolAtPixel = [this](TPoint APoint, TShiftState AShift) {
            // A copy, so the mask value and the Shift key of this event do not stay behind in
            // Settings.
            TGraphicsToolSettings settings = Settings;
            settings.MaskValue = MaskToolValue != 0;
            settings.ShiftFill = AShift.Contains(TShiftStateItem::ssShift);
            ToolPlans.push_back(
                Host.ExecuteToolAtPixel(Host.ActiveRect(), settings, PushUndo(), Sync(), {}, nullptr, false, APoint));
        };
        // Gets both ends of the drag in one call. ShiftFill keeps whatever Settings holds, since
        // no key state is passed in.
        c.ApplyDragTool = [this](TPoint AStart, TPoint AEnd) {
            TGraphicsToolSettings settings = Settings;
            settings.MaskValue = MaskToolValue != 0;
            ToolPlans.push_back(Host.ExecuteDragToolWithPlan(Host.ActiveRect(), settings, AStart, AEnd, Sync(),
                                                             PushUndo()));
        };
        c.CaptureRectToBlock = [this](const TRect& ARect) { return Host.CaptureRectToBlock(ARect); };
        c.FreeMoveBlock = [this] { Host.FreeMoveBlock(); };
        c.ClearRectContent = [this](const TRect& ARect) { Host.ClearRectContent(ARect); };
        c.PasteBlockAt = [this](const TClipboardBlock* ABlock, std::int32_t X, std::int32_t Y, std::int32_t T) {
            Host.PasteBlockAt(ABlock, X, Y, T);
        };
        c.PasteClipboardAt = [this](std::int32_t X, std::int32_t Y, std::int32_t T) {
            Host.PasteClipboardAt(X, Y, T);
        };
        return c;
    }

    // Gives the top left corner of the pixel: {3, 1} becomes {6, 2}.
    static TPoint Mouse(TPoint APixel) { return {APixel.X * RigPixelWidth, APixel.Y * RigPixelHeight}; }

    void Down(TPoint APixel, TEditorMouseButton AButton = TEditorMouseButton::embLeft, TShiftState AShift = {})
    {
        Host.MouseDown(AButton, AShift, Mouse(APixel), Mouse(APixel), RigPixelWidth, RigPixelHeight,
                       Settings.EditPixels, Settings.Tool, MaskToolValue, Callbacks());
    }
    void Move(TPoint APixel, TShiftState AShift = {TShiftStateItem::ssLeft})
    {
        Host.MouseMove(AShift, Mouse(APixel), Mouse(APixel), RigPixelWidth, RigPixelHeight, Settings.EditPixels,
                       Settings.Tool, MaskToolValue, Callbacks());
    }
    // Ends the stroke as the main window does after a release.
    TGraphicsMouseUpPlan Up(TPoint APixel, TShiftState AShift = {})
    {
        const TGraphicsMouseUpPlan plan = Host.MouseUp(AShift, Mouse(APixel), RigPixelWidth, RigPixelHeight,
                                                       Settings.EditPixels, Settings.Tool, Callbacks());
        // Runs after MouseUp, so whatever its callbacks draw still belongs to the stroke, and for
        // whichever tool is set. Two Drag calls in a row are therefore two strokes.
        Host.FinishBrushStroke();
        return plan;
    }
    // Press at the first point, drag through the others, release at the last.
    TGraphicsMouseUpPlan Drag(const std::vector<TPoint>& APath, TShiftState AShift = {},
                              TEditorMouseButton AButton = TEditorMouseButton::embLeft)
    {
        const TShiftStateItem held =
            AButton == TEditorMouseButton::embRight ? TShiftStateItem::ssRight : TShiftStateItem::ssLeft;
        // Only the moves report the button as held; press and release pass AShift alone.
        TShiftState moving = AShift;
        moving.Include(held);
        // APath needs at least one point. A single point makes a click without moves; with more,
        // the last point gets a move and then the release.
        Down(APath.front(), AButton, AShift);
        for (std::size_t i = 1; i < APath.size(); ++i) Move(APath[i], moving);
        return Up(APath.back(), AShift);
    }
};

} // namespace orvik::test
