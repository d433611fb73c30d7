/*
 * Keeps the state of a canvas scroll box in plain fields, so a test can set a view up and read
 * back what was done to it. Content points become client points through ContentRect, which
 * accounts for scrolling, and client points become screen points by adding a fixed origin. The
 * scroll setters clamp to a maximum computed from range and client size, whereas a field written
 * directly is taken as it is.
 */
#pragma once
// A canvas scroll box without widgets for the coordinators: the client area sits at a fixed screen
// point, the scroll maximum follows the range the coordinator sets, and every repaint request is
// recorded.
#include "canvas/EditorViewport.h"

#include <algorithm>
#include <vector>

namespace orvik::test {

class TFakeCanvasView : public ICanvasScrollView {
public:
    TPoint ClientOrigin{100, 50};
    std::int32_t Width = 400;
    std::int32_t Height = 300;
    std::int32_t HorzRange = 0;
    std::int32_t VertRange = 0;
    std::int32_t Horz = 0;
    std::int32_t Vert = 0;
    // The paint box's top left in the scrolled extent.
    TPoint ContentOffset{0, 0};
    std::int32_t ContentWidth = 1;
    std::int32_t ContentHeight = 1;
    std::vector<TRect> Invalidated;
    int WholeRepaints = 0;
    int BackgroundFills = 0;
    std::vector<bool> RedrawChanges;

    std::int32_t ClientWidth() const override { return Width; }
    std::int32_t ClientHeight() const override { return Height; }
    std::int32_t HorzPosition() const override { return Horz; }
    std::int32_t VertPosition() const override { return Vert; }
    void SetHorzPosition(std::int32_t AValue) override { Horz = std::clamp(AValue, 0, HorzMaximum()); }
    void SetVertPosition(std::int32_t AValue) override { Vert = std::clamp(AValue, 0, VertMaximum()); }
    // Never negative, which std::clamp in the setter relies on. A range of 1000 over a width of
    // 400 gives 600; the initial range of 0 allows no scrolling.
    std::int32_t HorzMaximum() const override { return std::max(0, HorzRange - Width); }
    std::int32_t VertMaximum() const override { return std::max(0, VertRange - Height); }
    void SetScrollRange(std::int32_t AHorzRange, std::int32_t AVertRange) override
    {
        HorzRange = AHorzRange;
        VertRange = AVertRange;
        // The new range must be stored first, because it limits the old positions. At width 400,
        // position 600 falls to 100 when the range shrinks from 1000 to 500.
        SetHorzPosition(Horz);
        SetVertPosition(Vert);
    }
    TRect ContentRect() const override
    {
        const TPoint p{ContentOffset.X - Horz, ContentOffset.Y - Vert};
        return {p.X, p.Y, p.X + ContentWidth, p.Y + ContentHeight};
    }
    void SetContentPosition(TPoint AClientPoint) override
    {
        // Adding the scroll position lets the content move with later scrolling: placed at client
        // x 20 while Horz is 30, it is kept as 50 and lands at -10 once Horz is 60.
        ContentOffset = {AClientPoint.X + Horz, AClientPoint.Y + Vert};
    }
    void SetContentSize(std::int32_t AWidth, std::int32_t AHeight) override
    {
        ContentWidth = AWidth;
        ContentHeight = AHeight;
    }
    TPoint ClientToScreen(TPoint P) const override { return {P.X + ClientOrigin.X, P.Y + ClientOrigin.Y}; }
    TPoint ScreenToClient(TPoint P) const override { return {P.X - ClientOrigin.X, P.Y - ClientOrigin.Y}; }
    TPoint ContentToScreen(TPoint P) const override
    {
        const TRect r = ContentRect();
        return ClientToScreen({P.X + r.Left, P.Y + r.Top});
    }
    TPoint ScreenToContent(TPoint P) const override
    {
        // Undoes ContentToScreen. With the content's left edge at client -10, content x 5 is
        // screen 95, and 95 - 100 + 10 gives 5 again.
        const TRect r = ContentRect();
        const TPoint c = ScreenToClient(P);
        return {c.X - r.Left, c.Y - r.Top};
    }
    void InvalidateContent(const TRect& ARect) override { Invalidated.push_back(ARect); }
    void InvalidateAll() override { ++WholeRepaints; }
    void FillBackground() override { ++BackgroundFills; }
    void SetRedrawEnabled(bool AEnabled) override { RedrawChanges.push_back(AEnabled); }
    void SetMouseCapture(bool ACapture) override { Captured = ACapture; }
    bool HasMouseCapture() const override { return Captured; }
    void SetPanCursor(bool) override {}

    bool Captured = false;
};

} // namespace orvik::test
