#pragma once
// The 256 screen colours shown for the Atari colour codes, read from ACT palette files
// (768 bytes of RGB triples; anything after them is ignored). One palette is shared by reference.
#include "platform/Color.h"

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace orvik {

class TAtariPalette {
public:
    static constexpr std::size_t ActDataSize = 768;

    // Starts with the grey ramp.
    TAtariPalette();

    // Colour i := grey level i, no file, display name "brak palety".
    void LoadDefaultPalette();
    // Needs 768 bytes from the stream's position; fewer raise Exception and change nothing.
    // The file name becomes empty.
    void LoadFromActStream(std::istream& AStream, const std::string& ADisplayName);
    // Display name: the file name without folder and extension. Errors leave the palette as it was.
    void LoadFromActFile(const std::string& AFileName);

    TColor Color(std::uint8_t ACode) const noexcept { return FColors[ACode]; }
    const std::string& FileName() const noexcept { return FFileName; }
    std::string DisplayName() const;

    // The "palettes" folder among the program's resources, with a trailing separator; empty
    // when there is none.
    static std::string FindPaletteDirectory();
    // Full paths of the "*.act" files there (extension in any case), sorted without regard to
    // case; empty when there is no folder.
    static std::vector<std::string> FindPaletteFiles();

private:
    std::array<TColor, 256> FColors{};
    std::string FFileName;
    std::string FDisplayName;
    bool FDefaultColors = true;
};

// White for a dark background, black for a light one (perceived brightness above 140).
TColor ContrastTextColor(TColor colour);

} // namespace orvik
