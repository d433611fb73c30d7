#pragma once
// Previews of files about to be written: a source placed in a save or export request tells the
// dialog which variants a format offers and what the file of a chosen format and variant would
// hold (picture, predicted size, what the format keeps, the beginning of a text output).
// Sources are used on the main thread only.
#include "filedialog/OrvFileDialogModel.h"
#include "filedialog/OrvFilePreview.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

enum class TOrvPendingPreviewVariantId : std::uint8_t {
    oppvDefault, oppvPngFullScreen, oppvPngPlayfield, oppvSprImageAndMaskMode, oppvSprImageAndMask1Bpp,
    oppvSprImageOnly, oppvSprMaskMode, oppvSprMask1Bpp, oppvTileSetCharsetAndScreen, oppvTileSetScreenByte
};

struct TOrvPendingPreviewVariant {
    TOrvPendingPreviewVariantId Id = TOrvPendingPreviewVariantId::oppvDefault;
    std::string TextId;
    std::string DefaultDisplayName;
};
using TOrvPendingPreviewVariants = std::vector<TOrvPendingPreviewVariant>;

struct TOrvPendingFilePreview {
    TOrvFileFormatId FormatId = TOrvFileFormatId::offUnknown;
    std::int32_t ImageWidth = 0;
    std::int32_t ImageHeight = 0;
    // The page format of file previews: blue, green, red; rows top to bottom, no padding.
    TPreviewPixels ImagePixels;
    std::vector<std::string> Metadata;
    std::string TextExcerpt;
    std::string Warning;
};

class IOrvPendingFilePreviewSource {
public:
    virtual ~IOrvPendingFilePreviewSource() = default;
    // Empty when the format has no variants.
    virtual TOrvPendingPreviewVariants PreviewVariants(TOrvFileFormatId AFormatId) const = 0;
    // APreview is cleared first; false when the source cannot preview the format.
    virtual bool BuildPreview(TOrvFileFormatId AFormatId, TOrvPendingPreviewVariantId AVariantId,
                              TOrvPendingFilePreview& APreview) const = 0;
};
// The request holds a reference, so a source lives as long as the request that carries it.
using TOrvPendingFilePreviewSourceRef = std::shared_ptr<IOrvPendingFilePreviewSource>;

inline constexpr std::size_t PendingPreviewTextLimit = 12000;

// Up to 12,000 characters unchanged; a longer text is cut there and ends with CR LF and the
// truncation note.
std::string LimitPendingPreviewText(std::string_view AText);
// The length in characters (code points) of a UTF-8 text.
std::int64_t PreviewTextLength(std::string_view AText);

// What the dialog shows for an accepted pending preview: a ready model with the same content.
std::unique_ptr<TOrvFilePreviewModel> PendingPreviewToModel(const TOrvPendingFilePreview& APreview);
// The same, taking the preview's pixels over instead of copying them.
std::unique_ptr<TOrvFilePreviewModel> PendingPreviewToModel(TOrvPendingFilePreview&& APreview);

// A preview made of lines its caller prepared (brush libraries, tile sets, maps, screens, world
// maps, text profiles); it answers for its one format only.
class TStructuredPendingFilePreviewSource : public IOrvPendingFilePreviewSource {
public:
    TStructuredPendingFilePreviewSource(TOrvFileFormatId AFormatId, std::vector<std::string> AMetadata,
                                        std::string ATextExcerpt, std::string AWarning);

    TOrvPendingPreviewVariants PreviewVariants(TOrvFileFormatId AFormatId) const override;
    bool BuildPreview(TOrvFileFormatId AFormatId, TOrvPendingPreviewVariantId AVariantId,
                      TOrvPendingFilePreview& APreview) const override;

private:
    TOrvFileFormatId FFormatId;
    std::vector<std::string> FMetadata;
    std::string FTextExcerpt;
    std::string FWarning;
};

} // namespace orvik
