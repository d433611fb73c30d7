// Build-time tool: turns the icon text maps (resources/icons/sheet/NNN-word.txt, 32 lines of 32
// characters, '.' transparent and '0'-'3' the palette slots) into the program's icon sheet: a
// project file of a 512 x 384 four-colour picture with its mask, the ACT palette it is shown with,
// and a PNG at twice the size to look at.
//
//   orvik_icon_sheet_builder <map folder> <sheet.orv> <sheet.act> <preview.png>
#include "model/AtariColorRegisters.h"
#include "model/MaskLayer.h"
#include "model/PixelImage.h"
#include "model/files/ProjectFile.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/TextFiles.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace orvik;

namespace {

// Sixteen columns of 32 pixels make the width of 512 and twelve rows the height of 384, which
// gives 192 cells numbered 0 to 191 row by row.
constexpr int CellSize = 32;
constexpr int Columns = 16;
constexpr int Rows = 12;
constexpr int PreviewScale = 2;

// Black, white, blue and orange of the palette below.
constexpr TFourColorSlots SheetSlots = {0x00, 0x0F, 0x96, 0x3A};

using TActPalette = std::array<std::uint8_t, 768>;

// Hue 0 is grey, hues 1-15 go round the colour wheel from gold through red, violet, blue and green;
// the low nibble is the luminance. Close enough to the machine that the sheet can be edited with it.
TActPalette SheetPalette()
{
    // Each code fills three bytes in the order red, green, blue, starting at code * 3, so 256
    // codes take all 768 bytes. Hue 0 leaves u and v at zero and comes out grey: 0x00 becomes 10,
    // 10, 10 and 0x0F becomes 245, 245, 245, since y runs from 0.04 to 0.96.
    TActPalette act{};
    for (int code = 0; code < 256; ++code) {
        const int hue = code >> 4;
        const double y = 0.04 + (code & 15) / 15.0 * 0.92;
        double u = 0;
        double v = 0;
        if (hue != 0) {
            // The 15 hues stand 24 degrees apart, a full turn in all, from 170 degrees for hue 1
            // down to -166 for hue 15.
            const double angle = (170.0 - 24.0 * (hue - 1)) * std::numbers::pi / 180.0;
            u = 0.30 * std::cos(angle);
            v = 0.30 * std::sin(angle);
        }
        // YUV to RGB. Code 0x96 has hue 9, angle -22 and y 0.408, which gives about 0.280, 0.363,
        // 0.973 and is stored as 71, 93, 248. Bright or dark codes can leave the range 0 to 1, so
        // the clamp has to come before the narrowing to a byte.
        const double rgb[3] = {y + 1.140 * v, y - 0.395 * u - 0.581 * v, y + 2.032 * u};
        for (int c = 0; c < 3; ++c)
            act[static_cast<std::size_t>(code * 3 + c)] =
                static_cast<std::uint8_t>(std::lround(std::clamp(rgb[c], 0.0, 1.0) * 255.0));
    }
    return act;
}

// Once ReadCellMaps has returned a map, Lines holds exactly 32 strings of 32 valid characters, top
// row first. Build indexes them without further checks.
struct TCellMap {
    fs::path File;
    std::vector<std::string> Lines;
};

// The cell index is the number the file name starts with.
int CellIndexOf(const fs::path& file)
{
    const std::string name = file.filename().string();
    std::size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
    // At most three digits get through, so stoi below can neither overflow nor meet a non-digit.
    // It reads decimal, so "017-word.txt" is cell 17 in spite of the leading zero.
    if (digits == 0 || digits > 3 || digits >= name.size() || name[digits] != '-')
        throw Exception(file.string() + ": the name must start with the cell number and '-'.");
    const int index = std::stoi(name.substr(0, digits));
    if (index >= Columns * Rows) throw Exception(file.string() + ": no such cell on the sheet.");
    return index;
}

std::map<int, TCellMap> ReadCellMaps(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path());
    // Directory iteration has no fixed order. Sorting makes the same faulty folder report the same
    // file on each run.
    std::sort(files.begin(), files.end());
    std::map<int, TCellMap> cells;
    for (const fs::path& file : files) {
        const int index = CellIndexOf(file);
        // Empty lines at the end are dropped before the count, so closing line breaks do not make
        // a map too long. An empty line elsewhere still fails the length check.
        TCellMap map{file, SplitLines(ReadTextFile(file).Text)};
        while (!map.Lines.empty() && map.Lines.back().empty()) map.Lines.pop_back();
        if (map.Lines.size() != CellSize) throw Exception(file.string() + ": a map has 32 lines.");
        for (const std::string& line : map.Lines)
            if (line.size() != CellSize || line.find_first_not_of(".0123") != std::string::npos)
                throw Exception(file.string() + ": each line holds 32 of '.', '0', '1', '2', '3'.");
        // "1-a.txt" and "001-b.txt" both name cell 1, and the second is refused here instead of
        // replacing the first. The message uses file because map may already have been moved from.
        if (!cells.emplace(index, std::move(map)).second)
            throw Exception(file.string() + ": another map already fills cell " + std::to_string(index) + ".");
    }
    return cells;
}

