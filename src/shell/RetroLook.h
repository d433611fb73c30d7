#pragma once
// The retro look's colours and geometry, apart from any toolkit: which style turns it on, the
// title bar caption layout, the combo-box arrow and the list header height. The painters in
// shell/ui draw exactly these pixels.
#include "platform/CanvasSurface.h"
#include "platform/Color.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace orvik {

// All greys, so the byte order of the value does not matter.
inline constexpr TColor RetroBarColor = 0xDDDDDD;         // active title bar, caption box, header cells, arrow box
inline constexpr TColor RetroInactiveBarColor = 0xF0F0F0; // title bar of an inactive window
inline constexpr TColor RetroOutlineColor = 0xAAAAAA;     // outlines of buttons, arrow boxes, header cells
inline constexpr TColor RetroBarTextColor = 0x000000;
inline constexpr TColor RetroControlFaceColor = 0x202020; // edits and combo boxes
inline constexpr TColor RetroControlTextColor = 0xF0F0F0;
inline constexpr TColor RetroPanelColor = 0x303030;

inline constexpr std::string_view RetroStyleName = "Atari ST GEM";
// The platform's own look.
inline constexpr std::string_view SystemStyleName = "system";

// Whether the retro look is on: styles enabled and the style named "Atari ST GEM" in any letter case.
bool IsRetroStyle(bool stylesEnabled, std::string_view styleName);

// (R*299 + G*587 + B*114) div 1000.
int ColorLuma(TColor color);

// A run of pixels on one row: [X1, X2) at Y.
struct TPixelSpan {
    std::int32_t Y = 0;
    std::int32_t X1 = 0;
    std::int32_t X2 = 0;
    bool operator==(const TPixelSpan&) const = default;
};

// Where a retro title bar's parts go, for a caption of the measured size.
struct TRetroCaptionLayout {
    std::int32_t InnerLeft = 0;
    std::int32_t InnerRight = 0;
    TDeviceRect CaptionBox;          // filled with the bar colour
    TDeviceRect TextRect;            // the caption box less 4 pixels on the left and right
    std::vector<TPixelSpan> Stripes; // black, left and right of the caption box
};

// Empty button rectangles mean no buttons on that side. Nothing to draw for an empty bar.
TRetroCaptionLayout LayoutRetroCaption(const TDeviceRect& bar, const TDeviceRect& rightButtons,
                                       const TDeviceRect& leftButtons, std::int32_t captionWidth,
                                       std::int32_t captionHeight);

// The arrow box at the right end of a combo box; a scroll-bar width that is not positive counts as 17.
TDeviceRect RetroComboArrowBox(std::int32_t width, std::int32_t height, std::int32_t scrollBarWidth);
// The downward triangle in the box: rows 5, 3 and 1 pixels wide, the widest on top.
std::vector<TPixelSpan> RetroComboArrowSpans(const TDeviceRect& box);

// The list header strip: 18 pixels at 96 pixels per inch, scaled, never below 16.
std::int32_t GemListHeaderHeight(std::int32_t pixelsPerInch);

} // namespace orvik
