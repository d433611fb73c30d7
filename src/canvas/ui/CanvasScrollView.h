#pragma once
// ICanvasScrollView over a retro scroll box and the paint box inside its content widget.
#include "canvas/EditorViewport.h"

#include <QPointer>

namespace orvik {

class TRetroPaintBox;
class TRetroScrollBox;

class TCanvasScrollView final : public ICanvasScrollView {
public:
    // Either control may be missing or go away later; then the view reports nothing visible.
    TCanvasScrollView(TRetroScrollBox* AScrollBox, TRetroPaintBox* APaintBox);
    ~TCanvasScrollView() override;
    TCanvasScrollView(const TCanvasScrollView&) = delete;
    TCanvasScrollView& operator=(const TCanvasScrollView&) = delete;

    TRetroScrollBox* ScrollBox() const { return FScrollBox; }
    TRetroPaintBox* PaintBox() const { return FPaintBox; }
    // Where the keyboard focus is now: nowhere, on the scroll box or its paint box, or elsewhere.
    TCanvasFocus Focus() const;

    std::int32_t ClientWidth() const override;
    std::int32_t ClientHeight() const override;
    std::int32_t HorzPosition() const override;
    std::int32_t VertPosition() const override;
    void SetHorzPosition(std::int32_t AValue) override;
    void SetVertPosition(std::int32_t AValue) override;
    std::int32_t HorzMaximum() const override;
    std::int32_t VertMaximum() const override;
    void SetScrollRange(std::int32_t AHorzRange, std::int32_t AVertRange) override;
    TRect ContentRect() const override;
    void SetContentPosition(TPoint AClientPoint) override;
    void SetContentSize(std::int32_t AWidth, std::int32_t AHeight) override;
    TPoint ClientToScreen(TPoint APoint) const override;
    TPoint ScreenToClient(TPoint APoint) const override;
    TPoint ContentToScreen(TPoint APoint) const override;
    TPoint ScreenToContent(TPoint APoint) const override;
    void InvalidateContent(const TRect& ARect) override;
    void InvalidateAll() override;
    void FillBackground() override;
    void SetRedrawEnabled(bool AEnabled) override;
    void SetMouseCapture(bool ACapture) override;
    bool HasMouseCapture() const override;
    void SetPanCursor(bool AActive) override;

private:
    QPointer<TRetroScrollBox> FScrollBox;
    QPointer<TRetroPaintBox> FPaintBox;
    bool FMouseCaptured = false;
    bool FPanCursor = false;
};

} // namespace orvik
