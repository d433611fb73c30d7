/*
 * Generates a large RGB picture, streams it through libpng to a temporary file and hands out the
 * path. The constructor does all the writing and the destructor removes the file, so an object
 * stands for a file that exists as long as it does. Benchmarks reach it through PhotoPicture,
 * whose two statics are shared by every source that includes this header, because the function is
 * inline.
 */
#pragma once
// A phone photo's size (4000 x 3000) written once as a PNG, 8 or 16 bits per channel: soft
// gradients, a round shape and fine grain, so that it compresses like a photo and not like a flat
// picture. Removed at exit.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace orvik::bench {

class TPhotoPicture {
public:
    // The depth must be 8 or 16. The file name carries the depth but not the size, so two objects
    // of one depth in the same process would use the same file.
    explicit TPhotoPicture(int ABitDepth, int AWidth = 4000, int AHeight = 3000)
    {
        FPath = std::filesystem::temp_directory_path() /
                ("orvik-bench-photo-" + std::to_string(::getpid()) + "-" + std::to_string(ABitDepth) + ".png");
        std::FILE* file = std::fopen(FPath.c_str(), "wb");
        if (file == nullptr) throw std::runtime_error("cannot write the benchmark photo");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // libpng reports an error by jumping back here with a non-zero value, which is why the
        // write calls below test no results.
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            std::fclose(file);
            throw std::runtime_error("cannot encode the benchmark photo");
        }
        png_init_io(png, file);
        // Level 1 is zlib's fastest setting, which matters with 12 million pixels to write.
        png_set_compression_level(png, 1);
        png_set_IHDR(png, info, static_cast<png_uint_32>(AWidth), static_cast<png_uint_32>(AHeight), ABitDepth,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        const int bytes = ABitDepth / 8;
        // One row is reused for the whole picture: 24,000 bytes at the default width and 16 bits,
        // where the full picture would take 72 million.
        std::vector<std::uint8_t> row(static_cast<std::size_t>(AWidth) * 3 * bytes);
        std::uint32_t noise = 12345;
        for (int y = 0; y < AHeight; ++y) {
            for (int x = 0; x < AWidth; ++x) {
                noise = noise * 1664525u + 1013904223u;
                const double grain = static_cast<double>(noise >> 24) / 32.0 - 4.0;
                double c[3] = {40 + 160.0 * x / AWidth + 30 * std::sin(y * 0.004),
                               60 + 120.0 * y / AHeight + 25 * std::sin((x + y) * 0.002),
                               180 - 100.0 * x / AWidth + 40 * std::cos(x * 0.0015)};
                // The disc scales with the picture: at 4000 x 3000 its centre is (2400, 1350) and
                // its radius 750.
                const double dx = x - AWidth * 0.6, dy = y - AHeight * 0.45, r = AHeight * 0.25;
                if (dx * dx + dy * dy < r * r) {
                    const double shade = 1.0 - std::sqrt(dx * dx + dy * dy) / r;
                    c[0] = 220 * shade + 30;
                    c[1] = 180 * shade + 20;
                    c[2] = 60 * shade;
                }
                for (int k = 0; k < 3; ++k) {
                    const double v = std::clamp(c[k] + grain, 0.0, 255.0);
                    // For x = 2, k = 1 and two bytes per sample the offset is (6 + 1) * 2 = 14.
                    std::uint8_t* p = row.data() + (static_cast<std::size_t>(x) * 3 + k) * bytes;
                    if (bytes == 1) {
                        p[0] = static_cast<std::uint8_t>(v);
                    } else {
                        // The factor 257 stretches 0..255 to exactly 0..65535. Noise bits, shifted
                        // differently for each channel, then fill the low byte: 100 becomes 25,700
                        // plus up to 255. The cap is needed because 255 already maps to 65,535.
                        const auto wide = static_cast<std::uint16_t>(
                            std::min(65535.0, v * 257.0 + double((noise >> (k * 4)) & 255)));
                        // PNG stores 16-bit samples with the high byte first, whatever the
                        // machine's own order.
                        p[0] = static_cast<std::uint8_t>(wide >> 8);
                        p[1] = static_cast<std::uint8_t>(wide);
                    }
                }
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
    }
    ~TPhotoPicture()
    {
        std::error_code ignored;
        std::filesystem::remove(FPath, ignored);
    }
    // A copy would remove the file in its destructor while the other object still hands out the
    // path.
    TPhotoPicture(const TPhotoPicture&) = delete;
    TPhotoPicture& operator=(const TPhotoPicture&) = delete;

    const std::filesystem::path& Path() const { return FPath; }

private:
    std::filesystem::path FPath;
};

// Made on first use, one of each depth for the whole run.
inline const TPhotoPicture& PhotoPicture(int ABitDepth)
{
    // Each static is built only when its depth is first asked for; every value other than 16 gets
    // the 8-bit photo.
    if (ABitDepth == 16) {
        static const TPhotoPicture deep(16);
        return deep;
    }
    static const TPhotoPicture plain(8);
    return plain;
}

} // namespace orvik::bench
