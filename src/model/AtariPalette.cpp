/*
 * Holds one screen colour per Atari code and fills the table from a grey ramp or from ACT data. A
 * file load checks and opens the file, then hands it to the stream load, which replaces the
 * colours only after a full read. The static functions find the palette folder and list its files
 * in a fixed order, giving paths that LoadFromActFile can take.
 */
#include "model/AtariPalette.h"

#include "platform/AppText.h"
#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace orvik {

namespace {

bool LessNoCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return LowerAscii(x) < LowerAscii(y); });
}

// File masks are matched without regard to case, as the palette files come from Windows.
bool HasActExtension(const std::string& name)
{
    // Kept in lower case, because the comparison below folds only the file name's side.
    static constexpr std::string_view ext = ".act";
    if (name.size() < ext.size()) return false;
    return std::equal(ext.begin(), ext.end(), name.end() - static_cast<std::ptrdiff_t>(ext.size()),
                      [](char e, char c) { return e == LowerAscii(c); });
}

} // namespace

TAtariPalette::TAtariPalette() { LoadDefaultPalette(); }

void TAtariPalette::LoadDefaultPalette()
{
    // The multiplication repeats the level in all three channels: 0x80 becomes 0x808080.
    for (std::size_t i = 0; i < FColors.size(); ++i) FColors[i] = static_cast<TColor>(i) * 0x010101u;
    FFileName.clear();
    FDisplayName.clear();
    FDefaultColors = true;
}

std::string TAtariPalette::DisplayName() const
{
    // Looked up when shown, so it follows a change of language.
    return FDefaultColors ? AppMessageText("brak palety") : FDisplayName;
}

void TAtariPalette::LoadFromActStream(std::istream& AStream, const std::string& ADisplayName)
{
    // Reading into a local buffer first keeps the present colours intact when the data is too
    // short.
    std::array<char, ActDataSize> data;
    const auto start = AStream.tellg();
    AStream.read(data.data(), static_cast<std::streamsize>(data.size()));
    if (static_cast<std::size_t>(AStream.gcount()) < data.size()) {
        // Leave the stream where it was so the caller sees nothing consumed.
        AStream.clear();
        // A short read leaves the fail state set, and seekg would do nothing without the clear
        // above. A position of -1 means the stream could not tell where it was, so there is
        // nowhere to return to.
        if (start != std::istream::pos_type(-1)) AStream.seekg(start);
        throw Exception(AppMessageText("Dane palety ACT sa za krotkie. Oczekiwano 768 bajtow RGB."));
    }
    // The casts keep bytes from 0x80 up from turning negative where char is signed.
    for (std::size_t i = 0; i < FColors.size(); ++i)
        FColors[i] = RGBToColor(static_cast<std::uint8_t>(data[3 * i]), static_cast<std::uint8_t>(data[3 * i + 1]),
                                static_cast<std::uint8_t>(data[3 * i + 2]));
    FFileName.clear();
    FDisplayName = ADisplayName;
    FDefaultColors = false;
}

void TAtariPalette::LoadFromActFile(const std::string& AFileName)
{
    const fs::path path(AFileName);
    std::error_code ec;
    // Tested separately, since on some platforms opening a folder as a stream succeeds and only
    // reading fails.
    if (fs::is_directory(path, ec))
        throw EFOpenError(AppMessageTextFmt("Nie mozna otworzyc pliku \"%s\".", {AFileName}));
    std::ifstream file(path, std::ios::binary);
    if (!file) throw EFOpenError(AppMessageTextFmt("Nie mozna otworzyc pliku \"%s\".", {AFileName}));
    LoadFromActStream(file, path.stem().string());
    // Must follow the stream load, which clears the file name; when that load throws, the old name
    // stays with the old colours.
    FFileName = AFileName;
}

std::string TAtariPalette::FindPaletteDirectory()
{
    const auto found = FindResourceFolder("palettes");
    if (!found) return {};
    std::error_code ec;
    std::string result = fs::absolute(*found, ec).lexically_normal().string();
    if (result.empty() || result.back() != fs::path::preferred_separator) result += fs::path::preferred_separator;
    return result;
}

std::vector<std::string> TAtariPalette::FindPaletteFiles()
{
    std::vector<std::string> files;
    const std::string folder = FindPaletteDirectory();
    if (folder.empty()) return files;
    std::error_code ec;
    // The error code forms keep an unreadable folder from throwing; the walk ends there and the
    // files found so far are returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Has its own error code, so that trouble with one entry does not end the whole walk.
        std::error_code typeEc;
        if (it->is_directory(typeEc) || !HasActExtension(it->path().filename().string())) continue;
        files.push_back(it->path().string());
    }
    // Names that differ only in case (possible here, not on Windows) keep a stable order.
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        if (LessNoCase(a, b)) return true;
        if (LessNoCase(b, a)) return false;
        return a < b;
    });
    return files;
}

TColor ContrastTextColor(TColor colour)
{
    // The weights add up to 1000, so the result stays within 0 to 255. Pure green gives 149 and
    // gets black text, pure red gives 76 and gets white.
    const int brightness = (299 * ColorRed(colour) + 587 * ColorGreen(colour) + 114 * ColorBlue(colour)) / 1000;
    return brightness <= 140 ? TColor(0xFFFFFF) : TColor(0);
}

} // namespace orvik
