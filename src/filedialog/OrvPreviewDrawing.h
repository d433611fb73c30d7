#pragma once
// Small helpers the exchange-file previews share: reading part of a file, and filling
// rectangles of a preview picture.
#include "platform/CanvasSurface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvik {

// EFOpenError when the file cannot be opened.
std::int64_t PreviewFileSize(const std::string& AFileName);
// Up to ACount bytes from AOffset on; fewer (none past the end) when the file is shorter.
std::vector<std::uint8_t> ReadPreviewFileBytes(const std::string& AFileName, std::int64_t AOffset,
                                               std::int64_t ACount);

// A colour written 0xRRGGBB.
constexpr TRgbPixel PreviewRgb(std::uint32_t ARgb) { return 0xFF000000u | ARgb; }
// The half-open rectangle, clipped to the picture.
void FillPreviewRect(TRgbImage& APicture, std::int32_t ALeft, std::int32_t ATop, std::int32_t ARight,
                     std::int32_t ABottom, TRgbPixel AColor);

} // namespace orvik
