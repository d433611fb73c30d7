/*
 * Turns file bytes into UTF-8 text and lines, and back. Reading passes the bytes through
 * DecodeText, which drops the mark and notes that there was one; writing puts a UTF-8 mark in
 * front on request, so text read from UTF-16 is written as UTF-8. Line splitting and joining work
 * on text in memory alone.
 */
#include "platform/TextFiles.h"

#include "platform/AtomicFile.h"
#include "platform/BinaryIO.h"
#include "platform/Hash.h"

namespace orvik {

namespace {

std::string Utf16BytesToUtf8(std::string_view bytes, bool bigEndian)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        auto a = static_cast<unsigned char>(bytes[i]);
        auto b = static_cast<unsigned char>(bytes[i + 1]);
        // The bytes 41 00 give 0x0041 in little-endian order; 00 41 gives the same in big-endian.
        units += static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    }
    // A dangling odd byte cannot be a character.
    if (bytes.size() % 2 != 0) units += u'\uFFFD';
    return Utf16ToUtf8(units);
}

} // namespace

TTextFileContent DecodeText(std::string_view bytes)
{
    if (bytes.starts_with(Utf8Bom)) return {std::string(bytes.substr(Utf8Bom.size())), true};
    if (bytes.starts_with("\xFF\xFE")) return {Utf16BytesToUtf8(bytes.substr(2), false), true};
    if (bytes.starts_with("\xFE\xFF")) return {Utf16BytesToUtf8(bytes.substr(2), true), true};
    return {std::string(bytes), false};
}

TTextFileContent ReadTextFile(const std::filesystem::path& path, std::size_t maxBytes)
{
    auto bytes = ReadFileBytes(path, maxBytes);
    return DecodeText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void WriteTextFile(const std::filesystem::path& path, std::string_view text, bool withBom)
{
    if (!withBom) {
        WriteFileAtomic(path, text);
        return;
    }
    std::string bytes;
    bytes.reserve(Utf8Bom.size() + text.size());
    bytes += Utf8Bom;
    bytes += text;
    WriteFileAtomic(path, bytes);
}

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // CR LF is stepped over as one end: "a\r\n\r\nb" gives "a", "" and "b", not two more
            // empty lines.
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines, std::string_view lineEnd, bool finalLineEnd)
{
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += lines[i];
        // The lines "a" and "b" joined by LF give "a\nb\n", or "a\nb" without the final end; no
        // lines give an empty text either way.
        if (finalLineEnd || i + 1 < lines.size()) out += lineEnd;
    }
    return out;
}

} // namespace orvik
