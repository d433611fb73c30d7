/*
 * Works out the geometry of a retro window look: caption bar, combo arrow and list header. Nothing
 * here draws or keeps state; each function turns sizes into rectangles, spans or numbers for its
 * caller. The combo arrow takes two calls, since the box from RetroComboArrowBox is what
 * RetroComboArrowSpans centres its rows in.
 */
#include "shell/RetroLook.h"

#include "platform/AsciiCase.h"

#include <algorithm>

namespace orvik {

bool IsRetroStyle(bool stylesEnabled, std::string_view styleName)
{
    return stylesEnabled && SameAsciiText(styleName, RetroStyleName);
}

int ColorLuma(TColor color)
{
    // The weights add up to 1000, so a grey with equal channels keeps its value; the division
    // drops the fraction.
    return (ColorRed(color) * 299 + ColorGreen(color) * 587 + ColorBlue(color) * 114) / 1000;
}

TRetroCaptionLayout LayoutRetroCaption(const TDeviceRect& bar, const TDeviceRect& rightButtons,
                                       const TDeviceRect& leftButtons, std::int32_t captionWidth,
                                       std::int32_t captionHeight)
{
    TRetroCaptionLayout layout;
    if (bar.IsEmpty()) return layout;
    std::int32_t left = leftButtons.IsEmpty() ? bar.Left + 4 : leftButtons.Right + 4;
    std::int32_t right = rightButtons.IsEmpty() ? bar.Right - 4 : rightButtons.Left - 4;
    // Buttons that leave no room: the caption takes the whole bar and may run under them.
    if (left + 8 >= right) {
        left = bar.Left + 4;
        right = bar.Right - 4;
    }
    layout.InnerLeft = left;
    layout.InnerRight = right;

    TDeviceRect& box = layout.CaptionBox;
    // With left 4, right 296 and a caption 100 wide, the box runs from 92 to 208. A caption too
    // wide to centre starts 8 in and is cut at right - 8.
    box.Left = left + std::max(8, (right - left - captionWidth) / 2 - 8);
    box.Right = std::min(right - 8, box.Left + captionWidth + 16);
    box.Top = bar.Top + std::max(2, (bar.Bottom - bar.Top - captionHeight) / 2 - 1);
    box.Bottom = std::min(bar.Bottom - 2, box.Top + captionHeight + 2);
    layout.TextRect = {box.Left + 4, box.Top, box.Right - 4, box.Bottom};

    for (std::int32_t y = bar.Top + 5; y < bar.Bottom - 4; y += 4) {
        // Both tests skip spans that would have no length.
        if (left + 6 < box.Left) layout.Stripes.push_back({y, left + 2, box.Left - 4});
        if (box.Right < right - 10) layout.Stripes.push_back({y, box.Right + 4, right - 6});
    }
    return layout;
}

TDeviceRect RetroComboArrowBox(std::int32_t width, std::int32_t height, std::int32_t scrollBarWidth)
{
    const std::int32_t w = scrollBarWidth > 0 ? scrollBarWidth : 17;
    return {width - w, 0, width, height};
}

std::vector<TPixelSpan> RetroComboArrowSpans(const TDeviceRect& box)
{
    const std::int32_t cx = (box.Left + box.Right) / 2;
    const std::int32_t cy = (box.Top + box.Bottom) / 2 + 2;
    std::vector<TPixelSpan> spans;
    // Rows widen upwards from cy, so the arrow points down.
    for (std::int32_t i = 0; i < 3; ++i) spans.push_back({cy - i, cx - i, cx + i + 1});
    return spans;
}

std::int32_t GemListHeaderHeight(std::int32_t pixelsPerInch)
{
    // 18 * ppi / 96 rounded to the nearest, halves away from zero.
    const std::int64_t scaled = (std::int64_t(18) * pixelsPerInch * 2 + 96) / (2 * 96);
    return static_cast<std::int32_t>(std::max<std::int64_t>(16, scaled));
}

} // namespace orvik
