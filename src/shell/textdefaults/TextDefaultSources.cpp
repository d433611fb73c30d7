/*
 * Gathers the texts that the program uses and holds the defaults file against them. Scanning
 * source text and reading recordings both yield lists of TTextUse, which the caller joins;
 * CheckTextDefaults compares such a list with the parsed file, and CollectTextDefaults makes new
 * contents from it for TextDefaultsFileText to write out. The scan is purely textual, with regular
 * expressions to find candidates and a small literal reader to take them apart, so it sees neither
 * macros nor types. Keys are compared exactly, which is why they are brought to their stored form
 * on the way in. The order of the uses matters when collecting, because the first default wins.
 */
#include "shell/textdefaults/TextDefaultSources.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Json.h"
#include "platform/TextFiles.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace orvik {
namespace text_default_sources_cpp {

void SkipBlanks(std::string_view text, std::size_t& i)
{
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
}

// Three bytes are enough, as the caller passes at most four hexadecimal digits. Code 0x142 takes
// the middle branch: 0xC0 | 5 gives C5 and 0x80 | 2 gives 82.
void AppendUtf8(std::string& out, unsigned code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The escape after a backslash at text[k]; k is left on its last character.
void ReadEscape(std::string_view text, std::size_t& k, std::string& value)
{
    const char e = text[k];
    // Stops at the first character that is no hexadecimal digit or after the given number of
    // digits, and leaves k on the last digit taken, so that the caller's loop steps on to the next
    // character.
    auto hex = [&](std::size_t most) {
        unsigned code = 0;
        for (std::size_t n = 0; n < most && k + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[k + 1])); ++n) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[++k])));
            code = code * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
        }
        return code;
    };
    switch (e) {
    case 'n': value += '\n'; break;
    case 't': value += '\t'; break;
    case 'r': value += '\r'; break;
    case '0': value += '\0'; break;
    case 'x': value += static_cast<char>(hex(2)); break;
    case 'u': AppendUtf8(value, hex(4)); break;
    default: value += e; break; // \" \' \\ \?
    }
}

// Adjacent ordinary string literals from i on, joined, with their escapes read; none when there is
// no literal there (raw and prefixed literals count as none).
std::optional<std::string> ReadLiterals(std::string_view text, std::size_t& i)
{
    // Stays empty until a literal is found, which keeps "" (an empty text) apart from no literal
    // at all. i moves only past a closing quote, so blanks after the last literal are left for the
    // caller to skip.
    std::optional<std::string> result;
    for (;;) {
        std::size_t k = i;
        SkipBlanks(text, k);
        if (k >= text.size() || text[k] != '"') return result;
        std::string value;
        for (++k; k < text.size() && text[k] != '"'; ++k) {
            // The backslash and its character are taken together, so an escaped quote does not end
            // the literal.
            if (text[k] == '\\' && k + 1 < text.size()) ReadEscape(text, ++k, value);
            else value += text[k];
        }
        result = result.value_or("") + value;
        i = k + 1;
    }
}

// Looks only at the part of the line before the position, so a comment that follows a call does
// not hide the call.
bool InLineComment(std::string_view text, std::size_t at)
{
    const std::size_t lineStart = text.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = lineStart == std::string_view::npos ? 0 : lineStart + 1;
    return text.substr(from, at - from).find("//") != std::string_view::npos;
}

std::string Quoted(std::string_view text) { return JsonQuote(text, false); }

std::string LineOf(std::string_view where, const std::string& text, std::size_t at)
{
    return std::string(where) + ":" +
           std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// These prefixes must not count as names: "message." would match every key of the form
// "message.word", and no unused message would ever be reported.
bool IsHashedFamily(std::string_view prefix) { return prefix == "message." || prefix == "table.column."; }

// Whether a use names the key: the key itself, or a prefix and one word.
bool Names(const TTextUse& use, std::string_view key)
{
    // With the use "menu.", the key "menu.open" is named, but "menu." itself and "menu.file.open"
    // are not.
    if (!use.Key.ends_with('.')) return use.Key == key;
    if (!key.starts_with(use.Key) || key.size() == use.Key.size()) return false;
    return key.find('.', use.Key.size()) == std::string_view::npos;
}

} // namespace text_default_sources_cpp

