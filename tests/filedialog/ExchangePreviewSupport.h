#pragma once
// Runs one exchange-file provider through a registry of its own, as the dialog does, and reads
// back the model: errors arrive as ofpsError with the message as the warning.
#include "filedialog/OrvExchangePreviewProviders.h"
#include "platform/TestFolder.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

namespace orvik::test {

template <class TProvider>
std::unique_ptr<TOrvFilePreviewModel> RunPreview(const TOrvFilePreviewRequest& ARequest)
{
    TOrvFilePreviewRegistry registry;
    registry.RegisterProvider(std::make_shared<TProvider>());
    return registry.LoadPreview(ARequest);
}

inline TOrvFilePreviewRequest PreviewRequest(const std::filesystem::path& AFile, TOrvFileFormatId AFormat,
                                             std::int64_t AFileSize = 0)
{
    TOrvFilePreviewRequest request;
    request.FileName = AFile.string();
    request.FormatId = AFormat;
    request.FileSize = AFileSize;
    return request;
}

// Page 0's pixel as 0xRRGGBB.
inline std::uint32_t PreviewPixel(const TOrvFilePreviewModel& AModel, std::int32_t AX, std::int32_t AY)
{
    const TPreviewPixels pixels = AModel.ImagePixels();
    const std::size_t at = (static_cast<std::size_t>(AY) * AModel.ImageWidth() + AX) * 3;
    return (std::uint32_t(pixels.at(at + 2)) << 16) | (std::uint32_t(pixels.at(at + 1)) << 8) | pixels.at(at);
}

// Little-endian file bytes built piece by piece.
struct TByteBuilder {
    std::string Data;

    TByteBuilder& Bytes(std::initializer_list<int> AValues)
    {
        for (int v : AValues) Data += static_cast<char>(v);
        return *this;
    }
    TByteBuilder& Word(int AValue) { return Bytes({AValue & 0xFF, (AValue >> 8) & 0xFF}); }
    TByteBuilder& Fill(std::size_t ACount, int AValue)
    {
        Data.append(ACount, static_cast<char>(AValue));
        return *this;
    }
};

} // namespace orvik::test
