/*
 * Builds text from a format string and its arguments, and writes numbers for display.
 * ParseFormatSpecs finds and checks the specifiers before Format writes anything, so a malformed
 * one raises EConvertError first. Format then walks them in order, copies the literal text between
 * them and draws arguments, those for "*" included, through one running index. Fixed-point text
 * comes from FormatFixed, which FormatUserFixed shares. The only shared state is the user's
 * decimal separator, kept behind a mutex; Format does not consult it.
 */
#include "platform/Format.h"

#include "platform/AsciiCase.h"
#include "platform/Errors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <utility>

namespace orvik {

namespace {

[[noreturn]] void RaiseInvalid(std::string_view format)
{
    throw EConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a decimal number or "*" at pos; -1 when neither is there.
int ReadNumber(std::string_view f, std::size_t& pos)
{
    if (pos < f.size() && f[pos] == '*') {
        ++pos;
        return TFormatSpec::FormatStar;
    }
    if (pos >= f.size() || !IsDigit(f[pos])) return -1;
    long long v = 0;
    while (pos < f.size() && IsDigit(f[pos])) {
        v = v * 10 + (f[pos] - '0');
        // Clamping at each digit keeps v from overflowing however long the number is, while the
        // loop still consumes all its digits.
        if (v > 1000000) v = 1000000;
        ++pos;
    }
    return static_cast<int>(v);
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so the two bytes C3 A9 count
// as one.
std::size_t CodePointCount(std::string_view s)
{
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The first `count` code points of s.
std::string_view CodePointPrefix(std::string_view s, std::size_t count)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // Stops at the lead byte of the next code point, so a multi-byte sequence is not
            // split; a count of 0 gives an empty view.
            if (n == count) return s.substr(0, i);
            ++n;
        }
    }
    return s;
}

std::string Digits(std::uint64_t v, unsigned base)
{
    // The loop below would leave zero without a digit.
    if (v == 0) return "0";
    std::string out;
    while (v != 0) {
        unsigned d = static_cast<unsigned>(v % base);
        out.insert(out.begin(), static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10));
        v /= base;
    }
    return out;
}

// Precision is a minimum digit count: "7" at 3 becomes "007", longer text is not cut, and a
// negative precision changes nothing.
std::string ZeroPad(std::string digits, int precision)
{
    if (precision > 0 && digits.size() < static_cast<std::size_t>(precision))
        digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
    return digits;
}

// Fixed-point text the way the program's format function writes it: the value's 17 significant
// decimal digits are rounded at the precision half away from zero (1.25 -> "1.3", 0.125 ->
// "0.13"), unlike printf, which rounds exact binary ties to even; a result of only zeros has no
// minus sign.
std::string FormatFixed(double value, int precision)
{
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    char buf[64];
    // The printf template below is ours; only the number reaches it.
    std::snprintf(buf, sizeof buf, "%.16e", std::fabs(value));
    // buf reads like "1.2500000000000000e-01": one digit, the point, sixteen digits. Dropping the
    // point leaves 17 digits, whose value is set by `point` alone.
    std::string digits(1, buf[0]);
    digits.append(buf + 2, 16);
    const char* e = std::strchr(buf, 'e');
    // For 0.125 the exponent is -1, so point is 0: no digit stands before the decimal point.
    // Smaller values make it negative.
    int point = (e != nullptr ? std::atoi(e + 1) : 0) + 1; // digits before the decimal point

    // How many of the 17 digits survive. 0.125 at precision 2 keeps 0 + 2 digits, "12", and the
    // next digit, 5, rounds them up to "13".
    const int keep = point + precision;
    std::string kept;
    bool roundUp = false;
    if (keep >= static_cast<int>(digits.size())) {
        // More places are asked for than there are digits, so zeros fill the rest and nothing is
        // rounded.
        kept = digits + std::string(static_cast<std::size_t>(keep) - digits.size(), '0');
    } else if (keep >= 0) {
        // With keep at 0 nothing is kept, but the first digit can still round up: 0.06 at
        // precision 1 goes from "" to "1" and ends as "0.1". Below 0 the value is too small to
        // round up and ends as zeros.
        kept = digits.substr(0, static_cast<std::size_t>(keep));
        roundUp = digits[static_cast<std::size_t>(keep)] >= '5';
    }
    if (roundUp) {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
        // The carry ran through every kept digit. 9.96 at precision 1 goes from "99" to "00" and
        // then "100", and point moves from 1 to 2, giving "10.0".
        if (i == 0) {
            kept.insert(0, "1");
            ++point;
        } else {
            ++kept[i - 1];
        }
    }
    const int intLength = std::max(point, 1);
    const std::size_t wanted = static_cast<std::size_t>(intLength + precision);
    // Restores the zeros that lead a value below 1: "13" with one integer digit and precision 2
    // becomes "013", written as "0.13".
    if (kept.size() < wanted) kept.insert(0, wanted - kept.size(), '0');

    std::string out;
    // Tested after rounding, so -0.001 at precision 2 gives "0.00".
    if (value < 0 && kept.find_first_not_of('0') != std::string::npos) out += '-';
    out.append(kept, 0, static_cast<std::size_t>(intLength));
    if (precision > 0) {
        out += '.';
        out.append(kept, static_cast<std::size_t>(intLength), std::string::npos);
    }
    return out;
}

std::string FormatFloat(char type, double value, int precision)
{
    char buf[512];
    // The printf template below is ours; only the number and a bounded precision reach it.
    if (precision > 100) precision = 100;
    switch (type) {
    case 'e': {
        // Precision counts significant digits here, while printf counts those after the point,
        // hence the 1 taken off: 150 at precision 2 prints as "1.5E+02" before the exponent is
        // widened.
        std::snprintf(buf, sizeof buf, "%.*E", precision < 0 ? 14 : std::max(precision - 1, 0), value);
        // The program's exponent has at least three digits: 1.5E+002.
        std::string s(buf);
        auto e = s.find('E');
        if (e != std::string::npos && e + 2 < s.size()) {
            std::string exp = s.substr(e + 2);
            while (exp.size() < 3) exp.insert(0, "0");
            // e + 2 keeps the "E" and the exponent's sign in front of the padded digits.
            s = s.substr(0, e + 2) + exp;
        }
        return s;
    }
    case 'g':
        std::snprintf(buf, sizeof buf, "%.*G", precision < 0 ? 15 : std::max(precision, 1), value);
        return buf;
    case 'n': {
        std::string s = FormatFixed(value, precision < 0 ? 2 : precision);
        if (!std::isfinite(value)) return s;
        std::size_t start = (s[0] == '-') ? 1 : 0;
        std::size_t dot = s.find('.');
        std::size_t intEnd = dot == std::string::npos ? s.size() : dot;
        // Works from right to left, so an insertion does not shift the positions still to come:
        // "1234567.89" gets a comma at 4, then at 1, giving "1,234,567.89". Counting from start
        // keeps a comma from following the minus sign.
        for (std::size_t i = intEnd; i > start + 3; i -= 3) s.insert(i - 3, ",");
        return s;
    }
    default: // 'f', 'm'
        return FormatFixed(value, precision < 0 ? 2 : precision);
    }
}

} // namespace

