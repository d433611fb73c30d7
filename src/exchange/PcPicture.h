#pragma once
// PC pictures (PNG, BMP, GIF, JPEG) decoded to 8-bit RGBA for the picture import.
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace orvik {

// Checked against the header before anything of the picture's size is allocated, so that a small
// file cannot make us reserve gigabytes.
inline constexpr std::int32_t PcPictureMaxSide = 32768;
inline constexpr std::int64_t PcPictureMaxPixels = std::int64_t(1) << 26;
inline constexpr std::size_t PcPictureMaxFileSize = std::size_t(256) << 20;

enum class TPcPictureFormat : std::uint8_t { ppfPng, ppfBmp, ppfGif, ppfJpeg };

struct TPcPicture {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    // What the data was; only PNG and GIF pictures carry transparency.
    TPcPictureFormat Format = TPcPictureFormat::ppfPng;
    // R, G, B, A per pixel, rows top to bottom; alpha 255 is opaque. BMP and JPEG are always opaque.
    std::vector<std::uint8_t> Pixels;

    bool IsEmpty() const noexcept { return Width <= 0 || Height <= 0; }
};

// By extension, in any case: .png; .bmp, .dib; .gif; .jpg, .jpeg, .jpe, .jfif. False otherwise.
bool PcPictureFormatForFile(const std::filesystem::path& fileName, TPcPictureFormat& format);

// By the first bytes (the PNG, GIF, JPEG and BMP signatures); false for anything else.
bool PcPictureFormatOfData(std::span<const std::uint8_t> data, TPcPictureFormat& format);

// A file that holds no picture (a GIF without an image, a BMP of width 0) gives an empty picture.
// Raises EReadError for a broken or unsupported file and for a picture above the size limits.
TPcPicture DecodePcPicture(std::span<const std::uint8_t> data, TPcPictureFormat format);

// Picks the decoder by the file's first bytes, whatever its name says; data that is none of the
// four formats raises EReadError, an unreadable file EFOpenError or EReadError.
TPcPicture LoadPcPicture(const std::filesystem::path& fileName);

} // namespace orvik
