/*
 * Converts between bytes and Base64 text. Both directions work in groups, three bytes against four
 * characters, passing through a 24-bit value whose top bits come first. The encoder takes a short
 * tail separately, and the decoder checks the length and padding before it reads a digit, so it
 * accepts just the form the encoder produces.
 */
#include "platform/Base64.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

namespace orvik {

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The index of c in Alphabet, or -1 for anything else, "=" included; the decoder relies on that to
// refuse padding in a wrong place.
int DigitValue(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

std::string Base64Encode(std::span<const std::uint8_t> bytes)
{
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) out += Alphabet[(v >> shift) & 63];
    }
    std::size_t rest = bytes.size() - i;
    // One byte 4D becomes 4D0000 and gives "TQ==".
    if (rest > 0) {
        std::uint32_t v = bytes[i] << 16;
        if (rest == 2) v |= bytes[i + 1] << 8;
        out += Alphabet[(v >> 18) & 63];
        out += Alphabet[(v >> 12) & 63];
        out += rest == 2 ? Alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::vector<std::uint8_t> Base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        throw EConvertError(AppMessageTextFmt("Dlugosc tekstu Base64 (%u) nie jest wielokrotnoscia 4.", {text.size()}));
    std::size_t padding = 0;
    // The length is a nonzero multiple of four here, so the second last character exists.
    if (!text.empty() && text.back() == '=') padding = (text[text.size() - 2] == '=') ? 2 : 1;

    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding shortens just the last group; its missing digits count as zero below.
        const std::size_t digits = last ? 4 - padding : 4;
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            int d = 0;
            if (k < digits) {
                d = DigitValue(text[i + k]);
                if (d < 0)
                    throw EConvertError(
                        AppMessageTextFmt("Niedozwolony znak w tekscie Base64 na pozycji %u.", {i + k}));
            }
            v = (v << 6) | static_cast<std::uint32_t>(d);
        }
        // Bits below the last full byte must be zero, so every byte string has one encoding.
        if ((digits == 2 && (v & 0xFFFF) != 0) || (digits == 3 && (v & 0xFF) != 0))
            throw EConvertError(AppMessageText("Nieprawidlowe dopelnienie tekstu Base64."));
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (digits >= 3) out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (digits == 4) out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

} // namespace orvik
