/*
 * Stores a mask as one byte per pixel, 0 or 1, row after row, and converts it to and from a packed
 * form of eight pixels per byte. Resizing checks the size before it changes anything, and run
 * writes check their range first. Both restoring methods keep the current size and accept data of
 * another length, so the layer must be sized before they are called.
 */
#include "model/MaskLayer.h"
#include "model/PixelImage.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>

namespace orvik {

namespace {

void CheckMaskSize(std::int32_t w, std::int32_t h)
{
    if (w <= 0 || h <= 0) throw Exception(AppMessageText("Rozmiar maski musi byc wiekszy od zera."));
    // Multiplied in 64 bits, since the product of two large 32-bit sides could overflow before the
    // comparison.
    if (std::int64_t(w) * h > MaxImagePixelCount)
        throw Exception(AppMessageTextFmt("Maska jest za duza: %dx%d.", {w, h}));
}

} // namespace

namespace detail {

void RaiseMaskPixelOutside(std::int32_t x, std::int32_t y)
{
    throw Exception(AppMessageTextFmt("Piksel maski poza obrazem: %d,%d.", {x, y}));
}

void RaiseMaskIndexOutside(std::int32_t index)
{
    throw Exception(AppMessageTextFmt("Indeks maski poza obrazem: %d.", {index}));
}

} // namespace detail

TMaskLayer::TMaskLayer(std::int32_t AWidth, std::int32_t AHeight)
{
    Resize(AWidth, AHeight, true);
}

// Without AClear the bytes keep their linear index, not their position: going from 4x2 to 6x2,
// pixel (0,1) at index 4 becomes (4,0).
void TMaskLayer::Resize(std::int32_t AWidth, std::int32_t AHeight, bool AClear)
{
    CheckMaskSize(AWidth, AHeight);
    FBits.resize(static_cast<std::size_t>(AWidth) * static_cast<std::size_t>(AHeight), 0);
    FWidth = AWidth;
    FHeight = AHeight;
    if (AClear) std::fill(FBits.begin(), FBits.end(), std::uint8_t(0));
}

bool TMaskLayer::StoreRun(std::int32_t AIndex, std::int32_t ACount, bool Value, const std::uint8_t* ASelect)
{
    if (ACount <= 0) return false;
    // The error names the first bad start or the run's last index: 10 pixels from 95 in a mask of
    // 100 report 104.
    if (AIndex < 0 || std::int64_t(AIndex) + ACount > static_cast<std::int64_t>(FBits.size()))
        detail::RaiseMaskIndexOutside(AIndex < 0 ? AIndex : AIndex + ACount - 1);
    return detail::StoreBytes(FBits.data() + AIndex, ACount, Value ? 1 : 0, ASelect);
}

void TMaskLayer::Clear(bool AValue)
{
    std::fill(FBits.begin(), FBits.end(), std::uint8_t(AValue ? 1 : 0));
}

std::vector<std::uint8_t> TMaskLayer::PackBits() const
{
    std::vector<std::uint8_t> out(static_cast<std::size_t>(RequiredPackedSize()), 0);
    const std::size_t n = FBits.size();
    // Whole bytes eight bits at a time, then the bits of a last partial byte.
    const std::size_t whole = n / 8;
    const std::uint8_t* bits = FBits.data();
    for (std::size_t i = 0; i < whole; ++i, bits += 8) {
        unsigned byte = 0;
        for (int b = 0; b < 8; ++b) byte = byte << 1 | (bits[b] != 0 ? 1u : 0u);
        out[i] = static_cast<std::uint8_t>(byte);
    }
    // The first pixel takes the highest bit: of 10 pixels, pixel 9 sets 0x40 in byte 1.
    for (std::size_t i = whole * 8; i < n; ++i)
        if (FBits[i] != 0) out[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
    return out;
}

void TMaskLayer::UnpackBits(std::span<const std::uint8_t> AData)
{
    // Short data clears the remaining pixels and surplus data is ignored: 2 bytes for 20 pixels
    // set 16 and clear 4.
    const std::size_t n = std::min(FBits.size(), AData.size() * 8);
    std::fill(FBits.begin() + static_cast<std::ptrdiff_t>(n), FBits.end(), std::uint8_t(0));
    // Whole bytes eight bits at a time, then the bits of a last partial byte.
    const std::size_t whole = n / 8;
    std::uint8_t* out = FBits.data();
    for (std::size_t i = 0; i < whole; ++i, out += 8) {
        const unsigned byte = AData[i];
        for (int b = 0; b < 8; ++b) out[b] = static_cast<std::uint8_t>((byte >> (7 - b)) & 1);
    }
    for (std::size_t i = whole * 8; i < n; ++i) FBits[i] = static_cast<std::uint8_t>((AData[i / 8] >> (7 - i % 8)) & 1);
}

void TMaskLayer::RestoreBitSnapshot(std::span<const std::uint8_t> AData)
{
    // Clearing first keeps old pixels from surviving past the end of a shorter snapshot.
    if (AData.size() != FBits.size()) std::fill(FBits.begin(), FBits.end(), std::uint8_t(0));
    // Any non-zero byte is a set bit; stored as 1 so the layer stays 0/1.
    const std::size_t n = std::min(AData.size(), FBits.size());
    for (std::size_t i = 0; i < n; ++i) FBits[i] = AData[i] != 0 ? 1 : 0;
}

} // namespace orvik