void WritePreviewPng(const fs::path& file, const TPixelImage& image, const TMaskLayer& mask, const TActPalette& act,
                     const std::map<int, TCellMap>& cells)
{
    const int width = image.Width() * PreviewScale;
    const int height = image.Height() * PreviewScale;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int px = x / PreviewScale;
            const int py = y / PreviewScale;
            // The same numbering that Build uses to place cells: pixel 40, 70 lies in column 1 of
            // row 2, which is cell 33.
            const int cell = px / CellSize + py / CellSize * Columns;
            std::array<std::uint8_t, 3> c{};
            // A set mask bit means transparent. The mask has to be asked first because transparent
            // pixels hold value 0 in the image, the same as the first palette slot.
            if (!mask.GetBit(px, py)) {
                const std::uint8_t code = SheetSlots[image.GetPixel(px, py)];
                c = {act[code * 3u], act[code * 3u + 1], act[code * 3u + 2]};
            } else if (cells.contains(cell)) {
                c = {200, 200, 192}; // transparent part of a drawn cell
            } else {
                c = {120, 120, 120};
            }
            std::copy(c.begin(), c.end(), rgb.begin() + (static_cast<std::ptrdiff_t>(y) * width + x) * 3);
        }
    // The libpng simplified interface needs a zeroed structure with its version set. The row
    // stride of width * 3 counts bytes without padding, and a zero result leaves the reason in
    // png.message.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&png, file.c_str(), 0, rgb.data(), width * 3, nullptr))
        throw Exception(file.string() + ": " + png.message);
}

void Build(const fs::path& folder, const fs::path& orvFile, const fs::path& actFile, const fs::path& pngFile)
{
    // All maps are read and checked before anything is written, so a bad map leaves the existing
    // output files untouched.
    const std::map<int, TCellMap> cells = ReadCellMaps(folder);
    TPixelImage image(Columns * CellSize, Rows * CellSize);
    image.SetMaxPixelValue(3);
    TMaskLayer mask(image.Width(), image.Height());
    mask.Clear(true); // cells without a map stay transparent
    for (const auto& [index, map] : cells) {
        // Cell 33 goes to column 1 and row 2, so its top left corner is at 32, 64.
        const int left = index % Columns * CellSize;
        const int top = index / Columns * CellSize;
        for (int y = 0; y < CellSize; ++y)
            for (int x = 0; x < CellSize; ++x) {
                const char c = map.Lines[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                // ReadCellMaps let only '.' and '0' to '3' through, so c - '0' stays within 0 to
                // 3. A '.' stores 0 as a filler and only its mask bit tells it from a drawn 0.
                mask.SetBit(left + x, top + y, c == '.');
                image.SetPixel(left + x, top + y, c == '.' ? 0 : static_cast<std::uint8_t>(c - '0'));
            }
    }

    TProjectFileSettings settings = TProjectFileSettings::Defaults();
    settings.GraphicsMode = TAtariGraphicsMode::agmFourColorCompat;
    settings.PaletteSlots = SheetSlots;
    SetFourColorSlots(settings.ColorRegisters, SheetSlots);
    TProjectFileSource source;
    // The source only points at the local image and mask, so both must live until BuildProjectFile
    // has returned.
    source.Image = &image;
    source.Mask = &mask;
    WriteFileAtomic(orvFile, BuildProjectFile(source, settings));

    // One palette serves both the ACT file and the preview, so the preview shows the colours that
    // the palette file holds.
    const TActPalette act = SheetPalette();
    WriteFileAtomic(actFile, std::span<const std::uint8_t>(act));
    WritePreviewPng(pngFile, image, mask, act, cells);
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 stands for wrong arguments and 1 for a failed build, so a calling script can
    // tell them apart.
    if (argc != 5) {
        std::cerr << "usage: " << argv[0] << " <map folder> <sheet.orv> <sheet.act> <preview.png>\n";
        return 2;
    }
    try {
        Build(argv[1], argv[2], argv[3], argv[4]);
    } catch (const std::exception& e) {
        std::cerr << argv[0] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
