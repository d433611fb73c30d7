/*
 * Parses JSON with the library behind a check of size and nesting, and writes it with its own
 * code. Both parse functions run CheckLimits first, then the library, and pass its exceptions to
 * RaiseJsonError, which throws EConvertError with a line and column where it can find them.
 * WriteJson walks the value recursively through AppendValue; keys and strings go through
 * AppendQuoted, which JsonQuote shares, so both follow the same escape rules.
 */
#include "platform/Json.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Hash.h"

namespace orvik {

namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";

// Refuses what is too big or too deep before the parser sees it.
std::string_view CheckLimits(std::string_view text, const TJsonLimits& limits)
{
    if (text.size() > limits.MaxBytes)
        throw EConvertError(
            AppMessageTextFmt("Tekst JSON jest za duzy (%u bajtow, najwyzej %u).", {text.size(), limits.MaxBytes}));
    // The caller parses the returned view, so error positions are counted from after the mark. The
    // size check above still includes it.
    if (text.starts_with(Bom)) text.remove_prefix(Bom.size());
    // Brackets are counted without checking that they match, which is left to the parser. Those
    // inside strings must not count, hence the tracking of quotes.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character, so that an escaped quote does not end the string and
            // expose the brackets after it.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // With MaxDepth 64 the 64th open bracket passes and the 65th is refused.
            if (++depth > limits.MaxDepth)
                throw EConvertError(AppMessageTextFmt(
                    "Tekst JSON jest zagniezdzony zbyt gleboko (najwyzej %d poziomow).", {limits.MaxDepth}));
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return text;
}

// Notes where a pass that builds nothing stops: of the library's errors only a parse error
// carries its place.
class TErrorLocator {
public:
    // Stays 0 while no error is reported; reported positions count bytes from 1.
    std::size_t Position = 0;
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(TJson::number_integer_t) { return true; }
    bool number_unsigned(TJson::number_unsigned_t) { return true; }
    bool number_float(TJson::number_float_t, const TJson::string_t&) { return true; }
    bool string(TJson::string_t&) { return true; }
    bool binary(TJson::binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(TJson::string_t&) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception&)
    {
        Position = position;
        // Returning false ends the pass at the first error, as the callbacks that return true let
        // it go on.
        return false;
    }
};

// The byte after which a pass over the text stops with an error; 0 when it does not.
std::size_t LocateError(std::string_view text)
{
    TErrorLocator locator;
    try {
        TJson::sax_parse(text.begin(), text.end(), &locator);
    } catch (const nlohmann::json::exception&) {
    }
    return locator.Position;
}

// Every error of the library becomes ours, placed by line and column where the text shows it.
[[noreturn]] void RaiseJsonError(std::string_view text, const nlohmann::json::exception& e)
{
    const auto* parse = dynamic_cast<const nlohmann::json::parse_error*>(&e);
    // A number out of range arrives as another exception type without a place, so the text is
    // passed over a second time to find it.
    const std::size_t position = parse != nullptr ? parse->byte : LocateError(text);
    const bool range = dynamic_cast<const nlohmann::json::out_of_range*>(&e) != nullptr;
    // No place was found, so the message goes without line and column.
    if (parse == nullptr && position == 0)
        throw EConvertError(range ? AppMessageText("Liczba w tekscie JSON jest poza zakresem.")
                                  : AppMessageText("Nieprawidlowy tekst JSON."));
    std::size_t end = std::min<std::size_t>(position == 0 ? 0 : position - 1, text.size());
    std::size_t line = 1, lineStart = 0;
    for (std::size_t i = 0; i < end; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    const std::size_t column = end - lineStart + 1;
    throw EConvertError(range ? AppMessageTextFmt("Liczba w tekscie JSON jest poza zakresem (wiersz %u, kolumna %u).",
                                                  {line, column})
                              : AppMessageTextFmt("Nieprawidlowy tekst JSON (wiersz %u, kolumna %u).", {line, column}));
}

void AppendHex4(std::string& out, unsigned value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(value >> shift) & 15];
}

void AppendQuoted(std::string& out, std::string_view text, bool ascii)
{
    out += '"';
    std::u16string units = Utf8ToUtf16(text);
    for (std::size_t i = 0; i < units.size(); ++i) {
        char16_t u = units[i];
        if (u == '"') out += "\\\"";
        else if (u == '\\') out += "\\\\";
        else if (u < 0x20) AppendHex4(out, u);
        else if (u < 0x80) out += static_cast<char>(u);
        else if (ascii) AppendHex4(out, u);
        else {
            // Keep a valid surrogate pair together when converting back.
            std::size_t n = (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size()) ? 2 : 1;
            out += Utf16ToUtf8(std::u16string_view(units).substr(i, n));
            i += n - 1;
        }
    }
    out += '"';
}

// Appends value at nesting depth level. The caller has already written the indentation before it,
// so the function indents just its members and its closing bracket. With Indent 2, a number in an
// array that is a member of the top object stands after four blanks.
void AppendValue(std::string& out, const TJson& value, const TJsonWriteOptions& o, int level)
{
    auto newLine = [&](int depth) {
        out += o.LineEnd;
        out.append(static_cast<std::size_t>(depth * o.Indent), ' ');
    };
    switch (value.type()) {
    case TJson::value_t::object: {
        // Empty objects and arrays stay on one line even when indenting.
        if (value.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first) out += ',';
            first = false;
            if (o.Indent > 0) newLine(level + 1);
            AppendQuoted(out, key, o.AsciiEscapes);
            out += o.Indent > 0 ? ": " : ":";
            AppendValue(out, member, o, level + 1);
        }
        // Closing brackets stand one level further left than the members, below the start of the
        // line that opened them.
        if (o.Indent > 0) newLine(level);
        out += '}';
        return;
    }
    case TJson::value_t::array: {
        if (value.empty()) {
            out += "[]";
            return;
        }
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first) out += ',';
            first = false;
            if (o.Indent > 0) newLine(level + 1);
            AppendValue(out, element, o, level + 1);
        }
        if (o.Indent > 0) newLine(level);
        out += ']';
        return;
    }
    case TJson::value_t::string:
        AppendQuoted(out, value.get_ref<const std::string&>(), o.AsciiEscapes);
        return;
    default:
        // Numbers, Booleans and null: the library's text (shortest round-trip for reals).
        out += value.dump();
        return;
    }
}

} // namespace

