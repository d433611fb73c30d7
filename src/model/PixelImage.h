#pragma once
// The edited raster: one byte per pixel holding a logical colour index (never RGB), row by row,
// pixel (x, y) at index x + y * width. Packing happens only when data goes to a file.
#include <cstdint>
#include <span>
#include <vector>

namespace orvik {

namespace detail {
// Out of line so the inline accessors stay small.
[[noreturn]] void RaisePixelOutsideImage(std::int32_t x, std::int32_t y);
[[noreturn]] void RaisePixelIndexOutsideImage(std::int32_t index);
// AValue into the selected bytes of a run (all when ASelect is null); true when one changed.
bool StoreBytes(std::uint8_t* AData, std::int32_t ACount, std::uint8_t AValue, const std::uint8_t* ASelect);
} // namespace detail

// Ceiling on pixels of an image or mask, so indexes fit 32 bits and a hostile size cannot
// make us allocate gigabytes.
inline constexpr std::int64_t MaxImagePixelCount = std::int64_t(1) << 28;

class TPixelImage {
public:
    // Raises Exception for a size of 0 or less, or one too large to hold.
    TPixelImage(std::int32_t AWidth, std::int32_t AHeight);

    std::int32_t Width() const noexcept { return FWidth; }
    std::int32_t Height() const noexcept { return FHeight; }
    std::int32_t PixelCount() const noexcept { return static_cast<std::int32_t>(FPixels.size()); }
    std::uint8_t MaxPixelValue() const noexcept { return FMaxPixelValue; }
    // Above 15 raises and changes nothing; otherwise lowers every pixel above the new maximum.
    void SetMaxPixelValue(int Value);

    // Keeps existing bytes in linear order (no re-layout by rows); new bytes are 0.
    void Resize(std::int32_t AWidth, std::int32_t AHeight, bool AClear);
    // Every pixel := min(AColorIndex, MaxPixelValue).
    void Clear(std::uint8_t AColorIndex);

    bool PixelIndexAt(std::int32_t X, std::int32_t Y, std::int32_t& APixelIndex) const noexcept
    {
        if (static_cast<std::uint32_t>(X) < static_cast<std::uint32_t>(FWidth) &&
            static_cast<std::uint32_t>(Y) < static_cast<std::uint32_t>(FHeight)) {
            APixelIndex = X + Y * FWidth;
            return true;
        }
        APixelIndex = -1;
        return false;
    }

    std::uint8_t GetPixel(std::int32_t X, std::int32_t Y) const
    {
        std::int32_t i;
        if (!PixelIndexAt(X, Y, i)) detail::RaisePixelOutsideImage(X, Y);
        return FPixels[static_cast<std::size_t>(i)];
    }
    // Stores min(Value, MaxPixelValue).
    void SetPixel(std::int32_t X, std::int32_t Y, std::uint8_t Value)
    {
        std::int32_t i;
        if (!PixelIndexAt(X, Y, i)) detail::RaisePixelOutsideImage(X, Y);
        FPixels[static_cast<std::size_t>(i)] = Value < FMaxPixelValue ? Value : FMaxPixelValue;
    }
    std::uint8_t GetPixelByIndex(std::int32_t AIndex) const
    {
        if (static_cast<std::uint32_t>(AIndex) >= FPixels.size()) detail::RaisePixelIndexOutsideImage(AIndex);
        return FPixels[static_cast<std::size_t>(AIndex)];
    }
    void SetPixelByIndex(std::int32_t AIndex, std::uint8_t Value)
    {
        if (static_cast<std::uint32_t>(AIndex) >= FPixels.size()) detail::RaisePixelIndexOutsideImage(AIndex);
        FPixels[static_cast<std::size_t>(AIndex)] = Value < FMaxPixelValue ? Value : FMaxPixelValue;
    }
    // Stores min(Value, MaxPixelValue) into the ACount pixels from AIndex on, or only into those
    // whose byte in ASelect (ACount bytes, when given) is not 0; true when a stored byte changed.
    // A run that leaves the pixels raises and changes nothing.
    bool StoreRun(std::int32_t AIndex, std::int32_t ACount, std::uint8_t Value,
                  const std::uint8_t* ASelect = nullptr);
    // Read-only view of all pixel bytes for renderers and scans.
    std::span<const std::uint8_t> PixelData() const noexcept { return FPixels; }

    // 2 bits per pixel, first pixel in bits 7-6, rows not padded.
    std::int32_t RequiredPackedSize() const noexcept { return (PixelCount() + 3) / 4; }
    std::vector<std::uint8_t> PackPixels() const;
    // Clears, then stores the 2-bit values as they come (not clamped); missing data leaves 0.
    void UnpackPixels(std::span<const std::uint8_t> AData);

    // The pixels from the bytes in linear order, each lowered to MaxPixelValue; pixels the data
    // does not reach become 0.
    void StorePixels(std::span<const std::uint8_t> AData);
    std::vector<std::uint8_t> SnapshotPixels() const { return FPixels; }
    // A snapshot of another length clears the image first; bytes are copied as they are.
    void RestorePixelSnapshot(std::span<const std::uint8_t> AData);

private:
    std::int32_t FWidth = 1;
    std::int32_t FHeight = 1;
    std::vector<std::uint8_t> FPixels;
    std::uint8_t FMaxPixelValue = 3;
};

} // namespace orvik