std::vector<TTextUse> ScanTextUses(std::string_view source, std::string_view where)
{
    using namespace text_default_sources_cpp;
    // The word boundary keeps longer identifiers that merely end in one of these names from
    // matching.
    static const std::regex call(R"(\b(AppText|AppTextFmt|AppMessageDlgFmt|AppMessageDlg|AppMessageTextFmt|)"
                                 R"(AppMessageText|AppMessageDefault)\s*\()");
    std::vector<TTextUse> uses;
    const std::string text(source);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
        const std::size_t nameAt = static_cast<std::size_t>(it->position(1));
        if (InLineComment(source, nameAt)) continue;
        const std::string place = LineOf(where, text, nameAt);
        // Just past the opening parenthesis, where the first argument starts.
        std::size_t i = static_cast<std::size_t>(it->position() + it->length());
        const std::optional<std::string> first = ReadLiterals(source, i);
        SkipBlanks(source, i);
        const std::string function = (*it)[1];
        // A message's whole default is the one argument, or the format before the arguments.
        const char after = function == "AppMessageText" || function == "AppMessageDefault" ? ')' : ',';
        if (!first || i >= source.size() || source[i] != after) continue; // no literal, or one joined with more
        ++i;
        // For these calls the text is both the default and the source of the key. AppMessageDlgFmt
        // takes a key and then a default, so it goes on with the keyed calls below.
        if (function.starts_with("AppMessage") && function != "AppMessageDlgFmt") {
            uses.push_back({HashedTextKey("message", *first), *first, place});
            continue;
        }
        std::optional<std::string> defaultText = ReadLiterals(source, i);
        SkipBlanks(source, i);
        // A literal followed by anything else is only part of an expression. AppText("a.b", "x" +
        // y) therefore still uses a.b, but without a default to compare.
        if (defaultText && i < source.size() && source[i] != ',' && source[i] != ')') defaultText.reset();
        uses.push_back({NormalizeAppTextKey(*first), std::move(defaultText), place});
    }
    // The last part may be empty, which lets a prefix such as "menu." match. A file name like
    // "readme.txt" matches too, but as NameOnly it never asks for an entry. Keys inside the calls
    // above are found a second time here, with no effect on their defaults.
    static const std::regex named(R"re("([a-z][a-z0-9_]*(\.[a-z0-9_]+)*\.[a-z0-9_]*)")re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), named); it != std::sregex_iterator(); ++it) {
        const std::string key = (*it)[1];
        if (IsHashedFamily(key)) continue;
        const std::string place = LineOf(where, text, static_cast<std::size_t>(it->position()));
        // A message named by its key may be handed on with its default literal beside it.
        std::size_t i = static_cast<std::size_t>(it->position() + it->length());
        SkipBlanks(source, i);
        // Covers forms such as {"message.abc", "Text"}, hence the closing brace among the accepted
        // ends. When no whole literal follows, the key still counts as a name below.
        if (key.starts_with("message.") && !key.ends_with('.') && i < source.size() && source[i] == ',' &&
            !InLineComment(source, static_cast<std::size_t>(it->position()))) {
            ++i;
            std::optional<std::string> defaultText = ReadLiterals(source, i);
            SkipBlanks(source, i);
            if (defaultText && i < source.size() && (source[i] == '}' || source[i] == ',' || source[i] == ')')) {
                uses.push_back({key, std::move(defaultText), place});
                continue;
            }
        }
        uses.push_back({key, std::nullopt, place, true});
    }
    return uses;
}

std::vector<TTextUse> ScanSourceTree(const fs::path& sourceRoot)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(sourceRoot / "src")) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h")) files.push_back(entry.path());
    }
    // Directory iteration has no fixed order. Sorting keeps reports stable and decides which of
    // two differing defaults comes first in CollectTextDefaults.
    std::sort(files.begin(), files.end());
    std::vector<TTextUse> uses;
    for (const fs::path& file : files) {
        // A path relative to the root, with forward slashes, makes the reported places the same on
        // every machine.
        auto found = ScanTextUses(ReadTextFile(file).Text, file.lexically_relative(sourceRoot).generic_string());
        uses.insert(uses.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    return uses;
}

// Line breaks within a text are escaped by the JSON quoting, so a record stays on one line, as
// ReadRecordedTexts requires.
std::string RecordedTextLine(std::string_view key, std::string_view defaultText)
{
    using namespace text_default_sources_cpp;
    return "[" + Quoted(key) + "," + Quoted(defaultText) + "]";
}

std::vector<TTextUse> ReadRecordedTexts(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) throw EInOutError("Cannot read " + file.string());
    const std::string name = file.stem().string();
    std::vector<TTextUse> uses;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Blank lines are passed over but still counted, so the number in an error is the real
        // line of the file.
        if (line.empty()) continue;
        const TJson pair = ParseJson(line);
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
            throw EConvertError(file.string() + ":" + std::to_string(number) + ": not a pair of texts");
        uses.push_back({NormalizeAppTextKey(pair[0].get<std::string>()), pair[1].get<std::string>(), name});
    }
    return uses;
}

TTextDefaults ParseTextDefaults(std::string_view json)
{
    const auto members = ParseJsonObjectMembers(json);
    if (!members) throw EConvertError("The default texts are not a JSON object.");
    TTextDefaults defaults;
    for (const TJsonMember& member : *members) {
        if (!member.Value.is_string()) throw EConvertError(member.Name + ": not a text");
        // Uses are looked up by their normalized key, so an entry stored in another form could
        // never be found.
        if (member.Name != NormalizeAppTextKey(member.Name)) throw EConvertError(member.Name + ": not a stored key");
        if (!defaults.emplace(member.Name, member.Value.get<std::string>()).second)
            throw EConvertError(member.Name + ": given twice");
    }
    return defaults;
}