TJson ParseJson(std::string_view text, const TJsonLimits& limits)
{
    text = CheckLimits(text, limits);
    try {
        return TJson::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        RaiseJsonError(text, e);
    }
}

std::optional<std::vector<TJsonMember>> ParseJsonObjectMembers(std::string_view text, const TJsonLimits& limits)
{
    text = CheckLimits(text, limits);
    std::vector<TJsonMember> members;
    using Event = TJson::parse_event_t;
    TJson document;
    try {
        document = TJson::parse(text.begin(), text.end(), [&members](int depth, Event event, TJson& parsed) {
            // Depth 1 covers the keys and finished values directly inside the top-level object or
            // array; deeper ones arrive as part of their parent, and the top-level value itself
            // ends at depth 0.
            if (depth != 1) return true;
            // A key opens a new entry and the value that follows fills it, so {"a":1,"a":2} gives
            // two members. For a top-level array no key has come, members is empty and its
            // elements are passed over.
            if (event == Event::key) members.push_back({parsed.get<std::string>(), {}});
            else if ((event == Event::value || event == Event::object_end || event == Event::array_end) &&
                     !members.empty())
                members.back().Value = std::move(parsed);
            return true;
        });
    } catch (const nlohmann::json::exception& e) {
        RaiseJsonError(text, e);
    }
    // The values have been moved out of document by now, so it serves just to tell the kind of the
    // top-level value.
    if (!document.is_object()) return std::nullopt;
    return members;
}

std::string WriteJson(const TJson& value, const TJsonWriteOptions& options)
{
    std::string out;
    // Level 0 puts the outermost closing bracket at the left edge, and nothing is added after it.
    AppendValue(out, value, options, 0);
    return out;
}

// Empty text gives a pair of quotes.
std::string JsonQuote(std::string_view text, bool asciiEscapes)
{
    std::string out;
    AppendQuoted(out, text, asciiEscapes);
    return out;
}

} // namespace orvik
