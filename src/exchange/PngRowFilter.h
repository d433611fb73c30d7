#pragma once
// libpng's choice of filter for a row of 8-bit samples, and the filtered row itself. A filter's
// weight is the sum of its bytes read as signed numbers and made positive; libpng takes the filter
// of the smallest weight, the earlier of equals, and for a picture of one row tries only None and
// Sub. With SSE2 the weights of all five filters are found in one pass over the row, sixteen bytes
// at a time, without writing any candidate; the plain path gives the same figures byte for byte.
#include <array>
#include <cstddef>
#include <cstdint>

namespace orvik {

enum TPngFilter : std::uint8_t { pfNone, pfSub, pfUp, pfAverage, pfPaeth };

// Zero bytes that must be readable before each row and the row above: the pixel left of the row's
// start counts as zeros, and reading them keeps the loops free of a special first pixel.
constexpr std::size_t PngRowLead = 4;

enum class TPngFilterPath { Fast, Plain }; // Fast is SSE2 where the build has it, else Plain

using TPngFilterWeights = std::array<std::uint64_t, 5>; // indexed by TPngFilter

// The weights of the five filters of ALength bytes of ARow over AAbove (zeros above the first row);
// ABytesPerPixel is 1 to 4 (PngRowLead).
TPngFilterWeights PngFilterWeights(const std::uint8_t* ARow, const std::uint8_t* AAbove, std::size_t ALength,
                                   std::size_t ABytesPerPixel, TPngFilterPath APath = TPngFilterPath::Fast);

TPngFilter ChoosePngFilter(const std::uint8_t* ARow, const std::uint8_t* AAbove, std::size_t ALength,
                           std::size_t ABytesPerPixel, bool AOneRow, TPngFilterPath APath = TPngFilterPath::Fast);

// Writes the row filtered by AFilter to AOut (ALength bytes, the filter type not included).
void ApplyPngFilter(TPngFilter AFilter, const std::uint8_t* ARow, const std::uint8_t* AAbove, std::uint8_t* AOut,
                    std::size_t ALength, std::size_t ABytesPerPixel, TPngFilterPath APath = TPngFilterPath::Fast);

} // namespace orvik
