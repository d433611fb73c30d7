#include "platform/WindowFit.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

TEST(WindowFit, AWindowNeverOpensLargerThanTheFreeArea)
{
    struct Case {
        const char* Name;
        TWindowFitRequest Request;
        TWindowFit Fit;
    };
    // An 800 x 800 area; frames of 4 x 4 pixels where a case has one.
    const Case cases[] = {
        {"fits as it is", {640, 480, 320, 200, 4, 4, 800, 800, false}, {640, 480, 320, 200, false}},
        {"fits to the pixel", {796, 796, 0, 0, 4, 4, 800, 800, false}, {796, 796, 0, 0, false}},
        {"too tall: shorter", {640, 900, 320, 200, 0, 0, 800, 800, false}, {640, 800, 320, 200, false}},
        {"the frame counts", {980, 650, 760, 480, 4, 4, 800, 800, false}, {796, 650, 760, 480, false}},
        // A minimum beyond the area is lowered to it; the window's own layout meets the new size.
        {"minimum too wide", {900, 374, 820, 294, 4, 4, 800, 800, false}, {796, 374, 796, 294, false}},
        // Content placed for one size keeps it and scrolls; the window itself fits.
        {"fixed, one pixel too tall", {840, 802, 840, 802, 0, 0, 1024, 800, true}, {840, 800, 840, 800, true}},
        {"fixed, too wide", {900, 576, 900, 576, 4, 4, 800, 800, true}, {796, 576, 796, 576, true}},
        {"fixed, fits", {840, 778, 840, 778, 4, 4, 1024, 800, true}, {840, 778, 840, 778, false}},
        {"no room at all", {300, 200, 100, 100, 10, 10, 4, 4, true}, {1, 1, 1, 1, true}},
        // Shorter and scrolling: wider by the vertical bar, so that the content keeps its width.
        {"fixed, too tall: a bar's width more", {430, 620, 430, 620, 0, 24, 1024, 600, true, false, 14},
         {444, 576, 444, 576, true}},
        {"own scrolling, too tall", {444, 730, 444, 730, 2, 24, 1024, 600, false, true, 14},
         {458, 576, 458, 576, false}},
        {"own scrolling, wider only as far as the area", {1016, 730, 1016, 730, 2, 24, 1024, 600, false, true, 14},
         {1022, 576, 1022, 576, false}},
        {"own scrolling, tall enough", {444, 560, 444, 560, 2, 24, 1024, 600, false, true, 14},
         {444, 560, 444, 560, false}},
        // A window whose layout meets any height does not scroll, so it keeps its width.
        {"shorter by its layout", {444, 730, 68, 116, 2, 24, 1024, 600, false, false, 14}, {444, 576, 68, 116, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TWindowFit fit = FitWindowToArea(c.Request);
        EXPECT_EQ(fit.Width, c.Fit.Width);
        EXPECT_EQ(fit.Height, c.Fit.Height);
        EXPECT_EQ(fit.MinWidth, c.Fit.MinWidth);
        EXPECT_EQ(fit.MinHeight, c.Fit.MinHeight);
        EXPECT_EQ(fit.Scroll, c.Fit.Scroll);
    }
}

} // namespace
} // namespace orvik
