/*
 * Does the bulk work of a raster of colour indexes: sizing, fills, run writes, 2-bit packing and
 * snapshots. Sizes are checked before the buffer changes, so FPixels.size() stays FWidth *
 * FHeight. Clear, StoreRun and StorePixels lower values to FMaxPixelValue, but UnpackPixels and
 * RestorePixelSnapshot store them unclamped, so a pixel above the maximum is possible after those
 * two.
 */
#include "model/PixelImage.h"

#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>

namespace orvik {

namespace {

void CheckImageSize(std::int32_t w, std::int32_t h)
{
    if (w <= 0 || h <= 0) throw Exception("Rozmiar obrazu musi byc wiekszy od zera.");
    // The product needs 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass. 16384 x 16384
    // is exactly the ceiling and is accepted.
    if (std::int64_t(w) * h > MaxImagePixelCount) throw Exception(Format("Obraz jest za duzy: %dx%d.", {w, h}));
}

} // namespace

namespace detail {

void RaisePixelOutsideImage(std::int32_t x, std::int32_t y)
{
    throw Exception(Format("Piksel poza obrazem: %d,%d.", {x, y}));
}

void RaisePixelIndexOutsideImage(std::int32_t index)
{
    throw Exception(Format("Indeks piksela poza obrazem: %d.", {index}));
}

bool StoreBytes(std::uint8_t* AData, std::int32_t ACount, std::uint8_t AValue, const std::uint8_t* ASelect)
{
    // Without branches on the data, so that long runs go at memory speed.
    std::uint8_t changed = 0;
    if (ASelect == nullptr) {
        for (std::int32_t i = 0; i < ACount; ++i) {
            changed |= static_cast<std::uint8_t>(AData[i] ^ AValue);
            AData[i] = AValue;
        }
    } else {
        for (std::int32_t i = 0; i < ACount; ++i) {
            // An unselected byte gets keep 0xFF, so its old value comes back and adds nothing to
            // changed. Old 2 with AValue 3 stays 2 when ASelect[i] is 0, else becomes 3 and sets
            // bit 0 of changed.
            const auto keep = static_cast<std::uint8_t>(ASelect[i] == 0 ? 0xFF : 0x00);
            const auto next = static_cast<std::uint8_t>((AData[i] & keep) | (AValue & ~keep));
            changed |= static_cast<std::uint8_t>(AData[i] ^ next);
            AData[i] = next;
        }
    }
    return changed != 0;
}

} // namespace detail

bool TPixelImage::StoreRun(std::int32_t AIndex, std::int32_t ACount, std::uint8_t Value, const std::uint8_t* ASelect)
{
    if (ACount <= 0) return false;
    // The 64-bit sum keeps a large count from wrapping to a negative and slipping under the size.
    if (AIndex < 0 || std::int64_t(AIndex) + ACount > static_cast<std::int64_t>(FPixels.size()))
        detail::RaisePixelIndexOutsideImage(AIndex < 0 ? AIndex : AIndex + ACount - 1);
    return detail::StoreBytes(FPixels.data() + AIndex, ACount, Value < FMaxPixelValue ? Value : FMaxPixelValue,
                              ASelect);
}

TPixelImage::TPixelImage(std::int32_t AWidth, std::int32_t AHeight)
{
    Resize(AWidth, AHeight, true);
}

void TPixelImage::SetMaxPixelValue(int Value)
{
    if (Value < 0 || Value > 15) throw Exception("Maksymalny indeks piksela nie moze byc wiekszy niz 15.");
    FMaxPixelValue = static_cast<std::uint8_t>(Value);
    // The maximum in a local: a store to a byte could otherwise change it, as far as the compiler knows.
    const std::uint8_t maximum = FMaxPixelValue;
    // Lowering loses the old value: a 9 cut to 3 stays 3 when the maximum goes up again.
    for (auto& p : FPixels) p = std::min(p, maximum);
}

void TPixelImage::Resize(std::int32_t AWidth, std::int32_t AHeight, bool AClear)
{
    CheckImageSize(AWidth, AHeight);
    // The buffer grows before the sizes are stored, so a failed allocation leaves the old sizes
    // matching the old bytes. Going from 4x2 to 2x4 keeps index 4, which was pixel (0,1) and is
    // now (0,2).
    FPixels.resize(static_cast<std::size_t>(AWidth) * static_cast<std::size_t>(AHeight), 0);
    FWidth = AWidth;
    FHeight = AHeight;
    if (AClear) std::fill(FPixels.begin(), FPixels.end(), std::uint8_t(0));
}

void TPixelImage::Clear(std::uint8_t AColorIndex)
{
    std::fill(FPixels.begin(), FPixels.end(), std::min(AColorIndex, FMaxPixelValue));
}

std::vector<std::uint8_t> TPixelImage::PackPixels() const
{
    std::vector<std::uint8_t> out(static_cast<std::size_t>(RequiredPackedSize()), 0);
    const std::size_t n = FPixels.size();
    const std::uint8_t* p = FPixels.data();
    std::size_t i = 0, b = 0;
    // Pixels 1, 2, 3, 0 give 0x6C. Only the low two bits survive, so a 5 is packed as 1.
    for (; i + 4 <= n; i += 4, ++b)
        out[b] = static_cast<std::uint8_t>(((p[i] & 3) << 6) | ((p[i + 1] & 3) << 4) | ((p[i + 2] & 3) << 2) |
                                           (p[i + 3] & 3));
    // One to three pixels are left, and b already points at their byte. When n is a multiple of 4,
    // b equals out.size() and the loop must not run.
    for (int shift = 6; i < n; ++i, shift -= 2) out[b] |= static_cast<std::uint8_t>((p[i] & 3) << shift);
    return out;
}

void TPixelImage::UnpackPixels(std::span<const std::uint8_t> AData)
{
    std::fill(FPixels.begin(), FPixels.end(), std::uint8_t(0));
    const std::size_t n = std::min(FPixels.size(), AData.size() * 4);
    for (std::size_t i = 0; i < n; ++i)
        FPixels[i] = static_cast<std::uint8_t>((AData[i / 4] >> (6 - 2 * (i % 4))) & 3);
}

void TPixelImage::StorePixels(std::span<const std::uint8_t> AData)
{
    // A copy, then the clamp in place, which the compiler can do many bytes at a time.
    const std::uint8_t maximum = FMaxPixelValue;
    const std::size_t n = std::min(AData.size(), FPixels.size());
    std::copy_n(AData.begin(), n, FPixels.begin());
    std::fill(FPixels.begin() + static_cast<std::ptrdiff_t>(n), FPixels.end(), std::uint8_t(0));
    for (auto& p : FPixels) p = std::min(p, maximum);
}

void TPixelImage::RestorePixelSnapshot(std::span<const std::uint8_t> AData)
{
    if (AData.size() != FPixels.size()) std::fill(FPixels.begin(), FPixels.end(), std::uint8_t(0));
    std::copy_n(AData.begin(), std::min(AData.size(), FPixels.size()), FPixels.begin());
}

} // namespace orvik
