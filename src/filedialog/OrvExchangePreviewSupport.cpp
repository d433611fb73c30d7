/*
 * File and drawing helpers for the preview providers. Both file functions open the file anew in
 * binary mode through one local opener, so they share no state and an unopenable file raises the
 * same EFOpenError from either. The fill helper clips to the picture.
 */
#include "filedialog/OrvExchangePreviewSupport.h"

#include "platform/AppText.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>
#include <fstream>

namespace orvik::orv_exchange_preview_support_cpp {
namespace {

std::ifstream OpenPreviewFile(const std::string& AFileName)
{
    std::ifstream file(AFileName, std::ios::binary);
    if (!file)
        throw EFOpenError(AppMessageTextFmt("Nie mozna otworzyc pliku \"%s\".", {AFileName}));
    return file;
}

} // namespace
} // namespace orvik::orv_exchange_preview_support_cpp

namespace orvik {

// Seeks to the end and takes the position as the size; a failed tellg gives -1, which is reported
// as 0.
std::int64_t PreviewFileSize(const std::string& AFileName)
{
    std::ifstream file = orv_exchange_preview_support_cpp::OpenPreviewFile(AFileName);
    file.seekg(0, std::ios::end);
    return std::max<std::int64_t>(0, static_cast<std::int64_t>(file.tellg()));
}

std::vector<std::uint8_t> ReadPreviewFileBytes(const std::string& AFileName, std::int64_t AOffset,
                                               std::int64_t ACount)
{
    std::ifstream file = orv_exchange_preview_support_cpp::OpenPreviewFile(AFileName);
    file.seekg(0, std::ios::end);
    const std::int64_t size = std::max<std::int64_t>(0, static_cast<std::int64_t>(file.tellg()));
    // An offset at or past the end, or a count of zero or less, gives an empty result and no
    // exception.
    if (AOffset < 0 || ACount <= 0 || AOffset >= size)
        return {};
    // Clamped to what the file still holds: offset 90 and count 20 in a 100-byte file give 10
    // bytes.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(ACount, size - AOffset)));
    file.seekg(AOffset);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Cuts the buffer to the bytes actually read, so a short read leaves no zero padding at the
    // end.
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, file.gcount())));
    return bytes;
}

// Right and bottom are exclusive. A reversed span such as 8 to 3 becomes 8 to 8 through the inner
// max, so nothing is filled.
void FillPreviewRect(TRgbImage& APicture, std::int32_t ALeft, std::int32_t ATop, std::int32_t ARight,
                     std::int32_t ABottom, TRgbPixel AColor)
{
    const std::int32_t left = std::max(0, ALeft), right = std::min(APicture.Width, ARight);
    const std::int32_t top = std::max(0, ATop), bottom = std::min(APicture.Height, ABottom);
    for (std::int32_t y = top; y < bottom; ++y)
        std::fill(APicture.Row(y) + left, APicture.Row(y) + std::max(left, right), AColor);
}

} // namespace orvik
