#pragma once
// A scroll box without widgets: the client area sits at a fixed screen point, the paint box at a
// fixed offset inside the scrolled extent, and the positions clamp like a real scroll bar.
#include "canvas/EditorViewport.h"

#include <algorithm>
#include <vector>

namespace orvik::test {

class TFakeScrollView final : public ICanvasScrollView {
public:
    TPoint ClientOrigin{100, 50}; // screen position of client (0, 0)
    std::int32_t Width = 200;
    std::int32_t Height = 100;
    TPoint ContentOffset{4, 4}; // paint box inside the scrolled extent
    std::int32_t ContentWidth = 800;
    std::int32_t ContentHeight = 600;
    std::int32_t Horz = 0;
    std::int32_t Vert = 0;
    std::vector<TRect> Invalidated;
    int BackgroundFills = 0;
    bool Captured = false;
    bool PanCursor = false;

    std::int32_t ClientWidth() const override { return Width; }
    std::int32_t ClientHeight() const override { return Height; }
    std::int32_t HorzPosition() const override { return Horz; }
    std::int32_t VertPosition() const override { return Vert; }
    void SetHorzPosition(std::int32_t AValue) override { Horz = std::clamp(AValue, 0, HorzMaximum()); }
    void SetVertPosition(std::int32_t AValue) override { Vert = std::clamp(AValue, 0, VertMaximum()); }
    // The extent is the paint box with the same margin on the far side.
    std::int32_t HorzMaximum() const override
    {
        return std::max(0, ContentOffset.X * 2 + ContentWidth - Width);
    }
    std::int32_t VertMaximum() const override
    {
        return std::max(0, ContentOffset.Y * 2 + ContentHeight - Height);
    }
    void SetScrollRange(std::int32_t, std::int32_t) override {}
    TRect ContentRect() const override
    {
        const TPoint p{ContentOffset.X - Horz, ContentOffset.Y - Vert};
        return {p.X, p.Y, p.X + ContentWidth, p.Y + ContentHeight};
    }
    void SetContentPosition(TPoint AClientPoint) override
    {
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
        const TRect r = ContentRect();
        const TPoint c = ScreenToClient(P);
        return {c.X - r.Left, c.Y - r.Top};
    }
    void InvalidateContent(const TRect& ARect) override { Invalidated.push_back(ARect); }
    void InvalidateAll() override {}
    void FillBackground() override { ++BackgroundFills; }
    void SetRedrawEnabled(bool) override {}
    void SetMouseCapture(bool ACapture) override { Captured = ACapture; }
    bool HasMouseCapture() const override { return Captured; }
    void SetPanCursor(bool AActive) override { PanCursor = AActive; }
};

} // namespace orvik::test
