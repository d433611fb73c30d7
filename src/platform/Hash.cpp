/*
 * Hashes bytes or 16-bit units with FNV-1a and converts text between UTF-8 and UTF-16. The hash
 * functions share one step, xor first and multiply second, and take the running hash as a
 * parameter, so passing an earlier result continues it over a further piece. The converters
 * replace what they cannot decode with U+FFFD and go on, and Utf16ToUtf8 leaves the byte encoding
 * to AppendUtf8.
 */
#include "platform/Hash.h"

namespace orvik {

// Unsigned multiplication wraps modulo 2^32, which the hash relies on. Empty data returns the hash
// passed in.
std::uint32_t Fnv1a32(std::span<const std::uint8_t> data, std::uint32_t hash)
{
    for (std::uint8_t b : data) {
        hash ^= b;
        hash *= Fnv1a32Prime;
    }
    return hash;
}

std::uint32_t Fnv1a32(std::string_view bytes, std::uint32_t hash)
{
    return Fnv1a32(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                   hash);
}

// A unit below 256 changes the hash just as one byte would, so ASCII text hashes the same here as
// through the byte versions; larger units do not match their UTF-8 bytes.
std::uint32_t Fnv1a32Utf16Units(std::u16string_view units, std::uint32_t hash)
{
    for (char16_t u : units) {
        hash ^= static_cast<std::uint32_t>(u);
        hash *= Fnv1a32Prime;
    }
    return hash;
}

std::u16string Utf8ToUtf16(std::string_view s)
{
    std::u16string out;
    // Enough for the whole result: a sequence of one to three bytes gives one unit, one of four
    // bytes two, and a bad byte one.
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        std::size_t len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
        else { out += u'\uFFFD'; ++i; continue; }
        bool ok = i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
        static const char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += u'\uFFFD';
            // Steps over one byte, not len, so that a valid character after a broken sequence
            // survives: E2 82 41 gives U+FFFD, U+FFFD, "A".
            ++i;
            continue;
        }
        // U+1F600 leaves 0xF600 after the subtraction; its upper ten bits give D83D and its lower
        // ten DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

// U+00E9 takes two bytes: 0xC0 | 3 is C3 and 0x80 | 0x29 is A9.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace orvik