std::vector<std::string> CheckTextDefaults(const TTextDefaults& defaults, const std::vector<TTextUse>& uses)
{
    using namespace text_default_sources_cpp;
    std::vector<std::string> problems;
    // reported limits a missing key to one line however many places use it; a differing default is
    // reported for each use.
    std::set<std::string> used, reported;
    std::vector<const TTextUse*> prefixes;
    for (const TTextUse& use : uses) {
        // A mere name only protects keys from being called unused; it is never reported as
        // missing.
        if (use.NameOnly) {
            if (use.Key.ends_with('.')) prefixes.push_back(&use);
            else used.insert(use.Key);
            continue;
        }
        used.insert(use.Key);
        auto it = defaults.find(use.Key);
        if (it == defaults.end()) {
            if (reported.insert(use.Key).second)
                problems.push_back(use.Where + ": " + Quoted(use.Key) + " is missing" +
                                   (use.Default ? ", default " + Quoted(*use.Default) : std::string()));
        } else if (use.Default && *use.Default != it->second) {
            problems.push_back(use.Where + ": " + Quoted(use.Key) + " has the default " + Quoted(*use.Default) +
                               ", the file " + Quoted(it->second));
        }
    }
    auto named = [&](const std::string& key) {
        return used.contains(key) ||
               std::any_of(prefixes.begin(), prefixes.end(), [&](const TTextUse* use) { return Names(*use, key); });
    };
    for (const auto& [key, text] : defaults)
        if (!named(key)) problems.push_back(Quoted(key) + " is used nowhere (default " + Quoted(text) + ")");
    return problems;
}

// Builds a fresh map, so a current key that no use names drops out. Conflicts are appended and do
// not stop the collection.
TTextDefaults CollectTextDefaults(const TTextDefaults& current, const std::vector<TTextUse>& uses,
                                  std::vector<std::string>& conflicts)
{
    using namespace text_default_sources_cpp;
    TTextDefaults collected;
    std::map<std::string, std::string> firstWhere;
    for (const TTextUse& use : uses) {
        if (!use.Default || use.NameOnly) continue;
        // emplace leaves an existing entry alone, so the first use decides the text and each later
        // one that differs is reported against it.
        auto [it, added] = collected.emplace(use.Key, *use.Default);
        if (added) firstWhere[use.Key] = use.Where;
        else if (it->second != *use.Default)
            conflicts.push_back(use.Where + ": " + Quoted(use.Key) + " has the default " + Quoted(*use.Default) + ", " +
                                firstWhere[use.Key] + " " + Quoted(it->second));
    }
    // The current file is consulted only after all uses have offered their defaults. Otherwise an
    // early use without a default would fix the old text, and a later use with a new one could not
    // replace it.
    for (const TTextUse& use : uses) {
        if (collected.contains(use.Key)) continue;
        // A name or prefix that matches nothing in the current file is passed over silently,
        // unlike a real use, which becomes a conflict and gets no entry.
        if (use.NameOnly) {
            for (const auto& [key, text] : current)
                if (Names(use, key)) collected.emplace(key, text);
            continue;
        }
        auto it = current.find(use.Key);
        if (it != current.end()) collected.emplace(use.Key, it->second);
        else conflicts.push_back(use.Where + ": " + Quoted(use.Key) + " has no default anywhere");
    }
    return collected;
}

std::string TextDefaultsFileText(const TTextDefaults& defaults)
{
    // The file is read and edited by people: line breaks and tabs stay short escapes, and
    // hexadecimal digits are lower case as written by hand so far.
    auto quoted = [](std::string_view text) {
        const std::string json = JsonQuote(text, true);
        std::string out;
        for (std::size_t i = 0; i < json.size(); ++i) {
            if (json[i] != '\\' || i + 1 >= json.size()) {
                out += json[i];
                continue;
            }
            // Short escapes are copied as a pair. For an escaped backslash this matters: its
            // second half must not be read as the start of another escape, even with a u behind
            // it.
            if (json[i + 1] != 'u' || i + 6 > json.size()) {
                out += json.substr(i, 2);
                ++i;
                continue;
            }
            // Four digits follow the u: 017C becomes 017c, and 000A turns into the short line
            // break escape. Adding 5 here and 1 in the loop header skips all six characters.
            std::string code = json.substr(i + 2, 4);
            for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            out += code == "000a" ? "\\n" : code == "0009" ? "\\t" : code == "000d" ? "\\r" : "\\u" + code;
            i += 5;
        }
        return out;
    };
    std::string file = "{";
    // A size above 1 means that something already follows the opening brace, so a comma is due.
    // With no defaults at all the result is an empty object.
    for (const auto& [key, text] : defaults)
        file += std::string(file.size() > 1 ? "," : "") + "\n  " + quoted(key) + ": " + quoted(text);
    return file + "\n}\n";
}

} // namespace orvik
