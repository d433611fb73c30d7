#pragma once
// INI files as a list of lines kept byte for byte, so that replacing one section leaves every other
// line (comments, blank lines, line ends, odd spellings) exactly as it was.
#include "platform/AsciiCase.h"
#include "platform/TextFiles.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

struct TIniLine {
    std::string Text;    // without the line end
    std::string LineEnd; // "\r\n", "\n", "\r" or empty (last line without one)
};

// One key=value line: Key is the text before the first "=", Value the text after it, both as stored.
struct TIniKeyValue {
    std::string Key;
    std::string Value;
};

// The section name of a header line ("[name]", blanks around allowed); empty optional otherwise.
std::optional<std::string> IniSectionName(std::string_view line);
// A key=value line; none for a line without "=" or starting with it.
std::optional<TIniKeyValue> IniKeyValue(std::string_view line);

class TIniLines {
public:
    static TIniLines Parse(std::string_view text);
    // A missing file gives an empty list; other errors as ReadTextFile.
    static TIniLines LoadFromFile(const std::filesystem::path& path);

    std::string ToText() const;
    // Atomic replace; the byte-order mark as read (or as set).
    void SaveToFile(const std::filesystem::path& path) const;

    const std::vector<TIniLine>& Lines() const { return FLines; }
    bool HasBom() const { return FBom; }
    void SetBom(bool bom) { FBom = bom; }

    // The key=value lines of every section of this name (case-insensitive) in file order.
    std::vector<TIniKeyValue> ReadSection(std::string_view section) const;
    bool HasSection(std::string_view section) const;

    // The section's body becomes exactly these lines; later sections of the same name are removed;
    // a missing section is added at the end. Blank lines that end the old body stay as separators.
    // New lines end like the file's first line (LF in an empty file).
    void ReplaceSection(std::string_view section, const std::vector<TIniKeyValue>& values);
    // Sets some keys of a section: its lines whose trimmed key equals one of the values' keys
    // (case-insensitive) go, its other lines stay in order and the values follow them.
    void SetSectionValues(std::string_view section, const std::vector<TIniKeyValue>& values);

private:
    std::string NewLineEnd() const;

    std::vector<TIniLine> FLines;
    bool FBom = false;
};

// The first line whose key equals key (case-insensitive, the key as stored, not trimmed); its
// value trimmed.
std::optional<std::string> FirstIniValue(const std::vector<TIniKeyValue>& values, std::string_view key);

} // namespace orvik