// Reads [index:][-][width][.precision]type after each "%". An absent index, width or precision is
// stored as -1 and a "*" as FormatStar, for Format to resolve against the arguments.
std::vector<TFormatSpec> ParseFormatSpecs(std::string_view f)
{
    std::vector<TFormatSpec> specs;
    std::size_t i = 0;
    while (i < f.size()) {
        if (f[i] != '%') {
            ++i;
            continue;
        }
        // "%%" is skipped here without a spec; Format turns it into one "%" when it copies the
        // literal text.
        if (i + 1 < f.size() && f[i + 1] == '%') {
            i += 2;
            continue;
        }
        TFormatSpec spec;
        spec.Position = i;
        std::size_t pos = i + 1;
        // An index is a number (or "*") followed by ":"; otherwise the number is the width.
        std::size_t save = pos;
        int n = ReadNumber(f, pos);
        if (n != -1 && pos < f.size() && f[pos] == ':') {
            spec.Index = n;
            ++pos;
        } else {
            // In "%5d" the 5 has no ":" after it, so it is read again as the width.
            pos = save;
        }
        if (pos < f.size() && f[pos] == '-') {
            spec.LeftAlign = true;
            ++pos;
        }
        spec.Width = ReadNumber(f, pos);
        if (pos < f.size() && f[pos] == '.') {
            ++pos;
            spec.Precision = ReadNumber(f, pos);
            if (spec.Precision == -1) RaiseInvalid(f);
        }
        if (pos >= f.size()) RaiseInvalid(f);
        // Letter case is dropped, so "%D" and "%d" give the same Type.
        const char t = LowerAscii(f[pos]);
        switch (t) {
        case 'd': case 'u': case 'x': case 's': case 'f': case 'e': case 'g': case 'n': case 'm': case 'p':
            break;
        default:
            RaiseInvalid(f);
        }
        spec.Type = t;
        spec.Length = pos + 1 - i;
        specs.push_back(spec);
        i = pos + 1;
    }
    return specs;
}

