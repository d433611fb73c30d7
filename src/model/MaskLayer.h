#pragma once
// One bit per picture pixel, kept as one byte (0 or 1) each in the image's order; packed to
// 1 bit per pixel only for files and export.
#include <cstdint>
#include <span>
#include <vector>

namespace orvik {

namespace detail {
[[noreturn]] void RaiseMaskPixelOutside(std::int32_t x, std::int32_t y);
[[noreturn]] void RaiseMaskIndexOutside(std::int32_t index);
} // namespace detail

class TMaskLayer {
public:
    // Raises Exception for a size of 0 or less, or one too large to hold.
    TMaskLayer(std::int32_t AWidth, std::int32_t AHeight);

    std::int32_t Width() const noexcept { return FWidth; }
    std::int32_t Height() const noexcept { return FHeight; }
    std::int32_t PixelCount() const noexcept { return static_cast<std::int32_t>(FBits.size()); }

    // Keeps existing bits in linear order; new bits are 0.
    void Resize(std::int32_t AWidth, std::int32_t AHeight, bool AClear);
    void Clear(bool AValue);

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

    bool GetBit(std::int32_t X, std::int32_t Y) const
    {
        std::int32_t i;
        if (!PixelIndexAt(X, Y, i)) detail::RaiseMaskPixelOutside(X, Y);
        return FBits[static_cast<std::size_t>(i)] != 0;
    }
    void SetBit(std::int32_t X, std::int32_t Y, bool Value)
    {
        std::int32_t i;
        if (!PixelIndexAt(X, Y, i)) detail::RaiseMaskPixelOutside(X, Y);
        FBits[static_cast<std::size_t>(i)] = Value ? 1 : 0;
    }
    bool GetBitByIndex(std::int32_t AIndex) const
    {
        if (static_cast<std::uint32_t>(AIndex) >= FBits.size()) detail::RaiseMaskIndexOutside(AIndex);
        return FBits[static_cast<std::size_t>(AIndex)] != 0;
    }
    void SetBitByIndex(std::int32_t AIndex, bool Value)
    {
        if (static_cast<std::uint32_t>(AIndex) >= FBits.size()) detail::RaiseMaskIndexOutside(AIndex);
        FBits[static_cast<std::size_t>(AIndex)] = Value ? 1 : 0;
    }
    // The same as TPixelImage::StoreRun, for bits.
    bool StoreRun(std::int32_t AIndex, std::int32_t ACount, bool Value, const std::uint8_t* ASelect = nullptr);
    // Read-only view of the bytes, each 0 or 1.
    std::span<const std::uint8_t> BitData() const noexcept { return FBits; }

    // 1 bit per pixel, first pixel in bit 7, unused trailing bits 0.
    std::int32_t RequiredPackedSize() const noexcept { return (PixelCount() + 7) / 8; }
    std::vector<std::uint8_t> PackBits() const;
    void UnpackBits(std::span<const std::uint8_t> AData);

    std::vector<std::uint8_t> SnapshotBits() const { return FBits; }
    // A snapshot of another length clears the layer first.
    void RestoreBitSnapshot(std::span<const std::uint8_t> AData);

private:
    std::int32_t FWidth = 1;
    std::int32_t FHeight = 1;
    std::vector<std::uint8_t> FBits;
};

} // namespace orvik
