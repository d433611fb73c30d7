#include "texttool/TextEditingLayout.h"

#include "texttool/TextRaster.h"

#include <algorithm>

namespace orvik {

namespace text_editing_layout_cpp {
namespace {

template <typename T>
bool TryAt(const std::vector<T>& items, std::int32_t index, T& value)
{
    if (index < 0 || index >= static_cast<std::int32_t>(items.size())) {
        value = T{};
        return false;
    }
    value = items[static_cast<std::size_t>(index)];
    return true;
}

} // namespace
} // namespace text_editing_layout_cpp

void TTextEditingLayout::Clear()
{
    FBounds = {};
    FCaretBounds.clear();
    FCarets.clear();
    FVerticalFlow = false;
}

void TTextEditingLayout::Initialize(std::int32_t ATextLength, bool AVerticalFlow)
{
    Clear();
    const std::size_t n = static_cast<std::size_t>(std::max(ATextLength, 0));
    FCaretBounds.assign(n + 1, TRect{});
    FCarets.assign(n + 1, TTextEditingCaret{});
    FVerticalFlow = AVerticalFlow;
}

void TTextEditingLayout::GrowBounds(const TRect& ARect)
{
    if (FBounds.IsEmpty()) {
        FBounds = ARect;
    } else if (!ARect.IsEmpty()) {
        FBounds.Left = std::min(FBounds.Left, ARect.Left);
        FBounds.Top = std::min(FBounds.Top, ARect.Top);
        FBounds.Right = std::max(FBounds.Right, ARect.Right);
        FBounds.Bottom = std::max(FBounds.Bottom, ARect.Bottom);
    }
}

void TTextEditingLayout::SetCaretBounds(std::int32_t AIndex, const TRect& ARect)
{
    if (AIndex < 0 || AIndex >= CaretCount()) return;
    const auto i = static_cast<std::size_t>(AIndex);
    FCaretBounds[i] = ARect;
    FCarets[i] = FVerticalFlow ? TTextEditingCaret{{ARect.Left, ARect.Top}, {ARect.Right, ARect.Top}}
                               : TTextEditingCaret{{ARect.Left, ARect.Top}, {ARect.Left, ARect.Bottom}};
    GrowBounds(ARect);
}

void TTextEditingLayout::SetCaretSegment(std::int32_t AIndex, TPoint AStart, TPoint AEnd)
{
    if (AIndex < 0 || AIndex >= CaretCount()) return;
    const auto i = static_cast<std::size_t>(AIndex);
    FCarets[i] = {AStart, AEnd};
    FCaretBounds[i] = {std::min(AStart.X, AEnd.X), std::min(AStart.Y, AEnd.Y), std::max(AStart.X, AEnd.X) + 1,
                       std::max(AStart.Y, AEnd.Y) + 1};
    GrowBounds(FCaretBounds[i]);
}

bool TTextEditingLayout::TryCaretSegment(std::int32_t AIndex, TTextEditingCaret& ACaret) const
{
    return text_editing_layout_cpp::TryAt(FCarets, AIndex, ACaret);
}

bool TTextEditingLayout::TryCharacter(std::int32_t AIndex, TTextEditingCharacter& ACharacter) const
{
    ACharacter = {};
    if (AIndex < 0 || AIndex + 1 >= CaretCount()) return false;
    const TTextEditingCaret& a = FCarets[static_cast<std::size_t>(AIndex)];
    const TTextEditingCaret& b = FCarets[static_cast<std::size_t>(AIndex) + 1];
    ACharacter.Points = {a.StartPoint, b.StartPoint, b.EndPoint, a.EndPoint};
    return true;
}

bool TTextEditingLayout::HitTest(TPoint APoint, std::int32_t& AOffset, std::int32_t ATolerance) const
{
    AOffset = 0;
    if (FCarets.empty()) return false;
    std::int64_t best = -1;
    for (std::size_t i = 0; i < FCarets.size(); ++i) {
        const TTextEditingCaret& caret = FCarets[i];
        const std::int64_t mx = (std::int64_t(caret.StartPoint.X) + caret.EndPoint.X) / 2;
        const std::int64_t my = (std::int64_t(caret.StartPoint.Y) + caret.EndPoint.Y) / 2;
        const std::int64_t dx = APoint.X - mx;
        const std::int64_t dy = APoint.Y - my;
        const std::int64_t distance = dx * dx + dy * dy;
        if (best < 0 || distance < best) { // a tie keeps the lower offset
            best = distance;
            AOffset = static_cast<std::int32_t>(i);
        }
    }
    return ATolerance < 0 || best <= std::int64_t(ATolerance) * ATolerance;
}

bool TTextEditingLayout::ContainsPoint(TPoint APoint) const
{
    if (FBounds.IsEmpty() || !TextRectContains(FBounds, APoint)) return false;
    TTextEditingCharacter character;
    for (std::int32_t k = 0; TryCharacter(k, character); ++k) {
        bool positive = false;
        bool negative = false;
        for (std::size_t i = 0; i < 4; ++i) {
            const TPoint& p = character.Points[i];
            const TPoint& q = character.Points[(i + 1) % 4];
            const std::int64_t cross = (std::int64_t(q.X) - p.X) * (std::int64_t(APoint.Y) - p.Y) -
                                       (std::int64_t(q.Y) - p.Y) * (std::int64_t(APoint.X) - p.X);
            if (cross > 0) positive = true;
            if (cross < 0) negative = true;
        }
        if (!(positive && negative)) return true;
    }
    return false;
}

void BuildTextEditingLayout(const TTextGlyphRun* ARun, std::int32_t ATextLength, TPoint AAnchor,
                            TTextEditingLayout& ALayout, const TTextPlacementOptions& AOptions, TTextSize AGlyphSize)
{
    ALayout.Clear();
    if (ARun == nullptr || AGlyphSize.Width <= 0 || AGlyphSize.Height <= 0) return;
    TTextPlacementOptions options = AOptions;
    options.Normalize();
    const bool vertical = IsVerticalTextDirection(options.Direction);
    ALayout.Initialize(ATextLength, vertical);
    const std::int32_t gw = AGlyphSize.Width;
    const std::int32_t gh = AGlyphSize.Height;
    const std::int32_t px = std::max(gw + options.SpacingX, 1);
    const std::int32_t py = std::max(gh + options.SpacingY, 1);
    const std::int32_t w = ARun->Width() <= 0 ? 1 : (ARun->Width() - 1) * px + gw;
    const std::int32_t h = ARun->Height() <= 0 ? gh : gh + (ARun->Height() - 1) * py;
    const TPoint origin = TextOriginFromAnchor(AAnchor, w, h, options);
    const std::int32_t count = std::min(ARun->CaretCount(), std::max(ATextLength, 0) + 1);
    for (std::int32_t k = 0; k < count; ++k) {
        const TTextCaretPlacement caret = ARun->GetCaret(k);
        const std::int32_t x = origin.X + caret.Column * px;
        const std::int32_t y = origin.Y + caret.Row * py;
        ALayout.SetCaretBounds(k, vertical ? TRect{x, y, x + gw, y + 1} : TRect{x, y, x + 1, y + gh});
    }
}

void BuildAutomaticMetricsEditingLayout(const TTextGlyphRun* ARun, std::int32_t ATextLength,
                                        const TAtariCharsetGlyphSource* ASource, TTextEditingLayout& ALayout,
                                        const TTextPlacementOptions& AOptions, TPoint AAnchor)
{
    using namespace text_editing_layout_cpp;
    ALayout.Clear();
    if (ARun == nullptr || ASource == nullptr || ARun->Height() <= 0) return;
    const TTextSize glyphSize = ASource->DefaultGlyphSize();
    if (glyphSize.Width <= 0 || glyphSize.Height <= 0) return;
    const TTextGlyphSource* sources[] = {ASource};
    const TTextAutomaticMetrics metrics = BuildTextAutomaticMetrics(*ARun, sources, AOptions);
    std::int32_t w = 1;
    for (std::int32_t width : metrics.LineWidths) w = std::max(w, width);
    const std::int32_t pitch = std::max(glyphSize.Height + AOptions.SpacingY, 1);
    const std::int32_t h = glyphSize.Height + (ARun->Height() - 1) * pitch;
    if (h <= 0) return;
    const TPoint origin = TextOriginFromAnchor(AAnchor, w, h, AOptions);
    ALayout.Initialize(ATextLength, false);
    const std::int32_t count = std::min(ARun->CaretCount(), std::max(ATextLength, 0) + 1);
    for (std::int32_t k = 0; k < count; ++k) {
        const TTextCaretPlacement caret = ARun->GetCaret(k);
        const auto row = static_cast<std::size_t>(std::clamp(caret.Row, 0, ARun->Height() - 1));
        const std::int32_t lineWidth = ARun->GetLineWidth(static_cast<std::int32_t>(row));
        const std::int32_t c = std::clamp(caret.Column - metrics.CellShifts[row], 0, std::max(lineWidth, 0));
        const std::int32_t shift = AlignmentOffset(w, metrics.LineWidths[row], AOptions.HorizontalAlignment);
        const std::int32_t x = origin.X + shift +
                               (c < lineWidth ? metrics.CellOffsets[row][static_cast<std::size_t>(c)]
                                              : metrics.LineWidths[row]);
        const std::int32_t y = origin.Y + static_cast<std::int32_t>(row) * pitch;
        ALayout.SetCaretBounds(k, {x, y, x + 1, y + glyphSize.Height});
    }
}

void TransformTextEditingLayout(const TTextEditingLayout& ASource, const TRect& ASourceRect, const TRect& ATargetRect,
                                TTextEditingLayout& ATarget, const TTextPlacementOptions& AOptions)
{
    using enum TTextRotation;
    ATarget.Clear();
    if (ASource.IsEmpty()) return;
    TTextPlacementOptions options = AOptions;
    options.Normalize();
    const std::int32_t sourceWidth = ASourceRect.Width();
    const std::int32_t sourceHeight = ASourceRect.Height();
    const std::int32_t sw = std::max(TextMulDiv(sourceWidth, options.ScaleXPermille, 1000), 1);
    const std::int32_t sh = std::max(TextMulDiv(sourceHeight, options.ScaleYPermille, 1000), 1);
    const bool turned = options.Rotation == trClockwise90 || options.Rotation == trClockwise270;
    ATarget.Initialize(ASource.CaretCount() - 1, ASource.FVerticalFlow != turned);
    // Kept as it is: every end point maps onto itself, only the bounds become the segments'.
    if (sw == sourceWidth && sh == sourceHeight && options.Rotation == trNone && !options.FlipHorizontal &&
        !options.FlipVertical && ASourceRect.Left == ATargetRect.Left && ASourceRect.Top == ATargetRect.Top) {
        for (std::int32_t k = 0; k < ASource.CaretCount(); ++k) {
            const TTextEditingCaret& caret = ASource.FCarets[static_cast<std::size_t>(k)];
            ATarget.SetCaretSegment(k, caret.StartPoint, caret.EndPoint);
        }
        return;
    }
    auto map = [&](TPoint p) {
        std::int32_t c = TextMulDiv(p.X - ASourceRect.Left, sw, std::max(sourceWidth, 1));
        std::int32_t d = TextMulDiv(p.Y - ASourceRect.Top, sh, std::max(sourceHeight, 1));
        if (options.FlipHorizontal) c = sw - c;
        if (options.FlipVertical) d = sh - d;
        std::int32_t x = c;
        std::int32_t y = d;
        switch (options.Rotation) {
        case trClockwise90: x = sh - d; y = c; break;
        case trClockwise180: x = sw - c; y = sh - d; break;
        case trClockwise270: x = d; y = sw - c; break;
        default: break;
        }
        return TPoint{ATargetRect.Left + x, ATargetRect.Top + y};
    };
    for (std::int32_t k = 0; k < ASource.CaretCount(); ++k) {
        const TTextEditingCaret& caret = ASource.FCarets[static_cast<std::size_t>(k)];
        ATarget.SetCaretSegment(k, map(caret.StartPoint), map(caret.EndPoint));
    }
}

} // namespace orvik
