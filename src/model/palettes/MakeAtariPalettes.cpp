// Build step: writes the palette files that come with the program into the folder given.
#include "model/AtariColorModel.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

// Writes one palette file per video standard; exits with 2 on wrong usage and 1 at the first file
// that fails, leaving the earlier ones in place.
int main(int argc, char** argv)
{
    using namespace orvik;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    // Not examined: if the folder could not be made, opening the file below fails and is reported
    // there.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const TAtariVideoStandard standard : AtariVideoStandards) {
        const TActPaletteData data = ComputeAtariPalette(standard);
        const std::filesystem::path file = folder / AtariPaletteFileName(standard);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        // Closing flushes the buffer, so the test must follow it to catch late write errors.
        out.close();
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    return 0;
}