std::string Format(std::string_view f, std::span<const FormatArg> args)
{
    std::string out;
    out.reserve(f.size() + 16);
    std::size_t argIndex = 0;

    // Draws the next argument and moves on, for values and "*" alike, so "%*.*f" takes width,
    // precision and value in that order.
    auto nextArg = [&]() -> const FormatArg& {
        if (argIndex >= args.size())
            throw EConvertError("No argument for format '" + std::string(f) + "'");
        return args[argIndex++];
    };
    auto starValue = [&]() -> int {
        const FormatArg& a = nextArg();
        if (a.GetKind() != FormatArg::Kind::Int && a.GetKind() != FormatArg::Kind::UInt) RaiseInvalid(f);
        std::int64_t v = a.AsInt();
        if (v > 1000000) v = 1000000;
        return static_cast<int>(v);
    };

    std::size_t last = 0;
    for (const TFormatSpec& spec : ParseFormatSpecs(f)) {
        // Copy the literal text before the specifier, turning "%%" into "%".
        for (std::size_t k = last; k < spec.Position; ++k) {
            out += f[k];
            // A "%" outside the specifiers is the first of a "%%" pair, since the parser rejects
            // anything else; its twin is skipped.
            if (f[k] == '%') ++k;
        }
        last = spec.Position + spec.Length;

        if (spec.Index != -1) {
            int idx = spec.Index == TFormatSpec::FormatStar ? starValue() : spec.Index;
            if (idx < 0) RaiseInvalid(f);
            // Later specifiers without an index go on from here: "%1:s %s" takes arguments 1 and
            // 2, counted from 0.
            argIndex = static_cast<std::size_t>(idx);
        }
        int width = spec.Width == TFormatSpec::FormatStar ? starValue() : spec.Width;
        bool left = spec.LeftAlign;
        if (width < -1) { // a negative "*" width aligns left, as a "-" would
            left = true;
            width = -width;
        }
        // A negative "*" precision acts as none: ZeroPad and the 's' case ignore it, and
        // FormatFloat uses its default.
        int precision = spec.Precision == TFormatSpec::FormatStar ? starValue() : spec.Precision;
        const FormatArg& a = nextArg();
        const bool integral = a.GetKind() == FormatArg::Kind::Int || a.GetKind() == FormatArg::Kind::UInt;

        std::string text;
        switch (spec.Type) {
        case 'd': {
            if (!integral) RaiseInvalid(f);
            if (a.GetKind() == FormatArg::Kind::UInt) {
                text = ZeroPad(Digits(a.AsUInt(), 10), precision);
            } else {
                std::int64_t v = a.AsInt();
                // Negating as unsigned gives the lowest 64-bit value its magnitude too, which a
                // signed negation would overflow.
                std::uint64_t mag = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
                // The sign goes on after padding: -5 at precision 3 gives "-005".
                text = (v < 0 ? "-" : "") + ZeroPad(Digits(mag, 10), precision);
            }
            break;
        }
        case 'u':
        case 'x': {
            if (!integral) RaiseInvalid(f);
            std::uint64_t v = a.AsUInt();
            // Negative 32-bit values print as their 32-bit pattern, larger ones as 64 bits.
            if (a.GetKind() == FormatArg::Kind::Int && a.AsInt() < 0 &&
                a.AsInt() >= std::numeric_limits<std::int32_t>::min())
                v &= 0xFFFFFFFFull;
            text = ZeroPad(Digits(v, spec.Type == 'x' ? 16 : 10), precision);
            break;
        }
        case 'p':
            if (!integral) RaiseInvalid(f);
            // Fixed at 16 digits, whatever the precision: 255 gives "00000000000000FF".
            text = ZeroPad(Digits(a.AsUInt(), 16), 16);
            break;
        case 's': {
            if (a.GetKind() != FormatArg::Kind::String) RaiseInvalid(f);
            std::string_view s = a.AsString();
            if (precision >= 0) s = CodePointPrefix(s, static_cast<std::size_t>(precision));
            text = s;
            break;
        }
        default: { // f e g n m
            double v;
            if (a.GetKind() == FormatArg::Kind::Float) v = a.AsFloat();
            else if (a.GetKind() == FormatArg::Kind::Int) v = static_cast<double>(a.AsInt());
            else if (a.GetKind() == FormatArg::Kind::UInt) v = static_cast<double>(a.AsUInt());
            else RaiseInvalid(f);
            text = FormatFloat(spec.Type, v, precision);
            break;
        }
        }
        // Width counts code points rather than bytes, so accented text pads to the same width as
        // plain text; longer text is not cut.
        std::size_t len = CodePointCount(text);
        if (width > 0 && len < static_cast<std::size_t>(width)) {
            std::string pad(static_cast<std::size_t>(width) - len, ' ');
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    for (std::size_t k = last; k < f.size(); ++k) {
        out += f[k];
        if (f[k] == '%') ++k;
    }
    return out;
}

namespace format_cpp {
namespace {

std::mutex& SeparatorMutex()
{
    static std::mutex m;
    return m;
}

// Hands out a reference to the shared string, so a caller must hold SeparatorMutex for as long as
// it uses it.
std::string& Separator()
{
    static std::string separator = ".";
    return separator;
}

} // namespace
} // namespace format_cpp

void SetUserDecimalSeparator(std::string separator)
{
    std::lock_guard lock(format_cpp::SeparatorMutex());
    format_cpp::Separator() = separator.empty() ? std::string(".") : std::move(separator);
}

std::string UserDecimalSeparator()
{
    std::lock_guard lock(format_cpp::SeparatorMutex());
    // The copy is made before the lock is released, so a later change cannot reach the caller's
    // string.
    return format_cpp::Separator();
}

std::string GroupDigits(std::int64_t AValue, std::string_view ASeparator)
{
    // Through the unsigned magnitude, so that the lowest value has digits too.
    const std::uint64_t magnitude =
        AValue < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(AValue) : static_cast<std::uint64_t>(AValue);
    const std::string digits = std::to_string(magnitude);
    std::string out = AValue < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes wherever the digits left are a multiple of three: of the 7 digits in
        // 1234567, before positions 1 and 4.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ASeparator;
        out += digits[i];
    }
    return out;
}

std::string FormatUserFixed(double value, int precision)
{
    std::string text = FormatFixed(value, precision);
    const std::size_t point = text.find('.');
    // Whole numbers at precision 0, "INF" and "NAN" have no point and pass unchanged. The
    // separator may be longer than one byte.
    if (point != std::string::npos) text.replace(point, 1, UserDecimalSeparator());
    return text;
}

} // namespace orvik
