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
    return fit;
}

} // namespace orvik
