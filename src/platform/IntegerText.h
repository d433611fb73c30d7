#pragma once
// Integers written in the program's notation: an optional sign, then decimal digits, or hexadecimal
// ones after "$" or "0x"; no blanks. The readers differ only in the range they accept.
#include <cstdint>
#include <string_view>

namespace orvik {

struct TIntegerText {
    bool Negative = false;
    int Base = 10;
    std::string_view Digits;
};

// The digit's value, or -1 when c is not a digit of base (2..16, either letter case).
int IntegerDigitValue(char c, int base);

// Splits off a leading "-" or "+", then "$", "0x" or "0X"; the digits are not looked at.
TIntegerText SplitIntegerText(std::string_view text);

// The value of the digits; false for no digits, a character that is not a digit of base, or a
// value above limit. Stops at the first digit that would pass the limit, so no text overflows.
bool ReadIntegerDigits(std::string_view digits, int base, std::uint64_t limit, std::uint64_t& value);

} // namespace orvik
