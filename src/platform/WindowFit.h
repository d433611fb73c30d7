#pragma once
// How large a window opens on a screen: never larger than the screen's free area. A window that
// can be made smaller is; one whose content needs more room than the area has either shows its
// content in a scroll area (content placed for one size) or gets a smaller minimum, which its own
// layout then meets. A window made shorter whose content then scrolls grows by the width of the
// vertical scroll bar where the area has room, so that its content keeps its width.
namespace orvik {

struct TWindowFitRequest {
    int Width = 0; // the window's own size, without its frame
    int Height = 0;
    int MinWidth = 0; // the smallest size the window allows
    int MinHeight = 0;
    int FrameWidth = 0; // what the frame adds on both sides together
    int FrameHeight = 0;
    int AreaWidth = 0; // the free area of the screen
    int AreaHeight = 0;
    // The window's content stays at its size and scrolls instead of becoming smaller.
    bool ContentScrolls = false;
    // The window's minimum is what its content needs; made smaller, it scrolls that content itself.
    bool ScrollsOwnContent = false;
    int ScrollBarExtent = 0; // the width of a vertical scroll bar
};

struct TWindowFit {
    int Width = 0; // the size the window opens at
    int Height = 0;
    int MinWidth = 0; // the window's minimum from then on
    int MinHeight = 0;
    bool Scroll = false; // the content goes into a scroll area
};

TWindowFit FitWindowToArea(const TWindowFitRequest& ARequest);

} // namespace orvik
