#pragma once
// Formatting of message templates in the program's own subset of format specifiers:
//   "%" [index ":"] ["-"] [width] ["." precision] type
// with the types d u x s f e g n m p (either case), "*" for index, width or precision taken from
// the arguments, and "%%" for a percent sign. Templates from files never reach a C printf.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace orvik {

class FormatArg {
public:
    enum class Kind { Int, UInt, Float, String };

    template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    FormatArg(T value) // NOLINT(google-explicit-constructor)
    {
        if constexpr (std::is_signed_v<T>) {
            FKind = Kind::Int;
            FInt = value;
        } else {
            FKind = Kind::UInt;
            FUInt = value;
        }
    }
    FormatArg(double value) : FKind(Kind::Float), FFloat(value) {}       // NOLINT
    FormatArg(const char* value) : FKind(Kind::String), FString(value) {} // NOLINT
    FormatArg(std::string_view value) : FKind(Kind::String), FString(value) {} // NOLINT
    FormatArg(const std::string& value) : FKind(Kind::String), FString(value) {} // NOLINT

    Kind GetKind() const { return FKind; }
    std::int64_t AsInt() const { return FKind == Kind::UInt ? static_cast<std::int64_t>(FUInt) : FInt; }
    std::uint64_t AsUInt() const { return FKind == Kind::UInt ? FUInt : static_cast<std::uint64_t>(FInt); }
    double AsFloat() const { return FFloat; }
    const std::string& AsString() const { return FString; }

private:
    Kind FKind;
    std::int64_t FInt = 0;
    std::uint64_t FUInt = 0;
    double FFloat = 0.0;
    std::string FString;
};

// One specifier found in a template. Index, Width and Precision are -1 when absent and
// FormatStar when given as "*".
struct TFormatSpec {
    static constexpr int FormatStar = -2;
    std::size_t Position = 0; // offset of the "%"
    std::size_t Length = 0;   // bytes up to and including the type letter
    int Index = -1;
    bool LeftAlign = false;
    int Width = -1;
    int Precision = -1;
    char Type = 0; // lower case
};

// The specifiers of a template in order ("%%" is not one). Raises EConvertError for a malformed one.
std::vector<TFormatSpec> ParseFormatSpecs(std::string_view format);

// Formats a template. Raises EConvertError for a malformed template, a missing argument or an
// argument of the wrong kind.
std::string Format(std::string_view format, std::span<const FormatArg> args);
inline std::string Format(std::string_view format, std::initializer_list<FormatArg> args)
{
    return Format(format, std::span<const FormatArg>(args.begin(), args.size()));
}
inline std::string Format(std::string_view format, const std::vector<FormatArg>& args)
{
    return Format(format, std::span<const FormatArg>(args.data(), args.size()));
}

// Numbers shown to a person (a file's size, a scale) are written in the user's number format: its
// decimal separator is taken from the toolkit at the start, "." until then. Files the program writes
// never use it.
void SetUserDecimalSeparator(std::string separator);
std::string UserDecimalSeparator();
// The digits of AValue in groups of three from the right, joined by ASeparator: 67108864 with ","
// gives "67,108,864". Numbers shown to a person go through AppNumberText, which picks the separator.
std::string GroupDigits(std::int64_t AValue, std::string_view ASeparator);
// Fixed-point text with the user's decimal separator: 1.5 at one decimal gives "1,5" in a comma
// locale; rounded as Format's %f rounds.
std::string FormatUserFixed(double value, int precision);

} // namespace orvik
