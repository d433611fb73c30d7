/*
 * Reads integers in two steps: SplitIntegerText separates sign, base and digits without checking
 * them, and ReadIntegerDigits then checks and converts the digits. The sign is left for the caller
 * to apply, who also chooses the limit.
 */
#include "platform/IntegerText.h"

namespace orvik {

int IntegerDigitValue(char c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    return v < base ? v : -1;
}

// "-$1F" gives Negative, base 16 and "1F". A bare "0x" leaves no digits, which ReadIntegerDigits
// refuses.
TIntegerText SplitIntegerText(std::string_view text)
{
    TIntegerText parts;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        parts.Negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!text.empty() && text.front() == '$') {
        parts.Base = 16;
        text.remove_prefix(1);
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        parts.Base = 16;
        text.remove_prefix(2);
    }
    parts.Digits = text;
    return parts;
}

bool ReadIntegerDigits(std::string_view digits, int base, std::uint64_t limit, std::uint64_t& value)
{
    if (digits.empty()) return false;
    const auto b = static_cast<std::uint64_t>(base);
    std::uint64_t result = 0;
    for (char c : digits) {
        const int d = IntegerDigitValue(c, base);
        if (d < 0) return false;
        // Tests before multiplying. With limit 255 in base 10, "256" stops at the 6, as 25 is more
        // than (255 - 6) / 10 = 24, while "255" passes, as 25 is not more than 25.
        if (result > (limit - static_cast<std::uint64_t>(d)) / b) return false;
        result = result * b + static_cast<std::uint64_t>(d);
    }
    // Written on success alone; after a failure the caller's variable is unchanged.
    value = result;
    return true;
}

} // namespace orvik
