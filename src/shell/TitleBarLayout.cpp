/*
 * Turns a title strip's bounds into button rectangles, tells which button lies under a point, and
 * converts cursor movement into window positions. GemTitleBoxesFor picks the boxes that
 * LayoutGemTitleStrip places, and the resulting layout is what TitleStripBoxAt searches. Absent
 * buttons keep empty rectangles, which the hit test can therefore never match. TDockDragTracker is
 * independent of the layouts and expects Press, then any number of Move calls, then Release or
 * Cancel.
 */
#include "shell/TitleBarLayout.h"

#include <algorithm>

namespace orvik {

TGemTitleBoxes GemTitleBoxesFor(const TBorderIcons& icons, TFormBorderStyle style)
{
    TGemTitleBoxes boxes;
    boxes.Close = icons.SystemMenu;
    boxes.Maximize = icons.Maximize && (style == TFormBorderStyle::bsSizeable || style == TFormBorderStyle::bsSizeToolWin);
    boxes.Minimize = icons.Minimize && (style == TFormBorderStyle::bsSingle || style == TFormBorderStyle::bsSizeable);
    return boxes;
}

// Right and bottom edges are excluded, so touching rectangles never share a point: a span from 0
// to 10 holds 9 but not 10.
bool RectContains(const TRect& rect, TPoint point)
{
    return point.X >= rect.Left && point.X < rect.Right && point.Y >= rect.Top && point.Y < rect.Bottom;
}

namespace {

TRect UnionOf(const TRect& a, const TRect& b)
{
    // Empty rectangles are left out, otherwise the still empty starting area would pull its own
    // coordinates into the union.
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

} // namespace

TTitleStripLayout LayoutGemTitleStrip(const TRect& bar, const TGemTitleBoxes& boxes, bool hasDock,
                                      std::int32_t developerWidth)
{
    TTitleStripLayout layout;
    if (bar.IsEmpty()) return layout;
    const std::int32_t h = bar.Height();
    // A bar 24 high gives size 14, margin 8 and a top offset of 5.
    const std::int32_t size = std::clamp(h - 10, 10, 16);
    const std::int32_t margin = std::clamp(h / 3, 6, 10);
    const std::int32_t top = bar.Top + (h - size) / 2;
    if (hasDock) layout.Dock = {bar.Left + margin, top, bar.Left + margin + size, top + size};

    std::int32_t right = bar.Right - margin;
    TRect area;
    for (auto [present, target] : {std::pair{boxes.Close, &layout.Close}, {boxes.Maximize, &layout.Maximize},
                                   {boxes.Minimize, &layout.Minimize}}) {
        // A missing box does not move right, so the following ones close up without a gap.
        if (!present) continue;
        *target = {right - size, top, right, top + size};
        area = UnionOf(area, *target);
        right -= size + 4;
    }
    if (developerWidth > 0) {
        layout.Developer = {right - developerWidth, top, right, top + size};
        area = UnionOf(area, layout.Developer);
    }
    // Adds 4 pixels of space before the leftmost button; with no button on the right the area
    // stays empty.
    if (!area.IsEmpty()) layout.RightArea = {area.Left - 4, bar.Top, bar.Right, bar.Bottom};
    return layout;
}

TTitleStripLayout LayoutNativeTitleStrip(const TRect& bar, bool hasDock, std::int32_t dockWidth,
                                         std::int32_t developerWidth)
{
    TTitleStripLayout layout;
    if (bar.IsEmpty()) return layout;
    if (hasDock) layout.Dock = {bar.Left, bar.Top, bar.Left + dockWidth, bar.Bottom};
    if (developerWidth > 0) {
        layout.Developer = {bar.Right - developerWidth, bar.Top, bar.Right, bar.Bottom};
        layout.RightArea = layout.Developer;
    }
    return layout;
}

// The developer button is not tested, so a point on it gives gtbkNone.
TGemTitleButtonKind TitleStripBoxAt(const TTitleStripLayout& layout, TPoint point)
{
    if (RectContains(layout.Close, point)) return TGemTitleButtonKind::gtbkClose;
    if (RectContains(layout.Maximize, point)) return TGemTitleButtonKind::gtbkMaximize;
    if (RectContains(layout.Minimize, point)) return TGemTitleButtonKind::gtbkMinimize;
    if (RectContains(layout.Dock, point)) return TGemTitleButtonKind::gtbkDock;
    return TGemTitleButtonKind::gtbkNone;
}

void TDockDragTracker::Press(TPoint cursor, TPoint windowOrigin)
{
    FPressed = true;
    FDragging = false;
    FPressCursor = cursor;
    FStartOrigin = windowOrigin;
}

bool TDockDragTracker::Move(TPoint cursor, TPoint& windowOrigin, bool& began)
{
    began = false;
    if (!FPressed) return false;
    // Applies only before the drag has begun; afterwards, returning to the press point still moves
    // the window back.
    if (!FDragging && cursor == FPressCursor) return false;
    // Measured from the press rather than the previous move, so errors cannot add up. Press at
    // (100, 50) with the window at (80, 40), and a cursor at (103, 48) gives (83, 38).
    windowOrigin = {FStartOrigin.X + cursor.X - FPressCursor.X, FStartOrigin.Y + cursor.Y - FPressCursor.Y};
    began = !FDragging;
    FDragging = true;
    return true;
}

bool TDockDragTracker::Release()
{
    // Read before the flags are cleared, so a second Release or Cancel returns false.
    const bool dragging = FDragging;
    FPressed = false;
    FDragging = false;
    return dragging;
}

bool TDockDragTracker::Cancel() { return Release(); }

} // namespace orvik
