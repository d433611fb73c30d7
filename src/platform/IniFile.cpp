/*
 * Splits INI text into lines with their own line ends, looks up sections and keys in them, and
 * rewrites single sections. Parse and ToText are inverse apart from the byte-order mark, which is
 * held in FBom and handed to WriteTextFile on saving. No index of sections is kept: reading and
 * replacing scan FLines again and ask IniSectionName where a section begins. SetSectionValues is
 * built on ReadSection and ReplaceSection, and changes stay in memory until SaveToFile.
 */
#include "platform/IniFile.h"

#include "platform/TextFiles.h"

#include <algorithm>
#include <system_error>

namespace orvik {

// "[ Main ]" gives "Main", and "[]" gives an empty name, which is still a header and ends the
// section before it. Text after the "]" makes the line no header.
std::optional<std::string> IniSectionName(std::string_view line)
{
    std::string_view t = TrimBlanks(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return std::nullopt;
    return std::string(TrimBlanks(t.substr(1, t.size() - 2)));
}

// Splits at the first "=", so "a=b=c" has the key "a" and the value "b=c". Blanks are kept on both
// sides; callers trim where they need to.
std::optional<TIniKeyValue> IniKeyValue(std::string_view line)
{
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0) return std::nullopt;
    return TIniKeyValue{std::string(line.substr(0, eq)), std::string(line.substr(eq + 1))};
}

TIniLines TIniLines::Parse(std::string_view text)
{
    TIniLines ini;
    if (text.starts_with(Utf8Bom)) {
        ini.FBom = true;
        text.remove_prefix(Utf8Bom.size());
    }
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        // The last line has no line end. Text that does end with one adds no empty line after it,
        // so ToText gives back the same text.
        if (end == std::string_view::npos) {
            ini.FLines.push_back({std::string(text.substr(start)), {}});
            break;
        }
        // CR LF counts as one line end; taken as two, it would add an empty line between each pair
        // of lines.
        std::size_t endLength = (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
        ini.FLines.push_back({std::string(text.substr(start, end - start)), std::string(text.substr(end, endLength))});
        start = end + endLength;
    }
    return ini;
}

TIniLines TIniLines::LoadFromFile(const std::filesystem::path& path)
{
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    TTextFileContent content = ReadTextFile(path);
    TIniLines ini = Parse(content.Text);
    // Replaces the flag set by Parse with what the reader found in the file itself.
    ini.FBom = content.HadBom;
    return ini;
}

std::string TIniLines::ToText() const
{
    std::string out;
    for (const auto& line : FLines) {
        out += line.Text;
        out += line.LineEnd;
    }
    return out;
}

void TIniLines::SaveToFile(const std::filesystem::path& path) const { WriteTextFile(path, ToText(), FBom); }

std::vector<TIniKeyValue> TIniLines::ReadSection(std::string_view section) const
{
    std::vector<TIniKeyValue> out;
    bool inside = false;
    for (const auto& line : FLines) {
        // Headers are tested before keys, so "[a=b]" opens a section and is not read as a pair.
        // Lines before the first header belong to no section.
        if (auto name = IniSectionName(line.Text)) {
            inside = SameAsciiText(*name, section);
            continue;
        }
        if (!inside) continue;
        if (auto kv = IniKeyValue(line.Text)) out.push_back(std::move(*kv));
    }
    return out;
}

bool TIniLines::HasSection(std::string_view section) const
{
    for (const auto& line : FLines)
        if (auto name = IniSectionName(line.Text); name && SameAsciiText(*name, section)) return true;
    return false;
}

std::string TIniLines::NewLineEnd() const
{
    for (const auto& line : FLines)
        if (!line.LineEnd.empty()) return line.LineEnd;
    return "\n";
}

// With a=1 and b=2 stored, setting b=3 gives a=1 and b=3, in that order. The stored key is trimmed
// for the comparison but the given one is not, so callers pass keys without blanks around them.
// Pairs from repeated sections of this name are merged into the first one, and a missing section
// is created by ReplaceSection.
void TIniLines::SetSectionValues(std::string_view section, const std::vector<TIniKeyValue>& values)
{
    std::vector<TIniKeyValue> kept;
    for (TIniKeyValue& kv : ReadSection(section)) {
        const bool replaced = std::any_of(values.begin(), values.end(), [&kv](const TIniKeyValue& AValue) {
            return SameAsciiText(TrimBlanks(kv.Key), AValue.Key);
        });
        if (!replaced) kept.push_back(std::move(kv));
    }
    kept.insert(kept.end(), values.begin(), values.end());
    ReplaceSection(section, kept);
}

void TIniLines::ReplaceSection(std::string_view section, const std::vector<TIniKeyValue>& values)
{
    // Taken before FLines is replaced, so the new lines follow the file's present style.
    const std::string lineEnd = NewLineEnd();
    std::vector<TIniLine> body;
    body.reserve(values.size());
    for (const auto& kv : values) body.push_back({kv.Key + "=" + kv.Value, lineEnd});

    std::vector<TIniLine> out;
    out.reserve(FLines.size() + body.size() + 1);
    bool replaced = false;
    std::size_t i = 0;
    while (i < FLines.size()) {
        auto name = IniSectionName(FLines[i].Text);
        if (!name || !SameAsciiText(*name, section)) {
            out.push_back(FLines[i++]);
            continue;
        }
        std::size_t bodyStart = i + 1;
        std::size_t bodyEnd = bodyStart;
        while (bodyEnd < FLines.size() && !IniSectionName(FLines[bodyEnd].Text)) ++bodyEnd;
        if (!replaced) {
            // Steps back over the blank lines at the end of the old body; they are copied after
            // the new lines, so the gap before the next header remains.
            std::size_t blankStart = bodyEnd;
            while (blankStart > bodyStart && TrimBlanks(FLines[blankStart - 1].Text).empty()) --blankStart;
            TIniLine header = FLines[i];
            // A header that was the file's last line may have no line end; without one the first
            // new line would be joined to it.
            if (header.LineEnd.empty() && !body.empty()) header.LineEnd = lineEnd;
            out.push_back(std::move(header));
            out.insert(out.end(), body.begin(), body.end());
            out.insert(out.end(), FLines.begin() + static_cast<std::ptrdiff_t>(blankStart),
                       FLines.begin() + static_cast<std::ptrdiff_t>(bodyEnd));
            replaced = true;
        }
        // Continues at the next header. For a repeated section nothing was copied, so its header
        // and body disappear here.
        i = bodyEnd;
    }
    if (!replaced) {
        // Ends an unfinished last line first, as the new header must start on a line of its own.
        if (!out.empty() && out.back().LineEnd.empty()) out.back().LineEnd = lineEnd;
        out.push_back({"[" + std::string(section) + "]", lineEnd});
        out.insert(out.end(), body.begin(), body.end());
    }
    FLines = std::move(out);
}

std::optional<std::string> FirstIniValue(const std::vector<TIniKeyValue>& values, std::string_view key)
{
    for (const auto& kv : values)
        if (SameAsciiText(kv.Key, key)) return std::string(TrimBlanks(kv.Value));
    return std::nullopt;
}

} // namespace orvik
