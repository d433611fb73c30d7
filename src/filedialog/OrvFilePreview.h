#pragma once
// What a preview provider makes of one file: a state, metadata lines, image pages, a text excerpt
// and a warning, plus the request that says what to preview and the small operations every
// provider shares. Page images are 24-bit: blue, green, red per pixel, rows top to bottom,
// width x 3 bytes per row without padding.
#include "platform/CanvasSurface.h"
#include "filedialog/OrvFileDialogModel.h"
#include "model/AtariGraphicsModes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

class TAtariPalette;

enum class TOrvFilePreviewState : std::uint8_t { ofpsEmpty, ofpsLoading, ofpsReady, ofpsUnsupported, ofpsError };

enum class TOrvRawPreviewInterpretation : std::uint8_t { orpiAutomatic, orpiRawRaster, orpiPmgPlayer, orpiPmgMissiles };

// How raw data is drawn in previews and thumbnails; every field is part of the cache key.
struct TOrvRawPreviewParameters {
    bool Enabled = false;
    TOrvRawPreviewInterpretation Interpretation = TOrvRawPreviewInterpretation::orpiAutomatic;
    std::int32_t WidthPixels = 0;
    std::int32_t HeightPixels = 0;
    std::int32_t BitsPerPixel = 0;
    std::int32_t RowBytes = 0;
    std::int32_t DataOffset = 0;
    bool ContinuousBits = false;
    std::int32_t PixelAspectX = 0;
    std::int32_t PixelAspectY = 0;
};

struct TOrvFilePreviewRequest {
    std::string FileName;
    TOrvFileFormatId FormatId = TOrvFileFormatId::offUnknown;
    // 0 or less: unknown.
    std::int64_t FileSize = 0;
    // Days since 1899-12-30, local time.
    double Modified = 0.0;
    // 0 or less: 65,536.
    std::int32_t MaxTextBytes = 0;
    // 0 or less: 12,000.
    std::int32_t MaxTextCharacters = 0;
    TOrvRawPreviewParameters RawPreview;
};

using TPreviewPixels = std::vector<std::uint8_t>;

class TOrvFilePreviewPage {
public:
    const std::string& ImageFileName() const { return FImageFileName; }
    void SetImageFileName(const std::string& AValue) { FImageFileName = AValue; }
    std::int32_t ImageHeight() const { return FImageHeight; }
    void SetImageHeight(std::int32_t AValue) { FImageHeight = AValue; }
    const TPreviewPixels& ImagePixels() const { return FImagePixels; }
    void SetImagePixels(TPreviewPixels AValue) { FImagePixels = std::move(AValue); }
    std::int32_t ImageWidth() const { return FImageWidth; }
    void SetImageWidth(std::int32_t AValue) { FImageWidth = AValue; }
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& AValue) { FTitle = AValue; }

    std::unique_ptr<TOrvFilePreviewPage> Clone() const { return std::make_unique<TOrvFilePreviewPage>(*this); }

private:
    std::string FImageFileName;
    std::int32_t FImageHeight = 0;
    TPreviewPixels FImagePixels;
    std::int32_t FImageWidth = 0;
    std::string FTitle;
};

class TOrvFilePreviewModel {
public:
    TOrvFilePreviewModel() = default;
    TOrvFilePreviewModel(const TOrvFilePreviewModel&) = delete;
    TOrvFilePreviewModel& operator=(const TOrvFilePreviewModel&) = delete;

    TOrvFileFormatId FormatId() const { return FFormatId; }
    void SetFormatId(TOrvFileFormatId AValue) { FFormatId = AValue; }
    const std::vector<std::string>& Metadata() const { return FMetadata; }
    void SetMetadata(std::vector<std::string> AValue) { FMetadata = std::move(AValue); }
    TOrvFilePreviewState State() const { return FState; }
    void SetState(TOrvFilePreviewState AValue) { FState = AValue; }
    const std::string& TextExcerpt() const { return FTextExcerpt; }
    void SetTextExcerpt(const std::string& AValue) { FTextExcerpt = AValue; }
    bool Truncated() const { return FTruncated; }
    void SetTruncated(bool AValue) { FTruncated = AValue; }
    const std::string& Warning() const { return FWarning; }
    void SetWarning(const std::string& AValue) { FWarning = AValue; }

    // The new page belongs to the model.
    TOrvFilePreviewPage* AddPage(const std::string& ATitle);
    // Raises EArgumentOutOfRangeException outside 0..PageCount-1.
    TOrvFilePreviewPage* GetPage(std::int32_t AIndex) const;
    std::int32_t PageCount() const { return static_cast<std::int32_t>(FPages.size()); }

    // Page 0's values; reading creates no page, writing creates an untitled page 0 when missing.
    std::string ImageFileName() const;
    std::int32_t ImageWidth() const;
    std::int32_t ImageHeight() const;
    TPreviewPixels ImagePixels() const;
    void SetPrimaryPageTitle(const std::string& AValue);
    void SetImageFileName(const std::string& AValue);
    void SetImageWidth(std::int32_t AValue);
    void SetImageHeight(std::int32_t AValue);
    void SetImagePixels(TPreviewPixels AValue);

    // Blank texts are ignored; others are kept as given.
    void AddMetadata(const std::string& AText);

    std::unique_ptr<TOrvFilePreviewModel> Clone() const;

private:
    TOrvFilePreviewPage* PrimaryPage();

    TOrvFileFormatId FFormatId = TOrvFileFormatId::offUnknown;
    std::vector<std::string> FMetadata;
    std::vector<std::unique_ptr<TOrvFilePreviewPage>> FPages;
    TOrvFilePreviewState FState = TOrvFilePreviewState::ofpsEmpty;
    std::string FTextExcerpt;
    bool FTruncated = false;
    std::string FWarning;
};

// The picture's rows in the page format; a picture without area changes nothing.
TPreviewPixels BitmapToPreviewPixels(const TRgbImage& ABitmap);
void CopyBitmapToModel(const TRgbImage& ABitmap, TOrvFilePreviewModel& AModel);
void CopyBitmapToPage(const TRgbImage& ABitmap, TOrvFilePreviewPage* APage);
// Appends a non-blank text to the warning, on a new line (CR LF) when there is one already.
void AppendPreviewWarning(TOrvFilePreviewModel& AModel, const std::string& AText);
// Fits 1024 x 768 without enlarging; both 1 when a side is 0 or less.
void FitPreviewSize(std::int64_t AWidth, std::int64_t AHeight, std::int32_t& AOutWidth, std::int32_t& AOutHeight);
// The palette of a previewed file: an ".act" (or ".ACT") of the same name beside it, else "altirra.act"
// among the program's palettes, else the first of them, else the palette as it is.
void LoadPreviewPalette(const std::string& AFileName, TAtariPalette& APalette);
// The mode's name in the interface language.
std::string PreviewGraphicsModeName(TAtariGraphicsMode AMode);

} // namespace orvik
