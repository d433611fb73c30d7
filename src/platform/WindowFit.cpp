/*
 * Shrinks a wanted window size to what the given area leaves inside the frame, lowers the minimum
 * size with it, and then widens the window for a vertical scroll bar where the height falls short.
 */
#include "platform/WindowFit.h"

#include <algorithm>

namespace orvik {

TWindowFit FitWindowToArea(const TWindowFitRequest& ARequest)
{
    TWindowFit fit;
    // Along one side: the room the area leaves inside the frame, at least one pixel.
    const auto side = [&](int ASize, int AMinimum, int AFrame, int AArea, int& ASizeOut, int& AMinimumOut) {
        const int room = std::max(1, AArea - AFrame);
        ASizeOut = std::clamp(ASize, 1, room);
        AMinimumOut = std::min(AMinimum, ASizeOut);
        if (AMinimum > ASizeOut && ARequest.ContentScrolls) fit.Scroll = true;
    };
    side(ARequest.Width, ARequest.MinWidth, ARequest.FrameWidth, ARequest.AreaWidth, fit.Width, fit.MinWidth);
    side(ARequest.Height, ARequest.MinHeight, ARequest.FrameHeight, ARequest.AreaHeight, fit.Height, fit.MinHeight);
    const bool scrollsDown = (fit.Scroll || ARequest.ScrollsOwnContent) && fit.Height < ARequest.MinHeight;
    if (scrollsDown && ARequest.ScrollBarExtent > 0) {
        const int room = std::max(1, ARequest.AreaWidth - ARequest.FrameWidth);
        const int wider = std::min(fit.Width + ARequest.ScrollBarExtent, room);
        // Width 400, minimum 300 and a bar of 16 with room for 405 give width 405 and minimum 305:
        // both grow by what was really gained.
        fit.MinWidth = std::min(fit.MinWidth + (wider - fit.Width), wider);
        fit.Width = wider;
    }
    return fit;
}

} // namespace orvik
