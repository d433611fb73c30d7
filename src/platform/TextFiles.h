#pragma once
// UTF-8 text files with or without a byte-order mark, splitting text into lines and trimming it.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

inline constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
inline constexpr std::size_t DefaultTextFileLimit = 64u * 1024u * 1024u;

struct TTextFileContent {
    std::string Text; // UTF-8, without the byte-order mark
    bool HadBom = false;
};

// The text after a leading byte-order mark. A UTF-16 mark (LE or BE) names that encoding and the
// text is converted to UTF-8; otherwise the bytes are taken as UTF-8 as they are.
TTextFileContent DecodeText(std::string_view bytes);
// Reads a whole file (ReadFileBytes rules and errors).
TTextFileContent ReadTextFile(const std::filesystem::path& path, std::size_t maxBytes = DefaultTextFileLimit);
// Replaces the file atomically (WriteFileAtomic rules and errors).
void WriteTextFile(const std::filesystem::path& path, std::string_view text, bool withBom);

// Lines end at CR LF, LF or a lone CR; a line end at the very end of the text starts no new line
// ("a\n" is one line, "" none).
std::vector<std::string> SplitLines(std::string_view text);
// Lines joined by lineEnd, with one more after the last line when finalLineEnd is set.
std::string JoinLines(const std::vector<std::string>& lines, std::string_view lineEnd, bool finalLineEnd = true);

// The text without blanks at either end. Every control character and the space count as blank, as
// in all the program's text readers, whatever the locale.
inline std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return text;
}

} // namespace orvik
