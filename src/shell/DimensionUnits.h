#pragma once
// The unit rules of a length that the program keeps in pixels while the user may enter it in
// pixels or in bytes of screen memory (a byte holding a given number of pixels). A byte count
// stands for the pixels of that many whole bytes; no unit goes below the minimum.
#include <cstdint>
#include <string_view>

namespace orvik {

struct TDimensionUnit {
    std::int32_t MinimumPixels = 0; // taken as 0 when negative
    std::int32_t Factor = 1;        // pixels per shown unit; taken as 1 when below 1

    // 0 without a minimum, else the minimum in whole units rounded up, at least 1.
    std::int32_t MinimumInUnit() const;
    // The pixels in units rounded up, at least the minimum in the unit (pixels shown as they are).
    std::int32_t PixelsToShown(std::int32_t pixels) const;
    // The number raised to the minimum in the unit, in pixels.
    std::int32_t ShownToPixels(std::int32_t number) const;
    // What an edit's text stands for: the minimum for a number below the minimum in the unit or
    // for a text that is no number, else its pixels.
    std::int32_t ReadPixels(std::string_view text) const;
    // One arrow click: the text's number (0 for no number) plus delta, in pixels.
    std::int32_t StepPixels(std::string_view text, std::int32_t delta) const;
};

// The trimmed text as a 32-bit integer in the program's notation, or fallback.
std::int32_t IntegerOfText(std::string_view text, std::int32_t fallback);

} // namespace orvik
