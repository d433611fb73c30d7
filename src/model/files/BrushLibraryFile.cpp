/*
 * Converts a brush definition to a three-line library text and back, and stores that text on disk.
 * Saving formats before writing; loading drops an optional byte-order mark and leaves every
 * content check to the parser.
 */
#include "model/files/BrushLibraryFile.h"

#include "model/BrushDefinition.h"
#include "model/BrushTextFields.h"
#include "platform/BinaryIO.h"
#include "platform/Errors.h"
#include "platform/TextFiles.h"

namespace orvik {

namespace {

constexpr char LineEnd[] = "\r\n";
constexpr std::int32_t LibraryVersion = 1;

} // namespace

std::string FormatBrushLibrary(const TBrushDefinition* definition)
{
    if (definition == nullptr) throw EArgumentException("ADefinition");
    std::string text = BrushLibraryMagic;
    // Each line end precedes its line, and the one after the loop closes the last line.
    for (const std::string& line : {std::to_string(LibraryVersion), definition->Serialize()}) {
        text += LineEnd;
        text += line;
    }
    text += LineEnd;
    return text;
}

bool ParseBrushLibrary(std::string_view text, TBrushDefinition* definition)
{
    if (definition == nullptr) return false;
    const std::vector<std::string> lines = SplitLines(text);
    // Lines after the third are ignored.
    if (lines.size() < 3) return false;
    if (TrimBlanks(lines[0]) != BrushLibraryMagic) return false;
    std::int32_t version = 0;
    if (!brush_text::TryParseInt(TrimBlanks(lines[1]), version) || version != LibraryVersion) return false;
    // Reads into a temporary so that a failed Deserialize cannot leave the caller's definition
    // half changed.
    TBrushDefinition temp;
    if (!temp.Deserialize(lines[2])) return false;
    definition->Assign(&temp);
    return true;
}

void SaveBrushLibraryFile(const std::filesystem::path& fileName, const TBrushDefinition* definition)
{
    WriteTextFile(fileName, FormatBrushLibrary(definition), true);
}

bool LoadBrushLibraryFile(const std::filesystem::path& fileName, TBrushDefinition* definition)
{
    const std::vector<std::uint8_t> bytes = ReadFileBytes(fileName, DefaultTextFileLimit);
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The mark must go first, or the first line would not match the magic.
    if (text.starts_with(Utf8Bom)) text.remove_prefix(Utf8Bom.size());
    return ParseBrushLibrary(text, definition);
}

} // namespace orvik
