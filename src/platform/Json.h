#pragma once
// JSON on nlohmann::ordered_json (member order kept), with size and nesting limits checked before
// parsing, and a writer of our own whose spacing and escapes are fixed (some files are byte-exact).
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

using TJson = nlohmann::ordered_json;

struct TJsonLimits {
    std::size_t MaxBytes = 16u * 1024u * 1024u;
    int MaxDepth = 64; // a top-level object or array is depth 1
};

// EConvertError for text over the limits, not valid JSON or holding a number beyond a double (with
// line and column); the library's own errors never leave here. A leading UTF-8 byte-order mark is
// skipped.
TJson ParseJson(std::string_view text, const TJsonLimits& limits = {});

// One member of an object as written; duplicates are all kept (a parsed object keeps one).
struct TJsonMember {
    std::string Name;
    TJson Value;
};
// The members of a top-level object in document order; an empty optional when the text is valid
// JSON but not an object. Errors as ParseJson.
std::optional<std::vector<TJsonMember>> ParseJsonObjectMembers(std::string_view text, const TJsonLimits& limits = {});

struct TJsonWriteOptions {
    int Indent = 0;               // 0: compact, no blanks at all; else blanks per level, "key": value
    bool AsciiEscapes = false;    // characters above 127 as \uXXXX (surrogate pairs above U+FFFF)
    std::string LineEnd = "\n";   // between lines when indenting; none after the last
};

// Strings escape " and \ as \" and \\, characters below 32 always as \u00XX; hexadecimal digits are
// upper case. Invalid UTF-8 in strings is written as U+FFFD.
std::string WriteJson(const TJson& value, const TJsonWriteOptions& options = {});
// A string literal with quotes, by the same rules.
std::string JsonQuote(std::string_view text, bool asciiEscapes);

} // namespace orvik
