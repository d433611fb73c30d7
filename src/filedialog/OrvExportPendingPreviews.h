#pragma once
// Pending previews built by the real exporters: the Atari binary picture formats and the source
// code of a screen's data. Each source holds copies of what it previews, so the session may change
// while the dialog is open.
#include "exchange/AtariBinaryExport.h"
#include "exchange/AtariExportPayload.h"
#include "exchange/AtariSourceExport.h"
#include "filedialog/OrvPendingFilePreview.h"
#include "model/AtariSourceExportOptions.h"

#include <string>
#include <string_view>

namespace orvik {

class TAtariPalette;

// Answers for offAtariBinary through offAtrView, all with the file the options describe.
class TAtariBinaryPendingFilePreviewSource : public IOrvPendingFilePreviewSource {
public:
    // The palette is not owned and must outlive the source; nil raises EArgumentNilException.
    TAtariBinaryPendingFilePreviewSource(const TAtariExportPayload& APayload, const TAtariBinaryExportOptions& AOptions,
                                         const TAtariPalette* APalette);

    TOrvPendingPreviewVariants PreviewVariants(TOrvFileFormatId AFormatId) const override;
    // Export errors pass through.
    bool BuildPreview(TOrvFileFormatId AFormatId, TOrvPendingPreviewVariantId AVariantId,
                      TOrvPendingFilePreview& APreview) const override;

private:
    TAtariBinaryExportOptions FOptions;
    const TAtariPalette* FPalette;
    TAtariExportPayload FPayload;
};

// Answers for the three source formats; the language is the options', whatever the format chosen.
class TAtariSourcePendingFilePreviewSource : public IOrvPendingFilePreviewSource {
public:
    // The text is rendered once, here.
    TAtariSourcePendingFilePreviewSource(const TAtariExportPayload& APayload, std::string_view ABaseIdentifier,
                                         const TAtariSourceExportOptions& AOptions);

    TOrvPendingPreviewVariants PreviewVariants(TOrvFileFormatId AFormatId) const override;
    bool BuildPreview(TOrvFileFormatId AFormatId, TOrvPendingPreviewVariantId AVariantId,
                      TOrvPendingFilePreview& APreview) const override;

private:
    TAtariSourceDocument FDocument;
    TAtariSourceExportOptions FOptions;
    std::string FSourceText;
};

} // namespace orvik
